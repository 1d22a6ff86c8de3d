// Record types of placement: component poses, moves, locks, the placement
// sequence and information byte, orientations of shapes and terminals, the
// orientation base, alignment lines, the settings of interactive placement,
// the frames of the align, space, push and relocate commands and the
// direction-bound component updates.
#include "place/commands/undo_place.h"

#include <cmath>
#include <cstdio>

#include "database/component.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/commands/place_ops.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Records are plain fixed-size blocks that start with the record code. Their byte counts are
// written out again in the recorder and in the registration: here 4 + 4 + 8 + 8 + 8 = 32. A
// changed field means checking all three places.
struct rec_place_comp {
  uint32_t type;
  uint32_t component;
  int32_t x, y;
  double rotation;  // degrees
  // Whether the placement had given the component a location: unplacing
  // clears it and the engine's runs set it, so it goes back with the pose.
  uint8_t placed;
  uint8_t unused;
  uint8_t side;
  uint8_t mirror;
  uint8_t update, pad[3];
};
struct rec_move_comp {
  uint32_t type;
  uint32_t component;
  int32_t dx, dy;
};
struct rec_lock_comp {
  uint32_t type;
  uint32_t component;
  uint8_t lock, pad[3];
  uint32_t mask;
};
// Holds the change that was made and not the former pose. The old position and rotation are
// computed from it by running the inverse move.
struct rec_move_component {
  uint32_t type;
  uint32_t component;
  int32_t dx, dy;
  double rotation;
  uint32_t mirror;
  uint8_t rotate_first, pad[3];
  int32_t x, y;
};
// Shared by shapes and terminals. The record code tells which of the two the id in object names,
// and so which type the undo handler looks up.
struct rec_orient {
  uint32_t type;
  uint32_t object;
  int32_t dx, dy;
  double rotation;
  uint8_t dz, dm;
  uint8_t mirror_first;  // the order the change was made in
  uint8_t pad;
};
// The five 4-byte fields end at byte 20, and the double is aligned to 24, which makes up the 32
// bytes reserved for it.
struct rec_orient_base {
  uint32_t type;
  int32_t x, y;
  int32_t side, mirror;
  double rotation;
};
struct rec_align {
  uint32_t type;
  uint32_t shape;
  int32_t x1, y1, x2, y2;
};
struct rec_relocate {
  uint32_t type;
  uint8_t picked, pad[3];
  int32_t x, y;
};

// The tolerance absorbs the error of scaling by 0.01, so a rotation of 90.0000001 still counts as
// whole.
bool whole(double v) { return std::fabs(v - std::nearbyint(v)) <= 1e-6; }

// A rotation in a dump line: whole numbers with "%d", others with "%.2f".
const char* rotation_text(double v, char* buf, size_t n) {
  // For example 90 is written as "90" and 45.5 as "45.50". The text lives in the caller's buffer,
  // which has to last until the line is printed.
  if (whole(v)) std::snprintf(buf, n, "%d", static_cast<int>(std::nearbyint(v)));
  else std::snprintf(buf, n, "%.2f", v);
  return buf;
}

// Keeps the low 32 bits of the pointer to fit the %08x of the dump lines. On a 64-bit platform the
// result identifies an object in the dump but cannot be turned back into a pointer.
unsigned address_of(uint32_t id) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(undo_id_to_ptr(id))); }

// Looks the component up when the record is undone. The result can be null, which the handler for
// component poses checks before it touches the state word.
place_typ* component_of(uint32_t id) { return undo_object<place_typ>(id); }

void print_component(FILE* f, const void* r) {
  const uint32_t id = static_cast<const undo_rec_id*>(r)->id;
  out_fprintf(f, "pplace_id=%d (0x%08x)\n", id, address_of(id));
}

void print_orient(FILE* f, const void* r, const char* name) {
  auto* x = static_cast<const rec_orient*>(r);
  char b[48];
  out_fprintf(f, "%s=%d (0x%08x), dx=%ld, dy=%ld, dz=%d dr=%s dm=%d\n", name, x->object, address_of(x->object),
              static_cast<long>(x->dx), static_cast<long>(x->dy), x->dz, rotation_text(x->rotation, b, sizeof b), x->dm);
}

