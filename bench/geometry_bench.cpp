// The zone index against Boost.Geometry's R-tree on the same boxes and
// queries: adding and removing the shapes of a board, and box searches.
//
// The board mix: components with rows of SMD pads and through-hole pins,
// nets routed as chains of wire segments (orthogonal, 45-degree and a few
// all-angle), vias through every layer, plane and keepout areas.  Shapes are
// made component by component and net by net, as a design is read.  The
// R-tree holds one tree per layer, as the zone index holds one row per layer.
#include <benchmark/benchmark.h>

// Boost.Geometry itself still includes a header its own library deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "database/layers.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using point = bg::model::point<int32_t, 2, bg::cs::cartesian>;
using box = bg::model::box<point>;
using value = std::pair<box, shape_typ*>;
using rtree = bgi::rtree<value, bgi::rstar<16>>;

// One inch is 100,000 units; zones of 8192 (about 0.08 inch).
constexpr int32_t kInch = 100000;
// 100 database units, so the sizes below can be written in mils.
constexpr int32_t kMil = kInch / 1000;

// A search box with an inclusive range of layers; first equals last for a search on a single
// layer.
struct query {
  int32_t xlo, ylo, xhi, yhi;
  int first, last;
};

// The generated shapes and the searches run on them. Both vectors of shapes hold the same
// pointers, in different orders.
struct board {
  int layers = 0;
  int32_t width = 0, height = 0;
  std::vector<shape_typ*> shapes;
  std::vector<shape_typ*> removal_order;
  std::vector<query> small_queries;  // around shapes, one layer: the router's search
  std::vector<query> large_queries;  // two-inch areas over four layers: checks and edits
};

// The same box has to come out when a shape is inserted and when it is removed, because the R-tree
// finds an entry by its full value.
box box_of(const shape_typ* s) { return box(point(s->xlo, s->ylo), point(s->xhi, s->yhi)); }

// Fills a board from one seeded random generator. Each draw moves the generator on, so adding,
// dropping or reordering a draw changes everything generated after it, and timings are no longer
// comparable with earlier ones.
class board_maker {
 public:
  board_maker(board& b, uint32_t seed) : b_(b), rng_(seed) {}

  // Both ends are included.
  int32_t uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
  double real() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

  // Clears the link because the vector, not a chain, holds the shapes.
  void keep(shape_typ* s) {
    s->next = nullptr;
    b_.shapes.push_back(s);
  }

  // Places one part with its corner or first pin at the given point: with probability 0.7 surface
  // pads on one side, otherwise round pins through the board.
  void component(int32_t cx, int32_t cy) {
    // The part sits on the first or the last layer, with equal chance.
    int side = uniform(0, 1) ? 1 : b_.layers;
    if (real() < 0.7) {
      // SMD: two rows of pads.
      int pins = uniform(2, 64);
      // Pads are half a pitch wide: at a pitch of 40 mils a pad takes 2000 units and leaves a gap
      // of 2000 to the next.
      int32_t pitch = uniform(20, 50) * kMil, pw = pitch / 2, ph = uniform(40, 80) * kMil;
      for (int i = 0; i < pins; ++i) {
        // Pins alternate between the rows, so pin 5 is in column 2 of the second row. The offset
        // of the second row is drawn anew for each of its pads, which leaves that row uneven.
        int32_t x = cx + (i / 2) * pitch, y = cy + (i % 2) * (ph + uniform(100, 300) * kMil);
        keep(create_rect_shape(nullptr, OBJ_TERM, x, y, x + pw, y + ph, side, side));
      }
    } else {
      // Through-hole: round pins on every layer.
      int pins = uniform(2, 40);
      int32_t pitch = 100 * kMil, d = uniform(50, 80) * kMil;
      for (int i = 0; i < pins; ++i) {
        // Twenty pins to a row and 300 mils between rows, so pin 25 is sixth in the second row.
        int32_t x = cx + (i % 20) * pitch, y = cy + (i / 20) * 300 * kMil;
        shape_typ* s = new_shape();
        s->setShapeKind(CIRCLE);
        s->setObjKind(OBJ_TERM);
        s->setXYpt(x, y);
        s->diameter = d;
        // The searches go by this box, so it has to agree with the centre and the diameter.
        s->set(x - d / 2, y - d / 2, x + d / 2, y + d / 2);
        s->setLayers(1, b_.layers);
        keep(s);
      }
    }
    // Now and then a routing keepout under it (its outline belongs to the
    // placement index, not to this one).
    if (real() < 0.1)
      keep(create_rect_shape(nullptr, OBJ_KEEPOUT, cx - 50 * kMil, cy - 50 * kMil, cx + uniform(300, 2000) * kMil,
                             cy + uniform(300, 1000) * kMil, side, side));
  }

