#include "rules/net_layer_widths.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "database/design_rule_settings.h"
#include "database/layer_width_tables.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "geometry/shape.h"

namespace {

// Kept beside the nets rather than in them: the net record is copied
// whole (copy_net_record), and a copy must not share or free the array.
// A net that goes takes its widths along through the net-freed hook.
std::unordered_map<const net_typ*, std::vector<int32_t>>& widths_of_nets() {
  static auto* m = new std::unordered_map<const net_typ*, std::vector<int32_t>>;
  return *m;
}

bool width_by_pin_on(const rule_typ* r) { return r && (r->rule_flags & rule_flag_bits::kLayerWidthTables); }

}  // namespace

const rule_typ* width_by_pin_rule(const net_typ* net) {
  if (!net) return nullptr;
  for (const rule_typ* r : {static_cast<const rule_typ*>(net->own_rule), static_cast<const rule_typ*>(net->class_rule),
                            static_cast<const rule_typ*>(&design_default_rule())})
    if (width_by_pin_on(r)) return r;
  return nullptr;
}

int32_t term_pad_width(const term_typ* term, int layer) {
  if (!term) return -1;
  const shape_typ* only = nullptr;
  for (const shape_typ* s = term->shape; s; s = s->next) {
    if (!shape_on_layer(s, layer)) continue;
    if (only) return -1;
    only = s;
  }
  if (!only || only->isPolygonPart()) return -1;
  const int32_t dx = only->xhi - only->xlo, dy = only->yhi - only->ylo;
  const int32_t m = layer_min_process_width(layer);
  if (std::min(dx, dy) >= m) return std::min(dx, dy);
  if (std::max(dx, dy) >= m) return std::max(dx, dy);
  return -1;
}

void choose_net_layer_widths(net_typ* net, const rule_typ* rule) {
  if (!net || !rule) return;
  const auto* row = static_cast<const layer_width_table*>(rule->width_by_pin);
  if (!row) return;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    int32_t pad = -1;
    // The pads of the parts, not the vias: the widths chosen before the
    // route stay what the route chose them from.
    for (const term_typ* t = net->first_term; t; t = t->pterm)
      if (t->isPinOrSmd()) pad = std::max(pad, term_pad_width(t, layer));
    if (pad <= 0 || layer > row->count) continue;
    while (row->widths[layer - 1] < pad && row->next) row = row->next;
  }
  std::vector<int32_t>& w = widths_of_nets()[net];
  w.assign(row->widths, row->widths + row->count);
}

void update_net_layer_widths() {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (const rule_typ* r = width_by_pin_rule(net)) choose_net_layer_widths(net, r);
    else forget_net_layer_widths(net);
  }
}

int32_t net_layer_width(const net_typ* net, int layer) {
  if (!net || layer < 1) return 0;
  const auto& m = widths_of_nets();
  if (m.empty()) return 0;
  const auto it = m.find(net);
  if (it == m.end() || layer > static_cast<int>(it->second.size())) return 0;
  return std::max<int32_t>(it->second[layer - 1], 0);
}

void forget_net_layer_widths(const net_typ* net) {
  if (!net) widths_of_nets().clear();
  else widths_of_nets().erase(net);
}
