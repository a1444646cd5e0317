/*
 * Reads two leaderboards from the live menu scene by finding objects by name and pressing their
 * buttons. The caller drives on_frame once per frame; its step only moves forward, and between
 * presses settled() compares the rows' text with that of the frame before. The same text is what
 * print_board writes, so a board is printed in the form in which it was seen to settle. The
 * waiting state is shared by both boards and is reset between them.
 */
#include "headless_boards.hpp"

#include <chrono>

#include "menus/leader_board.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"
#include "scenes/menu_scene.hpp"

namespace nextcard_app {
namespace {

// A board has settled when its rows stayed the same this long (or nothing came at all). Wall
// time, not frames: headless frames run as fast as they go, far faster than an answer comes.
constexpr std::chrono::milliseconds kSettleTime{400};
// Counted from the first look at a board, so rows that keep changing cannot hold the run up; what
// is showing then gets printed.
constexpr std::chrono::seconds kGiveUpTime{15};
constexpr int kFirstRows = 5;

platform::Object* find(std::string_view name) { return platform::objects().find(name); }

// Folds a missing object, one hidden by itself or a parent, and a disabled button into one null,
// so callers simply try again on a later frame.
platform::Button* pressable(platform::Object* object) {
  if (object == nullptr || !object->active_in_hierarchy()) return nullptr;
  auto* button = object->get<platform::Button>();
  return button != nullptr && button->interactable ? button : nullptr;
}

// A missing child or label gives empty text, so a half-built row can still be described.
std::string text_of(platform::Object& row, std::string_view child) {
  platform::Object* object = row.child(child);
  const auto* label = object != nullptr ? object->get<platform::Label>() : nullptr;
  return label != nullptr ? label->text : std::string();
}

// The row's background colour is the only mark of the player's own row, and it must equal the
// constant exactly.
bool own_row(const platform::Object& row) {
  const auto* background = row.get<platform::Image>();
  return background != nullptr && background->color == kOwnRowColor;
}

// "place name score country" of a row; the flag's object carries the row's country name.
std::string describe(platform::Object& row) {
  // With labels "3", "Ann" and "120" and a button child named "Norway" the result is "3. Ann 120
  // (Norway)"; without a button the brackets are left out.
  std::string country;
  for (platform::Object* child : row.children()) {
    if (child->get<platform::Button>() != nullptr) country = child->name();
  }
  return text_of(row, "Place") + ". " + text_of(row, "Name") + " " + text_of(row, "Score") +
         (country.empty() ? "" : " (" + country + ")");
}

std::vector<platform::Object*> live_rows() {
  std::vector<platform::Object*> rows;
  platform::Object* content = find(scenes::menu_objects::kRowsContent);
  if (content == nullptr) return rows;
  for (platform::Object* row : content->children()) {
    if (row->active_self()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

void HeadlessBoards::say(const std::string& line) {
  if (out_ == nullptr) return;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

bool HeadlessBoards::settled() {
  std::string rows;
  for (platform::Object* row : live_rows()) rows += describe(*row) + "\n";
  const auto now = std::chrono::steady_clock::now();
  // The first look at a board starts both clocks. If rows then appear after 300 ms and stay the
  // same, the board settles at 700 ms; if none appear, it settles empty at 400 ms.
  if (!waiting_) {
    waiting_ = true;
    waited_since_ = now;
    changed_at_ = now;
  }
  if (rows != last_rows_) {
    last_rows_ = rows;
    changed_at_ = now;
  }
  return now - changed_at_ >= kSettleTime || now - waited_since_ >= kGiveUpTime;
}

// The player's own row is printed wherever it stands: with first_rows 5 and the own row at 40, six
// rows are written.
void HeadlessBoards::print_board(const std::string& title, int first_rows) {
  const std::vector<platform::Object*> rows = live_rows();
  say("board " + title + ": " + std::to_string(rows.size()) + " rows");
  int shown = 0;
  for (platform::Object* row : rows) {
    const bool own = own_row(*row);
    if (shown < first_rows || own) say(std::string(own ? "  you: " : "  ") + describe(*row));
    ++shown;
  }
}

bool HeadlessBoards::on_frame() {
  if (platform::scenes().active_index() != scenes::kMenuScene) return false;
  switch (step_) {
    case Step::OpenTab:
      // Until the tab can be pressed the step stays, and the next frame tries again.
      if (platform::Button* tab = pressable(find(scenes::menu_objects::kBoardsTab))) {
        tab->press();
        step_ = Step::CountryBoard;
      }
      return false;
    case Step::CountryBoard:
      if (!settled()) return false;
      print_board("of your country", kFirstRows);
      if (platform::Button* world = pressable(find(scenes::menu_objects::kGlobalButton))) world->press();
      step_ = Step::GlobalBoard;
      // Forgets the first board's rows and restarts the clocks. Otherwise the old quiet time would
      // count, and the country's rows, still showing, would pass at once as the world's.
      last_rows_.clear();
      waiting_ = false;
      return false;
    case Step::GlobalBoard:
      if (!settled()) return false;
      print_board("of the world", kFirstRows);
      step_ = Step::Done;
      return true;
    case Step::Done:
      return true;
  }
  return true;
}

}  // namespace nextcard_app
