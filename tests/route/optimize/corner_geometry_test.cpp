#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "checks/corner_geometry.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "runtime/controls.h"
#include "support/design_builder.h"

namespace {

// A free-standing PATH segment (not owned, not zoned).
struct segment {
  shape_typ* s;
  segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir = 0, int layer = 1)
      : s(create_path_shape(nullptr, OBJ_WIRE, x1, y1, x2, y2, 10, dir, layer)) {
    if (dir) s->setDir(dir);
  }
  ~segment() { delete_shape(s); }
  segment(const segment&) = delete;
  segment& operator=(const segment&) = delete;
};

TEST(corner_geometry, LineCoordinatesTruncateTowardZero) {
  segment sloped(0, 0, 10, 3);
  EXPECT_EQ(seg_y_at_x(sloped.s, 7), 2);    // 2.1
  EXPECT_EQ(seg_y_at_x(sloped.s, -7), -2);  // -2.1
  EXPECT_EQ(seg_x_at_y(sloped.s, 2), 6);    // 6.67
  segment flat(5, 4, 90, 4);
  EXPECT_EQ(seg_x_at_y(flat.s, 1000), 5);
  EXPECT_EQ(seg_y_at_x(flat.s, -1000), 4);
  segment upright(5, 4, 5, 90);
  EXPECT_EQ(seg_x_at_y(upright.s, 1000), 5);
  EXPECT_EQ(seg_y_at_x(upright.s, 77), 4);
}

TEST(corner_geometry, VCutPointLiesOnTheOtherArm) {
  // Arms ending at (10, 10) and (20, 5) from the V at the origin.
  segment first(10, 10, 0, 0), second(0, 0, 20, 5);
  int32_t x = 0, y = 0;
  ASSERT_EQ(v_cut_point(first.s, second.s, &x, &y), 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 2);
  // Both far ends below the V, on opposite sides in x: cut at the higher y.
  segment down1(-10, -30, 0, 0), down2(0, 0, 20, -10);
  ASSERT_EQ(v_cut_point(down1.s, down2.s, &x, &y), 0);
  EXPECT_EQ(y, -10);
  EXPECT_EQ(x, -3);  // -3.33 on the first arm
  // Far ends on different sides in both x and y: no cut.
  segment a(-10, 10, 0, 0), b(0, 0, 10, -10);
  EXPECT_EQ(v_cut_point(a.s, b.s, &x, &y), 1);
}

TEST(corner_geometry, ShortUTurnTellsZStepsFromUTurns) {
  set_design_layers(2);
  layer_route(1).pitch = 30;
  struct row {
    int32_t ax, ay, bx, by, cx, cy, dx, dy, limit;
    int expected;
  };
  const std::vector<row> rows = {
      {0, 0, 10, 0, 10, 500, 20, 500, 1000, 0},  // Z step: never short
      {0, 0, 10, 0, 10, 50, 0, 50, 100, 1},      // U-turn shorter than the limit
      {0, 0, 10, 0, 10, 100, 0, 100, 100, 0},    // exactly the limit is not short
      {0, 0, 10, 0, 10, 59, 0, 59, 0, 1},        // limit 0: twice the pitch (60)
      {0, 0, 10, 0, 10, 60, 0, 60, 0, 0},
      {0, 0, 10, 0, 20, 10, 30, 10, 1000, 1},    // a slanted middle counts as blocked
  };
  for (const row& r : rows)
    EXPECT_EQ(short_u_turn(1, r.ax, r.ay, r.bx, r.by, r.cx, r.cy, r.dx, r.dy, r.limit), r.expected)
        << r.bx << "," << r.by << " to " << r.cx << "," << r.cy << " limit " << r.limit;
}

