#include "interactive/route/routing_ghosts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "database/display/colour_table.h"
#include "database/env_value.h"
#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/check_kinds.h"
#include "geometry/shape.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/irt_commands.h"
#include "interactive/route/click_route.h"
#include "interactive/route/command_coords.h"
#include "interactive/route/edit_widths.h"
#include "interactive/route/route_targets.h"
#include "interactive/route/snap.h"
#include "route/control/length_limits.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/work_files.h"
#include "undo/irt_via_sites.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

bool ghost_edit_flag = false;

namespace {

routing_ghost_view view;
bool finish_ghost_on = false;

// The items the trial edit draws go to the view only while a routing
// ghost is computed.
bool collecting_shapes = false;

// The route that follows the pointer: the mouse-pick state with a current
// point, still being routed.
irt_edit_state* control_state() {
  irt_edit_state* s = irt_globals().mouse_pick;
  if (!s || !s->current_term || s->wire_status != 1) return nullptr;
  return s;
}

bool ghosts_wanted() { return graphics_level > 0 || invisible_ghosts(); }

int32_t pixels(int n) { return static_cast<int32_t>(std::lround(n * runner::view_units_per_pixel())); }

void add_item(ghost_item_kind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
  ghost_item item;
  item.kind = kind, item.x1 = x1, item.y1 = y1, item.x2 = x2, item.y2 = y2, item.width = width;
  item.layer_lo = item.layer_hi = layer;
  view.items.push_back(item);
}

void clear_items() {
  view.items.clear();
  view.trial_made = view.via_dropped = view.target_reached = false;
  view.has_lower_margin = view.has_upper_margin = false;
}

// The graphics mode of the undoable primitives for the length of a ghost,
// back as it was on every way out.
struct graphics_mode_scope {
  const int saved = undo_graphics_mode;
  explicit graphics_mode_scope(int mode) { undo_graphics_mode = mode; }
  ~graphics_mode_scope() { undo_graphics_mode = saved; }
};

// The trial edit of a ghost: made in the ghost mode so that what it draws
// becomes ghost items, saying nothing, and taken back whole.  What the
// route would be after it is read before the roll-back, by value: the
// roll-back may give the states back at other addresses.
template <class Step>
void trial_edit(Step step) {
  const irt_edit_state* before = control_state();
  const int32_t fx = before ? before->cur_x : 0, fy = before ? before->cur_y : 0;
  const int layer = before ? before->layer : 0;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  int result = 1;
  {
    graphics_mode_scope ghost_mode(1);
    muted_messages quiet;
    collecting_shapes = true;
    result = step();
    collecting_shapes = false;
  }
  view.trial_made = true;
  if (result == 0) {
    const irt_edit_state* after = control_state();
    view.target_reached = after == nullptr;
    if (after) {
      view.end_x = after->cur_x, view.end_y = after->cur_y, view.end_layer = after->layer;
      view.via_dropped = after->cur_x == fx && after->cur_y == fy && after->layer != layer;
      // The router lays the via's copper without the primitives' drawing:
      // its shapes are taken from the via itself.
      if (view.via_dropped)
        for (const shape_typ* sh = after->current_term->shape; sh; sh = sh->next) {
          collecting_shapes = true;
          ghost_shape(sh);
          collecting_shapes = false;
        }
    }
  }
  {
    // The roll-back draws nothing: the ghost items are what the trial drew.
    graphics_mode_scope quiet_mode(0);
    muted_messages quiet;
    restore_checkpoint(cp);
  }
}

void cross_cursor(int32_t x, int32_t y) { add_item(ghost_item_kind::cross, x, y, x, y, 0, 0); }

// The wire of an item: a path as it runs, a box as the wire along its
// longer side as wide as its shorter one, a mark as a wire of no length.
struct ghost_wire {
  int32_t x1, y1, x2, y2, width;
  int colour;
  bool highlight;
  bool same_place(const ghost_wire& o) const {
    const bool ends = (x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2) ||
                      (x1 == o.x2 && y1 == o.y2 && x2 == o.x1 && y2 == o.y1);
    return ends && width == o.width && colour == o.colour && highlight == o.highlight;
  }
};

int layer_colour(int layer) { return signal_layer_category(layer); }

// The ghost guides are drawn in the highlight colour, the alignment guides
// and the two outlines of the length diamond in slots of their own.
constexpr int kGuideColour = colour_category::kHighlight;
constexpr int kAlignmentGuideColour = 65;
constexpr int kLowerMarginColour = 64, kUpperMarginColour = 63;
// The colour of a line of no width: a guide or a side of the diamond.
int line_colour(ghost_item_kind kind) {
  switch (kind) {
    case ghost_item_kind::alignment: return kAlignmentGuideColour;
    case ghost_item_kind::lower_margin: return kLowerMarginColour;
    case ghost_item_kind::upper_margin: return kUpperMarginColour;
    default: return kGuideColour;
  }
}

ghost_wire box_wire(const ghost_item& it, int colour) {
  const int32_t w = it.x2 - it.x1, h = it.y2 - it.y1;
  if (w >= h) {
    const int32_t y = it.y1 + h / 2;
    return {it.x1 + h / 2, y, it.x2 - h / 2, y, h, colour, false};
  }
  const int32_t x = it.x1 + w / 2;
  return {x, it.y1 + w / 2, x, it.y2 - w / 2, w, colour, false};
}

// The items as the view's ghosts: the wires one set, flushed together so
// that the view draws only where this motion's set differs from the last
// one's.  Ghosts are drawn by exclusive-or: the leg and the trial's own
// copper along it would cancel each other, so a wire already given is not
// given again.
void paint_items() {
  ghost_reset_modes();
  std::vector<ghost_wire> wires;
  auto give = [&](const ghost_wire& w) {
    for (const ghost_wire& o : wires)
      if (o.same_place(w)) return;
    wires.push_back(w);
  };
  for (const ghost_item& it : view.items) {
    const int colour = it.via ? colour_category::kVias : layer_colour(it.layer_lo);
    switch (it.kind) {
      case ghost_item_kind::leg:
        give({it.x1, it.y1, it.x2, it.y2, it.width, colour, false});
        break;
      case ghost_item_kind::dot:
        give({it.x1, it.y1, it.x1, it.y1, it.width, colour, false});
        break;
      case ghost_item_kind::via_dot:
        give({it.x1, it.y1, it.x1, it.y1, it.width, colour_category::kHighlight, true});
        break;
      case ghost_item_kind::shape:
        // A path carries its width; a box none.
        if (it.width > 0)
          give({it.x1, it.y1, it.x2, it.y2, it.width, colour, false});
        else
          give(box_wire(it, colour));
        break;
      case ghost_item_kind::cross:
        ghost_set_crosshair(it.x1, it.y1, colour_category::kHighlight);
        break;
      case ghost_item_kind::via_site:
        give({it.x1, it.y1, it.x2, it.y2, it.width, layer_colour(it.layer_lo), false});
        give({it.x2, it.y2, it.x2, it.y2, it.width * 2, colour_category::kHighlight, true});
        break;
      case ghost_item_kind::guide:
      case ghost_item_kind::alignment:
      case ghost_item_kind::lower_margin:
      case ghost_item_kind::upper_margin:
        give({it.x1, it.y1, it.x2, it.y2, 0, line_colour(it.kind), false});
        break;
      case ghost_item_kind::target:
        ghost_set_target_params(it.width, kGuideColour);
        ghost_add_target(it.x1, it.y1, it.x2, it.y2, it.width, it.layer_lo, kGuideColour);
        break;
    }
  }
  for (const ghost_wire& w : wires) ghost_add_wire(w.x1, w.y1, w.x2, w.y2, w.width, w.colour, w.highlight);
  ghost_flush();
}

// The width of the ghost wire at a point: the route's width there.
int32_t route_width_at(const irt_edit_state* s, int32_t x, int32_t y) { return irt_edit_width(s->layer, x, y); }

// Half the route's width at the point plus the width the user chose (the
// route's own without a choice): how near counts as level for the
// alignment guides, and how far the length chart stands off the cursor.
int64_t cursor_reach(const irt_edit_state* s, int32_t x, int32_t y) {
  const int32_t width = route_width_at(s, x, y);
  return width / 2 + (s->edit_width > 0 ? s->edit_width : width);
}

// The length feedback of the route as the click would leave it, measured
// before the roll-back: the connection still to route then runs from the
// cursor to its target, and its margins are how far its length may stand
// from its estimate there.  A limit below the other one the rest cannot
// meet is left out, as the slide's chart leaves it.
void measure_length_margins() {
  if (!irt_length_chart() && !irt_length_diamond()) return;
  const irt_edit_state* s = control_state();
  connection_length_window window;
  if (!s || !measure_connection_length(s->guide_wire, &window)) return;
  const bool has_max = length_value_set(window.maximum);
  const bool has_min = length_value_set(window.minimum) && !(has_max && window.minimum > window.maximum);
  view.has_lower_margin = has_min, view.has_upper_margin = has_max;
  if (has_min) view.lower_margin = window.minimum - window.current;
  if (has_max) view.upper_margin = window.maximum - window.current;
}

// The length diamond of one margin: the outline round the box the cursor
// and the target span, half the margin out from it (a detour that far out
// and back takes the margin up), its corners cut at 45 degrees.  A side
// along the box's edge of no length is left out.
void margin_outline(ghost_item_kind kind, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t margin) {
  const int64_t d = margin / 2;
  const int64_t xlo = std::min(x, tx), xhi = std::max(x, tx), ylo = std::min(y, ty), yhi = std::max(y, ty);
  auto side = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    add_item(kind, static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
             static_cast<int32_t>(y2), 0, 0);
  };
  side(xhi + d, yhi, xhi, yhi + d);
  side(xlo, yhi + d, xlo - d, yhi);
  side(xlo - d, ylo, xlo, ylo - d);
  side(xhi, ylo - d, xhi + d, ylo);
  if (ylo != yhi) side(xhi + d, ylo, xhi + d, yhi), side(xlo - d, ylo, xlo - d, yhi);
  if (xlo != xhi) side(xlo, yhi + d, xhi, yhi + d), side(xlo, ylo - d, xhi, ylo - d);
}

