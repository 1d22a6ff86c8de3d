// How full the global cells are: the free capacity of a cell's sides, the
// congestion level the congestion view colours a cell with, and the
// drawings of the global-cell views (congestion, preferred directions,
// cell labels).  The analysis views are exclusive: at most one is on.
#pragma once

#include <cstdint>

struct gtile_typ;

// Cell sides: 1 high y (north), 2 low y (south), 3 high x (east), 4 low x
// (west).
int32_t gtile_side_cap(const gtile_typ* t, int side);
int32_t gtile_side_used(const gtile_typ* t, int side);
int32_t gtile_side_blocked(const gtile_typ* t, int side);
// The side's capacity less its usage (and its blockage, unless the usage
// already holds the blockage); negative when overflowed.
int32_t gtile_side_free(const gtile_typ* t, int side);
// The cell's preferred direction: 0 none, 1 horizontal, 2 vertical, 3 both.
int gtile_preferred_direction(const gtile_typ* t);
// True while global cells exist.
bool gcells_exist();
// The box a cell covers, in database units.
void gcell_box(int col, int row, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);

// The columns and rows of the cells inside the view's window (1-based,
// clamped to the grid); the whole grid without a window.
struct gcell_range {
  int col_lo = 1, col_hi = 0, row_lo = 1, row_hi = 0;
};
gcell_range visible_gcell_range();

// The congestion thresholds, percent of free capacity.
struct congestion_limits_typ {
  int lower = -20;
  int upper = 5;
};
extern congestion_limits_typ congestion_limits;

// -1 when the cell is not drawn, else a level from 0 (least) to 1 (fullest).
double gcell_congestion_level(const gtile_typ* t);
// From the command (from_command) the thresholds are stored and the view
// switched on; the repaint draws with the stored ones.  0 always.
int congestion_analysis_command(int lower, int upper, bool from_command);
void draw_gcell_directions();
void draw_gcell_info(bool force);
void draw_bundle_cell_info(bool force);

// -- the exclusive analysis views ----------------------------------------------------

// "view_congestion_analysis", "view_conduit_analysis",
// "view_groute_layer_direction" or "view_analysis_off".
const char* current_analysis_view();
// Switches the previous view's variable off and the new one's on, then
// repaints.  Leaving a view switches its display off: "view_density" hides
// the analysis display layer, the others through gcell_draw.view_left.
void select_analysis_view(const char* name);
// The display layer "Density" whose view toggle shows the placement
// analyses; made hidden the first time it is asked for.
struct layer_typ* analysis_display_layer();
// Sets the view's variable on and back off, so that a toggle snaps back
// after a refused request.
void snap_back_view_toggle(const char* name);

// -- drawing ---------------------------------------------------------------------------

// What the views draw through; the design view fills it in.  Unset entries
// draw nothing.
struct gcell_draw_table {
  void (*fill_box)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, double ramp) = nullptr;
  void (*outline_box)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) = nullptr;
  void (*text)(int32_t x, int32_t y, int layer, const char* text) = nullptr;
  // The colour-ramp legend with its two captions.
  void (*ramp_legend)(const char* low, const char* high) = nullptr;
  // Sample boxes of ramp 0.0, 0.5 and 1.0 with their captions.
  void (*direction_legend)(const char* horizontal, const char* orthogonal, const char* vertical) = nullptr;
  // True when the user interrupted the drawing.
  bool (*poll_interrupted)() = nullptr;
  // True while the design is drawn for a plotter, or repainting is off.
  bool (*drawing_suppressed)() = nullptr;
  // Switches the cell information and blocked-pin displays off without a
  // repaint, once the cells they label are gone.
  void (*cell_displays_off)() = nullptr;
  // Switches off, without a repaint, the display the analysis view being
  // left was drawn for; the view switch repaints once afterwards.
  void (*view_left)(const char* view) = nullptr;
};
extern gcell_draw_table gcell_draw;
