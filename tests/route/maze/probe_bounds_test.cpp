#include <gtest/gtest.h>

#include <string>

#include "maze_fixture.h"
#include "database/routing/wire_grid.h"
#include "database/routing/probe.h"
#include "route/maze/slant_geometry.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

using namespace probe_flags;
using probe_bounds = maze_test;

enum which { XLO, XHI, YLO, YHI };

void set_side(probe_typ* p, which w, int32_t a, probe_typ** split = nullptr) {
  switch (w) {
    case XLO: rtrprb_set_probe_xlo(p, a, split); break;
    case XHI: rtrprb_set_probe_xhi(p, a, split); break;
    case YLO: rtrprb_set_probe_ylo(p, a, split); break;
    case YHI: rtrprb_set_probe_yhi(p, a, split); break;
  }
}

box_typ box_of(const probe_typ* p) { return {p->xlo, p->ylo, p->xhi, p->yhi}; }

// A bad probe is told with the debugging checks on, and from log level 2
// on the search's connection is shown in the debug view with the fault as
// its caption.
TEST_F(probe_bounds, ABadProbeGeometryIsToldAndShownFromLogLevelTwo) {
  struct row {
    const char* what;
    int kind;
    box_typ box;
    uint32_t bits;
    const char* told;
    const char* caption;
  };
  const row rows[] = {
      {"an inverted box", RECT, {100, 50, 0, 0}, 0, "##Error: Unexpected box", "Unexpected box in rtrslaErrProbGeom()\n"},
      // Wider than tall: the leading slant lifts the upper-left corner below
      // the lower-left one.
      {"crossed trapezoid corners", TZOID, {0, 0, 100, 50}, TPLeadP45, "Error: NORTH TRAPEZOID ",
       "Unknown probe geometry in rtr_slant\n"},
  };
  const bool saved_trace = trace_output_on;
  const int saved_level = log_level;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    probe_typ* p = make_probe(r.kind, DIR_N, 0, 0, 100, 50, r.bits);
    p->set(r.box.xlo, r.box.ylo, r.box.xhi, r.box.yhi);
    struct level {
      bool checks;
      int log;
      bool told, shown;
    };
    for (const level& l : {level{false, 4, false, false}, level{true, 1, true, false}, level{true, 2, true, true}}) {
      SCOPED_TRACE(testing::Message() << "checks " << l.checks << " log level " << l.log);
      trace_output_on = l.checks;
      log_level = l.log;
      std::string out;
      {
        output_capture capture;
        EXPECT_NE(rtrslaErrProbGeom(p), 0);
        out = capture.out();
      }
      EXPECT_EQ(out.find(r.told) != std::string::npos, l.told) << out;
      EXPECT_EQ(out.find(r.caption) != std::string::npos, l.shown) << out;
    }
  }
  trace_output_on = saved_trace;
  log_level = saved_level;
}

TEST_F(probe_bounds, RectangleSidesMoveInwardAndDieBeyondTheOppositeSide) {
  struct row {
    which side;
    int32_t value;
    box_typ expect;
    bool dead;
  } rows[] = {
      {YLO, 50, {0, 50, 100, 50}, false},  // exactly the top: a probe of no height
      {YLO, 51, {0, 0, 100, 50}, true},
      {YLO, -5, {0, 0, 100, 50}, false},   // outward: nothing changes
      {YHI, 0, {0, 0, 100, 0}, false},
      {YHI, -1, {0, 0, 100, 50}, true},
      {XLO, 100, {100, 0, 100, 50}, false},
      {XLO, 101, {0, 0, 100, 50}, true},
      {XHI, 30, {0, 0, 30, 50}, false},
      {XHI, -1, {0, 0, 100, 50}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.side << " " << r.value);
    probe_typ* p = make_probe(RECT, DIR_N, 0, 0, 100, 50);
    p->cost = 10;
    set_side(p, r.side, r.value);
    EXPECT_TRUE(box_of(p).sameBox(r.expect));
    EXPECT_EQ(p->dead(), r.dead);
  }
}

// One trapezoid cut, seen from each side: the setters are one rule under the
// frame change that brings their side to the bottom.
TEST_F(probe_bounds, TrapezoidLeadEdgeCutKeepsItsSlopeFromEverySide) {
  struct row {
    which side;
    int dir;
    uint32_t bits;
    box_typ start;
    int32_t value;
    box_typ expect;
  } rows[] = {
      {YLO, DIR_N, TPLeadP45, {0, 0, 10, 20}, 15, {5, 15, 10, 20}},
      {YLO, DIR_N, TPLeadN45, {0, 0, 10, 20}, 15, {0, 15, 5, 20}},
      {YHI, DIR_S, TPLeadN45, {0, -20, 10, 0}, -15, {5, -20, 10, -15}},
      {XLO, DIR_E, TPLeadP45, {0, 0, 20, 10}, 15, {15, 5, 20, 10}},
      {XHI, DIR_W, TPLeadN45, {-20, 0, 0, 10}, -15, {-20, 5, -15, 10}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.side << " dir " << r.dir);
    probe_typ* p = make_probe(TZOID, r.dir, r.start.xlo, r.start.ylo, r.start.xhi, r.start.yhi, r.bits);
    p->cost = 10;
    set_side(p, r.side, r.value);
    EXPECT_TRUE(box_of(p).sameBox(r.expect)) << p->xlo << " " << p->ylo << " " << p->xhi << " " << p->yhi;
    EXPECT_EQ(p->kind(), TZOID);
    EXPECT_EQ(p->pflags & kSlantBits, r.bits);
    EXPECT_FALSE(p->dead());
  }
}

