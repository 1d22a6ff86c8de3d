// One search of the space-tile router: the reset at the start of a
// connection, the seeding of both ends, the loop that grows the source side
// until the cheapest way to the target is known, the expansion of a probe
// within its layer and through the via planes, and the estimate of the cost
// still to go.
#include <algorithm>
#include <cmath>

#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "rules/via_grid.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power_terms.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile_internal.h"
#include "route/fanout/via_table.h"
#include "route/tile/space_router.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace space_tiling;

namespace {

using namespace space_dir;

// Smallest even number strictly above v: 5 gives 6, 6 gives 8. Even doubled coordinates are whole
// design units, so this steps to the next whole unit outside a bound. Negative odd values work
// too, -3 gives -2.
int32_t even_above(int32_t v) { return (v & 1) ? v + 1 : v + 2; }
int32_t even_below(int32_t v) { return (v & 1) ? v - 1 : v - 2; }
// Yields 1 for an odd value and 0 for an even one, negative values included, so it can be added to
// or taken from a bound to round it to even.
int32_t odd_of(int32_t v) { return v & 1; }

// Copies the eight bounds into the extended type, whose own additional state keeps its default
// values.
octagon_bounds_ext ext_of(const octagon_bounds& o) {
  octagon_bounds_ext e;
  static_cast<octagon_bounds&>(e) = o;
  return e;
}

// The window of a region's side along the side (straight sides only).
void side_window(const octagon_bounds& r, int d, int64_t& lo, int64_t& hi) {
  // A side's end points lie where the diagonal bounds cut it. With X and Y doubled and a, b plain,
  // X = Y - 2a and X = 2b - Y. For yhi = 20, ahi = 10 and bhi = 17 the north side runs from X = 0
  // to X = 14. The xlo and xhi bounds are not consulted, so the diagonal bounds have to be tight.
  // The 64-bit results leave room for the doubling.
  switch (d) {
    case kN: lo = r.yhi - 2LL * r.ahi, hi = 2LL * r.bhi - r.yhi; break;
    case kS: lo = 2LL * r.blo - r.ylo, hi = r.ylo - 2LL * r.alo; break;
    case kE: lo = r.xhi + 2LL * r.alo, hi = 2LL * r.bhi - r.xhi; break;
    default: lo = 2LL * r.blo - r.xlo, hi = r.xlo + 2LL * r.ahi; break;
  }
}

// Price of moving a distance d when the first c0 units can be made at the coefficient own and the
// rest at other. If own is no cheaper, the whole way is priced at other. With own 1, other 3, c0 4
// and d 10 the result is 4 + 18 = 22.
double move_cost(double own, double other, double c0, double d) {
  if (own >= other) return other * d;
  if (c0 < d) return own * c0 + other * (d - c0);
  return own * d;
}

}  // namespace

// Takes the largest clearance that can apply on the layer, from the layer's routing rule, the
// design and, if the layer has a record, its wire and via maxima. The extra unit keeps the search
// area strictly larger than that clearance.
int32_t space_layer_halo(int layer) {
  int32_t h = std::max(layer_route(layer).clearance, design_largest_clearance());
  if (const layer_typ* l = layer_record(layer)) h = std::max({h, l->largest_wire_clearance, l->largest_via_clearance});
  return h + 1;
}

// -- region kernels of the expansion -------------------------------------------------------

bool clip_beyond_side(const SpaceProbe* p, octagon_bounds_ext& r, int d) {
  // Straight sides step to the next even doubled coordinate, diagonal sides by one, since a and b
  // are plain. A probe with yhi = 20 leaves the region from Y = 22 northward. The region is
  // changed in place even when the result is true, so a caller that still needs the old one must
  // copy it first.
  const octagon_bounds& P = p->_location;
  switch (d) {
    case kN: return r.raiseYlo(even_above(P.yhi)) || r.isEmpty();
    case kS: return r.lowerYhi(even_below(P.ylo)) || r.isEmpty();
    case kE: return r.raiseXlo(even_above(P.xhi)) || r.isEmpty();
    case kW: return r.lowerXhi(even_below(P.xlo)) || r.isEmpty();
    case kNE: return r.raiseBlo(P.bhi + 1) || r.isEmpty();
    case kSW: return r.lowerBhi(P.blo - 1) || r.isEmpty();
    case kSE: return r.lowerAhi(P.alo - 1) || r.isEmpty();
    case kNW: return r.raiseAlo(P.ahi + 1) || r.isEmpty();
    default: return false;
  }
}

bool clip_to_beam(const SpaceProbe* p, const SpaceTile*, octagon_bounds_ext& r, int d) {
  const octagon_bounds& P = p->_location;
  // The doubled diagonal bounds can exceed 32 bits, so the sums are made in 64 bits and saturated
  // here instead of wrapping round to the other end of the range.
  auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // The shadow is the span of the probe's leading side, the same formulas as side_window, rounded
  // inward to even coordinates. For a move north with yhi = 21, ahi = 5 and bhi = 20 the side runs
  // from 11 to 19 and the beam from 12 to 18. Diagonal directions leave the region untouched and
  // return false.
  switch (d) {
    case kN:
      return r.raiseXlo(c(P.yhi - 2LL * P.ahi + odd_of(P.yhi))) ||
             r.lowerXhi(c(2LL * P.bhi - P.yhi - odd_of(P.yhi))) || r.isEmpty();
    case kS:
      return r.lowerXhi(c(P.ylo - 2LL * P.alo - odd_of(P.ylo))) ||
             r.raiseXlo(c(2LL * P.blo - P.ylo + odd_of(P.ylo))) || r.isEmpty();
    case kE:
      return r.lowerYhi(c(2LL * P.bhi - P.xhi - odd_of(P.xhi))) ||
             r.raiseYlo(c(P.xhi + 2LL * P.alo + odd_of(P.xhi))) || r.isEmpty();
    case kW:
      return r.raiseYlo(c(2LL * P.blo - P.xlo + odd_of(P.xlo))) ||
             r.lowerYhi(c(P.xlo + 2LL * P.ahi - odd_of(P.xlo))) || r.isEmpty();
    default: return false;
  }
}

