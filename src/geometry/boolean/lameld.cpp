/*
 * Computes a Boolean of one or two edge layers and hands the outlines of the result to a callback.
 * laMeld builds a source, and laMeldSource sweeps it into directed boundary edges, which assemble
 * links into rings, splicing holes into the boundary above them. emit_figure then delivers a ring
 * or, over the vertex limit, cuts it in two and sends both halves through laMeldSource again, so
 * the path is recursive. A per-thread replay pointer is set by a scope object and taken by the
 * next sweep.
 */
#include "geometry/boolean/lameld.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <utility>

#include "geometry/boolean/eman.h"
#include "geometry/boolean/slm.h"
#include "runtime/kw.h"
#include "geometry/boolean/drc_services.h"

using i128 = __int128;

namespace {

struct bedge {
  int32_t x1, y1, x2, y2;  // directed: the result lies on its left
};

struct vec {
  long long x, y;
};
// Differences of 32-bit coordinates need 33 bits, so their products can exceed 64 bits; 128 bits
// keep the sign exact.
inline i128 cross(vec a, vec b) { return static_cast<i128>(a.x) * b.y - static_cast<i128>(a.y) * b.x; }
inline i128 dot(vec a, vec b) { return static_cast<i128>(a.x) * b.x + static_cast<i128>(a.y) * b.y; }

// Angle class of v measured from r: 0 same direction, 1 within (0, pi)
// turning the given way, 2 opposite, 3 beyond pi.
int angle_class(vec r, vec v, int sense) {
  // Multiplying by sense mirrors the turn, so classes 1 and 3 swap for clockwise.
  i128 c = cross(r, v) * sense;
  if (c > 0) return 1;
  if (c < 0) return 3;
  return dot(r, v) > 0 ? 0 : 2;
}
// Whether turning from r by the given sense (1 counter-clockwise, -1
// clockwise) meets a before b.
bool turns_before(vec r, vec a, vec b, int sense) {
  // Compares the classes first and uses the cross product only within one class, where the
  // directions span less than pi and its sign is reliable. From (1,0) counter-clockwise, (0,1) is
  // class 1 and (-1,0) class 2, so the former comes first. Equal directions give false.
  int ca = angle_class(r, a, sense), cb = angle_class(r, b, sense);
  if (ca == 0) ca = 4;  // the direction itself comes last
  if (cb == 0) cb = 4;
  if (ca != cb) return ca < cb;
  return cross(a, b) * sense > 0;
}

// Doubly linked vertex rings in parallel arrays. Links are indexes, so they survive the growth of
// the vectors; add returns a node whose links are still -1.
struct ring_nodes {
  std::vector<int32_t> x, y;
  std::vector<int> next, prev;
  int add(int32_t px, int32_t py) {
    x.push_back(px);
    y.push_back(py);
    next.push_back(-1);
    prev.push_back(-1);
    return static_cast<int>(x.size()) - 1;
  }
};

// Used where the edges do not form a consistent boundary. Callers return straight after it.
void bad_data() {
  kwWarn("Bad data encountered in program creating polygon output.\n");
  kwFlushWarning();
  engineAbort();
}

struct meld_ctx {
  la_figure_fn figure;
  void* user;
  long long limit;
  int mode;
  bool cut;
};

void emit_figure(const meld_ctx& c, const ring_nodes& R, int start);

// Links the boundary edges into rings, joins holes and hands out figures.
void assemble(const std::vector<bedge>& B, const meld_ctx& c) {
  size_t n = B.size();
  if (n == 0) return;
  // Edge indexes sorted by start point, so that the edges leaving a given point can be found by
  // binary search.
  std::vector<int> by_start(n);
  for (size_t i = 0; i < n; ++i) by_start[i] = static_cast<int>(i);
  auto start_less = [&](int a, int b) {
    return B[a].x1 != B[b].x1 ? B[a].x1 < B[b].x1 : B[a].y1 < B[b].y1;
  };
  std::sort(by_start.begin(), by_start.end(), start_less);
  ring_nodes R;
  R.x.reserve(n + 16);
  // Node i is the start of edge i, so until nodes are added one index serves for both. The
  // splitting of edges further down relies on this.
  for (size_t i = 0; i < n; ++i) R.add(B[i].x1, B[i].y1);
  std::vector<char> taken(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const bedge& e = B[i];
    bedge key{e.x2, e.y2, 0, 0};
    auto lo = std::lower_bound(by_start.begin(), by_start.end(), -1, [&](int a, int) {
      return B[a].x1 != key.x1 ? B[a].x1 < key.x1 : B[a].y1 < key.y1;
    });
    // Where several edges leave the point, takes the first one clockwise from the way back, which
    // is the sharpest left turn. Heading east, back is west, so an edge going north beats one
    // going south. With the result on the left, this keeps areas that touch only at a corner in
    // separate rings.
    int best = -1;
    vec back{static_cast<long long>(e.x1) - e.x2, static_cast<long long>(e.y1) - e.y2};
    for (auto it = lo; it != by_start.end() && B[*it].x1 == e.x2 && B[*it].y1 == e.y2; ++it) {
      int o = *it;
      // An edge gets only one predecessor, so next and prev stay exact inverses of each other.
      if (taken[o]) continue;
      vec d{static_cast<long long>(B[o].x2) - B[o].x1, static_cast<long long>(B[o].y2) - B[o].y1};
      if (best < 0) {
        best = o;
        continue;
      }
      vec bd{static_cast<long long>(B[best].x2) - B[best].x1, static_cast<long long>(B[best].y2) - B[best].y1};
      if (turns_before(back, d, bd, -1)) best = o;
    }
    if (best < 0) {
      bad_data();
      return;
    }
    taken[best] = 1;
    R.next[i] = best;
    R.prev[best] = static_cast<int>(i);
  }

  // Rings, their areas and the top-right vertex of each hole.
  std::vector<int> ring_of(n, -1);
  struct ring {
    int start;
    i128 area2;
    int top_right;
  };
  std::vector<ring> rings;
  for (size_t i = 0; i < n; ++i) {
    if (ring_of[i] >= 0) continue;
    ring r{static_cast<int>(i), 0, static_cast<int>(i)};
    int j = static_cast<int>(i);
    size_t steps = 0;
    do {
      ring_of[j] = static_cast<int>(rings.size());
      int k = R.next[j];
      // Adds up twice the signed area: the square (0,0), (2,0), (2,2), (0,2) gives 8.
      // Counter-clockwise rings come out positive, holes negative.
      r.area2 += static_cast<i128>(R.x[j]) * R.y[k] - static_cast<i128>(R.x[k]) * R.y[j];
      if (R.x[j] > R.x[r.top_right] || (R.x[j] == R.x[r.top_right] && R.y[j] > R.y[r.top_right])) r.top_right = j;
      j = k;
      // A ring cannot have more than n nodes, so a longer walk means the links do not lead back to
      // its start.
      if (++steps > n) {
        bad_data();
        return;
      }
    } while (j != static_cast<int>(i));
    rings.push_back(r);
  }
  if (engineAborted()) return;

  std::vector<int> holes;
  for (size_t r = 0; r < rings.size(); ++r)
    if (rings[r].area2 < 0) holes.push_back(static_cast<int>(r));

  if (c.mode == 0 && !holes.empty()) {
    // For each hole, the first boundary above its top-right vertex.
    std::sort(holes.begin(), holes.end(), [&](int a, int b) {
      int va = rings[a].top_right, vb = rings[b].top_right;
      return R.x[va] != R.x[vb] ? R.x[va] < R.x[vb] : R.y[va] < R.y[vb];
    });
    std::vector<int> verts(n);
    for (size_t i = 0; i < n; ++i) verts[i] = static_cast<int>(i);
    std::sort(verts.begin(), verts.end(), [&](int a, int b) {
      return R.x[a] != R.x[b] ? R.x[a] < R.x[b] : R.y[a] < R.y[b];
    });
    // A non-vertical edge turned to run left to right. Its serial is its index in ps and in where;
    // edge is its index in B, which keeps the original direction.
    struct passer {
      long long x1, y1, x2, y2;
      int edge;
      int serial;
    };
    std::vector<passer> ps;
    for (size_t i = 0; i < n; ++i) {
      const bedge& e = B[i];
      if (e.x1 == e.x2) continue;
      if (e.x1 < e.x2)
        ps.push_back({e.x1, e.y1, e.x2, e.y2, static_cast<int>(i), static_cast<int>(ps.size())});
      else
        ps.push_back({e.x2, e.y2, e.x1, e.y1, static_cast<int>(i), static_cast<int>(ps.size())});
    }
    long long X = LLONG_MIN;
    // The height at X times the edge's width, so that it stays a whole number; dividing by x2 - x1
    // gives y.
    auto ynum = [&](const passer* p) { return static_cast<i128>(p->y1) * (p->x2 - p->x1) + static_cast<i128>(p->y2 - p->y1) * (X - p->x1); };
    struct probe {
      long long y;
    };
    // Orders edges from top to bottom at the current X, read through the pointer as the sweep
    // moves. Boundary edges must not cross, otherwise the order inside the set would become stale.
    // Heights are compared exactly by multiplying each with the other edge's width.
    struct order {
      long long* X;
      using is_transparent = void;
      i128 num(const passer* p) const {
        return static_cast<i128>(p->y1) * (p->x2 - p->x1) + static_cast<i128>(p->y2 - p->y1) * (*X - p->x1);
      }
      bool operator()(const passer* a, const passer* b) const {
        if (a == b) return false;
        i128 l = num(a) * (b->x2 - b->x1), r = num(b) * (a->x2 - a->x1);
        if (l != r) return l > r;
        // Edges that meet at X are ordered by slope, the steeper rise first, since it lies higher
        // just right of X. The serial settles what is still equal.
        i128 sa = static_cast<i128>(a->y2 - a->y1) * (b->x2 - b->x1), sb = static_cast<i128>(b->y2 - b->y1) * (a->x2 - a->x1);
        if (sa != sb) return sa > sb;
        return a->serial < b->serial;
      }
      // Together with is_transparent, these two overloads let the set be searched by a bare
      // height.
      bool operator()(const passer* a, const probe& p) const { return num(a) > static_cast<i128>(p.y) * (a->x2 - a->x1); }
      bool operator()(const probe& p, const passer* a) const { return static_cast<i128>(p.y) * (a->x2 - a->x1) > num(a); }
    };
    std::set<const passer*, order> active(order{&X});
    std::vector<const passer*> starts, ends;
    // Pointers into ps are kept from here on, so ps must not grow any more.
    for (const passer& p : ps) {
      starts.push_back(&p);
      ends.push_back(&p);
    }
    std::sort(starts.begin(), starts.end(), [](const passer* a, const passer* b) { return a->x1 < b->x1; });
    std::sort(ends.begin(), ends.end(), [](const passer* a, const passer* b) { return a->x2 < b->x2; });
    // Iterators of a std::set survive other inserts and erases. Erasing through them compares
    // nothing, so it works even where several edges meet at X.
    std::vector<std::set<const passer*, order>::iterator> where(ps.size());
    struct target {
      int hole;
      int edge;  // split this edge at (x, y), or -1
      int vertex;
      int32_t x, y;
    };
    std::vector<target> targets;
    size_t si = 0, ei = 0;
    for (int h : holes) {
      int hv = rings[h].top_right;
      long long hx = R.x[hv], hy = R.y[hv];
      // Advances to the hole's x. Edges that start exactly there stay pending and are inserted
      // when a later hole lies further right, so the query sees just the edges passing strictly
      // across hx.
      while (true) {
        long long nx = LLONG_MAX;
        if (si < starts.size()) nx = std::min(nx, starts[si]->x1);
        if (ei < ends.size()) nx = std::min(nx, ends[ei]->x2);
        if (nx > hx || nx == LLONG_MAX) break;
        X = nx;
        // Ends at X leave before anything starts there; a query at X
        // happens between the two.
        if (nx == hx) {
          while (ei < ends.size() && ends[ei]->x2 == X) active.erase(where[ends[ei++]->serial]);
          break;
        }
        while (ei < ends.size() && ends[ei]->x2 == X) active.erase(where[ends[ei++]->serial]);
        while (si < starts.size() && starts[si]->x1 == X) {
          where[starts[si]->serial] = active.insert(starts[si]).first;
          ++si;
        }
      }
      X = hx;
      while (ei < ends.size() && ends[ei]->x2 == X) active.erase(where[ends[ei++]->serial]);
      target t{h, -1, -1, static_cast<int32_t>(hx), 0};
      bool have = false;
      double best_y = 0;
      // Finds the first edge at or below hy; the one before it is the lowest edge strictly above
      // the hole's vertex.
      auto it = active.lower_bound(probe{hy});
      if (it != active.begin()) {
        const passer* p = *std::prev(it);
        i128 num = ynum(p);
        long long den = p->x2 - p->x1;
        double y = static_cast<double>(num) / static_cast<double>(den);
        // Rounds num / den to the nearest integer, halves upwards, as the floor of (2 num + den) /
        // (2 den): 7/2 gives 16/4 = 4. Division truncates towards zero, so a negative inexact
        // quotient is lowered by one: -5/3 gives -7/6, first -1, then -2.
        i128 r = num * 2 + den;
        i128 q = r / (2 * den);
        if (r % (2 * den) != 0 && r < 0) --q;
        t.edge = p->edge;
        t.y = static_cast<int32_t>(q);
        best_y = y;
        have = true;
      }
      // The next vertex above on the same vertical. It wins when it is no higher than the edge
      // found, which covers corners whose edges start or end at hx, and on a tie it avoids
      // splitting an edge.
      auto vit = std::upper_bound(verts.begin(), verts.end(), -1, [&](int, int b) {
        return R.x[b] != hx ? hx < R.x[b] : hy < R.y[b];
      });
      if (vit != verts.end() && R.x[*vit] == hx && (!have || R.y[*vit] <= best_y)) {
        t.edge = -1;
        t.vertex = *vit;
        t.y = R.y[*vit];
        have = true;
      }
      // A hole must lie inside some ring, so finding nothing above it means the boundary is
      // inconsistent.
      if (!have) {
        bad_data();
        return;
      }
      targets.push_back(t);
    }

    // Split the edges that slits end on, in order along each edge.
    std::vector<int> at(targets.size(), -1);
    std::vector<int> order_t;
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i].edge >= 0) order_t.push_back(static_cast<int>(i));
    // Groups the targets by edge and sorts them in the edge's own direction, so each new node can
    // go right after the previous one.
    std::sort(order_t.begin(), order_t.end(), [&](int a, int b) {
      if (targets[a].edge != targets[b].edge) return targets[a].edge < targets[b].edge;
      const bedge& e = B[targets[a].edge];
      return e.x1 < e.x2 ? targets[a].x < targets[b].x : targets[a].x > targets[b].x;
    });
    for (size_t k = 0; k < order_t.size(); ++k) {
      const target& t = targets[order_t[k]];
      int node = -1;
      if (k > 0 && targets[order_t[k - 1]].edge == t.edge && targets[order_t[k - 1]].x == t.x) {
        node = at[order_t[k - 1]];
      } else {
        // Starts from the node that begins the edge, or from the last node inserted on it. Slits
        // landing at the same x share one node.
        int after = t.edge;
        if (k > 0 && targets[order_t[k - 1]].edge == t.edge) after = at[order_t[k - 1]];
        node = R.add(t.x, t.y);
        int nxt = R.next[after];
        R.next[after] = node;
        R.prev[node] = after;
        R.next[node] = nxt;
        R.prev[nxt] = node;
      }
      at[order_t[k]] = node;
    }
    for (size_t i = 0; i < targets.size(); ++i) {
      const target& t = targets[i];
      if (t.vertex < 0) continue;
      // The corner at that point whose inside wedge holds the way down.
      int32_t vx = R.x[t.vertex], vy = R.y[t.vertex];
      auto lo = std::lower_bound(verts.begin(), verts.end(), -1, [&](int a, int) {
        return R.x[a] != vx ? R.x[a] < vx : R.y[a] < vy;
      });
      // Several nodes can share this point. The right one has the way down strictly between its
      // outgoing and incoming edges, turning counter-clockwise, because the inside is on the left.
      // A top edge running west has out (-1,0) and back (1,0), and down comes between them. This
      // is done before any splice, so the links still show plain boundary.
      int pick = -1;
      for (auto it = lo; it != verts.end() && R.x[*it] == vx && R.y[*it] == vy; ++it) {
        int nd = *it;
        vec out{static_cast<long long>(R.x[R.next[nd]]) - vx, static_cast<long long>(R.y[R.next[nd]]) - vy};
        vec back{static_cast<long long>(R.x[R.prev[nd]]) - vx, static_cast<long long>(R.y[R.prev[nd]]) - vy};
        vec down{0, -1};
        if (angle_class(out, down, 1) == 0) continue;
        if (turns_before(out, down, back, 1)) {
          pick = nd;
          break;
        }
      }
      if (pick < 0) pick = t.vertex;
      at[i] = pick;
    }
    // Splice each hole in: down the slit, around the hole, back up.
    for (size_t i = 0; i < targets.size(); ++i) {
      // The path becomes P, h, around the hole, h2, p2, then P's old successor. The copies h2 and
      // p2 let the slit be walked both ways, which adds no area. Links are read afresh for each
      // hole because an earlier splice may have changed them, as when one hole hangs on another.
      int P = at[i];
      int h = rings[targets[i].hole].top_right;
      int p_next = R.next[P];
      int h_prev = R.prev[h];
      int h2 = R.add(R.x[h], R.y[h]);
      int p2 = R.add(R.x[P], R.y[P]);
      R.next[P] = h;
      R.prev[h] = P;
      R.next[h_prev] = h2;
      R.prev[h2] = h_prev;
      R.next[h2] = p2;
      R.prev[p2] = h2;
      R.next[p2] = p_next;
      R.prev[p_next] = p2;
    }
  }
  if (engineAborted()) return;
  for (const ring& r : rings) {
    // Areas date from before the splicing, so a joined hole is skipped here and comes out as part
    // of its outer ring. In the other modes holes were not joined and are simply dropped.
    if (r.area2 <= 0) continue;
    emit_figure(c, R, r.start);
    if (engineAborted()) return;
  }
}

