/*
 * Selects, unselects or toggles gates, subgates, pins, terminators and logical or physical parts,
 * taken from names on a command line or from picked pins and components, and lights the nets of
 * components. A selection type travels through the calls, and turned_on makes an on or off of it
 * for the element at hand. Gates, subgates and pins carry their own flags, while parts are marked
 * in two static sets. A component's summary marks are derived from its elements, so changing a
 * gate, subgate or pin must be followed by refresh_component_marks. The select commands repaint
 * after their changes are made.
 */
#include "place/model/part_selection.h"

#include <algorithm>
#include <set>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "place/commands/swap.h"
#include "place/model/floor_plan_model.h"
#include "place/model/parts.h"
#include "runtime/display_hooks.h"
#include "runtime/hash_table.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/wildcard.h"
#include "rules/select/highlight.h"
#include "selection/selection.h"
#include "selection/user_mode.h"
#include "undo/undo.h"

namespace {

// More pin messages than this in a row fold into one line.
constexpr int kPinMessageLimit = 25;

// Names may be null, and the messages print them as strings, so null becomes an empty string.
const char* text(const char* s) { return s ? s : ""; }

// The state an element should end in: type 0 selects, 1 unselects, 2 toggles. An element already
// selected gives true for 0 and false for 1 and 2; callers compare the result with the present
// state to skip work.
bool turned_on(bool now, int type) { return type == 2 ? !now : type == 0; }

// The marks of the parts themselves: a part's pins and its components carry
// the selection the user sees.
std::set<const logical_part_typ*>& selected_parts() {
  // Made on the first call and never deleted, so the reference stays valid up to program exit. The
  // set holds addresses and does not own the parts.
  static auto* s = new std::set<const logical_part_typ*>;
  return *s;
}
std::set<const part_pin_typ*>& selected_part_pins() {
  static auto* s = new std::set<const part_pin_typ*>;
  return *s;
}

void set_pin(term_typ* pin, bool on) { set_pin_selection_with_runs(pin, on, true); }

// The wording follows the pin's present state, so this must be called after the pin has been
// changed.
void report_pin(const term_typ* pin) {
  const place_typ* c = pin->component();
  emit_message_limited(kPinMessageLimit, pin->isSelected() ? "pinSelected" : "pinUnselected",
                       text(c ? c->name() : nullptr), text(pin->name()));
}

// The component's marks from what of it is selected now.
void refresh_component_marks(place_typ* c) {
  comp_swap_marks& m = plc_swap_marks(c);
  m.gates_selected = m.subgates_selected = false;
  // Starting from false for a component without pins keeps it from counting as fully pin-selected,
  // which the empty loop below would otherwise leave true.
  bool every_pin = c->pins != nullptr;
  for (place_gate* g : plc_component_gates(c)) {
    m.gates_selected = m.gates_selected || g->selected;
    for (place_subgate* s : g->subgates) m.subgates_selected = m.subgates_selected || s->selected;
  }
  for (term_typ* t = c->pins; t; t = t->next_in_list) every_pin = every_pin && t->isSelected();
  // One unselected pin is enough to clear this mark: with 13 of 14 pins selected it is false. The
  // gate and subgate marks work the other way round and need just one selected element.
  m.pins_selected = every_pin;
}

// An element unselected keeps no note of a selection before a swap box.
void mark_subgate(place_subgate* s, bool on) {
  s->selected = on;
  if (!on) s->was_selected = false;
  for (term_typ* t : s->pins) set_pin(t, on);
}

// Sets a gate with everything below it, but leaves the component's marks alone; the caller
// refreshes them.
void mark_gate(place_gate* g, bool on) {
  g->selected = on;
  if (!on) g->was_selected = false;
  // Where a gate has subgates its pins are set through them, so the gate's own pin list is used
  // only when there are none.
  if (g->subgates.empty())
    for (term_typ* t : g->pins) set_pin(t, on);
  for (place_subgate* s : g->subgates) mark_subgate(s, on);
}

// The names on the rest of the line, each resolved to a component pin.
template <typename Each>
void each_named_pin(Each each) {
  // The buffer is reused for each token, so a callback gets the resolved pin and never the name. A
  // name that resolves to no pin is passed over and the reading goes on.
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0)
    if (term_typ* pin = plc_find_comp_pin(token)) each(pin);
}

