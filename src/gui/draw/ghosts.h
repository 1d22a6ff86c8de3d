// The rubber-band ghosts: the transient feedback drawn over the design while
// the mouse moves (lines, boxes, circles, the wires of a route under way, the
// marks of its targets, a crosshair, a small cross and a length gauge).  Every item is drawn in an
// exclusive-or drawing state, so drawing it a second time takes it away and
// the design under it never has to be painted again.  The items are kept
// with their pixel points, projected once per view change; all of them are
// on the screen or none is.
#pragma once

#include <cstdint>

enum ghost_kind : int32_t {
  GHOST_LINE = 0,
  GHOST_BOX = 1,
  GHOST_CIRCLE = 2,
  GHOST_WIRE = 3,
  GHOST_COMPLEX_VIA = 4,
  GHOST_TARGET = 5,
};

// One ghost item, from the "ghost_typ" pool.  A point whose moves flag is
// set is kept relative to the ghost offset.
struct ghost_typ {
  ghost_typ* next;
  // Pixels: the two points of a line, box or wire (a box's as its minimum
  // and maximum corners); a circle's centre first.
  int32_t px0, py0, px1, py1;
  int32_t pwidth, pclearance, pradius;
  // World.
  int32_t x0, y0, x1, y1;
  int32_t width;  // line and wire width; a circle's line width; a target's size
  int32_t radius;
  int32_t clearance;
  int32_t cap0, cap1;  // -1: no end cap
  int32_t colour;      // a colour slot of the palette; -1 none
  int32_t fill;        // 0: none
  int32_t mode;        // the wire drawing mode; a target's orientation
  int32_t kind;
  int32_t flags;  // bit 0: culled
  uint8_t moves0, moves1;
  uint8_t outline_only;
  uint8_t matched;
};

constexpr int32_t kGhostCulled = 1;

// Showing and moving.
void ghost_show();
void ghost_hide();
void ghost_toggle();
bool ghosts_shown();
void ghost_move_to(int32_t x, int32_t y);
void ghost_reproject(bool hide_first);

// Adding.  A point moves with the offset when its fixed argument is 0.
ghost_typ* ghost_add_line(int32_t x0, int32_t y0, int fixed0, int32_t x1, int32_t y1, int fixed1, int colour,
                          int32_t width);
ghost_typ* ghost_add_box(int32_t x0, int32_t y0, int fixed0, int32_t x1, int32_t y1, int fixed1, int colour);
// An equal circle already there is taken away instead (1); else added (0).
int ghost_add_circle(int32_t x, int32_t y, int32_t radius, int fixed, int colour, int32_t line_width);
ghost_typ* ghost_new_wire_item(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t clearance,
                               bool outline_only, int32_t cap0, int32_t cap1, int colour, int fill, int mode);
// A wire of the pending set in the highlight or the normal drawing mode;
// shown by the next flush.  Nothing without a canvas.
void ghost_add_wire(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t clearance,
                    bool outline_only, int32_t cap0, int32_t cap1, int colour, int fill, bool highlight);
// The same with no end caps and the drawing mode given.
void ghost_add_wire_mode(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t clearance,
                         bool outline_only, int colour, int fill, int mode);
// ghost_reset_modes, ghost_flush and the targets, which the floors below
// call too, are the display hooks' (gui_display below).

// Frees every item and forgets the markers; unless keep_screen, erases them
// first (with it the caller paints the view anew).
void ghost_clear(int keep_screen);
void ghost_free_list(ghost_typ* list);
// Takes one item of the main list away (erased while shown).
void ghost_remove(ghost_typ* item);

// The markers.
void ghost_set_crosshair(int32_t x, int32_t y, int style, int colour);
void ghost_set_crosshair_style(int style);
void ghost_clear_crosshair();
void ghost_set_cross_marker(int32_t x, int32_t y, int colour);
void ghost_clear_cross_marker();
void ghost_set_length_gauge(int32_t x, int32_t y, int64_t current, int64_t minimum, int64_t maximum, bool has_minimum,
                            bool has_maximum, int place_x, int place_y);
void ghost_clear_length_gauge();

// How many ghost drawings have been made: a window that shows the canvas
// shows it again when the count moved.
long long ghost_drawings();

// What the lists hold, for a look from outside.
const ghost_typ* ghost_main_list();
const ghost_typ* ghost_wire_list();
const ghost_typ* ghost_pending_wires();
const ghost_typ* ghost_target_list();
bool ghost_target_params_set();
int ghost_offset_x();
int ghost_offset_y();

// The view's painting over the ghosts: they are taken off the canvas
// before it paints (unless the paint clears the whole canvas, which takes
// them off anyway) and put back, projected afresh, after it.  A canvas the
// ghosts are not on (an off-screen picture) is painted without them.
class ghost_paint_scope {
 public:
  explicit ghost_paint_scope(bool clears_canvas);
  ~ghost_paint_scope();
  ghost_paint_scope(const ghost_paint_scope&) = delete;
  ghost_paint_scope& operator=(const ghost_paint_scope&) = delete;

 private:
  bool was_shown_ = false;
};

// The display hooks' entries (install_display_hooks).
namespace gui_display {
void* ghost_add_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ghost_clear(void* ghost);
void ghost_add_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int colour, bool highlight);
void ghost_add_circle(int32_t x, int32_t y, int32_t radius, int colour);
void ghost_set_crosshair(int32_t x, int32_t y, int colour);
// The pending wires and targets replace the shown ones, only the
// difference drawn; then everything is shown.
void ghost_flush();
// The wire drawing modes of the layout: (0, 2) for boards, (3, 3) for chips.
void ghost_reset_modes();
// A target of the pending set: the arrow from (x0, y0) to the target point
// (x1, y1), its arrowheads size units from that point, in an orientation
// (1 vertical, 2 horizontal, 5 and 6 the diagonals of slope 1 and -1).
// Only what differs from the marks on the screen is drawn, at the next
// flush.  Nothing without a canvas.
void ghost_add_target(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int style, int colour);
// What the targets of the next flush are drawn with; ghost_reset_modes
// forgets it.
void ghost_set_target_params(int32_t size, int colour);
// The length chart: the gauge beside the point, to the right of it for a
// move up or down (orientation 1), below it for one across (2).
void length_chart_ghost(int32_t x, int32_t y, int32_t current, int32_t minimum, int32_t maximum, bool has_minimum,
                        bool has_maximum, int orientation);
void length_chart_ghost_end();
}  // namespace gui_display
