/*
 * Lays parallel tracks over a box on each layer, cuts out what obstacles block, and turns the rest
 * into blocks covering the space that a flood from the border does not reach. The constructor
 * picks direction, pitch and origin and starts each track as one free stretch; mark and mark_area
 * shorten, split or drop stretches. The simplify step then floods, carves and merges, each step
 * reading the flags or blocks the one before left. Cuts must come before it, as they count
 * stretches as not yet queued. Stretches hold wire centre positions in design coordinates, while
 * blocks are relative to the box's low corner.
 */
#include "output/track_scan.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>
#include <map>
#include <utility>

#include "database/design.h"
#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/event_hooks.h"

namespace {

// Flags of a stretch; 0 means no flood has met it. Queued lasts only while its flood runs, then
// the whole connected group becomes reached or enclosed, and carve opens only the reached ones.
constexpr int kStretchQueued = 1, kStretchReached = 3, kStretchEnclosed = 2;

// Rounds to the nearest integer and lifts an odd result to the next even one: 7.4 gives 7, then 8.
// The floor of 2 also keeps the divisions by the pitch elsewhere from dividing by zero.
int32_t scan_pitch(double value) {
  int32_t p = static_cast<int32_t>(std::lround(value));
  if (p % 2) ++p;
  // A layer without width, clearance or grid still gets tracks apart.
  return std::max(p, 2);
}

// The rule value of the layer, else of the design.
int32_t scan_wire_width(const layer_typ* l) {
  if (l && l->layer_rule && l->layer_rule->width > 0) return l->layer_rule->width;
  return pcb_design_rule && pcb_design_rule->width > 0 ? pcb_design_rule->width : 0;
}
// A layer clearance of zero or less counts as unset and falls back to the design's, and a negative
// one there becomes 0. The scale is applied last, and a scale factor of 0 means unscaled.
int32_t scan_area_clearance(const layer_typ* l) {
  int32_t c = l && l->layer_rule ? l->layer_rule->clearance[RULE_WIRE][RULE_AREA] : 0;
  if (c <= 0) c = pcb_design_rule ? pcb_design_rule->clearance[RULE_WIRE][RULE_AREA] : 0;
  if (c < 0) c = 0;
  if (clearance_scale_factor != 0.0) c = static_cast<int32_t>(std::lround(c * clearance_scale_factor));
  return c;
}

// The last track from an origin over the span to the high edge: one more
// when the rest of the span leaves room for a wire's half band (at least
// the half band when inclusive).
int32_t scan_last_track(int32_t origin, int32_t high, int32_t pitch, int32_t half, bool inclusive) {
  // With origin 0, high 105, pitch 20 and half 5, the whole steps end at 100 and the rest is 5:
  // inclusive gives 120, otherwise 100. The added track may thus lie beyond the high edge while
  // its band still reaches inside.
  const int32_t span = high - origin;
  int32_t last = origin + pitch * (span / pitch);
  const int32_t rest = span % pitch;
  if (inclusive ? rest >= half : rest > half) last += pitch;
  return last;
}

// The offset with the most segments in one direction of one layer; the
// first to reach a new maximum keeps it.
struct scan_offsets {
  std::map<int32_t, int> counts;
  int best_count = 0;
  // Stays 0 when no segment was counted, which puts the first track on the low edge of the box.
  int32_t best = 0;
  int total = 0;
  void add(int32_t offset) {
    ++total;
    const int c = ++counts[offset];
    if (c > best_count) best_count = c, best = offset;
  }
};

}  // namespace

