#include "route/bus_power/via_at_smd.h"

#include <algorithm>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/routing/bus_links.h"
#include "database/routing/islands.h"
#include "database/routing/stub_wire.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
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

// Numbers the net's islands through its live wires, open connections
// included: each terminal's island number; the count of islands.
int number_wire_islands(net_typ* net) {
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = 0;
  int islands = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet == 0) {
      t->subnet = ++islands;
      flood_mark_island(t);
    }
  return islands;
}

// A terminal a via of the net may be tied to on a chip: a pin, pad, metal
// or user virtual pin of the net, not the fill that closes its notches.
bool chip_tie_owner(const net_typ* net, const term_typ* t) {
  if (!t || t->pnet != net || t == net->fill_pin) return false;
  return t->isMetalPinOrSmd() || (t->node() == XYZ && t->isVirtualMember());
}

// A tie from one terminal to another: a new wire of the net tagged
// via_at_smd, a zero-length stub at the first terminal's point on the layer.
wire_typ* add_via_at_smd_tie(term_typ* from, term_typ* to, int layer) {
  wire_typ* w = irtu_create_wire(from, to, nullptr, true, 0);
  if (!w) return nullptr;
  shape_typ* stub =
      irtu_CreateShape(from->x, from->y, from->x, from->y, layer_default_wire_width(layer), true, layer, DIR_NONE, 0);
  irtu_set_wire_first_shape(w, stub);
  w->layer = static_cast<uint8_t>(layer);
  w->width = stub ? stub->diameter : 0;
  w->attributes |= wire_attr::kViaAtSmd;
  return w;
}

}  // namespace

int hook_via_at_smd(net_typ* net, ZoneIndex* index) {
  if (!net) return 0;
  // Stand-in until the database keeps the island-free net flag: every net
  // is tied island by island.
  int islands = number_wire_islands(net);
  if (islands <= 1) return 0;
  if (!index) index = route_zone_index();
  std::vector<term_typ*> vias;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia() && !(t->ttype & term_type::kConductor)) vias.push_back(t);
  int made = 0;
  for (term_typ* via : vias) {
    for (shape_typ* s = via->shape; s; s = s->next) {
      if (s->zlo == 0) continue;
      // One tie per island the shape touches: to the copper of the largest
      // box, so that the stub stands on the terminal's main piece.
      struct candidate {
        term_typ* owner;
        shape_typ* copper;
        double area;
      };
      std::vector<candidate> best;
      ZoneSearch* z = zone_search_begin(s->xlo - 1, s->ylo - 1, s->xhi + 1, s->yhi + 1, s->zlo, s->zhi, 0, OBJ_TERM,
                                        false, index);
      while (shape_typ* o = zone_search_next(z)) {
        term_typ* owner = o->objKind() == OBJ_TERM ? o->term() : nullptr;
        if (!owner || owner == via || o->isDeleted() || !chip_tie_owner(net, owner)) continue;
        if (owner->subnet == via->subnet || !shapes_touch(s, o, false)) continue;
        const double area = static_cast<double>(o->xhi - o->xlo) * static_cast<double>(o->yhi - o->ylo);
        auto it = std::find_if(best.begin(), best.end(),
                               [&](const candidate& c) { return c.owner->subnet == owner->subnet; });
        if (it == best.end())
          best.push_back({owner, o, area});
        else if (area > it->area)
          *it = {owner, o, area};
      }
      z->release();
      for (const candidate& c : best) {
        // An earlier tie of this via may have joined the island already.
        if (c.owner->subnet == via->subnet) continue;
        // The stub stands at the via on the higher of the via's low layer
        // and the touched copper's layer.
        wire_typ* w = add_via_at_smd_tie(via, c.owner, std::max<int>(via->zlo, c.copper->zlo));
        if (!w) continue;
        if (pseudo_pin_flagged(via)) w->path_marks |= kPseudoPathMark;
        ++made;
        const bool via_lower = via->subnet < c.owner->subnet;
        renumber_island(net, via_lower ? c.owner : via, via_lower ? via->subnet : c.owner->subnet);
        if (--islands <= 1) return made;
      }
    }
  }
  return made;
}

int via_at_smd_hook(net_typ* net, ZoneIndex* index) {
  if (!net) return 0;
  if (is_ic_mode()) return hook_via_at_smd(net, index);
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
      if (add_via_at_smd_tie(pad, via, std::max(via->zlo, pad->zlo))) ++made;
    }
  }
  return made;
}
