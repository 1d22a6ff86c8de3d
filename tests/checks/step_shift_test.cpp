// The one-step jogs and steps a routed wire keeps beside a via, taken out at
// the end of a command by moving a run, or the via with the runs off it,
// over by the step: only where all that moves keeps its clearance (or, for
// copper already within another net's, comes inside no other), and never
// leaving what the wire joins.  Where nothing may move, a step between the
// via's centre and its own copper goes alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checks/check_fixture.h"
#include "checks/corner_geometry.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "undo/undo.h"
#include "undo/undo_round_trip.h"
#include "undo/undo_stack.h"

namespace {

using step_points = std::vector<std::pair<int32_t, int32_t>>;

step_points step_chain_points(const wire_typ* w) {
  step_points out;
  if (w->shape) out.push_back({w->shape->xpt, w->shape->ypt});
  for (const shape_typ* s = w->shape; s; s = s->next) {
    EXPECT_TRUE(s->next == nullptr || (s->next->xpt == s->xsize && s->next->ypt == s->ysize)) << "a joined chain";
    out.push_back({s->xsize, s->ysize});
  }
  return out;
}

// Another net's wire across x1..x2 at y on a layer; with a bend, one wire
// that turns at bend_x and runs on at y_after, so that its two runs are two
// shapes of one wire.
struct step_obstacle {
  int layer;
  int32_t x1, x2, y;
  int32_t bend_x = 0, y_after = 0;
};

// The board of every table here: net N's via of 600 square at (10000,
// 10000) and net O's wires in the way.
struct step_board {
  check_board board;
  net_typ* n = board.net("N");
  net_typ* other = board.net("O");
  term_typ* via = board.via(n, 10000, 10000, 300);
  explicit step_board(const std::vector<step_obstacle>& obstacles) {
    for (const step_obstacle& o : obstacles)
      if (o.bend_x)
        board.wire(other, o.layer, 50, {{o.x1, o.y}, {o.bend_x, o.y}, {o.bend_x, o.y_after}, {o.x2, o.y_after}});
      else
        board.wire(other, o.layer, 50, {{o.x1, o.y}, {o.x2, o.y}});
  }
};

// A via of 600 square (half 300) at (10000, 10000), a second at (20000,
// 10001) for a wire between two vias; wires 50 wide, clearance 100: another
// net's wire 150 from a centre line is just clear.  The search leaves the via
// on its line for the via's width and then runs a step off it, or runs a
// step off the via's line and steps onto the via, or steps off the via at
// once and turns within the via's pad.
TEST(WireStepTidy, ARunOrTheViaMovesOverTheStepOnlyWhereAllThatMovesStaysClear) {
  enum shape_kind { jog_to_tee, onto_via, off_via, between_vias, rise_over_via };
  struct step_case {
    const char* what;
    shape_kind kind;
    bool follower;  // a wire on layer 2 leaves the via along its line
    std::vector<step_obstacle> obstacles;
    step_points expected, follower_expected;
    // A run on layer 2 joins the via to a second via at (3000, 10000): the
    // pair a search lays to hop over a crossing.
    bool pair = false;
    step_points pair_expected = {};
    // The via stays where it was and the wire ends on its pad.
    bool ends_on_pad = false;
  };
  const step_points jog = {{10000, 10000}, {10600, 10000}, {10600, 10001}, {20000, 10001}, {20000, 15000}};
  const step_points onto = {{5000, 15000}, {5000, 10001}, {10000, 10001}, {10000, 10000}};
  const step_points off = {{10000, 10000}, {10000, 10001}, {5000, 10001}, {5000, 15000}};
  const step_points between = {{10000, 10000}, {10600, 10000}, {10600, 10001}, {20000, 10001}};
  const step_points rise = {{10000, 10000}, {10001, 10000}, {10001, 10200}, {20000, 10200}};
  const step_points follower = {{10000, 10000}, {15000, 10000}, {15000, 5000}};
  const step_points followed = {{10000, 10001}, {15000, 10001}, {15000, 5000}};
  const step_obstacle below_long_run{1, 12000, 18000, 10001 - 150};
  const step_obstacle below_run_onto{1, 6000, 9000, 10001 - 150};
  const step_obstacle above_via{1, 9000, 11000, 10300 + 25 + 100};
  const step_obstacle above_follower{2, 12000, 14000, 10000 + 150};
  // Beside the run off the via, between the via's pad and the long run.
  const step_obstacle above_run_off_via{1, 10425, 10450, 10000 + 150};
  const step_points pair_run = {{3000, 10000}, {10000, 10000}};
  const step_obstacle above_pair_run{2, 4000, 8000, 10000 + 150};
  const step_obstacle above_pair_via{1, 2800, 3200, 10300 + 25 + 100};
  const step_case cases[] = {
      {"a jog after the via: the long run comes onto the via's line", jog_to_tee, false, {},
       {{10000, 10000}, {20000, 10000}, {20000, 15000}}, {}},
      {"moved away from another net's wire, the run comes over", jog_to_tee, false, {{1, 12000, 18000, 10001 + 150}},
       {{10000, 10000}, {20000, 10000}, {20000, 15000}}, {}},
      {"a long run held by another net's clearance: the via comes onto its line", jog_to_tee, false, {below_long_run},
       {{10000, 10001}, {20000, 10001}, {20000, 15000}}, {}},
      {"the via's wire on the other layer moves with it", jog_to_tee, true, {below_long_run},
       {{10000, 10001}, {20000, 10001}, {20000, 15000}}, followed},
      {"a wire on the via that cannot move with it keeps the jog", jog_to_tee, true, {below_long_run, above_follower},
       jog, follower},
      // Two runs held on opposite sides leave no straight line: the via's
      // other wire moving clear is not enough.
      {"the via's wire on the other layer is free but the run off the via is held: the jog stays", jog_to_tee,
       true, {below_long_run, above_run_off_via}, jog, follower},
      {"a long run already within another net's clearance comes over all the same, nearing only what it met",
       jog_to_tee, true, {{1, 12000, 18000, 10001 - 120}, above_follower},
       {{10000, 10000}, {20000, 10000}, {20000, 15000}}, follower},
      {"a long run within one net's clearance that would come inside another's keeps the jog", jog_to_tee, true,
       {{1, 12000, 18000, 10001 + 120}, below_long_run, above_follower}, jog, follower},
      // Conflicts are counted by pairs of shapes: nearing another run of a
      // wire it already meets would add one.
      {"a long run within one run's clearance that would come inside the same wire's next run stays: the via "
       "comes onto its line",
       jog_to_tee, false, {{1, 12000, 18000, 10001 - 120, 14000, 10001 - 150}},
       {{10000, 10001}, {20000, 10001}, {20000, 15000}}, {}},
      {"a run a step off the via's line meets the via on it", onto_via, false, {},
       {{5000, 15000}, {5000, 10000}, {10000, 10000}}, {}},
      {"a run held by another net's clearance: the via steps onto it", onto_via, false, {below_run_onto},
       {{5000, 15000}, {5000, 10001}, {10000, 10001}}, {}},
      {"run and via both held: the wire ends where its run reaches the via's pad", onto_via, false,
       {below_run_onto, above_via}, {{5000, 15000}, {5000, 10001}, {10000, 10001}}, {}, false, {}, true},
      {"run and via both held: the wire starts where its run leaves the via's pad", off_via, false,
       {below_run_onto, above_via}, {{10000, 10001}, {5000, 10001}, {5000, 15000}}, {}, false, {}, true},
      {"between two vias a step apart, the first comes onto the run's line", between_vias, false, {},
       {{10000, 10001}, {20000, 10001}}, {}},
      {"a via joined to another via moves with it and the run between them", jog_to_tee, false, {below_long_run},
       {{10000, 10001}, {20000, 10001}, {20000, 15000}}, {}, true, {{3000, 10001}, {10000, 10001}}},
      {"the run between the vias held by another net's clearance: the jog stays", jog_to_tee, false,
       {below_long_run, above_pair_run}, jog, {}, true, pair_run},
      {"the other via held by another net's clearance: the jog stays", jog_to_tee, false,
       {below_long_run, above_pair_via}, jog, {}, true, pair_run},
      {"a run moved onto the via's line over the via's own pad: the net's own copper holds nothing", rise_over_via,
       false, {}, {{10000, 10000}, {10000, 10200}, {20000, 10200}}, {}},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(c.what);
    step_board b(c.obstacles);
    check_board& board = b.board;
    net_typ* n = b.n;
    term_typ* via = b.via;
    const step_points& path = c.kind == between_vias ? between
                              : c.kind == onto_via   ? onto
                              : c.kind == off_via    ? off
                              : c.kind == rise_over_via ? rise
                                                        : jog;
    term_typ* far = c.kind == between_vias ? board.via(n, 20000, 10001, 300)
                    : c.kind == onto_via   ? design_builder::point(n, XYZ, path.front().first, path.front().second)
                                           : design_builder::point(n, XYZ, path.back().first, path.back().second);
    wire_typ* w = c.kind == onto_via ? board.builder().wire(n, far, via, 1, 50, path)
                                     : board.builder().wire(n, via, far, 1, 50, path);
    zone_shape_chain(w->shape);
    wire_typ* on_two = nullptr;
    if (c.follower) {
      on_two = board.builder().wire(n, via, design_builder::point(n, XYZ, 15000, 5000), 2, 50, follower);
      zone_shape_chain(on_two->shape);
    }
    term_typ* pair_via = nullptr;
    wire_typ* pair_wire = nullptr;
    if (c.pair) {
      pair_via = board.via(n, 3000, 10000, 300);
      pair_wire = board.builder().wire(n, pair_via, via, 2, 50, pair_run);
      zone_shape_chain(pair_wire->shape);
    }
    remove_rounding_steps_of_routed_wires();
    EXPECT_EQ(step_chain_points(w), c.expected);
    EXPECT_TRUE(w->shape->zoned()) << "the tidied wire is zoned again";
    const std::pair<int32_t, int32_t> via_at = c.ends_on_pad          ? std::make_pair(10000, 10000)
                                               : c.kind == onto_via ? c.expected.back()
                                                                    : c.expected.front();
    if (c.ends_on_pad) {
      EXPECT_TRUE(w->from == via || w->to == via) << "the wire still ends on the via";
      const auto& end = c.kind == onto_via ? c.expected.back() : c.expected.front();
      EXPECT_TRUE(via->shape->contains(end.first, end.second)) << "the wire's end lies on the via's pad";
    } else {
      EXPECT_EQ(std::make_pair(via->x, via->y), via_at) << "the wire meets the via at its point";
    }
    EXPECT_EQ(std::make_pair(via->shape->xlo, via->shape->ylo), std::make_pair(via_at.first - 300, via_at.second - 300))
        << "the via's pad moved with it";
    if (on_two) {
      EXPECT_EQ(step_chain_points(on_two), c.follower_expected);
      EXPECT_TRUE(on_two->shape->zoned());
    }
    if (pair_wire) {
      EXPECT_EQ(step_chain_points(pair_wire), c.pair_expected);
      EXPECT_EQ(std::make_pair(pair_via->x, pair_via->y), c.pair_expected.front()) << "the run still meets the via";
      EXPECT_EQ(pair_via->shape->ylo, c.pair_expected.front().second - 300) << "the via's pad moved with it";
      EXPECT_TRUE(pair_wire->shape->zoned());
    }
  }
}

// The router tees a connection into a straight run of its net a step off
// the via's line: the via is held (its wire on layer 2 cannot follow), so
// the tee moves over by the step, the run through it growing and
// shrinking, unless that run would come inside another net's clearance.
TEST(WireStepTidy, ATeeMovesOverTheStepAlongTheRunThroughIt) {
  struct tee_case {
    const char* what;
    std::vector<step_obstacle> obstacles;
    step_points expected, up_expected, down_expected;
  };
  const step_points jog = {{10000, 10000}, {10600, 10000}, {10600, 10001}, {20000, 10001}};
  const step_points up = {{20000, 10001}, {20000, 15000}};
  const step_points down = {{20000, 10001}, {20000, 5000}};
  const step_obstacle above_follower{2, 12000, 14000, 10000 + 150};
  const tee_case cases[] = {
      {"the tee comes onto the via's line", {above_follower},
       {{10000, 10000}, {20000, 10000}}, {{20000, 10000}, {20000, 15000}}, {{20000, 10000}, {20000, 5000}}},
      {"the run into the tee held by another net's clearance: the jog stays",
       {above_follower, {1, 12000, 18000, 10001 - 150}}, jog, up, down},
  };
  for (const tee_case& c : cases) {
    SCOPED_TRACE(c.what);
    step_board b(c.obstacles);
    check_board& board = b.board;
    net_typ* n = b.n;
    term_typ* via = b.via;
    term_typ* tee = design_builder::point(n, XYZ, 20000, 10001);
    wire_typ* w = board.builder().wire(n, via, tee, 1, 50, jog);
    wire_typ* held = board.builder().wire(n, via, design_builder::point(n, XYZ, 15000, 5000), 2, 50,
                                          {{10000, 10000}, {15000, 10000}, {15000, 5000}});
    wire_typ* w_up = board.builder().wire(n, tee, design_builder::point(n, XYZ, 20000, 15000), 1, 50, up);
    wire_typ* w_down = board.builder().wire(n, tee, design_builder::point(n, XYZ, 20000, 5000), 1, 50, down);
    for (wire_typ* x : {w, held, w_up, w_down}) zone_shape_chain(x->shape);
    remove_rounding_steps_of_routed_wires();
    EXPECT_EQ(step_chain_points(w), c.expected);
    EXPECT_EQ(step_chain_points(w_up), c.up_expected);
    EXPECT_EQ(step_chain_points(w_down), c.down_expected);
    EXPECT_EQ(std::make_pair(tee->x, tee->y), c.expected.back()) << "the wires still meet at the tee";
    EXPECT_EQ(std::make_pair(via->x, via->y), std::make_pair(10000, 10000)) << "the held via stays";
    for (wire_typ* x : {w, w_up, w_down}) EXPECT_TRUE(x->shape->zoned());
  }
}

// A wire of one step alone from a pin's pad (600 square at (10000, 10000))
// to the junction where the router teed a connection into a run: the pin
// takes the junction's place, its two wires ending on the pin.  A junction
// a step off the pad comes onto the wire's end on it first, the runs off it
// with it, where they keep clear of every other net.  Inside an undoable
// command, undo brings the step and the junction back.
TEST(WireStepTidy, AOneStepWireFromAPadToATeeLeavesThePinInTheTeesPlace) {
  struct pad_case {
    const char* what;
    int32_t pad_end_y, tee_y;  // the step runs up from the pad end to the tee at x 10000
    std::vector<step_obstacle> obstacles;
    bool merged;
    int32_t runs_y;  // where the runs off the tee lie after the tidy
  };
  const pad_case cases[] = {
      {"the tee on the pad: the pin takes its place, nothing moves", 10000, 10001, {}, true, 10001},
      {"the tee a step off the pad comes onto it with its runs", 10300, 10301, {}, true, 10300},
      {"the tee off the pad with a run held by another net's clearance: the step stays", 10300, 10301,
       {{1, 6000, 9000, 10301 - 150}}, false, 10301},
  };
  init_undo_record_types();
  for (const pad_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_undo_history();
    check_board board;
    design_builder& db = board.builder();
    net_typ* n = board.net("N");
    net_typ* other = board.net("O");
    for (const step_obstacle& o : c.obstacles) board.wire(other, o.layer, 50, {{o.x1, o.y}, {o.x2, o.y}});
    image_typ* image = db.image("P");
    db.image_pin(image, "1", 0, 0, db.through_pad("pad", 300));
    term_typ* pin = db.connect(n, db.component("P1", image, 10000, 10000), "1");
    term_typ* tee = design_builder::point(n, XYZ, 10000, c.tee_y);
    wire_typ* step = db.wire(n, pin, tee, 1, 50, {{10000, c.pad_end_y}, {10000, c.tee_y}});
    wire_typ* west = db.wire(n, tee, design_builder::point(n, XYZ, 5000, 15000), 1, 50,
                             {{10000, c.tee_y}, {5000, c.tee_y}, {5000, 15000}});
    wire_typ* east = db.wire(n, design_builder::point(n, XYZ, 15000, 15000), tee, 1, 50,
                             {{15000, 15000}, {15000, c.tee_y}, {10000, c.tee_y}});
    for (wire_typ* x : {step, west, east}) zone_shape_chain(x->shape);
    // The net's live wiring: each wire's ends and points, a line a wire in
    // sorted order (undo may bring a wire back elsewhere in the net's list).
    const auto wiring = [&] {
      std::vector<std::string> lines;
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED) continue;
        std::string text;
        for (const term_typ* t : {w->from, w->to}) {
          char end[48];
          std::snprintf(end, sizeof end, "%s %d,%d%s", t->isPinOrSmd() ? "pin" : "point", t->x, t->y,
                        t == w->from ? " > " : ":");
          text += end;
        }
        for (const auto& [x, y] : step_chain_points(w)) text += " " + std::to_string(x) + "," + std::to_string(y);
        lines.push_back(text + "\n");
      }
      std::sort(lines.begin(), lines.end());
      std::string all;
      for (const std::string& l : lines) all += l;
      return all;
    };
    if (!c.merged) {
      const std::string before = wiring();
      remove_rounding_steps_of_routed_wires();
      EXPECT_EQ(wiring(), before);
      continue;
    }
    const std::string after = expect_undo_round_trip(wiring, [] { remove_rounding_steps_of_routed_wires(); });
    const std::string y = std::to_string(c.runs_y);
    EXPECT_EQ(after, "pin 10000,10000 > point 5000,15000: 10000," + y + " 5000," + y +
                         " 5000,15000\npoint 15000,15000 > pin 10000,10000: 15000,15000 15000," + y + " 10000," + y +
                         "\n");
    // Done again outside any command, as a route's last pass does it.
    remove_rounding_steps_of_routed_wires();
    EXPECT_EQ(wiring(), after);
    EXPECT_EQ(west->from, pin);
    EXPECT_EQ(east->to, pin);
    EXPECT_TRUE(west->shape->zoned() && east->shape->zoned()) << "the runs are zoned again";
    bool tee_left = false;
    for (const term_typ* t = n->first_term; t; t = t->pterm) tee_left = tee_left || (t->node() == XYZ && t->x == 10000);
    EXPECT_FALSE(tee_left) << "the junction went with the step";
  }
  clear_undo_history();
}

