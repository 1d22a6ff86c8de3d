#include "interactive/edit/polygon_borders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/interactive/edit_polygon.h"
#include "database/interactive/irt_state.h"
#include "database/interactive/mouse.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "geometry/area_points.h"
#include "geometry/polygon_borders.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "checks/conflict_check.h"
#include "interactive/edit/change_polygon.h"
#include "interactive/edit/conductors.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/polygon_cut.h"
#include "interactive/edit/polygon_snap.h"
#include "interactive/route/pick_layers.h"
#include "interactive/route/snap.h"
#include "route/push/expel.h"
#include "route/push/push_wire.h"
#include "runtime/assertions.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"
#include "undo/undo_commands.h"
#include "undo/undo_edit_polygon.h"
#include "undo/undo_records.h"

namespace {

int pushdirect = kPushNone;
// The behaviour a border pick replaced, given back at the drop.
mouse_behavior before_border_move;

void border_trace(const std::string& line) {
  if (trace_output_on) out_printf("%s\n", line.c_str());
}

std::string at_point(int32_t x, int32_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The border of the terminal under the pick box of (x, y): its area and
// edge; false when none passes through the box.
bool term_border_at(const term_typ* term, int32_t x, int32_t y, size_t* area, int* edge, sla_ring* ring) {
  const std::vector<sla_ring> rings = polygon_term_rings(term);
  for (size_t i = 0; i < rings.size(); ++i) {
    const int e = ring_edge_at(rings[i], x, y, 1);
    if (e >= 0) {
      *area = i, *edge = e;
      if (ring) *ring = rings[i];
      return true;
    }
  }
  return false;
}

// The drawn path, first vertex first.
std::vector<sla_point> drawn_path() {
  std::vector<sla_point> out;
  for (const ep_point* p = EPS.pptNewVertices; p; p = p->next) out.push_back(sla_point{p->x, p->y});
  std::reverse(out.begin(), out.end());
  return out;
}

// The tool back in preview: no polygon, no path, no candidates.
void reset_border_tool() {
  irtu_EPSetShapePtr(nullptr, pspOnWalkPolygon);
  irtu_EPSetShapePtr(nullptr, pspNoWalkPolygon);
  irtu_EPFreeNoonArray(0);
  irtu_EPFreeNoonArray(1);
  irtu_EPSetShapePtr(nullptr, pspEndBorder);
  while (EPS.pptNewVertices) irtu_EPRemoveVertex();
  irtu_EPSetShapePtr(nullptr, pspPrevShape);
  irtu_EPSetShapePtr(nullptr, pspHead);
  irtu_EPSetShapePtr(nullptr, pspTail);
  irtu_EPSetTerm(nullptr);
  irtu_EPSetShapePtr(nullptr, pspBeginBorder);
  irtu_EPSetState(EPPreview);
  EPS.pointer_seen = false;
  set_canvas_cursor(0);
}

// Every edit is one undoable command inside the tool's bracket, whose
// records bring the popup menu and the rubber line back when it is undone
// or redone.
void open_edit_command(const char* name) {
  cancel_undo_neutral();
  begin_undoable_command(name);
  irtu_StartEPCmd();
}

void close_edit_command() {
  irtu_FinishEPCmd();
  finish_undoable_command();
}

// Whether a border is being moved; the word named is traced when not.
bool moving_border(const char* word) {
  if (EPS.state == EPMovePolygonBorder) return true;
  border_trace(std::string("## wn (") + word + ") not in EPMovePolygonBorder state");
  return false;
}

// A border pick opens its undoable command with the tool on the polygon
// (the terminal's area) and the border through (x, y), in the state given;
// the caller closes the command.
void open_border_edit(const char* name, term_typ* term, size_t area, int32_t x, int32_t y, int state) {
  open_edit_command(name);
  reset_border_tool();
  irtu_EPSetTerm(term);
  polygon_area_shape_set shapes;
  polygon_area_shapes(term, area, x, y, &shapes);
  // A plain rectangle has no edge of its own to start from: it becomes a
  // polygon of borders, and the edge through the point is the one edited.
  if (shapes.border && shapes.border->shapeKind() == RECTANGLE && convert_rect_polygon(shapes.border))
    polygon_area_shapes(term, area, x, y, &shapes);
  irtu_EPSetShapePtr(shapes.head, pspHead);
  irtu_EPSetShapePtr(shapes.prev, pspPrevShape);
  irtu_EPSetShapePtr(shapes.tail, pspTail);
  irtu_EPSetShapePtr(shapes.border, pspBeginBorder);
  irtu_EPSetState(state);
}

void store_candidate(const sla_ring& ring, int array) {
  std::vector<int32_t> points;
  for (const sla_point& p : ring) points.push_back(p.x), points.push_back(p.y);
  irtu_EPLoadNoonArray(points.data(), static_cast<int>(ring.size()), array);
}

sla_ring stored_candidate(int array) {
  sla_ring out;
  const ep_outline& o = EPS.outlines[array];
  for (int i = 0; i < o.count; ++i) out.push_back(sla_point{o.points[i].x, o.points[i].y});
  return out;
}

bool outline_holds(const sla_ring& ring, sla_point p) {
  std::vector<int32_t> xs, ys;
  for (const sla_point& q : ring) xs.push_back(q.x), ys.push_back(q.y);
  return !ring.empty() && point_inside_ring(p.x, p.y, xs.data(), ys.data(), static_cast<int>(ring.size()));
}

// The terminal's area replaced by the outline, standing the rules as a new
// polygon must: with checking on a violation refuses it (false), with it
// off the polygon stands and, unless quiet, violationDetected says so.
bool replace_border_area(term_typ* term, size_t area, const sla_ring& ring, bool quiet) {
  return replace_polygon_area(term, area, ring) && polygons_stand({term}, quiet);
}

// Whether the edit would stand, found by a trial taken back.  Taking it
// back makes the polygon's shapes again as new records: the tool's slots
// are found again by their undo ids, or they would name freed shapes.
bool border_edit_stands(const std::function<bool()>& edit) {
  uint32_t ids[kEPShapeSlots] = {};
  for (int i = 0; i < kEPShapeSlots; ++i) ids[i] = EPS.slots[i] ? uid(EPS.slots[i]) : 0;
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  bool fits = false;
  {
    const quiet_conductor_checks quiet;
    fits = edit();
  }
  restore_checkpoint(trial);
  for (int i = 0; i < kEPShapeSlots; ++i)
    if (ids[i]) EPS.slots[i] = undo_object<shape_typ>(ids[i]);
  return fits;
}

// The picked border of a move: the terminal's area and edge through the
// pick coordinate.
// The first upright or 45-degree border of the terminal through the pick
// box of (x, y): only such a border moves parallel to itself.
bool movable_border_at(const term_typ* term, int32_t x, int32_t y, size_t* area, int* edge, sla_ring* ring) {
  const std::vector<sla_ring> rings = polygon_term_rings(term);
  for (size_t i = 0; i < rings.size(); ++i)
    for (size_t e = 0; e < rings[i].size(); ++e) {
      const sla_point a = rings[i][e], b = rings[i][(e + 1) % rings[i].size()];
      int32_t cx = 0, cy = 0;
      if (ring_edge_at(sla_ring{a, b}, x, y, 1) == 0 && constrain_border_move(a, b, 1, 1, &cx, &cy)) {
        *area = i, *edge = static_cast<int>(e), *ring = rings[i];
        return true;
      }
    }
  return false;
}

bool picked_border(size_t* area, int* edge, sla_ring* ring) {
  return EPS.pTerm && movable_border_at(EPS.pTerm, EPS.pick_x, EPS.pick_y, area, edge, ring);
}

// The vertex snap: onto the work layer's pitch (or the measure grid), for
// the width of the picked border while one is re-shaped or moved; false,
// the point left as it is, where no grid applies.
bool snap_vertex(int32_t* x, int32_t* y) {
  const shape_typ* border = EPS.slots[pspBeginBorder];
  const bool with_width =
      (EPS.state == EPRPB || EPS.state == EPMovePolygonBorder) && border && border->shapeKind() != RECTANGLE;
  return snap_point_to_layer_pitch(x, y, with_width ? border->diameter : 0, EPWorkLayer(), snap_mode::kNearest);
}

// The mouse point constrained to the picked border's push direction, from
// the pick coordinate, kept to the grid along that line, and brought level
// with a corner of the polygon within the larger of 5 pixels and the
// grid's pull: a hand-dragged border lines up with the outline.
sla_point constrained_drop(const sla_ring& ring, int edge, sla_point m) {
  const sla_point a = ring[edge], b = ring[(edge + 1) % ring.size()];
  int32_t cx = 0, cy = 0;
  if (!constrain_border_move(a, b, m.x - EPS.pick_x, m.y - EPS.pick_y, &cx, &cy)) return {EPS.pick_x, EPS.pick_y};
  // An upright border moves along the horizontal, a level one along the
  // vertical, a diagonal one along the other diagonal.
  const int line = a.x == b.x ? kSnapHorizontal
                   : a.y == b.y ? kSnapVertical
                   : (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(b.y) - a.y) > 0 ? kSnapFalling
                                                                                               : kSnapRising;
  const int32_t ux = EPS.pick_x + cx, uy = EPS.pick_y + cy;
  int32_t sx = ux, sy = uy;
  snap_along_kind(&sx, &sy, line, snap_vertex);
  cx = sx - EPS.pick_x, cy = sy - EPS.pick_y;
  const int64_t pull = std::llabs(static_cast<int64_t>(sx) - ux) + std::llabs(static_cast<int64_t>(sy) - uy);
  const int32_t reach = static_cast<int32_t>(
      std::min<int64_t>(INT32_MAX, std::max<int64_t>(std::lround(5 * runner::view_units_per_pixel()), pull)));
  align_border_move(ring, edge, reach, &cx, &cy);
  return {EPS.pick_x + cx, EPS.pick_y + cy};
}

// The shape code of a border move's push direction.
int push_direction_code(int direction) {
  switch (direction) {
    case kPushN: return DIR_N;
    case kPushE: return DIR_E;
    case kPushS: return DIR_S;
    case kPushW: return DIR_W;
    case kPushNE: return DIR_NE;
    case kPushSE: return DIR_SE;
    case kPushSW: return DIR_SW;
    case kPushNW: return DIR_NW;
    default: return DIR_NONE;
  }
}

// The terminal's area takes the outline of its picked border (edge of
// ring, the tool's begin border) moved by (dx, dy).  With checking on,
// a violation is met by pushing the wiring round the moved border aside;
// the move stands only when nothing is left in conflict with the polygon,
// and the pushes go with it.  With checking off it stands as it is and,
// unless quiet, violationDetected says when it breaks a rule.
bool move_border_area(term_typ* term, size_t area, const sla_ring& ring, int edge, const sla_ring& moved,
                      int32_t dx, int32_t dy, bool quiet) {
  const shape_typ* border = EPS.slots[pspBeginBorder];
  const sla_point a = ring[edge], b = ring[(edge + 1) % ring.size()];
  SetGlobalPushdirect(a.x, a.y, b.x, b.y, dx, dy);
  // The pieces are made before the outline changes: the border shape goes
  // with the old outline.
  shape_typ* chain = border ? border_push_chain(border, ring, edge, dx, dy) : nullptr;
  bool stands = replace_polygon_area(term, area, moved);
  if (stands && !irt_checking()) {
    stands = polygons_stand({term}, quiet);
  } else if (stands && list_has_conflict(term->shape, 0, 0)) {
    set_push_direction(push_direction_code(pushdirect));
    stands = chain && pushdirect != kPushNone && push_around_border(chain) == 0 &&
             !list_has_conflict(term->shape, 0, 0);
  }
  delete_shape_chain(chain, false);
  return stands;
}

// Whether the border moved to the point stands (a trial taken back).
bool border_move_fits(term_typ* term, size_t area, const sla_ring& ring, int edge, sla_point p) {
  sla_ring moved;
  const int32_t dx = p.x - EPS.pick_x, dy = p.y - EPS.pick_y;
  if (!move_ring_border(ring, edge, dx, dy, &moved)) return false;
  return border_edit_stands(
      [&] { return move_border_area(term, area, ring, edge, moved, dx, dy, true); });
}

// The farthest legal drop towards the mouse point, from the last qualified
// coordinate.
sla_point qualified_drop(int32_t x, int32_t y) {
  size_t area = 0;
  int edge = 0;
  sla_ring ring;
  if (!picked_border(&area, &edge, &ring)) return {EPS.last_x, EPS.last_y};
  const sla_point q = qualify_position(
      sla_point{EPS.last_x, EPS.last_y}, sla_point{x, y}, [&](sla_point p) { return constrained_drop(ring, edge, p); },
      [&](sla_point p) { return border_move_fits(EPS.pTerm, area, ring, edge, p); });
  if (trace_output_on) out_printf("# t (MPB) Qualified coordinate (%d, %d)\n", q.x, q.y);
  EPS.last_x = q.x, EPS.last_y = q.y;
  return q;
}

// Guides from the pointer to the border starts of the picked polygon and
// the path vertices it lines up with, one pixel wide.
void show_alignment_guides(int32_t x, int32_t y) {
  const std::vector<sla_point> path = drawn_path();
  size_t area = 0;
  int edge = 0;
  sla_ring ring;
  if (path.empty()) return;
  // A new polygon has no border yet: only its own vertices guide.
  if (EPS.pTerm && !term_border_at(EPS.pTerm, path.front().x, path.front().y, &area, &edge, &ring)) return;
  const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(runner::view_units_per_pixel())));
  for (const alignment_guide& g : alignment_guides(sla_point{x, y}, ring, path))
    ghost_add_wire(x, y, g.to.x, g.to.y, width, colour_category::kGuide, false);
}

