// The run of wires a route by clicks takes away between two terminals: the
// path is cut at every terminal that is no free junction (a pin, a point a
// third wire reaches) and at protected wires; of the runs the one with an
// open connection wins, the longest of those; a bare point's routed stub
// hands the search on to its far end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/route/shape_point.h"
#include "interactive/route/wire_paths.h"
#include "support/pin_board.h"

namespace {

struct RemovableRun : ::testing::Test, pin_board {
  net_typ* n = b.net("n");
  term_typ* point(int32_t x, int32_t y) { return design_builder::point(n, XYZ, x, y); }
  // Each case of a table starts from an empty board with its own net.
  void fresh_board() {
    b.clear();
    pad = b.through_pad("pad", 10);
    via_pad = b.through_pad("via", 5);
    one_pin = nullptr;
    n = b.net("n");
  }
};

struct run_case {
  const char* name;
  // Builds the wiring; gives the two terminals searched between and the
  // wires the run must hold, in path order.
  std::function<void(RemovableRun&, term_typ**, term_typ**, std::vector<wire_typ*>*)> build;
  bool normalise;
  int status;
};

TEST_F(RemovableRun, TheOpenConnectionsRunBetweenTwoTerminalsIsTheOneTaken) {
  const run_case cases[] = {
      {"a guide beyond a routed pin-to-pin wire",
       [](RemovableRun& f, term_typ** a, term_typ** c, std::vector<wire_typ*>* want) {
         term_typ* p = f.pin_at(f.n, 0, 0);
         term_typ* q = f.pin_at(f.n, 5000, 0);
         term_typ* r = f.pin_at(f.n, 5000, 100);
         f.routed(f.n, p, q);
         *want = {f.b.connection(f.n, q, r)};
         *a = p, *c = r;
       },
       false, legalRemoveOK},
      {"a routed wire and a guide through a bare point are one run",
       [](RemovableRun& f, term_typ** a, term_typ** c, std::vector<wire_typ*>* want) {
         term_typ* p = f.pin_at(f.n, 0, 0);
         term_typ* x = f.point(1000, 0);
         term_typ* r = f.pin_at(f.n, 3000, 0);
         *want = {f.routed(f.n, p, x), f.b.connection(f.n, x, r)};
         *a = p, *c = r;
       },
       false, legalRemoveOK},
      {"a point a third wire reaches cuts the path: the longer guide goes",
       [](RemovableRun& f, term_typ** a, term_typ** c, std::vector<wire_typ*>* want) {
         term_typ* p = f.pin_at(f.n, 0, 0);
         term_typ* x = f.point(1000, 0);
         term_typ* r = f.pin_at(f.n, 4000, 0);
         term_typ* s = f.pin_at(f.n, 1000, 2000);
         f.b.connection(f.n, p, x);
         wire_typ* far = f.b.connection(f.n, x, r);
         f.b.connection(f.n, x, s);
         *want = {far};
         *a = p, *c = r;
       },
       false, legalRemoveOK},
      {"a protected wire is never taken",
       [](RemovableRun& f, term_typ** a, term_typ** c, std::vector<wire_typ*>* want) {
         term_typ* p = f.pin_at(f.n, 0, 0);
         term_typ* r = f.pin_at(f.n, 2000, 0);
         f.routed(f.n, p, r)->setProtectedMark(true);
         want->clear();
         *a = p, *c = r;
       },
       false, legalRemoveProtWire},
      {"from a bare point the search starts at the far end of its routed stub",
       [](RemovableRun& f, term_typ** a, term_typ** c, std::vector<wire_typ*>* want) {
         term_typ* p = f.pin_at(f.n, 0, 0);
         term_typ* x = f.point(1000, 0);
         term_typ* y = f.point(1000, 1000);
         term_typ* r = f.pin_at(f.n, 3000, 1000);
         f.routed(f.n, x, y);
         f.routed(f.n, y, p);
         // The stub's far end is the pin: the guide from it is the run,
         // the stub itself is copper and no part of the search.
         *want = {f.b.connection(f.n, p, r)};
         *a = x, *c = r;
       },
       true, legalRemoveOK},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_board();
    term_typ* from = nullptr;
    term_typ* to = nullptr;
    std::vector<wire_typ*> want;
    c.build(*this, &from, &to, &want);
    const irt_removable_run run = irt_find_removable_path(from, to, nullptr, c.normalise, nullptr);
    EXPECT_EQ(run.wires, want);
    EXPECT_EQ(run.status, c.status);
  }
}

TEST_F(RemovableRun, ARoutedStubEndsWhereItBranchesOrMeetsAPin) {
  term_typ* p = pin_at(n, 0, 0);
  term_typ* x = point(1000, 0);
  term_typ* y = point(2000, 0);
  term_typ* z = point(2000, 1000);
  routed(n, p, x);
  routed(n, x, y);
  n->rebuildTermLinks();
  EXPECT_EQ(routed_stub_far_end(y), p);  // through the point x to the pin
  EXPECT_EQ(routed_stub_far_end(p), p);  // a pin is its own end
  routed(n, y, z);
  n->rebuildTermLinks();
  EXPECT_EQ(routed_stub_far_end(y), y);  // two routed wires: no single chain
  EXPECT_EQ(routed_stub_far_end(z), p);
}

// A route to a terminal in the middle of the run tees into what stays of
// it: the net's junction rules decide whether that may be, and a run whose
// own ends are the two terminals tees into nothing.
TEST_F(RemovableRun, ATeeIntoTheRunsMiddleFollowsTheNetsJunctionRules) {
  struct tee_case {
    const char* name;
    int junction_kind, tjunction, wire_tjunction;
    int middle_kind;   // XYZ or VIA: the terminal inside the chain
    bool from_middle;  // else the run is asked for between its own ends
    int status;
  };
  const tee_case cases[] = {
      {"no junction rules: a tee at a bare point", 0, 0, 0, XYZ, true, legalRemoveOK},
      {"terminals only: no tee at a bare point", 2, 0, 0, XYZ, true, legalRemoveNoTJ},
      {"terminals only: a via takes a tee", 2, 0, 0, VIA, true, legalRemoveOK},
      {"T-junctions off: none at a bare point", 0, 2, 0, XYZ, true, legalRemoveNoTJ},
      {"T-junctions off: none at a via", 0, 2, 0, VIA, true, legalRemoveNoTJ},
      {"T-junctions on: a tee at a bare point", 0, 1, 0, XYZ, true, legalRemoveOK},
      {"T-junctions off for the net, the wire there says on", 0, 2, 1, XYZ, true, legalRemoveOK},
      {"the run's own ends: no tee whatever the rules", 2, 2, 0, XYZ, false, legalRemoveOK},
  };
  for (const tee_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_board();
    term_typ* p = pin_at(n, 0, 0);
    term_typ* m = design_builder::point(n, c.middle_kind, 1000, 0);
    term_typ* q = pin_at(n, 3000, 0);
    wire_typ* stub = routed(n, p, m);
    wire_typ* open = b.connection(n, m, q);
    n->rebuildTermLinks();
    n->own_rule = clone_rule(nullptr);
    n->own_rule->junction_type = static_cast<uint8_t>(c.junction_kind);
    n->own_rule->tjunction = static_cast<uint8_t>(c.tjunction);
    std::vector<rule_typ*> wire_rules;
    if (c.wire_tjunction)
      for (wire_typ* w : {stub, open}) {
        w->own_rule = clone_rule(nullptr);
        w->own_rule->tjunction = static_cast<uint8_t>(c.wire_tjunction);
        wire_rules.push_back(w->own_rule);
      }
    term_typ* from = c.from_middle ? m : p;
    EXPECT_EQ(irt_legal_remove(from, q, {stub, open}, open), c.status);
    for (wire_typ* w : {stub, open}) w->own_rule = nullptr;
    for (rule_typ* r : wire_rules) destroy_rule(r);
    destroy_rule(n->own_rule);
    n->own_rule = nullptr;
  }
}

// The new route takes the reference wire's rules: a run whose wires carry
// other widths or clearances, for all layers or on one, is not its to take,
// while a rule that sets nothing is as good as none.
TEST_F(RemovableRun, ARunWithOtherWidthsOrClearancesStaysForTheRoute) {
  enum rule_kind { kNone, kBlank, kWidth10, kWidth20, kClearance12, kLayerWidth20 };
  struct rule_case {
    const char* name;
    rule_kind run, reference;
    int status;
  };
  const rule_case cases[] = {
      {"no rules on either", kNone, kNone, legalRemoveOK},
      {"a rule that sets nothing against none", kBlank, kNone, legalRemoveOK},
      {"none against a rule that sets nothing", kNone, kBlank, legalRemoveOK},
      {"the same width", kWidth20, kWidth20, legalRemoveOK},
      {"a wider run", kWidth20, kWidth10, legalRemoveDiffRule},
      {"a width against none", kWidth20, kNone, legalRemoveDiffRule},
      {"a wider route", kNone, kWidth20, legalRemoveDiffRule},
      {"another wire clearance", kClearance12, kBlank, legalRemoveDiffRule},
      {"a width on one layer only", kLayerWidth20, kBlank, legalRemoveDiffRule},
  };
  auto make = [](rule_kind k) -> rule_typ* {
    if (k == kNone) return nullptr;
    rule_typ* r = clone_rule(nullptr);
    if (k == kWidth10) r->width = 100;
    if (k == kWidth20) r->width = 200;
    if (k == kClearance12) r->clearance[3][3] = 120;
    if (k == kLayerWidth20) {
      auto* cell = new layer_rule_cell;
      cell->layer = 1;
      cell->rule = clone_rule(nullptr);
      cell->rule->width = 200;
      r->layer_rules = cell;
    }
    return r;
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_board();
    term_typ* p = pin_at(n, 0, 0);
    term_typ* q = pin_at(n, 3000, 0);
    term_typ* r = pin_at(n, 3000, 2000);
    wire_typ* open = b.connection(n, p, q);
    wire_typ* reference = b.connection(n, q, r);
    n->rebuildTermLinks();
    open->own_rule = make(c.run);
    reference->own_rule = make(c.reference);
    EXPECT_EQ(irt_legal_remove(p, q, {open}, reference), c.status);
    for (wire_typ* w : {open, reference}) {
      destroy_rule(w->own_rule);
      w->own_rule = nullptr;
    }
  }
}

// A wire is split only inside a segment, at the point's foot on it (on the
// layer's wire grid when a layer is given); the part beyond runs from the
// new junction to the wire's old end.
TEST_F(RemovableRun, AWireIsSplitInsideASegmentAtThePointsFoot) {
  struct split_case {
    const char* name;
    int32_t x, y;
    int layer;
    bool split;
    int32_t at_x, at_y;
  };
  const split_case cases[] = {
      {"off the line: at the foot", 1234, 90, 0, true, 1234, 50},
      // The foot's x is 34 off the grid, its y 50: x goes onto the grid.
      {"on a layer: the foot on its wire grid", 1234, 90, 1, true, 1200, 50},
      {"at the wire's end: no split", 3000, 50, 0, false, 0, 0},
      {"before its start: no split", -50, 50, 0, false, 0, 0},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.name);
    b.clear();
    reset_grids();
    ASSERT_EQ(set_layer_wire_grid(100, 0, grid_axis::kBoth, 0), 0);
    pad = b.through_pad("pad", 10);
    via_pad = b.through_pad("via", 5);
    one_pin = nullptr;
    n = b.net("n");
    term_typ* p = pin_at(n, 0, 50);
    term_typ* q = pin_at(n, 3000, 50);
    wire_typ* w = routed(n, p, q);
    wire_typ* rest = irt_split_wire_at_point(w->shape, c.x, c.y, c.layer);
    ASSERT_EQ(rest != nullptr, c.split);
    if (!rest) {
      EXPECT_EQ(w->termTo(), q);
      continue;
    }
    term_typ* junction = rest->termFrom();
    EXPECT_EQ(junction->node(), XYZ);
    EXPECT_EQ(junction->x, c.at_x);
    EXPECT_EQ(junction->y, c.at_y);
    EXPECT_EQ(w->termTo(), junction);
    EXPECT_EQ(rest->termTo(), q);
    EXPECT_EQ(w->shape->xsize, c.at_x);
    EXPECT_EQ(w->shape->ysize, c.at_y);
    EXPECT_EQ(rest->shape->xpt, c.at_x);
    EXPECT_EQ(rest->shape->ypt, c.at_y);
    EXPECT_EQ(rest->shape->xsize, 3000);
  }
  reset_grids();
  // A pin's own shape is no wire to split.
  EXPECT_EQ(irt_split_wire_at_point(pin_at(n, 500, 500)->shape, 500, 500, 0), nullptr);
}

