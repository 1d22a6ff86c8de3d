#include "interactive/edit/move_route.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/conflict_marker.h"
#include "database/interactive/move_tool.h"
#include "database/net.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/verify_nets.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/segment_move.h"
#include "route/control/length_limits.h"
#include "route/push/level_push.h"
#include "route/push/push_bend.h"
#include "route/push/push_services.h"
#include "route/push/push_wire.h"
#include "route/push/via_shift.h"
#include "rules/constraints.h"
#include "rules/largest_clearance.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/command_brackets.h"
#include "undo/edit_state_undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

// The origin of the ghost search's trial line and the direction of the last
// move that reached its point; neither is part of the undone state.
struct slide_trial {
  int32_t start_x = 0, start_y = 0;
  int last_direction = 0;
};
slide_trial trial_state;

constexpr int kPickingState = 1;
constexpr int kDraggingState = 0;

bool is_segment(const shape_typ* s) { return s && s->objKind() == OBJ_WIRE && s->isPath() && s->wire(); }
bool is_point_object(const shape_typ* s) {
  return s && s->objKind() == OBJ_TERM && s->term() && (s->term()->isVia() || s->term()->node() == XYZ);
}

// The segment's own direction decides how a segment moves; a via or a
// junction moves E or W when the drag is mostly across, N or S when mostly
// up or down (returned as the direction of a segment it would slide).
int move_segment_direction(const shape_typ* s, int32_t dx, int32_t dy) {
  if (!s) return 0;
  if (is_segment(s)) return s->dir();
  if (std::abs(dy) < std::abs(dx)) return DIR_N;
  if (std::abs(dx) < std::abs(dy)) return DIR_E;
  return 0;
}

// Where a move of the object is measured from.
void move_reference_point(const shape_typ* s, int32_t* x, int32_t* y) {
  if (s->objKind() == OBJ_TERM && s->term()) {
    *x = s->term()->x, *y = s->term()->y;
  } else if (is_segment(s) && s->dir() >= DIR_NE && s->dir() <= DIR_NW) {
    *x = (s->xpt + s->xsize) >> 1, *y = (s->ypt + s->ysize) >> 1;
  } else {
    *x = s->xpt, *y = s->ypt;
  }
}

std::optional<move_piece> piece_of(const shape_typ* s) {
  if (!s || !s->isPath()) return std::nullopt;
  return move_piece{s->xpt, s->ypt, s->xsize, s->ysize, s->dir()};
}

// The pieces lay over the segment, from its start to its end, as one walk.
std::vector<bend_point> walk_over(const shape_typ* seg, const std::array<move_piece, 3>& pieces) {
  std::vector<bend_point> walk{{seg->xpt, seg->ypt}};
  auto add = [&](int32_t x, int32_t y) {
    if (!(walk.back() == bend_point{x, y})) walk.push_back({x, y});
  };
  for (const move_piece& p : pieces) add(p.x1, p.y1), add(p.x2, p.y2);
  add(seg->xsize, seg->ysize);
  return walk;
}

bool walk_has_conflict(const std::vector<bend_point>& walk, const shape_typ* seg) {
  for (size_t i = 0; i + 1 < walk.size(); ++i)
    if (segment_has_conflict(walk[i].x, walk[i].y, walk[i + 1].x, walk[i + 1].y, seg->diameter, seg->zlo, seg->wire()))
      return true;
  return false;
}

