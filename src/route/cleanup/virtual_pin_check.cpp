// Keeping a net's virtual pins where its wiring needs them: an unrouted,
// unplaced pin is parked, placed from its neighbours onto the via grid, and
// handed over to a via or junction point of its net that stands in its
// place or within its reach.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "checks/connection_order.h"
#include "database/breakup.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/conn_limits.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/virtual_pin_regions.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/refresh.h"
#include "route/fanout/via_table.h"
#include "route/virtual_pins/virtual_pin_placement.h"
#include "runtime/command_hooks.h"
#include "runtime/links.h"
#include "undo/undo.h"

namespace {

// The simple placement is asked for by the environment, once for the run.
bool simple_virtual_pin_placement() {
  static const bool on = std::getenv("VP_SWITCH") != nullptr;
  return on;
}

// The via a virtual pin becomes when it is routed: the one for every layer,
// else, with more than two layers, the one for the first two.
term_typ* virtual_pin_template_via() {
  term_typ* via = select_via_for_layers(1, design_layer_count);
  if (!via && design_layer_count > 2) via = select_via_for_layers(1, 2);
  return via;
}

bool vpin_declared(const term_typ* t) { return (t->kind_word & term_kind::kVirtualPlaced) != 0; }
// A pin whose place is settled: walked onto its site, or left by the
// settling step with fewer than three wires.
bool vpin_settled(const term_typ* t) { return t->isSoft(); }
bool virtual_junction(const term_typ* t) { return t->isVirtualMember() && t->node() == XYZ; }

std::vector<term_typ*> net_virtual_pins(const net_typ* net) {
  std::vector<term_typ*> pins;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVirtualMember()) pins.push_back(t);
  return pins;
}

std::vector<wire_typ*> vpin_wires(term_typ* t) {
  std::vector<wire_typ*> wires;
  t->rebuildLinks();
  if (t->linkStorage() != 0) return wires;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) wires.push_back(w);
  return wires;
}

bool vpin_routed(term_typ* t) {
  for (const wire_typ* w : vpin_wires(t))
    if (w->shape && w->state() != WIRE_DELETED) return true;
  return false;
}

// The via or junction point taking the pin over gets its name, its marks
// and its reach, and stands for it in every wire and guide of the net.
void hand_virtual_pin_over(term_typ* p, term_typ* v) {
  v->kind_word |= term_kind::kVirtualMember;
  v->pname = p->pname;
  if (vpin_declared(p)) v->kind_word |= term_kind::kVirtualPlaced;
  p->kind_word &= ~term_kind::kVirtualPlaced;
  if (p->fixed()) v->setFixedFlag(true);
  p->setFixedFlag(false);
  v->setRadius(p->virtualRadius());
  set_virtual_pin_group_link(v, virtual_pin_group_link(p));
  set_virtual_pin_order(v, virtual_pin_order(p));
  set_virtual_pin_stub_limit(v, virtual_pin_stub_limit(p));
  merge_terminal_into(p, v, nullptr);
}

// A via or junction point of the net, no virtual pin itself, standing
// exactly where the pin stands.
bool merge_virtual_pin_into_coincident(term_typ* p) {
  for (term_typ* q = p->pnet->first_term; q; q = q->pterm) {
    if (q == p || q->isVirtualMember() || (q->node() != VIA && q->node() != XYZ)) continue;
    if (q->x != p->x || q->y != p->y) continue;
    hand_virtual_pin_over(p, q);
    return true;
  }
  return false;
}

int64_t vpin_distance(const term_typ* a, const term_typ* b) {
  return std::llabs(int64_t{a->x} - b->x) + std::llabs(int64_t{a->y} - b->y);
}

// Whether every wire at the via realises a guide from the pin, and the via
// leaves each pin at a guide's far end its maximum length.
bool via_serves_pin(term_typ* v, const term_typ* p) {
  const std::vector<wire_typ*> wires = vpin_wires(v);
  if (wires.empty()) return false;
  for (const wire_typ* w : wires) {
    const guide_typ* g = w->guide;
    if (!g || (g->from != p && g->to != p)) return false;
    const term_typ* far = g->from == p ? g->to : g->from;
    if (!far || !far->isPinOrSmd()) continue;
    int32_t most = 0, least = 0;
    bool fromto = false;
    if (get_conn_length_limits(const_cast<guide_typ*>(g), &most, &least, &fromto) && most > 0 &&
        vpin_distance(far, v) < most)
      return false;
  }
  return true;
}

