#include "database/power.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "database/shapes/shape_clearance.h"
#include "geometry/clearance_tests.h"
#include "database/breakup.h"
#include "database/cliques.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "database/power_sources.h"
#include "database/pour_copper.h"
#include "geometry/shape.h"
#include "database/routing/stub_wire.h"
#include "database/routing/islands.h"
#include "database/routing/net_wiring.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/power_islands.h"
#include "database/power_terms.h"
#include "database/undo_hooks.h"

namespace {

bool plane_connected(const term_typ* t) { return (t->contact & power_contact::kPlaneConnected) != 0; }
bool reaches_plane(const term_typ* t) { return (t->flags2 & breakup_term::kReachesPlane) != 0; }
bool is_anchor(const wire_typ* w) {
  return w && w->state() != WIRE_DELETED && w->isUnrouted() && w->termFrom() && w->termFrom() == w->termTo();
}

bool layer_carries(const layer_typ* layer, const net_typ* net) { return layer && net_in_list(layer->nets, net); }

std::vector<net_typ*>& split_list() {
  static auto* v = new std::vector<net_typ*>;
  return *v;
}

// Region shapes of the plane positions lo .. hi (a shape without a layer
// lies on its region's plane), outline paths left out.
template <typename Fn>
void for_region_shapes(const net_typ* net, int lo, int hi, Fn fn) {
  for (power_region* r = pwr_source_list(net); r; r = r->next)
    for (shape_typ* s = r->shapes; s; s = s->next) {
      if (s->pathOutline()) continue;
      const int layer = s->zlo ? s->zlo : r->plane_position;
      if (layer < lo || layer > hi) continue;
      fn(s, layer);
    }
}

// Unlinks the wire from the net's list and frees it.
void drop_wire(net_typ* net, wire_typ* w) {
  unlink_wire_from_net(w);
  if (w->state() != WIRE_DELETED) w->setType(WIRE_DELETED);
  w->setTerms(nullptr, nullptr, false);
  remove_wire_from_guide_for_net(net, w);
  release_owned_shape(w, true);
  destroy_wire(0, w);
}

// A live unrouted loop connection (an anchor) ends on the terminal.
bool has_live_anchor(term_typ* t) {
  for (link_typ* l = t ? t->rebuildLinks() : nullptr; l; l = l->next)
    if (is_anchor(static_cast<wire_typ*>(l->item))) return true;
  return false;
}

// A terminal a connection may end on: copper of its own, not a plane.
bool joinable(const term_typ* t) { return !is_plane_copper(t) && t->node() != XYZ; }

// A terminal of an island that may take the island's anchor.
bool may_take_anchor(term_typ* t) {
  return !plane_connected(t) && !is_plane_copper(t) &&
         !(t->flags2 & (breakup_term::kAnchorExcluded | breakup_term::kTreeExcluded)) && !has_live_anchor(t);
}

// The terminal of r's island that takes the island's anchor.  A junction
// point of a stripe has no copper of its own for the anchor's ends, and an
// anchor on a fixed terminal is fixed at both its ends, which the route
// passes pass over: either would stand unrouted for good, though a way to
// the plane from another pad of the island would join it.  The first pin or
// via of the island in list order that is not fixed takes it instead, else
// the first pin or via for a junction point, else r itself.
term_typ* island_anchor_term(net_typ* net, term_typ* r) {
  if (r->subnet < 2 || (r->node() != XYZ && !r->fixed())) return r;
  term_typ* fixed_copper = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet != r->subnet || !(t->isPinOrSmd() || t->isVia()) || !may_take_anchor(t)) continue;
    if (!t->fixed()) return t;
    if (!fixed_copper) fixed_copper = t;
  }
  return r->node() == XYZ && fixed_copper ? fixed_copper : r;
}

// An open connection of a net of pours whose ends copper has joined since
// is no longer wanted: it would stand as an unrouted connection.
void drop_settled_pour_joins(net_typ* net) {
  std::vector<wire_typ*> settled;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->fixed() && pour_join_settled(w)) settled.push_back(w);
  for (wire_typ* w : settled) drop_wire(net, w);
}