bool move_wire_segment(shape_typ* seg, int32_t dx, int32_t dy, int direction) {
  wire_typ* w = seg->wire();
  if (!w || w->fixed() || (w->net() && w->net()->fixed()) || seg->zlo != seg->zhi) return false;
  std::vector<shape_typ*> chain;
  for (shape_typ* s = w->shape; s; s = s->next) chain.push_back(s);
  const auto at = std::find(chain.begin(), chain.end(), seg);
  if (at == chain.end()) return false;
  const size_t index = static_cast<size_t>(at - chain.begin());
  const shape_typ* previous = index > 0 ? chain[index - 1] : nullptr;
  const auto pieces = move_segment_kernel(direction, piece_of(previous), *piece_of(seg), piece_of(seg->next), dx, dy);
  if (!pieces) return false;
  const std::vector<bend_point> walk = walk_over(seg, *pieces);
  if (!irt_checking() || !walk_has_conflict(walk, seg)) {
    replace_stretch(w, chain, index, index, walk);
    return true;
  }
  // Something is in the way: it is pushed aside (a diagonal segment's
  // slide pushes at 45 degrees).
  shape_typ pusher[3];
  for (int i = 0; i < 3; ++i) {
    const move_piece& p = (*pieces)[i];
    init_path_shape(&pusher[i], p.x1, p.y1, p.x2, p.y2, seg->diameter, seg->zlo);
    pusher[i].setOwner(w, OBJ_WIRE);
    pusher[i].next = i < 2 ? &pusher[i + 1] : nullptr;
  }
  set_push_direction(direction);
  push_engine_state.interactive_checking = true;
  const bool pushed = push_wire(pusher, seg, 2, 0) == 0;
  push_engine_state.interactive_checking = false;
  return pushed;
}

bool move_via_axis(term_typ* t, int32_t dx, int32_t dy, int direction, bool trial) {
  if (!t || t->fixed() || (t->net() && t->net()->fixed())) return false;
  if (direction < DIR_N || direction > DIR_W) {
    if (!trial) emit_message_limited(5, "noDiagViaMove");
    return false;
  }
  if (direction == DIR_E || direction == DIR_W) dy = 0;
  else dx = 0;
  if (dx == 0 && dy == 0) return true;
  // The via shift: what lies in the via's way is pushed aside (vias there
  // moving too) and its wires follow it.
  set_push_direction(direction);
  return shift_via_pushing(t, dx, dy) == 0;
}

net_typ* object_net(const shape_typ* s) {
  if (is_segment(s)) return s->wire()->net();
  if (is_point_object(s)) return s->term()->net();
  return nullptr;
}

// Where an object counts in a span: a segment by its midpoint widened by
// half its width, anything else by its box.
void span_box(const shape_typ* s, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  if (is_segment(s)) {
    const int32_t mx = (s->xpt + s->xsize) >> 1, my = (s->ypt + s->ysize) >> 1, half = s->diameter >> 1;
    *xlo = mx - half, *ylo = my - half, *xhi = mx + half, *yhi = my + half;
  } else {
    *xlo = s->xlo, *ylo = s->ylo, *xhi = s->xhi, *yhi = s->yhi;
  }
}

// Everything of the net between the two picks that moves with them: the
// segments that run along the segment direction with their midpoints in
// the box the picks span, and the vias and junctions standing in it.
// False when a protected one lies there: the move would tear it.
bool collect_parallel_segments(shape_typ* a, shape_typ* b, int segment_dir, std::vector<shape_typ*>* out) {
  net_typ* net = object_net(a);
  int32_t xlo, ylo, xhi, yhi, x2lo, y2lo, x2hi, y2hi;
  span_box(a, &xlo, &ylo, &xhi, &yhi);
  span_box(b, &x2lo, &y2lo, &x2hi, &y2hi);
  xlo = std::min(xlo, x2lo), ylo = std::min(ylo, y2lo), xhi = std::max(xhi, x2hi), yhi = std::max(yhi, y2hi);
  auto inside = [&](int32_t x, int32_t y) { return x >= xlo && x <= xhi && y >= ylo && y <= yhi; };
  const int axis = line_orientation(segment_dir, 0);
  out->assign({a, b});
  std::vector<const void*> owners{a->p_object, b->p_object};
  for (shape_typ* s : pick_shapes(xlo, ylo, xhi, yhi, OBJ_WIRE, false)) {
    if (!is_segment(s) || s->wire()->net() != net || line_orientation(s->dir(), 0) != axis) continue;
    if (!inside((s->xpt + s->xsize) >> 1, (s->ypt + s->ysize) >> 1)) continue;
    if (std::find(owners.begin(), owners.end(), s->wire()) != owners.end()) continue;
    if (s->wire()->fixed()) return false;
    owners.push_back(s->wire());
    out->push_back(s);
  }
  for (shape_typ* s : pick_shapes(xlo, ylo, xhi, yhi, OBJ_TERM, false)) {
    if (!is_point_object(s) || s->term()->net() != net || !inside(s->term()->x, s->term()->y)) continue;
    if (std::find(owners.begin(), owners.end(), s->term()) != owners.end()) continue;
    if (s->term()->fixed()) return false;
    owners.push_back(s->term());
    out->push_back(s);
  }
  return true;
}

