/*
 * Compiles small rules files against an in-memory cell, runs the resulting programs and checks the
 * markers, diagnostics, listings and layer halos that come out. The usual path starts with text
 * written to a file in a temporary folder, which is compiled to a rule program, and that program
 * is run on the cell or printed as a listing that must compile back to the same rules. Compiled
 * programs, rule switches and halo data outlast a single call, so helpers and tests forget
 * compiled rules, move a file's modification time on or clear the switches between cases. Many
 * tests walk a table of rows over one shared layout.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check_oracle.h"
#include "lang/core/cells.h"
#include "lang/core/il.h"
#include "lang/core/reader.h"
#include "lang/lib/protect.h"
#include "lang/verify_rules/rules_compiler.h"
#include "runtime/kw.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "verify/halo.h"
#include "verify/rule_optimise.h"
#include "verify/rule_program.h"
#include "verify/rule_switches.h"
#include "verify/task_printer.h"

namespace {

using check_oracle::fake_cell;
using check_oracle::rect;

// gtest builds a new fixture object for each test, so the folder and the cell start over while the
// interpreter and the cache of compiled rules are shared by the whole process. The helpers below
// differ in what they leave behind: some forget the cache and the markers first, others rely on
// what an earlier call compiled, so check which kind a test needs before swapping one for another.
class RulesFiles : public ::testing::Test {
 protected:
  // The interpreter is started once for the suite, before the first SetUp(). Tests intern symbols
  // and evaluate expressions directly, and the rules files are Lisp text, so nothing here can run
  // ahead of this call.
  static void SetUpTestSuite() { ilInitLisp(); }
  void SetUp() override {
    // The cache is not part of the fixture, so programs compiled by an earlier test would still be
    // held here. Forgetting them gives every test the same starting point, whatever order the
    // tests run in.
    verify_rules::forget_compiled_rules();
    // Units of 0.01: the rules speak in user units, the cell in hundredths.
    cell.units = 100;
    // In user units m1 is a bar 10 wide and 3 high and a square of 10 by 10 that starts 4 to the
    // right of the bar. The 3 and the 4 are the bounds that many rows probe: width < 4 finds the
    // bar, sep < 5 finds the gap, and sep < 4 finds nothing because the gap is exactly 4.
    cell.layers["m1"] = {rect(0, 0, 1000, 300), rect(1400, 0, 2400, 1000)};
    // The m2 strip is 10 by 4. It lies 3 above m1's bar (from y 3 to y 6) and ends at x 10, so it
    // is also 4 to the left of m1's square, which begins at x 14.
    cell.layers["m2"] = {rect(0, 600, 1000, 1000)};
    // Both cuts are 1 by 1. The first lies in the bar with at least 1 of metal on every side, so
    // enc < 1 passes it. The second shares its left side with the square's at x 14, an enclosure
    // of 0, and is the one an enclosure check finds.
    cell.layers["cut"] = {rect(100, 100, 200, 200), rect(1400, 500, 1500, 600)};
  }
  // Writing a name a second time replaces the file's text under the same path. The compiler may
  // then still hold a program for that path, which is why callers that reuse a name forget the
  // cache or set a new modification time.
  std::string rules(const std::string& name, const std::string& text) {
    std::string path = (folder.path() / name).string();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the path is handed to the compiler. A named stream living to the
    // end of the function would still be closed in time, but one kept by a caller would not.
    std::ofstream(path) << text;
    return path;
  }
  // Compiles the rules and runs them on the cell: the markers written, or
  // -2 (with what the compiler said) when the rules do not compile.
  int run_rules(const std::string& name, const std::string& text) {
    // The capture starts before the compilation so that a failure can report what the compiler
    // printed. It lives until the function returns, so the output of the run is held back as well
    // and does not reach the test log.
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(rules(name, text), cell);
    if (!program) {
      ADD_FAILURE() << cap.err() << cap.out();
      return -2;
    }
    // Neither the cache nor the cell's markers are cleared here. Two calls in one test therefore
    // add up their markers on the cell, while the value returned is what the run itself reports.
    return verify::run_rule_program(*program, cell);
  }
  // The listing of the rules after a new compilation; empty, with what the
  // compiler said, when they do not compile.
  std::string listing_of(const std::string& name, const std::string& text) {
    // Forgetting first makes the listing that of the text just written, even when the same file
    // name was compiled a moment ago. It also ends the life of cached programs, so a pointer taken
    // from the cache earlier must not be used after this call.
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(rules(name, text), cell);
    if (!program) {
      ADD_FAILURE() << cap.out() << cap.err();
      return {};
    }
    // The program stores distances in internal units. Passing the cell's scale lets the listing
    // print them in user units again, so a growth written as 1 and stored as 100 is listed as 1
    // and can be compiled back.
    return verify::vcPrintTasks(*program, cell.units, 2);
  }
  // A row of a statement table: the verification rules compiled afresh,
  // refused with the diagnostic expected, or listing the line expected and
  // running without markers.  The listing when they compiled, else empty.
  std::string compiled_row(const std::string& name, const std::string& text, const std::string& want, bool compiles) {
    // Rows of one table share a file name, so the program of the row before has to go first. The
    // program this row leaves in the cache is then available to cached() under the same name.
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(rules(name, text), cell);
    // Diagnostics are looked for in both streams together, so a row need not know whether its
    // message goes to the output or to the error stream.
    const std::string said = cap.out() + cap.err();
    // A refused row returns an empty string after its checks. Callers use that as the signal to
    // skip the reading back of the listing, as there is no listing to read.
    if (!compiles) {
      EXPECT_NE(said.find(want), std::string::npos) << said;
      EXPECT_EQ(program, nullptr) << said;
      return {};
    }
    if (!program) {
      ADD_FAILURE() << said;
      return {};
    }
    const std::string listing = verify::vcPrintTasks(*program, cell.units, 2);
    EXPECT_NE(listing.find(want), std::string::npos) << listing;
    // The run must leave no marker, so statements used in these rows should measure, save
    // non-graphic results or check for something the layout does not have. A row that marks the
    // cell belongs in compiled_and_run(), which takes the count expected.
    EXPECT_EQ(verify::run_rule_program(*program, cell), 0);
    return listing;
  }
  // The compiled rules of a file, which the cache keeps; null, with what
  // the compiler said, when they do not compile.
  const verify::rule_program* cached(const std::string& name) {
    // The file is neither written nor forgotten here, so it must have been written by rules()
    // earlier in the same test. An unchanged file gives back the program already compiled, which
    // is how a row inspects the very tasks that its listing was printed from. The pointer lasts
    // until the cache is next forgotten.
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file((folder.path() / name).string(), cell);
    if (!program) ADD_FAILURE() << cap.out() << cap.err();
    return program;
  }
  // The listing of the rules that a listing reads as, compiled afresh;
  // empty, with what the compiler said, when they do not compile.
  std::string relisted(const std::string& listing) {
    // The listing is put inside a drcExtractRules block, so this suits verification rules alone.
    // Tests of abstract rules wrap their listings in abgenRules themselves, because words such as
    // buildRoute would only be warned of in this block.
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* again =
        verify_rules::compile_rules_file(rules("relisted.rul", "drcExtractRules(\n" + listing + ")\n"), cell);
    if (!again) {
      ADD_FAILURE() << cap.out() << cap.err();
      return {};
    }
    return verify::vcPrintTasks(*again, cell.units, 2);
  }
  // A row of a table of rules: the file compiled, and refused (markers
  // below 0) or run for the markers expected; the line expected among what
  // the compiler printed, when one is given.
  void compiled_and_run(const std::string& path, int markers, const std::string& said) {
    // The text and the pointer are declared outside the inner block because the capture has to end
    // before the run. What the compiler said is copied out first, and the output of the run is
    // then not mixed with it.
    std::string out;
    const verify::rule_program* program = nullptr;
    {
      output_capture cap;
      program = verify_rules::compile_rules_file(path, cell);
      out = cap.out() + cap.err();
    }
    // A negative count means a refusal, and then no run is tried. Zero is a real expectation: the
    // rules compile, run and mark nothing.
    if (markers < 0) {
      EXPECT_EQ(program, nullptr);
    } else {
      // A fatal gtest assertion returns from the function it stands in, so this leaves the helper
      // but not the calling test. The loop over the rows goes on, and the message check below is
      // passed over for this row.
      ASSERT_NE(program, nullptr) << out;
      EXPECT_EQ(verify::run_rule_program(*program, cell), markers);
    }
    if (!said.empty()) EXPECT_NE(out.find(said), std::string::npos) << out;
  }
  // A listing without the statements' numbers, which count the statements
  // the rules wrote, those dropped as unused too.
  static std::string unnumbered(std::string text) {
    for (size_t at; (at = text.find("/* ")) != std::string::npos;) text.erase(at, text.find("*/", at) + 2 - at);
    return text;
  }
  // The task of the last statement: the releases of derived layers that
  // may follow it passed over.
  static const verify::task& last_statement(const verify::rule_program& program) {
    // The search runs from the back over the stored tasks. A derived layer is released after its
    // last reader, so a program whose last statement reads one ends with release tasks that no
    // statement of the rules wrote.
    for (auto it = program.tasks.rbegin(); it != program.tasks.rend(); ++it)
      if (it->kind != verify::task_kind::release) return *it;
    // Reached when the program holds nothing but releases. The program must have at least one
    // task, since taking the last element of an empty vector is undefined.
    return program.tasks.back();
  }
  // A new compilation and no markers, between the rows of one test.
  void forget_and_clear() {
    // The two steps belong together between rows: without the first a reused file name could be
    // answered with the rules of the row before, and without the second the markers of that row
    // would be counted again. Layers, pins and stored properties set by the test are left as they
    // are.
    verify_rules::forget_compiled_rules();
    cell.markers.clear();
  }
  // Rules files and the directories made by checkpoints are put below this folder, so names such
  // as bad.rul can be used by several tests without meeting each other.
  temp_folder folder;
  // The layout and the results sit in the same object: layers, pins and properties are read from
  // it, and markers, saved views and stored properties are written to it. Tests change it freely,
  // as the next test gets another one.
  fake_cell cell;
};

// The last check shows the effect of growing first. Grown by 1 the bar reaches y 4 and m2 starts
// at y 6, so they are 2 apart and 1 < sep < 3 finds them. The grown square starts at x 13, 3 from
// m2's end at x 10, and the upper bound leaves that pair out.
TEST_F(RulesFiles, ChecksOfARulesFileLeaveMarkersOnTheCell) {
  EXPECT_EQ(run_rules("checks.rul",
                      "drcExtractRules(\n"
                      "  drc(m1 width < 4 \"m1 narrow\")\n"
                      "  drc(m1 5 > sep >= 4 \"m1 spacing\")\n"
                      "  drc(m1 cut enc < 1 \"cut enclosure\")\n"
                      "  wide = geomSize(m1 1)\n"
                      "  drc(wide m2 1 < sep < 3 \"grown m1 to m2\")\n"
                      ")\n"),
            4);
  // A width marker covers the figure across its narrow side, and a spacing marker the gap over the
  // stretch where both sides face each other, here y 0 to 3. The enclosure marker has no width,
  // because the cut's side and the metal's side coincide at x 14.
  std::vector<std::pair<verify::box, std::string>> expected = {
      {{0, 0, 1000, 300}, "m1 narrow"},             // 3 wide
      {{1000, 0, 1400, 300}, "m1 spacing"},        // exactly 4 apart
      {{1400, 500, 1400, 600}, "cut enclosure"},    // flush with the metal's edge
      {{0, 400, 1000, 600}, "grown m1 to m2"},  // 2 apart once grown by 1, over m2's width
  };
  // The lists are compared without sorting, so this also holds the run to writing markers in the
  // order of the statements.
  EXPECT_EQ(cell.markers, expected);
}

// An assigned check writes no marker of its own: its findings become the figures of the layer. The
// single marker counted here comes from the area check that reads the layer, and its box is the
// strip the width check found, 10 by 3.
TEST_F(RulesFiles, AnAssignedCheckMakesALayerThatLivesInItsBlockOnly) {
  EXPECT_EQ(run_rules("assigned.rul",
                      "drcExtractRules(\n"
                      "  narrow = drc(m1 width < 4)\n"
                      "  drc(narrow area > 0 \"narrow figure\")\n"
                      ")\n"),
            1);
  std::vector<std::pair<verify::box, std::string>> expected = {{{0, 0, 1000, 300}, "narrow figure"}};
  EXPECT_EQ(cell.markers, expected);
  // The variable is gone with its block: another rules file cannot reach
  // the layer of this one through it.
  output_capture cap;
  // The second file uses the same name without assigning it. Had the variable outlived the first
  // block, the name would still hold a layer object and the refusal checked below would not come.
  std::string other = rules("other.rul", "drcExtractRules( drc(narrow area > 0) )\n");
  EXPECT_EQ(verify_rules::compile_rules_file(other, cell), nullptr);
  std::string said = cap.err() + cap.out();
  EXPECT_NE(said.find("error:  Undefined layer - narrow."), std::string::npos) << said;
}

// Both inner checks find m1's bar of 3. The first outer check sees a figure of area 30, and the
// second the same figure cut with m1, still 3 wide, so each leaves one marker on the bar.
TEST_F(RulesFiles, ACheckNestedInAnotherHandsItsFindingsOnAsALayer) {
  // The narrow m1 figure's strip is a layer for the outer check; the
  // numbering of later statements is not disturbed.
  EXPECT_EQ(run_rules("nested_check.rul",
                      "drcExtractRules(\n"
                      "  drc(drc(m1 width < 4) area > 0 \"narrow figure\")\n"
                      "  drc(geomAnd(drc(m1 width < 4) m1) width < 4 \"narrow and m1\")\n"
                      ")\n"),
            2);
  std::vector<std::pair<verify::box, std::string>> expected = {{{0, 0, 1000, 300}, "narrow figure"},
                                                               {{0, 0, 1000, 300}, "narrow and m1"}};
  EXPECT_EQ(cell.markers, expected);
  output_capture cap;
  // Each of the two statements has its own error, so their echoes show how they are numbered. The
  // nested width check belongs to statement 1 and the enclosure check after it is statement 2.
  std::string path = rules("nested_bad.rul", "drcExtractRules( drc(drc(m1 width > 4) area > 0) drc(m1 enc < 1) )\n");
  EXPECT_EQ(verify_rules::compile_rules_file(path, cell), nullptr);
  std::string said = cap.out();
  // The echo shows the statement as it was read, with each relation in brackets of its own: \"m1
  // width > 4\" comes back as \"m1 (width > 4)\".
  EXPECT_NE(said.find("error:  An upper limit is required for the drc function width.\n"
                      "     1. drc(drc(m1 (width > 4)) (area > 0))\n"),
            std::string::npos)
      << said;
  // Compiling goes on after the first faulty statement, so one pass reports both. The rules are
  // refused as a whole at the end.
  EXPECT_NE(said.find("     2. drc(m1 (enc < 1))"), std::string::npos) << said;
}

// The first check takes the group m1 and m2 at a bound of 4. The bar and m2 are 3 apart and are
// found, while the bar and the square, and m2 and the square, are exactly 4 apart and are not. The
// intersection then yields the first cut, the second cut and m2, three figures that stay apart.
TEST_F(RulesFiles, GroupsOfLayersAndTheEmptyLayer) {
  // A group is its members wherever a rule function takes it; named, it is
  // their union.  m1's 1000 x 300 bar and m2's 1000 x 400 strip are 300
  // apart; the empty layer leaves what it is combined with.
  EXPECT_EQ(run_rules("groups.rul",
                      "drcExtractRules(\n"
                      "  drc(geomCat(m1 m2) sep < 4 \"metals close\")\n"
                      "  metals = geomCat(m1 m2)\n"
                      "  drc(geomAnd(metals geomCat(m2 cut)) area > 0 \"m2 or cut on metal\")\n"
                      "  drc(geomOr(m2 geomEmpty()) width < 5 \"m2 alone\")\n"
                      "  drc(geomEmpty() width < 5 \"nothing\")\n"
                      ")\n"),
            5);
  // Five boxes in all: one for the spacing, three for the intersection and one for m2 with its
  // height of 4 under a bound of 5. The check of the empty layer adds none, yet it has to compile.
  std::vector<std::pair<verify::box, std::string>> expected = {
      {{0, 300, 1000, 600}, "metals close"},      {{100, 100, 200, 200}, "m2 or cut on metal"},
      {{0, 600, 1000, 1000}, "m2 or cut on metal"}, {{1400, 500, 1500, 600}, "m2 or cut on metal"},
      {{0, 600, 1000, 1000}, "m2 alone"},
  };
  auto by_label = [](const auto& x, const auto& y) { return std::tie(x.second, x.first) < std::tie(y.second, y.first); };
  // Both lists are put in the same order by label and then by box, since the order in which the
  // figures of one check are marked is not what is tested here.
  std::sort(cell.markers.begin(), cell.markers.end(), by_label);
  std::sort(expected.begin(), expected.end(), by_label);
  EXPECT_EQ(cell.markers, expected);
  output_capture cap;
  // geomEmpty() takes no argument, so giving it a layer refuses the rules instead of ignoring the
  // layer.
  std::string path = rules("empty_args.rul", "drcExtractRules( drc(geomEmpty(m1) width < 5) )\n");
  EXPECT_EQ(verify_rules::compile_rules_file(path, cell), nullptr);
}

// The ratio is chosen so that it can be written exactly: 11.25 has a finite binary form, which
// lets the test tell keep > 11.25 from keep >= 11.25 without a margin.
TEST_F(RulesFiles, AntennaRatiosOfTheNetsTheConnectivityBuilds) {
  // A gate of 2 x 2 on a poly strip; a cut joins the strip to 30 x 3 of m1,
  // whose half counts: 450000 / 40000 = 11.25.  A second strip has no cut.
  cell.layers["poly"] = {rect(0, 0, 200, 1000), rect(5000, 0, 5200, 1000)};
  // Each diffusion bar crosses one poly strip from side to side, so the intersection used as the
  // gate is 200 by 200 internal units, or 40000 in area, on both strips.
  cell.layers["diff"] = {rect(-500, 300, 700, 500), rect(4500, 300, 5700, 500)};
  // The cut lies where the first strip and the first m1 bar overlap. The second strip also has an
  // m1 bar over it but no cut, so the two are on different nets and that gate is charged with no
  // metal.
  cell.layers["cut"] = {rect(50, 800, 150, 900)};
  cell.layers["m1"] = {rect(0, 700, 3000, 1000), rect(5000, 700, 8000, 1000)};
  // The connectivity accepts derived layers only, so poly, m1 and cut are first copied with a
  // union of one layer. The gates are made after geomConnect() from polyd and keep its nets, since
  // an intersection takes over the nets of its first layer.
  const std::string connect =
      "drcExtractRules(\n"
      "  polyd = geomOr(poly)\n"
      "  m1d = geomOr(m1)\n"
      "  cutd = geomOr(cut)\n"
      "  geomConnect(via(cutd polyd m1d))\n"
      "  gates = geomAnd(polyd diff)\n";
  EXPECT_EQ(run_rules("antenna.rul", connect +
                                         "  drcAntenna(polyd gate(gates) antenna(max m1d) factor(m1d 0.5) keep > 11.25 \"ratio\")\n"
                                         "  drcAntenna(polyd gate(gates) antenna(m1d) factor(m1d 0.5) keep > 11.3 \"ratio above\")\n"
                                         ")\n"),
            0);
  // keep > 11.25 keeps nothing, the ratio being exactly that; >= keeps it.
  EXPECT_EQ(run_rules("antenna2.rul", connect +
                                          "  drcAntenna(polyd gate(gates) antenna(m1d) factor(m1d 0.5) keep >= 11.25 \"ratio\")\n"
                                          ")\n"),
            1);
  // The run before this one marked nothing, so the cell holds the marker of the second run alone
  // even though nothing was cleared in between. The count is asserted first because the next
  // statement indexes the list.
  ASSERT_EQ(cell.markers.size(), 1u);
  EXPECT_EQ(cell.markers[0], (std::pair<verify::box, std::string>{{0, 300, 200, 500}, "ratio"}));
}