TEST(corner_geometry, DirectionTables) {
  EXPECT_EQ(corner_table(DIR_N, DIR_E), 5);
  EXPECT_EQ(corner_table(DIR_W, DIR_S), 6);
  EXPECT_EQ(corner_table(DIR_N, DIR_NE), 3);
  EXPECT_EQ(corner_table(DIR_N, DIR_S), -1);
  EXPECT_EQ(corner_arc_table(DIR_N, DIR_E), 12);
  EXPECT_EQ(corner_arc_table(DIR_N, DIR_NE), 3);
  segment n(0, 0, 0, 10, DIR_N), ne(0, 10, 5, 15, DIR_NE), e(0, 10, 10, 10, DIR_E);
  EXPECT_EQ(is_mitre_leg(n.s, ne.s), 1);
  EXPECT_EQ(is_mitre_leg(ne.s, n.s), 1);
  EXPECT_EQ(is_mitre_leg(n.s, e.s), 0);
  segment east(0, 0, 10, 0), west(10, 5, 0, 5), also_east(0, 5, 10, 5), south(0, 10, 0, 0);
  EXPECT_EQ(antiparallel_side(east.s, west.s), 3);
  EXPECT_EQ(antiparallel_side(west.s, east.s), 4);
  EXPECT_EQ(antiparallel_side(n.s, south.s), 1);
  EXPECT_EQ(antiparallel_side(east.s, also_east.s), 0);
  // Sloped segments count by the senses of their extents.
  segment up_right(0, 0, 10, 10), down_right(10, 10, 20, 5), up_left(10, 10, 0, 20);
  EXPECT_EQ(antiparallel_side(up_right.s, down_right.s), 1);
  EXPECT_EQ(antiparallel_side(up_right.s, up_left.s), 3);
}

class wire_tidy_test : public testing::Test {
 protected:
  design_builder b{2};
  net_typ* net = b.net("N");
  term_typ* from = design_builder::point(net, XYZ, 0, 0);
  term_typ* to = design_builder::point(net, XYZ, 100, 0);
  std::vector<int> dirs(const wire_typ* w) {
    std::vector<int> out;
    for (const shape_typ* s = w->shape; s; s = s->next) out.push_back(s->dir());
    return out;
  }
  // The tidy-up checks the runs it moves, which builds the zone indexes over
  // this board's bounds; the boards of later tests build their own.
  bool zones_built = route_zone_index()->built();
  void TearDown() override {
    if (zones_built) return;
    for (ZoneIndex* z : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                         marker_zone_index()})
      z->destroy();
  }
};

TEST_F(wire_tidy_test, ZeroLengthSegmentsGoButALoneOneStays) {
  wire_typ* w = b.wire(net, from, to, 1, 10, {{0, 0}, {0, 0}, {50, 0}, {50, 0}, {100, 0}});
  remove_zero_length_segments(w);
  int count = 0;
  for (shape_typ* s = w->shape; s; s = s->next, ++count) EXPECT_FALSE(s->xpt == s->xsize && s->ypt == s->ysize);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(w->shape->xpt, 0);
  wire_typ* dot = b.wire(net, from, to, 1, 10, {{0, 0}, {0, 0}});
  remove_zero_length_segments(dot);
  ASSERT_NE(dot->shape, nullptr);
  EXPECT_EQ(dot->shape->next, nullptr);
}

TEST_F(wire_tidy_test, DirectionCheckRecodesWrongCodesAndKeepsAllAngle) {
  wire_typ* w = b.wire(net, from, to, 1, 10, {{0, 0}, {50, 0}, {100, 0}});
  w->shape->setDir(DIR_N);  // runs east
  EXPECT_EQ(check_wire_segment_directions(w), 1);
  EXPECT_EQ(dirs(w), (std::vector<int>{DIR_E, DIR_E}));
  wire_typ* odd = b.wire(net, from, to, 1, 10, {{0, 0}, {100, 7}});
  odd->shape->setDir(DIR_ALL_ANGLE);
  EXPECT_EQ(check_wire_segment_directions(odd), 0);
  EXPECT_EQ(odd->shape->dir(), DIR_ALL_ANGLE);
}

// Asked to inspect direction errors, the check shows the connection of a
// wire whose codes it repairs, and of no other.
TEST_F(wire_tidy_test, InspectedDirectionErrorShowsTheWiresConnection) {
  struct shown {
    term_typ* from;
    term_typ* to;
    std::string caption;
  };
  static std::vector<shown> seen;
  seen.clear();
  set_direction_error_display([](term_typ* f, term_typ* t, const char* caption) { seen.push_back({f, t, caption}); });
  const int kept = get_ctrl_value("inspect_direction_error");
  wire_typ* sound = b.wire(net, from, to, 1, 10, {{0, 0}, {100, 0}});
  wire_typ* wrong = b.wire(net, from, to, 1, 10, {{0, 0}, {100, 0}});
  wrong->shape->setDir(DIR_S);
  check_wire_segment_directions(wrong);  // not asked: nothing shown
  wrong->shape->setDir(DIR_S);
  set_ctrl_value("inspect_direction_error", 1);
  check_wire_segment_directions(sound);
  check_wire_segment_directions(wrong);
  set_ctrl_value("inspect_direction_error", kept);
  set_direction_error_display(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].from, from);
  EXPECT_EQ(seen[0].to, to);
  EXPECT_EQ(seen[0].caption, "direction_error");
  EXPECT_EQ(wrong->shape->dir(), DIR_E);
}

