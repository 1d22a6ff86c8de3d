#include "route/cleanup/rip_up.h"

#include <algorithm>
#include <vector>
#include <cstdlib>
#include <string_view>

#include "checks/conflict_check.h"
#include "checks/checks.h"
#include "database/check_services.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/routing/net_merge.h"
#include "database/routing/pass_stats.h"
#include "database/shapes/shape_chains.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/control/pass_loop.h"
#include "route/control/routing_params.h"
#include "route/global/gpath_corridor.h"
#include "route/global/gpath_guidance.h"
#include "route/global/gpath_repair.h"
#include "route/global/groute_model.h"
#include "route/track/troute_state.h"
#include "route/fanout/existing_escapes.h"
#include "runtime/controls.h"
#include "database/routing/router_state.h"
#include "database/rule_record.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "database/verify_nets.h"

using namespace cleanup;

namespace {

ptrset& t_via_set() {
  static ptrset set;
  return set;
}
ptrset& visited_ends() {
  static ptrset set;
  return set;
}
box_typ box;
int dangling_power_lines = 0;

// The routing byte of a wire: bit 6 marks a connection already attempted.
constexpr uint8_t kAttempted = wire_routing_bits::kAttempted;

// A virtual pin ends the from-tos that meet there, as a pin ends its wires:
// the string of one of them must not take the pin and the others with it.
bool stops_string(const term_typ* t) { return protected_term(t) || real_end(t) || t->isVirtualMember(); }
bool rip_power_contact(term_typ* t) { return is_plane_terminal(t) != nullptr; }

void grow_box(const box_typ& b) {
  box.xlo = std::min(box.xlo, b.xlo), box.ylo = std::min(box.ylo, b.ylo);
  box.xhi = std::max(box.xhi, b.xhi), box.yhi = std::max(box.yhi, b.yhi);
}
void grow_box_by_term_shapes(const term_typ* t) {
  if (!t) return;
  for (const shape_typ* s = t->shape; s; s = s->next) grow_box(*s);
}

// The live wires at t other than skip.
int other_wires(term_typ* t, const wire_typ* skip, wire_typ** first) {
  int n = 0;
  *first = nullptr;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w == skip || w->state() == WIRE_DELETED) continue;
    if (!*first) *first = w;
    ++n;
  }
  return n;
}

// The layer all wires at the via but skip run on; 0 when one has no layer
// or they differ.
int via_wires_one_layer(term_typ* via, const wire_typ* skip) {
  int layer = -1;
  for (link_typ* l = via->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w == skip || w->state() == WIRE_DELETED) continue;
    if (w->layer == 0) return 0;
    if (layer >= 0 && w->layer != layer) return 0;
    layer = w->layer;
  }
  return layer > 0 ? layer : 0;
}

// A power via with two wires may be passed when its far terminal is a
// test point, or a pin on the same plane that the via's copper meets.
bool power_via_pass_through(term_typ* via, wire_typ* arriving) {
  if (!via->net() || !via->net()->isPower() || live_wire_count(via) != 2 || !rip_power_contact(via)) {
    report_unexpected_condition("src/route/cleanup/rip_up", __LINE__,
                                "!contact->net()->powerNet() || contact->count() != 2 || !contact->powerContact()");
    return false;
  }
  wire_typ* other = nullptr;
  for (link_typ* l = via->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w != arriving && w->state() != WIRE_DELETED) other = w;
  }
  term_typ* far = other ? other->otherEnd(via) : nullptr;
  if (!far) return false;
  if (far->flags2 & term_flags2::kTestpoint) return true;
  if (!far->isMetalPinOrSmd() || protected_term(far)) return false;
  if (!rip_power_contact(far)) return false;
  for (const shape_typ* a = via->shape; a; a = a->next)
    for (const shape_typ* b = far->shape; b; b = b->next)
      if (a->xlo <= b->xhi && b->xlo <= a->xhi && a->ylo <= b->yhi && b->ylo <= a->yhi) return true;
  return false;
}

// Set while one rip-up runs when a conflict of the connection lies where
// no rectangle of its global path runs: the replacement then routes free of
// the path, which would only lead it back into the same conflict.
bool leaving_global_path = false;
global_corridor_counts corridor_counts;

