/*
 * Keeps a running maze search on the current gpath chain. For each wire probe or via it finds the
 * matching gpath, clips the shape to it and points that side's goal at a later gpath, so the
 * search is led from piece to piece. The saved goals in goal_homes must be set by
 * set_gpath_goal_homes before the first query, and walks from the to side need the tail and back
 * links of build_gpath_fence. find_gpath_for_shape works apart from this, on any chain handed to
 * it.
 */
#include "route/global/gpath_guidance.h"

#include <algorithm>
#include <cstdint>

#include "database/layers.h"
#include "database/routing/probe.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/global/gpath_corridor.h"
#include "route/global/gpath_ops.h"
#include "route/maze/maze_state.h"
#include "route/maze/skyline.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The final goals as they stood before the search. Queries return to them first, so a goal left by
// an earlier probe does not carry over.
struct goal_homes {
  int32_t from_side_x = 0, from_side_y = 0;  // where the from side heads: termTo
  int32_t to_side_x = 0, to_side_y = 0;      // where the to side heads: termFrom
};

goal_homes& homes() {
  static goal_homes h;
  return h;
}

// The chain in the order of the probe's side: forward from the head for the
// from side, backward from the tail for the to side.
gpath_typ* first_in_order(bool from_side) { return from_side ? current_gpath_head : current_gpath_tail; }
gpath_typ* next_in_order(const gpath_typ* g, bool from_side) {
  return from_side ? g->nextGPath() : g->previousGPath();
}

void set_side_goal(bool from_side, const gpath_typ* g) {
  const goal_homes& h = homes();
  int32_t x = from_side ? h.from_side_x : h.to_side_x, y = from_side ? h.from_side_y : h.to_side_y;
  if (g) x = (g->xlo + g->xhi) >> 1, y = (g->ylo + g->yhi) >> 1;
  if (from_side) maze.tgt_x = x, maze.tgt_y = y;
  else maze.src_x = x, maze.src_y = y;
}

bool offers_layer(const gpath_typ* g, int z) { return gpath_offers_every_layer() || (g->zlo <= z && z <= g->zhi); }

int orientation_of(int dir) {
  if (dir == DIR_N || dir == DIR_S) return LAYER_VERTICAL;
  if (dir == DIR_E || dir == DIR_W) return LAYER_HORIZONTAL;
  return 0;
}

box_typ common_box(const gpath_typ* a, const gpath_typ* b) {
  return {std::max(a->xlo, b->xlo), std::max(a->ylo, b->ylo), std::min(a->xhi, b->xhi), std::min(a->yhi, b->yhi)};
}

void clip_via_box(probe_typ* via, const box_typ& b) {
  via->intersect(b);
  // Cutting the box can leave the via's reference point outside it, so the point is pulled back
  // in.
  int32_t x = via->xpt, y = via->ypt;
  rtrprb_clamp_point(*via, &x, &y);
  via->setXYpt(x, y);
}

// The via must reach a layer of n other than the one it starts on. A via over layers 2..4 with zpt
// 2 fails when n has only layer 2 and passes the layer test when n has layer 3.
bool via_fits_gpath_pair(const probe_typ* via, const gpath_typ* g, const gpath_typ* n) {
  const int lo = std::max<int>(n->zlo, via->zlo), hi = std::min<int>(n->zhi, via->zhi);
  if (hi < lo || (lo == hi && lo == via->zpt)) return false;
  return via->meets(common_box(g, n));
}

void clip_via_to_gpath_pair(probe_typ* via, const gpath_typ* g, const gpath_typ* n) {
  const int lo = std::max<int>(std::min(g->zlo, n->zlo), via->zlo);
  const int hi = std::min<int>(std::max(g->zhi, n->zhi), via->zhi);
  if (hi < lo || (lo == hi && lo == via->zpt)) return;
  clip_via_box(via, common_box(g, n));
  // The end at zpt stays fixed and the far end is cut to n: a via 2..5 starting on 2, with n on
  // layer 3, becomes 2..3. via_fits_gpath_pair has already ruled out a cut that would leave zpt
  // alone.
  if (via->zpt == via->zlo) via->setZhi(std::min(via->zhi, n->zhi));
  else if (via->zpt == via->zhi) via->setZlo(std::max(via->zlo, n->zlo));
  else via->setLayers(lo, hi);
}

