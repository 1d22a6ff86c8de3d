#include "undo/power_islands.h"

#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/islands.h"
#include "undo/verify_nets.h"

namespace {
constexpr uint32_t kSilenceRedundancy = 1u << 27;  // of the net's second flag word
constexpr uint8_t kPlaneConnected = 1u << 6;  // of the contact byte
constexpr uint32_t kReachesPlane = 1u << 26;  // of the second flag word

bool touches_plane(const term_typ* t) {
  switch (t->node()) {
    case METAL:
    case AREA: return (t->flags2 & kReachesPlane) != 0 || (t->contact & kPlaneConnected) != 0;
    case PIN:
    case SMD:
    case VIA: return (t->contact & kPlaneConnected) != 0;
    default: return false;
  }
}
}  // namespace

int number_power_net_islands(net_typ* net, bool anchors_reach_plane, bool report_redundant) {
  if (!net) return 0;
  net->rebuildTermLinks();
  std::vector<term_typ*> on_plane;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    t->subnet = touches_plane(t) ? 1 : -1;
    if (t->subnet == 1) on_plane.push_back(t);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    w->kind &= ~wire_flags::kRedundant;
    // An unrouted loop wire is a power anchor: its terminal counts as on the plane.
    if (!anchors_reach_plane || !w->termFrom() || w->termFrom() != w->termTo() || !w->isUnrouted()) continue;
    if (w->termFrom()->subnet != 1) {
      w->termFrom()->subnet = 1;
      on_plane.push_back(w->termFrom());
    } else if (report_redundant && !(net->flags2 & kSilenceRedundancy)) {
      report_redundant_power_anchor(net, w);
    }
  }
  for (term_typ* t : on_plane) flood_mark_island(t);
  // Island 1 is the planes' island even when nothing reaches them.
  if (!net->first_term) return 0;
  int n = 1;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet != -1) continue;
    t->subnet = ++n;
    flood_mark_island(t);
  }
  return n;
}
