#include "geometry/boolean/slm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "geometry/boolean/eman.h"
#include "geometry/boolean/radix_sort.h"
#include "geometry/boolean/sla.h"
#include "runtime/kw.h"
#include "geometry/boolean/drc_services.h"

using i128 = __int128;

namespace {

struct pt {
  long long x, y;
  // Without a branch between the two tests: sorts of vertices mispredict less.
  bool operator<(const pt& o) const { return (x < o.x) | ((x == o.x) & (y < o.y)); }
  bool operator==(const pt& o) const { return (x == o.x) & (y == o.y); }
};

// One input segment, left end first, with its contribution to one layer.
struct in_seg {
  int32_t x1, y1, x2, y2;
  int16_t value;
  int8_t layer;
};

// A segment taking part in the noding.
struct sseg {
  pt a, b;        // a left of b; a vertical side runs upward
  int16_t value;  // contribution to its layer
  int8_t layer;   // -1: a vertical side, which contributes nothing
  bool begun;     // its first vertex is known
  pt last;        // its last vertex so far
  int near;       // its list of nearby vertices (see snapper::nears), -1 when empty
  int copies;     // how many input segments it stands for (see merge_copies)
};

// A noded piece of one segment, left end first.
struct frag {
  int32_t ax, ay, bx, by;
  int16_t value;
  int8_t layer;
};
// Each end packs into one word that orders as (x, y) does.
inline uint64_t packed_end(int32_t x, int32_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x) ^ 0x80000000u) << 32) | (static_cast<uint32_t>(y) ^ 0x80000000u);
}
// An object rather than a function, so that the sorts inline it.
constexpr auto frag_less = [](const frag& u, const frag& v) {
  if (u.ax != v.ax) return u.ax < v.ax;
  if (u.ay != v.ay) return u.ay < v.ay;
  if (u.bx != v.bx) return u.bx < v.bx;
  return u.by < v.by;
};
// From this many items on, sorts go a byte at a time on a packed key.
constexpr size_t kSlmRadixFrom = 64;
// Pieces in (left end, right end) order: the left ends sort on their packed
// words, then each run of pieces leaving one point (mostly one or two) by
// its right ends.
void sort_frags(std::vector<frag>& v, std::vector<frag>& spare) {
  if (v.size() < kSlmRadixFrom) {
    std::sort(v.begin(), v.end(), frag_less);
    return;
  }
  radixSortByKey(v, spare, [](const frag& f) { return packed_end(f.ax, f.ay); });
  const size_t n = v.size();
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && v[j].ax == v[i].ax && v[j].ay == v[i].ay) ++j;
    if (j - i > 1) std::sort(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(j), frag_less);
    i = j;
  }
}
inline bool same_place(const frag& u, const frag& v) {
  return u.ax == v.ax && u.ay == v.ay && u.bx == v.bx && u.by == v.by;
}

inline i128 orient(const pt& a, const pt& b, const pt& c) {
  return static_cast<i128>(b.x - a.x) * (c.y - a.y) - static_cast<i128>(b.y - a.y) * (c.x - a.x);
}

// floor(n / d) for d > 0.
inline i128 floor_div(i128 n, i128 d) {
  // Most crossings need no more than 64 bits, whose division is far cheaper.
  const long long n64 = static_cast<long long>(n), d64 = static_cast<long long>(d);
  if (n64 == n && d64 == d) {
    long long q = n64 / d64;
    if ((n64 % d64 != 0) && (n64 < 0)) --q;
    return q;
  }
  i128 q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}

// One coordinate of the point at d1 / den along u-v (den != 0, the
// fraction within [0, 1]) rounded to the nearest integer, halves upward.
// The fraction t = d1 / den as a double puts the point within 1e-5 of
// its place for coordinates of 32 bits; only a point that close to a
// half needs the exact quotient.
inline long long nearest_on(long long u, long long v, double t, i128 d1, i128 den) {
  const double f = static_cast<double>(v - u) * t + 0.5;
  const double whole = std::floor(f);
  constexpr double kSafe = 1e-4;
  if (f - whole > kSafe && whole + 1 - f > kSafe) return u + static_cast<long long>(whole);
  i128 n = static_cast<i128>(u) * den + static_cast<i128>(v - u) * d1;
  i128 d = den;
  if (d < 0) {
    d = -d;
    n = -n;
  }
  return static_cast<long long>(floor_div(2 * n + d, 2 * d));
}

// A uniform grid of cells over a box, each cell listing the items that
// may lie in it.
struct grid {
  long long x0 = 0, y0 = 0, g = 1, nx = 1, ny = 1;
  std::vector<int> start, items, fill;

  int shift = 0;  // g is 2^shift
  long long cx(long long x) const { return std::clamp((x - x0) >> shift, 0LL, nx - 1); }
  long long cy(long long y) const { return std::clamp((y - y0) >> shift, 0LL, ny - 1); }

  // Calls f with every cell that the segment a-b (or its part within the
  // grid) may pass within `slack` units of.
  template <class F>
  void along(const pt& a, const pt& b, long long slack, F f) const {
    long long xa = std::min(a.x, b.x) - slack, xb = std::max(a.x, b.x) + slack;
    long long c0 = cx(xa), c1 = cx(xb);
    for (long long c = c0; c <= c1; ++c) {
      long long ylo, yhi;
      if (a.x == b.x) {
        ylo = std::min(a.y, b.y);
        yhi = std::max(a.y, b.y);
      } else {
        // The column's x range, reaching one unit into each neighbour so
        // that a steep segment is seen between two integer x as well.
        long long u0 = std::max(xa, x0 + c * g - 1), u1 = std::min(xb, x0 + (c + 1) * g);
        const pt& l = a.x < b.x ? a : b;
        const pt& r = a.x < b.x ? b : a;
        auto yat = [&](long long x) {
          x = std::clamp(x, l.x, r.x);
          return l.y + static_cast<double>(r.y - l.y) * static_cast<double>(x - l.x) / static_cast<double>(r.x - l.x);
        };
        double ya = yat(u0), yb = yat(u1);
        ylo = static_cast<long long>(std::floor(std::min(ya, yb))) - 1;
        yhi = static_cast<long long>(std::ceil(std::max(ya, yb))) + 1;
      }
      long long r0 = cy(ylo - slack), r1 = cy(yhi + slack);
      for (long long r = r0; r <= r1; ++r) f(static_cast<size_t>(c * ny + r));
    }
  }

  // About one cell for every two items over the box: larger cells cost a
  // few more pairs to test, and less to fill and to walk along.
  void setup(long long xmin, long long xmax, long long ymin, long long ymax, size_t count) {
    double W = static_cast<double>(xmax - xmin + 1), H = static_cast<double>(ymax - ymin + 1);
    double n = static_cast<double>(count) + 1;
    long long gg = std::max(1LL, static_cast<long long>(std::ceil(std::sqrt(W * H * 2 / n))));
    while (static_cast<double>((xmax - xmin) / gg + 1) * static_cast<double>((ymax - ymin) / gg + 1) > 4 * n + 64)
      gg *= 2;
    shift = 0;
    while ((1LL << shift) < gg) ++shift;
    gg = 1LL << shift;
    x0 = xmin - 1;
    y0 = ymin - 1;
    g = gg;
    nx = (xmax + 2 - x0) / g + 1;
    ny = (ymax + 2 - y0) / g + 1;
  }

  // Lists every segment in the cells it may pass through.
  template <class Seg>
  void fill_segments(const std::vector<Seg>& segs, std::vector<std::pair<int, int>>& scratch) {
    size_t cells = static_cast<size_t>(nx * ny);
    scratch.clear();
    for (size_t i = 0; i < segs.size(); ++i) {
      const pt& a = segs[i].a;
      const pt& b = segs[i].b;
      auto add = [&](size_t c) { scratch.push_back({static_cast<int>(c), static_cast<int>(i)}); };
      // A short segment goes into every cell of its box widened by a unit
      // or two, which holds all the cells the walk along it would give.
      long long c0 = cx(std::min(a.x, b.x) - 1), c1 = cx(std::max(a.x, b.x) + 1);
      long long r0 = cy(std::min(a.y, b.y) - 2), r1 = cy(std::max(a.y, b.y) + 2);
      if ((c1 - c0 + 1) * (r1 - r0 + 1) <= 4) {
        for (long long c = c0; c <= c1; ++c)
          for (long long r = r0; r <= r1; ++r) add(static_cast<size_t>(c * ny + r));
      } else {
        along(a, b, 0, add);
      }
    }
    start.assign(cells + 1, 0);
    for (const auto& e : scratch) ++start[e.first + 1];
    for (size_t c = 1; c <= cells; ++c) start[c] += start[c - 1];
    items.resize(scratch.size());
    fill.assign(start.begin(), start.end() - 1);
    for (const auto& e : scratch) items[fill[e.first]++] = e.second;
  }
  size_t cell_of(const pt& p) const { return static_cast<size_t>(cx(p.x) * ny + cy(p.y)); }
};

