#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "maze_fixture.h"
#include "database/design_rule_settings.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/track_assignment.h"
#include "route/maze/skyline.h"
#include "rules/layer_rules.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kWidth = 20;
constexpr int32_t kClearance = 20;
constexpr int32_t kTrack = kWidth + kClearance;  // one track per 40 units

// Tracking steps on chains built by hand: wires 20 wide with a clearance of
// 20 on every layer, no grids unless a case sets one.
class track_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    builder = new design_builder(kMazeLayers);
    for (int l = 1; l <= kMazeLayers; ++l) {
      layer_route(l).wire_width = kWidth;
      layer_route(l).clearance = kClearance;
      layer_route(l).pitch = kTrack;
      layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
      set_layer_wire_grid(-1, l, 0, 0);
    }
    set_via_grid(0, nullptr, 0, 0);
    route_attempt.phase = 2;
  }
  void TearDown() override {
    for (int l = 1; l <= kMazeLayers; ++l) set_layer_wire_grid(-1, l, 0, 0);
    set_via_grid(0, nullptr, 0, 0);
    preferred_track = preferred_track_point{};
    maze_test::TearDown();
    delete builder;
  }
  design_builder& b() { return *builder; }
  design_builder* builder = nullptr;
  static probe_typ* probe(int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi,
                          shape_typ* parent = nullptr) {
    probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
    p->set(xlo, ylo, xhi, yhi);
    p->setDir(dir);
    p->setLayers(zlo, zhi);
    p->psource = parent;
    p->sflags = probe_side::kSource;
    p->xpt = (xlo + xhi) / 2, p->ypt = (ylo + yhi) / 2;
    return p;
  }
};

TEST_F(track_test, PickTrackByTracksBiasDensityAndPhase) {
  struct row {
    const char* what;
    int phase;
    int32_t lo, hi;
    int bias, density;
    int32_t expected;
  };
  // With a track pitch of 40: [0, 120] holds four tracks (0, 40, 80, 120).
  const std::vector<row> rows = {
      {"one track", 2, 60, 60, 5, 5, 60},
      {"four tracks, no lean: the third from lo", 2, 0, 120, 0, 0, 80},
      {"four tracks leaning up: the outermost is dropped", 2, 0, 120, 3, 0, 80},
      {"four tracks leaning down", 2, 0, 120, -3, 0, 40},
      {"three tracks, no lean: the middle one", 2, 0, 80, 0, 0, 40},
      {"two tracks, crowded above: the low one", 2, 0, 40, 0, 4, 0},
      {"two tracks, crowded below: the high one", 2, 0, 40, 0, -4, 40},
      {"clean phase ignores the crowding", 3, 0, 40, 0, 4, 40},
      {"two tracks leaning up", 2, 0, 40, 1, 0, 40},
  };
  for (const row& r : rows) {
    route_attempt.phase = r.phase;
    probe_typ* p = probe(DIR_E, 0, r.lo, 1000, r.hi, 2, 2);
    int32_t pitch = 0;
    EXPECT_EQ(rtrtk_pick_track(p, r.lo, r.hi, 0, r.bias, r.density, 2, 1, &pitch), r.expected) << r.what;
  }
}

// Next to a via that fills the probe across, with room for five tracks
// between two via-grid lines and no lean, the middle track lies on the via
// grid: the one beside it is taken to keep that line free for a via, for a
// run across the via grid's rows as for one across its columns.  A via with
// a grid of its own is judged by that grid: three tracks between its lines.
TEST_F(track_test, TheMiddleTrackOnTheViaGridIsLeftFreeInEitherAxis) {
  padstack_typ* wide = b().padstack("VW", 70, {{1, 2}});
  padstack_typ* own = b().padstack("VO", 70, {{1, 2}});
  set_via_grid(80, nullptr, 0, 0);
  set_via_grid(100, own, 0, 0);
  struct axis_case {
    const char* what;
    int dir, layer, axis;
    padstack_typ* via;
    int32_t hi, track;
  };
  const axis_case cases[] = {
      {"an east probe choosing a y", DIR_E, 2, 1, wide, 160, 120},
      {"a north probe choosing an x", DIR_N, 1, 2, wide, 160, 120},
      {"beside a via with its own grid", DIR_E, 2, 1, own, 170, 40},
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(c.what);
    probe_typ* via = probe(DIR_NONE, 0, 0, c.hi, c.hi, 1, 2);
    via->aux_ref = c.via;
    probe_typ* p = c.axis == 1 ? probe(c.dir, -500, 0, 500, c.hi, c.layer, c.layer, via)
                               : probe(c.dir, 0, -500, c.hi, 500, c.layer, c.layer, via);
    int32_t pitch = 0;
    EXPECT_EQ(rtrtk_pick_track(p, 0, c.hi, 80, 0, 0, c.layer, c.axis, &pitch), c.track);
  }
}

