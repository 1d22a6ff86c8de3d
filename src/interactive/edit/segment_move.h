// The geometry of one wire segment slid across itself: the moved segment and
// the two short joints that keep it joined to the segments before and after
// it.  The kernels only compute; the move engine lays the pieces into the
// wire, and the wire's clean-up takes out the overlaps they leave.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// One straight piece from (x1, y1) to (x2, y2) with its direction code.
struct move_piece {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int dir = 0;
};

// The direction code of the piece's points: 0 for none, an arc-free code
// for orthogonal and diagonal pieces, the any-angle code otherwise.
int piece_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Whether the neighbours of a diagonal segment form a staircase the segment
// can slide along: a NE segment between N or E neighbours, SW between S or
// W, SE between S or E, NW between N or W.
bool diagonal_neighbours_allowed(int previous_dir, int segment_dir, int next_dir);

// The start joint, the moved segment and the end joint of the segment slid
// in the move direction (1 N, 2 S, 3 E, 4 W, 5 NE, 6 SW, 7 SE, 8 NW) by the
// part of (dx, dy) across it; the joints run from the old joint points to
// the new ends.  None when the segment's direction does not suit the move,
// its neighbours do not allow it, or a piece would turn round.
std::optional<std::array<move_piece, 3>> move_segment_kernel(int move_direction, const std::optional<move_piece>& previous,
                                                             const move_piece& segment,
                                                             const std::optional<move_piece>& next, int32_t dx,
                                                             int32_t dy);
