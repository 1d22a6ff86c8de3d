#include "interactive/edit/align_components.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/net_length.h"
#include "database/interactive/mouse.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "interactive/edit/component_wire_moves.h"
#include "interactive/edit/io_port_moves.h"
#include "interactive/edit/object_edit.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_conflicts.h"
#include "rules/compiled_rules.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"
#include "undo/undo_records.h"

namespace {

// A marker is one of the placement unit's align lines (a point when both
// ends are equal, else one edge of the object's box); which component (and
// which pin of it, when a pin was picked), or which IO port, it marks is
// kept here under the
// line's id, which undo keeps for the line it brings back, so the objects
// are found again by their ids after any restore.
struct marked_ids {
  uint32_t component = 0, pin = 0;
};
std::unordered_map<uint32_t, marked_ids>& marked_objects() {
  static auto* table = new std::unordered_map<uint32_t, marked_ids>;
  return *table;
}

// An IO port's marker has a pin (the port) and no component.
struct marker {
  shape_typ* line = nullptr;
  place_typ* component = nullptr;
  term_typ* pin = nullptr;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool point() const { return x1 == x2 && y1 == y2; }
  bool same(const marker& m) const {
    return component == m.component && pin == m.pin && x1 == m.x1 && y1 == m.y1 && x2 == m.x2 && y2 == m.y2;
  }
};

// The markers, newest (the reference once it is picked) first.
std::vector<marker> markers() {
  std::vector<marker> out;
  for (shape_typ* s = plc_align_lines(); s; s = s->next) {
    marker m;
    m.line = s;
    auto it = marked_objects().find(uid(s));
    if (it != marked_objects().end()) {
      if (it->second.component) m.component = undo_object<place_typ>(it->second.component);
      if (it->second.pin) m.pin = undo_object<term_typ>(it->second.pin);
    }
    m.x1 = s->xpt, m.y1 = s->ypt, m.x2 = s->xsize, m.y2 = s->ysize;
    out.push_back(m);
  }
  return out;
}

void add_marker(const marker& m) {
  shape_typ* line = plc_undoable_add_align_line(m.x1, m.y1, m.x2, m.y2, 0);
  marked_objects()[uid(line)] = marked_ids{m.component ? uid(m.component) : 0, m.pin ? uid(m.pin) : 0};
}

void remove_marker(const marker& m) { plc_undoable_delete_align_line(m.line, uid(m.line)); }

// Removes an equal marker; true when there was one.
bool remove_equal_marker(const marker& wanted) {
  for (const marker& m : markers())
    if (m.same(wanted)) {
      remove_marker(m);
      return true;
    }
  return false;
}

struct box4 {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// The align type and way of the command running, taken from the options
// when it starts (a spacing command picks as the plain type).
int cur_align_type = 0;
int cur_align_way = 0;
void take_align_options(bool spacing) {
  cur_align_type = spacing ? 0 : plc_settings.align_type;
  cur_align_way = plc_settings.align_way;
}

// The members of the component's super cluster (itself among them), or
// the component alone; with movers_only the locked members stay behind.
std::vector<place_typ*> group_of(place_typ* c, bool movers_only) {
  const place_fp_typ* fp = component_fp_if_any(c);
  const macro_typ* super = fp && !fp->super_cluster.empty() ? plc_find_super_cluster(fp->super_cluster.c_str()) : nullptr;
  if (!super) return {c};
  std::vector<place_typ*> out;
  for (place_typ* m : plc_cluster_members(*super))
    if (!movers_only || !plc_component_locked(m)) out.push_back(m);
  if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

bool is_io_port(const term_typ* t) {
  return t && t->node() == METAL && (t->flags2 & term_flags2::kPort) && !t->component();
}

box4 component_box4(const place_typ* c) {
  box4 b;
  int zlo = 0, zhi = 0;
  if (!component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi)) b.xlo = b.xhi = c->x, b.ylo = b.yhi = c->y;
  return b;
}

// The centre of lo and hi as the markers take it, rounding alike for
// negative coordinates.
int32_t centre(int32_t lo, int32_t hi) { return ((hi + 1) >> 1) + (lo >> 1); }

box4 pin_box4(const term_typ* t) {
  box4 b{t->x, t->y, t->x, t->y};
  bool first = true;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (first) b = box4{s->xlo, s->ylo, s->xhi, s->yhi}, first = false;
    else b = box4{std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi)};
  }
  return b;
}

