// Fitting crnets into channel tracks.
#include "route/global/channel_tracks.h"

#include <algorithm>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "database/rule_record.h"
#include "runtime/output.h"

namespace {

// Finds a layer and a position across the channel for a run and puts it on a track there.
// assign_crnet_to_track leads: it takes the allowed range, then layer by layer gets a free
// position from start_position, lets search_among_tracks move it past tracks in the way and hands
// it to place_crnet. position_blocked tests candidates against tracks and the design box,
// obstacle_at against shapes in the route index. The searches rely on track lists that rise in
// position, an order place_crnet keeps. Positions are centre lines, so half widths are added to
// the spacings.
constexpr int32_t kFar = 2147483647;

// Ends that touch count as overlap, and d widens the test: 0 to 10 against 15 to 20 overlaps with
// d 5 but not with d 4.
bool spans_overlap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi, int32_t d = 0) {
  return alo <= bhi + d && blo <= ahi + d;
}

int32_t along_of(const channel_typ* c, const cr_node* n) {
  int32_t along = 0, across = 0;
  channel_coordinates(c, n->x, n->y, &along, &across);
  return along;
}

// A stretch of a crnet's path: between two consecutive nodes (or the last
// node alone), along the channel and over the two nodes' layers.
struct stretch {
  const cr_node* a;
  const cr_node* b;
  int32_t lo, hi;
  int zlo, zhi;
  bool first, last;  // holds the path's first or last node
  bool single_layer() const { return zlo == zhi; }
};

std::vector<stretch> stretches_of(const crnet* n) {
  std::vector<stretch> out;
  const cr_node* first = n->path ? n->path->first : nullptr;
  // Gives one stretch per node, the last node making one alone. Nodes at 100, 300 and 450 in a run
  // spanning 80 to 500 give 80 to 300, 300 to 500 and 450 to 500, since the outer stretches take
  // over the span's lengthened ends.
  for (const cr_node* a = first; a; a = a->next) {
    const cr_node* b = a->next ? a->next : a;  // the last node alone
    stretch s{a, b, 0, 0, std::min(a->zlo, b->zlo), std::max(a->zhi, b->zhi), a == first, b->next == nullptr};
    const int32_t pa = along_of(n->channel, a), pb = along_of(n->channel, b);
    s.lo = std::min(pa, pb), s.hi = std::max(pa, pb);
    // The run's own span ends at its first and last node.
    if (s.first) {
      if (pa <= pb) s.lo = std::min(s.lo, n->span_lo);
      else s.hi = std::max(s.hi, n->span_hi);
    }
    if (s.last) {
      if (pb >= pa) s.hi = std::max(s.hi, n->span_hi);
      else s.lo = std::min(s.lo, n->span_lo);
    }
    out.push_back(s);
  }
  return out;
}

const net_typ* net_of(const crnet* n) { return n->path ? n->path->net : nullptr; }

bool layers_meet(int alo, int ahi, int blo, int bhi) { return alo <= bhi && blo <= ahi; }

// The extent across the channel of a box in design coordinates.
void box_across(const channel_typ* c, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t* lo, int32_t* hi) {
  if (c->vertical()) {
    *lo = xlo;
    *hi = xhi;
  } else {
    *lo = ylo;
    *hi = yhi;
  }
}

// A value across the channel snapped to the layer's wire grid in the
// direction given.
int32_t snap_across(const channel_typ* c, int layer, int32_t v, int32_t width, bool upward) {
  const int mode = upward ? snap_mode::kUp : snap_mode::kDown;
  if (c->vertical()) return snap_x_to_wire_grid(v, layer, width, mode);
  return snap_y_to_wire_grid(v, layer, width, mode);
}

int32_t step_of(const crnet* n) { return std::max<int32_t>(n->half_width, 1); }

}  // namespace

// -- tracks ------------------------------------------------------------------------------