TEST_F(wire_tidy_test, RoundingStepsGoWithoutLeavingWhatTheWireJoins) {
  // P is a pin whose square pad reaches 100 units round (0, 0), V a via at
  // (1000, 0); the other ends are tees where the paths end.
  using points = std::vector<std::pair<int32_t, int32_t>>;
  padstack_typ* pad = b.smd_pad("pad", 100);
  image_typ* image = b.image("one");
  b.image_pin(image, "1", 0, 0, pad);
  term_typ* p = b.connect(net, b.component("P", image, 0, 0), "1");
  term_typ* v = b.via(net, 1000, 0, b.through_pad("via", 50));
  term_typ* east = design_builder::point(net, XYZ, 1000, 1);
  term_typ* west = design_builder::point(net, XYZ, 0, 1);
  term_typ* high = design_builder::point(net, XYZ, 0, 500);
  term_typ* top = design_builder::point(net, XYZ, 1, 1000);
  term_typ* tee = design_builder::point(net, XYZ, 1001, 1000);
  struct row {
    const char* what;
    term_typ* from;
    term_typ* to;
    points path, expected;
  } rows[] = {
      {"a last step onto the pad goes", east, p, {{1000, 1}, {0, 1}, {0, 0}}, {{1000, 1}, {0, 1}}},
      {"a first step off the pad goes", p, east, {{0, 0}, {0, 1}, {1000, 1}}, {{0, 1}, {1000, 1}}},
      {"a step running on with its neighbour is folded into it", west, top, {{0, 1}, {500, 1}, {501, 1}, {1, 1000}},
       {{0, 1}, {501, 1}, {1, 1000}}},
      // With no other net about, a run beside the step moves over by it: the
      // via keeps its point, the pin's end moves within its pad, the tee
      // stays (where another net's clearance stops the move is the
      // checker's test).
      {"a last step onto the via goes, the run coming onto the via's line", high, v,
       {{0, 500}, {999, 500}, {999, 0}, {1000, 0}}, {{0, 500}, {1000, 500}, {1000, 0}}},
      {"a jog between two runs goes, the run off the pad moving within it", p, top,
       {{0, 0}, {0, 500}, {1, 500}, {1, 1000}}, {{1, 0}, {1, 1000}}},
      // Last, as the via moves: with the run off it onto the line past the
      // step, the tee's run being held at both ends.
      {"a jog between a via and a tee goes, the via moving with its run", v, tee,
       {{1000, 0}, {1000, 500}, {1001, 500}, {1001, 1000}}, {{1001, 0}, {1001, 1000}}},
      {"a jog of two steps is the wire's own", p, top, {{0, 0}, {0, 500}, {2, 500}, {2, 1000}},
       {{0, 0}, {0, 500}, {2, 500}, {2, 1000}}},
  };
  for (const row& r : rows) {
    wire_typ* w = b.wire(net, r.from, r.to, 1, 10, r.path);
    remove_rounding_steps(w);
    points got;
    if (w->shape) got.push_back({w->shape->xpt, w->shape->ypt});
    for (const shape_typ* s = w->shape; s; s = s->next) {
      EXPECT_TRUE(s->next == nullptr || (s->next->xpt == s->xsize && s->next->ypt == s->ysize)) << r.what;
      got.push_back({s->xsize, s->ysize});
    }
    EXPECT_EQ(got, r.expected) << r.what;
  }
}

TEST_F(wire_tidy_test, TidyMergesCollinearSegments) {
  wire_typ* w = b.wire(net, from, to, 1, 10, {{0, 0}, {30, 0}, {30, 0}, {100, 0}});
  tidy_changed_wire(w, false, tidy_form::with_merge);
  ASSERT_NE(w->shape, nullptr);
  EXPECT_EQ(w->shape->next, nullptr);
  EXPECT_EQ(w->shape->xsize, 100);
  EXPECT_EQ(w->shape->dir(), DIR_E);
}

}  // namespace
