#include "interactive/edit/object_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/component.h"
#include "database/interactive/ie_state.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "interactive/edit/conductors.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/wire_ends.h"
#include "place/commands/undo_place.h"
#include "place/model/place_checks.h"
#include "place/model/place_conflicts.h"
#include "runtime/command_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/protection.h"
#include "selection/user_mode.h"
#include "undo/edit_cleanup.h"
#include "undo/edit_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_records.h"

namespace {

enum : int { kIdle = 0, kMovePicking = 1, kMoveDropping = 2, kCopyPicking = 3, kCopyDropping = 4 };

object_edit_sets& sets() { return object_edit(); }

// The members of a set in the order they were first recorded for undo, so
// that the edits run in the same order in every run (a set's own order
// follows addresses).
template <class T>
std::vector<T*> members(const ptrset& set) {
  std::vector<T*> out;
  ptrset_iter it(set);
  for (void* p = it.next(); p; p = it.next()) out.push_back(static_cast<T*>(p));
  std::sort(out.begin(), out.end(), [](const T* a, const T* b) { return uid(a) < uid(b); });
  return out;
}

bool anything_picked() {
  const object_edit_sets& o = sets();
  return !o.components.empty() || !o.polygons.empty() || !o.terminals.empty() || !o.wires.empty();
}

void empty_set(ptrset* set) {
  for (void* p : members<void>(*set)) ptrset_remove_undoable(set, p);
}

// Picking and dropping modes take their own words; any other word in a
// mode reports why and records nothing.  The word itself was read well, so
// the command is no failure.
bool refuse_in_mode(const char* message, const char* trace) {
  declare_undo_neutral();
  emit_message(message);
  if (trace_output_on) out_printf("%s", trace);
  return true;
}

void reset_edit_objects(int mode) {
  const ie_state_typ& s = ie_state();
  ie_set_rotate(s.rotate_default);
  ie_set_mirror(s.mirror_default);
  irtu_SetDBPoint(&sets().ref_point, 0, 0);
  const bool had_polygons = !sets().polygons.empty();
  // Copies wait on their originals until they are dropped; a copy never
  // dropped goes again, so that no copper is left that the user did not put.
  std::vector<term_typ*> undropped;
  if (s.dup_poly_pending) undropped = members<term_typ>(sets().polygons);
  empty_set(&sets().components);
  empty_set(&sets().polygons);
  empty_set(&sets().terminals);
  empty_set(&sets().wires);
  if (had_polygons) ie_set_dup_poly_pending(false);
  if (!undropped.empty()) {
    const recorded_breakups breakups;
    for (term_typ* t : undropped) delete_term_polygons(t);
  }
  ie_set_mode(mode);
}

// -- the transform ------------------------------------------------------------------------

struct transform {
  int32_t dx = 0, dy = 0;
  double angle = 0.0;
  int mirror = 0;  // bit 0 negates x offsets, bit 1 y offsets
  int32_t rx = 0, ry = 0;
  bool identity() const { return dx == 0 && dy == 0 && angle == 0.0 && (mirror & 3) == 0; }
};

// Turns by multiples of 90 degrees are exact; others round.
void turn_offset(int64_t* x, int64_t* y, double angle) {
  const double quarters = angle / 90.0;
  if (quarters == std::floor(quarters)) {
    const int q = static_cast<int>(std::fmod(quarters, 4.0) + 4.0) % 4;
    for (int i = 0; i < q; ++i) {
      const int64_t ox = *x;
      *x = -*y;
      *y = ox;
    }
    return;
  }
  const double a = angle * M_PI / 180.0;
  const double ox = static_cast<double>(*x), oy = static_cast<double>(*y);
  *x = std::llround(ox * std::cos(a) - oy * std::sin(a));
  *y = std::llround(ox * std::sin(a) + oy * std::cos(a));
}

void apply(const transform& t, int32_t* x, int32_t* y) {
  int64_t ox = static_cast<int64_t>(*x) - t.rx, oy = static_cast<int64_t>(*y) - t.ry;
  if (t.mirror & 1) ox = -ox;
  if (t.mirror & 2) oy = -oy;
  turn_offset(&ox, &oy, t.angle);
  *x = static_cast<int32_t>(t.rx + t.dx + ox);
  *y = static_cast<int32_t>(t.ry + t.dy + oy);
}

bool quarter_turns(double angle) { return std::fmod(angle, 90.0) == 0.0; }

void transform_shape(shape_typ* s, const transform& t) {
  if (s->isPath()) {
    int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
    apply(t, &x1, &y1);
    apply(t, &x2, &y2);
    // Out of the zone index while it moves, so that the index holds it
    // under its new box.
    const bool zoned = s->zoned();
    if (zoned) irtu_UnzoneShape(s);
    irtu_ModifyWireShape(s, x1, y1, x2, y2, 0);
    if (zoned) irtu_ZoneAddShape(s);
  } else if (s->shapeKind() == CIRCLE) {
    int32_t x = s->xpt, y = s->ypt;
    apply(t, &x, &y);
    UPositionCircle(s, x, y);
  } else if (s->shapeKind() == RECTANGLE) {
    if (!quarter_turns(t.angle)) {
      out_fprintf(stderr, "(UMoveRectangle) rotate has to be multiple of 90 degree\n");
      return;
    }
    UMoveRectangle(s, t.dx, t.dy, t.angle, t.mirror, false, t.rx, t.ry);
  } else if (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) {
    if (!quarter_turns(t.angle)) return;
    UMoveTrapezoid(s, t.dx, t.dy, t.angle, t.mirror, false, t.rx, t.ry);
  }
}

// A polygon's copper moves piece by piece, its terminal's place with it.
void move_polygon(term_typ* term, const transform& t) {
  for (shape_typ* s = term->shape; s; s = s->next) transform_shape(s, t);
  int32_t x = term->x, y = term->y;
  apply(t, &x, &y);
  if (x != term->x || y != term->y) irtu_SetTermXY(term, x, y);
}

// Stand-in until a terminal's shapes can turn with it: a via or point
// moves to the turned place of its centre, its pads keeping their
// orientation (round pads, the usual via, look the same).
void move_terminal(term_typ* term, const transform& t) {
  int32_t x = term->x, y = term->y;
  apply(t, &x, &y);
  if (x != term->x || y != term->y) irtu_MoveTerm(term, x - term->x, y - term->y);
}

std::vector<wire_typ*> routed_wires_at(term_typ* term) {
  std::vector<wire_typ*> out;
  for (link_typ* l = term->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && !w->isUnrouted() && !w->isNoLink()) out.push_back(w);
  }
  return out;
}

