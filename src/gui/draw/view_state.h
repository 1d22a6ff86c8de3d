// What the design view shows and where it looks, kept whether or not a
// window draws it: the zoom commands, fits, rubber bands, the coordinate
// display, measurements and the 3-D angles all act on this one record, and
// a GUI paints from it.
#pragma once

#include <cstdint>
#include <string>

struct view_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// An extent box that holds nothing yet; extend_box grows it.
view_box empty_extent();
bool extent_is_empty(const view_box& box);
void extend_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, view_box* box);

enum rubber_kind { RUBBER_NONE = 0, RUBBER_RECT = 1, RUBBER_LINE = 2 };

struct view_measure {
  bool valid = false;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int64_t dx = 0, dy = 0;
  int64_t distance = 0;  // rounded half away from zero
};

struct view_state_rec {
  // The last two views shown, for "zoom previous": -1 none recorded yet,
  // 0 only the last one, 1 the previous one too.
  view_box last_window, previous_window;
  int previous_state = -1;
  bool transform_3d = false;
  double latitude = 0.0;   // radians
  double longitude = 0.0;  // radians
  bool coord_shown = false;
  int32_t coord_x = 0, coord_y = 0;
  rubber_kind rubber = RUBBER_NONE;
  int32_t rubber_x0 = 0, rubber_y0 = 0;  // the anchor
  int32_t rubber_x = 0, rubber_y = 0;    // the moving end
  double rubber_length = 0.0;            // shown beside a moving line
  view_measure measure;
  // What the view command switched: the grid drawing styles (1 lines,
  // 2 dots), the last layer it named, and the displays drawn over the design.
  int place_grid_style = 1, route_grid_style = 1;
  const struct layer_typ* last_view_layer = nullptr;
  bool force_vector = false;
  bool irdrop_labels = false, port_texting_labels = false;
  bool groute_layer_dir = false, gcell_information = false, groute_blocked_pins = false;
  bool row_column = false, dlp_violations = false;
  // The box "zoom all" shows when the placement widened it, with the
  // design's bounds it was made over: a design of other bounds shows its own.
  view_box world, world_basis;
  bool world_set = false;
};

view_state_rec& view_state();

// What a zoom gesture is doing, for the drawing to adapt to: 0 nothing,
// 1 a live zoom-out step, 3 a continuous-zoom step, 4 the saved window
// restored, 6 continuous zoom starting, 9 the gesture's final command
// (whose window is reached already, so that it is not animated again).
extern int zoom_phase;
// Shows or hides the global-routing cells' information; a change is stored
// and told to the GUI variable "view_gcell_information" (set first to the
// other word, so that a watcher sees a change however it stood), and the
// view repainted unless asked not to.
void set_view_gcell_information(bool on, bool no_repaint);
// Back to a fresh view (a design read anew, and tests).
void reset_view_state();

// The box the view shows; the design's boundary until something zoomed.
view_box current_view_box();
// How many times the design's width the shown width is magnified.
double view_zoom_factor();

// Each view shown is recorded; view_zoom_previous goes back to the one
// before the last, so that asked again it returns to where it was.
void view_zoom_box(const view_box& box);
// What "zoom all" shows: the design's bounds, unless set_world_window
// widened them for the placement's displays.
view_box world_window();
void set_world_window(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
void view_zoom_all();
void view_zoom_center(int32_t x, int32_t y);
// The "zoom coord" line that shows a world box (corners in either order),
// marked dynamic when asked and 3D while the view is.
std::string zoom_coord_line(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool dynamic);
// Factors below 1 count as 1.
void view_zoom_in(double factor);
void view_zoom_out(double factor);
// By a third of the shown width (dx) or height (dy), in units of thirds.
void view_pan_thirds(int dx, int dy);
// The dynamic zoom: animated when the view has a canvas, else the box.
void view_zoom_dynamic(const view_box& box);
// false (and nothing changes) until two views have been recorded.
bool view_zoom_previous();
// Records the box as the view last shown.
void push_last_window(const view_box& box);
// Widens a non-empty box by 5 % of its size on each side and zooms to it.
void zoom_to_extent(const view_box& box);

// The end of a rubber line made horizontal or vertical, whichever is nearer.
void snap_orthogonal(int32_t x1, int32_t y1, int32_t* x2, int32_t* y2);
void rubber_clear();
void rubber_rect_init(int32_t x, int32_t y);
void rubber_rect_move(int32_t x, int32_t y);
void rubber_line_init(int32_t x, int32_t y);
void rubber_line_move(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void rubber_line_move_ortho(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void view_update_coord(int32_t x, int32_t y);
const view_measure& view_measure_points(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The measure tool's two points.  Apart by more than six pixels either way
// they are a distance, to be shown (true).  Closer, they are a click
// (false): its point's coordinates are shown, and a paired wire under it
// becomes the measured wire, shown from then on, or none is shown.
bool measure_click(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
