// Removing wiring; a via left behind is tested through the via usage hook.
#include "database/wire_removal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_loops.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/subnet.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_chain_delete.h"
#include "database/wire_chains.h"
#include "database/wire_runs.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "database/routing/net_wiring.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/undo_hooks.h"
#include "runtime/shell_state.h"

namespace {

bool removal_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }
bool is_loop(const wire_typ* w) { return w && w->from && w->from == w->to; }

bool in_short_ring(const term_typ* t) {
  const term_typ* p = t->shortPartner();
  return p && p != t;
}

bool plane_via_of_power_net(term_typ* t) {
  return t && t->isVia() && t->net() && t->net()->isPower() && is_plane_terminal(t);
}

// Detaches every shield relation of the wire through the undoable primitive.
void detach_all_shields(wire_typ* wire) {
  const int kind = wire->shieldKind();
  if (kind != InnerWire && kind != ShieldLoop) {
    if (wire->shield_list && trace_output_on)
      out_printf("## Trying to detach shields from wire with shield type %s\n", shield_kind_name(kind));
    return;
  }
  while (wire->shield_list) {
    link_typ* first = wire->shield_list;
    auto* other = static_cast<wire_typ*>(first->item);
    if (!other) {
      // A cell without a wire: nothing to detach, only the cell goes.
      wire->shield_list = first->next;
      free_link(first);
      continue;
    }
    if (kind == InnerWire) irtu_DetachShield(wire, other);
    else irtu_DetachShield(other, wire);
    if (wire->shield_list == first && first->item == other) {
      // The relation was one-sided: drop the cell so that the loop ends.
      wire->shield_list = first->next;
      free_link(first);
    }
  }
}

// A deleted wire keeps no pointer to a terminal that went.
void forget_end(wire_typ* w, const term_typ* t) {
  if (!w) return;
  if (w->from == t) w->from = nullptr;
  if (w->to == t) w->to = nullptr;
}

// What an end keeps after a wire of it went: nothing when no wire is left
// (a pin stays), a via left with wires is examined again.  A wire marked
// deleted but still held forgets the end that goes.
void settle_end_after_removal(term_typ* t, wire_typ* held) {
  if (t->linksStale()) t->rebuildLinks();
  if (held) t->removeLink(held);
  const bool ring = in_short_ring(t);
  if (!t->wireLinks() && !ring) {
    if (term_is_pin_like(t)) return;
    forget_end(held, t);
    irtu_delete_terminal(t, 0);
  } else if (t->isVia() && !ring && !is_plane_terminal(t)) {
    // Removing wiring is an edit: a via left with one wire is examined too.
    wiring_edit_scope edit;
    check_via_usage(t, 0, 0);
  }
}

// A shield wire and what it leaves bare.  Inside an undoable command the
// wire goes with its undo record: undo must give back the shield with the
// wire it shields, and a wire only marked deleted could not be made again.
void remove_shield_copper(wire_typ* w) {
  if (!ZORUndo_recording_active || w->isUnrouted()) {
    remove_wire_and_orphans(w, 2);
    return;
  }
  term_typ* a = w->from;
  term_typ* b = w->to;
  irtu_delete_wire(w, nullptr, true, true, 0);
  if (a) settle_end_after_removal(a, nullptr);
  if (b && b != a) settle_end_after_removal(b, nullptr);
}

// The shield removals mark each wire they tried with its visit mark rather
// than remember its address: outside undo recording a removed wire may be
// freed and its record handed at once to a wire the via check makes, which
// must be tried in its turn.  Only a wire its removal left standing would
// still carry the mark, and it loses it when the removal ends.
void clear_tried_marks(link_typ* shields) {
  for (link_typ* l = shields; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && removal_live(w)) w->setVisited(false);
}

}  // namespace

