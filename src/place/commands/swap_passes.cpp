// The gate, subgate and pin passes of swapping: group the elements that may
// be exchanged, measure every pair of a group by trial exchanges that are
// always taken back, commit the best pair, and run further passes while the
// total wire length keeps falling.  Selected elements are swapped alone when
// the user selected some.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "place/commands/pick_mode_lines.h"
#include "place/commands/swap.h"
#include "place/commands/swap_undo.h"
#include "place/model/parts.h"
#include "route/cleanup/untangle_crossings.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/units.h"
#include "selection/user_mode.h"
#include "undo/undo_commands.h"

namespace {

// One measured exchange, waiting for choose_and_commit(). The element type behind the two untyped
// pointers is not stored, so a list must hold one kind and the kind passed to choose_and_commit()
// must fit it. A positive gain means shorter wiring; tie is filled for pins alone and stays 0 for
// gates and subgates.
struct swap_candidate {
  void* first = nullptr;
  void* second = nullptr;
  double tie = 0.0;
  double gain = 0.0;
};

// The swap mode: 85 gates, 84 subgates, 83 pins (selected swapping).
constexpr int kModeGates = 85, kModeSubgates = 84, kModePins = 83;
// The user modes that swap by a box: there only what the box met counts.
constexpr int kGateSwapMode = 71, kSubgateSwapMode = 72;
bool in_user_mode(int mode) { return user_mode() == mode; }

// The state shared by the passes. candidates holds measured pairs, the *_candidates lists hold the
// elements admitted to the present group, and net_set holds the nets measured around a trial. They
// outlive a call, so each has to be emptied before the next group or a pair of an earlier group
// could be committed.
struct swap_state {
  std::vector<swap_candidate> candidates;
  std::vector<place_gate*> selected_gates, gate_candidates;
  std::vector<place_subgate*> selected_subgates, subgate_candidates;
  std::vector<term_typ*> selected_pins, pin_candidates;
  std::vector<net_typ*> net_set;
  // The gate definitions handled in the present automatic pass. One code may occur in several
  // parts, and this set keeps it from being worked through again for each of them;
  // plc_swap_gates() empties it between passes.
  std::set<const part_gate_typ*> visited_definitions;
  int mode = 0;
  bool automatic = false;
  // Takes the place of kModePins in the automatic pin pass, where mode stays 0: one of the two
  // must hold for a plain pin swap to be reported and committed.
  bool automatic_pins = false;
} st;

// Keeps the order of first arrival, which decides between candidates of equal gain. Uniqueness
// matters for net_set as well: a net listed twice would be counted twice in nets_length().
template <typename T>
void add_unique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Empties the groups but not st.candidates, which has to be cleared separately.
void clear_lists() {
  st.gate_candidates.clear();
  st.subgate_candidates.clear();
  st.pin_candidates.clear();
}

const char* swap_text(const char* s) { return s ? s : ""; }
std::string comp_name(const place_typ* c) { return swap_text(c ? c->name() : nullptr); }
// The names built here and below go into the swap report: pin 3 of U1 gives "U1-3", its gate A
// gives "U1 A", and subgate B of that gate "U1 A B". A missing component or name becomes an empty
// string.
std::string pin_ref(const term_typ* t) { return comp_name(t->component()) + "-" + swap_text(t->name()); }
std::string gate_ref(const place_gate* g) { return comp_name(g->component) + " " + g->name; }
std::string subgate_ref(const place_subgate* s) { return gate_ref(s->gate) + " " + s->name; }

// Deleted wires can still stand in link and net lists, so the scans for movable wires and the
// length measurements filter through this. A null wire counts as not live.
bool swap_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && !w->isNoLink(); }

// Pending input runs; true when it asked the passes to stop.
bool stop_asked() {
  process_pending_events();
  return stop_pass_requested();
}

// The links are rebuilt on each call, so the result fits the wiring of the moment even after an
// exchange. A wire met twice in the links is returned once.
std::vector<wire_typ*> swap_wires_at(term_typ* t) {
  std::vector<wire_typ*> found;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (swap_live(w)) add_unique(found, w);
  }
  return found;
}

// A single wire that may not move bars the pin. A pin without live wires passes, so an unconnected
// pin can take part in a swap.
bool pin_movable(term_typ* t) {
  for (wire_typ* w : swap_wires_at(t))
    if (!plc_swap_wire_movable(w)) return false;
  return true;
}

// The result tells whether the pin qualifies, not whether it was added: a pin already in the group
// gives true and leaves the list as it was.
bool admit_pin(term_typ* t) {
  if (!pin_movable(t)) return false;
  add_unique(st.pin_candidates, t);
  return true;
}

bool pins_movable(const std::vector<term_typ*>& pins) {
  return std::all_of(pins.begin(), pins.end(), [](term_typ* t) { return pin_movable(t); });
}

// A gate moves as a whole, so one pin with an immovable wire keeps the entire gate out of the
// group. Subgates are treated alike below.
bool admit_gate(place_gate* g) {
  if (!pins_movable(g->pins)) return false;
  add_unique(st.gate_candidates, g);
  return true;
}

bool admit_subgate(place_subgate* s) {
  if (!pins_movable(s->pins)) return false;
  add_unique(st.subgate_candidates, s);
  return true;
}

// Power nets are left out: their length plays no part in a gain, and a pin without a net adds
// nothing.
void collect_pin_nets(const std::vector<term_typ*>& pins) {
  for (term_typ* t : pins)
    if (t->pnet && !t->pnet->isPower()) add_unique(st.net_set, t->pnet);
}

void collect_gate_nets(const place_gate* g) {
  if (g->subgates.empty()) collect_pin_nets(g->pins);
  for (const place_subgate* s : g->subgates) collect_pin_nets(s->pins);
}

// The lengths of a net's connections: manhattan and straight-line.
void net_measure(const net_typ* net, double* manhattan, double* straight) {
  // Adds to the two sums without resetting them, so a caller can total several nets by starting
  // from 0. Either pointer may be null. Routed wires are passed over, since it is the open
  // connections that a swap lengthens or shortens.
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!swap_live(w) || !w->isUnrouted() || !w->from || !w->to) continue;
    // The coordinates are widened to double before subtracting, so ends far apart cannot overflow
    // an integer. A connection 3 across and 4 up adds 7 to manhattan and 5 to straight.
    const double dx = std::abs(static_cast<double>(w->from->x) - w->to->x);
    const double dy = std::abs(static_cast<double>(w->from->y) - w->to->y);
    if (manhattan) *manhattan += dx + dy;
    if (straight) *straight += std::hypot(dx, dy);
  }
}

// The figure is comparable before and after an exchange as long as net_set stays the same in
// between, which is why the trials collect the nets of both elements first.
double nets_length() {
  double total = 0.0;
  for (const net_typ* n : st.net_set) net_measure(n, &total, nullptr);
  return total;
}

bool component_takes_part(const place_typ* c, uint16_t lock) {
  // Stand-in until components carry the placement violation word, whose
  // off-board bit marks an unplaced one: every component counts as placed.
  return !(c->lock & lock) && !plc_swap_excluded(c);
}

std::vector<place_typ*> components_of(const logical_part_typ* part) {
  std::vector<place_typ*> list;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (plc_component_part(c) == part) list.push_back(c);
  return list;
}

// The name a pin has within the gate (none: it does not belong to it).
const std::string* name_in_gate(const term_typ* pin, const place_gate* g) {
  // A pin may serve several gates: the record names one of them directly and the others through
  // its common entries, each with its own pin name. The returned pointer refers to the name inside
  // the record and is not a copy.
  const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
  if (!r) return nullptr;
  if (r->gate == g) return &r->gate_pin_name;
  for (const swap_common_pin& e : r->common)
    if (e.gate == g) return &e.gate_pin_name;
  return nullptr;
}

