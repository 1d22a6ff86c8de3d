// The placement check: which placement rules each component breaks where
// it stands, kept as its violation word and reported line by line.
#pragma once

#include <cstdint>
#include <cstdio>

struct box_typ;
struct place_typ;

namespace plc_violation_bits {
constexpr uint16_t kOffBoard = 0x1;
constexpr uint16_t kOverlap = 0x2;
constexpr uint16_t kKeepout = 0x4;
constexpr uint16_t kSide = 0x8;
constexpr uint16_t kOrient = 0x10;
constexpr uint16_t kHeight = 0x20;
constexpr uint16_t kRoom = 0x40;
constexpr uint16_t kPower = 0x80;
constexpr uint16_t kRoute = 0x100;
constexpr uint16_t kOverheat = 0x200;
constexpr uint16_t kErrors = 0xfff;
constexpr uint16_t kOffPower = 0x1000;
constexpr uint16_t kOffGrid = 0x2000;
constexpr uint16_t kOffRoom = 0x4000;
}  // namespace plc_violation_bits

// Bit of place_typ::placement_flags: the part's pads that have no net may
// hang over the edge of the placement area (an edge connector's spare
// fingers) without the part counting as off the board.
constexpr uint32_t plc_pins_may_hang_mark = 0x400;

// Off the board where it stands: a body (the box over its outline, else
// over its pads) that does not lie over the placement area at all, or a
// pad not wholly inside the area, unless the pad has no net and the part
// carries the mark above.  A body across an edge with every pad inside is left to
// the clearance pass, which meets the board's edge.
bool plc_check_off_board(const place_typ* component);

// The rules the component breaks where it stands: off the placement area;
// a body overlapping another's or closer than the place rules' spacing; on
// a keepout of the board or of another component; pads closer to other
// components' pads than the routing rules allow; rooms, side, orientation,
// power planes and the placement grid.
uint16_t plc_check_component(const place_typ* component);
// The same for a placement operation's trial: only components that carry
// the placed mark are obstacles.
uint16_t plc_check_trial(const place_typ* component);
// The box around the component's pins, own shapes and image outline where
// it stands; false when it has none of them.
bool plc_component_body_box(const place_typ* component, box_typ& box);
// Whether the first component's body, where it stands, overlaps the
// second's or comes closer than the place rules' spacing: the bodies as
// their image outlines' shapes (a lone pad its own body), finer than the
// one box the place index holds for each.
bool plc_bodies_meet(const place_typ* component, const place_typ* other);
// Whether two components can meet: on one side, or one of them through-pin.
bool plc_components_share_a_side(const place_typ* a, const place_typ* b);
// A chip's orientation as one bit of its orientation set (1 0, 2 90,
// 4 180, 8 270, 16 0X, 32 90X, 64 180X, 128 270X; the two mirrored quarter
// turns trade bits without the rotate-first flip style); 255 for a
// rotation of no whole quarter turn.  Mirror: 0 none, 1 Y, 2 X, 3 XY.
int plc_orientation_code(double rotation, int mirror);
// The word the last check stored (0 for a component never checked).
uint16_t plc_violation_flags(const place_typ* component);
// Checks the one component where it stands and stores its word, as the
// whole check would: after a move that the other components did not see.
void plc_store_violations(const place_typ* component);
// The lines of a component's violations: the off-board line alone, else
// one error line and one warning line as the bits ask.
void plc_print_comp_violations(const place_typ* component, uint16_t bits);
// Checks every component (the selected ones only with the flag), stores
// what each breaks and, with print_lines, reports it; the number of
// components with errors.  The first check opens the placement history.
int plc_check(bool selected_only, bool print_lines = true);
// The counts of components with each kind of violation and warning, as
// the last check stored them, or "No Placement Conflicts Detected.".
void plc_violation_summary(FILE* stream, bool selected_only);
// The placement part of the conflict report, into its open file: the
// components (the selected ones when any is) are checked again, then the
// summary, the overheated rooms and each component's violation lines.  0.
int plc_report_violations(FILE* stream);
// Forgets the stored words (a new design).
void plc_reset_violations();

// The re-check after a rule change: the place-rule commands mark the
// components a change reaches, and the next placement command checks them
// again.  The whole check clears the marks of what it checked, and the
// changed state when it checked every component.
void plc_mark_for_recheck(place_typ* component);
void plc_note_place_rules_changed();
bool plc_place_rules_changed();
// "rechkForPlaceRule", then every marked component that is placed is
// checked again and its word stored, its mark cleared; nothing when the
// rules did not change.  The number of components whose stored words hold
// errors after it; -1 when the rules did not change.
int plc_recheck_place_rules();
