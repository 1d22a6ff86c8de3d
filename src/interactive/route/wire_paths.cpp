#include "interactive/route/wire_paths.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "database/breakup.h"
#include "database/guide.h"
#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/rule_record.h"
#include "database/routing/net_wiring.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "interactive/edit/edit_options.h"
#include "interactive/route/term_wires.h"
#include "route/cleanup/wiring_predicates.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/edit_cleanup.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

irt_removable_run::irt_removable_run(irt_removable_run&& other) noexcept
    : wires(std::move(other.wires)), path(std::exchange(other.path, nullptr)), status(other.status) {}

irt_removable_run& irt_removable_run::operator=(irt_removable_run&& other) noexcept {
  if (this != &other) {
    free_wire_list(path);
    wires = std::move(other.wires);
    path = std::exchange(other.path, nullptr);
    status = other.status;
  }
  return *this;
}

irt_removable_run::~irt_removable_run() { free_wire_list(path); }

namespace {

using cleanup::live;

// The live wires linked to the terminal.
std::vector<wire_typ*> wires_at(term_typ* t) {
  std::vector<wire_typ*> out;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); live(w)) out.push_back(w);
  return out;
}

bool is_dummy(const wire_typ* w) { return w->isNoLink(); }

// The terminal two wires of a path meet at, when a route may take both
// away together: a via neither fixed nor on a plane, or a bare point, that
// no third wire reaches.
term_typ* free_junction(const wire_typ* w1, const wire_typ* w2) {
  term_typ* t = common_term(w1, w2);
  if (!t || t->fixed()) return nullptr;
  if (t->node() != VIA && t->node() != XYZ) return nullptr;
  const net_typ* net = t->net();
  if (net && net->isPower() && is_plane_terminal(t) && !w1->isDummyPowerLink() && !w2->isDummyPowerLink())
    return nullptr;
  for (wire_typ* w : wires_at(t))
    if (w != w1 && w != w2) return nullptr;
  return t;
}

// The two ends of a run that forms one chain; false when it does not.
bool chain_ends(const std::vector<wire_typ*>& run, term_typ** e1, term_typ** e2) {
  if (run.size() == 1) {
    *e1 = run.front()->termFrom(), *e2 = run.front()->termTo();
    return true;
  }
  term_typ* at = far_term(run[0], run[1]);
  *e1 = at;
  for (wire_typ* w : run) {
    if (w->termFrom() == at) at = w->termTo();
    else if (w->termTo() == at) at = w->termFrom();
    else return false;
  }
  *e2 = at;
  return true;
}

// The rule data a wire carries of its own (its rule, else that of the
// connection it realises): for all layers and for each layer sub-rule,
// the width and the clearances of a wire to every kind of object.
struct wire_rule_data {
  bool present = false;
  int count = 0;  // layer sub-rules
  std::vector<std::array<int32_t, 8>> values;
};

std::array<int32_t, 8> rule_values(const rule_typ* r) {
  constexpr int kWireRow = 3;  // the wire row of the clearance matrix
  std::array<int32_t, 8> v{};
  v[0] = r->width;
  for (int k = 1; k < 8; ++k) v[k] = r->clearance[kWireRow][k];
  return v;
}

wire_rule_data rule_data_of(const wire_typ* w) {
  wire_rule_data d;
  const rule_typ* r = w->own_rule ? w->own_rule : w->fromtoRule();
  if (!r) return d;
  d.present = true;
  d.values.push_back(rule_values(r));
  for (const layer_rule_cell* c = r->layer_rules; c; c = c->next)
    if (c->rule) {
      ++d.count;
      d.values.push_back(rule_values(c->rule));
    }
  return d;
}

// A record that sets nothing is as good as none.
bool sets_nothing(const wire_rule_data& d) {
  if (d.count >= 1) return false;
  for (const auto& v : d.values)
    for (int32_t x : v)
      if (x >= 1) return false;
  return true;
}

