/*
 * Reserves strips for vias beside the outer pad rows of components. For each component the builder
 * gathers the SMD pins that sit on one layer, finds the rows at their extreme coordinates and asks
 * for one rectangle outside each row that is long enough. Each rectangle hangs on a holder
 * terminal that carries the padstack, joins the net and is entered in the zone index.
 */
#include "database/routing/reserve_areas.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"

namespace {

// The limits start inverted so that the first pad added sets all four.
struct row_box {
  int count = 0;
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  void add(const term_typ* t) {
    int32_t a, b, c, d;
    t->bbox(&a, &b, &c, &d);
    ++count;
    xlo = std::min(xlo, a), ylo = std::min(ylo, b), xhi = std::max(xhi, c), yhi = std::max(yhi, d);
  }
};

}  // namespace

shape_typ* add_via_reserve_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int direction,
                                padstack_typ* via, net_typ* net) {
  // Equal limits pass, so a depth of 0 still gives a strip, while a negative depth is refused.
  if (!net || xlo > xhi || ylo > yhi) return nullptr;
  const design_box corner = signal_boundary_box();
  // The terminal only holds the area: it sits out of the way at a corner of
  // the boundary.  An area terminal, not a via, so that no via count and no
  // wires file takes it for a real via.
  term_typ* holder = new_terminal(AREA, corner.xlo, corner.ylo, layer, layer, 0.0);
  if (!holder) return nullptr;
  holder->p_pads = via;
  shape_typ* area = create_rect_shape(holder, OBJ_RESERVE_AREA, xlo, ylo, xhi, yhi, layer, layer);
  area->setDir(direction);
  holder->shape = area;
  net->addTerm(holder);
  zone_add_shape(area);
  return area;
}

int build_via_reserve_areas(padstack_typ* via, int32_t row_depth, int32_t column_depth, net_typ* net) {
  int made = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    std::vector<const term_typ*> pads;
    int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = INT32_MIN, ymax = INT32_MIN;
    int low = INT_MAX, high = INT_MIN;
    for (const term_typ* t = c->pins; t; t = t->next_in_list) {
      if (t->node() != SMD || t->zlo != t->zhi) continue;
      pads.push_back(t);
      xmin = std::min(xmin, t->x), xmax = std::max(xmax, t->x);
      ymin = std::min(ymin, t->y), ymax = std::max(ymax, t->y);
      low = std::min<int>(low, t->zlo), high = std::max<int>(high, t->zhi);
    }
    // At least eight pads are needed, all on the same layer; that layer is then used for every
    // strip.
    if (pads.size() <= 7 || low != high) continue;
    row_box top, bottom, right, left;
    // A pad belongs to a row only when its origin lies exactly on the extreme coordinate, and a
    // corner pad can count in two rows.
    for (const term_typ* t : pads) {
      if (t->y == ymax) top.add(t);
      if (t->y == ymin) bottom.add(t);
      if (t->x == xmax) right.add(t);
      if (t->x == xmin) left.add(t);
    }
    // A row needs at least four pads. The strip starts one unit beyond the outermost pad edge:
    // with yhi 500 and a depth of 200 it runs from 501 to 701. A refused area adds 0 to the count.
    if (top.count > 3)
      made += add_via_reserve_area(top.xlo, top.yhi + 1, top.xhi, top.yhi + 1 + row_depth, low, 3, via, net) != nullptr;
    if (bottom.count > 3)
      made += add_via_reserve_area(bottom.xlo, bottom.ylo - 1 - row_depth, bottom.xhi, bottom.ylo - 1, low, 3, via,
                                   net) != nullptr;
    // Side rows use the column depth and direction 1, where the top and bottom rows use the row
    // depth and direction 3.
    if (right.count > 3)
      made += add_via_reserve_area(right.xhi + 1, right.ylo, right.xhi + 1 + column_depth, right.yhi, low, 1, via,
                                   net) != nullptr;
    if (left.count > 3)
      made += add_via_reserve_area(left.xlo - 1 - column_depth, left.ylo, left.xlo - 1, left.yhi, low, 1, via,
                                   net) != nullptr;
  }
  return made;
}
