// The collectors of the visit types: each walks the design, or a list of
// violations the checks keep, and adds one item per problem with its
// description.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include "database/conflict_marker.h"
#include "database/markers.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_loops.h"
#include "database/pad_outlines.h"
#include "database/pair_access.h"
#include "database/pair_measure.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "database/rule_compiler_hooks.h"
#include "runtime/messages.h"
#include "selection/visit.h"
#include "selection/visit_types.h"
#include "database/routing/wire_grid.h"

namespace {

// The off-grid tests are the rules floor's; without it nothing is off grid.
bool path_end_off_grid(int32_t x, int32_t y, int layer, int32_t width, int dir) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  return hooks.path_end_off_wire_grid && hooks.path_end_off_wire_grid(x, y, layer, width, dir);
}
bool term_off_grid(const term_typ* term, bool via) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  bool (*const test)(const term_typ*) = via ? hooks.via_off_grid : hooks.pin_off_grid;
  return test && test(term);
}

// A wire marked deleted can still be met in a net's chain, so the collectors ask this before they
// use a wire's shapes. Null counts as not live.
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// Five percent of a size, cut to a whole number: 1000 gives 50, and anything from 0 to 19 gives 0,
// so very small boxes get no margin.
int32_t pct5(int32_t size) { return static_cast<int32_t>(size * 0.05); }