struct frac {
  i128 n, d;  // d > 0
};
inline int fcmp(const frac& a, const frac& b) {
  i128 l = a.n * b.d, r = b.n * a.d;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// Whether the segment meets the unit square centred on h: the half-open
// square [h - 1/2, h + 1/2) when `closed` is false, else the closed one.
bool meets_square(const pt& a, const pt& b, const pt& h, bool closed) {
  if (h.x < std::min(a.x, b.x) - 1 || h.x > std::max(a.x, b.x) + 1 || h.y < std::min(a.y, b.y) - 1 ||
      h.y > std::max(a.y, b.y) + 1)
    return false;
  frac lo{0, 1}, hi{1, 1};
  bool lo_open = false, hi_open = false;
  auto raise = [&](frac f, bool open) {
    int c = fcmp(f, lo);
    if (c > 0) {
      lo = f;
      lo_open = open;
    } else if (c == 0) {
      lo_open = lo_open || open;
    }
  };
  auto lower = [&](frac f, bool open) {
    int c = fcmp(f, hi);
    if (c < 0) {
      hi = f;
      hi_open = open;
    } else if (c == 0) {
      hi_open = hi_open || open;
    }
  };
  auto apply = [&](long long A, long long D, long long L, long long R) {
    if (D == 0) return L <= A && (closed ? A <= R : A < R);
    if (D > 0) {
      raise({L - A, D}, false);
      lower({R - A, D}, !closed);
    } else {
      lower({A - L, -D}, false);
      raise({A - R, -D}, !closed);
    }
    return true;
  };
  if (!apply(2 * a.x, 2 * (b.x - a.x), 2 * h.x - 1, 2 * h.x + 1)) return false;
  if (!apply(2 * a.y, 2 * (b.y - a.y), 2 * h.y - 1, 2 * h.y + 1)) return false;
  int c = fcmp(lo, hi);
  return c < 0 || (c == 0 && !lo_open && !hi_open);
}

// The sign of orient(a, b, c), from doubles when they decide it.
inline int orient_sign(const pt& a, const pt& b, const pt& c) {
  double l = static_cast<double>(b.x - a.x) * static_cast<double>(c.y - a.y);
  double r = static_cast<double>(b.y - a.y) * static_cast<double>(c.x - a.x);
  double d = l - r;
  constexpr double kExact = 4503599627370496.0;  // 2^52: products below it are exact
  double al = std::fabs(l), ar = std::fabs(r);
  if (al < kExact && ar < kExact) return d > 0 ? 1 : (d < 0 ? -1 : 0);
  double bound = (al + ar) * 1e-15;
  if (d > bound) return 1;
  if (d < -bound) return -1;
  i128 e = orient(a, b, c);
  return e > 0 ? 1 : (e < 0 ? -1 : 0);
}

// Whether the segments p and q (sharing no end) cross properly, each one's
// ends strictly on the two sides of the other's line; if so, d1 and d2 are
// orient(q.a, q.b, p.a) and orient(q.a, q.b, p.b).  Most pairs of boxes
// that meet hold no crossing, and the four signs tested one by one
// mispredicted at each: where the eight products are exact in doubles (as
// good as always) the four sides are taken at once and the pair is
// refused with one test.
template <class S>
inline bool proper_crossing(const S& p, const S& q, i128& d1, i128& d2) {
  const double qdx = static_cast<double>(q.b.x - q.a.x), qdy = static_cast<double>(q.b.y - q.a.y);
  const double pdx = static_cast<double>(p.b.x - p.a.x), pdy = static_cast<double>(p.b.y - p.a.y);
  const double l1 = qdx * static_cast<double>(p.a.y - q.a.y), r1 = qdy * static_cast<double>(p.a.x - q.a.x);
  const double l2 = qdx * static_cast<double>(p.b.y - q.a.y), r2 = qdy * static_cast<double>(p.b.x - q.a.x);
  const double l3 = pdx * static_cast<double>(q.a.y - p.a.y), r3 = pdy * static_cast<double>(q.a.x - p.a.x);
  const double l4 = pdx * static_cast<double>(q.b.y - p.a.y), r4 = pdy * static_cast<double>(q.b.x - p.a.x);
  const double most = std::max(std::max(std::max(std::fabs(l1), std::fabs(r1)), std::max(std::fabs(l2), std::fabs(r2))),
                               std::max(std::max(std::fabs(l3), std::fabs(r3)), std::max(std::fabs(l4), std::fabs(r4))));
  constexpr double kExact = 4503599627370496.0;  // 2^52: products below it are exact
  if (most < kExact) {
    // Exact products, so exact differences: a product of two of them is
    // negative exactly when the two sides differ and neither is zero.
    const double o1 = l1 - r1, o2 = l2 - r2, o3 = l3 - r3, o4 = l4 - r4;
    if (!((o1 * o2 < 0) & (o3 * o4 < 0))) return false;
    d1 = static_cast<long long>(o1);
    d2 = static_cast<long long>(o2);
    return true;
  }
  const int s1 = orient_sign(q.a, q.b, p.a), s2 = orient_sign(q.a, q.b, p.b);
  if (s1 == 0 || s2 == 0 || s1 == s2) return false;
  const int s3 = orient_sign(p.a, p.b, q.a), s4 = orient_sign(p.a, p.b, q.b);
  if (s3 == 0 || s4 == 0 || s3 == s4) return false;
  d1 = orient(q.a, q.b, p.a);
  d2 = orient(q.a, q.b, p.b);
  return true;
}

// How the segment a-b (a left of b, neither vertical nor horizontal) meets
// the unit square centred on h, a point within its columns and not one of
// its ends: 2 it meets the half-open square, 1 only the closed one, 0 not
// at all.  (With integer ends the segment meets no square beyond its
// columns; a vertical or horizontal one meets a square exactly where the
// closed one, and the noding tests those, and the ends, from their boxes.)
int slanted_square_contact(const pt& a, const pt& b, const pt& h) {
  // Most squares tested lie well off the segment's whole line: h's offset
  // across it, against the square's reach across it, refuses them with a
  // few products.  The reach takes a hundredth of a unit more than the
  // square's half side, well over the doubles' error (below 2^-50 of the
  // products, the coordinates being 32-bit) and the margin of the test
  // below, so only squares that test refuses are refused here.
  {
    const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    const double across = dy * static_cast<double>(h.x - a.x) - dx * static_cast<double>(h.y - a.y);
    if (std::fabs(across) > 0.51 * dx + 0.5 * std::fabs(dy)) return 0;
  }
  // Decided from doubles when the segment passes well clear of the
  // square's sides.
  double k = static_cast<double>(b.y - a.y) / static_cast<double>(b.x - a.x);
  double xl = std::max<double>(static_cast<double>(a.x), h.x - 0.5);
  double xr = std::min<double>(static_cast<double>(b.x), h.x + 0.5);
  double yl = a.y + k * (xl - a.x), yr = a.y + k * (xr - a.x);
  double lo = std::min(yl, yr), hi = std::max(yl, yr);
  constexpr double kMargin = 1e-3;
  if (hi < h.y - 0.5 - kMargin || lo > h.y + 0.5 + kMargin) return 0;
  double ym = a.y + k * static_cast<double>(h.x - a.x);
  if (std::fabs(ym - static_cast<double>(h.y)) < 0.5 - kMargin) return 2;
  if (meets_square(a, b, h, false)) return 2;
  return meets_square(a, b, h, true) ? 1 : 0;
}

// Orders points along a segment running from a towards b.
struct along_order {
  long long sx, sy;
  along_order(const pt& a, const pt& b) : sx(b.x >= a.x ? 1 : -1), sy(b.y >= a.y ? 1 : -1) {}
  bool operator()(const pt& u, const pt& v) const {
    if (u.x != v.x) return u.x * sx < v.x * sx;
    return u.y * sy < v.y * sy;
  }
};

void out_of_sequence(const char* text) {
  kwWarn("%s", text);
  kwFlushWarning();
  kwPrintStackTrace();
  engineAbort();
}

// One input stream: an edge layer read in order, or the segments handed over.
struct stream {
  eman_layer* layer = nullptr;
  int index = 0;
  int32_t last_x = INT_MIN;
  const std::vector<in_seg>* list = nullptr;
  size_t at = 0;
  in_seg pending[2];
  int npending = 0, taken = 0;
};

// A segment that counts in several layers goes in once per layer: the
// copies lie on each other and combine again into one edge of the sweep.
void add_split(std::vector<in_seg>& out, const slm_segment& s) {
  in_seg base{s.x1, s.y1, s.x2, s.y2, 0, 0};
  bool flip = s.x1 > s.x2;
  if (flip) base = {s.x2, s.y2, s.x1, s.y1, 0, 0};
  bool any = false;
  for (int l = 0; l < SLM_MAX_LAYERS; ++l) {
    if (s.contrib[l] == 0) continue;
    in_seg t = base;
    t.layer = static_cast<int8_t>(l);
    t.value = static_cast<int16_t>(flip ? -s.contrib[l] : s.contrib[l]);
    out.push_back(t);
    any = true;
  }
  if (!any) out.push_back(base);  // takes part in the noding, adds nothing
}

// Nodes the input on the scaled grid, strip of columns by strip of columns:
// every segment end and every rounded crossing is a hot vertex, every
// segment is bent through the centre of each hot unit square it meets, and
// a piece passing exactly through a hot vertex is split there.  Where the
// counts change across a vertical line at a segment end, a vertical side
// takes part in the noding too.
struct snapper {
  int layers = 1;
  std::vector<stream> streams;
  std::vector<in_seg> handed;  // the handed-over segments, by left end
  bool failed = false;
  bool started = false;
  bool input_done = false;
  bool done = false;
  long long next_col = 0;  // the first column not yet noded
  long long frontier = LLONG_MIN;  // every piece starting left of this is known
  std::vector<sseg> active, strip;
  struct near_node {
    pt h;
    int next;
  };
  std::vector<near_node> nears;
  int free_near = -1;
  // Scratch of one strip.
  grid G;
  std::vector<std::pair<int, int>> cell_items;
  struct box {  // segment ends are 32-bit: half the room to walk
    int32_t xl, xh, yl, yh;
  };
  std::vector<box> boxes;
  // Per listing: whether its segment's left end is its low one, so that
  // box and flag give both ends, read beside the boxes where the segments
  // themselves lie apart.
  std::vector<char> rises;
  struct seg_ends {
    pt a, b;
  };
  static seg_ends ends_of(const box& bx, bool up) {
    return {{bx.xl, up ? bx.yl : bx.yh}, {bx.xh, up ? bx.yh : bx.yl}};
  }
  std::vector<int> picks;  // the boxes of one cell that pass a filter
  // Per listing: whether it copies an earlier one of its cell, and the
  // next copy of the first.
  std::vector<char> copy_of;
  std::vector<int> next_copy;
  struct contact {
    int seg, hot, how;
  };
  std::vector<contact> contacts, by_seg;
  std::vector<int> contact_start, contact_fill;
  std::vector<int> hot_start, hot_fill, hot_cell, hot_in_cell, spanning;
  std::vector<pt> hot, cross, cross_room, hits, on;
  struct endpoint {
    long long x, y;
    uint64_t key;  // x ascending, then y descending
    int16_t value;
    int8_t layer;
    int8_t sign;
  };
  std::vector<endpoint> ends, ends_room;
  std::vector<size_t> order;
  std::vector<char> merged;

  // Grown copper hands over many segments several times on one layer (the
  // round ends of neighbouring grown sides, a ring given twice).  Copies
  // are noded alike and their pieces combine again in the sweep, so they
  // go in as one segment carrying the sum of their contributions: the
  // noding and the sweep see each piece once.  The segments from `from`
  // on, new to the strip and in order of left x, keep their order.
  void merge_copies(size_t from) {
    merged.assign(strip.size(), 0);
    size_t w = from;
    for (size_t i = from; i < strip.size();) {
      size_t j = i + 1;
      while (j < strip.size() && strip[j].a.x == strip[i].a.x) ++j;
      if (j - i > 1) {
        order.clear();
        for (size_t k = i; k < j; ++k) order.push_back(k);
        std::sort(order.begin(), order.end(), [this](size_t u, size_t v) {
          const sseg &p = strip[u], &q = strip[v];
          if (p.a.y != q.a.y) return p.a.y < q.a.y;
          if (p.b.x != q.b.x) return p.b.x < q.b.x;
          if (p.b.y != q.b.y) return p.b.y < q.b.y;
          if (p.layer != q.layer) return p.layer < q.layer;
          return u < v;
        });
        size_t lead = order[0];
        for (size_t k = 1; k < order.size(); ++k) {
          sseg& l = strip[lead];
          const sseg& c = strip[order[k]];
          const int sum = l.value + c.value;
          // The sweep adds contributions in 16 bits: a sum beyond them
          // stays apart, as the copies were.
          if (c.a == l.a && c.b == l.b && c.layer == l.layer && sum >= INT16_MIN && sum <= INT16_MAX) {
            l.value = static_cast<int16_t>(sum);
            l.copies += c.copies;
            merged[order[k]] = 1;
          } else {
            lead = order[k];
          }
        }
      }
      for (size_t k = i; k < j; ++k)
        if (!merged[k]) strip[w++] = strip[k];
      i = j;
    }
    strip.resize(w);
  }

  // Back to the state of a fresh snapper; the scratch keeps its room.
  void reset() {
    layers = 1;
    streams.clear();
    handed.clear();
    failed = started = input_done = done = false;
    next_col = 0;
    frontier = LLONG_MIN;
    active.clear();
    strip.clear();
    nears.clear();
    free_near = -1;
  }

  bool peek(stream*& from) {
    from = nullptr;
    for (stream& s : streams) {
      if (s.taken == s.npending) {
        s.taken = s.npending = 0;
        if (s.list) {
          if (s.at < s.list->size()) s.pending[s.npending++] = (*s.list)[s.at++];
        } else {
          while (const eman_edge* e = emanRead(s.layer)) {
            if (e->x1 < s.last_x) {
              out_of_sequence("Edge input is out of sequnce\n");
              failed = true;
              return false;
            }
            s.last_x = e->x1;
            if (e->x1 == e->x2) continue;
            auto layer = static_cast<int8_t>(s.index);
            if (e->type <= EMAN_CON) {
              s.pending[s.npending++] = {e->x1, e->y1, e->x2, e->y2, static_cast<int16_t>(e->type == EMAN_BOT ? -1 : 1), layer};
            } else {
              int16_t sign = e->type <= EMAN_RBV ? 1 : -1;
              s.pending[s.npending++] = {e->x1, e->y1, e->x2, e->y1, sign, layer};
              s.pending[s.npending++] = {e->x1, e->y2, e->x2, e->y2, static_cast<int16_t>(-sign), layer};
            }
            break;
          }
        }
      }
      if (s.taken < s.npending && (!from || s.pending[s.taken].x1 < from->pending[from->taken].x1)) from = &s;
    }
    return from != nullptr;
  }

  void drop_nears(sseg& s) {
    for (int k = s.near; k >= 0;) {
      int next = nears[k].next;
      nears[k].next = free_near;
      free_near = k;
      k = next;
    }
    s.near = -1;
  }
  void add_near(sseg& s, const pt& h) {
    int k;
    if (free_near >= 0) {
      k = free_near;
      free_near = nears[k].next;
    } else {
      k = static_cast<int>(nears.size());
      nears.push_back({});
    }
    nears[k] = {h, s.near};
    s.near = k;
  }

  // Written field by field into its place: a piece built aside from 16-
  // and 8-bit parts and copied whole stalls on reading them back.
  static void put(const pt& u, const pt& v, const sseg& s, std::vector<frag>& out) {
    frag& f = out.emplace_back();
    f.ax = static_cast<int32_t>(u.x);
    f.ay = static_cast<int32_t>(u.y);
    f.bx = static_cast<int32_t>(v.x);
    f.by = static_cast<int32_t>(v.y);
    f.value = s.value;
    f.layer = s.layer;
  }

  // The pieces of p-q, a piece of s between two of its vertices, split at
  // the hot vertices lying exactly on it.
  void emit(const sseg& s, const pt& p, const pt& q, std::vector<frag>& out) {
    if (s.near < 0) {
      pt u = p, v = q;
      if (u.x > v.x || (u.x == v.x && u.y > v.y)) std::swap(u, v);
      put(u, v, s, out);
      return;
    }
    on.clear();
    on.push_back(p);
    on.push_back(q);
    long long xl = std::min(p.x, q.x), xh = std::max(p.x, q.x), yl = std::min(p.y, q.y), yh = std::max(p.y, q.y);
    for (int k = s.near; k >= 0; k = nears[k].next) {
      const pt& h = nears[k].h;
      if (h == p || h == q || h.x < xl || h.x > xh || h.y < yl || h.y > yh) continue;
      if (orient(p, q, h) == 0) on.push_back(h);
    }
    if (on.size() > 2) {
      std::sort(on.begin(), on.end(), along_order(p, q));
      on.erase(std::unique(on.begin(), on.end()), on.end());
    }
    for (size_t k = 0; k + 1 < on.size(); ++k) {
      pt u = on[k], v = on[k + 1];
      if (u == v) continue;
      if (u.x > v.x || (u.x == v.x && u.y > v.y)) std::swap(u, v);
      put(u, v, s, out);
    }
  }

  static uint64_t sort_key(const pt& p, long long C0) {
    return (static_cast<uint64_t>(p.x - C0) << 32) | static_cast<uint32_t>(0x7FFFFFFFLL - p.y);
  }

  // Vertical sides at the columns of the strip: the stretches of a line
  // through segment ends where some layer's count changes across it.
  void vertical_sides(long long C0, long long C1) {
    ends.clear();
    for (const sseg& s : strip) {
      if (s.a.x >= C0) ends.push_back({s.a.x, s.a.y, sort_key(s.a, C0), s.value, s.layer, 1});
      if (s.b.x < C1) ends.push_back({s.b.x, s.b.y, sort_key(s.b, C0), s.value, s.layer, -1});
    }
    radixSortByKey(ends, ends_room, [](const endpoint& e) { return e.key; });
    int delta[SLM_MAX_LAYERS];
    size_t i = 0;
    while (i < ends.size()) {
      size_t j = i;
      while (j < ends.size() && ends[j].x == ends[i].x) ++j;
      std::memset(delta, 0, sizeof delta);
      size_t k = i;
      long long open_from = LLONG_MIN;
      while (k < j) {
        long long y = ends[k].y;
        while (k < j && ends[k].y == y) {
          if (ends[k].layer >= 0 && ends[k].layer < layers) delta[ends[k].layer] += ends[k].sign * ends[k].value;
          ++k;
        }
        bool any = false;
        for (int l = 0; l < layers; ++l) any |= delta[l] != 0;
        if (any && open_from == LLONG_MIN) open_from = y;
        if (!any && open_from != LLONG_MIN) {
          if (open_from != y) strip.push_back({{ends[i].x, y}, {ends[i].x, open_from}, 0, -1, false, {}, -1, 1});
          open_from = LLONG_MIN;
        }
      }
      i = j;
    }
  }

  // Nodes the next strip of columns; the finished pieces go to out.
  bool run_strip(std::vector<frag>& out) {
    strip.swap(active);
    active.clear();
    const size_t carried = strip.size();
    // The strips and the grid are laid out by the input segments counted
    // one by one, merged copies too: the same layout whether copies merge
    // or not.
    size_t carried_input = 0;
    for (const sseg& s : strip) carried_input += static_cast<size_t>(s.copies);
    // At least as many new segments as are carried over, so that carrying
    // long segments from strip to strip costs no more than reading them.
    size_t want = std::max<size_t>(256, carried_input);
    long long C0 = next_col;
    long long lastx = LLONG_MIN;
    size_t got = 0;
    stream* from = nullptr;
    while (peek(from)) {
      const in_seg& s = from->pending[from->taken];
      if (got >= want && s.x1 != lastx) break;
      if (!started) {
        started = true;
        C0 = s.x1;
      }
      strip.push_back({{s.x1, s.y1}, {s.x2, s.y2}, s.value, s.layer, false, {}, -1, 1});
      lastx = s.x1;
      ++got;
      ++from->taken;
    }
    if (failed) return false;
    long long C1;
    if (from) {
      C1 = from->pending[from->taken].x1;
    } else {
      input_done = true;
      C1 = C0;
      for (const sseg& s : strip) C1 = std::max(C1, s.b.x + 1);
    }
    if (strip.empty()) {
      next_col = C1;
      if (input_done) done = true;
      frontier = done ? LLONG_MAX : C1;
      return true;
    }
    merge_copies(carried);
    // The strip's segments in order of left x (the new ones come in that
    // order, the vertical sides too), so that every cell lists its
    // segments that way.
    std::sort(strip.begin(), strip.begin() + static_cast<long>(carried),
              [](const sseg& u, const sseg& v) { return u.a.x < v.a.x; });
    size_t segments = strip.size();
    vertical_sides(C0, C1);
    std::inplace_merge(strip.begin(), strip.begin() + static_cast<long>(segments), strip.end(),
                       [](const sseg& u, const sseg& v) { return u.a.x < v.a.x; });

    // Hot vertices: the ends in the strip's columns and the crossings that
    // round into them.
    // The ends are sorted already for the vertical sides, whose own ends
    // are among them.
    hot.clear();
    for (size_t i = 0; i < ends.size();) {
      size_t j = i;
      while (j < ends.size() && ends[j].x == ends[i].x) ++j;
      for (size_t k = j; k-- > i;) {
        pt p{ends[k].x, ends[k].y};
        if (hot.empty() || !(hot.back() == p)) hot.push_back(p);
      }
      i = j;
    }
    cross.clear();
    long long xmin = C0 - 1, xmax = C1, ymin = LLONG_MAX, ymax = LLONG_MIN;
    for (const sseg& s : strip) {
      long long u = std::max(s.a.x, xmin), v = std::min(s.b.x, xmax);
      if (s.a.x == s.b.x) {
        ymin = std::min(ymin, s.a.y);
        ymax = std::max(ymax, s.b.y);
      } else {
        for (long long x : {u, v}) {
          double y = s.a.y + static_cast<double>(s.b.y - s.a.y) * static_cast<double>(x - s.a.x) /
                                 static_cast<double>(s.b.x - s.a.x);
          ymin = std::min(ymin, static_cast<long long>(std::floor(y)));
          ymax = std::max(ymax, static_cast<long long>(std::ceil(y)));
        }
      }
    }
    G.setup(xmin, xmax, ymin, ymax, carried_input + got + (strip.size() - segments));
    G.fill_segments(strip, cell_items);
    // The boxes of each cell's segments side by side, as the cell lists them.
    boxes.resize(G.items.size());
    rises.resize(G.items.size());
    for (size_t i = 0; i < G.items.size(); ++i) {
      const sseg& t = strip[G.items[i]];
      boxes[i] = {static_cast<int32_t>(t.a.x), static_cast<int32_t>(t.b.x), static_cast<int32_t>(std::min(t.a.y, t.b.y)),
                  static_cast<int32_t>(std::max(t.a.y, t.b.y))};
      rises[i] = t.a.y <= t.b.y;
    }
    // The lists are read through plain pointers: the crossings written
    // on the way would otherwise make the compiler read every bound again.
    const box* const bxs = boxes.data();
    const int* const cell_start = G.start.data();
    const int* const listed = G.items.data();
    const char* const rise = rises.data();
    // Whether a box passes a filter follows no pattern: the boxes that pass
    // are picked without a branch (the index is written either way and
    // the count rises only for a pass), and only they are tested further.
    picks.resize(G.items.size() + 1);
    int* const pick = picks.data();
    // Grown copper lies on itself a good deal (the round ends of a pad's
    // grown sides are one polygon twice, layers repeat an edge): nearly
    // half the segments of a strip can be copies of another.  A copy
    // crosses and touches what its first listing does, so in each cell
    // only the first is searched, and the copies take its contacts.
    copy_of.assign(G.items.size(), 0);
    next_copy.assign(G.items.size(), -1);
    char* const copy = copy_of.data();
    for (size_t c = 0; c + 1 < G.start.size(); ++c) {
      const int cell_end = cell_start[c + 1];
      for (int i = cell_start[c]; i < cell_end; ++i) {
        if (copy[i]) continue;
        const seg_ends u = ends_of(bxs[i], rise[i]);
        int last = i;
        for (int j = i + 1; j < cell_end && bxs[j].xl == bxs[i].xl; ++j) {
          const seg_ends v = ends_of(bxs[j], rise[j]);
          if (copy[j] || !(u.a == v.a) || !(u.b == v.b)) continue;
          copy[j] = 1;
          next_copy[static_cast<size_t>(last)] = j;
          last = j;
        }
      }
    }
    for (size_t c = 0; c + 1 < G.start.size(); ++c) {
      const int cell_end = cell_start[c + 1];
      for (int i = cell_start[c]; i < cell_end; ++i) {
        if (copy[i]) continue;
        const box bp = bxs[i];
        int picked = 0;
        for (int j = i + 1; j < cell_end; ++j) {
          const box& bq = bxs[j];
          if (bq.xl > bp.xh) break;  // and so do all later ones
          // (No later one ends left of bp: each starts at or right of it.)
          pick[picked] = j;
          picked += !((bq.yh < bp.yl) | (bq.yl > bp.yh) | copy[j]);
        }
        const seg_ends p = ends_of(bp, rise[i]);
        for (int t = 0; t < picked; ++t) {
          const int j = pick[t];
          const seg_ends q = ends_of(bxs[j], rise[j]);
          // Segments sharing an end do not cross properly.
          if ((p.a == q.a) | (p.a == q.b) | (p.b == q.a) | (p.b == q.b)) continue;
          i128 d1, d2;
          if (!proper_crossing(p, q, d1, d2)) continue;
          const i128 den = d1 - d2;
          const double along = static_cast<double>(d1) / static_cast<double>(den);
          long long hx = nearest_on(p.a.x, p.b.x, along, d1, den);
          if (hx < C0 || hx >= C1) continue;
          cross.push_back({hx, nearest_on(p.a.y, p.b.y, along, d1, den)});
        }
      }
    }
    if (engineAborted()) return false;
    if (!cross.empty()) {
      // A strip's crossings run to thousands, most of them found several
      // times over: sorted a byte at a time, they mispredict no comparison.
      radixSortByKey(cross, cross_room, [](const pt& p) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(p.x) ^ 0x80000000u) << 32) |
               (static_cast<uint32_t>(p.y) ^ 0x80000000u);
      });
      cross.erase(std::unique(cross.begin(), cross.end()), cross.end());
      size_t n = hot.size();
      hot.insert(hot.end(), cross.begin(), cross.end());
      std::inplace_merge(hot.begin(), hot.begin() + static_cast<long>(n), hot.end());
      hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
    }

    // The segments meeting each hot square are among those listed in its
    // cell: a segment is listed wherever it passes within a unit.  Each
    // cell's hot vertices, in order of x, sweep its list: a listed box
    // joins when the sweep reaches its left side and leaves behind its
    // right one, so a vertex looks only at the boxes spanning its x.
    const size_t cells = G.start.size() - 1;
    hot_start.assign(cells + 1, 0);
    hot_cell.resize(hot.size());
    for (size_t k = 0; k < hot.size(); ++k) ++hot_start[(hot_cell[k] = static_cast<int>(G.cell_of(hot[k]))) + 1];
    for (size_t c = 1; c <= cells; ++c) hot_start[c] += hot_start[c - 1];
    hot_in_cell.resize(hot.size());
    hot_fill.assign(hot_start.begin(), hot_start.end() - 1);
    for (size_t k = 0; k < hot.size(); ++k) hot_in_cell[hot_fill[hot_cell[k]]++] = static_cast<int>(k);
    spanning.resize(G.items.size());
    int* const span = spanning.data();
    contacts.clear();
    for (size_t c = 0; c < cells; ++c) {
      if (hot_start[c] == hot_start[c + 1]) continue;
      int next = cell_start[c], spans = 0;
      const int cell_end = cell_start[c + 1];
      for (int at = hot_start[c]; at < hot_start[c + 1]; ++at) {
        const int k = hot_in_cell[at];
        const pt& h = hot[k];
        int picked = 0;
        // A cell's vertices come in columns (the two ends of a side, the
        // ends met at one x): one in the column of the last one joins no
        // box and drops none, and only picks.
        if (at > hot_start[c] && hot[hot_in_cell[at - 1]].x == h.x) {
          for (int t = 0; t < spans; ++t) {
            const int i = span[t];
            const box& bx = bxs[i];
            pick[picked] = i;
            picked += !((h.y + 1 < bx.yl) | (h.y - 1 > bx.yh));
          }
        } else {
          for (; next < cell_end && bxs[next].xl <= h.x; ++next) {
            span[spans] = next;
            spans += !copy[next];
          }
          int kept = 0;
          for (int t = 0; t < spans; ++t) {
            const int i = span[t];
            const box& bx = bxs[i];
            span[kept] = i;
            kept += !(h.x > bx.xh);
            pick[picked] = i;
            picked += !((h.x > bx.xh) | (h.y + 1 < bx.yl) | (h.y - 1 > bx.yh));
          }
          spans = kept;
        }
        for (int t = 0; t < picked; ++t) {
          const int i = pick[t];
          // Most vertices picked are one of the segment's ends.  (The box
          // spans h's column: h.x lies between its ends' x.)
          const seg_ends e = ends_of(bxs[i], rise[i]);
          int how;
          if ((h == e.a) | (h == e.b)) {
            how = 2;
          } else if (e.a.x == e.b.x) {
            how = h.y >= e.a.y && h.y <= e.b.y ? 2 : 0;
          } else if (e.a.y == e.b.y) {
            how = h.y == e.a.y ? 2 : 0;
          } else {
            how = slanted_square_contact(e.a, e.b, h);
          }
          if (!how) continue;
          for (int d = i; d >= 0; d = next_copy[static_cast<size_t>(d)]) contacts.push_back({listed[d], k, how});
        }
      }
    }
    contact_start.assign(strip.size() + 1, 0);
    for (const contact& t : contacts) ++contact_start[t.seg + 1];
    for (size_t i = 1; i <= strip.size(); ++i) contact_start[i] += contact_start[i - 1];
    by_seg.resize(contacts.size());
    contact_fill.assign(contact_start.begin(), contact_start.end() - 1);
    for (const contact& t : contacts) by_seg[contact_fill[t.seg]++] = t;

    // Each segment's vertices in the strip, in order along it.
    for (size_t i = 0; i < strip.size(); ++i) {
      sseg& s = strip[i];
      hits.clear();
      for (int k = contact_start[i]; k < contact_start[i + 1]; ++k) {
        const pt& h = hot[by_seg[k].hot];
        if (by_seg[k].how == 2)
          hits.push_back(h);
        else
          add_near(s, h);  // a piece of it may still pass exactly through h
      }
      if (hits.size() == 2) {
        if (along_order(s.a, s.b)(hits[1], hits[0])) std::swap(hits[0], hits[1]);
        if (hits[0] == hits[1]) hits.pop_back();
      } else if (hits.size() > 2) {
        std::sort(hits.begin(), hits.end(), along_order(s.a, s.b));
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
      }
      size_t k = 0;
      if (!s.begun && !hits.empty()) {
        s.begun = true;
        s.last = hits[0];
        k = 1;
      }
      for (; k < hits.size(); ++k) {
        emit(s, s.last, hits[k], out);
        s.last = hits[k];
      }
      if (s.layer >= 0 && s.b.x >= C1) {
        // Vertices left of its last one can lie on none of its later pieces.
        int* link = &s.near;
        while (*link >= 0) {
          if (nears[*link].h.x < s.last.x) {
            int k2 = *link;
            *link = nears[k2].next;
            nears[k2].next = free_near;
            free_near = k2;
          } else {
            link = &nears[*link].next;
          }
        }
        active.push_back(s);
      } else {
        drop_nears(s);
      }
    }
    strip.clear();
    next_col = C1;
    frontier = C1;
    for (const sseg& s : active) frontier = std::min(frontier, s.last.x);
    if (input_done && active.empty()) {
      done = true;
      frontier = LLONG_MAX;
    }
    return true;
  }
};

