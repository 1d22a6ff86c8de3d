// The shape-pair tests and the polygon decomposition on a real board.
//
// The board (a routed open-hardware design from ../shared/designs) is read
// just far enough for this: its wire paths become round-ended PATH
// segments, its vias CIRCLEs (diameter from the padstack name), its plane
// polygons are decomposed into rectangles, triangles and trapezoids.
//
// pair_tests: every pair of shapes on a common layer whose boxes come within
// the clearance, asked shapes_within_clearance; the peer answers the same
// question with Boost.Geometry distances (segments, points and polygons
// grown by their half widths).
//
// decompose_planes: the board's own plane polygons; decompose_large_plane: a
// plane over the whole board with an octagonal clearance window around every
// via, as a poured plane has.  The peer of the large plane is Clipper
// computing the same region (the plane less its windows) as polygons.
#include <benchmark/benchmark.h>

#include "bench_designs.h"
#include <polyclipping/clipper.hpp>

#define BOOST_ALLOW_DEPRECATED_HEADERS
// Its distance algorithms trip the compiler's flow analysis.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "database/units.h"
#include "geometry/polygon_part.h"
#include "geometry/pour_refill.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "geometry/trapezoid.h"
#include "database/interactive/polygon.h"
#include "runtime/shell_state.h"

namespace bg = boost::geometry;

