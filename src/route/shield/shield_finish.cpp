#include "route/shield/shield_finish.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/rules.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/shield/shield_geometry.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/via_usage.h"
#include "route/optimize/other_net_conflicts.h"
#include "rules/elongation.h"
#include "rules/rule_lookups.h"
#include "rules/shield_cells.h"
#include "rules/shield_values.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool finish_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

void collect(const std::vector<wire_typ*>& inner_wires, shield_finish_sets* sets) {
  sets->loops.assign(static_cast<size_t>(design_layer_count) + 1, {});
  sets->ends.clear();
  sets->nets.clear();
  for (wire_typ* w : inner_wires) {
    if (!finish_live(w) || !w->shape || !w->shield_list) continue;
    for (link_typ* l = w->shield_list; l; l = l->next) {
      auto* loop = static_cast<wire_typ*>(l->item);
      if (!finish_live(loop) || loop->shieldKind() != ShieldLoop || !loop->shape) continue;
      // Tandem loops on the layers beside the wire are tied by their stubs.
      if (loop->shape->zlo != w->shape->zlo) continue;
      const int layer = loop->shape->zlo;
      if (layer < 0 || layer > design_layer_count) continue;
      sets->loops[static_cast<size_t>(layer)].insert(loop);
      sets->ends.insert(loop->from);
      sets->ends.insert(loop->to);
      sets->nets.insert(loop->net());
    }
  }
}

// The shield net tidied after its loops were tied: vias that no longer
// change layer go, the wiring is merged and the net is broken up into
// connections again, so that loops still apart become connections to route.
void tidy_shield_net(net_typ* net) {
  if (!net) return;
  if (!(net->flags & net_flags::kSkip)) {
    check_net_via_usage(net, 0);
    // A loop tied onto a pin and a plane of a power net can leave wires
    // joining two of its power sources.
    int open = 0;
    clean_power_wires(net, &open);
  }
  merge_net_wiring(net, true);
  // The connections of a power net are made again from its pieces.
  if (net->isPower()) net->dropUnroutedWires(false);
  breakup_net(net, 0, false);
}

int finish_live_wires_at(const term_typ* t) {
  int n = 0;
  for (const link_typ* l = t ? t->wireLinks() : nullptr; l; l = l->next)
    if (finish_live(static_cast<const wire_typ*>(l->item))) ++n;
  return n;
}

// Taking a trial back frees the wires it made; the terminals' wire lists
// are made afresh so that none still names one of them.
void take_back(ZORUndoCheckpointRecord* checkpoint, net_typ* net) {
  restore_checkpoint(checkpoint);
  if (net) net->rebuildTermLinks();
}

bool orthogonal_dir(int d) { return d >= DIR_N && d <= DIR_W; }

// The step of one unit in the direction.
void unit_step(int d, int* dx, int* dy) {
  *dx = d == DIR_E ? 1 : d == DIR_W ? -1 : 0;
  *dy = d == DIR_N ? 1 : d == DIR_S ? -1 : 0;
}

struct finish_point {
  int32_t x, y;
};

