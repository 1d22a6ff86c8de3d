#include "place/commands/image_change.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/design_defaults.h"
#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/made_up_net_names.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "place/commands/keepout_cut.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/pin_nets.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/model/place_rules.h"
#include "selection/selection.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/must_join.h"
#include "route/compaction/alignment.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

struct image_change_state {
  bool deferring = false;
  std::vector<net_typ*> deferred;
};
image_change_state& image_change() {
  static auto* s = new image_change_state;
  return *s;
}

template <typename T>
void add_once_to(std::vector<T*>* list, T* item) {
  if (list && item && std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
}

// The image of a component and the undo ids of its pins in their order:
// putting it back makes the pins of that image again under those ids, so
// that the records around it (the nets' members, the wires) find them.
class component_image_snapshot : public state_snapshot {
 public:
  explicit component_image_snapshot(place_typ* c) : component_(pin_undo_id(c)) {
    image_ = ptr_to_undo_id(c->pimage);
    front_ = ptr_to_undo_id(c->images[0]);
    back_ = ptr_to_undo_id(c->images[1]);
    state_word_ = c->state_word;
    rules_ = plc_copy_component_rules(c);
    for (term_typ* t = c->pins; t; t = t->next_in_list) pins_.push_back(pin_undo_id(t));
  }
  ~component_image_snapshot() override {
    unpin_undo_id(component_);
    for (uint32_t p : pins_) unpin_undo_id(p);
  }
  state_snapshot* capture_live() const override {
    auto* c = undo_object<place_typ>(component_);
    return c ? new component_image_snapshot(c) : nullptr;
  }
  void restore() const override {
    auto* c = undo_object<place_typ>(component_);
    if (!c) return;
    auto* image = undo_object<image_typ>(image_);
    if (image != c->pimage) {
      plc_discard_component_pins(c);
      plc_release_component(c, true);
      c->pimage = image;
      c->images[0] = undo_object<image_typ>(front_);
      c->images[1] = undo_object<image_typ>(back_);
      plc_place(c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror, 0);
      size_t i = 0;
      for (term_typ* t = c->pins; t && i < pins_.size(); t = t->next_in_list) ptr_to_undo_id(t, pins_[i++]);
      rebuild_component_conductors(c);
    }
    plc_set_component_rules(c, rules_);
    c->state_word = state_word_;
    repaint_view(2);
  }
  const char* describe() const override { return "component image"; }

 private:
  uint32_t component_;
  uint32_t image_ = 0, front_ = 0, back_ = 0;
  uint32_t state_word_ = 0;
  place_rule_copy rules_;
  std::vector<uint32_t> pins_;
};

struct saved_pin {
  net_typ* net;
  std::string name;
};

bool serial_node_pin(term_typ* pin) {
  int kind = PROP_COMPONENT_PIN, value_kind = 0;
  property_value_text value;
  return find_object_property(pin, &kind, "serial_node", &value, &value_kind, false) == 0;
}

bool unused_net(const net_typ* net) { return !net->first_term && !net->first_wire; }

bool net_listed(const net_typ* net) {
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n == net) return true;
  return false;
}

// Netless pins that carry "serial_node" take a spare net of the list that
// nothing uses any more, else a new one.
void give_serial_node_nets(place_typ* c, std::vector<net_typ*>& spare, std::vector<net_typ*>& nets) {
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    if (p->pnet || !serial_node_pin(p)) continue;
    net_typ* net = nullptr;
    for (net_typ* s : spare)
      if (unused_net(s)) {
        net = s;
        break;
      }
    if (!net) net = new_serial_node_net();
    if (!net) continue;
    irtu_add_term_to_net(p, net);
    add_once_to(&nets, net);
  }
}

// What the pins were on: the design file's pins by name, the nets the old
// image made up for itself by kind.
std::vector<saved_pin> save_component_pins(place_typ* c, std::vector<net_typ*>* must_join_nets,
                                           std::vector<net_typ*>* serial_node_nets) {
  std::vector<saved_pin> saved;
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    if (!p->pnet) continue;
    if (p->flags2 & term_flags2::kDesignPin) {
      const char* name = p->name() ? p->name() : "";
      const bool known = std::any_of(saved.begin(), saved.end(), [&](const saved_pin& s) { return s.name == name; });
      if (!known) saved.push_back({p->pnet, name});
    } else if (is_must_join_net(p->pnet)) {
      add_once_to(must_join_nets, p->pnet);
    } else if (serial_node_pin(p)) {
      add_once_to(serial_node_nets, p->pnet);
    }
  }
  return saved;
}

// The design file's nets take the new pins of the old names: every one of a
// name in IC designs, the first in PCB designs.
void restore_component_pins(place_typ* c, const std::vector<saved_pin>& saved, const image_typ* image) {
  for (const saved_pin& s : saved) {
    std::vector<term_typ*> arriving;
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      if (!compare_term_name(p, s.name.c_str())) continue;
      p->flags2 |= term_flags2::kDesignPin;
      arriving.push_back(p);
      if (!is_ic_mode()) break;
    }
    if (arriving.empty() && is_ic_mode() && trace_output_on)
      out_printf("### Pin %s disappeared in the new image %s\n", s.name.c_str(), image->name ? image->name : "");
    add_pin_to_net(arriving, s.net, false, false);
  }
}

}  // namespace

