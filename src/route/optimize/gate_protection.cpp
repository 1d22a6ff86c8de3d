/*
 * Finds gates and diffusion terminals that lack protection, and routes marked contacts to them. A
 * request sets the shared protection state, takes the net's test-point rule and tests the net's
 * terminals one by one: for diodes by a depth-first walk of the routed wiring, for ties by
 * distance. A terminal that fails is handed to the stub router, which is offered a single contact
 * at a time, and the new via gets a diode or well-tie mark. Those marks are what later searches,
 * highlights and deletions go by. The searches read the terminals' wire links, so the links are
 * rebuilt before a search and again after each insertion.
 */
#include "route/optimize/gate_protection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/optimize_queries.h"
#include "checks/testpoint_reports.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/net_merge.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/testpoint_rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "route/fanout/pin_escape.h"
#include "route/fanout/via_table.h"
#include "rules/program_settings.h"
#include "rules/select/highlight.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// The value of a rule's insert field at which contacts are put in; with another value the net can
// still be reported on but is not changed.
constexpr uint8_t kGateInsertOn = 2;

// Shared by the whole program through gate_protection_in_progress(). Whoever sets it saves the old
// value and puts it back, so that nested requests do not disturb each other.
int protection_state = gate_protection_kind::kNone;

// A layer number without a record gives the unknown function, which counts neither as diffusion
// nor as conductor, so callers need no range check.
int layer_function_of(int z) {
  const layer_typ* l = layer_record(z);
  return l ? static_cast<int>(l->function) : static_cast<int>(LAYER_FN_UNKNOWN);
}
bool diffusion_function(int f) { return f == LAYER_FN_N_DIFFUSION || f == LAYER_FN_P_DIFFUSION; }
bool conductor_function(int f) { return f == LAYER_FN_METAL || f == LAYER_FN_LOCAL_INTERCONNECT; }

// The diffusion a contact of the transistor's kind makes: n for an n
// transistor's diode, p for its well tie (and the other way for p).
int matching_diffusion(const term_typ* t, bool tie) {
  // The kind is read from the image name of the terminal's component, ignoring case; another name,
  // or no component, gives 0 and thereby no insertion.
  const place_typ* c = t->component();
  const char* image = c && c->pimage ? c->pimage->name : nullptr;
  if (!image) return 0;
  const bool n = strcasecmp(image, "n_transistor") == 0, p = strcasecmp(image, "p_transistor") == 0;
  if (!n && !p) return 0;
  // The comparison swaps the kind for ties: n with tie false gives n diffusion, n with tie true
  // gives p, p with tie false gives p, and p with tie true gives n.
  return n != tie ? LAYER_FN_N_DIFFUSION : LAYER_FN_P_DIFFUSION;
}

// The first layer of that function, 0 without one.
int first_layer_of_function(int f) {
  // Layers are numbered from 1, which leaves 0 free to mean that none was found.
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_function_of(z) == f) return z;
  return 0;
}

// A via counts once it carries the diode mark and still joins diffusion to a conductor, so an
// unmarked contact does not end the search. A pin needs no mark: diffusion on its first or last
// layer is enough.
bool is_discharge_element(const term_typ* t) {
  if (t->isVia()) return (t->flags2 & term_flags2::kDiode) && joins_diffusion_to_conductor(t);
  return t->isPinOrSmd() && (diffusion_function(layer_function_of(t->zlo)) || diffusion_function(layer_function_of(t->zhi)));
}

// The layers the rule's contacts span: the layers a gate's discharge path
// may use.  Without contacts named, every layer.
struct testing_layers {
  std::vector<bool> on;
  // Indexed directly by layer number, hence the slots beyond the layer count.
  explicit testing_layers(const testpoint_rule_typ* r) : on(static_cast<size_t>(design_layer_count) + 2, false) {
    bool any = false;
    for (const link_typ* l = r ? r->use_vias : nullptr; l; l = l->next)
      for (const term_typ* v = first_via_definition(); v; v = v->next_in_list)
        if (v->p_pads == l->item)
          for (int z = std::max<int>(v->zlo, 1); z <= v->zhi && z <= design_layer_count; ++z) on[z] = any = true;
    // Also reached when the rule names contacts but none of them matches a via definition: the
    // search is then not limited by layer.
    if (!any) std::fill(on.begin(), on.end(), true);
  }
  // The wire is judged by the first layer of its first segment. A wire with attribute bit 13 set
  // passes whatever its layer.
  bool wire_on(const wire_typ* w) const {
    if (w->attributes & (1u << 13)) return true;
    const shape_typ* s = w->shape;
    return s && s->zlo >= 1 && s->zlo <= design_layer_count && on[s->zlo];
  }
};

