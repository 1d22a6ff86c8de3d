// The design's bounds from its boundaries, the resolution check, the
// boundary outline wires and the halving of long diagonal paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/area_points.h"
#include "database/figures/design_bounds.h"
#include "geometry/shape.h"
#include "runtime/preprocessor.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// The records are members and the shapes belong to the made list, so both outlive the call under
// test. A test sets the shapes of one or both records and passes the head of the list.
struct DesignBounds : ::testing::Test {
  design_builder db{2};
  std::vector<shape_typ*> made;
  boundary_record pcb_record, signal_record;
  int pcb_ref = 0, signal_ref = 0;
  // Copied while the fixture is constructed, before SetUp or a test body can change the global;
  // TearDown writes it back.
  const design_box saved_bounds = design_bounds;

  void SetUp() override {
    reset_units();
    // Ten database units make one mil, so a coordinate of 10000 prints as 1000.0000.
    set_master_unit("MIL", 10);
    set_unit("MIL");
    clear_layer_references();
    pcb_ref = add_layer_reference("PCB", 0, 0, false);
    signal_ref = add_layer_reference("signal", 0, 0, false);
    // The signal record is always in the chain, even in tests that give it no shape.
    pcb_record.next = &signal_record;
  }
  void TearDown() override {
    for (shape_typ* s : made) delete_shape(s);
    clear_layer_references();
    reset_units();
    log_level = 1;
    // The rule is a local of the test that installs it, so the global must not keep pointing at
    // it.
    pcb_design_rule = nullptr;
    design_bounds = saved_bounds;
  }
  shape_typ* rect(int reference, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->set(xlo, ylo, xhi, yhi);
    // The shape is tied to a layer reference here; a test that wants a real layer calls setLayers
    // again, as with (1, 1) below.
    s->setLayers(0, reference);
    made.push_back(s);
    return s;
  }
  // One string holds all four edges, so a failed comparison shows the whole box.
  static std::string bounds(const design_box& b) {
    return std::to_string(b.xlo) + " " + std::to_string(b.ylo) + " " + std::to_string(b.xhi) + " " +
           std::to_string(b.yhi);
  }
};

TEST_F(DesignBounds, OnlyAPcbBoundaryServesAsSignalBoundaryWithANotice) {
  pcb_record.shapes = rect(pcb_ref, 0, 0, 10000, 5000);
  output_capture cap;
  compute_design_bounds(&pcb_record, nullptr);
  const std::string said = cap.out() + cap.err();
  EXPECT_EQ(bounds(design_bounds), "0 0 10000 5000");
  EXPECT_EQ(bounds(signal_bounds), "0 0 10000 5000");
  EXPECT_EQ(bounds(saved_pcb_bounds), "0 0 10000 5000");
  EXPECT_NE(said.find("Signal Boundary not defined. PCB Boundary used."), std::string::npos) << said;
  EXPECT_NE(said.find("PCB Limits xlo=  0.0000 ylo=  0.0000 xhi=1000.0000 yhi=500.0000"), std::string::npos) << said;
}

// The signal box lies 50 units inside the left edge but 1000 or more from the other three. Just
// the left edge moves, from 0 to -50, and the signal bounds stay as drawn.
TEST_F(DesignBounds, SignalBoundaryNearThePcbEdgeGrowsThePcbBounds) {
  rule_typ rule;
  rule.clearance[RULE_WIRE][RULE_WIRE] = 25;
  pcb_design_rule = &rule;
  pcb_record.shapes = rect(pcb_ref, 0, 0, 10000, 5000);
  signal_record.shapes = rect(signal_ref, 50, 2000, 9000, 3000);
  log_level = 2;
  output_capture cap;
  compute_design_bounds(&pcb_record, nullptr);
  const std::string said = cap.out() + cap.err();
  EXPECT_EQ(bounds(design_bounds), "-50 0 10000 5000");
  EXPECT_EQ(bounds(signal_bounds), "50 2000 9000 3000");
  EXPECT_NE(said.find("## New PCB DBU values <-50, 0>, <10000, 5000>"), std::string::npos) << said;
  EXPECT_EQ(said.find("not defined"), std::string::npos) << said;
}