// Completed pieces not yet swept: sorted runs, merged while a newer run
// is about as long as the one before it, so that few runs are ever open.
struct frag_runs {
  struct run {
    std::vector<frag> v;
    size_t at = 0;
    size_t left() const { return v.size() - at; }
  };
  std::vector<run> runs;
  std::vector<frag> spare, sort_room;

  void reset() {
    runs.clear();
    spare.clear();
  }

  void add(std::vector<frag>& batch) {
    if (batch.empty()) return;
    sort_frags(batch, sort_room);
    runs.emplace_back();
    runs.back().v.swap(batch);
    batch.swap(spare);
    batch.clear();
    while (runs.size() >= 2 && runs[runs.size() - 2].left() <= 2 * runs.back().left()) {
      run& x = runs[runs.size() - 2];
      run& y = runs.back();
      spare.clear();
      spare.reserve(x.left() + y.left());
      std::merge(x.v.begin() + static_cast<long>(x.at), x.v.end(), y.v.begin() + static_cast<long>(y.at), y.v.end(),
                 std::back_inserter(spare), frag_less);
      x.v.swap(spare);
      x.at = 0;
      spare.swap(y.v);
      runs.pop_back();
    }
  }
  long long least_x() const {
    long long x = LLONG_MAX;
    for (const run& r : runs) x = std::min<long long>(x, r.v[r.at].ax);
    return x;
  }
  // Moves the pieces starting at x into out, in (left end, right end) order.
  void take(long long x, std::vector<frag>& out) {
    size_t k = 0, sources = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      run& r = runs[i];
      size_t before = out.size();
      while (r.at < r.v.size() && r.v[r.at].ax == x) out.push_back(r.v[r.at++]);
      if (out.size() > before) ++sources;
      if (r.at < r.v.size()) {
        if (k != i) runs[k] = std::move(r);
        ++k;
      }
    }
    runs.resize(k);
    if (sources > 1) std::sort(out.begin(), out.end(), frag_less);
  }
};
// The edges of the line by right end, taken in the order of (right x,
// serial), both packed in one key.  Every edge ends right of the scan
// position that made it, so no key comes in below the last one taken: the
// queue is a radix heap.  A key waits in the bucket of the highest bit in
// which it differs from the last key taken, and only ever moves to lower
// buckets; all keys of a bucket lie below those of the next one.  It
// compares no keys on the way in and mispredicts little on the way out.
class end_queue {
 public:
  bool empty() const { return size_ == 0; }
  void clear() {
    for (std::vector<entry>& b : bucket_) b.clear();
    used_ = 0;
    size_ = 0;
    last_ = 0;
    least_known_ = false;
  }
  void push(slm_edge* e) {
    const uint64_t k = key(e);
    put({k, e});
    ++size_;
    if (least_known_ && k < least_) least_ = k;
  }
  // The least right x; the queue must not be empty.
  int32_t least_x() {
    if (!least_known_) {
      const std::vector<entry>& b = bucket_[lowest()];
      uint64_t least = b[0].key;
      for (const entry& t : b) least = std::min(least, t.key);
      least_ = least;
      least_known_ = true;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(least_ >> 32) ^ 0x80000000u);
  }
  // Takes the edge of the least key; the queue must not be empty.
  slm_edge* pop() {
    if (bucket_[0].empty()) {
      // The lowest bucket spreads out below the new last key, its least
      // one into bucket 0.
      const int b = lowest();
      least_x();
      last_ = least_;
      used_ &= ~(uint64_t{1} << (b - 1));
      for (const entry& t : bucket_[b]) put(t);
      bucket_[b].clear();
    }
    slm_edge* e = bucket_[0].back().e;
    bucket_[0].pop_back();
    --size_;
    least_known_ = false;
    return e;
  }

