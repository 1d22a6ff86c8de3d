// The bus words of interactive routing that set how several wires routed
// together are spaced and gathered: "edit_bus_pitch", "edit_gather_wires"
// and "edit_bus_via_search".  Each is one undoable command.
#pragma once

#include <cstdint>

// Whether neighbouring bus wires may keep the gap.
bool irt_bus_spacing_fits(int32_t gap);

// The pitch kind ("wire_wire", "wire_via", "via_via") or a gap, given as
// the word and, for a gap, its length; 1 on an unknown word.
int edit_bus_pitch_kind(const char* word);
int edit_bus_pitch_gap(int32_t gap);
// Strict on/off words; 1 on any other word.
int edit_gather_wires(const char* word);
int edit_bus_via_search(const char* word);
