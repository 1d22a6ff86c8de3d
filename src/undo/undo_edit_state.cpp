// Record types of the interactive-edit object, the copy and move modes, the
// move-shape list, the graphics mode with its stack and the layers' enable
// switches, with the setters that record them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "database/layers.h"
#include "database/links.h"
#include "database/term.h"
#include "runtime/display_hooks.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/move_tool.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "undo/edit_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_records.h"

namespace {

// The double starts at offset 8, right after the two 32-bit words, so the struct fills its 16
// bytes without a gap.
struct rec_ie_real {
  uint32_t type;
  uint32_t object;
  double value;
};
// One flag of an interactive-edit object, held as a byte that is 0 or 1; pad rounds the struct up
// to 12 bytes.
struct rec_ie_flag {
  uint32_t type;
  uint32_t object;
  uint8_t flag, pad[3];
};
// The anchor belongs to the state that move_tool() returns, so no object id is kept with it.
struct rec_anchor {
  uint32_t type;
  int32_t ax, ay;
};
// Both coordinates sit in one record with the id of the point, so a single undo step puts the
// whole point back.
struct rec_db_point {
  uint32_t type;
  uint32_t id;
  int32_t x, y;
};
struct rec_byte {
  uint32_t type;
  uint8_t value, pad[3];
};

// Records name the object by id and not by address. The lookup is made when a record is undone,
// and the setters below ignore a null result.
ie_state_typ* ie_object(uint32_t id) { return undo_object<ie_state_typ>(id); }

// The fields of the object by record type.
int32_t ie_state_typ::*int_field(int code) {
  // A code that is not listed lands on mirror_increment. A new integer record type therefore needs
  // its own case here, or its setter and its undo would both work on the wrong field.
  switch (code) {
    case UT_UnSetIEMode: return &ie_state_typ::mode;
    case UT_UnLockDirect: return &ie_state_typ::lock_direction;
    case UT_UnSetIEMirror: return &ie_state_typ::mirror;
    case UT_UnSetIEMirrorDefault: return &ie_state_typ::mirror_default;
    default: return &ie_state_typ::mirror_increment;
  }
}
// As with the integers, a code that is not listed selects the increment, here rotate_increment.
double ie_state_typ::*real_field(int code) {
  switch (code) {
    case UT_UnSetIERotate: return &ie_state_typ::rotate;
    case UT_UnSetIERotateDefault: return &ie_state_typ::rotate_default;
    default: return &ie_state_typ::rotate_increment;
  }
}
// Each code other than UT_UnSetIEDupPolyPending is taken as the wire flag, so a third flag needs a
// real selection here.
bool ie_state_typ::*flag_field(int code) {
  return code == UT_UnSetIEDupPolyPending ? &ie_state_typ::dup_poly_pending : &ie_state_typ::dup_wire_pending;
}

// Serves both the ie_set_ functions and undo_ie_int. The old value is saved before the field is
// overwritten; in the other order undo would give back the new value. As undo comes through here
// too, it leaves a record of the value it replaced, from which redo works. The assignment is made
// even when undo_reserve gives no record, and an unchanged value is still recorded.
void set_ie_int(ie_state_typ* o, int code, int32_t value) {
  if (!o) return;
  if (auto* r = undo_reserve<undo_rec_id2>(code, 16)) r->id = uid(o), r->value = static_cast<uint32_t>(o->*int_field(code));
  o->*int_field(code) = value;
}
// Same steps as set_ie_int for the angle fields. The value is stored as given, without wrapping,
// so undo restores the exact double that was there.
void set_ie_real(ie_state_typ* o, int code, double value) {
  if (!o) return;
  if (auto* r = undo_reserve<rec_ie_real>(code, 16)) r->object = uid(o), r->value = o->*real_field(code);
  o->*real_field(code) = value;
}
void set_ie_flag(ie_state_typ* o, int code, bool value) {
  if (!o) return;
  if (auto* r = undo_reserve<rec_ie_flag>(code, 16)) r->object = uid(o), r->flag = (o->*flag_field(code)) ? 1 : 0;
  o->*flag_field(code) = value;
}

// Turns a mirror word into its code, ignoring case: y is 1, x is 2, and xy is their sum, 3, so
// "XY" gives 3. Null and unknown words give -1, which edit_mirror_command tests for before it
// stores anything.
int mirror_code(const char* word) {
  if (!word) return -1;
  if (strcasecmp(word, "off") == 0) return 0;
  if (strcasecmp(word, "y") == 0) return 1;
  if (strcasecmp(word, "x") == 0) return 2;
  if (strcasecmp(word, "xy") == 0) return 3;
  return -1;
}

// Modes to return to, the newest last. The mode in force is not on the stack; it is in
// undo_graphics_mode.
std::vector<int> graphics_mode_stack;

// A missing layer or one without a name gives an empty string, because print_layer hands the
// result to a %s format, which must not get null.
const char* layer_name_of(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// Mirrors a switch into a GUI variable as text. The setters that call it are also the undo path,
// so the variable follows undo and redo.
void edit_publish(const char* name, bool on) { gui_set_variable(name, on ? "on" : "off", nullptr, 2); }

}  // namespace

// -- the interactive-edit object ---------------------------------------------------------------

void ie_set_mode(int32_t mode) { set_ie_int(&ie_state(), UT_UnSetIEMode, mode); }
void ie_set_lock_direction(int32_t d) { set_ie_int(&ie_state(), UT_UnLockDirect, d); }
// The rotation setters take any angle. Wrapping is done by ie_rotate_by and edit_rotate_command,
// so another caller that wants a normalized angle must wrap it first.
void ie_set_rotate(double v) { set_ie_real(&ie_state(), UT_UnSetIERotate, v); }
void ie_set_rotate_default(double v) { set_ie_real(&ie_state(), UT_UnSetIERotateDefault, v); }
void ie_set_rotate_increment(double v) { set_ie_real(&ie_state(), UT_UnSetIERotateIncrement, v); }
// The mirror setters store the code without a range check; edit_mirror_command passes them only 0
// to 3.
void ie_set_mirror(int32_t v) { set_ie_int(&ie_state(), UT_UnSetIEMirror, v); }
void ie_set_mirror_default(int32_t v) { set_ie_int(&ie_state(), UT_UnSetIEMirrorDefault, v); }
void ie_set_mirror_increment(int32_t v) { set_ie_int(&ie_state(), UT_UnSetIEMirrorIncrement, v); }
void ie_set_dup_poly_pending(bool v) { set_ie_flag(&ie_state(), UT_UnSetIEDupPolyPending, v); }
void ie_set_dup_wire_pending(bool v) { set_ie_flag(&ie_state(), UT_UnSetIEDupWirePending, v); }

// Brings an angle into the range from 0 up to, but not including, 360. fmod keeps the sign of its
// input, so -90 stays -90 and then becomes 270, while 725 becomes 5.
double normalize_degrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360.0, which is outside
  // the range, so it is turned into 0.
  return d >= 360.0 ? 0.0 : d;
}

