// The failure history of a routing pass: every attempt that fails is
// classified and counted, and the pass's record keeps the table, which the
// pass end prints while tracing and the pass driver's removal decision
// reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/routing/pass_stats.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/units.h"
#include "route/control/router_debug.h"
#include "runtime/run_flags.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A one-layer board where a keepout runs across the whole height between
// A and B; the case says whether it has a window the wire can pass through.
std::string board(const std::string& window) {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (rule (width 10) (clearance 8))
    (keepout (rect TOP 900 0 1100 1500) )" + window + R"()
  )
  (placement
    (component PAD
      (place A 400 1100 front 0)
      (place B 1600 1100 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
  )
  (network
    (net N1 (pins A-1 B-1))
  )
  (wiring)
))";
}

struct failure_history_test : testing::Test {
  std::unique_ptr<design_builder> fresh;
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
    trace_output_on = false;
  }
};

TEST_F(failure_history_test, EachPassCountsItsFailedAttempts) {
  const struct {
    const char* what;
    std::string window;
    int failures_per_pass;
  } cases[] = {
      {"the keepout shuts B off: every pass fails the one connection", "", 1},
      {"the window lets the wire through: nothing fails", "(window (rect TOP 900 1000 1100 1200))", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(board(c.window), "kv_failures_", "MIL");
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    trace_output_on = true;
    const std::string out = run_command_line("route 2");
    trace_output_on = false;
    fs::current_path(here);
    fs::remove_all(dir);
    // The last pass's own table, not one grown over the passes.
    const route_pass_record* last = nth_last_pass_record(0);
    ASSERT_NE(last, nullptr) << out;
    int failures = 0;
    for (const failure_history_entry* e = last->failure_history; e; e = e->next) {
      EXPECT_EQ(e->classification & kFailureSuccess, 0u);
      failures += e->count;
    }
    EXPECT_EQ(failures, c.failures_per_pass) << out;
    // Tracing, the pass end prints the table when anything failed.
    EXPECT_EQ(out.find("Failure History Report") != std::string::npos, c.failures_per_pass > 0) << out;
    fresh.reset();
  }
}

}  // namespace