 private:
  struct entry {
    uint64_t key;
    slm_edge* e;
  };
  static uint64_t key(const slm_edge* e) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(e->x2) ^ 0x80000000u) << 32) | static_cast<uint32_t>(e->serial);
  }
  void put(const entry& t) {
    const uint64_t differ = t.key ^ last_;
    const int b = differ ? 64 - __builtin_clzll(differ) : 0;
    bucket_[b].push_back(t);
    if (b) used_ |= uint64_t{1} << (b - 1);
  }
  int lowest() const { return bucket_[0].empty() ? 1 + __builtin_ctzll(used_) : 0; }

  std::vector<entry> bucket_[65];
  uint64_t used_ = 0;  // bit b - 1 set while bucket b (1 to 64) holds keys
  size_t size_ = 0;
  uint64_t last_ = 0;  // the last key taken
  uint64_t least_ = 0;
  bool least_known_ = false;
};

// The noding's state at one point of a sweep before its first scan, just
// before a strip: what the snapper carries and how many of the noded
// strips' pieces wait for the sweep.
struct sweep_state {
  size_t read = 0;  // input segments read, the one looked at ahead included
  size_t strips = 0;  // strips noded so far (kept_sweep::strips)
  bool started = false;
  long long next_col = 0, frontier = 0;
  std::vector<sseg> active;
  std::vector<snapper::near_node> nears;
  int free_near = -1;
  stream input;
};

