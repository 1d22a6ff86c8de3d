#include "database/routing/bus_links.h"

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/rules.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire_removal.h"
#include "database/term_create.h"
#include "database/term_route_marks.h"
#include "database/test_point_list.h"
#include "database/undo_hooks.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "database/routing/islands.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "geometry/shape.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

bool point_or_via(const term_typ* t) { return t && (t->node() == XYZ || t->node() == VIA); }

bool pin_kind(const term_typ* t) {
  const int n = t ? t->node() : 0;
  return n == METAL || n == PIN || n == SMD || n == AREA;
}

bool live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// The terminals whose connections a relink has moved away already: a
// terminal hands its connections on once per relink.
ptrset& relink_handled_terms() {
  static ptrset handled;
  return handled;
}

// A connection of t that may be moved: live, unrouted and not fixed.
bool movable_connection(const wire_typ* w) { return live(w) && w->isUnrouted() && !w->fixed() && !w->isNoLink(); }

// A pad that a via at its centre has been tied to reaches the rest of the
// net through the via: the via's connections start at the pad instead.
int move_vias_in_pads(net_typ* net) {
  int moved = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->node() != SMD) continue;
    term_typ* via = find_via_in_pad(t);
    if (!via) continue;
    move_guide_old_new(via, t);
    ++moved;
  }
  return moved;
}

// Connections that start and end at one terminal join nothing: they go.
// A link-less wire from a terminal to itself is a power net's dummy link
// and stays.
void retire_self_connections(net_typ* net) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->isUnrouted() || w->isNoLink()) continue;
    if (w->termFrom() && w->termFrom() == w->termTo()) w->setType(WIRE_DELETED);
  }
}

// -- the walk from a pin along its escape ---------------------------------------

// Which pin's walk last reached a terminal (-1 none): a walk passes a
// terminal once.  Valid within one relink.
std::unordered_map<const term_typ*, int32_t>& relink_walk_marks() {
  static std::unordered_map<const term_typ*, int32_t> marks;
  return marks;
}

int32_t relink_walk_mark(const term_typ* t) {
  const auto& marks = relink_walk_marks();
  const auto it = marks.find(t);
  return it == marks.end() ? -1 : it->second;
}

bool relink_handled(const term_typ* t) { return relink_handled_terms().contains(t); }

void set_pseudo_pin_flag(term_typ* t) { t->ttype |= term_type::kReal; }

bool on_pseudo_path(const wire_typ* w) { return (w->path_marks & kPseudoPathMark) != 0; }

bool some_layer_routable(const term_typ* t) {
  for (int l = t->zlo; l <= t->zhi; ++l)
    if (l >= 1 && l <= design_layer_count && layer_route(l).routing) return true;
  return false;
}

// A via that does not reach from the first layer to the last.
bool via_short_of_stack(const term_typ* t) { return t->isVia() && !(t->zlo == 1 && t->zhi == design_layer_count); }

int64_t wire_ends_distance(const wire_typ* w) { return manhattan_distance(w->termFrom(), w->termTo()); }

// The routed wiring at t leads to exactly one other terminal: t ends an
// escape rather than joining it on.
bool routed_to_single_terminal(term_typ* t) {
  const term_typ* other = nullptr;
  link_typ* links = t->linksStale() ? t->rebuildLinks() : t->wireLinks();
  for (link_typ* l = links; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !live(w) || w->isUnrouted()) continue;
    const term_typ* o = w->otherEnd(t);
    if (o == t) continue;
    if (other && o != other) return false;
    other = o;
  }
  return other != nullptr;
}

// Hands the connections of a terminal that cannot be used back to the pin
// its escape started from.  Only a terminal with an open connection is
// followed, along its first escape wire.
void release_unusable_terminal(term_typ* t) {
  bool open = false;
  wire_typ* escape = nullptr;
  link_typ* links = t->linksStale() ? t->rebuildLinks() : t->wireLinks();
  for (link_typ* l = links; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    open |= movable_connection(w);
    if (!escape && live(w) && on_pseudo_path(w)) escape = w;
  }
  if (!open || !escape) return;
  if (term_typ* pin = follow_wire_chain_to_pin(t, escape)) move_guide_old_new(t, pin);
}