// A wire that stays cuts loose from a terminal that moves: it ends on a
// pseudo terminal of its own, joined to the moved one by a connection.
void wire_end_rule(wire_typ* w, term_typ* term) {
  if (sets().terminals.contains(term) || sets().polygons.contains(term)) return;
  reconnect_wire_end(w, term);
}

bool is_pad(const term_typ* t) { return t->isMetalPinOrSmd(); }

bool shapes_conflict(shape_typ* first) { return first && list_has_conflict(first, 0, 0); }

// Moves every picked object; with checked, refuses (and undoes) a result
// that breaks the rules while interactive checking is on.
bool transform_objects(const transform& t, bool checked) {
  if (t.identity()) return true;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  object_edit_sets& o = sets();
  for (term_typ* term : members<term_typ>(o.polygons)) {
    for (wire_typ* w : routed_wires_at(term))
      if (!o.wires.contains(w)) wire_end_rule(w, term);
    move_polygon(term, t);
  }
  for (term_typ* term : members<term_typ>(o.terminals)) {
    for (wire_typ* w : routed_wires_at(term))
      if (!o.wires.contains(w)) wire_end_rule(w, term);
    move_terminal(term, t);
  }
  for (wire_typ* w : members<wire_typ>(o.wires)) {
    for (shape_typ* s = w->shape; s; s = s->next) transform_shape(s, t);
    for (term_typ* end : {w->from, w->to}) {
      if (!end || o.terminals.contains(end)) continue;
      if (end->node() == XYZ && !end->fixed()) {
        bool others = false;
        for (wire_typ* x : routed_wires_at(end))
          if (x != w && !o.wires.contains(x)) others = true;
        if (!others) {
          // Moved once, by the first picked wire that meets it.
          bool moved_already = false;
          for (wire_typ* x : routed_wires_at(end))
            if (x != w && o.wires.contains(x) && uid(x) < uid(w)) moved_already = true;
          if (!moved_already) move_terminal(end, t);
          continue;
        }
        reconnect_wire_end(w, end);
        continue;
      }
      if (is_pad(end) && end->component() && o.components.contains(end->component())) continue;
      if (o.polygons.contains(end)) continue;
      reconnect_wire_end(w, end);
    }
  }
  for (place_typ* c : members<place_typ>(o.components)) {
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list)
      for (wire_typ* w : routed_wires_at(pin))
        if (!o.wires.contains(w)) reconnect_wire_end(w, pin);
    // The component's mirror code flips y with bit 0 and x with bit 1.
    const int flips = ((t.mirror & 1) << 1) | ((t.mirror & 2) >> 1);
    irtu_MoveComponent(c, t.dx, t.dy, t.angle, flips, false, t.rx, t.ry);
  }
  bool refused = false;
  // Polygons are checked in a trial too when they are all that moves, so
  // that the ghost shows only a place they may take.
  const bool polygons_only = o.wires.empty() && o.terminals.empty() && o.components.empty();
  if (irt_checking() && (checked || polygons_only))
    for (term_typ* term : members<term_typ>(o.polygons))
      if (!refused && shapes_conflict(term->shape)) refused = true;
  if (checked && irt_checking()) {
    for (place_typ* c : members<place_typ>(o.components))
      if (plc_check_component(c) != 0) refused = true;
    for (term_typ* term : members<term_typ>(o.terminals))
      if (!refused && shapes_conflict(term->shape)) refused = true;
    for (wire_typ* w : members<wire_typ>(o.wires))
      if (!refused && shapes_conflict(w->shape)) refused = true;
  }
  if (refused) {
    restore_checkpoint(cp);
    return false;
  }
  release_checkpoint(cp);
  return true;
}

