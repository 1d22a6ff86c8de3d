// Noise-voltage crosstalk: the switching window of a rule, the noise tables
// and default margins as the define command reads them, the lookup between
// tables of neighbouring gaps, and the check's refusals when data is
// missing.  Units: mils at one database unit each, every electrical
// quantity at 1000 counts per unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../reader/reader_fixture.h"
#include "database/check_settings.h"
#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "reader/circuit_descriptor.h"
#include "rules/noise_tables.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
#include "database/rules.h"
#include "runtime/token_reader.h"

namespace {

class NoiseTables : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    set_default_electrical_units();
    reset_rules();
    saved_calculation = design_check_settings.noise_calculation;
    design_check_settings.noise_calculation = 0;
  }
  void TearDown() override {
    design_check_settings.noise_calculation = saved_calculation;
    ReaderTest::TearDown();
  }
  int saved_calculation = 0;
  // Feeds the text to a reader that starts after its keyword; 0 on success.
  int read(int (*reader)(), const char* text) {
    text_source source(text);
    output_capture capture;
    const int result = reader();
    messages = capture.err() + capture.out();
    return result;
  }
  int table(const char* body) { return read(read_noise_table, body); }
  std::string messages;
};

// A table of one output resistance (5) and one row; noise in volts per mil.
std::string one_value_table(int time, int gap, double noise) {
  return "(rise_fall_time " + std::to_string(time) + ") (gap " + std::to_string(gap) +
         ") (output_resistance 5) ((victim_net_length 1000) (noise " + std::to_string(noise) + ")))";
}

constexpr int32_t kResistanceFive = 5000;  // resistance 5 in internal units
constexpr double kVolt = 1000.0;    // one volt per mil in internal units per database unit

TEST_F(NoiseTables, ASwitchWindowTableFillsTheRulesSixTimes) {
  rule_typ* rule = clone_rule(nullptr);
  {
    text_source source(
        "(switch_window_table (rise_early 1) (rise_late 2.5) (rise_time 0.5) (fall_early 3) (fall_late 4) "
        "(fall_time 0.25)))");
    output_capture quiet;
    ASSERT_EQ(read_circuit_descriptor(rule, circuit_context::kNet, nullptr), 0) << quiet.err();
  }
  ASSERT_NE(rule->switch_table, nullptr);
  const switch_table_typ& t = *rule->switch_table;
  EXPECT_EQ((std::vector<int32_t>{t.rise_early, t.rise_late, t.rise_time, t.fall_early, t.fall_late, t.fall_time}),
            (std::vector<int32_t>{1000, 2500, 500, 3000, 4000, 250}));
  destroy_rule(rule);
}

TEST_F(NoiseTables, SwitchWindowTableErrorsNameWhatWasExpected) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(rise_late 1))", "Expected token rise_early, saw rise_late while parsing switch_window_table"},
      {"(rise_early x))", "Expected number (nsec), saw x while parsing switch_window_table"},
      {"(rise_early 1 (rise_late 2))", "Expected token ), saw ( while parsing rise_early"},
      {"rise_early 1)", "Expected token (, saw rise_early while parsing switch_window_table"},
  };
  for (const auto& c : cases) {
    rule_typ* rule = clone_rule(nullptr);
    {
      text_source source(c.text);
      output_capture capture;
      EXPECT_NE(read_switch_window_table(rule), 0) << c.text;
      EXPECT_NE((capture.err() + capture.out()).find(c.message), std::string::npos)
          << c.text << "\n" << capture.err() << capture.out();
    }
    EXPECT_EQ(rule->switch_table, nullptr) << c.text << ": a refused table leaves the rule without one";
    destroy_rule(rule);
  }
}

TEST_F(NoiseTables, TablesAreKeptOnePerTimeAndGapWithTheLastDefinitionWinning) {
  ASSERT_EQ(table(one_value_table(1, 10, 4).c_str()), 0) << messages;
  ASSERT_EQ(table(one_value_table(1, 5, 2).c_str()), 0) << messages;
  EXPECT_EQ(noise_table_count(), 2);
  ASSERT_EQ(table(one_value_table(1, 5, 3).c_str()), 0) << messages;
  EXPECT_EQ(noise_table_count(), 2) << "the same rise/fall time and gap replaces the table";
  EXPECT_DOUBLE_EQ(noise_for(1000, 5, 10, kResistanceFive, nullptr), 3 * kVolt);
}