// The box of the marked object: the pin's when a pin was picked.
box4 object_box4(const marker& m) { return m.pin ? pin_box4(m.pin) : component_box4(m.component); }

// A component hit: the component and the box of the shape of it whose
// edge lies nearest to the pick centre (and that shape's pin, if a pin's).
struct candidate {
  place_typ* component = nullptr;
  term_typ* pin = nullptr;
  box4 box;
  int64_t distance = 0;
};

term_typ* pin_of(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->term() && s->term()->component() ? s->term() : nullptr;
}

int64_t edge_distance(const box4& b, int32_t cx, int32_t cy) {
  return std::min({std::llabs(int64_t{cy} - b.ylo), std::llabs(int64_t{cy} - b.yhi), std::llabs(int64_t{cx} - b.xlo),
                   std::llabs(int64_t{cx} - b.xhi)});
}

// Pins only (a reference of the same net or pin): no bodies.
std::vector<candidate> find_candidates(int32_t lx, int32_t ly, int32_t hx, int32_t hy, bool point_pick, int kind,
                                       bool pins_only) {
  const int32_t cx = centre(lx, hx), cy = centre(ly, hy);
  const double pixel = runner::view_units_per_pixel();
  std::vector<shape_typ*> hits = shapes_under_box(lx, ly, hx, hy);
  if (pins_only) hits.erase(std::remove_if(hits.begin(), hits.end(), [](shape_typ* s) { return !pin_of(s); }), hits.end());
  std::vector<shape_typ*> bodies;
  // A click that already met something looks no further.
  if (!pins_only && !(point_pick && !hits.empty())) plc_find_touching_in_box(&bodies, lx, ly, hx, hy);
  for (shape_typ* s : bodies)
    if (std::find(hits.begin(), hits.end(), s) == hits.end()) hits.push_back(s);
  std::vector<candidate> out;
  std::vector<place_typ*> seen;
  for (size_t i = 0; i < hits.size(); ++i) {
    place_typ* c = hits[i]->component();
    if (hits[i]->objKind() == OBJ_TERM) c = hits[i]->term() ? hits[i]->term()->component() : nullptr;
    else if (hits[i]->objKind() != OBJ_COMPONENT) c = nullptr;
    if (!c) {
      // Of the shapes no component owns, IO ports alone are objects.
      term_typ* port = hits[i]->objKind() == OBJ_TERM ? hits[i]->term() : nullptr;
      if (!is_io_port(port) || std::any_of(out.begin(), out.end(), [&](const candidate& o) { return o.pin == port; }))
        continue;
      const box4 b{hits[i]->xlo, hits[i]->ylo, hits[i]->xhi, hits[i]->yhi};
      out.push_back(candidate{nullptr, port, b, edge_distance(b, cx, cy)});
      continue;
    }
    if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    // A super cluster is one object, met through any of its members.
    for (place_typ* member : group_of(c, false)) seen.push_back(member);
    // A reference may be fixed; what moves may not.
    if (kind != align_pick::kReference && kind != align_pick::kSpacingReference && c->lock != 0) continue;
    candidate best{c, pin_of(hits[i]), box4{hits[i]->xlo, hits[i]->ylo, hits[i]->xhi, hits[i]->yhi}, 0};
    best.distance = edge_distance(best.box, cx, cy);
    for (size_t j = i + 1; j < hits.size(); ++j) {
      place_typ* o = hits[j]->objKind() == OBJ_TERM ? (hits[j]->term() ? hits[j]->term()->component() : nullptr)
                                                    : hits[j]->objKind() == OBJ_COMPONENT ? hits[j]->component()
                                                                                          : nullptr;
      if (o != c) continue;
      const box4 b{hits[j]->xlo, hits[j]->ylo, hits[j]->xhi, hits[j]->yhi};
      const int64_t d = edge_distance(b, cx, cy);
      if (d < best.distance) best.box = b, best.distance = d, best.pin = pin_of(hits[j]);
    }
    if (point_pick && best.distance < 3 * pixel) return {best};
    out.push_back(best);
  }
  return out;
}