void write_ring_segments(const std::vector<sla_point>& pts, int layer, std::vector<slm_segment>& out) {
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    sla_point p = pts[i], q = pts[(i + 1) % n];
    // Vertical pieces are left out, and with them the slits; when a ring is cut, its holes are
    // therefore found and joined anew in each half.
    if (p.x == q.x) continue;
    slm_segment s{};
    // The ring runs with the inside on its left.
    if (p.x < q.x) {
      s.x1 = p.x, s.y1 = p.y, s.x2 = q.x, s.y2 = q.y;
      // contrib is the count below the segment less the count above it, as laMeldSource reads it.
      // A square's bottom edge runs right and gets -1, for 0 below and 1 above; its top edge gets
      // 1.
      s.contrib[layer] = -1;
    } else {
      s.x1 = q.x, s.y1 = q.y, s.x2 = p.x, s.y2 = p.y;
      s.contrib[layer] = 1;
    }
    out.push_back(s);
  }
}

void emit_figure(const meld_ctx& c, const ring_nodes& R, int start) {
  std::vector<sla_point> pts;
  int j = start;
  size_t guard = R.x.size() + 1;
  do {
    sla_point p{R.x[j], R.y[j]};
    // Drops repeated neighbours, and the loop after the walk does the same across the ring's ends.
    // Fewer than three points left enclose no area.
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    j = R.next[j];
    if (--guard == 0) {
      bad_data();
      return;
    }
  } while (j != start);
  while (pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) pts.pop_back();
  if (pts.size() < 3) return;
  int32_t xmin = pts[0].x, xmax = pts[0].x, ymin = pts[0].y, ymax = pts[0].y;
  for (const sla_point& p : pts) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  // A cut needs a whole x strictly between the two sides. A ring just one unit wide is therefore
  // delivered whole, even above the limit.
  if (static_cast<long long>(pts.size()) > c.limit && static_cast<long long>(xmax) - xmin > 1) {
    // Cut along a vertical line through the middle of the vertices.
    std::vector<int32_t> xs;
    for (const sla_point& p : pts) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // The median of the distinct x values, moved inside if it falls on a side: with only 0 and 10
    // present it picks 10, which becomes 5. Staying strictly inside makes both halves narrower, so
    // the recursion ends.
    int32_t cx = xs[xs.size() / 2];
    if (cx <= xmin) cx = xmin + 1;
    if (cx >= xmax) cx = static_cast<int32_t>((static_cast<long long>(xmin) + xmax) / 2);
    if (cx <= xmin) cx = xmin + 1;
    for (int side = 0; side < 2 && !engineAborted(); ++side) {
      std::vector<slm_segment> segs;
      write_ring_segments(pts, 0, segs);
      // Each half is the ring intersected with a box on layer 1. The box needs only its top and
      // bottom, which lie one unit outside the ring so that they do not touch it.
      slm_segment top{}, bot{};
      top.x1 = bot.x1 = side == 0 ? xmin - 1 : cx;
      top.x2 = bot.x2 = side == 0 ? cx : xmax + 1;
      top.y1 = top.y2 = ymax + 1;
      bot.y1 = bot.y2 = ymin - 1;
      top.contrib[1] = 1;
      bot.contrib[1] = -1;
      segs.push_back(top);
      segs.push_back(bot);
      slm_source* src = slmSourceFromSegments(std::move(segs));
      // Sweeps the half as a meld of its own. A half that still exceeds the limit comes back here,
      // and its figures carry the cut flag.
      laMeldSource(src, SLA_AND, c.figure, c.user, static_cast<int>(std::min<long long>(c.limit, INT_MAX)), c.mode, true);
      slmSourceFree(src);
    }
    return;
  }
  c.figure(pts.data(), 0, 0, static_cast<int>(pts.size()), c.user, c.cut);
}

