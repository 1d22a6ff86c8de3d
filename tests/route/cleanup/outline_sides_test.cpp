// The sides of component outlines and the side a pin leaves its component
// by: outlines drawn as chains of segments, and parts built in code.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/outline_sides.h"
#include "support/design_builder.h"

namespace {

using corner_list = std::vector<std::pair<int32_t, int32_t>>;

// The closed outline through the corners: one segment from each corner to
// the next, the last back to the first.
shape_typ* outline_through(const corner_list& corners) {
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  for (size_t i = 0; i < corners.size(); ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % corners.size()];
    *tail = create_path_shape(nullptr, OBJ_WIRE, a.first, a.second, b.first, b.second, 0, 0, 1);
    tail = &(*tail)->next;
  }
  return head;
}

corner_list reversed(corner_list c) { return corner_list(c.rbegin(), c.rend()); }

// An L: the box (0,0)-(400,300) without its upper right quarter
// (200,150)-(400,300), corners anticlockwise.
const corner_list kEll = {{0, 0}, {400, 0}, {400, 150}, {200, 150}, {200, 300}, {0, 300}};
// An octagon whose four corners are cut at 45 degrees, anticlockwise.
const corner_list kOctagon = {{100, 0}, {300, 0}, {400, 100}, {400, 300}, {300, 400}, {100, 400}, {0, 300}, {0, 100}};

}  // namespace

