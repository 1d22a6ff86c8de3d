// The device-placement rules that "define" gives in IC mode: spacings
// between component types, IO port types and folding thresholds, as a user
// types them, each taken back by "undo" and made again by "redo".
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/area_points.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/rows.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"

namespace {

// One image of type n_transistor, one of type p_transistor, one without a
// type; IC mode on.
struct DefineIcRules : ::testing::Test {
  design_builder b;
  void SetUp() override {
    ic_mode_flag = true;
    clear_undo_history();
    for (const char* type : {"n_transistor", "p_transistor"}) {
      image_typ* image = b.image(type);
      prop_value v;
      v.text = type;
      set_user_property(&image->properties, "type", v, prop_kind::kText);
    }
    // An image without a type property must add no entry; the first test's list of names has none
    // for it.
    b.image("plain");
    // The images and their type properties are in place before this reset, so that a table built
    // after it can take in n_transistor and p_transistor.
    reset_dlp_comp_types();
    reset_dlp_rows();
  }
  void TearDown() override {
    reset_dlp_comp_types();
    reset_dlp_rows();
    clear_undo_history();
    ic_mode_flag = false;
  }
  static int run(const std::string& line, std::string* out = nullptr) {
    // The start value is neither 0 nor 1, so a command that never stores a result fails any check
    // for success or refusal.
    int result = -9;
    const std::string printed = run_command_line(line.c_str(), &result);
    if (out) *out = printed;
    return result;
  }
  // Searches by name and returns a reference into the live table, through which later changes are
  // seen. An unknown name records a failure and yields the first type, so there is still something
  // to refer to and the test runs on.
  static dlp_comp_type& type(const char* name) {
    for (dlp_comp_type& t : dlp_comp_types().types)
      if (t.name == name) return t;
    ADD_FAILURE() << "no type " << name;
    return dlp_comp_types().types.front();
  }
  // The spacing list of a is indexed by the table index of b, so entry(a, b) and entry(b, a) are
  // two separate cells and a rule has to fill both.
  static const dlp_spacing_entry& entry(const char* a, const char* b) { return type(a).spacing[type(b).index]; }
};

TEST_F(DefineIcRules, TheTableStartsWithTheBuiltInAndTheImageTypes) {
  std::string names;
  // The star marks port types, so one string checks names, order and kind together.
  for (const dlp_comp_type& t : dlp_comp_types().types) names += t.name + (t.isPort() ? "* " : " ");
  EXPECT_EQ(names, "feedthrough* undefined left* right* top* bottom* boundary* n_transistor p_transistor ");
  // Without a rule, devices of one type may overlap and devices of two different types may not.
  EXPECT_EQ(entry("n_transistor", "n_transistor").overlap, 1);
  EXPECT_EQ(entry("n_transistor", "p_transistor").overlap, 0);
  EXPECT_EQ(entry("left", "undefined").overlap, 1) << "a port may overlap a device";
  EXPECT_EQ(entry("left", "right").overlap, 0);
}

TEST_F(DefineIcRules, SpacingsGoBothWaysAlongTheTypeSequence) {
  // The two type lists are read as one sequence of four names, which makes three neighbouring
  // pairs; the middle pair, p_transistor and undefined, spans the end of one list and the start of
  // the next.
  ASSERT_EQ(run("define (component_spacing (type n_transistor p_transistor) (type undefined left) (distance 3 2))"),
            0);
  // n-p, p-undefined and undefined-left; halves of an odd distance differ.
  for (auto [a, c] : {std::pair{"n_transistor", "p_transistor"}, {"p_transistor", "undefined"}, {"undefined", "left"}}) {
    SCOPED_TRACE(std::string(a) + "-" + c);
    EXPECT_EQ(entry(a, c), entry(c, a));
    // The distance is given as x then y in user units, while the table holds database units, hence
    // the factor.
    const int32_t x = 3 * current_resolution(), y = 2 * current_resolution();
    EXPECT_EQ(entry(a, c).x, x);
    EXPECT_EQ(entry(a, c).y, y);
    // The sum is checked, not the halves, so either half may take the odd unit: a distance of 3
    // database units could be kept as 1 and 2 or as 2 and 1.
    EXPECT_EQ(entry(a, c).first_x_half + entry(a, c).second_x_half, x);
    // This matters for the undefined-left pair, whose overlap is 1 in a fresh table; the n-p pair
    // starts at 0 anyway.
    EXPECT_EQ(entry(a, c).overlap, 0) << "no allow_overlap withdraws a permission";
  }
  EXPECT_EQ(entry("n_transistor", "undefined").x, 0) << "only neighbours of the sequence";
}

TEST_F(DefineIcRules, ARuleWithoutTypesTakesEveryDevicePairButNoPort) {
  std::string out;
  ASSERT_EQ(run("define (component_spacing (distance 1) (allow_overlap))", &out), 0);
  EXPECT_NE(out.find("The spacing rule will be applied to all components."), std::string::npos) << out;
  EXPECT_EQ(entry("p_transistor", "p_transistor").overlap, 1);
  // Two different device types get the distance too, so the rule reaches beyond pairs of one type.
  // The port pair below keeps its zero.
  EXPECT_GT(entry("undefined", "n_transistor").x, 0);
  EXPECT_EQ(entry("undefined", "left").x, 0);
}

TEST_F(DefineIcRules, BadRulesAreReportedAndChangeNothing) {
  // A copy by value, so that the table can be compared with its earlier contents after each line.
  // One copy serves the whole loop because no line here may change anything.
  const dlp_type_table before = dlp_comp_types();
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"define (component_spacing (type undefined) (distance 1))", "Only two types should be given."},
      {"define (component_spacing (type nosuch undefined) (distance 1))", "Type property 'nosuch' is not pre-defined."},
      {"define (component_spacing (type undefined undefined))", "'distance' is not provided."},
      {"define (component_spacing (distance 1 2 3))", "Illegal distance. ( distance x y )"},
      {"define (component_spacing (distance 1) (distance 2))", "'distance' is redefined."},
      {"define (component_spacing (distance 1.2.3))", "'1.2.3' is not a legal DBU value."},
      {"define (component_spacing (distance 1) (allow_overlap yes))", "Syntax error at yes."},
      {"define (component_spacing distance)", "Expect '(' for vector."},
      {"define (folding_threshold (min_size 6) (max_size 5) (choices 2))",
       "'min_size' should be smaller than 'max_size.'"},
      {"define (folding_threshold (min_size 1) (max_size 5))", "'choices' is not provided."},
      {"define (folding_threshold (min_size 1 2) (max_size 5) (choices 2))", "Expect (min_size <value>)"},
      {"define (io_port_type (n_transistor))", "Type 'n_transistor' is already defined."},
      {"define (io_port_type ())", "'type' is not provided."},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.line, &out), 1) << c.line;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    EXPECT_TRUE(dlp_comp_types() == before) << c.line;
  }
}

