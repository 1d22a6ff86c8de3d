// Connections that must change layer, routed by the "route" command on
// small two-layer boards: each gets its vias, the vias stand on the via grid
// when one is set, and a via lands on an SMD pad only where the rule allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/library.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "reader/global_wiring.h"
#include "route/maze/via_models.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A board of 2000 by 1500 mil (10 units a mil) with 50 mil SMD pads that a
// component on the back puts on the bottom layer, a wall across the top
// layer only, and a through via of 30 mil.
std::string board(const std::string& structure, const std::string& places, const std::string& nets) {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1500))
    (via via30)
)" + structure + R"(
  )
  (placement
    (component PAD
)" + places + R"(
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (image TOPWALL (keepout (rect TOP -50 -800 50 800)))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
)" + nets + R"(
  )
  (wiring)
))";
}

struct routed_board {
  std::string output;
  int conflicts = 0;
  std::vector<const term_typ*> vias;
  std::vector<const term_typ*> smds;
};

class via_routing_test : public testing::Test {
 protected:
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }

  routed_board route(const std::string& text) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(text, "kv_vias_");
    routed_board r;
    // The command leaves its status report where it runs.
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    r.output = run_command_line("route 2");
    fs::current_path(here);
    fs::remove_all(dir);
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    r.conflicts = conflict_cross_total + conflict_clear_total;
    for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const term_typ* t = n->first_term; t; t = t->pterm) {
        if (t->isVia()) r.vias.push_back(t);
        if (t->node() == SMD) r.smds.push_back(t);
      }
    return r;
  }

  std::unique_ptr<design_builder> fresh;
};

bool overlaps(const term_typ* a, const term_typ* b) {
  for (const shape_typ* s = a->shape; s; s = s->next)
    for (const shape_typ* t = b->shape; t; t = t->next)
      if (s->zlo <= t->zhi && t->zlo <= s->zhi && s->xlo <= t->xhi && t->xlo <= s->xhi && s->ylo <= t->yhi &&
          t->ylo <= s->yhi)
        return true;
  return false;
}

TEST_F(via_routing_test, ConnectionsThatMustChangeLayerGetTheirVias) {
  const std::string two_sides = "(place A 400 700 front 0) (place B 1600 300 back 0)";
  const std::string one_net = "(net N1 (pins A-1 B-1))";
  struct via_case {
    const char* name;
    std::string structure, places;
    int vias;             // at least this many
    int32_t via_grid;     // database units; 0 for none
    bool via_in_pad;      // the rule lets a via stand on a pad
  };
  const std::vector<via_case> cases = {
      {"pads on the two sides", "(rule (width 10) (clearance 8))", two_sides, 1, 0, false},
      {"a wall on the top layer", "(rule (width 10) (clearance 8))",
       "(place A 400 700 front 0) (place B 1600 700 front 0)) (component TOPWALL (place K1 1000 700 front 0)", 2, 0,
       false},
      {"on a via grid", "(rule (width 10) (clearance 8)) (grid via 25)", two_sides, 1, 250, false},
      {"via in pad allowed", "(rule (width 10) (clearance 8) (via_at_smd on))", two_sides, 1, 0, true},
  };
  for (const via_case& c : cases) {
    SCOPED_TRACE(c.name);
    const routed_board r = route(board(c.structure, c.places, one_net));
    EXPECT_NE(r.output.find("Successes 1 Failures 0"), std::string::npos) << r.output;
    EXPECT_GE(static_cast<int>(r.vias.size()), c.vias) << r.output;
    EXPECT_EQ(r.conflicts, 0) << r.output;
    for (const term_typ* v : r.vias) {
      if (c.via_grid > 0) {
        EXPECT_EQ(v->x % c.via_grid, 0) << v->x;
        EXPECT_EQ(v->y % c.via_grid, 0) << v->y;
      }
      if (!c.via_in_pad) {
        for (const term_typ* pad : r.smds) EXPECT_FALSE(overlaps(v, pad)) << "via at " << v->x << "," << v->y;
      }
    }
  }
}

