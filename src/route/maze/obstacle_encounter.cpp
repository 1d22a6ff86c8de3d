// What a growing probe does when it meets one obstacle of the wavefront:
// stop before it, pass it at a cost, jump, squeeze or hop past it, be cut
// short inside it, or reach a goal.  The rules per owner kind are the
// router's policy towards each kind of object.
#include <algorithm>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/control/pipelines.h"
#include "route/control/route_costs.h"
#include "database/routing/guides.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_clip.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/skyline.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "route/push/shove.h"
#include "database/routing/pair_rules.h"
#include "route/pairs/pair_necks.h"

namespace {

using namespace probe_flags;

bool crossing_forbidden() { return route_costs.crossing >= kForbidCost; }

bool on_child_layer(const shape_typ* s, const probe_typ* c) { return s->zlo <= c->zhi && c->zlo <= s->zhi; }

// Stand-in until the track router is built: it never takes over an
// encounter.  Measured and left out: a straight probe meeting a square of a
// 45-degree wire's staircase measured against the wire's clearance band
// (over the wire's grown box) passes the corners the band leaves free and
// stops just short of the band.  The corpus table stayed the same on the
// default seed and seeds 1 to 3 (after a fanout: eeg 8 conflicts to 7),
// and four behaviour cases changed (the shared-via fanout of DAC2020_bm01
// one more unrouted).  The searches that die beside turned pads meet the
// pads' rectangle pieces, not 45-degree wires.  Measured and left out too:
// the turned pads of the part whose pin a search leaves or enters met as
// slabs over their outline grown by the halo, with a narrow slant strip
// seeded along the axis of each pin turned by 45 degrees (a pin between
// two neighbours at a fine pitch then leaves straight along its axis where
// the boxes send its wire round the part, in conflict).  Unrouted rose on
// the default seed and seeds 1 and 2 (313, 311, 317 against 310, 308, 314)
// and fell by one on seed 3; conflicts rose by default (151 to 162) and
// on seed 3 (161 to 184, where StickHub's printed count fell off the
// oracle's), and fell on seeds 1 and 2 (179 to 165, 176 to 160).  StickHub
// lost most (4 to 7 unrouted by default, searches half again as slow); the
// slabs alone gave the same there, the slant strips alone left it as it
// was and took eeg from 15 to 19 conflicts.  Over the default seed and
// seeds 1 to 3 the slabs alone (stepped by a sixty-fourth of the halo)
// took StickHub from 4, 6, 7, 8 unrouted to 7, 8, 10, 7, and eeg from 15,
// 10, 12, 23 conflicts (those looked at all between two of U8's nets,
// within 9 mm of it) to 16, 17, 12, 25; met on every turned pad of the
// board, so that every search sees one model, StickHub went to 8, 9, 8,
// 12, and met only on the pads near the pin left or entered, to 8 by
// default.  The slabs close the ways round the pads' corners that the
// pieces' boxes left open and the conflict check finds closed, while the
// orthogonal search still has no way out along a pin's axis: StickHub's
// searches to U1 failed 70 times in a hundred against 65.  Stepped that
// finely they also split each probe meeting a slanted side into slivers
// (1.56 billion slab items over StickHub's run against 205 million items
// in all on base, 20 per cent more probes); a sixteenth of the halo keeps
// a quarter of the items, and over the corpus table left 314, 312, 315,
// 316 unrouted (310, 308, 314, 318 before) with 145, 181, 154, 136
// conflicts = oracle (135, 164, 162, 146), StickHub 7, 9, 8, 6.
int track_router_entry(probe_typ*, wave_item*) { return 0; }

// Stand-in until the push after drawing moves what the shove test judged
// movable: shoving is off.  On, it follows the attempt's shove flag.  The
// push now passes over the fixed-marked shapes the test passes over, but
// the two still part where the test's one-step model of a level misses
// what the push meets (two wires pushed onto one place, a via the search
// hid that the draw shows again), where a jump-aside probe clipped short of
// the wire's line lays its track half a width off it, and the extra probes
// move other connections' routes both ways.  Default seed: conflicts 261 to 260,
// unrouted 339 to 335, but DAC2020_bm01 7 to 8, bm11 17 to 18, StickHub 65
// to 68, EUC-VESC 79 to 81, eeg 46 to 48; seed 11: conflicts 290 to 290,
// unrouted 340 to 338, but bm05 0 to 2, bm11 13 to 16, StickHub 100 to 117,
// complex_hierarchy 8 to 11, E3 1 to 6, EUC-VESC one more unrouted.  With
// the push tree going round pusher wires that stay, over pic_programmer,
// EUC-VESC, ecc83-pp, StickHub, complex_hierarchy, interf_u and eeg at
// the default seed, 11 and 23: unrouted 52 to 48 but conflicts 629 to 635 (StickHub
// at seed 11 95 to 109, complex_hierarchy 8 to 11; eeg 46 to 48 by default).
// With the passes' push request as well, over the whole corpus at the
// default seed: conflicts 233 to 271 (DAC2020_bm01 4 to 33).
constexpr bool kShovingBuilt = false;
bool shoving_on() { return kShovingBuilt && shove_flag() != 0; }
// Stand-in until bus routing's plowing is built: plowing is off, and a plow
// guide blocks like an obstacle.
bool plowing_on() { return false; }
int plow_test(probe_typ*, wave_item*) { return 1; }

bool same_orientation(const probe_typ* c, int shape_dir) { return dir_class(c->dir()) == dir_class(shape_dir); }

// Whether the probe grew from a junction point the wire ends at.  A turned
// pin's radial stub ends at such a point, and the search starts there: met
// as a staircase of squares, the stub's own copper covers the point, and
// stopped at the near edge of its first square the end grew no probe at
// all (a row of stubs left every pin of the row unrouted).  The copper is
// the search's own net, so the probe passes over it.
bool grows_from_wire_end(const probe_typ* c, const shape_typ* s) {
  const shape_typ* seed = seed_shape_of(c);
  if (!seed || seed->objKind() != OBJ_TERM || !seed->p_object || !s->p_object) return false;
  const term_typ* t = seed->term();
  const auto* w = static_cast<const wire_typ*>(s->p_object);
  return t && t->node() == XYZ && (w->from == t || w->to == t);
}

void goal_hit(wave_item* it, probe_typ* c, bool strip_goal) {
  if (strip_goal) return;
  int cost = 0, hit = 0;
  if (rtrta_target_hit(it->object, c, &cost, &hit) != 0) {
    stop_at_near_edge(c, it, false);
    return;
  }
  rtrsk_stop_in_target(c, it->object);
}

int wire_encounter(wave_item* it, probe_typ* c, bool diagonal, bool strip_goal) {
  shape_typ* s = it->object;
  if (shape_is_goal(s)) {
    if (on_child_layer(s, c)) {
      goal_hit(it, c, strip_goal);
    } else {
      rtrsk_enter_layer_target(c, s);
    }
    return 0;
  }
  if (c->sflags & probe_side::kPipe) {
    // Running along its pipeline the probe may cross a wire lying across
    // it: the slots were judged with that wire in them.  Beside one of the
    // wire's own terminals the crossing costs twice.
    const shape_typ* pipe = c->jumped;
    if (pipe && same_orientation(c, pipe->dir()) && !crossing_forbidden() && rtrfr_is_pushable(s, 0) &&
        !same_orientation(c, s->dir()) && s->dir() <= DIR_W) {
      probe_add_cost(c, route_costs.crossing);
      if (s->p_object && near_own_terminal(static_cast<const wire_typ*>(s->p_object), c))
        probe_add_cost(c, route_costs.crossing);
      return 0;
    }
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  if (c->kind() == SLNT) {
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  const int d = s->dir();
  if (d > DIR_W && d < DIR_ARC_UR) {
    if (grows_from_wire_end(c, s)) return 0;
    if (track_router_entry(c, it)) return 0;
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  const bool own_side_mark = c->isSource() ? s->mazeTargetMark() : s->mazeSourceMark();
  if (own_side_mark) {
    const probe_typ* parent = c->parentProbe();
    if (parent && parent->kind() == RECT && on_child_layer(s, parent) && parent->xlo <= it->xlo &&
        parent->xhi >= it->xhi && parent->yhi >= it->ylo)
      return 0;
  }
  if (!rtrfr_is_pushable(s, 0)) {
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  if (same_orientation(c, d)) {
    if (plowing_on() && plow_test(c, it)) {
      stop_at_near_edge(c, it, diagonal);
      return 0;
    }
    if (shoving_on() && jump_aside(c, it)) {
      stop_at_near_edge(c, it, diagonal);
      return 0;
    }
    if (crossing_forbidden() || !c->psource || is_probe(c->psource) || c->psource->objKind() != OBJ_TERM) {
      stop_at_near_edge(c, it, diagonal);
      return 0;
    }
    hopalong(c, it);
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  if (route_costs.crossing == 0) return 0;
  if (get_ctrl_value("crossing_allowed") > 0) {
    probe_add_cost(c, route_costs.bend);
    return 0;
  }
  if (crossing_forbidden()) {
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  if (!jump_wire(c, it)) stop_at_near_edge(c, it, diagonal);
  return 0;
}

int term_encounter(wave_item* it, probe_typ* c, bool diagonal, bool no_via_squeeze, bool strip_goal, bool pending) {
  shape_typ* s = it->object;
  term_typ* t = s->term();
  if (shape_is_goal(s)) {
    if (on_child_layer(s, c)) goal_hit(it, c, strip_goal);
    else rtrsk_enter_layer_target(c, s);
    return 0;
  }
  if (pending) return 0;
  if (c->kind() == SLNT) {
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  if (maze.flow_around && route_attempt.pair_routing && own_net(t->net()) &&
      (t->node() == PIN || t->node() == VIA || t->node() == SMD)) {
    stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  // A pour is no obstacle: another net's is poured again around whatever is
  // routed through its area, and the own net's copper may lie over its own.
  if (!is_ic_mode() && t->node() == METAL && is_pour(t)) return 0;
  // A plane of another net is copper to keep clear of, never one to pass.
  if (!is_ic_mode() && t->node() == METAL && !own_net(t->net()) && !is_plane_copper(t) && skyline.layer_rec &&
      (skyline.layer_rec->flags & 2u))
    return 0;
  const bool round = s->shapeKind() == CIRCLE || (!is_ic_mode() && s->isPath() && s->diameter != 0 && !(s->state & 4u));
  if (round && get_ctrl_value("always_diag") > 0 && (!c->parentProbe() || c->parentProbe()->kind() == RECT) &&
      track_router_entry(c, it))
    return 0;
  if (t->node() == VIA && !no_via_squeeze && rtrfr_is_pushable_via(s, 0)) {
    if (!jump_via(c, it)) stop_at_near_edge(c, it, diagonal);
    return 0;
  }
  stop_at_near_edge(c, it, diagonal);
  return 0;
}

// A horizon shape's sub-kind (1 to 4) charges the child for running into it.
void horizon_shape(wave_item* it, probe_typ* c) {
  const shape_typ* s = it->object;
  const int sub = s->subKind();
  if (sub < 1 || sub > 4) return;
  const int d = c->dir();
  if (s->dir() == 1 && (d == DIR_N || d == DIR_S)) return;
  if (s->dir() == 2 && (d == DIR_E || d == DIR_W)) return;
  probe_typ* split = nullptr;
  switch (d) {
    case DIR_N: rtrprb_set_probe_yhi(c, s->yhi, &split); break;
    case DIR_S: rtrprb_set_probe_ylo(c, s->ylo, &split); break;
    case DIR_E: rtrprb_set_probe_xhi(c, s->xhi, &split); break;
    case DIR_W: rtrprb_set_probe_xlo(c, s->xlo, &split); break;
    default: break;
  }
  if (split) rtrsk_insert_child(split);
  const int delta = sub == 1 ? 4 : sub == 2 ? 2 : 1;
  probe_add_cost(c, delta);
  rtrprb_add_cost_trace(c, delta, "horizon:delta");
}

void reserve_area(wave_item* it, probe_typ* c, bool diagonal) {
  const shape_typ* s = it->object;
  const auto* owner = static_cast<const term_typ*>(s->p_object);
  // A guide hangs on a holder no connection ends at: it belongs to the pads
  // of the part it was kept for.
  const bool owned = owner && (owner == maze.from || owner == maze.to);
  const bool served = !owned && (guide_serves(s, maze.from) || guide_serves(s, maze.to));
  if (!owned && !served) {
    stop_at_near_edge(c, it, diagonal);
    return;
  }
  // A strip kept beside a part's pad row is room for that part's own
  // wiring: its connections run in it freely.  Limited and priced as a via
  // reserve area is, the row's same-net pins could not be joined along it
  // (CM5_MINIMA_3's M.2 supply pins).
  if (served && is_smd_guide_strip(s)) return;
  const int32_t width = s->diameter;
  const bool horizontal_shape = s->xhi - s->xlo >= s->yhi - s->ylo;
  const int d = c->dir();
  const bool vertical_child = d == DIR_N || d == DIR_S;
  if (vertical_child != horizontal_shape) {
    switch (d) {
      case DIR_N: c->yhi = std::min(c->yhi, c->ylo + width); break;
      case DIR_S: c->ylo = std::max(c->ylo, c->yhi - width); break;
      case DIR_E: c->xhi = std::min(c->xhi, c->xlo + width); break;
      case DIR_W: c->xlo = std::max(c->xlo, c->xhi - width); break;
      default: break;
    }
  }
  const long long along = vertical_child ? static_cast<long long>(c->yhi) - c->ylo : static_cast<long long>(c->xhi) - c->xlo;
  const long long cross = vertical_child ? std::max<long long>(1, it->xhi - it->xlo) : std::max<long long>(1, it->yhi - it->ylo);
  const long long cost = along * route_costs.bend / cross + route_costs.bend;
  probe_add_cost(c, static_cast<int>(std::min<long long>(cost, kDeadCost)));
}

}  // namespace

void stop_at_near_edge(probe_typ* c, wave_item* it, bool diagonal) {
  const box_typ b = it->box();
  if (diagonal) {
    rtrtr_clip_probe(c, it->object, &b, c->dir());
    return;
  }
  const int d = c->dir();
  switch (d) {
    case DIR_N: rtrtr_clip_probe_side(DIR_N, c, it->ylo, 1); break;
    case DIR_S: rtrtr_clip_probe_side(DIR_S, c, it->yhi, 2); break;
    case DIR_E: rtrtr_clip_probe_side(DIR_E, c, it->xlo, 4); break;
    case DIR_W: rtrtr_clip_probe_side(DIR_W, c, it->xhi, 8); break;
    default: break;
  }
  if (c->xlo > c->xhi || c->ylo > c->yhi) c->kill();
}

int cut_at_area(probe_typ* c, const wave_item* it, int32_t margin) {
  switch (c->dir()) {
    case DIR_N:
      if (c->ylo < it->ylo) {
        c->yhi = it->ylo - margin;
        break;
      }
      c->yhi = std::min(c->yhi, it->yhi);
      return 1;
    case DIR_S:
      if (c->yhi > it->yhi) {
        c->ylo = it->yhi + margin;
        break;
      }
      c->ylo = std::max(c->ylo, it->ylo);
      return 1;
    case DIR_E:
      if (c->xlo < it->xlo) {
        c->xhi = it->xlo - margin;
        break;
      }
      c->xhi = std::min(c->xhi, it->xhi);
      return 1;
    case DIR_W:
      if (c->xhi > it->xhi) {
        c->xlo = it->xhi + margin;
        break;
      }
      c->xlo = std::max(c->xlo, it->xlo);
      return 1;
    default: break;
  }
  if (c->xlo > c->xhi || c->ylo > c->yhi) c->kill();
  return 0;
}

// The fat wire of a pair is being searched, with the pair connection that
// gives its neck values.
static bool fat_wire_necks() { return dp_neck_connection && is_dummy_pair_net(maze_net()); }

int reduce_item_for_shove(wave_item* it, int layer) {
  it->flags &= static_cast<uint8_t>(~wave_flags::kPassable);
  const shape_typ* s = it->object;
  if (!s || s->objKind() != OBJ_TERM || !s->p_object || (it->flags & wave_flags::kGoal)) return 0;
  // Stand-in until shoving is built: the shove test frees no side of a
  // pin.  A pair's fat wire may pass over the halves of pins it necks
  // between.
  const term_typ* t = s->term();
  const int mask = fat_wire_necks() ? dp_pin_neck_sides(t, layer_route(layer).clearance, layer) : 0;
  if (mask & 1) it->yhi = t->y;
  if (mask & 2) it->ylo = t->y;
  if (mask & 4) it->xhi = t->x;
  if (mask & 8) it->xlo = t->x;
  return mask;
}

bool near_own_terminal(const wire_typ* w, const probe_typ* c) {
  const int32_t g = layer_route(c->zlo).clearance;
  for (const term_typ* t : {w->from, w->to}) {
    if (!t) continue;
    for (const shape_typ* s = t->shape; s; s = s->next) {
      const box_typ b{s->xlo - g, s->ylo - g, s->xhi + g, s->yhi + g};
      if (b.meets(*c)) return true;
    }
  }
  return false;
}

int horizon(wave_item* it, probe_typ* c, probe_typ* before, bool diagonal, bool no_via_squeeze, bool strip_goal) {
  shape_typ* s = it->object;
  if (!s) return 0;
  // A probe running along a pipeline passes the pins of its rows: the room
  // between them was judged by the pipeline's slots.
  bool pending = false;
  if ((c->sflags & probe_side::kPipe) && c->jumped && s->objKind() == OBJ_TERM) {
    const shape_typ* pipe = c->jumped;
    const pipeline_info* info = pipeline_of(pipe);
    if (info && s->xlo >= pipe->xlo && s->xhi <= pipe->xhi && s->ylo >= pipe->ylo && s->yhi <= pipe->yhi)
      pending = same_pitch(*info, s->term()) != 0;
  }
  if (route_attempt.pair_routing || (it->flags & wave_flags::kPassable) || fat_wire_necks()) {
    reduce_item_for_shove(it, c->zlo);
    if (!c->meets(it->box())) return 0;
  }
  // A pin the probe passes over whole needs no split.
  if (!pending) {
    if (!diagonal || (c->sflags & probe_side::kPipe)) split_probe_around(before, c, nullptr, it);
    else rtrfr_fracture_probe(c, nullptr, it, 0, c->dir() <= DIR_W ? c->dir() : 0, true);
  }
  if (c->cost >= route_costs.cost_limit) return 0;
  switch (s->objKind()) {
    case OBJ_WIRE: return s->p_object ? wire_encounter(it, c, diagonal, strip_goal) : 0;
    case OBJ_TERM:
      if (!s->p_object) {
        stop_at_near_edge(c, it, diagonal);
        return 0;
      }
      return term_encounter(it, c, diagonal, no_via_squeeze, strip_goal, pending);
    case OBJ_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
      if (s->p_object && s->shapeKind() == CIRCLE && track_router_entry(c, it)) return 0;
      stop_at_near_edge(c, it, diagonal);
      return 0;
    case OBJ_BEND_KEEPOUT:
      if (cut_at_area(c, it, 1)) c->pflags |= kJumped;
      return 0;
    case 10: horizon_shape(it, c); return 0;
    case OBJ_REGION: cut_at_area(c, it, 0); return 0;
    case OBJ_TERM_OWNED: {
      const auto* owner = static_cast<const term_typ*>(s->p_object);
      if (owner && (owner->flag_byte & 0x80u)) return 0;
      stop_at_near_edge(c, it, diagonal);
      return 0;
    }
    case OBJ_NO_RULES:
      if (c->sflags & probe_side::kPipe) return 0;
      if (plow_test(c, it)) stop_at_near_edge(c, it, diagonal);
      return 0;
    case OBJ_H_KEEPOUT:
      if (c->dir() == DIR_N || c->dir() == DIR_S) {
        if (cut_at_area(c, it, 1)) c->pflags |= kJumped;
      } else {
        stop_at_near_edge(c, it, diagonal);
      }
      return 0;
    case OBJ_V_KEEPOUT:
      if (c->dir() == DIR_E || c->dir() == DIR_W) {
        if (cut_at_area(c, it, 1)) c->pflags |= kJumped;
      } else {
        stop_at_near_edge(c, it, diagonal);
      }
      return 0;
    case 23: reserve_area(it, c, diagonal); return 0;
    case OBJ_PENALTY:
      probe_add_cost(c, route_costs.penalty_box);
      rtrprb_add_cost_trace(c, route_costs.penalty_box, "horizon:penalty");
      return 0;
    case OBJ_ELONGATE_KEEPOUT_2:
      // Stand-in until the per-pass loop keeps the elongate switch: it is
      // off, and the keepout is passed freely.
      return 0;
    default: stop_at_near_edge(c, it, diagonal); return 0;
  }
}