const std::string* name_in_subgate(const term_typ* pin, const place_subgate* s) {
  const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
  if (!r) return nullptr;
  if (r->subgate == s) return &r->subgate_pin_name;
  for (const swap_common_pin& e : r->common)
    if (e.subgate == s) return &e.subgate_pin_name;
  return nullptr;
}

// A null name equals nothing, not even another null. A pin that does not belong to the gate or
// subgate therefore finds no counterpart.
bool same_text(const std::string* a, const std::string* b, bool case_sensitive) {
  return a && b && strings_equal(a->c_str(), b->c_str(), case_sensitive);
}

// The first pin of gate b that corresponds to pin a of gate a.
term_typ* gate_counterpart(const term_typ* pin, const place_gate* a, const place_gate* b) {
  // The match rests on pin names and not on nets. Exchanging nets leaves it unchanged, so the same
  // search finds the same pairs when a trial is taken back.
  const std::string* name = name_in_gate(pin, a);
  for (term_typ* t : b->pins)
    if (same_text(name, name_in_gate(t, b), false)) return t;
  return nullptr;
}

// The exchanges compare names without regard to case, while the matching tests ask for exact case.
// Null means that q has no pin of that name, and callers then leave the pin alone.
term_typ* subgate_counterpart(const term_typ* pin, const place_subgate* p, const place_subgate* q, bool case_sensitive) {
  const std::string* name = name_in_subgate(pin, p);
  for (term_typ* t : q->pins)
    if (same_text(name, name_in_subgate(t, q), case_sensitive)) return t;
  return nullptr;
}

void mark_swapped(place_typ* a, place_typ* b) {
  plc_swap_marks(a).swapped = true;
  plc_swap_marks(b).swapped = true;
}

// The pins of a gate with subgates that lie in none of them: they go with
// the gate whichever subgates go with it.
std::vector<term_typ*> pins_outside_subgates(const place_gate* g) {
  // For a gate without subgates the result is empty although no pin lies in a subgate; callers
  // handle such a gate in a branch of its own that goes through g->pins.
  std::vector<term_typ*> out;
  if (g->subgates.empty()) return out;
  for (term_typ* t : g->pins) {
    bool inside = false;
    for (const place_subgate* s : g->subgates)
      inside = inside || std::find(s->pins.begin(), s->pins.end(), t) != s->pins.end();
    if (!inside) out.push_back(t);
  }
  return out;
}

// The logical references have to follow the same pairing as the nets in plc_exchange_gate_pins(),
// whose structure this function repeats; a change to one pairing needs the same change in the
// other.
void swap_gate_refs(place_gate* a, place_gate* b);
void swap_subgate_refs(place_subgate* p, place_subgate* q) {
  for (term_typ* x : p->pins)
    if (term_typ* y = subgate_counterpart(x, p, q, false)) plc_swap_exchange_logical_refs(x, y);
}

void swap_gate_refs(place_gate* a, place_gate* b) {
  if (!a->subgates.empty()) {
    for (place_subgate* p : a->subgates) {
      if (p->pins.empty()) continue;
      for (place_subgate* r : b->subgates) {
        // The partner of p is the subgate whose first pin is the counterpart of p's first pin. Its
        // references are exchanged when the correspondence agrees too; either way the search ends
        // there, so p is paired at most once.
        if (r->pins.empty() || gate_counterpart(p->pins.front(), a, b) != r->pins.front()) continue;
        if (r->correspondence == p->correspondence) swap_subgate_refs(p, r);
        break;
      }
    }
    for (term_typ* x : pins_outside_subgates(a))
      if (term_typ* y = gate_counterpart(x, a, b)) plc_swap_exchange_logical_refs(x, y);
    return;
  }
  for (term_typ* x : a->pins)
    if (term_typ* y = gate_counterpart(x, a, b)) plc_swap_exchange_logical_refs(x, y);
}

// -- the choice rule -------------------------------------------------------------------------

int choose_and_commit(int kind) {
  int best = -1;
  double top = 0.0;
  for (size_t i = 0; i < st.candidates.size(); ++i)
    if (st.candidates[i].gain > top) {
      top = st.candidates[i].gain;
      best = static_cast<int>(i);
    }
  // When no pin pair saves manhattan length, a pair that leaves it unchanged but shortens the
  // straight lines is taken. Pins at (0,0) and (3,3) wired to (7,0) and (3,-4) measure 14 both
  // before and after, while the straight lines fall from 14 to 10: tie is 4.
  if (best < 0 && kind == 3) {
    top = 0.0;
    for (size_t i = 0; i < st.candidates.size(); ++i)
      if (st.candidates[i].gain == 0.0 && st.candidates[i].tie > top) {
        top = st.candidates[i].tie;
        best = static_cast<int>(i);
      }
  }
  if (best < 0) {
    st.candidates.clear();
    return 1;
  }
  // Copied before the list is cleared, since a reference into it would dangle.
  const swap_candidate pair = st.candidates[best];
  st.candidates.clear();
  if (kind == 1) {
    auto* a = static_cast<place_gate*>(pair.first);
    auto* b = static_cast<place_gate*>(pair.second);
    // The trial with commit set writes the report and exchanges the logical references, but takes
    // its net exchange back. The call after it makes the exchange for good and redraws. Both are
    // needed, in this order, so that the gain is measured from the old wiring.
    plc_trial_gate_swap(a, b, true);
    plc_exchange_gate_pins(a, b, true);
  } else if (kind == 2) {
    auto* p = static_cast<place_subgate*>(pair.first);
    auto* q = static_cast<place_subgate*>(pair.second);
    plc_trial_subgate_swap(p, q, true, true, true);
    plc_exchange_subgate_pins(p, q, true);
  } else {
    auto* a = static_cast<term_typ*>(pair.first);
    auto* b = static_cast<term_typ*>(pair.second);
    // The guard matches the recording condition in plc_trial_pin_swap(). Were the trial called
    // without recording, it would leave the pins exchanged, and the next call would turn them back
    // instead of committing.
    if (st.mode == kModePins || st.automatic_pins) plc_trial_pin_swap(a, b, true, 1, false, false);
    plc_exchange_pin_nets(a, b, true);
  }
  process_pending_events();
  return 0;
}

// -- gates -------------------------------------------------------------------------------

bool gates_swappable(const place_gate* a, const place_gate* b) {
  return plc_gate_structure_differs(a, b) == 0 && plc_gates_match(a, b);
}

// Gives the gate named directly in the record; gates that share the pin through common entries are
// not looked at.
place_gate* gate_of(const term_typ* pin) {
  const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
  return r ? r->gate : nullptr;
}

// Without a terminator every candidate is weighed against the later ones,
// a row at a time; with one, only the terminator's gate against the others.
void swap_gate_candidates(term_typ* terminator) {
  const std::vector<place_gate*> group = st.gate_candidates;
  if (terminator) {
    place_gate* g = gate_of(terminator);
    if (!g) return;
    bool any = false;
    for (place_gate* h : group)
      if (h != g && gates_swappable(g, h)) {
        plc_trial_gate_swap(g, h, false);
        any = true;
      }
    if (any) choose_and_commit(1);
    st.candidates.clear();
    return;
  }
  // Each row commits at most one swap before the next is measured, so later rows see the new
  // wiring. For gates A, B and C the first row weighs A-B and A-C, and the second weighs B-C with
  // the first swap already made.
  for (size_t i = 0; i < group.size(); ++i) {
    bool any = false;
    for (size_t j = i + 1; j < group.size(); ++j)
      if (gates_swappable(group[i], group[j])) {
        plc_trial_gate_swap(group[i], group[j], false);
        any = true;
      }
    if (any) choose_and_commit(1);
    st.candidates.clear();
    if (stop_pass_requested()) return;
  }
}

