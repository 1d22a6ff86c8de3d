// The maze search on the connections of a real board, in probes per second,
// against a plain grid search (Dijkstra over a binary heap) of the same
// windows.
//
// ours: the board is loaded as the router loads it and the connections are
// ordered as a first route pass orders them; each connection gets its maze
// window, its ends marked and its source seeded exactly as an attempt does,
// and only the search itself (maze_runner) is timed.  One probe is one
// region of free space taken from the cost queue and expanded: its launch,
// skyline and obstacle queries against the zone index included.
//
// peer: the same window of each connection as a grid of cells one wire
// pitch (width plus clearance) apart on every routing layer, with the cells
// blocked whose centre lies within clearance and half a wire width of a
// shape of another net (the same obstacles, taken from the same zone index
// before timing starts); 4-neighbour moves of one pitch, a layer change for
// five.  One probe is one cell taken from the heap.
//
// The line's times are per probe (ours) and per cell (peer).  The two do
// not buy the same thing: a maze probe covers a whole free region and
// looks its obstacles up as it goes, a grid cell is one point whose
// obstacles were rasterised beforehand, so the ratio says what one step of
// each search costs, not which finds a path sooner: the counters beside
// it (probes per search, paths found) show how many steps each needs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "bench_designs.h"
#include "checks/connection_order.h"
#include "shell/load_design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/control/attack_levels.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/maze_marking.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "database/rules.h"
#include "runtime/termination.h"
#include "database/session/switches.h"