// Layers are numbered from 1, so entry 0 stays unused. The work takes two loops because the wiring
// count between them needs the width and pitch of each layer, and the direction and origin set in
// the second loop need that count.
track_scan::track_scan(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, double scale, bool statistics)
    : xlo_(xlo), ylo_(ylo), xhi_(xhi), yhi_(yhi), layers_(static_cast<size_t>(std::max(design_layer_count, 0)) + 1) {
  const int layer_count = design_layer_count;
  std::vector<bool> gridded(layers_.size(), false);
  bool ask = false;
  for (int z = 1; z <= layer_count; ++z) {
    scan_layer_grid& g = layers_[z].grid;
    const layer_typ* l = layer_record(z);
    // 1 is vertical, 2 horizontal; 0 is left open here and decided from the wiring in the second
    // loop.
    g.direction = l && l->direction == LAYER_VERTICAL ? 1 : l && l->direction == LAYER_HORIZONTAL ? 2 : 0;
    g.width = scan_wire_width(l);
    g.clearance = scan_area_clearance(l);
    // The distance from a wire's centre line within which an obstacle blocks it: width 7 and
    // clearance 5 give 3 + 5 = 8.
    g.half_band = g.width / 2 + g.clearance;
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_layer_wire_grid(z, &xs, &ys, &xo, &yo);
    const int32_t step = g.direction == 1 ? xs : ys;
    // The wire grid sets the pitch only when it is coarser than a wire with its clearance. At
    // scale 1 with width 6 and clearance 5, a grid of 25 gives pitch 26, while a grid of 10 is
    // passed over for 11, made even as 12.
    if (step > g.width + g.clearance) {
      g.pitch = scan_pitch(step * scale);
      gridded[z] = true;
      if (!g.direction) ask = true;
    } else {
      g.pitch = scan_pitch((g.width + g.clearance) * scale);
      ask = true;
    }
  }
  // The offsets and directions the wiring of each layer's width takes.
  std::vector<scan_offsets> vertical(layers_.size()), horizontal(layers_.size());
  // The search over the wiring is run only if some layer lacks a usable grid or a direction.
  if (ask && statistics && layer_count > 0) {
    const design_box b = pcb_boundary_box();
    ZoneSearch* z = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, 1, layer_count, 0, 0, false, route_zone_index());
    while (const shape_typ* s = zone_search_next(z)) {
      // Only straight wires on a single layer, and below only those of the layer's rule width, say
      // where its tracks should lie.
      if (s->objKind() != OBJ_WIRE || s->shapeKind() != PATH || s->zlo != s->zhi) continue;
      if (s->zlo < 1 || s->zlo > layer_count) continue;
      const scan_layer_grid& g = layers_[s->zlo].grid;
      if (s->diameter != g.width) continue;
      if (s->dir() == DIR_N || s->dir() == DIR_S) {
        // The search covers the design's boundary, so a wire may lie left of the box. Adding the
        // pitch before the second remainder keeps the offset from 0 to pitch - 1: x 95 with low
        // edge 100 and pitch 12 gives -5, then 7.
        vertical[s->zlo].add(((s->xpt - xlo_) % g.pitch + g.pitch) % g.pitch);
      } else if (s->dir() == DIR_E || s->dir() == DIR_W) {
        horizontal[s->zlo].add(((s->ypt - ylo_) % g.pitch + g.pitch) % g.pitch);
      }
    }
    z->release();
  }
  for (int z = 1; z <= layer_count; ++z) {
    layer_scan& ls = layers_[z];
    scan_layer_grid& g = ls.grid;
    // Horizontal needs a lead of at least two segments; a tie, a lead of one or no statistics at
    // all gives vertical.
    if (!g.direction) g.direction = horizontal[z].total - vertical[z].total >= 2 ? 2 : 1;
    const int32_t low = g.direction == 1 ? xlo_ : ylo_, high = g.direction == 1 ? xhi_ : yhi_;
    if (gridded[z]) {
      g.origin = low;
      g.last = scan_last_track(g.origin, high, g.pitch, g.half_band, true);
    } else {
      int32_t offset = (g.direction == 1 ? vertical[z] : horizontal[z]).best;
      // An offset beyond the half band would leave a strip at the low edge outside the first band,
      // so the tracks start one pitch earlier: offset 10 with half band 8 and pitch 12 becomes -2,
      // and that band covers the edge.
      if (offset > g.half_band) offset -= g.pitch;
      g.origin = low + offset;
      g.last = scan_last_track(g.origin, high, g.pitch, g.half_band, false);
    }
    // The distance from origin to last is a whole number of pitches, so the division is exact and
    // the 1 counts the first track. A layer with no tracks is passed over by the marking methods.
    g.tracks = g.last >= g.origin ? (g.last - g.origin) / g.pitch + 1 : 0;
    ls.tracks.assign(static_cast<size_t>(g.tracks), {{along_lo(z), along_hi(z), 0}});
    // Counts the stretches of a track whose flag is still 0. Methods that split, drop or queue a
    // stretch must keep it in step, because the flood skips tracks where it is 0.
    ls.unqueued.assign(static_cast<size_t>(g.tracks), 1);
  }
}