void print_align(FILE* f, const void* r) {
  auto* x = static_cast<const rec_align*>(r);
  out_fprintf(f, "pshape_id=%d (0x%08x), x1=%ld, y1=%ld, x2=%ld, y2=%ld\n", x->shape, address_of(x->shape),
              static_cast<long>(x->x1), static_cast<long>(x->y1), static_cast<long>(x->x2), static_cast<long>(x->y2));
}

void record_orient(int code, const void* object, int32_t dx, int32_t dy, double rotation, int dz, int dm,
                   bool mirror_first) {
  // When no record is reserved the function does nothing, and the caller is not told. The other
  // recorders in this file behave the same way.
  if (auto* r = undo_reserve<rec_orient>(code, 32)) {
    r->object = uid(object);
    r->dx = dx, r->dy = dy;
    r->rotation = rotation;
    r->dz = static_cast<uint8_t>(dz);
    r->dm = static_cast<uint8_t>(dm);
    r->mirror_first = mirror_first;
  }
}

const char* setting_name(int code, int v, char* buf, size_t n) {
  // The tables are indexed by the setting's numeric value, so their order must follow those
  // values. The values 0 and 1 of the snap setting share one word.
  static const char* const snap[] = {"iplcAllAngle", "iplcAllAngle", "iplcOrtho", "iplcDiag", "iplcX", "iplcY"};
  static const char* const wires[] = {"iplcNoWireMove", "iplcExtendWire", "iplcExtendWireOnly", "iplcReconnectWire"};
  static const char* const base[] = {"iplcWorkOrigin", "iplcCursor"};
  static const char* const way[] = {"iplcClosest", "iplcHorizontal", "iplcVertical"};
  static const char* const type[] = {"iplcPickedObject", "iplcSameNet", "iplcSamePin"};
  const char* const* names = nullptr;
  int count = 0;
  switch (code) {
    case UT_UnSetSnapComponent: names = snap, count = 6; break;
    case UT_UnSetMoveWiresActive: names = wires, count = 4; break;
    case UT_UnSetPickBase: names = base, count = 2; break;
    case UT_UnSetAlignWay: names = way, count = 3; break;
    case UT_UnSetAlignType: names = type, count = 3; break;
    default: break;
  }
  // A value outside its table, or a code without a table, is written as a number, such as
  // "unknown[7]". The result is then the caller's buffer and not a static string, so it must not
  // outlive that buffer.
  if (names && v >= 0 && v < count) return names[v];
  std::snprintf(buf, n, "unknown[%d]", v);
  return buf;
}

// The frames: start and finish codes, and the dump words.
constexpr int kFrameStart[4] = {UT_UndoStartAlignCmd, UT_UndoStartSpaceCmd, UT_UndoStartPushCmd, UT_UndoStartRelocateCmd};
constexpr int kFrameFinish[4] = {UT_UndoFinishAlignCmd, UT_UndoFinishSpaceCmd, UT_UndoFinishPushCmd,
                                 UT_UndoFinishRelocateCmd};
