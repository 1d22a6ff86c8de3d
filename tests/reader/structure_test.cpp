// The structure section as a loaded design shows it: layers, vias, grids,
// rules, boundaries, planes, keepouts and the control options.
#include <string>

#include "database/check_settings.h"
#include "database/component.h"
#include "checks/checks.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "reader/keepouts.h"
#include "reader/shape_descriptor.h"
#include "reader/structure_section.h"
#include "reader_fixture.h"
#include "rules/routing_controls.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "runtime/shell_state.h"
#include "database/session/switches.h"
#include "database/rules.h"

namespace {

using Structure = ReaderTest;

// A load that succeeds returns -1 throughout these tests, and a refused design returns 5. Here
// only signal and mixed layers take routing numbers, in file order: Top is 1, Inner 2 and Bot 3,
// while GND and Odd in between take none.
TEST_F(Structure, LayerNumbersDirectionsAndKinds) {
  std::string out;
  ASSERT_EQ(load("(pcb t (resolution mil 1) (structure\n"
                 " (layer Top (type signal))\n"
                 " (layer GND (type power) (use_net GND))\n"
                 " (layer Inner (type signal) (direction hor))\n"
                 " (layer Odd (type foo))\n"
                 " (layer Bot (type mixed))\n"
                 " (boundary (rect pcb 0 0 10 10))))\n",
                 &out),
            -1)
      << out;
  EXPECT_EQ(design_layer_count, 3);
  const layer_typ* top = layer_record(1);
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->name, "Top");
  // Top states no direction, so it gets horizontal as the first routing layer. Inner comes second
  // and would alternate away from that, but its own (direction hor) makes it horizontal too.
  EXPECT_EQ(top->direction, LAYER_HORIZONTAL);
  EXPECT_EQ(layer_record(2)->direction, LAYER_HORIZONTAL) << "an explicit direction overrides the alternation";
  EXPECT_EQ(layer_record(3)->direction, LAYER_FREE_WAY) << "mixed layers are free";
  const layer_typ* gnd = find_layer("GND");
  ASSERT_NE(gnd, nullptr);
  EXPECT_EQ(gnd->index, 0) << "a power layer takes no routing number";
  EXPECT_EQ(gnd->power_index, 1);
  EXPECT_FALSE(gnd->shown);
  ASSERT_NE(gnd->nets, nullptr);
  // An unknown layer type does not refuse the design. The layer can still be found by name, but
  // its index stays 0, so it uses up no routing number.
  EXPECT_EQ(find_layer("Odd")->index, 0);
  EXPECT_EQ(plane_layer_count, 1);
  // The signal count includes mixed layers: Top and Inner plus the mixed Bot give 3, and Bot is
  // counted once more on the mixed line.
  EXPECT_NE(out.find("Layers Processed: Signal Layers 3"), std::string::npos);
  EXPECT_NE(out.find("Layers Processed: Power Layers 1"), std::string::npos);
  EXPECT_NE(out.find("Layers Processed: Mixed Layers 1"), std::string::npos);
}

// Each entry is put alone into an otherwise valid design, so the refusal and its message can come
// only from that entry. A new fault needs just one more row with the text the reader prints.
TEST_F(Structure, RefusedLayerEntries) {
  const struct {
    const char* entry;
    const char* message;
  } cases[] = {
      {"(layer L3 (direction dia))", "Unknown layer direction: dia"},
      {"(layer L3 (function gold))", "Unknown layer function: gold"},
      {"(layer L3 (colour red))", "token 5 = colour"},
      {"(via)", "No vias defined"},
      {"(grid wire 10 Lx)", "Unrecognized layer option Lx"},
      {"(layer L3 (property))", "Descriptor layer property has one or more option(s) property missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    std::string out;
    // These are EXPECT checks and not ASSERT, so one entry that fails does not hide the results of
    // the rows after it; the trace names the entry concerned.
    EXPECT_EQ(load(small_design(c.entry), &out), 5);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("Input design file had a syntax error."), std::string::npos);
  }
}

