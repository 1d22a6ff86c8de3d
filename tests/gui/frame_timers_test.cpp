#include "gui/toolkit/frame_timers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;
using clock_t_ = frame_timers::clock;

// A callback's record: the times it ran, and how many more ticks it asks
// for (it answers 0 once they are used up).
struct ticker {
  int ran = 0;
  int keep = 1000;
  frame_timers* table = nullptr;
  int32_t remove_on_tick = 0;
  static int tick(void* data) {
    auto* t = static_cast<ticker*>(data);
    ++t->ran;
    if (t->remove_on_tick) t->table->remove(t->remove_on_tick);
    return --t->keep > 0 ? 1 : 0;
  }
};

TEST(FrameTimers, ATimerTicksEachIntervalUntilItsCallbackAnswersZeroAndStaysUntilRemoved) {
  frame_timers timers;
  const clock_t_::time_point t0{};
  ticker t;
  t.keep = 2;
  const int32_t id = timers.add(ticker::tick, 100, &t, t0);
  EXPECT_EQ(timers.next_wait(t0), 100);
  // Not due before its interval; due once at it, however late the look.
  timers.run_due(t0 + milliseconds(99));
  EXPECT_EQ(t.ran, 0);
  timers.run_due(t0 + milliseconds(250));
  EXPECT_EQ(t.ran, 1);
  EXPECT_EQ(timers.next_wait(t0 + milliseconds(250)), 100);
  EXPECT_EQ(timers.next_wait(t0 + milliseconds(400)), 0);
  timers.run_due(t0 + milliseconds(350));
  EXPECT_EQ(t.ran, 2);
  // Its second answer was 0: no more ticks, no wait, but still its id.
  EXPECT_EQ(timers.next_wait(t0 + milliseconds(350)), -1);
  timers.run_due(t0 + milliseconds(1000));
  EXPECT_EQ(t.ran, 2);
  EXPECT_TRUE(timers.registered(id));
  timers.remove(id);
  EXPECT_FALSE(timers.registered(id));
  timers.remove(id);
  timers.remove(0);
}

TEST(FrameTimers, IdsAreNeverGivenTwiceAndTheNearestTimerSetsTheWait) {
  frame_timers timers;
  const clock_t_::time_point t0{};
  ticker a, b;
  const int32_t first = timers.add(ticker::tick, 500, &a, t0);
  timers.remove(first);
  const int32_t second = timers.add(ticker::tick, 500, &a, t0);
  const int32_t third = timers.add(ticker::tick, 30, &b, t0 + milliseconds(10));
  EXPECT_GT(first, 16384);
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
  EXPECT_EQ(timers.next_wait(t0), 40);
  timers.run_due(t0 + milliseconds(40));
  EXPECT_EQ(a.ran, 0);
  EXPECT_EQ(b.ran, 1);
  EXPECT_EQ(timers.next_wait(t0 + milliseconds(40)), 30);
}

TEST(FrameTimers, ACallbackMayRemoveItselfOrATimerDueWithIt) {
  frame_timers timers;
  const clock_t_::time_point t0{};
  ticker self, other, removed;
  self.table = other.table = &timers;
  const int32_t self_id = timers.add(ticker::tick, 10, &self, t0);
  self.remove_on_tick = self_id;
  const int32_t other_id = timers.add(ticker::tick, 10, &other, t0);
  const int32_t removed_id = timers.add(ticker::tick, 10, &removed, t0);
  other.remove_on_tick = removed_id;
  timers.run_due(t0 + milliseconds(10));
  EXPECT_EQ(self.ran, 1);
  EXPECT_EQ(other.ran, 1);
  // Due with the others, but gone before its turn.
  EXPECT_EQ(removed.ran, 0);
  EXPECT_FALSE(timers.registered(self_id));
  EXPECT_TRUE(timers.registered(other_id));
  EXPECT_FALSE(timers.registered(removed_id));
}

}  // namespace