bool plc_may_delete_component(place_typ* c, bool report) {
  constexpr uint16_t kLocks = place_lock::kPosition | place_lock::kGate | place_lock::kSubgate | place_lock::kPin;
  // Asked as every question is: at a terminal, or answered yes in a batch run.
  if ((c->lock & kLocks) && confirm_message("okToDeleteLockedComp", c->name()) != 0) return false;
  if (!is_ic_mode() && plc_swap_marks(c).swapped) return false;
  for (term_typ* p = c->pins; p; p = p->next_in_list)
    if (plc_pin_has_fixed_wire(p, report)) return false;
  return true;
}

void plc_relink_component_pins(place_typ* c, std::vector<net_typ*>& nets, std::vector<net_typ*>& must_join,
                               std::vector<net_typ*>& serial_node) {
  // The cell's groups join as those of the cells loaded with the design:
  // a net made up for a group that need not keep it goes again at once.
  clear_net_wiring_marks();
  assign_component_must_join(c, must_join);
  delete_spare_generated_nets();
  // A spare a bridged group took has just gone with it: freeing it again
  // later would delete it twice.
  std::erase_if(must_join, [](const net_typ* n) { return !net_listed(n); });
  give_serial_node_nets(c, serial_node, nets);
  for (term_typ* p = c->pins; p; p = p->next_in_list) add_once_to(&nets, p->pnet);
  // The new image's keepouts cover its pins again until they are cut.
  if (keepout_cutting_enabled()) {
    keepout_cut_request cut;
    cut.distance_given = true;
    plc_cut_component_keepouts(c, cut, true);
  }
}

std::vector<net_typ*> plc_free_empty_nets(const std::vector<net_typ*>& nets, int mode) {
  std::vector<net_typ*> freed;
  for (net_typ* n : nets) {
    if (!n || !unused_net(n) || (mode == 1 && !is_must_join_net(n))) continue;
    irtu_delete_net(n);
    freed.push_back(n);
  }
  return freed;
}

void plc_defer_net_breakups(bool begin, bool apply) {
  image_change_state& s = image_change();
  if (begin) {
    s.deferring = true;
    s.deferred.clear();
    return;
  }
  s.deferring = false;
  std::vector<net_typ*> nets;
  nets.swap(s.deferred);
  if (apply) plc_break_up_joined_nets(nets);
}

bool plc_change_component_image(place_typ* c, image_typ* image, std::vector<net_typ*>* must_join_nets,
                                std::vector<net_typ*>* serial_node_nets, bool check, bool report) {
  if (!c || !image) return false;
  if (c->images[0] == image || c->images[1] == image || c->pimage == image) return false;
  if (check) {
    if (!is_ic_mode() && plc_swap_marks(c).swapped) return false;
    if (!plc_may_delete_component(c, true)) return false;
  }
  if (report)
    emit_message("changeCompImage", c->name(), c->pimage && c->pimage->name ? c->pimage->name : "",
                 image->name ? image->name : "");
  const std::vector<saved_pin> saved = save_component_pins(c, must_join_nets, serial_node_nets);
  plc_remove_component_pins(c, check && !image_change().deferring, new component_image_snapshot(c));
  plc_release_component(c, true);
  c->images[0] = c->images[1] = nullptr;
  c->pimage = image;
  if (!(c->state_word & place_state::kAdded)) c->state_word |= place_state::kSubstituted;
  resolve_component_images(c);
  plc_place(c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror, 0);
  restore_component_pins(c, saved, image);
  rebuild_component_conductors(c);
  return true;
}

