#include "interactive/edit/conductors.h"

#include "undo/edit_cleanup.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "database/check_services.h"
#include "database/shapes/shape_clearance.h"
#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "interactive/edit/edit_options.h"
#include "interactive/route/term_overlap.h"
#include "database/routing/pair_rules.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "database/verify_nets.h"

namespace {

int quiet_depth = 0;

void say(const char* key, const char* arg = nullptr) {
  if (quiet_depth == 0) emit_message(key, arg);
}

// Copper held by a METAL terminal: a component's conductor or a wiring
// polygon.
bool is_conductor(const term_typ* t) {
  return t && t->node() == METAL && ((t->ttype & term_type::kConductor) != 0 || t->isWiringPolygon());
}

bool is_unassigned(const net_typ* net) { return net_typ::isSpecialNet(net); }

const char* net_state(const net_typ* net) { return is_unassigned(net) ? "unassigned" : "assigned"; }

// Owner kinds of keepout-like copper that is never assigned to a net.
bool exempt_owner_kind(int kind) {
  return (kind >= OBJ_KEEPOUT && kind <= OBJ_WIRE_KEEPOUT) || kind == OBJ_H_KEEPOUT || kind == OBJ_V_KEEPOUT ||
         kind == OBJ_PLACE_KEEPOUT;
}

// The wire's links are rebuilt before they are read; a copy is walked since
// the edits below relink wires.
link_typ* linked_wires_at(term_typ* t) { return copy_link_list(t->rebuildLinks()); }

bool wired_to_net(term_typ* t, const net_typ* net) {
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->isNoLink() || w->state() == 3) continue;
    term_typ* other = w->otherEnd(t);
    if (other && other != t && other->pnet == net) return true;
  }
  return false;
}

// The super connections of a changed net are rebuilt now, and again when
// the change is undone.
void rebuild_super_connections(net_typ* net) {
  if (net) build_super_now(net);
}

// An unrouted wire between the two terminals, drawn as a guide.
wire_typ* add_guide_wire(term_typ* a, term_typ* b) {
  wire_typ* w = irtu_create_wire(a, b, GetATemplateWire(a->pnet, nullptr), true, 0);
  if (w) irtu_DrawGuide(w);
  return w;
}

bool is_guide_wire(const wire_typ* w) { return w->isUnrouted() && (w->marks & wire_marks::kGuideWire) != 0; }

// A new special net of the terminal's own, keeping its selection.
void move_to_new_special_net(term_typ* t) {
  const bool selected = t->isSelected();
  net_typ* own = irtu_CreateUnassignedNet(0, false, 0);
  if (!own) return;
  irtu_ChangeTermNet(t, own);
  if (selected && !t->isSelected()) irtu_SelectTerm(t, false);
}

// The end point of the routed wire at the terminal.
void wire_end_at(const wire_typ* w, const term_typ* t, int32_t* x, int32_t* y) {
  if (w->from == t) {
    *x = w->shape->xpt, *y = w->shape->ypt;
  } else {
    const shape_typ* last = w->lastShape();
    if (last->isPath()) {
      *x = last->xsize, *y = last->ysize;
    } else {
      *x = last->xpt, *y = last->ypt;
    }
  }
}

// The pseudo pin of the wire's net where the routed wire meets the
// conductor; a real terminal of another net at that point gets a new pseudo
// pin beside it rather than being taken over.
term_typ* pseudo_pin_for_wire_end(wire_typ* w, term_typ* conductor) {
  int32_t x = 0, y = 0;
  wire_end_at(w, conductor, &x, &y);
  void* owner = nullptr;
  find_object_at_point(OBJ_TERM, x, y, w->layer, &owner, conductor, 0, nullptr, nullptr, 0);
  auto* there = static_cast<term_typ*>(owner);
  if (there && there->node() != XYZ && there->pnet && there->pnet != w->net()) {
    if (trace_output_on)
      out_printf("## Warning, in net %s<%s>, wire %s overlaps term %s of net %s<%s>\n", net_name(w->net()),
                 net_state(w->net()), layer_name(w->layer), there->name() ? there->name() : "", net_name(there->pnet),
                 net_state(there->pnet));
    return create_pseudo_term(x, y, w->layer, w->net(), true);
  }
  bool created = false;
  return get_pseudo_pin(x, y, w->layer, 2, w->net(), &created, 0);
}

