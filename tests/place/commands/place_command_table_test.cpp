// The placement words in the command table: each under its full word and
// its abbreviations down to the shortest form, with its recorder flags, and
// the words of one parser sharing its callback; the settings and lists that
// the words without a message of their own leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
#include "runtime/command_registry.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/design_builder.h"

namespace {

TEST(PlaceCommandTable, FormsFlagsAndParsers) {
  register_all_commands();
  enum group { kNone, kGeneral, kPlacement };
  const struct {
    const char* typed;
    group parser;
    unsigned flags;
  } rows[] = {
      {"snap", kGeneral, CMD_RECORDED | CMD_ABBREVIATION},
      {"SNAP_PL", kGeneral, CMD_RECORDED | CMD_ABBREVIATION},
      {"snap_place", kGeneral, CMD_RECORDED},
      {"sna", kNone, 0},
      {"site", kGeneral, 0},
      {"place_status_file", kGeneral, CMD_RECORDED | CMD_NOT_RULE},
      {"place", kPlacement, CMD_RECORDED | CMD_NOT_RULE},
      {"plac", kNone, 0},
      {"unplace", kPlacement, CMD_RECORDED | CMD_NOT_RULE},
      {"unplac", kNone, 0},
      {"setupplace", kPlacement, 0},
      {"swap_pins", kPlacement, CMD_RECORDED | CMD_NOT_RULE},
      {"lock", kPlacement, CMD_RECORDED},
      {"pivot", kPlacement, CMD_RECORDED | CMD_NOT_RULE},
      {"keep", kGeneral, CMD_RECORDED | CMD_ABBREVIATION},
      {"keep_s", kGeneral, CMD_RECORDED | CMD_ABBREVIATION},
      {"keep_selected", kGeneral, CMD_RECORDED},
      {"kee", kNone, 0},
      {"move_with_vector", kPlacement, 0},
      {"move_with", kNone, 0},
      {"splash", kGeneral, CMD_RECORDED | CMD_NOT_RULE},
      // One handler behind three words, each with its own forms.
      {"autorota", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"autorot", kNone, 0},
      {"improve_rotate", kPlacement, 0},
      {"improve_orient", kPlacement, 0},
      {"improve_orien", kNone, 0},
      {"decong", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"nudg", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"nud", kNone, 0},
      {"form_cluster", kPlacement, CMD_RECORDED},
      {"unclust", kPlacement, CMD_RECORDED | CMD_ABBREVIATION},
      {"high_speed", kPlacement, CMD_RECORDED},
      {"high_spee", kNone, 0},
      {"autoplac", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"autopla", kNone, 0},
      {"checkmode", kGeneral, CMD_RECORDED | CMD_NOT_RULE},
      {"plc_post", kGeneral, CMD_ABBREVIATION},
      {"plc_pos", kNone, 0},
      {"updat", kGeneral, CMD_ABBREVIATION},
      {"upda", kNone, 0},
      {"component_property", kGeneral, CMD_RECORDED},
      {"component_propert", kNone, 0},
      {"image_property", kGeneral, CMD_RECORDED},
      {"component_pin_property", kGeneral, CMD_RECORDED},
      {"image_pin_property", kGeneral, CMD_RECORDED},
      {"image_pin_propert", kNone, 0},
      {"assign_small_comp", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"assign_small_com", kNone, 0},
      {"apply_small_comp", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"apply_small_comp_pattern", kPlacement, CMD_RECORDED | CMD_NOT_RULE},
      {"apply_small_com", kNone, 0},
      // A word of cells only is unknown on a board.
      {"skip_io_frame", kNone, 0},
      {"density_analysis", kPlacement, CMD_RECORDED | CMD_NOT_RULE},
      {"density", kPlacement, CMD_RECORDED | CMD_NOT_RULE | CMD_ABBREVIATION},
      {"dens", kNone, 0},
  };
  const cmd_entry* general = find_command("site");
  const cmd_entry* placement = find_command("place");
  ASSERT_NE(general, nullptr);
  ASSERT_NE(placement, nullptr);
  EXPECT_NE(general->parser, placement->parser);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    const cmd_entry* e = find_command(r.typed);
    if (r.parser == kNone) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parser, (r.parser == kGeneral ? general : placement)->parser);
    EXPECT_EQ(e->flags, r.flags);
  }
}

}  // namespace

