// The shape descriptors of the design file and the boundaries built on them.
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/shape_descriptor.h"
#include "reader_fixture.h"
#include "runtime/token_reader.h"

namespace {

// Holds the chain of the latest read and owns it: read releases the previous chain before it
// starts, and TearDown releases the last. A test must not keep pointers into a chain across reads.
class ShapeDescriptors : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    set_design_layers(2);
    // At stage 2 layer names are resolved during the read; at stage 1 an unknown name is left
    // pending, which one test below sets up for itself.
    design_read_stage = 2;
  }
  void TearDown() override {
    delete_shape_chain(chain, false);
    design_read_stage = 0;
    ReaderTest::TearDown();
  }
  // Reads one descriptor; 0 on success, with the messages in output.
  int read(const char* text, bool allow_signal = true) {
    delete_shape_chain(chain, false);
    // Cleared so that a null chain after a refused descriptor shows that the failing read left
    // nothing behind.
    chain = nullptr;
    output_capture capture;
    text_source source(text);
    char token[kTokenBuffer];
    int code;
    // Takes the opening parenthesis; the descriptor reader expects to start at the shape keyword.
    read_token(&code, token);
    const int r = read_shape_descriptor(&chain, allow_signal);
    output = capture.err();
    return r;
  }
  int count() const {
    int n = 0;
    for (const shape_typ* s = chain; s; s = s->next) ++n;
    return n;
  }
  shape_typ* chain = nullptr;
  std::string output;
};

struct box_case {
  const char* text;
  int kind;
  int pieces;
  int32_t xlo, ylo, xhi, yhi;  // of the first piece
  int zlo, zhi;
};

TEST_F(ShapeDescriptors, KindsPiecesBoxesAndLayers) {
  const box_case cases[] = {
      // A rectangle is normalised and spans all signal layers on "signal".
      {"(rect signal 10 20 0 0)", RECTANGLE, 1, 0, 0, 10, 20, 1, 2},
      {"(Rectangle L2 0 0 4 4)", RECTANGLE, 1, 0, 0, 4, 4, 2, 2},
      // A circle without a centre sits at the origin.
      {"(circle L1 20)", CIRCLE, 1, -10, -10, 10, 10, 1, 1},
      // The closing edge of a polygon is added only when needed.
      {"(polygon L1 0 0 0 10 0 10 10)", POLYGON, 3, 0, 0, 10, 0, 1, 1},
      {"(polygon L1 0 0 0 10 0 10 10 0 0)", POLYGON, 3, 0, 0, 10, 0, 1, 1},
      // A path of width 4: the box is the segment grown by half the width.
      {"(path L2 4 0 0 10 0 10 10)", PATH, 2, -2, -2, 12, 2, 2, 2},
      // An arc's two pieces are quarter-arc paths, as a "qarc" is.
      {"(arc L1 2 0 0 10 10 20 0 6)", PATH, 2, -1, -1, 11, 11, 1, 1},
  };
  // The box belongs to the first piece and not to the whole chain. For the path that is the
  // segment from (0, 0) to (10, 0) grown by 2 on each side, hence -2 to 12 by -2 to 2, although
  // the second segment climbs to y 10.
  for (const box_case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(read(c.text), 0) << output;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->shapeKind(), c.kind);
    EXPECT_EQ(count(), c.pieces);
    EXPECT_EQ(chain->xlo, c.xlo);
    EXPECT_EQ(chain->ylo, c.ylo);
    EXPECT_EQ(chain->xhi, c.xhi);
    EXPECT_EQ(chain->yhi, c.yhi);
    EXPECT_EQ(chain->zlo, c.zlo);
    EXPECT_EQ(chain->zhi, c.zhi);
  }
}

TEST_F(ShapeDescriptors, ClosingEdgeAndTrailingWidthAndArcQuarter) {
  ASSERT_EQ(read("(polygon L1 0 0 0 10 0 10 10)"), 0);
  // For a straight edge xpt and ypt are its start and xsize and ysize its other end, not an
  // extent. The added edge thus runs from (10, 10) back to (0, 0).
  const shape_typ* last = last_shape_in_chain(chain);
  EXPECT_EQ(last->xpt, 10);
  EXPECT_EQ(last->ypt, 10);
  EXPECT_EQ(last->xsize, 0);
  EXPECT_EQ(last->ysize, 0);
  ASSERT_EQ(read("(arc L1 2 0 0 10 10 20 0 6)"), 0);
  EXPECT_EQ(chain->diameter, 2);
  EXPECT_EQ(chain->next->diameter, 6) << "the trailing width goes to the second segment";
  // The two quarters turn about (10, 0), the corner both pieces' boxes
  // share: the first above and left of it, the second above and right.
  EXPECT_EQ(chain->dir(), DIR_ARC_UL);
  EXPECT_EQ(chain->next->dir(), DIR_ARC_UR);
  EXPECT_EQ(output.find("not two quarters"), std::string::npos);
  ASSERT_EQ(read("(qarc L1 1 0 10 10 0 0 0)"), 0);
  EXPECT_EQ(chain->shapeKind(), PATH);
  // Comparing with two ends of a range relies on the quarter-arc directions being consecutive
  // values from DIR_ARC_UR to DIR_ARC_UL.
  EXPECT_GE(chain->dir(), DIR_ARC_UR) << "a quarter-arc direction, not a straight one";
  EXPECT_LE(chain->dir(), DIR_ARC_UL);
}