  // A random walk: each wire starts where the one before ended, and a via may change the layer
  // between them.
  void net(int32_t x, int32_t y) {
    int layer = uniform(1, b_.layers);
    int32_t width = uniform(4, 12) * kMil;
    int segments = uniform(2, 24);
    for (int i = 0; i < segments; ++i) {
      double pick = real();
      // Lengths follow an exponential distribution with a mean of 250 mils, capped at three
      // inches, plus 5 mils so that none is zero. A draw of 0.5 gives 17328 + 500 = 17828 units.
      // Taking 1 - real() keeps the logarithm away from zero.
      int32_t len = static_cast<int32_t>(std::min(3.0 * kInch, -std::log(1 - real()) * 250 * kMil)) + 5 * kMil;
      int32_t dx = 0, dy = 0;
      // Six in ten segments are orthogonal: the conditional picks which of dx and dy receives the
      // length, and the other stays 0.
      if (pick < 0.6) {
        (uniform(0, 1) ? dx : dy) = uniform(0, 1) ? len : -len;
      } else if (pick < 0.95) {
        // Equal lengths on both axes give the 45-degree segments, 35 in a hundred. The last five
        // in a hundred take independent offsets and so run at other angles.
        dx = uniform(0, 1) ? len : -len;
        dy = uniform(0, 1) ? len : -len;
      } else {
        dx = uniform(-len, len);
        dy = uniform(-len, len);
      }
      // Keeps the end points on the board. A segment cut short at an edge may lose its angle or
      // shrink to a point.
      int32_t nx = std::clamp(x + dx, 0, b_.width), ny = std::clamp(y + dy, 0, b_.height);
      keep(create_path_shape(nullptr, OBJ_WIRE, x, y, nx, ny, width, 0, layer));
      x = nx, y = ny;
      if (real() < 0.15) {
        // A via to another layer.
        int32_t d = uniform(20, 30) * kMil;
        // The via is modelled as a square over every layer, so it costs the peer one insertion per
        // layer.
        keep(create_rect_shape(nullptr, OBJ_TERM, x - d / 2, y - d / 2, x + d / 2, y + d / 2, 1, b_.layers));
        layer = uniform(1, b_.layers);
      }
    }
  }

  // Stacks rectangles of equal height edge to edge, which gives the indexes long neighbours with
  // touching boxes. The width is cut at the right side of the board; the height is not limited.
  void plane_pieces() {
    // Copper areas decomposed into strips, on the plane layers.
    int32_t x = uniform(0, b_.width), y = uniform(0, b_.height);
    int layer = uniform(1, b_.layers);
    int strips = uniform(5, 40);
    int32_t w = uniform(200, 2000) * kMil, h = uniform(20, 200) * kMil;
    for (int i = 0; i < strips; ++i)
      keep(create_rect_shape(nullptr, OBJ_KEEPOUT, x, y + i * h, std::min(x + w, b_.width), y + (i + 1) * h, layer,
                             layer));
  }

