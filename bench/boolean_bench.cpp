// The four polygon operations on sets of 10^3 to 10^5 edges made from the
// plane and keepout polygons of real boards, against Clipper on the same
// input.  Each case first compares the result areas (equal up to the
// rounding of crossing points to database units).
#include <benchmark/benchmark.h>

#include "bench_designs.h"
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/boolean/sla.h"

namespace {

using ring = std::vector<sla_point>;

// The coordinates of every "(polygon LAYER WIDTH x y ...)" of the design
// file's plane and keepout descriptors.
void read_polygons(const std::string& path, std::vector<ring>& out) {
  std::ifstream f(path);
  if (!f) return;
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();
  size_t pos = 0;
  while ((pos = text.find("(polygon", pos)) != std::string::npos) {
    size_t owner = text.rfind('(', pos - 1);
    std::string what = owner == std::string::npos ? "" : text.substr(owner + 1, 7);
    size_t end = text.find(')', pos);
    if (end == std::string::npos) break;
    if (what.rfind("plane", 0) == 0 || what.rfind("keepout", 0) == 0 || what.find("keepout") != std::string::npos) {
      std::istringstream in(text.substr(pos + 8, end - pos - 8));
      std::string layer;
      double width, x, y;
      in >> layer >> width;
      ring r;
      while (in >> x >> y) r.push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
      if (r.size() >= 3) out.push_back(r);
    }
    pos = end;
  }
}

long long area2(const ring& r) {
  long long s = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const sla_point& a = r[i];
    const sla_point& b = r[(i + 1) % r.size()];
    s += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
  }
  return s;
}

struct dataset {
  std::vector<ring> a, b;
};

// Copies of the board polygons, tiled until the set has about `edges` edges;
// the second operand is the same set shifted.
dataset make_set(size_t edges) {
  static std::vector<ring> base = [] {
    std::vector<ring> v;
    const char* files[] = {"regress/case732-RoyalBlue54L-Feather.dsn", "kicad_demos/CM5_MINIMA_3.dsn",
                           "kicad_demos/StickHub.dsn", "pcbench/vatx_vatx/reference-routed.dsn",
                           "regress/case289-Autorouter_PCB_FHT-8086_2024-03-08.dsn"};
    for (const char* f : files) read_polygons(design_file(f), v);
    for (ring& r : v)
      if (area2(r) < 0) std::reverse(r.begin(), r.end());
    return v;
  }();
  dataset d;
  if (base.empty()) return d;
  int32_t xmin = INT32_MAX, xmax = INT32_MIN;
  for (const ring& r : base)
    for (sla_point p : r) xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
  int32_t step = xmax - xmin + 1000;
  size_t n = 0;
  for (int copy = 0; n < edges; ++copy) {
    for (const ring& r : base) {
      ring a = r, b = r;
      for (sla_point& p : a) p.x += copy * step;
      for (sla_point& p : b) p.x += copy * step + 1237, p.y += 731;
      d.a.push_back(a);
      d.b.push_back(b);
      n += 2 * r.size();
      if (n >= edges) break;
    }
  }
  return d;
}

struct feed {
  const dataset* d;
  size_t i = 0;
};
bool next_input(void* ctx, int* layer, int* count, const sla_point** v) {
  feed* f = static_cast<feed*>(ctx);
  size_t na = f->d->a.size();
  if (f->i >= na + f->d->b.size()) {
    *count = 0;
    return true;
  }
  const ring& r = f->i < na ? f->d->a[f->i] : f->d->b[f->i - na];
  *layer = f->i < na ? 0 : 1;
  *count = static_cast<int>(r.size());
  *v = r.data();
  ++f->i;
  return true;
}
struct result {
  long long area = 0;
  uint64_t hash = 14695981039346656037ULL;  // of every vertex, in output order
};
bool add_area(void* user, int count, const sla_point* v) {
  result* r = static_cast<result*>(user);
  r->area += area2(ring(v, v + count));
  auto mix = [r](uint64_t word) { r->hash = (r->hash ^ word) * 1099511628211ULL; };
  mix(static_cast<uint64_t>(count));
  for (int i = 0; i < count; ++i) mix((static_cast<uint64_t>(static_cast<uint32_t>(v[i].x)) << 32) | static_cast<uint32_t>(v[i].y));
  return true;
}

