// The set, cost, tax, bell and grid commands: option matching, the values
// they take and refuse, the settings printout, and undo of every change
// (compared through the printout and the records).
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "database/check_settings.h"
#include "checks/check_types.h"
#include "checks/checks.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "gui/draw/view_state.h"
#include "gui/shell/gui_state.h"
#include "place/commands/swap.h"
#include "place/engine/place_engine_state.h"
#include "route/push/level_push.h"
#include "route/bus_power/bus_mode.h"
#include "route/control/attack_levels.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/fanout/grid_settings.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/route_control.h"
#include "runtime/token_reader.h"
#include "reader/cost_values.h"
#include "shell/set_command.h"
#include "shell/settings.h"
#include "rules/program_settings.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"

namespace {

// Every setting is put back after each test.
class SettingCommands : public ::testing::Test {
 protected:
  // The snapshot is taken after the two-layer design is built, so restoring it returns to the
  // state each test body starts from.
  SettingCommands() : b(2) {
    clear_undo_history();
    saved = capture_settings();
  }
  // This body runs before the members are destroyed, so the settings are restored while the design
  // still exists. The history goes first, so no recorded step outlives the state it belongs to.
  ~SettingCommands() override {
    clear_undo_history();
    saved->restore();
    delete saved;
  }
  // Returns the command's own result: 0 for done, 1 for refused in these tests. The -9 start
  // matches neither, so a result that was never stored shows up. The text is handed out only when
  // the caller asks for it.
  int run(const char* line, std::string* messages = nullptr) {
    int result = -9;
    const std::string text = run_command_line(line, &result);
    if (messages) *messages = text;
    return result;
  }
  // A bare "set" prints the settings, so two printouts can be compared as strings to find any
  // visible change.
  std::string printout() {
    std::string text;
    EXPECT_EQ(run("set", &text), 0);
    return text;
  }

