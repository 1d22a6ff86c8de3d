// Corner mitres, diagonal pin exits, jog slants, round corners and the
// corner pass on small boards: a changed wire stays connected, keeps its
// clearance, and every shape stays in the zone index once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/compiled_rules.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "rules/regions.h"
#include "route/control/length_limits.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/method_rules.h"
#include "database/rule_record.h"
#include "rules/high_speed_props.h"
#include "route/cleanup/cleanup_fixture.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "runtime/units.h"
#include "support/capture.h"

namespace {

struct corners_test : cleanup_test {
  net_typ* n = b.net("A");
  net_typ* other = b.net("B");

  int32_t saved_inch = pseudo_inch;

  void SetUp() override {
    cleanup_test::SetUp();
    saved_inch = pseudo_inch;
    pseudo_inch = 1000;
    for (int l = 1; l <= 4; ++l) layer_route(l).pitch = 20;
    corner_state() = corner_unit_state{};
    corner_state().zoned = true;
  }
  void TearDown() override {
    corner_state() = corner_unit_state{};
    pseudo_inch = saved_inch;
    // The passes leave the rules of the last wire current; they name a net
    // of this board.
    reset_compiled_rules();
    cleanup_test::TearDown();
  }

  // Every shape of the wire is zoned exactly once and no shape of it is in
  // conflict with anything.
  void expect_sound(wire_typ* w) {
    for (shape_typ* s = w->shape; s; s = s->next) EXPECT_EQ(times_zoned(s), 1) << text(w->shape);
    EXPECT_FALSE(owner_has_conflict(w)) << text(w->shape);
  }
  // The chain runs without a gap from the first terminal to the second.
  static void expect_connected(const wire_typ* w) {
    const shape_typ* s = w->shape;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->xpt, w->termFrom()->x);
    EXPECT_EQ(s->ypt, w->termFrom()->y);
    for (; s->next; s = s->next) EXPECT_TRUE(s->xsize == s->next->xpt && s->ysize == s->next->ypt) << text(w->shape);
    EXPECT_EQ(s->xsize, w->termTo()->x);
    EXPECT_EQ(s->ysize, w->termTo()->y);
  }
  // An L from (0, 0) north to (0, 1000), then east to (1000, 1000), moved
  // right by ox.
  wire_typ* l_wire(int32_t ox = 0) {
    return zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 1000, 1000),
                      {{ox, 0}, {ox, 1000}, {ox + 1000, 1000}});
  }
  // A wire of net N through the points, moved right by ox, between pins at
  // its two ends.
  wire_typ* wire_through(point_list points, int32_t ox = 0) {
    for (auto& p : points) p.first += ox;
    return zoned_wire(n, pin_at(n, points.front().first, points.front().second),
                      pin_at(n, points.back().first, points.back().second), points);
  }
  // The chain as text, moved left by ox.
  static std::string text_at(const shape_typ* first, int32_t ox) {
    shape_typ* copy = nullptr;
    shape_typ** tail = &copy;
    for (const shape_typ* s = first; s; s = s->next) {
      *tail = new_shape(s);
      (*tail)->next = nullptr;
      (*tail)->xpt -= ox, (*tail)->xsize -= ox;
      tail = &(*tail)->next;
    }
    std::string t = text(copy);
    corner_steps::free_chain(copy);
    return t;
  }
};

TEST_F(corners_test, CornerMitreShrinksUntilItKeepsClearance) {
  // Other-net vias inside the corner block the larger mitres; the layer
  // pitch (200 here) is the smallest automatic size.
  struct row {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> obstacles;
    std::string expected;
  } rows[] = {
      {"free corner: the shorter leg halved once (the full leg touches the pads)", {},
       "0,0>0,500:1 0,500>500,1000:5 500,1000>1000,1000:3"},
      {"the half-size mitre blocked", {{250, 750}}, "0,0>0,750:1 0,750>250,1000:5 250,1000>1000,1000:3"},
      {"every size down to the pitch blocked", {{250, 750}, {125, 875}}, "0,0>0,1000:1 0,1000>1000,1000:3"},
  };
  for (int l = 1; l <= 4; ++l) layer_route(l).pitch = 200;
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    for (auto [x, y] : r.obstacles) zone_shape_chain(via_at(other, ox + x, y)->shape);
    wire_typ* w = l_wire(ox);
    corner_state().changes = 0;
    mitre_corners(w, nullptr, false, kAutomaticCornerSize);
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    expect_sound(w);
  }
}

