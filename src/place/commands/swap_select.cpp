// "select|unselect equivalent gates|subgates|pins component-pin ...": the
// named elements are selected together with every element they may be
// exchanged with, so that the next swap pass swaps only those.
#include <string>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/term.h"
#include "place/commands/swap.h"
#include "place/model/parts.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

// Turns a null name into an empty string, so that the message calls in this file are not handed a
// null pointer for a component or pin without a name.
const char* select_text(const char* s) { return s ? s : ""; }

// The component's marks from its elements.
void update_comp_marks(place_typ* c) {
  // A component without a part keeps its marks as they are. For the others the three marks are
  // rebuilt from false, because after unselecting some elements others of the component may still
  // be selected.
  if (!plc_component_part(c)) return;
  comp_swap_marks& m = plc_swap_marks(c);
  m.gates_selected = m.subgates_selected = m.pins_selected = false;
  for (place_gate* g : plc_component_gates(c)) {
    m.gates_selected = m.gates_selected || g->selected;
    for (place_subgate* s : g->subgates) m.subgates_selected = m.subgates_selected || s->selected;
  }
  // This walks the component's own pin list and not the pins of its gates, so a selected pin that
  // belongs to no gate counts as well.
  for (term_typ* t = c->pins; t; t = t->next_in_list) m.pins_selected = m.pins_selected || t->isSelected();
}

void mark_pins(const std::vector<term_typ*>& pins, bool on) {
  for (term_typ* t : pins) t->setSelectedFlag(on);
}

void mark_gate(place_gate* g, bool on) {
  g->selected = on;
  // The gate's own pin list is marked only when there are no subgates. Otherwise the pins are
  // reached through the subgates below.
  if (g->subgates.empty()) mark_pins(g->pins, on);
  for (place_subgate* s : g->subgates) {
    s->selected = on;
    mark_pins(s->pins, on);
  }
}

bool usable(const place_typ* c, uint16_t lock) { return !(c->lock & lock) && !plc_swap_excluded(c); }

}  // namespace

// The gates of every component, of any logical part, that share the pin's
// gate's code and structure.
bool plc_select_equivalent_gates_of(term_typ* pin, bool unselect) {
  place_typ* c = pin->component();
  const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
  // An unusable component or a pin without a gate changes nothing but still returns true, so the
  // caller goes on with the next name. False is returned only for gate code 0.
  if (!usable(c, place_lock::kGate) || !r || !r->gate) return true;
  place_gate* g = r->gate;
  // A gate that is never swapped ends the command.
  if (g->code == 0) return false;
  std::vector<place_typ*> touched;
  for (place_typ* other = place_typ::firstPlace(); other; other = other->next) {
    if (!plc_component_part(other) || !usable(other, place_lock::kGate)) continue;
    for (place_gate* h : plc_component_gates(other)) {
      // The last test skips gates already in the wanted state: when selecting, !unselect is true
      // and selected gates are passed over. The pin's own gate gets no special treatment and is
      // marked when the walk comes to it.
      if (h->code != g->code || plc_gate_structure_differs(g, h) != 0 || h->selected == !unselect) continue;
      mark_gate(h, !unselect);
      // A component is entered once for each gate marked in it. The repeats do no harm, since the
      // loop below gives the same marks each time.
      touched.push_back(other);
    }
  }
  for (place_typ* t : touched) {
    if (unselect) {
      update_comp_marks(t);
    } else {
      comp_swap_marks& m = plc_swap_marks(t);
      m.gates_selected = m.subgates_selected = m.pins_selected = true;
    }
  }
  return true;
}

// The subgates of the pin's gate that share its subgate's code.
void plc_select_equivalent_subgates_of(term_typ* pin, bool unselect) {
  place_typ* c = pin->component();
  const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
  if (!usable(c, place_lock::kSubgate) || !r || !r->gate || !r->subgate) return;
  place_subgate* s = r->subgate;
  s->visited = false;
  for (place_subgate* p : r->gate->subgates) {
    // Code 0 makes a subgate equivalent to nothing but itself, so then only s passes. With code 2,
    // say, each subgate of this gate with code 2 and the same structure passes. Other gates are
    // not searched.
    if ((s->code == 0 ? p != s : p->code != s->code) || plc_subgate_structure_differs(s, p) != 0) continue;
    p->selected = !unselect;
    mark_pins(p->pins, !unselect);
  }
  // Selecting can only turn marks on, so they are set directly. Unselecting has to look through
  // the whole component, as another gate may still hold selected elements.
  if (unselect) {
    update_comp_marks(c);
  } else {
    plc_swap_marks(c).subgates_selected = true;
    plc_swap_marks(c).pins_selected = true;
  }
}

