// The ways a growing probe gets past, around or over what it meets, each
// making new probes at a recorded extra cost, and the meeting of a growing
// probe with a probe already made.
#include <algorithm>
#include <climits>

#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "route/global/groute_model.h"
#include "route/push/shove.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_clip.h"
#include "route/maze/probe_cost.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/skyline.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

// A negative limit in the wire limits means no tighter bound than 255, which is also where
// build_probe stops counting a probe's jumps.
int32_t limit_crossing() {
  const int32_t l = current_wire_limits.limit_crossing;
  return l < 0 ? 255 : l;
}

bool jump_or_squeeze(const probe_typ* p) { return (p->sflags & (probe_side::kJump | probe_side::kSqueeze)) != 0; }
// Non-zero for a probe that took over a wire in jump_aside, which writes the kind into the same
// bits, from bit 6 up.
int jump_aside_kind(const probe_typ* p) { return static_cast<int>((p->pflags & kJumpAsideKind) >> 6); }

// The bit sits at the direction less one, so DIR_N gives 1 and each later direction the next bit
// up. Other directions give 0, which matches nothing when masked with sflags.
uint32_t move_side_bit(int dir) { return dir >= DIR_N && dir <= DIR_W ? 1u << (dir - 1) : 0u; }

// Falls back on wire width plus clearance when the layer has no pitch, and is at least 1 in either
// case, so callers can divide by it.
int32_t layer_step(int layer) {
  const layer_route_fields& r = layer_route(layer);
  return r.pitch > 0 ? r.pitch : std::max(r.wire_width + r.clearance, 1);
}

// The item's box beyond the window in the child's direction.
bool beyond_window(const probe_typ* c, const wave_item* it) {
  // An item that ends exactly on the window's edge is not beyond it here, though build_probe still
  // refuses a box that touches that edge. A child without a direction counts as beyond, which
  // makes jump_wire and jump_via give up.
  switch (c->dir()) {
    case DIR_N: return it->yhi > maze.ymax;
    case DIR_S: return it->ylo < maze.ymin;
    case DIR_E: return it->xhi > maze.xmax;
    case DIR_W: return it->xlo < maze.xmin;
    default: return true;
  }
}

// The part of the child over the item: across, the child's range; along,
// from the child's start (or the item's near edge) to the item's far edge.
box_typ band_over(const probe_typ* c, const wave_item* it) {
  // The far edge is the item's even where the child ends sooner. Going north from 10 with an item
  // at 30 to 40, the band runs from 30 to 40; from 35 it runs from 35 to 40. A child that starts
  // past the far edge gives an inverted box, which build_probe turns down.
  switch (c->dir()) {
    case DIR_N: return {c->xlo, std::max(c->ylo, it->ylo), c->xhi, it->yhi};
    case DIR_S: return {c->xlo, it->ylo, c->xhi, std::min(c->yhi, it->yhi)};
    case DIR_E: return {std::max(c->xlo, it->xlo), c->ylo, it->xhi, c->yhi};
    default: return {it->xlo, c->ylo, std::min(c->xhi, it->xhi), c->yhi};
  }
}

// A jump or squeeze probe runs on over the item, not past the strip.
void extend_over(probe_typ* c, const wave_item* it) {
  // The inner limit keeps the probe from being shortened by a nearer item, the outer one caps it
  // at the strip, and the start inside the cap keeps the box from inverting. Going north with yhi
  // 50, an item up to 80 and the strip ending at 70, yhi becomes 70.
  const int32_t f = skyline.strip_far;
  switch (c->dir()) {
    case DIR_N: c->yhi = std::min(std::max(it->yhi, c->yhi), std::max(f, c->ylo)); break;
    case DIR_S: c->ylo = std::max(std::min(it->ylo, c->ylo), std::min(f, c->yhi)); break;
    case DIR_E: c->xhi = std::min(std::max(it->xhi, c->xhi), std::max(f, c->xlo)); break;
    case DIR_W: c->xlo = std::max(std::min(it->xlo, c->xlo), std::min(f, c->xhi)); break;
    default: break;
  }
}

const char* dir_label(const char* base[4], int dir) { return dir >= DIR_N && dir <= DIR_W ? base[dir - 1] : base[0]; }

void recost(probe_typ* p) {
  rtrprb_set_goal(p);
  rtrprb_probe_cost(p);
}

