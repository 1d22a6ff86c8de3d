/*
 * Turns each zoom or pan request into a box for the display and keeps the interactive state of the
 * view in one shared record. Zooming in or out, panning by thirds, centring, fitting an extent and
 * going back all meet in view_zoom_box, which orders the corners, drops a box without area and
 * records the new view if it moved. The animated zoom and the base view take their own path but
 * feed the same two-window history. The rubber band, the coordinates shown and the last
 * measurement live in that record too, the band being drawn as a ghost.
 */
#include "gui/draw/view_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "database/design.h"
#include "database/pair_measure.h"
#include "gui/draw/ghosts.h"
#include "gui/draw/repaint.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_motion.h"
#include "gui/draw/view_transform.h"
#include "runtime/output.h"
#include "runtime/variables.h"

namespace {
view_state_rec* state = nullptr;

bool box_is_empty(const view_box& b) { return b.xhi <= b.xlo || b.yhi <= b.ylo; }

view_box design_box_now() {
  return view_box{design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi};
}

// Keeps the centre; the halves are scaled in 64 bits so that a far zoom out
// cannot wrap.
view_box scaled_about_centre(const view_box& b, double scale) {
  // A box from 0 to 100 scaled by 0.5 has its centre at 50 and a half width of 25, which gives 25
  // to 75. Results beyond the 32-bit range stop at its ends.
  const double cx = (static_cast<double>(b.xlo) + b.xhi) / 2, cy = (static_cast<double>(b.ylo) + b.yhi) / 2;
  const double hw = (static_cast<double>(b.xhi) - b.xlo) / 2 * scale;
  const double hh = (static_cast<double>(b.yhi) - b.ylo) / 2 * scale;
  auto clamp = [](double v) {
    return static_cast<int32_t>(std::fmax(static_cast<double>(INT32_MIN), std::fmin(static_cast<double>(INT32_MAX), std::round(v))));
  };
  return view_box{clamp(cx - hw), clamp(cy - hh), clamp(cx + hw), clamp(cy + hh)};
}

bool same_box(const view_box& a, const view_box& b) {
  return a.xlo == b.xlo && a.ylo == b.ylo && a.xhi == b.xhi && a.yhi == b.yhi;
}

// A zoom that left the view where it was is no view to go back to.
void record_if_moved(const view_box& before) {
  const view_box now = current_view_box();
  if (!same_box(now, before)) push_last_window(now);
}
}  // namespace

// The limits are inverted, so the first extend_box replaces all four: adding the point (5, 7)
// gives 5, 7, 5, 7.
view_box empty_extent() { return view_box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; }
bool extent_is_empty(const view_box& box) { return box.xlo == INT32_MAX && box.xhi == INT32_MIN; }

void extend_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, view_box* box) {
  if (xlo < box->xlo) box->xlo = xlo;
  if (ylo < box->ylo) box->ylo = ylo;
  if (xhi > box->xhi) box->xhi = xhi;
  if (yhi > box->yhi) box->yhi = yhi;
}

// The record is made on first use, so callers need no set-up; reset_view_state assigns over it,
// and references to it stay good.
view_state_rec& view_state() {
  if (!state) state = new view_state_rec;
  return *state;
}

void reset_view_state() {
  view_state() = view_state_rec{};
  gui_display::zoom_to_box(0, 0, 0, 0, false);
}

// While the display has no window with an area, the design's box stands in for it.
view_box current_view_box() {
  view_box b;
  gui_display::view_window(&b.xlo, &b.ylo, &b.xhi, &b.yhi);
  return box_is_empty(b) ? design_box_now() : b;
}

// Only widths are compared: a design 1000 wide seen through a window 250 wide gives 4. Without a
// usable width the answer is 1.
double view_zoom_factor() {
  const view_box d = design_box_now(), v = current_view_box();
  const double shown = static_cast<double>(v.xhi) - v.xlo;
  if (shown <= 0 || d.xhi <= d.xlo) return 1.0;
  return (static_cast<double>(d.xhi) - d.xlo) / shown;
}

void view_zoom_box(const view_box& given) {
  view_box box = given;
  if (box.xlo > box.xhi) std::swap(box.xlo, box.xhi);
  if (box.ylo > box.yhi) std::swap(box.ylo, box.yhi);
  // A box without area would leave nothing to draw.
  if (box_is_empty(box)) return;
  // Taken before the zoom, because afterwards the display can no longer tell whether the view
  // moved.
  const view_box before = current_view_box();
  gui_display::zoom_to_box(box.xlo, box.ylo, box.xhi, box.yhi, true);
  record_if_moved(before);
}