// One fault a row, each in a rules file that is otherwise acceptable, so the message can be tied
// to the fault. The checks at the end of the loop ask for three things in every case: no program,
// the message, and the closing line that names the file.
TEST_F(RulesFiles, DiagnosticsOfTheRules) {
  struct row {
    std::string what, text, message;
    // The number is right-aligned in six columns, so a first statement starts with five blanks.
    // Rows whose faulty check comes after assignments or a geomConnect() give their own text: with
    // m, c and the connectivity in front, the check is statement 4.
    std::string echo = "     1. drc(";  // the statement echoed after its diagnostic, numbered
  };
  // Rows on limits sit just past them. The two grows of 0.3 add up to 0.6, more than half of a
  // spacing of 1. The farthest distance of 16,777,215 internal units is 167772.15 user units at
  // 100 to the unit, printed without its fraction, and 200000 is beyond it.
  const row rows[] = {
      {"width without an upper limit", "drcExtractRules( drc(m1 width > 2) )",
       "error:  An upper limit is required for the drc function width."},
      {"enclosure of one layer", "drcExtractRules( drc(m1 enc < 1) )",
       "error:  Requires two input layers for 'ovlp' or 'enc' check."},
      {"enclosure of a layer by itself", "drcExtractRules( drc(m1 m1 enc < 1) )",
       "error:  Drc does not support same layer 'ovlp' or 'enc' check."},
      {"a layer the cell lacks", "drcExtractRules( drc(m9 sep < 1) )", "error:  Undefined layer - m9."},
      {"an unknown check", "drcExtractRules( drc(m1 lengtha < 1) )",
       "error:  The keyword 'lengtha' is not a legal drc function."},
      {"a range with two keywords", "drcExtractRules( drc(m1 width < sep) )",
       "error:  vcParseRange -- confusing key pair."},
      {"an empty range", "drcExtractRules( drc(m1 1 <= sep < 1) )",
       "error:  vcParseRange -- upper limit is equal to lower limit."},
      {"an antenna check without gates", "drcExtractRules( m = geomOr(m1) c = geomOr(cut) geomConnect(via(c m)) drcAntenna(m antenna(m)) )",
       "error:  The command drcAntenna() is missing gate layers..", "     4. drcAntenna(m (antenna m))"},
      {"an antenna check on layers without nets", "drcExtractRules( drcAntenna(m1 gate(m1) antenna(m1)) )",
       "error:  Layer m1 is not a connected layer.", "     1. drcAntenna("},
      {"a connectivity of technology layers", "drcExtractRules( geomConnect(via(cut m1 m2)) )",
       "error:  Input layer 'cut' is not a derived layer.", "     1. geomConnect((via cut m1 m2))"},
      {"parallel with notParallel", "drcExtractRules( drc(m1 m2 sep < 1 parallel notParallel) )",
       "error:  Cannot give 'notParallel' and 'parallel' for the same rule."},
      {"figb of one layer", "drcExtractRules( drc(m1 sep < 1 figb) )",
       "error:  Illegal single layer check modifier 'figb'."},
      {"edgeb of one layer", "drcExtractRules( drc(m1 width < 1 edgeb) )",
       "error:  Illegal single layer check modifier 'edgeb'."},
      {"lengthb of one layer", "drcExtractRules( drc(m1 sep < 1 lengthb < 2) )",
       "error:  Illegal single layer check modifier 'lengthb'."},
      {"sameNet of layers without nets", "drcExtractRules( drc(m1 m2 sep < 1 sameNet) )",
       "error:  Layer 'm1' must be connected."},
      {"diffNet of a width check", "drcExtractRules( m = geomOr(m1) c = geomOr(cut) geomConnect(via(c m)) drc(m width < 1 diffNet) )",
       "error:  Drc modifier sameNet / diffNet applies only to two layer checks or", "     4. drc("},
      {"sameNet with diffNet", "drcExtractRules( m = geomOr(m1) c = geomOr(cut) geomConnect(via(c m)) drc(m sep < 1 sameNet diffNet) )",
       "error:  Cannot give 'diffNet' and 'sameNet' for the same rule.", "     4. drc("},
      {"an edge mode by another operator", "drcExtractRules( drc(m1 sep < 1 edge < 0.2) )",
       "error:  Illegal operator used with modifier 'edge'; only '==' is allowed."},
      {"the figures of an edge layer", "drcExtractRules( e = geomGetLength(m1 length < 5) drc(e sep < 1 fig) )",
       "error:  Drc 'fig' or 'figa' options cannot be used when the first input is an edge layer.", "     2. drc("},
      {"the figures of a second edge layer", "drcExtractRules( e = geomGetLength(m1 length < 5) drc(m2 e sep < 1 figb) )",
       "error:  Drc 'fig' or 'figb' options cannot be used when the second input is an edge layer.", "     2. drc("},
      {"outside a sep check", "drcExtractRules( drc(m1 sep < 1 outside) )",
       "error:  The 'outside' modifier is used with the 'enc' function."},
      {"inside an enc check", "drcExtractRules( drc(m1 m2 enc < 1 inside) )",
       "error:  The 'inside' modifier is used with the 'sep' function."},
      {"with_perp beside parallel", "drcExtractRules( drc(m1 width < 1 parallel with_perp) )",
       "error:  Cannot give 'with_perp' and 'parallel' for the same rule."},
      {"a word no check knows", "drcExtractRules( drc(m1 sep < 1 sideways) )", "error:  Illegal modifier 'sideways'."},
      {"a range no modifier takes", "drcExtractRules( drc(m1 sep < 1 width < 2) )",
       "error:  Illegal modifier found in drc()."},
      {"an angle as a modifier", "drcExtractRules( drc(m1 sep < 1 angle < 2) )", "error:  Illegal modifier found in drc()."},
      {"a grow of another name", "drcExtractRules( drc(m1 sep < 1 grow = 0.1) )",
       "error:  Unknown input 'grow'; expecting keyword 'normalGrow' or 'squareGrow'."},
      {"a grow that is no number", "drcExtractRules( drc(m1 sep < 1 normalGrow = \"far\") )",
       "error:  normalGrow requires number."},
      {"a negative grow", "drcExtractRules( drc(m1 sep < 1 squareGrow = -0.1) )",
       "error:  squareGrow value must be greater than or equal zero."},
      {"grows beyond half the spacing", "drcExtractRules( drc(m1 sep < 1 normalGrow = 0.3 squareGrow = 0.3) )",
       "error:  The sum of the normalGrow and squareGrow value must not exceed one half the spacing distance."},
      // 16,777,215 internal units at 100 to the unit.
      {"a check beyond the farthest distance", "drcExtractRules( drc(m1 sep < 200000) )",
       "error:  Rule check dimension exceeds the maximum possible: 167772."},
      {"trapEdge without an edge mode", "drcExtractRules( drc(m1 sep < 1 fig trapEdge) )",
       "error:  The 'trapEdge' modifier should be used in conjunction with 'edge', 'edgea' or 'edgeb'."},
      {"shielded of an area check", "drcExtractRules( drc(m1 area < 1 shielded) )",
       "error:  The 'shielded' modifier cannot be used with the 'area' function."},
      {"localOverlap of a width check", "drcExtractRules( drc(m1 width < 1 localOverlap) )",
       "error:  The 'localOverlap' modifier applies only when the function is 'sep' or 'enc'."},
      {"only_perp beside with_perp", "drcExtractRules( drc(m1 sep < 1 with_perp only_perp) )",
       "error:  Cannot give 'only_perp' and 'with_perp' for the same rule."},
      {"a nested block", "drcExtractRules( drc(m1 sep < 1) drcExtractRules( drc(m1 width < 1) ) )",
       "*WARNING* Nested 'drcExtractRules' are not allowed.", "Errors exist"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Every row writes the same file name and the cache is not forgotten between them. The loop
    // therefore depends on a refused file being compiled afresh, since each row looks for its own
    // message in its own capture.
    std::string path = rules("bad.rul", r.text + "\n");
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
    std::string said = cap.err() + cap.out();
    EXPECT_EQ(program, nullptr);
    EXPECT_NE(said.find(r.message), std::string::npos) << said;
    EXPECT_NE(said.find("Errors exist in the rules file \"" + path + "\"."), std::string::npos) << said;
    // The second search starts where the message was found, so the echoed statement has to come
    // after its diagnostic. An echo printed in front of the message would not satisfy this.
    EXPECT_NE(said.find(r.echo, said.find(r.message)), std::string::npos) << said;
  }
}

// Repeats are warnings and leave the program usable, so the test can look at the tasks and see
// which of the two values was kept. In each pair the value written first is the one found in the
// task.
TEST_F(RulesFiles, ARepeatedModifierIsWarnedOfAndTheFirstStands) {
  // Nine statements, each repeating or misplacing something. The first is assigned and the last
  // reads it, which keeps it from being dropped as unused and gives the raw option a derived layer
  // to be warned about.
  std::string path = rules("repeat.rul",
                           "drcExtractRules( a = drc(m1 sep < 1 fig edge) drc(m1 sep < 1 parallel parallel)"
                           " drc(m1 area > 1 fig) drc(m1 sep < 1 length < 2 lengtha < 3)"
                           " drc(m1 sep < 1 app < 2 app < 3 keep < 2 ignore < 3)"
                           " drc(m1 sep < 1 normalGrow = 0.1 normalGrow = 0.2 squareGrow = 0)"
                           " drc(m1 sep < 1 squareGrow = 0.2 normalGrow = 0.1) drc(m1 sep < 1 normalGrow = 0)"
                           " drc(a width < 1 raw) )\n");
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
  const std::string said = cap.err() + cap.out();
  ASSERT_NE(program, nullptr) << said;
  EXPECT_NE(said.find("Drc modifier 'fig' has already been given for this rule"), std::string::npos) << said;
  EXPECT_NE(said.find("The 'parallel' modifier has already been given for this rule"), std::string::npos) << said;
  EXPECT_NE(said.find("Only the 'raw' option is valid with the 'area' check."), std::string::npos) << said;
  EXPECT_NE(said.find("The 'length' modifier has already been given for this rule"), std::string::npos) << said;
  EXPECT_NE(said.find("The 'app' modifier has already been given for this rule"), std::string::npos) << said;
  EXPECT_NE(said.find("The 'ignore' or 'keep' modifier has already been given for this rule"), std::string::npos)
      << said;
  EXPECT_NE(said.find("Duplicate normalGrow; '"), std::string::npos) << said;
  EXPECT_NE(said.find("The 'raw' option is being used with derived layers. The 'raw' option will have no effect"),
            std::string::npos)
      << said;
  // The checks of m1 share tasks (those making layers one, those marking
  // another); the run takes them in the rules' order, and frees a after
  // its check.
  const std::vector<const verify::task*> tasks = verify::vcRunOrder(*program);
  // Nine statements and one release of the layer a give ten tasks, so in the run order the task at
  // index i is statement i + 1. The indexes used below rest on that.
  ASSERT_EQ(tasks.size(), 10u);
  EXPECT_EQ(tasks[9]->kind, verify::task_kind::release);
  EXPECT_EQ(tasks[0]->marks, verify::marker_shape::fig);
  // \"length < 2\" came first and \"lengtha < 3\" second, so both the word and the bound of 2
  // units belong to the first modifier.
  EXPECT_EQ(tasks[3]->length_word, "length");
  EXPECT_EQ(tasks[3]->length_a.upper, 2 * cell.units);
  // The app range scaled, the keep count as written.
  const verify::task& ranges = *tasks[4];
  EXPECT_TRUE(ranges.has_app);
  EXPECT_EQ(ranges.app.upper, 2 * cell.units);
  EXPECT_EQ(ranges.count_word, "keep");
  // A count is a number of figures and not a distance, so it is not multiplied by the scale: it
  // stays 2, while the app bound of 2 became 200 internal units.
  EXPECT_EQ(ranges.count.upper, 2);
  // The first grow given leads; 0 grows nothing.  A spacing of 1 grown by
  // 0.1 (10 internal units) is measured out to 100 + 2 (sqrt 2 - 1) 10 and
  // leaves 80 between the grown sides.
  const verify::task& normal = *tasks[5];
  EXPECT_EQ(normal.grow_mode, 'm');
  EXPECT_EQ(normal.normal_grow, 0.1 * cell.units);
  EXPECT_EQ(normal.square_grow, 0);
  // The distance is rounded to the nearest 1/1024 of an internal unit. Here 100 + 8.28427 is
  // 108.28427, times 1024 about 110883.09, which rounds to 110883 and gives 108.28418. Comparing
  // with the plain sum would fail in the fourth decimal.
  EXPECT_EQ(normal.max_distance, std::floor(0.5 + 1024 * (100 + 0.8284271247461903 * 10)) / 1024);
  EXPECT_EQ(normal.reduced_distance, 80);
  const verify::task& square = *tasks[6];
  EXPECT_EQ(square.grow_mode, 'n');
  EXPECT_EQ(square.square_grow, 0.2 * cell.units);
  EXPECT_EQ(square.normal_grow, 0.1 * cell.units);
  // Both grows count on both sides of the gap: 100 less 2 times (20 + 10) is 40. Their sum of 0.3
  // stays within half the spacing, so the rule is accepted.
  EXPECT_EQ(square.reduced_distance, 40);
  // A grow of 0 leaves no mode set, and the spacing of 1 stays at its full 100 internal units, as
  // if the modifier had not been written.
  EXPECT_EQ(tasks[7]->grow_mode, 0);
  EXPECT_EQ(tasks[7]->reduced_distance, 100);
  // fig makes a layer of figures, not of edges.
  EXPECT_FALSE(program->layers[size_t(tasks[0]->output)].edge_file);
  EXPECT_TRUE(tasks[1]->parallel);
}

TEST_F(RulesFiles, RawMeasuresTheFiguresAsDrawn) {
  // Two bars 3 high drawn one on the other: together a block 6 high.
  cell.layers["pieces"] = {rect(0, 0, 1000, 300), rect(0, 300, 1000, 600)};
  // The boxes as drawn, in sorted order. The markers gathered in the loop are sorted before they
  // are compared with these.
  const std::vector<verify::box> bars = {{0, 0, 1000, 300}, {0, 300, 1000, 600}};
  struct row {
    std::string what, body;
    std::vector<verify::box> markers;
  };
  // Each plain row has a raw partner with the same bound, set between the two readings: a width of
  // 4 lies between the bar's 3 and the block's 6, and an area of 40 between the bar's 30 and the
  // block's 60. The last row takes raw on a derived union, which has no drawn pieces left to
  // measure.
  const row rows[] = {
      {"the block is wide enough", "drc(pieces width < 4)", {}},
      {"each bar as drawn is narrow", "drc(pieces width < 4 raw)", bars},
      {"the block is large enough", "drc(pieces area < 40)", {}},
      {"each bar as drawn is small", "drc(pieces area < 40 raw)", bars},
      {"the bars face across no gap", "drc(pieces sep < 1 raw)", {}},
      {"a derived layer is measured as it was made", "p = geomOr(pieces) drc(p width < 4 raw)", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    // run_rules() returns -2 when the rules do not compile, which no list size equals, so a
    // refusal fails here too and not only through the failure it records.
    EXPECT_EQ(run_rules("raw.rul", "drcExtractRules( " + r.body + " )\n"), int(r.markers.size()));
    std::vector<verify::box> got;
    for (const auto& [at, label] : cell.markers) got.push_back(at);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, r.markers);
  }
}

// The three edge words and the form with a value are all outputs to a layer here. Because such a
// layer holds edges and not figures, other operators treat it differently, for instance by
// refusing the fig option on it.
TEST_F(RulesFiles, AnEdgeModeMakesAnEdgeLayer) {
  // The two saves and the area check read the three results. Without a reader the assigned checks
  // would be removed as unused tasks and there would be nothing to inspect.
  std::string path = rules("edgemode.rul",
                           "drcExtractRules( a = drc(m1 sep < 1 edgea) b = drc(m1 sep < 1 edge == 0.5)"
                           " drc(geomSize(drc(m1 m2 sep < 1 edgeb) 0.1) area > 0) saveDerived(a \"a\") saveDerived(b \"b\") )\n");
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(program, nullptr) << cap.err() << cap.out();
  const std::vector<const verify::task*> tasks = verify::vcRunOrder(*program);
  // Checks that mark the cell have a negative output and are passed over. The nested check has an
  // output although no variable names it, so it is examined with the other two.
  for (const verify::task* t : tasks)
    if (t->kind == verify::task_kind::check && t->output >= 0) {
      SCOPED_TRACE(t->text);
      EXPECT_TRUE(program->layers[size_t(t->output)].edge_file);
    }
  // The second task is the check with \"edge == 0.5\", whose value is a distance and is therefore
  // stored in internal units, 50.
  EXPECT_EQ(tasks[1]->edge_value, 0.5 * cell.units);
}

// Two things are watched: the pointer, which shows that the same program is handed out, and the
// counter of loads, which shows that the file was not read again. Each later change must raise the
// counter by exactly one.
TEST_F(RulesFiles, AnUnchangedRulesFileIsLoadedOnce) {
  std::string path = rules("once.rul", "drcExtractRules( drc(m1 sep < 5) )\n");
  output_capture cap;
  // The counter runs on across tests, so differences from this value are compared and not the
  // counts themselves.
  int before = verify_rules::rules_file_loads();
  const verify::rule_program* first = verify_rules::compile_rules_file(path, cell);
  const verify::rule_program* second = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(verify_rules::rules_file_loads(), before + 1);
  // Another scale is another compilation; so is a changed file.
  fake_cell other = cell;
  // The copy differs from the cell in its scale alone. Distances in a program are stored in
  // internal units, so a program made for 100 to the unit would measure ten times too short at
  // 1000.
  other.units = 1000;
  EXPECT_NE(verify_rules::compile_rules_file(path, other), nullptr);
  EXPECT_EQ(verify_rules::rules_file_loads(), before + 2);
  // The new text has the same length as the old one (6 in place of 5), so the size of the file
  // does not give the change away.
  rules("once.rul", "drcExtractRules( drc(m1 sep < 6) )\n");
  // The first entry, for the access time, is left alone and the second sets an explicit
  // modification time. Two writes close together could otherwise carry the same time, and the
  // change would then depend on the clock's resolution.
  struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800, 0}};
  utimensat(AT_FDCWD, path.c_str(), later, 0);
  EXPECT_NE(verify_rules::compile_rules_file(path, cell), nullptr);
  EXPECT_EQ(verify_rules::rules_file_loads(), before + 3);
}

// A rule function in the wrong place warns and does nothing, while the rest of the file is still
// compiled. The first file shows that with a drc() in front of its block and with a word of the
// abstract rules inside it.
TEST_F(RulesFiles, RuleFunctionsOutsideABlockOnlyWarn) {
  std::string path = rules("loose.rul", "drc(m1 sep < 1)\ndrcExtractRules( drc(m1 sep < 1) buildRoute(m1 m2) )\n");
  output_capture cap;
  EXPECT_NE(verify_rules::compile_rules_file(path, cell), nullptr);
  // The text is copied here, before a second capture is opened below, so the last check of the
  // test still looks at what the first file printed.
  const std::string said = cap.err().append(cap.out());
  EXPECT_NE(said.find("drc() - This can only be used inside the 'drcExtractRules' or 'abgenRules' command."),
            std::string::npos);
  // The off-grid check names both blocks quoted.
  std::string loose = rules("loose_grid.rul", "offGrid(m1 1)\n");
  output_capture cap_grid;
  EXPECT_NE(verify_rules::compile_rules_file(loose, cell), nullptr);
  EXPECT_NE(cap_grid.err().append(cap_grid.out()).find(
                "offGrid() - This can only be used inside the \"drcExtractRules\" or \"abgenRules\" command."),
            std::string::npos);
  // The abstract rules' route asks for their block even inside this one.
  EXPECT_NE(said.find("buildRoute() - This can only be used inside the 'abgenRules' command."), std::string::npos) << said;
}

// First the numbers are checked on rules that fail, then the texts and labels on rules that
// compile. Both use one file name, and the second text has to be seen as a change of the first.
TEST_F(RulesFiles, AssignmentsNameTheLayersAndTheStatements) {
  output_capture cap;
  const std::string many(30, ' ');
  std::string path = rules("named.rul",
                           "drcExtractRules(\n"
                           "  gate = geomAnd(m1 m2)\n"
                           "  narrow = drc(m1 width < 4)\n"
                           "  everything_at_once = geomOr(m1 m2 cut m1 m2 cut m1 "
                           "m2 cut m1 m2 cut m1 m2 cut m1 m2 cut)\n"
                           "  drc(gate width > 1)\n"
                           ")\n");
  EXPECT_EQ(verify_rules::compile_rules_file(path, cell), nullptr);
  // The check after three assignments is the fourth statement.
  std::string said = cap.out();
  EXPECT_NE(said.find("error:  An upper limit is required for the drc function "
                      "width.\n     4. drc(gate (width > 1))\n"),
            std::string::npos)
      << said;
  // The faulty check is replaced by a save that reads the three assigned layers. Reading them
  // keeps their tasks in the program, as a layer that nothing reads is dropped by the optimiser.
  rules("named.rul",
        "drcExtractRules(\n"
        "  gate = geomAnd(m1 m2)\n"
        "  narrow = drc(m1 width < 4)\n"
        "  everything_at_once = geomOr(m1 m2 cut m1 m2 cut m1 m2 "
        "cut m1 m2 cut m1 m2 cut m1 m2 cut)\n"
        "  saveDerived(geomCat(gate narrow everything_at_once) \"read\")\n"
        ")\n");
  struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800, 0}};
  utimensat(AT_FDCWD, path.c_str(), later, 0);
  const verify::rule_program *program = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(program, nullptr) << cap.out();
  // Tasks are found again through the name of the layer they make, not by their position, because
  // the optimiser may group or move tasks.
  std::map<std::string, std::string> text_of;
  for (const verify::task &t : program->tasks)
    if (t.output >= 0) text_of[program->layers[size_t(t.output)].name] = t.text;
  EXPECT_EQ(text_of["gate"], "gate = geomAnd(m1 m2)");
  EXPECT_EQ(text_of["narrow"], "narrow = drc(m1 (width < 4))");
  const std::string whole =
      "everything_at_once = geomOr(m1 m2 cut m1 m2 cut "
      "m1 m2 cut m1 m2 cut m1 m2 cut m1 m2 cut)";
  // The whole statement is 88 characters long, one more than the longest text kept. Were it 87 or
  // shorter it would not be cut and the next check would prove nothing, so this guards the test's
  // own input.
  ASSERT_GT(whole.size(), 87u);
  // A long text keeps its first 84 characters and gets three dots, 87 in all.
  EXPECT_EQ(text_of["everything_at_once"], whole.substr(0, 84) + "...");
  // The assigned check gives its markers to the layer and is labelled by
  // its whole line.
  for (const verify::task &t : program->tasks)
    if (t.kind == verify::task_kind::check) EXPECT_EQ(t.label, "narrow = drc(m1 (width < 4))");
}

// Values set inside a block cannot be seen through variables afterwards, so the rules store what
// they see as properties of the symbol probe, which are not restored. The test reads them back
// once the block has ended.
TEST_F(RulesFiles, VariablesOfABlockAreGivenBackAfterIt) {
  output_capture cap;
  // The three variables stand for three cases: one with a value that the rules only read, one that
  // holds nil, and one that the rules assign over.
  ilValue kept = ilIntern("kept"), was_nil = ilIntern("was_nil"), gate = ilIntern("gate"), probe = ilIntern("probe");
  ilSetValue(kept, ilMakeInt(5));
  ilSetValue(was_nil, ilNil);
  ilSetValue(gate, ilMakeInt(7));
  // The order of the statements matters for gate: its property is stored after the assignment, so
  // it holds the layer object, whereas the value 7 from before the block is what must return
  // later.
  std::string path = rules("scope.rul",
                           "drcExtractRules(\n"
                           "  putprop('probe boundp('was_nil) 'nil_bound)\n"
                           "  putprop('probe kept 'kept_inside)\n"
                           "  gate = geomAnd(m1 m2)\n"
                           "  putprop('probe gate 'gate_inside)\n"
                           "  drc(gate width < 1)\n"
                           ")\n");
  ASSERT_NE(verify_rules::compile_rules_file(path, cell), nullptr) << cap.out() << cap.err();
  // boundp() answered nil inside the block, so a variable that held nil counts as unbound there.
  // Outside the block it is still nil afterwards, as checked below.
  EXPECT_EQ(ilGetProp(probe, ilIntern("nil_bound")), ilNil);
  EXPECT_EQ(ilGetInt(ilGetProp(probe, ilIntern("kept_inside"))), 5);
  // Inside the block gate was an object of the interpreter with an identifier, not the integer 7,
  // which proves that the assignment took effect before it was undone.
  EXPECT_NE(ilUserObjectId(ilGetProp(probe, ilIntern("gate_inside"))), 0);
  EXPECT_EQ(ilGetValue(was_nil), ilNil);
  EXPECT_EQ(ilGetInt(ilGetValue(kept)), 5);
  EXPECT_EQ(ilGetInt(ilGetValue(gate)), 7);
  // A layer object that outlived its block names no layer of another.
  std::string later = rules("later.rul",
                            "drcExtractRules(\n"
                            "  drc(m1 width < 1) drc(m1 width < 1) drc(m1 width < 1) drc(m1 width < 1)\n"
                            "  old = get('probe 'gate_inside)\n"
                            "  putprop('probe old 'old_inside)\n"
                            ")\n");
  ASSERT_NE(verify_rules::compile_rules_file(later, cell), nullptr) << cap.out() << cap.err();
  // The rules of the second file fetch the old object, and it reads as nil there. A layer is known
  // by its place in a program, so an object carried over could otherwise point at an unrelated
  // layer of the new one.
  EXPECT_EQ(ilGetProp(probe, ilIntern("old_inside")), ilNil);
}

// Two layers of defence are shown in turn: the write protection on the symbol, and the registering
// of the rule functions anew when rules are compiled.
TEST_F(RulesFiles, RuleFunctionsAreRegisteredAgainOverAUsersDefinition) {
  ilValue symbol = ilIntern("geomXor");
  {
    output_capture quiet;
    // A user's definition cannot replace a rule function...
    ilValue result = ilNil;
    // The evaluation runs inside an error set, which returns false when an error was raised. The
    // attempt to define the procedure is thus expected to fail without ending the test.
    EXPECT_FALSE(ilErrSet([] { return ilEval(ilCar(iliReadString("procedure(geomXor(a b) 42)", 0, IL_READ_LINE))); },
                          false, &result));
    // ... and one made while the protection was lifted gives way when the
    // rules are registered again, protected once more.
    il::symbol_cell(symbol)->fn_flags &= uint8_t(~ilFnWriteProtected);
    ASSERT_TRUE(ilErrSet([] { return ilEval(ilCar(iliReadString("procedure(geomXor(a b) 42)", 0, IL_READ_LINE))); },
                         false, &result));
  }
  // Three markers show that the rule function is back: m1 and m2 do not overlap, so the exclusive
  // or is the bar, the square and the m2 strip. With the user's procedure x would be a number and
  // not a layer.
  EXPECT_EQ(run_rules("xor.rul", "drcExtractRules( x = geomXor(m1 m2) drc(x area > 0 \"xor\") )\n"), 3);
  EXPECT_TRUE(il::symbol_cell(symbol)->fn_flags & ilFnWriteProtected);
  // Registering over functions that are already in place has to work too and must leave the
  // protection set.
  verify_rules::register_rule_functions();
  EXPECT_TRUE(il::symbol_cell(symbol)->fn_flags & ilFnWriteProtected);
}

// The labels of the markers a rules file leaves, or what the compiler said.
std::string labels_of(const std::vector<std::pair<verify::box, std::string>>& markers) {
  // Labels are joined by single blanks in the order of the markers, so two findings labelled near
  // read \"near near\". No markers give an empty string, which rows use to say that nothing was
  // found.
  std::string out;
  for (const auto& m : markers) out += (out.empty() ? "" : " ") + m.second;
  return out;
}

// A condition is decided while the rules compile, from the cell's layers and the switches, and the
// branch not chosen makes no check. The labels on the cell then tell which branch it was.
TEST_F(RulesFiles, ConditionsChooseTheRulesThatCompile) {
  // The layer is known but holds no figure. That differs from a layer the cell lacks, which is an
  // error in a condition.
  cell.layers["nwell"] = {};
  struct row {
    std::string what, condition_and_branches, labels;
    bool fast = false;
  };
  // Both branches hold the same check and differ in the label alone, so exactly one of the two
  // letters can appear and the geometry plays no part in the result.
  const std::string a = "drc(m1 width < 4 \"a\")", b = "drc(m1 width < 4 \"b\")";
  // Another check of the same bar: the same check again would mark nothing
  // new.
  const std::string c = "drc(m1 width < 5 \"c\")";
  // Rows without then use the short form, where the first statement is the branch taken and the
  // second the other. With then, the statements up to else all belong to the first branch, so
  // \"empty(m1) then a a\" marks nothing when the condition fails, and the row with a and c marks
  // twice.
  const row rows[] = {
      {"an empty layer", "empty(nwell) then " + a + " else " + b, "a"},
      {"a layer with figures", "empty(m1) then " + a + " else " + b, "b"},
      {"a switch not chosen", "switch(\"FAST\") then " + a + " else " + b, "b"},
      {"a chosen switch", "switch(\"FAST\") then " + a + " else " + b, "a", true},
      {"a switch named by a variable", "switch(which) then " + a + " else " + b, "a", true},
      {"the short form, holding", "null(empty(m1)) " + a + " " + b, "a"},
      {"the short form, not holding", "empty(m1) " + a + " " + b, "b"},
      {"the short form without its second", "empty(m1) " + a, ""},
      {"then without else, not holding", "empty(m1) then " + a + " " + a, ""},
      {"and, or and null", "or(and(empty(nwell) empty(m1)) null(switch(\"FAST\"))) then " + a + " " + c + " else " + b, "a c"},
      {"and of three", "and(empty(nwell) null(empty(m2)) switch(\"FAST\")) then " + a, "a", true},
      {"a group's first layer", "empty(geomCat(nwell m1)) then " + a + " else " + b, "a"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Switches outlast a test, so they are cleared before every row and once more at the end. A
    // switch left on would decide conditions in tests that never set it.
    verify::vcSwitchClear();
    if (r.fast) verify::vcSwitchAdd("FAST", true);
    cell.markers.clear();
    // The variable which is set by the first statement of the block, so the row that writes
    // switch(which) shows that the argument is evaluated and need not be a literal string.
    run_rules("if.rul", "drcExtractRules(\n  which = \"FAST\"\n  feIf(" + r.condition_and_branches + ")\n)\n");
    EXPECT_EQ(labels_of(cell.markers), r.labels);
  }
  verify::vcSwitchClear();
}

// Faults in the condition itself and in the branches are told apart by their messages. The echo of
// the statement shows the condition alone, as in \"feIf( (empty nwell)\", and not the branches.
TEST_F(RulesFiles, ConditionsThatCannotBeRead) {
  cell.layers["nwell"] = {};
  const std::string a = "drc(m1 width < 4 \"a\")";
  // The check written in front of the condition is statement 1, so the condition is echoed as 2. A
  // fault inside the branch has a number of its own, 3, as the last row shows with car(5).
  const std::pair<std::string, std::string> rows[] = {
      {"feIf(empty(nwell) " + a + " " + a + " " + a + ")",
       "error:  Missing keyword 'then' in this feIf() statement.\n     2. feIf( (empty nwell)\n"},
      {"feIf(empty(nwell) then)", "error:  Empty feIf statement.\n"},
      {"feIf(empty(nwell))", "error:  Empty feIf statement.\n     2. feIf( (empty nwell)\n"},
      {"feIf()", "error:  Require input for feIf().\n     2. feIf()\n"},
      {"feIf(within(m1 m2) then " + a + ")",
       "error:  Unknown condition operator within found in this feIf() statement.\n     2. feIf( (within m1 m2)\n"},
      {"feIf(switch(5) then " + a + ")", "error:  switch() argument must be a string - 5.\n"},
      {"feIf(switch(nil) then " + a + ")", "error:  switch name is required.\n"},
      {"feIf(switch() then " + a + ")", "error:  Illegal condition item 'switch' found in this feIf() statement.\n"},
      {"feIf(empty(m9) then " + a + ")", "error:  Undefined layer - m9.\n"},
      {"feIf(empty(nwell) then car(5))", "error:  Error evaluating statement.\n     3. car(5)\n"},
  };
  for (const auto& [statement, said] : rows) {
    SCOPED_TRACE(statement);
    std::string path = rules("bad_if.rul", "drcExtractRules(\n  drc(m1 width < 1)\n  " + statement + "\n)\n");
    output_capture cap;
    EXPECT_EQ(verify_rules::compile_rules_file(path, cell), nullptr);
    std::string out = cap.out();
    EXPECT_NE(out.find(said), std::string::npos) << out;
  }
}

// Numbers in diagnostics would otherwise shift with the switches, and the same check would be
// reported under different numbers from one run to the next.
TEST_F(RulesFiles, BranchesNotTakenStillCountAsStatements) {
  // The check after the condition is the same statement whichever branch
  // compiled.
  std::string path = rules("count.rul",
                           "drcExtractRules(\n"
                           "  feIf(switch(\"FAST\") then a = geomAnd(m1 m2) else b = geomOr(m1 m2))\n"
                           "  drc(m1 width > 1)\n"
                           ")\n");
  std::vector<std::string> echoes;
  // The rules are refused both times, because a width check needs an upper limit. That fault is
  // wanted here: its echo carries the number to compare.
  for (bool fast : {false, true}) {
    verify::vcSwitchClear();
    if (fast) verify::vcSwitchAdd("FAST", true);
    output_capture cap;
    EXPECT_EQ(verify_rules::compile_rules_file(path, cell), nullptr);
    std::string out = cap.out();
    // The position found is that of the dot after the number, so the text just in front of it is
    // the number itself.
    size_t at = out.find(". drc(m1 (width > 1))");
    ASSERT_NE(at, std::string::npos) << out;
    // Six characters is the width the number is right-aligned in. The assertion above has made
    // sure that the echo is there, and the number always has its six columns before the dot.
    echoes.push_back(out.substr(at - 6, 6));
  }
  verify::vcSwitchClear();
  EXPECT_EQ(echoes[0], echoes[1]);
}

// Neither the file nor its time changes in this test. What changes is the outside state that the
// condition looked at, and the cached program must not be handed out once that state differs.
TEST_F(RulesFiles, CompiledRulesGoWhenTheLayersTheyTestedOrTheSwitchesChange) {
  cell.layers["nwell"] = {};
  std::string path = rules("cached_if.rul",
                           "drcExtractRules( feIf(and(empty(nwell) null(switch(\"FAST\"))) then drc(m1 width < 4 \"a\") "
                           "else drc(m1 width < 4 \"b\")) )\n");
  output_capture cap;
  verify::vcSwitchClear();
  const int before = verify_rules::rules_file_loads();
  const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(program, nullptr);
  // With nwell empty and the switch off the condition holds, so the program has the check labelled
  // a. The repeated call gives the same pointer and leaves the count of loads alone.
  EXPECT_EQ(program->tasks.at(0).label, "a");
  EXPECT_EQ(verify_rules::compile_rules_file(path, cell), program);
  EXPECT_EQ(verify_rules::rules_file_loads(), before + 1);
  // nwell has a figure now: the condition is decided again.
  cell.layers["nwell"] = {rect(0, 0, 10, 10)};
  program = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->tasks.at(0).label, "b");
  EXPECT_EQ(verify_rules::rules_file_loads(), before + 2);
  // Emptying nwell again restores the state of the first compilation, and then the switch is
  // turned on. The condition fails through the switch this time, so the label is b once more, and
  // the count of loads is what shows that the rules were compiled again.
  cell.layers["nwell"] = {};
  verify::vcSwitchAdd("FAST", true);
  program = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->tasks.at(0).label, "b");
  EXPECT_EQ(verify_rules::rules_file_loads(), before + 3);
  verify::vcSwitchClear();
}