double point_segment_distance(double px, double py, const shape_typ* s) {
  const double ax = s->xpt, ay = s->ypt, bx = s->xsize, by = s->ysize;
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The distance between the copper of two path shapes (negative: overlap).
double path_edge_distance(const shape_typ* a, const shape_typ* b) {
  const auto cross = [](double ox, double oy, double ax, double ay, double bx, double by) {
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
  };
  const double d1 = cross(a->xpt, a->ypt, a->xsize, a->ysize, b->xpt, b->ypt);
  const double d2 = cross(a->xpt, a->ypt, a->xsize, a->ysize, b->xsize, b->ysize);
  const double d3 = cross(b->xpt, b->ypt, b->xsize, b->ysize, a->xpt, a->ypt);
  const double d4 = cross(b->xpt, b->ypt, b->xsize, b->ysize, a->xsize, a->ysize);
  double centre = 0;
  if (!((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0))
    centre = std::min({point_segment_distance(a->xpt, a->ypt, b), point_segment_distance(a->xsize, a->ysize, b),
                       point_segment_distance(b->xpt, b->ypt, a), point_segment_distance(b->xsize, b->ysize, a)});
  return centre - (a->diameter + b->diameter) / 2.0;
}

// The distance between a path shape and the box of any other shape.
double box_edge_distance(const shape_typ* a, const shape_typ* b) {
  // The box's nearest point to the centre line, taken at both ends and the
  // middle of the line.
  double best = 1e300;
  for (const double t : {0.0, 0.5, 1.0}) {
    const double px = a->xpt + t * (a->xsize - a->xpt), py = a->ypt + t * (a->ysize - a->ypt);
    const double qx = std::clamp<double>(px, b->xlo, b->xhi), qy = std::clamp<double>(py, b->ylo, b->yhi);
    best = std::min(best, point_segment_distance(qx, qy, a));
  }
  return best - a->diameter / 2.0;
}

bool wire_is_inner_of(const wire_typ* loop, const wire_typ* other) {
  for (const link_typ* l = loop->shield_list; l; l = l->next)
    if (l->item == other) return true;
  return false;
}

// The gap the loop keeps from the wires it shields (its nearest approach).
double gap_to_inner(const wire_typ* loop, shape_typ* stop) {
  double gap = 1e300;
  for (const link_typ* l = loop->shield_list; l; l = l->next) {
    const auto* inner = static_cast<const wire_typ*>(l->item);
    if (!finish_live(inner)) continue;
    for (shape_typ* s = loop->shape; s && s != stop; s = s->next)
      for (const shape_typ* i = inner->shape; i; i = i->next)
        if (i->zlo == s->zlo && s->isPath() && i->isPath()) gap = std::min(gap, path_edge_distance(s, i));
  }
  return gap;
}

// Two orthogonal path shapes that run the same way over a common stretch
// with their copper overlapping across it.
bool runs_along(const shape_typ* a, const shape_typ* b) {
  if (!b->isPath() || !orthogonal_dir(a->dir()) || !orthogonal_dir(b->dir())) return false;
  const bool ah = a->ypt == a->ysize, bh = b->ypt == b->ysize;
  if (ah != bh) return false;
  const int64_t offset = ah ? std::llabs(static_cast<int64_t>(a->ypt) - b->ypt) : std::llabs(static_cast<int64_t>(a->xpt) - b->xpt);
  if (2 * offset >= static_cast<int64_t>(a->diameter) + b->diameter) return false;
  const int32_t a1 = ah ? std::min(a->xpt, a->xsize) : std::min(a->ypt, a->ysize);
  const int32_t a2 = ah ? std::max(a->xpt, a->xsize) : std::max(a->ypt, a->ysize);
  const int32_t b1 = ah ? std::min(b->xpt, b->xsize) : std::min(b->ypt, b->ysize);
  const int32_t b2 = ah ? std::max(b->xpt, b->xsize) : std::max(b->ypt, b->ysize);
  return std::min(a2, b2) > std::max(a1, b1);
}

// An extension stays when the loop is still a run of orthogonal pieces and
// its new pieces keep every other net's clearance, and the wires the loop
// shields no nearer than the loop already runs to them.
// A wire made whole (first_new its first shape) keeps the given gap instead.
bool extension_holds(wire_typ* w, shape_typ* first_new, double whole_wire_gap = 0) {
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->isPath() || !orthogonal_dir(s->dir())) return false;
  const double inner_gap = first_new == w->shape ? whole_wire_gap : gap_to_inner(w, first_new);
  // The wires the loop shields are asked directly: whatever the index holds,
  // a loop end must never be pulled across or nearer to them.
  for (const link_typ* l = w->shield_list; l; l = l->next) {
    const auto* inner = static_cast<const wire_typ*>(l->item);
    if (!finish_live(inner)) continue;
    for (shape_typ* s = first_new; s; s = s->next)
      for (const shape_typ* i = inner->shape; i; i = i->next)
        if (i->zlo == s->zlo && i->isPath() && path_edge_distance(s, i) < inner_gap - 1) return false;
  }
  for (shape_typ* s = first_new; s; s = s->next) {
    const layer_typ* layer = layer_record(s->zlo);
    const int32_t halo = (layer ? std::max(layer->largest_wire_clearance, layer->largest_via_clearance) : 0) + s->diameter;
    ZoneSearch* z = zone_search_begin(s->xlo - halo, s->ylo - halo, s->xhi + halo, s->yhi + halo, s->zlo, s->zlo, 0, 0,
                                      false, route_zone_index());
    bool bad = false;
    while (shape_typ* k = zone_search_next(z)) {
      const net_typ* net = k->objKind() == OBJ_WIRE && k->wire() ? k->wire()->net()
                           : k->objKind() == OBJ_TERM && k->term() ? k->term()->net()
                                                                    : nullptr;
      if (k == s) continue;
      if (net && net == w->net()) {
        // Copper of the net laid along the new piece would be copper twice.
        if (k->objKind() == OBJ_WIRE && k->wire() != w && runs_along(s, k)) {
          bad = true;
          break;
        }
        continue;
      }
      if (k->objKind() != OBJ_WIRE && k->objKind() != OBJ_TERM) continue;
      const double d = k->isPath() ? path_edge_distance(s, k) : box_edge_distance(s, k);
      double required = std::max<int32_t>(objects_conflict(s, k, s->zlo), 0);
      if (k->objKind() == OBJ_WIRE && wire_is_inner_of(w, k->wire())) required = std::max(required, inner_gap - 1);
      if (d < 0 || d < required) {
        bad = true;
        break;
      }
    }
    z->release();
    if (bad) return false;
  }
  return !wire_meets_other_net(w);
}

// Appends the path (from the loop's end to the terminal) to the loop, whose
// end moves to the terminal.  Refused when the end is a junction already or
// the path turns straight back along the loop.
bool append_extension(shield_finish_sets& sets, wire_typ* w, term_typ* t, const std::vector<finish_point>& path) {
  term_typ* old_end = w->to;
  shape_typ* last = w->lastShape();
  if (!last || path.size() < 2 || finish_live_wires_at(old_end) != 1) return false;
  const int first_dir = vector_direction(static_cast<int64_t>(path[1].x) - path[0].x,
                                         static_cast<int64_t>(path[1].y) - path[0].y);
  if (first_dir == dir_reverse(last->dir())) return false;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  shape_typ* previous = last;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const finish_point a = path[i], b = path[i + 1];
    if (a.x == b.x && a.y == b.y) continue;
    shape_typ* seg = irtu_CreateShape(a.x, a.y, b.x, b.y, last->diameter, false, last->zlo,
                                      vector_direction(static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.y) - a.y),
                                      0);
    if (!seg) {
      take_back(checkpoint, w->net());
      return false;
    }
    irtu_link_shapes(previous, seg);
    seg->extendTowards(previous, false, false);
    seg->refresh();
    irtu_ZoneAddShape(seg);
    previous = seg;
  }
  irtu_WireSetTermto(w, t, true, true);
  if (!extension_holds(w, last->next)) {
    take_back(checkpoint, w->net());
    return false;
  }
  // The old end is left with no wire: it goes, and the new end takes its
  // place among the loop ends.
  sets.ends.erase(old_end);
  if (old_end && old_end != w->from && old_end->node() == XYZ && finish_live_wires_at(old_end) == 0)
    irtu_delete_terminal(old_end, 0);
  release_checkpoint(checkpoint);
  sets.ends.insert(t);
  return true;
}