// The islands of a net whose planes are all pours are joined by
// connections from terminal to terminal, each island to the nearest
// terminal of island 1, which the router routes with wires and vias: a
// pour is copper around a piece's own terminals, no plane to escape to, and
// the router bridges a piece only to the island that reaches the planes.
// An open connection kept from an earlier breakup still counts, unless the
// islands it joins are joined already: copper routed since may have merged
// the islands two earlier connections bridged, and the second would stand
// as an unrouted connection that no copper is missing for.  Returns, per
// island, whether it is joined so.
// With `only`, the islands it leaves out are no business of this: their
// anchors escape them to the plane.
std::vector<uint8_t> join_pour_pieces(net_typ* net, int islands, const std::vector<uint8_t>* only = nullptr) {
  const auto at = [](int island) { return static_cast<size_t>(island); };
  std::vector<uint8_t> joined(at(islands) + 1, 0);
  joined[1] = 1;
  auto wanted = [&](int island) { return !only || (at(island) < only->size() && (*only)[at(island)]); };
  // When no refilled piece of any pour reaches a terminal, island 1 is the
  // pour alone, with nothing a connection could end on: the islands are
  // joined to each other instead, the first that holds a terminal standing
  // for island 1, as the user's editor counts one join fewer than islands.
  int root = 1;
  auto holds_joinable = [&](int island) {
    for (const term_typ* t = net->first_term; t; t = t->pterm)
      if (t->subnet == island && joinable(t)) return true;
    return false;
  };
  if (!holds_joinable(1))
    for (int k = 2; k <= islands; ++k)
      if (wanted(k) && holds_joinable(k)) {
        root = k;
        joined[at(k)] = 1;
        break;
      }
  auto island_of = [&](const term_typ* t) { return t && t->subnet >= 1 && t->subnet <= islands ? t->subnet : 0; };
  auto open_join = [](const wire_typ* w) {
    return w->state() != WIRE_DELETED && w->isOpenConnection() && w->termFrom() != w->termTo();
  };
  // Open connections already made join their islands, as often as they chain.
  std::vector<const wire_typ*> used;
  for (bool grew = true; grew;) {
    grew = false;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!open_join(w)) continue;
      const int a = island_of(w->termFrom()), b = island_of(w->termTo());
      if (!a || !b || joined[at(a)] == joined[at(b)]) continue;
      joined[at(a)] = joined[at(b)] = 1;
      used.push_back(w);
      grew = true;
    }
  }
  std::vector<wire_typ*> redundant;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!open_join(w) || w->fixed() || std::find(used.begin(), used.end(), w) != used.end()) continue;
    const int a = island_of(w->termFrom()), b = island_of(w->termTo());
    if (a && b && joined[at(a)] && joined[at(b)]) redundant.push_back(w);
  }
  for (wire_typ* w : redundant) drop_wire(net, w);
  for (int k = 2; k <= islands; ++k) {
    if (joined[at(k)] || !wanted(k)) continue;
    term_typ *from = nullptr, *to = nullptr;
    int64_t least = 0;
    for (term_typ* a = net->first_term; a; a = a->pterm) {
      if (a->subnet != k || !joinable(a)) continue;
      for (term_typ* b = net->first_term; b; b = b->pterm) {
        if (b->subnet != root || !joinable(b)) continue;
        const int64_t d = manhattan_distance(a, b);
        if (!from || d < least) least = d, from = a, to = b;
      }
    }
    if (!from) continue;
    wire_typ* w = add_wire(from, to, 0, 0, net, nullptr, nullptr, true);
    if (!w) continue;
    if (net->flags & net_flags::kSelected) w->setSelectedMark(true);
    joined[at(k)] = 1;
  }
  return joined;
}

}  // namespace

// ---------------------------------------------------------------------------
// The power breakup

