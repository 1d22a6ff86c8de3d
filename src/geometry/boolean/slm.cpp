#include "geometry/boolean/slm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "geometry/boolean/eman.h"
#include "geometry/boolean/sla.h"
#include "lang/core/kw.h"
#include "verify/drc_services.h"

using i128 = __int128;

struct slm_machine {
  slm_remove_fn remove = nullptr;
  slm_combine_fn combine = nullptr;
  int layers = 1;
  slm_source* source = nullptr;
  bool loaded = false;
  bool done = false;
  int cur_x = INT_MIN;
  std::vector<slm_edge> store;
  std::vector<slm_edge*> by_start, by_end;
  size_t si = 0, ei = 0;
  std::vector<slm_segment> verticals;  // noded vertical pieces, sorted by x
  size_t vi = 0;
  std::vector<int32_t> xs;
  size_t xi = 0;
  slm_active_set active;
  slm_edge* changed = nullptr;
  std::vector<slm_edge*> ended;
  std::vector<slm_vertical> cur_verticals;
  explicit slm_machine() : active(slm_order{this}) {}
};

namespace {

inline i128 y_num(const slm_edge* e, long long x) {
  return static_cast<i128>(e->y1) * (e->x2 - e->x1) + static_cast<i128>(e->y2 - e->y1) * (x - e->x1);
}
inline long long y_den(const slm_edge* e) { return static_cast<long long>(e->x2) - e->x1; }

}  // namespace

