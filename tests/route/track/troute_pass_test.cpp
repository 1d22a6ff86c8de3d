// The troute pass over a small channel of its own: the completion wires
// every connection clear of everything, a quick sweep is kept for a later
// completion, and a deleted wire's shapes do not stay in the zone index.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/routing/pass_stats.h"
#include "database/summary.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/routing_params.h"
#include "route/track/troute_pass.h"
#include "route/track/troute_state.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// Two rows of pins across a channel, the nets swapping columns in pairs.
const char* const kChannel = R"((pcb channel.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (direction horizontal))
    (layer M2 (type signal) (direction vertical))
    (boundary (rect pcb 0 0 1000 600))
    (via via20)
    (rule (width 10) (clearance 8))
  )
  (placement (component ROW (place U1 500 480 front 0) (place U2 500 120 front 0)))
  (library
    (image ROW (pin pad 1 -300 0) (pin pad 2 -100 0) (pin pad 3 100 0) (pin pad 4 300 0))
    (padstack pad (shape (rect M2 -15 -15 15 15)) (attach off))
    (padstack via20 (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off))
  )
  (network
    (net A (pins U1-1 U2-2))
    (net B (pins U1-2 U2-1))
    (net C (pins U1-3 U2-4))
    (net D (pins U1-4 U2-3))
  )
))";

// The sweeps in the routing history (the completion's passes are others).
int sweeps() {
  int n = 0;
  for (const route_pass_record* r = first_pass_record; r; r = r->next) n += r->pass_kind == kKindTroute;
  return n;
}

int conflicts() {
  output_capture quiet;
  check_all_conflicts(-1);
  return conflict_cross_total + conflict_clear_total;
}

// As the troute command leaves the state before it queues the pass.
void queue_troute(uint32_t options, int mode) {
  troute_reset_state(0, 0);
  troute_state.flags = (troute_state.flags & ~troute_flag::kCommandBits) | options;
  troute_state.troute_mode = static_cast<int16_t>(mode);
  output_capture quiet;
  run_command_kind(kKindTroute);
}

constexpr uint32_t kDefaults = troute_flag::kConstraintGraph | troute_flag::kInsert | troute_flag::kPartition |
                               troute_flag::kPartitionNew | troute_flag::kMazeRouter | troute_flag::kXyz |
                               troute_flag::kGpathsShorten;

class TroutePass : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_troute_state();
    forget_pass_records();
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(kChannel, "kv_troute_");
  }
  void TearDown() override {
    fresh.reset();
    reset_units();
    forget_troute_state();
    forget_pass_records();
    fs::remove_all(folder);
  }
  std::unique_ptr<design_builder> fresh;
  fs::path folder;
};

TEST_F(TroutePass, TheCompletionWiresEveryConnectionClearOfEverything) {
  EXPECT_EQ(count_all_wires(), 4);
  queue_troute(kDefaults, 3);
  EXPECT_EQ(count_connections(), 4);
  EXPECT_EQ(count_unrouted(), 0);
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(troute_state.saved_mode, 0);
}

// A quick sweep leaves the wiring to a later completion and keeps its
// result; the refinement that follows only completes it, without a second
// sweep, and takes the result back.
TEST_F(TroutePass, AQuickSweepIsKeptUntilACompletionTakesItBack) {
  queue_troute(kDefaults & ~troute_flag::kMazeRouter, 1);
  EXPECT_EQ(count_unrouted(), 4);
  EXPECT_EQ(troute_state.saved_mode, 1);
  EXPECT_EQ(sweeps(), 1);
  queue_troute(kDefaults, 2);
  EXPECT_EQ(count_unrouted(), 0);
  EXPECT_EQ(sweeps(), 1);
  EXPECT_EQ(troute_state.saved_mode, 0);
}

// A wire deleted while its shapes stayed zoned would still block the
// sweep's checks; the pass's opening step takes them out, and only theirs.
TEST_F(TroutePass, ADeletedWiresShapesLeaveTheZoneIndex) {
  queue_troute(kDefaults, 3);
  std::vector<wire_typ*> wires;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->shape) wires.push_back(w);
  ASSERT_GE(wires.size(), 2u);
  for (const wire_typ* w : wires) ASSERT_TRUE(w->shape->zoned());
  wire_typ* gone = wires.front();
  gone->kind = (gone->kind & ~wire_flags::kStateMask) | WIRE_DELETED;
  EXPECT_EQ(check_deleted_wire_shapes("test"), 1);
  for (const shape_typ* s = gone->shape; s; s = s->next) EXPECT_FALSE(s->zoned());
  for (size_t i = 1; i < wires.size(); ++i) EXPECT_TRUE(wires[i]->shape->zoned());
  EXPECT_EQ(check_deleted_wire_shapes("test"), 0);
}

}  // namespace