// Works by gate code across the whole design: for each code not yet visited, the gates of that
// code are gathered from the components of every part that defines it, so a swap may cross
// components and parts.
void auto_swap_part_gates(logical_part_typ* part) {
  clear_lists();
  if (components_of(part).empty()) return;
  for (part_gate_typ* d = part->gates; d; d = d->next) {
    if (st.visited_definitions.count(d) || d->gate_number == 0) continue;
    const int code = d->gate_number;
    clear_lists();
    for (logical_part_typ* q = first_logical_part(); q; q = q->next) {
      bool had = false;
      for (part_gate_typ* e = q->gates; e; e = e->next)
        if (!st.visited_definitions.count(e) && e->gate_number == code) {
          // Marked while gathering, and the scan includes the part it was called for, so the same
          // code is skipped when a later definition or part comes up.
          st.visited_definitions.insert(e);
          had = true;
        }
      if (!had) continue;
      for (place_typ* c : components_of(q)) {
        // A stop while gathering drops the half-filled group; nothing has been exchanged for this
        // code yet.
        if (stop_asked()) {
          clear_lists();
          return;
        }
        if (!component_takes_part(c, place_lock::kGate)) continue;
        for (place_gate* g : plc_component_gates(c))
          if (g->code == code) admit_gate(g);
      }
    }
    if (st.gate_candidates.size() >= 2) {
      swap_gate_candidates(nullptr);
    } else if (st.gate_candidates.size() == 1) {
      const place_gate* g = st.gate_candidates.front();
      out_printf("## No swapping for the single gate, gate %s of comp. %s\n", g->name.c_str(),
                 comp_name(g->component).c_str());
    }
    if (stop_asked()) return;
  }
}

std::vector<place_gate*> selected_gate_instances() {
  std::vector<place_gate*> list;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!plc_swap_marks(c).gates_selected || !component_takes_part(c, place_lock::kGate)) continue;
    // In the box mode a gate needs its area flag as well as its selection, so gates selected
    // earlier but outside the box stay out.
    for (place_gate* g : plc_component_gates(c))
      if (g->selected && (g->area || !in_user_mode(kGateSwapMode))) list.push_back(g);
  }
  return list;
}

// With exactly two gates selected they are exchanged directly and done is set, which tells the
// caller to run no further pass: a second one would change them back. Any other number is split
// into groups, and the best improving pair of each is committed.
void swap_selected_gates(bool* done) {
  st.selected_gates = selected_gate_instances();
  clear_lists();
  *done = false;
  std::vector<place_gate*>& sel = st.selected_gates;
  if (sel.size() == 2) {
    place_gate* a = sel[0];
    // The area flags are used up here, so the next box starts without the gates of this one.
    place_gate* b = sel[1];
    if (in_user_mode(kGateSwapMode)) a->area = b->area = false;
    if (a != b && a->code != 0 && a->code == b->code) {
      clear_lists();
      // Two chosen gates are exchanged whatever the gain: the user asked.
      if (admit_gate(a) && admit_gate(b) && plc_gate_structure_differs(a, b) == 0 && plc_gates_match(a, b)) {
        plc_trial_gate_swap(a, b, true);
        plc_exchange_gate_pins(a, b, true);
      }
      clear_lists();
      repaint_view(2);
    }
    *done = true;
    return;
  }
  for (place_gate* q : sel) {
    if (!q->selected || q->visited) continue;
    // visited stops a gate from founding a group after it was examined in another. Here groups
    // also need the same part, unlike the two-gate case, which asks for equal codes alone.
    q->visited = true;
    if (q->code == 0) continue;
    clear_lists();
    if (!admit_gate(q)) continue;
    for (place_gate* s : sel) {
      if (s == q || !s->selected || s->visited || s->code == 0) continue;
      if (s->code != q->code || plc_component_part(s->component) != plc_component_part(q->component)) continue;
      if (plc_gate_structure_differs(q, s) == 0 && plc_gates_match(q, s)) admit_gate(s);
      s->visited = true;
    }
    if (st.gate_candidates.size() < 2) continue;
    const std::vector<place_gate*> group = st.gate_candidates;
    for (size_t i = 0; i < group.size(); ++i)
      for (size_t j = i + 1; j < group.size(); ++j) plc_trial_gate_swap(group[i], group[j], false);
    // After a commit the measured gains of the group are out of date. Clearing visited lets the
    // members further down the list found a group again and weigh the new wiring. Without a commit
    // they stay visited, as measuring the same pairs again would give the same result. The loop
    // still ends, because sel is walked once.
    if (choose_and_commit(1) == 0)
      for (place_gate* g : group) g->visited = false;
  }
  // visited lives in the gates themselves and would otherwise carry over to the next pass, leaving
  // it nothing to do. gates_selected is set so that the next pass finds these components again.
  for (place_gate* g : sel) {
    g->visited = false;
    g->highlighted = false;
    if (in_user_mode(kGateSwapMode)) g->area = false;
    plc_swap_marks(g->component).gates_selected = true;
  }
  repaint_view(2);
}

// -- subgates ----------------------------------------------------------------------------

void swap_selected_subgates(bool* done) {
  st.selected_subgates.clear();
  clear_lists();
  *done = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!plc_swap_marks(c).subgates_selected || !component_takes_part(c, place_lock::kSubgate)) continue;
    for (place_gate* g : plc_component_gates(c))
      for (place_subgate* s : g->subgates)
        if (s->selected && (s->area || !in_user_mode(kSubgateSwapMode))) st.selected_subgates.push_back(s);
  }
  std::vector<place_subgate*>& sel = st.selected_subgates;
  if (sel.size() == 2) {
    place_subgate* p = sel[0];
    place_subgate* q = sel[1];
    if (in_user_mode(kSubgateSwapMode)) p->area = q->area = false;
    if (p != q && p->gate == q->gate && p->code != 0 && p->code == q->code) {
      clear_lists();
      // admit_subgate() is called here for its movability test; the group it fills is cleared
      // right after.
      if (admit_subgate(p) && admit_subgate(q) && plc_subgate_structure_differs(p, q) == 0 && plc_subgates_match(p, q)) {
        plc_trial_subgate_swap(p, q, true, true, true);
        plc_exchange_subgate_pins(p, q, true);
      }
      clear_lists();
      repaint_view(2);
    }
    *done = true;
    return;
  }
  for (place_subgate* p : sel) {
    if (!p->selected || p->visited) continue;
    p->visited = true;
    if (p->code == 0) continue;
    clear_lists();
    if (!admit_subgate(p)) continue;
    for (place_subgate* s : sel) {
      if (s == p || !s->selected || s->visited || s->code != p->code || s->gate != p->gate) continue;
      if (plc_subgate_structure_differs(p, s) == 0 && plc_subgates_match(p, s)) admit_subgate(s);
      s->visited = true;
    }
    if (st.subgate_candidates.size() < 2) continue;
    const std::vector<place_subgate*> group = st.subgate_candidates;
    for (size_t i = 0; i < group.size(); ++i)
      for (size_t j = i + 1; j < group.size(); ++j) plc_trial_subgate_swap(group[i], group[j], false, true, true);
    // As with gates, a commit reopens the group for its later members, and a group without a gain
    // stays closed for this pass.
    if (choose_and_commit(2) == 0)
      for (place_subgate* s : group) s->visited = false;
  }
  for (place_subgate* s : sel) {
    s->visited = false;
    if (in_user_mode(kSubgateSwapMode)) s->area = false;
    plc_swap_marks(s->gate->component).subgates_selected = true;
  }
  repaint_view(2);
  sel.clear();
}

