#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checks/pair_rule_table.h"
#include "gui/shell/gui_state.h"
#include "gui/toolkit/command_history.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "runtime/output.h"
#include "runtime/shell_commands.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "runtime/shell_state.h"
#include "shell/command_table.h"
#include "shell/journal.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

// The lines that reach the executor, with the quiet bit as each found it.
struct executed {
  std::vector<std::string> lines;
  std::vector<bool> quiet;
};
executed* seen = nullptr;

int record_line(const char* line) {
  seen->lines.push_back(line);
  seen->quiet.push_back(gui_quiet_command());
  return 0;
}

struct recorded_executor {
  executed log;
  recorded_executor() {
    seen = &log;
    set_command_executor(record_line);
  }
  ~recorded_executor() {
    set_command_executor(execute_command_string);
    seen = nullptr;
  }
};

std::vector<std::vector<int32_t>> handled;
int handle2(int32_t a, int32_t b) {
  handled.push_back({a, b});
  return 0;
}
int handle4(int32_t a, int32_t b, int32_t c, int32_t d) {
  handled.push_back({a, b, c, d});
  return 0;
}

std::string dbu(int32_t v) { return format_dbu(v); }

// An interactive action runs its handler at once, or, while motion is
// transcribed or without a handler, becomes a command line that a journal
// replays.
TEST(InteractiveActions, HandlerOrReplayableLine) {
  recorded_executor ex;
  handled.clear();
  transcript_motion = false;
  do_command_2("zpick", 100, 200, handle2);
  do_command_4("zdrag", 1, 2, 3, 4, handle4);
  EXPECT_TRUE(ex.log.lines.empty());
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0], (std::vector<int32_t>{100, 200}));
  EXPECT_EQ(handled[1], (std::vector<int32_t>{1, 2, 3, 4}));

  do_command_2("zpick", 100, 200, nullptr);
  transcript_motion = true;
  do_command_4("zdrag", 1, 2, 3, 4, handle4);
  transcript_motion = false;
  ASSERT_EQ(ex.log.lines.size(), 2u);
  EXPECT_EQ(ex.log.lines[0], "zpick " + dbu(100) + " " + dbu(200));
  EXPECT_EQ(ex.log.lines[1], "zdrag " + dbu(1) + " " + dbu(2) + " " + dbu(3) + " " + dbu(4));
  EXPECT_EQ(handled.size(), 2u) << "a transcribed action runs only as its line";
}

// Boxes of a few pixels act at their centre; points act as a small box.
TEST(InteractiveActions, BoxesAndPoints) {
  recorded_executor ex;
  handled.clear();
  transcript_motion = false;
  struct {
    int32_t x1, y1, x2, y2;
    std::vector<int32_t> want;
  } boxes[] = {
      {10, 20, 12, 22, {11, 21, 11, 21}},  // 2 by 2 pixels: the centre
      {10, 20, 14, 24, {12, 22, 12, 22}},  // 4 by 4: still the centre
      {10, 20, 15, 21, {10, 20, 15, 21}},  // 5 pixels wide: the box
      {10, 20, 11, 30, {10, 20, 11, 30}},  // 10 pixels high: the box
  };
  for (auto& b : boxes) {
    handled.clear();
    do_command_box("zbox", b.x1, b.y1, b.x2, b.y2, handle4);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], b.want) << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2;
  }
  handled.clear();
  do_command_point("zpoint", 100, 200, handle4);
  do_command_xy("zxy", 100, 200, handle4);  // no wire grid: as a point
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0], (std::vector<int32_t>{97, 197, 103, 203}));
  EXPECT_EQ(handled[1], handled[0]);
}

TEST(InteractiveActions, SnapToTheMeasureGridOrTheLayerPitch) {
  set_measure_grid(25, grid_axis::kX, 0);
  set_measure_grid(40, grid_axis::kY, 5);
  int32_t x = 37, y = 64;
  EXPECT_TRUE(snap_point_to_layer_pitch(&x, &y, 0, 3, 0));
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 45);
  x = 38, y = 66;
  snap_point_to_layer_pitch(&x, &y, 0, 3, 0);
  EXPECT_EQ(x, 50) << "half a step or more goes up";
  EXPECT_EQ(y, 85);
  set_measure_grid(-1, grid_axis::kBoth, 0);
  x = 7, y = 9;
  EXPECT_FALSE(snap_point_to_layer_pitch(&x, &y, 0, 2, 0)) << "no measure grid and no pitch";
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  set_layer_pitch(5, 2, false, false, true);
  EXPECT_TRUE(snap_point_to_layer_pitch(&x, &y, 0, 2, 0)) << "the layer's manufacturing grid";
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);
  reset_layer_pitches();
}