void check_wire_shield(wire_typ* wire) {
  if (!wire) return;
  switch (wire->shieldKind()) {
    case InnerWire: delete_wire_shield(wire); break;
    case ShieldLoop: detach_all_shields(wire); break;
    default:
      if (!wire->shield_list) break;
      if (trace_output_on)
        out_printf("## wire %s has p_shield but is not InnerWire or ShieldLoop\n", format_int(wire->list_number));
      free_links(wire->shield_list);
      wire->shield_list = nullptr;
      break;
  }
}

void delete_wire_shield(wire_typ* inner, const link_typ* kept) {
  if (!inner || !inner->shield_list) return;
  refresh_tie_down_marks(inner, true);
  for (const link_typ* l = kept; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) w->path_marks &= ~wire_path_marks::kTieDown;
  // Removing a loop wire detaches it from the inner wire, and the via check
  // at its ends may merge or free other wires: the list is read afresh after
  // each removal, never through pointers taken before it.
  net_typ* shield_net = nullptr;
  bool removed = false;
  clear_tried_marks(inner->shield_list);
  for (;;) {
    wire_typ* loop = nullptr;
    for (link_typ* l = inner->shield_list; l && !loop; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w) {
        if (trace_output_on) out_printf("## loop_w is NULL in delete_wire_shield.\n");
        continue;
      }
      if (removal_live(w) && w->shieldKind() == ShieldLoop && !w->visited()) loop = w;
    }
    if (!loop) break;
    loop->setVisited(true);
    if (!removed) shield_net = loop->net();
    removed = true;
    remove_shield_copper(loop);
  }
  clear_tried_marks(inner->shield_list);
  detach_all_shields(inner);
  if (removed) remove_shield_pieces(shield_net);
}

void detach_wire(wire_typ* wire, int shape_mode) {
  if (!wire) return;
  if (shape_mode == 1 || shape_mode == 2) {
    release_owned_shape(wire, shape_mode == 2);
  }
  if (net_typ* net = wire->net()) {
    set_object_flag_undoable(net, 1, 0);
    design_modified_flag = true;
    net_changed_flag = true;
  }
  if (wire->shield_list) check_wire_shield(wire);
}

void unlink_wire_from_guides(wire_typ* wire, int shape_mode) {
  if (!wire) return;
  detach_wire(wire, shape_mode);
  wire->setType(WIRE_DELETED);
  // The record stays in its net's list until the next purge, and the
  // unselect walks pass deleted wires by: a mark left on it would read as a
  // selection that nobody can clear, and narrow the next route to it.
  wire->setSelectedMark(false);
  net_typ* net = wire->net();
  if (net) {
    for (guide_typ* g = net->first_guides; g; g = g->next) {
      if (!wire_in_list(g->path, wire)) continue;
      g->flags &= ~guide_flags::kPathValid;
      free_wire_list(g->path);
      g->path = nullptr;
    }
    net->flags &= ~net_flags::kSuperValid;
  } else if (guide_typ* g = wire->guide) {
    g->flags &= ~guide_flags::kPathValid;
    free_wire_list(g->path);
    g->path = nullptr;
    if (g->owner) g->owner->flags &= ~net_flags::kSuperValid;
  }
}

void remove_wire_and_orphans(wire_typ* wire, int shape_mode) {
  if (!wire) return;
  term_typ* a = wire->from;
  term_typ* b = wire->to;
  unlink_wire_from_guides(wire, shape_mode);
  remove_orphan_term(a, wire);
  if (b != a) remove_orphan_term(b, wire);
}

void remove_wire_and_orphans_undoable(wire_typ* wire) {
  if (!wire) return;
  if (!ZORUndo_recording_active || wire->isUnrouted()) {
    remove_wire_and_orphans(wire, 2);
    return;
  }
  term_typ* ends[2] = {wire->from, wire->to};
  irtu_delete_wire(wire, nullptr, false, false, 0);
  for (int i = 0; i < 2; ++i) {
    term_typ* t = ends[i];
    if (!t || (i == 1 && t == ends[0]) || t->fixed() || t->isVirtualMember() || in_short_ring(t)) continue;
    if (t->node() != XYZ && t->node() != VIA) continue;
    bool wired = false;
    for (link_typ* l = t->rebuildLinks(); l && !wired; l = l->next) wired = removal_live(static_cast<wire_typ*>(l->item));
    if (!wired) irtu_delete_terminal(t, 0);
  }
}

