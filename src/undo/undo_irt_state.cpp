// The undoable setters of the interactive routing state and their record
// types: fields of the current edit state, the chain of edit states, the
// options of interactive routing, bus editing, rulers and pull-tight.
#include <algorithm>
#include <cstdio>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "database/interactive/irt_state.h"
#include "runtime/assertions.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"
#include "selection/user_mode.h"
#include "undo/command_brackets.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Changes the interactive routing state in a way that can be undone. A setter puts the old value
// in a record and stores the new one; the record's undo operation calls that setter, or its
// opposite, with the old value, so the way back can be recorded too. Fields of an edit state are
// mostly reached through irt_state_p, which must therefore point at the right state first, while
// options, bus data and the ends of the chain live in irt_globals() or tables of their own.
// register_irt_state_undo_types ties the record codes to their printers and undo operations.
struct irt_rec_byte {
  uint32_t type;
  uint8_t value, pad[3];
};
// Two signed words whose meaning depends on the record code: a position, a width and its source,
// or a wire id and a flag. An id kept here is cast back to unsigned before it is looked up.
struct rec_two {
  uint32_t type;
  int32_t a, b;
};
// Holds clearance, colour and pattern in the order in which irt_set_drag_attr takes them.
struct rec_three {
  uint32_t type;
  int32_t a, b, c;
};
// The three values that irt_set_state_ptr changes together. The state is an id, 0 when no state
// was current.
struct rec_state_ptr {
  uint32_t type;
  uint32_t state;
  int32_t position;
  uint8_t set_rules, pad[3];
};
// The layer pair takes one byte each, the width in which the global state stores it.
struct rec_layers {
  uint32_t type;
  uint8_t z1, z2, pad[2];
};
// Everything insert_ruler needs to build the ruler again under its old identity. The drawing
// function is kept as a plain address.
struct rec_ruler {
  uint32_t type;
  int32_t id;
  uint8_t hidden, pad[3];
  int32_t x1, y1, x2, y2;
  ruler_draw_fn draw;
};
struct rec_ruler_state {
  uint32_t type;
  uint8_t seen, pad[3];
  int32_t x1, y1, x2, y2;
};
struct rec_box {
  uint32_t type;
  int32_t x1, y1, x2, y2;
};

irt_global_state& G() { return irt_globals(); }
// Null while no edit state is current, so the field setters test it before they record or store.
irt_edit_state* S() { return irt_state_p; }

// When undo_reserve grants no record this does nothing, and the caller goes on to store its value
// all the same.
void record_word(int code, uint32_t value) {
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = value;
}
// Null is recorded as id 0, which undo_object turns back into null.
void record_ref(int code, const void* object) { record_word(code, object ? uid(object) : 0); }
// Reduces the value to 0 or 1, so it suits flags but not small numbers; irt_set_state_layer fills
// its record itself for that reason.
void record_byte(int code, bool value) {
  if (auto* r = undo_reserve<irt_rec_byte>(code, 8)) r->value = value ? 1 : 0;
}
void record_two(int code, int32_t a, int32_t b) {
  if (auto* r = undo_reserve<rec_two>(code, 16)) r->a = a, r->b = b;
}

// The readers that undo operations and printers use must match the recorder: word_of, int_of and
// object_of for record_word and record_ref, byte_of for record_byte.
uint32_t word_of(const void* r) { return static_cast<const undo_rec_id*>(r)->id; }
// Undoes the cast made when recording: an old width of -1 kept as 4294967295 would read as -1
// again.
int32_t int_of(const void* r) { return static_cast<int32_t>(word_of(r)); }
template <typename T>
T* object_of(const void* r) {
  return undo_object<T>(word_of(r));
}
bool byte_of(const void* r) { return static_cast<const irt_rec_byte*>(r)->value != 0; }

const char* on_off(bool on) { return on ? "on" : "off"; }
const char* upper_tf(bool on) { return on ? "TRUE" : "FALSE"; }
void irt_publish(const char* name, bool on) { gui_set_variable(name, on_off(on), nullptr, 2); }

// A pointer field of the current state: records the old value, stores.
template <typename T>
bool set_ref(int code, T* irt_edit_state::*field, T* value) {
  irt_edit_state* s = S();
  // With no current state, or with the value already there, nothing is recorded. The false answer
  // lets callers skip refreshes and derived fields.
  if (!s || s->*field == value) return false;
  // The old pointer goes on record before the store below overwrites it.
  record_ref(code, s->*field);
  s->*field = value;
  return true;
}
// The integer form of set_ref. The value has to fit a 32-bit word, since that is all the record
// keeps.
template <typename T>
bool set_int(int code, T irt_edit_state::*field, T value) {
  irt_edit_state* s = S();
  if (!s || s->*field == value) return false;
  record_word(code, static_cast<uint32_t>(s->*field));
  s->*field = value;
  return true;
}
bool set_flag(int code, bool irt_edit_state::*field, bool value) {
  irt_edit_state* s = S();
  if (!s || s->*field == value) return false;
  record_byte(code, s->*field);
  s->*field = value;
  return true;
}
// Works on the global state, so it needs no current edit state. True means that the value changed,
// which callers use to decide whether to refresh or publish.
template <typename T>
bool set_global(int code, T irt_global_state::*field, T value) {
  if (G().*field == value) return false;
  // The field's type picks the record's shape, so the registered undo operation has to agree:
  // byte_of for a bool field, int_of for the others. Turning a flag into an int means changing its
  // registration as well.
  if constexpr (std::is_same_v<T, bool>) record_byte(code, G().*field);
  else record_word(code, static_cast<uint32_t>(G().*field));
  G().*field = value;
  return true;
}

// Indexed by the via pattern number, so the order counts: pattern 3 is "stagger".
const char* const kViaPatternNames[] = {"perp", "diag_1", "diag_2", "stagger", "out_taper", "in_taper", "para_1", "para_2"};

}  // namespace

// -- fields of the current edit state -------------------------------------------------------

void irt_set_pick_shape(shape_typ* shape) { set_ref(UT_UnStateSetPickShape, &irt_edit_state::pick_shape, shape); }
void irt_set_pick_place(place_typ* c) { set_ref(UT_UnStateSetPickPlace, &irt_edit_state::pick_place, c); }

// The refresh follows a real change and is skipped when the same wire is set again.
void irt_set_pick_extend_wire(wire_typ* wire) {
  if (set_ref(UT_UnStateSetPickExtendWire, &irt_edit_state::pick_extend_wire, wire)) irt_refresh(IRT_REFRESH_PICK);
}

