/*
 * Resolves a clearance by trying rules from the net's own to the design-wide one, scaling each
 * cell before testing it.
 */
#include "route/bus_power/layer_rule_values.h"

#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/rule_record.h"

int32_t rule_table_value(const rule_typ* rule, int i, int j) {
  if (!rule || i < 0 || i > 7 || j < 0 || j > 7) return -1;
  const int32_t v = rule->clearance[i][j];
  if (clearance_scale_factor == 0.0) return v;
  // The cast drops the fraction: 5 at factor 0.5 gives 2.
  return static_cast<int32_t>(v * clearance_scale_factor);
}

int32_t lookup_layer_rule_value(const net_typ* net, int layer, int i, int j) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  const rule_typ* chain[] = {net ? net->own_rule : nullptr, net ? net->class_rule : nullptr,
                             l ? l->layer_rule : nullptr, pcb_design_rule};
  for (const rule_typ* r : chain) {
    const int32_t v = rule_table_value(r, i, j);
    // A null rule yields -1 and fails here, so the chain may hold null entries.
    if (v > 0) return v;
  }
  return 0;
}