// The objects of one move: the picked one, or everything parallel between
// the two picks of an extended pick.
bool collect_move_objects(shape_typ* s, int segment_dir, std::vector<shape_typ*>* out) {
  shape_typ* extend = extend_move_shape();
  if (!extend || extend == s) {
    out->assign({s});
    return true;
  }
  return collect_parallel_segments(s, extend, segment_dir, out);
}

// What a move made for real leaves to do after it: the nets whose wiring
// moved or was shoved, by identity, for the clean-up, and the box that
// covers every moved or shoved object before and after the move, where
// the conflicts may have changed.
struct move_effects {
  std::set<uint32_t> nets;
  box_typ redraw{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool redraw_empty() const { return redraw.xlo > redraw.xhi || redraw.ylo > redraw.yhi; }
  void cover(const shape_typ* chain) {
    for (const shape_typ* s = chain; s; s = s->next) redraw.unite(s->box());
  }
  void cover(const term_typ* t) {
    if (t) cover(t->shape);
  }
};

// A wire's length against its length rules, as a trial move leaves it.
struct wire_length_window {
  bool taken = false;
  int32_t current = 0, minimum = kLengthUnset, maximum = kLengthUnset;
};

// The move of the picked objects from (fx, fy) to (tx, ty): the segments
// first, then the vias and junctions; in trial mode it is rolled back
// before the answer.  With effects given, what the move touched is noted
// there; with lengths given, a trial takes the length window of the picked
// segment's wire before the roll-back.
bool try_move(int32_t fx, int32_t fy, int32_t tx, int32_t ty, bool trial, move_effects* effects = nullptr,
              wire_length_window* lengths = nullptr) {
  shape_typ* s = move_shape();
  if (!s) return false;
  int32_t dx = tx - fx, dy = ty - fy;
  int axis_class = 0;
  const int segment_dir = move_segment_direction(s, dx, dy);
  const int direction = move_direction_code(segment_dir, dx, dy, &axis_class);
  if (axis_class == 0) return false;
  if (axis_class == 2 && dx != 0) dy = 0;
  if (axis_class == 1 && dy != 0) dx = 0;
  if (dx == 0 && dy == 0) return true;
  std::vector<shape_typ*> objects;
  if (!collect_move_objects(s, segment_dir, &objects)) return false;
  // Each move rebuilds the chains the next one walks: the objects are found
  // again by their identity.
  std::vector<uint32_t> segments, points;
  for (shape_typ* o : objects) {
    (is_segment(o) ? segments : points).push_back(ptr_to_undo_id(o));
    if (!effects) continue;
    if (net_typ* n = object_net(o)) effects->nets.insert(ptr_to_undo_id(n));
    if (is_segment(o)) effects->redraw.unite(o->box());
    else effects->cover(o->term());
  }
  ZORUndoCheckpointRecord* checkpoint = trial ? create_checkpoint() : nullptr;
  if (trial) set_move_shape(s), set_extend_move_shape(extend_move_shape());
  // The wiring the push shoves out of the way is left as untidy as the
  // moved wiring: its nets are noted with the moved objects' nets.
  std::vector<wire_typ*> shoved_wires;
  std::vector<term_typ*> shoved_vias;
  if (effects) level_push_journal(&shoved_wires), level_push_journal_vias(&shoved_vias);
  std::vector<uint32_t> wires;
  bool moved = true;
  for (uint32_t id : segments) {
    shape_typ* o = undo_object<shape_typ>(id);
    if (!o || !is_segment(o)) continue;
    wires.push_back(ptr_to_undo_id(o->wire()));
    if (!(moved = move_wire_segment(o, dx, dy, direction))) break;
  }
  for (size_t i = 0; moved && i < points.size(); ++i)
    if (shape_typ* o = undo_object<shape_typ>(points[i]); o && is_point_object(o))
      moved = move_via_axis(o->term(), dx, dy, direction, trial);
  if (effects) {
    level_push_journal(nullptr), level_push_journal_vias(nullptr);
    for (wire_typ* w : shoved_wires) {
      if (w->net()) effects->nets.insert(ptr_to_undo_id(w->net()));
      if (w->state() != WIRE_DELETED) effects->cover(w->shape);
    }
    for (term_typ* t : shoved_vias) {
      if (t->net()) effects->nets.insert(ptr_to_undo_id(t->net()));
      effects->cover(t);
    }
    for (uint32_t id : wires)
      if (wire_typ* w = undo_object<wire_typ>(id); w && w->state() != WIRE_DELETED) effects->cover(w->shape);
    for (uint32_t id : points)
      if (shape_typ* o = undo_object<shape_typ>(id); o && is_point_object(o)) effects->cover(o->term());
  }
  if (moved)
    for (uint32_t id : wires)
      if (wire_typ* w = undo_object<wire_typ>(id); w && w->shape) unspike_zoned_wires(w->shape);
  if (moved && lengths && trial && !wires.empty())
    if (wire_typ* w = undo_object<wire_typ>(wires.front()); w && w->state() != WIRE_DELETED) {
      // A wire no length rule holds has no chart.
      connection_length_window window;
      lengths->taken = measure_connection_length(w, &window);
      if (lengths->taken)
        lengths->current = window.current, lengths->minimum = window.minimum, lengths->maximum = window.maximum;
    }
  if (checkpoint) restore_checkpoint(checkpoint);
  return moved;
}

}  // namespace

