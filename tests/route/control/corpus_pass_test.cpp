// The real boards of the designs folder, unrouted: one route pass over each
// makes wiring that the conflict checker accepts and leaves the nets'
// structure sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "shell/load_design.h"
#include "database/net.h"
#include "database/units.h"
#include "checks/connection_order.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "database/rules.h"
#include "runtime/termination.h"
#include "database/session/switches.h"
#include "support/corpus_boards.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// Returns the full paths in sorted order, since directory iteration order is unspecified and the
// boards should run in the same sequence each time.
std::vector<fs::path> unrouted_boards() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(KV_DESIGNS_DIR) / "pcbench";
  // Iterating a missing folder would throw; an empty list lets the test skip instead.
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().filename() == "unrouted.dsn") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(corpus_route_pass, OnePassOverEachUnroutedBoardDrawsOnlyCleanWiring) {
  const std::vector<fs::path> files = unrouted_boards();
  if (files.empty()) GTEST_SKIP() << "no designs folder";
  // Optional filter, matched as a substring of the whole path, so a folder name is enough to pick
  // one board.
  const char* only = std::getenv("KV_CORPUS_BOARD");
  int boards = 0, successes = 0;
  for (const fs::path& f : files) {
    if (only && f.string().find(only) == std::string::npos) continue;
    SCOPED_TRACE(f.string());
    design_builder fresh{0};
    // A board that fails to load is passed over without being counted, so it fails nothing unless
    // no board loads at all.
    if (!load_design_file_quietly(f)) continue;
    ++boards;
    // The attempt state, parameters and costs are globals that outlive the board, so each round
    // sets them again before routing.
    route_attempt = route_attempt_state{};
    route_attempt.phase = kPhaseInitial;
    route_params.current_pass = 1;
    route_params.pass_stage = 1;
    reset_route_costs(route_costs);
    set_route_costs();
    std::string out;
    {
      // The capture ends with this block, so its text is copied to out first and the summary below
      // reaches the real stderr.
      output_capture capture;
      sort_and_delay_wires(false);
      // As the route command runs it: the clean-up at the pass's end knows
      // it runs inside routing and leaves what only follows routing.
      route_passes_running = true;
      route_pass_loop(0, 0, 1, false, false, 0);
      route_passes_running = false;
      // Fills the two conflict totals that the summary and the expectation below read.
      check_all_conflicts(-1);
      out = capture.out() + capture.err();
    }
    successes += pass_state.successes;
    std::fprintf(stderr, "%s: attempts %d successes %d failures %d conflicts %d+%d\n",
                 f.parent_path().filename().c_str(), pass_state.attempts, pass_state.successes, pass_state.failures,
                 conflict_cross_total, conflict_clear_total);
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << out.substr(0, 2000);
    const std::string broken = net_structure_errors("routed");
    EXPECT_TRUE(broken.empty()) << broken.substr(0, 2000);
  }
  reset_units();
  reset_startup_settings();
  design_default_rule() = rule_typ();
  // With no board loaded the loop checks nothing, so a filter matching no path fails here.
  // Successes are summed over the boards, so a single board may route nothing.
  EXPECT_GT(boards, 0);
  EXPECT_GT(successes, 0);
}

}  // namespace
