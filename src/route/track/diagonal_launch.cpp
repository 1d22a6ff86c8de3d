#include "route/track/diagonal_launch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "database/routing/probe.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/control/router_trace.h"
#include "route/maze/probe_clip.h"

namespace {

// Across a 45-degree line a distance d spans d * sqrt(2) along either axis;
// rounded up, so that the band never reaches short of the copper.
int32_t axis_span(int32_t distance) { return static_cast<int32_t>(distance * 1.4142135623730951 + 0.9999); }

bool rising(const shape_typ* s) { return s->dir() == DIR_NE || s->dir() == DIR_SW; }

void report_bad_diagonal(const shape_typ* s) {
  if (!trace_enabled()) return;
  char text[160];
  std::snprintf(text, sizeof text, "## OOPS, bad diagonal\nshape dir %d (%d %d) (%d %d) width %d", s->dir(), s->xpt,
                s->ypt, s->xsize, s->ysize, s->diameter);
  std::fprintf(stdout, "%s\n", text);
  trace_line(text);
}

}  // namespace

bool usable_diagonal(const shape_typ* s) {
  if (!s || !s->isPath()) return false;
  const int d = s->dir();
  if (d < DIR_NE || d > DIR_NW) return false;
  const long long dx = static_cast<long long>(s->xsize) - s->xpt, dy = static_cast<long long>(s->ysize) - s->ypt;
  return dx != 0 && std::llabs(dx) == std::llabs(dy);
}

int diagonal_along_shape(const shape_typ* s, probe_typ* p, const box_typ& area, int32_t clearance) {
  if (!usable_diagonal(s)) {
    // An all-angle piece is no 45-degree shape; one that says it runs at 45
    // degrees and does not is.
    if (s && s->dir() >= DIR_NE && s->dir() <= DIR_NW) report_bad_diagonal(s);
    return 0;
  }
  const int d = p->dir();
  if (p->kind() != RECT || d < DIR_N || d > DIR_W) return 0;
  // The band holds the points whose centre line would come nearer the
  // shape's copper than the clearance: along y (or x) it reaches w either
  // side of the shape's centre line, on a rising shape y - x = v, on a
  // falling one y + x = v.
  const bool up = rising(s);
  const long long w = axis_span(clearance + circle_box_reach(s->diameter));
  const long long v = up ? static_cast<long long>(s->ypt) - s->xpt : static_cast<long long>(s->ypt) + s->xpt;
  // Only the part of the probe inside the area meets this piece.
  const long long xlo = std::max(p->xlo, area.xlo), xhi = std::min(p->xhi, area.xhi);
  const long long ylo = std::max(p->ylo, area.ylo), yhi = std::min(p->yhi, area.yhi);
  if (xlo > xhi || ylo > yhi) return 0;
  const long long umin = up ? ylo - xhi : ylo + xlo, umax = up ? yhi - xlo : yhi + xhi;
  if (umax < v - w || umin > v + w) return 1;
  // The band's nearest point ahead of the probe over its cross extent.
  long long edge = 0;
  bool short_of_it = false;
  switch (d) {
    case DIR_N:
      edge = std::max<long long>(area.ylo, up ? v - w + xlo : v - w - xhi);
      short_of_it = p->ylo < edge;
      break;
    case DIR_S:
      edge = std::min<long long>(area.yhi, up ? v + w + xhi : v + w - xlo);
      short_of_it = p->yhi > edge;
      break;
    case DIR_E:
      edge = std::max<long long>(area.xlo, up ? ylo - v - w : v - w - yhi);
      short_of_it = p->xlo < edge;
      break;
    default:
      edge = std::min<long long>(area.xhi, up ? yhi - v + w : v + w - ylo);
      short_of_it = p->xhi > edge;
      break;
  }
  // Stand-in until the orthogonal search grows probes along 45-degree
  // lines: the continuation that would carry a probe starting beside the
  // band on along it is not launched, and the caller stops the probe at the
  // piece's near edge.
  if (!short_of_it) return 0;
  static constexpr uint32_t kSideBit[5] = {0, 1, 2, 4, 8};
  rtrtr_clip_probe_side(d, p, static_cast<int32_t>(edge), kSideBit[d]);
  if (p->xlo > p->xhi || p->ylo > p->yhi) p->kill();
  return 1;
}
