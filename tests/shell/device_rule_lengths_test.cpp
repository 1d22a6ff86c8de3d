// Lengths of the device-placement rules as text: what a report or a
// session writes must read back to the same database units, in every unit
// whose database units it divides evenly.
#include <gtest/gtest.h>

#include <string>

#include "database/units.h"
#include "ic/devplace/rule_groups.h"

namespace {

struct length_case {
  const char* master;
  int32_t resolution;
  const char* unit;  // the user unit the text is in
  int32_t value;
  const char* text;
};

TEST(DeviceRuleLengths, TextReadsBackToTheSameDatabaseUnits) {
  const length_case cases[] = {
      {"um", 1000, "um", 0, "0"},
      {"um", 1000, "um", 2500, "2.5"},
      {"um", 1000, "um", -125, "-0.125"},
      {"um", 1000, "um", 1, "0.001"},
      {"um", 1000, "mm", 1, "0.000001"},
      {"um", 1000, "mm", 2147483647, "2147.483647"},
      {"mil", 10, "mil", 15, "1.5"},
      {"mil", 10, "inch", 12345, "1.2345"},
      {"mm", 100000, "mm", 30001, "0.30001"},
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(std::string(c.master) + " " + c.unit + " " + std::to_string(c.value));
    reset_units();
    set_master_unit(c.master, c.resolution);
    set_unit(c.unit);
    const std::string text = dlp_format_coord(c.value);
    EXPECT_EQ(text, c.text);
    int32_t back = 0;
    ASSERT_TRUE(dlp_user_coord(text, &back));
    EXPECT_EQ(back, c.value);
  }
  reset_units();
}

}  // namespace
