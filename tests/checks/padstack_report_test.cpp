// The padstack and via reports: which padstacks the IC mode lists, and how
// the cut data of a via array template is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "checks/design_defaults.h"
#include "shell/load_design.h"
#include "checks/padstack_reports.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/rule_record.h"
#include "geometry/shape.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Shared setup for the report tests. The unit, the IC mode flag and the fanout words are
// process-wide, so TearDown puts them back whether or not a test called ic().
class PadstackReport : public ::testing::Test {
 protected:
  void TearDown() override {
    // The flag is reset before set_fanout_words() runs, the same order as in ic(), so that the
    // words are set with the flag already in its new state.
    ic_mode_flag = false;
    set_fanout_words();
    reset_units();
  }
  // Switches to IC mode, which a test has to do before it writes its report. With ten database
  // units to the mil, a stored 20 prints as 2.0000 and a stored 30 as 3.0000.
  void ic() {
    // Ten database units to the user unit, so that the values read back whole.
    set_master_unit("mil", 10);
    set_unit("mil");
    ic_mode_flag = true;
    set_fanout_words();
  }
  // Puts a via of the padstack into the design, which is what makes the padstack count as in use.
  // It leaves p as the current padstack.
  static term_typ* via_of(padstack_typ* p) {
    set_current_padstack(p);
    return get_via(p->name);
  }
  // A template with one cut between layers 1 and 2.
  static via_cut_typ* template_cut(padstack_typ* p) {
    // Sets only the lowest bit, which marks the padstack as a via array, and leaves the other bits
    // as they are.
    p->array |= 1;
    p->va_template = new via_array_template_typ;
    p->va_template->cuts = new via_cut_typ;
    via_cut_typ* c = p->va_template->cuts;
    c->connect1 = 1;
    c->connect2 = 2;
    return c;
  }
  // Runs a report writer with null arguments and reads back the file it wrote, so the name given
  // here must be the one the writer picks by itself. A file that can't be opened reads as empty
  // text. An EXPECT_FALSE on the text would then pass by itself, which is why the tests pair it
  // with a text that must be present.
  std::string report(int (*writer)(const char*, void*), const char* file) {
    {
      // The capture lives only in this block, so console output is back to normal before the file
      // is read.
      output_capture quiet;
      EXPECT_EQ(writer(nullptr, nullptr), 0);
    }
    std::ifstream in(output_dir.path() + "/" + file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  design_builder db{2};
  scratch_output_directory output_dir;
};

}  // namespace

// Four padstacks, two reasons to be left out: "unused" spans both layers but has no via, and
// "single" has a via but lies on one layer. The template is listed although no via uses it.
TEST_F(PadstackReport, IcModeListsTemplatesAndOnlyTheViasInUse) {
  ic();
  padstack_typ* used = db.through_pad("used", 10);
  padstack_typ* unused = db.through_pad("unused", 10);
  padstack_typ* single = db.smd_pad("single", 10);
  padstack_typ* tmpl = get_padstack("va");
  template_cut(tmpl);
  for (padstack_typ* p : {used, unused, tmpl}) p->zlo = 1, p->zhi = 2;
  single->zlo = single->zhi = 1;
  via_of(used);
  via_of(single);

  const std::string text = report(report_padstack, "via_image.rpt");
  EXPECT_TRUE(has(text, "== Via_Image Report ===")) << text;
  EXPECT_TRUE(has(text, "Via_Image used\n--------------\n Attach = on, Rotate = on, Absolute = off\n")) << text;
  EXPECT_TRUE(has(text, "Via Array Template va\n")) << text;
  EXPECT_FALSE(has(text, "unused")) << text;
  EXPECT_FALSE(has(text, "single")) << text;
  EXPECT_TRUE(has(text, "\n For Via_Image Rules, use the report rules command\n")) << text;
}

// The hint about rules belongs to the Via_Image entries. With a template alone there are none, so
// it must not appear.
TEST_F(PadstackReport, OnlyTemplatesLeaveOutTheRulesHint) {
  ic();
  padstack_typ* tmpl = get_padstack("va");
  template_cut(tmpl);
  tmpl->zlo = 1, tmpl->zhi = 2;
  const std::string text = report(report_padstack, "via_image.rpt");
  EXPECT_TRUE(has(text, "Via Array Template va\n")) << text;
  EXPECT_FALSE(has(text, "use the report rules command")) << text;
}

TEST_F(PadstackReport, CutsPrintOneValueWhenBothDirectionsAgree) {
  ic();
  padstack_typ* tmpl = get_padstack("va");
  via_cut_typ* c = template_cut(tmpl);
  tmpl->zlo = 1, tmpl->zhi = 2;
  // Equal x and y values print as one number, here the 2.0000 of the cut size. Unequal ones print
  // as a horiz. and vert. pair, as the clearance of 30 and 40 does.
  c->size_x = c->size_y = 20;
  c->clear_x = 30, c->clear_y = 40;
  c->overhang1_x = c->overhang1_y = 10;
  c->overhang2_x = 10, c->overhang2_y = 20;
  // A width table on the second layer and a connect-off overlap, kept
  // newest first by the reader.
  c->range_layer[0] = 2;
  // Each row holds the horizontal and vertical overlap, then the lowest and highest wire width it
  // applies to. The first row's two overlaps agree, so it prints a single 5.0000 for widths 1.0000
  // to 2.0000.
  c->ranges[0] = {{50, 50, 10, 20}, {50, 60, 30, 40}};
  // Each shape is pushed on the front, so the list holds 80 before 70, while the report is
  // expected to print 7.0000 first.
  for (int32_t v : {70, 80}) {
    shape_typ* m = new_shape();
    m->setShapeKind(RECTANGLE);
    m->setLayer(1);
    m->set(v, v, v, v);
    m->next = c->no_connect;
    c->no_connect = m;
  }
  const std::string text = report(report_padstack, "via_image.rpt");
  const std::string l1 = layer_record(1)->name, l2 = layer_record(2)->name;
  // One unbroken string, so the order of the lines is checked along with their contents. The
  // overlap of layer 2 is marked as the default because that layer has the width table.
  const std::string expected = " Cut between layer " + l1 + " and layer " + l2 +
                               ":\n"
                               "   cut size:   2.0000\n"
                               "   cut clearance: horiz.   3.0000, vert.   4.0000\n"
                               "   overlap of layer " + l1 + ":   1.0000\n"
                               "   overlap of layer " + l2 + ": horiz.   1.0000, vert.   2.0000 (default)\n" +
                               std::string(28, ' ') + "  5.0000, for   1.0000 <= wire width <=   2.0000\n" +
                               std::string(28, ' ') +
                               "horiz.   5.0000, vert.   6.0000,   for   3.0000 <= wire width <=   4.0000\n"
                               "   overlap of layer " + l1 + ":   7.0000  *connect off*\n"
                               "   overlap of layer " + l1 + ":   8.0000  *connect off*\n";
  EXPECT_TRUE(has(text, expected)) << text;
}

TEST_F(PadstackReport, ViaWithoutLayersOrYGridPrintsWhatItHas) {
  padstack_typ* p = db.through_pad("v1", 10);
  term_typ* v = via_of(p);
  // A first layer of 0 stands for a via without layers.
  v->zlo = 0;
  const std::string text = report(report_vias, "vias.rpt");
  EXPECT_TRUE(has(text, "Via v1\n------\n No Signal Layers Defined\n")) << text;
  // The space after "Layer" matters: without it the search would match "No Signal Layers Defined".
  EXPECT_FALSE(has(text, " Layer ")) << text;
  EXPECT_TRUE(has(text, " Outline: ")) << text;
}

namespace {

// Vias at one point of a net, their first layers given; wires join the
// pairs named by index.
struct stack_fixture {
  design_builder& db;
  net_typ* net;
  std::vector<term_typ*> vias;
  // A via with first layer z ends on z + 1, so firsts of 1, 2, 3 give spans 1-2, 2-3 and 3-4. The
  // vias must all exist before the wires are made, since joins holds indexes into them.
  stack_fixture(design_builder& b, std::vector<int> firsts, std::vector<std::pair<int, int>> joins)
      : db(b), net(b.net("n")) {
    for (int z : firsts) {
      term_typ* v = design_builder::point(net, VIA, 1000, 1000);
      v->zlo = static_cast<uint8_t>(z);
      v->zhi = static_cast<uint8_t>(z + 1);
      vias.push_back(v);
    }
    // The wire has no length, as both its ends are at the vias' common point. It serves only to
    // connect them.
    for (auto [a, b2] : joins) db.wire(net, vias[a], vias[b2], 1, 10, {{1000, 1000}, {1000, 1000}});
  }
};

}  // namespace

// A via's depth is one plus the depths of the lower vias wired to it, added up: in the second case
// 1 + 1 + 1 = 3, not 2. The joins run upwards in the first case and downwards in the second, so a
// wire's direction must not matter. Sharing a point without a wire adds nothing.
TEST_F(PadstackReport, StackedViaDepthFollowsWiresToLowerViasAtThePoint) {
  const struct {
    const char* what;
    std::vector<int> firsts;
    std::vector<std::pair<int, int>> joins;
    std::vector<int> depths;
  } cases[] = {
      {"a chain of three", {1, 2, 3}, {{0, 1}, {1, 2}}, {1, 2, 3}},
      {"two lower vias on one", {1, 1, 3}, {{2, 0}, {2, 1}}, {1, 1, 3}},
      {"not joined", {1, 2, 3}, {}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases use the same net name and point, so vias left from the case before would mix with
    // the new ones.
    db.clear();
    stack_fixture s(db, c.firsts, c.joins);
    for (size_t i = 0; i < s.vias.size(); ++i) EXPECT_EQ(stacked_via_depth(s.vias[i]), c.depths[i]) << i;
  }
}

TEST_F(PadstackReport, StackViaDepthReportNamesOnlyTheViasOverTheRule) {
  db.clear();
  // The third via ends on layer 4, beyond the two layers the fixture starts with.
  set_design_layers(4);
  stack_fixture s(db, {1, 2, 3}, {{0, 1}, {1, 2}});
  EXPECT_TRUE(has(report(report_stackviadepth, "stackviadepth.rpt"), "  -- No Stack Via Depth Rule In Effect --\n"));
  // The depths are 1, 2 and 3, so against a rule of 2 only the last via is reported. A depth equal
  // to the rule is allowed.
  design_default_rule().stack_via_depth = 2;
  const std::string text = report(report_stackviadepth, "stackviadepth.rpt");
  // The default rule is shared, so the limit is taken off again before the checks.
  design_default_rule().stack_via_depth = -1;
  EXPECT_TRUE(has(text, " #1: Stack Via Depth exceeded  rule 2  actual 3\n")) << text;
  EXPECT_FALSE(has(text, "#2")) << text;
  const std::string l3 = layer_record(3)->name, l4 = layer_record(4)->name;
  EXPECT_TRUE(has(text, " Layer " + l3 + " to " + l4 + "\n")) << text;
}

TEST_F(PadstackReport, JumperCountLeavesOutDeletedWiresAndTheFileHoldsTheFrame) {
  net_typ* n = db.net("n");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* b = design_builder::point(n, PIN, 1000, 0);
  wire_typ* jumpers[3];
  for (wire_typ*& w : jumpers) {
    w = db.wire(n, a, b, 1, 10, {{0, 0}, {1000, 0}});
    w->attributes |= wire_attr::kJumper;
  }
  db.wire(n, a, b, 1, 10, {{0, 0}, {1000, 0}});
  // The wire keeps its jumper attribute, so the count has to look at the type as well: three
  // jumpers less this one give 2, and the plain wire above never counts.
  jumpers[1]->setType(WIRE_DELETED);
  // "window" is a file name here, the count has no window of its own; the
  // file lands in the working directory.
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(output_dir.path());
  output_capture out;
  EXPECT_EQ(report_jumpers("window", nullptr), 0);
  // The working directory belongs to the whole process, so it is restored before anything is
  // checked.
  std::filesystem::current_path(home);
  EXPECT_NE(out.out().find("Total Jumpers = 2\n"), std::string::npos) << out.out();
  std::ifstream in(output_dir.path() + "/window");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole file is compared: it holds just the heading and the closing line, while the total
  // goes to the console.
  EXPECT_EQ(text, "== Net Order Report ===================================\n\n"
                  "\n=======================================================\n");
  EXPECT_FALSE(has(text, "Total Jumpers"));
}