// The length feedback at the cursor: the chart of the margins beside the
// cursor, on the side away from the route's fixed point, the length so
// far counted as none; and, with a target, the diamond of each margin
// above 0.  Nothing where no rule gives a margin.
void draw_length_feedback(const irt_edit_state* s, int32_t x, int32_t y, const term_typ* target) {
  const bool any = view.has_lower_margin || view.has_upper_margin;
  if (any && irt_length_chart()) {
    const int64_t off = cursor_reach(s, x, y);
    const int64_t cx = x + (x < s->cur_x ? -off : off), cy = y + (y < s->cur_y ? -off : off);
    show_length_chart(static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0, view.lower_margin, view.upper_margin,
                      view.has_lower_margin, view.has_upper_margin, 2);
    view.chart_shown = true;
  } else if (view.chart_shown) {
    end_length_chart();
    view.chart_shown = false;
  }
  if (!any || !target || !irt_length_diamond()) return;
  if (view.has_lower_margin && view.lower_margin > 0)
    margin_outline(ghost_item_kind::lower_margin, x, y, target->x, target->y, view.lower_margin);
  if (view.has_upper_margin && view.upper_margin > 0)
    margin_outline(ghost_item_kind::upper_margin, x, y, target->x, target->y, view.upper_margin);
}

