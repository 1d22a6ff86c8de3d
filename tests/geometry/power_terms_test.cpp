// The terminals of power nets that reach the plane, the representative of a
// net without any, and the islands of a power net.
#include <gtest/gtest.h>

#include <vector>

#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/power_sources.h"
#include "database/power_terms.h"
#include "support/design_builder.h"

namespace {

// Every test starts with a net flagged as power and assigned to layer 2, so a METAL terminal there
// counts as reaching the plane.
struct PowerTerms : ::testing::Test {
  design_builder db{3};
  net_typ* gnd = nullptr;
  void SetUp() override {
    gnd = db.net("GND");
    gnd->flags |= net_flags::kPowerNet;
    // Layer 2 is the ground layer.
    find_or_add_layer_net(layer_record(2), gnd);
  }
  // Power records built during a test are released here so that the next test does not find them.
  void TearDown() override { free_power_records(); }
  // Confines the terminal to a single layer, which decides whether it touches the ground layer.
  term_typ* metal(int32_t x, int32_t y, int layer) {
    term_typ* t = design_builder::point(gnd, METAL, x, y);
    t->zlo = t->zhi = static_cast<uint8_t>(layer);
    return t;
  }
  // Copies the links into a vector in list order, so the order itself can be compared.
  static std::vector<term_typ*> listed(link_typ* l) {
    std::vector<term_typ*> out;
    for (; l; l = l->next) out.push_back(static_cast<term_typ*>(l->item));
    return out;
  }
};

TEST_F(PowerTerms, TerminalsOnPowerLayersFormTheSetInNetOrder) {
  term_typ* a = metal(0, 0, 2);
  term_typ* pin = design_builder::point(gnd, PIN, 50, 50);
  term_typ* b = metal(100, 0, 2);
  term_typ* elsewhere = metal(200, 0, 3);
  EXPECT_TRUE(term_on_flagged_layer(a));
  EXPECT_FALSE(term_on_flagged_layer(pin));
  EXPECT_FALSE(term_on_flagged_layer(elsewhere));
  // The contact flag alone makes a pin count as reaching the plane, whatever its layers. It is
  // cleared again below so that the pin stays out of the list.
  pin->contact |= power_contact::kPlaneConnected;
  EXPECT_TRUE(term_on_flagged_layer(pin));
  pin->contact = 0;
  // The net's terminal list runs newest first.
  EXPECT_EQ(listed(power_net_term_list(gnd)), (std::vector<term_typ*>{b, a}));
  EXPECT_FALSE(power_net_has_no_plane_terms(gnd));
  EXPECT_FALSE(power_net_no_layer_terms(gnd));
  // A representative is named only for a net without a way to the plane, so none is expected here.
  EXPECT_EQ(power_net_representative(gnd), nullptr);
}

TEST_F(PowerTerms, ANetWithNeitherPlaneTerminalsNorPlaneHasARepresentative) {
  design_builder::point(gnd, PIN, 0, 0);
  design_builder::point(gnd, PIN, 100, 0);
  EXPECT_EQ(power_net_term_list(gnd), nullptr);
  EXPECT_TRUE(power_net_has_no_plane_terms(gnd));
  EXPECT_NE(power_net_representative(gnd), nullptr);
  // A plane that names the net counts as a way to it.
  layer_typ* plane = add_plane_layer("GNDPLANE", 1);
  find_or_add_layer_net(plane, gnd);
  // Builds the net's record once the plane names it, before the questions are asked again.
  build_power_net_record(gnd);
  EXPECT_FALSE(power_net_has_no_plane_terms(gnd));
  EXPECT_EQ(power_net_representative(gnd), nullptr);
}

TEST_F(PowerTerms, IslandsCountThePlaneOnceAndTheRestFromTwo) {
  metal(0, 0, 2);
  metal(500, 0, 2);
  EXPECT_EQ(count_power_islands(gnd), 1) << "every terminal on the plane";
  // Joins the plane by its layer, and carries the pin wired to it into the plane's island,
  // numbered 1.
  term_typ* on = metal(0, 0, 2);
  term_typ* joined = design_builder::point(gnd, PIN, 100, 0);
  term_typ* alone = design_builder::point(gnd, PIN, 900, 900);
  term_typ* xyz = design_builder::point(gnd, XYZ, 300, 300);
  db.wire(gnd, on, joined, 2, 10, {{0, 0}, {100, 0}});
  // The plane's island, the lone pin and the XYZ point make three. The count also writes each
  // terminal's subnet, which the checks below read.
  EXPECT_EQ(count_power_islands(gnd), 3);
  EXPECT_EQ(joined->subnet, 1);
  EXPECT_GT(alone->subnet, 1);
  EXPECT_GT(xyz->subnet, 1);
  EXPECT_NE(alone->subnet, xyz->subnet);
}

TEST_F(PowerTerms, WithoutPlaneTerminalsTheCountLeavesThePlaneIslandOut) {
  term_typ* a = design_builder::point(gnd, PIN, 0, 0);
  term_typ* b = design_builder::point(gnd, PIN, 100, 0);
  design_builder::point(gnd, XYZ, 500, 0);
  db.wire(gnd, a, b, 1, 10, {{0, 0}, {100, 0}});
  // The wired pair is one island and the XYZ point another. No terminal is on the plane, so
  // nothing is added for it.
  EXPECT_EQ(count_power_islands(gnd), 2);
  EXPECT_EQ(a->subnet, b->subnet);
}

}  // namespace