// Whether a conflicting shape is worth a wider corridor: late in the run
// any conflict is; early on only a short shape with many conflicts for its
// width; otherwise one with more conflicts than the passes still to come
// (or the completion still missing, once most is routed) would tolerate.
bool corridor_worth_widening(const shape_typ* s) {
  const int conflicts = s->check_marks >> 4;
  if (conflicts == 0) return false;
  if (route_attempt.phase == kPhaseClean) return true;
  if (route_attempt.phase == kPhaseInitial) {
    const long long size = s->isPath() ? std::llabs(static_cast<long long>(s->xsize) - s->xpt) +
                                             std::llabs(static_cast<long long>(s->ysize) - s->ypt)
                                       : static_cast<long long>(s->xhi - s->xlo) + (s->yhi - s->ylo);
    const int stage = std::clamp(route_params.pass_stage, 0, 30);
    return size / conflicts < (static_cast<long long>(s->diameter) << stage);
  }
  int bound = 10 - route_params.current_pass;
  if (route_status.completion > 80.0) bound = std::min(bound, 10 - static_cast<int>(route_status.completion / 10.0));
  return conflicts >= bound;
}

bool corridor_obstacle(const shape_typ* o) {
  const int k = o->objKind();
  return k == OBJ_WIRE || k == OBJ_TERM || k == OBJ_KEEPOUT || k == OBJ_VIA_KEEPOUT;
}

// The part of the shape's box where it meets the wiring, terminals and
// keep-outs it conflicts with; false when it meets none of them.
bool conflict_box_of_shape(shape_typ* s, box_typ* out) {
  link_typ* found = nullptr;
  count_conflicts(&found, s, 0, false);
  bool any = false;
  box_typ b;
  for (link_typ* l = found; l; l = l->next) {
    auto* o = static_cast<shape_typ*>(l->item);
    if (!o || o == s || !corridor_obstacle(o)) continue;
    const box_typ part(std::max(s->xlo, o->xlo), std::max(s->ylo, o->ylo), std::min(s->xhi, o->xhi),
                       std::min(s->yhi, o->yhi));
    if (!any) b = part;
    else b.unite(part);
    any = true;
  }
  free_links(found);
  if (!any) return false;
  *out = box_typ(std::max(b.xlo, s->xlo), std::max(b.ylo, s->ylo), std::min(b.xhi, s->xhi), std::min(b.yhi, s->yhi));
  return true;
}

// Opens the layer range of a gpath that spans several layers by one
// routing layer at each end.
void open_multi_layer_gpath(gpath_typ* g) {
  g->setLayers(next_noncut_layer(g->zlo, -1), next_noncut_layer(g->zhi, 1));
}

// Widening the global corridor of a connection whose wire keeps meeting
// conflicts, so that its next attempt has more layers where it was stuck.
void widen_global_corridor(wire_typ* w) {
  if (leaving_global_path || !w || !w->gpaths) return;
  gpath_typ* before = nullptr;
  for (gpath_typ* g = w->gpaths; g; before = g, g = g->nextGPath()) g->setObject(before);
  if (const int step = get_ctrl_value("gzinc"); step > 0) {
    std::vector<gpath_typ*> single;
    for (gpath_typ* g = w->gpaths; g; g = g->nextGPath())
      if (g->zlo == g->zhi) single.push_back(g);
    for (gpath_typ* g : single)
      if (widen_gpath_layers(w, g, nullptr, step, 0)) ++corridor_counts.widened;
    return;
  }
  if (route_params.pass_stage <= 1) return;
  for (shape_typ* s = w->shape; s; s = s->next) {
    box_typ b;
    if (!corridor_worth_widening(s) || !conflict_box_of_shape(s, &b)) continue;
    shape_typ* probe = create_rect_shape(nullptr, OBJ_NONE, b.xlo, b.ylo, b.xhi, b.yhi, s->zlo, s->zhi);
    gpath_typ* g = find_gpath_for_shape(w->gpaths, probe, gpath_shape_flags::kLargestOverlap |
                                                              gpath_shape_flags::kWidenLayers);
    delete_shape(probe);
    if (!g) {
      ++corridor_counts.left;
      // A run that follows track routes keeps every connection on its
      // path: the track router laid the wiring along it.
      leaving_global_path = !follow_troute_enabled(get_ctrl_value("follow_troute"));
      return;
    }
    if (g->zlo == g->zhi) {
      if (widen_gpath_layers(w, g, &b, 1, 0)) ++corridor_counts.widened;
    } else {
      // More layers alone did not clear the conflict here (or no layer is
      // left to open): the corridors grow sideways as well.
      open_multi_layer_gpath(g);
      ++corridor_counts.multi_layer;
      double_corridor_maze_space();
    }
  }
}