// A copy of the child over the box, on the list of new probes.
probe_typ* copy_piece(probe_typ* c, const box_typ& b) {
  // Returns null when no probe could be allocated. There is no cost limit here, unlike in
  // build_probe: a piece goes on the list whatever its price turns out to be.
  probe_typ* q = rtrprb_alloc_probe(c, 3);
  if (!q) return nullptr;
  if (q->kind() == RECT) {
    q->set(b.xlo, b.ylo, b.xhi, b.yhi);
  } else {
    // For a kind other than a rectangle the sides are moved one by one through the setters,
    // instead of overwriting the box as a whole; keep_range does the same.
    rtrprb_set_probe_xlo(q, b.xlo, nullptr);
    rtrprb_set_probe_xhi(q, b.xhi, nullptr);
    rtrprb_set_probe_ylo(q, b.ylo, nullptr);
    rtrprb_set_probe_yhi(q, b.yhi, nullptr);
  }
  rtrsk_insert_child(q);
  if (c->noise) rtrprb_inherit_noise(q, c);
  recost(q);
  return q;
}

// Narrows the probe on one axis and leaves the other as it was. The price is not brought up to
// date; the caller has to do that.
void keep_range(probe_typ* c, bool x_axis, int32_t lo, int32_t hi) {
  if (c->kind() == RECT) {
    if (x_axis) c->setXRange(lo, hi);
    else c->setYRange(lo, hi);
    return;
  }
  if (x_axis) {
    rtrprb_set_probe_xlo(c, lo, nullptr);
    rtrprb_set_probe_xhi(c, hi, nullptr);
  } else {
    rtrprb_set_probe_ylo(c, lo, nullptr);
    rtrprb_set_probe_yhi(c, hi, nullptr);
  }
}

// Cuts P back to C's near side: C is cheaper by more than a bend.
void cut_back(probe_typ* P, const probe_typ* C) {
  // The probe leaves the zones before its box changes and goes back with the new box, so that the
  // zones do not hold it under its old extent. If the cut kills it, it stays out.
  unzone_shape(P);
  int32_t v;
  switch (C->dir()) {
    case DIR_N: v = C->ylo; break;
    case DIR_S: v = C->yhi; break;
    case DIR_E: v = C->xlo; break;
    default: v = C->xhi; break;
  }
  const int d = P->dir();
  if (d >= DIR_N && d <= DIR_W) rtrtr_clip_probe_side(d, P, v, move_side_bit(d));
  if (!P->dead()) zone_add_shape(P);
}

// Changes the goal as a side effect, so a caller that prices two probes in turn has to set the
// goal again for the one it goes on with.
int point_cost(probe_typ* p, int32_t x, int32_t y) {
  rtrprb_set_goal(p);
  return rtrprb_point_cost(p, x, y);
}

}  // namespace

// Gives the probe on the list of new probes, or null when the crossing limit, the cost limit, the
// window, an empty box or the allocation stands in the way. Kind 3 makes it a jump, kind 4 a
// squeeze, and other kinds leave the flags as allocated. With a limit of 3 crossings, a child with
// 2 jumps may add one more; a child with 3 may not.
probe_typ* build_probe(probe_typ* c, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int crossings, int cost,
                       int kind) {
  if (limit_crossing() < c->jumps + crossings) return nullptr;
  const int limit = route_costs.cost_limit;
  // Added in 64 bits, so a very high cost cannot wrap round and slip under the limit.
  if (static_cast<long long>(c->cost) + cost >= limit) return nullptr;
  switch (c->dir()) {
    case DIR_N:
      if (yhi >= maze.ymax) return nullptr;
      break;
    case DIR_S:
      if (ylo <= maze.ymin) return nullptr;
      break;
    case DIR_E:
      if (xhi >= maze.xmax) return nullptr;
      break;
    case DIR_W:
      if (xlo <= maze.xmin) return nullptr;
      break;
    default: break;
  }
  if (xhi < xlo || yhi < ylo) return nullptr;
  probe_typ* p = rtrprb_alloc_probe(c, 3);
  if (!p) return nullptr;
  p->set(xlo, ylo, xhi, yhi);
  // The count is stored in 8 bits; without the cap, 255 plus 1 would wrap to 0 and the probe would
  // look as if it had never jumped.
  p->jumps = static_cast<uint8_t>(std::min(255, p->jumps + crossings));
  probe_add_cost(p, cost);
  rtrprb_add_cost_trace(p, cost, "build_probe");
  if (kind == 3) p->sflags = (p->sflags & ~probe_side::kSqueeze) | probe_side::kJump;
  if (kind == 4) p->sflags = (p->sflags & ~probe_side::kJump) | probe_side::kSqueeze;
  // The new probe is priced as if it came from the child, but ends up with the child's own source,
  // so it stands beside the child and not below it. The source is put back before the cost test,
  // whichever way that goes.
  shape_typ* parent = c->psource;
  p->psource = c;
  recost(p);
  p->psource = parent;
  // Pricing from the new box can push the cost over a limit that the first test passed. The probe
  // is not on the list yet, so it is freed directly.
  if (p->cost >= limit) {
    p->next = nullptr;
    rtrprb_free_probe(p);
    return nullptr;
  }
  rtrsk_insert_child(p);
  return p;
}

