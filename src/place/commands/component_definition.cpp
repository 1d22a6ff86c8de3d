#include "place/commands/component_definition.h"

#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/term.h"
#include "checks/design_defaults.h"
#include "reader/command_words.h"
#include "place/commands/image_change.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/parking.h"
#include "place/commands/place_ops.h"
#include "place/model/fit_view.h"
#include "place/model/place_rules.h"
#include "database/placement/place_data.h"
#include "reader/placement_section.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "undo/state_snapshot.h"
#include "undo/undo_ids.h"

namespace {

// What undo needs to make a component again as it was.  The ids of the
// component and of its pins are pinned while the snapshot lives, so that
// no other object takes them meanwhile.
struct component_state {
  std::string name;
  bool present = false;
  uint32_t id = 0;
  uint32_t image = 0, front = 0, back = 0;
  int32_t x = 0, y = 0;
  uint16_t rotation = 0, lock = 0;
  uint8_t side = 0, mirror = 0, place_layer = 0, flag_byte = 0;
  uint32_t state_word = 0;
  bool has_electrical = false;
  place_elec_typ electrical;  // its value text owned here
  std::vector<uint32_t> pins;
  // Its own place rule, which its new record takes back.
  place_rule_copy rules;
};

component_state capture(const std::string& name) {
  component_state s;
  s.name = name;
  place_typ* c = find_component(name.c_str());
  if (!c) return s;
  s.present = true;
  s.id = pin_undo_id(c);
  s.image = ptr_to_undo_id(c->pimage);
  s.front = ptr_to_undo_id(c->images[0]);
  s.back = ptr_to_undo_id(c->images[1]);
  s.x = c->x, s.y = c->y;
  s.rotation = c->rotation, s.lock = c->lock;
  s.side = c->side, s.mirror = c->mirror, s.place_layer = c->place_layer, s.flag_byte = c->flag_byte;
  s.state_word = c->state_word;
  if (c->electrical) {
    s.has_electrical = true;
    s.electrical = *c->electrical;
    s.electrical.value = c->electrical->value ? dup_string(c->electrical->value) : nullptr;
  }
  for (term_typ* t = c->pins; t; t = t->next_in_list) s.pins.push_back(pin_undo_id(t));
  s.rules = plc_copy_component_rules(c);
  return s;
}

void remake(const component_state& s) {
  auto* image = undo_object<image_typ>(s.image);
  int created = 0;
  place_typ* c = get_component(s.name.c_str(), image, s.x, s.y, s.side, s.rotation * 0.01, 3, &created);
  if (!c) return;
  ptr_to_undo_id(c, s.id);
  plc_set_component_rules(c, s.rules);
  c->images[0] = undo_object<image_typ>(s.front);
  c->images[1] = undo_object<image_typ>(s.back);
  c->place_layer = s.place_layer;
  c->lock = s.lock;
  c->state_word = s.state_word;
  if (s.has_electrical) {
    c->electrical = new_place_elec();
    *c->electrical = s.electrical;
    c->electrical->value = s.electrical.value ? dup_string(s.electrical.value) : nullptr;
  }
  plc_place(c, s.x, s.y, s.rotation * 0.01, s.side, s.mirror, 0);
  c->flag_byte = s.flag_byte;
  // The pins are built in the image's order, the order they were saved in.
  size_t i = 0;
  for (term_typ* t = c->pins; t && i < s.pins.size(); t = t->next_in_list) ptr_to_undo_id(t, s.pins[i++]);
}

// The named components as they are, with the list of deleted components
// that an added component may take its record from.
class components_snapshot : public state_snapshot {
 public:
  // As absent, with the deleted list as it was, the state before a
  // definition that has made them already.
  components_snapshot(const std::vector<std::string>& names, bool absent,
                      const std::vector<plc_name_record>& deleted = plc_deleted_components())
      : deleted_(deleted) {
    for (const std::string& n : names) {
      states_.push_back(absent ? component_state{} : capture(n));
      states_.back().name = n;
    }
  }
  ~components_snapshot() override {
    for (const component_state& s : states_) {
      free_string(s.electrical.value);
      unpin_undo_id(s.id);
      for (uint32_t p : s.pins) unpin_undo_id(p);
    }
  }
  state_snapshot* capture_live() const override {
    std::vector<std::string> names;
    for (const component_state& s : states_) names.push_back(s.name);
    return new components_snapshot(names, false);
  }
  void restore() const override {
    for (const component_state& s : states_) {
      place_typ* now = find_component(s.name.c_str());
      if (now && !s.present) plc_discard_component(now);
      else if (!now && s.present) remake(s);
    }
    plc_deleted_components() = deleted_;
    gui_update_listvar("comp");
    repaint_view(2);
  }
  const char* describe() const override { return "defined components"; }

