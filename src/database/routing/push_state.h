// Push-and-shove state that the geometry kernel feeds: while deletion
// recording is on, every destroyed shape's, wire's and terminal's address
// is counted.
#pragma once

#include <cstdint>
#include <unordered_map>

extern bool push_deletion_recording;

// How many times an object at each address was destroyed while recording.
// The heap hands a freed address out again, and the shape made there is
// another one: a holder of a pointer takes the address's mark with it,
// and the object it took is gone once the mark has moved on.  Held as a
// bare set of addresses, a new shape at a freed address passed for the
// old one, and a push pass then went by where the heap put things.
class deletion_record {
 public:
  void note(const void* p) { ++counts_[p]; }
  uint32_t mark(const void* p) const {
    const auto it = counts_.find(p);
    return it == counts_.end() ? 0 : it->second;
  }
  bool gone(const void* p, uint32_t mark_taken) const { return mark(p) != mark_taken; }
  void clear() { counts_.clear(); }

 private:
  std::unordered_map<const void*, uint32_t> counts_;
};
deletion_record& push_deletions();

// Records deletions while it lives.  Inside a push pass the record already
// holds what the pass deleted, and the pass reads it after the scope ends:
// it is neither cleared nor left unrecorded then; else it starts and ends
// empty.
class deletion_recording_scope {
 public:
  deletion_recording_scope() : was_recording_(push_deletion_recording) {
    if (!was_recording_) push_deletions().clear();
    push_deletion_recording = true;
  }
  ~deletion_recording_scope() {
    push_deletion_recording = was_recording_;
    if (!was_recording_) push_deletions().clear();
  }
  deletion_recording_scope(const deletion_recording_scope&) = delete;
  deletion_recording_scope& operator=(const deletion_recording_scope&) = delete;

 private:
  bool was_recording_;
};

struct term_typ;
struct wire_typ;

// Bit 0 enables pin escapes, bit 1 via escapes.
extern uint8_t pin_escape_mode;
// The sides (1 top, 2 bottom, 4 right, 8 left) on which a terminal's
// obstacle opens for an escape; 0 when none.  The escape test arrives with
// push and shove; until then no side opens.
int terminal_escape_sides(const term_typ* term, int32_t clearance, int layer);

struct shape_typ;
// The two wire-push operations in progress (the checker keeps same-net
// pairs apart while the router spreads, unless one of them runs).
extern bool push_in_progress[2];
// Cutting away the part of a working copy of a wire shape that lies inside
// pads of the wire's own net, which is electrically part of the pad; a copy
// that lies wholly inside a pad is marked deleted and clipping stops there.
// A path is cut where it leaves the pad's outline; a rectangle (a square-
// ended path) at the pad's box, a round pad standing for the square
// inscribed in it; pads no box stands for leave a rectangle alone.
void clip_wire_by_shape(shape_typ* w, const shape_typ* pad);
// Clips at every shape of the terminal whose layers meet the copy's;
// terminals marked dirty (the track router's edge pins) and METAL terminals
// in the critic phase take nothing away.  Returns 0.
int clip_wire_at_terminal(shape_typ* w, const term_typ* t);
// Told of each own-net terminal met by `clip_wire_at_own_pads`; it clips
// the copy itself (the checker notes which pads took copper away).
using own_pad_clip_observer = void (*)(shape_typ* w, const term_typ* t, void* context);
// Clips at the pads of the wire's own net that the copy's box meets in the
// zone index (fixed terminal shapes, XYZ points and pours left out), with
// `clip_wire_at_terminal` or, when given, the observer.  Returns 0.
int clip_wire_at_own_pads(shape_typ* w, const wire_typ* wire, own_pad_clip_observer observe = nullptr,
                          void* context = nullptr);
// Cuts a wire shape back to the edge of the terminal's pads on its layer
// (`clip_wire_at_terminal`).
void trim_path_at_pad(shape_typ* path, const term_typ* term);
// The same against every shape of the terminal's pin.
void trim_path_by_pin_shapes(shape_typ* path, const term_typ* term);
// The IC push conflict test of a shape against a terminal.
bool ic_push_conflict(const shape_typ* s, const term_typ* term);
// Told of each wire that the clean-up deletes from a chain of wires to
// delete (mode 1), so that push and shove forgets what it keeps of it.
void push_wire_removed(wire_typ* wire, int mode);
