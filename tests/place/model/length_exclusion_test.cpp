// Connections to pins outside the design's boundary box are left out of
// the length rules at each length set-up: they have no limits then.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/routing/conn_limits.h"
#include "database/wire_runs.h"
#include "route/control/length_limits.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// In and On stand inside the boundary (On's pin 2 on its edge), Out and
// Far beyond its right edge; each net joins two of their pins.
std::string outside_board() {
  return two_layer_board_head({.name = "outside.dsn"}) + R"(  )
  (placement
    (component PART (place In 500 500 front 0) (place On 1970 700 front 0)
      (place Out 3000 500 front 0) (place Far 3000 1000 front 0))
  )
  (library
    (image PART (pin sq 1 -30 0) (pin sq 2 30 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net INSIDE (pins In-1 On-1))
    (net ACROSS (pins In-2 Out-1))
    (net BEYOND (pins Out-2 Far-1))
    (net EDGE (pins On-2 Far-2))
  )
)
)";
}

TEST(LengthExclusion, AConnectionOutsideTheBoundaryHasNoLimitsAfterTheSetup) {
  auto fresh = std::make_unique<design_builder>(0);
  const std::filesystem::path folder = load_design_text(outside_board(), "kv_length_exclusion");
  struct net_case {
    const char* net;
    bool excluded;
  };
  // A connection between a pin inside and one outside keeps its rule, as
  // does one whose pins lie on the boundary's edge.
  const net_case cases[] = {{"INSIDE", false}, {"ACROSS", false}, {"BEYOND", true}, {"EDGE", false}};
  // Each connection is given a maximum length of its own.
  for (const net_case& c : cases) {
    net_typ* n = find_net(c.net);
    ASSERT_TRUE(n);
    build_super(n);
    for (const guide_typ* g = n->first_guides; g; g = g->next) set_conn_length_limits(g, 5000, INT32_MIN, true);
  }
  setup_length_rules();
  for (const net_case& c : cases) {
    SCOPED_TRACE(c.net);
    const net_typ* n = find_net(c.net);
    ASSERT_TRUE(n && n->first_guides);
    const guide_typ* g = n->first_guides;
    EXPECT_EQ(guide_excluded(g), c.excluded);
    int32_t mx = 0, mn = 0;
    bool fromto = false;
    EXPECT_EQ(get_conn_length_limits(g, &mx, &mn, &fromto), !c.excluded);
  }
  // Moved inside, Out takes BEYOND back into the rules at the next set-up.
  run_command_line("place Out 1500 500 front 0");
  net_typ* beyond = find_net("BEYOND");
  build_super(beyond);
  for (const guide_typ* g = beyond->first_guides; g; g = g->next) set_conn_length_limits(g, 5000, INT32_MIN, true);
  setup_length_rules();
  EXPECT_FALSE(guide_excluded(beyond->first_guides));
  EXPECT_TRUE(get_conn_length_limits(beyond->first_guides, nullptr, nullptr, nullptr));
  clear_conn_length_limits();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
