// Building free-space planes: the copper of one layer of a real routed
// board, and a synthetic layer of 10^5 obstacles (boxes and 45-degree
// wires).  Each iteration takes a plane, puts one tile over the area,
// punches every obstacle with its clearance and gives the plane back; the
// BENCH lines carry the tiles, punches and fractures made per second.
//
// The board is read here, as little as the benchmark needs of it: the
// resolution, the boundary box, and the wires and vias of its most used
// layer.
#include <benchmark/benchmark.h>

#include "bench_designs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "database/zones/zone.h"

namespace {

// The designs folder beside the project, or the one KV_DESIGNS_DIR names.
std::string board_file() {
  return design_file("pcbench/eeg_brainboardv1/reference-routed.dsn");
}

// What build_area needs to tile one layer: the rectangle and clearance in scaled integer units,
// and the design layer. ok stays false when no board could be read, and the case is then skipped
// rather than timed on an empty rectangle.
struct area {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int layer = 0;
  int32_t clearance = 0;
  size_t obstacles = 0;
  bool ok = false;
};


// True only when strtod consumes the whole string: "12.5" passes, "12um" does not. The empty
// string needs its own test, because strtod leaves end on the terminator there too.
bool is_number(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

// One path as read. xy is a flat run of x, y pairs, and both it and width stay in the file's units
// until the whole board has been read.
struct wire_path {
  std::string layer;
  double width;
  std::vector<double> xy;
};

// Reads the board into shapes on design layer 1.
area read_board(std::vector<shape_typ*>& made) {
  area a;
  const std::vector<std::string> t = design_tokens(board_file());
  if (t.empty()) return a;
  double scale = 1;
  std::vector<wire_path> paths;
  std::vector<std::pair<double, double>> vias;
  std::vector<double> via_size;
  // The box starts inside out, so the first boundary point replaces all four values. If no such
  // point turns up, bxlo stays above bxhi, which is the test for a missing boundary after the
  // loop.
  double bxlo = 1e18, bylo = 1e18, bxhi = -1e18, byhi = -1e18;
  // The bound makes t[i + 1] and t[i + 2] valid; a branch that reads further tests its own length.
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i] != "(") continue;
    const std::string& key = t[i + 1];
    // The number follows the unit name: "( resolution um 10" gives a scale of 10. It is applied
    // only after the loop, so its place in the file does not matter.
    if (key == "resolution" && i + 3 < t.size() && is_number(t[i + 3])) {
      scale = std::atof(t[i + 3].c_str());
    } else if (key == "path" && i + 4 < t.size()) {
      // Layer, width, then coordinates up to the first token that is not a number, such as the
      // closing parenthesis.
      wire_path p{t[i + 2], std::atof(t[i + 3].c_str()), {}};
      for (size_t j = i + 4; j < t.size() && is_number(t[j]); ++j) p.xy.push_back(std::atof(t[j].c_str()));
      // Paths on layer "pcb" are the board's outline: they only widen the box and never become
      // copper.
      if (p.layer == "pcb") {
        for (size_t k = 0; k + 1 < p.xy.size(); k += 2) {
          bxlo = std::min(bxlo, p.xy[k]), bxhi = std::max(bxhi, p.xy[k]);
          bylo = std::min(bylo, p.xy[k + 1]), byhi = std::max(byhi, p.xy[k + 1]);
        }
      } else {
        paths.push_back(std::move(p));
      }
    } else if (key == "via" && i + 4 < t.size() && is_number(t[i + 3]) && is_number(t[i + 4])) {
      // A placed via has a padstack name followed by x and y. Other "via" entries fail the number
      // tests above and are passed over.
      vias.push_back({std::atof(t[i + 3].c_str()), std::atof(t[i + 4].c_str())});
      // Via padstacks are named with their copper size first ("Via[0-1]_600:300_um").
      double size = 600;
      // The size is read after the first underscore, where atof stops at the colon:
      // "Via[0-1]_600:300_um" gives 600. A name without a digit there keeps the default.
      const std::string& name = t[i + 2];
      size_t u = name.find('_');
      if (u != std::string::npos && u + 1 < name.size() && std::isdigit(static_cast<unsigned char>(name[u + 1])))
        size = std::atof(name.c_str() + u + 1);
      via_size.push_back(size);
    }
  }
  // Besides rejecting an unusable board, this keeps max_element below from returning the end of an
  // empty map, which may not be dereferenced.
  if (bxlo > bxhi || paths.empty()) return a;
  std::map<std::string, size_t> per_layer;
  // Layers are ranked by points, not paths: a path with 8 coordinates adds 4. On a tie the layer
  // name that sorts first wins, since the map is ordered and max_element keeps the first maximum.
  for (const wire_path& p : paths) per_layer[p.layer] += p.xy.size() / 2;
  std::string layer =
      std::max_element(per_layer.begin(), per_layer.end(), [](auto& x, auto& y) { return x.second < y.second; })->first;
  // Scales to database units, rounding to nearest: at a scale of 10, the clearance of 200 becomes
  // 2000.
  auto u = [&](double v) { return static_cast<int32_t>(std::lround(v * scale)); };
  a.xlo = u(bxlo), a.ylo = u(bylo), a.xhi = u(bxhi), a.yhi = u(byhi);
  a.layer = 1;
  a.clearance = u(200);  // 0.2 mm
  for (const wire_path& p : paths) {
    if (p.layer != layer) continue;
    // Each pair of neighbouring points becomes one wire. Three points (6 numbers) give k = 0 and
    // 2, so two wires; a path with a single point gives none.
    for (size_t k = 0; k + 3 < p.xy.size(); k += 2)
      made.push_back(create_path_shape(nullptr, OBJ_WIRE, u(p.xy[k]), u(p.xy[k + 1]), u(p.xy[k + 2]),
                                       u(p.xy[k + 3]), u(p.width), 0, 1));
  }
  // Vias are added whichever layer was chosen, as squares around their centre. Size 600 at scale
  // 10 gives r = 3000, a box 6000 wide.
  for (size_t k = 0; k < vias.size(); ++k) {
    const int32_t r = u(via_size[k] / 2), x = u(vias[k].first), y = u(vias[k].second);
    made.push_back(create_rect_shape(nullptr, OBJ_TERM, x - r, y - r, x + r, y + r, 1, 1));
  }
  a.obstacles = made.size();
  a.ok = true;
  return a;
}