// Also keeps pick_net in step with the wire. The net is derived and not recorded: undoing sets the
// old wire, and the net follows from it.
void irt_set_pick_wire(wire_typ* wire, bool unhighlight) {
  irt_edit_state* s = S();
  if (!s || s->pick_wire == wire) return;
  // Has a record of its own because the unhighlight flag must come back along with the wire, which
  // set_ref could not hold.
  if (auto* r = undo_reserve<rec_two>(UT_UnStateSetPickWire, 16)) {
    r->a = static_cast<int32_t>(s->pick_wire ? uid(s->pick_wire) : 0);
    r->b = unhighlight ? 1 : 0;
  }
  s->pick_wire = wire;
  if (wire) {
    s->pick_net = wire->net();
  } else {
    // The highlight goes off before pick_net is cleared, since the call needs the net.
    // irt_set_hl_net records that change by itself.
    if (unhighlight && s->pick_net) irt_set_hl_net(s->pick_net, false, true);
    s->pick_net = nullptr;
  }
}

void irt_exchange_pick_extend_wire() {
  irt_edit_state* s = S();
  if (!s || s->pick_wire == s->pick_extend_wire) return;
  // Swapping twice gives the first arrangement back, so the record needs no data and its undo
  // operation is this function again.
  undo_reserve<undo_rec_none>(UT_UnStateExchangePickExtendWire, 8);
  std::swap(s->pick_wire, s->pick_extend_wire);
  irt_refresh(IRT_REFRESH_PICK);
}

void irt_set_pick_term(term_typ* term) {
  // S() cannot be null here, because set_ref answers true only when there is a current state. The
  // net is derived from the terminal, as irt_set_pick_wire derives it from the wire.
  if (set_ref(UT_UnStateSetPickTerm, &irt_edit_state::pick_term, term)) S()->pick_net = term ? term->net() : nullptr;
}
void irt_set_actual_pick_term(term_typ* term) {
  set_ref(UT_UnStateSetActualPickTerm, &irt_edit_state::actual_pick_term, term);
}
void irt_set_pick_term_was_via(bool flag) {
  set_flag(UT_UnStateSetPickTermWasVia, &irt_edit_state::pick_term_was_via, flag);
}
// Sets the picked and the actually picked terminal to the same one, with up to three records. A
// null terminal clears both and makes the via flag false.
void irt_pick_term(term_typ* term) {
  irt_set_pick_term(term);
  irt_set_actual_pick_term(term);
  irt_set_pick_term_was_via(term && term->isVia());
}

// With move set, the position follows the terminal, or goes to 0,0 for null, even if the terminal
// itself did not change. Undo passes false, because the position has a record of its own.
void irt_set_current_term(term_typ* term, bool move) {
  if (!S()) return;
  set_ref(UT_UnStateSetCurrentTerm, &irt_edit_state::current_term, term);
  if (move) irt_set_cur_xy(term ? term->x : 0, term ? term->y : 0);
}

void irt_set_draw_wire(wire_typ* w) { set_ref(UT_UnStateSetDrawWire, &irt_edit_state::draw_wire, w); }
void irt_set_guide_wire(wire_typ* w) { set_ref(UT_UnStateSetGuideWire, &irt_edit_state::guide_wire, w); }
void irt_set_template_wire(wire_typ* w) { set_ref(UT_UnStateSetTemplateWire, &irt_edit_state::template_wire, w); }
void irt_set_guide_was_picked(bool flag) {
  set_flag(UT_UnStateSetGuideWasPicked, &irt_edit_state::guide_was_picked, flag);
}
void irt_set_via_site_radius(int32_t r) { set_int(UT_UnStateSetViaSiteRadius, &irt_edit_state::via_site_radius, r); }

void irt_set_cur_xy(int32_t x, int32_t y) {
  irt_edit_state* s = S();
  if (!s) return;
  // No comparison with the old position: a call with the same coordinates still makes a record,
  // unlike the setters built on set_int.
  record_two(UT_UnStateSetCurXY, s->cur_x, s->cur_y);
  s->cur_x = x, s->cur_y = y;
}

void irt_set_edit_width(int32_t width, int32_t source) {
  irt_edit_state* s = S();
  if (!s) return;
  // Width and source share a record so that they come back as a pair. Going from -1,0 to 200,1
  // records -1,0.
  record_two(UT_UnStateSetEditWidth, s->edit_width, s->edit_width_source);
  s->edit_width = width, s->edit_width_source = source;
}

void irt_set_spacing(int32_t v) { set_int(UT_UnStateSetSpacing, &irt_edit_state::spacing, v); }
void irt_set_state_index(int32_t v) { set_int(UT_UnStateSetIndex, &irt_edit_state::index, v); }
void irt_set_state_layer(int layer) {
  irt_edit_state* s = S();
  if (!s || s->layer == static_cast<uint8_t>(layer)) return;
  // The layer number itself is kept here; through record_byte layer 3 would come back as 1.
  if (auto* r = undo_reserve<irt_rec_byte>(UT_UnStateSetLayer, 8)) r->value = s->layer;
  s->layer = static_cast<uint8_t>(layer);
}
void irt_set_wire_status(uint32_t v) { set_int(UT_UnStateSetWireStatus, &irt_edit_state::wire_status, v); }

void irtu_set_last_cursor(int32_t, int32_t) { out_printf("# irtu_set_last_cursor() called\n"); }

// -- the chain -------------------------------------------------------------------------------

irt_edit_state* irt_new_edit_state(uint32_t id) {
  irt_edit_state* s = irt_alloc_state();
  // A non-zero id is that of a state deleted earlier. Binding it to the new state lets the older
  // records that name the id find this one. With 0 a fresh id is made.
  const uint32_t bound = ptr_to_undo_id(s, id, nullptr);
  record_word(UT_UnStateCreateEditState, bound);
  // The same status and width that irt_reset_state leaves behind. They are stored without records,
  // since undoing the creation frees the whole state.
  s->wire_status = 1;
  s->edit_width = -1;
  return s;
}