TEST(CommandLines, QuietBitOnlyWhileTheQuietLineRuns) {
  recorded_executor ex;
  run_command_quiet("zone");
  run_command("ztwo");
  run_command_nested("zthree");
  EXPECT_EQ(ex.log.quiet, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(gui_quiet_command());
}

int succeed(const char*) { return 0; }

// Journalled lines of recorded commands reach the command history, flagged
// when they are no rule commands.
TEST(CommandLines, RecordedCommandsReachTheHistory) {
  // The program's executor, as start-up sets it: alone, this case ran
  // with none.
  set_command_executor(execute_command_string);
  add_cmd("zhist", 0, succeed, 2);
  add_cmd("zhistnr", 0, succeed, 6);
  add_cmd("zplain", 0, succeed, 0);
  clear_command_history();
  output_capture cap;
  EXPECT_EQ(run_command("zhist a ; zplain ; zhistnr b"), 0);
  set_history_takes_flagged(false);
  run_command("zhistnr c");
  run_command("zhist d");
  set_history_takes_flagged(true);
  std::vector<std::string> want = {"zhist a ", "zhistnr b", "zhist d"};
  EXPECT_EQ(command_history_lines(), want);
}

// A run of rule edits marks the rules dirty; the next other command compiles
// them once.
TEST(CommandStep, RuleEditsCompileOnceBeforeTheNextCommand) {
  int saved = rule_compilation_state;
  rule_compilation_state = 1;
  rules_stale_flag = true;
  note_rule_command("define");
  note_rule_command("rule");
  EXPECT_EQ(rule_compilation_state, 2);
  EXPECT_TRUE(rules_stale_flag) << "nothing compiled while the edits go on";
  note_rule_command("route");
  EXPECT_EQ(rule_compilation_state, 1);
  EXPECT_FALSE(rules_stale_flag);
  rule_compilation_state = saved;
}

int zpair_runs = 0;
int count_zpair(const char*) {
  ++zpair_runs;
  return 0;
}

// A line naming a pair-rule parameter goes to the pair-rule parser, not to
// the command its first word names; a longer word is no parameter.
TEST(CommandStep, PairRuleLinesGoToThePairRuleParser) {
  add_cmd("zpair", 0, count_zpair, 0);
  pair_rule_table::instance().reset();
  output_capture cap;
  zpair_runs = 0;
  EXPECT_EQ(execute_command_string("zpair phase_control on"), 0);
  EXPECT_EQ(zpair_runs, 0);
  EXPECT_EQ(execute_command_string("rule pcb (phase_control on)"), 0);
  EXPECT_EQ(pair_rule_table::instance().pcb_rule().get(pair_param::kPhaseControl), 0);
  EXPECT_NE(execute_command_string("rule pcb (phase_control off"), 0) << "unbalanced";
  EXPECT_EQ(pair_rule_table::instance().pcb_rule().get(pair_param::kPhaseControl), 0);
  EXPECT_EQ(execute_command_string("zpair phase_controlled on"), 0);
  EXPECT_EQ(zpair_runs, 1);
  pair_rule_table::instance().reset();
}

// Command strings nest without a limit of their own; what would overflow the
// machine stack is refused instead.
void* nest_deeply(void* result) {
  const int levels = 1200;
  std::string line;
  for (int i = 0; i < levels; ++i) line += "if (1) (";
  line += "znested";
  line.append(levels, ')');
  *static_cast<int*>(result) = run_command(line.c_str());
  return nullptr;
}

TEST(CommandLines, NestingBeyondTheStackIsRefused) {
  add_cmd("znested", 0, succeed, 0);
  if (!find_command("if")) register_shell_commands();
  set_command_executor(execute_command_string);
  output_capture cap;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A quarter of a megabyte above the reserve: far less than the levels take.
  pthread_attr_setstacksize(&attr, (1u << 20) + (1u << 18));
  pthread_t thread;
  int result = 0;
  ASSERT_EQ(pthread_create(&thread, &attr, nest_deeply, &result), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_NE(result, 0);
  EXPECT_NE(cap.err().find("Commands are nested too deeply"), std::string::npos);
}

// Blocks nested in a block run from the text read for the outer one: each
// runs the statements it holds, in order, and knows their line numbers, also
// after an inner block of many lines was passed over.
std::vector<std::string> marks;
int mark(const char*) {
  char word[kTokenBuffer];
  int code;
  marks.push_back(read_token(&code, word, 0) == 0 ? word : "?");
  return 0;
}

TEST(CommandLines, NestedBlocksRunFromTheTextReadOnce) {
  add_cmd("zmark", 0, mark, 0);
  if (!find_command("if")) register_shell_commands();
  set_command_executor(execute_command_string);
  const bool saved_engr = view_engr;
  view_engr = true;
  const char* text =
      "setexpr n (0)\n"
      "if (1) (\n"
      "  if (0) (\n"
      "    zmark not_run\n"
      "    if (1) (zmark never) else (zmark never)\n"
      "  ) else (zmark else_one ; zmark else_two\n"
      "    zmark \"x)y\"\n"
      "  )\n"
      "  assert (0)\n"
      "  while (n < 2) (setexpr n (n + 1)\n"
      "    qif (n == 2) (\n"
      "      zmark second_pass\n"
      "    )\n"
      "    assert (n == 0)\n"
      "  )\n"
      "  zmark last\n"
      ")";
  marks.clear();
  int result;
  std::string err;
  {
    output_capture cap;
    result = run_command(text);
    err = cap.out() + cap.err();
  }
  view_engr = saved_engr;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(marks, (std::vector<std::string>{"else_one", "else_two", "\"x)y\"", "second_pass", "last"}));
  // Lines of the outer block, and of the loop's block.
  EXPECT_NE(err.find("ASSERT failure, line 7 of file ??: (0)"), std::string::npos) << err;
  const std::string in_loop = "ASSERT failure, line 5 of file ??: (n == 0)";
  const size_t first = err.find(in_loop);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find(in_loop, first + 1), std::string::npos) << "once a pass\n" << err;
}

// The default journal name is taken by one run only: a second run in the same
// second gets the next free name, and the first journal is left alone.
TEST(Journal, DefaultNameIsTakenExclusively) {
  const std::string folder = make_temp_folder("kv_journal_").string();
  std::string name = folder + "/1213211425.did";
  std::string p1, p2, p3;
  FILE* f1 = create_journal_exclusively(name, &p1);
  ASSERT_NE(f1, nullptr);
  std::fputs("first\n", f1);
  std::fclose(f1);
  FILE* f2 = create_journal_exclusively(name, &p2);
  FILE* f3 = create_journal_exclusively(name, &p3);
  ASSERT_NE(f2, nullptr);
  ASSERT_NE(f3, nullptr);
  std::fclose(f2);
  std::fclose(f3);
  EXPECT_EQ(p1, name);
  EXPECT_EQ(p2, folder + "/1213211425-2.did");
  EXPECT_EQ(p3, folder + "/1213211425-3.did");
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first\n");
  for (const std::string& p : {p1, p2, p3}) std::remove(p.c_str());
  rmdir(folder.c_str());
}

TEST(HostLibrary, AllThreeNamesOrNone) {
  output_capture cap;
  startup = startup_settings();
  check_host_library();  // none given: nothing happens
  EXPECT_FALSE(startup.host_library_mode);
  startup.host_library = "lib";
  try {
    check_host_library();
    ADD_FAILURE() << "a missing cell and view end the run";
  } catch (const ZORTerminationReason& end) {
    EXPECT_EQ(end.code, 16);
  }
  EXPECT_EQ(cap.err().find("library name"), std::string::npos);
  EXPECT_NE(cap.err().find("No host-framework cell name was given."), std::string::npos);
  EXPECT_NE(cap.err().find("No host-framework view name was given."), std::string::npos);
  startup.host_cell = "cell";
  startup.host_view = "layout";
  try {
    check_host_library();
    ADD_FAILURE() << "no host database is linked";
  } catch (const ZORTerminationReason& end) {
    EXPECT_EQ(end.code, 18) << "the host system cannot be reported";
  }
  startup = startup_settings();
}

}  // namespace
