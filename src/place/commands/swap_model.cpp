/*
 * Keeps the swap model: gate and subgate instances for each component, a swap record for each gate
 * pin, and the wiring totals that tell whether swapping still pays. Instances are built from the
 * logical part the first time a component or one of its pins is asked about, then cached by
 * address and rebuilt when the component's name or pin list no longer agrees. Records live in one
 * map keyed by pin and point into the gates their component owns, so the two have to be dropped
 * together. The totals, the report and the changed mark belong to the run as a whole and are
 * shared by all kinds of swap.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/model/parts.h"
#include "place/model/place_model.h"
#include "runtime/hash_table.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/units.h"
#include "database/breakup.h"

namespace {

// What the model keeps of one component: its gate instances with the swap
// records of their pins, and the pins it was built over, so that a record
// left behind by a component that went cannot be taken for a new one.
struct comp_swap_data {
  // The name and the pin addresses identify the component the data was built for; data_of compares
  // both before trusting the cache.
  std::string name;
  std::vector<const term_typ*> pins;
  // Held through unique_ptr so that gates and subgates keep their addresses while these vectors
  // grow; gate_list, the pin records and the gates themselves all hold plain pointers to them.
  std::vector<std::unique_ptr<place_gate>> gates;
  std::vector<std::unique_ptr<place_subgate>> subgates;
  std::vector<place_gate*> gate_list;
  // Set even when the component has no part, so that an empty result is cached too.
  bool built = false;
};

// References to elements of an unordered_map survive later insertions, so marks and records handed
// out stay valid until their entry is erased.
struct swap_model {
  std::unordered_map<const place_typ*, comp_swap_data> components;
  // Kept apart from the gate data, so that rebuilding a component's gates does not lose its marks.
  std::unordered_map<const place_typ*, comp_swap_marks> marks;
  std::unordered_map<const term_typ*, gate_subg_pin_typ> records;
  bool fanouts = false;
  // 0.0 means that no total has been measured yet; see plc_swap_improved.
  double previous_total = 0.0;
  bool initial_taken = false;
  double initial_total = 0.0;
  bool summary_taken = false;
  double summary_total = 0.0;
  bool changed_mark = false;
};

swap_model& model() {
  static auto* m = new swap_model;
  return *m;
}

std::vector<const term_typ*> pins_of(const place_typ* c) {
  std::vector<const term_typ*> pins;
  for (const term_typ* t = c->pins; t; t = t->next_in_list) pins.push_back(t);
  return pins;
}

// The stored pins serve only as map keys and are not dereferenced, so this works for pins that no
// longer exist.
void drop_records(comp_swap_data& data) {
  for (const term_typ* t : data.pins) model().records.erase(t);
}

term_typ* component_pin(place_typ* c, const char* name) {
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (compare_term_name(t, name)) return t;
  return nullptr;
}

// Turns a null name into an empty one, since building a std::string from a null pointer is
// undefined.
const char* text(const char* s) { return s ? s : ""; }

void build_gates(place_typ* c, comp_swap_data& data) {
  data.built = true;
  logical_part_typ* part = plc_component_part(c);
  if (!part) return;
  std::unordered_map<const part_gate_typ*, place_gate*> gate_of;
  std::unordered_map<const subgate_typ*, place_subgate*> subgate_of;
  // All gates and subgates are made before any pin is looked at, because a common pin may refer to
  // a gate that comes later in the part.
  for (part_gate_typ* d = part->gates; d; d = d->next) {
    auto g = std::make_unique<place_gate>();
    g->name = text(d->name);
    g->code = d->gate_number;
    g->shared = (d->flags & gate_flags::kHasCommonPins) != 0;
    g->component = c;
    g->definition = d;
    gate_of[d] = g.get();
    for (subgate_typ* s = d->subgates; s; s = s->next) {
      auto sg = std::make_unique<place_subgate>();
      sg->name = text(s->name);
      sg->code = s->number;
      sg->correspondence = s->equivalence;
      sg->shared = (s->flags & gate_flags::kHasCommonPins) != 0;
      sg->gate = g.get();
      g->subgates.push_back(sg.get());
      subgate_of[s] = sg.get();
      // The plain pointers have to be taken before this move, which leaves sg empty; the same
      // holds for g below.
      data.subgates.push_back(std::move(sg));
    }
    data.gate_list.push_back(g.get());
    data.gates.push_back(std::move(g));
  }
  auto record_of = [&](part_pin_typ* pp, term_typ* pin) {
    // The first gate to reach a pin creates its record. A later gate sharing the pin leaves the
    // record alone, but still lists the pin among its own.
    auto [it, made] = model().records.try_emplace(pin);
    gate_subg_pin_typ& r = it->second;
    if (!made) return &r;
    r.gate = pp->gate ? gate_of[pp->gate] : nullptr;
    r.subgate = pp->subgate ? subgate_of[pp->subgate] : nullptr;
    r.gate_pin_name = text(pp->gate_pin_name);
    r.subgate_pin_name = text(pp->subgate_pin_name);
    r.code = pp->pin_number;
    // Further memberships come from the part's own list of common pins, not from meeting the pin a
    // second time.
    for (common_pin_typ* cp = pp->common_pins; cp; cp = cp->next)
      r.common.push_back({cp->gate ? gate_of[cp->gate] : nullptr, cp->subgate ? subgate_of[cp->subgate] : nullptr,
                          text(cp->gate_pin_name), text(cp->subgate_pin_name)});
    return &r;
  };
  auto find_pin = [&](part_pin_typ* pp) {
    term_typ* pin = component_pin(c, text(pp->name));
    if (!pin) emit_message("logicalPinNotInComp", text(pp->name), text(part->name), text(c->name()));
    return pin;
  };
  for (part_gate_typ* d = part->gates; d; d = d->next) {
    place_gate* g = gate_of[d];
    if (d->subgates) {
      for (subgate_typ* s = d->subgates; s; s = s->next)
        for (link_typ* l = s->pins; l; l = l->next) {
          auto* pp = static_cast<part_pin_typ*>(l->item);
          term_typ* pin = find_pin(pp);
          if (!pin) continue;
          record_of(pp, pin);
          subgate_of[s]->pins.push_back(pin);
          // A subgate pin is listed under both its subgate and its gate, so the gate's pins follow
          // the order of the subgates.
          g->pins.push_back(pin);
        }
      // A pin of the gate outside its subgates (a gate's output beside its
      // interchangeable inputs) still belongs to the gate.
      for (link_typ* l = d->pins; l; l = l->next) {
        auto* pp = static_cast<part_pin_typ*>(l->item);
        // Looked up without a message, so that a pin already reported missing by the subgate loop
        // is not reported twice.
        term_typ* pin = component_pin(c, text(pp->name));
        // The gate's own list may repeat pins that the subgates have brought in; only the
        // remaining ones are added.
        if (!pin || std::find(g->pins.begin(), g->pins.end(), pin) != g->pins.end()) continue;
        if (!(pin = find_pin(pp))) continue;
        record_of(pp, pin);
        g->pins.push_back(pin);
      }
    } else {
      for (link_typ* l = d->pins; l; l = l->next) {
        auto* pp = static_cast<part_pin_typ*>(l->item);
        term_typ* pin = find_pin(pp);
        if (!pin) continue;
        record_of(pp, pin);
        g->pins.push_back(pin);
      }
    }
  }
}

comp_swap_data& data_of(place_typ* c) {
  comp_swap_data& data = model().components[c];
  // An address can be reused by a new component, and pins can change under an old one. Either
  // shows as a different name or pin list, and the data is then rebuilt, which ends the life of
  // gate pointers taken earlier.
  if (data.built && (data.name != text(c->name()) || data.pins != pins_of(c))) {
    // Must come before the reset, which discards the pin list that says which records to erase.
    drop_records(data);
    data = comp_swap_data{};
  }
  if (!data.built) {
    data.name = text(c->name());
    data.pins = pins_of(c);
    build_gates(c, data);
  }
  return data;
}

bool part_lists_component(const logical_part_typ* part, const place_typ* c) {
  for (const link_typ* l = part->components; l; l = l->next)
    if (l->item == c) return true;
  return false;
}

// The place boundary's box, or the board's while none is set; an empty box
// limits nothing.
design_box swap_box() { return plc_boundary_set() ? plc_boundary : pcb_boundary_box(); }

bool inside(const design_box& box, const term_typ* t) {
  // Also true of a box with no width or no height. The edges of any other box count as inside.
  if (box.xhi <= box.xlo || box.yhi <= box.ylo) return true;
  return t->x >= box.xlo && t->x <= box.xhi && t->y >= box.ylo && t->y <= box.yhi;
}

}  // namespace

logical_part_typ* plc_component_part(const place_typ* c) {
  if (!c) return nullptr;
  // Membership is tried over all parts before any name is, so a later part that lists the
  // component wins over an earlier one that merely has its part name.
  for (logical_part_typ* p = first_logical_part(); p; p = p->next)
    if (part_lists_component(p, c)) return p;
  if (c->logical_part && *c->logical_part)
    for (logical_part_typ* p = first_logical_part(); p; p = p->next)
      if (p->name && strings_equal(p->name, c->logical_part, false)) return p;
  return nullptr;
}

bool plc_logical_parts_defined() {
  // Parts without gates do not count, as they offer nothing to swap.
  for (logical_part_typ* p = first_logical_part(); p; p = p->next)
    if (p->gates) return true;
  return false;
}

std::vector<place_gate*>& plc_component_gates(place_typ* c) { return data_of(c).gate_list; }

void plc_build_component_gates(place_typ* c) {
  // A component asked for its gates before its part was read has none;
  // one that has gates keeps them, with their swap marks.
  auto it = model().components.find(c);
  if (it != model().components.end() && it->second.built && it->second.gate_list.empty()) {
    drop_records(it->second);
    model().components.erase(it);
  }
  data_of(c);
}

// Creates default marks for a component that has none; plc_swap_excluded looks up with find
// instead, so that asking adds no entry.
comp_swap_marks& plc_swap_marks(const place_typ* c) { return model().marks[c]; }

gate_subg_pin_typ* plc_pin_swap_record(const term_typ* pin) {
  if (!pin || !pin->component()) return nullptr;
  // Called for its effect: it builds or refreshes the component's gates, without which the lookup
  // below could miss the record or find an outdated one.
  data_of(pin->component());
  auto it = model().records.find(pin);
  return it == model().records.end() ? nullptr : &it->second;
}

// The component is used only as a key here and is not read.
void plc_swap_forget_component(const place_typ* c) {
  auto it = model().components.find(c);
  if (it != model().components.end()) {
    drop_records(it->second);
    model().components.erase(it);
  }
  model().marks.erase(c);
}

void plc_swap_reset_model() {
  swap_model& m = model();
  m.components.clear();
  m.marks.clear();
  // Records point to gates owned by the component data cleared above, so they cannot outlive it.
  m.records.clear();
  m.previous_total = 0.0;
  m.initial_taken = false;
  m.summary_taken = false;
  m.changed_mark = false;
}

bool plc_swap_excluded(const place_typ* c) {
  if (c->state_word & place_state::kAdded) return true;
  auto it = model().marks.find(c);
  return it != model().marks.end() && it->second.excluded;
}

bool plc_swap_power_compatible(const term_typ* a, const term_typ* b) {
  // A pin without a net goes with any other; otherwise both nets must be power nets or neither.
  if (!a->pnet || !b->pnet) return true;
  return a->pnet->isPower() == b->pnet->isPower();
}

bool plc_swap_wire_movable(const wire_typ* w) {
  // For routed wiring the fanout setting alone decides; the tests below apply to unrouted
  // connections only.
  if (!w->isUnrouted()) return model().fanouts;
  if (w->net_ && (w->net_->flags & net_flags::kMustJoin)) return false;
  // A connection that fixed wiring realises stays with the pins it joins.
  if (w->fixed() || (w->kind & kWireRealisedByFixed)) return false;
  return true;
}

void plc_set_swap_fanouts(bool on) { model().fanouts = on; }
bool plc_swap_fanouts() { return model().fanouts; }

void plc_init_pin_logical_names() {
  // Walks the pins net by net, so a pin without a net gets no name here.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      place_typ* c = t->component();
      // A name already set is kept, so it still tells where the pin stood before the first swap,
      // however many commands follow. Pin 3 of U1 gets "U1-3".
      if (!c || !plc_pin_swap_record(t) || plc_pin_name_before_swap(t)) continue;
      plc_set_pin_name_before_swap(t, (std::string(text(c->name())) + "-" + text(t->name())).c_str());
    }
}

double plc_swap_total_manhattan() {
  const design_box box = swap_box();
  double total = 0.0;
  net_iter it;
  for (net_typ* net = it.first(false); net; net = it.next())
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->fixed() || wire_is_degenerate(w)) continue;
      // A wire counts only when it has a pin at both ends and both lie inside the box.
      if (!w->from || !w->to || !inside(box, w->from) || !inside(box, w->to)) continue;
      if (w->isUnrouted()) {
        // A connection from (0, 0) to (30, 40) adds 70. The cast comes before the subtraction, so
        // large coordinates cannot overflow an integer.
        total += std::abs(static_cast<double>(w->from->x) - w->to->x) + std::abs(static_cast<double>(w->from->y) - w->to->y);
        continue;
      }
      // Diagonal segments count nothing: swapping is judged on the
      // orthogonal wiring only.
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (s->isPath() && is_orthogonal_dir(s)) total += path_length(s);
    }
  return total;
}

bool plc_swap_improved(double* previous) {
  const double total = plc_swap_total_manhattan();
  // The first call has nothing to compare with, so it stores the total and lets a pass run.
  if (*previous == 0.0) {
    *previous = total;
    return true;
  }
  double before = 0.0, now = 0.0;
  scale_to_user_units(*previous, &before);
  scale_to_user_units(total, &now);
  // Only a real drop, measured in user units, allows another pass. After 500, a total of 450 gives
  // true; a second 450 or a rise to 470 gives false and leaves 450 as the mark to beat.
  if (before > now) {
    *previous = total;
    return true;
  }
  return false;
}

double& plc_swap_previous_total() { return model().previous_total; }

void plc_swap_take_initial_total() {
  // Later calls change nothing until the model is reset, so the total stays the one from before
  // the run's swaps.
  if (model().initial_taken) return;
  model().initial_taken = true;
  model().initial_total = plc_swap_total_manhattan();
}

double plc_swap_initial_total() { return model().initial_total; }

double plc_swap_total_saved() {
  const swap_model& m = model();
  if (!m.initial_taken) return 0.0;
  // Without a summary this measures all the wiring again on each call.
  return m.initial_total - (m.summary_taken ? m.summary_total : plc_swap_total_manhattan());
}

void plc_swap_report_add(const std::string& first, const std::string& second, double gain, int kind) {
  plc_swap_history(0).push_back({first, second, kind, gain});
  // A swap with zero or negative gain leaves the mark as it is. Summary records pass through here
  // as well, so a summary with a gain sets it too.
  if (gain > 0.0) model().changed_mark = true;
}

void plc_swap_history_add(const std::string& first, const std::string& second, int kind) {
  plc_swap_history(1).push_back({first, second, kind, 0.0});
}

// Empties the report list only; the history list and the changed mark stay.
void plc_swap_report_clear() { plc_swap_history(0).clear(); }

void plc_swap_command_summary(const std::string& command) {
  swap_model& m = model();
  // Each summary is measured from the one before. With an initial total of 1000, a first command
  // ending at 900 reports 100 and a second ending at 870 reports 30.
  const double base = m.summary_taken ? m.summary_total : m.initial_total;
  if (!(base > 1e-6)) return;
  const double total = plc_swap_total_manhattan();
  plc_swap_report_add("", command, base - total, kSwapSummary);
  m.summary_taken = true;
  m.summary_total = total;
}

// Reading clears the mark, so one change is reported to a single caller.
bool plc_swap_consume_changed_mark() {
  const bool was = model().changed_mark;
  model().changed_mark = false;
  return was;
}