// Depends on the layer's direction, so the constructor may call it only after that is settled.
int32_t track_scan::along_lo(int layer) const { return layers_[layer].grid.direction == 1 ? ylo_ : xlo_; }
int32_t track_scan::along_hi(int layer) const { return layers_[layer].grid.direction == 1 ? yhi_ : xhi_; }

// Blocks the tracks whose band overlaps the box. With origin 0, pitch 12 and half band 8, a box
// from 20 to 30 across gives the band 12 to 38: first is 2 and last is 3, so tracks at 24 and 36
// are cut, while the one at 12 only touches the box and stays free.
void track_scan::mark(int layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (layer < 1 || layer >= static_cast<int>(layers_.size())) return;
  layer_scan& ls = layers_[layer];
  const scan_layer_grid& g = ls.grid;
  if (!g.tracks) return;
  const int32_t h = g.half_band;
  const bool vertical = g.direction == 1;
  const int32_t band_lo = (vertical ? xlo : ylo) - h, band_hi = (vertical ? xhi : yhi) + h;
  // The 1 makes the end of a free stretch lie one past its last allowed centre: below an obstacle
  // starting at 50 with half band 8, centre 42 is still free and the stretch ends at 43. Carve
  // takes this 1 off again.
  const int32_t a = (vertical ? ylo : xlo) + 1 - h, b = (vertical ? yhi : xhi) + h;
  const int first = band_lo < g.origin ? 0 : std::min((band_lo - g.origin) / g.pitch + 1, g.tracks);
  const int last = band_hi > g.last ? g.tracks - 1 : std::max((band_hi - g.origin - 1) / g.pitch, 0);
  for (int k = first; k <= last; ++k) cut(ls, k, a, b);
}

// Applies the cut (a, b) to the free stretches of one track, in order.
void track_scan::cut(layer_scan& ls, int k, int32_t a, int32_t b) {
  // Stretches stay sorted and apart, which lets the loop stop at the first one starting at or
  // after b.
  std::vector<stretch>& track = ls.tracks[k];
  for (size_t i = 0; i < track.size();) {
    stretch& s = track[i];
    if (s.lo >= b) break;
    if (s.hi <= a) {
      ++i;
    } else if (s.lo >= a && s.hi <= b) {
      track.erase(track.begin() + static_cast<std::ptrdiff_t>(i));
      --ls.unqueued[k];
    } else if (s.lo >= a) {
      s.lo = b;
      ++i;
    } else if (s.hi <= b) {
      s.hi = a;
      ++i;
    } else {
      // Cutting 40 to 60 from a stretch 0 to 100 leaves 0 to 40 and 60 to 100. The upper part is
      // built before s.hi is overwritten, and s must not be used after the insert, which can move
      // the vector's storage.
      const stretch upper{b, s.hi, 0};
      s.hi = a;
      track.insert(track.begin() + static_cast<std::ptrdiff_t>(i) + 1, upper);
      ++ls.unqueued[k];
      i += 2;
    }
  }
}

