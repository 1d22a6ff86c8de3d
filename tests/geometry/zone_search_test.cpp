#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/reader_state.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/zones/zone_internal.h"
#include "test_design.h"

namespace {

shape_typ* rect(int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  return create_rect_shape(nullptr, objKind, xlo, ylo, xhi, yhi, zlo, zhi);
}

std::vector<shape_typ*> drain(ZoneSearch* z) {
  std::vector<shape_typ*> out;
  while (shape_typ* s = z->next()) out.push_back(s);
  z->release();
  return out;
}

// -- the property test -----------------------------------------------------------------

// Every shape the test has zoned, in a vector with positions for removal.
struct live_set {
  std::vector<shape_typ*> shapes;
  std::unordered_map<shape_typ*, size_t> where;
  void add(shape_typ* s) {
    where[s] = shapes.size();
    shapes.push_back(s);
  }
  void remove(shape_typ* s) {
    size_t i = where[s];
    where[shapes.back()] = i;
    shapes[i] = shapes.back();
    shapes.pop_back();
    where.erase(s);
  }
};

bool in_index(const shape_typ* s, const ZoneIndex* z) {
  return zone_index_for_kind(s->objKind()) == z || (s->objKind() == OBJ_REGION && z == route_zone_index());
}

// Layer pairs: a shape with a net-capable owner (or a keepout) also sits in
// the cells of a neighbouring layer linked towards it.
bool entered_on(const shape_typ* s, int layer) {
  if (layer >= s->zlo && layer <= s->zhi) return true;
  if (!tandem_pair_flag || s->objKind() == OBJ_PROBE) return false;
  bool qualifies = s->objKind() == OBJ_KEEPOUT || ((s->objKind() == OBJ_WIRE || s->objKind() == OBJ_TERM) && s->p_object);
  if (!qualifies) return false;
  if (layer == s->zlo - 1) return layer_record(s->zlo)->link_below;
  if (layer == s->zhi + 1) return layer_record(s->zhi)->link_above;
  return false;
}

// The first layer of the search on which the shape is handed out; 0 when none.
int first_layer_met(const shape_typ* s, int first, int last, bool off_layer) {
  for (int l = first; l <= last; ++l)
    if (off_layer ? entered_on(s, l) : (l >= s->zlo && l <= s->zhi)) return l;
  return 0;
}

bool is_via_shape(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->p_object && s->term()->node() == VIA;
}

struct query {
  int32_t xlo, ylo, xhi, yhi;
  int first, last;
  int objKind;
  bool off_layer;
  ZoneIndex* index;
};

// The cell and entry where a walk meets the shape first, for checking the
// order of the results: layer, cell index, entry coordinate (coordinates
// below the query's entry-axis low count as that low, floored).
std::tuple<int, int64_t, int64_t> first_meeting(const shape_typ* s, const query& q) {
  int layer = first_layer_met(s, q.first, q.last, q.off_layer);
  box_typ row;
  q.index->rowBox(layer, row);
  const int32_t size = q.index->cellSize(layer);
  const int o = layer_record(layer)->direction == LAYER_VERTICAL ? 1 : 2;
  const int32_t split_lo = o == 1 ? row.xlo : row.ylo;
  const int32_t q_split = o == 1 ? q.xlo : q.ylo;
  const int32_t q_entry = o == 1 ? q.ylo : q.xlo;
  int64_t first_cell = floor_div(static_cast<int64_t>(std::max(q_split, split_lo)) - split_lo, size);
  int64_t shape_cell = floor_div(static_cast<int64_t>(split_low(s, o)) - split_lo, size);
  int64_t key = std::max(floor_to(entry_low(s, o), size), floor_to(q_entry, size));
  return {layer, std::max(first_cell, shape_cell), key};
}

std::vector<shape_typ*> brute_force(const live_set& live, const query& q, bool filter) {
  std::vector<shape_typ*> out;
  box_typ b(q.xlo, q.ylo, q.xhi, q.yhi);
  for (shape_typ* s : live.shapes) {
    if (!in_index(s, q.index) || !s->meets(b)) continue;
    if (!first_layer_met(s, q.first, q.last, q.off_layer)) continue;
    if (filter && q.objKind > 0 && s->objKind() != q.objKind) continue;
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void expect_same(std::vector<shape_typ*> got, const std::vector<shape_typ*>& expected, const char* what) {
  std::vector<shape_typ*> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << what << ": a shape twice";
  ASSERT_EQ(sorted.size(), expected.size()) << what;
  ASSERT_TRUE(sorted == expected) << what;
}

void expect_walk_order(const std::vector<shape_typ*>& got, const query& q, const char* what) {
  for (size_t i = 1; i < got.size(); ++i)
    ASSERT_LE(first_meeting(got[i - 1], q), first_meeting(got[i], q)) << what << " at result " << i;
}

class property_run {
 public:
  explicit property_run(uint32_t seed) : rng(seed) {
    via.setNode(VIA);
    pin.setNode(PIN);
  }

  int32_t uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

  // A board-like mix: mostly wire segments, vias through several layers,
  // pads, keepouts, a few large regions, components, markers and probes.
  shape_typ* make_shape() {
    int32_t x = uniform(-5000, kTestBoard + 5000), y = uniform(-5000, kTestBoard + 5000);
    int layer = uniform(1, kTestLayers);
    double pick = std::uniform_real_distribution<double>(0, 1)(rng);
    shape_typ* s;
    if (pick < 0.62) {
      int32_t len = chance(0.05) ? uniform(20000, 300000) : uniform(0, 6000);
      int d = uniform(0, 7);
      const int32_t dx[] = {len, -len, 0, 0, len, -len, len, len / 2};
      const int32_t dy[] = {0, 0, len, -len, len, len, -len, len};
      s = create_path_shape(nullptr, OBJ_WIRE, x, y, x + dx[d], y + dy[d], uniform(10, 200), 0, layer);
    } else if (pick < 0.72) {
      int lo = uniform(1, kTestLayers), hi = uniform(lo, kTestLayers);
      int32_t r = uniform(50, 300);
      s = create_rect_shape(&via, OBJ_TERM, x - r, y - r, x + r, y + r, lo, hi);
    } else if (pick < 0.82) {
      s = create_rect_shape(&pin, OBJ_TERM, x, y, x + uniform(50, 2000), y + uniform(50, 2000), layer, layer);
    } else if (pick < 0.88) {
      int lo = uniform(1, kTestLayers);
      s = rect(OBJ_KEEPOUT, x, y, x + uniform(100, chance(0.2) ? 200000 : 20000), y + uniform(100, 20000), lo,
               uniform(lo, kTestLayers));
    } else if (pick < 0.91) {
      s = rect(OBJ_REGION, x, y, x + uniform(1000, 150000), y + uniform(1000, 150000), layer, layer);
    } else if (pick < 0.95) {
      s = rect(OBJ_COMPONENT, x, y, x + uniform(1000, 40000), y + uniform(1000, 40000), 1, kTestLayers);
    } else if (pick < 0.98) {
      s = rect(OBJ_MARKER, x, y, x + uniform(0, 3000), y + uniform(0, 3000), layer, layer);
    } else {
      s = rect(OBJ_PROBE, x, y, x + uniform(0, 8000), y + uniform(0, 8000), layer, layer);
    }
    return s;
  }

  query make_query() {
    query q;
    int32_t cx = uniform(-30000, kTestBoard + 30000), cy = uniform(-30000, kTestBoard + 30000);
    double pick = std::uniform_real_distribution<double>(0, 1)(rng);
    int32_t w = pick < 0.6 ? uniform(0, 3000) : pick < 0.93 ? uniform(0, 60000) : uniform(0, 1100000);
    int32_t h = pick < 0.6 ? uniform(0, 3000) : pick < 0.93 ? uniform(0, 60000) : uniform(0, 1100000);
    q.xlo = cx - w / 2, q.xhi = cx + w / 2, q.ylo = cy - h / 2, q.yhi = cy + h / 2;
    q.first = uniform(1, kTestLayers);
    q.last = chance(0.5) ? q.first : uniform(q.first, kTestLayers);
    const int kinds[] = {OBJ_WIRE, OBJ_TERM, OBJ_KEEPOUT, OBJ_REGION, OBJ_COMPONENT, OBJ_MARKER, OBJ_PROBE};
    q.index = zone_index_for_kind(kinds[uniform(0, 6)]);
    if (chance(0.3)) q.index = route_zone_index();
    q.objKind = chance(0.7) ? 0 : kinds[uniform(0, 6)];
    q.off_layer = chance(0.5);
    return q;
  }

  // Shapes that meet the query box only on its edges and corners, with
  // twins one unit outside: a search must return the first and never the
  // second, so that "beyond" tests of the walk cannot slip by one.
  std::vector<shape_typ*> edge_shapes(const query& q) {
    int kind = OBJ_WIRE;
    for (int k : {OBJ_WIRE, OBJ_REGION, OBJ_COMPONENT, OBJ_MARKER, OBJ_PROBE})
      if (zone_index_for_kind(k) == q.index) kind = k;
    const int32_t my = q.ylo + (q.yhi - q.ylo) / 2, mx = q.xlo + (q.xhi - q.xlo) / 2;
    std::vector<shape_typ*> out;
    for (int32_t gap : {0, 1}) {
      auto add = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
        out.push_back(rect(kind, xlo, ylo, xhi, yhi, q.first, q.first));
      };
      add(q.xlo - 60 - gap, my, q.xlo - gap, my + 10);  // left
      add(q.xhi + gap, my, q.xhi + 60 + gap, my + 10);  // right
      add(mx, q.ylo - 60 - gap, mx + 10, q.ylo - gap);  // below
      add(mx, q.yhi + gap, mx + 10, q.yhi + 60 + gap);  // above
      add(q.xhi + gap, q.yhi + gap, q.xhi + 5 + gap, q.yhi + 5 + gap);  // upper right corner
      add(q.xlo - gap, q.ylo - gap, q.xlo - gap, q.ylo - gap);          // a point on the lower left corner
    }
    return out;
  }

  void check_query(const query& q) {
    std::vector<shape_typ*> edge = edge_shapes(q);
    for (shape_typ* s : edge) zone(s);
    check_query_modes(q);
    for (shape_typ* s : edge) {
      unzone(s);
      delete_shape(s);
    }
  }

  // Every search mode over one query, each against the brute force.
  void check_query_modes(const query& q) {
    const std::vector<shape_typ*> all = brute_force(live, q, false);
    const std::vector<shape_typ*> filtered = brute_force(live, q, true);
    for (int mode = -1; mode <= 4; ++mode) {
      SCOPED_TRACE(mode);
      if (mode == 2 || mode == 3) next_visit_stamp(1);  // these modes trust the stamp
      std::vector<shape_typ*> got =
          drain(zone_search_begin(q.xlo, q.ylo, q.xhi, q.yhi, q.first, q.last, mode, q.objKind, q.off_layer, q.index));
      expect_same(got, filtered, "box search");
      if (q.objKind == 0) expect_walk_order(got, q, "box search");
      if (testing::Test::HasFatalFailure()) return;
    }
    // Plain stepping on the first layer only.
    next_visit_stamp(1);
    ZoneSearch* z = zone_search_begin(q.xlo, q.ylo, q.xhi, q.yhi, q.first, q.first, 3, 0, true, q.index);
    std::vector<shape_typ*> plain;
    while (shape_typ* s = z->nextInBox()) plain.push_back(s);
    z->release();
    query one = q;
    one.last = q.first;
    one.off_layer = true;  // plain stepping has no layer test
    expect_same(plain, brute_force(live, one, false), "plain stepping");
    if (q.index == route_zone_index()) check_layer_classes(q);
    (void)all;
  }

  void check_layer_classes(const query& q) {
    for (int cls = 1; cls <= 2; ++cls) {
      int32_t threshold = chance(0.5) ? 0 : uniform(0, 3000);
      std::vector<shape_typ*> got = drain(zone_search_by_layer_class(q.xlo, q.ylo, q.xhi, q.yhi, q.first, threshold, cls));
      std::vector<shape_typ*> expected;
      box_typ b(q.xlo, q.ylo, q.xhi, q.yhi);
      for (shape_typ* s : live.shapes) {
        if (!in_index(s, route_zone_index()) || !s->meets(b) || q.first < s->zlo || q.first > s->zhi) continue;
        bool single = s->zlo == s->zhi && !is_via_shape(s);
        if (single != (cls == 1)) continue;
        if (s->xhi - s->xlo < threshold && s->yhi - s->ylo < threshold) continue;
        expected.push_back(s);
      }
      std::sort(expected.begin(), expected.end());
      expect_same(got, expected, cls == 1 ? "single-layer class" : "multi-layer class");
    }
  }

  void check_diamond() {
    int32_t x = uniform(-10000, kTestBoard + 10000), y = uniform(-10000, kTestBoard + 10000);
    int32_t c = chance(0.8) ? uniform(0, 8000) : uniform(0, 200000);
    int32_t d = chance(0.8) ? uniform(0, 8000) : uniform(0, 200000);
    int first = uniform(1, kTestLayers), last = uniform(first, kTestLayers);
    const int kinds[] = {OBJ_WIRE, OBJ_REGION, OBJ_COMPONENT};
    ZoneIndex* index = zone_index_for_kind(kinds[uniform(0, 2)]);
    int mode = uniform(0, 2);
    if (mode == 2) next_visit_stamp(1);
    std::vector<shape_typ*> got = drain(diamond_search_around_point(x, y, c, d, first, last, mode, 0, false, index));
    int64_t alo = static_cast<int64_t>(y) - x - c, ahi = static_cast<int64_t>(y) - x + c;
    int64_t blo = static_cast<int64_t>(x) + y - d, bhi = static_cast<int64_t>(x) + y + d;
    box_typ bb(static_cast<int32_t>(floor_div(blo - ahi, 2)), static_cast<int32_t>(floor_div(alo + blo, 2)),
               static_cast<int32_t>(-floor_div(alo - bhi, 2)), static_cast<int32_t>(-floor_div(-ahi - bhi, 2)));
    std::vector<shape_typ*> expected;
    for (shape_typ* s : live.shapes) {
      if (!in_index(s, index) || !s->meets(bb) || s->zhi < first || s->zlo > last) continue;
      if (static_cast<int64_t>(s->yhi) - s->xlo < alo || static_cast<int64_t>(s->ylo) - s->xhi > ahi ||
          static_cast<int64_t>(s->xhi) + s->yhi < blo || static_cast<int64_t>(s->xlo) + s->ylo > bhi)
        continue;
      expected.push_back(s);
    }
    std::sort(expected.begin(), expected.end());
    expect_same(got, expected, "diamond search");
  }

  void zone(shape_typ* s) {
    zone_add_shape(s);
    live.add(s);
  }
  void unzone(shape_typ* s) {
    unzone_shape(s);
    live.remove(s);
  }

  std::mt19937 rng;
  live_set live;
  term_typ via, pin;
};

TEST(ZoneSearchProperty, EverySearchMatchesABruteForceScan) {
  use_test_design();
  const long long route_toads = route_zone_index()->liveToads();
  // Layer pairs put some shapes in the cells of a neighbouring layer too.
  tandem_pair_flag = true;
  layer_record(2)->link_above = true;
  layer_record(4)->link_below = true;
  layer_record(5)->link_above = true;
  property_run run(1234567);
  std::vector<shape_typ*> all;
  constexpr int kShapes = 100000;
  for (int i = 0; i < kShapes; ++i) {
    all.push_back(run.make_shape());
    run.zone(all.back());
  }
  auto batch = [&](int queries, int diamonds) {
    for (int i = 0; i < queries && !HasFatalFailure(); ++i) run.check_query(run.make_query());
    for (int i = 0; i < diamonds && !HasFatalFailure(); ++i) run.check_diamond();
  };
  batch(40, 40);
  ASSERT_FALSE(HasFatalFailure());

  // Move a third of them, some off the board (the rows grow).
  for (int i = 0; i < kShapes / 3; ++i) {
    shape_typ* s = all[static_cast<size_t>(run.uniform(0, kShapes - 1))];
    if (!run.live.where.count(s)) continue;
    run.unzone(s);
    s->move(run.uniform(-60000, 60000), run.uniform(-60000, 60000));
    run.zone(s);
  }
  batch(40, 40);
  ASSERT_FALSE(HasFatalFailure());

  // The visit stamp wraps to 1 in the middle of the searches while some
  // shapes are out of the index; they come back with stamps of the old run.
  std::vector<shape_typ*> out_during_wrap;
  for (int i = 0; i < 3000; ++i) {
    shape_typ* s = run.live.shapes[static_cast<size_t>(run.uniform(0, static_cast<int32_t>(run.live.shapes.size()) - 1))];
    s->stamp = run.uniform(1, 300);
    run.unzone(s);
    out_during_wrap.push_back(s);
  }
  visit_stamp = INT32_MAX - 5;
  batch(10, 5);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_LT(visit_stamp, 1000);  // it wrapped
  // The counter now passes the values those old stamps hold.
  for (shape_typ* s : out_during_wrap) run.zone(s);
  batch(30, 10);
  ASSERT_FALSE(HasFatalFailure());

  // Half of them leave.
  for (int i = 0; i < kShapes / 2; ++i) run.unzone(run.live.shapes[static_cast<size_t>(run.uniform(0, static_cast<int32_t>(run.live.shapes.size()) - 1))]);
  batch(40, 40);
  ASSERT_FALSE(HasFatalFailure());

  EXPECT_EQ(route_zone_index()->checkAll(), 0);
  while (!run.live.shapes.empty()) run.unzone(run.live.shapes.back());
  EXPECT_EQ(route_zone_index()->liveToads(), route_toads);
  EXPECT_EQ(route_zone_index()->entriesInUse(), 0);
  for (ZoneIndex* z : {place_zone_index(), region_zone_index(), marker_zone_index()}) EXPECT_EQ(z->liveToads(), 0);
  for (shape_typ* s : all) delete_shape(s);
  clear_probe_zone();
  tandem_pair_flag = false;
  for (int l = 1; l <= kTestLayers; ++l) layer_record(l)->link_above = layer_record(l)->link_below = false;
}

// Many probes across several cells in one search: the seen-set must recycle
// only nodes of shapes the search cannot meet again.
TEST(ZoneSearch, ManyShapesAcrossCellsComeOnce) {
  use_test_design();
  // Keepouts also sit on the layer above theirs.
  tandem_pair_flag = true;
  layer_record(1)->link_above = layer_record(2)->link_above = true;
  std::mt19937 rng(99);
  std::vector<shape_typ*> shapes;
  for (int i = 0; i < 20000; ++i) {
    int32_t x = static_cast<int32_t>(rng() % 200000), y = static_cast<int32_t>(rng() % 200000);
    int kind = i % 2 ? OBJ_PROBE : OBJ_KEEPOUT;
    int layer = 1 + static_cast<int>(rng() % 2);
    shapes.push_back(rect(kind, x, y, x + 9000, y + 9000, layer, layer));
    zone_add_shape(shapes.back());
  }
  for (int kind : {OBJ_PROBE, OBJ_KEEPOUT}) {
    for (bool off_layer : {false, true}) {
      std::vector<shape_typ*> got =
          drain(zone_search_begin(0, 0, 210000, 210000, 1, 3, 0, 0, off_layer, zone_index_for_kind(kind)));
      std::sort(got.begin(), got.end());
      EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << kind;
      EXPECT_EQ(got.size(), 10000u) << kind;
    }
  }
  for (shape_typ* s : shapes) {
    unzone_shape(s);
    delete_shape(s);
  }
  tandem_pair_flag = false;
  layer_record(1)->link_above = layer_record(2)->link_above = false;
  clear_probe_zone();
}

// A cell with a few entries and one with many (where the walk's start is
// narrowed by the entries' spacing) hand out what a scan finds, for boxes
// whose sides lie on, just below and just above the cells' borders.  On
// layer 1 the cells are vertical strips, entries keyed by y.
TEST(ZoneSearch, FewAndManyEntriesMatchAScanAtCellBorders) {
  use_test_design();
  constexpr int32_t S = kTestZone;
  std::vector<shape_typ*> shapes;
  // Cell 0: three entries, far apart.
  for (int32_t e : {2, 9, 30}) shapes.push_back(rect(OBJ_KEEPOUT, 100, e * S + 10, 300, e * S + 50, 1, 1));
  // Cell 1: forty entries in a run, a gap, and a few more; some shapes span
  // two entries.
  for (int32_t e = 0; e < 40; ++e)
    shapes.push_back(rect(OBJ_KEEPOUT, S + 100, e * S + (e % 3) * 100, S + 300, e * S + (e % 5 ? 200 : S + 200), 1, 1));
  for (int32_t e : {60, 61, 75}) shapes.push_back(rect(OBJ_KEEPOUT, S + 500, e * S + S - 1, S + 600, e * S + S - 1, 1, 1));
  for (shape_typ* s : shapes) zone_add_shape(s);
  std::vector<int32_t> edges;
  for (int32_t e : {0, 1, 2, 3, 9, 10, 20, 30, 39, 40, 41, 60, 61, 62, 75, 76})
    for (int32_t side : {-1, 0, 1}) edges.push_back(e * S + side);
  for (int32_t x : {0, S - 1, S, S + 1}) {
    for (int32_t lo : edges) {
      for (int32_t span : {0, 1, S - 1, S, 5 * S}) {
        const int32_t xlo = x, xhi = x + (span ? S : 0), ylo = lo, yhi = lo + span;
        std::vector<shape_typ*> got = drain(zone_search_begin(xlo, ylo, xhi, yhi, 1, 1, 0, 0, false, route_zone_index()));
        std::vector<shape_typ*> expected;
        const box_typ b(xlo, ylo, xhi, yhi);
        for (shape_typ* s : shapes)
          if (s->meets(b)) expected.push_back(s);
        std::sort(expected.begin(), expected.end());
        expect_same(got, expected, "box");
        if (HasFatalFailure()) {
          ADD_FAILURE() << xlo << "," << ylo << " " << xhi << "," << yhi;
          return;
        }
      }
    }
  }
  for (shape_typ* s : shapes) {
    unzone_shape(s);
    delete_shape(s);
  }
}

// -- single behaviours ------------------------------------------------------------------

// Within an entry the walk follows the entry's list, the toad pushed last
// first, whatever kind of toad (the shape's own, or passing from an earlier
// entry) and wherever its shape begins; the history of zoning decides.  On
// layer 1 the cells are vertical strips 4096 wide, entries keyed by y.
TEST(ZoneSearch, WithinAnEntryTheLastPushedComesFirst) {
  use_test_design();
  struct shape_box {
    int32_t xlo, ylo, xhi, yhi;
  };
  const shape_box boxes[] = {
      {100, 0, 200, 10000},       // 0: own entry 0 of cell 0, passing through 4096 and 8192
      {300, 4200, 400, 4300},     // 1: own entry 4096 of cell 0
      {500, 4100, 600, 4200},     // 2: own entry 4096 of cell 0
      {3000, 8200, 5000, 8300},   // 3: begins in cell 0; own entry 8192 of cells 0 and 1
      {5000, 8300, 5100, 8400},   // 4: own entry 8192 of cell 1
      {6000, 4100, 6100, 4200},   // 5: own entry 4096 of cell 1
      {4200, 100, 4300, 9000},    // 6: own entry 0 of cell 1, passing through 4096 and 8192
      {4400, 4500, 4500, 4600},   // 7: own entry 4096 of cell 1
      {3000, 4150, 4500, 4250},   // 8: begins in cell 0; own entry 4096 of cells 0 and 1
      {3500, 1000, 4600, 5000},   // 9: begins in cell 0; own entry 0, passing through 4096 of cell 1
  };
  struct walk_case {
    const char* what;
    std::vector<int> zoned;  // in this order
    int32_t qxlo, qylo, qxhi, qyhi;
    std::vector<int> expected;
  };
  const walk_case cases[] = {
      {"own and passing toads, passing pushed first", {0, 1, 2}, 0, 4150, 1000, 4250, {2, 1, 0}},
      {"own and passing toads, passing pushed between", {1, 0, 2}, 0, 4150, 1000, 4250, {2, 0, 1}},
      {"a later entry: shapes from this cell and an earlier one", {5, 3, 4}, 4096, 4096, 8000, 8500, {5, 4, 3}},
      {"a later entry, the other history", {5, 4, 3}, 4096, 4096, 8000, 8500, {5, 3, 4}},
      {"a later cell's first entry: own and passing toads", {6, 7}, 0, 4400, 8000, 4700, {7, 6}},
      {"a later cell's first entry, the other history", {7, 6}, 0, 4400, 8000, 4700, {6, 7}},
      // A walk that starts in cell 1 takes every toad of its first entry:
      // own and passing, of shapes from this cell and from cell 0.
      {"all four kinds of toad in one entry", {9, 5, 8, 6, 7}, 4096, 4096, 8000, 4700, {7, 6, 8, 5, 9}},
      {"all four kinds, the other history", {7, 8, 9, 5, 6}, 4096, 4096, 8000, 4700, {6, 5, 9, 8, 7}},
      {"three kinds, one of them pushed twice running", {8, 5, 7, 6}, 4096, 4096, 8000, 4700, {6, 7, 5, 8}},
  };
  std::vector<shape_typ*> shapes;
  for (const shape_box& b : boxes) shapes.push_back(rect(OBJ_KEEPOUT, b.xlo, b.ylo, b.xhi, b.yhi, 1, 1));
  for (const walk_case& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneIndex index("order");
    index.build(1, 0, 0, kTestBoard, kTestBoard, kTestLayers);
    for (int i : c.zoned) index.update(shapes[static_cast<size_t>(i)], true);
    std::vector<shape_typ*> expected;
    for (int i : c.expected) expected.push_back(shapes[static_cast<size_t>(i)]);
    for (int mode : {0, 1}) {
      std::vector<shape_typ*> got = drain(zone_search_begin(c.qxlo, c.qylo, c.qxhi, c.qyhi, 1, 1, mode, 0, true, &index));
      EXPECT_EQ(got, expected) << "mode " << mode;
    }
  }
  for (shape_typ* s : shapes) delete_shape(s);
  // An entry that gives more shapes than an insertion sort is worth: forty,
  // the shape's own toads and passing ones zoned alternately, come out in
  // falling push order all the same.
  ZoneIndex index("many");
  index.build(1, 0, 0, kTestBoard, kTestBoard, kTestLayers);
  std::vector<shape_typ*> many;
  for (int i = 0; i < 40; ++i) {
    const int32_t x = 100 + 90 * i;
    many.push_back(i % 2 ? rect(OBJ_KEEPOUT, x, 4150, x + 50, 4200, 1, 1)    // own entry 4096
                         : rect(OBJ_KEEPOUT, x, 0, x + 50, 10000, 1, 1));  // passing through it
    index.update(many.back(), true);
  }
  const std::vector<shape_typ*> expected(many.rbegin(), many.rend());
  for (int mode : {0, 1})
    EXPECT_EQ(drain(zone_search_begin(0, 4150, 4000, 4250, 1, 1, mode, 0, true, &index)), expected) << "mode " << mode;
  for (shape_typ* s : many) {
    index.update(s, false);
    delete_shape(s);
  }
  // The same with all four kinds of toad in a later cell's first entry:
  // one shape of each kind first, which makes the entries, then sixty in
  // no pattern, some kinds several times running and one kind left out of
  // a stretch. Each kind's own list falls, and the walk must interleave
  // all four into one falling push order.
  ZoneIndex four("four");
  four.build(1, 0, 0, kTestBoard, kTestBoard, kTestLayers);
  std::vector<shape_typ*> mixed;
  std::mt19937 rng(5);
  for (int i = 0; i < 64; ++i) {
    const int32_t d = 10 * i;
    const int kind = i < 4 ? i : i >= 24 && i < 34 ? 1 + static_cast<int>(rng() % 3) : static_cast<int>(rng() % 4);
    const shape_box b = kind == 0   ? shape_box{4400 + d, 4500, 4450 + d, 4600}  // own entry, this cell
                        : kind == 1 ? shape_box{3000, 4150, 4500 + d, 4250}      // own entry, from cell 0
                        : kind == 2 ? shape_box{4200 + d, 100, 4300 + d, 9000}   // passing, this cell
                                    : shape_box{3500, 1000, 4600 + d, 5000};     // passing, from cell 0
    mixed.push_back(rect(OBJ_KEEPOUT, b.xlo, b.ylo, b.xhi, b.yhi, 1, 1));
    four.update(mixed.back(), true);
  }
  const std::vector<shape_typ*> falling(mixed.rbegin(), mixed.rend());
  for (int mode : {0, 1})
    EXPECT_EQ(drain(zone_search_begin(4096, 4096, 8000, 4700, 1, 1, mode, 0, true, &four)), falling) << "mode " << mode;
  for (shape_typ* s : mixed) {
    four.update(s, false);
    delete_shape(s);
  }
}

// Changing the index under a walk: shapes zoned meanwhile may or may not be
// met, but every shape that was there and stays is met once.  The common
// case is taking out each shape as it is handed out; taking one out can
// delete the very entry the walk is in.
TEST(ZoneSearch, TheIndexChangingUnderTheWalk) {
  use_test_design();
  std::mt19937 rng(77);
  auto uniform = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ZoneIndex index("changing");
    index.build(1, 0, 0, kTestBoard, kTestBoard, kTestLayers);
    std::vector<shape_typ*> shapes;
    for (int i = 0; i < 3000; ++i) {
      int32_t x = uniform(0, 60000), y = uniform(0, 60000);
      int lo = uniform(1, 3);
      shapes.push_back(rect(OBJ_KEEPOUT, x, y, x + uniform(0, round % 2 ? 20000 : 3000), y + uniform(0, 3000), lo,
                            uniform(lo, 3)));
      index.update(shapes.back(), true);
    }
    const int32_t qxlo = uniform(0, 20000), qylo = uniform(0, 20000);
    const box_typ query(qxlo, qylo, qxlo + 30000, qylo + 30000);
    std::vector<shape_typ*> expected;
    for (shape_typ* s : shapes)
      if (s->meets(query)) expected.push_back(s);
    std::sort(expected.begin(), expected.end());
    const bool take_out = round < 4;
    std::vector<shape_typ*> got, added;
    // Taking out the entry a walk is in can send it back to an earlier one:
    // only the stamps of mode 1 still know every shape met.
    const int mode = take_out || round % 2 ? 1 : 0;
    ZoneSearch* z = zone_search_begin(query.xlo, query.ylo, query.xhi, query.yhi, 1, 3, mode, 0, true, &index);
    while (shape_typ* s = z->next()) {
      got.push_back(s);
      if (take_out) {
        EXPECT_TRUE(index.update(s, false));
      } else {
        // Zone a new shape near the one handed out, into the cells walked.
        added.push_back(rect(OBJ_KEEPOUT, s->xlo, s->ylo, s->xlo + uniform(0, 9000), s->ylo + uniform(0, 9000), 1, 3));
        index.update(added.back(), true);
      }
    }
    z->release();
    std::vector<shape_typ*> original;
    for (shape_typ* s : got)
      if (std::find(added.begin(), added.end(), s) == added.end()) original.push_back(s);
    std::sort(original.begin(), original.end());
    ASSERT_TRUE(std::adjacent_find(original.begin(), original.end()) == original.end()) << "a shape twice";
    EXPECT_EQ(original, expected);
    EXPECT_EQ(index.checkAll(), 0);
    for (shape_typ* s : shapes) index.update(s, false);
    for (shape_typ* s : added) index.update(s, false);
    EXPECT_EQ(index.liveToads(), 0);
    for (shape_typ* s : shapes) delete_shape(s);
    for (shape_typ* s : added) delete_shape(s);
  }
}

// A new generation empties the index under a walk: the walk ends.
TEST(ZoneSearch, ANewGenerationEndsAWalk) {
  use_test_design();
  std::vector<shape_typ*> probes;
  for (int i = 0; i < 50; ++i) {
    probes.push_back(rect(OBJ_PROBE, 1000 + i * 300, 1000, 1200 + i * 300, 9000, 2, 2));
    zone_add_shape(probes.back());
  }
  ZoneSearch* z = zone_search_begin(0, 0, 20000, 20000, 2, 2, 1, 0, true, probe_zone_index());
  ASSERT_NE(z->next(), nullptr);
  clear_probe_zone();
  EXPECT_EQ(z->next(), nullptr);
  z->release();
  for (shape_typ* s : probes) delete_shape(s);
}

TEST(ZoneSearch, AShapeInSeveralCellsAndLayersComesOnce) {
  use_test_design();
  // Crosses cell boundaries on the x-split and the y-split layers alike.
  shape_typ* s = rect(OBJ_KEEPOUT, 4000, 4000, 13000, 13000, 2, 4);
  zone_add_shape(s);
  for (int mode = 0; mode <= 6; ++mode) {
    next_visit_stamp(1);
    ZoneSearch* z = mode >= 5 ? zone_search_by_layer_class(0, 0, 20000, 20000, 3, 0, mode - 4)
                              : zone_search_begin(0, 0, 20000, 20000, 1, kTestLayers, mode, 0, true, route_zone_index());
    std::vector<shape_typ*> got = drain(z);
    EXPECT_EQ(got, (mode == 5 ? std::vector<shape_typ*>{} : std::vector<shape_typ*>{s})) << mode;
  }
  unzone_shape(s);
  delete_shape(s);
}

// The seen set keeps a search's first shapes in a short array and moves to
// its table when they outgrow it: around that size, and far past it, every
// shape offered on each of its layers comes out once, and the next search
// on the same record remembers none of them.
TEST(ZoneSearch, EachShapeComesOnceHoweverManyASearchMeets) {
  use_test_design();
  for (int count : {1, 31, 32, 33, 34, 64, 200}) {
    std::vector<shape_typ*> shapes;
    for (int i = 0; i < count; ++i) {
      shapes.push_back(rect(OBJ_KEEPOUT, 1000, i * 40, 10000 + i, i * 40 + 30, 1, 3));
      zone_add_shape(shapes.back());
    }
    std::vector<shape_typ*> expected = shapes;
    std::sort(expected.begin(), expected.end());
    for (int mode : {0, 2, 4}) {
      for (int round = 0; round < 2; ++round) {
        std::vector<shape_typ*> got =
            drain(zone_search_begin(0, 0, 12000, count * 40, 1, 3, mode, 0, false, route_zone_index()));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "count " << count << " mode " << mode << " round " << round;
      }
    }
    for (shape_typ* s : shapes) {
      unzone_shape(s);
      delete_shape(s);
    }
  }
}

TEST(ZoneSearch, ModeOneTakesANewStampModeThreeDoesNot) {
  use_test_design();
  shape_typ* s = rect(OBJ_KEEPOUT, 100, 100, 200, 200, 1, 1);
  zone_add_shape(s);
  next_visit_stamp(1);
  s->stamp = visit_stamp;  // met by an earlier search of this stamp
  EXPECT_TRUE(drain(zone_search_box(0, 0, 300, 300, 1, 3, 0)).empty());
  EXPECT_TRUE(drain(zone_search_box(0, 0, 300, 300, 1, 2, 0)).empty());
  EXPECT_EQ(drain(zone_search_box(0, 0, 300, 300, 1, 1, 0)).size(), 1u);
  EXPECT_EQ(drain(zone_search_box(0, 0, 300, 300, 1, 0, 0)).size(), 1u);
  unzone_shape(s);
  delete_shape(s);
}

TEST(ZoneSearch, AroundAShapeNeverReturnsItself) {
  use_test_design();
  shape_typ* s = rect(OBJ_KEEPOUT, 1000, 1000, 1100, 1100, 1, 1);
  shape_typ* n = rect(OBJ_KEEPOUT, 1150, 1000, 1200, 1100, 1, 1);
  zone_add_shape(s);
  zone_add_shape(n);
  for (int mode = -1; mode <= 4; ++mode) {
    if (mode == 2) next_visit_stamp(1);
    EXPECT_EQ(drain(zone_search_around_shape(s, 100, mode, OBJ_KEEPOUT)), std::vector<shape_typ*>{n}) << mode;
  }
  // Modes 5 and 6 exclude nothing.
  std::vector<shape_typ*> both = drain(zone_search_around_record(s, 100, 5, 0, false, route_zone_index()));
  EXPECT_EQ(both.size(), 2u);
  EXPECT_EQ(drain(zone_search_around_box(s, 100, 1, 1, OBJ_KEEPOUT)), std::vector<shape_typ*>{n});
  EXPECT_EQ(drain(zone_search_around_box_record(s, 100, 1, 1, OBJ_KEEPOUT)), std::vector<shape_typ*>{n});
  for (shape_typ* x : {s, n}) {
    unzone_shape(x);
    delete_shape(x);
  }
}

TEST(ZoneSearch, OffLayerShapesOnlyWhenAsked) {
  use_test_design();
  net_typ net;
  wire_typ wire;
  wire.net_ = &net;
  layer_record(3)->link_below = true;
  tandem_pair_flag = true;
  shape_typ* w = create_path_shape(&wire, OBJ_WIRE, 30000, 30000, 30000, 32000, 20, 0, 3);
  zone_add_shape(w);
  EXPECT_TRUE(drain(zone_search_begin(29000, 31000, 31000, 31000, 2, 2, 0, 0, false, route_zone_index())).empty());
  EXPECT_EQ(drain(zone_search_box(29000, 31000, 31000, 31000, 2, 0, 0)), std::vector<shape_typ*>{w});
  // Over layers 2 to 4 with the flag on it still comes once.
  EXPECT_EQ(drain(zone_search_begin(29000, 31000, 31000, 31000, 1, 4, 0, 0, true, route_zone_index())).size(), 1u);
  unzone_shape(w);
  tandem_pair_flag = false;
  layer_record(3)->link_below = false;
  delete_shape(w);
}

TEST(ZoneSearch, LayerClassesAndSizeThreshold) {
  use_test_design();
  term_typ via;
  via.setNode(VIA);
  shape_typ* single = rect(OBJ_KEEPOUT, 0, 0, 100, 100, 1, 1);
  shape_typ* tiny = rect(OBJ_KEEPOUT, 0, 0, 5, 5, 1, 1);
  shape_typ* multi = rect(OBJ_KEEPOUT, 0, 0, 100, 100, 1, 3);
  shape_typ* via_pad = create_rect_shape(&via, OBJ_TERM, 0, 0, 100, 100, 1, 1);
  for (shape_typ* s : {single, tiny, multi, via_pad}) zone_add_shape(s);
  auto sorted = [](std::vector<shape_typ*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(drain(zone_search_by_layer_class(0, 0, 10, 10, 1, 10, 1))), sorted({single}));
  EXPECT_EQ(sorted(drain(zone_search_by_layer_class(0, 0, 10, 10, 1, 0, 1))), sorted({single, tiny}));
  EXPECT_EQ(sorted(drain(zone_search_by_layer_class(0, 0, 10, 10, 1, 10, 2))), sorted({multi, via_pad}));
  for (shape_typ* s : {single, tiny, multi, via_pad}) {
    unzone_shape(s);
    delete_shape(s);
  }
}

// A shape out of the index while the stamp wraps keeps an old stamp; coming
// back it must not be taken for one already met.
TEST(ZoneSearch, StampWrapLeavesNoStaleStamp) {
  use_test_design();
  shape_typ* kept = rect(OBJ_KEEPOUT, 500, 500, 600, 600, 1, 1);
  shape_typ* away = rect(OBJ_KEEPOUT, 700, 500, 800, 600, 1, 1);
  zone_add_shape(kept);
  zone_add_shape(away);
  visit_stamp = 100;
  EXPECT_EQ(drain(zone_search_box(0, 0, 1000, 1000, 1, 1, 0)).size(), 2u);  // both stamped 101
  EXPECT_EQ(away->stamp, 101);
  unzone_shape(away);
  visit_stamp = INT32_MAX - 2;
  next_visit_stamp(5);
  EXPECT_EQ(visit_stamp, 1);
  EXPECT_EQ(kept->stamp, 0);    // zoned shapes are cleared
  EXPECT_EQ(away->stamp, 101);  // this one was out of every index
  next_visit_stamp(100);
  EXPECT_EQ(visit_stamp, 101);
  zone_add_shape(away);
  std::vector<shape_typ*> got = drain(zone_search_box(0, 0, 1000, 1000, 1, 3, 0));
  EXPECT_EQ(got.size(), 2u);
  for (shape_typ* s : {kept, away}) {
    unzone_shape(s);
    delete_shape(s);
  }
}

TEST(ZoneSearch, NestedSearchesAreIndependent) {
  use_test_design();
  std::vector<shape_typ*> shapes;
  for (int i = 0; i < 5; ++i) {
    shapes.push_back(rect(OBJ_KEEPOUT, i * 1000, 0, i * 1000 + 500, 500, 1, 1));
    zone_add_shape(shapes.back());
  }
  int pairs = 0;
  ZoneSearch* outer = zone_search_box(0, 0, 5000, 500, 1, 0, 0);
  while (outer->next()) pairs += static_cast<int>(drain(zone_search_box(0, 0, 5000, 500, 1, 0, 0)).size());
  outer->release();
  outer->release();  // a second release does nothing
  EXPECT_EQ(pairs, 25);
  for (shape_typ* s : shapes) {
    unzone_shape(s);
    delete_shape(s);
  }
}

TEST(ZoneSearch, NetFilteredStepping) {
  use_test_design();
  net_typ a, b;
  wire_typ wa, wb;
  wa.net_ = &a;
  wb.net_ = &b;
  term_typ ta;
  ta.pnet = &a;
  shape_typ* s1 = create_path_shape(&wa, OBJ_WIRE, 100, 100, 900, 100, 10, 0, 2);
  shape_typ* s2 = create_path_shape(&wb, OBJ_WIRE, 100, 200, 900, 200, 10, 0, 2);
  shape_typ* s3 = create_rect_shape(&ta, OBJ_TERM, 400, 0, 500, 300, 2, 2);
  shape_typ* s4 = rect(OBJ_KEEPOUT, 0, 0, 1000, 1000, 2, 2);
  for (shape_typ* s : {s1, s2, s3, s4}) zone_add_shape(s);
  ZoneSearch* z = zone_search_begin(0, 0, 1000, 1000, 1, 3, 0, 0, true, route_zone_index());
  std::vector<shape_typ*> got;
  while (shape_typ* s = z->acceptShape(&a)) got.push_back(s);
  z->release();
  std::sort(got.begin(), got.end());
  std::vector<shape_typ*> expected{s1, s3};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  for (shape_typ* s : {s1, s2, s3, s4}) {
    unzone_shape(s);
    delete_shape(s);
  }
}

TEST(ZoneSearch, FindObjectAtPoint) {
  use_test_design();
  net_typ net, other;
  term_typ pin_a, pin_b, via, orphan_pin;
  pin_a.setNode(PIN), pin_b.setNode(PIN), orphan_pin.setNode(PIN);
  via.setNode(VIA);
  pin_a.pnet = pin_b.pnet = &net;
  via.pnet = &other;
  pin_a.x = pin_a.y = pin_b.x = pin_b.y = via.x = via.y = 60500;
  shape_typ* a = create_rect_shape(&pin_a, OBJ_TERM, 60000, 60000, 61000, 61000, 1, 1);
  shape_typ* b = create_rect_shape(&pin_b, OBJ_TERM, 60200, 60200, 60800, 60800, 1, 1);
  shape_typ* v = create_rect_shape(&via, OBJ_TERM, 60400, 60400, 60600, 60600, 1, 1);
  shape_typ* o = create_rect_shape(&orphan_pin, OBJ_TERM, 60000, 60000, 61000, 61000, 1, 1);
  for (shape_typ* s : {a, b, v, o}) zone_add_shape(s);

  // The walk's order decides between overlapping pins: the last one met wins.
  std::vector<shape_typ*> walk = drain(zone_search_begin(60500, 60500, 60500, 60500, 1, 1, 0, OBJ_TERM, false, route_zone_index()));
  void* last_pin = nullptr;
  for (shape_typ* s : walk)
    if (s == a || s == b) last_pin = s->p_object;
  void* owner = nullptr;
  find_object_at_point(OBJ_TERM, 60500, 60500, 1, &owner, nullptr, 0, nullptr, nullptr, -1);
  // A via met after a pin is passed over; the orphan pin (no net) never counts.
  EXPECT_EQ(owner, last_pin);
  find_object_at_point(OBJ_TERM, 60500, 60500, 1, &owner, nullptr, 3, nullptr, nullptr, -1);
  EXPECT_EQ(owner, &via);
  find_object_at_point(OBJ_TERM, 60500, 60500, 1, &owner, &pin_a, 1, nullptr, &net, -1);
  EXPECT_EQ(owner, &pin_b);
  find_object_at_point(OBJ_TERM, 60100, 60100, 1, &owner, nullptr, 0, nullptr, nullptr, -1);
  EXPECT_EQ(owner, &pin_a);
  find_object_at_point(OBJ_TERM, 60100, 60100, 1, &owner, nullptr, 1, nullptr, nullptr, -1);
  EXPECT_EQ(owner, nullptr);  // off the pin's own location, a pick needs the centre
  for (shape_typ* s : {a, b, v, o}) unzone_shape(s);

  // A circle counts only within its radius.
  term_typ xyz;
  xyz.setNode(XYZ);
  xyz.x = xyz.y = 70000;
  xyz.zlo = xyz.zhi = 2;
  shape_typ* c = create_xyz_term_shape(&xyz);
  move_xyz_term_shape(&xyz, 100, 70000, 70000);
  find_object_at_point(OBJ_TERM, 70030, 70030, 2, &owner, nullptr, 0, nullptr, nullptr, -1);
  EXPECT_EQ(owner, &xyz);
  find_object_at_point(OBJ_TERM, 70040, 70040, 2, &owner, nullptr, 0, nullptr, nullptr, -1);
  EXPECT_EQ(owner, nullptr);
  unzone_shape(c);
  for (shape_typ* s : {a, b, v, o, c}) delete_shape(s);
}

}  // namespace