void irt_reset_state(irt_edit_state* state, uint32_t id) {
  if (!state) return;
  // The setters below work on the current state, so the state being reset has to become current
  // for a while; these three values bring the former one back.
  irt_edit_state* const old = irt_state_p;
  const int32_t old_pos = irt_state_pos;
  const bool old_rules = irt_state_set_rules;
  irt_set_state_ptr(state, -1, false);
  // Unlinks the state from its successor. Its predecessor is not touched, so the caller has to
  // deal with the link that leads to this state.
  irt_set_next_state(state, nullptr);
  irt_set_pick_extend_wire(nullptr);
  // Passing false leaves the net's highlight as it is; only the wire and the net derived from it
  // are cleared.
  irt_set_pick_wire(nullptr, false);
  irt_set_pick_term(nullptr);
  irt_set_actual_pick_term(nullptr);
  irt_set_guide_wire(nullptr);
  irt_set_template_wire(nullptr);
  irt_set_draw_wire(nullptr);
  irt_set_pick_shape(nullptr);
  // The true also takes the position back to 0,0, with its own record.
  irt_set_current_term(nullptr, true);
  irt_set_pick_place(nullptr);
  irt_set_wire_status(1);
  irt_set_guide_was_picked(false);
  irt_set_pick_term_was_via(false);
  irt_set_via_site_radius(0);
  irt_set_edit_width(-1, 0);
  irt_set_spacing(0);
  irt_set_state_index(0);
  irt_set_state_layer(0);
  // The mouse pick must not go on pointing at a state that is about to be freed.
  if (G().mouse_pick == state) irt_set_mouse_pick(nullptr);
  // If the state was current itself, nothing becomes current instead of it.
  if (old == state) irt_set_state_ptr(nullptr, -1, false);
  else irt_set_state_ptr(old, old_pos, old_rules);
  // This record comes after those of the fields. As the newest is undone first, undo makes the
  // state again under its id and the earlier records then fill it.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnStateDeleteEditState, 8)) {
    r->id = retire_undo_id(state, id);
  } else {
    // Without a record no one will ask for the id again, so the binding is dropped, both by the id
    // given and by the address.
    if (id) forget_undo_id(id);
    undo_object_freed(state);
  }
  // Comes last, because the setters and the id functions above still need the state or its
  // address.
  irt_free_state(state);
}

void irt_discard_edit_states() {
  // The head of the chain is taken before the next line clears the global that holds it.
  irt_edit_state* s = irt_globals().edit_state;
  // The globals that point into the chain are cleared before any state is freed, so none of them
  // is left with the address of a freed state.
  irt_set_edit_state(nullptr);
  irt_set_mouse_pick(nullptr);
  irt_set_first_last_states(nullptr, nullptr);
  irt_set_num_bus_wires(0);
  irt_set_state_ptr(nullptr, -1, false);
  while (s) {
    // The link is read first, since irt_reset_state clears it and frees the state.
    irt_edit_state* next = s->next;
    irt_reset_state(s, 0);
    s = next;
  }
}

void irt_set_edit_state(irt_edit_state* s) {
  // Recorded without a comparison, so setting the same state again still makes a record.
  record_ref(UT_UnStateSetEditState, G().edit_state);
  G().edit_state = s;
}

void irt_set_mouse_pick(irt_edit_state* s) {
  record_ref(UT_UnStateSetMousePick, G().mouse_pick);
  G().mouse_pick = s;
}

// Takes the state as an argument instead of using the current one, so links anywhere in the chain
// can be changed.
void irt_set_next_state(irt_edit_state* state, irt_edit_state* next) {
  if (!state) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnStateSetNextState, 16))
    r->id = uid(state), r->value = state->next ? uid(state->next) : 0;
  state->next = next;
}

void irt_set_first_last_states(irt_edit_state* first, irt_edit_state* last) {
  // Both ends go in one record, made when either of them differs. An empty chain is recorded as 0
  // and 0.
  if (G().first == first && G().last == last) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnStateSetFirstLastStates, 16))
    r->id = G().first ? uid(G().first) : 0, r->value = G().last ? uid(G().last) : 0;
  G().first = first, G().last = last;
}

void irt_set_state_ptr(irt_edit_state* state, int32_t position, bool set_rules) {
  // Cleared first and then worked out from the new state: the net of its picked terminal, else
  // that of its picked wire, else null.
  command_net = nullptr;
  // A change of position or of the rules flag alone is enough for a record and a rules refresh.
  if (state != irt_state_p || position != irt_state_pos || set_rules != irt_state_set_rules) {
    if (auto* r = undo_reserve<rec_state_ptr>(UT_UnStateSetIrtStatePtr, 16)) {
      r->state = irt_state_p ? uid(irt_state_p) : 0;
      r->position = irt_state_pos;
      r->set_rules = irt_state_set_rules ? 1 : 0;
    }
    irt_state_p = state, irt_state_pos = position, irt_state_set_rules = set_rules;
    if (state) {
      if (state->pick_term) command_net = state->pick_term->net();
      else if (state->pick_wire) command_net = state->pick_wire->net();
    }
    irt_refresh(IRT_REFRESH_STATE_RULES);
  } else if (state) {
    // Nothing to record, but the picks inside the same state may have changed since the last call,
    // so its net is worked out again.
    command_net = state->pick_term ? state->pick_term->net() : state->pick_wire ? state->pick_wire->net() : nullptr;
  }
  irt_refresh(IRT_REFRESH_EDIT_POSITION);
}

// -- options ----------------------------------------------------------------------------------

int irt_single_visible_layer() {
  // Zero means none or more than one: with layer 3 alone visible the answer is 3, with 2 and 3
  // visible it is 0. The loop stops at the second visible layer.
  int only = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!layer_visible(layer_record(z))) continue;
    if (only) return 0;
    only = z;
  }
  return only;
}

void irt_set_current_layer(int z1, int z2, bool quiet) {
  layer_typ* const to = layer_record(z1);
  if (G().z1 == z1 && G().z2 == z2) {
    // The pair is unchanged, but its layer may have been hidden meanwhile. It is shown again with
    // no undo record made here.
    if (layer_visible(to)) return;
    set_layer_view_toggle(to, true);
    if (!quiet) redraw_for_layer_change(false);
    return;
  }
  // With one layer on view the view follows the routing layer; with more,
  // the routing layer is only added to them.
  int only = irt_single_visible_layer();
  bool switched = false;
  // If the layer on view is already the wanted one, there is nothing to switch off. Going from
  // layer 2 alone to a hidden layer 5 hides 2, shows 5 and sets switched; with 2 and 3 on view, 5
  // is just added.
  if (only == z1) only = 0;
  else if (only && !layer_visible(to)) set_layer_view_toggle(layer_record(only), false), switched = true;
  set_layer_view_toggle(to, true);
  // Holds the layer pair but not the layers' visibility. Undo runs this function with the old
  // pair, which adjusts the view by the same rules.
  if (auto* r = undo_reserve<rec_layers>(UT_UnStateSetZ1Z2, 8)) r->z1 = G().z1, r->z2 = G().z2;
  G().z1 = static_cast<uint8_t>(z1), G().z2 = static_cast<uint8_t>(z2);
  irt_update_width_display();
  irt_refresh(IRT_REFRESH_LAYER_PAIR);
  if (quiet) return;
  // A layer has gone from the view, so the whole of it is repainted; otherwise the lighter redraw
  // is used.
  if (switched) repaint_whole_view();
  else redraw_for_layer_change(false);
}

// Stand-in until the active-layer panel's drag attributes carry a width:
// only the layer is shown, not the width a new wire there takes.
void irt_update_width_display() { set_pencil_layer_var(G().z1); }

