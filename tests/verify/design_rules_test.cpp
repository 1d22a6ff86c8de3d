// Rules files loaded in the interpreter's top level check the loaded cell:
// the technology layers are the design's, its pins and wires the figures,
// its unit the rules' unit, and the findings become the design's markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "database/layers.h"
#include "database/markers.h"
#include "geometry/shape.h"
#include "runtime/strings.h"
#include "lang/core/il.h"
#include "lang/core/toplevel.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/design_text.h"
#include "verify/design_host.h"

namespace {

// A cell in micrometres at 10 database units each.  A is a pin on no net,
// 1 wide; B and C are 2 wide and 1.5 apart; the wires on M2 are 2 wide, one
// square-ended and one round-ended.
const char* const kCell = R"((ic cell.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer M1 (type signal))
    (layer M2 (type signal))
    (boundary (rect pcb 0 0 100 100))
    (via V12)
    (rule (width 1) (clearance 1))
  )
  (placement
    (component NARROW (place A 10 10 front 0))
    (component WIDE (place B 20 10 front 0) (place C 23.5 10 front 0))
  )
  (library
    (image NARROW (pin pn 1 0 0))
    (image WIDE (pin pw 1 0 0))
    (padstack pn (shape (rect M1 -0.5 -2 0.5 2)) (attach off))
    (padstack pw (shape (rect M1 -1 -2 1 2)) (attach off))
    (padstack V12 (shape (rect M1 -1 -1 1 1)) (shape (rect M2 -1 -1 1 1)) (attach off))
  )
  (network (net N1 (pins B-1 C-1)))
  (wiring
    (wire (path M2 2 40 10 60 10 (aperture_type square)) (net N1))
    (wire (path M2 2 70 10 80 10) (net N1))
  )
)
)";

// Each marker of the checks as its box (x1 y1 x2 y2, database units), its
// layers and why; the list is newest first, so it is read back to front.
struct found_marker {
  std::array<int32_t, 4> at;
  int zlo, zhi;
  std::string why;
  friend bool operator==(const found_marker&, const found_marker&) = default;
  friend std::ostream& operator<<(std::ostream& o, const found_marker& m) {
    return o << "(" << m.at[0] << " " << m.at[1] << " " << m.at[2] << " " << m.at[3] << ") " << m.zlo << "-" << m.zhi
              << " " << m.why;
  }
};
using found = std::vector<found_marker>;