void add_unique(link_typ** list, term_typ* t) { insert_term_to_tlink_list(list, t, true); }

int node_index(int node) { return node >= METAL && node <= SMD ? node : 0; }

}  // namespace

conductor_join_kind conductor_join_rule(int first_node, int second_node, bool* absorb_first) {
  using K = conductor_join_kind;
  static const K table[6][6] = {
      {},
      {K::JOIN_KIND_NONE, K::JOIN_KIND_WIRE, K::JOIN_KIND_WIRE, K::JOIN_KIND_ABSORB, K::JOIN_KIND_VIA_WIRE,
       K::JOIN_KIND_WIRE},
      {K::JOIN_KIND_NONE, K::JOIN_KIND_WIRE, K::JOIN_KIND_NONE, K::JOIN_KIND_ABSORB, K::JOIN_KIND_VIA_WIRE,
       K::JOIN_KIND_NONE},
      {K::JOIN_KIND_NONE, K::JOIN_KIND_ABSORB, K::JOIN_KIND_ABSORB, K::JOIN_KIND_ABSORB, K::JOIN_KIND_ABSORB,
       K::JOIN_KIND_ABSORB},
      {K::JOIN_KIND_NONE, K::JOIN_KIND_VIA_WIRE, K::JOIN_KIND_VIA_WIRE, K::JOIN_KIND_ABSORB, K::JOIN_KIND_REFUSE,
       K::JOIN_KIND_VIA_WIRE},
      {K::JOIN_KIND_NONE, K::JOIN_KIND_WIRE, K::JOIN_KIND_NONE, K::JOIN_KIND_ABSORB, K::JOIN_KIND_VIA_WIRE,
       K::JOIN_KIND_NONE},
  };
  const int a = node_index(first_node), b = node_index(second_node);
  if (absorb_first) *absorb_first = a == XYZ;
  return table[a][b];
}

namespace {

// Applies the join table to one pair; false when the pair is refused.
bool join_pair(term_typ* a, term_typ* b) {
  bool absorb_first = false;
  switch (conductor_join_rule(a->node(), b->node(), &absorb_first)) {
    case JOIN_KIND_WIRE: new_connection_wire(a, b); return true;
    case JOIN_KIND_VIA_WIRE:
      if (a->isVia())
        new_via_connection(a, b);
      else
        new_via_connection(b, a);
      return true;
    case JOIN_KIND_ABSORB: {
      term_typ* gone = absorb_first ? a : b;
      term_typ* kept = absorb_first ? b : a;
      move_wire_ends(gone, kept);
      irtu_delete_terminal(gone, 0);
      return true;
    }
    case JOIN_KIND_REFUSE: say("solveViaViaOverlap"); return false;
    case JOIN_KIND_NONE: return true;
  }
  return true;
}

// Whether b touches a member of the list other than the first and itself:
// such a terminal is reached through that member.
bool indirect_contact(link_typ* list, term_typ* b) {
  for (link_typ* l = list ? list->next : nullptr; l; l = l->next) {
    auto* c = static_cast<term_typ*>(l->item);
    if (c && c != b && irt_terms_touch(b, c)) return true;
  }
  return false;
}

}  // namespace

