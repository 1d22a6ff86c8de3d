// The design's bounds derived from its boundary shapes, the check that its
// coordinates fit the routers' integer arithmetic, the boundary outlines as
// wires of the boundary net, and the halving of long diagonal paths so that
// their boxes stay small in the zone index.
#pragma once

#include <cstdint>

#include "database/design.h"

struct shape_typ;

// A boundary of the design file: a chain of boundary shapes, each on a real
// layer or on a named layer set ("PCB", "signal").
struct boundary_record {
  boundary_record* next = nullptr;
  shape_typ* shapes = nullptr;
};

// The PCB bounds are design_bounds (design.h); the signal bounds are the area
// in which signal routing happens; the saved copy is taken when the PCB
// bounds are computed.
extern design_box signal_bounds;
extern design_box saved_pcb_bounds;

// Sets the PCB, signal and saved bounds from the boundaries, clipped to the
// limit box when one is given.  A design whose coordinates could overflow
// the routers' arithmetic ends the run (code 7).
int compute_design_bounds(const boundary_record* boundaries, const design_box* limit);
// The boundary net "$Boundry$" with one outline wire per layer of each
// boundary shape of the chain; then, outside data preparation, the halving.
void build_boundary_polygon(shape_typ* boundary_chain);
// One copy of the outline per layer from first to last, each a new wire of
// the boundary net.
void copy_boundary_to_layers(const shape_typ* outline, int first, int last);

// The halving limit: the pseudo inch / 32.
int32_t halving_limit();
// Halves the long diagonal paths of every terminal and wire of every net.
void half_net_shapes();
// The same over one chain (its head may change).
void half_shapes(shape_typ** head, int32_t limit);
// Cuts a diagonal path at its midpoint until both extents of every piece
// are below the limit; the pieces follow it in the chain.
void halve_path_shape(shape_typ* path, int32_t limit);

// The two closed segments intersect (touching counts).
bool segments_intersect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                        int32_t by2);
