/*
 * Keeps a row of played faces current on screen: a face arriving on EnterCardToArchive pushes out
 * the oldest one, and the whole row is then redrawn from the list. The subscription begins at
 * creation and ends on disable or destruction, and the starting faces are shown without waiting
 * for an event.
 */
#include "cardtable/card_archive.hpp"

#include <string>

#include "cardtable/card_face.hpp"
#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/renderers.hpp"
#include "platform/services.hpp"

void CardArchive::on_created() {
  EventBroker::EnterCardToArchive.Subscribe<&CardArchive::EnterArchive>(this);
  DisplayArchive();
}

void CardArchive::on_disabled() {
  EventBroker::EnterCardToArchive.Unsubscribe<&CardArchive::EnterArchive>(this);
}

// A component created disabled never runs on_disabled; its handler must not outlive it.
void CardArchive::on_destroyed() {
  EventBroker::EnterCardToArchive.Unsubscribe<&CardArchive::EnterArchive>(this);
}

void CardArchive::EnterArchive(const platform::Sprite& PlayedCardMat) {
  if (archive.empty()) {
    platform::log().error("card archive is empty: face '" + PlayedCardMat.name + "' is not archived");
    return;
  }
  // Dropping the front before adding at the back keeps the length fixed and the order oldest
  // first: A, B, C with D arriving becomes B, C, D.
  archive.erase(archive.begin());
  archive.push_back(PlayedCardMat);
  DisplayArchive();
}

void CardArchive::DisplayArchive() {
  if (archive.size() < archiveDisplay.size()) {
    platform::log().error("card archive holds " + std::to_string(archive.size()) + " faces for " +
                          std::to_string(archiveDisplay.size()) + " displays");
  }
  for (std::size_t i = 0; i < archiveDisplay.size() && i < archive.size(); ++i) {
    platform::Object* display = archiveDisplay[i];
    if (display == nullptr) {
      platform::log().error("card archive display " + std::to_string(i) + " is missing");
      // The index still advances, so later displays keep their own faces.
      continue;
    }
    PutFace(display->get<platform::MeshRenderer>(), archive[i], "archive display '" + display->name() + "'");
  }
}