bool same_rule_data(const wire_rule_data& p, const wire_rule_data& q) {
  if (!p.present || !q.present) return sets_nothing(p) && sets_nothing(q);
  return p.count == q.count && p.values == q.values;
}

// A component-order guide the ordering keeps: one set aside from the
// marking is not kept while the net has a pin order.
bool net_has_pin_order(const net_typ* net) {
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    if (g->flags & guide_flags::kOrderLink) return true;
  return false;
}

bool fixed_guide(const guide_typ* g, bool pin_order) {
  return g && (g->flags & guide_flags::kComponentOrder) && !(pin_order && (g->flags & guide_flags::kNoOrderMark));
}

// What the ordering test marks and hides, to be given back whatever it
// finds: the wires' owner and path marks, the guides' flags and the net's.
struct ordering_scratch {
  net_typ* net;
  std::vector<std::pair<wire_typ*, std::pair<guide_typ*, uint8_t>>> wires;
  std::vector<std::pair<guide_typ*, uint32_t>> guides;
  uint32_t net_flags_word;
  explicit ordering_scratch(net_typ* n) : net(n), net_flags_word(n->flags) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) wires.push_back({w, {w->guide, w->path_marks}});
    for (guide_typ* g = n->first_guides; g; g = g->next) guides.push_back({g, g->flags});
  }
  ~ordering_scratch() {
    for (auto& [w, saved] : wires) w->guide = saved.first, w->path_marks = saved.second;
    for (auto& [g, flags] : guides) g->flags = flags;
    net->flags = net_flags_word;
    net->rebuildTermLinks();
  }
};

bool owned(const wire_typ* w) { return (w->path_marks & wire_path_marks::kOnPath) != 0; }
bool shared(const wire_typ* w) { return (w->path_marks & wire_path_marks::kOnSecondPath) != 0; }

// Whether a route from a to b standing for the run keeps the net's
// component order: the run may not belong to the paths of two kept
// guides, and with the route in its place the guide owning it must still
// be joined through that route and through no other kept guide's path.
int ordering_status(net_typ* net, term_typ* a, term_typ* b, const std::vector<wire_typ*>& run, bool second_mode) {
  const bool pin_order = net_has_pin_order(net);
  bool any_fixed = false;
  for (const guide_typ* g = net->first_guides; g && !any_fixed; g = g->next) any_fixed = fixed_guide(g, pin_order);
  if (!any_fixed) return legalRemoveOK;
  ordering_scratch scratch(net);
  mark_fix_super(net, second_mode);
  bool any_owned = false;
  for (const wire_typ* w : run) {
    if (shared(w)) return legalRemoveOrdering;
    any_owned = any_owned || owned(w);
  }
  if (!any_owned) return legalRemoveOK;
  guide_typ* owner = owned(run.front()) ? run.front()->guide : nullptr;
  if (!owner || !owner->from || !owner->to) {
    if (trace_output_on) out_printf("## no pguide for a unique wire\n");
    return legalRemoveOrdering;
  }
  std::vector<std::pair<wire_typ*, int>> hidden;
  for (wire_typ* w : run) hidden.push_back({w, w->state()}), w->setType(WIRE_DELETED);
  wire_typ* stand_in = add_wire(a, b, 0, 0, net, nullptr, nullptr, true);
  if (stand_in && net->first_wire != stand_in) {
    unlink_wire_from_net(stand_in);
    stand_in->next_in_net = net->first_wire;
    net->first_wire = stand_in;
  }
  net->rebuildTermLinks();
  int status = legalRemoveOrdering;
  link_typ* path = stand_in ? wires_between_terms(owner->from, owner->to, false) : nullptr;
  bool through = false;
  for (link_typ* l = path; l && !through; l = l->next) through = l->item == stand_in;
  if (through) {
    for (guide_typ* g = net->first_guides; g; g = g->next)
      if (g->from == owner->from || g->to == owner->from || g->from == owner->to || g->to == owner->to)
        g->flags |= guide_flags::kNoOrderMark;
    mark_fix_super(net, second_mode);
    status = legalRemoveOK;
    for (link_typ* l = path; l && status == legalRemoveOK; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); w && owned(w) && fixed_guide(w->guide, false)) {
        if (trace_output_on) out_printf("## path also owned by non-stubbable guides\n");
        status = legalRemoveOrdering;
      }
  }
  free_wire_list(path);
  if (stand_in) delete_wire(stand_in, true);
  for (auto& [w, state] : hidden) w->setType(state);
  return status;
}

