// Shoving: the maze search may run through the place of another net's wire
// segment when that segment, and what it would push in turn, can move
// aside.  During the search the shove test only judges (nothing moves) and
// marks the segment with the directions it may go; once the found path is
// drawn the marked segments are pushed away from the new wire for real.
#pragma once

#include <cstdint>
#include <vector>

struct probe_typ;
struct shape_typ;
struct wire_typ;

// The per-pass facts the shove test reads: the pass's muscle flag and its
// aside level raise the depth a shove may reach; the cycle position (the
// pass's place in its cycle of five) sets it otherwise.
struct shove_pass_facts {
  bool muscle = false;
  int cycle_position = 0;
};
extern shove_pass_facts shove_pass;

// The counters of one route pass (attempts, successes, pushes) for wires,
// pins and vias, and the module-wide shove flag: 0 off, 1 on for the
// attempt, 2 once a shove test succeeded.
struct shove_counters {
  int attempts[3] = {0, 0, 0};
  int successes[3] = {0, 0, 0};
  int pushes[3] = {0, 0, 0};
};
enum shove_kind { kShoveWire = 0, kShovePin = 1, kShoveVia = 2 };
shove_counters& shove_counts();
int shove_flag();
void set_shove_flag(int value);

// Per connection attempt: forgets the marks of the last attempt and the
// wire-shove flags, and turns shoving on when the pass pushes (a positive
// push cost, or a conflict-reduction pass while off-grid wiring is not
// forbidden).
void start_shove_attempt();
// Clears the counters at the start of a route pass.
void reset_shove_counters();
// The counters at the pass's end: printed in debug mode when
// "inspect_shoving" is above 0 and anything was attempted.
void print_shove_counters();

// Whether a push of the shape in the direction could make room: -1 when it
// cannot (a blocker, too many wires or levels, or out of the signal
// bounds), 1 when wires would have to move and can, 0 when nothing is in
// the way.  Direction 1 to 4 tests a wire of the shape's width placed
// beside the shape, clearance away; 0 or below tests the shape's own box,
// pushing towards the absolute value (0: each obstacle by its position).
// With a limit above 0 the tested box is cut along the limit kind's axis.
// Nothing is moved.
int shove_test(shape_typ* shape, int32_t clearance, int32_t limit, int direction, int limit_kind);
// The objects in the box on the shape's layers that a push in the
// direction would meet, nearest first.
std::vector<shape_typ*> shove_obstacles(shape_typ* shape, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                                        int direction);
// For a maze probe that runs along another net's wire segment: 0 when the
// segment cannot be shoved out of its way, else the shove direction's bit
// (1 north, 2 south, 4 east, 8 west) with the probe's own bit, and `side`
// (1 or 2) tells on which side of the probe the segment goes.  A segment
// is judged once per attempt.
int mark_shovable_segment(shape_typ* segment, const probe_typ* probe, int32_t clearance, int32_t limit, int* side);
// After the new wire is drawn: the marked segments it lies on are pushed
// away from it.  The number of pushes that moved something; a failed push
// leaves the conflict to the later passes.
int shove_wires_after_draw(wire_typ* new_wire);
// 1 when the wire segment can be shoved away from a via whose pad box (on
// the segment's layer, relative to the via's centre) stands at (x, y).
int shove_test_at_via(shape_typ* wire_shape, int32_t pad_xlo, int32_t pad_ylo, int32_t pad_xhi, int32_t pad_yhi,
                      int32_t x, int32_t y, int32_t clearance);
