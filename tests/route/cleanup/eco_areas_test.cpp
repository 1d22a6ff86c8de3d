// Eco areas: the corridors a change routed through, and the shrink of the
// wiring that lies in them.
#include <gtest/gtest.h>

#include <string>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/eco_areas.h"
#include "route/cleanup/wire_end_shrink.h"
#include "rules/routing_controls.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

struct eco_areas : cleanup_test {
  routing_controls saved = route_controls;
  void TearDown() override {
    route_controls = saved;
    cleanup_test::TearDown();
  }
};

std::string area_text(const eco_area& a) {
  return std::to_string(a.box.xlo) + "," + std::to_string(a.box.ylo) + "," + std::to_string(a.box.xhi) + "," +
         std::to_string(a.box.yhi) + " z" + std::to_string(a.low) + "-" + std::to_string(a.high);
}

// The corridor goes on the first list on the layers given (0 counting as
// the first), and only the piece of the trunk it meets on the second.
TEST_F(eco_areas, ACorridorAndWhereItMeetsItsTrunkAreRecordedOnce) {
  shape_typ trunk;
  trunk.xlo = 130, trunk.xhi = 170, trunk.ylo = 100, trunk.yhi = 500;
  trunk.zlo = trunk.zhi = 2;
  eco_area_list areas, trunk_ends;
  record_eco_area(areas, trunk_ends, box_typ(150, 285, 320, 315), 0, 2, &trunk);
  record_eco_area(areas, trunk_ends, box_typ(150, 285, 320, 315), 0, 2, &trunk);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(area_text(areas[0]), "150,285,320,315 z1-2");
  ASSERT_EQ(trunk_ends.size(), 1u);
  EXPECT_EQ(area_text(trunk_ends[0]), "150,285,170,315 z2-2");

  // A corridor that misses the trunk and an empty layer range leave no trace
  // beyond what they cover.
  record_eco_area(areas, trunk_ends, box_typ(200, 0, 300, 50), 1, 1, &trunk);
  record_eco_area(areas, trunk_ends, box_typ(200, 0, 300, 50), 3, 2, nullptr);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(area_text(areas[1]), "200,0,300,50 z1-1");
  EXPECT_EQ(trunk_ends.size(), 1u);
}

// A 20 wide wire ends at a junction point on a 10 wide wire: its overhang
// goes only when the junction or the wire lies in an area on its layer,
// and the debug output tells how many shrinks were made.
TEST_F(eco_areas, OnlyWiringInsideAnAreaIsShrunk) {
  struct row {
    const char* name;
    eco_area_list areas, trunk_ends;
    int32_t wide_end;  // the wide wire's copper edge at the junction
  };
  const row rows[] = {
      {"area over the joint", {{box_typ(-50, -10, 10, 10), 1, 2}}, {}, 5},
      {"trunk end over the junction", {}, {{box_typ(-1, -1, 1, 1), 1, 1}}, 5},
      {"area on another layer", {{box_typ(-50, -10, 10, 10), 2, 2}}, {}, 10},
      {"area elsewhere", {{box_typ(300, 300, 400, 400), 1, 2}}, {}, 10},
      {"no area", {}, {}, 10},
  };
  route_controls.trim_extensions = true;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* junction = point_at(n, 0, 0);
    zoned_wire(n, pin_at(n, 0, 100), junction, {{0, 100}, {0, 0}});
    zoned_wire(n, junction, pin_at(n, 0, -100), {{0, 0}, {0, -100}});
    wire_typ* wide = b.wire(n, pin_at(n, -200, 0), junction, 1, 20, {{-200, 0}, {0, 0}});
    zone_shape_chain(wide->shape);

    int shrunk = 0;
    trace_output_on = true;
    {
      output_capture cap;
      shrunk = shrink_wires_in_areas(r.areas, r.trunk_ends);
      EXPECT_NE(cap.out().find("## Number of wires shrunk = " + std::to_string(shrunk) + "\n"), std::string::npos);
    }
    trace_output_on = false;

    EXPECT_EQ(wide->shape->xhi, r.wide_end);
    EXPECT_EQ(shrunk > 0, r.wide_end == 5);
    EXPECT_EQ(shrunk, wires_shrunk_count());
  }
}

// Fixed wiring in an area stays as it was.
TEST_F(eco_areas, FixedWiresInAnAreaKeepTheirEnds) {
  route_controls.trim_extensions = true;
  net_typ* n = b.net("fixed");
  term_typ* junction = point_at(n, 0, 0);
  zoned_wire(n, pin_at(n, 0, 100), junction, {{0, 100}, {0, 0}});
  zoned_wire(n, junction, pin_at(n, 0, -100), {{0, 0}, {0, -100}});
  wire_typ* wide = b.wire(n, pin_at(n, -200, 0), junction, 1, 20, {{-200, 0}, {0, 0}});
  zone_shape_chain(wide->shape);
  wide->setProtectedMark(true);

  EXPECT_EQ(shrink_wires_in_areas({{box_typ(-50, -10, 10, 10), 1, 2}}, {}), 0);
  EXPECT_EQ(wide->shape->xhi, 10);
}

}  // namespace