constexpr const char* kFrameWord[4] = {"Align", "Space", "Push", "Relocate"};

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, the same on both
// sides of the origin.
int32_t rounded(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

// -- recorders ---------------------------------------------------------------------------

void record_plc_place_comp(place_typ* c, bool update) {
  if (!c) return;
  // The pose is read from the component itself, so this has to be called before the component is
  // changed.
  if (auto* r = undo_reserve<rec_place_comp>(UT_UndoPlcPlaceComp, 32)) {
    r->component = uid(c);
    r->x = c->x, r->y = c->y;
    // The component stores hundredths of a degree and the record stores degrees: 9000 becomes 90.
    r->rotation = c->rotation * 0.01;
    r->side = c->side;
    r->mirror = c->mirror;
    // Chooses which of two functions puts the pose back on undo, the one with the component update
    // or the one without.
    r->update = update;
    r->placed = (c->state_word & place_state::kPlaced) != 0;
  }
}

void record_plc_move_comp(place_typ* c, int32_t dx, int32_t dy) {
  // The undo handler passes dx and dy on with their sign unchanged, unlike the handlers for
  // component moves with rotation and for orientations, which negate them.
  if (auto* r = undo_reserve<rec_move_comp>(UT_UndoPlcMoveComp, 16)) r->component = uid(c), r->dx = dx, r->dy = dy;
}

void record_plc_next_comp(place_typ* previous) {
  // Id 0 stands for no previous component. The handler looks it up like any other id and passes on
  // what it gets.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UndoPlcNextComp, 8)) r->id = previous ? uid(previous) : 0;
}

void record_plc_lock_comp(place_typ* c, bool lock, uint32_t mask) {
  if (auto* r = undo_reserve<rec_lock_comp>(UT_UndoPlcLockComp, 16)) {
    r->component = uid(c);
    r->lock = lock;
    r->mask = mask;
  }
}

void record_plc_set_place_info(place_typ* c) {
  // Saves the information byte as it is now, so the call belongs before the new value is stored.
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UndoPlcSetPlaceInfo, 16)) r->id = uid(c), r->value = c->place_info;
}

// The arguments describe the change made, not the former state, because the undo handler derives
// the reverse change from them.
void record_orient_shape(shape_typ* s, int32_t dx, int32_t dy, double rotation, int dz, int dm, bool mirror_first) {
  record_orient(UT_UndoOrientShape, s, dx, dy, rotation, dz, dm, mirror_first);
}

void record_orient_term(term_typ* t, int32_t dx, int32_t dy, double rotation, int dz, int dm, bool mirror_first) {
  record_orient(UT_UndoOrientTerm, t, dx, dy, rotation, dz, dm, mirror_first);
}

void record_set_orient_base() {
  // The whole base is saved at once from the global plc_orient_base, so this must run before any
  // part of it is set.
  if (auto* r = undo_reserve<rec_orient_base>(UT_UndoSetOrientBase, 32)) {
    r->x = plc_orient_base.x, r->y = plc_orient_base.y;
    r->side = plc_orient_base.side, r->mirror = plc_orient_base.mirror;
    r->rotation = plc_orient_base.rotation;
  }
}

void record_align_shape(shape_typ* s, bool added) {
  // Undoing an added line needs only its id, while undoing a deleted one needs the coordinates to
  // create it again. They are read from the shape, so a deletion must be recorded while the shape
  // still exists.
  if (auto* r = undo_reserve<rec_align>(added ? UT_UndoAddAlignShape : UT_UndoDeleteAlignShape, 24)) {
    r->shape = uid(s);
    // For these shapes xsize and ysize are kept as the second end point, x2 and y2, and are given
    // back as such when the line is re-created.
    r->x1 = s->xpt, r->y1 = s->ypt, r->x2 = s->xsize, r->y2 = s->ysize;
  }
}

void record_plc_setting(int code, int old_value) {
  // The old value travels in the id field. A negative value comes back unchanged, since the
  // handler casts it to int again.
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = static_cast<uint32_t>(old_value);
}

void record_relocate_state() {
  if (auto* r = undo_reserve<rec_relocate>(UT_UnSetRelocateState, 16)) {
    r->picked = plc_settings.relocate_picked;
    r->x = plc_settings.relocate_x, r->y = plc_settings.relocate_y;
  }
}

void record_plc_cmd_frame(int kind, bool start) {
  // Kind indexes arrays of four entries, so a value outside 0 to 3 is ignored and records nothing.
  if (kind < 0 || kind > 3) return;
  undo_reserve<undo_rec_none>(start ? kFrameStart[kind] : kFrameFinish[kind], 8);
}

void record_plc_component_action(int code, place_typ* c) {
  // The code must be one that is registered with an 8-byte id record. A null component is stored
  // as id 0.
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = c ? uid(c) : 0;
}