// A declared pin reaches as far as its radius; another pin has no reach of
// its own (a junction point has no padstack shape to give one).
bool snap_virtual_pin_to_via(term_typ* p) {
  if (!vpin_declared(p)) return false;
  const int64_t reach = p->virtualRadius();
  term_typ* taken = nullptr;
  for (term_typ* v = p->pnet->first_term; v && !taken; v = v->pterm) {
    if (v == p || v->node() != VIA || vpin_distance(p, v) > reach) continue;
    if (v->isVirtualMember()) {
      if (v->pname && p->pname && compare_names(v->pname, p->pname)) taken = v;
      continue;
    }
    if (via_serves_pin(v, p)) taken = v;
  }
  if (!taken) return false;
  if (taken->isVirtualMember()) {
    merge_terminal_into(p, taken, nullptr);
    return true;
  }
  hand_virtual_pin_over(p, taken);
  return true;
}

// Taken over (by a via or junction point in its place, else one in its
// reach); false when the pin stays.
bool hand_over_or_keep(term_typ* p) {
  if (merge_virtual_pin_into_coincident(p)) return true;
  return !p->fixed() && snap_virtual_pin_to_via(p);
}

void place_virtual_pins_simple(net_typ* net, term_typ* via) {
  bool checked = false;
  for (term_typ* t : net_virtual_pins(net)) {
    if (!virtual_junction(t) || (vpin_settled(t) && t->fixed())) continue;
    if (!checked) term_link_check_all(net, false), checked = true;
    place_virtual_pin(t, via);
  }
}

// Free neighbours are unplaced virtual pins of the net linked to the pin.
int free_virtual_neighbours(term_typ* t) {
  int free_count = 0;
  for (const wire_typ* w : vpin_wires(t)) {
    const term_typ* e = w->termFrom() == t ? w->termTo() : w->termFrom();
    if (e && e != t && e->isVirtualMember() && !vpin_settled(e) && !vpin_declared(e)) ++free_count;
  }
  return free_count;
}

// The paths of the net's from-tos through its virtual pins, one per guide
// of its second list; none without such guides.
struct vpin_guide_paths {
  std::vector<link_typ*> paths;
  bool any = false;
  explicit vpin_guide_paths(net_typ* net) : any(net->second_guides != nullptr) {
    if (any) paths = make_guide_paths(net);
  }
  ~vpin_guide_paths() { free_guide_paths(paths); }
  const std::vector<link_typ*>* get() const { return any ? &paths : nullptr; }
};

void place_net_virtual_pins(net_typ* net, term_typ* via) {
  bool checked = false, worked = false;
  std::vector<term_typ*> deferred;
  vpin_guide_paths info(net);
  for (term_typ* t = net->first_term; t; t = t->pterm) t->flags2 &= ~term_flags2::kReoptimised;
  for (term_typ* t : net_virtual_pins(net)) {
    if (!virtual_junction(t)) continue;
    const bool settled = vpin_settled(t);
    if (!settled || (!t->fixed() && !vpin_declared(t))) {
      worked = true;
      if (!checked) term_link_check_all(net, false), checked = true;
      if (!settled && free_virtual_neighbours(t) > 0) {
        deferred.push_back(t);
        continue;
      }
      place_virtual_pin_at_via(t, via, info.get());
    }
    hand_over_or_keep(t);
  }
  // The pins placed together: from the neighbours they share, then one by
  // one, until no more of them is handed over.
  for (bool handed = worked; handed && !deferred.empty();) {
    link_typ* group = nullptr;
    for (term_typ* t : deferred) push_link(&group, t);
    place_virtual_pins(&group, via, info.get());
    free_links(group);
    for (term_typ* t : deferred) place_virtual_pin_at_via(t, via, info.get());
    std::vector<term_typ*> left;
    handed = false;
    for (term_typ* t : deferred) {
      if (hand_over_or_keep(t)) handed = true;
      else left.push_back(t);
    }
    deferred.swap(left);
  }
  // A pin met by fewer than three wires stands where it is from now on; a
  // loose one met by more is a tee that the pass ordering mends.
  net->flags2 &= ~net_flags::kVirtualPinTee;
  for (term_typ* t : net_virtual_pins(net)) {
    const size_t wires = vpin_wires(t).size();
    if (!t->fixed() && wires > 2) net->flags2 |= net_flags::kVirtualPinTee;
    if (!virtual_junction(t)) continue;
    if (wires < 3) t->ttype |= term_type::kSoft;
    if (!t->fixed()) snap_virtual_pin_to_via(t);
  }
}