template <typename Each>
void each_component(Each each) {
  // The link to the next component is read after the callback returns, so the callback must not
  // remove the component from the list.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) each(c);
}

// A pin with no swap record belongs to no gate here and gives false.
bool pin_in_selected_gate(const term_typ* pin) {
  const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
  return r && ((r->gate && r->gate->selected) || (r->subgate && r->subgate->selected));
}

// -- logical and physical parts -----------------------------------------------------------

void set_components_of(logical_part_typ* part, bool physical, bool on) {
  // The block test and the component selection take a selection type, so the plain on or off is
  // turned back into 0 or 1.
  const int type = on ? 0 : 1;
  each_component([&](place_typ* c) {
    // A physical part takes just the components mapped onto it. A logical part takes a component
    // when either the mapping or plc_component_part names that part.
    if (component_mapped_part(c, !physical) != part && (physical || plc_component_part(c) != part)) return;
    if (!plc_component_select_blocked(c, type, false, false)) select_component_objects(c, type, true, false, true);
  });
}

// Marks the part and its pins first, then its components. For a physical part the mark of the
// logical part behind it is worked out last, from the pin marks.
void set_part(logical_part_typ* part, bool physical, bool on) {
  if (on) selected_parts().insert(part);
  else selected_parts().erase(part);
  for (part_pin_typ* p = part->pins; p; p = p->next) {
    if (on) selected_part_pins().insert(p);
    else selected_part_pins().erase(p);
  }
  set_components_of(part, physical, on);
  if (!physical || !part->logical) return;
  // The logical part shows selected while all its part pins are.
  logical_part_typ* logical = part->logical;
  // When some pins are marked and some are not, both flags end false and the logical part keeps
  // the mark it had.
  bool all = true, none = true;
  for (part_pin_typ* p = logical->pins; p; p = p->next) {
    const bool in = selected_part_pins().count(p) != 0;
    all = all && in;
    none = none && !in;
  }
  if (all) selected_parts().insert(logical);
  else if (none) selected_parts().erase(logical);
}

// The state handed through the untyped data pointer of the name matcher: where the part list
// starts and which parts matched so far.
struct part_walk {
  logical_part_typ* first;
  std::vector<logical_part_typ*> found;
};

// Shared by the logical and physical commands. With all set, the rest of the line is dropped and
// the whole list is taken; otherwise each name on the line is a pattern. The result is 0 even when
// no part is found.
int select_parts(int type, bool all, bool physical) {
  logical_part_typ* first = physical ? first_physical_part() : first_logical_part();
  // A missing part list is reported but does not end the command: the loops below then find
  // nothing. Unselecting with no parts stays silent. If both lists are empty, only the logical one
  // is reported.
  if (type != 1 && !first_logical_part()) emit_message("noPartInfo", "Logical");
  else if (physical && type != 1 && !first) emit_message("noPartInfo", "Physical");
  if (all) {
    skip_rest_of_line();
    for (logical_part_typ* p = first; p; p = p->next) set_part(p, physical, turned_on(selected_parts().count(p), type));
    // Taking all physical parts takes the logical parts too. For type 2 each logical part is
    // toggled from the mark the physical pass left on it.
    if (physical)
      for (logical_part_typ* p = first_logical_part(); p; p = p->next)
        set_part(p, false, turned_on(selected_parts().count(p), type));
  } else {
    // These callbacks capture nothing, as they must to become plain function pointers; whatever
    // they need arrives through data.
    static const name_enumerator parts = {
        [](void* data) -> void* { return static_cast<part_walk*>(data)->first; },
        [](void*, void* item) -> void* { return static_cast<logical_part_typ*>(item)->next; },
        [](void*, void* item) -> const char* { return static_cast<logical_part_typ*>(item)->name; }};
    char name[kTokenBuffer];
    int code = 0;
    while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
      // A fresh walk for each name, so that matches of an earlier pattern are not set again under
      // this one.
      part_walk walk{first, {}};
      match_wildcard_names(
          name, parts,
          [](void* data, void* item, const char*) {
            static_cast<part_walk*>(data)->found.push_back(static_cast<logical_part_typ*>(item));
          },
          nullptr, &walk, names_case_sensitive);
      if (walk.found.empty()) emit_message("partNotFound", physical ? "Physical Part" : "Logical Part", name);
      // Matches are set only after the matcher has finished. Each name acts by itself, so with
      // type 2 the names "U*" and "U1" toggle U1 twice and leave it as it was.
      for (logical_part_typ* p : walk.found) set_part(p, physical, turned_on(selected_parts().count(p), type));
    }
  }
  // Setting a part also selects or unselects components, so the component list is refreshed along
  // with the part list.
  gui_update_listvar(physical ? "physical_part" : "logical_part");
  gui_update_listvar("comp_selected");
  repaint_view(2);
  return 0;
}

}  // namespace

