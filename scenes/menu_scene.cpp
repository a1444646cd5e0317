#include "scenes/menu_scene.hpp"

#include <string>
#include <vector>

#include "cardtable/rotator.hpp"
#include "countries/country.hpp"
#include "countries/country_table.hpp"
#include "engine/scene_loader.hpp"
#include "menus/leader_board.hpp"
#include "menus/main_menu.hpp"
#include "menus/menu_tabs.hpp"
#include "online/log_out.hpp"
#include "platform/animation.hpp"
#include "platform/services.hpp"
#include "scenes/layout.hpp"
#include "scenes/network_popup.hpp"
#include "scenes/scene_sounds.hpp"
#include "scenes/timed_removal.hpp"

namespace scenes {
namespace {

namespace names = menu_objects;

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kSoft{1.0F, 1.0F, 1.0F, 0.8F};
constexpr platform::Color kDim{0.0F, 0.0F, 0.0F, 0.6F};
constexpr platform::Color kInk{0.12F, 0.1F, 0.08F, 1.0F};
constexpr platform::Color kClear{0.0F, 0.0F, 0.0F, 0.0F};
// The row background a board row starts with; the own row turns green.
constexpr platform::Color kRowColor{1.0F, 0.97F, 0.9F, 1.0F};
constexpr const char* kDefaultFlag = "ffg";

// Where the panels stand: between the header and the tab bar.
constexpr float kPanelY = 40.0F;
constexpr float kTabY = -1050.0F;
constexpr float kTabWidth = 330.0F;
constexpr float kTabHeight = 170.0F;
constexpr float kRowHeight = 120.0F;

// A caption over its value, as the profile shows its figures; the caption stays one line,
// readable on the smallest phones.
platform::Label& figure(platform::Object& parent, const std::string& name, float x, float y,
                        const std::string& caption, float width) {
  narrow(label(parent, name + "Caption", x, y + 60.0F, caption, 46.0F, kGold), width);
  platform::Label& value = label(parent, name, x, y - 30.0F, "-", 76.0F);
  narrow(value, width);
  return value;
}

void add_country_flags(engine::SceneBuilder& scene) {
  auto& country = scene.add_object("Country").add<Country>();
  for (const countries::CountryRow& row : countries::kCountryTable)
    country.flagss.push_back({std::string(row.code)});
}

platform::Object& add_play_panel(platform::Object& canvas, MainMenu& menu) {
  platform::Object& panel = place(canvas, std::string(names::kPlayPanel), 0.0F, kPanelY);
  platform::Object& logo = place(panel, "Logo", 0.0F, 330.0F);
  platform::Object& glow = place(logo, "Glow", 0.0F, 0.0F);
  image(glow, "ui/glow", 1000.0F, 1000.0F);
  glow.add<rotator>().speed = 10.0F;
  struct Fanned {
    const char* face;
    float x;
    float degrees;
  };
  for (const Fanned& card : {Fanned{"card/QD", -190.0F, 14.0F}, Fanned{"card/AS", 190.0F, -14.0F},
                             Fanned{"card/KH", 0.0F, 0.0F}}) {
    platform::Object& object =
        place(logo, std::string("Fan") + card.face, card.x, card.x == 0.0F ? 20.0F : -20.0F);
    object.set_local_rotation(card.degrees);
    area(object, 330.0F, 470.0F);
    card_mesh(object, "card", card.face);
  }
  label(panel, "Hint", 0.0F, -130.0F, "Call the next card: higher or lower?", 46.0F, kSoft);
  button(
      panel, std::string(names::kPlayButton), 0.0F, -400.0F, 640.0F, 230.0F, "Play", [&menu] { menu.Play(); },
      "ui/button/green");
  return panel;
}

void add_switch(platform::Object& parent, std::string_view name, float x, const char* caption,
                std::string_view on_name, std::string_view off_name, void (MainMenu::*toggle)(),
                MainMenu& menu) {
  platform::Button& press = button(parent, std::string(name), x, -330.0F, 400.0F, 170.0F, "",
                                   [&menu, toggle] { (menu.*toggle)(); });
  platform::Object& object = press.object();
  label(object, std::string(on_name), 0.0F, 0.0F, std::string(caption) + ": on", 52.0F);
  label(object, std::string(off_name), 0.0F, 0.0F, std::string(caption) + ": off", 52.0F,
        {0.4F, 0.35F, 0.3F, 1.0F});
  for (platform::Object* indicator : object.children()) narrow(*indicator->get<platform::Label>(), 360.0F);
}

platform::Object& add_profile_panel(platform::Object& canvas, MainMenu& menu, LogOut& log_out) {
  platform::Object& panel = place(canvas, std::string(names::kProfilePanel), 0.0F, kPanelY);
  image(panel, "ui/panel", 980.0F, 1720.0F);
  menu.username = &label(panel, std::string(names::kUsername), 0.0F, 700.0F, "", 84.0F, kGold);
  narrow(*menu.username, 880.0F);
  platform::Object& flag = place(panel, std::string(names::kFlag), 0.0F, 500.0F);
  menu.profileFlag = &image(flag, kDefaultFlag, 240.0F, 180.0F);
  flag.add<Flags>();
  menu.country = &label(panel, std::string(names::kCountry), 0.0F, 340.0F, "", 52.0F);
  narrow(*menu.country, 880.0F);
  menu.highScore =
      &figure(panel, std::string(names::kHighScore), 0.0F, 150.0F, "Best total (top three runs)", 880.0F);
  menu.countryPosition =
      &figure(panel, std::string(names::kCountryRank), -230.0F, -100.0F, "Country rank", 420.0F);
  menu.globalPosition =
      &figure(panel, std::string(names::kGlobalRank), 230.0F, -100.0F, "World rank", 420.0F);

  // The stored switches decide which indicator shows when the menu starts.
  add_switch(panel, names::kMusicSwitch, -215.0F, "Music", names::kMusicOn, names::kMusicOff,
             &MainMenu::OffMusic, menu);
  add_switch(panel, names::kSoundSwitch, 215.0F, "Sound", names::kSoundOn, names::kSoundOff,
             &MainMenu::OffSfx, menu);
  button(
      panel, std::string(names::kLogOutButton), 0.0F, -620.0F, 560.0F, 170.0F, "Log out",
      [&log_out] { log_out.DoLogOut(); }, "ui/button/red");
  panel.set_active(false);
  return panel;
}

void row_template(platform::Object& root) {
  root.set_name(std::string(names::kRow));
  area(root, 960.0F, kRowHeight);
  auto& background = root.add<platform::Image>();
  background.sprite.name = "ui/field";
  background.color = kRowColor;
  platform::Label& position = label(root, "Place", -400.0F, 0.0F, "", 46.0F, kInk);
  narrow(position, 130.0F);
  platform::Object& flag = place(root, std::string(names::kRowCountry), -270.0F, 0.0F);
  platform::Image& flag_image = image(flag, kDefaultFlag, 104.0F, 78.0F);
  flag.add<Flags>();
  platform::Label& name = label(root, "Name", 40.0F, 0.0F, "", 44.0F, kInk);
  narrow(name, 480.0F);
  platform::Label& score = label(root, "Score", 380.0F, 0.0F, "", 48.0F, kInk);
  narrow(score, 180.0F);
  auto& item = root.add<Item>();
  item.set_widgets(&name, &position, &score, &background, &flag_image);
  flag.add<platform::Button>().on_click.push_back([&item] { item.CallLeaderboard(); });
}

void new_best_template(platform::Object& root) {
  root.set_name(std::string(names::kNewBestEffect));
  root.set_local_position({0.0F, 300.0F, 0.0F});
  image(root, "effect/high", 1000.0F, 1000.0F);
  label(root, "Text", 0.0F, 0.0F, "NEW BEST TOTAL!", 100.0F, kGold);
  root.add<platform::AnimationPlayer>().clips = {{"Play", 2.4F, false, {}}};
  root.add<TimedRemoval>().seconds = 2.4F;
}

platform::Object& add_boards_panel(platform::Object& canvas, LeaderBoard& boards) {
  platform::Object& panel = place(canvas, std::string(names::kBoardsPanel), 0.0F, kPanelY);
  image(panel, "ui/panel", 1020.0F, 1860.0F);
  boards.globalButton = &button(
      panel, std::string(names::kGlobalButton), -250.0F, 800.0F, 460.0F, 150.0F, "World",
      [&boards] { boards.GlobalLeaderboard(); }, "ui/button/blue");
  boards.myCountryButton = &button(
      panel, std::string(names::kMyCountryButton), 250.0F, 800.0F, 460.0F, 150.0F, "",
      [&boards] { boards.MyCountryLeaderboard(); }, "ui/button/blue");
  // The longest country names take two lines, which still fit the button.
  boards.myCountryButtonTXT = &label(boards.myCountryButton->object(), "Caption", 0.0F, 0.0F, "", 40.0F);
  narrow(*boards.myCountryButtonTXT, 430.0F);

  platform::Object& list = place(panel, std::string(names::kCountryList), 0.0F, 650.0F);
  area(list, 940.0F, 120.0F);
  boards.dropDown = &list.add<platform::Dropdown>();
  boards.dropDown->on_value_changed.push_back([&boards](int) { boards.DropDownChoose(); });

  // The rows scroll inside the panel under the list, a little apart from it, down to the
  // panel's frame.
  platform::Object& viewport = place(panel, std::string(names::kRows), 0.0F, -155.0F);
  area(viewport, 980.0F, 1450.0F);
  platform::Object& content = place(viewport, std::string(names::kRowsContent), 0.0F, 0.0F);
  auto& scroll = viewport.add<platform::ScrollRect>();
  scroll.content = &content;
  scroll.spacing = 10.0F;
  // A notch of the wheel moves the board by one row.
  scroll.wheel_step = kRowHeight + scroll.spacing;
  boards.leaderboardContent = &content;
  boards.leaderboardUIItem = row_template;
  boards.set_default_flag({kDefaultFlag});
  boards.newHighScoreEffect = new_best_template;
  panel.set_active(false);
  return panel;
}

// A tab of the bar at the bottom: its press shows its panel and raises it, the others rest.
// The picture and caption are on the tab's face, which carries the tab component and so rises;
// the named press area on the face has a clear picture of its own. A raised tab takes no press,
// and a button fades with its own picture when it takes none: the raised tab keeps its colours
// and looks chosen rather than disabled.
struct Tab {
  platform::Object& face;
  platform::Button& press;
};

Tab add_tab(platform::Object& bar, std::string_view name, float x, const char* caption) {
  platform::Object& face = place(bar, std::string(name) + "Face", x, kTabY);
  image(face, "ui/button", kTabWidth, kTabHeight);
  narrow(label(face, "Caption", 0.0F, 0.0F, caption, 54.0F), kTabWidth - 40.0F);
  platform::Object& press = place(face, std::string(name), 0.0F, 0.0F);
  image(press, "", kTabWidth, kTabHeight, kClear);
  return {face, press.add<platform::Button>()};
}

}  // namespace

void build_menu_scene(engine::SceneBuilder& scene) {
  add_audio_manager(scene.add_object("AudioManager"), {"main", "button", "Effect1"});
  add_country_flags(scene);

  platform::Object& canvas = scene.add_object("Canvas");
  image(canvas, "ui/table", kScreenWidth, kScreenHeight);
  label(canvas, "Title", 0.0F, 1080.0F, "nextcard", 96.0F, kGold);

  platform::Object& root = scene.add_object(std::string(names::kMainMenu));
  auto& menu = root.add<MainMenu>();
  auto& log_out = root.add<LogOut>();

  platform::Object& play_panel = add_play_panel(canvas, menu);
  platform::Object& profile_panel = add_profile_panel(canvas, menu, log_out);
  // The tabs come after the panels they show; LeaderBoard lives on its tab's face.
  platform::Object& bar = place(canvas, "TabBar", 0.0F, 0.0F);
  const Tab play_tab = add_tab(bar, names::kPlayTab, -345.0F, "Play");
  const Tab profile_tab = add_tab(bar, names::kProfileTab, 0.0F, "Profile");
  const Tab boards_tab = add_tab(bar, names::kBoardsTab, 345.0F, "Boards");
  platform::Button& play_button = play_tab.press;
  platform::Button& profile_button = profile_tab.press;
  platform::Button& boards_button = boards_tab.press;
  auto& boards = boards_tab.face.add<LeaderBoard>();
  platform::Object& boards_panel = add_boards_panel(canvas, boards);
  const std::vector<platform::Object*> all_panels{&play_panel, &profile_panel, &boards_panel};

  auto& play = play_tab.face.add<Play>();
  auto& profile = profile_tab.face.add<Profile>();
  play.set_button(&play_button);
  play.panel = &play_panel;
  profile.set_button(&profile_button);
  profile.panel = &profile_panel;
  boards.set_button(&boards_button);
  boards.panel = &boards_panel;
  play.panels = {&play_panel};
  profile.panels = all_panels;
  boards.panels = {&boards_panel};
  // Each tab: the raised one comes to rest and closes its panels, then this one shows and rises.
  const auto wire_tab = [](platform::Button& own, MenuButtonControll& tab,
                           std::vector<MenuButtonControll*> others) {
    own.on_click.clear();
    own.on_click.push_back([&tab, others] {
      // Only the raised tab has a panel to close: one close and one show, one click sound each.
      for (MenuButtonControll* other : others) {
        if (!other->raised()) continue;
        other->CloseButton();
        other->Close();
      }
      tab.Show();
      tab.Click();
    });
  };
  wire_tab(play_button, play, {&profile, &boards});
  wire_tab(profile_button, profile, {&play, &boards});
  wire_tab(boards_button, boards, {&play, &profile});

  platform::Object& overlays = scene.add_object("Overlays");
  platform::Object& running = panel(overlays, std::string(names::kLoadingRun), "ui/panel", false, kDim);
  label(running, "Text", 0.0F, 0.0F, "Dealing a new run...", 70.0F, kGold);
  menu.loadingUI = &running;

  // The display-name entry for an account without a name.
  platform::Object& naming = place(overlays, std::string(names::kNamePanel), 0.0F, 0.0F);
  image(naming, "", kScreenWidth, kScreenHeight, kDim);
  naming.add<platform::Button>();  // takes the taps meant for what lies beneath
  // Over the whole of Play, whose caption would otherwise peek out under the card's edge.
  platform::Object& card = place(naming, "Card", 0.0F, -40.0F);
  image(card, "ui/panel", 960.0F, 880.0F);
  label(card, "Title", 0.0F, 320.0F, "Choose your name", 68.0F, kGold);
  // Two even lines at every window size, as on the loading scene's panel.
  narrow(label(card, "Hint", 0.0F, 205.0F, "At least 4 characters, without blanks, '-' or '_'", 46.0F, kSoft),
         700.0F);
  platform::TextInput& input = name_field(card, std::string(names::kNameField), 0.0F, 40.0F,
                                          [&menu] { menu.IsUsernameValidGoogle(); });
  button(
      card, std::string(names::kNameConfirm), 160.0F, -250.0F, 400.0F, 170.0F, "Confirm",
      [&menu] { menu.IsUsernameValidGoogle(); }, "ui/button/green");
  button(
      card, std::string(names::kNameLater), -260.0F, -250.0F, 300.0F, 170.0F, "Later",
      [&menu, &naming] {
        menu.ButtonSound();
        naming.set_active(false);
      },
      "ui/button/blue");
  naming.set_active(false);
  menu.googlePanel = &naming;
  menu.set_widgets(&input, profile_panel.child(names::kMusicSwitch)->child(names::kMusicOff),
                   profile_panel.child(names::kMusicSwitch)->child(names::kMusicOn),
                   profile_panel.child(names::kSoundSwitch)->child(names::kSoundOff),
                   profile_panel.child(names::kSoundSwitch)->child(names::kSoundOn));

  platform::Object& block =
      panel(overlays, std::string(names::kPanelBlock), "", false, {0.0F, 0.0F, 0.0F, 0.35F});
  block.add<platform::Button>();
  menu.panelBlock = &block;

  platform::Object& quit = panel(overlays, std::string(names::kQuitPanel), "", false, kDim);
  quit.add<platform::Button>();
  platform::Object& quit_card = place(quit, "Card", 0.0F, 0.0F);
  image(quit_card, "ui/panel", 900.0F, 620.0F);
  label(quit_card, "Title", 0.0F, 150.0F, "Leave the game?", 72.0F, kGold);
  button(
      quit_card, std::string(names::kQuitButton), -210.0F, -140.0F, 360.0F, 170.0F, "Quit",
      [&menu] { menu.Quit(); }, "ui/button/red");
  button(
      quit_card, std::string(names::kStayButton), 210.0F, -140.0F, 360.0F, 170.0F, "Stay",
      [&menu, &quit] {
        menu.ButtonSound();
        quit.set_active(false);
      },
      "ui/button/green");
  menu.quitPanel = &quit;

  platform::Object& leaving = panel(overlays, std::string(names::kLogOutOverlay), "", false, kDim);
  leaving.add<platform::Button>();
  // On a card of its own, which would otherwise let the profile's figures show through the dim
  // behind the words; its edges fall between the profile's lines, from under the country to
  // over the switches.
  platform::Object& leaving_card = place(leaving, "Card", 0.0F, 70.0F);
  image(leaving_card, "ui/panel", 900.0F, 520.0F);
  label(leaving, "Text", 0.0F, 150.0F, "Logging out...", 72.0F, kGold);
  platform::Object& track = place(leaving, "Track", 0.0F, -50.0F);
  image(track, "ui/field", 820.0F, 90.0F);
  platform::Object& bar_fill = place(leaving, std::string(names::kLogOutBar), 0.0F, -50.0F);
  platform::Image& fill = image(bar_fill, "ui/button/green", 800.0F, 70.0F);
  fill.fill_amount = 0.0F;
  log_out.loadingUI = &leaving;
  log_out.LoadingBar = &fill;

  // Last, so its popups lie over everything else.
  add_network_messager(scene);
}

}  // namespace scenes
