// Test points chosen by the nets' rules: grid, side, spacing and the
// allowed pins, read back from the terminals and from the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/optimize_queries.h"
#include "checks/testpoint_reports.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "runtime/links.h"
#include "route/cleanup/cleanup_fixture.h"
#include "route/optimize/testpoints.h"
#include "rules/compiled_rules.h"
#include "rules/select/highlight.h"
#include "database/rule_record.h"
#include "database/testpoint_rules.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/corpus_boards.h"

namespace {

struct testpoints_test : cleanup_test {
  testpoint_rule_typ* rule = nullptr;

  void SetUp() override {
    cleanup_test::SetUp();
    rule = new_testpoint_rule(nullptr);
    rule->insert = 2;
    rule->side = 1;  // front only
    rule->grid_x = rule->grid_y = 100;
    rule->center_center = 150;
    design_default_rule().testpoint_rule = rule;
    set_design_testpoints(true);
  }
  void TearDown() override {
    set_design_testpoints(false);
    design_default_rule().testpoint_rule = nullptr;
    free_testpoint_rule(rule);
    reset_compiled_rules();
    cleanup_test::TearDown();
  }
};

TEST_F(testpoints_test, EveryNetGetsOneTestPointThatKeepsTheRules) {
  net_typ* a = b.net("A");
  net_typ* c = b.net("C");
  net_typ* off = b.net("OFF");
  // A: the off-grid via is passed over for the one on the grid.
  term_typ* a_off = via_at(a, 105, 0);
  term_typ* a_on = via_at(a, 200, 0);
  // C: its first via lies on the grid but too close to A's test point.
  term_typ* c_near = via_at(c, 300, 0);
  term_typ* c_far = via_at(c, 300, 500);
  // OFF: nothing on the grid, a fixed via that cannot be pushed onto it,
  // and pins are not allowed.
  term_typ* off_via = via_at(off, 1050, 1050);
  off_via->flag_byte |= term_flag_byte::kFixed;
  term_typ* off_pin = pin_at(off, 1100, 1100);
  // Each net is routed: the pass leaves nets without wiring alone.
  zoned_wire(a, a_off, a_on, {{105, 0}, {200, 0}});
  zoned_wire(c, c_near, c_far, {{300, 0}, {300, 500}});
  zoned_wire(off, off_via, off_pin, {{1050, 1050}, {1100, 1050}, {1100, 1100}});
  output_capture capture;
  testpoint_pass(false);
  struct row {
    const char* name;
    term_typ* t;
    bool marked;
  } rows[] = {{"A off grid", a_off, false},   {"A on grid", a_on, true},   {"C too close", c_near, false},
              {"C far", c_far, true},         {"OFF via", off_via, false}, {"OFF pin", off_pin, false}};
  for (const row& r : rows) EXPECT_EQ(is_testpoint(r.t), r.marked) << r.name;

  // Allowing pins gives the last net its pin; the others keep theirs.
  rule->pin_allow = 2;
  testpoint_pass(false);
  EXPECT_TRUE(is_testpoint(off_pin));
  EXPECT_TRUE(is_testpoint(a_on));
  EXPECT_TRUE(is_testpoint(c_far));
}

// A net that already has test points keeps one of them: a fixed one over
// any other, a pin (where the rule allows pins) over vias, else the first
// via (in the net's order) that still passes where it stands; marks that
// fail come off first.  A terminal marked "either" shares the one test
// point with the others so marked.
TEST_F(testpoints_test, ANetKeepsOneOfTheTestPointsItAlreadyHas) {
  enum kept_as { no, yes, either };
  struct terminal {
    bool pin;
    int32_t x, y;
    bool marked, fixed;
    kept_as kept;
  };
  struct review_case {
    const char* name;
    bool pins_allowed;
    std::vector<terminal> terminals;
  } cases[] = {
      {"a fixed one wins over one that passes", false,
       {{false, 200, 0, true, false, no}, {false, 1050, 1050, true, true, yes}}},
      {"of two that pass one stays", false,
       {{false, 200, 0, true, false, either}, {false, 300, 500, true, false, either}}},
      {"a pin that would pass wins over a marked via", true,
       {{true, 100, 0, false, false, yes}, {false, 300, 500, true, false, no}}},
      {"a marked pin stays, the other marks go", true,
       {{true, 100, 0, true, false, yes}, {false, 300, 500, true, false, no}, {false, 600, 500, false, false, no}}},
      {"a mark off the grid goes, the via on it is marked", false,
       {{false, 105, 0, true, false, no}, {false, 200, 0, false, false, yes}}},
  };

  int n = 0;
  for (const review_case& c : cases) {
    rule->pin_allow = c.pins_allowed ? 2 : 0;
    // Each case on a strip of its own, on the grid's lines as given.
    const int32_t base = 2000 * n;
    net_typ* net = b.net(("N" + std::to_string(n++)).c_str());
    std::vector<term_typ*> chain{pin_at(net, 5, base + 1505)};
    std::vector<term_typ*> terms;
    for (const terminal& t : c.terminals) {
      term_typ* made = t.pin ? pin_at(net, t.x, base + t.y) : via_at(net, t.x, base + t.y);
      if (t.marked) mark_testpoint(made, kTestFront);
      if (t.fixed) made->flag_byte |= term_flag_byte::kFixed;
      terms.push_back(made);
      chain.push_back(made);
    }
    chain.push_back(pin_at(net, 1905, base + 1505));
    // One wire through every terminal in turn, changing layers at each, so
    // that every via joins two wires and serves a layer change.
    for (size_t i = 1; i < chain.size(); ++i) {
      const term_typ* from = chain[i - 1];
      const term_typ* to = chain[i];
      zoned_wire(net, chain[i - 1], chain[i], {{from->x, from->y}, {to->x, from->y}, {to->x, to->y}},
                 i % 2 ? 1 : 2);
    }
    output_capture capture;
    EXPECT_EQ(insert_net_testpoint(net), -1) << c.name;
    int shared = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
      if (c.terminals[i].kept == either) shared += is_testpoint(terms[i]);
      else EXPECT_EQ(is_testpoint(terms[i]), c.terminals[i].kept == yes) << c.name << " #" << i;
    }
    if (std::any_of(c.terminals.begin(), c.terminals.end(), [](const terminal& t) { return t.kept == either; }))
      EXPECT_EQ(shared, 1) << c.name;
    // Each case's net is taken out of the next case's way.
    for (term_typ* t : terms) clear_testpoint_mark(t);
  }
}