TEST(OutlineSides, APointIsInsideOutsideOrOnAnOutlineOfStraightAndSlantedSides) {
  const struct {
    const char* what;
    const corner_list* outline;
    int32_t x, y;
    int where;
  } rows[] = {
      {"in the foot of the L", &kEll, 300, 50, 1},
      {"in the cut-away quarter", &kEll, 300, 200, 2},
      {"on the inner vertical side", &kEll, 200, 200, 3},
      {"on the inner horizontal side", &kEll, 300, 150, 3},
      {"level with the inner corner, inside", &kEll, 100, 150, 1},
      {"left of the whole outline", &kEll, -10, 100, 2},
      {"just inside a slanted corner", &kOctagon, 60, 350, 1},
      {"just outside a slanted corner", &kOctagon, 40, 350, 2},
      {"on a slanted side", &kOctagon, 50, 350, 3},
      {"in the middle", &kOctagon, 200, 200, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    for (const bool clockwise : {false, true}) {
      shape_typ* o = outline_through(clockwise ? reversed(*r.outline) : *r.outline);
      const shape_typ* closest = nullptr;
      EXPECT_EQ(point_in_outline(o, r.x, r.y, &closest), r.where) << (clockwise ? "clockwise" : "anticlockwise");
      EXPECT_NE(closest, nullptr);
      EXPECT_EQ(point_inside_outline(o, r.x, r.y), r.where == 1);
    }
  }
}

TEST(OutlineSides, TheNearestStraightSideIsFoundAndABrokenOutlineGivesNone) {
  shape_typ* o = outline_through(kEll);
  const shape_typ* closest = nullptr;
  // Nearer the inner vertical side (x 200) than the bottom (y 0).
  ASSERT_EQ(point_in_outline(o, 180, 250, &closest), 1);
  ASSERT_NE(closest, nullptr);
  EXPECT_EQ(closest->xpt, 200);
  EXPECT_EQ(closest->xsize, 200);

  // A gap between two segments: the outline cannot say what is inside.
  shape_typ* broken = outline_through({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  broken->next->xpt = 110;
  EXPECT_EQ(point_in_outline(broken, 50, 50, &closest), 0);
  EXPECT_EQ(closest, nullptr);
  EXPECT_EQ(point_in_outline(nullptr, 50, 50, &closest), 2);
}

TEST(OutlineSides, TheTurnOfAnOutlineNamesTheSideEachSegmentForms) {
  const corner_list box = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
  const struct {
    const char* what;
    corner_list corners;
    int winding;
  } rows[] = {
      {"box anticlockwise", box, outline_turn::kCounterClockwise},
      {"box clockwise", reversed(box), outline_turn::kClockwise},
      {"L anticlockwise", kEll, outline_turn::kCounterClockwise},
      {"L clockwise", reversed(kEll), outline_turn::kClockwise},
      // The first segment decides: a slanted one cannot.
      {"octagon from a slanted side",
       {{300, 0}, {400, 100}, {400, 300}, {300, 400}, {100, 400}, {0, 300}, {0, 100}, {100, 0}},
       outline_turn::kUndecided},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    shape_typ* o = outline_through(r.corners);
    const int w = outline_winding(o);
    EXPECT_EQ(w, r.winding);
    if (w == outline_turn::kUndecided) continue;
    // Whatever the turn, a segment on the box's low y is its bottom, and so
    // on; the L's inner sides face up (y 150) and right (x 200).
    for (const shape_typ* s = o; s; s = s->next) {
      int expected = 0;
      if (s->ypt == s->ysize) expected = s->ypt == 0 ? outline_side::kBottom : outline_side::kTop;
      else expected = s->xpt == 0 ? outline_side::kLeft : outline_side::kRight;
      EXPECT_EQ(shape_side_code(s, w), expected) << s->xpt << "," << s->ypt << " to " << s->xsize << "," << s->ysize;
    }
  }
}

TEST(OutlineSides, TheBoxOfAnOutlineSpansItsStraightSidesOnly) {
  box_typ b;
  bool orthogonal = true;
  ASSERT_EQ(shape_list_bbox(outline_through(kEll), &b, &orthogonal), 1);
  EXPECT_TRUE(orthogonal);
  EXPECT_EQ(b.xlo, 0);
  EXPECT_EQ(b.ylo, 0);
  EXPECT_EQ(b.xhi, 400);
  EXPECT_EQ(b.yhi, 300);
  ASSERT_EQ(shape_list_bbox(outline_through(kOctagon), &b, &orthogonal), 1);
  EXPECT_FALSE(orthogonal);
  EXPECT_EQ(b.xlo, 0);
  EXPECT_EQ(b.yhi, 400);
  EXPECT_EQ(shape_list_bbox(nullptr, &b, &orthogonal), 0);
  EXPECT_TRUE(outline_is_rectangular(nullptr));
  EXPECT_TRUE(outline_is_rectangular(outline_through({{0, 0}, {10, 0}, {10, 10}, {0, 10}})));
  EXPECT_FALSE(outline_is_rectangular(outline_through(kEll)));
}

namespace {

// A part of four pads on an image box: P1 at the lower left corner, P2 on
// the right edge's middle, P3 above the middle; its centre at (1000, 1000).
struct outline_part_test : ::testing::Test {
  design_builder design{2};
  place_typ* part = nullptr;
  void SetUp() override {
    padstack_typ* pad = design.smd_pad("pad", 10);
    image_typ* image = design.image("BOX");
    design.image_pin(image, "1", -200, -100, pad);
    design.image_pin(image, "2", 200, 0, pad);
    design.image_pin(image, "3", 0, 60, pad);
    design.image_pin(image, "4", 200, 100, pad);
    part = design.component("U1", image, 1000, 1000);
  }
  term_typ* pin(const char* name) { return design.pin(part, name); }
};

}  // namespace

TEST_F(outline_part_test, APinLeavesByTheNearestSideOfItsPartAndTiesAreJoined) {
  const struct {
    const char* pin;
    int sides;
    int32_t coordinate;
  } rows[] = {
      {"1", escape_side::kLeft | escape_side::kBottom, 0},  // a corner: both sides, no single coordinate
      {"2", escape_side::kRight, 1210},
      {"3", escape_side::kTop, 1110},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pin);
    term_typ* t = pin(r.pin);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->shape, nullptr);
    int32_t at = -1;
    EXPECT_EQ(pin_escape_side(t, part, t->shape, &at), r.sides);
    EXPECT_EQ(at, r.coordinate);
    // The power router's reading: a boundary for one side only.
    int32_t boundary = -1;
    bool has_boundary = true;
    EXPECT_EQ(pin_shape_exit_sides(t, part, t->shape, &boundary, &has_boundary), r.sides);
    EXPECT_EQ(has_boundary, r.coordinate != 0);
    EXPECT_EQ(boundary, r.coordinate);
  }
  // Another pin's shape is no shape of this pin.
  int32_t at = -1;
  EXPECT_EQ(pin_escape_side(pin("1"), part, pin("2")->shape, &at), 0);
  EXPECT_EQ(pin_escape_side(pin("1"), nullptr, pin("1")->shape, &at), 0);
  int32_t side = 0;
  EXPECT_EQ(outline_side_coordinate(part, escape_side::kRight, &side), 1);
  EXPECT_EQ(side, 1210);
  EXPECT_EQ(outline_side_coordinate(part, escape_side::kLeft | escape_side::kTop, &side), 0);
}

TEST_F(outline_part_test, AnOutlineThatIsNoBoxSendsThePinOutAcrossItsNearestStraightSide) {
  // An outline notched from above over the pad P3 (x 1000): the notch's
  // floor at y 1040 runs under it, so P3's centre lies outside the body,
  // above the floor; P2 sits inside, nearest the right side at x 1220.
  part->shapes = outline_through({{780, 880},
                                  {1220, 880},
                                  {1220, 1120},
                                  {1050, 1120},
                                  {1050, 1040},
                                  {950, 1040},
                                  {950, 1120},
                                  {780, 1120}});
  const struct {
    const char* pin;
    int sides;
    int32_t coordinate;
  } rows[] = {
      {"2", escape_side::kRight, 1220},
      {"3", escape_side::kTop, 1040},
      // As near the bottom as the left: the first of them in the outline.
      {"1", escape_side::kBottom, 880},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pin);
    term_typ* t = pin(r.pin);
    int32_t at = -1;
    EXPECT_EQ(pin_escape_side(t, part, t->shape, &at), r.sides);
    EXPECT_EQ(at, r.coordinate);
  }
  int32_t side = -5;
  EXPECT_EQ(outline_side_coordinate(part, escape_side::kRight, &side), 1);
  EXPECT_EQ(side, -5);
  // The side boundary of such a part is its box's edge; a pad's is its own.
  const struct {
    int side;
    int32_t part_edge, pad_edge;
  } edges[] = {{escape_side::kLeft, 780, 990},
               {escape_side::kRight, 1220, 1010},
               {escape_side::kBottom, 880, 1050},
               {escape_side::kTop, 1120, 1070}};
  for (const auto& e : edges) {
    SCOPED_TRACE(e.side);
    int32_t at = 0;
    EXPECT_EQ(component_side_boundary(part, e.side, &at), 1);
    EXPECT_EQ(at, e.part_edge);
    EXPECT_EQ(pin_side_boundary(pin("3")->shape, e.side, &at), 1);
    EXPECT_EQ(at, e.pad_edge);
  }
  int32_t at = -7;
  EXPECT_EQ(component_side_boundary(part, escape_side::kLeft | escape_side::kTop, &at), 0);
  EXPECT_EQ(pin_side_boundary(pin("3")->shape, 0, &at), 0);
  EXPECT_EQ(at, -7);
  part->shapes = nullptr;
}