// Cuts the path into runs that meet at free junctions and keeps the one a
// route takes away: the one holding the hint, else the longest of those
// with a connection still unrouted (a run of copper only when none has
// one).  With check, a run must also be legal to remove.
std::vector<wire_typ*> choose_removable_run(const std::vector<wire_typ*>& path, const wire_typ* hint, term_typ* a,
                                            term_typ* b, const wire_typ* reference, bool check, int* status) {
  std::vector<wire_typ*> best, run;
  int64_t best_length = -1, length = 0;
  bool any_guide = false, has_guide = false, has_hint = false;
  bool done = false;
  auto close = [&] {
    if (run.empty()) return;
    if (has_guide && !any_guide) {
      any_guide = true;
      best_length = -1;
    }
    bool accepted = has_hint || ((has_guide || !any_guide) && length > best_length);
    if (accepted && check) {
      if (const int legal = irt_legal_remove(a, b, run, reference); legal != legalRemoveOK) {
        *status = std::max(*status, legal);
        accepted = false;
      }
    }
    if (accepted) {
      best = run;
      best_length = length;
      if (has_hint) done = true;
    }
    run.clear();
    length = 0;
    has_guide = has_hint = false;
  };
  for (size_t i = 0; i < path.size() && !done; ++i) {
    wire_typ* w = path[i];
    if (irt_wire_kept(w)) {
      close();
      *status = std::max(*status, static_cast<int>(legalRemoveProtWire));
      continue;
    }
    run.push_back(w);
    length += manhattan_distance(w->termFrom(), w->termTo());
    if (w->isUnrouted() && !is_dummy(w)) has_guide = true;
    if (w == hint) has_hint = true;
    wire_typ* next = i + 1 < path.size() ? path[i + 1] : nullptr;
    if (next && !irt_wire_kept(next) && free_junction(w, next)) continue;
    close();
  }
  if (!done) close();
  return best;
}

}  // namespace

term_typ* routed_stub_far_end(term_typ* t) {
  if (!t || (t->node() != VIA && t->node() != XYZ)) return t;
  term_typ* at = t;
  wire_typ* came = nullptr;
  for (int guard = 0; guard < 100000; ++guard) {
    wire_typ* next = nullptr;
    int routed = 0;
    for (wire_typ* w : wires_at(at)) {
      if (w == came || w->isUnrouted()) continue;
      ++routed;
      next = w;
    }
    // A chain that branches is no stub; one that stops at a point ends
    // there.
    if (routed > 1) return t;
    if (routed == 0) return came ? at : t;
    term_typ* other = next->otherEnd(at);
    if (!other || other == t) return t;
    came = next;
    at = other;
    if (at->node() != VIA && at->node() != XYZ) return at;
  }
  return t;
}

