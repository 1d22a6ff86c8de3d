// Well insertion: transistors grouped by type into one well each unless a
// transistor of the other type is in the way, the edges pushed out in the
// directions asked, the well layers a design has, and the preview mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "ic/devplace/ic_wells.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kAt = 400000;

struct Wells : ::testing::Test {
  design_builder db{4};
  image_typ *nmos = nullptr, *pmos = nullptr;

  void SetUp() override {
    // Layers: 1 n_diffusion, 2 p_diffusion, 3 n_well, 4 p_well.
    const int functions[5] = {0, 4, 5, 6, 7};
    for (int z = 1; z <= 4; ++z) layer_record(z)->type_byte = static_cast<uint8_t>(functions[z] << 4);
    nmos = transistor("NMOS", "n_transistor", 1);
    pmos = transistor("PMOS", "p_transistor", 2);
  }
  void TearDown() override {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm) unzone_shape_chain(t->shape);
  }
  image_typ* transistor(const char* name, const char* type, int layer) {
    image_typ* image = db.image(name);
    prop_value v;
    v.text = type;
    set_user_property(&image->properties, "type", v, prop_kind::kText);
    db.image_pin(image, "D", 0, 0, db.padstack((std::string(name) + "_pad").c_str(), 50, {{layer, layer}}));
    return image;
  }
  place_typ* place(const char* name, image_typ* image, int32_t x, int32_t y) {
    return db.component(name, image, kAt + x, kAt + y);
  }
  // The boxes of the wells made, by well layer, as "layer xlo ylo xhi yhi".
  // A well is drawn with a border one unit wide, whose copper reaches half a
  // unit past the outline: each box stands one unit outside the outline.
  static std::vector<std::string> wells() {
    std::vector<std::string> out;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (!(n->flags2 & kWellNetFlag)) continue;
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        box_typ b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (const shape_typ* s = t->shape; s; s = s->next)
          b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
        out.push_back(std::to_string(t->zlo) + " " + std::to_string(b.xlo - kAt) + " " + std::to_string(b.ylo - kAt) +
                      " " + std::to_string(b.xhi - kAt) + " " + std::to_string(b.yhi - kAt));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static bool insert(int directions, int32_t lo = INT32_MIN + 1, int32_t hi = INT32_MAX) {
    return insert_wells(directions, lo, hi, false, true, true);
  }
};

TEST_F(Wells, TransistorsOfOneTypeShareAWellUnlessTheOtherTypeIsInTheWay) {
  place("N1", nmos, 0, 0);
  place("N2", nmos, 1000, 0);
  EXPECT_TRUE(insert(0));
  EXPECT_EQ(wells(), (std::vector<std::string>{"4 -51 -51 1051 51"}));
  EXPECT_TRUE(wells_present_flag);
}

TEST_F(Wells, ATransistorOfTheOtherTypeBetweenThemSplitsTheGroup) {
  place("N1", nmos, 0, 0);
  place("P1", pmos, 500, 0);
  place("N2", nmos, 1000, 0);
  EXPECT_TRUE(insert(0));
  EXPECT_EQ(wells(), (std::vector<std::string>{"3 449 -51 551 51", "4 -51 -51 51 51", "4 949 -51 1051 51"}));
}

TEST_F(Wells, EdgesMoveOnlyToTheSidesAskedAndWithinTheLengthRange) {
  place("N1", nmos, 0, 0);
  EXPECT_TRUE(insert(well_side::kNorth));
  const int32_t top = design_bounds.yhi - kAt;
  EXPECT_EQ(wells(), (std::vector<std::string>{"4 -51 -51 51 " + std::to_string(top + 1)}));
}

TEST_F(Wells, AnEdgeOutsideTheLengthRangeNeverMoves) {
  place("N1", nmos, 0, 0);
  EXPECT_TRUE(insert(well_side::kAll, 0, 50));
  EXPECT_EQ(wells(), (std::vector<std::string>{"4 -51 -51 51 51"}));
}

TEST_F(Wells, AnOtherTransistorStopsTheEdgeHalfwayToIt) {
  place("N1", nmos, 0, 0);
  place("P1", pmos, 0, 1050);
  EXPECT_TRUE(insert(well_side::kNorth));
  const std::vector<std::string> w = wells();
  ASSERT_EQ(w.size(), 2u);
  // The outline's top halfway between the n-well's top (50) and the
  // p-transistor's bottom (1000), at 525.
  EXPECT_EQ(w[1], "4 -51 -51 51 526");
}

TEST_F(Wells, OnlyTheTypesWhoseWellLayerExistsGetWells) {
  layer_record(4)->type_byte = 0;  // no p_well: no well for n-transistors
  place("N1", nmos, 0, 0);
  place("P1", pmos, 5000, 0);
  EXPECT_TRUE(insert(0));
  EXPECT_EQ(wells(), (std::vector<std::string>{"3 4949 -51 5051 51"}));
}

TEST_F(Wells, WithoutInsertNothingIsAdded) {
  place("N1", nmos, 0, 0);
  place("P1", pmos, 5000, 0);
  EXPECT_FALSE(insert_wells(well_side::kAll, INT32_MIN + 1, INT32_MAX, false, false, true));
  EXPECT_TRUE(wells().empty());
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) EXPECT_FALSE(n->flags2 & kWellNetFlag);
}

TEST_F(Wells, TheCommandReadsItsClausesAndFailsOnAnUnknownOneAfterInserting) {
  place("N1", nmos, 0, 0);
  int result = 0;
  EXPECT_NE(run_command_line("add_well (expand_direction off) (bogus 1)", &result).find(
                "Unrecognized add_well option bogus"),
            std::string::npos);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(wells(), (std::vector<std::string>{"4 -51 -51 51 51"}));
  run_command_line("add_well (insert on", &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(wells().size(), 1u) << "a broken switch clause adds nothing";
}

}  // namespace
