/*
 * Lines components up with their neighbours on the placement grid, and slides a footprint up to
 * whatever stops it nearby. A pass takes one class of components in list order: a scan collects
 * the occupants of a stretch around each, these vote for a row or column, and the component tries
 * cells from that line back towards its own. The full variant takes the component out of the grid
 * first, then either commits it to a new cell or puts it back exactly; any other variant moves
 * nothing and only sets marks. Scan results, offsets and the flip code travel through the shared
 * engine state, so calls must not be interleaved.
 */
#include "place/engine/align.h"

#include <algorithm>
#include <cstdlib>

#include "database/component.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_scans.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"
#include "runtime/event_hooks.h"

namespace {

plc_engine_state& align_engine() { return plc_engine; }

void rotated_cells(const place_typ* c, int side, int rotation, int32_t* w, int32_t* h) {
  plc_rotated_cells(c, side, rotation, w, h);
}

// Uses the side and rotation the component has now, so the result changes once a trial has moved
// it.
void rotated_cells(const place_typ* c, int32_t* w, int32_t* h) {
  plc_rotated_cells(c, c->side, plc_rotation_degrees(c), w, h);
}

// Stand-in until the improvement set-up gives every image its row kind:
// every image counts as square.
int row_kind(const place_typ*) { return 0; }

// Stand-in until the placement model marks the nets it visits by kind: no
// component is held in place by its nets.
bool held(const place_typ*) { return false; }

bool movable(const place_typ* c) { return !c->fixed() && !plc_keeps_exact_position(c); }

// The line a component stands on: its row, or its column for code 2.
int32_t line_of(place_typ* c, int code) {
  const place_pcb_auto_typ* r = plc_auto(c);
  return code == 2 ? r->grid_col : r->grid_row;
}

// The winner stays null when no occupant is movable. A score of 1 means that the proposer found no
// like neighbour on its line.
struct vote {
  place_typ* winner = nullptr;
  int score = 0;
  int group_count = 0;
};

// Each movable occupant proposes its own line; its like neighbours on that
// line vote for it.
vote count_votes(place_typ* c, int code, int found) {
  const plc_engine_state& e = align_engine();
  int32_t cw, ch;
  rotated_cells(c, &cw, &ch);
  // Lines are columns for code 2, so widths are compared there, and heights otherwise.
  const int32_t size = code == 2 ? cw : ch;
  const int32_t own = line_of(c, code);
  const int32_t own_group = plc_auto(c)->group;
  vote best;
  int32_t best_line = 1;
  int proposers = 0;
  // The occupant list is filled from index 1, so found is itself a valid index.
  for (int i = 1; i <= found; ++i) {
    place_typ* p = plc_comp_by_index(e.occupants[static_cast<size_t>(i)]);
    if (!p || !movable(p)) continue;
    ++proposers;
    const int32_t line = line_of(p, code);
    const int32_t p_group = plc_auto(p)->group;
    int score = 1, group_count = 1;
    for (int j = 1; j <= found; ++j) {
      place_typ* q = plc_comp_by_index(e.occupants[static_cast<size_t>(j)]);
      if (!q || q == p || !movable(q) || line_of(q, code) != line) continue;
      int32_t qw, qh;
      rotated_cells(q, &qw, &qh);
      const int32_t s = code == 2 ? qw : qh;
      // Only neighbours of about the same size vote. With size 5 the integer bounds admit 2 to 7
      // cells.
      if (s < size / 2 || s > 3 * size / 2) continue;
      // Both dimensions equal count double. A first proposer with one neighbour of the component's
      // exact size and one merely similar scores 1 + 2 + 1 = 4, before any group points.
      score += qw == cw && qh == ch ? 2 : 1;
      // A line nearer to the component than the best so far earns a point per voter. The first
      // proposer has no earlier line to compare with; it always becomes the best, so best_line is
      // a real line from the second one on.
      if (proposers >= 2 && std::abs(line - own) < std::abs(best_line - own)) ++score;
      // Group 0 means no group, so two ungrouped parts earn nothing here.
      if (plc_auto(q)->group != 0 && plc_auto(q)->group == p_group) ++score;
      if (p_group != 0 && p_group == own_group) ++group_count;
    }
    // The strict comparison leaves a tie with the proposer found earlier in the scan.
    if (score > best.score) {
      best = {p, score, group_count};
      best_line = line;
    }
  }
  return best;
}

// The occupants of the stretch the component lines up along, in scan
// order; the direction code back through code.
int scan_neighbours(place_typ* c, int32_t row, int32_t col, int rotation, int side, int* code) {
  const plc_grid& g = align_engine().grid;
  int32_t w, h;
  rotated_cells(c, side, rotation, &w, &h);
  *code = plc_run_direction(rotation, row_kind(c));
  int found = 0, empty = 0;
  // The stretch reaches three footprints before the component and just over three beyond it,
  // clamped to the grid. With h = 2 at row 10 it covers rows 4 to 18, across the component's own
  // columns.
  if (*code == 2)
    plc_grid_free_run(std::max(row - 3 * h, 1), col, side, scan_dir::kRowsUp, std::min(row + 4 * h, g.grid_rows),
                      std::min(col + w - 1, g.grid_cols), &found, &empty);
  else
    plc_grid_free_run(row, std::max(col - 3 * w, 1), side, *code, std::min(row + h - 1, g.grid_rows),
                      std::min(col + 4 * w, g.grid_cols), &found, &empty);
  return found;
}

}  // namespace