bool slm_order::operator()(const slm_edge* a, const slm_edge* b) const {
  if (a == b) return false;
  long long x = m->cur_x;
  i128 l = y_num(a, x) * y_den(b), r = y_num(b, x) * y_den(a);
  if (l != r) return l > r;
  i128 sa = static_cast<i128>(a->y2 - a->y1) * (b->x2 - b->x1);
  i128 sb = static_cast<i128>(b->y2 - b->y1) * (a->x2 - a->x1);
  if (sa != sb) return sa > sb;
  return a->serial < b->serial;
}
bool slm_order::operator()(const slm_edge* a, const probe& p) const {
  return y_num(a, m->cur_x) * p.den > static_cast<i128>(p.num) * y_den(a);
}
bool slm_order::operator()(const probe& p, const slm_edge* a) const {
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
  return e->y1 + static_cast<double>(e->y2 - e->y1) * (static_cast<double>(x) - e->x1) / (e->x2 - e->x1);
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

// -- noding ----------------------------------------------------------------------

namespace {

struct pt {
  long long x, y;
  bool operator<(const pt& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const pt& o) const { return x == o.x && y == o.y; }
};

struct nseg {
  pt a, b;
  int src;  // index of its contributions, -1 for a vertical piece
};

inline i128 orient(const pt& a, const pt& b, const pt& c) {
  return static_cast<i128>(b.x - a.x) * (c.y - a.y) - static_cast<i128>(b.y - a.y) * (c.x - a.x);
}

// floor(n / d) for d > 0.
inline i128 floor_div(i128 n, i128 d) {
  i128 q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}

struct grid {
  long long x0 = 0, y0 = 0, g = 1, nx = 1, ny = 1;
  std::vector<int> start, items;

  long long cx(long long x) const { return std::clamp((x - x0) / g, 0LL, nx - 1); }
  long long cy(long long y) const { return std::clamp((y - y0) / g, 0LL, ny - 1); }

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
        long long u0 = std::max(xa, x0 + c * g), u1 = std::min(xb, x0 + (c + 1) * g - 1);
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
};

void setup_grid(grid& G, const std::vector<nseg>& segs) {
  long long xmin = LLONG_MAX, xmax = LLONG_MIN, ymin = LLONG_MAX, ymax = LLONG_MIN;
  for (const nseg& s : segs)
    for (const pt& p : {s.a, s.b}) {
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  double W = static_cast<double>(xmax - xmin + 1), H = static_cast<double>(ymax - ymin + 1);
  double n = static_cast<double>(segs.size()) + 1;
  long long g = std::max(1LL, static_cast<long long>(std::ceil(std::sqrt(W * H / (2 * n)))));
  for (;;) {
    long long nx = (xmax - xmin) / g + 1, ny = (ymax - ymin) / g + 1;
    if (static_cast<double>(nx) * ny <= 4 * n + 64) {
      G.nx = nx;
      G.ny = ny;
      break;
    }
    g *= 2;
  }
  G.x0 = xmin - 1;
  G.y0 = ymin - 1;
  G.g = g;
  G.nx = (xmax + 2 - G.x0) / g + 1;
  G.ny = (ymax + 2 - G.y0) / g + 1;
}

template <class Each>
void fill_grid(grid& G, size_t count, Each each) {
  std::vector<int> cnt(static_cast<size_t>(G.nx * G.ny) + 1, 0);
  for (size_t i = 0; i < count; ++i) each(i, [&](size_t c) { ++cnt[c + 1]; });
  for (size_t c = 1; c < cnt.size(); ++c) cnt[c] += cnt[c - 1];
  G.start = cnt;
  G.items.assign(cnt.back(), 0);
  std::vector<int> fill(cnt.begin(), cnt.end() - 1);
  for (size_t i = 0; i < count; ++i) each(i, [&](size_t c) { G.items[fill[c]++] = static_cast<int>(i); });
}

struct frac {
  i128 n, d;  // d > 0
};
inline int fcmp(const frac& a, const frac& b) {
  i128 l = a.n * b.d, r = b.n * a.d;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// Whether the segment meets the half-open unit square centred on h.
bool hits_pixel(const pt& a, const pt& b, const pt& h) {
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
    if (D == 0) return L <= A && A < R;
    if (D > 0) {
      raise({L - A, D}, false);
      lower({R - A, D}, true);
    } else {
      lower({A - L, -D}, false);
      raise({A - R, -D}, true);
    }
    return true;
  };
  if (!apply(2 * a.x, 2 * (b.x - a.x), 2 * h.x - 1, 2 * h.x + 1)) return false;
  if (!apply(2 * a.y, 2 * (b.y - a.y), 2 * h.y - 1, 2 * h.y + 1)) return false;
  int c = fcmp(lo, hi);
  return c < 0 || (c == 0 && !lo_open && !hi_open);
}

struct fragment {
  pt a, b;  // a left of b (or below, for a vertical piece)
  int src;
};

// Nodes the segments: every crossing and every vertex becomes a hot unit
// square, and every segment is bent through the centre of each hot square it
// meets.  The pieces then meet only at their ends or lie on each other.
std::vector<fragment> snap_round(const std::vector<nseg>& segs) {
  std::vector<fragment> out;
  if (segs.empty()) return out;
  grid G;
  setup_grid(G, segs);
  fill_grid(G, segs.size(), [&](size_t i, auto add) { G.along(segs[i].a, segs[i].b, 0, add); });

  std::vector<pt> hot;
  hot.reserve(segs.size() * 2);
  for (const nseg& s : segs) {
    hot.push_back(s.a);
    hot.push_back(s.b);
  }
  for (size_t c = 0; c + 1 < G.start.size(); ++c) {
    for (int i = G.start[c]; i < G.start[c + 1]; ++i) {
      const nseg& p = segs[G.items[i]];
      long long pxl = std::min(p.a.x, p.b.x), pxh = std::max(p.a.x, p.b.x);
      long long pyl = std::min(p.a.y, p.b.y), pyh = std::max(p.a.y, p.b.y);
      for (int j = i + 1; j < G.start[c + 1]; ++j) {
        const nseg& q = segs[G.items[j]];
        if (std::max(q.a.x, q.b.x) < pxl || std::min(q.a.x, q.b.x) > pxh || std::max(q.a.y, q.b.y) < pyl ||
            std::min(q.a.y, q.b.y) > pyh)
          continue;
        i128 d1 = orient(q.a, q.b, p.a), d2 = orient(q.a, q.b, p.b);
        if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0))) continue;
        i128 d3 = orient(p.a, p.b, q.a), d4 = orient(p.a, p.b, q.b);
        if (!((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) continue;
        i128 den = d1 - d2;
        i128 nx = static_cast<i128>(p.a.x) * den + static_cast<i128>(p.b.x - p.a.x) * d1;
        i128 ny = static_cast<i128>(p.a.y) * den + static_cast<i128>(p.b.y - p.a.y) * d1;
        if (den < 0) {
          den = -den;
          nx = -nx;
          ny = -ny;
        }
        hot.push_back({static_cast<long long>(floor_div(2 * nx + den, 2 * den)),
                       static_cast<long long>(floor_div(2 * ny + den, 2 * den))});
      }
    }
    if ((c & 1023) == 0 && engineAborted()) return out;
  }
  std::sort(hot.begin(), hot.end());
  hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
  grid H = G;
  fill_grid(H, hot.size(), [&](size_t i, auto add) { add(static_cast<size_t>(H.cx(hot[i].x) * H.ny + H.cy(hot[i].y))); });

  std::vector<pt> on;
  std::vector<fragment> raw;
  raw.reserve(segs.size() * 2);
  for (const nseg& s : segs) {
    on.clear();
    H.along(s.a, s.b, 1, [&](size_t c) {
      for (int k = H.start[c]; k < H.start[c + 1]; ++k) {
        const pt& h = hot[H.items[k]];
        if (hits_pixel(s.a, s.b, h)) on.push_back(h);
      }
    });
    long long sx = s.b.x >= s.a.x ? 1 : -1, sy = s.b.y >= s.a.y ? 1 : -1;
    std::sort(on.begin(), on.end(), [&](const pt& u, const pt& v) {
      if (u.x != v.x) return u.x * sx < v.x * sx;
      return u.y * sy < v.y * sy;
    });
    on.erase(std::unique(on.begin(), on.end()), on.end());
    for (size_t k = 0; k + 1 < on.size(); ++k) raw.push_back({on[k], on[k + 1], s.src});
  }

  // A piece may pass exactly through a vertex it was not bent to: split it there.
  std::vector<std::pair<pt, pt>> parts;
  for (fragment& f : raw) {
    on.clear();
    on.push_back(f.a);
    on.push_back(f.b);
    H.along(f.a, f.b, 0, [&](size_t c) {
      for (int k = H.start[c]; k < H.start[c + 1]; ++k) {
        const pt& h = hot[H.items[k]];
        if (h == f.a || h == f.b) continue;
        if (h.x < std::min(f.a.x, f.b.x) || h.x > std::max(f.a.x, f.b.x) || h.y < std::min(f.a.y, f.b.y) ||
            h.y > std::max(f.a.y, f.b.y))
          continue;
        if (orient(f.a, f.b, h) == 0) on.push_back(h);
      }
    });
    if (on.size() > 2) {
      long long sx = f.b.x >= f.a.x ? 1 : -1, sy = f.b.y >= f.a.y ? 1 : -1;
      std::sort(on.begin(), on.end(), [&](const pt& u, const pt& v) {
        if (u.x != v.x) return u.x * sx < v.x * sx;
        return u.y * sy < v.y * sy;
      });
      on.erase(std::unique(on.begin(), on.end()), on.end());
    }
    for (size_t k = 0; k + 1 < on.size(); ++k) {
      pt a = on[k], b = on[k + 1];
      if (a == b) continue;
      bool swap = a.x > b.x || (a.x == b.x && a.y > b.y);
      if (swap) std::swap(a, b);
      out.push_back({a, b, f.src});
    }
  }
  return out;
}

// Vertical sides: on each x where input edges end or start, the stretches
// where some layer's count changes across the line.
void add_vertical_sides(const std::vector<slm_segment>& in, int layers, std::vector<nseg>& segs) {
  struct endpoint {
    int32_t x, y;
    int idx;
    int sign;
  };
  std::vector<endpoint> ends;
  ends.reserve(in.size() * 2);
  for (size_t i = 0; i < in.size(); ++i) {
    ends.push_back({in[i].x1, in[i].y1, static_cast<int>(i), 1});
    ends.push_back({in[i].x2, in[i].y2, static_cast<int>(i), -1});
  }
  std::sort(ends.begin(), ends.end(), [](const endpoint& a, const endpoint& b) {
    return a.x != b.x ? a.x < b.x : a.y > b.y;
  });
  int delta[SLM_MAX_LAYERS];
  size_t i = 0;
  while (i < ends.size()) {
    size_t j = i;
    while (j < ends.size() && ends[j].x == ends[i].x) ++j;
    std::memset(delta, 0, sizeof delta);
    size_t k = i;
    long long open_from = LLONG_MIN;
    while (k < j) {
      int32_t y = ends[k].y;
      while (k < j && ends[k].y == y) {
        const slm_segment& s = in[ends[k].idx];
        for (int l = 0; l < layers; ++l) delta[l] += ends[k].sign * s.contrib[l];
        ++k;
      }
      bool any = false;
      for (int l = 0; l < layers; ++l) any |= delta[l] != 0;
      if (any && open_from == LLONG_MIN) open_from = y;
      if (!any && open_from != LLONG_MIN) {
        if (open_from != y) segs.push_back({{ends[i].x, y}, {ends[i].x, open_from}, -1});
        open_from = LLONG_MIN;
      }
    }
    i = j;
  }
}

}  // namespace

// -- the machine -----------------------------------------------------------------

slm_machine* slmCreate(slm_remove_fn remove, slm_combine_fn combine, int layers, slm_source* source) {
  slm_machine* m = new slm_machine();
  m->remove = remove;
  m->combine = combine;
  m->layers = std::clamp(layers, 1, SLM_MAX_LAYERS);
  m->source = source;
  return m;
}

void slmFree(slm_machine* m) { delete m; }

slm_edge* slmChanged(slm_machine* m) { return m->changed; }
const std::vector<slm_vertical>& slmVerticals(slm_machine* m) { return m->cur_verticals; }
int slmLayerCount(const slm_machine* m) { return m->layers; }

namespace {

void out_of_sequence(const char* text) {
  kwWarn("%s", text);
  kwFlushWarning();
  kwPrintStackTrace();
  engineAbort();
}

bool load(slm_machine* m) {
  std::vector<slm_segment> in = std::move(m->source->extra);
  m->source->extra.clear();
  for (size_t li = 0; li < m->source->layers.size(); ++li) {
    eman_layer* layer = m->source->layers[li];
    int idx = m->source->indexes[li];
    if (idx >= m->layers) continue;
    emanRewind(layer, 0);
    int32_t last_x = INT_MIN;
    while (const eman_edge* e = emanRead(layer)) {
      if (e->x1 < last_x) {
        out_of_sequence("Edge input is out of sequnce\n");
        return false;
      }
      last_x = e->x1;
      if (e->x1 == e->x2) continue;
      slm_segment s{};
      if (e->type <= EMAN_CON) {
        s.x1 = e->x1;
        s.y1 = e->y1;
        s.x2 = e->x2;
        s.y2 = e->y2;
        s.contrib[idx] = e->type == EMAN_BOT ? -1 : 1;
        in.push_back(s);
      } else {
        int sign = e->type <= EMAN_RBV ? 1 : -1;
        s.x1 = e->x1;
        s.x2 = e->x2;
        s.y1 = s.y2 = e->y1;
        s.contrib[idx] = static_cast<int16_t>(sign);
        in.push_back(s);
        s.y1 = s.y2 = e->y2;
        s.contrib[idx] = static_cast<int16_t>(-sign);
        in.push_back(s);
      }
    }
    if (engineAborted()) return false;
  }
  for (slm_segment& s : in) {
    if (s.x1 > s.x2) {
      std::swap(s.x1, s.x2);
      std::swap(s.y1, s.y2);
      for (int l = 0; l < SLM_MAX_LAYERS; ++l) s.contrib[l] = -s.contrib[l];
    }
  }
  std::vector<nseg> segs;
  segs.reserve(in.size() * 2);
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].x1 == in[i].x2) continue;
    segs.push_back({{in[i].x1, in[i].y1}, {in[i].x2, in[i].y2}, static_cast<int>(i)});
  }
  add_vertical_sides(in, m->layers, segs);
  std::vector<fragment> frags = snap_round(segs);
  if (engineAborted()) return false;
  std::sort(frags.begin(), frags.end(), [](const fragment& u, const fragment& v) {
    if (!(u.a == v.a)) return u.a < v.a;
    return u.b < v.b;
  });
  // Pieces lying on each other combine; their contributions add up.
  m->store.reserve(frags.size());
  size_t k = 0;
  while (k < frags.size()) {
    size_t j = k;
    int sum[SLM_MAX_LAYERS] = {};
    while (j < frags.size() && frags[j].a == frags[k].a && frags[j].b == frags[k].b) {
      if (frags[j].src >= 0 && frags[j].a.x != frags[j].b.x)
        for (int l = 0; l < m->layers; ++l) sum[l] += in[frags[j].src].contrib[l];
      ++j;
    }
    const fragment& f = frags[k];
    if (f.a.x == f.b.x) {
      slm_segment v{};
      v.x1 = v.x2 = static_cast<int32_t>(f.a.x);
      v.y1 = static_cast<int32_t>(f.a.y);
      v.y2 = static_cast<int32_t>(f.b.y);
      m->verticals.push_back(v);
    } else {
      slm_edge e;
      e.x1 = static_cast<int32_t>(f.a.x);
      e.y1 = static_cast<int32_t>(f.a.y);
      e.x2 = static_cast<int32_t>(f.b.x);
      e.y2 = static_cast<int32_t>(f.b.y);
      e.slope = static_cast<double>(e.y2 - e.y1) / (e.x2 - e.x1);
      e.ry = e.y1;
      e.serial = static_cast<int32_t>(m->store.size());
      for (int l = 0; l < m->layers; ++l) e.contrib[l] = static_cast<int16_t>(sum[l]);
      m->store.push_back(e);
    }
    k = j;
  }
  for (slm_edge& e : m->store) {
    m->by_start.push_back(&e);
    m->by_end.push_back(&e);
    m->xs.push_back(e.x1);
    m->xs.push_back(e.x2);
  }
  for (const slm_segment& v : m->verticals) m->xs.push_back(v.x1);
  std::stable_sort(m->by_end.begin(), m->by_end.end(), [](const slm_edge* a, const slm_edge* b) { return a->x2 < b->x2; });
  std::sort(m->xs.begin(), m->xs.end());
  m->xs.erase(std::unique(m->xs.begin(), m->xs.end()), m->xs.end());
  return true;
}

