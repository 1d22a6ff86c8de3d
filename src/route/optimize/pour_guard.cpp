/*
 * Wraps a wire edit so that it stands only if connectivity survives it. The constructor records
 * how each usable pour joins its terminals; guarded then copies the chains of the wires, runs the
 * change and compares the joins, and if asked the own-net contacts, with those from before. A loss
 * brings back every changed wire, while a success stores the new joins in pours_, the baseline for
 * the next call. Calls therefore build on one another, and their order matters.
 */
#include "route/optimize/pour_guard.h"

#include <algorithm>
#include <unordered_map>

#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/optimize/corner_steps.h"
#include "route/push/own_net_copper.h"
#include "undo/undo.h"

namespace {

// Starts inverted, so the first add sets all four sides, and a box that took no shape is
// recognised by xlo > xhi.
struct box {
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  void add(const shape_typ* s) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  // Bounds are inclusive: boxes that merely share an edge meet.
  bool meets(const box& o) const { return xlo <= o.xhi && o.xlo <= xhi && ylo <= o.yhi && o.ylo <= yhi; }
};

// Stays inverted when no shape of the chain spans the layer.
box chain_box(const shape_typ* chain, int layer) {
  box b;
  for (const shape_typ* s = chain; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) b.add(s);
  return b;
}

// A free copy of the wire's chain, out of the zone index.
shape_typ* copy_chain(const shape_typ* chain) {
  shape_typ *first = nullptr, *last = nullptr;
  for (const shape_typ* s = chain; s; s = s->next) {
    shape_typ* c = new_shape(s);
    c->next = nullptr;
    c->setZoned(false);
    (last ? last->next : first) = c;
    last = c;
  }
  return first;
}

// The wire's shapes replaced by the saved chain, zoned where its shapes were.
void put_back(wire_typ* wire, shape_typ* saved) {
  // One zoned shape is enough for the whole saved chain to be zoned, since the old and new chains
  // need not match piece for piece.
  bool zoned = false;
  for (shape_typ* s = wire->shape; s;) {
    shape_typ* next = s->next;
    if (s->zoned()) {
      zoned = true;
      unzone_shape(s);
    }
    delete_shape(s);
    s = next;
  }
  wire->shape = saved;
  for (shape_typ* s = saved; s; s = s->next) {
    // The copies are free shapes until here; the wire owns them from now on, so the caller must
    // not free them.
    s->setOwner(wire, OBJ_WIRE);
    if (zoned) irtu_ZoneAddShape(s);
  }
}

// Whether the wire's chain is the saved one, read backwards when the change
// turned the wire round.
bool same_chain(const shape_typ* saved, const shape_typ* now, bool turned) {
  std::vector<const shape_typ*> a, b;
  for (; saved; saved = saved->next) a.push_back(saved);
  for (; now; now = now->next) b.push_back(now);
  if (a.size() != b.size()) return false;
  if (turned) std::reverse(b.begin(), b.end());
  for (size_t i = 0; i < a.size(); ++i) {
    const shape_typ *p = a[i], *q = b[i];
    // Turned round, (0,0)-(10,0), (10,0)-(10,5) reads (10,5)-(10,0), (10,0)-(0,0). Reversing the
    // list restores the order, but each piece still runs end to start, so its points are compared
    // crosswise.
    const bool same = turned ? p->xpt == q->xsize && p->ypt == q->ysize && p->xsize == q->xpt && p->ysize == q->ypt
                             : p->xpt == q->xpt && p->ypt == q->ypt && p->xsize == q->xsize && p->ysize == q->ysize;
    if (!same || p->zlo != q->zlo || p->diameter != q->diameter) return false;
  }
  return true;
}

// The copper of the wire's own net outside it (other wires' shapes, pads,
// vias) that its shapes meet.
std::vector<const shape_typ*> own_net_contacts_of(const wire_typ* wire) {
  std::vector<const shape_typ*> met;
  const net_typ* net = wire->net();
  if (!net || !wire->shape) return met;
  box around;
  for (const shape_typ* s = wire->shape; s; s = s->next) around.add(s);
  any_own_net_copper(net, wire, [&](const shape_typ* k) {
    // A cheap test against the whole wire's box, layers ignored, before the exact one per shape.
    if (k->xhi < around.xlo || k->xlo > around.xhi || k->yhi < around.ylo || k->ylo > around.yhi) return false;
    for (const shape_typ* s = wire->shape; s; s = s->next)
      if (copper_meets(k, s)) {
        met.push_back(k);
        break;
      }
    // False is returned for a hit too, so that all contacts are gathered and not just the first.
    return false;
  });
  return met;
}

// True for an empty list, which is what a guard without own-net contacts passes.
bool meets_all(const wire_typ* wire, const std::vector<const shape_typ*>& met) {
  for (const shape_typ* k : met) {
    bool still = false;
    for (const shape_typ* s = wire->shape; s && !still; s = s->next) still = copper_meets(k, s);
    if (!still) return false;
  }
  return true;
}

}  // namespace

