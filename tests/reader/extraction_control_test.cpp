// The parasitic-extraction control file against the settings it leaves and
// the messages it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/extraction_control.h"
#include "reader_fixture.h"
#include "rules/extraction.h"
#include "support/capture.h"

namespace {

// Small control files are written to disk, read by read_extraction_control_file and judged by its
// result, its messages and the values left in pe_settings(). Those settings are shared by the
// whole run, so they are reset around each test and again before each row. A board is loaded first
// because the mapping names layers L1 and L2, which must exist to be found.
struct ExtractionControl : ReaderTest {
  void SetUp() override {
    ReaderTest::SetUp();
    std::string out;
    ASSERT_EQ(load(board_design("", "", "(net A)"), &out), -1) << out;
    pe_settings() = extraction_settings{};
  }
  void TearDown() override {
    pe_settings() = extraction_settings{};
    ReaderTest::TearDown();
  }
};

// Builds a whole file with its sections in the order the reader expects, so a row varies one value
// and leaves the rest good: accuracy 4 and gap 5 unless given.
std::string control_file(const std::string& mapping, const std::string& accuracy = "4",
                         const std::string& gap = "5") {
  return "(parasitic_extraction (dynamic_library ext.so) (coefficient_data c.dat)\n"
         "  (layer_mapping " + mapping + ")\n  (substrate -1) (accuracy " + accuracy + ") (coupling_gap " + gap +
         "))\n";
}

TEST_F(ExtractionControl, FilesGiveTheirSettingsOrStopAtTheFirstFault) {
  const struct {
    const char* name;
    std::string text;
    bool parsed;
    const char* said;  // a part of the messages
    int accuracy;
    int32_t gap;
    // An entry of -1 is a layer the file did not map: mapping only L2 to 7 gives {-1, 7}.
    std::vector<int> map;  // layers 1 and 2; empty: no map made
  } kCases[] = {
      {"full", control_file("(map_layer L1 3) (map_layer L2 0)"), true, "Dynamic libraries not supported", 4, 5,
       {3, 0}},
      {"shortest keywords",
       "(parasitic_ex (dyn a.so) (coef c.dat) (lay (map L2 7)) (sub 2) (acc 10) (coup 0))", true,
       "Extraction: Dynamic libraries", 10, 0, {-1, 7}},
      {"keyword shorter than its compared letters", "(parasitic_extraction (dy a.so))", false,
       "Expected token dynamic_library, saw dy", 1, 0, {}},
      {"sections out of order", "(parasitic_extraction (coefficient_data c.dat) (dynamic_library a.so))", false,
       "Expected token dynamic_library, saw coefficient_data", 1, 0, {}},
      {"empty mapping", control_file(""), true, "not supported", 4, 5, {-1, -1}},
      {"accuracy outside 1 to 10", control_file("", "0"), true, "accuracy was outside limits 1 to 10", 1, 5,
       {-1, -1}},
      {"negative accuracy", control_file("", "-2"), false, "Expected positive integer, saw -2", 1, 0, {-1, -1}},
      {"unknown layer", control_file("(map_layer L9 1)"), false, "Layer L9 not found", 1, 0, {-1, -1}},
      {"negative library layer", control_file("(map_layer L1 -1)"), false, "Expected positive integer", 1, 0,
       {-1, -1}},
      {"negative coupling gap", control_file("", "4", "-3"), false,
       "coupling_gap value must be greater than or equal to zero", 4, 0, {-1, -1}},
      {"cut short", "(parasitic_extraction (dynamic_library a.so)", false, "Unexpected end of file", 1, 0, {}},
  };
  for (const auto& c : kCases) {
    // Accuracy 1 and gap 0 in the failing rows are these defaults; without the reset a row would
    // show its predecessor's values.
    pe_settings() = extraction_settings{};
    const std::string path = write("pe.ctl", c.text);
    output_capture cap;
    const bool parsed = read_extraction_control_file(path.c_str());
    // Both streams are joined, so the rows do not depend on which one carries a message.
    const std::string said = cap.out() + cap.err();
    EXPECT_EQ(parsed, c.parsed) << c.name << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    // The library notice is expected exactly when the file was read to its end, so a refused file
    // must not print it.
    EXPECT_EQ(said.find("Dynamic libraries") != std::string::npos, c.parsed) << c.name;
    EXPECT_EQ(get_pe_accuracy(), c.accuracy) << c.name;
    EXPECT_EQ(get_pe_coupling_gap(), c.gap) << c.name;
    // An empty map means the reader stopped before the mapping section, while {-1, -1} means the
    // map was made and nothing was put in it.
    if (c.map.empty()) {
      EXPECT_TRUE(pe_settings().layer_map.empty()) << c.name;
    } else {
      // The map is indexed by layer number, so layers 1 and 2 need three entries; the check stops
      // the test before the reads below could run past the end.
      ASSERT_GE(pe_settings().layer_map.size(), 3u) << c.name;
      EXPECT_EQ(pe_settings().layer_map[1], c.map[0]) << c.name;
      EXPECT_EQ(pe_settings().layer_map[2], c.map[1]) << c.name;
    }
  }
  // Settings read before a fault stay.
  EXPECT_EQ(pe_settings().library, "a.so");
}

}  // namespace