// Moves the component, out of the grid, onto the cell when its footprint,
// pins and outline find the cells free and the position passes the check;
// commits it there.
bool plc_try_line(place_typ* c, int32_t row, int32_t col, int rotation, int side) {
  plc_engine_state& e = align_engine();
  const image_typ* image = plc_side_image(c, side);
  const int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
  const int32_t key = plc_auto(c)->serial;
  int32_t x = c->x, y = c->y;
  plc_cell_to_origin(c, row, col, rotation, side, &x, &y);
  int status = GRID_OK;
  plc_grid_block_op(c, key, image, row, col, rotation, w, h, side, block_op::kTest, &status, grid_parts::kFootprint);
  // Nothing has moved yet, so a refusal here leaves the component where it was.
  if (status != GRID_OK) return false;
  if (e.ic_mode) plc_set_comp_location_flipped(c, x, y, rotation, side, e.flip_code);
  else plc_set_comp_location(c, x, y, rotation, side);
  // The pins are snapped at the new position before their cells are tested. From here on a refusal
  // leaves the component at the tried position, and the caller has to put it back.
  plc_snap_pins_to_grid(c);
  plc_grid_block_op(c, key, image, row, col, rotation, w, h, side, block_op::kTest, &status,
                    grid_parts::kPinsAndOutline);
  if (status != GRID_OK) return false;
  int result = 0;
  plc_check_position(c, x, y, rotation, side, 0, &result);
  // Only the low twelve bits of the result refuse the position; higher bits are ignored.
  if (result & 0xfff) return false;
  e.best_offset_x = plc_auto(c)->offset_x, e.best_offset_y = plc_auto(c)->offset_y;
  e.saved_flip_code = e.flip_code;
  int placed = 0;
  plc_commit_to_cell(c, row, col, side, rotation, w, h, &placed, commit_kind::kOrdinary);
  return true;
}

// Counterpart of plc_remove_footprint: enters all parts under the component's serial, then returns
// it to its zone. The component must already stand at its final position with its pins snapped.
void plc_enter_footprint(place_typ* c, int32_t row, int32_t col, int rotation, int side) {
  const image_typ* image = plc_side_image(c, side);
  int status = GRID_OK;
  plc_grid_block_op(c, plc_auto(c)->serial, image, row, col, rotation, plc_cells_wide(image), plc_cells_high(image),
                    side, block_op::kEnter, &status, grid_parts::kAll);
  plc_zone_return(c);
}

