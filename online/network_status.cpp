/*
 * Judges an HTTP code for whoever raises IssueNetCheck: the return value gives the verdict, and a
 * failing code also sends a message to the player. The handler is added at creation, and the
 * object is kept across scene loads so that later scenes can use it too.
 */
#include "online/network_status.hpp"

#include <string>

#include "events/event_broker.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"

void NetworkStatus::on_created() {
  EventBroker::IssueNetCheck.Subscribe<&NetworkStatus::CheckHttpCode>(this);
  subscribed_ = true;
  platform::objects().keep_across_loads(object());
}

void NetworkStatus::on_disabled() {
  // Disabling can happen more than once, and the flag lets only the first time unsubscribe.
  if (!subscribed_) return;
  EventBroker::IssueNetCheck.Unsubscribe<&NetworkStatus::CheckHttpCode>(this);
  subscribed_ = false;
}

bool NetworkStatus::CheckHttpCode(int http) {
  if (http == 400) {
    EventBroker::CallNetProblemMessage(std::string(kUserExistsMessage));
    return false;
  }
  if (http == 401) {
    EventBroker::CallNetProblemMessage(std::string(kWrongInformationMessage));
    return false;
  }
  // Comes after the tests for 400 and 401, which would match here too. So 404 and 500 get the
  // general message, while 200 passes.
  if (http >= 300) {
    EventBroker::CallNetProblemMessage(std::string(kInternetProblemMessage));
    return false;
  }
  return true;
}