// Step 8 of the edit ghost for the wire that follows the pointer.
void control_wire_feedback(const irt_edit_state* s, int32_t x, int32_t y) {
  const int32_t width = route_width_at(s, x, y);
  if (x == s->cur_x && y == s->cur_y) {
    // On the fixed point a click drops a via: the two marks say so.
    add_item(ghost_item_kind::dot, s->cur_x, s->cur_y, s->cur_x, s->cur_y, width, s->layer);
    add_item(ghost_item_kind::via_dot, s->cur_x, s->cur_y, s->cur_x, s->cur_y, width * 2 / 3, s->layer);
    return;
  }
  // Stand-in until bus routing and pull tight: the one wire's leg only.
  if (irt_globals().route_type == 1) {
    add_item(ghost_item_kind::dot, s->cur_x, s->cur_y, s->cur_x, s->cur_y, width, s->layer);
    return;
  }
  add_item(ghost_item_kind::leg, s->cur_x, s->cur_y, x, y, width, s->layer);
}

// The target's arrows stand this many pixels from its point, clear of its
// mark.
constexpr int kTargetArrowPixels = 24;

// The mark of the target at (tx, ty) for a route that comes from the
// cursor, turned by the nearest of the eight directions the cursor lies
// in.  The arrow runs from the cursor, so that a target off the screen is
// pointed at where the line to it leaves the screen; lined up with the
// target along one of the eight directions, the cursor's side gets an
// arrowhead.  None with the cursor on the target.
void target_mark(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  const int64_t dx = static_cast<int64_t>(x) - tx, dy = static_cast<int64_t>(y) - ty;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax == 0 && ay == 0) return;
  // tan 22.5 degrees is some 0.414: within that of an axis the route comes
  // along the axis.
  int orientation = (dx < 0) == (dy < 0) ? 5 : 6;
  if (ay * 1000 <= ax * 414) orientation = 2;
  else if (ax * 1000 <= ay * 414) orientation = 1;
  ghost_item item;
  item.kind = ghost_item_kind::target;
  item.x1 = x, item.y1 = y, item.x2 = tx, item.y2 = ty;
  item.width = pixels(kTargetArrowPixels);
  item.layer_lo = item.layer_hi = orientation;
  view.items.push_back(item);
}

