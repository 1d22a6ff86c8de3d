/*
 * Tests nets, wires, vias and pins against their design rules, marks the shapes that break them
 * for the view, and emits a count for most checks. disp_layer_rule_vio drives the work from the
 * bits in check_types.route: first stubs and net order, then one walk over the wires, then vias
 * and pins. The per-wire tests read a shared current rule, so set_rules_for_wire must run before
 * them for each wire and is reset with null after the walk. The stub report keeps the last net
 * written, so that a net's header appears once. The layer-set functions at the end also serve
 * counts that mark nothing.
 */
#include "checks/violation_display.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "checks/check_types.h"
#include "checks/conflict_markers.h"
#include "checks/net_order.h"
#include "checks/pin_access.h"
#include "checks/report_output.h"
#include "checks/violation_lines.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/design_rule_settings.h"
#include "database/routing/wire_grid.h"
#include "checks/corner_geometry.h"
#include "rules/compiled_rules.h"
#include "rules/layer_set_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "rules/select/highlight.h"
#include "selection/selection.h"

int net_via_count(const net_typ* net) {
  int n = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) ++n;
  return n;
}

namespace {

// The violation mark the view draws a shape with.
void mark_shape(shape_typ* s) { s->setPrecheckMark(true); }
void mark_wire(wire_typ* w) {
  for (shape_typ* s = w->shape; s; s = s->next) mark_shape(s);
}
void mark_term(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next) mark_shape(s);
}

// Null counts as not live, so items taken straight from a link list can be passed in.
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// Wires fixed at both ends are left alone by the rule checks.
bool checked_wire(const wire_typ* w) {
  // A wire that passes has at least one shape, which limit_way_violation relies on when it reads
  // the first shape's diameter.
  if (!live(w) || !w->shape) return false;
  // A missing end counts as not fixed, so a wire is skipped only when both terminals exist and are
  // fixed.
  const bool from_fixed = w->from && w->from->fixed();
  const bool to_fixed = w->to && w->to->fixed();
  return !(from_fixed && to_fixed);
}

// -- stubs ---------------------------------------------------------------------------------------

struct stub_report_state {
  const net_typ* net = nullptr;  // the net whose header is written
};
stub_report_state stub_report;

// A junction qualifies when at least one live wire ends on it and each of those wires has shapes.
// One attached wire without shapes rules the junction out, since the lengths of its branches are
// not settled yet.
bool junction_candidate(const term_typ* t, const net_typ* net) {
  if (t->node() != XYZ && t->node() != VIA) return false;
  int attached = 0;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || (w->from != t && w->to != t)) continue;
    if (!w->shape) return false;
    ++attached;
  }
  return attached > 0;
}

// Sums in 64 bits, because a run may join many wires whose weighted lengths together pass the
// 32-bit range.
int64_t run_length(wire_typ* run) {
  int64_t sum = 0;
  for (wire_typ* w = run; w; w = w->run_link) sum += wire_weighted_length(w);
  return sum;
}

// Measures the branches that start at the junction with a stub wire and end at a pin. With display
// set the run's wires are marked and the file is ignored; otherwise a line is written when there
// is a file. The count is the same either way.
int check_junction_stubs(term_typ* junction, net_typ* net, bool display, FILE* file) {
  int count = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || (w->from != junction && w->to != junction) || !(w->kind & wire_flags::kStub)) continue;
    // A negative result is raised to 0, so a stub of any positive length then breaks the rule.
    const int32_t max_stub = std::max<int32_t>(wire_rule_int(w), 0);
    if (net_junction_type(net) != REORDER_DAISY && w->joinType() == 0) continue;
    // The run is chained through the run_link field of the wires themselves, so it is measured,
    // marked or reported here before the next run is collected.
    wire_typ* run = collect_wire_run(w, 0);
    term_typ* a = nullptr;
    term_typ* b = nullptr;
    count_super_terms(run, &a, &b);
    // The pin is the end of the run opposite the junction. It stays null when the junction is
    // neither end, and a run that stops at something other than a pin is skipped as well.
    term_typ* pin = a == junction ? b : b == junction ? a : nullptr;
    if (!pin || !term_is_pin_like(pin)) continue;
    const int64_t length = run_length(run);
    // The limit itself is allowed: with a maximum of 50, a run of 50 passes and one of 51 is
    // counted.
    if (length <= max_stub) continue;
    ++count;
    if (display) {
      for (wire_typ* r = run; r; r = r->run_link) mark_wire(r);
    } else if (file) {
      report_stub_violations(file, net, junction, pin, length, max_stub);
    }
  }
  return count;
}