TEST_F(track_test, RangeWithoutAGridLineGetsItsMiddle) {
  set_layer_wire_grid(100, 2, 0, 0);
  probe_typ* p = probe(DIR_E, 0, 10, 1000, 90, 2, 2);
  int32_t pitch = 0;
  EXPECT_EQ(rtrtk_pick_track(p, 10, 90, 0, 0, 0, 2, 1, &pitch), 50);
  EXPECT_EQ(pitch, 100);
  // A range holding grid lines keeps to them.
  EXPECT_EQ(rtrtk_pick_track(p, 10, 290, 0, 1, 0, 2, 1, &pitch) % 100, 0);
}

// On a layer whose pitch holds the wire's edge, a run's track keeps the
// wire's edge on the pitch: with a pitch of 25 and wires 20 wide, a run
// 30 wide has its one track 10 above its low side, by a via or on its own.
TEST_F(track_test, ATrackOnALayerWithAnEdgePitchKeepsTheWiresEdgeOnThePitch) {
  set_layer_pitch(25, 2, false, false, true);
  probe_typ* run = probe(DIR_E, 0, 0, 1000, 30, 2, 2);
  rtrtk_track_horizontal(run, 0);
  EXPECT_EQ(run->ypt, 10);
  // A run narrowed to a via below it: the range the via leaves starts at
  // the first track beside the via's low side.
  probe_typ* via = probe(DIR_NONE, 500, 5, 560, 40, 1, 2);
  probe_typ* over = probe(DIR_E, 0, -200, 1000, 200, 2, 2, via);
  rtrtk_narrow_to_via(over, via);
  EXPECT_EQ(over->ylo, -15);
  EXPECT_EQ(over->yhi, 60);
  reset_layer_pitches();
}

TEST_F(track_test, TrackFollowsTheTurnsAndThePreferredPoint) {
  // An E probe whose path arrives from below (parent going N) and leaves
  // upwards (child going N): both lean to the top of its range.
  probe_typ* below = probe(DIR_N, 0, 0, 100, 500, 1, 1);
  probe_typ* across = probe(DIR_E, 0, 400, 2000, 600, 2, 2, below);
  probe_typ* above = probe(DIR_N, 1900, 500, 2000, 3000, 1, 1, across);
  rtrtk_link_children(above);
  rtrtk_track_horizontal(across, 0);
  EXPECT_EQ(across->ylo, across->yhi);
  EXPECT_EQ(across->ypt, across->ylo);
  EXPECT_GT(across->ypt, 500) << "leans to the side the path comes from and goes to";
  EXPECT_LE(across->ypt, 600);
  // The preferred point of interactive routing wins.
  probe_typ* again = probe(DIR_E, 0, 400, 2000, 600, 2, 2, below);
  preferred_track = preferred_track_point{true, 0, 0};
  rtrtk_track_horizontal(again, 0);
  EXPECT_EQ(again->ypt, 400);
}

