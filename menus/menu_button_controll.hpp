// The base of the main menu's tab components: a tab is a button that rests or stands raised a
// little (and then takes no press), and shows and hides one panel. Play, Profile and LeaderBoard
// derive from it; the scene binds the tab buttons to Click, CloseButton, Show and Close.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

class MenuButtonControll : public platform::Component {
 public:
  platform::Object* panel = nullptr;

  // Raises a resting tab, lowers a raised one.
  virtual void Click();
  // Puts the tab to rest.
  virtual void CloseButton();
  virtual void Close();
  virtual void Show();

  // Scene data sets the tab's own button.
  void set_button(platform::Button* tab_button) { button = tab_button; }
  bool raised() const { return isUp; }

 protected:
  // Whether the panel and all its parents are active.
  static bool Shown(const platform::Object* object);

  platform::Button* button = nullptr;
  bool isUp = false;
};
