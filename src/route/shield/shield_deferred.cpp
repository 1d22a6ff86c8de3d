#include "route/shield/shield_deferred.h"

#include <vector>

#include "checks/conflict_check.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rules.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/shield/shield_driver.h"
#include "route/shield/shield_finish.h"
#include "route/shield/shield_geometry.h"
#include "rules/shield_cells.h"
#include "rules/shield_rules.h"
#include "rules/shield_values.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "selection/selection.h"

namespace {

struct shield_pass_options {
  bool power_layers = false;
  std::vector<bool> layers;
  int32_t via_spacing = -1;
  // The pass has run on this design: routing ties rebuilt shields down.
  bool tied_down = false;
} options;

bool deferred_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool deferred_shield_candidate(const wire_typ* w, bool selected_only) {
  if (!deferred_live(w) || w->state() == WIRE_HIDDEN || !w->shape || w->fixed()) return false;
  if (selected_only && !w->isSelected()) return false;
  // A pair's wires run at the pair's own gap: no shield fits between them.
  if (dp_conn_paired(w)) return false;
  return w->shieldKind() != ShieldLoop && w->shieldKind() != StubWire;
}

}  // namespace

void set_shield_command_parameters(bool power_layers, const std::vector<bool>& layers, int32_t via_spacing) {
  options.power_layers = power_layers;
  // Without power_layers a power tie-down goes to the neighbouring layer
  // only, which the finishing reads from an empty list.
  options.layers = power_layers ? layers : std::vector<bool>{};
  options.via_spacing = via_spacing;
}

void deferred_shielding_run() {
  if (!(rule_mask & rule_mask_bits::kShielding)) return;
  // The free space the loops are clipped to, and the conflict tests of
  // their tie-downs, see what a read has left out of the index too.
  zone_whole_design();
  if (deferred_shielding_state(true) == 2) {
    emit_message("deferredShieldingCanceled");
    set_deferred_shielding_state(1);
  }
  shield_run.deferred = true;
  const shield_routing_state kept = shield_routing;
  shield_routing.active = true;
  bool changed = false;
  const bool selected_only = any_wire_selected() || any_net_selected();
  ordered_set<wire_typ> inner_wires;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    std::vector<wire_typ*> wires;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (deferred_shield_candidate(w, selected_only)) wires.push_back(w);
    for (wire_typ* w : wires) {
      net_typ* shield_net = nullptr;
      if (find_shield_net(w, &shield_net) != 1 || !is_valid_shield_net(shield_net)) continue;
      if (w->shield_list) {
        inner_wires.insert(w);
        continue;
      }
      changed = true;
      set_rules_for_wire(w);
      w->setShieldKind(InnerWire);
      // The wire is shielded alone, whatever chain it was last routed in.
      wire_typ* chain_link = w->run_link;
      w->run_link = nullptr;
      fix_shielding(w, 1, shield_net);
      w->run_link = chain_link;
      if (w->shield_list) inner_wires.insert(w);
    }
  }
  shield_routing = kept;
  finish_shield_nets(inner_wires.items, options.layers, options.via_spacing);
  options.tied_down = true;
  shield_run.deferred = false;
  changed |= !inner_wires.items.empty();
  if (changed) {
    check_all_conflicts(-1);
    repaint_whole_view();
  }
}

void tie_down_rebuilt_shields(wire_typ* chain) {
  if (!options.tied_down || !(rule_mask & rule_mask_bits::kShielding)) return;
  std::vector<wire_typ*> rebuilt;
  for (wire_typ* w = chain; w; w = w->run_link)
    if (deferred_live(w) && w->shape && w->shield_list) rebuilt.push_back(w);
  if (rebuilt.empty()) return;
  // The rebuilt loops cross the loops of every other shielded wire.
  std::vector<wire_typ*> inner_wires;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (deferred_live(w) && w->shape && w->shield_list && w->shieldKind() == InnerWire) inner_wires.push_back(w);
  tie_down_loops(inner_wires, options.layers, options.via_spacing);
}

void reset_shield_pass() { options = shield_pass_options{}; }
