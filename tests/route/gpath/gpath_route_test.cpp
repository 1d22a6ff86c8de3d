// Small boards whose connection carries a global path read from a wires
// file: the routed wire keeps to the corridor where a shorter way outside
// it exists, and a corridor blocked on its only layer is opened by the
// repair so that a later pass gets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "checks/conflict_check.h"
#include "checks/connection_order.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "reader/wiring_section.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "route/control/routing_params.h"
#include "route/global/gpath_corridor.h"
#include "route/global/groute_output.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A two-layer board of 2000 by 1500 mil (10 units a mil) with the pads A
// at (200, 700) and B at (1800, 700) on the top layer, and the walls the
// case places (a wall: 40 by 400 mil on the top layer).
std::string board(const std::string& walls) {
  return two_layer_board_head({.name = "case.dsn", .directions = true}) + R"(  )
  (placement
    (component PAD (place A 200 700 front 0) (place B 1800 700 front 0))
    )" + (walls.empty() ? "" : "(component WALL " + walls + ")") + R"(
  )
  (library
    (image PAD (pin smd 1 0 0))
    (image WALL (keepout (rect TOP -20 -200 20 200)))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net M (pins A-1 B-1)))
  (wiring)
))";
}

// The corridor from A up to y 1200, across and down to B, 100 mil wide.
const char* kDetour = "200 700 200 1200 1800 1200 1800 700";

struct route_result {
  bool routed = false;
  int conflicts = 0;
  // Every shape of the net lies within the corridor's rectangles grown by
  // the slack.
  bool inside = true;
  int32_t top = 0;  // the highest y of the net's wiring (database units)
};

class gpath_route_test : public testing::Test {
 protected:
  void TearDown() override {
    reset_global_wiring();
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
    trace_output_on = false;
  }

  // Loads the board and, with a corridor, reads it as global wiring of the
  // connection on the layers and ties it to the connection as a load does.
  void load(const std::string& walls, const char* corridor, const char* layers = "TOP BOTTOM") {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path folder = load_design_text(board(walls), "kv_gpath_", "MIL");
    if (corridor) {
      const fs::path wires = folder / "case.w";
      std::ofstream(wires) << "(gwiring (unit mil) (gwire (connect (terminal pin A-1) (terminal pin B-1)) "
                           << "(gpath (layer " << layers << ") 100 " << corridor << ")))\n";
      output_capture quiet;
      EXPECT_EQ(read_wires_file(wires.c_str(), 0, false), 0);
      build_signal_connections();
      close_gpaths_at_terminals(repair_global_wires());
    }
    fs::remove_all(folder);
  }

  static wire_typ* connection() {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && !w->shape) return w;
    return nullptr;
  }

  // One initial route pass over the open connections.
  route_result route_pass(int pass) {
    route_attempt = route_attempt_state{};
    route_attempt.phase = kPhaseInitial;
    route_params.current_pass = pass;
    route_params.pass_stage = 1;
    reset_route_costs(route_costs);
    set_route_costs();
    {
      output_capture capture;
      sort_and_delay_wires(false);
      route_pass_loop(0, 0, 1, false, false, 0);
    }
    route_result r;
    r.routed = connection() == nullptr;
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    r.conflicts = conflict_cross_total + conflict_clear_total;
    // The corridor's own rectangles (in database units) grown by 150 mil:
    // more than the widening the corridor gets and the wire's half width.
    const box_typ legs[] = {{1000, 6000, 3000, 13000}, {1000, 11000, 19000, 13000}, {17000, 6000, 19000, 13000}};
    const int32_t slack = 1500;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
        for (const shape_typ* s = w->shape; s; s = s->next) {
          r.top = std::max(r.top, s->yhi);
          bool held = false;
          for (const box_typ& b : legs)
            held = held || (s->xlo >= b.xlo - slack && s->xhi <= b.xhi + slack && s->ylo >= b.ylo - slack &&
                            s->yhi <= b.yhi + slack);
          r.inside = r.inside && held;
        }
    return r;
  }

  std::unique_ptr<design_builder> fresh;
};

TEST_F(gpath_route_test, TheWireKeepsToTheCorridorWhereAShorterWayLiesOutsideIt) {
  struct c {
    const char* what;
    const char* corridor;
    bool inside;
  };
  const c cases[] = {
      {"without a corridor the wire runs straight across", nullptr, false},
      {"with one it goes round by the corridor", kDetour, true},
  };
  for (const c& k : cases) {
    load("", k.corridor);
    wire_typ* w = connection();
    ASSERT_NE(w, nullptr) << k.what;
    EXPECT_EQ(w->gpaths != nullptr, k.corridor != nullptr) << k.what;
    const route_result r = route_pass(1);
    EXPECT_TRUE(r.routed) << k.what;
    EXPECT_EQ(r.conflicts, 0) << k.what;
    EXPECT_EQ(r.inside, k.inside) << k.what << " (top " << r.top << ")";
    EXPECT_FALSE(route_attempt.global_path) << k.what;
    EXPECT_EQ(current_gpath_head, nullptr) << k.what;
  }
}

TEST_F(gpath_route_test, AGlobalWireDrawnFromTheOtherEndGivesTheConnectionItsChainTurned) {
  load("", "1800 700 1800 1200 200 1200 200 700");
  wire_typ* w = connection();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->gpaths, nullptr);
  // The chain starts at the connection's own from end.
  const int32_t from_x = w->termFrom()->x;
  EXPECT_TRUE(w->gpaths->xlo <= from_x && from_x <= w->gpaths->xhi);
  int pieces = 0;
  for (gpath_typ* g = w->gpaths; g; g = g->nextGPath()) ++pieces;
  EXPECT_EQ(pieces, 3);
  EXPECT_TRUE(route_pass(1).inside);
}

TEST_F(gpath_route_test, AConnectionWhoseGpathsAreDeletedRoutesAsIfItHadNone) {
  load("", kDetour);
  ASSERT_NE(connection()->gpaths, nullptr);
  int result = -1;
  run_command_line("delete gpaths", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(connection()->gpaths, nullptr);
  EXPECT_EQ(net_typ::firstNet()->gpath_list, nullptr);
  const route_result r = route_pass(1);
  EXPECT_TRUE(r.routed);
  EXPECT_FALSE(r.inside);
}

TEST_F(gpath_route_test, ACorridorBlockedOnItsOnlyLayerIsOpenedWhereTheSearchStopped) {
  // A wall across the middle of the corridor's top run, on the top layer,
  // the corridor's only layer: the search cannot leave the corridor, and
  // after the attempt a short piece of the top run over the wall is open
  // to both layers; the rest of the corridor keeps its one layer.
  load("(place W 1000 1200 front 0)", kDetour, "TOP");
  wire_typ* w = connection();
  ASSERT_NE(w, nullptr);
  const long long recovered = gpath_recovery_count();
  const route_result first = route_pass(1);
  EXPECT_FALSE(first.routed);
  int opened = 0, pieces = 0;
  for (gpath_typ* g = w->gpaths; g; g = g->nextGPath(), ++pieces) {
    if (g->zhi == 1) continue;
    ++opened;
    EXPECT_EQ(g->zlo, 1);
    EXPECT_EQ(g->zhi, 2);
    EXPECT_TRUE(g->xlo < 10000 && 10000 < g->xhi) << g->xlo << " " << g->xhi;
    EXPECT_LE(g->xhi - g->xlo, 4000);
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(pieces, 5);
  EXPECT_EQ(gpath_recovery_count(), recovered + 1);
}

}  // namespace