void check_one_net_pseudo_pins(net_typ* net, term_typ* via) {
  if (!net || net->isPower()) return;
  for (term_typ* t : net_virtual_pins(net)) {
    // A via standing as the virtual pin is routed copper: it stays.
    if (!virtual_junction(t)) continue;
    if (vpin_settled(t) || vpin_declared(t) || vpin_routed(t) || !t->shape) continue;
    // Parked out of the way until it is placed: nothing may meet it there.
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zoned()) unzone_shape(s);
    t->x = design_bounds.xlo;
    t->y = design_bounds.ylo;
  }
  if (simple_virtual_pin_placement()) place_virtual_pins_simple(net, via);
  else place_net_virtual_pins(net, via);
}

}  // namespace

void check_net_pseudo_pins(net_typ* net) {
  // The rule compilation calls again once the rules stand.
  if (rules_stale_flag || runner::rule_compilation_state() == 2 || design_layer_count <= 0) return;
  term_typ* via = virtual_pin_template_via();
  // The placement sizes the pins by the current padstack; the vias made
  // after this keep theirs.
  padstack_typ* saved = current_padstack();
  if (via && via->p_pads) set_current_padstack(via->p_pads);
  if (net) {
    check_one_net_pseudo_pins(net, via);
  } else {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (!refresh_partial_mode || (n->flags2 & breakup_flags::kChangedNet)) check_one_net_pseudo_pins(n, via);
  }
  set_current_padstack(saved);
}

