// Junction points slid along a branch: the net stays connected from pad to
// pad, the wires stay in the zone index once, and no conflict appears.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/cleanup_fixture.h"
#include "database/rule_record.h"
#include "rules/compiled_rules.h"
#include "rules/rule_reset.h"
#include "route/optimize/corners.h"
#include "route/optimize/tjunctions.h"
#include "support/capture.h"

namespace {

struct tjunctions_test : cleanup_test {
  net_typ* n = b.net("A");

  void SetUp() override {
    cleanup_test::SetUp();
    // Width 10 and clearance 10: a pitch of 20, which the slides measure
    // by once the branch's rules are made.
    design_default_rule().width = 10;
    set_blank_clearances(&design_default_rule(), 10);
    invalidate_rule_cache();
    corner_state() = corner_unit_state{};
  }
  void TearDown() override {
    corner_state() = corner_unit_state{};
    reset_rules();
    // The refreshed wires leave the rules of the last one current; they name
    // a net of this board.
    reset_compiled_rules();
    cleanup_test::TearDown();
  }

  // A junction point of the net at the point: what makes it one is the
  // three wires the tests lay to it.
  term_typ* junction_at(int32_t x, int32_t y) { return point_at(n, x, y); }

  // Every live wire runs without a gap between its terminals, lies in the
  // zone index once per shape and meets nothing.
  void expect_sound_net() {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      const shape_typ* s = w->shape;
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->xpt, w->termFrom()->x);
      EXPECT_EQ(s->ypt, w->termFrom()->y);
      for (; s->next; s = s->next)
        EXPECT_TRUE(s->xsize == s->next->xpt && s->ysize == s->next->ypt) << text(w->shape);
      EXPECT_EQ(s->xsize, w->termTo()->x);
      EXPECT_EQ(s->ysize, w->termTo()->y);
      for (shape_typ* z = w->shape; z; z = z->next) EXPECT_EQ(times_zoned(z), 1) << text(w->shape);
      EXPECT_FALSE(owner_has_conflict(w)) << text(w->shape);
    }
  }
  // The terminals a live wire of the net joins to the terminal.
  int wires_at(const term_typ* t) const {
    int count = 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (w->termFrom() == t || w->termTo() == t)) ++count;
    return count;
  }
};

// A tee with a short branch north to a pad 30 away: the pad is close enough
// to take the junction, unless round corners are wanted, where the junction
// only moves by one pitch.
TEST_F(tjunctions_test, ShortBranchTakesTheJunctionOntoItsPad) {
  struct row {
    int mode;
    bool absorbed;
  };
  for (const row r : {row{corner_mode::kRightAngle, true}, row{corner_mode::kRound, false}}) {
    SCOPED_TRACE(r.mode);
    const int32_t ox = 5000 * (r.mode + 1);
    corner_state().mode = r.mode;
    term_typ* west = pin_at(n, ox - 1000, 0);
    term_typ* east = pin_at(n, ox + 1000, 0);
    term_typ* north = pin_at(n, ox, 30);
    term_typ* j = junction_at(ox, 0);
    zoned_wire(n, j, west, {{ox, 0}, {ox - 1000, 0}});
    zoned_wire(n, j, east, {{ox, 0}, {ox + 1000, 0}});
    zoned_wire(n, j, north, {{ox, 0}, {ox, 30}});

    untj_net(n);

    expect_sound_net();
    if (r.absorbed) {
      EXPECT_FALSE(has_term(n, j));
      EXPECT_EQ(wires_at(north), 2);
    } else {
      ASSERT_TRUE(has_term(n, j));
      EXPECT_EQ(j->x, ox);
      EXPECT_EQ(j->y, 20);
      EXPECT_EQ(wires_at(j), 3);
    }
    EXPECT_EQ(wires_at(west), 1);
    EXPECT_EQ(wires_at(east), 1);
  }
}

