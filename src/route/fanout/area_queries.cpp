/*
 * Answers how crowded the surroundings of a pin, wire or layer are by collecting shapes from the
 * zone index and measuring gaps to them. The queries hand a box, usually grown by a clearance, to
 * search_box along with a callback that filters the shapes and ends the search by returning true.
 * The ring count is built on area_owner_kind, which it asks about bands at growing distance from
 * the terminal. Results also depend on shared state set elsewhere: the layer rules, the design
 * bounds, maze_marks and the current pass record.
 */
#include "route/fanout/area_queries.h"

#include <algorithm>
#include <climits>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "route/fanout/marking_state.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "runtime/output.h"

namespace {

// Box edges are grown in 64 bits and then saturated here, so a box near the end of the 32-bit
// range cannot wrap round to the other side.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Distance between two boxes along the worse axis; 0 when they touch or overlap.
int64_t box_distance(const box_typ& a, const box_typ& b) {
  // At most one of the two differences is positive. With a spanning 0..10 and b 15..20 this gives
  // max(0, -20, 5) = 5.
  const int64_t dx = std::max<int64_t>({0, static_cast<int64_t>(a.xlo) - b.xhi, static_cast<int64_t>(b.xlo) - a.xhi});
  const int64_t dy = std::max<int64_t>({0, static_cast<int64_t>(a.ylo) - b.yhi, static_cast<int64_t>(b.ylo) - a.yhi});
  return std::max(dx, dy);
}

int32_t half_wire_width(int layer) { return layer_route(layer).half_width; }

// What the rules ask between the shape and a wire on the layer; the
// layer's wire clearance where they ask nothing.
int32_t shape_layer_clearance(shape_typ* s, int layer) {
  const int32_t c = clearance_for_shape_kind(s, RULE_WIRE, layer);
  return c > 0 ? c : layer_route(layer).clearance;
}

// The layer rule's clearance between a wire and the terminal's kind (a test
// point's own entry for a terminal marked as one).
int32_t term_kind_clearance(const term_typ* t, int layer) {
  // A kind outside 0..7, or a layer without a working rule, yields -1 below and so falls back to
  // the layer's wire clearance.
  const int kind = (t->flags2 & term_flags2::kTestpoint) ? RULE_TEST : t->node();
  const rule_typ* r = layer_working_rule(layer);
  const int32_t c = r && kind >= 0 && kind < 8 ? scaled(r->clearance[RULE_WIRE][kind]) : -1;
  return c > 0 ? c : layer_route(layer).clearance;
}

// fn returns true to stop early. Either way the loop ends at the release, so callbacks must not
// leave by another path; a null search visits nothing.
template <typename Fn>
void search_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int objKind, Fn&& fn) {
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, objKind);
  if (!z) return;
  for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z))
    if (fn(s)) break;
  z->release();
}

// Without a pass record the pass counts as 0, which inspect_penalty_box treats as an even pass.
int current_pass_number() { return current_pass_record ? current_pass_record->pass_number : 0; }

}  // namespace

int area_owner_kind(int with_clearance, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  if (router_trace_level >= 5) {
    print_int_field("area z", layer, ' ');
    print_dbu_point(xlo, ylo, " ");
    print_dbu_point(xhi, yhi, "\n");
  }
  const design_box b = signal_boundary_box();
  // The bare box is tested, not the grown one, and before the layer, so an outside box gives -1
  // even on an invalid layer. Touching the boundary is still inside.
  if (xlo < b.xlo || ylo < b.ylo || xhi > b.xhi || yhi > b.yhi) return -1;
  if (layer < 1 || layer > design_layer_count) return 0;
  const int32_t grow = with_clearance != 0 ? layer_route(layer).clearance + half_wire_width(layer) : 0;
  const box_typ query{xlo, ylo, xhi, yhi};
  int kind = 0;
  search_box(clamp32(static_cast<int64_t>(xlo) - grow), clamp32(static_cast<int64_t>(ylo) - grow),
             clamp32(static_cast<int64_t>(xhi) + grow), clamp32(static_cast<int64_t>(yhi) + grow), layer, 0,
             [&](shape_typ* s) {
               if (s->fixed()) return false;
               // A gap equal to g still occupies the box: with clearance 8 and half width 5, a
               // shape 13 away counts and one 14 away does not.
               const int32_t g = with_clearance > 0 ? shape_layer_clearance(s, layer) + half_wire_width(layer) : grow;
               if (box_distance(*s, query) > g) return false;
               kind = s->objKind();
               return kind == OBJ_TERM;
             });
  return kind;
}

int free_rings_around_term(const term_typ* term, int count) {
  if (count <= 0) count = 2;
  // A request for 1 becomes 2 and one for 80 becomes 50; a null terminal reports this limited
  // count as free.
  count = std::clamp(count, 2, 50);
  if (!term) return count;
  for (const shape_typ* s = term->shape; s; s = s->next)
    for (int layer = std::max<int>(s->zlo, 1); layer <= s->zhi && layer <= design_layer_count; ++layer) {
      int64_t e = term_kind_clearance(term, layer);
      if (maze_marks.seed_shrink_factor != 0.0) e = static_cast<int64_t>(e * maze_marks.seed_shrink_factor);
      // The extra unit keeps the terminal's own shape from blocking its rings. With clearance 8
      // and half width 5 the bands start 14 away, while area_owner_kind reaches 13 when it asks
      // the same clearance. A shrink factor of 0 means no scaling.
      e += half_wire_width(layer) + 1;
      for (int j = 0; j < count; ++j) {
        // Bands start at near for each j and only their far edge moves out, so they contain the
        // earlier ones. With e = 14 they cover 14..14, then 14..28, then 14..42.
        const int64_t near = e, far = e * (j + 1);
        const box_typ bands[4] = {
            {s->xlo, clamp32(s->yhi + near), s->xhi, clamp32(s->yhi + far)},
            {s->xlo, clamp32(s->ylo - far), s->xhi, clamp32(s->ylo - near)},
            {clamp32(s->xhi + near), s->ylo, clamp32(s->xhi + far), s->yhi},
            {clamp32(s->xlo - far), s->ylo, clamp32(s->xlo - near), s->yhi},
        };
        for (const box_typ& band : bands) {
          const int kind = area_owner_kind(1, band.xlo, band.ylo, band.xhi, band.yhi, layer);
          // Wires do not block a ring, nor does -1 for a band outside the boundary.
          if (kind > 0 && kind != OBJ_WIRE) return j;
        }
      }
    }
  return count;
}