void irt_set_hl_net(net_typ* net, bool on, bool redraw) {
  if (!net) return;
  const bool was = (net->flags2 & net_flags::kIrtHighlight) != 0;
  // Made before the early return below, so a call that changes nothing is recorded too. The value
  // is the old highlight, 1 or 0.
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnStateSetHlNet, 16)) r->id = uid(net), r->value = was ? 1 : 0;
  // A net with the partial highlight bit is handled again even if its full highlight already
  // matches.
  if (was == on && !(net->flags2 & net_flags::kIrtHighlightPartial)) return;
  if (redraw && on) draw_net_guides(net, true);
  // Changes the highlight bit and leaves the net's other flags alone. irtu_draw_net comes after
  // it, so the net is drawn with its new state.
  net->flags2 = on ? (net->flags2 | net_flags::kIrtHighlight) : (net->flags2 & ~net_flags::kIrtHighlight);
  irtu_draw_net(net);
  if (redraw && !on) skip_dense_net_drawing(net);
}

void irt_set_snap_angle(int angle) {
  // The default goes in before the old value is taken: set later, by the
  // first routing command, it would put itself back over this angle, and an
  // undo would restore the value from before the default rather than it.
  irt_init_snap_angle();
  // The angle is not compared with the old one, so setting the same angle again still records and
  // refreshes.
  record_word(UT_UnStateSetSnapAngle, static_cast<uint32_t>(G().snap_angle));
  G().snap_angle = angle;
  irt_refresh(IRT_REFRESH_SNAP);
}

void irt_set_route_mode(int mode) {
  if (set_global(UT_UnStateSetRouteMode, &irt_global_state::br_mode, mode)) irt_refresh(IRT_REFRESH_ROUTE_MODE);
}

void irt_set_route_type(int type) {
  // An unchanged type ends here, so the variables below are written only on a change.
  if (!set_global(UT_UnStateSetRouteType, &irt_global_state::route_type, type)) return;
  // The three variables act as one choice: type 1 puts edit_type_two on and the other two off. A
  // type outside 0 to 2 puts them all off.
  irt_publish("edit_type_one", type == 0);
  irt_publish("edit_type_two", type == 1);
  irt_publish("edit_type_auto", type == 2);
}

void irt_set_seg_style(int style) {
  if (set_global(UT_UnStateSetSegStyle, &irt_global_state::seg_style, style))
    gui_set_variable("edit_seg_style", style ? "diag_vert" : "orth_hori", nullptr, 2);
}

// Defines a setter for a bool field of the global state. As set_global makes a byte record for
// such a field, each code used below is registered with irt_rec_byte. The variable is published
// only when the flag changes, and undo updates it too, because it goes through the same setter.
#define KV_FLAG_SETTER(NAME, CODE, FIELD, VARIABLE) \
  void NAME(bool flag) {                             \
    if (set_global(CODE, &irt_global_state::FIELD, flag)) irt_publish(VARIABLE, flag); \
  }
KV_FLAG_SETTER(irt_set_auto_via, UT_UnStateSetAutoVia, auto_via, "irt_auto_via")
KV_FLAG_SETTER(irt_set_use_layer_dir, UT_UnStateSetUseLayerDir, use_layer_dir, "irt_use_layer_dir")
KV_FLAG_SETTER(irt_set_multi_connect, UT_UnStateSetMultiConnect, multi_connect, "irt_multiPinConnect")
KV_FLAG_SETTER(irt_set_auto_shield, UT_UnStateSetAutoShield, auto_shield, "edit_auto_shield")
KV_FLAG_SETTER(irt_set_auto_adjust_length, UT_UnStateSetAutoAdjustLength, auto_adjust_length,
               "edit_auto_adjust_length")
KV_FLAG_SETTER(irt_set_allow_floating_net, UT_UnStateSetAllowFloatingNet, allow_floating_net,
               "irt_allow_floating_net")
KV_FLAG_SETTER(irt_set_allow_tandem, UT_UnStateSetAllowTandem, allow_tandem, "irt_enable_tandem")
KV_FLAG_SETTER(irt_set_gather_wires, UT_UnStateSetGatherWires, gather_wires, "irt_gather_wires_status")
KV_FLAG_SETTER(irt_set_bus_via_search, UT_UnStateSetBusViaSearch, bus_via_search, "bus_via_search")
#undef KV_FLAG_SETTER

void irt_set_shield_required(bool flag) { set_global(UT_UnSetShieldRequired, &irt_global_state::shield_required, flag); }

const char* irt_via_pattern_name(int pattern) {
  // The check keeps the index inside the table of eight names: 7 gives "para_2", while -1 and 8
  // give an empty text.
  return pattern >= 0 && pattern < static_cast<int>(std::size(kViaPatternNames)) ? kViaPatternNames[pattern] : "";
}

// The name goes to the GUI variable, whereas the record keeps the number, which is what undo
// passes back in.
void irt_set_via_pattern(int pattern) {
  if (!set_global(UT_UnStateSetViaPattern, &irt_global_state::via_pattern, pattern)) return;
  gui_set_variable("irt_via_pattern", irt_via_pattern_name(pattern), nullptr, 2);
  irt_refresh(IRT_REFRESH_VIA_PATTERN);
}

void irt_set_drag_attr(int32_t clearance, int32_t colour, int32_t pattern) {
  // Recorded on each call, with no comparison; the three old values come back together.
  if (auto* r = undo_reserve<rec_three>(UT_UnStateSetDragAttr, 16))
    r->a = G().drag_clearance, r->b = G().drag_colour, r->c = G().drag_pattern;
  G().drag_clearance = clearance, G().drag_colour = colour, G().drag_pattern = pattern;
}

// -- bus editing ---------------------------------------------------------------------------------

void irt_set_num_bus_wires(int32_t n) { set_global(UT_UnStateSetNumBusWires, &irt_global_state::num_bus_wires, n); }

void irt_set_global_deltas(int32_t dx, int32_t dy) {
  // Both must match to skip the change. A new dx with the same dy records the old pair.
  if (G().dx == dx && G().dy == dy) return;
  record_two(UT_UnStateSetGlobalDeltas, G().dx, G().dy);
  G().dx = dx, G().dy = dy;
}

void alloc_bus_data(int32_t n) {
  // Taking a negative count as 0 also keeps the cast to size_t below from becoming a huge size.
  if (n < 0) n = 0;
  // Replaces any former contents with default slots, so the arrays start clean at exactly n
  // entries.
  bus_arrays().assign(static_cast<size_t>(n), bus_wire_slot{});
  set_bus_arrays_allocated(true);
  // Holds the corrected count, which undo passes to free_bus_data.
  record_word(UT_UnStateCreateBusData, static_cast<uint32_t>(n));
}

void free_bus_data(int32_t n) {
  // Without allocated arrays there is nothing to free and no record is made, so undo will not
  // allocate arrays that were not there.
  if (!bus_arrays_allocated() || n == 0) return;
  // The count comes from the caller and is what undo hands to alloc_bus_data. The slots' contents
  // are not part of the record.
  record_word(UT_UnStateDeleteBusData, static_cast<uint32_t>(n));
  bus_arrays().clear();
  set_bus_arrays_allocated(false);
}