// The index is twice the first layer's inside flag plus the second's, so AND_NOT is entry 2.
// laOpTable numbers its entries the other way, with the first layer in bit 0.
bool table_for(int op, bool table[4]) {
  std::memset(table, 0, 4 * sizeof(bool));
  switch (op) {
    case SLA_AND: table[3] = true; return true;
    case SLA_AND_NOT: table[2] = true; return true;
    case SLA_OR: table[1] = table[2] = table[3] = true; return true;
    case SLA_XOR: table[1] = table[2] = true; return true;
    default: return false;
  }
}

}  // namespace

namespace {
// Holds the replay for one meld only: a scope sets it, and laMeldSource takes it and leaves null.
thread_local slm_replay* next_replay = nullptr;
}  // namespace

la_replay_scope::la_replay_scope(slm_replay* replay) : before_(next_replay) { next_replay = replay; }
// Puts the earlier pointer back, so scopes can be nested but must end in reverse order.
la_replay_scope::~la_replay_scope() { next_replay = before_; }

void laMeldSource(slm_source* source, int op, la_figure_fn figure, void* user, int maxVert, int mode, bool cut) {
  bool table[4];
  if (!table_for(op, table)) return;
  meld_ctx c{figure, user, (maxVert <= 0 || mode != 0) ? 2147483647LL : maxVert, mode, cut};
  // A point is inside a layer when its count is positive, so overlapping shapes of one layer
  // merge.
  auto inside = [&](const int16_t* cnt) { return table[2 * (cnt[0] > 0) + (cnt[1] > 0)]; };
  std::vector<bedge> B;
  // Only the meld begun under the scope keeps its sweep, not those it
  // begins itself (a ring cut at the vertex limit, a repaired result).
  slm_replay* replay = std::exchange(next_replay, nullptr);
  slm_machine* m = replay ? slmCreateKept(2, source, replay) : slmCreate(nullptr, nullptr, 2, source);
  try {
    for (;;) {
      if (engineAborted() || drcStopRequest) break;
      int x = slmNextScan(m);
      if (x == SLM_END || x == SLM_FAILED) break;
      for (slm_edge* e = slmChanged(m); e; e = e->next_changed) {
        if (e->ending) continue;
        int16_t above[SLM_MAX_LAYERS];
        // The counts on the upper side follow from those on the lower side by taking off the
        // edge's own contribution. An edge bounds the result only where exactly one side is
        // inside, and its direction then puts that side on the left.
        above[0] = static_cast<int16_t>(e->count[0] - e->contrib[0]);
        above[1] = static_cast<int16_t>(e->count[1] - e->contrib[1]);
        bool ib = inside(e->count), ia = inside(above);
        if (ia && !ib)
          B.push_back({e->x1, e->y1, e->x2, e->y2});
        else if (ib && !ia)
          B.push_back({e->x2, e->y2, e->x1, e->y1});
      }
      for (const slm_vertical& v : slmVerticals(m)) {
        // The same rule for vertical pieces: inside on the left runs upwards, inside on the right
        // runs downwards.
        bool l = inside(v.left), r = inside(v.right);
        if (l && !r)
          B.push_back({v.x, v.ylo, v.x, v.yhi});
        else if (r && !l)
          B.push_back({v.x, v.yhi, v.x, v.ylo});
      }
    }
  } catch (...) {
    slmFree(m);
    throw;
  }
  // The gathered edges are copies of the coordinates, so the machine can go before assemble, which
  // may start further melds.
  slmFree(m);
  if (engineAborted()) return;
  assemble(B, c);
}