void breakup_power_net(net_typ* net) {
  if (!net) return;
  if (!net->isPower()) {
    report_unexpected_condition("zor_power", __LINE__, "pnet->powerNet() == 0");
    return;
  }
  power_record_of(net, true);
  // Which terminals the planes reach decides the islands.
  for (term_typ* t = net->first_term; t; t = t->pterm) power_term_on_plane(t);
  std::vector<wire_typ*> anchors;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (is_anchor(w) && !w->fixed()) anchors.push_back(w);
  for (wire_typ* w : anchors) drop_wire(net, w);
  prune_net_wires(net);
  net->rebuildTermLinks();
  int islands = number_power_net_islands(net);
  // The terminals of the island that stands for a missing plane: what the
  // other islands' anchors are routed to.
  std::vector<term_typ*> standing_copper;
  // A net with no plane at all (an IC supply fed by its own stripes) has
  // none for its islands to reach: its representative's island stands for
  // the plane, so only the other islands are owed a join and copper that is
  // already whole owes nothing.  The nets whose pins are each fanned on
  // their own keep an anchor on every pin: their escape is all they need.
  if (islands > 1 && !is_unused_pins_net_name(net->name) && !is_single_pin_nets_name(net->name)) {
    bool island_one = false, plane_copper = false;
    for (term_typ* t = net->first_term; t && !island_one; t = t->pterm) {
      island_one = t->subnet == 1;
      plane_copper = plane_copper || is_plane_copper(t);
    }
    build_power_net_record(net);
    term_typ* standing = power_net_has_no_plane_terms(net) ? power_net_representative(net) : nullptr;
    // A via or junction point alone stands for nothing: its anchor is what
    // keeps a lone via of the net's wiring, so a pin of the net stands.
    if (standing && !standing->isMetalPinOrSmd()) {
      standing = nullptr;
      for (term_typ* t = net->first_term; t && !standing; t = t->pterm)
        if (t->isMetalPinOrSmd()) standing = t;
    }
    if (!island_one && !plane_copper && standing && standing->subnet > 1) {
      renumber_island(net, standing, 1);
      --islands;
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if (t->subnet == 1 && joinable(t)) standing_copper.push_back(t);
    }
  }
  std::vector<uint8_t> joined;
  if (!pour_only_planes(net).empty()) {
    drop_settled_pour_joins(net);
    if (islands > 1) joined = join_pour_pieces(net, islands);
  } else if (const std::vector<term_typ*> sheets = plane_layer_planes(net); !sheets.empty()) {
    // A piece of a plane layer's copper cut off from island 1's is a plane
    // no more: a via already on it escapes nowhere, so its island is joined
    // to island 1 from terminal to terminal.  An island that no piece
    // reaches keeps its anchor: a via to the plane is all it needs.
    drop_settled_pour_joins(net);
    if (islands > 1) {
      std::vector<uint8_t> cut(static_cast<size_t>(islands) + 1, 0);
      for (const term_typ* p : sheets) {
        const pour_joins j = refill_pour_term(p);
        for (size_t i = 0; i < j.terms.size(); ++i) {
          const int k = j.terms[i]->subnet;
          if (j.group[i] >= 0 && k >= 2 && k <= islands) cut[static_cast<size_t>(k)] = 1;
        }
      }
      if (std::find(cut.begin(), cut.end(), 1) != cut.end()) joined = join_pour_pieces(net, islands, &cut);
    }
  }
  if (islands > 1) {
    std::vector<term_typ*> on_plane;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->subnet == 1 && plane_connected(t)) on_plane.push_back(t);
    std::reverse(on_plane.begin(), on_plane.end());
    const bool weak_joins = (net->flags2 & net_flags::kWeakJoins) != 0;
    for (term_typ* next = net->first_term; next; next = next->pterm) {
      term_typ* r = next;
      if (r->subnet == 1 || plane_connected(r) || is_plane_copper(r)) continue;
      if (r->subnet >= 1 && static_cast<size_t>(r->subnet) < joined.size() && joined[static_cast<size_t>(r->subnet)]) continue;
      if (r->flags2 & (breakup_term::kAnchorExcluded | breakup_term::kTreeExcluded)) continue;
      if (has_live_anchor(r)) continue;
      r = island_anchor_term(net, r);
      wire_typ* anchor = add_wire(r, r, 0, 0, net, nullptr, nullptr, true);
      if (!anchor) continue;
      if (net->flags & net_flags::kSelected) anchor->setSelectedMark(true);
      for (link_typ* l = r->rebuildLinks(); l; l = l->next)
        if (static_cast<wire_typ*>(l->item)->shieldKind() == ShieldLoop) {
          anchor->setShieldKind(StubWire);
          break;
        }
      r->subnet = 1;
      flood_mark_island(r);
      if (weak_joins)
        for (link_typ* l = term_lookup_key(r, kCliqueKeyWeak); l; l = l->next)
          static_cast<term_typ*>(l->item)->subnet = r->subnet;
      const auto* cached = static_cast<const term_typ*>(r->near());
      if (cached && plane_connected(cached)) continue;
      term_typ* nearest = nullptr;
      int64_t least = 0;
      for (term_typ* p : on_plane) {
        if (p->node() == VIA) {
          if (p->x == r->x && p->y == r->y && layer_ranges_overlap(p, r) && anchor->termTo() == r) {
            anchor->setTermTo(p, true);
            add_stub_wire_at_term(anchor, std::max(p->zlo, r->zlo));
          }
          continue;
        }
        if (!reaches_plane(p) && (is_ic_mode() || !plane_connected(p))) continue;
        const int64_t d = manhattan_distance(r, p);
        if (!nearest || d < least) least = d, nearest = p;
      }
      // Without a plane the island that stands for it is the anchor's goal:
      // its nearest terminal there steers the search to that copper.
      for (term_typ* p : standing_copper) {
        const int64_t d = manhattan_distance(r, p);
        if (!nearest || d < least) least = d, nearest = p;
      }
      if (nearest)
        if (void** slot = r->nearSlot(true)) *slot = nearest;
    }
  }
  net->rebuildTermLinks();
  net->flags |= breakup_flags::kBrokenUp;
}