// A via on the grid that joins nothing is no test point for its net.
TEST_F(testpoints_test, AViaWithoutWiresDoesNotServe) {
  net_typ* n = b.net("N");
  zoned_wire(n, pin_at(n, 0, 50), pin_at(n, 400, 50), {{0, 50}, {400, 50}});
  term_typ* bare = via_at(n, 1000, 1000);
  output_capture capture;
  EXPECT_EQ(insert_net_testpoint(n), 0);
  EXPECT_FALSE(is_testpoint(bare));
}

TEST_F(testpoints_test, BackSideRuleRefusesFrontTerminals) {
  rule->side = 2;
  net_typ* a = b.net("A");
  term_typ* v = via_at(a, 200, 0);
  output_capture capture;
  testpoint_pass(false);
  EXPECT_FALSE(is_testpoint(v));
}

TEST_F(testpoints_test, ReportListsTheTestPoints) {
  net_typ* a = b.net("A");
  term_typ* v = via_at(a, 200, 0);
  zoned_wire(a, pin_at(a, 0, 0), v, {{0, 0}, {200, 0}});
  scratch_output_directory dir;
  output_capture capture;
  testpoint_pass(false);
  report_tstpt((dir.path() + "/tp.rpt").c_str());
  const std::string report = dir.file("tp.rpt");
  EXPECT_NE(report.find("All nets have testpoints assigned"), std::string::npos) << report;
  EXPECT_NE(report.find("Testpoints assigned on the front side =   1"), std::string::npos) << report;
}

