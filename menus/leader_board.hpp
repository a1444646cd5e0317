// The leaderboards tab: the global board and any country's board, the first 100 places with the
// player's own row highlighted, or added under them with its real place; buttons for the global
// and the own country board, a list of every other country, a country control on each row, and
// a celebration once after a new best total. Only the answer to the latest board request is
// shown, and every board starts from an empty panel.
#pragma once

#include <string>
#include <vector>

#include "menus/menu_button_controll.hpp"
#include "platform/backend.hpp"
#include "platform/call_table.hpp"
#include "platform/scenes.hpp"
#include "platform/sprite.hpp"
#include "platform/widgets.hpp"
#include "wire/record_types.hpp"

// One row of a board.
class Item : public platform::Component {
 public:
  // Scene data sets the row template's widgets.
  void set_widgets(platform::Label* name, platform::Label* position, platform::Label* score,
                   platform::Image* background, platform::Image* flag);

  void on_started() override;
  void on_destroyed() override;

  void Setup(const std::string& username, const std::string& position, const std::string& score,
             const std::string& countryName, bool player, const platform::Sprite& flag);
  // Bound to the row's country control: opens the board of the row's country.
  void CallLeaderboard();
  // Handler of GetLostItems.
  void Destroy();

 private:
  platform::Label* nameText = nullptr;
  platform::Label* positionText = nullptr;
  platform::Label* scoreText = nullptr;
  platform::Image* itemBackground = nullptr;
  platform::Image* itemFlag = nullptr;
  bool listening_ = false;
};

inline constexpr platform::Color kOwnRowColor{77.0F / 255.0F, 236.0F / 255.0F, 109.0F / 255.0F, 1.0F};

class LeaderBoard : public MenuButtonControll {
 public:
  platform::Template newHighScoreEffect;
  platform::Dropdown* dropDown = nullptr;
  platform::Button* globalButton = nullptr;
  platform::Button* myCountryButton = nullptr;
  platform::Label* myCountryButtonTXT = nullptr;
  platform::Template leaderboardUIItem;
  platform::Object* leaderboardContent = nullptr;
  std::vector<platform::Object*> panels;

  // Scene data sets the default flag.
  void set_default_flag(platform::Sprite flag) { ffg = std::move(flag); }

  const platform::CallTable& calls() const override;
  void on_started() override;
  void on_disabled() override;

  void Show() override;
  void Close() override;
  void MyCountryLeaderboard();
  void GlobalLeaderboard();
  void DropDownChoose();

  void FillList();
  // Handler of IssueLeaderboardCommand.
  void IssueCountryBoardFromEventCall(const std::string& countryName);
  void GetCountryLeaderboard(const std::string& Statistic);
  void GetLeaderboard(const std::string& Statistic);
  void GetPlayerPosition(const std::string& Statistic);

  void OnGetCountryLeaderboardSuccess(const wire::LeaderboardResult& result);
  void OnGetCountryLeaderboardFailure(const platform::BackendError& failure);
  void OnGetLeaderboardSuccess(const wire::LeaderboardResult& result);
  void OnGetLeaderboardFailure(const platform::BackendError& failure);
  void OnGetPlayerPositionSuccess(const wire::LeaderboardResult& result);
  void OnGetPlayerPositionFailure(const platform::BackendError& failure);

  bool player_is_in() const { return playerisin; }

 private:
  struct EntryCountry {
    std::string name;
    platform::Sprite flag;
  };
  EntryCountry CountryOf(const wire::LeaderboardEntry& entry) const;
  void MakeRow(const wire::LeaderboardEntry& entry, const EntryCountry& where, bool own);
  // Removes every row, started or not, so a board never mixes with the one before.
  void ClearRows();
  bool IsCurrent(int request) const { return request == boardRequest_; }

  platform::Sprite ffg;
  bool playerisin = false;
  bool listening_ = false;
  // The latest board request; answers to older ones are dropped.
  int boardRequest_ = 0;
};
