#include "place/commands/place_ops.h"

#include <map>
#include <set>

#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "runtime/messages.h"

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
  std::set<const term_typ*> matched;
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

std::vector<plc_net_pin_change>& plc_net_pin_changes() { return lists().net_pin_changes; }
bool plc_pin_matched(const term_typ* pin) { return lists().matched.count(pin) != 0; }
void plc_set_pin_matched(const term_typ* pin, bool matched) {
  if (matched) lists().matched.insert(pin);
  else lists().matched.erase(pin);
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
  l.matched.clear();
}

void plc_place(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror, int flag) {
  if (!c) return;
  zone_component_shapes(c, true);
  c->x = x;
  c->y = y;
  c->rotation = component_rotation_hundredths(rotation);
  c->side = static_cast<uint8_t>(side ? 1 : 0);
  c->mirror = static_cast<uint8_t>(mirror);
  if (c->images[c->side]) c->pimage = c->images[c->side];
  build_component_pins(c, x, y, c->rotation * 0.01, c->side, mirror, false);
  zone_component_shapes(c, false);
  c->flag_byte |= place_flags::kChanged;
  (void)flag;
}

void plc_update_comp_wires(place_typ* c, int flag) {
  // The wires follow their pins once wire moving exists; until then routed
  // wires stay where they are and are checked like any other.
  (void)c;
  (void)flag;
}

void plc_remove_component(place_typ* c) {
  if (!c) return;
  emit_message("compRemovedFrDsn", c->name() ? c->name() : "");
  zone_component_shapes(c, true);
  for (term_typ* t = c->pins; t;) {
    term_typ* next = t->next_in_list;
    plc_set_pin_name_before_swap(t, nullptr);
    plc_set_pin_matched(t, false);
    if (net_typ* net = t->pnet) {
      // Nothing of the net may keep pointing at the pin that goes.
      for (guide_typ* list : {net->first_guides, net->second_guides})
        for (guide_typ* g = list; g;) {
          guide_typ* following = g->next;
          if (g->from == t || g->to == t) guide_detach_and_free(g, net);
          g = following;
        }
      for (wire_typ* w = net->first_wire; w;) {
        wire_typ* following = w->next_in_net;
        if (w->from == t || w->to == t) delete_wire(w, true);
        w = following;
      }
      del_term(t, true, true);
    }
    t->clearLinks(false);
    release_owned_shape(t, true);
    t->destroy();
    t = next;
  }
  c->pins = nullptr;
  free_component(&c, false);
}

void plc_change_image(place_typ* c, image_typ* image) {
  if (!c || !image) return;
  c->images[0] = c->images[1] = nullptr;
  c->pimage = image;
  resolve_component_images(c);
  zone_component_shapes(c, true);
  build_component_pins(c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror, false);
  zone_component_shapes(c, false);
  c->flag_byte |= place_flags::kChanged;
}

image_typ* plc_load_library_image(const char* name) {
  (void)name;
  return nullptr;
}

void plc_park_component(place_typ* c) {
  if (!c) return;
  // Just right of the design's boundary, on the front.
  int32_t span = design_bounds.xhi - design_bounds.xlo;
  int32_t x = design_bounds.xhi + (span > 0 ? span / 10 : 1000);
  plc_place(c, x, design_bounds.ylo, 0.0, 0, 0, 0);
}

void plc_placement_setting(const char* event) { (void)event; }
