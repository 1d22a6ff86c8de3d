#include "checks/reentrant_check.h"

#include <vector>

#include "checks/conflict_markers.h"
#include "checks/violation_lines.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "checks/optimize_queries.h"
#include "database/zones/zone.h"

bool shapes_share_box_edge(const shape_typ* a, const shape_typ* b) {
  return a->xlo == b->xhi || a->xhi == b->xlo || a->ylo == b->yhi || a->yhi == b->ylo;
}

namespace {
bool vertical(int d) { return d == DIR_N || d == DIR_S; }
bool horizontal(int d) { return d == DIR_E || d == DIR_W; }
}  // namespace

bool two_apart_same_run(const shape_typ* a, const shape_typ* b, bool allow_corner) {
  if (!a || !b) return false;
  const shape_typ* first;
  if (a->next && a->next->next == b) first = a;
  else if (b->next && b->next->next == a) first = b;
  else return false;
  if (a->dir() == b->dir()) return true;
  if (!allow_corner) return false;
  if (!((vertical(a->dir()) && horizontal(b->dir())) || (horizontal(a->dir()) && vertical(b->dir())))) return false;
  return corner_acceptable(first->dir(), first->next->dir());
}

bool loop_wire_closure(const shape_typ* a, const shape_typ* b) {
  const wire_typ* w = a->wire();
  if (!w || !w->termFrom() || w->termFrom() != w->termTo()) return false;
  if (b == w->shape) std::swap(a, b);
  if (a != w->shape) return false;
  const shape_typ* last = w->lastShape();
  if (b == last) return true;
  return b->next == last && b->dir() == a->dir();
}

bool is_reentrant_pair(const shape_typ* a, const shape_typ* b) {
  if (a->next == b || b->next == a) return false;
  if (shapes_share_box_edge(a, b)) return false;
  if (two_apart_same_run(a, b, true) || two_apart_same_run(a->next, b, false) || two_apart_same_run(a, b->next, false))
    return false;
  return !loop_wire_closure(a, b);
}

int check_reentrant_paths(bool report) {
  int count = 0;
  for (int l = 1; l <= design_layer_count; ++l) {
    std::vector<std::pair<shape_typ*, shape_typ*>> pairs;
    ZoneSearch* z = zone_search_begin(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, l, l,
                                      0, OBJ_WIRE, false, route_zone_index());
    while (shape_typ* a = zone_search_next(z)) {
      if (a->isFixedTermShape() || a->shapeKind() != PATH || !a->wire() || a->wire()->fixed()) continue;
      ZoneSearch* y = zone_search_box(a->xlo, a->ylo, a->xhi, a->yhi, l, 0, OBJ_WIRE);
      y->markSeen(a);
      while (shape_typ* b = zone_search_next(y)) {
        if (b->isFixedTermShape() || b->shapeKind() != PATH || b->p_object != a->p_object) continue;
        if (is_reentrant_pair(a, b)) pairs.emplace_back(a, b);
      }
      y->release();
    }
    z->release();
    for (auto [a, b] : pairs) {
      if (add_reentrant_marker(a, b, l)) ++count;
      if (report) report_reentrant_violation(a, b, count);
    }
  }
  if (count) adopt_running_markers();
  return count;
}