namespace {

// When design_file and design_tokens yield no tokens for this path, the_board returns a board with
// ok false, and the benchmarks skip themselves with an error instead of failing.
const char* kBoard = "pcbench/eeg_brainboardv1/reference-routed.dsn";
// Database units per file unit (the file gives "(resolution um 10)").
constexpr double kScale = 10.0;
// In database units, 10 to the micrometre, so 2000 is 200 micrometres. The same value is the limit
// of the pair tests, the margin used to pick candidate pairs, the growth of the via windows and
// the gap of the pour, so changing it changes the workloads as well as the answers.
constexpr int32_t kClearance = 2000;  // 0.2 mm

// An outline as read from the file, with x and y alternating in xy, so the number of points is
// half the size of xy.
struct plane_ring {
  int layer = 0;
  std::vector<int32_t> xy;
};

// The parsed design, shared by the benchmarks. The pointers in pairs refer to the same objects as
// shapes, so a shape must not be freed while pairs is in use.
struct board {
  // Stays false when the file gave no tokens or no shape came out of it; callers test it before
  // using the rest.
  bool ok = false;
  std::vector<shape_typ*> shapes;  // wires, vias, plane pieces
  std::vector<plane_ring> planes;
  std::vector<std::pair<shape_typ*, shape_typ*>> pairs;
  // The box starts inside out so that the first shape sets each side of it.
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  std::vector<std::pair<int32_t, int32_t>> vias;
  // Used for a via whose padstack name gives no size, and by large_plane as the one size for every
  // window.
  int32_t via_diameter = 6096;
};


// The whole string must be consumed by strtod, so "12" passes while "12x", ")" and the empty
// string do not. The coordinate loops rely on this to stop at the closing parenthesis.
bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// Scales before rounding, so "12.34" becomes 123.4 and then 123. Text that does not start with a
// number gives 0, which is why callers check coordinates with is_number first.
int32_t dbu(const std::string& s) { return static_cast<int32_t>(std::lround(std::strtod(s.c_str(), nullptr) * kScale)); }

// The board is built by the lambda on the first call and kept for the life of the process, so
// later benchmarks get the same shapes without reading the file again. Building it also leaves the
// global polygon_decomposition_mode at 2.
board& the_board() {
  static board* b = [] {
    auto* bd = new board;
    std::vector<std::string> t = design_tokens(design_file(kBoard));
    if (t.empty()) return bd;
    std::map<std::string, int> layers;
    // Layers are numbered from 1 in the order their names first turn up in wires and planes, not
    // in the order the design declares them.
    auto layer_of = [&](const std::string& name) {
      auto it = layers.find(name);
      if (it != layers.end()) return it->second;
      int n = static_cast<int>(layers.size()) + 1;
      layers[name] = n;
      return n;
    };
    // A flat scan for token patterns, with no tracking of nesting. The loop bound covers reads up
    // to t[i + 3]; each branch checks the size itself before it looks further ahead.
    for (size_t i = 0; i + 3 < t.size(); ++i) {
      if (t[i] != "(") continue;
      // The tokens run ( wire ( path, then the layer, the width and the coordinates, hence the
      // offsets 4, 5 and 6.
      if (t[i + 1] == "wire" && t[i + 2] == "(" && t[i + 3] == "path" && i + 5 < t.size()) {
        int layer = layer_of(t[i + 4]);
        int32_t w = dbu(t[i + 5]);
        std::vector<int32_t> xy;
        for (size_t j = i + 6; j < t.size() && is_number(t[j]); ++j) xy.push_back(dbu(t[j]));
        // A path of n points becomes n - 1 separate segments: three points give six numbers, so k
        // takes the values 0 and 2. A path with a single point gives none.
        for (size_t k = 0; k + 3 < xy.size(); k += 2) {
          shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, xy[k], xy[k + 1], xy[k + 2], xy[k + 3], w, 0, layer);
          bd->shapes.push_back(s);
        }
      } else if (t[i + 1] == "via" && i + 4 < t.size() && is_number(t[i + 3]) && is_number(t[i + 4])) {
        // The coordinates follow the padstack name directly. Requiring two numbers there passes
        // over a list of padstacks such as (via v20), where a parenthesis comes next.
        int32_t x = dbu(t[i + 3]), y = dbu(t[i + 4]);
        int32_t d = bd->via_diameter;
        // The size is the text between the last underscore and the next colon, or the end of the
        // name if there is no colon: "pad_600:300" gives 600, so d is 6000. Text that is not a
        // number leaves the default in place.
        size_t us = t[i + 2].rfind('_');
        if (us != std::string::npos) {
          std::string size = t[i + 2].substr(us + 1, t[i + 2].find(':', us) - us - 1);
          if (is_number(size)) d = dbu(size);
        }
        bd->vias.emplace_back(x, y);
        shape_typ* s = new_shape(nullptr);
        set_shape_fields(s, CIRCLE, nullptr, OBJ_TERM, 0, x, y, 0, 0, d, x - d / 2, y - d / 2, x + d / 2, y + d / 2, 1,
                         4);
        bd->shapes.push_back(s);
      } else if (t[i + 1] == "plane" && i + 5 < t.size() && t[i + 3] == "(" && t[i + 4] == "polygon") {
        // Here the net name comes before the polygon. The layer is at i + 5, the token at i + 6 is
        // skipped, and the coordinates start at i + 7.
        plane_ring p;
        p.layer = layer_of(t[i + 5]);
        for (size_t j = i + 7; j < t.size() && is_number(t[j]); ++j) p.xy.push_back(dbu(t[j]));
        // Six numbers are three points, the least that can enclose an area.
        if (p.xy.size() >= 6) bd->planes.push_back(p);
      }
    }
    // Taken before the plane pieces are added, so the box spans the wires and vias only.
    // large_plane and board_pour use it as their outline.
    for (shape_typ* s : bd->shapes)
      bd->xlo = std::min(bd->xlo, s->xlo), bd->ylo = std::min(bd->ylo, s->ylo), bd->xhi = std::max(bd->xhi, s->xhi),
      bd->yhi = std::max(bd->yhi, s->yhi);
    // The planes' pieces join the shapes.
    polygon_decomposition_mode = 2;
    for (const plane_ring& p : bd->planes) {
      // The second argument counts points, not numbers.
      DBPointArray a(p.xy.data(), static_cast<int>(p.xy.size() / 2));
      // Only a template that carries the object kind and the layers for the polygon.
      shape_typ tmpl;
      tmpl.setObjKind(OBJ_TERM);
      tmpl.setLayers(p.layer, p.layer);
      polygon_typ* poly = UCreatePolygonFromDBPointArray(a, &tmpl);
      if (!poly) continue;
      shape_typ* pieces = nullptr;
      decompose_polygon_parts(poly->_firstBorder, &pieces, nullptr);
      // The pieces arrive as one linked chain. Each is unlinked to stand alone in the vector, so
      // its successor has to be saved before next is cleared.
      for (shape_typ* s = pieces; s;) {
        shape_typ* n = s->next;
        s->next = nullptr;
        s->setLayers(p.layer, p.layer);
        bd->shapes.push_back(s);
        s = n;
      }
      // The pieces stay in use after this; only the polygon they were cut from goes.
      delete_polygon(poly);
    }
    // Candidate pairs: a common layer and boxes within the clearance.
    std::vector<shape_typ*> by_x = bd->shapes;
    // Ordering by left edge lets the inner loop stop early. If shape i ends at x = 5000, the first
    // shape starting at 7000 or more ends the search, as those after it start no further left. The
    // sort works on a copy, so bd->shapes keeps its own order.
    std::sort(by_x.begin(), by_x.end(), [](shape_typ* a, shape_typ* c) { return a->xlo < c->xlo; });
    for (size_t i = 0; i < by_x.size(); ++i)
      for (size_t j = i + 1; j < by_x.size() && by_x[j]->xlo < by_x[i]->xhi + kClearance; ++j) {
        shape_typ* a = by_x[i];
        shape_typ* c = by_x[j];
        // The layer ranges are disjoint, so the two shapes share no layer.
        if (a->zhi < c->zlo || c->zhi < a->zlo) continue;
        if (!expanded_ranges_overlap(a->xlo, a->ylo, a->xhi, a->yhi, c->xlo, c->ylo, c->xhi, c->yhi, kClearance))
          continue;
        // Since j is greater than i, a pair is stored once and not again with its members swapped.
        bd->pairs.emplace_back(a, c);
      }
    bd->ok = !bd->shapes.empty();
    return bd;
  }();
  return *b;
}

