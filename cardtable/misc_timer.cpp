/*
 * Accumulates frame time towards a target. StartTimer arms it, and UpdateTimer then has to be
 * called by the owner until it flips the state from active to finished.
 */
#include "cardtable/misc_timer.hpp"

#include "platform/services.hpp"
#include "platform/time.hpp"

void Misc_Timer::StartTimer(float timerTarget) {
  if (timerTarget < 0.0F) {
    _timerFinished = true;
    _timerActive = false;
    return;
  }
  // Starting again while running discards the time gathered so far. With a target of 0 the timer
  // still needs one update with a duration above zero to finish.
  _timer = 0.0F;
  _timerTarget = timerTarget;
  _timerFinished = false;
  _timerActive = true;
}

void Misc_Timer::UpdateTimer() {
  if (!_timerActive) return;
  _timer += platform::time().delta_time();
  // Strictly past the target; the elapsed value is kept, just beyond it.
  if (_timer > _timerTarget) {
    _timerActive = false;
    _timerFinished = true;
  }
}

void Misc_Timer::StopTimer() {
  _timer = 0.0F;
  _timerActive = false;
  _timerFinished = false;
}

bool Misc_Timer::IsActive() const { return _timerActive; }
bool Misc_Timer::IsFinished() const { return _timerFinished; }
float Misc_Timer::GetValue() const { return _timer; }
