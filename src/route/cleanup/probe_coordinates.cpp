/*
 * Turns a probe chain into track coordinates by running the tracking steps in a fixed order over
 * one chain, edited in place. The chain is walked from the head through the parent links, while
 * steps that start at the other end take the tail returned once the child links are set. Before
 * that, probes that run against their layer's direction shorten the reach of their parents. A step
 * that reports failure ends the run with 1, leaving the earlier edits in the chain.
 */
#include "route/cleanup/probe_coordinates.h"

#include <algorithm>
#include <cstdint>

#include "database/jumper.h"
#include "database/layers.h"
#include "database/links.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "database/shapes/shape_report.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/track_assignment.h"
#include "database/route_control.h"
#include "runtime/run_flags.h"

namespace {

probe_typ* parent_probe(const probe_typ* p) { return as_probe(p->psource); }

int preferred_direction(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->direction : 0;
}

// The layer's limit across its preferred direction, else the wire rule's;
// negative when neither sets one.
int32_t cross_limit(int layer) {
  // Zero counts as a set limit here; only a negative value falls back to the wire rule.
  const int32_t own = layer_route(layer).limit_way;
  return own >= 0 ? own : current_wire_limits.limit_way;
}

// Boxes that merely touch count as meeting, which lets a leading edge collapsed to zero thickness
// still match.
bool boxes_meet(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

}  // namespace

int probe_run_direction(const link_typ* nearby, const probe_typ* p) {
  box_typ edge(p->xlo, p->ylo, p->xhi, p->yhi);
  switch (p->dir()) {
    case DIR_N: edge.ylo = edge.yhi; break;
    case DIR_S: edge.yhi = edge.ylo; break;
    case DIR_E: edge.xlo = edge.xhi; break;
    case DIR_W: edge.xhi = edge.xlo; break;
    default: break;
  }
  const int layer = p->zlo;
  int found = -1;
  for (const link_typ* cell = nearby; cell; cell = cell->next) {
    const auto* s = static_cast<const shape_typ*>(cell->item);
    if (!s || !boxes_meet(edge, *s) || layer < s->zlo || layer > s->zhi) continue;
    const int cls = dir_class(s->dir());
    // A class of 0 also takes part in the comparison, so 0 followed by 1 is a disagreement.
    if (found >= 0 && cls != found) return 3;
    found = cls;
  }
  if (found > 0) return found;
  return preferred_direction(layer);
}

// Works from the head towards the source, so a parent narrowed here is measured with its new
// extent when its own turn comes.
void narrow_cross_probes(probe_typ* first) {
  for (probe_typ* p = first; p; p = parent_probe(p)) {
    probe_typ* n = parent_probe(p);
    if (!n) break;
    if (p->zlo != p->zhi) continue;
    const int layer = p->zlo;
    bool same_layer = false;
    if (n->zlo == n->zhi) {
      if (n->zlo != layer) continue;
      // A parent spanning several layers is still narrowed, whatever its direction; one on this
      // same layer only if it runs in the other class.
      same_layer = true;
    }
    int32_t c = cross_limit(layer);
    if (c < 0) continue;
    const int d = track_nearby_shapes ? probe_run_direction(track_nearby_shapes, p) : preferred_direction(layer);
    if (d != 1 && d != 2) continue;
    const int cls = dir_class(p->dir());
    if (cls == d || (same_layer && dir_class(n->dir()) == cls)) continue;
    if (d == 1) {
      // The probe's own width uses up part of the limit, and at least 2 units stay. With limit 100
      // and width 30, c is 70; with width 120 it is 2.
      c = std::max(c - (p->xhi - p->xlo), 2);
      // The parent keeps the side the probe leaves from. With c at 70 and a parent from 200 to
      // 400, a west probe cuts it to 200..270, an east one to 330..400.
      if (p->dir() == DIR_W) {
        if (n->xhi > n->xlo + c) rtrprb_set_probe_xhi(n, n->xlo + c, nullptr);
      } else if (n->xlo < n->xhi - c) {
        rtrprb_set_probe_xlo(n, n->xhi - c, nullptr);
      }
    } else {
      c = std::max(c - (p->yhi - p->ylo), 2);
      if (p->dir() == DIR_S) {
        if (n->yhi > n->ylo + c) rtrprb_set_probe_yhi(n, n->ylo + c, nullptr);
      } else if (n->ylo < n->yhi - c) {
        rtrprb_set_probe_ylo(n, n->yhi - c, nullptr);
      }
    }
  }
}

int assign_wire_coordinates(probe_typ* head) {
  if (!head) return 1;
  const bool diagonal = route_control.route_diagonal != 0;
  rtrtk_fix_via_layers(head);
  if (rtrtk_polygon_to_rect(head) != 0) return 1;
  if (diagonal) rtrtk_merge_adj_slant(head);
  rtrtk_save_chain(head);
  if (diagonal) {
    if (log_level > 3) {
      rtrtk_draw_chain(head);
      rtrtk_draw_saved_chain();
    }
    rtrtk_drop_jump_slants(head);
    rtrtk_merge_wedges(head);
  }
  rtrtk_merge_straight_probes(head);
  narrow_cross_probes(head);
  rtrtk_set_via_pair_spacing(head);
  rtrtk_join_diagonal_corners(head);
  if (log_level > 2) print_probe_chain(head);

  // The parent links stay usable after this, and the loop below still follows them.
  probe_typ* tail = rtrtk_link_children(head);
  rtrtk_clip_wire_to_via(head);
  rtrtk_fit_source_end(tail);
  rtrtk_fit_target_end(maze.target_shape, head);
  if (jumper_typ::firstJumper() && rtrtk_assign_jumpers() != 0) return 1;
  rtrtk_separate_adjacent_vias(tail);

  int32_t pitch_x = 0, pitch_y = 0, offset_x = 0, offset_y = 0;
  get_via_grid(nullptr, &pitch_x, &pitch_y, &offset_x, &offset_y);
  for (probe_typ* p = head; p; p = parent_probe(p)) {
    const int dir = p->dir();
    // Relies on the four straight directions being contiguous from DIR_N to DIR_W.
    const bool straight = dir >= DIR_N && dir <= DIR_W;
    if (!straight) continue;  // vias and diagonals
    if (p->kind() == SLNT) {
      rtrtk_restraint_slant(p);
    } else if (dir == DIR_N || dir == DIR_S) {
      rtrtk_narrow_to_via_neighbours(p);
      // A vertical run is free to shift only in x, hence the x pitch; horizontal runs take the y
      // pitch.
      rtrtk_track_vertical(p, pitch_x);
    } else {
      rtrtk_narrow_to_via_neighbours(p);
      rtrtk_track_horizontal(p, pitch_y);
    }
  }
  constrain_via_exits();

  if (diagonal) {
    handle_diagonal_slants();
    shape_typ* target = maze.target_shape;
    if (target && target->objKind() == OBJ_TERM && target->shapeKind() == TRAPEZOID) {
      // The head is passed by address and may be replaced, so the maze's target probe is set from
      // it afterwards.
      rtrtk_term_trapezoid_joint(target, &head);
      maze.target_probe = head;
    }
  }
  if (route_attempt.plow_level != 0) rtrtk_plow_jumped_wires();
  return rtrtk_assign_via_stacks(tail) != 0 ? 1 : 0;
}
