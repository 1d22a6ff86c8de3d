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
#include "undo/undo.h"

namespace {

struct box {
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  void add(const shape_typ* s) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  bool meets(const box& o) const { return xlo <= o.xhi && o.xlo <= xhi && ylo <= o.yhi && o.ylo <= yhi; }
};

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
    const bool same = turned ? p->xpt == q->xsize && p->ypt == q->ysize && p->xsize == q->xpt && p->ysize == q->ypt
                             : p->xpt == q->xpt && p->ypt == q->ypt && p->xsize == q->xsize && p->ysize == q->ysize;
    if (!same || p->zlo != q->zlo || p->diameter != q->diameter) return false;
  }
  return true;
}

}  // namespace

pour_guard::pour_guard() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (is_pour(t)) {
        pour_joins j = refill_pour_term(t);
        if (j.ok) pours_.push_back({t, std::move(j)});
      }
}

bool pour_guard::parted(const pour_joins& before, const pour_joins& now) {
  std::unordered_map<const term_typ*, int> group;
  for (size_t i = 0; i < now.terms.size(); ++i) group[now.terms[i]] = now.group[i];
  // Each piece before must lie whole in one piece now.
  std::unordered_map<int, int> became;
  for (size_t i = 0; i < before.terms.size(); ++i) {
    if (before.group[i] < 0) continue;
    auto it = group.find(before.terms[i]);
    const int g = it == group.end() ? -1 : it->second;
    if (g < 0) return true;
    auto [was, fresh] = became.emplace(before.group[i], g);
    if (!fresh && was->second != g) return true;
  }
  return false;
}

int pour_guard::guarded(wire_typ* wire, const std::function<int()>& change) {
  std::vector<watched*> near;
  for (watched& p : pours_) {
    if (p.pour->net() == wire->net()) continue;
    const int layer = p.pour->shape->zlo;
    const box wire_box = chain_box(wire->shape, layer);
    if (wire_box.xlo <= wire_box.xhi && wire_box.meets(chain_box(p.pour->shape, layer))) near.push_back(&p);
  }
  if (near.empty()) return change();
  shape_typ* saved = copy_chain(wire->shape);
  const term_typ *from = wire->termFrom(), *to = wire->termTo();
  const int result = change();
  // Some changes leave the wire turned round, its ends exchanged.
  const bool turned = from != to && wire->termFrom() == to && wire->termTo() == from;
  if (!same_chain(saved, wire->shape, turned)) {
    std::vector<pour_joins> now;
    bool cut = false;
    for (watched* p : near) {
      now.push_back(refill_pour_term(p->pour));
      if (now.back().ok && parted(p->joins, now.back())) cut = true;
    }
    if (cut) {
      if (turned) irtu_WireInvert(wire);
      put_back(wire, saved);
      return 0;
    }
    // What the change joined stays joined for the changes after it.
    for (size_t i = 0; i < near.size(); ++i)
      if (now[i].ok) near[i]->joins = std::move(now[i]);
  }
  corner_steps::free_chain(saved);
  return result;
}