// Only for codes without a payload. Their handlers ignore the record's contents, so nothing is
// filled in after reserving it.
void record_plc_plain(int code) { undo_reserve<undo_rec_none>(code, 8); }

// -- interactive editing's component move ---------------------------------------------------

void irtu_MoveComponent(place_typ* c, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first,
                        int32_t ref_x, int32_t ref_y) {
  if (!c) return;
  // The change is recorded before it is applied. The undo handler calls this same function with
  // the inverse arguments, so undoing writes a record of its own, from which the move can be made
  // again.
  if (auto* r = undo_reserve<rec_move_component>(UT_UnMoveComponent, 40)) {
    r->component = uid(c);
    r->dx = dx, r->dy = dy;
    r->rotation = rotation;
    r->mirror = static_cast<uint32_t>(mirror);
    r->rotate_first = rotate_first;
    r->x = ref_x, r->y = ref_y;
  }
  // The position: p -> ref + T(p - ref) + d with T = M R (turn first) or
  // R M (mirror first); mirror bit 0 flips y, bit 1 flips x, as the
  // component's mirror code.
  const double a = rotation * M_PI / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  // The subtraction is done in double, so coordinates far apart cannot overflow the 32-bit range.
  double px = static_cast<double>(c->x) - ref_x, py = static_cast<double>(c->y) - ref_y;
  auto turn = [&] {
    // Both old values are copied first, because the second line needs the x from before the turn.
    const double ox = px, oy = py;
    px = ox * ca - oy * sa;
    py = ox * sa + oy * ca;
  };
  auto reflect = [&] {
    // With both bits set both axes flip, which is the same as a half turn and not a true
    // reflection.
    if (mirror & 1) py = -py;
    if (mirror & 2) px = -px;
  };
  // The order matters. Take (10, 0) about the origin, a turn of 90 degrees and mirror 1: turning
  // first gives (0, 10) and then (0, -10), while mirroring first leaves (10, 0) and then gives (0,
  // 10).
  if (rotate_first) turn(), reflect();
  else reflect(), turn();
  // The orientation: one flipped axis reverses the sense of the turn.
  const bool one_axis = (mirror & 3) == 1 || (mirror & 3) == 2;
  const double old_rotation = c->rotation * 0.01;
  double turned;
  // Turning first, the flip reverses the old rotation and the new turn together; mirroring first,
  // it reverses only the old one. With an old rotation of 30, a turn of 90 and mirror 1 this gives
  // -120 in the first case and 90 - 30 = 60 in the second.
  if (rotate_first) turned = one_axis ? -(old_rotation + rotation) : old_rotation + rotation;
  else turned = rotation + (one_axis ? -old_rotation : old_rotation);
  turned = std::fmod(turned, 360.0);
  // std::fmod keeps the sign of its first argument, so negative angles need this step: -120
  // becomes 240, while 450 has already become 90.
  if (turned < 0) turned += 360.0;
  // Mirrors combine by exclusive or: the same flip twice cancels, and 1 with 2 gives 3. This is
  // also why the undo can pass the recorded mirror unchanged.
  const int new_mirror = (c->mirror & 3) ^ (mirror & 3);
  // Rounding to whole units happens here once, after the reference point and the displacement are
  // added. The component stays on its side.
  plc_place(c, rounded(px + ref_x + dx), rounded(py + ref_y + dy), turned, c->side, new_mirror, 0);
}

// -- the table -----------------------------------------------------------------------------

