// The path a pair's second member takes beside the first: every corner of
// an axis-parallel path moved out to the side, refused where the moved
// path would fold back.
#include <gtest/gtest.h>

#include <vector>

#include "route/pairs/pair_partner.h"

namespace {

using corners = std::vector<dp_path_point>;

struct offset_case {
  const char* name;
  corners path;
  int side;
  bool laid;
  corners beside;
};

TEST(PairPartner, PathsMoveOutToTheirSide) {
  const std::vector<offset_case> cases = {
      {"straight east, left is north", {{0, 0, 1}, {100, 0, 1}}, 1, true, {{0, 10, 1}, {100, 10, 1}}},
      {"straight east, right is south", {{0, 0, 1}, {100, 0, 1}}, -1, true, {{0, -10, 1}, {100, -10, 1}}},
      // A left turn: the left side is the inner corner, the right the outer.
      {"left turn inside", {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}, 1, true, {{0, 10, 1}, {90, 10, 1}, {90, 100, 1}}},
      {"left turn outside", {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}, -1, true,
       {{0, -10, 1}, {110, -10, 1}, {110, 100, 1}}},
      // Corners in line (where a via joined two wires) move straight across,
      // keeping the layer of the segment that leaves them.
      {"in line across a via", {{0, 0, 1}, {50, 0, 2}, {100, 0, 2}}, 1, true, {{0, 10, 1}, {50, 10, 2}, {100, 10, 2}}},
      {"down then west", {{0, 100, 1}, {0, 0, 1}, {-100, 0, 2}}, -1, true, {{-10, 100, 1}, {-10, 10, 1}, {-100, 10, 2}}},
      // A jog keeps its length on either side: one of its corners is outer.
      {"a short jog, right", {{0, 0, 1}, {100, 0, 1}, {100, 5, 1}, {200, 5, 1}}, -1, true,
       {{0, -10, 1}, {110, -10, 1}, {110, -5, 1}, {200, -5, 1}}},
      {"a short jog, left", {{0, 0, 1}, {100, 0, 1}, {100, 5, 1}, {200, 5, 1}}, 1, true,
       {{0, 10, 1}, {90, 10, 1}, {90, 15, 1}, {200, 15, 1}}},
      // A U-turn narrower than twice the distance has no room inside.
      {"a narrow U-turn, inside", {{0, 0, 1}, {100, 0, 1}, {100, 5, 1}, {0, 5, 1}}, 1, false, {}},
      {"a narrow U-turn, outside", {{0, 0, 1}, {100, 0, 1}, {100, 5, 1}, {0, 5, 1}}, -1, true,
       {{0, -10, 1}, {110, -10, 1}, {110, 15, 1}, {0, 15, 1}}},
      {"doubling back", {{0, 0, 1}, {100, 0, 1}, {50, 0, 1}}, 1, false, {}},
      {"a diagonal", {{0, 0, 1}, {100, 100, 1}}, 1, false, {}},
      {"a repeated corner", {{0, 0, 1}, {0, 0, 1}, {100, 0, 1}}, 1, false, {}},
      {"no side", {{0, 0, 1}, {100, 0, 1}}, 0, false, {}},
  };
  for (const offset_case& c : cases) {
    corners out = {{7, 7, 7}};
    const bool laid = dp_offset_path(c.path, c.side, 10, &out);
    EXPECT_EQ(laid, c.laid) << c.name;
    if (!c.laid) {
      ASSERT_EQ(out.size(), 1u) << c.name << ": a refused path writes nothing";
      continue;
    }
    ASSERT_EQ(out.size(), c.beside.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].x, c.beside[i].x) << c.name << " corner " << i;
      EXPECT_EQ(out[i].y, c.beside[i].y) << c.name << " corner " << i;
      EXPECT_EQ(out[i].layer, c.beside[i].layer) << c.name << " corner " << i;
    }
  }
}

}  // namespace
