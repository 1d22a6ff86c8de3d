/*
 * Measures how far a shape's copper stands from a pad outline, in doubles, by reducing each side
 * to a core (a point, a segment or a ring of corners) and a radius around it. The gap is the
 * distance between the cores less both radii. outline_gap builds the core of a shape, outlines_gap
 * takes two outlines already placed, and nearer_than_clearance turns a gap into a verdict. The
 * current outline is shared state for callers; the measuring functions take theirs as a parameter
 * and never read it.
 */
#include "checks/outline_measure.h"

#include <algorithm>
#include <cmath>

#include "database/pad_outlines.h"
#include "database/term.h"
#include "geometry/path_outline_halves.h"
#include "geometry/shape.h"

namespace {

// Borrowed, neither copied nor freed here: the outline must stay alive until another one or null
// is set.
const outline_in_measure* current = nullptr;

using pt = std::pair<double, double>;

double cross(const pt& o, const pt& a, const pt& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The foot of the perpendicular is clamped to the segment: p (7,4) against (0,0)-(4,0) gives f =
// 28/16, cut to 1, so the distance is 5. A segment of no length keeps f at 0 and measures to a,
// which lets one-point cores pass as segments.
double point_segment(const pt& p, const pt& a, const pt& b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double l2 = dx * dx + dy * dy;
  double f = 0;
  if (l2 > 0) f = std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / l2, 0.0, 1.0);
  return std::hypot(p.first - (a.first + f * dx), p.second - (a.second + f * dy));
}

// Proper crossings only. Touching ends and collinear overlaps give false here, but segment_segment
// still finds 0 for them through an end lying on the other segment.
bool segments_cross(const pt& a, const pt& b, const pt& c, const pt& d) {
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double segment_segment(const pt& a, const pt& b, const pt& c, const pt& d) {
  if (segments_cross(a, b, c, d)) return 0;
  return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b), point_segment(d, a, b)});
}

// Inside a ring of three or more corners, by the crossings of a ray.
bool inside_ring(const pt& p, const std::vector<pt>& ring) {
  if (ring.size() < 3) return false;
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const pt& a = ring[i];
    const pt& b = ring[j];
    // The first test skips edges level with the ray, so the division never meets a zero, and
    // counts a corner shared by two edges consistently.
    if ((a.second > p.second) != (b.second > p.second) &&
        p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
      in = !in;
  }
  return in;
}

// How far apart two cores are: each a point, a segment or a ring (whose
// inside counts as its own).
double cores_apart(const std::vector<pt>& a, const std::vector<pt>& b) {
  // Containment comes first: a core wholly inside a ring crosses none of its edges, and the edge
  // distances alone would report a gap.
  for (const pt& p : a)
    if (inside_ring(p, b)) return 0;
  for (const pt& p : b)
    if (inside_ring(p, a)) return 0;
  // One point gives one edge from itself to itself, two points one edge, four corners four.
  // Neither core may be empty, since size() - 1 would wrap; both callers return before that.
  const auto edges = [](const std::vector<pt>& v) { return v.size() < 3 ? std::max<size_t>(v.size() - 1, 1) : v.size(); };
  double best = HUGE_VAL;
  for (size_t i = 0; i < edges(a); ++i) {
    const pt& a0 = a[i];
    const pt& a1 = a[(i + 1) % a.size()];
    for (size_t j = 0; j < edges(b); ++j) {
      best = std::min(best, segment_segment(a0, a1, b[j], b[(j + 1) % b.size()]));
      if (best == 0) return 0;
    }
  }
  return best;
}

bool arc_dir(int d) { return d >= DIR_ARC_UR && d <= DIR_ARC_UL; }

}  // namespace

const outline_in_measure* measured_outline() { return current; }
void set_measured_outline(const outline_in_measure* o) { current = o; }

bool measured_exactly(const shape_typ* s) {
  const int k = s->shapeKind();
  return k == CIRCLE || k == RECTANGLE || (k == PATH && !arc_dir(s->dir()));
}

outline_in_measure placed_outline_copper(const term_outline& o, const term_typ* t) {
  outline_in_measure m;
  for (const auto& [cx, cy] : o.exact) m.corners.emplace_back(t->x + cx, t->y + cy);
  // A round or oblong pad's copper is its width about the centre or axis,
  // a polygon's the aperture its edges are drawn with.
  m.rim = o.width > 1 ? o.width / 2.0 : 0.0;
  return m;
}

std::optional<double> outline_gap(const shape_typ* s, const outline_in_measure& o) {
  std::vector<pt> core;
  double radius = 0;
  switch (s->shapeKind()) {
    case CIRCLE:
      core.emplace_back(s->xpt, s->ypt);
      radius = s->diameter / 2.0;
      break;
    case RECTANGLE:
      core = {{s->xlo, s->ylo}, {s->xhi, s->ylo}, {s->xhi, s->yhi}, {s->xlo, s->yhi}};
      break;
    case PATH:
      if (arc_dir(s->dir())) return std::nullopt;
      // The square-ended outline already includes the width, so the radius stays 0; its corners
      // come in half units and are halved here.
      if (s->squareMode() && s->diameter > 0) {
        exact::ipt v[4];
        const int n = path_outline_halves(s, v);
        for (int i = 0; i < n; ++i) core.emplace_back(v[i].x / 2.0, v[i].y / 2.0);
      } else {
        core = {{s->xpt, s->ypt}, {s->xsize, s->ysize}};
        radius = s->diameter / 2.0;
      }
      break;
    default:
      return std::nullopt;
  }
  if (core.empty() || o.corners.empty()) return std::nullopt;
  // Below 0 where the copper overlaps: touching cores with radius 5 and rim 2 give -7.
  return cores_apart(core, o.corners) - radius - o.rim;
}

double outlines_gap(const outline_in_measure& a, const outline_in_measure& b) {
  // An outline without corners is infinitely far away and so breaks no clearance.
  if (a.corners.empty() || b.corners.empty()) return HUGE_VAL;
  return cores_apart(a.corners, b.corners) - a.rim - b.rim;
}

bool nearer_than_clearance(const shape_typ* s, const outline_in_measure& o, int32_t clearance) {
  // Not measured so: the stand-in's box has met it.
  const std::optional<double> gap = outline_gap(s, o);
  if (!gap) return true;
  // A gap equal to the clearance is kept, whatever the arithmetic leaves.
  constexpr double kSlack = 1e-6;
  // With a clearance of 10, a gap of 9.9999995 passes and 9.99 is too near.
  return *gap < clearance - kSlack;
}
