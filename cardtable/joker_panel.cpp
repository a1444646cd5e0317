/*
 * Deals up to three jokers onto shuffled places, shows and hides them, and ends the offer once a
 * joker has taken effect. on_started pairs modes with pictures by index, so it has to run before
 * RandomizeJoker shuffles the modes; from then on pictures are found by mode name. RandomizeJoker
 * shuffles places and modes separately and passes card indexes to Deal. A non-zero EnableButtons
 * event triggers the closing animations.
 */
#include "cardtable/joker_panel.hpp"

#include <algorithm>
#include <random>
#include <utility>

#include "cardtable/card_face.hpp"
#include "cardtable/joker.hpp"
#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/renderers.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"

namespace {

// Whether `target` is `root` or lies under it. Only live objects are walked, so a card object
// that was destroyed is never dereferenced.
bool InTree(const platform::Object& root, const platform::Object* target) {
  // Compares addresses alone; target itself is not read, which is what lets CallOffCards pass a
  // pointer to a card that is gone.
  if (&root == target) return true;
  return std::any_of(root.children().begin(), root.children().end(),
                     [target](const platform::Object* kid) { return InTree(*kid, target); });
}

void LogDeal(std::size_t index, const std::string& what) {
  platform::log().error("joker panel: card " + std::to_string(index) + " not dealt: " + what);
}

}  // namespace

const platform::CallTable& JokerPanel::calls() const {
  // These methods are reached by name, so changing a key here cuts off whatever calls it by that
  // text.
  static const auto table =
      platform::CallTable::of<JokerPanel>({{"RandomizeJoker", &JokerPanel::RandomizeJoker},
                                           {"CallCards", &JokerPanel::CallCards},
                                           {"CallOffCards", &JokerPanel::CallOffCards},
                                           {"Die", &JokerPanel::Die}});
  return table;
}

void JokerPanel::on_enabled() { EventBroker::EnableButtons.Subscribe<&JokerPanel::EndAnimation>(this); }

void JokerPanel::on_disabled() { EventBroker::EnableButtons.Unsubscribe<&JokerPanel::EndAnimation>(this); }

// Removing an absent handler changes nothing; this only matters for a panel destroyed unenabled.
void JokerPanel::on_destroyed() { EventBroker::EnableButtons.Unsubscribe<&JokerPanel::EndAnimation>(this); }

void JokerPanel::on_started() {
  for (const platform::Object* card : cards) {
    if (card != nullptr && !InTree(object(), card)) {
      platform::log().error("joker panel: card '" + card->name() +
                            "' is not under the panel and will not be hidden");
    }
  }
  if (sprites.size() > modes.size()) {
    platform::log().error("joker panel: " + std::to_string(sprites.size()) + " mode pictures for " +
                          std::to_string(modes.size()) + " modes");
  }
  // Stops at the shorter list, so surplus entries stay unpaired; Deal reports a mode without a
  // picture when a mode joker receives it.
  for (std::size_t i = 0; i < sprites.size() && i < modes.size(); ++i) {
    if (!spriteDic.emplace(modes[i], sprites[i]).second) {
      platform::log().error("joker panel: mode '" + modes[i] + "' is listed twice; its first picture stays");
    }
  }
}

void JokerPanel::EndAnimation(int shieldNumber) {
  // 0 is a celebration effect giving play back; the offer is still open.
  if (shieldNumber == 0) return;
  auto* own = object().get<platform::Animator>();
  if (own == nullptr) {
    platform::log().error("joker panel '" + object().name() + "': no animator of its own for 'End'");
    return;
  }
  // Set before the second animator is checked, so the panel's own ending is triggered even when
  // the other is missing.
  own->set_trigger("End");
  if (animator == nullptr) {
    platform::log().error("joker panel '" + object().name() + "': no second animator for 'End'");
    return;
  }
  animator->set_trigger("End");
}