int move_direction_code(int segment_dir, int32_t dx, int32_t dy, int* axis_class) {
  switch (segment_dir) {
    case DIR_N:
    case DIR_S: *axis_class = 2; return dx > 0 ? DIR_E : DIR_W;
    case DIR_E:
    case DIR_W: *axis_class = 1; return dy > 0 ? DIR_N : DIR_S;
    case DIR_NE:
    case DIR_SW: *axis_class = 3; return dy - dx > 0 ? DIR_NW : DIR_SE;
    case DIR_SE:
    case DIR_NW: *axis_class = 4; return dx + dy > 0 ? DIR_NE : DIR_SW;
    default: *axis_class = 0; return 0;
  }
}

namespace {

// A junction first, then a via, then a wire segment: the object a click
// means when several lie under it.  Stand-in until bus moves are built: a
// box over several objects moves only the first of them.
shape_typ* pick_move_object(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<shape_typ*> terms = pick_shapes(x1, y1, x2, y2, OBJ_TERM, false);
  for (int pass = 0; pass < 2; ++pass)
    for (shape_typ* s : terms) {
      if (!is_point_object(s) || s->term()->fixed()) continue;
      if ((pass == 0) == (s->term()->node() == XYZ)) return s;
    }
  for (shape_typ* s : pick_shapes(x1, y1, x2, y2, OBJ_WIRE, false))
    if (is_segment(s) && s->wire()->state() != WIRE_DELETED) return s;
  return nullptr;
}

// The closing half of every move command: back to picking when nothing is
// picked any more.
void finish_move_command(bool picking) {
  set_move_cmd_state(picking ? kPickingState : kDraggingState);
  move_cmd_finish();
  finish_undoable_command();
}

}  // namespace

