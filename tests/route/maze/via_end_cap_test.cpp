// End caps of vias: the overhang of a via's metal along the wires that
// leave it or along the long side of its array, and the minimum metal area
// of a layer, each short one marked over the via's pad.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "checks/conflict_markers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/maze/via_end_caps.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kX = 5000, kY = 5000;

class via_end_cap_test : public testing::Test {
 protected:
  void SetUp() override {
    builder = std::make_unique<design_builder>(3);
    design_builder::zone_test_board();
    net = builder->net("N1");
    pad = builder->padstack("CAP", 20, {{1, 1}, {3, 3}});
    pad->end_cap = new end_cap_rule_typ;
    end_cap_row_typ row;
    row.cut_layer = 2;
    row.metal[0] = 1, row.metal[1] = 3;
    pad->end_cap->rows.push_back(row);
  }
  void TearDown() override {
    adopt_running_markers();
    remove_all_conflict_markers();
    for (shape_typ* s : zoned) unzone_shape(s);
    free_end_cap_entries(list);
    builder.reset();
  }
  end_cap_row_typ& row() { return pad->end_cap->rows.front(); }
  // Each count starts from no markers: those of the count before go first.
  static void drop_markers() {
    adopt_running_markers();
    remove_all_conflict_markers();
  }
  term_typ* via(double rotation = 0.0) {
    term_typ* v = builder->via(net, kX, kY, pad);
    v->init(kX, kY, 1, 3, rotation);
    zone(v->shape);
    return v;
  }
  void zone(shape_typ* chain) {
    for (shape_typ* s = chain; s; s = s->next) zone_add_shape(s), zoned.push_back(s);
  }
  // A wire of the net on the layer from the via's point to the other point.
  void wire_to(int layer, int32_t x, int32_t y, int32_t width = 10) {
    term_typ* a = design_builder::point(net, XYZ, kX, kY);
    term_typ* b = design_builder::point(net, XYZ, x, y);
    zone(builder->wire(net, a, b, layer, width, {{kX, kY}, {x, y}})->shape);
  }
  int check(int modes, std::vector<min_area_layer> areas = {}) {
    free_end_cap_entries(list);
    list = new_end_cap_entry(pad->end_cap, modes, std::move(areas));
    return check_via_end_cap(list, the_via, false);
  }
  // The marker's growth beyond the pad (20 a side) on each axis.
  static std::pair<int32_t, int32_t> growth(const conflict_marker* m) {
    return {kX - 20 - m->shape.xlo, kY - 20 - m->shape.ylo};
  }

  std::unique_ptr<design_builder> builder;
  net_typ* net = nullptr;
  padstack_typ* pad = nullptr;
  term_typ* the_via = nullptr;
  end_cap_entry* list = nullptr;
  std::vector<shape_typ*> zoned;
};

TEST_F(via_end_cap_test, TheLargerOverhangIsWantedAlongTheWiresThatLeaveTheVia) {
  row().required[0][0] = 30, row().required[0][1] = 10;
  struct overhang_case {
    const char* what;
    double rotation;
    int32_t has_x, has_y;
    int markers;
    int32_t grow_x, grow_y;
  };
  const overhang_case cases[] = {
      {"long enough along the wire", 0.0, 30, 10, 0, 0, 0},
      {"short along the wire", 0.0, 20, 10, 1, 10, 0},
      {"turned: the x requirement falls on the via's y extent", 90.0, 30, 10, 1, 20, 0},
      {"turned and long enough in its own y", 90.0, 10, 30, 0, 0, 0},
  };
  for (const overhang_case& c : cases) {
    SCOPED_TRACE(c.what);
    row().present[0][0] = c.has_x, row().present[0][1] = c.has_y;
    the_via = via(c.rotation);
    if (zoned.size() == 2) {
      // Wires leave east and west on layer 1 only.
      wire_to(1, kX + 500, kY);
      wire_to(1, kX - 500, kY);
    }
    drop_markers();
    ASSERT_EQ(check(end_cap_mode::kByWire), c.markers);
    if (c.markers) {
      const conflict_marker* m = running_markers_head();
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(growth(m), std::make_pair(c.grow_x, c.grow_y));
      EXPECT_EQ(m->rule_flags & end_cap_marker::kByWire, end_cap_marker::kByWire);
      EXPECT_EQ(m->shape.zlo, 1) << "only the layer the wires leave on";
    }
  }
}

