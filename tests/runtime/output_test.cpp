#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "database/units.h"
#include "runtime/output.h"
#include "support/capture.h"

namespace {

TEST(ValueFormatting, TenRotatingBuffers) {
  const char* first = format_int(1);
  std::vector<const char*> held;
  for (int i = 2; i <= 10; ++i) held.push_back(format_int(i));
  EXPECT_STREQ(first, "1") << "still valid after nine further values";
  format_int(11);
  EXPECT_STREQ(first, "11") << "the eleventh value takes the first buffer";
}

TEST(ValueFormatting, RoundToInt) {
  struct {
    double in;
    int out;
    int saturated;
  } cases[] = {
      {2.5, 3, 0},
      {-2.5, -3, 0},
      {2147483646.5, 2147483647, 0},
      {2147483646.6, 2147483647, 1},
      {-2147483646.5, -2147483647, 0},
      {-3e9, -2147483647, 1},
      {0.49, 0, 0},
  };
  for (auto& c : cases) {
    int out = 0;
    EXPECT_EQ(round_to_int(c.in, &out), c.saturated) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(ValueFormatting, CenteringAndNames) {
  char buf[32];
  center_text(buf, "ab", 5);
  EXPECT_STREQ(buf, " ab  ");
  center_text(buf, "ab", 1);
  EXPECT_STREQ(buf, "ab");
  EXPECT_STREQ(center_text_shared("ab", 6), "  ab  ");
  EXPECT_STREQ(center_text_shared("abcdef", 3), "abcdef") << "a wider text is shown whole";
  EXPECT_STREQ(shield_kind_name(2), "ShieldLoop");
  EXPECT_STREQ(shield_kind_name(7), "unknown shield 7");
  EXPECT_STREQ(format_real2(1.005), "1.00");
  EXPECT_STREQ(format_two_digits(7), "07");
}

TEST(ValueFormatting, FdblReportsMisuseButFormats) {
  output_capture cap;
  EXPECT_STREQ(fdbl("%8.4f", 1.5), "  1.5000");
  EXPECT_STREQ(fdbl("x%g", 2.0), "x2");
  EXPECT_NE(cap.err().find("fdbl expects % as first character"), std::string::npos);
}

TEST(FormattedOutput, LongOutputIsWrittenWhole) {
  std::string big(10000, 'x');
  output_capture cap;
  EXPECT_EQ(out_fprintf(stderr, "%s|", big.c_str()), 10001);
  EXPECT_EQ(cap.err(), big + "|");
}

TEST(FormattedOutput, WriteFailureIsReported) {
  FILE* f = std::fopen("/dev/full", "w");
  if (!f) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(f, nullptr, _IONBF, 0);
  EXPECT_EQ(out_fprintf(f, "text"), -1);
  std::fclose(f);
}

struct unit_fixture : testing::Test {
  void SetUp() override { reset_units(); }
  void TearDown() override { reset_units(); }
};

TEST_F(unit_fixture, FormatDbuInUserUnits) {
  output_capture cap;
  set_master_unit("MM", 1000);
  struct {
    int dbu;
    const char* text;
  } cases[] = {{12345, "12.345"}, {-1500, "-1.5"}, {5, "0.005"}, {2000, "2"}, {0, "0"}};
  for (auto& c : cases) EXPECT_STREQ(format_dbu(c.dbu), c.text) << c.dbu;
  set_master_unit("MIL", 3);
  EXPECT_STREQ(format_dbu(1), "0.333333333333") << "twelve significant digits, truncated";
}

TEST_F(unit_fixture, UnitConversionTable) {
  output_capture cap;
  set_master_unit("INCH", 2540000);
  struct {
    const char* unit;
    int resolution;
  } inch[] = {{"MIL", 2540}, {"MM", 100000}, {"UM", 100}, {"CM", 1000000}, {"NM", 1}, {"INCH", 2540000}};
  for (auto& c : inch) {
    set_unit(c.unit);
    EXPECT_EQ(current_resolution(), c.resolution) << c.unit;
  }
  EXPECT_NE(cap.err().find("Truncation error"), std::string::npos) << "NM is below one database unit";
  set_master_unit("MIL", 1);
  set_unit("MM");
  EXPECT_EQ(current_resolution(), 39);
  set_master_unit("CM", 10000);
  set_unit("MIL");
  EXPECT_EQ(current_resolution(), 25) << "one mil is 25 units, not 25.4";
}

TEST_F(unit_fixture, SettingTheCurrentUnitInAnotherCaseChangesNothing) {
  output_capture cap;
  set_master_unit("INCH", 2540000);
  set_unit("MIL");
  set_unit("mil");
  EXPECT_STREQ(current_unit_name(), "MIL");
  EXPECT_EQ(current_resolution(), 2540);
}

TEST_F(unit_fixture, UnitStackOverflowAndUnderflow) {
  output_capture cap;
  set_master_unit("MM", 1000);
  for (int i = 0; i < 8; ++i) push_unit("MIL");
  EXPECT_EQ(unit_stack_depth(), 7);
  set_unit("UM");
  push_unit("INCH");
  EXPECT_EQ(unit_stack_depth(), 7) << "a push beyond the depth changes nothing";
  EXPECT_STREQ(current_unit_name(), "UM");
  for (int i = 0; i < 8; ++i) pop_unit();
  EXPECT_STREQ(current_unit_name(), "MM") << "the first push saved MM";
  pop_unit();
  std::string err = cap.err();
  EXPECT_NE(err.find("Unit stack overflow, reduce level of Unit specification."), std::string::npos);
  EXPECT_NE(err.find("Unit stack underflow."), std::string::npos);
}

TEST_F(unit_fixture, UnknownUnitIsRefused) {
  output_capture cap;
  set_unit("furlong");
  EXPECT_STREQ(current_unit_name(), "INCH");
  EXPECT_NE(cap.err().find("Unrecognized unit symbol furlong"), std::string::npos);
}

TEST_F(unit_fixture, ZoneSizeFromPseudoInch) {
  output_capture cap;
  zone_divider = 10;
  pseudo_inch = 2540000;
  set_zone_size();
  EXPECT_EQ(zone_size, 262144);
  EXPECT_EQ(zone_shift, 18);
}

TEST_F(unit_fixture, ScaleForUnit) {
  output_capture cap;
  set_master_unit("MIL", 10);
  reader_scaling_flag = false;
  EXPECT_EQ(scale_for_unit("MIL", 10), -1.0);
  EXPECT_TRUE(reader_scaling_flag);
  EXPECT_DOUBLE_EQ(scale_for_unit("MIL", 1), 10.0);
  EXPECT_DOUBLE_EQ(scale_for_unit("INCH", 1), 10000.0);
  EXPECT_EQ(unit_stack_depth(), -1);
}

}  // namespace
