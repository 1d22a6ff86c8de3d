#include "database/power_islands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/breakup.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/islands.h"
#include "database/verify_nets.h"

namespace {
constexpr uint32_t kSilenceRedundancy = 1u << 27;  // of the net's second flag word
constexpr uint8_t kPlaneConnected = 1u << 6;  // of the contact byte

bool touches_plane(const term_typ* t) {
  switch (t->node()) {
    case METAL:
    case AREA: return (t->flags2 & breakup_term::kReachesPlane) != 0 || (t->contact & kPlaneConnected) != 0;
    case PIN:
    case SMD:
    case VIA: return (t->contact & kPlaneConnected) != 0;
    default: return false;
  }
}
bool live_link(const wire_typ* w) { return w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED; }

bool loop_anchor(const wire_typ* w) {
  return w->state() != WIRE_DELETED && w->termFrom() && w->termFrom() == w->termTo() && w->isUnrouted();
}

// The net's vias that stand on an area its wiring draws, each with that
// area: the editor sees one copper there, as the designer's stitching via
// ties its area to the plane, though no wire runs between them.
std::vector<std::pair<term_typ*, term_typ*>> vias_on_wiring_areas(net_typ* net) {
  std::vector<term_typ*> vias, areas;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->isVia()) vias.push_back(t);
    else if (t->node() == METAL && (t->flags2 & term_flags2::kWireTerm) && !is_plane_copper(t)) areas.push_back(t);
  }
  std::vector<std::pair<term_typ*, term_typ*>> out;
  for (term_typ* a : areas) {
    // The area's box, so that most vias are passed over without a test.
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (const shape_typ* s = a->shape; s; s = s->next)
      xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    for (term_typ* v : vias) {
      bool near = false;
      for (const shape_typ* s = v->shape; s && !near; s = s->next)
        near = s->xhi + 1 >= xlo && s->xlo - 1 <= xhi && s->yhi + 1 >= ylo && s->ylo - 1 <= yhi;
      if (near && via_on_wiring_area(a, v)) out.emplace_back(v, a);
    }
  }
  return out;
}

// Floods t's island number over the net's wires and over the vias that
// stand on its wiring areas, and on from what they reach.
void flood_island_with_areas(term_typ* t, const std::vector<std::pair<term_typ*, term_typ*>>& standing) {
  flood_mark_island(t);
  for (bool grew = !standing.empty(); grew;) {
    grew = false;
    for (const auto& [via, area] : standing) {
      if (via->subnet == area->subnet || (via->subnet != t->subnet && area->subnet != t->subnet)) continue;
      term_typ* joined = via->subnet == t->subnet ? area : via;
      joined->subnet = t->subnet;
      flood_mark_island(joined);
      grew = true;
    }
  }
}

int find_root(std::vector<size_t>& parent, size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return static_cast<int>(i);
}