// The edges of the outline as ghost wires of the pending set.
void add_outline_ghost(const sla_ring& ring, int32_t width, int colour, bool highlight) {
  for (size_t i = 0; i < ring.size(); ++i) {
    const sla_point a = ring[i], b = ring[(i + 1) % ring.size()];
    ghost_add_wire(a.x, a.y, b.x, b.y, width, colour, highlight);
  }
}

// Whether the drawn path takes (x, y) as its next vertex; illegalVertex
// says why not.
bool path_takes_vertex(int32_t x, int32_t y) {
  if (legal_vertex(drawn_path(), sla_point{x, y})) return true;
  emit_message("illegalVertex");
  return false;
}

// The snap of a new vertex, handed the point on its line through the last
// vertex: kept to the grid along that line, then drawn along the line to
// where it lines up with a border start of the polygon or an earlier
// vertex of the path (diagonally too unless the snap is orthogonal), when
// that lies within the larger of 3 pixels and the grid's pull.  The result
// goes to the point `arg` holds.
void snap_new_vertex(int32_t ux, int32_t uy, int kind, void* arg) {
  sla_point& out = *static_cast<sla_point*>(arg);
  int32_t sx = ux, sy = uy;
  snap_along_kind(&sx, &sy, kind, snap_vertex);
  out = {sx, sy};
  if (kind == kSnapAny) return;
  const int64_t pull = std::llabs(static_cast<int64_t>(sx) - ux) + std::llabs(static_cast<int64_t>(sy) - uy);
  alignment_aid aid(kind, sla_point{sx, sy}, sla_point{ux, uy},
                    std::max<int64_t>(std::llround(3 * runner::view_units_per_pixel()), pull));
  const bool diagonal = irt_snap_not_ortho();
  const std::vector<sla_point> path = drawn_path();
  size_t area = 0;
  int edge = 0;
  sla_ring ring;
  if (EPS.pTerm && term_border_at(EPS.pTerm, path.front().x, path.front().y, &area, &edge, &ring))
    for (const sla_point& p : ring) aid.consider(p.x, p.y, true, true, diagonal);
  for (size_t i = 0; i + 1 < path.size(); ++i) aid.consider(path[i].x, path[i].y, true, true, diagonal);
  out = aid.point();
}