// Compares for equality, which relies on the probe's region lying within the tile. A true result
// tells expandStraight that nothing of the tile is left in that direction and that it has to cross
// to the neighbours.
bool touches_tile_side(const SpaceProbe* p, const SpaceTile* t, int d) {
  const octagon_bounds& P = p->_location;
  switch (d) {
    case kN: return P.yhi == t->yhi;
    case kS: return P.ylo == t->ylo;
    case kE: return P.xhi == t->xhi;
    case kW: return P.xlo == t->xlo;
    case kNE: return P.bhi == t->bhi;
    case kSW: return P.blo == t->blo;
    case kSE: return P.alo == t->alo;
    case kNW: return P.ahi == t->ahi;
    default: return false;
  }
}

// -- the start of a connection -----------------------------------------------------------------

void SpaceRouter::start_connection(net_typ* n, bool astar, bool doubled, bool undo, bool diag, bool diag4,
                                   bool globalPath) {
  // Probes of the previous connection are given up here, so pointers to them, such as a chain
  // returned by search(), must be finished with before the next call.
  probes_.rewind();
  reset();
  net = n;
  modes.astar = astar, modes.doubled = doubled, modes.undo = undo;
  modes.diag = diag, modes.diag4 = diag4, modes.globalPath = globalPath;
  // The bucket arrays are not cleared, as that would mean touching 50000 entries per heap for each
  // connection. minBucket starts one past the last index so that the first real bucket is lower.
  for (SpaceProbeHeap* h : {&fromHeap, &toHeap}) {
    h->costLimit = kSpaceHeapBuckets;
    h->minBucket = kSpaceHeapBuckets;
    h->maxBucket = h->currentBucket = h->leftInBucket = 0;
    h->seeds = nullptr;
    // While these are false, target, the layer range and terminalBox still hold values of an
    // earlier connection. Code that reads them must test the matching flag first, as estimate
    // does.
    h->seedBoundsValid = h->targetBoxValid = h->noViaCompletion = false;
  }
  shownProbe = nullptr;
  shownMode = 0;
  fromProbes = toProbes = terminatedProbes = 0;
  modes.fromEnabled = modes.toEnabled = false;
  // Tiles and buckets of earlier searches count as empty from here on.
  ++searchGeneration;
  // Buckets start with generation 0, so the current generation must stay positive to keep an
  // unused bucket from looking current.
  if (searchGeneration <= 0) searchGeneration = 1;
}

// Clears the collected mark on each tile straight away, so that it does not outlive the call. The
// result is chained through the tiles' next pointers and should be walked before anything else
// relinks them.
SpaceTile* SpaceRouter::collectTiles(const octagon_bounds& o, int rec) {
  SpaceTile* chain = collect(o, rec, true, true);
  for (SpaceTile* t = chain; t; t = t->next) t->state &= static_cast<uint8_t>(~space_state::kCollected);
  return chain;
}

// -- seeding --------------------------------------------------------------------------------------