// A route whose target cannot be joined to it says so to a trace, a few
// times only: the motion asks again at every step.
constexpr int kBadTargetTraces = 5;
void note_bad_target() {
  static int written = 0;
  if (!trace_output_on || written >= kBadTargetTraces) return;
  ++written;
  out_printf("## do_ghost_guides found a bad target_term\n");
}

// The ghost guides of the route to the cursor: the line from the cursor
// to the target (the terminal of the net nearest to the cursor that the
// route's wiring does not reach yet) with its mark, and the net's other unrouted
// connections as the click would leave them (an end on the route's moving
// end at the cursor).  The connection from the route's terminal to the
// target is the line to the target; complete and protected connections
// have no guide.
void draw_ghost_guides(const irt_edit_state* s, int32_t x, int32_t y) {
  const term_typ* target = find_target_term(x, y);
  if (target) {
    add_item(ghost_item_kind::guide, x, y, target->x, target->y, 0, s->layer);
    target_mark(x, y, target->x, target->y);
  }
  temporary_connection_terminal_target joined(s->current_term, target);
  if (!joined.made()) note_bad_target();
  draw_length_feedback(s, x, y, target);
  const net_typ* net = irt_state_net(s);
  if (!net) return;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (joined.holds(w) || w->state() == WIRE_DELETED || !w->isUnrouted() || w->fixed() || !w->termFrom() ||
        !w->termTo())
      continue;
    auto end = [&](const term_typ* t, int32_t* ex, int32_t* ey) {
      if (t == s->current_term) *ex = x, *ey = y;
      else *ex = t->x, *ey = t->y;
    };
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    end(w->termFrom(), &x1, &y1);
    end(w->termTo(), &x2, &y2);
    add_item(ghost_item_kind::guide, x1, y1, x2, y2, 0, s->layer);
  }
  joined.release();
}