// 10^5 obstacles on design layer 2, in a square of the board's density.
area make_synthetic(std::vector<shape_typ*>& made, int32_t x0, int32_t y0) {
  area a;
  constexpr int kCount = 100000;
  constexpr int32_t kSide = 30000000;
  a.xlo = x0, a.ylo = y0, a.xhi = x0 + kSide, a.yhi = y0 + kSide;
  a.layer = 2;
  a.clearance = 2000;
  // The fixed seed repeats the same layout from run to run, so timings stay comparable. Adding or
  // reordering a draw changes every obstacle after it.
  std::mt19937 rng(20261213);
  auto uni = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int i = 0; i < kCount; ++i) {
    const int32_t x = x0 + uni(0, kSide), y = y0 + uni(0, kSide);
    // One obstacle in four, on average, is a wire; the rest are boxes. Both may reach past the
    // area's edge, since only their starting point is kept inside it.
    if (uni(0, 3) == 0) {
      // dx and dy share one length and differ only in sign, which is what makes the wire run at 45
      // degrees.
      const int32_t len = uni(5000, 60000), dx = uni(0, 1) ? len : -len, dy = uni(0, 1) ? len : -len;
      made.push_back(create_path_shape(nullptr, OBJ_WIRE, x, y, x + dx, y + dy, uni(1500, 4000), 0, 2));
    } else {
      made.push_back(create_rect_shape(nullptr, OBJ_KEEPOUT, x, y, x + uni(2000, 30000), y + uni(2000, 30000), 2, 2));
    }
  }
  a.obstacles = made.size();
  a.ok = true;
  return a;
}

