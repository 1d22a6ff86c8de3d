#include "place/commands/place_ops.h"
#include "place/commands/attached_wiring.h"

#include "place/commands/parking.h"
#include "place/model/place_rules.h"
#include "place/commands/swap.h"
#include "place/commands/placement_pair_filter.h"
#include "checks/check_state.h"

#include "place/commands/small_comp_pattern.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_conflicts.h"
#include "reader/reader_services.h"
#include "reader/design_reader.h"
#include "reader/design_setup.h"
#include "reader/library_section.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/keywords.h"
#include "database/rotate.h"
#include "database/figures/keepout_simplify.h"
#include "checks/design_defaults.h"
#include "runtime/token_reader.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "route/cleanup/component_conductors.h"
#include "route/compaction/alignment.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/hash_table.h"
#include "runtime/strings.h"
#include "output/wires_writer.h"
#include "database/layers.h"
#include "geometry/shape.h"
#include "geometry/shape_turn.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_edit.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "undo/undo_ids.h"
#include "place/commands/undo_place.h"
#include "place/commands/pin_nets.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "database/undo_types.h"
#include "runtime/layout_mode.h"

bool plc_instance_mode = false;
bool plc_eco_mode = false;
bool plc_placement_read = false;

namespace {
struct place_lists {
  std::vector<plc_name_record> deleted, added, substituted;
  std::vector<std::string> removed_images;
  std::vector<plc_swap_record> swaps[2];
  std::map<const term_typ*, std::string> before_swap;
  std::vector<plc_net_pin_change> net_pin_changes;
  std::vector<std::string> sequence, place_list;
};
place_lists& lists() {
  static auto* l = new place_lists;
  return *l;
}
}  // namespace

std::vector<plc_name_record>& plc_deleted_components() { return lists().deleted; }
std::vector<std::string>& plc_removed_images() { return lists().removed_images; }
std::vector<plc_name_record>& plc_added_components() { return lists().added; }
std::vector<plc_name_record>& plc_substituted_components() { return lists().substituted; }
std::vector<plc_swap_record>& plc_swap_history(int which) { return lists().swaps[which ? 1 : 0]; }

const char* plc_pin_name_before_swap(const term_typ* pin) {
  auto it = lists().before_swap.find(pin);
  return it == lists().before_swap.end() ? nullptr : it->second.c_str();
}

void plc_set_pin_name_before_swap(const term_typ* pin, const char* name) {
  if (name) lists().before_swap[pin] = name;
  else lists().before_swap.erase(pin);
}

std::vector<const term_typ*> plc_pins_named_before_swap() {
  std::vector<const term_typ*> pins;
  for (const auto& entry : lists().before_swap) pins.push_back(entry.first);
  return pins;
}

std::vector<plc_net_pin_change>& plc_net_pin_changes() { return lists().net_pin_changes; }
std::vector<std::string>& plc_place_sequence() { return lists().sequence; }
std::vector<std::string>& plc_place_list() { return lists().place_list; }

std::string plc_pin_record_name(const term_typ* pin) {
  const place_typ* c = pin->component();
  return design_name_text(c ? c->name() : "") + "-" + design_name_text(pin->pname ? pin->pname : "");
}

namespace {
plc_net_pin_change* record_of(const net_typ* net) {
  for (plc_net_pin_change& r : lists().net_pin_changes)
    if (strings_equal(r.net.c_str(), net->name, names_case_sensitive)) return &r;
  return nullptr;
}

void add_name(plc_net_pin_change& r, const std::string& name) {
  for (const std::string& n : r.base_pins)
    if (strings_equal(n.c_str(), name.c_str(), names_case_sensitive)) return;
  r.base_pins.push_back(name);
}

bool named_component_pin(const term_typ* t) { return t->isPinOrSmd() && t->component() && t->pname; }
}  // namespace

void plc_snapshot_net_pins(const net_typ* net) {
  if (!net || !net->name || !(net->flags2 & net_flags::kDesignNet) || record_of(net)) return;
  lists().net_pin_changes.push_back({net->name, {}});
  plc_net_pin_change& r = lists().net_pin_changes.back();
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (named_component_pin(t)) add_name(r, plc_pin_record_name(t));
}