void JokerPanel::RandomizeJoker() {
  tmpList = &CardPlaces;
  ShuffleInt();
  Shuffle();
  ShufflePlaces();
  // Counts 2, 1, 0: the test comes before the decrement, so the unsigned index can reach 0 without
  // wrapping inside the loop.
  for (std::size_t i = 3; i-- > 0;) Deal(i);
}

void JokerPanel::ShuffleInt() {
  // A configured seed gives the same order from the same starting numbers; otherwise a new seed is
  // drawn for each shuffle.
  std::mt19937 generator(shuffleSeed ? *shuffleSeed : platform::random().next_u32());
  std::vector<std::pair<std::uint32_t, int>> keyed;
  keyed.reserve(placeNumber.size());
  for (const int place : placeNumber) keyed.emplace_back(generator(), place);
  // Sorts by the random key alone: places 0, 1, 2 with keys 50, 10, 30 come out as 1, 2, 0. Equal
  // keys keep their order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) placeNumber[i] = keyed[i].second;
}

void JokerPanel::Shuffle() {
  const int count = static_cast<int>(modes.size());
  for (int i = 0; i < count; ++i) {
    // Picks from the slots not settled yet, i included, so an entry may stay put; with i at 1 and
    // count 4, j is 1, 2 or 3.
    const int j = platform::random().range(i, count);
    std::swap(modes[static_cast<std::size_t>(i)], modes[static_cast<std::size_t>(j)]);
  }
}

void JokerPanel::ShufflePlaces() {
  // The places are dealt by placeNumber alone; randomList and randomIndex take no part.
  if (!randomList.empty()) {
    platform::log().warning("joker panel: randomList is configured but does not change the deal");
  }
}

void JokerPanel::Deal(std::size_t index) {
  platform::Object* card = index < cards.size() ? cards[index] : nullptr;
  if (card == nullptr) return LogDeal(index, "no card object");
  if (index >= placeNumber.size()) return LogDeal(index, "no place number");
  // With placeNumber 2, 0, 1, card 0 goes to place 2; the number is range-checked before it serves
  // as an index.
  const int place = placeNumber[index];
  if (place < 0 || static_cast<std::size_t>(place) >= tmpList->size() || (*tmpList)[place] == nullptr) {
    return LogDeal(index, "no place " + std::to_string(place));
  }
  // Done first, so a card that fails a later check already stands on its place.
  card->move_to_scene_position((*tmpList)[place]->scene_position());

  auto* joker = card->find_in_children<Joker>();
  if (joker == nullptr) return LogDeal(index, "no joker on '" + card->name() + "'");
  if (index >= modes.size()) return LogDeal(index, "no mode");
  joker->mode = modes[index];
  if (joker->jokerType == nullptr) return LogDeal(index, "no card record on '" + card->name() + "'");

  auto* mesh = card->find_in_children<platform::MeshRenderer>();
  const std::string who = "joker '" + card->name() + "'";
  if (joker->jokerType->isModeChanger) {
    const auto picture = spriteDic.find(joker->mode);
    if (picture == spriteDic.end()) return LogDeal(index, "no picture for mode '" + joker->mode + "'");
    PutFace(mesh, picture->second, who);
  } else {
    // The upper bound is left out, giving 1, 2 or 3 shields; with 0, EndAnimation would ignore the
    // joker's EnableButtons event.
    joker->jokerType->roleNumber = platform::random().range(1, 4);
    PutFace(mesh, jokerSprite, who);
  }
}

void JokerPanel::CallCards() {
  // Sends running effects out before the cards appear. Their EnablePlay timer is not cancelled by
  // this, so a 0 may still arrive on EnableButtons, which EndAnimation passes over.
  EventBroker::CallAllEffectsGetDestroyed();
  for (platform::Object* card : cards) {
    if (card != nullptr) card->set_active(true);
  }
}

void JokerPanel::CallOffCards() {
  // Jokers may have destroyed themselves already; only the ones still under the panel are touched.
  for (platform::Object* card : cards) {
    if (card != nullptr && InTree(object(), card)) card->set_active(false);
  }
}

void JokerPanel::Die() { platform::objects().destroy(object()); }