  design_builder b;
  // Owned by the fixture: made in the constructor and deleted in the destructor after its restore.
  state_snapshot* saved = nullptr;
};

// An option has a shortest accepted beginning, and case is ignored: "density" selects density_move
// while "densit" is one letter short. What may follow differs by option: "densityXYZ" is still
// taken, but trim_path_by_all_pin_shapes refuses extra letters.
TEST_F(SettingCommands, OptionWordsSelectByTheirMatchingRule) {
  struct row {
    const char* word;
    const char* option;  // null: no option
  };
  const row rows[] = {
      {"density_move", "density_move"},
      {"DENSITY_MOVE", "density_move"},
      {"density", "density_move"},
      {"densityXYZ", "density_move"},
      {"densit", nullptr},
      {"trim_path_by_all", "trim_path_by_all_pin_shapes"},
      {"trim_path_by_al", nullptr},
      {"trim_path_by_all_pin_shapes_and_more", nullptr},
      {"corner_c", "corner_corner_check"},
      {"w2p_snap", "w2p_snap"},
      {"wire_to_polygon_snap", "wire_to_polygon_snap_manufacturing_grid"},
      {"shrink_wire", "shrink_wire"},
      {"shrink_wire_for", "shrink_wire_for_via"},
      {"aside", "aside"},
      // A word that is a whole name is that option or named setting, though
      // another option's leading letters would take it.
      {"pipeline", "pipeline"},
      {"pipelinex", "pipeline"},
      {"pipelines", "pipelines"},
      {"PIPELINES", "pipelines"},
      {"inspect", "inspect"},
      {"inspector", "inspect"},
      {"inspect_wire", "inspect_wire"},
      {"inspect_attempt", "inspect_attempt"},
      // Named settings match whole only.
      {"fan_pair", "fan_pair"},
      {"fan_pai", nullptr},
      {"fan_pairs", nullptr},
  };
  for (const row& r : rows) {
    const char* got = set_option_name(r.word);
    if (r.option) {
      ASSERT_NE(got, nullptr) << r.word;
      EXPECT_STREQ(got, r.option) << r.word;
    } else {
      EXPECT_EQ(got, nullptr) << r.word << " selects " << (got ? got : "");
    }
  }
}

// The rows run in order on one set of settings, and the checks after the loop read what the last
// accepted row left, so reordering rows can change the expected values.
TEST_F(SettingCommands, ValuesTakenAndRefused) {
  const int saved_pipeline = settings.pipeline;
  // A message does not mean failure: rows with result 0 and a text are warnings, where the command
  // carries on, often with a corrected value. Result 1 means the command was refused.
  struct row {
    const char* line;
    int result;
    const char* message;  // part of the report, or "" for none
  };
  const row rows[] = {
      {"set density_move on", 0, ""},
      {"set density 5", 0, ""},
      {"set densit 5", 0, "Unknown set option <densit>"},
      {"set routability_colors 25", 0, "25 routability colors are too many; 20 are used."},
      {"set routability_colors 1", 0, "1 routability colors are too few; 2 are used."},
      {"set shadow_mode 3", 1, "Unrecognized set shadow_mode option 3"},
      {"set aside maybe", 0, "Unknown argument: maybe ; Use 'on' 'off' or integer"},
      {"set push_shape maybe", 1, "Unrecognized token maybe while parsing push_shape"},
      {"set push_shape", 1, "Unexpected end of file while parsing push_shape"},
      {"set crosstalk_model zor9", 1, "Unrecognized token zor9 while parsing set crosstalk_model"},
      {"set bundle_application sideways", 1, "Unrecognized bundle_application option sideways"},
      {"set sort_crosstalk_report maybe", 0, "Unrecognized argument: maybe"},
      {"set repaint On", 1, "Unrecognized token On"},
      {"set crosstalk_report_layers (layer L9)", 1, "Unrecognized layer L9"},
      {"set use_gtile", 0, "Command use_gtile is obsolete."},
      {"set tandem_depth x", 1, ""},
      {"set pipelines 7", 0, ""},
      {"set inspect_wire 12", 0, ""},
  };
  for (const row& r : rows) {
    std::string messages;
    EXPECT_EQ(run(r.line, &messages), r.result) << r.line;
    // An empty message makes no claim about the output, so the tandem_depth row checks its result
    // only.
    if (*r.message) {
      EXPECT_NE(messages.find(r.message), std::string::npos) << r.line << "\n" << messages;
    }
  }
  // The first row stored "on", then "density 5" replaced it through the short form of the same
  // option.
  EXPECT_EQ(get_ctrl_value("density_move"), 5);
  // The unknown word was warned about but still stored, under the name exactly as typed.
  EXPECT_EQ(get_ctrl_value("densit"), 5);
  EXPECT_EQ(get_ctrl_value("aside"), -1) << "a bad control value stores nothing";
  // 25 was first cut to the upper limit of 20, then the next row's 1 was raised to the lower limit
  // of 2.
  EXPECT_EQ(settings.routability_colors, 2);
  EXPECT_TRUE(settings.push_shape) << "a failed set changes nothing";
  EXPECT_EQ(get_ctrl_value("pipelines"), 7);
  EXPECT_EQ(get_ctrl_value("inspect_wire"), 12);
  // The row with 7 went to the control "pipelines"; if the word were matched by its leading
  // letters, it would have landed in this field instead.
  EXPECT_EQ(settings.pipeline, saved_pipeline) << "set pipelines is not set pipeline";
}

// A setting the passes read by name is stored without the warning an
// unknown word gets; the word's case does not matter, its value readers are
// those of every control option.
TEST_F(SettingCommands, NamedSettingsAreStoredWithoutTheUnknownWarning) {
  // No row stores this number, so it can mark "unchanged" without being mistaken for a real
  // expected value.
  constexpr int kKept = INT_MIN;  // a bad value stores nothing
  // Here the message is compared whole, so an empty string does demand silence, unlike the table
  // in the test above.
  const struct {
    const char* line;
    const char* control;
    int stored;           // the control afterwards, or kKept
    const char* message;  // the whole report
  } rows[] = {
      {"set fan_pair 0", "fan_pair", 0, ""},
      {"set fan_pair on", "fan_pair", 1, ""},
      {"set inspect_fail 3", "inspect_fail", 3, ""},
      {"set INSPECT_FAIL off", "inspect_fail", 0, ""},
      {"set draw_true_shape 2", "draw_true_shape", 2, ""},
      {"set gr_pcb_multi_layer_attack 99", "gr_pcb_multi_layer_attack", 99, ""},
      {"set seedvia maybe", "seedvia", kKept,
       "# <<WARNING:>> Unknown argument: maybe ; Use 'on' 'off' or integer\n"},
      {"set no_such_setting 4", "no_such_setting", 4,
       "# <<WARNING:>> Unknown set option <no_such_setting>\n"},
  };
  for (const auto& r : rows) {
    // Read again for each row, because a row that keeps its value must be compared with what
    // earlier rows or the defaults left there.
    const int before = get_ctrl_value(r.control);
    std::string messages;
    EXPECT_EQ(run(r.line, &messages), 0) << r.line;
    EXPECT_EQ(messages, r.message) << r.line;
    // The control is looked up by its lower-case name, so the INSPECT_FAIL row proves that the
    // upper-case word changed the same control: 3 from the row before becomes 0.
    EXPECT_EQ(get_ctrl_value(r.control), r.stored == kKept ? before : r.stored) << r.line;
  }
}

// Every name the program reads a control by is a word of the set command,
// so no setting that acts is answered "Unknown set option".
TEST(SetOptionWords, EveryControlTheProgramReadsIsASetOption) {
  namespace fs = std::filesystem;
  // The reader and the helpers that pass their literal name on to it.
  const char* const readers[] = {"get_ctrl_value(\"", "ctrl_or(\"",          "setting_or(\"",
                                 "allocate(\"",       "debug_switch_on(\"", "debug_control_set(\""};
  // A set, so a name read in many places is checked once.
  std::set<std::string> names;
  // KV_SOURCE_DIR must name the source tree at run time; the iterator throws if the src folder is
  // not there.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (const char* reader : readers) {
      const std::string call = reader;
      // The search resumes one character after each hit, so every call in a file is seen. Only
      // names written as a literal straight after the parenthesis are found; a name passed in a
      // variable is not.
      for (size_t p = s.find(call); p != std::string::npos; p = s.find(call, p + 1)) {
        // A letter, digit or underscore just before the hit means that the text is the tail of a
        // longer function name, so it is skipped. The cast is needed because isalnum is undefined
        // for negative char values.
        if (p > 0 && (std::isalnum(static_cast<unsigned char>(s[p - 1])) || s[p - 1] == '_')) continue;
        // The search text ends with the opening quote, so this is the first letter of the name.
        // For ctrl_or(" it lies nine characters after the hit.
        const size_t b = p + call.size();
        const size_t e = s.find('"', b);
        // Needs a closing quote and at least one character between the two, so an empty literal
        // adds no name.
        if (e != std::string::npos && e > b) names.insert(s.substr(b, e - b));
      }
    }
  }
  // Without this floor, a scan that found nothing would let the loop below pass with no name
  // checked.
  EXPECT_GT(names.size(), 100u) << "the scan found the readers";
  for (const std::string& name : names) {
    const char* option = set_option_name(name.c_str());
    // Comparing the whole name matters: a control that merely begins like another option would
    // select that option, and setting it would change the wrong one.
    EXPECT_TRUE(option && name == option) << name << " selects " << (option ? option : "no option");
  }
}

