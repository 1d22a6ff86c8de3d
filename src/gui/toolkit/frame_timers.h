// The main frame's timers: each calls its callback with its data every
// interval while the callback answers nonzero.  An answer of 0 stops the
// ticks but keeps the registration until it is removed, so a timer's id
// stays its own; ids come from one program-wide counter and are never given
// twice.  The clock is passed in, so that the table needs no display.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

class frame_timers {
 public:
  using clock = std::chrono::steady_clock;
  using callback = int (*)(void*);
  // The new timer's id; it first ticks one interval after now.
  int32_t add(callback fn, int interval_ms, void* data, clock::time_point now);
  // Nothing for 0 or an id not registered.
  void remove(int32_t id);
  // Milliseconds from now until the next ticking timer is due (0 when one
  // is overdue), -1 for none.
  int next_wait(clock::time_point now) const;
  // The timers due at now tick, each once, in the order of their ids; a
  // callback may add and remove timers, its own among them.
  void run_due(clock::time_point now);
  bool registered(int32_t id) const { return timers_.count(id) != 0; }

 private:
  struct timer {
    callback fn;
    int interval_ms;
    void* data;
    clock::time_point due;
    bool ticking;
  };
  std::map<int32_t, timer> timers_;
};
