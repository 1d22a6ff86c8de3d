#include "route/shield/shield_finish.h"

#include "database/breakup.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/via_usage.h"
#include "rules/shield_values.h"

namespace {

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

void collect(const std::vector<wire_typ*>& inner_wires, shield_finish_sets* sets) {
  sets->loops.assign(static_cast<size_t>(design_layer_count) + 1, {});
  sets->ends.clear();
  sets->nets.clear();
  for (wire_typ* w : inner_wires) {
    if (!live(w) || !w->shape || !w->shield_list) continue;
    for (link_typ* l = w->shield_list; l; l = l->next) {
      auto* loop = static_cast<wire_typ*>(l->item);
      if (!live(loop) || loop->shieldKind() != ShieldLoop || !loop->shape) continue;
      // Tandem loops on the layers beside the wire are tied by their stubs.
      if (loop->shape->zlo != w->shape->zlo) continue;
      const int layer = loop->shape->zlo;
      if (layer < 0 || layer > design_layer_count) continue;
      sets->loops[static_cast<size_t>(layer)].insert(loop);
      sets->ends.insert(loop->from);
      sets->ends.insert(loop->to);
      sets->nets.insert(loop->net());
    }
  }
}

// The shield net tidied after its loops were tied: vias that no longer
// change layer go, the wiring is merged and the net is broken up into
// connections again, so that loops still apart become connections to route.
void tidy_shield_net(net_typ* net) {
  if (!net) return;
  if (!(net->flags & net_flags::kSkip)) check_net_via_usage(net, 0);
  merge_net_wiring(net, true);
  breakup_net(net, 0, false);
}

}  // namespace

void finish_shield_nets(const std::vector<wire_typ*>& inner_wires, const std::vector<bool>& layers, int32_t spacing) {
  shield_finish_sets sets;
  collect(inner_wires, &sets);
  // Stand-in until the via rings and the extension of dangling loop ends
  // onto nearby wiring of their net are built: loops are tied down by the
  // vias alone, and what is left apart is routed from the net's connections.
  place_tie_down_vias(sets, layers, spacing);
  for (net_typ* net : sets.nets.items) tidy_shield_net(net);
}