pour_guard::pour_guard(bool own_net_contacts) : own_net_contacts_(own_net_contacts) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (is_pour(t)) {
        pour_joins j = refill_pour_term(t);
        // A pour whose refill is not ok has no baseline and is not watched.
        if (j.ok) pours_.push_back({t, std::move(j)});
      }
}

// Group numbers are compared by membership, not by value. With A and B in group 0 and C in 1
// before, all three in 4 now is no parting, as pieces may merge; A in 4 and B in 5 is one.
bool pour_guard::parted(const pour_joins& before, const pour_joins& now) {
  std::unordered_map<const term_typ*, int> group;
  for (size_t i = 0; i < now.terms.size(); ++i) group[now.terms[i]] = now.group[i];
  // Each piece before must lie whole in one piece now.
  std::unordered_map<int, int> became;
  for (size_t i = 0; i < before.terms.size(); ++i) {
    // A terminal that reached no copper before has nothing to lose.
    if (before.group[i] < 0) continue;
    auto it = group.find(before.terms[i]);
    const int g = it == group.end() ? -1 : it->second;
    if (g < 0) return true;
    auto [was, fresh] = became.emplace(before.group[i], g);
    if (!fresh && was->second != g) return true;
  }
  return false;
}

int pour_guard::guarded(wire_typ* wire, const std::function<int()>& change) { return guarded({wire}, change); }

int pour_guard::guarded(std::initializer_list<wire_typ*> wires, const std::function<int()>& change) {
  // near points into pours_, which must not grow during a call. saved belongs to this record until
  // it is put back or freed.
  struct kept {
    wire_typ* wire;
    std::vector<watched*> near;
    std::vector<const shape_typ*> contacts;
    shape_typ* saved;
    const term_typ *from, *to;
  };
  std::vector<kept> all;
  bool any_near = false;
  for (wire_typ* wire : wires) {
    kept k{wire, {}, {}, nullptr, wire->termFrom(), wire->termTo()};
    for (watched& p : pours_) {
      if (p.pour->net() == wire->net()) continue;
      const int layer = p.pour->shape->zlo;
      const box wire_box = chain_box(wire->shape, layer);
      // The first test drops a wire without copper on the pour's layer.
      if (wire_box.xlo <= wire_box.xhi && wire_box.meets(chain_box(p.pour->shape, layer))) k.near.push_back(&p);
    }
    any_near = any_near || !k.near.empty();
    all.push_back(std::move(k));
  }
  if (!any_near && !own_net_contacts_) return change();
  for (kept& k : all) {
    if (own_net_contacts_) k.contacts = own_net_contacts_of(k.wire);
    k.saved = copy_chain(k.wire->shape);
  }
  const int result = change();
  // Some changes leave a wire turned round, its ends exchanged.
  const auto turned = [](const kept& k) {
    // A wire with the same terminal at both ends would pass the swap test unturned, hence the
    // first condition.
    return k.from != k.to && k.wire->termFrom() == k.to && k.wire->termTo() == k.from;
  };
  // What one wire parts takes back the change of every wire it was made
  // with: a pair's members keep their gap only when they change together.
  bool cut = false;
  // now[w][i] belongs to all[w].near[i]: failed refills are pushed too, to keep the indices in
  // step, and an unchanged wire's list stays empty.
  std::vector<std::vector<pour_joins>> now(all.size());
  for (size_t w = 0; w < all.size() && !cut; ++w) {
    const kept& k = all[w];
    if (same_chain(k.saved, k.wire->shape, turned(k))) continue;
    cut = !meets_all(k.wire, k.contacts);
    for (watched* p : k.near) {
      if (cut) break;
      now[w].push_back(refill_pour_term(p->pour));
      if (now[w].back().ok && parted(p->joins, now[w].back())) cut = true;
    }
  }
  if (cut) {
    for (kept& k : all) {
      if (same_chain(k.saved, k.wire->shape, turned(k))) {
        corner_steps::free_chain(k.saved);
        continue;
      }
      // The saved chain runs in the old direction, so the ends are exchanged back before it is put
      // in.
      if (turned(k)) irtu_WireInvert(k.wire);
      put_back(k.wire, k.saved);
    }
    return 0;
  }
  // What the change joined stays joined for the changes after it.
  for (size_t w = 0; w < all.size(); ++w)
    for (size_t i = 0; i < now[w].size(); ++i)
      if (now[w][i].ok) all[w].near[i]->joins = std::move(now[w][i]);
  for (kept& k : all) corner_steps::free_chain(k.saved);
  return result;
}
