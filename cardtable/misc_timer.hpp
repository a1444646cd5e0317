// A plain elapsed-time timer for any component that needs one: started with a target, advanced
// by its owner once per frame, finished once the elapsed time passes the target.
#pragma once

class Misc_Timer {
 public:
  // A negative target does not start the timer; it is left finished and idle.
  void StartTimer(float timerTarget);
  // Adds the frame's game duration while running.
  void UpdateTimer();
  // Idle and not finished, elapsed time back to 0.
  void StopTimer();
  bool IsActive() const;
  bool IsFinished() const;
  float GetValue() const;

 private:
  float _timer = 0.0F;
  float _timerTarget = 0.0F;
  bool _timerActive = false;
  bool _timerFinished = true;
};
