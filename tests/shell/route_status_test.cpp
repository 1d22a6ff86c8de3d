// The router's status variables: the completion text, and conflict counts
// that are set only when they change.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "checks/routing_status.h"
#include "database/routing/router_state.h"
#include "runtime/paths.h"
#include "runtime/variables.h"
#include "shell/route_status.h"
#include "database/status_vars.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"
#include "support/variables.h"

namespace {

// The rows hold two rules of format_completion: one decimal with rounding, so 42.26 gives 42.3,
// and a cap below completion, so 99.99, which plain rounding would turn into 100.0, stays at 99.9.
// The full 100.0 itself has to pass the cap.
TEST(RouteStatus, CompletionTextShowsOneHundredOnlyWhenComplete) {
  struct row {
    double percent;
    const char* text;
  } rows[] = {{0.0, "0.0"}, {42.26, "42.3"}, {99.89, "99.9"}, {99.95, "99.9"}, {99.99, "99.9"}, {100.0, "100.0"}};
  for (const row& r : rows) {
    char text[32];
    format_completion(r.percent, text, sizeof text);
    EXPECT_STREQ(text, r.text) << r.percent;
  }
}

// Counts how often each watched variable is set.
std::map<std::string, int> sets;
// operator[] starts a missing name at 0, so the first set of a variable counts as 1 and the map
// needs no filling in advance.
void count_set(const char* name, const char*, const char*, void*) { ++sets[name]; }

TEST(RouteStatus, ConflictCountsAreSetOnlyWhenTheyChange) {
  design_builder b(2);
  reset_route_status();
  const char* const counted[] = {"conflict_wire", "conflict_length", "conflict_crossing", "conflict_clearance",
                                 "conflict_xtalk", "route_pass"};
  for (const char* name : counted) gui_watch_variable(name, count_set, nullptr, 0);
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  // Cleared after the watches are in place, so that only the publish calls below are counted.
  sets.clear();
  // conflict_wire is the sum of the last four arguments: 1 + 2 + 3 + 4 = 10. The first argument is
  // the pass and the second the current wires.
  publish_route_status(2, 5, 3, 1, 2, 3, 4);
  EXPECT_EQ(published_var("conflict_wire"), "10");
  EXPECT_EQ(published_var("conflict_xtalk"), "4");
  EXPECT_EQ(published_var("route_pass"), "2");
  EXPECT_EQ(published_var("current_wire"), "5");
  for (const char* name : counted) EXPECT_EQ(sets[name], 1) << name;
  // Only the pass moves, from 2 to 3, so route_pass reaches two sets while the five conflict
  // counts stay at one.
  publish_route_status(3, 5, 3, 1, 2, 3, 4);
  for (const char* name : counted) EXPECT_EQ(sets[name], std::string(name) == "route_pass" ? 2 : 1) << name;
  // The crossing count falling from 1 to 0 also moves the sum from 10 to 9, so both are set again
  // while conflict_clearance is not.
  publish_route_status(3, 5, 3, 0, 2, 3, 4);
  EXPECT_EQ(sets["conflict_crossing"], 2);
  EXPECT_EQ(sets["conflict_wire"], 2);
  EXPECT_EQ(sets["conflict_clearance"], 1);
  EXPECT_EQ(published_var("conflict_wire"), "9");
  variable_watches_enabled = watching;
  for (const char* name : counted) gui_unwatch_variable(name, count_set, nullptr, 0);
}

TEST(RouteStatus, PassRecordAndValidity) {
  design_builder b(2);
  reset_route_status();
  route_pass_record pass;
  // 70000 does not fit in 16 bits; what is left is 70000 - 65536 = 4464, the value expected below.
  pass.pass_number = 4, pass.current_wires = 11, pass.reduction = 70000;
  pass.crossovers = 1, pass.clearances = 1, pass.crosstalk = 0, pass.length_violations = 2;
  publish_pass_status(&pass);
  EXPECT_EQ(published_var("route_pass"), "4");
  EXPECT_EQ(published_var("reduction_ratio"), "4464") << "a 16-bit value";
  EXPECT_EQ(published_var("conflict_wire"), "4");
  EXPECT_EQ(published_var("connections"), "0");
  EXPECT_EQ(published_var("complete_wire_str"), "0.0");
  invalidate_pass_count();
  invalidate_conflict_count();
  EXPECT_EQ(published_var("pass_valid"), "off");
  EXPECT_EQ(published_var("conflict_count_valid"), "off");
  validate_pass_count();
  validate_conflict_count();
  EXPECT_EQ(published_var("pass_valid"), "on");
  EXPECT_EQ(published_var("conflict_count_valid"), "on");
}

// The routers rewrite the status file after every pass, in the middle of
// a command: the display's counts follow the pass, not the command's end.
TEST(RouteStatus, TheStatusFileAfterAPassPublishesItsCounts) {
  design_builder b(2);
  reset_route_status();
  temp_folder dir("kvstatusfile");
  set_output_directory(dir.path().c_str());
  route_pass_record pass;
  pass.pass_number = 7, pass.current_wires = 3, pass.crossovers = 2, pass.clearances = 5;
  // The history of earlier runs stays theirs: it is put back afterwards.
  route_pass_record* const kept[3] = {first_pass_record, current_pass_record, last_pass_record};
  // These globals now point at a local record, so they must be put back before the function
  // returns. The checks use EXPECT, which carries on after a failure, so the restore is still
  // reached.
  current_pass_record = last_pass_record = first_pass_record = &pass;
  {
    output_capture quiet;
    write_status_file();
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "status.rpt"));
  EXPECT_EQ(published_var("route_pass"), "7");
  EXPECT_EQ(published_var("conflict_crossing"), "2");
  EXPECT_EQ(published_var("conflict_clearance"), "5");
  first_pass_record = kept[0], current_pass_record = kept[1], last_pass_record = kept[2];
  set_output_directory(".");
}

}  // namespace
