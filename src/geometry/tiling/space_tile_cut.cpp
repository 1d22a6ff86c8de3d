// Cutting a tile in two along one line and merging a tile with its only
// neighbour across a side.  Every change of a plane is made of these two
// steps.
//
// The geometry of the two pieces is the octagon clipping of octagon_bounds:
// the kept piece is the tile with the cut side's bound moved to one step
// inside the line (extension one step), the new piece the tile with the
// opposite bound moved onto the line (extension 0); the clipping tightens
// the bounds that meet the moved one, with the roundings that keep every
// grid point a piece covers.
//
// Links: each piece is linked to exactly those former neighbours of the tile
// that lie directly across one of its sides (SpaceTile::isAdjacent), which is
// what the per-side actions amount to and what the link check tests.
#include <algorithm>

#include "geometry/direction.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_internal.h"

using namespace space_tiling;

namespace {

enum { SN = 0, SS = 1, SE_ = 2, SW_ = 3, SNE = 4, SSW = 5, SSE = 6, SNW = 7 };

// Clips the kept piece (bound one step inside the line) or the new piece
// (opposite bound on the line); true when the piece is empty.
bool clip_kept(octagon_bounds_ext& o, int slot, int32_t v) {
  bool e = false;
  switch (slot) {
    case SN: e = o.lowerYhiExt(v - 2, 2); break;
    case SS: e = o.raiseYloExt(v + 2, 2); break;
    case SE_: e = o.lowerXhiExt(v - 2, 2); break;
    case SW_: e = o.raiseXloExt(v + 2, 2); break;
    case SNE: e = o.lowerBhiExt(v - 1, 1); break;
    case SSW: e = o.raiseBloExt(v + 1, 1); break;
    case SSE: e = o.raiseAloExt(v + 1, 1); break;
    default: e = o.lowerAhiExt(v - 1, 1); break;
  }
  return e || o.isEmpty();
}

bool clip_new(octagon_bounds_ext& o, int slot, int32_t v) {
  bool e = false;
  switch (slot) {
    case SN: e = o.raiseYloExt(v, 0); break;
    case SS: e = o.lowerYhiExt(v, 0); break;
    case SE_: e = o.raiseXloExt(v, 0); break;
    case SW_: e = o.lowerXhiExt(v, 0); break;
    case SNE: e = o.raiseBloExt(v, 0); break;
    case SSW: e = o.lowerBhiExt(v, 0); break;
    case SSE: e = o.lowerAhiExt(v, 0); break;
    default: e = o.raiseAloExt(v, 0); break;
  }
  return e || o.isEmpty();
}

// The corners of a tile clockwise from the west end of N, doubled units.
void corners(const octagon_bounds& t, int64_t X[8], int64_t Y[8]) {
  X[0] = static_cast<int64_t>(t.yhi) - 2LL * t.ahi, Y[0] = t.yhi;
  X[1] = 2LL * t.bhi - t.yhi, Y[1] = t.yhi;
  X[2] = t.xhi, Y[2] = 2LL * t.bhi - t.xhi;
  X[3] = t.xhi, Y[3] = static_cast<int64_t>(t.xhi) + 2LL * t.alo;
  X[4] = static_cast<int64_t>(t.ylo) - 2LL * t.alo, Y[4] = t.ylo;
  X[5] = 2LL * t.blo - t.ylo, Y[5] = t.ylo;
  X[6] = t.xlo, Y[6] = 2LL * t.blo - t.xlo;
  X[7] = t.xlo, Y[7] = static_cast<int64_t>(t.xlo) + 2LL * t.ahi;
}

// The corners at the two ends of each side, by slot.
constexpr int kEnds[8][2] = {{0, 1}, {4, 5}, {2, 3}, {6, 7}, {1, 2}, {5, 6}, {3, 4}, {7, 0}};

// A corner's coordinate across the cut of that slot, doubled and counted
// outward.
int64_t across(int slot, int64_t x, int64_t y) {
  switch (slot) {
    case SN: return y;
    case SS: return -y;
    case SE_: return x;
    case SW_: return -x;
    case SNE: return x + y;
    case SSW: return -(x + y);
    case SSE: return -(y - x);
    default: return y - x;
  }
}

// The sides met going around from a side towards the low and the high end
// of its span.
constexpr int kAround[8][2][3] = {
    {{SNW, SW_, SSW}, {SNE, SE_, SSE}}, {{SSW, SW_, SNW}, {SSE, SE_, SNE}}, {{SSE, SS, SSW}, {SNE, SN, SNW}},
    {{SSW, SS, SSE}, {SNW, SN, SNE}},   {{SE_, SSE, SS}, {SN, SNW, SW_}},   {{SS, SSE, SE_}, {SW_, SNW, SN}},
    {{SS, SSW, SW_}, {SE_, SNE, SN}},   {{SW_, SSW, SS}, {SN, SNE, SE_}}};

void set_bound(octagon_bounds& o, int slot, int32_t v) {
  switch (slot) {
    case SN: o.yhi = v; break;
    case SS: o.ylo = v; break;
    case SE_: o.xhi = v; break;
    case SW_: o.xlo = v; break;
    case SNE: o.bhi = v; break;
    case SSW: o.blo = v; break;
    case SSE: o.alo = v; break;
    default: o.ahi = v; break;
  }
}

int32_t bound(const octagon_bounds& o, int slot) { return o.sideBound(code_of(slot)); }

}  // namespace

