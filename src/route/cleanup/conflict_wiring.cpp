#include "route/cleanup/conflict_wiring.h"

#include <unordered_set>
#include <vector>

#include "checks/object_conflicts.h"
#include "database/routing/bus_links.h"
#include "database/comp_order.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/pour_copper.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/net_continuity.h"
#include "database/routing/net_merge.h"
#include "database/routing/net_wiring.h"
#include "route/cleanup/via_usage.h"
#include "route/cleanup/wiring_predicates.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/protection.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "database/verify_nets.h"

using namespace cleanup;

bool refresh_skip_unreached = false;

namespace {

int shape_conflict_sum(const wire_typ* w) {
  int sum = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) sum += s->check_marks & 0xF0;
  return sum;
}

// The conflict field of a terminal: the sum of its shapes' conflict counts,
// at most 15.
int term_conflicts(const term_typ* t) {
  int sum = 0;
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next) sum += s->check_marks >> 4;
  return sum > 15 ? 15 : sum;
}

struct candidate {
  wire_typ* head;
  int weight;
};

int run_weight(wire_typ* head, const wire_typ* found_from) {
  int wires = 0, ends = 0;
  for (wire_typ* w = head; w && w != stale_run_marker(); w = w->run_link) {
    wires += shape_conflict_sum(w);
    for (const term_typ* t : {w->from, w->to}) ends += term_conflicts(t) * 16;
  }
  return wires + ends / 2 - (found_from ? shape_conflict_sum(found_from) / 16 : 0) / 4;
}

bool run_deleted(const wire_typ* head) { return head->state() == WIRE_DELETED; }

std::unordered_set<const wire_typ*> live_wires() {
  std::unordered_set<const wire_typ*> live;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) live.insert(w);
  return live;
}

bool run_held(const wire_typ* head, const std::unordered_set<const wire_typ*>& live) {
  for (const wire_typ* w = head; w && w != stale_run_marker(); w = w->run_link)
    if (!live.count(w)) return false;
  return true;
}

// The runs of wires whose shapes or end vias carry conflicts, heaviest first.
std::vector<candidate> collect_candidates(bool include_fast, bool* shield_runs) {
  std::vector<candidate> list;
  *shield_runs = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) w->setType(WIRE_FRESH);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() != WIRE_FRESH || protected_wire(w)) continue;
      int score = shape_conflict_sum(w);
      if (!score && w->from && w->from->isVia() && !w->from->fixed()) score = term_conflicts(w->from);
      if (!score && w->to && w->to->isVia() && !w->to->fixed()) score = term_conflicts(w->to);
      (void)include_fast;  // Stand-in until wires carry the fast mark: no wire is fast.
      if (!score) continue;
      wire_typ* head = collect_wire_run_marked(w, 0);
      if (!head) continue;
      for (wire_typ* r = head; r && r != stale_run_marker(); r = r->run_link) r->setType(WIRE_ATTEMPTED);
      if (head->shieldKind() == ShieldLoop) *shield_runs = true;
      const candidate c{head, run_weight(head, w)};
      bool listed = false;
      for (const candidate& e : list) listed = listed || e.head == head;
      if (listed) continue;
      auto at = list.begin();
      while (at != list.end() && at->weight > c.weight) ++at;
      list.insert(at, c);
    }
  }
  return list;
}

bool run_condemned(wire_typ* head) {
  for (wire_typ* w = head; w && w != stale_run_marker(); w = w->run_link) {
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (object_has_conflict(s)) return true;
    for (term_typ* t : {w->from, w->to}) {
      if (!t || !t->isVia() || t->fixed() || !owner_has_conflict(t)) continue;
      t->flags2 &= ~(term_flags2::kTestpoint | term_flags2::kWelltie | term_flags2::kDiode);
      t->contact &= static_cast<uint8_t>(~term_contact::kTestpointBack);
      return true;
    }
  }
  return false;
}

void delete_run(wire_typ* head) {
  std::vector<wire_typ*> wires;
  for (wire_typ* w = head; w && w != stale_run_marker(); w = w->run_link) wires.push_back(w);
  // Undo makes a deleted wire again at the end of its net's list: the net's
  // order is recorded first, so that it is undone last.
  if (ZORUndo_recording_active && head->net())
    record_net_wire_order({ptr_to_undo_id(head->net())});
  for (wire_typ* w : wires) {
    w->run_link = nullptr;
    // The recorded deletion only detaches shields: the loops round the wire
    // and their tie-downs would stay behind as copper of the shield net
    // that shields nothing.  They go first, with their records, as they go
    // with a wire only marked deleted.
    if (ZORUndo_recording_active) drop_recorded_shield(w);
    remove_wire_and_orphans_undoable(w);
  }
}