// A sweep as kept: its input in the order read, the pieces of each strip
// noded before its first scan, and its states every so many segments.  A
// sweep started from another's state shares that one's strips and states
// up to there.
struct kept_sweep {
  int layers = 0;
  std::vector<in_seg> input;
  std::vector<std::shared_ptr<const std::vector<frag>>> strips;
  std::vector<std::shared_ptr<const sweep_state>> states;  // in order of reading
};

}  // namespace

struct slm_replay {
  size_t kept = 1, fewest = 0;
  std::vector<std::unique_ptr<kept_sweep>> sweeps;  // the latest first
};

struct slm_machine {
  slm_remove_fn remove = nullptr;
  slm_combine_fn combine = nullptr;
  int layers = 1;
  slm_source* source = nullptr;
  bool done = false;
  int cur_x = INT_MIN;
  snapper sn;
  frag_runs waiting;
  end_queue ends;  // the edges of the line by right end
  int32_t next_serial = 0;
  std::pmr::unsynchronized_pool_resource nodes;  // the line's tree nodes
  slm_active_set active;
  slm_edge* changed = nullptr;
  std::vector<slm_edge*> ended;
  std::vector<slm_vertical> cur_verticals;
  std::vector<frag> batch, here;
  std::vector<slm_edge*> enders, starters;
  // The new edges at one point (starters from..to) and the first edge
  // below them that stays in the line, when the ending ones showed it.
  struct place {
    size_t from, to;
    slm_active_set::iterator below;
    bool known;
  };
  std::vector<place> places;
  // Edge storage: blocks, recycled through a free list.
  std::vector<slm_edge*> blocks;
  slm_edge* free_edges = nullptr;
  // A sweep being recorded: where it goes and the reading at which the
  // next state is saved.
  slm_replay* replay = nullptr;
  std::unique_ptr<kept_sweep> recording;
  size_t next_save = 0, save_every = 0;
  explicit slm_machine() : active(slm_order{this}, &nodes) {}
  ~slm_machine() {
    for (slm_edge* b : blocks) delete[] b;
  }
  slm_edge* take_edge() {
    if (!free_edges) {
      slm_edge* b = new slm_edge[kEdgeBlock];
      blocks.push_back(b);
      for (int i = 0; i < kEdgeBlock; ++i) {
        b[i].next_changed = free_edges;
        free_edges = &b[i];
      }
    }
    slm_edge* e = free_edges;
    free_edges = e->next_changed;
    // Field by field: clearing the whole record at once compiles to a
    // string store whose start-up costs more than the stores themselves.
    e->next_changed = e->prev_changed = nullptr;
    e->x1 = e->y1 = e->x2 = e->y2 = 0;
    e->slope = 0;
    e->ry = 0;
    e->user = nullptr;
    std::memset(e->contrib, 0, sizeof e->contrib);
    std::memset(e->count, 0, sizeof e->count);
    e->mark = 0;
    e->ending = false;
    e->serial = 0;
    e->pos = {};
    e->in_set = false;
    return e;
  }
  void give_edge(slm_edge* e) {
    e->next_changed = free_edges;
    free_edges = e;
  }
  // Back to the state of a fresh machine, keeping the room of its lists,
  // its tree nodes and its edge blocks for the next sweep.
  void reset() {
    done = false;
    cur_x = INT_MIN;
    sn.reset();
    waiting.reset();
    ends.clear();
    next_serial = 0;
    active.clear();
    changed = nullptr;
    ended.clear();
    cur_verticals.clear();
    batch.clear();
    here.clear();
    enders.clear();
    starters.clear();
    replay = nullptr;
    recording.reset();
    next_save = save_every = 0;
    free_edges = nullptr;
    for (slm_edge* b : blocks)
      for (int i = 0; i < kEdgeBlock; ++i) give_edge(&b[i]);
  }
  static constexpr int kEdgeBlock = 256;
};

