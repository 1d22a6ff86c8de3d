// The whole-design conflict check against a brute-force checker that
// measures every pair of shapes with Boost.Geometry (the one the tests
// trust): on a generated board of 100,000 wire segments, and on the largest
// routed board of the corpus when its wiring loads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_designs.h"
#include "checks/brute_force_checker.h"
#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "shell/load_design.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
#include "database/rules.h"
#include "runtime/termination.h"
#include "database/session/switches.h"

namespace {

// Redirects the process-wide descriptors, so it also mutes code that writes without stdio.
// Instances must end in reverse order of creation, since each restores what it found.
class silence {
 public:
  silence() {
    // Empties the buffers while they still lead to the real streams.
    std::fflush(stdout);
    std::fflush(stderr);
    out_ = ::dup(1);
    err_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::close(null);
  }
  ~silence() {
    // Drops what was printed meanwhile into /dev/null, before the real streams return.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(out_, 1);
    ::dup2(err_, 2);
    ::close(out_);
    ::close(err_);
  }

 private:
  int out_, err_;
};

// Has to run after the design bounds and zone_divider are set and before the first wire shape is
// zoned, as make_generated_board does.
void rebuild_zones() {
  for (ZoneIndex* z : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                       marker_zone_index()})
    z->destroy();
  zone_first_use();
}

// 20,000 wires of 5 segments each, zig-zagging on 4 layers over 2,000 nets.
void make_generated_board() {
  // Both benchmarks of the pair call this; only the first call builds, so they measure the same
  // board and no wire is added twice.
  static bool made = false;
  if (made) return;
  made = true;
  set_design_layers(4);
  design_bounds = design_box{0, 0, 40000000, 40000000};
  pseudo_inch = 2540000;
  zone_divider = -1;
  reset_rules();
  set_blank_clearances(&design_default_rule(), 2000);
  invalidate_rule_cache();
  init_check_options();
  rebuild_zones();
  // The fixed seed repeats the same board in every run of the program.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> coord(100000, 39000000), step(20000, 400000);
  std::uniform_int_distribution<int> layer(1, 4), turn(0, 1);
  std::vector<net_typ*> nets;
  for (int i = 0; i < 2000; ++i) nets.push_back(get_net(("N" + std::to_string(i)).c_str()));
  for (int w = 0; w < 20000; ++w) {
    // Wires are dealt out in turn, ten to a net: wires 5 and 2005 both go to N5.
    net_typ* n = nets[static_cast<size_t>(w) % nets.size()];
    int32_t x = coord(rng), y = coord(rng);
    const int l = layer(rng);
    shape_typ* head = nullptr;
    // Points at the link to fill next, so segments are appended in path order without walking the
    // chain.
    shape_typ** tail = &head;
    const int32_t x0 = x, y0 = y;
    for (int s = 0; s < 5; ++s) {
      // A step is at least 20000, so nx == x means that x did not move. Each segment thus runs
      // along exactly one axis: from (100000, 200000) a step of 30000 leads to (130000, 200000) or
      // (100000, 230000).
      const int32_t nx = turn(rng) ? x + step(rng) : x, ny = nx == x ? y + step(rng) : y;
      *tail = create_path_shape(nullptr, OBJ_WIRE, x, y, nx, ny, 1500, 0, l);
      tail = &(*tail)->next;
      x = nx, y = ny;
    }
    // The start was saved in x0 and y0 because x and y have moved on to the end of the last
    // segment.
    term_typ* from = make_terminal(XYZ);
    from->init(x0, y0, l, l, 0.0);
    n->addTerm(from);
    term_typ* to = make_terminal(XYZ);
    to->init(x, y, l, l, 0.0);
    n->addTerm(to);
    wire_typ* wire = add_wire(from, to, 1500, l, n, head, nullptr, true);
    zone_shape_chain(wire->shape);
  }
}

void run_ours(benchmark::State& state) {
  for (auto _ : state) {
    // Lives inside the iteration, so its few system calls are timed too, but the streams are back
    // before the reporter prints.
    silence quiet;
    check_all_conflicts(-1);
  }
  state.counters["conflicts"] = static_cast<double>(count_conflict_markers());
}

void run_peer(benchmark::State& state) {
  // Gathered once outside the loop, so the time covers the brute-force measuring alone.
  const std::vector<shape_typ*> shapes = design_copper_shapes();
  size_t found = 0;
  for (auto _ : state) found = brute_force_conflicts(shapes).size();
  state.counters["conflicts"] = static_cast<double>(found);
}

// Only one pair is registered, depending on KV_CHECKS_BENCH_CORPUS; the attribute stops warnings
// about the other.
[[maybe_unused]] void BM_Generated_ours(benchmark::State& state) {
  make_generated_board();
  run_ours(state);
}

[[maybe_unused]] void BM_Generated_peer(benchmark::State& state) {
  make_generated_board();
  run_peer(state);
}

// The largest routed board of the corpus, loaded once.
bool load_largest_routed() {
  // -1 means not tried yet, 0 failed, 1 loaded with wiring.
  static int loaded = -1;
  if (loaded >= 0) return loaded == 1;
  // Recorded as failed up front, so that every early return below is remembered and the second
  // benchmark does not load again.
  loaded = 0;
  namespace fs = std::filesystem;
  std::string best;
  std::uintmax_t size = 0;
  const fs::path pcbench = fs::path(designs_dir()) / "pcbench";
  if (!fs::is_directory(pcbench)) return false;
  // File size stands for board size. The strict comparison keeps the first of equally large files
  // and passes over empty ones.
  for (const auto& e : fs::recursive_directory_iterator(pcbench))
    if (e.path().filename() == "reference-routed.dsn" && e.file_size() > size) {
      size = e.file_size();
      best = e.path().string();
    }
  if (best.empty()) return false;
  const std::string copy = design_copy(best);
  startup.design_dir = fs::path(copy).parent_path().string();
  // When the load throws, unwinding destroys the silence first, so output works again by the time
  // the handler returns.
  try {
    silence quiet;
    load_design(copy.c_str());
  } catch (const ZORTerminationReason&) {
    return false;
  }
  zone_first_use();
  // One wire with a shape is enough; both loops stop there.
  bool wired = false;
  for (net_typ* n = net_typ::firstNet(); n && !wired; n = n->next)
    for (wire_typ* w = n->first_wire; w && !wired; w = w->next_in_net) wired = w->shape != nullptr;
  loaded = wired ? 1 : 0;
  return wired;
}

[[maybe_unused]] void BM_LargestRouted_ours(benchmark::State& state) {
  // The run is then marked as an error, and the pairing reporter leaves it out.
  if (!load_largest_routed()) return state.SkipWithError("no routed board with its wiring loads yet");
  run_ours(state);
}

[[maybe_unused]] void BM_LargestRouted_peer(benchmark::State& state) {
  if (!load_largest_routed()) return state.SkipWithError("no routed board with its wiring loads yet");
  run_peer(state);
}

}  // namespace

// Each case in its own program: a board is built (or loaded) once per process.
#ifdef KV_CHECKS_BENCH_CORPUS
BENCHMARK(BM_LargestRouted_ours)->Name("whole_check_largest_routed/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestRouted_peer)->Name("whole_check_largest_routed/peer")->Unit(benchmark::kMillisecond);
#else
// A single pass, because every pair of shapes is measured: 100,000 segments alone make about 5
// billion pairs.
BENCHMARK(BM_Generated_ours)->Name("whole_check_100k_segments/ours")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Generated_peer)->Name("whole_check_100k_segments/peer")->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
