// Clusters as blocks: each placement group is sized from its members'
// areas and its unplaced members are packed side by side in a staging area
// above the board, where the user sees the clusters as blocks; the packed
// block becomes the cluster record that keeps every member's offset.  A
// cluster whose members keep their offsets is then placed as one block: at
// the cheapest zone site of the zone grid, or failing that at the first
// free grid position, every member committed at its offset.
#pragma once

#include <cstdint>

struct macro_typ;
struct pgroup;
struct place_typ;

// Sizes every group and packs its unplaced members beside the board.
void plc_size_clusters();
// Packs one group's unplaced members: kind 1 fills rows, kind 2 columns;
// the cursor (the last member's box corner) is in and out.
void plc_pack_cluster(pgroup& group, int kind, int32_t ordinal, int32_t* cursor_x, int32_t* cursor_y);
// Places one member at the first free spot from (x, y) along the row.
void plc_pack_cluster_member(place_typ* member, int32_t x, int32_t y, int kind, int32_t spacing, int32_t* row_w,
                             int32_t* row_h, int32_t* cursor_x, int32_t* cursor_y, int32_t* first_w,
                             int32_t* first_h, int* placed_count);
// Non-zero while the component's footprint at the origin meets another
// component's.
int plc_position_conflicts(place_typ* component, int32_t x, int32_t y, int rotation, int side);

// The mean connection target (row, column) of the group's unplaced members.
void plc_cluster_target(const pgroup& group, double* row, double* col);
// The summed cost of the given kind of each unplaced member, all members
// counted as placed.
void plc_cluster_internal_cost(const pgroup& group, double* cost, int kind);
// Lays the members that keep offsets out around the grid point (column,
// row): the block at rotation 0 on the side.
void plc_place_cluster_at(const pgroup& group, int32_t col, int32_t row, int side, int rotation);

// The block geometry of a cluster record: its extent around the first
// member's origin, from the members' offsets and footprints.
struct plc_cluster_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};
plc_cluster_box plc_cluster_extent(const macro_typ& cluster);
// The cluster origin that puts the block's lower-left corner on (x, y).
void plc_cluster_origin_at(int32_t x, int32_t y, const plc_cluster_box& box, int rotation, int32_t* ox, int32_t* oy,
                           int side);
// A member's rotation (degrees) when the block turns by the cluster
// rotation onto the side, d being its own rotation less the reference's.
int plc_member_rotation(int member_rotation, int member_side, int side, int cluster_rotation, int reference_rotation);
// A member's origin when the block's origin is (cx, cy).
void plc_member_origin(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int cluster_rotation, int side, int32_t* x,
                       int32_t* y);

// Tries (grid_op::kTest) the group's unplaced members around the cell at
// the block rotation and side; status 0 when every member fits.
void plc_try_group_at_cell(const pgroup& group, int32_t row, int32_t col, int rotation, int side, int* status,
                           int parts);
// The cheapest zone site for the block; found 0 when none.  A room a member
// is itself included in keeps the search to the zones near the target.
void plc_zone_search_group_site(const pgroup& group, int rotation, int side, int32_t width, int32_t height,
                                double* best_cost, int32_t* best_row, int32_t* best_col, int* found, int cost_kind,
                                double target_row, double target_col);
// The first free grid position for the block around the target, then
// anywhere on the grid.
void plc_cluster_free_site(const pgroup& group, double target_row, double target_col, int rotation, int32_t width,
                           int32_t height, int side, int* found, int32_t* row, int32_t* col);
// Commits every unplaced member at its offset from the block at the cell.
void plc_commit_cluster_at(const pgroup& group, int32_t row, int32_t col, int side, int rotation, int* placed);
// Places a locked group as one block; not_placed 1 when no site was found
// (its members then carry the failed mark, 2 in the low byte of their
// engine flags).
void plc_place_cluster(const pgroup& group, int* not_placed);