// Call this while the component still stands at the given cell, because its current x and y go
// into the removal.
void plc_remove_footprint(place_typ* c, int32_t row, int32_t col, int rotation, int side) {
  const image_typ* image = plc_side_image(c, side);
  int status = GRID_OK;
  plc_grid_footprint(c, plc_auto(c)->serial, row, col, rotation, plc_cells_wide(image), plc_cells_high(image), side,
                     &status, grid_op::kRemove, c->x, c->y, grid_parts::kAll);
  plc_zone_leave(c);
  // A standing component also holds the cells its body reaches beside its
  // footprint, at most one around it.
  plc_grid& g = plc_engine.grid;
  const int32_t key = plc_auto(c)->serial;
  int32_t row_hi = row, col_hi = col;
  plc_footprint_rect(row, col, rotation, plc_cells_wide(image), plc_cells_high(image), &row_hi, &col_hi);
  // Clears what is left under this serial on every plane; cells holding another key stay. A
  // footprint on rows 5 to 6 is searched on rows 4 to 7, within the grid.
  for (auto& plane : g.cells)
    for (int32_t r = std::max(1, row - 1); r <= std::min(g.grid_rows, row_hi + 1); ++r)
      for (int32_t k = std::max(1, col - 1); k <= std::min(g.grid_cols, col_hi + 1); ++k)
        if (plane[r][k] == key) plane[r][k] = 0;
}

// A quarter turn swaps the two directions: kind 1 gives 2 at 0 degrees and 1 at 90. Kind 0 and
// rotations off the quarter turns give 0, which the callers here treat as lining up by row.
int plc_run_direction(int rotation, int kind) {
  if (rotation == 0 || rotation == 180) return kind == 2 ? 1 : kind == 1 ? 2 : 0;
  if (rotation == 90 || rotation == 270) return kind == 2 ? 2 : kind == 1 ? 1 : 0;
  return 0;
}

// The new cell equals the old one unless a trial succeeded, which is how the pass tells whether
// the component moved.
void plc_align_component(place_typ* c, int32_t row, int32_t col, int rotation, int side, int32_t* new_row,
                         int32_t* new_col, int variant) {
  plc_engine_state& e = align_engine();
  *new_row = row, *new_col = col;
  int code = 0;
  const int found = scan_neighbours(c, row, col, rotation, side, &code);
  if (found == 0) return;
  place_typ* first = plc_comp_by_index(e.occupants[1]);
  // A first occupant that is missing or may not move ends the attempt, whatever the others would
  // vote.
  if (!first || !movable(first)) return;
  const vote v = count_votes(c, code, found);
  if (!v.winner || v.score <= 1) return;
  place_pcb_auto_typ* record = plc_auto(c);
  const int32_t own = code == 2 ? col : row;
  const int32_t line = line_of(v.winner, code);
  const int32_t own_group = record->group, winner_group = plc_auto(v.winner)->group;
  const bool same_group = winner_group != 0 && winner_group == own_group;
  // Marking moves nothing. In mode 0 a component already on the winning line is marked when the
  // score exceeds 3 within its own group, or 5 otherwise; in other modes the group count alone
  // decides.
  if (variant == align_variant::kMarking) {
    if (e.align_mark_mode == 0) {
      if (line == own && ((same_group && v.score > 3) || v.score > 5)) record->mark = 2;
    } else if (same_group && v.group_count > 3) {
      record->mark = 2;
    }
    return;
  }
  const image_typ* image = plc_side_image(c, side);
  const int32_t d = std::abs(line - own);
  const int32_t half = (code == 2 ? plc_cells_wide(image) : plc_cells_high(image)) / 2;
  // A line further off than half the extent is left alone: with 6 cells, shifts of 1 to 3 are
  // tried.
  if (d == 0 || d > half) return;
  const int32_t step = line > own ? -1 : 1;
  for (int32_t k = 0, target = line; k < d; ++k, target += step) {
    const int32_t r = code == 2 ? row : target, k_col = code == 2 ? target : col;
    if (plc_try_line(c, r, k_col, rotation, side)) {
      record->mark = 2;
      *new_row = r, *new_col = k_col;
      return;
    }
  }
}

