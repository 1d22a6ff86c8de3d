#include "route/cleanup/dangling.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "database/figures/fences.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "database/routing/net_merge.h"
#include "database/routing/net_wiring.h"
#include "route/cleanup/rip_up.h"
#include "route/cleanup/via_usage.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/control/routing_params.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "database/verify_nets.h"

using namespace cleanup;

bool power_route_active = false;

namespace {

bool skipped(const net_typ* n) { return (n->flags & net_flags::kSkip) != 0; }
bool pseudo_or_via(const term_typ* t) { return t && (t->node() == XYZ || t->node() == VIA); }

// The layer of the first live wire at the terminal, 0 for none.
int live_wire_layer(term_typ* t) {
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w->state() != WIRE_DELETED) return w->layer;
  }
  return 0;
}

bool dangling(term_typ* t) { return t && pseudo_or_via(t) && !t->isVirtualMember() && live_wire_count(t) < 2; }
// The escapes the fanout passes lay end on vias that nothing else may reach
// yet (a pin of a net of one pin, a connection still to route): routing is
// to start from them, so the clean-up of those passes leaves them standing.
bool fanout_escape_end(const term_typ* t) { return route_params.fanout_passes > 0 && via_has_fanout_attribute(t); }
// Stand-in until the database offers a standalone mark for vias: it keeps
// no dangling end here yet, only the fixed flag, the test, tie and diode
// attributes and the fanout's own escapes do.
bool pinned_down(const term_typ* t) { return t->fixed() || test_tie_or_diode(t) || fanout_escape_end(t); }

// Stand-in until the database keeps stacked vias: no via has a partner, so
// every via of a shield loop is re-checked (one whose stacked partner is
// another via will be left to that partner).
void recheck_shield_loop_vias(wire_typ* w) {
  for (term_typ* t : {w->from, w->to})
    if (t && t->isVia()) check_via_usage(t, 0, 0);
}

// The end of the wire that the test finds dangling (its first end first),
// when the wire lies in one fence area and that end is not pinned down.
template <typename Dangles>
term_typ* removable_end(const wire_typ* w, Dangles dangles) {
  if (!wire_in_one_fence_area(w)) return nullptr;
  term_typ* end = dangles(w->from) ? w->from : dangles(w->to) ? w->to : nullptr;
  return end && !pinned_down(end) ? end : nullptr;
}

// Removes the wire with the string behind it up to its far end; the run
// wire that the rip-up made between the string's ends goes too.
void remove_string(wire_typ* w) {
  const int state = w->state();
  reroute_record record{w, nullptr};
  prepare_connection_reroute(&record, 0, nullptr, nullptr, nullptr, 0);
  wire_typ* run = record.replacement;
  if (!ZORUndo_recording_active) {
    delete_wire_list(delete_chain_head(), run);
    if (run) del_run_wire(run);
    return;
  }
  // Inside an undoable command the string goes with undo records.  The
  // rip-up marked the string's wires hidden and its junctions for deletion;
  // those marks come off before the records are made, so that undo brings
  // the wiring back as it was and not as the rip-up had marked it.
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> junctions;
  for (wire_typ* x = delete_chain_head(); x && x != stale_run_marker(); x = x->run_link) {
    wires.push_back(x);
    for (term_typ* t : {x->from, x->to}) {
      if (!t || !term_marked_for_deletion(t) || real_end(t) || protected_term(t)) continue;
      if (run && (t == run->from || t == run->to)) continue;
      if (std::find(junctions.begin(), junctions.end(), t) == junctions.end()) junctions.push_back(t);
    }
  }
  restore_ripped_string(&record);
  // Only fresh wires join a string behind the first one.
  for (wire_typ* x : wires) x->setType(x == w ? state : WIRE_FRESH);
  for (wire_typ* x : wires) irtu_delete_wire(x, nullptr, false, false, 0);
  for (term_typ* t : junctions)
    if (live_wire_count(t) == 0) irtu_delete_terminal(t, 0);
}

bool shapes_overlap(const term_typ* a, const term_typ* b) {
  for (const shape_typ* s = a->shape; s; s = s->next)
    for (const shape_typ* t = b->shape; t; t = t->next)
      if (s->xlo <= t->xhi && t->xlo <= s->xhi && s->ylo <= t->yhi && t->ylo <= s->yhi) return true;
  return false;
}

