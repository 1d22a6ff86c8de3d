// The corners of routed wires after routing: 45-degree mitres across right
// angles, diagonal pin exits, and the corner pass that runs them over the
// whole design in stages.  The corner mode chosen by the "miter" and
// "recorner" commands lives here until the next corner pass ends.
#pragma once

#include <cstdint>
#include <vector>

class pour_guard;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Corner modes.
namespace corner_mode {
constexpr int kRightAngle = 0;
constexpr int kDiagonal = 1;
constexpr int kRound = 2;
constexpr int kPinExits = 3;
constexpr int kJogSlants = 4;
constexpr int kCornerMitres = 5;
constexpr int kBus = 7;
constexpr int kBusSecond = 8;  // shown while the second half of the bus mode runs
}  // namespace corner_mode

// Flags of set_corner_mode.
namespace corner_flags {
constexpr int kMiter = 0x01;
constexpr int kPin = 0x02;
constexpr int kSlant = 0x04;
constexpr int kBend = 0x08;
constexpr int kTjunction = 0x10;
constexpr int kDiagonal = 0x20;
constexpr int kRound = 0x40;
constexpr int kBus = 0x80;
}  // namespace corner_flags

// The size that makes mitre_corner choose: the shorter leg, halved down to
// the layer's pitch.
constexpr int32_t kAutomaticCornerSize = -1;

struct corner_unit_state {
  int mode = -1;
  int32_t pin_limit = -1;
  int32_t slant_limit = -1;
  int32_t start_size = -1;
  int32_t smallest_size = -1;
  int32_t current_size = -1;
  int32_t round_radius = -1;
  bool miter = false;        // sizes came with "miter": the bend stage shrinks and repeats
  bool zoned = false;        // the wire being changed lives in the zone index
  int changes = 0;           // changes since corner_wire or mitre_wire began
  std::vector<int> layers;   // when not empty only wires on these layers change
  int changed_wires = 0;     // reported when the corner pass ends
  bool multi_pass = false;
  int pass_count = 4;
  int rerun_count = 0;       // the lengthening re-run happens at most once a run
  // While set, mitres grow only to take up the straight piece of a jog
  // between them and a diagonal running their own way.
  bool taking_jogs = false;
  // Whether test-point terminals get diagonal exits (the set switch
  // "miter_testpt").
  bool mitre_testpoints = true;
};
corner_unit_state& corner_state();

// Sets the corner mode and its sizes; emits which corners are preferred.
void set_corner_mode(int flags, int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5);

// The per-wire entry of the current corner mode: the number of changes.
int corner_wire(wire_typ* wire, bool zoned, bool width_bound, int32_t size);
// Pin exits, then corner mitres of automatic size, whatever the mode.
int mitre_wire(wire_typ* wire, bool zoned, bool width_bound);

// -- corner mitres ---------------------------------------------------------------

void mitre_corners(wire_typ* wire, wire_typ* partner, bool width_bound, int32_t size);
// 1 with the chain copy of a ending at the mitre, the mitre, copy of b
// starting after it (the caller frees the chain); 0 when no size fits.
int mitre_corner(shape_typ* a, shape_typ* b, wire_typ* wire, shape_typ* before, shape_typ* after, bool width_bound,
                 shape_typ** out_chain, int32_t size);
// Splices the new shape between the consecutive shapes spa and spb.
void insert_and_adjust_shapes(wire_typ* wire, shape_typ* added, shape_typ* spa, shape_typ* spb);
// The number of existing mitres grown to the size.
int grow_mitres(wire_typ* wire, int32_t size);
int grow_mitre(shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire, shape_typ* before, shape_typ* after,
               shape_typ** out_chain, int32_t size, int32_t leg);
// q, r and s take the geometry of the computed chain (r the middle's points).
void apply_corner_chain(shape_typ* q, shape_typ* r, shape_typ* s, const shape_typ* new_first,
                        const shape_typ* new_middle);

// -- shortening by mitre growth ----------------------------------------------------------