// Class 1 takes the small components and class 0 the rest. Without a built grid nothing happens.
void plc_align_pass(int component_class, int variant, int flag_marking) {
  plc_engine_state& e = align_engine();
  plc_grid& g = e.grid;
  if (!g.built()) return;
  // The second round of the full variant votes again on the positions the first one left.
  const int loops = variant == align_variant::kFull ? 2 : 1;
  for (int loop = 0; loop < loops; ++loop) {
    if (variant == align_variant::kFull || flag_marking == 1)
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_auto(c)->mark = held(c) ? 1 : 0;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if ((plc_is_small(c) ? 1 : 0) != component_class || !movable(c) || !plc_is_placed(c)) continue;
      place_pcb_auto_typ* record = plc_auto(c);
      // A mark of 2 is dropped so that it has to be earned again, while 1 keeps the component out
      // of this pass.
      if (record->mark == 2) record->mark = 0;
      else if (record->mark == 1) continue;
      e.flip_code = c->flip_byte;
      // The line mode is overridden for this component alone and must be restored before the next
      // one.
      const int32_t saved_lookup = g.usable_line_mode[1];
      if (plc_image(plc_side_image(c, c->side)).mount_kind == 0 && g.usable_line_mode[0] == 1)
        g.usable_line_mode[1] = 1;
      e.best_offset_x = record->offset_x, e.best_offset_y = record->offset_y;
      const int rotation = plc_rotation_degrees(c), side = c->side;
      const int32_t row = record->grid_row, col = record->grid_col;
      int32_t new_row = row, new_col = col;
      if (variant == align_variant::kFull) {
        // Saved before the trials, since a refused trial can leave the component moved.
        const int32_t x = c->x, y = c->y;
        // Out of the grid, the component neither blocks its own trial cells nor turns up among its
        // neighbours.
        plc_remove_footprint(c, row, col, rotation, side);
        plc_align_component(c, row, col, rotation, side, &new_row, &new_col, variant);
        // No trial was committed, so the exact old position is restored first, then the pins, then
        // the grid cells. After a successful trial the commit has already been made.
        if (new_row == row && new_col == col) {
          plc_place_comp(c, 1, x, y, rotation, side, e.redraw_mode);
          plc_snap_pins_to_grid(c);
          plc_enter_footprint(c, row, col, rotation, side);
        }
        e.forced_position = 0;
      } else {
        plc_align_component(c, row, col, rotation, side, &new_row, &new_col, variant);
        if (flag_marking == 1 && !e.ic_mode && record->mark == 2) record->in_line = 1;
      }
      g.usable_line_mode[1] = saved_lookup;
      // Events are handled between components, once this one is settled. A stop request leaves the
      // later components, and any second round, undone.
      process_pending_events();
      if (plc_stop_requested()) return;
    }
  }
}

namespace {

// Free one-line ranges beside the footprint, tried outwards from it until
// one fails; how many passed, and the offsets the last trial left.
struct free_run {
  int32_t length = 0;
  int32_t offset_x = 0, offset_y = 0;
};

}  // namespace