int irt_legal_remove(term_typ* a, term_typ* b, const std::vector<wire_typ*>& run, const wire_typ* reference) {
  for (const wire_typ* w : run)
    if (is_dummy(w) && w->termFrom() != w->termTo()) return legalRemoveCantRemoveShortGroup;
  if (!reference) return legalRemoveOK;
  // The new route takes the reference's rules: a run that needs other
  // widths or clearances is no run it may stand for.
  const wire_rule_data wanted = rule_data_of(reference);
  for (const wire_typ* w : run)
    if (!same_rule_data(rule_data_of(w), wanted)) return legalRemoveDiffRule;
  for (const wire_typ* w : run)
    if (irt_wire_kept(w)) return legalRemoveProtWire;
  term_typ* e1 = nullptr;
  term_typ* e2 = nullptr;
  if (run.empty() || !chain_ends(run, &e1, &e2)) {
    if (trace_output_on) out_printf("## bad remove_path\n");
    return legalRemoveNoWire;
  }
  if ((e1 == a && e2 == b) || (e1 == b && e2 == a)) return legalRemoveOK;
  net_typ* net = a ? a->net() : nullptr;
  if (net && net->isPower()) {
    for (const wire_typ* w : run) {
      if (!is_dummy(w)) continue;
      term_typ* from = w->termFrom();
      if (!from || from->node() != VIA) return legalRemoveCantRemovePowerPin;
      int layers_seen = 0, first_layer = -1;
      for (wire_typ* o : wires_at(from)) {
        if (o->isUnrouted()) continue;
        if (first_layer != o->layer) ++layers_seen, first_layer = o->layer;
      }
      if (layers_seen > 1) return legalRemoveCantRemovePowerVia;
    }
    return legalRemoveOK;
  }
  // A route to a terminal inside the chain would tee into what stays of
  // it: a net that joins at terminals only takes no tee at a bare point,
  // and one with T-junctions off none at a point or via, unless the wire
  // there says otherwise.
  auto inside_chain = [&](const term_typ* t) { return t && t != e1 && t != e2; };
  if (net_junction_kind(net) == 2)
    for (const term_typ* t : {a, b})
      if (inside_chain(t) && t->node() == XYZ) return legalRemoveNoTJ;
  if ((a && wires_at(a).empty()) || (b && wires_at(b).empty())) return legalRemoveNoWire;
  if (net_tjunction_mode(net, false) == 2)
    for (term_typ* t : {a, b})
      if (inside_chain(t) && (t->node() == XYZ || t->node() == VIA) && wire_level_tjunction(wires_at(t).front()) <= 0)
        return legalRemoveNoTJ;
  if (!irt_checking() || !net) return legalRemoveOK;
  // The second try leaves the connections still pending out of the
  // marking while the net's topology is on.
  if (ordering_status(net, a, b, run, false) == legalRemoveOK) return legalRemoveOK;
  const int status = ordering_status(net, a, b, run, true);
  // A removal only the pending connections allow changes how the net is
  // joined: the net is taken as not broken up, so that the next breakup
  // makes its connections again.  The test itself gives the net's flags
  // back, so the mark is cleared here, after it.
  if (status == legalRemoveOK) net->flags &= ~breakup_flags::kBrokenUp;
  return status;
}

void irt_report_remove_status(int status) {
  static const char* const keys[] = {nullptr,
                                     "legalRemoveNoWire",
                                     "legalRemoveOrdering",
                                     "legalRemoveShared",
                                     "legalRemoveProtWire",
                                     "legalRemoveNoTJ",
                                     "legalRemoveDiffRule",
                                     "legalRemoveCantRemovePowerPin",
                                     "legalRemoveCantRemovePowerVia",
                                     "legalRemoveCantRemoveShortGroup"};
  if (status == legalRemoveOK) return;
  if (status > 0 && status <= legalRemoveCantRemoveShortGroup) {
    emit_message(keys[status]);
    return;
  }
  if (trace_output_on) out_printf("## no status message for IRTLegalRemoveStatus %d\n", status);
}