// A two-pin component's body on the front, 990..1210 by 990..1010, and a via
// (half size 5) above its middle at each height asked.
TEST_F(testpoints_test, ProbesKeepClearOfComponentBodies) {
  image_typ* two = b.image("TWO");
  b.image_pin(two, "1", 0, 0, pad);
  b.image_pin(two, "2", 200, 0, pad);
  b.component("C1", two, 1000, 1000);
  rule->grid_x = rule->grid_y = -1;
  rule->center_center = -1;
  const struct {
    const char* name;
    int32_t outline, edge, y;
    bool allowed;
  } rows[] = {
      {"over the body, no clearance", -1, -1, 1000, false},
      {"beside the body, no clearance", -1, -1, 1020, true},
      {"within the outline clearance", 50, -1, 1050, false},
      {"touching the outline clearance", 50, -1, 1065, true},
      {"one unit inside it", 50, -1, 1064, false},
      {"centre within the edge distance", -1, 100, 1105, false},
      {"centre on the edge distance", -1, 100, 1110, true},
  };
  int n = 0;
  for (const auto& r : rows) {
    rule->image_outline_clearance = r.outline;
    rule->comp_edge_center = r.edge;
    term_typ* v = via_at(b.net(("N" + std::to_string(++n)).c_str()), 1100, r.y);
    clear_side_keepouts();
    setup_testpoint_context(rule);
    select_testpoint_side(kTestFront);
    EXPECT_EQ(testpoint_location_ok(v, kTestFront, false, false), r.allowed) << r.name;
    reset_testpoint_context();
  }
}

// A via of a padstack the rule does not list may take a listed one in its
// place; the other net's via stands 30 units to its right.
TEST_F(testpoints_test, AViaTakesAListedTestViaThatFitsAndMeetsNothing) {
  rule->grid_x = rule->grid_y = -1;
  const struct {
    const char* name;
    const char* listed;  // the padstack the rule lists
    int32_t half;
    int lo, hi;
    bool substitution;
    bool allowed;
  } rows[] = {
      {"a listed via of the same span", "tp_same", 5, 1, 4, true, true},
      {"no substitution asked for", "tp_asked", 5, 1, 4, false, false},
      {"the listed via would meet the other net", "tp_wide", 30, 1, 4, true, false},
      {"the listed via spans other layers", "tp_short", 5, 1, 2, true, false},
  };
  int32_t x = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    x += 1000;
    padstack_typ* listed = b.padstack(r.listed, r.half, {{r.lo, r.hi}});
    rule->use_vias = new_link_to(listed);
    net_typ* n = b.net(r.listed);
    term_typ* v = via_at(n, x, 0);
    zone_shape_chain(v->shape);
    zone_shape_chain(via_at(b.net((std::string("other ") + r.listed).c_str()), x + 30, 0)->shape);
    setup_testpoint_context(rule);
    select_testpoint_side(kTestFront);
    EXPECT_EQ(testpoint_location_ok(v, kTestFront, false, r.substitution), r.allowed);
    reset_testpoint_context();
    EXPECT_EQ(v->p_pads, r.allowed ? listed : via_pad);
    EXPECT_EQ(v->x, x);
    free_links(rule->use_vias);
    rule->use_vias = nullptr;
  }
}

// A via becomes a test point only where its probe area is clear: a pad of
// its own net over it, harmless to a plain via, stands in a probe's way.
// Asked before it is marked, the via is not left marked.
TEST_F(testpoints_test, AProbeAreaMustBeClearOfItsOwnNetToo) {
  rule->grid_x = rule->grid_y = -1;
  rule->center_center = -1;
  const struct {
    const char* name;
    int32_t pad_x;
    bool allowed;
  } rows[] = {{"own pad far off", 600, true}, {"own pad over the via", 205, false}};
  int32_t y = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    y += 1000;
    net_typ* n = b.net(r.name);
    term_typ* v = via_at(n, 200, y);
    zone_shape_chain(v->shape);
    zone_shape_chain(pin_at(n, r.pad_x, y)->shape);
    setup_testpoint_context(rule);
    select_testpoint_side(kTestFront);
    EXPECT_EQ(testpoint_location_ok(v, kTestFront, false, false), r.allowed);
    reset_testpoint_context();
    EXPECT_FALSE(is_testpoint(v));
  }
}