// Each dropped polygon joins the copper of its net it now lies on (one of a
// net of its own joins whatever it lies on).  Copper of another net under
// it, or a rule it breaks, refuses the drop while checking is on and is
// reported (at most five times) while it is off.
bool dropped_polygons_connect(bool quiet) {
  int notices = 0;
  for (term_typ* term : members<term_typ>(sets().polygons)) {
    if (term->node() != METAL) continue;
    net_typ* net = net_typ::isSpecialNet(term->pnet) ? nullptr : term->pnet;
    const int joined = assign_conductor(term, net, false, false, false);
    if (joined == 0) return false;
    if (joined > 0 && !shapes_conflict(term->shape)) continue;
    if (irt_checking()) return false;
    if (!quiet && notices++ < 5) emit_message("violationDetected");
  }
  return true;
}

transform drop_transform(int32_t x, int32_t y) {
  const ie_state_typ& s = ie_state();
  transform t;
  t.rx = sets().ref_point.x, t.ry = sets().ref_point.y;
  t.dx = x - t.rx, t.dy = y - t.ry;
  t.angle = s.rotate;
  t.mirror = s.mirror & 3;
  return t;
}

bool drop_objects(int32_t x, int32_t y) {
  const int saved_mode = undo_graphics_mode;
  undo_graphics_mode = 0;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  const bool ok = transform_objects(drop_transform(x, y), true) && dropped_polygons_connect(false);
  if (!ok) {
    restore_checkpoint(cp);
  } else {
    object_edit_sets& o = sets();
    for (term_typ* term : members<term_typ>(o.terminals)) cleanup_term_after_edit(term, true, true, false);
    for (wire_typ* w : members<wire_typ>(o.wires))
      for (term_typ* end : {w->from, w->to})
        if (end && end->node() == XYZ) cleanup_term_after_edit(end, true, true, false);
    // The nets of moved or copied polygons get their connections again.
    {
      const recorded_breakups breakups;
      std::vector<net_typ*> nets;
      for (term_typ* term : members<term_typ>(o.polygons))
        if (term->pnet && !net_typ::isSpecialNet(term->pnet) &&
            std::find(nets.begin(), nets.end(), term->pnet) == nets.end())
          nets.push_back(term->pnet);
      for (net_typ* net : nets) breakup_net(net, 1, false);
    }
    if (!o.polygons.empty() && ie_state().dup_poly_pending) ie_set_dup_poly_pending(false);
    // Stand-in until interactive routing keeps its deferred polygon refill
    // (the switch and the queue of polygons its polygon unit refills): no
    // refill is ever deferred, so the dropped polygons are drawn at once
    // when they leave the pick and nothing is queued.
    // Undone undrawn and made again drawn, so that the view shows the new
    // places at once.
    undo_to_checkpoint_and_restore(cp, 2);
    release_checkpoint(cp);
  }
  undo_graphics_mode = saved_mode;
  return ok;
}

// -- picking ------------------------------------------------------------------------------