// -- pair tests --------------------------------------------------------------------------

using bpoint = bg::model::d2::point_xy<double>;
using bline = bg::model::linestring<bpoint>;
using bpoly = bg::model::polygon<bpoint>;
using bgeom = std::variant<bpoint, bline, bpoly>;

// A shape without its thickness: a bare point, line or polygon plus the radius it is grown by. The
// gap between two shapes is then the distance of the bare geometries less both radii.
struct peer_shape {
  bgeom geom;
  double radius = 0;
};

// Translates one shape for Boost.Geometry. For a PATH, xpt and ypt are one end, and xsize and
// ysize hold the other end rather than a size.
peer_shape peer_of(const shape_typ* s) {
  peer_shape p;
  switch (s->shapeKind()) {
    case PATH:
      // A path whose ends coincide becomes a point, because a linestring needs two distinct points
      // to be valid.
      if (s->xpt == s->xsize && s->ypt == s->ysize) p.geom = bpoint(s->xpt, s->ypt);
      else p.geom = bline{bpoint(s->xpt, s->ypt), bpoint(s->xsize, s->ysize)};
      // The shift rounds down, so a diameter of 2001 gives a radius of 1000.
      p.radius = s->diameter >> 1;
      break;
    case CIRCLE:
      p.geom = bpoint(s->xpt, s->ypt);
      p.radius = s->diameter >> 1;
      break;
    // The other kinds are plain areas, so their radius stays 0.
    default: {
      bpoly poly;
      if (s->shapeKind() == RECTANGLE) {
        poly.outer() = {bpoint(s->xlo, s->ylo), bpoint(s->xlo, s->yhi), bpoint(s->xhi, s->yhi), bpoint(s->xhi, s->ylo)};
      } else {
        corner_point q[4];
        triangle_vertices(s, q[0], q[1], q[2], q[3]);
        // The corners are taken as 0, 1, 3, 2 to walk round the outline; plain index order would
        // cross over itself.
        for (int i : {0, 1, 3, 2}) poly.outer().emplace_back(q[i].x, q[i].y);
      }
      // Closes the ring and gives it the orientation Boost expects, as the points above do not
      // repeat the first one.
      bg::correct(poly);
      p.geom = poly;
    }
  }
  return p;
}