  // Builds the shapes first and then the searches, which are drawn from them. It needs n of at
  // least 1, as the searches pick from the shapes. The odds of 12, 85 and 3 in a hundred are per
  // group, not per shape.
  void make(size_t n) {
    while (b_.shapes.size() < n) {
      double pick = real();
      int32_t x = uniform(0, b_.width), y = uniform(0, b_.height);
      if (pick < 0.12) component(x, y);
      else if (pick < 0.97) net(x, y);
      else plane_pieces();
    }
    // The last group usually overshoots, so the surplus is deleted to leave exactly n. This has to
    // come before removal_order is copied, or that list would keep pointers to deleted shapes.
    while (b_.shapes.size() > n) {
      delete_shape(b_.shapes.back());
      b_.shapes.pop_back();
    }
    b_.removal_order = b_.shapes;
    std::shuffle(b_.removal_order.begin(), b_.removal_order.end(), rng_);
    for (int i = 0; i < 20000; ++i) {
      const shape_typ* s = b_.shapes[static_cast<size_t>(uniform(0, static_cast<int32_t>(n) - 1))];
      // A layer the shape is really on, so a search round its box has at least that shape to find.
      int layer = uniform(s->zlo, s->zhi);
      int32_t halo = 8 * kMil;  // clearance
      if (real() < 0.9) {
        // Nine in ten searches are the box of a shape grown by 800 units on each side.
        b_.small_queries.push_back({s->xlo - halo, s->ylo - halo, s->xhi + halo, s->yhi + halo, layer, layer});
      } else {
        int32_t w = uniform(100, 1000) * kMil, h = uniform(100, 1000) * kMil;
        // Subtracting the window size from the range keeps the window on the board.
        int32_t x = uniform(0, b_.width - w), y = uniform(0, b_.height - h);
        b_.small_queries.push_back({x, y, x + w, y + h, layer, layer});
      }
    }
    for (int i = 0; i < 500; ++i) {
      int32_t w = 2 * kInch, h = 2 * kInch;
      int32_t x = uniform(0, b_.width - w), y = uniform(0, b_.height - h);
      // Leaves room for three more layers: with 8 layers first is 1 to 5, and the highest range is
      // 5 to 8. The board needs at least four layers.
      int first = uniform(1, b_.layers - 3);
      b_.large_queries.push_back({x, y, x + w, y + h, first, first + 3});
    }
  }

 private:
  board& b_;
  std::mt19937 rng_;
};

// The two board sizes: 10^5 shapes on an 8 x 6 inch, 8-layer board and 10^6
// on a 24 x 18 inch, 16-layer board (about the same density per layer).
board& the_board(size_t n) {
  // One slot for each board size, filled on first use and kept to the end of the process. The slot
  // is chosen by the threshold alone, so a second count on the same side of it would get the board
  // already built.
  static board* small = nullptr;
  static board* large = nullptr;
  board*& b = n <= 100000 ? small : large;
  if (!b) {
    b = new board;
    b->layers = n <= 100000 ? 8 : 16;
    b->width = (n <= 100000 ? 8 : 24) * kInch;
    b->height = (n <= 100000 ? 6 : 18) * kInch;
    // The layer table is global and is only ever raised here, so a small board made after the
    // large one leaves the 16 layers in place.
    if (design_layer_count < b->layers) {
      set_design_layers(b->layers);
      for (int l = 1; l <= b->layers; ++l) layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
    }
    zone_size = 8192;
    // Has to match zone_size: 2 to the power 13 is 8192.
    zone_shift = 13;
    // The count doubles as the seed, so a given size produces the same board on each run.
    board_maker(*b, static_cast<uint32_t>(n)).make(n);
  }
  return *b;
}

struct ours {
  std::unique_ptr<ZoneIndex> index;
  explicit ours(const board& b) : index(std::make_unique<ZoneIndex>("bench")) {
    // Set again before build because zone_size is a global that other code can change.
    zone_size = 8192;
    index->build(1, 0, 0, b.width, b.height, b.layers);
  }
};

// Trees are indexed by layer number directly; layers start at 1, so the extra tree at 0 stays
// empty.
struct peer {
  std::vector<rtree> trees;
  explicit peer(const board& b) : trees(static_cast<size_t>(b.layers) + 1) {}
  void insert(shape_typ* s) {
    // A via through 8 layers is stored 8 times, which is why a search over several layers has to
    // drop duplicates.
    for (int l = s->zlo; l <= s->zhi; ++l) trees[static_cast<size_t>(l)].insert(value(box_of(s), s));
  }
  void remove(shape_typ* s) {
    // Removal matches both the box and the pointer, so a shape must not move between insert and
    // remove.
    for (int l = s->zlo; l <= s->zhi; ++l) trees[static_cast<size_t>(l)].remove(value(box_of(s), s));
  }
};