namespace {

// A ring in track coordinates: across the tracks first, along them second.
using track_ring = std::vector<std::pair<double, double>>;
using span = std::pair<double, double>;

// Where the line across = a meets the ring's edges, along the line, sorted.
// An edge is taken from its low end up to, not at, its high end, so that a
// corner on the line counts once.
std::vector<double> crossings(const track_ring& r, double a) {
  std::vector<double> out;
  for (size_t i = 0; i < r.size(); ++i) {
    const auto& [a0, v0] = r[i];
    const auto& [a1, v1] = r[(i + 1) % r.size()];
    // An edge that runs along the line has a0 equal to a1 and passes neither test, so the division
    // never meets a zero.
    if ((a0 <= a && a < a1) || (a1 <= a && a < a0)) out.push_back(v0 + (v1 - v0) * (a - a0) / (a1 - a0));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Spans that only touch are joined too. After sorting by start, comparing with the last span kept
// is enough.
std::vector<span> merged(std::vector<span> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<span> out;
  for (const span& s : spans)
    if (!out.empty() && s.first <= out.back().second) out.back().second = std::max(out.back().second, s.second);
    else out.push_back(s);
  return out;
}

// What the windows leave of the pieces on the line across = a.
std::vector<span> area_slice(const std::vector<track_ring>& pieces, const std::vector<track_ring>& windows, double a) {
  std::vector<span> in;
  for (const track_ring& p : pieces) {
    const std::vector<double> c = crossings(p, a);
    // A piece counts from its first to its last crossing, so a notch in its side is taken as
    // filled. Windows below are instead opened pair by pair.
    if (c.size() >= 2) in.emplace_back(c.front(), c.back());
  }
  std::vector<span> left = merged(std::move(in));
  for (const track_ring& w : windows) {
    const std::vector<double> c = crossings(w, a);
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
      std::vector<span> rest;
      for (const span& s : left) {
        // A window that misses or only touches a span leaves it whole; otherwise up to two parts
        // remain, so 0 to 100 with a window 40 to 60 gives 0 to 40 and 60 to 100.
        if (c[i + 1] <= s.first || c[i] >= s.second) {
          rest.push_back(s);
          continue;
        }
        if (s.first < c[i]) rest.emplace_back(s.first, c[i]);
        if (c[i + 1] < s.second) rest.emplace_back(c[i + 1], s.second);
      }
      left = std::move(rest);
    }
  }
  return left;
}

// The across positions where the slices change their make-up: the corners,
// and where an edge of one ring crosses an edge of another.  Between two of
// them every end of a slice moves along a straight edge.
std::vector<double> slice_events(const std::vector<track_ring>& rings) {
  std::vector<double> events;
  std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> edges;
  for (const track_ring& r : rings)
    for (size_t i = 0; i < r.size(); ++i) {
      events.push_back(r[i].first);
      edges.push_back({r[i], r[(i + 1) % r.size()]});
    }
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const auto& [p, q] = edges[i];
      const auto& [r, s] = edges[j];
      const double ux = q.first - p.first, uy = q.second - p.second;
      const double wx = s.first - r.first, wy = s.second - r.second;
      const double d = ux * wy - uy * wx;
      // Parallel edges have no single crossing point and would divide by zero; their corners are
      // already among the events.
      if (d == 0) continue;
      const double t = ((r.first - p.first) * wy - (r.second - p.second) * wx) / d;
      const double u = ((r.first - p.first) * uy - (r.second - p.second) * ux) / d;
      // Here t and u are the fractions along the two edges where their lines meet. Both must lie
      // strictly inside, as the ends are corners added above. Each pair of edges is tried, so the
      // cost grows with the square of the edge count.
      if (t > 0 && t < 1 && u > 0 && u < 1) events.push_back(p.first + t * ux);
    }
  std::sort(events.begin(), events.end());
  events.erase(std::unique(events.begin(), events.end()), events.end());
  return events;
}

}  // namespace