irt_removable_run irt_find_removable_path(term_typ* a, term_typ* b, wire_typ* hint, bool normalise,
                                          wire_typ* reference) {
  irt_removable_run result;
  if (!a || !b) return result;
  if (normalise) {
    if (net_typ* net = a->net()) net->rebuildTermLinks();
    term_typ* fa = routed_stub_far_end(a);
    term_typ* fb = routed_stub_far_end(b);
    if (fa != fb) a = fa, b = fb;
  }
  result.path = wires_between_terms(a, b, false);
  std::vector<wire_typ*> path;
  for (link_typ* l = result.path; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) path.push_back(w);
  int status = legalRemoveOK;
  result.wires = choose_removable_run(path, hint, a, b, reference, false, &status);
  if (!result.wires.empty()) {
    if (const int legal = irt_legal_remove(a, b, result.wires, reference); legal != legalRemoveOK) {
      status = std::max(status, legal);
      result.wires = choose_removable_run(path, hint, a, b, reference, true, &status);
    }
  }
  result.status = result.wires.empty() ? std::max(status, static_cast<int>(legalRemoveNoWire)) : legalRemoveOK;
  return result;
}

void irt_delete_path(const std::vector<wire_typ*>& run, term_typ* end1, term_typ* end2, wire_typ* tmpl) {
  if (run.empty()) return;
  if (end1 && end1 == end2 && run.size() == 2 && run[0]->termFrom() != run[0]->termTo() &&
      run[1]->termFrom() != run[1]->termTo()) {
    // A loop of two wires: both go, and the point they turn at when
    // nothing else holds it.
    term_typ* turn = free_junction(run[0], run[1]);
    irtu_delete_wire(run[0], tmpl, true, true, 0);
    irtu_delete_wire(run[1], tmpl, true, true, 0);
    if (turn && turn != end1) irtu_delete_terminal(turn, 0);
    return;
  }
  term_typ* outer1 = run.size() == 1 ? run[0]->termFrom() : far_term(run[0], run[1]);
  term_typ* outer2 = run.size() == 1 ? run[0]->termTo() : far_term(run.back(), run[run.size() - 2]);
  std::vector<term_typ*> junctions;
  for (size_t i = 0; i + 1 < run.size(); ++i)
    if (term_typ* j = free_junction(run[i], run[i + 1]); j && j != outer1 && j != outer2) junctions.push_back(j);
  for (wire_typ* w : run) {
    if (is_dummy(w)) {
      if (w->termFrom() == w->termTo()) check_via_usage(w->termFrom(), 0, 0);
      else if (trace_output_on) out_printf("### Can't delete dummy path through short_group\n");
      continue;
    }
    irtu_delete_wire(w, tmpl, true, true, 0);
  }
  for (term_typ* j : junctions) irtu_delete_terminal(j, 0);
  for (term_typ* t : {outer1, outer2})
    if (t && t != end1 && t != end2) cleanup_term_after_edit(t, true, true, false);
}

int irt_remove_path(term_typ* a, term_typ* b, wire_typ* hint, wire_typ* reference, bool rebuild_links) {
  if (rebuild_links && a && a->net()) a->net()->rebuildTermLinks();
  irt_removable_run run = irt_find_removable_path(a, b, hint, false, reference);
  if (!run.found()) return run.status;
  auto in_run = [&](const wire_typ* w) { return w && std::find(run.wires.begin(), run.wires.end(), w) != run.wires.end(); };
  // The state lets go of what goes with the run before it goes: undo makes
  // the run again first and only then gives the state its references back.
  if (irt_edit_state* s = irt_state_p) {
    if (term_typ* actual = s->actual_pick_term; actual && actual != a && actual != b)
      for (const wire_typ* w : run.wires)
        if (w->termFrom() == actual || w->termTo() == actual) {
          irt_set_actual_pick_term(nullptr);
          break;
        }
    if (s->pick_shape && s->pick_shape->objKind() == OBJ_WIRE && in_run(s->pick_shape->wire()))
      irt_set_pick_shape(nullptr);
    if (in_run(s->template_wire)) {
      wire_typ* old = s->template_wire;
      irt_set_template_wire(s->guide_wire != old ? s->guide_wire : nullptr);
      if (reference == old) reference = s->template_wire;
      if (!s->template_wire && trace_output_on) out_printf("## Can't find replacement wire for deleted template_wire\n");
    }
  }
  if (!reference) return legalRemoveOK;
  // The path's cells let go of the wires that are deleted: releasing the
  // path reads each wire it still holds.
  for (link_typ* l = run.path; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && !is_dummy(w) && in_run(w)) l->item = nullptr;
  // Undo makes a deleted wire again at the head of its net: the order goes
  // back after, so that the net is listed as it was.
  if (ZORUndo_recording_active && a && a->net()) record_net_wire_order({ptr_to_undo_id(a->net())});
  irt_delete_path(run.wires, a, b, reference);
  return legalRemoveOK;
}