TEST_F(DefineIcRules, PortTypesAndThresholdsAreTakenBackAndMadeAgain) {
  const dlp_type_table before = dlp_comp_types();
  ASSERT_EQ(run("define (io_port_type (pad ring))"), 0);
  ASSERT_EQ(run("define (folding_threshold (type n_transistor) (min_size 1) (max_size 4) (choices 3))"), 0);
  const dlp_type_table after = dlp_comp_types();
  // New port types start with the same permissions as the built-in ones: no overlap between two
  // ports, overlap allowed between a port and a device.
  EXPECT_TRUE(type("pad").isPort());
  EXPECT_EQ(entry("pad", "ring").overlap, 0);
  EXPECT_EQ(entry("pad", "undefined").overlap, 1);
  EXPECT_EQ(type("n_transistor").choices, 3);
  // Two commands were run, so two undos are due: the first takes back the threshold, the second
  // removes pad and ring together, since one line defined both.
  run("undo");
  run("undo");
  EXPECT_TRUE(dlp_comp_types() == before);
  run("redo");
  run("redo");
  EXPECT_TRUE(dlp_comp_types() == after);
}

// Lists the names in table order, which is newest first, with a space after each name including
// the last.
std::string row_names() {
  std::string names;
  for (const dlp_row& r : dlp_rows().rows) names += r.name + " ";
  return names;
}