namespace {

const char* kBoard = "pcbench/KiCad-LTC6802-2_main/unrouted.dsn";
constexpr size_t kConnections = 24;
constexpr int kViaSteps = 5;

// One connection's search, and its window as a grid for the peer.
struct search_case {
  wire_typ* connection = nullptr;
  int32_t xlo = 0, ylo = 0, pitch = 1;
  int columns = 0, rows = 0, layers = 0;
  std::vector<uint8_t> blocked;  // layer-major, then row, then column
  int source = 0, target = 0;
};

struct corpus {
  bool ok = false;
  std::vector<search_case> cases;
};

void start_pass() {
  route_attempt = route_attempt_state{};
  route_attempt.phase = kPhaseInitial;
  route_params.current_pass = 1;
  route_params.pass_stage = 1;
  reset_route_costs(route_costs);
  set_route_costs();
}

// Marks the connection's ends and seeds its source as an attempt does;
// false when the maze may not run.
bool prepare_search(wire_typ* c) {
  pass_state.current_connection = c;
  pass_state.current_net = c->net();
  router_current_net = c->net();
  set_rules_for_wire(c);
  set_maze_window_from_run_wire(c);
  set_attempt_via_costs(c->from, c->to);
  apply_attack_margin(c, 0, 0, 0, false, true, route_attempt.default_margin > 0 ? route_attempt.default_margin : 1);
  set_attempt_levels(0, 0, -1, -1, -1, 0, false, false);
  dynamic_costing(c, false, true, 0, 0, 0, true);
  set_maze_space(c->from, c->to, 1, 1);
  // The islands of the net tell the source side from the target side.
  if (bridge_power_pins(c, nullptr) != 0) return false;
  return mark_maze(c->from, c->to, c, c->net(), nullptr);
}

// Marks off, and the net's island numbers back to its own.
void finish_search(wire_typ* c, const std::vector<std::pair<term_typ*, int32_t>>& subnets) {
  clear_maze_marks(c->net(), nullptr);
  for (const auto& [t, subnet] : subnets) t->subnet = subnet;
}

std::vector<std::pair<term_typ*, int32_t>> net_subnets(const wire_typ* c) {
  std::vector<std::pair<term_typ*, int32_t>> kept;
  if (net_typ* net = c->net())
    for (term_typ* t = net->first_term; t; t = t->pterm) kept.emplace_back(t, t->subnet);
  return kept;
}

int cell_at(const search_case& k, int32_t x, int32_t y, int layer) {
  const int col = std::clamp(static_cast<int>((x - k.xlo) / k.pitch), 0, k.columns - 1);
  const int row = std::clamp(static_cast<int>((y - k.ylo) / k.pitch), 0, k.rows - 1);
  return (layer * k.rows + row) * k.columns + col;
}

// The window of the search as a grid, its obstacles rasterised.
void build_grid(search_case& k) {
  const int layers = design_layer_count;
  int32_t pitch = 0, reach = 0;
  for (int l = 1; l <= layers; ++l) {
    const layer_route_fields& r = layer_route(l);
    pitch = std::max(pitch, r.wire_width + r.clearance);
    reach = std::max(reach, r.clearance + r.half_width + 1);
  }
  k.pitch = std::max(pitch, 1);
  k.xlo = maze.xmin, k.ylo = maze.ymin;
  k.columns = std::max(1, static_cast<int>((static_cast<int64_t>(maze.xmax) - maze.xmin) / k.pitch) + 1);
  k.rows = std::max(1, static_cast<int>((static_cast<int64_t>(maze.ymax) - maze.ymin) / k.pitch) + 1);
  k.layers = layers;
  k.blocked.assign(static_cast<size_t>(k.columns) * k.rows * layers, 0);
  const net_typ* own = k.connection->net();
  next_visit_stamp(1);
  ZoneSearch* z = zone_search_begin(maze.xmin - reach, maze.ymin - reach, maze.xmax + reach, maze.ymax + reach, 1,
                                    layers, 0, 0, false, route_zone_index());
  while (shape_typ* s = z->next()) {
    if (s->objKind() == OBJ_PROBE || (own && s->getNet() == own)) continue;
    const int c0 = std::max(0, static_cast<int>((static_cast<int64_t>(s->xlo) - reach - k.xlo + k.pitch - 1) / k.pitch));
    const int r0 = std::max(0, static_cast<int>((static_cast<int64_t>(s->ylo) - reach - k.ylo + k.pitch - 1) / k.pitch));
    const int c1 = std::min(k.columns - 1, static_cast<int>((static_cast<int64_t>(s->xhi) + reach - k.xlo) / k.pitch));
    const int r1 = std::min(k.rows - 1, static_cast<int>((static_cast<int64_t>(s->yhi) + reach - k.ylo) / k.pitch));
    for (int l = std::max<int>(s->zlo, 1); l <= std::min<int>(s->zhi, layers); ++l)
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) k.blocked[static_cast<size_t>(((l - 1) * k.rows + r) * k.columns + c)] = 1;
  }
  z->release();
  const term_typ* from = k.connection->from;
  const term_typ* to = k.connection->to;
  k.source = cell_at(k, from->x, from->y, std::max(from->zlo, uint8_t{1}) - 1);
  k.target = cell_at(k, to->x, to->y, std::max(to->zlo, uint8_t{1}) - 1);
  k.blocked[static_cast<size_t>(k.source)] = k.blocked[static_cast<size_t>(k.target)] = 0;
}

corpus load_corpus() {
  corpus out;
  const std::string path = design_file(kBoard);
  output_silence quiet;
  reset_units();
  set_master_unit("MIL", 1);
  reset_startup_settings();
  const std::string copy = design_copy(path);
  startup.design_dir = copy.substr(0, copy.find_last_of('/'));
  try {
    load_design(copy.c_str());
  } catch (const ZORTerminationReason&) {
    return out;
  }
  // What a pass zones first: the keepouts, boundaries and wiring that the
  // read left out of the index.
  zone_design(false);
  zone_unzoned_net_shapes();
  start_pass();
  sort_and_delay_wires(false);
  for (wire_typ* c = first_netless_wire(); c && out.cases.size() < kConnections; c = c->list_link) {
    if (!c->from || !c->to || c->fixed()) continue;
    search_case k;
    k.connection = c;
    const auto subnets = net_subnets(c);
    const bool ready = prepare_search(c);
    if (ready) build_grid(k);
    finish_search(c, subnets);
    if (ready) out.cases.push_back(std::move(k));
  }
  out.ok = !out.cases.empty();
  return out;
}