TEST(OutlineSides, APinCentredOnAnOutlineIsJudgedByItsFarEdge) {
  // The pad (190,40)-(230,60) straddles the right side x 200 of the box
  // (0,0)-(200,100) with its centre on it: its high x lies outside.
  shape_typ* o = outline_through({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
  shape_typ* pad = create_path_shape(nullptr, OBJ_WIRE, 190, 50, 230, 50, 20, 0, 1);
  pad->set(190, 40, 210, 60);
  const shape_typ* closest = nullptr;
  EXPECT_EQ(shape_escape_polygon_dir(o, pad, &closest), escape_side::kRight);
  ASSERT_NE(closest, nullptr);
  EXPECT_EQ(closest->xpt, 200);
}

TEST_F(outline_part_test, TheNearestEdgeOfAnotherPartIsFoundLookingOutOfTheBox) {
  design_builder::zone_test_board();
  image_typ* image = design.image("BODY");
  place_typ* near = design.component("U2", image, 1500, 1000);
  place_typ* far = design.component("U3", image, 1900, 1000);
  // Each part's outline, zoned as its body: U1's own box, U2 from x 1400,
  // U3 from x 1800, all between y 900 and 1100.
  std::vector<shape_typ*> zoned;
  auto body = [&](place_typ* c, int32_t xlo, int32_t xhi) {
    c->shapes = outline_through({{xlo, 900}, {xhi, 900}, {xhi, 1100}, {xlo, 1100}});
    for (shape_typ* s = c->shapes; s; s = s->next) {
      s->setComponent(c);
      EXPECT_TRUE(zone_add_shape(s));
      zoned.push_back(s);
    }
  };
  body(part, 790, 1210);
  body(near, 1400, 1600);
  body(far, 1800, 2000);
  const struct {
    const char* what;
    box_typ box;
    int side;
    int32_t edge;
  } rows[] = {
      {"to the right of U1: U2's left edge before U3's", {1210, 950, 2100, 1050}, escape_side::kRight, 1400},
      {"to the left of U3: U2's right edge, not U3 behind the box", {1500, 950, 1800, 1050}, escape_side::kLeft,
       1600},
      {"a box that meets another part, any side", {1210, 950, 1450, 1050}, 0, 1},
      {"a box that meets U1 only", {1000, 950, 1300, 1050}, 0, 0},
      {"a box without height", {1210, 1000, 2100, 1000}, escape_side::kRight, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(nearest_component_edge(part, r.box.xlo, r.box.ylo, r.box.xhi, r.box.yhi, r.side), r.edge);
  }
  for (shape_typ* s : zoned) unzone_shape(s);
  for (place_typ* c : {part, near, far}) c->shapes = nullptr;
}