void SpaceRouter::addSeedProbe(SpaceTile* u, shape_typ* s, const octagon_bounds_ext& r, bool fromSide) {
  SpaceProbe* p = newProbe();
  const term_typ* owner = s && s->objKind() == OBJ_TERM ? s->term() : nullptr;
  const bool via = owner && owner->isVia();
  // The kind bit 0x04 takes precedence over the via case: a via's seed in such a tile starts at
  // 100, not at the via cost. Elsewhere a seed on a via starts with the via's price, and viaCount
  // below starts at 1 to match.
  p->cost = (u->kind & 0x04) ? 100.0 : via ? costs._viaCost : 0.0;
  if (modes.diag4) {
    double v[4];
    tile_cost_vector(u, v);
    // An axis along which the region has extent gets coefficient 0, while an axis on which it is a
    // single line gets the tile's own price.
    p->cxh = r.xlo == r.xhi ? v[0] : 0;
    p->cyh = r.ylo == r.yhi ? v[1] : 0;
    p->ca = r.alo == r.ahi ? v[2] : 0;
    p->cb = r.blo == r.bhi ? v[3] : 0;
  }
  // The base point is rounded to a whole design unit towards zero: 7 becomes 6 and -7 becomes -6,
  // so it can lie one doubled unit outside the region. refX and refY keep the unrounded corner.
  p->baseX = (r.xlo / 2) * 2;
  p->baseY = (r.ylo / 2) * 2;
  p->refX = r.xlo, p->refY = r.ylo;
  p->viaCount = via ? 1 : 0;
  p->termShape = s;
  p->tile = u;
  p->_location = r;
  p->flags = (fromSide ? space_probe_flag::kFromSide : 0u) | ((u->kind & 0x04) ? space_probe_flag::kViolation : 0u);
  // A seed of one end is part of the goal of the other, so it widens the target octagon and layer
  // range of the opposite heap. Both ends therefore have to be seeded before estimates against
  // these targets mean anything, which is why seed_connection queues the seeds last.
  SpaceProbeHeap& other = fromSide ? toHeap : fromHeap;
  const uint32_t layer = static_cast<uint32_t>(tileLayer(u));
  if (!other.seedBoundsValid) {
    other.target = r;
    other.minLayer = other.maxLayer = layer;
    other.seedBoundsValid = true;
  } else {
    octagon_bounds& t = other.target;
    t.xlo = std::min(t.xlo, r.xlo), t.ylo = std::min(t.ylo, r.ylo), t.alo = std::min(t.alo, r.alo);
    t.blo = std::min(t.blo, r.blo), t.xhi = std::max(t.xhi, r.xhi), t.yhi = std::max(t.yhi, r.yhi);
    t.ahi = std::max(t.ahi, r.ahi), t.bhi = std::max(t.bhi, r.bhi);
    other.minLayer = std::min(other.minLayer, layer), other.maxLayer = std::max(other.maxLayer, layer);
  }
  SpaceProbeHeap& own = fromSide ? fromHeap : toHeap;
  // Seeds are first chained through nextInBucket under the heap's seeds pointer. They wait there
  // until seed_connection calls queue_seeds.
  p->nextInBucket = own.seeds;
  own.seeds = p;
  // The list is taken by reference, so the assignment below changes the tile's own head pointer.
  // This list is how seedRegion notices earlier seeds and how search finds the target side's
  // probes.
  SpaceProbe*& list = tileList(u, fromSide);
  p->nextInTile = list;
  list = p;
  if (fromSide) ++fromProbes;
  else ++toProbes;
  if (log_level >= 2)
    out_printf(fromSide ? "## Seeding FromProbe at current cost %g in layer %d\n"
                        : "## Seeding ToProbe at current cost %g in layer %d\n",
               p->cost, static_cast<int>(layer));
}

void SpaceRouter::seedRegion(shape_typ* s, const octagon_bounds& region, int rec, bool fromSide) {
  for (SpaceTile* u = collectTiles(region, rec); u; u = u->next) {
    bool covered = false;
    // A tile gets no second seed where one of the same side already overlaps the whole requested
    // region. The first shape seeded there wins, so overlapping pads and wires do not pile up
    // probes.
    for (SpaceProbe* h = tileListOf(u, fromSide); h && !covered; h = h->nextInTile) covered = overlaps4(h->_location, region);
    if (covered) continue;
    octagon_bounds_ext c = ext_of(*u);
    // The seed is cut to the part of the region inside this tile, so a region spanning three tiles
    // gives up to three seeds, each tied to its own tile.
    if (!octagon_intersect(c, region)) continue;
    addSeedProbe(u, s, c, fromSide);
  }
}

void SpaceRouter::seedWire(wire_typ* w, bool fromSide) {
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (s->zlo < 1 || s->zlo > layers_) continue;
    // For these shapes xsize and ysize are read as the second end point of the centre line, not as
    // extents. They are widened to 64 bits before doubling.
    const int64_t x0 = s->xpt, y0 = s->ypt, x1 = s->xsize, y1 = s->ysize;
    octagon_bounds o;
    o.xlo = static_cast<int32_t>(2 * std::min(x0, x1)), o.xhi = static_cast<int32_t>(2 * std::max(x0, x1));
    o.ylo = static_cast<int32_t>(2 * std::min(y0, y1)), o.yhi = static_cast<int32_t>(2 * std::max(y0, y1));
    // The diagonal bounds come from the two end points, so a slanted segment is seeded along its
    // line and not over its bounding box. From (0,0) to (5,5), a is 0 to 0 and b is 0 to 10.
    o.alo = static_cast<int32_t>(std::min(y0 - x0, y1 - x1)), o.ahi = static_cast<int32_t>(std::max(y0 - x0, y1 - x1));
    o.blo = static_cast<int32_t>(std::min(x0 + y0, x1 + y1)), o.bhi = static_cast<int32_t>(std::max(x0 + y0, x1 + y1));
    seedRegion(s, o, s->zlo, fromSide);
  }
}

