// The IR drop of a power grid against a nodal solve done here, the solver
// on its own, and the report's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/capture.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/null_canvas.h"
#include "../gui/view_fixture.h"
#include "../reader/reader_fixture.h"
#include "nodal_solve.h"
#include "checks/irdrop_analysis.h"
#include "checks/irdrop_maps.h"
#include "checks/irdrop_report.h"
#include "reports/parasitics_file.h"
#include "runtime/layout_mode.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/constraints.h"
#include "rules/irdrop_network.h"
#include "rules/irdrop_sizing.h"
#include "rules/method_rules.h"
#include "rules/constraint_methods.h"
#include "runtime/run_flags.h"

namespace {

// A 3 x 3 grid of wires 1000 apart on L1, the driver at its corner (0, 0)
// and three loads at other grid points.
constexpr int kGrid = 3;
constexpr int kPitch = 1000;
constexpr int kOrigin = 1000;
constexpr double kSheetMilliohms = 20.0;

struct load_pin {
  const char* component;
  int i, j;
  int milliamps;
};
const load_pin kLoads[] = {{"A1", 2, 2, 1000}, {"B1", 2, 0, 500}, {"C1", 0, 2, 2000}};

struct segment {
  int i1, j1, i2, j2, width;
};

std::vector<segment> grid_segments() {
  std::vector<segment> s;
  int k = 0;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      if (i + 1 < kGrid) s.push_back({i, j, i + 1, j, 10 + 10 * (k++ % 3)});
      if (j + 1 < kGrid) s.push_back({i, j, i, j + 1, 10 + 10 * (k++ % 3)});
    }
  return s;
}

int coord(int i) { return kOrigin + kPitch * i; }

std::string grid_design(const std::string& circuit) {
  std::string placement = "(component SRC (place S1 1000 1000 front 0))";
  std::string images =
      "(padstack p (shape (circle L1 20)) (attach off))"
      "(image SRC (pin p 1 0 0 (property (signal_direction output))))";
  std::string pins = "S1-1";
  for (const load_pin& l : kLoads) {
    const std::string image = std::string("LOAD_") + l.component;
    placement += "(component " + image + " (place " + l.component + " " + std::to_string(coord(l.i)) + " " +
                 std::to_string(coord(l.j)) + " front 0))";
    images += "(image " + image + " (pin p 1 0 0 (property (signal_direction input) (current " +
              std::to_string(l.milliamps) + "))))";
    pins += std::string(" ") + l.component + "-1";
  }
  std::string wiring;
  for (const segment& s : grid_segments())
    wiring += "(wire (path L1 " + std::to_string(s.width) + " " + std::to_string(coord(s.i1)) + " " +
              std::to_string(coord(s.j1)) + " " + std::to_string(coord(s.i2)) + " " + std::to_string(coord(s.j2)) +
              ") (net PWR))";
  return "(pcb grid\n  (resolution mil 1)\n  (structure\n"
         "    (layer L1 (type signal) (property (sheet_resistance " + std::to_string(kSheetMilliohms) + ")))\n"
         "    (layer L2 (type signal))\n"
         "    (boundary (rect pcb 0 0 4000 4000))\n    (via v)\n    (rule (width 10) (clearance 6))\n  )\n"
         "  (placement " + placement + ")\n"
         "  (library " + images + " (padstack v (shape (circle signal 30)) (attach off)))\n"
         "  (network (net PWR (pins " + pins + ")" + circuit + "))\n"
         "  (wiring " + wiring + ")\n)\n";
}

// The grid stands for the routed net: the open connections go and each
// wire end that lies on a pin is tied to it.
void tie_wires_to_pins(net_typ* n) {
  std::vector<wire_typ*> open;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (!w->shape) open.push_back(w);
  for (wire_typ* w : open) delete_wire(w, true);
  auto pin_at = [n](int32_t x, int32_t y) -> term_typ* {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->x == x && t->y == y) return t;
    return nullptr;
  };
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    const shape_typ* last = w->shape;
    while (last->next) last = last->next;
    w->setTermsRaw(pin_at(w->shape->xpt, w->shape->ypt), pin_at(last->xsize, last->ysize));
  }
}

