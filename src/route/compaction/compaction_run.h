// The compaction run: the steps of one direction and the driver of the
// passes with its checks and reports.
#pragma once

#include <cstdint>
#include <vector>

#include "route/compaction/compaction_graph.h"
#include "route/compaction/compaction_model.h"

struct place_typ;

namespace compaction {

// What the steps of one run did.
struct run_tally {
  std::vector<place_typ*> moved;  // each component once
  bool wiring_changed = false;
  bool boundary_changed = false;
  int changes = 0;  // objects moved and boundaries changed, over the run
};

// The graph of one direction over the design: components, the vias and
// junction points of the nets and the segments of their wires across the
// motion (those of wires that may not move are fixed obstacles).
// move_wires: pre-routed wiring takes part.  tile_size: the global cell
// size of the global-routing pass whose cells estimate the room of each
// gap (0: no pass, no estimate).
cp_graph build_design_graph(int direction, const settings& s, bool move_wires, int32_t tile_size);

// One direction: build, solve, move.  False when the step could not move
// anything because the design's size would change.
bool compaction_step(int direction, const settings& s, bool move_wires, int32_t tile_size, run_tally& tally);

// The pass driver of the command with its summary.
void run_compaction(bool move_wires);

// The checks before a variable-size run; true when the user declines.
bool confirm_protected_wires();
bool report_overlap_groups();
// Whether no wire of any net could move.
bool no_movable_wires();

}  // namespace compaction
