#include "online/name_registration.hpp"

#include <utility>

#include "countries/country.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"

namespace online {

void NameRegistration::send(const platform::Component& owner, wire::GetPlayerProfileRequest profile,
                            const std::string& name, Handlers handlers) {
  const int attempt = ++latest_;
  name_saved_ = false;
  profile_read_ = false;
  const auto current = [this, attempt] { return attempt == latest_; };
  auto shared = std::make_shared<Handlers>(std::move(handlers));
  platform::backend().GetPlayerProfile(
      profile, owner.guarded([current, shared](const wire::GetPlayerProfileResult& result) {
        if (current()) shared->profile_read(result);
      }),
      owner.guarded([current, shared](const platform::BackendError& failure) {
        if (current()) shared->profile_failed(failure);
      }));
  // The name is stored once the backend has taken it, so a refused name never looks accepted.
  platform::backend().UpdateUserTitleDisplayName(
      DisplayNameRequest(name),
      owner.guarded([current, shared, name](const wire::UpdateUserTitleDisplayNameResult&) {
        if (current()) shared->name_saved(name);
      }),
      owner.guarded([current, shared](const platform::BackendError& failure) {
        if (current()) shared->name_refused(failure);
      }));
}

void NameRegistration::name_saved(const std::string& name) {
  platform::Preferences& preferences = platform::preferences();
  preferences.set_string(keys::kUsername, name);
  preferences.set_string(keys::kDisplayName, name);
  name_saved_ = true;
}

std::string NameRegistration::profile_read(const wire::PlayerProfile& profile) {
  platform::Preferences& preferences = platform::preferences();
  // A read that overtook the name update carries the name from before it; the saved name wins.
  if (!name_saved_ && profile.display_name && !profile.display_name->empty())
    preferences.set_string(keys::kUsername, *profile.display_name);
  std::string country;
  if (profile.locations) {
    for (const wire::Location& location : *profile.locations) {
      preferences.set_string(keys::kCountryCode, location.country_code);
      // A code missing from the table names no country: "Country" stays as it was.
      if (const std::string* name = Country::countryCodesMapping.find(location.country_code)) {
        country = *name;
        preferences.set_string(keys::kCountry, country);
      }
    }
  }
  profile_read_ = true;
  return country;
}

bool NameRegistration::take_complete() {
  if (!name_saved_ || !profile_read_) return false;
  name_saved_ = false;
  profile_read_ = false;
  return true;
}

}  // namespace online