// Other tools write a clearance class after a boundary's outline: it is
// passed over with a warning and the boundary stands.
TEST_F(Structure, ABoundarysClearanceClassIsPassedOver) {
  std::string out;
  ASSERT_EQ(load(small_design("(boundary (rect signal 10 10 900 700) (clearance_class boundary))"), &out), -1)
      << out;
  EXPECT_NE(out.find("Boundary entry clearance_class is not read; it was skipped."), std::string::npos) << out;
  // So do keepouts of images.
  design_builder fresh{0};
  // In this text the clearance class stands beside the keepout, as an entry of the image, and not
  // within the keepout's own parentheses. Only the successful load is asserted here, not a
  // warning.
  ASSERT_EQ(load(small_design("", "(placement) (library (image I (keepout (circle signal 20 5 5))"
                                  " (clearance_class boundary))) (network)"),
                 &out),
            -1)
      << out;
  // Passing over is limited to clearance_class: the unknown colour entry after it still refuses
  // the whole design with 5. The warning is printed first, so it appears even in a read that
  // fails.
  EXPECT_EQ(load(small_design("(boundary (rect signal 10 10 900 700) (clearance_class boundary) (colour red))"), &out),
            5);
  // Once a read: the next design read warns again.
  EXPECT_NE(out.find("Boundary entry clearance_class is not read; it was skipped."), std::string::npos) << out;
}

TEST_F(Structure, CutLayersGiveBackTheirNumberOnRequest) {
  // The switch has to be set before the load, because the layer's number is settled while the
  // design is read. The cut layer stays findable by name with index 0, and the count remains at
  // the 2 layers of the small design.
  startup.ignore_cut_layer = true;
  std::string out;
  ASSERT_EQ(load(small_design("(layer Cut (type signal) (function cut))"), &out), -1) << out;
  const layer_typ* cut = find_layer("Cut");
  EXPECT_TRUE(cut->cut);
  EXPECT_FALSE(cut->routable);
  EXPECT_EQ(cut->index, 0);
  EXPECT_EQ(design_layer_count, 2);
}

TEST_F(Structure, ViasGridsAndSettings) {
  std::string out;
  ASSERT_EQ(load(small_design("(via V1 (spare S1 S2))\n"
                              "(grid wire 10 L2 (offset 5))\n"
                              "(via_at_smd fit)\n"
                              "(rule (width 8) (clearance 6))"),
                 &out),
            -1)
      << out;
  // Spares are entered as vias, as S2 shows, but are not marked usable. A caller that wants vias
  // to route with must therefore look at usable_as_via and not only at whether find_via succeeds.
  EXPECT_TRUE(find_padstack("V1")->usable_as_via);
  EXPECT_FALSE(find_padstack("S1")->usable_as_via);
  EXPECT_NE(find_via("S2"), nullptr);
  int32_t x, y, xo, yo;
  get_layer_wire_grid(2, &x, &y, &xo, &yo);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(xo, 5);
  get_layer_wire_grid(1, &x, &y, &xo, &yo);
  // A grid of -1 means that none is set for the layer. The grid statement names L2, so layer 1
  // must still report this value after the read.
  EXPECT_EQ(x, -1) << "only the named layer";
  EXPECT_EQ(get_ctrl_value("via_at_smd"), 2);
  EXPECT_EQ(design_default_rule().width, 8);
  EXPECT_EQ(design_default_rule().clearance[RULE_WIRE][RULE_WIRE], 6);
  // These settings are put back by hand so that they do not reach later tests. The grid is cleared
  // with the same -1 that a layer without a grid reports.
  set_ctrl_value("via_at_smd", -1);
  for (int z = 1; z <= 2; ++z) set_layer_wire_grid(-1, z, 0, 0);
}

TEST_F(Structure, ViaAndManufacturingGrids) {
  std::string out;
  ASSERT_EQ(load(small_design("(via V1 V2)\n"
                              "(grid via 50 (offset 10))\n"
                              "(grid via 20 V2 (direction x))\n"
                              "(grid via_keepout 30)\n"
                              "(grid manufacturing 5 L2)\n"
                              "(grid manufacturing 2 by_center)"),
                 &out),
            -1)
      << out;
  int32_t x, y, xo, yo;
  get_via_grid(find_padstack("V1"), &x, &y, &xo, &yo);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(xo, 10);
  // The two axes are looked up separately. V2 has its own grid in x only, so x gives 20 and y
  // falls back to the 50 of the via grid that names no padstack.
  get_via_grid(find_padstack("V2"), &x, &y, &xo, &yo);
  EXPECT_EQ(x, 20) << "the via's own grid in x";
  EXPECT_EQ(y, 50) << "the global via grid in y";
  get_viakeepout_grid(&x, &y, &xo, &yo);
  EXPECT_EQ(x, -1) << "a bare via_keepout value names no axis";
  int32_t pitch;
  int by_centre;
  // The later by_center statement names no layer, so it sets the pitch only where a layer has none
  // of its own. Layer 2 keeps both its 5 and its cleared centre flag; layer 1 takes 2 together
  // with by_center.
  get_layer_pitch(&pitch, &by_centre, 2);
  EXPECT_EQ(pitch, 5) << "the layer keeps its own manufacturing grid";
  EXPECT_EQ(by_centre, 0);
  get_layer_pitch(&pitch, &by_centre, 1);
  EXPECT_EQ(pitch, 2);
  EXPECT_EQ(by_centre, 1);
  std::string bad;
  EXPECT_NE(load(small_design("(via V1)\n(grid via 50 NOPE)"), &bad), -1);
  EXPECT_NE(bad.find("Unrecognized via option NOPE"), std::string::npos) << bad;
  reset_grids();
  reset_layer_pitches();
}

