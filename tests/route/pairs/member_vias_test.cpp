// The vias a pair's members take where they change layer, as `route` lays
// them on the pair boards of the behaviour cases: at one change of layer
// each member's via names its partner's, and the partner names it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

std::vector<const term_typ*> vias_of(const char* name) {
  std::vector<const term_typ*> vias;
  const net_typ* net = find_net(name);
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm)
    if (t->isVia()) vias.push_back(t);
  return vias;
}

struct routed_pair_case {
  const char* folder;
  const char* route;
  std::vector<std::pair<const char*, const char*>> pairs;
};

TEST(member_vias_test, EachMemberViaNamesItsPartnersViaAtTheSameChangeOfLayer) {
  const routed_pair_case cases[] = {
      // Beside the pins a channel leaves through, one via per member.
      {"route_pair_member_leg_bends_round_the_partners_via", "route 3", {{"P1", "N1"}}},
      // About the fat vias of two pairs.
      {"route_pair_member_vias_stand_diagonally_about_the_fat_via", "route 5", {{"P1", "N1"}, {"P2", "N2"}}},
  };
  for (const routed_pair_case& c : cases) {
    auto fresh = std::make_unique<design_builder>(0);
    const fs::path design = fs::path(KV_SOURCE_DIR) / "tests/behaviour/cases" / c.folder / "pair.dsn";
    ASSERT_TRUE(load_design_file_quietly(design)) << c.folder;
    const fs::path here = fs::current_path();
    fs::current_path(startup.design_dir);
    run_command_line(c.route);
    fs::current_path(here);
    for (const auto& [p, n] : c.pairs) {
      const std::vector<const term_typ*> pv = vias_of(p), nv = vias_of(n);
      ASSERT_FALSE(pv.empty()) << c.folder << " " << p;
      ASSERT_EQ(pv.size(), nv.size()) << c.folder << " " << p;
      for (const term_typ* v : pv) {
        const term_typ* partner = v->pair_partner;
        ASSERT_NE(partner, nullptr) << c.folder << " " << p << " via at " << v->x << " " << v->y;
        EXPECT_EQ(partner->net(), find_net(n)) << c.folder << " " << p;
        EXPECT_EQ(partner->pair_partner, v) << c.folder << " " << p;
        // Where the members change layer together.
        EXPECT_EQ(partner->zlo, v->zlo) << c.folder;
        EXPECT_EQ(partner->zhi, v->zhi) << c.folder;
      }
    }
  }
}

}  // namespace
