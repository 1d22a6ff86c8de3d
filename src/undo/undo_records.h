// Helpers shared by the units that define the record types of the undo core:
// reserving a typed record and registering a type with its handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/output.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

// The bytes a record of that layout takes: its declared size, grown to hold
// the layout (object references may be 64-bit pointers).
constexpr uint32_t undo_size_for(uint32_t declared, uint32_t layout) {
  const uint32_t need = (layout + 7u) & ~7u;
  return need > declared ? need : declared;
}

// Reserves a record: the short way, in line, while the state allows it, the
// type allows it (its short span) and the room below the top holds it (one
// comparison); the same steps as getUndoRecord's long way without the tests
// that cannot apply.  Else the long way.
inline void* reserve_undo_record(uint32_t size, int code) {
  undo_stack_state& s = undo_stack_data;
#ifndef NDEBUG
  if (!undo_short_path_agrees()) std::abort();
#endif
  const undo_command_state& cs = undo_state_data;
  if (undo_short_path_open && (cs.in_undoable_command || cs.undoing) &&
      static_cast<unsigned>(code) < static_cast<unsigned>(kUndoRecordTypeCount)) {
    const uint32_t n = undo_type_slots[code].short_span;
    if (size <= n && undo_room_below_top(n)) [[likely]] {
      char* const top = s.top - n;
      s.top = top;
      ++s.records;
      const uint32_t word = static_cast<uint32_t>(code);
      std::memcpy(top, &word, 4);
      undo_command_state& c = undo_state_data;
      c.nothing_recorded_yet = false;
      if (!c.undoing) {
        s.next_undo = s.last_redo = top;
        c.next_undo_is_redo = false;
        c.next_redo_is_compound_undo = false;
      }
      return top;
    }
  }
  return getUndoRecord(size, code);
}

// A record of layout R for the type, or null while recording is off.
template <typename R>
R* undo_reserve(int code, uint32_t declared) {
  if (!ZORUndo_recording_active) return nullptr;
  return static_cast<R*>(reserve_undo_record(undo_size_for(declared, sizeof(R)), code));
}

[[gnu::always_inline]] inline uint32_t uid(const void* object) { return undo_id_of(object); }
inline const char* tf(bool b) { return b ? "true" : "false"; }

// Registers a type (print and undo operations, then an optional release):
// its size from the declared size and the layout.
#define KV_UNDO_REGISTER(CODE, DECLARED, LAYOUT, ...)                                             \
  register_undo_record_type(CODE, [](undo_record_type* t) {                                       \
    define_undo_record_type(t, undo_size_for(DECLARED, sizeof(LAYOUT)), __VA_ARGS__);              \
  })

// Layouts used by many types.
struct undo_rec_none {
  uint32_t type;
};
struct undo_rec_id {
  uint32_t type;
  uint32_t id;
};
// A record of the code that names one object by its undo id.
inline void record_id(int code, const void* object) {
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = uid(object);
}
struct undo_rec_id2 {
  uint32_t type;
  uint32_t id;
  uint32_t value;
};
struct undo_rec_id3 {
  uint32_t type;
  uint32_t id;
  uint32_t a;
  uint32_t b;
};

void register_frame_undo_types();
void register_net_undo_types();
void register_shape_undo_types();
void register_term_undo_types();
void register_wire_undo_types();
void register_gui_undo_types();
void register_global_undo_types();
// The types whose recorders belong to the interactive shape tools.
void register_igr_shape_undo_types();
void register_shape_edit_undo_types();
void register_via_site_undo_types();
// The placement's types: their undo calls the placement steps of the floor
// above, which hands its registrar over at start-up.  Without it the
// placement's types stay unregistered, as in a build without placement.
void set_place_undo_types_registrar(void (*registrar)());
void register_edit_polygon_undo_types();
void register_polygon_undo_types();
void register_bracket_undo_types();
void register_irt_state_undo_types();
void register_edit_state_undo_types();
void register_port_undo_types();
void register_protection_undo_types();
