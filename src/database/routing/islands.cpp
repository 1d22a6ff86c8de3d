#include "database/routing/islands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "database/shapes/shape_clearance.h"
#include "geometry/clearance_tests.h"
#include "database/breakup.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/power_islands.h"

namespace {

struct disjoint_sets {
  std::vector<int> parent;
  explicit disjoint_sets(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int i) {
    while (parent[static_cast<size_t>(i)] != i) {
      parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
      i = parent[static_cast<size_t>(i)];
    }
    return i;
  }
  // The smaller index stays the root, so a group's root is its first member.
  void unite(int a, int b) {
    a = find(a), b = find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent[static_cast<size_t>(b)] = a;
  }
};

// One shape of the net's copper and the node (terminal or wire) it belongs to.
struct copper_piece {
  const shape_typ* shape;
  int node;
};

bool island_live(const wire_typ* w) { return w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED; }

// A shape on no layer stands for a plane reference, not for copper of its own.
bool copper_shape(const shape_typ* s) {
  return s->zlo > 0 && !s->isDeleted() && !s->pathOutline();
}

bool layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// Touching counts: the shapes are tested as closer than one unit.
bool copper_touches(const shape_typ* a, const shape_typ* b) {
  if (!layers_meet(a, b)) return false;
  const int32_t clearance = check_clearance();
  const int touched = check_touch_flag;
  const bool meet = shapes_within_clearance(a, b, 1);
  set_check_clearance(clearance);
  check_touch_flag = touched;
  return meet;
}

// A terminal drawn without copper of its own (a junction point) is the
// point itself on its layers.
struct point_copper {
  shape_typ shape;
  explicit point_copper(const term_typ* t) {
    shape.setShapeKind(CIRCLE);
    shape.setDiameter(0);
    shape.xpt = shape.xsize = t->x;
    shape.ypt = shape.ysize = t->y;
    shape.xlo = shape.xhi = t->x;
    shape.ylo = shape.yhi = t->y;
    shape.zlo = t->zlo;
    shape.zhi = t->zhi;
    shape.setObjKind(OBJ_TERM);
  }
};

bool has_copper(const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (copper_shape(s)) return true;
  return false;
}

// A wiring polygon is copper drawn on the net like a wire: a pin it covers
// is joined through it, as the editor and the oracle see the board.  (Plane
// copper joins through its refill instead.)
bool polygon_copper(const term_typ* t) { return t->node() == METAL && !is_plane_copper(t) && has_copper(t); }

bool has_polygon_copper(const net_typ* net) {
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (polygon_copper(t)) return true;
  return false;
}

// Calls f(i, j), i < j, for every pair of the pieces (in order of left x)
// whose boxes meet or lie within a unit of each other, each pair once.
// Swept along x alone, a long piece is tried against every piece that
// starts within its length (a ground wire across the board against most
// of its net): a larger net's pieces go into bands of height, each band is
// swept along x, and a pair is taken in the band holding the foot of the
// height the two share.
template <class F>
void for_each_near_pair(const std::vector<copper_piece>& pieces, F&& f) {
  const size_t n = pieces.size();
  constexpr size_t kSweptWhole = 64;
  if (n <= kSweptWhole) {
    for (size_t i = 0; i < n; ++i) {
      const shape_typ* a = pieces[i].shape;
      for (size_t j = i + 1; j < n && pieces[j].shape->xlo <= a->xhi + 1; ++j) {
        const shape_typ* b = pieces[j].shape;
        if (b->ylo > a->yhi + 1 || a->ylo > b->yhi + 1) continue;
        f(i, j);
      }
    }
    return;
  }
  struct box4 {
    int64_t xlo, xhi, ylo, yhi;
  };
  std::vector<box4> box(n);
  int64_t ylo = INT64_MAX, yhi = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    const shape_typ* s = pieces[i].shape;
    box[i] = {s->xlo, s->xhi, s->ylo, s->yhi};
    ylo = std::min(ylo, box[i].ylo), yhi = std::max(yhi, box[i].yhi);
  }
  // Heights grown by a unit on each side, so that pieces a unit apart
  // share a band.
  const int64_t foot = ylo - 1;
  const auto bands = static_cast<int64_t>(std::min<size_t>(1024, 2 * static_cast<size_t>(std::sqrt(static_cast<double>(n)))));
  const int64_t height = (yhi + 1 - foot) / bands + 1;
  const auto band_of = [foot, height](int64_t y) { return static_cast<size_t>((y - foot) / height); };
  std::vector<uint32_t> start(static_cast<size_t>(bands) + 2, 0);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = band_of(box[i].ylo - 1), e = band_of(box[i].yhi + 1); k <= e; ++k) ++start[k + 2];
  for (size_t k = 2; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<uint32_t> listed(start.back());
  for (size_t i = 0; i < n; ++i)
    for (size_t k = band_of(box[i].ylo - 1), e = band_of(box[i].yhi + 1); k <= e; ++k)
      listed[start[k + 1]++] = static_cast<uint32_t>(i);
  // Each band lists its pieces in order of left x, as they were added.
  for (size_t k = 0; k + 1 < start.size(); ++k) {
    const uint32_t end = start[k + 1];
    for (uint32_t p = start[k]; p < end; ++p) {
      const size_t i = listed[p];
      const box4& a = box[i];
      for (uint32_t q = p + 1; q < end && box[listed[q]].xlo <= a.xhi + 1; ++q) {
        const size_t j = listed[q];
        const box4& b = box[j];
        if (b.ylo > a.yhi + 1 || a.ylo > b.yhi + 1) continue;
        if (band_of(std::max(a.ylo, b.ylo) - 1) != k) continue;
        f(i, j);
      }
    }
  }
}

}  // namespace