// A via a fanout placed holds its pin's escape: the string ends there.  A
// through via reaches every layer anyway and is passed when the connection
// keeps to no global path.  A held via is passed only by an unrouted
// connection whose last three rip-ups all found it unrouted or in conflict,
// and only while the via stands in conflict: one bad attempt is no reason
// to undo an escape the layers need.
bool fanout_via_holds_string(const term_typ* o, const wire_typ* current, bool follows_global_path, int result) {
  if (!o->isVia() || !is_fanout_via(o)) return false;
  const bool through = o->zlo <= 1 && o->zhi >= design_layer_count;
  constexpr uint8_t kLastThreeTroubled = 0x70;
  const bool stuck = current && (current->attempt_history & kLastThreeTroubled) == kLastThreeTroubled;
  return (follows_global_path || !through) &&
         !(result == 1 && stuck && list_has_conflict(o->shape, 0, 0));
}

// One end of the string: from end terminal o (the current wire arriving
// there), absorbing two-wire junctions.  at_from tells which end of W moves.
struct string_walk {
  wire_typ* replacement;
  int mode;
  int flag;
  int* result;
  int* count_sum;
  int* second_sum;
  bool* other_global_path;
  term_typ** power_via_end;
  bool follows_global_path;

  void absorb_junction(term_typ* o) {
    int ignored_sum = 0, ignored_second = 0;
    tally_shape_conflicts(o->shape, result, &ignored_sum, &ignored_second);
    mark_term_for_deletion(o);
    o->subnet = 1;
  }

  void run(term_typ* o, wire_typ* current, bool at_from) {
    const int most = count_net_wires(replacement->net()) + 1;
    for (int steps = 0; o && steps < most; ++steps) {
      if (stops_string(o)) return;
      net_typ* n = replacement->net();
      const bool power = n && n->isPower();
      if (o->isVia() && power) {
        if (live_wire_count(o) == 1) {
          absorb_junction(o);
          *power_via_end = o;
          if (rip_power_contact(o)) return;
          if (!unused_pins_net(n)) {
            if (view_engr && count_limited_message(&dangling_power_lines, 20))
              out_printf("## Dangling power via not a power terminal %d %d\n", o->x, o->y);
            return;
          }
        } else if (rip_power_contact(o)) {
          if (live_wire_count(o) != 2 || !power_via_pass_through(o, current)) return;
          *power_via_end = o;
        }
      }
      if (!power && fanout_via_holds_string(o, current, follows_global_path, *result)) return;
      wire_typ* m = nullptr;
      const int others = other_wires(o, current, &m);
      if (others != 1) {
        if (others > 1 && mode != 0 && o->isVia() && n && net_tjunction_mode(n, false) == 1 &&
            via_wires_one_layer(o, current) > 0)
          t_via_set().insert(o);
        return;
      }
      if (m->state() != WIRE_FRESH || loop_wire(m)) return;
      if (flag && wires_differ(m, replacement, mode == 1 ? 1 : 0)) return;
      term_typ* far = m->otherEnd(o);
      absorb_junction(o);
      if (at_from) delete_chain_prepend(m);
      else delete_chain_append(m);
      tally_shape_conflicts(m->shape, result, count_sum, second_sum);
      widen_global_corridor(m);
      m->setType(WIRE_HIDDEN);
      if (m->gpaths != replacement->gpaths) *other_global_path = true;
      if (at_from) replacement->from = far;
      else replacement->to = far;
      current = m;
      o = far;
    }
  }
};

}  // namespace

