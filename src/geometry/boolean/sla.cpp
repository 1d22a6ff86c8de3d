/*
 * Combines polygons by an edge sweep. Input polygons arrive through a callback, are broken into
 * edge records on one or two layers at eight times database units, then sorted and swept by
 * laMeld. Its rings come back through slaOutputPolygon, which rounds them and hands them to the
 * caller; a ring that rounding has made cross itself goes through a further merge ending in the
 * same function. run_entry brackets an operation, resetting the shared abort state first and
 * freeing leftover layers last. Code below it signals failure by the abort flag or an exception,
 * and the caller sees false.
 */
#include "geometry/boolean/sla.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "geometry/boolean/eman.h"
#include "geometry/boolean/lameld.h"
#include "geometry/boolean/slm.h"
#include "runtime/kw.h"
#include "geometry/boolean/drc_services.h"

using i128 = __int128;

double slaMessageScale = 0;

namespace {
// Cleared only when run_entry starts. Functions that return nothing, such as slaOutputPolygon,
// report failure through it.
bool abort_flag = false;
int repair_depth = 0;

struct output_ctx {
  sla_output_fn out;
  void* user;
  int maxVert;
};

// Shoelace sum, positive for a counter-clockwise ring: the square (0,0), (1,0), (1,1), (0,1) gives
// 2. A single product can reach about 2^64, hence the 128-bit sum.
i128 twice_area(int n, const sla_point* v) {
  i128 s = 0;
  for (int i = 0, prev = n - 1; i < n; prev = i++) {
    const sla_point& P = v[prev];
    const sla_point& Q = v[i];
    s += static_cast<i128>(static_cast<long long>(Q.y) + P.y) * (static_cast<long long>(P.x) - Q.x);
  }
  return s;
}

// Multiplies in 64 bits and pins the result to the 32-bit range: 300000000 at scale 8 would be
// 2400000000 and becomes 2147483647.
int32_t scaled(int32_t v, int scale) {
  long long s = static_cast<long long>(v) * scale;
  return static_cast<int32_t>(std::clamp<long long>(s, -2147483647LL, 2147483647LL));
}

// Frees, however the operation ends, every temporary layer made during it.
struct layer_guard {
  eman_layer* head_before;
  layer_guard() : head_before(emanLayerList()) {}
  void release() {
    for (;;) {
      eman_layer* l = emanLayerList();
      if (!l || l == head_before || l->kind != 2) break;
      emanFreeLayer(l);
    }
  }
};

// Runs one operation and turns its outcome into a bool. Both exception types end as a set abort
// flag, so leftover layers are freed on that path too.
template <class Body>
bool run_entry(Body body) {
  abort_flag = false;
  emanResetWriteFailure();
  repair_depth = 0;
  layer_guard guard;
  kw_recovery_scope scope;
  try {
    body();
  } catch (const kw_engine_failure&) {
    abort_flag = true;
  } catch (const std::bad_alloc&) {
    kwWarn("Ran out of virtual memory during drc.\n");
    kwFlushWarning();
    abort_flag = true;
  }
  guard.release();
  return !engineAborted();
}

void slaOutputPolygon(const sla_point* v, uint32_t node_a, uint32_t node_b, int count, void* user, bool cut);

// Pulls polygons until a count of 0 or less. Without a layer1, polygons of both indexes go to
// layer0, since a union treats its operands alike.
bool slaReadPolygons(sla_input_fn in, void* context, eman_layer* layer0, eman_layer* layer1) {
  if (!engineInit()) return false;
  slaMessageScale = 1000;
  // The edges gather in memory, while the memory budget allows, and go to
  // their layers sorted: the sort before the sweep then finds them in order
  // and a spilled layer is not read back, sorted and written again.
  struct gathering {
    eman_layer* layer;
    std::vector<eman_edge>& records;
    bool on = true;
  };
  // The gathering space stays for the next call: fresh pages for every
  // call cost more than the sort saves.  A nested call gathers apart.
  static std::vector<eman_edge> kept[2];
  static bool kept_busy = false;
  std::vector<eman_edge> own[2];
  const bool use_kept = !kept_busy;
  std::vector<eman_edge>* space = use_kept ? kept : own;
  // Gives the kept space back on every way out, exceptions included. Only the call that took it
  // does so; if a nested call cleared the flag, the next one would overwrite records still being
  // gathered.
  struct release {
    bool on;
    ~release() {
      if (on) kept_busy = false;
    }
  } busy_until_return{use_kept};
  kept_busy = true;
  space[0].clear();
  space[1].clear();
  gathering g[2] = {{layer0, space[0], true}, {layer1 ? layer1 : layer0, space[1], layer1 != nullptr}};
  const size_t budget = drcMemBudget() / 2 / sizeof(eman_edge);
  // Moves the gathered records to their layers and turns gathering off for the rest of this call.
  // Clearing a vector keeps its allocated space, which later calls reuse.
  auto finish = [&](bool sorted) {
    for (gathering& k : g) {
      if (!k.on) continue;
      if (sorted)
        emanWriteSorted(k.layer, k.records.data(), k.records.size());
      else
        for (const eman_edge& r : k.records) emanWrite(k.layer, &r);
      k.records.clear();
      k.on = false;
    }
  };
  for (;;) {
    int layer = 0, count = 0;
    const sla_point* v = nullptr;
    if (!in(context, &layer, &count, &v)) {
      engineAbort();
      return false;
    }
    if (count <= 0) {
      finish(true);
      return !engineAborted();
    }
    if (layer != 0 && layer != 1) {
      kwWarn("Layer index is <0 or >1 -- %d\n", layer);
      kwFlushWarning();
      engineAbort();
      return false;
    }
    gathering& k = g[layer == 1 && layer1 ? 1 : 0];
    sla_writer w;
    w.layer = k.layer;
    if (k.on) w.gather = &k.records;
    // slaOutputPolygon divides by the same 8, so the two must change together. The factor leaves
    // three binary places for crossings that fall between database units.
    slaWritePolygonEdges(&w, count, v, 8);
    if (engineAborted()) return false;
    // Beyond the budget the layers are written as they come, and sorted on disk.
    if (g[0].records.size() + g[1].records.size() > budget) finish(false);
  }
}

bool run_boolean(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert, int op, bool merge) {
  if (maxVert < 1) {
    kwWarn("Illegal maxVert argument should be positive -- %d\n", maxVert);
    kwFlushWarning();
    return false;
  }
  return run_entry([&] {
    eman_layer* l0 = emanNewLayer();
    eman_layer* l1 = merge ? nullptr : emanNewLayer();
    if (slaReadPolygons(in, context, l0, l1)) {
      emanSortLayer(l0);
      if (l1) emanSortLayer(l1);
      output_ctx oc{out, user, maxVert};
      if (!engineAborted()) laMeld(l0, l1, op, slaOutputPolygon, &oc, maxVert, 0);
    }
    emanFreeLayer(l0);
    if (l1) emanFreeLayer(l1);
  });
}

// One-layer sweep of the polygon's edges: a region counted below 0 or above
// 1, or a zero-width spike outside, is a winding fault.
bool slaWindingFault(const std::vector<sla_point>& pts, bool transposed) {
  int n = static_cast<int>(pts.size());
  // The signs follow the winding, so a top edge adds 1 and a bottom edge takes 1 off either way.
  // An edge running right is a bottom edge (-1) in a counter-clockwise ring and a top edge (1) in
  // a clockwise one. A lobe wound against the rest, as in a figure eight, has them reversed and
  // counts -1.
  bool ccw = twice_area(n, pts.data()) > 0;
  std::vector<slm_segment> segs;
  for (int i = 0; i < n; ++i) {
    sla_point P = pts[(i + n - 1) % n], Q = pts[i];
    // Vertical edges span no x range; the second pass of slaSelfIntersects exchanges x and y,
    // which makes them horizontal.
    if (P.x == Q.x) continue;
    slm_segment s{};
    if (P.x < Q.x) {
      s.x1 = scaled(P.x, 8), s.y1 = scaled(P.y, 8), s.x2 = scaled(Q.x, 8), s.y2 = scaled(Q.y, 8);
      s.contrib[0] = ccw ? -1 : 1;
    } else {
      s.x1 = scaled(Q.x, 8), s.y1 = scaled(Q.y, 8), s.x2 = scaled(P.x, 8), s.y2 = scaled(P.y, 8);
      s.contrib[0] = ccw ? 1 : -1;
    }
    segs.push_back(s);
  }
  if (slaMessageScale <= 0) slaMessageScale = 1;
  slm_source* src = slmSourceFromSegments(std::move(segs));
  slm_machine* m = slmCreate(nullptr, nullptr, 1, src);
  bool fault = false;
  while (!fault && !engineAborted()) {
    int x = slmNextScan(m);
    if (x == SLM_END || x == SLM_FAILED) break;
    for (slm_edge* e = slmChanged(m); e && !fault; e = e->next_changed) {
      if (e->ending) continue;
      // The second pass judges only the edges that were vertical before the exchange; the first
      // has judged the others.
      if (transposed && e->y1 != e->y2) continue;
      int c = e->count[0];
      // Contribution 0 means that the two edges of a zero-width pair cancel. At count 0 that is a
      // spike outside; at count 1 it is a slit through the interior, allowed because holes are
      // joined that way.
      if (c < 0 || c > 1 || (e->contrib[0] == 0 && c == 0)) fault = true;
    }
  }
  slmFree(m);
  slmSourceFree(src);
  return fault;
}

// Rounding to database units can fold a thin part of a ring onto itself:
// repeated points and zero-width spikes (a vertex whose two edges run back
// along each other) go, as they bound no area.
void remove_spikes(std::vector<sla_point>& p) {
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    std::vector<sla_point> q;
    q.reserve(p.size());
    for (const sla_point& c : p) {
      if (!q.empty() && q.back().x == c.x && q.back().y == c.y) continue;
      q.push_back(c);
      while (q.size() >= 3) {
        const sla_point& a = q[q.size() - 3];
        const sla_point& b = q[q.size() - 2];
        const sla_point& d = q[q.size() - 1];
        long long ux = static_cast<long long>(b.x) - a.x, uy = static_cast<long long>(b.y) - a.y;
        long long vx = static_cast<long long>(d.x) - b.x, vy = static_cast<long long>(d.y) - b.y;
        // Only an exact reversal goes: cross product 0, dot product negative. With a (0,0), b
        // (10,0), d (4,0) the dot product is -60 and b is removed; with d (14,0) it is 40 and b
        // stays. The caller has divided the coordinates by 8, so the products fit 64 bits.
        if (ux * vy - uy * vx != 0 || ux * vx + uy * vy >= 0) break;
        q.erase(q.end() - 2);
        // A spike back to its own foot, (0,0), (10,0), (0,0), leaves the foot twice; one copy
        // goes.
        if (q.size() >= 2 && q[q.size() - 2].x == q.back().x && q[q.size() - 2].y == q.back().y) q.pop_back();
        changed = true;
      }
    }
    while (q.size() > 1 && q.back().x == q.front().x && q.back().y == q.front().y) {
      q.pop_back();
      changed = true;
    }
    // The turn at the start of the ring: rotate so that it is checked too.
    if (q.size() >= 3) std::rotate(q.begin(), q.begin() + 1, q.end());
    if (q.size() != p.size()) changed = true;
    p.swap(q);
  }
  if (p.size() < 3) p.clear();
}

