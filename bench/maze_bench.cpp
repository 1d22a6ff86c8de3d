// The maze search's cost queue (2048 first-in first-out buckets a side)
// against a binary heap (std::priority_queue) over the same pushes: a
// search-like run where every popped probe queues children a little dearer
// than itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "route/control/route_costs.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/probe.h"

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

}  // namespace
