/*
 * Drives a game session without a window: frames are stepped by hand, buttons are pressed by
 * object name, and the scene's row objects are read back to judge when a board has arrived. The
 * country steps run paced frames through settle(), while press_world() runs unpaced frames and
 * measures them. Old and new boards are told apart by row addresses captured before the press. The
 * backend's log lines arrive on other threads and feed request totals under a mutex, which
 * press_world() clears before pressing and reads once the board is complete.
 */
#include "menu_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "board_seed.hpp"
#include "engine/curl_transport.hpp"
#include "engine/engine.hpp"
#include "game_app.hpp"
#include "headless_sign_in.hpp"
#include "menus/leader_board.hpp"
#include "online/http_backend.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/network_popup.hpp"

namespace bench_menu {
namespace {

using Clock = std::chrono::steady_clock;
namespace names = scenes::menu_objects;

std::string text_of(platform::Object& row, std::string_view child) {
  platform::Object* object = row.child(child);
  const auto* label = object != nullptr ? object->get<platform::Label>() : nullptr;
  return label != nullptr ? label->text : std::string();
}

// Compares addresses without dereferencing the set's pointers, so the set may still hold rows that
// have since been destroyed.
bool any_of(const std::vector<platform::Object*>& rows,
            const std::unordered_set<const platform::Object*>& set) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const platform::Object* row) { return set.count(row) != 0; });
}

}  // namespace

double ensure_seeded_board(const std::filesystem::path& backend_dir, std::int64_t players) {
  // The embedded backend keeps its records in the "backend" folder of its data folder.
  const std::filesystem::path records = backend_dir / "backend";
  // The marker carries the board size, so asking for another size misses it and seeds again. It is
  // written last: a seeding that was interrupted leaves no marker, and the next call wipes the
  // folder and starts over.
  const std::filesystem::path done = backend_dir / ("seeded-" + std::to_string(players));
  if (std::filesystem::exists(done)) return 0.0;
  std::filesystem::remove_all(backend_dir);
  std::ifstream title_file(nextcard_app::default_title_file());
  const nlohmann::json title = nlohmann::json::parse(title_file);
  // The clock starts after the removal and the title parse, so the returned seconds cover seeding
  // alone.
  const auto started = Clock::now();
  bench_load::seed_board({records, players, title.at("TitleId").get<std::string>(), 1});
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::ofstream(done) << players << "\n";
  return seconds;
}

std::unordered_set<const platform::Object*> row_set() {
  const std::vector<platform::Object*> shown = MenuSession::rows();
  return {shown.begin(), shown.end()};
}

// The order matters: the backend must exist before its base URL can be read, the client must be
// attached and the scenes registered before the loading scene is loaded, and the sign-in must
// exist before frames run its hook.
MenuSession::MenuSession(const SessionOptions& options) {
  nextcard_app::EmbeddedBackendOptions backend_options;
  backend_options.data_dir = options.backend_dir;
  backend_options.log = [this](std::string_view line) { served(line); };
  backend_ = std::make_unique<nextcard_app::EmbeddedBackend>(std::move(backend_options));

  engine::EngineOptions engine_options;
  engine_options.data_dir = options.game_dir;
  engine_options.seed = options.seed;
  engine_ = std::make_unique<engine::Engine>(engine_options);
  online::HttpBackendSettings settings;
  settings.base_url = backend_->base_url();
  client_ = std::make_unique<online::HttpBackend>(settings, engine::make_curl_transport);
  // The engine gets a raw pointer while the session keeps ownership, which is why the destructor
  // detaches the client before freeing it.
  engine_->set_backend(client_.get());
  nextcard_app::register_game_scenes(*engine_);
  std::string name = options.name;
  if (name.empty()) {
    std::random_device random;
    name = "Bench" + std::to_string(std::uniform_int_distribution<int>(100'000, 999'999)(random));
  }
  sign_in_ = std::make_unique<nextcard_app::HeadlessSignIn>(name, nullptr);
  engine_->add_frame_end_hook([this] {
    if (sign_in_) sign_in_->on_frame();
  });
  engine_->load_scene(scenes::kLoadingScene);
}