TEST_F(DefineIcRules, ARepeatedRowBecomesSeparateRowsOnePitchApart) {
  // The text stops before the closing bracket of the definition, so that the second row can add
  // its repeat clause.
  const char* rules = " (area 0 0 100 10) (alignment auto) (allow_type undefined) (allow_orient 0 180xy)";
  // Defined first to occupy the name that the second copy of r would get. The three copies are
  // then r, r_1A and r_2.
  ASSERT_EQ(run(std::string("define (row r_1") + rules + ")"), 0);
  ASSERT_EQ(run(std::string("define (row r") + rules + " (repeat 3 10))"), 0);
  EXPECT_EQ(row_names(), "r_2 r_1A r r_1 ") << "a taken name gets an A";
  const dlp_row* r = dlp_find_row("r");
  const dlp_row* r2 = dlp_find_row("r_2");
  ASSERT_TRUE(r && r2);
  // The third copy lies two pitches above the first, 2 * 10 = 20 user units. The equal llx shows
  // that a row repeats upwards, not sideways.
  EXPECT_EQ(r2->lly - r->lly, 20 * current_resolution());
  EXPECT_EQ(r2->llx, r->llx);
  // The copies are stored as rows in their own right, so none of them still carries the count 3.
  EXPECT_EQ(r->repeat, 1);
  EXPECT_EQ(r2->repeat, 1);
  EXPECT_EQ(r->alignment, 1) << "auto is bottom for a row";
  EXPECT_EQ(r->allowed_orients, 1) << "0 and 180xy are one orientation";
  // The rail below names this net, so it is made before the column is defined. The layer name is
  // read from the database to match whatever layer 1 is called.
  b.net("VCC");
  ASSERT_EQ(run(std::string("define (column c (area 0 0 10 100) (alignment auto) (allow_type left) (allow_orient all)"
                            " (add_rail VCC ") +
                layer_record(1)->name + " 2 outside 0 SHARABLE))"),
            0);
  ASSERT_EQ(dlp_find_row("c")->rails.size(), 1u);
  EXPECT_TRUE(dlp_find_row("c")->rails[0].sharable);
  // A flag of the whole table, set here by the rail of a single column.
  EXPECT_TRUE(dlp_rows().rails_present);
  EXPECT_EQ(dlp_find_row("c")->alignment, 3) << "auto is left for a column";
  // The column allows type left, which is a port type, and that is what sets this flag.
  EXPECT_TRUE(dlp_find_row("c")->takes_ports);
}

// The placement grid and design origin along both axes, in user units, as
// dlp_set gives them.
int set_place_grid(double grid, double origin) {
  std::vector<std::string> words;
  // For grid 1 and origin 0.5 the words become ( x_place_grid 1 ) ( x_design_origin 0.5 ),
  // followed by the same pairs with y.
  for (const char* axis : {"x", "y"}) {
    for (const auto& [name, value] : {std::pair<std::string, double>{"_place_grid", grid}, {"_design_origin", origin}}) {
      char text[32];
      // %g writes at most six significant digits, so the text fits the buffer; a value that needs
      // more digits would reach the controls rounded.
      std::snprintf(text, sizeof text, "%g", value);
      words.insert(words.end(), {"(", axis + name, text, ")"});
    }
  }
  return dlp_set_controls(words);
}

// A row drawn in the view takes the box of the outline, set on the
// placement grid towards the design origin; without an outline it is
// refused.
TEST_F(DefineIcRules, ADrawnRowTakesTheOutlinesBoxOnThePlacementGrid) {
  const char* rules = " (area digitize) (alignment auto) (allow_type undefined) (allow_orient 0))";
  // Drops any outline drawn before, so that the first definition meets none and is refused.
  clear_digitised_area();
  std::string out;
  EXPECT_EQ(run(std::string("define (row none") + rules, &out), 1);
  EXPECT_NE(out.find("Please use area command to define an area."), std::string::npos) << out;
  const int32_t u = current_resolution();
  struct row {
    const char* name;
    double grid, origin;  // user units; grid 0: none
    int32_t expected[4];  // llx lly urx ury, in units of u / 10
  } rows[] = {
      {"as_drawn", 0, 0, {12, 7, 251, 38}},
      {"on_a_unit_grid", 1, 0, {10, 0, 250, 30}},
      {"from_an_origin", 1, 0.5, {5, 5, 245, 35}},
      {"towards_zero_below_the_origin", 1, 2, {20, 10, 250, 30}},
  };
  // Edges move to the nearest grid line on the origin's side. In tenths, with grid 10 and origin
  // 20: 12 is 8 below the origin and goes up to 20, 7 is 13 below and goes up to 10, 251 is 231
  // above and goes down to 250, and 38 is 18 above and goes down to 30.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(set_place_grid(r.grid, r.origin), 0);
    // The three corners give the box 12 7 251 38 in tenths of a unit: the third point sets only
    // the top edge, the second only the right one. Multiplying before dividing keeps the tenths in
    // integer arithmetic.
    add_digitised_point(12 * u / 10, 7 * u / 10);
    add_digitised_point(251 * u / 10, 12 * u / 10);
    add_digitised_point(100 * u / 10, 38 * u / 10);
    ASSERT_EQ(run(std::string("define (row ") + r.name + rules, &out), 0) << out;
    // A row that succeeds consumes the outline, which is why the points are added again inside the
    // loop.
    EXPECT_EQ(digitized_area_points(), nullptr) << "the outline is used up";
    const dlp_row* d = dlp_find_row(r.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ((std::vector<int32_t>{d->llx, d->lly, d->urx, d->ury}),
              (std::vector<int32_t>{r.expected[0] * u / 10, r.expected[1] * u / 10, r.expected[2] * u / 10,
                                    r.expected[3] * u / 10}));
  }
  // Puts grid and origin back to zero, so that area coordinates in later tests are not moved to
  // this grid.
  EXPECT_EQ(set_place_grid(0, 0), 0);
}

