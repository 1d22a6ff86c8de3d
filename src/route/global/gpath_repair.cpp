/*
 * After a failed attempt, widen_stuck_gpaths goes over a connection's chain in both orders and
 * looks at the visit counters for places where the search reached one gpath but not its neighbour.
 * Such a gpath goes to widen_gpath_layers, which opens it whole or splits it into three and links
 * the new pieces in. Each split ends in unspike_gpath, which uses merge_collinear_gpaths to find
 * the joint extent and folds pieces together. Folding can replace the head of the chain, so
 * connection->gpaths has to be read afresh afterwards. Folded gpaths are unlinked here but not
 * freed.
 */
#include "route/global/gpath_repair.h"

#include <algorithm>

#include "database/layers.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/global/gpath_ops.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool is_cut_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->cut;
}

bool vertical(int dir) { return dir == DIR_N || dir == DIR_S; }
bool horizontal(int dir) { return dir == DIR_E || dir == DIR_W; }

// The chain's previous link: the owner slot of a gpath in the current
// chain, else found by walking from the connection's head.
gpath_typ* previous_of(gpath_typ* head, const gpath_typ* g) {
  // Walks the chain from its head; null means that g is the head itself or not on this chain.
  for (gpath_typ* p = head; p; p = p->nextGPath())
    if (p->nextGPath() == g) return p;
  return nullptr;
}

void recompute_path_box(gpath_typ* g) {
  // The box reaches half a diameter past both end points as well as to the sides: diameter 10 from
  // (0, 0) to (0, 100) gives x -5 to 5 and y -5 to 105.
  const int32_t h = g->diameter / 2;
  g->set(std::min(g->xpt, g->xsize) - h, std::min(g->ypt, g->ysize) - h, std::max(g->xpt, g->xsize) + h,
         std::max(g->ypt, g->ysize) + h);
}

bool within(const gpath_typ* inner, const gpath_typ* outer) {
  return outer->xlo <= inner->xlo && outer->ylo <= inner->ylo && inner->xhi <= outer->xhi &&
         inner->yhi <= outer->yhi && outer->zlo <= inner->zlo && inner->zhi <= outer->zhi;
}

// Takes over just the extent along the run. The sides and layers need no change, since the merge
// has already required them to be equal.
void take_merged_extent(gpath_typ* g, const gpath_typ* e) {
  if (vertical(e->dir())) {
    g->setYRange(e->ylo, e->yhi);
    g->ypt = e->ypt, g->ysize = e->ysize;
  } else {
    g->setXRange(e->xlo, e->xhi);
    g->xpt = e->xpt, g->xsize = e->xsize;
  }
}

// Tests the gpaths from the first up to, but not including, the last; with nothing between them
// the answer is true.
bool all_within(gpath_typ* from, const gpath_typ* to, const gpath_typ* extent) {
  for (gpath_typ* k = from; k && k != to; k = k->nextGPath())
    if (!within(k, extent)) return false;
  return true;
}

}  // namespace

// Cut layers are passed over in the direction of the step: from 3 by 1, with 4 a cut layer and 5
// not, the result is 5. If the walk runs off either end, z comes back unchanged, which callers
// read as no layer found.
int next_noncut_layer(int z, int step) {
  if (step == 0 || z + step == 0) return z;
  int k = z + step;
  const int unit = step > 0 ? 1 : -1;
  while (k >= 1 && k <= design_layer_count && is_cut_layer(k)) k += unit;
  if (k < 1 || k > design_layer_count) return z;
  return k;
}

bool merge_collinear_gpaths(const gpath_typ* a, const gpath_typ* b, gpath_typ* e) {
  if (a->zlo != b->zlo || a->zhi != b->zhi) return false;
  const bool same_x = a->xlo == b->xlo && a->xhi == b->xhi;
  const bool same_y = a->ylo == b->ylo && a->yhi == b->yhi;
  int dir = a->dir();
  // A gpath without a direction takes one from where b lies, provided the two share their x range
  // or their y range.
  if (dir == DIR_NONE) {
    if (same_x) dir = a->ylo < b->ylo ? DIR_N : DIR_S;
    else if (same_y) dir = a->xlo < b->xlo ? DIR_E : DIR_W;
    else return false;
  }
  // The extent is filled before the remaining checks, so its contents mean something only when
  // true is returned.
  e->copyFields(*a);
  e->setDir(dir);
  switch (dir) {
    case DIR_N:
      // Boxes that touch or overlap may merge, but not ones with a gap. Going north, y 0 to 50 and
      // y 40 to 90 give 0 to 90, with the end point taken from b.
      if (a->yhi < b->ylo || !same_x) return false;
      e->setYhi(std::max(a->yhi, b->yhi)), e->ysize = b->ysize;
      return true;
    case DIR_S:
      if (b->yhi < a->ylo || !same_x) return false;
      e->setYlo(std::min(a->ylo, b->ylo)), e->ysize = b->ysize;
      return true;
    case DIR_E:
      if (a->xhi < b->xlo || !same_y) return false;
      e->setXhi(std::max(a->xhi, b->xhi)), e->xsize = b->xsize;
      return true;
    case DIR_W:
      if (b->xhi < a->xlo || !same_y) return false;
      e->setXlo(std::min(a->xlo, b->xlo)), e->xsize = b->xsize;
      return true;
    default: return false;
  }
}