// True when a select or unselect of the component should be left out. Type 0 is blocked when the
// component and its pins are already selected, type 1 when there is nothing to unselect or a
// cluster holds it; type 2 is never blocked. With skip set, only the nothing-to-unselect test
// applies.
bool plc_component_select_blocked(const place_typ* c, int type, bool skip, bool ignore_clusters) {
  const comp_swap_marks& m = plc_swap_marks(c);
  const bool marked = m.gates_selected || m.subgates_selected || m.pins_selected;
  if (type == 1 && !c->isSelected() && !marked) return true;
  if (skip) return false;
  // In IC mode a selected component stays selected while it is a member of a cluster whose state
  // has bit 0x20, unless the caller asks to ignore clusters.
  if (type == 1 && is_ic_mode() && !ignore_clusters && c->isSelected()) {
    for (const macro_typ& cluster : floor_plan().clusters) {
      if (!(cluster.state & 0x20)) continue;
      for (const macro_element& e : cluster.elements)
        if (e.kind == 1 && e.component == c) return true;
    }
  }
  // The pins are checked one by one although the mark is set, because plc_sync_component_gates
  // sets that mark from the component's state without looking at the pins. One unselected pin lets
  // the select go ahead.
  if (type == 0 && c->isSelected() && m.pins_selected) {
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (!t->isSelected()) return false;
    return true;
  }
  return false;
}

namespace {

constexpr int kGateSwapMode = 71, kSubgateSwapMode = 72;

// In its swap mode a gate or subgate met by the box is marked for the swap;
// one selected before the box keeps its selection, and taking the box's
// selection back leaves it selected.  True when that is all there is to do.
template <typename T>
bool kept_by_swap_box(T* e, bool on) {
  // A gate selected beforehand gets area and was_selected when the box takes it, and the caller
  // stops. Taking it back clears both, and the gate is still selected. A gate not selected
  // beforehand returns false both times, so the caller selects it and later unselects it in the
  // normal way.
  if (on) {
    e->area = true;
    if (!e->selected) return false;
    e->was_selected = true;
    return true;
  }
  e->area = false;
  if (!e->selected || !e->was_selected) return false;
  e->was_selected = false;
  return true;
}

// One gate, subgate or pin set by the selection type with its component's
// marks and its message; named or picked alike.
void set_gate(place_gate* g, int type) {
  const bool on = turned_on(g->selected, type);
  // This comes before the test for an unchanged state, because an already selected gate must still
  // be marked for the swap when the box meets it.
  if (user_mode() == kGateSwapMode && kept_by_swap_box(g, on)) return;
  if (on == g->selected) return;
  mark_gate(g, on);
  place_typ* c = g->component;
  refresh_component_marks(c);
  emit_message(on ? "gateSelected" : "gateUnselected", text(c->name()), g->name.c_str());
}

void set_subgate(place_subgate* s, int type) {
  const bool on = turned_on(s->selected, type);
  if (user_mode() == kSubgateSwapMode && kept_by_swap_box(s, on)) return;
  if (on == s->selected) return;
  mark_subgate(s, on);
  // A subgate reaches its component through its gate, so both links must be set before it can be
  // selected.
  place_typ* c = s->gate->component;
  refresh_component_marks(c);
  emit_message(on ? "subgateSelected" : "subgateUnselected", text(c->name()), s->gate->name.c_str(),
               s->name.c_str());
}

// false when the pin was in that state already.
bool set_one_pin(term_typ* pin, int type) {
  const bool on = turned_on(pin->isSelected(), type);
  if (on == pin->isSelected()) return false;
  set_pin(pin, on);
  // A pin may have no component, and then there are no marks to refresh.
  if (pin->component()) refresh_component_marks(pin->component());
  report_pin(pin);
  return true;
}

}  // namespace