// The pins of the pin's subgate (or gate) with its pin code.
void plc_select_equivalent_pins_of(term_typ* n, bool unselect) {
  place_typ* c = n->component();
  if (!usable(c, place_lock::kPin)) return;
  const gate_subg_pin_typ* rn = plc_pin_swap_record(n);
  // A pin outside any gate has no group to compare with, so it is switched alone, and this is the
  // one path here that reports the pin by name.
  if (!rn || !rn->gate) {
    n->setSelectedFlag(!unselect);
    emit_message(unselect ? "pinUnselected" : "pinSelected", select_text(c->name()), select_text(n->name()));
    update_comp_marks(c);
    return;
  }
  const std::vector<term_typ*>& group = rn->subgate ? rn->subgate->pins : rn->gate->pins;
  for (term_typ* s : group) {
    const gate_subg_pin_typ* rs = plc_pin_swap_record(s);
    // The null test must stay first because the later tests read rs. With pin code 0 only n itself
    // gets through, as codes of 0 do not make two pins equivalent.
    if (!rs || (rn->code == 0 && s != n) || rs->code != rn->code || plc_pin_pair_differs(n, s) != 0) continue;
    s->setSelectedFlag(!unselect);
  }
  if (unselect) update_comp_marks(c);
  else plc_swap_marks(c).pins_selected = true;
}

namespace {

// The named pins of the rest of the line, each with its equivalents.
void select_equivalents_named(int which, bool unselect) {
  char token[kTokenBuffer];
  int code = 0;
  // Reads names until the reader returns non-zero. A name that cannot be resolved is passed over,
  // while gate code 0 drops the remaining names too.
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    term_typ* pin = plc_find_comp_pin(token);
    if (!pin) continue;
    if (which == 0 && !plc_select_equivalent_gates_of(pin, unselect)) {
      skip_rest_of_line();
      break;
    }
    if (which == 1) plc_select_equivalent_subgates_of(pin, unselect);
    if (which == 2) plc_select_equivalent_pins_of(pin, unselect);
  }
}

}  // namespace

term_typ* plc_find_comp_pin(const char* name) {
  const std::string ref = name;
  // The split is at the last dash, so component names may contain dashes: "A-1-3" gives component
  // "A-1" and pin "3". A dash in first place would leave the component name empty and is refused.
  const size_t dash = ref.rfind('-');
  if (dash == std::string::npos || dash == 0) {
    emit_message("unlawRefDsgntr", name);
    return nullptr;
  }
  const std::string comp = ref.substr(0, dash), pin = ref.substr(dash + 1);
  place_typ* c = find_component(comp.c_str());
  if (!c) {
    emit_message("compNotFound", comp.c_str());
    return nullptr;
  }
  // The result is dropped, so the call counts only for its side effects, ahead of the callers
  // asking for the pin's swap record.
  plc_component_gates(c);
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (compare_term_name(t, pin.c_str())) return t;
  out_printf("## Component %s does not have pin %s.\n", comp.c_str(), pin.c_str());
  return nullptr;
}

int plc_select_equivalent(bool unselect) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 0;
  // The message does not end the command; the names on the line are still processed.
  if (!plc_logical_parts_defined()) emit_message("noPartInfo", "Logical");
  if (word_prefix(token, "gates", 4)) select_equivalents_named(0, unselect);
  else if (word_prefix(token, "subgates", 5)) select_equivalents_named(1, unselect);
  else if (word_prefix(token, "pins", 3)) select_equivalents_named(2, unselect);
  else skip_rest_of_line();
  repaint_view(2);
  return 0;
}