// ---------------------------------------------------------------------------
// Terminals on planes

int power_term_plane_layers(net_typ* net, term_typ* t, int* out_low, int* out_high) {
  int lo = 0, hi = 0;
  auto give = [&](int result) {
    if (out_low) *out_low = lo;
    if (out_high) *out_high = hi;
    return result;
  };
  if (!t || t->zlo == 0) return give(0);
  if (t->zlo == 1 && t->zhi == design_layer_count) {
    lo = 1, hi = plane_layer_count;
    for (int p = 1; p <= plane_layer_count; ++p)
      if (layer_carries(plane_layer(p), net)) return give(p);
    return give(-1);
  }
  // The planes between the terminal's routing layers.
  int first = 0, last = 0;
  for (int p = 1; p <= plane_layer_count; ++p) {
    const layer_typ* l = plane_layer(p);
    if (!l || l->plane_below_layer < t->zlo || l->plane_below_layer >= t->zhi) continue;
    if (!first) first = p;
    last = p;
  }
  if (first) {
    lo = first, hi = last;
    for (int p = first; p <= last; ++p)
      if (layer_carries(plane_layer(p), net)) return give(p);
  }
  // The padstack's own plane shapes decide for pins and vias.
  if ((t->node() == PIN || t->node() == VIA || t->node() == SMD) && t->p_pads) {
    for (const shape_typ* s = t->p_pads->shapes; s; s = s->next)
      for (int p = 1; p <= plane_layer_count; ++p) {
        const int index = design_layer_count + p;
        const layer_typ* l = plane_layer(p);
        if (!l || s->zlo > index || s->zhi < index || !layer_carries(l, net)) continue;
        lo = hi = p;
        return give(p);
      }
  }
  return give(0);
}

