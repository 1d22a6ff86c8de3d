// The reports that run a check: which pins count as without fanout, the
// total and column head around them, and the refusal while routing pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "reports/check_reports.h"
#include "checks/design_defaults.h"
#include "shell/load_design.h"
#include "checks/report_output.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/work_files.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

class CheckReports : public ::testing::Test {
 protected:
  // The mode flags are globals that outlive a test. The fanout words are set last because they
  // follow the IC flag, which must already be false.
  void TearDown() override {
    pause_mode = false;
    ic_mode_flag = false;
    set_fanout_words();
  }
  // A part named after the net with two pins of the padstack at (x, 0) and
  // (x + 1000, 0), both on the net.
  std::pair<term_typ*, term_typ*> pins(const char* name, int32_t x, padstack_typ* pad) {
    net_typ* n = db.net(name);
    // The image and the part take the net's name too, so each call needs a name of its own within
    // a test.
    image_typ* image = db.image(name);
    db.image_pin(image, "1", 0, 0, pad);
    db.image_pin(image, "2", 1000, 0, pad);
    place_typ* part = db.component(name, image, x, 0);
    return {db.connect(n, part, "1"), db.connect(n, part, "2")};
  }
  // Two SMD pads of the net and the guide between.
  wire_typ* pads(const char* name, int32_t x) {
    const auto [a, b] = pins(name, x, db.smd_pad("smd", 50));
    return db.connection(a->net(), a, b);
  }
  std::string text(const char* file) { return out.file(file); }
  std::string nofanout() {
    {
      // The inner block ends the capture before the report file is read.
      output_capture quiet;
      EXPECT_EQ(report_nofanout(nullptr), 0);
    }
    return text("nofanout.rpt");
  }
  static int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  scratch_output_directory out;
  design_builder db{2};
};

}  // namespace

// The total of 4 is the two pads of owed and the two of supply. The protected guide clears both
// pads of held, the wire clears both of routed, and the through pins are left out.
TEST_F(CheckReports, NoFanoutListsPadsThatNoRoutedOrFixedWireLeaves) {
  pads("owed", 0);
  pads("held", 10000)->setProtectedMark(true);
  {
    const auto [a, b] = pins("routed", 20000, db.smd_pad("smd", 50));
    // The ends match the pads: the part sits at 20000 and its second pin 1000 further on, at
    // 21000.
    db.wire(a->net(), a, b, 1, 10, {{20000, 0}, {21000, 0}});
  }
  {
    // Through pins are not fanned out in the default mode.
    const auto [a, b] = pins("through", 30000, db.through_pad("thru", 50));
    db.connection(a->net(), a, b);
  }
  // A power net's pads are still listed while only an unprotected guide joins them.
  pads("supply", 40000)->net()->flags |= net_flags::kPowerNet;
  const std::string r = nofanout();
  EXPECT_NE(r.find("Total Pins With No Fanout Vias: 4"), std::string::npos) << r;
  // Two nets are listed, yet the column head appears once.
  EXPECT_EQ(occurrences(r, "PIN REFERENCE"), 1) << r;
  EXPECT_EQ(occurrences(r, " owed "), 2) << r;
  EXPECT_EQ(occurrences(r, " supply "), 2) << r;
  // The spaces around each name make it match as a whole column entry, not as part of a longer
  // word.
  for (const char* absent : {" held ", " routed ", " through "}) EXPECT_EQ(occurrences(r, absent), 0) << absent << r;
}

TEST_F(CheckReports, NoFanoutWithEveryPadFannedHasTheZeroTotalAndNoHead) {
  pads("held", 0)->setProtectedMark(true);
  const std::string r = nofanout();
  EXPECT_NE(r.find("Total Pins With No Fanout Vias: 0"), std::string::npos) << r;
  EXPECT_EQ(r.find("PIN REFERENCE"), std::string::npos) << r;
}

TEST_F(CheckReports, PinAndElongationReportsRefuseWhileRoutingPauses) {
  const struct {
    int (*writer)(const char*, void*);
    const char* file;
    const char* named;
  } kCases[] = {
      {report_nofanout, "nofanout.rpt", "No_Fanout"},
      {report_pwr_fan_order_viol, "pwr_fan_order_viol.rpt", "Power Order Violations"},
      {report_elongation_viols, "Elongation_viols.rpt", "Elongation Violations"},
  };
  pads("owed", 0);
  pause_mode = true;
  for (const auto& c : kCases) {
    output_capture capture;
    // A refusal also returns 0, so the return value cannot tell it from a written report; the
    // message and the absent file do.
    EXPECT_EQ(c.writer(nullptr, nullptr), 0) << c.file;
    const std::string said = capture.out() + capture.err();
    EXPECT_NE(said.find(std::string("report ") + c.named + " is not allowed"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/" + c.file)) << c.file;
  }
}

// The IC mode changes the wording and the file name, and drops the padstack column, while the two
// pads of owed still count as 2.
TEST_F(CheckReports, NoFanoutInTheIcModeSpeaksOfPinEscapesWithoutThePadstackColumn) {
  pads("owed", 0);
  ic_mode_flag = true;
  // Setting the flag alone is not enough here: the words are chosen again once it is true.
  set_fanout_words();
  {
    output_capture quiet;
    // With the window argument the report goes to a temporary file, whose path is asked for
    // afterwards.
    ASSERT_EQ(report_nofanout("window"), 0);
  }
  const std::string path = last_window_report_path();
  ASSERT_EQ(std::filesystem::path(path).filename(), "nopin_escape.tmp");
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string r((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(r.find("== Pins Without Pin_Escape Vias"), std::string::npos) << r;
  EXPECT_NE(r.find("Total Pins With No Pin Escape Vias: 2"), std::string::npos) << r;
  EXPECT_NE(r.find("PIN REFERENCE"), std::string::npos) << r;
  EXPECT_EQ(r.find("PADSTACK"), std::string::npos) << r;
  // The test deletes this file itself once its text has been read.
  std::filesystem::remove(path);
}