void reverse_bus_data() {
  // Reversing is its own opposite, so the record carries nothing but its code.
  undo_reserve<undo_rec_none>(UT_UnStateReverseBusData, 8);
  std::reverse(bus_arrays().begin(), bus_arrays().end());
}

void set_bus_cut_status(int32_t status) {
  set_global(UT_UnStateSetBusCutStatus, &irt_global_state::bus_cut_status, status);
}

void set_selecting_bus_target(bool flag) {
  // The GUI variable shows whether the start of a bus is being chosen and is written only on a
  // change.
  if (set_global(UT_UnStateSetSelectingBusTarget, &irt_global_state::selecting_bus_target, flag))
    irt_publish("irt_in_start_bus_mode", flag);
}

namespace {
// The global deltas have records of their own: undoing an orientation does
// not set them again, or it would overwrite the deltas their own records
// have just restored.
void set_orientation(int32_t orientation, bool set_deltas) {
  // An unchanged orientation returns before the deltas too, so deltas set separately since then
  // stay as they are.
  if (!set_global(UT_UnStateSetBusCursorOrientation, &irt_global_state::bus_cursor_orientation, orientation)) return;
  // Orientations 1 to 4 each have a fixed step: 2, for example, gives dx 1 and dy -1. Orientation
  // 0 and other values leave the deltas alone.
  if (set_deltas) switch (orientation) {
    case 1: irt_set_global_deltas(1, 0); break;
    case 2: irt_set_global_deltas(1, -1); break;
    case 3: irt_set_global_deltas(0, 1); break;
    case 4: irt_set_global_deltas(1, 1); break;
    default: break;
  }
  // Orientation 0 is the automatic one, so the variable is on for it and off for the rest.
  irt_publish("irt_auto_cursor_mode", orientation == 0);
}
}  // namespace

// The entry for ordinary changes, which sets the deltas as well; the undo operation calls
// set_orientation with false instead.
void set_bus_cursor_orientation(int32_t orientation) { set_orientation(orientation, true); }

void irt_set_bus_control(int32_t control) {
  if (set_global(UT_UnStateSetBusControl, &irt_global_state::bus_control, control))
    irt_refresh(IRT_REFRESH_BUS_CONTROL);
}

void irt_set_bus_pitch(int32_t kind, int32_t other) {
  // Kind and clearance are compared and recorded as a pair, so a new clearance under the same kind
  // is still a change.
  if (G().bus_pitch_to_use == kind && G().bus_pitch_other_clr == other) return;
  record_two(UT_UnStateSetBusPitch, G().bus_pitch_to_use, G().bus_pitch_other_clr);
  G().bus_pitch_to_use = kind, G().bus_pitch_other_clr = other;
  irt_refresh(IRT_REFRESH_BUS_PITCH);
}

void irt_set_dropped_wires(int32_t n) { set_global(UT_UnStateSetDroppedWires, &irt_global_state::dropped_wires, n); }

void irt_set_bus_override(int32_t kind, int32_t clearance) {
  // As with the pitch, a change of either value records both old ones and refreshes.
  if (G().bus_override == kind && G().override_clr == clearance) return;
  record_two(UT_UnStateSetOverride, G().bus_override, G().override_clr);
  G().bus_override = kind, G().override_clr = clearance;
  irt_refresh(IRT_REFRESH_BUS_OVERRIDE);
}

void set_picked_bus_wire(bool flag) {
  // Recorded even if the flag keeps its value.
  record_byte(UT_UnSetPickedBusWire, G().picked_bus_wire);
  G().picked_bus_wire = flag;
}

// -- rulers and pull-tight ---------------------------------------------------------------------

namespace {
// Identities of rulers start at 100.
int32_t next_ruler_id = 100;

// Must run while the ruler still exists, since all its fields are copied here.
void record_deleted_ruler(const ruler_typ& r) {
  if (auto* x = undo_reserve<rec_ruler>(UT_UnDeleteRuler, 32)) {
    x->id = r.id, x->hidden = r.hidden ? 1 : 0;
    x->x1 = r.x1, x->y1 = r.y1, x->x2 = r.x2, x->y2 = r.y2;
    x->draw = r.draw;
  }
}
}  // namespace

ruler_typ* insert_ruler(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool hidden, ruler_draw_fn draw, int32_t id,
                        bool draw_it) {
  auto* r = new ruler_typ;
  // Id 0 asks for the next free number; another id is taken as given, which is how undo brings a
  // ruler back under its old one.
  r->id = id ? id : next_ruler_id;
  // Keeps new numbers above those in use. With 103 next, restoring ruler 100 leaves 103, while
  // inserting id 150 moves it on to 151.
  next_ruler_id = std::max(next_ruler_id, r->id + 1);
  r->hidden = hidden;
  r->x1 = x1, r->y1 = y1, r->x2 = x2, r->y2 = y2;
  r->draw = draw;
  // New rulers go to the front of the list, so a ruler restored by undo may stand elsewhere than
  // before.
  r->next = first_ruler();
  set_first_ruler(r);
  // The id is recorded, not the address, so undo still finds the ruler if it was deleted and built
  // again in between.
  record_word(UT_UnInsertRuler, static_cast<uint32_t>(r->id));
  // A hidden ruler, or one without a drawing function, joins the list without being drawn.
  if (draw_it && !hidden && draw) draw(x1, y1, x2, y2);
  return r;
}

void delete_ruler(int32_t id) {
  ruler_typ* prev = nullptr;
  // Walks the list with prev one step behind; prev stays null when the first ruler matches, and
  // then the head has to move.
  ruler_typ* r = first_ruler();
  while (r && r->id != id) prev = r, r = r->next;
  // An unknown id is reported and changes nothing, so there is no record of it.
  if (!r) {
    report_unexpected_condition("irt_ruler", __LINE__, "ruler not found");
    return;
  }
  // Copied before the ruler is unlinked and deleted.
  record_deleted_ruler(*r);
  if (prev) prev->next = r->next;
  else set_first_ruler(r->next);
  delete r;
}

void set_ruler_state(bool seen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ruler_state_typ& st = ruler_state();
  // The old click flag and line are recorded on each call, even if nothing differs.
  if (auto* r = undo_reserve<rec_ruler_state>(UT_UnSetRulerState, 24))
    r->seen = st.seen_first_click ? 1 : 0, r->x1 = st.x1, r->y1 = st.y1, r->x2 = st.x2, r->y2 = st.y2;
  st.seen_first_click = seen, st.x1 = x1, st.y1 = y1, st.x2 = x2, st.y2 = y2;
  // The ghost line is cleared and built anew from the values just stored, so undoing brings back
  // the ghost that belongs to the old state, or none if no first click had been made.
  ghost_clear(nullptr);
  if (seen) ghost_add_line(x1, y1, x2, y2);
}