// Wires that can carry charge away: those with a shape and not deleted. A terminal whose link
// storage is not 0 yields an empty list, since its wire links are not read then.
std::vector<wire_typ*> linked_live_wires(term_typ* t) {
  std::vector<wire_typ*> wires;
  if (t->linkStorage() != 0) return wires;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->shape && w->state() != WIRE_DELETED) wires.push_back(w);
  }
  return wires;
}

// Depth first over the routed wiring from t: 2 known to reach a discharge
// element, 1 visited without.
bool discharge_search(term_typ* t, const term_typ* from, const testing_layers& layers,
                      std::unordered_map<const term_typ*, int>& seen) {
  auto it = seen.find(t);
  if (it != seen.end()) return it->second == 2;
  // Marked before going deeper, so that a loop in the wiring comes back to a seen terminal and
  // ends there instead of recursing forever.
  seen[t] = 1;
  for (wire_typ* w : linked_live_wires(t)) {
    if (!layers.wire_on(w) || dp_conn_paired(w)) continue;
    term_typ* r = w->termFrom() == t ? w->termTo() : w->termFrom();
    // Going straight back to the terminal just left is skipped, as is a wire that starts and ends
    // on the same terminal.
    if (!r || r == from || r == t) continue;
    // The test is made on the far end of each wire. The terminal the search starts from is not
    // itself tested as a discharge element.
    if (is_discharge_element(r) || discharge_search(r, t, layers, seen)) {
      seen[t] = 2;
      return true;
    }
  }
  return false;
}

// Rebuilds the net's links first because the search follows them. A null rule is allowed and opens
// every layer.
bool discharge_path_under(term_typ* t, const testpoint_rule_typ* rule) {
  if (!t->pnet) return false;
  t->pnet->rebuildTermLinks();
  const testing_layers layers(rule);
  std::unordered_map<const term_typ*, int> seen;
  return discharge_search(t, nullptr, layers, seen);
}

// Within the radius: on a common line the other distance at most the
// radius, otherwise the straight distance.
bool within_radius(int64_t dx, int64_t dy, int64_t radius) {
  // With radius 5, an offset of (3, 4) is inside, as 9 + 16 = 25, while (4, 4) gives 32 and is
  // outside. A distance equal to the radius counts as inside.
  dx = std::llabs(dx), dy = std::llabs(dy);
  if (dx == 0 || dy == 0) return dx + dy <= radius;
  return dx * dx + dy * dy <= radius * radius;
}

// One matching use bit is enough when several are passed.
bool rule_asks(const testpoint_rule_typ* r, uint8_t use) { return r && r->insert == kGateInsertOn && (r->use & use); }

// The contacts of the rule that make the wanted diffusion at one end:
// the one spanning most layers first.
std::vector<term_typ*> matching_contacts(const testpoint_rule_typ* r, int diffusion) {
  std::vector<term_typ*> found;
  for (const link_typ* l = r ? r->use_vias : nullptr; l; l = l->next)
    for (term_typ* v = first_via_definition(); v; v = v->next_in_list)
      if (v->p_pads == l->item && terminal_diffusion_kind(v) == diffusion && joins_diffusion_to_conductor(v)) found.push_back(v);
  // The stable sort keeps the order of the rule's list among contacts of equal span, so that list
  // decides ties: spans of 1, 3, 1 come out as the 3, then the two others in their listed order.
  std::stable_sort(found.begin(), found.end(),
                   [](const term_typ* a, const term_typ* b) { return a->zhi - a->zlo > b->zhi - b->zlo; });
  return found;
}