// The edge of the box nearest to the pick centre, when it lies within a
// quarter of the box's extent across it.
bool edge_pick(const box4& b, int32_t cx, int32_t cy, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  struct edge {
    int64_t distance, extent;
    int32_t x1, y1, x2, y2;
  };
  const edge edges[4] = {
      {std::llabs(int64_t{cy} - b.ylo), int64_t{b.yhi} - b.ylo, b.xlo, b.ylo, b.xhi, b.ylo},  // bottom
      {std::llabs(int64_t{cx} - b.xhi), int64_t{b.xhi} - b.xlo, b.xhi, b.ylo, b.xhi, b.yhi},  // right
      {std::llabs(int64_t{cy} - b.yhi), int64_t{b.yhi} - b.ylo, b.xlo, b.yhi, b.xhi, b.yhi},  // top
      {std::llabs(int64_t{cx} - b.xlo), int64_t{b.xhi} - b.xlo, b.xlo, b.ylo, b.xlo, b.yhi},  // left
  };
  const edge* best = &edges[0];
  for (const edge& e : edges)
    if (e.distance < best->distance) best = &e;
  if (best->distance * 4 > best->extent) return false;
  *x1 = best->x1, *y1 = best->y1, *x2 = best->x2, *y2 = best->y2;
  return true;
}

// The reference's kind of feature: 0 centre, 1 origin, 2 top, 3 bottom,
// 4 left, 5 right edge.
int reference_kind(const marker& ref) {
  if (!ref.component && !ref.pin) return 0;
  const box4 b = object_box4(ref);
  if (ref.point()) {
    const int32_t ox = ref.pin ? ref.pin->x : ref.component->x, oy = ref.pin ? ref.pin->y : ref.component->y;
    return ref.x1 == ox && ref.y1 == oy ? 1 : 0;
  }
  if (ref.x1 == b.xlo && ref.y1 == b.ylo && ref.x2 == b.xhi && ref.y2 == b.ylo) return 3;
  if (ref.x1 == b.xhi && ref.y1 == b.ylo && ref.x2 == b.xhi && ref.y2 == b.yhi) return 5;
  if (ref.x1 == b.xlo && ref.y1 == b.yhi && ref.x2 == b.xhi && ref.y2 == b.yhi) return 2;
  return 4;
}

// The marked object's feature of that kind: its segment for an edge
// marker, else the pin's or the component's centre, origin (a pin's
// location) or box edge.
marker object_feature(const marker& m, int kind) {
  if (!m.point() || (!m.component && !m.pin)) return m;
  marker f = m;
  // An IO port is aligned by its point whatever the reference's feature.
  if (!m.component) kind = 1;
  const box4 b = object_box4(m);
  switch (kind) {
    case 0: f.x1 = f.x2 = centre(b.xlo, b.xhi), f.y1 = f.y2 = centre(b.ylo, b.yhi); break;
    case 1:
      f.x1 = f.x2 = m.pin ? m.pin->x : m.component->x;
      f.y1 = f.y2 = m.pin ? m.pin->y : m.component->y;
      break;
    case 2: f.x1 = b.xlo, f.y1 = b.yhi, f.x2 = b.xhi, f.y2 = b.yhi; break;
    case 3: f.x1 = b.xlo, f.y1 = b.ylo, f.x2 = b.xhi, f.y2 = b.ylo; break;
    case 4: f.x1 = b.xlo, f.y1 = b.ylo, f.x2 = b.xlo, f.y2 = b.yhi; break;
    default: f.x1 = b.xhi, f.y1 = b.ylo, f.x2 = b.xhi, f.y2 = b.yhi; break;
  }
  return f;
}

