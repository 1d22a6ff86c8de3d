/*
 * Checks the value formatters, the formatted writer and the unit arithmetic by their results and
 * by the messages they print. The unit tests work on state shared by the whole process: a test
 * chooses a master unit and its resolution, then a current unit, and reads conversions back
 * through them. The order matters, because choosing a master also makes it the current unit.
 * unit_fixture puts that state back before and after each of its tests, and an output_capture
 * holds the printed text so that a test can search it for a warning or for silence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/units.h"
#include "runtime/lexers.h"
#include "runtime/output.h"
#include "support/capture.h"

namespace {

// The pointer is kept, not the text, so the test sees the buffer being reused. Value 1 takes the
// first buffer, values 2 to 10 take the other nine, and 11 wraps round and overwrites what first
// points to. A caller may therefore hold at most ten results at a time.
TEST(ValueFormatting, TenRotatingBuffers) {
  const char* first = format_int(1);
  std::vector<const char*> held;
  for (int i = 2; i <= 10; ++i) held.push_back(format_int(i));
  EXPECT_STREQ(first, "1") << "still valid after nine further values";
  format_int(11);
  EXPECT_STREQ(first, "11") << "the eleventh value takes the first buffer";
}

// Halves round away from zero, and the return value says whether the result had to be clamped.
// 2147483646.5 rounds to 2147483647, which still fits, while 2147483646.6 is past the limit and
// gives the same number with the flag set. The negative limit is -2147483647, one short of the
// smallest int.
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
  // Three blanks are spare here, and the odd one goes to the right: one before the text and two
  // after.
  center_text(buf, "ab", 5);
  EXPECT_STREQ(buf, " ab  ");
  center_text(buf, "ab", 1);
  EXPECT_STREQ(buf, "ab");
  EXPECT_STREQ(center_text_shared("ab", 6), "  ab  ");
  EXPECT_STREQ(center_text_shared("abcdef", 3), "abcdef") << "a wider text is shown whole";
  EXPECT_STREQ(shield_kind_name(2), "ShieldLoop");
  EXPECT_STREQ(shield_kind_name(7), "unknown shield 7");
  // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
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
  // The count includes the bar after the text, 10000 + 1, and shows that nothing is cut at some
  // inner buffer size.
  EXPECT_EQ(out_fprintf(stderr, "%s|", big.c_str()), 10001);
  EXPECT_EQ(cap.err(), big + "|");
}

TEST(FormattedOutput, WriteFailureIsReported) {
  FILE* f = std::fopen("/dev/full", "w");
  if (!f) GTEST_SKIP() << "no /dev/full";
  // Without buffering the write reaches the device inside out_fprintf. With a buffer the four
  // characters would be accepted and the failure would show only at fclose.
  std::setvbuf(f, nullptr, _IONBF, 0);
  EXPECT_EQ(out_fprintf(f, "text"), -1);
  std::fclose(f);
}

// Units are global, so a master left behind by one test would change the numbers of the next.
// Resetting on both sides also covers tests outside this fixture.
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
  // With three database units to the mil, one of them is 1/3 mil, which has no finite decimal text
  // and so shows where the digits stop.
  set_master_unit("MIL", 3);
  EXPECT_STREQ(format_dbu(1), "0.333333333333") << "twelve significant digits, truncated";
}

TEST_F(unit_fixture, UnitConversionTable) {
  output_capture cap;
  set_master_unit("INCH", 2540000);
  struct {
    const char* unit;
    // Database units in one of the named unit. At 2540000 to the inch a mil is 2540 and a
    // millimetre 2540000 / 25.4 = 100000.
    double resolution;
  } inch[] = {{"MIL", 2540}, {"MM", 100000}, {"UM", 100}, {"CM", 1000000}, {"NM", 0.1}, {"INCH", 2540000}};
  for (auto& c : inch) {
    set_unit(c.unit);
    EXPECT_DOUBLE_EQ(current_resolution(), c.resolution) << c.unit;
  }
  // The nanometre is 0.1 database unit. It is still set, as its resolution above shows, and only a
  // warning is printed.
  EXPECT_NE(cap.err().find("smaller than one database unit"), std::string::npos) << "NM is below one database unit";
  set_master_unit("MIL", 1);
  set_unit("MM");
  EXPECT_DOUBLE_EQ(current_resolution(), 1000 / 25.4);
  set_master_unit("CM", 10000);
  set_unit("MIL");
  EXPECT_DOUBLE_EQ(current_resolution(), 25.4) << "one mil is 25.4 units, not 25";
  // The resolution is also kept as a reduced fraction: 10000 units per cm times 0.00254 cm per mil
  // is 25.4, or 127/5.
  EXPECT_EQ(current_resolution_num(), 127);
  EXPECT_EQ(current_resolution_den(), 5);
}

// A unit holds a database unit exactly when setting it warns of nothing, and
// asking changes neither the current unit nor prints a word.
TEST_F(unit_fixture, UnitHoldsADatabaseUnitWhereSettingItDoesNotWarn) {
  struct {
    const char* master;
    int32_t resolution;
    const char* unit;
    bool holds;
  } cases[] = {{"INCH", 2540000, "UM", true},   {"INCH", 2540000, "NM", false}, {"MIL", 10, "UM", false},
               {"MIL", 10, "MIL", true},        {"MIL", 1000, "UM", true},      {"MIL", 25, "UM", false},
               {"MIL", 26, "UM", true},         {"MM", 1, "UM", false},         {"UM", 1, "UM", true},
               {"CM", 10000, "MIL", true},      {"MIL", 1, "NM", false},        {"MIL", 1, "bogus", false}};
  for (const auto& c : cases) {
    set_master_unit(c.master, c.resolution);
    output_capture asked;
    EXPECT_EQ(unit_holds_database_unit(c.unit), c.holds) << c.master << " " << c.resolution << " " << c.unit;
    EXPECT_STREQ(current_unit_name(), c.master);
    EXPECT_EQ(asked.err(), "");
    // An unknown name is refused by set_unit with a different message. The search below would find
    // no warning about size and take that for a unit that holds.
    if (!lookup_unit(c.unit)) continue;
    output_capture set;
    set_unit(c.unit);
    EXPECT_EQ(set.err().find("smaller than one database unit") == std::string::npos, c.holds)
        << c.master << " " << c.resolution << " " << c.unit;
  }
}

// A length in one unit is the same length in every other, within one
// database unit: read as decimal text in one unit, shown in another, at
// the master units and resolutions of the corpus boards (and the program's
// own inch) and at the millimetre board whose millimetre read as 40 mil.
TEST_F(unit_fixture, EveryUnitPairAgreesWithinOneDatabaseUnit) {
  struct named_unit {
    const char* name;
    double mm;  // millimetres in one unit: the yardstick of this test
  };
  const named_unit units[] = {{"INCH", 25.4}, {"MIL", 0.0254}, {"CM", 10.0}, {"MM", 1.0}, {"UM", 0.001}, {"NM", 1e-6}};
  auto mm_of = [&](const char* name) {
    for (const named_unit& u : units)
      if (std::strcmp(u.name, name) == 0) return u.mm;
    return 0.0;
  };
  const struct {
    const char* unit;
    int32_t resolution;
  } masters[] = {{"UM", 10}, {"MIL", 1000}, {"MIL", 2540}, {"INCH", 2540000}, {"MM", 1000}};
  // Whole, fractional and awkward lengths, the millimetre among them.
  const double lengths[] = {1.0, 0.5, 25.4, 39.37, 123.456, 1000.0};
  output_capture cap;
  for (const auto& m : masters) {
    set_master_unit(m.unit, m.resolution);
    // Millimetres in one database unit, worked out from the test's own table so that the expected
    // values do not come from the code under test.
    const double dbu_mm = mm_of(m.unit) / m.resolution;
    for (const named_unit& a : units) {
      for (const named_unit& b : units) {
        for (double length : lengths) {
          const double mm = length * a.mm;
          // For example, 1000 inches at 2540000 per inch are 2.54e9 database units, more than an
          // int can hold.
          if (mm / dbu_mm > 1e9) continue;  // beyond the 32-bit design
          SCOPED_TRACE(testing::Message() << length << " " << a.name << " shown in " << b.name << " at " << m.unit
                                          << " " << m.resolution);
          set_unit(a.name);
          int dbu = 0;
          ASSERT_FALSE(user_value_to_dbu(length, &dbu));
          // Rounding to the nearest unit costs at most half of one. The factor just above 1 allows
          // for floating-point error in the yardstick itself.
          EXPECT_LE(std::fabs(dbu * dbu_mm - mm), 0.5 * dbu_mm * (1 + 1e-9)) << "read to the nearest unit";
          set_unit(b.name);
          const double shown = to_user_units(dbu);
          EXPECT_NEAR(shown * b.mm, dbu * dbu_mm, 1e-12 * std::max(1.0, mm)) << "shown exactly";
          EXPECT_LE(std::fabs(shown * b.mm - mm), dbu_mm * (1 + 1e-9)) << "the same length";
          // The text shows the same number, truncated to twelve digits.
          const double text = std::strtod(format_dbu(dbu), nullptr);
          EXPECT_NEAR(text, shown, 1e-11 * std::max(1.0, std::fabs(shown)));
          // Truncated text can never be larger in magnitude than the number it shows; rounded text
          // could be.
          EXPECT_LE(std::fabs(text), std::fabs(shown));
        }
        // A section written in unit a at n per unit scales to the master's
        // database units by the exact ratio.
        for (int32_t n : {1, 10, 1000, 2540}) {
          set_unit(m.unit);
          const double factor = scale_for_unit(a.name, n);
          const double expected = a.mm / n / dbu_mm;
          // A negative factor stands for a ratio of exactly one, meaning that no scaling is
          // needed. MIL at 1000 per unit on a master of MIL 1000 gives it.
          if (factor < 0) EXPECT_DOUBLE_EQ(expected, 1.0) << a.name << " " << n;
          else EXPECT_NEAR(factor, expected, 1e-12 * expected) << a.name << " " << n;
        }
      }
    }
  }
  // An empty stack has depth -1, so the scale_for_unit calls above have left nothing pushed.
  EXPECT_EQ(unit_stack_depth(), -1);
}

TEST_F(unit_fixture, AMillimetreShownInMilsOnAMillimetreBoard) {
  output_capture cap;
  set_master_unit("MM", 1000);
  set_unit("MIL");
  // The exact value goes on as 39.37007874015..., so rounding to twelve digits would end in 2
  // instead of 1.
  EXPECT_STREQ(format_dbu(1000), "39.3700787401");
  EXPECT_STREQ(format_dbu(25400), "1000");
  EXPECT_STREQ(format_dbu(-254), "-10");
  int dbu = 0;
  ASSERT_FALSE(user_value_to_dbu(40.0, &dbu));
  EXPECT_EQ(dbu, 1016) << "40 mil is 1.016 mm";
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
  // Depth is the index of the top entry, so eight pushes from -1 reach 7 and fill the stack. The
  // first saves MM and the other seven save MIL.
  for (int i = 0; i < 8; ++i) push_unit("MIL");
  EXPECT_EQ(unit_stack_depth(), 7);
  set_unit("UM");
  push_unit("INCH");
  EXPECT_EQ(unit_stack_depth(), 7) << "a push beyond the depth changes nothing";
  EXPECT_STREQ(current_unit_name(), "UM");
  // Eight pops empty the stack and bring back MM last; the ninth, below, finds nothing to restore
  // and reports it.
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
  // The size is a power of two and the shift is its exponent: 2540000 / 10 = 254000, and the next
  // power above is 262144 = 1 << 18.
  EXPECT_EQ(zone_size, 262144);
  EXPECT_EQ(zone_shift, 18);
}

TEST_F(unit_fixture, ScaleForUnit) {
  output_capture cap;
  set_master_unit("MIL", 10);
  // Cleared first so that the true seen below must come from the call, which sets the flag even
  // where the ratio is one.
  reader_scaling_flag = false;
  EXPECT_EQ(scale_for_unit("MIL", 10), -1.0);
  EXPECT_TRUE(reader_scaling_flag);
  EXPECT_DOUBLE_EQ(scale_for_unit("MIL", 1), 10.0);
  EXPECT_DOUBLE_EQ(scale_for_unit("INCH", 1), 10000.0);
  EXPECT_EQ(unit_stack_depth(), -1);
}

}  // namespace