// A probe that took another net's wire's place to shove it aside runs on
// that wire's centre line, whichever way the path's turns lean it: the push
// after drawing moves only a wire the new one lies on.  A wire it cannot
// lie on (across the probe, or out of the probe's range) leaves the track
// to the turns.
TEST_F(track_test, AJumpAsideProbeRunsOnTheLineOfTheWireItTookOver) {
  net_typ* other = b().net("OTHER");
  term_typ* a = design_builder::point(other, PIN, 0, 0);
  term_typ* c = design_builder::point(other, PIN, 0, 0);
  struct row {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> wire;
    uint32_t kind;
    int32_t track;  // -1: where the turns lean it
  } rows[] = {
      {"along, below the middle", {{0, 430}, {2000, 430}}, 1u, 430},
      {"along, the other kind", {{2000, 470}, {0, 470}}, 2u, 470},
      {"not a jump-aside probe", {{0, 430}, {2000, 430}}, 0u, -1},
      {"across the probe", {{1000, 0}, {1000, 900}}, 1u, -1},
      {"its line outside the range", {{0, 650}, {2000, 650}}, 1u, -1},
  };
  // The same path without a wire taken over: where the turns lean it.
  auto track = [&](uint32_t kind, shape_typ* jumped) {
    probe_typ* below = probe(DIR_N, 0, 0, 100, 500, 1, 1);
    probe_typ* across = probe(DIR_E, 0, 400, 2000, 600, 2, 2, below);
    probe_typ* above = probe(DIR_N, 1900, 500, 2000, 3000, 1, 1, across);
    across->pflags |= kind << 6;
    across->jumped = jumped;
    rtrtk_link_children(above);
    rtrtk_track_horizontal(across, 0);
    EXPECT_EQ(across->ylo, across->yhi);
    return across->ypt;
  };
  const int32_t leaning = track(0, nullptr);
  ASSERT_GT(leaning, 500);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    wire_typ* w = b().wire(other, a, c, 2, kWidth, r.wire);
    EXPECT_EQ(track(r.kind, w->shape), r.track < 0 ? leaning : r.track);
  }
}

// The tracked path runs over another net's wire that a probe jumped aside:
// the wire must leave the path's track to the side the jump-aside kind
// names (going +y: +x for kind 2, -x for kind 1; going -y, +x and -x
// likewise turned), keeping its clearance from the new wire's copper and
// staying one piece between its terminals.  A probe without a jump-aside
// kind, a wire of the path's own net and a wire that something fixed
// blocks on that side stay where they are.
namespace plow_case {
constexpr int32_t kCentre = 50000;
// A point given along the path (u) and across it (v, positive to the right
// of the direction of travel when it is +y) in board coordinates.
std::pair<int32_t, int32_t> at(int dir, int32_t u, int32_t v) {
  switch (dir) {
    case DIR_N: return {kCentre + v, kCentre + u};
    case DIR_S: return {kCentre - v, kCentre - u};
    case DIR_E: return {kCentre + u, kCentre - v};
    default: return {kCentre - u, kCentre + v};
  }
}
// The least gap between the copper of two orthogonal segments.
double copper_gap(const shape_typ* s, std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b, int32_t width) {
  const double dx = std::max({0.0, double(std::min(s->xpt, s->xsize)) - std::max(a.first, b.first),
                              double(std::min(a.first, b.first)) - std::max(s->xpt, s->xsize)});
  const double dy = std::max({0.0, double(std::min(s->ypt, s->ysize)) - std::max(a.second, b.second),
                              double(std::min(a.second, b.second)) - std::max(s->ypt, s->ysize)});
  return std::sqrt(dx * dx + dy * dy) - (s->diameter + width) / 2.0;
}
}  // namespace plow_case