void remove_orphan_term(term_typ* t, wire_typ* wire) {
  if (t) settle_end_after_removal(t, wire);
}

void remove_shield_pieces(net_typ* net) {
  if (!net) return;
  // Read afresh after each removal, as in delete_wire_shield.
  auto candidate = [](const wire_typ* w) {
    return removal_live(w) && w->shieldKind() != ShieldLoop && !w->fixed() && has_tie_down_mark(w);
  };
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (candidate(w)) w->setVisited(false);
  for (;;) {
    wire_typ* piece = nullptr;
    for (wire_typ* w = net->first_wire; w && !piece; w = w->next_in_net)
      if (candidate(w) && !w->visited()) piece = w;
    if (!piece) break;
    piece->setVisited(true);
    remove_shield_copper(piece);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (candidate(w)) w->setVisited(false);
}

void delete_shield_wire(wire_typ* wire, bool full) {
  if (!wire) return;
  net_typ* net = wire->net();
  if (full) {
    set_tie_down_mark(wire);
    mark_shield_tie_downs(net, false);
  }
  detach_all_shields(wire);
  remove_shield_copper(wire);
  if (full) remove_shield_pieces(net);
}

void unroute_run(wire_typ* wire, bool delete_marked) {
  if (!wire || wire->fixed()) return;
  if (is_loop(wire)) {
    unlink_wire_from_guides(wire, 2);
    return;
  }
  net_typ* net = wire->net();
  if (net) net->flags &= ~net_flags::kSuperValid;
  wire_typ* head = collect_wire_run_marked(wire, 1);
  if (!head) head = wire;
  term_typ* a = nullptr;
  term_typ* b = nullptr;
  count_super_terms(head, &a, &b);
  if (!a || !b) {
    a = head->from;
    b = head->to;
  }
  std::vector<wire_typ*> run;
  for (wire_typ* w = head; w; w = w->run_link) {
    if (w == stale_run_marker()) break;
    run.push_back(w);
  }
  bool selected = false;
  zone_rule_notice_silenced = 1;
  for (wire_typ* w : run) {
    // Read before the removal clears it: the connection left in the run's
    // place keeps the selection of any of its wires.
    if (w->isSelected()) selected = true;
    if (w == head) detach_wire(w, 2);
    else unlink_wire_from_guides(w, 2);
    for (term_typ* t : {w->from, w->to})
      if (t && !t->fixed() && t != a && t != b) t->kind_word |= kTermRemovalMark;
    w->layer = 0;
  }
  zone_rule_notice_silenced = 0;
  head->setTerms(a, b, false);
  head->shape = nullptr;
  head->setType(WIRE_FRESH);
  head->attributes = 0;
  if (selected) head->setSelectedMark(true);
  for (term_typ* t : {a, b}) {
    if (!t) continue;
    const bool had = (t->kind_word & kTermRemovalMark) != 0;
    t->kind_word &= ~kTermRemovalMark;
    // The routing pair: bit 14 takes the old removal mark, bit 13 the new bit 14.
    t->kind_word = had ? (t->kind_word | (1u << 14) | (1u << 13)) : (t->kind_word & ~((1u << 14) | (1u << 13)));
  }
  if (!net) return;
  if (delete_marked) {
    std::vector<term_typ*> doomed;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->kind_word & kTermRemovalMark) doomed.push_back(t);
    for (term_typ* t : doomed) {
      for (wire_typ* w : run)
        if (w != head) forget_end(w, t);
      del_term(t, false, true);
    }
  }
  bool real_pin_seen = false;
  for (term_typ* t = net->first_term; t; t = t->pterm) real_pin_seen |= (t->flags2 & term_flags2::kRealPin) != 0;
  if (real_pin_seen) net->flags2 |= 1u << 29;
  std::vector<term_typ*> virtual_pins;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->isVirtualMember()) virtual_pins.push_back(t);
    t->flags2 &= ~term_flags2::kRealPin;
  }
  for (term_typ* t : virtual_pins) reduce_lone_via(t);
}

