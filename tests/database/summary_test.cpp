// The routing summary: connection counts, lengths in user units, the
// percentage connected, crossings and the printed table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "database/design.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"
#include "runtime/strings.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Drives the summary code through small two-layer designs whose figures can be worked out by hand.
// Most tests add bare terminals and wires to nets through the builder, run a compute or count
// call, and then read the one shared record behind route_summary() or the text that was printed.
// The connection count is kept between calls, and the unit, rule, bounds and last pass are globals
// too, so the fixtures set them up and put them back around each test.
constexpr int32_t kMil = 2540;  // database units per mil at the default resolution

struct summary_fixture : ::testing::Test {
  // Two layers, so a through pin spans layers 1 and 2. Being a member, the builder exists before
  // the constructor body runs and is destroyed after the destructor body, so the resets below
  // still have a design to work with.
  design_builder b{2};
  summary_fixture() {
    // Lengths in the summary come out in the current user unit; with mils pushed, a run of 100 *
    // kMil reads as 100.0.
    push_unit("MIL");
    // A count left by an earlier design must not be reused for this one.
    invalidate_connection_count();
  }
  ~summary_fixture() override {
    pop_unit();
    invalidate_connection_count();
    // TableInFileAndMessages points this global at a record on its own stack, so it is cleared
    // before another test can print from it.
    last_pass_record = nullptr;
  }
  // A bare pin of the net at the point, on both layers.
  static term_typ* pin(net_typ* n, int32_t x, int32_t y, int kind = PIN) {
    term_typ* t = make_terminal(kind);
    // An SMD terminal gets layer 1 alone; the other kinds reach from layer 1 to layer 2.
    t->init(x, y, 1, kind == SMD ? 1 : 2, 0.0);
    n->addTerm(t);
    return t;
  }
};

// With a net but no connections the percentage is defined as 0, neither 100 nor the result of
// dividing by zero.
TEST_F(summary_fixture, NoConnectionsMeansNothingConnected) {
  b.net("EMPTY");
  compute_summary();
  EXPECT_EQ(route_summary().connections, 0);
  EXPECT_DOUBLE_EQ(route_summary().percent_connected, 0.0);
}

TEST_F(summary_fixture, FullyRoutedDesignIsComplete) {
  net_typ* n = b.net("A");
  term_typ* p = pin(n, 0, 0);
  term_typ* q = pin(n, 100 * kMil, 0);
  b.wire(n, p, q, 1, 5 * kMil, {{0, 0}, {100 * kMil, 0}});
  // The return value is the number of unrouted connections, 0 here and 1 in
  // UnroutedConnectionAddsUnconnectedLength.
  EXPECT_EQ(compute_summary(), 0);
  const routing_summary& s = route_summary();
  EXPECT_EQ(s.connections, 1);
  EXPECT_EQ(s.unroutes, 0);
  EXPECT_DOUBLE_EQ(s.percent_connected, 100.0);
  EXPECT_NEAR(s.routed, 100.0, 1e-9);
  EXPECT_NEAR(s.routed_h, 100.0, 1e-9);
  // The layers array is indexed by layer number, from 1. The wire shows up on layer 1 only, while
  // the two through pins are counted on both layers.
  EXPECT_NEAR(s.layers[1].length, 100.0, 1e-9);
  EXPECT_EQ(s.layers[1].wires, 1);
  EXPECT_EQ(s.layers[1].pins, 2);
  EXPECT_EQ(s.layers[2].pins, 2);
}

TEST_F(summary_fixture, SegmentLengthsByShape) {
  // A quarter arc (about the corner (dx, 0)) runs along its curve; its
  // horizontal and vertical runs are its box's, as for a straight segment.
  struct row {
    int32_t dx, dy;
    double length;
    bool arc;
  } rows[] = {{10, 10, 14.142135623730951, false}, {3, 4, 5.0, false}, {0, 7, 7.0, false}, {6, 0, 6.0, false},
              {10, 10, 15.707963267948966, true}};
  for (const row& r : rows) {
    // Packs the row into one number for the failure message: {3, 4} gives 304 and the arc row
    // gives 11010.
    SCOPED_TRACE(r.dx * 100 + r.dy + (r.arc ? 10000 : 0));
    // Each row gets a design of its own, so lengths do not add up from row to row; the count is
    // invalidated because the design has changed.
    design_builder local(2);
    invalidate_connection_count();
    net_typ* n = local.net("D");
    term_typ* p = pin(n, 0, 0);
    term_typ* q = pin(n, r.dx * kMil, r.dy * kMil);
    wire_typ* w = local.wire(n, p, q, 1, kMil, {{0, 0}, {r.dx * kMil, r.dy * kMil}});
    // Turns the straight piece into a quarter circle of radius 10 mils about (10, 0). Its length
    // is 10 * pi / 2 = 15.708 against 14.142 for the diagonal, yet both runs stay 10.
    if (r.arc) resolve_arc_quarter(w->shape, r.dx * kMil, 0, 0);
    compute_routing_statistics();
    EXPECT_NEAR(route_summary().routed, r.length, 1e-9);
    EXPECT_NEAR(route_summary().routed_h, r.dx, 1e-9);
    EXPECT_NEAR(route_summary().routed_v, r.dy, 1e-9);
  }
}