// -- the per-wire checks -------------------------------------------------------------------------

bool stagger_violation(wire_typ* w) {
  // A negative max_stagger means no limit, while 0 flags a wire of any positive weighted length.
  // The rule is the one set_rules_for_wire last selected, so that call must be for this wire.
  const rule_typ* r = current_rule_on_layer(w->layer);
  if (!r || r->max_stagger < 0) return false;
  if (wire_weighted_length(w) <= r->max_stagger) return false;
  mark_wire(w);
  return true;
}

// A rule without a use_layer list restricts nothing. With a list, one entry matching the wire's
// layer is enough to pass.
bool use_layer_violation(wire_typ* w) {
  const rule_typ* r = current_rule_on_layer(w->layer);
  if (!r || !r->use_layer) return false;
  for (const link_typ* l = r->use_layer; l; l = l->next)
    if (const auto* layer = static_cast<const layer_typ*>(l->item); layer && layer->index == w->layer) return false;
  mark_wire(w);
  return true;
}

// Limits how far a wire strays across its layer's preferred direction. Layers that are neither
// horizontal nor vertical, and negative limits, are exempt.
bool limit_way_violation(wire_typ* w) {
  const layer_typ* layer = layer_record(w->layer);
  if (!layer || (layer->direction != LAYER_HORIZONTAL && layer->direction != LAYER_VERTICAL)) return false;
  const int32_t limit = rule_int_or_default(layer);
  if (limit < 0) return false;
  const bool horizontal = layer->direction == LAYER_HORIZONTAL;
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const shape_typ* s = w->shape; s; s = s->next) {
    lo = std::min(lo, horizontal ? s->ylo : s->xlo);
    hi = std::max(hi, horizontal ? s->yhi : s->xhi);
  }
  // Taking off the diameter leaves the spread of the centre line. On a horizontal layer, boxes
  // from y 0 to 30 with diameter 10 give 20, which passes a limit of 20 and breaks one of 19. The
  // subtraction is widened first so that distant coordinates cannot overflow.
  const int64_t across = int64_t{hi} - lo - w->shape->diameter;
  if (across <= limit) return false;
  for (shape_typ* s = w->shape; s; s = s->next) {
    const int d = s->dir();
    // Only the shapes that do not run along the layer are marked, diagonals included, because they
    // are what carries the wire sideways.
    const bool along = horizontal ? (d == DIR_E || d == DIR_W) : (d == DIR_N || d == DIR_S);
    if (!along) mark_shape(s);
  }
  return true;
}

// A layer without a positive minimum is not checked.
bool below_min_process_width(const wire_typ* w) {
  const int32_t minimum = layer_min_process_width(w->layer);
  if (minimum <= 0 || !w->shape) return false;
  const shape_typ* s = w->shape;
  // A wire that is a single path of no length is only a point, so its width is not held against
  // the minimum.
  if (!s->next && s->isPath() && s->xpt == s->xsize && s->ypt == s->ysize) return false;
  return w->width < minimum;
}

// -- via counts ----------------------------------------------------------------------------------

bool net_via_limit_exceeded(net_typ* net, const rule_typ* rule) {
  // A negative limit means none. A limit of 0 is a real one here: a single via exceeds it.
  if (!rule || rule->max_total_vias < 0) return false;
  const int count = net_via_count(net);
  if (count <= rule->max_total_vias) return false;
  emit_message("netMaxViasError", net_name(net), format_int(count), format_int(rule->max_total_vias));
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) mark_term(t);
  return true;
}

