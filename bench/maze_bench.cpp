// The maze search's cost queue (2048 first-in first-out buckets a side)
// against a binary heap (std::priority_queue) over the same pushes: a
// search-like run where every popped probe queues children a little dearer
// than itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "route/control/route_costs.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/skyline.h"

namespace {

constexpr int kSeeds = 1000;
constexpr int kPushes = 200000;
constexpr int kFanOut = 3;

struct script {
  std::vector<int> seed_costs;
  std::vector<int> steps;  // the cost a child adds to its parent's
  script() {
    std::mt19937 rng(7);
    for (int i = 0; i < kSeeds; ++i) seed_costs.push_back(1 + static_cast<int>(rng() % 50));
    for (int i = 0; i < kPushes; ++i) steps.push_back(1 + static_cast<int>(rng() % 20));
  }
};

const script& the_script() {
  static const script s;
  return s;
}

probe_typ* make_probe(int cost, shape_typ* parent) {
  probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
  p->cost = static_cast<int16_t>(cost);
  p->sflags = probe_side::kSource;
  p->psource = parent;
  return p;
}

long long run_cost_queue(const script& s) {
  long long pops = 0;
  rtrprb_init_maze(nullptr, nullptr);
  // Vias are not part of the run: no deferred stage.
  maze_queue.lag_via = maze_queue.lag_smd = kDeadCost;
  for (int c : s.seed_costs) rtrprb_add_probe(make_probe(c, nullptr));
  size_t next = 0;
  while (probe_typ* p = maze_pop_probe()) {
    ++pops;
    for (int k = 0; k < kFanOut && next < s.steps.size(); ++k) {
      const int cost = p->cost + s.steps[next++];
      if (cost < 2047) rtrprb_add_probe(make_probe(cost, p));
    }
  }
  return pops;
}

void CostQueue_ours(benchmark::State& state) {
  const script& s = the_script();
  set_probe_limit(kSeeds + kPushes + 10);
  // The pool's blocks are made once per run; a search reuses them.
  run_cost_queue(s);
  long long pops = 0;
  for (auto _ : state) pops += run_cost_queue(s);
  state.SetItemsProcessed(pops);
}
BENCHMARK(CostQueue_ours)->Name("maze_cost_queue_pops/ours")->Unit(benchmark::kMillisecond);

void CostQueue_peer(benchmark::State& state) {
  const script& s = the_script();
  struct entry {
    int cost;
    int64_t order;  // first in, first out among equal costs
    bool operator>(const entry& o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
  };
  long long pops = 0;
  for (auto _ : state) {
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> heap;
    int64_t order = 0;
    for (int c : s.seed_costs) heap.push({c, order++});
    size_t next = 0;
    while (!heap.empty()) {
      const entry e = heap.top();
      heap.pop();
      ++pops;
      for (int k = 0; k < kFanOut && next < s.steps.size(); ++k) {
        const int cost = e.cost + s.steps[next++];
        if (cost < 2047) heap.push({cost, order++});
      }
    }
  }
  state.SetItemsProcessed(pops);
}
BENCHMARK(CostQueue_peer)->Name("maze_cost_queue_pops/peer")->Unit(benchmark::kMillisecond);

// The wavefront sort of a strip as large searches meet it: a few hundred
// items, met cell by cell (so in short runs that each rise along the strip),
// many of them on a shared edge (pins and probes on one pitch), a few goals.
// Ours is the skyline's own sort, which must keep the order of equal edges
// that routing results depend on; the peer is std::sort over the same keys,
// which is free to put equal edges in any order.
constexpr int kStrips = 256;
constexpr int kStripItems = 300;

struct strip_script {
  struct item {
    int32_t lo, hi;
    bool goal;
  };
  std::vector<std::vector<item>> strips;
  strip_script() {
    std::mt19937 rng(11);
    for (int s = 0; s < kStrips; ++s) {
      std::vector<item> items;
      while (items.size() < static_cast<size_t>(kStripItems)) {
        // One cell's run: edges rising on a 79-unit pitch from a random start.
        int32_t edge = static_cast<int32_t>(rng() % 40) * 79;
        const int run = 4 + static_cast<int>(rng() % 24);
        for (int i = 0; i < run && items.size() < static_cast<size_t>(kStripItems); ++i) {
          items.push_back({edge, edge + 55 + static_cast<int32_t>(rng() % 400), rng() % 16 == 0});
          if (rng() % 3 != 0) edge += 79;
        }
      }
      strips.push_back(std::move(items));
    }
  }
};

const strip_script& the_strips() {
  static const strip_script s;
  return s;
}

void fill_strip(const std::vector<strip_script::item>& items) {
  wave_table_clear();
  for (const strip_script::item& it : items) {
    wave_item* w = rtrsk_add_item(nullptr, 0, it.lo, 1000, it.hi, 0, 0, false);
    if (it.goal) w->flags |= wave_flags::kGoal;
  }
}

void WavefrontSort_ours(benchmark::State& state) {
  const strip_script& s = the_strips();
  skyline.dir = DIR_N;
  long long items = 0;
  for (auto _ : state) {
    for (const auto& strip : s.strips) {
      state.PauseTiming();
      fill_strip(strip);
      state.ResumeTiming();
      sort_wavefront();
      benchmark::DoNotOptimize(skyline.items[1].order);
      items += skyline.count;
    }
  }
  state.SetItemsProcessed(items);
}
BENCHMARK(WavefrontSort_ours)->Name("maze_wavefront_sort/ours")->Unit(benchmark::kMicrosecond);

void WavefrontSort_peer(benchmark::State& state) {
  const strip_script& s = the_strips();
  skyline.dir = DIR_N;
  long long items = 0;
  struct keyed {
    long long key;
    wave_item* item;
  };
  std::vector<keyed> table;
  for (auto _ : state) {
    for (const auto& strip : s.strips) {
      state.PauseTiming();
      fill_strip(strip);
      state.ResumeTiming();
      table.clear();
      for (int i = 1; i <= skyline.count; ++i) {
        wave_item* it = skyline.items[static_cast<size_t>(i)].order;
        table.push_back({static_cast<long long>(it->ylo) * 2 + ((it->flags & wave_flags::kGoal) ? 0 : 1), it});
      }
      std::sort(table.begin(), table.end(), [](const keyed& a, const keyed& b) { return a.key < b.key; });
      for (int i = 1; i <= skyline.count; ++i) skyline.items[static_cast<size_t>(i)].order = table[static_cast<size_t>(i - 1)].item;
      benchmark::DoNotOptimize(skyline.items[1].order);
      items += skyline.count;
    }
  }
  state.SetItemsProcessed(items);
}
BENCHMARK(WavefrontSort_peer)->Name("maze_wavefront_sort/peer")->Unit(benchmark::kMicrosecond);

}  // namespace