// The mouse point of a path being drawn, kept to the snap angle from the
// last vertex.
sla_point snap_to_last_vertex(int32_t x, int32_t y) {
  const ep_point* last = EPS.pptNewVertices;
  sla_point out{x, y};
  if (last) snap_by_angle(last->x, last->y, &x, &y, &out, snap_new_vertex, irt_globals().snap_angle);
  return out;
}

std::string border_word_line(const char* word, sla_point p) {
  return std::string(word) + " " + format_dbu(p.x) + " " + format_dbu(p.y);
}

int mp_on_mouse_move(int32_t x, int32_t y) {
  if (trace_output_on) out_printf("# MPOnMouseMove(%d, %d)\n", x, y);
  if (EPS.state != EPMovePolygonBorder) return 0;
  begin_undo_neutral_group();
  const sla_point q = qualified_drop(x, y);
  end_undo_neutral_group();
  return run_command(border_word_line("ghost_poly_border_drop", q).c_str());
}

int mp_on_release(int32_t, int32_t, int32_t x, int32_t y) {
  if (EPS.state != EPMovePolygonBorder) return 0;
  begin_undo_neutral_group();
  const sla_point q = qualified_drop(x, y);
  end_undo_neutral_group();
  return run_command(border_word_line("move_poly_border_drop", q).c_str());
}