// Receives a ring in eighths of a database unit. Rounding can push an edge across another, so the
// ring is tested afterwards; a failing one is merged again from its edges, and the pieces arrive
// here as nested calls. Spikes go first, as a spike alone could fail the test.
void slaOutputPolygon(const sla_point* v, uint32_t node_a, uint32_t node_b, int count, void* user, bool cut) {
  if (engineAborted()) return;
  output_ctx* oc = static_cast<output_ctx*>(user);
  std::vector<sla_point> p;
  p.reserve(count);
  for (int i = 0; i < count; ++i) {
    sla_point q{kwRound(v[i].x / 8.0), kwRound(v[i].y / 8.0)};
    if (p.empty() || p.back().x != q.x || p.back().y != q.y) p.push_back(q);
  }
  remove_spikes(p);
  if (p.size() < 3) return;  // nothing of it is wider than a database unit
  int n = static_cast<int>(p.size());
  if (slaSelfIntersects(n, p.data())) {
    struct depth_guard {
      depth_guard() { ++repair_depth; }
      ~depth_guard() { --repair_depth; }
    } depth;
    eman_layer* layer = emanNewLayer();
    sla_writer w;
    w.layer = layer;
    w.node = node_a;
    w.serial = static_cast<int32_t>(node_b);
    slaWritePolygonEdges(&w, n, p.data(), 8);
    emanSortLayer(layer);
    // The depth was raised above, so 100 nested repairs may run and the 101st gives up. Freeing
    // the layer and setting the flag come before kwErrorExit, so neither depends on that call
    // returning.
    if (repair_depth > 100) {
      kwWarn("Non-repaiable self-intersecting polygon\n");
      kwFlushWarning();
      emanDumpLayer(stdout, layer);
      emanFreeLayer(layer);
      engineAbort();
      kwErrorExit("Execution terminated\n");
    }
    // Passes user, not oc->user: the nested calls cast it back to output_ctx.
    laMeldMerge(layer, slaOutputPolygon, user, oc->maxVert, 0);
    emanFreeLayer(layer);
    return;
  }
  // A sliver thinner than a database unit can come out of the rounding
  // turned over; it bounds no area of the result.
  if (twice_area(n, p.data()) <= 0) return;
  // The vertices live in p, so the receiver must copy what it keeps. After a false, later rings
  // return at the top of this function.
  if (!oc->out(oc->user, n, p.data())) engineAbort();
}

}  // namespace