// A tee whose short branch north to a pad runs 23 beside another net's pad
// and wire: a wire of width 10 may take the branch's place, so the junction
// goes onto the pad; one of width 30 would come 8 from the other net where
// the clearance asks 10, so the junction stays where it is.
TEST_F(tjunctions_test, ASlideThatWouldLayAWiderWireTooCloseStays) {
  struct row {
    int32_t west_width;
    bool absorbed;
  };
  net_typ* other = b.net("B");
  for (const row r : {row{10, true}, row{30, false}}) {
    SCOPED_TRACE(r.west_width);
    const int32_t ox = 5000 * (r.west_width / 10);
    term_typ* west = pin_at(n, ox - 1000, 0);
    term_typ* east = pin_at(n, ox + 1000, 0);
    term_typ* north = pin_at(n, ox, 30);
    term_typ* j = junction_at(ox, 0);
    zone_shape_chain(b.wire(n, j, west, 1, r.west_width, {{ox, 0}, {ox - 1000, 0}})->shape);
    zoned_wire(n, j, east, {{ox, 0}, {ox + 1000, 0}});
    zoned_wire(n, j, north, {{ox, 0}, {ox, 30}});
    zoned_wire(other, pin_at(other, ox + 28, 20), pin_at(other, ox + 28, 1000), {{ox + 28, 20}, {ox + 28, 1000}});

    untj_net(n);

    expect_sound_net();
    EXPECT_EQ(has_term(n, j), !r.absorbed);
    EXPECT_EQ(wires_at(north), r.absorbed ? 2 : 1);
    if (!r.absorbed) {
      EXPECT_EQ(j->x, ox);
      EXPECT_EQ(j->y, 0);
    }
  }
}

// Two long vertical branches and a long horizontal one: the junction moves
// one pitch along the horizontal branch, which gets shorter by as much.
TEST_F(tjunctions_test, LongBranchesMoveTheJunctionByOnePitch) {
  term_typ* up = pin_at(n, 0, 1000);
  term_typ* down = pin_at(n, 0, -1000);
  term_typ* right = pin_at(n, 1000, 0);
  term_typ* j = junction_at(0, 0);
  zoned_wire(n, j, up, {{0, 0}, {0, 1000}});
  zoned_wire(n, right, j, {{1000, 0}, {0, 0}});
  zoned_wire(n, j, down, {{0, 0}, {0, -1000}});

  untj_all_nets();

  ASSERT_TRUE(has_term(n, j));
  EXPECT_EQ(j->x, 20);
  EXPECT_EQ(j->y, 0);
  EXPECT_EQ(wires_at(j), 3);
  expect_sound_net();
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && w->termTo() == right) {
      EXPECT_EQ(text(w->shape), "20,0>1000,0:3");
    }
}

// Two tees one under the other, joined by a branch shorter than a pitch:
// sliding the upper junction down that branch ends its two other wires on
// the lower junction, which then has four wires and is no tee any more.
// Whichever junction is met first, every wire still ends on its terminal.
TEST_F(tjunctions_test, AJunctionThatGainedWiresFromASlideStays) {
  for (const bool upper_first : {true, false}) {
    SCOPED_TRACE(upper_first);
    const int32_t ox = upper_first ? 0 : 10000;
    term_typ* west = pin_at(n, ox - 1000, 0);
    term_typ* east = pin_at(n, ox + 1000, 0);
    term_typ* down = pin_at(n, ox, -1000);
    term_typ* side = pin_at(n, ox + 1000, -15);
    term_typ* upper = upper_first ? junction_at(ox, 0) : nullptr;
    term_typ* lower = junction_at(ox, -15);
    if (!upper) upper = junction_at(ox, 0);
    // Laid in this order, the lower junction's first three wires after the
    // slide are a gained one, its own two, and the other gained one last.
    zoned_wire(n, upper, west, {{ox, 0}, {ox - 1000, 0}});
    zoned_wire(n, lower, down, {{ox, -15}, {ox, -1000}});
    zoned_wire(n, lower, side, {{ox, -15}, {ox + 1000, -15}});
    zoned_wire(n, upper, east, {{ox, 0}, {ox + 1000, 0}});
    zoned_wire(n, upper, lower, {{ox, 0}, {ox, -15}});

    untj_net(n);

    expect_sound_net();
    for (const term_typ* pin : {west, east, down, side}) EXPECT_EQ(wires_at(pin), 1);
  }
}