int unspike_gpath(gpath_typ* g, wire_typ* owner) {
  gpath_typ* head = owner ? owner->gpaths : g;
  int folds = 0;
  // The merged extent is worked out on a record of the pool, never zoned.
  struct extent_record {
    gpath_typ* g = alloc_gpath();
    ~extent_record() { free_gpath(g); }
  } holder;
  gpath_typ& extent = *holder.g;
  // Forward: the first of the next two gpaths running the same way.
  gpath_typ* p = nullptr;
  gpath_typ* n1 = g->nextGPath();
  gpath_typ* n2 = n1 ? n1->nextGPath() : nullptr;
  for (gpath_typ* k : {n1, n2}) {
    if (!k) break;
    if (!k->isGPath()) {
      KV_EXPECT("gpath_repair", k->isGPath());
      break;
    }
    if (k->dir() == g->dir()) {
      p = k;
      break;
    }
  }
  // A gpath lying between the two is dropped with the fold, so it must be inside the joint extent,
  // or the chain would lose area or layers it covered.
  if (p && merge_collinear_gpaths(g, p, &extent) && all_within(g->nextGPath(), p, &extent)) {
    gpath_typ* before = previous_of(head, g);
    if (before) before->setNext(p);
    else if (owner) owner->gpaths = p;
    if (trace_output_on) out_printf("## unspike forward gpath\n");
    take_merged_extent(p, &extent);
    // The survivor stands in for g in the backward search, and the head is read again because the
    // fold may have replaced it.
    g = p;
    ++folds;
    head = owner ? owner->gpaths : g;
  }
  // Backward: one or two behind.
  gpath_typ* q = nullptr;
  gpath_typ* b1 = previous_of(head, g);
  gpath_typ* b2 = b1 ? previous_of(head, b1) : nullptr;
  if (b1 && b1->dir() == g->dir()) q = b1;
  else if (b2 && b2->dir() == g->dir()) q = b2;
  if (q && merge_collinear_gpaths(q, g, &extent) && all_within(q->nextGPath(), g, &extent)) {
    // With a successor behind g, the earlier gpath q survives and g drops out. When g is the last
    // it survives instead, which needs a gpath before q to link from; if q is the head, nothing is
    // folded.
    if (g->nextGPath()) {
      q->setNext(g->nextGPath());
      if (trace_output_on) out_printf("## unspike backward gpath\n");
      take_merged_extent(q, &extent);
      ++folds;
    } else if (gpath_typ* before = previous_of(head, q)) {
      before->setNext(g);
      if (trace_output_on) out_printf("## unspike backward gpath; keep pfocus\n");
      take_merged_extent(g, &extent);
      ++folds;
    }
  }
  return folds;
}