// "Closest": along x (way 1, moves in y) when the markers spread less in
// y than in x, else along y (way 2).
int closest_way(const std::vector<marker>& ms) {
  int32_t lx = INT32_MAX, ly = INT32_MAX, hx = INT32_MIN, hy = INT32_MIN;
  for (const marker& m : ms) {
    lx = std::min({lx, m.x1, m.x2}), hx = std::max({hx, m.x1, m.x2});
    ly = std::min({ly, m.y1, m.y2}), hy = std::max({hy, m.y1, m.y2});
  }
  return int64_t{hy} - ly < int64_t{hx} - lx ? 1 : 2;
}

// Whether the object takes part under the align type: with a pin on the
// reference pin's net (1) or of the reference pin's name (2), its own
// picked pin first, else any pin of its component.
bool takes_part(const marker& m, const term_typ* reference_pin) {
  const int type = cur_align_type;
  if (type == 0) return true;
  if (!reference_pin) return false;
  auto matches = [&](const term_typ* t) {
    if (type == 1) return t->net() && t->net() == reference_pin->net();
    return t->name() && reference_pin->name() && std::strcmp(t->name(), reference_pin->name()) == 0;
  };
  if (m.pin && matches(m.pin)) return true;
  if (!m.component) return false;
  for (const term_typ* t = m.component->pins; t; t = t->next_in_list)
    if (matches(t)) return true;
  return false;
}

// Moves the components by the offset as relocating does: with the wiring
// at their pins while the move-wires option is on, else the components
// with what follows any placed component (wire ends pulled onto the pins,
// connections joined afresh and bridged); false when refused, everything
// then as it was.
bool move_components(const std::vector<place_typ*>& cs, int32_t dx, int32_t dy) {
  if (plc_settings.move_wires != irt_move_wires_mode::kOff && irt_components_carry_wiring(cs))
    return irt_move_with_wiring(cs, {}, dx, dy, plc_settings.move_wires) == 0;
  std::vector<plc_move_target> targets;
  for (place_typ* c : cs) targets.push_back(plc_move_target{c, c->x + dx, c->y + dy, c->rotation * 0.01, c->side, c->mirror});
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (!plc_move_together(targets, true)) {
    restore_checkpoint(cp);
    return false;
  }
  release_checkpoint(cp);
  return true;
}

// A marker's ghost: its segment; for a point on a component the box with
// a cross at the origin (or the box's diagonals when the point is not the
// origin); for a pin or a port its box with a cross at its point.
void ghost_marker(const marker& m) {
  if (!m.point()) {
    ghost_add_line(m.x1, m.y1, m.x2, m.y2);
    return;
  }
  const auto six = static_cast<int32_t>(6 * runner::view_units_per_pixel());
  auto outline = [](const box4& b) {
    ghost_add_line(b.xlo, b.ylo, b.xhi, b.ylo);
    ghost_add_line(b.xhi, b.ylo, b.xhi, b.yhi);
    ghost_add_line(b.xhi, b.yhi, b.xlo, b.yhi);
    ghost_add_line(b.xlo, b.yhi, b.xlo, b.ylo);
  };
  auto cross = [six](int32_t x, int32_t y) {
    ghost_add_line(x - six, y - six, x + six, y + six);
    ghost_add_line(x - six, y + six, x + six, y - six);
  };
  if (m.pin) {
    outline(pin_box4(m.pin));
    cross(m.pin->x, m.pin->y);
  } else if (m.component) {
    const box4 b = component_box4(m.component);
    if (m.x1 == m.component->x && m.y1 == m.component->y) {
      outline(b);
      cross(m.x1, m.y1);
    } else {
      ghost_add_line(b.xlo, b.ylo, b.xhi, b.yhi);
      ghost_add_line(b.xlo, b.yhi, b.xhi, b.ylo);
    }
  }
}

