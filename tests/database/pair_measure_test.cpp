// The pair measure tool: direction codes, the coupling window, zone outlines,
// uncoupled stretches, coupling matches, uncoupled ends, the phase checks and
// the readers of pair-rule values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checks/check_types.h"
#include "checks/pair_checks.h"
#include "checks/pair_phase.h"
#include "checks/pair_reports.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_measure.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "checks/pair_rule_table.h"
#include "database/routing/pair_rule_values.h"
#include "database/routing/pair_rules.h"
#include "database/pair_hugging.h"
#include "support/design_builder.h"

namespace {

// The design's (pcb) pair-rule values, as "rule pcb" sets them.
inline void set_pcb_pair_value(int param, int32_t value) {
  pair_rule_table::instance().pcb_rule().set(param, value);
  pair_rule_table::instance().mark_dirty();
}
inline void clear_pcb_pair_values() { pair_rule_table::instance().pcb_rule() = pair_rule(); }

using pts = std::vector<std::pair<int32_t, int32_t>>;

struct measure_fixture : ::testing::Test {
  design_builder b{2};
  net_typ* p = b.net("p");
  net_typ* q = b.net("q");
  net_typ* members[2] = {p, q};
  dp_group_typ group{nullptr, nullptr, 0, 2, members};
  std::vector<dp_pair_typ*> pairs;

  measure_fixture() {
    dp_register_group(&group);
    clear_pcb_pair_values();
    set_pcb_pair_value(0, 10);  // gap
    set_pcb_pair_value(4, 2);   // plus tolerance
    set_pcb_pair_value(5, 1);   // minus tolerance
    design_default_rule().time_length_factor = -1.0;
  }
  ~measure_fixture() override {
    design_default_rule().time_length_factor = -1.0;
    for (guide_typ* g : guides) dp_destroy_guide_pair(g);
    dp_unregister_group(&group);
    clear_pcb_pair_values();
  }
  std::vector<guide_typ*> guides;

  // A routed wire of the net between two fresh terminals, width w.
  wire_typ* routed(net_typ* net, int32_t w, pts points) {
    term_typ* from = design_builder::point(net, XYZ, points.front().first, points.front().second);
    term_typ* to = design_builder::point(net, XYZ, points.back().first, points.back().second);
    wire_typ* wire = b.wire(net, from, to, 1, w, points);
    wire->guide = add_guide(net, from, to);
    guides.push_back(wire->guide);
    return wire;
  }
  // Pin to pin, each wire its connection's whole path, measured; 282 of p's
  // wire lie outside the window, all at its start, and q's lies inside.
  // p's wire, or none when the measuring failed.
  wire_typ* pin_to_pin_pair() {
    wire_typ* w = nullptr;
    for (net_typ* n : {p, q}) {
      const int32_t x0 = n == p ? 100 : 400, y = n == p ? 100 : 115;
      term_typ* from = design_builder::point(n, PIN, x0, y);
      term_typ* to = design_builder::point(n, PIN, 1100, y);
      wire_typ* x = b.wire(n, from, to, 1, n == p ? 4 : 6, {{x0, y}, {1100, y}});
      x->guide = add_guide(n, from, to);
      x->guide->path = new_link_cell(x);
      x->guide->flags |= guide_flags::kPathValid;
      guides.push_back(x->guide);
      if (n == p) w = x;
    }
    dp_make_pair(guides.data(), 2);
    measure_state::instance();
    for (wire_typ* x : {w, w->guide->pair ? find_hug_pair_wire(w) : nullptr})
      if (!x || measure_uncoupled_stretches(x) != 0) return nullptr;
    return measure_coupling_matches(w) == 0 ? w : nullptr;
  }
  // Two wires of the pair, their guides made one pair.
  std::pair<wire_typ*, wire_typ*> pair_of(pts wp, pts wq) {
    wire_typ* w = routed(p, 4, wp);
    wire_typ* w2 = routed(q, 6, wq);
    guide_typ* g[2] = {w->guide, w2->guide};
    dp_make_pair(g, 2);
    return {w, w2};
  }
};

std::vector<std::pair<int32_t, int32_t>> points_of(const measure_point* list) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int i = 0, n = measure_point_count(list); i < n; ++i) out.emplace_back(list[i].x, list[i].y);
  return out;
}

}  // namespace

