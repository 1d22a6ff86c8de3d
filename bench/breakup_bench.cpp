// Net breakup on synthetic boards: 20,000 nets of 200,000 pins (2 to 18 pins
// a net, each net's pins within an inch of one another), and single nets of
// 500, 5,000 and 50,000 terminals spread over a 10 inch board.  Each
// iteration breaks the nets up again (the previous connections dropped and
// new ones made: wires, links, guides and lengths).  The boards are broken
// up once when they are made, so that the first timed iteration does the
// same as every other and not the one-time taking of memory for the records
// (with a short minimum time it is the only iteration).  The peer computes a
// minimum spanning tree of the same points and nothing else: the pairs of
// points by the octant sweep (at most four candidate neighbours a point)
// and Kruskal's union of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"

namespace {

constexpr int32_t kInch = 254000;
constexpr int32_t kBoard = 10 * kInch;
constexpr int32_t kGrid = kInch / 20;      // the pins of a net on a 50 mil grid
constexpr int32_t kFineGrid = kInch / 200;  // the terminals of one large net on a 5 mil grid

using point = std::pair<int32_t, int32_t>;

int64_t manhattan(const point& a, const point& b) {
  return std::llabs(int64_t{a.first} - b.first) + std::llabs(int64_t{a.second} - b.second);
}

// ---------------------------------------------------------------------------
// The peer: a rectilinear minimum spanning tree in n log n.

struct edge {
  int64_t w;
  int a, b;
};

// For each point, the nearest point in each of the four octants that cover
// every pair once (the points reflected between the sweeps): a sweep in
// order of x + y keeps the points still looking for a neighbour, by y.
void octant_edges(std::vector<point> p, std::vector<edge>& out) {
  std::vector<int> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  for (int k = 0; k < 4; ++k) {
    std::sort(order.begin(), order.end(), [&](int i, int j) {
      return int64_t{p[i].first} + p[i].second < int64_t{p[j].first} + p[j].second;
    });
    std::map<int64_t, int> sweep;
    for (int i : order) {
      for (auto it = sweep.lower_bound(-int64_t{p[i].second}); it != sweep.end(); sweep.erase(it++)) {
        const int j = it->second;
        const int64_t dx = int64_t{p[i].first} - p[j].first, dy = int64_t{p[i].second} - p[j].second;
        if (dy > dx) break;
        out.push_back({dx + dy, i, j});
      }
      sweep[-int64_t{p[i].second}] = i;
    }
    for (point& q : p) {
      if (k & 1) q.first = -q.first;
      else std::swap(q.first, q.second);
    }
  }
}

int64_t peer_mst(const std::vector<point>& p) {
  std::vector<edge> edges;
  edges.reserve(p.size() * 4);
  octant_edges(p, edges);
  std::sort(edges.begin(), edges.end(), [](const edge& a, const edge& b) { return a.w < b.w; });
  std::vector<int> parent(p.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  int64_t total = 0;
  for (const edge& e : edges) {
    const int a = find(e.a), b = find(e.b);
    if (a == b) continue;
    parent[a] = b;
    total += manhattan(p[e.a], p[e.b]);
  }
  return total;
}

// ---------------------------------------------------------------------------
// Boards

std::vector<point> scatter(int count, int32_t x0, int32_t y0, int32_t side, int32_t grid, std::mt19937& random) {
  std::vector<point> out;
  const int32_t cells = std::max(1, side / grid);
  for (int i = 0; i < count; ++i)
    out.emplace_back(x0 + static_cast<int32_t>(random() % cells) * grid, y0 + static_cast<int32_t>(random() % cells) * grid);
  return out;
}

void set_up_design() {
  static bool done = false;
  if (done) return;
  done = true;
  set_design_layers(4);
  pseudo_inch = kInch;
  design_bounds = design_box{0, 0, kBoard, kBoard};
}

net_typ* make_net(const std::string& name, const std::vector<point>& points) {
  net_typ* net = get_net(name.c_str());
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    term_typ* t = make_terminal(PIN);
    t->init(it->first, it->second, 1, 4, 0.0);
    net->addTerm(t);
  }
  return net;
}

int64_t open_length(const net_typ* net) {
  int64_t sum = 0;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && w->isUnrouted()) sum += manhattan_distance(w->termFrom(), w->termTo());
  return sum;
}