// The history is two windows deep. previous_state climbs by one with each push and stops at 1, the
// value view_zoom_previous waits for.
void push_last_window(const view_box& box) {
  view_state_rec& s = view_state();
  s.previous_window = s.last_window;
  s.last_window = box;
  if (s.previous_state < 1) ++s.previous_state;
}

int zoom_phase = 0;

// Without a canvas, or with zoom_phase at 9, the view jumps straight to the box. Otherwise
// animate_zoom has to leave the view at its final place before it returns, since the history is
// decided from what is shown then.
void view_zoom_dynamic(const view_box& given) {
  if (!view_canvas() || zoom_phase == 9) {
    view_zoom_box(given);
    return;
  }
  view_box box = given;
  if (box.xlo > box.xhi) std::swap(box.xlo, box.xhi);
  if (box.ylo > box.yhi) std::swap(box.ylo, box.yhi);
  if (box_is_empty(box)) return;
  const view_box before = current_view_box();
  animate_zoom(box.xlo, box.ylo, box.xhi, box.yhi);
  record_if_moved(before);
}

view_box world_window() {
  const view_state_rec& s = view_state();
  const view_box d = design_box_now();
  // A window set by set_world_window counts only while the design's box is the one it was set
  // under; once the design's extent changes, the design's box is used again.
  return s.world_set && same_box(s.world_basis, d) ? s.world : d;
}

void set_world_window(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  view_state_rec& s = view_state();
  s.world = view_box{xlo, ylo, xhi, yhi};
  s.world_basis = design_box_now();
  s.world_set = !box_is_empty(s.world);
}

// The base view: the zoom history above it is forgotten.
void view_zoom_all() {
  const view_box d = world_window();
  if (box_is_empty(d)) return;
  view_zoom_base(d.xlo, d.ylo, d.xhi, d.yhi);
  // What the display shows after the zoom is pushed, not the box asked for, and it is pushed even
  // when the view did not change.
  push_last_window(current_view_box());
  gui_display::repaint_view(2);
}

void view_zoom_center(int32_t x, int32_t y) {
  const view_box v = current_view_box();
  const int64_t hw = (static_cast<int64_t>(v.xhi) - v.xlo) / 2, hh = (static_cast<int64_t>(v.yhi) - v.ylo) / 2;
  view_zoom_box(view_box{static_cast<int32_t>(x - hw), static_cast<int32_t>(y - hh), static_cast<int32_t>(x + hw),
                         static_cast<int32_t>(y + hh)});
}

void view_zoom_in(double factor) {
  // Written as a negation so that a NaN factor also becomes 1. A factor of 2 shows the middle half
  // of the view.
  if (!(factor >= 1.0)) factor = 1.0;
  view_zoom_box(scaled_about_centre(current_view_box(), 1.0 / factor));
}

void view_zoom_out(double factor) {
  if (!(factor >= 1.0)) factor = 1.0;
  view_zoom_box(scaled_about_centre(current_view_box(), factor));
}

void view_pan_thirds(int dx, int dy) {
  view_box v = current_view_box();
  // Dividing before multiplying keeps steps equal both ways: a view 1000 wide moves by 333 or
  // -333, so a step back undoes a step forward.
  const int32_t sx = static_cast<int32_t>((static_cast<int64_t>(v.xhi) - v.xlo) / 3 * dx);
  const int32_t sy = static_cast<int32_t>((static_cast<int64_t>(v.yhi) - v.ylo) / 3 * dy);
  v.xlo += sx, v.xhi += sx, v.ylo += sy, v.yhi += sy;
  view_zoom_box(v);
}

bool view_zoom_previous() {
  const view_state_rec& s = view_state();
  if (s.previous_state != 1) return false;
  // This zoom is recorded in turn, so the window just left becomes the previous one and repeated
  // calls swap between two views.
  view_zoom_box(s.previous_window);
  return true;
}

void zoom_to_extent(const view_box& box) {
  if (extent_is_empty(box)) return;
  // A twentieth is added on each side, so 1000 wide becomes 1100. Under 20 units the margin is 0,
  // and a single point is then dropped by view_zoom_box for having no area.
  const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(box.xhi) - box.xlo) / 20);
  const int32_t my = static_cast<int32_t>((static_cast<int64_t>(box.yhi) - box.ylo) / 20);
  view_zoom_box(view_box{box.xlo - mx, box.ylo - my, box.xhi + mx, box.yhi + my});
}

// The end keeps its larger offset from the start. A tie goes vertical: from (0, 0), the end (5, 5)
// becomes (0, 5).
void snap_orthogonal(int32_t x1, int32_t y1, int32_t* x2, int32_t* y2) {
  if (std::llabs(static_cast<int64_t>(*y2) - y1) < std::llabs(static_cast<int64_t>(*x2) - x1))
    *y2 = y1;
  else
    *x2 = x1;
}

