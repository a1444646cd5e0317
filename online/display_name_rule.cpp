/*
 * Reports the first rule a name breaks: "a_b" fails for its underscore, "abc" for its length, and
 * "abcd" passes.
 */
#include "online/display_name_rule.hpp"

#include "platform/widgets.hpp"

namespace online {

DisplayNameCheck CheckDisplayName(std::string_view name) {
  if (name.find_first_of("-_ ") != std::string_view::npos) return DisplayNameCheck::InvalidCharacters;
  if (platform::utf16_length(name) < kMinDisplayNameUnits) return DisplayNameCheck::TooShort;
  return DisplayNameCheck::Accepted;
}

}  // namespace online