// For each track, finds the lengths that the pieces less the windows cover anywhere within its
// band, then cuts them as mark does for a box. Rings with fewer than three corners are dropped.
void track_scan::mark_area(int layer, const std::vector<ring>& pieces, const std::vector<ring>& windows) {
  if (layer < 1 || layer >= static_cast<int>(layers_.size()) || pieces.empty()) return;
  layer_scan& ls = layers_[layer];
  const scan_layer_grid& g = ls.grid;
  if (!g.tracks) return;
  const int32_t h = g.half_band;
  const bool vertical = g.direction == 1;
  auto to_track = [vertical](const std::vector<ring>& rings) {
    std::vector<track_ring> out;
    for (const ring& r : rings) {
      track_ring t;
      for (const auto& [x, y] : r) t.emplace_back(vertical ? x : y, vertical ? y : x);
      if (t.size() >= 3) out.push_back(std::move(t));
    }
    return out;
  };
  const std::vector<track_ring> area = to_track(pieces), holes = to_track(windows);
  if (area.empty()) return;
  // Window edges change the slices just as piece edges do, so both supply events.
  std::vector<track_ring> all = area;
  all.insert(all.end(), holes.begin(), holes.end());
  const std::vector<double> events = slice_events(all);
  double across_lo = area[0][0].first, across_hi = across_lo;
  for (const track_ring& r : area)
    for (const auto& p : r) across_lo = std::min(across_lo, p.first), across_hi = std::max(across_hi, p.first);
  // The band of a track is open, as a box's is: what only touches its edge
  // leaves the track free.
  constexpr double kInside = 0.5, kBeside = 1e-3;
  for (int k = 0; k < g.tracks; ++k) {
    const double t = static_cast<double>(g.origin) + static_cast<double>(k) * g.pitch;
    if (t + h <= across_lo || t - h >= across_hi) continue;
    const double lo = t - h + kInside, hi = t + h - kInside;
    // Samples on both sides of every change, so that between two samples
    // of one stretch the slices' ends move straight and their sweep is the
    // hull of the two.
    std::vector<std::pair<double, bool>> samples{{lo, false}};
    // The flag is true on a sample that closes a run. A track at 100 with half band 8 and a corner
    // at 100 gives samples 92.5, 99.999, 100.001 and 107.5, joined as first with second and third
    // with fourth, never across the corner.
    for (auto e = std::upper_bound(events.begin(), events.end(), lo); e != events.end() && *e < hi; ++e) {
      samples.emplace_back(std::max(lo, *e - kBeside), true);
      samples.emplace_back(std::min(hi, *e + kBeside), false);
    }
    samples.emplace_back(hi, true);
    std::vector<span> blocked, before;
    for (size_t i = 0; i < samples.size(); ++i) {
      std::vector<span> now = area_slice(area, holes, samples[i].first);
      // Slices are paired by index, which has a meaning only when both samples have the same
      // number of spans; otherwise the spans are blocked just as sampled.
      if (i && !samples[i - 1].second && now.size() == before.size())
        for (size_t j = 0; j < now.size(); ++j)
          blocked.emplace_back(std::min(now[j].first, before[j].first), std::max(now[j].second, before[j].second));
      blocked.insert(blocked.end(), now.begin(), now.end());
      before = std::move(now);
    }
    // Fractions are rounded outward before the half band is added: a span from 10.4 to 20.2 with
    // half band 8 cuts from 10 + 1 - 8 = 3 to 21 + 8 = 29.
    for (const span& s : merged(std::move(blocked)))
      cut(ls, k, static_cast<int32_t>(std::floor(s.first)) + 1 - h, static_cast<int32_t>(std::ceil(s.second)) + h);
  }
}

std::vector<std::pair<int32_t, int32_t>> track_scan::free_stretches(int layer, int track) const {
  std::vector<std::pair<int32_t, int32_t>> free;
  if (layer < 1 || layer >= static_cast<int>(layers_.size()) || track < 0 || track >= layers_[layer].grid.tracks)
    return free;
  // Flags are not looked at, so after a flood the enclosed stretches are listed along with the
  // reached ones.
  for (const stretch& s : layers_[layer].tracks[track]) free.emplace_back(s.lo, s.hi);
  return free;
}

// Whether a stretch touches the border of the scanned box, by an end on its edge or by lying on
// the first or last track.
bool track_scan::outside(int layer, int track, const stretch& s) const {
  return s.lo == along_lo(layer) || s.hi == along_hi(layer) || track == 0 ||
         track == layers_[layer].grid.tracks - 1;
}

// The flag is set on joining, not when the entry is handled, so a stretch cannot enter the queue
// twice. The caller must have checked that the flag is 0.
void track_scan::enqueue(std::vector<queued>& queue, int layer, int track, size_t index) {
  layers_[layer].tracks[track][index].flags = kStretchQueued;
  --layers_[layer].unqueued[track];
  queue.push_back({layer, track, index});
}