int scan_overlaps(term_typ* term, net_typ** target, link_typ** found, bool own_net_only, bool pairs) {
  if (!term || !target || !found) return OVERLAP_NONE;
  net_typ* own = term->pnet;
  bool two_nets = false, own_found = false, cut_reported = false;
  link_typ* touched = nullptr;  // wires whose copper the terminal meets
  for (shape_typ* s = term->shape; s; s = s->next) {
    if (s->isDeleted() || (s->isPath() && s->diameter <= 1)) continue;
    link_typ* hits = nullptr;
    find_conflicts(&hits, s, nullptr, 1u << 28, false, false);
    for (link_typ* h = hits; h; h = h->next) {
      auto* o = static_cast<shape_typ*>(h->item);
      if (!o || o->isDeleted() || !shapes_within_clearance(s, o, 0)) continue;
      if (o->objKind() == OBJ_WIRE) {
        if (!link_list_holds(touched, o->wire())) push_link(&touched, o->wire());
        continue;
      }
      if (o->objKind() != OBJ_TERM) continue;
      term_typ* other = o->term();
      if (!other || other == term || !other->pnet) continue;
      if (term->isVia() && other->isVia()) {
        free_links(hits);
        free_links(touched);
        say("seenViaViaOverlap");
        return OVERLAP_VIA_VIA;
      }
      if (other->pnet == own) {
        add_unique(found, other);
        own_found = true;
        continue;
      }
      if (own_net_only) continue;
      // The terminal's own special net is no choice yet: any copper it
      // meets may take it over, a real net before a special one.
      net_typ* cur = *target;
      const bool unset = !cur || (cur == own && is_unassigned(own));
      if (unset || cur == other->pnet || (is_unassigned(cur) && !is_unassigned(other->pnet))) {
        *target = other->pnet;
        add_unique(found, other);
      } else if (!is_unassigned(other->pnet)) {
        // Copper of two real nets: the object would short them.
        two_nets = true;
      }
      // Another special net while the target is already chosen: it is
      // resolved on its own later.
    }
    free_links(hits);
  }
  // Pseudo-terminal ends of paired wires count as overlapping terminals.
  if (pairs && dp_net_pair_active(own)) {
    for (link_typ** l = &touched; *l;) {
      auto* w = static_cast<wire_typ*>((*l)->item);
      bool taken = false;
      for (term_typ* end : {w->from, w->to})
        if (end && end != term && end->node() == XYZ && end->pnet == own) {
          add_unique(found, end);
          own_found = taken = true;
        }
      if (taken) {
        link_typ* cell = *l;
        *l = cell->next;
        free_link(cell);
      } else {
        l = &(*l)->next;
      }
    }
  }
  for (link_typ* l = touched; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w->from == term || w->to == term || link_list_holds(*found, w->from) || link_list_holds(*found, w->to))
      continue;
    if (w->isUnrouted()) continue;
    if (!cut_reported) {
      say("cutWire1st");
      cut_reported = true;
    }
    if (!own_net_only && w->net() != (*target ? *target : own)) two_nets = true;
  }
  free_links(touched);
  if (two_nets) return OVERLAP_TWO_NETS;
  if (own_net_only) return own_found ? OVERLAP_FOUND : OVERLAP_NONE;
  return *found ? OVERLAP_FOUND : OVERLAP_NONE;
}

bool terms_wired(term_typ* a, term_typ* b, bool routed_only) {
  if (!a || !b) return false;
  for (link_typ* l = a->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->isNoLink() || w->state() == 3) continue;
    if (routed_only && w->isUnrouted()) continue;
    if ((w->from == a && w->to == b) || (w->from == b && w->to == a)) return true;
  }
  return false;
}

bool join_overlapping_terminals(link_typ** lists, int count) {
  for (int i = 0; i < count; ++i) {
    link_typ* list = lists[i];
    if (!list) continue;
    auto* first = static_cast<term_typ*>(list->item);
    for (link_typ* l = list->next; l; l = l->next) {
      auto* b = static_cast<term_typ*>(l->item);
      if (!b || b == first || terms_wired(first, b, false)) continue;
      int reason = IRT_NO_CONTACT;
      link_typ* wires = irt_term_overlap(first, b, &reason);
      const bool go = wires || reason == IRT_TOUCH || irt_additive_ok(b);
      free_links(wires);
      if (go) {
        if (!join_pair(first, b)) return false;
        continue;
      }
      if (indirect_contact(list, b)) continue;
      if (quiet_depth == 0) irt_show_overlap_reason(reason);
      return false;
    }
  }
  return true;
}