namespace {

std::vector<wire_typ*> victim_wires;
std::vector<term_typ*> victim_vias;

template <typename T>
void add_once(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// A victim still to be routed is attempted next in the pass.
void queue_wire_rip_up(wire_typ* wire) { push_next_connection(wire); }

}  // namespace

bool collect_conflict_victims(shape_typ* shape, const wire_typ* caller, int limit, const net_typ* net) {
  if (!shape) return false;
  link_typ* found = nullptr;
  find_conflicts(&found, shape, nullptr, 526, false, false);
  bool hit = false;
  for (link_typ* l = found; l && !hit; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || s == shape) continue;
    const int count = s->check_marks >> 4;
    if (count > limit || s->check_marks >= 80) continue;
    if (s->objKind() == OBJ_TERM) {
      term_typ* t = s->term();
      if (t && t->isVia() && t->net() && t->net() != net && !t->fixed()) add_once(victim_vias, t);
    } else if (s->objKind() == OBJ_WIRE) {
      wire_typ* w = s->wire();
      if (!w || w->net() == net || fixed_wire(w) || protected_wire(w)) continue;
      if (caller && (caller->routing_byte & kAttempted)) continue;
      add_once(victim_wires, w);
      hit = true;
    }
  }
  free_links(found);
  return hit;
}

void collect_chain_victims(wire_typ* first, int limit) {
  for (wire_typ* w = first; w && w != stale_run_marker(); w = w->run_link) {
    for (shape_typ* s = w->shape; s; s = s->next) {
      const int count = s->check_marks >> 4;
      if (count > limit && collect_conflict_victims(s, w, count, w->net())) break;
    }
    for (term_typ* t : {w->from, w->to}) {
      if (!t || !t->isVia()) continue;
      for (shape_typ* s = t->shape; s; s = s->next) {
        const int count = s->check_marks >> 4;
        if (count > limit && collect_conflict_victims(s, w, count, w->net())) break;
      }
    }
  }
}

void rip_up_victims(wire_typ* first) {
  clear_victims();
  bool any = false;
  for (wire_typ* w = first; w && w != stale_run_marker(); w = w->run_link)
    for (shape_typ* s = w->shape; s; s = s->next) any = collect_conflict_victims(s, w, 1, w->net()) || any;
  if (any)
    for (wire_typ* v : victim_wires) {
      wire_typ* target = v;
      if (v->shieldKind() == ShieldLoop && v->shield_list) target = static_cast<wire_typ*>(v->shield_list->item);
      if (target && target->state() == WIRE_FRESH) queue_wire_rip_up(target);
    }
  clear_victims();
}

int victim_wire_count() { return static_cast<int>(victim_wires.size()); }
int victim_via_count() { return static_cast<int>(victim_vias.size()); }
void clear_victims() {
  for (wire_typ* w : victim_wires)
    for (shape_typ* s = w->shape; s; s = s->next) s->setFixed(false);
  victim_wires.clear();
  victim_vias.clear();
}

const box_typ& connection_box() { return box; }

bool is_t_via(const term_typ* t) { return t && t_via_set().contains(t); }

const global_corridor_counts& corridor_widening_counts() { return corridor_counts; }

bool open_connections_leave_global_paths() {
  // Four passes in its corridor have not routed it: the corridor the global
  // router drew is too narrow for what the detail router met there.
  if (route_params.current_pass < 5) return false;
  return !follow_troute_enabled(get_ctrl_value("follow_troute")) && !groute.pin_opt_active;
}

bool leave_global_path_when_unrouted(wire_typ* c) {
  if (!c || c->shape || !c->gpaths || c->state() == WIRE_DELETED) return false;
  if (!open_connections_leave_global_paths()) return false;
  c->gpaths = nullptr;
  ++corridor_counts.left;
  ++corridor_counts.connections_off_path;
  return true;
}

bool fanout_via_holds_pass_rip_up(const wire_typ* wire) {
  if (!wire) return false;
  const net_typ* n = wire->net();
  for (const term_typ* end : {wire->from, wire->to}) {
    if (!end || stops_string(end)) continue;
    // The power rules may take a power via itself with the wire.
    if (n && n->isPower()) return false;
    if (!fanout_via_holds_string(end, wire, wire->gpaths != nullptr, shape_conflict_indication(wire->shape)))
      return false;
  }
  return true;
}