// A stub from the net's wiring (and the terminal's pads) to a new contact
// of the padstack reaching the layer, no farther than the reach; the new
// contact, or none.  The router's via table offers only that contact while
// it searches.
term_typ* route_contact(net_typ* net, term_typ* from, term_typ* contact, int layer, int32_t reach,
                        const std::function<bool(term_typ*)>& accept) {
  if (!pcb_design_rule) return nullptr;
  auto* pcb_tp = static_cast<testpoint_rule_typ*>(pcb_design_rule->testpoint_rule);
  testpoint_rule_typ* made = nullptr;
  // The design may have no test-point rule of its own; a temporary one is hung in for the search
  // and taken out again below.
  if (!pcb_tp) pcb_tp = made = new_testpoint_rule(nullptr), pcb_design_rule->testpoint_rule = made;
  link_typ* saved_list = pcb_tp->use_vias;
  link_typ only{};
  only.item = contact->p_pads;
  // The list now points at a link on this function's stack, so the saved list has to be back in
  // place before the function returns.
  pcb_tp->use_vias = &only;
  const bool saved_mode = test_via_mode;
  test_via_mode = true;
  // The table depends on the via list and mode just changed, so it is dropped here and once more
  // after they are restored.
  invalidate_via_table();
  // The contacts are spare vias of the design: no routing via table
  // offers them.
  set_via_usage(via_usage_kind::kTest, nullptr);
  term_typ* via = maze_testpoint_stub(
      net, layer, reach, [from](const term_typ* t) { return t == from; },
      [&](term_typ* v) { return v->p_pads == contact->p_pads && accept(v); });
  test_via_mode = saved_mode;
  // Restored before a temporary rule is freed, so that the rule no longer refers to the link on
  // the stack.
  pcb_tp->use_vias = saved_list;
  if (made) {
    pcb_design_rule->testpoint_rule = nullptr;
    free_testpoint_rule(made);
  }
  invalidate_via_table();
  set_via_usage(via_usage_kind::kRouting, nullptr);
  return via;
}

// Width plus height of the design, summed in 64 bits and capped at a quarter of the 32-bit range:
// a design of 1000 by 500 gives 1500. The cap leaves room for adding to the result.
int32_t whole_design_reach() {
  const design_box& b = design_bounds;
  return static_cast<int32_t>(std::min<int64_t>(INT32_MAX / 4, int64_t{b.xhi} - b.xlo + b.yhi - b.ylo));
}

// Tries just the widest-spanning matching contact; when no stub can be routed to it, the others
// are not tried.
bool insert_diode(net_typ* net, term_typ* gate, const testpoint_rule_typ* r) {
  const int diffusion = matching_diffusion(gate, false);
  const std::vector<term_typ*> contacts = diffusion ? matching_contacts(r, diffusion) : std::vector<term_typ*>{};
  if (contacts.empty()) {
    if (trace_output_on && r && r->use_vias)
      out_printf("## diode insertion: no contact of the gate's diffusion among the rule's vias\n");
    return false;
  }
  term_typ* contact = contacts.front();
  // The stub has to arrive at the contact's diffusion side, which may be its first or its last
  // layer.
  const int layer = diffusion_function(layer_function_of(contact->zlo)) ? contact->zlo : contact->zhi;
  term_typ* via = route_contact(net, gate, contact, layer, whole_design_reach(), [](term_typ* v) {
    // Without this mark the via would not count as a discharge element, and the next gate on the
    // same wiring would get a diode of its own.
    v->flags2 |= term_flags2::kDiode;
    return true;
  });
  if (log_level >= 2) out_printf(via ? "## mazerun succeeds\n" : "## testpoint fails\n");
  return via != nullptr;
}

// Takes the first contact in the rule's order that ends on the tie's diffusion layer, which is the
// diffusion opposite to the transistor's own kind. Unlike the diode, the contact must lie near the
// terminal.
bool insert_well_tie(net_typ* net, term_typ* t, const testpoint_rule_typ* r, int32_t radius) {
  const int diffusion = matching_diffusion(t, true);
  const int matching_layer = diffusion ? first_layer_of_function(diffusion) : 0;
  if (!matching_layer) return false;
  term_typ* contact = nullptr;
  for (const link_typ* l = r ? r->use_vias : nullptr; l && !contact; l = l->next)
    for (term_typ* v = first_via_definition(); v && !contact; v = v->next_in_list)
      if (v->p_pads == l->item && joins_diffusion_to_conductor(v) && (v->zlo == matching_layer || v->zhi == matching_layer))
        contact = v;
  if (!contact) return false;
  term_typ* via = route_contact(net, t, contact, matching_layer, radius, [&](term_typ* v) {
    // The reach given to the router bounds the search; this test applies the same measure as
    // tie_within_radius, so that an accepted tie is also found by the later check. The mark is set
    // after it, leaving refused vias unmarked.
    if (!within_radius(int64_t{v->x} - t->x, int64_t{v->y} - t->y, radius)) return false;
    v->flags2 |= term_flags2::kWelltie;
    return true;
  });
  if (log_level >= 2) out_printf(via ? "## mazerun succeeds\n" : "## testpoint fails\n");
  return via != nullptr;
}

