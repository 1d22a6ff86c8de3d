#include "geometry/pour_refill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <numeric>

#include "geometry/boolean/lameld.h"
#include "geometry/boolean/sla.h"
#include "geometry/boolean/slm.h"

namespace {

// Sides of the polygon standing for a round end; its sides touch the circle
// from outside, so the polygon holds the whole disc.
constexpr int kRoundSides = 16;

// The directions of the corners, worked out once: a refill grows tens of
// thousands of round ends, and their cosines and sines were most of it.
struct corner_directions {
  double cos_half_side;  // of half the angle a side spans
  double cos[kRoundSides], sin[kRoundSides];
  corner_directions() {
    const double pi = std::acos(-1.0);
    cos_half_side = std::cos(pi / kRoundSides);
    for (int i = 0; i < kRoundSides; ++i) {
      const double t = (2 * i + 1) * pi / kRoundSides;
      cos[i] = std::cos(t);
      sin[i] = std::sin(t);
    }
  }
};

// The corners of a polygon of kRoundSides sides around a disc of radius r,
// each rounded away from the centre.
void round_corners(sla_point c, double r, std::vector<sla_point>& out) {
  static const corner_directions dir;
  const double corner = r / dir.cos_half_side + 1.0;
  for (int i = 0; i < kRoundSides; ++i) {
    const double dx = corner * dir.cos[i], dy = corner * dir.sin[i];
    const double x = dx >= 0 ? std::ceil(c.x + dx) : std::floor(c.x + dx);
    const double y = dy >= 0 ? std::ceil(c.y + dy) : std::floor(c.y + dy);
    out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
}

int64_t cross(sla_point o, sla_point a, sla_point b) {
  return (static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.y) - o.y) -
         (static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.x) - o.x);
}

