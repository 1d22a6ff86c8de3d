// The conduits of the routing area.
#include <gtest/gtest.h>

#include "database/conduits.h"
#include "database/design.h"
#include "route/global/conduit_pool.h"
#include "support/design_builder.h"

TEST(conduits, ARectangularBoundaryIsOneConduit) {
  design_builder b{2};
  design_bounds = design_box{0, 0, 4000, 1000};
  conduit_typ* list = nullptr;
  ASSERT_TRUE(conduit_from_polygon(nullptr, &list));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(list->xlo, 0);
  EXPECT_EQ(list->yhi, 1000);
  EXPECT_EQ(list->xhi, 4000);
  EXPECT_EQ(list->flags, conduit_flags::kWide);
  EXPECT_EQ(list->directions[1], 2);
  EXPECT_EQ(list->directions[2], 1);
  EXPECT_EQ(list->values[2], INT32_MAX);
  free_conduit_list(list);
}

TEST(conduits, ConduitShapeDecidesDirections) {
  design_builder b{3};
  struct row {
    int32_t w, h;
    uint32_t flags;
    uint8_t dir1, dir2;
  } rows[] = {{100, 100, conduit_flags::kWide, 2, 1}, {100, 300, conduit_flags::kTall, 1, 2}};
  for (const row& r : rows) {
    conduit_typ* c = new_conduit_rect(0, 0, r.w, r.h);
    EXPECT_EQ(c->flags, r.flags);
    EXPECT_EQ(c->directions[1], r.dir1);
    EXPECT_EQ(c->directions[2], r.dir2);
    EXPECT_EQ(c->directions[3], r.dir1);
    free_conduit_list(c);
  }
}

TEST(conduits, ShowingInstallsTheDecomposition) {
  design_builder b{2};
  design_bounds = design_box{0, 0, 500, 500};
  global_conduits = new_conduit_rect(0, 0, 1, 1);
  show_conduits();
  ASSERT_NE(global_conduits, nullptr);
  EXPECT_EQ(global_conduits->xhi, 500);
  free_conduit_list(global_conduits);
  global_conduits = nullptr;
}