// Turns the current rotation by the given angle, where 0 stands for the stored increment. With
// rotate at 350 and rotate_increment at 45, a call with 0 gives 395, stored as 35. It starts no
// command of its own, unlike edit_rotate_command.
void ie_rotate_by(double degrees) {
  const ie_state_typ& o = ie_state();
  ie_set_rotate(normalize_degrees(o.rotate + (degrees == 0.0 ? o.rotate_increment : degrees)));
}

int edit_lock_direction_command(int32_t direction) {
  return run_as_undoable_command("edit_lock_direction", [&] { ie_set_lock_direction(direction); });
}

// The first argument picks the target: 1 is the default, 2 the increment, and other values the
// current rotation. The angle is wrapped for all three, so an increment of -90 is stored as 270,
// which turns to the same position.
int edit_rotate_command(int which, double degrees) {
  const double v = normalize_degrees(degrees);
  if (which == 1) return run_as_undoable_command("edit_rotate_default", [&] { ie_set_rotate_default(v); });
  if (which == 2) return run_as_undoable_command("edit_rotate_increment", [&] { ie_set_rotate_increment(v); });
  return run_as_undoable_command("edit_rotate", [&] { ie_set_rotate(v); });
}

// The target is picked as in edit_rotate_command. A bad word is dealt with before a command is
// started: nothing is stored, the word is reported (as an empty text for null) and the result is
// 1.
int edit_mirror_command(int which, const char* word) {
  const int code = mirror_code(word);
  if (code < 0) {
    declare_undo_neutral();
    emit_message("badMirrorOption", word ? word : "");
    return 1;
  }
  if (which == 1) return run_as_undoable_command("edit_mirror_default", [&] { ie_set_mirror_default(code); });
  if (which == 2) return run_as_undoable_command("edit_mirror_increment", [&] { ie_set_mirror_increment(code); });
  return run_as_undoable_command("edit_mirror", [&] { ie_set_mirror(code); });
}

