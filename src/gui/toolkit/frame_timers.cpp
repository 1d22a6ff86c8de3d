/*
 * Holds the timers in a table ordered by id and works from the time the caller passes in:
 * next_wait() tells how long to sleep, run_due() then ticks what has come due.
 */
#include "gui/toolkit/frame_timers.h"

#include <algorithm>
#include <vector>

namespace {
int32_t last_timer_id = 16384;
}  // namespace

int32_t frame_timers::add(callback fn, int interval_ms, void* data, clock::time_point now) {
  const int32_t id = ++last_timer_id;
  const int interval = std::max(interval_ms, 0);
  timers_[id] = {fn, interval, data, now + std::chrono::milliseconds(interval), true};
  return id;
}

void frame_timers::remove(int32_t id) { timers_.erase(id); }

int frame_timers::next_wait(clock::time_point now) const {
  long long wait = -1;
  for (const auto& [id, t] : timers_) {
    if (!t.ticking) continue;
    const long long ms = std::max<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count(), 0);
    if (wait < 0 || ms < wait) wait = ms;
  }
  // The cap makes a far due time fit an int; -1 passes through unchanged.
  return static_cast<int>(std::min<long long>(wait, 1 << 30));
}

void frame_timers::run_due(clock::time_point now) {
  // The ids are collected first, as a callback may change the table; each is looked up again
  // before use.
  std::vector<int32_t> due;
  for (const auto& [id, t] : timers_)
    if (t.ticking && t.due <= now) due.push_back(id);
  for (int32_t id : due) {
    auto at = timers_.find(id);
    if (at == timers_.end()) continue;
    // Counted from now, not from the old due time, so ticks missed during a delay are dropped.
    at->second.due = now + std::chrono::milliseconds(at->second.interval_ms);
    const int keep = at->second.fn ? at->second.fn(at->second.data) : 0;
    // The callback may have removed it.
    at = timers_.find(id);
    if (at != timers_.end() && keep == 0) at->second.ticking = false;
  }
}