TEST_F(summary_fixture, UnroutedConnectionAddsUnconnectedLength) {
  net_typ* n = b.net("U");
  term_typ* p = pin(n, 0, 0);
  term_typ* q = pin(n, kMil, 0);
  b.connection(n, p, q);
  EXPECT_EQ(compute_summary(), 1);
  const routing_summary& s = route_summary();
  EXPECT_EQ(s.unroutes, 1);
  EXPECT_NEAR(s.unconnected, 1.0, 1e-9);
  EXPECT_NEAR(s.unconnected_h, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(s.percent_connected, 0.0);
  EXPECT_TRUE(has_unrouted_connection(n));
  // Starting at -1, which is no valid result, shows that length_completion really wrote both
  // outputs.
  int u = -1;
  double ratio = -1;
  length_completion(&u, &ratio);
  EXPECT_EQ(u, 1);
  EXPECT_DOUBLE_EQ(ratio, 0.0);
}

// The three measures differ on purpose. A protected connection is not unrouted at all; a fanout
// connection is unrouted by itself but is left out of count_unrouted. length_completion still
// reports one of the two.
TEST_F(summary_fixture, ProtectedAndFanoutConnectionsAreNotUnroutes) {
  net_typ* n = b.net("P");
  term_typ* p = pin(n, 0, 0);
  term_typ* q = pin(n, kMil, 0);
  term_typ* r = pin(n, 2 * kMil, 0);
  wire_typ* protected_one = b.connection(n, p, q);
  protected_one->setProtectedMark(true);
  wire_typ* fanout = b.connection(n, q, r);
  fanout->attributes |= wire_attr::kFanout;
  EXPECT_FALSE(is_unrouted_connection(protected_one));
  EXPECT_TRUE(is_unrouted_connection(fanout));
  EXPECT_EQ(count_unrouted(), 0);
  int u = -1;
  double ratio = -1;
  length_completion(&u, &ratio);
  EXPECT_EQ(u, 1);
}

TEST_F(summary_fixture, ConnectionCountsBySignalAndPowerNets) {
  net_typ* sig = b.net("SIG");
  pin(sig, 0, 0);
  pin(sig, kMil, 0);
  pin(sig, 2 * kMil, 0, SMD);
  pin(sig, 3 * kMil, 0, XYZ);  // pseudo points do not count
  term_typ* fixed_pin = pin(sig, 4 * kMil, 0);
  // The fix bit takes this pin out of the count. SIG is left with two pins and one SMD pad, three
  // terminals, which need 3 - 1 = 2 connections.
  fixed_pin->ttype |= term_type::kFix;
  net_typ* single = b.net("ONE");
  pin(single, 0, 0);
  net_typ* pwr = b.net("GND");
  // The power flag changes the counting: GND gives 2 from two pins and a via, where two pins of a
  // signal net would give 1. The net with a single pin adds 0.
  pwr->flags |= net_flags::kPowerNet;
  pin(pwr, 0, 0);
  pin(pwr, kMil, 0);
  pin(pwr, 2 * kMil, 0, VIA);
  EXPECT_EQ(count_connections(), 2 + 0 + 2);
  EXPECT_EQ(route_summary().nets, 3);
}

TEST_F(summary_fixture, LengthViolationsCountOncePerGuidelessWire) {
  net_typ* n = b.net("L");
  term_typ* p = pin(n, 0, 0);
  term_typ* q = pin(n, 10 * kMil, 0);
  term_typ* r = pin(n, 20 * kMil, 0);
  b.wire(n, p, q, 1, kMil, {{0, 0}, {10 * kMil, 0}});
  wire_typ* bad = b.wire(n, q, r, 1, kMil, {{10 * kMil, 0}, {20 * kMil, 0}});
  // Marks one of the two routed wires. Both connections have copper, but the marked one no longer
  // counts as connected, so the result is (2 - 1) / 2 = 50 percent.
  bad->attributes |= 1u << 10;
  compute_summary();
  EXPECT_EQ(route_summary().connections, 2);
  EXPECT_DOUBLE_EQ(route_summary().percent_connected, 50.0);
  EXPECT_DOUBLE_EQ(percent_connected(5, 2), 0.0);  // never below zero
}

TEST_F(summary_fixture, ViasAndJunctionsAreCounted) {
  net_typ* n = b.net("V");
  term_typ* p = pin(n, 0, 0);
  term_typ* q = pin(n, 10 * kMil, 0);
  term_typ* r = pin(n, 0, 10 * kMil);
  // Three connections meet at this via, which makes it a junction as well; it is counted once in
  // junctions and once in via_junctions.
  term_typ* v = pin(n, 5 * kMil, 5 * kMil, VIA);
  b.connection(n, p, v);
  b.connection(n, q, v);
  b.connection(n, r, v);
  compute_routing_statistics();
  const routing_summary& s = route_summary();
  EXPECT_EQ(s.total_vias, 1);
  EXPECT_EQ(s.layers[1].vias, 1);
  EXPECT_EQ(s.junctions, 1);
  EXPECT_EQ(s.via_junctions, 1);
  EXPECT_EQ(count_vias(), 1);
  char* text = gui_get_variable_string("total_vias", 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "1");
  // The returned text belongs to the caller and must be freed here.
  free_string(text);
}

// The two diagonals of a 10 mil square cross at (5, 5).
TEST_F(summary_fixture, CrossingStraightConnections) {
  net_typ* a = b.net("A");
  net_typ* c = b.net("C");
  b.connection(a, pin(a, 0, 0), pin(a, 10 * kMil, 10 * kMil));
  wire_typ* other = b.connection(c, pin(c, 0, 10 * kMil), pin(c, 10 * kMil, 0));
  EXPECT_EQ(count_crossings(), 1);
  // Power nets are left out.
  c->flags |= net_flags::kPowerNet;
  EXPECT_EQ(count_crossings(), 0);
  // The flag is cleared again so that the next zero comes from the geometry and not from the power
  // net rule.
  c->flags &= ~net_flags::kPowerNet;
  // Parallel connections do not cross.
  other->to->y = 20 * kMil;
  // Starts one database unit above the top of the first connection, so the moved connection runs
  // from (0, 10 mils + 1) to (10, 20) mils and their boxes do not even touch.
  other->from->y = 10 * kMil + 1;
  other->to->x = 10 * kMil;
  other->from->x = 0;
  EXPECT_EQ(count_crossings(), 0);
}

// The printed count comes once, whether or not the trace prints it too.
TEST_F(summary_fixture, TotalCrossingsPrintOnceWithOrWithoutTheTrace) {
  net_typ* a = b.net("A");
  net_typ* c = b.net("C");
  b.connection(a, pin(a, 0, 0), pin(a, 10 * kMil, 10 * kMil));
  b.connection(c, pin(c, 0, 10 * kMil), pin(c, 10 * kMil, 0));
  const bool kept = trace_output_on;
  for (const bool trace : {false, true}) {
    trace_output_on = trace;
    output_capture cap;
    EXPECT_EQ(print_total_crossings(), 1);
    const std::string out = cap.out();
    // The switch is a global, so it goes back before the text is checked. The comparison is with
    // the whole output, so a second copy of the line would fail it.
    trace_output_on = kept;
    EXPECT_EQ(out, "## Total crossings are 1\n") << "trace " << trace;
  }
}

TEST_F(summary_fixture, TableInFileAndMessages) {
  net_typ* n = b.net("T");
  term_typ* p = pin(n, 0, 0);
  term_typ* q = pin(n, 10 * kMil, 0);
  b.wire(n, p, q, 1, kMil, {{0, 0}, {10 * kMil, 0}});
  route_pass_record pass;
  // The router weighs every piece (a wire against a pad on two layers is
  // two); the statistics show the pairs of objects, as the check prints them.
  pass.crossovers = 2, pass.clearances = 5;
  // Conflicts=10 in the table is the sum 1 + 2 + 3 + 4 of these reported values; the piece counts
  // above would have given 2 + 5 + 3 + 4 = 14.
  pass.reported_crossovers = 1, pass.reported_clearances = 2, pass.crosstalk = 3, pass.length_violations = 4;
  last_pass_record = &pass;
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(tabulate_routing(f), 0);
  std::rewind(f);
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  std::fclose(f);
  EXPECT_NE(text.find(" Signal Layers=2 Power Layers=0\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Conflicts=10   Crossovers=1, Clearances=2, Crosstalk=3, Length=4\n"), std::string::npos);
  EXPECT_NE(text.find(" Routed length=   10.000 "), std::string::npos) << text;
  EXPECT_NE(text.find(" Layer Direct Pins Vias  TJs Conflicts  Length  Horizontal  Vertical \n"), std::string::npos);
  EXPECT_NE(text.find("    L1  Orth     2    0    0       0     10.000    10.000     0.000\n"), std::string::npos)
      << text;
  output_capture cap;
  // Without a file the same figures go out as messages, in another layout and with four decimals
  // for the length. Both captured streams are searched, so the test does not depend on which one
  // carries them.
  EXPECT_EQ(tabulate_routing(nullptr), 0);
  std::string all = cap.out() + cap.err();
  EXPECT_NE(all.find("Nets 1 Connections 1 Unroutes 0"), std::string::npos) << all;
  EXPECT_NE(all.find("Percent Connected  100.00"), std::string::npos) << all;
  EXPECT_NE(all.find("Routed Length  10.0000"), std::string::npos) << all;
}

std::string histogram_text() {
  std::FILE* f = std::tmpfile();
  // An empty text makes the caller's searches fail, so a missing temporary file cannot pass
  // unnoticed.
  if (!f) return "";
  print_demand_histogram(f);
  std::rewind(f);
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  std::fclose(f);
  return text;
}

struct histogram_fixture : summary_fixture {
  rule_typ rule;
  // The member initialisers save the globals before the constructor body replaces them.
  rule_typ* saved_rule = pcb_design_rule;
  design_box saved_bounds = design_bounds;
  histogram_fixture() {
    rule.width = 5 * kMil;
    rule.clearance[RULE_WIRE][RULE_WIRE] = 5 * kMil;  // a 10 mil step
    pcb_design_rule = &rule;
  }
  ~histogram_fixture() override {
    // The global points at this fixture's own rule member, so it must be restored before that
    // member is destroyed.
    pcb_design_rule = saved_rule;
    design_bounds = saved_bounds;
  }
};

TEST_F(histogram_fixture, NoConnectionsPeakAtTheLowEdge) {
  // The low edge is rounded down to a multiple of the step, -25 to -30 and not to -20. From -30 to
  // 100 there are 13 steps of 10 mils. With every bin at 0, the first one is named as the peak.
  design_bounds = design_box{-25 * kMil, 0, 100 * kMil, 95 * kMil};
  std::string text = histogram_text();
  EXPECT_NE(text.find("Histogram step size= 10.0000\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" x Axis has 13 coordinates\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Peak Horizontal Demand is 0 at x= -30.000\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Peak Vertical Demand is 0 at y=   0.000\n"), std::string::npos) << text;
}

TEST_F(histogram_fixture, ConnectionRaisesTheBinsBetweenItsPads) {
  design_bounds = design_box{0, 0, 100 * kMil, 100 * kMil};
  padstack_typ* pad = b.smd_pad("pad", kMil);
  image_typ* one = b.image("ONE");
  b.image_pin(one, "1", 0, 0, pad);
  net_typ* n = b.net("H");
  // Despite its name, left sits at x = 90 and right at x = 10, so the connection runs towards
  // lower x. Both are at y = 50, which leaves the vertical demand at 0.
  term_typ* left = b.connect(n, b.component("U1", one, 90 * kMil, 50 * kMil), "1");
  term_typ* right = b.connect(n, b.component("U2", one, 10 * kMil, 50 * kMil), "1");
  b.connection(n, left, right);  // ends in either order
  std::string text = histogram_text();
  EXPECT_NE(text.find(" Peak Horizontal Demand is 1 at x=  20.000\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Peak Vertical Demand is 0 at y=   0.000\n"), std::string::npos) << text;
  int raised = 0;
  // The scan goes past both pads, so a bin raised outside 20 .. 70 would push the count above 6.
  // The peak is given at 20, the first of the equal bins.
  for (int x = 0; x <= 110; x += 10) {
    char line[64];
    std::snprintf(line, sizeof line, " x=%8.3f demand=1\n", static_cast<double>(x));
    if (text.find(line) != std::string::npos) ++raised;
  }
  EXPECT_EQ(raised, 6) << text;  // x = 20 .. 70
}

}  // namespace