TEST_F(Structure, ControlOptions) {
  const struct {
    const char* entries;
    // The expected value is a set of bits. Turning fit off also sets the centre-enclosed bit,
    // unless the nested via_center_enclosed off takes it away again, which leaves kOn alone in the
    // second row.
    int via_at_smd;
  } cases[] = {
      {"(via_at_smd on (grid on) (fit off))", via_at_smd_bits::kOn | via_at_smd_bits::kGrid | via_at_smd_bits::kCentreEnclosed},
      {"(via_at_smd on (fit off (via_center_enclosed off)))", via_at_smd_bits::kOn},
      {"(via_at_smd off)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    std::string out;
    ASSERT_EQ(load(small_design(std::string("(control ") + c.entries + ")"), &out), -1) << out;
    // Inside a control entry the option lands in the default rule as bits. The bare (via_at_smd
    // fit) of the structure section is read back through get_ctrl_value instead.
    EXPECT_EQ(design_default_rule().via_at_smd, c.via_at_smd);
  }
  std::string out;
  ASSERT_EQ(load(small_design("(control (new_polygon_decomposition 3) (crosstalk_model cap_ratio)"
                              " (default_via_resistance -5) (noise_calc stair) (same_net_checking on)"
                              " (off_grid off))"),
                 &out),
            -1)
      << out;
  EXPECT_EQ(new_polygon_decomposition, 3);
  EXPECT_EQ(get_noise_mode(), 2);
  // A negative resistance does not refuse the design: -5 is read and the stored value is 0. An
  // unknown diffpair_method, tried at the end of this test, does refuse it.
  EXPECT_EQ(route_controls.default_via_resistance, 0);
  EXPECT_EQ(design_check_settings.noise_calculation, 1);
  EXPECT_TRUE(check_type_on(check_bit::kSameNet));
  // Switching off_grid off is stored as a cost and not as a flag: the forbidding cost stands for
  // "not allowed".
  EXPECT_EQ(route_controls.off_grid_cost, kForbidCost);
  set_check_option_bits(check_bit::kSameNet, false);
  new_polygon_decomposition = 2;
  EXPECT_EQ(load(small_design("(control (diffpair_method 3))"), &out), 5);
  EXPECT_NE(out.find("Unrecognized token 3 while parsing diffpair_method"), std::string::npos) << out;
}

TEST_F(Structure, KeepoutsAreNumberedAndNamedOnesReplaced) {
  std::string out;
  ASSERT_EQ(load(small_design("(keepout \"\" (circle L1 20 100 100))\n"
                              "(keepout \"\" (circle L2 20 200 100))\n"
                              "(keepout K1 (rect L1 0 0 10 10))\n"
                              "(via_keepout K1 (rect L2 0 0 30 30))\n"
                              "(keepout K2 (rect signal 0 0 100 100) (window (rect signal 20 20 40 40)))"),
                 &out),
            -1)
      << out;
  const auto& keepouts = design_keepouts();
  // Five statements leave four keepouts. The two with an empty name both stay, while the second K1
  // takes the place of the first although one is a keepout and the other a via_keepout.
  ASSERT_EQ(keepouts.size(), 4u) << "anonymous keepouts never replace one another";
  EXPECT_EQ(keepouts[0].sequence, 1);
  EXPECT_EQ(keepouts[1].sequence, 2);
  EXPECT_STREQ(keepouts[2].net->name, "K1");
  const term_typ* k1 = keepouts[2].net->first_term;
  ASSERT_NE(k1, nullptr);
  EXPECT_EQ(k1->node(), AREA);
  ASSERT_NE(k1->shape, nullptr);
  EXPECT_EQ(k1->shape->xhi, 30) << "the second K1 replaced the first one's shapes";
  // The replacement uses up no number: K2 is the fifth statement but gets sequence 4, right after
  // K1.
  EXPECT_EQ(keepouts[3].sequence, 4);
}

// A keepout that stays no polygon object (a large circle) has its window
// cut out of its shapes, and so has the copy a part carries of an image's
// rectangle, in the pieces it is zoned by: nothing of it is left inside
// the window, and the rest of it stays shut.
TEST_F(Structure, WindowsOpenKeepoutsThatAreNoPolygons) {
  std::string out;
  const std::string design = board_design(
      "(component KEEP (place U1 0 0 front 0))",
      "(image KEEP (keepout (rect L1 100 100 500 500) (window (rect L1 200 200 300 300))))",
      "", "(keepout C (circle L2 1000 500 400) (window (polygon L2 0 450 350 550 350 500 450)))");
  ASSERT_EQ(load_zoned(design, &out), -1) << out;
  struct probe {
    const term_typ* keepout;
    int32_t window_x, window_y;  // inside the window
    int32_t shut_x, shut_y;      // inside the keepout, outside the window
  };
  const image_typ* image = find_image("KEEP");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(design_keepouts().size(), 1u);
  const net_typ* circle = design_keepouts()[0].net;
  ASSERT_NE(circle, nullptr);
  ASSERT_NE(image->keepouts, nullptr);
  const place_typ* u1 = find_component("U1");
  ASSERT_NE(u1, nullptr);
  // U1 is placed at 0 0 without rotation, so the image's coordinates hold on the board as well.
  // The point 250 250 lies in the window from 200 to 300, and 150 450 lies in the keepout beside
  // it. For the circle, 500 380 is inside the triangle and 500 150 is 250 from the centre.
  const probe probes[] = {{u1->keepouts, 250, 250, 150, 450}, {circle->first_term, 500, 380, 500, 150}};
  for (const probe& p : probes) {
    ASSERT_NE(p.keepout, nullptr);
    ASSERT_NE(p.keepout->shape, nullptr);
    // The starting values are opposite because the questions are: the window is open only if no
    // piece covers its point, while the keepout is shut as soon as one piece holds the other
    // point.
    bool open = true, shut = false;
    for (const shape_typ* s = p.keepout->shape; s; s = s->next) {
      // The edges of the part's copy are its outline, after the pieces.
      if (s->polygonShape() && (s->shapeKind() == POLYGON || s->shapeKind() == PATH)) continue;
      // The tests below compare bounding boxes, which match the copper exactly only for upright
      // rectangles. Another kind of piece could seem to cover a point that it leaves free.
      EXPECT_EQ(s->shapeKind(), RECTANGLE);
      // The window test is strict, so a piece that merely touches the point with its edge does not
      // close it. The test for the shut point includes the edges, so a point on the seam between
      // two pieces still counts as covered.
      if (s->xlo < p.window_x && p.window_x < s->xhi && s->ylo < p.window_y && p.window_y < s->yhi) open = false;
      if (s->xlo <= p.shut_x && p.shut_x <= s->xhi && s->ylo <= p.shut_y && p.shut_y <= s->yhi) shut = true;
    }
    EXPECT_TRUE(open) << "the window at " << p.window_x << ", " << p.window_y << " is covered";
    EXPECT_TRUE(shut) << "the keepout at " << p.shut_x << ", " << p.shut_y << " is open";
  }
}

TEST_F(Structure, PlanesAndTheBoundaryOnAllLayers) {
  std::string out;
  ASSERT_EQ(load(small_design("(plane GND (polygon L2 0 0 0 100 0 100 100 0 100)"
                              " (window (rect L2 10 10 20 20)))"),
                 &out),
            -1)
      << out;
  const net_typ* gnd = find_net("GND");
  ASSERT_NE(gnd, nullptr);
  EXPECT_TRUE(gnd->isPower());
  ASSERT_NE(gnd->first_term, nullptr);
  // The plane's terminal stands in the middle of its outline, not at the first corner: the polygon
  // runs from 0 to 100, which gives x = 50. Its layer 2 comes from L2.
  EXPECT_EQ(gnd->first_term->x, 50);
  EXPECT_EQ(gnd->first_term->zlo, 2);
  // The routing boundary on the technology's layer keeps wires off every layer.
  ASSERT_EQ(design_boundaries().boundary_nets.size(), 1u);
  const term_typ* spread = design_boundaries().boundary_nets[0]->first_term;
  ASSERT_NE(spread, nullptr);
  EXPECT_EQ(spread->shape->zlo, 1);
  EXPECT_EQ(spread->shape->zhi, 2);
  EXPECT_EQ(design_bounds.xhi, 1000);
  EXPECT_EQ(design_bounds.yhi, 800);
}

TEST_F(Structure, ABoardWithoutBoundaryIsRefused) {
  std::string out;
  // The result is the same 5 as for a syntax error, so the message is what shows that the missing
  // boundary was the reason.
  EXPECT_EQ(load("(pcb t (structure (layer L1 (type signal))))", &out), 5);
  EXPECT_NE(out.find("Boundary not defined for board.dsn; cannot continue."), std::string::npos) << out;
}
}  // namespace
