/*
 * Clears the preferences, then runs a routine that loads the loading scene in the background while
 * a bar fills. Both steps share load_, which the routine polls and which turns away a second
 * log-out once it is set.
 */
#include "online/log_out.hpp"

#include <algorithm>

#include "platform/preferences.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {

constexpr int kLoadingScene = 0;
constexpr float kBarStep = 0.05F;

}  // namespace

void LogOut::DoLogOut() {
  // A second load would race the first to replace the scene.
  if (load_ != nullptr) return;
  platform::preferences().delete_all();
  if (loadingUI != nullptr) loadingUI->set_active(true);
  platform::time().start_routine(*this, loadsecne());
}

platform::Routine LogOut::loadsecne() {
  load_ = platform::scenes().load_async(kLoadingScene);
  // Holds the new scene back until the loop below releases it, so the overlay can be seen first.
  load_->set_allow_activation(false);
  for (;;) {
    // Without a bar the fill counts as full, so the first pass releases the scene.
    const float fill = LoadingBar != nullptr ? LoadingBar->fill_amount : 1.0F;
    if (load_->is_done() || load_->progress() >= 1.0F || fill >= 1.0F) {
      if (loadingUI != nullptr) loadingUI->set_active(false);
      load_->set_allow_activation(true);
      co_return;
    }
    // From an empty bar, steps of 0.05 take about 20 frames; the cap keeps the fill from passing
    // 1.
    if (LoadingBar != nullptr) LoadingBar->fill_amount = std::min(1.0F, LoadingBar->fill_amount + kBarStep);
    co_await platform::next_frame();
  }
}