namespace {

struct vpin_tree_counts {
  int settled = 0, free = 0;
  int total() const { return settled + free; }
};

// The terminals at the far ends of the pin's wires, each counted once: a
// terminal that is no virtual pin, or an anchored one, is settled.
vpin_tree_counts count_tree_neighbours(term_typ* p, const std::vector<term_typ*>& anchored) {
  vpin_tree_counts c;
  std::vector<const term_typ*> seen;
  for (const wire_typ* w : vpin_wires(p)) {
    const term_typ* e = w->termFrom() == p ? w->termTo() : w->termFrom();
    if (!e || e == p || std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
    seen.push_back(e);
    const bool anchor = std::find(anchored.begin(), anchored.end(), e) != anchored.end();
    if (!e->isVirtualMember() || anchor) ++c.settled;
    else ++c.free;
  }
  return c;
}

bool tree_tee(const vpin_tree_counts& c) { return c.settled >= 2 && c.free <= 1 && c.total() >= 3; }
bool tree_anchor(const vpin_tree_counts& c) { return c.free > 2 || c.settled == 0; }

// A pin that the tree repair cannot move: fixed, a via, or a junction point
// whose wiring is routed or not held by a locked guide.
bool tree_fixed_point(term_typ* p) {
  if (p->fixed() || !virtual_junction(p)) return true;
  for (const wire_typ* w : vpin_wires(p))
    if ((w->shape && w->state() != WIRE_DELETED) || !guide_is_locked(w->guide)) return true;
  return false;
}

int first_list_guides_at(const net_typ* net, const term_typ* p) {
  int n = 0;
  for (const guide_typ* g = net->first_guides; g; g = g->next) n += g->from == p || g->to == p;
  return n;
}

}  // namespace

namespace {

constexpr uint32_t kChainEndMark = guide_flags::kChainPartner;
constexpr uint32_t kFixedEndMark = guide_flags::kFixedPartner;
constexpr uint32_t kBothEndMarks = kChainEndMark | kFixedEndMark;

struct vpin_unrouted_link {
  wire_typ* wire;
  term_typ* end;
};

// The far ends of the pin's unrouted wires, in the order of its links.
std::vector<vpin_unrouted_link> vpin_unrouted_links(term_typ* p) {
  std::vector<vpin_unrouted_link> links;
  for (wire_typ* w : vpin_wires(p)) {
    if (w->shape) continue;
    term_typ* e = w->termFrom() == p ? w->termTo() : w->termFrom();
    if (e && e != p) links.push_back({w, e});
  }
  return links;
}

bool vpin_listed(const std::vector<term_typ*>& list, const term_typ* t) {
  return t && std::find(list.begin(), list.end(), t) != list.end();
}

// A pin left where it was put only when it is placed and meets more than
// two wires; every other virtual pin may still move along the chain.
bool chain_free_pin(term_typ* t) {
  return t->isVirtualMember() && !(vpin_settled(t) && vpin_wires(t).size() > 2);
}

void mark_chain_guide(wire_typ* w, uint32_t marks) {
  if (w && w->guide) w->guide->flags |= marks;
}

// Moves the wire's end (and its guide's) from one terminal to another.
void move_unrouted_end(wire_typ* w, term_typ* from, term_typ* to) {
  if (w->termFrom() == from) irtu_WireSetTermfrom(w, to, true, true);
  else if (w->termTo() == from) irtu_WireSetTermto(w, to, true, true);
  guide_typ* g = w->guide;
  if (!g) return;
  if (g->from == from) set_guide_ends(g, to, g->to);
  else if (g->to == from) set_guide_ends(g, g->from, to);
}

}  // namespace

void classify_virtual_pin_guides(net_typ* net) {
  if (!net) return;
  for (guide_typ* g = net->first_guides; g; g = g->next) g->flags &= ~kBothEndMarks;
  std::vector<term_typ*> grouped;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (virtual_junction(t) && !vpin_settled(t)) {
      t->rebuildLinks();
      grouped.push_back(t);
    }
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    const bool from_grouped = vpin_listed(grouped, g->from), to_grouped = vpin_listed(grouped, g->to);
    if (!from_grouped && !to_grouped) continue;
    const term_typ* other = from_grouped ? g->to : g->from;
    if (from_grouped && to_grouped) g->flags |= kBothEndMarks;
    else if (other && (other->pin_type & term_pin_type::kTerminator)) g->flags |= kChainEndMark;
    else if (g->flags & guide_flags::kFixedPartnerWanted) g->flags |= kFixedEndMark;
  }
  auto one_mark = [](const guide_typ* g) {
    const uint32_t m = g->flags & kBothEndMarks;
    return m == kChainEndMark || m == kFixedEndMark;
  };
  for (term_typ* q : grouped) {
    const std::vector<vpin_unrouted_link> links = vpin_unrouted_links(q);
    bool decided = false;
    for (const vpin_unrouted_link& l : links) decided = decided || (l.wire->guide && one_mark(l.wire->guide));
    if (decided) continue;
    std::vector<term_typ*> seen;
    std::vector<vpin_unrouted_link> to_settled;
    int grouped_count = 0;
    int64_t sum_x = 0, sum_y = 0;
    for (const vpin_unrouted_link& l : links) {
      if (!l.wire->guide) continue;
      const bool first_time = !vpin_listed(seen, l.end);
      if (vpin_listed(grouped, l.end)) {
        if (first_time) ++grouped_count, seen.push_back(l.end);
        continue;
      }
      to_settled.push_back(l);
      if (first_time) sum_x += l.end->x, sum_y += l.end->y, seen.push_back(l.end);
    }
    const int64_t settled_count = static_cast<int64_t>(seen.size()) - grouped_count;
    if (settled_count == 0) continue;
    if (grouped_count == 1) {
      for (const vpin_unrouted_link& l : to_settled) l.wire->guide->flags |= kFixedEndMark;
      continue;
    }
    int64_t ref_x = q->x, ref_y = q->y;
    if (grouped_count >= 2) {
      // Parked at the corner, the pin has no place to measure from yet.
      if (q->x == design_bounds.xlo && q->y == design_bounds.ylo) continue;
    } else {
      ref_x = std::llround(static_cast<double>(sum_x) / static_cast<double>(settled_count));
      ref_y = std::llround(static_cast<double>(sum_y) / static_cast<double>(settled_count));
    }
    const vpin_unrouted_link* farthest = nullptr;
    int64_t far_distance = -1;
    for (const vpin_unrouted_link& l : to_settled) {
      const int64_t d = std::llabs(l.end->x - ref_x) + std::llabs(l.end->y - ref_y);
      if (d > far_distance) far_distance = d, farthest = &l;
    }
    for (const vpin_unrouted_link& l : to_settled)
      l.wire->guide->flags |= l.wire->guide == farthest->wire->guide ? kChainEndMark : kFixedEndMark;
  }
  for (term_typ* q : grouped) {
    std::vector<guide_typ*> guides;
    for (const vpin_unrouted_link& l : vpin_unrouted_links(q))
      if (l.wire->guide && std::find(guides.begin(), guides.end(), l.wire->guide) == guides.end())
        guides.push_back(l.wire->guide);
    int fixed_only = 0, chain_only = 0, both = 0;
    for (const guide_typ* g : guides) {
      const uint32_t m = g->flags & kBothEndMarks;
      fixed_only += m == kFixedEndMark;
      chain_only += m == kChainEndMark;
      both += m == kBothEndMarks;
    }
    if (fixed_only > 1 || chain_only == 1) {
      for (guide_typ* g : guides) {
        if (chain_only > 0 && !(g->flags & kChainEndMark)) g->flags |= kFixedEndMark;
        if (chain_only == 0 && !(g->flags & kFixedEndMark)) g->flags |= kChainEndMark;
      }
    } else if (both < 2) {
      for (guide_typ* g : guides) g->flags &= ~kBothEndMarks;
    }
  }
}

