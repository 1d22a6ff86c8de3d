// The decomposition's design hooks are filled in before any test runs: the
// kernel sees the database's units and switches as they stand.
#include <gtest/gtest.h>

#include "runtime/shell_state.h"
#include "database/units.h"
#include "geometry/polygon_design_hooks.h"
#include "geometry/tiling/space_design_hooks.h"

namespace {

TEST(PolygonDesignHooks, InstalledAtStart) {
  EXPECT_NE(polygon_design_hooks.settings, nullptr);
  EXPECT_NE(polygon_design_hooks.layer_width, nullptr);
  EXPECT_NE(polygon_design_hooks.circle_step, nullptr);
  EXPECT_NE(polygon_design_hooks.part_windows, nullptr);
  const polygon_design_settings s = polygon_design_now();
  EXPECT_EQ(s.pseudo_inch, pseudo_inch);
  EXPECT_EQ(s.current_resolution, current_resolution());
  EXPECT_EQ(s.decomposition_mode, polygon_decomposition_mode);
}

TEST(SpaceDesignHooks, RowsAndBoundsInstalledAtStart) {
  EXPECT_NE(space_design_hooks.row_orientation, nullptr);
  EXPECT_NE(space_design_hooks.row_pitch, nullptr);
  EXPECT_NE(space_design_hooks.bounds, nullptr);
  EXPECT_EQ(space_row_pitch(), zone_size > 0 ? zone_size : 1024);
}

}  // namespace
