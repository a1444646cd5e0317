// The problem popups and the shared reading of HTTP codes on the real engine: one popup per
// message with the newest on top, each closing alone, one handler however often the messager
// is switched off and on; and the code table of the network status, which outlives scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/event_broker.hpp"
#include "online/network_messager.hpp"
#include "online/network_status.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "scenes/network_popup.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;

// Every NetProblemMessage, in order.
struct Messages {
  std::vector<std::string> raised;
  void Heard(const std::string& message) { raised.push_back(message); }
  // The subscription is bound to this object's address, which is why copying is deleted.
  Messages() { EventBroker::NetProblemMessage.Subscribe<&Messages::Heard>(this); }
  // Has to mirror the constructor's subscription, or the broker would go on calling an object that
  // no longer exists.
  ~Messages() { EventBroker::NetProblemMessage.Unsubscribe<&Messages::Heard>(this); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
};

class ProblemReportingTest : public scene_test::SceneTest {
 protected:
  // Dereferences the search result directly, so a scene with the network messager must be loaded
  // before this is called.
  platform::Object& messager_object() { return *engine->objects().find(scenes::kNetworkMessagerObject); }

  // Popups are children of the messager object, so their texts come out in child order: the oldest
  // first and the topmost last. A popup without a label would be a null dereference here.
  std::vector<std::string> popup_texts() {
    std::vector<std::string> texts;
    for (platform::Object* popup : messager_object().children())
      texts.push_back(popup->find_in_children<platform::Label>()->text);
    return texts;
  }
};

TEST_F(ProblemReportingTest, EachMessageMakesItsOwnPopupTheLaterOnTopAndEachClosesAlone) {
  load(0, [](engine::SceneBuilder& scene) { scenes::add_network_messager(scene); });
  EventBroker::CallNetProblemMessage("first");
  EventBroker::CallNetProblemMessage("second");
  EXPECT_EQ(popup_texts(), (std::vector<std::string>{"first", "second"}));

  // The close control of the first popup (the one beneath) takes only that one away.
  platform::Object* first = messager_object().children().front();
  ASSERT_TRUE(first->child("Card")->child(scenes::kPopupCloseObject)->get<platform::Button>()->press());
  // The popup is looked for only after a frame has run, so the test does not depend on its
  // vanishing at the moment of the press.
  frames(1);
  EXPECT_EQ(popup_texts(), std::vector<std::string>{"second"});

  // A tap on the shade closes the popup too.
  ASSERT_TRUE(messager_object().children().front()->child("Shade")->get<platform::Button>()->press());
  frames(1);
  EXPECT_TRUE(popup_texts().empty());
}

TEST_F(ProblemReportingTest, TheMessageGoesToTheFirstActiveLabelOfThePopup) {
  load(0, [](engine::SceneBuilder& scene) {
    // This function builds the content of each popup on the root it is handed. The labels are
    // placed to expose wrong choices: "Hidden" comes first but is inactive, and "Later" is active
    // but comes after "Text".
    scene.add_object("Messager").add<NetworkMessager>().netProblem = [](platform::Object& root) {
      root.set_name("Popup");
      platform::Object& hidden = root.add_child("Hidden");
      hidden.add<platform::Label>().text = "hidden";
      hidden.set_active(false);
      platform::Object& box = root.add_child("Box");
      box.add_child("Text").add<platform::Label>().text = "template";
      box.add_child("Later").add<platform::Label>().text = "later";
    };
  });
  EventBroker::CallNetProblemMessage("Internet problem");
  platform::Object* popup = engine->objects().find("Messager")->children().at(0);
  EXPECT_EQ(popup->child("Hidden")->get<platform::Label>()->text, "hidden");
  EXPECT_EQ(popup->child("Box")->child("Text")->get<platform::Label>()->text, "Internet problem");
  EXPECT_EQ(popup->child("Box")->child("Later")->get<platform::Label>()->text, "later");
}

TEST_F(ProblemReportingTest, AMessagerSwitchedOffShowsNothingAndKeepsOneHandlerWhenBackOn) {
  NetworkMessager* messager = nullptr;
  load(0, [&messager](engine::SceneBuilder& scene) {
    // The pointer is kept for use after the load and is good only while this scene's messager
    // exists, so the test loads no other scene.
    messager = &scene.add_object("Messager").add<NetworkMessager>();
    messager->netProblem = [](platform::Object& root) { root.add<platform::Label>(); };
  });
  platform::Object& object = messager->object();
  object.set_active(false);
  EventBroker::CallNetProblemMessage("while off");
  EXPECT_TRUE(object.children().empty());
  // Each pass switches both the object and the component off and on, so there are six returns in
  // all. A handler left over from just one of them would make the count below exceed 1.
  for (int i = 0; i < 3; ++i) {
    object.set_active(false);
    object.set_active(true);
    messager->set_enabled(false);
    messager->set_enabled(true);
  }
  EXPECT_EQ(EventBroker::NetProblemMessage.Handlers().size(), 1U);
  EventBroker::CallNetProblemMessage("once");
  // One child and not two: the message raised while the object was off was dropped, not kept for
  // later.
  EXPECT_EQ(object.children().size(), 1U);
}

// An empty messages list means that the check must raise nothing at all.
struct HttpCase {
  const char* name;
  int http;
  bool success;
  std::vector<std::string> messages;
};

class HttpCodeTest : public scene_test::SceneTest, public ::testing::WithParamInterface<HttpCase> {};

TEST_P(HttpCodeTest, CheckHttpCodeAnswersAndRaisesItsMessage) {
  load(0, [](engine::SceneBuilder& scene) { scene.add_object("NetworkStatus").add<NetworkStatus>(); });
  // Must exist before the check is called, since it hears only what is raised while it is
  // subscribed.
  Messages messages;
  EXPECT_EQ(EventBroker::CallIssueNetCheck(GetParam().http), GetParam().success);
  EXPECT_EQ(messages.raised, GetParam().messages);
}

// The rows 299 and 300 fix the boundary between success and failure, and 0 counts as success.
// Codes 400 and 401 have texts of their own, while 300, 404 and 500 share one. Texts are compared
// letter for letter.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpCodeTest,
    ::testing::Values(HttpCase{"Ok", 200, true, {}}, HttpCase{"Zero", 0, true, {}},
                      HttpCase{"Below300", 299, true, {}},
                      HttpCase{"Redirect", 300, false, {"Internet problem"}},
                      HttpCase{"BadRequest", 400, false, {"A user with this Infromation already exists"}},
                      HttpCase{"Unauthorized", 401, false, {"Wrong information"}},
                      HttpCase{"NotFound", 404, false, {"Internet problem"}},
                      HttpCase{"ServerError", 500, false, {"Internet problem"}}),
    scene_test::CaseName());

TEST_F(ProblemReportingTest, NetworkStatusOutlivesSceneLoadsAndStaysOffOnceDisabled) {
  NetworkStatus* status = nullptr;
  load(0, [&status](engine::SceneBuilder& scene) {
    status = &scene.add_object("NetworkStatus").add<NetworkStatus>();
  });
  load(1, [](engine::SceneBuilder& scene) { scene.add_object("Other"); });
  ASSERT_NE(engine->objects().find("NetworkStatus"), nullptr);
  EXPECT_TRUE(EventBroker::CallIssueNetCheck(200));

  // Unlike the messager, the status does not subscribe again when switched back on. With no
  // handler left, even code 200 is answered with false and a warning is logged.
  status->set_enabled(false);
  status->set_enabled(true);
  EXPECT_TRUE(EventBroker::IssueNetCheck.Handlers().empty());
  EXPECT_FALSE(EventBroker::CallIssueNetCheck(200));
  EXPECT_TRUE(logged(LogLevel::Warning, "IssueNetCheck event is null and called"));
}

}  // namespace