track_typ* track_open(channel_typ* c, crnet* n, int32_t position, int layer) {
  auto* t = new track_typ;
  t->position = position;
  t->layer = layer;
  t->channel = c;
  t->span_lo = n->span_lo;
  t->span_hi = n->span_hi;
  t->width = 2 * n->half_width;
  track_join(t, n);
  return t;
}

void track_join(track_typ* t, crnet* n) {
  // Keeps the runs in order of their low span end, equal ones in order of arrival. Nothing here
  // takes the run off another track, so it must have left that one before.
  auto at = std::find_if(t->crnets.begin(), t->crnets.end(), [&](const crnet* s) { return s->span_lo > n->span_lo; });
  t->crnets.insert(at, n);
  n->track = t;
  n->position = t->position;
  if (n->path) n->path->placed = true;
  t->span_lo = std::min(t->span_lo, n->span_lo);
  t->span_hi = std::max(t->span_hi, n->span_hi);
  t->width = std::max(t->width, 2 * n->half_width);
}

void track_leave(track_typ* t, crnet* n) {
  // The track's span and width do not shrink, so after a run has left they are upper bounds; the
  // early span tests then merely let more through to the exact ones. The run keeps its position.
  t->crnets.erase(std::remove(t->crnets.begin(), t->crnets.end(), n), t->crnets.end());
  n->track = nullptr;
  if (n->path) n->path->placed = false;
}

// With across_channels the walk goes on from the last track to the first one on the same layer in
// the next channel. It looks one channel ahead, so an empty layer there ends it.
track_typ* track_next(const track_typ* t, bool across_channels) {
  if (t->next || !across_channels) return t->next;
  const channel_typ* c = neighbour_channel(t->channel, channel_side::after);
  return c && t->layer < static_cast<int>(c->head.size()) ? c->head[static_cast<size_t>(t->layer)] : nullptr;
}

track_typ* track_prev(const track_typ* t, bool across_channels) {
  if (t->prev || !across_channels) return t->prev;
  const channel_typ* c = neighbour_channel(t->channel, channel_side::before);
  return c && t->layer < static_cast<int>(c->tail.size()) ? c->tail[static_cast<size_t>(t->layer)] : nullptr;
}

int32_t max_half_width_on_track(const track_typ* t) {
  int32_t w = 0;
  for (const crnet* n : t->crnets) w = std::max(w, n->half_width);
  return w;
}

// -- spacing -----------------------------------------------------------------------------

int32_t crosstalk_table_gap(const segment_rule_entry* table, int32_t d) {
  if (d <= 0) return 0;
  int32_t remembered = 0;
  bool first = true;
  // Relies on longer entries coming first and rounds up to the next longer one. With gap 30 at
  // 1000 and gap 20 at 500, a parallel length of 700 gives 30, while 500 and 100 give 20. A length
  // beyond the first usable entry takes that entry's gap.
  for (const segment_rule_entry* r = table; r; r = r->next) {
    if (r->weight > 0) continue;
    const int32_t m = std::max(r->length, r->gap);
    if (m == d) return r->gap;
    if (m < d) return first ? r->gap : remembered;
    remembered = r->gap;
    first = false;
  }
  return remembered;
}

int32_t xtalk_spacing(const crnet* a, const crnet* b) {
  int32_t gap = 0;
  for (const stretch& sa : stretches_of(a))
    for (const stretch& sb : stretches_of(b)) {
      if (!layers_meet(sa.zlo, sa.zhi, sb.zlo, sb.zhi) || !spans_overlap(sa.lo, sa.hi, sb.lo, sb.hi)) continue;
      const int32_t parallel = std::min(sa.hi, sb.hi) - std::max(sa.lo, sb.lo);
      for (int z = std::min(sa.zlo, sb.zlo); z <= std::max(sa.zhi, sb.zhi); ++z)
        gap = std::max(gap, crosstalk_table_gap(class_pair_rule_for_nets(net_of(a), net_of(b), 64, z), parallel));
    }
  return gap + 1;
}

