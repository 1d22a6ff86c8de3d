// Through vias swapped for narrower vias of the design's list by the
// criticize sequence, read from a small four-layer design whose one via
// joins wires on the layers each case names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/library.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "geometry/shape.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/controls.h"
#include "route/optimize/criticize.h"
#include "route/optimize/via_substitution.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Pins P1 at (200, 500) and P2 at (800, 500) of net N, through all four
// layers; the via "thru" at (500, 500) joins a wire from P1 on layer a to a
// wire on to P2 on layer b.  The extra text goes into the structure, the
// net's text after its pins.
std::string board(const std::string& vias, const char* a, const char* b, const std::string& extra = "",
                  const std::string& net = "") {
  return std::string(
             "(pcb vs.dsn (resolution mil 10) (unit mil)\n"
             " (structure (layer L1 (type signal)) (layer L2 (type signal)) (layer L3 (type signal))\n"
             "  (layer L4 (type signal))\n"
             "  (boundary (rect pcb 0 0 1000 1000)) (via ") +
         vias + ") (rule (width 10) (clearance 8))" + extra +
         ")\n"
         " (placement (component ONE (place P1 200 500 front 0) (place P2 800 500 front 0)))\n"
         " (library (image ONE (pin pin 1 0 0))\n"
         "  (padstack pin (shape (circle L1 40)) (shape (circle L2 40)) (shape (circle L3 40))"
         " (shape (circle L4 40)) (attach off))\n"
         "  (padstack thru (shape (circle L1 30)) (shape (circle L2 30)) (shape (circle L3 30))"
         " (shape (circle L4 30)) (attach off))\n"
         "  (padstack blind23 (shape (circle L2 30)) (shape (circle L3 30)) (attach off))\n"
         "  (padstack big23 (shape (circle L2 50)) (shape (circle L3 50)) (attach off)))\n"
         " (network (net N (pins P1-1 P2-1)" +
         net + "))\n"
         " (wiring\n  (via thru 500 500 (net N))\n"
         "  (wire (path " +
         a + " 10 200 500 500 500) (net N))\n  (wire (path " + b + " 10 500 500 800 500) (net N))))\n";
}