// The all form sets the gates of each component that has a logical part. The other form reads pin
// names, and each pin stands for the gate that contains it.
int plc_select_gates(int type, bool all) {
  // Only a message: the command goes on, and unselecting without parts says nothing.
  if (type != 1 && !plc_logical_parts_defined()) emit_message("noPartInfo", "Logical");
  auto set = [type](place_gate* g) { set_gate(g, type); };
  if (all) {
    skip_rest_of_line();
    each_component([&](place_typ* c) {
      // A component without a logical part is passed over before its gates are asked for.
      if (!plc_component_part(c)) return;
      for (place_gate* g : plc_component_gates(c)) set(g);
    });
  } else {
    each_named_pin([&](term_typ* pin) {
      const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
      if (!r || !r->gate) {
        out_printf("# No gate contains %s-%s\n", text(pin->component()->name()), text(pin->name()));
        return;
      }
      set(r->gate);
    });
  }
  gui_update_listvar("gate");
  repaint_view(2);
  return 0;
}

// Works like plc_select_gates one level down, with separate messages for a pin outside any gate
// and a pin whose gate has no subgate there.
int plc_select_subgates(int type, bool all) {
  if (type != 1 && !plc_logical_parts_defined()) emit_message("noPartInfo", "Logical");
  auto set = [type](place_subgate* s) { set_subgate(s, type); };
  if (all) {
    skip_rest_of_line();
    each_component([&](place_typ* c) {
      if (!plc_component_part(c)) return;
      for (place_gate* g : plc_component_gates(c))
        for (place_subgate* s : g->subgates) set(s);
    });
  } else {
    each_named_pin([&](term_typ* pin) {
      const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
      const char* comp = text(pin->component()->name());
      if (!r || !r->gate) out_printf("# No gate contains %s-%s\n", comp, text(pin->name()));
      else if (!r->subgate) out_printf("# No subgate contains pin %s-%s.\n", comp, text(pin->name()));
      else set(r->subgate);
    });
  }
  gui_update_listvar("subgate");
  repaint_view(2);
  return 0;
}

// Without all, the line holds pin names. With all, it may hold filters such as (layer a b) or (net
// n), and no filter means all component pins. The filters are read to the end before the first pin
// changes, so a syntax error returns 1 with the selection untouched.
int plc_select_pins(int type, bool all) {
  if (!all) {
    each_named_pin([type](term_typ* pin) { set_one_pin(pin, type); });
    repaint_view(2);
    return 0;
  }
  // The filters: pins on one of the layers, on one of the nets.
  std::set<int> layers;
  std::set<const net_typ*> nets;
  // Kept apart from the sets so that a filter whose names are all unknown matches no pin; judging
  // by an empty set would make it match all of them.
  bool by_layer = false, by_net = false;
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (!is_open(token)) {
      emit_message("unknownObjectType", "pin filter", token);
      skip_rest_of_line();
      return 1;
    }
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
      emit_message("unknownObjectType", "pin filter", "");
      return 1;
    }
    const bool layer = word_is(token, "layer");
    if (!layer && !word_is(token, "net")) {
      emit_message("unknownObjectType", "pin filter", token);
      skip_rest_of_line();
      return 1;
    }
    (layer ? by_layer : by_net) = true;
    // The list ends at its ")" or at the end of the command. An unknown name is reported and
    // skipped, and repeated filters of one kind add to the same set.
    while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0 && !is_close(token)) {
      if (layer) {
        const layer_typ* l = find_design_layer(token);
        if (!l) emit_message("layerNotFound", token);
        else layers.insert(l->index);
      } else {
        const net_typ* n = find_net(token);
        if (!n) emit_message("netNotFound", token);
        else nets.insert(n);
      }
    }
  }
  // A pin must satisfy both kinds of filter when both are given, and one entry within each is
  // enough. A pin spanning layers 1 to 4 passes for layer 2 and fails for layer 5.
  auto passes = [&](const term_typ* t) {
    if (by_net && !nets.count(t->net())) return false;
    if (!by_layer) return true;
    for (int z : layers)
      if (t->zlo <= z && z <= t->zhi) return true;
    return false;
  };
  each_component([&](place_typ* c) {
    bool changed = false;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      if (!passes(t)) continue;
      const bool on = turned_on(t->isSelected(), type);
      // A pin of a selected gate or subgate goes with it.
      if (on == t->isSelected() || (!on && pin_in_selected_gate(t))) continue;
      set_pin(t, on);
      changed = true;
    }
    // The marks need a walk over the component's gates and pins, so they are refreshed once after
    // its last pin and not for each change.
    if (changed) refresh_component_marks(c);
  });
  repaint_view(2);
  return 0;
}

