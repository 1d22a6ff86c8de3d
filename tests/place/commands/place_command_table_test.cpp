// The placement words in the command table: each under its full word and
// its abbreviations down to the shortest form, with its recorder flags, and
// the words of one parser sharing its callback.
#include <gtest/gtest.h>

#include "place/commands/place_ops.h"
#include "runtime/command_registry.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/command_table.h"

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
      // A word of cells only is unknown on a board.
      {"skip_io_frame", kNone, 0},
      // A word whose behaviour is not built stays out of the table.
      {"density", kNone, 0},
      {"density_analysis", kNone, 0},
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