void engineAbort() { abort_flag = true; }

// The stop flag and the interrupt are read afresh on each call, and run_entry does not clear them.
bool engineAborted() { return abort_flag || drcStopFlag || kwInterruptPending() != 0; }

bool engineInit() {
  emanInitLayers();
  emanInit();  // without a spill directory the layers stay in memory
  if (emanSpillThreshold() <= 0) emanSetSpillThreshold(2000);
  return true;
}

bool slaBooleanPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert, int op) {
  return run_boolean(in, context, out, user, maxVert, op, false);
}
bool slaMergePolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert) {
  return run_boolean(in, context, out, user, maxVert, SLA_OR, true);
}

sla_grow_fn sla_grow_hook = nullptr;

// Reads the whole input, has the registered function size it, then merges the grown rings. The
// caller's layer indexes are ignored. Only the last step calls out, so earlier failures hand out
// nothing.
bool slaGrowPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert, int32_t amount) {
  if (!sla_grow_hook) return false;
  if (maxVert < 1) {
    kwWarn("Illegal maxVert argument should be positive -- %d\n", maxVert);
    kwFlushWarning();
    return false;
  }
  // The caller's vertices last only until its next call: copied.
  std::vector<std::vector<sla_point>> input, grown;
  for (;;) {
    int layer = 0, count = 0;
    const sla_point* v = nullptr;
    if (!in(context, &layer, &count, &v)) return false;
    if (count <= 0) break;
    input.emplace_back(v, v + count);
  }
  if (!sla_grow_hook(input, amount, grown)) return false;
  struct reader {
    const std::vector<std::vector<sla_point>>* rings;
    size_t next = 0;
  } r{&grown};
  auto read = [](void* c, int* layer, int* count, const sla_point** v) {
    auto* rd = static_cast<reader*>(c);
    *layer = 0;
    if (rd->next >= rd->rings->size()) {
      *count = 0;
      return true;
    }
    const std::vector<sla_point>& ring = (*rd->rings)[rd->next++];
    *count = int(ring.size());
    *v = ring.data();
    return true;
  };
  return run_boolean(read, &r, out, user, maxVert, SLA_OR, true);
}
bool slaAndPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert) {
  return slaBooleanPolygons(in, context, out, user, maxVert, SLA_AND);
}
bool slaAndNotPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert) {
  return slaBooleanPolygons(in, context, out, user, maxVert, SLA_AND_NOT);
}
bool slaXorPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert) {
  return slaBooleanPolygons(in, context, out, user, maxVert, SLA_XOR);
}