void detach_conductor(term_typ* term, bool keep, bool clean_vias) {
  if (!is_conductor(term) || !term->pnet) return;
  // Ends tied back by guides may be left with nothing to do: pseudo pins
  // always, vias when asked.  They are cleaned once the wiring is settled.
  link_typ* to_clean = nullptr;
  auto clean_later = [&](term_typ* t) {
    if (t && t != term && (t->node() == XYZ || (clean_vias && t->isVia()))) add_unique(&to_clean, t);
  };
  net_typ* net = term->pnet;
  const bool real = !is_unassigned(net);
  link_typ* aside = nullptr;
  link_typ* wires = linked_wires_at(term);
  for (link_typ* l = wires; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == 3 || (w->from != term && w->to != term)) continue;
    term_typ* other = w->otherEnd(term);
    if (is_guide_wire(w)) {
      if (keep) {
        if (other && other != term) add_unique(&aside, other);
        irtu_UndrawGuide(w);
        irtu_delete_wire(w, GetATemplateWire(w->net(), w), true, true, 0);
      } else if (other && irt_terms_touch(term, other)) {
        irtu_delete_wire(w, GetATemplateWire(w->net(), w), true, true, 0);
      }
      continue;
    }
    if (w->isUnrouted() || w->isNoLink()) {
      irtu_delete_wire(w, GetATemplateWire(w->net(), w), true, true, 0);
    } else {
      term_typ* pin = pseudo_pin_for_wire_end(w, term);
      if (!pin) continue;
      if (w->from == term)
        irtu_WireSetTermfrom(w, pin, true, true);
      else
        irtu_WireSetTermto(w, pin, true, true);
      other = pin;
    }
    if (!other || other == term) continue;
    if (keep || !real) {
      add_unique(&aside, other);
    } else if (!terms_wired(term, other, false) && !irt_terms_touch(term, other)) {
      add_guide_wire(term, other);
      clean_later(other);
    }
  }
  // Only a conductor cut off from the others of its special net needs a net
  // of its own; one that never had wires stays where it is.
  if (!real && wires && !term->rebuildLinks()) move_to_new_special_net(term);
  free_links(wires);
  // The terminals set aside: on a real net they are tied together again by
  // guides; on a special net each one left alone gets a net of its own.
  term_typ* head = nullptr;
  for (link_typ* l = aside; l; l = l->next) {
    auto* t = static_cast<term_typ*>(l->item);
    if (real) {
      if (!head) {
        head = t;
      } else if (!terms_wired(head, t, false)) {
        add_guide_wire(head, t);
      }
      clean_later(t);
    } else if (is_unassigned(t->pnet) && !wired_to_net(t, t->pnet)) {
      move_to_new_special_net(t);
    }
  }
  free_links(aside);
  for (link_typ* l = to_clean; l; l = l->next) cleanup_term_after_edit(static_cast<term_typ*>(l->item), true, true, false);
  free_links(to_clean);
}

bool connect_to_nearest(term_typ* term, net_typ* net) {
  if (!term || !net) return false;
  if (wired_to_net(term, net)) return true;
  if (net_junction_type(net) == REORDER_DAISY) {
    say("addPinTermToNetWithDaisy", net_name(net));
    return false;
  }
  term_typ* best = nullptr;
  long long best_d = 0;
  int terms = 0;
  term_typ* other_end = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    ++terms;
    if (t == term || !t->isMetalPinOrSmd()) continue;
    other_end = other_end ? other_end : t;
    if (!wired_to_net(t, net)) continue;
    const long long d = std::llabs(static_cast<long long>(t->x) - term->x) + std::llabs(static_cast<long long>(t->y) - term->y);
    if (!best || d < best_d) best = t, best_d = d;
  }
  if (!best && terms == 2) best = other_end;
  if (best) return add_guide_wire(best, term) != nullptr;
  return terms < 2;
}