int32_t spacing_to_track(crnet* n, const track_typ* t, int32_t minimum, const fitting_settings& f,
                         int32_t* xtalk_gap) {
  // The result is the largest of the minimum, the run's own spacing and what the runs overlapping
  // it along the channel ask for; other runs on the track do not count. Half widths are not
  // included, so callers add them.
  int32_t r = std::max(minimum, crnet_spacing(n, f.exact_spacing));
  if (xtalk_gap) *xtalk_gap = 0;
  for (crnet* s : t->crnets) {
    if (!spans_overlap(s->span_lo, s->span_hi, n->span_lo, n->span_hi)) continue;
    r = std::max(r, crnet_spacing(s, f.exact_spacing));
    if (f.xtalk_checking) {
      const int32_t g = xtalk_spacing(n, s);
      r = std::max(r, g + 1);
      if (xtalk_gap) *xtalk_gap = g;
    }
  }
  return r;
}

// -- conflicts ---------------------------------------------------------------------------

bool end_vias_overlap(const crnet* a, int end_a, const crnet* b, int end_b) {
  // An end takes up the layers of its node and its end object together. With neither, the range
  // stays 256 down to 0, which meets no layer.
  auto span = [](const crnet* n, int end, int* lo, int* hi) {
    const crpin* pin = end == 0 ? n->start : n->end;
    const cr_node* node = pin ? pin->node : nullptr;
    const cr_end_object* o = n->end_object[end];
    *lo = 256, *hi = 0;
    if (node) *lo = node->zlo, *hi = node->zhi;
    if (o) *lo = std::min(*lo, o->zlo), *hi = std::max(*hi, o->zhi);
  };
  int alo = 0, ahi = 0, blo = 0, bhi = 0;
  span(a, end_a, &alo, &ahi);
  span(b, end_b, &blo, &bhi);
  return layers_meet(alo, ahi, blo, bhi);
}

bool crnets_conflict(const crnet* a, const crnet* b, bool end_check) {
  // Compares lengths and layers only; how far apart the runs lie across the channel is for the
  // caller to test. The larger spacing of the two widens the length tests.
  const int32_t d = std::max(a->spacing, b->spacing);
  if (!spans_overlap(a->span_lo, a->span_hi, b->span_lo, b->span_hi, d)) return false;
  const std::vector<stretch> sb_all = stretches_of(b);
  auto end_within = [&](const crnet* n, int end, const stretch& s) {
    const crpin* pin = end == 0 ? n->start : n->end;
    if (!pin || !pin->node) return false;
    const int32_t p = along_of(n->channel, pin->node);
    return s.lo - d <= p && p <= s.hi + d;
  };
  for (const stretch& sa : stretches_of(a))
    for (const stretch& sb : sb_all) {
      if (!spans_overlap(sa.lo, sa.hi, sb.lo, sb.hi, d)) continue;
      if (sa.single_layer() && sb.single_layer()) {
        if (sa.zlo == sb.zlo) return true;
        // Runs two or more layers apart can still meet through the vias at their ends. For runs on
        // layers 1 and 4, an end covering 1 to 3 meets one covering 2 to 4, provided each lies
        // within the other's stretch.
        if (std::abs(sa.zlo - sb.zlo) <= 1 || !end_check) continue;
        for (int ea = 0; ea < 2; ++ea)
          for (int eb = 0; eb < 2; ++eb)
            if (end_within(a, ea, sb) && end_within(b, eb, sa) && end_vias_overlap(a, ea, b, eb)) return true;
      } else if (layers_meet(sa.zlo, sa.zhi, sb.zlo, sb.zhi)) {
        return true;
      }
    }
  return false;
}