bool moved_segment_blocked(const shape_typ* shape, int asked_class) {
  if (!shape || !shape->canHaveNet()) return false;
  const int layer = shape->zlo;
  if (layer < 1 || layer > design_layer_count) return false;
  const net_typ* own = shape->getNet();
  const int32_t clearance = layer_route(layer).clearance;
  bool blocked = false;
  search_box(clamp32(static_cast<int64_t>(shape->xlo) - clearance), clamp32(static_cast<int64_t>(shape->ylo) - clearance),
             clamp32(static_cast<int64_t>(shape->xhi) + clearance), clamp32(static_cast<int64_t>(shape->yhi) + clearance),
             layer, 0, [&](shape_typ* s) {
               if (s == shape) return false;
               const int kind = s->objKind();
               if (kind == OBJ_WIRE || kind == OBJ_TERM) {
                 // Nets are compared as pointers, so when the shape has no net, other netless
                 // wires and terminals are skipped too. Keepouts are tested whatever the net.
                 if (s->getNet() == own) return false;
                 if (kind == OBJ_WIRE) {
                   const int cls = dir_class(s->dir());
                   // Asked classes 1 and 2 ignore wires of direction class 1, while 3 and 4 ignore
                   // those of class 2; other values ignore none.
                   if ((asked_class == 1 || asked_class == 2) && cls == 1) return false;
                   if ((asked_class == 3 || asked_class == 4) && cls == 2) return false;
                 }
               } else if (kind != OBJ_KEEPOUT && kind != OBJ_WIRE_KEEPOUT) {
                 return false;
               }
               const int32_t required = objects_conflict(s, const_cast<shape_typ*>(shape), layer);
               // Here a gap equal to the requirement passes: with 8 required, 8 is free and 7
               // blocks. A requirement of 0 or less never blocks.
               blocked = required > 0 && box_distance(*s, *shape) < required;
               return blocked;
             });
  return blocked;
}

bool inspect_penalty_box(const wire_typ* wire, int factor) {
  if (!wire || !wire->shape) return true;
  int32_t margin = design_layer_count >= 1 ? factor * layer_route(1).pitch : 0;
  if (wire->net() && wire->net()->isPower()) margin = 0;
  int lo = wire->shape->zlo, hi = wire->shape->zhi;
  // Odd passes trade reach for depth: a margin of 40 becomes 20, and layers 3..3 become 2..4,
  // widened further to the span of any unfixed via at either end.
  if (current_pass_number() % 2 == 1) {
    margin /= 2;
    lo = std::max(1, lo - 1);
    hi = std::min(design_layer_count, hi + 1);
    for (const term_typ* end : {wire->from, wire->to})
      if (end && end->isVia() && !end->fixed()) lo = std::min<int>(lo, end->zlo), hi = std::max<int>(hi, end->zhi);
  }
  for (const shape_typ* s = wire->shape; s; s = s->next) {
    const int32_t xlo = std::max(clamp32(static_cast<int64_t>(s->xlo) - margin), design_bounds.xlo);
    const int32_t ylo = std::max(clamp32(static_cast<int64_t>(s->ylo) - margin), design_bounds.ylo);
    const int32_t xhi = std::min(clamp32(static_cast<int64_t>(s->xhi) + margin), design_bounds.xhi);
    const int32_t yhi = std::min(clamp32(static_cast<int64_t>(s->yhi) + margin), design_bounds.yhi);
    for (int layer = lo; layer <= hi; ++layer) {
      bool found = false;
      search_box(xlo, ylo, xhi, yhi, layer, OBJ_PENALTY, [&](shape_typ* p) {
        // A penalty shape of diameter 0 counts on whichever layer it is found. Others must share a
        // layer with this segment itself, so the widened range alone does not make them count.
        found = p->diameter == 0 || (p->zlo <= s->zhi && s->zlo <= p->zhi);
        return found;
      });
      if (found) return true;
    }
  }
  return false;
}

int count_penalty_shapes(int layer) {
  // With all layers searched, a shape on 2..4 is counted at layer 2 only; when just layer 3 is
  // asked for, it is counted there.
  const int first = layer > 0 ? layer : 1, last = layer > 0 ? layer : design_layer_count;
  int count = 0;
  for (int z = first; z <= last; ++z)
    search_box(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, z, OBJ_PENALTY,
               [&](shape_typ* p) {
                 // A penalty shape spanning several layers counts once, on its lowest searched layer.
                 if (!p->stateBit(shape_state::kEmbedded) && std::max<int>(p->zlo, first) == z) ++count;
                 return false;
               });
  return count;
}
