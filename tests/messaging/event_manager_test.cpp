// The event manager: time-outs in due order, input sources that callbacks
// remove, and the loop's waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "messaging/event_manager.h"
#include "platform/net_socket.h"

namespace {

std::string order;

void note(void* data, uint32_t) { order += static_cast<const char*>(data); }

TEST(event_manager, time_outs_run_in_due_order_newest_first_within_a_second) {
  order.clear();
  emTimeoutId a, b, c, gone;
  ASSERT_EQ(0, emAddTimeout(&a, 1, note, const_cast<char*>("a")));
  ASSERT_EQ(0, emAddTimeout(&b, 1, note, const_cast<char*>("b")));
  ASSERT_EQ(0, emAddTimeout(&c, 0, note, const_cast<char*>("c")));
  ASSERT_EQ(0, emAddTimeout(&gone, 1, note, const_cast<char*>("x")));
  EXPECT_EQ(0, emRemoveTimeout(gone));
  // An id used up is refused.
  EXPECT_EQ(1, emRemoveTimeout(gone));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, emProcessEvents(2));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ("cba", order);
  // Time-outs count whole seconds of a clock: two of them end within the
  // second second.
  EXPECT_GE(waited, 1.0);
  EXPECT_LE(waited, 3.0);
}

TEST(event_manager, the_table_grows_past_sixty_pending_time_outs) {
  std::vector<emTimeoutId> ids(61);
  for (emTimeoutId& id : ids) ASSERT_EQ(0, emAddTimeout(&id, 1000, note, nullptr));
  EXPECT_GE(emTimeoutSlotCount(), 128);
  for (emTimeoutId id : ids) EXPECT_EQ(0, emRemoveTimeout(id));
}

struct reader_state {
  int calls = 0;
  emInputId id = nullptr;
  bool remove_self = false;
};

void read_one(void* data, int* sock, void**) {
  auto* st = static_cast<reader_state*>(data);
  ++st->calls;
  char c;
  ::recv(*sock, &c, 1, 0);
  if (st->remove_self) emRemoveInput(st->id);
}

TEST(event_manager, inputs_are_served_once_per_readiness_and_may_remove_themselves) {
  int pair[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  reader_state first, second;
  emInputId again = nullptr;
  ASSERT_EQ(0, emAddInput(&first.id, pair[0], read_one, &first));
  // Registering the socket again replaces the callback under the same id.
  ASSERT_EQ(0, emAddInput(&again, pair[0], read_one, &second));
  EXPECT_EQ(first.id, again);
  second.id = again;
  second.remove_self = true;
  EXPECT_EQ(3, emAddInput(&again, -1, read_one, &second));
  // Nothing ready: the loop returns at once.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, emProcessEvents(0));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
  ASSERT_EQ(2, ::write(pair[1], "xy", 2));
  emProcessEvents(0);
  emProcessEvents(0);
  EXPECT_EQ(0, first.calls);
  EXPECT_EQ(1, second.calls);  // removed itself after the first byte
  EXPECT_EQ(1, emRemoveInput(second.id));
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