// -- pins --------------------------------------------------------------------------------

bool pins_identical_ic(const term_typ* a, const term_typ* b) {
  if (!is_ic_mode()) return false;
  const gate_subg_pin_typ* ra = plc_pin_swap_record(a);
  const gate_subg_pin_typ* rb = plc_pin_swap_record(b);
  return ra && rb && ra->gate == rb->gate && ra->subgate == rb->subgate &&
         strings_equal(ra->subgate_pin_name.c_str(), rb->subgate_pin_name.c_str(), false);
}

bool on_power_net(const term_typ* t) { return t->pnet && t->pnet->isPower(); }

// Builds the group of pins that the one at index may be exchanged with. Only later entries are
// looked at, since earlier ones have had their own turn. If the pin itself has no swap code, is on
// a power net, or has no net in IC mode, it returns before touching the lists.
void collect_pin_candidates(const std::vector<term_typ*>& list, size_t index) {
  term_typ* q = list[index];
  const gate_subg_pin_typ* rq = plc_pin_swap_record(q);
  if (!rq || rq->code == 0 || (is_ic_mode() && !q->pnet) || on_power_net(q)) return;
  clear_lists();
  admit_pin(q);
  int64_t dx = 0, dy = 0;
  // The window is sized by the wires of q: a pin further away than these wires reach is not tried.
  plc_pin_wire_extent(q, &dx, &dy);
  for (size_t j = index + 1; j < list.size(); ++j) {
    term_typ* p = list[j];
    const gate_subg_pin_typ* rp = plc_pin_swap_record(p);
    if ((is_ic_mode() && !p->pnet) || !rp || rp->code == 0 || on_power_net(p) || pins_identical_ic(q, p)) continue;
    if (rp->code == rq->code && plc_pin_in_window(q, p, dx, dy) && !plc_fanouts_differ(q, p)) admit_pin(p);
  }
}

void swap_pin_candidates() {
  const std::vector<term_typ*> group = st.pin_candidates;
  // Measures each admissible pair with the tie rule switched on, then commits at most one of them.
  // A pair that is not power-compatible or differs in its common pins is skipped before any
  // exchange.
  for (size_t i = 0; i < group.size(); ++i)
    for (size_t j = i + 1; j < group.size(); ++j)
      if (plc_pin_pair_differs(group[i], group[j]) == 0 && plc_swap_power_compatible(group[i], group[j]))
        plc_trial_pin_swap(group[i], group[j], false, 0, false, true);
  choose_and_commit(3);
  st.candidates.clear();
}

// Each pin founds a group in turn, and its swap is committed before the next group is collected,
// so later groups are measured on the changed wiring.
void auto_pin_group(const std::vector<term_typ*>& pins) {
  for (size_t i = 0; i < pins.size(); ++i) {
    collect_pin_candidates(pins, i);
    if (st.pin_candidates.size() >= 2) swap_pin_candidates();
    st.candidates.clear();
    clear_lists();
  }
}

void swap_selected_pins(bool* done) {
  st.selected_pins.clear();
  *done = false;
  std::vector<term_typ*> chosen;
  // Counting stops at three, as it only has to tell exactly two from any other number. The
  // component marks are not consulted here, unlike in the loop over components further down.
  for (place_typ* c = place_typ::firstPlace(); c && chosen.size() < 3; c = c->next) {
    if (!component_takes_part(c, place_lock::kPin)) continue;
    for (term_typ* t = c->pins; t && chosen.size() < 3; t = t->next_in_list)
      if (t->isSelected()) chosen.push_back(t);
  }
  if (chosen.size() == 2) {
    term_typ* r = chosen[0];
    term_typ* t = chosen[1];
    const gate_subg_pin_typ* rr = plc_pin_swap_record(r);
    const gate_subg_pin_typ* rt = plc_pin_swap_record(t);
    *done = true;
    // done is already set, so a pair that fails this test ends the command without a swap instead
    // of going on to the general case.
    if (r == t || !rr || !rt || rr->gate != rt->gate || rr->subgate != rt->subgate || rr->code == 0) return;
    if (rr->code == rt->code && !pins_identical_ic(r, t) && !plc_fanouts_differ(r, t)) {
      clear_lists();
      if (admit_pin(r) && admit_pin(t) && plc_pin_pair_differs(r, t) == 0 && plc_swap_power_compatible(r, t)) {
        // Recording depends on st.mode being kModePins, which plc_swap_pins() sets before it comes
        // here. The recorded trial takes its exchange back, and the next call makes it for good
        // whatever the gain.
        plc_trial_pin_swap(r, t, true, 1, false, true);
        plc_exchange_pin_nets(r, t, true);
      }
      clear_lists();
      repaint_view(2);
    }
    return;
  }
  // Groups do not reach beyond one component: the selection is collected afresh for each, and the
  // pins must also agree in code and, where the first has them, in gate and subgate.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!plc_swap_marks(c).pins_selected || !component_takes_part(c, place_lock::kPin)) continue;
    st.selected_pins.clear();
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->isSelected()) st.selected_pins.push_back(t);
    const std::vector<term_typ*> sel = st.selected_pins;
    for (size_t i = 0; i < sel.size(); ++i) {
      term_typ* s = sel[i];
      const gate_subg_pin_typ* rs = plc_pin_swap_record(s);
      if (!rs || rs->code == 0 || on_power_net(s)) continue;
      clear_lists();
      // The founding pin must be movable itself; otherwise the pins gathered after it would be
      // weighed against each other on the strength of its window.
      if (!admit_pin(s)) continue;
      int64_t dx = 0, dy = 0;
      plc_pin_wire_extent(s, &dx, &dy);
      for (size_t j = i + 1; j < sel.size(); ++j) {
        term_typ* p = sel[j];
        const gate_subg_pin_typ* rp = plc_pin_swap_record(p);
        if (!rp || on_power_net(p) || rp->code != rs->code) continue;
        if ((rs->gate && rp->gate != rs->gate) || (rs->subgate && rp->subgate != rs->subgate)) continue;
        if (plc_pin_pair_differs(s, p) != 0 || !plc_swap_power_compatible(s, p) || pins_identical_ic(s, p)) continue;
        if (plc_pin_in_window(s, p, dx, dy) && !plc_fanouts_differ(s, p)) admit_pin(p);
      }
      if (st.pin_candidates.size() >= 2) {
        const std::vector<term_typ*> group = st.pin_candidates;
        for (size_t a = 0; a < group.size(); ++a)
          for (size_t b = a + 1; b < group.size(); ++b) plc_trial_pin_swap(group[a], group[b], false, 0, false, true);
        choose_and_commit(3);
      }
      st.candidates.clear();
    }
  }
  st.selected_pins.clear();
  repaint_view(2);
}

// -- terminators --------------------------------------------------------------------------

// A pin wired to a terminator, and the terminator.
struct terminated_pin {
  term_typ* pin = nullptr;
  term_typ* terminator = nullptr;
};

// pin_type is a set of flags, so the terminator bit is tested by itself and other bits may be set
// as well.
bool is_terminator(const term_typ* t) { return (t->pin_type & term_pin_type::kTerminator) != 0; }

