/*
 * Reads the arguments of a power-ring command into lists of nets, components, primary layers and
 * jumper layers, then builds the rings and joins them. The parsers return 1 on bad input, which
 * ends the command before any wiring is touched. Once the lists pass their checks, the routing
 * runs inside a recorded change with power_route_active set. It settles two layers and their
 * directions first, lays rings on each, joins them, and lastly rebuilds the connections of each
 * ring net. Refusals found while settling the layers come before the first ring is built.
 */
#include "route/bus_power/proute_ring.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/component.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/bus_power/layer_rule_values.h"
#include "route/bus_power/power_ring.h"
#include "route/bus_power/power_trunks.h"
#include "reader/network_rule_items.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "route/fanout/via_table.h"
#include "route/maze/path_drawing.h"
#include "route/maze/via_services.h"
#include "database/rule_record.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "undo/undo_commands.h"

namespace {

// Returns the status of read_token, where 0 means a word was read; the token code is dropped
// because the callers judge the text alone.
int ring_read_word(char* token) {
  int code = 0;
  return read_token(&code, token, TOKEN_STRIP_QUOTES);
}

template <typename T>
void add_once(std::vector<T*>* list, T* item) {
  // Items are compared by pointer and the first mention keeps its place, so a primary layer named
  // twice counts as one layer in the size checks later on.
  if (std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
}

// The net sub-list: names and an optional (ordered).  1 after an error.
int parse_ring_nets(std::vector<ring_net>* nets, bool* ordered) {
  char token[kTokenBuffer];
  for (;;) {
    if (ring_read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    if (is_open(token)) {
      if (ring_read_word(token) != 0 || !word_is(token, "ordered")) return 1;
      if (ring_read_word(token) != 0 || !is_close(token)) return 1;
      *ordered = true;
      continue;
    }
    net_typ* n = find_net(token);
    if (!n) {
      emit_message("netNotFound", token);
      return 1;
    }
    // A repeated net is skipped and keeps its first position: the list A B A ends up as B, A.
    bool seen = false;
    for (const ring_net& r : *nets) seen = seen || r.net == n;
    // Listed nets are kept in reverse order of their listing.
    if (!seen) nets->insert(nets->begin(), ring_net{n});
  }
}

int parse_ring_layers(std::vector<layer_typ*>* layers) {
  char token[kTokenBuffer];
  for (;;) {
    if (ring_read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    layer_typ* l = find_design_layer(token);
    // Index 0 is refused as a ring layer; join_rings is handed 0 when no jumper layer applies.
    if (!l || l->index == 0) return 1;
    add_once(layers, l);
  }
}

int parse_ring_components(std::vector<place_typ*>* components) {
  char token[kTokenBuffer];
  for (;;) {
    if (ring_read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    place_typ* c = find_component(token);
    if (!c) return 1;
    add_once(components, c);
  }
}

// Picks components when the command names none. If at least one component is selected, only
// selected ones are considered; otherwise the whole design is. A component qualifies through a
// single pin that belongs to a ring net and reaches the layer range.
void collect_ring_components(std::vector<place_typ*>* out, const std::vector<ring_net>& nets, int low, int high) {
  bool any_selected = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) any_selected = any_selected || c->isSelected();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (any_selected && !c->isSelected()) continue;
    if (!c->pimage) {
      if (trace_output_on && (c->pins || c->conductors || c->keepouts))
        out_printf("## returning NULL from place_typ::image()\n");
    }
    bool taken = false;
    for (const term_typ* p = c->pins; p && !taken; p = p->next_in_list) {
      // The pin's layer span must overlap low..high, ends included: with the range 1 to 3, a pin
      // on 3 to 5 counts and one on 4 to 5 does not.
      if (p->zhi < low || p->zlo > high) continue;
      for (const ring_net& r : nets) taken = taken || p->pnet == r.net;
    }
    if (taken) out->push_back(c);
  }
}

// Prints the reason and returns 0, so an abandoned ring is not reported as a command error the way
// a parse failure is.
int abandon(const char* text) {
  out_printf("%s", text);
  return 0;
}

}  // namespace

int proute_ring_command() {
  std::vector<ring_net> nets;
  std::vector<layer_typ*> primary, jumper;
  std::vector<place_typ*> components;
  bool ordered = false;
  char token[kTokenBuffer];
  while (ring_read_word(token) == 0) {
    if (!is_open(token)) {
      // The word belongs to whatever follows this command, so it is put back for the next reader.
      unread_token();
      break;
    }
    if (ring_read_word(token) != 0) return 1;
    int r = 0;
    // A group with an unknown keyword is read up to its first closing mark and ignored, leaving r
    // at 0.
    if (word_is(token, "net")) r = parse_ring_nets(&nets, &ordered);
    else if (word_prefix(token, "components", 4)) r = parse_ring_components(&components);
    else if (word_prefix(token, "primary_layer", 4)) r = parse_ring_layers(&primary);
    else if (word_prefix(token, "jumper_layer", 4)) r = parse_ring_layers(&jumper);
    else
      while (ring_read_word(token) == 0 && !is_close(token)) {
      }
    if (r != 0) return 1;
  }
  if (primary.empty()) {
    emit_message("primLayerNotSpecified");
    return 1;
  }
  // A lone primary layer has to carry both ring directions, so it needs a jumper layer; two
  // primary layers can do without one.
  if (primary.size() == 1 && jumper.empty()) {
    emit_message("jumpLayerNotSpecified");
    return 1;
  }
  if (nets.empty()) {
    emit_message("netNotSpecified");
    return 1;
  }
  // Set only after the argument checks, so their early returns cannot leave the flag changed; the
  // old value is put back below.
  const bool was_active = power_route_active;
  power_route_active = true;
  // The widths and clearances of the ring nets come from compiled rules.
  // Stand-in until a rule record keeps the power-ring setting that a ring
  // net's own rule is switched to: the rules are taken as they are.
  refresh_stale_rules();
  // The extremes start reversed so that the first layer sets both. Primary layers 1 and 4 with
  // jumper 2 give low 1 and high 4.
  int low = 255, high = 0;
  for (const auto* list : {&primary, &jumper})
    for (const layer_typ* l : *list) low = std::min<int>(low, l->index), high = std::max<int>(high, l->index);
  if (components.empty()) collect_ring_components(&components, nets, low, high);
  // The rings are wiring the user may want back, as one step.
  run_as_recorded_wiring_change("proute", [&] { return route_power_rings(nets, components, primary, jumper, low, high); });
  power_route_active = was_active;
  return 0;
}

int route_power_rings(std::vector<ring_net>& nets, const std::vector<place_typ*>& components,
                      const std::vector<layer_typ*>& primary, const std::vector<layer_typ*>& jumper, int low, int high) {
  int l1 = 0, l2 = 0, d1 = 0, d2 = 0;
  if (primary.size() >= 2) {
    if (primary.size() > 2) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "# ERROR, more than 2 primary layers specified (%d). 'proute ring' abandoned. \n",
                    static_cast<int>(primary.size()));
      return abandon(text);
    }
    // Ordering by index makes l1 the lower layer whatever order the user named them in, which the
    // loop over the layers between relies on. For 1 and 3 it checks only layer 2; for neighbours
    // it checks nothing.
    l1 = std::min<int>(primary[0]->index, primary[1]->index);
    l2 = std::max<int>(primary[0]->index, primary[1]->index);
    if (l1 == l2) return abandon("# ERROR, same primary layer specified twice. 'proute ring' abandoned. \n");
    for (int z = l1 + 1; z < l2; ++z)
      if (!layer_record(z)->cut)
        return abandon("# ERROR, non-cut layer found between the 2 primary layers. 'proute ring' abandoned. \n");
    if (!layer_route(l2).routing) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "# ERROR, primary layer (%s) not selected for routing. 'proute ring' abandoned. \n",
                    layer_record(l2)->name);
      return abandon(text);
    }
    // Any direction other than vertical or horizontal is treated as free to run either way.
    auto axis = [](int d) { return d == LAYER_VERTICAL || d == LAYER_HORIZONTAL ? d : LAYER_ORTHOGONAL; };
    // A layer with a fixed direction keeps it and a free one takes the opposite: if b is 1 and a
    // is free, d1 becomes 2. Two free layers get 2 and 1, and two equal fixed directions are
    // refused.
    const int a = axis(layer_record(l1)->direction), b = axis(layer_record(l2)->direction);
    if (a == LAYER_ORTHOGONAL && b == LAYER_ORTHOGONAL) d1 = 2, d2 = 1;
    else if (a == b) return abandon("# ERROR, primary layers both have same routing direction. 'proute ring' abandoned. \n");
    else if (a == LAYER_ORTHOGONAL) d2 = b, d1 = b == 1 ? 2 : 1;
    else if (b == LAYER_ORTHOGONAL) d1 = a, d2 = a == 1 ? 2 : 1;
    else d1 = a, d2 = b;
  } else {
    // Both builds below then work on the same layer, once for each direction.
    l1 = l2 = primary[0]->index;
    d1 = 2, d2 = 1;
  }
  build_ring_layer(nets, components, l1, low, high, d1);
  build_ring_layer(nets, components, l2, low, high, d2);
  // Both directions must be built before they are joined. Only the first jumper layer is used
  // here, and with two primary layers none is passed, though a jumper given still widened
  // low..high.
  if (l1 == l2) join_rings(nets, {l1}, jumper.empty() ? 0 : jumper[0]->index, components);
  else join_rings(nets, {l1, l2}, 0, components);
  // The rings replace what the nets' connections were made from: each net
  // is set up afresh from its copper, its lone vias and doubled runs taken
  // out, and broken into connections again.
  for (ring_net& r : nets) {
    net_typ* n = r.net;
    n->flags &= ~breakup_flags::kBrokenUp;
    n->dropUnroutedWires(false);
    if (net_define_refresh_hook) net_define_refresh_hook(n);
    check_net_via_usage(n, 0);
    merge_net_wiring(n, true);
    // Cleared once more so that the net enters breakup_net unmarked, whatever the refresh, via
    // check and merge did to the flag.
    n->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(n, 0, false);
    // Events are let through between nets, once the current one has its connections again.
    process_pending_events();
  }
  repaint_view(1);
  return 0;
}