class DesignRules : public ::testing::Test {
 protected:
  // The cell is read once for the suite: the program reads one design per
  // run, and a second read into the same database finds the last read's
  // images and layers still there (its own image then stands as an undefined
  // component, the layers lose their rules, a wire goes missing).  Each case
  // starts from the loaded cell with no markers, as a run does.
  static void SetUpTestSuite() {
    ilInitLisp();
    ic_mode_flag = true;
    folder = load_design_text(kCell, "kv_design_rules_");
    ic_mode_flag = false;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
  void SetUp() override {
    ic_mode_flag = true;
    delete_all_markers();
    reset_marker_flags();
  }
  void TearDown() override {
    delete_all_markers();
    ic_mode_flag = false;
  }
  // Loads the rules file through the interpreter's top level, as the program
  // evaluates a user's text; what it printed.
  std::string load_rules(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << text;
    output_capture cap;
    ilErrSetString(("(load \"" + path + "\")").c_str(), true);
    return cap.out() + cap.err();
  }
  static found markers(const char* rule = "drcWhy") {
    found out;
    for (const marker_typ* m = first_marker(); m; m = m->next) {
      if (std::string(m->rule_id) != rule) continue;
      const shape_typ* s = m->shape;
      out.insert(out.begin(), {{s->xlo, s->ylo, s->xhi, s->yhi}, s->zlo, s->zhi, m->info ? m->info : ""});
    }
    return out;
  }
  static inline std::filesystem::path folder;
};

TEST_F(DesignRules, ARulesFileLoadedAtTheTopLevelMarksTheLoadedCell) {
  const std::string said = load_rules("cell.rul",
                                      "drcExtractRules(\n"
                                      "  drc(M1 width < 2 \"narrow\")\n"
                                      "  drc(M1 sep < 2 \"close\")\n"
                                      "  drc(M2 width < 3 \"thin wire\")\n"
                                      "  drc(M2 width < 2 \"not this\")\n"
                                      "  drc(M1 width < 1.5)\n"
                                      "  both = geomOr(M1 M2)\n"
                                      "  drc(both 1 < sep < 2 \"derived\")\n"
                                      ")\n");
  EXPECT_NE(said.find("6 verification markers on the design."), std::string::npos) << said;
  const found expected = {
      {{95, 80, 105, 120}, 1, 1, "narrow"},      // the pin on no net
      {{210, 80, 225, 120}, 1, 1, "close"},      // between the net's two pins
      {{390, 90, 610, 110}, 2, 2, "thin wire"},  // the wire, its square ends past its points
      {{695, 90, 805, 110}, 2, 2, "thin wire"},  // the round ends' octagons cut the sides short
      {{95, 80, 105, 120}, 1, 1, "drc[M1 [width < 1.5]]"},  // unlabelled: the rule, fit for a session
      {{210, 80, 225, 120}, 1, 2, "derived"},    // a derived layer's marker lies on every layer
  };
  EXPECT_EQ(markers(), expected) << said;
  EXPECT_TRUE(marker_list_changed());  // a session written now carries them
}

TEST_F(DesignRules, TheHostShowsTheDesignsNetsPinsAndScale) {
  verify::design_host host;
  EXPECT_EQ(host.scale(), 10);
  EXPECT_TRUE(host.has_layer("M2"));
  EXPECT_FALSE(host.has_layer("m2"));
  EXPECT_EQ(host.nets(), std::vector<std::string>{"N1"});
  std::vector<std::tuple<std::string, std::string, verify::box>> pins;
  for (const verify::host_pin& p : host.pins()) pins.push_back({p.net, p.layer, verify::bounds(p.figure)});
  std::sort(pins.begin(), pins.end());
  const std::vector<std::tuple<std::string, std::string, verify::box>> expected = {
      {"", "M1", {95, 80, 105, 120}}, {"N1", "M1", {190, 80, 210, 120}}, {"N1", "M1", {225, 80, 245, 120}}};
  EXPECT_EQ(pins, expected);
}

TEST_F(DesignRules, EachRunReplacesTheMarkersUnlessItsRulesCannotRun) {
  load_rules("first.rul", "drcExtractRules( drc(M1 width < 2 \"narrow\") )\n");
  // A marker of another rule stays through every run.
  auto* other = new marker_typ;
  other->rule_id = dup_string("user");
  append_new_shape(&other->shape, RECTANGLE, OBJ_MARKER, DIR_N, 5, 5, 10, 10, 0, 0, 0, 10, 10, 1, 1, other);
  add_marker(other);
  const found first = {{{95, 80, 105, 120}, 1, 1, "narrow"}};
  ASSERT_EQ(markers(), first);
  // Rules with errors check nothing and leave the markers as they were.
  const std::string said = load_rules("bad.rul", "drcExtractRules( drc(M1 width > 2) )\n");
  EXPECT_NE(said.find("An upper limit is required for the drc function width"), std::string::npos) << said;
  EXPECT_NE(said.find("The rules have errors: nothing was checked."), std::string::npos) << said;
  EXPECT_EQ(markers(), first);
  load_rules("second.rul", "drcExtractRules( drc(M1 sep < 2 \"close\") )\n");
  const found second = {{{210, 80, 225, 120}, 1, 1, "close"}};
  EXPECT_EQ(markers(), second);
  EXPECT_EQ(markers("user").size(), 1u);
}

TEST_F(DesignRules, ALayerTheDesignLacksIsReported) {
  const std::string said = load_rules("m3.rul", "drcExtractRules( drc(M3 sep < 2) )\n");
  EXPECT_NE(said.find("error:  Undefined layer - M3."), std::string::npos) << said;
  EXPECT_TRUE(markers().empty());
}

TEST_F(DesignRules, APcbSessionRefusesToRunRules) {
  ic_mode_flag = false;
  const std::string said = load_rules("pcb.rul", "drcExtractRules( drc(M1 width < 2) )\n");
  EXPECT_NE(said.find("Verification rules check an IC design"), std::string::npos) << said;
  EXPECT_TRUE(markers().empty());
}

}  // namespace
