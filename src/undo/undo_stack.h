// The undo history: one stack of typed change records in a single circular
// byte buffer that grows toward lower addresses, the table of record types
// by type code, the reservation of a record, the walk and the dump.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "database/undo_types.h"

// Bit 31 of a record's type word marks the newest record of a finished command.
constexpr uint32_t kUndoBoundaryFlag = 0x80000000u;
// Bytes of the record trailer kept in engineering mode.
constexpr uint32_t kUndoTrailerBytes = 16;

struct undo_record_type;
using undo_init_fn = void (*)(undo_record_type* type);
using undo_print_fn = void (*)(FILE* stream, const void* record);
using undo_op_fn = void (*)(void* record);

// The descriptor of a record type.  Only `init` holds a value before
// start-up; it fills the others.  A type whose subsystem has not registered
// it keeps a null `undo` and cannot be recorded.
struct undo_record_type {
  undo_init_fn init = nullptr;
  undo_print_fn print = nullptr;
  undo_op_fn undo = nullptr;
  undo_op_fn release = nullptr;  // frees what a record owns; null for most types
  uint32_t size = 0;             // bytes, type word included, a multiple of 8
  // The bytes a record of the type takes when reserved the short way
  // (undo_records.h); 0 for a type that must take the long way (no undo, or
  // a release that the history must learn of).
  uint32_t short_span = 0;
  const char* name = nullptr;
};

// One descriptor per type code.
undo_record_type* undo_record_types();
const char* undo_record_type_name(int code);
// The code of the type of that name, or -1.
int undo_record_type_code(const char* name);
// Sets a type's handlers (called from an init operation).
void define_undo_record_type(undo_record_type* type, uint32_t size, undo_print_fn print, undo_op_fn undo,
                             undo_op_fn release = nullptr);
// A subsystem registers the init operation of a type it owns; after start-up
// the operation runs at once.
void register_undo_record_type(int code, undo_init_fn init);
// Runs every init in code order and sizes the scratch record (once).
void init_undo_record_types();

// Reserves a record of `size` bytes for type `code` at the top of the stack
// and returns it with its type word written; the body is left for the
// recorder.  A type without handlers is refused with an internal alarm (the
// history is then discarded at the end of the command) and gives null.
void* getUndoRecord(uint32_t size, int code);

// The newest record, or null; the next older record, or null at `base`
// (undo_stack_next is inline, below the stack's state).
void* undo_stack_first();
// The depth in bytes from `base` of an address in the stack (0 for null):
// inline, below the stack's state.
inline uint32_t undo_record_code(const void* record) {
  return *static_cast<const uint32_t*>(record) & ~kUndoBoundaryFlag;
}
inline bool undo_record_boundary(const void* record) {
  return (*static_cast<const uint32_t*>(record) & kUndoBoundaryFlag) != 0;
}
// Bytes a record occupies on the stack (its type's size, + the trailer):
// inline, below the stack's state.

// Calls release for every record and empties the stack (not while an undo
// or a redo runs).
void release_old_undo_commands();
void ensure_undo_space(uint32_t bytes);
// Moves the stack into a buffer of that capacity (0 frees the buffer).
void resize_undo_stack(uint32_t capacity);
void reclaim_undo_storage();
void dump_undo_stack(FILE* stream);
void report_undo_stack_usage();
// Engineering-mode check of the stack's positions; false after its report.
bool check_undo_stack();

// Counts for reports and tests.
uint32_t undo_stack_capacity();
uint32_t undo_stack_bytes_used();
int undo_stack_record_count();