bool power_net_without_plane(net_typ* net) {
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (term_route_bit(t, term_route_bits::kPlaneConnection)) return false;
    if (t->node() != METAL) continue;
    int lo = 0, hi = 0;
    if (t->zlo == 0 || power_term_plane_layers(net, t, &lo, &hi) > 0) return false;
  }
  return true;
}

bool net_draws_plane_on(const net_typ* net, int plane) {
  for (const term_typ* p = net ? net->first_term : nullptr; p; p = p->pterm)
    if (is_plane_copper(p) && p->shape && p->shape->zlo == 0 && p->plane_position == plane) return true;
  return false;
}

int whole_plane_layer(const net_typ* net, int lo, int hi) {
  // Copper drawn on a plane layer is the net's plane there, not the whole
  // layer: whether it reaches the terminal was asked of the copper itself.
  for (int p = lo; p >= 1 && p <= hi; ++p)
    if (layer_carries(plane_layer(p), net) && !net_draws_plane_on(net, p)) return p;
  return 0;
}

bool power_term_on_plane(term_typ* t) {
  if (!t) return false;
  t->contact &= ~power_contact::kPlaneConnected;
  net_typ* net = t->net();
  if (!net || !net->isPower()) return false;
  if (is_plane_copper(t)) {
    // A net's pours are no plane its terminals reach as one: a route joins
    // their refilled pieces terminal to terminal, never to the outline.
    if (is_pour(t) && !pour_only_planes(net).empty()) return false;
    t->contact |= power_contact::kPlaneConnected;
    return true;
  }
  if (plane_layer_count == 0) {
    const power_record* record = power_record_of(net, true);
    if (!record->plane_by_shapes && find_plane_shape_under_term(t)) {
      t->contact |= power_contact::kPlaneConnected;
      return true;
    }
    return false;
  }
  if (t->contact & power_contact::kNoPlane) return false;
  // A pour on a routing layer joins what its copper reaches, planes or not.
  if (find_plane_shape_under_term(t)) {
    t->contact |= power_contact::kPlaneConnected;
    return true;
  }
  int lo = 0, hi = 0;
  int plane = power_term_plane_layers(net, t, &lo, &hi);
  if (plane > 0 && net_draws_plane_on(net, plane)) plane = whole_plane_layer(net, lo, hi);
  if (net->flags & power_net_flags::kSplitPlane) {
    bool found = false;
    int found_layer = 0;
    for_region_shapes(net, lo, hi, [&](const shape_typ* s, int layer) {
      if (!found && s->contains(t->x, t->y)) found = true, found_layer = layer;
    });
    if (!found) return false;
    t->contact |= power_contact::kPlaneConnected;
    t->plane_position = static_cast<uint8_t>(found_layer);
    return true;
  }
  if (plane > 0) {
    t->contact |= power_contact::kPlaneConnected;
    t->plane_position = static_cast<uint8_t>(plane);
    return true;
  }
  if (plane == -1 && !(net->flags & power_net_flags::kSpanningNotOnPlane)) {
    t->contact |= power_contact::kPlaneConnected;
    return true;
  }
  return false;
}

bool is_plane_copper(const term_typ* t) {
  return t && t->node() == METAL && (t->contact & power_contact::kPlaneCopper) != 0;
}

const shape_typ* plane_copper_reaches_term(const term_typ* plane, const term_typ* t) {
  if (!is_plane_copper(plane) || !t) return nullptr;
  if (plane == t) return plane->shape;
  // A plane layer lies between two routing layers: its copper, which has no
  // routing layer of its own, reaches only a terminal that passes through it
  // (a through pin or via), never a pad on one side.
  if (plane->shape && plane->shape->zlo == 0) {
    if (t->zlo == 0 || t->zlo >= t->zhi) return nullptr;
    if (const layer_typ* l = plane->plane_position ? plane_layer(plane->plane_position) : nullptr)
      if (t->zlo > l->plane_below_layer || t->zhi <= l->plane_below_layer) return nullptr;
  }
  return chain_copper_meets_term(plane->shape, t);
}