void SpaceRouter::seedTerminal(term_typ* t, wire_typ* arriving, bool fromSide, bool top,
                               std::vector<term_typ*>& visited) {
  if (!t || std::find(visited.begin(), visited.end(), t) != visited.end()) return;
  // Marked before the links are followed, because wiring can form loops and the recursion would
  // otherwise not end. seed_connection also uses this list afterwards to learn which terminals are
  // already joined.
  visited.push_back(t);
  // A terminal hidden from the search (one of a pair's member terminals
  // while the pair is routed as one) gets no seeds of its own.
  if (t->node() != XYZ && !(t->kind_word & term_kind::kPickHidden)) {
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (s->xhi <= s->xlo || s->yhi <= s->ylo) continue;
      // The span is cut to the routing layers 1 to layers_, so a shape that is on layer 0 alone
      // gives no seed here.
      for (int z = std::max<int>(s->zlo, 1); z <= std::min<int>(s->zhi, layers_); ++z) {
        int64_t xlo, ylo, xhi, yhi;
        // A seed away from the centre must lie inside the pad, which only
        // a rectangle's box promises.
        if (t->node() == PIN || t->isVia() || s->shapeKind() != RECTANGLE) {
          xlo = xhi = (static_cast<int64_t>(s->xlo) + s->xhi) / 2;
          ylo = yhi = (static_cast<int64_t>(s->ylo) + s->yhi) / 2;
        } else {
          // Insets the pad by half the layer's wire width, rounded up, so that a wire ending on
          // the seed stays within the pad. Width 7 gives 4, and a pad from 0 to 20 is seeded from
          // 4 to 16. A pad from 0 to 6 would give 4 to 2, and so collapses to its centre, 3. Each
          // axis collapses on its own.
          const int64_t h = (layer_route(z).wire_width + 1) / 2;
          xlo = s->xlo + h, xhi = s->xhi - h, ylo = s->ylo + h, yhi = s->yhi - h;
          if (xlo > xhi) xlo = xhi = (static_cast<int64_t>(s->xlo) + s->xhi) / 2;
          if (ylo > yhi) ylo = yhi = (static_cast<int64_t>(s->ylo) + s->yhi) / 2;
        }
        seedRegion(s, box_octagon(static_cast<int32_t>(xlo), static_cast<int32_t>(ylo), static_cast<int32_t>(xhi),
                                  static_cast<int32_t>(yhi)),
                   z, fromSide);
      }
    }
  }
  // Links are followed even from a terminal that received no seeds, so a branch point or hidden
  // terminal still leads on to the copper behind it.
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    wire_typ* w = static_cast<wire_typ*>(l->item);
    // Only routed wiring joins terminals: an unrouted connection of the net
    // is no path between its ends.
    if (!w || w->state() == WIRE_DELETED || w->state() == WIRE_HIDDEN || !w->shape) continue;
    if (w->from != w->to) {
      // The far terminal is seeded before the wire. Where a pad's seed and the wire overlap in a
      // tile, the pad's seed is already there and seedRegion drops the wire's.
      seedTerminal(w->from == t ? w->to : w->from, w, fromSide, top, visited);
      // A path may also end on the wiring of an end: it is teed into the
      // wire there.  The wire a terminal was reached by is seeded once.
      if (w != arriving) seedWire(w, fromSide);
    }
  }
}

// Expects start_connection to have run for the net. Seeds everything joined to t1 as the source
// and everything joined to t2 as the target, then queues both. A false result means either that
// the ends are already joined or that an end which is required got no seed.
bool SpaceRouter::seed_connection(term_typ* t1, term_typ* t2) {
  std::vector<term_typ*> visited;
  seedTerminal(t1, nullptr, true, true, visited);
  // Equal ends ask for a connection from t1 to something else on the net. The first terminal in
  // net order that t1's wiring does not reach, and that is on a routing layer and not hidden,
  // becomes the target.
  if (t1 == t2) {
    term_typ* other = nullptr;
    for (term_typ* t = net ? net->first_term : nullptr; t && !other; t = t->pterm)
      if (std::find(visited.begin(), visited.end(), t) == visited.end() && t->zlo > 0 &&
          !(t->kind_word & term_kind::kPickHidden))
        other = t;
    if (other) seedTerminal(other, nullptr, false, true, visited);
  } else if (std::find(visited.begin(), visited.end(), t2) != visited.end()) {
    if (view_engr) out_printf("## Redundant connection\n");
    return false;
  } else {
    seedTerminal(t2, nullptr, false, true, visited);
  }
  modes.viaRules = false;
  // Must precede queue_seeds, since viaRules and the terminal box change what estimate returns.
  if (net && net->isPower()) {
    powerTerminalBox();
    modes.viaRules = true;
  }
  // With equal ends a missing target is accepted, because a connection may then end through a via
  // alone. The target heap is left unqueued in that case. This does not hinder search, which pops
  // from the source heap and finds target probes through the tile lists.
  if (fromHeap.seeds && (t1 == t2 || toHeap.seeds)) {
    queue_seeds(fromHeap);
    if (t1 != t2) queue_seeds(toHeap);
    return true;
  }
  if (view_engr) out_printf("## Failed to seed any probes\n");
  return false;
}

// The box of the net's copper on its planes: the shapes of every terminal
// that reaches a plane, where a connection may also end in a via.
void SpaceRouter::powerTerminalBox() {
  octagon_bounds box;
  bool any = false;
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (!term_on_flagged_layer(t)) continue;
    for (shape_typ* s = t->shape; s; s = s->next) {
      // Keeps shapes that start on layer 0 and skips paths flagged as outlines.
      if (s->zlo != 0 || (s->shapeKind() == PATH && s->polygonBit(shape_polygon::kPathOutline))) continue;
      int32_t ymx_lo, xpy_lo, ymx_hi, xpy_hi;
      s->outlineBox(ymx_lo, xpy_lo, ymx_hi, xpy_hi);
      octagon_bounds o;
      o.xlo = 2 * s->xlo, o.xhi = 2 * s->xhi, o.ylo = 2 * s->ylo, o.yhi = 2 * s->yhi;
      // outlineBox delivers the a and b ranges, which are plain units and so are not doubled like
      // x and y.
      o.alo = ymx_lo, o.ahi = ymx_hi, o.blo = xpy_lo, o.bhi = xpy_hi;
      if (!any) {
        box = o;
        any = true;
        continue;
      }
      box.xlo = std::min(box.xlo, o.xlo), box.ylo = std::min(box.ylo, o.ylo);
      box.alo = std::min(box.alo, o.alo), box.blo = std::min(box.blo, o.blo);
      box.xhi = std::max(box.xhi, o.xhi), box.yhi = std::max(box.yhi, o.yhi);
      box.ahi = std::max(box.ahi, o.ahi), box.bhi = std::max(box.bhi, o.bhi);
    }
  }
  // Without copper the flag stays false, and estimate then counts no distance towards the planes,
  // only the cost of reaching one.
  if (!any) return;
  // Unlike the seed targets, the box is the same for both directions, since either end may finish
  // on a plane.
  for (SpaceProbeHeap* h : {&fromHeap, &toHeap}) {
    h->terminalBox = box;
    h->targetBoxValid = true;
  }
}