// The open start of every pin's walk: the relink's marks go back to none.
void reset_relink_walk(net_typ* net) {
  relink_walk_marks().clear();
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->unusable()) release_unusable_terminal(t);
}

// None of the terminal's shapes is usable (each is left out of the zones),
// or it has none.
bool terminal_unusable(const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->excludedFromZone()) return false;
  return true;
}

// Moves a pin's open connections, and those of the vias and points along
// its escape, onto the terminal that ends the escape.
void link_pin_to_pseudo_pin(term_typ* p, term_typ* q, const std::vector<wire_typ*>& path) {
  const bool single = routed_to_single_terminal(q);
  // Only a via or point that ends the escape stands for the pin.  A surface
  // pad's connections moved onto a near via that wires the pad on to more of
  // its net made the route passes leave more unrouted connections (EUC-VESC
  // 3 -> 5), vias (PiBook 119 -> 126) and one-step segments on real boards,
  // for fewer conflicts on one; such a pad keeps its connections.
  if (!single) return;
  const bool partial = single && pseudo_pin_flagged(q) && q->isVia() && !(q->zlo < 2 && q->zhi == design_layer_count);
  if (single || via_short_of_stack(q)) set_pseudo_pin_flag(q);
  for (wire_typ* s : path) {
    if (single) {
      s->path_marks |= kPseudoPathMark;
    } else if (s->fixed() && (s->termFrom() == p || s->termTo() == p)) {
      s->path_marks |= kPseudoPathMark;
      if (term_typ* other = s->otherEnd(p); other && other->isVia()) set_pseudo_pin_flag(other);
    }
    term_typ* ends[2] = {s->termFrom(), s->termTo()};
    for (term_typ* e : ends) {
      move_guide_old_new(e, q);
      if (partial && e && e->isVia()) set_pseudo_pin_flag(e);
    }
  }
  q->setReal(p);
}

}  // namespace

bool pseudo_pin_flagged(const term_typ* t) { return (t->ttype & term_type::kReal) != 0; }

bool reject_pseudo_pin_candidate(term_typ* pin, term_typ* candidate, const wire_typ* first_wire) {
  if (!some_layer_routable(pin)) return false;
  if (pseudo_pin_flagged(pin) && !pseudo_pin_flagged(candidate) && !routed_to_single_terminal(candidate)) return true;
  if (candidate->node() == XYZ && ends_touch(candidate, pin)) return true;
  if (!some_layer_routable(candidate)) return true;
  if (routed_to_single_terminal(candidate) || relink_handled(pin) || pin->unusable()) return false;
  const int64_t dist = manhattan_distance(pin, candidate);
  const int64_t inch = pseudo_inch;
  const bool exposed = (pin->pin_type & term_pin_type::kExpose) != 0;
  const bool far_or_plain = (pin->node() != SMD && !exposed) || dist >= inch;
  const bool escape_kept = first_wire && (first_wire->fixed() || on_pseudo_path(first_wire));
  return far_or_plain && (4 * dist > inch || !escape_kept);
}

