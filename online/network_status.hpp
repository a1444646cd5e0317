// One shared reading of HTTP status codes: answers IssueNetCheck, raising the message that
// belongs to a failing code. It lives across scene loads; the scene that makes it makes only one.
#pragma once

#include <string_view>

#include "platform/component.hpp"

inline constexpr std::string_view kUserExistsMessage = "A user with this Infromation already exists";
inline constexpr std::string_view kWrongInformationMessage = "Wrong information";
inline constexpr std::string_view kInternetProblemMessage = "Internet problem";

class NetworkStatus : public platform::Component {
 public:
  void on_created() override;
  // Removes the handler for good: enabling the component again does not bring it back.
  void on_disabled() override;

  // Handler of IssueNetCheck: true for codes below 300.
  bool CheckHttpCode(int http);

 private:
  bool subscribed_ = false;
};