 private:
  std::vector<component_state> states_;
  std::vector<plc_name_record> deleted_;
};

// A component deleted earlier in the session comes back without the added
// mark, and as substituted when its image is another one now.
void take_deleted_record(place_typ* c) {
  std::vector<plc_name_record>& deleted = plc_deleted_components();
  for (auto it = deleted.begin(); it != deleted.end(); ++it) {
    if (!compare_component_names(it->component.c_str(), c->name())) continue;
    c->state_word &= ~place_state::kAdded;
    if (!c->pimage || !compare_component_names(it->image.c_str(), c->pimage->name))
      c->state_word |= place_state::kSubstituted;
    deleted.erase(it);
    return;
  }
  c->state_word |= place_state::kAdded;
}

}  // namespace

int plc_define_components() {
  std::vector<place_typ*>& added = components_added_by_definition();
  added.clear();
  // The reading may record deleted components too.
  const std::vector<plc_name_record> deleted = plc_deleted_components();
  placement_read_mode mode;
  mode.define = true;
  if (read_component(mode, nullptr) != 0) {
    for (place_typ* c : added) plc_discard_component(c);
    added.clear();
    plc_deleted_components() = deleted;
    return 1;
  }
  std::vector<std::string> names;
  for (place_typ* c : added) names.emplace_back(c->name());
  record_state_snapshot(new components_snapshot(names, true, deleted));
  std::vector<net_typ*> nets, must_join, serial_node;
  // The first part added without a location starts the parking columns
  // again; the later ones stand above it.
  bool restart_parking = true;
  for (place_typ* c : added) {
    resolve_component_images(c);
    if (c->state_word & place_state::kPlaced) plc_place(c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror, 0);
    else if (plc_park_component(c, restart_parking, kParkListed)) restart_parking = false;
    // A cell joins its identical pins as the cells loaded with the design
    // did, and its serial-node pins take nets of their own.
    if (is_ic_mode()) plc_relink_component_pins(c, nets, must_join, serial_node);
    take_deleted_record(c);
    emit_message("compAddedToDsn", c->name());
  }
  plc_free_empty_nets(must_join, 1);
  plc_free_empty_nets(serial_node, 2);
  plc_break_up_joined_nets(nets);
  added.clear();
  // A part parked beside the placement area may lie outside the window
  // shown; the fit's zoom is then the one repaint.
  if (!restart_parking) plc_fit_view();
  else repaint_view(2);
  gui_update_listvar("comp");
  return 0;
}

int plc_delete_component() {
  char name[kTokenBuffer];
  bool any = false;
  while (next_word(name)) {
    place_typ* c = find_component(name);
    if (!c) {
      emit_message("compNotFound", name);
      continue;
    }
    if (!plc_may_delete_component(c, !design_loading)) continue;
    // Taken before the pins go: undo makes the component again before its
    // nets take its pins back, and gives the deleted list back as it was.
    auto* undo_state = new components_snapshot({c->name()}, false);
    // The area it covered, pins and all, is what the view must repaint.
    int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    int zlo = 0, zhi = 0;
    const bool boxed = component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi);
    plc_remove_component_pins(c, true, undo_state);
    plc_record_deleted_component(c);
    plc_release_component(c, false);
    if (boxed) plc_redraw_area_now(xlo, ylo, xhi, yhi);
    any = true;
  }
  if (any) {
    plc_refresh_status(true);
    gui_update_listvar("comp");
  }
  setup_active_object_kind("component");
  return 0;
}