// Counts lines that start with "request " and carry a duration; others are ignored. A line
// containing " duration_us=1500" adds 0.0015 s. The first one after the count was zeroed also
// stamps first_served_.
void MenuSession::served(std::string_view line) {
  constexpr std::string_view kDuration = " duration_us=";
  if (line.rfind("request ", 0) != 0) return;
  const std::size_t at = line.find(kDuration);
  if (at == std::string_view::npos) return;
  const double micros = std::strtod(std::string(line.substr(at + kDuration.size())).c_str(), nullptr);
  std::lock_guard lock(served_mutex_);
  if (served_requests_ == 0) first_served_ = Clock::now();
  served_seconds_ += micros * 1e-6;
  ++served_requests_;
}

// Tears down from user to used: the engine lets go of the client, then the client, the engine and
// finally the backend go. sign_in_ outlives the engine, whose frame hook refers to it.
MenuSession::~MenuSession() {
  engine_->set_backend(nullptr);
  client_.reset();
  engine_.reset();
  backend_.reset();
}

void MenuSession::paced_step() {
  const auto now = Clock::now();
  if (next_frame_ > now) std::this_thread::sleep_until(next_frame_);
  // A late frame moves the schedule on from now instead of being caught up with a burst of short
  // frames. If the frame was due 50 ms ago, the next is due about 16.7 ms from now.
  next_frame_ = std::max(now, next_frame_) +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
  engine_->step(kFrame);
}

bool MenuSession::reach_menu(std::chrono::duration<double> timeout) {
  const auto started = Clock::now();
  while (Clock::now() - started < timeout) {
    if (sign_in_->failed()) return false;
    if (engine_->active_index() == scenes::kMenuScene) return true;
    paced_step();
  }
  return false;
}

// False when the object is absent or hidden, has no button, or the button is not interactable or
// refuses the press; callers then give up without waiting.
bool MenuSession::press(std::string_view name) {
  platform::Object* object = platform::objects().find(name);
  if (object == nullptr || !object->active_in_hierarchy()) return false;
  auto* button = object->get<platform::Button>();
  return button != nullptr && button->interactable && button->press();
}

std::vector<platform::Object*> MenuSession::rows() {
  std::vector<platform::Object*> shown;
  platform::Object* content = platform::objects().find(names::kRowsContent);
  if (content == nullptr) return shown;
  // Child order is kept because settle() compares whole lists, so a reordering counts as a change.
  for (platform::Object* row : content->children()) {
    if (row->active_self()) shown.push_back(row);
  }
  return shown;
}

int MenuSession::open_popups() {
  platform::Object* messager = platform::objects().find(scenes::kNetworkMessagerObject);
  if (messager == nullptr) return 0;
  int open = 0;
  for (const platform::Object* popup : messager->children()) open += popup->active_in_hierarchy() ? 1 : 0;
  return open;
}

// The exact background colour is the sole mark tested, so a row without an image does not count as
// the player's own.
bool MenuSession::own_row(const platform::Object& row) {
  const auto* background = row.get<platform::Image>();
  return background != nullptr && background->color == kOwnRowColor;
}

std::string MenuSession::describe(platform::Object& row) {
  return text_of(row, "Place") + ". " + text_of(row, "Name") + " " + text_of(row, "Score");
}

bool MenuSession::settle(const std::unordered_set<const platform::Object*>& before, int still_frames,
                         std::chrono::duration<double> still_time, std::chrono::duration<double> timeout) {
  const auto started = Clock::now();
  bool replaced = false;
  std::vector<platform::Object*> last;
  int same_frames = 0;
  auto same_since = Clock::now();
  while (Clock::now() - started < timeout) {
    paced_step();
    std::vector<platform::Object*> now = rows();
    // Once the old rows are gone, a new row may reuse a freed one's address: stop comparing.
    if (!replaced) {
      // The stillness count does not begin while any old row is still shown. An empty `before`
      // passes at once.
      if (any_of(now, before)) continue;
      replaced = true;
    }
    if (now != last) {
      last = std::move(now);
      same_frames = 0;
      same_since = Clock::now();
      continue;
    }
    // Both conditions must hold. With 30 paced frames of 1/60 s, the frame count takes about 0.5 s
    // and outlasts the 100 ms its callers ask for.
    if (++same_frames >= still_frames && Clock::now() - same_since >= still_time) return true;
  }
  return false;
}