TEST_F(corners_test, CornerSizeIsBoundByTheWireWidth) {
  wire_typ* w = l_wire();
  // A width-bound wire of width 10 takes mitres of at most 7, and never an
  // automatic one.
  mitre_corners(w, nullptr, true, kAutomaticCornerSize);
  EXPECT_EQ(text(w->shape), "0,0>0,1000:1 0,1000>1000,1000:3");
  mitre_corners(w, nullptr, true, 300);
  EXPECT_EQ(text(w->shape), "0,0>0,993:1 0,993>7,1000:5 7,1000>1000,1000:3");
  expect_sound(w);
}

TEST_F(corners_test, SplicingAcceptsReversedShapesAndRefusesStrangers) {
  wire_typ* w = l_wire();
  shape_typ* a = w->shape;
  shape_typ* c = a->next;
  shape_typ* mitre = chain({{0, 900}, {100, 1000}});
  insert_and_adjust_shapes(w, mitre, c, a);
  EXPECT_EQ(text(w->shape), "0,0>0,900:1 0,900>100,1000:5 100,1000>1000,1000:3");
  expect_sound(w);
  // Two shapes that do not follow each other: nothing happens.
  shape_typ* stray = chain({{0, 950}, {50, 1000}});
  insert_and_adjust_shapes(w, stray, a, c);
  EXPECT_EQ(text(w->shape), "0,0>0,900:1 0,900>100,1000:5 100,1000>1000,1000:3");
  delete_shape(stray);
}

TEST_F(corners_test, PinExitLeavesThePadDiagonally) {
  struct row {
    const char* name;
    int32_t bx, by;
    point_list points;
    bool width_bound;
    std::string expected;
  } rows[] = {
      {"square pad: the diagonal starts at the centre", 1000, 100, {{0, 0}, {0, 100}, {1000, 100}}, false,
       "0,0>100,100:5 100,100>1000,100:3"},
      {"width bound: 6 widths (60) is the limit", 1000, 100, {{0, 0}, {0, 100}, {1000, 100}}, true,
       "0,0>0,100:1 0,100>1000,100:3"},
      {"two pads on a 45-degree line: one diagonal", 100, 100, {{0, 0}, {0, 100}, {100, 100}}, false,
       "0,0>100,100:5"},
      {"corner as far from the pad as the second leg is long: left", 1000, 1000, {{0, 0}, {0, 1000}, {1000, 1000}},
       false, "0,0>0,1000:1 0,1000>1000,1000:3"},
  };
  int32_t ox = 0;
  for (row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    for (auto& p : r.points) p.first += ox;
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + r.bx, r.by), r.points);
    corner_state().changes = 0;
    mitre_pin_exits(w, nullptr, r.width_bound);
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    expect_sound(w);
  }
}

TEST_F(corners_test, PinExitThatWouldConflictIsNotMade) {
  wire_typ* w =
      zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 1000, 100), {{0, 0}, {0, 100}, {1000, 100}});
  zone_shape_chain(via_at(other, 50, 50)->shape);
  mitre_pin_exits(w, nullptr, false);
  EXPECT_EQ(text(w->shape), "0,0>0,100:1 0,100>1000,100:3");
  expect_sound(w);
}