namespace {

// The terminals of the net the route does not reach yet through routed
// wiring from the terminal: every terminal but the junctions the wiring
// made, in the net's order.
std::vector<term_typ*> route_targets(term_typ* from) {
  std::vector<term_typ*> reached{from};
  for (size_t i = 0; i < reached.size(); ++i)
    for (wire_typ* w : wires_at(reached[i])) {
      if (w->isUnrouted()) continue;
      term_typ* other = w->otherEnd(reached[i]);
      if (other && std::find(reached.begin(), reached.end(), other) == reached.end()) reached.push_back(other);
    }
  std::vector<term_typ*> targets;
  for (term_typ* t = from->net()->first_term; t; t = t->pterm) {
    if ((t->node() == XYZ || t->node() == VIA) && !t->fixed()) continue;
    if (std::find(reached.begin(), reached.end(), t) == reached.end()) targets.push_back(t);
  }
  return targets;
}

int bad_target_reports = 0;

}  // namespace

bool try_rerouting() {
  irt_edit_state* s = irt_state_p;
  if (!s || !s->current_term || !s->pick_term || !s->current_term->net()) return false;
  s->current_term->net()->rebuildTermLinks();
  term_typ* target = nullptr;
  int64_t nearest = 0;
  for (term_typ* t : route_targets(s->current_term)) {
    const int64_t d = std::llabs(static_cast<int64_t>(t->x) - s->cur_x) + std::llabs(static_cast<int64_t>(t->y) - s->cur_y);
    if (!target || d < nearest) target = t, nearest = d;
  }
  if (!target || (target->x == s->cur_x && target->y == s->cur_y)) return false;
  {
    const irt_removable_run run = irt_find_removable_path(s->pick_term, target, nullptr, true, s->template_wire);
    if (!run.found()) {
      if (trace_output_on && bad_target_reports < 5) {
        ++bad_target_reports;
        out_printf("## try_rerouting found a bad target_term\n");
      }
      return false;
    }
    for (const wire_typ* w : run.wires)
      if (!w->isUnrouted() || irt_wire_kept(w)) return false;
  }
  // The new guide takes the properties of the wire the route copies: the
  // one between the pick and the current terminal, else the template.
  wire_typ* tmpl = s->template_wire;
  if (s->pick_term != s->current_term)
    for (link_typ* l = s->pick_term->rebuildLinks(); l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); live(w) && !irt_wire_kept(w) && w->otherEnd(s->pick_term) == s->current_term) {
        tmpl = w;
        break;
      }
  wire_typ* old_pick = s->pick_wire;
  irt_set_template_wire(tmpl);
  irt_set_pick_wire(nullptr, false);
  term_typ* pick = routed_stub_far_end(s->pick_term);
  term_typ* goal = routed_stub_far_end(target);
  if (pick == goal) pick = s->pick_term, goal = target;
  wire_typ* guide = nullptr;
  if (irt_remove_path(pick, goal, nullptr, s->template_wire, true) == legalRemoveOK)
    guide = irtu_create_wire(s->current_term, target, s->template_wire, true, 0);
  irt_set_pick_wire(guide ? guide : old_pick, false);
  if (!guide) return false;
  irt_set_guide_wire(guide);
  irt_set_template_wire(guide);
  return true;
}