// Lifts a child that starts close to a wire onto the first stretch of it, at twice the crossing
// cost. Only a child that has not jumped or squeezed qualifies. Returns 1 when a probe was made,
// otherwise 0.
int hopalong(probe_typ* c, wave_item* it) {
  if (c->jumps != 0 || jump_or_squeeze(c)) return 0;
  if (static_cast<long long>(c->cost) + 2LL * route_costs.crossing >= route_costs.cost_limit) return 0;
  const shape_typ* ws = it->object;
  const shape_typ* term_shape = c->psource;
  if (!term_shape || !ws) return 0;
  const int32_t step = layer_step(c->zlo);
  const long long gap = static_cast<long long>(it->clearance) + step;
  const int d = c->dir();
  long long distance;
  switch (d) {
    case DIR_N: distance = static_cast<long long>(ws->ylo) - term_shape->yhi; break;
    case DIR_S: distance = static_cast<long long>(term_shape->ylo) - ws->yhi; break;
    case DIR_E: distance = static_cast<long long>(ws->xlo) - term_shape->xhi; break;
    default: distance = static_cast<long long>(term_shape->xlo) - ws->xhi; break;
  }
  // Only a wire too near the source for a further track between them counts. With clearance 5 and
  // step 8, a distance of 12 goes on and 13 is refused; an overlap gives a negative distance and
  // goes on too.
  if (distance >= gap) return 0;
  box_typ band;
  uint32_t sides = 0;
  switch (d) {
    case DIR_N:
      // The band reaches at most two steps into the item. With step 10 and an item from 100 to
      // 160, a long child going north gets a band ending at 120. As that stops inside the item,
      // the bit for north is set, and jump_wire and jump_via then refuse to take this probe
      // further north.
      band = {c->xlo, std::max(c->ylo, it->ylo), c->xhi, std::min({c->yhi, it->ylo + 2 * step, it->yhi})};
      if (band.yhi < it->yhi) sides |= 1;
      break;
    case DIR_S:
      band = {c->xlo, std::max({c->ylo, it->yhi - 2 * step, it->ylo}), c->xhi, std::min(c->yhi, it->yhi)};
      if (band.ylo > it->ylo) sides |= 2;
      break;
    case DIR_E:
      band = {std::max(c->xlo, it->xlo), c->ylo, std::min({c->xhi, it->xlo + 2 * step, it->xhi}), c->yhi};
      if (band.xhi < it->xhi) sides |= 4;
      break;
    default:
      band = {std::max({c->xlo, it->xhi - 2 * step, it->xlo}), c->ylo, std::min(c->xhi, it->xhi), c->yhi};
      if (band.xlo > it->xlo) sides |= 8;
      break;
  }
  // The wire's corner at the child's near end must be where another
  // segment of the same wire continues it.
  const bool low_corner = d == DIR_N || d == DIR_E;
  const int32_t cx = low_corner ? ws->xlo : ws->xhi, cy = low_corner ? ws->ylo : ws->yhi;
  const shape_typ* next_segment = nullptr;
  // Both ends of every other segment are compared with the corner, and the search does not stop at
  // a hit, so the last match in the list is the one used.
  if (ws->objKind() == OBJ_WIRE && ws->p_object)
    for (const shape_typ* s = ws->wire()->shape; s; s = s->next)
      if (s != ws && ((s->xpt == cx && s->ypt == cy) || (s->xsize == cx && s->ysize == cy))) next_segment = s;
  if (!next_segment) return 0;
  // Across the child's direction, the bit marks the side on which the next segment lies: if its
  // xhi is 90 and the wire's is 50, the bit for east is set, otherwise the one for west.
  if (d == DIR_N || d == DIR_S) sides |= ws->xhi < next_segment->xhi ? 4 : 8;
  else sides |= ws->yhi < next_segment->yhi ? 1 : 2;
  const long long along = (d == DIR_N || d == DIR_S) ? static_cast<long long>(band.yhi) - band.ylo
                                                     : static_cast<long long>(band.xhi) - band.xlo;
  // The band has to be at least one full step long: with step 10, a length of 9 divides to 0 and
  // is refused.
  if (along / std::max(step, 1) < 1) return 0;
  probe_typ* p = build_probe(c, band.xlo, band.ylo, band.xhi, band.yhi, 1, 2 * route_costs.crossing, 3);
  if (!p) return 0;
  rtrprb_add_cost_trace(p, 0, "  hopalong");
  p->jumped = it->object;
  p->sflags |= sides;
  return 1;
}