const shape_typ* chain_copper_meets_term(const shape_typ* chain, const term_typ* term) {
  if (!term) return nullptr;
  auto low = [](const shape_typ* s) { return s->zlo ? int{s->zlo} : 1; };
  auto high = [](const shape_typ* s) { return s->zlo ? int{s->zhi} : design_layer_count; };
  const int32_t saved = check_clearance();
  const shape_typ* met = nullptr;
  for (const shape_typ* c = chain; c && !met; c = c->next) {
    if (c->isDeleted()) continue;
    for (const shape_typ* s = term->shape; s && !met; s = s->next) {
      if (s == c || s->isDeleted() || low(s) > high(c) || low(c) > high(s)) continue;
      // Within one unit: copper that only touches counts as met.
      if (shapes_within_clearance(s, c, 1)) met = c;
    }
  }
  set_check_clearance(saved);
  return met;
}

const shape_typ* net_plane_copper_reaches_term(const net_typ* net, const term_typ* t) {
  if (!net || !t) return nullptr;
  for (const term_typ* p = net->first_term; p; p = p->pterm)
    if (p != t)
      if (const shape_typ* s = plane_copper_reaches_term(p, t)) return s;
  return nullptr;
}

shape_typ* find_plane_shape_under_term(term_typ* t) {
  if (!t || !t->net()) return nullptr;
  const net_typ* net = t->net();
  if (const shape_typ* s = net_plane_copper_reaches_term(net, t)) return const_cast<shape_typ*>(s);
  if (!route_zone_index()->built()) return nullptr;
  // Other terminals that reach the plane join by their copper as a plane does.
  for (const shape_typ* own = t->shape; own; own = own->next) {
    const int lo = own->zlo ? own->zlo : 1;
    const int hi = own->zlo ? own->zhi : design_layer_count;
    ZoneSearch* z = zone_search_begin(own->xlo, own->ylo, own->xhi, own->yhi, lo, hi, 2, OBJ_TERM, false,
                                      route_zone_index());
    const shape_typ* found = nullptr;
    while (shape_typ* s = zone_search_next(z)) {
      if (s->objKind() != OBJ_TERM || !s->p_object || s->term() == t) continue;
      const term_typ* o = s->term();
      if (o->net() != net || !reaches_plane(o)) continue;
      if (s->zlo <= own->zhi && own->zlo <= s->zhi && s->meets(*own) && (found = chain_copper_meets_term(o->shape, t)))
        break;
    }
    z->release();
    if (found) return const_cast<shape_typ*>(found);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Split planes

void add_split_power_plane(net_typ* net) {
  if (!net) return;
  split_list().push_back(net);
  if (net->flags & power_net_flags::kSplitPlane) return;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!reaches_plane(t)) continue;
    net->flags |= power_net_flags::kSplitPlane;
    if (!is_ic_mode()) emit_message("splitPowerPlane", net_name(net));
    return;
  }
}

void split_power_planes() {
  split_list().clear();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->isPower()) add_split_power_plane(n);
}