// A meeting point of four wires is no T-junction, and a junction on a power
// net is left to the power wiring: both stay where they are.
TEST_F(tjunctions_test, JunctionsWithNothingToDoStay) {
  enum { four_wires, power };
  for (const int kind : {four_wires, power}) {
    SCOPED_TRACE(kind);
    const int32_t oy = 5000 * kind;
    term_typ* up = pin_at(n, 0, oy + 1000);
    term_typ* down = pin_at(n, 0, oy - 1000);
    term_typ* right = pin_at(n, 1000, oy);
    term_typ* j = junction_at(0, oy);
    zoned_wire(n, j, up, {{0, oy}, {0, oy + 1000}});
    zoned_wire(n, j, right, {{0, oy}, {1000, oy}});
    zoned_wire(n, j, down, {{0, oy}, {0, oy - 1000}});
    if (kind == four_wires) zoned_wire(n, j, pin_at(n, -1000, oy), {{0, oy}, {-1000, oy}});
    if (kind == power) n->flags |= net_flags::kPowerNet;

    untj_all_nets();

    n->flags &= ~net_flags::kPowerNet;
    EXPECT_EQ(j->x, 0);
    EXPECT_EQ(j->y, oy);
    EXPECT_EQ(wires_at(j), kind == four_wires ? 4 : 3);
    expect_sound_net();
  }
}

// The copper of the net's live wires, each segment counted once per wire
// that lays it.
int64_t laid_length(const net_typ* n) {
  int64_t sum = 0;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED)
      for (const shape_typ* s = w->shape; s; s = s->next) sum += std::llabs(s->xsize - s->xpt) + std::llabs(s->ysize - s->ypt);
  return sum;
}

// The corner pass slides a junction only where it goes on to cut corners,
// which pay back the wire a slide lays: a pass that only slants jogs (or only
// mitres pin exits) leaves the tee as it is, at the same length; one that
// mitres the corners moves it off its place as "untj" would.
TEST_F(tjunctions_test, TheCornerPassSlidesJunctionsOnlyWhereItCutsCorners) {
  struct row {
    const char* pass;
    int flags;
    int32_t slant, bend;
    bool slid;
  };
  for (const row r : {row{"jog slants", corner_flags::kMiter | corner_flags::kSlant, 100, 0, false},
                      row{"pin exits", corner_flags::kMiter | corner_flags::kPin, 0, 0, false},
                      row{"corner mitres", corner_flags::kMiter | corner_flags::kBend, 0, 0, true}}) {
    SCOPED_TRACE(r.pass);
    const int32_t oy = 10000 * static_cast<int32_t>(r.flags);
    term_typ* up = pin_at(n, 0, oy + 1000);
    term_typ* down = pin_at(n, 0, oy - 1000);
    term_typ* right = pin_at(n, 1000, oy);
    term_typ* j = junction_at(0, oy);
    zoned_wire(n, j, up, {{0, oy}, {0, oy + 1000}});
    zoned_wire(n, right, j, {{1000, oy}, {0, oy}});
    zoned_wire(n, j, down, {{0, oy}, {0, oy - 1000}});
    const int64_t before = laid_length(n);
    set_corner_mode(r.flags, r.flags & corner_flags::kPin ? 100 : 0, r.slant, r.bend, 0, 0);
    {
      output_capture quiet;
      run_corner_pass();
    }

    expect_sound_net();
    const bool stayed = has_term(n, j) && j->x == 0 && j->y == oy;
    EXPECT_EQ(stayed, !r.slid);
    if (!r.slid) EXPECT_EQ(laid_length(n), before);
  }
}

// Two wires that leave a pin together east for 300 and then part become one
// piece up to a junction where they part, whether they turn at the same
// point or one runs on before turning.  The copper stays where it was and
// the doubled 300 is laid once.
TEST_F(tjunctions_test, ParallelExitsBecomeOnePieceUpToWhereTheyPart) {
  struct row {
    const char* name;
    point_list second;
  };
  const row rows[] = {
      {"both turn at 300", {{0, 0}, {300, 0}, {300, -500}}},
      {"one runs on to 500", {{0, 0}, {500, 0}, {500, -500}}},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    net_typ* net = n = b.net(r.name);
    point_list second;
    for (auto [x, y] : r.second) second.emplace_back(x + ox, y);
    term_typ* p = pin_at(net, ox, 0);
    term_typ* north = pin_at(net, ox + 300, 500);
    term_typ* south = pin_at(net, second.back().first, second.back().second);
    zoned_wire(net, p, north, {{ox, 0}, {ox + 300, 0}, {ox + 300, 500}});
    zoned_wire(net, south, p, point_list(second.rbegin(), second.rend()));
    const int64_t before = laid_length(net);

    EXPECT_EQ(merge_parallel_exits_all(), 1);

    EXPECT_EQ(laid_length(net), before - 300);
    EXPECT_EQ(wires_at(p), 1);
    EXPECT_EQ(wires_at(north), 1);
    EXPECT_EQ(wires_at(south), 1);
    term_typ* branch = nullptr;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == XYZ) branch = t;
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->x, ox + 300);
    EXPECT_EQ(branch->y, 0);
    EXPECT_EQ(wires_at(branch), 3);
    expect_sound_net();
  }
}