int routed_wire_count(const term_typ* t) {
  int n = 0;
  if (t->linkStorage() != 0) return 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (const auto* w = static_cast<const wire_typ*>(l->item); w && w->shape && w->state() != WIRE_DELETED) ++n;
  return n;
}

// A wire that is not deleted and has no shape is a connection still to be routed.
bool net_has_unrouted(const net_typ* n) {
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->shape) return true;
  return false;
}

}  // namespace

int gate_protection_in_progress() { return protection_state; }

// The first layer is asked before the last, so a terminal with different diffusions at its two
// ends reports the first.
int terminal_diffusion_kind(const term_typ* t) {
  if (!t) return 0;
  const int lo = layer_function_of(t->zlo), hi = layer_function_of(t->zhi);
  if (diffusion_function(lo)) return lo;
  if (diffusion_function(hi)) return hi;
  return 0;
}

// Both ends must fit: diffusion to diffusion, or metal to metal, is refused. Layers in between are
// not looked at.
bool joins_diffusion_to_conductor(const term_typ* t) {
  if (!t) return false;
  const int lo = layer_function_of(t->zlo), hi = layer_function_of(t->zhi);
  return (diffusion_function(lo) && conductor_function(hi)) || (conductor_function(lo) && diffusion_function(hi));
}


// Terminals without a component, such as routing vias, are refused whatever their layers.
bool is_diffusion_terminal(const term_typ* t) {
  if (!t || !t->component()) return false;
  const int lo = layer_function_of(t->zlo), hi = layer_function_of(t->zhi);
  return diffusion_function(lo) || diffusion_function(hi) || lo == LAYER_FN_LOCAL_INTERCONNECT ||
         hi == LAYER_FN_LOCAL_INTERCONNECT;
}

bool has_discharge_path(term_typ* t) { return t && discharge_path_under(t, get_net_testpoint_rule(t->pnet)); }

// The terminal's own mark does not count as a tie for itself. A radius of 0 or less finds nothing.
bool tie_within_radius(const term_typ* t, int32_t radius) {
  if (!t || !t->pnet || radius <= 0) return false;
  // The box round the pads, grown by the radius and clipped to the design, is a quick filter. The
  // decision is made from origin to origin: with radius 50 and a pad from 80 to 120 round x = 100,
  // a tie at x = 160 passes the box but fails at distance 60.
  int64_t xlo = t->x, ylo = t->y, xhi = t->x, yhi = t->y;
  for (const shape_typ* s = t->shape; s; s = s->next)
    xlo = std::min<int64_t>(xlo, s->xlo), ylo = std::min<int64_t>(ylo, s->ylo), xhi = std::max<int64_t>(xhi, s->xhi),
    yhi = std::max<int64_t>(yhi, s->yhi);
  const design_box& b = design_bounds;
  xlo = std::max<int64_t>(xlo - radius, b.xlo), ylo = std::max<int64_t>(ylo - radius, b.ylo);
  xhi = std::min<int64_t>(xhi + radius, b.xhi), yhi = std::min<int64_t>(yhi + radius, b.yhi);
  for (const term_typ* q = t->pnet->first_term; q; q = q->pterm) {
    if (q == t || !(q->flags2 & term_flags2::kWelltie)) continue;
    if (q->x < xlo || q->x > xhi || q->y < ylo || q->y > yhi) continue;
    if (within_radius(int64_t{q->x} - t->x, int64_t{q->y} - t->y, radius)) return true;
  }
  return false;
}