// A missing layer or name gives an empty string, so the result can go straight into a format or a
// std::string.
const char* layer_name_of(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

const char* shape_kind_text(const shape_typ* s) {
  switch (s->shapeKind()) {
    case PATH: return "Path";
    case CIRCLE: return "Circle";
    case RECTANGLE: return "Rectangle";
    case POLYGON: return "Polygon";
    case ARC: return "Arc";
    case TRIANGLE: return "Triangle";
    case TRAPEZOID: return "Trapezoid";
    default: return "Shape";
  }
}

// Closes an item on the box and layers of one shape; the text appended before the call becomes its
// description.
void item_on_shape(const shape_typ* s, int32_t mx, int32_t my) {
  visit_make_item(s->zlo, s->zhi, s->xlo, s->ylo, s->xhi, s->yhi, mx, my);
}

// The box of a terminal's first shape (a circle gives the square around its
// centre with half its diameter as half side).
void first_shape_box(const term_typ* t, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  // A terminal without a shape gives a box of no size at its location, which visit_show widens
  // when the item is shown.
  const shape_typ* s = t->shape;
  if (!s) {
    *xlo = *xhi = t->x, *ylo = *yhi = t->y;
  } else if (s->shapeKind() == CIRCLE) {
    const int32_t h = s->diameter / 2;
    *xlo = s->xpt - h, *ylo = s->ypt - h, *xhi = s->xpt + h, *yhi = s->ypt + h;
  } else {
    *xlo = s->xlo, *ylo = s->ylo, *xhi = s->xhi, *yhi = s->yhi;
  }
}

// An empty chain leaves the box inside out, with xlo at INT32_MAX and xhi at INT32_MIN. A caller
// whose chain may be empty must replace it before taking a width, as collect_no_fanout does, since
// the subtraction would overflow.
void chain_box(const shape_typ* first, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int* zlo, int* zhi) {
  *xlo = *ylo = INT32_MAX, *xhi = *yhi = INT32_MIN, *zlo = INT_MAX, *zhi = 0;
  for (const shape_typ* s = first; s; s = s->next) {
    *xlo = std::min(*xlo, s->xlo), *ylo = std::min(*ylo, s->ylo);
    *xhi = std::max(*xhi, s->xhi), *yhi = std::max(*yhi, s->yhi);
    *zlo = std::min<int>(*zlo, s->zlo), *zhi = std::max<int>(*zhi, s->zhi);
  }
}

// Pin 12 of component U5 gives "U5-12". Without a component name the pin name stands alone, and
// without either the result is empty.
std::string pin_name(const term_typ* t) {
  const place_typ* c = t->component();
  std::string name = c && c->name() ? std::string(c->name()) + "-" : "";
  return name + (t->name() ? t->name() : "");
}

// The values come from the shared record that visit_record_grid_reason overwrites on each call, so
// this has to run after the test that found the problem and before the next test.
void grid_values(bool with_offset) {
  char grid[40], offset[40];
  visit_append("visitTwoStrs", visit_grid_reason_text(visit_grid().reason), "");
  visit_append("visitReqValue", "Grid Value", visit_length_text(visit_grid().grid, grid, sizeof grid));
  if (with_offset) visit_append("visitReqValue", "Offset Value", visit_length_text(visit_grid().offset, offset, sizeof offset));
}

// Reads the shared record as well, so it must run before the caller clears the record for the next
// shape.
void manufacturing_description() {
  const visit_grid_record& g = visit_grid();
  char grid[40];
  const std::string layer = std::string("Layer ") + layer_name_of(g.manufacturing_layer);
  visit_append("measureViolationRuleHierarchy", "", layer.c_str());
  visit_append("visitOffLayerMgrid", visit_length_text(g.manufacturing_grid, grid, sizeof grid));
}

// -- connections ---------------------------------------------------------------------------------

void location_text(const char* label, const term_typ* t) {
  // x and y need separate buffers, because both texts are in use during the same call.
  char x[40], y[40];
  visit_append("visitTermLocation", label, visit_length_text(t->x, x, sizeof x), visit_length_text(t->y, y, sizeof y));
}

// Makes one item that spans the two terminals of a connection. A connection that lacks a terminal
// gives no item and leaves no text behind.
void connection_item(const wire_typ* w) {
  const term_typ* a = w->from;
  const term_typ* b = w->to;
  if (!a || !b) return;
  int32_t x2 = b->x, y2 = b->y;
  // With both ends on one terminal there is no second point to span to. The partner of the pair
  // supplies it, or else the centre of the design: bounds of 0 to 1000 by 0 to 600 give (500,
  // 300).
  if (a == b) {
    if (a->pair_partner) x2 = a->pair_partner->x, y2 = a->pair_partner->y;
    else x2 = (design_bounds.xlo + design_bounds.xhi) / 2, y2 = (design_bounds.ylo + design_bounds.yhi) / 2;
  }
  int32_t xlo = std::min(a->x, x2), xhi = std::max(a->x, x2), ylo = std::min(a->y, y2), yhi = std::max(a->y, y2);
  // A level or upright connection has no extent in one direction, so it is widened first. From
  // (100, 200) to (1100, 200) the y range becomes 198 to 202; the margins are then 50 in x and 0
  // in y, and the item covers 50 to 1150 by 198 to 202.
  if (xhi - xlo < 4) xlo -= 2, xhi += 2;
  if (yhi - ylo < 4) ylo -= 2, yhi += 2;
  // The description must be complete before visit_make_item takes it. When both ends are the same
  // terminal, it is told once.
  location_text("From", a);
  if (a != b) location_text("To", b);
  visit_append_shapes(a->shape, true);
  if (a != b) visit_append_shapes(b->shape, true);
  visit_make_item(w->layer, w->layer, xlo, ylo, xhi, yhi, pct5(xhi - xlo), pct5(yhi - ylo));
}

// -- the collectors ---------------------------------------------------------------------------------

// A piece of a pad the router cuts off its outline is told as the pad the
// user's editor draws; the marker keeps the piece.
void append_conflict_object(const shape_typ* shape, int layer) {
  // The outline shape belongs to this function, which deletes it once its text is made. A null
  // result means that the shape is described as it is. Passing false keeps other shapes in the
  // same chain out of the text.
  shape_typ* pad = new_pad_outline_shape(shape, layer);
  visit_append_shapes(pad ? pad : shape, false);
  if (pad) delete_shape(pad);
}

// The markers of the last check: a crossover marker carries the crossing
// mark (lost when both objects are fixed); a marker without its two objects
// has nothing to measure and is passed over.
void collect_conflicts(bool crossings) {
  bool found = false;
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next) {
    const auto* m = static_cast<const conflict_marker*>(penalty_marker::of(s));
    if (!m || !m->shapeA() || !m->shapeB()) continue;
    const bool crossing = s->check_marks != 8 && (s->check_marks & 1) != 0;
    if (crossing != crossings) continue;
    const int32_t w = s->xhi - s->xlo, h = s->yhi - s->ylo;
    visit_append("visitStrs", "Conflict");
    append_conflict_object(m->shapeA(), s->zlo);
    append_conflict_object(m->shapeB(), s->zlo);
    // A crossing gets five ninths of its longer side as margin in both directions: 90 by 45 gives
    // the larger of 50 and 25, so the item measures 190 by 145.
    const int32_t mx = crossings ? std::max(w * 5 / 9, h * 5 / 9) : pct5(w);
    visit_make_item(s->zlo, s->zhi, s->xlo, s->ylo, s->xhi, s->yhi, mx, mx);
    found = true;
  }
  if (found) visit_mark_found(crossings ? "visit_crossings" : "visit_clearance", true);
}

