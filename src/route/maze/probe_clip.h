// Clipping a new probe so that it stops one unit before what it meets: a
// straight cut for every kind of probe, cuts along 45-degree lines, the
// slide of a slant strip, and the two diagonal jumps that build the part of
// a probe lying beyond a 45-degree line.
#pragma once

#include <cstdint>

struct box_typ;
struct probe_typ;
struct shape_typ;

// Sides: 1 N, 2 S, 3 E, 4 W.
// The straight clip of P at coordinate v; the low four bits of bits are
// set in P's side flags.  Answers the new bound, or the bits set.
int32_t rtrtr_clip_probe_side(int side, probe_typ* p, int32_t v, uint32_t bits);
// The clip of any probe against an obstacle (its box, or the box given).
void rtrtr_clip_probe(probe_typ* p, const shape_typ* obstacle, const box_typ* box, int side);
void rtrtr_clip_positive_diag(probe_typ* p, const box_typ& box, int side);
void rtrtr_clip_negative_diag(probe_typ* p, const box_typ& box, int side);
// Kills P (and Q) when its slant geometry is broken.
void rtrtr_check_clipped(probe_typ* p, probe_typ* q);
void rtrtr_clip_slant(probe_typ* p, const box_typ& box);
// The parts of P beyond the 45-degree line through (x, y).
void rtrtr_probe_positive_diag_jump(probe_typ* p, int32_t x, int32_t y, probe_typ** first, probe_typ** second);
void rtrtr_probe_negative_diag_jump(probe_typ* p, int32_t x, int32_t y, probe_typ** first, probe_typ** second);
