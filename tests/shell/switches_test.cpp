/*
 * Checks how words from the command line and from ZOR_OPTIONS become startup settings: environment
 * words are merged in, an early scan takes out window and graphics switches, and the main parse
 * fills the shared startup record. Results are read back from globals such as startup, geometry
 * and graphics_level, so several tests reset or save them. Complaints are found by searching the
 * captured output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/units.h"
#include "runtime/startup_list.h"
#include "shell/app.h"
#include "runtime/shell_state.h"
#include "database/session/switches.h"
#include "support/capture.h"

namespace {

using args = std::vector<std::string>;

// Sets the variable for one scope, or removes it when value is null. The destructor removes it
// rather than restoring an earlier value, so a setting from outside does not survive the first
// guard.
struct env_guard {
  explicit env_guard(const char* value) {
    if (value) setenv("ZOR_OPTIONS", value, 1);
    else unsetenv("ZOR_OPTIONS");
  }
  ~env_guard() { unsetenv("ZOR_OPTIONS"); }
};

TEST(Switches, EnvironmentWordsComeFirst) {
  env_guard env("  -nog\t-quit  ");
  args merged = insert_environment_switches({"prog", "board.dsn", "-do", "a.do"}, 1);
  EXPECT_EQ(merged, (args{"prog", "-nog", "-quit", "board.dsn", "-do", "a.do"}));
  // Takes effect while env is still alive; both destructors then unset the variable, and doing
  // that twice is harmless.
  env_guard none(nullptr);
  EXPECT_EQ(insert_environment_switches({"prog", "x"}, 1), (args{"prog", "x"}));
}

TEST(Switches, DesignDoFilesAndFlags) {
  output_capture cap;
  parse_command_switches({"dir/sub/board.dsn", "-do", "a.do", "-docmd", "route 1", "-quit", "-nodid", "other"});
  EXPECT_EQ(startup.design_dir, "dir/sub");
  EXPECT_EQ(startup.design_name, "board.dsn");
  EXPECT_EQ(design_path(), "dir/sub/board.dsn");
  EXPECT_TRUE(startup.quit_after_startup);
  EXPECT_TRUE(startup.no_journal);
  // One entry for -do and one for -docmd.
  EXPECT_EQ(startup_list_size(), 2);
  std::string err = cap.err();
  EXPECT_NE(err.find("Unrecognized argument: other"), std::string::npos) << "a second plain argument";
  EXPECT_NE(cap.out().find("Batch File Name: a.do"), std::string::npos);
}

TEST(Switches, MissingArgumentsAreReported) {
  struct {
    args in;
    const char* message;
  } cases[] = {
      {{"b.dsn", "-do"}, "The switch -do needs a do file name."},
      {{"b.dsn", "-r", "mil"}, "Usage: -r Unit Resolution"},
      {{"b.dsn", "-r", "furlong", "10"}, "Usage: -r Unit Resolution"},
      {{"b.dsn", "-docmd"}, "The switch -docmd needs a command string."},
      {{"b.dsn", "-bogus"}, "Unrecognized argument: -bogus"},
  };
  for (auto& c : cases) {
    output_capture cap;
    parse_command_switches(c.in);
    EXPECT_NE(cap.err().find(c.message), std::string::npos) << c.in.back() << "\n" << cap.err();
  }
}

TEST(Switches, ResolutionSwitchSetsTheMasterUnit) {
  reset_units();
  output_capture cap;
  parse_command_switches({"b.dsn", "-r", "MM", "1000"});
  EXPECT_STREQ(master_unit_name(), "MM");
  EXPECT_EQ(master_resolution(), 1000);
  reset_units();
}

TEST(Switches, NowireExcludeKeepsIoPorts) {
  output_capture cap;
  parse_command_switches({"b.dsn", "-nowire", "exclude", "io_ports"});
  EXPECT_TRUE(startup.ignore_prewires);
  EXPECT_TRUE(startup.keep_io_port_wires);
  // The flag is still true from the first parse, so false below shows that a new parse clears it.
  parse_command_switches({"b.dsn", "-nowire", "exclude", "other"});
  EXPECT_FALSE(startup.keep_io_port_wires);
  EXPECT_NE(cap.err().find("Unrecognized argument: other"), std::string::npos);
}

TEST(Switches, MasterNamesAndSecondModeSwitch) {
  output_capture cap;
  parse_command_switches({"b.dsn", "-master", "a,b,c"});
  EXPECT_EQ(startup.companion_names, (args{"a", "b", "c"}));
  // The word after -master begins with a dash, so it is read as a switch and not as names; the
  // list from the parse before is emptied.
  parse_command_switches({"b.dsn", "-master", "-nog"});
  EXPECT_TRUE(startup.companion_names.empty());
  EXPECT_EQ(startup.companion_mode, 1);
}

TEST(PreScan, GeometryAndModes) {
  struct {
    args in;
    // 1 is a position, 2 a size, 3 both and 0 neither. Right and bottom are sums: 800x600+10+20
    // gives 10 + 800 = 810 and 20 + 600 = 620.
    int kind;
    int l, t, r, b;
    // Counts the program name. A geometry switch is removed with its value, even a nonsense one,
    // and a trailing -geom is removed alone.
    size_t left_after;
  } cases[] = {
      {{"p", "-geometry", "800x600+10+20", "x.dsn"}, 3, 10, 20, 810, 620, 2},
      {{"p", "-geom", "100+50"}, 1, 100, 50, 0, 0, 1},
      {{"p", "-geom", "640x480"}, 2, 0, 0, 640, 480, 1},
      {{"p", "-geom", "nonsense"}, 0, 0, 0, 0, 0, 1},
      {{"p", "x.dsn", "-geom"}, 0, 0, 0, 0, 0, 2},
  };
  unsetenv("ZOR_OPTIONS");
  for (auto& c : cases) {
    geometry = window_geometry();
    args out = prescan_arguments(c.in);
    EXPECT_EQ(geometry.kind, c.kind) << c.in[1];
    if (c.kind) {
      EXPECT_EQ(geometry.left, c.l);
      EXPECT_EQ(geometry.top, c.t);
      EXPECT_EQ(geometry.right, c.r);
      EXPECT_EQ(geometry.bottom, c.b);
    }
    EXPECT_EQ(out.size(), c.left_after) << c.in[1];
  }
  int saved = graphics_level;
  prescan_arguments({"p", "-nographics"});
  EXPECT_EQ(graphics_level, 0) << "any word beginning -nog";
  graphics_level = saved;
}

TEST(EnvironmentSettings, FlagsAndIntegers) {
  setenv("KV_TEST_FLAG", "  yes ", 1);
  EXPECT_TRUE(env_flag("KV_TEST_FLAG", false));
  setenv("KV_TEST_FLAG", "no", 1);
  EXPECT_FALSE(env_flag("KV_TEST_FLAG", true));
  unsetenv("KV_TEST_FLAG");
  EXPECT_TRUE(env_flag("KV_TEST_FLAG", true));
  // The leading blank is skipped and reading stops at the x, so the default 0 is not used.
  setenv("KV_TEST_INT", " 42x", 1);
  EXPECT_EQ(env_int("KV_TEST_INT", 0), 42);
  unsetenv("KV_TEST_INT");
}

}  // namespace