namespace {

inline i128 y_num(const slm_edge* e, long long x) {
  return static_cast<i128>(e->y1) * (static_cast<long long>(e->x2) - e->x1) +
         static_cast<i128>(static_cast<long long>(e->y2) - e->y1) * (x - e->x1);
}
inline long long y_den(const slm_edge* e) { return static_cast<long long>(e->x2) - e->x1; }

}  // namespace

namespace {
// An edge's y at x from doubles; within 1e-5 of the exact value.
inline double y_at(const slm_edge* e, long long x) { return e->y1 + e->slope * static_cast<double>(x - e->x1); }
constexpr double kClear = 1e-3;  // a difference of y that doubles decide
}  // namespace

bool slm_order::operator()(const slm_edge* a, const slm_edge* b) const {
  if (a == b) return false;
  long long x = m->cur_x;
  double ya = y_at(a, x), yb = y_at(b, x);
  if (ya > yb + kClear) return true;
  if (yb > ya + kClear) return false;
  i128 l = y_num(a, x) * y_den(b), r = y_num(b, x) * y_den(a);
  if (l != r) return l > r;
  i128 sa = static_cast<i128>(static_cast<long long>(a->y2) - a->y1) * (static_cast<long long>(b->x2) - b->x1);
  i128 sb = static_cast<i128>(static_cast<long long>(b->y2) - b->y1) * (static_cast<long long>(a->x2) - a->x1);
  if (sa != sb) return sa > sb;
  return a->serial < b->serial;
}
bool slm_order::operator()(const slm_edge* a, const probe& p) const {
  double ya = y_at(a, m->cur_x), yp = static_cast<double>(p.num) / static_cast<double>(p.den);
  if (ya > yp + kClear) return true;
  if (yp > ya + kClear) return false;
  return y_num(a, m->cur_x) * p.den > static_cast<i128>(p.num) * y_den(a);
}
bool slm_order::operator()(const probe& p, const slm_edge* a) const {
  double ya = y_at(a, m->cur_x), yp = static_cast<double>(p.num) / static_cast<double>(p.den);
  if (yp > ya + kClear) return true;
  if (ya > yp + kClear) return false;
  return static_cast<i128>(p.num) * y_den(a) > y_num(a, m->cur_x) * p.den;
}

