// The exact geometry of slanted paths and outlines: the outline of a PATH
// segment with its end extensions, the distance test of two outlines, and
// the enclosure of a box in a shrunk outline.
#include "geometry/path_outlines.h"

#include "geometry/path_outline_halves.h"

#include <algorithm>
#include <cmath>

#include "geometry/area_points.h"
#include "geometry/box.h"
#include "geometry/clearance_tests.h"
#include "geometry/exact_geometry.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"

using exact::ipt;

// The outline in half units: a path of odd width has its sides, and its
// square ends, half a unit off the grid, held there exactly.
int path_outline_halves(const shape_typ* path, ipt v[4]) {
  int64_t xs[4], ys[4];
  shape_outline_halves(path, xs, ys);
  for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i]};
  return exact::dedupe(v, 4);
}

namespace {

int box_outline_halves(const box_typ& box, ipt v[4]) {
  const int64_t xlo = 2 * static_cast<int64_t>(box.xlo), ylo = 2 * static_cast<int64_t>(box.ylo);
  const int64_t xhi = 2 * static_cast<int64_t>(box.xhi), yhi = 2 * static_cast<int64_t>(box.yhi);
  v[0] = {xlo, ylo}, v[1] = {xlo, yhi}, v[2] = {xhi, yhi}, v[3] = {xhi, ylo};
  return exact::dedupe(v, 4);
}

// The corners of the outline as exact values: the sides half the true width
// off the centre line, the ends moved out by their extensions (a half-width
// extension is half the true width too).
struct path_corners {
  double x[4], y[4];
  double cx, cy;  // the middle of the extended centre line
};

path_corners exact_outline(const shape_typ* s) {
  auto extension = [s](int index) -> double {
    if (index == 0) return s->diameter / 2.0;
    if (index == 1) return static_cast<int32_t>((s->diameter >> 1) * kSqrt2Minus1);
    return extension_length(index);
  };
  const double lead = extension(s->leadExt()), trail = extension(s->trailExt());
  const double hw = s->diameter / 2.0;
  const double x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
  const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  double ux = 1, uy = 0;
  if (len > 0) ux = dx / len, uy = dy / len;
  const double nx = -uy, ny = ux;
  const double bx = x1 - lead * ux, by = y1 - lead * uy, fx = x2 + trail * ux, fy = y2 + trail * uy;
  path_corners o;
  o.x[0] = bx + hw * nx, o.y[0] = by + hw * ny;
  o.x[1] = fx + hw * nx, o.y[1] = fy + hw * ny;
  o.x[2] = fx - hw * nx, o.y[2] = fy - hw * ny;
  o.x[3] = bx - hw * nx, o.y[3] = by - hw * ny;
  o.cx = (bx + fx) / 2, o.cy = (by + fy) / 2;
  return o;
}

}  // namespace

// On the grid: the nearest point, and a corner that lies half a unit off it
// (an odd width's side) outward, so the outline holds all of the copper as
// the path's box does.
void shape_outline_points(const shape_typ* s, int32_t xs[4], int32_t ys[4]) {
  const path_corners o = exact_outline(s);
  auto on_grid = [](double v, double centre) {
    const double f = v - std::floor(v);
    if (std::fabs(f - 0.5) < 1e-9) return static_cast<int32_t>(v < centre ? std::floor(v) : std::ceil(v));
    return static_cast<int32_t>(std::llround(v));
  };
  for (int i = 0; i < 4; ++i) xs[i] = on_grid(o.x[i], o.cx), ys[i] = on_grid(o.y[i], o.cy);
}

void shape_outline_halves(const shape_typ* s, int64_t xs[4], int64_t ys[4]) {
  const path_corners o = exact_outline(s);
  for (int i = 0; i < 4; ++i) xs[i] = std::llround(2 * o.x[i]), ys[i] = std::llround(2 * o.y[i]);
}

bool box_path_outline_test(const box_typ& box, const shape_typ* path) {
  return rect_path_within_distance(box, path, current_check_clearance);
}

bool path_path_outline_test(const shape_typ* a, const shape_typ* b) {
  return paths_within_distance(a, b, current_check_clearance);
}

bool rect_path_clearance(const shape_typ* rect, const shape_typ* path, int32_t c) {
  return rect_path_within_distance(*rect, path, c);
}

bool paths_within_distance(const shape_typ* a, const shape_typ* b, int32_t d) {
  ipt pa[4], pb[4];
  const int na = path_outline_halves(a, pa), nb = path_outline_halves(b, pb);
  return exact::convex_within(pa, na, pb, nb, 2 * static_cast<int64_t>(d));
}

bool rect_path_within_distance(const box_typ& box, const shape_typ* path, int32_t d) {
  if (path->diameter <= 0) return rect_to_line(box, path->xpt, path->ypt, path->xsize, path->ysize, d);
  ipt pb[4], pp[4];
  const int nb = box_outline_halves(box, pb), np = path_outline_halves(path, pp);
  return exact::convex_within(pb, nb, pp, np, 2 * static_cast<int64_t>(d));
}

bool ring_encloses_box(const point_typ* ring, const box_typ& box, int32_t e) {
  point_typ* work = nullptr;
  const point_typ* used = ring;
  if (e != 0) {
    if (!offset_polygon(ring, -e, &work) || !work) return false;
    used = work;
  }
  point_typ* corners = nullptr;
  rect_point_ring(box.xlo, box.ylo, box.xhi, box.yhi, &corners);
  const bool inside = all_inside_or_on(point_list_relation(used, corners));
  free_point_chain(corners);
  free_point_chain(work);
  return inside;
}

bool outline_encloses_box(const shape_typ* outline, const box_typ& box, int32_t e) {
  point_typ* ring = nullptr;
  if (outline->next || outline->shapeKind() == POLYGON) {
    shape_chain_vertex_count(outline, &ring);
    point_typ* tail = nullptr;
    int removed = 0;
    remove_collinear_points(&ring, &tail, 0, &removed);
  } else if (outline->shapeKind() == TRIANGLE || outline->shapeKind() == TRAPEZOID) {
    trapezoid_point_ring(outline, &ring);
  } else {
    rect_point_ring(outline->xlo, outline->ylo, outline->xhi, outline->yhi, &ring);
  }
  if (!ring) return false;
  const bool inside = ring_encloses_box(ring, box, e);
  free_point_chain(ring);
  return inside;
}

bool outline_encloses_shape(const shape_typ* outline, const shape_typ* s, int32_t e) {
  return outline_encloses_box(outline, *s, e);
}

void shapes_bbox(const shape_typ* chain, box_typ* out) {
  if (!chain) {
    out->set(0, 0, 0, 0);
    return;
  }
  *out = *chain;
  for (const shape_typ* s = chain->next; s; s = s->next) {
    out->extendLo(s->xlo, s->ylo);
    out->extendHi(s->xhi, s->yhi);
  }
}

std::vector<std::pair<int32_t, int32_t>> outline_points(const shape_typ* outline) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const shape_typ* s = outline; s; s = s->next) {
    if (s->shapeKind() == RECTANGLE) {
      points.insert(points.end(), {{s->xlo, s->ylo}, {s->xhi, s->ylo}, {s->xhi, s->yhi}, {s->xlo, s->yhi}});
    } else if (s->shapeKind() == CIRCLE) {
      points.emplace_back(s->xpt, s->ypt);
    } else {
      if (s == outline || s->polygonStart()) points.emplace_back(s->xpt, s->ypt);
      points.emplace_back(s->xsize, s->ysize);
    }
  }
  return points;
}