TEST(measure_geometry, DirectionCodesOfSteps) {
  struct row {
    int dx, dy, code;
  } rows[] = {{0, 0, 0},   {5, 3, 5},    {5, -9, 12}, {1, 7, 1},    {0, 1, 4},   {10, 1, 3},  {-10, 0, 4},
              {0, -10, 2}, {-5, -5, 6},  {-5, 5, 7},  {5, -5, 8},   {-10, -3, 10}, {-3, 10, 11}, {9, 4, 9}};
  for (const row& r : rows)
    EXPECT_EQ(measure_direction(100, 100, 100 + r.dx, 100 + r.dy), r.code) << r.dx << "," << r.dy;
}

TEST(measure_geometry, OutlineAroundOneVerticalStep) {
  measure_point line[3] = {{100, 100, MP_ENDPOINT}, {100, 200, MP_ENDPOINT}, {0, 0, MP_UNSPECIFIED}};
  const measure_point* out = measure_zone_outline_of(line, 2, 10);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(points_of(out), (pts{{110, 90}, {90, 90}, {90, 210}, {110, 210}, {110, 90}}));
}

TEST(measure_geometry, OutlineAroundAnElbowEnclosesTheLine) {
  // Up, then right: the outline at 10 is the L grown by 10 and closes.
  measure_point line[4] = {
      {100, 100, MP_ENDPOINT}, {100, 200, MP_LINE}, {300, 200, MP_ENDPOINT}, {0, 0, MP_UNSPECIFIED}};
  const measure_point* out = measure_zone_outline_of(line, 3, 10);
  ASSERT_NE(out, nullptr);
  pts got = points_of(out);
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got.front(), got.back());
  for (auto [x, y] : pts{{100, 150}, {200, 200}, {100, 205}, {295, 200}})
    EXPECT_EQ(measure_point_in_outline(x, y, out), 1) << x << "," << y;
  for (auto [x, y] : pts{{150, 150}, {100, 250}, {320, 200}, {80, 100}})
    EXPECT_EQ(measure_point_in_outline(x, y, out), -1) << x << "," << y;
  EXPECT_EQ(measure_point_in_outline(90, 150, out), 0);
}

TEST(measure_geometry, CrossingsOfCentreLineAndOutlineEdges) {
  auto mp = [](int32_t x, int32_t y) { return measure_point{x, y, MP_LINE}; };
  int32_t x = 0, y = 0;
  EXPECT_TRUE(measure_crossing(mp(100, 100), mp(300, 100), mp(200, 50), mp(200, 150), &x, &y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 100));
  // A diagonal edge against a horizontal segment.
  EXPECT_TRUE(measure_crossing(mp(100, 150), mp(300, 150), mp(100, 100), mp(200, 200), &x, &y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(150, 150));
  // Parallel, opposite or apart: no crossing.
  EXPECT_FALSE(measure_crossing(mp(100, 100), mp(300, 100), mp(100, 120), mp(300, 120), &x, &y));
  EXPECT_FALSE(measure_crossing(mp(100, 100), mp(300, 100), mp(300, 120), mp(100, 120), &x, &y));
  EXPECT_FALSE(measure_crossing(mp(100, 100), mp(150, 100), mp(200, 50), mp(200, 150), &x, &y));
}

TEST_F(measure_fixture, WindowFollowsGapWidthsAndTolerances) {
  auto [w, w2] = pair_of({{100, 100}, {1100, 100}}, {{100, 115}, {1100, 115}});
  struct row {
    int32_t minus, upper, lower;
  } rows[] = {{1, 18, 13}, {0, 18, 14}, {11, 18, 14}};
  for (const row& r : rows) {
    set_pcb_pair_value(5, r.minus);
    int32_t upper = 0, lower = 0;
    measure_coupling_window(w, &upper, &lower);
    EXPECT_EQ(upper, r.upper) << r.minus;
    EXPECT_EQ(lower, r.lower) << r.minus;
  }
  // A wire whose connection is not paired has no window.
  wire_typ* lone = routed(p, 4, {{100, 300}, {500, 300}});
  int32_t upper = 7, lower = 7;
  measure_coupling_window(lone, &upper, &lower);
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(measure_uncoupled_stretches(lone), -1);
}

TEST_F(measure_fixture, CentreLineLeavesOutZeroLengthPieces) {
  wire_typ* w = routed(p, 4, {{100, 100}, {100, 100}, {300, 100}, {300, 100}, {300, 400}});
  measure_point line[kMeasurePoints];
  ASSERT_EQ(measure_centre_line(w, line), 3);
  EXPECT_EQ(points_of(line), (pts{{100, 100}, {300, 100}, {300, 400}}));
  EXPECT_EQ(line[0].code, MP_ENDPOINT);
  EXPECT_EQ(line[1].code, MP_LINE);
  EXPECT_EQ(line[2].code, MP_ENDPOINT);
}

TEST_F(measure_fixture, AWireInsideTheWindowHasNoUncoupledStretch) {
  // Inside the window all along: nothing is uncoupled.
  auto [inside, inside2] = pair_of({{100, 100}, {1100, 100}}, {{100, 115}, {1100, 115}});
  ASSERT_EQ(measure_uncoupled_stretches(inside), 0);
  ASSERT_NE(wire_stretch_list(inside), nullptr);
  EXPECT_TRUE(wire_stretch_list(inside)->points.empty());
  EXPECT_DOUBLE_EQ(measure_uncoupled_length(inside), 0.0);
}

TEST_F(measure_fixture, AWireFarFromItsPartnerIsUncoupledOverItsWholeLine) {
  auto [far, far2] = pair_of({{100, 100}, {600, 100}, {600, 400}}, {{100, 900}, {1100, 900}});
  ASSERT_EQ(measure_uncoupled_stretches(far), 0);
  EXPECT_DOUBLE_EQ(measure_uncoupled_length(far), 800.0);
  const std::vector<stretch_point>& pieces = wire_stretch_list(far)->points;
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[1].x, 600);
  EXPECT_EQ(pieces[1].segment, 0);
  EXPECT_EQ(pieces[2].segment, 1);
}