void set_pull_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  pull_area_typ& p = pull_area();
  // All four coordinates have to match for the call to be skipped; one that differs records the
  // whole old box.
  if (p.x1 == x1 && p.y1 == y1 && p.x2 == x2 && p.y2 == y2) return;
  if (auto* r = undo_reserve<rec_box>(UT_UnSetPullArea, 24)) r->x1 = p.x1, r->y1 = p.y1, r->x2 = p.x2, r->y2 = p.y2;
  p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
  irt_refresh(IRT_REFRESH_PULL_AREA);
}

void set_pull_state(int32_t state) {
  pull_area_typ& p = pull_area();
  // The same state again makes no record.
  if (p.state == state) return;
  record_word(UT_UnSetPullState, static_cast<uint32_t>(p.state));
  p.state = state;
}

// -- record types ---------------------------------------------------------------------------------

namespace {

// FMT has to be a string literal, since the line end is joined to it by the compiler. Words are
// printed signed, ids included.
#define KV_PRINT_WORD(FMT) [](FILE* f, const void* r) { out_fprintf(f, FMT "\n", int_of(r)); }
#define KV_PRINT_BYTE(FMT) [](FILE* f, const void* r) { out_fprintf(f, FMT "\n", byte_of(r) ? 1 : 0); }
// T and F are the words printed for a set and a clear flag, so each record type keeps its own
// wording.
#define KV_PRINT_BOOL(FMT, T, F) [](FILE* f, const void* r) { out_fprintf(f, FMT "\n", byte_of(r) ? T : F); }
#define KV_PRINT_TWO(FMT)                                          \
  [](FILE* f, const void* r) {                                     \
    auto* x = static_cast<const rec_two*>(r);                      \
    out_fprintf(f, FMT "\n", x->a, x->b);                          \
  }

void print_ruler(FILE* f, const void* r) {
  auto* x = static_cast<const rec_ruler*>(r);
  // Only the low 32 bits of the function's address are printed: 0x7f0012345678 appears as
  // 0x12345678.
  out_fprintf(f, "nId=%d, bHidden=%d, fnDraw=0x%08x, nX1=%d, nY1=%d, nX2=%d, nY2=%d\n", x->id, x->hidden,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(x->draw)), x->x1, x->y1, x->x2, x->y2);
}

const char* snap_name(int code, char* buf, size_t n) {
  switch (code) {
    case 0: return "irtAllAngle";
    case 1: return "irtOrtho";
    case 2: return "irtDiag";
    // Only an unknown code uses the caller's buffer, such as 7 giving "unknown[7]". The answer may
    // point into it, so the buffer must outlive its use.
    default: std::snprintf(buf, n, "unknown[%d]", code); return buf;
  }
}

const char* override_name(int kind) {
  // Any kind other than 1 and 2 is printed as the last name.
  return kind == 1 ? "BusIgnoreOverride" : kind == 2 ? "BusUseOverride" : "BusUseOverrideNextVia";
}

}  // namespace

