// The play and profile tabs, each with its own group of panels to hide, and the Flags marker.
#pragma once

#include <vector>

#include "menus/menu_button_controll.hpp"

// Stands raised from the start: the menu opens on the play tab.
class Play : public MenuButtonControll {
 public:
  std::vector<platform::Object*> panels;

  void on_created() override;
  void Close() override;
};

class Profile : public MenuButtonControll {
 public:
  std::vector<platform::Object*> panels;

  // Shows this tab's panel among its group, with the sound every time.
  void Show() override;
  void Close() override;
};

// Marks scene objects; it holds nothing and does nothing.
class Flags : public platform::Component {};
