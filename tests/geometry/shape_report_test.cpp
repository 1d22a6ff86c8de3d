// The reports of shapes and their owners as a user meets them in the
// message area, and the debugging printers whose formats traces rely on.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_queries.h"
#include "database/shapes/shape_report.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

struct ShapeReport : ::testing::Test {
  // Four layers, so a shape on layers 1 to 4 spans the whole stack.
  design_builder db{4};
  void SetUp() override {
    reset_units();
    // Ten database units make one mil, so a coordinate of 1000 is reported as 100.0000.
    set_master_unit("MIL", 10);
    set_unit("MIL");
  }
  void TearDown() override {
    // The flag is global and some tests set it; clearing it here keeps debug lines out of the next
    // test, even after a failed assertion.
    trace_output_on = false;
    reset_units();
  }
  // Joins both streams, so the tests do not depend on which one a line is written to.
  static std::string report(const shape_typ* s) {
    output_capture cap;
    print_shape_info(s);
    return cap.out() + cap.err();
  }
};

TEST_F(ShapeReport, LayerTextOfAShape) {
  struct layers_case {
    int zlo, zhi;
    const char* text;
  };
  // The full stack has a word of its own, a single layer gives its name, and a partial range names
  // both ends, even when it reaches the top or bottom layer.
  const layers_case cases[] = {{1, 4, "signal"}, {2, 2, "L2"}, {1, 3, "L1 to L3"}, {2, 4, "L2 to L4"}};
  for (const layers_case& c : cases) {
    shape_typ s;
    s.setLayers(c.zlo, c.zhi);
    char text[64];
    format_shape_layers(&s, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  shape_typ ref;
  // A low layer of 0 marks the high value as a layer reference, so the text is the reference's
  // name and not a range.
  ref.setLayers(0, add_layer_reference("PCB", 0, 0, false));
  char text[64];
  format_shape_layers(&ref, text, sizeof text);
  EXPECT_STREQ(text, "PCB");
}

TEST_F(ShapeReport, PathReportGivesPointsWidthAndLayerThenTheNet) {
  net_typ* n = db.net("CLK");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* b = design_builder::point(n, PIN, 1000, 0);
  // Layer 2 and width 50, reported as L2 and 5.0000 MIL.
  wire_typ* w = db.wire(n, a, b, 2, 50, {{0, 0}, {1000, 0}});
  const std::string r = report(w->shape);
  EXPECT_NE(r.find("PATH: \n"), std::string::npos) << r;
  EXPECT_NE(r.find("    Point 1  : (  0.0000   0.0000)"), std::string::npos) << r;
  EXPECT_NE(r.find("    Point 2  : (100.0000   0.0000)"), std::string::npos) << r;
  EXPECT_NE(r.find("    Width      :  5.0000 MIL"), std::string::npos) << r;
  EXPECT_NE(r.find("    On Layer   : L2"), std::string::npos) << r;
  EXPECT_NE(r.find("Net: CLK"), std::string::npos) << r;
  EXPECT_EQ(r.find("DBU Bound"), std::string::npos) << "a debugging line without debug output";
}

TEST_F(ShapeReport, RectangleAndCircleReports) {
  shape_typ rect;
  rect.setShapeKind(RECTANGLE);
  // Low corner 10, 20 and high corner 110, 220 print as 1, 2 and 11, 22 after division by ten.
  rect.set(10, 20, 110, 220);
  rect.setLayers(1, 4);
  const std::string r = report(&rect);
  EXPECT_NE(r.find("RECT: "), std::string::npos);
  EXPECT_NE(r.find("    Low Point  : (  1.0000   2.0000)"), std::string::npos) << r;
  EXPECT_NE(r.find("    High Point : ( 11.0000  22.0000)"), std::string::npos) << r;
  EXPECT_NE(r.find("On Layer   : signal"), std::string::npos) << r;
  shape_typ circle;
  circle.setShapeKind(CIRCLE);
  circle.setXYpt(500, 600);
  // The report gives the radius: half of 200 is 100 units, or 10.0000 mil.
  circle.setDiameter(200);
  circle.setLayer(3);
  const std::string c = report(&circle);
  EXPECT_NE(c.find("    Center     : ( 50.0000  60.0000)"), std::string::npos) << c;
  EXPECT_NE(c.find("    Radius     :  10.0000"), std::string::npos) << c;
  // The debug line shows raw database units, so the same corner appears as 10 20 and not 1.0000
  // 2.0000.
  trace_output_on = true;
  EXPECT_NE(report(&rect).find("DBU Bound  : Low = (10 20); High = (110 220)"), std::string::npos);
}

TEST_F(ShapeReport, ComponentPinReportNamesComponentPinAndPadstack) {
  padstack_typ* pad = db.smd_pad("SQ20", 100);
  image_typ* image = db.image("R0603");
  db.image_pin(image, "1", 0, 0, pad);
  place_typ* r1 = db.component("R1", image, 1000, 1000);
  net_typ* n = db.net("GND");
  term_typ* pin = db.connect(n, r1, "1");
  // The report starts from the pin's shape alone; component, pin, padstack and net names must all
  // be found through its owner.
  const std::string r = report(pin->shape);
  EXPECT_NE(r.find("Component Pin: "), std::string::npos) << r;
  EXPECT_NE(r.find("    Component  : R1"), std::string::npos) << r;
  EXPECT_NE(r.find("    Pin        : 1"), std::string::npos) << r;
  EXPECT_NE(r.find("    Padstack Used: SQ20"), std::string::npos) << r;
  EXPECT_NE(r.find("Net: GND"), std::string::npos) << r;
}

// The part number shown is the one the placement gave, never the name of
// the logical part the component is mapped into.
TEST_F(ShapeReport, ComponentReportShowsItsPartNumber) {
  image_typ* image = db.image("SOIC8");
  place_typ* u1 = db.component("U1", image, 1000, 1000);
  // Set before the first report, so that a report falling back on the logical part would show up
  // as a part number line.
  u1->logical_part = dup_string("NAND4");
  shape_typ outline;
  outline.setShapeKind(RECTANGLE);
  outline.set(900, 900, 1100, 1100);
  // The kind is passed along with the pointer and tells the report to treat the owner as a
  // component.
  outline.setOwner(u1, OBJ_COMPONENT);
  EXPECT_EQ(report(&outline).find("Part No"), std::string::npos) << "no part number given";
  u1->part_number = dup_string("74HC00");
  const std::string r = report(&outline);
  EXPECT_NE(r.find("Part No           : 74HC00"), std::string::npos) << r;
  EXPECT_EQ(r.find("NAND4"), std::string::npos) << r;
}

// A test marker whose own explanation is recognisable.
struct explained_penalty : clearance_penalty {
  // Mutable because explain is const and still has to count its calls.
  mutable int explained = 0;
  void explain() const override { ++explained; }
};

TEST_F(ShapeReport, PenaltyBitsChooseTheReport) {
  struct bits_case {
    uint32_t polygon_word;
    uint32_t state;
    const char* text;  // nullptr: the marker explains itself
  };
  // Bit 10 alone selects the mask edge text, but with bit 11 also set the marker explains itself,
  // as it does when no bit is set. The weak connect case is chosen by the state word, not the
  // polygon word.
  const bits_case cases[] = {
      {1u << 10, 0, "Mask edge length shorter than minimum process length"},
      {(1u << 10) | (1u << 11), 0, nullptr},
      {1u << 4, 0, "Inaccessible Pin Violation"},
      {1u << 3, 0, "Required Minimum Width: 20"},
      {0, shape_state::kConnectivityMark21, "Weak Connect Violation."},
      {1u << 8, 0, "End Cap Does Not Match Array Direction: 20"},
      {0, 0, nullptr},
  };
  for (const bits_case& c : cases) {
    SCOPED_TRACE(c.polygon_word);
    explained_penalty m;
    m.shape.polygon_word = c.polygon_word;
    // Added with or, so the state bits the marker already has are kept.
    m.shape.state |= c.state;
    // 200 units are 20 mil, the value shown in the minimum width and end cap texts.
    m.shape.diameter = 200;
    output_capture cap;
    print_penalty_info(&m);
    const std::string said = cap.out() + cap.err();
    if (c.text) {
      EXPECT_NE(said.find(c.text), std::string::npos) << said;
      // A marker with a fixed text must not explain itself as well.
      EXPECT_EQ(m.explained, 0);
    } else {
      EXPECT_EQ(m.explained, 1) << said;
    }
  }
}

TEST(DebugPrinters, DirectionWords) {
  struct dir_case {
    int dir, n;
    const char* short_text;
    const char* long_text;
  };
  // The short form is a letter code followed by the number. Directions 12 and 13 have no code, so
  // only the number is left; the long form still names 12 as an arc and calls 13 undefined.
  const dir_case cases[] = {{0, 1, "V1 ", "Via "},
                            {5, 2, "NE2 ", "Northeast "},
                            {8, 3, "NW3 ", "Northwest "},
                            {12, 4, "4 ", "Arc UL "},
                            {13, 7, "7 ", "Undefined Direction "}};
  for (const dir_case& c : cases) {
    output_capture s;
    print_dir_short(c.dir, c.n);
    EXPECT_EQ(s.out(), c.short_text);
    output_capture l;
    print_dir_long(c.dir);
    EXPECT_EQ(l.out(), c.long_text);
  }
}

TEST_F(ShapeReport, ShowNetPrintsTerminalsAndWiresOnlyWithDebugOutput) {
  net_typ* n = db.net("N1");
  term_typ* a = design_builder::point(n, VIA, 100, 0);
  term_typ* b = design_builder::point(n, XYZ, 200, 0);
  db.connection(n, a, b);
  {
    // Its own block ends this capture before the next one begins.
    output_capture cap;
    show_net(n, "title");
    EXPECT_EQ(cap.out(), "");
  }
  trace_output_on = true;
  output_capture cap;
  // With no net to walk, the name passed in is all the error line can show.
  show_net(nullptr, "N1", "brief");
  show_net(n, "title");
  const std::string s = cap.out();
  EXPECT_NE(s.find("## Net N1 structure error.\n"), std::string::npos) << s;
  EXPECT_NE(s.find("## Net N1 (0x"), std::string::npos) << s;
  // The point at x 100 prints as 10.0000, and the via reports layers 1 to 2.
  EXPECT_NE(s.find("VIA x=10.0000 y= 0.0000 zl=1 zh=2"), std::string::npos) << s;
  EXPECT_NE(s.find("XYZ x=20.0000"), std::string::npos) << s;
  EXPECT_NE(s.find(" Wire "), std::string::npos) << s;
  // The connection has no routed path, so the wire is printed from terminal to terminal with layer
  // 0.
  EXPECT_NE(s.find("from x=10.0000 y= 0.0000 to x=20.0000 y= 0.0000 z=0 ATTEMPTED NoShield"), std::string::npos) << s;
}

}  // namespace