// Returns 1 when the child itself may go on, and 0 when it may not, even if a separate jump probe
// was made for the wire. A child already jumping or squeezing pays on the spot and its jump count
// stays the same; any other child stays as it is and the new probe carries the cost.
int jump_wire(probe_typ* c, wave_item* it) {
  shape_typ* ws = it->object;
  int cost = route_costs.crossing;
  // Passing from one segment to another of the same wire costs a quarter, so a crossing of 40
  // becomes 10. A price at or above the forbidding cost is left whole, as a quarter of it might
  // look affordable.
  if (cost < kForbidCost && c->jumped && (ws->polygon_word & 4u) && (c->jumped->polygon_word & 4u) &&
      (jump_or_squeeze(c) || jump_aside_kind(c)) && c->jumped->objKind() == OBJ_WIRE && ws->p_object &&
      c->jumped->p_object == ws->p_object && !(ws->wire()->kind & 0x30u))
    cost = route_costs.crossing >> 2;
  const int d = c->dir();
  if ((c->sflags & move_side_bit(d)) || beyond_window(c, it)) return 0;
  static const char* labels[4] = {"jump1", "jump2", "jump3", "jump4"};
  if (jump_or_squeeze(c)) {
    probe_add_cost(c, cost);
    rtrprb_add_cost_trace(c, cost, dir_label(labels, d));
    // A probe that took over a wire keeps its box, which jump_aside fitted to that wire.
    if (!jump_aside_kind(c)) extend_over(c, it);
    return 1;
  }
  const probe_typ* parent = c->parentProbe();
  if (parent && parent->dir() == DIR_NONE) {
    // Each end is halved before adding, so large coordinates cannot overflow: 10 and 20 give 5
    // plus 10.
    const int32_t mid_y = (ws->ylo >> 1) + ((ws->yhi + 1) >> 1);
    if (d == DIR_N && mid_y < c->ylo) return 1;
  }
  if (static_cast<long long>(c->cost) + cost < route_costs.cost_limit) {
    const box_typ b = band_over(c, it);
    if (probe_typ* p = build_probe(c, b.xlo, b.ylo, b.xhi, b.yhi, 1, cost, 3)) {
      rtrprb_add_cost_trace(p, 0, "  jump_wire");
      p->pflags |= kJumped;
      p->jumped = ws;
    }
  }
  return 0;
}

// Return values are as in jump_wire, but the new probe is a squeeze and the price is that of the
// wire to via clearance.
int jump_via(probe_typ* c, wave_item* it) {
  const int cost = route_costs.wire_to_via_clearance;
  // Comes before the window and side tests: a probe that took over a wire pays for the via and
  // goes on with its box unchanged.
  if ((c->sflags & probe_side::kJump) && jump_aside_kind(c)) {
    probe_add_cost(c, cost);
    rtrprb_add_cost_trace(c, cost, "squeeze1");
    return 1;
  }
  const int d = c->dir();
  if ((c->sflags & move_side_bit(d)) || beyond_window(c, it)) return 0;
  if (jump_or_squeeze(c)) {
    probe_add_cost(c, cost);
    rtrprb_add_cost_trace(c, cost, "squeeze2");
    extend_over(c, it);
    return 1;
  }
  if (static_cast<long long>(c->cost) + cost < route_costs.cost_limit) {
    const box_typ b = band_over(c, it);
    if (probe_typ* p = build_probe(c, b.xlo, b.ylo, b.xhi, b.yhi, 1, cost, 4)) {
      rtrprb_add_cost_trace(p, 0, "  jump_via");
      p->jumped = it->object;
      bool beyond_near = false;
      switch (d) {
        case DIR_N: beyond_near = c->yhi >= it->ylo; break;
        case DIR_S: beyond_near = c->ylo <= it->yhi; break;
        case DIR_E: beyond_near = c->xhi >= it->xlo; break;
        default: beyond_near = c->xlo <= it->xhi; break;
      }
      // The flag is withheld only when the child has no parent probe and stops short of the via;
      // the via itself is recorded in either case.
      if (beyond_near || c->parentProbe()) p->pflags |= kJumped;
    }
  }
  return 0;
}