TEST_F(NoiseTables, ARowWithTheWrongNumberOfValuesLosesTheWholeTable) {
  EXPECT_NE(table("(rise_fall_time 1) (gap 5) (output_resistance 5 10) ((victim_net_length 100) (noise 1 2))"
                  " ((victim_net_length 200) (noise 1)))"),
            0);
  EXPECT_EQ(noise_table_count(), 0);
  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"(gap 5))", "Expected token rise_fall_time, saw gap while parsing noise_table"},
      {"rise_fall_time 1)", "Expected ( or ), saw rise_fall_time while parsing noise_table"},
      {"(rise_fall_time 1 (gap 5))", "Expected ( or ), saw ( while parsing rise_fall_time"},
  };
  for (const auto& e : errors) {
    EXPECT_NE(table(e.text), 0) << e.text;
    EXPECT_NE(messages.find(e.message), std::string::npos) << e.text << "\n" << messages;
  }
  EXPECT_EQ(noise_table_count(), 0);
}

TEST_F(NoiseTables, LookupInterpolatesBetweenGapsOrTakesTheNextStep) {
  ASSERT_EQ(table(one_value_table(1, 5, 2).c_str()), 0) << messages;
  ASSERT_EQ(table(one_value_table(1, 10, 4).c_str()), 0) << messages;
  // Rows pick the first length at least the victim's, else the last.
  ASSERT_EQ(table("(rise_fall_time 2) (gap 5) (output_resistance 5 7)"
                  " ((victim_net_length 300) (noise 6 60)) ((victim_net_length 100) (noise 5 50)))"),
            0)
      << messages;
  const struct {
    bool stair;
    int32_t time, gap;
    int64_t length;
    int32_t resistance;
    double volts;
    bool missing_resistance, missing_time;
  } cases[] = {
      {false, 1000, 7, 10, kResistanceFive, 2.8, false, false},
      {true, 1000, 7, 10, kResistanceFive, 4, false, false},
      {false, 1000, 3, 10, kResistanceFive, 2, false, false},  // below the first gap: its value
      {false, 1000, 5, 10, kResistanceFive, 2, false, false},
      {false, 1000, 7, 10, 6000, 0, true, false},       // the driver is in no table
      {false, 1500, 5, 10, kResistanceFive, 0, false, true},   // no table of that time
      {false, 2000, 5, 50, 7000, 50, false, false},
      {false, 2000, 5, 150, 7000, 60, false, false},
      {false, 2000, 5, 900, kResistanceFive, 6, false, false},  // longer than every row: the last
      {false, 3000, 5, 10, kResistanceFive, 0, false, false},   // past the end of the list
  };
  for (const auto& c : cases) {
    design_check_settings.noise_calculation = c.stair ? 1 : 0;
    noise_lookup_notes notes;
    EXPECT_NEAR(noise_for(c.time, c.gap, c.length, c.resistance, &notes), c.volts * kVolt, 1e-6)
        << "time " << c.time << " gap " << c.gap << " length " << c.length;
    EXPECT_EQ(notes.missing_resistance, c.missing_resistance) << c.time << "/" << c.gap;
    EXPECT_EQ(notes.missing_time, c.missing_time) << c.time << "/" << c.gap;
  }
}

TEST_F(NoiseTables, DefaultMarginsLeaveTheOutputMarginsUncheckedUntilGiven) {
  EXPECT_EQ(default_noise_margins().output_high, -1);
  EXPECT_EQ(default_noise_margins().output_low, -1);
  ASSERT_EQ(read(read_default_input_pin_noise_margin, "0.4 -0.3)"), 0) << messages;
  EXPECT_EQ(default_noise_margins().high, 400);
  EXPECT_EQ(default_noise_margins().low, 0) << "a negative margin counts as 0";
  EXPECT_EQ(default_noise_margins().output_high, -1);
  ASSERT_EQ(read(read_default_input_pin_noise_margin, "0.4 0.3 0.2 0.1)"), 0) << messages;
  EXPECT_EQ(default_noise_margins().output_high, 200);
  EXPECT_EQ(default_noise_margins().output_low, 100);
  EXPECT_NE(read(read_default_input_pin_noise_margin, "0.4 0.3 0.2 0.1 0)"), 0);
  EXPECT_NE(messages.find("Expected ( or ), saw 0 while parsing default_input_pin_noise_margin"), std::string::npos)
      << messages;
  EXPECT_NE(read(read_default_input_pin_noise_margin, "high 0.3)"), 0);
  EXPECT_NE(messages.find("while parsing default_input_pin_noise_margein"), std::string::npos) << messages;
}