TEST_F(via_end_cap_test, AViaWithoutWiresOrWithoutARuleIsNotMarked) {
  row().required[0][0] = row().required[1][0] = 30;
  the_via = via();
  EXPECT_EQ(check(end_cap_mode::kByWire), 0) << "no wire leaves the via";
  wire_to(3, kX, kY + 400);
  EXPECT_EQ(check(end_cap_mode::kByWire), 1);
  // Stale wire links may name wires that are gone: the design's check waits.
  the_via->setLinksStale(true, false);
  EXPECT_EQ(check_via_end_caps(list, the_via, false), 0) << "stale wire links";
  free_end_cap_entries(list);
  list = nullptr;
  EXPECT_EQ(check_via_end_cap(list, the_via, false), 0) << "no entry for the padstack";
}

TEST_F(via_end_cap_test, AnArrayWantsTheLargerOverhangAlongItsLongSide) {
  row().required[0][0] = 10, row().required[0][1] = 40;
  row().present[0][0] = 20, row().present[0][1] = 20;
  struct array_case {
    const char* what;
    int rows, columns;
    double rotation;
    int32_t grow_x, grow_y;
  };
  const array_case cases[] = {
      {"square: the smaller on both axes", 2, 2, 0.0, 0, 0},
      {"wide", 1, 3, 0.0, 20, 0},
      {"tall", 3, 1, 0.0, 0, 20},
      {"wide, turned", 1, 3, 90.0, 0, 20},
  };
  for (const array_case& c : cases) {
    SCOPED_TRACE(c.what);
    pad->end_cap->array_rows = c.rows, pad->end_cap->array_columns = c.columns;
    the_via = via(c.rotation);
    drop_markers();
    const int made = check(end_cap_mode::kByWire | end_cap_mode::kByArray);
    ASSERT_EQ(made, c.grow_x || c.grow_y ? 1 : 0);
    if (made) {
      EXPECT_EQ(growth(running_markers_head()), std::make_pair(c.grow_x, c.grow_y));
      EXPECT_EQ(running_markers_head()->rule_flags & end_cap_marker::kByArray, end_cap_marker::kByArray);
    }
  }
}

TEST_F(via_end_cap_test, MetalOfTheNetThatTouchesThePadCountsTowardsTheMinimumArea) {
  the_via = via();
  // The pad alone: 40 x 40; the marker's size is the shortfall in user
  // units.
  const double unit = current_resolution();
  const double need = 1600.0 + 3 * unit;
  EXPECT_EQ(check(end_cap_mode::kMinArea, {{1, 1600.0}}), 0);
  drop_markers();
  ASSERT_EQ(check(end_cap_mode::kMinArea, {{1, need}}), 1);
  const conflict_marker* m = running_markers_head();
  EXPECT_EQ(m->rule_flags & end_cap_marker::kMinArea, end_cap_marker::kMinArea);
  EXPECT_EQ(m->shape.xlo, kX - 20) << "over the pad's own box";
  EXPECT_EQ(m->measure(), 3);
  // A wire of the net over the pad adds what lies outside it.
  wire_to(1, kX + 20 + static_cast<int32_t>(4 * unit / 20), kY, 20);
  EXPECT_EQ(check(end_cap_mode::kMinArea, {{1, need}}), 0);
  // Another layer's wire does not.
  EXPECT_EQ(check(end_cap_mode::kMinArea, {{3, need}}), 1);
}

}  // namespace
