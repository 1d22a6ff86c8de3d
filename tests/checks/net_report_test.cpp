// The net tables: name columns as wide as the longest name of their kind,
// value columns as wide as a number in the unit, the summary's ratio lines,
// the net report's chain order for a net whose pins have a fixed order, and
// the level each rule in effect comes from.
#include "reports/net_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>

#include "checks/report_columns.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/fromto_reader.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ReportColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_report_column_widths();
    set_unit("mil");
  }
  void TearDown() override { reset_report_column_widths(); }
};

TEST_F(ReportColumns, NameColumnsGrowWithTheLongestNameOfTheirKind) {
  struct step {
    const char* name;
    const char* kind;
    const char* net_column;        // in the net row format
    const char* component_column;  // in the component row format
  };
  const step steps[] = {
      {nullptr, nullptr, "%-4s", "%-10s"},                            // the starting widths
      {"N12345678901234567890", "net", "%-22s", "%-10s"},             // 21 characters
      {"SHORT", "net", "%-22s", "%-10s"},                             // never narrower
      {"U1234567890", "component", "%-22s", "%-12s"},                 // past "component"
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "colour", "%-22s", "%-12s"},     // no such kind
      {"", "net", "%-22s", "%-12s"},                                  // an empty name
      {"NETWORK_NAME_LONGER_THAN_ALL", "network", "%-29s", "%-12s"},  // "net" decides
  };
  for (const step& s : steps) {
    if (s.name) note_property_width(s.name, s.kind);
    const report_column_formats& f = report_columns();
    EXPECT_TRUE(has(f.row[NET_ROW], s.net_column)) << (s.name ? s.name : "(start)") << ": " << f.row[NET_ROW];
    EXPECT_TRUE(has(f.row[COMPONENT_ROW], s.component_column))
        << (s.name ? s.name : "(start)") << ": " << f.row[COMPONENT_ROW];
  }
}

TEST_F(ReportColumns, ValueColumnsFollowTheUnitWhenItChanges) {
  struct unit_case {
    const char* unit;
    const char* value;
    int width;
  };
  const unit_case cases[] = {
      {"mil", "%9.3f", 9}, {"inch", "%7.3f", 7}, {"mm", "%9.3f", 9}, {"cm", "%7.3f", 7}, {"um", "%10.3f", 10}};
  for (const unit_case& c : cases) {
    // No width changes in between: the unit alone must rebuild the formats.
    set_unit(c.unit);
    const report_column_formats& f = report_columns();
    EXPECT_STREQ(f.value, c.value) << c.unit;
    EXPECT_EQ(f.value_width, c.width) << c.unit;
    const std::string layer_value = "%" + std::to_string(c.width) + "s\n";
    EXPECT_TRUE(has(f.row[LAYER_LENGTH_ROW], layer_value)) << c.unit << ": " << f.row[LAYER_LENGTH_ROW];
  }
  set_unit("mil");
}

class NetReport : public ::testing::Test {
 protected:
  void SetUp() override { reset_report_column_widths(); }
  static std::string summary(net_typ* n, bool lines) {
    return stream_text([&](FILE* f) { print_net_wiring_summary(f, n, lines); });
  }
  std::string report(net_typ* n) {
    {
      output_capture quiet;
      EXPECT_EQ(report_net_by_name("", n->name, false), 0);
    }
    return out.file("net.rpt");
  }

  scratch_output_directory out;
  design_builder db{2};
};

TEST_F(NetReport, RatioAndExtraOnlyForWiringLongerThanManhattan) {
  struct wiring_case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> path;  // from (0, 0) to (1000, 0)
    bool ratio;
  };
  const wiring_case cases[] = {
      {"straight", {{0, 0}, {1000, 0}}, false},
      {"detour", {{0, 0}, {0, 500}, {1000, 500}, {1000, 0}}, true},
  };
  int32_t y = 0;
  for (const wiring_case& c : cases) {
    net_typ* n = db.net(c.name);
    term_typ* a = design_builder::point(n, PIN, 0, y);
    term_typ* b = design_builder::point(n, PIN, 1000, y);
    std::vector<std::pair<int32_t, int32_t>> path = c.path;
    for (auto& p : path) p.second += y;
    db.wire(n, a, b, 1, 10, path);
    y += 5000;
    const std::string lines = summary(n, true);
    EXPECT_EQ(has(lines, "  Ratio:              = "), c.ratio) << c.name << "\n" << lines;
    EXPECT_EQ(has(lines, "  Extra Length        = "), c.ratio) << c.name << "\n" << lines;
    // The row form leaves both cells empty instead.
    const std::string row = summary(n, false);
    std::istringstream cells(row);
    const auto filled = std::distance(std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>());
    EXPECT_EQ(filled, c.ratio ? 9 : 7) << c.name << ": [" << row << "]";
  }
}