void collect_crossover() { collect_conflicts(true); }
void collect_clearance() { collect_conflicts(false); }

// Stand-in until the checks keep crosstalk records, the length rules and
// their reports exist, and the IC checks keep typed violation markers (end
// caps, antennas, re-entrant wires, small, inaccessible and off-grid pins,
// minimum edges) and the thin-wire test: these types find nothing.
void collect_nothing() {}

void collect_guides() {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (live(w) && w->isUnrouted()) connection_item(w), found = true;
  if (found) {
    visit_mark_found("visit_guides", false);
    set_layer_view_toggle(find_layer("Unroute"), true);
  }
}

void collect_markers() {
  for (marker_typ* m = first_marker(); m; m = m->next) {
    if (!m->shape) continue;
    int32_t xlo, ylo, xhi, yhi;
    int zlo, zhi;
    // One marker may have several shapes on several layers, and one item covers them all. Shapes
    // on layers 2 and 5 give the range 2 to 5, so visit_show makes layers 3 and 4 visible too.
    chain_box(m->shape, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi);
    visit_append("visitTwoStrs", m->rule_id ? m->rule_id : "", m->info ? m->info : "");
    visit_append_shapes(m->shape, true);
    visit_make_item(zlo, zhi, xlo, ylo, xhi, yhi, pct5(xhi - xlo), pct5(xhi - xlo));
  }
  if (first_marker()) visit_mark_found("visit_markers", true);
}

void collect_uncoupled() {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // The measure runs before the wire's list is read, and a wire for which it returns anything
      // but 0 is passed over.
      if (!live(w) || !dp_conn_paired(w) || measure_uncoupled_stretches(w) != 0) continue;
      const stretch_list* list = wire_stretch_list(w);
      if (!list) continue;
      // An odd number of ends ends the collection: the items so far stay.
      if (list->points.size() % 2) return;
      // The points are the ends of stretches, two by two: four points make two items, from points
      // 0 and 1 and from points 2 and 3. The two ends may come in either order, hence the min and
      // max below.
      for (size_t i = 0; i + 1 < list->points.size(); i += 2) {
        const stretch_point& p = list->points[i];
        const stretch_point& q = list->points[i + 1];
        visit_make_item(w->layer, w->layer, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                        std::max(p.y, q.y), 0, 0);
        found = true;
      }
    }
  if (found) visit_mark_found("visit_uncoupled_length", true);
}

void collect_phase() {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // Here only a negative result of the measure rules the wire out, unlike in
      // collect_uncoupled, where any result but 0 does.
      if (!live(w) || !dp_conn_paired(w) || measure_coupling_matches(w) < 0) continue;
      const coupling_record* r = coupling_record_of(w);
      if (!r) continue;
      // Records are read in pairs, and a last one without a partner is left out. Writing i + 1 <
      // size rather than i < size - 1 keeps an empty list from wrapping round to a huge unsigned
      // number.
      for (size_t i = 0; i + 1 < r->matches.size(); i += 2) {
        const match_record& p = r->matches[i];
        const match_record& q = r->matches[i + 1];
        // One end with a phase violation is enough to list the pair.
        if (p.code != MATCH_PHASE_VIOLATION && q.code != MATCH_PHASE_VIOLATION) continue;
        visit_make_item(w->layer, w->layer, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                        std::max(p.y, q.y), 0, 0);
        found = true;
      }
    }
  if (found) visit_mark_found("visit_phase", true);
}