TEST_F(measure_fixture, MatchesUncoupledEndsAndWireRemoval) {
  // The wire starts 300 before its partner: 282 of it lie outside the window.
  auto [w, w2] = pair_of({{100, 100}, {1100, 100}}, {{400, 115}, {1100, 115}});
  ASSERT_EQ(measure_uncoupled_stretches(w), 0);
  ASSERT_EQ(measure_uncoupled_stretches(w2), 0);
  EXPECT_DOUBLE_EQ(measure_uncoupled_length(w), 282.0);
  ASSERT_EQ(measure_coupling_matches(w), 0);
  coupling_record* rec = coupling_record_of(w);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(coupling_record_of(w2), rec);
  ASSERT_EQ(rec->count(), 6);
  EXPECT_EQ(rec->matches[0].x, 400);
  EXPECT_EQ(rec->matches[0].code, MATCH_COUPLED);
  EXPECT_EQ(rec->matches[2].code, MATCH_UNCOUPLED);
  EXPECT_DOUBLE_EQ(rec->matches[4].length, 1000.0);
  EXPECT_DOUBLE_EQ(rec->matches[5].length, 700.0);
  EXPECT_DOUBLE_EQ(measure_uncoupled_ends(w, 1), 282.0);
  EXPECT_DOUBLE_EQ(measure_uncoupled_ends(w, 2), 0.0);
  // A wire that goes away takes its records with it; the partner forgets them.
  delete_wire(w, true);
  EXPECT_EQ(w2->coupling, nullptr);
  EXPECT_NE(wire_stretch_list(w2), nullptr);
}

// Where a pair leaves its pins the wires must part: with the gather length
// ignored, the uncoupled stretches at the ends of the net's path are not
// held against the pair's maximum.
TEST_F(measure_fixture, IgnoringTheGatherLengthTakesTheEndStretchesOff) {
  wire_typ* w = pin_to_pin_pair();
  ASSERT_NE(w, nullptr);
  const auto total = static_cast<int32_t>(measure_uncoupled_length(w));
  ASSERT_EQ(total, 282);
  ASSERT_DOUBLE_EQ(net_uncoupled_ends(p), 282.0);
  set_pcb_pair_value(pair_param::kMaxUncoupled, 100);
  struct gather_case {
    const char* name;
    int32_t ignore_gather;  // the rule value: 0 on, 1 off, -1 not given
    int violations;
  } cases[] = {
      {"the end stretch counts when not ignored", 1, 1},
      {"the end stretch counts when nothing is said", -1, 1},
      {"an ignored gather length leaves nothing over the maximum", 0, 0},
  };
  for (const gather_case& c : cases) {
    SCOPED_TRACE(c.name);
    set_pcb_pair_value(pair_param::kIgnoreGather, c.ignore_gather);
    EXPECT_EQ(check_net_uncoupled(nullptr, p, total), c.violations);
  }
}