// Queues the unflagged stretches that connect to q on the tracks beside it and on the layers above
// and below, and sets border when one of them touches the box's edge.
void track_scan::neighbours(std::vector<queued>& queue, const queued q, bool& border) {
  // q is a copy: the queue it came from grows while its neighbours join.
  const scan_layer_grid& g = layers_[q.layer].grid;
  const stretch s = layers_[q.layer].tracks[q.track][q.index];
  // Every free stretch of the track that overlaps this one.
  auto overlapping = [&](int layer, int track) {
    if (track < 0 || track >= layers_[layer].grid.tracks || !layers_[layer].unqueued[track]) return;
    const std::vector<stretch>& stretches = layers_[layer].tracks[track];
    for (size_t j = 0; j < stretches.size(); ++j) {
      const stretch& o = stretches[j];
      // The overlap must have length; stretches that merely meet end to end do not connect.
      if (o.flags || !(o.lo < s.hi && o.hi > s.lo)) continue;
      if (outside(layer, track, o)) border = true;
      enqueue(queue, layer, track, j);
    }
  };
  overlapping(q.layer, q.track - 1);
  overlapping(q.layer, q.track + 1);
  const int32_t position = g.origin + q.track * g.pitch;
  for (const int z : {q.layer - 1, q.layer + 1}) {
    if (z < 1 || z >= static_cast<int>(layers_.size())) continue;
    const scan_layer_grid& o = layers_[z].grid;
    if (!o.tracks) continue;
    if (o.direction == g.direction) {
      // Adding half a pitch picks the nearest track: position 30 on origin 0 and pitch 12 gives 36
      // / 12 = 3, the track at 36. A negative value is tested first because integer division would
      // round small ones to track 0.
      const int32_t at = position - o.origin + o.pitch / 2;
      if (at >= 0) overlapping(z, at / o.pitch);
      continue;
    }
    // Across: on each of that layer's tracks within this stretch, the
    // stretch that holds this track's position.
    const int from = std::max((s.lo - o.origin + 1) / o.pitch + 1, 0);
    // For a stretch from 100 to 200 over tracks of origin 0 and pitch 12, from is 101 / 12 + 1 = 9
    // and to is 200 / 12 = 16, the tracks at 108 to 192.
    const int to = std::min((s.hi - o.origin) / o.pitch, o.tracks - 1);
    for (int k = from; k <= to; ++k) {
      if (!layers_[z].unqueued[k]) continue;
      const std::vector<stretch>& stretches = layers_[z].tracks[k];
      for (size_t j = 0; j < stretches.size(); ++j) {
        const stretch& t = stretches[j];
        if (t.lo > position || t.hi < position) continue;
        if (!t.flags) {
          if (outside(z, k, t)) border = true;
          enqueue(queue, z, k, j);
        }
        break;
      }
    }
  }
}

// Starts a flood from each unflagged stretch on the border and marks all it connects as one group.
// Stretches no flood meets keep flag 0, and carve leaves them blocked as well. A stop request
// returns false with the flags half done.
bool track_scan::flood() {
  std::vector<queued> queue;
  for (int z = 1; z < static_cast<int>(layers_.size()); ++z) {
    layer_scan& ls = layers_[z];
    for (int k = 0; k < ls.grid.tracks; ++k) {
      if (!ls.unqueued[k]) continue;
      for (size_t i = 0; i < ls.tracks[k].size(); ++i) {
        process_pending_events();
        if (stop_pass_requested()) return false;
        const stretch& seed = ls.tracks[k][i];
        if (seed.flags || !outside(z, k, seed)) continue;
        // Being on the border is not enough for the seed itself: unless its track is still in one
        // piece, the flood has to meet another border stretch to count as reached.
        bool border = ls.tracks[k].size() == 1;
        queue.clear();
        enqueue(queue, z, k, i);
        // Goes by index because the queue grows while it is walked, which would invalidate
        // iterators.
        for (size_t at = 0; at < queue.size(); ++at) neighbours(queue, queue[at], border);
        for (const queued& q : queue) layers_[q.layer].tracks[q.track][q.index].flags = border ? kStretchReached : kStretchEnclosed;
        // Closes this track to floods seeded on later tracks, while the loop goes on to its own
        // remaining seeds. From here the count no longer tells how many stretches have flag 0.
        ls.unqueued[k] = 0;
      }
    }
  }
  return true;
}