// The plane takes a plain function pointer, which cannot capture, so the clearance travels through
// this global. build_area must set it before a plane is punched.
int32_t bench_clearance_value = 0;
int32_t bench_clearance(void*, int, int, shape_typ*, bool, bool) { return bench_clearance_value; }

struct design {
  area board, synthetic;
  std::vector<shape_typ*> shapes;
};

// Built on the first call and kept for the life of the process. The cases call it while passing
// arguments to build_area, so reading the board and filling the zones stay outside the timed loop.
design& the_design() {
  static design* d = nullptr;
  if (d) return *d;
  d = new design;
  std::vector<shape_typ*> board_shapes, synthetic_shapes;
  d->board = read_board(board_shapes);
  // The synthetic square starts 1,000,000 units right of the board, so the two never overlap;
  // without a board it starts at 0.
  const int32_t sx = d->board.ok ? d->board.xhi + 1000000 : 0;
  d->synthetic = make_synthetic(synthetic_shapes, sx, 0);
  // Layer count, bounds and zone settings are put in place before zone_first_use, and shapes are
  // added only after it. The bounds cover both areas; without a board its y values are 0 and the
  // synthetic square decides.
  set_design_layers(2);
  design_bounds = design_box{std::min(d->board.ok ? d->board.xlo : sx, sx), std::min(d->board.ylo, 0),
                             d->synthetic.xhi, std::max(d->board.yhi, d->synthetic.yhi)};
  pseudo_inch = 254000;
  zone_divider = -1;
  zone_first_use();
  for (shape_typ* s : board_shapes) zone_add_shape(s);
  for (shape_typ* s : synthetic_shapes) zone_add_shape(s);
  return *d;
}

void build_area(benchmark::State& state, const area& a, bool octagonal) {
  if (!a.ok) {
    state.SkipWithError("no board file");
    return;
  }
  bench_clearance_value = a.clearance;
  set_space_layer_facts(a.layer, 0, a.clearance, a.clearance, false, true);
  double tiles = 0, punches = 0, fractures = 0;
  for (auto _ : state) {
    SpaceTilePlane* p = take_tile_plane();
    p->setup(nullptr, true, true, bench_clearance, false, false, octagonal, true);
    p->setLayerRange(0, a.layer, a.layer, 3);
    p->setLayerClearance(0, a.layer, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    p->newBoxTile(a.xlo, a.ylo, a.xhi, a.yhi);
    p->punchBox(a.xlo, a.ylo, a.xhi, a.yhi, 0);
    // The counts are read before the plane is given back, as it is no longer this loop's to use
    // afterwards.
    tiles += static_cast<double>(p->tileCount());
    punches += static_cast<double>(p->punchCount());
    fractures += static_cast<double>(p->fractureCount());
    give_tile_plane(p);
  }
  // The sums run over all iterations. kIsRate divides them by time and kAvgIterations by the
  // iteration count: 3 iterations of 50,000 tiles sum to 150,000, and "tiles" shows 50,000.
  state.counters["tiles_per_s"] = benchmark::Counter(tiles, benchmark::Counter::kIsRate);
  state.counters["punches_per_s"] = benchmark::Counter(punches, benchmark::Counter::kIsRate);
  state.counters["fractures_per_s"] = benchmark::Counter(fractures, benchmark::Counter::kIsRate);
  state.counters["tiles"] = benchmark::Counter(tiles, benchmark::Counter::kAvgIterations);
}

void BM_board_layer(benchmark::State& state) { build_area(state, the_design().board, true); }
void BM_synthetic_1e5(benchmark::State& state) { build_area(state, the_design().synthetic, true); }
// The same obstacles as the octagonal case, 45-degree wires included; only the flag given to setup
// differs.
void BM_synthetic_1e5_boxes_only(benchmark::State& state) { build_area(state, the_design().synthetic, false); }

}  // namespace

BENCHMARK(BM_board_layer)->Name("tiling/board_layer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_synthetic_1e5)->Name("tiling/synthetic_1e5_octagonal")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_synthetic_1e5_boxes_only)->Name("tiling/synthetic_1e5_orthogonal")->Unit(benchmark::kMillisecond);