// A group counts the vias at the ends of its from-tos' wires, each once;
// past its limit every end of those wires is marked.
void group_via_limit_exceeded(const fromto_group_typ* group) {
  const rule_typ* rule = group->rule;
  if (!rule || rule->max_total_vias <= 0) return;
  std::vector<term_typ*> ends;
  int count = 0;
  for (const link_typ* l = group->members; l; l = l->next) {
    const auto* member = static_cast<const group_member_typ*>(l->item);
    if (!member || !member->fromto) continue;
    for (const link_typ* p = member->fromto->path; p; p = p->next) {
      const auto* w = static_cast<const wire_typ*>(p->item);
      if (!live(w)) continue;
      for (term_typ* t : {w->termFrom(), w->termTo()}) {
        // Wires that meet share a terminal, and from-tos of a group may share wires. The list of
        // ends seen so far keeps a common via from counting twice: two wires meeting at one via
        // add 1, not 2.
        if (!t || std::find(ends.begin(), ends.end(), t) != ends.end()) continue;
        ends.push_back(t);
        if (t->isVia()) ++count;
      }
    }
  }
  if (count <= rule->max_total_vias) return;
  emit_message("groupMaxViasError", group->name ? group->name : "", format_int(count),
               format_int(rule->max_total_vias));
  for (term_typ* t : ends) mark_term(t);
}

// The class rule is tried only when the net's own rule is not exceeded, so a net is reported at
// most once. With 4 vias, an own limit of 5 passes and a class limit of 3 then reports the net.
void check_max_vias() {
  for (const fromto_group_typ* g = first_fromto_group(); g; g = g->next)
    if (!(g->flags & group_flag_bits::kDeleted)) group_via_limit_exceeded(g);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!net_via_limit_exceeded(n, n->own_rule)) net_via_limit_exceeded(n, n->class_rule);
}

// -- corners --------------------------------------------------------------------------------------

// Pairs of consecutive shapes that turn by a right angle or more.
int unmitered_corners(wire_typ* w) {
  // Counts corners, not wires: three shapes with two such turns between them give 2, and the
  // middle shape belongs to both. Pairs with an all-angle shape are passed over before the table
  // is consulted.
  int count = 0;
  for (shape_typ* a = w->shape; a && a->next; a = a->next) {
    shape_typ* b = a->next;
    if (a->dir() == DIR_ALL_ANGLE || b->dir() == DIR_ALL_ANGLE) continue;
    const int corner = corner_table(a->dir(), b->dir());
    if (corner == 0 || corner == 1 || corner == 3) continue;
    mark_shape(a);
    mark_shape(b);
    ++count;
  }
  return count;
}

// -- pins ----------------------------------------------------------------------------------------

// Per layer: the minimum process width when positive, else the layer's
// wire width.  False (after noLayerWidth) when a layer has neither.
bool minimum_width_table(std::vector<int32_t>* table) {
  // Layers are numbered from 1, so the table has one spare entry at index 0 and can be indexed by
  // layer number directly.
  table->assign(static_cast<size_t>(design_layer_count) + 1, 0);
  for (int l = 1; l <= design_layer_count; ++l) {
    int32_t w = layer_min_process_width(l);
    if (w <= 0) {
      const layer_typ* layer = layer_record(l);
      const rule_typ* r = layer ? current_rule_on_layer(l) : nullptr;
      w = r && r->width > 0 ? r->width : 0;
    }
    if (w <= 0) {
      const layer_typ* layer = layer_record(l);
      emit_message("noLayerWidth", layer && layer->name ? layer->name : "");
      // The remaining layers would still hold 0, which every pin satisfies, so the caller must not
      // use the table after a false return.
      return false;
    }
    (*table)[l] = w;
  }
  return true;
}

bool is_pin(const term_typ* t) { return t->isVirtualMember() || t->isMetalPinOrSmd(); }

// One side of one shape reaching the minimum on one of its layers is enough. A pin of 10 by 30
// passes a minimum of 20 by its longer side. The layer range is clipped to the table, which has
// entries only up to design_layer_count.
bool pin_too_small(const term_typ* t, const std::vector<int32_t>& minimum) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    for (int l = std::max<int>(s->zlo, 1); l <= s->zhi && l <= design_layer_count; ++l)
      if (s->xhi - s->xlo >= minimum[l] || s->yhi - s->ylo >= minimum[l]) return false;
  return true;
}