namespace {
void put_record(sla_writer* w, const eman_edge& r) {
  if (w->gather)
    w->gather->push_back(r);
  else
    emanWrite(w->layer, &r);
}
}  // namespace

// Writes one record per edge, left end first. In a counter-clockwise ring the interior lies left
// of travel, so an edge running right is a bottom edge; the sign of S turns this over for
// clockwise rings.
void slaWritePolygonEdges(sla_writer* w, int n, const sla_point* v, int scale) {
  if (n < 2) return;
  int32_t xmin = v[0].x, xmax = v[0].x, ymin = v[0].y, ymax = v[0].y;
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, v[i].x);
    xmax = std::max(xmax, v[i].x);
    ymin = std::min(ymin, v[i].y);
    ymax = std::max(ymax, v[i].y);
  }
  i128 S = twice_area(n, v);
  i128 absS = S < 0 ? -S : S;
  eman_edge r{};
  r.serial = w->serial;
  r.ptr = w->ptr;
  r.node = w->node;
  // A ring of up to 5 vertices, which allows for a repeated first one, that fills its bounding box
  // becomes a single rectangle record. For (0,0), (10,0), (10,5), (0,5) the box gives 10 * 5 * 2 =
  // 100, equal to the area sum.
  if (n <= 5 && static_cast<i128>(static_cast<long long>(xmax) - xmin) * (static_cast<long long>(ymax) - ymin) * 2 == absS) {
    r.x1 = scaled(xmin, scale);
    r.y1 = scaled(ymax, scale);
    r.x2 = scaled(xmax, scale);
    r.y2 = scaled(ymin, scale);
    r.type = w->vertical ? EMAN_RBV : EMAN_RNV;
    if (r.x1 != r.x2) put_record(w, r);
    return;
  }
  for (int i = 0, prev = n - 1; i < n; prev = i++) {
    sla_point P = v[prev], Q = v[i];
    sla_point A, B;
    if (P.x < Q.x) {
      A = P, B = Q;
      r.type = S > 0 ? EMAN_BOT : EMAN_TOP;
    } else if (P.x > Q.x) {
      A = Q, B = P;
      r.type = S > 0 ? EMAN_TOP : EMAN_BOT;
    } else {
      if (!w->vertical || P.y == Q.y) continue;
      // Vertical edges go upper end first. In a counter-clockwise ring the left side runs down and
      // becomes a top edge, the right side a bottom edge.
      A = P.y > Q.y ? P : Q;
      B = P.y > Q.y ? Q : P;
      r.type = (P.y > Q.y) == (S > 0) ? EMAN_TOP : EMAN_BOT;
    }
    r.x1 = scaled(A.x, scale);
    r.y1 = scaled(A.y, scale);
    r.x2 = scaled(B.x, scale);
    r.y2 = scaled(B.y, scale);
    if (r.x1 == r.x2 && r.y1 == r.y2) continue;
    put_record(w, r);
  }
}

