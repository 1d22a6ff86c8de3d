// Junction points slid along a branch: the net stays connected from pad to
// pad, the wires stay in the zone index once, and no conflict appears.
#include <gtest/gtest.h>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/cleanup_fixture.h"
#include "rules/compiled_rules.h"
#include "route/optimize/corners.h"
#include "route/optimize/tjunctions.h"

namespace {

struct tjunctions_test : cleanup_test {
  net_typ* n = b.net("A");

  void SetUp() override {
    cleanup_test::SetUp();
    for (int l = 1; l <= 4; ++l) layer_route(l).pitch = 20;
    corner_state() = corner_unit_state{};
  }
  void TearDown() override {
    corner_state() = corner_unit_state{};
    // The refreshed wires leave the rules of the last one current; they name
    // a net of this board.
    reset_compiled_rules();
    cleanup_test::TearDown();
  }

  // A junction point of the net at the point, in the role the router gives
  // the meeting points it makes.
  term_typ* junction_at(int32_t x, int32_t y) {
    term_typ* t = point_at(n, x, y);
    set_term_order_role(t, 3);
    return t;
  }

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

// A meeting point the router did not mark as a junction, and a junction on
// a power net, are left where they are.
TEST_F(tjunctions_test, JunctionsWithNothingToDoStay) {
  enum { unmarked, power };
  for (const int kind : {unmarked, power}) {
    SCOPED_TRACE(kind);
    const int32_t oy = 5000 * kind;
    term_typ* up = pin_at(n, 0, oy + 1000);
    term_typ* down = pin_at(n, 0, oy - 1000);
    term_typ* right = pin_at(n, 1000, oy);
    term_typ* j = kind == unmarked ? point_at(n, 0, oy) : junction_at(0, oy);
    zoned_wire(n, j, up, {{0, oy}, {0, oy + 1000}});
    zoned_wire(n, j, right, {{0, oy}, {1000, oy}});
    zoned_wire(n, j, down, {{0, oy}, {0, oy - 1000}});
    if (kind == power) n->flags |= net_flags::kPowerNet;

    untj_all_nets();

    n->flags &= ~net_flags::kPowerNet;
    EXPECT_EQ(j->x, 0);
    EXPECT_EQ(j->y, oy);
    EXPECT_EQ(wires_at(j), 3);
    expect_sound_net();
  }
}

}  // namespace