// Nets without a test-point rule are passed over for both kinds, and kind 1 needs a power net and
// a positive radius setting.
int for_each_unprotected_terminal(int kind, const std::function<void(net_typ*, term_typ*)>& visit) {
  int count = 0;
  const int32_t radius = settings.max_gate_tie_distance;
  if (kind == 1 && radius <= 0) return 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const testpoint_rule_typ* r = get_net_testpoint_rule(n);
    if (!r) continue;
    if (kind == 1 && !n->isPower()) continue;
    n->rebuildTermLinks();
    std::vector<term_typ*> lacking;
    if (kind == 0) {
      const testing_layers layers(r);
      std::unordered_map<const term_typ*, int> seen;
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (device_gate_terminal(t) && !discharge_search(t, nullptr, layers, seen)) lacking.push_back(t);
    } else {
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (is_diffusion_terminal(t) && !tie_within_radius(t, radius)) lacking.push_back(t);
    }
    // Visited after the net's terminals have been walked, so that the callback does not run in the
    // middle of that walk.
    for (term_typ* t : lacking) visit(n, t);
    count += static_cast<int>(lacking.size());
  }
  return count;
}

// Reads the protection state to choose between ties and diodes; any state other than tie works as
// diode. The result says whether something was inserted, not how much.
int insert_gate_protection(net_typ* net) {
  if (!net || !is_ic_mode()) return 0;
  const int32_t radius = settings.max_gate_tie_distance;
  const bool tie = protection_state == gate_protection_kind::kTie;
  if (tie && radius <= 0) return 0;
  // A copy: the rule record is the caller's only until the next requests,
  // and the search below asks for rules again.
  const testpoint_rule_typ* given = get_net_testpoint_rule(net);
  if (!given || given->insert != kGateInsertOn) return 0;
  testpoint_rule_typ* r = new_testpoint_rule(given);
  net->rebuildTermLinks();
  int inserted = 0;
  // Only terminals of components are judged, and the stubs drawn for them
  // never take one away: the list stays good while the wiring changes.
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->component()) terms.push_back(t);
  for (term_typ* t : terms) {
    bool done = false;
    if (!tie) {
      // Searched afresh for each gate, so a diode inserted for an earlier gate also serves the
      // later ones it is wired to.
      if (!device_gate_terminal(t) || discharge_path_under(t, r)) continue;
      bool wired = false;
      // A gate whose only wires are paired ones, or which has none, gets no diode: there is no
      // wiring here for the contact to protect.
      for (const wire_typ* w : linked_live_wires(t)) wired |= !dp_conn_paired(w);
      if (wired) done = insert_diode(net, t, r);
    } else if (is_diffusion_terminal(t) && !tie_within_radius(t, radius)) {
      done = insert_well_tie(net, t, r, radius);
    }
    if (done) {
      // The new stub is not in the old links; without the rebuild the search for the next terminal
      // would miss it.
      net->rebuildTermLinks();
      ++inserted;
    }
  }
  free_testpoint_rule(r);
  return inserted ? 1 : 0;
}

int insert_gate_protection_net(net_typ* net) {
  if (!net || !is_ic_mode()) return 0;
  const testpoint_rule_typ* r = get_net_testpoint_rule(net);
  if (!r) return 0;
  const int saved = protection_state;
  // Tie is tested first, so a rule with both use bits set inserts ties and no diodes.
  protection_state = (r->use & testpoint_use_bits::kTie) ? gate_protection_kind::kTie
                     : (r->use & testpoint_use_bits::kDiode) ? gate_protection_kind::kDiode
                                                               : gate_protection_kind::kNone;
  const int result = protection_state == gate_protection_kind::kNone ? 0 : insert_gate_protection(net);
  protection_state = saved;
  return result;
}

void insert_gate_protection_pass() {
  if (!is_ic_mode()) return;
  int attempts = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const testpoint_rule_typ* r = get_net_testpoint_rule(n);
    if (!rule_asks(r, testpoint_use_bits::kDiode | testpoint_use_bits::kTie)) continue;
    // Open connections put the net off, since wiring still to come may provide a discharge path; a
    // selected net is handled regardless.
    if (net_has_unrouted(n) && !(n->flags & net_flags::kSelected)) continue;
    gui_set_variable_int("current_wire", ++attempts);
    insert_gate_protection_net(n);
    // Events are handled before the stop test, so that a stop asked for meanwhile takes effect
    // before the next net.
    process_pending_events();
    if (stop_pass_requested()) break;
  }
}