int split_power_plane_count() { return static_cast<int>(split_list().size()); }
net_typ* split_power_plane_net(int index) {
  return index >= 0 && index < split_power_plane_count() ? split_list()[static_cast<size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------------------
// Fitting boxes into the plane regions

bool choose_power_source(power_source_box* box, int32_t clearance, term_typ* t) {
  net_typ* net = t ? t->net() : nullptr;
  if (!box || !net) return false;
  int lo = 0, hi = 0;
  const int plane = power_term_plane_layers(net, t, &lo, &hi);
  if (!(net->flags & power_net_flags::kSplitPlane)) return plane != 0;
  if (plane_layer_count == 0) return false;
  if (!pwr_source_list(net)) {
    report_unexpected_condition("zor_power", __LINE__, "pwr_source_list == NULL");
    return false;
  }
  const int64_t c = clearance;
  bool found = false;
  int64_t best = 0;
  int64_t bx[4] = {0, 0, 0, 0};
  bool best_penalised = false;
  for_region_shapes(net, lo, hi, [&](const shape_typ* s, int) {
    if (found && best == 0) return;
    if (s->xhi < box->xlo || s->xlo > box->xhi || s->yhi < box->ylo || s->ylo > box->yhi) return;
    int64_t ix[4];
    int64_t penalty = 0;
    auto intersect = [&](int64_t shrink) {
      ix[0] = std::max<int64_t>(box->xlo, s->xlo + shrink), ix[1] = std::max<int64_t>(box->ylo, s->ylo + shrink);
      ix[2] = std::min<int64_t>(box->xhi, s->xhi - shrink), ix[3] = std::min<int64_t>(box->yhi, s->yhi - shrink);
      return ix[0] <= ix[2] && ix[1] <= ix[3];
    };
    if (!intersect(2 * c)) {
      if (!intersect(0)) return;
      penalty = 8 * c;
    }
    const int64_t px = std::clamp<int64_t>(box->x, ix[0], ix[2]);
    const int64_t py = std::clamp<int64_t>(box->y, ix[1], ix[3]);
    const int64_t cost = std::llabs(px - box->x) + std::llabs(py - box->y) + penalty;
    if (!found || cost <= best) {
      found = true, best = cost, best_penalised = penalty != 0;
      std::copy(ix, ix + 4, bx);
    }
  });
  if (!found) return false;
  box->xlo = static_cast<int32_t>(bx[0]), box->ylo = static_cast<int32_t>(bx[1]);
  box->xhi = static_cast<int32_t>(bx[2]), box->yhi = static_cast<int32_t>(bx[3]);
  if (best_penalised) box->cost += 50;
  return true;
}

// ---------------------------------------------------------------------------
// Nearest plane terminals, anchors and targets

term_typ* nearest_plane_term(term_typ* t) {
  if (!t || !t->net()) return nullptr;
  term_typ* nearest = nullptr;
  int64_t least = 0;
  for (term_typ* p = t->net()->first_term; p; p = p->pterm) {
    if (p == t || !plane_connected(p) || p->node() == VIA || p->node() == XYZ) continue;
    const int64_t d = manhattan_distance(t, p);
    if (!nearest || d <= least) least = d, nearest = p;
  }
  return nearest;
}

void set_nearest_plane_term(term_typ* t) {
  if (!t) return;
  irtu_SetTermPnear(t, nearest_plane_term(t));
}

void verify_power_loops(net_typ* net) {
  if (!net) return;
  net->rebuildTermLinks();
  const int islands = number_power_net_islands(net, false);
  std::vector<uint8_t> anchored(static_cast<size_t>(std::max(islands, 0)) + 2, 0);
  std::vector<wire_typ*> surplus;
  for (wire_typ** p = &net->first_wire; *p;) {
    wire_typ* w = *p;
    if (w->state() == WIRE_DELETED) {
      *p = w->next_in_net;
      w->next_in_net = nullptr;
      if (net->connection_count > 0) --net->connection_count;
      w->setTerms(nullptr, nullptr, false);
      remove_wire_from_guide_for_net(net, w);
      release_owned_shape(w, true);
      destroy_wire(0, w);
      continue;
    }
    if (is_anchor(w) && w->shieldKind() != StubWire) {
      const int island = w->termFrom()->subnet;
      const bool first_here = island >= 1 && island <= islands && !anchored[static_cast<size_t>(island)];
      if (islands >= 2 && first_here) anchored[static_cast<size_t>(island)] = 1;
      else surplus.push_back(w);
    }
    p = &w->next_in_net;
  }
  for (wire_typ* w : surplus) {
    if (trace_output_on)
      out_printf("## verify and remove extra power loop 0x%lx in net %s\n",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)), net_name(net));
    drop_wire(net, w);
  }
  if (islands <= 1) return;
  net->rebuildTermLinks();
  std::vector<int> members(static_cast<size_t>(islands) + 1, 0);
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet >= 1 && t->subnet <= islands) ++members[static_cast<size_t>(t->subnet)];
  int main_island = 1;
  const power_record* record = power_record_of(net, false);
  if (record && record->count_without_plane_island)
    for (int i = 1; i <= islands; ++i)
      if (members[static_cast<size_t>(i)] > members[static_cast<size_t>(main_island)]) main_island = i;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet == main_island || !has_live_anchor(t)) continue;
    t->subnet = main_island;
    flood_mark_island(t);
  }
  if (!trace_output_on) return;
  std::vector<int> apart(static_cast<size_t>(islands) + 1, 0);
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet >= 1 && t->subnet <= islands && t->subnet != main_island) ++apart[static_cast<size_t>(t->subnet)];
  for (int i = 1; i <= islands; ++i) {
    if (!apart[static_cast<size_t>(i)]) continue;
    out_printf("## Should add a self-loop into subnet %d\n", i);
    out_printf("##disconnect island %d disconnect terms %d\n", i, apart[static_cast<size_t>(i)]);
  }
}

