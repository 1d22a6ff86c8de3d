// The constraint model on a loaded board: length, delay and resistance
// limits of a few nets, their values after loading and after a wire
// changes, against values worked out here from the wires' geometry; the
// report lines of the constraints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../reader/reader_fixture.h"
#include "database/electrical_units.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "reader/rule_descriptor.h"
#include "rules/compiled_rules.h"
#include "rules/high_speed_props.h"
#include "reader/method_rule_reader.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/method_rules.h"
#include "rules/pin_electrical.h"
#include "database/rules.h"

namespace {

// Two signal layers with their time-length factors and sheet resistances;
// four parts of two pins each (pins 500 apart).
std::string board(const std::string& network, const std::string& wiring) {
  // Placement and pin offsets fix where the wires must end. U2 stands at x 1100 and its second pin
  // is 500 further on, so U2-2 is at (1600, 100), the last point of LEN_SHORT's path. A change to
  // a place or pin here needs the paths in kCases changed with it.
  return "(pcb constraints\n"
         "  (resolution mil 1)\n"
         "  (structure\n"
         "    (layer L1 (type signal) (rule (time_length_factor 0.5)) (property (sheet_resistance 2)))\n"
         "    (layer L2 (type signal) (rule (time_length_factor 0.25)) (property (sheet_resistance 4)))\n"
         "    (boundary (rect pcb 0 0 4000 4000))\n"
         "    (via v)\n"
         "    (rule (width 10) (clearance 6))\n"
         "  )\n"
         "  (placement (component D (place U1 100 100 front 0) (place U2 1100 100 front 0)"
         " (place U3 100 2100 front 0) (place U4 1100 2100 front 0)))\n"
         "  (library (padstack p (shape (circle signal 20)) (attach off))"
         " (padstack v (shape (circle signal 30)) (attach off))"
         " (image D (pin p 1 0 0) (pin p 2 500 0)))\n"
         "  (network " + network + ")\n"
         "  (wiring " + wiring + ")\n"
         ")\n";
}

using points = std::vector<std::pair<int32_t, int32_t>>;

// The length of a path as the wire measures it: diagonals truncated.
int64_t path_length(const points& p) {
  int64_t sum = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    const double dx = p[i].first - p[i - 1].first, dy = p[i].second - p[i - 1].second;
    // The cast sits inside the sum because each segment is cut to a whole unit by itself.
    // DELAY_LONG's diagonal of 300 by 300 is 424.26 and counts as 424, giving 424 + 700 + 300 =
    // 1424.
    sum += static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
  }
  return sum;
}

std::string path_text(int layer, const points& p) {
  // The width of 10 is fixed here, and expected_user_value divides by the same 10 for resistance,
  // so the two must change together.
  std::string s = "(path L" + std::to_string(layer) + " 10";
  for (const auto& [x, y] : p) s += " " + std::to_string(x) + " " + std::to_string(y);
  return s + ")";
}

// One net with one wire and one limit. The same record supplies the board text and the expected
// result, so `met` must agree with what `limit` says about `path`.
struct net_case {
  const char* net;
  const char* pins;
  const char* limit;  // the circuit clause
  int layer;
  points path;
  int method;
  bool met;
};

// In a length clause the maximum comes first, then the minimum. LEN_OK is 200 + 1000 + 200 = 1400,
// inside 1200 to 1500; LEN_SHORT is 1200, under its minimum of 1250. DELAY_LONG is 1424 * 0.5 =
// 712, over 600, and RES_OK is 1000 / 10 * 4 = 400, under 1000. The order matters, since the
// change test takes LEN_SHORT as kCases[1].
const net_case kCases[] = {
    {"LEN_OK", "U1-1 U2-1", "(length 1500 1200)", 1, {{100, 100}, {100, 300}, {1100, 300}, {1100, 100}}, METHOD_LENGTH, true},
    {"LEN_SHORT", "U1-2 U2-2", "(length 2000 1250)", 2, {{600, 100}, {600, 200}, {1600, 200}, {1600, 100}}, METHOD_LENGTH, false},
    {"DELAY_LONG", "U3-1 U4-1", "(delay 600)", 1, {{100, 2100}, {400, 2400}, {1100, 2400}, {1100, 2100}}, METHOD_DELAY, false},
    {"RES_OK", "U3-2 U4-2", "(resistance 1000)", 2, {{600, 2100}, {1600, 2100}}, METHOD_RESISTANCE, true},
};