// The terminators that may move: pins of gates that the design names as
// terminators of their nets.  The pass starts from the selected ones alone
// when the user selected some (single is set when just one), while every
// terminator may be the partner it is traded with.
struct terminator_lists {
  // all offers the possible partners, while pass holds the terminators a swap starts from.
  std::vector<term_typ*> all, pass;
};
terminator_lists collect_terminators(bool checks, bool* single) {
  terminator_lists l;
  std::vector<term_typ*> selected;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (checks && !component_takes_part(c, place_lock::kGate)) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      // Terminators without a gate are dropped here, and the functions below rely on it: they read
      // gate_of(t)->code without a null test.
      if (!t->isPinOrSmd() || !is_terminator(t) || !gate_of(t)) continue;
      l.all.push_back(t);
      if (t->isSelected()) selected.push_back(t);
    }
  }
  *single = selected.size() == 1;
  // A box that met no terminator swaps none.
  l.pass = selected.empty() && !plc_area_swap_running() ? l.all : selected;
  return l;
}

// The pin at the far end of a wire from a terminator, when it may take part.
term_typ* terminated_end(wire_typ* w, term_typ* terminator, bool checks) {
  term_typ* far = w->otherEnd(terminator);
  // Stand-in until terminals carry the terminal they stand for: a via or an
  // area at the far end leads to no pin.
  if (!far || !far->isPinOrSmd() || is_terminator(far)) return nullptr;
  place_typ* c = far->component();
  if (!c || (checks && !component_takes_part(c, place_lock::kGate))) return nullptr;
  return far;
}

// A terminator wired to two pins gives two pairs. The pairs describe the wiring before the pass
// makes any exchange; plc_swap_terminators() builds them again for each pass.
std::vector<terminated_pin> terminated_pins(const std::vector<term_typ*>& terminators, bool checks) {
  std::vector<terminated_pin> pairs;
  // Stand-in until wires carry the pin-stub mark of fanouts: every wire at a
  // terminator leads straight to the pin it terminates.
  for (term_typ* t : terminators)
    for (wire_typ* w : swap_wires_at(t))
      if (term_typ* far = terminated_end(w, t, checks)) pairs.push_back({far, t});
  return pairs;
}

// Computed in 64 bits, so that neither the differences nor their sum overflow on a large board.
int64_t manhattan(const term_typ* a, const term_typ* b) {
  return std::llabs(static_cast<int64_t>(a->x) - b->x) + std::llabs(static_cast<int64_t>(a->y) - b->y);
}

// The terminators of T's kind nearer to F than T is are weighed against it.
void swap_closer(term_typ* f, term_typ* t, const std::vector<term_typ*>& nearby) {
  const int64_t reach = manhattan(f, t);
  const int code = gate_of(t)->code;
  for (term_typ* e : nearby) {
    place_gate* g = gate_of(e);
    if (!component_takes_part(e->component(), place_lock::kGate) || manhattan(e, f) > reach) continue;
    if (g->code != 0 && g->code == code) admit_gate(g);
  }
  if (!st.gate_candidates.empty()) swap_gate_candidates(t);
  st.gate_candidates.clear();
}

// Looks for partners around each terminated pin, not around the terminator, since the aim is a
// terminator close to the pin it serves. With single set, the first pair alone is handled.
void terminator_pass(const std::vector<term_typ*>& terminators, const std::vector<terminated_pin>& pairs, bool single) {
  // At least 1, so the starting window is not empty when the design unit gives no inch.
  const int64_t inch = std::max<int64_t>(pseudo_inch, 1);
  const int64_t height = static_cast<int64_t>(design_bounds.yhi) - design_bounds.ylo;
  for (const terminated_pin& p : pairs) {
    clear_lists();
    term_typ* f = p.pin;
    term_typ* t = p.terminator;
    const int code = gate_of(t)->code;
    std::vector<term_typ*> nearby;
    // The window grows by half an inch until it holds two terminators or
    // is taller than the board.
    for (int64_t w = 2 * inch;; w += inch / 2) {
      for (term_typ* e : terminators) {
        // A terminator on the same net is no partner, since exchanging equal nets changes nothing.
        if (e == t || e->pnet == t->pnet || gate_of(e)->code != code) continue;
        if (std::llabs(static_cast<int64_t>(e->x) - f->x) > w || std::llabs(static_cast<int64_t>(e->y) - f->y) > w)
          continue;
        if (!component_takes_part(e->component(), place_lock::kGate)) continue;
        // Every widening scans the full list again, so terminators found in a smaller window come
        // by a second time and must not be counted twice.
        add_unique(nearby, e);
      }
      // With an inch of 1000 the half-width runs 2000, 2500, 3000 and so on; on a board 3000 high,
      // 3500 is the last one tried. When half an inch rounds to 0 the window cannot grow, and
      // leaving at once prevents an endless loop.
      if (nearby.size() >= 2 || w > height || inch / 2 == 0) break;
    }
    if (single) {
      if (!nearby.empty()) {
        place_gate* a = gate_of(t);
        // The first in list order from the smallest window that held any, which need not be the
        // nearest. The swap is made without regard to its gain, as the user picked this
        // terminator.
        place_gate* b = gate_of(nearby.front());
        if (gates_swappable(a, b)) {
          plc_trial_gate_swap(a, b, true);
          plc_exchange_gate_pins(a, b, true);
        }
      }
      return;
    }
    if (!nearby.empty()) swap_closer(f, t, nearby);
  }
}

}  // namespace

// -- evaluations -------------------------------------------------------------------------------

void plc_trial_pin_swap(term_typ* a, term_typ* b, bool no_candidate, int record, bool terminator, bool tie) {
  net_typ* p = a->pnet;
  net_typ* q = b->pnet;
  plc_swap_take_initial_total();
  // Nothing has been exchanged or recorded yet at this point, so a refused pair leaves no trace.
  if (((p && p->isPower()) || (q && q->isPower())) && !plc_swap_power_compatible(a, b)) return;
  double before = 0.0, before_straight = 0.0;
  for (net_typ* n : {p, q})
    if (n && !n->isPower()) net_measure(n, &before, &before_straight);
  // Both nets have to be measured before this call, as the exchange changes which connections
  // belong to them. Power nets are left out of both sums.
  plc_swap_try_exchange(a, b);
  double after = 0.0, after_straight = 0.0;
  for (net_typ* n : {p, q})
    if (n && !n->isPower()) net_measure(n, &after, &after_straight);
  const double gain = before - after;
  // record alone does not suffice: one of the pin modes, a terminator, or the value 2 is needed
  // too. The logical references are exchanged for good here, while the nets go back until the
  // caller commits them.
  if (record && (st.mode == kModePins || st.automatic_pins || terminator || record == 2)) {
    plc_swap_report_add(pin_ref(a), pin_ref(b), gain, terminator ? 16 : 4);
    mark_swapped(a->component(), b->component());
    plc_exchange_pin_nets(a, b, false);
    plc_swap_exchange_logical_refs(a, b);
    return;
  }
  if (!no_candidate) {
    swap_candidate c{a, b, 0.0, gain};
    // The straight-line saving is stored just for an exact zero gain, so it cannot compete with a
    // real saving in manhattan length.
    if (tie && gain == 0.0) c.tie = before_straight - after_straight;
    st.candidates.push_back(c);
    plc_exchange_pin_nets(a, b, false);
  }
  // Otherwise (inside a gate or subgate evaluation) the exchange stays.
}

