// Same-net notches of a chip: which gaps between shapes of one net the scan
// takes as notches, what a fill leaves, and that the check then agrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/zones/design_zoning.h"
#include "geometry/check_kinds.h"
#include "ic/pinopt/same_net_notches.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

void install_same_net_notch_hooks();

namespace {

// Wires of width 10 with a clearance of 8: parallel wires 15 apart leave a
// gap of 5.
std::string chip(const std::vector<std::string>& wires) {
  std::string text =
      "(ic notch.dsn (resolution mil 10) (unit mil)\n"
      " (structure (layer M1 (type signal)) (layer M2 (type signal))\n"
      "  (boundary (rect pcb 0 0 2000 2000)) (via v) (rule (width 10) (clearance 8)))\n"
      " (placement)\n (library (padstack v (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off)))\n"
      " (network (net A) (net B))\n (wiring\n";
  for (const std::string& w : wires) text += "  (wire (path " + w + "))\n";
  return text + " ))\n";
}

struct notch_row {
  const char* what;
  std::vector<std::string> wires;
  int notches;  // found by a scan that only tests
  int filled;   // rectangles a filling scan makes
  // The check's figures before and after the fill: a gap to another net and
  // a corner of one net stay conflicts, as no fill is theirs to close.
  int checked_before, checked_after;
  // Notches closed by a wire end grown across them rather than by a fill;
  // they stay closed when the fills go.
  int extended = 0;
};

class SameNetNotches : public ::testing::Test {
 protected:
  void SetUp() override {
    was_ic = ic_mode_flag;
    ic_mode_flag = true;
    install_same_net_notch_hooks();
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
    ic_mode_flag = was_ic;
  }
  void load(const std::string& text) {
    if (!folder.empty()) std::filesystem::remove_all(folder);
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(text, "kv_notch");
    output_capture quiet;
    zone_design(false);
    zone_unzoned_net_shapes();
  }
  // The check's figure with same-net checking on.
  int same_net_conflicts() {
    const uint32_t saved = check_types.route;
    check_types.route |= check_bit::kSameNet;
    output_capture quiet;
    check_all_conflicts(-1);
    check_types.route = saved;
    return conflict_cross_total + conflict_clear_total;
  }
  bool was_ic = false;
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
};

TEST_F(SameNetNotches, ScanFindsTheGapsNoShapeOfTheNetCloses) {
  const notch_row rows[] = {
      {"parallel wires 5 apart", {"M1 10 300 400 700 400) (net A", "M1 10 300 415 700 415) (net A"}, 1, 1, 1, 0},
      {"parallel wires 10 apart are far enough", {"M1 10 300 400 700 400) (net A", "M1 10 300 420 700 420) (net A"},
       0, 0, 0, 0},
      {"a gap between two nets is no notch", {"M1 10 300 400 700 400) (net A", "M1 10 300 415 700 415) (net B"}, 0,
       0, 1, 1},
      {"diagonal neighbours leave none", {"M1 10 300 400 400 400) (net A", "M1 10 412 412 500 412) (net A"}, 0, 0, 1,
       1},
      {"on different layers there is no gap",
       {"M1 10 300 400 700 400) (net A", "M2 10 300 415 700 415) (net A"}, 0, 0, 0, 0},
      {"a wire across the whole gap closes it",
       {"M1 10 300 400 700 400) (net A", "M1 10 300 415 700 415) (net A", "M1 10 500 400 500 415) (net A"}, 0, 0, 0, 0},
      {"wire ends facing a third wire grow across their gaps, the gap between them is filled",
       {"M1 10 300 400 700 400) (net A", "M1 10 300 415 700 415) (net A", "M1 10 716 380 716 435) (net A"}, 3, 1, 3, 0,
       2},
  };
  for (const notch_row& r : rows) {
    SCOPED_TRACE(r.what);
    load(chip(r.wires));
    const int before = same_net_conflicts();
    EXPECT_EQ(notch_scan(0).notches, r.notches);
    EXPECT_EQ(before, r.checked_before);
    EXPECT_EQ(fill_pin_count, 0) << "a test-only scan makes nothing";
    notch_scan_counts filled;
    {
      output_capture quiet;
      filled = remove_same_net_notches(2);
    }
    EXPECT_EQ(filled.filled, r.filled);
    EXPECT_EQ(filled.extended, r.extended);
    EXPECT_EQ(fill_pin_count, r.filled > 0 ? 1 : 0) << "one fill pin holds every fill of the net";
    EXPECT_EQ(notch_scan(0).notches, 0) << "nothing is left to fill";
    EXPECT_EQ(same_net_conflicts(), r.checked_after);
    EXPECT_EQ(remove_fill_pins(1), r.filled > 0 ? 1 : 0);
    EXPECT_EQ(fill_pin_count, 0);
    EXPECT_EQ(same_net_conflicts(), before - r.extended) << "the filled gaps are back without the fills";
  }
}

// Without fill the removal finds the notches and leaves the wiring: no fill
// pin is made.
TEST_F(SameNetNotches, NoFillNeverMakesAFillPin) {
  load(chip({"M1 10 300 400 700 400) (net A", "M1 10 300 415 700 415) (net A"}));
  output_capture quiet;
  EXPECT_EQ(remove_same_net_notches(1).notches, 1);
  EXPECT_EQ(fill_pin_count, 0);
  EXPECT_EQ(remove_fill_pins(0), 0);
}

}  // namespace