// The control options that other parts of the program act on reach them:
// placement's fanout swapping and high-speed evaluation, push and shove's
// smooth jumping, and the view, which a graph leaves on the whole design.
TEST_F(SettingCommands, ControlOptionsReachThePartsThatReadThem) {
  // The test writes these values directly, so it keeps its own copies and puts them back at the
  // end.
  const int saved_high_speed = plc_engine.high_speed;
  const int saved_jumping = get_smooth_jumping();
  const bool saved_fanouts = plc_swap_fanouts();
  const struct {
    const char* line;
    bool fanouts;
    int high_speed;
    int jumping;
  } rows[] = {
      {"set swap_fanouts on", true, 1, 0},
      {"set high_speed off", true, 0, 0},
      {"set smooth_jumping 3", true, 0, 3},
      {"set swap_fanouts off", false, 0, 3},
      {"set high_speed 2", false, 1, 3},
  };
  // A known start makes each row meaningful. The rows build on each other, so every row also shows
  // that the two values it does not name stay as they were.
  plc_set_swap_fanouts(false);
  plc_engine.high_speed = 1;
  set_smooth_jumping(0);
  for (const auto& r : rows) {
    ASSERT_EQ(run(r.line), 0) << r.line;
    EXPECT_EQ(plc_swap_fanouts(), r.fanouts) << r.line;
    // The engine holds this as 0 or 1, so "high_speed 2" arrives as 1, while smooth_jumping keeps
    // its number 3.
    EXPECT_EQ(plc_engine.high_speed, r.high_speed) << r.line;
    EXPECT_EQ(get_smooth_jumping(), r.jumping) << r.line;
  }
  const design_box saved_bounds = design_bounds;
  design_bounds = design_box{0, 0, 1000, 800};
  // Zooms to a box 10 wide first, so a width of 1000 after the command can only come from the view
  // being reset to the design bounds.
  view_zoom_box(view_box{10, 10, 20, 20});
  ASSERT_EQ(run("set graphing 1"), 0);
  const view_box shown = current_view_box();
  EXPECT_EQ(shown.xhi - shown.xlo, 1000) << "back on the whole design";
  design_bounds = saved_bounds;
  plc_set_swap_fanouts(saved_fanouts);
  plc_engine.high_speed = saved_high_speed;
  set_smooth_jumping(saved_jumping);
  reset_view_state();
}

