// Crossing untangling: during the early routing phases wires of different
// nets may cross on one layer, each crossing left as a conflict marker by
// the last conflict check.  The untangling walks those markers and rewires
// pairs of crossing wires so that they no longer cross: two wires that cross
// twice exchange the sections between their crossings, and a detour at each
// former crossing point keeps them apart.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// Move-set bits: which moves a run may try.
namespace untangle_moves {
constexpr int kViaLoops = 2;
constexpr int kSecondViaPass = 4;
constexpr int kDoubleCross = 8;
constexpr int kSingleCross = 16;
constexpr int kNewSingleCross = 32;
constexpr int kSmdSwap = 64;
constexpr int kFanoutSwap = 128;
constexpr int kPinSwap = 256;
}  // namespace untangle_moves

// The number of crossings removed; a move set of 0 removes none, and
// nothing runs outside the router phases 1 and 2.
int untangle_crossings(int move_set);
// One walk over the conflict markers; the number of moves that succeeded.
int untangle_sweep(int move_set);

// The "tangle" command: double and single crossings.
int tangle_command();

// The dynamic pin swap setting (positive: every run adds a pin-swap sweep).
int get_dynamic_pinswap();

// The first crossing marker on the layers whose box centre lies within 2
// units of the point: 1 with the marker's shape, else 0.
int find_crossing_marker_at(int32_t x, int32_t y, int lowest_layer, int highest_layer, shape_typ** result);

// Two crossing wires that cross a second time exchange their sections
// between the crossings; 1 when the wiring changed.
int double_cross(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2);
// The crossing moved over a via at an end of w1: w1 follows w2's way from
// the crossing to where w2 passes nearest to the via and goes straight to
// the via from there, and w2 takes w1's former way round the via's far
// side; 1 when the wiring changed.
int single_cross(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2);
// The same move over a via that stands farther from w2, w2 then pushed off
// the via's pads; 1 when the wiring changed, -1 when the push left the two
// wires no better and the wiring went back (the two segments are gone).
int new_single_cross(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2);
// Whether the newer move may take a crossing at (x1, y1) over w1's via to
// w2's foot at (x2, y2): where the crossing lies at least 20 times as far
// from the via as the foot (10 times while the converging passes look for
// pin swaps), or more than 5 times with w1 starting right at the crossing.
bool via_move_worthwhile(const term_typ* via, const wire_typ* w1, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int move_set);
// Two wires that start at fanout vias of one padstack and cross once: the
// vias change places and each wire keeps the other's run up to the
// crossing; 1 when the wiring changed.
int fanout_swap(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2);

// What the pin-swap move asks of the placement floor, which fills these in
// at start-up; while they are missing no pin swap is tried.
struct untangle_pin_swap_hooks {
  // Whether two pins of one component belong to one pin swap group.
  bool (*same_swap_group)(const term_typ* a, const term_typ* b) = nullptr;
  // Swaps the two pins' nets as a recorded pin swap (the wiring at each pin
  // follows its net to the other); 0 when the nets were exchanged.
  int (*swap_pins)(term_typ* a, term_typ* b) = nullptr;
};
void set_untangle_pin_swap_hooks(const untangle_pin_swap_hooks& hooks);
// Two wires that leave swappable pins of one component and cross once: the
// pins swap their nets and each wire keeps the other's run from its new
// pin up to the crossing, then its own way on; 1 when the wiring changed.
int pin_swap_untangle(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2);

// The via-loop pass of move-set bit 2: every via whose two wires cross each
// other moves to their far crossing and the loop between goes.  The number
// of vias moved.
int untangle_vias(int move_set);
// One via: 1 when it moved.
int tangle1(term_typ* via);

// Whether two wire shapes differ in width or in the clearances of a wire
// against the other object kinds.
bool shape_rules_differ(shape_typ* a, shape_typ* b);
