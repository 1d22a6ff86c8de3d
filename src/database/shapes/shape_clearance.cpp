#include "database/shapes/shape_clearance.h"

#include <algorithm>

#include "database/design.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "geometry/clearance_tests.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "runtime/layout_mode.h"

shape_typ& normalise_scratch(int index) {
  static shape_typ* s = new shape_typ[2];
  return s[index ? 1 : 0];
}

void path_to_rect_in_place(shape_typ& r) {
  r.setDiameter(0);
  r.setShapeKind(RECTANGLE);
  r.setCentreFromBox();
}

// A square-ended path of odd width has its sides half a unit off the grid,
// where no rectangle reaches: it stays a path, measured by its own outline.
shape_typ* path_to_rect(shape_typ* s, int index) {
  if (s->shapeKind() != PATH || s->dir() > DIR_W || (s->diameter & 1)) return s;
  shape_typ& r = normalise_scratch(index);
  r = *s;
  path_to_rect_in_place(r);
  return &r;
}

shape_typ* normalise_diagonal(shape_typ* s, int index) {
  if (s->shapeKind() != PATH) return s;
  const int d = s->dir();
  if (d >= DIR_ARC_UR && d <= DIR_ARC_UL) {
    shape_typ& r = normalise_scratch(index);
    r = *s;
    r.setShapeKind(ARC);
    return &r;
  }
  if (d >= DIR_NE && d <= DIR_NW && s->xmax() - s->xmin() != s->ymax() - s->ymin()) {
    shape_typ& r = normalise_scratch(index);
    r = *s;
    r.setDir(DIR_ALL_ANGLE);
    return &r;
  }
  return s;
}

const shape_typ* normalise_for_test(const shape_typ* s, int index) {
  shape_typ* m = const_cast<shape_typ*>(s);
  if (m->shapeKind() != PATH) return m;
  if (ic_mode_or_shape_flag(m)) m = path_to_rect(m, index);
  if (m->shapeKind() == PATH && m->dir() > DIR_W) m = normalise_diagonal(m, index);
  return m;
}

namespace {

// Copper of the net that fills the whole corner between two diagonally
// separated shapes: a circle or a turned pad held as pieces leaves pieces
// corner to corner that are one piece of metal, with no notch between them.
// Only shapes whose box is their copper can fill it; a slanting wire's box
// is mostly empty.
// The pieces of a pad turned off the axes stand inside its outline, and
// their boxes leave notches along its slanted sides that are copper all the
// same: the shortest way between two pieces (from corner to facing corner)
// running inside the pad's convex outline crosses nothing but that pad.
// A concave outline could let the way out through a notch, so only convex
// ones answer.
bool way_inside_pad_outline(const shape_typ* s, int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (s->objKind() != OBJ_TERM || s->shapeKind() != RECTANGLE || !s->p_object) return false;
  const term_typ* t = s->term();
  const std::vector<term_outline>* list = term_outlines(t);
  if (!list) return false;
  const int i = outline_holding(s, layer, *list, t);
  if (i < 0) return false;
  const term_outline& o = (*list)[static_cast<size_t>(i)];
  const size_t n = o.corners.size();
  if (n < 3) return false;
  const auto cross = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  double area = 0;
  for (size_t k = 0; k < n; ++k) {
    const auto& [ax, ay] = o.corners[k];
    const auto& [bx, by] = o.corners[(k + 1) % n];
    area += static_cast<double>(ax) * by - static_cast<double>(bx) * ay;
  }
  if (area == 0) return false;
  const double turn = area > 0 ? 1 : -1;
  for (size_t k = 0; k < n; ++k) {
    const double ax = static_cast<double>(t->x) + o.corners[k].first, ay = static_cast<double>(t->y) + o.corners[k].second;
    const auto& b = o.corners[(k + 1) % n];
    const auto& c = o.corners[(k + 2) % n];
    const double bx = static_cast<double>(t->x) + b.first, by = static_cast<double>(t->y) + b.second;
    const double cx = static_cast<double>(t->x) + c.first, cy = static_cast<double>(t->y) + c.second;
    if (turn * cross(ax, ay, bx, by, cx, cy) < 0) return false;  // concave
    if (turn * cross(ax, ay, bx, by, x1, y1) < 0 || turn * cross(ax, ay, bx, by, x2, y2) < 0) return false;
  }
  return true;
}

bool corner_filled_by_net(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer) {
  if (!net) return false;
  const int32_t xlo = std::min(a->xhi, b->xhi), xhi = std::max(a->xlo, b->xlo);
  const int32_t ylo = std::min(a->yhi, b->yhi), yhi = std::max(a->ylo, b->ylo);
  // The facing corners: a's corner nearest b and b's nearest a.
  const int32_t ax = a->xhi <= b->xlo ? a->xhi : a->xlo, ay = a->yhi <= b->ylo ? a->yhi : a->ylo;
  const int32_t bx = a->xhi <= b->xlo ? b->xlo : b->xhi, by = a->yhi <= b->ylo ? b->ylo : b->yhi;
  const bool diagonal = (a->xhi < b->xlo || b->xhi < a->xlo) && (a->yhi < b->ylo || b->yhi < a->ylo);
  if (diagonal && (way_inside_pad_outline(a, layer, ax, ay, bx, by) || way_inside_pad_outline(b, layer, ax, ay, bx, by)))
    return true;
  bool filled = false;
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z)) {
    if (s == a || s == b || !s->canHaveNet() || s->getNet() != net) continue;
    if (diagonal && way_inside_pad_outline(s, layer, ax, ay, bx, by)) {
      filled = true;
      break;
    }
    const bool box_is_copper =
        s->shapeKind() == RECTANGLE || (s->shapeKind() == PATH && s->dir() >= DIR_N && s->dir() <= DIR_W && is_ic_mode());
    if (box_is_copper && s->xlo <= xlo && s->ylo <= ylo && xhi <= s->xhi && yhi <= s->yhi) {
      filled = true;
      break;
    }
  }
  z->release();
  return filled;
}

}  // namespace

bool corner_spacing_ok(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer, int32_t clearance) {
  if (layer < std::max(a->zlo, b->zlo) || layer > std::min(a->zhi, b->zhi)) return true;
  return !shapes_within_clearance(a, b, clearance) || corner_filled_by_net(net, a, b, layer);
}

bool shape_conflicts(shape_typ* shape) {
  const net_typ* net = shape->canHaveNet() ? shape->getNet() : nullptr;
  const int32_t rule_clearance = pcb_design_rule ? pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE] : 0;
  const int32_t clearance = rule_clearance < 0 ? 0 : scaled(rule_clearance);
  bool conflict = false;
  ZoneSearch* z = zone_search_around_record(shape, clearance, 0, 0, false, route_zone_index());
  while (shape_typ* other = z->next()) {
    if (other == shape) continue;
    const net_typ* other_net = other->canHaveNet() ? other->getNet() : nullptr;
    if (net && other_net == net) continue;
    if ((conflict = shapes_within_clearance(shape, other, clearance))) break;
  }
  z->release();
  return conflict;
}

bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t clearance) {
  if (!boxes_overlap_margin(a, b, clearance)) return false;
  const shape_typ* pa = normalise_for_test(a, 0);
  const shape_typ* pb = normalise_for_test(b, 1);
  set_check_clearance(clearance);
  return shape_pair_test(pa, pb) != 0;
}