void plc_record_deleted_pins(const std::vector<term_typ*>& pins, const net_typ* net) {
  if (!net || !net->name) return;
  plc_net_pin_change* r = record_of(net);
  if (!r) {
    lists().net_pin_changes.push_back({net->name, {}});
    r = &lists().net_pin_changes.back();
  }
  for (const term_typ* t : pins)
    if (named_component_pin(t)) add_name(*r, plc_pin_record_name(t));
}

std::vector<term_typ*> plc_keep_pins_of_net(const std::vector<term_typ*>& pins, const net_typ* net) {
  std::vector<term_typ*> kept;
  for (term_typ* t : pins)
    if (t && (!t->pnet || t->pnet == net)) kept.push_back(t);
  return kept;
}

void plc_clear_lists() {
  place_lists& l = lists();
  l.deleted.clear();
  l.added.clear();
  l.substituted.clear();
  l.removed_images.clear();
  l.swaps[0].clear();
  l.swaps[1].clear();
  l.before_swap.clear();
  l.net_pin_changes.clear();
  l.sequence.clear();
  l.place_list.clear();
}

namespace {

// The free pads on the image's bond sites are made again where the part
// now stands; a bonded one stays with its wire.
void place_component_site_bonds(place_typ* c) {
  release_component_site_bonds(c);
  if (c->pimage && c->pimage->bond_sites) create_component_bonds(c->pimage, c, c->x, c->y, c->rotation * 0.01);
}

}  // namespace

void plc_move_conductors(place_typ* c) {
  if (c) place_component_conductors(c);
}

namespace {

bool quarter_turn(double degrees) {
  const long hundredths = std::lround(degrees * 100.0);
  return hundredths % 9000 == 0;
}

// The quarter turns and mirror about the old origin that, followed by the
// move from one origin to the other, carry what stood with the component
// at one pose to where it stands at the other: found from where two probe
// points go, so that it agrees with how a pose places a point.
bool pose_change_as_turn(const plc_pose& from, const plc_pose& to, int* quarter, int* mirror) {
  constexpr int32_t kReach = 1000;
  const int32_t probes[2][2] = {{from.x + kReach, from.y}, {from.x, from.y + kReach}};
  int32_t want[2][2];
  for (int i = 0; i < 2; ++i)
    plc_carried_point(from, to, probes[i][0], probes[i][1], &want[i][0], &want[i][1]);
  for (int m = 0; m < 2; ++m)
    for (int q = 0; q < 4; ++q) {
      bool all = true;
      for (int i = 0; i < 2 && all; ++i) {
        shape_typ* probe =
            create_rect_shape(nullptr, OBJ_QUERY_RECT, probes[i][0], probes[i][1], probes[i][0], probes[i][1], 0, 0);
        turn_shape_about(probe, from.x, from.y, q, m, true);
        all = probe->xlo + (to.x - from.x) == want[i][0] && probe->ylo + (to.y - from.y) == want[i][1];
        delete_shape(probe);
      }
      if (all) {
        *quarter = q, *mirror = m;
        return true;
      }
    }
  return false;
}

bool carried_kind(const shape_typ* s) {
  switch (s->shapeKind()) {
    case RECTANGLE:
    case TRIANGLE:
    case TRAPEZOID: return !s->isPolygonPart();
    case PATH:
    case CIRCLE: return !s->isPolygonPart();
    default: return false;
  }
}

// Whether a quarter turn carries every shape of the keepout exactly.
bool carried_keepout(const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->isDeleted() && !carried_kind(s)) return false;
  return true;
}