namespace {

// Blocks are flagged rather than erased while carve loops over them; purge removes them between
// stretches.
struct scan_carved_block {
  scan_block box;
  bool deleted = false;
};

bool block_empty(const scan_block& b) { return b.xhi <= b.xlo || b.yhi <= b.ylo; }

scan_block clamp_block(scan_block b, int32_t width, int32_t height) {
  b.xlo = std::max(b.xlo, 0), b.ylo = std::max(b.ylo, 0);
  b.xhi = std::min(b.xhi, width), b.yhi = std::min(b.yhi, height);
  return b;
}

}  // namespace

// Starts from one block over the whole box and subtracts the rectangle around each reached
// stretch, so the blocks left are the space to keep closed. A layer without reached stretches
// keeps the full block.
bool track_scan::carve() {
  const int32_t width = xhi_ - xlo_, height = yhi_ - ylo_;
  for (int z = 1; z < static_cast<int>(layers_.size()); ++z) {
    layer_scan& ls = layers_[z];
    const scan_layer_grid& g = ls.grid;
    const bool vertical = g.direction == 1;
    const int32_t across_lo = vertical ? xlo_ : ylo_, along = vertical ? ylo_ : xlo_;
    std::deque<scan_carved_block> blocks{{{0, 0, width, height}, false}};
    auto purge = [&]() {
      blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [](const scan_carved_block& b) { return b.deleted; }),
                   blocks.end());
    };
    for (int k = 0; k < g.tracks; ++k) {
      process_pending_events();
      if (stop_pass_requested()) return false;
      if (k % 10 == 0) purge();
      const int32_t position = g.origin + k * g.pitch - across_lo;
      for (const stretch& s : ls.tracks[k]) {
        if (s.flags != kStretchReached) continue;
        // The free rectangle: the band of the track, along the stretch.
        const int32_t band_lo = position - g.half_band, band_hi = position + g.half_band;
        // The half band widens the run back to the obstacles' own edges. With the axis starting at
        // 0 and half band 8, an end of 43 gives 43 + 8 - 1 = 50, where the obstacle begins, and a
        // start of 68 gives 60, where the one before it ended.
        const int32_t run_lo = s.lo - along - g.half_band, run_hi = s.hi - along + g.half_band - 1;
        const scan_block free = vertical ? scan_block{band_lo, run_lo, band_hi, run_hi}
                                         : scan_block{run_lo, band_lo, run_hi, band_hi};
        // New parts are gathered here because adding to the deque inside the loop would invalidate
        // its iterators.
        std::vector<scan_block> made;
        for (scan_carved_block& cb : blocks) {
          scan_block& b = cb.box;
          if (cb.deleted || !(b.xlo < free.xhi && b.xhi > free.xlo && b.ylo < free.yhi && b.yhi > free.ylo)) continue;
          // The parts beside the track keep the block's full height, and those under and over it
          // are only as wide as the band. Block 0 0 100 100 less 40 20 60 70 gives 60 0 100 100, 0
          // 0 40 100 and 40 0 60 20, and b becomes 40 70 60 100. Overwriting b comes last, since
          // the others read its old extent.
          if (vertical) {
            if (free.xhi < b.xhi) made.push_back({free.xhi, b.ylo, b.xhi, b.yhi});
            if (b.xlo < free.xlo) made.push_back({b.xlo, b.ylo, free.xlo, b.yhi});
            const int32_t lo = std::max(b.xlo, free.xlo), hi = std::min(b.xhi, free.xhi);
            if (b.ylo < free.ylo) made.push_back({lo, b.ylo, hi, free.ylo});
            if (free.yhi < b.yhi) b = {lo, free.yhi, hi, b.yhi};
            else cb.deleted = true;
          } else {
            if (free.yhi < b.yhi) made.push_back({b.xlo, free.yhi, b.xhi, b.yhi});
            if (b.ylo < free.ylo) made.push_back({b.xlo, b.ylo, b.xhi, free.ylo});
            const int32_t lo = std::max(b.ylo, free.ylo), hi = std::min(b.yhi, free.yhi);
            if (b.xlo < free.xlo) made.push_back({b.xlo, lo, free.xlo, hi});
            if (free.xhi < b.xhi) b = {free.xhi, lo, b.xhi, hi};
            else cb.deleted = true;
          }
          if (!cb.deleted) {
            b = clamp_block(b, width, height);
            cb.deleted = block_empty(b);
          }
        }
        for (const scan_block& m : made) {
          const scan_block c = clamp_block(m, width, height);
          if (!block_empty(c)) blocks.push_front({c, false});
        }
      }
    }
    // Blocks may have been flagged since the last purge, which runs only on every tenth track, and
    // must not reach the result.
    purge();
    ls.blocks.clear();
    for (const scan_carved_block& b : blocks) ls.blocks.push_back(b.box);
  }
  return true;
}

