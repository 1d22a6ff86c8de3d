// The tiling's hooks are filled in before any test runs: the plane sees the
// design's layer count and the debug view reaches the design view.
#include <gtest/gtest.h>

#include "database/layers.h"
#include "geometry/tiling/space_design_hooks.h"
#include "geometry/tiling/space_view_hooks.h"

namespace {

TEST(SpaceTileHooks, InstalledAtStart) {
  EXPECT_EQ(space_design_layer_count(), design_layer_count);
  EXPECT_NE(space_view_hooks.fill, nullptr);
  EXPECT_NE(space_view_hooks.highlight, nullptr);
  EXPECT_NE(space_view_hooks.units_per_pixel, nullptr);
}

}  // namespace