// The value t goes to params. With P (0,0), d (10,0), Q (4,-5), e (0,10): cr = 100, s = 0.5, the
// point is (4,0) and t = 0.4. Read points and params only when the result is not 0, as a miss may
// have written to them.
int segmentIntersect(const double P[2], const double d[2], const double Q[2], const double e[2], double points[2][2],
                     double params[2]) {
  double cr = e[1] * d[0] - e[0] * d[1];
  if (cr != 0) {
    // P + t d = Q + s e
    double wx = P[0] - Q[0], wy = P[1] - Q[1];
    double s = (wx * d[1] - wy * d[0]) / -cr;
    if (s < 0 || s > 1) return 0;
    double x = Q[0] + s * e[0], y = Q[1] + s * e[1];
    points[0][0] = x;
    points[0][1] = y;
    double t = d[0] != 0 ? (x - P[0]) / d[0] : (y - P[1]) / d[1];
    params[0] = t;
    return (t >= 0 && t <= 1) ? 1 : 0;
  }
  // Parallel: collinear only when Q lies on P's line.
  double wx = Q[0] - P[0], wy = Q[1] - P[1];
  if (wx * d[1] - wy * d[0] != 0) return 0;
  double dd = d[0] * d[0] + d[1] * d[1];
  if (dd == 0) return 0;
  double t0 = (wx * d[0] + wy * d[1]) / dd;
  double t1 = ((wx + e[0]) * d[0] + (wy + e[1]) * d[1]) / dd;
  if (t0 > t1) std::swap(t0, t1);
  // Segments meeting end to end share no length and give 0. Against P (0,0), d (10,0), a segment
  // from (10,0) rightwards has t0 = 1 and gives 0; one from (6,0) to (14,0) has t from 0.6 to 1.4,
  // cut to 1, and gives 2.
  if (t1 <= 0 || t0 >= 1) return 0;
  t0 = std::max(t0, 0.0);
  t1 = std::min(t1, 1.0);
  if (t1 - t0 <= 0) return 0;
  params[0] = t0;
  params[1] = t1;
  points[0][0] = P[0] + t0 * d[0];
  points[0][1] = P[1] + t0 * d[1];
  points[1][0] = P[0] + t1 * d[0];
  points[1][1] = P[1] + t1 * d[1];
  return 2;
}