bool track_conflict(crnet* n, int32_t position, const track_typ* t, const fitting_settings& f) {
  if (!spans_overlap(t->span_lo, t->span_hi, n->span_lo, n->span_hi)) return false;
  const int32_t g = spacing_to_track(n, t, n->spacing, f);
  const int32_t h = std::abs(position - t->position);
  // Stand-in until the track router places crnet end points on partition
  // pins and records the pin node it used: the exact pin-to-pin spacing of
  // two such ends is never asked for, and every crnet needs its full gap.
  for (const crnet* s : t->crnets) {
    // Centre lines must be both half widths plus the gap apart. With half widths of 5 and a gap of
    // 10, a distance of 20 passes and 19 goes on to the test of lengths and layers. Runs of one
    // net may lie at any distance.
    if (s == n || h >= n->half_width + g + s->half_width) continue;
    if (net_of(s) != net_of(n) && crnets_conflict(s, n, f.mode < 2)) return true;
  }
  return false;
}

bool layer_tracks_conflict(crnet* n, int32_t position, int layer, const fitting_settings& f) {
  const channel_typ* c = n->channel;
  if (!c || layer < 1 || layer >= static_cast<int>(c->head.size())) return false;
  for (const track_typ* t = c->head[static_cast<size_t>(layer)]; t; t = t->next)
    if (spans_overlap(t->span_lo, t->span_hi, n->span_lo, n->span_hi) && track_conflict(n, position, t, f)) return true;
  const channel_typ* next = neighbour_channel(c, channel_side::after);
  if (next && layer < static_cast<int>(next->head.size()))
    if (const track_typ* t = next->head[static_cast<size_t>(layer)]) return track_conflict(n, position, t, f);
  return false;
}

bool tracks_conflict(crnet* n, int32_t position, const fitting_settings& f) {
  const channel_typ* c = n->channel;
  if (!c) return false;
  const int lo = f.pass >= 2 ? n->zlo : 1, hi = f.pass >= 2 ? n->zhi : c->layer_count;
  for (int z = lo; z <= hi; ++z)
    if (layer_tracks_conflict(n, position, z, f)) return true;
  return false;
}

bool position_blocked(crnet* n, int32_t position, const fitting_settings& f) {
  if (tracks_conflict(n, position, f)) return true;
  int32_t lo = 0, hi = 0;
  box_across(n->channel, f.box_xlo, f.box_ylo, f.box_xhi, f.box_yhi, &lo, &hi);
  // Held in 64 bits so the sums cannot overflow. Wire edge plus spacing must lie strictly inside
  // the box: from 0 to 1000 with half width 5 and spacing 10, position 15 is blocked and 16 is
  // not.
  const int64_t c = static_cast<int64_t>(n->half_width) + n->spacing;
  return !(position - c > lo) || !(position + c < hi);
}

// -- obstacles ---------------------------------------------------------------------------

namespace {

bool blocking_shape(const shape_typ* s, const crnet* n) {
  for (const cr_end_object* o : n->end_object)
    if (o && o->owner == s) return false;
  switch (s->objKind()) {
    case OBJ_KEEPOUT:
      return true;
    case OBJ_WIRE:
      return s->wire() && s->wire()->net() != net_of(n);
    case OBJ_TERM: {
      const term_typ* t = s->term();
      return t && t->net() != net_of(n) && (t->isMetalPinOrSmd() || t->isVia());
    }
    default:
      return false;
  }
}

}  // namespace