// One alignment guide per direction: the candidate nearest to the cursor
// along it, of equally near ones the one most exactly level with it.
// Guides of one direction would overlap, and drawn by exclusive-or the
// overlap would vanish.
struct alignment_pick {
  bool found = false;
  int64_t distance = 0, offset = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void offer(int64_t d, int64_t off, int32_t px, int32_t py, int32_t ex, int32_t ey) {
    if (found && (d > distance || (d == distance && off >= offset))) return;
    found = true, distance = d, offset = off, x1 = px, y1 = py, x2 = ex, y2 = ey;
  }
};

// The alignment guides at the cursor: each vertex of the net (terminal
// places and segment ends) the cursor lies level with, within half the
// route's width plus its width, horizontally, vertically and, unless the
// snap angle is orthogonal, along either diagonal.  The route's fixed point
// is left out (the leg runs through it), and so is a vertex next to the
// cursor both ways, which would line up every way at once.
void draw_alignment_guides(const irt_edit_state* s, int32_t x, int32_t y) {
  route_target_set* set = route_targets_of(s);
  if (!set) return;
  const int64_t tolerance = cursor_reach(s, x, y);
  const bool diagonals = irt_snap_not_ortho();
  alignment_pick across, along, rising, falling;
  auto test = [&](int32_t px, int32_t py) {
    if (px == s->cur_x && py == s->cur_y) return;
    const int64_t dx = static_cast<int64_t>(x) - px, dy = static_cast<int64_t>(y) - py;
    if (std::abs(dx) <= tolerance && std::abs(dy) <= tolerance) return;
    if (std::abs(dy) <= tolerance) across.offer(std::abs(dx), std::abs(dy), px, py, x, py);
    if (std::abs(dx) <= tolerance) along.offer(std::abs(dy), std::abs(dx), px, py, px, y);
    if (!diagonals) return;
    if (std::abs(dx - dy) <= tolerance) {
      const int64_t t = (dx + dy) / 2;
      rising.offer(std::abs(t), std::abs(dx - dy), px, py, static_cast<int32_t>(px + t),
                   static_cast<int32_t>(py + t));
    }
    if (std::abs(dx + dy) <= tolerance) {
      const int64_t t = (dx - dy) / 2;
      falling.offer(std::abs(t), std::abs(dx + dy), px, py, static_cast<int32_t>(px + t),
                    static_cast<int32_t>(py - t));
    }
  };
  if (set->shape_index.built() && !diagonals) {
    // A net with many targets: only what lies in the bands level with the
    // cursor.
    const auto tol = static_cast<int32_t>(tolerance);
    set->term_index.for_each_in_bands(x, y, tol, [&](int i) { test(set->terms[i]->x, set->terms[i]->y); });
    set->shape_index.for_each_in_bands(x, y, tol, [&](int i) {
      test(set->shapes[i].x1, set->shapes[i].y1);
      test(set->shapes[i].x2, set->shapes[i].y2);
    });
  } else {
    for (const term_typ* t : set->terms) test(t->x, t->y);
    for (const target_segment& seg : set->shapes) test(seg.x1, seg.y1), test(seg.x2, seg.y2);
  }
  for (const alignment_pick* p : {&across, &along, &rising, &falling})
    if (p->found) add_item(ghost_item_kind::alignment, p->x1, p->y1, p->x2, p->y2, 0, s->layer);
}

int read_point_and(int (*fn)(int32_t, int32_t)) {
  int32_t x = 0, y = 0;
  if (!read_command_coord(&x) || !read_command_coord(&y)) return 1;
  return fn(x, y);
}

int ghost_edit_word(const char*) { return read_point_and(ghost_edit); }
int ghost_edit_global_word(const char*) { return read_point_and(ghost_edit_global); }
int ghost_edit_with_cut_word(const char*) {
  int32_t p[4];
  for (int32_t& v : p)
    if (!read_command_coord(&v)) return 1;
  return ghost_edit_with_cut(p[0], p[1], p[2], p[3]);
}
int ghost_finish_target_word(const char*) { return read_point_and(ghost_finish_target); }
int ghost_via_site_word(const char*) { return read_point_and(ghost_via_site); }
int ghost_start_bus_word(const char*) { return read_point_and(ghost_start_bus); }
int ghost_measure_cursor_word(const char*) { return read_point_and(ghost_measure_cursor); }

