// The main menu scene (build index 2): the three tabs (play, profile, leaderboards) and their
// panels, the profile with its flag, ranks, sound switches and log-out, the display-name entry
// for an account without a name, the quit confirmation, the scene's sounds, the country table's
// flags, and the problem popups. The only place that knows which control calls what.
#pragma once

#include <string_view>

namespace engine {
class SceneBuilder;
}

namespace scenes {

inline constexpr int kMenuScene = 2;

void build_menu_scene(engine::SceneBuilder& scene);

// Names of objects that tests, the headless player and the window look up.
namespace menu_objects {
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kPlayTab = "PlayTab";
inline constexpr std::string_view kProfileTab = "ProfileTab";
inline constexpr std::string_view kBoardsTab = "LeaderboardsTab";
inline constexpr std::string_view kPlayPanel = "PlayPanel";
inline constexpr std::string_view kProfilePanel = "ProfilePanel";
inline constexpr std::string_view kBoardsPanel = "LeaderboardsPanel";
inline constexpr std::string_view kPlayButton = "PlayButton";
inline constexpr std::string_view kLoadingRun = "LoadingRun";
inline constexpr std::string_view kUsername = "ProfileName";
inline constexpr std::string_view kHighScore = "ProfileBest";
inline constexpr std::string_view kCountry = "ProfileCountry";
inline constexpr std::string_view kFlag = "ProfileFlag";
inline constexpr std::string_view kCountryRank = "CountryRank";
inline constexpr std::string_view kGlobalRank = "GlobalRank";
inline constexpr std::string_view kMusicSwitch = "MusicSwitch";
inline constexpr std::string_view kSoundSwitch = "SoundSwitch";
inline constexpr std::string_view kMusicOn = "MusicOn";
inline constexpr std::string_view kMusicOff = "MusicOff";
inline constexpr std::string_view kSoundOn = "SoundOn";
inline constexpr std::string_view kSoundOff = "SoundOff";
inline constexpr std::string_view kLogOutButton = "LogOutButton";
inline constexpr std::string_view kLogOutOverlay = "LogOutOverlay";
inline constexpr std::string_view kLogOutBar = "LogOutBar";
inline constexpr std::string_view kNamePanel = "MenuNamePanel";
inline constexpr std::string_view kNameField = "MenuNameField";
inline constexpr std::string_view kNameConfirm = "MenuNameConfirm";
inline constexpr std::string_view kNameLater = "MenuNameLater";
inline constexpr std::string_view kPanelBlock = "PanelBlock";
inline constexpr std::string_view kQuitPanel = "QuitPanel";
inline constexpr std::string_view kQuitButton = "QuitButton";
inline constexpr std::string_view kStayButton = "StayButton";
inline constexpr std::string_view kGlobalButton = "GlobalBoard";
inline constexpr std::string_view kMyCountryButton = "MyCountryBoard";
inline constexpr std::string_view kCountryList = "CountryList";
inline constexpr std::string_view kRows = "BoardRows";
inline constexpr std::string_view kRowsContent = "BoardContent";
inline constexpr std::string_view kRow = "BoardRow";
inline constexpr std::string_view kRowCountry = "RowCountry";
inline constexpr std::string_view kNewBestEffect = "NewBestEffect";
}  // namespace menu_objects

}  // namespace scenes