// Along d from the loop's end, up to the reach: the nearest wire shape of
// the net that runs across the way; the loop is extended onto it.
bool extend_straight(shield_finish_sets& sets, wire_typ* w, int d, int32_t reach) {
  shape_typ* last = w->lastShape();
  term_typ* end = w->to;
  if (!last || !end || !orthogonal_dir(last->dir()) || !orthogonal_dir(d)) return false;
  int dx, dy;
  unit_step(d, &dx, &dy);
  const int32_t ex = last->xsize, ey = last->ysize;
  shape_typ* best = nullptr;
  int64_t best_distance = 0;
  for (wire_typ* x = w->net()->first_wire; x; x = x->next_in_net) {
    if (!finish_live(x) || x == w || !x->shape || x->fixed()) continue;
    for (shape_typ* s = x->shape; s; s = s->next) {
      if (!s->isPath() || s->zlo != last->zlo) continue;
      if ((s->xpt == ex && s->ypt == ey) || (s->xsize == ex && s->ysize == ey)) continue;
      int64_t distance;
      if (dx != 0) {
        if (s->xpt != s->xsize || ey < std::min(s->ypt, s->ysize) || ey > std::max(s->ypt, s->ysize)) continue;
        distance = (static_cast<int64_t>(s->xpt) - ex) * dx;
      } else {
        if (s->ypt != s->ysize || ex < std::min(s->xpt, s->xsize) || ex > std::max(s->xpt, s->xsize)) continue;
        distance = (static_cast<int64_t>(s->ypt) - ey) * dy;
      }
      if (distance <= 0 || distance > reach) continue;
      if (!best || distance < best_distance) best = s, best_distance = distance;
    }
  }
  if (!best) return false;
  const int32_t hx = dx != 0 ? best->xpt : ex, hy = dx != 0 ? ey : best->ypt;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  wire_typ* owner = best->wire();
  term_typ* t = nullptr;
  wire_typ* piece = nullptr;
  if (hx == best->xpt && hy == best->ypt && owner->from && owner->from->x == hx && owner->from->y == hy) {
    t = owner->from;
  } else if (hx == best->xsize && hy == best->ysize && owner->to && owner->to->x == hx && owner->to->y == hy) {
    t = owner->to;
  } else {
    t = create_pseudo_term(hx, hy, last->zlo, w->net(), false);
    piece = t ? split_wire_at(best, t, hx, hy) : nullptr;
    if (!piece) t = nullptr;
  }
  if (!t || !append_extension(sets, w, t, {{ex, ey}, {hx, hy}})) {
    take_back(checkpoint, w->net());
    return false;
  }
  release_checkpoint(checkpoint);
  if (piece && piece->shieldKind() == ShieldLoop) enter_loop(sets, piece);
  return true;
}

