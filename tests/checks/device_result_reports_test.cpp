// The device-level conflict and density reports over lists the placement
// runs leave: each kind's word, the objects a conflict names, the violated
// area, and the density of a cell from its crossings and capacities.
#include <gtest/gtest.h>

#include <string>

#include "database/units.h"
#include "ic/devplace/result_reports.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// One user unit is 10000 database units.
class DeviceResultReports : public ::testing::Test {
 protected:
  // With 10000 database units to the user unit, the reports divide each coordinate by 10000, so
  // the fixed text expected in the tests holds only while this master unit is in force.
  void SetUp() override {
    output_capture quiet;
    set_master_unit("MIL", 10000);
  }
  // Both lists are reached through accessors and outlive the fixture object, so entries left here
  // would show up in the next test's report; the banner test counts on an empty list.
  void TearDown() override {
    dlp_violation_list().clear();
    dlp_density_cells().clear();
    output_capture quiet;
    reset_units();
  }
  // Runs one report with an empty argument and a null second one, then hands back the file it
  // wrote. The inner block ends the capture before the file is read.
  std::string written(int (*report)(const char*, void*), const char* file) {
    {
      output_capture quiet;
      EXPECT_EQ(report("", nullptr), 0);
    }
    return out.file(file);
  }
  static dlp_violation_object object(int kind, const char* name, const char* net = "") {
    dlp_violation_object o;
    o.kind = kind;
    o.name = name;
    o.net = net;
    return o;
  }

  scratch_output_directory out;
  design_builder db{2};
};

TEST_F(DeviceResultReports, ConflictsNameTheirObjectsAndArea) {
  using O = dlp_violation_object;
  const int32_t unit = 10000;
  // Each entry holds the kind, the box as xlo, ylo, xhi, yhi, and two objects. The second entry
  // leaves its second object empty, and kind 4 is the one without a word.
  dlp_violation_list() = {
      {2, 0, 0, unit, unit / 2, object(O::kComponent, "M1"), object(O::kComponent, "M2")},
      {6, -unit, 0, 0, 3 * unit, object(O::kIoPort, "", "VDD"), {}},
      {4, 0, 0, 1, 1, object(O::kRoom, "R"), object(O::kNet, "N")},
      {5, 0, 0, unit, unit, object(O::kComponent, "M3"), object(O::kRoom, "CORE")},
  };
  const std::string text = written(report_dlp_violations, "violate.rpt");
  // Areas print in user units without trailing zeros: unit / 2 is 5000, shown as 0.5, and a single
  // database unit as 0.0001. An object with an empty name shows <no_name>, an empty second object
  // prints nothing, and the entry without a word still counts towards the total of 4.
  EXPECT_EQ(text,
            "# == Conflicts detected by HKT =============\n\n"
            "(spacing_violation (component M1)(component M2)\n\t (violated_area 0 0 1 0.5))\n"
            "(out_of_row (io_port <no_name> VDD)\n\t (violated_area -1 0 0 3))\n"
            // A kind that has no word keeps its objects and area.
            "(room R)(net N)\n\t (violated_area 0 0 0.0001 0.0001))\n"
            "(room_violation (component M3)(room CORE)\n\t (violated_area 0 0 1 1))\n"
            "\n\nTotal number of conflicts = 4\n\n"
            "# ===========================================================\n");
}

TEST_F(DeviceResultReports, NoConflictsIsABanner) {
  EXPECT_EQ(written(report_dlp_violations, "violate.rpt"),
            "***************************************\n"
            "** No conflicts are found.           **\n"
            "***************************************\n");
}

TEST_F(DeviceResultReports, CellsAndChannelsAreNumberedApart) {
  // The 0.56 expected for this cell agrees with (1 + 2 + 3 / 2) / (4 + 4) = 0.5625, that is, the
  // internal wiring weighted by half.
  dlp_density_cell piece;
  piece.xlo = 0, piece.ylo = 0, piece.xhi = 20000, piece.yhi = 10000;
  piece.left_crossings = 1, piece.bot_crossings = 2, piece.internal_wiring = 3;
  piece.left_capacity = 4, piece.bot_capacity = 4;
  piece.row_piece = true;
  dlp_density_cell channel;  // no capacity: density 0
  channel.xlo = 20000, channel.ylo = 0, channel.xhi = 30000, channel.yhi = 10000;
  channel.bot_crossings = 5;
  // The channel sits between two equal pieces so that a shared counter would show: the second
  // piece must be gCell_1, not gCell_2, and the channel starts at 0.
  dlp_density_cells() = {piece, channel, piece};
  EXPECT_EQ(written(report_place_density, "PlaceDensity.rpt"),
            "# === Placement Density Map =================================\n"
            "(gCell gCell_0 (gcell_area 0 0 2 1)\n"
            "    (left_crossings 1.00)(bot_crossings 2.00)(internal_wiring 3.00)\n"
            "    (left_capacity 4.00)(bot_capacity 4.00)\n"
            "    (density 0.56))\n"
            "(channel channel_0 (channel_area 2 0 3 1)\n"
            "    (left_crossings 0.00)(bot_crossings 5.00)(internal_wiring 0.00)\n"
            "    (left_capacity 0.00)(bot_capacity 0.00)\n"
            "    (density 0.00))\n"
            "(gCell gCell_1 (gcell_area 0 0 2 1)\n"
            "    (left_crossings 1.00)(bot_crossings 2.00)(internal_wiring 3.00)\n"
            "    (left_capacity 4.00)(bot_capacity 4.00)\n"
            "    (density 0.56))\n"
            "# ===========================================================\n");
}

}  // namespace