namespace {

// Scans every conductor of the special net against one shared target.
int scan_special_net(net_typ* net, net_typ** target, std::vector<link_typ*>* lists) {
  bool any = false;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_conductor(t)) continue;
    link_typ* found = nullptr;
    const int code = scan_overlaps(t, target, &found, false, false);
    if (code == OVERLAP_TWO_NETS || code == OVERLAP_VIA_VIA) {
      free_links(found);
      return code;
    }
    if (code == OVERLAP_FOUND) {
      any = true;
      link_typ* head = new_link_to(t);
      head->next = found;
      lists->push_back(head);
    } else {
      free_links(found);
    }
  }
  return any ? OVERLAP_FOUND : OVERLAP_NONE;
}

void free_lists(std::vector<link_typ*>& lists) {
  for (link_typ* l : lists) free_links(l);
  lists.clear();
}

}  // namespace

void merge_special_net(net_typ* from, net_typ* into) {
  if (!from || !into || from == into) return;
  std::vector<term_typ*> moving;
  for (term_typ* t = from->first_term; t; t = t->pterm)
    if (is_conductor(t)) moving.push_back(t);
  for (term_typ* t : moving) irtu_ChangeTermNet(t, into);
  // A connection between two conductors that moved goes with them; leaving
  // it behind would keep a wire on a net that no longer holds its ends.
  std::vector<wire_typ*> wires;
  for (wire_typ* w = from->first_wire; w; w = w->next_in_net)
    if (w->from && w->to && w->from->pnet == into && w->to->pnet == into) wires.push_back(w);
  for (wire_typ* w : wires) irtu_ChangeWireNet(w, into);
  if (!from->first_term && !from->first_wire && is_unassigned(from)) irtu_DeleteUnassignedNet(from, 0);
}

int resolve_special_net(net_typ* net) {
  if (!net) return 0;
  net_typ* target = net;
  std::vector<link_typ*> lists;
  const int code = scan_special_net(net, &target, &lists);
  if (code == OVERLAP_TWO_NETS || code == OVERLAP_VIA_VIA) {
    free_lists(lists);
    return code == OVERLAP_TWO_NETS ? -1 : 0;
  }
  if (code == OVERLAP_NONE) return 1;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  const bool merged = target != net;
  if (merged) merge_special_net(net, target);
  const bool ok = join_overlapping_terminals(lists.data(), static_cast<int>(lists.size()));
  free_lists(lists);
  if (!ok) {
    restore_checkpoint(cp);
    return 0;
  }
  release_checkpoint(cp);
  rebuild_super_connections(target);
  return merged && is_unassigned(target) ? 2 : 1;
}

void resolve_all_special_nets() {
  for (net_typ* n = first_special_net(); n; n = n->next)
    if (is_unassigned(n)) n->flags2 &= ~net_flags::kResolveDone;
  // A failed resolution restores its checkpoint, which may make the special
  // nets anew: the nets of a pass are therefore named, not held.
  int passes = 0;
  for (bool again = true; again;) {
    again = false;
    std::vector<std::string> names;
    for (net_typ* n = first_special_net(); n; n = n->next)
      if (is_unassigned(n) && n->first_term && !(n->flags2 & net_flags::kResolveDone) && n->name)
        names.emplace_back(n->name);
    for (const std::string& name : names) {
      net_typ* n = first_special_net();
      while (n && !(is_unassigned(n) && n->name && name == n->name)) n = n->next;
      if (!n || !n->first_term || (n->flags2 & net_flags::kResolveDone)) continue;
      const int r = resolve_special_net(n);
      if (r == 0) {
        for (n = first_special_net(); n; n = n->next)
          if (is_unassigned(n) && n->name && name == n->name) n->flags2 |= net_flags::kResolveDone;
      } else if (r == 2) {
        again = true;
      }
    }
    // Every merge empties a special net, so the passes end; the bound only
    // guards against a merge that could not empty its net.
    if (++passes > 1000) break;
  }
}

