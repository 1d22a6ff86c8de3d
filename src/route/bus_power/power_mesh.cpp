/*
 * Puts via stacks where power metal of a net overlaps on different layers, and protects trunks
 * with the vias that tie them together. Joins go through join_shapes_with_via, which obtains a
 * connection from connect_to_trunk, sizes a via site to the overlap, inserts the stack and ends
 * the connection on it. The via-on-mesh pass feeds it one net at a time from the shared trunk
 * lists, pins before mesh, while join_stripe_layers feeds it new stripes against earlier ones.
 * Failed places stay in a list until the next via-on-mesh pass or a new design clears it, so the
 * report can be printed after the pass.
 */
#include "route/bus_power/power_mesh.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/bus_power/power_kinds.h"
#include "route/bus_power/power_trunks.h"
#include "route/bus_power/proute_pass.h"
#include "route/bus_power/proute_settings.h"
#include "route/bus_power/trunk_connect.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/power_straight.h"
#include "route/cleanup/power_via_stacks.h"
#include "route/maze/via_services.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "selection/protection.h"

namespace {

// The place is in database units and low and high are layer numbers; the report converts both. The
// net's name is held as a copied string, so printing doesn't reach back to the net.
struct connection_failure {
  int32_t x, y;
  int low, high;
  std::string net;
};
// Newest last; printed newest first.
std::vector<connection_failure> failures;

// Boxes that merely touch don't overlap: x ranges 0..10 and 10..20 fail because 10 < 10 is false.
bool strict_overlap(const shape_typ* a, const shape_typ* b) {
  return a->xlo < b->xhi && b->xlo < a->xhi && a->ylo < b->yhi && b->ylo < a->yhi;
}

void record_failure(int32_t x, int32_t y, int low, int high, const net_typ* n) {
  // Place and layer range alone identify a record, so repeated tries at one crossing leave one
  // line in the report.
  for (const connection_failure& f : failures)
    if (f.x == x && f.y == y && f.low == low && f.high == high) return;
  failures.push_back({x, y, low, high, n && n->name ? n->name : ""});
}

// Whether a via of the net already covers the box on every layer of the range.
bool vias_cover(const box_typ& x, int low, int high) {
  // Each layer is looked up by itself, so several vias can cover the range together: for layers 1
  // to 3, vias on 1-2 and 2-3 pass, while 1-2 alone fails at layer 3.
  for (int z = low; z <= high; ++z) {
    bool covered = false;
    ZoneSearch* s = zone_search_begin(x.xlo, x.ylo, x.xhi, x.yhi, z, z, 0, 0, false, route_zone_index());
    while (shape_typ* v = zone_search_next(s)) {
      if (v->objKind() != OBJ_TERM || !v->term() || !v->term()->isVia()) continue;
      if (v->zlo <= z && z <= v->zhi && v->xlo < x.xhi && x.xlo < v->xhi && v->ylo < x.yhi && x.ylo < v->yhi) {
        covered = true;
        break;
      }
    }
    // The inner loop leaves by break, not by return, so that the search is released on a hit as
    // well.
    s->release();
    if (!covered) return false;
  }
  return true;
}

const char* mesh_layer_name(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

bool is_component_pin(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->term() && s->term()->isPinOrSmd() && s->term()->component();
}

// Two trunks of one list (one direction) may be joined: two different
// shapes, one of them a terminal's, not two paths along the same axis, and
// overlapping beyond their edges.  Pins are left to the pin joins.
bool may_join_in_list(const shape_typ* a, const shape_typ* b) {
  // Only b is tested for being a pin; the callers have already skipped pins as a.
  if (a == b || is_component_pin(b)) return false;
  if (a->objKind() != OBJ_TERM && b->objKind() != OBJ_TERM) return false;
  const auto along_y = [](const shape_typ* s) { return s->dir() == DIR_N || s->dir() == DIR_S; };
  if (a->isPath() && b->isPath() && along_y(a) == along_y(b)) return false;
  return strict_overlap(a, b);
}

// For a wire the terminal at its start stands in. A null result is allowed: join_shapes_with_via
// then makes no join.
term_typ* owner_terminal(shape_typ* s) {
  if (s->objKind() == OBJ_TERM) return s->term();
  if (s->objKind() == OBJ_WIRE && s->wire()) return s->wire()->termFrom();
  return nullptr;
}

// Joins shape a with the trunks of the list that meet it on other layers;
// the number of joins.
int join_pin_to_trunks(shape_typ* a, term_typ* ta, const std::vector<shape_typ*>& list, int direction) {
  int joined = 0;
  for (shape_typ* t : trunks_in_box(list, a->xlo, a->ylo, a->xhi, a->yhi)) {
    // Shapes with the same layer range need no via. Ranges that differ but share a layer still go
    // on.
    if (t->zlo == a->zlo && t->zhi == a->zhi) continue;
    joined += join_shapes_with_via(a, ta, t, direction);
  }
  return joined;
}

bool strict_overlap(const shape_typ* s, const box_typ& b) {
  return s->xlo < b.xhi && b.xlo < s->xhi && s->ylo < b.yhi && b.ylo < s->yhi;
}

// A crossing with a terminal's shape takes in the terminal shapes of the
// net beside it on its layers (a pad built of several rectangles, the
// conductors of a pin) as far as the other shape reaches across the
// direction, so the via is sized to all the copper the stripe covers there.
// Direction 2 grows the crossing in x, 1 in y.
box_typ grow_crossing(const shape_typ* a, const shape_typ* b, box_typ x, int direction) {
  const net_typ* net = a->term() ? a->term()->pnet : nullptr;
  // Repeats until a round adds nothing, since each growth can reach another rectangle. With b
  // spanning x 0..100 and direction 2, a crossing 10..20 meets a pad 18..40 and becomes 10..40,
  // then meets one 35..120 and becomes 10..100. The limit at b's edges makes the loop end.
  for (bool grew = true; grew;) {
    grew = false;
    for (int z = a->zlo; z <= a->zhi; ++z) {
      ZoneSearch* s = zone_search_begin(x.xlo, x.ylo, x.xhi, x.yhi, z, z, 0, 0, false, route_zone_index());
      while (shape_typ* t = zone_search_next(s)) {
        const term_typ* tt = t->objKind() == OBJ_TERM ? t->term() : nullptr;
        if (!tt || tt->isVia() || tt->pnet != net || !strict_overlap(t, x)) continue;
        box_typ n = x;
        if (direction == 2) n.xlo = std::max(b->xlo, std::min(x.xlo, t->xlo)), n.xhi = std::min(b->xhi, std::max(x.xhi, t->xhi));
        else n.ylo = std::max(b->ylo, std::min(x.ylo, t->ylo)), n.yhi = std::min(b->yhi, std::max(x.yhi, t->yhi));
        if (n.xlo < x.xlo || n.xhi > x.xhi || n.ylo < x.ylo || n.yhi > x.yhi) {
          x = n;
          grew = true;
        }
      }
      s->release();
    }
  }
  return x;
}

}  // namespace

// Shape a supplies the terminal and the width of the connection, b is the trunk to reach, so the
// two are not interchangeable. Direction 2 measures widths in x, any other value in y.
int join_shapes_with_via(shape_typ* a, term_typ* ta, shape_typ* b, int direction) {
  if (!strict_overlap(a, b)) return 0;
  box_typ x(std::max(a->xlo, b->xlo), std::max(a->ylo, b->ylo), std::min(a->xhi, b->xhi), std::min(a->yhi, b->yhi));
  if (a->objKind() == OBJ_TERM && (direction == 1 || direction == 2)) x = grow_crossing(a, b, x, direction);
  const int low = std::min(a->zlo, b->zlo), high = std::max(a->zhi, b->zhi);
  // A crossing that vias already cover returns 0, as does a missing terminal, so callers count
  // neither as a join.
  if (low == high || vias_cover(x, low, high) || !ta) return 0;
  // The sum is taken in 64 bits: 1,500,000,000 + 1,600,000,000 doesn't fit in 32, though its half,
  // 1,550,000,000, does.
  const int32_t cx = static_cast<int32_t>((int64_t{x.xlo} + x.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t{x.ylo} + x.yhi) / 2);
  bool joined = false;
  // Three outcomes: false ends the attempt, joined means nothing is left to do, and otherwise the
  // connection to be given a via is in proute_current_wire, which must therefore be read after
  // this call.
  if (!connect_to_trunk(b, ta, cx, cy, direction, &joined)) return 0;
  if (joined) return 1;
  wire_typ* w = proute_current_wire;
  if (!w) {
    if (trace_output_on) out_printf("## via on mesh: no connection to give the via\n");
    return 0;
  }
  // Set before the via site is chosen, because the site is sized from the wire's width.
  set_power_wire_width(w, direction == 2 ? a->xhi - a->xlo : a->yhi - a->ylo);
  if (w->termTo() && w->termTo()->isVia()) return 1;
  net_typ* net = ta->pnet;
  // The stack stands where the two cross: its vias are sized to the
  // crossing, not to the whole of either stripe.
  const int32_t across = direction == 2 ? x.xhi - x.xlo : x.yhi - x.ylo;
  // The narrower of wire and crossing decides: a wire 40 wide over a crossing 25 wide gives a site
  // for 25.
  const straight_via_site site =
      mesh_via_site(a, b, std::min(w->width, across), direction == 2 ? 8 : 1, proute_use_square_array(), x);
  std::vector<term_typ*> table;
  int count = 0;
  term_typ* first = nullptr;
  term_typ* last = nullptr;
  // The order matters: via_stack_possible gets the table to fill, and the refusal test and the
  // insertion then read it.
  const bool possible =
      via_stack_possible(w, low, high, site.dir1, site.dir2, site.width1, site.width2, &table, &count) != nullptr &&
      !via_stack_refused(low, high, table);
  const int made =
      possible ? insert_via_stack(w, w->termTo(), site.x, site.y, low, high, table, &first, &last, true, true) : 0;
  // A stack that is not possible and one that could not be inserted end here alike. The failure
  // counter rises for every routing kind, but a record for the report is kept only in the
  // via-on-mesh kind.
  if (made <= 0) {
    if (proute.proute_kind == PROUTE_VIA_ON_MESH) record_failure(site.x, site.y, low, high, net);
    ++proute_counters.failures;
    return 0;
  }
  // The connection ends on the via of the stack that reaches A's layers.
  term_typ* via = first && first->zlo <= a->zhi && a->zlo <= first->zhi ? first : last;
  if (!via || !via->isVia()) {
    ++proute_counters.failures;
    w->setSelectedMark(false);
    return 0;
  }
  if (w->termTo() != via) {
    // The old end is kept before setTermTo replaces it, because the guide's matching end is found
    // by comparing with it; without that the guide would still name the old terminal.
    term_typ* old = w->termTo();
    w->setTermTo(via, true);
    if (guide_typ* g = w->guide) set_guide_ends(g, g->from == old ? via : g->from, g->to == old ? via : g->to);
  }
  w->setSelectedMark(false);
  // Protection and the fixed flag are given only once the connection ends on a via; the failure
  // exits above leave both unset.
  w->setProtectedMark(true);
  via->setFixedFlag(true);
  proute_count_success();
  proute_counters.vias += made;
  return 1;
}

// Only terminal shapes take part. Nets are not compared here, so both lists must come from the
// same net; the lists stay the caller's.
int join_stripe_layers(link_typ* earlier, link_typ* made, int direction) {
  int joins = 0;
  for (link_typ* m = made; m; m = m->next) {
    auto* s = static_cast<shape_typ*>(m->item);
    if (s->objKind() != OBJ_TERM || !s->term()) continue;
    for (link_typ* e = earlier; e; e = e->next) {
      auto* o = static_cast<shape_typ*>(e->item);
      if (o->objKind() != OBJ_TERM || !o->term()) continue;
      // A coarse test that lets touching boxes through; join_shapes_with_via applies the strict
      // one.
      if (!(s->xlo <= o->xhi && o->xlo <= s->xhi && s->ylo <= o->yhi && o->ylo <= s->yhi)) continue;
      joins += join_shapes_with_via(s, s->term(), o, direction);
    }
  }
  return joins;
}

void via_on_mesh_route() {
  failures.clear();
  // Protection comes off all the nets before the first is routed, and goes back on in a matching
  // loop after the last.
  for (net_list_typ* e = proute.proute_nets; e; e = e->next)
    protect_net_wires(e->net, PROTECT_OFF, PROTECT_ALL, 0, 0);
  int refresh = 0;
  // A stop request is looked at between nets, so a net once begun is finished.
  for (net_list_typ* e = proute.proute_nets; e && !proute_stopped(); e = e->next) {
    net_typ* n = e->net;
    collect_trunks(n, true);
    for (pcell_typ* c = proute.proute_cells; c; c = c->next)
      for (term_typ* p = c->component ? c->component->pins : nullptr; p; p = p->next_in_list) {
        if (p->pnet != n) continue;
        for (shape_typ* s = p->shape; s; s = s->next) {
          if (s->isPath()) continue;
          if (proute.has_area && !(s->xlo <= proute.area.xhi && proute.area.xlo <= s->xhi &&
                                   s->ylo <= proute.area.yhi && proute.area.ylo <= s->yhi))
            continue;
          // A pin taller than wide tries the horizontal trunks first, any other, squares included,
          // the vertical ones. A pin 20 wide and 60 high gives 2: horizontal trunks with direction
          // 2, and only if none joined, vertical trunks with direction 1.
          const int first = s->yhi - s->ylo > s->xhi - s->xlo ? 2 : 1;
          const auto& a = first == 1 ? trunk_lists.vertical : trunk_lists.horizontal;
          const auto& b = first == 1 ? trunk_lists.horizontal : trunk_lists.vertical;
          if (join_pin_to_trunks(s, p, a, first) == 0) join_pin_to_trunks(s, p, b, first == 1 ? 2 : 1);
        }
      }
    // Crossings of a horizontal with a vertical trunk are all handled in this loop, which leaves
    // only pairs within the vertical list for the next one.
    for (shape_typ* h : trunk_lists.horizontal) {
      if (is_component_pin(h)) continue;
      for (shape_typ* v : trunk_lists.vertical)
        if (!is_component_pin(v) && strict_overlap(h, v)) join_shapes_with_via(h, owner_terminal(h), v, 2);
      // Mesh of one direction stacked on two layers is joined once.
      for (shape_typ* o : trunk_lists.horizontal)
        if (may_join_in_list(h, o) && join_shapes_with_via(h, owner_terminal(h), o, 2)) break;
    }
    for (shape_typ* v : trunk_lists.vertical) {
      if (is_component_pin(v)) continue;
      for (shape_typ* o : trunk_lists.vertical)
        if (may_join_in_list(v, o) && join_shapes_with_via(v, owner_terminal(v), o, 1)) break;
    }
    process_pending_events();
    // The list is per net; clearing the pointer keeps the next net from starting on freed links.
    free_links(proute_made_wires);
    proute_made_wires = nullptr;
    proute_refresh_status(&refresh);
  }
  // Runs over every net even after a stop, since the first loop unprotected them all.
  for (net_list_typ* e = proute.proute_nets; e; e = e->next)
    protect_net_wires(e->net, PROTECT_ON, PROTECT_ALL, 0, 0);
  if (proute.eco) shrink_wires_in_eco_areas();
  free_proute_cells();
  free_trunks();
}

void protect_trunk_route() {
  for (net_list_typ* e = proute.proute_nets; e; e = e->next) {
    collect_trunks(e->net, false);
    for (const auto* list : {&trunk_lists.vertical, &trunk_lists.horizontal})
      for (shape_typ* s : *list) {
        if (s->objKind() != OBJ_WIRE || !s->wire()) continue;
        wire_typ* w = s->wire();
        w->setProtectedMark(true);
        for (term_typ* end : {w->termFrom(), w->termTo()}) {
          // Ends that are already fixed need no search, which also spares a via shared by several
          // trunk wires once one of them has fixed it.
          if (!end || !end->isVia() || end->fixed()) continue;
          // A via joins trunks of two layers when trunk shapes of the wires
          // at it lie on two layers and cover its point.
          int first_layer = 0;
          bool two = false;
          for (const wire_typ* x = end->pnet ? end->pnet->first_wire : nullptr; x && !two; x = x->next_in_net) {
            // A wire counts whichever of its ends is at the via; deleted wires can still be in the
            // net's list and are passed over.
            if (x->state() == WIRE_DELETED || (x->termFrom() != end && x->termTo() != end)) continue;
            for (const shape_typ* p = x->shape; p && !two; p = p->next) {
              // Narrow shapes don't count, so a via that leads from a trunk to a thin branch is
              // not fixed here.
              if (!is_trunk_width(p)) continue;
              if (!(p->xlo <= end->x && end->x <= p->xhi && p->ylo <= end->y && end->y <= p->yhi)) continue;
              // Zero means no layer seen yet, so a first shape on layer 1 sets it, another on 1
              // changes nothing, and one on 3 proves the via joins two layers.
              if (first_layer == 0) first_layer = p->zlo;
              else if (p->zlo != first_layer) two = true;
            }
          }
          if (two) end->setFixedFlag(true);
        }
      }
  }
  free_trunks();
}

// Printing leaves the records in place, so the report can be repeated.
void print_connection_failures(FILE* stream) {
  if (failures.empty()) {
    out_fprintf(stream, " Total connection failures : 0\n");
    return;
  }
  out_fprintf(stream, " Total connection failures : %d\n\n", static_cast<int>(failures.size()));
  for (auto f = failures.rbegin(); f != failures.rend(); ++f)
    out_fprintf(stream, "    %s         X=%.3f        Y=%.3f         %s ,        %s\n", f->net.c_str(),
                to_user_units(f->x), to_user_units(f->y), mesh_layer_name(f->low), mesh_layer_name(f->high));
}

// Counts distinct places and layer ranges, so it can be lower than proute_counters.failures, which
// also rises for repeats.
int connection_failure_count() { return static_cast<int>(failures.size()); }

void forget_connection_failures() { failures.clear(); }