term_typ* find_pseudo_pin_candidate(term_typ* t, std::vector<wire_typ*>* path, double* score, term_typ* pin) {
  path->clear();
  *score = 0.0;
  if (!t || !pin) return nullptr;
  const int64_t inch = pseudo_inch;
  const int32_t mark = relink_walk_mark(t);
  term_typ* best = nullptr;
  double best_score = 0.0;
  std::vector<wire_typ*> best_path;
  std::vector<wire_typ*> links;
  for (link_typ* l = t->linksStale() ? t->rebuildLinks() : t->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) links.push_back(w);
  for (wire_typ* w : links) {
    if (w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED) continue;
    const bool near_link = (w->kind & wire_flags::kBridged) != 0;
    if (w->isUnrouted() && !near_link) continue;
    term_typ* s = w->otherEnd(t);
    if (!s || s == t) continue;
    if (near_link && (s->node() != XYZ || std::llabs(int64_t{s->x} - t->x) > inch / 2000 ||
                      std::llabs(int64_t{s->y} - t->y) > inch / 2000))
      continue;
    if (relink_walk_mark(s) == mark) continue;
    relink_walk_marks()[s] = mark;
    if (!point_or_via(s) || s->isVirtualMember()) continue;
    if (manhattan_distance(s, pin) > 2 * inch) continue;
    std::vector<wire_typ*> sub;
    double sub_score = 0.0;
    term_typ* found = find_pseudo_pin_candidate(s, &sub, &sub_score, pin);
    if (!found || (best && sub_score <= best_score)) continue;
    best = found;
    best_score = sub_score;
    best_path.assign(1, w);
    best_path.insert(best_path.end(), sub.begin(), sub.end());
  }
  if (best && !reject_pseudo_pin_candidate(t, best, best_path.front())) {
    const wire_typ* first = best_path.front();
    *score = best_score - static_cast<double>(wire_ends_distance(first)) + (on_pseudo_path(first) ? 0.1 * pseudo_inch_d : 0.0);
    *path = std::move(best_path);
    return best;
  }
  // The walk stops here: t itself stands for the pin when it may.
  const bool may_stand = t->isVia() || (t->node() == XYZ && term_order_role(t) != 2);
  if (!may_stand || relink_handled(t) || t->unusable()) return nullptr;
  const double layers = static_cast<double>(t->zhi) - t->zlo + 1;
  const double distance = static_cast<double>(manhattan_distance(t, pin));
  *score = (some_layer_routable(t) ? layers * pseudo_inch_d : -4.0 * pseudo_inch_d) - distance +
           (pseudo_pin_flagged(t) ? 0.1 * pseudo_inch_d : 0.0);
  return t;
}

int move_guide_old_new(term_typ* old_term, term_typ* new_term) {
  if (!old_term || !new_term || old_term == new_term) return 0;
  if (relink_handled_terms().insert(old_term)) return 0;
  std::vector<wire_typ*> at_old;
  link_typ* links = old_term->linksStale() ? old_term->rebuildLinks() : old_term->wireLinks();
  for (link_typ* l = links; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) at_old.push_back(w);
  int left = 0;
  for (wire_typ* w : at_old) {
    if (w->termFrom() != old_term && w->termTo() != old_term) {
      if (trace_output_on) out_printf("## move_guide_old_new: Wire miss the old pin.\n");
      continue;
    }
    if (!live(w)) continue;
    if (!movable_connection(w)) {
      ++left;
      continue;
    }
    // A connection between the two stays: moved, it would join the new
    // terminal to itself, and the old one could lose its only tie.
    if (w->otherEnd(old_term) == new_term) continue;
    if (w->termFrom() == old_term) w->setTermFrom(new_term, true);
    else w->setTermTo(new_term, true);
  }
  return left;
}

term_typ* find_via_in_pad(const term_typ* smd) {
  if (!smd || smd->node() != SMD) return nullptr;
  for (link_typ* l = smd->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !live(w) || !w->termFrom() || !w->termTo()) continue;
    if (w->termFrom()->x != w->termTo()->x || w->termFrom()->y != w->termTo()->y) continue;
    if (w->termFrom()->isVia()) return w->termFrom();
    if (w->termTo()->isVia()) return w->termTo();
    return nullptr;
  }
  return nullptr;
}

void mark_unusable_terminals(net_typ* net) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (terminal_unusable(t)) t->setUnusable(true);
}

void mark_unusable_terminals_all() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) mark_unusable_terminals(n);
}