// A via or junction of the net near the loop's end and ahead of it: the
// loop is extended to it straight, or through either corner.
bool connect_nearby(shield_finish_sets& sets, wire_typ* w, int32_t reach) {
  shape_typ* last = w->lastShape();
  term_typ* end = w->to;
  if (!last || !end || !orthogonal_dir(last->dir())) return false;
  const int32_t ex = last->xsize, ey = last->ysize;
  int dx, dy;
  unit_step(last->dir(), &dx, &dy);
  std::vector<std::pair<int64_t, term_typ*>> near;
  for (term_typ* t = w->net()->first_term; t; t = t->pterm) {
    if (t == end || !(t->isVia() || t->node() == XYZ)) continue;
    if (std::abs(static_cast<int64_t>(t->x) - ex) > reach || std::abs(static_cast<int64_t>(t->y) - ey) > reach) continue;
    int shaped = 0;
    bool joined = false;
    for (const link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* x = static_cast<const wire_typ*>(l->item);
      if (!finish_live(x)) continue;
      if (x->shape) ++shaped;
      joined |= x->from == end || x->to == end;
    }
    if (shaped > 1 || joined) continue;
    // Ahead of the loop's last run.
    const int64_t ahead = (static_cast<int64_t>(t->x) - ex) * dx + (static_cast<int64_t>(t->y) - ey) * dy;
    if (ahead <= 0) continue;
    near.push_back({std::abs(static_cast<int64_t>(t->x) - ex) + std::abs(static_cast<int64_t>(t->y) - ey), t});
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [distance, t] : near) {
    std::vector<std::vector<finish_point>> paths;
    if (t->x == ex || t->y == ey) paths.push_back({{ex, ey}, {t->x, t->y}});
    else paths = {{{ex, ey}, {t->x, ey}, {t->x, t->y}}, {{ex, ey}, {ex, t->y}, {t->x, t->y}}};
    for (const std::vector<finish_point>& path : paths)
      if (append_extension(sets, w, t, path)) return true;
  }
  return false;
}