// An IO port moves with its shapes and stays only where it may.
bool move_io_port(term_typ* port, int32_t dx, int32_t dy) {
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (!irt_move_io_ports({port}, dx, dy) || !irt_check_io_ports({port})) {
    restore_checkpoint(cp);
    return false;
  }
  release_checkpoint(cp);
  return true;
}

// The release ends the box in a command line, so that the journal has it:
// the first box picks the objects to align; a later one, with shift held,
// adds to them or takes from them, else it picks the reference.
int align_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned modifiers) {
  const bool shift = (modifiers & 1u) != 0;
  std::string line = align_marker_count() == 0 ? "edit_pick_align" : shift ? "edit_extend_pick_align" : "edit_align";
  for (int32_t v : {x1, y1, x2, y2}) line += std::string(" ") + format_dbu(v);
  return run_command(line.c_str());
}

std::string point_twice(const char* word, int32_t x, int32_t y) {
  std::string line = word;
  for (int i = 0; i < 2; ++i) line += std::string(" ") + format_dbu(x) + " " + format_dbu(y);
  return line;
}

// With the button up the cursor previews what a click would pick: the
// objects first, then the reference, or more objects while shift is held.
int align_motion(int32_t x, int32_t y, unsigned modifiers) {
  const bool objects = align_marker_count() == 0 || (modifiers & 1u) != 0;
  return run_command_quiet(point_twice(objects ? "edit_pick_align_preview" : "edit_pick_alignref_preview", x, y).c_str());
}

int spacing_motion(int32_t x, int32_t y) {
  return run_command_quiet(point_twice("edit_pick_spacing_preview", x, y).c_str());
}

// Only in the align mode do the align words put its behaviour back; typed
// elsewhere they leave the mouse as that mode has it.
bool align_mode_on = false;

void install_align_behavior() {
  if (!align_mode_on) return;
  mouse_behavior m;
  m.entries[0] = callback_entry{5, nullptr, const_cast<char*>("ghost_rect_init")};
  m.entries[1] = callback_entry{kPointWithModifiers, reinterpret_cast<void*>(align_motion), nullptr};
  m.entries[2] = callback_entry{3, nullptr, const_cast<char*>("ghost_rect_move")};
  m.entries[3] = callback_entry{kStrokeWithModifiers, reinterpret_cast<void*>(align_release), nullptr};
  gui_set_mouse_behavior(m);
}

// The nets at the pins of the marked components, measured as for any
// placement edit.
net_length_measure length_measure(const std::vector<marker>& ms) {
  std::vector<const place_typ*> components;
  for (const marker& m : ms)
    if (m.component) components.push_back(m.component);
  return net_length_measure(components);
}

// The edit spacing: a distance, a number of tracks, or both (the distance
// then wins); kept for the whole run.
struct change_spacing_typ {
  int32_t distance = -1;
  int tracks = -1;
  bool distance_set = false, tracks_set = false;
};
change_spacing_typ edit_spacing_state;

// The spacing as a length: the distance, else the tracks' widths on the
// layer and the design's largest clearance around each.
int32_t edit_spacing_value(int layer) {
  const change_spacing_typ& s = edit_spacing_state;
  if (s.distance_set) return s.distance;
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  const int32_t width = l ? l->current_width : pcb_layer_values().current_width;
  const int32_t clearance =
      std::max(pcb_layer_values().largest_wire_clearance, pcb_layer_values().largest_via_clearance);
  return static_cast<int32_t>(int64_t{s.tracks} * width + int64_t{s.tracks + 1} * clearance);
}

// Open intervals: boxes that only touch do not overlap.
bool ranges_overlap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi) { return alo < bhi && blo < ahi; }