// One antenna pass; *again is set when another pass is wanted.
int antenna_pass(net_typ* net, bool* again) {
  int removed = 0;
  net->rebuildTermLinks();
  for (term_typ* p = net->first_term; p;) {
    term_typ* next = p->pterm;
    // The via a fanout planted is where the pin's escape is meant to end,
    // routed on or not.
    if (!pseudo_or_via(p) || pinned_down(p) || via_has_fanout_attribute(p)) {
      p = next;
      continue;
    }
    int wires = 0, shaped = 0;
    bool guarded = false;
    wire_typ* q = nullptr;
    for (link_typ* l = p->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w->state() == WIRE_DELETED) continue;
      ++wires;
      guarded = guarded || protected_wire(w);
      if (w->shape) ++shaped, q = w;
    }
    if (wires < 2 || shaped != 1 || guarded || loop_wire(q)) {
      p = next;
      continue;
    }
    term_typ* r = q->otherEnd(p);
    if (!r) {
      p = next;
      continue;
    }
    if (next == r) next = r->pterm;
    replace_term(p, r);
    // Inside an undoable command the wire goes with its undo record, as the
    // terminal did.
    if (ZORUndo_recording_active) irtu_delete_wire(q, nullptr, false, false, 0);
    else unlink_wire_from_guides(q, 2);
    net->rebuildTermLinks();
    ++removed;
    if (pseudo_or_via(r)) *again = true;
    p = next;
  }
  return removed;
}

}  // namespace

void replace_term(term_typ* old_term, term_typ* new_term) {
  if (!old_term || !new_term || old_term == new_term) return;
  std::vector<wire_typ*> wires;
  for (link_typ* l = old_term->rebuildLinks(); l; l = l->next) wires.push_back(static_cast<wire_typ*>(l->item));
  for (wire_typ* w : wires) {
    const bool hit = w->from == old_term || w->to == old_term;
    if (w->from == old_term) irtu_WireSetTermfrom(w, new_term, true, true);
    if (w->to == old_term) irtu_WireSetTermto(w, new_term, true, true);
    if (!hit && trace_output_on) out_printf("## replace_term: Wire miss the old pin.\n");
  }
  net_typ* net = new_term->net();
  irtu_delete_terminal(old_term, 0);
  if (!net || !trace_output_on) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && (w->from == old_term || w->to == old_term))
      out_printf("## wire in net still pointing to replace'd_term %p\n", static_cast<void*>(old_term));
}

// Stand-in until the database offers the net flag that exempts a net from
// this removal: only skipped nets are left alone.
int remove_net_dangling_wires(net_typ* net) {
  if (!net || skipped(net)) return 0;
  if (net->isPower()) return clean_net_dangling_wiring(net);
  // A re-routed ring that closed on one junction comes back as a wire from
  // that point to itself of no length: it joins nothing, yet it would keep
  // the point, and the stub that led to the ring, from counting as dangling.
  remove_degenerate_wires(net);
  net->rebuildTermLinks();
  int removed = 0;
  for (wire_typ* w = net->first_wire; w;) {
    wire_typ* next = w->next_in_net;
    if (protected_wire(w) || w->state() == WIRE_DELETED) {
      w = next;
      continue;
    }
    if (w->shieldKind() == ShieldLoop) {
      recheck_shield_loop_vias(w);
      w = next;
      continue;
    }
    term_typ* candidate = removable_end(w, dangling);
    if (!candidate) {
      w = next;
      continue;
    }
    remove_string(w);
    if (ZORUndo_recording_active) irtu_delete_terminal(candidate, 0);
    else del_term(candidate, false, true);
    ++removed;
    net->rebuildTermLinks();
    // The string may have taken the next wire with it: start again from the
    // head, the removed wires being deleted now.
    next = net->first_wire;
    w = next;
  }
  return removed;
}