void reduce_lone_via(term_typ* t) {
  constexpr uint32_t kKeepBits = term_flags2::kTestpoint | term_flags2::kWelltie | term_flags2::kDiode;
  constexpr uint16_t kLayerZeroCounts = 1u << 8;
  constexpr uint8_t kNoDefaultLayer = 1u << 2;
  if (!t || !t->isVia() || t->fixed() || (t->flags2 & kKeepBits) || (t->ttype & term_type::kPlantVia)) return;
  if (!t->net() || plane_via_of_power_net(t)) return;
  link_typ* links = t->rebuildLinks();
  if (count_links(links) == 2) return;
  int layer = 0;
  for (link_typ* l = links; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    if (dp_conn_paired(w)) return;
    if (w->layer == 0) {
      if (t->ttype & kLayerZeroCounts) return;
      continue;
    }
    if (layer == 0) layer = w->layer;
    else if (w->layer != layer) return;
  }
  if (layer == 0) {
    if (t->flag_byte & kNoDefaultLayer) return;
    layer = 1;
  }
  irtu_convert_via(t, layer);
}

void save_wrongly_deleted_term(wire_typ* run) {
  std::vector<wire_typ*> wires;
  for (wire_typ* w = run; w && w != stale_run_marker(); w = w->run_link) wires.push_back(w);
  auto set_count = [](term_typ* t, int n) {
    t->kind_word = (t->kind_word & ~term_kind::kLinkCountMask) | (static_cast<uint32_t>(n) << term_kind::kLinkCountShift);
  };
  for (wire_typ* w : wires)
    for (term_typ* t : {w->from, w->to})
      if (t) {
        set_count(t, 0);
        t->flags2 |= term_flags2::kWasStale;
      }
  for (wire_typ* w : wires) {
    if (w->from == w->to) continue;
    for (term_typ* t : {w->from, w->to})
      if (t && t->linkCount() < 15) set_count(t, t->linkCount() + 1);
  }
  std::vector<term_typ*> junctions;
  for (wire_typ* w : wires)
    for (term_typ* t : {w->from, w->to}) {
      if (!t || t->isMetalPinOrSmd() || t->linkCount() < 2) continue;
      junctions.push_back(t);
      set_count(t, 0);
      t->flags2 |= term_flags2::kWasStale;
    }
  for (wire_typ* w : wires) unlink_wire_from_guides(w, 2);
  for (term_typ* t : junctions) {
    if (t->rebuildLinks()) {
      if (trace_output_on) out_printf("## saved an almosted wrongly deleted term\n");
      continue;
    }
    for (wire_typ* w : wires) forget_end(w, t);
    del_term(t, false, true);
  }
}

// -- redundant loops ----------------------------------------------------------------------

