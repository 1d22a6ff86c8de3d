// The rule listing against a reference rule, the class pair report with its
// shared and directed cells, the class, group and group-set reports, and
// the region rules with the class pairs of class-to-class regions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reports/class_reports.h"
#include "reports/region_reports.h"
#include "checks/rule_listing.h"
#include "reports/rules_report.h"
#include "database/library.h"
#include "database/net.h"
#include "database/units.h"
#include "database/width_clear.h"
#include "database/design.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/paths.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_rules_keeper.h"
#include "support/temp_folder.h"

namespace {

// A two-layer design in mil at ten units each, so that values read back whole.
class RulesReport : public ::testing::Test {
 protected:
  // Reports called without a path write into the output directory, so pointing it at a fresh
  // folder lets report() read back what this test wrote and nothing older.
  void SetUp() override {
    set_master_unit("mil", 10);
    set_unit("mil");
    dir = make_temp_folder("kvrules").string();
    set_output_directory(dir.c_str());
  }
  // Scale, regions, pair rules, rule holders and units are process-wide, so what a test sets would
  // reach the next one. The output directory leaves the folder before the folder is removed.
  void TearDown() override {
    set_clearance_scale(0.0);
    reset_regions();
    reset_class_pair_rules();
    reset_rule_holders();
    reset_units();
    set_output_directory(".");
    std::filesystem::remove_all(dir);
  }
  // What the listing of the rule against the reference prints, and whether
  // it said it printed.
  static std::string listing(const rule_typ& rule, const rule_typ& reference, bool* printed,
                             const char* source = "") {
    // The last argument asks for the crosstalk rules too; the crosstalk test passes false itself
    // and gets nothing for the same rule. An empty source leaves the bracketed ending off the
    // lines.
    return stream_text([&](FILE* f) { print_rule_differences(f, &rule, &reference, printed, source, true); });
  }
  // The null path makes the writer choose its own file name, so the caller must pass that same
  // name to read the result. A file that cannot be opened reads back as an empty string.
  std::string report(int (*writer)(const char*, void*), const char* file, void* argument = nullptr) {
    {
      // The capture ends with this block, before the file is read, and keeps the writer's console
      // output out of the test log.
      output_capture quiet;
      EXPECT_EQ(writer(nullptr, argument), 0);
    }
    std::ifstream in(dir + "/" + file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The search resumes one character after each hit, so overlapping matches count too: "AA" is
  // found twice in "AAA".
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Members are destroyed in reverse order, after TearDown has run: the keeper goes before the
  // design it was built after.
  design_builder db{2};
  design_rules_keeper keeper;
  std::string dir;
};

// Each row edits two freshly built rules, which start out equal, so whatever the listing prints
// comes from that row's edit.
TEST_F(RulesReport, ListingShowsOnlyWhatDiffersFromTheReference) {
  struct row {
    const char* what;
    void (*edit)(rule_typ& rule, rule_typ& reference);
    // 0.0 leaves clearances as stored; with 2.0 a stored 30, which is 3 mil, prints as 6.0000.
    double scale;
    const char* wanted;  // nullptr: nothing printed
  };
  // The two zero rows belong together: a pin to test clearance of zero counts as a difference and
  // is printed, while a pin to wire clearance of zero prints nothing and leaves the printed flag
  // false.
  const row rows[] = {
      {"equal rules", [](rule_typ& r, rule_typ& ref) { r.width = ref.width = 50; }, 0.0, nullptr},
      {"a wider width", [](rule_typ& r, rule_typ&) { r.width = 120; }, 0.0, "width =   12.0000"},
      {"test to pin at zero", [](rule_typ& r, rule_typ&) { r.clearance[RULE_PIN][RULE_TEST] = 0; }, 0.0,
       "pin_test clearance =    0.0000"},
      {"pin to wire at zero", [](rule_typ& r, rule_typ&) { r.clearance[RULE_PIN][RULE_WIRE] = 0; }, 0.0, nullptr},
      {"a scaled clearance", [](rule_typ& r, rule_typ&) { r.clearance[RULE_WIRE][RULE_WIRE] = 30; }, 2.0,
       "wire_wire clearance =    6.0000"},
      {"a daisy order told by its variant",
       [](rule_typ& r, rule_typ& ref) {
         // The order itself is equal on both sides, so the line appears because the variant alone
         // differs, and it names both.
         r.reorder = ref.reorder = 2;
         r.daisy_type = 2;
       },
       0.0, "reorder = DAISY, (type mid_driven)"},
      {"an unlimited via array extension", [](rule_typ& r, rule_typ&) { r.extend_via_array_max = INT32_MAX; }, 0.0,
       "extend_via_array on\n"},
      {"no via array extension beyond the array", [](rule_typ& r, rule_typ&) { r.extend_via_array_max = 0; }, 0.0,
       "extend_via_array on (max_extension 0)\n"},
      {"a conditional extension: the condition, then the two limits",
       [](rule_typ& r, rule_typ&) {
         // The thresholds are lengths, 20 and 30 units giving 2 and 3 mil. INT32_MAX stands for no
         // limit: here it must fill the third place and prints as -1, while the unconditional form
         // above leaves the limit out.
         r.extend_via_array_threshold = 20;
         r.extend_via_array_threshold2 = 30;
         r.extend_via_array_max = INT32_MAX;
       },
       0.0, "extend_via_array on (conditional_extension 2 3 -1)\n"},
  };
  for (const row& r : rows) {
    rule_typ rule, reference;
    r.edit(rule, reference);
    // Set for every row, not just the scaled one, because the 2.0 would otherwise stay in force
    // for the rows after it.
    set_clearance_scale(r.scale);
    // The flag starts false in each row, so a true afterwards can come from this listing alone.
    bool printed = false;
    const std::string text = listing(rule, reference, &printed);
    if (r.wanted) {
      EXPECT_TRUE(has(text, r.wanted)) << r.what << ":\n" << text;
      EXPECT_TRUE(printed) << r.what;
    } else {
      EXPECT_EQ(text, "") << r.what;
      EXPECT_FALSE(printed) << r.what;
    }
  }
}

TEST_F(RulesReport, SourceTextEndsEachLineUnlessWrittenAsCommands) {
  rule_typ rule;
  rule.width = 70;
  bool printed = false;
  // The source is wrapped as "(net_layer L1 rule)" at the end of the line, and the 70 units read
  // as 7 mil.
  EXPECT_EQ(listing(rule, default_rule(), &printed, "net_layer L1"),
            "                           width =    7.0000  (net_layer L1 rule)\n");
  // This switch is global, so it is put back right after the listing. The command form drops the
  // source and ends the line with a backslash, so that the next setting can continue the command.
  rule_command_form = true;
  const std::string command = listing(rule, default_rule(), &printed, "net_layer L1");
  rule_command_form = false;
  EXPECT_EQ(command, "(width    7.0000) \\\n");
}

TEST_F(RulesReport, CrosstalkRulesCloseTheListingWithTheirLayerParts) {
  design_builder b(2);
  rule_typ rule;
  rule.max_noise = 0.5;
  segment_rule_entry segment, noise;
  // An entry without a weight prints as a segment rule, one with a weight as noise per length. The
  // weight is held per unit, so 0.002 becomes 0.020 per mil at ten units each, while gap 50 and
  // length 1000 become 5 and 100.
  segment.gap = 50, segment.length = 1000;
  noise.gap = 30, noise.length = 200, noise.weight = 0.002;
  segment.next = &noise;
  rule.parallel_segments = &segment;
  rule_typ layer_part;
  layer_part.saturation_length = 400;
  layer_rule_cell cell;
  cell.layer = 2;
  cell.rule = &layer_part;
  rule.layer_rules = &cell;
  bool printed = false;
  EXPECT_EQ(listing(rule, default_rule(), &printed),
            "\n\n   Crosstalk Rules\n"
            "   Maximum Noise=0.500\n"
            "     Parallel Gap=  5.000 Length=100.000 Segment Rule\n"
            "     Parallel Gap=  3.000 Length= 20.000 Noise/Unit Length=  0.020\n"
            "\n   Crosstalk Rules Layer L2 Rules\n"
            "       Saturation Length=40.000\n\n");
  EXPECT_FALSE(printed) << "crosstalk rules alone leave the note that no rules are defined";
  EXPECT_EQ(stream_text([&](FILE* f) { print_rule_differences(f, &rule, &default_rule(), &printed, "", false); }), "")
      << "not asked for";
  // The entries and the cell are locals declared after the rule, so they are destroyed before it.
  // Unhooking them leaves the rule no pointer to them when its own turn comes.
  rule.parallel_segments = nullptr;
  rule.layer_rules = nullptr;
}

TEST_F(RulesReport, WidthBasedClearancesGroupByThresholdInTheIcMode) {
  namespace w = width_clear_flags;
  // Two entries of one threshold, then a lower threshold.
  struct entry {
    int32_t width, clearance, length, long_clearance;
    uint32_t flags;
  };
  // The two entries at 100 share one heading, and the one at 50 gets a range whose upper end is
  // the threshold before it. A length of -1 prints no wire length clause. The second entry also
  // carries kWireWire, yet wire_wire is listed once under that heading, with the first entry's
  // 2.0000.
  const entry entries[] = {{100, 20, -1, -1, w::kWireWire},
                           {100, 30, 500, 40, w::kViaVia | w::kWireWire},
                           {50, 10, -1, -1, w::kWireWire}};
  rule_typ rule;
  // Appending through the tail pointer keeps the table's order in the list, which the ranges in
  // the headings follow.
  width_clear_typ** tail = &rule.width_based_clear;
  for (const entry& e : entries) {
    width_clear_typ* c = new_width_clear();
    c->width_threshold = e.width;
    c->clearance = e.clearance;
    c->length_threshold = e.length;
    c->long_clearance = e.long_clearance;
    c->flags = e.flags;
    *tail = c;
    tail = &c->next;
  }
  ic_mode_flag = true;
  bool printed = false;
  const std::string text = listing(rule, default_rule(), &printed);
  ic_mode_flag = false;
  // The entries came from new_width_clear and go back through free_width_clear, with the next
  // pointer read before its entry is freed. The head is cleared afterwards so that the rule does
  // not end holding freed entries.
  for (width_clear_typ* c = rule.width_based_clear; c;) {
    width_clear_typ* next = c->next;
    free_width_clear(c);
    c = next;
  }
  rule.width_based_clear = nullptr;
  EXPECT_EQ(text,
            "\n    Width Based Clearance with width >=   10.0000 :\n"
            "             wire_wire clearance =    2.0000\n"
            "               via_via clearance =    3.0000   (With wire length >=   50.0000, clearance =    4.0000)\n"
            "\n    Width Based Clearance with   10.0000 > width >=    5.0000 :\n"
            "             wire_wire clearance =    1.0000\n");
  EXPECT_TRUE(printed);
}

TEST_F(RulesReport, InterLayerTableScalesSetCellsAndShowsUnsetOnesAsMinusOne) {
  inter_layer_typ record;
  for (auto& row : record.clearance)
    for (int32_t& cell : row) cell = -1;
  // The one set cell: 30 units are 3 mil, doubled by the scale to 6.0000. The others stay at -1,
  // which means unset and must print as -1, neither scaled nor converted to mil.
  record.clearance[RULE_WIRE][RULE_WIRE] = 30;
  record.first_layer = 1;
  record.last_layer = 2;
  set_clearance_scale(2.0);
  const std::string out = stream_text([&](FILE* f) { print_inter_layer_rule(f, "   ", &record); });
  EXPECT_TRUE(has(out, "\n   Between L1 And L2 :\n")) << out;
  EXPECT_TRUE(has(out, "        Area     -1        Pin\n")) << out;
  EXPECT_TRUE(has(out, "    -1       6.0000  Testpoint\n")) << out;
}

// Classes A and B with pair cells as the row gives them.
struct pair_row {
  const char* what;
  bool shared;      // one record in both cells
  bool with_self;   // a rule of A with itself
  std::vector<const char*> wanted;
  std::vector<const char*> absent;
};

TEST_F(RulesReport, ClassPairsShowSharedRecordsOnceAndDirectedOnesBothWays) {
  // The colon in the absent text matters: the shared row prints "Same as Class B to Class A"
  // without one, so only a heading of its own for the reverse direction would match.
  const pair_row rows[] = {
      {"shared", true, false, {"\n Class A to Class B:\n   Same as Class B to Class A\n"}, {"Class B to Class A:"}},
      {"directed", false, false, {"\n Class A to Class B:\n", "\n Class B to Class A:\n"}, {"Same as"}},
      {"with itself", true, true, {"\n Class A to Class A:\n   Same as Class A to Class A\n"}, {}},
  };
  for (const pair_row& r : rows) {
    // Both stores are emptied for each row so that A and B are made anew as classes 1 and 2, the
    // indexes used for the cells below.
    reset_rule_holders();
    reset_class_pair_rules();
    make_class("A");
    make_class("B");
    // The table is grown after the classes exist and before any cell is set, so that it has room
    // for their indexes.
    grow_pair_rule_table();
    rule_typ* forward = rule_typ::clone(nullptr);
    forward->clearance[RULE_WIRE][RULE_WIRE] = 150;
    set_read_pair_rule(1, 2, forward);
    // A clone holds the same 150 as the original, yet the directed row must not say "Same as": the
    // report goes by whether both cells hold one record, not by equal values.
    set_read_pair_rule(2, 1, r.shared ? forward : rule_typ::clone(forward));
    if (r.with_self) set_read_pair_rule(1, 1, rule_typ::clone(forward));
    const std::string text = report(report_clscls, "clscls.rpt");
    for (const char* w : r.wanted) EXPECT_TRUE(has(text, w)) << r.what << ":\n" << text;
    for (const char* a : r.absent) EXPECT_FALSE(has(text, a)) << r.what << ":\n" << text;
    EXPECT_TRUE(has(text, "wire_wire clearance =   15.0000")) << r.what;
  }
}

TEST_F(RulesReport, ClassPairRuleWarnsOfAnUnevenMatrixAndTellsAnEmptyRule) {
  make_class("A");
  grow_pair_rule_table();
  rule_typ* rule = rule_typ::clone(nullptr);
  // The two mirrored cells disagree, 100 against 120. That is one uneven pair, so one warning is
  // expected although the matrix could be met from either side.
  rule->clearance[RULE_WIRE][RULE_PIN] = 100;
  rule->clearance[RULE_PIN][RULE_WIRE] = 120;
  set_read_pair_rule(1, 1, rule);
  std::string text = report(report_clscls, "clscls.rpt");
  const size_t warning = text.find(" * Warning: non-symmetrical clearance rule 3 2\n");
  ASSERT_NE(warning, std::string::npos) << text;
  EXPECT_EQ(count(text, "non-symmetrical"), 1u);
  EXPECT_LT(warning, text.find("wire_pin clearance"));

  // A clone of null has nothing set, so the pair still counts as defined but its listing is empty
  // and the report says so.
  set_read_pair_rule(1, 1, rule_typ::clone(nullptr));
  text = report(report_clscls, "clscls.rpt");
  EXPECT_TRUE(has(text, "   No Rules Defined\n")) << text;
}

TEST_F(RulesReport, NoPairRuleGivesTheFrameAndNoHeads) {
  make_class("A");
  grow_pair_rule_table();
  const std::string text = report(report_clscls, "clscls.rpt");
  EXPECT_TRUE(has(text, "** No Class to Class Rules Currently Defined **")) << text;
  EXPECT_FALSE(has(text, "Class A to")) << text;
}

TEST_F(RulesReport, MembershipReportsLeaveOutWhatIsNotDefined) {
  net_typ* n1 = db.net("N1");
  net_class_typ* region_copy = make_class("R_copy");
  rule_region region;
  region.name = "R";
  region_copy->region = &region;
  // The class has a net, so it is its link to a region, not a lack of members, that keeps it out
  // of the report.
  add_net_to_class(region_copy, n1);
  std::string text = report(report_classes, "classes.rpt");
  EXPECT_TRUE(has(text, "** No Classes Currently Defined **")) << text;

  group_typ* empty_group = make_group("G0");
  group_set_typ* set = make_group_set("S");
  // The set does have a member, so the note about no member groups must stay away, even though the
  // group, being empty, is not listed either.
  add_group_to_set(set, empty_group);
  text = report(report_grpset, "grpset.rpt");
  EXPECT_TRUE(has(text, "\n Group_Set S -")) << text;
  EXPECT_FALSE(has(text, "Group G0")) << text;
  EXPECT_FALSE(has(text, "(No member groups)")) << text;
  // The region is a local of this test, while the class lives until TearDown resets the holders,
  // so the link is cut before the region goes.
  region_copy->region = nullptr;
}

// A class-to-class region keeps its pair rules on copies of the classes
// named after the region; the listings show the plain class names.
TEST_F(RulesReport, RegionSectionGrowsWithRuledAndClassPairRegions) {
  const auto section = [] { return stream_text([](FILE* f) { print_region_rules_section(f); }); };
  EXPECT_TRUE(has(section(), "\n    No Regions Currently Defined\n")) << section();

  // A region without a rule changes the note from no regions to no region rules, and its name is
  // still not listed once another region has a rule.
  new_region("BARE");
  EXPECT_TRUE(has(section(), "\n    No Region Rules Currently Defined\n")) << section();

  rule_region* wide = new_region("WIDE");
  wide->rule = rule_typ::clone(nullptr);
  wide->rule->width = 50;
  std::string text = section();
  EXPECT_TRUE(has(text, "\n    Region WIDE:\n                           width =    5.0000\n")) << text;
  EXPECT_FALSE(has(text, "BARE")) << text;
  EXPECT_FALSE(has(text, "Currently Defined")) << text;

  rule_region* pairs = new_region("CC");
  pairs->class_to_class = true;
  net_class_typ* a = make_class("A");
  net_class_typ* b = make_class("B");
  net_class_typ* a_copy = make_class(region_class_name(a->name, "CC"));
  net_class_typ* b_copy = make_class(region_class_name(b->name, "CC"));
  // The copies are tied to the region by this pointer as well as by their names; the pair rule
  // below is set between the copies, not between A and B.
  a_copy->region = b_copy->region = pairs;
  grow_pair_rule_table();
  rule_typ* pair_rule = rule_typ::clone(nullptr);
  pair_rule->width = 60;
  set_read_pair_rule(a_copy->index, b_copy->index, pair_rule);
  // Both cells get the same record, as in the shared row of the class pair test.
  set_read_pair_rule(b_copy->index, a_copy->index, pair_rule);
  text = section();
  EXPECT_TRUE(has(text, "\n Region CC:  Class A to Class B:\n")) << text;
  // The deeper indent is the heading of a region with a rule of its own, which CC lacks; its pair
  // heading starts with a single blank.
  EXPECT_FALSE(has(text, "\n    Region CC:")) << text;
  EXPECT_EQ(stream_text([&](FILE* f) { print_region_class_pairs(f, pairs); }), " (classes A B )\n");
}

TEST_F(RulesReport, SectionsFollowTheChosenBits) {
  net_class_typ* cls = make_class("K");
  cls->rule = rule_typ::clone(nullptr);
  cls->rule->width = 90;
  // The writer takes the section bits through its untyped argument. With no bit set the board
  // rules, the layer structure and the layer rules still appear; the other sections need their
  // bits.
  uint32_t none = 0, all = rules_section::kAll;
  std::string text = report(report_rules, "rules.rpt", &none);
  EXPECT_TRUE(has(text, " PCB Rules:")) << text;
  EXPECT_TRUE(has(text, " Layer Structure:")) << text;
  EXPECT_TRUE(has(text, "No Layer Rules Currently Defined")) << text;
  EXPECT_FALSE(has(text, " Class Rules:")) << text;
  text = report(report_rules, "rules.rpt", &all);
  for (const char* head : {" Class Rules:", " Group_Set Rules:", " Net Rules:", " Group Rules:", " FromTo Rules:",
                           " Class_Class Rules:", " Padstack Rules:", " Layerset Rules:", " Region Rules:"})
    EXPECT_TRUE(has(text, head)) << head;
  EXPECT_TRUE(has(text, "\n    Class K:\n                           width =    9.0000\n")) << text;
}

}  // namespace