namespace {

// The longest stub a pin of a rebuilt chain may leave toward the nearest
// via or junction of its net that a guide joins it to: that connection's
// maximum length, less what a fanout via already spends reaching its pin;
// -1 without such a neighbour or limit.
int32_t chain_pin_stub_limit(term_typ* g) {
  const term_typ* nearest = nullptr;
  guide_typ* joining = nullptr;
  int64_t best = -1;
  for (guide_typ* q = g->pnet->first_guides; q; q = q->next) {
    if (q->from != g && q->to != g) continue;
    const term_typ* other = q->from == g ? q->to : q->from;
    if (!other || other == g || other->isPinOrSmd() || other->isVirtualMember()) continue;
    const int64_t d = vpin_distance(g, other);
    if (best < 0 || d < best) best = d, nearest = other, joining = q;
  }
  if (!nearest) return -1;
  int32_t most = 0, least = 0;
  bool fromto = false;
  if (!get_conn_length_limits(joining, &most, &least, &fromto) || most <= 0) return -1;
  int64_t limit = most;
  if (nearest->node() == VIA)
    for (wire_typ* w : vpin_wires(const_cast<term_typ*>(nearest))) {
      if (!(w->attributes & wire_attr::kFanout)) continue;
      const term_typ* pin = w->termFrom() == nearest ? w->termTo() : w->termFrom();
      if (!pin || !pin->isPinOrSmd()) continue;
      limit -= vpin_distance(nearest, pin);
      break;
    }
  return static_cast<int32_t>(std::max<int64_t>(limit, 0));
}

}  // namespace