// On a chip a cell's keepouts may have been cut round its pins since they
// were built from the image; a move by quarter turns carries them as they
// are, cuts and all, rather than building them whole again.  A keepout
// with a shape no quarter turn carries exactly (a polygon, which a cut
// leaves whole only where it cut nothing) is built anew alone, so that the
// cuts of the others stay.  Any other move builds them all anew.
bool carry_keepouts(place_typ* c, const plc_pose& from) {
  if (!is_ic_mode() || !c->keepouts) return false;
  const plc_pose to = plc_pose_of(c);
  if (!quarter_turn(from.rotation) || !quarter_turn(to.rotation)) return false;
  int quarter = 0, mirror = 0;
  if (!pose_change_as_turn(from, to, &quarter, &mirror)) return false;
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  for (term_typ* t = c->keepouts; t; t = t->next_in_list) {
    if (!carried_keepout(t)) {
      place_component_keepout(c, t);
      continue;
    }
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (s->isDeleted()) continue;
      const bool zoned = s->zoned();
      if (zoned) unzone_shape(s);
      if (s->isPath()) {
        int32_t x1, y1, x2, y2;
        plc_carried_point(from, to, s->xpt, s->ypt, &x1, &y1);
        plc_carried_point(from, to, s->xsize, s->ysize, &x2, &y2);
        s->setPoints(x1, y1, x2, y2);
      } else if (s->shapeKind() == CIRCLE) {
        int32_t cx, cy;
        plc_carried_point(from, to, s->xpt, s->ypt, &cx, &cy);
        s->move(cx - s->xpt, cy - s->ypt);
      } else {
        turn_shape_about(s, from.x, from.y, quarter, mirror, true);
        if (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) move_trapezoid_shape(s, dx, dy);
        else s->move(dx, dy);
      }
      if (zoned) zone_add_shape(s);
    }
    int32_t nx, ny;
    plc_carried_point(from, to, t->x, t->y, &nx, &ny);
    t->x = nx, t->y = ny;
  }
  return true;
}

}  // namespace

void plc_move_keepout_terms(place_typ* c) {
  if (c) place_component_keepouts(c);
}

void plc_move_keepout_terms(place_typ* c, const plc_pose& previous) {
  if (c && !carry_keepouts(c, previous)) place_component_keepouts(c);
}

void plc_place(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror, int flag) {
  if (!c) return;
  const plc_pose previous = plc_pose_of(c);
  const int previous_side = c->side;
  // Pin building tells placement of the pins: zoning them need not again.
  zone_component_shapes(c, true, true);
  c->x = x;
  c->y = y;
  c->rotation = component_rotation_hundredths(rotation);
  c->side = static_cast<uint8_t>(side ? 1 : 0);
  c->mirror = static_cast<uint8_t>(mirror);
  if (c->images[c->side]) c->pimage = c->images[c->side];
  build_component_pins(c, x, y, c->rotation * 0.01, c->side, placed_mirror(mirror, c->side), false);
  zone_component_shapes(c, false, true);
  plc_build_body_shapes(c);
  plc_move_conductors(c);
  // A part turned over takes its keepouts onto the other side's layers,
  // which its image gives.
  if (c->side == previous_side) plc_move_keepout_terms(c, previous);
  else plc_move_keepout_terms(c);
  place_component_site_bonds(c);
  c->flag_byte |= place_flags::kChanged;
  (void)flag;
}

std::vector<place_typ*> plc_cluster_members(const macro_typ& cluster) {
  std::vector<place_typ*> members;
  for (const macro_element& e : cluster.elements)
    if (e.kind == 1 && e.component) members.push_back(e.component);
  return members;
}

const macro_typ* plc_find_super_cluster(const char* name) {
  const macro_typ* m = find_cluster(name);
  return m && (m->type & cluster_type::kSuper) ? m : nullptr;
}

const macro_typ* plc_super_cluster_of(const place_typ* c) {
  const place_fp_typ* fp = component_fp_if_any(c);
  return fp && !fp->super_cluster.empty() ? plc_find_super_cluster(fp->super_cluster.c_str()) : nullptr;
}

bool plc_component_locked(const place_typ* c) { return c->fixed() || (c->lock & place_lock::kPosition) != 0; }

void plc_record_deleted_component(place_typ* c) {
  // One the design had is written as deleted into the next session, so that
  // reading that session back takes it out again; one this session added
  // simply goes.
  if (!c || (c->state_word & place_state::kAdded) || !c->name()) return;
  const image_typ* image = base_image(c->pimage);
  plc_deleted_components().push_back({image && image->name ? image->name : "", c->name()});
}

void plc_remove_component(place_typ* c) {
  if (!c) return;
  plc_record_deleted_component(c);
  plc_release_component(c, false);
}