TEST_F(NoiseTables, TheCheckRefusesToRunWithoutTablesOrLayerCapacitance) {
  set_design_layers(1);
  char* text = nullptr;
  size_t size = 0;
  FILE* report = open_memstream(&text, &size);
  EXPECT_EQ(check_noise_margins(report, true), 0);
  std::fclose(report);
  const std::string written(text, size);
  std::free(text);
  for (const char* line : {"-- No noise tables defined. --", "-- capacitance_per_length property missing for layer",
                           "-- Crosstalk checks not performed. --"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
}

// Two nets side by side on L1, 10 mils apart over 1000 mils, each with a
// driver of resistance 5 and an input of 4 nF; a layer of 2 nF per mil.  With
// 1 mV per mil of coupled length in the table the noise of each is
// 1000 x 2 / 4 x 1 mV = 0.5 V: above a high margin of 0.4 V, below a low margin of 0.6 V.
TEST_F(NoiseTables, EachVictimsInputPinsAreCheckedAgainstTheNoiseOfItsNeighbours) {
  const std::string window =
      "(circuit (switch_window_table (rise_early 0) (rise_late 10) (rise_time 1) (fall_early 0) (fall_late 10) "
      "(fall_time 1)))";
  const std::string design =
      "(pcb noise\n"
      "  (resolution mil 1)\n"
      "  (structure (layer L1 (type signal) (property (capacitance_per_length 2)))\n"
      "    (layer L2 (type signal) (property (capacitance_per_length 2)))\n"
      "    (boundary (rect pcb 0 0 4000 4000)) (via v) (rule (width 5) (clearance 1)))\n"
      "  (placement (component D (place U1 100 1000 front 0) (place U2 100 3000 front 0)))\n"
      "  (library (padstack p (shape (circle signal 20)) (attach off))"
      " (padstack v (shape (circle signal 30)) (attach off))"
      " (image D (pin p 1 0 0 (property (signal_direction output) (resistance_h 5) (resistance_l 5)))"
      " (pin p 2 500 0 (property (signal_direction input) (input_capacitance 4) (noise_margin_h 0.4)"
      " (noise_margin_l 0.6)))))\n"
      "  (network (net V (pins U1-1 U2-2) " + window + ") (net A (pins U2-1 U1-2) " + window + "))\n"
      "  (wiring (wire (path L1 5 100 100 1100 100) (net V)) (wire (path L1 5 100 110 1100 110) (net A))))\n";
  ASSERT_EQ(load(design, &messages), -1) << messages;
  // The program enters routed shapes in the zone index as it reads them
  // once the index exists; here the index is made after the load.
  zone_first_use();
  for (const char* name : {"V", "A"})
    for (wire_typ* w = find_net(name)->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next)
        if (!s->zoned()) zone_add_shape(s);
  ASSERT_EQ(table("(rise_fall_time 1) (gap 20) (output_resistance 5) ((victim_net_length 5000) (noise 0.001)))"), 0)
      << messages;
  char* text = nullptr;
  size_t size = 0;
  FILE* report = open_memstream(&text, &size);
  int violations = 0;
  {
    output_capture capture;
    violations = check_noise_margins(report, true);
    messages = capture.err() + capture.out();
  }
  std::fclose(report);
  const std::string written(text, size);
  std::free(text);
  EXPECT_EQ(violations, 2) << written;
  EXPECT_EQ(design_noise_violations(), 2);
  EXPECT_NE(written.find("\n Net= V\n      Input Pin= U2-2  nmH = " "   0.400  totalH =    0.500\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("Input Pin= U1-2  nmH ="), std::string::npos) << written;
  EXPECT_EQ(written.find("nmL"), std::string::npos) << "0.5 V stays within the low margin\n" << written;
  EXPECT_NE(messages.find("2 Crosstalk Violations Detected"), std::string::npos) << messages;

  // Beyond the table's largest gap the neighbour adds nothing.
  reset_noise_model();
  ASSERT_EQ(table("(rise_fall_time 1) (gap 5) (output_resistance 5) ((victim_net_length 5000) (noise 0.001)))"), 0);
  EXPECT_EQ(check_noise_margins(nullptr, false), 0);
}

}  // namespace
