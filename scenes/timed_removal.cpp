/*
 * Starts the object's first clip, if it has a player with clips, and schedules Remove by name
 * after `seconds`. The name given to invoke must match the one in the call table, which leads to
 * the method.
 */
#include "scenes/timed_removal.hpp"

#include "platform/animation.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace scenes {

const platform::CallTable& TimedRemoval::calls() const {
  static const platform::CallTable table =
      platform::CallTable::of<TimedRemoval>({{"Remove", &TimedRemoval::Remove}});
  return table;
}

void TimedRemoval::on_started() {
  if (auto* player = object().get<platform::AnimationPlayer>(); player != nullptr && !player->clips.empty())
    player->play(player->clips.front().name);
  platform::time().invoke(*this, "Remove", seconds);
}

void TimedRemoval::Remove() { platform::objects().destroy(object()); }

}  // namespace scenes