bool obstacle_at(crnet* n, int32_t position, int layer, const fitting_settings& f, cr_obstacle* found) {
  if (!f.obstacles || !n->channel) return false;
  const channel_typ* c = n->channel;
  for (const stretch& s : stretches_of(n)) {
    int zlo = s.zlo, zhi = s.zhi;
    // Below mode 2 the change to the end object's layer counts as part of the end stretches, so
    // their layer range is extended to it. An end layer of 0 adds nothing.
    if (f.mode < 2) {
      if (s.first && n->end_layer[0]) zlo = std::min(zlo, n->end_layer[0]), zhi = std::max(zhi, n->end_layer[0]);
      if (s.last && n->end_layer[1]) zlo = std::min(zlo, n->end_layer[1]), zhi = std::max(zhi, n->end_layer[1]);
    }
    // A given layer narrows the test to that one and passes over stretches that do not reach it; 0
    // tests the stretch's whole range.
    if (layer) {
      if (!layers_meet(s.zlo, s.zhi, layer, layer)) continue;
      zlo = zhi = layer;
    }
    zlo = std::max(zlo, 1), zhi = std::min(zhi, design_layer_count);
    if (zlo > zhi) continue;
    const int32_t half = std::max(s.a->wire_width, s.b->wire_width) / 2;
    const int32_t grow = std::max<int32_t>(layer_route(zlo).clearance - 1, 0);
    int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    if (c->vertical()) {
      // Turns the stretch back into design coordinates. Along is -y, so -200 to -50 becomes y from
      // 50 to 200, with low and high swapped.
      xlo = position - half, xhi = position + half, ylo = -s.hi, yhi = -s.lo;
    } else {
      xlo = s.lo, xhi = s.hi, ylo = position - half, yhi = position + half;
    }
    std::vector<bool> marked(static_cast<size_t>(zhi - zlo + 1), false);
    const bool single = s.a == s.b;
    cr_obstacle hit;
    bool any = false;
    ZoneSearch* z = zone_search_begin(xlo - grow, ylo - grow, xhi + grow, yhi + grow, zlo, zhi, 0, 0, false,
                                      route_zone_index());
    for (shape_typ* sh = z->next(); sh; sh = z->next()) {
      if (!blocking_shape(sh, n)) continue;
      const int lo = std::max<int>(sh->zlo, zlo), hi = std::min<int>(sh->zhi, zhi);
      if (lo > hi) continue;
      for (int k = lo; k <= hi; ++k) marked[static_cast<size_t>(k - zlo)] = true;
      if (!any) hit = cr_obstacle{sh->xlo, sh->ylo, sh->xhi, sh->yhi, sh->zlo, sh->zhi, sh};
      any = true;
    }
    z->release();
    if (!any) continue;
    const bool all = std::all_of(marked.begin(), marked.end(), [](bool b) { return b; });
    // A lone end node is passed on a layer the object leaves free, but
    // not in the first placements, where the end itself must stay clear.
    if (!single || all || (f.mode < 2 && (s.first || s.last))) {
      if (found) *found = hit;
      return true;
    }
  }
  return false;
}

int32_t obstacle_clearance(const cr_obstacle& o, const crnet* n) {
  // The conflict distance to the terminal shapes of the path's nodes where
  // both are shapes of the design; a node without one answers with the
  // clearance it needs.
  int32_t c = 0;
  for (const cr_node* a = n->path ? n->path->first : nullptr; a; a = a->next) {
    auto* mine = static_cast<shape_typ*>(const_cast<void*>(a->own.owner));
    auto* theirs = static_cast<shape_typ*>(const_cast<void*>(o.owner));
    // The lowest layer the two have in common. If there is one and both owners are set, their
    // conflict distance counts, otherwise the node's clearance. The owner pointers are cast
    // unchecked, so they must point to a shape_typ.
    const int layer = std::max(o.zlo, a->zlo);
    if (mine && theirs && layer <= std::min(o.zhi, a->zhi)) c = std::max(c, objects_conflict(theirs, mine, layer));
    else c = std::max(c, a->clearance);
  }
  return std::max(c, n->spacing);
}

// -- positions ---------------------------------------------------------------------------