TEST_F(DesignBounds, LimitBoxClipsBothBoundsAndASignalLayerShapeCounts) {
  pcb_record.shapes = rect(pcb_ref, -1000, -1000, 20000, 20000);
  shape_typ* on_layer = rect(0, 100, 100, 30000, 500);
  on_layer->setLayers(1, 1);
  signal_record.shapes = on_layer;
  // The PCB box overshoots on all four sides and is cut to the limit. The signal box overshoots on
  // the right alone, so its xhi drops from 30000 to 15000.
  const design_box limit{0, 0, 15000, 15000};
  output_capture cap;
  compute_design_bounds(&pcb_record, &limit);
  EXPECT_EQ(bounds(design_bounds), "0 0 15000 15000");
  EXPECT_EQ(bounds(signal_bounds), "100 100 15000 500");
}

// The accepted extreme is 536870911, which is 2^29 - 1, in both signs. One unit further, -2^29,
// ends the run with code 7.
TEST_F(DesignBounds, CoordinatesThatCouldOverflowEndTheRun) {
  pcb_record.shapes = rect(pcb_ref, -536870911, 0, 536870911, 100);
  {
    // The inner block ends this capture before the second one starts.
    output_capture cap;
    EXPECT_NO_THROW(compute_design_bounds(&pcb_record, nullptr));
  }
  pcb_record.shapes = rect(pcb_ref, 0, -536870912, 100, 100);
  output_capture cap;
  try {
    compute_design_bounds(&pcb_record, nullptr);
    ADD_FAILURE() << "the run went on";
  } catch (const ZORTerminationReason& end) {
    EXPECT_EQ(end.code, 7);
  }
  EXPECT_NE((cap.out() + cap.err()).find("The resolution value <MIL 10> in your design file is too fine."),
            std::string::npos);
}

struct Halving : ::testing::Test {
  design_builder db{2};
  net_typ* n = nullptr;
  term_typ *a = nullptr, *b = nullptr;
  // Saved by the member initializer, which runs before SetUp overwrites the global.
  int32_t saved_pseudo_inch = pseudo_inch;
  void SetUp() override {
    pseudo_inch = 3200;  // a halving limit of 100
    n = db.net("N");
    a = design_builder::point(n, PIN, 0, 0);
    b = design_builder::point(n, PIN, 1000, 1000);
  }
  void TearDown() override {
    // A flag left on would carry over into later tests.
    dataprep_flag = false;
    pseudo_inch = saved_pseudo_inch;
  }
  // For these path shapes xsize and ysize hold the end point, not an extent: the second half of a
  // 200 diagonal reads 100,100-200,200.
  static std::vector<std::string> pieces(const wire_typ* w) {
    std::vector<std::string> out;
    for (const shape_typ* s = w->shape; s; s = s->next)
      out.push_back(std::to_string(s->xpt) + "," + std::to_string(s->ypt) + "-" + std::to_string(s->xsize) + "," +
                    std::to_string(s->ysize));
    return out;
  }
};