void pair_tests_ours(benchmark::State& state) {
  board& b = the_board();
  if (!b.ok) {
    state.SkipWithError("board not found");
    return;
  }
  // Summed over the iterations and handed to DoNotOptimize, so the compiler cannot drop the tests
  // as unused work.
  long long hits = 0;
  for (auto _ : state) {
    for (auto& pr : b.pairs) hits += shapes_within_clearance(pr.first, pr.second, kClearance) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(b.pairs.size()));
  state.counters["pairs"] = static_cast<double>(b.pairs.size());
}

void pair_tests_peer(benchmark::State& state) {
  board& b = the_board();
  if (!b.ok) {
    state.SkipWithError("board not found");
    return;
  }
  std::vector<std::pair<peer_shape, peer_shape>> pairs;
  // Converted ahead of the timed loop, so the peer is measured on distances alone.
  for (auto& pr : b.pairs) pairs.emplace_back(peer_of(pr.first), peer_of(pr.second));
  long long hits = 0;
  for (auto _ : state) {
    for (auto& pr : pairs) {
      // Visits both variants at once, so each of the nine combinations of point, line and polygon
      // gets its own distance routine.
      double d = std::visit([](const auto& x, const auto& y) { return static_cast<double>(bg::distance(x, y)); },
                            pr.first.geom, pr.second.geom);
      hits += d - pr.first.radius - pr.second.radius < kClearance ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(pairs.size()));
}

// -- decomposition ---------------------------------------------------------------------------

polygon_typ* large_plane(const board& b) {
  int32_t xy[8] = {b.xlo, b.ylo, b.xhi, b.ylo, b.xhi, b.yhi, b.xlo, b.yhi};
  DBPointArray outer(xy, 4);
  shape_typ tmpl;
  tmpl.setObjKind(OBJ_TERM);
  tmpl.setLayers(1, 1);
  polygon_typ* poly = UCreatePolygonFromDBPointArray(outer, &tmpl);
  // With the default diameter r is 3048 + 2000 = 5048. The factor is the tangent of 22.5 degrees,
  // which makes the octagon regular with its sides touching the circle of radius r; here c is
  // 2090.
  const int32_t r = b.via_diameter / 2 + kClearance;
  const int32_t c = static_cast<int32_t>(r * 0.41421356);
  for (auto& v : b.vias) {
    int32_t x = v.first, y = v.second;
    // Eight corners, from the left end of the bottom side round to the lower end of the left side.
    int32_t o[16] = {x - c, y - r, x + c, y - r, x + r, y - c, x + r, y + c,
                     x + c, y + r, x - c, y + r, x - r, y + c, x - r, y - c};
    poly->uAddWindowArray(DBPointArray(o, 8), false, false);
  }
  // The caller owns the polygon and releases it with delete_polygon.
  return poly;
}

// Sets the global mode on each call, so the result does not depend on which benchmark ran before.
// The polygon is left for the next iteration, and pieces is added to, not reset.
void decompose(polygon_typ* poly, int mode, long long& pieces) {
  polygon_decomposition_mode = mode;
  shape_typ* out = nullptr;
  decompose_polygon_parts(poly->_firstBorder, &out, nullptr);
  for (shape_typ* s = out; s; s = s->next) ++pieces;
  // Counting and freeing the pieces happen inside the timed loop, so they are part of the measured
  // time.
  delete_shape_chain(out, false);
}

// The polygons are built once outside the timed loop. The mode comes from the registration: 2 for
// trapezoids, 1 for rectangles and 0 for slabs.
void decompose_planes_ours(benchmark::State& state, int mode) {
  board& b = the_board();
  if (!b.ok) {
    state.SkipWithError("board not found");
    return;
  }
  std::vector<polygon_typ*> polys;
  for (const plane_ring& p : b.planes) {
    DBPointArray a(p.xy.data(), static_cast<int>(p.xy.size() / 2));
    shape_typ tmpl;
    tmpl.setObjKind(OBJ_TERM);
    tmpl.setLayers(p.layer, p.layer);
    // An outline that yields no polygon is left out, so the items processed are counted from polys
    // and not from b.planes.
    if (polygon_typ* poly = UCreatePolygonFromDBPointArray(a, &tmpl)) polys.push_back(poly);
  }
  long long pieces = 0;
  for (auto _ : state)
    for (polygon_typ* p : polys) decompose(p, mode, pieces);
  // The total over the run divided by the iterations gives the pieces of one pass.
  state.counters["pieces"] = static_cast<double>(pieces) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(polys.size()));
  for (polygon_typ* p : polys) delete_polygon(p);
}