// Takes over the track of a wire that can be shoved out of the way, and returns 1 when a probe was
// made for it. The item must lie wholly inside the window, the wire must overlap the child's
// width, and the child must reach the wire's far end.
int jump_aside(probe_typ* c, wave_item* it) {
  const shape_typ* ws = it->object;
  if (!ws || ws->observed() || jump_or_squeeze(c)) return 0;
  if (it->xlo < maze.xmin || it->ylo < maze.ymin || it->xhi > maze.xmax || it->yhi > maze.ymax) return 0;
  const int d = c->dir();
  const bool vertical = d == DIR_N || d == DIR_S;
  if (vertical ? (ws->xhi < c->xlo || ws->xlo > c->xhi) : (ws->yhi < c->ylo || ws->ylo > c->yhi)) return 0;
  const long long length = vertical ? static_cast<long long>(ws->yhi) - ws->ylo : static_cast<long long>(ws->xhi) - ws->xlo;
  // The child must reach the wire's far end: the wire is taken over whole.
  bool reaches = false;
  switch (d) {
    case DIR_N: reaches = c->yhi >= ws->ymax(); break;
    case DIR_S: reaches = c->ylo <= ws->ymin(); break;
    case DIR_E: reaches = c->xhi >= ws->xmax(); break;
    default: reaches = c->xlo <= ws->xmin(); break;
  }
  if (!reaches) return 0;
  const probe_typ* parent = c->parentProbe();
  // A child that goes on along a wire its parent already took over needs no
  // new judgement.
  const bool continues = parent && jump_aside_kind(parent) && parent->jumped &&
                         (d == DIR_N   ? parent->yhi == ws->yhi
                          : d == DIR_S ? parent->ylo == ws->ylo
                          : d == DIR_E ? parent->xhi == ws->xhi
                                       : parent->xlo == ws->xlo);
  if (!continues) {
    // On designs with more than two layers a long wire is left alone: with a step of 10, anything
    // longer than 1000.
    if (design_layer_count > 2 && length > 100LL * layer_step(c->zlo)) return 0;
    if (c->jumps != 0) return 0;
    bool from_ok = false;
    if (parent) {
      // A child of another probe may start this only in phase 2 and if that probe has a direction.
      // A child straight from a terminal needs a PIN or SMD, or a VIA once the shove flag is at
      // least 2.
      from_ok = parent->dir() != DIR_NONE && route_attempt.phase == 2;
    } else if (c->psource && c->psource->objKind() == OBJ_TERM && c->psource->term()) {
      const int node = c->psource->term()->node();
      from_ok = node == PIN || node == SMD || (node == VIA && shove_flag() >= 2);
    }
    if (!from_ok) return 0;
  }
  if (log_level >= 4 && trace_output_on) rtrprb_print_probe("try_jump_aside", c);
  int kind = 0;
  // Besides the sides, the call fills in the kind that is stored in the new probe below; no sides
  // means the segment cannot be shoved.
  const int sides = mark_shovable_segment(it->object, c, it->clearance, 0, &kind);
  if (sides == 0) return 0;
  box_typ b(ws->xlo, ws->ylo, ws->xhi, ws->yhi);
  switch (d) {
    case DIR_N: b.ylo = std::max(b.ylo, c->ylo); break;
    case DIR_S: b.yhi = std::min(b.yhi, c->yhi); break;
    case DIR_E: b.xlo = std::max(b.xlo, c->xlo); break;
    default: b.xhi = std::min(b.xhi, c->xhi); break;
  }
  // Built with no crossings, since the wire is to move aside and not be crossed, so the jump count
  // and its limit are unaffected.
  probe_typ* p = build_probe(c, b.xlo, b.ylo, b.xhi, b.yhi, 0, route_costs.wire_to_via_clearance / 2, 3);
  if (!p) return 0;
  rtrprb_add_cost_trace(p, 0, "  jumpaside");
  p->sflags |= static_cast<uint32_t>(sides) & probe_side::kSidesDone;
  // The old kind is cleared first, or its bits would mix with the new one. Kind 2 is stored as 128
  // and read back as 2.
  p->pflags = (p->pflags & ~kJumpAsideKind) | ((static_cast<uint32_t>(kind) << 6) & kJumpAsideKind);
  p->jumped = it->object;
  if (log_level >= 4 && trace_output_on) rtrprb_print_probe("jump_aside", p);
  return 1;
}

