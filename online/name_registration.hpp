// Taking a display name, as the loading scene and the main menu both do: the player's profile
// is read and the name update sent together, their answers arrive in either order, and the road
// goes on only once both came back well. A refused name or a new try makes the earlier answers
// void. The owner's handlers receive only answers of the latest try.
#pragma once

#include <functional>
#include <string>

#include "platform/backend.hpp"
#include "platform/component.hpp"
#include "wire/record_types.hpp"

namespace online {

class NameRegistration {
 public:
  struct Handlers {
    std::function<void(const wire::GetPlayerProfileResult&)> profile_read;
    std::function<void(const platform::BackendError&)> profile_failed;
    std::function<void(const std::string& name)> name_saved;
    std::function<void(const platform::BackendError&)> name_refused;
  };

  // Sends both requests for `name`; answers reach `handlers` while `owner` lives and this try
  // is the latest.
  void send(const platform::Component& owner, wire::GetPlayerProfileRequest profile, const std::string& name,
            Handlers handlers);
  // Earlier answers no longer count (a refused name, a new login).
  void drop() { ++latest_; }

  // The name update succeeded: stores it as "Username" and "DisplayName".
  void name_saved(const std::string& name);
  // The profile came back: stores its name (unless the saved one is newer) and, for each
  // location, "CountryCode" and the table's "Country". Returns the last country found in the
  // table, empty when none was.
  std::string profile_read(const wire::PlayerProfile& profile);
  // True once, when both answers of the try came back well.
  bool take_complete();

 private:
  int latest_ = 0;
  bool name_saved_ = false;
  bool profile_read_ = false;
};

}  // namespace online