int SpaceTilePlane::cutN(SpaceTile* t, int32_t v) { return cutAt(t, SN, v, true); }
int SpaceTilePlane::cutS(SpaceTile* t, int32_t v) { return cutAt(t, SS, v, true); }
int SpaceTilePlane::cutE(SpaceTile* t, int32_t v) { return cutAt(t, SE_, v, true); }
int SpaceTilePlane::cutW(SpaceTile* t, int32_t v) { return cutAt(t, SW_, v, true); }
int SpaceTilePlane::cutNE(SpaceTile* t, int32_t v) { return cutAt(t, SNE, v, true); }
int SpaceTilePlane::cutSW(SpaceTile* t, int32_t v) { return cutAt(t, SSW, v, true); }
int SpaceTilePlane::cutSE(SpaceTile* t, int32_t v) { return cutAt(t, SSE, v, true); }
int SpaceTilePlane::cutNW(SpaceTile* t, int32_t v) { return cutAt(t, SNW, v, true); }

int SpaceTilePlane::cut(SpaceTile* t, const direction& side, int32_t v) {
  return is_slot(side) ? cutAt(t, side.slot(), v, true) : 1;
}

int SpaceTilePlane::cutAt(SpaceTile* t, int slot, int32_t v, bool delegate) {
  const int64_t step = step_of(slot);
  const int64_t vo = outward_positive(slot) ? v : -static_cast<int64_t>(v);
  const int64_t hi_out = t->outwardBound(code_of(slot));
  const int64_t lo_out = -static_cast<int64_t>(t->outwardBound(code_of(kOpposite[slot])));
  // The line misses the tile: nothing lies on the new piece's side.
  if (hi_out < vo) {
    last_new_ = nullptr;
    return 0;
  }
  // Nothing lies on the kept side (the row between the two pieces included).
  if (lo_out > vo - step) return 1;

  // A tile that is a segment along a diagonal (or, for a diagonal cut, along
  // an axis) is cut by the equivalent line across it.
  if (delegate) {
    switch (slot) {
      case SN:
        if (t->alo == t->ahi) return cutAt(t, SNE, v - t->ahi, false);
        if (t->blo == t->bhi) return cutAt(t, SNW, v - t->bhi, false);
        break;
      case SS:
        if (t->alo == t->ahi) return cutAt(t, SSW, v - t->ahi, false);
        if (t->blo == t->bhi) return cutAt(t, SSE, v - t->bhi, false);
        break;
      case SE_:
        if (t->alo == t->ahi) return cutAt(t, SNE, v + t->ahi, false);
        if (t->blo == t->bhi) return cutAt(t, SSE, t->bhi - v, false);
        break;
      case SW_:
        if (t->alo == t->ahi) return cutAt(t, SSW, v + t->ahi, false);
        if (t->blo == t->bhi) return cutAt(t, SNW, t->bhi - v, false);
        break;
      case SNE:
        if (t->xlo == t->xhi) return cutAt(t, SN, 2 * v - t->xhi, false);
        if (t->ylo == t->yhi) return cutAt(t, SE_, 2 * v - t->yhi, false);
        break;
      case SSW:
        if (t->xlo == t->xhi) return cutAt(t, SS, 2 * v - t->xhi, false);
        if (t->ylo == t->yhi) return cutAt(t, SW_, 2 * v - t->yhi, false);
        break;
      case SSE:
        if (t->xlo == t->xhi) return cutAt(t, SS, t->xhi + 2 * v, false);
        if (t->ylo == t->yhi) return cutAt(t, SE_, t->yhi - 2 * v, false);
        break;
      default:
        if (t->xlo == t->xhi) return cutAt(t, SN, t->xhi + 2 * v, false);
        if (t->ylo == t->yhi) return cutAt(t, SW_, t->yhi - 2 * v, false);
        break;
    }
  }

  octagon_bounds_ext kept = *t, piece = *t;
  if (clip_new(piece, slot, v)) {
    last_new_ = nullptr;
    return 0;
  }
  if (clip_kept(kept, slot, v)) return 1;

  // What happens to the links of each side: where the side lies against the
  // line, in doubled units counted outward (new piece at V and beyond, kept
  // piece at V - 2 and below).
  int actions[8];
  {
    int64_t X[8], Y[8];
    corners(*t, X, Y);
    const int64_t V = slot < 4 ? vo : 2 * vo;
    for (int i = 0; i < 8; ++i) {
      const int64_t c0 = across(slot, X[kEnds[i][0]], Y[kEnds[i][0]]);
      const int64_t c1 = across(slot, X[kEnds[i][1]], Y[kEnds[i][1]]);
      const int64_t lo = std::min(c0, c1), hi = std::max(c0, c1);
      if (lo >= V) actions[i] = lo == V ? 4 : 1;
      else if (hi <= V - 2) actions[i] = hi == V - 2 ? 3 : 0;
      else actions[i] = 2;
    }
    actions[slot] = 1;
    actions[kOpposite[slot]] = 0;
  }

  const bool was_zoned = t->isZoned();
  if (was_zoned) unzoneTile(t);
  SpaceTile* p = copyTile(t);
  static_cast<octagon_bounds_ext&>(*p) = piece;
  static_cast<octagon_bounds_ext&>(*t) = kept;
  splitNeighbors(t, p, side_of(slot), actions);
  last_new_ = p;
  if (was_zoned) zoneTile(t);
  return 0;
}