TEST_F(NetReport, FixedOrderListsTheChainAndLeavesTheWiringAsItWas) {
  net_typ* n = db.net("CLK");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* b = design_builder::point(n, PIN, 2000, 0);
  term_typ* c = design_builder::point(n, PIN, 1000, 0);
  ASSERT_EQ(make_order_link(n, a, b), 0);
  ASSERT_EQ(make_order_link(n, b, c), 0);
  // Routed against the chain's direction; the second link still unrouted.
  wire_typ* routed = db.wire(n, b, a, 1, 10, {{2000, 0}, {0, 0}});
  db.connection(n, c, b);
  const std::vector<term_typ*> chain = net_order_chain(n);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_TRUE((chain == std::vector<term_typ*>{a, b, c}) || (chain == std::vector<term_typ*>{c, b, a}));

  const std::string text = report(n);
  EXPECT_TRUE(has(text, "# === Routing")) << text;
  EXPECT_EQ(routed->from, b);
  EXPECT_EQ(routed->to, a);
  EXPECT_EQ(routed->shape->xpt, 2000);
}

TEST_F(NetReport, ChainBreaksIntoPlainOrderWhenLinksDoNotJoin) {
  net_typ* n = db.net("SPLIT");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* b = design_builder::point(n, PIN, 1000, 0);
  term_typ* c = design_builder::point(n, PIN, 0, 1000);
  term_typ* d = design_builder::point(n, PIN, 1000, 1000);
  ASSERT_EQ(make_order_link(n, a, b), 0);
  db.connection(n, a, b);
  db.connection(n, c, d);
  EXPECT_TRUE(net_order_chain(n).empty());
  // A net without order links has no chain at all.
  net_typ* plain = db.net("PLAIN");
  term_typ* p = design_builder::point(plain, PIN, 0, 5000);
  term_typ* q = design_builder::point(plain, PIN, 1000, 5000);
  db.connection(plain, p, q);
  EXPECT_TRUE(net_order_chain(plain).empty());
}

// The line of the report that holds the part, or "" when none does.
std::string line_with(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\n', at) - start);
}

TEST_F(NetReport, RulesInEffectNameTheLevelEachValueComesFrom) {
  net_typ* n = db.net("SIG");
  design_builder::point(n, PIN, 0, 0);
  design_builder::point(n, PIN, 1000, 0);
  rule_typ* net_rule = clone_rule(nullptr);
  rule_typ* class_rule = clone_rule(nullptr);
  net_rule->clearance[RULE_WIRE][RULE_WIRE] = 70;
  class_rule->clearance[RULE_PIN][RULE_WIRE] = 90;
  // The class gives the same wire_wire value as the net: the net wins.
  class_rule->clearance[RULE_WIRE][RULE_WIRE] = 70;
  net_rule->via_via_same_net = 40;
  auto* cell = new layer_rule_cell;
  cell->layer = 1;
  cell->rule = clone_rule(nullptr);
  cell->rule->width = 33;
  net_rule->layer_rules = cell;
  n->own_rule = net_rule;
  n->class_rule = class_rule;

  const std::string text = report(n);
  struct source_case {
    const char* part;
    const char* ending;
  };
  const char* const pcb = is_ic_mode() ? " (default rule)" : " (PCB rule)";
  const source_case cases[] = {
      {"wire_wire clearance", " (net rule)"},
      {"pin_wire clearance", " (class rule)"},
      // Unset in both rules: still listed, from the PCB rule.
      {"via_via clearance", pcb},
      {"via_via_same_net", " (net rule)"},
      {"The layer rules have been merged with PCB rules.", "."},
      {"(net_layer ", " rule)"},
      {"** No class_layer Rules In Effect **", "**"},
      {"-- No FromTo Rules Defined --", "--"},
  };
  for (const source_case& c : cases) {
    const std::string line = line_with(text, c.part);
    ASSERT_FALSE(line.empty()) << c.part << "\n" << text;
    EXPECT_EQ(line.substr(line.size() - std::string(c.ending).size()), c.ending) << line;
  }
  EXPECT_TRUE(has(line_with(text, "(net_layer "), "width")) << text;
  // Properties are listed only for a net that has some.
  EXPECT_FALSE(has(text, "== Net Properties")) << text;

  n->own_rule = n->class_rule = nullptr;
  rule_typ::clear(net_rule);
  destroy_rule(net_rule);
  destroy_rule(class_rule);
}

TEST_F(NetReport, UnknownNetIsNamedAndNothingWritten) {
  output_capture capture;
  EXPECT_EQ(report_net_by_name("", "NOSUCH", false), 1);
  const std::string said = capture.out() + capture.err();
  EXPECT_TRUE(has(said, "NOSUCH")) << said;
  EXPECT_FALSE(std::filesystem::exists(out.path() + "/net.rpt"));
}

}  // namespace