// Settles the cases that need no sweep. Layers of type EMAN_EDGE are refused, and a null or empty
// layer counts as absent.
void laMeld(eman_layer* layer0, eman_layer* layer1, int op, la_figure_fn figure, void* user, int maxVert, int mode) {
  auto takes_part = [](eman_layer* l) { return l && l->s.count > 0; };
  if ((takes_part(layer0) && layer0->s.layer_type == EMAN_EDGE) ||
      (takes_part(layer1) && layer1->s.layer_type == EMAN_EDGE))
    return;
  if (!takes_part(layer0)) layer0 = nullptr;
  if (!takes_part(layer1)) layer1 = nullptr;
  if (op == SLA_AND && (!layer0 || !layer1)) return;
  if (op == SLA_AND_NOT && !layer0) return;
  // With only the second layer present, OR and XOR both reduce to that layer, which must move to
  // the first place because a one-layer source reads just that.
  if ((op == SLA_OR || op == SLA_XOR) && !layer0) {
    layer0 = layer1;
    layer1 = nullptr;
  }
  if (!layer0 || op < SLA_AND || op > SLA_XOR) return;
  eman_layer* layers[2] = {layer0, layer1};
  int idx[2] = {0, 1};
  slm_source* src = slmSourceCreate(layers, idx, layer1 ? 2 : 1);
  try {
    laMeldSource(src, op, figure, user, maxVert, mode, false);
  } catch (...) {
    slmSourceFree(src);
    throw;
  }
  slmSourceFree(src);
}