struct many_nets {
  std::vector<net_typ*> nets;
  std::vector<std::vector<point>> points;
};

many_nets& board_of_many_nets() {
  static many_nets* b = [] {
    set_up_design();
    auto* m = new many_nets;
    std::mt19937 random(20000);
    int pins = 0;
    for (int i = 0; i < 20000; ++i) {
      const int count = 2 + static_cast<int>(random() % 17);  // 2 .. 18, ten on average
      const int32_t x0 = static_cast<int32_t>(random() % (kBoard - kInch)), y0 = static_cast<int32_t>(random() % (kBoard - kInch));
      m->points.push_back(scatter(count, x0, y0, kInch, kGrid, random));
      m->nets.push_back(make_net("n" + std::to_string(i), m->points.back()));
      pins += count;
    }
    (void)pins;
    for (net_typ* n : m->nets) breakup_net(n, 0, false);
    return m;
  }();
  return *b;
}

struct single_net {
  net_typ* net = nullptr;
  std::vector<point> points;
};

single_net& board_of_one_net(int terms) {
  static single_net* nets[3] = {nullptr, nullptr, nullptr};
  const int slot = terms == 500 ? 0 : terms == 5000 ? 1 : 2;
  if (!nets[slot]) {
    set_up_design();
    nets[slot] = new single_net;
    std::mt19937 random(static_cast<unsigned>(terms));
    nets[slot]->points = scatter(terms, 0, 0, kBoard, kFineGrid, random);
    nets[slot]->net = make_net("big" + std::to_string(terms), nets[slot]->points);
    breakup_net(nets[slot]->net, 0, false);
  }
  return *nets[slot];
}

// ---------------------------------------------------------------------------

void BM_Breakup20kNets_ours(benchmark::State& state) {
  many_nets& b = board_of_many_nets();
  int64_t length = 0;
  for (auto _ : state) {
    breakup_connections_made = 0;
    for (net_typ* n : b.nets) {
      n->flags &= ~breakup_flags::kBrokenUp;
      breakup_net(n, 0, false);
    }
    benchmark::DoNotOptimize(breakup_connections_made);
  }
  for (net_typ* n : b.nets) length += open_length(n);
  int64_t mst = 0;
  for (const auto& p : b.points) mst += peer_mst(p);
  state.counters["connections"] = breakup_connections_made;
  state.counters["length_over_mst"] = static_cast<double>(length) / static_cast<double>(mst);
}

void BM_Breakup20kNets_peer(benchmark::State& state) {
  many_nets& b = board_of_many_nets();
  for (auto _ : state) {
    int64_t total = 0;
    for (const auto& p : b.points) total += peer_mst(p);
    benchmark::DoNotOptimize(total);
  }
}

void BM_BreakupOneNet_ours(benchmark::State& state) {
  single_net& b = board_of_one_net(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b.net->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(b.net, 0, false);
  }
  state.counters["length_over_mst"] =
      static_cast<double>(open_length(b.net)) / static_cast<double>(peer_mst(b.points));
}

void BM_BreakupOneNet_peer(benchmark::State& state) {
  single_net& b = board_of_one_net(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(peer_mst(b.points));
}

}  // namespace

BENCHMARK(BM_Breakup20kNets_ours)->Name("breakup_20000_nets/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Breakup20kNets_peer)->Name("breakup_20000_nets/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakupOneNet_ours)->Name("breakup_one_net/ours")->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakupOneNet_peer)->Name("breakup_one_net/peer")->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