// -- the search ----------------------------------------------------------------------------------------

void SpaceRouter::meet(SpaceProbe* p, SpaceProbe* q, SpaceTile* u) {
  octagon_bounds i = p->_location;
  // Beyond rejecting probes that do not touch, this guarantees low <= high for the clamps below,
  // which std::clamp requires.
  if (!octagon_intersect(i, q->_location)) return;
  // Each probe is priced at the point of the shared region nearest its own base, axis by axis. The
  // gap between the two points is then charged at the lower coefficient of the two probes. If p
  // lands at x = 10, q at x = 16 and their cxh are 2 and 3, the joint adds 12.
  const int64_t xP = std::clamp(p->baseX, i.xlo, i.xhi), yP = std::clamp(p->baseY, i.ylo, i.yhi);
  const int64_t xQ = std::clamp(q->baseX, i.xlo, i.xhi), yQ = std::clamp(q->baseY, i.ylo, i.yhi);
  double cost = probe_cost_at(*p, xP, yP) + probe_cost_at(*q, xQ, yQ) + std::min(p->cyh, q->cyh) * std::llabs(yP - yQ) +
                std::min(p->cxh, q->cxh) * std::llabs(xP - xQ);
  int bends = p->bends + q->bends;
  if (p->viaType != 0) {
    cost -= viaTypes[static_cast<size_t>(p->viaType)].viaCost;
    if (u->kind & 0x04) cost -= costs._viaViolationCost;
  } else {
    if (u->kind & 0x04) cost -= costs._initialViolationCost;
    // Two probes growing straight towards each other have opposite travel and add no bend. North
    // against east adds one. North against north adds two, since the path has to turn back. A seed
    // has no travel direction and adds none.
    if (p->travel != kNone && q->travel != kNone) {
      if (p->travel != opposite(q->travel)) ++bends;
      if (p->travel == q->travel) ++bends;
    }
  }
  // Costs with the same whole part count as a tie and the bends decide: 12.9 with one bend
  // replaces 12.3 with two. bestCost may therefore rise by less than one.
  if (cost < bestCost ||
      (static_cast<int64_t>(cost) == static_cast<int64_t>(bestCost) && bends < bestBends)) {
    bestCost = cost;
    bestBends = static_cast<uint16_t>(std::min(bends, 65535));
    bestFrom = p;
    bestTo = q;
  }
}

// Only the source side is grown; target probes stay where they were seeded. The loop runs until
// heap_pop yields nothing and keeps the best completion in bestCost, bestBends, bestFrom and
// bestTo. Returns the end of a parent chain, or null when no completion was found.
SpaceProbe* SpaceRouter::search() {
  bestCost = kSpaceNoCost;
  bestBends = 65535;
  bestFrom = bestTo = nullptr;
  while (SpaceProbe* p = heap_pop(fromHeap)) {
    // Such a probe is a finished connection by itself and needs no target probe. It competes on
    // cost with the joins found by meet and is not expanded.
    if (p->flags & space_probe_flag::kViaCompletion) {
      if (p->cost < bestCost || (p->cost == bestCost && p->bends < bestBends)) {
        bestCost = p->cost;
        bestBends = p->bends;
        bestFrom = p;
      }
      continue;
    }
    bool met = false;
    // All target probes of the tile are tried, since a later one may join more cheaply. A probe
    // that met one is not expanded further.
    for (SpaceProbe* q = tileListOf(p->tile, false); q; q = q->nextInTile) {
      octagon_bounds i = p->_location;
      if (octagon_intersect(i, q->_location)) met = true;
      meet(p, q, p->tile);
    }
    if (!met) expandProbe(p, true, p->travel != kNone ? p->travel : kN);
  }
  if (bestCost >= kSpaceNoCost) return nullptr;
  // Tested before bestTo is used, because bestTo may still hold the partner of an earlier, dearer
  // join.
  if (bestFrom && (bestFrom->flags & space_probe_flag::kViaCompletion)) return bestFrom;
  return joinProbeLists(bestFrom, bestTo);
}