// The undo handler calls this again with the saved pair, so undoing a move is itself recorded. A
// null point is ignored and leaves no record.
void irtu_SetDBPoint(db_point* p, int32_t x, int32_t y) {
  if (!p) return;
  if (auto* r = undo_reserve<rec_db_point>(UT_UnSetDBPoint, 16)) r->id = uid(p), r->x = p->x, r->y = p->y;
  p->x = x, p->y = y;
}

// -- copy and move modes ------------------------------------------------------------------------

void set_edit_copy_mirror(int32_t mirror) {
  edit_copy_state& c = edit_copy();
  // Setting the same value returns before a record is made, so repeated calls add no undo steps
  // that change nothing. The other copy setters do the same.
  if (c.mirror == mirror) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetEditCopyMirror, 8)) r->id = static_cast<uint32_t>(c.mirror);
  c.mirror = mirror;
}

void set_edit_copy_power(bool on) {
  edit_copy_state& c = edit_copy();
  if (c.power == on) return;
  if (auto* r = undo_reserve<rec_byte>(UT_UnSetEditCopyPower, 8)) r->value = c.power ? 1 : 0;
  c.power = on;
  // This comes after the early return, so the GUI variable is written only when the switch really
  // changes.
  edit_publish("copy_power_status", on);
}

void set_pick_copy_mode(int32_t mode) {
  edit_copy_state& c = edit_copy();
  if (c.pick_copy_mode == mode) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetPickCopyMode, 8)) r->id = static_cast<uint32_t>(c.pick_copy_mode);
  c.pick_copy_mode = mode;
  // The variable is a plain switch: on for mode 1 and off for every other mode.
  edit_publish("pick_single_copy_mode", mode == 1);
}

void set_edit_copy_base_term(term_typ* term) {
  edit_copy_state& c = edit_copy();
  if (c.base_term == term) return;
  // A missing base term is written as id 0, so uid is not called on null.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetEditCopyBaseTerm, 8)) r->id = c.base_term ? uid(c.base_term) : 0;
  c.base_term = term;
}

// The record holds the new state and its undo sets the other one, which
// restores the old state only when the state changed: an unchanged state is
// not recorded.
void set_move_cmd_state(int32_t state) {
  // 0 is the pick state and 1 the move state, as the dump text shows. The undo handler swaps just
  // these two and does nothing for other values, so a third state would need a record that holds
  // the old one.
  if (move_tool().cmd_state == state) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnStateSetMoveCmd, 8)) r->id = static_cast<uint32_t>(state);
  move_tool().cmd_state = state;
}

// Unlike the copy setters, this records on every call, even when the anchor stays the same;
// undoing such a record just sets the same pair again.
void set_move_anchor(int32_t ax, int32_t ay) {
  move_tool_state& m = move_tool();
  if (auto* r = undo_reserve<rec_anchor>(UT_UnStateSetAxAy, 16)) r->ax = m.ax, r->ay = m.ay;
  m.ax = ax, m.ay = ay;
}

void set_active_move_mode(int32_t mode) {
  // Published before the comparison, so the GUI variable is written again even when the mode is
  // already in force. Sliding is shown as on in mode 0 only.
  edit_publish("iroute_enableslide", mode == 0);
  move_tool_state& m = move_tool();
  if (m.active_move_mode == mode) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetActiveMoveMode, 8)) r->id = static_cast<uint32_t>(m.active_move_mode);
  m.active_move_mode = mode;
}

// Puts the shape at the head of the list in a new cell, without checking whether it is there
// already. remove_move_shape takes the first match from the head, so undoing an add removes the
// newest cell of that shape. Undoing a removal also comes through here, so the shape returns at
// the head whatever its former place.
void add_move_shape(shape_typ* shape) {
  link_typ* cell = new_link_to(shape);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UndoAddMoveShape, 8)) r->id = shape ? uid(shape) : 0;
  cell->next = move_tool().shapes;
  move_tool().shapes = cell;
}