// The value a case's method gives its wire, worked out from the geometry.
double expected_user_value(const net_case& c, const points& p) {
  const double length = static_cast<double>(path_length(p));
  switch (c.method) {
    case METHOD_LENGTH: return length;
    // The delay is cut to a whole number of internal units and then scaled back, so the result
    // carries the same truncation as a value held in those units. Comparing with the plain product
    // could miss the 1e-6 tolerance.
    case METHOD_DELAY: return std::trunc(length * (c.layer == 1 ? 0.5 : 0.25) * electrical_resolution(0)) / electrical_resolution(0);
    case METHOD_RESISTANCE: {
      // Runs over the width of 10, times the layer's sheet resistance.
      const double sheet = (c.layer == 1 ? 2.0 : 4.0) * electrical_resolution(3);
      return std::trunc(length / 10.0 * sheet) / electrical_resolution(3);
    }
    default: return 0;
  }
}

struct LoadedConstraints : ReaderTest {
  // Returns void because the ASSERT macros leave the enclosing function with a plain return. The
  // wires are put in place of the connections before the rules are cached and length control is
  // started, so both work on the routed nets.
  void load_board() {
    std::string network, wiring;
    for (const net_case& c : kCases) {
      network += std::string("(net ") + c.net + " (pins " + c.pins + ") (circuit " + c.limit + "))";
      wiring += "(wire " + path_text(c.layer, c.path) + " (net " + c.net + "))";
    }
    std::string out;
    // The loader's result for a board read to its end is -1 here, not 0; on any other result its
    // output is shown.
    ASSERT_EQ(load(board(network, wiring), &out), -1) << out;
    output_capture quiet;
    for (const net_case& c : kCases) route_over_connection(find_net(c.net));
    cache_rule_info();
    length_control(false);
  }
  // The read wire takes the place of the net's one connection: it joins the
  // connection's two pins and realises its guide. A load that tied the wire
  // to the pins itself leaves no open connection to replace.
  static void route_over_connection(net_typ* n) {
    wire_typ* routed = nullptr;
    wire_typ* open = nullptr;
    // A wire with a shape is the one read from the wiring, and one without is the open connection.
    // Should a net hold several of a kind, the last in the list is taken.
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) (w->shape ? routed : open) = w;
    ASSERT_TRUE(routed);
    if (!open) return;
    // The pins are copied out now because the connection is deleted before setTerms needs them.
    term_typ* a = open->from;
    term_typ* b = open->to;
    // Path links of the net's guides may still name the open connection. They are pointed at the
    // routed wire before the deletion, so that none is left holding a deleted wire.
    for (guide_typ* g = n->first_guides; g; g = g->next)
      for (link_typ* l = g->path; l; l = l->next)
        if (l->item == open) l->item = routed;
    routed->guide = open->guide;
    // The guide now belongs to the routed wire; clearing it here keeps delete_wire from reaching
    // it through the old connection.
    open->guide = nullptr;
    delete_wire(open, true);
    routed->setTerms(a, b, true);
  }
  static constraint_typ* total_of(const char* net, int method) {
    // Gives null when the net has no total constraint for the method, which the tests also use to
    // show that none was built.
    return find_object_rule(constraint_chain_of(find_net(net)), method, kTotalConstraint);
  }
  static double user_value(const constraint_typ* c) {
    return convert_value_units(constraint_set_value(c->sets, false, false), method_unit(c->method));
  }
};