// Node voltages of the grid by a dense solve: conductances between grid
// points, the driver's point held at 0, the loads drawing their currents.
std::vector<double> dense_grid_drops() {
  nodal_network net(kGrid * kGrid);
  const double sheet_ohms = kSheetMilliohms / 1000.0;
  for (const segment& s : grid_segments())
    net.conduct(s.i1 * kGrid + s.j1, s.i2 * kGrid + s.j2, 1.0 / (sheet_ohms * kPitch / s.width));
  for (const load_pin& l : kLoads) net.draw(l.i * kGrid + l.j, l.milliamps / 1000.0);
  net.hold(0);
  return net.drops();
}

struct IrdropGrid : ReaderTest {
  net_typ* load_grid(const std::string& circuit) {
    std::string out;
    EXPECT_EQ(load(grid_design(circuit), &out), -1) << out;
    net_typ* n = find_net("PWR");
    EXPECT_TRUE(n);
    if (n) tie_wires_to_pins(n);
    return n;
  }
  std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(IrdropGrid, LoadDropsAgreeWithADenseNodalSolve) {
  net_typ* n = load_grid("");
  ASSERT_TRUE(n);
  const std::vector<double> expected = dense_grid_drops();
  int32_t worst = 0;
  ASSERT_EQ(irdrop_analyze_net(nullptr, n, &worst, -1, -1, IRDROP_COMPUTE), 1);
  double greatest = 0.0;
  for (const load_pin& l : kLoads) {
    const double volts = expected[l.i * kGrid + l.j];
    greatest = std::max(greatest, volts);
    const term_typ* t = nullptr;
    for (const term_typ* p = n->first_term; p; p = p->pterm)
      if (p->x == coord(l.i) && p->y == coord(l.j)) t = p;
    ASSERT_TRUE(t) << l.component;
    ASSERT_GT(volts, 1.0) << "drops of a few volts keep the rounding to millivolts below the tolerance";
    EXPECT_NEAR(irdrop_pin_drop(t), volts, volts * 0.001) << l.component;
  }
  EXPECT_NEAR(worst / 1000.0, greatest, greatest * 0.001);
}

TEST_F(IrdropGrid, ReportListsEveryLoadAgainstTheLimits) {
  // Only the load with the greatest drop (C1, 4.570 V) breaks 4.1 V.
  net_typ* n = load_grid("(circuit (irdrop 4.1))");
  ASSERT_TRUE(n);
  const std::string path = dir + "/ir.rpt";
  {
    output_capture quiet;
    ASSERT_EQ(report_irdrop(path.c_str(), nullptr), 0);
  }
  EXPECT_EQ(read_file(path),
            "== IR Drop Rule Report =====================================\n"
            "Nets with IR drop:\n"
            "                                           Current   Maximum   Minimum    Actual\n"
            "Net Name             Pin Name               (mamp)    (volt)    (volt)    (volt)   Status\n"
            "--------             --------             --------- --------- --------- ---------  ------\n"
            "PWR                  C1-1                  2000.000     4.100       N/A     4.570 *ERROR*\n"
            "PWR                  B1-1                   500.000     4.100       N/A     3.048  OK\n"
            "PWR                  A1-1                  1000.000     4.100       N/A     4.028  OK\n"
            "PWR                  S1-1                                                          N/A\n"
            "=============================================================\n");
  // The failing net's wires carry the length-error mark.
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) EXPECT_NE(wire_length_error_mark(w), 0);
}

TEST_F(IrdropGrid, MapsHoldTheDropsOfTheLastAnalysis) {
  net_typ* n = load_grid("");
  ASSERT_TRUE(n);
  irdrop_clear_pin_drops();
  // Before any analysis every cell is empty.
  const irdrop_map_grid before = irdrop_map(1000, 0);
  for (double v : before.values) EXPECT_EQ(v, 0.0);
  int32_t worst = 0;
  ASSERT_EQ(irdrop_analyze_net(nullptr, n, &worst, -1, -1, IRDROP_COMPUTE), 1);
  const irdrop_map_grid drops = irdrop_map(1000, 0);
  EXPECT_EQ(drops.columns, 4);
  EXPECT_EQ(drops.rows, 4);
  // Without a full scale the greatest cell is the worst pin drop; the
  // driver's corner cell stays below every load's.
  EXPECT_NEAR(drops.full_scale, worst / 1000.0, 1e-9);
  EXPECT_LT(drops.at(1, 1), drops.at(3, 3));
  // A lower full scale saturates the cells above it.
  const irdrop_map_grid saturated = irdrop_map(1000, worst / 2000.0);
  EXPECT_EQ(saturated.fraction(3, 3), 1.0);
  const irdrop_map_grid single = irdrop_map(100000, 0);
  EXPECT_EQ(single.columns * single.rows, 1);
  const irdrop_map_grid density = current_density_map(1000, 0);
  EXPECT_GT(density.full_scale, 0.0);
}