int prepare_connection_reroute(reroute_record* record, int mode, int* conflicts, int* count_sum, int* second_sum,
                               int flag) {
  int ignored[3] = {0, 0, 0};
  if (!conflicts) conflicts = &ignored[0];
  if (!count_sum) count_sum = &ignored[1];
  if (!second_sum) second_sum = &ignored[2];
  *conflicts = *count_sum = *second_sum = 0;
  if (!record || !record->connection) return 1;
  wire_typ* c = record->connection;
  net_typ* n = c->net();
  int result = c->shape ? 0 : 1;

  // A path set aside stands for a path the connection leaves: no gpath of
  // the string is widened on the way.
  const bool held_aside = record->hold_global_path_aside && c->gpaths;
  leaving_global_path = held_aside;
  if (n) n->rebuildTermLinks();
  t_via_set().clear();
  if (route_attempt.phase != 4 && c->from && c->to)
    box = box_typ(std::min(c->from->x, c->to->x), std::min(c->from->y, c->to->y), std::max(c->from->x, c->to->x),
                  std::max(c->from->y, c->to->y));

  c->setType(WIRE_HIDDEN);
  wire_typ* w = new_wire(c, false);
  // The replacement follows the connection's corridor as the widening
  // leaves it (which may split or fold its first gpath); the wires the
  // string takes in are told apart by theirs.
  w->gpaths = held_aside ? nullptr : c->gpaths;
  w->setType(WIRE_FRESH);
  w->next_in_net = nullptr;
  w->routing_byte &= static_cast<uint8_t>(~kAttempted);
  if (c->shieldKind() != StubWire) w->shield_list = nullptr;
  delete_chain_start(c);

  tally_shape_conflicts(c->shape, &result, count_sum, second_sum);
  widen_global_corridor(c);

  bool other_global_path = false;
  term_typ* power_via_end = nullptr;
  const bool fixed_ends =
      (stops_string(w->from) || !w->from) && (stops_string(w->to) || !w->to);
  if (mode != 2 && !fixed_ends && w->from != w->to) {
    string_walk walk{w, mode, flag, &result, count_sum, second_sum, &other_global_path, &power_via_end,
                     c->gpaths != nullptr && !held_aside};
    term_typ* from_end = w->from;
    walk.run(from_end, c, true);
    term_typ* power_at_from = power_via_end;
    power_via_end = nullptr;
    walk.run(w->to, c, false);
    grow_box_by_term_shapes(w->from);
    grow_box_by_term_shapes(w->to);
    if (power_via_end) w->to = w->from;
    else if (power_at_from) w->from = w->to;
  } else {
    grow_box_by_term_shapes(w->from);
    grow_box_by_term_shapes(w->to);
  }
  if (held_aside) {
    w->gpaths = nullptr;
  } else if (leaving_global_path) {
    ++corridor_counts.connections_off_path;
    w->gpaths = nullptr;
  } else {
    w->gpaths = c->gpaths;
  }
  if (other_global_path && !held_aside) dominant_global_path(w);

  if (flag && route_from_far_end(w, c)) std::swap(w->from, w->to);
  for (int end = 0; end < 2; ++end) {
    term_typ* t = end == 0 ? w->from : w->to;
    if (!t) continue;
    bool shield_loop = false;
    for (link_typ* l = t->rebuildLinks(); l && !shield_loop; l = l->next)
      shield_loop = static_cast<wire_typ*>(l->item)->shieldKind() == ShieldLoop;
    if (!shield_loop) continue;
    w->setShieldKind(StubWire);
    if (end == 1 && flag) std::swap(w->from, w->to);
  }
  if (w->to) w->to->subnet = 1;
  if (w->from) w->from->subnet = 2;
  w->shape = nullptr;
  w->run_link = nullptr;
  record->replacement = w;
  *conflicts = result;
  return result;
}