// Returns false, with the via unchanged, when the gpath would leave it no layer besides zpt. With
// a gpath on 1..3, a via 2..5 starting on 2 is cut to 2..3.
bool clip_via_to_gpath(probe_typ* via, const gpath_typ* g) {
  const int lo = std::max<int>(g->zlo, via->zlo), hi = std::min<int>(g->zhi, via->zhi);
  if (hi < lo || (lo == hi && lo == via->zpt)) return false;
  if (via->zpt == via->zlo) via->setZhi(std::min(via->zhi, g->zhi));
  else via->setZlo(std::max(via->zlo, g->zlo));
  clip_via_box(via, *g);
  return true;
}

// The box a shape occupies for holding: a path's centre line, else its box.
box_typ held_box(const shape_typ* s) {
  if (s->isPath()) return {s->xmin(), s->ymin(), s->xmax(), s->ymax()};
  return {s->xlo, s->ylo, s->xhi, s->yhi};
}

bool holds(const box_typ& outer, const box_typ& inner) {
  return outer.xlo <= inner.xlo && outer.ylo <= inner.ylo && inner.xhi <= outer.xhi && inner.yhi <= outer.yhi;
}

}  // namespace

// Call this before any probe is checked; later the maze may hold the centre of a gpath and not the
// real goal.
void set_gpath_goal_homes() {
  goal_homes& h = homes();
  h.from_side_x = maze.tgt_x, h.from_side_y = maze.tgt_y;
  h.to_side_x = maze.src_x, h.to_side_y = maze.src_y;
}

int gpath_direction_at_probe(probe_typ* p) {
  const bool from_side = p->isSource();
  // Reduced to the edge the probe starts from, so gpaths that only its far end reaches do not
  // match.
  box_typ edge{p->xlo, p->ylo, p->xhi, p->yhi};
  switch (p->dir()) {
    case DIR_N: edge.yhi = edge.ylo; break;
    case DIR_S: edge.ylo = edge.yhi; break;
    case DIR_E: edge.xhi = edge.xlo; break;
    case DIR_W: edge.xlo = edge.xhi; break;
    default: break;
  }
  int result = 0;
  gpath_typ* last_match = nullptr;
  gpath_typ* beyond = nullptr;
  for (gpath_typ* g = first_in_order(from_side); g; g = next_in_order(g, from_side)) {
    if (g->meets(edge) && offers_layer(g, p->zlo)) {
      const int o = orientation_of(g->dir());
      // Orientations of all matches are combined: north and then east gives orthogonal, while a
      // piece without a direction leaves an earlier result as it was.
      if (!last_match || result == 0) result = o;
      else if (o != 0 && o != result) result = LAYER_ORTHOGONAL;
      last_match = g;
      // A later match overrides an earlier gap, so beyond ends up as the first piece past the last
      // match.
      beyond = nullptr;
    } else if (last_match && !beyond) {
      beyond = g;
    }
  }
  set_side_goal(from_side, nullptr);
  // Without a match the probe is not clipped and its goal stays the saved one.
  if (!last_match) return 0;
  gpath_count_visit(last_match, from_side);
  // Matches without a direction fall back to the skyline's direction, then to the probe's own.
  if (result == 0) result = skyline.layer_dir != 0 ? skyline.layer_dir : orientation_of(p->dir());
  if (p->kind() == RECT) p->intersect(*last_match);
  else rtrprb_clip_to_box(p, *last_match);
  if (beyond) set_side_goal(from_side, beyond);
  return result;
}