// The procedure counts its calls in a variable of the interpreter. After one compilation and one
// run the count is 1, so compiling the rules does not call it.
TEST_F(RulesFiles, AProcedureOfTheRulesIsCalledWhereItStands) {
  // The procedure sees the markers of the checks before it, and is called
  // on every run of the compiled rules.
  ilValue counted = ilIntern("calls_seen");
  // The variable has to exist with a number before the block, as the procedure adds 1 to the value
  // it finds.
  ilSetValue(counted, ilMakeInt(0));
  const std::string text =
      "drcExtractRules(\n"
      "  drc(m1 width < 4 \"narrow\")\n"
      "  feCallProc(lambda(() calls_seen = calls_seen + 1))\n"
      ")\n";
  EXPECT_EQ(run_rules("call.rul", text), 1);
  EXPECT_EQ(ilGetInt(ilGetValue(counted)), 1);
  EXPECT_EQ(run_rules("call.rul", text), 1);
  // The same text written and run a second time raises the count to 2, whether or not the program
  // came from the cache: the call is part of the run.
  EXPECT_EQ(ilGetInt(ilGetValue(counted)), 2);
  output_capture cap;
  std::string path = rules("bad_call.rul", "drcExtractRules( feCallProc(5) )\n");
  EXPECT_EQ(verify_rules::compile_rules_file(path, cell), nullptr);
  EXPECT_NE(cap.out().find("error:  Require lambda form for feCallProc."), std::string::npos);
}

// Each row states one property of an operator through a check that marks the cell, usually an area
// bracketed closely from both sides. Rows such as \"area < 111\" and \"area < 109\" come in pairs,
// one finding the figure and one not, which pins the area at 110.
TEST_F(RulesFiles, WhatTheGeometryOperatorsTakeAndMake) {
  struct row {
    std::string what, body;
    int markers;           // -1: the rules do not compile
    std::string said;      // a line the compiler prints
  };
  // A layer cut with itself gives a derived copy, which geomConnect() requires. The prefix gives a
  // the nets of m1 and c those of the cuts, and rows that use it can then ask whether an operator
  // keeps nets: drcAntenna() refuses a layer that has none.
  const std::string connect = "a = geomAnd(m1 m1) c = geomAnd(cut cut) geomConnect(via(c a)) ";
  // Unnamed results appear in messages as T? and a number, so the rows match only the beginning
  // \"T?\" and do not depend on the numbering. A count of 0 with a message means that the input
  // was ignored with a warning, and -1 that it refused the rules.
  const row rows[] = {
      {"an intersection of one layer is empty", "drc(geomAnd(m1) area > 0)", 0, ""},
      {"an exclusive or of one layer is the layer", "drc(geomXor(m1) area > 0)", 2, ""},
      {"a difference needs two layers", "drc(geomAndNot(m1) area > 0)", -1,
       "error:  Require input for geomAndNot()."},
      {"a third layer of an intersection is ignored", "drc(geomAnd(m1 m2 cut) area > 0)", 0,
       "warn:   Unexpected input (cut) found in geomAnd() is ignored."},
      {"a size of 0", "drc(geomSize(m1 0) area > 0)", -1, "error:  Illegal size of 0 found in geomSize()."},
      {"a size's unknown keyword", "drc(geomSize(m1 1 wide) area > 0)", -1,
       "error:  Illegal keyword wide found in geomSize()."},
      {"a size's raw keyword", "drc(geomSize(m1 1 raw) area > 0)", 2, ""},
      {"a size with no amount", "drc(geomSize(m1) area > 0)", -1, "error:  Require input for geomSize()."},
      // abut is two bars of 10 x 4 drawn side by side: as a layer one of
      // 20 x 4, shrunk by 1 one of 18 x 2; shrunk figure by figure two of
      // 8 x 2.  Grown, raw or not, both are the one of 22 x 6.
      {"abutting figures shrunk as a whole", "drc(geomSize(abut -1) 35 < area < 37)", 1, ""},
      {"abutting figures shrunk as drawn come apart", "drc(geomSize(abut -1 raw) 15 < area < 17)", 2, ""},
      {"abutting figures grown as drawn join again", "drc(geomSize(abut 1 raw) 131 < area < 133)", 1, ""},
      // Edge by edge the merged bar has four bands; as drawn, the abutting
      // edges' bands of 1 x 4 join the long sides' into one of 20+20+8.
      {"the edges of the union", "drc(geomSize(abut 1 edges) area > 0)", 4, ""},
      {"the edges of the figures as drawn", "drc(geomSize(abut 1 edges raw) area > 0)", 3, ""},
      {"the joined bands of the figures as drawn", "drc(geomSize(abut 1 edges raw) 47 < area < 49)", 1, ""},
      {"a derived layer as drawn is its union", "drc(geomSize(geomOr(abut) -1 raw) 35 < area < 37)", 1, ""},
      {"a technology layer named by a string", "drc(\"m1\" width < 4)", 1, ""},
      {"an intersection keeps its first layer's nets",
       connect + "drcAntenna(geomAnd(a m1) gate(a) antenna(a))", 2, ""},
      {"a union has no nets", connect + "drcAntenna(geomOr(a) gate(a) antenna(a))", -1,
       "error:  Layer T?"},
      {"a sized layer has no nets", connect + "drcAntenna(geomSize(a 1) gate(a) antenna(a))", -1,
       "error:  Layer T?"},
      // The frame is 10 x 10 round a hole of 6 x 6; m1 is two rectangles.
      {"the hole of a frame", "drc(geomHoles(frame) area > 0)", 1, ""},
      {"the hole is 6 x 6", "drc(geomHoles(frame) area < 36)", 0, ""},
      {"rectangles have no holes", "drc(geomHoles(m1) area > 0)", 0, ""},
      {"a frame filled is 10 x 10", "drc(geomNoHoles(frame) area < 101)", 1, ""},
      {"a frame filled is no smaller", "drc(geomNoHoles(frame) area < 99)", 0, ""},
      {"the figures with holes", "drc(geomGetHoled(geomOr(frame m1)) area > 0)", 1, ""},
      {"the rectangles", "drc(geomGetRectangle(geomOr(frame m1)) area > 0)", 2, ""},
      {"the figures that are not rectangles", "drc(geomGetPolygon(geomOr(frame m1)) area > 0)", 1, ""},
      // m1 is two rectangles, the frame one figure of 4 + 4 vertices, slant
      // a right triangle of 45 degrees and a flat one of slopes 3 in 5.
      {"figures of four vertices", "drc(geomGetVertex(m1 keep == 4) area > 0)", 2, ""},
      {"figures of four vertices ignored", "drc(geomGetVertex(m1 ignore == 4) area > 0)", 0, ""},
      {"a frame's vertices count its hole's", "drc(geomGetVertex(frame keep == 8) area > 0)", 1, ""},
      {"fewer than four: the triangles", "drc(geomGetVertex(geomOr(slant m1) keep < 4) area > 0)", 2, ""},
      {"a count that is not whole", "drc(geomGetVertex(m1 keep == 4.5) area > 0)", 0,
       "Note: the count specified in geomGetVertex()is not an integer."},
      {"a vertex limit that is no count", "drc(geomGetVertex(m1 width < 4) area > 0)", -1,
       "error:  The limit can be either keep or ignore in this geomGetVertex() command."},
      {"a vertex selection without its limit", "drc(geomGetVertex(m1) area > 0)", -1,
       "error:  The limit can be either keep or ignore in this geomGetVertex() command."},
      {"a vertex selection's extra input", "drc(geomGetVertex(m1 keep == 4 m2) area > 0)", 2,
       "warn:   Unexpected input (m2) found in geomGetVertex() is ignored."},
      {"a vertex selection keeps its layer's nets",
       connect + "drcAntenna(geomGetVertex(a keep == 4) gate(a) antenna(a))", 2, ""},
      {"figures with an edge off 45 degrees", "drc(geomGetNon45(slant fig) area > 0)", 1, ""},
      {"figures with an edge off 90 degrees", "drc(geomGetNon90(slant fig) area > 0)", 2, ""},
      {"rectangles have no edge off 90 degrees", "drc(geomGetNon90(geomOr(m1 frame) fig) area > 0)", 0, ""},
      // Without fig the edges themselves: an edge layer has no area; the
      // flat triangle's two slopes shrunk inwards join near their apex.
      {"edges off 45 degrees have no area", "drc(geomGetNon45(slant) area > 0)", 0, ""},
      {"the edges off 45 degrees", "drc(geomSize(geomGetNon45(slant) -0.1) area > 0)", 1, ""},
      {"the edges off 90 degrees", "drc(geomSize(geomGetNon90(slant) -0.1) area > 0)", 2, ""},
      {"edge layers together", "drc(geomSize(geomOr(geomGetNon45(slant) geomGetNon45(slant)) -0.1) area > 0)", 1, ""},
      {"figures of an edge layer", "drc(geomGetNon90(geomGetNon45(slant) fig) area > 0)", -1,
       "is an edge file so that option fig may not be used."},
      // m1's bar is 10 x 3, its square 10 x 10; the steep triangle's sides
      // are 10, 10 and 10 times the root of 2, the flat one's 10 and twice
      // 5.83.  Edges grown by 0.5 on their own: the bar's two short sides.
      {"edges no longer than 3", "drc(geomSize(geomGetLength(m1 length <= 3) 0.5) area > 0)", 2, ""},
      {"edges shorter than 3", "drc(geomSize(geomGetLength(m1 length < 3) 0.5) area > 0)", 0, ""},
      {"the figures with an edge of 10", "drc(geomGetLength(m1 length == 10 fig) area > 0)", 2, ""},
      {"the bar's perimeter", "drc(geomGetLength(m1 length == 26 contiguous fig) area > 0)", 1, ""},
      {"no side is 26 long", "drc(geomGetLength(m1 length == 26 fig) area > 0)", 0, ""},
      {"a diagonal just over its bound", "drc(geomGetLength(slant length > 14.14 fig) area > 0)", 1, ""},
      {"a diagonal just under its bound", "drc(geomGetLength(slant length > 14.15 fig) area > 0)", 0, ""},
      {"a perimeter with a diagonal", "drc(geomGetLength(slant 34.1421 < length < 34.1422 contiguous fig) area > 0)", 1, ""},
      {"a length limit on another keyword", "drc(geomGetLength(m1 width < 3) area > 0)", -1,
       "found in geomGetLength()."},
      {"an unknown word of a length selection", "drc(geomGetLength(m1 length < 3 wide) area > 0)", -1,
       "error:  Illegal keyword wide found in geomGetLength()."},
      {"the figures of an edge layer by length", "drc(geomGetLength(geomGetNon45(slant) length < 7 fig) area > 0)", -1,
       "is an edge file so that option fig may not be used."},
      // Angles: the steep triangle's sides at 0, 90 and 45, the flat one's
      // at 0 and about +-30.96.
      {"an edge at 45 degrees", "drc(geomGetAngledEdge(slant angle == 45 fig) area > 0)", 1, ""},
      {"edges near 31 degrees either way", "drc(geomGetAngledEdge(slant 30 < angle < 31 fig) area > 0)", 1, ""},
      {"a falling edge by its sign", "drc(geomGetAngledEdge(slant -31 < angle < -30 mode2 fig) area > 0)", 1, ""},
      {"upright edges against the y axis", "drc(geomGetAngledEdge(m1 angle == 0 mode3 fig) area > 0)", 2, ""},
      {"level edges against the y axis", "drc(geomGetAngledEdge(slant angle == 90 mode4 fig) area > 0)", 2, ""},
      {"a signed bound in a signed mode", "drc(geomGetAngledEdge(slant angle > -45 mode2 fig) area > 0)", 2, ""},
      {"a signed bound in a folded mode", "drc(geomGetAngledEdge(slant angle > -45) area > 0)", -1,
       "error:  Illegal lower range found in geomGetAngledEdge(); limits for this mode are 0.000000 and +90 degrees."},
      {"an upper bound past 90", "drc(geomGetAngledEdge(slant angle < 100 mode3) area > 0)", -1,
       "error:  Illegal upper range found in geomGetAngledEdge(); limits for this mode are -90.000000 and +90 degrees."},
      {"an angle limit on length", "drc(geomGetAngledEdge(slant length < 3) area > 0)", -1,
       "error:  The keyword 'length' is not legal in geomGetAngledEdge."},
      {"an unknown mode", "drc(geomGetAngledEdge(slant angle < 3 mode5) area > 0)", -1,
       "error:  Illegal keyword mode5 found in geomGetAngledEdge()."},
      // The bar's long sides meet its short ones at their ends.
      {"edges next to short ones",
       "drc(geomSize(geomGetAdjacentEdge(m1 geomGetLength(m1 length <= 3)) 0.5) area > 0)", 2, ""},
      {"an adjacency needs two layers", "drc(geomGetAdjacentEdge(m1) area > 0)", -1,
       "error:  Require input for geomGetAdjacentEdge()."},
      // The bridge (9 to 15 by 1 to 2) runs from the bar into the square;
      // beside (10 to 14 by 0 to 1) fills the gap below it.  Pairs of the
      // stretches chosen facing across their figure mark where they are.
      {"a bridge's edges over m1", "drc(geomGetEdge(bridge over m1) width < 2)", 2, ""},
      {"a bridge's edges off m1", "drc(geomGetEdge(bridge not_over m1) width < 2)", 1, ""},
      {"m1's edges butting beside", "drc(geomGetEdge(m1 butting beside) sep < 5)", 1, ""},
      {"beside's edges butting m1", "drc(geomGetEdge(beside butting m1) width < 5)", 1, ""},
      {"edges along the bridge within it", "drc(geomGetEdge(geomAnd(m1 bridge) coincident bridge) width < 2)", 2, ""},
      {"outside m1 is not butting it", "drc(geomGetEdge(beside outside m1) width < 5)", 1, ""},
      {"off m1 takes butting too", "drc(geomGetEdge(beside not_over m1) width < 5)", 2, ""},
      {"two relations at once", "drc(geomGetEdge(bridge over m1 not_over beside) width < 2)", 2, ""},
      {"the edges of a figure enclosing m1", "drc(geomGetEdge(tub enclosing m1) width < 5)", 1, ""},
      {"no figure of m2 encloses m1", "drc(geomGetEdge(m2 enclosing m1) width < 5)", 0, ""},
      {"a relation without its layer", "drc(geomGetEdge(m1 over) width < 2)", -1,
       "error:  Requires layer for over function in geomGetEdge()."},
      {"an unknown relation of edges", "drc(geomGetEdge(m1 near m2) width < 2)", -1,
       "error:  Unknown function keyword 'near' found in geomGetEdge()"},
      // Saved to the error layer: a marker per figure of m1, or per edge.
      {"a layer saved", "saveDerived(m1)", 2, ""},
      {"a layer's edges saved", "saveDerived(m1 edges)", 8, ""},
      {"an edge layer saved", "saveDerived(geomGetLength(m1 length <= 3) \"short\")", 2, ""},
      {"a second format", "saveDerived(m1 figures edges)", 2,
       "warn:   Save format has already been given for this saveDerived() command; edges ignored."},
      // The first view stands, an extracted one, which these runs do not write.
      {"a second view", "saveDerived(m1 ext_view cell_view)", 0,
       "warn:   Output rep has already been given for this saveDerived() command; cell_view ignored."},
      {"a second label", "saveDerived(m1 \"a\" \"b\")", 2,
       "warn:   Label has already been given for this saveDerived() command."},
      {"edges saved as tiles", "saveDerived(geomGetNon90(slant) tile)", -1, "error:  Illegal tile option; layer 'T?"},
      {"a purpose the cell does not have", "saveDerived(m1 (\"m2\" \"drawing\"))", -1,
       "error:  Unknown purpose \"drawing\" found in saveDerived()."},
      {"a second output pair", "saveDerived(m1 (\"m2\" \"drawing\") (\"m2\" \"pin\"))", -1,
       "error:  Output layer purpose pair has already been given for this saveDerived() command."},
      {"an output pair off the technology", "saveDerived(m1 (\"m9\" \"drawing\"))", -1,
       "error:  'm9' is not a raw graphics layer."},
      {"a layer among the options", "x = geomOr(m2) saveDerived(m1 x)", -1, "error:  Illegal input x found in saveDerived()."},
      {"nothing saved", "saveDerived()", -1, "error:  Require input for saveDerived()."},
      {"an edge layer is no polygon layer", "drc(geomSizeInTub(geomGetNon90(slant) tub 1) area > 0)", -1,
       "' found in geomSizeInTub() is not a polygon layer."},
      {"an unknown word off 45 degrees", "drc(geomGetNon45(slant wide) area > 0)", -1,
       "error:  Illegal keyword wide found in geomGetNon45()."},
      {"a number off 90 degrees", "drc(geomGetNon90(slant 3) area > 0)", -1,
       "error:  Unknown input 3 found in geomGetNon90()."},
      {"an angle selection keeps its layer's nets",
       connect + "drcAntenna(geomGetNon90(geomOr(a) fig) gate(a) antenna(a))", -1, "error:  Layer T?"},
      // A pin of VDD lies on m1's bar, of GND on its square, one of GND on
      // m2, which is no conductor.
      {"the figures of a named net", connect + "drc(geomGetNet(a \"VDD\") 29 < area < 31)", 1, ""},
      {"the figures of two named nets", connect + "drc(geomGetNet(a \"VDD\" \"GND\") area > 0)", 2, ""},
      {"a name that no pin carries", connect + "drc(geomGetNet(a \"X\") area > 0)", 0, ""},
      {"a cut on the net it joins", connect + "drc(geomGetNet(c \"GND\") area > 0)", 1, ""},
      {"a named net keeps its nets", connect + "drcAntenna(geomGetNet(a \"VDD\" \"GND\") gate(a) antenna(a))", 2, ""},
      {"a pin on the second layer of a connected union",
       "u = geomOr(m2 m1) c = geomAnd(cut cut) geomConnect(via(c u)) drc(geomGetNet(u \"VDD\") area > 0)", 1, ""},
      {"a layer both a via and connected", "a = geomAnd(m1 m1) c = geomAnd(cut cut) geomConnect(via(c a) label(m2 c))",
       -1, "error:  Layer 'c' is used as a via and a connected layer (in a 'via' or 'label' statement)."},
      {"a net of a layer without nets", connect + "drc(geomGetNet(m1 \"VDD\") area > 0)", -1,
       "error:  Layer 'm1' must be connected."},
      {"a net without a name", connect + "drc(geomGetNet(a) area > 0)", -1, "error:  Require text string in geomGetNet()."},
      {"a net name that is no text", connect + "drc(geomGetNet(a 3) area > 0)", -1,
       "error:  Expecting text string in the geomGetNet() command; instead of 3."},
      {"a second layer of a shape selection is ignored", "drc(geomGetPolygon(m1 m2) area > 0)", 0,
       "warn:   Unexpected input (m2) found in geomGetPolygon() is ignored."},
      {"holes of nothing", "drc(geomHoles() area > 0)", -1, "error:  Require input for geomHoles()."},
      {"a selection keeps its layer's nets",
       connect + "drcAntenna(geomGetRectangle(a) gate(a) antenna(a))", 2, ""},
      {"holes have no nets", connect + "drcAntenna(geomHoles(a) gate(a) antenna(a))", -1, "error:  Layer T?"},
      // Without the cell's boundary m1 is complemented within its bounds,
      // 24 x 10 less its bars of 10 x 3 and 10 x 10; with the boundary,
      // 24 x 12, within that.
      {"the complement of m1", "drc(geomNot(m1) area < 111)", 1, ""},
      {"the complement is no smaller", "drc(geomNot(m1) area < 109)", 0, ""},
      {"the complement within the cell's boundary", "drc(geomNot(m1) area < 159)", 1, ""},
      {"the complement within the boundary is no smaller", "drc(geomNot(m1) area < 157)", 0, ""},
      {"a complement has no nets", connect + "drcAntenna(geomNot(a) gate(a) antenna(a))", -1, "error:  Layer T?"},
      // m1's edges sized on their own: four bars round each rectangle, the
      // corners left out; inwards, a frame 1 wide inside each.
      {"the edges grown", "drc(geomSize(m1 1 edges) area > 0)", 8, ""},
      {"the edges shrunk", "drc(geomSize(m1 -1 edges) 21 < area < 23)", 1, ""},
      // The 10 x 3 bar runs on to 12 x 3; the 10 x 10 square to 12 x 10.
      // Grown by 1 less shrunk by 1: 12 x 5 less 8 x 1, 12 x 12 less 8 x 8.
      {"two sizings of one input", "drc(geomAndNot(geomSize(m1 1) geomSize(m1 -1)) 51 < area < 53)", 1, ""},
      {"two sizings of one input, the square", "drc(geomAndNot(geomSize(m1 1) geomSize(m1 -1)) 79 < area < 81)", 1, ""},
      {"a stretch lengthens the figures", "drc(geomStretch(m1 1) 35 < area < 37)", 1, ""},
      {"a stretch lengthens the square along x", "drc(geomStretch(m1 1) 119 < area < 121)", 1, ""},
      {"a stretch of 0 keeps them", "drc(geomStretch(m1 0) 29 < area < 31)", 1, ""},
      {"a stretch needs its amount", "drc(geomStretch(m1) area > 0)", -1, "error:  Require input for geomStretch()."},
      {"a stretch's third argument is ignored", "drc(geomStretch(m1 1 2) area > 0)", 2,
       "warn:   Unexpected input (2) found in geomStretch() is ignored."},
      // The tub takes the bar grown by 1 up to 3.5 high; eight sides cut
      // its two lower corners by 0.59 each way, four leave them square.
      {"a growth within the tub", "drc(geomSizeInTub(m1 tub 1) 53.6 < area < 53.7)", 1, ""},
      {"a square growth within the tub", "drc(geomSizeInTub(m1 tub 1 4) 53.99 < area < 54.01)", 1, ""},
      {"a tub growth with too few sides", "drc(geomSizeInTub(m1 tub 1 3) area > 0)", -1,
       "error:  Illegal number of sides '3'; 4 is the smallest allowed value."},
      {"a tub growth with sides that are no number", "drc(geomSizeInTub(m1 tub 1 \"x\") area > 0)", -1,
       "error:  Unknown input '(\"x\")' found in geomSizeInTub()."},
      {"a tub growth's extra input", "drc(geomSizeInTub(m1 tub 1 8 9) area > 0)", 2,
       "warn:   Extra input '(9)' found in geomSizeInTub(); ignored."},
      {"a tub growth of 0", "drc(geomSizeInTub(m1 tub 0) area > 0)", -1,
       "error:  Illegal size of 0 found in geomSizeInTub()."},
      {"a tub growth without its amount", "drc(geomSizeInTub(m1 tub wide) area > 0)", -1,
       "error:  geomSizeInTub() requires number for the amount to grow."},
      // The cell's boundary is 24 x 12; without it, m1's bounds 24 x 10.
      {"the background of the boundary", "drc(geomBkgnd(1) 363 < area < 365)", 1, ""},
      {"the halo round the boundary", "drc(geomBkgnd() 159 < area < 161)", 1, ""},
      {"a halo of 3 round the boundary", "drc(geomBkgnd(halo 3) 251 < area < 253)", 1, ""},
      {"the background of the layers", "drc(geomOr(m1 geomBkgnd(0)) 239 < area < 241)", 1, ""},
      {"a negative background", "drc(geomBkgnd(-1) area > 0)", -1, "error:  Negative size illegal in geomBkgnd()."},
      {"a background's unknown keyword", "drc(geomBkgnd(wide) area > 0)", -1,
       "error:  Illegal keyword wide found in geomBkgnd()."},
      // The bridge runs from m1's bar to its square, two nets; the cuts
      // each lie on one.
      {"a figure stamped from two nets is marked", connect + "geomStamp(bridge a error)", 1, ""},
      {"figures stamped from one net each are not", connect + "geomStamp(cut a error)", 0, ""},
      {"a stamped layer is on nets", connect + "drc(geomOverlap(geomStamp(cut a) a sameNet) area > 0)", 2, ""},
      {"a stamp from a layer without nets", connect + "geomStamp(cut m1)", -1, "error:  Layer m1 is not connected."},
      {"a stamp of edges", connect + "geomStamp(geomGetNon90(slant) a)", -1,
       "error:  geomStamp() input layer cannot be an edge layer: T?"},
      {"a stamp's unknown third input", connect + "geomStamp(cut a wide)", 0,
       "warn:   Unknown input (wide) found in geomStamp() is ignored."},
  };
  // The tub surrounds the bar by 1 on the left, right and below but ends at y 3.5. The bar grown
  // by 1 would be 12 by 5, so within the tub it is 12 by 4.5, or 54. Eight sides cut two corners
  // of 0.586 by 0.586 / 2 each, leaving 53.66.
  cell.layers["tub"] = {rect(-100, -100, 1100, 350)};
  // The bar carries VDD and the square GND. The pin on m2 lies on a layer that the prefix does not
  // connect, so it gives no figure a name. The row that joins m2 and m1 in one union shows that a
  // pin on the second layer of the union counts.
  cell.cell_pins = {{"VDD", "m1", rect(0, 0, 100, 100)}, {"GND", "m1", rect(2000, 500, 2100, 600)},
                    {"GND", "m2", rect(0, 600, 100, 700)}};
  // The two rectangles share the side at x 60, so whether they are one figure or two depends on
  // raw alone. This is the input for every row that speaks of abutting figures.
  cell.layers["abut"] = {rect(5000, 0, 6000, 400), rect(6000, 0, 7000, 400)};
  // The steep triangle has legs of 10 and a diagonal of 14.1421, which the bounds 14.14 and 14.15
  // bracket, and a perimeter of 34.1421. The flat one rises 3 over 5 on each side, so its slopes
  // are 5.83 long at 30.96 degrees and neither level, upright nor at 45.
  cell.layers["slant"] = {{{8000, 0}, {9000, 0}, {9000, 1000}}, {{10000, 0}, {11000, 0}, {10500, 300}}};
  // The bridge overlaps the bar from x 9 to 10 and the square from 14 to 15. Its long sides are
  // thus over m1 in two stretches and off it in one, from 10 to 14, which gives the counts 2 and 1
  // in the rows for edges.
  cell.layers["bridge"] = {rect(900, 100, 1500, 200)};
  // It fills the gap between the bar and the square from y 0 to 1, with its left and right sides
  // lying on theirs and its upper side on the lower side of the bridge.
  cell.layers["beside"] = {rect(1000, 0, 1400, 100)};
  // Four overlapping rectangles make the ring. Each side is 2 wide, which leaves a hole from 32 to
  // 38 across and from 2 to 8 up, 6 by 6. The union has four outer and four inner vertices, so a
  // selection by 8 vertices finds it.
  cell.layers["frame"] = {rect(3000, 0, 4000, 200), rect(3000, 800, 4000, 1000), rect(3000, 0, 3200, 1000),
                          rect(3800, 0, 4000, 1000)};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string path = rules("operators.rul", "drcExtractRules(\n  " + r.body + "\n)\n");
    // The file name stays the same from row to row, so each row gets a modification time of its
    // own, the row's index added to a fixed base. Two rows with one time could be taken for an
    // unchanged file, and the second would run the rules of the first.
    struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800 + long(&r - rows), 0}};
    utimensat(AT_FDCWD, path.c_str(), later, 0);
    cell.markers.clear();
    // The row's description decides the layout: with the word boundary in it the cell gets a
    // boundary of 24 by 12, otherwise an empty box. Rewording a row can therefore change its
    // result. For instance the complement of m1 is 288 - 130 = 158 within the boundary and 240 -
    // 130 = 110 without it.
    cell.boundary = r.what.find("boundary") != std::string::npos ? verify::box{0, 0, 2400, 1200} : verify::box{};
    compiled_and_run(path, r.markers, r.said);
  }
}