// The convex hull, counter-clockwise.
sla_ring convex_hull(std::vector<sla_point> pts) {
  std::sort(pts.begin(), pts.end(), [](sla_point p, sla_point q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  pts.erase(std::unique(pts.begin(), pts.end(), [](sla_point p, sla_point q) { return p.x == q.x && p.y == q.y; }),
            pts.end());
  if (pts.size() < 3) return sla_ring(pts.begin(), pts.end());
  sla_ring hull(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

// A segment with round ends of radius r.
sla_ring round_segment(sla_point a, sla_point b, double r) {
  std::vector<sla_point> pts;
  pts.reserve(2 * kRoundSides);
  round_corners(a, r, pts);
  if (a.x != b.x || a.y != b.y) round_corners(b, r, pts);
  return convex_hull(std::move(pts));
}

struct box {
  int32_t xlo, ylo, xhi, yhi;
};

box ring_box(const sla_ring& r) {
  box b{r[0].x, r[0].y, r[0].x, r[0].y};
  for (sla_point p : r) {
    b.xlo = std::min(b.xlo, p.x);
    b.ylo = std::min(b.ylo, p.y);
    b.xhi = std::max(b.xhi, p.x);
    b.yhi = std::max(b.yhi, p.y);
  }
  return b;
}

bool boxes_meet(const box& a, const box& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

bool on_segment(sla_point p, sla_point q, sla_point r) {
  return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
         r.y <= std::max(p.y, q.y);
}

// Whether the closed segments pq and rs have a point in common.
bool segments_meet(sla_point p, sla_point q, sla_point r, sla_point s) {
  const int d1 = sign(cross(r, s, p)), d2 = sign(cross(r, s, q));
  const int d3 = sign(cross(p, q, r)), d4 = sign(cross(p, q, s));
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && on_segment(r, s, p)) || (d2 == 0 && on_segment(r, s, q)) ||
         (d3 == 0 && on_segment(p, q, r)) || (d4 == 0 && on_segment(p, q, s));
}

bool vertex_in(const sla_ring& a, const sla_ring& b) {
  if (b.size() < 3) return false;
  for (sla_point p : a)
    if (pointInPolygon(p, static_cast<int>(b.size()), b.data()) != 0) return true;
  return false;
}

int find_root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

pour_copper pour_copper::polygon(sla_ring r, int32_t clearance) {
  pour_copper c;
  c.form = kind::polygon;
  c.ring = std::move(r);
  c.clearance = clearance;
  return c;
}

pour_copper pour_copper::segment(sla_point a, sla_point b, int32_t radius, int32_t clearance) {
  pour_copper c;
  c.form = kind::segment;
  c.a = a;
  c.b = b;
  c.radius = radius;
  c.clearance = clearance;
  return c;
}

pour_copper pour_copper::disc(sla_point c, int32_t radius, int32_t clearance) {
  return segment(c, c, radius, clearance);
}

void grown_copper_rings(const pour_copper& copper, int32_t grow, std::vector<sla_ring>& out) {
  if (copper.form == pour_copper::kind::segment) {
    const double r = static_cast<double>(copper.radius) + grow;
    if (r > 0) out.push_back(round_segment(copper.a, copper.b, r));
    else out.push_back({copper.a, copper.b});
    return;
  }
  const sla_ring& ring = copper.ring;
  if (ring.empty()) return;
  out.push_back(ring);
  if (grow <= 0) return;
  // What lies within `grow` of the polygon and outside it lies within
  // `grow` of one of its sides.
  for (size_t i = 0; i < ring.size(); ++i) out.push_back(round_segment(ring[i], ring[(i + 1) % ring.size()], grow));
}

bool rings_meet(const sla_ring& a, const sla_ring& b) {
  if (a.empty() || b.empty()) return false;
  if (!boxes_meet(ring_box(a), ring_box(b))) return false;
  if (vertex_in(a, b) || vertex_in(b, a)) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    const sla_point p = a[i], q = a[(i + 1) % a.size()];
    for (size_t j = 0; j < b.size(); ++j)
      if (segments_meet(p, q, b[j], b[(j + 1) % b.size()])) return true;
  }
  return false;
}

ring_meet_index::ring_meet_index(const sla_ring& ring) : ring_(ring) {
  if (ring.empty()) return;
  const box b = ring_box(ring);
  xlo_ = b.xlo, ylo_ = b.ylo, xhi_ = b.xhi, yhi_ = b.yhi;
  // About eight edges a band on a ring spread evenly over its height.
  const int64_t height = static_cast<int64_t>(yhi_) - ylo_ + 1;
  const int64_t bands = std::clamp<int64_t>(static_cast<int64_t>(ring.size()) / 8, 1, height);
  band_ = (height + bands - 1) / bands;
  const size_t n = ring.size(), count = band_of(yhi_) + 1;
  start_.assign(count + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const sla_point p = ring[i], q = ring[(i + 1) % n];
      const size_t lo = band_of(std::min(p.y, q.y)), hi = band_of(std::max(p.y, q.y));
      for (size_t k = lo; k <= hi; ++k) {
        if (pass == 0) ++start_[k + 1];
        else edges_[static_cast<size_t>(start_[k]++)] = static_cast<int>(i);
      }
    }
    if (pass == 0) {
      for (size_t k = 1; k <= count; ++k) start_[k] += start_[k - 1];
      edges_.resize(static_cast<size_t>(start_[count]));
    } else {
      // The fill moved each start to the next band's: back one band.
      for (size_t k = count; k > 0; --k) start_[k] = start_[k - 1];
      start_[0] = 0;
    }
  }
}

size_t ring_meet_index::band_of(int32_t y) const {
  return static_cast<size_t>((static_cast<int64_t>(y) - ylo_) / band_);
}

// pointInPolygon over the edges of the point's band only: an edge whose
// height range misses the point's adds nothing there, and the others give
// the same boundary test and the same crossing steps in any order.
bool ring_meet_index::point_in(sla_point p) const {
  if (p.x < xlo_ || p.x > xhi_ || p.y < ylo_ || p.y > yhi_) return false;
  const size_t k = band_of(p.y), n = ring_.size();
  int sum = 0;
  for (int e = start_[k]; e < start_[k + 1]; ++e) {
    const size_t i = static_cast<size_t>(edges_[static_cast<size_t>(e)]);
    const sla_point a = ring_[i], b = ring_[(i + 1) % n];
    if (a.y == b.y) {
      if (p.y == a.y && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x)) return true;
      continue;
    }
    if (p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y)) continue;
    const double x = a.x + static_cast<double>(b.x - a.x) * (p.y - a.y) / static_cast<double>(b.y - a.y);
    if (std::fabs(x - p.x) <= 0.001) return true;
    if (p.x <= x) {
      const int step = (p.y == a.y || p.y == b.y) ? 1 : 2;
      sum += b.y > a.y ? step : -step;
    }
  }
  return sum != 0;
}