TEST_F(corners_test, JogsAreCutByCentredDiagonals) {
  corner_state().slant_limit = 100;
  // A jog of 20 east between two runs north.
  wire_typ* w = zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 20, 1000), {{0, 0}, {0, 500}, {20, 500}, {20, 1000}});
  shape_typ* q = w->shape;
  shape_typ* out = nullptr;
  ASSERT_EQ(mitre_jog(q, q->next, q->next->next, w, false, &out), 1);
  EXPECT_EQ(text(out), "0,0>0,490:1 0,490>20,510:5 20,510>20,1000:1");
  corner_steps::free_chain(out);
  // Width bound with width 10: no jog longer than 10 is slanted.
  EXPECT_EQ(slant_segment(q, q->next, q->next->next, w, true, &out), 0);
  EXPECT_EQ(out, nullptr);
  // slant_wire slants it in place and leaves the wire turned round.
  term_typ* first = w->termFrom();
  slant_wire(w, nullptr, false);
  EXPECT_EQ(w->termTo(), first);
  expect_connected(w);
  expect_sound(w);
  EXPECT_NE(text(w->shape).find(":6"), std::string::npos) << text(w->shape);
}

TEST_F(corners_test, RoundCornersNeedRoomForTheRadius) {
  corner_state().round_radius = 50;
  struct row {
    int32_t second_leg;
    bool rounded;
  } rows[] = {{120, true}, {90, false}};
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.second_leg);
    ox += 10000;
    // The second leg is not the last segment: half of it must reach the radius.
    const int32_t x2 = ox + r.second_leg;
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, x2, 1000), {{ox, 0}, {ox, 500}, {x2, 500}, {x2, 1000}});
    corner_state().changes = 0;
    round_corners(w, nullptr);
    EXPECT_EQ(w->shape->next->dir() == 12, r.rounded) << text(w->shape);
    expect_connected(w);
  }
}

TEST_F(corners_test, CornerWireLeavesFixedWiresAndRightAngleModeAlone) {
  wire_typ* w = l_wire();
  set_corner_mode(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(corner_wire(w, true, false, kAutomaticCornerSize), 0);
  set_corner_mode(corner_flags::kDiagonal | corner_flags::kBend, 0, 0, 300, 300, 0);
  w->setProtectedMark(true);
  EXPECT_EQ(corner_wire(w, true, false, 300), 0);
  w->setProtectedMark(false);
  corner_state().layers = {2};
  EXPECT_EQ(corner_wire(w, true, false, 300), 0);
  corner_state().layers.clear();
  EXPECT_EQ(text(w->shape), "0,0>0,1000:1 0,1000>1000,1000:3");
  EXPECT_GT(corner_wire(w, true, false, 300), 0);
  expect_connected(w);
  expect_sound(w);
}

// Before it turns corners the pass cuts a wire's notch at its mouth, and
// counts the wire among those it changed.
TEST_F(corners_test, CornerPassCutsNotchesFirst) {
  wire_typ* w = zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 300, 1000),
                           {{0, 0}, {400, 0}, {400, 60}, {300, 60}, {300, 1000}});
  set_corner_mode(corner_flags::kMiter, 0, 0, 0, 0, 0);
  output_capture capture;
  run_corner_pass();
  const std::string out = capture.out() + capture.err();
  EXPECT_EQ(text(w->shape).find("400,"), std::string::npos) << text(w->shape);
  EXPECT_EQ(out.find("Corners changed 0"), std::string::npos) << out;
  expect_connected(w);
  expect_sound(w);
}

TEST_F(corners_test, CornerPassMitresAndEndsInRightAngleMode) {
  wire_typ* w = l_wire();
  // A neighbour wire of another net just inside the corner.
  term_typ* near_end = pin_at(other, 100, 700);
  zone_shape_chain(near_end->shape);
  zoned_wire(other, pin_at(other, 100, 0), near_end, {{100, 0}, {100, 700}});
  set_corner_mode(corner_flags::kMiter | corner_flags::kPin | corner_flags::kSlant | corner_flags::kBend |
                      corner_flags::kTjunction,
                  0, 0, 0, 0, 0);
  corner_state().multi_pass = true;
  output_capture capture;
  run_corner_pass();
  const std::string err = capture.out() + capture.err();
  EXPECT_EQ(corner_state().mode, 0);
  EXPECT_NE(err.find("Corners changed"), std::string::npos) << err;
  EXPECT_NE(err.find("90 degree wire corners are preferred."), std::string::npos) << err;
  // Cut across the corner (the wire was turned round by the jog stage).
  EXPECT_NE(text(w->shape).find(":6"), std::string::npos) << text(w->shape);
  expect_connected(w);
  expect_sound(w);
}

}  // namespace

