#include "route/track/troute_state.h"

#include <gtest/gtest.h>

#include "checks/routing_history.h"

void install_troute_hooks();

namespace {

using namespace troute_flag;

struct reset_case {
  const char* name;
  uint32_t mode;
  int layer_keyed;
  uint32_t flags;
};

class TrouteState : public ::testing::Test {
 protected:
  void SetUp() override { forget_troute_state(); }
  void TearDown() override { forget_troute_state(); }
};

// The reset keeps the spread mode's byte, keys the pad edges by layer only
// for an odd second argument, and always turns on insertion, partitioning,
// the XYZ rebuild and path shortening; squeezing's bit never survives it.
TEST_F(TrouteState, ResetSetsTheOptionWordFromItsArguments) {
  const uint32_t base = kInsert | kPartition | kXyz | kGpathsShorten;
  const reset_case cases[] = {
      {"plain", 0, 0, base},
      {"layer keyed", 0, 1, base | kLayerKeyedEdges},
      {"even second argument", 0, 2, base},
      {"spread mode", 3, 0, base | 3},
      {"mode beyond a byte", 0x1ff, 0, base | 0xff},
  };
  for (const reset_case& c : cases) {
    troute_state.flags = kPinDerivedSpacing | kNano | kCompleting;
    troute_reset_state(c.mode, c.layer_keyed);
    EXPECT_EQ(troute_state.flags, c.flags) << c.name;
  }
}

// Counters, area and the passes since the last run start again; the run
// count grows and a kept sweep result survives, so that a refinement can
// still complete it.
TEST_F(TrouteState, ResetKeepsTheSavedResultAndCountsTheRun) {
  troute_state.attempts = troute_state.inserted = troute_state.failed = 5;
  troute_state.attempts_2 = troute_state.vias_added = 2;
  troute_state.area = troute_area{0, 0, 10, 10};
  troute_state.passes_after = 4;
  troute_state.may_move_pins = 2;
  troute_state.saved_mode = 1;
  troute_state.troute_mode = 1;
  troute_state.run_count = 3;
  troute_reset_state(0, 0);
  EXPECT_EQ(troute_state.attempts + troute_state.inserted + troute_state.failed, 0);
  EXPECT_EQ(troute_state.attempts_2 + troute_state.vias_added, 0);
  EXPECT_FALSE(troute_state.area.has_value());
  EXPECT_EQ(troute_state.passes_after, 0);
  EXPECT_EQ(troute_state.may_move_pins, 1);
  EXPECT_EQ(troute_state.run_count, 4);
  EXPECT_EQ(troute_state.saved_mode, 1);
  EXPECT_EQ(troute_state.troute_mode, 1);
}

// Later route and clean passes are counted only once troute has run; the
// route-after-troute driver sets both counts.
TEST_F(TrouteState, PassesAfterTrouteAreCountedOnlyAfterARun) {
  troute_note_passes(1);
  EXPECT_EQ(troute_state.passes_after, 0);
  troute_reset_state(0, 0);
  troute_note_passes(1);
  troute_note_passes(1);
  EXPECT_EQ(troute_state.passes_after, 2);
  troute_set_pass_counters(7);
  EXPECT_EQ(troute_state.run_count, 7);
  EXPECT_EQ(troute_state.passes_after, 7);
}

// The routing history follows a troute run by the route and clean passes
// run since it; before any run there is nothing to follow.
TEST_F(TrouteState, TheHistoryFollowsByThePassesSinceTheLastRun) {
  install_troute_hooks();
  troute_note_passes(1);
  EXPECT_EQ(troute_passes_after_hook(), 0);
  troute_reset_state(0, 0);
  troute_note_passes(1);
  troute_note_passes(1);
  EXPECT_EQ(troute_passes_after_hook(), 2);
  troute_reset_state(0, 0);
  EXPECT_EQ(troute_passes_after_hook(), 0);
}

// The route pass follows the troute result when the control asks for it or
// while the troute pass completes its own sweep, and not otherwise.
TEST_F(TrouteState, RoutePassFollowsTrouteByControlOrDuringCompletion) {
  EXPECT_FALSE(follow_troute_enabled(0));
  EXPECT_FALSE(follow_troute_enabled(-1));
  EXPECT_TRUE(follow_troute_enabled(2));
  troute_state.flags |= kCompleting;
  EXPECT_TRUE(follow_troute_enabled(0));
}

// Nothing of a design's troute runs reaches the next design: no kept sweep
// to refine, no net to embed.
TEST_F(TrouteState, ANewDesignForgetsTheRuns) {
  troute_reset_state(0, 0);
  troute_state.saved_mode = 1;
  troute_state.embed_net = reinterpret_cast<net_typ*>(&troute_state);
  forget_troute_state();
  EXPECT_EQ(troute_state.saved_mode, 0);
  EXPECT_EQ(troute_state.run_count, 0);
  EXPECT_EQ(troute_state.embed_net, nullptr);
}

}  // namespace