// A named pair group's group rule limits the uncoupled length of its
// connections, in total or one by one; the pair's only uncoupled stretch
// is p's 282 at its start.
TEST_F(measure_fixture, GroupRulesLimitTheGroupsUncoupledLength) {
  wire_typ* w = pin_to_pin_pair();
  ASSERT_NE(w, nullptr);
  const bool diffpair_was_on = check_type_on(check_bit::kDiffpair);
  struct group_case {
    const char* name;
    const char* group_name;  // the pair group's name; null: a plain pair
    int32_t level;           // 1 total, 0 individual, -1 not given
    int32_t maximum;         // -1 not given
    bool diffpair_check;  // the "diffpair" check type on
    int violations;
    const char* head;  // the violation head written, null: nothing written
    bool marked = false;  // the member's wire marked before, by its from-to's check
  } cases[] = {
      {"over the total", "G", 1, 100, true, 1, "Group Total Max Uncoupled Length Violations"},
      {"within the total", "G", 1, 300, true, 0, nullptr},
      {"a total without a maximum", "G", 1, -1, true, 0, nullptr},
      {"one connection over the individual maximum", "G", 0, 100, true, 1,
       "Group Individual Max Uncoupled Length Violations"},
      {"within the individual maximum", "G", 0, 300, true, 0, nullptr},
      {"the diffpair check off measures nothing", "G", 0, 100, false, 0, nullptr},
      {"a rule of neither kind", "G", -1, 100, true, 0, nullptr},
      {"a plain pair has no group rule", nullptr, 1, 100, true, 0, nullptr},
      {"within the total, a member's own mark stays", "G", 1, 300, true, 0, nullptr, true},
      {"over the individual maximum, a member's own mark stays", "G", 0, 100, true, 1,
       "Group Individual Max Uncoupled Length Violations", true},
      {"within the individual maximum, a member's own mark stays", "G", 0, 300, true, 0, nullptr, true},
  };
  for (const group_case& c : cases) {
    SCOPED_TRACE(c.name);
    pair_rule_table::instance().reset();
    set_pcb_pair_value(0, 10);
    set_pcb_pair_value(4, 2);
    set_pcb_pair_value(5, 1);
    group.name = c.group_name;
    set_check_option_bits(check_bit::kDiffpair, c.diffpair_check);
    auto* rule = new group_pair_rule;
    rule->define("G", "edge_primary_gap", "10", nullptr);
    rule->set(pair_param::kGroupLevel, c.level);
    rule->set(pair_param::kMaxUncoupled, c.maximum);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    clear_pair_report_heads();
    w->uncoupled_mark = c.marked ? 1 : 0;
    EXPECT_EQ(check_group_uncoupled(f), c.violations);
    // A group over its total marks its wires, and writing its line (which
    // measures the members again) leaves them marked; the group checks
    // never take away a mark that the member's own checks set.
    EXPECT_EQ(w->uncoupled_mark, c.marked || (c.level == 1 && c.violations) ? 1 : 0);
    std::fclose(f);
    const std::string text = buffer ? buffer : "";
    std::free(buffer);
    if (c.head) EXPECT_NE(text.find(c.head), std::string::npos) << text;
    else EXPECT_EQ(text, "");
    // The count is the same without a stream.
    EXPECT_EQ(check_group_uncoupled(nullptr), c.violations);
  }
  group.name = nullptr;
  pair_rule_table::instance().reset();
  set_check_option_bits(check_bit::kDiffpair, diffpair_was_on);
}