namespace {

// The wire's own from-to guide and, with a maximum, a net length rule over
// it; the rule records go into the list for the test to free.
void put_length_rule(net_typ* m, wire_typ* w, int32_t max, std::vector<rule_typ*>& rules) {
  guide_typ* g = add_guide(m, w->termFrom(), w->termTo());
  g->flags |= guide_flags::kFromTo;
  push_link(&g->path, w);
  w->guide = g;
  if (max <= 0) return;
  m->own_rule = clone_rule(nullptr);
  rules.push_back(m->own_rule);
  method_limits l;
  l.max = max;
  hs_rule_store(m->own_rule, METHOD_LENGTH, SLOT_NET, l, 3);
}

}  // namespace

namespace {

TEST_F(corners_test, UnmiterTurnsDiagonalPiecesBackIntoRightAngles) {
  struct row {
    const char* name;
    point_list points;
    std::vector<std::pair<int32_t, int32_t>> obstacles;
    std::string expected;
  } rows[] = {
      {"one leg", {{0, 0}, {0, 100}, {50, 150}}, {}, "0,0>0,150:1 0,150>50,150:3"},
      {"a mitre", {{0, 0}, {0, 900}, {100, 1000}, {1000, 1000}}, {}, "0,0>0,1000:1 0,1000>1000,1000:3"},
      {"a diagonal jog", {{0, 0}, {0, 500}, {100, 600}, {100, 1000}}, {},
       "0,0>0,550:1 0,550>100,550:3 100,550>100,1000:1"},
      {"one diagonal: horizontal first", {{0, 0}, {300, 300}}, {}, "0,0>300,0:3 300,0>300,300:1"},
      {"one diagonal: vertical first when horizontal is blocked", {{0, 0}, {300, 300}}, {{200, 0}},
       "0,0>0,300:1 0,300>300,300:3"},
  };
  int32_t ox = 0;
  for (row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    for (auto& p : r.points) p.first += ox;
    for (auto [x, y] : r.obstacles) zone_shape_chain(via_at(other, ox + x, y)->shape);
    wire_typ* w = zoned_wire(n, pin_at(n, r.points.front().first, r.points.front().second),
                             pin_at(n, r.points.back().first, r.points.back().second), r.points);
    EXPECT_GT(unmiter_wire(w), 0);
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    expect_sound(w);
  }
}

TEST_F(corners_test, UnmiterPassUndoesTheCornerMitres) {
  wire_typ* w = l_wire();
  mitre_corners(w, nullptr, false, 300);
  ASSERT_EQ(text(w->shape), "0,0>0,700:1 0,700>300,1000:5 300,1000>1000,1000:3");
  output_capture quiet;
  run_unmiter_pass(10);
  EXPECT_EQ(text(w->shape), "0,0>0,1000:1 0,1000>1000,1000:3");
  expect_sound(w);
}

// A wire already longer than its length rule's maximum keeps its mitres:
// taking them out would lengthen it further.  Others lose them.
TEST_F(corners_test, UnmiterLeavesAWireLongerThanItsMaximumAsItIs) {
  register_methods();
  reset_method_rule_marks();
  struct row {
    const char* name;
    int32_t max;  // 0: no rule
    bool unmitered;
  };
  const std::string mitred = "0,0>0,700:1 0,700>300,1000:5 300,1000>1000,1000:3";
  std::vector<rule_typ*> rules;
  int32_t ox = 0;
  for (const row r : {row{"no rule", 0, true}, row{"room to spare", 5000, true}, row{"already too long", 1500, false}}) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    net_typ* m = b.net(r.name);
    wire_typ* w = zoned_wire(m, pin_at(m, ox, 0), pin_at(m, ox + 1000, 1000), {{ox, 0}, {ox, 1000}, {ox + 1000, 1000}});
    mitre_corners(w, nullptr, false, 300);
    ASSERT_EQ(text_at(w->shape, ox), mitred);
    put_length_rule(m, w, r.max, rules);
    {
      output_capture quiet;
      setup_length_rules();
      run_unmiter_pass(10);
    }
    EXPECT_EQ(text_at(w->shape, ox), r.unmitered ? "0,0>0,1000:1 0,1000>1000,1000:3" : mitred);
    m->own_rule = nullptr;
    reset_length_rule_state();
    reset_constraint_model();
  }
  for (rule_typ* rule : rules) destroy_rule(rule);
  reset_method_rule_marks();
}

}  // namespace