void bus_link_net_terms(net_typ* net) {
  if (!net) return;
  // The net is set up and relinked before any refresh of the routing view
  // marks it, and a terminal may have lost its last usable shape since: the
  // relink judges the shapes it meets.
  mark_unusable_terminals(net);
  relink_handled_terms().clear();
  net->rebuildTermLinks();
  reset_relink_walk(net);
  if (move_vias_in_pads(net) > 0) {
    relink_handled_terms().clear();
    net->rebuildTermLinks();
    reset_relink_walk(net);
  }
  // Each pin in turn: the router starts from the end of its escape.
  int32_t pin_index = 0;
  for (term_typ* p = net->first_term; p; p = p->pterm) {
    if (relink_handled(p) || !p->isMetalPinOrSmd()) continue;
    // A via standing in a surface pad has handed its connections to the
    // pad: walked from the pad it would take them straight back.
    if (find_via_in_pad(p)) continue;
    relink_walk_marks()[p] = pin_index++;
    std::vector<wire_typ*> path;
    double score = 0.0;
    term_typ* q = find_pseudo_pin_candidate(p, &path, &score, p);
    if (q && q != p) link_pin_to_pseudo_pin(p, q, path);
  }
  relink_handled_terms().clear();
  relink_walk_marks().clear();
  retire_self_connections(net);
  net->rebuildTermLinks();
}

void reset_net_connection_states(net_typ* net) {
  if (!net) return;
  int attempted = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_ATTEMPTED) ++attempted;
    if (w->state() != WIRE_HIDDEN) continue;
    w->setType(WIRE_FRESH);
    if (w->isUnrouted() && !(w->marks & wire_marks::kGuideWire) && !w->fixed()) w->setType(WIRE_HIDDEN);
  }
  // Once the router has attempted some of them, a hidden connection no
  // longer stands in its guide's path: the path is found again.
  if (attempted)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() == WIRE_HIDDEN) remove_wire_from_guide_for_net(net, w);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w)) w->setType(WIRE_FRESH);
}

void hide_guided_connections(net_typ* net) {
  if (!net || net->isPower()) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->isUnrouted() && (w->marks & wire_marks::kGuideWire)) w->setType(WIRE_HIDDEN);
}

void refresh_all_net_connections() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) refresh_net_connections(n);
}

void hide_net_connections(net_typ* net) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (live(w)) w->setType(WIRE_HIDDEN);
}

int refresh_net_connections(net_typ* net) {
  if (!net || net->isPower()) return 0;
  int guided = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w)) continue;
    w->setType(WIRE_FRESH);
    if (w->isUnrouted() && (w->marks & wire_marks::kGuideWire)) ++guided;
  }
  if (guided) {
    net->rebuildTermLinks();
    for (wire_typ* c = net->first_wire; c; c = c->next_in_net) {
      if (!live(c) || !c->isUnrouted() || !(c->marks & wire_marks::kGuideWire)) continue;
      term_typ* a = c->termFrom();
      term_typ* b = c->termTo();
      if (!a || !b || a == b) continue;
      c->setType(WIRE_DELETED);
      link_typ* joining = wires_between_terms(a, b, true);
      if (!joining) {
        c->setType(WIRE_FRESH);
        continue;
      }
      for (link_typ* l = joining; l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w->isNoLink()) continue;
        w->marks |= wire_marks::kGuideWire;
        w->guide = c->guide;
      }
      free_wire_list(joining);
      remove_wire_from_guide_for_net(net, c);
      c->guide = nullptr;
    }
  }
  return number_net_islands(net);
}

term_typ* follow_wire_chain_to_pin(term_typ* t, wire_typ* wire) {
  if (!t || !wire) return nullptr;
  ptrset seen;
  seen.insert(t);
  term_typ* at = wire->otherEnd(t);
  wire_typ* came = wire;
  while (at && !pin_kind(at)) {
    if (!point_or_via(at) || seen.insert(at)) return nullptr;
    wire_typ* next = nullptr;
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && w != came && live(w) && !w->isUnrouted()) {
        next = w;
        break;
      }
    }
    if (!next) return nullptr;
    at = next->otherEnd(at);
    came = next;
  }
  return at;
}

wire_typ* find_conn_at_term(term_typ* t, const term_typ* p) {
  if (!t) return nullptr;
  link_typ* links = t->linksStale() ? t->rebuildLinks() : t->wireLinks();
  for (link_typ* l = links; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || (w->state() != WIRE_FRESH && w->state() != WIRE_ATTEMPTED)) continue;
    if (w->termFrom() == p || w->termTo() == p) return w;
  }
  return nullptr;
}