// Grows the wire's mitres (not those of a meander) while it is longer than
// its length rule's maximum: at most ten tries, ending early when a try asks
// for the same growth as the one before.
void shorten_wire_by_mitres(wire_typ* wire);
// The corner the segment s begins with its successors t and u: 1 when s and
// t are an orthogonal corner (neither a point), 2 when t is a mitre between
// s and u (s and u neither oblique nor parallel), else 0.
int bump_kind(const shape_typ* s);
// The leg of the mitre s begins (the x extent of its oblique middle), 0
// when s begins none.
int32_t bump_height(const shape_typ* s);
// The number of segments beginning an orthogonal corner (kind 1), a mitre
// (kind 2) or either (kind 3); 0 for any other kind.
int count_corner_kinds(const wire_typ* wire, int kind);
// The first segment beginning a corner, or the next one after the segment
// (none when the segment is not in the wire), with the segment before it.
shape_typ* first_corner(const wire_typ* wire, shape_typ** before);
shape_typ* next_corner(const wire_typ* wire, const shape_typ* segment, shape_typ** before);
// Grows the mitre that a begins by up to the amount on both legs (a
// negative amount shrinks it, down to the smallest size), retrying smaller
// amounts; true when it was changed.  A refused try leaves the three
// segments as they were.
bool grow_mitre_by(shape_typ* a, wire_typ* wire, shape_typ* before, int32_t amount);
// Euclidean length, truncated.
int32_t segment_length(const shape_typ* s);

// -- jogs and round corners ------------------------------------------------------------

// Slants the wire's jogs from both ends; the wire is left turned round (its
// terminals exchanged).
void slant_wire(wire_typ* wire, wire_typ* partner, bool width_bound);
void mitre_jogs(wire_typ* wire, wire_typ* partner, bool width_bound);
// A jog q, r, s (q and s one way, r across) cut by a 45-degree segment
// centred on r: 1 with the three-shape chain, else 0.
int mitre_jog(shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire, bool width_bound, shape_typ** out_chain);
void slant_segments(wire_typ* wire, wire_typ* partner, bool width_bound);
// The jog's middle r turned into a 45-degree segment from its start.
int slant_segment(shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire, bool width_bound,
                  shape_typ** out_chain);
// Quarter arcs in the right-angle corners of a wire without partner.
void round_corners(wire_typ* wire, wire_typ* partner);

// -- pin exits ------------------------------------------------------------------------

void mitre_pin_exits(wire_typ* wire, wire_typ* partner, bool width_bound);
int mitre_both_ends(wire_typ* wire, wire_typ* partner, bool width_bound);
// At the wire's first terminal (end 0) or, with the chain reversed by the
// caller, its second (end 1): 1 mitred, -1 a fitting exit that cannot be
// treated, 0 not applicable or refused.
int mitre_pin_exit(wire_typ* wire, wire_typ* partner, int end, bool width_bound);
// -1 no exit point, 0 the pad centre (no stub needed), 1 a point on the
// pad's edge that needs a stub from the centre.
int pin_exit_point(term_typ* terminal, shape_typ* first, int32_t* x, int32_t* y);
// With the short second leg allowed (the last stage, after the growth), a
// second segment shorter than the pad's radius is cut by what it can give.
int mitre_circular_pad_exit(wire_typ* wire, int end, bool short_second_leg = false);
int diagonal_between_pads(wire_typ* wire, wire_typ* partner);
void remiter_pin_exits(wire_typ* wire, bool width_bound);
int remiter_pin_exit(wire_typ* wire, wire_typ* partner, int end, bool width_bound);

// -- unmitring ---------------------------------------------------------------------------

// The unmiter pass: right angles again where the 45-degree pieces were,
// over passes until one changes nothing, then the cleaning passes.
void run_unmiter_pass(int limit);
// The number of changes made to the wire.
int unmiter_wire(wire_typ* wire);
// a, m, b consecutive with two 45-degree turns: 2 when m was removed or
// turned orthogonal, else what the fall-backs made (0 nothing).
int unmiter_corner(shape_typ* a, shape_typ* m, shape_typ* b);
// One 45-degree turn made a right angle: 1 when converted.
int unmiter_leg(shape_typ* a, shape_typ* b);
int unmiter_leg_at_middle(shape_typ* a, shape_typ* b);
// A single diagonal made an L (order 1 horizontal first, 2 vertical first).
int split_diagonal(shape_typ* d, int order);
int split_diagonal_stepped(shape_typ* d);
int unmiter_project_middle(shape_typ* a, shape_typ* m, shape_typ* b);
int unmiter_slide_middle(shape_typ* a, shape_typ* m, shape_typ* b, int32_t step_x, int32_t step_y);

// -- the pass ---------------------------------------------------------------------------

// Up to ten sweeps (five for pin exits) of corner_wire over the design; a
// wire's change that would part what a pour joins is undone.
int corner_pass_sweeps(pour_guard& guard);
// The corner pass of "miter" and "recorner", after set_corner_mode; ends in
// right-angle mode.
void run_corner_pass();