// The highlight kinds each find their one object: ON's test via is on the
// grid and through, OFF's lies off the grid at the end of its only wire
// (an antenna, shown with that wire), and NONE has no test point at all.
TEST_F(testpoints_test, HighlightsFindWhatTheirKindNames) {
  net_typ* on = b.net("ON");
  term_typ* on_via = via_at(on, 200, 0);
  zoned_wire(on, pin_at(on, 0, 0), on_via, {{0, 0}, {200, 0}});
  zoned_wire(on, on_via, pin_at(on, 400, 0), {{200, 0}, {400, 0}});
  mark_testpoint(on_via, kTestFront);
  net_typ* off = b.net("OFF");
  term_typ* off_via = via_at(off, 250, 500);
  wire_typ* off_wire = zoned_wire(off, pin_at(off, 0, 500), off_via, {{0, 500}, {250, 500}});
  pin_at(off, 400, 500);
  mark_testpoint(off_via, kTestFront);
  net_typ* none = b.net("NONE");
  zoned_wire(none, pin_at(none, 0, 1000), pin_at(none, 400, 1000), {{0, 1000}, {400, 1000}});
  const struct {
    const char* name;
    int kind;
  } rows[] = {{"nets without a test point", 0}, {"antennas", 1}, {"violations", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    highlight_by_code("off", 0, -1);
    EXPECT_EQ(highlight_testpoints(r.kind), 1);
    EXPECT_EQ(net_highlighted(none), r.kind == 0);
    EXPECT_EQ(shape_highlighted(off_via->shape), r.kind != 0);
    // An antenna shows with the wire it hangs from.
    EXPECT_EQ(shape_highlighted(off_wire->shape), r.kind == 1);
    EXPECT_FALSE(shape_highlighted(on_via->shape));
  }
}

TEST_F(testpoints_test, ActivationAnnouncesOnlyASwitch) {
  rule->insert = 1;
  output_capture capture;
  EXPECT_EQ(activate_testpoint_insert(true), 1);
  EXPECT_EQ(activate_testpoint_insert(true), 2);
  const std::string out = capture.out();
  EXPECT_EQ(out, "# testpoint insertion automatically activated:\n#     rule pcb (testpoint (insert on))\n");
  EXPECT_EQ(set_testpoint_insert(1), 2);
  EXPECT_EQ(rule->insert, 1);
}

// A board whose nets ask for test points under rules of the board and of
// their own: a grid of 50 with 100 between test points on the front, a net
// on its own grid of 40, a net probed from the back, and a net exempt.  The
// nets' wiring leaves them a via off the grid (PUSH), a bare straight wire
// (MIDDLE, OWN_GRID), a bare wire beside MIDDLE's test point (NEAR), a bare
// wire whose middle lies over another net's wire on the back (CROSSED) and a
// via probed from the back (BACK).
const char* const kRuledBoard = R"((pcb tp_rules.dsn (resolution mil 10) (unit mil)
  (structure (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000)) (via via30 tpb) (rule (width 10) (clearance 8))
    (rule (testpoint (insert on) (side front) (grid 50) (center_center 100))))
  (placement (component ONE
    (place J1 300 300 front 0) (place J2 1100 300 front 0) (place J3 300 700 front 0) (place J4 1100 700 front 0)
    (place J5 300 1120 front 0) (place J6 1100 1120 front 0) (place J7 300 750 front 0) (place J8 1100 750 front 0)
    (place J9 1500 300 front 0) (place J10 2300 300 front 0) (place J11 1500 1500 front 0) (place J12 2300 1500 front 0)
    (place J13 300 1700 front 0) (place J14 1100 1700 front 0) (place J15 700 1600 front 0) (place J16 700 1800 front 0)))
  (library (image ONE (pin pth 1 0 0))
    (padstack pth (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
    (padstack tpb (shape (circle BOTTOM 30)) (attach off)))
  (network
    (net PUSH (pins J1-1 J2-1))
    (net MIDDLE (pins J3-1 J4-1))
    (net NEAR (pins J7-1 J8-1))
    (net OWN_GRID (pins J5-1 J6-1) (rule (testpoint (grid 40))))
    (net BACK (pins J9-1 J10-1) (rule (testpoint (side back))))
    (net EXEMPT (pins J11-1 J12-1) (rule (testpoint (insert off))))
    (net CROSSED (pins J13-1 J14-1))
    (net UNDER (pins J15-1 J16-1) (rule (testpoint (insert off)))))
  (wiring
    (wire (path TOP 10 300 300 612 300) (net PUSH))
    (via via30 612 300 (net PUSH))
    (wire (path BOTTOM 10 612 300 1100 300) (net PUSH))
    (wire (path TOP 10 300 700 1100 700) (net MIDDLE))
    (wire (path TOP 10 300 750 1100 750) (net NEAR))
    (wire (path BOTTOM 10 300 1120 1100 1120) (net OWN_GRID))
    (wire (path BOTTOM 10 1500 300 1900 300) (net BACK))
    (via tpb 1900 300 (net BACK))
    (wire (path BOTTOM 10 1900 300 2300 300) (net BACK))
    (wire (path TOP 10 1500 1500 2300 1500) (net EXEMPT))
    (wire (path TOP 10 300 1700 1100 1700) (net CROSSED))
    (wire (path BOTTOM 10 700 1600 700 1800) (net UNDER))))
)";