void rubber_clear() {
  view_state_rec& s = view_state();
  s.rubber = RUBBER_NONE;
  s.rubber_length = 0.0;
  gui_display::ghost_clear(nullptr);
}

namespace {
// The ghost colour of the palette.
constexpr int kGhostSlot = 62;

// The band's moving end is kept relative to the ghost offset, which then
// follows the pointer: a motion moves the offset and nothing else.
void rubber_init(rubber_kind kind, int32_t x, int32_t y) {
  // Comes first because it resets the kind and the length and takes down the earlier ghost.
  rubber_clear();
  view_state_rec& s = view_state();
  s.rubber = kind;
  s.rubber_x0 = s.rubber_x = x;
  s.rubber_y0 = s.rubber_y = y;
  ghost_move_to(x, y);
  if (kind == RUBBER_RECT) ghost_add_box(x, y, 1, 0, 0, 0, kGhostSlot);
  else ghost_add_line(x, y, 1, 0, 0, 0, kGhostSlot, 0);
  ghost_show();
}
}  // namespace

void rubber_rect_init(int32_t x, int32_t y) { rubber_init(RUBBER_RECT, x, y); }

void rubber_rect_move(int32_t x, int32_t y) {
  view_state_rec& s = view_state();
  s.rubber_x = x, s.rubber_y = y;
  ghost_move_to(x, y);
}

void rubber_line_init(int32_t x, int32_t y) { rubber_init(RUBBER_LINE, x, y); }

// The length is measured from the start passed in, while the band stays drawn from the point given
// to rubber_line_init.
void rubber_line_move(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  view_state_rec& s = view_state();
  ghost_move_to(x2, y2);
  s.rubber_x = x2, s.rubber_y = y2;
  s.rubber_length = std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
}

void rubber_line_move_ortho(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Only the local copies are snapped; a caller finds the snapped end in rubber_x and rubber_y.
  snap_orthogonal(x1, y1, &x2, &y2);
  rubber_line_move(x1, y1, x2, y2);
}

void view_update_coord(int32_t x, int32_t y) {
  view_state_rec& s = view_state();
  s.coord_shown = true;
  s.coord_x = x, s.coord_y = y;
}

// The reference returned is to the shared record, so the next measurement overwrites it. Offsets
// of 3 and 4 give a distance of 5.
const view_measure& view_measure_points(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  view_measure& m = view_state().measure;
  m.valid = true;
  m.x1 = x1, m.y1 = y1, m.x2 = x2, m.y2 = y2;
  m.dx = static_cast<int64_t>(x2) - x1, m.dy = static_cast<int64_t>(y2) - y1;
  m.distance = std::llround(std::hypot(static_cast<double>(m.dx), static_cast<double>(m.dy)));
  return m;
}

// True means a drag, with nothing changed here; false means a click, which has been handled. At 10
// units per pixel the limit is 60: points 60 apart on an axis are still a click, 61 a drag.
bool measure_click(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t near = 6LL * units_per_pixel();
  if (std::llabs(static_cast<int64_t>(x2) - x1) > near || std::llabs(static_cast<int64_t>(y2) - y1) > near) return true;
  measure_state& st = measure_state::instance();
  st.showing = 0;
  gui_set_variable("x_coord", format_dbu(x1), nullptr, 2);
  gui_set_variable("y_coord", format_dbu(y1), nullptr, 2);
  view_update_coord(x1, y1);
  if (measure_pick_wire(x1, y1)) {
    st.showing = 1;
    st.partner_reference = 0;
    gui_display::repaint_view(2);
  }
  return false;
}

// Corners may come in any order; the line gives the low corner first, then the high one.
std::string zoom_coord_line(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool dynamic) {
  std::string line = "zoom coord ";
  line += format_dbu(std::min(xlo, xhi));
  line += " ";
  line += format_dbu(std::min(ylo, yhi));
  line += " ";
  line += format_dbu(std::max(xlo, xhi));
  line += " ";
  line += format_dbu(std::max(ylo, yhi));
  if (dynamic) line += " (dynamic)";
  if (view_state().transform_3d) line += " (3d)";
  return line;
}

void set_view_gcell_information(bool on, bool no_repaint) {
  bool& shown = view_state().gcell_information;
  if (shown == on) return;
  shown = on;
  // Writing the opposite value first makes the second write a change whatever the variable held
  // before.
  gui_set_variable("view_gcell_information", on ? "off" : "on", nullptr, 3);
  gui_set_variable("view_gcell_information", on ? "on" : "off", nullptr, 3);
  if (!no_repaint) gui_display::repaint_view(2);
}