// In the all form the pin type is tested as a bit mask, so a terminator may carry other type bits
// as well.
int plc_select_terminators(int type, bool all) {
  auto set = [type](term_typ* pin) { set_one_pin(pin, type); };
  if (all) {
    skip_rest_of_line();
    each_component([&](place_typ* c) {
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (t->pin_type & term_pin_type::kTerminator) set(t);
    });
  } else {
    each_named_pin(set);
  }
  repaint_view(2);
  return 0;
}

int plc_select_logical_parts(int type, bool all) { return select_parts(type, all, false); }
int plc_select_physical_parts(int type, bool all) { return select_parts(type, all, true); }

namespace {

// The components that take part in a component's net highlight: the
// component members of the first cluster that holds it, or it alone.
std::vector<place_typ*> highlight_group(place_typ* component) {
  // The first cluster that holds the component decides, and later ones are not looked at. For a
  // cluster of U1 and U2, asking for either gives both.
  for (const macro_typ& cluster : floor_plan().clusters) {
    bool holds = false;
    for (const macro_element& e : cluster.elements) holds = holds || (e.kind == 1 && e.component == component);
    if (!holds) continue;
    std::vector<place_typ*> members;
    for (const macro_element& e : cluster.elements)
      if (e.kind == 1 && e.component) members.push_back(e.component);
    return members;
  }
  return {component};
}

bool nets_lit_for(const place_typ* c) { return (c->state_word & place_state::kNetsHighlighted) != 0; }

// Another component holds a pin on the net and keeps its nets lit.
bool lit_for_another(const net_typ* net) {
  // Callers clear the marks of their own group first, so a marked owner found here lies outside
  // that group.
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (const place_typ* owner = t->isPinOrSmd() ? t->component() : nullptr; owner && nets_lit_for(owner)) return true;
  return false;
}

}  // namespace

// Switches the net highlight for the component's whole group, first on the components and then on
// the nets of their pins. A null component does nothing.
void plc_highlight_component_nets(place_typ* component, bool on) {
  if (!component) return;
  const std::vector<place_typ*> group = highlight_group(component);
  // The marks go first, so that a net held only by the group is not kept
  // lit by the group itself.
  for (place_typ* c : group) {
    if (on) c->state_word |= place_state::kNetsHighlighted;
    else c->state_word &= ~place_state::kNetsHighlighted;
  }
  // Power nets are left as they are in both directions, whatever the components ask for.
  constexpr uint32_t kKeptAsIs = net_flags::kPowerNet | net_flags::kPowerSupply;
  for (place_typ* c : group)
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      net_typ* net = p->net();
      if (!net || (net->flags & kKeptAsIs)) continue;
      // Several pins may share a net, so this also keeps the net from being switched again for its
      // second pin.
      if (on == net_highlighted(net)) continue;
      // If a net joins U1 and U3 and both are lit, switching U1 off leaves the net lit until U3
      // goes off too.
      if (!on && lit_for_another(net)) continue;
      highlight_net(net, on);
    }
}

// Pushes the component's selected state down to its gates, subgates and summary marks, the reverse
// of refresh_component_marks. Pins are not touched and no message is given. Without a logical part
// only the pin mark is set.
void plc_sync_component_gates(place_typ* component) {
  if (!component) return;
  const bool on = component->isSelected();
  comp_swap_marks& m = plc_swap_marks(component);
  m.pins_selected = on;
  if (!plc_component_part(component)) return;
  bool any_subgate = false;
  for (place_gate* g : plc_component_gates(component)) {
    g->selected = on;
    for (place_subgate* s : g->subgates) s->selected = on, any_subgate = true;
  }
  m.gates_selected = on;
  // A component whose gates have no subgates must not claim selected ones.
  m.subgates_selected = on && any_subgate;
}

