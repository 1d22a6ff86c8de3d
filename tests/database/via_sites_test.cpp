// Stacked vias joined into one virtual pin, via site tests and via grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "route/virtual_pins/via_sites.h"
#include "database/virtual_pin_regions.h"
#include "geometry/shape.h"
#include "rules/via_grid.h"
#include "support/design_builder.h"

namespace {

// Stacked pins are joined, via templates looked up and grid vias laid out on small boards, and the
// terminals left behind are checked. The via grid, the grid vias and the regions are set through
// free functions rather than the builder, so the destructor resets them for the next test. Its
// body runs before the builder member is destroyed.
struct via_fixture : ::testing::Test {
  design_builder b{4};
  net_typ* n = b.net("n");
  ~via_fixture() override {
    reset_grid_vias();
    set_via_grid(0, nullptr, 0, 0);
    clear_regions();
  }
  term_typ* xyz(int32_t x, int32_t y, int lo, int hi, const char* name) {
    term_typ* t = design_builder::point(n, XYZ, x, y);
    t->zlo = static_cast<uint8_t>(lo), t->zhi = static_cast<uint8_t>(hi);
    t->pname = name;
    return t;
  }
};

}  // namespace

TEST_F(via_fixture, StackedPseudoPinsJoinIntoTheWiderOne) {
  term_typ* first = xyz(500, 500, 2, 2, "vp1");
  first->setFixedFlag(true);
  first->setVirtualRadius(40);
  first->ttype |= term_type::kSoft;
  term_typ* wider = xyz(500, 500, 1, 3, nullptr);
  term_typ* elsewhere = xyz(600, 500, 1, 4, nullptr);
  // Layers 1 to 3 of the wider pin cover layer 2 of the first at the same point, so it takes over
  // the name, fixed flag, radius and soft bit.
  mark_stacked_vias(first, nullptr);
  EXPECT_TRUE(wider->isVirtualMember());
  EXPECT_STREQ(wider->pname, "vp1");
  EXPECT_TRUE(wider->fixed());
  EXPECT_EQ(wider->virtualRadius(), 40);
  EXPECT_TRUE(wider->ttype & term_type::kSoft);
  EXPECT_FALSE(elsewhere->isVirtualMember());
  int at_point = 0;
  // A count of one means the joined pin has left the net's list, not just been marked.
  for (term_typ* t = n->first_term; t; t = t->pterm) at_point += t->x == 500 && t->y == 500;
  EXPECT_EQ(at_point, 1);
}

TEST_F(via_fixture, AVirtualPinOffTheViaGridFitsNoVia) {
  set_via_grid(50, nullptr, 0, 0);
  term_typ* t = xyz(525, 500, 1, 1, "vp");
  // With the assignment set, only the position can rule a via out: 525 lies halfway between 500
  // and 550.
  new_region(t, diamond_of_point(525, 500, 100))->via_assignment = 1;
  EXPECT_FALSE(virtual_pin_fits_via(t));
  // On the grid but without a via assignment it fits none either.
  term_typ* on = xyz(550, 500, 1, 1, "vq");
  new_region(on, diamond_of_point(550, 500, 100));
  EXPECT_FALSE(virtual_pin_fits_via(on));
}

TEST_F(via_fixture, ViaTemplatesAreFoundByName) {
  padstack_typ* pad = b.through_pad("via_pad", 10);
  get_via("V1");
  padstack_typ* flipped = get_padstack("flipped_pad");
  flipped->flags |= padstack_flags::kNoFlip;
  get_via("V2");
  // A failed lookup ends as a failed comparison here, not a null dereference.
  EXPECT_EQ(find_via_template("V1") ? find_via_template("V1")->p_pads : nullptr, pad);
  EXPECT_EQ(find_via_template("V2"), nullptr);
  EXPECT_EQ(find_via_template("V3"), nullptr);
}

TEST_F(via_fixture, GridViasFillTheBoundaryFromAnOutsideStart) {
  design_bounds = design_box{0, 0, 1000, 600};
  padstack_typ* pad = b.through_pad("grid_pad", 10);
  net_typ* grid_net = new_special_net("sp_grid", true, false, false);
  term_typ* tmpl = design_builder::point(grid_net, VIA, -400, -400);
  tmpl->p_pads = pad;
  // Sites count from this start, not from the template's own place: y from -300 by 200 reaches
  // 100, 300, 500, where -400 would give 0, 200, 400, 600.
  set_net_via_grid(grid_net, net_via_grid{tmpl, -400, -300, 250, 200});
  place_all_grid_vias();
  std::set<std::pair<int32_t, int32_t>> placed;
  int count = 0;
  for (term_typ* v = first_grid_via(); v; v = v->next_in_list, ++count) {
    placed.insert({v->x, v->y});
    EXPECT_EQ(v->pnet, grid_net);
    EXPECT_NE(v->shape, nullptr);
  }
  // x: 100, 350, 600, 850 (from -400 upward); y: 100, 300, 500.
  std::set<std::pair<int32_t, int32_t>> expected;
  for (int32_t x : {100, 350, 600, 850})
    for (int32_t y : {100, 300, 500}) expected.insert({x, y});
  EXPECT_EQ(placed, expected);
  // The set merges equal points, so only this count shows that none of the 4 x 3 sites got two
  // vias.
  EXPECT_EQ(count, 12);
}

TEST(via_sites_one_layer, ADesignWithOneLayerGetsNoThroughVia) {
  design_builder b{1};
  net_typ* n = b.net("n");
  get_via("V1");
  term_typ* t = design_builder::point(n, XYZ, 100, 100);
  t->zlo = t->zhi = 1;
  t->pname = "vp";
  mark_stacked_vias(t, nullptr);
  EXPECT_EQ(t->node(), XYZ);
}