int slmRound(double x) { return static_cast<int>(std::floor(x + 0.5)); }

int slmRoundOffGrid(double x) {
  int r = slmRound(x);
  if (drcOffGrid.grid > 0) {
    int mag = r < 0 ? -r : r;
    if (mag % drcOffGrid.grid == drcOffGrid.residue) r += (x > r) ? 1 : -1;
  }
  return r;
}

double slmEdgeY(const slm_edge* e, int x) {
  if (e->x2 == e->x1) return e->y1;
  return e->y1 + (static_cast<double>(e->y2) - e->y1) * (static_cast<double>(x) - e->x1) / (static_cast<double>(e->x2) - e->x1);
}

// -- sources -------------------------------------------------------------------

slm_source* slmSourceCreate(eman_layer* const* layers, const int* indexes, int n) {
  for (int i = 0; i < n; ++i)
    if (indexes[i] < 0 || indexes[i] >= SLM_MAX_LAYERS) return nullptr;
  slm_source* s = new slm_source();
  for (int i = 0; i < n; ++i) {
    s->layers.push_back(layers[i]);
    s->indexes.push_back(indexes[i]);
    emanRewind(layers[i], 0);
  }
  return s;
}

slm_source* slmSourceCreate1(eman_layer* layer) {
  int idx = 0;
  return slmSourceCreate(&layer, &idx, 1);
}

slm_source* slmSourceCreate2(eman_layer* const* list0, int n0, eman_layer* const* list1, int n1) {
  std::vector<eman_layer*> all(list0, list0 + n0);
  all.insert(all.end(), list1, list1 + n1);
  std::vector<int> idx(all.size(), 0);
  return slmSourceCreate(all.data(), idx.data(), static_cast<int>(all.size()));
}

slm_source* slmSourceFromSegments(std::vector<slm_segment> segments) {
  slm_source* s = new slm_source();
  s->extra = std::move(segments);
  return s;
}

void slmSourceFree(slm_source* s) { delete s; }

// -- the machine -----------------------------------------------------------------

namespace {
// A freed machine kept for the next sweep: most sweeps are small, and
// building a machine's lists afresh for each cost more than its sweep.
// One is enough; a machine made while it is taken (a nested sweep) is new.
thread_local std::unique_ptr<slm_machine> spare_machine;
}  // namespace

slm_machine* slmCreate(slm_remove_fn remove, slm_combine_fn combine, int layers, slm_source* source) {
  slm_machine* m = spare_machine ? spare_machine.release() : new slm_machine();
  m->remove = remove;
  m->combine = combine;
  m->layers = std::clamp(layers, 1, SLM_MAX_LAYERS);
  m->source = source;
  snapper& sn = m->sn;
  sn.layers = m->layers;
  if (!source->extra.empty()) {
    for (const slm_segment& s : source->extra)
      if (s.x1 != s.x2) add_split(sn.handed, s);
    std::stable_sort(sn.handed.begin(), sn.handed.end(), [](const in_seg& a, const in_seg& b) { return a.x1 < b.x1; });
    stream st;
    st.list = &sn.handed;
    sn.streams.push_back(st);
  }
  for (size_t li = 0; li < source->layers.size(); ++li) {
    if (source->indexes[li] >= m->layers) continue;
    stream st;
    st.layer = source->layers[li];
    st.index = source->indexes[li];
    emanRewind(st.layer, 0);
    sn.streams.push_back(st);
  }
  return m;
}

void slmFree(slm_machine* m) {
  if (!m) return;
  if (spare_machine) {
    delete m;
    return;
  }
  m->reset();
  spare_machine.reset(m);
}

slm_edge* slmChanged(slm_machine* m) { return m->changed; }
const std::vector<slm_vertical>& slmVerticals(slm_machine* m) { return m->cur_verticals; }
int slmLayerCount(const slm_machine* m) { return m->layers; }

namespace {

void counts_at(slm_machine* m, const slm_vertical& v, int16_t* out) {
  slm_order::probe p{static_cast<long long>(v.ylo) + v.yhi, 2};
  auto it = m->active.lower_bound(p);
  if (it == m->active.begin()) {
    std::memset(out, 0, sizeof(int16_t) * SLM_MAX_LAYERS);
    return;
  }
  std::memcpy(out, (*std::prev(it))->count, sizeof(int16_t) * SLM_MAX_LAYERS);
}

// The counts on one side of each vertical piece: those below the lowest
// edge on that side whose end (y_at) is the piece's top, or, when no edge
// ends or starts there on that side, those below the edge of the line
// above the piece's middle.  No edge crosses a piece (the noding split
// both where one would), so the two are the same; the edges at the
// point, `at` (ending ones, or starting ones after their insertion), are
// ordered top to bottom with the lowest last at each height.
template <class End>
void beside_verticals(slm_machine* m, const std::vector<slm_edge*>& at, End y_at,
                      int16_t (slm_vertical::*side)[SLM_MAX_LAYERS]) {
  size_t k = 0;
  // The pieces at a position lie in increasing y: take them downwards.
  for (auto v = m->cur_verticals.rbegin(); v != m->cur_verticals.rend(); ++v) {
    while (k < at.size() && y_at(at[k]) > v->yhi) ++k;
    size_t j = k;
    while (j < at.size() && y_at(at[j]) == v->yhi) ++j;
    if (j > k) {
      std::memcpy(*v.*side, at[j - 1]->count, sizeof(int16_t) * SLM_MAX_LAYERS);
    } else {
      counts_at(m, *v, *v.*side);
    }
    k = j;
  }
}


}  // namespace

namespace {

void save_state(slm_machine* m) {
  auto c = std::make_shared<sweep_state>();
  const snapper& sn = m->sn;
  c->read = sn.streams[0].at;
  c->strips = m->recording->strips.size();
  c->started = sn.started;
  c->next_col = sn.next_col;
  c->frontier = sn.frontier;
  c->active = sn.active;
  c->nears = sn.nears;
  c->free_near = sn.free_near;
  c->input = sn.streams[0];
  m->next_save = c->read + m->save_every;
  m->recording->states.push_back(std::move(c));
}

// Puts the fresh machine in the state saved in `from`: the snapper's, and
// the kept strips' pieces waiting as they were, strip by strip.
void restore_state(slm_machine* m, const kept_sweep& from, const sweep_state& c) {
  snapper& sn = m->sn;
  sn.started = c.started;
  sn.next_col = c.next_col;
  sn.frontier = c.frontier;
  sn.active = c.active;
  sn.nears = c.nears;
  sn.free_near = c.free_near;
  const std::vector<in_seg>* list = sn.streams[0].list;
  sn.streams[0] = c.input;
  sn.streams[0].list = list;
  for (size_t i = 0; i < c.strips; ++i) {
    m->recording->strips.push_back(from.strips[i]);
    m->batch = *from.strips[i];
    m->waiting.add(m->batch);
  }
}

bool same_input(const in_seg& a, const in_seg& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.value == b.value && a.layer == b.layer;
}

// A sweep run to its end goes into its record, the latest first.
void keep_sweep(slm_machine* m) {
  if (!m->recording || !m->replay) return;
  std::unique_ptr<kept_sweep> rec = std::move(m->recording);
  if (m->sn.failed || engineAborted() || rec->states.empty()) return;
  // Strips after the last state are never put back.
  rec->strips.resize(rec->states.back()->strips);
  // The list the noding reads stays where it is: the record moves whole.
  std::vector<std::unique_ptr<kept_sweep>>& kept = m->replay->sweeps;
  kept.insert(kept.begin(), std::move(rec));
  if (kept.size() > m->replay->kept) kept.pop_back();
}

// States a sweep saves over its input.
constexpr size_t kSavedStates = 24;

}  // namespace

slm_replay* slmReplayCreate(size_t sweeps_kept, size_t fewest_segments) {
  slm_replay* r = new slm_replay();
  r->kept = std::max<size_t>(sweeps_kept, 1);
  r->fewest = fewest_segments;
  return r;
}

void slmReplayFree(slm_replay* r) { delete r; }