TEST_F(LoadedConstraints, ValuesAndVerdictsFollowTheWiresBeforeAndAfterAChange) {
  load_board();
  for (const net_case& c : kCases) {
    SCOPED_TRACE(c.net);
    constraint_typ* con = total_of(c.net, c.method);
    ASSERT_NE(con, nullptr);
    ASSERT_NE(con->sets, nullptr);
    EXPECT_NEAR(user_value(con), expected_user_value(c, c.path), 1e-6);
    EXPECT_EQ(check_constraint_set(con->sets, false), c.met);
    // The one limit written gives one constraint: no other method is built.
    for (int m = 0; m < kMethodCount; ++m) {
      if (m == c.method) continue;
      EXPECT_EQ(total_of(c.net, m), nullptr) << method_name(m);
    }
  }

  // LEN_SHORT's middle run moves out to y = 400: 300 + 1000 + 300.
  const points longer = {{600, 100}, {600, 400}, {1600, 400}, {1600, 100}};
  // The net's first wire is its routed one, as the open connection was removed while loading.
  wire_typ* w = find_net("LEN_SHORT")->first_wire;
  ASSERT_NE(w, nullptr);
  size_t i = 0;
  for (shape_typ* s = w->shape; s; s = s->next, ++i) {
    // Three segments use up the four points: segment i runs from point i to point i + 1. A wire
    // with more segments stops the test here instead of reading past the end.
    ASSERT_LT(i + 1, longer.size());
    // Remembered because unzoning changes the answer. The shape leaves the zones while it still
    // has its old points and returns with the new ones; moved in place, it would stay filed where
    // it used to be.
    const bool zoned = s->zoned();
    if (zoned) unzone_shape(s);
    s->setPoints(longer[i].first, longer[i].second, longer[i + 1].first, longer[i + 1].second);
    if (zoned) zone_add_shape(s);
  }
  update_wire_constraints(w);
  constraint_typ* con = total_of("LEN_SHORT", METHOD_LENGTH);
  // The new length is 1600, inside 1250 to 2000, so the verdict turns from failed to met.
  EXPECT_NEAR(user_value(con), expected_user_value(kCases[1], longer), 1e-6);
  EXPECT_TRUE(check_constraint_set(con->sets, false));
  // The wire stands in the net's set (a set link and the in-min and in-max marks).
  ASSERT_NE(wire_set_links(w), nullptr);
  EXPECT_EQ(wire_set_links(w)->set, con->sets);
  EXPECT_EQ(wire_constraint_mark_bits(w) & (wire_constraint_marks::kInMin | wire_constraint_marks::kInMax),
            wire_constraint_marks::kInMin | wire_constraint_marks::kInMax);
  // Collecting the whole design again agrees with the one-wire refresh.
  {
    output_capture quiet;
    rebuildAllConstraints(true);
  }
  // The pointer fetched before the rebuild is used again, so this also expects the rebuild to keep
  // the constraint object and refresh its values in place.
  EXPECT_NEAR(user_value(con), expected_user_value(kCases[1], longer), 1e-6);
  EXPECT_TRUE(check_constraint_set(con->sets, false));
  for (const net_case& c : kCases) {
    // Its table entry still describes the old path of 1200, and its new value has just been
    // compared.
    if (std::string(c.net) == "LEN_SHORT") continue;
    EXPECT_NEAR(user_value(total_of(c.net, c.method)), expected_user_value(c, c.path), 1e-6) << c.net;
  }
}

TEST_F(LoadedConstraints, MemberLinesSayWhetherTheLimitsHold) {
  load_board();
  const struct {
    const char* net;
    int method;
    const char* status;
  } cases[] = {
      {"LEN_OK", METHOD_LENGTH, " OK"},
      {"LEN_SHORT", METHOD_LENGTH, "*ERROR*"},
      {"DELAY_LONG", METHOD_DELAY, "*ERROR*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net);
    constraint_typ* con = total_of(c.net, c.method);
    ASSERT_NE(con, nullptr);
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    const int error = report_constraint_set_line(f, con->sets, false, false);
    // The stream's buffer and size are settled by closing it, so the text is read after this, and
    // the buffer is then the caller's to free.
    std::fclose(f);
    const std::string line(text, size);
    std::free(text);
    EXPECT_EQ(error, std::string(c.status) == "*ERROR*" ? 1 : 0) << line;
    char expected[64];
    // The status is padded to seven columns after one space: "*ERROR*" fills them exactly, while "
    // OK" is followed by four blanks.
    std::snprintf(expected, sizeof expected, " %-7s", c.status);
    EXPECT_NE(line.find(expected), std::string::npos) << line;
    // The name fills a column of 15, so LEN_OK is followed by nine blanks. The padding count needs
    // names of at most 15 characters.
    EXPECT_EQ(line.substr(0, 15), std::string(c.net) + std::string(15 - std::strlen(c.net), ' '));
    EXPECT_EQ(line.back(), '\n');
  }
}

}  // namespace

namespace {

std::string heading_of(const constraint_typ* c, bool brief) {
  // The brief layout leaves out the Manhattan, routed and via columns, and the literals below fix
  // each blank of both layouts.
  return stream_text([&](FILE* f) { report_constraint_heading(f, c, brief); });
}

TEST_F(LoadedConstraints, NetHeadingsInFullAndBriefLayout) {
  load_board();
  constraint_typ* c = total_of("LEN_OK", METHOD_LENGTH);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(heading_of(c, false),
            "NET LEN_OK :\n"
            "\n"
            "FromTo Name           Manhattan Routed Len    Via Len  Total Len LF   Pair Avg  Status\n"
            "-----------           --------- ----------    -------  --------- --   --------  ------\n");
  EXPECT_EQ(heading_of(c, true),
            "NET LEN_OK :\n"
            "\n"
            "Fromto Name           Total Len LF   Pair Avg  Status\n"
            "-----------           --------- --   --------  ------ --------\n");
}

}  // namespace