bool ring_meet_index::meets(const sla_ring& other) const {
  if (other.empty() || ring_.empty()) return false;
  const box ob = ring_box(other);
  if (!boxes_meet(ob, {xlo_, ylo_, xhi_, yhi_})) return false;
  for (sla_point p : other)
    if (point_in(p)) return true;
  // A point outside a ring's box lies outside the ring (a line left of it
  // crosses it upward as often as downward), so only this ring's vertices
  // within the other's box can lie in the other, and only its edges whose
  // boxes meet an edge's box can share a point with it.
  const size_t lo = band_of(std::max(ob.ylo, ylo_)), hi = band_of(std::min(ob.yhi, yhi_)), n = ring_.size();
  std::vector<int> near;
  for (size_t k = lo; k <= hi; ++k)
    for (int e = start_[k]; e < start_[k + 1]; ++e) near.push_back(edges_[static_cast<size_t>(e)]);
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  if (other.size() >= 3)
    for (int i : near) {
      const sla_point p = ring_[static_cast<size_t>(i)];
      if (p.x >= ob.xlo && p.x <= ob.xhi && p.y >= ob.ylo && p.y <= ob.yhi &&
          pointInPolygon(p, static_cast<int>(other.size()), other.data()) != 0)
        return true;
    }
  for (size_t j = 0; j < other.size(); ++j) {
    const sla_point p = other[j], q = other[(j + 1) % other.size()];
    const box eb{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    for (int i : near) {
      const sla_point r = ring_[static_cast<size_t>(i)], t = ring_[(static_cast<size_t>(i) + 1) % n];
      const box rb{std::min(r.x, t.x), std::min(r.y, t.y), std::max(r.x, t.x), std::max(r.y, t.y)};
      if (boxes_meet(eb, rb) && segments_meet(p, q, r, t)) return true;
    }
  }
  return false;
}

sla_ring convex_ring(std::vector<sla_point> points) { return convex_hull(std::move(points)); }

pour_cut cut_pour(const std::vector<sla_ring>& area, const std::vector<sla_ring>& windows,
                  const std::vector<pour_copper>& others, slm_replay* replay) {
  pour_cut result;
  // The whole area in one operation, so that no ring is cut at a vertex limit
  // and each result is one piece of copper.
  SlaAndNotOp op(SLA_MAX_VERTICES);
  bool any = false;
  box reach{0, 0, 0, 0};
  for (const sla_ring& r : area) {
    if (r.size() < 3) continue;
    const box b = ring_box(r);
    if (!any) reach = b;
    reach = {std::min(reach.xlo, b.xlo), std::min(reach.ylo, b.ylo), std::max(reach.xhi, b.xhi),
             std::max(reach.yhi, b.yhi)};
    any = true;
    op.addRing(r, 0);
  }
  if (!any) {
    result.ok = true;
    return result;
  }
  for (const sla_ring& w : windows)
    if (w.size() >= 3) op.addRing(w, 1);
  std::vector<sla_ring> grown;
  for (const pour_copper& c : others) {
    grown.clear();
    grown_copper_rings(c, c.clearance, grown);
    for (const sla_ring& g : grown)
      if (g.size() >= 3 && boxes_meet(ring_box(g), reach)) op.addRing(g, 1);
  }
  const la_replay_scope kept(replay);
  if (!op.perform()) return result;
  for (const SlaPolygon* p : op.results()) result.pieces.push_back(p->ring());
  result.ok = true;
  return result;
}

pour_refill_result keep_reached_pieces(const std::vector<sla_ring>& cut, bool cut_ok,
                                       const std::vector<pour_copper>& anchors) {
  pour_refill_result result;
  result.anchor_group.assign(anchors.size(), -1);
  if (!cut_ok) return result;
  // Pieces joined through own copper fall into one group; pieces that no own
  // copper reaches are dropped.
  std::vector<int> parent(cut.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<bool> reached(cut.size(), false);
  std::vector<int> anchor_piece(anchors.size(), -1);
  std::vector<sla_ring> grown;
  std::vector<box> cut_boxes;
  for (const sla_ring& r : cut) cut_boxes.push_back(ring_box(r));
  // A piece of many vertices (a pour over the whole board) is met by most
  // anchors: it is asked through an index of its edges.
  constexpr size_t kIndexFrom = 64;
  std::vector<std::unique_ptr<ring_meet_index>> indexed(cut.size());
  for (size_t k = 0; k < cut.size(); ++k)
    if (cut[k].size() >= kIndexFrom) indexed[k] = std::make_unique<ring_meet_index>(cut[k]);
  for (size_t i = 0; i < anchors.size(); ++i) {
    grown.clear();
    grown_copper_rings(anchors[i], 0, grown);
    for (const sla_ring& g : grown) {
      if (g.empty()) continue;
      const box gb = ring_box(g);
      for (size_t k = 0; k < cut.size(); ++k) {
        if (!boxes_meet(gb, cut_boxes[k])) continue;
        if (indexed[k] ? !indexed[k]->meets(g) : !rings_meet(g, cut[k])) continue;
        reached[k] = true;
        if (anchor_piece[i] < 0) anchor_piece[i] = static_cast<int>(k);
        else parent[find_root(parent, static_cast<int>(k))] = find_root(parent, anchor_piece[i]);
      }
    }
  }
  std::vector<int> group_of_root(cut.size(), -1);
  int groups = 0;
  for (size_t k = 0; k < cut.size(); ++k) {
    if (!reached[k]) continue;
    const int root = find_root(parent, static_cast<int>(k));
    if (group_of_root[root] < 0) group_of_root[root] = groups++;
    result.pieces.push_back(cut[k]);
    result.piece_group.push_back(group_of_root[root]);
  }
  for (size_t i = 0; i < anchors.size(); ++i)
    if (anchor_piece[i] >= 0) result.anchor_group[i] = group_of_root[find_root(parent, anchor_piece[i])];
  result.ok = true;
  return result;
}

pour_refill_result refill_pour(const std::vector<sla_ring>& area, const std::vector<sla_ring>& windows,
                               const std::vector<pour_copper>& others, const std::vector<pour_copper>& anchors) {
  const pour_cut cut = cut_pour(area, windows, others);
  return keep_reached_pieces(cut.pieces, cut.ok, anchors);
}

namespace {

void put_ring(const sla_ring& r, std::vector<int32_t>& key) {
  key.push_back(static_cast<int32_t>(r.size()));
  for (sla_point p : r) key.push_back(p.x), key.push_back(p.y);
}

void put_copper(const std::vector<pour_copper>& list, std::vector<int32_t>& key) {
  key.push_back(static_cast<int32_t>(list.size()));
  for (const pour_copper& c : list) {
    key.push_back(c.form == pour_copper::kind::polygon ? 0 : 1);
    key.push_back(c.clearance);
    if (c.form == pour_copper::kind::polygon) {
      put_ring(c.ring, key);
    } else {
      key.push_back(c.a.x), key.push_back(c.a.y), key.push_back(c.b.x), key.push_back(c.b.y);
      key.push_back(c.radius);
    }
  }
}

// Brings the entry whose key is `key` to the front; false when none has it.
template <class T>
bool bring_forward(std::list<T>& kept, const std::vector<int32_t>& key) {
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->key != key) continue;
    kept.splice(kept.begin(), kept, it);
    return true;
  }
  return false;
}

// Cuts kept to start from: a board's few pours, each over most of the
// board; smaller sweeps cost less than what keeping them takes.
constexpr size_t kSweepsKept = 2;
constexpr size_t kSweptFrom = 8192;

}  // namespace