mouse_behavior border_drag_behavior() {
  mouse_behavior m;
  m.entries[1] = callback_entry{1, reinterpret_cast<void*>(mp_on_mouse_move), nullptr};
  m.entries[3] = callback_entry{1, reinterpret_cast<void*>(mp_on_release), nullptr};
  return m;
}

// The edit polygon mode's press: the word of the tool's state while a
// path is drawn or a candidate chosen.  A vertex the path cannot take, or
// a click outside both candidates, is not journalled.
int edit_polygon_press(int32_t x, int32_t y) {
  EPS.press_issued = false;
  const char* word = nullptr;
  if (EPS.state == EPRPB || EPS.state == EPCreateNew) {
    const sla_point p = snap_to_last_vertex(x, y);
    x = p.x, y = p.y;
    if (!path_takes_vertex(x, y)) return 0;
    word = EPS.state == EPRPB ? "edit_poly_border_add_pt" : "create_poly_add_pt";
  } else if (EPS.state == EPRPBSelect) {
    if (!outline_holds(stored_candidate(0), sla_point{x, y}) && !outline_holds(stored_candidate(1), sla_point{x, y})) {
      emit_message("clickPolygonToKeep");
      return 0;
    }
    word = "edit_poly_border_select";
  } else {
    // In preview the press only starts the band of a rectangle drag.
    if (EPS.state == EPPreview) {
      snap_vertex(&x, &y);
      run_command(border_word_line("ghost_create_rect_init", sla_point{x, y}).c_str());
    }
    return 0;
  }
  EPS.press_issued = true;
  return run_command(border_word_line(word, sla_point{x, y}).c_str());
}

int edit_polygon_motion(int32_t x, int32_t y) {
  const char* word = EPS.state == EPRPB         ? "ghost_poly_border_add_pt"
                     : EPS.state == EPCreateNew ? "ghost_poly_add_pt"
                     : EPS.state == EPRPBSelect ? "ghost_poly_border_select"
                                                : nullptr;
  if (word) {
    const sla_point p = EPS.state == EPRPBSelect ? sla_point{x, y} : snap_to_last_vertex(x, y);
    return run_command(border_word_line(word, p).c_str());
  }
  if (EPS.state != EPPreview) {
    show_pointer_point(x, y);
    return 0;
  }
  const int32_t r = static_cast<int32_t>(std::lround(3 * runner::view_units_per_pixel()));
  const std::string line = std::string("ghost_edit_polygon ") + format_dbu(x - r) + " " + format_dbu(y - r) + " " +
                           format_dbu(x + r) + " " + format_dbu(y + r);
  return run_command(line.c_str());
}

// The drag in preview: the band of the rectangle a release would make.
int edit_polygon_drag(int32_t px, int32_t py, int32_t x, int32_t y) {
  if (EPS.state != EPPreview) return 0;
  // On a grid the band runs between grid points, and one that has not
  // left the press point's own stays on it.
  if (snap_vertex(&px, &py)) {
    snap_vertex(&x, &y);
    const double near = 5 * runner::view_units_per_pixel();
    if (std::llabs(static_cast<int64_t>(x) - px) <= near && std::llabs(static_cast<int64_t>(y) - py) <= near)
      x = px, y = py;
  }
  const std::string line = std::string("ghost_create_rect ") + format_dbu(px) + " " + format_dbu(py) + " " +
                           format_dbu(x) + " " + format_dbu(y);
  return run_command(line.c_str());
}

// The release in preview: a drag of 16 pixels or more makes a rectangle, a
// click on a border starts a re-shape from it, a click elsewhere a new
// polygon.  The release that ends the press which finished an operation
// starts nothing.
int edit_polygon_release(int32_t px, int32_t py, int32_t x, int32_t y) {
  if (EPS.state != EPPreview) return 0;
  if (EPS.operation_ended) {
    EPS.operation_ended = false;
    if (EPS.press_issued) {
      EPS.press_issued = false;
      border_trace("# t (EPOnButtonUp/EPPreview) end of an interactive operation");
      return 0;
    }
  }
  int32_t mx = static_cast<int32_t>((static_cast<int64_t>(px) + x) / 2);
  int32_t my = static_cast<int32_t>((static_cast<int64_t>(py) + y) / 2);
  const bool mid_snapped = snap_vertex(&mx, &my);
  snap_vertex(&px, &py);
  snap_vertex(&x, &y);
  const double slop = 16 * runner::view_units_per_pixel();
  if (std::llabs(static_cast<int64_t>(x) - px) >= slop || std::llabs(static_cast<int64_t>(y) - py) >= slop) {
    const std::string line = std::string("edit_create_rect ") + format_dbu(px) + " " + format_dbu(py) + " " +
                             format_dbu(x) + " " + format_dbu(y);
    return run_command(line.c_str());
  }
  // A click that went to the grid stays there; one off every grid goes onto
  // the border it is near.
  int32_t bx = mx, by = my;
  const bool on_border = project_click_to_border(&bx, &by);
  if (on_border && !mid_snapped) mx = bx, my = by;
  const char* word = on_border ? "edit_pick_poly_border" : "create_polygon_init";
  return run_command(border_word_line(word, sla_point{mx, my}).c_str());
}