namespace {

// The parts of the picked components and of the picked pins' components,
// each once; a pick that finds none says so.
void select_picked_parts(const std::vector<term_typ*>& pins, const std::vector<place_typ*>& components, int type,
                         bool physical) {
  // Physical parts need both part lists, logical parts only the first.
  if (!plc_logical_parts_defined() || (physical && !first_physical_part())) {
    emit_message("noPartInfo", physical ? "Physical" : "Logical");
    return;
  }
  std::vector<place_typ*> owners = components;
  for (term_typ* pin : pins)
    if (pin->component()) owners.push_back(pin->component());
  // Each part is kept once, in the order of the picks. Otherwise two picked components of one part
  // would toggle it on and off again with type 2.
  std::vector<logical_part_typ*> parts;
  for (place_typ* c : owners) {
    logical_part_typ* part = physical ? component_mapped_part(c, false) : plc_component_part(c);
    if (part && std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
  }
  if (parts.empty()) emit_message(physical ? "noPhysicPartSel" : "noLogicPartSel");
  for (logical_part_typ* p : parts) set_part(p, physical, turned_on(selected_parts().count(p), type));
  gui_update_listvar(physical ? "physical_part" : "logical_part");
  gui_update_listvar("comp_selected");
}

// One picked pin for each group of elements that may be exchanged with
// one another, with its element's selected state before the pick.
struct equivalence_pick {
  term_typ* pin;
  bool selected;
};
// Reduces the picks to one pin per exchange group, the first one met, and notes the states before
// anything is changed. Picks with no gate or subgate of the wanted kind are dropped.
std::vector<equivalence_pick> equivalence_representatives(const std::vector<term_typ*>& pins, plc_pick_kind kind) {
  std::vector<equivalence_pick> picks;
  // A group is keyed by the scope in which its code counts, together with the code; an element
  // with code 0 is keyed by its own address.
  std::set<std::pair<const void*, int>> groups;
  for (term_typ* pin : pins) {
    place_typ* c = pin->component();
    if (!c) continue;
    // Called for its effect, not its result: it maps the component's logical pins, which the swap
    // record below relies on.
    plc_component_gates(c);
    const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
    // Elements of one non-zero code (within one gate for subgates, one
    // subgate or gate for pins) form a group; any other stands alone.
    std::pair<const void*, int> group{pin, 0};
    bool selected = pin->isSelected();
    if (kind == plc_pick_kind::kEquivalentGates) {
      if (!r || !r->gate) continue;
      // Gate codes count across components, hence the null scope: gates of code 3 in U1 and U2
      // share one key and give one pick.
      group = r->gate->code ? std::pair<const void*, int>{nullptr, r->gate->code} : std::pair<const void*, int>{r->gate, 0};
      selected = r->gate->selected;
    } else if (kind == plc_pick_kind::kEquivalentSubgates) {
      if (!r || !r->subgate) continue;
      group = r->subgate->code ? std::pair<const void*, int>{r->gate, r->subgate->code}
                               : std::pair<const void*, int>{r->subgate, 0};
      selected = r->subgate->selected;
    } else if (r && r->gate && r->code) {
      // Pin codes count inside the subgate, or inside the gate when there is none. Code 2 in two
      // different subgates therefore makes two groups.
      group = {r->subgate ? static_cast<const void*>(r->subgate) : r->gate, r->code};
    }
    if (groups.insert(group).second) picks.push_back({pin, selected});
  }
  return picks;
}

void select_picked_equivalents(const std::vector<term_typ*>& pins, int type, plc_pick_kind kind) {
  if (!plc_logical_parts_defined()) {
    emit_message("noPartInfo", "Logical");
    // Pins without gates are still their own equivalents.
    if (kind != plc_pick_kind::kEquivalentPins) return;
  }
  for (const equivalence_pick& p : equivalence_representatives(pins, kind)) {
    // With type 2 the first picked element decides for its whole group: if it was selected, the
    // group is unselected, even where other members were not selected.
    const bool unselect = type == 1 || (type == 2 && p.selected);
    // For gates a false result ends the loop over the remaining picks; the subgate and pin calls
    // have no such stop.
    if (kind == plc_pick_kind::kEquivalentGates && !plc_select_equivalent_gates_of(p.pin, unselect)) break;
    if (kind == plc_pick_kind::kEquivalentSubgates) plc_select_equivalent_subgates_of(p.pin, unselect);
    if (kind == plc_pick_kind::kEquivalentPins) plc_select_equivalent_pins_of(p.pin, unselect);
  }
}

}  // namespace

// Applies the selection type to what was picked with the mouse or a box, according to the kind.
// The result is 0 in all cases, and the view is repainted even when missing parts were reported.
int plc_select_by_kind(const std::vector<term_typ*>& pins, const std::vector<place_typ*>& components, int type,
                       plc_pick_kind kind) {
  const bool parts_known = plc_logical_parts_defined();
  switch (kind) {
    case plc_pick_kind::kGate:
    case plc_pick_kind::kSubgate: {
      const bool gates = kind == plc_pick_kind::kGate;
      if (!parts_known) {
        emit_message("noPartInfo", "Logical");
        break;
      }
      // Several picked pins may lie in one gate, and each element must be set once: with type 2
      // the second pin would undo what the first one did.
      std::vector<place_gate*> done_gates;
      std::vector<place_subgate*> done_subgates;
      for (term_typ* pin : pins) {
        place_typ* c = pin->component();
        if (!c) continue;
        plc_component_gates(c);  // maps the component's logical pins on first use
        const gate_subg_pin_typ* r = plc_pin_swap_record(pin);
        if (gates && r && r->gate && std::find(done_gates.begin(), done_gates.end(), r->gate) == done_gates.end()) {
          done_gates.push_back(r->gate);
          set_gate(r->gate, type);
        } else if (!gates && r && r->subgate &&
                   std::find(done_subgates.begin(), done_subgates.end(), r->subgate) == done_subgates.end()) {
          done_subgates.push_back(r->subgate);
          set_subgate(r->subgate, type);
        }
      }
      gui_update_listvar(gates ? "gate" : "subgate");
      break;
    }
    case plc_pick_kind::kPin:
    case plc_pick_kind::kTerminator: {
      const bool terminators = kind == plc_pick_kind::kTerminator;
      std::set<const term_typ*> done;
      for (term_typ* pin : pins) {
        // The same pin picked twice counts once, for the same reason as with gates.
        if (!done.insert(pin).second) continue;
        if (terminators && !(pin->pin_type & term_pin_type::kTerminator)) continue;
        // Only a pin whose state really changed goes on to the last-component step, and
        // terminators never do.
        if (!set_one_pin(pin, type) || terminators) continue;
        // The component of the last pin picked is the one the placement
        // tools go on with.
        place_typ* c = pin->component();
        // Unselecting a pin clears the last component only if it is this pin's component; one set
        // by another pick stays.
        if (pin->isSelected()) irtu_SetLastPlace(c);
        else if (get_last_component() == c) irtu_SetLastPlace(nullptr);
      }
      break;
    }
    case plc_pick_kind::kLogicalPart:
    case plc_pick_kind::kPhysicalPart:
      select_picked_parts(pins, components, type, kind == plc_pick_kind::kPhysicalPart);
      break;
    case plc_pick_kind::kEquivalentGates:
    case plc_pick_kind::kEquivalentSubgates:
    case plc_pick_kind::kEquivalentPins:
      select_picked_equivalents(pins, type, kind);
      break;
  }
  repaint_view(2);
  return 0;
}

// Gives the select mode for a word, or -1. Case is ignored and only the leading letters count, so
// "Gates" gives 90, "subg" 89 and "pins" 88, while "gat" is too short and gives -1. The word must
// not be null.
int plc_swap_select_mode_of(const char* word) {
  static const struct {
    const char* name;
    size_t letters;
    int mode;
  } kEquivalents[] = {{"gate", 4, 90}, {"subgate", 4, 89}, {"pin", 3, 88}};
  for (const auto& e : kEquivalents)
    if (strncasecmp(word, e.name, e.letters) == 0) return e.mode;
  return -1;
}

// Returns 1 for an unknown word and leaves the current select mode in force.
int plc_set_swap_select_mode(const char* word) {
  const int mode = plc_swap_select_mode_of(word);
  if (mode < 0) return 1;
  set_select_mode(mode);
  return 0;
}