// Reverses the target chain and hangs it onto f, so that the parent links from the returned target
// seed lead through t and f to the source seed. The target chain is rewritten in place, so a join
// can be made once per search.
SpaceProbe* SpaceRouter::joinProbeLists(SpaceProbe* f, SpaceProbe* t) {
  if (log_level >= 2) {
    out_printf("joinProbeLists: Found search completion at cost %g and bends %d!\n", bestCost, f->bends);
    for (const SpaceProbe* s : {f, t}) {
      out_printf(s == f ? "joinProbeLists: From probe\n" : "joinProbeLists: To probe\n");
      out_printf("Probe heap cost=%d\n", s->heapCost);
      out_printf("Probe current cost =%g\n", s->cost);
      out_printf("Probe direction is %s\n", name(s->travel));
    }
  }
  SpaceProbe* prev = f;
  int carried = kNone;
  const int vias = f->viaCount + t->viaCount;
  for (SpaceProbe* p = t; p;) {
    SpaceProbe* next = p->parent;
    p->parent = prev;
    const octagon_bounds& r = p->_location;
    // The base of the previous probe is pulled into this region, with a slack of one design unit
    // except across a straight travel direction. Neighbouring regions lie a unit apart, and the
    // slack lets the base stay on the near side of that gap.
    const int32_t widenX = (p->travel == kN || p->travel == kS) ? 0 : 2;
    const int32_t widenY = (p->travel == kE || p->travel == kW) ? 0 : 2;
    p->baseX = std::clamp(prev->baseX, r.xlo - widenX, r.xhi + widenX);
    p->baseY = std::clamp(prev->baseY, r.ylo - widenY, r.yhi + widenY);
    // Counts were made from the target end and must now run from the source. With 1 via in f and 2
    // in t, a target chain counting 2, 1, 0 becomes 1, 2, 3.
    p->viaCount = static_cast<uint16_t>(vias - p->viaCount);
    // Travel describes the step from the parent, so after the reversal each direction moves on by
    // one probe and turns round. Travels west, north, none from t to the seed become none, east,
    // south. The old value must be read before it is overwritten.
    const int old = p->travel;
    p->travel = carried;
    carried = opposite(old);
    if (!next) return p;
    prev = p;
    p = next;
  }
  return nullptr;
}

// -- expansion ----------------------------------------------------------------------------------------

void SpaceRouter::expandProbe(SpaceProbe* p, bool fromSide, int) {
  using namespace space_probe_flag;
  // A probe that comes back after its first expansion has its own layer dealt with. Only the layer
  // changes not yet marked done are carried on.
  if (p->expanded()) {
    if (!(p->flags & kUpDone)) viaExpand(p, fromSide, true);
    if (!(p->flags & kDownDone)) viaExpand(p, fromSide, false);
    return;
  }
  p->flags |= kExpanded;
  // A probe in violation that meets a penalty area goes no further.
  if (p->viaType == 0 && (p->flags & kViolation)) {
    const octagon_bounds& r = p->_location;
    const int layer = tileLayer(p->tile);
    // Converts to design units, low bounds rounded down and high bounds up, so the window covers
    // the region fully: 7 to 9 becomes 3 to 5.
    ZoneSearch* z = zone_search_begin(r.xlo >> 1, r.ylo >> 1, (r.xhi + 1) >> 1, (r.yhi + 1) >> 1, layer, layer, 2,
                                      OBJ_PENALTY, false, route_zone_index());
    bool penalty = false;
    while (shape_typ* s = zone_search_next(z))
      if (s->objKind() == OBJ_PENALTY) {
        penalty = true;
        break;
      }
    // The search object is released before the early return, so both outcomes give it back.
    z->release();
    if (penalty) return;
  }
  // A via probe does not grow sideways. It lands in the layers above and below, and the probes
  // made there continue the path.
  if (p->viaType != 0) {
    viaLand(p, fromSide, true);
    viaLand(p, fromSide, false);
    return;
  }
  if (modes.diag4) {
    // Stand-in until the diagonal expansion of diag4 mode is built: its
    // probes grow across the four straight sides on every layer, whatever
    // the layer's direction, the travel direction last.
    const int order[4] = {kE, kW, kN, kS};
    for (int d : order)
      if (d != p->travel) expandStraight(p, d, fromSide);
    for (int d : order)
      if (d == p->travel) expandStraight(p, d, fromSide);
  } else {
    expandLayer(p, fromSide);
  }
  const int layer = tileLayer(p->tile);
  // A via is tried upward if a layer exists there, the probe did not just come down, which would
  // undo that step, and it is not a seed. Otherwise the direction is marked done so that a later
  // visit skips it. The downward case mirrors this.
  if (layer < layers_ && p->travel != kDown && p->parent) viaExpand(p, fromSide, true);
  else p->flags |= kUpDone;
  if (layer >= 2 && p->travel != kUp && p->parent) viaExpand(p, fromSide, false);
  else p->flags |= kDownDone;
}

void SpaceRouter::expandLayer(SpaceProbe* p, bool fromSide) {
  const layer_typ* l = layer_record(tileLayer(p->tile));
  const int dir = l ? static_cast<int>(l->direction) : static_cast<int>(LAYER_ORTHOGONAL);
  // The layer's own direction goes first, so its children are created before those that run across
  // it.
  if (dir == LAYER_VERTICAL) {
    expandStraight(p, kN, fromSide), expandStraight(p, kS, fromSide);
    expandStraight(p, kE, fromSide), expandStraight(p, kW, fromSide);
  } else if (dir == LAYER_HORIZONTAL) {
    expandStraight(p, kE, fromSide), expandStraight(p, kW, fromSide);
    expandStraight(p, kN, fromSide), expandStraight(p, kS, fromSide);
  }
}