TEST_F(DefineIcRules, BadRowsAreReportedAndDefineNothing) {
  const struct {
    const char* line;
    // One line can earn several messages: the bare row lacks four clauses and must name all of
    // them, so checking may not stop at the first gap.
    std::vector<const char*> messages;
  } cases[] = {
      {"define (row q)",
       {"'area' is not provided.", "'alignment' is not provided.", "'allow_type' is not provided.",
        "'allow_orient' is not provided."}},
      {"define (row q (area 0 0 1 1) (alignment left) (allow_type undefined) (allow_orient 0))",
       {"Illegal alignment 'left' for row 'q'."}},
      {"define (column q (area 1 0 0 1))", {"The upper right corner must be greater then lower left corner."}},
      {"define (column q (area 0 0 1))", {"Expect (area digitize | <<llx> <lly> <urx> <ury>>)."}},
      {"define (row q (area 0 0 1 1) (area 0 0 1 1))", {"'area' is redefined."}},
      {"define (row q (allow_orient 45))", {"'45' is an unrecognized orient."}},
      {"define (row q (class_id 1 2))", {"Incorrect classId, need only one positive id."}},
      {"define (row q (add_rail VCC 1 2))", {"Usage: add_rail <net_id> <layer_id>"}},
      {"define (row q (bogus))", {"'bogus' is an unrecognized keyword."}},
      {"define (row_column_cluster k (add_row_column nosuch))", {"Could not find row/column 'nosuch'."}},
      {"define (row_column_cluster k (join))", {"'add_row_column/remove_row_column' is not provided."}},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.line, &out), 1) << c.line;
    for (const char* m : c.messages) EXPECT_NE(out.find(m), std::string::npos) << c.line << "\n" << out;
    // Compared with an empty table, which holds because SetUp has reset the rows and no line here
    // succeeds.
    EXPECT_TRUE(dlp_rows() == dlp_row_table()) << c.line;
  }
}

TEST_F(DefineIcRules, ClustersKeepEachMemberOnceAndGoWithUndo) {
  ASSERT_EQ(run("define (row a (area 0 0 1 1) (alignment top) (allow_type undefined) (allow_orient 0))"), 0);
  const dlp_row_table rows_only = dlp_rows();
  // The repeats are tried both ways: a twice within one line, then a again in a second line.
  ASSERT_EQ(run("define (row_column_cluster k (add_row_column a a))"), 0);
  ASSERT_EQ(run("define (row_column_cluster k (add_row_column a))"), 0);
  EXPECT_EQ(dlp_rows().clusters["k"], std::vector<std::string>{"a"});
  // Two undos end at the row alone, so the second cluster line owns an undo step although it added
  // nothing. Without that step, the second undo would take back row a.
  run("undo");
  run("undo");
  EXPECT_TRUE(dlp_rows() == rows_only);
}