// Reads all the words before changing anything, so an unknown net name or a missing parenthesis
// returns 1 with the design untouched.
int add_welltie_command() {
  char token[kTokenBuffer];
  int code = 0;
  std::vector<net_typ*> nets;
  while (read_token(&code, token) == 0) {
    if (std::strcmp(token, "(") != 0) {
      // The token belongs to whatever follows the command and is handed back for the next reader.
      unread_token();
      break;
    }
    if (read_token(&code, token) != 0) return 1;
    // Compares three letters without regard to case, so longer words that begin with "net" are
    // taken too.
    if (strncasecmp(token, "net", 3) == 0) {
      for (;;) {
        if (read_token(&code, token) != 0) {
          emit_message("expectedParens", "", "net");
          return 1;
        }
        if (std::strcmp(token, ")") == 0) break;
        net_typ* n = find_net(token);
        if (!n) {
          emit_message("netNotFound", token);
          return 1;
        }
        nets.push_back(n);
      }
    } else {
      // "gate_radius n" and other items are read and passed over: the
      // radius used is the max_gate_tie_distance setting.
      int depth = 1;
      // The opening parenthesis is already read, hence the start at 1. For "(a (b) c)" the depth
      // goes 1, 2, 1, 0 and the loop ends on the outer parenthesis.
      while (depth > 0 && read_token(&code, token) == 0) {
        if (std::strcmp(token, "(") == 0) ++depth;
        else if (std::strcmp(token, ")") == 0) --depth;
      }
      if (depth > 0) return 1;
    }
  }
  if (nets.empty()) return 0;
  const int saved = protection_state;
  // The command makes ties whatever use bits the rules carry, though each net's rule must still
  // have insertion turned on.
  protection_state = gate_protection_kind::kTie;
  for (net_typ* n : nets) insert_gate_protection(n);
  protection_state = saved;
  check_all_conflicts(0);
  repaint_view(2);
  return 0;
}

// Clears the marks and leaves the removal of copper to the clean-up calls, which run on the nets
// where a mark was cleared. Fixed terminals keep their marks and are not counted.
int delete_diodes_or_ties(bool ties) {
  const uint32_t mark = ties ? term_flags2::kWelltie : term_flags2::kDiode;
  int removed = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    std::vector<term_typ*> unmarked;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if ((t->flags2 & mark) && !t->fixed()) {
        t->flags2 &= ~mark;
        unmarked.push_back(t);
      }
    if (unmarked.empty()) continue;
    removed += static_cast<int>(unmarked.size());
    // A contact at the end of one routed wire goes with its stub; another
    // stays when it still changes layers.
    bool stub = false;
    // One qualifying contact is enough to run the dangling-wire removal, which takes the whole
    // net. It comes before the via check and the merge, so these work on wiring without the stubs.
    for (const term_typ* t : unmarked) stub |= t->isVia() && routed_wire_count(t) == 1;
    if (stub) remove_net_dangling_wires(n);
    check_net_via_usage(n, 0);
    // The wires a contact was teed into meet again as one.
    merge_net_wiring(n, true);
  }
  check_all_conflicts(0);
  repaint_view(2);
  return removed;
}

int highlight_gate_protection(int kind) {
  int found = 0;
  if (kind == 0 || kind == 1) {
    const uint32_t mark = kind == 1 ? term_flags2::kWelltie : term_flags2::kDiode;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      n->rebuildTermLinks();
      // Earlier highlighting is cleared on every net, including those without a marked terminal,
      // so what stays lit is the result of this request.
      highlight_net(n, false);
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (t->flags2 & mark) highlight_terminal_shapes(t), ++found;
    }
    if (trace_output_on) out_printf(kind == 1 ? "## %d well ties found\n" : "## %d diode found\n", found);
    return found;
  }
  // Kinds 2 and 3 become the lister's 0 and 1: gates without a path and diffusion terminals
  // without a tie.
  found = for_each_unprotected_terminal(kind - 2, [](net_typ*, term_typ* t) { highlight_terminal_shapes(t); });
  if (trace_output_on)
    out_printf(kind == 2 ? "## %d gates without diode discharge paths found\n"
                         : "## %d gates with no well ties inserted within a radius found\n",
               found);
  return found;
}

void install_gate_protection_hooks() {
  // Adapts a plain function pointer with its data pointer to the callback used here. The row call
  // happens while the listing runs, so the data has to stay valid for that long.
  set_unprotected_terminal_lister([](int kind, void (*row)(const term_typ*, void*), void* data) {
    return for_each_unprotected_terminal(kind, [row, data](net_typ*, term_typ* t) { row(t, data); });
  });
}
