// What the lock and the swap pick modes do with a box dragged over the
// view: journalled command lines, so that a replay of the journal does the
// same without the mouse.
#pragma once

#include <cstdint>

// The swap modes' kinds: 1 gates, 2 subgates, 3 pins, 4 terminators.
// Runs "select area KIND" over the box, "swap KIND 1" and "unselect area
// KIND" over the box again (corners as given, in design units), then puts
// the user mode of the kind back for the next box.
void plc_journal_area_swap(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// True while those lines run: the swap passes then keep to what the box
// selected, and the gate and subgate selection keeps what was selected
// before it.
bool plc_area_swap_running();

// Every component touching the box, locked ones too, goes into "unlock
// component" lines when locked and into "lock component" lines when not.
void plc_journal_lock_toggle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