// The router's common search: mode 1 (a fresh visit stamp) with the
// off-layer flag on, as zone_search_box starts it.
long long search_ours(ZoneIndex* index, const query& q) {
  // Adding up xlo makes the loop read each shape found and gives the benchmark a result to keep.
  long long sum = 0;
  ZoneSearch* z = zone_search_begin(q.xlo, q.ylo, q.xhi, q.yhi, q.first, q.last, 1, 0, true, index);
  while (shape_typ* s = z->next()) sum += s->xlo;
  z->release();
  return sum;
}

// Each shape once over several layers, as the zone search hands them out.
long long search_peer(peer& p, const query& q, std::vector<shape_typ*>& seen) {
  long long sum = 0;
  box qb(point(q.xlo, q.ylo), point(q.xhi, q.yhi));
  // Within one tree a shape occurs once, so the sum can be taken straight from the query with no
  // list in between.
  if (q.first == q.last) {
    p.trees[static_cast<size_t>(q.first)].query(
        bgi::intersects(qb), boost::iterators::make_function_output_iterator([&](const value& v) { sum += v.second->xlo; }));
    return sum;
  }
  // The list belongs to the caller and keeps its capacity from one search to the next, so repeated
  // searches seldom allocate.
  seen.clear();
  for (int l = q.first; l <= q.last; ++l)
    p.trees[static_cast<size_t>(l)].query(bgi::intersects(qb), boost::iterators::make_function_output_iterator(
                                                                   [&](const value& v) { seen.push_back(v.second); }));
  // Sorting by pointer brings repeats together for unique. This work counts towards the peer's
  // time.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (shape_typ* s : seen) sum += s->xlo;
  return sum;
}

// Both sides must hand out the same shapes before their times mean anything.
void check_same(board& b, ours& o, peer& p) {
  // Samples every 97th search: 207 of the 20,000 small ones and 6 of the 500 large ones.
  for (const std::vector<query>* qs : {&b.small_queries, &b.large_queries})
    for (size_t i = 0; i < qs->size(); i += 97) {
      const query& q = (*qs)[i];
      std::vector<shape_typ*> a, c;
      ZoneSearch* z = zone_search_begin(q.xlo, q.ylo, q.xhi, q.yhi, q.first, q.last, 0, 0, true, o.index.get());
      while (shape_typ* s = z->next()) a.push_back(s);
      z->release();
      box qb(point(q.xlo, q.ylo), point(q.xhi, q.yhi));
      for (int l = q.first; l <= q.last; ++l)
        p.trees[static_cast<size_t>(l)].query(
            bgi::intersects(qb), boost::iterators::make_function_output_iterator([&](const value& v) { c.push_back(v.second); }));
      // The two sides return shapes in different orders, so sorted pointers are compared. Only the
      // R-tree list is stripped of repeats; a shape handed out twice by the zone index therefore
      // shows up as a disagreement.
      std::sort(a.begin(), a.end());
      std::sort(c.begin(), c.end());
      c.erase(std::unique(c.begin(), c.end()), c.end());
      if (a != c) {
        std::fprintf(stderr, "zone index and R-tree disagree on query %zu: %zu and %zu shapes\n", i, a.size(), c.size());
        // Stops the whole run, since times for different answers cannot be compared.
        std::abort();
      }
    }
}

// Times adding the shapes in the order they were made. The index is created once, ahead of the
// loop.
void add_ours(benchmark::State& state, size_t n) {
  board& b = the_board(n);
  ours o(b);
  for (auto _ : state) {
    for (shape_typ* s : b.shapes) o.index->update(s, true);
    state.PauseTiming();
    // Resets the index for the next pass with the clock stopped, as add_peer does by clearing its
    // trees.
    o.index->newGeneration();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b.shapes.size()));
}