// With measure set, it measures the pair by itself and takes the exchange back. Without it, the
// subgates stay exchanged as a step of a gate trial: commit then has no effect, and the gate trial
// does the measuring and undoing.
void plc_trial_subgate_swap(place_subgate* p, place_subgate* q, bool commit, bool empty_net_set, bool measure) {
  plc_swap_take_initial_total();
  double before = 0.0;
  if (measure) {
    collect_pin_nets(p->pins);
    collect_pin_nets(q->pins);
    before = nets_length();
  }
  for (term_typ* a : p->pins)
    if (term_typ* b = subgate_counterpart(a, p, q, false)) plc_swap_try_exchange(a, b);
  if (measure) {
    const double gain = before - nets_length();
    // Exchanging the same pairs a second time restores the nets, as the pairs are found by name.
    // It comes after the gain is computed and before the references are touched.
    plc_exchange_subgate_pins(p, q, false);
    if (commit) {
      plc_swap_report_add(subgate_ref(p), subgate_ref(q), gain, 2);
      mark_swapped(p->gate->component, q->gate->component);
      swap_subgate_refs(p, q);
    } else {
      st.candidates.push_back({p, q, 0.0, gain});
    }
  }
  // A gate trial passes false here, because net_set then holds the nets of the whole gate, which
  // are still needed for its second measurement.
  if (empty_net_set) st.net_set.clear();
}

// Leaves the nets as it found them, with or without commit. With commit the report, the swapped
// marks and the logical references are already changed, so the caller must follow with
// plc_exchange_gate_pins() or references and nets would disagree.
void plc_trial_gate_swap(place_gate* a, place_gate* b, bool commit) {
  plc_swap_take_initial_total();
  collect_gate_nets(a);
  collect_gate_nets(b);
  const double before = nets_length();
  // Subgates are paired by correspondence and exchanged unmeasured, since the gain has to be that
  // of the whole gate: one subgate may lose 30 while another saves 50, and the swap is worth 20.
  if (!a->subgates.empty() && !b->subgates.empty()) {
    for (place_subgate* p : a->subgates)
      for (place_subgate* r : b->subgates)
        if (r->correspondence == p->correspondence) {
          plc_trial_subgate_swap(p, r, true, false, false);
          break;
        }
    for (term_typ* x : pins_outside_subgates(a))
      if (term_typ* y = gate_counterpart(x, a, b)) plc_swap_try_exchange(x, y);
  } else {
    for (term_typ* x : a->pins)
      if (term_typ* y = gate_counterpart(x, a, b)) plc_swap_try_exchange(x, y);
  }
  const double gain = before - nets_length();
  plc_exchange_gate_pins(a, b, false);
  if (commit) {
    plc_swap_report_add(gate_ref(a), gate_ref(b), gain, 1);
    mark_swapped(a->component, b->component);
    swap_gate_refs(a, b);
  } else {
    st.candidates.push_back({a, b, 0.0, gain});
  }
  // Emptied for the next pair; nets left over would be measured along with it.
  st.net_set.clear();
}

// Its own inverse, used both to take a trial back and to commit. Pins of p without a counterpart
// in q keep their nets.
void plc_exchange_subgate_pins(place_subgate* p, place_subgate* q, bool redraw) {
  for (term_typ* a : p->pins)
    if (term_typ* b = subgate_counterpart(a, p, q, false)) plc_exchange_pin_nets(a, b, redraw);
}

// Serves for undoing as well as committing, like the subgate version. Subgates are paired through
// the counterpart of their first pin and the correspondence; pins outside the subgates follow by
// gate pin name.
void plc_exchange_gate_pins(place_gate* a, place_gate* b, bool redraw) {
  if (!a->subgates.empty()) {
    for (place_subgate* p : a->subgates) {
      if (p->pins.empty()) continue;
      for (place_subgate* r : b->subgates) {
        if (r->pins.empty() || gate_counterpart(p->pins.front(), a, b) != r->pins.front()) continue;
        if (r->correspondence == p->correspondence) plc_exchange_subgate_pins(p, r, redraw);
        break;
      }
    }
    for (term_typ* x : pins_outside_subgates(a))
      if (term_typ* y = gate_counterpart(x, a, b)) plc_exchange_pin_nets(x, y, redraw);
    return;
  }
  for (term_typ* x : a->pins)
    if (term_typ* y = gate_counterpart(x, a, b)) plc_exchange_pin_nets(x, y, redraw);
}

// -- matching tests -----------------------------------------------------------------------------

bool plc_subgates_match(const place_subgate* p, const place_subgate* q) {
  if (p == q || !p || !q) return true;
  for (const term_typ* a : p->pins)
    if (const term_typ* b = subgate_counterpart(a, p, q, true); b && !plc_swap_power_compatible(a, b)) return false;
  return true;
}

bool plc_gates_match(const place_gate* a, const place_gate* b) {
  if (a == b) return true;
  if (a->code != b->code) return false;
  if (!a->subgates.empty()) {
    for (const place_subgate* p : a->subgates) {
      // Each subgate of a needs a subgate of b with the same name, ignoring case, whose pins are
      // compatible. One without such a partner fails the whole gate.
      bool found = false;
      for (const place_subgate* r : b->subgates)
        if (strings_equal(p->name.c_str(), r->name.c_str(), false) && plc_subgates_match(p, r)) found = true;
      if (!found) return false;
    }
    return true;
  }
  for (const term_typ* x : a->pins) {
    // Pins that have no swap record belong to no gate pin name and are passed over; for the others
    // a missing counterpart is a mismatch, stricter than in plc_subgates_match().
    if (!plc_pin_swap_record(x)) continue;
    const term_typ* y = gate_counterpart(x, a, b);
    if (!y || !plc_swap_power_compatible(x, y)) return false;
  }
  return true;
}

// Returns 0 when the pins may be exchanged, 1 when just one of them is common to several elements,
// and 2 when power nets or the nets of common pins stand against it. Callers test for 0.
int plc_pin_pair_differs(const term_typ* a, const term_typ* b) {
  if (a == b) return 0;
  if (!plc_swap_power_compatible(a, b)) return 2;
  const gate_subg_pin_typ* ra = plc_pin_swap_record(a);
  const gate_subg_pin_typ* rb = plc_pin_swap_record(b);
  if (!ra || !rb || (ra->common.empty() && rb->common.empty())) return 0;
  if (ra->common.empty() != rb->common.empty()) return 1;
  // Both pins are common here. Exchanging different nets would also rewire the other gates or
  // subgates they serve, so the nets must agree; a pin without a net is let through.
  if (a->pnet && b->pnet && a->pnet != b->pnet) return 2;
  return 0;
}

// Returns 0 when the shared pins of the two fit together. Without shared pins on either side there
// is nothing to compare; if just one side shares, the answer is 1.
int plc_subgate_structure_differs(const place_subgate* p, const place_subgate* q) {
  if (p == q) return 0;
  if (!p || !q) return 1;
  if (!p->shared && !q->shared) return 0;
  if (p->shared != q->shared) return 1;
  for (const term_typ* a : p->pins) {
    const gate_subg_pin_typ* r = plc_pin_swap_record(a);
    if (!r || r->common.empty()) continue;
    bool matched = false;
    for (const swap_common_pin& e : r->common) {
      if (!e.subgate) return 2;
      // A common pin needs at least one entry for p itself, along with equal correspondence and a
      // counterpart that agrees. When the correspondence differs, no entry can match, and the
      // first common pin ends the test with 2.
      if (e.subgate != p || p->correspondence != q->correspondence) continue;
      const term_typ* b = subgate_counterpart(a, p, q, true);
      if (!b || plc_pin_pair_differs(a, b) != 0) return 2;
      matched = true;
    }
    if (!matched) return 2;
  }
  return 0;
}