// "forget row/column/row_column_cluster": what each form removes, what it
// refuses, and that "undo" gives the rows back.
TEST_F(DefineIcRules, ForgottenRowsAndClustersComeBackWithUndo) {
  const char* rules = " (area 0 0 100 10) (alignment top) (allow_type undefined) (allow_orient 0))";
  for (const char* name : {"a", "b", "bb", "c", "d"}) ASSERT_EQ(run(std::string("define (row ") + name + rules), 0);
  // A column among the rows: "forget row" must pass it by, and "forget column all" must remove it
  // and nothing else.
  ASSERT_EQ(run("define (column b2 (area 0 0 10 100) (alignment left) (allow_type undefined) (allow_orient 0))"), 0);
  ASSERT_EQ(run("define (row_column_cluster k (add_row_column a d))"), 0);
  const dlp_row_table defined = dlp_rows();
  const struct {
    const char* line;
    int result;
    // The range from a to c includes both ends, so a, b, bb and c go, while d and the column b2
    // stay.
    const char* rows_left;  // after a success, newest first
    const char* message;
  } cases[] = {
      {"forget row (range a c)", 0, "b2 d ", nullptr},
      {"forget column all", 0, "d c bb b a ", nullptr},
      {"forget row b2 d", 0, "b2 c bb b a ", "Could not find row 'b2'."},
      {"forget row selected", 0, "b2 d c bb b a ", nullptr},
      {"forget row all d", 1, "", "Syntax error at d."},
      {"forget row a all", 1, "", "Syntax error at all."},
      {"forget row (range a)", 1, "", "Expect (range <fromId> <toId>)"},
      {"forget column", 1, "", "No options are provided for delete column."},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.line, &out), c.result) << c.line;
    if (c.result == 0) {
      EXPECT_EQ(row_names(), c.rows_left) << c.line;
      // Undo runs after a success only. "forget row selected" removes nothing here but still needs
      // a step of its own: otherwise this undo would take back cluster k and the comparison below
      // would fail.
      run("undo");
    }
    // A message may come with a success: "forget row b2 d" removes d, reports b2, which is a
    // column, and returns 0.
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    }
    EXPECT_TRUE(dlp_rows() == defined) << c.line;
  }
  std::string out;
  // An unknown cluster beside a known one is reported, but k still goes and the command succeeds.
  EXPECT_EQ(run("forget row_column_cluster k nosuch", &out), 0);
  EXPECT_NE(out.find("Could not find <cluster_id> 'nosuch'."), std::string::npos) << out;
  EXPECT_TRUE(dlp_rows().clusters.empty());
  run("undo");
  EXPECT_TRUE(dlp_rows() == defined);
}

// Random forms of the rule words: each ends with a result, never a crash
// or a sanitizer report, and a failing one changes nothing.
TEST_F(DefineIcRules, RandomFormsEndCleanly) {
  // The brackets are listed three times to be drawn more often, which gives more nested forms. The
  // numbers include a negative, a malformed and a very large one.
  const std::vector<std::string> words = {
      "(", ")", "(", ")", "(", ")", "component_spacing", "folding_threshold", "io_port_type", "row", "column",
      "row_column_cluster", "type", "distance", "allow_overlap", "min_size", "max_size", "choices", "area",
      "alignment", "allow_type", "allow_orient", "repeat", "add_rail", "attached_comp", "attached_port",
      "place_grid", "class_id", "max_util", "add_row_column", "remove_row_column", "undefined", "n_transistor",
      "left", "auto", "all", "0", "1", "2.5", "-3", "1.2.3", "99999999999", "r", "r_1", "VCC", "x"};
  // The fixed seed makes the same lines on each run with the same standard library, so a failing
  // line comes up again.
  std::mt19937 random(20261214);
  auto pick = [&] { return words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(random)]; };
  for (int i = 0; i < 1500; ++i) {
    std::string line = "define (" + pick();
    const int length = std::uniform_int_distribution<int>(0, 10)(random);
    for (int k = 0; k < length; ++k) line += " " + pick();
    line += ")";
    // Copied anew for each line, because an accepted line may change the tables and the next one
    // starts from there.
    const dlp_type_table types = dlp_comp_types();
    const dlp_row_table rows = dlp_rows();
    const int result = run(line);
    EXPECT_TRUE(result == 0 || result == 1) << line;
    if (result != 0) {
      EXPECT_TRUE(dlp_comp_types() == types) << line;
      EXPECT_TRUE(dlp_rows() == rows) << line;
    }
  }
}

TEST_F(DefineIcRules, TheKeywordsAreRefusedOutsideIcMode) {
  ic_mode_flag = false;
  std::string out;
  // Outside IC mode the word falls through to the component definition,
  // which its first four letters select, and is refused there.
  EXPECT_EQ(run("define (component_spacing (distance 1))", &out), 1);
  // The component definition takes the word after its keyword as the image name, and here that
  // word is the opening bracket.
  EXPECT_NE(out.find("Image ( not found in image list."), std::string::npos) << out;
}

}  // namespace