// Checks made from properties label themselves with the call they stand for, the layer names in
// quotes. The properties are chosen so that each accepted one finds exactly one place in the
// layout.
TEST_F(RulesFiles, TheTechnologysSpacingPropertiesBecomeChecks) {
  // m1's bar (3 wide) lies 4 from its square; a cut sits flush with the
  // square's edge.  A floating-point property is taken on a thousandth.
  cell.properties[{"m1", "minSpacing"}] = {3, "", 4.50049};
  // The bar is 3 high, under the width of 4, and the gap of 4 is under the spacing, which is 4.5
  // after rounding 4.50049 to a thousandth.
  cell.properties[{"m1", "minWidth"}] = {2, "", 4};
  // A property whose type is not accepted is skipped with a warning, and the layer's other
  // properties still make their checks.
  cell.properties[{"m1", "minNotch"}] = {7, "string", 1};
  cell.properties[{"m2", "minWidth"}] = {2, "", 0};
  // The key holds both layers, metal first. The pair is looked up in that order, and the check it
  // makes reads \"m1 cut enc\".
  cell.properties[{"m1 cut", "minEnclosure"}] = {2, "", 1};
  // Sorted by box, as the markers found are sorted before the comparison. The three rows of the
  // table must give this same list, although they reach the checks by naming layers, by leaving
  // one out or by taking them all.
  const std::vector<std::pair<verify::box, std::string>> found = {
      {{0, 0, 1000, 300}, "drc(\"m1\" width < 4)"},
      {{1000, 0, 1400, 300}, "drc(\"m1\" sep < 4.5)"},
      {{1400, 500, 1400, 600}, "drc(\"m1\" \"cut\" enc < 1)"},
  };
  struct row {
    std::string what, body;
    std::vector<std::string> said;
  };
  const row rows[] = {
      {"one layer and a pair", "checkLayer(m1) checkLayer(m1 cut)",
       {"Invalid spacing type \"string\"", "checkLayer() minNotch rule with layer m1 will be skipped."}},
      // m2's width of 0 is no check; the pair of m1 and cut is checked once.
      {"every layer but m2", "checkAllLayers(m2)",
       {"checkAllLayers() minNotch rule with layer m1 will be skipped."}},
      {"every layer", "checkAllLayers()",
       {"Invalid spacing value 0", "checkAllLayers() minWidth rule with layer m2 will be skipped."}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    std::string said;
    // The count starts at 0, becomes -2 when the compiler refuses the rules and is otherwise what
    // the run returns, so a refusal cannot pass for a run with no findings.
    int markers = 0;
    {
      output_capture cap;
      const verify::rule_program* program =
          verify_rules::compile_rules_file(rules("tech.rul", "drcExtractRules(\n  " + r.body + "\n)\n"), cell);
      // Warnings can still be waiting at this point. Flushing them while the capture is open puts
      // them into the text examined below; flushed later they would be lost to this test.
      kwFlushWarning();
      said = cap.out() + cap.err();
      markers = program ? verify::run_rule_program(*program, cell) : -2;
    }
    EXPECT_EQ(markers, 3);
    std::vector<std::pair<verify::box, std::string>> got = cell.markers;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, found);
    for (const std::string& line : r.said) EXPECT_NE(said.find(line), std::string::npos) << said;
  }
  // A layer without properties makes no check; a derived layer is no
  // layer of the technology.
  std::string said;
  // Both files are compiled under one capture, and what they said is examined at the end. The
  // layer without properties only draws a warning and its rules run, finding nothing, while the
  // derived layer refuses the rules.
  int none = -2;
  const verify::rule_program* derived = nullptr;
  {
    output_capture cap;
    const verify::rule_program* program =
        verify_rules::compile_rules_file(rules("none.rul", "drcExtractRules(\n  checkLayer(cut)\n)\n"), cell);
    none = program ? verify::run_rule_program(*program, cell) : -2;
    derived = verify_rules::compile_rules_file(
        rules("derived.rul", "drcExtractRules(\n  x = geomOr(m1)\n  checkLayer(x)\n)\n"), cell);
    said = cap.out();
  }
  EXPECT_EQ(none, 0);
  EXPECT_EQ(derived, nullptr);
  for (const char* line : {"warn:   No layer property set for this checkLayer().", "     1. checkLayer(cut)",
                           "error:  Layer 'x' found in checkLayer() is not a raw graphics layer.",
                           "usage:  checkLayer(t_layer1 [t_layer2]) => t/nil"})
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
}

// No program is run in this test, so it is the compilation of checkPoint() that makes the
// directories.
TEST_F(RulesFiles, ACheckpointNamesADirectoryAndMakesIt) {
  // The two directories do not exist yet when the rules are compiled. The third path is a regular
  // file that stands in the way of a directory of that name.
  const std::string made = (folder / "made").string(), held = (folder / "held").string();
  const std::string plain = folder.write("plain", "x").string();
  // The variable holds the path, and the rules give the variable's name instead of a path. The
  // directory made must be the one the variable points to, which is checked at the end of the
  // test.
  setenv("KV_TEST_CHECKPOINT_HOME", held.c_str(), 1);
  struct row {
    std::string what, body;
    bool compiles;
    std::string said;
  };
  const row rows[] = {
      {"a directory made", "checkPoint(\"" + made + "\")", true, ""},
      {"a directory named by the environment", "checkPoint(\"KV_TEST_CHECKPOINT_HOME\")", true, ""},
      {"a file is no directory", "checkPoint(\"" + plain + "\")", false, "error:  File \"" + plain + "\" not a directory."},
      {"a number is no directory", "checkPoint(5)", false, "error:  checkPoint() requires string for driectory name."},
      {"no directory", "checkPoint()", false, "error:  Require input for checkPoint()."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    std::string said;
    const verify::rule_program* program = nullptr;
    {
      output_capture cap;
      program = verify_rules::compile_rules_file(rules("point.rul", "drcExtractRules(\n  " + r.body + "\n)\n"), cell);
      said = cap.out();
    }
    EXPECT_EQ(program != nullptr, r.compiles) << said;
    if (!r.said.empty()) {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
  }
  // The environment belongs to the process, so the variable is taken out again before the test
  // ends.
  unsetenv("KV_TEST_CHECKPOINT_HOME");
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_TRUE(std::filesystem::is_directory(held));
  // The refused row must leave the existing file alone and not replace it with a directory.
  EXPECT_TRUE(std::filesystem::is_regular_file(plain));
}

// The statements cover the modifiers of drc() widely, since a word that is listed wrongly would
// either fail to compile back or change the second listing. Markers and listings are both
// compared, as either could hide a difference in the other.
TEST_F(RulesFiles, AListingOfTheTasksReadsAsTheSameRules) {
  // Every statement assigned or a check of its own, so that the listing
  // names each layer; read back, it makes the same markers and lists
  // itself again.
  cell.layers["slant"] = {{{10000, 0}, {11000, 0}, {10500, 300}}};
  cell.layers["bridge"] = {rect(900, 100, 1500, 200)};
  // Eight assignments come first, so the checks are numbered from 9: \"4 <= sep < 5\" is statement
  // 10 and the one with both grows is 16, the numbers looked for below. Each assigned layer is
  // read by a later statement, directly or through another layer, and so stays in the program.
  const std::string body =
      "  wide = geomSize(m1 1)\n"
      "  both = geomOr(wide m2)\n"
      "  inner = geomAnd(cut m1)\n"
      "  ends = geomGetLength(m1 length <= 3)\n"
      "  grown = geomSize(ends 0.5 edges)\n"
      "  slanted = geomGetAngledEdge(slant 30 < angle < 31 fig)\n"
      "  over = geomGetEdge(bridge over m1 not_over inner)\n"
      "  near = geomOverlap(m1 both keep >= 1)\n"
      "  drc(both width < 14 \"narrow\")\n"
      "  drc(m1 4 <= sep < 5)\n"
      "  drc(m1 sep < 5 parallel fig)\n"
      "  drc(m1 m2 sep < 9 notParallel edgea)\n"
      "  drc(m1 width < 3 edge == 0.5)\n"
      "  drc(m1 sep < 5 length >= 2)\n"
      "  drc(m1 m2 sep < 9 lengtha < 4 lengthb <= 3)\n"
      "  drc(m1 m2 sep < 9 squareGrow = 0.2 normalGrow = 0.1 with_perp opposite raw app < 3 keep >= 2)\n"
      "  drc(m1 width < 3 only_perp edgea trapEdge shielded ignore < 4)\n"
      "  drc(m1 cut enc < 1 outside)\n"
      "  drc(m1 sep < 5 inside)\n"
      "  drc(m1 cut enc < 1)\n"
      "  drc(grown 1 < area <= 5)\n"
      "  drc(over width < 2)\n"
      "  drc(near area > 0)\n"
      "  saveDerived(slanted \"slant\")\n"
      "  offGrid(m1 0.3 0.2 \"off\")\n";
  // Returns the boxes of a run in sorted order and hands the listing back through its last
  // argument. A failed compilation gives an empty list and leaves the listing untouched, which the
  // check for an empty first list catches.
  auto listing_and_markers = [&](const std::string& name, const std::string& text, std::string& listing) {
    forget_and_clear();
    const verify::rule_program* program = nullptr;
    {
      output_capture cap;
      program = verify_rules::compile_rules_file(rules(name, text), cell);
    }
    EXPECT_NE(program, nullptr) << text;
    if (!program) return std::vector<verify::box>{};
    listing = verify::vcPrintTasks(*program, cell.units, 2);
    // The returned count is not used: the boxes on the cell say more, and sorting them makes the
    // comparison independent of the order in which the regrouped checks of the second listing run.
    verify::run_rule_program(*program, cell);
    std::vector<verify::box> boxes;
    for (const auto& [at, label] : cell.markers) boxes.push_back(at);
    std::sort(boxes.begin(), boxes.end());
    return boxes;
  };
  std::string first, second;
  const std::vector<verify::box> before = listing_and_markers("listed.rul", "drcExtractRules(\n" + body + ")\n", first);
  // Technology layers are listed in quotes and derived ones bare. The quoted form is accepted as a
  // layer name when the listing is read back, which the table of operators checks with drc(\"m1\"
  // width < 4).
  EXPECT_NE(first.find("      wide = geomSize( \"m1\" 1 )\n"), std::string::npos) << first;
  EXPECT_NE(first.find("      drc( \"m1\" 4 <= sep < 5 ) /* 10 */\n"), std::string::npos) << first;
  EXPECT_NE(first.find("      slanted = geomGetAngledEdge( \"slant\" 30 < angle < 31 mode1 fig )\n"), std::string::npos)
      << first;
  EXPECT_NE(first.find("     offGrid( \"m1\" 0.3 0.2 \"off\" )\n"), std::string::npos) << first;
  // A one-sided range is listed in the form bound first, so \"keep >= 2\" comes back as \"2 <=
  // keep\". The order of the two grows is kept, because the first one given leads.
  EXPECT_NE(first.find("      drc( \"m1\" \"m2\" sep < 9 squareGrow = 0.2 normalGrow = 0.1 with_perp opposite raw "
                       "app < 3 2 <= keep ) /* 16 */\n"),
            std::string::npos)
      << first;
  const std::vector<verify::box> after = listing_and_markers("relisted.rul", "drcExtractRules(\n" + first + ")\n", second);
  // Two empty lists would also compare equal, so the first run has to have found something for the
  // comparison to mean anything.
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  // The checks a task's chain holds are listed together, so that read back
  // they are counted as statements in that order; the rest is the same.
  EXPECT_EQ(unnumbered(second), unnumbered(first));
  // The overlap words are listed by their short names.
  std::string overlaps;
  listing_and_markers("overlaps.rul", "drcExtractRules( drc(m1 m2 sep < 1 globalOverlap localOverlap) )\n", overlaps);
  EXPECT_NE(overlaps.find("sep < 1 globalOvlp localOvlp ) /* 1 */"), std::string::npos) << overlaps;
}

// The compiler accepts the union of an edge layer and a layer of figures, and the conflict shows
// when the run comes to it. The run then returns -1, which callers must tell apart from a count of
// markers.
TEST_F(RulesFiles, EdgesAndFiguresTogetherStopTheRun) {
  // The first check would mark m1's narrow bar; the union of edges and
  // figures that follows cannot be measured, so the run writes nothing.
  cell.layers["slant"] = {{{8000, 0}, {9000, 0}, {9000, 1000}}};
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(
      rules("mixed.rul",
            "drcExtractRules(\n  drc(m1 width < 4)\n  drc(geomOr(geomGetNon90(slant) m1) area > 0)\n)\n"),
      cell);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(verify::run_rule_program(*program, cell), -1);
  // The narrow bar would be found by the first statement, so an empty list shows that findings
  // made before the failure are not left on the cell.
  EXPECT_TRUE(cell.markers.empty());
  const std::string said = cap.out() + cap.err();
  EXPECT_NE(said.find("Requested drc layers are not of the same type"), std::string::npos) << said;
}

// A vertex is off the grid when either of its coordinates is no multiple of it. With a grid of 2
// the bar's corners at y 3 are off and all the others of m1 lie on even coordinates.
TEST_F(RulesFiles, VerticesOffTheirGrid) {
  // In hundredths: m1 is a bar of 10 x 3 and a square of 10 x 10 at x 14;
  // lap a square of 10 with a square of 5 drawn inside it and a bar of
  // 3 x 10 over its right side, from 9.5 to 12.5.
  cell.layers["lap"] = {rect(0, 2000, 1000, 3000), rect(250, 2250, 750, 2750), rect(950, 2000, 1250, 3000)};
  struct row {
    std::string what, body;
    int markers;  // -1: the rules do not compile
    // Rows that do not look at the stored values leave both at 0, and the loop then skips the
    // comparison.
    int32_t grid = 0, size = 0;  // the task's, in hundredths (0: not looked at)
    std::string said = "";
  };
  // The grid of -0.025 is -2.5 internal units and is stored as -3. Measured by its size of 3, the
  // coordinates 0, 300 and 2400 are multiples and 1000 and 1400 are not. That leaves two corners
  // of the bar and three of the square off the grid, five in all.
  const row rows[] = {
      {"every corner of m1 on a grid of 1", "offGrid(m1 1)", 0, 100, 100},
      {"the bar's upper corners off a grid of 2", "offGrid(m1 2)", 2, 200, 100},
      {"a negative grid measures as its size", "offGrid(m1 -2)", 2, -200, 100},
      {"a grid of 0 finds nothing", "offGrid(m1 0)", 0, 0, 100},
      {"a grid is rounded half away from zero", "offGrid(m1 -0.025)", 5, -3, 100},
      {"the union's corners: the bar's outer two", "offGrid(lap 1)", 2},
      {"as drawn, the hidden square's and the bar's four each", "offGrid(lap 1 raw)", 8},
      {"a size of its own", "offGrid(m1 2 0.5)", 2, 200, 50},
      {"a group's members", "offGrid(geomCat(m1 lap) 1)", 2},
      {"without a grid", "offGrid(m1)", -1, 0, 0, "error:  offGrid() requires number."},
      {"a grid that is no number", "offGrid(m1 \"x\")", -1, 0, 0, "error:  offGrid() requires number."},
      {"an unknown word", "offGrid(m1 1 wide)", -1, 0, 0, "error:  Unknown input wide found in offGrid()."},
      {"a list among the options", "offGrid(m1 1 (1 2))", -1, 0, 0, "error:  Unknown input (1 2) found in offGrid()."},
      {"without inputs", "offGrid()", -1, 0, 0, "error:  Require input for offGrid().\n     1. offGrid()"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string path = rules("grid.rul", "drcExtractRules(\n  " + r.body + "\n)\n");
    // As in the table of operators, each row's file gets its own modification time, so the shared
    // name does not bring back the program of the row before.
    struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800 + long(&r - rows), 0}};
    utimensat(AT_FDCWD, path.c_str(), later, 0);
    cell.markers.clear();
    std::string out;
    const verify::rule_program* program = nullptr;
    {
      output_capture cap;
      program = verify_rules::compile_rules_file(path, cell);
      out = cap.out();
    }
    if (!r.said.empty()) EXPECT_NE(out.find(r.said), std::string::npos) << out;
    if (r.markers < 0) {
      EXPECT_EQ(program, nullptr);
      continue;
    }
    ASSERT_NE(program, nullptr) << out;
    // Each of these statements must make a single task, also when it is given a group or the raw
    // option. The checks below can then take the first task without searching.
    ASSERT_EQ(program->tasks.size(), 1u);
    // The size decides whether the stored values are compared and not the grid, because 0 is a
    // grid that one row really uses. The size is never 0 in the rows that ask for the comparison.
    if (r.size) {
      EXPECT_EQ(program->tasks[0].amount, r.grid);
      EXPECT_EQ(program->tasks[0].marker_size, r.size);
    }
    EXPECT_EQ(verify::run_rule_program(*program, cell), r.markers);
    // The value returned and the markers on the cell are counted separately, so a run that reports
    // findings without writing them would fail.
    EXPECT_EQ(cell.markers.size(), size_t(r.markers));
  }
  // The markers: squares of the size on the vertices, the label the rules'
  // own or else the call.
  const std::string path = rules("grid_marks.rul", "drcExtractRules(\n  offGrid(m1 2 0.5 \"top\") offGrid(m1 2)\n)\n");
  cell.markers.clear();
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
  ASSERT_NE(program, nullptr) << cap.out();
  EXPECT_EQ(verify::run_rule_program(*program, cell), 4);
  // A marker is centred on its vertex. The size of 0.5 is 50 internal units, so the box reaches 25
  // each way from (0, 300); without a size it is 1 unit and reaches 50.
  const std::vector<std::pair<verify::box, std::string>> expected = {
      {{-25, 275, 25, 325}, "top"},
      {{975, 275, 1025, 325}, "top"},
      {{-50, 250, 50, 350}, "offGrid(m1 2)"},
      {{950, 250, 1050, 350}, "offGrid(m1 2)"},
  };
  EXPECT_EQ(cell.markers, expected);
}

// A union taken straight from another unnamed union gives the same area as one union of all the
// layers, and one task is saved. The figures found must be the same three however the rules were
// written.
TEST_F(RulesFiles, AUnionOfAUnionAndALayerIsOneUnion) {
  // m1's two rectangles hold the cuts; m2 is apart: three figures.
  struct row {
    std::string body;
    size_t tasks;
  };
  // In the first row the two unions become one, which with the check makes two tasks. In the
  // second a computed layer is the other input and the unions stay apart, and in the third the
  // inner union has a name, so both keep their tasks.
  const row rows[] = {
      {"drc(geomOr(geomOr(m1 m2) cut) area > 0)", 2},
      {"drc(geomOr(geomOr(m1 m2) geomAnd(m1 cut)) area > 0)", 4},
      {"both = geomOr(m1 m2) drc(geomOr(both cut) area > 0)", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.body);
    std::string path = rules("unions.rul", "drcExtractRules(\n  " + r.body + "\n)\n");
    struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800 + long(&r - rows), 0}};
    utimensat(AT_FDCWD, path.c_str(), later, 0);
    cell.markers.clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
    ASSERT_NE(program, nullptr) << cap.out();
    // The releases are left out of the count, since their number depends on how many derived
    // layers there are to free and not on how the unions were joined.
    EXPECT_EQ(size_t(std::count_if(program->tasks.begin(), program->tasks.end(),
                                   [](const verify::task& t) { return t.kind != verify::task_kind::release; })),
              r.tasks);
    EXPECT_EQ(verify::run_rule_program(*program, cell), 3);
  }
}

// The figures are far enough apart for each pair to be judged by itself, and the count of markers
// then tells how many of the six were selected. An exclusive selection must give the rest: 1
// inside and 5 not inside, 3 outside and 3 not outside.
TEST_F(RulesFiles, FiguresChosenByTheirRelationToASecondLayer) {
  struct row {
    std::string what, body;
    int markers;       // -1: the rules do not compile
    std::string said;  // a line the compiler prints
  };
  // ra: six squares; rb: the figures they meet.  ra1 lies in rb1 and
  // shares two sides with it; ra2 butts rb2; ra3 is half over rb3; ra4
  // meets rb4 at a corner only; ra5 holds rb5 and rb6; ra6 is apart.
  cell.layers["ra"] = {rect(0, 0, 100, 100),       rect(300, 0, 500, 200),   rect(700, 0, 800, 100),
                       rect(1000, 0, 1100, 100),   rect(1300, 0, 1600, 300), rect(2000, 0, 2100, 100)};
  // Taken with ra above, the counts can be followed by name. Outside are ra2, ra4 and ra6, and
  // avoiding is ra6 alone, since the other two touch. Overlapping are ra1, ra3 and ra5, and keep
  // == 2 leaves ra5, the one that meets two figures.
  cell.layers["rb"] = {rect(0, 0, 200, 200),     rect(500, 0, 600, 100),     rect(750, 50, 850, 150),
                       rect(1100, 100, 1200, 200), rect(1350, 50, 1400, 100), rect(1500, 150, 1550, 250)};
  // The names a and c stand for connected copies of m1 and cut. Each m1 figure holds one cut on
  // its own net, so sameNet keeps both figures and diffNet none.
  const std::string connect = "a = geomAnd(m1 m1) c = geomAnd(cut cut) geomConnect(via(c a)) ";
  // The words a relation takes differ: one ignores a surplus input with a warning, another refuses
  // it. The expected count is that of the rules as they run after the warning, so an ignored
  // option shows as an unchanged result.
  const row rows[] = {
      {"inside", "drc(geomInside(ra rb) area > 0)", 1, ""},
      {"not inside", "drc(geomInside(ra rb exclusive) area > 0)", 5, ""},
      {"outside: a corner or a side touching is outside", "drc(geomOutside(ra rb) area > 0)", 3, ""},
      {"not outside", "drc(geomOutside(ra rb exclusive) area > 0)", 3, ""},
      {"avoiding: touching is not", "drc(geomAvoiding(ra rb) area > 0)", 1, ""},
      {"straddling", "drc(geomStraddle(ra rb) area > 0)", 2, ""},
      {"enclosing", "drc(geomEnclose(ra rb) area > 0)", 1, ""},
      {"enclosing more than one", "drc(geomEnclose(ra rb keep > 1) area > 0)", 1, ""},
      {"enclosing more than two", "drc(geomEnclose(ra rb keep > 2) area > 0)", 0, ""},
      {"ignoring those that enclose more than one", "drc(geomEnclose(ra rb ignore > 1) area > 0)", 0, ""},
      {"butting", "drc(geomButting(ra rb) area > 0)", 1, ""},
      {"coincident", "drc(geomCoincident(ra rb) area > 0)", 1, ""},
      {"overlapping", "drc(geomOverlap(ra rb) area > 0)", 3, ""},
      {"overlapping two", "drc(geomOverlap(ra rb keep == 2) area > 0)", 1, ""},
      {"overlapping one or two", "drc(geomOverlap(ra rb 1 <= keep < 3) area > 0)", 3, ""},
      {"butting or coincident", "drc(geomButtOrCoin(ra rb) area > 0)", 2, ""},
      {"butting or overlapping", "drc(geomButtOrOver(ra rb) area > 0)", 4, ""},
      {"butting only", "drc(geomButtOnly(ra rb) area > 0)", 1, ""},
      {"coincident only", "drc(geomCoinOnly(ra rb) area > 0)", 1, ""},
      // Each cut is on the net of the m1 figure round it.
      {"enclosing on the same net", connect + "drc(geomEnclose(a c sameNet) area > 0)", 2, ""},
      {"enclosing on another net", connect + "drc(geomEnclose(a c diffNet) area > 0)", 0, ""},
      {"a group's figures are on its members' nets",
       "a = geomAnd(m1 m1) b = geomAnd(m2 m2) c = geomAnd(cut cut) geomConnect(via(c a b)) "
       "drc(geomEnclose(geomCat(a b) c sameNet) area > 0)",
       2, ""},
      {"a second connection option is ignored", connect + "drc(geomEnclose(a c sameNet diffNet) area > 0)", 2,
       "warn:   Connection option has already been given for this geomEnclose() command; diffNet ignored."},
      {"a connection option needs connected layers", "drc(geomEnclose(ra rb sameNet) area > 0)", -1,
       "error:  Layer 'ra' must be connected."},
      {"inside takes a connection option of layers without nets", "drc(geomInside(ra rb sameNet) area > 0)", 0, ""},
      {"a count that is not whole", "drc(geomEnclose(ra rb keep > 1.5) area > 0)", 1,
       "warn:   Note: the count specified in geomEnclose()is not an integer. Processing wll continue."},
      {"a limit of another keyword", "drc(geomEnclose(ra rb sep < 2) area > 0)", -1,
       "error:  The limit can be either keep or ignore in geomEnclose() command."},
      {"an unknown option", "drc(geomOverlap(ra rb \"many\") area > 0)", -1,
       "error:  Unknown option \"many\" found in this geomOverlap()."},
      {"an unknown symbol", "drc(geomInside(ra rb wide) area > 0)", -1, "error:  Unknown symbol (wide)."},
      {"an unknown input of inside", "drc(geomInside(ra rb 3) area > 0)", -1,
       "error:  Unknown input 3 found in this geomInside()."},
      {"outside reads only exclusive", "drc(geomOutside(ra rb 3) area > 0)", 3,
       "warn:   Unexpected input (3) found in geomOutside() is ignored."},
      {"avoiding knows no net", "drc(geomAvoiding(ra rb sameNet) area > 0)", -1, "error:  Unknown symbol (sameNet)."},
      {"a relation needs a second layer", "drc(geomOverlap(ra) area > 0)", -1, "error:  Require input for geomOverlap()."},
      {"a selection keeps its layer's nets", connect + "drcAntenna(geomOverlap(a c) gate(a) antenna(a))", 2, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string path = rules("relations.rul", "drcExtractRules(\n  " + r.body + "\n)\n");
    // The index of the row is added to the time, so the rewritten file counts as changed in every
    // row without forgetting the cache.
    struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800 + long(&r - rows), 0}};
    utimensat(AT_FDCWD, path.c_str(), later, 0);
    cell.markers.clear();
    compiled_and_run(path, r.markers, r.said);
  }
}

}  // namespace