void remove_move_shape(shape_typ* shape) {
  // p points at the link that leads to the current cell, first the list head and then a next
  // field, so the first cell is unlinked the same way as a later one. A shape that is not on the
  // list leaves no record.
  for (link_typ** p = &move_tool().shapes; *p; p = &(*p)->next) {
    if ((*p)->item != shape) continue;
    if (auto* r = undo_reserve<undo_rec_id>(UT_UndoDeleteMoveShape, 24)) r->id = shape ? uid(shape) : 0;
    link_typ* cell = *p;
    *p = cell->next;
    // The cell is freed only after the link has been moved past it, since its next field is still
    // needed for that. Only the first match goes; a second cell of the same shape stays.
    free_link(cell);
    return;
  }
}

// -- view state --------------------------------------------------------------------------------------

void irtu_SetGraphicsMode(int mode) {
  // Replaces the mode in force and leaves the stack alone, so a later pop still returns to the
  // mode saved by its push.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetGraphicsMode, 8)) r->id = static_cast<uint32_t>(undo_graphics_mode);
  undo_graphics_mode = mode;
}

// The record has no content because the mode to return to is on the stack. With mode 2 in force, a
// push of 3 leaves 2 on the stack; undoing it runs irtu_PopGraphicsMode, which sets 2 again and
// records 3 for redo.
void irtu_PushGraphicsMode(int mode) {
  graphics_mode_stack.push_back(undo_graphics_mode);
  undo_reserve<undo_rec_none>(UT_UnPushGraphicsMode, 8);
  undo_graphics_mode = mode;
}

// The mode being left must go into the record, since the stack does not hold it: undo passes it to
// irtu_PushGraphicsMode, which saves the restored mode again and sets this one. On an empty stack
// nothing changes and nothing is recorded.
void irtu_PopGraphicsMode() {
  if (graphics_mode_stack.empty()) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnPopGraphicsMode, 8)) r->id = static_cast<uint32_t>(undo_graphics_mode);
  undo_graphics_mode = graphics_mode_stack.back();
  graphics_mode_stack.pop_back();
}

int graphics_mode_depth() { return static_cast<int>(graphics_mode_stack.size()); }

// The record holds the layer number, not the former state of the switch. Its undo is
// irtu_DisableLayer for the same layer, and the reverse holds for that function.
void irtu_EnableLayer(int layer) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnEnableLayer, 8)) r->id = static_cast<uint32_t>(layer);
  set_layer_enable_toggle(layer_record(layer), true);
}

void irtu_DisableLayer(int layer) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnDisableLayer, 8)) r->id = static_cast<uint32_t>(layer);
  set_layer_enable_toggle(layer_record(layer), false);
}

// -- record types ----------------------------------------------------------------------------------------

namespace {

// The handlers receive only the record, so the code comes as a template argument; that lets one
// body serve the five integer types.
template <int Code>
void print_ie_int(FILE* f, const void* r) {
  auto* x = static_cast<const undo_rec_id2*>(r);
  const int v = static_cast<int32_t>(x->value);
  switch (Code) {
    case UT_UnSetIEMode: out_fprintf(f, "_ieso_id=%d,_mode=%d\n", x->id, v); break;
    case UT_UnLockDirect: out_fprintf(f, "_ieso_id=%d _lockDirect=%d\n", x->id, v); break;
    case UT_UnSetIEMirror: out_fprintf(f, "_ieso_id=%d _mirror=%d\n", x->id, v); break;
    case UT_UnSetIEMirrorDefault: out_fprintf(f, "_ieso_id=%d _mirrorDef=%d\n", x->id, v); break;
    default: out_fprintf(f, "_ieso_id=%d _mirrorInc=%d\n", x->id, v); break;
  }
}
template <int Code>
void undo_ie_int(void* r) {
  auto* x = static_cast<undo_rec_id2*>(r);
  set_ie_int(ie_object(x->id), Code, static_cast<int32_t>(x->value));
}
// Angles are dumped with their fraction, so that the dump shows what undo
// gives back.
template <int Code>
void print_ie_real(FILE* f, const void* r) {
  auto* x = static_cast<const rec_ie_real*>(r);
  const char* name = Code == UT_UnSetIERotate ? "_rotate" : Code == UT_UnSetIERotateDefault ? "_rotateDef" : "_rotateInc";
  out_fprintf(f, "_ieso_id=%d %s=%g\n", x->object, name, x->value);
}
template <int Code>
void undo_ie_real(void* r) {
  auto* x = static_cast<rec_ie_real*>(r);
  set_ie_real(ie_object(x->object), Code, x->value);
}
template <int Code>
void print_ie_flag(FILE* f, const void* r) {
  auto* x = static_cast<const rec_ie_flag*>(r);
  out_fprintf(f, "_ieso_id=%d %s=%s\n", x->object, Code == UT_UnSetIEDupPolyPending ? "_dupPolyPending" : "_dupWirePending",
              x->flag ? "true" : "false");
}
template <int Code>
void undo_ie_flag(void* r) {
  auto* x = static_cast<rec_ie_flag*>(r);
  set_ie_flag(ie_object(x->object), Code, x->flag != 0);
}

// Reads the single 32-bit value of a record as signed, so a negative number that was cast to
// unsigned for storage comes back as it was.
int32_t word(const void* r) { return static_cast<int32_t>(static_cast<const undo_rec_id*>(r)->id); }

// The record holds no address. The one dumped is looked up by id at the time of the dump and cut
// to its low 32 bits.
void print_move_shape(FILE* f, const void* r) {
  const uint32_t id = static_cast<const undo_rec_id*>(r)->id;
  out_fprintf(f, "pshape_id=%d (0x%08x)\n", id, static_cast<unsigned>(reinterpret_cast<uintptr_t>(undo_id_to_ptr(id))));
}

void print_layer(FILE* f, const void* r) { out_fprintf(f, "z=%d(%s)\n", word(r), layer_name_of(word(r))); }

}  // namespace

