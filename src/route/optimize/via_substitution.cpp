// Narrower vias for the layers a via's wiring really uses.
#include "route/optimize/via_substitution.h"

#include <algorithm>
#include <vector>

#include "checks/violation_display.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/library.h"
#include "database/net.h"
#include "database/power.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/fanout/via_table.h"
#include "route/maze/drawing_state.h"
#include "route/maze/via_services.h"
#include "route/optimize/criticize.h"
#include "rules/layer_set_rules.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/routing/wire_end_index.h"
#include "runtime/units.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Test points, well ties and diodes keep the via they were made with.
constexpr uint32_t kKeptVia = term_flags2::kTestpoint | term_flags2::kWelltie | term_flags2::kDiode;

struct span {
  int lo = 0, hi = 0;
  const wire_typ* first = nullptr;  // the via's first wire, whose rules choose the via
  bool empty() const { return hi == 0; }
  void add(int z) {
    if (z <= 0) return;
    lo = empty() ? z : std::min(lo, z);
    hi = std::max(hi, z);
  }
};

bool via_may_change(const term_typ* via, bool selected_only) {
  return via->isVia() && via->zhi - via->zlo >= 2 && via->p_pads && !via->fixed() &&
         !(via->ttype & term_type::kProtect) && !(via->flags2 & kKeptVia) && (!selected_only || via->isSelected());
}

bool boxes_meet(const shape_typ* a, const shape_typ* b) {
  return a->xlo <= b->xhi && b->xlo <= a->xhi && a->ylo <= b->yhi && b->ylo <= a->yhi;
}

// The layers the via must keep: those of its wires, and those on which
// copper of its own net that no wire joins (a pad it stands on, a pour)
// touches it, since only the via's span joins that copper to the rest.
// Empty when the via has no wire, or when one of its connections is still
// unrouted (the route to come may need any layer of the span).
span needed_layers(term_typ* via) {
  span need;
  bool wired = false;
  for (link_typ* l = via->rebuildLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED) continue;
    if (!w->shape) return {};
    wired = true;
    if (!need.first) need.first = w;
    need.add(w->layer);
  }
  if (!wired || !via->net()) return {};
  for (term_typ* t = via->net()->first_term; t; t = t->pterm) {
    if (t == via) continue;
    for (const shape_typ* s = t->shape; s; s = s->next)
      for (const shape_typ* v = via->shape; v; v = v->next) {
        if (!boxes_meet(s, v)) continue;
        const int lo = std::max<int>(s->zlo ? s->zlo : 1, v->zlo), hi = std::min<int>(s->zlo ? s->zhi : 255, v->zhi);
        for (int z = lo; z <= hi; ++z) need.add(z);
      }
  }
  return need;
}

// The template of a different usable via spanning lo .. hi that lies
// inside the via's span and is no larger in x and y, as the table now
// stands; none otherwise.
term_typ* narrower_via(const term_typ* via, int lo, int hi) {
  // The table answers for the pair whether or not the router's search is
  // using it just now.
  const bool active = via_table_active();
  set_via_table_active(true);
  term_typ* c = via_table_cell(lo, hi);
  set_via_table_active(active);
  if (!c || !c->p_pads || !c->p_pads->usable_as_via || c->p_pads == via->p_pads) return nullptr;
  int cl = 0, ch = 0;
  via_size_and_layers(c, nullptr, nullptr, &cl, &ch);
  if (cl < via->zlo || ch > via->zhi || cl > lo || ch < hi) return nullptr;
  const padstack_typ *a = c->p_pads, *b = via->p_pads;
  if (a->xhi - a->xlo > b->xhi - b->xlo || a->yhi - a->ylo > b->yhi - b->ylo) return nullptr;
  return c;
}

// Gives the via the template's padstack and span.
bool rebuild_via(term_typ* via, term_typ* with) {
  int lo = 0, hi = 0;
  via_size_and_layers(with, nullptr, nullptr, &lo, &hi);
  return redraw_via_with(via, with->p_pads, lo, hi);
}

void report(const term_typ* with, const padstack_typ* old_pads, const term_typ* via) {
  if (log_level < 3) return;
  out_printf("## Substitute via %s for via %s at <%g, %g>\n", with->p_pads->name ? with->p_pads->name : "",
             old_pads && old_pads->name ? old_pads->name : "", to_user_units(via->x), to_user_units(via->y));
}

// The plane layers of the net that a via spanning lo .. hi would have to
// stretch to: the nearest below lo and the nearest above hi among the
// planes the via reaches now.  A plane lies between its routing layer and
// the next, so a via reaches it by spanning both.
void stretch_to_planes(const term_typ* via, const net_typ* net, int* lo, int* hi) {
  int below = 0, above = 0;
  for (int p = 1; p <= plane_layer_count; ++p) {
    const layer_typ* l = plane_layer(p);
    if (!l || !net_in_list(l->nets, net)) continue;
    const int z = l->plane_below_layer;
    if (z < via->zlo || z >= via->zhi) continue;
    if (z < *lo) below = std::max(below, z);
    if (z >= *hi && (above == 0 || z + 1 < above)) above = z + 1;
  }
  if (below) *lo = below;
  if (above) *hi = above;
}

}  // namespace