// The gate version of the test above, but without a null test: both gates must exist. Gates that
// share no pins give 0 before their codes are compared, so differing codes are left to
// plc_gates_match().
int plc_gate_structure_differs(const place_gate* a, const place_gate* b) {
  if (a == b || (!a->shared && !b->shared)) return 0;
  if (a->shared != b->shared || a->code != b->code) return 1;
  if (!a->subgates.empty()) {
    for (const place_subgate* r : a->subgates) {
      if (r->pins.empty()) continue;
      const term_typ* counterpart = gate_counterpart(r->pins.front(), a, b);
      // The partner subgate is the one in b that contains the counterpart of r's first pin. An
      // empty subgate has no first pin and is skipped.
      const place_subgate* s = nullptr;
      for (const place_subgate* t : b->subgates)
        if (counterpart && std::find(t->pins.begin(), t->pins.end(), counterpart) != t->pins.end()) s = t;
      if (!s || plc_subgate_structure_differs(r, s) != 0) return 2;
    }
    return 0;
  }
  for (const term_typ* x : a->pins) {
    const gate_subg_pin_typ* r = plc_pin_swap_record(x);
    if (!r || r->common.empty()) continue;
    bool counted = false;
    for (const swap_common_pin& e : r->common) {
      if (!e.gate) return 2;
      // Gates with common pins can be exchanged only when they bear the same name, as for gate A
      // of two components. With different names nothing is counted and the result is 2.
      if (a->name != b->name) continue;
      const term_typ* y = gate_counterpart(x, a, b);
      if (!y || plc_pin_pair_differs(x, y) != 0) return 2;
      counted = true;
    }
    if (!counted) return 2;
  }
  return 0;
}

// Gives the largest horizontal and vertical reach of the pin's wires, each on its own, so the two
// values may come from different wires. A pin with no countable wire gets 0 and 0, and its window
// then holds just pins at the same point.
void plc_pin_wire_extent(const term_typ* pin, int64_t* dx, int64_t* dy) {
  *dx = *dy = 0;
  auto* q = const_cast<term_typ*>(pin);
  for (wire_typ* w : swap_wires_at(q)) {
    if (w->fixed() || wire_is_degenerate(w)) continue;
    // A routed wire says nothing about where the connection leads, unless fanouts are swapped
    // along; then it counts, and its guide, if it has one, supplies the real far end.
    if (!w->isUnrouted() && !plc_swap_fanouts()) continue;
    const term_typ* far = w->otherEnd(q);
    if (plc_swap_fanouts() && w->guide) far = w->guide->from == q ? w->guide->to : w->guide->from;
    if (!far) continue;
    *dx = std::max<int64_t>(*dx, std::llabs(static_cast<int64_t>(q->x) - far->x));
    *dy = std::max<int64_t>(*dy, std::llabs(static_cast<int64_t>(q->y) - far->y));
  }
  if (!is_ic_mode()) {
    // Half an inch at the resolution fixed at start-up, whatever unit the
    // design uses later.
    constexpr int64_t kCap = 1270000;
    *dx = std::min(*dx, kCap);
    *dy = std::min(*dy, kCap);
  }
}

// The window is a circle whose radius is the diagonal of the extent, compared in squares. With dx
// 300 and dy 400 the radius is 500: a pin 500 away is inside, one 501 away is not. Doubles keep
// the squares from overflowing.
bool plc_pin_in_window(const term_typ* q, const term_typ* p, int64_t dx, int64_t dy) {
  const double ex = static_cast<double>(q->x) - p->x, ey = static_cast<double>(q->y) - p->y;
  return static_cast<double>(dx) * dx + static_cast<double>(dy) * dy >= ex * ex + ey * ey;
}

// True bars the exchange. Two pins without routed wires agree, and more than one routed wire at
// either bars it. One each is accepted when fanouts are swapped and the two fanouts are alike in
// wire fixing, via pads, via fixing and, where both have a shape, wire diameter.
bool plc_fanouts_differ(const term_typ* a, const term_typ* b) {
  auto routed = [](const term_typ* t) {
    std::vector<wire_typ*> list;
    for (wire_typ* w : swap_wires_at(const_cast<term_typ*>(t)))
      if (!w->isUnrouted()) list.push_back(w);
    return list;
  };
  const std::vector<wire_typ*> ra = routed(a), rb = routed(b);
  if (ra.size() > 1 || rb.size() > 1) return true;
  if (ra.empty() && rb.empty()) return false;
  if (!plc_swap_fanouts() || ra.empty() || rb.empty()) return true;
  const wire_typ* wa = ra.front();
  const wire_typ* wb = rb.front();
  if (wa->fixed() != wb->fixed()) return true;
  const term_typ* va = wa->otherEnd(a);
  const term_typ* vb = wb->otherEnd(b);
  if (!va || !vb || !va->isVia() || !vb->isVia() || va->p_pads != vb->p_pads) return true;
  if (va->fixed() != vb->fixed()) return true;
  if (wa->shape && wb->shape && wa->shape->diameter != wb->shape->diameter) return true;
  return false;
}

// -- passes -------------------------------------------------------------------------------------

int plc_swap_gates(int count) {
  if (count <= 0) {
    out_printf("#\n## No gate swapping\n#\n");
    return 0;
  }
  // Clears a mode left behind by an earlier command, since the selected branches return without
  // resetting it.
  st.mode = 0;
  bool selected = false;
  for (place_typ* c = place_typ::firstPlace(); c && !selected; c = c->next) selected = plc_swap_marks(c).gates_selected;
  // A box that met no gate swaps nothing: it never stands for the board.
  if (selected || plc_area_swap_running()) {
    st.mode = kModeGates;
    for (int pass = 1; pass <= count; ++pass) {
      bool done = false;
      swap_selected_gates(&done);
      // The order matters: after a swap of exactly two gates the loop ends without asking for an
      // improvement, so a swap that lengthened the wiring still stands.
      if (done || !plc_swap_improved(&plc_swap_previous_total()) || stop_asked()) break;
    }
    return 0;
  }
  st.automatic = true;
  for (int pass = 1; pass <= count; ++pass) {
    bool stopped = false;
    for (logical_part_typ* part = first_logical_part(); part && !stopped; part = part->next) {
      auto_swap_part_gates(part);
      stopped = stop_asked();
    }
    // Without this the next pass would find each definition visited and swap nothing.
    st.visited_definitions.clear();
    clear_lists();
    repaint_view(2);
    if (stopped || !plc_swap_improved(&plc_swap_previous_total())) break;
  }
  st.automatic = false;
  return 0;
}

int plc_swap_subgates(int count) {
  if (count <= 0) {
    out_printf("#\n## No subgate swapping\n#\n");
    return 0;
  }
  st.mode = 0;
  bool selected = false;
  for (place_typ* c = place_typ::firstPlace(); c && !selected; c = c->next)
    selected = plc_swap_marks(c).subgates_selected;
  if (selected || plc_area_swap_running()) {
    st.mode = kModeSubgates;
    for (int pass = 1; pass <= count; ++pass) {
      bool done = false;
      swap_selected_subgates(&done);
      if (done || !plc_swap_improved(&plc_swap_previous_total()) || stop_asked()) break;
    }
    return 0;
  }
  st.automatic = true;
  for (int pass = 1; pass <= count; ++pass) {
    bool stopped = false;
    // Partners are sought inside one gate, so this works component by component and needs no
    // record of visited definitions.
    for (place_typ* c = place_typ::firstPlace(); c && !stopped; c = c->next) {
      if (!component_takes_part(c, place_lock::kSubgate) || !plc_component_part(c)) continue;
      for (place_gate* g : plc_component_gates(c)) {
        for (size_t i = 0; i < g->subgates.size() && !stopped; ++i) {
          place_subgate* p = g->subgates[i];
          if (p->code == 0) continue;
          clear_lists();
          admit_subgate(p);
          for (size_t j = i + 1; j < g->subgates.size(); ++j)
            if (g->subgates[j]->code == p->code) admit_subgate(g->subgates[j]);
          // Each subgate in turn is grouped with the later ones of its code, and at most one pair
          // of the group is exchanged. For subgates 1, 2 and 3 of one code the groups are {1,2,3}
          // and then {2,3}; the last is alone and is skipped.
          if (st.subgate_candidates.size() >= 2) {
            const std::vector<place_subgate*> group = st.subgate_candidates;
            for (size_t a = 0; a < group.size(); ++a)
              for (size_t b = a + 1; b < group.size(); ++b)
                if (plc_subgate_structure_differs(group[a], group[b]) == 0 && plc_subgates_match(group[a], group[b]))
                  plc_trial_subgate_swap(group[a], group[b], false, true, true);
            choose_and_commit(2);
            stopped = stop_pass_requested();
          }
          st.candidates.clear();
          clear_lists();
        }
        if (stopped) break;
      }
      stopped = stopped || stop_asked();
    }
    repaint_view(2);
    if (stopped || !plc_swap_improved(&plc_swap_previous_total())) break;
  }
  st.automatic = false;
  return 0;
}