TEST_F(track_test, AWireTheFoundPathJumpedAsideLeavesItsTrack) {
  using plow_case::at;
  net_typ* other = b().net("OTHER");
  net_typ* own = b().net("OWN");
  net_typ* third = b().net("THIRD");
  struct row {
    const char* what;
    int dir;
    uint32_t kind;
    int push;  // the side the wire must go to; 0: it stays
    bool own_net, blocked;
  } rows[] = {
      {"+y, kind 2", DIR_N, 2u, DIR_E, false, false}, {"+y, kind 1", DIR_N, 1u, DIR_W, false, false},
      {"-y, kind 2", DIR_S, 2u, DIR_W, false, false}, {"-y, kind 1", DIR_S, 1u, DIR_E, false, false},
      {"+x, kind 2", DIR_E, 2u, DIR_S, false, false}, {"+x, kind 1", DIR_E, 1u, DIR_N, false, false},
      {"-x, kind 2", DIR_W, 2u, DIR_N, false, false}, {"-x, kind 1", DIR_W, 1u, DIR_S, false, false},
      {"no jump-aside kind", DIR_N, 0u, 0, false, false}, {"the path's own net", DIR_N, 2u, 0, true, false},
      {"a pad in the way", DIR_N, 2u, 0, false, true},
  };
  // The pushes stay on the board: this one, not what a board loaded before
  // left behind.
  const design_box saved_boundary = pcb_boundary;
  pcb_boundary = design_box{0, 0, kMazeBoard, kMazeBoard};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    router_current_net = own;
    // The side of the push, as the sign of v (right of travel is +v).
    const int32_t side = r.dir == DIR_N || r.dir == DIR_S   ? (r.push == DIR_E ? 1 : -1) * (r.dir == DIR_N ? 1 : -1)
                         : r.push == DIR_S || r.push == 0 ? (r.dir == DIR_E ? 1 : -1)
                                                          : (r.dir == DIR_E ? -1 : 1);
    const int32_t open = r.push ? side : (r.kind == 1u ? -1 : 1);
    // A U lying on the track from u 500 to 1500, its arms running off to
    // the side it may be pushed to.
    net_typ* n = r.own_net ? own : other;
    const auto [fx, fy] = at(r.dir, 500, open * 1000);
    const auto [tx, ty] = at(r.dir, 1500, open * 1000);
    term_typ* from = design_builder::point(n, PIN, fx, fy);
    term_typ* to = design_builder::point(n, PIN, tx, ty);
    wire_typ* w = b().wire(n, from, to, 1, kWidth,
                           {at(r.dir, 500, open * 1000), at(r.dir, 500, 0), at(r.dir, 1500, 0), at(r.dir, 1500, open * 1000)});
    ASSERT_TRUE(w);
    for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s);
    term_typ* pad = nullptr;
    if (r.blocked) {
      const auto [px, py] = at(r.dir, 1000, open * 40);
      pad = design_builder::round_pin(third, px, py, 40, 1);
    }
    // The tracked chain: a run up to the wire, the jump-aside run over it
    // and the head beyond.
    auto make = [&](int32_t u0, int32_t u1, shape_typ* parent) {
      const auto [x0, y0] = at(r.dir, u0, 0);
      const auto [x1, y1] = at(r.dir, u1, 0);
      return probe(r.dir, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), 1, 1, parent);
    };
    probe_typ* start = make(0, 480, nullptr);
    probe_typ* run = make(490, 1510, start);
    probe_typ* head = make(1520, 2000, run);
    run->setKind(RECT);
    run->pflags |= r.kind << 6;
    run->jumped = w->shape->next;
    rtrtk_link_children(head);
    maze.target_probe = head;
    route_attempt.plow_level = 2;
    // The clearance the search keeps between the two nets' wires here.
    const int32_t clearance = maze_conductor_clearance(RULE_WIRE, w->shape, n, 1, RULE_WIRE, false);
    ASSERT_GT(clearance, 0);
    rtrtk_plow_jumped_wires();
    // The wire is still one piece from its first terminal to its second.
    std::pair<int32_t, int32_t> end{from->x, from->y};
    for (shape_typ* s = w->shape; s; s = s->next) {
      EXPECT_EQ(std::make_pair(s->xpt, s->ypt), end);
      end = {s->xsize, s->ysize};
    }
    EXPECT_EQ(end, std::make_pair(to->x, to->y));
    // Where its stretch across from the middle of the run now lies, and how
    // near its copper comes to the new wire's.
    int32_t across = INT32_MIN;
    double gap = 1e9;
    const auto track0 = at(r.dir, 0, 0), track1 = at(r.dir, 2000, 0);
    const auto middle = at(r.dir, 1000, 0);
    for (shape_typ* s = w->shape; s; s = s->next) {
      gap = std::min(gap, plow_case::copper_gap(s, track0, track1, kWidth));
      const bool vertical = s->xpt == s->xsize;
      if (r.dir == DIR_N || r.dir == DIR_S) {
        if (vertical && std::min(s->ypt, s->ysize) <= middle.second && middle.second <= std::max(s->ypt, s->ysize))
          across = s->xpt - middle.first;
      } else if (!vertical && std::min(s->xpt, s->xsize) <= middle.first && middle.first <= std::max(s->xpt, s->xsize)) {
        across = s->ypt - middle.second;
      }
    }
    if (r.push == 0) {
      EXPECT_EQ(across, 0);
    } else {
      EXPECT_GE(gap, clearance);
      const bool lower = r.push == DIR_W || r.push == DIR_S;
      if (lower) EXPECT_LT(across, 0);
      else EXPECT_GT(across, 0);
    }
    unzone_shape_chain(w->shape);
    delete_wire(w, false);
    if (pad) {
      unzone_shape_chain(pad->shape);
      delete_shape_chain(pad->shape, false);
      pad->shape = nullptr;
    }
  }
  router_current_net = nullptr;
  pcb_boundary = saved_boundary;
}