bool widen_gpath_layers(wire_typ* connection, gpath_typ* g, const box_typ* window, int step, int centre_mode) {
  const int dir = g->dir();
  // Opened pieces are given no direction, so this test also keeps them from being opened a second
  // time.
  if (!vertical(dir) && !horizontal(dir)) return false;
  const int new_lo = next_noncut_layer(g->zlo, -step), new_hi = next_noncut_layer(g->zhi, step);
  if (new_lo == g->zlo && new_hi == g->zhi) return false;
  const int32_t length = vertical(dir) ? g->yhi - g->ylo : g->xhi - g->xlo;
  const int32_t width = vertical(dir) ? g->xhi - g->xlo : g->yhi - g->ylo;
  // At width 10, a length of 39 is opened whole and a length of 40 is split.
  if (static_cast<long long>(length) < 4LL * width) {
    g->setLayers(new_lo, new_hi);
    g->setDir(DIR_NONE);
    return true;
  }
  int32_t cx, cy;
  const term_typ* a = connection ? connection->termFrom() : nullptr;
  const term_typ* b = connection ? connection->termTo() : nullptr;
  if (centre_mode == 1 && a && b) {
    cx = static_cast<int32_t>((static_cast<long long>(a->x) + b->x) / 2);
    cy = static_cast<int32_t>((static_cast<long long>(a->y) + b->y) / 2);
  } else {
    const box_typ& w = window ? *window : static_cast<const box_typ&>(*g);
    cx = static_cast<int32_t>((static_cast<long long>(w.xlo) + w.xhi) / 2);
    cy = static_cast<int32_t>((static_cast<long long>(w.ylo) + w.yhi) / 2);
  }
  // Both new gpaths start as copies of g, so they must be made before g is shortened; g itself
  // stays as the first part.
  gpath_typ* m = new_net_gpath(connection, g);
  gpath_typ* l = new_net_gpath(connection, g);
  m->setLayers(new_lo, new_hi);
  m->setDir(DIR_NONE);
  const int32_t w = width, h = w >> 1;
  if (g->isPath()) {
    switch (dir) {
      case DIR_N:
        m->ypt = m->ysize = cy;
        // With width 10, a path from y 0 to 100 and centre 50, g ends at 45, the middle is the
        // point 50 and the last part starts at 55, so the boxes rebuilt below meet at 50. The max
        // keeps g from ending before its start, the min keeps the last part from starting beyond
        // its end.
        g->ysize = std::max(cy - h, g->ypt);
        l->ypt = std::min(l->ysize, cy + h);
        break;
      case DIR_S:
        m->ypt = m->ysize = cy;
        g->ysize = std::min(g->ypt, cy + h);
        l->ypt = std::max(l->ysize, cy - h);
        break;
      case DIR_E:
        m->xpt = m->xsize = cx;
        g->xsize = std::max(cx - h, g->xpt);
        l->xpt = std::min(l->xsize, cx + h);
        break;
      default:
        m->xpt = m->xsize = cx;
        g->xsize = std::min(g->xpt, cx + h);
        l->xpt = std::max(l->xsize, cx - h);
        break;
    }
    for (gpath_typ* k : {g, m, l}) k->diameter = w, recompute_path_box(k);
  } else {
    switch (dir) {
      case DIR_N: g->setYhi(cy), l->setYlo(cy); break;
      case DIR_S: g->setYlo(cy), l->setYhi(cy); break;
      case DIR_E: g->setXhi(cx), l->setXlo(cx); break;
      default: g->setXlo(cx), l->setXhi(cx); break;
    }
    const int32_t c = vertical(dir) ? cy : cx;
    // The middle reaches one width to each side of the cut, clipped to the old box: y 40 to 60 for
    // width 10 and a cut at 50. It overlaps both outer parts, which meet at the cut.
    if (vertical(dir)) m->setYRange(std::max(m->ylo, c - w), std::min(m->yhi, c + w));
    else m->setXRange(std::max(m->xlo, c - w), std::min(m->xhi, c + w));
  }
  // The old successor must be read before g is linked to the middle piece.
  l->setNext(g->nextGPath());
  m->setNext(l);
  g->setNext(m);
  m->setObject(g);
  l->setObject(m);
  // The middle piece has no direction, so it can fold only with another directionless gpath one or
  // two links away, such as one opened earlier.
  unspike_gpath(m, connection);
  return true;
}

int widen_stuck_gpaths(wire_typ* connection) {
  if (!connection || !connection->gpaths) return 0;
  const gpath_typ* first = connection->gpaths;
  int opened = 0;
  auto pass = [&] {
    for (gpath_typ* g = connection->gpaths; g;) {
      // The successor is taken before the split, so the walk goes on behind the pieces just
      // inserted.
      gpath_typ* n = g->nextGPath();
      if (!n) break;
      if (gpath_forward_visits(g) != 0 && gpath_forward_visits(n) == 0 &&
          widen_gpath_layers(connection, g, nullptr, 1, 0))
        ++opened;
      g = n;
    }
  };
  pass();
  // In the reversed chain the next gpath is the one before. With visit counts 3, 0, 2 the first
  // pass tries the first gpath and this one the third; the second reversal then restores the
  // order.
  connection->gpaths = reverse_gpath_chain(connection->gpaths);
  pass();
  connection->gpaths = reverse_gpath_chain(connection->gpaths);
  if (connection->gpaths != first && trace_output_on) out_printf("## the first gpath changed\n");
  return opened;
}