TEST_F(Halving, LongDiagonalsAreCutAtTheirMidpointsAndOrthogonalPathsNever) {
  // The expected pieces depend on this limit, so the test stops here if it differs.
  ASSERT_EQ(halving_limit(), 100);
  wire_typ* diagonal = db.wire(n, a, b, 1, 10, {{0, 0}, {200, 200}});
  // The 300 diagonal is halved to 150, still above 100, and again to 75, giving four pieces. A 100
  // by 100 piece stays whole although it is about 141 long, so the limit is not held against the
  // true length. The vertical leg of 1700 is left alone.
  wire_typ* longer = db.wire(n, a, b, 1, 10, {{0, 0}, {300, 300}, {300, 2000}});
  wire_typ* straight = db.wire(n, a, b, 1, 10, {{0, 0}, {5000, 0}});
  half_net_shapes();
  EXPECT_EQ(pieces(diagonal), (std::vector<std::string>{"0,0-100,100", "100,100-200,200"}));
  EXPECT_EQ(pieces(longer),
            (std::vector<std::string>{"0,0-75,75", "75,75-150,150", "150,150-225,225", "225,225-300,300",
                                      "300,300-300,2000"}));
  EXPECT_EQ(pieces(straight), (std::vector<std::string>{"0,0-5000,0"}));
  // Pieces made by cutting must still name their wire and keep an ordered box.
  for (const shape_typ* s = longer->shape; s; s = s->next) {
    EXPECT_EQ(s->wire(), longer);
    EXPECT_GE(s->xhi, s->xlo);
  }
}

TEST_F(Halving, BoundaryOutlineBecomesWiresOnEachLayerAndDataPreparationSkipsHalving) {
  // Halving would cut this into four pieces of 100; the check near the end expects it whole.
  wire_typ* diagonal = db.wire(n, a, b, 1, 10, {{0, 0}, {400, 400}});
  dataprep_flag = true;
  point_typ* ring = nullptr;
  const int32_t xs[3] = {0, 1000, 0}, ys[3] = {0, 0, 1000};
  // Each point is pushed at the head, so counting down leaves the ring in the order (0,0),
  // (1000,0), (0,1000).
  for (int i = 2; i >= 0; --i) {
    point_typ* p = new_point();
    p->x = xs[i], p->y = ys[i];
    p->next = ring;
    ring = p;
  }
  shape_typ outline;
  outline.setShapeKind(POLYGON);
  outline.setLayers(1, 2);
  outline.setObject(ring);
  build_boundary_polygon(&outline);
  net_typ* boundary = find_net("$Boundry$");
  ASSERT_NE(boundary, nullptr);
  int wires = 0;
  for (wire_typ* w = boundary->first_wire; w; w = w->next_in_net) {
    ++wires;
    int segments = 0;
    for (shape_typ* s = w->shape; s; s = s->next) {
      ++segments;
      EXPECT_TRUE(s->zoned());
      EXPECT_EQ(s->zlo, w->layer);
    }
    // The ring does not repeat its first point, so three segments mean that the closing edge from
    // (0,1000) to (0,0) was added.
    EXPECT_EQ(segments, 3);
  }
  // The outline spans layers 1 to 2, with one wire for each.
  EXPECT_EQ(wires, 2);
  EXPECT_EQ(pieces(diagonal).size(), 1u);
  // The segments were found zoned above, so they are unzoned while the fixture's design still
  // exists.
  for (wire_typ* w = boundary->first_wire; w; w = w->next_in_net) unzone_shape_chain(w->shape);
  free_point_chain(ring);
}

TEST(SegmentsIntersect, TouchingAndCrossingCountDisjointAndParallelDoNot) {
  EXPECT_TRUE(segments_intersect(0, 0, 10, 10, 0, 10, 10, 0));
  // The segments share just the end point (10,0).
  EXPECT_TRUE(segments_intersect(0, 0, 10, 0, 10, 0, 20, 5));
  EXPECT_FALSE(segments_intersect(0, 0, 10, 0, 0, 1, 10, 1));
  // Both lie on one line, with a gap between (10,10) and (11,11).
  EXPECT_FALSE(segments_intersect(0, 0, 10, 10, 11, 11, 20, 20));
  // Also on one line, but overlapping from (5,5) to (10,10), so being parallel does not by itself
  // rule out a hit.
  EXPECT_TRUE(segments_intersect(0, 0, 10, 10, 5, 5, 20, 20));
}

}  // namespace