bool MenuSession::open_boards(std::chrono::duration<double> timeout) {
  if (!press(names::kBoardsTab)) return false;
  // The country board's answers: the first places, then the own row under them.
  return settle({}, 30, std::chrono::milliseconds(100), timeout);
}

bool MenuSession::press_my_country(std::chrono::duration<double> timeout) {
  const auto before = row_set();
  if (!press(names::kMyCountryButton)) return false;
  return settle(before, 30, std::chrono::milliseconds(100), timeout);
}

bool MenuSession::choose_country(std::string_view country, std::chrono::duration<double> timeout) {
  const auto started = Clock::now();
  platform::Object* object = platform::objects().find(names::kCountryList);
  auto* list = object != nullptr ? object->get<platform::Dropdown>() : nullptr;
  if (list == nullptr) return false;
  // The list is filled a moment after the menu opens.
  while (list->options.empty() && Clock::now() - started < timeout) paced_step();
  const auto found = std::find(list->options.begin(), list->options.end(), country);
  if (found == list->options.end()) return false;
  const int index = static_cast<int>(found - list->options.begin());
  // A choice made again does not notify.
  if (list->value() == index) list->set_value_without_notify(index == 0 ? 1 : 0);
  const auto before = row_set();
  list->set_value(index);
  // settle() starts its own clock, so time spent waiting for the list to fill is not deducted from
  // this timeout.
  return settle(before, 30, std::chrono::milliseconds(100), timeout);
}

BoardArrival MenuSession::press_world(std::chrono::duration<double> timeout, bool realtime) {
  BoardArrival arrival;
  const auto before = row_set();
  {
    std::lock_guard lock(served_mutex_);
    served_seconds_ = 0.0;
    // Zeroing the count also makes the next logged request set first_served_ anew.
    served_requests_ = 0;
  }
  const auto pressed = Clock::now();
  if (!press(names::kGlobalButton)) return arrival;
  auto last = pressed;
  bool replaced = false;
  for (int frame = 1; Clock::now() - pressed < timeout; ++frame) {
    const auto now = Clock::now();
    // Real time is capped at 0.25 s a frame, so a 0.4 s stall advances the game by 0.25 s.
    const float dt = realtime ? std::min(std::chrono::duration<float>(now - last).count(), 0.25F) : kFrame;
    last = now;
    engine_->step(dt);
    arrival.longest_frame_seconds =
        std::max(arrival.longest_frame_seconds, std::chrono::duration<double>(Clock::now() - now).count());
    const std::vector<platform::Object*> shown = rows();
    if (!replaced) {
      // An emptied board is not yet an arrival; at least one row must be shown and none may be
      // old.
      if (shown.empty() || any_of(shown, before)) continue;
      replaced = true;
      arrival.rows_seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
      arrival.rows_frames = frame;
    }
    // Rows without the player's own are a partial board, so stepping goes on. If time runs out
    // here, the rows_ figures are filled but arrived stays false.
    if (std::none_of(shown.begin(), shown.end(), [](const platform::Object* row) { return own_row(*row); }))
      continue;
    arrival.complete_seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
    arrival.complete_frames = frame;
    arrival.rows = static_cast<int>(shown.size());
    arrival.arrived = true;
    std::lock_guard lock(served_mutex_);
    arrival.server_seconds = served_seconds_;
    arrival.requests = served_requests_;
    // Without a logged request first_served_ does not belong to this press, so answered_seconds
    // stays 0.
    if (served_requests_ > 0)
      arrival.answered_seconds = std::chrono::duration<double>(first_served_ - pressed).count();
    return arrival;
  }
  return arrival;
}

}  // namespace bench_menu