// Sums signed crossings of the ray from p towards greater x. A nonzero sum is inside, whatever the
// winding.
int pointInPolygon(sla_point p, int n, const sla_point* v) {
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    sla_point a = v[(i + n - 1) % n], b = v[i];
    if (a.y == b.y) {
      if (p.y == a.y && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x)) return 2;
      continue;
    }
    if (p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y)) continue;
    double x = a.x + static_cast<double>(b.x - a.x) * (p.y - a.y) / static_cast<double>(b.y - a.y);
    if (std::fabs(x - p.x) <= 0.001) return 2;
    if (p.x <= x) {
      // A ray through a vertex meets two edges at their ends: 1 + 1 = 2 makes one full crossing,
      // while a peak that just touches the ray gives 1 - 1 = 0.
      int step = (p.y == a.y || p.y == b.y) ? 1 : 2;
      sum += b.y > a.y ? step : -step;
    }
  }
  return sum != 0 ? 1 : 0;
}

// Below 50 vertices a test of edge pairs settles rings without suspicious contact. A suspect is
// not yet a fault, since a slit also overlaps itself, so the sweep decides. Larger rings go
// straight to it, as the number of pairs grows with the square of n.
bool slaSelfIntersects(int n, const sla_point* v) {
  std::vector<sla_point> pts(v, v + n);
  if (n < 50) {
    bool suspect = false;
    for (int i = 0; i < n && !suspect; ++i) {
      sla_point a = v[i], b = v[(i + 1) % n];
      if (a.x == b.x && a.y == b.y) continue;
      double P[2] = {static_cast<double>(a.x), static_cast<double>(a.y)};
      double d[2] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y};
      const int32_t axl = std::min(a.x, b.x), axh = std::max(a.x, b.x);
      const int32_t ayl = std::min(a.y, b.y), ayh = std::max(a.y, b.y);
      for (int j = i + 1; j < n && !suspect; ++j) {
        sla_point c = v[j], e2 = v[(j + 1) % n];
        if (c.x == e2.x && c.y == e2.y) continue;
        // Edges whose boxes lie a unit or more apart have no common point.
        if (std::max(c.x, e2.x) < axl || std::min(c.x, e2.x) > axh || std::max(c.y, e2.y) < ayl ||
            std::min(c.y, e2.y) > ayh)
          continue;
        double Q[2] = {static_cast<double>(c.x), static_cast<double>(c.y)};
        double e[2] = {static_cast<double>(e2.x) - c.x, static_cast<double>(e2.y) - c.y};
        double pts2[2][2], params[2];
        int r = segmentIntersect(P, d, Q, e, pts2, params);
        // Neighbouring edges meet at t = 0 or 1; the margin keeps that joint from counting as a
        // crossing.
        if (r == 2 || (r == 1 && params[0] > 1e-10 && params[0] < 0.9999999999)) suspect = true;
      }
    }
    if (!suspect) return false;
  }
  if (slaWindingFault(pts, false)) return true;
  // The exchange reverses the winding, which slaWindingFault works out anew from the points.
  for (sla_point& p : pts) std::swap(p.x, p.y);
  return slaWindingFault(pts, true);
}
