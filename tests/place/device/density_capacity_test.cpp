// The tracks a global cell offers across its left and bottom edges: the
// routing layers are shared out between the two directions, each share at
// least one layer.
#include <gtest/gtest.h>

#include "ic/devplace/density_analysis.h"

namespace {

struct capacity_case {
  box_typ box;
  int layers;
  int32_t pitch_x, pitch_y;
  bool columns;
  double left, bottom;
};

TEST(DeviceDensityCapacity, LayersSplitBetweenTheTwoEdges) {
  const capacity_case cases[] = {
      // Four layers over horizontal rows: one layer across the left edge,
      // two across the bottom.
      {{0, 0, 50, 100}, 4, 5, 5, false, 20, 20},
      // Columns give the shares the other way round.
      {{0, 0, 50, 100}, 4, 5, 5, true, 40, 10},
      // One layer: both shares raised to one.
      {{0, 0, 50, 100}, 1, 5, 5, false, 20, 10},
      // Partial tracks do not count.
      {{0, 0, 30, 49}, 3, 5, 5, false, 9, 6},
  };
  for (const capacity_case& c : cases) {
    const dlp_cell_capacity got = dlp_cell_capacity_of(c.box, c.layers, c.pitch_x, c.pitch_y, c.columns);
    EXPECT_EQ(got.left, c.left) << c.layers << " layers, columns " << c.columns;
    EXPECT_EQ(got.bottom, c.bottom) << c.layers << " layers, columns " << c.columns;
  }
}

}  // namespace