void SpaceTilePlane::splitNeighbors(SpaceTile* t, SpaceTile* p, const direction& side, const int actions[8]) {
  ++fracture_count_;
  scratch_.clear();
  gatherNeighbors(t, scratch_);
  p->side_bits &= ~0xFF00u;
  for (SpaceTile* n : scratch_) {
    linkIfAdjacent(t, n);
    linkIfAdjacent(p, n);
  }
  linkIfAdjacent(t, p);
  if (!SpaceTile::hasNeighbor(t, p, side)) linkNeighbors(t, p, side);
  if (merge_)
    for (int i = 0; i < 8; ++i)
      if (actions[i] == 2 && p->slots[i]) mergeSide(p, side_of(i));
  zoneTile(p);
}

// -- merging ----------------------------------------------------------------------------

bool SpaceTilePlane::windowTouches(const SpaceTile* q) const {
  return octagons_intersect(window_, *q);
}

bool SpaceTilePlane::mergeShapeTest(const SpaceTile* t, const SpaceTile* q, int slot, uint32_t& taken) const {
  const int opp = kOpposite[slot];
  int32_t tl, th, ql, qh, tel, teh, qel, qeh;
  t->sideSpan(code_of(slot), tl, th);
  q->sideSpan(code_of(opp), ql, qh);
  const octagon_bounds te = t->extended(), qe = q->extended();
  te.sideSpan(code_of(slot), tel, teh);
  qe.sideSpan(code_of(opp), qel, qeh);
  taken = 1u << slot;
  if (!octagonal_) {
    if (tl != ql || th != qh || tel != qel || teh != qeh) return false;
    taken |= (1u << kAround[slot][0][0]) | (1u << kAround[slot][1][0]);
    return true;
  }
  const int32_t step = step_of(slot);
  for (int end = 0; end < 2; ++end) {
    const int j = kAround[slot][end][0], k = kAround[slot][end][1], m = kAround[slot][end][2];
    // Going outward along a side that leans inward moves the low end up and
    // the high end down by one step.
    const int64_t raw_shift = end == 0 ? static_cast<int64_t>(ql) - tl : static_cast<int64_t>(th) - qh;
    const bool raw_equal = end == 0 ? ql == tl : qh == th;
    const bool ext_equal = end == 0 ? qel == tel : qeh == teh;
    if (bound(*t, j) == bound(*q, j) && raw_shift == step && ext_equal && bound(te, j) == bound(qe, j)) {
      taken |= 1u << j;
      continue;
    }
    if (t->sideIsPoint(code_of(j))) {
      if (bound(*t, k) == bound(*q, k) && raw_equal && bound(te, k) == bound(qe, k)) {
        taken |= (1u << j) | (1u << k);
        continue;
      }
      if (t->sideIsPoint(code_of(k)) && bound(*t, m) == bound(*q, m) && bound(te, m) == bound(qe, m)) {
        taken |= (1u << j) | (1u << k) | (1u << m);
        continue;
      }
    }
    return false;
  }
  return true;
}