bool gpath_allows_via(probe_typ* via) {
  const bool from_side = via->isSource();
  const shape_typ* grows_from = via->psource;
  // A via grown from nothing or from another probe must lie wholly inside the gpath; one grown
  // from any other shape only has to meet it.
  const bool must_contain = !grows_from || grows_from->objKind() == OBJ_PROBE;
  set_side_goal(from_side, nullptr);
  for (gpath_typ* g = first_in_order(from_side); g; g = next_in_order(g, from_side)) {
    const bool placed = must_contain ? holds(*g, *via) : g->meets(*via);
    if (!placed || !offers_layer(g, via->zpt)) continue;
    gpath_typ* n = next_in_order(g, from_side);
    set_side_goal(from_side, nullptr);
    // The goal becomes the first later gpath the via does not already meet. If it meets them all,
    // the saved goal stays.
    for (gpath_typ* k = n; k; k = next_in_order(k, from_side)) {
      if (k->meets(*via)) continue;
      set_side_goal(from_side, k);
      break;
    }
    // A gpath on a single layer offers no layer change of its own, so a via is possible only
    // towards the next gpath, and at the end of the chain there is none.
    if (g->zlo == g->zhi) {
      if (!n) return false;
      if (via_fits_gpath_pair(via, g, n)) {
        clip_via_to_gpath_pair(via, g, n);
        return true;
      }
      continue;
    }
    // Between gpaths of several layers, the pair is preferred when n reaches a layer g lacks;
    // otherwise the via is cut to g alone.
    if (n && (n->zlo < g->zlo || n->zhi > g->zhi) && via_fits_gpath_pair(via, g, n)) {
      clip_via_to_gpath_pair(via, g, n);
      return true;
    }
    if (clip_via_to_gpath(via, g)) return true;
  }
  // On refusal the via itself is unchanged, but the goal may have moved.
  return false;
}

// Layers play no part. A gpath of 0..10 by 0..10 and a shape of x 5..15, y 0..10 give overlap 50
// and growth 150 - 100 = 50. Boxes that only share an edge overlap by 0.
void gpath_overlap_and_growth(const gpath_typ* g, const shape_typ* s, double* overlap, double* growth) {
  const box_typ b{s->xlo, s->ylo, s->xhi, s->yhi};
  *overlap = 0.0;
  if (g->meets(b))
    *overlap = static_cast<double>(std::min(g->yhi, b.yhi) - std::max(g->ylo, b.ylo)) *
               static_cast<double>(std::min(g->xhi, b.xhi) - std::max(g->xlo, b.xlo));
  box_typ u{g->xlo, g->ylo, g->xhi, g->yhi};
  u.unite(b);
  *growth = static_cast<double>(u.xhi - u.xlo) * (u.yhi - u.ylo) -
            static_cast<double>(g->xhi - g->xlo) * (g->yhi - g->ylo);
}

gpath_typ* find_gpath_for_shape(gpath_typ* chain, const shape_typ* s, int flags) {
  const box_typ held = held_box(s);
  gpath_typ* in_plane = nullptr;
  for (gpath_typ* g = chain; g; g = g->nextGPath()) {
    if (!holds(*g, held)) continue;
    // The first gpath that holds the shape and shares a layer wins at once. Those that hold it
    // only in the plane are remembered, the last one replacing earlier ones.
    if (g->zlo <= s->zhi && s->zlo <= g->zhi) return g;
    in_plane = g;
  }
  if (flags == 0) return nullptr;
  if ((flags & gpath_shape_flags::kWidenLayers) && in_plane) {
    // This changes the chain itself: a gpath on 2..3 taking in a shape on layer 5 becomes 2..5,
    // including layer 4.
    in_plane->setLayers(std::min(in_plane->zlo, s->zlo), std::max(in_plane->zhi, s->zhi));
    if (trace_output_on) out_printf("## modify gpath Z to include shape\n");
    return in_plane;
  }
  if (flags & gpath_shape_flags::kLargestOverlap) {
    gpath_typ* best = nullptr;
    double best_overlap = 0.0;
    for (gpath_typ* g = chain; g; g = g->nextGPath()) {
      double overlap, growth;
      gpath_overlap_and_growth(g, s, &overlap, &growth);
      // The strict comparison starting from 0 rejects gpaths that merely touch and gives ties to
      // the earlier one.
      if (overlap > best_overlap) best = g, best_overlap = overlap;
    }
    if (best) {
      if (trace_output_on) {
        double area = static_cast<double>(s->xhi - s->xlo) * (s->yhi - s->ylo);
        // Avoids dividing by zero in the trace for a shape without area.
        if (area == 0.0) area = 1.0;
        out_printf("##take best_overlap bo 0x%lx ratio %g bov %g sa %g\n",
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(best)), best_overlap / area, best_overlap,
                   area);
      }
      return best;
    }
  }
  if (trace_output_on) out_printf("## fail to include shape \n");
  return nullptr;
}