void plc_remove_component_pins(place_typ* c, bool rebuild, state_snapshot* undo_state) {
  if (!c) return;
  std::vector<term_typ*> leaving;
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (t->pnet) leaving.push_back(t);
  for (term_typ* t = c->conductors; t; t = t->next_in_list)
    if (t->pnet) leaving.push_back(t);
  remove_pins_from_net(leaving, rebuild, false);
  if (undo_state) record_state_snapshot(undo_state);
  plc_discard_component_pins(c);
}

void plc_release_component(place_typ* c, bool keep) {
  if (!c) return;
  // Its alignment groups go either way: one with another image is lined
  // up with nothing until the user lines it up again.
  release_compaction_data(c);
  if (keep) {
    // A component that stays (it takes another image) starts without the
    // place rule given to it: its new image's rule is the one that holds.
    plc_forget_component_rules(c);
    // Stand-in until the placement engine and rooms keep records per
    // component: besides its rule and its compaction data, a component that
    // stays releases only its swap gates, which held its old pins, and keeps
    // its swap marks.
    const comp_swap_marks marks = plc_swap_marks(c);
    plc_swap_forget_component(c);
    plc_swap_marks(c) = marks;
    return;
  }
  emit_message("compRemovedFrDsn", c->name() ? c->name() : "");
  plc_discard_component(c);
}

// Stand-in until the placement status fields (placed, locked and violated
// counts) are kept: only the list of selected components is refreshed.
void plc_refresh_status(bool changed) {
  if (changed) gui_update_listvar("comp_selected");
}

void plc_redraw_area_now(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) { irtu_RedrawNow(xlo, ylo, xhi, yhi); }

void plc_discard_component(place_typ* c) {
  if (!c) return;
  floor_plan_release_component(c);
  plc_drop_pattern_of_component(c);
  plc_forget_component_rules(c);
  plc_swap_forget_component(c);
  plc_discard_component_pins(c);
  plc_drop_body_shapes(c);
  // The keepouts it carried go with it, or they would bar where it stood.
  for (term_typ* t = c->keepouts; t;) {
    term_typ* next = t->next_in_list;
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zoned()) unzone_shape(s);
    discard_component_terminal(t);
    t = next;
  }
  c->keepouts = nullptr;
  // Its free bond pads belong to it alone; a bonded one is its net's pin.
  const std::vector<term_typ*> pads = c->bond_pads;
  for (term_typ* pad : pads) {
    if (pad->net()) continue;
    c->bond_pads.erase(std::remove(c->bond_pads.begin(), c->bond_pads.end(), pad), c->bond_pads.end());
    release_owned_shape(pad, true);
    pad->destroy();
  }
  free_component(&c, false);
}

void plc_discard_component_pins(place_typ* c) {
  zone_component_shapes(c, true, true);
  discard_component_conductors(c);
  for (term_typ* t = c->pins; t;) {
    term_typ* next = t->next_in_list;
    plc_set_pin_name_before_swap(t, nullptr);
    discard_component_terminal(t);
    t = next;
  }
  c->pins = nullptr;
}

void plc_change_image(place_typ* c, image_typ* image) {
  if (!c || !image) return;
  c->images[0] = c->images[1] = nullptr;
  c->pimage = image;
  resolve_component_images(c);
  zone_component_shapes(c, true, true);
  build_component_pins(c, c->x, c->y, c->rotation * 0.01, c->side, placed_mirror(c->mirror, c->side), false);
  zone_component_shapes(c, false, true);
  plc_build_body_shapes(c);
  plc_move_conductors(c);
  plc_move_keepout_terms(c);
  place_component_site_bonds(c);
  c->flag_byte |= place_flags::kChanged;
}

namespace {

bool named_in_session_lists(const char* image) {
  for (const auto* list : {&plc_added_components(), &plc_substituted_components()})
    for (const plc_name_record& r : *list)
      if (compare_names(r.image.c_str(), image)) return true;
  return false;
}

}  // namespace