// Code 0 looks only towards lower cells, 1 only towards higher ones, and 2 both ways; a row code
// of -1 leaves the row alone. dc and dr are the furthest distances looked at.
void plc_slide_to_neighbour(place_typ* c, int32_t r, int32_t col, int rotation, int side, int32_t* new_row,
                            int32_t* new_col, int col_code, int row_code, int32_t dc, int32_t dr) {
  plc_engine_state& e = align_engine();
  const plc_grid& g = e.grid;
  *new_row = r, *new_col = col;
  int32_t w, h;
  rotated_cells(c, side, rotation, &w, &h);
  // A footprint that does not lie wholly within the grid keeps its cell.
  if (col < 1 || col + w - 1 > g.grid_cols || r < 1 || r + h - 1 > g.grid_rows) return;
  const int32_t entry_x = e.best_offset_x, entry_y = e.best_offset_y;
  const bool far_end = e.refine_on == 1 || e.anchor_far_end == 1;
  int attempts = 0;
  // One range trial; true when the cells are free and the position passes.
  auto free_range = [&](int32_t r0, int32_t r1, int32_t c0, int32_t c1, int anchor) {
    int status = GRID_OK;
    int32_t value = 0;
    plc_try_cell_range(r0, r1, c0, c1, &status, side, &value, c, rotation, anchor, &attempts, w, h);
    return status == GRID_OK;
  };
  auto keep = [&](free_run& run) { run.offset_x = e.cand_offset_x, run.offset_y = e.cand_offset_y; };
  // Slides towards the shorter run when it stops short of the window; the
  // lower side wins a tie.
  auto decide = [&](const free_run& lo, const free_run& hi, int32_t window, int32_t at) {
    // Without far_end, or with both runs filling the window, the cell stays. At column 10 with a
    // window of 3, a left run of 1 and a right run of 3 give column 9.
    if (!far_end || (lo.length >= window && hi.length >= window)) return at;
    const free_run& run = lo.length <= hi.length ? lo : hi;
    e.best_offset_x = run.offset_x, e.best_offset_y = run.offset_y;
    return &run == &lo ? at - lo.length : at + hi.length;
  };

  // A direction the codes leave out does not hold the component back.
  free_run left, right;
  if (col_code == 1) left.length = dc;
  if (col_code == 0) right.length = dc;
  if ((col_code == 0 || col_code == 2) && col > 1) {
    // Tests one column at a time over the full height, and the first failure ends the run. At
    // column 1 the run stays 0.
    for (int32_t i = col - 1; i >= std::max(col - dc, 1) && free_range(r, r + h - 1, i, i, 0); --i) ++left.length;
    if (left.length < dc) keep(left);
  }
  if (col_code == 1 || col_code == 2) {
    // With far_end the scan starts just beyond the footprint, otherwise one column on from the
    // cell. It ends one column short of the grid edge.
    const int32_t first = std::min(far_end ? col + w : col + 1, g.grid_cols - 1);
    const int32_t last = std::min(first + dc - 1, g.grid_cols - 1);
    for (int32_t i = first; i <= last && free_range(r, r + h - 1, i, i, 1); ++i) ++right.length;
    // Here the clamp pulled the start back into the footprint, so the count is void. With 20
    // columns, width 4 and column 16, the start would be 20 but becomes 19.
    if (far_end && col + w > g.grid_cols - 1) right.length = 0;
    if (right.length < dc) keep(right);
  }
  int32_t c2 = decide(left, right, dc, col);
  c2 = std::clamp(c2, 1, std::max(1, g.grid_cols - w + 1));

  // The rows are scanned under the column just chosen, so the column has to be decided first.
  int32_t r2 = r;
  if (row_code != -1) {
    free_run down, up;
    if (row_code == 1) down.length = dr;
    if (row_code == 0) up.length = dr;
    const int32_t c_hi = std::min(c2 + w - 1, g.grid_cols - 1);
    if ((row_code == 0 || row_code == 2) && r >= 2) {
      for (int32_t i = r - 1; i >= std::max(r - dr, 1) && free_range(i, i, c2, c_hi, 2); --i) ++down.length;
      if (down.length < dr) keep(down);
    }
    if (row_code == 1 || row_code == 2) {
      const int32_t first = std::min(far_end ? r + h : r + 1, g.grid_rows - 1);
      const int32_t last = std::min(first + dr - 1, g.grid_rows - 1);
      for (int32_t i = first; i <= last && free_range(i, i, c2, c_hi, 3); ++i) ++up.length;
      if (far_end && r + h > g.grid_rows - 1) up.length = 0;
      if (up.length < dr) keep(up);
    }
    r2 = decide(down, up, dr, r);
  }
  r2 = std::clamp(r2, 1, std::max(1, g.grid_rows - h + 1));
  *new_row = r2, *new_col = c2;
  // Deciding may have overwritten the best offsets even for a zero shift, so an unmoved component
  // gets back those it came in with.
  if (r2 == r && c2 == col) e.best_offset_x = entry_x, e.best_offset_y = entry_y;
}