// Moves the picked component (behind the reference marker) so that its
// feature lies the edit spacing from the reference's, along one axis, on
// the side where it already was.
void apply_spacing() {
  const std::vector<marker> ms = markers();
  if (ms.size() < 2) return;
  const marker& ref = ms[0];
  const marker& obj = ms[1];
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  const net_length_measure length = length_measure(ms);
  const int kind = reference_kind(ref);
  int way = cur_align_way;
  if (way == 0) {
    if (ref.component && obj.component) {
      const box4 a = component_box4(ref.component), b = component_box4(obj.component);
      if (ranges_overlap(a.xlo, a.xhi, b.xlo, b.xhi)) way = 1;
      else if (ranges_overlap(a.ylo, a.yhi, b.ylo, b.yhi)) way = 2;
    }
    if (way == 0) way = closest_way({ref, obj});
  }
  const marker f = object_feature(obj, kind);
  const marker ref_feature = object_feature(ref, kind);
  remove_marker(obj);
  if (obj.component) {
    int32_t d = edit_spacing_value(ref.component && ref.component->body ? ref.component->body->zlo : 0);
    const box4 rb = object_box4(ref), ob = object_box4(obj);
    if ((way == 1 && rb.yhi > ob.yhi) || (way == 2 && rb.xhi > ob.xhi)) d = -d;
    const int32_t dx = way == 2 ? ref_feature.x1 + d - f.x1 : 0;
    const int32_t dy = way == 1 ? ref_feature.y1 + d - f.y1 : 0;
    if ((dx || dy) && move_components(group_of(obj.component, true), dx, dy)) {
      plc_after_move();
      length.report();
    }
  }
  release_checkpoint(cp);
}

// A press in the spacing mode picks at once: the component to move, then
// the reference.
int spacing_press(int32_t x, int32_t y) {
  return run_command(point_twice(align_marker_count() == 0 ? "edit_pick_spacing" : "edit_spacing", x, y).c_str());
}

bool spacing_mode_on = false;

void install_spacing_behavior() {
  if (!spacing_mode_on) return;
  mouse_behavior m;
  m.entries[0] = callback_entry{1, reinterpret_cast<void*>(spacing_press), nullptr};
  m.entries[1] = callback_entry{1, reinterpret_cast<void*>(spacing_motion), nullptr};
  gui_set_mouse_behavior(m);
}

}  // namespace

void enter_align_mode() {
  align_mode_on = true;
  install_align_behavior();
  gui_set_menu("edit_align_menu");
  clear_align_markers();
}

void leave_align_mode() {
  align_mode_on = false;
  gui_set_menu(nullptr);
  clear_align_markers();
}

net_length_measure::net_length_measure(const std::vector<const place_typ*>& components) {
  for (const place_typ* c : components)
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->net() && std::find(nets_.begin(), nets_.end(), uid(t->net())) == nets_.end()) nets_.push_back(uid(t->net()));
  before_ = sum();
}

void net_length_measure::report() const { manhattan_diff(before_, sum()); }

int64_t net_length_measure::sum() const {
  int64_t total = 0;
  for (uint32_t id : nets_)
    if (net_typ* n = undo_object<net_typ>(id)) total += net_manhattan_length(n, false);
  return total;
}

void manhattan_diff(int64_t before, int64_t after) {
  double d = 0.0;
  scale_to_user_units(static_cast<double>(after - before), &d);
  char number[64];
  std::snprintf(number, sizeof number, "%0.3f", d < 0 ? -d : d);
  number[8] = '\0';
  gui_set_variable("manhattan_diff", (std::string(d < 0 ? "Length:-" : "Length:+") + number).c_str(), nullptr, 2);
}