image_typ* plc_load_library_image(const char* name) {
  if (!name || !*name) return nullptr;
  // The design's own library and its directories are read with the design;
  // what it still lacks then is reported by the reader.
  if (design_loading) return nullptr;
  image_typ* image = find_image(name);
  if (image && (image->state & image_state::kDefined)) return image;
  const std::string library = image_library_directory();
  // An image that a placement lists as added or substituted stands for a
  // component kept by name only: its record is enough without a library.
  const bool listed = named_in_session_lists(name);
  const std::string path = library + "/" + name + ".i";
  if (library.empty() || (listed && ::access(path.c_str(), R_OK) != 0)) {
    if (!listed) return nullptr;
    return image ? image : new_image(name);
  }
  if (open_sexpr_file(path.c_str(), false) != 0) return nullptr;
  const bool made = image == nullptr;
  if (made) image = new_image(name);
  char token[kTokenBuffer];
  int code;
  bool ic_only = false;
  const bool read = read_token(&code, token) == 0 && is_open(token) && read_library_item(image, &ic_only) == 0 &&
                    (image->state & image_state::kDefined);
  if (!read) show_token_error_context(true);
  close_sexpr_file();
  if (!read) {
    // A failed file leaves the image list as it was.
    // Its file may have given it a rule before failing; the next image made
    // at this address must not find it.
    if (made) {
      plc_forget_image_rules(image);
      remove_image(image, false);
    }
    return nullptr;
  }
  update_image_pin_layers();
  number_loaded_image(image);
  component_keepout_outlines(image);
  // Stand-in until the placement engine classifies images: one loaded here
  // gets no size class, pin rows nor surface layer range.
  return image;
}

void plc_park_component(place_typ* c) { plc_park_component(c, false, kParkListed); }

// -- undoable placement steps -------------------------------------------------------------

place_typ* plc_current_component = nullptr;
plc_orient_base_typ plc_orient_base;
plc_settings_typ plc_settings;

namespace {

constexpr uint32_t kLockBits = place_lock::kPosition | place_lock::kGate | place_lock::kPin | place_lock::kSubgate |
                               place_lock::kImage;

// Turns and mirrors a shape about the point, then moves it; a zoned shape
// leaves the zone index for the change.
void orient_shape_about(shape_typ* s, int32_t cx, int32_t cy, int32_t dx, int32_t dy, double rotation, int dz, int dm,
                        bool mirror_first) {
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  const int quarter = quarter_turns(rotation);
  const int kind = s->shapeKind();
  if (quarter || dm) turn_shape_about(s, cx, cy, quarter, dm, !mirror_first);
  if (dx || dy) {
    if (kind == TRIANGLE || kind == TRAPEZOID) move_trapezoid_shape(s, dx, dy);
    else s->move(dx, dy);
  }
  if (dz && design_layer_count > 0) {
    const int top = design_layer_count - 1;
    const int zlo = top - s->zhi, zhi = top - s->zlo;
    if (zlo >= 0 && zhi >= 0) s->zlo = static_cast<uint8_t>(zlo), s->zhi = static_cast<uint8_t>(zhi);
  }
  if (zoned) zone_add_shape(s);
}

int align_frame_depth = 0;

shape_typ*& align_line_head() {
  static shape_typ* head = nullptr;
  return head;
}

}  // namespace

namespace {

void place_comp_recorded(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror) {
  record_plc_place_comp(c, true);
  plc_place(c, x, y, rotation, side, mirror, 0);
}

}  // namespace

void plc_undoable_place_comp(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror) {
  if (!c) return;
  // The escapes go along by records of their own after the component's:
  // undo takes them back first and then the component alone.
  const bool carries = plc_mark_fanout_component(c);
  const plc_attached_wiring wiring = carries ? plc_note_attached_wiring(c) : plc_attached_wiring{};
  place_comp_recorded(c, x, y, rotation, side, mirror);
  if (carries) plc_carry_attached_wiring(c, wiring);
}

void plc_undo_place_comp(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror) {
  if (!c) return;
  record_plc_place_comp(c, false);
  c->x = x;
  c->y = y;
  c->rotation = component_rotation_hundredths(rotation);
  c->side = static_cast<uint8_t>(side ? 1 : 0);
  c->mirror = static_cast<uint8_t>(mirror);
}

void plc_undo_place_comp_update(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror) {
  if (c) place_comp_recorded(c, x, y, rotation, side, mirror);
}

void plc_undoable_move_comp(place_typ* c, int32_t dx, int32_t dy) {
  if (!c) return;
  record_plc_move_comp(c, -dx, -dy);
  plc_place(c, c->x + dx, c->y + dy, c->rotation * 0.01, c->side, c->mirror, 0);
}

