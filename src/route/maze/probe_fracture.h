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

struct box_typ;
struct padstack_typ;
struct net_typ;
struct wave_item;
struct wire_typ;

// Cuts the parts of a probe that lie beside the obstacle (or beside the
// grown box of the item, when one is given) into pieces on the list of new
// probes; the probe keeps the part in front of the obstacle.  side 1 to 4
// is the expansion direction, 0 cuts on both axes.  With recost every piece
// and the probe are priced again.  The number of pieces made.
int rtrfr_fracture_probe(probe_typ* probe, const shape_typ* obstacle, const wave_item* item, int32_t gap, int side,
                         bool recost);
// The consistency check of a piece against the probe as it was before
// fracturing; the goof code (0 when sound).
int rtr_fracture(const shape_typ* obstacle, const probe_typ* before, const probe_typ* piece);
// Cuts a via probe around the obstacle's box on every layer of the via;
// the pieces are put on the via grid.  The number of pieces made.
int rtrfr_fracture_via(probe_typ* probe, const shape_typ* obstacle, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                       padstack_typ* via);
int rtrfr_frac_via_rect_by_45diag(probe_typ* probe, const shape_typ* path, const box_typ& box, padstack_typ* via);
// Shrinks the probe to the via grid of the via; 0 usable, 1 killed.  cost
// is the caller's running cost of the via (raised for an accepted off-grid
// via).
int via_grid_probe(probe_typ* probe, padstack_typ* via, int* cost);
bool rtrfr_is_movable_wire(const shape_typ* shape);
bool rtrfr_is_plain_wire(const wire_typ* wire);
bool rtrfr_has_no_shield(const net_typ* net);
