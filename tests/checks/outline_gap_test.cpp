// How far a turned pad's outline reaches past its pieces is a figure of the
// design that has such pads: a design read after it in the same process
// (a test program, a run that reads one design after another) searches and
// checks as it would in a run of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "database/pad_outlines.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// A lead 300 x 1300.4 um, one wire 15.8 um below its lowest corner's
// clearance when the lead is turned 45 degrees, one well clear of it.
// Turned a right angle the lead lies along the wires, far from both.
std::string lead_board(int rotation) {
  return "(pcb turned_box.dsn\n"
         "  (parser (string_quote \") (space_in_quoted_tokens on))\n"
         "  (resolution um 10)\n  (unit um)\n"
         "  (structure\n"
         "    (layer F.Cu (type signal))\n    (layer B.Cu (type signal))\n"
         "    (boundary (rect pcb -3000 -3000 3000 3000))\n"
         "    (rule (width 200) (clearance 200))\n  )\n"
         "  (placement\n    (component LEAD (place U1 0 0 front " +
         std::to_string(rotation) +
         "))\n  )\n"
         "  (library\n    (image LEAD\n      (pin Lead 1 0 0)\n    )\n"
         "    (padstack Lead\n      (shape (rect F.Cu -150 -650.2 150 650.2))\n      (attach off)\n    )\n  )\n"
         "  (network\n    (net PAD (pins U1-1))\n    (net SHORT (pins))\n    (net CLEAR (pins))\n  )\n"
         "  (wiring\n"
         "    (wire (path F.Cu 200 -1500 -865.8 1500 -865.8) (net SHORT))\n"
         "    (wire (path F.Cu 200 -1500 865.9 1500 865.9) (net CLEAR))\n  )\n)\n";
}

struct figures {
  int32_t gap;
  int conflicts;
};

// Reads the designs in turn in one process and checks the last one as the
// user's check does.
figures read_in_turn(const std::vector<int>& rotations) {
  namespace fs = std::filesystem;
  auto fresh = std::make_unique<design_builder>(0);
  figures f{};
  for (int r : rotations) {
    unbuild_zone_indexes();
    const fs::path folder = load_design_text(lead_board(r), "kv_outline_gap");
    output_capture capture;
    check_all_conflicts_asked(0);
    f = {largest_outline_gap, count_conflict_markers()};
    fs::remove_all(folder);
  }
  fresh.reset();
  return f;
}

}  // namespace

TEST(OutlineGap, EachDesignSearchesByTheGapOfItsOwnPads) {
  const figures turned = read_in_turn({45});
  const figures plain = read_in_turn({90});
  // The fixture means something: the turned lead's corners stand off its
  // pieces, and the check finds the near wire at its corner.
  ASSERT_GT(turned.gap, plain.gap);
  ASSERT_EQ(turned.conflicts, 1);
  ASSERT_EQ(plain.conflicts, 0);
  struct row {
    const char* what;
    std::vector<int> rotations;
    figures alone;
  } rows[] = {
      {"a plain design read after a turned one", {45, 90}, plain},
      {"a turned design read after a plain one", {90, 45}, turned},
      {"a turned design read again", {45, 45}, turned},
      {"a plain design read after turned ones", {45, 30, 90}, plain},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const figures f = read_in_turn(r.rotations);
    EXPECT_EQ(f.gap, r.alone.gap);
    EXPECT_EQ(f.conflicts, r.alone.conflicts);
  }
}
