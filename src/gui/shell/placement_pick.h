// The mouse of the placement pick modes (user modes 55 to 74 but 61): the
// canvas hands their events here instead of to the installed behaviour, so
// that each mode gives press, drag and release its own meaning.
#pragma once

#include "gui/shell/canvas_events.h"

// An event in canvas pixels for the mode's handler; the modes whose tools
// install a mouse behaviour get it as any other mode does.
void plc_pick_dispatch(const canvas_event& e);
// The lock mode (kind 0) and the swap modes (kinds 1 gates, 2 subgates,
// 3 pins, 4 terminators): the press starts a box, the drag draws it and the
// release locks or unlocks, or swaps, what it holds.
void plc_pick_lock_swap_mode(const canvas_event& e, int kind);
// The place modes: the next component to place (in the place-list mode the
// next of the place list) follows the cursor, snapped to the grid; press
// and release place it there.
void plc_pick_place_mode(const canvas_event& e);
// The push mode: a box picks the group, which follows the cursor, snapped
// to the grid; press and release push it there, its neighbours pushed out
// of its way, and the group stays selected.
void plc_pick_push_mode(const canvas_event& e);
// The pivot mode: a box picks the group, the cursor turns it about the
// point it is held by in steps of the pivot increment; press and release
// turn it so.
void plc_pick_pivot_mode(const canvas_event& e);
// The flip mode: the components of the box go to their other side at once.
void plc_pick_flip_mode(const canvas_event& e);
// The mirror mode: the components of the box are mirrored at once by the
// mirror "mode mirror M" gave.
void plc_pick_mirror_mode(const canvas_event& e);
// The trade mode: a box holding two components trades them at once;
// otherwise a second box picks the partner.
void plc_pick_trade_mode(const canvas_event& e);
// The align mode: a box picks the group, a click on the reference
// component aligns it there.
void plc_pick_align_mode(const canvas_event& e);
// Forgets the pick in progress, a box half drawn included.
void plc_pick_reset();
// Ends the pick: what every mode does when it has acted, and what a
// change of mode does to a pick begun before it.
void plc_cancel_pick();