int clean_net_dangling_wiring(net_typ* net) {
  if (!net) return 0;
  const bool unused = unused_pins_net(net);
  net->rebuildTermLinks();
  int removed = 0;
  bool any = false;
  net_pour_ties pours(net);
  std::vector<wire_typ*> done;
  auto seen = [&done](const wire_typ* w) {
    for (const wire_typ* d : done)
      if (d == w) return true;
    return false;
  };
  for (wire_typ* w = net->first_wire; w;) {
    wire_typ* next = w->next_in_net;
    if (protected_wire(w) || w->state() == WIRE_DELETED || seen(w) ||
        (!unused && (!w->shape || loop_wire(w)))) {
      w = next;
      continue;
    }
    done.push_back(w);
    if (w->shieldKind() == ShieldLoop) {
      recheck_shield_loop_vias(w);
      w = next;
      continue;
    }
    if (unused && loop_wire(w) && !w->shape) {
      if (!pinned_down(w->from)) {
        unlink_wire_from_guides(w, 2);
        any = true;
      }
      w = next;
      continue;
    }
    // A via that the net's plane copper reaches is where a pad's escape
    // meets its plane: its one wire leads somewhere.  Under a pour only the
    // copper its refill leaves counts, and only where a piece carries the
    // via on to more of the net on another layer than its wire's.
    auto reaches_plane = [net, &pours](term_typ* t) {
      for (const term_typ* p = net->first_term; p; p = p->pterm)
        if (p != t && is_plane_copper(p) && !is_pour(p) && plane_copper_reaches_term(p, t)) return true;
      return pours.joins_across(t, live_wire_layer(t));
    };
    auto candidate_end = [unused, &reaches_plane](term_typ* t) {
      return t && live_wire_count(t) < 2 && !t->isVirtualMember() &&
             (t->node() == XYZ || (t->node() == VIA && !unused && !reaches_plane(t)));
    };
    term_typ* candidate = removable_end(w, candidate_end);
    if (!candidate) {
      w = next;
      continue;
    }
    remove_string(w);
    ++removed;
    any = true;
    pours.wiring_changed();
    net->rebuildTermLinks();
    next = net->first_wire;
    w = next;
  }
  if (any) {
    int open = 0;
    clean_power_wires(net, &open);
  }
  remove_unneeded_pseudo_terms(net);
  if (unused) {
    for (term_typ* t = net->first_term; t;) {
      term_typ* next = t->pterm;
      // A component pin is only taken off the net: its part keeps it.
      if (!t->fixed() && live_wire_count(t) == 0) del_term(t, t->isPinOrSmd(), true);
      t = next;
    }
  }
  return removed;
}

void remove_dangling_wires() {
  if (power_route_active) return;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->isPower()) continue;
    remove_net_dangling_wires(n);
    // A connection routed again may arrive at a via of its old string on
    // the layer the via's other wire runs on (or the drawing may leave its
    // wires ending beside it): the via then joins nothing across layers and
    // becomes the junction point it is.
    check_net_via_usage(n, 0);
    int open = 0;
    clean_power_wires(n, &open);
    check_net_continuity(n);
    verify_net_continuity("remove dangling", n, 1);
  }
}

int remove_dangling_power_wiring() {
  if (power_route_active) return 0;
  int total = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!n->isPower()) continue;
    const int removed = clean_net_dangling_wiring(n);
    if (!removed) continue;
    total += removed;
    check_net_continuity(n);
    verify_net_continuity("remove dangling", n, 1);
  }
  return total;
}

int remove_net_antennae(net_typ* net) {
  if (!net || skipped(net)) return 0;
  int total = 0;
  bool again = true;
  for (int passes = 0; again && passes < 10000; ++passes) {
    again = false;
    total += antenna_pass(net, &again);
  }
  if (total) {
    int open = 0;
    clean_power_wires(net, &open);
  }
  return total;
}

int remove_antennae() {
  int total = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const int removed = remove_net_antennae(n);
    if (!removed) continue;
    total += removed;
    check_net_continuity(n);
    verify_net_continuity("remove antenna", n, 1);
  }
  if (trace_output_on && total) out_printf("## Antenna removed : %d\n", total);
  return total;
}

int merge_points_into_coincident_terms(net_typ* net) {
  if (!net || skipped(net)) return 0;
  net->rebuildTermLinks();
  int merged = 0;
  for (wire_typ* w = net->first_wire; w;) {
    wire_typ* next = w->next_in_net;
    term_typ* a = w->from;
    term_typ* b = w->to;
    const bool candidate = w->state() != WIRE_DELETED && a && b && a != b &&
                           (a->node() == XYZ || b->node() == XYZ) && !a->isVirtualMember() &&
                           !b->isVirtualMember() && shapes_overlap(a, b) && a->x == b->x && a->y == b->y &&
                           a->zlo <= b->zhi && b->zlo <= a->zhi;
    if (candidate) {
      term_typ* point = a->node() == XYZ ? a : b;
      term_typ* keep = point == a ? b : a;
      replace_term(point, keep);
      if (ZORUndo_recording_active) irtu_delete_wire(w, nullptr, false, false, 0);
      else unlink_wire_from_guides(w, 2);
      net->rebuildTermLinks();
      ++merged;
    }
    w = next;
  }
  if (merged) {
    int open = 0;
    clean_power_wires(net, &open);
  }
  return merged;
}

void merge_points_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) merge_points_into_coincident_terms(n);
}

void select_dangling_wires() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->isPower()) continue;
    n->rebuildTermLinks();
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (dangling(w->from) || dangling(w->to))) w->setSelectedMark(true);
  }
}