void counts_at(slm_machine* m, const slm_vertical& v, int16_t* out) {
  slm_order::probe p{static_cast<long long>(v.ylo) + v.yhi, 2};
  auto it = m->active.lower_bound(p);
  if (it == m->active.begin()) {
    std::memset(out, 0, sizeof(int16_t) * SLM_MAX_LAYERS);
    return;
  }
  std::memcpy(out, (*std::prev(it))->count, sizeof(int16_t) * SLM_MAX_LAYERS);
}

}  // namespace

int slmNextScan(slm_machine* m) {
  if (m->done) return SLM_END;
  if (!m->loaded) {
    m->loaded = true;
    if (!load(m)) {
      m->done = true;
      return SLM_END;
    }
  }
  for (slm_edge* e : m->ended)
    if (m->remove) m->remove(e, m);
  m->ended.clear();
  for (slm_edge* e = m->changed; e;) {
    slm_edge* next = e->next_changed;
    std::memcpy(e->prev_count, e->count, sizeof e->count);
    std::memcpy(e->prev_contrib, e->contrib, sizeof e->contrib);
    e->prev_ry = e->ry;
    e->next_changed = e->prev_changed = nullptr;
    e = next;
  }
  m->changed = nullptr;
  m->cur_verticals.clear();
  if (m->xi >= m->xs.size()) {
    m->done = true;
    return SLM_END;
  }
  int X = m->xs[m->xi++];
  m->cur_x = X;

  // Vertical pieces: the counts on their left, from the edges before x.
  while (m->vi < m->verticals.size() && m->verticals[m->vi].x1 == X) {
    const slm_segment& s = m->verticals[m->vi++];
    slm_vertical v{};
    v.x = X;
    v.ylo = s.y1;
    v.yhi = s.y2;
    counts_at(m, v, v.left);
    m->cur_verticals.push_back(v);
  }
  // Edges ending here leave the line; they stay visible for this position.
  std::vector<slm_edge*> enders, starters;
  while (m->ei < m->by_end.size() && m->by_end[m->ei]->x2 == X) {
    slm_edge* e = m->by_end[m->ei++];
    for (int l = 0; l < m->layers; ++l) {
      e->count[l] = static_cast<int16_t>(e->count[l] - e->contrib[l]);
      e->contrib[l] = 0;
    }
    e->ending = true;
    e->ry = e->y2;
    if (e->in_set) m->active.erase(e->pos);
    e->in_set = false;
    enders.push_back(e);
    m->ended.push_back(e);
  }
  while (m->si < m->by_start.size() && m->by_start[m->si]->x1 == X) {
    slm_edge* e = m->by_start[m->si++];
    e->pos = m->active.insert(e).first;
    e->in_set = true;
    starters.push_back(e);
  }
  std::sort(starters.begin(), starters.end(), slm_order{m});
  for (slm_edge* e : starters) {
    const slm_edge* above = e->pos == m->active.begin() ? nullptr : *std::prev(e->pos);
    for (int l = 0; l < m->layers; ++l) e->count[l] = static_cast<int16_t>((above ? above->count[l] : 0) + e->contrib[l]);
  }
  for (slm_vertical& v : m->cur_verticals) counts_at(m, v, v.right);

  // The changed list, top to bottom: at one height the ending edges first.
  std::sort(enders.begin(), enders.end(), [](const slm_edge* a, const slm_edge* b) {
    if (a->y2 != b->y2) return a->y2 > b->y2;
    return a->slope < b->slope;
  });
  slm_edge* tail = nullptr;
  size_t a = 0, b = 0;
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
  return X;
}