int edit_pick_move(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t cx = (x1 >> 1) + ((x2 + 1) >> 1), cy = (y1 >> 1) + ((y2 + 1) >> 1);
  begin_undoable_command("edit_pick_move");
  move_cmd_start(false);
  set_move_anchor(cx, cy);
  shape_typ* picked = pick_move_object(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  if (!picked) {
    finish_move_command(true);
    emit_message("nothingPicked");
    return 0;
  }
  set_move_shape(picked);
  set_extend_move_shape(picked);
  move_reference_point(picked, &trial_state.start_x, &trial_state.start_y);
  trial_state.last_direction = 0;
  finish_move_command(false);
  return 0;
}

int edit_extend_pick_move(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* first = move_shape();
  if (!first) return 0;
  begin_undoable_command("edit_extend_pick_move");
  move_cmd_start(false);
  const int32_t cx = (x1 >> 1) + ((x2 + 1) >> 1), cy = (y1 >> 1) + ((y2 + 1) >> 1);
  shape_typ* picked = pick_move_object(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  std::vector<shape_typ*> span;
  const bool joins = picked && picked != first && object_net(picked) && object_net(picked) == object_net(first) &&
                     move_segment_direction(first, picked->xlo - first->xlo, picked->ylo - first->ylo) != 0;
  if (joins && collect_parallel_segments(first, picked, move_segment_direction(first, cx - first->xpt, cy - first->ypt),
                                         &span)) {
    set_extend_move_shape(picked);
    finish_move_command(false);
    return 0;
  }
  set_move_shape(nullptr);
  set_extend_move_shape(nullptr);
  finish_move_command(true);
  if (picked != first) emit_message("nothingPicked");
  return 0;
}

int ghost_move(int32_t x, int32_t y) {
  shape_typ* s = move_shape();
  if (!s) return 0;
  declare_undo_neutral();
  int32_t rx, ry;
  move_reference_point(s, &rx, &ry);
  // A single picked segment shows its wire's length against the rules.
  const bool single = is_segment(s) && s == extend_move_shape() && irt_length_chart();
  wire_length_window lengths;
  if (try_move(rx, ry, x, y, true, nullptr, single ? &lengths : nullptr)) {
    int axis_class = 0;
    trial_state.start_x = x, trial_state.start_y = y;
    const int direction = move_direction_code(move_segment_direction(move_shape(), x - rx, y - ry), x - rx,
                                              y - ry, &axis_class);
    trial_state.last_direction = direction;
    if (lengths.taken) {
      const bool has_max = length_value_set(lengths.maximum);
      // A minimum above the maximum is no limit the wire can meet.
      const bool has_min = length_value_set(lengths.minimum) && !(has_max && lengths.minimum > lengths.maximum);
      const bool north_south = direction == DIR_N || direction == DIR_S;
      const bool east_west = direction == DIR_E || direction == DIR_W;
      // Beside the segment, clear of it across the move; the roll-back
      // may have made the picked segment again elsewhere.
      const shape_typ* picked = move_shape();
      const int32_t width = picked ? picked->diameter : 0;
      show_length_chart(north_south ? x : x - width, east_west ? y : y + width, lengths.current, lengths.minimum,
                        lengths.maximum, has_min, has_max, north_south ? 1 : 2);
    }
  }
  ghost_reset_modes();
  ghost_flush();
  return 0;
}

int edit_move(int32_t x, int32_t y) {
  begin_undoable_command("edit_move");
  shape_typ* s = move_shape();
  move_cmd_start(false);
  if (s) end_length_chart();
  if (!s) {
    finish_move_command(true);
    return 0;
  }
  net_typ* net = s->canHaveNet() ? shape_net(s) : nullptr;
  set_move_cmd_state(kPickingState);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  // Recorded before the edits, so that undo, which may make the picked
  // shape again, finds it by its identity.
  set_move_shape(s);
  set_extend_move_shape(extend_move_shape());
  int32_t rx, ry;
  move_reference_point(s, &rx, &ry);
  move_effects effects;
  if (try_move(rx, ry, x, y, false, &effects)) {
    // While the design carries the markers of a check, those where the
    // move changed the wiring are made again, undoably, so that they show
    // the conflicts as they now stand.
    if (design_conflict_markers && !effects.redraw_empty()) {
      const int32_t reach = design_largest_clearance();
      check_area_conflicts(-1, effects.redraw.xlo - reach, effects.redraw.ylo - reach, effects.redraw.xhi + reach,
                           effects.redraw.yhi + reach, -1);
    }
    release_checkpoint(checkpoint);
    set_move_shape(nullptr);
    set_extend_move_shape(nullptr);
    if (net) irt_verify_net(net);
    // What the move left behind on the nets it moved (a via whose wires
    // now all run on one layer, a straight run broken at a point) is
    // tidied inside the same command, so that one undo takes both back.
    for (uint32_t id : effects.nets)
      if (net_typ* n = undo_object<net_typ>(id)) irt_clean_net(n, 0, false);
  } else {
    if (trace_output_on) out_printf("## EDIT MOVE FAIL\n");
    restore_checkpoint(checkpoint);
    set_move_shape(nullptr);
    set_extend_move_shape(nullptr);
    emit_message("noMove");
  }
  finish_move_command(true);
  return 0;
}