void after_deletion_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    check_net_via_usage(n, 0);
    int open = 0;
    clean_power_wires(n, &open);
    irt_verify_net(n);
  }
}

// A new wire from a to b taking the old wire's attributes and the shapes.
wire_typ* split_off_wire(wire_typ* old, term_typ* a, term_typ* b, shape_typ* shapes, int32_t width, int layer) {
  wire_typ* w = add_wire(a, b, width, layer, old->net(), shapes, old, true);
  for (shape_typ* s = shapes; s; s = s->next) s->setOwner(w, OBJ_WIRE);
  return w;
}

}  // namespace

bool delete_conflict_wires(bool include_fast) {
  if (ask_message(true, "okToDeleteConflictWires") != 0) return false;
  bool shield_runs = false;
  const std::vector<candidate> list = collect_candidates(include_fast, &shield_runs);
  bool deleted = false;
  // A run deleted while undo records is freed, and so are the shield loops
  // it takes with it, some of which the list names: a run is looked at only
  // while every wire of it is still held by its net.
  std::unordered_set<const wire_typ*> live = live_wires();
  for (int round = 0; round < (shield_runs ? 2 : 1); ++round) {
    for (const candidate& c : list) {
      if (!run_held(c.head, live) || run_deleted(c.head)) continue;
      if (round == 0 && c.head->shieldKind() == ShieldLoop) continue;
      if (!run_condemned(c.head)) continue;
      delete_run(c.head);
      deleted = true;
      live = live_wires();
    }
  }
  after_deletion_all_nets();
  if (deleted) remove_antennae();
  return deleted;
}

bool delete_conflict_segments() {
  if (ask_message(true, "okToDeleteConflictSegments") != 0) return false;
  bool shield_runs = false;
  const std::vector<candidate> list = collect_candidates(false, &shield_runs);
  bool cut = false;
  for (const candidate& c : list) {
    if (run_deleted(c.head)) continue;
    std::vector<wire_typ*> wires;
    for (wire_typ* w = c.head; w && w != stale_run_marker(); w = w->run_link) wires.push_back(w);
    net_typ* net = c.head->net();
    int removed = 0;
    for (wire_typ* w : wires) removed += remove_conflict_segments(w);
    if (removed && net) check_net_via_usage(net, 0);
    cut = cut || removed;
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    merge_points_into_coincident_terms(n);
    remove_unneeded_pseudo_terms(n);
    int open = 0;
    clean_power_wires(n, &open);
    irt_verify_net(n);
  }
  return cut;
}

int remove_conflict_segments(wire_typ* wire) {
  if (!wire || !wire->shape || protected_wire(wire) || wire->shieldKind() != NoShield || !wire->net() ||
      wire->net()->isPower())
    return 0;
  int cut = 0;
  for (shape_typ* s = wire->shape; s;) {
    shape_typ* next = s->next;
    if (object_has_conflict(s)) {
      wire_typ* owner = s->wire();
      // Inside an undoable command the cut goes through the undoable
      // primitives, so that "undo" joins the wire again.
      if (ZORUndo_recording_active) delete_shape_from_wire(s);
      else del_seg(s);
      ++cut;
      // The rest of the chain now belongs to the wire made for the shapes
      // after the cut, or still to the owner.
      (void)owner;
    }
    s = next;
  }
  return cut;
}

void del_seg(shape_typ* shape) {
  if (!shape || shape->objKind() != OBJ_WIRE || !shape->wire()) return;
  wire_typ* w = shape->wire();
  shape_typ* before = nullptr;
  bool found = false;
  for (shape_typ* s = w->shape; s; before = s, s = s->next)
    if (s == shape) {
      found = true;
      break;
    }
  if (!found) {
    if (trace_output_on) out_printf("## Internal error, shape not found in wire\n");
    return;
  }
  net_typ* net = w->net();
  const int layer = shape->zlo;
  const int32_t width = shape->diameter;
  shape_typ* after = shape->next;
  term_typ* first_pin = before ? get_pseudo_pin(shape->xpt, shape->ypt, layer, 2, net, nullptr, 0) : nullptr;
  term_typ* second_pin = after ? get_pseudo_pin(shape->xsize, shape->ysize, layer, 2, net, nullptr, 0) : nullptr;
  if (before) before->next = nullptr;
  else w->shape = nullptr;
  shape->next = nullptr;
  if (shape->zoned()) unzone_shape(shape);
  delete_shape_chain(shape, false);
  term_typ* old_from = w->from;
  term_typ* old_to = w->to;
  if (before && after) {
    split_off_wire(w, first_pin, second_pin, nullptr, width, 0);
    split_off_wire(w, second_pin, old_to, after, width, layer);
    w->setTermTo(first_pin, true);
  } else if (before) {
    split_off_wire(w, first_pin, old_to, nullptr, width, 0);
    w->setTermTo(first_pin, true);
  } else if (after) {
    split_off_wire(w, old_from, second_pin, nullptr, width, 0);
    w->shape = after;
    w->setTermFrom(second_pin, true);
  } else {
    w->layer = 0;
  }
  if (net) net->rebuildTermLinks();
}