namespace {

// The corner pass holds the mitres of some wires to their own width: a
// wire that runs through a rule region (however small the region) and a
// wire the elongation lengthened; other wires take the size asked for.
TEST_F(corners_test, CornerPassBindsWiresInRuleRegionsAndElongatedWiresToTheirWidth) {
  struct row {
    const char* name;
    box_typ region;  // empty: none
    bool lengthened;
    std::string expected;
  };
  const std::string bound = "0,0>0,993:1 0,993>7,1000:5 7,1000>1000,1000:3";
  const row rows[] = {
      {"a free wire", {}, false, "0,0>0,700:1 0,700>300,1000:5 300,1000>1000,1000:3"},
      {"a region over the corner", {-50, 950, 50, 1050}, false, bound},
      {"a region narrower than the wire on its first leg", {-2, 400, 2, 404}, false, bound},
      {"a region beside the wire", {200, 200, 400, 400}, false,
       "0,0>0,700:1 0,700>300,1000:5 300,1000>1000,1000:3"},
      {"an elongated wire", {}, true, bound},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    wire_typ* w = l_wire(ox);
    if (r.lengthened) w->shape->setLengthen(true);
    rule_region* region = nullptr;
    if (r.region.xhi > r.region.xlo) {
      region = new_region("bound");
      ASSERT_EQ(rule_region_list, region) << "the board's only region";
      region->shapes = create_rect_shape(region, OBJ_REGION, ox + r.region.xlo, r.region.ylo, ox + r.region.xhi,
                                         r.region.yhi, 1, 1);
    }
    set_corner_mode(corner_flags::kMiter | corner_flags::kBend, 0, 0, 300, 300, 0);
    {
      output_capture capture;
      run_corner_pass();
    }
    if (region) {
      rule_region_list = region->next;
      delete_region(region);
    }
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    expect_sound(w);
  }
}

}  // namespace