int plc_undoable_lock_comp(place_typ* c, int action, uint32_t bits) {
  if (!c) return 0;
  if (action != 0 && action != 1) return action - 1;
  bits &= kLockBits;
  // Only the bits not already in the requested state change, so that undo
  // never releases a lock the command found in place.
  const uint32_t changed = action ? (bits & ~uint32_t{c->lock}) : (bits & c->lock);
  record_plc_lock_comp(c, action == 0, changed);
  if (action) c->lock = static_cast<uint16_t>(c->lock | changed);
  else c->lock = static_cast<uint16_t>(c->lock & ~changed);
  return 0;
}

void plc_undo_lock_comp(place_typ* c, int action, uint32_t bits) { plc_undoable_lock_comp(c, action, bits); }

void plc_undoable_set_place_info(place_typ* c, uint8_t value) {
  if (!c) return;
  record_plc_set_place_info(c);
  c->place_info = value;
}

void plc_undoable_next_comp(place_typ* c) {
  record_plc_next_comp(plc_current_component);
  plc_current_component = c;
}

void plc_undoable_update_comp_on_undo(place_typ* c) { record_plc_component_action(UT_UndoUpdateCompOnUndo, c); }
void plc_undoable_update_comp_now(place_typ* c) {
  record_plc_component_action(UT_UndoUpdateCompNow, c);
  if (c) plc_update_comp_wires(c, 0);
}

void plc_undoable_rebuild_term_links_on_undo(place_typ* c) {
  record_plc_component_action(UT_UndoRebuildTermLinksOnUndo, c);
}
void plc_undoable_rebuild_term_links_now(place_typ* c) {
  record_plc_component_action(UT_UndoRebuildTermLinksNow, c);
  if (!c) return;
  for (term_typ* t = c->pins; t; t = t->next_in_list) t->rebuildLinks();
}

void plc_unfix_dummy_wires(place_typ* c) {
  if (!c) return;
  for (term_typ* t = c->pins; t; t = t->next_in_list) {
    net_typ* net = t->pnet;
    if (!net) continue;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if ((w->from == t || w->to == t) && !w->shape) w->marks = static_cast<uint8_t>(w->marks & ~wire_marks::kProtected);
  }
}
void plc_undoable_unfix_dummy_wires_on_undo(place_typ* c) {
  record_plc_component_action(UT_UndoUnfixDummyWiresOfCompOnUndo, c);
}
void plc_undoable_unfix_dummy_wires_now(place_typ* c) {
  record_plc_component_action(UT_UndoUnfixDummyWiresOfCompNow, c);
  plc_unfix_dummy_wires(c);
}

void plc_undoable_show_window_on_undo() { record_plc_plain(UT_UndoShowWindowOnUndo); }
void plc_undoable_show_window_now() {
  record_plc_plain(UT_UndoShowWindowNow);
  if (design_bounds.xlo <= design_bounds.xhi && design_bounds.ylo <= design_bounds.yhi)
    zoom_to_box(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, true);
}

void plc_record_dummy_undo() { record_plc_plain(UT_UndoDummy); }

void plc_undoable_orient_shape(shape_typ* s, int32_t dx, int32_t dy, double rotation, int dz, int dm, bool mirror_first) {
  if (!s) return;
  record_orient_shape(s, dx, dy, rotation, dz, dm, mirror_first);
  orient_shape_about(s, (s->xlo + s->xhi) / 2, (s->ylo + s->yhi) / 2, dx, dy, rotation, dz, dm, mirror_first);
}

void plc_undoable_orient_term(term_typ* t, int32_t dx, int32_t dy, double rotation, int dz, int dm, bool mirror_first) {
  if (!t) return;
  record_orient_term(t, dx, dy, rotation, dz, dm, mirror_first);
  for (shape_typ* s = t->shape; s; s = s->next)
    orient_shape_about(s, t->x, t->y, dx, dy, rotation, dz, dm, mirror_first);
  t->x += dx;
  t->y += dy;
  if (dz && design_layer_count > 0) {
    const int top = design_layer_count - 1;
    const int zlo = top - t->zhi, zhi = top - t->zlo;
    if (zlo >= 0 && zhi >= 0) t->zlo = static_cast<uint8_t>(zlo), t->zhi = static_cast<uint8_t>(zhi);
  }
}

