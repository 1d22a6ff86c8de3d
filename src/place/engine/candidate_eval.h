// Judging one candidate of a position search: a component at a cell, a
// rotation and a side is tested for its rooms, its grid cells and the
// placement check, priced, and kept when it beats the caller's best.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;

// The caller's best candidate; evaluations change it only on improvement.
struct plc_best_candidate {
  double cost = 2147483647.0;
  int32_t row = 0, col = 0;
  int rotation = 0;
  int found = 0;
  int32_t* extra_slot = nullptr;  // takes extra_value when zone_entry_copy is 1
  int32_t extra_value = 0;
};

namespace pricing {
constexpr int kDistance = 0, kCost = 1;
}

// pricing kCost prices by the engine's cost of the kind, kDistance by the
// cell distance from the target; any other mode stops after the legality
// tests, a through-hole component's pins on the other side among them.
// legal is 1 when the candidate passed them.
void plc_eval_cell(place_typ* component, int32_t row, int32_t col, int rotation, int side, int cost_kind,
                   int32_t width, int32_t height, plc_best_candidate* best, int pricing_mode, double target_row,
                   double target_col, int* legal);
// Prices the candidate over its rotation and, with orientation pairs on,
// the opposite or all four.  illegal is 1 when the candidate failed.
void plc_eval_cell_rotations(place_typ* component, int32_t row, int32_t col, int rotation, int side, double penalty,
                             int cost_kind, int trial, double* cost, int* illegal, int* best_rotation,
                             double* position_penalty);
// reject is 1 when the footprint leaves the rooms the component keeps to.
void plc_room_fit_test(place_typ* component, int32_t row, int32_t col, int rotation, int32_t width, int32_t height,
                       int* reject);
// Evaluates the cell over the permitted rotations; the single permitted
// orientation's code (1, 2, 4, 8) when only one is permitted, else 0.
int plc_eval_cell_orients(place_typ* component, int32_t row, int32_t col, int side, int* chosen_rotation,
                          int fixed_rotation, plc_best_candidate* best);

// A room box in cells (the rooms a component is confined to for one move).
struct plc_room_cells {
  int32_t row_lo = 0, row_hi = 0, col_lo = 0, col_hi = 0;
  int side = 2;
  bool own = false;  // one of the component's own rooms
};
// A room that confines a component: one of its own (included in it
// itself) or one that includes a cluster it belongs to.
struct room_typ;
struct plc_confining_room {
  const room_typ* room = nullptr;
  bool own = false;
};
// The rooms that confine the component, each once: its own rooms, the hard
// inclusions first, then those of its clusters.
std::vector<plc_confining_room> plc_confining_rooms(const place_typ* component);
// The room list of the component being placed; emptied by a commit.
std::vector<plc_room_cells>& plc_room_list();
// Fills the room list with the rooms that confine the component: the rooms
// it is included in itself (its own rooms, the hard inclusions first), then
// those that include a cluster it belongs to; each once, as the cells that
// lie wholly inside the room's box.
void plc_build_room_list(const place_typ* component);
// The side all rooms of the list lie on (0 front, 1 back, 2 both), -1 when
// they differ or the list is empty.
int plc_room_list_side();
void plc_room_box(const std::vector<plc_room_cells>& rooms, int32_t* row_lo, int32_t* row_hi, int32_t* col_lo,
                  int32_t* col_hi);