// OR with no second layer leaves the union of the layer's own shapes.
void laMeldMerge(eman_layer* layer, la_figure_fn figure, void* user, int maxVert, int mode) {
  laMeld(layer, nullptr, SLA_OR, figure, user, maxVert, mode);
}

// Fills the table at offset index << stride_pow2 with 1 << n entries, so the buffer must reach
// that far. Entries not set by the operation are zero.
void laOpTable(unsigned char* buffer, int index, int op, int n, bool option1, bool option2, int stride_pow2) {
  int entries = 1 << n;
  auto at = [&](int e) -> unsigned char& { return buffer[(static_cast<size_t>(index) << stride_pow2) + e]; };
  for (int e = 0; e < entries; ++e) at(e) = 0;
  switch (op) {
    case SLA_AND:
      if (entries > 3) at(3) = 1;
      // With entries 2 and 3 both set, the result no longer depends on the first layer.
      if (option1 && entries > 2) at(2) = 1;
      break;
    case SLA_AND_NOT:
      // Entry 1 means inside the first layer alone. option1 takes entry 2 instead, which swaps the
      // roles of the two layers.
      if (option1 && entries > 2)
        at(2) = 1;
      else if (entries > 1)
        at(1) = 1;
      break;
    case SLA_OR:
      for (int e = 1; e < entries; ++e) at(e) = 1;
      break;
    case SLA_XOR:
      // Sets the powers of two, the points inside exactly one layer: for n = 3, entries 1, 2 and
      // 4. option2 then removes those in the second layer alone.
      for (int e = 1; e < entries; e <<= 1) at(e) = 1;
      if (option2 && entries > 2) at(2) = 0;
      break;
    default:
      break;
  }
}