void decompose_large_ours(benchmark::State& state, int mode) {
  board& b = the_board();
  if (!b.ok) {
    state.SkipWithError("board not found");
    return;
  }
  polygon_typ* poly = large_plane(b);
  long long pieces = 0;
  for (auto _ : state) decompose(poly, mode, pieces);
  state.counters["windows"] = poly->windowCount();
  state.counters["pieces"] = static_cast<double>(pieces) / static_cast<double>(state.iterations());
  delete_polygon(poly);
}

// The peer's measure in both comparisons: the clips cut out of the subject.
void time_peer_difference(benchmark::State& state, const ClipperLib::Paths& subject, const ClipperLib::Paths& clips) {
  long long out_count = 0;
  for (auto _ : state) {
    // A new Clipper for each pass, since added paths accumulate in the object. Loading the paths
    // is therefore timed.
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    // With the non-zero rule, overlapping clips wound the same way merge into one hole instead of
    // cancelling each other.
    c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    out_count += tree.Total();
  }
  benchmark::DoNotOptimize(out_count);
}

// Reads the outline and the windows back from the polygon large_plane builds, so both sides work
// on the same region.
void decompose_large_peer(benchmark::State& state) {
  board& b = the_board();
  if (!b.ok) {
    state.SkipWithError("board not found");
    return;
  }
  polygon_typ* poly = large_plane(b);
  ClipperLib::Paths subject(1), clips;
  for (shape_typ* s = poly->_firstBorder; s; s = s->next) {
    subject[0].emplace_back(s->xpt, s->ypt);
    // The outline ends at _lastBorder, whatever its next pointer holds. Each side adds its start
    // point, and Clipper closes the path.
    if (s == poly->_lastBorder) break;
  }
  // A null cursor starts the walk over the windows; nextWindow advances it and returns null at the
  // end.
  const polygon_window* cursor = nullptr;
  while (const DBPointArray* w = poly->nextWindow(&cursor)) {
    clips.emplace_back();
    for (int i = 0; i < w->size(); ++i) clips.back().emplace_back(w->x(i), w->y(i));
  }
  // The points have been copied into the paths, so the polygon can go before the timing starts.
  delete_polygon(poly);
  time_peer_difference(state, subject, clips);
}

// -- refill of a board-wide pour ----------------------------------------------------------

// A pour over the whole board on the layer with the most wiring, refilled
// round every wire and via on it (their gap the clearance), every tenth via
// an anchor (as a stitched ground pour has them), and half the others
// standing in for square pads, whose copper is grown side by side.  The peer is Clipper cutting
// the same grown copper out of the same area; it finds no pieces' groups.
struct pour_case {
  // Left empty when the board could not be loaded, which is what the two refill benchmarks test.
  std::vector<sla_ring> area;
  std::vector<pour_copper> others, anchors;
};