copper_groups group_net_copper(net_typ* net, bool copper_alone) {
  copper_groups out;
  if (!net) return out;
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) out.terms.push_back(t);
  const int terms = static_cast<int>(out.terms.size());
  std::vector<const wire_typ*> routed;
  // Fixed wiring is the design's own: it joins its ends as given, and where
  // it touches other fixed wiring the breakup makes a protected connection;
  // a via of the router's that its copper touches it joins.
  auto by_copper = [](const wire_typ* w) { return w->shape && !w->fixed(); };
  bool links = false;
  size_t fixed_copper = 0;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!island_live(w)) continue;
    if (by_copper(w)) routed.push_back(w);
    else links = links || (w->from && w->to);
  }
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (island_live(w) && w->shape && w->fixed()) routed.push_back(w), ++fixed_copper;
  const size_t routing = routed.size() - fixed_copper;  // routed[routing...] is the fixed wiring
  const bool polygons = has_polygon_copper(net);
  // A net without wiring (most nets when the breakup runs) is a group per
  // terminal: nothing below would join two.
  if (routing == 0 && !links && !polygons) {
    out.group.resize(out.terms.size());
    std::iota(out.group.begin(), out.group.end(), 0);
    return out;
  }
  // The terminals' places in the list by address (the first place of one
  // listed twice): a small net's list is scanned, a larger one's searched
  // in a sorted copy; the breakup groups every net's copper three times,
  // most nets are small, and a table per net costs more than it finds.
  constexpr int kScanned = 24;
  std::vector<std::pair<const term_typ*, int>> index;
  auto by_address = [](const std::pair<const term_typ*, int>& a, const std::pair<const term_typ*, int>& b) {
    return std::less<const term_typ*>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
  };
  if (terms > kScanned) {
    index.reserve(out.terms.size());
    for (int i = 0; i < terms; ++i) index.emplace_back(out.terms[static_cast<size_t>(i)], i);
    std::sort(index.begin(), index.end(), by_address);
  }
  auto place_of = [&](const term_typ* t) {
    if (terms <= kScanned) {
      const auto at = std::find(out.terms.begin(), out.terms.end(), t);
      return at != out.terms.end() ? static_cast<int>(at - out.terms.begin()) : -1;
    }
    const auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(t, INT_MIN), by_address);
    return at != index.end() && at->first == t ? at->second : -1;
  };
  disjoint_sets sets(out.terms.size() + routed.size());
  // Connections without shapes are links of their own.
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!island_live(w) || by_copper(w) || !w->from || !w->to) continue;
    if (copper_alone && (breakup_remakes_wire(w) || is_plane_copper(w->from) || is_plane_copper(w->to))) continue;
    const int a = place_of(w->from), b = place_of(w->to);
    if (a >= 0 && b >= 0) sets.unite(a, b);
  }
  // Connections alone (the breakup's own, before routing) need no copper.
  if (routing > 0 || fixed_copper > 0 || polygons) {
    // A terminal's copper: its shapes, or the point it stands on.
    // (Terminal i's shapes are copper[first[i]] up to copper[first[i + 1]].)
    std::unique_ptr<std::deque<point_copper>> points;  // stays where it is as it grows
    std::vector<const shape_typ*> copper;
    std::vector<size_t> first(static_cast<size_t>(terms) + 1, 0);
    for (int i = 0; i < terms; ++i) {
      const term_typ* t = out.terms[static_cast<size_t>(i)];
      if (copper_alone && is_plane_copper(t)) {
        // A plane's or pour's outline is not its copper: the refill is.
      } else if (!has_copper(t)) {
        if (t->zlo > 0) {
          if (!points) points = std::make_unique<std::deque<point_copper>>();
          copper.push_back(&points->emplace_back(t).shape);
        }
      } else {
        for (const shape_typ* s = t->shape; s; s = s->next)
          if (copper_shape(s)) copper.push_back(s);
      }
      first[static_cast<size_t>(i) + 1] = copper.size();
    }
    // A wire takes a terminal at its own ends; the design's own wiring also
    // takes a via of the router's that it passes under, as the editor that
    // takes the board back sees them (a read of the files joins them too).
    // A pad a wire passes over stays apart, and two terminals meet only
    // through wiring (vias stacked on a pin, or two pads that touch, are
    // joined by the stub the breakup gives them, not counted joined before
    // it).  A via that only the design's own wiring reaches, touching other
    // fixed wiring, is joined to it by the protected connection the breakup
    // makes.
    enum reached_by : char { kNoWiring, kFixedWiringOnly, kRoutedWiring };
    std::vector<char> reached(static_cast<size_t>(terms), kNoWiring);
    for (size_t k = 0; k < routed.size(); ++k)
      for (const term_typ* end : {routed[k]->from, routed[k]->to}) {
        const int at = end ? place_of(end) : -1;
        if (at < 0) continue;
        char& r = reached[static_cast<size_t>(at)];
        r = k >= routing && r != kRoutedWiring ? kFixedWiringOnly : kRoutedWiring;
      }
    std::vector<copper_piece> pieces;
    for (int i = 0; i < terms; ++i)
      for (size_t k = first[static_cast<size_t>(i)]; k < first[static_cast<size_t>(i) + 1]; ++k)
        pieces.push_back({copper[k], i});
    for (size_t k = 0; k < routed.size(); ++k) {
      const int node = terms + static_cast<int>(k);
      for (const shape_typ* s = routed[k]->shape; s; s = s->next)
        if (copper_shape(s)) pieces.push_back({s, node});
    }
    // A sweep along x: each piece meets only those that start before it
    // ends.
    std::sort(pieces.begin(), pieces.end(),
              [](const copper_piece& a, const copper_piece& b) { return a.shape->xlo < b.shape->xlo; });
    const auto join_if_touching = [&](size_t i, size_t j) {
      const int ni = pieces[i].node, nj = pieces[j].node;
      if (ni < terms && nj < terms) {
        const term_typ* ti = out.terms[static_cast<size_t>(ni)];
        const term_typ* tj = out.terms[static_cast<size_t>(nj)];
        if (!polygon_copper(ti) && !polygon_copper(tj)) return;
        if (sets.find(ni) != sets.find(nj) && copper_touches(pieces[i].shape, pieces[j].shape)) sets.unite(ni, nj);
        return;
      }
      // Wires meet wires of their own kind: routed wiring joins where its
      // copper touches, the design's own where the breakup says.
      const bool fixed_i = ni >= terms + static_cast<int>(routing), fixed_j = nj >= terms + static_cast<int>(routing);
      if (ni >= terms && nj >= terms && (fixed_i || fixed_j)) return;
      if (ni < terms || nj < terms) {
        const int at = std::min(ni, nj);
        const term_typ* t = out.terms[static_cast<size_t>(at)];
        const wire_typ* w = routed[static_cast<size_t>(std::max(ni, nj) - terms)];
        if (t != w->from && t != w->to && (!t->isVia() || !w->fixed() || reached[static_cast<size_t>(at)] == kFixedWiringOnly))
          return;
      }
      if (sets.find(ni) == sets.find(nj)) return;
      if (copper_touches(pieces[i].shape, pieces[j].shape)) sets.unite(ni, nj);
    };
    for_each_near_pair(pieces, join_if_touching);
  }
  out.group.resize(out.terms.size());
  for (int i = 0; i < terms; ++i) out.group[static_cast<size_t>(i)] = sets.find(i);
  // A group of wires alone holds no terminal: its root is a wire, and the
  // terminals reach it through their own root only.
  return out;
}