// Motion runs outside the parser's frame when it calls the ghost at once:
// the same frame here (same-net checking off, the ghost flag up).
template <class Body>
int motion_frame(Body body) {
  const bool same_net = (check_types.route & check_bit::kSameNet) != 0;
  check_types.route &= ~check_bit::kSameNet;
  ghost_edit_flag = true;
  declare_undo_neutral();
  const int result = body();
  ghost_edit_flag = false;
  if (same_net) check_types.route |= check_bit::kSameNet;
  return result;
}

int32_t near_cursor() { return pixels(3); }

}  // namespace

const routing_ghost_view& routing_ghost() { return view; }

void routing_ghost_reset() {
  clear_items();
  forget_route_targets();
  view.site_shown = false;
}

bool invisible_ghosts() {
  static const bool on = env_value::read("ZOR_INVISIBLE_GHOSTS", false).text != nullptr;
  return on;
}

void set_finish_ghost(bool on) { finish_ghost_on = on; }

bool ghost_shape(const shape_typ* s) {
  if (!collecting_shapes || !s) return false;
  ghost_item item;
  item.kind = ghost_item_kind::shape;
  if (s->isPath()) {
    item.x1 = s->xpt, item.y1 = s->ypt, item.x2 = s->xsize, item.y2 = s->ysize, item.width = s->diameter;
  } else {
    item.x1 = s->xlo, item.y1 = s->ylo, item.x2 = s->xhi, item.y2 = s->yhi;
  }
  item.layer_lo = s->zlo, item.layer_hi = s->zhi;
  item.via = s->objKind() == OBJ_TERM;
  view.items.push_back(item);
  return true;
}

int ghost_edit(int32_t x, int32_t y) {
  if (pause_mode) return 0;
  declare_undo_neutral();
  if (!control_state()) return 0;
  ghost_edit_flag = true;
  if (ghosts_wanted()) {
    clear_items();
    // Stand-in until interactive global routing, pull tight and bus
    // routing: the plain click route step is the trial.
    trial_edit([&] {
      const int result = irt_trial_route_point(x, y);
      if (result == 0) measure_length_margins();
      return result;
    });
    cross_cursor(x, y);
    if (const irt_edit_state* s = control_state()) {
      control_wire_feedback(s, x, y);
      draw_alignment_guides(s, x, y);
      draw_ghost_guides(s, x, y);
    }
    paint_items();
  }
  // Stand-in until the region-boundary crossing test: no report of a
  // route crossing into a rule region.
  ghost_edit_flag = false;
  show_pointer_point(x, y);
  return 0;
}

int ghost_edit_with_cut(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  irt_globals().last_x = cx, irt_globals().last_y = cy;
  return ghost_edit(x, y);
}

int ghost_finish_target(int32_t x, int32_t y) {
  declare_undo_neutral();
  const irt_edit_state* s = control_state();
  if (!s || !s->guide_wire) return 0;
  if (graphics_level > 0 && finish_ghost_on) {
    clear_items();
    // Stand-in until finishing to a chosen target: the finishing search of
    // "edit_finish" to the connection's own target.
    trial_edit([] { return irt_trial_finish(); });
    cross_cursor(x, y);
    if (const irt_edit_state* after = control_state()) {
      draw_ghost_guides(after, x, y);
      draw_alignment_guides(after, x, y);
    }
    paint_items();
  }
  show_pointer_point(x, y);
  return 0;
}