void rebuild_virtual_pin_chain(const std::vector<term_typ*>& tees) {
  // A pin already put on a chain has that chain's guide as group link; one
  // whose chain ends in no guide is remembered here.
  std::vector<term_typ*> chained;
  for (term_typ* r : tees) {
    if (!r->pnet || virtual_pin_group_link(r) || vpin_listed(chained, r)) continue;
    net_typ* net = r->pnet;
    const std::vector<vpin_unrouted_link> r_links = vpin_unrouted_links(r);
    term_typ* s = nullptr;
    for (const vpin_unrouted_link& l : r_links)
      if (!chain_free_pin(l.end)) {
        s = l.end;
        break;
      }
    if (!s) continue;
    for (guide_typ* g = net->first_guides; g; g = g->next) g->flags &= ~kBothEndMarks;
    std::vector<term_typ*> group{r};
    for (size_t i = 0; i < group.size(); ++i)
      for (const vpin_unrouted_link& l : vpin_unrouted_links(group[i]))
        if (chain_free_pin(l.end) && !vpin_listed(group, l.end)) group.push_back(l.end);
    term_typ* e = r;
    int64_t e_distance = -1;
    for (term_typ* m : group) {
      if (m == r) continue;
      bool second = false;
      for (const vpin_unrouted_link& l : vpin_unrouted_links(m)) second = second || (l.end != s && !chain_free_pin(l.end));
      if (second && vpin_distance(m, r) > e_distance) e_distance = vpin_distance(m, r), e = m;
    }
    // The chain's two ends: the settled neighbours of R and E that lie
    // most along one axis of each other.
    term_typ *b = nullptr, *d = nullptr;
    int64_t best = -1;
    const std::vector<vpin_unrouted_link> e_links = vpin_unrouted_links(e);
    for (const vpin_unrouted_link& lb : r_links) {
      if (chain_free_pin(lb.end)) continue;
      for (const vpin_unrouted_link& ld : e_links) {
        if (chain_free_pin(ld.end) || ld.end == lb.end) continue;
        const int64_t spread = std::llabs(std::llabs(int64_t{lb.end->x} - ld.end->x) -
                                          std::llabs(int64_t{lb.end->y} - ld.end->y));
        if (spread > best) best = spread, b = lb.end, d = ld.end;
      }
    }
    if (!b || !d) continue;
    if (d->node() == XYZ) std::swap(b, d);
    for (term_typ* end : {r, b, e, d}) end->flags2 |= term_flags2::kReoptimised;
    std::vector<term_typ*> order{e};
    for (bool grew = true; grew;) {
      grew = false;
      for (const vpin_unrouted_link& l : vpin_unrouted_links(order.back()))
        if (vpin_listed(group, l.end) && !vpin_listed(order, l.end)) {
          order.push_back(l.end);
          grew = true;
          break;
        }
    }
    auto link_between = [](term_typ* x, term_typ* y) -> wire_typ* {
      for (const vpin_unrouted_link& l : vpin_unrouted_links(x))
        if (l.end == y) return l.wire;
      return nullptr;
    };
    // Numbered from E, whichever way round the chain is then wired.
    for (size_t i = 0; i < order.size(); ++i) {
      set_virtual_pin_order(order[i], static_cast<int32_t>(i + 1));
      set_virtual_pin_stub_limit(order[i], chain_pin_stub_limit(order[i]));
    }
    // B meets the end of the order it is wired to; D the other one.
    if (!link_between(b, order.front()) && link_between(b, order.back())) std::reverse(order.begin(), order.end());
    // An end wired to another pin of the group is moved onto its place in
    // the chain.
    auto attach_end = [&](term_typ* end, term_typ* pin) -> wire_typ* {
      if (wire_typ* w = link_between(end, pin)) return w;
      for (const vpin_unrouted_link& l : vpin_unrouted_links(end))
        if (vpin_listed(group, l.end)) {
          move_unrouted_end(l.wire, l.end, pin);
          term_link_check_all(net, false);
          return l.wire;
        }
      return nullptr;
    };
    // The chain's connections are its virtual links: an attempt between two
    // of its points follows the chain, and a failed one re-links it.
    auto virtual_link = [](wire_typ* w) {
      if (w) w->attempt_history |= wire_attempt_bits::kVirtualLink;
      return w;
    };
    mark_chain_guide(virtual_link(attach_end(b, order.front())), kFixedEndMark);
    for (size_t i = 0; i + 1 < order.size(); ++i)
      mark_chain_guide(virtual_link(link_between(order[i], order[i + 1])), kBothEndMarks);
    wire_typ* last = virtual_link(attach_end(d, order.back()));
    mark_chain_guide(last, kFixedEndMark);
    guide_typ* chain_guide = last ? last->guide : nullptr;
    if (chain_guide) chain_guide->flags |= guide_flags::kTreeGuide;
    for (term_typ* p : order) set_virtual_pin_group_link(p, chain_guide), chained.push_back(p);
  }
}

std::vector<term_typ*> virtual_chain_points(const term_typ* pin) {
  std::vector<term_typ*> points;
  const guide_typ* chain = pin && pin->pnet ? virtual_pin_group_link(pin) : nullptr;
  if (!chain) return points;
  for (term_typ* t = pin->pnet->first_term; t; t = t->pterm)
    if (t->isVirtualMember() && virtual_pin_order(t) > 0 && virtual_pin_group_link(t) == chain) points.push_back(t);
  std::stable_sort(points.begin(), points.end(),
                   [](const term_typ* a, const term_typ* b) { return virtual_pin_order(a) < virtual_pin_order(b); });
  return points;
}