TEST_F(track_test, ConsecutiveProbesOfOneDirectionMerge) {
  probe_typ* lower = probe(DIR_N, 0, 0, 100, 500, 1, 1);
  probe_typ* upper = probe(DIR_N, 20, 500, 80, 1000, 1, 1, lower);
  rtrtk_merge_straight_probes(upper);
  EXPECT_EQ(upper->psource, nullptr);
  EXPECT_EQ(upper->ylo, 0);
  EXPECT_EQ(upper->yhi, 1000);
  EXPECT_EQ(upper->xlo, 20) << "the child keeps its cross range";
  EXPECT_EQ(upper->xhi, 80);
  // A turn is never merged.
  probe_typ* right = probe(DIR_E, 0, 0, 500, 100, 2, 2);
  probe_typ* up = probe(DIR_N, 400, 0, 500, 900, 1, 1, right);
  rtrtk_merge_straight_probes(up);
  EXPECT_EQ(up->psource, right);
}

TEST_F(track_test, ViaPairsKeepTheirSpacingUnlessTheyMayStack) {
  padstack_typ* low_pad = b().padstack("V12", 20, {{1, 2}});
  padstack_typ* high_pad = b().padstack("V23", 20, {{2, 3}});
  set_via_grid(25, nullptr, 0, 0);
  auto pair = [&] {
    probe_typ* lower = probe(DIR_NONE, 0, 0, 200, 200, 1, 2);
    probe_typ* upper = probe(DIR_NONE, 100, 100, 300, 300, 2, 3, lower);
    lower->aux_ref = low_pad;
    upper->aux_ref = high_pad;
    return std::make_pair(lower, upper);
  };
  auto [q, p] = pair();
  rtrtk_set_via_pair_spacing(p);
  // Half sizes 20 + 20 and no via clearance: 40, rounded up onto the grid.
  EXPECT_EQ(p->length, 50);
  EXPECT_EQ(q->length, 50);
  rtrtk_clip_wire_to_via(p);
  EXPECT_EQ(q->xhi, 200) << "vias that keep a spacing are not clipped to each other";

  // Stacking on the layer the two vias share.
  rule_typ* shared = layer_working_rule(2);
  const uint32_t saved_flags = shared->rule_flags;
  const uint32_t saved_features = design_rules.features;
  shared->rule_flags |= 2u << rule_flag_bits::kStackViaShift;
  design_rules.features |= rule_feature_bits::kStackVias;
  auto [q2, p2] = pair();
  p2->pflags |= 0x10000u;  // the search stacked the upper via on the lower
  rtrtk_set_via_pair_spacing(p2);
  rtrtk_clip_wire_to_via(p2);
  shared->rule_flags = saved_flags;
  design_rules.features = saved_features;
  EXPECT_EQ(p2->length, 0);
  EXPECT_EQ(q2->xlo, 100);
  EXPECT_EQ(q2->ylo, 100);
  EXPECT_EQ(q2->xhi, 200);
  EXPECT_EQ(q2->yhi, 200);
  EXPECT_TRUE(q2->contains(q2->xpt, q2->ypt));
}

TEST_F(track_test, CollinearRunsPutTheirViaByTheLayersCongestion) {
  for (int l = 1; l <= 2; ++l) layer_record(l)->direction = LAYER_ORTHOGONAL;
  struct row {
    int32_t congestion_q, congestion_c;
    int32_t expected;
  };
  // The run arrives going N on layer 1 up to y 800 and goes on N on layer 2
  // from y 200: the via lies anywhere in [200, 800].
  const std::vector<row> rows = {{0, 5, 800}, {5, 0, 200}, {3, 3, 500}};
  for (const row& r : rows) {
    layer_route(1).congestion[0] = r.congestion_q;
    layer_route(2).congestion[0] = r.congestion_c;
    probe_typ* q = probe(DIR_N, 100, 0, 100, 1000, 1, 1);
    probe_typ* v = probe(DIR_NONE, 100, 200, 100, 800, 1, 2, q);
    probe_typ* c = probe(DIR_N, 100, 400, 100, 2000, 2, 2, v);
    rtrtk_link_children(c);
    EXPECT_EQ(assign_via_coord(v), r.expected) << r.congestion_q << " against " << r.congestion_c;
  }
}