// The state of the stack, shared with the command layer of the same unit
// family.  Positions are record addresses (null when unset).
struct undo_stack_state {
  char* begin = nullptr;
  char* end = nullptr;
  char* top = nullptr;
  char* base = nullptr;
  char* wrap = nullptr;
  char* next_undo = nullptr;
  char* last_redo = nullptr;
  char* undo_to_cp = nullptr;
  char* compound_undo_start = nullptr;
  char* scratch = nullptr;
  uint32_t scratch_size = 0;
  uint32_t next_record_id = 1;
  // The records on the stack, kept as they come and go.
  uint32_t records = 0;
  // The lowest address the top may move down to by the short way of a
  // reservation, plus one (as an integer: it may lie one past the buffer):
  // the oldest record while wrapped, the buffer's start otherwise, and above
  // the top while the stack is empty or has no buffer, so that the first
  // record takes the long way.  Set again wherever the top, the base or the
  // wrap change other than by the short way.
  uintptr_t room_floor = 1;
  // Whether the records on the stack carry the engineering trailer; taken
  // from engineering mode whenever the stack is empty.
  bool trailers = false;
};
// The stack's state and the descriptors by code, plain globals ready before
// any constructor runs.  Every record made, undone or walked reads them, so
// the small questions below are inline rather than calls.
extern undo_stack_state undo_stack_data;
extern undo_record_type undo_type_slots[kUndoRecordTypeCount];
inline undo_stack_state& undo_stack() { return undo_stack_data; }
inline bool undo_stack_empty() {
  const undo_stack_state& s = undo_stack_data;
  return !s.begin || (s.top == s.base && !s.wrap);
}
inline void refresh_undo_room_floor() {
  undo_stack_state& s = undo_stack_data;
  s.room_floor = !s.begin                     ? 1
                 : s.wrap || s.top == s.base ? reinterpret_cast<uintptr_t>(s.base) + 1
                                             : reinterpret_cast<uintptr_t>(s.begin);
}
// Whether n bytes fit below the top by the short way: one comparison.
inline bool undo_room_below_top(uint32_t n) {
  const undo_stack_state& s = undo_stack_data;
  return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(s.top) - s.room_floor) >= static_cast<intptr_t>(n);
}
inline uint32_t undo_record_span(const void* record) {
  return undo_type_slots[undo_record_code(record)].size + (undo_stack_data.trailers ? kUndoTrailerBytes : 0);
}
inline void* undo_stack_next(const void* record) {
  const undo_stack_state& s = undo_stack_data;
  if (!record) return nullptr;
  const char* n = static_cast<const char*>(record) + undo_record_span(record);
  if (n == s.base) return nullptr;
  if (s.wrap && n == s.end) return s.wrap == s.base ? nullptr : s.wrap;
  return const_cast<char*>(n);
}
// Every undo and every command's end asks the depth of the top at least
// twice, so the question is a read here rather than a call.
inline uint32_t undo_stack_depth(const void* address) {
  const undo_stack_state& s = undo_stack_data;
  const char* p = static_cast<const char*>(address);
  if (!p) return 0u;
  // While wrapped the newer part [top, end) lies above base.
  const int64_t d = s.wrap && p >= s.top ? (s.end - p) + (s.base - s.wrap) : s.base - p;
  return d < 0 ? 0u : static_cast<uint32_t>(d);
}
// Pops the top record (reaching `wrap` makes the stack contiguous again).
void undo_stack_pop();
// The address at that depth (null for a depth of -1 or past the stack).
char* undo_stack_address_at_depth(int64_t depth);
// The engineering id in a record's trailer (0 without trailers).
uint32_t undo_record_id(const void* record);
// Copies a record into the scratch buffer and returns the copy.  Spans are
// whole words and the scratch buffer holds the largest record from the
// start, so the copy is a few word moves where a record is undone.
[[gnu::noinline]] void grow_undo_scratch_for(uint32_t span);
inline void* undo_copy_to_scratch(const void* record, uint32_t span) {
  undo_stack_state& s = undo_stack_data;
  if (!s.scratch || s.scratch_size < span) grow_undo_scratch_for(span);
  const char* from = static_cast<const char*>(record);
  char* to = s.scratch;
  // Records of 16 bytes, the commonest size, are one move.
  if (span == 16) {
    std::memcpy(to, from, 16);
    return to;
  }
  for (uint32_t i = 0; i < span; i += 8) std::memcpy(to + i, from + i, 8);
  return to;
}
inline void* undo_copy_to_scratch(const void* record) {
  return undo_copy_to_scratch(record, undo_record_span(record));
}

// Whether the flag says what the state says (checked per record in builds
// with assertions, so that a change of state that forgets the refresh is
// caught by any test that records).
bool undo_short_path_agrees();
// Sets undo_short_path_ready (undo_commands.h) from the types and the
// trailers, then the short path's flag.
void refresh_undo_short_path_ready();
// Whether a record whose type has a release handler was recorded since the
// history was last released (a release that would call nothing need not
// walk the whole history).
extern bool undo_releasable_recorded;