// Takes the grid line that the shape's centre snaps to and asks whether a wire of minimum width
// along it stays inside the shape, in x or in y. For a shape from x 0 to 20 and a minimum of 10, a
// snapped x from 5 to 15 passes. One fit on one layer is enough.
bool pin_on_wire_grid(const term_typ* t, const std::vector<int32_t>& minimum) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    for (int l = std::max<int>(s->zlo, 1); l <= s->zhi && l <= design_layer_count; ++l) {
      const int32_t half = minimum[l] / 2;
      const int32_t x = snap_x_to_wire_grid((s->xlo + s->xhi) / 2, l, 0, 0);
      const int32_t y = snap_y_to_wire_grid((s->ylo + s->yhi) / 2, l, 0, 0);
      if (x - half >= s->xlo && x + half <= s->xhi) return true;
      if (y - half >= s->ylo && y + half <= s->yhi) return true;
    }
  return false;
}

void check_pins(uint32_t on, const std::vector<int32_t>& minimum, bool report) {
  int too_small = 0, off_grid = 0;
  // Either bit turns on the same size test, so a pin is counted once even when both are set.
  const bool small_on = (on & check_bit::kPinTooSmall) || (on & check_bit::kMinWidthPin);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      // The kind of the first shape decides: pins that do not start with a rectangle are left out
      // of both tests.
      if (!is_pin(t) || !t->shape || t->shape->shapeKind() != RECTANGLE) continue;
      if (small_on && pin_too_small(t, minimum)) {
        mark_via_conflict_on_layer(t, minimum.data(), 8);
        if (report) report_pin_violation(t, "Pin Small Than Minimum Process Width");
        ++too_small;
      }
      // The two tests are independent, so one pin can be marked and counted for its size and for
      // the grid.
      if ((on & check_bit::kOffWireGridPin) && !pin_on_wire_grid(t, minimum)) {
        mark_via_conflict(t, 4);
        if (report) report_pin_violation(t, "Pin Off Wire Grid");
        ++off_grid;
      }
    }
  if (small_on) emit_message("dispPinTooSmall", format_int(too_small));
  if (on & check_bit::kOffWireGridPin) emit_message("dispPinOffWireGrid", format_int(off_grid));
}

// -- vias ----------------------------------------------------------------------------------------

const link_typ* via_list_of(const rule_typ* r) { return r ? r->use_via : nullptr; }

bool padstack_listed(const link_typ* list, const void* padstack) {
  for (const link_typ* l = list; l; l = l->next)
    if (l->item == padstack) return true;
  return false;
}

// Vias whose padstack the use_via list that applies to them leaves out.
int check_use_via() {
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    // The net's own list replaces the class list; the two are never combined.
    const link_typ* net_default = via_list_of(n->own_rule) ? via_list_of(n->own_rule) : via_list_of(n->class_rule);
    const link_typ* previous = net_default;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isVia()) continue;
      const wire_typ* ruled = nullptr;
      // The first live wire in net order that touches the via decides which rules apply to it;
      // later wires are not consulted. A via with no live wire is not checked.
      for (const wire_typ* w = n->first_wire; w && !ruled; w = w->next_in_net)
        if (live(w) && (w->from == t || w->to == t)) ruled = w;
      if (!ruled) continue;
      // The most specific list wins: from-to, then group, then the wire's own rule. Without any of
      // these the via takes the list used for the via before it on the net, which starts as the
      // net default.
      const link_typ* list = via_list_of(ruled->fromtoRule());
      if (!list) list = via_list_of(ruled->groupRule());
      if (!list) list = via_list_of(ruled->own_rule);
      if (!list) list = previous;
      previous = list;
      // When no list applies, every padstack is allowed.
      if (list && !padstack_listed(list, t->p_pads)) {
        mark_via_conflict(t, 0);
        ++count;
      }
    }
  }
  return count;
}