namespace {

// The rip-up mode has no variable to show it: each line in turn, and the
// mode it leaves.  Only the exact words change it.
TEST(PlaceCommandTable, RipupModeTakesOnlyItsExactWords) {
  register_all_commands();
  set_command_executor(execute_command_string);
  const struct {
    const char* line;
    int mode;
  } steps[] = {
      {"ripupmode net", 4},  {"ripupmode NONE", 4}, {"ripupmode alap", 1}, {"ripupmode seg", 2},
      {"ripupmode wire", 3}, {"ripupmode wir", 3},  {"ripupmode", 3},      {"ripupmode none", 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(run_command(s.line), 0);
    EXPECT_EQ(plc_settings.ripup_mode, s.mode);
  }
}

}  // namespace

namespace {

// The settings that only the engine or the moving code read, each line in
// turn and what it leaves.  A word that is not on or off changes nothing.
TEST(PlaceCommandTable, SettingWordsLeaveTheirValues) {
  register_all_commands();
  set_command_executor(execute_command_string);
  plc_engine.improve_passes = 63;
  const struct {
    const char* line;
    int passes;      // the engine's improvement passes
    uint32_t flags;  // the move flags of the placement flag word
    int snap_way;
  } steps[] = {
      {"plc_post_process off", 0x30, 0, 0},
      {"set plc_rotate on", 0x31, 0, 0},
      {"set plc_center on; set plc_align on", 0x3d, 0, 0},
      {"plc_post sideways", 0x3d, 0, 0},
      {"set plc_post_process on", 0x3f, 0, 0},
      {"set plc_front_back off", 0x3d, 0, 0},
      {"plc_post on", 0x3f, 0, 0},
      {"set move_orth on", 0x3f, plc_setting_flag::kMoveOrthogonal, 0},
      {"set no_critic_wire on", 0x3f, plc_setting_flag::kMoveOrthogonal | plc_setting_flag::kNoCriticalWires, 0},
      {"set move_orth off", 0x3f, plc_setting_flag::kNoCriticalWires, 0},
      {"set no_critic_wire maybe", 0x3f, plc_setting_flag::kNoCriticalWires, 0},
      {"set snap_way -7", 0x3f, plc_setting_flag::kNoCriticalWires, -1},
      {"set snap_way 3", 0x3f, plc_setting_flag::kNoCriticalWires, 1},
      {"set no_critic_wire off; set snap_way 0", 0x3f, 0, 0},
  };
  constexpr uint32_t kMoveFlags = plc_setting_flag::kMoveOrthogonal | plc_setting_flag::kNoCriticalWires;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(run_command(s.line), 0);
    EXPECT_EQ(plc_engine.improve_passes, s.passes);
    EXPECT_EQ(plc_settings.setting_flags & kMoveFlags, s.flags);
    EXPECT_EQ(plc_settings.snap_way, s.snap_way);
  }
  plc_engine.improve_passes = 63;
}

// The engine's checking switches take on or off and nothing else; the
// check mode keeps the reject bit of the check options.
TEST(PlaceCommandTable, CheckSwitchesTakeOnOrOff) {
  register_all_commands();
  set_command_executor(execute_command_string);
  const int saved_mask = plc_engine.check_mask;
  EXPECT_EQ(run_command("set check_component_box_only on"), 0);
  EXPECT_EQ(plc_engine.check_component_box_only, 1);
  run_command("set check_component_box_only maybe");
  EXPECT_EQ(plc_engine.check_component_box_only, 1);
  EXPECT_EQ(run_command("set check_all_plc on; set no_auto_plc_che on"), 0);
  EXPECT_EQ(plc_engine.check_all_plc_objects, 1);
  EXPECT_EQ(plc_engine.no_auto_plc_check, 1);
  EXPECT_EQ(run_command("set check_component_box_only off"), 0);
  EXPECT_EQ(plc_engine.check_component_box_only, 0);
  EXPECT_EQ(run_command("checkmode on"), 0);
  EXPECT_EQ(plc_engine.check_mask & 0x10, 0x10);
  EXPECT_EQ(run_command("checkmode test"), 0);
  EXPECT_EQ(plc_engine.check_mask & 0x10, 0x10);
  EXPECT_EQ(run_command("checkmode off"), 0);
  EXPECT_EQ(plc_engine.check_mask, saved_mask & ~0x10);
  plc_engine.check_mask = saved_mask;
  plc_engine.check_all_plc_objects = plc_engine.no_auto_plc_check = 0;
}

}  // namespace

namespace {

// The place sequence keeps each named component once, in the order given;
// a locked one and a name that is no component are left out, and a new
// "sequence" starts the list again.
TEST(PlaceCommandTable, SequenceKeepsEachMovableComponentOnce) {
  register_all_commands();
  set_command_executor(execute_command_string);
  design_builder b;
  design_builder::zone_test_board();
  image_typ* image = b.image("PART");
  b.image_pin(image, "1", 0, 0, b.smd_pad("P", 10));
  for (const char* name : {"A", "B", "C"}) b.component(name, image, 1000, 1000);
  find_component("B")->lock |= place_lock::kPosition;
  run_command("sequence C A NOPE B C");
  EXPECT_EQ(plc_place_sequence(), (std::vector<std::string>{"C", "A"}));
  run_command("sequ B A");
  EXPECT_EQ(plc_place_sequence(), (std::vector<std::string>{"A"}));
  run_command("sequence");
  EXPECT_TRUE(plc_place_sequence().empty());
  b.clear();
}

}  // namespace