bool pickable_terminal(const term_typ* t) { return t && !t->fixed() && (t->isVia() || t->node() == XYZ); }

bool pickable_component(place_typ* c) {
  if (!c || c->lock != 0) return false;
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list)
    for (link_typ* l = pin->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && !w->isUnrouted() && w->fixed()) return false;
    }
  return true;
}

// The objects under the box the move would take, each once.
struct box_objects {
  std::vector<void*> wires, terminals, components, polygons;
  bool empty() const { return wires.empty() && terminals.empty() && components.empty() && polygons.empty(); }
};

void add_once(std::vector<void*>* list, void* p) {
  if (std::find(list->begin(), list->end(), p) == list->end()) list->push_back(p);
}

box_objects find_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool move_variant) {
  box_objects b;
  for (shape_typ* s : shapes_under_box(x1, y1, x2, y2)) {
    // The copy variant picks polygons only.
    if (is_wiring_polygon_shape(s)) {
      if (!s->term()->fixed()) add_once(&b.polygons, s->term());
      continue;
    }
    if (!move_variant) continue;
    if (s->objKind() == OBJ_WIRE && s->wire() && !s->wire()->fixed()) {
      add_once(&b.wires, s->wire());
    } else if (s->objKind() == OBJ_TERM && s->term()) {
      term_typ* t = s->term();
      if (pickable_terminal(t)) add_once(&b.terminals, t);
      else if (t->isMetalPinOrSmd() && pickable_component(t->component())) add_once(&b.components, t->component());
    } else if (s->objKind() == OBJ_COMPONENT && pickable_component(s->component())) {
      add_once(&b.components, s->component());
    }
  }
  // A component is picked by its body too, where no pad of it lies under
  // the box.
  if (move_variant) {
    std::vector<shape_typ*> touching;
    plc_find_touching_in_box(&touching, x1, y1, x2, y2);
    for (shape_typ* s : touching)
      if (s->objKind() == OBJ_COMPONENT && pickable_component(s->component())) add_once(&b.components, s->component());
  }
  return b;
}

void toggle(ptrset* set, void* p) {
  if (set->contains(p)) ptrset_remove_undoable(set, p);
  else ptrset_insert_undoable(set, p);
}

bool pick_objects(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const box_objects b = find_in_box(x1, y1, x2, y2, ie_state().mode == kMovePicking);
  if (b.empty()) {
    emit_message("nothingPicked");
    return false;
  }
  for (void* p : b.wires) toggle(&sets().wires, p);
  for (void* p : b.terminals) toggle(&sets().terminals, p);
  for (void* p : b.components) toggle(&sets().components, p);
  for (void* p : b.polygons) toggle(&sets().polygons, p);
  return true;
}

// The copy variant picks polygons and drops copies of them: the copies are
// made where the originals lie and take their place in the set.  With the
// copy net assignment off each copy gets a net of its own.
void duplicate_polygons() {
  object_edit_sets& o = sets();
  if (o.polygons.empty()) return;
  if (ie_state().dup_poly_pending) out_fprintf(stderr, "duplicating objects while there're pending polygons\n");
  for (term_typ* t : members<term_typ>(o.polygons)) {
    net_typ* net = o.copy_net_assignment && t->pnet ? t->pnet : irtu_CreateUnassignedNet(0, false, 0);
    term_typ* copy = irtu_CreateWireTerminal(net, t->x, t->y, t->zlo, t->zhi, false, 0);
    if (!copy) continue;
    std::vector<shape_typ*> parts;
    for (shape_typ* c = copy_shape_list(t->shape); c; c = c->next) parts.push_back(c);
    for (shape_typ* c : parts) c->next = nullptr;
    // Onto the terminal front first, so that the copy keeps the order.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      irtu_register_shape(*it, false, false);
      irtu_InsertShpAsFirstOfTerm(copy, *it);
    }
    for (shape_typ* c : parts) irtu_ZoneAddShape(c);
    ptrset_remove_undoable(&o.polygons, t);
    ptrset_insert_undoable(&o.polygons, copy);
  }
  ie_set_dup_poly_pending(true);
}

void set_reference_point(int32_t x, int32_t y) {
  const ie_state_typ& s = ie_state();
  if (s.rotate_default != s.rotate) ie_set_rotate(s.rotate_default);
  if (s.mirror_default != s.mirror) ie_set_mirror(s.mirror_default);
  irtu_SetDBPoint(&sets().ref_point, x, y);
  sets().last_drop = db_point{x, y};
  if (s.mode == kCopyPicking) duplicate_polygons();
  ie_set_mode(s.mode == kMovePicking ? kMoveDropping : kCopyDropping);
}