// which equals the kind number of the type in the table: 1 lists diagonal shapes, 2 places where
// two orthogonal shapes follow each other, 4 shapes off the usual angles.
void collect_visit_bends(int which) {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!live(w)) continue;
      for (shape_typ* s = w->shape; s; s = s->next) {
        if (which == 1 && diagonal_direction(s->dir())) {
          item_on_shape(s, 0, 0), found = true;
        } else if (which == 2 && s->next && orthogonal_direction(s->dir()) && orthogonal_direction(s->next->dir())) {
          // The corner takes its x from the upright shape and its y from the level one. With s
          // upright from x 90 to 110 and the next shape level from y 190 to 210, the corner is
          // (100, 200).
          const bool in_y = s->dir() == DIR_N || s->dir() == DIR_S;
          const shape_typ* t = s->next;
          const int32_t x = in_y ? (s->xlo + s->xhi) >> 1 : (t->xlo + t->xhi) >> 1;
          const int32_t y = in_y ? (t->ylo + t->yhi) >> 1 : (s->ylo + s->yhi) >> 1;
          // The box is a single point, so the margin alone gives the item its size: a diameter of
          // 20 gives 80 on each side, and the corner (100, 200) is stored as 20 to 180 by 120 to
          // 280.
          const int32_t m = 4 * s->diameter;
          visit_make_item(s->zlo, s->zhi, x, y, x, y, m, m), found = true;
        } else if (which == 4 && shape_off_angle(s)) {
          item_on_shape(s, 0, 0), found = true;
        }
      }
    }
  if (found) visit_mark_found(which == 1 ? "visit_bend45" : which == 2 ? "visit_bend90" : "visit_all_angle", false);
}
void collect_bend45() { collect_visit_bends(1); }
void collect_bend90() { collect_visit_bends(2); }
void collect_bendall() { collect_visit_bends(4); }

// The marks are renewed for this net first; a live wire with shapes that is left unmarked is
// dangling, and each of its shapes becomes an item. *found is only ever set, so a caller can pass
// the same flag for net after net.
void collect_dangling(net_typ* n, bool follow_unrouted, bool* found) {
  mark_reaching_wires(n, follow_unrouted);
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (live(w) && w->shape && !wire_walk_marked(w))
      for (shape_typ* s = w->shape; s; s = s->next) item_on_shape(s, 0, 0), *found = true;
}

void collect_incomplete() {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) collect_dangling(n, true, &found);
  if (found) visit_mark_found("visit_incomplete", false);
}

void collect_redundant() {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // The loop marks serve the wire and terminal loops that follow. collect_dangling marks the net
    // afresh and reads its result through the same wire_walk_marked, so it has to come last for
    // the net.
    mark_net_loops(n, true);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!live(w) || !wire_walk_marked(w)) continue;
      if (w->isUnrouted()) connection_item(w);
      else
        for (shape_typ* s = w->shape; s; s = s->next) item_on_shape(s, 0, 0), found = true;
    }
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (term_on_loop(t))
        for (shape_typ* s = t->shape; s; s = s->next) item_on_shape(s, 0, 0), found = true;
    collect_dangling(n, false, &found);
  }
  if (found) visit_mark_found("visit_redundant", false);
}

void collect_no_fanout() {
  bool found = false;
  for (term_typ* t : unfanned_pins()) {
    int32_t xlo, ylo, xhi, yhi;
    int zlo, zhi;
    chain_box(t->shape, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi);
    // Without shapes chain_box leaves its inside-out box, and the pin's own location takes its
    // place before the margins are worked out.
    if (!t->shape) xlo = xhi = t->x, ylo = yhi = t->y;
    // The item's layers come from the last shape of the chain, not from the range chain_box found;
    // a pin without shapes uses its own layers.
    const shape_typ* last = t->shape;
    while (last && last->next) last = last->next;
    visit_add_pin_description(t);
    visit_append_shapes(t->shape, true);
    visit_make_item(last ? last->zlo : t->zlo, last ? last->zhi : t->zhi, xlo, ylo, xhi, yhi, pct5(xhi - xlo),
                    pct5(yhi - ylo));
    found = true;
  }
  if (found) visit_mark_found("visit_no_fanout", false);
}

void collect_off_grid_components() {
  bool found = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // Components are chosen by this flag alone, with no grid test made here.
    if (!(c->placement_extra & (1u << 13))) continue;
    // Starting from the component's own location keeps the box valid when it has no pins or its
    // pins have no shapes.
    int32_t xlo = c->x, ylo = c->y, xhi = c->x, yhi = c->y;
    for (const term_typ* p = c->pins; p; p = p->next_in_list)
      for (const shape_typ* s = p->shape; s; s = s->next)
        xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    visit_append("visitCompInfo", c->name() ? c->name() : "(no comp)");
    grid_values(false);
    // Side 0 is layer 1 and the other side the last layer: with six layers the item lies on 1 or
    // 6. The lower bound of 1 holds when the design has no layers yet.
    const int z = c->side == 0 ? 1 : std::max(design_layer_count, 1);
    visit_make_item(z, z, xlo, ylo, xhi, yhi, 0, 0);
    found = true;
  }
  if (found) visit_mark_found("visit_off_grid_comp", false);
}