namespace {

TEST_F(corners_test, CornerKindsTellOrthogonalCornersFromMitres) {
  struct row {
    const char* name;
    point_list points;
    int orthogonal, mitres;
    int32_t first_height;  // the leg of the first corner, when it is a mitre
  } rows[] = {
      {"a right angle", {{0, 0}, {0, 1000}, {1000, 1000}}, 1, 0, 0},
      {"a mitred right angle", {{0, 0}, {0, 700}, {300, 1000}, {1000, 1000}}, 0, 1, 300},
      {"a slanted jog between parallel runs is no mitre", {{0, 0}, {0, 500}, {300, 800}, {300, 1500}}, 0, 0, 0},
      {"two mitres", {{0, 0}, {0, 700}, {300, 1000}, {1000, 1000}, {1200, 1200}, {1200, 2000}}, 0, 2, 300},
      {"a straight run", {{0, 0}, {0, 1000}}, 0, 0, 0},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    wire_typ* w = wire_through(r.points, ox);
    EXPECT_EQ(count_corner_kinds(w, 1), r.orthogonal);
    EXPECT_EQ(count_corner_kinds(w, 2), r.mitres);
    EXPECT_EQ(count_corner_kinds(w, 3), r.orthogonal + r.mitres);
    EXPECT_EQ(count_corner_kinds(w, 4), 0);
    shape_typ* before = nullptr;
    int found = 0;
    for (shape_typ* c = first_corner(w, &before); c; c = next_corner(w, c, &before)) {
      if (found == 0) EXPECT_EQ(bump_height(c), r.first_height);
      EXPECT_EQ(before ? before->next : w->shape, c) << "the segment before the corner";
      ++found;
    }
    EXPECT_EQ(found, r.orthogonal + r.mitres);
  }
}

// The mitre (0, 700)-(300, 1000) of an L grown on both legs.
TEST_F(corners_test, GrowingAMitreKeepsToTheStartSizeAndToClearance) {
  struct row {
    const char* name;
    int32_t amount;
    int32_t start_size;
    std::vector<std::pair<int32_t, int32_t>> obstacles;
    bool grown;
    std::string expected;
  } rows[] = {
      {"grown by the amount", 100, 500, {}, true, "0,0>0,600:1 0,600>400,1000:5 400,1000>1000,1000:3"},
      {"held to the start size", 400, 500, {}, true, "0,0>0,500:1 0,500>500,1000:5 500,1000>1000,1000:3"},
      {"already at the start size", 100, 300, {}, false, "0,0>0,700:1 0,700>300,1000:5 300,1000>1000,1000:3"},
      {"shrunk, not below the smallest size", -400, 500, {}, true,
       "0,0>0,900:1 0,900>100,1000:5 100,1000>1000,1000:3"},
      {"another net's vias on every try", 100, 500, {{200, 800}, {190, 810}, {180, 820}, {170, 830}, {160, 840}},
       false,
       "0,0>0,700:1 0,700>300,1000:5 300,1000>1000,1000:3"},
      {"a via on the largest try only: the next smaller one is taken", 100, 500, {{200, 800}}, true,
       "0,0>0,620:1 0,620>380,1000:5 380,1000>1000,1000:3"},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    for (auto [x, y] : r.obstacles) zone_shape_chain(via_at(other, ox + x, y)->shape);
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 1000, 1000),
                             {{ox, 0}, {ox, 700}, {ox + 300, 1000}, {ox + 1000, 1000}});
    corner_state().start_size = r.start_size;
    corner_state().smallest_size = 100;
    EXPECT_EQ(grow_mitre_by(w->shape, w, nullptr, r.amount), r.grown);
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    for (shape_typ* s = w->shape; s; s = s->next) EXPECT_EQ(times_zoned(s), 1);
  }
}

// A cut that would leave one resolution step of a leg behind takes that
// step too: the editor would take the step for a wire of its own.  Each
// wire runs north from a pin, east, then north again to a pin.
TEST_F(corners_test, ACutTakesTheOneStepItWouldLeaveOfALeg) {
  struct row {
    const char* name;
    point_list points;
    bool grow;  // grow the wire's mitre by 299, else mitre its first corner at size 300
    std::string expected;
  } rows[] = {
      {"a mitre one step short of the second leg's end", {{0, 0}, {0, 1000}, {301, 1000}, {301, 2000}}, false,
       "0,0>0,699:1 0,699>301,1000:5 301,1000>301,2000:1"},
      {"a mitre well short of it stays as large as asked", {{0, 0}, {0, 1000}, {400, 1000}, {400, 2000}}, false,
       "0,0>0,700:1 0,700>300,1000:5 300,1000>400,1000:3 400,1000>400,2000:1"},
      {"a grown mitre one step short of the second leg's end",
       {{0, 0}, {0, 700}, {300, 1000}, {600, 1000}, {600, 2000}}, true,
       "0,0>0,400:1 0,400>600,1000:5 600,1000>600,2000:1"},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    wire_typ* w = wire_through(r.points, ox);
    corner_state().start_size = 1000;
    corner_state().smallest_size = 100;
    corner_state().changes = 0;
    if (r.grow) {
      EXPECT_TRUE(grow_mitre_by(w->shape, w, nullptr, 299));
      tidy_changed_wire(w, true, tidy_form::with_merge);
    } else {
      mitre_corners(w, nullptr, false, 300);
    }
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    expect_sound(w);
  }
}

