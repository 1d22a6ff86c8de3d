// "highlight component_nets" lights the nets of a component's pins, and of
// every component of the cluster that holds it; power nets stay as they
// are, and "unhighlight component_nets" keeps a net lit while another
// component whose nets are lit holds a pin on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "database/design.h"
#include "database/net.h"
#include "place/model/floor_plan_model.h"
#include "rules/select/highlight.h"
#include "support/command_line.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

namespace {

// R1 and R2 share net MID; U1 and R2 share OUT; VCC (a power net) reaches
// R1 and U1; J1 alone holds net CON.  The cluster PAIR holds R2 and J1.
std::string board() {
  std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30");
  design +=
      "  (network\n"
      "    (net MID (pins R1-2 R2-1))\n"
      "    (net OUT (pins R2-2 U1-1))\n"
      "    (net VCC (supply power) (pins R1-1 U1-8))\n"
      "    (net CON (pins J1-1 U1-5))\n"
      "  )\n"
      "  (floor_plan (cluster PAIR (comp R2 J1)))\n)\n";
  return design;
}

struct ComponentNetsHighlight : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    unbuild_zone_indexes();
    folder = load_design_text(board(), "kvnetlight");
  }
  // The cluster names this design's components: the floor plan goes with
  // the design, so that the next test's own design finds none of it.
  void TearDown() override {
    run_line("highlight off");
    reset_floor_plan();
    fs::remove_all(folder);
  }
  static std::string lit() {
    std::string names;
    for (const char* n : {"MID", "OUT", "VCC", "CON"})
      if (net_highlighted(find_net(n))) names += std::string(names.empty() ? "" : " ") + n;
    return names;
  }
  // Each line runs, and then the nets named are the ones lit.
  struct step {
    const char* line;
    const char* lit;
  };
  static void run_steps(std::initializer_list<step> steps) {
    for (const step& s : steps) {
      ASSERT_EQ(run_line(s.line), 0) << s.line;
      EXPECT_EQ(lit(), s.lit) << "after " << s.line;
    }
  }
};

TEST_F(ComponentNetsHighlight, LightsTheNetsOfTheComponentOrItsClusterButNotPowerNets) {
  run_steps({
      {"highlight component_nets R1", "MID"},
      {"highlight off", ""},
      // J1 stands in PAIR with R2: R2's nets light with J1's.
      {"highlight component_nets J1", "MID OUT CON"},
      {"highlight off", ""},
      {"highlight component_nets U1", "OUT CON"},
  });
}

TEST_F(ComponentNetsHighlight, TakingTheHighlightOffKeepsWhatAnotherLitComponentHolds) {
  run_steps({
      {"highlight component_nets R1", "MID"},
      {"highlight component_nets U1", "MID OUT CON"},
      // OUT and CON belong to U1 alone; MID is R1's too.
      {"unhighlight component_nets U1", "MID"},
      {"highlight component_nets U1", "MID OUT CON"},
      // The cluster of R2 and J1 holds MID, OUT and CON, but R1 keeps MID
      // and U1 keeps OUT and CON.
      {"highlight component_nets R2", "MID OUT CON"},
      {"unhighlight component_nets J1", "MID OUT CON"},
      {"unhighlight component_nets R1", "OUT CON"},
      {"unhighlight component_nets U1", ""},
  });
}

// A net lit by name goes when the last component's nets go; and a power
// net lit by name stays, for its highlight never came from a component.
TEST_F(ComponentNetsHighlight, NetsLitByNameFollowTheComponentsHighlightOff) {
  ASSERT_EQ(run_line("highlight net OUT VCC"), 0);
  ASSERT_EQ(run_line("unhighlight component_nets U1"), 0);
  EXPECT_EQ(lit(), "VCC");
}

}  // namespace