TEST_F(track_test, CloseViasMoveOnlyTheOneThatIsFree) {
  padstack_typ* pad = b().padstack("V", 20, {{1, 2}});
  probe_typ* a = probe(DIR_NONE, 0, 0, 100, 10, 1, 2);
  probe_typ* c = probe(DIR_NONE, 120, 0, 300, 10, 1, 2);
  rtrtk_split_via_pair(a, c, pad, pad, 60);
  EXPECT_EQ(a->xhi, 60);
  EXPECT_EQ(c->xlo, 120) << "one move suffices";
  EXPECT_EQ(c->xhi, 300);
}

TEST_F(track_test, EndProbeRunsOntoThePinWhenItsCentreLiesInside) {
  image_typ* img = b().image("ONE");
  b().image_pin(img, "1", 0, 0, b().through_pad("T", 50));
  net_typ* n = b().net("N");
  term_typ* t = b().connect(n, b().component("U1", img, 5000, 5000), "1");
  shape_typ* pad = t->shape;
  struct row {
    int32_t ylo, yhi;
    int32_t expected_lo, expected_hi;
  };
  const std::vector<row> rows = {{4900, 5100, 5000, 5000}, {5010, 5100, 5010, 5100}};
  for (const row& r : rows) {
    probe_typ* head = probe(DIR_E, 0, r.ylo, 4950, r.yhi, 1, 1);
    maze.target_y = -1;
    rtrtk_fit_target_end(pad, head);
    EXPECT_EQ(head->ylo, r.expected_lo);
    EXPECT_EQ(head->yhi, r.expected_hi);
    if (r.expected_lo == r.expected_hi) {
      EXPECT_EQ(head->ypt, 5000);
      EXPECT_EQ(maze.target_y, 5000);
    } else {
      EXPECT_EQ(maze.target_y, -1) << "the track choice decides later";
    }
  }
}

TEST_F(track_test, ExitTowardsATurnStaysHalfAWireInsideThePad) {
  shape_typ pad;
  pad.set(0, 0, 100, 100);
  pad.setLayers(1, 1);
  probe_typ* e = probe(DIR_E, 100, 0, 1000, 200, 1, 1);
  probe_typ* n = probe(DIR_N, 900, 150, 1000, 2000, 2, 2, e);
  e->next = n;
  rtrtk_limit_exit_to_pad(&pad, e, 0);
  EXPECT_EQ(e->yhi, 100 - kWidth / 2);
  EXPECT_EQ(e->ylo, 0);
}