void collect_off_grid_wires() {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!live(w)) continue;
      for (shape_typ* s = w->shape; s; s = s->next) {
        // A path whose start and end are the same point has no direction to judge and is skipped.
        if (s->xpt == s->xsize && s->ypt == s->ysize) continue;
        // One end off the grid is enough to list the shape. The second end is tested only when the
        // first is on the grid.
        if (!path_end_off_grid(s->xpt, s->ypt, s->zlo, s->diameter, s->dir()) &&
            !path_end_off_grid(s->xsize, s->ysize, s->zlo, s->diameter, s->dir()))
          continue;
        grid_values(true);
        visit_append_shapes(s, false);
        item_on_shape(s, 0, 0);
        found = true;
      }
    }
  if (found) visit_mark_found("visit_off_grid_wires", false);
}

// vias chooses between two separate tests, one for vias and one for pins and SMDs. Only pins get a
// line with their name.
void collect_off_grid_terms(bool vias) {
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (vias ? !(t->isVia() && term_off_grid(t, true)) : !(t->isPinOrSmd() && term_off_grid(t, false))) continue;
      if (!vias) visit_add_pin_description(t);
      grid_values(true);
      visit_append_shapes(t->shape, true);
      int32_t xlo, ylo, xhi, yhi;
      // The view is fitted to the first shape alone, while the text above lists the whole chain.
      first_shape_box(t, &xlo, &ylo, &xhi, &yhi);
      visit_make_item(t->zlo, t->zhi, xlo, ylo, xhi, yhi, 0, 0);
      found = true;
    }
  if (found) visit_mark_found(vias ? "visit_off_grid_vias" : "visit_off_grid_pins", false);
}
void collect_off_grid_pins() { collect_off_grid_terms(false); }
void collect_off_grid_vias() { collect_off_grid_terms(true); }

// Each part sets its own form variable when it finds something, but all the items carry the stamp
// of off_grid_all, so they are removed together under that name.
void collect_off_grid_all() {
  collect_off_grid_components();
  collect_off_grid_wires();
  collect_off_grid_pins();
  collect_off_grid_vias();
}

bool manufacturing_grid_or_report() {
  if (any_layer_pitch_set()) return true;
  emit_message("noManuGridDefined");
  return false;
}

// pin is null for wires and vias, which have no pin line. The cast only satisfies the parameter
// type; visit_add_pin_description reads the pin and changes nothing in it.
void manufacturing_item(const shape_typ* s, const term_typ* pin) {
  if (pin) visit_add_pin_description(const_cast<term_typ*>(pin));
  manufacturing_description();
  visit_append_shapes(s, false);
  item_on_shape(s, 0, 0);
  // A recorded manufacturing grid blocks later ones, so without this the next item would repeat
  // the layer and grid of this one.
  visit_grid() = visit_grid_record{};
}

// which is the kind number from the table: 16 for wires, 32 for pins, and anything else is taken
// as vias. With report false a missing grid ends the collection without a message.
void collect_manufacturing(int which, bool report) {
  if (report && !manufacturing_grid_or_report()) return;
  if (!any_layer_pitch_set()) return;
  visit_grid() = visit_grid_record{};
  bool found = false;
  if (which == 16) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        for (shape_typ* s = live(w) ? w->shape : nullptr; s; s = s->next) {
          if (!orthogonal_direction(s->dir())) {
            // Shapes that do not run level or upright are not tested, and the record is cleared so
            // that nothing noted earlier is told for the next shape.
            visit_grid() = visit_grid_record{};
            continue;
          }
          if ((s->xpt == s->xsize && s->ypt == s->ysize) || !(shape_off_grid(s, true) != 0)) continue;
          manufacturing_item(s, nullptr), found = true;
        }
  } else if (which == 32) {
    // Pins are reached through their components, unlike wires and vias, which are reached through
    // the nets.
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      for (term_typ* p = c->pins; p; p = p->next_in_list)
        for (shape_typ* s = p->shape; s; s = s->next)
          if ((shape_off_grid(s, true) != 0)) manufacturing_item(s, p), found = true;
  } else {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm)
        for (shape_typ* s = t->isVia() ? t->shape : nullptr; s; s = s->next)
          if ((shape_off_grid(s, true) != 0)) manufacturing_item(s, nullptr), found = true;
  }
  if (found)
    visit_mark_found(which == 16 ? "visit_offm_grid_wires" : which == 32 ? "visit_offm_grid_pins" : "visit_offm_grid_vias",
                     false);
}
void collect_manufacturing_wires() { collect_manufacturing(16, true); }
void collect_manufacturing_pins() { collect_manufacturing(32, true); }
void collect_manufacturing_vias() { collect_manufacturing(64, true); }
void collect_manufacturing_all() {
  // The grid is asked for once here and the parts run with report false, so the user gets one
  // message rather than three.
  if (!manufacturing_grid_or_report()) return;
  collect_manufacturing(16, false);
  collect_manufacturing(32, false);
  collect_manufacturing(64, false);
}