// The pointer's feedback while a path is drawn: the coordinates, the
// guides to what it lines up with, the rubber line from the last vertex
// and the distance from it.
void show_path_feedback(int32_t x, int32_t y) {
  show_pointer_point(x, y);
  ghost_clear(nullptr);
  show_alignment_guides(x, y);
  note_edit_pointer(x, y);
  show_edit_rubber_line();
  ghost_flush();
  show_box_size(EPS.pptNewVertices->x, EPS.pptNewVertices->y, x, y);
}

// How a new polygon or rectangle fares against what it overlaps.
enum class new_polygon_outcome { kept, refused_silently, refused_several_nets, refused_violation };

// The outline made a polygon (or a rectangle) of its own on the routing
// layer and resolved against the nets it overlaps; with checking on a
// violation refuses it, with it off it stands and, unless quiet, the
// message says why it may be wrong.
new_polygon_outcome make_new_polygon(const sla_ring& ring, bool rectangle, bool quiet) {
  term_typ* term = make_polygon_on_own_net(ring, irt_globals().z1, rectangle);
  if (!term) return new_polygon_outcome::refused_silently;
  const int resolved = resolve_special_net(term->pnet);
  if (resolved == 0) return new_polygon_outcome::refused_silently;
  const bool several = resolved < 0;
  const bool violation = list_has_conflict(term->shape, 0, 0);
  if (violation && irt_checking())
    return several ? new_polygon_outcome::refused_several_nets : new_polygon_outcome::refused_violation;
  if (!quiet && several) emit_message(rectangle ? "multioverlapInCNRNC" : "multioverlapInCNPNC");
  else if (!quiet && violation) emit_message("violationDetected");
  return new_polygon_outcome::kept;
}

// Makes the new polygon as one undoable command when a trial taken back
// shows it stands: the closing vertices added, the polygon made and the
// tool back in preview.  A refusal leaves the path as it was.
bool close_new_polygon(const char* name, const std::vector<sla_point>& closing, const sla_ring& ring, bool rectangle) {
  declare_undo_neutral();
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  new_polygon_outcome outcome = new_polygon_outcome::refused_silently;
  {
    const quiet_conductor_checks quiet;
    outcome = make_new_polygon(ring, rectangle, true);
  }
  restore_checkpoint(trial);
  if (outcome == new_polygon_outcome::refused_several_nets)
    emit_message(rectangle ? "multioverlapInCNR" : "multioverlapInCNP");
  if (outcome == new_polygon_outcome::refused_violation) emit_message(rectangle ? "violationInCNR" : "violationInCNP");
  if (outcome != new_polygon_outcome::kept) return false;
  open_edit_command(name);
  for (const sla_point& p : closing) irtu_EPAddVertex(p.x, p.y);
  make_new_polygon(ring, rectangle, false);
  if (!rectangle) {
    reset_border_tool();
    EPS.operation_ended = true;
  }
  close_edit_command();
  repaint_view(2);
  return true;
}

// The drawn path closed on its first vertex, as a ring.
sla_ring closed_ring(std::vector<sla_point> path, const std::vector<sla_point>& closing) {
  path.insert(path.end(), closing.begin(), closing.end());
  if (path.size() > 1 && path.front().x == path.back().x && path.front().y == path.back().y) path.pop_back();
  return path;
}

}  // namespace

int edit_pick_poly_border(int32_t x, int32_t y) {
  declare_undo_neutral();
  ghost_clear(nullptr);
  term_typ* term = polygon_term_under(x - 1, y - 1, x + 1, y + 1);
  if (!term) {
    border_trace("# wn (RPBInit) no polygon shape @" + at_point(x, y));
    return 0;
  }
  size_t area = 0;
  int edge = 0;
  if (!term_border_at(term, x, y, &area, &edge, nullptr)) {
    border_trace("# wn (RPBInit) no polygon border @" + at_point(x, y));
    return 0;
  }
  open_border_edit("edit_pick_poly_border", term, area, x, y, EPRPB);
  irtu_EPAddVertex(x, y);
  // New vertices snap on the routing layer: one the polygon lies on.
  set_active_layer_from_term(term);
  close_edit_command();
  return 0;
}

int ghost_poly_border_add_pt(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (!EPS.pptNewVertices) {
    border_trace("# wn (RPBGhostAddPoint) no vertices added before ghost_poly_border_add_pt? possibly corrupted do file?");
    return 0;
  }
  // The pointer tells whether a click here would close the path on a border.
  size_t area = 0;
  int edge = 0;
  set_canvas_cursor(EPS.pTerm && term_border_at(EPS.pTerm, x, y, &area, &edge, nullptr) ? 15 : 14);
  show_path_feedback(x, y);
  return 0;
}

