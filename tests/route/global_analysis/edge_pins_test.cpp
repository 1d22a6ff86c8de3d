// Parallel edge pins: which pin edges of two terminals face each other
// across a free channel, and the costs a routed global wire gives the cells
// along them.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "analysis_board.h"
#include "database/net.h"
#include "database/term.h"
#include "route/global/edge_pins.h"

namespace {

// The pin edges the test gives each terminal, and the constraint values.
std::map<const term_typ*, std::vector<pin_edge_typ>>& edges() {
  // The source functions set in SetUp look up this map at the time of each call, so a test can
  // change the edges between builds.
  static std::map<const term_typ*, std::vector<pin_edge_typ>> m;
  return m;
}
std::map<const void*, const pin_edge_typ*>& shape_edges() {
  static std::map<const void*, const pin_edge_typ*> m;
  return m;
}
const term_typ* constrained = nullptr;

class edge_pin_board : public analysis_board {
 protected:
  void SetUp() override {
    analysis_board::SetUp();
    net_typ* n = net_typ::firstNet();
    ASSERT_NE(n, nullptr);
    a = n->first_term;
    ASSERT_NE(a, nullptr);
    b = a->pterm;
    ASSERT_NE(b, nullptr);
    // A terminal counts as optimised once it has an entry here, even one with an empty list;
    // edges_of then returns null for it.
    pin_edge_source.optimised = [](const term_typ* t) { return edges().count(t) != 0; };
    pin_edge_source.edges_of = [](const term_typ* t) -> const pin_edge_typ* {
      auto it = edges().find(t);
      return it == edges().end() || it->second.empty() ? nullptr : &it->second.front();
    };
    // The constrained terminal is ruled out at every position and layer, since both are ignored.
    pin_edge_source.constraint_at = [](const term_typ* t, int32_t, int) { return t == constrained ? 1 : 0; };
    pin_edge_source.shape_edge = [](const gpin_shape_typ* s) -> const pin_edge_typ* {
      auto it = shape_edges().find(s);
      return it == shape_edges().end() ? nullptr : it->second;
    };
  }
  void TearDown() override {
    // The pairs are released while the edges they were built from still exist; after that the
    // source table is reset and the maps are emptied.
    free_parallel_edge_pins();
    pin_edge_source = pin_edge_source_table{};
    edges().clear();
    shape_edges().clear();
    constrained = nullptr;
    analysis_board::TearDown();
  }
  // Gives the terminal its edges, chained in order.
  static void give(const term_typ* t, std::vector<pin_edge_typ> list) {
    // This replaces any earlier list of the terminal, so pointers to its old edges are no longer
    // valid and the pairs have to be built again.
    auto& v = edges()[t];
    v = std::move(list);
    // The links point at elements of the vector itself, so nothing may be appended afterwards.
    // Writing i + 1 < size also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < v.size(); ++i) v[i].next = &v[i + 1];
  }
  static int pair_count() {
    int n = 0;
    for (const parallel_edge_pin_typ* p = parallel_edge_pins(); p; p = p->next) ++n;
    return n;
  }
  const term_typ* a = nullptr;
  const term_typ* b = nullptr;
};

// Sides are 1 north, 2 south, 3 east and 4 west. A north or south edge has equal y values, an east
// or west edge equal x values.
pin_edge_typ edge(int side, int layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  pin_edge_typ e;
  e.side = side, e.layer = layer, e.xlo = xlo, e.ylo = ylo, e.xhi = xhi, e.yhi = yhi;
  return e;
}

// Pad A is an obstacle inside the channel in the last two rows. Between x 2000 and 4000 it leaves
// 800 units on each side, more than the pitch of 200, so the edges pair; between 2700 and 3300 it
// leaves 100, and they do not.
TEST_F(edge_pin_board, EdgesPairOnlyWhenTheyFaceEachOtherAcrossAFreeChannel) {
  struct c {
    const char* what;
    pin_edge_typ first, second;
    bool first_constrained;
    int pairs;
  };
  // Pad A covers 2800..3200 on TOP, pad B 6800..7200; the pitch is 200.
  const c cases[] = {
      {"north below south", edge(1, 1, 1000, 4000, 5000, 4000), edge(2, 1, 2000, 8000, 6000, 8000), false, 1},
      {"east left of west", edge(3, 1, 4000, 1000, 4000, 5000), edge(4, 1, 8000, 2000, 8000, 6000), false, 1},
      {"two north edges", edge(1, 1, 1000, 4000, 5000, 4000), edge(1, 1, 2000, 8000, 6000, 8000), false, 0},
      {"a south edge below the north one", edge(1, 1, 1000, 4000, 5000, 4000), edge(2, 1, 2000, 3000, 6000, 3000), false, 0},
      {"ranges apart", edge(1, 1, 1000, 4000, 2000, 4000), edge(2, 1, 2001, 8000, 6000, 8000), false, 0},
      {"different layers", edge(1, 1, 1000, 4000, 5000, 4000), edge(2, 2, 2000, 8000, 6000, 8000), false, 0},
      {"the first edge's spot is ruled out", edge(1, 1, 1000, 4000, 5000, 4000), edge(2, 1, 2000, 8000, 6000, 8000), true, 0},
      {"past pad A with room on its left", edge(1, 1, 2000, 2000, 4000, 2000), edge(2, 1, 2000, 6000, 4000, 6000), false, 1},
      {"pad A leaves a pitch at most on each side", edge(1, 1, 2700, 2000, 3300, 2000), edge(2, 1, 2700, 6000, 3300, 6000), false, 0},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.what);
    give(a, {k.first});
    give(b, {k.second});
    constrained = k.first_constrained ? a : nullptr;
    // Each build starts from an empty list, otherwise the counts would add up from row to row.
    build_parallel_edge_pins(net_typ::firstNet());
    EXPECT_EQ(pair_count(), k.pairs);
    if (k.pairs == 1) {
      const pin_edge_typ* p = &edges()[a].front();
      const pin_edge_typ* q = &edges()[b].front();
      // The edges are passed in the opposite order to the lookups below: a pair is found whichever
      // edge comes first.
      EXPECT_EQ(find_parallel_edge_pin(q, p), parallel_edge_pins());
    }
  }
}