// Joins blocks that meet along y (with x and y exchanged, along x): one
// that starts where a block ends with the same extent across joins it; in
// the second pass one at least as wide lends it its height and keeps only
// its parts beside it.
void track_scan::merge_layer(std::vector<scan_block>& blocks, bool along_y, bool second) {
  auto swap_axes = [](scan_block& b) {
    std::swap(b.xlo, b.ylo);
    std::swap(b.xhi, b.yhi);
  };
  if (!along_y)
    for (scan_block& b : blocks) swap_axes(b);
  // A list keeps r valid while entries after it are erased or inserted. The inner loop needs the
  // order by ylo to stop early, and r->yhi grows as blocks join, so one walk can take up a whole
  // chain.
  std::list<scan_block> list(blocks.begin(), blocks.end());
  list.sort([](const scan_block& a, const scan_block& b) { return a.ylo < b.ylo; });
  for (auto r = list.begin(); r != list.end(); ++r) {
    for (auto o = std::next(r); o != list.end() && o->ylo <= r->yhi;) {
      if (o->ylo != r->yhi) {
        ++o;
        continue;
      }
      if (o->xlo == r->xlo && o->xhi == r->xhi) {
        r->yhi = o->yhi;
        o = list.erase(o);
        continue;
      }
      if (second && o->xlo <= r->xlo && o->xhi >= r->xhi) {
        r->yhi = o->yhi;
        // With r 20 0 40 10 and o 0 10 100 30, r grows to yhi 30 and o is left as 0 10 20 30 and
        // 40 10 100 30. Both parts keep o's ylo, so the list stays sorted. They cannot both be
        // empty, as equal extents were joined above.
        const scan_block left{o->xlo, o->ylo, r->xlo, o->yhi}, right{r->xhi, o->ylo, o->xhi, o->yhi};
        if (!block_empty(left)) {
          *o = left;
          if (!block_empty(right)) o = list.insert(std::next(o), right);
        } else {
          *o = right;
        }
      }
      ++o;
    }
  }
  blocks.assign(list.begin(), list.end());
  if (!along_y)
    for (scan_block& b : blocks) swap_axes(b);
}

bool track_scan::merge() {
  for (int z = 1; z < static_cast<int>(layers_.size()); ++z) {
    layer_scan& ls = layers_[z];
    process_pending_events();
    if (stop_pass_requested()) return false;
    const bool horizontal = ls.grid.direction == 2;
    // Joins across the tracks first, where neighbouring strips with equal ends become one block,
    // then along the tracks, where narrower blocks may also take height from wider ones.
    merge_layer(ls.blocks, horizontal, false);
    merge_layer(ls.blocks, !horizontal, true);
  }
  return true;
}

// Returns false as soon as a stop request ends one step, and the later ones are then not run, so
// the blocks are complete only on true.
bool track_scan::simplify() { return flood() && carve() && merge(); }