// A removal that the net's component order allows only once its pending
// connections are left out of the ordering changes how the net is joined:
// the net loses its broken-up mark so that the next breakup makes its
// connections again.  A removal allowed outright, or refused, keeps it.
TEST_F(RemovableRun, ARemovalOnlyPendingConnectionsAllowLetsTheNetBreakUpAgain) {
  struct order_case {
    const char* name;
    bool pending_second_guide, topology;
    int status;
    bool mark_kept;
  };
  const order_case cases[] = {
      {"one ordered connection over the run", false, false, legalRemoveOK, true},
      {"a pending connection shares the run, the topology on", true, true, legalRemoveOK, false},
      {"a pending connection shares the run, the topology off", true, false, legalRemoveOrdering, true},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_board();
    term_typ* p = pin_at(n, 0, 0);
    term_typ* q = pin_at(n, 3000, 0);
    term_typ* r = pin_at(n, 3000, 2000);
    // The route from p to r stands for the run p-q; q stays joined
    // through r.
    wire_typ* run = routed(n, p, q);
    wire_typ* reference = routed(n, q, r);
    add_guide(n, p, q)->flags |= guide_flags::kComponentOrder;
    if (c.pending_second_guide) add_guide(n, p, q)->flags |= guide_flags::kComponentOrder | guide_flags::kPending;
    if (c.topology) n->flags2 |= net_flags::kTopology;
    n->flags |= breakup_flags::kBrokenUp;
    n->rebuildTermLinks();
    EXPECT_EQ(irt_legal_remove(p, r, {run}, reference), c.status);
    EXPECT_EQ((n->flags & breakup_flags::kBrokenUp) != 0, c.mark_kept);
  }
}

}  // namespace