// Outside IC mode, or with no layer pitch set, this finds nothing and gives no message. Otherwise
// it makes one item per pin, however many of its shapes are off the grid.
void collect_pins_off_manufacturing() {
  if (!is_ic_mode() || !any_layer_pitch_set()) return;
  bool found = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!(t->isVirtualMember() || t->isMetalPinOrSmd())) continue;
      int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
      int zlo = INT_MAX, zhi = 0;
      // The box and layers grow only over the shapes that are off the grid, so the view goes to
      // those; the text further down lists all shapes of the pin.
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (!(shape_off_grid(s, true) != 0)) continue;
        xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
        zlo = std::min<int>(zlo, s->zlo), zhi = std::max<int>(zhi, s->zhi);
      }
      // Layers count from 1, so a zhi still at 0 means that no shape was off the grid. It also
      // keeps the unset box from reaching the width calculation.
      if (zhi == 0) continue;
      visit_add_pin_description(t);
      // The layer and grid are told only when the test has recorded them; the pin is listed either
      // way.
      if (visit_grid().manufacturing_recorded) manufacturing_description();
      visit_append_shapes(t->shape, true);
      visit_make_item(zlo, zhi, xlo, ylo, xhi, yhi, pct5(xhi - xlo), pct5(yhi - ylo));
      visit_grid() = visit_grid_record{};
      found = true;
    }
  if (found) visit_mark_found("vp_off_manu_space", true);
}

// The name is the word the user types, and the category and kind identify its items when they are
// shown or removed. Kinds of combined types are sums of their parts, 15 = 1 + 2 + 4 + 8 and 112 =
// 16 + 32 + 64, but removal compares the whole number. no_fanout and pin_escape share one pair, so
// either word removes the items of both, and the title comes from the row that stands first.
const visit_type_row kTypes[] = {
    {"crossover", 1, 1, collect_crossover},
    {"crosstalk", 1, 2, collect_nothing},
    {"clearance", 1, 4, collect_clearance},
    {"length", 1, 8, collect_nothing},
    {"end_cap_violation", 1, 16, collect_nothing},
    {"antenna_rule_violation", 1, 32, collect_nothing},
    {"guides", 1, 64, collect_guides},
    {"markers", 1, 128, collect_markers},
    {"min_mask_edge_length", 1, 1024, collect_nothing},
    {"wire_reentrant", 1, 256, collect_nothing},
    {"uncoupled_length", 5, 1, collect_uncoupled},
    {"phase_errors", 5, 2, collect_phase},
    {"bend45", 2, 1, collect_bend45},
    {"bend90", 2, 2, collect_bend90},
    {"bendall", 2, 4, collect_bendall},
    {"wire_space", 2, 8, collect_nothing},
    {"incomplete", 2, 16, collect_incomplete},
    {"redundant", 2, 32, collect_redundant},
    {"no_fanout", 3, 1, collect_no_fanout},
    {"pin_escape", 3, 1, collect_no_fanout},
    {"pindata_small_than_min_proc", 3, 2, collect_nothing},
    {"pindata_inaccess", 3, 4, collect_nothing},
    {"pindata_off_manu_grid", 3, 8, collect_pins_off_manufacturing},
    {"pindata_off_wire_grid", 3, 16, collect_nothing},
    {"off_grid_components", 4, 1, collect_off_grid_components},
    {"off_grid_wires", 4, 2, collect_off_grid_wires},
    {"off_grid_pins", 4, 4, collect_off_grid_pins},
    {"off_grid_vias", 4, 8, collect_off_grid_vias},
    {"off_grid_all", 4, 15, collect_off_grid_all},
    {"off_grid_wires_manufacturing", 4, 16, collect_manufacturing_wires},
    {"off_grid_pins_manufacturing", 4, 32, collect_manufacturing_pins},
    {"off_grid_vias_manufacturing", 4, 64, collect_manufacturing_vias},
    {"off_grid_all_manufacturing", 4, 112, collect_manufacturing_all},
};

}  // namespace