void plc_undoable_set_orient_base(int32_t x, int32_t y, int side, int mirror, double rotation) {
  record_set_orient_base();
  plc_orient_base = {x, y, side, mirror, rotation};
}

shape_typ* plc_align_lines() { return align_line_head(); }

shape_typ* plc_undoable_add_align_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t id) {
  shape_typ* s = new_shape();
  s->setShapeKind(PATH);
  s->setBothPoints(x1, y1, x2, y2);
  s->updateBox();
  s->next = align_line_head();
  align_line_head() = s;
  ptr_to_undo_id(s, id, nullptr);
  record_align_shape(s, true);
  return s;
}

void plc_undoable_delete_align_line(shape_typ* line, uint32_t id) {
  if (!line) return;
  shape_typ** slot = &align_line_head();
  while (*slot && *slot != line) slot = &(*slot)->next;
  if (!*slot) return;  // not one of the alignment lines
  *slot = line->next;
  line->next = nullptr;
  record_align_shape(line, false);
  retire_undo_id(line, id);
  undo_object_freed(line);
  delete_shape(line);
}

void plc_cmd_frame_start(int kind) {
  begin_batch_undraw();
  ++align_frame_depth;
  record_plc_cmd_frame(kind, true);
}

void plc_cmd_frame_finish(int kind) {
  if (align_frame_depth > 0) {
    --align_frame_depth;
    end_batch_undraw();
  }
  record_plc_cmd_frame(kind, false);
}

int plc_cmd_frame_depth() { return align_frame_depth; }

void plc_undoable_set_io_port_active(bool on) {
  record_plc_setting(UT_UnSetIOPortActive, plc_settings.io_port_active);
  plc_settings.io_port_active = on;
}
void plc_undoable_set_snap(int mode) {
  record_plc_setting(UT_UnSetSnapComponent, plc_settings.snap);
  plc_settings.snap = mode;
}
void plc_undoable_set_move_wires(int mode) {
  record_plc_setting(UT_UnSetMoveWiresActive, plc_settings.move_wires);
  plc_settings.move_wires = mode;
}
void plc_undoable_set_pick_base(int base) {
  record_plc_setting(UT_UnSetPickBase, plc_settings.pick_base);
  plc_settings.pick_base = base;
}
void plc_undoable_set_align_way(int way) {
  record_plc_setting(UT_UnSetAlignWay, plc_settings.align_way);
  plc_settings.align_way = way;
}
void plc_undoable_set_align_type(int type) {
  record_plc_setting(UT_UnSetAlignType, plc_settings.align_type);
  plc_settings.align_type = type;
}
void plc_undoable_set_relocate_state(bool picked, int32_t x, int32_t y) {
  record_relocate_state();
  plc_settings.relocate_picked = picked;
  plc_settings.relocate_x = x;
  plc_settings.relocate_y = y;
}

// Stand-in until the placement model keeps per-pin placement data (pin
// sites and their evaluation): a built pin tells it nothing yet.
void plc_pin_placed(term_typ*) {}

// Stand-in until the placement model keeps per-component placement data
// (evaluation, rooms, clusters): a placed component tells it nothing yet.
void plc_component_placed(place_typ*) {}

// Stand-in until the IC placement model is built: it keeps no
// interactive-placement records of its own.
bool plc_wants_interactive_record(const place_typ*) { return false; }

int plc_read_place_rule(place_typ* component) { return plc_read_component_place_rule(component); }

// A component's own gates list is read past: its gates come from the part
// library's logical parts, mapped onto it once the library is read.
int plc_read_gates(place_typ*) { return skip_sexpr(); }

// A whole-design check judges copper alone; the placement check judges
// placement objects, and only while it runs.
int placement_pair_rule(const shape_typ* a, const shape_typ* b) {
  if (!check_state.placement_check || check_state.whole_check_in_progress) return 0;
  return plc_placement_pair_conflict(a, b);
}
bool placement_pin_pair_rule(const shape_typ* a, const shape_typ* b) { return plc_related_objects(a, b) != 0; }