// A net whose plane copper is all pours, or copper drawn on plane layers,
// joins its terminals through each plane only within one refilled piece; the islands follow that copper and
// the net's wires.  Island 1 holds the pour piece that reaches the most
// terminals; the others follow in terminal order.
int number_pour_net_islands(net_typ* net, const std::vector<term_typ*>& pours, bool anchors_reach_plane,
                            bool report_redundant) {
  std::vector<term_typ*> terms;
  std::unordered_map<const term_typ*, size_t> index;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    index.emplace(t, terms.size());
    terms.push_back(t);
  }
  if (terms.empty()) return 0;
  std::vector<size_t> parent(terms.size());
  std::iota(parent.begin(), parent.end(), size_t{0});
  auto join = [&](size_t a, size_t b) { parent[static_cast<size_t>(find_root(parent, a))] = static_cast<size_t>(find_root(parent, b)); };
  // Each pour stands with its piece that reaches the most terminals.
  size_t main_pour = index[pours.front()];
  size_t main_size = 0;
  for (term_typ* p : pours) {
    const pour_joins j = refill_pour_term(p);
    std::unordered_map<int, size_t> first, size;
    int biggest = -1;
    for (size_t i = 0; i < j.terms.size(); ++i) {
      const int g = j.group[i];
      if (g < 0) continue;
      auto it = index.find(j.terms[i]);
      if (it == index.end()) continue;
      if (!first.count(g)) first[g] = it->second;
      else join(it->second, first[g]);
      // Another pour met counts for joining, not for the size.
      size[g] += is_plane_copper(j.terms[i]) ? 0 : 1;
      if (biggest < 0 || size[g] > size[biggest]) biggest = g;
    }
    // A plane whose refill reaches no terminal joins only what wires bring
    // to it: copper on another layer, or cut off from the main pour, is no
    // part of it until a route joins them.
    if (biggest < 0) continue;
    join(index[p], first[biggest]);
    if (size[biggest] > main_size) main_size = size[biggest], main_pour = index[p];
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    w->kind &= ~wire_flags::kRedundant;
    // An open connection is a join still to be routed, not copper; a bridge
    // between touching pads, or the join of pins that are one, joins.
    const bool joins = !w->isUnrouted() || (w->kind & wire_flags::kBridged) || w->joinType() != JOIN_NONE;
    if (!live_link(w) || !joins || !w->termFrom() || !w->termTo() || w->termFrom() == w->termTo()) continue;
    // A routed wire that ends in a pour meets the piece its copper lies in,
    // which the refill told already; the pour's name for its end stands for
    // the pour's largest piece, not for the piece the wire reaches.
    if (!w->isUnrouted() && (is_plane_copper(w->termFrom()) || is_plane_copper(w->termTo()))) continue;
    auto a = index.find(w->termFrom()), b = index.find(w->termTo());
    if (a != index.end() && b != index.end()) join(a->second, b->second);
  }
  // Copper that touches joins as the user's editor sees it: a via laid over
  // a wire of the net joins it, as the islands of a signal net count it.
  const copper_groups copper = group_net_copper(net, true);
  for (size_t i = 0; i < copper.terms.size() && i < terms.size(); ++i) {
    const auto root = static_cast<size_t>(copper.group[i]);
    if (root != i && root < terms.size() && !is_plane_copper(terms[i])) join(i, root);
  }
  for (const auto& [via, area] : vias_on_wiring_areas(net)) join(index[via], index[area]);
  // When the pour whose refill reaches the most terminals reaches none, the
  // pour that wires join to the most terminals stands as the main one.
  if (main_size == 0) {
    std::unordered_map<int, size_t> held;
    for (size_t i = 0; i < terms.size(); ++i)
      if (!is_plane_copper(terms[i])) ++held[find_root(parent, i)];
    size_t most = 0;
    for (term_typ* p : pours) {
      const size_t n = held[find_root(parent, index[p])];
      if (n > most) most = n, main_pour = index[p];
    }
  }
  // An unrouted anchor stands for its terminal's way to the pour.
  if (anchors_reach_plane)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!loop_anchor(w)) continue;
      auto a = index.find(w->termFrom());
      if (a == index.end()) continue;
      if (find_root(parent, a->second) != find_root(parent, main_pour)) join(a->second, main_pour);
      else if (report_redundant && !(net->flags2 & kSilenceRedundancy)) report_redundant_power_anchor(net, w);
    }
  std::unordered_map<int, int> number;
  number[find_root(parent, main_pour)] = 1;
  int n = 1;
  for (size_t i = 0; i < terms.size(); ++i) {
    // A pour stands in no island: its copper is the pieces its terminals
    // reach, and a route that joins two pieces must reach the far piece's
    // terminals, not the pour's outline.
    if (is_plane_copper(terms[i])) {
      terms[i]->subnet = 0;
      continue;
    }
    const int root = find_root(parent, i);
    auto it = number.find(root);
    if (it == number.end()) it = number.emplace(root, ++n).first;
    terms[i]->subnet = it->second;
    // Copper cut off from island 1's pour reaches no plane: its terminals
    // are joined to island 1 by connections of their own.
    if (it->second != 1) terms[i]->contact &= ~kPlaneConnected;
  }
  return n;
}

}  // namespace

int number_power_net_islands(net_typ* net, bool anchors_reach_plane, bool report_redundant) {
  if (!net) return 0;
  net->rebuildTermLinks();
  // Copper the net draws on a plane layer is refilled as a pour is: the
  // pads of other nets that pass through it may cut it in pieces, and only
  // the piece that reaches the most terminals stands for the plane.
  std::vector<term_typ*> refilled = pour_only_planes(net);
  if (refilled.empty()) refilled = plane_layer_planes(net);
  else
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (drawn_on_plane_layer(t)) refilled.push_back(t);
  if (!refilled.empty()) return number_pour_net_islands(net, refilled, anchors_reach_plane, report_redundant);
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
  const auto standing = vias_on_wiring_areas(net);
  for (term_typ* t : on_plane) flood_island_with_areas(t, standing);
  // Island 1 is the planes' island even when nothing reaches them.
  if (!net->first_term) return 0;
  int n = 1;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet != -1) continue;
    t->subnet = ++n;
    flood_island_with_areas(t, standing);
  }
  return n;
}