// Two vias of other nets whose gap is a step short of a straight run: the
// wire between them runs past the first at its clearance and past the
// second at its own, a one-step jog between, and neither run may take the
// jog up alone.  A run moves over together with the via that alone stands
// in its way, the via taking its wires' ends along, where all that moves
// stays clear; wires 50 wide, vias of 600 square, clearance 100: a via
// centre 425 from the run's line is just clear.
TEST(WireStepTidy, ARunHeldOnlyByAnotherNetsViaMovesOverWithThatVia) {
  struct via_case {
    const char* what;
    bool first_via_held;  // its wire cannot follow it
    bool second_via_held;
    bool first_run_held_by_wire;  // another net's wire beside the first run as well as its via
    step_points expected;
    int32_t first_via_x, second_via_x;
  };
  const step_points jog = {{5000, 5000}, {10000, 5000}, {10000, 10000}, {9999, 10000}, {9999, 15000},
                           {5000, 15000}};
  const step_points on_second = {{5000, 5000}, {9999, 5000}, {9999, 15000}, {5000, 15000}};
  const step_points on_first = {{5000, 5000}, {10000, 5000}, {10000, 15000}, {5000, 15000}};
  const via_case cases[] = {
      {"the via beside the first run steps away as the run comes onto the second's line", false, false, false,
       on_second, 9574, 10424},
      {"the first via held: the second run comes over with its via", true, false, false, on_first, 9575, 10425},
      {"the first run held by a wire as well: the second run comes over with its via", false, false, true, on_first,
       9575, 10425},
      {"both vias held: the jog stays", true, true, false, jog, 9575, 10424},
  };
  for (const via_case& c : cases) {
    SCOPED_TRACE(c.what);
    check_board board;
    design_builder& db = board.builder();
    net_typ* n = board.net("N");
    net_typ* o = board.net("O");
    net_typ* q = board.net("Q");
    wire_typ* w = db.wire(n, design_builder::point(n, XYZ, 5000, 5000), design_builder::point(n, XYZ, 5000, 15000), 1,
                          50, jog);
    zone_shape_chain(w->shape);
    // Each via's wire on layer 2 runs along the step, its start sliding by
    // it; a held via's wire is protected and cannot follow.
    const auto via_with_wire = [&](net_typ* net, int32_t x, int32_t y, int32_t away, bool held) {
      term_typ* v = board.via(net, x, y, 300);
      wire_typ* vw = db.wire(net, v, design_builder::point(net, XYZ, x + away, y), 2, 50, {{x, y}, {x + away, y}});
      if (held) vw->marks |= wire_marks::kProtected;
      zone_shape_chain(vw->shape);
      return std::make_pair(v, vw);
    };
    term_typ* first;
    term_typ* second;
    wire_typ* first_wire;
    wire_typ* second_wire;
    std::tie(first, first_wire) = via_with_wire(o, 10000 - 425, 7500, -4000, c.first_via_held);
    std::tie(second, second_wire) = via_with_wire(q, 9999 + 425, 12500, 4000, c.second_via_held);
    if (c.first_run_held_by_wire) board.wire(o, 1, 50, {{10000 - 150, 5500}, {10000 - 150, 6500}});
    remove_rounding_steps_of_routed_wires();
    EXPECT_EQ(step_chain_points(w), c.expected);
    EXPECT_EQ(first->x, c.first_via_x);
    EXPECT_EQ(second->x, c.second_via_x);
    for (const term_typ* v : {first, second}) EXPECT_EQ(v->shape->xlo, v->x - 300) << "the via's pad moved with it";
    for (const wire_typ* vw : {first_wire, second_wire}) {
      const term_typ* v = vw->from;
      EXPECT_EQ(std::make_pair(vw->shape->xpt, vw->shape->ypt), std::make_pair(v->x, v->y))
          << "the via's wire still starts on it";
      EXPECT_TRUE(vw->shape->zoned());
    }
    EXPECT_TRUE(w->shape->zoned());
  }
}

}  // namespace
