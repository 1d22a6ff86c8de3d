#include "interactive/edit/polygon_borders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/interactive/edit_polygon.h"
#include "database/interactive/mouse.h"
#include "database/term.h"
#include "geometry/polygon_borders.h"
#include "geometry/polygon_chains.h"
#include "checks/conflict_check.h"
#include "interactive/edit/change_polygon.h"
#include "interactive/edit/conductors.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/polygon_cut.h"
#include "interactive/route/pick_layers.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"
#include "undo/undo_commands.h"
#include "undo/undo_edit_polygon.h"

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
  while (EPS.pptNewVertices) irtu_EPRemoveVertex();
  irtu_EPFreeNoonArray(0);
  irtu_EPFreeNoonArray(1);
  irtu_EPSetTerm(nullptr);
  irtu_EPSetState(EPPreview);
  set_canvas_cursor(0);
}

// A border command ends with the popup menu of the state it leaves.
void finish_border_command() {
  update_edit_polygon_menu();
  finish_undoable_command();
}

// Whether a border is being moved; the word named is traced when not.
bool moving_border(const char* word) {
  if (EPS.state == EPMovePolygonBorder) return true;
  border_trace(std::string("## wn (") + word + ") not in EPMovePolygonBorder state");
  return false;
}

// A border pick opens its undoable command with the tool on the polygon
// of the terminal, in the state given; the caller finishes the command.
void open_border_edit(const char* name, term_typ* term, int state) {
  cancel_undo_neutral();
  begin_undoable_command(name);
  reset_border_tool();
  irtu_EPSetTerm(term);
  irtu_EPSetShapePtr(term->shape, kEPSlotBeginBorder);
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

// Whether the edit would stand, found by a trial taken back.
bool border_edit_stands(const std::function<bool()>& edit) {
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  bool fits = false;
  {
    const quiet_conductor_checks quiet;
    fits = edit();
  }
  restore_checkpoint(trial);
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

// The mouse point constrained to the picked border's push direction, from
// the pick coordinate, and brought level with a corner of the polygon
// within 5 pixels: a hand-dragged border lines up with the outline.
sla_point constrained_drop(const sla_ring& ring, int edge, sla_point m) {
  const sla_point a = ring[edge], b = ring[(edge + 1) % ring.size()];
  int32_t cx = 0, cy = 0;
  if (!constrain_border_move(a, b, m.x - EPS.pick_x, m.y - EPS.pick_y, &cx, &cy)) return {EPS.pick_x, EPS.pick_y};
  const int32_t reach = static_cast<int32_t>(std::lround(5 * runner::view_units_per_pixel()));
  align_border_move(ring, edge, reach, &cx, &cy);
  return {EPS.pick_x + cx, EPS.pick_y + cy};
}

// Whether the border moved to the point stands (a trial taken back).
bool border_move_fits(term_typ* term, size_t area, const sla_ring& ring, int edge, sla_point p) {
  sla_ring moved;
  if (!move_ring_border(ring, edge, p.x - EPS.pick_x, p.y - EPS.pick_y, &moved)) return false;
  return border_edit_stands([&] {
    const bool checking = irt_checking();
    return replace_polygon_area(term, area, moved) && (!checking || polygons_stand({term}, true));
  });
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
  if (!EPS.pTerm || path.empty() || !term_border_at(EPS.pTerm, path.front().x, path.front().y, &area, &edge, &ring))
    return;
  const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(runner::view_units_per_pixel())));
  for (const alignment_guide& g : alignment_guides(sla_point{x, y}, ring, path))
    ghost_add_wire(x, y, g.to.x, g.to.y, width, colour_category::kGuide, false);
  ghost_flush();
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

// The edit polygon mode's press: the border word of the tool's state.  A
// vertex the path cannot take is not journalled.
int edit_polygon_press(int32_t x, int32_t y) {
  if (EPS.state == EPRPB && !path_takes_vertex(x, y)) return 0;
  const char* word = EPS.state == EPRPB         ? "edit_poly_border_add_pt"
                     : EPS.state == EPRPBSelect ? "edit_poly_border_select"
                                                : "edit_pick_poly_border";
  return run_command(border_word_line(word, sla_point{x, y}).c_str());
}

int edit_polygon_motion(int32_t x, int32_t y) {
  if (EPS.state == EPRPB) return run_command(border_word_line("ghost_poly_border_add_pt", sla_point{x, y}).c_str());
  if (EPS.state == EPRPBSelect) return run_command(border_word_line("ghost_poly_border_select", sla_point{x, y}).c_str());
  show_pointer_point(x, y);
  return 0;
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
  open_border_edit("edit_pick_poly_border", term, EPRPB);
  irtu_EPAddVertex(x, y);
  // New vertices snap on the routing layer: one the polygon lies on.
  set_active_layer_from_term(term);
  finish_border_command();
  return 0;
}

int ghost_poly_border_add_pt(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (!EPS.pptNewVertices) {
    border_trace("# wn (RPBGhostAddPoint) no vertices added before ghost_poly_border_add_pt? possibly corrupted do file?");
    return 0;
  }
  show_pointer_point(x, y);
  ghost_clear(nullptr);
  // The pointer tells whether a click here would close the path on a border.
  size_t area = 0;
  int edge = 0;
  set_canvas_cursor(EPS.pTerm && term_border_at(EPS.pTerm, x, y, &area, &edge, nullptr) ? 15 : 14);
  show_alignment_guides(x, y);
  const ep_point* last = EPS.pptNewVertices;
  const int64_t dx = std::llabs(static_cast<int64_t>(x) - last->x), dy = std::llabs(static_cast<int64_t>(y) - last->y);
  const std::string dx_text = format_dbu(static_cast<int>(std::min<int64_t>(dx, INT32_MAX)));
  const std::string dy_text = format_dbu(static_cast<int>(std::min<int64_t>(dy, INT32_MAX)));
  emit_message("dxdy", dx_text.c_str(), dy_text.c_str());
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
  cancel_undo_neutral();
  if (!on_border) {
    begin_undoable_command("edit_poly_border_add_pt");
    irtu_EPAddVertex(x, y);
    finish_border_command();
    return 0;
  }
  term_border_at(term, path.front().x, path.front().y, &begin_area, &begin_edge, nullptr);
  // Two clicks on the border it started from draw no path: the operation
  // ends with the polygon as it was.
  if (path.size() == 2 && begin_area == end_area && begin_edge == end_edge) {
    begin_undoable_command("edit_poly_border_add_pt");
    reset_border_tool();
    finish_border_command();
    return 0;
  }
  // A path ending on another area of the terminal joins no outline.
  const reshape_choice choice = begin_area == end_area
                                    ? choose_reshaped(ring, path, reshape_outlines(ring, path, begin_edge, end_edge))
                                    : reshape_choice{};
  if (choice.identical_sets) border_trace("# wn (RPBSubSet) no-walk vertices and on-walk vertices are identical?!");
  if (choice.candidates.empty()) {
    border_trace("# wn (irtu_RPBConstructNewPolygon) fail to re-route polygon borders");
    declare_undo_neutral();
    emit_message("constructPolygonFailed");
    return 0;
  }
  if (choice.candidates.size() == 2) {
    begin_undoable_command("edit_poly_border_add_pt");
    irtu_EPAddVertex(x, y);
    store_candidate(choice.candidates[0], 0);
    store_candidate(choice.candidates[1], 1);
    irtu_EPSetState(EPRPBSelect);
    finish_border_command();
    emit_message("clickPolygonToKeep");
    return 0;
  }
  const sla_ring kept = choice.candidates[0];
  const bool made = polygon_edit_after_trial("edit_poly_border_add_pt", "violationInRPB", [&](bool quiet) {
    reset_border_tool();
    return replace_border_area(term, begin_area, kept, quiet);
  });
  update_edit_polygon_menu();
  if (made) repaint_view(2);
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
  cancel_undo_neutral();
  begin_undoable_command("edit_poly_border_select");
  reset_border_tool();
  // The kept outline stands even when it breaks a rule: the choice was the
  // user's, and undo shows the prompt again.
  replace_polygon_area(term, area, kept);
  prompt_polygon_to_keep(false);
  const bool violation = list_has_conflict(term->shape, 0, 0);
  finish_border_command();
  if (violation) emit_message("violationInSel");
  repaint_view(2);
  return 0;
}

int edit_poly_abort() {
  declare_undo_neutral();
  if (EPS.state == EPPreview) return 0;
  cancel_undo_neutral();
  begin_undoable_command("edit_poly_abort");
  // A border move had taken the mouse over; the drop would have given it back.
  if (EPS.state == EPMovePolygonBorder) irtu_SetGUIEventFns(before_border_move, gui_current_mouse_behavior());
  reset_border_tool();
  finish_border_command();
  ghost_clear(nullptr);
  return 0;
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
  open_border_edit("move_poly_border_pick", term, EPMovePolygonBorder);
  irtu_EPSetPickCoordinate(x, y);
  irtu_EPSetLastCoordinate(x, y);
  before_border_move = gui_current_mouse_behavior();
  irtu_SetGUIEventFns(border_drag_behavior(), before_border_move);
  finish_border_command();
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
  const bool found = picked_border(&area, &edge, &ring);
  if (found) {
    const sla_point a = ring[edge], b = ring[(edge + 1) % ring.size()];
    SetGlobalPushdirect(a.x, a.y, b.x, b.y, x - EPS.pick_x, y - EPS.pick_y);
  }
  const bool shaped = found && move_ring_border(ring, edge, x - EPS.pick_x, y - EPS.pick_y, &moved);
  const bool fits = shaped && border_edit_stands([&] {
    return replace_polygon_area(term, area, moved) && (!irt_checking() || polygons_stand({term}, true));
  });
  cancel_undo_neutral();
  begin_undoable_command("move_poly_border_drop");
  if (!fits) {
    border_trace("## wn (MovePolygonBorderDrop) unqualified coordinate " + at_point(x, y));
  } else if (!std::equal(moved.begin(), moved.end(), ring.begin(), ring.end(),
                         [](sla_point a, sla_point b) { return a.x == b.x && a.y == b.y; })) {
    replace_border_area(term, area, moved, false);
  }
  irtu_SetGUIEventFns(before_border_move, gui_current_mouse_behavior());
  reset_border_tool();
  finish_border_command();
  ghost_clear(nullptr);
  if (fits) repaint_view(2);
  return 0;
}

mouse_behavior edit_polygon_border_behavior() {
  mouse_behavior m;
  m.entries[0] = callback_entry{1, reinterpret_cast<void*>(edit_polygon_press), nullptr};
  m.entries[1] = callback_entry{1, reinterpret_cast<void*>(edit_polygon_motion), nullptr};
  return m;
}