void register_place_undo_types() {
  // Each registration gives a code, the record size, its type, a function that writes the dump
  // line and a function that undoes the record. The size has to equal the one the recorder
  // reserves.
  KV_UNDO_REGISTER(UT_UndoPlcPlaceComp, 32, rec_place_comp,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_place_comp*>(r);
                     char b[48];
                     out_fprintf(f, "pplace_id=%d (0x%08x), x=%ld, y=%ld, z=%d r=%s m=%d update=%s\n", x->component,
                                 address_of(x->component), static_cast<long>(x->x), static_cast<long>(x->y), x->side,
                                 rotation_text(x->rotation, b, sizeof b), x->mirror, tf(x->update != 0));
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_place_comp*>(r);
                     place_typ* c = component_of(x->component);
                     if (x->update) plc_undo_place_comp_update(c, x->x, x->y, x->rotation, x->side, x->mirror);
                     else plc_undo_place_comp(c, x->x, x->y, x->rotation, x->side, x->mirror);
                     // The pose functions above are called even when the component is not found.
                     // Only the state word, which is accessed directly here, needs the check.
                     if (!c) return;
                     // The flag is written after the pose, so the recorded value stands whatever
                     // the pose function did to it.
                     if (x->placed) c->state_word |= place_state::kPlaced;
                     else c->state_word &= ~place_state::kPlaced;
                   });
  KV_UNDO_REGISTER(UT_UndoPlcMoveComp, 16, rec_move_comp,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_move_comp*>(r);
                     out_fprintf(f, "pplace_id=%d (0x%08x), dx=%ld, dy=%ld\n", x->component, address_of(x->component),
                                 static_cast<long>(x->dx), static_cast<long>(x->dy));
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_move_comp*>(r);
                     plc_undoable_move_comp(component_of(x->component), x->dx, x->dy);
                   });
  KV_UNDO_REGISTER(UT_UndoPlcNextComp, 8, undo_rec_id, print_component,
                   [](void* r) { plc_undoable_next_comp(component_of(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UndoPlcLockComp, 16, rec_lock_comp,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_lock_comp*>(r);
                     out_fprintf(f, "pplace_id=%d (0x%08x), lock_flag=%d, lock_type=%d\n", x->component,
                                 address_of(x->component), x->lock, x->mask);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_lock_comp*>(r);
                     plc_undo_lock_comp(component_of(x->component), x->lock ? 1 : 0, x->mask);
                   });
  KV_UNDO_REGISTER(UT_UndoPlcSetPlaceInfo, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pplace_id=%d (0x%08x), oldinfo=%d\n", x->id, address_of(x->id), x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     // The record holds a 32-bit value, but the information is one byte, so it is
                     // narrowed again here.
                     plc_undoable_set_place_info(component_of(x->id), static_cast<uint8_t>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnMoveComponent, 40, rec_move_component,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_move_component*>(r);
                     out_fprintf(f,
                                 "_component_id=%d, _dx=%d, _dy=%d, _rotate=%f, _mirror=0x%x, _ref=(%d,%d), "
                                 "_rotate1st=%d\n",
                                 x->component, x->dx, x->dy, x->rotation, x->mirror, x->x, x->y, x->rotate_first);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_move_component*>(r);
                     // The inverse moves back by -d about the shifted point ref + d, turns by the
                     // opposite angle and swaps the order of turn and mirror. For example (10, 0)
                     // turned by 90 about the origin and moved by (5, 0) lands on (5, 10). Undoing
                     // about (5, 0), the offset (0, 10) turns back to (10, 0), giving (15, 0), and
                     // the move by (-5, 0) returns (10, 0).
                     irtu_MoveComponent(component_of(x->component), -x->dx, -x->dy, -x->rotation,
                                        static_cast<int>(x->mirror), !x->rotate_first, x->x + x->dx, x->y + x->dy);
                   });
  KV_UNDO_REGISTER(UT_UndoOrientShape, 32, rec_orient,
                   [](FILE* f, const void* r) { print_orient(f, r, "pshape_id"); },
                   [](void* r) {
                     // Only dx, dy and the rotation change sign; dz and dm are passed on as they
                     // were recorded.
                     auto* x = static_cast<rec_orient*>(r);
                     // The turn and the mirror are undone in the opposite order.
                     plc_undoable_orient_shape(undo_object<shape_typ>(x->object), -x->dx, -x->dy, -x->rotation, x->dz,
                                               x->dm, !x->mirror_first);
                   });
  KV_UNDO_REGISTER(UT_UndoOrientTerm, 32, rec_orient,
                   [](FILE* f, const void* r) { print_orient(f, r, "pterm_id"); },
                   [](void* r) {
                     auto* x = static_cast<rec_orient*>(r);
                     plc_undoable_orient_term(undo_object<term_typ>(x->object), -x->dx, -x->dy, -x->rotation, x->dz,
                                              x->dm, !x->mirror_first);
                   });
  KV_UNDO_REGISTER(UT_UndoSetOrientBase, 32, rec_orient_base,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_orient_base*>(r);
                     char b[48];
                     out_fprintf(f, "x=%ld, y=%ld, z=%d r=%s m=%d\n", static_cast<long>(x->x), static_cast<long>(x->y),
                                 x->side, rotation_text(x->rotation, b, sizeof b), x->mirror);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_orient_base*>(r);
                     // The record holds the complete former base, so it is set as a whole with
                     // nothing computed from the present one.
                     plc_undoable_set_orient_base(x->x, x->y, x->side, x->mirror, x->rotation);
                   });
  // An added line is undone by deleting it. The id is passed beside the pointer that was looked up
  // from it.
  KV_UNDO_REGISTER(UT_UndoAddAlignShape, 24, rec_align, print_align, [](void* r) {
    auto* x = static_cast<rec_align*>(r);
    plc_undoable_delete_align_line(undo_object<shape_typ>(x->shape), x->shape);
  });
  // A deleted line is undone by adding it with its recorded end points. Its old id goes along, as
  // the deleted object itself is no longer there to ask.
  KV_UNDO_REGISTER(UT_UndoDeleteAlignShape, 24, rec_align, print_align, [](void* r) {
    auto* x = static_cast<rec_align*>(r);
    plc_undoable_add_align_line(x->x1, x->y1, x->x2, x->y2, x->shape);
  });

  KV_UNDO_REGISTER(UT_UnSetIOPortActive, 8, undo_rec_id,
                   [](FILE* f, const void* r) {
                     // Just the low byte of the stored value decides, here and in the undo
                     // function, so 0x01 reads as on and 0x100 as off.
                     out_fprintf(f, "io_port_active=%s\n", static_cast<const undo_rec_id*>(r)->id & 0xFFu ? "on" : "off");
                   },
                   [](void* r) { plc_undoable_set_io_port_active((static_cast<undo_rec_id*>(r)->id & 0xFFu) != 0); });
// Registers a setting whose record is its old value: the dump shows it by name and the undo hands
// it to SETTER. FORMAT must hold exactly one %s. CODE is also passed to setting_name, which needs
// a table for it to print more than a number.
#define KV_PLC_SETTING(CODE, FORMAT, SETTER)                                                         \
  KV_UNDO_REGISTER(                                                                                  \
      CODE, 8, undo_rec_id,                                                                          \
      [](FILE* f, const void* r) {                                                                   \
        char b[32];                                                                                  \
        out_fprintf(f, FORMAT, setting_name(CODE, static_cast<int>(static_cast<const undo_rec_id*>(r)->id), b, sizeof b)); \
      },                                                                                             \
      [](void* r) { SETTER(static_cast<int>(static_cast<undo_rec_id*>(r)->id)); })
  KV_PLC_SETTING(UT_UnSetSnapComponent, "snap=%s\n", plc_undoable_set_snap);
  KV_PLC_SETTING(UT_UnSetMoveWiresActive, "move_wires=%s\n", plc_undoable_set_move_wires);
  KV_PLC_SETTING(UT_UnSetPickBase, "base=%s\n", plc_undoable_set_pick_base);
  KV_PLC_SETTING(UT_UnSetAlignWay, "align_way =%s\n", plc_undoable_set_align_way);
  KV_PLC_SETTING(UT_UnSetAlignType, "align_type =%s\n", plc_undoable_set_align_type);
#undef KV_PLC_SETTING
  KV_UNDO_REGISTER(UT_UnSetRelocateState, 16, rec_relocate,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_relocate*>(r);
                     out_fprintf(f, "relocate state: picked=%s x=%ld y=%ld\n", tf(x->picked != 0), static_cast<long>(x->x),
                                 static_cast<long>(x->y));
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_relocate*>(r);
                     // The picked flag and the point are set in one call, so the state never
                     // combines a flag from one moment with a point from another.
                     plc_undoable_set_relocate_state(x->picked != 0, x->x, x->y);
                   });