bool plane_target_box(term_typ* t, plane_target* out) {
  if (!t || !out || !t->net()) return false;
  const term_typ* from = t->near() ? static_cast<const term_typ*>(t->near()) : t;
  const int64_t x = from->x, y = from->y;
  int64_t best = std::llabs(int64_t{out->x} - x) + std::llabs(int64_t{out->y} - y);
  int64_t left = design_bounds.xlo, right = design_bounds.xhi, low = design_bounds.ylo, high = design_bounds.yhi;
  bool found = false;
  for (power_region* r = pwr_source_list(t->net()); r; r = r->next)
    for (const shape_typ* s = r->shapes; s; s = s->next) {
      if (s->pathOutline()) continue;
      const int64_t px = std::clamp<int64_t>(x, s->xlo, s->xhi), py = std::clamp<int64_t>(y, s->ylo, s->yhi);
      const int64_t d = std::llabs(px - x) + std::llabs(py - y);
      found = true;
      if (d < best) {
        best = d;
        out->x = static_cast<int32_t>(px), out->y = static_cast<int32_t>(py);
      }
      for (int64_t e : {int64_t{s->xlo}, int64_t{s->xhi}}) {
        if (e <= x && e > left) left = e;
        if (e >= x && e < right) right = e;
      }
      for (int64_t e : {int64_t{s->ylo}, int64_t{s->yhi}}) {
        if (e <= y && e > low) low = e;
        if (e >= y && e < high) high = e;
      }
    }
  left = std::min<int64_t>(left, out->x), right = std::max<int64_t>(right, out->x);
  low = std::min<int64_t>(low, out->y), high = std::max<int64_t>(high, out->y);
  out->left = static_cast<int32_t>(left), out->right = static_cast<int32_t>(right);
  out->low = static_cast<int32_t>(low), out->high = static_cast<int32_t>(high);
  return found;
}

int64_t point_box_distance(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x, int32_t y) {
  const int64_t dx = x < xlo ? int64_t{xlo} - x : x > xhi ? int64_t{x} - xhi : 0;
  const int64_t dy = y < ylo ? int64_t{ylo} - y : y > yhi ? int64_t{y} - yhi : 0;
  return dx + dy;
}

term_typ* pick_central_terminal(net_typ* net) {
  if (!net) return nullptr;
  const int32_t cx = static_cast<int32_t>((int64_t{design_bounds.xlo} + design_bounds.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t{design_bounds.ylo} + design_bounds.yhi) / 2);
  term_typ* best = nullptr;
  int64_t best_value = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    int32_t xlo, ylo, xhi, yhi;
    t->bbox(&xlo, &ylo, &xhi, &yhi);
    const int64_t value = (int64_t{xhi} - xlo) + (int64_t{yhi} - ylo) - point_box_distance(xlo, ylo, xhi, yhi, cx, cy);
    if (!best || value > best_value) best_value = value, best = t;
  }
  return best;
}