void restore_ripped_string(reroute_record* record) {
  if (!record) return;
  wire_typ* head = delete_chain_head();
  for (wire_typ* w = head; w && w != stale_run_marker(); w = w->run_link) {
    w->setType(WIRE_ATTEMPTED);
    // A junction the string absorbed had its shapes fixed with the wires'
    // for the attempt; it is an ordinary object again.
    for (term_typ* t : {w->from, w->to})
      if (t && (t->kind_word & kTermRemovalMark)) {
        t->kind_word &= ~kTermRemovalMark;
        term_unfix_shapes(t);
      }
    for (shape_typ* s = w->shape; s; s = s->next) s->setFixed(false);
  }
  for (wire_typ* w = head; w;) {
    wire_typ* next = w->run_link;
    w->run_link = nullptr;
    w = next;
  }
  delete_chain_start(nullptr);
  if (wire_typ* r = record->replacement) {
    if (net_typ* n = r->net())
      for (wire_typ** p = &n->first_wire; *p; p = &(*p)->next_in_net)
        if (*p == r) {
          *p = r->next_in_net;
          break;
        }
    r->setTermsRaw(nullptr, nullptr);
    r->setType(WIRE_DELETED);
    // A path rebuilt while the replacement stood may name it.
    remove_wire_from_guide_for_net(r->net(), r);
    destroy_wire(0, r);
    record->replacement = nullptr;
  }
  if (record->connection && record->connection->net()) record->connection->net()->rebuildTermLinks();
}

int mark_dangling_end_junction(wire_typ* wire) {
  if (!wire) return 0;
  net_typ* n = wire->net();
  const bool power = n && n->isPower();
  if (power && loop_wire(wire)) return 0;
  for (term_typ* t : {wire->to, wire->from}) {
    if (!t || t->fixed() || protected_term(t) || live_wire_count(t) >= 2) continue;
    const bool via = t->isVia() && !power;
    const bool point = t->node() == XYZ && (!unused_pins_net(n) || !power);
    if (!via && !point) continue;
    mark_term_for_deletion(t);
    return 1;
  }
  return 0;
}

int rip_up_cost() {
  visited_ends().clear();
  int sum = 0;
  for (wire_typ* w = delete_chain_head(); w && w != stale_run_marker(); w = w->run_link) {
    for (const shape_typ* s = w->shape; s; s = s->next) {
      sum += s->check_marks >> 4;
      if ((s->check_marks & 0xC) || s->stateBit(shape_state::kCheckMark)) ++sum;
    }
    for (term_typ* t : {w->from, w->to})
      if (t && !visited_ends().insert(t) && term_marked_for_deletion(t)) sum += 1;  // a via to lose
  }
  return sum;
}

void mark_chain_attempted(wire_typ* first) {
  for (wire_typ* w = first; w && w != stale_run_marker(); w = w->run_link) {
    bool conflicted = !w->shape;
    for (shape_typ* s = w->shape; s; s = s->next) {
      s->setFixed(false);
      conflicted = conflicted || (s->check_marks >> 4) >= 1;
    }
    if (conflicted) w->routing_byte |= kAttempted;
    // The newest rip-up enters the history at its lowest bit; the oldest of
    // the four falls out.
    const uint8_t history = static_cast<uint8_t>(((w->attempt_history << 1) | 0x10) & wire_attempt_bits::kHistoryMask);
    w->attempt_history = static_cast<uint8_t>((w->attempt_history & ~wire_attempt_bits::kHistoryMask) | history);
    w->setType(WIRE_ATTEMPTED);
    w->invert();
    for (term_typ* t : {w->from, w->to}) {
      if (!t || !term_marked_for_deletion(t) || real_end(t) || protected_term(t)) continue;
      for (shape_typ* s = t->shape; s; s = s->next) s->setFixed(false);
      t->kind_word &= ~term_kind::kStateBits;
    }
  }
}

bool route_from_far_end(const wire_typ* replacement, const wire_typ* old_connection) {
  if (!replacement || !old_connection) return false;
  const net_typ* n = old_connection->net();
  const bool power = n && n->isPower();
  term_typ* from = replacement->from;
  term_typ* to = replacement->to;
  if (!power && !old_connection->shape && (old_connection->routing_byte & kAttempted)) return true;
  if (power && from && to && rip_power_contact(from) && !rip_power_contact(to)) return true;
  auto half_perimeter = [](const term_typ* t) -> int64_t {
    if (!t || !t->shape) return 0;
    box_typ b = *t->shape;
    for (const shape_typ* s = t->shape->next; s; s = s->next)
      b = box_typ(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
    return static_cast<int64_t>(b.xhi - b.xlo) + (b.yhi - b.ylo);
  };
  if (half_perimeter(from) > 10 * half_perimeter(to)) return true;
  if (!is_ic_mode() && to && to->node() == SMD && !replacement->gpaths && from && from->zhi > from->zlo)
    return true;
  return false;
}
