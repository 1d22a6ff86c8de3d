// Sizing the wires of nets with an IR-drop rule.  The loop spans route
// passes: each pass end recomputes a net's factor from the widths it has
// and the drop they give, lowers it by the ratio of allowed to found drop
// (with 5 % to spare), and resizes the wires to what the factor asks.
#include <algorithm>

#include "checks/irdrop_analysis.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/constraint_methods.h"
#include "rules/irdrop_sizing.h"
#include "rules/pin_electrical.h"
#include "selection/selection.h"

namespace {

constexpr double kSizingMargin = 0.95;

bool usable(const wire_typ* w) { return w->state() != WIRE_DELETED && !w->isNoLink(); }

}  // namespace

void irdrop_set_factor(net_typ* net, double ohms_per_unit) {
  irdrop_store_sizing_factor(net, ohms_per_unit);
  irdrop_set_current_factor(ohms_per_unit);
}

void irdrop_initial_factor(net_typ* net) {
  irdrop_clear_factor(net);
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (usable(w)) {
      set_rules_for_wire(w);
      break;
    }
  // Without a usable wire the widths of the last compilation stand.
  double x = 0.0;
  for (int i = 1; i <= design_layer_count; ++i) {
    const layer_typ* l = layer_record(i);
    if (l && l->current_width > 0) x = std::max(x, layer_sheet_ohms(i) / l->current_width);
  }
  if (x > 0) irdrop_set_factor(net, x);
}

void irdrop_size_net(net_typ* net, int32_t max, int32_t min) {
  irdrop_initial_factor(net);
  int32_t worst = 0;
  if (!irdrop_analyze_net(nullptr, net, &worst, max, min, IRDROP_SIZING)) return;
  if (max >= 0 && max < worst)
    irdrop_set_factor(net, static_cast<double>(max) / worst * irdrop_current_factor() * kSizingMargin);
}

void irdrop_size_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    int32_t max, min;
    if (irdrop_rule_of_net(n, &max, &min)) irdrop_size_net(n, max, min);
    else irdrop_clear_factor(n);
  }
}

bool irdrop_sizing_wanted() {
  int32_t max, min;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (irdrop_rule_of_net(n, &max, &min)) return true;
  return false;
}

bool irdrop_widen_in_pass() {
  irdrop_size_all_nets();
  update_selection_counts();
  const bool only_selected = any_net_selected();
  bool changed_any = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    int32_t max, min;
    if (n->fixed() || (only_selected && !(n->flags & net_flags::kSelected)) || !irdrop_rule_of_net(n, &max, &min))
      continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->shape || w->fixed()) continue;
      set_rules_for_wire(w);
      const layer_typ* l = layer_record(w->shape->zlo);
      if (!l || l->current_width <= 0) continue;
      bool changed = false;
      set_wire_width(w, l->current_width, &changed);
      changed_any = changed_any || changed;
    }
  }
  return changed_any;
}