bool scan_for_free_position(crnet* n, int layer, int32_t lo, int32_t hi, const fitting_settings& f,
                            int32_t* position, bool upward, int32_t* previous) {
  // Tests the given position first, then moves one way until one is free. The result is written
  // only on success; previous, when given, holds the last position refused.
  int32_t l = *position;
  for (;;) {
    cr_obstacle o;
    const bool blocked = position_blocked(n, l, f);
    const bool hit = !blocked && obstacle_at(n, l, layer, f, &o);
    if (!blocked && !hit) {
      *position = l;
      return true;
    }
    if (previous) *previous = l;
    if (upward ? l >= hi : l <= lo) return false;
    int32_t next;
    if (hit && layers_meet(o.zlo, o.zhi, n->zlo, n->zhi)) {
      int32_t near = 0, far = 0;
      box_across(n->channel, o.xlo, o.ylo, o.xhi, o.yhi, &near, &far);
      // Lets the search jump the obstacle in one go. One from 100 to 140 with clearance 10 and
      // half width 5 sends an upward search to 155 and a downward one to 85.
      const int32_t gap = obstacle_clearance(o, n) + n->half_width;
      next = upward ? far + gap : near - gap;
      // A jump that would not advance is replaced by a plain step; otherwise the loop could stay
      // on one position.
      if (upward ? next <= l : next >= l) next = upward ? l + step_of(n) : l - step_of(n);
    } else {
      next = upward ? l + step_of(n) : l - step_of(n);
    }
    if (next < lo || next > hi) return false;
    l = next;
  }
}

bool crnet_allowed_range(crnet* n, channel_typ* c, const fitting_settings& f, int32_t* lo, int32_t* hi) {
  box_across(c, c->xlo, c->ylo, c->xhi, c->yhi, lo, hi);
  // Stand-in until the IC pin optimisation hands the track router its
  // flagged pad pins: no straight pin exit narrows the range.
  if (f.mode < 1) {
    int32_t g = 0, h = 0;
    // Bounds that contradict each other are ignored, and one outside the channel narrows nothing.
    // In a channel from 0 to 1000 a lower bound of 200 alone gives 200 to 1000.
    if (graph_bounds(n, f, &g, &h) && g <= h) {
      if (g > *lo && g < *hi) *lo = g;
      if (h > *lo && h < *hi) *hi = h;
    }
  }
  return *lo < *hi;
}

bool graph_bounds(crnet* n, const fitting_settings& f, int32_t* lo, int32_t* hi) {
  *lo = -kFar, *hi = kFar;
  cr_vertex* v = n->vertex;
  if (!v) return false;
  bool found = false;
  bool cycle_noted = false;
  std::vector<cr_edge*> visited;
  for (int list = 0; list < 2; ++list) {
    cr_edge* head = list == 0 ? v->out : v->in;
    for (cr_edge* e = head; e; e = list == 0 ? e->next_out : e->next_in) {
      // A marked edge has been met before in this call, so following it could go round without
      // end. Only the current list is given up.
      if (e->visited) {
        if (f.trace && !cycle_noted) out_printf("## cycle in the constraint graph\n");
        cycle_noted = true;
        break;
      }
      e->visited = true;
      visited.push_back(e);
      const cr_vertex* other = list == 0 ? e->to : e->from;
      const crnet* o = other ? other->net : nullptr;
      if (!o || !o->track) continue;
      const int relation = edge_relation(e, v);
      const int32_t d = spacing_to_track(n, o->track, n->spacing, f);
      // Relation 1 puts the run on the positive side of its neighbour: one at 500 with spacing 12
      // sets a lower limit of 512, while relation 2 sets an upper limit of 488. Neighbours without
      // a track set none.
      if (relation == 1) *lo = std::max(*lo, o->track->position + d), found = true;
      else if (relation == 2) *hi = std::min(*hi, o->track->position - d), found = true;
    }
  }
  // The marks sit on the shared edges, so one left set would cut short the next walk over them.
  for (cr_edge* e : visited) e->visited = false;
  return found;
}