// One straight step: into the rest of the probe's own tile, or, when the
// probe reaches the tile's side, into the tiles across it.  Moving along y
// keeps the y coefficient of the tile and the least x coefficient met so
// far (and the reverse along x); a beam keeps the child within the probe's
// shadow where the tile would price the cross axis dearer.
void SpaceRouter::expandStraight(SpaceProbe* p, int d, bool fromSide) {
  SpaceTile* t = p->tile;
  const int layer = tileLayer(t);
  const bool vertical = d == kN || d == kS;
  // The layer's wire grid: a run along one axis should lie on a line of the
  // grid across it, and a child whose cross range holds none pays the
  // off-grid cost.
  grid_spec grid;
  // The grid is asked for with half the wire width, rounded up, so it depends on the layer's
  // routing rule.
  wire_grid_spec((layer_route(layer).wire_width + 1) / 2, layer, &grid);
  const spec_axis_grid& cross = vertical ? grid.x : grid.y;
  const spec_axis_grid& along = vertical ? grid.y : grid.x;
  auto holds_line = [](const spec_axis_grid& g, int32_t lo2, int32_t hi2) {
    // The doubled range is rounded inward to whole units before a line is looked for. 5 to 9
    // becomes 3 to 4, and 5 to 5 becomes 3 to 2, which holds no whole unit and so no line.
    const int32_t lo = (lo2 + 1) >> 1, hi = hi2 >> 1;
    return lo <= hi && g.ceil_line(lo) <= g.floor_line(hi);
  };
  auto cross_holds = [&](const octagon_bounds& r) {
    return vertical ? holds_line(cross, r.xlo, r.xhi) : holds_line(cross, r.ylo, r.yhi);
  };
  auto along_holds = [&](const octagon_bounds& r) {
    return vertical ? holds_line(along, r.ylo, r.yhi) : holds_line(along, r.xlo, r.xhi);
  };
  const bool offGrid = !cross_holds(p->_location);
  // Fills in just the coefficients; base point and cost keep their zero defaults here. The lesser
  // cross coefficient is kept because a sideways move can still be made in the cheaper area
  // already passed. own_coefficients gives that up for a child not held to the beam.
  auto record_for = [&](const SpaceTile* u, bool own_coefficients) {
    SpaceCostRecord rec;
    const double ux = tile_x_cost(u, layer), uy = tile_y_cost(u, layer);
    if (vertical) rec.cyh = uy, rec.cxh = own_coefficients ? ux : std::min(ux, p->cxh);
    else rec.cxh = ux, rec.cyh = own_coefficients ? uy : std::min(uy, p->cyh);
    return rec;
  };
  // The beam keeps a child in the probe's shadow where the tile prices the
  // cross axis dearer, or where the tile holds no grid line to turn on.
  auto needs_beam = [&](const SpaceTile* u) {
    const bool dearer = vertical ? tile_x_cost(u, layer) > p->cxh : tile_y_cost(u, layer) > p->cyh;
    return dearer || !along_holds(*u);
  };
  // While part of the tile is left beyond the probe, just that part becomes a child. The
  // neighbours across are reached later, when a child touching the side is expanded.
  if (!touches_tile_side(p, t, d)) {
    octagon_bounds_ext region = ext_of(*t);
    if (clip_beyond_side(p, region, d)) return;
    if (needs_beam(t) && clip_to_beam(p, t, region, d)) return;
    add_child(p, t, d, d, record_for(t, false), region, fromSide, 0, false, offGrid);
    return;
  }
  // Directions count from 1 and sides from 0, hence d - 1.
  const direction& side = side_of(d - 1);
  int64_t plo, phi;
  side_window(p->_location, d, plo, phi);
  std::vector<SpaceTile*> across;
  // Filling a blank tile can change what lies along the side, so the neighbours are gathered
  // afresh after each round until none is blank. The number of rounds is bounded, and tiles still
  // blank in the last list are passed over below.
  for (int round = 0; round < 8; ++round) {
    across.clear();
    bool blank = false;
    for (SpaceTile* u = sideNeighbors(t, side); u; u = u->next) {
      // Copied out of the chain so that the walk over the neighbours does not depend on next
      // pointers while tiles are being filled.
      across.push_back(u);
      blank |= u->isBlank();
    }
    if (!blank) break;
    const octagon_bounds strip = t->beyondSide(side);
    for (SpaceTile* u : across) {
      if (!u->isBlank()) continue;
      if (u->isSuperBlank()) expandSuperBlank(u, strip.xlo, strip.ylo, strip.xhi, strip.yhi, true);
      else fillBlank(u);
    }
  }
  for (SpaceTile* u : across) {
    u->next = nullptr;
    if (u->isBlank()) continue;
    int64_t ulo, uhi;
    // Compares the probe's side with the neighbour's facing side. Contact at a single point
    // counts: for a probe side from 0 to 20, a neighbour from 20 to 40 is kept and one from 22 to
    // 40 is skipped.
    side_window(*u, opposite(d), ulo, uhi);
    if (uhi < plo || phi < ulo) continue;
    SpaceCostRecord rec = record_for(u, false);
    octagon_bounds_ext region = ext_of(*u);
    if (needs_beam(u)) {
      // Clipping works on a copy because a failed clip leaves its region altered. If the beam
      // misses the neighbour, the child takes the whole tile at the tile's own coefficients,
      // whereas within the probe's own tile an empty beam gives no child.
      octagon_bounds_ext beam = region;
      if (clip_to_beam(p, u, beam, d)) rec = record_for(u, true);
      else region = beam;
    }
    add_child(p, u, d, d, rec, region, fromSide, 0, false, offGrid || !cross_holds(region));
  }
}

