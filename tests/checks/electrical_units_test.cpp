// The units of the electrical quantities: places in the unit lists, the
// scale of one count and the conversion to the display unit.
#include <gtest/gtest.h>

#include <string>

#include "database/electrical_units.h"
#include "support/capture.h"

TEST(ElectricalUnits, ScaleConversionAndRefusedNames) {
  set_default_electrical_units();
  EXPECT_STREQ(electrical_unit_name(0), "nsec");
  EXPECT_DOUBLE_EQ(unit_scale_factor(0), 1e-12);
  EXPECT_DOUBLE_EQ(convert_to_unit(1500, 0), 1.5);

  struct place_case {
    const char* name;
    int quantity;
    int place;
  };
  const place_case places[] = {
      {"sec", 0, 0}, {"psec", 0, 4}, {"NSEC", 0, -1}, {"ffarad", 5, 5}, {"mohm", 3, 2},
      {"", 1, -1},   {"volt", 7, -1}, {"ohm", 4, -1},
  };
  for (const place_case& c : places) EXPECT_EQ(electrical_unit_place(c.name, c.quantity), c.place) << c.name;

  // A capacitance of 5 counts at 100 counts per pfarad is 0.05 pfarad,
  // 5e-14 farad in the first unit of the list (base factor 0.001).
  ASSERT_EQ(set_electrical_unit("pfarad", 100, 5), 0);
  EXPECT_DOUBLE_EQ(unit_scale_factor(5), 0.001 / 100 * 1000 * 1e-12);
  EXPECT_DOUBLE_EQ(convert_to_unit(5, 5), 0.05);
  EXPECT_EQ(electrical_resolution(5), 100);

  {
    output_capture capture;
    EXPECT_EQ(set_electrical_unit("ns", 1000, 0), 1);
    EXPECT_NE(capture.err().find("Unrecognized resolution unit ns"), std::string::npos) << capture.err();
  }
  EXPECT_EQ(set_electrical_unit("psec", -1, 0), 1);
  EXPECT_STREQ(electrical_unit_name(0), "nsec") << "a refused unit leaves the record as it was";
  EXPECT_EQ(electrical_resolution(0), 1000);
  EXPECT_EQ(unit_scale_factor(7), 0.0);
  EXPECT_EQ(convert_to_unit(10, 7), 0.0);
  set_default_electrical_units();
}
