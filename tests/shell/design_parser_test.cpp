// The design command parser: the words it takes, its inline commands and
// the status updates that close every recognised command.
#include <gtest/gtest.h>

#include <string>

#include "database/layers.h"
#include "database/routing/router_state.h"
#include "database/rule_record.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"
#include "shell/design_commands.h"
#include "shell/route_status.h"
#include "database/status_vars.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/variables.h"

namespace {

TEST(DesignParser, WordsOutsideTheChainAreNotRecognised) {
  for (const char* word : {"release", "extract", "add_", "cle", "unse", "se"})
    EXPECT_EQ(cmd_parse_design_command(word), -2) << word;
}

TEST(DesignParser, ClearanceWithoutTypeSetsTheWholeMatrix) {
  design_builder b(2);
  rule_typ& pcb = design_default_rule();
  pcb.clearance[2][4] = 1;
  int result = -9;
  run_command_line("clearance 7", &result);
  EXPECT_EQ(result, 0);
  const int32_t v = pcb.clearance[0][0];
  EXPECT_GT(v, 1);
  for (auto& row : pcb.clearance)
    for (int32_t c : row) EXPECT_EQ(c, v);
  // Typed clearances: the entries named up to the first unknown type stay set.
  const std::string messages = run_command_line("clear 3 pin_via nosuch wire_wire", &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(messages.find("Unrecognized clearance option nosuch"), std::string::npos) << messages;
  EXPECT_LT(pcb.clearance[2][4], v);
  EXPECT_EQ(pcb.clearance[4][2], pcb.clearance[2][4]);
  EXPECT_EQ(pcb.clearance[3][3], v) << "wire_wire after the unknown type is not set";
}

TEST(DesignParser, InspectAndOffset) {
  design_builder b(2);
  int result = -9;
  router_inspect_values[0] = router_inspect_values[1] = 9;
  run_command_line("inspect", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(router_trace_level, 1);
  EXPECT_EQ(router_inspect_values[0], 0);
  EXPECT_EQ(router_inspect_values[1], 0);
  run_command_line("inspect 5 6 7", &result);
  EXPECT_EQ(router_inspect_values[0], 6);
  EXPECT_EQ(router_inspect_values[1], 7);
  run_command_line("inspect 5 six", &result);
  EXPECT_EQ(result, 1) << "a word that is no integer is no missing value";
  run_command_line("offset two 1 2", &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(run_command_line("offset 0 1 2", &result).find("Unrecognized"), std::string::npos);
  EXPECT_EQ(result, 1) << "layer 0 fails without a message";
  run_command_line("offset 3 1 2", &result);
  EXPECT_EQ(result, 1) << "there are two layers";
  run_command_line("offset 2 1 2", &result);
  EXPECT_EQ(result, 0);
  EXPECT_GT(layer_record(2)->offset_x, 0);
  EXPECT_EQ(layer_record(2)->offset_y, 2 * layer_record(2)->offset_x);
  run_command_line("offset", &result);
  EXPECT_EQ(result, 0);
}

TEST(DesignParser, SuccessMakesPassCountsStaleAndRuleEditsHoldTheCounts) {
  design_builder b(2);
  int result = -9;
  validate_pass_count();
  run_command_line("width", &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(published_var("pass_valid"), "on") << "a failing command leaves the counts";
  run_command_line("width 5", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(published_var("pass_valid"), "off");

  reset_route_status();
  gui_set_variable_int("conflict_wire", 77);
  const int saved = rule_compilation_state;
  rule_compilation_state = 2;
  EXPECT_EQ(cmd_parse_design_command("pause"), 0);
  EXPECT_EQ(published_var("conflict_wire"), "77") << "not counted while rules wait to be compiled";
  rule_compilation_state = 1;
  EXPECT_EQ(cmd_parse_design_command("pause"), 0);
  EXPECT_EQ(published_var("conflict_wire"), "0");
  rule_compilation_state = saved;
  pause_mode = false;
}

}  // namespace