corpus& the_corpus() {
  static corpus c = load_corpus();
  return c;
}

void MazeProbes_ours(benchmark::State& state) {
  corpus& c = the_corpus();
  if (!c.ok) {
    state.SkipWithError("the board could not be loaded");
    return;
  }
  output_silence quiet;
  start_pass();
  long long total = 0, hits = 0;
  double all_seconds = 0;
  for (auto _ : state) {
    double seconds = 0;
    long long probes = 0;
    for (search_case& k : c.cases) {
      wire_typ* w = k.connection;
      const auto subnets = net_subnets(w);
      const bool ready = prepare_search(w);
      if (ready) {
        const auto t0 = std::chrono::steady_clock::now();
        maze_runner();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        probes += maze.probe_count;
        hits += maze.hit_count > 0;
      }
      finish_search(w, subnets);
    }
    state.SetIterationTime(seconds / static_cast<double>(std::max(probes, 1LL)));
    all_seconds += seconds;
    total += probes;
  }
  state.counters["probes_per_second"] = static_cast<double>(total) / std::max(all_seconds, 1e-12);
  state.counters["probes_per_search"] =
      static_cast<double>(total) / static_cast<double>(state.iterations() * c.cases.size());
  state.counters["paths_found"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(MazeProbes_ours)->Name("maze_probes/ours")->Iterations(50)->UseManualTime()->Unit(benchmark::kNanosecond);

long long grid_search(const search_case& k) {
  const int plane = k.rows * k.columns;
  std::vector<int32_t> dist(k.blocked.size(), INT32_MAX);
  using entry = std::pair<int32_t, int>;
  std::priority_queue<entry, std::vector<entry>, std::greater<entry>> heap;
  dist[static_cast<size_t>(k.source)] = 0;
  heap.push({0, k.source});
  long long pops = 0;
  while (!heap.empty()) {
    const auto [d, cell] = heap.top();
    heap.pop();
    if (d > dist[static_cast<size_t>(cell)]) continue;
    ++pops;
    if (cell == k.target) break;
    const int layer = cell / plane, row = (cell % plane) / k.columns, col = cell % k.columns;
    auto relax = [&](int next, int32_t step) {
      if (k.blocked[static_cast<size_t>(next)] || d + step >= dist[static_cast<size_t>(next)]) return;
      dist[static_cast<size_t>(next)] = d + step;
      heap.push({d + step, next});
    };
    if (col > 0) relax(cell - 1, 1);
    if (col + 1 < k.columns) relax(cell + 1, 1);
    if (row > 0) relax(cell - k.columns, 1);
    if (row + 1 < k.rows) relax(cell + k.columns, 1);
    if (layer > 0) relax(cell - plane, kViaSteps);
    if (layer + 1 < k.layers) relax(cell + plane, kViaSteps);
  }
  return pops;
}

void MazeProbes_peer(benchmark::State& state) {
  corpus& c = the_corpus();
  if (!c.ok) {
    state.SkipWithError("the board could not be loaded");
    return;
  }
  long long total = 0;
  double all_seconds = 0;
  for (auto _ : state) {
    long long pops = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const search_case& k : c.cases) pops += grid_search(k);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds / static_cast<double>(std::max(pops, 1LL)));
    all_seconds += seconds;
    total += pops;
  }
  state.counters["probes_per_second"] = static_cast<double>(total) / std::max(all_seconds, 1e-12);
  state.counters["probes_per_search"] =
      static_cast<double>(total) / static_cast<double>(state.iterations() * c.cases.size());
}
BENCHMARK(MazeProbes_peer)->Name("maze_probes/peer")->Iterations(50)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