bool picking_mode() { return ie_state().mode == kMovePicking || ie_state().mode == kCopyPicking; }
bool dropping_mode() { return ie_state().mode == kMoveDropping || ie_state().mode == kCopyDropping; }

// Every word runs as one undoable command of its own name.  Entered as a
// mode by the mode switch, the reset joins the switching command rather
// than closing it early.
template <class F>
int object_command(const char* name, F&& body) {
  if (undo_state().in_undoable_command) return body();
  int result = 0;
  run_as_undoable_command(name, [&] { result = body(); });
  return result;
}

}  // namespace

std::vector<shape_typ*> shapes_under_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  zone_whole_design();
  link_typ* found = nullptr;
  query_rect_objects(&found, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 1, 255, 0, 0);
  std::vector<shape_typ*> out;
  for (link_typ* l = found; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (s && s->p_object && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  free_links(found);
  return out;
}

int object_edit_mode() { return ie_state().mode; }

void enter_copy_polygon_mode() {
  if (mode_switched_by_undo()) return;
  object_command("enter_copy_polygon_mode", [] {
    reset_edit_objects(kCopyPicking);
    return 0;
  });
}

void enter_object_move() {
  if (mode_switched_by_undo()) return;
  object_command("enter_object_move", [] {
    reset_edit_objects(kMovePicking);
    return 0;
  });
}

bool edit_objects_moving() {
  const int m = ie_state().mode;
  return m == kMoveDropping || (m == kMovePicking && anything_picked());
}

bool objects_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return !find_in_box(x1, y1, x2, y2, true).empty();
}

bool objects_picked() { return anything_picked(); }

bool polygons_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return !find_in_box(x1, y1, x2, y2, false).polygons.empty();
}

bool slide_objects_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const box_objects b = find_in_box(x1, y1, x2, y2, true);
  return !b.wires.empty() || !b.terminals.empty();
}

int edit_objects_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!picking_mode()) {
    refuse_in_mode("modeInEOPick", "## edit_objects_pick, unknown ie mode, cmd not performed.\n");
    return 0;
  }
  return object_command("edit_objects_pick", [&] {
    // Nothing under the box is said, not failed: the user clicks again.
    if (!pick_objects(x1, y1, x2, y2)) return 0;
    emit_message("clickToSpecifyRefPoint");
    return 0;
  });
}

int edit_set_reference_point(int32_t x, int32_t y) {
  if (!picking_mode()) {
    refuse_in_mode("modeInEOSetRefPt", "## edit_set_reference_point, unknown ie mode.\n");
    return 0;
  }
  return object_command("edit_set_reference_point", [&] {
    set_reference_point(x, y);
    return 0;
  });
}

int edit_objects_pick_and_set_reference_point(int32_t x, int32_t y) {
  if (!picking_mode()) {
    refuse_in_mode("modeInEOPickNSetRefPt",
                   "## edit_objects_pick_and_set_reference_point, unknown ie mode, cmd not performed.\n");
    return 0;
  }
  return object_command("edit_objects_pick_and_set_reference_point", [&] {
    const box_objects b = find_in_box(x, y, x, y, ie_state().mode == kMovePicking);
    if (b.empty()) {
      emit_message("referencePtNotSet");
      return 0;
    }
    pick_objects(x, y, x, y);
    if (!anything_picked()) {
      emit_message("referencePtNotSet");
      return 0;
    }
    set_reference_point(x, y);
    return 0;
  });
}

void lock_drop_point(int32_t* x, int32_t* y) {
  const db_point r = sets().ref_point;
  const int64_t dx = static_cast<int64_t>(*x) - r.x, dy = static_cast<int64_t>(*y) - r.y;
  switch (ie_state().lock_direction) {
    case 1: *x = r.x; break;
    case 2: *y = r.y; break;
    case 3:
      if (std::llabs(dx) < std::llabs(dy)) *x = r.x;
      else *y = r.y;
      break;
    case 4: {
      const int64_t n = std::min(std::llabs(dx), std::llabs(dy));
      *x = static_cast<int32_t>(r.x + (dx < 0 ? -n : n));
      *y = static_cast<int32_t>(r.y + (dy < 0 ? -n : n));
      break;
    }
    default: return;
  }
}