TEST_F(via_routing_test, RouteStartShowsTheViaOfEachLayerPair) {
  const routed_board r =
      route(board("(rule (width 10) (clearance 8))", "(place A 400 700 front 0) (place B 1600 300 back 0)",
                  "(net N1 (pins A-1 B-1))"));
  const std::string table = "#    VIA     TOP  BOTTOM\n"
                            "# \n"
                            "#    TOP  ------  via30 \n"
                            "# BOTTOM  via30   ------\n";
  EXPECT_NE(r.output.find(table), std::string::npos) << r.output;
  EXPECT_LT(r.output.find(table), r.output.find("Routing 1 wires.")) << "before the first attempt";
}

// A through via drawn to go from the top layer down to the second joins
// every layer it has copper on: with a narrower span a later connection
// reaching it on a deeper layer stacked a second via onto it, and the via
// read back from a written file had another span than the one routed.
TEST_F(via_routing_test, ADrawnViaSpansTheLayersOfItsCopper) {
  const std::string text = R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer IN1 (type signal) (direction vertical))
    (layer IN2 (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1500))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD (place A 400 700 front 0))
    (component INNER (place B 1600 300 front 0))
  )
  (library
    (image PAD (pin smd 1 0 0))
    (image INNER (pin inner 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack inner (shape (rect IN1 -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle IN1 30)) (shape (circle IN2 30))
              (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net N1 (pins A-1 B-1)))
  (wiring)
))";
  const routed_board r = route(text);
  EXPECT_NE(r.output.find("Successes 1 Failures 0"), std::string::npos) << r.output;
  ASSERT_FALSE(r.vias.empty()) << r.output;
  for (const term_typ* v : r.vias) {
    EXPECT_EQ(v->zlo, 1) << "via at " << v->x << "," << v->y;
    EXPECT_EQ(v->zhi, 4) << "via at " << v->x << "," << v->y;
  }
}

TEST_F(via_routing_test, EveryPieceOfAWireThroughAViaKeepsTheConnectionsCorridor) {
  fresh.reset();
  fresh = std::make_unique<design_builder>(0);
  const fs::path dir =
      load_design_text(board("(rule (width 10) (clearance 8))", "(place A 400 700 front 0) (place B 1600 300 back 0)",
                             "(net N1 (pins A-1 B-1))"),
                       "kv_vias_");
  // A corridor over the whole board on both layers: it steers nothing
  // away, but the connection follows it.
  wire_typ* connection = nullptr;
  for (net_typ* n = net_typ::firstNet(); n && !connection; n = n->next)
    for (wire_typ* w = n->first_wire; w && !connection; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->shape) connection = w;
  ASSERT_NE(connection, nullptr);
  gpath_typ* corridor =
      create_rect_gpath(&connection->net()->gpath_list, kGpathOwnerKind, 0, 0, 20000, 15000, 1, 2);
  corridor->setOwner(connection, kGpathOwnerKind);
  pack_gpath_layers(corridor, 1, 2);
  connection->gpaths = corridor;
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const std::string out = run_command_line("route 2");
  fs::current_path(here);
  fs::remove_all(dir);
  int pieces = 0, vias = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) vias += t->isVia();
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->shape) continue;
      ++pieces;
      // A rip-up may start from any piece: each keeps the corridor.
      EXPECT_EQ(w->gpaths, corridor);
    }
  }
  EXPECT_GE(vias, 1) << out;
  EXPECT_GE(pieces, 2) << "the wire is drawn in pieces on either side of the via";
}

TEST_F(via_routing_test, EachDesignsViaIsModelledFromItsOwnPad) {
  // Designs one after another in one run of the program: a later design's
  // via may take over the record of the last one's, whose model must not
  // come with it.
  for (int diameter : {30, 60, 30}) {
    SCOPED_TRACE(diameter);
    std::string text = board("", "(place P1 300 750 front 0)", "(net A (pins P1-1))");
    const std::string via30 = "(padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30))";
    const std::string sized = "(padstack via30 (shape (circle TOP " + std::to_string(diameter) + ")) (shape (circle BOTTOM " +
                              std::to_string(diameter) + "))";
    text.replace(text.find(via30), via30.size(), sized);
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(text, "kv_vias_"));
    term_typ* via = first_via_definition();
    ASSERT_NE(via, nullptr);
    const via_model* m = via_model_of(via);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->radius, diameter * 10 / 2) << "ten units a mil";
  }
}

}  // namespace
