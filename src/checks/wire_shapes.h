// Normalising the segment chain of one wire after an edit: merging
// consecutive collinear segments, zero-length segments and spikes
// (unspiking), joining collinear segments left by copies, and cutting out
// the loops of a chain that crosses itself.
#pragma once

#include <cstdint>

struct shape_typ;
struct wire_typ;

// True for a direction and its reverse ({1,2}, {3,4}, {5,6}, {7,8}) and for
// two equal odd codes; two equal even codes give false, so callers test
// equality first.
bool dirs_adjacent(int a, int b);

// The three unspike passes share one merge rule and differ in their
// bookkeeping.  Each takes the first shape of a chain (none allowed), which
// is never removed: a caller's pointer to it stays valid, while every other
// shape of the chain may go.
// Without undo records and without touching the zone index (wires under
// construction); merges only segments of equal width.
void unspike_wires(shape_typ* first);
// With undo records, without touching the zone index; merges only
// segments of equal pair state.
void unspike_wire_chain(shape_typ* first);
// With undo records, keeping zoned segments zoned; merges only segments of
// equal pair state, and afterwards gives the joints of the chain their end
// extensions again.
void unspike_zoned_wires(shape_typ* first);
// The clean-up of a routed wire's path before shields are laid beside it:
// spikes and collinear runs merge, and every hairpin (the path turning
// back alongside itself nearer than the pitch, where no shield could pass
// between) folds away, keeping the chain's two ends.  Undoable; zoned
// shapes stay zoned.  Gives the first shape, which stays the same, or none
// when nothing of any length is left.
shape_typ* clean_shape_chain(shape_typ* first, int32_t pitch);

// The contact test of two path shapes: true exactly when their centre lines
// meet at a point inside both shapes' extents, which is returned (for two
// collinear segments the start of their overlap).
bool shapes_connect(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y);
// Joins consecutive collinear segments of the wire that share an end point,
// in one pass (a joined segment is not compared again in the same call);
// undoable, zoned shapes stay zoned.  Returns the wire's first shape.
shape_typ* clean_redundant_shapes(wire_typ* wire);
// Cuts out the loops of the chain that starts with the shape: where a later
// segment crosses an earlier one away from their joints, the shapes between
// go and the two are cut to meet at the crossing.  Undoable.
void remove_wire_loops(shape_typ* first);