namespace {

// The islands of a net whose wiring holds no copper to test (its open and
// fixed connections alone, as the breakup leaves most nets): the groups that
// group_net_copper gives, found in tables kept from one net to the next.
// The breakup numbers every net's islands three or four times, and making
// the tables afresh each time was most of the work on boards of small nets.
// Returns -1 for a net with copper to test.
int number_islands_without_copper(net_typ* net) {
  net->rebuildTermLinks();
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (island_live(w) && w->shape && !w->fixed()) return -1;
  if (has_polygon_copper(net)) return -1;
  static std::vector<term_typ*> terms;
  static std::vector<std::pair<const term_typ*, int>> index;
  static std::vector<int> number;
  static std::vector<int> island;
  terms.clear();
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  const int n = static_cast<int>(terms.size());
  // As group_net_copper: a small list is scanned, a larger one searched by
  // address; a terminal listed twice is found at its first place.
  constexpr int kScanned = 24;
  auto by_address = [](const std::pair<const term_typ*, int>& a, const std::pair<const term_typ*, int>& b) {
    return std::less<const term_typ*>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
  };
  if (n > kScanned) {
    index.clear();
    for (int i = 0; i < n; ++i) index.emplace_back(terms[static_cast<size_t>(i)], i);
    std::sort(index.begin(), index.end(), by_address);
  }
  auto place_of = [&](const term_typ* t) {
    if (n <= kScanned) {
      const auto at = std::find(terms.begin(), terms.end(), t);
      return at != terms.end() ? static_cast<int>(at - terms.begin()) : -1;
    }
    const auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(t, INT_MIN), by_address);
    return at != index.end() && at->first == t ? at->second : -1;
  };
  // number doubles as the union-find's parents, then as the island numbers.
  number.resize(static_cast<size_t>(n));
  std::iota(number.begin(), number.end(), 0);
  auto find = [](int i) {
    while (number[static_cast<size_t>(i)] != i) {
      number[static_cast<size_t>(i)] = number[static_cast<size_t>(number[static_cast<size_t>(i)])];
      i = number[static_cast<size_t>(i)];
    }
    return i;
  };
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!island_live(w) || !w->from || !w->to) continue;
    int a = place_of(w->from), b = place_of(w->to);
    if (a < 0 || b < 0) continue;
    a = find(a), b = find(b);
    if (a == b) continue;
    if (b < a) std::swap(a, b);
    number[static_cast<size_t>(b)] = a;
  }
  // Roots are a group's first member: numbered in the order of the list.
  island.resize(static_cast<size_t>(n));
  int islands = 0;
  for (int i = 0; i < n; ++i) {
    const int root = find(i);
    island[static_cast<size_t>(i)] = root == i ? ++islands : island[static_cast<size_t>(root)];
    terms[static_cast<size_t>(i)]->subnet = island[static_cast<size_t>(i)];
  }
  return islands;
}

}  // namespace