// A wire longer than its maximum grows its mitres until it fits; others
// keep theirs as they are.
TEST_F(corners_test, OverlongWireIsShortenedByGrowingItsMitres) {
  register_methods();
  reset_method_rule_marks();
  struct row {
    const char* name;
    int32_t max;  // 0: no rule
    bool two_mitres;
    bool meander;  // the first leg is a turn the elongation added
    bool shortened;
  } rows[] = {
      {"no rule", 0, true, false, false},
      {"within its maximum", 5000, true, false, false},
      {"too long with two mitres", 2930, true, false, true},
      {"too long without a mitre", 1500, false, false, false},
      {"too long, but the mitre is a meander's", 2930, true, true, false},
  };
  // Mitres of leg 300 at (0, 700) and (1000, 1000): 2948.5 long, 2100
  // orthogonal and two diagonals of 424.3.
  const auto length_of = [](const wire_typ* w) {
    double sum = 0;
    for (const shape_typ* s = w->shape; s; s = s->next) sum += std::hypot(s->xsize - s->xpt, s->ysize - s->ypt);
    return sum;
  };
  std::vector<rule_typ*> rules;
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    net_typ* m = b.net(r.name);
    point_list points = r.two_mitres ? point_list{{0, 0}, {0, 700}, {300, 1000}, {1000, 1000}, {1300, 1300}, {1300, 2000}}
                                     : point_list{{0, 0}, {0, 1000}, {1000, 1000}};
    for (auto& p : points) p.first += ox;
    wire_typ* w = zoned_wire(m, pin_at(m, points.front().first, points.front().second),
                             pin_at(m, points.back().first, points.back().second), points);
    if (r.meander) w->shape->setLengthen(true), w->shape->next->next->setLengthen(true);
    const std::string before = text_at(w->shape, ox);
    const double length_before = length_of(w);
    put_length_rule(m, w, r.max, rules);
    corner_state().start_size = 500;
    corner_state().smallest_size = 100;
    {
      output_capture quiet;
      setup_length_rules();
      shorten_wire_by_mitres(w);
    }
    if (r.shortened) {
      EXPECT_LE(length_of(w), r.max) << text_at(w->shape, ox);
      EXPECT_LT(length_of(w), length_before);
      shape_typ* c = nullptr;
      int mitres = 0;
      for (shape_typ* s = first_corner(w, &c); s; s = next_corner(w, s, &c)) {
        EXPECT_GT(bump_height(s), 300) << "each mitre takes its share";
        ++mitres;
      }
      EXPECT_EQ(mitres, 2);
    } else {
      EXPECT_EQ(text_at(w->shape, ox), before);
    }
    expect_connected(w);
    expect_sound(w);
    m->own_rule = nullptr;
    reset_length_rule_state();
    reset_constraint_model();
  }
  for (rule_typ* rule : rules) destroy_rule(rule);
  reset_method_rule_marks();
}

// A jog of two mitres running the same way with a short straight piece
// between them: the growth steps by sizes that seldom meet the piece's
// length, so the jog stays; the jog take-up grows the first mitre by the
// piece's length exactly and the two diagonals become one.
TEST_F(corners_test, TheJogTakeUpJoinsTwoMitresAcrossAShortPiece) {
  struct row {
    const char* name;
    bool taking_jogs;
    int32_t size;
    std::string expected;
  } rows[] = {
      {"growth by size: 400 runs past the piece of 30", false, 500,
       "0,0>1000,0:3 1000,0>1100,100:5 1100,100>1100,130:1 1100,130>1200,230:5 1200,230>2000,230:3"},
      {"growth by size: 50 still runs past it", false, 150,
       "0,0>1000,0:3 1000,0>1100,100:5 1100,100>1100,130:1 1100,130>1200,230:5 1200,230>2000,230:3"},
      {"take-up: the piece goes, one diagonal", true, 500, "0,0>970,0:3 970,0>1200,230:5 1200,230>2000,230:3"},
      {"take-up asks for no more than the size", true, 120,
       "0,0>1000,0:3 1000,0>1100,100:5 1100,100>1100,130:1 1100,130>1200,230:5 1200,230>2000,230:3"},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    wire_typ* w = wire_through({{0, 0}, {1000, 0}, {1100, 100}, {1100, 130}, {1200, 230}, {2000, 230}}, ox);
    corner_state().taking_jogs = r.taking_jogs;
    grow_mitres(w, r.size);
    corner_state().taking_jogs = false;
    EXPECT_EQ(text_at(w->shape, ox), r.expected);
    expect_connected(w);
    expect_sound(w);
  }
}

}  // namespace