bool start_position(crnet* n, int layer, int32_t lo, int32_t hi, int32_t, const fitting_settings& f, bool upward,
                    int32_t* position) {
  const int32_t b = n->half_width, s = crnet_spacing(n, f.exact_spacing);
  int32_t start;
  if (upward) {
    start = lo;
    const channel_typ* before = neighbour_channel(n->channel, channel_side::before);
    // Starts clear of the last track in the channel before: a track at 90, spacing 12 and half
    // widths of 5 and 5 give 112, unless lo is higher. The size test covers a neighbour with fewer
    // layer slots.
    if (before && layer < static_cast<int>(before->tail.size()))
      if (const track_typ* t = before->tail[static_cast<size_t>(layer)])
        start = std::max(start, t->position + spacing_to_track(n, t, s, f) +
                                    (t->crnets.empty() ? 0 : t->crnets.front()->half_width) + b);
  } else {
    start = hi;
    const channel_typ* after = neighbour_channel(n->channel, channel_side::after);
    if (after && layer < static_cast<int>(after->head.size()))
      if (const track_typ* t = after->head[static_cast<size_t>(layer)])
        start = std::min(start, t->position - s - (t->crnets.empty() ? 0 : t->crnets.front()->half_width) - b);
  }
  if (start < lo || start > hi) return false;
  *position = start;
  return scan_for_free_position(n, f.mode < 2 ? 0 : layer, lo, hi, f, position, upward);
}

bool search_among_tracks(crnet* n, int layer, int32_t lo, int32_t hi, const fitting_settings& f, bool upward,
                         int32_t* position) {
  const channel_typ* c = n->channel;
  if (!c || layer < 1 || layer >= static_cast<int>(c->head.size())) return false;
  const int32_t start = *position;
  const int32_t ahead_margin = n->half_width + n->spacing;
  const int dir = upward ? 1 : -1;
  // A track blocks when a run of another net on it conflicts along the channel, at whatever
  // distance across.
  auto is_blocker = [&](const track_typ* t) {
    for (const crnet* s : t->crnets)
      if (s != n && net_of(s) != net_of(n) && crnets_conflict(n, s, f.mode < 2)) return true;
    return false;
  };
  // The room a blocker keeps on the crnet's side.
  auto reach = [&](const track_typ* t) { return max_half_width_on_track(t) + spacing_to_track(n, t, n->spacing, f); };
  auto finish = [&](int32_t p) {
    p = snap_across(c, layer, p, 2 * n->half_width, upward);
    if (p < lo || p > hi) return false;
    *position = p;
    return true;
  };
  const track_typ* blocker = nullptr;
  for (const track_typ* t = upward ? c->head[static_cast<size_t>(layer)] : c->tail[static_cast<size_t>(layer)]; t;
       t = upward ? t->next : t->prev) {
    const bool blocks = is_blocker(t);
    // Tracks behind the start, or too near ahead of it, leave no gap to use. A blocking one is
    // remembered as the track to stay clear of.
    if (dir * (t->position - start) < ahead_margin) {
      if (blocks) blocker = t;
      continue;
    }
    int32_t candidate = blocker ? blocker->position + dir * (reach(blocker) + n->half_width)
                                : start + dir * (n->half_width + n->spacing);
    candidate = snap_across(c, layer, candidate, 2 * n->half_width, upward);
    if (candidate < lo || candidate > hi) return false;
    int32_t bound_lo = lo, bound_hi = hi;
    if (blocks) {
      const int32_t base = blocker ? blocker->position : start;
      // The gap must hold both reaches and the full wire. For blockers at 100 and 150, reaches of
      // 15 and half width 5, it needs 40 and has 50, so before snapping the scan runs from 120 to
      // 130. With the second at 135 the gap is too small, and that track becomes the blocker.
      const int32_t needed = (blocker ? reach(blocker) : 0) + reach(t) + 2 * n->half_width;
      if (std::abs(t->position - base) < needed) {
        blocker = t;
        continue;
      }
      const int32_t limit = t->position - dir * (reach(t) + n->half_width);
      bound_lo = upward ? candidate : limit;
      bound_hi = upward ? limit : candidate;
    }
    int32_t p = candidate;
    if (scan_for_free_position(n, f.mode < 2 ? 0 : layer, bound_lo, bound_hi, f, &p, upward)) return finish(p);
    // With nothing blocking, the scan already had the whole rest of the range, so further tracks
    // could offer nothing new.
    if (!blocks) return false;
    blocker = t;
  }
  // No blocking track was met, so the start stays, moved only onto the wire grid. Otherwise the
  // search goes on beyond the last blocker.
  if (!blocker) return finish(start);
  int32_t p = blocker->position + dir * (reach(blocker) + n->half_width);
  if (p < lo || p > hi) return false;
  if (!scan_for_free_position(n, f.mode < 2 ? 0 : layer, lo, hi, f, &p, upward)) return false;
  return finish(p);
}