// The loop ends that dangle (one live loop at the terminal) are pulled onto
// nearby wiring of their net: first straight ahead or to a near junction,
// then, with a shorter reach, ahead or turning either way.
void extend_dangling_ends(shield_finish_sets& sets) {
  for (int sweep = 0; sweep < 2; ++sweep) {
    const std::vector<term_typ*> ends = sets.ends.items;
    for (term_typ* t : ends) {
      if (finish_live_wires_at(t) != 1) continue;
      wire_typ* w = nullptr;
      for (const link_typ* l = t->wireLinks(); l && !w; l = l->next)
        if (auto* x = static_cast<wire_typ*>(l->item); finish_live(x)) w = x;
      if (!w || w->shieldKind() != ShieldLoop || !w->shape || !w->net()) continue;
      const bool inverted = w->from == t && w->to != t;
      if (inverted) irtu_WireInvert(w);
      if (w->to != t) continue;
      shape_typ* last = w->lastShape();
      const layer_typ* layer = layer_record(last->zlo);
      const int32_t margin = layer ? std::max(layer->largest_wire_clearance, layer->largest_via_clearance) : 0;
      const int d = last->dir();
      bool extended;
      if (sweep == 0) {
        const int32_t reach = margin + 4 * w->width;
        extended = extend_straight(sets, w, d, reach) || connect_nearby(sets, w, reach);
      } else {
        const int32_t reach = margin + 2 * w->width;
        extended = extend_straight(sets, w, d, reach) || extend_straight(sets, w, turn_clockwise(d), reach) ||
                   extend_straight(sets, w, turn_counter_clockwise(d), reach);
      }
      // A loop left as it was keeps its own direction.
      if (inverted && !extended) irtu_WireInvert(w);
    }
  }
}

// -- via rings -----------------------------------------------------------------------------

// A ring piece's wire of the net, undoably; none when the database refuses
// it.
wire_typ* ring_piece_wire(term_typ* a, term_typ* b, const shape_typ* piece, int layer, int32_t width) {
  std::vector<std::pair<int32_t, int32_t>> points{{piece->xpt, piece->ypt}};
  for (const shape_typ* p = piece; p; p = p->next) points.push_back({p->xsize, p->ysize});
  wire_typ* w = wire_along_points(a, b, points, layer, width, nullptr, ShieldLoop);
  if (w) w->setType(WIRE_ATTEMPTED);
  return w;
}

// At a pseudo terminal left with two wires that are alike, the two become
// one wire; the terminal and the second wire go (out of the sets too).
void join_at(shield_finish_sets& sets, term_typ* t) {
  if (!t || t->node() != XYZ || finish_live_wires_at(t) != 2) return;
  wire_typ* pair[2] = {nullptr, nullptr};
  int n = 0;
  for (const link_typ* l = t->wireLinks(); l && n < 2; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); finish_live(w)) pair[n++] = w;
  wire_typ* a = pair[0];
  wire_typ* b = pair[1];
  if (!a || !b || a == b || !a->shape || !b->shape || a->layer != b->layer || a->width != b->width) return;
  if (wires_differ(a, b, 0)) return;
  sets.ends.erase(t);
  for (ordered_set<wire_typ>& loops : sets.loops) loops.erase(b);
  irtu_join_wires(t, a, b, true);
}

// The loop ends of the net that lie on the ring piece split it there: the
// loops that the terminal's box cut short are tied to the ring.
void tie_loop_ends_to(shield_finish_sets& sets, wire_typ* ring) {
  const std::vector<term_typ*> ends = sets.ends.items;
  for (term_typ* e : ends) {
    if (!e || e->net() != ring->net() || e->node() != XYZ || e == ring->from || e == ring->to) continue;
    for (shape_typ* s = ring->shape; s; s = s->next) {
      if (s->zlo != e->zlo || !s->isPath()) continue;
      const bool inside = e->x >= std::min(s->xpt, s->xsize) && e->x <= std::max(s->xpt, s->xsize) &&
                          e->y >= std::min(s->ypt, s->ysize) && e->y <= std::max(s->ypt, s->ysize);
      const bool at_end = (e->x == ring->from->x && e->y == ring->from->y) || (e->x == ring->to->x && e->y == ring->to->y);
      if (!inside || at_end) continue;
      if (wire_typ* rest = split_wire_at(s, e, e->x, e->y)) {
        enter_loop(sets, rest);
        // Splitting the ring may leave the wire in hand short: start again
        // with its pieces through the other ends.
        tie_loop_ends_to(sets, rest);
      }
      break;
    }
  }
}