// Ties each record code to its size, struct, dump function and undo function. The size agrees with
// the one the setter passes to undo_reserve, so change both together. The undo functions go
// through the recording setters and not straight to the fields; a direct write would leave redo
// without a record.
void register_edit_state_undo_types() {
  KV_UNDO_REGISTER(UT_UnSetIEMode, 16, undo_rec_id2, print_ie_int<UT_UnSetIEMode>, undo_ie_int<UT_UnSetIEMode>);
  KV_UNDO_REGISTER(UT_UnLockDirect, 16, undo_rec_id2, print_ie_int<UT_UnLockDirect>, undo_ie_int<UT_UnLockDirect>);
  KV_UNDO_REGISTER(UT_UnSetIEMirror, 16, undo_rec_id2, print_ie_int<UT_UnSetIEMirror>, undo_ie_int<UT_UnSetIEMirror>);
  KV_UNDO_REGISTER(UT_UnSetIEMirrorDefault, 16, undo_rec_id2, print_ie_int<UT_UnSetIEMirrorDefault>,
                   undo_ie_int<UT_UnSetIEMirrorDefault>);
  KV_UNDO_REGISTER(UT_UnSetIEMirrorIncrement, 16, undo_rec_id2, print_ie_int<UT_UnSetIEMirrorIncrement>,
                   undo_ie_int<UT_UnSetIEMirrorIncrement>);
  KV_UNDO_REGISTER(UT_UnSetIERotate, 16, rec_ie_real, print_ie_real<UT_UnSetIERotate>, undo_ie_real<UT_UnSetIERotate>);
  KV_UNDO_REGISTER(UT_UnSetIERotateDefault, 16, rec_ie_real, print_ie_real<UT_UnSetIERotateDefault>,
                   undo_ie_real<UT_UnSetIERotateDefault>);
  KV_UNDO_REGISTER(UT_UnSetIERotateIncrement, 16, rec_ie_real, print_ie_real<UT_UnSetIERotateIncrement>,
                   undo_ie_real<UT_UnSetIERotateIncrement>);
  KV_UNDO_REGISTER(UT_UnSetIEDupPolyPending, 16, rec_ie_flag, print_ie_flag<UT_UnSetIEDupPolyPending>,
                   undo_ie_flag<UT_UnSetIEDupPolyPending>);
  KV_UNDO_REGISTER(UT_UnSetIEDupWirePending, 16, rec_ie_flag, print_ie_flag<UT_UnSetIEDupWirePending>,
                   undo_ie_flag<UT_UnSetIEDupWirePending>);

  KV_UNDO_REGISTER(
      UT_UnSetDBPoint, 16, rec_db_point,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_db_point*>(r);
        out_fprintf(f, "_dbp_id=%d _x=%d _y=%d\n", x->id, x->x, x->y);
      },
      [](void* r) {
        auto* x = static_cast<rec_db_point*>(r);
        irtu_SetDBPoint(undo_object<db_point>(x->id), x->x, x->y);
      });
  KV_UNDO_REGISTER(
      UT_UnSetEditCopyMirror, 8, undo_rec_id, [](FILE* f, const void* r) { out_fprintf(f, "mirror=%d\n", word(r)); },
      [](void* r) { set_edit_copy_mirror(word(r)); });
  KV_UNDO_REGISTER(
      UT_UnSetEditCopyPower, 8, rec_byte,
      [](FILE* f, const void* r) {
        out_fprintf(f, "enable_power=%s\n", static_cast<const rec_byte*>(r)->value ? "true" : "false");
      },
      [](void* r) { set_edit_copy_power(static_cast<rec_byte*>(r)->value != 0); });
  KV_UNDO_REGISTER(
      UT_UnSetPickCopyMode, 8, undo_rec_id,
      [](FILE* f, const void* r) { out_fprintf(f, "pick_copy_mode=%d\n", word(r)); },
      [](void* r) { set_pick_copy_mode(word(r)); });
  KV_UNDO_REGISTER(
      UT_UnSetEditCopyBaseTerm, 8, undo_rec_id, [](FILE* f, const void* r) { out_fprintf(f, "pterm_id=%d\n", word(r)); },
      [](void* r) { set_edit_copy_base_term(undo_object<term_typ>(static_cast<uint32_t>(word(r)))); });
  KV_UNDO_REGISTER(
      UT_UnStateSetMoveCmd, 8, undo_rec_id,
      [](FILE* f, const void* r) { out_fprintf(f, "%s\n", word(r) ? "MOVE state" : "PICK state"); },
      [](void* r) {
        if (word(r) == 0) set_move_cmd_state(1);
        else if (word(r) == 1) set_move_cmd_state(0);
      });
  KV_UNDO_REGISTER(
      UT_UnStateSetAxAy, 16, rec_anchor,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_anchor*>(r);
        out_fprintf(f, "saving ax %d ay %d\n", x->ax, x->ay);
      },
      [](void* r) {
        auto* x = static_cast<rec_anchor*>(r);
        set_move_anchor(x->ax, x->ay);
      });
  KV_UNDO_REGISTER(
      UT_UnSetActiveMoveMode, 8, undo_rec_id, [](FILE* f, const void* r) { out_fprintf(f, "_moveMode=%d\n", word(r)); },
      [](void* r) { set_active_move_mode(word(r)); });
  KV_UNDO_REGISTER(UT_UndoAddMoveShape, 8, undo_rec_id, print_move_shape, [](void* r) {
    remove_move_shape(undo_object<shape_typ>(static_cast<undo_rec_id*>(r)->id));
  });
  KV_UNDO_REGISTER(UT_UndoDeleteMoveShape, 24, undo_rec_id, print_move_shape, [](void* r) {
    add_move_shape(undo_object<shape_typ>(static_cast<undo_rec_id*>(r)->id));
  });

  KV_UNDO_REGISTER(
      UT_UnSetGraphicsMode, 8, undo_rec_id, [](FILE* f, const void* r) { out_fprintf(f, "oldmode=%d\n", word(r)); },
      [](void* r) { irtu_SetGraphicsMode(word(r)); });
  // Push and pop are each other's undo, so undoing either also brings the stack back to its former
  // depth.
  KV_UNDO_REGISTER(
      UT_UnPushGraphicsMode, 8, undo_rec_none, [](FILE* f, const void*) { out_fprintf(f, "\n"); },
      [](void*) { irtu_PopGraphicsMode(); });
  KV_UNDO_REGISTER(
      UT_UnPopGraphicsMode, 8, undo_rec_id, [](FILE* f, const void* r) { out_fprintf(f, "oldmode=%d\n", word(r)); },
      [](void* r) { irtu_PushGraphicsMode(word(r)); });
  KV_UNDO_REGISTER(UT_UnEnableLayer, 8, undo_rec_id, print_layer, [](void* r) { irtu_DisableLayer(word(r)); });
  KV_UNDO_REGISTER(UT_UnDisableLayer, 8, undo_rec_id, print_layer, [](void* r) { irtu_EnableLayer(word(r)); });
}
