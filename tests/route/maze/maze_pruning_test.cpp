// Turbo pruning: once a search has made more probes than the turbo size it
// drops probes that lag far behind the corridor between the two ends, and
// still finds the path.
#include <gtest/gtest.h>

#include "maze_route_fixture.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_pruning.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"

namespace {

class maze_pruning_test : public maze_route_test {
 protected:
  void TearDown() override {
    maze_settings = maze_attempt_settings{};
    maze_route_test::TearDown();
  }
};

TEST_F(maze_pruning_test, ALargeSearchPrunesToItsCorridorAndStillFindsThePath) {
  term_typ* a = pad_at(10000, 10000);
  term_typ* b = pad_at(30000, 12000);
  // A wall across the direct line, open only at its far end, and many small
  // obstacles off the corridor that make the search spread.
  keepout({19000, 2000, 19400, 16000});
  for (int32_t x = 4000; x < 36000; x += 1500)
    for (int32_t y = 22000; y < 36000; y += 1500) keepout({x, y, x + 300, y + 300});
  const box_typ window{0, 0, 40000, 40000};

  ASSERT_TRUE(route(a, b, window));
  const int unpruned_probes = maze.probe_count;
  EXPECT_FALSE(maze_queue.pruning);

  maze_settings.turbo_size = 20;
  ASSERT_TRUE(route(a, b, window));
  EXPECT_TRUE(maze_queue.pruning);
  EXPECT_GT(maze_queue.filtered, 0);
  EXPECT_LE(maze.probe_count, unpruned_probes);
}

TEST_F(maze_pruning_test, PruningNeverStartsForHardAttemptsShortConnectionsOrTheCleanPhase) {
  struct start_case {
    const char* name;
    int attack_level, phase;
    int32_t distance;
    bool global_path;
    bool starts;
  };
  const start_case cases[] = {
      {"initial route, long connection", 10, 1, 5000, false, true},
      {"conflict reduction at attack 80", 80, 2, 5000, false, true},
      {"attack level 81", 81, 1, 5000, false, false},
      {"shorter than a pseudo inch", 10, 1, 999, false, false},
      {"clean phase", 10, 3, 5000, false, false},
      {"follows a global path", 10, 1, 5000, true, false},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.name);
    route_attempt.attack_level = c.attack_level;
    route_attempt.phase = c.phase;
    route_attempt.global_path = c.global_path;
    maze.src_x = 0, maze.src_y = 0, maze.tgt_x = c.distance / 2, maze.tgt_y = c.distance - c.distance / 2;
    EXPECT_EQ(maze_trim_start(), c.starts);
  }
}

}  // namespace