TEST_F(ShapeDescriptors, AnArcThatIsNotTwoQuartersStaysStraight) {
  // Points on a line, a first piece that does not turn in y, and pieces whose
  // boxes share no corner name no quadrant the check and the writers could
  // measure and write.
  for (const char* text : {"(arc L1 2 0 0 10 10 20 20 6)", "(arc L1 2 0 0 10 0 20 10 6)", "(arc L1 2 0 0 10 10 20 30 6)"}) {
    SCOPED_TRACE(text);
    // Such an arc is accepted with a warning, not refused: it still gives two path pieces, and the
    // trailing width still goes to the second.
    ASSERT_EQ(read(text), 0) << output;
    ASSERT_EQ(count(), 2);
    EXPECT_NE(output.find("are not two quarters of one circle"), std::string::npos) << output;
    EXPECT_EQ(chain->shapeKind(), PATH);
    EXPECT_FALSE(chain->dir() >= DIR_ARC_UR && chain->dir() <= DIR_ARC_UL);
    EXPECT_FALSE(chain->next->dir() >= DIR_ARC_UR && chain->next->dir() <= DIR_ARC_UL);
    EXPECT_EQ(chain->next->diameter, 6);
  }
}

TEST_F(ShapeDescriptors, OptionsOfRectanglesAndPaths) {
  ASSERT_EQ(read("(path L1 4 0 0 10 0 (aperture_type square) (lead_ext 3))"), 0) << output;
  EXPECT_TRUE(chain->squareAperture());
  EXPECT_EQ(chain->startExtension(), 3);
  // Via popping makes polygon pieces of a rectangle, and warns the first time only.
  ASSERT_EQ(read("(rect L1 0 0 10 10 (viapop on))"), 0);
  EXPECT_EQ(chain->shapeKind(), POLYGON);
  // One polygon piece for each side of the rectangle.
  EXPECT_EQ(count(), 4);
  EXPECT_TRUE(chain->viapop());
  EXPECT_NE(output.find("Potential non fixed positive shape"), std::string::npos);
  EXPECT_TRUE(design_has_nonfixed_shapes);
  // Has to be the second such read of the test, since it checks that the warning is not repeated.
  // The base SetUp resets the reader state, so the first read can count on being warned.
  ASSERT_EQ(read("(rect L1 0 0 10 10 (wireplow on))"), 0);
  EXPECT_EQ(output.find("Potential non fixed positive shape"), std::string::npos);
}

struct failure_case {
  const char* text;
  const char* message;
};

// "rec" is not taken as a short form of rect. A path needs at least a second point after its width
// and first point, and a circle takes nothing after its diameter and centre. A refused descriptor
// leaves no partial chain.
TEST_F(ShapeDescriptors, RefusedDescriptorsSayWhy) {
  const failure_case cases[] = {
      {"(path L1 5 0 0)", "Expected number (dimension), saw ) while parsing path"},
      {"(rec L1 0 0 1 1)", "Unrecognized token rec while parsing shape"},
      {"(circle L1 20 0 0 9)", "Expected token ), saw 9 while parsing circle"},
      {"(path L1 4 0 0 10 0 (flat on))", ""},
      {"(rect L1 0 0 1 1 (aperture_type oval))", ""},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read(c.text), 1);
    EXPECT_EQ(chain, nullptr);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  // The same layer word is accepted in the first test, where it spans layers 1 to 2; the flag
  // alone makes the difference.
  EXPECT_EQ(read("(rect signal 0 0 1 1)", false), 1);
  EXPECT_NE(output.find("layer id \"signal\" not allowed."), std::string::npos) << output;
}

TEST_F(ShapeDescriptors, NamesNotYetLayersWaitForTheStructure) {
  design_read_stage = 1;
  ASSERT_EQ(read("(rect Later 0 0 1 1)"), 0);
  EXPECT_EQ(chain->zlo, 0) << "pending while the structure is open";
  // While zlo is 0, zhi holds the number of a layer reference and not a layer. It has to be saved
  // here because resolving the shape overwrites it.
  const int reference = chain->zhi;
  // The order matters: the layer must exist and have its number, 3 after the two of the set-up,
  // before references are mapped by name, and the shape can take its layer only from a mapped
  // reference.
  get_layer_record("Later");
  number_routing_layer(find_layer("Later"));
  map_layers_by_name();
  resolve_shape_layers(chain, nullptr, nullptr, false);
  EXPECT_EQ(chain->zlo, 3);
  EXPECT_EQ(chain->zhi, 3);
  EXPECT_EQ(find_layer_reference(reference)->layer, 3);
}