bool pick_align_objects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int kind) {
  int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  const bool point_pick = lx == hx && ly == hy;
  if (point_pick) {
    const auto grow = static_cast<int32_t>(3 * runner::view_units_per_pixel());
    lx -= grow, ly -= grow, hx += grow, hy += grow;
  }
  const int32_t cx = centre(lx, hx), cy = centre(ly, hy);
  const bool pins_only = kind == align_pick::kReference && cur_align_type != 0;
  const std::vector<candidate> found = find_candidates(lx, ly, hx, hy, point_pick, kind, pins_only);
  if (found.empty()) return false;
  const bool edge_tried = found.size() == 1 && (cur_align_type == 0 || kind == align_pick::kReference);
  if (edge_tried) {
    marker m;
    m.component = found[0].component;
    m.pin = found[0].pin;
    if (edge_pick(found[0].box, cx, cy, &m.x1, &m.y1, &m.x2, &m.y2)) {
      if (kind != align_pick::kToggle || !remove_equal_marker(m)) add_marker(m);
      return true;
    }
  }
  for (const candidate& c : found) {
    marker m;
    if (!c.component) {
      // An IO port is marked at the centre of its shape's box.
      m.pin = c.pin;
      m.x1 = m.x2 = centre(c.box.xlo, c.box.xhi);
      m.y1 = m.y2 = centre(c.box.ylo, c.box.yhi);
      if (kind != align_pick::kToggle || !remove_equal_marker(m)) add_marker(m);
      if (kind != align_pick::kObjects && kind != align_pick::kToggle) break;
      continue;
    }
    const box4 b = component_box4(c.component);
    m.component = c.component;
    // A pin stays the picked object only where the edge pick was tried;
    // otherwise the component as a whole is.
    if (edge_tried) m.pin = c.pin;
    // Spacing measures from origin to origin.
    const bool spacing = kind == align_pick::kSpacingObject || kind == align_pick::kSpacingReference;
    m.x1 = m.x2 = spacing ? c.component->x : centre(b.xlo, b.xhi);
    m.y1 = m.y2 = spacing ? c.component->y : centre(b.ylo, b.yhi);
    if (kind != align_pick::kToggle || !remove_equal_marker(m)) add_marker(m);
    if (kind != align_pick::kObjects && kind != align_pick::kToggle) break;
  }
  return true;
}

void clear_align_markers() {
  for (const marker& m : markers()) remove_marker(m);
}

int align_marker_count() { return static_cast<int>(markers().size()); }

int edit_pick_align(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool extend) {
  bool picked = false;
  run_as_undoable_command(extend ? "edit_extend_pick_align" : "edit_pick_align", [&] {
    plc_cmd_frame_start(0);
    take_align_options(false);
    picked = pick_align_objects(x1, y1, x2, y2, extend ? align_pick::kToggle : align_pick::kObjects);
    plc_cmd_frame_finish(0);
  });
  install_align_behavior();
  if (!picked) emit_message("nothingPicked");
  return picked ? 0 : 1;
}

int edit_align(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int result = 0;
  run_as_undoable_command("edit_align", [&] {
    plc_cmd_frame_start(0);
    take_align_options(false);
    ZORUndoCheckpointRecord* cp = create_checkpoint();
    const int before = align_marker_count();
    if (!pick_align_objects(x1, y1, x2, y2, align_pick::kReference) || align_marker_count() == before) {
      restore_checkpoint(cp);
      emit_message("noRefPicked");
      result = 1;
      plc_cmd_frame_finish(0);
      return;
    }
    std::vector<marker> ms = markers();
    const marker ref = ms.front();
    if (cur_align_type != 0 && !ref.pin) {
      restore_checkpoint(cp);
      emit_message("noRefPinPicked");
      result = 1;
      plc_cmd_frame_finish(0);
      return;
    }
    release_checkpoint(cp);
    const net_length_measure length = length_measure(ms);
    const int kind = reference_kind(ref);
    const marker ref_feature = object_feature(ref, kind);
    const int way = cur_align_way != 0 ? cur_align_way : closest_way(ms);
    std::vector<place_typ*> visited;
    bool moved = false;
    for (size_t i = 1; i < ms.size(); ++i) {
      place_typ* c = ms[i].component;
      if (!c && !ms[i].pin) continue;
      if (c && std::find(visited.begin(), visited.end(), c) != visited.end()) continue;
      // A super cluster moves once, however many of its members are marked.
      const std::vector<place_typ*> movers = c ? group_of(c, true) : std::vector<place_typ*>{};
      if (c)
        for (place_typ* member : group_of(c, false)) visited.push_back(member);
      // An object that does not take part stays, marked, until the markers go.
      if (!takes_part(ms[i], ref.pin)) continue;
      const marker f = object_feature(ms[i], kind);
      remove_marker(ms[i]);
      const int32_t dx = way == 2 ? ref_feature.x1 - f.x1 : 0;
      const int32_t dy = way == 1 ? ref_feature.y1 - f.y1 : 0;
      if (!dx && !dy) continue;
      // A refused move leaves this object where it was; the rest move.
      if (c ? move_components(movers, dx, dy) : move_io_port(ms[i].pin, dx, dy)) moved = true;
    }
    if (moved) {
      plc_after_move();
      length.report();
    }
    clear_align_markers();
    plc_cmd_frame_finish(0);
  });
  install_align_behavior();
  return result;
}