// With nothing selected all nets are checked. The answer depends on the selection counts, so
// disp_stub_vio updates them before its walk.
bool nets_to_check(const net_typ* n) { return count_selected_nets() == 0 || (n->flags & net_flags::kSelected); }

}  // namespace

void report_stub_violations(FILE* file, const net_typ* net, const term_typ* from, const term_typ* to, int64_t length,
                            int32_t max_stub) {
  if (!file) return;
  // The header is written only when the net changes, so the violations of one net have to be
  // reported together.
  if (stub_report.net != net) {
    stub_report.net = net;
    out_fprintf(file, "-----------------------------------------------------\n");
    out_fprintf(file, "\n\n--- Stub Violations for Net %s ----------------------\n", net ? net_name(net) : "");
  }
  char* a = describe_object(from, nullptr);
  char* b = describe_object(to, nullptr);
  // When only the second end has a name, the ends trade places so that the named one is printed
  // first. The terminals are swapped along with the texts, before the coordinates are read, so
  // each name keeps its own position.
  if ((!a || !*a) && b && *b) {
    std::swap(a, b);
    std::swap(from, to);
  }
  const double ax = from ? to_user_units(from->x) : 0, ay = from ? to_user_units(from->y) : 0;
  const double bx = to ? to_user_units(to->x) : 0, by = to ? to_user_units(to->y) : 0;
  out_fprintf(file, "From %s (%g, %g),  To %s (%g, %g)", a && *a ? a : "Junction", ax, ay, b && *b ? b : "Junction",
              bx, by);
  // The conversion takes 32 bits, so a longer run is printed as the largest 32-bit length instead
  // of wrapping to a wrong or negative one.
  out_fprintf(file, " length = %g, max stub = %g\n", to_user_units(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX))),
              to_user_units(max_stub));
  // Both descriptions belong to this function once returned, and are freed after the last print
  // that uses them.
  delete[] a;
  delete[] b;
}

int disp_stub_vio(bool display, FILE* file) {
  update_selection_counts();
  // Cleared before and after the walk, so that a later report starting with the same net writes
  // its header again and no net pointer is held between reports.
  stub_report.net = nullptr;
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!nets_to_check(n)) continue;
    n->rebuildTermLinks();
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (junction_candidate(t, n)) count += check_junction_stubs(t, n, display, display ? nullptr : file);
  }
  stub_report.net = nullptr;
  if (display) emit_message("dispStubVio", format_int(count));
  return count;
}

void disp_layer_rule_vio(bool report) {
  const uint32_t on = check_types.route;
  if (on & check_bit::kStub) disp_stub_vio(true, nullptr);
  if (on & check_bit::kOrder) check_net_order(false, true, false, nullptr);
  int stagger = 0, use_layer = 0, limit_way = 0, miter = 0, min_width = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!checked_wire(w)) continue;
      // Must come before the tests below: they look up the current rule by layer and would
      // otherwise judge this wire by the previous one's rules.
      set_rules_for_wire(w);
      if ((on & check_bit::kStagger) && stagger_violation(w)) ++stagger;
      if ((on & check_bit::kUseLayer) && use_layer_violation(w)) ++use_layer;
      if (on & check_bit::kUseLayerset) check_use_layerset(w, wire_layer_sets(w), true);
      // This total adds up corners, while the stagger, layer and limit-way totals count wires.
      if (on & check_bit::kMiter) miter += unmitered_corners(w);
      if ((on & check_bit::kLimitWay) && limit_way_violation(w)) ++limit_way;
    }
  // Drops the last wire's rules, so that the width lookup for the pin checks does not depend on
  // which wire came last.
  set_rules_for_wire(nullptr);
  if (on & check_bit::kStagger) emit_message("dispStaggerVio", format_int(stagger));
  if (on & check_bit::kUseLayer) emit_message("dispUseLayerVio", format_int(use_layer));
  if (on & check_bit::kMiter) emit_message("dispMiterVio", format_int(miter));
  if (on & check_bit::kLimitWay) emit_message("dispLimitWayVio", format_int(limit_way));
  if (on & check_bit::kUseVia) emit_message("dispUseViaVio", format_int(check_use_via()));
  if (on & check_bit::kMaxVia) check_max_vias();
  constexpr uint32_t kPinChecks = check_bit::kMinWidthPin | check_bit::kMinWidthWire | check_bit::kOffWireGridPin |
                                  check_bit::kPinTooSmall | check_bit::kInaccessiblePin;
  if (on & kPinChecks) {
    std::vector<int32_t> minimum;
    // A layer without a usable width ends the display here, after noLayerWidth has named it.
    if (!minimum_width_table(&minimum)) return;
    if (on & check_bit::kMinWidthWire) {
      // This walk takes every live wire with shapes, including those fixed at both ends that the
      // earlier walk skips.
      for (net_typ* n = net_typ::firstNet(); n; n = n->next)
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
          if (live(w) && below_min_process_width(w)) {
            mark_wire(w);
            ++min_width;
          }
      emit_message("dispMinProcWidthVio", format_int(min_width));
    }
    check_pins(on, minimum, report);
    if (on & check_bit::kInaccessiblePin) emit_message("dispInaccessiblePin", format_int(check_inaccessible_pins(report)));
  }
  if (on & check_bit::kOffManufGridPin) highlight_off_manufacturing_pins(true);
}