// A wire that ends on a pin lying on the other wire's way shares all of its
// copper: the other wire is cut at that pin, and no junction point is made.
// Two wires between the same pins along the same path leave one.
TEST_F(tjunctions_test, AWireLyingAlongAnotherIsLaidOnce) {
  term_typ* p = pin_at(n, 0, 0);
  term_typ* on_way = pin_at(n, 200, 0);
  term_typ* far = pin_at(n, 300, 500);
  zoned_wire(n, p, far, {{0, 0}, {300, 0}, {300, 500}});
  zoned_wire(n, p, on_way, {{0, 0}, {200, 0}});
  zoned_wire(n, p, on_way, {{0, 0}, {200, 0}});

  merge_parallel_exits_all();

  EXPECT_EQ(laid_length(n), 800);
  EXPECT_EQ(wires_at(p), 1);
  EXPECT_EQ(wires_at(on_way), 2);
  EXPECT_EQ(wires_at(far), 1);
  for (term_typ* t = n->first_term; t; t = t->pterm) EXPECT_NE(t->node(), XYZ);
  expect_sound_net();
}

// A junction point already standing where the wires part takes the
// branches, also when the point search does not meet it (its shape out of
// the zone index): a second point there would leave the wire that ends on
// the first one dangling.
TEST_F(tjunctions_test, TheBranchesGoToTheJunctionAlreadyWhereTheyPart) {
  term_typ* p = pin_at(n, 0, 0);
  term_typ* j = junction_at(300, 0);
  zoned_wire(n, p, pin_at(n, 300, 500), {{0, 0}, {300, 0}, {300, 500}});
  zoned_wire(n, p, pin_at(n, 300, -500), {{0, 0}, {300, 0}, {300, -500}});
  zoned_wire(n, j, pin_at(n, 800, 0), {{300, 0}, {800, 0}});
  unzone_shape(j->shape);

  EXPECT_EQ(merge_parallel_exits_all(), 1);

  zone_add_shape(j->shape);
  int points = 0;
  for (term_typ* t = n->first_term; t; t = t->pterm)
    if (t->node() == XYZ) ++points;
  EXPECT_EQ(points, 1);
  EXPECT_EQ(wires_at(j), 4);
  EXPECT_EQ(wires_at(p), 1);
  expect_sound_net();
}

// Wires that leave together but may not share copper are left as they are:
// another layer, another width, a fixed wire, a connection that may end
// only on its terminals, different ways out.
TEST_F(tjunctions_test, ExitsThatMayNotShareCopperStayApart) {
  enum { other_layer, other_width, fixed, term_to_term, other_way };
  int32_t ox = 0;
  for (const int kind : {other_layer, other_width, fixed, term_to_term, other_way}) {
    SCOPED_TRACE(kind);
    ox += 10000;
    net_typ* net = n = b.net(("N" + std::to_string(kind)).c_str());
    term_typ* p = pin_at(net, ox, 0);
    term_typ* north = pin_at(net, ox + 300, 500);
    term_typ* south = pin_at(net, ox + 300, -500);
    zoned_wire(net, p, north, {{ox, 0}, {ox + 300, 0}, {ox + 300, 500}});
    const point_list way = kind == other_way ? point_list{{ox, 0}, {ox, -500}, {ox + 300, -500}}
                                             : point_list{{ox, 0}, {ox + 300, 0}, {ox + 300, -500}};
    wire_typ* w = zoned_wire(net, p, south, way, kind == other_layer ? 2 : 1);
    if (kind == other_width)
      for (shape_typ* s = w->shape; s; s = s->next) s->diameter = 20;
    if (kind == fixed) w->setProtectedMark(true);
    if (kind == term_to_term) w->attributes |= wire_attr::kTermToTerm;
    const int64_t before = laid_length(net);

    EXPECT_EQ(merge_parallel_exits_net(net), 0);

    EXPECT_EQ(laid_length(net), before);
    EXPECT_EQ(wires_at(p), 2);
    for (term_typ* t = net->first_term; t; t = t->pterm) EXPECT_NE(t->node(), XYZ);
  }
}

}  // namespace
