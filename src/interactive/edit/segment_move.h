// The geometry of one wire segment slid across itself: the moved segment and
// the two short joints that keep it joined to the segments before and after
// it.  The kernels only compute; the move engine lays the pieces into the
// wire, and the wire's clean-up takes out the overlaps they leave.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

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

// The move direction that carries a chain by (dx, dy) across the first of
// its pieces the offset does not run along: an E or W piece moves N or S
// by the sign of dy, an N or S piece E or W by the sign of dx, a NE or SW
// piece SE or NW, a SE or NW piece NE or SW (by the sign of dx, else of
// dy).  0 when every piece runs along the offset or has no direction.
int move_direction_of_offset(const std::vector<move_piece>& chain, int32_t dx, int32_t dy);

// The chain with one piece slid across itself by the part of (dx, dy)
// across it, in the move direction: the first piece (the last one, from
// the end) the kernels can move.  The moved piece's joints keep it on its
// neighbours; at the chain's end on the searched side there is no
// neighbour, so that end goes with the piece, while the other end stays.
// The joints may run back over a neighbour or have no length; the caller
// merges what runs in one line.  *origin, when given, holds for each piece
// the index of the piece it came from.  None when no piece can move so.
std::optional<std::vector<move_piece>> segment_move_chain(int move_direction, const std::vector<move_piece>& chain,
                                                          int32_t dx, int32_t dy, bool from_end,
                                                          std::vector<size_t>* origin);
