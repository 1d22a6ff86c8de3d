#include "place/model/place_net_costs.h"

#include <cstdlib>

#include "database/guide.h"
#include "database/net.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

// The counted pin of the net standing for the terminal, when it is positioned.
const plc_pin_rec* positioned_pin(const plc_net_rec& n, const term_typ* term, int comp) {
  if (!term) return nullptr;
  for (int p : n.pins) {
    const plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
    if (pin.term != term) continue;
    if (pin.comp < 0) return nullptr;
    if (pin.comp == comp || plc_conn.comps[static_cast<size_t>(pin.comp)].placed) return &pin;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

double plc_pair_net_cost(int net, int comp, int /*side*/) {
  if (net < 0 || comp < 0 || static_cast<size_t>(net) >= plc_conn.nets.size() ||
      static_cast<size_t>(comp) >= plc_conn.comps.size())
    return 0.0;
  const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(net)];
  if (!n.paired || !n.net || !plc_conn.net_passes(plc_conn.comps[static_cast<size_t>(comp)], net)) return 0.0;
  double cost = 0.0;
  for (const guide_typ* g = n.net->first_guides; g; g = g->next) {
    const plc_pin_rec* a = positioned_pin(n, g->from, comp);
    const plc_pin_rec* b = a ? positioned_pin(n, g->to, comp) : nullptr;
    if (!b) continue;
    cost += 30.0 * (std::abs(a->row - b->row) + std::abs(a->col - b->col));
  }
  return cost;
}

void install_place_net_costs() { plc_model_costs.pair_net_cost = plc_pair_net_cost; }
