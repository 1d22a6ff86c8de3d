// The push pass: the conflicts left by routing cleared by pushing the
// objects in conflict apart (wires off a terminal, a via shifted on its via
// grid, two parallel segments apart).  Each conflict is tried under an undo
// checkpoint and kept only when nothing it moved is left in conflict.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// The number of conflicts cleared.  report 0 re-checks all conflicts after
// a pass that cleared some, above 0 also stores the counts in the route
// status, -1 does neither.
int start_push(int report);
// 0 when the via was shifted off the conflict area (or needed no shift),
// otherwise non-zero.
int shift_via_for_conflict(term_typ* via, const shape_typ* area, const shape_typ* via_shape);
// 0 moved, 1 not allowed or blocked, -1 a push failed.
int move_via_with_push(term_typ* via, int32_t x, int32_t y);
// Moves the via and pulls the ends of its wires along with a new segment
// each; false when a wire end could not follow.
bool move_via_and_wire_ends(term_typ* via, int32_t dx, int32_t dy);
// The wires of other nets that new wiring (a chain of wires linked by
// run_link) came too close to, each bent round the new shape it meets, with
// the wires that bend pushes in turn; the new wiring itself stays.  Each
// push is kept only when it leaves the pushed wire clear of the new shape
// and with fewer conflicts than it had.  The number of wires pushed.
int push_aside_from_wiring(wire_typ* new_wiring);
// Whether a shape of the new wiring is in conflict with another object.
bool wiring_in_conflict(wire_typ* new_wiring);
// The same push as one trial: kept only when the new wiring then ends clear
// of everything, else every push of the trial is undone.  True when kept.
bool push_aside_clearing_wiring(wire_typ* new_wiring);