bool SpaceTilePlane::mergeSide(SpaceTile* t, const direction& side) {
  if (merge_locked_ || !is_slot(side) || t->isSuperBlank()) return false;
  const int slot = side.slot(), opp = kOpposite[slot];
  if (!t->slots[slot] || t->slotIsList(slot)) return false;
  SpaceTile* q = static_cast<SpaceTile*>(t->slots[slot]);
  if (q->slotIsList(opp) || q->isSuperBlank()) return false;
  if ((t->kind ^ q->kind) & 0x7Eu) return false;
  if (!t->isBlank() && !windowTouches(q)) return false;
  // A tile out of the index is being worked on by someone (a carve in
  // progress): it is never absorbed.
  if (!q->isZoned()) return false;
  uint32_t taken = 0;
  if (!mergeShapeTest(t, q, slot, taken)) return false;

  const bool was_zoned = t->isZoned();
  if (was_zoned) unzoneTile(t);
  scratch_.clear();
  gatherNeighbors(t, scratch_);
  gatherNeighbors(q, scratch_);
  scratch_.erase(std::remove_if(scratch_.begin(), scratch_.end(), [&](SpaceTile* n) { return n == t || n == q; }),
                 scratch_.end());
  for (int j = 0; j < 8; ++j) {
    if (!(taken & (1u << j))) continue;
    set_bound(*t, j, bound(*q, j));
    t->setExtension(kBoundOf[j], q->extension(kBoundOf[j]));
  }
  if (q->isCollected()) {
    // The owner of the chain frees it when it comes to it.
    q->state &= static_cast<uint8_t>(~space_state::kCollected);
    unzoneTile(q);
  } else {
    freeTile(q);
  }
  for (SpaceTile* n : scratch_) linkIfAdjacent(t, n);
  if (was_zoned) zoneTile(t);
  return true;
}

void SpaceTilePlane::mergeAllSides(SpaceTile* t) {
  for (int i = 0; i < 8; ++i)
    if (t->slots[i]) mergeSide(t, side_of(i));
}
