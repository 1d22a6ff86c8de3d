// The pieces a probe is cut into: making a piece of a probe on the list of
// new probes, keeping a piece's kind in line with its geometry, and the
// tests of which obstacles a probe may push or squeeze past.
#pragma once

#include <cstdint>

struct probe_typ;
struct shape_typ;

// A piece of the probe over the box, with the probe's parent, kind and slant
// bits, put on the list of new probes; none when the pool is exhausted.
probe_typ* rtrfr_make_piece(probe_typ* probe, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// A triangle becomes a trapezoid, a trapezoid without slants or too short
// for them a rectangle, a rectangle loses stray slant bits.
void rtrfr_normalize(probe_typ* probe);
// Whether a wire (any mode) may be jumped, and a via squeezed past; mode 4
// also allows the connection's own net.
bool rtrfr_is_pushable(const shape_typ* shape, int mode);
bool rtrfr_is_pushable_via(const shape_typ* shape, int mode);