pour_refill_result pour_refill_memory::refill(const std::vector<sla_ring>& area, const std::vector<pour_copper>& others,
                                              const std::vector<pour_copper>& anchors) {
  // The cut's inputs lead the key, so the cut is looked up by its prefix.
  std::vector<int32_t> key;
  key.push_back(static_cast<int32_t>(area.size()));
  for (const sla_ring& r : area) put_ring(r, key);
  put_copper(others, key);
  const size_t cut_length = key.size();
  put_copper(anchors, key);
  if (bring_forward(answers_, key)) return answers_.front().answer;
  std::vector<int32_t> cut_key(key.begin(), key.begin() + static_cast<long>(cut_length));
  if (!bring_forward(cuts_, cut_key)) {
    if (!sweeps_) sweeps_.reset(slmReplayCreate(kSweepsKept, kSweptFrom), slmReplayFree);
    cuts_.push_front({std::move(cut_key), cut_pour(area, {}, others, sweeps_.get())});
    if (cuts_.size() > cuts_kept_) cuts_.pop_back();
  }
  const pour_cut& cut = cuts_.front().cut;
  answers_.push_front({std::move(key), keep_reached_pieces(cut.pieces, cut.ok, anchors)});
  if (answers_.size() > answers_kept_) answers_.pop_back();
  return answers_.front().answer;
}