int plc_swap_pins(int count) {
  if (count <= 0) {
    out_printf("#\n## No pin swapping\n#\n");
    return 0;
  }
  st.mode = 0;
  bool selected = false;
  // Runs through all components even after a selection is found, unlike the gate and subgate
  // passes: swap_selected_pins() skips components without the mark, so each one with a selected
  // pin has to receive it here.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    comp_swap_marks& marks = plc_swap_marks(c);
    if (!marks.pins_selected)
      for (term_typ* t = c->pins; t && !marks.pins_selected; t = t->next_in_list) marks.pins_selected = t->isSelected();
    selected = selected || marks.pins_selected;
  }
  if (selected || plc_area_swap_running()) {
    st.mode = kModePins;
    for (int pass = 1; pass <= count; ++pass) {
      bool done = false;
      swap_selected_pins(&done);
      if (done || !plc_swap_improved(&plc_swap_previous_total())) break;
    }
    return 0;
  }
  // automatic_pins must be on before the first commit, or choose_and_commit() would exchange pins
  // without reporting them or moving their logical references.
  st.automatic = st.automatic_pins = true;
  for (int pass = 1; pass <= count; ++pass) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (!component_takes_part(c, place_lock::kPin) || !plc_component_part(c)) continue;
      for (place_gate* g : plc_component_gates(c)) {
        // Pins of a gate with subgates are grouped by subgate, so that a pin does not leave its
        // own. Only a gate without subgates offers its pins as one group.
        if (g->subgates.empty()) auto_pin_group(g->pins);
        for (place_subgate* s : g->subgates) auto_pin_group(s->pins);
        process_pending_events();
      }
    }
    repaint_view(2);
    if (!plc_swap_improved(&plc_swap_previous_total())) break;
  }
  st.automatic = st.automatic_pins = false;
  return 0;
}

int plc_swap_terminators(int count) {
  if (count <= 0) {
    out_printf("#\n## No terminator swapping\n#\n");
    return 0;
  }
  st.mode = 0;
  for (int pass = 1; pass <= count; ++pass) {
    if (stop_asked()) break;
    bool single = false;
    // Collected again in each pass, because the swaps of the last one changed which pins the
    // terminators are wired to.
    const terminator_lists terminators = collect_terminators(true, &single);
    const std::vector<terminated_pin> pairs = terminated_pins(terminators.pass, true);
    terminator_pass(terminators.all, pairs, single);
    // A single selected terminator is traded once; another pass would trade it again regardless of
    // gain.
    if (stop_asked() || single || !plc_swap_improved(&plc_swap_previous_total())) break;
  }
  clear_lists();
  st.automatic = st.automatic_pins = false;
  repaint_view(2);
  return 0;
}

// -- the pin swap of the crossing removal ---------------------------------------------------

namespace {

// Tells the crossing removal whether two pins may trade places: equal nonzero codes, the same gate
// and subgate, and one component that is not locked against pin swapping.
bool pins_in_one_swap_group(const term_typ* a, const term_typ* b) {
  const gate_subg_pin_typ* ra = plc_pin_swap_record(a);
  const gate_subg_pin_typ* rb = plc_pin_swap_record(b);
  if (!ra || !rb || ra->code == 0 || ra->code != rb->code) return false;
  if (ra->gate != rb->gate || ra->subgate != rb->subgate) return false;
  const place_typ* c = a->component();
  return c && c == b->component() && component_takes_part(c, place_lock::kPin);
}

// The other end of the one routed wire at a pin, or none.
term_typ* untangle_far_end(term_typ* pin) {
  for (link_typ* l = pin->rebuildLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    // A wire with a shape is taken as routed. The first such wire ends the search, so this relies
    // on the pin having just one.
    if (w && w->state() != WIRE_DELETED && w->shape) return w->from == pin ? w->to : w->from;
  }
  return nullptr;
}

double untangle_pin_distance(const term_typ* a, const term_typ* b) {
  // A missing end gives 0 for both the old and the new distance, so a pin without a routed wire
  // neither adds to the gain nor takes from it.
  if (!a || !b) return 0.0;
  return std::abs(static_cast<double>(a->x) - b->x) + std::abs(static_cast<double>(a->y) - b->y);
}

// A swap of the crossing removal goes into the swap report and history as
// a pin swap of the swap command would, with each pin's logical reference.
int swap_pins_for_untangling(term_typ* a, term_typ* b) {
  net_typ* const p = a->pnet;
  net_typ* const q = b->pnet;
  // The route command that removes crossings records the wiring as a whole
  // with the finer records suspended.  The pins' nets and the swap lists are
  // no wiring: their state before the swap goes on record here, or undoing
  // the command would put the old wiring back with the pins left in each
  // other's nets.
  const undo_command_state& u = undo_state();
  const bool suspended = u.in_undoable_command && u.suspend_depth > 0;
  // Recording is resumed just for these two records and suspended again right after, so the
  // changes below do not go on record one by one. If it was not suspended on entry, it is left as
  // it is.
  if (suspended) resume_undo_recording();
  record_swap_lists();
  record_swap_exchange(a, b);
  if (suspended) suspend_undo_recording();
  plc_init_pin_logical_names();
  plc_swap_take_initial_total();
  // The gain is what the two routed connections save between their pins
  // and far ends: measured as the trial of a swap measures it, the wiring
  // at each pin would still run from the other and count as unrouted.
  term_typ* const far_a = untangle_far_end(a);
  term_typ* const far_b = untangle_far_end(b);
  // With a at (0,0), b at (100,0), the far end of a at (100,50) and that of b at (0,50), the old
  // distances are 150 each and the new ones 50 each: the gain is 200.
  const double gain = untangle_pin_distance(a, far_a) + untangle_pin_distance(b, far_b) -
                      untangle_pin_distance(b, far_a) - untangle_pin_distance(a, far_b);
  plc_swap_report_add(pin_ref(a), pin_ref(b), gain, 4);
  mark_swapped(a->component(), b->component());
  plc_swap_exchange_logical_refs(a, b);
  // Comes after the records, the gain and the report, which all need the state before the
  // exchange.
  plc_exchange_pin_nets(a, b, false);
  return a->pnet == q && b->pnet == p ? 0 : 1;
}

}  // namespace

// Hands the two functions above to the crossing removal as hooks, so that the routing code can
// swap pins without depending on this one. It has to run before a removal that is meant to swap
// pins.
void install_untangle_pin_swap_hooks() {
  untangle_pin_swap_hooks hooks;
  hooks.same_swap_group = pins_in_one_swap_group;
  hooks.swap_pins = swap_pins_for_untangling;
  set_untangle_pin_swap_hooks(hooks);
}