int edit_poly_border_add_pt(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (EPS.state != EPRPB || !EPS.pTerm || !EPS.pptNewVertices) return 0;
  if (!path_takes_vertex(x, y)) return 0;
  term_typ* term = EPS.pTerm;
  std::vector<sla_point> path = drawn_path();
  path.push_back(sla_point{x, y});
  size_t end_area = 0, begin_area = 0;
  int end_edge = 0, begin_edge = 0;
  sla_ring ring;
  const bool on_border = term_border_at(term, x, y, &end_area, &end_edge, &ring);
  if (!on_border) {
    open_edit_command("edit_poly_border_add_pt");
    irtu_EPAddVertex(x, y);
    close_edit_command();
    return 0;
  }
  term_border_at(term, path.front().x, path.front().y, &begin_area, &begin_edge, nullptr);
  // Two clicks on the border it started from draw no path: the operation
  // ends with the polygon as it was.
  if (path.size() == 2 && begin_area == end_area && begin_edge == end_edge) {
    open_edit_command("edit_poly_border_add_pt");
    reset_border_tool();
    close_edit_command();
    EPS.operation_ended = true;
    return 0;
  }
  // A path ending on another area of the terminal joins no outline.
  const reshape_choice choice = begin_area == end_area
                                    ? choose_reshaped(ring, path, reshape_outlines(ring, path, begin_edge, end_edge))
                                    : reshape_choice{};
  if (choice.identical_sets) border_trace("# wn (RPBSubSet) no-walk vertices and on-walk vertices are identical?!");
  if (choice.candidates.empty()) {
    border_trace("# wn (irtu_RPBConstructNewPolygon) fail to re-route polygon borders");
    emit_message("constructPolygonFailed");
    return 0;
  }
  if (choice.candidates.size() == 2) {
    open_edit_command("edit_poly_border_add_pt");
    irtu_EPAddVertex(x, y);
    polygon_area_shape_set end_shapes;
    polygon_area_shapes(term, end_area, x, y, &end_shapes);
    irtu_EPSetShapePtr(end_shapes.border, pspEndBorder);
    store_candidate(choice.candidates[0], 0);
    store_candidate(choice.candidates[1], 1);
    irtu_EPSetState(EPRPBSelect);
    close_edit_command();
    emit_message("clickPolygonToKeep");
    return 0;
  }
  const sla_ring kept = choice.candidates[0];
  const bool made = polygon_edit_after_trial("edit_poly_border_add_pt", "violationInRPB", [&](bool quiet) {
    // The trial leaves the view and menu alone; the command brackets itself.
    if (!quiet) irtu_StartEPCmd();
    reset_border_tool();
    const bool replaced = replace_border_area(term, begin_area, kept, quiet);
    if (!quiet) irtu_FinishEPCmd();
    return replaced;
  });
  if (made) {
    EPS.operation_ended = true;
    repaint_view(2);
  }
  return 0;
}

int ghost_poly_border_select(int32_t x, int32_t y) {
  declare_undo_neutral();
  show_pointer_point(x, y);
  ghost_clear(nullptr);
  if (EPS.state != EPRPBSelect) return 0;
  // The on-walk candidate first: where the two overlap, a click keeps it.
  for (int array : {0, 1}) {
    const sla_ring ring = stored_candidate(array);
    if (!outline_holds(ring, sla_point{x, y})) continue;
    const int32_t width = static_cast<int32_t>(std::lround(8 * runner::view_units_per_pixel()));
    add_outline_ghost(ring, width, colour_category::kHighlight, true);
    break;
  }
  ghost_flush();
  return 0;
}

int RPBSelectPolygon(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (EPS.state != EPRPBSelect || !EPS.pTerm) return 0;
  const sla_ring on_walk = stored_candidate(0), no_walk = stored_candidate(1);
  sla_ring kept;
  if (outline_holds(on_walk, sla_point{x, y})) {
    border_trace("# t (RPBSelectPolygon) keep on-walk");
    kept = on_walk;
  } else if (outline_holds(no_walk, sla_point{x, y})) {
    border_trace("# t (RPBSelectPolygon) keep no-walk");
    kept = no_walk;
  } else {
    return 0;
  }
  term_typ* term = EPS.pTerm;
  const std::vector<sla_point> path = drawn_path();
  size_t area = 0;
  int edge = 0;
  term_border_at(term, path.front().x, path.front().y, &area, &edge, nullptr);
  // An outline that cannot be made would leave the polygon short of copper:
  // the choice is refused whole instead.
  if (!border_edit_stands([&] { return replace_polygon_area(term, area, kept); })) {
    emit_message("constructPolygonFailed");
    return 0;
  }
  open_edit_command("edit_poly_border_select");
  reset_border_tool();
  // The kept outline stands even when it breaks a rule: the choice was the
  // user's, and undo shows the prompt again.
  replace_polygon_area(term, area, kept);
  prompt_polygon_to_keep(false);
  const bool violation = list_has_conflict(term->shape, 0, 0);
  close_edit_command();
  EPS.operation_ended = true;
  if (violation) emit_message("violationInSel");
  repaint_view(2);
  return 0;
}

int edit_poly_abort() {
  declare_undo_neutral();
  if (EPS.state == EPPreview) return 0;
  open_edit_command("edit_poly_abort");
  // A border move had taken the mouse over; the drop would have given it back.
  if (EPS.state == EPMovePolygonBorder) irtu_SetGUIEventFns(before_border_move, gui_current_mouse_behavior());
  reset_border_tool();
  close_edit_command();
  ghost_clear(nullptr);
  return 0;
}

void reset_edit_polygon_tool() {
  if (EPS.state == EPPreview && !EPS.pptNewVertices && !EPS.pTerm) return;
  irtu_StartEPCmd();
  reset_border_tool();
  irtu_FinishEPCmd();
  ghost_clear(nullptr);
}