TEST_F(probe_bounds, CuttingAcrossTheBaseSplitsATrapezoid) {
  // Base and lead both at +45 degrees: a parallelogram from (0,0)-(10,10)
  // below to (0,10)-(10,20) above, cut at y = 4.
  probe_typ* p = make_probe(TZOID, DIR_N, 0, 0, 10, 20, TPLeadP45 | TPBaseP45);
  p->cost = 10;
  probe_typ* piece = nullptr;
  rtrprb_set_probe_ylo(p, 4, &piece);
  EXPECT_TRUE(box_of(p).sameBox({0, 4, 4, 14}));
  EXPECT_EQ(p->pflags & kSlantBits, TPLeadP45);
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(box_of(piece).sameBox({5, 5, 10, 20}));
  EXPECT_EQ(piece->pflags & kSlantBits, TPLeadP45 | TPBaseP45);

  // Without a lead slope the kept part is a plain rectangle; converging
  // edges lower the piece's top instead.
  probe_typ* q = make_probe(TZOID, DIR_N, 0, 0, 10, 20, TPBaseN45);
  q->cost = 10;
  rtrprb_set_probe_ylo(q, 4, nullptr);
  EXPECT_EQ(q->kind(), RECT);
  EXPECT_TRUE(box_of(q).sameBox({6, 4, 10, 20}));
  probe_typ* c = make_probe(TZOID, DIR_N, 0, 0, 10, 20, TPLeadP45 | TPBaseN45);
  c->cost = 10;
  rtrprb_set_probe_ylo(c, 4, &piece);
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(box_of(piece).sameBox({0, 5, 5, 15}));
}

TEST_F(probe_bounds, SlantsKeepTheir45DegreeSidesAndOtherKindsDie) {
  probe_typ* s = make_probe(SLNT, DIR_N, 0, 0, 30, 10, SPP45Dir);
  s->cost = 10;
  rtrprb_set_probe_ylo(s, 4, nullptr);
  EXPECT_TRUE(box_of(s).sameBox({4, 4, 30, 10}));
  probe_typ* e = make_probe(SLNT, DIR_E, 0, 0, 10, 30, SPP45Dir);
  e->cost = 10;
  rtrprb_set_probe_ylo(e, 21, nullptr);  // above yhi - width
  EXPECT_TRUE(e->dead());
  probe_typ* f = make_probe(SLNT, DIR_N, 0, 0, 30, 10, SPN45Dir);
  rtrprb_force_ylo(f, 4);
  EXPECT_TRUE(box_of(f).sameBox({0, 4, 26, 10}));
  probe_typ* t = make_probe(TRNGL, DIR_N, 0, 0, 10, 10, TPLeadP45);
  t->cost = 10;
  rtrprb_set_probe_ylo(t, 4, nullptr);
  EXPECT_TRUE(t->dead());
}

TEST_F(probe_bounds, NearestPointTakesTheClosestCornerOfASlantedOutline) {
  probe_typ* r = make_probe(RECT, DIR_N, 0, 0, 10, 10);
  int32_t x = 50, y = -3;
  rtrprb_nearest_point(r, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  // A north trapezoid as wide as high with its top at +45 degrees: the
  // upper-left corner comes down onto the lower-left one, leaving the
  // triangle (0,0) (10,0) (10,10).
  probe_typ* tz = make_probe(TZOID, DIR_N, 0, 0, 10, 10, TPLeadP45);
  x = 2, y = 9;  // in the box, above the slanted top: (10,10) is nearest
  rtrprb_nearest_point(tz, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  x = 8, y = 3;  // under the slope: stays
  rtrprb_nearest_point(tz, &x, &y);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 3);
  EXPECT_TRUE(rtrprb_point_outside(tz, 2, 9));
  EXPECT_FALSE(rtrprb_point_outside(tz, 5, 5));
}

TEST_F(probe_bounds, SnapToWireGridShrinksAcrossTheDirection) {
  set_layer_wire_grid(10, 1, 0, 0);
  probe_typ* n = make_probe(RECT, DIR_N, 3, 3, 27, 500);
  EXPECT_EQ(rtrprb_snap_to_wire_grid(n, 1), 0);
  EXPECT_TRUE(box_of(n).sameBox({10, 3, 20, 500}));
  EXPECT_TRUE(n->contains(n->xpt, n->ypt));
  probe_typ* narrow = make_probe(RECT, DIR_N, 3, 3, 8, 500);
  EXPECT_EQ(rtrprb_snap_to_wire_grid(narrow, 1), 1);
  EXPECT_TRUE(box_of(narrow).sameBox({3, 3, 8, 500}));
  probe_typ* via = make_probe(RECT, DIR_NONE, 3, 3, 27, 27);
  EXPECT_EQ(rtrprb_snap_to_wire_grid(via, 1), 0);
  EXPECT_TRUE(box_of(via).sameBox({10, 10, 20, 20}));
  set_layer_wire_grid(-1, 1, 0, 0);
}

}  // namespace