// One via of a written wires file: its padstack, point (in the design's
// unit) and net, and whether it carries the test-point attribute.
struct written_via {
  std::string padstack, net;
  double x = 0, y = 0;
  bool test = false;
};

std::vector<written_via> vias_of_wires_file(const std::string& text) {
  std::vector<written_via> vias;
  // The file's points count in units of its resolution.
  std::smatch resolution;
  if (!std::regex_search(text, resolution, std::regex(R"(\(resolution\s+\w+\s+(\d+)\s*\))"))) return vias;
  const double per_unit = std::stod(resolution[1]);
  for (size_t at = text.find("(via "); at != std::string::npos; at = text.find("(via ", at + 1)) {
    // The via's whole list, to its matching parenthesis.
    int depth = 0;
    size_t end = at;
    for (; end < text.size(); ++end) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && --depth == 0) break;
    }
    const std::string item = text.substr(at, end - at + 1);
    std::istringstream words(item.substr(5));
    written_via v;
    words >> v.padstack >> v.x >> v.y;
    std::smatch net;
    if (std::regex_search(item, net, std::regex(R"(\(net\s+([^\s()]+)\s*\))"))) v.net = net[1];
    v.x /= per_unit;
    v.y /= per_unit;
    v.test = item.find("(attr test)") != std::string::npos;
    vias.push_back(v);
  }
  return vias;
}

