#include "route/bus_power/via_at_smd.h"

#include <algorithm>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/routing/stub_wire.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"
#include "undo/undo.h"

namespace {

bool joined_by_a_wire(const net_typ* net, const term_typ* a, const term_typ* b) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && ((w->from == a && w->to == b) || (w->from == b && w->to == a))) return true;
  return false;
}

// The SMD pads of the net under the via's point on the via's layers.
std::vector<term_typ*> pads_under(net_typ* net, const term_typ* via, ZoneIndex* index) {
  std::vector<term_typ*> pads;
  ZoneSearch* z = zone_search_begin(via->x, via->y, via->x, via->y, via->zlo, via->zhi, 0, OBJ_TERM, false, index);
  while (shape_typ* s = zone_search_next(z)) {
    term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
    if (!t || t == via || t->pnet != net || t->node() != SMD || s->isDeleted()) continue;
    if (std::find(pads.begin(), pads.end(), t) == pads.end()) pads.push_back(t);
  }
  z->release();
  return pads;
}

// Whether the net's via-in-pad rule lets the via stand where it does in the
// pad.  A tie keeps the via as wiring of the pad, so a via the rule forbids
// there would be kept as a clearance conflict for the next pass to mend,
// where untied it is ripped up with its connection and routed anew.  With
// the rule on the pad's centre is always allowed.  Off the centre a through
// via needs the thru bit, and under the fit or enclosed bits no via is tied:
// how it lies in the pad is the checker's to measure.
bool rule_allows_via_in_pad(const net_typ* net, const term_typ* via, const term_typ* pad) {
  namespace bits = via_at_smd_bits;
  const int32_t rule = layer_rule_value_for_net(pad->zlo, net);
  if (!(rule & bits::kOn)) return false;
  if (via->x == pad->x && via->y == pad->y) return true;
  if (rule & (bits::kFit | bits::kCentreEnclosed)) return false;
  const bool through = via->zlo == 1 && via->zhi == design_layer_count;
  return !through || (rule & bits::kThru);
}

}  // namespace

int via_at_smd_hook(net_typ* net, ZoneIndex* index) {
  if (!net) return 0;
  // Stand-in until the database keeps the island-free net flag, the filler
  // terminal attribute and the pseudo-pin flag that the IC layout's own
  // variant (hook_via_at_smd) reads: in the IC layout mode no via is tied.
  if (is_ic_mode()) return 0;
  if (!index) index = route_zone_index();
  std::vector<term_typ*> vias;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) vias.push_back(t);
  int made = 0;
  for (term_typ* via : vias) {
    for (term_typ* pad : pads_under(net, via, index)) {
      // A pad already tied to the via keeps the one tie: the hook runs at
      // every join of the net's islands, and a via at the pad's centre
      // would otherwise gain another stub each time.
      if (joined_by_a_wire(net, pad, via)) continue;
      if (!rule_allows_via_in_pad(net, via, pad)) continue;
      wire_typ* w = irtu_create_wire(pad, via, nullptr, true, 0);
      if (!w) continue;
      const int layer = std::max(via->zlo, pad->zlo);
      shape_typ* stub = irtu_CreateShape(pad->x, pad->y, pad->x, pad->y, layer_default_wire_width(layer), true, layer,
                                         DIR_NONE, 0);
      irtu_set_wire_first_shape(w, stub);
      w->layer = static_cast<uint8_t>(layer);
      w->width = stub ? stub->diameter : 0;
      w->attributes |= wire_attr::kViaAtSmd;
      ++made;
    }
  }
  return made;
}