result run_ours(const dataset& d, int op) {
  feed f{&d};
  result r;
  if (!slaBooleanPolygons(next_input, &f, add_area, &r, 2047, op)) r.area = -1;
  return r;
}
long long ours(const dataset& d, int op) { return run_ours(d, op).area; }

ClipperLib::Paths to_paths(const std::vector<ring>& rs) {
  ClipperLib::Paths p;
  for (const ring& r : rs) {
    ClipperLib::Path q;
    for (sla_point v : r) q.push_back({v.x, v.y});
    p.push_back(q);
  }
  return p;
}

long long peer(const dataset& d, int op) {
  ClipperLib::Clipper c;
  c.AddPaths(to_paths(d.a), ClipperLib::ptSubject, true);
  c.AddPaths(to_paths(d.b), ClipperLib::ptClip, true);
  ClipperLib::ClipType t = op == SLA_AND ? ClipperLib::ctIntersection
                           : op == SLA_AND_NOT ? ClipperLib::ctDifference
                           : op == SLA_OR ? ClipperLib::ctUnion
                                          : ClipperLib::ctXor;
  ClipperLib::Paths out;
  c.Execute(t, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
  double a = 0;
  for (const ClipperLib::Path& p : out) a += ClipperLib::Area(p);
  return std::llround(2 * a);
}

const char* op_name(int op) {
  return op == SLA_AND ? "and" : op == SLA_AND_NOT ? "andnot" : op == SLA_OR ? "or" : "xor";
}

double thread_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
// The least processor time per call of ours and of the peer over the
// turns, each turn making `calls` calls of one side and then the other.
std::array<double, 2> by_turns(const dataset& d, int op, int turns, int calls) {
  std::array<double, 2> least{1e30, 1e30};
  for (int t = 0; t < turns; ++t) {
    for (int side : {0, 1}) {
      const double start = thread_seconds();
      for (int c = 0; c < calls; ++c) benchmark::DoNotOptimize(side ? peer(d, op) : ours(d, op));
      least[side] = std::min(least[side], (thread_seconds() - start) / calls);
    }
  }
  return least;
}

void register_cases() {
  for (size_t edges : {1000, 10000, 100000}) {
    for (int op : {SLA_AND, SLA_AND_NOT, SLA_OR, SLA_XOR}) {
      auto d = std::make_shared<dataset>(make_set(edges));
      if (d->a.empty()) return;
      result r = run_ours(*d, op);
      long long a = r.area, b = peer(*d, op);
      double rel = b ? std::fabs(static_cast<double>(a - b)) / std::fabs(static_cast<double>(b)) : 0;
      // The vertex hash shows whether a change to the engine changed any result.
      std::printf("AREA %s_%zu ours=%lld peer=%lld rel_diff=%.2e %s vertices=%016llx\n", op_name(op), edges, a, b, rel,
                  rel < 1e-4 ? "equal" : "DIFFERENT", static_cast<unsigned long long>(r.hash));
      std::string name = std::string(op_name(op)) + "_" + std::to_string(edges);
      // Ours and the peer are timed together, by turns: each line reports
      // the least processor time per call that its side took in any turn,
      // so that both sides meet the same load on a busy machine.
      const int calls = static_cast<int>(std::max<size_t>(1, 10000 / edges));
      const int turns = edges <= 1000 ? 40 : edges <= 10000 ? 15 : 5;
      for (int side : {0, 1})
        benchmark::RegisterBenchmark((name + (side ? "/peer" : "/ours")).c_str(),
                                     [d, op, side, turns, calls](benchmark::State& s) {
                                       for (auto _ : s) s.SetIterationTime(by_turns(*d, op, turns, calls)[side]);
                                     })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
  }
}

struct registrar {
  registrar() { register_cases(); }
} registrar_instance;

}  // namespace