namespace {

bool joins(const wire_typ* w, const term_typ* a, const term_typ* b) {
  return (w->termFrom() == a && w->termTo() == b) || (w->termFrom() == b && w->termTo() == a);
}

// Moves both ends of an unrouted wire, and its guide's with them.
void repoint_unrouted_wire(wire_typ* w, term_typ* a, term_typ* b) {
  irtu_WireSetTermfrom(w, a, true, true);
  irtu_WireSetTermto(w, b, true, true);
  if (w->guide) set_guide_ends(w->guide, a, b);
}

}  // namespace

term_typ* relink_virtual_chain(wire_typ* connection, term_typ* from, term_typ* to) {
  if (!connection || !from || !to || !from->isVirtualMember() || !to->isVirtualMember()) return nullptr;
  const term_typ* member = virtual_pin_group_link(from) ? from : to;
  guide_typ* chain = virtual_pin_group_link(member);
  if (!chain) return nullptr;
  net_typ* net = member->pnet;
  connection->attempt_history &= static_cast<uint8_t>(~wire_attempt_bits::kVirtualLink);
  const std::vector<term_typ*> points = virtual_chain_points(member);
  if (points.empty()) return nullptr;
  // The chain's far end: the end of its guide that is none of its points.
  term_typ* far = nullptr;
  for (term_typ* e : {chain->from, chain->to})
    if (e && !vpin_listed(points, e)) far = e;
  // Each step of the chain in order of place; the far end after the last.
  std::vector<std::pair<term_typ*, term_typ*>> steps;
  for (size_t i = 0; i + 1 < points.size(); ++i) steps.emplace_back(points[i], points[i + 1]);
  if (far) steps.emplace_back(points.back(), far);
  auto chain_end = [&](const term_typ* t) { return vpin_listed(points, t) || t == far; };
  // The wires among the chain's points (and to its far end); the unrouted
  // ones that make no step, or repeat one, are free to be moved.
  std::vector<wire_typ*> spare;
  std::vector<bool> made(steps.size(), false);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->termFrom() || !w->termTo()) continue;
    if (!chain_end(w->termFrom()) || !chain_end(w->termTo())) continue;
    if (!vpin_listed(points, w->termFrom()) && !vpin_listed(points, w->termTo())) continue;
    bool used = false;
    for (size_t i = 0; i < steps.size() && !used; ++i)
      if (!made[i] && joins(w, steps[i].first, steps[i].second)) made[i] = used = true;
    if (!used && !w->shape && !w->fixed()) spare.push_back(w);
  }
  bool moved = false;
  for (size_t i = 0, k = 0; i < steps.size() && k < spare.size(); ++i)
    if (!made[i]) repoint_unrouted_wire(spare[k++], steps[i].first, steps[i].second), moved = true;
  if (moved) term_link_check_all(net, false);
  return points.front();
}

namespace {

// A virtual junction point no via or pin has taken over yet.
bool unplaced_point(const term_typ* t) { return t && virtual_junction(t); }

// The routed wires at t: more than two make it a junction of the copper.
int routed_wire_count(term_typ* t) {
  int n = 0;
  for (const wire_typ* w : vpin_wires(t)) n += w->shape && w->state() != WIRE_DELETED;
  return n;
}

// The terminals the routed copper from t reaches, t among them.
std::vector<term_typ*> wired_to(term_typ* t) {
  std::vector<term_typ*> reached{t};
  for (size_t i = 0; i < reached.size(); ++i)
    for (const wire_typ* w : vpin_wires(reached[i])) {
      if (!w->shape || w->state() == WIRE_DELETED) continue;
      term_typ* e = w->termFrom() == reached[i] ? w->termTo() : w->termFrom();
      if (e && !vpin_listed(reached, e)) reached.push_back(e);
    }
  return reached;
}

// From the unplaced point along the unrouted links through other unplaced
// points: the first via or pin, other than the placed end, where more than
// two routed wires meet and that the placed end's copper already reaches.
term_typ* wired_stand_in(term_typ* point, term_typ* placed) {
  const std::vector<term_typ*> reached = wired_to(placed);
  std::vector<term_typ*> walked{point};
  for (size_t i = 0; i < walked.size(); ++i)
    for (const vpin_unrouted_link& l : vpin_unrouted_links(walked[i])) {
      if (l.wire->state() == WIRE_DELETED || l.end == placed || vpin_listed(walked, l.end)) continue;
      if (unplaced_point(l.end)) {
        walked.push_back(l.end);
        continue;
      }
      if ((l.end->isVia() || l.end->isPinOrSmd()) && routed_wire_count(l.end) > 2 && vpin_listed(reached, l.end))
        return l.end;
    }
  return nullptr;
}

}  // namespace