// A ring piece cut short of a loop end on its own line, nearer than the
// shield width (the free-space steps are that coarse), reaches that end.
void reach_loop_ends(const shield_finish_sets& sets, shape_typ* piece, net_typ* net, int layer, int32_t width) {
  shape_typ* last = last_shape_in_chain(piece);
  struct end_point {
    shape_typ* s;
    bool start;
  };
  for (const end_point p : {end_point{piece, true}, end_point{last, false}}) {
    shape_typ* s = p.s;
    const int32_t x = p.start ? s->xpt : s->xsize, y = p.start ? s->ypt : s->ysize;
    const int32_t ox = p.start ? s->xsize : s->xpt, oy = p.start ? s->ysize : s->ypt;
    const bool vertical = s->xpt == s->xsize;
    term_typ* best = nullptr;
    int64_t best_gap = width;
    for (term_typ* e : sets.ends.items) {
      if (!e || e->net() != net || e->zlo != layer || e->node() != XYZ) continue;
      if (vertical ? e->x != x : e->y != y) continue;
      // Beyond the end, away from the piece.
      const int64_t along = vertical ? static_cast<int64_t>(e->y) - y : static_cast<int64_t>(e->x) - x;
      const int64_t inward = vertical ? static_cast<int64_t>(oy) - y : static_cast<int64_t>(ox) - x;
      if (along == 0 || (along > 0) == (inward > 0)) continue;
      if (std::llabs(along) < best_gap) best = e, best_gap = std::llabs(along);
    }
    if (!best) continue;
    if (p.start) s->setPoints(best->x, best->y, s->xsize, s->ysize);
    else s->setPoints(s->xpt, s->ypt, best->x, best->y);
  }
}

// One piece of a ring made a loop of the inner wire when it keeps every
// other net's clearance; true when it stays.
bool keep_ring_piece(shield_finish_sets& sets, wire_typ* inner, net_typ* net, const shape_typ* piece, int layer,
                     int32_t width) {
  const shape_typ* last = last_shape_in_chain(piece);
  bool made_a = false, made_b = false;
  term_typ* a = get_pseudo_pin(piece->xpt, piece->ypt, layer, 4, net, &made_a, 0);
  term_typ* b = get_pseudo_pin(last->xsize, last->ysize, layer, 4, net, &made_b, 0);
  if (!a || !b) return false;
  if (a == b ? finish_live_wires_at(a) != 0 : finish_live_wires_at(a) >= 2 || finish_live_wires_at(b) >= 2) return false;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  wire_typ* ring = ring_piece_wire(a, b, piece, layer, width);
  if (!ring) {
    take_back(checkpoint, net);
    return false;
  }
  ring->setSelectedMark((net->flags & net_flags::kSelected) != 0);
  irtu_AttachShield(inner, ring);
  update_xyz_term_shape(a);
  update_xyz_term_shape(b);
  if (!extension_holds(ring, ring->shape, shield_gap_for_wire(inner, layer))) {
    take_back(checkpoint, net);
    return false;
  }
  release_checkpoint(checkpoint);
  enter_loop(sets, ring);
  sets.ends.insert(a);
  sets.ends.insert(b);
  tie_loop_ends_to(sets, ring);
  join_at(sets, a);
  if (b != a) join_at(sets, b);
  return true;
}