term_typ* select_via_for_span(const wire_typ* wire, term_typ* via, int lo, int hi) {
  // The board's table may hold vias the wire's own rules forbid it (a net
  // kept to through vias, or to layers a buried via would not reach): for
  // such a wire the table is fitted to its rules for this one choice and
  // handed back to the board's rules afterwards.
  const bool own_rules = wire && (wire_rules_name_layers(wire) || wire_rules_name_vias(wire));
  if (own_rules) set_rules_for_wire(wire);
  term_typ* with = narrower_via(via, lo, hi);
  if (own_rules) set_rules_for_wire(nullptr);
  return with ? with : via;
}

bool redraw_via_with(term_typ* via, padstack_typ* pads, int lo, int hi) {
  const int angle = static_cast<int>(via->rotation());
  // The drawing leaves its padstack as the template of the next vias the
  // router draws; this is no routing, so the router's choice stays.
  padstack_typ* const template_before = draw_walk.via_template;
  term_typ* drawn = draw_via(via, pads, via->x, via->y, lo, hi, false, angle);
  draw_walk.via_template = template_before;
  if (!drawn) return false;
  if (angle != 0) irtu_ConvertViaFields(drawn, VIA, static_cast<uint8_t>(drawn->flag_byte), angle, lo, hi);
  return true;
}

int substitute_via(term_typ* via, bool selected_only) {
  if (!via || !via_may_change(via, selected_only)) return 0;
  const span need = needed_layers(via);
  if (need.empty()) return 0;
  if (need.hi - need.lo + 1 == design_layer_count) return 0;
  if (need.lo == via->zlo && need.hi == via->zhi) return 0;
  term_typ* with = select_via_for_span(need.first, via, need.lo, need.hi);
  if (with == via) return 0;
  padstack_typ* const old_pads = via->p_pads;
  if (!rebuild_via(via, with)) return 0;
  report(with, old_pads, via);
  return 1;
}

void substitute_power_net_vias(net_typ* net, bool selected_only, int* count) {
  for (term_typ* via = net->first_term; via; via = via->pterm) {
    if (!via_may_change(via, selected_only)) continue;
    span need = needed_layers(via);
    if (need.empty()) continue;
    if (via->zlo >= need.lo && via->zhi <= need.hi) continue;
    int lo = need.lo, hi = need.hi;
    stretch_to_planes(via, net, &lo, &hi);
    if (via->zlo >= lo && via->zhi <= hi) continue;
    term_typ* with = select_via_for_span(need.first, via, lo, hi);
    if (with == via) return;
    padstack_typ* const old_pads = via->p_pads;
    const uint8_t contact_before = via->contact;
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (!rebuild_via(via, with)) {
      restore_checkpoint(checkpoint);
      continue;
    }
    if (power_term_on_plane(via)) {
      release_checkpoint(checkpoint);
      ++*count;
      report(with, old_pads, via);
      continue;
    }
    // Off the plane the via would feed nothing: it keeps its old span.
    restore_checkpoint(checkpoint);
    via->contact = contact_before;
  }
}

int substitute_buried_vias() {
  if (is_ic_mode()) return 0;
  const term_typ* first = first_via_definition();
  if (!first || !first->next_in_list) return 0;
  // Asked before the table is made for routing's use: a design of through
  // vias only leaves the router's table as it found it.
  if (all_vias_are_through()) return 0;
  const bool was = criticize_in_progress();
  set_criticize_in_progress(false);
  set_via_usage(via_usage_kind::kRouting, nullptr);
  int count = 0;
  const bool selected_only = any_wire_selected();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    n->rebuildTermLinks();
    if (n->isPower() || (n->flags & power_net_flags::kSplitPlane)) substitute_power_net_vias(n, selected_only, &count);
    if (n->isPower()) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) count += substitute_via(t, selected_only);
  }
  set_criticize_in_progress(was);
  if (trace_output_on) out_printf("## %d buried vias substituted.\n", count);
  return count;
}

// -- wire ends in long via pads ---------------------------------------------------

namespace {

bool on_layer(const shape_typ* s, int layer) { return s->zlo <= layer && layer <= s->zhi; }

// The direction the segment leaves the via in (up, down, right, left), or
// 0 for any other run.
int leaving_direction(const shape_typ* seg, bool at_from) {
  const int d = seg->dir();
  if (d < DIR_N || d > DIR_W) return 0;
  if (at_from) return d;
  return d == DIR_N ? DIR_S : d == DIR_S ? DIR_N : d == DIR_E ? DIR_W : DIR_E;
}

}  // namespace