namespace {

// The abstract rules check a route layer built from m1 on the nets the
// connectivity gives it: alone, against a wire layer, or not at all when
// the statement is wrong, which the compiler says with the usage.
TEST_F(RulesFiles, FiguresChosenByPurposeAndByText) {
  // Purposes, levels and texts are properties of drawn shapes, so these selections are made from
  // technology layers. A derived layer keeps no purposes and is refused.
  struct row {
    std::string what, body;
    int markers;       // -1: the rules do not compile
    std::string said;  // a line the compiler prints
  };
  // Rows save the selection instead of checking it, so the number of markers is the number of
  // figures selected. The group with two purposes finds both m1 pins and the m2 shape on net,
  // three in all.
  const row rows[] = {
      {"the figures of a purpose on every level", "saveDerived(geomGetPurpose(m1 \"pin\"))", 2, ""},
      {"the figures of a purpose on the levels given", "saveDerived(geomGetPurpose(m1 \"pin\" 1 1))", 1, ""},
      {"the figures of a list of purposes", "saveDerived(geomGetPurpose(geomCat(m1 m2) (\"pin\" \"net\")))", 3, ""},
      {"a purpose as a value", "p = \"net\" saveDerived(geomGetPurpose(m2 p))", 1, ""},
      {"reversed levels", "saveDerived(geomGetPurpose(m1 \"pin\" 3 1))", -1,
       "error:  Hierarchy levels are reversed in geomGetPurpose()."},
      {"one level", "saveDerived(geomGetPurpose(m1 \"pin\" 1))", -1, "error:  Illegal levels found in geomGetPurpose()."},
      {"levels that are not whole numbers", "saveDerived(geomGetPurpose(m1 \"pin\" 1 2.5))", -1,
       "error:  Illegal levels found in geomGetPurpose()."},
      {"a level beyond 16 bits", "saveDerived(geomGetPurpose(m1 \"pin\" 0 2000000000))", -1,
       "error:  Illegal levels found in geomGetPurpose()."},
      {"a purpose the technology lacks", "saveDerived(geomGetPurpose(m1 \"fill\"))", -1,
       "error:  Unknown purpose \"fill\" found in geomGetPurpose()."},
      {"no purpose", "saveDerived(geomGetPurpose(m1))", -1, "error:  Purpose string is required in geomGetPurpose()."},
      {"a derived layer has no purposes", "x = geomOr(m1) saveDerived(geomGetPurpose(x \"pin\"))", -1,
       "error:  geomGetPurpose() requires graphics database layer; layer x is not."},
      // The text VDD lies within m1's first figure, GND on the second's
      // boundary; both are texts of m2.
      {"the figures that carry a text", "saveDerived(geomGetTexted(m1 m2 \"VDD\"))", 1, ""},
      {"a text on the boundary is carried", "saveDerived(geomGetTexted(m1 m2 \"GND\"))", 1, ""},
      {"the figures that carry any of the texts", "saveDerived(geomGetTexted(m1 m2 \"VDD\" \"GND\"))", 2, ""},
      {"the figures that carry none of the texts", "saveDerived(geomGetUnTexted(m1 m2 \"VDD\"))", 1, ""},
      {"a text of another layer is not the text layer's", "saveDerived(geomGetTexted(m1 cut \"VDD\"))", 0, ""},
      {"a text nobody wrote", "saveDerived(geomGetUnTexted(m1 m2 \"CLK\"))", 2, ""},
      {"no texts", "saveDerived(geomGetTexted(m1 m2))", -1, "error:  Require text string in geomGetTexted()."},
      {"a number after a text", "saveDerived(geomGetTexted(m1 m2 \"VDD\" 5))", -1,
       "error:  Expecting text string in the geomGetTexted() command; instead of 5."},
      {"no text layer", "saveDerived(geomGetUnTexted(m1))", -1, "error:  Require input for geomGetUnTexted()."},
  };
  // Purposes outside this list are unknown to the technology and refuse the rules, which the row
  // with \"fill\" relies on.
  cell.purpose_names = {"drawing", "pin", "net"};
  // The key is the layer, the purpose and the level of the hierarchy the shape is drawn on. A
  // selection with the levels 1 and 1 takes the shape of the next entry and leaves this one, which
  // is on level 0.
  cell.purpose_layers[{"m1", "pin", 0}] = {rect(0, 0, 100, 100)};
  cell.purpose_layers[{"m1", "pin", 1}] = {rect(2000, 0, 2100, 100)};
  // This pin lies on level 21. The row that gives no levels expects two figures, so this one is
  // beyond the levels taken by default.
  cell.purpose_layers[{"m1", "pin", 21}] = {rect(2200, 0, 2300, 100)};
  cell.purpose_layers[{"m2", "net", 0}] = {rect(0, 600, 100, 700)};
  // VDD lies at x 5, y 1.5 inside the bar, and GND at x 24 on the right side of the square. The
  // texts belong to m2, so the same words looked up on cut are not found.
  cell.layer_texts["m2"] = {{"VDD", {500, 150}}, {"GND", {2400, 500}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    compiled_and_run(rules("chosen.rul", "drcExtractRules(\n  " + r.body + "\n)\n"), r.markers, r.said);
  }
}

// The listing distinguishes how an input was given: a technology layer to select from is quoted,
// while the layer that carries the texts is listed bare even when it is of the technology.
TEST_F(RulesFiles, SelectionsByPurposeAndByTextListBackAsTheSameRules) {
  cell.purpose_names = {"drawing", "pin"};
  const std::string listing = listing_of(
      "listed.rul",
      "drcExtractRules(\n a = geomGetPurpose(m1 (\"pin\" \"drawing\"))\n b = geomGetPurpose(geomCat(m1 m2) \"pin\" 0 2)\n"
      " c = geomGetTexted(m1 m2 \"VDD\" \"GND\")\n d = geomGetUnTexted(a cut \"VDD\")\n"
      " e = geomOr(a b c d)\n saveDerived(e)\n)\n");
  EXPECT_NE(listing.find(";# 1\n      a = geomGetPurpose( \"m1\" ( \"pin\" \"drawing\" ) )\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("      b = geomGetPurpose( geomCat( \"m1\" \"m2\" ) \"pin\" 0 2 )\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("     c = geomGetTexted( \"m1\" m2 \"VDD\" \"GND\" )\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("     d = geomGetUnTexted( a cut \"VDD\" )\n"), std::string::npos) << listing;
  // The listings are compared with their statement numbers. No statement was dropped or regrouped
  // here, so the listing read back is numbered as the rules were.
  EXPECT_EQ(relisted(listing), listing);
}

// The route takes its figures from m1 and its nets from a, so the distances are those of the bar
// and the square. The bounds 4 and 5 around the gap of 4 tell a strict comparison from one that
// includes the bound.
TEST_F(RulesFiles, ARouteLayerOfTheAbstractRulesIsChecked) {
  cell.layers["poly"] = {rect(0, 2000, 100, 2100)};
  struct row {
    std::string what, statements, labels, said;
  };
  // Errors and warnings are followed by the echo of the statement and by this line, and some rows
  // match all three as one piece of text, which fixes their order too.
  const std::string usage = "usage:  testRoute(L_route [L_layer] <drc options>) => t/nil\n";
  // A dash in place of the labels stands for rules that must be refused, since an empty string
  // already means rules that run and find nothing. The question marks are escaped because two of
  // them followed by a quote form a trigraph. Against the wire layer, sep < 4 finds the bar 3
  // below m2, and sep < 5 the square 4 beside it as well.
  const row rows[] = {
      {"the gap between the route's two figures", "testRoute(r sep < 5 \"gap\")", "gap", ""},
      {"a gap at the bound is no finding", "testRoute(r sep < 4 \"gap\")", "", ""},
      {"the narrow figure", "testRoute(r width < 4 \"thin\")", "thin", ""},
      {"against a wire layer", "testRoute(r b sep < 4 \"near\")", "near", ""},
      {"against a wire layer, both figures near", "testRoute(r b sep < 5 \"near\")", "near near", ""},
      {"the label defaults to the statement", "testRoute(r width < 4)", "testRoute(r (width < 4))", ""},
      {"raw on a route layer does nothing", "testRoute(r width < 4 raw \"thin\")", "thin",
       "warn:   The raw option is being used with derived layers. The raw option will have no effect.\n"
       "     6. testRoute(r (width < 4) raw \"thin\")\n" + usage},
      {"a technology layer is no route layer", "testRoute(m1 sep < 5)", "-",
       "error:  Layer m1 is not a route layer.\n"},
      {"a group is no single route layer", "testRoute(geomCat(r m1) sep < 5)", "-",
       "error:  Single route layer is expected in testRoute().\n"},
      {"the wire layer is single", "testRoute(r geomCat(m1 m2) sep < 5)", "-",
       "error:  Single wire layer is expected in testRoute().\n"},
      {"the wire layer is connected", "testRoute(r poly sep < 5)", "-", "error:  Layer poly is not connected.\n"},
      {"neither a relation nor a layer", "testRoute(r 5 opposite)", "-",
       "error:  The keyword '\?\?\?' is not a legal drc function.\n"},
      {"an unknown modifier", "testRoute(r sep < 5 7)", "-",
       "error:  Unknown modifier found in testRoute().\n"},
      {"no inputs", "testRoute()", "-", "error:  Require inputs for testRoute().\n     6. testRoute()\n" + usage},
      {"a drc without inputs", "drc()", "-", "error:  Require inputs for drc().\n     6. drc()\n"},
      {"a route of an unconnected layer", "q = buildRoute(m1 poly) testRoute(q sep < 5)", "-",
       "error:  Layer poly is not connected.\n"},
      {"a route of a derived layer", "w = geomOr(m1) q = buildRoute(w a)", "-",
       "error:  Layer w is not a graphics layer.\n"},
      // Each cut joins the route figure it lies in: the overlaps are on one
      // net each.
      {"the route over the cuts", "testRouteOverlap(r c \"over\")", "over over", ""},
      {"over the cuts on their nets", "testRouteOverlap(r c sameNet \"over\")", "over over", ""},
      {"over the cuts across nets", "testRouteOverlap(r c diffNet \"over\")", "", ""},
      {"no overlap of the route and M2", "testRouteOverlap(r b \"over\")", "", ""},
      {"an overlap without its second layer", "testRouteOverlap(r)", "-",
       "error:  Require input for testRouteOverlap().\n     6. testRouteOverlap(r)\n"
       "usage:  testRouteOverlap(L_route L_layer [sameNet/diffNet] [t_label]) => t/nil\n"},
      {"an overlap takes no relation", "testRouteOverlap(r c sep < 1)", "-",
       "error:  Illegal modifier found in testRouteOverlap().\n"},
      {"an overlap of a technology layer", "testRouteOverlap(m1 c)", "-", "error:  Layer m1 is not a route layer.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    output_capture cap;
    // Three copies, the connectivity and the route are five statements, so the statement under
    // test is number 6 in each echo.
    const std::string text = "abgenRules(\n  a = geomOr(m1) b = geomOr(m2) c = geomOr(cut) geomConnect(via(c a b))\n  r = buildRoute(m1 a)\n  " + r.statements + "\n)\n";
    const verify::rule_program* program = verify_rules::compile_rules_file(rules("route.rul", text), cell);
    const std::string said = cap.out() + cap.err();
    EXPECT_NE(said.find("Parsing abgenRules of"), std::string::npos) << said;
    if (!r.said.empty()) {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
    // Whether the rules must be refused is decided before the run, and such a row ends here. For
    // the others the program is required to exist before it is used.
    if (r.labels == "-") {
      EXPECT_EQ(program, nullptr) << said;
      continue;
    }
    ASSERT_NE(program, nullptr) << said;
    verify::run_rule_program(*program, cell);
    EXPECT_EQ(labels_of(cell.markers), r.labels);
  }
  // An overlap's marker is the piece the two figures share.
  forget_and_clear();
  run_rules("over.rul", "abgenRules( a = geomOr(m1) c = geomOr(cut) geomConnect(via(c a)) r = buildRoute(m1 a) "
                        "testRouteOverlap(r c \"over\") )\n");
  std::vector<verify::box> at;
  for (const auto& m : cell.markers) at.push_back(m.first);
  std::sort(at.begin(), at.end());
  // The bar and the square hold the two cuts completely, so the shared pieces are the cuts
  // themselves.
  EXPECT_EQ(at, (std::vector<verify::box>{{100, 100, 200, 200}, {1400, 500, 1500, 600}}));
}

// A word that belongs to the other kind of block is warned of and makes no task, and the
// statements around it still compile. Each file ends with an ordinary spacing check whose single
// marker shows that the rest of the rules ran.
TEST_F(RulesFiles, EachBlockRefusesTheWordsOfTheOther) {
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(
      rules("where.rul", "drcExtractRules( r = buildRoute(m1 m1) testRoute(m1 sep < 5) drc(m1 sep < 5 \"gap\") )\n"), cell);
  ASSERT_NE(program, nullptr) << cap.out();
  EXPECT_NE(cap.out().find("*WARNING* buildRoute() - This can only be used inside the 'abgenRules' command."),
            std::string::npos)
      << cap.out();
  EXPECT_NE(cap.out().find("*WARNING* testRoute() - This can only be used inside the 'abgenRules' command."),
            std::string::npos)
      << cap.out();
  verify::run_rule_program(*program, cell);
  // One marker labelled gap means that testRoute(), which has the same bound on the same layer,
  // added nothing.
  EXPECT_EQ(labels_of(cell.markers), "gap");
  // What belongs to the verification rules only is refused in the abstract
  // rules, which go on without it.
  forget_and_clear();
  // A second capture keeps the messages of this file apart from those of the first, so a warning
  // found here cannot come from the compilation above.
  output_capture quiet;
  program = verify_rules::compile_rules_file(
      rules("abstract.rul", "abgenRules( e = geomGetEdge(m1 over m2) drcAntenna(m1 antenna(m1)) drc(m1 sep < 5 \"gap\") )\n"),
      cell);
  ASSERT_NE(program, nullptr) << quiet.out();
  for (const char* fn : {"geomGetEdge()", "drcAntenna()"})
    EXPECT_NE(quiet.out().find(std::string("*WARNING* ") + fn + " - This can only be used inside the 'drcExtractRules' command."),
              std::string::npos)
        << quiet.out();
  verify::run_rule_program(*program, cell);
  EXPECT_EQ(labels_of(cell.markers), "gap");
}

// The statements are checked one by one in the first listing before the whole is compared, so a
// failure shows which of them was listed wrongly.
TEST_F(RulesFiles, ARouteCheckIsListedAsTheSameRule) {
  forget_and_clear();
  const std::string text =
      "abgenRules(\n  a = geomOr(m1) b = geomOr(m2) c = geomOr(cut) geomConnect(via(c a b))\n  r = buildRoute(m1 a)\n"
      "  testRoute(r b sep < 4.5 normalGrow = 0.1 opposite \"near\")\n"
      "  testRouteOverlap(r c diffNet \"across\")\n)\n";
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(rules("listed.rul", text), cell);
  ASSERT_NE(program, nullptr) << cap.out();
  const std::string listing = verify::vcPrintTasks(*program, cell.units, 2);
  EXPECT_NE(listing.find("      r = buildRoute( \"m1\" a )\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("      testRoute( r b sep < 4.5 normalGrow = 0.1 opposite \"near\" ) /* 6 */\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("      testRouteOverlap( r c diffNet \"across\" ) /* 7 */\n"), std::string::npos) << listing;
  // Read back, the listing compiles to the same listing.
  forget_and_clear();
  // The connectivity is listed in its place, before the route.
  EXPECT_NE(listing.find(";# 4\n        geomConnect(\n            via( c a b )\n        )\n;# 5\n"), std::string::npos)
      << listing;
  // The listing is wrapped in abgenRules and not passed to relisted(), whose drcExtractRules block
  // would only warn of the route statements. The numbers are compared as well, because all seven
  // statements are kept in their order.
  program = verify_rules::compile_rules_file(rules("relisted.rul", "abgenRules(\n" + listing + ")\n"), cell);
  ASSERT_NE(program, nullptr) << cap.out();
  EXPECT_EQ(verify::vcPrintTasks(*program, cell.units, 2), listing);
}


// The properties are stored while the rules compile: none of the programs in this test is run. A
// statement with a faulty pair must store nothing at all, not even the pairs before the fault.
TEST_F(RulesFiles, TheAbstractsPairListsBecomePropertiesOfTheCell) {
  const std::string weak_usage = "usage:  weakConnect( (t_layer1 f_resistance) ... ) => t/nil\n";
  const std::string via_usage = "usage:  viaGen( (t_cutLayer t_masterName) ... ) => t/nil\n";
  struct row {
    std::string what, statements;
    std::string property, value;  // the property set, or none
    std::string said;             // what the compiler said, in order
    // Defaults to true, so the rows that are refused say so explicitly at their end.
    bool compiles = true;
  };
  // The two statements treat faults differently. weakConnect() stops at the first bad pair, so its
  // message is followed at once by the echo although a later pair is faulty too. viaGen() reports
  // both of its bad pairs before the echo. The matched texts run across those lines, so an extra
  // message between them would fail the row.
  const row rows[] = {
      {"resistances of two layers", "weakConnect((m1 0.5) (m2 0.4))", "weakConnect", "((m1 0.5) (m2 0.4))", ""},
      {"a via master of a cut", "viaGen((cut \"VIA1\"))", "viaGen", "((cut \"VIA1\"))", ""},
      {"a layer alone is no pair", "weakConnect(m1)", "", "",
       "error:  Unknown input - m1; require layer resistance pair list for weakConnect().\n"
       "     2. weakConnect(m1)\n" + weak_usage, false},
      {"nothing after a bad pair is read", "weakConnect((m1 0.5) m2 (zz \"x\"))", "", "",
       "error:  Unknown input - m2; require layer resistance pair list for weakConnect().\n"
       "     2. weakConnect((m1 0.5) m2 (zz \"x\"))\n", false},
      {"the via pairs are all read", "viaGen(cut (cut 12))", "", "",
       "error:  Unknown input - cut; require cutLayer masterName per list for viaGen().\n"
       "error:  Unknown input - 12; require the via master name for viaGen().\n"
       "     2. viaGen(cut (cut 12))\n" + via_usage, false},
      {"a resistance that is no number", "weakConnect((m1 \"high\"))", "", "",
       "error:  Unknown input - \"high\"; require resistance value for weakConnect().\n", false},
      {"a derived layer is not as drawn", "weakConnect((a 0.5))", "", "",
       "error:  Layer a found in weakConnect() is not a raw graphics layer.\n", false},
      {"a layer the cell lacks", "viaGen((zz \"V\"))", "", "",
       "error:  Layer zz found in viaGen() is not a raw graphics layer.\n", false},
      {"no pairs", "weakConnect()", "", "",
       "error:  Require inputs for weakConnect().\n     2. weakConnect()\n" + weak_usage, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    // Stored properties are kept on the cell and are not touched by forget_and_clear(), so the
    // property of an earlier row would be found again without this.
    cell.stored_properties.clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(
        rules("pairs.rul", "abgenRules(\n  a = geomOr(m1)\n  " + r.statements + "\n)\n"), cell);
    const std::string said = cap.out() + cap.err();
    EXPECT_EQ(program != nullptr, r.compiles) << said;
    if (!r.said.empty()) {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
    // The expected map has one entry or none, and whole maps are compared, so a property stored
    // under a wrong name would fail as well as one that is not stored.
    std::map<std::string, std::string> expected;
    if (!r.property.empty()) expected[r.property] = r.value;
    EXPECT_EQ(cell.stored_properties, expected);
  }
  // The statement is listed as written, and the listing sets the property
  // again.
  {
    const std::string listing =
        listing_of("listed.rul", "abgenRules( weakConnect((m1 0.5) (m2 0.4)) viaGen((cut \"VIA1\")) )\n");
    // The whole listing is compared because the statements are printed as they were written,
    // without the blanks that other statements get inside their brackets.
    EXPECT_EQ(listing, ";# 1\n      weakConnect((m1 0.5) (m2 0.4))\n;# 2\n      viaGen((cut \"VIA1\"))\n");
    cell.stored_properties.clear();
    ASSERT_NE(verify_rules::compile_rules_file(rules("relisted.rul", "abgenRules(\n" + listing + ")\n"), cell), nullptr);
    // The properties were emptied before the listing was compiled, so both entries come from the
    // statements read back.
    EXPECT_EQ(cell.stored_properties.size(), 2u);
  }
  // Without a cell nothing is kept and the statement is echoed; a cell that
  // will not take the property stops the rules.
  {
    forget_and_clear();
    cell.stored_properties.clear();
    // The cell refuses nothing here, it is merely absent, and that is only a warning: the program
    // is returned and the property is dropped.
    cell.cell_present = false;
    output_capture lost;
    EXPECT_NE(verify_rules::compile_rules_file(rules("none.rul", "abgenRules( weakConnect((m1 0.5)) )\n"), cell), nullptr);
    EXPECT_NE(lost.out().find("warn:   Invalid cellview id; weakConnect property not saved.\n"
                              "     1. weakConnect((m1 0.5))\n" + weak_usage),
              std::string::npos)
        << lost.out();
    EXPECT_TRUE(cell.stored_properties.empty());
  }
  {
    forget_and_clear();
    cell.cell_present = true;
    // A cell that is present but refuses the property is an error, unlike the absent one above,
    // and no program is returned. The flag is taken back at the end of the block, as the loop
    // below uses the same cell.
    cell.refuses_properties = true;
    output_capture refused;
    EXPECT_EQ(verify_rules::compile_rules_file(rules("refused.rul", "abgenRules( viaGen((cut \"V\")) )\n"), cell), nullptr);
    EXPECT_NE((refused.out() + refused.err()).find("Could not create property."), std::string::npos)
        << refused.out() << refused.err();
    cell.refuses_properties = false;
  }
  // Outside the abstract rules each of their statements only warns, and
  // keeps nothing.
  const std::pair<std::string, std::string> outside_rows[] = {
      {"weakConnect", "weakConnect((m1 0.5))"}, {"viaGen", "viaGen((cut \"V\"))"},
      {"obsResize", "b = obsResize(m1 1)"},     {"obsSpace", "b = obsSpace(m1 m2 1)"}};
  for (const auto& [fn, statement] : outside_rows) {
    SCOPED_TRACE(statement);
    forget_and_clear();
    cell.stored_properties.clear();
    output_capture outside;
    const verify::rule_program* loose =
        verify_rules::compile_rules_file(rules("outside.rul", "drcExtractRules( " + statement + " )\n"), cell);
    ASSERT_NE(loose, nullptr) << outside.out();
    // No task at all is left, also for the two statements that are assigned to a variable, so b
    // holds no layer afterwards.
    EXPECT_TRUE(loose->tasks.empty());
    EXPECT_NE(outside.out().find("*WARNING* " + fn + "() - This can only be used inside the \"abgenRules\" command."),
              std::string::npos)
        << outside.out();
    EXPECT_TRUE(cell.stored_properties.empty());
  }
}

// obsResize() grows a layer on all sides. obsSpace() keeps only that part of the growth which
// comes within the distance of the other layer, together with the layer itself.
TEST_F(RulesFiles, BlockagesGrowALayerOrOnlyTowardAnother) {
  // p and q face each other across a gap of 3.
  cell.layers["p"] = {rect(0, 0, 1000, 300)};
  cell.layers["q"] = {rect(0, 600, 1000, 1000)};
  struct row {
    std::string what, statements;
    std::vector<verify::box> figures;  // of the blockage, or none when the rules fail
    std::string said;
  };
  // With a distance of 4, the grown p reaches y 7 and the zone near q starts at y 2, so the part
  // kept joins p and one box spans both. With 2 the growth ends at y 5 and the zone starts at y 4:
  // the band between them does not touch p, which ends at y 3, and two figures result.
  const row rows[] = {
      {"grown all round", "b = obsResize(p 1)", {{-100, -100, 1100, 400}}, ""},
      // Within 4 of q the growth reaches q and stops at it.
      {"grown toward a layer near enough", "b = obsSpace(p q 4)", {{-400, 0, 1400, 700}}, ""},
      // Grown by 2, p comes within 2 of q only in the band 4 to 5 high.
      {"only the growth near the other layer", "b = obsSpace(p q 2)", {{-200, 400, 1200, 500}, {0, 0, 1000, 300}}, ""},
      {"no growth where the other layer is far", "b = obsSpace(p m2 0.5)", {{0, 0, 1000, 300}}, ""},
      {"toward itself the layer grows all round", "b = obsSpace(p p 2)", {{-200, -200, 1200, 500}}, ""},
      {"a size of 0", "b = obsResize(p 0)", {},
       "error:  Illegal size found in obsResize(); size must be greater than 0.\n"},
      {"a negative separation", "b = obsSpace(p q -1)", {},
       "error:  Illegal separation found in obsSpace(); separation must be greater than 0.\n"},
      {"no size", "b = obsResize(p)", {}, "error:  Require input for obsResize().\n"},
      {"no inputs", "b = obsSpace()", {}, "error:  Require input for obsSpace().\n"},
      {"a size that is no number", "b = obsResize(p \"far\")", {}, "error:  obsResize() requires number.\n"},
      {"edges are no figures to block", "e = geomGetLength(p length > 0) b = obsResize(e 1)", {},
       "error:  Input layer 'e' is an edge file which is an illegal input.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(
        rules("blockage.rul", "abgenRules(\n  " + r.statements + "\n  saveDerived(b \"blocked\")\n)\n"), cell);
    const std::string said = cap.out() + cap.err();
    if (!r.said.empty()) {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
    // A row without figures is one that must be refused, so a row for rules that compile has to
    // name at least one box.
    if (r.figures.empty()) {
      EXPECT_EQ(program, nullptr) << said;
      continue;
    }
    ASSERT_NE(program, nullptr) << said;
    verify::run_rule_program(*program, cell);
    std::vector<verify::box> at;
    for (const auto& m : cell.markers) at.push_back(m.first);
    std::sort(at.begin(), at.end());
    EXPECT_EQ(at, r.figures);
  }
  // A layer taken twice is copied first, the copy listed before the
  // blockage; the blockages list as written and read back as the same rules.
  {
    const std::string listing =
        listing_of("copied.rul", "abgenRules( b = obsSpace(p geomCat(q p) 2) saveDerived(b \"blocked\") )\n");
    // The copy has no name in the rules, so the search is for the part of its line after the name.
    // Its position is compared with that of the blockage, because a layer has to be made before
    // the statement that reads it.
    const size_t copy = listing.find(" = geomOr( \"p\" )\n");
    EXPECT_NE(copy, std::string::npos) << listing;
    EXPECT_LT(copy, listing.find("b = obsSpace( \"p\" geomCat( \"q\" "));
  }
  {
    forget_and_clear();
    output_capture cap;
    const std::string text =
        "abgenRules( a = obsResize(p 1.5) b = obsSpace(a q 2) saveDerived(a \"grown\") saveDerived(b \"blocked\") )\n";
    const verify::rule_program* program = verify_rules::compile_rules_file(rules("listed.rul", text), cell);
    ASSERT_NE(program, nullptr) << cap.out();
    const std::string listing = verify::vcPrintTasks(*program, cell.units, 2);
    EXPECT_NE(listing.find("      a = obsResize( \"p\" 1.5 )\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("      b = obsSpace( a \"q\" 2 )\n"), std::string::npos) << listing;
    verify::run_rule_program(*program, cell);
    // The markers are copied, since the cell's own list is cleared before the listing is compiled.
    // The old program goes with the cache at that moment too, and the pointer is set anew before
    // it is used again.
    const auto before = cell.markers;
    EXPECT_EQ(before.size(), 2u);
    forget_and_clear();
    program = verify_rules::compile_rules_file(rules("relisted.rul", "abgenRules(\n" + listing + ")\n"), cell);
    ASSERT_NE(program, nullptr) << cap.out();
    EXPECT_EQ(verify::vcPrintTasks(*program, cell.units, 2), listing);
    verify::run_rule_program(*program, cell);
    EXPECT_EQ(cell.markers, before);
  }
}


// Saves aimed at a view that this kind of run does not write are skipped with a message while the
// run goes on. The check of m2 after each save proves that, since m2 is 4 high and is found by
// width < 5.
TEST_F(RulesFiles, ASaveGoesOnlyToAViewTheRunWrites) {
  struct row {
    std::string block, save, labels, said;
  };
  // Two labels for one save, because m1 has two figures and each becomes a marker. A save into the
  // abstract is written there and leaves no marker on the cell, but it also draws no message.
  const row rows[] = {
      {"drcExtractRules", "saveDerived(m1 \"saved\")", "saved saved", ""},
      {"drcExtractRules", "saveDerived(m1 lay_view \"saved\")", "saved saved", ""},
      {"drcExtractRules", "saveDerived(m1 ext_view \"saved\")", "",
       "Not in \"extract\" run mode; saveDerived to extracted view ignored.\n"},
      {"drcExtractRules", "saveDerived(m1 cell_view \"saved\")", "",
       "Not in \"extract\" run mode; saveDerived to excell view ignored.\n"},
      {"drcExtractRules", "saveDerived(m1 abs_view \"saved\")", "",
       "Not in \"abgen\" run mode; saveDerived to abstract view ignored.\n"},
      // Into the abstract, not onto the cell.
      {"abgenRules", "saveDerived(m1 abs_view \"saved\")", "", ""},
      {"abgenRules", "saveDerived(m1 \"saved\")", "saved saved", ""},
      {"abgenRules", "saveDerived(m1 ext_view \"saved\")", "",
       "Not in \"extract\" run mode; saveDerived to extracted view ignored.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block + " " + r.save);
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program =
        verify_rules::compile_rules_file(rules("save.rul", r.block + "( " + r.save + " drc(m2 width < 5 \"thin\") )\n"), cell);
    ASSERT_NE(program, nullptr) << cap.out();
    verify::run_rule_program(*program, cell);
    // The message about an ignored save comes from the run and may still be waiting, so it is
    // flushed while the capture is open.
    kwFlushWarning();
    const std::string said = cap.out() + cap.err();
    // The run goes on after a save it does not write.
    EXPECT_EQ(labels_of(cell.markers), r.labels.empty() ? "thin" : r.labels + " thin");
    if (!r.said.empty()) {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
  }
}

// What an abstract run leaves in its view: the cell's boundary as one
// shape, the view labelled and given the cell's properties, the saved
// layers, the cell's pins on their nets; and what keeps it from being made.
TEST_F(RulesFiles, TheAbstractRunWritesItsView) {
  // One statement for each thing that is looked for afterwards: a property, a saved layer of
  // figures, a saved layer of edges and a check that marks the cell itself.
  const std::string text =
      "abgenRules(\n  weakConnect((m1 0.5))\n  b = obsResize(m1 1)\n  saveDerived(b abs_view \"blocked\")\n"
      "  saveDerived(m2 abs_view edges \"rim\")\n  drc(m2 width < 5 \"thin\")\n)\n";
  struct row {
    std::string what;
    std::vector<sla_ring> boundary;
    std::string analysed_view;
    bool makes_views, refuses_saves;
    int result;       // of the run
    bool saved;       // the abstract kept by the host
    std::string said;
  };
  // The rows fall into two groups. Without a single boundary, or when the host refuses the save,
  // the run still finishes with its marker and no abstract is kept. When the view cannot be
  // opened, because it is the one under check or the host makes none, the run stops with -1 before
  // anything is marked.
  const row rows[] = {
      {"a boundary of two overlapping pieces is one", {rect(0, 0, 2000, 1000), rect(1500, 0, 2500, 1000)}, "layout", true,
       false, 1, true, ""},
      {"no boundary", {}, "layout", true, false, 1, false, "No boundary present. Abstract not generated.\n"},
      {"two boundaries", {rect(0, 0, 1000, 1000), rect(2000, 0, 2500, 1000)}, "layout", true, false, 1, false,
       "More than one resultant boundary. Abstract not generated."},
      {"the view under check is the abstract", {rect(0, 0, 2500, 1000)}, "abstract", true, false, -1, false,
       "Can't overwrite analysis view \"abstract\".\n"},
      {"the host makes no view", {rect(0, 0, 2500, 1000)}, "layout", false, false, -1, false,
       "Can't open cell \"cell\" view \"abstract\".\n"},
      {"the host refuses the save", {rect(0, 0, 2500, 1000)}, "layout", true, true, 1, false, "saving rep cell/abstract\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    cell.stored_properties.clear();
    // Views made and views saved are kept on the cell, so an abstract from the row before would
    // pass for one written now.
    cell.views.clear(), cell.saved.clear();
    // The two pieces of the first row overlap between x 15 and 20 and form one figure, 25 by 10.
    // The pieces of the third row are 10 apart and stay two.
    cell.boundary_layer = r.boundary;
    cell.analysed_view = r.analysed_view;
    cell.makes_views = r.makes_views, cell.refuses_saves = r.refuses_saves;
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(rules("abstract.rul", text), cell);
    ASSERT_NE(program, nullptr) << cap.out();
    const int found = verify::run_rule_program(*program, cell);
    kwFlushWarning();
    const std::string said = cap.out() + cap.err();
    // The route layer's check marks the cell whether or not the abstract
    // is made; a run without its view stops.
    EXPECT_EQ(found, r.result > 0 ? 1 : -1) << said;
    EXPECT_EQ(labels_of(cell.markers), r.result > 0 ? "thin" : "") << said;
    if (!r.said.empty()) {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
    // Asked of every row: the abstract has to be there when it is expected and must not be there
    // otherwise. The fatal form is needed since the view is looked up by name next.
    ASSERT_EQ(cell.saved.count("abstract"), r.saved ? 1u : 0u) << said;
    if (!r.saved) continue;
    const verify::output_view& v = cell.saved.at("abstract");
    // Collected by name, so the order in which the run adds the properties does not matter. The
    // index operator below would add an absent name with an empty value, so names are tested for
    // presence with count() instead.
    std::map<std::string, std::string> properties;
    for (const verify::view_property& p : v.properties) properties[p.name] = p.value;
    EXPECT_EQ(properties.count("viewSubType"), 0u);
    EXPECT_EQ(properties["maskLayoutSubType"], "abstract");
    EXPECT_EQ(properties["originalViewName"], "layout");
    EXPECT_EQ(properties["weakConnect"], "((m1 0.5))");
    EXPECT_EQ(properties.count("lastSchematicExtraction"), 1u);
    std::vector<verify::box> boundary, blocked;
    int rim = 0;
    for (const verify::view_shape& sh : v.shapes) {
      std::string why;
      for (const verify::view_property& p : sh.properties)
        if (p.name == "abgenWhy") why = p.value;
      if (sh.layer == "235" && sh.purpose == "250") boundary.push_back(verify::bounds(sh.points));
      if (sh.layer == "238" && sh.purpose == "239" && why == "blocked") blocked.push_back(verify::bounds(sh.points));
      // Each shape that is an open line of two points adds 1, so the sum is the number of edges
      // saved. A rectangle saved as a single outline would add nothing.
      if (sh.layer == "238" && why == "rim") rim += sh.line && sh.points.size() == 2;
    }
    EXPECT_EQ(boundary, (std::vector<verify::box>{{0, 0, 2500, 1000}}));
    std::sort(blocked.begin(), blocked.end());
    // The bar and the square, each grown by 1 on all sides. They were 4 apart and are 2 apart now,
    // so they remain two shapes.
    EXPECT_EQ(blocked, (std::vector<verify::box>{{-100, -100, 1100, 400}, {1300, -100, 2500, 1100}}));
    EXPECT_EQ(rim, 4);  // the sides of m2's one rectangle
  }
}

// The pins of an ordinary net go to the net of their terminal; on a global
// net pins that share a key share a net, and a new key gets a net named for
// the pins already on the terminal's net.
TEST_F(RulesFiles, TheAbstractCopiesTheCellsPinsOntoTheirNets) {
  // Without a single boundary the abstract is not generated, so the cell gets one although this
  // test is about pins.
  cell.boundary_layer = {rect(0, 0, 2500, 1000)};
  // Makes a pin of 1 by 1 on m1 with its left side at x. The position is later printed with each
  // pin, which ties a pin of the abstract to the pin it came from.
  auto pin = [](const std::string& net, const std::string& name, int64_t key, int x) {
    return verify::host_pin{net, "m1", rect(x, 0, x + 100, 100), name, key, -1, {{"access", 1, "top"}}};
  };
  // The two pins of A have different keys and still end on one net, since A is an ordinary net. On
  // VDD, which is marked as global, the first two pins share key 7 and the third has key 8.
  verify::host_terminal a{"A", "A", false, 2, {{"kind", 1, "input"}}, {pin("A", "A-1", 1, 0), pin("A", "A-2", 2, 200)}};
  verify::host_terminal vdd{"VDD", "VDD", true, 0, {}, {pin("VDD", "U1-1", 7, 400), pin("VDD", "U1-1", 7, 600),
                                                        pin("VDD", "U2-1", 8, 800)}};
  // One pin gets flags of its own, and the -1 of the others must come through beside it, so the
  // value is seen to be copied pin by pin.
  vdd.pins[2].flags = 5;
  cell.cell_terminals = {a, vdd};
  output_capture cap;
  const verify::rule_program* program =
      verify_rules::compile_rules_file(rules("pins.rul", "abgenRules( b = obsResize(m1 1) )\n"), cell);
  ASSERT_NE(program, nullptr) << cap.out();
  verify::run_rule_program(*program, cell);
  ASSERT_EQ(cell.saved.count("abstract"), 1u) << cap.out() << cap.err();
  const verify::output_view& v = cell.saved.at("abstract");
  std::vector<std::string> nets;
  // A net below another is written as \"name in parent\". Two pins lie on VDD when the third
  // arrives with a new key, and the net made for it is mc2_VDD inside VDD.
  for (const verify::view_net& n : v.nets)
    nets.push_back(n.name + (n.parent >= 0 ? " in " + v.nets[size_t(n.parent)].name : ""));
  EXPECT_EQ(nets, (std::vector<std::string>{"A", "VDD", "mc2_VDD in VDD"}));
  std::vector<std::string> pins;
  // The pins refer to shapes, nets and terminals by index. The checked at() makes an index out of
  // range an error here and not a read of something else.
  for (const verify::view_pin& p : v.pins) {
    const verify::view_shape& sh = v.shapes.at(size_t(p.shape));
    pins.push_back(p.name + " on " + v.nets.at(size_t(p.owner)).name + " of " + v.terminals.at(size_t(p.terminal)).name +
                   " at " + std::to_string(verify::bounds(sh.points).x1) + " " + sh.layer + " " +
                   std::to_string(p.flags) + " " + p.properties.at(0).value);
  }
  EXPECT_EQ(pins, (std::vector<std::string>{"A-1 on A of A at 0 m1 -1 top", "A-2 on A of A at 200 m1 -1 top",
                                            "U1-1 on VDD of VDD at 400 m1 -1 top", "U1-1 on VDD of VDD at 600 m1 -1 top",
                                            "U2-1 on mc2_VDD of VDD at 800 m1 5 top"}));
  // Two terminals for five pins: the new net for the third supply pin does not add a terminal, and
  // that pin still belongs to VDD.
  ASSERT_EQ(v.terminals.size(), 2u);
  EXPECT_EQ(v.terminals[0].direction, 2);
  EXPECT_EQ(v.terminals[0].properties.at(0).value, "input");
}

// A fringe measure compiles its calculation to the nodes it lists back in
// infix form, and refuses what the verification rules cannot measure.
TEST_F(RulesFiles, AFringeMeasureCompilesItsCalculation) {
  // Three copies and the connectivity come first, so the fringe is statement 5, the number looked
  // for in the listing. It has to follow geomConnect(), which the last part of the test checks.
  const std::string nets = "m = geomOr(m1) n = geomOr(m2) c = geomOr(cut) geomConnect(via(c m n))\n";
  // A fringe that nothing reads would be dropped.
  const std::string kept = "saveDerived(f \"kept\")\n";
  struct row {
    std::string what, statement, want;  // the listing's line, or a diagnostic
    bool compiles;
  };
  // The brackets in the listing show how the calculation was stored. A product under a sum needs
  // none, while (l + s) * 2 must keep its pair or it would read back as another calculation.
  // plus() with four operands becomes a chain of three sums, and power() keeps its form as a
  // function.
  const row rows[] = {
      {"products before sums, options kept",
       "f = measureFringe(m n calculate(l * s * 2 + 0.5) grounded printls \"fr.txt\" ML side sep < 2)",
       "      f = measureFringe( m n calculate( l * s * 2 + 0.5 ) grounded printls \"fr.txt\" ML side sep < 2 ) /* 5 */\n",
       true},
      {"a sum under a product is bracketed", "f = measureFringe(m n calculate((l + s) * 2) enc <= 1)",
       "calculate( ( l + s ) * 2 ) enc <= 1 ", true},
      {"a longer sum folds from the left", "f = measureFringe(m n calculate(plus(l s 2 m)) sep < 2 diffNet)",
       "calculate( l + s + 2 + m ) sep < 2 diffNet ", true},
      {"functions of one and two operands", "f = measureFringe(m calculate(sqrt(power(l 2) - s)) sep < 2)",
       "calculate( sqrt( ( power( l 2 ) - s ) ) ) sep < 2 ", true},
      {"the same layer twice is measured once", "f = measureFringe(m m calculate(l) sep < 2)",
       "      f = measureFringe( m calculate( l ) sep < 2 ) /* 5 */\n", true},
      {"no calculation", "f = measureFringe(m n sep < 2)", "error:  Expecting calculate list in measureFringe().", false},
      {"an operator the calculation lacks", "f = measureFringe(m n calculate(foo(l s)) sep < 2)",
       "error:  Unknown calculate operator 'foo' found in measureFringe().", false},
      {"an item that is neither layer nor number", "f = measureFringe(m n calculate(l * \"x\") sep < 2)",
       "error:  Unknown calculate item '\"x\"' found in measureFringe().", false},
      {"a width is no fringe", "f = measureFringe(m calculate(l) width < 2)", "error:  Bad measureFringe options syntax.",
       false},
      {"one net is no fringe", "f = measureFringe(m n calculate(l) sep < 2 sameNet)",
       "error:  Illegal modifier sameNet found in the measureFringe() command.", false},
      {"markers are no fringe", "f = measureFringe(m n calculate(l) sep < 2 edge)",
       "error:  Illegal modifier edge found in the measureFringe() command.", false},
      {"layers without nets", "f = measureFringe(m1 n calculate(l) sep < 2)", "error:  Layer 'm1' must be connected.",
       false},
      {"a word that is no option", "f = measureFringe(m n calculate(l) nearby sep < 2)",
       "error:  Expecting keywords 'printls' 'ML' or 'grounded' or drc command in measureFringe().", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string listing =
        compiled_row("fringe.rul", "drcExtractRules(\n" + nets + r.statement + "\n" + kept + ")\n", r.want, r.compiles);
    // The refused rows end here with their empty listing, and the rest is for rules that compiled.
    if (listing.empty()) continue;
    // The listing reads back as itself, the connectivity the fringe needs
    // in its place.
    output_capture cap;
    forget_and_clear();
    const verify::rule_program* again =
        verify_rules::compile_rules_file(rules("relisted.rul", "drcExtractRules(\n" + listing + ")\n"), cell);
    ASSERT_NE(again, nullptr) << cap.out();
    // The numbers are compared too. They stay the same because the connectivity and the layers it
    // joins are listed in front of the fringe in the order they were written.
    EXPECT_EQ(verify::vcPrintTasks(*again, cell.units, 2), listing);
  }
  // Before the connectivity, and outside the verification rules, it only
  // warns.
  const std::pair<const char*, const char*> early[] = {
      {"drcExtractRules( f = measureFringe(m1 calculate(l) sep < 2) )\n",
       "*WARNING* measureFringe() - This cannot be used before the 'geomConnect' command."},
      {"abgenRules( f = measureFringe(m1 calculate(l) sep < 2) )\n",
       "*WARNING* measureFringe() - This can only be used inside the 'drcExtractRules' command."}};
  for (const auto& [text, warning] : early) {
    forget_and_clear();
    output_capture cap;
    verify_rules::compile_rules_file(rules("early.rul", text), cell);
    kwFlushWarning();
    const std::string said = cap.out() + cap.err();
    EXPECT_NE(said.find(warning), std::string::npos) << said;
  }
}

// Calculations over measured layers: a fringe's values between nets feed
// a parasitic, never a device parameter, and anything but measured values
// is refused.
TEST_F(RulesFiles, ACalculationTakesOnlyMeasuredValues) {
  // Two fringes are measured so that a calculation can combine them. Neither is read by anything
  // but the calculations of the rows, so a refused row is about the calculation and not about its
  // inputs.
  const std::string nets =
      "m = geomOr(m1) n = geomOr(m2) c = geomOr(cut) geomConnect(via(c m n))\n"
      "f = measureFringe(m n calculate(l * s) sep < 2)\ng = measureFringe(m n calculate(l) enc < 1)\n";
  struct row {
    std::string what, statement, want;
    bool compiles;
  };
  // The third row feeds one calculation into another and saves the second result too. Constants
  // alone are refused, since a calculation without a measured layer has no nets or figures to
  // attach its values to.
  const row rows[] = {
      {"fringes between nets", "p = calculateParasitic(f * 2 + g)", "      p = calculateParasitic( f * 2 + g )\n", true},
      {"with a limit", "p = calculateParasitic(sqrt(f) 0.5 < keep <= 3)",
       "      p = calculateParasitic( sqrt( f ) 0.5 < keep <= 3 )\n", true},
      {"a calculation of a calculation", "p = calculateParasitic(f / 2) q = calculateParasitic(p - g) saveDerived(q)",
       "      q = calculateParasitic( p - g )\n", true},
      {"no device parameters from a fringe", "p = calculateParameter(f * 2)",
       "error:  Illegal use of layer 'f'; only device type can be used in calculateParameter.", false},
      {"a layer of figures is no measured layer", "p = calculateParasitic(m * 2)",
       "error:  Illegal use of layer 'm'; it must be created by measure or calculate command.", false},
      {"constants alone are not measured", "p = calculateParasitic(2 * 3)", "error:  Measured files are required.", false},
      {"the items of a fringe are no layers here", "p = calculateParasitic(f * l)",
       "error:  Unknown calculate item 'l' found in calculateParasitic().", false},
  };
  for (const row& r : rows) {
    // The save added to each row reads p, which every row assigns. In the refused rows the fault
    // of the calculation is reported as well, and that is the message looked for.
    SCOPED_TRACE(r.what);
    // A calculation that nothing reads would be dropped.
    compiled_row("calc.rul", "drcExtractRules(\n" + nets + r.statement + "\nsaveDerived(p)\n)\n", r.want, r.compiles);
  }
}

// A measurement lists back as the rules wrote it, and its nets' layers are
// found by their places among the task's inputs once the rules compiled.
TEST_F(RulesFiles, AMeasurementListsBackAndFindsItsNetsAmongItsInputs) {
  // p is a second copy of m1 that is left out of the connectivity. It can thus be avoided by a
  // measurement while it cannot serve as one of its nets.
  const std::string nets =
      "m = geomOr(m1) n = geomOr(m2) c = geomOr(cut) p = geomOr(m1) geomConnect(via(c m n))\n";
  struct row {
    std::string what, statement, want;
    // These are places in the task's list of inputs, not numbers of layers, and -1 stands for a
    // net or reference the measurement does not have.
    int node1, node2, node3, reference;
    std::vector<std::string> inputs;
  };
  // In the first row p is merely avoided, so the second net is n, which is third in the list and
  // has place 2. In the second row each layer gives a net, with places 0, 1 and 2. Counting
  // figures needs no nets, so that row has a reference layer alone.
  const row rows[] = {
      {"a second net past a layer it avoids", "x = measureParasitic(length (m not_over p over n) two_net)",
       "      x = measureParasitic( length ( m not_over p over n ) two_net )\n", 0, 2, -1, -1, {"m", "p", "n"}},
      {"three nets, options kept",
       "x = measureParasitic(angles_part (m over n butting c) 2.5 three_net grounded 1 < length <= 4)",
       "      x = measureParasitic( angles_part ( m over n butting c ) 2.5 three_net grounded 1 < length <= 4 )\n", 0, 1,
       2, -1, {"m", "n", "c"}},
      {"figures counted", "x = measureParasitic(figCount (m enclosing c) figure)",
       "      x = measureParasitic( figCount ( m enclosing c ) figure )\n", -1, -1, -1, 0, {"m", "c"}},
      {"one net from a technology layer's figures", "x = measureParasitic(area (m over \"m2\") one_net polarized)",
       "      x = measureParasitic( area ( m over \"m2\" ) one_net polarized )\n", 0, -1, -1, -1, {"m", "m2"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string listing =
        compiled_row("measure.rul", "drcExtractRules(\n" + nets + r.statement + "\nsaveDerived(x)\n)\n", r.want, true);
    if (listing.empty()) continue;
    // The compiled rules of the row.
    const verify::rule_program* program = cached("measure.rul");
    ASSERT_NE(program, nullptr);
    const auto measured = std::find_if(program->tasks.begin(), program->tasks.end(),
                                       [](const verify::task& t) { return t.kind == verify::task_kind::measurement; });
    ASSERT_NE(measured, program->tasks.end());
    const verify::task& t = *measured;
    EXPECT_EQ(t.node1, r.node1);
    EXPECT_EQ(t.node2, r.node2);
    EXPECT_EQ(t.node3, r.node3);
    EXPECT_EQ(t.reference, r.reference);
    std::vector<std::string> inputs;
    // The inputs are indexes into the program's layers. Turning them into names keeps the
    // expectation independent of the order in which the layers were numbered.
    for (int l : t.inputs) inputs.push_back(program->layers[size_t(l)].name);
    EXPECT_EQ(inputs, r.inputs);
    // The listing reads back as itself.
    EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  }
}

}  // namespace

namespace {

// The device statements over three connected layers and a recognition
// layer of m1 under m2.
const char* const kDeviceLayers =
    "rec = geomAnd(m1 m2) t1 = geomOr(m1) t2 = geomOr(m2) t3 = geomOr(m1) c = geomOr(cut)\n"
    "geomConnect(via(c t1 t2 t3))\n";

// Each row checks the printed form and then the stored model behind it, so a default that is
// printed but not stored, or the other way round, is noticed.
TEST_F(RulesFiles, ADeviceStatementListsBackAsItsModel) {
  struct row {
    std::string what, statement, want;
    verify::device_class kind;
    std::vector<std::string> layers;
    std::vector<std::vector<std::string>> terminals;
    int names;
    std::string model, length, width;
    bool no_model, physical;
    double first, second;
  };
  // Defaults are written out in the listing. The transistor without names gets G for its gate, S
  // and D for the layer of its source and drain, and the properties l and w with 1 and 0. A device
  // without a model name takes that of its recognition layer, and nil keeps it empty.
  const row rows[] = {
      {"a terminal layer listed twice gathers its names", "extractDevice(rec (t1 \"A\") (t1 \"B\"))",
       "      extractDevice( rec (t1 \"A\" \"B\" ) \"rec\" )\n", verify::device_class::general, {"rec", "t1"},
       {{"A", "B"}}, 2, "rec", "", "", false, false, 0, 0},
      {"nil keeps the model unnamed", "extractDevice(rec (t1 \"A\") nil)",
       "      extractDevice( rec (t1 \"A\" ) nil )\n", verify::device_class::general, {"rec", "t1"}, {{"A"}}, 1, "", "",
       "", true, false, 0, 0},
      {"a physical device with its model", "extractDevice(rec (t1 \"A\") (t2 \"B\" \"C\") physical \"cap\")",
       "      extractDevice( rec (t1 \"A\" ) (t2 \"B\" \"C\" ) physical \"cap\" )\n", verify::device_class::general,
       {"rec", "t1", "t2"}, {{"A"}, {"B", "C"}}, 3, "cap", "", "", false, true, 0, 0},
      {"a transistor's default terminals and properties", "extractMOS(rec t2 t1 \"nmos\")",
       "      extractMOS( rec (t2 \"G\" ) (t1 \"S\" \"D\" ) \"nmos\" \"l\" \"w\" 1 0 )\n", verify::device_class::mos,
       {"rec", "t2", "t1"}, {{"G"}, {"S", "D"}}, 2, "nmos", "l", "w", false, false, 1, 0},
      {"a transistor with a bulk, its own names and numbers",
       "extractMOS(rec (t2 \"gate\") t1 (t3) \"pmos\" \"L\" \"W\" 2 0.5)",
       "      extractMOS( rec (t2 \"gate\" ) (t1 \"S\" \"D\" ) (t3 \"B\" ) \"pmos\" \"L\" \"W\" 2 0.5 )\n",
       verify::device_class::mos, {"rec", "t2", "t1", "t3"}, {{"gate"}, {"S", "D"}, {"B"}}, 3, "pmos", "L", "W", false,
       false, 2, 0.5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string text = std::string("drcExtractRules(\n") + kDeviceLayers + r.statement + "\n)\n";
    const std::string listing = compiled_row("device.rul", text, r.want, true);
    if (listing.empty()) continue;
    // The compiled rules of the row.
    const verify::rule_program* program = cached("device.rul");
    ASSERT_NE(program, nullptr);
    // The device may be followed by releases of the layers it read, so the last task of the
    // program need not be the statement under test.
    const verify::task& t = last_statement(*program);
    ASSERT_EQ(t.kind, verify::task_kind::device);
    EXPECT_EQ(t.device, r.kind);
    std::vector<std::string> layers;
    // The first entry is the recognition layer and the terminal layers follow it, so this list is
    // one longer than the list of terminals.
    for (int l : t.first) layers.push_back(program->layers[size_t(l)].name);
    EXPECT_EQ(layers, r.layers);
    EXPECT_EQ(program->layers[size_t(t.first[0])].status, 6);
    // Names are counted and not layers: a layer with A and B counts 2.
    EXPECT_EQ(t.terminal_names, r.names);
    ASSERT_EQ(t.models.size(), 1u);
    const verify::device_model& m = t.models[0];
    EXPECT_EQ(m.terminals, r.terminals);
    EXPECT_EQ(m.name, r.model);
    EXPECT_EQ(m.length_property, r.length);
    EXPECT_EQ(m.width_property, r.width);
    EXPECT_EQ(m.no_model, r.no_model);
    EXPECT_EQ(m.physical, r.physical);
    EXPECT_EQ(m.first_number, r.first);
    EXPECT_EQ(m.second_number, r.second);
    // The listing reads back as itself.
    EXPECT_EQ(relisted(listing), listing);
  }
}

// Devices recognised on the same layer can share one task when they also share a terminal layer.
// The joined task has the terminal layers of all its models, and each model is listed with the
// full set.
TEST_F(RulesFiles, DeviceStatementsOnOneRecognitionLayerJoin) {
  struct row {
    std::string what, statements, listing;  // the listing's device statements
    size_t tasks;                           // device tasks
    int names;                              // of the first
  };
  // A layer a model names no terminal on is listed bare.
  const row rows[] = {
      {"a shared terminal layer joins two devices",
       "extractDevice(rec (t1 \"A\") (t2 \"B\") \"one\")\nextractDevice(rec (t2 \"G\" \"H\") (t3 \"C\") \"two\")",
       "      extractDevice( rec (t1 \"A\" ) (t2 \"B\" ) t3 \"one\" )\n"
       "      extractDevice( rec t1 (t2 \"G\" \"H\" ) (t3 \"C\" ) \"two\" )\n",
       1, 3},
      {"the second round joins what the first passed over",
       "extractDevice(rec (t1 \"A\") \"one\")\nextractDevice(rec (t3 \"C\") \"two\")\n"
       "extractDevice(rec (t1 \"A\") (t2 \"B\") (t3 \"C\") \"three\")",
       "      extractDevice( rec (t1 \"A\" ) t2 t3 \"one\" )\n"
       "      extractDevice( rec (t1 \"A\" ) (t2 \"B\" ) (t3 \"C\" ) \"three\" )\n"
       "      extractDevice( rec t1 t2 (t3 \"C\" ) \"two\" )\n",
       1, 3},
      {"no shared terminal layer keeps two tasks",
       "extractDevice(rec (t1 \"A\") \"one\")\nextractDevice(rec (t2 \"B\") \"two\")",
       "      extractDevice( rec (t1 \"A\" ) \"one\" )\n      extractDevice( rec (t2 \"B\" ) \"two\" )\n", 2,
       1},
      {"a transistor keeps its own task",
       "extractMOS(rec t2 t1 \"nmos\")\nextractDevice(rec (t2 \"G\") (t1 \"S\") \"fet\")",
       "      extractMOS( rec (t2 \"G\" ) (t1 \"S\" \"D\" ) \"nmos\" \"l\" \"w\" 1 0 )\n"
       "      extractDevice( rec (t2 \"G\" ) (t1 \"S\" ) \"fet\" )\n",
       2, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string text = std::string("drcExtractRules(\n") + kDeviceLayers + r.statements + "\n)\n";
    const std::string listing = listing_of("devices.rul", text);
    std::string devices;
    // Walks the listing line by line and keeps those that begin with six blanks and the word
    // extract, 13 characters in all. Each line has to end with a newline, since the step to the
    // next one is taken from its position.
    for (size_t at = 0, end; at < listing.size(); at = end + 1) {
      end = listing.find('\n', at);
      if (listing.compare(at, 13, "      extract") == 0) devices += listing.substr(at, end + 1 - at);
    }
    EXPECT_EQ(devices, r.listing);
    const verify::rule_program* program = cached("devices.rul");
    ASSERT_NE(program, nullptr);
    // Gathered as pointers into the program, which the cache keeps for the length of this row.
    std::vector<const verify::task*> tasks;
    for (const verify::task& t : program->tasks)
      if (t.kind == verify::task_kind::device) tasks.push_back(&t);
    ASSERT_EQ(tasks.size(), r.tasks);
    EXPECT_EQ(tasks[0]->terminal_names, r.names);
  }
}

// A parameter describes a device, so the layer it is measured on must have been given to a device
// statement before. Parameters of different recognition layers cannot be combined, as they belong
// to different devices.
TEST_F(RulesFiles, DeviceParametersAreMeasuredOnARecognitionLayerOnly) {
  // Sixteen connected layers, each a terminal layer of one device.
  std::string sixteen = "rec = geomAnd(m1 m2) c = geomOr(cut)\n", device = "extractDevice(rec", joined;
  for (int i = 0; i < 16; ++i) {
    sixteen += "a" + std::to_string(i) + " = geomOr(m1)\n";
    joined += " a" + std::to_string(i);
    device += " (a" + std::to_string(i) + " \"T\")";
  }
  sixteen += "geomConnect(via(c" + joined + "))\n" + device + " \"big\")\n";
  struct row {
    std::string what, statements, want;
    bool compiles;
  };
  // The second row is the first without its device statement, so the refusal can only come from
  // that. In the third both devices are declared and measured properly, and it is the sum of x and
  // y that is refused.
  const row rows[] = {
      {"a parameter of a device", "extractMOS(rec t2 t1 \"nmos\")\nx = measureParameter(area rec)",
       "      x = measureParameter( area ( rec ) )\n", true},
      {"a parameter of a layer no device recognises", "x = measureParameter(area rec)",
       "Layer 'rec' must be a device recognition layer", false},
      {"parameters of two devices in one calculation",
       "d = geomAnd(m1 m1)\nextractMOS(rec t2 t1 \"nmos\") extractDevice(d (t1 \"A\"))\n"
       "x = measureParameter(area rec) y = measureParameter(area d) z = calculateParameter(x + y)",
       "calculateParameter does not support calculation of devices measured from different device recognition "
       "layers",
       false},
      {"a terminal layer off the nets", "extractDevice(rec (m1 \"A\"))", "Layer 'm1' must be connected", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A parameter that nothing reads would be dropped.
    compiled_row("device.rul", std::string("drcExtractRules(\n") + kDeviceLayers + r.statements + "\nsaveDerived(x)\n)\n",
                 r.want, r.compiles);
  }
  // The trace covers the rest of the function, where one more case follows the table. Its text
  // uses layers of its own and not kDeviceLayers.
  SCOPED_TRACE("sixteen terminal layers");
  compiled_row("device.rul", "drcExtractRules(\n" + sixteen + ")\n",
               "Exceeded maximum number of 15 terminal definition layers in the extractDevice()", false);
}

}  // namespace

// A task that computes what an earlier one did is dropped when its result has no name, and its
// readers are pointed at the earlier result. Checks of the same layers share one task, and a check
// asked twice marks once. The three effects are told apart by the number of tasks and the lines of
// the listing.
TEST_F(RulesFiles, LikeTasksFoldIntoOne) {
  struct row {
    std::string what, statements;
    size_t tasks;   // after the fold, the releases of derived layers apart
    int markers;    // of a run on the cell
    std::vector<std::string> listed;  // lines of the listing
    std::string absent = {};          // a line the listing does not hold
  };
  // Each cut lies in m1 and is 1 wide; the narrow part of m1 is 3 high.
  cell.purpose_names = {"drawing"};
  // The 13 markers of the first row add up from its three readers of the two cuts. The save gives
  // 2, and the width check 4, as both pairs of sides of each cut are too close. The grid of 0.3
  // gives 7: of the eight corners, only the one at (15, 6) has both coordinates on it.
  const row rows[] = {
      {"an unnamed computation made before is read where it is, by every reader",
       "x = geomAnd(m1 cut)\nsaveDerived(x \"x\")\ndrc(geomAnd(cut m1) width < 3)\noffGrid(geomAnd(cut m1) 0.3 0.2 \"off\")",
       4, 13, {"      drc( x width < 3 ) /* 3 */\n", "     offGrid( x 0.3 0.2 \"off\" )\n"}},
      {"a named duplicate is left, grouped with the first",
       "x = geomAnd(m1 cut)\ny = geomAnd(cut m1)\nsaveDerived(x \"x\")\ndrc(y width < 3)", 3, 6,
       {";# 1\n      x = geomAnd( \"m1\" \"cut\" )\n      y = geomAnd( \"cut\" \"m1\" )\n;# 2\n"}},
      {"a difference with its lists swapped is another", "x = geomAndNot(m1 cut)\ndrc(geomAndNot(cut m1) width < 3)",
       2, 0, {}, "      drc( x width < 3 ) /* 2 */\n"},
      {"a check asked twice marks once", "drc(m1 width < 4)\ndrc(m1 width < 4 \"again\")", 1, 1,
       {";# 1\n      drc( \"m1\" width < 4 ) /* 1 */\n"}, "again"},
      {"a check asked twice of one computation marks once",
       "x = geomAnd(m1 cut)\ndrc(geomAnd(cut m1) width < 3)\ndrc(x width < 3)", 2, 4, {}, "/* 3 */"},
      {"checks of the same layers share a task, each marking",
       "drc(m1 width < 4)\ndrc(m1 sep < 5)\ndrc(m1 cut enc < 1)\ndrc(cut m1 sep < 1)", 2, 3,
       {";# 1\n      drc( \"m1\" width < 4 ) /* 1 */\n      drc( \"m1\" sep < 5 ) /* 2 */\n;# 2\n"}},
      {"a saveDerived into an input between keeps a check apart",
       "drc(m1 width < 4)\nsaveDerived(cut (\"m1\" \"drawing\"))\ndrc(m1 width < 4)", 3, 4, {}},
      {"sizings of one layer group into one task", "a = geomSize(m1 1)\nb = geomSize(m1 2)\ndrc(geomAnd(a b) width < 1)",
       3, 0, {";# 1\n      a = geomSize( \"m1\" 1 )\n      b = geomSize( \"m1\" 2 )\n;# 2\n"}},
      {"a text selection made before is read where it is, and its check marks once",
       "drc(geomGetUnTexted(m1 m2 \"VDD\") width < 4)\ndrc(geomGetUnTexted(m1 m2 \"VDD\") width < 4 \"again\")", 2, 1,
       {";# 2\n      drc( T?2 width < 4 ) /* 1 */\n"}, "again"},
      {"selections by the texts of one layer share a task",
       "a = geomGetTexted(m1 m2 \"VDD\")\nb = geomGetUnTexted(m1 m2 \"VDD\")\ndrc(geomOr(a b) width < 4)", 3, 1,
       {";# 1\n     a = geomGetTexted( \"m1\" m2 \"VDD\" )\n     b = geomGetUnTexted( \"m1\" m2 \"VDD\" )\n;# 2\n"}},
      {"a purpose selection made before is read where it is",
       "saveDerived(geomGetPurpose(m1 \"drawing\"))\nsaveDerived(geomGetPurpose(m1 \"drawing\") \"again\")", 3, 0,
       {"      saveDerived( T?1 figures \"again\" ) /* 2 */\n"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The statements are numbered from 1 as each row writes them. A dropped duplicate still
    // counts, so a later check keeps its number.
    const std::string text = "drcExtractRules(\n" + r.statements + "\n)\n";
    const std::string listing = listing_of("like.rul", text);
    for (const std::string& line : r.listed) EXPECT_NE(listing.find(line), std::string::npos) << listing;
    // An absent text shows that a second check with another label, or a reading of the wrong
    // layer, is not in the program. Rows without one leave the string empty, and searching for an
    // empty string would find it at once.
    if (!r.absent.empty()) EXPECT_EQ(listing.find(r.absent), std::string::npos) << listing;
    const verify::rule_program* program = cached("like.rul");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(size_t(std::count_if(program->tasks.begin(), program->tasks.end(),
                                   [](const verify::task& t) { return t.kind != verify::task_kind::release; })),
              r.tasks)
        << listing;
    // The run shows that the folding changed nothing in the result except that repeated checks do
    // not mark twice.
    EXPECT_EQ(verify::run_rule_program(*program, cell), r.markers);
  }
}

// The release is a task of its own and is printed as a comment, \"remove( a )\" behind a
// semicolon. It can thus be read in the listing and is passed over when the listing is compiled.
TEST_F(RulesFiles, DerivedLayersAreFreedAfterTheirLastReader) {
  struct row {
    std::string what, rules, listing;  // the listing from its second task
  };
  // In the second row three statements read a and the release comes after the save, the last of
  // them. In the third a is dropped because nothing reads it, so there is no task that makes it
  // and none that frees it, while the check behind it keeps its number 3.
  const row rows[] = {
      {"a layer checked is freed after its check", "drcExtractRules(\na = geomAnd(m1 cut)\ndrc(a sep < 1)\n)\n",
       ";# 2\n      drc( a sep < 1 ) /* 2 */\n;# 3\n;     remove( a )\n"},
      {"a layer read three times is freed once, after the last",
       "drcExtractRules(\na = geomAnd(m1 cut)\ndrc(a sep < 1)\ndrc(m2 a sep < 1)\nsaveDerived(a)\n)\n",
       ";# 2\n      drc( a sep < 1 ) /* 2 */\n;# 3\n      drc( \"m2\" a sep < 1 ) /* 3 */\n;# 4\n"
       "      saveDerived( a figures ) /* 4 */\n;# 5\n;     remove( a )\n"},
      {"a layer nobody reads is not made, nor freed",
       "drcExtractRules(\ndrc(m2 sep < 1)\na = geomAnd(m1 cut)\ndrc(m1 sep < 1)\n)\n",
       ";# 2\n      drc( \"m1\" sep < 1 ) /* 3 */\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string listing = listing_of("freed.rul", r.rules);
    const size_t second = listing.find(";# 2\n");
    // The rest of the listing is cut from this position, so the second task has to exist.
    ASSERT_NE(second, std::string::npos) << listing;
    EXPECT_EQ(listing.substr(second), r.listing);
    // Read back, the listing frees the same layers again.
    EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  }
  // The route layer and the connectivity's layers stay to the end: the
  // nets are joined when a check first asks for them.
  const std::string route = listing_of(
      "route.rul", "abgenRules( a = geomOr(m1) c = geomOr(cut) geomConnect(via(c a)) r = buildRoute(m1 a) "
                   "testRoute(r sep < 5) )\n");
  EXPECT_NE(route.find("testRoute( r sep < 5 )"), std::string::npos) << route;
  EXPECT_EQ(route.find("remove("), std::string::npos) << route;
}

// Each resistance measurement finds its terminals once the rules are read:
// the cuts of the via statements that join its layer, then the recognition
// layers of the devices with a terminal on it; a contact gives its
// coefficients to the terminals on its layer.
TEST_F(RulesFiles, ResistanceMeasurementsFindTheirTerminals) {
  // In these rows the measurement is written before the connectivity and the devices that give it
  // its terminals. They are therefore looked up once the whole block has been read.
  struct row {
    std::string what, statements;
    std::vector<std::string> terminals;
    // The place of the first device among the terminals, or -1 when there are only cuts. With the
    // terminals w and g it is 1.
    int split;
    std::vector<double> area, length;  // with their ends, -1
  };
  // v is a cut between a and b and w one that lies on a. Both are ordinary intersections, which
  // the via statements turn into cuts.
  const std::string layers = "a = geomOr(m1) b = geomOr(m2) v = geomAnd(a b) w = geomAnd(a cut) g = geomAnd(m1 m2)\n";
  // The first row names v in two statements and expects it once. The last gives a contact on w:
  // its coefficients 0.5 and 0.25 stand at the place of w, v in front of it gets 0, and -1 closes
  // each list. Without a contact the lists stay empty.
  const row rows[] = {
      {"the cuts joining the layer, each once", "measureResistance(a \"ra\" 1 \"r\")\n"
       "geomConnect(via(v a b) via(w a) via(v b a))", {"v", "w"}, -1, {}, {}},
      {"a cut that joins other layers is none", "measureResistance(b \"rb\" 1 \"r\")\ngeomConnect(via(v a b) via(w a))",
       {"v"}, -1, {}, {}},
      {"a device with a terminal on the layer, after the cuts",
       "measureResistance(a \"ra\" 1 \"r\")\ngeomConnect(via(w a))\nextractDevice(g (a \"A\") \"d\")", {"w", "g"}, 1,
       {}, {}},
      {"a contact's coefficients on its terminals",
       "measureResistance(a \"ra\" 1 \"r\" (contact w 0.5 0.25))\ngeomConnect(via(v a b) via(w a))", {"v", "w"}, -1,
       {0, 0.5, -1}, {0, 0.25, -1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program =
        verify_rules::compile_rules_file(rules("res.rul", "drcExtractRules(\n" + layers + r.statements + "\n)\n"), cell);
    ASSERT_NE(program, nullptr) << cap.out();
    // The measurement is searched for by kind, as the tasks of the layers stand around it and
    // their number differs from row to row.
    const auto res = std::find_if(program->tasks.begin(), program->tasks.end(),
                                  [](const verify::task& t) { return t.kind == verify::task_kind::resistance; });
    ASSERT_NE(res, program->tasks.end());
    std::vector<std::string> terminals;
    for (int l : res->resistance.terminals) terminals.push_back(program->layers[size_t(l)].name);
    EXPECT_EQ(terminals, r.terminals);
    EXPECT_EQ(res->resistance.split, r.split);
    EXPECT_EQ(res->resistance.area_coefficients, r.area);
    EXPECT_EQ(res->resistance.length_coefficients, r.length);
  }
}

// What a resistance measurement takes and keeps, and what it refuses.
TEST_F(RulesFiles, AResistanceMeasurementsArgumentsAndOptions) {
  const std::string nets = "a = geomOr(m1) b = geomOr(m2) v = geomAnd(a b)\n";
  struct row {
    std::string what, statement, said;  // said: empty when it compiles
    double bend;
    int distribute;
  };
  // The bend factor is not stored as it is written: 1.0 is kept as 0, and the default kept as 0.22
  // is the one that listings show as 0.56. A bend factor is optional, so a number in its place
  // followed by nothing leaves the property name open, which is the message about nil.
  const row rows[] = {
      {"the bend factor by default", "measureResistance(a \"m\" 10 \"r\")", "", 0.22, 12},
      {"a bend factor of 1", "measureResistance(a \"m\" 10 1.0 \"r\")", "", 0, 12},
      {"a count of pieces", "measureResistance(a \"m\" 10 \"r\" (distribute 4))", "", 0.22, 4},
      {"no count given", "measureResistance(a \"m\" 10 \"r\" (distribute nil))",
       "warn:   Need an integer after distribute keyword", 0.22, 12},
      {"too few pieces", "measureResistance(a \"m\" 10 \"r\" (distribute 1))",
       "error:  Invalid value for (distribute 1) in measureResistance()command.", 0, 0},
      {"a model that is no string", "measureResistance(a 5 10 \"r\")",
       "error:  measureResistance() requires string for model name.", 0, 0},
      {"a property name that is no string", "measureResistance(a \"m\" 10 0.5 7)",
       "error:  Expecting t_rprop in this measureResistance() command; not 7.", 0, 0},
      {"no property name after the bend factor", "measureResistance(a \"m\" 10 3)",
       "error:  Expecting t_rprop in this measureResistance() command; not nil.", 0, 0},
      {"a save onto a derived layer", "measureResistance(a \"m\" 10 \"r\" (save b))",
       "error:  Requires graphics database layer in the save option; 'b' is not.", 0, 0},
      {"a range to ignore", "measureResistance(a \"m\" 10 \"r\" (1 < ignore < 2))",
       "error:  A range of values is not valid with 'ignore' in this measureResistance() command.", 0, 0},
      {"an option it does not know", "measureResistance(a \"m\" 10 \"r\" (spread 2))",
       "error:  Unknown option (spread 2) found in this measureResistance() command.", 0, 0},
      {"nothing to measure", "measureResistance()", "error:  Require input for measureResistance().", 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(
        rules("res.rul", "drcExtractRules(\n" + nets + r.statement + "\ngeomConnect(via(v a b))\n)\n"), cell);
    const std::string said = cap.out() + cap.err();
    if (!r.said.empty()) EXPECT_NE(said.find(r.said), std::string::npos) << said;
    // The test is for a text that starts with \"error:\". Such a row must be refused and ends
    // here, whereas a row with a warning goes on to the checks of the stored values.
    if (r.said.rfind("error:", 0) == 0) {
      EXPECT_EQ(program, nullptr) << said;
      continue;
    }
    ASSERT_NE(program, nullptr) << said;
    // The iterator is used directly, so the task has to be there. An unassigned measurement stays
    // in the program although nothing reads it.
    const verify::task& t = *std::find_if(program->tasks.begin(), program->tasks.end(),
                                          [](const verify::task& x) { return x.kind == verify::task_kind::resistance; });
    EXPECT_DOUBLE_EQ(t.resistance.bend, r.bend);
    EXPECT_EQ(t.resistance.distribute, r.distribute);
  }
}

// The optimiser labels every check, drops what nothing reads, keeps every
// check that marks the cell, and leaves rules it optimised already.
TEST_F(RulesFiles, TheOptimiserDropsWhatNothingReadsOnce) {
  // y reads x and nothing reads y. Once y is gone x has no reader either, so both go, y first. z
  // has no reader but a check, and a check that marks the cell is itself reason enough to stay.
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(
      rules("opt.rul", "drcExtractRules(\n  x = geomAnd(m1 cut)\n  y = geomSize(x 1)\n  z = geomOr(m2)\n"
                       "  drc(m1 width < 4)\n  drc(z width < 5 \"z narrow\")\n)\n"),
      cell);
  ASSERT_NE(program, nullptr) << cap.out();
  const std::string said = cap.out();
  // The two lines are matched as one text directly after the heading, so their order is checked as
  // well.
  EXPECT_NE(said.find("Optimizing rules...\nremoving unused task: y = geomSize(x 1)\n"
                      "removing unused task: x = geomAnd(m1 cut)\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("removing unused task: z"), std::string::npos) << said;
  EXPECT_TRUE(program->optimised);
  // A check without a label of its own takes the text of its statement, and one with a label keeps
  // that. The set holds both kinds.
  EXPECT_EQ(program->check_labels, (std::set<std::string>{"drc(m1 (width < 4))", "z narrow"}));
  // The cached program is constant, so the optimiser is given a copy. The copy brings along the
  // mark that it was optimised already.
  verify::rule_program again = *program;
  const std::string listing = verify::vcPrintTasks(again, cell.units, 2);
  output_capture quiet;
  // The second pass returns 1, leaves the listing as it was and prints nothing, not even the
  // heading. A capture of its own makes sure that the silence is that of this pass.
  EXPECT_EQ(verify::vcOptimize(again), 1);
  EXPECT_EQ(verify::vcPrintTasks(again, cell.units, 2), listing);
  EXPECT_EQ(quiet.out(), "");
  // Run on the cached program and not on the copy: the bar of 3 under a bound of 4, and m2 with 4
  // under a bound of 5.
  EXPECT_EQ(verify::run_rule_program(*program, cell), 2);
}

// The figures of a technology layer that share area with a second layer's
// figures, grown by the amount given: each figure whole.  m2 lies 3 above
// the first m1 figure and 4 left of the second.
TEST_F(RulesFiles, FiguresChosenByASecondLayer) {
  // The pin purpose holds one shape, the outline of m1's square. A selection from that purpose can
  // therefore give 1 at most, where the whole layer gives 2.
  cell.purpose_names = {"drawing", "pin"};
  cell.purpose_layers[{"m1", "pin", 0}] = {rect(1400, 0, 2400, 1000)};
  struct row {
    std::string what, statement, said;  // said: the listing's line, or a diagnostic
    int markers;  // of the result saved; -1 when the rules are refused
  };
  // The amounts probe both distances. Grown by 4, m2 reaches down to y 2 and overlaps the bar, but
  // on the right it ends at x 14 and merely touches the square. Grown by 5 it overlaps both.
  // Touching shares no area and does not select.
  const row rows[] = {
      {"each figure under a cut", "x = geomGetByLayer(m1 cut)", "      x = geomGetByLayer( \"m1\" \"cut\" )\n", 2},
      {"none apart from the layer", "x = geomGetByLayer(m1 m2)", "", 0},
      {"the layer grown to overlap one", "x = geomGetByLayer(m1 m2 4)", "      x = geomGetByLayer( \"m1\" \"m2\" 4 )\n", 1},
      {"grown further to overlap both", "x = geomGetByLayer(m1 m2 5)", "", 2},
      {"a derived layer chooses", "c = geomOr(cut) x = geomGetByLayer(m1 c)", "      x = geomGetByLayer( \"m1\" c )\n", 2},
      {"the figures drawn on a purpose", "x = geomGetByLayer((\"m1\" \"pin\") cut)",
       "      x = geomGetByLayer( ( \"m1\" \"pin\" ) \"cut\" )\n", 1},
      {"a derived layer to choose from", "a = geomOr(m1) x = geomGetByLayer(a cut)",
       "error:  Illegal input layer; 'a' is not a graphics database layer.", -1},
      {"edges cannot choose", "e = drc(m1 sep < 5 edge) x = geomGetByLayer(m1 e)",
       "error:  Illegal input layer; 'e' is an edge layer.", -1},
      {"a grow below 0", "x = geomGetByLayer(m1 m2 -1)", "error:  The grow option must be a positive number.", -1},
      {"an unknown purpose", "x = geomGetByLayer((\"m1\" \"net\") cut)",
       "error:  Unknown purpose \"net\" found in geomGetByLayer().", -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(
        rules("by.rul", "drcExtractRules(\n" + r.statement + "\nsaveDerived(x \"x\")\n)\n"), cell);
    const std::string said = cap.out() + cap.err();
    if (r.markers < 0) {
      EXPECT_EQ(program, nullptr) << said;
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
      continue;
    }
    ASSERT_NE(program, nullptr) << said;
    const std::string listing = verify::vcPrintTasks(*program, cell.units, 2);
    // Rows without a text are interested in the count of figures alone.
    if (!r.said.empty()) EXPECT_NE(listing.find(r.said), std::string::npos) << listing;
    EXPECT_EQ(verify::run_rule_program(*program, cell), r.markers);
    // Comes last in the row, because compiling the listing forgets the program that was run above.
    EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  }
  // Only the verification rules choose so.
  forget_and_clear();
  // In the abstract rules the statement draws a warning. The result of the compilation is not
  // looked at, since x holds no layer and nothing else is in the block.
  output_capture cap;
  verify_rules::compile_rules_file(rules("by.rul", "abgenRules( x = geomGetByLayer(m1 cut) )\n"), cell);
  kwFlushWarning();
  EXPECT_NE((cap.out() + cap.err()).find("geomGetByLayer() - This can only be used inside the 'drcExtractRules' command."),
            std::string::npos);
}

// geomErase takes the shapes of a layer on a purpose (the drawn one by
// default) out of the view the run writes, from where it stands on; the
// cell's own layout is left.
TEST_F(RulesFiles, AnEraseTakesShapesOutOfTheViewWritten) {
  // Both purposes are used by the saves, one for each layer, so an erase of one purpose can be
  // seen to leave the other.
  cell.purpose_names = {"drawing", "pin"};
  cell.boundary_layer = {rect(0, 0, 2500, 1000)};
  // Two shapes of m1 go to the drawing purpose and one of m2 to pin, both into the abstract. These
  // are the counts of the row in which nothing is erased.
  const std::string saves = "saveDerived(m1 (\"m1\" \"drawing\") abs_view)\nsaveDerived(m2 (\"m2\" \"pin\") abs_view)\n";
  struct row {
    std::string what, before, after;  // statements before and after the saves
    int m1_drawn, m2_pins;            // shapes left in the abstract
  };
  // The last row moves the erase in front of the saves. It then finds nothing to take out, and
  // what is saved after it stays, which shows that it acts at its place in the run and is no
  // filter on the view.
  const row rows[] = {
      {"nothing erased", "", "", 2, 1},
      {"the drawn shapes by default", "", "geomErase(m1)", 0, 1},
      {"a purpose named", "", "geomErase(m2 \"pin\")", 2, 0},
      {"another purpose is left", "", "geomErase(m2)", 2, 1},
      {"an erase before the save leaves what is saved later", "geomErase(m1)", "", 2, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    cell.views.clear(), cell.saved.clear();
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(
        rules("erase.rul", "abgenRules(\n" + r.before + "\n" + saves + r.after + "\n)\n"), cell);
    ASSERT_NE(program, nullptr) << cap.out();
    verify::run_rule_program(*program, cell);
    // The abstract has to be kept by the host before its shapes can be counted. This also covers
    // the boundary set above, without which no abstract is made.
    ASSERT_EQ(cell.saved.count("abstract"), 1u) << cap.out();
    int m1_drawn = 0, m2_pins = 0;
    for (const verify::view_shape& sh : cell.saved.at("abstract").shapes) {
      m1_drawn += sh.layer == "m1" && sh.purpose == "drawing";
      m2_pins += sh.layer == "m2" && sh.purpose == "pin";
    }
    EXPECT_EQ(m1_drawn, r.m1_drawn);
    EXPECT_EQ(m2_pins, r.m2_pins);
    // Asked in every row, as the erase of m1 must not reach the layout the shapes came from.
    EXPECT_EQ(cell.layers["m1"].size(), 2u);
  }
  const std::string listing = listing_of("erase.rul", "drcExtractRules( geomErase(m2 \"pin\") geomErase(m1) )\n");
  EXPECT_NE(listing.find("      geomErase( \"m2\" \"pin\" )\n;# 2\n      geomErase( \"m1\" )\n"), std::string::npos)
      << listing;
  EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  // A refused erase is echoed with its number, 2 behind an assignment and 1 alone. The purpose net
  // is refused because the technology was given only drawing and pin.
  const std::pair<std::string, std::string> refused[] = {
      {"a = geomOr(m1) geomErase(a)", "error:  geomErase() requires graphics database layer; (a) is not.\n"
                                      "     2. geomErase(a)\n"},
      {"geomErase()", "error:  Require input for geomErase().\n     1. geomErase()\n"},
      {"geomErase(m1 \"net\")", "error:  Unknown purpose \"net\" found in geomErase()."},
  };
  for (const auto& [statement, said] : refused) {
    SCOPED_TRACE(statement);
    compiled_row("erase.rul", "drcExtractRules(\n" + statement + "\n)\n", said, false);
  }
}

// The figures of macro cells: on the purposes named, all of them or only
// their pins'; and what the statement refuses.
TEST_F(RulesFiles, FiguresOfMacroCells) {
  // These figures come from the cells placed in the layout. The cell's own shapes on the same
  // layer and purpose are not among them.
  struct row {
    std::string what, body;
    int markers;       // -1: the rules do not compile
    std::string said;  // a line the compiler prints
  };
  // The third argument is the one word pinsOnly or nothing, and the rows around it tell three
  // faults apart: another word, something that is no word, and an argument too many.
  const row rows[] = {
      {"every figure of the macros on a purpose", "saveDerived(geomGetMacro(m1 \"drawing\"))", 2, ""},
      {"the pins' figures only", "saveDerived(geomGetMacro(m1 \"drawing\" pinsOnly))", 1, ""},
      {"a list of purposes over a group", "saveDerived(geomGetMacro(geomCat(m1 m2) (\"drawing\" \"pin\")))", 3, ""},
      {"a word other than pinsOnly", "saveDerived(geomGetMacro(m1 \"drawing\" pins))", -1,
       "error:  Unrecognized keyword for arg 3 in geomGetMacro()."},
      {"a third argument that is no word", "saveDerived(geomGetMacro(m1 \"drawing\" 2))", -1,
       "error:  Symbol expected for arg 3 in geomGetMacro()."},
      {"too many arguments", "saveDerived(geomGetMacro(m1 \"drawing\" pinsOnly extra))", -1,
       "error:  Too many args for geomGetMacro()."},
      {"a purpose the technology lacks", "saveDerived(geomGetMacro(m1 \"fill\"))", -1,
       "error:  Unknown purpose \"fill\" found in geomGetMacro()."},
      {"a derived layer", "x = geomOr(m1) saveDerived(geomGetMacro(x \"drawing\"))", -1,
       "error:  geomGetMacro() requires graphics database layer; layer x is not."},
  };
  cell.purpose_names = {"drawing", "pin"};
  // The last part of the key says whether the figure belongs to a pin. With pinsOnly this one
  // alone is selected, without it the next entry too.
  cell.macro_layers[{"m1", "drawing", true}] = {rect(0, 0, 100, 100)};
  cell.macro_layers[{"m1", "drawing", false}] = {rect(2000, 0, 2100, 100)};
  cell.macro_layers[{"m2", "pin", false}] = {rect(0, 600, 100, 700)};
  // Drawn on a purpose in the cell itself, not in a macro.
  cell.purpose_layers[{"m1", "drawing", 0}] = {rect(4000, 0, 4100, 100)};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    compiled_and_run(rules("macro.rul", "drcExtractRules(\n  " + r.body + "\n)\n"), r.markers, r.said);
  }
  // The selections listed from here on are those of the macros, so the shape drawn in the cell
  // itself is taken away again.
  cell.purpose_layers.clear();
  const std::string listing = listing_of(
      "macro_listed.rul",
      "drcExtractRules(\n a = geomGetMacro(m1 \"drawing\" pinsOnly)\n b = geomGetMacro(geomCat(m1 m2) (\"drawing\" \"pin\"))\n"
      " saveDerived(geomOr(a b))\n)\n");
  EXPECT_NE(listing.find("      a = geomGetMacro( \"m1\" \"drawing\"  pinsOnly)\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("      b = geomGetMacro( geomCat( \"m1\" \"m2\" ) ( \"drawing\" \"pin\" ) )\n"), std::string::npos)
      << listing;
  EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
}

// The halo of a set of the cell's layers after a compilation: how far the
// markers and saved layers reach beyond the shapes of those layers.
TEST_F(RulesFiles, TheHaloOfLayersIsHowFarTheirResultsReach) {
  struct row {
    std::string what, body;
    std::vector<std::string> layers;  // the mask's
    int halo;                         // internal units (100 a user unit)
  };
  // A growth counts twice for a check behind it: x is m1 grown by 2, so width < 10 reaches 10 + 2
  // + 2 = 14 units, 1400 internal ones. The save onto m2 passes its growth on to the check of m2
  // in the same way, 1 + 3 + 3 = 7. An operation that needs two layers reaches nothing while the
  // mask holds one of them.
  const row rows[] = {
      {"no layers", "drc(m1 width < 10)", {}, 0},
      {"a width check reaches its distance", "drc(m1 width < 10)", {"m1"}, 1000},
      {"a layer no rule reads", "drc(m1 width < 10)", {"m2"}, 0},
      {"a check of a grown layer reaches twice the growth more", "x = geomSize(m1 2) drc(x width < 10)", {"m1"},
       1400},
      {"an area check reaches no farther than its input", "x = geomSize(m1 2) drc(x area < 10)", {"m1"}, 200},
      {"a shrink reaches nothing", "saveDerived(geomSize(m1 -2))", {"m1"}, 0},
      {"a spacing of two layers needs both", "drc(m1 m2 sep < 5)", {"m1"}, 0},
      {"a spacing of two layers", "drc(m1 m2 sep < 5)", {"m1", "m2"}, 500},
      {"a layer saved on a technology layer reaches its checks",
       "saveDerived(geomSize(m1 3) (\"m2\" \"drawing\"))\n  drc(m2 width < 1)", {"m1"}, 700},
      {"a choice by a second layer grows by its amount", "saveDerived(geomGetByLayer(m1 geomSize(m2 1) 2))",
       {"m1", "m2"}, 300},
      {"a Boolean and needs both inputs", "saveDerived(geomAnd(geomSize(m1 1) m2))", {"m1"}, 0},
      {"a Boolean or takes either", "saveDerived(geomOr(geomSize(m1 1) m2))", {"m1"}, 100},
  };
  cell.purpose_names = {"drawing"};
  // The mask is filled by the place of a layer in this list, so the names of a row are turned into
  // indexes with it.
  const std::vector<std::string> order = cell.technology_layers();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_and_clear();
    output_capture cap;
    ASSERT_NE(verify_rules::compile_rules_file(rules("halo.rul", "drcExtractRules(\n  " + r.body + "\n)\n"), cell),
              nullptr)
        << cap.out() << cap.err();
    // A new mask holds no layer. It stays so in the row without layers, whose halo is 0.
    verify::halo_mask mask;
    for (const std::string& l : r.layers)
      verify::hdAddLayerBits(int(std::find(order.begin(), order.end(), l) - order.begin()), mask);
    // The halo is asked for through two functions, which have to agree on each row.
    EXPECT_EQ(verify::hdMaskHalo(mask), r.halo);
    EXPECT_EQ(verify::hdComputeHalo(mask), r.halo);
  }
}

// Each layer the rules read gets a bit of its own, at most 63; a 64th
// stops the set-up, and the rules cannot run.
TEST_F(RulesFiles, ASixtyFourthLayerStopsTheHaloSetUp) {
  // A cell of its own, so the many layers do not disturb the fixture's. It keeps the scale it was
  // made with and not the 100 that SetUp() gives the other cell.
  fake_cell wide;
  std::vector<std::string> names;
  // Two digits for each number make the order by name the order by number. Layer L07 can then be
  // addressed by the index 7 below.
  for (int n = 0; n < 100; ++n) names.push_back(std::string("L") + char('0' + n / 10) + char('0' + n % 10));
  for (const std::string& name : names) wide.layers[name] = {rect(0, 0, 10, 10)};
  // Makes one check for each of the first count layers. The cell has 100 layers throughout, so it
  // is the layers that the rules read that use up the bits and not those the technology has.
  auto checks_of = [&](size_t count) {
    std::string body;
    for (size_t i = 0; i < count; ++i) body += "  drc(" + names[i] + " width < 1)\n";
    return rules("wide.rul", "drcExtractRules(\n" + body + ")\n");
  };
  // Two compilations of one layer each: the second's layer does not share
  // the first's bit.
  forget_and_clear();
  {
    output_capture cap;
    ASSERT_NE(verify_rules::compile_rules_file(rules("one.rul", "drcExtractRules(\n  drc(m2 width < 1)\n)\n"), cell),
              nullptr);
    ASSERT_NE(verify_rules::compile_rules_file(rules("other.rul", "drcExtractRules(\n  drc(m1 width < 1)\n)\n"), cell),
              nullptr);
  }
  verify::halo_mask m2;
  // Index 2 is the place of m2 behind cut and m1. The last compilation reads m1 alone, and the
  // halo of m2 is therefore 0, although the compilation before it gave m2 a check.
  verify::hdAddLayerBits(2, m2);
  EXPECT_EQ(verify::hdMaskHalo(m2), 0);
  forget_and_clear();
  {
    output_capture cap;
    ASSERT_NE(verify_rules::compile_rules_file(checks_of(63), wide), nullptr) << cap.out() << cap.err();
  }
  verify::halo_mask all, last;
  for (int n = 0; n < 63; ++n) verify::hdAddLayerBits(n, all);
  // The 63 bits fill the first word and 31 bits of the second, so the highest bit of the second
  // word stays clear.
  EXPECT_EQ(all.word[0], 0xffffffffu);
  EXPECT_EQ(all.word[1], 0x7fffffffu);
  verify::hdAddLayerBits(62, last);
  EXPECT_EQ(last.word[0], 0u);
  // The layer with index 62 has bit 62 - 32 = 30 of the second word.
  EXPECT_EQ(last.word[1], 1u << 30);
  EXPECT_EQ(verify::hdMaskHalo(all), 1);
  forget_and_clear();
  output_capture cap;
  // One check more than the compilation that succeeded above, and the rules are refused as a
  // whole.
  EXPECT_EQ(verify_rules::compile_rules_file(checks_of(64), wide), nullptr);
  EXPECT_NE((cap.out() + cap.err()).find("Too many layers for hdrc"), std::string::npos) << cap.out() << cap.err();
}

// A resistance measurement assigned to a variable makes a layer of its own,
// a resistance result, which later statements read and the listing names;
// one that nothing reads goes with the unused tasks.
TEST_F(RulesFiles, AnAssignedResistanceMeasurementIsALayer) {
  // v is the overlap of m1 and m2 copies and serves as the cut of the connectivity, which is
  // written behind the measurement.
  const std::string nets = "a = geomOr(m1) b = geomOr(m2) v = geomAnd(a b)\n";
  const std::string connect = "geomConnect(via(v a b))\n";
  forget_and_clear();
  {
    output_capture cap;
    const verify::rule_program* program = verify_rules::compile_rules_file(
        rules("res.rul", "drcExtractRules(\n" + nets + "r = measureResistance(a \"m\" 10 \"rp\")\nsaveDerived(r)\n" +
                             connect + ")\n"),
        cell);
    ASSERT_NE(program, nullptr) << cap.out() << cap.err();
    const verify::task& t = *std::find_if(program->tasks.begin(), program->tasks.end(),
                                          [](const verify::task& x) { return x.kind == verify::task_kind::resistance; });
    // A negative output means that a task makes no layer. The assignment has to give the
    // measurement one, and the index is used right after this.
    ASSERT_GE(t.output, 0);
    EXPECT_EQ(program->layers[size_t(t.output)].name, "r");
    EXPECT_EQ(program->layers[size_t(t.output)].status, 7);
    EXPECT_EQ(t.text, "r = measureResistance(a \"m\" 10 \"rp\")");
    const std::string listing = verify::vcPrintTasks(*program, cell.units, 2);
    // The bend factor that the rules left out is listed with its default of 0.56, so the listing
    // says in full what is measured.
    EXPECT_NE(listing.find("      r = measureResistance( a \"m\" 10 0.56 \"rp\" \n      )\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("saveDerived( r figures )"), std::string::npos) << listing;
  }
  forget_and_clear();
  output_capture cap;
  // The same rules without the save. The measurement has lost its reader and is removed, with a
  // message that quotes the assignment.
  const verify::rule_program* unread = verify_rules::compile_rules_file(
      rules("unread.rul", "drcExtractRules(\n" + nets + "r = measureResistance(a \"m\" 10 \"rp\")\n" + connect + ")\n"),
      cell);
  ASSERT_NE(unread, nullptr) << cap.out() << cap.err();
  EXPECT_NE(cap.out().find("removing unused task: r = measureResistance(a \"m\" 10 \"rp\")\n"), std::string::npos)
      << cap.out();
  // A resistance result conducts nothing of its own.
  forget_and_clear();
  // The result r is put in the place of a conducting layer in a via. It is refused, since r is a
  // layer of values and not one of metal.
  compiled_and_run(rules("joined.rul", "drcExtractRules(\n" + nets +
                                           "r = measureResistance(a \"m\" 10 \"rp\")\ngeomConnect(via(v r b))\n)\n"),
                   -1, "Input layer 'r' can't be the output layer of measureResistance");
}

// A multi-level parasitic declares capacitances between pairs of its
// layers, with shields and fringes, and refuses what does not make one.
TEST_F(RulesFiles, AMultiLevelParasiticDeclaresItsCapacitances) {
  // The resistance result is made before the connectivity, which does not join it. A row uses it
  // to show that such a layer may take part without nets of its own.
  const std::string before = "m = geomOr(m1) n = geomOr(m2) c = geomOr(cut)\nr = measureResistance(m \"rm\" 10 \"rp\")\n";
  // The fringe is measured with the ML option, the kind that the message about a fringe layer asks
  // for. The statements under test come after geomConnect(), as they must.
  const std::string nets = before + "geomConnect(via(c m n))\nf = measureFringe(m n calculate(l) ML side sep < 2)\n";
  const std::string kept = "saveDerived(x \"kept\")\n";
  struct row {
    std::string what, statement, want;  // the listing's line, or a diagnostic
    bool compiles;
  };
  // The four coefficients are printed with nil where one was not given, except that a second
  // length coefficient left out takes the value of the first: 0.1 0.2 nil 0.3 is listed as 0.1 0.2
  // 0.2 0.3. The listing breaks the statement over several lines with tabs, and the texts here
  // match that layout.
  const row rows[] = {
      {"coefficients, a shield, a fringe, a range and ground",
       "x = multiLevelParasitic(layers(m n c) cap(m n 0.1 0.2 nil 0.3 (shield c 0.5) (fringe m side vertical(s * 2) "
       "lateral(s))) (1 < keep < 2) grounded)",
       "      x = multiLevelParasitic(\n\t  layers( m n c )\n\t  cap( m n 0.1 0.2 0.2 0.3  (shield c 0.5 ) (fringe m "
       "side vertical( s * 2 ) lateral( s ) ))\n\t  1 < keep < 2 \n\t  grounded\n      )\n",
       true},
      {"a first length coefficient is the second's too", "x = multiLevelParasitic(layers(m n) cap(m n nil 0.2))",
       "\t  cap( m n nil 0.2 0.2 nil )\n", true},
      {"a resistance result takes part unconnected", "x = multiLevelParasitic(layers(m r) cap(m r 0.1))",
       "\t  cap( m r 0.1 nil nil nil )\n", true},
      {"too short a cap", "x = multiLevelParasitic(layers(m n) cap(m n))",
       "error:  Illegal cap list '(cap m n)' found in multiLevelParasitic(); not enough arguments.", false},
      {"no coefficient at all", "x = multiLevelParasitic(layers(m n) cap(m n nil nil nil nil))",
       "error:  Illegal cap list '(cap m n nil nil nil nil)' found in multiLevelParasitic(); there are no valid area or "
       "length coefficients.",
       false},
      {"seventeen layers", "x = multiLevelParasitic(layers(m m m m m m m m m m m m m m m m n) cap(m n 1))",
       "error:  Too many layers specified in multiLevelParasitic() command. Maximum is 16.", false},
      {"no layer list", "x = multiLevelParasitic(m cap(m n 1))",
       "error:  Unknown input 'm' found in multiLevelParasitic(); expects 'layers( layer1 layer2 ... )'.", false},
      {"a cap of a layer not listed", "x = multiLevelParasitic(layers(m n) cap(m c 1))",
       "error:  Layer 'c' not defined in 'layers()'.", false},
      {"a cap of a layer without nets", "x = multiLevelParasitic(layers(m m1) cap(m m1 1))",
       "error:  Layer 'm1' must be connected for the use in cap().", false},
      {"a fringe layer that no fringe measure made", "x = multiLevelParasitic(layers(m n) cap(m n 1 (fringe m n vertical(s))))",
       "error:  Fringe layer 'n' in cap() must be generated from ML option of measureFringe command.", false},
      {"a fringe of a layer outside the cap", "x = multiLevelParasitic(layers(m n c) cap(m n 1 (fringe c side vertical(s))))",
       "error:  Fringe layer 'c' must be previously defined in this cap().", false},
      {"a range of another word", "x = multiLevelParasitic(layers(m n) cap(m n 1) (sep < 2))",
       "error:  Unknown input '(sep < 2)' found in multiLevelParasitic().", false},
  };
  // The save added to each row reads x and keeps the statement from being dropped. The rows that
  // compile must leave no marker, so saving such a layer writes none on the cell.
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string listing =
        compiled_row("levels.rul", "drcExtractRules(\n" + nets + r.statement + "\n" + kept + ")\n", r.want, r.compiles);
    if (listing.empty()) continue;
    EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  }
  // Before the connectivity it is refused, and its variable holds nothing.
  compiled_row("early.rul", "drcExtractRules(\n" + before + "x = multiLevelParasitic(layers(m n) cap(m n 1))\n" +
                                "geomConnect(via(c m n))\n" + kept + ")\n",
               "multiLevelParasitic() - This cannot be used before the 'geomConnect' command.", false);
}

// An extraction's saves of parasitics: the values measured between nets as
// devices of a model between two terminals, and values measured on figures
// given to the devices of a layer; each lists back as the same rules, and
// what the saves cannot take is refused.
TEST_F(RulesFiles, ParasiticsAreSavedAndAttachedToDevices) {
  // Four results of different kinds are prepared: f and x are measured between nets, a is measured
  // on figures and rec is a layer of regions. saveParasitic() takes the first kind and
  // attachParasitic() the third, and giving either the wrong one is refused.
  const std::string nets = "m = geomOr(m1) n = geomOr(m2) c = geomOr(cut)\ngeomConnect(via(c m n))\n"
                           "f = measureFringe(m n calculate(l) ML side sep < 2)\n"
                           "x = multiLevelParasitic(layers(m n) cap(m n 0.1))\n"
                           "a = measureParasitic(area n figure)\nrec = geomAndNot(m n)\n";
  struct row {
    std::string what, statement, want;  // the listing's line, or a diagnostic
    bool compiles;
  };
  // Lists have to match: two layers need two property names, and a single name for two layers is
  // an error, not a shared name. An attached value has one or more properties as plain strings, or
  // each with the terminal it belongs to, but not both forms in one statement.
  const row rows[] = {
      {"one layer and its property", "saveParasitic(f \"PLUS\" \"MINUS\" \"cf\" \"fcap\")",
       "      saveParasitic( f \"PLUS\" \"MINUS\" \"cf\" \"fcap\" )\n", true},
      {"a property per layer", "saveParasitic((f x) \"PLUS\" \"MINUS\" (\"cf\" \"cx\") \"cap\")",
       "      saveParasitic( (f x ) \"PLUS\" \"MINUS\" (\"cf\" \"cx\") \"cap\" )\n", true},
      {"a property short", "saveParasitic((f x) \"a\" \"b\" \"cap\" \"model\")",
       "error:  The number of entries of property list and layer list must be the same.", false},
      {"a layer measured on no nets", "saveParasitic(a \"a\" \"b\" \"cap\" \"model\")",
       "error:  A one_net, a two_net or a three_net measurement file is required \n\tfor the saveParasitic() command; "
       "\"a\" is not.",
       false},
      {"no terminal", "saveParasitic(f 1 \"b\" \"cap\" \"model\")", "error:  Requires t_terminal_1 in saveParasitic().",
       false},
      {"no model", "saveParasitic(f \"a\" \"b\" \"cap\")", "error:  Requires t_model_name in saveParasitic().", false},
      {"an empty list of layers", "saveParasitic(nil \"a\" \"b\" \"cap\" \"model\")",
       "error:  Requires input layer in saveParasitic().", false},
      {"an empty list of properties", "saveParasitic(f \"a\" \"b\" nil \"model\")",
       "error:  Require text string in saveParasitic().", false},
      {"values shared through an attach layer", "attachParasitic(a \"R1\" \"R2\" rec c 'shared)",
       "      attachParasitic( a \"R1\" \"R2\" rec c shared )\n", true},
      {"through a group of attach layers", "attachParasitic(a \"R1\" rec geomCat(c m))",
       "      attachParasitic( a \"R1\" rec geomCat( c m ))\n", true},
      {"values of no figures", "attachParasitic(m \"R1\" rec)",
       "error:  Layer m must be previously generated through a calculate or measure\n\tcommand using the figure option.",
       false},
      {"the two forms of properties mixed", "attachParasitic(a \"R1\" (\"R2\" \"MINUS\") rec)",
       "error:  Argument l_property can only take one of the following two forms", false},
      {"onto the layer measured", "attachParasitic(a \"R1\" n)",
       "error:  Attach parasitic to the device itself is not allowed.", false},
      {"the device as its own attach layer", "attachParasitic(a \"R1\" rec rec)",
       "error:  Attach parasitic 'attach' layer cannot be the device layer.", false},
      {"a third input after the device", "attachParasitic(a \"R1\" rec c 'shared m)",
       "error:  Expecting L_attach and / or 's_shared in attachParasitic(); redundant inputs (m) are ignored.", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string listing = compiled_row("parasitic.rul", "drcExtractRules(\n" + nets + r.statement + "\n)\n", r.want,
                                             r.compiles);
    // From here on the row compiled, and its listing is that of the optimised program. Of the
    // results prepared above it holds just those the statement reads.
    if (listing.empty()) continue;
    // What the save reads stays: nothing else reads the measurements.
    if (r.statement.find("(f x)") != std::string::npos)
      EXPECT_NE(listing.find("multiLevelParasitic("), std::string::npos) << listing;
    EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  }
  // A device's terminals named with the properties are its model's.
  const std::string device = "extractDevice(rec (m \"PLUS\" \"MINUS\") \"res\")\n";
  compiled_row("terminals.rul",
               "drcExtractRules(\n" + nets + device + "attachParasitic(a (\"R1\" \"GATE\") rec)\n)\n",
               "error:  Terminal name \"GATE\" specified in this command does not match with the \n\tone in the previous "
               "extractDevice/extractMOS command\"res\".",
               false);
  forget_and_clear();
  output_capture cap;
  const verify::rule_program* program = verify_rules::compile_rules_file(
      rules("named.rul", "drcExtractRules(\n" + nets + device + "attachParasitic(a (\"R1\" \"PLUS\") (\"R2\" \"MINUS\") rec)\n)\n"),
      cell);
  ASSERT_NE(program, nullptr) << cap.out() << cap.err();
  // The same device with its own two terminal names is accepted and listed as written, so the
  // refusal above was about the name and not about the form.
  EXPECT_NE(verify::vcPrintTasks(*program, cell.units, 2).find("      attachParasitic( a (\"R1\" \"PLUS\") (\"R2\" \"MINUS\") rec )\n"),
            std::string::npos);
}

// A cell's halo is that of the layers drawn in it, kept per cell view
// until rules are compiled again.
TEST_F(RulesFiles, ACellsHaloIsThatOfTheLayersDrawnInIt) {
  // The cell draws on m1, m2 and cut, and the rules read the first two with distances of 10 and 3.
  // The halo of the cell is the larger of them.
  forget_and_clear();
  {
    output_capture cap;
    ASSERT_NE(verify_rules::compile_rules_file(
                  rules("cell.rul", "drcExtractRules(\n  drc(m1 width < 10)\n  drc(m2 width < 3)\n)\n"), cell),
              nullptr)
        << cap.out() << cap.err();
  }
  verify::halo_mask mask;
  // Asking for the mask does not compute it. It is absent until extCellHalo() has been called for
  // the cell, which the next steps show by asking again.
  EXPECT_FALSE(verify::extCellHaloMask(cell, mask));
  EXPECT_EQ(verify::extCellHalo(cell), 1000);
  ASSERT_TRUE(verify::extCellHaloMask(cell, mask));
  verify::halo_mask drawn;
  const std::vector<std::string> order = cell.technology_layers();
  for (const char* l : {"m1", "m2"})
    verify::hdAddLayerBits(int(std::find(order.begin(), order.end(), l) - order.begin()), drawn);
  // The mask holds m1 and m2 alone although the cell has figures on cut too, as no rule reads that
  // layer.
  EXPECT_TRUE(verify::hdMasksEqual(mask, drawn));
  // Kept: a cell whose layers change keeps the halo found first.
  cell.layers["m1"].clear();
  // Emptying m1 would bring the halo down to 300 if it were computed now. That it stays at 1000
  // shows that the value is kept, so a change of the layout alone does not refresh it.
  EXPECT_EQ(verify::extCellHalo(cell), 1000);
  // A new compilation starts afresh: the cell draws on m2 only now.
  forget_and_clear();
  {
    output_capture cap;
    ASSERT_NE(verify_rules::compile_rules_file(
                  rules("again.rul", "drcExtractRules(\n  drc(m1 width < 10)\n  drc(m2 width < 3)\n)\n"), cell),
              nullptr);
  }
  // Compiling rules again has thrown the kept mask away, and the next call finds m2 with its
  // distance of 3 as the one layer that is both drawn and checked.
  EXPECT_FALSE(verify::extCellHaloMask(cell, mask));
  EXPECT_EQ(verify::extCellHalo(cell), 300);
}

// The saves of devices for an extracted view: the regions of a recognition
// layer, a parameter measured on them, fixed properties of each kind; each
// lists back as the same rules, and what they cannot take is refused.
TEST_F(RulesFiles, DevicesRegionsParametersAndPropertiesAreSaved) {
  // The recognition layer is a copy of m1 less m2, declared as a device with one terminal on the
  // cuts. The parameter w is measured on it, so each of the three saves has an input it accepts.
  const std::string devices = "m = geomOr(m1) n = geomOr(m2) c = geomOr(cut)\ngeomConnect(via(c m n))\n"
                              "rec = geomAndNot(m n)\nextractDevice(rec (c \"A\") \"res\")\n"
                              "w = measureParameter(area rec)\n";
  struct row {
    std::string what, statement, want;  // the listing's line, or a diagnostic
    bool compiles;
  };
  // The kind of a property follows from the value: 2 is listed as an integer, 2.5 with six
  // decimals, and t and nil as the two truth values. A symbol such as foo is none of these.
  // saveRecognition() without a layer looks for a technology layer with the name of the
  // recognition layer, and there is none called rec.
  const row rows[] = {
      {"regions on a technology layer", "saveRecognition(rec \"m2\")", "      saveRecognition( rec \"m2\" )\n", true},
      {"a parameter", "saveParameter(w \"w\")", "      saveParameter( w \"w\" )\n", true},
      {"an integer property", "saveProperty(rec \"rho\" 2)", "      saveProperty( rec \"rho\" 2 )\n", true},
      {"a floating property", "saveProperty(rec \"rho\" 2.5)", "      saveProperty( rec \"rho\" 2.500000 )\n", true},
      {"a text property", "saveProperty(rec \"kind\" \"poly\")", "      saveProperty( rec \"kind\" \"poly\" )\n",
       true},
      {"a true property", "saveProperty(rec \"ok\" t)", "      saveProperty( rec \"ok\" t )\n", true},
      {"a false property", "saveProperty(rec \"ok\" nil)", "      saveProperty( rec \"ok\" nil )\n", true},
      {"regions of no device statement", "saveRecognition(m \"m2\")",
       "error:  The saveRecognition() command must appear after extractDevice()\n\tor extractMOS() command and the first "
       "argument must be a device recognition layer.",
       false},
      {"regions onto a derived layer", "saveRecognition(rec n)",
       "error:  saveRecognition() requires graphics database layer; layer n is not.", false},
      {"no technology layer of the recognition layer's name", "saveRecognition(rec)",
       "error:  saveRecognition() requires graphics database layer; layer rec is not.", false},
      {"a parameter of no device measurement", "saveParameter(m \"w\")",
       "error:  A device measure file is required for  the saveParameter() command.", false},
      {"a parameter without a name", "saveParameter(w 1)", "error:  saveParameter() requires string.", false},
      {"a property of a symbol", "saveProperty(rec \"x\" 'foo)",
       "error:  The third argument of the saveProperty() must be a text string, a number or a boolean.", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string listing =
        compiled_row("devices.rul", "drcExtractRules(\n" + devices + r.statement + "\n)\n", r.want, r.compiles);
    // Refused rows stop here. In the others the measurement w is dropped unless the statement
    // saves it, which is why the next check is made for saveParameter() alone.
    if (listing.empty()) continue;
    // A parameter saved keeps the measurement that made it.
    if (r.statement.find("saveParameter") != std::string::npos)
      EXPECT_NE(listing.find("measureParameter("), std::string::npos) << listing;
    // Numbers are taken out before the comparison, because a dropped measurement was counted in
    // the rules as written and is not there to be counted when the listing is read back.
    EXPECT_EQ(unnumbered(relisted(listing)), unnumbered(listing));
  }
}