bool virtual_pin_step(wire_typ* connection, term_typ* from, term_typ* to, std::vector<wire_typ*>* looped) {
  if (!connection || !from || !to || from == to || connection->shape) return false;
  net_typ* net = connection->net();
  if (!net || from->pnet != net || to->pnet != net) return false;
  // One end placed on copper of its own, the other a point still to place.
  term_typ* point = unplaced_point(from) ? from : unplaced_point(to) ? to : nullptr;
  term_typ* placed = point == from ? to : from;
  if (!point || unplaced_point(placed) || !placed->shape || !placed->isVirtualMember()) return false;
  term_typ* stand_in = wired_stand_in(point, placed);
  if (!stand_in) return false;
  // The point's links to the stand-in will join it to itself.
  if (looped)
    for (const vpin_unrouted_link& l : vpin_unrouted_links(point))
      if (l.end == stand_in && l.wire != connection && l.wire->state() != WIRE_DELETED) looped->push_back(l.wire);
  // A via takes the point's name and marks; a pin keeps its own and only
  // stands where the point was wanted.
  if (stand_in->isVia() && !stand_in->isVirtualMember()) hand_virtual_pin_over(point, stand_in);
  else merge_terminal_into(point, stand_in, nullptr);
  term_link_check_all(net, false);
  return true;
}

void repair_virtual_pin_tree(net_typ* net) {
  if (!net || dp_net_group(net)) return;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->flags2 & term_flags2::kReoptimised) return;
  for (guide_typ* g = net->first_guides; g; g = g->next) g->flags &= ~guide_flags::kTreeGuide;
  std::vector<term_typ*> pins = net_virtual_pins(net), anchored;
  for (term_typ* p : pins) set_virtual_pin_group_link(p, nullptr);
  for (term_typ* p : pins)
    if (tree_fixed_point(p)) anchored.push_back(p);
  bool any_tee = false;
  for (term_typ* p : pins) {
    if (std::find(anchored.begin(), anchored.end(), p) != anchored.end()) continue;
    const std::vector<wire_typ*> wires = vpin_wires(p);
    bool in_region = wires.empty();
    for (const wire_typ* w : wires) in_region = in_region || find_rule_region(w, nullptr) != 0;
    if (in_region) {
      anchored.push_back(p);
      continue;
    }
    const vpin_tree_counts c = count_tree_neighbours(p, anchored);
    if (tree_tee(c)) any_tee = true;
    else if (tree_anchor(c)) anchored.push_back(p);
  }
  if (!any_tee) {
    net->flags2 &= ~net_flags::kVirtualPinTee;
    return;
  }
  // The loose pins are placed afresh around the anchored ones; a pin that
  // keeps a declared reach stays where it was put.
  std::vector<term_typ*> with_reach;
  for (term_typ* p : pins) {
    if (!vpin_settled(p)) continue;
    p->ttype &= static_cast<uint16_t>(~term_type::kSoft);
    p->kind_word &= ~term_kind::kVirtualPlaced;
    if (p->virtualRadius() > 0) with_reach.push_back(p);
  }
  classify_virtual_pin_guides(net);
  for (term_typ* p : anchored) p->ttype |= term_type::kSoft;
  check_net_pseudo_pins(net);
  term_link_check_all(net, false);
  // Stand-in until padstacks give a virtual pin a shape offset: none has
  // one, so every pin with a reach is settled again.
  for (term_typ* p : with_reach) p->ttype |= term_type::kSoft;
  std::vector<term_typ*> tees;
  for (term_typ* p : net_virtual_pins(net)) {
    if (vpin_settled(p)) continue;
    const vpin_tree_counts c = count_tree_neighbours(p, anchored);
    if (tree_tee(c) && static_cast<int>(vpin_wires(p).size()) == first_list_guides_at(net, p)) tees.push_back(p);
    else if (tree_anchor(c)) p->ttype |= term_type::kSoft;
  }
  if (tees.empty()) net->flags2 &= ~net_flags::kVirtualPinTee;
  else rebuild_virtual_pin_chain(tees);
}

void install_virtual_pin_tree_hook() { set_virtual_pin_tree_repair(repair_virtual_pin_tree); }
