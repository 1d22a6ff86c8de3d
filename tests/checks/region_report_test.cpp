// The region report: the note for a design without regions, and the
// direction each region's shape lines end with.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>

#include "reports/region_reports.h"
#include "geometry/shape.h"
#include "rules/regions.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Regions are cleared before and after each test, so neither the empty case nor the count of 4
// depends on what another test left behind.
class RegionReport : public ::testing::Test {
 protected:
  void SetUp() override { reset_regions(); }
  void TearDown() override { reset_regions(); }
  // Runs the report into the scratch directory and returns the text of regions.rpt. The inner
  // block ends the capture before the file is read, so only the report call itself is silenced.
  std::string report() {
    {
      output_capture quiet;
      EXPECT_EQ(report_regions(""), 0);
    }
    return out.file("regions.rpt");
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  scratch_output_directory out;
  design_builder db{2};
};

TEST_F(RegionReport, NoRegionsIsFramedAndAsksForNoRules) {
  const std::string text = report();
  EXPECT_TRUE(has(text, "** No Regions Currently Defined **\n")) << text;
  EXPECT_FALSE(has(text, "Number of Regions")) << text;
  EXPECT_FALSE(has(text, "report rules command")) << text;
}

TEST_F(RegionReport, ShapeLinesEndWithTheRegionsDirection) {
  struct direction_case {
    const char* name;
    int direction;
    const char* ending;
  };
  // Direction 3 is neither of the two values that have a word, and its line must end just as the
  // one for 0 does.
  const direction_case cases[] = {
      {"VERT", 1, " Vertical\n"}, {"HORZ", 2, " Horizontal\n"}, {"NONE", 0, ""}, {"ODD", 3, ""}};
  // Each rectangle is 1000 wide and x moves on by 2000, so the regions lie apart: 0 to 1000, 2000
  // to 3000 and so on.
  int32_t x = 0;
  for (const direction_case& c : cases) {
    rule_region* r = new_region(c.name);
    r->direction = c.direction;
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setLayers(1, 1);
    s->xlo = x, s->ylo = 0, s->xhi = x + 1000, s->yhi = 1000;
    r->shapes = s;
    x += 2000;
  }
  const std::string text = report();
  EXPECT_TRUE(has(text, "Number of Regions Defined: 4")) << text;
  for (const direction_case& c : cases) {
    // The search finds the region's heading first and then the first RECT after it. That line
    // belongs to the right region only because each region here has exactly one shape.
    const size_t head = text.find(std::string(" Region ") + c.name + " ----------");
    ASSERT_NE(head, std::string::npos) << c.name << "\n" << text;
    const size_t line = text.find(" RECT ", head);
    ASSERT_NE(line, std::string::npos) << c.name;
    const size_t end = text.find('\n', line);
    // The added 1 keeps the newline in the piece, since the expected endings include it.
    const std::string shape_line = text.substr(line, end - line + 1);
    // Without a direction the line ends with its last coordinate.
    const std::string ending = *c.ending ? c.ending : "\n";
    EXPECT_EQ(shape_line.substr(shape_line.size() - ending.size()), ending) << c.name << ": " << shape_line;
    // An ending of a bare newline would match any line, so this check carries the proof for NONE
    // and ODD: the character before the newline must be a digit, not the last letter of a word.
    if (!*c.ending)
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shape_line[shape_line.size() - 2]))) << shape_line;
  }
}

}  // namespace