TEST_F(ShapeDescriptors, OutlinesOfRectanglesAndCircles) {
  ASSERT_EQ(read("(rect L1 0 0 10 20)"), 0);
  rect_to_outline(&chain);
  ASSERT_EQ(count(), 4);
  EXPECT_EQ(chain->shapeKind(), PATH);
  EXPECT_EQ(chain->diameter, 0);
  EXPECT_EQ(chain->xsize, 0);
  EXPECT_EQ(chain->ysize, 20) << "clockwise: up the left side first";
  EXPECT_EQ(chain->zlo, 1);
  // With diameter 200 about (50, 0) the outline starts at 50 + 100 = 150 on the x axis and goes
  // round in 72 segments of 5 degrees. Coordinates are integers, so the end is compared with a
  // tolerance of 1.
  ASSERT_EQ(read("(circle L1 200 50 0)"), 0);
  circle_to_outline(&chain);
  ASSERT_EQ(count(), 72);
  EXPECT_EQ(chain->xpt, 150);
  EXPECT_EQ(chain->ypt, 0);
  EXPECT_NEAR(last_shape_in_chain(chain)->xsize, 150, 1) << "the last segment comes back to the start";
}

class Boundaries : public ShapeDescriptors {
 protected:
  // Unlike read, this takes no token first: the boundary reader starts at the parenthesis of the
  // shape. The extra closing one in the texts ends the boundary entry. Results are looked up
  // through design_boundaries.
  int boundary(const char* text, net_typ** net = nullptr) {
    output_capture capture;
    text_source source(text);
    shape_typ* out = nullptr;
    const int r = read_boundary(&out, true, false, nullptr, net);
    output = capture.err();
    return r;
  }
};

TEST_F(Boundaries, RectangleCircleAndRefusals) {
  net_typ* net = nullptr;
  ASSERT_EQ(boundary("(rect pcb 0 0 100 50))", &net), 0) << output;
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(is_boundary_net(net));
  EXPECT_EQ(design_boundaries().boundary_net, net);
  EXPECT_NE(design_boundaries().pcb_boundary, nullptr);
  EXPECT_EQ(design_boundaries().pcb_outline, nullptr) << "given by a rectangle";
  ASSERT_EQ(boundary("(circle L1 200))"), 0) << output;
  EXPECT_EQ(boundary("(polygon pcb 0 0 0 10 0 10 10))"), 1);
  EXPECT_NE(output.find("Only PATH, RECTANGLE, ARC are allowed to describe a boundary."), std::string::npos);
  // After the width 0 come (5, 0), (5, 10) and (5, 20), all on one line, so closing the path would
  // enclose no area.
  EXPECT_EQ(boundary("(path pcb 0 5 0 5 10 5 20))"), 1);
  EXPECT_NE(output.find("can not form a valid boundary"), std::string::npos) << output;
  reset_shape_reader();
}

TEST_F(Boundaries, AnOpenOutlineIsClosed) {
  // Three points make two segments, and the reader adds a third from (100, 100) back to (0, 0).
  ASSERT_EQ(boundary("(path pcb 0 0 0 100 0 100 100))"), 0);
  const shape_typ* shapes = design_boundaries().pcb_boundary;
  ASSERT_NE(shapes, nullptr);
  const shape_typ* last = last_shape_in_chain(shapes);
  EXPECT_EQ(last->xsize, 0);
  EXPECT_EQ(last->ysize, 0);
  int n = 0;
  for (const shape_typ* s = shapes; s; s = s->next) ++n;
  EXPECT_EQ(n, 3);
  reset_shape_reader();
}

// Runs without the fixture, so it sets the scaling globals itself and must put the grid back to 1
// and end the section's scaling before it finishes. The fraction of 3 * 2.5 = 7.5 is dropped
// before snapping, and negative values mirror positive ones: -3 gives -7 and then -10.
TEST(SectionIntegers, RatioThenPrecisionGrid) {
  reader_scaling_flag = true;
  reader_scale_factor = 2.5;
  precision_grid = 10;
  int32_t x, y;
  {
    text_source source("3 -3");
    ASSERT_EQ(read_point(&x, &y), 0);
  }
  EXPECT_EQ(x, 10) << "3 by the ratio is 7, snapped away from zero to 10";
  EXPECT_EQ(y, -10);
  precision_grid = 1;
  end_section_resolution();
  EXPECT_FALSE(reader_scaling_flag);
}
}  // namespace