class ruled_board_test : public testing::Test {
 protected:
  void TearDown() override {
    // The rule the testpoint command read is the design's to give back.
    free_testpoint_rule(static_cast<testpoint_rule_typ*>(design_default_rule().testpoint_rule));
    design_default_rule().testpoint_rule = nullptr;
    fresh.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    set_design_testpoints(false);
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
};

TEST_F(ruled_board_test, AfterInsertionEveryRuleHoldsInTheWrittenFile) {
  fresh = std::make_unique<design_builder>(0);
  folder = load_design_text(kRuledBoard, "kv_tp_rules_");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const std::string said = run_command_line("testpoint");
  run_command_line("write wire tp.w");
  run_command_line("report testpoint tp.rpt");
  std::filesystem::current_path(here);
  EXPECT_NE(said.find("Attempts 6 Successes 6 Failures 0"), std::string::npos) << said;

  std::ifstream wires_file(folder / "tp.w"), report_file(folder / "tp.rpt");
  std::stringstream wires, report;
  wires << wires_file.rdbuf();
  report << report_file.rdbuf();

  // What each net's rule asks: the grid, the side (the via's padstack
  // reaches that side's layer) and the least distance to another test point.
  struct wanted {
    int grid;
    const char* padstack;
  };
  const std::map<std::string, wanted> rules = {{"PUSH", {50, "via30"}},   {"MIDDLE", {50, "via30"}},
                                               {"NEAR", {50, "via30"}},   {"OWN_GRID", {40, "via30"}},
                                               {"CROSSED", {50, "via30"}}, {"BACK", {50, "tpb"}}};
  constexpr double kCenterCenter = 100;
  std::map<std::string, std::vector<written_via>> test_points;
  const std::vector<written_via> written = vias_of_wires_file(wires.str());
  ASSERT_FALSE(written.empty()) << wires.str();
  for (const written_via& v : written)
    if (v.test) test_points[v.net].push_back(v);
  EXPECT_EQ(test_points.count("EXEMPT"), 0u) << "a net whose rule turns insertion off gets none";
  EXPECT_EQ(test_points.count("UNDER"), 0u) << "a net whose rule turns insertion off gets none";
  std::vector<written_via> all;
  for (const auto& [net, want] : rules) {
    ASSERT_EQ(test_points[net].size(), 1u) << net << "\n" << wires.str();
    const written_via& v = test_points[net].front();
    all.push_back(v);
    EXPECT_EQ(std::fmod(v.x, want.grid), 0) << net << " x " << v.x;
    EXPECT_EQ(std::fmod(v.y, want.grid), 0) << net << " y " << v.y;
    EXPECT_EQ(v.padstack, want.padstack) << net;
    // The report lists it on its side at its point.
    std::ostringstream row;
    row.setf(std::ios::fixed);
    row.precision(4);
    row << " " << v.x << " ";
    const std::string side_heading = std::string(" ----- Testpoints on the ") + (v.padstack == "tpb" ? "Back" : "Front");
    const size_t section = report.str().find(side_heading);
    ASSERT_NE(section, std::string::npos) << report.str();
    const size_t line = report.str().find("\n " + net + " ", section);
    ASSERT_NE(line, std::string::npos) << net << "\n" << report.str();
    const std::string text = report.str().substr(line, report.str().find('\n', line + 1) - line);
    EXPECT_NE(text.find(row.str()), std::string::npos) << text;
  }
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      if ((all[i].padstack == "tpb") == (all[j].padstack == "tpb"))
        EXPECT_GE(std::hypot(all[i].x - all[j].x, all[i].y - all[j].y), kCenterCenter)
            << all[i].net << " and " << all[j].net;
  EXPECT_NE(report.str().find("Testpoints assigned on the front side =   5"), std::string::npos) << report.str();
  EXPECT_NE(report.str().find("Testpoints assigned on the back side  =   1"), std::string::npos) << report.str();

  // The vias moved and put into the wires keep every net whole and in the
  // clear.
  EXPECT_EQ(net_structure_errors("after test points"), "");
  output_capture quiet;
  check_all_conflicts(-1);
  EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0);
}

// The testpoint command's body is the PCB rule's whole test-point part:
// what the design file set and the body leaves out (the side, the spacing)
// is gone.  Without a body the rule stands.
TEST_F(ruled_board_test, TheTestpointCommandsBodyReplacesThePcbRule) {
  fresh = std::make_unique<design_builder>(0);
  folder = load_design_text(kRuledBoard, "kv_tp_rules_");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  run_command_line("testpoint (grid 20)");
  const testpoint_rule_typ* r = get_net_testpoint_rule(find_net("MIDDLE"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->insert, 2);
  EXPECT_EQ(r->side, 0);
  EXPECT_EQ(r->center_center, -1);
  EXPECT_EQ(r->grid_x, 200);
  run_command_line("testpoint");
  r = get_net_testpoint_rule(find_net("MIDDLE"));
  std::filesystem::current_path(here);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->grid_x, 200);
  EXPECT_EQ(r->insert, 2);
}

// Deleting the test points takes their marks and the vias that served only
// them: the vias cut into bare wires go, and so does BACK's via between two
// wires of one layer; PUSH's via, which changes layers, stays.
TEST_F(ruled_board_test, DeletingTestPointsTakesBackTheViasMadeForThem) {
  fresh = std::make_unique<design_builder>(0);
  folder = load_design_text(kRuledBoard, "kv_tp_rules_");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  run_command_line("testpoint");
  run_command_line("delete testpoints");
  run_command_line("write wire after.w");
  std::filesystem::current_path(here);
  std::ifstream file(folder / "after.w");
  std::stringstream wires;
  wires << file.rdbuf();
  std::map<std::string, int> vias;
  for (const written_via& v : vias_of_wires_file(wires.str())) {
    EXPECT_FALSE(v.test) << v.net;
    ++vias[v.net];
  }
  const std::map<std::string, int> kept = {{"PUSH", 1}};
  EXPECT_EQ(vias, kept) << wires.str();
  EXPECT_EQ(net_structure_errors("after deleting test points"), "");
}