TEST_F(edge_pin_board, ARoutedWireGivesTheCellsAlongBothEdgesTheirCosts) {
  // The edges face each other over x 4000 to 8000 and share y 4000 to 8000. With cells of 2000
  // units these are rows 3 to 5, as y 8000 already belongs to row 5.
  give(a, {edge(3, 1, 4000, 2000, 4000, 8000)});
  give(b, {edge(4, 1, 8000, 4000, 8000, 10000)});
  build_parallel_edge_pins(net_typ::firstNet());
  const pin_edge_typ* p = &edges()[a].front();
  const pin_edge_typ* q = &edges()[b].front();
  gwire_typ w{};
  ASSERT_NE(attach_parallel_edge_pin(&w, p, q), nullptr);
  EXPECT_EQ(w.seg_pairs, parallel_edge_pins());
  int cell = 0;
  // The channel is vertical, so the cell returned is a row: the middle, y 6000, lies in row 4.
  ASSERT_TRUE(best_parallel_partner(p, 1, &cell));
  EXPECT_EQ(cell, 4);  // the middle of 4000..8000
  // North from cell (3, 2) to (3, 5), then east to (5, 5).
  gwire_shape_typ north{}, east{};
  // The direction numbers match the edge sides, 1 for north and 3 for east. Both shapes share the
  // corner cell (3, 5).
  north.begin_cell = gtile_grid.cellIndex(3, 2, 1), north.end_cell = gtile_grid.cellIndex(3, 5, 1), north.dir_word = 1;
  east.begin_cell = north.end_cell, east.end_cell = gtile_grid.cellIndex(5, 5, 1), east.dir_word = 3;
  north.next = &east;
  w.shapes = &north;
  struct c {
    bool from_start;
    int lo, hi, from_lo;
    int costs[4];  // rows 2 to 5; row 2 lies outside and keeps 77
  };
  // The cost is the distance in rows from one end of the shared range. With from_lo 0 it counts
  // from row 5, so row 3 costs 5 - 3 = 2; with from_lo 1 it counts from row 3, so row 5 costs 2.
  const c cases[] = {{true, 3, 5, 0, {77, 2, 1, 0}}, {false, 3, 5, 1, {77, 0, 1, 2}}};
  for (const c& k : cases) {
    SCOPED_TRACE(k.from_start);
    // The pairs are gone after the previous case was applied, so they are built anew.
    build_parallel_edge_pins(net_typ::firstNet());
    make_cost_edge_pins(find_parallel_edge_pin(p, q), &w, k.from_start);
    int lo = 0, hi = 0, from_lo = -1;
    // The outputs start with values that differ from the expected ones, so a call that leaves them
    // unset is noticed.
    bool along_x = true;
    ASSERT_TRUE(find_cost_edge_pin(q, &lo, &hi, &along_x, &from_lo));
    EXPECT_EQ(lo, k.lo);
    EXPECT_EQ(hi, k.hi);
    EXPECT_EQ(from_lo, k.from_lo);
    EXPECT_FALSE(along_x);
    gnet_typ g{};
    gterm_typ t{};
    gpin_typ pin{};
    gpin_shape_typ shapes[4]{};
    g.gterms = &t, t.gpins = &pin, pin.shapes = &shapes[0];
    g.gwires = &w;
    // Four pin shapes stand in column 2, rows 2 to 5, all tied to the first edge, while the range
    // above was looked up through the second: both edges share one set of costs.
    for (int i = 0; i < 4; ++i) {
      shapes[i].cell = gtile_grid.cellIndex(2, 2 + i, 1);
      shapes[i].value = 77;
      if (i + 1 < 4) shapes[i].next = &shapes[i + 1];
      shape_edges()[&shapes[i]] = p;
    }
    EXPECT_TRUE(apply_cost_edge_pins(&g));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shapes[i].value, k.costs[i]) << "row " << 2 + i;
    // Applying forgets the pairs and the costs.
    EXPECT_EQ(w.seg_pairs, nullptr);
    EXPECT_EQ(parallel_edge_pins(), nullptr);
    EXPECT_FALSE(find_cost_edge_pin(q, &lo, &hi, &along_x, &from_lo));
  }
}

}  // namespace