shape_typ* border_push_chain(const shape_typ* border, const sla_ring& ring, int edge, int32_t dx, int32_t dy) {
  int32_t cx = 0, cy = 0;
  std::vector<sla_point> points;
  if (edge < 0 || static_cast<size_t>(edge) >= ring.size() ||
      !constrain_border_move(ring[edge], ring[(edge + 1) % ring.size()], dx, dy, &cx, &cy) ||
      !border_push_points(ring, edge, cx, cy, &points))
    return nullptr;
  shape_typ* head = nullptr;
  // A plain rectangle's edges have no width of their own.
  const int32_t width = border->shapeKind() == RECTANGLE ? 0 : border->diameter;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const sla_point p = points[i], q = points[i + 1];
    if (p.x == q.x && p.y == q.y) continue;
    shape_typ* s = append_new_shape(&head, PATH, border->objKind(), DIR_NONE, p.x, p.y, q.x, q.y, width, 0, 0, 0, 0,
                                    border->zlo, border->zhi, border->p_object);
    s->setZoned(false);
    s->setDirFromPoints();
    s->updateBox();
  }
  return head;
}

void SetGlobalPushdirect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy) {
  pushdirect = border_push_direction(sla_point{x1, y1}, sla_point{x2, y2}, dx, dy);
  if (pushdirect == kPushNone)
    border_trace("## wn (SetGlobalPushdirect) \"cause\" shape is not movable, \"pushdirect\" is set to NODIRECTION");
}

bool project_click_to_border(int32_t* x, int32_t* y) {
  const double u = runner::view_units_per_pixel();
  int32_t lx = static_cast<int32_t>(std::lround(*x - 3 * u)), ly = static_cast<int32_t>(std::lround(*y - 3 * u));
  int32_t hx = static_cast<int32_t>(std::lround(*x + 3 * u)), hy = static_cast<int32_t>(std::lround(*y + 3 * u));
  snap_point_to_pixel(&lx, &ly);
  snap_point_to_pixel(&hx, &hy);
  const term_typ* term = polygon_term_under(lx, ly, hx, hy);
  if (!term) return false;
  const int32_t r = std::max(1, static_cast<int32_t>((static_cast<int64_t>(hx) - lx) / 2));
  for (const sla_ring& ring : polygon_term_rings(term)) {
    const int e = ring_edge_at(ring, static_cast<int32_t>((static_cast<int64_t>(lx) + hx) / 2),
                               static_cast<int32_t>((static_cast<int64_t>(ly) + hy) / 2), r);
    if (e < 0) continue;
    const sla_point p = click_on_border(*x, *y, ring[e], ring[(e + 1) % ring.size()]);
    *x = p.x, *y = p.y;
    return true;
  }
  return false;
}

int MovePolygonBorderPick(int32_t x, int32_t y) {
  declare_undo_neutral();
  term_typ* term = polygon_term_under(x - 1, y - 1, x + 1, y + 1);
  if (!term) {
    border_trace("## wn (MovePolygonBorderPick) no polygon shape @ " + at_point(x, y));
    return 0;
  }
  size_t area = 0;
  int edge = 0;
  sla_ring ring;
  if (!movable_border_at(term, x, y, &area, &edge, &ring)) {
    border_trace("## wn (MovePolygonBorderPick) no (movable) polygon border @ " + at_point(x, y));
    return 0;
  }
  open_border_edit("move_poly_border_pick", term, area, x, y, EPMovePolygonBorder);
  irtu_EPSetPickCoordinate(x, y);
  irtu_EPSetLastCoordinate(x, y);
  before_border_move = gui_current_mouse_behavior();
  irtu_SetGUIEventFns(border_drag_behavior(), before_border_move);
  close_edit_command();
  return 0;
}

int GhostPolygonBorderDrop(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (!moving_border("GhostPolygonBorderDrop")) return 0;
  size_t area = 0;
  int edge = 0;
  sla_ring ring, moved;
  if (!picked_border(&area, &edge, &ring) ||
      !move_ring_border(ring, edge, x - EPS.pick_x, y - EPS.pick_y, &moved) ||
      !border_move_fits(EPS.pTerm, area, ring, edge, sla_point{x, y}))
    return 0;
  show_pointer_point(x, y);
  // The outline where the drop would put it, in its layer's colour; a
  // position that does not fit leaves the last one shown.
  ghost_clear(nullptr);
  const int colour = signal_layer_category(EPS.pTerm->zlo);
  const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(runner::view_units_per_pixel())));
  add_outline_ghost(moved, width, colour, false);
  ghost_flush();
  return 0;
}

int MovePolygonBorderDrop(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (!moving_border("MovePolygonBorderDrop")) return 0;
  term_typ* term = EPS.pTerm;
  size_t area = 0;
  int edge = 0;
  sla_ring ring, moved;
  const int32_t dx = x - EPS.pick_x, dy = y - EPS.pick_y;
  const bool found = picked_border(&area, &edge, &ring);
  const bool shaped = found && move_ring_border(ring, edge, dx, dy, &moved);
  const bool fits =
      shaped && border_edit_stands([&] { return move_border_area(term, area, ring, edge, moved, dx, dy, true); });
  open_edit_command("move_poly_border_drop");
  if (!fits) {
    border_trace("## wn (MovePolygonBorderDrop) unqualified coordinate " + at_point(x, y));
  } else if (!std::equal(moved.begin(), moved.end(), ring.begin(), ring.end(),
                         [](sla_point a, sla_point b) { return a.x == b.x && a.y == b.y; })) {
    move_border_area(term, area, ring, edge, moved, dx, dy, false);
  }
  irtu_SetGUIEventFns(before_border_move, gui_current_mouse_behavior());
  reset_border_tool();
  close_edit_command();
  ghost_clear(nullptr);
  if (fits) repaint_view(2);
  return 0;
}

