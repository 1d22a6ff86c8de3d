// The pin-count limits beyond which the engine's connectivity measures leave
// a net out, derived from the design's own net sizes, and the coarse blocks
// in which the initial placement steps its raster of target cells.
#pragma once

// Rebuilds the net-size histogram of the signal nets and derives the break
// and the small and large limits from it.  The engine calls it at its first
// run, at the start of interchange, before the per-side passes of
// autodiscrete and before the initial placement.
void plc_set_net_size_limits();
// Counts the connected parts and discretes and sizes the blocks over the
// grid (plc_conn.set.grid_rows and grid_cols must hold the grid's size).
void plc_set_block_counts();