namespace {

// With asking, the user is asked about locked components and every change
// is named; a session that recorded the change already answered that.
void finish_changed_components(const std::vector<place_typ*>& changed, std::vector<net_typ*>& must_join,
                               std::vector<net_typ*>& serial_node, bool interactive,
                               std::vector<net_typ*> nets = {});

void change_images_of_components(const std::vector<place_typ*>& components, image_typ* image, bool interactive,
                                 bool asking) {
  std::vector<net_typ*> must_join, serial_node;
  std::vector<place_typ*> changed;
  for (place_typ* c : components) {
    if (!plc_change_component_image(c, image, &must_join, &serial_node, asking, asking)) continue;
    changed.push_back(c);
  }
  finish_changed_components(changed, must_join, serial_node, interactive);
}

// The nets of the changed components' new pins, and those given, are broken
// into connections again (later, while deferring); the made-up nets no new
// pin took go.
void finish_changed_components(const std::vector<place_typ*>& changed, std::vector<net_typ*>& must_join,
                               std::vector<net_typ*>& serial_node, bool interactive, std::vector<net_typ*> nets) {
  if (!is_ic_mode())
    for (place_typ* c : changed)
      for (term_typ* p = c->pins; p; p = p->next_in_list) add_once_to(&nets, p->pnet);
  // IC cells join their identical pins again on the nets the old pins
  // made up, and serial-node pins take theirs.
  if (is_ic_mode())
    for (place_typ* c : changed) plc_relink_component_pins(c, nets, must_join, serial_node);
  image_change_state& s = image_change();
  // The made-up nets no new pin took go, so that they are neither broken
  // up nor written.
  for (net_typ* n : plc_free_empty_nets(must_join, 1)) std::erase(s.deferred, n);
  for (net_typ* n : plc_free_empty_nets(serial_node, 2)) std::erase(s.deferred, n);
  if (s.deferring) {
    for (net_typ* n : nets) add_once_to(&s.deferred, n);
  } else {
    plc_break_up_joined_nets(nets);
  }
  // Stand-in until the placement status is kept per component: the changed
  // components are not checked against the placement rules here ("check
  // placement" reports what they break), and the status counts are not
  // refreshed.
  if (!changed.empty()) repaint_view(2);
  if (interactive) gui_update_listvar("net");
}

}  // namespace

void plc_change_images(const std::vector<place_typ*>& components, image_typ* image, bool interactive) {
  change_images_of_components(components, image, interactive, true);
}

void plc_take_session_image(place_typ* component, image_typ* image) {
  change_images_of_components({component}, image, false, false);
}

namespace {

// The components of an image being defined again, between the two steps.
struct component_set_aside {
  place_typ* component;
  std::vector<saved_pin> saved;
};
struct components_set_aside {
  const image_typ* image = nullptr;
  std::vector<component_set_aside> components;
  std::vector<net_typ*> must_join, serial_node;
};
components_set_aside& set_aside() {
  static auto* s = new components_set_aside;
  return *s;
}

bool component_uses_image(const place_typ* c, const image_typ* image) {
  return c->pimage == image || c->images[0] == image || c->images[1] == image;
}

}  // namespace

void plc_set_aside_image_components(const image_typ* image) {
  components_set_aside& s = set_aside();
  s = components_set_aside{};
  s.image = image;
  // Its image is read again, not changed: the rule given to a component and
  // the groups it is lined up in stay.
  const alignment_groups groups = component_alignments();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // A component not built yet is built from the new definition anyway.
    if (!component_uses_image(c, image) || (!c->pins && !c->conductors)) continue;
    s.components.push_back({c, save_component_pins(c, &s.must_join, &s.serial_node)});
    plc_remove_component_pins(c, false, nullptr);
    const place_rule_copy rules = plc_copy_component_rules(c);
    plc_release_component(c, true);
    plc_set_component_rules(c, rules);
  }
  set_component_alignments(groups);
}

void plc_rebuild_image_components(const image_typ* image) {
  components_set_aside& s = set_aside();
  if (s.image != image) return;
  std::vector<place_typ*> rebuilt;
  // A net whose pin the new definition drops joins its other pins again.
  std::vector<net_typ*> kept_nets;
  for (const component_set_aside& a : s.components) {
    for (const saved_pin& p : a.saved) add_once_to(&kept_nets, p.net);
    place_typ* c = a.component;
    plc_place(c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror, 0);
    restore_component_pins(c, a.saved, image);
    // While a design or session is read its conductors are built with
    // every other component's once the read is over.
    if (!design_loading) rebuild_component_conductors(c);
    rebuilt.push_back(c);
  }
  std::vector<net_typ*> must_join = std::move(s.must_join), serial_node = std::move(s.serial_node);
  s = components_set_aside{};
  finish_changed_components(rebuilt, must_join, serial_node, false, kept_nets);
}

int plc_change_component_image_cmd() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) {
    emit_message("unexpectedEOF", "change component_image");
    return 1;
  }
  image_typ* image = find_image(token);
  if (!image || !(image->state & image_state::kDefined)) {
    image = plc_load_library_image(token);
    if (!image) {
      emit_message("imageNotFound", token);
      return 1;
    }
    // A record the library names without a body cannot give pins.
    if (!(image->state & image_state::kDefined)) return 1;
  }
  if (read_token(&code, token) != 0 || !is_open(token)) return 1;
  if (read_token(&code, token) != 0 || !word_prefix(token, "component", 4)) return 1;
  std::vector<place_typ*> list;
  while (read_token(&code, token) == 0) {
    if (is_open(token)) continue;
    if (is_close(token)) {
      if (!list.empty()) {
        plc_change_images(list, image, true);
        gui_update_listvar("image");
      }
      return 0;
    }
    if (word_prefix(token, "selected", 6)) {
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
        if (c->isSelected()) add_once_to(&list, c);
      continue;
    }
    if (place_typ* c = find_component(token)) add_once_to(&list, c);
    else emit_message("compNotFound", token);
  }
  return 1;
}

int change_component_image() { return plc_change_component_image_cmd(); }
