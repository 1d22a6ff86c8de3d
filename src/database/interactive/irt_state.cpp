#include "database/interactive/irt_state.h"

#include <array>
#include <string>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/variables.h"

irt_edit_state* irt_state_p = nullptr;
int32_t irt_state_pos = -1;
bool irt_state_set_rules = false;

namespace {

irt_global_state globals;
std::vector<irt_edit_state*> live_states;
std::vector<bus_wire_slot> bus_slots;
bool bus_allocated = false;
ruler_typ* rulers = nullptr;
ruler_state_typ the_ruler_state;
pull_area_typ the_pull_area;
std::array<int, IRT_REFRESH_GUI + 1> refresh_counts{};
void (*gui_refresh_hook)() = nullptr;

const char* on_off(bool on) { return on ? "on" : "off"; }

// What the GUI shows of the mouse-pick state and of the chain.
void publish_pick_state() {
  const irt_edit_state* s = globals.mouse_pick;
  const net_typ* net = s && s->current_term ? s->current_term->net() : nullptr;
  gui_set_variable("current_net", net ? net_name(net) : "", nullptr, 2);
  const char* pick = "none";
  if (s && s->current_term && s->pick_term == s->current_term && s->current_term->isMetalPinOrSmd()) pick = "pin";
  if (s && s->pick_shape && !s->draw_wire && s->pick_shape->objKind() == OBJ_WIRE) pick = "wire";
  gui_set_variable("edit_pick_type", pick, nullptr, 2);
  // The width is overridden when one was chosen that the layer does not
  // give by default.
  const layer_typ* layer = s ? layer_record(s->layer ? s->layer : globals.z1) : nullptr;
  const bool override_width = s && layer && s->edit_width != -1 && s->edit_width != layer->current_width;
  gui_set_variable("edit_width_override", on_off(override_width), nullptr, 2);
  bool guide = false, dropped = false, active = false;
  for (const irt_edit_state* e = globals.edit_state; e; e = e->next) {
    if (!e->current_term) continue;
    if (e->wire_status == 1) {
      active = true;
      const net_typ* n = e->current_term->net();
      if (e->guide_wire && n && !net_typ::isSpecialNet(n)) guide = true;
    }
    if (e->wire_status == 4) dropped = true;
  }
  gui_set_variable("irt_guide_avail", on_off(guide), nullptr, 2);
  gui_set_variable("irt_bus_wires_dropped", on_off(dropped), nullptr, 2);
  if (globals.dropped_wires)
    emit_message("busWiresDropped", std::to_string(globals.dropped_wires).c_str(),
                 globals.dropped_wires > 1 ? "s" : "");
  gui_set_variable("irt_routing_bus", on_off(active && globals.num_bus_wires > 1), nullptr, 2);
  gui_set_variable("irt_multiple_wires_picked", on_off(globals.num_bus_wires > 1), nullptr, 2);
}

}  // namespace

irt_global_state& irt_globals() { return globals; }

irt_edit_state* irt_alloc_state() {
  live_states.push_back(new irt_edit_state);
  return live_states.back();
}

void irt_free_state(irt_edit_state* s) {
  std::erase(live_states, s);
  delete s;
}

int irt_live_state_count() { return static_cast<int>(live_states.size()); }

net_typ* irt_state_net(const irt_edit_state* s) {
  if (!s) return nullptr;
  if (s->pick_term) return s->pick_term->net();
  if (s->pick_shape && s->pick_shape->p_object) {
    if (s->pick_shape->objKind() == OBJ_WIRE) return static_cast<wire_typ*>(s->pick_shape->p_object)->net();
    if (s->pick_shape->objKind() == OBJ_TERM) return static_cast<term_typ*>(s->pick_shape->p_object)->net();
  }
  return s->pick_net;
}

std::vector<bus_wire_slot>& bus_arrays() { return bus_slots; }
bool bus_arrays_allocated() { return bus_allocated; }
void set_bus_arrays_allocated(bool on) { bus_allocated = on; }

ruler_typ* first_ruler() { return rulers; }
void set_first_ruler(ruler_typ* r) { rulers = r; }
ruler_state_typ& ruler_state() { return the_ruler_state; }
pull_area_typ& pull_area() { return the_pull_area; }

// Stand-in until interactive routing's displays exist (pick highlight, rule
// compilation of the current state, the bus pictures and forms): a refresh
// step only publishes what the GUI variables show of the state and, through
// the routing commands' hook, the mouse behaviour.
void irt_refresh(irt_refresh_step step) {
  ++refresh_counts[step];
  if (step != IRT_REFRESH_GUI) return;
  publish_pick_state();
  if (gui_refresh_hook) gui_refresh_hook();
}

void set_irt_gui_refresh_hook(void (*hook)()) { gui_refresh_hook = hook; }

int irt_refresh_count(irt_refresh_step step) { return refresh_counts[step]; }

namespace {
bool defaults_set = false;
bool pcb_mode = true;
bool pin_snap_on = true;
}  // namespace

void irt_init_snap_angle() {
  if (defaults_set) return;
  defaults_set = true;
  const bool ic = is_ic_mode();
  globals.snap_angle = ic ? 1 : 2;
  pcb_mode = !ic;
  pin_snap_on = !ic;
}

bool irt_pcb_mode_flag() { return pcb_mode; }
bool irt_pin_snap() { return pin_snap_on; }
void irt_store_pin_snap(bool on) { pin_snap_on = on; }

void reset_irt_state() {
  for (irt_edit_state* s : live_states) delete s;
  live_states.clear();
  globals = irt_global_state{};
  irt_state_p = nullptr;
  irt_state_pos = -1;
  irt_state_set_rules = false;
  bus_slots.clear();
  bus_allocated = false;
  while (ruler_typ* r = rulers) {
    rulers = r->next;
    delete r;
  }
  the_ruler_state = ruler_state_typ{};
  the_pull_area = pull_area_typ{};
}