TEST_F(SettingCommands, CheckBitsChangeBothWords) {
  // Switched on first, so that "off" has a bit to clear whatever the default is.
  set_check_option_bits(check_bit::kSameNet, true);
  ASSERT_EQ(run("set same_net_checking off"), 0);
  EXPECT_EQ(check_types.route & check_bit::kSameNet, 0u);
  // The configured word is kept apart from the one in use; a command that changed only one of them
  // would leave the two in disagreement.
  EXPECT_EQ(configured_check_types.route & check_bit::kSameNet, 0u);
  ASSERT_EQ(run("set corner_corner_check on"), 0);
  EXPECT_NE(check_types.route & check_bit::kCornerCorner, 0u);
  EXPECT_NE(configured_check_types.route & check_bit::kCornerCorner, 0u);
  ASSERT_EQ(run("set trim_path_by_all_pin_shapes on"), 0);
  EXPECT_NE(check_types.route & check_bit::kTrimByAllPinShapes, 0u);
}

// A control with no value is still listed, with the values it takes and the note Unspecified. Once
// set, the same line carries the value, which the second half checks for dloop and
// update_interval.
TEST_F(SettingCommands, ThePrintoutShowsTheSettingsAsSetLines) {
  std::string text = printout();
  for (const char* expected :
       {"Routing:", "Interactive:", "Checking:", "Other:", "set crosstalk_model zor1",
        "set dloop <on|off> // Unspecified", "set update_interval <value> // Unspecified", "set diagonal_mode off",
        "set push_shape on"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("clean_follow_global"), std::string::npos) << "an IC setting outside IC mode";
  ASSERT_EQ(run("set dloop on"), 0);
  ASSERT_EQ(run("set update_interval 7"), 0);
  ASSERT_EQ(run("set tandem_depth 4"), 0);
  text = printout();
  for (const char* expected : {"set dloop on", "set update_interval 7", "set tandem_depth 4"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

// Each line goes through change, undo, redo and undo again, so the next one starts from the same
// printout. Comparing whole printouts also catches a command that disturbs a setting it does not
// name.
TEST_F(SettingCommands, UndoBringsBackThePrintoutExactly) {
  const std::string before = printout();
  const char* lines[] = {"set dloop on",
                         "set same_net_checking on",
                         "set push_shape off",
                         "set crosstalk_model zor2",
                         "set routability_colors 30",
                         "set pin_width_taper up",
                         "set new_name 12",
                         "set dofile_auto_repaint off",
                         "set crosstalk_report_layers (layer L2)"};
  for (const char* line : lines) {
    ASSERT_EQ(run(line), 0) << line;
    // Kept so that redo can be held to the exact result of the first run, not just to being
    // different from the start.
    const std::string changed = printout();
    ASSERT_EQ(run("undo"), 0);
    EXPECT_EQ(printout(), before) << line;
    ASSERT_EQ(run("redo"), 0);
    EXPECT_EQ(printout(), changed) << line;
    ASSERT_EQ(run("undo"), 0);
  }
  // The printout alone would not prove this; -1 is what the lookup gives for a control that has no
  // value.
  EXPECT_EQ(get_ctrl_value("new_name"), -1) << "a control made by the command goes with the undo";
}

TEST(CostValues, NumbersAndWordsMapOntoTheInternalScale) {
  // One row is one conversion: tax chooses between the tax and cost scales, kind picks the table
  // within it, and expected is the internal number.
  struct row {
    bool tax;
    const char* kind;
    const char* text;
    int expected;
    const char* notice;
  };
  // The scales are not proportional: a via cost of 25 stays 25, 40 becomes 70 and 75 becomes 1050.
  // Forbid is 2048, and larger inputs stop there. A layer tax of 1 gives 0 and 3 gives 20, while a
  // via tax of 1.5 gives 150. A negative cost gives -1, the system default.
  const row rows[] = {
      {false, "via", "25", 25, ""},
      {false, "via", "40", 70, ""},
      {false, "via", "75", 1050, ""},
      {false, "via", "100", 2048, ""},
      {false, "via", "150", 2048, "Cost exceeds 100, will use forbid cost."},
      {false, "via", "0", 0, "Zero cost value, will use free cost."},
      {false, "via", "-3", -1, "System default cost will be used."},
      {true, "layer", "3", 20, ""},
      {true, "layer", "12", 2048, "Tax layer exceeds 11, will use forbid cost."},
      {true, "layer", "1", 0, "Zero cost value, will use free cost."},
      {true, "via", "1.5", 150, ""},
      {false, "layer", "HIGH", 480, ""},
      {false, "via", "Highest", 100, ""},
      {false, "via", "med", 25, ""},
  };
  for (const row& r : rows) {
    int value = -99;
    // Made anew for each row, so the messages checked below belong to this row alone.
    output_capture cap;
    // The leading "x" takes the place of the command word, so the reader starts at the value
    // itself.
    const std::string line = std::string("x ") + r.text;
    struct ctx {
      const row* r;
      int* value;
    };
    // The lambda below captures nothing, so it reaches the row and the result through this static.
    // It has to be refilled for each row because it points to that row's local value.
    static ctx current;
    current = {&r, &value};
    const int result = run_after_command_word(line.c_str(), [] {
      return read_cost_value(current.r->tax, current.r->kind, current.value);
    });
    EXPECT_EQ(result, 0) << r.text;
    EXPECT_EQ(value, r.expected) << r.kind << " " << r.text;
    const std::string messages = cap.out() + cap.err();
    if (*r.notice) {
      EXPECT_NE(messages.find(r.notice), std::string::npos) << r.text << "\n" << messages;
    } else {
      // Each notice in the table contains "cost", so the absence of that word shows that none of
      // them was printed.
      EXPECT_EQ(messages.find("cost"), std::string::npos) << r.text << "\n" << messages;
    }
  }
  // -2 is the answer for a word that is no keyword, distinct from -1, which stands for the default
  // cost. Three letters can be enough, as "med" shows in the table.
  EXPECT_EQ(cost_keyword_value("via", "hi", 0, false), -2) << "two letters of high are no keyword";
}

TEST_F(SettingCommands, CostAndTaxRecordsAndLayerCosts) {
  ASSERT_EQ(run("cost via 40"), 0);
  // The record holds the converted value, not the typed 40; it is the same step as in the
  // conversion table above.
  EXPECT_EQ(user_costs.via, 70);
  // The option word may be shortened here too: "crossi" selects crossing.
  ASSERT_EQ(run("cost crossi high"), 0);
  EXPECT_EQ(user_costs.crossing, 100);
  ASSERT_EQ(run("tax groute_congestion 0.5"), 0);
  // This tax is kept as the typed fraction, with no conversion to the internal scale, and the next
  // command shows that the word belongs to tax only.
  EXPECT_DOUBLE_EQ(user_taxes.groute_congestion, 0.5);
  std::string messages;
  EXPECT_EQ(run("cost groute_congestion 0.5", &messages), 1);
  EXPECT_NE(messages.find("Unrecognized cost option groute_congestion"), std::string::npos) << messages;
  EXPECT_EQ(run("cost crossing zzz"), 1);
  // The refused word left the 100 that "high" had stored.
  EXPECT_EQ(user_costs.crossing, 100);
  ASSERT_EQ(run("cost diagonal forbidden"), 0);
  // Cleared first so that a switch to 1 can be seen.
  omnibus_set_mode(0);
  ASSERT_EQ(run("cost layer L1 forbidden (type length)"), 0);
  EXPECT_EQ(layer_record(1)->length_cost, 2048);
  EXPECT_EQ(omnibus_mode(), 1);
  // Cleared again while the layer's cost is already 2048: the repeated command changes no cost, so
  // the mode has to stay 0.
  omnibus_set_mode(0);
  ASSERT_EQ(run("cost layer L1 forbidden (type length)"), 0);
  EXPECT_EQ(omnibus_mode(), 0) << "the bus mode switches only when the cost becomes forbidden";
  EXPECT_EQ(run("cost layer L1 10 (type blah)", &messages), 1);
  EXPECT_NE(messages.find("Unrecognized type blah"), std::string::npos) << messages;
  EXPECT_EQ(run("cost layer L1 10 (type way", &messages), 1);
  EXPECT_NE(messages.find("')' expected"), std::string::npos) << messages;
  EXPECT_EQ(run("cost layer NOPE 10"), 1);
  // Two undos are needed because the forbidden cost was given twice. The first goes from 2048 back
  // to 2048, the second to 0. The refused commands in between leave no step in the history, or
  // these two would not reach that far.
  ASSERT_EQ(run("undo"), 0);
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(layer_record(1)->length_cost, 0) << "undo puts the layer's cost back";
}

// Both set options store the one diagonal mode; a pass hands it to the
// route control, except modes 1 and 3 outside the clean phase.
TEST_F(SettingCommands, TheDiagonalModeReachesTheRouteControlAtPassStart) {
  // Phase is the routing phase in force when the pass starts, and seen is the mode the route
  // control then holds.
  struct row {
    const char* line;
    int phase;
    int seen;
  };
  // Phase 3 is the clean phase: mode 3 gives 0 in phase 1 but 3 in phase 3. Modes 2 and 4
  // ("always") come through in the earlier phases, and -4 ends as 0.
  const row rows[] = {
      {"set diagonal_mode on 2", 1, 2},   {"set diagonal_mode always", 2, 4}, {"set diagonal_mode on", 1, 0},
      {"set diagonal_mode on 3", 1, 0},   {"set diagonal_mode on 3", 3, 3},   {"set diagonal_mode on 1", 2, 0},
      {"set diagonal_mode on -4", 3, 0},  {"set route_diagonal on", 3, 3},    {"set route_diagonal on", 1, 0},
      {"set route_diagonal 2", 1, 2},     {"set diagonal_mode off", 3, 0},
  };
  // These globals are written directly below, so they are copied whole and put back at the end.
  const route_control_typ saved_control = route_control;
  const attempt_settings saved_attempt = attempt_config;
  const int saved_phase = route_attempt.phase;
  for (const row& r : rows) {
    ASSERT_EQ(run(r.line), 0) << r.line;
    route_attempt.phase = r.phase;
    // No row expects -1, so a pass start that left the mode unwritten would fail.
    route_control.route_diagonal = -1;
    read_route_direction_settings();
    EXPECT_EQ(route_control.route_diagonal, r.seen) << r.line << " in phase " << r.phase;
    // The flag has to follow the mode that was let through, not the stored setting: a mode held
    // back by the phase turns it off as well.
    EXPECT_EQ(route_control.diagonal_routing, r.seen != 0) << r.line << " in phase " << r.phase;
  }
  // The slant switches are taken at pass start from the same settings.
  read_route_direction_settings();
  // With nothing set, the two switches differ: the diagonal one starts off and the other on, so
  // each is then flipped to prove that it is read.
  EXPECT_FALSE(attempt_config.limit_slant_diag);
  EXPECT_TRUE(attempt_config.limit_slant_hv) << "on by default";
  ASSERT_EQ(run("set limit_slant_diag_layer on"), 0);
  ASSERT_EQ(run("set limit_slant_hv_layer off"), 0);
  // The set commands only store their values; the attempt settings change when this is called
  // again.
  read_route_direction_settings();
  EXPECT_TRUE(attempt_config.limit_slant_diag);
  EXPECT_FALSE(attempt_config.limit_slant_hv);
  route_control = saved_control;
  attempt_config = saved_attempt;
  route_attempt.phase = saved_phase;
}

// Without an argument the command flips the state, so two calls cancel out; with "off" the result
// does not depend on the state before.
TEST_F(SettingCommands, BellToggles) {
  const bool before = warning_beep_on;
  ASSERT_EQ(run("bell"), 0);
  EXPECT_NE(warning_beep_on, before);
  ASSERT_EQ(run("bell"), 0);
  EXPECT_EQ(warning_beep_on, before);
  ASSERT_EQ(run("bell off"), 0);
  EXPECT_FALSE(warning_beep_on);
}

TEST_F(SettingCommands, GridKinds) {
  int32_t x, y, ox, oy;
  ASSERT_EQ(run("grid wire 10 L1 (direction x)"), 0);
  get_layer_wire_grid(1, &x, &y, &ox, &oy);
  EXPECT_GT(x, 0);
  // -1 marks an axis that has no grid.
  EXPECT_EQ(y, -1) << "the direction names one axis";
  // A negative pitch removes the grid, and with no layer named it does so on every layer,
  // including the one L1 was just given.
  ASSERT_EQ(run("grid wire -5"), 0);
  for (int layer : {1, 2}) {
    get_layer_wire_grid(layer, &x, &y, &ox, &oy);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
  }
  std::string messages;
  // The smart grid needs both pitches in the same command; the wire part alone is refused.
  EXPECT_EQ(run("grid smart (wire 10)", &messages), 1);
  EXPECT_NE(messages.find("Smart commands require a minimum wire and via grid."), std::string::npos) << messages;
  ASSERT_EQ(run("grid smart (wire 10) (via 25)"), 0);
  ASSERT_NE(find_grid("smart_converge_via"), nullptr);
  // 25 over 10 is 2.5, which goes up to 3, so the via step becomes 30 and each via point also lies
  // on the wire grid.
  EXPECT_EQ(find_grid("smart_converge_via")->x_step, 3 * find_grid("smart_converge_wire")->x_step)
      << "the via pitch is rounded up";
  ASSERT_EQ(run("grid wire 4"), 0);
  EXPECT_FALSE(route_grids.smart_wire_on) << "a wire grid for all layers withdraws the smart grid";
  const int32_t factor = route_grids.route_major_factor;
  ASSERT_EQ(run("grid route_major_factor -2"), 0);
  // A negative factor is accepted without an error but leaves the old value in place.
  EXPECT_EQ(route_grids.route_major_factor, factor);
  // L2 gets its own pitch of 3 before the design-wide 7, so the order shows that the later general
  // command does not overwrite a layer's own value.
  ASSERT_EQ(run("grid manufacturing 3 L2"), 0);
  ASSERT_EQ(run("grid manufacturing 7"), 0);
  EXPECT_LT(layer_mfg_pitch(2), layer_mfg_pitch(1)) << "L2 keeps its own grid";
  // The keep-out and measure grids are the grid service's, one axis at a
  // time; "snap" and "measure" name one grid.
  ASSERT_EQ(run("grid via_keepout 6 (direction y)"), 0);
  get_viakeepout_grid(&x, &y, &ox, &oy);
  EXPECT_EQ(x, -1);
  EXPECT_GT(y, 0);
  ASSERT_EQ(run("grid snap 8"), 0);
  EXPECT_TRUE(measure_grid_set());
  int32_t mx, my;
  get_measure_grid(&mx, &my, &ox, &oy);
  // Only x is named, so x drops from the pitch for 8 to the one for 4 while y keeps the value set
  // by "grid snap 8".
  ASSERT_EQ(run("grid measure 4 (direction x)"), 0);
  get_measure_grid(&x, &y, &ox, &oy);
  EXPECT_LT(x, mx);
  EXPECT_EQ(y, my);
  EXPECT_EQ(run("grid via_keepout 5 oops", &messages), 1);
  EXPECT_NE(messages.find("Unrecognized grid via_keepout option oops"), std::string::npos) << messages;
  EXPECT_EQ(run("grid bogus 3", &messages), 1);
  EXPECT_NE(messages.find("Unrecognized grid option bogus"), std::string::npos) << messages;
  EXPECT_EQ(run("grid wire 5 NOPE"), 1);
  // Ten is the number of grid commands above that returned 0, counting the negative
  // route_major_factor; the refused ones add no step. A command added to this test needs the count
  // changed, since only the last undo takes back the first L1 grid.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(run("undo"), 0);
  get_layer_wire_grid(1, &x, &y, &ox, &oy);
  EXPECT_EQ(x, -1);
  // Zero or less means that the layer has no manufacturing pitch.
  EXPECT_LE(layer_mfg_pitch(2), 0);
  EXPECT_FALSE(measure_grid_set()) << "undo takes the measure grid back";
  get_viakeepout_grid(&x, &y, &ox, &oy);
  EXPECT_EQ(y, -1);
}

}  // namespace
