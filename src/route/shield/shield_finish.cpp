#include "route/shield/shield_finish.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/via_usage.h"
#include "route/optimize/other_net_conflicts.h"
#include "rules/elongation.h"
#include "rules/shield_values.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

void collect(const std::vector<wire_typ*>& inner_wires, shield_finish_sets* sets) {
  sets->loops.assign(static_cast<size_t>(design_layer_count) + 1, {});
  sets->ends.clear();
  sets->nets.clear();
  for (wire_typ* w : inner_wires) {
    if (!live(w) || !w->shape || !w->shield_list) continue;
    for (link_typ* l = w->shield_list; l; l = l->next) {
      auto* loop = static_cast<wire_typ*>(l->item);
      if (!live(loop) || loop->shieldKind() != ShieldLoop || !loop->shape) continue;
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
  if (!(net->flags & net_flags::kSkip)) check_net_via_usage(net, 0);
  merge_net_wiring(net, true);
  breakup_net(net, 0, false);
}

int live_wires_at(const term_typ* t) {
  int n = 0;
  for (const link_typ* l = t ? t->wireLinks() : nullptr; l; l = l->next)
    if (live(static_cast<const wire_typ*>(l->item))) ++n;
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

struct point {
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
    if (!live(inner)) continue;
    for (shape_typ* s = loop->shape; s && s != stop; s = s->next)
      for (const shape_typ* i = inner->shape; i; i = i->next)
        if (i->zlo == s->zlo && s->isPath() && i->isPath()) gap = std::min(gap, path_edge_distance(s, i));
  }
  return gap;
}

// An extension stays when the loop is still a run of orthogonal pieces and
// its new pieces keep every other net's clearance, and the wires the loop
// shields no nearer than the loop already runs to them.
bool extension_holds(wire_typ* w, shape_typ* first_new) {
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->isPath() || !orthogonal_dir(s->dir())) return false;
  const double inner_gap = gap_to_inner(w, first_new);
  // The wires the loop shields are asked directly: whatever the index holds,
  // a loop end must never be pulled across or nearer to them.
  for (const link_typ* l = w->shield_list; l; l = l->next) {
    const auto* inner = static_cast<const wire_typ*>(l->item);
    if (!live(inner)) continue;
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
      if (k == s || (net && net == w->net())) continue;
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
bool append_extension(shield_finish_sets& sets, wire_typ* w, term_typ* t, const std::vector<point>& path) {
  term_typ* old_end = w->to;
  shape_typ* last = w->lastShape();
  if (!last || path.size() < 2 || live_wires_at(old_end) != 1) return false;
  const int first_dir = vector_direction(static_cast<int64_t>(path[1].x) - path[0].x,
                                         static_cast<int64_t>(path[1].y) - path[0].y);
  if (first_dir == dir_reverse(last->dir())) return false;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  shape_typ* previous = last;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const point a = path[i], b = path[i + 1];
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
    if (!live(x) || x == w || !x->shape || x->fixed()) continue;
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
  if (piece && piece->shieldKind() == ShieldLoop && piece->shape && piece->shape->zlo < static_cast<int>(sets.loops.size()))
    sets.loops[static_cast<size_t>(piece->shape->zlo)].insert(piece);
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
      if (!live(x)) continue;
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
    std::vector<std::vector<point>> paths;
    if (t->x == ex || t->y == ey) paths.push_back({{ex, ey}, {t->x, t->y}});
    else paths = {{{ex, ey}, {t->x, ey}, {t->x, t->y}}, {{ex, ey}, {ex, t->y}, {t->x, t->y}}};
    for (const std::vector<point>& path : paths)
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
      if (live_wires_at(t) != 1) continue;
      wire_typ* w = nullptr;
      for (const link_typ* l = t->wireLinks(); l && !w; l = l->next)
        if (auto* x = static_cast<wire_typ*>(l->item); live(x)) w = x;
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

}  // namespace

void finish_shield_nets(const std::vector<wire_typ*>& inner_wires, const std::vector<bool>& layers, int32_t spacing) {
  shield_finish_sets sets;
  collect(inner_wires, &sets);
  // Stand-in until the via rings around the via ends of coax and parallel
  // shielded wires are built: such an end is tied by the loops' own
  // extensions and vias, and what is left apart is routed from the net's
  // connections.
  extend_dangling_ends(sets);
  place_tie_down_vias(sets, layers, spacing);
  for (net_typ* net : sets.nets.items) tidy_shield_net(net);
}