// Undo runs through the records backwards and meets the finish of a frame first. Undoing a finish
// therefore starts a frame and undoing a start finishes it, which keeps the records between them
// enclosed. KIND must be a constant, since the lambdas capture nothing.
#define KV_PLC_FRAME(KIND)                                                                                  \
  KV_UNDO_REGISTER(                                                                                         \
      kFrameStart[KIND], 8, undo_rec_none,                                                                  \
      [](FILE* f, const void*) { out_fprintf(f, "Start %s\n", kFrameWord[KIND]); },                         \
      [](void*) { plc_cmd_frame_finish(KIND); });                                                           \
  KV_UNDO_REGISTER(                                                                                         \
      kFrameFinish[KIND], 8, undo_rec_none,                                                                 \
      [](FILE* f, const void*) { out_fprintf(f, "Finish %s\n", kFrameWord[KIND]); },                        \
      [](void*) { plc_cmd_frame_start(KIND); })
  KV_PLC_FRAME(0);
  KV_PLC_FRAME(1);
  KV_PLC_FRAME(2);
  KV_PLC_FRAME(3);
#undef KV_PLC_FRAME

  // These codes come in pairs, and each one's undo calls the function of the other: undoing an "on
  // undo" record acts now, and undoing a "now" record calls the "on undo" function. The link,
  // dummy wire and window pairs below follow the same rule, and swapping two handlers would make
  // the action run in the wrong direction.
  KV_UNDO_REGISTER(UT_UndoUpdateCompOnUndo, 8, undo_rec_id, print_component,
                   [](void* r) { plc_undoable_update_comp_now(component_of(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UndoUpdateCompNow, 8, undo_rec_id, print_component,
                   [](void* r) { plc_undoable_update_comp_on_undo(component_of(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UndoRebuildTermLinksOnUndo, 8, undo_rec_id, print_component, [](void* r) {
    plc_undoable_rebuild_term_links_now(component_of(static_cast<undo_rec_id*>(r)->id));
  });
  KV_UNDO_REGISTER(UT_UndoRebuildTermLinksNow, 8, undo_rec_id, print_component, [](void* r) {
    plc_undoable_rebuild_term_links_on_undo(component_of(static_cast<undo_rec_id*>(r)->id));
  });
  KV_UNDO_REGISTER(UT_UndoUnfixDummyWiresOfCompOnUndo, 8, undo_rec_id, print_component, [](void* r) {
    plc_undoable_unfix_dummy_wires_now(component_of(static_cast<undo_rec_id*>(r)->id));
  });
  KV_UNDO_REGISTER(UT_UndoUnfixDummyWiresOfCompNow, 8, undo_rec_id, print_component, [](void* r) {
    plc_undoable_unfix_dummy_wires_on_undo(component_of(static_cast<undo_rec_id*>(r)->id));
  });
  // The window pair belongs to no component, so its record has no payload and its dump line is
  // empty.
  KV_UNDO_REGISTER(UT_UndoShowWindowOnUndo, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "\n"); },
                   [](void*) { plc_undoable_show_window_now(); });
  KV_UNDO_REGISTER(UT_UndoShowWindowNow, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "\n"); },
                   [](void*) { plc_undoable_show_window_on_undo(); });
  // Undoing a dummy calls plc_record_dummy_undo and passes no object to it.
  KV_UNDO_REGISTER(UT_UndoDummy, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "dummy\n"); },
                   [](void*) { plc_record_dummy_undo(); });
}

// Hands over the registrar without calling it, so none of these types is registered until that
// function is run.
void install_place_undo_hooks() { set_place_undo_types_registrar(register_place_undo_types); }