slm_machine* slmCreateKept(int layers, slm_source* source, slm_replay* r) {
  slm_machine* m = slmCreate(nullptr, nullptr, layers, source);
  snapper& sn = m->sn;
  auto rec = std::make_unique<kept_sweep>();
  rec->layers = m->layers;
  // The input read whole, in the order the noding takes it, then handed
  // to the noding as one list.
  stream* from = nullptr;
  while (sn.peek(from)) {
    rec->input.push_back(from->pending[from->taken]);
    ++from->taken;
  }
  // An input out of order fails the sweep at its first strip.
  if (sn.failed) return m;
  rec->input.shrink_to_fit();
  sn.streams.clear();
  stream whole;
  whole.list = &rec->input;
  sn.streams.push_back(whole);
  if (!r || rec->input.size() < r->fewest) {
    // Too small to keep: swept from the start.
    sn.handed.swap(rec->input);
    sn.streams[0].list = &sn.handed;
    return m;
  }
  m->replay = r;
  m->recording = std::move(rec);
  const std::vector<in_seg>& input = m->recording->input;
  // The kept sweep whose input leads with the longest part of this one's,
  // and its latest state that this input leads to as well.
  const kept_sweep* best = nullptr;
  const sweep_state* state = nullptr;
  size_t best_same = 0;
  for (const std::unique_ptr<kept_sweep>& k : r->sweeps) {
    if (k->layers != m->layers) continue;
    const size_t n = std::min(k->input.size(), input.size());
    size_t same = 0;
    while (same < n && same_input(k->input[same], input[same])) ++same;
    if (same <= best_same) continue;
    const sweep_state* usable = nullptr;
    // A state is saved before the noding has seen the end of the input (a
    // strip that reads to the end nodes everything left), so it holds for
    // every input leading with the segments read up to it.
    for (const std::shared_ptr<const sweep_state>& c : k->states) {
      if (c->read > same) break;
      usable = c.get();
    }
    if (!usable) continue;
    best = k.get();
    best_same = same;
    state = usable;
  }
  m->save_every = std::max<size_t>(input.size() / kSavedStates, 1);
  m->next_save = m->save_every;
  if (state) {
    restore_state(m, *best, *state);
    for (const std::shared_ptr<const sweep_state>& c : best->states) {
      m->recording->states.push_back(c);
      if (c.get() == state) break;
    }
    m->next_save = state->read + m->save_every;
  }
  return m;
}

int slmNextScan(slm_machine* m) {
  if (m->done) return SLM_END;
  for (slm_edge* e = m->changed; e;) {
    slm_edge* next = e->next_changed;
    e->next_changed = e->prev_changed = nullptr;
    e = next;
  }
  m->changed = nullptr;
  for (slm_edge* e : m->ended) {
    if (m->remove) m->remove(e, m);
    m->give_edge(e);
  }
  m->ended.clear();
  m->cur_verticals.clear();

  // The next scan position: where a known piece starts or an edge ends,
  // once the noding has passed it.
  long long X;
  for (;;) {
    X = m->waiting.least_x();
    if (!m->ends.empty()) X = std::min<long long>(X, m->ends.least_x());
    if (X < m->sn.frontier) break;
    if (m->sn.done) break;
    // Before the first scan the noding's state is all there is.
    const bool noding_ahead = m->recording && m->cur_x == INT_MIN;
    if (noding_ahead && m->sn.started && m->sn.streams[0].at >= m->next_save) save_state(m);
    if (!m->sn.run_strip(m->batch)) {
      m->done = true;
      return SLM_END;
    }
    if (noding_ahead) {
      m->recording->strips.push_back(std::make_shared<const std::vector<frag>>(m->batch));
    }
    m->waiting.add(m->batch);
  }
  if (X == LLONG_MAX) {
    m->done = true;
    keep_sweep(m);
    return SLM_END;
  }
  m->cur_x = static_cast<int>(X);

  // The pieces starting here; pieces lying on each other combine and their
  // contributions add up.
  m->here.clear();
  m->waiting.take(X, m->here);
  m->starters.clear();
  for (size_t k = 0; k < m->here.size();) {
    size_t j = k;
    const frag& f = m->here[k];
    if (f.ax == f.bx) {
      while (j < m->here.size() && same_place(m->here[j], f)) ++j;
      slm_vertical v{};
      v.x = f.ax;
      v.ylo = f.ay;
      v.yhi = f.by;
      m->cur_verticals.push_back(v);
    } else {
      // A fresh edge's contributions are zero: the pieces add theirs in.
      slm_edge* e = m->take_edge();
      for (; j < m->here.size() && same_place(m->here[j], f); ++j) {
        const frag& g = m->here[j];
        if (g.layer >= 0 && g.layer < m->layers) e->contrib[g.layer] = static_cast<int16_t>(e->contrib[g.layer] + g.value);
      }
      e->x1 = f.ax;
      e->y1 = f.ay;
      e->x2 = f.bx;
      e->y2 = f.by;
      e->slope = (static_cast<double>(e->y2) - e->y1) / (static_cast<double>(e->x2) - e->x1);
      e->ry = e->y1;
      e->serial = m->next_serial++;
      m->starters.push_back(e);
    }
    k = j;
  }

  // Edges ending here leave the line; they stay visible for this position.
  m->enders.clear();
  while (!m->ends.empty() && m->ends.least_x() == X) {
    slm_edge* e = m->ends.pop();
    e->ending = true;
    e->ry = e->y2;
    m->enders.push_back(e);
    m->ended.push_back(e);
  }
  // Where one edge ends and one starts at a point that no other edge
  // meets, the new edge takes the old one's place in the line; elsewhere
  // the ending edges leave and the new ones are inserted.  Edges meeting at
  // a point lie side by side in the line (the noding split every other
  // edge there), so the new ones at a point go where the old ones were, or
  // beside the first of them inserted: each is placed from a hint, with two
  // comparisons rather than a descent of the tree.
  std::sort(m->enders.begin(), m->enders.end(), [](const slm_edge* a, const slm_edge* b) {
    if (a->y2 != b->y2) return a->y2 > b->y2;
    return a->slope < b->slope;
  });
  auto& en = m->enders;
  auto& st = m->starters;  // top to bottom
  std::sort(st.begin(), st.end(), slm_order{m});
  // Vertical pieces: the counts on their left, from the edges before x.
  beside_verticals(m, en, [](const slm_edge* e) { return e->y2; }, &slm_vertical::left);
  for (slm_edge* e : en) {
    for (int l = 0; l < m->layers; ++l) {
      e->count[l] = static_cast<int16_t>(e->count[l] - e->contrib[l]);
      e->contrib[l] = 0;
    }
  }
  auto& places = m->places;
  places.clear();
  const auto line_end = m->active.end();
  size_t ei = 0, si = 0;
  while (si < st.size()) {
    const int32_t ys = st[si]->y1;
    while (ei < en.size() && en[ei]->y2 > ys) ++ei;
    size_t ej = ei, sj = si;
    while (ej < en.size() && en[ej]->y2 == ys) ++ej;
    while (sj < st.size() && st[sj]->y1 == ys) ++sj;
    if (ej - ei == 1 && sj - si == 1) {
      // Nothing else lies at that point, so the new edge orders exactly
      // where the old one did: it takes over the old one's tree node,
      // which leaves the tree's shape as it is.
      slm_edge* e = en[ei];
      slm_edge* n = st[si];
      const_cast<slm_edge*&>(*e->pos) = n;
      n->pos = e->pos;
      n->in_set = true;
      e->in_set = false;
    } else {
      // The first edge below the ones ending here that stays in the line.
      auto below = line_end;
      if (ej > ei) {
        below = std::next(en[ei]->pos);
        while (below != line_end && (*below)->ending) ++below;
      }
      places.push_back({si, sj, below, ej > ei});
    }
    ei = ej;
    si = sj;
  }
  for (slm_edge* e : en) {
    if (e->in_set) m->active.erase(e->pos);
    e->in_set = false;
  }
  for (const slm_machine::place& p : places) {
    size_t k = p.from;
    slm_active_set::iterator below = p.below;
    if (!p.known) {
      below = std::next(st[k]->pos = m->active.insert(st[k]).first);
      st[k++]->in_set = true;
    }
    for (; k < p.to; ++k) {
      st[k]->pos = m->active.insert(below, st[k]);
      st[k]->in_set = true;
    }
  }
  for (slm_edge* e : st) {
    m->ends.push(e);
  }
  for (slm_edge* e : st) {
    const slm_edge* above = e->pos == m->active.begin() ? nullptr : *std::prev(e->pos);
    for (int l = 0; l < m->layers; ++l) e->count[l] = static_cast<int16_t>((above ? above->count[l] : 0) + e->contrib[l]);
  }
  beside_verticals(m, st, [](const slm_edge* e) { return e->y1; }, &slm_vertical::right);

  // The changed list, top to bottom: at one height the ending edges first.
  slm_edge* tail = nullptr;
  size_t a = 0, b = 0;
  const auto& enders = m->enders;
  const auto& starters = m->starters;
  while (a < enders.size() || b < starters.size()) {
    slm_edge* e;
    if (b >= starters.size() || (a < enders.size() && enders[a]->y2 >= starters[b]->y1))
      e = enders[a++];
    else
      e = starters[b++];
    e->prev_changed = tail;
    e->next_changed = nullptr;
    if (tail)
      tail->next_changed = e;
    else
      m->changed = e;
    tail = e;
  }
  return m->cur_x;
}