bool wire_below_min_process_width(const wire_typ* wire) { return live(wire) && below_min_process_width(wire); }

// -- layer sets ----------------------------------------------------------------------------------

const link_typ* wire_layer_sets(const wire_typ* wire) {
  // Reads the current rule, so the caller must have run set_rules_for_wire for this wire. Null
  // means that layer sets do not restrict it.
  const rule_typ* r = wire ? current_rule_on_layer(wire->layer) : nullptr;
  return r ? r->use_layerset : nullptr;
}

// Looks for the one layer set that applies by length, asking the wire's guide first, then the
// guide's groups, the net and last the net's classes. The first that yields a set ends the search
// with 1. A result of 0 means none was chosen, and callers then fall back on the whole list.
int find_layerset_rule(const wire_typ* wire, const link_typ* sets, layer_set_typ** chosen, bool* from_pairs) {
  *chosen = nullptr;
  if (from_pairs) *from_pairs = false;  // no pair tables of layer sets yet
  if (!wire || !sets) return 0;
  if (wire->guide && choose_layer_set_by_length(wire->guide, sets, chosen)) return 1;
  for (const link_typ* l = wire->guide ? wire->guide->memberships : nullptr; l; l = l->next)
    if (const auto* m = static_cast<const group_member_typ*>(l->item); m && m->group &&
        choose_layer_set_by_length(m->group, sets, chosen))
      return 1;
  const net_typ* net = wire->net();
  if (net && choose_layer_set_by_length(net, sets, chosen)) return 1;
  for (const link_typ* l = net ? net->classes : nullptr; l; l = l->next)
    if (choose_layer_set_by_length(static_cast<const net_class_typ*>(l->item), sets, chosen)) return 1;
  return 0;
}

// A null set contains no layer, so the answer is false.
bool layer_in_set(int layer, const layer_set_typ* set) {
  for (const link_typ* l = set ? set->layers : nullptr; l; l = l->next)
    if (const auto* t = static_cast<const layer_typ*>(l->item); t && t->index == layer) return true;
  return false;
}

bool layer_in_layersets(const wire_typ* wire, const link_typ* sets) {
  for (const link_typ* l = sets; l; l = l->next)
    if (layer_in_set(wire->layer, static_cast<const layer_set_typ*>(l->item))) return true;
  return false;
}

// A chosen set narrows the rule to itself. With sets of layers 1 and 2 and of layers 3 and 4, a
// wire on layer 3 breaks the rule when the first set is chosen, but passes when none is, because
// some set holds its layer. Without sets there is nothing to break.
bool check_use_layerset(wire_typ* wire, const link_typ* sets, bool mark) {
  if (!sets) return false;
  layer_set_typ* chosen = nullptr;
  const bool violates = find_layerset_rule(wire, sets, &chosen, nullptr) ? !layer_in_set(wire->layer, chosen)
                                                                          : !layer_in_layersets(wire, sets);
  if (violates && mark) mark_wire(wire);
  return violates;
}

