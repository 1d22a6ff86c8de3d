// The seed-via pass: where a long unrouted connection gets its through via
// (the corner of its L, or the two bends of its Z) and which connections
// are split at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "route/control/seed_vias.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kInch = 1000;

TEST(seed_via_points, LCornersComeFarthestFromTheCentreFirstAndLongOnesTakeAZ) {
  struct points_case {
    const char* name;
    seed_point s, t;
    int32_t z_pattern;
    double draw;
    int pattern;
    seed_point first, second;
  } cases[] = {
      // The corner (1000, 9000) lies farther from the centre (5000, 5000),
      // whichever end is the source.
      {"L", {1000, 1000}, {4000, 9000}, 0, 0.5, 1, {1000, 9000}, {4000, 1000}},
      {"L the other way", {4000, 9000}, {1000, 1000}, 0, 0.5, 1, {1000, 9000}, {4000, 1000}},
      // Six inches along x with Z patterns from five: both vias at the
      // middle of the longer direction; no shift with a draw of 0.
      {"Z along x", {1000, 2000}, {7000, 3000}, 5, 0.0, 2, {4000, 2000}, {4000, 3000}},
      {"Z along y", {1000, 1000}, {2000, 7000}, 5, 0.0, 2, {1000, 4000}, {2000, 4000}},
      // Shifted by trunc(0.5 x 6000 / 8) = 375: x grows alike on both.
      {"Z shifted", {1000, 2000}, {7000, 3000}, 5, 0.5, 2, {4375, 2000}, {4375, 3000}},
      // Z patterns on but too short for one: an L shifted by e = 250 (half
      // of half an inch), the first point's x by e and its y by e / 2
      // toward the other, the second's x by e / 2 and its y by e.
      {"L shifted", {1000, 1000}, {3000, 3000}, 5, 0.5, 1, {2750, 1125}, {1125, 2750}},
  };
  for (const points_case& c : cases) {
    SCOPED_TRACE(c.name);
    seed_point first, second;
    EXPECT_EQ(seed_via_points(c.s, c.t, kInch, c.z_pattern, {5000, 5000}, c.draw, &first, &second), c.pattern);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

// A board of 14 by 3 inches (10 units a mil) with a through via unless the
// case leaves it out.
std::string board(const std::string& via, const std::string& places, const std::string& nets) {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 14000 3000))
)" + via + R"(
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
)" + places + R"(
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
)" + nets + R"(
  )
))";
}

struct seed_via_pass_test : testing::Test {
  std::unique_ptr<design_builder> fresh;
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  struct outcome {
    std::string output;
    int vias = 0, connections = 0;
  };
  outcome run(const std::string& text, const char* net) {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(text, "kv_seedvia_", "MIL"));
    outcome o;
    {
      output_capture capture;
      seedvia_pass(false);
      o.output = capture.out() + capture.err();
    }
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (std::string(n->name) != net) continue;
      for (const term_typ* t = n->first_term; t; t = t->pterm) o.vias += t->isVia() ? 1 : 0;
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) o.connections += w->isOpenConnection() ? 1 : 0;
    }
    return o;
  }
};

TEST_F(seed_via_pass_test, OnlyConnectionsLongEnoughAreSplitAtAVia) {
  struct pass_case {
    const char* name;
    std::string places;
    int vias, connections;
  } cases[] = {
      {"thirteen inches straight", "(place A 500 1500 front 0) (place B 13500 1500 front 0)", 1, 2},
      {"an inch and a half each way", "(place A 500 500 front 0) (place B 2000 2000 front 0)", 0, 1},
  };
  for (const pass_case& c : cases) {
    SCOPED_TRACE(c.name);
    const outcome o = run(board("(via via30)", c.places, "(net N (pins A-1 B-1))"), "N");
    EXPECT_EQ(o.vias, c.vias) << o.output;
    EXPECT_EQ(o.connections, c.connections) << o.output;
    EXPECT_NE(o.output.find("Attempts " + std::to_string(c.vias) + " Successes " + std::to_string(c.vias)),
              std::string::npos)
        << o.output;
  }
}

TEST_F(seed_via_pass_test, WithoutAThroughViaThePassOnlyReports) {
  const outcome o = run(board("", "(place A 500 1500 front 0) (place B 13500 1500 front 0)", "(net N (pins A-1 B-1))"),
                        "N");
  EXPECT_EQ(o.vias, 0);
  EXPECT_EQ(o.connections, 1);
  EXPECT_NE(o.output.find("SEEDVIA command not executed."), std::string::npos) << o.output;
}

}  // namespace
