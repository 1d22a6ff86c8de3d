// The command "debug" and the router's trace files: which passes and nets
// are traced, what a trace file holds, and that the engineering mode gates
// the command but not the traces it set up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/control/router_trace.h"
#include "runtime/direction_names.h"
#include "runtime/run_flags.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Trace files are written by bare name into the working directory, so each test runs in a
// temporary folder of its own. The trace record, view_engr and maze are global, which is why
// TearDown puts them back.
struct RouterTrace : ::testing::Test {
  design_builder db{2};
  std::string dir, old_dir;

  void SetUp() override {
    reset_router_trace();
    // The command "debug" is obeyed only while this is set.
    view_engr = true;
    dir = make_temp_folder("kvtrace.").string();
    old_dir = fs::current_path().string();
    fs::current_path(dir);
  }
  void TearDown() override {
    reset_router_trace();
    view_engr = false;
    // The probe test leaves addresses of its local probes in maze; a fresh value keeps them from
    // outliving that test.
    maze = maze_typ();
    // Leave the folder before deleting it, so that the process does not stand in a removed
    // directory.
    fs::current_path(old_dir);
    fs::remove_all(dir);
  }

  static std::string run(const char* line) { return run_command_line(line); }
  // Gives the names in list order, repeats included, so tests can check the order of choice as
  // well as the set.
  static std::vector<std::string> chosen_nets() {
    std::vector<std::string> names;
    for (link_typ* l = router_trace_state().nets; l; l = l->next) names.push_back(static_cast<net_typ*>(l->item)->name);
    return names;
  }
  static std::string file_text(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // directory_iterator promises no order, hence the sort; folders are listed as well as files.
  static std::vector<std::string> trace_files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::current_path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RouterTrace, CommandFormsSetTheRecord) {
  struct form {
    const char* line;
    int first, last, probes;
    bool enabled;
    const char* message;  // a part of what is printed, "" for nothing
  };
  // -1 stands for a value never set: start_pass 3 leaves the last pass at -1. The accepted forms
  // here all enable the traces, even "probes off", while a refused line leaves the record as the
  // reset made it. Shortened words such as al and prob are refused, though both probe and probes
  // are accepted.
  const form forms[] = {
      {"debug start_pass 3", 3, -1, -1, true, ""},
      {"debug stop_pass 5", -1, 5, -1, true, ""},
      {"debug all", 1, 2147483647, -1, true, ""},
      {"debug ALL_PASSES", 1, 2147483647, -1, true, ""},
      {"debug al", -1, -1, -1, false, "Unrecognized token al while parsing debug"},
      {"debug probes on", -1, -1, 1, true, ""},
      {"debug probe off", -1, -1, 0, true, ""},
      {"debug prob on", -1, -1, -1, false, "Unrecognized token prob while parsing debug"},
      {"debug probes maybe", -1, -1, -1, false, "Unrecognized token maybe while parsing probes"},
      {"debug probes", -1, -1, -1, false, "Unexpected end of file while parsing probes"},
      {"debug start_pass x", -1, -1, -1, false, "Expected integer, saw x while parsing start_pass"},
      {"debug stop_pass", -1, -1, -1, false, "while parsing stop_pass"},
      {"debug bogus", -1, -1, -1, false, "Unrecognized token bogus while parsing debug"},
      {"debug", -1, -1, -1, false, "Unexpected end of file while parsing debug"},
  };
  for (const form& f : forms) {
    SCOPED_TRACE(f.line);
    reset_router_trace();
    const std::string said = run(f.line);
    const router_trace_record& r = router_trace_state();
    EXPECT_EQ(r.first_pass, f.first);
    EXPECT_EQ(r.last_pass, f.last);
    EXPECT_EQ(r.probes, f.probes);
    EXPECT_EQ(r.enabled, f.enabled);
    // A message is looked for within the output, but an empty one demands that nothing at all was
    // printed.
    if (*f.message) EXPECT_NE(said.find(f.message), std::string::npos) << said;
    else EXPECT_EQ(said, "");
  }
}

// The cost-trace switch stands apart from the trace record: it opens no
// file, and while it is on a probe keeps the cost components it is charged.
TEST_F(RouterTrace, TheCostTraceSwitchKeepsTheProbesCostComponents) {
  const struct {
    const char* line;
    bool on;
    const char* message;
  } forms[] = {
      {"debug cost_trace on", true, ""},
      {"debug cost off", false, ""},
      {"debug cost_trace maybe", false, "Unrecognized token maybe while parsing cost_trace"},
      {"debug cost_trace", false, "Unexpected end of file while parsing cost_trace"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.line);
    reset_router_trace();
    const std::string said = run(f.line);
    EXPECT_EQ(cost_trace_on, f.on);
    EXPECT_FALSE(router_trace_state().enabled);
    if (*f.message) EXPECT_NE(said.find(f.message), std::string::npos) << said;
    else EXPECT_EQ(said, "");
    probe_typ p;
    // The call gives null while the switch is off, so p.traces shows whether the component was
    // kept.
    p.traces = rtrprb_add_cost_trace(&p, 7, "  ncp:extra");
    EXPECT_EQ(p.traces != nullptr, f.on);
    release_links_and_traces();
  }
  run("debug cost_trace on");
  reset_router_trace();
  EXPECT_FALSE(cost_trace_on) << "the trace's reset turns the switch off too";
}

TEST_F(RouterTrace, OutsideTheEngineeringModeTheCommandChangesNothing) {
  view_engr = false;
  // The command is swallowed without a message. An accepted one prints nothing either, so the
  // record has to show the difference.
  EXPECT_EQ(run("debug start_pass 2"), "");
  EXPECT_FALSE(router_trace_state().enabled);
  EXPECT_EQ(router_trace_state().first_pass, -1);
}

TEST_F(RouterTrace, PassRangeDecidesWhichPassesAreTraced) {
  run("debug start_pass 3");
  EXPECT_FALSE(trace_pass_selected(1));
  EXPECT_FALSE(trace_pass_selected(2));
  EXPECT_TRUE(trace_pass_selected(3));
  // An unset last pass puts no upper limit on the range, so pass 40 counts. stop_pass then adds
  // the upper end, itself included: 4 is traced and 5 is not.
  EXPECT_TRUE(trace_pass_selected(40));
  run("debug stop_pass 4");
  EXPECT_TRUE(trace_pass_selected(4));
  EXPECT_FALSE(trace_pass_selected(5));
  run("debug off");
  EXPECT_FALSE(trace_pass_selected(3));
  // "off" leaves this at the unset -1, unlike "probes off", which stores 0.
  EXPECT_EQ(router_trace_state().probes, -1);
}

TEST_F(RouterTrace, NetsAreChosenInOrderWithRepeatsAndAFailedNameKeepsTheList) {
  for (const char* n : {"N1", "CLK", "N2"}) db.net(n);
  run("debug nets N1 CLK N1");
  EXPECT_EQ(chosen_nets(), (std::vector<std::string>{"N1", "CLK", "N1"}));
  // A name that matches nothing ends the list; the nets chosen stay.
  const std::string said = run("debug nets NOPE N2");
  EXPECT_NE(said.find("Unrecognized token NOPE while parsing net"), std::string::npos);
  EXPECT_EQ(chosen_nets(), (std::vector<std::string>{"N1", "CLK", "N1"}));
  // Choosing nets does not switch the traces on.
  EXPECT_FALSE(router_trace_state().enabled);
  // Words are taken from left to right: N* adds N1 and N2, "off" empties the list, and CLK behind
  // it is not added.
  run("debug nets N* off CLK");
  EXPECT_TRUE(chosen_nets().empty());
  run("debug nets N*");
  EXPECT_EQ(chosen_nets().size(), 2u);
}

TEST_F(RouterTrace, EachTracedPassWritesItsOwnFileAndTheModeDoesNotStopIt) {
  net_typ* n = db.net("N1");
  term_typ* a = design_builder::point(n, PIN, 100, 200);
  term_typ* b = design_builder::point(n, PIN, 300, 400);
  db.connection(n, a, b);
  run("debug all");
  // With N1 chosen twice, trace_selected_nets lists it twice, while trace_end_pass lists it once.
  run("debug nets N1 N1");
  view_engr = false;  // traces set up in the mode go on without it
  ASSERT_TRUE(trace_start_pass(1));
  EXPECT_TRUE(trace_selected_nets("chosen"));
  EXPECT_TRUE(trace_end_pass());
  ASSERT_TRUE(trace_start_pass(2));
  EXPECT_TRUE(trace_line("a line"));
  EXPECT_TRUE(trace_end_pass());
  // The first number counts the files tried so far, the second is the pass; here they happen to
  // agree.
  EXPECT_EQ(trace_files(), (std::vector<std::string>{"file001.pass01", "file002.pass02"}));
  // Holds both ends of the connection, x and y in eight columns each: 100 200 and 300 400.
  const std::string wire = " wire=     100      200 1 2      300      400 1 2\n";
  EXPECT_EQ(file_text("file001.pass01"), "Pass=01, Total Pass=001\nchosen\nNet=N1\n" + wire + "Net=N1\n" + wire +
                                             "end of pass...\nNet=N1\n" + wire);
  EXPECT_EQ(file_text("file002.pass02"), "Pass=02, Total Pass=002\na line\nend of pass...\nNet=N1\n" + wire);
  view_engr = true;
  run("debug off");
  EXPECT_FALSE(trace_start_pass(3));
  EXPECT_FALSE(trace_line("nothing"));
  EXPECT_EQ(trace_files().size(), 2u);
}

TEST_F(RouterTrace, AFileThatCannotBeOpenedStillUsesUpItsNumber) {
  run("debug all");
  fs::create_directory("file001.pass01");  // the name is taken by a folder
  // Opening a folder for writing fails, but the count has moved on, so the retry of pass 1 gets
  // file002.
  EXPECT_FALSE(trace_start_pass(1));
  EXPECT_TRUE(trace_start_pass(1));
  EXPECT_TRUE(trace_end_pass());
  EXPECT_TRUE(fs::is_regular_file("file002.pass01"));
}

TEST_F(RouterTrace, ProbesAreTracedOnlyWithTheProbesSwitchOn) {
  probe_typ seed, child, other;
  for (probe_typ* p : {&seed, &child}) p->setObjKind(OBJ_PROBE);
  seed.set(0, 0, 10, 20);
  seed.setLayers(1, 1);
  seed.cost = 7;
  child.set(10, 0, 50, 20);
  child.setLayers(1, 1);
  child.setDir(DIR_E);
  child.cost = 12;
  child.psource = &seed;
  seed.psource = &other;  // a shape that is no probe ends the back walk
  maze.target_probe = &child;
  // The bucket index 12 agrees with child.cost; seed is put in no bucket.
  maze.head(1, 12) = &child;
  run("debug all");
  ASSERT_TRUE(trace_start_pass(1));
  // "debug all" does not set the probes switch, so this call writes nothing and "before" does not
  // appear in the file.
  EXPECT_FALSE(trace_target_backtrace("before"));
  run("debug probes on");
  EXPECT_TRUE(trace_target_backtrace("found"));
  EXPECT_TRUE(trace_cost_buckets(nullptr));
  run("debug probes off");
  EXPECT_FALSE(trace_probe(&child, nullptr));
  EXPECT_TRUE(trace_end_pass());
  // The walk goes from the target back to its source: child with cost 12, then seed with 7. The
  // bucket section lists only child. No net follows the end mark, as this test makes none.
  EXPECT_EQ(file_text("file001.pass01"),
            "Pass=01, Total Pass=001\n## maze.target_probe backtrace, found\n"
            " probe=      10        0       50       20 1 1 012 EAST\n"
            " probe=       0        0       10       20 1 1 007 NODIRECTION\n"
            "## maze.str_cost[] data\n"
            " probe=      10        0       50       20 1 1 012 EAST\n"
            "end of pass...\n");
}

// 14 and -1 lie just outside the named codes and give an empty text rather than null.
TEST(DirectionName, CodesAndUnknownCodes) {
  EXPECT_STREQ(direction_name(0), "NODIRECTION");
  EXPECT_STREQ(direction_name(8), "NORTHWEST");
  EXPECT_STREQ(direction_name(13), "ALL_ANGLE");
  EXPECT_STREQ(direction_name(14), "");
  EXPECT_STREQ(direction_name(-1), "");
}

}  // namespace