TEST_F(measure_fixture, PhaseChecksInTotalAndIndividualModes) {
  auto [w, w2] = pair_of({{100, 100}, {1100, 100}}, {{100, 115}, {1090, 115}});
  ASSERT_EQ(measure_uncoupled_stretches(w), 0);
  ASSERT_EQ(measure_coupling_matches(w), 0);
  std::vector<coupling_record*> records{coupling_record_of(w)};
  ASSERT_GE(records[0]->count(), 4);
  // The two wires differ by 10.
  EXPECT_EQ(check_pair_phase(nullptr, 5, 1, 10, 0, records), 0);
  EXPECT_EQ(check_pair_phase(nullptr, 5, 1, 9, 0, records), 1);
  EXPECT_EQ(records[0]->matches[0].code, MATCH_PHASE_VIOLATION);
  // Through the rules: total mode, tolerance 9.
  set_pcb_pair_value(10, 1);
  set_pcb_pair_value(11, 9);
  EXPECT_EQ(check_path_phase(nullptr, w, records, 5), 1);
  set_pcb_pair_value(11, -1);
  EXPECT_EQ(check_path_phase(nullptr, w, records, 5), 0);
  // A delay tolerance without a time/length factor: the notice, in total mode only.
  ASSERT_EQ(measure_coupling_matches(w), 0);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  check_pair_phase(f, 5, 1, 0, 1, records);
  check_pair_phase(f, 5, 0, 0, 1, records);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  const std::string notice = "   **** Time/Length Factor is not specified. ****\n";
  ASSERT_NE(text.find(notice), std::string::npos);
  EXPECT_EQ(text.find(notice, text.find(notice) + 1), std::string::npos);
  // With a factor the delays follow the lengths: the PCB rule's, then the
  // wire's net's own over it.
  design_default_rule().time_length_factor = 2.0;
  invalidate_rule_cache();
  ASSERT_EQ(measure_coupling_matches(w), 0);
  EXPECT_DOUBLE_EQ(records[0]->matches.back().delay, 2.0 * records[0]->matches.back().length);
  ASSERT_EQ(w->net(), p);
  ASSERT_EQ(p->own_rule, nullptr);
  p->own_rule = rule_typ::clone(&default_rule());
  p->own_rule->time_length_factor = 3.0;
  invalidate_rule_cache();
  ASSERT_EQ(measure_coupling_matches(w), 0);
  EXPECT_DOUBLE_EQ(records[0]->matches.back().delay, 3.0 * records[0]->matches.back().length);
  rule_typ::destroy(p->own_rule);
  p->own_rule = nullptr;
  invalidate_rule_cache();
}

TEST_F(measure_fixture, PinPairsOrderTheLongestPathByPosition) {
  term_typ* a = design_builder::point(p, PIN, 900, 100);
  term_typ* c = design_builder::point(p, PIN, 100, 100);
  term_typ* v = design_builder::point(p, VIA, 500, 100);
  b.wire(p, a, v, 1, 4, {{900, 100}, {500, 100}});
  b.wire(p, v, c, 1, 4, {{500, 100}, {100, 100}});
  link_typ* pairs = pair_pin_pairs(p);
  ASSERT_EQ(count_links(pairs), 2);
  EXPECT_EQ(pairs->item, c);
  EXPECT_EQ(pairs->next->item, a);
  free_links(pairs);
  term_typ *first = nullptr, *second = nullptr;
  order_pin_pair(a, c, &first, &second);
  EXPECT_EQ(first, c);
  EXPECT_EQ(second, a);
  a->kind_word |= term_kind::kBeingDeleted;
  order_pin_pair(a, c, &first, &second);
  EXPECT_EQ(first, nullptr);
  a->kind_word &= ~term_kind::kBeingDeleted;
}

TEST(pair_rule_readers, WordsNumbersAndBlanks) {
  EXPECT_EQ(parse_on_off_word("on"), 0);
  EXPECT_EQ(parse_on_off_word("off"), 1);
  EXPECT_EQ(parse_on_off_word("ON"), -1);
  EXPECT_EQ(parse_phase_control_word("individual"), 0);
  EXPECT_EQ(parse_phase_control_word("total"), 1);
  EXPECT_EQ(parse_phase_control_word("Total"), -1);
  EXPECT_EQ(find_word_in_text("gap 5 tol 2", "tol"), 6);
  EXPECT_EQ(find_word_in_text("gap 5", "tol"), -1);
  char text[] = "  12 mil \t";
  trim_blanks(text);
  EXPECT_STREQ(text, "12 mil");
  set_master_unit("INCH", 2540000);
  push_unit("INCH");
  EXPECT_EQ(parse_pair_length("0.005"), 12700);
  EXPECT_EQ(parse_pair_length("1e9"), 2147483647);
  EXPECT_EQ(parse_pair_length("-1e9"), -2147483647);
  EXPECT_EQ(parse_pair_length(""), 0);
  pop_unit();
}
