#include <gtest/gtest.h>

#include <string>

#include "checks/check_fixture.h"
#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/routing/pass_stats.h"
#include "rules/program_settings.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"

namespace {

// A board with one clearance conflict, the commands registered.
class CheckCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = (register_all_commands(), true);
    (void)registered;
    set_command_executor(execute_command_string);
    board.wire(board.net("A"), 1, 50, {{10000, 10000}, {20000, 10000}});
    board.wire(board.net("B"), 1, 50, {{10000, 10100}, {20000, 10100}});
  }
  // A routing check leaves its row in the routing history.
  void TearDown() override { forget_pass_records(); }
  // Runs the line; what it printed on standard error.
  std::string run(const char* line, int* result = nullptr) {
    output_capture capture;
    const int r = run_command(line);
    if (result) *result = r;
    return capture.out() + capture.err();
  }
  check_board board;
};

bool has(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

}  // namespace

TEST_F(CheckCommands, CheckRunsTheRoutingCheckAndOffStopsIt) {
  EXPECT_TRUE(has(run("check"), "Total Conflicts: 1 (Cross: 0, Clear: 1,"));
  EXPECT_EQ(count_conflict_markers(), 1);
  int result = -1;
  run("check -off", &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(checking_off);
  // The routers' whole checks stay quiet while checking is off...
  output_capture quiet;
  check_all_conflicts(0);
  EXPECT_FALSE(has(quiet.err(), "Total Conflicts"));
  // ...until a plain check runs again.
  EXPECT_TRUE(has(run("check"), "Total Conflicts: 1"));
  EXPECT_FALSE(checking_off);
}

TEST_F(CheckCommands, SetupTurnsKindsOffAtOnceAndCheckTypeAfterTheNextCheck) {
  run("setup_check (clearance crosstalk diffpair length off)");
  EXPECT_EQ(configured_check_types.route, 0u);
  EXPECT_EQ(check_types.route, 0u);
  EXPECT_FALSE(has(run("check"), "Total Conflicts"));
  int result = -1;
  run("check_type (include clearance)", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(check_types.route, 0u);  // taken over only by the next check
  EXPECT_TRUE(configured_check_types.route & check_bit::kClearance);
  run("check");
  EXPECT_TRUE(check_types.route & check_bit::kClearance);
  EXPECT_TRUE(has(run("check"), "Total Conflicts: 1"));
}

TEST_F(CheckCommands, OptionClausesAdjustOneRunAndBadInputFails) {
  // A type clause without the clearance kind: no clearance conflict this time.
  const std::string out = run("check (type crosstalk)");
  EXPECT_TRUE(has(out, "Total Conflicts: 0")) << out;
  EXPECT_TRUE(check_types.route & check_bit::kClearance);  // back from the configured set
  int result = 0;
  run("check (include bogus_kind)", &result);
  EXPECT_NE(result, 0);
  run("setup_check (clearance maybe)", &result);
  EXPECT_NE(result, 0);
  run("check_type include clearance", &result);
  EXPECT_NE(result, 0);
}

// The area check marks what lies in its box only, and joins first the nets
// whose wiring waits to be joined again, as the whole check does, unless
// the user turned that off.
TEST_F(CheckCommands, AreaCheckMarksOnlyItsBoxAndJoinsWaitingNetsWhenAsked) {
  const bool saved = settings.connect_before_check;
  net_typ* a = board.net("A");
  const struct {
    bool connect_first;
    int32_t xlo, ylo, xhi, yhi;
    int markers;
    bool still_waiting;
  } rows[] = {
      {true, 0, 0, 5000, 5000, 0, false},
      {true, 9000, 9000, 21000, 11000, 1, false},
      {false, 9000, 9000, 21000, 11000, 1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.connect_first << " " << r.xlo << "," << r.ylo);
    remove_all_conflict_markers();
    settings.connect_before_check = r.connect_first;
    a->flags2 |= net_flags::kConnectWiring;
    output_capture quiet;
    run_area_check(r.xlo, r.ylo, r.xhi, r.yhi);
    EXPECT_EQ(count_conflict_markers(), r.markers);
    EXPECT_EQ((a->flags2 & net_flags::kConnectWiring) != 0, r.still_waiting);
    a->flags2 &= ~net_flags::kConnectWiring;
  }
  settings.connect_before_check = saved;
}