mouse_behavior edit_polygon_border_behavior() {
  mouse_behavior m;
  m.entries[0] = callback_entry{1, reinterpret_cast<void*>(edit_polygon_press), nullptr};
  m.entries[1] = callback_entry{1, reinterpret_cast<void*>(edit_polygon_motion), nullptr};
  m.entries[2] = callback_entry{1, reinterpret_cast<void*>(edit_polygon_drag), nullptr};
  m.entries[3] = callback_entry{1, reinterpret_cast<void*>(edit_polygon_release), nullptr};
  return m;
}

int create_polygon_init(int32_t x, int32_t y) {
  declare_undo_neutral();
  ghost_clear(nullptr);
  open_edit_command("create_polygon_init");
  reset_border_tool();
  irtu_EPSetState(EPCreateNew);
  irtu_EPAddVertex(x, y);
  close_edit_command();
  return 0;
}

int ghost_poly_add_pt(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (EPS.state != EPCreateNew || !EPS.pptNewVertices) return 0;
  show_path_feedback(x, y);
  return 0;
}

int create_poly_add_pt(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (EPS.state != EPCreateNew || !EPS.pptNewVertices) {
    report_expected_not_true(__FILE__, __LINE__, "EPS.pptNewVertices == NULL");
    return 0;
  }
  if (!path_takes_vertex(x, y)) return 0;
  const std::vector<sla_point> path = drawn_path();
  if (x != path.front().x || y != path.front().y) {
    open_edit_command("create_poly_add_pt");
    irtu_EPAddVertex(x, y);
    close_edit_command();
    return 0;
  }
  const std::vector<sla_point> closing{{x, y}};
  close_new_polygon("create_poly_add_pt", closing, closed_ring(path, closing), false);
  return 0;
}

int EPFinish() {
  declare_undo_neutral();
  if (EPS.state != EPCreateNew) {
    if (EPS.state != EPPreview)
      border_trace("# wn (EPFinish) finishing in state other than EPCreateNew is not implemented");
    return 0;
  }
  const std::vector<sla_point> path = drawn_path();
  const sla_point first = path.front(), last = path.back();
  if (path.size() <= 2 || (first.x == last.x && first.y == last.y)) return 0;
  std::vector<sla_point> closing;
  // Unless any angle goes, a closing edge that is neither upright, level nor
  // (where diagonals go) at 45 degrees turns through one corner.
  const int angle = irt_globals().snap_angle;
  const int64_t dx = std::llabs(static_cast<int64_t>(last.x) - first.x);
  const int64_t dy = std::llabs(static_cast<int64_t>(last.y) - first.y);
  if (angle != 0 && (angle == 1 || dx != dy) && dx != 0 && dy != 0) {
    const sla_point second = path[1], before_last = path[path.size() - 2];
    sla_point corner{};
    ortho_close_corner(second.x, second.y, first.x, first.y, before_last.x, before_last.y, last.x, last.y, &corner.x,
                       &corner.y);
    if (!legal_vertex(path, corner)) {
      emit_message("epFinishFail");
      return 0;
    }
    closing.push_back(corner);
  }
  std::vector<sla_point> with_corner = path;
  with_corner.insert(with_corner.end(), closing.begin(), closing.end());
  if (!legal_vertex(with_corner, first)) {
    emit_message("epFinishFail");
    return 0;
  }
  closing.push_back(first);
  close_new_polygon("edit_poly_finish", closing, closed_ring(path, closing), false);
  return 0;
}

int ghost_create_rect_init(int32_t, int32_t) {
  declare_undo_neutral();
  ghost_clear(nullptr);
  ghost_flush();
  return 0;
}

int ghost_create_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  declare_undo_neutral();
  show_pointer_point(x2, y2);
  ghost_clear(nullptr);
  const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(runner::view_units_per_pixel())));
  add_outline_ghost(sla_ring{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, width, signal_layer_category(irt_globals().z1),
                    false);
  ghost_flush();
  show_box_size(x1, y1, x2, y2);
  return 0;
}

int ghost_edit_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  declare_undo_neutral();
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(x1) + x2) / 2);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(y1) + y2) / 2);
  show_pointer_point(x, y);
  if (EPS.state != EPPreview) return 0;
  // Over a border a click re-shapes the polygon; elsewhere it starts one.
  bool over_border = false;
  if (const term_typ* term = polygon_term_under(x1, y1, x2, y2)) {
    const int32_t r = std::max(1, static_cast<int32_t>(std::llabs(static_cast<int64_t>(x2) - x1) / 2));
    for (const sla_ring& ring : polygon_term_rings(term)) over_border = over_border || ring_edge_at(ring, x, y, r) >= 0;
  }
  set_canvas_cursor(over_border ? 10 : 0);
  return 0;
}

int edit_create_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  declare_undo_neutral();
  ghost_clear(nullptr);
  if (x1 == x2 || y1 == y2) {
    emit_message("zeroWidthRect");
    return 0;
  }
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  close_new_polygon("edit_create_rect", {}, sla_ring{{xlo, ylo}, {xhi, ylo}, {xhi, yhi}, {xlo, yhi}}, true);
  return 0;
}