namespace {

TEST_F(LoadedConstraints, ARelativeRuleGivesEachNamedFromToItsValues) {
  load_board();
  guide_typ* ab = find_net("LEN_OK")->first_guides;
  guide_typ* cd = find_net("LEN_SHORT")->first_guides;
  ASSERT_TRUE(ab && cd);
  group_typ* g = make_group("REL");
  add_fromto_to_group(g, ab);
  add_fromto_to_group(g, cd);
  // The group gets a rule of its own, which the test destroys at the end.
  g->rule = clone_rule(nullptr);
  set_method_rule_context(g, nullptr, nullptr);
  int result;
  {
    output_capture quiet;
    const method_rule_object_scope scope(method_object::kGroup);
    // The text has one closing parenthesis more than it opens; it ends the enclosing descriptor,
    // whose opening is not part of the text. Each value belongs to the fromto named before it:
    // delta 100 to the first, tolerance 5 to the second, and what is not given stays kHsUnset.
    text_source source("(relative_length on (fromto U1-1 U2-1) (delta 100) (fromto U1-2 U2-2) (tolerance 5)))");
    result = read_rule_descriptor(g->rule, nullptr);
  }
  // The context is cleared before the first assertion, so a failure below does not leave it
  // pointing at this group.
  set_method_rule_context(nullptr, nullptr, nullptr);
  ASSERT_EQ(result, 0);
  const relative_entry* first = relative_of_fromto(g, ab, false);
  const relative_entry* second = relative_of_fromto(g, cd, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->in_rule, 1);
  EXPECT_EQ(first->delta, 100);
  EXPECT_EQ(first->tolerance, kHsUnset);
  EXPECT_EQ(second->in_rule, 1);
  EXPECT_EQ(second->delta, kHsUnset);
  EXPECT_EQ(second->tolerance, 5);
  method_limits l;
  hs_rule_prune(g->rule);
  EXPECT_EQ(hs_rule_find(g->rule, METHOD_LENGTH, SLOT_RELATIVE, &l), 1);  // "on" survives pruning
  // The entries go before the rule they were read with, and the group's pointer is cleared last so
  // that nothing reaches the destroyed rule through it.
  forget_relative_entries();
  destroy_rule(g->rule);
  g->rule = nullptr;
}

}  // namespace

namespace {

TEST_F(LoadedConstraints, TheNetCheckCountsFailingSetsAndMarksTheirWires) {
  load_board();
  // Check state is cleared first, since a net already checked would count nothing.
  reset_constraint_checks();
  const method_record* length = method_record_of(METHOD_LENGTH);
  ASSERT_NE(length->check_net, nullptr);
  net_typ* shorter = find_net("LEN_SHORT");
  net_typ* fine = find_net("LEN_OK");
  EXPECT_EQ(length->check_net(shorter, nullptr, 0, 1, false), 1);
  EXPECT_EQ(wire_length_error_mark(shorter->first_wire), 1);
  EXPECT_EQ(length->check_net(fine, nullptr, 0, 1, false), 0);
  EXPECT_EQ(wire_length_error_mark(fine->first_wire), 0);
  // A net is checked once until the checks start again.
  EXPECT_EQ(length->check_net(shorter, nullptr, 0, 1, false), 0);
  reset_constraint_checks();
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  EXPECT_EQ(length->check_net(shorter, f, 0, 1, false), 1);
  std::fclose(f);
  const std::string line(text, size);
  std::free(text);
  EXPECT_NE(line.find("*ERROR*"), std::string::npos) << line;
  // A method without a constraint on the net counts nothing.
  reset_constraint_checks();
  // After the reset, the zero can come only from the missing delay constraint. DELAY_LONG, at 712
  // against 600, shows that the same check does count a net that has one.
  EXPECT_EQ(method_record_of(METHOD_DELAY)->check_net(shorter, nullptr, 0, 1, false), 0);
  EXPECT_EQ(method_record_of(METHOD_DELAY)->check_net(find_net("DELAY_LONG"), nullptr, 0, 1, false), 1);
}

}  // namespace
