// Wire corner slanting of freshly drawn wires in 45-degree routing.
#pragma once

#include <cstdint>

struct wire_typ;

// Cuts the wire's corners with 45-degree segments and short-cuts its
// detours where the new segments keep clear; only in diagonal mode 3 and
// up.  rezone: the changed shapes are zoned.
void slant_wire_corners(wire_typ* wire, bool rezone);
// The changes made.
int cut_corners(wire_typ* wire, bool rezone, int tries);
int shortcut_segments(wire_typ* wire, bool rezone);
// 1 and the point where the line from a in the direction, beyond c, meets
// the segment.
int line_meets_segment(int dir, int32_t ax, int32_t ay, int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, int32_t* ox, int32_t* oy);
