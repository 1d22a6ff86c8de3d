#include "database/shapes/shape_clearance.h"

#include <algorithm>

#include "database/design.h"
#include "database/net.h"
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
bool corner_filled_by_net(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer) {
  if (!net) return false;
  const int32_t xlo = std::min(a->xhi, b->xhi), xhi = std::max(a->xlo, b->xlo);
  const int32_t ylo = std::min(a->yhi, b->yhi), yhi = std::max(a->ylo, b->ylo);
  bool filled = false;
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z)) {
    if (s == a || s == b || !s->canHaveNet() || s->getNet() != net) continue;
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