TEST_F(track_test, JumperLayerProbesTakeAFittingJumperOrFail) {
  layer_record(3)->kind_flags |= layer_kind_bits::kJumper;
  jumper_typ* jumper = new_jumper_record();
  jumper->length = 300;
  set_first_jumper(jumper);
  auto chain = [&](int32_t far_lo, int32_t far_hi) {
    probe_typ* near = probe(DIR_NONE, 0, 0, 100, 100, 2, 3);
    probe_typ* span = probe(DIR_N, 0, 100, 100, far_lo, 3, 3, near);
    probe_typ* far = probe(DIR_NONE, 0, far_lo, 100, far_hi, 2, 3, span);
    rtrtk_link_children(far);
    maze.target_probe = far;
    return std::make_pair(near, far);
  };
  auto [near, far] = chain(250, 400);
  EXPECT_EQ(rtrtk_assign_jumpers(), 0);
  EXPECT_EQ(far->ylo, far->yhi);
  EXPECT_EQ(far->ypt - near->ypt, 300);
  EXPECT_EQ(near->ylo, near->yhi);

  trace_output_on = true;
  output_capture capture;
  chain(1000, 1100);
  const int failed = rtrtk_assign_jumpers();
  const std::string out = capture.out();
  trace_output_on = false;
  set_first_jumper(nullptr);
  free_jumper(jumper);
  layer_record(3)->kind_flags &= ~layer_kind_bits::kJumper;
  EXPECT_EQ(failed, 1);
  EXPECT_NE(out.find("## $$$$ Jumper Goof in Track"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(track_test, RunsThatCannotMeetUnderTheWrongWayLimitTakeTheDearerLayersReach) {
  struct row {
    double way_cost_q, way_cost_c;
    int32_t expected;
  };
  // Both runs go N on horizontal layers with a wrong-way limit of 100: the
  // arriving run reaches the via range only at its bottom (200), the
  // leaving one only at its top (800).
  const std::vector<row> rows = {{5.0, 1.0, 200}, {1.0, 5.0, 800}};
  for (const row& r : rows) {
    for (int l = 1; l <= 2; ++l) {
      layer_record(l)->direction = LAYER_HORIZONTAL;
      layer_route(l).limit_way = 100;
    }
    layer_record(1)->way_cost = r.way_cost_q;
    layer_record(2)->way_cost = r.way_cost_c;
    probe_typ* q = probe(DIR_N, 100, 0, 100, 1000, 1, 1);
    probe_typ* v = probe(DIR_NONE, 100, 200, 100, 800, 1, 2, q);
    probe_typ* c = probe(DIR_N, 100, 400, 100, 2000, 2, 2, v);
    rtrtk_link_children(c);
    trace_output_on = true;
    output_capture capture;
    const int32_t y = assign_via_coord(v);
    const std::string out = capture.out();
    trace_output_on = false;
    EXPECT_EQ(y, r.expected);
    EXPECT_NE(out.find("## assign via coord: forced to violate wrong way limit"), std::string::npos);
  }
  layer_record(1)->way_cost = layer_record(2)->way_cost = 0.0;
}

}  // namespace

namespace {

TEST_F(track_test, StraightProbeNarrowsToItsViasUpToOneThatMustKeepItsSpacing) {
  for (const int32_t spacing : {0, 50}) {
    probe_typ* p = probe(DIR_E, 0, 0, 1000, 1000, 2, 2);
    probe_typ* lower = probe(DIR_NONE, 900, 100, 1000, 200, 1, 2, p);
    probe_typ* lowest = probe(DIR_NONE, 900, 150, 1000, 300, 1, 2, lower);
    rtrtk_link_children(lowest);
    lower->length = spacing;
    rtrtk_narrow_to_via_neighbours(p);
    EXPECT_EQ(p->yhi, 200) << "spacing " << spacing;
    EXPECT_EQ(p->ylo, spacing > 0 ? 100 : 150) << "spacing " << spacing;
    EXPECT_TRUE(p->contains(p->xpt, p->ypt));
  }
}

}  // namespace

namespace {

TEST_F(track_test, InIcModeAnEndViaStandsWhereItsPadstackFitsOnThePad) {
  padstack_typ* pad = b().padstack("V", 20, {{1, 2}});
  image_typ* img = b().image("BIG");
  b().image_pin(img, "1", 0, 0, b().through_pad("T", 100));
  term_typ* t = b().connect(b().net("N"), b().component("U1", img, 500, 100), "1");
  shape_typ& rect = *t->shape;  // x 400 to 600, y 0 to 200
  const bool was_ic = ic_mode_flag;
  ic_mode_flag = true;
  probe_typ* wire = probe(DIR_E, -2000, 0, -500, 200, 2, 2);
  probe_typ* via = probe(DIR_NONE, -500, 50, 500, 150, 1, 2, wire);
  via->aux_ref = pad;
  rtrtk_fit_target_end(&rect, via);
  ic_mode_flag = was_ic;
  EXPECT_EQ(via->xlo, 420);
  EXPECT_EQ(via->xhi, 500);
  EXPECT_EQ(via->ylo, 50);
  EXPECT_EQ(via->yhi, 150);
  EXPECT_TRUE(via->contains(via->xpt, via->ypt));
}

}  // namespace

namespace {

TEST_F(track_test, ProbesInDifferentRuleRegionsStayApartAndMeetAtTheBorder) {
  shape_typ area;
  area.setShapeKind(RECTANGLE);
  area.set(0, 0, 100, 500);
  area.setLayers(1, 1);
  rule_typ* rule = rule_typ::allocate();
  rule_region region;
  region.shapes = &area;
  region.rule = rule;
  rule_region* saved = rule_region_list;
  rule_region_list = &region;
  route_control.region_rules = true;
  probe_typ* lower = probe(DIR_N, 0, 0, 100, 500, 1, 1);
  probe_typ* upper = probe(DIR_N, 20, 500, 80, 1000, 1, 1, lower);
  upper->ypt = 750;
  rtrtk_merge_straight_probes(upper);
  rule_region_list = saved;
  region.shapes = nullptr;
  rule_typ::destroy(rule);
  EXPECT_EQ(upper->psource, lower);
  EXPECT_EQ(lower->xlo, 20) << "the parent takes the child's cross range";
  EXPECT_EQ(lower->xhi, 80);
  EXPECT_EQ(upper->ylo, 500);
  EXPECT_EQ(upper->ypt, 500);
  EXPECT_EQ(lower->yhi, 500);
}

}  // namespace