namespace {

// Whether a routed or fixed wire still ends at t.
bool keeps_wiring(term_typ* t) {
  link_typ* links = t->linksStale() ? t->rebuildLinks() : t->wireLinks();
  for (link_typ* l = links; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && live(w) && (!w->isUnrouted() || w->fixed())) return true;
  }
  return false;
}

}  // namespace

void collapse_pseudo_pins(net_typ* net) {
  if (!net) return;
  net->rebuildTermLinks();
  relink_handled_terms().clear();
  ptrset doomed;
  std::vector<term_typ*> order;
  // The terminal that stood for real hands its connections back; it goes
  // when nothing routed or fixed is left at it.
  // Nothing moves when guard is to go already.
  const auto hand_back = [&](term_typ* from, term_typ* to, const term_typ* guard) {
    if (doomed.contains(guard)) return;
    move_guide_old_new(from, to);
    if (!keeps_wiring(from) && !doomed.insert(from)) order.push_back(from);
  };
  std::vector<wire_typ*> wires;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) wires.push_back(w);
  for (wire_typ* c : wires) {
    if (!live(c) || !c->isUnrouted() || c->fixed()) continue;
    term_typ* a = c->termFrom();
    term_typ* b = c->termTo();
    if (!a || !b) continue;
    remove_wire_from_guide_for_net(net, c);
    if (a->real() == b) hand_back(a, b, b);
    else if (b->real() == a) hand_back(b, a, a);
    else if (a->real() && b->real() == a->real()) hand_back(b, a, b);
    else c->setType(WIRE_FRESH);
  }
  // What is left between a collapsed terminal and the one it stood for
  // joins nothing once the terminal goes.  Inside an undoable command the
  // connections and terminals go with their records.
  const bool recorded = ZORUndo_recording_active;
  for (wire_typ* w : wires)
    if (live(w) && w->isUnrouted() && !w->fixed() &&
        (doomed.contains(w->termFrom()) || doomed.contains(w->termTo()))) {
      remove_wire_from_guide_for_net(net, w);
      if (recorded) irtu_delete_wire(w, nullptr, true, true, 0);
      else unlink_wire_from_guides(w, 2);
    }
  relink_handled_terms().clear();
  for (term_typ* t : order) {
    if (recorded) irtu_delete_terminal(t, 0);
    else del_term(t, false, true);
  }
  net->rebuildTermLinks();
}

void bind_test_points() {
  std::vector<test_point_record>& points = design_test_points();
  // A point may probe a copper area the same file brought, and the readers
  // leave such areas out of the index the search below walks.
  if (!points.empty()) {
    rule_caching_hold hold;
    zone_unzoned_net_terminals();
  }
  for (const test_point_record& p : points) {
    // The point's own net first: a via of that net may stand inside the
    // outline of another net's pour, which covers the point as well.
    const int layer = p.back ? design_layer_count : 1;
    void* owner = nullptr;
    if (p.net) find_object_at_point(OBJ_TERM, p.x, p.y, layer, &owner, nullptr, 0, nullptr, p.net, -1);
    if (!owner) find_object_at_point(OBJ_TERM, p.x, p.y, layer, &owner, nullptr, 0, nullptr, nullptr, -1);
    auto* t = static_cast<term_typ*>(owner);
    char x[40], y[40];
    format_user_units(p.x, x, 10);
    format_user_units(p.y, y, 10);
    if (!t) {
      emit_message("tpointNotFound", x, y);
      continue;
    }
    // A point the file gives to one net does not probe the copper of
    // another: it is dropped rather than moved to a net it was not meant for.
    if (p.net && t->net() != p.net) {
      emit_message("tpointMistchNet", x, y, net_name(p.net));
      continue;
    }
    t->flags2 |= term_flags2::kTestpoint;
    if (p.back) t->contact |= term_contact::kTestpointBack;
    else t->contact &= static_cast<uint8_t>(~term_contact::kTestpointBack);
    // The point's type is its own: the terminal's protection word stays
    // what its own record gave it.
    t->testpoint_type = p.type;
  }
  points.clear();
}