void add_peer(benchmark::State& state, size_t n) {
  board& b = the_board(n);
  peer p(b);
  for (auto _ : state) {
    for (shape_typ* s : b.shapes) p.insert(s);
    state.PauseTiming();
    for (rtree& t : p.trees) t.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b.shapes.size()));
}

// Each pass loads the index with the clock stopped and times only the removals. Removing every
// shape leaves it ready to be loaded again.
void remove_ours(benchmark::State& state, size_t n) {
  board& b = the_board(n);
  ours o(b);
  for (auto _ : state) {
    state.PauseTiming();
    for (shape_typ* s : b.shapes) o.index->update(s, true);
    state.ResumeTiming();
    for (shape_typ* s : b.removal_order) o.index->update(s, false);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b.shapes.size()));
}

void remove_peer(benchmark::State& state, size_t n) {
  board& b = the_board(n);
  peer p(b);
  for (auto _ : state) {
    state.PauseTiming();
    for (shape_typ* s : b.shapes) p.insert(s);
    state.ResumeTiming();
    // Follows the same shuffled order as remove_ours, so neither side gains from a different
    // sequence.
    for (shape_typ* s : b.removal_order) p.remove(s);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b.shapes.size()));
}

// The loaded indexes for the searches, kept for every search case.
struct loaded {
  // Both indexes hold the same shapes. They are compared in the constructor, so no search is timed
  // before the check has passed.
  ours o;
  peer p;
  explicit loaded(board& b) : o(b), p(b) {
    for (shape_typ* s : b.shapes) {
      o.index->update(s, true);
      p.insert(s);
    }
    check_same(b, o, p);
  }
};

// Keeps the loaded indexes between calls. The benchmark library may call a search case several
// times while it settles on an iteration count, and loading a million shapes again each time would
// be slow.
loaded& the_loaded(size_t n) {
  static loaded* small = nullptr;
  static loaded* large = nullptr;
  loaded*& l = n <= 100000 ? small : large;
  if (!l) l = new loaded(the_board(n));
  return *l;
}

void search_ours_case(benchmark::State& state, size_t n, bool large) {
  board& b = the_board(n);
  loaded& l = the_loaded(n);
  // The same list of searches goes to both sides; the flag selects small or large ones.
  const std::vector<query>& qs = large ? b.large_queries : b.small_queries;
  long long sum = 0;
  for (auto _ : state)
    for (const query& q : qs) sum += search_ours(l.o.index.get(), q);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * qs.size()));
}

void search_peer_case(benchmark::State& state, size_t n, bool large) {
  board& b = the_board(n);
  loaded& l = the_loaded(n);
  const std::vector<query>& qs = large ? b.large_queries : b.small_queries;
  // Declared outside the loop so that its memory is reused over the whole run.
  std::vector<shape_typ*> seen;
  long long sum = 0;
  for (auto _ : state)
    for (const query& q : qs) sum += search_peer(l.p, q, seen);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * qs.size()));
}

// Its constructor registers the cases when the object below is initialized, before main starts.
// Boards and indexes are not built until a case runs.
struct registration {
  registration() {
    for (size_t n : {size_t{100000}, size_t{1000000}}) {
      std::string tag = n == 100000 ? "1e5" : "1e6";
      // The add and remove cases run a fixed number of passes, 10 or 3; the search cases leave the
      // count to the library.
      int reps = n == 100000 ? 10 : 3;
      benchmark::RegisterBenchmark(("zone_add_" + tag + "/ours").c_str(), add_ours, n)
          ->Iterations(reps)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_add_" + tag + "/peer").c_str(), add_peer, n)
          ->Iterations(reps)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_remove_" + tag + "/ours").c_str(), remove_ours, n)
          ->Iterations(reps)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_remove_" + tag + "/peer").c_str(), remove_peer, n)
          ->Iterations(reps)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_search_small_" + tag + "/ours").c_str(), search_ours_case, n, false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_search_small_" + tag + "/peer").c_str(), search_peer_case, n, false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_search_large_" + tag + "/ours").c_str(), search_ours_case, n, true)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zone_search_large_" + tag + "/peer").c_str(), search_peer_case, n, true)
          ->Unit(benchmark::kMillisecond);
    }
  }
} registered;

}  // namespace