bool vias_have_long_pads() {
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    if (!v->p_pads || !v->p_pads->usable_as_via) continue;
    for (const shape_typ* s = v->p_pads->shapes; s; s = s->next)
      if (s->xlo + s->xhi != 0 || s->ylo + s->yhi != 0 || s->xhi - s->xlo != s->yhi - s->ylo) return true;
  }
  return false;
}

int narrow_stub_in_via_pad(term_typ* via, wire_typ* wire) {
  if (!via || !wire || !wire->shape || !wire->shape->next) return 0;
  const bool at_from = wire->termFrom() == via;
  if (!at_from && wire->termTo() != via) return 0;
  shape_typ* seg = at_from ? wire->shape : wire->lastShape();
  shape_typ* neighbour = wire->shape;
  if (at_from) {
    neighbour = seg->next;
  } else {
    while (neighbour->next != seg) neighbour = neighbour->next;
  }
  const shape_typ* pad = nullptr;
  for (const shape_typ* s = via->shape; s && !pad; s = s->next)
    if (on_layer(s, seg->zlo) && s->xhi - s->xlo != s->yhi - s->ylo) pad = s;
  if (!pad) return 0;
  // The segment must end inside the pad (where its neighbour starts) and
  // stick out of it on both sides across its run.
  const int leaving = leaving_direction(seg, at_from);
  bool inside = false, wider = false;
  int32_t width = 0;
  switch (leaving) {
    case DIR_N: inside = neighbour->ylo <= pad->yhi; break;
    case DIR_S: inside = neighbour->yhi >= pad->ylo; break;
    case DIR_E: inside = neighbour->xlo <= pad->xhi; break;
    case DIR_W: inside = neighbour->xhi >= pad->xlo; break;
    default: return 0;
  }
  if (leaving == DIR_N || leaving == DIR_S) {
    wider = seg->xlo < pad->xlo && seg->xhi > pad->xhi;
    width = pad->xhi - pad->xlo;
  } else {
    wider = seg->ylo < pad->ylo && seg->yhi > pad->yhi;
    width = pad->yhi - pad->ylo;
  }
  if (!inside || !wider || width <= 0) return 0;
  const bool zoned = seg->zoned();
  if (zoned) unzone_shape(seg);
  // The junction where the narrow piece meets the rest of the wire.
  const int32_t jx = at_from ? seg->xsize : seg->xpt, jy = at_from ? seg->ysize : seg->ypt;
  term_typ* junction = create_pseudo_term(jx, jy, seg->zlo, wire->net(), true);
  if (!junction) {
    if (zoned) zone_add_shape(seg);
    return 0;
  }
  shape_typ* rest = nullptr;
  wire_typ* piece = nullptr;
  if (at_from) {
    rest = seg->next;
    seg->next = nullptr;
    piece = add_wire(junction, wire->termTo(), wire->width, wire->layer, wire->net(), rest, wire, true);
    if (piece) wire->setTermTo(junction, true);
  } else {
    rest = wire->shape;
    neighbour->next = nullptr;
    wire->shape = seg;
    piece = add_wire(wire->termFrom(), junction, wire->width, wire->layer, wire->net(), rest, wire, true);
    if (piece) wire->setTermFrom(junction, true);
  }
  if (!piece) {
    // Put the chain back as it was.
    if (at_from) {
      seg->next = rest;
    } else {
      neighbour->next = seg;
      wire->shape = rest;
    }
    if (zoned) zone_add_shape(seg);
    return 0;
  }
  piece->setType(wire->state());
  // The new wire follows the old one in the net's list.
  if (net_typ* n = wire->net(); n && n->first_wire == piece && piece != wire) {
    n->first_wire = piece->next_in_net;
    piece->next_in_net = wire->next_in_net;
    wire->next_in_net = piece;
    if (net_wire_end_index && net_wire_end_index->net == n) net_wire_end_index->lists_reordered();
  }
  seg->setDiameter(width);
  seg->refresh();
  wire->width = width;
  if (zoned) zone_add_shape(seg);
  return 1;
}

int narrow_stubs_in_via_pads() {
  const bool selection = any_wire_selected();
  int split = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    bool links_fresh = false;
    for (term_typ* via = n->first_term; via; via = via->pterm) {
      if (!via->isVia() || !via->p_pads || (selection && !via->isSelected())) continue;
      int fence = 0;
      if (!term_fence_area(via, &fence)) continue;
      if (!links_fresh) n->rebuildTermLinks();
      links_fresh = true;
      std::vector<wire_typ*> wires;
      for (link_typ* l = via->wireLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (w && w->state() != WIRE_DELETED && w->shape) wires.push_back(w);
      }
      for (wire_typ* w : wires)
        if (narrow_stub_in_via_pad(via, w)) {
          ++split;
          links_fresh = false;
        }
    }
  }
  return split;
}