// The child keeps only the part in line with the obstacle, and what sticks out on either side
// becomes pieces of their own. A child from 0 to 100 across and an obstacle from 40 to 60 give
// pieces 0 to 39 and 61 to 100, with 40 to 60 left to the child. The item's box is used before the
// obstacle's when both are given.
void split_probe_around(probe_typ*, probe_typ* c, probe_typ* obstacle, const wave_item* it) {
  box_typ ob;
  if (it) ob = it->box();
  else if (obstacle) ob = *obstacle;
  else return;
  const int d = c->dir();
  if (d < DIR_N || d > DIR_W) return;
  const bool x_axis = d == DIR_N || d == DIR_S;
  const int32_t clo = x_axis ? c->xlo : c->ylo, chi = x_axis ? c->xhi : c->yhi;
  const int32_t olo = x_axis ? ob.xlo : ob.ylo, ohi = x_axis ? ob.xhi : ob.yhi;
  bool made = false;
  int32_t keep_lo = clo, keep_hi = chi;
  if (olo > clo && olo <= chi) {
    box_typ b = *c;
    if (x_axis) b.xhi = olo - 1;
    else b.yhi = olo - 1;
    probe_typ* q = copy_piece(c, b);
    // Without a piece to hold the left part the child is not narrowed, so no ground is lost.
    if (!q) {
      recost(c);
      return;
    }
    if (log_level >= 5) out_printf(x_axis ? "left \n" : "below\n");
    keep_lo = olo;
    made = true;
  }
  if (ohi >= keep_lo && ohi < chi) {
    box_typ b = *c;
    if (x_axis) b.xlo = ohi + 1, b.xhi = chi;
    else b.ylo = ohi + 1, b.yhi = chi;
    // If this piece cannot be made, the child's upper bound stays where it was, so the child still
    // covers that part.
    if (copy_piece(c, b)) {
      if (log_level >= 5) out_printf(x_axis ? "right\n" : "above\n");
      keep_hi = ohi;
      made = true;
    }
  }
  if (!made) return;
  keep_range(c, x_axis, keep_lo, keep_hi);
  recost(c);
}

// Added to the new probe's cost where it meets an older one: the higher the bias, the sooner the
// new one gives way. For a child whose parent has a direction it applies only once there are more
// than 20000 probes.
int overlap_bias(const probe_typ* c) {
  const probe_typ* parent = c->parentProbe();
  if (parent && parent->dir() == DIR_NONE) {
    if (groute.application == 1) return 20;
    if (is_ic_mode() || parent->zlo >= 2) return 10;
    return parent->zhi >= design_layer_count ? 0 : 10;
  }
  return maze.probe_count <= 20000 ? 0 : 10;
}