int assign_conductor(term_typ* term, net_typ* target, bool own_net_only, bool keep, bool pairs) {
  if (!term) return 0;
  if (term->shape && exempt_owner_kind(term->shape->objKind())) return 1;
  if (is_unassigned(term->pnet) && !target) {
    detach_conductor(term, false, false);
    const int r = resolve_special_net(term->pnet);
    return r > 1 ? 1 : r;
  }
  net_typ* old = term->pnet;
  if (!target) target = old;
  const bool moving = target != old;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (moving && old && !is_unassigned(old)) irtu_BuildSuperOnUndo(old);
  irtu_BuildSuperOnUndo(target);
  detach_conductor(term, keep || moving, false);
  if (moving) irtu_ChangeTermNet(term, target);
  net_typ* found_net = target;
  link_typ* found = nullptr;
  const int code = scan_overlaps(term, &found_net, &found, own_net_only, pairs);
  int result = 0;
  switch (code) {
    case OVERLAP_TWO_NETS:
      restore_checkpoint(cp);
      result = -1;
      break;
    case OVERLAP_VIA_VIA:
      restore_checkpoint(cp);
      result = 0;
      break;
    case OVERLAP_NONE:
      if (moving && !connect_to_nearest(term, target)) {
        restore_checkpoint(cp);
        result = 0;
      } else {
        release_checkpoint(cp);
        result = 1;
      }
      break;
    default: {
      link_typ* list = new_link_to(term);
      list->next = found;
      found = nullptr;
      const bool ok = join_overlapping_terminals(&list, 1);
      free_links(list);
      if (ok) {
        release_checkpoint(cp);
        result = 1;
      } else {
        restore_checkpoint(cp);
        result = 0;
      }
    }
  }
  free_links(found);
  if (result == 1) {
    rebuild_super_connections(target);
    if (old && old != target) rebuild_super_connections(old);
  }
  irt_verify_net(target);
  if (old && old != target) irt_verify_net(old);
  return result;
}

int assign_new_conductor(term_typ* term) {
  if (!term || !term->pnet) return 0;
  if (is_unassigned(term->pnet)) {
    const int r = resolve_special_net(term->pnet);
    return r > 1 ? 1 : r;
  }
  net_typ* target = term->pnet;
  link_typ* found = nullptr;
  const int code = scan_overlaps(term, &target, &found, !irt_checking(), false);
  if (code == OVERLAP_TWO_NETS || code == OVERLAP_VIA_VIA) {
    free_links(found);
    return code == OVERLAP_TWO_NETS ? -1 : 0;
  }
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (target && target != term->pnet) irtu_ChangeTermNet(term, target);
  bool ok = false;
  if (code == OVERLAP_NONE) {
    ok = connect_to_nearest(term, term->pnet);
  } else {
    bool wired = false;
    for (link_typ* l = found; l && !wired; l = l->next) {
      auto* t = static_cast<term_typ*>(l->item);
      wired = wired_to_net(t, t->pnet);
    }
    if (wired || connect_to_nearest(term, term->pnet)) {
      link_typ* list = new_link_to(term);
      list->next = found;
      found = nullptr;
      ok = join_overlapping_terminals(&list, 1);
      free_links(list);
    }
  }
  free_links(found);
  if (!ok) {
    restore_checkpoint(cp);
    return 0;
  }
  release_checkpoint(cp);
  rebuild_super_connections(term->pnet);
  return 1;
}

quiet_conductor_checks::quiet_conductor_checks() { ++quiet_depth; }
quiet_conductor_checks::~quiet_conductor_checks() { --quiet_depth; }