int number_net_islands(net_typ* net) {
  if (!net) return 0;
  if (net->isPower()) return number_power_net_islands(net);
  if (const int islands = number_islands_without_copper(net); islands >= 0) return islands;
  const copper_groups g = group_net_copper(net);
  std::vector<int> number(g.terms.size(), 0);
  int n = 0;
  for (size_t i = 0; i < g.terms.size(); ++i) {
    const auto root = static_cast<size_t>(g.group[i]);
    if (!number[root]) number[root] = ++n;
    g.terms[i]->subnet = number[root];
  }
  return n;
}

void flood_mark_island(term_typ* t) {
  if (!t) return;
  const int n = t->subnet;
  // A work list, not recursion: a net may chain thousands of terminals.
  std::vector<term_typ*> pending{t};
  while (!pending.empty()) {
    term_typ* at = pending.back();
    pending.pop_back();
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w || w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED) continue;
      term_typ* far = w->otherEnd(at);
      if (!far || far->subnet == n) continue;
      far->subnet = n;
      pending.push_back(far);
    }
  }
}

void renumber_island(net_typ* net, term_typ* t, int number) {
  if (!net || !t) return;
  const int old = t->subnet;
  for (term_typ* q = net->first_term; q; q = q->pterm)
    if (q->subnet == old) q->subnet = number;
  t->subnet = number;
  flood_mark_island(t);
}

namespace {

// A power net is whole when every terminal that the breakup would anchor is
// on the planes' island, reached by copper, a plane or an open anchor.
bool power_net_open(net_typ* net) {
  // Vias the passes stood on a plane reach it only once asked.
  for (term_typ* t = net->first_term; t; t = t->pterm) power_term_on_plane(t);
  const int islands = number_power_net_islands(net);
  // A join still open where copper now joins its ends is taken out anew.
  if (!pour_only_planes(net).empty())
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->fixed() && pour_join_settled(w)) return true;
  if (islands < 2) return false;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet != 1 && !is_plane_copper(t) &&
        !(t->flags2 & (breakup_term::kAnchorExcluded | breakup_term::kTreeExcluded)))
      return true;
  return false;
}

bool net_open(net_typ* net) { return net->isPower() ? power_net_open(net) : number_net_islands(net) > 1; }

}  // namespace

int reopen_split_nets() {
  int reopened = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->fixed() || (net->flags & net_flags::kSpecial) || !net->first_term) continue;
    if (!net_open(net)) continue;
    net->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(net, 0, false);
    ++reopened;
  }
  return reopened;
}