// The ring round one via end of an inner wire: the four edges of the box a
// shield keeps from the terminal, cut to free space; each free piece that
// keeps its clearances becomes a loop of the wire.
void ring_terminal(shield_finish_sets& sets, wire_typ* inner, net_typ* net, term_typ* t, int layer) {
  int32_t width = shield_width_for_wire(inner, layer);
  if (width < 1) width = shield_layer_default_width(layer);
  const box_typ b = shield_terminal_box(net, inner, t, layer, width);
  if (b.xlo >= b.xhi || b.ylo >= b.yhi) return;
  // The ring's pieces are tested as a loop of the inner wire, so that the
  // checks keep them at its shield gap.
  wire_typ* probe = make_shield_loop_wire(inner, net, width);
  if (!probe) return;
  const int32_t xs[5] = {b.xlo, b.xhi, b.xhi, b.xlo, b.xlo}, ys[5] = {b.ylo, b.ylo, b.yhi, b.yhi, b.ylo};
  shape_typ* chain = nullptr;
  shape_typ** tail = &chain;
  for (int i = 0; i < 4; ++i) {
    *tail = create_path_shape(probe, OBJ_WIRE, xs[i], ys[i], xs[i + 1], ys[i + 1], width,
                              vector_direction(static_cast<int64_t>(xs[i + 1]) - xs[i],
                                               static_cast<int64_t>(ys[i + 1]) - ys[i]),
                              layer);
    tail = &(*tail)->next;
  }
  std::vector<shape_typ*> pieces = clip_chain_to_free_space(chain);
  detach_first_shield(inner);
  for (shape_typ* piece : pieces) {
    for (shape_typ* s = piece; s; s = s->next) s->setOwner(nullptr, OBJ_WIRE);
    reach_loop_ends(sets, piece, net, layer, width);
    if (shield_chain_length(piece) >= width) keep_ring_piece(sets, inner, net, piece, layer, width);
    delete_shape_chain(piece, false);
  }
}

// Parallel and coax shields are closed round the vias and junctions their
// inner wires end at, on the wire's layer, once per terminal and layer.
void ring_via_ends(const std::vector<wire_typ*>& inner_wires, shield_finish_sets& sets) {
  std::vector<std::pair<const term_typ*, int>> ringed;
  for (wire_typ* w : inner_wires) {
    if (!finish_live(w) || !w->shape || !w->shield_list) continue;
    const int type = shield_type_of_wire(w);
    if (type != 2 && type != 4) continue;
    net_typ* net = nullptr;
    if (find_shield_net(w, &net) != 1 || !net) continue;
    set_rules_for_wire(w);
    const int layer = w->shape->zlo;
    for (term_typ* t : {w->from, w->to}) {
      if (!t || !(t->isVia() || t->node() == XYZ)) continue;
      const std::pair<const term_typ*, int> key{t, layer};
      if (std::find(ringed.begin(), ringed.end(), key) != ringed.end()) continue;
      ringed.push_back(key);
      ring_terminal(sets, w, net, t, layer);
    }
  }
}

}  // namespace

void enter_loop(shield_finish_sets& sets, wire_typ* w) {
  if (!w || !w->shape) return;
  const int layer = w->shape->zlo;
  if (layer >= 0 && layer < static_cast<int>(sets.loops.size())) sets.loops[static_cast<size_t>(layer)].insert(w);
}

void finish_shield_nets(const std::vector<wire_typ*>& inner_wires, const std::vector<bool>& layers, int32_t spacing) {
  shield_finish_sets sets;
  collect(inner_wires, &sets);
  ring_via_ends(inner_wires, sets);
  extend_dangling_ends(sets);
  place_tie_down_vias(sets, layers, spacing);
  for (net_typ* net : sets.nets.items) tidy_shield_net(net);
}

void tie_down_loops(const std::vector<wire_typ*>& inner_wires, const std::vector<bool>& layers, int32_t spacing) {
  shield_finish_sets sets;
  collect(inner_wires, &sets);
  sets.rebuilt = true;
  place_tie_down_vias(sets, layers, spacing);
  // The router's clean-up walks the terminals' wire lists next, and the
  // splits and merges above re-ended wires under them.
  for (net_typ* net : sets.nets.items) net->rebuildTermLinks();
}