// Must run before records of these codes are undone or printed. The size and record type given
// here have to agree with the undo_reserve call in the setter, such as 16 and rec_two for the
// picked wire; a change to one needs the same change to the other.
void register_irt_state_undo_types() {
  // Fields of the current edit state.
  KV_UNDO_REGISTER(UT_UnStateSetPickShape, 8, undo_rec_id, KV_PRINT_WORD("old_shape_id=%d"),
                   [](void* r) { irt_set_pick_shape(object_of<shape_typ>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetPickPlace, 8, undo_rec_id, KV_PRINT_WORD("old_place_id=%d"),
                   [](void* r) { irt_set_pick_place(object_of<place_typ>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetPickExtendWire, 8, undo_rec_id, KV_PRINT_WORD("old_wire_id=%d"),
                   [](void* r) { irt_set_pick_extend_wire(object_of<wire_typ>(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetPickWire, 16, rec_two,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_two*>(r);
        out_fprintf(f, "old_wire_id=%d %s\n", x->a, x->b ? "unhilight=TRUE" : "unhilight=FALSE");
      },
      [](void* r) {
        auto* x = static_cast<rec_two*>(r);
        // The id was stored as a signed word and is cast back before the lookup. The old flag goes
        // along, so a null wire also unhighlights the net if the recorded call had asked for it.
        irt_set_pick_wire(undo_object<wire_typ>(static_cast<uint32_t>(x->a)), x->b != 0);
      });
  KV_UNDO_REGISTER(
      UT_UnStateExchangePickExtendWire, 8, undo_rec_none,
      [](FILE* f, const void*) { out_fprintf(f, "Exchange pick and extend wires\n"); },
      [](void*) { irt_exchange_pick_extend_wire(); });
  KV_UNDO_REGISTER(UT_UnStateSetPickTerm, 8, undo_rec_id, KV_PRINT_WORD("old_term_id=%d"),
                   [](void* r) { irt_set_pick_term(object_of<term_typ>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetActualPickTerm, 8, undo_rec_id, KV_PRINT_WORD("old_term_id=%d"),
                   [](void* r) { irt_set_actual_pick_term(object_of<term_typ>(r)); });
  // Passes false so that the position is left to its own record.
  KV_UNDO_REGISTER(UT_UnStateSetCurrentTerm, 8, undo_rec_id, KV_PRINT_WORD("old_term_id=%d"),
                   [](void* r) { irt_set_current_term(object_of<term_typ>(r), false); });
  KV_UNDO_REGISTER(UT_UnStateSetDrawWire, 8, undo_rec_id, KV_PRINT_WORD("old_wire_id=%d"),
                   [](void* r) { irt_set_draw_wire(object_of<wire_typ>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetGuideWire, 8, undo_rec_id, KV_PRINT_WORD("old_wire_id=%d"),
                   [](void* r) { irt_set_guide_wire(object_of<wire_typ>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetTemplateWire, 8, undo_rec_id, KV_PRINT_WORD("wire=%d"),
                   [](void* r) { irt_set_template_wire(object_of<wire_typ>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetGuideWasPicked, 8, irt_rec_byte, KV_PRINT_BYTE("was_picked=%d"),
                   [](void* r) { irt_set_guide_was_picked(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetPickTermWasVia, 8, irt_rec_byte, KV_PRINT_BYTE("was_via=%d"),
                   [](void* r) { irt_set_pick_term_was_via(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetCurXY, 16, rec_two, KV_PRINT_TWO("x=%d, y=%d"), [](void* r) {
    auto* x = static_cast<rec_two*>(r);
    irt_set_cur_xy(x->a, x->b);
  });
  KV_UNDO_REGISTER(UT_UnStateSetLastCursor, 16, rec_two, KV_PRINT_TWO("x=%d, y=%d"), [](void* r) {
    auto* x = static_cast<rec_two*>(r);
    irtu_set_last_cursor(x->a, x->b);
  });
  KV_UNDO_REGISTER(UT_UnStateSetViaSiteRadius, 8, undo_rec_id, KV_PRINT_WORD("via_site_radius=%d"),
                   [](void* r) { irt_set_via_site_radius(int_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetEditWidth, 16, rec_two,
      [](FILE* f, const void* r) { out_fprintf(f, "edit_width=%d\n", static_cast<const rec_two*>(r)->a); },
      [](void* r) {
        auto* x = static_cast<rec_two*>(r);
        irt_set_edit_width(x->a, x->b);
      });
  KV_UNDO_REGISTER(UT_UnStateSetSpacing, 8, undo_rec_id, KV_PRINT_WORD("spacing=%d"),
                   [](void* r) { irt_set_spacing(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetIndex, 8, undo_rec_id, KV_PRINT_WORD("index=%d"),
                   [](void* r) { irt_set_state_index(int_of(r)); });
  // Reads the byte directly, because byte_of would reduce the layer number to true or false.
  KV_UNDO_REGISTER(
      UT_UnStateSetLayer, 8, irt_rec_byte,
      [](FILE* f, const void* r) { out_fprintf(f, "z=%d\n", static_cast<const irt_rec_byte*>(r)->value); },
      [](void* r) { irt_set_state_layer(static_cast<irt_rec_byte*>(r)->value); });
  KV_UNDO_REGISTER(UT_UnStateSetWireStatus, 8, undo_rec_id, KV_PRINT_WORD("wire_status=%d"),
                   [](void* r) { irt_set_wire_status(word_of(r)); });

  // The chain.
  KV_UNDO_REGISTER(UT_UnStateCreateEditState, 8, undo_rec_id, KV_PRINT_WORD("state_id=%d"), [](void* r) {
    // Undoing a creation clears and frees the state. The id is passed along so that the binding
    // can be retired by it.
    irt_reset_state(object_of<irt_edit_state>(r), word_of(r));
  });
  // Makes an empty state under the recorded id; its old fields come back through the records made
  // before the deletion.
  KV_UNDO_REGISTER(UT_UnStateDeleteEditState, 8, undo_rec_id, KV_PRINT_WORD("state_id=%d"),
                   [](void* r) { irt_new_edit_state(word_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetEditState, 8, undo_rec_id, KV_PRINT_WORD("state_id=%d"),
                   [](void* r) { irt_set_edit_state(object_of<irt_edit_state>(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetMousePick, 8, undo_rec_id, KV_PRINT_WORD("pick_id=%d"),
                   [](void* r) { irt_set_mouse_pick(object_of<irt_edit_state>(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetNextState, 16, undo_rec_id2,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const undo_rec_id2*>(r);
        out_fprintf(f, "state_id=%d, next_state_id=%d\n", x->id, x->value);
      },
      [](void* r) {
        auto* x = static_cast<undo_rec_id2*>(r);
        // Id 0 becomes null, so a state that ended the chain ends it again.
        irt_set_next_state(undo_object<irt_edit_state>(x->id), undo_object<irt_edit_state>(x->value));
      });
  KV_UNDO_REGISTER(
      UT_UnStateSetFirstLastStates, 16, undo_rec_id2,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const undo_rec_id2*>(r);
        out_fprintf(f, "first_id=%d, last_id=%d\n", x->id, x->value);
      },
      [](void* r) {
        auto* x = static_cast<undo_rec_id2*>(r);
        irt_set_first_last_states(undo_object<irt_edit_state>(x->id), undo_object<irt_edit_state>(x->value));
      });
  KV_UNDO_REGISTER(
      UT_UnStateSetIrtStatePtr, 16, rec_state_ptr,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_state_ptr*>(r);
        out_fprintf(f, "state_id=%d, pos=%d, set_rules=%d\n", x->state, x->position, x->set_rules);
      },
      [](void* r) {
        auto* x = static_cast<rec_state_ptr*>(r);
        // Also works out command_net anew and refreshes, as a direct call does.
        irt_set_state_ptr(undo_object<irt_edit_state>(x->state), x->position, x->set_rules != 0);
      });

  // Options.
  KV_UNDO_REGISTER(
      UT_UnStateSetZ1Z2, 8, rec_layers,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_layers*>(r);
        out_fprintf(f, "z1=%d, z2=%d\n", x->z1, x->z2);
      },
      [](void* r) {
        auto* x = static_cast<rec_layers*>(r);
        // Not quiet, so the view is redrawn for the layer that comes back.
        irt_set_current_layer(x->z1, x->z2, false);
      });
  KV_UNDO_REGISTER(
      UT_UnStateSetHlNet, 16, undo_rec_id2,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const undo_rec_id2*>(r);
        out_fprintf(f, "pnet_id=%d, ir_hl_net=%d\n", x->id, x->value);
      },
      [](void* r) {
        auto* x = static_cast<undo_rec_id2*>(r);
        // Asks for the redraw, so guides and net are shown to match the restored highlight.
        irt_set_hl_net(undo_object<net_typ>(x->id), x->value != 0, true);
      });
  KV_UNDO_REGISTER(
      UT_UnStateSetSnapAngle, 8, undo_rec_id,
      [](FILE* f, const void* r) {
        char buf[32];
        out_fprintf(f, "snap=%s\n", snap_name(int_of(r), buf, sizeof buf));
      },
      [](void* r) { irt_set_snap_angle(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetRouteMode, 8, undo_rec_id, KV_PRINT_WORD("br_mode=%d"),
                   [](void* r) { irt_set_route_mode(int_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetRouteType, 8, undo_rec_id,
      [](FILE* f, const void* r) {
        const int t = int_of(r);
        out_fprintf(f, "route_type=%s\n", t == 0 ? "OneSeg" : t == 1 ? "TwoSeg" : "AutoSeg");
      },
      [](void* r) { irt_set_route_type(int_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetSegStyle, 8, undo_rec_id,
      [](FILE* f, const void* r) { out_fprintf(f, "seg_style=%s\n", int_of(r) ? "Diag_vert" : "Orth_hori"); },
      [](void* r) { irt_set_seg_style(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetAutoVia, 8, irt_rec_byte, KV_PRINT_BOOL("auto_via=%s", "TRUE", "FALSE"),
                   [](void* r) { irt_set_auto_via(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetUseLayerDir, 8, irt_rec_byte, KV_PRINT_BOOL("use_layer_dir=%s", "TRUE", "FALSE"),
                   [](void* r) { irt_set_use_layer_dir(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetMultiConnect, 8, irt_rec_byte, KV_PRINT_BOOL("multi_connect=%s", "TRUE", "FALSE"),
                   [](void* r) { irt_set_multi_connect(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetAutoShield, 8, irt_rec_byte, KV_PRINT_BOOL("autoShield=%s", "on", "off"),
                   [](void* r) { irt_set_auto_shield(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetAutoAdjustLength, 8, irt_rec_byte, KV_PRINT_BOOL("autoAdjustLength=%s", "on", "off"),
                   [](void* r) { irt_set_auto_adjust_length(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetAllowFloatingNet, 8, irt_rec_byte,
                   KV_PRINT_BOOL("allow_floating_net=%s", "TRUE", "FALSE"),
                   [](void* r) { irt_set_allow_floating_net(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetAllowTandem, 8, irt_rec_byte, KV_PRINT_BYTE("allow_tandem=%d"),
                   [](void* r) { irt_set_allow_tandem(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnSetShieldRequired, 8, irt_rec_byte, KV_PRINT_BOOL("shieldRequired=%s", "on", "off"),
                   [](void* r) { irt_set_shield_required(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetViaPattern, 8, undo_rec_id, KV_PRINT_WORD("via_pttn=%d"),
                   [](void* r) { irt_set_via_pattern(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetUserMode, 8, undo_rec_id, KV_PRINT_WORD("user_mode=%d"),
                   [](void* r) { switch_select_mode(int_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetDragAttr, 16, rec_three,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_three*>(r);
        out_fprintf(f, "clearance=%d, color=%d, pattern=%d\n", x->a, x->b, x->c);
      },
      [](void* r) {
        auto* x = static_cast<rec_three*>(r);
        irt_set_drag_attr(x->a, x->b, x->c);
      });

  // Bus editing.
  KV_UNDO_REGISTER(UT_UnStateSetNumBusWires, 8, undo_rec_id, KV_PRINT_WORD("num_wires=%d"),
                   [](void* r) { irt_set_num_bus_wires(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetGlobalDeltas, 16, rec_two, KV_PRINT_TWO("dx=%d dy=%d"), [](void* r) {
    auto* x = static_cast<rec_two*>(r);
    irt_set_global_deltas(x->a, x->b);
  });
  // Creation and deletion of the bus arrays undo each other, and both records carry the number of
  // wires.
  KV_UNDO_REGISTER(UT_UnStateCreateBusData, 8, undo_rec_id, KV_PRINT_WORD("num_wires=%d"),
                   [](void* r) { free_bus_data(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateDeleteBusData, 8, undo_rec_id, KV_PRINT_WORD("num_wires=%d"),
                   [](void* r) { alloc_bus_data(int_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateReverseBusData, 8, undo_rec_none, [](FILE* f, const void*) { out_fprintf(f, "\n"); },
      [](void*) { reverse_bus_data(); });
  KV_UNDO_REGISTER(UT_UnStateSetBusCutStatus, 8, undo_rec_id, KV_PRINT_WORD("bus_cut_status=%d"),
                   [](void* r) { set_bus_cut_status(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetSelectingBusTarget, 8, irt_rec_byte, KV_PRINT_BYTE("selecting_bus_target=%d"),
                   [](void* r) { set_selecting_bus_target(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetBusCursorOrientation, 8, undo_rec_id, KV_PRINT_WORD("orient=%d"),
                   [](void* r) { set_orientation(int_of(r), false); });
  KV_UNDO_REGISTER(UT_UnStateSetBusControl, 8, undo_rec_id, KV_PRINT_WORD("bus_control=%d"),
                   [](void* r) { irt_set_bus_control(int_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetBusPitch, 16, rec_two, KV_PRINT_TWO("bus_pitch_to_use=%d, other_clr = %d"),
                   [](void* r) {
                     auto* x = static_cast<rec_two*>(r);
                     irt_set_bus_pitch(x->a, x->b);
                   });
  KV_UNDO_REGISTER(UT_UnStateSetGatherWires, 8, irt_rec_byte, KV_PRINT_BYTE("gather_wires=%d"),
                   [](void* r) { irt_set_gather_wires(byte_of(r)); });
  KV_UNDO_REGISTER(UT_UnStateSetDroppedWires, 8, undo_rec_id, KV_PRINT_WORD("dropped_wires=%d"),
                   [](void* r) { irt_set_dropped_wires(int_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnStateSetOverride, 16, rec_two,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_two*>(r);
        out_fprintf(f, "bus_override=%s, override_clr=%d\n", override_name(x->a), x->b);
      },
      [](void* r) {
        auto* x = static_cast<rec_two*>(r);
        irt_set_bus_override(x->a, x->b);
      });
  KV_UNDO_REGISTER(UT_UnStateSetBusViaSearch, 8, irt_rec_byte, KV_PRINT_BYTE("bus_via_search=%d"),
                   [](void* r) { irt_set_bus_via_search(byte_of(r)); });
  KV_UNDO_REGISTER(
      UT_UnSetPickedBusWire, 8, irt_rec_byte,
      [](FILE* f, const void* r) { out_fprintf(f, "saving PickedBusWire %s\n", upper_tf(byte_of(r))); },
      [](void* r) { set_picked_bus_wire(byte_of(r)); });

  // Rulers and pull-tight.
  KV_UNDO_REGISTER(UT_UnInsertRuler, 8, undo_rec_id, KV_PRINT_WORD("nId=%d"),
                   [](void* r) { delete_ruler(int_of(r)); });
  // The recorded id keeps the ruler's identity, and the final true draws it again unless it was
  // hidden.
  KV_UNDO_REGISTER(UT_UnDeleteRuler, 32, rec_ruler, print_ruler, [](void* r) {
    auto* x = static_cast<rec_ruler*>(r);
    insert_ruler(x->x1, x->y1, x->x2, x->y2, x->hidden != 0, x->draw, x->id, true);
  });
  KV_UNDO_REGISTER(
      UT_UnSetRulerState, 24, rec_ruler_state,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_ruler_state*>(r);
        out_fprintf(f, "bSeen1stClick=%d, nX1=%d, nY1=%d, nX2=%d, nY2=%d\n", x->seen, x->x1, x->y1, x->x2, x->y2);
      },
      [](void* r) {
        auto* x = static_cast<rec_ruler_state*>(r);
        // Goes through the setter, so the ghost line is rebuilt together with the state.
        set_ruler_state(x->seen != 0, x->x1, x->y1, x->x2, x->y2);
      });
  KV_UNDO_REGISTER(
      UT_UnSetPullArea, 24, rec_box,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_box*>(r);
        out_fprintf(f, "X1=%d, Y1=%d, X2=%d, Y2=%d\n", x->x1, x->y1, x->x2, x->y2);
      },
      [](void* r) {
        auto* x = static_cast<rec_box*>(r);
        set_pull_area(x->x1, x->y1, x->x2, x->y2);
      });
  KV_UNDO_REGISTER(UT_UnSetPullState, 8, undo_rec_id, KV_PRINT_WORD("pstate=%d"),
                   [](void* r) { set_pull_state(int_of(r)); });
}