namespace {

constexpr double kUnroutedWeight = 1e12;
constexpr double kNoLinkBonus = 1e24;

struct loop_chain {
  link_typ* wires = nullptr;
  double cost = 0.0;
};

int live_link_count(const term_typ* t) {
  int n = 0;
  for (link_typ* l = t->wireLinks(); l; l = l->next)
    if (removal_live(static_cast<wire_typ*>(l->item))) ++n;
  return n;
}

// Extends the chain from t, whose first cell holds the wire that reached t.
bool power_loop_wire(term_typ* t, link_typ** chain) {
  if (!t->wireLinks()) {
    report_expected_not_true("zor_wire", __LINE__, "start_term->wireLinks() == NULL");
    return false;
  }
  for (;;) {
    const int links = live_link_count(t);
    if (links >= 3) return true;
    if (links == 1) {
      if (plane_via_of_power_net(t)) {
        if (!(t->kind_word & kTermOnLoop) && trace_output_on) out_printf("## Power via not part of loop?\n");
        t->kind_word &= ~kTermOnLoop;
        push_link(chain, make_dummy_power_link(t));
      }
      return true;
    }
    if (links != 2) return true;
    if (!(t->node() == XYZ || (t->isVia() && !plane_via_of_power_net(t)))) return true;
    t->kind_word &= ~kTermOnLoop;
    auto* reached = static_cast<wire_typ*>((*chain)->item);
    wire_typ* other = nullptr;
    for (link_typ* l = t->wireLinks(); l && !other; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (removal_live(w) && w != reached) other = w;
    }
    if (!other) return true;
    other->path_marks &= ~kWireWalkMark;
    // A chain that comes round to a wire it holds is closed: it ends.
    if (wire_in_list(*chain, other)) return true;
    push_link(chain, other);
    if (is_loop(other)) return true;
    t = other->otherEnd(t);
    if (!t) return true;
  }
}

link_typ* chain_of_wire(wire_typ* w) {
  link_typ* chain = nullptr;
  push_link(&chain, w);
  if (is_loop(w)) {
    if (w->isUnrouted() && !power_loop_wire(w->from, &chain)) {
      free_wire_list(chain);
      return nullptr;
    }
    return chain;
  }
  if (!w->to || !power_loop_wire(w->to, &chain)) {
    free_wire_list(chain);
    return nullptr;
  }
  chain = reverse_links(chain);
  if (!w->from || !power_loop_wire(w->from, &chain)) {
    free_wire_list(chain);
    return nullptr;
  }
  return chain;
}

double manhattan(const wire_typ* w) {
  if (!w->from || !w->to) return 0.0;
  if (w->from == w->to) return 1.0;
  return static_cast<double>(std::llabs(static_cast<int64_t>(w->from->x) - w->to->x) +
                             std::llabs(static_cast<int64_t>(w->from->y) - w->to->y));
}

double chain_cost(const link_typ* chain) {
  double cost = 0.0;
  for (const link_typ* l = chain; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    if (w->isNoLink()) {
      if (is_loop(w) && !w->from->isPinOrSmd()) continue;
      cost -= kNoLinkBonus;
      cost += kUnroutedWeight * manhattan(w);
    } else if (w->shape) {
      for (const shape_typ* s = w->shape; s; s = s->next) cost += path_length(s);
    } else {
      cost += kUnroutedWeight * manhattan(w);
    }
  }
  return cost;
}

// The terminal at the outer end of the chain's first (or last) wire.
term_typ* outer_end(const link_typ* chain, bool at_start) {
  const link_typ* edge = chain;
  const link_typ* inner = chain->next;
  if (!at_start) {
    const link_typ* before = nullptr;
    for (; edge->next; edge = edge->next) before = edge;
    inner = before;
  }
  auto* w = static_cast<wire_typ*>(edge->item);
  if (!inner) return at_start ? w->from : w->to;
  auto* neighbour = static_cast<wire_typ*>(inner->item);
  return far_term(w, neighbour);
}

int end_island(const link_typ* chain, bool at_start) {
  const link_typ* edge = chain;
  if (!at_start)
    while (edge->next) edge = edge->next;
  auto* w = static_cast<wire_typ*>(edge->item);
  // A dummy power link alone joins its terminal to the plane.
  if (!chain->next && w->isDummyPowerLink()) return at_start ? 0 : w->from->subnet;
  if (is_loop(w)) return 0;
  term_typ* t = outer_end(chain, at_start);
  return t ? t->subnet : 0;
}

bool closed_loop(const link_typ* chain) {
  auto* first = static_cast<wire_typ*>(chain->item);
  if (!chain->next) return is_loop(first) && first->shape && !first->isNoLink();
  if (chain->next->next) return false;
  auto* second = static_cast<wire_typ*>(chain->next->item);
  return (first->from == second->from && first->to == second->to) ||
         (first->from == second->to && first->to == second->from);
}

void flood_islands(term_typ* start) {
  std::vector<term_typ*> stack{start};
  while (!stack.empty()) {
    term_typ* t = stack.back();
    stack.pop_back();
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!removal_live(w) || (w->path_marks & kWireWalkMark)) continue;
      term_typ* s = w->otherEnd(t);
      if (s && s->subnet == -1) {
        s->subnet = start->subnet;
        stack.push_back(s);
      }
    }
    int guard = 0;
    for (term_typ* q = t->shortPartner(); q && q != t && guard < 100000; q = q->shortPartner(), ++guard) {
      if (q->subnet != -1) continue;
      q->subnet = start->subnet;
      stack.push_back(q);
    }
  }
}