const pour_case& board_pour() {
  static const pour_case* pc = [] {
    auto* c = new pour_case;
    board& b = the_board();
    if (!b.ok) return c;
    std::map<int, int> wires_on;
    for (const shape_typ* s : b.shapes)
      if (s->shapeKind() == PATH) ++wires_on[s->zlo];
    // Starting below zero lets the first layer counted win. The comparison is strict and the map
    // ascends, so on a tie the lower layer stays. With no wires the pour is on layer 1.
    int layer = 1, most = -1;
    for (auto [l, n] : wires_on)
      if (n > most) layer = l, most = n;
    c->area.push_back({{b.xlo, b.ylo}, {b.xhi, b.ylo}, {b.xhi, b.yhi}, {b.xlo, b.yhi}});
    // Every tenth via belongs to the pour's net (the vias are the board's
    // circles, in the same order).
    size_t via = 0;
    for (const shape_typ* s : b.shapes) {
      if (s->shapeKind() == PATH && s->zlo == layer) {
        // The half width describes the copper itself; the clearance is passed beside it and not
        // added in.
        c->others.push_back(pour_copper::segment({s->xpt, s->ypt}, {s->xsize, s->ysize}, s->diameter / 2, kClearance));
      } else if (s->shapeKind() == CIRCLE) {
        const pour_copper disc = pour_copper::disc({s->xpt, s->ypt}, s->diameter / 2);
        const int32_t r = disc.radius;
        // Of twenty vias, numbers 0 and 10 become anchors, the ten odd ones squares and the
        // remaining eight discs. Anchors are given no clearance, as they join the pour.
        if (via % 10 == 0) c->anchors.push_back(disc);
        else if (via % 2 == 1)  // a square pad in its place: grown by its sides
          c->others.push_back(pour_copper::polygon(
              {{s->xpt - r, s->ypt - r}, {s->xpt + r, s->ypt - r}, {s->xpt + r, s->ypt + r}, {s->xpt - r, s->ypt + r}},
              kClearance));
        else c->others.push_back(pour_copper::disc(disc.a, r, kClearance));
        // Advances for circles only, so wires in between do not disturb the pattern.
        ++via;
      }
    }
    return c;
  }();
  return *pc;
}

void refill_board_pour_ours(benchmark::State& state) {
  const pour_case& c = board_pour();
  if (c.area.empty()) {
    state.SkipWithError("board not found");
    return;
  }
  size_t pieces = 0;
  // The copper goes in ungrown, so making room for the clearance is part of the time measured
  // here.
  for (auto _ : state) pieces += refill_pour(c.area, {}, c.others, c.anchors).pieces.size();
  state.counters["others"] = static_cast<double>(c.others.size());
  state.counters["pieces"] = static_cast<double>(pieces) / static_cast<double>(state.iterations());
}

void refill_board_pour_peer(benchmark::State& state) {
  const pour_case& c = board_pour();
  if (c.area.empty()) {
    state.SkipWithError("board not found");
    return;
  }
  ClipperLib::Paths subject, clips;
  for (const sla_ring& r : c.area) {
    subject.emplace_back();
    for (sla_point p : r) subject.back().emplace_back(p.x, p.y);
  }
  std::vector<sla_ring> grown;
  // Each item is grown by its own clearance before the clock starts, so the peer is timed on the
  // cutting alone. The anchors are not cut out.
  for (const pour_copper& o : c.others) grown_copper_rings(o, o.clearance, grown);
  for (const sla_ring& r : grown) {
    clips.emplace_back();
    for (sla_point p : r) clips.back().emplace_back(p.x, p.y);
  }
  time_peer_difference(state, subject, clips);
}

// The initializer runs before main and only registers; the design is read when the first benchmark
// calls the_board. The trailing number in some calls is passed on as the decomposition mode.
const bool registered = [] {
  benchmark::RegisterBenchmark("pair_tests/ours", pair_tests_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pair_tests/peer", pair_tests_peer)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decompose_planes_trapezoids/ours", decompose_planes_ours, 2)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("decompose_planes_rectangles/ours", decompose_planes_ours, 1)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("decompose_planes_slabs/ours", decompose_planes_ours, 0)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("decompose_large_plane/ours", decompose_large_ours, 2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decompose_large_plane/peer", decompose_large_peer)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("refill_board_pour/ours", refill_board_pour_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("refill_board_pour/peer", refill_board_pour_peer)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