// The map is drawn over the view: every cell with a drop filled in the
// colour of its share on the ramp (the worst in the ramp's top colour), and
// the ramp's legend with its captions.
TEST_F(IrdropGrid, TheMapIsDrawnOverTheViewInTheRampsColours) {
  net_typ* n = load_grid("");
  ASSERT_TRUE(n);
  irdrop_clear_pin_drops();
  int32_t worst = 0;
  ASSERT_EQ(irdrop_analyze_net(nullptr, n, &worst, -1, -1, IRDROP_COMPUTE), 1);
  auto canvas = platform::make_null_canvas(400, 400);
  const view_detach detach;
  reset_view_state();
  attach_view_canvas(canvas.get());
  view_zoom_base(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi);
  canvas->forget_operations();
  const irdrop_map_grid drops = irdrop_map(1000, 0);
  int cells = 0;
  for (double v : drops.values) cells += v > 0;
  ASSERT_GT(cells, 0);
  char top[16];
  std::snprintf(top, sizeof top, "pen %06x ", ramp_color(1.0));
  int fills = 0, worst_fills = 0, captions = 0;
  bool in_top = false;
  for (const std::string& op : canvas->operations()) {
    if (op.rfind("pen ", 0) == 0) in_top = op.rfind(top, 0) == 0;
    if (op.rfind("fill_rect ", 0) == 0) ++fills, worst_fills += in_top;
    if (op.rfind("text ", 0) == 0) ++captions;
  }
  // The ten boxes of the legend, and each caption on a box of its own.
  constexpr int kLegendBoxes = 10;
  EXPECT_EQ(fills, cells + kLegendBoxes + captions);
  EXPECT_GE(worst_fills, 2) << "the worst cell and the legend's last box";
  EXPECT_EQ(captions, 2);
}

TEST_F(IrdropGrid, SizingWidensTheWiresUntilTheDropMeetsTheMaximum) {
  // The worst load drop is 4.570 V at the grid's mixed widths; 2 V asks for
  // wires more than twice as wide as the widest.
  net_typ* n = load_grid("(circuit (irdrop 2))");
  ASSERT_TRUE(n);
  ASSERT_TRUE(irdrop_sizing_wanted());
  ASSERT_TRUE(irdrop_widen_in_pass());
  int32_t factor = 0;
  EXPECT_TRUE(irdrop_sizing_factor(n, &factor));
  int32_t width = -1;
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    if (width < 0) width = w->shape->diameter;
    EXPECT_EQ(w->shape->diameter, width) << "one factor gives every wire of the layer one width";
  }
  int32_t worst = 0;
  ASSERT_EQ(irdrop_analyze_net(nullptr, n, &worst, -1, -1, IRDROP_COMPUTE), 1);
  // The drops of the new widths, with the margin the sizing keeps; not
  // wider than the margin asks.
  EXPECT_LE(worst, 2000);
  EXPECT_GT(worst, 1800);
  EXPECT_FALSE(irdrop_check_net(n, false));
  // A second pass finds the drop met and keeps the widths.
  EXPECT_FALSE(irdrop_widen_in_pass());
}

TEST_F(IrdropGrid, ANetWithoutAMaximumKeepsTheFactorOfItsWidths) {
  // Only a minimum: the drop is never held against a maximum.
  net_typ* n = load_grid("(circuit (irdrop -1 1))");
  ASSERT_TRUE(n);
  int32_t max, min;
  ASSERT_TRUE(irdrop_rule_of_net(n, &max, &min));
  ASSERT_LT(max, 0);
  irdrop_size_all_nets();
  int32_t factor = 0;
  ASSERT_TRUE(irdrop_sizing_factor(n, &factor));
  // The design rule's width 10 on a 20 milliohm layer: 2 milliohms a mil.
  EXPECT_EQ(factor, 2000);
  // The rule taken away, the next sizing takes the factor away too.
  method_limits none;
  hs_rule_store(n->own_rule, METHOD_IRDROP, SLOT_NET, none, 0);
  hs_rule_prune(n->own_rule);
  irdrop_size_all_nets();
  EXPECT_FALSE(irdrop_sizing_factor(n, &factor));
}