// A wire between the lines of the test grid (100) gets its test via on the
// nearest line beside it: the wire turns out to the via a pad radius, a
// clearance and half a width (28) before it and back as far beyond it.  A
// wire too short for both turns gets none and stays as it was.
const char* const kOffGridBoard = R"((pcb offgrid.dsn (resolution mil 10) (unit mil)
  (structure (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000)) (via via30) (rule (width 10) (clearance 8))
    (rule (testpoint (insert on) (side front) (grid 100) (center_center 100))))
  (placement (component ONE
    (place J1 100 250 front 0) (place J2 900 250 front 0) (place J3 1250 100 front 0) (place J4 1250 900 front 0)
    (place J5 2050 1000 front 0) (place J6 2050 1100 front 0)))
  (library (image ONE (pin pth 1 0 0))
    (padstack pth (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off)))
  (network (net LEVEL (pins J1-1 J2-1)) (net UPRIGHT (pins J3-1 J4-1)) (net SHORT (pins J5-1 J6-1)))
  (wiring
    (wire (path TOP 10 100 250 900 250) (net LEVEL))
    (wire (path TOP 10 1250 100 1250 900) (net UPRIGHT))
    (wire (path TOP 10 2050 1000 2050 1100) (net SHORT))))
)";

TEST_F(ruled_board_test, AWireOffTheGridTurnsOutToAViaBesideIt) {
  fresh = std::make_unique<design_builder>(0);
  folder = load_design_text(kOffGridBoard, "kv_tp_offgrid_");
  const std::string said = run_command_line("testpoint");
  EXPECT_NE(said.find("Attempts 3 Successes 2 Failures 1"), std::string::npos) << said;
  // Points in the design's units (a tenth of a mil); each piece from its
  // lower left end, the pieces of the net's wires in order.
  const struct {
    const char* net;
    int32_t via_x, via_y;  // no via: 0, 0
    const char* pieces;
  } rows[] = {
      {"LEVEL", 5000, 3000,
       "1000,2500-4720,2500 4720,2500-4720,3000 4720,3000-5000,3000 5000,3000-5280,3000 5280,2500-5280,3000 "
       "5280,2500-9000,2500"},
      {"UPRIGHT", 13000, 5000,
       "12500,1000-12500,4720 12500,4720-13000,4720 12500,5280-12500,9000 12500,5280-13000,5280 "
       "13000,4720-13000,5000 13000,5000-13000,5280"},
      {"SHORT", 0, 0, "20500,10000-20500,11000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.net);
    net_typ* n = find_net(r.net);
    ASSERT_NE(n, nullptr);
    std::vector<const term_typ*> vias;
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia()) vias.push_back(t);
    std::vector<std::string> pieces;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (const shape_typ* p = w->state() != WIRE_DELETED ? w->shape : nullptr; p; p = p->next) {
        std::pair<int32_t, int32_t> a{p->xpt, p->ypt}, c{p->xsize, p->ysize};
        if (c < a) std::swap(a, c);
        pieces.push_back(std::to_string(a.first) + "," + std::to_string(a.second) + "-" + std::to_string(c.first) +
                         "," + std::to_string(c.second));
      }
    std::sort(pieces.begin(), pieces.end());
    std::string text;
    for (const std::string& p : pieces) text += (text.empty() ? "" : " ") + p;
    EXPECT_EQ(text, r.pieces);
    if (r.via_x == 0) {
      EXPECT_TRUE(vias.empty());
      continue;
    }
    ASSERT_EQ(vias.size(), 1u);
    EXPECT_TRUE(is_testpoint(vias[0]));
    EXPECT_EQ(vias[0]->x, r.via_x);
    EXPECT_EQ(vias[0]->y, r.via_y);
  }
}

}  // namespace