int ghost_via_site(int32_t x, int32_t y) {
  if (pause_mode) return 0;
  const via_site_typ* site = irt_nearest_via_site(x, y, near_cursor());
  declare_undo_neutral();
  if (graphics_level <= 0) return 0;
  if (site && view.site_shown && site->via_x == view.site_x && site->via_y == view.site_y) return 0;
  if (!site && !view.site_shown) return 0;
  clear_items();
  view.site_shown = false;
  const irt_edit_state* s = control_state();
  if (site && s) {
    ghost_item item;
    item.kind = ghost_item_kind::via_site;
    item.x1 = s->cur_x, item.y1 = s->cur_y, item.x2 = site->via_x, item.y2 = site->via_y;
    item.width = route_width_at(s, x, y);
    item.layer_lo = item.layer_hi = site->layer;
    item.via = true;
    view.items.push_back(item);
    view.site_shown = true;
    view.site_x = site->via_x, view.site_y = site->via_y;
  }
  // No site found: the flush of no wires takes the old highlight away.
  paint_items();
  return 0;
}

int ghost_edit_global(int32_t x, int32_t y) {
  if (pause_mode) return 0;
  declare_undo_neutral();
  if (!control_state()) return 0;
  ghost_edit(x, y);
  // The cell the route would enter next, in the gcell graph.
  gcell_info_show(x, y, false);
  return 0;
}

int ghost_start_bus(int32_t x, int32_t y) {
  if (pause_mode) return 0;
  declare_undo_neutral();
  if (!ghosts_wanted()) return 0;
  clear_items();
  // Stand-in until bus gathering: no bus wire ends are gathered, so there
  // is no line between the first and last wire; the cross cursor only.
  cross_cursor(x, y);
  paint_items();
  return 0;
}

int ghost_measure_cursor(int32_t x, int32_t y) {
  declare_undo_neutral();
  // Stand-in until the pitch-grid display: no pitch marks are drawn.
  show_pointer_point(x, y);
  return 0;
}

int irt_ghost_edit(int32_t x, int32_t y) {
  if (irt_globals().bus_cut_status == 1)
    return do_command_4("ghost_edit_with_cut", x, y, irt_globals().last_x, irt_globals().last_y, ghost_edit_with_cut);
  return do_command_2("ghost_edit", x, y, ghost_edit);
}

int routing_motion(int32_t x, int32_t y) {
  if (!control_state()) return 0;
  return motion_frame([&] {
    const int32_t last_x = irt_globals().last_x, last_y = irt_globals().last_y;
    irt_snap_cursor(&x, &y, near_cursor());
    // Motion records nothing: the last click stays the one a command saw.
    irt_globals().last_x = last_x, irt_globals().last_y = last_y;
    // The highlighted via site goes with the via-site behaviour.
    view.site_shown = false;
    return irt_ghost_edit(x, y);
  });
}

int start_bus_motion(int32_t x, int32_t y) {
  return motion_frame([&] {
    const irt_edit_state* s = control_state();
    if (s) runner::snap_point_to_layer_pitch(&x, &y, route_width_at(s, x, y), s->layer, 0);
    return do_command_2("ghost_start_bus", x, y, ghost_start_bus);
  });
}

int measure_motion(int32_t x, int32_t y) {
  // What the measuring ghost draws is ghost items, not view drawing.
  graphics_mode_scope ghost_mode(1);
  runner::snap_point_to_layer_pitch(&x, &y, 0, -1, 0);
  return do_command_2("ghost_measure_cursor", x, y, ghost_measure_cursor);
}

int ghost_critic_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A motion is no step of the user's: undo goes past it.
  declare_undo_neutral();
  if (graphics_level > 0) {
    const int64_t cx = (static_cast<int64_t>(x1) + x2) / 2, cy = (static_cast<int64_t>(y1) + y2) / 2;
    show_pointer_point(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
  }
  return 0;
}

void install_routing_ghost_words() {
  set_ghost_shape_hook(ghost_shape);
  irt_set_handler("ghost_edit", ghost_edit_word);
  irt_set_handler("ghost_edit_global", ghost_edit_global_word);
  irt_set_handler("ghost_edit_with_cut", ghost_edit_with_cut_word);
  irt_set_handler("ghost_finish_target", ghost_finish_target_word);
  irt_set_handler("ghost_via_site", ghost_via_site_word);
  irt_set_handler("ghost_start_bus", ghost_start_bus_word);
  irt_set_handler("ghost_measure_cursor", ghost_measure_cursor_word);
}