// The table is static: callers read count rows and free nothing.
const visit_type_row* visit_type_table(int* count) {
  *count = static_cast<int>(std::size(kTypes));
  return kTypes;
}

// Adds one line per shape, or a single line when whole_chain is false. A null first adds nothing,
// so callers need not test for a terminal without shapes.
void visit_append_shapes(const shape_typ* first, bool whole_chain) {
  for (const shape_typ* s = first; s; s = whole_chain ? s->next : nullptr) {
    char box[160];
    // Four buffers, because all four texts must still be intact when the line is put together. A
    // line too long for box is cut off, not overrun.
    char a[40], b[40], c[40], d[40];
    std::snprintf(box, sizeof box, "%s on %s (%s %s) (%s %s)", shape_kind_text(s), layer_name_of(s->zlo),
                  visit_length_text(s->xlo, a, sizeof a), visit_length_text(s->ylo, b, sizeof b),
                  visit_length_text(s->xhi, c, sizeof c), visit_length_text(s->yhi, d, sizeof d));
    visit_append("visitStrs", box);
  }
}

void visit_add_pin_description(term_typ* t) {
  if (!t) return;
  visit_append("measureObj", "Pin", pin_name(t).c_str());
}

void visit_add_term_location(term_typ* t, int32_t x, int32_t y, const char* label) {
  if (!t) return;
  char a[40], b[40];
  visit_append("visitTermLocation", label ? label : "", visit_length_text(x, a, sizeof a), visit_length_text(y, b, sizeof b));
}

void visit_add_violating_connection(wire_typ* w) {
  // The set remembers connections between calls. A call outside a collection, or with null,
  // empties it, and the same connections can then be listed again.
  static std::set<const wire_typ*>* seen = new std::set<const wire_typ*>;
  if (!visit_collecting() || !w) {
    seen->clear();
    return;
  }
  // A connection reported several times, once for each rule it breaks for example, gives one item.
  if (!seen->insert(w).second) return;
  term_typ* from = w->from;
  term_typ* to = w->to;
  // When the first end is not a pin or SMD, the other end takes its place and is the only one
  // described, under the label "From". With no other end there is no item.
  if (!from || !from->isPinOrSmd()) from = to, to = nullptr;
  if (!from) return;
  if (w->net() && w->net()->name) visit_append("visitNetInfo", w->net()->name);
  for (auto [label, t] : {std::pair<const char*, term_typ*>{"From", from}, {"To", to}}) {
    if (!t) continue;
    // The tests run in this order, and a terminal that is none of the three kinds is told by its
    // coordinates instead of a name.
    if (t->isPinOrSmd()) {
      const place_typ* c = t->component();
      visit_append("visitPinInfo", label, "Pin", c && c->name() ? c->name() : "(no_name)",
                   t->name() ? t->name() : "(no_name)");
    } else if (t->isVia()) {
      visit_append("visitViaInfo", label, (t->kind_word & term_kind::kViaArray) ? "Array " : "");
    } else if (t->isVirtualMember()) {
      visit_append("visitVirtualPinInfo", label, t->name() ? t->name() : "(no_name)");
    } else {
      char x[40], y[40];
      visit_append("visitXYZInfo", label, visit_length_text(t->x, x, sizeof x), visit_length_text(t->y, y, sizeof y));
    }
  }
  visit_append_shapes(from->shape, true);
  if (to) visit_append_shapes(to->shape, true);
  int32_t xlo, ylo, xhi, yhi;
  first_shape_box(from, &xlo, &ylo, &xhi, &yhi);
  // The item is centred on the first shape of the from end, not on the whole connection. The
  // margin is a fiftieth of the master resolution: a resolution of 10000 gives 200 on each side.
  const int32_t m = master_resolution() / 50;
  visit_make_item(from->zlo, from->zhi, xlo, ylo, xhi, yhi, m, m);
}