TEST(IrdropSizing, WidthFromTheFactorKeepsToTwiceThePitch) {
  const double sheet = 0.02;
  const int32_t five_wide = 4000;  // 0.02 ohm a square over width 5, times 1e6
  const struct {
    int32_t factor, pitch, width;
  } kCases[] = {{five_wide, 2, 4}, {five_wide, 1, 5}, {five_wide, -1, 5}, {five_wide, 3, 6}, {2000, -1, 10}, {0, -1, 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(irdrop_sized_width(sheet, c.factor, c.pitch), c.width) << c.factor << " pitch " << c.pitch;
}

// Two nets between a driver and a receiver: N1 one wire, N2 two.
std::string two_net_design() {
  return "(pcb chip\n  (resolution mil 1)\n  (structure\n"
         "    (layer L1 (type signal) (property (sheet_resistance 20)))\n    (layer L2 (type signal))\n"
         "    (boundary (rect pcb 0 0 4000 3000))\n    (via v)\n    (rule (width 10) (clearance 6))\n  )\n"
         "  (placement (component DRV (place D1 1000 1000 front 0)) (component RCV (place R1 3000 1000 front 0)))\n"
         "  (library (padstack p (shape (circle L1 20)) (attach off))\n"
         "    (padstack v (shape (circle signal 30)) (attach off))\n"
         "    (image DRV (pin p 1 0 0 (property (signal_direction output)))\n"
         "               (pin p 2 0 500 (property (signal_direction output))))\n"
         "    (image RCV (pin p 1 0 0 (property (signal_direction input) (current 100)))\n"
         "               (pin p 2 0 500 (property (signal_direction input)))))\n"
         "  (network (net N1 (pins D1-1 R1-1)) (net N2 (pins D1-2 R1-2)))\n"
         "  (wiring (wire (path L1 10 1000 1000 3000 1000) (net N1))\n"
         "          (wire (path L1 10 1000 1500 2000 1500) (net N2))\n"
         "          (wire (path L1 20 2000 1500 3000 1500) (net N2)))\n)\n";
}

TEST_F(IrdropGrid, ParasiticNetlistOfAChipNumbersResistorsOverTheFile) {
  std::string out;
  ASSERT_EQ(load(two_net_design(), &out), -1) << out;
  for (const char* name : {"N1", "N2"}) {
    net_typ* n = find_net(name);
    ASSERT_TRUE(n) << name;
    tie_wires_to_pins(n);
  }
  const std::string path = dir + "/chip.dspf";
  ic_mode_flag = true;
  int written;
  {
    output_capture quiet;
    written = write_dspf(path.c_str(), false, false);
  }
  ic_mode_flag = false;
  ASSERT_EQ(written, 1);
  std::string text = read_file(path);
  // The date is the time of writing.
  const size_t date = text.find("*|DATE \"");
  ASSERT_NE(date, std::string::npos);
  text.replace(date, text.find('\n', date) - date, "*|DATE");
  // Ohms: N1 2000 long at width 10, N2 1000 at 10 and 1000 at 20, on 20
  // milliohms a square.  The resistors count on from one net to the next.
  EXPECT_EQ(text,
            "*|DSPF 1.5\n*|DESIGN \"design\"\n*|DATE\n*|VENDOR \"Malvory\"\n"
            "*|PROGRAM \"Malvory IC plevine router\"\n*|VERSION \"1.0\"\n*|DIVIDER /\n*|BUSBIT []\n"
            "*|DELIMITER :\n*\n.SUBCKT design OUT IN\n*\n*\n* Net Section\n*\n*|GROUND_NET VSS\n"
            "*\n*| NET N1 0.00000e+00PF\n"
            "*|I (R1:1 R1 1 I 0.0 3000 1000)\n"
            "*|I (D1:1 D1 1 O 0.0 1000 1000)\n"
            "R0 D1:1 R1:1 4\n"
            "*\n*| NET N2 0.00000e+00PF\n"
            "*|I (D1:2 D1 2 O 0.0 1000 1500)\n"
            "*|I (R1:2 R1 2 I 0.0 3000 1500)\n"
            "*|S (N2:3 2000 1500)\n"
            "R1 D1:2 N2:3 2\n"
            "R2 N2:3 R1:2 1\n"
            "*\n* Instance Section\n*\n"
            "XD1 D1:1 D1:2 DRV\n"
            "XR1 R1:1 R1:2 RCV\n"
            ".ENDS\n");
}

TEST(IrdropNetwork, SeriesChainDropsAddUp) {
  // voltage_source -1ohm- a -2ohm- b, 1 A drawn at b and 2 A at a.
  irdrop_network net;
  net.add_voltage_source("v", "voltage_source", "0", 0.0);
  net.add_wiring_segment("r1", "voltage_source", "a", "", 1.0);
  net.add_wiring_segment("r2", "a", "b", "", 2.0);
  net.add_current_source("i1", "b", "0", 1.0);
  net.add_current_source("i2", "a", "0", 2.0);
  ASSERT_TRUE(net.solve());
  EXPECT_NEAR(net.nodes()[net.find("a")].voltage, 3.0, 1e-12);
  EXPECT_NEAR(net.nodes()[net.find("b")].voltage, 5.0, 1e-12);
}

TEST(IrdropNetwork, FloatingPartFailsTheSolve) {
  // Resistors (from, to, ohms) beside a load at c; every case has nodes that
  // nothing joins to the source, so the system is singular.  Rounding leaves
  // the last pivot of the uneven loop a hair off 0, so only a solve that
  // looks for the missing path refuses it, and leaves the drops untouched.
  struct resistor {
    const char *from, *to;
    double ohms;
  };
  const struct {
    const char* what;
    std::vector<resistor> resistors;
  } kCases[] = {
      {"a single floating resistor", {{"voltage_source", "a", 1.0}, {"b", "c", 1.0}}},
      {"an uneven floating loop",
       {{"voltage_source", "a", 0.7}, {"b", "c", 0.3}, {"c", "d", 0.11}, {"d", "b", 0.0731}, {"b", "e", 0.47}}},
      {"no source node at all", {{"a", "b", 0.3}, {"b", "c", 0.7}, {"c", "a", 0.19}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    irdrop_network net;
    for (const resistor& r : c.resistors) net.add_wiring_segment("r", r.from, r.to, "", r.ohms);
    net.add_current_source("i", "c", "0", 1.0);
    net.nodes()[net.find("c")].voltage = -1.0;
    EXPECT_FALSE(net.solve());
    EXPECT_EQ(net.nodes()[net.find("c")].voltage, -1.0);
  }
}

TEST(IrdropNetwork, ValuesTakeTheirScaleSuffix) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {{0, "1.0"},           {2e15 + 1, "2000.000000t"}, {3e12, "3000.000000g"}, {4.5e6, "4.500000meg"},
                {1500, "1.500000k"},  {2, "2.000000"},            {0.005, "5.000000m"},   {7e-6, "7.000000u"},
                {8e-9, "8.000000n"},  {9e-12, "9.000000p"},       {-1, "-1000000000000000.000000f"}};
  for (const auto& c : kCases) EXPECT_EQ(spice_value_text(c.value), c.text) << c.value;
}


// A driver at (1000, 1000) and one load further along L1, joined by a chain
// of equal wires.
// With an odd width the odd wires take it: neighbours of unequal widths stay
// apart, where equal ones join into one wire.
std::string chain_design(int wires, int step, int width, int sheet_milliohms, const std::string& milliamps,
                         const std::string& circuit, int odd_width = 0) {
  const int end = 1000 + wires * step;
  std::string wiring;
  for (int k = 0; k < wires; ++k)
    wiring += "(wire (path L1 " + std::to_string(k % 2 && odd_width ? odd_width : width) + " " +
              std::to_string(1000 + k * step) + " 1000 " +
              std::to_string(1000 + (k + 1) * step) + " 1000) (net PWR))\n";
  return "(pcb ladder\n  (resolution mil 1)\n  (structure\n"
         "    (layer L1 (type signal) (property (sheet_resistance " + std::to_string(sheet_milliohms) + ")))\n"
         "    (layer L2 (type signal))\n"
         "    (boundary (rect pcb 0 0 " + std::to_string(end + 1000) + " 2000))\n    (via v)\n"
         "    (rule (width 1) (clearance 1))\n  )\n"
         "  (placement (component DRV (place S1 1000 1000 front 0))"
         " (component RCV (place A1 " + std::to_string(end) + " 1000 front 0)))\n"
         "  (library (padstack p (shape (circle L1 2)) (attach off))"
         " (padstack v (shape (circle signal 3)) (attach off))\n"
         "    (image DRV (pin p 1 0 0 (property (signal_direction output))))\n"
         "    (image RCV (pin p 1 0 0 (property (signal_direction input) (current " + milliamps + ")))))\n"
         "  (network (net PWR (pins S1-1 A1-1)" + circuit + "))\n"
         "  (wiring " + wiring + ")\n)\n";
}

// The report line of the load, the message the report gave, the worst drop
// and the load's kept drop.
struct chain_report {
  std::string line, err;
  int32_t worst = 0;
  double load_drop = 0;
};

struct IrdropChain : IrdropGrid {
  chain_report report(const std::string& design) {
    chain_report r;
    std::string out;
    EXPECT_EQ(load(design, &out), -1) << out;
    net_typ* n = find_net("PWR");
    EXPECT_TRUE(n);
    if (!n) return r;
    tie_wires_to_pins(n);
    const std::string path = dir + "/chain.rpt";
    {
      output_capture capture;
      EXPECT_EQ(report_irdrop(path.c_str(), nullptr), 0);
      r.err = capture.err();
    }
    const std::string text = read_file(path);
    const size_t at = text.find("PWR                  A1-1");
    if (at != std::string::npos) r.line = text.substr(at, text.find('\n', at) - at);
    int32_t max, min;
    irdrop_rule_of_net(n, &max, &min);
    irdrop_analyze_net(nullptr, n, &r.worst, max, min, IRDROP_COMPUTE);
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (is_input_pin(t)) r.load_drop = irdrop_pin_drop(t);
    return r;
  }
};

// Ohms: sheet x length / width; the drop in volts is amps x ohms.  The
// counts of the larger drops are past the integer range: they printed as a
// negative drop that passed the limit.
struct large_drop {
  const char* what;
  int width, sheet_milliohms;
  const char* milliamps;
  const char* line;
  int32_t worst;
};
const large_drop kLargeDrops[] = {
    {"four_volts", 15, 20, "1000",
     "PWR                  A1-1                  1000.000     3.500       N/A     4.000 *ERROR*", 4000},
    {"just_inside_the_count_range", 1, 1000000, "700",
     "PWR                  A1-1                   700.000     3.500       N/A 2100000.000 *ERROR*", 2100000000},
    {"three_gigavolts", 1, 1000000, "1000000",
     "PWR                  A1-1                 1000000.000     3.500       N/A 3000000000.000 *ERROR*",
     std::numeric_limits<int32_t>::max()},
};

void PrintTo(const large_drop& c, std::ostream* os) { *os << c.what; }

struct IrdropLargeDrop : IrdropChain, testing::WithParamInterface<large_drop> {};

TEST_P(IrdropLargeDrop, IsPrintedAndFailsAsItIs) {
  const large_drop& c = GetParam();
  const chain_report r = report(chain_design(1, 3000, c.width, c.sheet_milliohms, c.milliamps, "(circuit (irdrop 3.5))"));
  EXPECT_EQ(r.line, c.line);
  EXPECT_EQ(r.worst, c.worst);
  EXPECT_GT(r.load_drop, 3.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, IrdropLargeDrop, testing::ValuesIn(kLargeDrops),
                         [](const testing::TestParamInfo<large_drop>& i) { return std::string(i.param.what); });

TEST_F(IrdropChain, ANetPastTheSolveSizeIsListedWithoutADrop) {
  // One node a wire end past the driver's: one wire more than a solve takes
  // (of two widths in turn, so that they do not join).
  const chain_report r =
      report(chain_design(irdrop_network::kLargestSolve + 1, 1, 10, 20, "100", "(circuit (irdrop 1))", 11));
  EXPECT_EQ(r.line, "PWR                  A1-1                   100.000     1.000       N/A       N/A  Incomp.");
  EXPECT_NE(r.err.find("Net PWR makes an IR drop network of 2001 nodes, more than the 2000 one solve takes"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.worst, 0);
}

int wires_of_irdrop_net(const net_typ* n) {
  int count = 0;
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) ++count;
  return count;
}

TEST_F(IrdropChain, WiresOfANetWithAnIrdropRuleShareOneRule) {
  // The IR drop rule is a method list on the net: every wire's merged rule
  // holds a copy of it, and that copy must still find the shared rule.
  std::string out;
  ASSERT_EQ(load(chain_design(3, 1000, 10, 20, "100", "(circuit (irdrop 1))", 11), &out), -1) << out;
  net_typ* n = find_net("PWR");
  ASSERT_TRUE(n);
  ASSERT_EQ(wires_of_irdrop_net(n), 3) << "unequal widths stay apart";
  shape_typ* first = n->first_wire->shape;
  rule_typ* shared = first->computeRules();
  ASSERT_TRUE(shared);
  ASSERT_TRUE(hs_rule_list_of(shared)) << "the shared rule carries the net's method list";
  const int records = interned_rule_count();
  for (int k = 0; k < 200; ++k) ASSERT_EQ(first->computeRules(), shared) << "computation " << k;
  EXPECT_EQ(interned_rule_count(), records) << "repeated computations make no new shared rule";
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) EXPECT_EQ(w->shape->computeRules(), shared);
}

TEST_F(IrdropChain, EqualNeighboursUnderTheIrdropRuleJoinIntoOneWire) {
  // One wire with the drop of the whole run: 20 milliohms x 3000 / 10 x 100 mA.
  const chain_report r = report(chain_design(3, 1000, 10, 20, "100", "(circuit (irdrop 1))"));
  EXPECT_EQ(r.line, "PWR                  A1-1                   100.000     1.000       N/A     0.600  OK");
  net_typ* joined = find_net("PWR");
  ASSERT_TRUE(joined);
  EXPECT_EQ(wires_of_irdrop_net(joined), 1);
}

TEST(IrdropNetwork, ASolvePastItsSizeIsRefusedBeforeItsSystemIsBuilt) {
  // A star of 1 ohm arms, each tip drawing 1 mA: solved at the limit,
  // refused one node past it.  (A star keeps the elimination short.)
  for (const int nodes : {irdrop_network::kLargestSolve, irdrop_network::kLargestSolve + 1}) {
    SCOPED_TRACE(nodes);
    irdrop_network net;
    for (int k = 1; k <= nodes; ++k) {
      const std::string tip = "n" + std::to_string(k);
      net.add_wiring_segment("r", "voltage_source", tip, "", 1.0);
      net.add_current_source("i", tip, "0", 0.001);
    }
    const bool solved = net.solve();
    EXPECT_EQ(net.solve_size(), nodes);
    EXPECT_EQ(solved, nodes <= irdrop_network::kLargestSolve);
    if (solved) EXPECT_NEAR(net.nodes()[net.find("n1")].voltage, 0.001, 1e-12);
  }
}

}  // namespace

namespace {

TEST(IrdropNetwork, TracedSolveListsEveryElementByKindAndPassesItsResidualCheck) {
  // An uneven loop, so that the residual of a sound elimination is rounding
  // only: the check must stay quiet.
  irdrop_network net;
  net.add_voltage_source("v", "voltage_source", "0", 0.0);
  net.add_wiring_segment("w1", "voltage_source", "a", "", 0.37);
  net.add_wiring_segment("w2", "a", "b", "", 0.0731);
  net.add_wiring_segment("w3", "b", "c", "", 1.9);
  net.add_wiring_segment("w4", "c", "a", "", 0.011);
  net.add_current_source("i", "c", "0", 2.5);
  const int kept_level = log_level;
  const bool kept_trace = trace_output_on;
  log_level = 2;
  trace_output_on = true;
  capture_stdout();
  const bool solved = net.solve();
  const std::string log = captured_stdout();
  log_level = kept_level;
  trace_output_on = kept_trace;
  ASSERT_TRUE(solved) << log;
  EXPECT_EQ(log.find("st3_check: failed"), std::string::npos) << log;
  int segments = 0, loads = 0, sources = 0, solutions = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    segments += line.rfind("Xw", 0) == 0 && line.find(" R=") != std::string::npos;
    loads += line.rfind("Ii ", 0) == 0;
    sources += line.rfind("Vv ", 0) == 0;
    solutions += line.rfind("v[", 0) == 0;
  }
  EXPECT_EQ(segments, 4) << log;
  EXPECT_EQ(loads, 1) << log;
  EXPECT_EQ(sources, 1) << log;
  EXPECT_EQ(solutions, 3) << log;  // a, b and c; the reference is not solved for
}

}  // namespace