void number_islands(net_typ* net) {
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
  if (net->isPower()) {
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (!(t->contact & kTermPlaneConnected) || t->subnet != -1) continue;
      if (t->kind_word & kTermOnLoop) {
        if (!t->isPinOrSmd()) continue;  // an island of its own, later
        t->kind_word &= ~kTermOnLoop;
      }
      t->subnet = 1;
      flood_islands(t);
    }
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!removal_live(w) || !is_loop(w) || (w->path_marks & kWireWalkMark) || w->from->subnet != -1) continue;
      w->from->subnet = 1;
      flood_islands(w->from);
    }
  }
  int next = 1;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet != -1) continue;
    t->subnet = ++next;
    flood_islands(t);
  }
}

bool chain_has_fixed_wire(const link_typ* chain) {
  for (; chain; chain = chain->next) {
    auto* w = static_cast<wire_typ*>(chain->item);
    if (w && !w->isNoLink() && w->fixed()) return true;
  }
  return false;
}

}  // namespace

void remove_redundant_loops(net_typ* net, bool keep_routed, bool flag) {
  if (!net) return;
  mark_net_loops(net, flag);
  number_islands(net);

  std::vector<loop_chain> chains;
  std::vector<wire_typ*> candidates;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (removal_live(w) && (w->path_marks & kWireWalkMark)) candidates.push_back(w);
  for (wire_typ* w : candidates) {
    // A wire taken into an earlier chain has lost its mark.
    if (!(w->path_marks & kWireWalkMark)) continue;
    w->path_marks &= ~kWireWalkMark;
    if (link_typ* c = chain_of_wire(w)) chains.push_back({c, 0.0});
  }
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!plane_via_of_power_net(t) || !(t->kind_word & kTermOnLoop)) continue;
    t->kind_word &= ~kTermOnLoop;
    link_typ* c = nullptr;
    push_link(&c, make_dummy_power_link(t));
    chains.push_back({c, 0.0});
  }
  for (loop_chain& c : chains) c.cost = chain_cost(c.wires);

  bool protected_kept = false;
  if (!chains.empty()) {
    subnet_lists islands;
    islands.build(net, false);
    std::sort(chains.begin(), chains.end(), [](const loop_chain& x, const loop_chain& y) {
      if (x.cost != y.cost) return x.cost < y.cost;
      return reinterpret_cast<uintptr_t>(x.wires) < reinterpret_cast<uintptr_t>(y.wires);
    });
    for (loop_chain& c : chains) {
      bool redundant = closed_loop(c.wires);
      if (!redundant) {
        const int a = end_island(c.wires, true);
        const int b = end_island(c.wires, false);
        if (a != b) {
          islands.merge(a, b);
          continue;
        }
        redundant = true;
      }
      if (keep_routed) {
        drop_longest_connection(c.wires, nullptr);
      } else if (chain_has_fixed_wire(c.wires)) {
        protected_kept = true;
      } else {
        term_typ* start = outer_end(c.wires, true);
        term_typ* end = outer_end(c.wires, false);
        delete_wire_chain(c.wires, nullptr, start, end, nullptr);
      }
    }
  }
  // Repeated for many nets the report would bury the others: a few per run.
  static int protected_reports = 0;
  if (protected_kept && protected_reports < 11) {
    ++protected_reports;
    emit_message("netProtNoDelete", net_name(net));
  }
  for (loop_chain& c : chains) free_wire_list(c.wires);
}