namespace {

// Returns 1 when C must stop at P, 0 when C goes on. With bend 20, probe 5, bias 10 and P at 100,
// C stops from 115 up; from 75 to 114 it stops but a piece goes on beyond P; below 75 P is cut
// back instead.
int resolve_probe_overlap(probe_typ* C, probe_typ* P, int32_t x, int32_t y) {
  if (!C->parentProbe()) {
    bool reaches;
    switch (C->dir()) {
      case DIR_N: reaches = P->ylo >= C->ylo || P->yhi >= C->yhi; break;
      case DIR_S: reaches = P->yhi <= C->yhi || P->ylo <= C->ylo; break;
      case DIR_E: reaches = P->xlo >= C->xlo || P->xhi >= C->xhi; break;
      default: reaches = P->xhi <= C->xhi || P->xlo <= C->xlo; break;
    }
    if (!reaches) return 0;
  }
  if (jump_aside_kind(C) || jump_aside_kind(P) || P->dead()) return 0;
  const int c = point_cost(C, x, y), p = point_cost(P, x, y);
  // Pricing P has just set the goal for P, so it is set for C again.
  rtrprb_set_goal(C);
  const int bias = overlap_bias(C);
  const int step = route_costs.bend + route_costs.probe;
  if (c + bias >= step + p) {
    split_probe_around(nullptr, C, P, nullptr);
    return 1;
  }
  // A kept probe is not cut back, however much cheaper C is.
  if ((P->pflags & kKept) || step + c >= p) {
    split_probe_around(nullptr, C, P, nullptr);
    // Taken after the split, so the part beyond P has only the width that C has left; the side
    // pieces already cover the rest.
    box_typ beyond = *C;
    bool reaches = false;
    switch (C->dir()) {
      case DIR_N: reaches = C->yhi > P->yhi, beyond.ylo = P->yhi + 1; break;
      case DIR_S: reaches = C->ylo < P->ylo, beyond.yhi = P->ylo - 1; break;
      case DIR_E: reaches = C->xhi > P->xhi, beyond.xlo = P->xhi + 1; break;
      default: reaches = C->xlo < P->xlo, beyond.xhi = P->xlo - 1; break;
    }
    if (reaches) {
      if (probe_typ* q = copy_piece(C, beyond)) q->sflags = (q->sflags & ~probe_side::kSidesDone) | (C->sflags & probe_side::kSidesDone);
    }
    return 1;
  }
  cut_back(P, C);
  return 0;
}

// The same comparison for probes on one axis, made at the low corner of their common area. No
// piece is made beyond P, so both dearer cases end alike.
int resolve_axis_overlap(probe_typ* C, probe_typ* P) {
  if (P->dead()) return 0;
  const int32_t x = std::max(C->xlo, P->xlo), y = std::max(C->ylo, P->ylo);
  const int c = point_cost(C, x, y), p = point_cost(P, x, y);
  rtrprb_set_goal(C);
  const int bias = overlap_bias(C);
  const int step = route_costs.bend + route_costs.probe;
  if (c + bias >= step + p || step + c >= p) {
    split_probe_around(nullptr, C, P, nullptr);
    return 1;
  }
  cut_back(P, C);
  return 0;
}

}  // namespace

// Probes from opposite ends may complete a connection, so C is cut to P's width and the hit is
// tested, unless either is jumping or squeezing or C is over the cost limit. Probes from the same
// end compete, and the one that loses is cut.
void probe_meets_probe(probe_typ* P, probe_typ* C) {
  const bool opposite = P->isSource() != C->isSource();
  if (opposite) {
    split_probe_around(nullptr, C, P, nullptr);
    if (C->cost < route_costs.cost_limit && !jump_or_squeeze(C) && !jump_or_squeeze(P)) {
      int cost = 0, hit = 0;
      rtrta_target_hit(P, C, &cost, &hit);
      rtrprb_set_goal(C);
    }
    return;
  }
  const int A = dir_class(P->dir());
  const int d = C->dir();
  int gives_way;
  // Probes on different axes are compared where their lines cross, with one coordinate from each;
  // those on the same axis have no such point and go by their common area.
  if (d == DIR_N || d == DIR_S) gives_way = A != 1 ? resolve_probe_overlap(C, P, C->xpt, P->ypt) : resolve_axis_overlap(C, P);
  else if (d == DIR_E || d == DIR_W) gives_way = A != 1 ? resolve_axis_overlap(C, P) : resolve_probe_overlap(C, P, P->xpt, C->ypt);
  else return;
  if (!gives_way) return;
  // The split has already given the parts beside P to other pieces, so what is left of C ends at
  // P's near side.
  switch (d) {
    case DIR_N: rtrtr_clip_probe_side(DIR_N, C, P->ylo, 1); break;
    case DIR_S: rtrtr_clip_probe_side(DIR_S, C, P->yhi, 2); break;
    case DIR_E: rtrtr_clip_probe_side(DIR_E, C, P->xlo, 4); break;
    default: rtrtr_clip_probe_side(DIR_W, C, P->xhi, 8); break;
  }
}