class via_substitution_test : public testing::Test {
 protected:
  void TearDown() override {
    fresh.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  void load(const std::string& text) {
    fresh.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(text, "kv_via_substitution_");
  }
  static term_typ* the_via() {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (t->isVia()) return t;
    return nullptr;
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
};

TEST_F(via_substitution_test, TheCriticizeSequenceNarrowsAViaToTheLayersItJoins) {
  const struct {
    const char* name;
    std::string vias;
    const char *a, *b;
    std::string extra;
    const char* padstack_after;
    int zlo, zhi;
    std::string net = "";
  } rows[] = {
      {"inner wires, a blind via of that span", "thru blind23", "L2", "L3", "", "blind23", 2, 3},
      {"outer wires need the whole span", "thru blind23", "L1", "L4", "", "thru", 1, 4},
      {"the only narrower via is larger", "thru big23", "L2", "L3", "", "thru", 1, 4},
      {"only through vias", "thru", "L2", "L3", "", "thru", 1, 4},
      // The pour joins the via on L1 with no wire there: a via of L2-L3
      // would cut it off.
      {"a pour of the net under the via", "thru blind23", "L2", "L3",
       " (plane N (polygon L1 0 400 400 600 400 600 600 400 600 400 400))", "thru", 1, 4},
      {"a pour on a layer the narrower via keeps", "thru blind23", "L2", "L3",
       " (plane N (polygon L2 0 400 400 600 400 600 600 400 600 400 400))", "blind23", 2, 3},
      // The net's own rules choose among the vias: the board's table alone
      // would give it a via its rules forbid.
      {"the net is kept to through vias", "thru blind23", "L2", "L3", "", "thru", 1, 4, " (circuit (use_via thru))"},
      {"the net's layers and vias both named", "thru blind23", "L2", "L3", "", "thru", 1, 4,
       " (circuit (use_layer L2 L3) (use_via thru))"},
      {"the net allows the blind via", "thru blind23", "L2", "L3", "", "blind23", 2, 3,
       " (circuit (use_layer L1 L2 L3 L4) (use_via thru blind23))"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(board(r.vias, r.a, r.b, r.extra, r.net));
    term_typ* via = the_via();
    ASSERT_NE(via, nullptr);
    ASSERT_EQ(via->zhi - via->zlo, 3) << "the board starts with the through via";
    output_capture quiet;
    criticize(0);
    via = the_via();
    ASSERT_NE(via, nullptr);
    ASSERT_NE(via->p_pads, nullptr);
    EXPECT_STREQ(via->p_pads->name, r.padstack_after);
    EXPECT_EQ(via->zlo, r.zlo);
    EXPECT_EQ(via->zhi, r.zhi);
    int shapes_outside = 0;
    for (const shape_typ* s = via->shape; s; s = s->next)
      if (s->zlo < r.zlo || s->zhi > r.zhi) ++shapes_outside;
    EXPECT_EQ(shapes_outside, 0);
  }
}

// After the corner passes the vias keep their spans.
TEST_F(via_substitution_test, ViasKeepTheirSpanUnderTheCornerPassesKind) {
  load(board("thru blind23", "L2", "L3"));
  const int saved = router_pass_kind;
  router_pass_kind = 5;
  output_capture quiet;
  criticize(0);
  router_pass_kind = saved;
  ASSERT_NE(the_via(), nullptr);
  EXPECT_STREQ(the_via()->p_pads->name, "thru");
}

// A via of the padstack named at (500, 500) whose wire of the width given
// runs up 20 mils and then right to P2's pin; a second wire leaves it
// downward on the other layer to P1.
std::string stub_board(const char* padstack, int width) {
  const std::string w = std::to_string(width);
  return "(pcb st.dsn (resolution mil 10) (unit mil)\n"
         " (structure (layer L1 (type signal)) (layer L2 (type signal))\n"
         "  (boundary (rect pcb 0 0 1000 1000)) (via square tall) (rule (width 10) (clearance 8)))\n"
         " (placement (component ONE (place P1 500 200 front 0) (place P2 800 520 front 0)))\n"
         " (library (image ONE (pin pin 1 0 0))\n"
         "  (padstack pin (shape (circle L1 40)) (shape (circle L2 40)) (attach off))\n"
         "  (padstack square (shape (rect L1 -30 -30 30 30)) (shape (rect L2 -30 -30 30 30)) (attach off))\n"
         "  (padstack tall (shape (rect L1 -10 -30 10 30)) (shape (rect L2 -10 -30 10 30)) (attach off)))\n"
         " (network (net N (pins P1-1 P2-1)))\n"
         " (wiring\n  (via " +
         std::string(padstack) + " 500 500 (net N))\n  (wire (path L1 " + w +
         " 500 500 500 520 800 520) (net N))\n  (wire (path L2 10 500 500 500 200) (net N))))\n";
}

std::string widths(const net_typ* n, int layer) {
  std::string out;
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->shape || w->layer != layer) continue;
    for (const shape_typ* s = w->shape; s; s = s->next) out += std::to_string(s->diameter) + " ";
    out += "| ";
  }
  return out;
}

// Widths in database units (a tenth of a mil); the tall pad is 20 mils
// across.  The wires of L1 are listed as the net holds them.
TEST_F(via_substitution_test, AWireEndWiderThanALongViaPadIsNarrowedToItAndSplitOff) {
  const struct {
    const char* name;
    const char* padstack;
    int width;  // mils
    int splits;
    const char* widths_after;
  } rows[] = {
      {"sticks out of the tall pad", "tall", 30, 1, "200 | 300 | "},
      {"a square pad", "square", 30, 0, "300 300 | "},
      {"narrower than the pad", "tall", 10, 0, "100 100 | "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(stub_board(r.padstack, r.width));
    net_typ* n = find_net("N");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(vias_have_long_pads(), true);
    output_capture quiet;
    EXPECT_EQ(narrow_stubs_in_via_pads(), r.splits);
    EXPECT_EQ(widths(n, 1), r.widths_after);
    if (r.splits == 0) continue;
    // The narrow piece runs from the via to a junction where the rest of
    // the wire now starts.
    const wire_typ* stub = nullptr;
    const wire_typ* rest = nullptr;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->layer == 1 && w->shape && w->state() != WIRE_DELETED) (w->width == 200 ? stub : rest) = w;
    ASSERT_NE(stub, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_TRUE(stub->termFrom()->isVia() || stub->termTo()->isVia());
    const term_typ* junction = stub->termFrom()->isVia() ? stub->termTo() : stub->termFrom();
    EXPECT_EQ(junction->x, 5000);
    EXPECT_EQ(junction->y, 5200);
    EXPECT_TRUE(rest->termFrom() == junction || rest->termTo() == junction);
    EXPECT_EQ(rest->width, 300);
  }
}

}  // namespace