void set_change_spacing(int32_t distance, int tracks, bool distance_given) {
  declare_undo_neutral();
  if (distance_given) {
    edit_spacing_state.distance_set = true;
    edit_spacing_state.distance = distance;
  } else {
    edit_spacing_state.tracks_set = true;
    edit_spacing_state.tracks = tracks;
  }
  setup_changespace();
}

void setup_changespace() {
  const change_spacing_typ& s = edit_spacing_state;
  gui_set_variable("change_space", s.distance_set ? format_dbu(s.distance) : "-1", nullptr, 2);
  gui_set_variable("change_track", s.tracks_set ? format_int(s.tracks) : "-", nullptr, 2);
}

void enter_spacing_mode() {
  spacing_mode_on = true;
  install_spacing_behavior();
  gui_set_menu("edit_space_menu");
  const change_spacing_typ& s = edit_spacing_state;
  if (s.distance_set) {
    emit_message("usingChangeSpace", format_dbu(s.distance));
  } else if (!s.tracks_set) {
    begin_undo_neutral_group();
    run_command("popup setup_change_space");
    end_undo_neutral_group();
  }
  clear_align_markers();
}

void leave_spacing_mode() {
  spacing_mode_on = false;
  gui_set_menu(nullptr);
  clear_align_markers();
}

int edit_pick_spacing(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  bool picked = false;
  run_as_undoable_command("edit_pick_spacing", [&] {
    plc_cmd_frame_start(1);
    take_align_options(true);
    picked = pick_align_objects(x1, y1, x2, y2, align_pick::kSpacingObject);
    install_spacing_behavior();
    plc_cmd_frame_finish(1);
  });
  if (!picked) emit_message("nothingPicked");
  return picked ? 0 : 1;
}

int edit_spacing(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!edit_spacing_state.distance_set && !edit_spacing_state.tracks_set) {
    emit_message("noChangeSpace");
    declare_undo_neutral();
    return run_command("popup setup_change_space");
  }
  int result = 0;
  run_as_undoable_command("edit_spacing", [&] {
    plc_cmd_frame_start(1);
    take_align_options(true);
    if (!pick_align_objects(x1, y1, x2, y2, align_pick::kSpacingReference)) {
      // The object stays picked for another try.
      plc_cmd_frame_finish(1);
      result = 1;
      return;
    }
    apply_spacing();
    clear_align_markers();
    install_spacing_behavior();
    plc_cmd_frame_finish(1);
  });
  if (result) emit_message("nothingPicked");
  return result;
}

int pick_preview(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int kind) {
  // What the pick would mark is shown as ghosts and taken back: a preview
  // leaves nothing picked and nothing to undo.
  declare_undo_neutral();
  ghost_clear(nullptr);
  const size_t before = markers().size();
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  take_align_options(kind == align_pick::kSpacingObject);
  std::vector<marker> picked;
  if (pick_align_objects(x1, y1, x2, y2, kind)) {
    const std::vector<marker> ms = markers();
    // New markers come first.
    if (ms.size() > before) picked.assign(ms.begin(), ms.begin() + static_cast<long>(ms.size() - before));
  }
  restore_checkpoint(cp);
  for (const marker& m : picked) ghost_marker(m);
  const std::string coord = std::string("update_coord ") + format_dbu(centre(std::min(x1, x2), std::max(x1, x2))) + " " +
                            format_dbu(centre(std::min(y1, y2), std::max(y1, y2)));
  run_command_quiet(coord.c_str());
  return 0;
}