int remove_unreached_terms(net_typ* net) {
  if (!net) return 0;
  term_flag_client flags;
  flags.acquire(__FILE__, __LINE__);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    if (w->from) term_flag_set(w->from);
    if (w->to) term_flag_set(w->to);
  }
  std::vector<term_typ*> doomed;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (term_flag_test_and_set(t, false) || t->isVirtualMember() || t->isMetalPinOrSmd()) continue;
    if (t->isVia() && (t->fixed() || via_stands_in_own_pour(t))) continue;
    doomed.push_back(t);
  }
  flags.release();
  for (term_typ* t : doomed) {
    if (t->node() == XYZ && t->fixed()) t->setFixedFlag(false);
    del_term(t, false, true);
  }
  return static_cast<int>(doomed.size());
}

void tidy_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!refresh_skip_unreached) remove_unreached_terms(n);
    merge_net_wiring(n, true);
  }
}

void drop_shapeless_net_wiring(net_typ* net) {
  if (!net) return;
  // Undo makes a deleted terminal or wire again at the head of its net:
  // the order goes back after, so that the net is written as it was.
  if (ZORUndo_recording_active) record_net_wire_order({ptr_to_undo_id(net)});
  // The vias and points that stood for pins give their connections back
  // first: those left with nothing routed go, and the rest of the
  // shapeless wiring is judged at the pins.
  collapse_pseudo_pins(net);
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t;) {
    term_typ* next = t->pterm;
    if (t->isMetalPinOrSmd()) {
      t = next;
      continue;
    }
    std::vector<wire_typ*> wires;
    bool only_shapeless = true;
    for (link_typ* l = t->rebuildLinks(); l && only_shapeless; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w->state() == WIRE_DELETED) continue;
      // A pair's connection at a fanout via is the pair's way out of its
      // pins: it stays although it has no copper yet.
      only_shapeless = !w->shape && !protected_wire(w) && !(w->marks & wire_marks::kGuideWire) &&
                       !(dp_conn_paired(w) && t->isVia() && via_has_fanout_attribute(t));
      wires.push_back(w);
    }
    if (!only_shapeless || wires.empty()) {
      t = next;
      continue;
    }
    // Inside an undoable command each change goes with its record, so that
    // "undo" gives the net its points and connections back.
    const bool recorded = ZORUndo_recording_active;
    for (wire_typ* w : wires) {
      if (net->isPower() && !loop_wire(w)) {
        term_typ* other = w->otherEnd(t);
        if (!recorded) {
          w->setTerms(other, other, true);
        } else if (w->from == t) {
          irtu_WireSetTermfrom(w, other, true, true);
        } else {
          irtu_WireSetTermto(w, other, true, true);
        }
      } else if (recorded) {
        delete_connection_recorded(w);
      } else {
        unlink_wire_from_guides(w, 2);
      }
    }
    if (!recorded) del_term(t, false, true);
    else if (!(t->isVia() && t->fixed())) irtu_delete_terminal(t, 0);
    t = next;
  }
}

void install_shapeless_wiring_dropper() { set_shapeless_wiring_dropper(drop_shapeless_net_wiring); }

void reconstruct_net_connections(net_typ* net) {
  if (!net) return;
  std::vector<wire_typ*> doomed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->shape && !protected_wire(w)) doomed.push_back(w);
  for (wire_typ* w : doomed) unlink_wire_from_guides(w, 2);
  int open = 0;
  clean_power_wires(net, &open);
  net->rebuildTermLinks();
  remove_unreached_terms(net);
  // The order rule's connections come back from the locked guides; a guide
  // whose ends the remaining wiring still joins needs none (it would be a
  // redundant connection).
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!guide_is_locked(g) || !g->from || !g->to || g->from == g->to) continue;
    link_typ* joining = wires_between_terms(g->from, g->to, false);
    if (joining) free_wire_list(joining);
    else add_guide_connection(g);
  }
}