void snap_drop_point(int32_t* x, int32_t* y) {
  object_edit_sets& o = sets();
  lock_drop_point(x, y);
  if (ie_state().lock_direction != 0 && (*x != o.ref_point.x || *y != o.ref_point.y))
    o.last_drop = db_point{*x, *y};
  if (!irt_checking()) {
    runner::snap_point_to_layer_pitch(x, y, 0, -1, 0);
    o.last_drop = db_point{*x, *y};
    return;
  }
  // The cursor may lie where the group cannot go: the point steps back in
  // fifths towards the last place it could, so that the group follows the
  // cursor as closely as the rules let it.  Each trial is taken back.
  declare_undo_neutral();
  const int32_t cx = *x, cy = *y;
  const db_point last = o.last_drop;
  bool tried = false;
  db_point previous{0, 0};
  for (int i = 0; i < 5; ++i) {
    const long double f = i / 5.0L;
    int32_t tx = static_cast<int32_t>(std::trunc(f * (static_cast<long double>(last.x) - cx) + cx));
    int32_t ty = static_cast<int32_t>(std::trunc(f * (static_cast<long double>(last.y) - cy) + cy));
    runner::snap_point_to_layer_pitch(&tx, &ty, 0, -1, 0);
    if (tried && tx == previous.x && ty == previous.y) continue;
    tried = true;
    previous = db_point{tx, ty};
    const int saved_mode = undo_graphics_mode;
    ZORUndoCheckpointRecord* cp = create_checkpoint();
    undo_graphics_mode = 0;
    const bool accepted = transform_objects(drop_transform(tx, ty), false);
    restore_checkpoint(cp);
    undo_graphics_mode = saved_mode;
    if (accepted) {
      *x = tx, *y = ty;
      o.last_drop = previous;
      return;
    }
  }
  *x = last.x, *y = last.y;
}

int edit_objects_drop(int32_t x, int32_t y) {
  if (!dropping_mode()) {
    refuse_in_mode("modeInEODrop", "## edit_objects_drop, unknown ie mode, possibly bad command sequence.\n");
    return 0;
  }
  lock_drop_point(&x, &y);
  // A drop the rules refuse is found by a trial that is taken back, before
  // the command opens: a refused drop is no command to undo.  The message
  // says that it failed; the group stays picked for another try.
  // The trial runs as a neutral command would, which is what lets its
  // checkpoint outside any command leave the undo history as it was.
  declare_undo_neutral();
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  const int saved_mode = undo_graphics_mode;
  undo_graphics_mode = 0;
  bool fits = false;
  {
    const quiet_conductor_checks quiet;
    fits = transform_objects(drop_transform(x, y), true) && dropped_polygons_connect(true);
  }
  restore_checkpoint(trial);
  undo_graphics_mode = saved_mode;
  if (!fits) {
    emit_message("erInEODrop");
    return 0;
  }
  cancel_undo_neutral();
  return object_command("edit_objects_drop", [&] {
    if (!drop_objects(x, y)) {
      emit_message("erInEODrop");
      return 0;
    }
    reset_edit_objects(ie_state().mode == kMoveDropping ? kMovePicking : kCopyPicking);
    return 0;
  });
}

int ghost_edit_objects_drop(int32_t x, int32_t y) {
  declare_undo_neutral();
  if (!dropping_mode()) return 0;
  lock_drop_point(&x, &y);
  const int saved_mode = undo_graphics_mode;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  irtu_SetGraphicsMode(0);
  const transform t = drop_transform(x, y);
  if (transform_objects(t, false)) {
    sets().last_drop = db_point{x, y};
    emit_message("dxdy", format_dbu(t.dx), format_dbu(t.dy));
    // Rolled back drawn as ghosts.
    irtu_SetGraphicsMode(1);
  }
  restore_checkpoint(cp);  // the restore lets the checkpoint go
  undo_graphics_mode = saved_mode;
  return 0;
}

int edit_rotate_increment_by(double degrees) {
  return object_command("edit_rotate_increment_by", [&] {
    ie_rotate_by(degrees);
    return 0;
  });
}

int edit_mirror_increment_by(int code) {
  return object_command("edit_mirror_increment_by", [&] {
    const ie_state_typ& s = ie_state();
    ie_set_mirror((s.mirror ^ (code == 0 ? s.mirror_increment : code)) & 3);
    return 0;
  });
}

void set_copy_net_assignment(bool on) {
  declare_undo_neutral();
  sets().copy_net_assignment = on;
}
