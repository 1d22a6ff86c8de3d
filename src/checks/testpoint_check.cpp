/*
 * Finds component shapes that lie too close to a test point on the same outer side of the board.
 * An outer zone search walks the terminal shapes, and for those that qualify an inner search
 * collects the violating components. Marking and reporting wait until both searches are released,
 * and the result is the number of pairs found.
 */
#include "checks/testpoint_check.h"

#include <algorithm>
#include <vector>

#include "checks/checks.h"
#include "checks/conflict_markers.h"
#include "checks/conflict_pair.h"
#include "checks/violation_lines.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "checks/optimize_queries.h"
#include "database/zones/zone.h"

void mark_testpoint_conflict(shape_typ* q, shape_typ* c, int layer) {
  add_conflict_marker(q, c, layer, false, 0);
  count_shape_conflict(q, false);
  count_shape_conflict(c, false);
}

int testpoint_spacing_check(bool mark, bool report) {
  const int32_t a = compute_testpoint_halo();
  if (a <= 0) return 0;
  const int last = design_layer_count;
  struct found_pair {
    shape_typ* q;
    shape_typ* c;
    int layer;
    int32_t distance;
    bool outline;
  };
  std::vector<found_pair> found;
  ZoneSearch* z = zone_search_begin(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, 1, last,
                                    0, OBJ_TERM, false, route_zone_index());
  while (shape_typ* q = zone_search_next(z)) {
    term_typ* t = q->term();
    if (!t || !term_is_testpoint(t) || !t->net() || !t->shape) continue;
    const bool back = term_back_side(t);
    // Takes the shape that touches the outer layer of the test point's side: layer 1 in front, the
    // last layer at the back.
    if ((!back && q->zlo != 1) || (back && q->zhi != last)) continue;
    const testpoint_rule_typ* rule = get_net_testpoint_rule(t->net());
    if (!rule || (rule->image_outline_clearance <= 0 && rule->comp_edge_center <= 0)) continue;
    const int layer = back ? last : 1;
    box_typ b(q->xlo - a, q->ylo - a, q->xhi + a, q->yhi + a);
    b.set(std::max(b.xlo, design_bounds.xlo), std::max(b.ylo, design_bounds.ylo), std::min(b.xhi, design_bounds.xhi),
          std::min(b.yhi, design_bounds.yhi));
    // The halo is added again after clipping. With a halo of 10 and a design starting at 0, a
    // shape at x 100 is searched from 80, and one at x 5 from -10.
    b.set(b.xlo - a, b.ylo - a, b.xhi + a, b.yhi + a);
    // The bodies placing gave the components on the test point's side.
    ZoneSearch* cz = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, layer, layer, 4, OBJ_COMPONENT, false,
                                       place_zone_index());
    while (shape_typ* c = zone_search_next(cz)) {
      const bool line = c->xlo == c->xhi || c->ylo == c->yhi;
      if (line && (c->check_marks & 16)) continue;
      int kind = 0;
      if (testpoint_component_violation(t, q, c, rule, &kind))
        found.push_back({q, c, layer, testpoint_violation_distance(rule, kind), kind == 0});
    }
    cz->release();
  }
  z->release();
  // A test point close to two component shapes makes two pairs, so with mark its own conflict
  // count is raised twice.
  for (const found_pair& f : found) {
    if (mark) mark_testpoint_conflict(f.q, f.c, f.layer);
    if (report)
      report_testpoint_clearance(f.q, f.c, f.outline ? "Image_Outline_Clearance" : "Center_Comp_Edge", f.layer,
                                 f.distance);
  }
  testpoint_rule_cache = -1;
  return static_cast<int>(found.size());
}