// -- the estimate ------------------------------------------------------------------------------------------

double SpaceRouter::estimate(const SpaceCostRecord& rec, const octagon_bounds& region, int32_t refX, int32_t refY,
                             int first, int last, int comesFrom, const SpaceProbeHeap& heap) {
  if (modes.diag4) {
    if (!modes.astar) return 0;
    if (!heap.seedBoundsValid) return kSpaceNoCost;
    double best = kSpaceNoCost;
    for (int l = first; l <= last; ++l) {
      if (l < static_cast<int>(heap.minLayer) || l > static_cast<int>(heap.maxLayer)) continue;
      const SpaceLayerCost& c = costs.layerCosts[static_cast<size_t>(l)];
      // The record starts at the reference point with zero cost, so cheapestPoint returns just the
      // price of reaching the target box at this layer's coefficients.
      SpaceCostRecord r{refX, refY, 0.0, c.cxh, c.cyh, c.ca, c.cb};
      int32_t X, Y;
      octagon_bounds_ext target;
      static_cast<octagon_bounds&>(target) = heap.target;
      best = std::min(best, cheapestPoint(r, target, X, Y));
    }
    // No layer of the child reaches the target's layers: the estimate has
    // nothing to go by for the rest of the connection.
    if (best >= kSpaceNoCost) {
      modes.astar = false;
      return 0;
    }
    return best;
  }
  const double x = rec.baseX, y = rec.baseY;
  // Cost along one axis from the base to the target interval, zero when already inside. The
  // child's own coefficient holds up to the edge of its region, the other one beyond. From 10 to a
  // target at 30, with the region ending at 16, own 1 and other 2, it is 6 + 28 = 34.
  auto axis = [&](double v, double lo, double hi, double own, double other, double rlo, double rhi) {
    if (v >= lo && v <= hi) return 0.0;
    if (v < lo) return move_cost(own, other, rhi - v, lo - v);
    return move_cost(own, other, v - rlo, v - hi);
  };
  int lo = first, hi = last;
  // A span of several layers belongs to a via, which need not land on the layer it came from. Span
  // 2 to 4 coming from 2 is judged on 3 to 4. A starting layer in the middle of the span leaves it
  // whole.
  if (first != last && comesFrom >= first && comesFrom <= last) {
    if (comesFrom == first) lo = first + 1;
    else if (comesFrom == last) hi = last - 1;
  }
  double result = kSpaceNoCost;
  if (heap.seedBoundsValid) {
    const octagon_bounds& T = heap.target;
    const double ex = axis(x, T.xlo, T.xhi, rec.cxh, costs.minCxh, region.xlo, region.xhi);
    const double ey = axis(y, T.ylo, T.yhi, rec.cyh, costs.minCyh, region.ylo, region.yhi);
    const int tmin = static_cast<int>(heap.minLayer), tmax = static_cast<int>(heap.maxLayer);
    // When the spans do not overlap, at least the layer changes between their nearest layers are
    // due. The distance is priced with the least coefficients over the layers, since the path may
    // run on whichever is cheapest.
    if (hi < tmin) {
      result = ex + ey + viaCostBetween(hi, tmin);
    } else if (lo > tmax) {
      result = ex + ey + viaCostBetween(lo, tmax);
    } else {
      for (int l = std::max(lo, tmin); l <= std::min(hi, tmax); ++l) {
        const SpaceLayerCost& c = costs.layerCosts[static_cast<size_t>(l)];
        result = std::min(result, axis(x, T.xlo, T.xhi, rec.cxh, c.cxh, region.xlo, region.xhi) +
                                      axis(y, T.ylo, T.yhi, rec.cyh, c.cyh, region.ylo, region.yhi));
      }
      // The alternative to staying on a shared layer is to run on a cheaper one. If the target
      // lies on a single layer, that takes a via out and another back. If it spans several, one
      // via may be enough.
      result = std::min(result, ex + ey + (tmin == tmax ? 2 : 1) * costs.minViaCost);
    }
  }
  // A power connection may also end in a via on its plane: towards the
  // copper on the planes, plus what reaching a plane costs from the layer.
  if (modes.viaRules) {
    const octagon_bounds& B = heap.terminalBox;
    for (int l = lo; l <= hi; ++l) {
      // Layers without an entry, or from which no plane can be reached, offer no such ending.
      if (static_cast<size_t>(l) >= powerViaCost.size() || powerViaCost[static_cast<size_t>(l)] >= kSpaceNoCost) continue;
      const SpaceLayerCost& c = costs.layerCosts[static_cast<size_t>(l)];
      double toward = 0;
      if (heap.targetBoxValid)
        toward = axis(x, B.xlo, B.xhi, rec.cxh, c.cxh, region.xlo, region.xhi) +
                 axis(y, B.ylo, B.yhi, rec.cyh, c.cyh, region.ylo, region.yhi);
      result = std::min(result, toward + powerViaCost[static_cast<size_t>(l)]);
    }
  }
  // Stays at kSpaceNoCost when there is neither a seeded target nor a reachable plane to aim at.
  return result;
}