namespace {

// A wire exactly as long as the threshold still counts as short.
bool exempt_by_length(wire_typ* w) { return wire_weighted_length(w) <= fanout_length_threshold; }

// A wire on the first or last layer between a via and an SMD pad.
bool outer_fanout_wire(const wire_typ* w) {
  if (w->layer != 1 && w->layer != design_layer_count) return false;
  const term_typ* a = w->from;
  const term_typ* b = w->to;
  return a && b && ((a->isVia() && b->node() == SMD) || (b->isVia() && a->node() == SMD));
}

bool between_vias(const wire_typ* w) { return w->from && w->to && w->from->isVia() && w->to->isVia(); }

// Runs the test on each checked wire with that wire's rules in force, since both tests used here
// find their layer sets through the current rule. The rules are dropped after the walk.
template <typename Test>
int count_layerset_wires(Test test) {
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!checked_wire(w)) continue;
      set_rules_for_wire(w);
      if (test(w)) ++count;
    }
  set_rules_for_wire(nullptr);
  return count;
}

}  // namespace

// Shapes on layers 1 to 2 and 2 to 4 give a span of 1 to 4. A padstack without shapes leaves the
// low end above the high end, so callers should test for shapes first.
void padstack_layer_span(const padstack_typ* p, int* lo, int* hi) {
  *lo = INT32_MAX, *hi = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    *lo = std::min<int>(*lo, s->zlo);
    *hi = std::max<int>(*hi, s->zhi);
  }
}

// Padstacks that cannot serve as vias or have no shapes are ignored; if no others exist the answer
// is true.
bool all_vias_are_through() {
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->usable_as_via || !p->shapes) continue;
    int lo = 0, hi = 0;
    padstack_layer_span(p, &lo, &hi);
    if (lo != 1 || hi != design_layer_count) return false;
  }
  return true;
}

bool wire_breaks_layerset(const wire_typ* wire) {
  // The helpers take a non-const wire, but nothing here marks or changes it.
  auto* w = const_cast<wire_typ*>(wire);
  const link_typ* sets = wire_layer_sets(w);
  if (!w || w->layer == 0 || !sets) return false;
  // A short wire is excused when its layer is in none of the sets, and the next line excuses a
  // short fanout on an outer layer even if a set holds that layer.
  if (!layer_in_layersets(w, sets) && exempt_by_length(w)) return false;
  if (outer_fanout_wire(w) && exempt_by_length(w)) return false;
  layer_set_typ* chosen = nullptr;
  bool from_pairs = false;
  const int ruled = find_layerset_rule(w, sets, &chosen, &from_pairs);
  if (from_pairs) return false;
  return ruled ? !layer_in_set(w->layer, chosen) : true;
}

bool wire_breaks_layerset_for_report(const wire_typ* wire) {
  auto* w = const_cast<wire_typ*>(wire);
  const link_typ* sets = wire_layer_sets(w);
  if (!w || !sets) return false;
  layer_set_typ* chosen = nullptr;
  bool from_pairs = false;
  const int ruled = find_layerset_rule(w, sets, &chosen, &from_pairs);
  // A wire on a layer of its chosen set passes at once; the exemptions below are weighed only for
  // the others.
  if (ruled ? layer_in_set(w->layer, chosen) : (from_pairs && layer_in_layersets(w, sets))) return false;
  if (outer_fanout_wire(w) && exempt_by_length(w)) return false;
  // A short hop between vias is excused only when some usable padstack does not span all the
  // layers.
  if (between_vias(w) && !all_vias_are_through() && exempt_by_length(w)) return false;
  return true;
}

int count_layerset_violations_a() { return count_layerset_wires(wire_breaks_layerset_for_report); }
// Unlike the count above, this one grants no exemption for short wires: a short outer-layer fanout
// on a layer outside all the sets is counted here but not there. Passing false keeps the count
// from marking any shape.
int count_layerset_violations_b() {
  return count_layerset_wires([](wire_typ* w) { return check_use_layerset(w, wire_layer_sets(w), false); });
}