bool place_crnet(channel_typ* c, crnet* n, int32_t position, int32_t hi, int layer, const fitting_settings& f) {
  if (layer < 1 || layer >= static_cast<int>(c->head.size())) return false;
  int32_t l = position;
  // On a layer without tracks the position is taken as given, so the caller must have tested it.
  // Otherwise the run moves upward, whichever way it was searched for, until it is free or past
  // hi.
  if (c->head[static_cast<size_t>(layer)]) {
    for (;;) {
      cr_obstacle o;
      const bool blocked = position_blocked(n, l, f);
      const bool hit = !blocked && obstacle_at(n, l, layer, f, &o);
      if (!blocked && !hit) break;
      int32_t next = l + step_of(n);
      if (hit) {
        int32_t near = 0, far = 0;
        box_across(c, o.xlo, o.ylo, o.xhi, o.yhi, &near, &far);
        next = std::max(next, far + obstacle_clearance(o, n) + n->half_width);
      }
      l = next;
      if (l > hi) return false;
    }
  }
  l = snap_across(c, layer, l, 2 * n->half_width, true);
  track_typ* before = nullptr;
  for (track_typ* t = c->head[static_cast<size_t>(layer)]; t; t = t->next) {
    if (t->position == l) {
      track_join(t, n);
      return true;
    }
    if (t->position > l) break;
    before = t;
  }
  // Here before is the last track below the position, or null at the front. With tracks at 100 and
  // 200, one at 150 goes between them, which keeps the list rising. The channel's list then owns
  // it.
  track_typ* t = track_open(c, n, l, layer);
  t->prev = before;
  t->next = before ? before->next : c->head[static_cast<size_t>(layer)];
  (t->prev ? t->prev->next : c->head[static_cast<size_t>(layer)]) = t;
  (t->next ? t->next->prev : c->tail[static_cast<size_t>(layer)]) = t;
  return true;
}

bool assign_crnet_to_track(channel_typ* c, crnet* n, const fitting_settings& f) {
  int32_t lo = 0, hi = 0;
  if (!crnet_allowed_range(n, c, f, &lo, &hi)) return false;
  const bool upward = !both_ends_above(n);
  int32_t channel_low = 0, channel_high = 0;
  box_across(c, c->xlo, c->ylo, c->xhi, c->yhi, &channel_low, &channel_high);
  for (int z = std::max(n->zlo, 1); z <= n->zhi && z <= c->layer_count; ++z) {
    int32_t p = 0;
    if (!start_position(n, z, lo, hi, channel_low, f, upward, &p)) continue;
    int32_t refined = p;
    if (search_among_tracks(n, z, lo, hi, f, upward, &refined)) p = refined;
    // Written before the placing, so from mode 2 on a run that place_crnet turns down still keeps
    // the last position tried.
    if (f.mode >= 2) n->position = p;
    if (place_crnet(c, n, p, hi, z, f)) return true;
  }
  return false;
}
