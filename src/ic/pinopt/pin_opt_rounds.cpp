/*
 * Places the pins of soft blocks along the block edges in repeated rounds, then writes the result
 * to the image pins and checks it. A sweep over the global route may first exclude unused pin
 * copies and pair pins; pinopt_run_rounds then scores candidate points until its last round
 * settles them. pinopt_finish_assignment drops the spots and partners the rounds need and zeroes
 * the iterations, which the spacing check waits for. The steps share the current options, each
 * pin's set_mask, and the terminal's dirty flag, which stays set until a pin is settled.
 */
#include "ic/pinopt/pin_opt_rounds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_image_pins.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_setup.h"
#include "ic/pinopt/pin_opt_sides.h"
#include "ic/pinopt/pin_placement_file.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

// Bits of a pin record's set_mask. An excluded pin is passed over by the rounds, the pairing, the
// write-back and the checks; a placed one has had a point found for it in some round.
constexpr uint32_t kExcluded = 0x8000;
constexpr uint32_t kPlaced = 0x400;
const char* const kRoundSideNames[kSideCount] = {"all", "top", "bottom", "right", "left"};

const char* pin_name_of(const char* n) { return n ? n : ""; }
std::string num(long long v) { return std::to_string(v); }
std::string user(int32_t v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", to_user_units(v));
  return buf;
}

// The flag marks a pin still to be settled. Only the last round clears it on success, so the
// earlier rounds visit the same pins again and the final check can read a flag that is still set
// as a failed assignment.
bool dirty(const term_typ* t) { return (t->flags2 & term_flags2::kDirty) != 0; }
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// Gives the assignment only for a soft block; a null component, one without an assignment and a
// hard or IO block all give null, so callers need a single test.
PinAssignment* soft_block(const place_typ* c) {
  PinAssignment* a = c ? component_pin_assignment(c) : nullptr;
  return a && a->macro_type == 0 ? a : nullptr;
}

// The other ends of the terminal's live connections.
std::vector<term_typ*> connection_ends(const term_typ* t) {
  std::vector<term_typ*> ends;
  // Joins between pin copies are passed over, so a pin is not drawn towards its own copies. Ends
  // are not made unique: a terminal reached by two wires is listed twice and weighs twice in the
  // cost and in the mean position.
  for (link_typ* l = t->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w) || pinopt_is_pin_copy_join(w)) continue;
    term_typ* other = w->otherEnd(t);
    if (other && other != t) ends.push_back(other);
  }
  return ends;
}

// Counts usable ends rather than wires: a live wire with no other end, or one leading back to the
// same terminal, adds nothing.
int live_wire_count(const term_typ* t) { return static_cast<int>(connection_ends(t).size()); }

// A terminal that stays where it is while the rounds run.
bool terminal_stays(const term_typ* t) {
  const pin_opt_options& o = current_pin_opt_options();
  const net_typ* n = t->net();
  if (n && (n->flags & net_flags::kSkip)) return true;
  const bool io = t->node() == METAL && (t->flags2 & term_flags2::kPort);
  // Besides pins and SMDs only metal port terminals can move, and those only when the options let
  // IO pins be assigned. What is left still stays unless it has a record with a floating
  // constraint.
  if (!t->isPinOrSmd() && !(io && o.assign_io)) return true;
  const PinOptPin* r = term_pin_opt(t);
  return !r || !r->constraint || !r->constraint->floating;
}

// Top and bottom (1 and 2) run along x, right and left (3 and 4) along y. The "side <= 2" tests
// throughout this code rest on that numbering.
int32_t along(int side, int32_t x, int32_t y) { return side <= 2 ? x : y; }

// Tells whether there is a grid to step on: either the block asks for snapping or the layer has a
// manufacturing pitch of its own.
bool snaps(int layer, bool snap) { return snap || layer_mfg_pitch(layer) > 0; }

// The best point found so far for one pin. A cost of INT64_MAX means none was found; at_end says
// that the point lines up with an outermost connection end and decides between equal costs.
struct candidate {
  int64_t cost = INT64_MAX;
  bool at_end = false;
  int32_t x = 0, y = 0;
  int side = 0, layer = 0;
};

// The cost of the pin at the point: the distance to its connection ends
// (each axis counted twice to an end that is settled) and its side cost.
int64_t point_cost(const PinOptPin& pin, int side, int32_t x, int32_t y, const std::vector<term_typ*>& ends) {
  // Coordinates are widened to 64 bits before subtracting, so far-apart points cannot overflow.
  // With a partner only the distance to it counts. Otherwise the ends add up: from (0, 0), an
  // unsettled end at (100, 0) and a settled one at (0, 50) give 100 + 2 * 50 = 200, to which the
  // side cost is added.
  int64_t d = 0;
  if (pin.partner) {
    const int f = pin.constraint->floating ? 1 : 2;
    d = f * (std::llabs(static_cast<int64_t>(x) - pin.partner->x) + std::llabs(static_cast<int64_t>(y) - pin.partner->y));
  } else {
    for (const term_typ* e : ends) {
      const int f = dirty(e) ? 1 : 2;
      d += f * (std::llabs(static_cast<int64_t>(x) - e->x) + std::llabs(static_cast<int64_t>(y) - e->y));
    }
  }
  return d + pin.sideCost(side, along(side, x, y));
}

// An object's extent along the side and the distance the pin must keep from it; the spacing is
// held per object because it depends on the shape.
struct obstacle {
  int32_t low, high, spacing;
};

// What a pin keeps its spacing from: wire pieces of some length, terminals,
// vias and keep-outs with an extent.
bool stands_beside_pins(const shape_typ* s) {
  // A path whose start and end coincide has no length and blocks nothing, and neither does a
  // keep-out path without a width. Kinds not named here are ignored.
  const int kind = s->objKind();
  if (kind == OBJ_WIRE) return !(s->isPath() && s->xpt == s->xsize && s->ypt == s->ysize);
  if (kind == OBJ_TERM || kind == 5) return true;
  if (kind != OBJ_KEEPOUT && kind != OBJ_WIRE_KEEPOUT) return false;
  return !(s->isPath() && s->diameter <= 0);
}

// What lies in the spot's band on its layer, in order along the side: the
// wires, terminals and keep-outs of the route zones, less the pin's own
// shapes.  The block's own keep-outs count too: the pre-process cut them
// open along the edges where its pins may go.
std::vector<obstacle> side_obstacles(const PinOptPin& pin, const PinOptSpot& spot, bool snap) {
  std::vector<obstacle> list;
  const term_typ* self = pin.terminal;
  std::unordered_set<const shape_typ*> skipped;
  // The pin's own shapes may still be in the zones at their old place; without this set the pin
  // would be kept away from where it already lies.
  for (const shape_typ* s = self->shape; s; s = s->next) skipped.insert(s);
  const int side = spot.side;
  // The search box is widened by clearance plus pin width to gather candidates; each one found is
  // then tested across the side with its own spacing.
  const int32_t reach = std::max(pin_opt_layer_rule(spot.layer).default_clearance, 0) +
                        std::max(pin.constraint->pinWidth(side, spot.layer), 0);
  const box_typ& b = spot.box;
  ZoneSearch* z = zone_search_box(b.xlo - reach, b.ylo - reach, b.xhi + reach, b.yhi + reach, spot.layer, 0, 0);
  if (!z) return list;
  while (shape_typ* s = zone_search_next(z)) {
    if (skipped.count(s) || s->isDeleted()) continue;
    if (!stands_beside_pins(s)) continue;
    const int32_t sp = std::max(pinopt_spacing_to_shape(pin, side, spot.layer, s, snap), 0);
    const bool across_hit = side <= 2 ? s->ylo < b.yhi + sp && s->yhi > b.ylo - sp
                                      : s->xlo < b.xhi + sp && s->xhi > b.xlo - sp;
    if (!across_hit) continue;
    list.push_back({side <= 2 ? s->xlo : s->ylo, side <= 2 ? s->xhi : s->yhi, sp});
  }
  z->release();
  // pinopt_assign_pin passes over this list once with a rising lower edge and stops early, so it
  // needs the obstacles in order of their low end.
  std::sort(list.begin(), list.end(), [](const obstacle& x, const obstacle& y) { return x.low < y.low; });
  return list;
}

// The best centre of the pin in the gap [low, high] of pin edges.
void evaluate_gap(const PinOptPin& pin, const PinOptSpot& spot, int32_t low, int32_t high, bool walk, bool snap,
                  const std::vector<term_typ*>& ends, candidate& best) {
  const int side = spot.side;
  const int32_t w = pin.constraint->pinWidth(side, spot.layer);
  // Turns the limits for the pin's edges into limits for its centre, splitting an odd width the
  // way place_shape does. A width of 5 in the gap 0 to 5 leaves just the centre 2, with edges at 0
  // and 5; a gap narrower than the pin leaves nothing and is dropped.
  const int32_t lowest = low + w / 2, highest = high - (w - w / 2);
  if (highest < lowest) return;
  const int32_t across = side <= 2 ? (spot.box.ylo + spot.box.yhi) / 2 : (spot.box.xlo + spot.box.xhi) / 2;
  // The ideal is the mean of the connection ends along the side; the
  // span's ends are preferred when they lie in the gap.
  int64_t sum = 0;
  int32_t span_lo = INT32_MAX, span_hi = INT32_MIN;
  std::vector<const term_typ*> terms;
  // A partner stands in for all the connection ends, so the ideal point and the span then come
  // from that one terminal.
  if (pin.partner) terms.push_back(pin.partner);
  else terms.assign(ends.begin(), ends.end());
  for (const term_typ* e : terms) {
    const int32_t v = along(side, e->x, e->y);
    sum += v;
    span_lo = std::min(span_lo, v), span_hi = std::max(span_hi, v);
  }
  int32_t ideal = side <= 2 ? (spot.box.xlo + spot.box.xhi) / 2 : (spot.box.ylo + spot.box.yhi) / 2;
  if (!terms.empty()) {
    // When the cost range does not contain the spot's middle, the nearest point it allows joins
    // the mean as one more end. Ends at 100 and 200 with a clamped point of 60 give 360 / 3 = 120
    // instead of 150.
    const int32_t clamped = pin.clampToCost(side, ideal);
    int n = static_cast<int>(terms.size());
    if (clamped != ideal) sum += clamped, ++n;
    ideal = static_cast<int32_t>(std::llround(static_cast<double>(sum) / n));
  }
  auto inside = [&](int32_t v) { return v >= lowest && v <= highest; };
  int32_t cand = std::clamp(ideal, lowest, highest);
  bool at_end = false;
  // Lining up with an outermost end is preferred to the mean. Ends at 100, 200 and 600 have the
  // mean 300; if both 100 and 600 fit the gap, 100 wins, being 200 away against 300. At equal
  // distance the higher end is taken.
  if (walk && !terms.empty()) {
    if (inside(span_lo)) {
      cand = span_lo;
      if (inside(span_hi) && std::llabs(static_cast<int64_t>(span_hi) - ideal) <= std::llabs(static_cast<int64_t>(span_lo) - ideal))
        cand = span_hi;
    } else if (inside(span_hi)) {
      cand = span_hi;
    }
  }
  if (walk) {
    // Snapping can push the centre out of the gap, so it is stepped back one grid point at a time.
    // A step that makes no progress ends the loop, which could otherwise run forever. Without a
    // grid no stepping is done, and a centre outside the gap gives no candidate.
    const bool on = snaps(spot.layer, snap);
    cand = pinopt_snap_along(cand, spot.layer, side, 0, snap, w);
    while (on && cand < lowest) {
      const int32_t next = pinopt_snap_along(cand + 1, spot.layer, side, 1, snap, w);
      if (next <= cand) break;
      cand = next;
    }
    while (on && cand > highest) {
      const int32_t next = pinopt_snap_along(cand - 1, spot.layer, side, -1, snap, w);
      if (next >= cand) break;
      cand = next;
    }
    if (!inside(cand)) return;
  }
  const int32_t x = side <= 2 ? cand : across, y = side <= 2 ? across : cand;
  int64_t cost = point_cost(pin, side, x, y, ends);
  // A point level with an outermost end earns the penalty option as a discount. The test uses the
  // snapped position, so a point that the grid moved off the end gets none.
  if (!terms.empty() && (cand == span_lo || cand == span_hi)) {
    cost -= current_pin_opt_options().penalty;
    at_end = true;
  }
  // An equal cost replaces the best only when it brings the alignment that the best lacks;
  // otherwise the earlier candidate stays, which makes the order of the spots matter.
  if (cost < best.cost || (cost == best.cost && !best.at_end && at_end))
    best = {cost, at_end, x, y, side, spot.layer};
}

// The pin's first shape made a rectangle of its width along the side and
// its thickness across, centred on the point.
void place_shape(PinOptPin& pin, const candidate& c, bool zone) {
  term_typ* t = pin.terminal;
  shape_typ* s = t->shape;
  // The terminal moves even when it has no shape, but in that case no placed side or layer is
  // recorded.
  t->x = c.x, t->y = c.y;
  if (!s) return;
  const bool was_zoned = s->zoned();
  // The shape leaves the zones before its box changes. It returns only when the caller asks, which
  // is in the last round, so provisional positions do not stand in the way of other pins.
  if (was_zoned) unzone_shape(s);
  const int32_t w = pin.constraint->pinWidth(c.side, c.layer), th = pin.constraint->pinThickness(c.side, c.layer);
  const int32_t wx = c.side <= 2 ? w : th, wy = c.side <= 2 ? th : w;
  s->setShapeKind(RECTANGLE);
  // The second half takes the remainder, so an odd size is kept in full: a width of 5 at centre 2
  // spans 0 to 5.
  s->set(c.x - wx / 2, c.y - wy / 2, c.x + (wx - wx / 2), c.y + (wy - wy / 2));
  s->setCentreFromBox();
  s->setXYsize(wx, wy);
  s->setLayer(c.layer);
  t->zlo = t->zhi = static_cast<uint8_t>(c.layer);
  if (zone) zone_add_shape(s);
  pin.placed_side = c.side, pin.placed_layer = c.layer;
}

void report_failed_pin(const PinOptPin& pin, bool had_candidates, int remaining) {
  const pin_opt_options& o = current_pin_opt_options();
  // Misses during the global-route run are kept quiet at low log levels. Otherwise the message
  // depends on whether the pin had a usable window but no room in it, or had no window at all.
  if (o.use_groute && log_level <= 1) return;
  const term_typ* t = pin.terminal;
  const place_typ* c = t->component();
  const net_typ* n = t->net();
  if (had_candidates) {
    emit_message("pinOptFailAssign", num(o.iterations - remaining + 1).c_str(), pin_name_of(c ? c->pname : nullptr),
                 pin_name_of(t->pname), n ? pin_name_of(n->name) : "", num(t->x).c_str(), num(t->y).c_str());
  } else if (log_level >= 3) {
    out_printf("## <<ERROR>>: Pin Optimization: No %s for pin '%s-%s' in net '%s' at (%d, %d).\n",
               o.use_groute ? "gpath" : "bbox", pin_name_of(c ? c->pname : nullptr), pin_name_of(t->pname),
               n ? pin_name_of(n->name) : "", t->x, t->y);
  }
}

// The side of the block a pin's shape lies on: the side whose nearest
// outline edge is closest to it.  (Taking the first side that has a
// nearest edge at all would put every pin under the top edge on the top.)
int shape_side(const PinAssignment& block, const box_typ& box) {
  // Distances are compared by size, so a shape sticking out beyond the edge is measured like one
  // inside. On a tie the lower side number stays: a shape equally near the top and the right
  // counts as top. The result is 0 when no side has an edge near the shape.
  int best = 0;
  int64_t best_gap = 0;
  for (int k = 1; k < kSideCount; ++k) {
    const box_typ* e = block.nearestEdge(k, box);
    if (!e) continue;
    int64_t gap = 0;
    switch (k) {
      case 1: gap = static_cast<int64_t>(e->yhi) - box.yhi; break;
      case 2: gap = static_cast<int64_t>(box.ylo) - e->ylo; break;
      case 3: gap = static_cast<int64_t>(e->xhi) - box.xhi; break;
      default: gap = static_cast<int64_t>(box.xlo) - e->xlo; break;
    }
    gap = std::llabs(gap);
    if (!best || gap < best_gap) best = k, best_gap = gap;
  }
  return best;
}

// The part [low, high] of the spot that the global wires of the pin's
// connections cross on the spot's layer, widened to the pin's width; the
// far end of the shortest such wire is the pin's partner.  False when no
// global wire crosses the spot.
bool global_wire_window(const PinOptPin& pin, const PinOptSpot& spot, int32_t& low, int32_t& high,
                        term_typ** partner, const wire_typ** wire = nullptr) {
  const int side = spot.side;
  // The wires may miss the spot across the side by up to one unit less than the layer's pin offset
  // and still count as crossing it.
  const int32_t c = std::max(pin_opt_layer_rule(spot.layer).pin_offset - 1, 0);
  const int32_t across_lo = (side <= 2 ? spot.box.ylo : spot.box.xlo) - c;
  const int32_t across_hi = (side <= 2 ? spot.box.yhi : spot.box.xhi) + c;
  int32_t span_lo = INT32_MAX, span_hi = INT32_MIN;
  int64_t best_length = INT64_MAX;
  for (link_typ* l = pin.terminal->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w)) continue;
    int64_t length = 0;
    bool matched = false;
    for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) {
      // The length is added before the layer and overlap tests, so it covers the whole wire and
      // not just the pieces crossing the spot. Otherwise the choice of the shortest wire would
      // compare fragments.
      length += std::max(g->xhi - g->xlo, g->yhi - g->ylo);
      const int zlo = std::min<int>(g->zlo, g->gzLo()), zhi = std::max<int>(g->zhi, g->gzHi());
      if (spot.layer < zlo || spot.layer > zhi) continue;
      const int32_t a_lo = side <= 2 ? g->ylo : g->xlo, a_hi = side <= 2 ? g->yhi : g->xhi;
      const int32_t s_lo = side <= 2 ? g->xlo : g->ylo, s_hi = side <= 2 ? g->xhi : g->yhi;
      if (a_hi < across_lo || a_lo > across_hi || s_hi < low || s_lo > high) continue;
      span_lo = std::min(span_lo, s_lo), span_hi = std::max(span_hi, s_hi);
      matched = true;
    }
    // Only a strictly shorter wire takes over, so the first of equally long ones remains. The
    // partner is left untouched when nothing matches.
    if (matched && length < best_length) {
      best_length = length, *partner = w->otherEnd(pin.terminal);
      if (wire) *wire = w;
    }
  }
  if (span_lo > span_hi) return false;
  const int32_t width = pin.constraint->pinWidth(side, spot.layer);
  // Grow is what the span lacks to hold the pin, and each end moves out by all of it. A pin of
  // width 20 and a span of 100 to 110 lack 10, giving 90 to 120. A span already wide enough is not
  // changed.
  const int32_t grow = width + span_lo - span_hi;
  if (2 * static_cast<int64_t>(grow) > 1) span_lo -= grow, span_hi += grow;
  // The window can only shrink the spot's range, never reach beyond it. The caller's limits are
  // overwritten here even when the result is then empty.
  low = std::max(low, span_lo), high = std::min(high, span_hi);
  return high > low;
}

}  // namespace

// Scores the pin's spots and applies the best point. Returns 1 when a point was found; without one
// it returns 2 while global-route windows are in use and 0 otherwise, so that the round by nets
// does not count a missing global wire as a failure. The remaining argument counts down and is 1
// in the last round.
int pinopt_assign_pin(PinOptPin& pin, PinAssignment& block, int remaining) {
  const pin_opt_options& o = current_pin_opt_options();
  const bool first = o.first_round, last = remaining <= 1;
  // The first round ignores obstacles and only gives the pins rough positions to measure each
  // other by; later rounds walk the free gaps. A run of a single round is first and last at once
  // and must walk, since its result is final.
  const bool walk = !first || last;
  const bool snap = block.snap_on_grid;
  // Marks from a previous run are cleared once, at the start, and then stand through the remaining
  // rounds.
  if (first) pin.set_mask &= ~(kPlaced | pin_state::kFailed);
  candidate best;
  bool had_window = false;
  const std::vector<term_typ*> ends = connection_ends(pin.terminal);
  term_typ* wire_partner = nullptr;
  for (const PinOptSpot& spot : pin.spots) {
    if (spot.side < 1 || spot.side >= kSideCount) continue;
    int32_t low = spot.side <= 2 ? spot.box.xlo : spot.box.ylo;
    int32_t high = spot.side <= 2 ? spot.box.xhi : spot.box.yhi;
    if (high <= low) continue;
    // With the global route's windows the pin may go only where a global
    // wire of its connection crosses the spot.
    if (o.use_groute && !global_wire_window(pin, spot, low, high, &wire_partner)) continue;
    had_window = true;
    if (!walk) {
      evaluate_gap(pin, spot, low, high, false, snap, ends, best);
      continue;
    }
    // The walk keeps the last obstacle's end and its spacing apart. In a spot from 0 to 1000, an
    // obstacle from 300 to 400 with spacing 20 gives the gap 0 to 280, then leaves low at 400 and
    // low_spacing at 20, so the final gap runs from 420 to 1000.
    int32_t low_spacing = 0;
    for (const obstacle& ob : side_obstacles(pin, spot, snap)) {
      if (ob.low >= high + ob.spacing) break;
      if (ob.high + ob.spacing <= low) continue;
      if (ob.low - ob.spacing > low + low_spacing)
        evaluate_gap(pin, spot, low + low_spacing, ob.low - ob.spacing, true, snap, ends, best);
      // An obstacle lying within the reach of an earlier, longer one must not pull the lower edge
      // back, or the pin could be put on the longer one.
      if (ob.high + ob.spacing >= low + low_spacing) low = ob.high, low_spacing = ob.spacing;
    }
    evaluate_gap(pin, spot, low + low_spacing, high, true, snap, ends, best);
  }
  // The partner is stored after the spots have been scored, so all spots in this call are measured
  // against the same ends; the next round then aims at the partner.
  if (o.use_groute && wire_partner && !pin.partner) pin.partner = wire_partner;
  int result = 0;
  if (best.cost != INT64_MAX) {
    // Last is tested before first so that a single-round run still gets its shape placed and
    // zoned. Only this branch clears the dirty flag. The first round moves the point alone, and
    // the rounds between also shape the pin but keep it out of the zones.
    if (last) {
      place_shape(pin, best, true);
      pin.terminal->setDirty(false);
    } else if (first) {
      pin.terminal->x = best.x, pin.terminal->y = best.y;
    } else {
      place_shape(pin, best, false);
    }
    pin.set_mask |= kPlaced;
    // The record holds a 32-bit cost, so a larger one is capped rather than wrapped.
    pin.best_cost = static_cast<int32_t>(std::min<int64_t>(best.cost, INT32_MAX));
    result = 1;
  } else {
    result = o.use_groute ? 2 : 0;
    if (view_engr) report_failed_pin(pin, had_window, remaining);
  }
  return result;
}

// A pin without a net also answers true, with a message of its own. The report flag affects only
// the messages, so callers can ask silently in one round and report in another.
bool pinopt_is_one_net_pin(const term_typ* t, bool report) {
  const net_typ* n = t->net();
  const place_typ* c = t->component();
  if (!n) {
    if (report) emit_message("noNetPin", pin_name_of(t->pname), pin_name_of(c ? c->pname : nullptr));
    return true;
  }
  if (net_pin_count(n, 1) > 1) return false;
  if (report) emit_message("oneNetPin", pin_name_of(t->pname), pin_name_of(c ? c->pname : nullptr), pin_name_of(n->name));
  return true;
}

// One end that stays put is enough. The keep_pin_point option turns the test off altogether, so no
// pin then counts as wired to a fixed one.
bool pinopt_wired_to_fixed(const PinOptPin& pin) {
  if (current_pin_opt_options().keep_pin_point) return false;
  for (const term_typ* e : connection_ends(pin.terminal))
    if (terminal_stays(e)) return true;
  return false;
}

bool pinopt_find_partner(PinOptPin& pin) {
  const std::vector<term_typ*> ends = connection_ends(pin.terminal);
  // Both pins must have exactly one connection end, which makes the pair exclusive. On failure an
  // earlier partner is left as it was; on success only this pin's record is set, and the other
  // gets its own when its turn comes.
  if (ends.size() != 1 || live_wire_count(ends.front()) != 1) return false;
  pin.partner = ends.front();
  return true;
}

namespace {

// One pass over the nets; scope bit 2 limits it to selected nets. A pin is tried only while it is
// dirty, belongs to a soft block, is not excluded and passes the options' filters. Result 2 is
// counted neither as assigned nor as failed.
int assign_round_by_net(int remaining, int& assigned) {
  pin_opt_options& o = current_pin_opt_options();
  int failed = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if ((n->flags & net_flags::kSkip) || net_pin_count(n, 1) < 2) continue;
    if ((o.scope & 2) && !(n->flags & net_flags::kSelected)) continue;
    if (o.net_size_filter > 0 && net_pin_count(n, o.net_size_filter) < o.net_size_filter) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!dirty(t) || !passes_round_filter(t) || pinopt_is_one_net_pin(t, false)) continue;
      PinAssignment* block = soft_block(t->component());
      PinOptPin* r = term_pin_opt(t);
      if (!block || !r || (r->set_mask & kExcluded) || !r->isOptimised(block->skip_supply)) continue;
      if (o.only_wired_to_fixed && !pinopt_wired_to_fixed(*r)) continue;
      if (o.net_size_filter == 2 && !pinopt_find_partner(*r)) continue;
      const int result = pinopt_assign_pin(*r, *block, remaining);
      if (result == 1) {
        if (++assigned % 1000 == 0 && view_engr) emit_message("pinOptProcCount", num(assigned).c_str());
      } else if (result == 0) {
        ++failed;
        // The partner is kept between rounds for another try and given up only when the last round
        // has failed.
        if (remaining <= 1) r->partner = nullptr;
      }
    }
  }
  return failed;
}

// One pass over the blocks instead of the nets; scope bit 1 limits it to selected components.
// Anything but a placed pin counts as failed, which fits because kind 5, the only one to use this
// pass, runs without the global route.
int assign_round_by_component(int remaining, int& assigned) {
  const pin_opt_options& o = current_pin_opt_options();
  int failed = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if ((o.scope & 1) && !c->isSelected()) continue;
    PinAssignment* block = soft_block(c);
    if (!block) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      PinOptPin* r = term_pin_opt(t);
      if (!dirty(t) || !r || (r->set_mask & kExcluded) || !r->isOptimised(block->skip_supply)) continue;
      // Pins with nothing to connect to are skipped in each round but reported only in the last,
      // so the message does not repeat.
      if (pinopt_is_one_net_pin(t, remaining <= 1)) continue;
      if (pinopt_assign_pin(*r, *block, remaining) == 1) ++assigned;
      else ++failed;
    }
  }
  return failed;
}

}  // namespace

// The kind selects which pins take part and how, by writing the shared options, and these stay set
// afterwards. Kinds 2 and 5 leave only_wired_to_fixed as they find it. An unknown kind returns 0
// before any option is changed.
int pinopt_run_rounds(int kind) {
  pin_opt_options& o = current_pin_opt_options();
  int n = o.iterations;
  switch (kind) {
    case 1:
      o.use_groute = true, o.only_wired_to_fixed = false, o.net_size_filter = 0;
      break;
    case 2:
      o.use_groute = false, o.net_size_filter = 2;
      // Kind 2 is held to four rounds unless the user gave a count: with 10 iterations by default
      // it runs 4, with 10 given it runs 10.
      if (!o.iterations_given) n = std::min(n, 4);
      break;
    case 3:
      o.use_groute = false, o.only_wired_to_fixed = true, o.net_size_filter = 0;
      break;
    case 4:
      o.use_groute = false, o.only_wired_to_fixed = false, o.net_size_filter = 0;
      break;
    case 5:
      o.use_groute = false, o.net_size_filter = 1;
      n = std::min(n, 3);
      break;
    default:
      return 0;
  }
  o.first_round = true;
  int assigned = 0;
  for (int round = 1; n > 0; ++round) {
    // The count starts afresh each round because the same pins are placed again, so the return
    // value is that of the last round, not a sum.
    assigned = 0;
    const int failed = kind == 5 ? assign_round_by_component(n, assigned) : assign_round_by_net(n, assigned);
    if (assigned > 0) {
      emit_message("pinOptRoundCount", num(round).c_str(), num(assigned).c_str());
      if (failed > 0 && (log_level > 1 || kind != 1)) emit_message("pinOptFinalFailCount", num(failed).c_str());
    }
    // The count passed to the passes falls to 1 in the last round, and this is what triggers the
    // final placement. With no iterations set, no pin is touched.
    --n;
    o.first_round = false;
  }
  return assigned;
}

// -- the global route's windows ----------------------------------------------------------

namespace {

// Only an unsettled pin on a net with at least two pins can be reached by the global route; with
// scope bit 2 the net must be selected as well.
bool groute_candidate(const term_typ* t) {
  const pin_opt_options& o = current_pin_opt_options();
  const net_typ* n = t->net();
  if (!dirty(t) || !n || (n->flags & net_flags::kSkip) || net_pin_count(n, 1) < 2) return false;
  return !(o.scope & 2) || (n->flags & net_flags::kSelected);
}

bool joined_to_a_copy(const term_typ* t) {
  for (link_typ* l = t->plinks; l; l = l->next)
    if (pinopt_is_pin_copy_join(static_cast<wire_typ*>(l->item))) return true;
  return false;
}

// Whether a global wire of the pin's connection crosses one of its spots;
// a copy of a pin that none crosses is left out of the rounds.
bool excluded_by_groute(PinOptPin& pin) {
  // Besides answering, this records the first crossing wire and, if the pin has none yet, a
  // partner. The narrowed window is thrown away, as the rounds work it out again. An uncrossed pin
  // without copies is kept, since there is no other copy to use in its place.
  bool crossed = false;
  pin.global_wire = nullptr;
  for (const PinOptSpot& spot : pin.spots) {
    if (spot.side < 1 || spot.side >= kSideCount) continue;
    int32_t low = spot.side <= 2 ? spot.box.xlo : spot.box.ylo, high = spot.side <= 2 ? spot.box.xhi : spot.box.yhi;
    term_typ* partner = nullptr;
    const wire_typ* wire = nullptr;
    if (global_wire_window(pin, spot, low, high, &partner, &wire)) {
      crossed = true;
      if (!pin.partner) pin.partner = partner;
      if (!pin.global_wire) pin.global_wire = wire;
    }
  }
  return !crossed && joined_to_a_copy(pin.terminal);
}

void exclude(PinOptPin& pin, bool on) {
  if (on) pin.set_mask |= kExcluded;
  else pin.set_mask &= ~kExcluded;
}

// One logical pin's copies: those the global route does not use are left
// out; a feedthrough kept alone goes too; when no copy is used the first
// stays in and counts as one the global route failed to reach.
void take_groute_windows(const std::vector<PinOptPin*>& group, const PinAssignment& block, int& excluded,
                         int& failed, bool& repeat) {
  // Three copies with one crossed end as two excluded. If none is crossed, all three are excluded
  // first, then the front one is let back in, leaving two excluded and one failed.
  int kept = 0;
  PinOptPin* last_kept = nullptr;
  const bool jumper = group.front()->constraint && group.front()->constraint->pin_type == 4;
  for (PinOptPin* r : group) {
    if (!dirty(r->terminal) || !r->terminal->net() || (r->set_mask & kExcluded)) continue;
    if (excluded_by_groute(*r)) {
      exclude(*r, true);
      ++excluded;
      if (r->constraint && r->constraint->pin_type == 4 && block.feedthrough_sides) repeat = true;
    } else {
      ++kept;
      last_kept = r;
    }
  }
  // A feedthrough needs two ends, so a lone remaining copy has no use. On a block with feedthrough
  // sides an exclusion asks for another sweep.
  if (jumper && kept == 1) {
    exclude(*last_kept, true);
    ++excluded;
    if (block.feedthrough_sides) repeat = true;
  } else if (!jumper && kept == 0 && (group.front()->set_mask & kExcluded)) {
    exclude(*group.front(), false);
    --excluded;
    ++failed;
  }
}

bool pin_or_smd(const term_typ* t) { return t && t->isPinOrSmd(); }

// Pins that no global wire gave a partner on another block are paired
// with a pin of their net on another block that has the same global wire.
void pair_nets() {
  const pin_opt_options& o = current_pin_opt_options();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if ((n->flags & net_flags::kSkip) || net_pin_count(n, 1) < 2) continue;
    if ((o.scope & 2) && !(n->flags & net_flags::kSelected)) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      PinOptPin* r = pin_or_smd(t) && dirty(t) ? term_pin_opt(t) : nullptr;
      if (!r || (r->set_mask & kExcluded)) continue;
      // Evaluated at each call because the partner may be replaced below; a result stored up front
      // would describe the old partner.
      auto excluded_partner = [&] {
        const PinOptPin* pr = r->partner ? term_pin_opt(r->partner) : nullptr;
        return pr && (pr->set_mask & kExcluded);
      };
      const bool own_block = r->partner && r->partner->component() == t->component() &&
                             (pin_or_smd(r->partner) || r->partner->isVia());
      // A pin is left alone only if it has a global wire and a usable partner outside its own
      // block.
      if (r->global_wire && r->partner && !excluded_partner() && !own_block) continue;
      if (!r->partner || excluded_partner()) {
        for (term_typ* u = n->first_term; u; u = u->pterm) {
          if (u == t || !pin_or_smd(u) || u->component() == t->component()) continue;
          PinOptPin* ur = term_pin_opt(u);
          if (!ur || ur->global_wire != r->global_wire) continue;
          // The link is set in both directions, so when the other pin is reached in this walk it
          // finds its partner already there.
          r->partner = u;
          ur->partner = t;
          break;
        }
      }
      const bool paired = r->partner && !excluded_partner() &&
                          !(r->partner->component() == t->component() &&
                            (pin_or_smd(r->partner) || r->partner->isVia()));
      // With the partner cleared, the rounds measure this pin against all its connection ends
      // again.
      if (!paired) {
        r->partner = nullptr;
        if (view_engr && log_level > 1) {
          const place_typ* c = t->component();
          out_printf("## <<WARNING>>: Pin Optimization: pin '%s' in component '%s' is not paired.\n",
                     pin_name_of(t->pname), pin_name_of(c ? c->pname : nullptr));
        }
      }
    }
  }
}

}  // namespace

// Excludes the unused copies block by block and only then pairs the nets, since pairing has to
// know which pins dropped out on other blocks. Both counts are reset here and cover this sweep
// alone. The result tells whether another sweep is wanted.
bool pinopt_groute_window_sweep(int& excluded, int& failed) {
  const pin_opt_options& o = current_pin_opt_options();
  bool repeat = false;
  excluded = failed = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if ((o.scope & 1) && !c->isSelected()) continue;
    PinAssignment* block = soft_block(c);
    if (!block) continue;
    for (term_typ* t = c->pins; t;) {
      PinOptPin* r = term_pin_opt(t);
      if (!groute_candidate(t) || !r || (r->set_mask & kExcluded) || !r->isOptimised(block->skip_supply)) {
        t = t->next_in_list;
        continue;
      }
      // Pins with the same name standing next to each other in the component's list are taken as
      // copies of one logical pin. The grouping relies on that adjacency, and the walk goes on
      // after the whole group.
      std::vector<PinOptPin*> group{r};
      term_typ* next = t->next_in_list;
      for (; next && next->pname && t->pname && std::string(next->pname) == t->pname; next = next->next_in_list)
        if (PinOptPin* nr = term_pin_opt(next)) group.push_back(nr);
      take_groute_windows(group, *block, excluded, failed, repeat);
      t = next;
    }
  }
  pair_nets();
  return repeat;
}

void pinopt_report_groute_use() {
  int excluded_total = 0, failed_total = 0;
  // Sweeps go on while one has excluded a feedthrough and changed something. Pins excluded earlier
  // are passed over by the next sweep, so it sees only what is left.
  for (;;) {
    int excluded = 0, failed = 0;
    const bool repeat = pinopt_groute_window_sweep(excluded, failed);
    excluded_total += excluded, failed_total += failed;
    if (!repeat || excluded + failed == 0) break;
  }
  if (!view_engr) return;
  if (excluded_total > 0) out_printf("## Pin Optimization: %d pins are not used by groute.\n", excluded_total);
  if (failed_total > 0) out_printf("## <<ERROR>> Pin Optimization: groute failed to route to %d pins.\n", failed_total);
}

// Must run after the rounds and before the checks: it drops the spots, edges, partners and wires
// that the rounds work from. A new run needs these set up again.
void pinopt_finish_assignment() {
  pin_opt_options& o = current_pin_opt_options();
  // The copies the global route left unused leave their nets.
  std::vector<term_typ*> unused;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!soft_block(c)) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      PinOptPin* r = term_pin_opt(t);
      if (!r || !t->shape || !passes_round_filter(t)) continue;
      if (!r->name) r->name = t->pname;
      if (r->set_mask & kExcluded) {
        // An excluded pin was never due to be placed, so it is marked as settled here rather than
        // left looking like a failure.
        t->setDirty(false);
        if (t->net()) unused.push_back(t);
      }
      r->global_wire = nullptr;
      r->spots.clear();
      for (auto& e : r->side_edges) e.reset();
      r->partner = nullptr;
      // A pin the rounds left where it was goes back into the zones.
      if (t->shape && !t->shape->zoned()) zone_add_shape(t->shape);
    }
  }
  if (!unused.empty()) remove_pins_from_nets(unused, false);
  pinopt_forget_pin_edges();
  // Zero marks the rounds as finished. report_spacing stays silent until then, and a further run
  // must set the count again.
  o.iterations = 0;
}

namespace {

// The component's placement turned back: the image offset of a design
// offset, and the image side of a design side.
void to_image(const place_typ* c, int32_t dx, int32_t dy, int32_t* ix, int32_t* iy) {
  // Rotation is stored in hundredths. With a quarter turn taking (1, 0) to (0, 1) and (0, 1) to
  // (-1, 0), the design offset (0, 10) comes back as the image offset (10, 0). Rounding removes
  // the small errors of the turned unit vectors.
  const double angle = c->rotation * 0.01;
  const int mirror = placed_mirror(c->mirror, c->side);
  double ax = 0, ay = 0, bx = 0, by = 0;
  turned_offset(1, 0, &ax, &ay, angle, mirror);
  turned_offset(0, 1, &bx, &by, angle, mirror);
  // The forward map is orthogonal: its inverse is its transpose.
  *ix = static_cast<int32_t>(std::lround(ax * dx + ay * dy));
  *iy = static_cast<int32_t>(std::lround(bx * dx + by * dy));
}

int image_side(const place_typ* c, int side) {
  // The side whose outward direction maps onto the design side's.
  static constexpr int kDir[kSideCount][2] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  // With that quarter turn the design's top (0, 1) turns back into (1, 0), the image's right. A
  // turn that is no multiple of a quarter can match no row, for example (1, 1) at half a quarter;
  // the design side is then returned unchanged.
  int32_t ix = 0, iy = 0;
  to_image(c, kDir[side][0], kDir[side][1], &ix, &iy);
  for (int s = 1; s < kSideCount; ++s)
    if (kDir[s][0] == ix && kDir[s][1] == iy) return s;
  return side;
}

}  // namespace

void pinopt_write_back_images() {
  constexpr uint32_t kStates = pin_state::kPlaced | pin_state::kSinglePin | pin_state::kUnconnected | pin_state::kFailed;
  // The image pins written in this pass: the first component of an image
  // writes its pins; a later one writes only the image pins that no earlier
  // one did, such as the copies its own side assignment added to the image
  // (left with empty pads, every later component built from the image
  // would get them without shapes).
  std::unordered_set<const term_typ*> written;
  std::unordered_set<PinAssignment*> done;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    PinAssignment* block = soft_block(c);
    PinAssignment* image_rule = c->pimage ? image_pin_assignment(c->pimage) : nullptr;
    // An image written back by an earlier call is left alone, while one first written in this call
    // stays open to its other components.
    if (!block || !image_rule || (image_rule->written_back && !done.count(image_rule))) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      PinOptPin* r = term_pin_opt(t);
      term_typ* ip = t->imagePin();
      PinOptPin* ir = ip ? term_pin_opt(ip) : nullptr;
      if (!r || !ir || (r->set_mask & kExcluded) || !r->isOptimised(block->skip_supply)) continue;
      // The image pin is claimed only after the tests above, so a component whose own pin is
      // excluded or not optimised leaves it free for a later one.
      if (!written.insert(ip).second) continue;
      const bool in_scope = passes_round_filter(t);
      ir->set_mask &= ~kStates;
      if (!dirty(t) && t->shape) {
        // A pin the rounds did not move keeps its shape, on the side it
        // lies on.
        const int side = r->placed_side ? r->placed_side : shape_side(*block, *t->shape);
        std::vector<image_pin_rect> rects;
        for (const shape_typ* s = t->shape; s; s = s->next) {
          if (s->isDeleted() || s->zlo < 1) continue;
          int32_t ax = 0, ay = 0, bx = 0, by = 0;
          to_image(c, s->xlo - c->x, s->ylo - c->y, &ax, &ay);
          to_image(c, s->xhi - c->x, s->yhi - c->y, &bx, &by);
          // A turn or mirror can swap the corners: the box (0, 0) to (10, 4) under the same
          // quarter turn gives (0, 0) and (4, -10), which must be ordered as (0, -10) to (4, 0).
          rects.push_back({s->zlo, {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)}});
        }
        int32_t px = 0, py = 0;
        to_image(c, t->x - c->x, t->y - c->y, &px, &py);
        pinopt_reshape_image_pin(ip, px, py, rects);
        const int placed = side ? image_side(c, side) : 0;
        // Sides become mask bits here: side 3, right, gives 1 << 2 = 4. An unknown side leaves the
        // mask empty.
        ir->chosen_sides = placed ? static_cast<uint8_t>(1u << (placed - 1)) : 0;
        pinopt_set_image_pin_exit(ip, ir->chosen_sides);
        // Pins outside the round filter still hand their geometry to the image, but their state
        // bits stay cleared.
        if (in_scope) {
          const net_typ* n = t->net();
          ir->set_mask |= !n ? pin_state::kUnconnected
                             : net_pin_count(n, 1) <= 1 ? pin_state::kSinglePin : pin_state::kPlaced;
        }
      } else if (in_scope) {
        ir->set_mask |= pin_state::kFailed;
      }
    }
    image_rule->written_back = true;
    done.insert(image_rule);
  }
}

// Walks the objects along one edge, which must be sorted by their low end, and lists the pins
// standing too close to a neighbour. The corner distance applies before the first object and after
// the last; neighbour -1 stands for the edge's end. With start 0 and corner 50, a pin from 30 to
// 40 is found, as 30 is less than 50.
std::vector<edge_spacing_finding> pinopt_edge_spacing_findings(const std::vector<edge_spacing_item>& items,
                                                               int32_t start, int32_t end, int32_t corner,
                                                               int32_t pin_offset,
                                                               const std::function<int32_t(size_t, size_t)>& pin_gap) {
  std::vector<edge_spacing_finding> found;
  // Each pin of a close pair gets a finding naming the other, so two pins give two findings and a
  // pin beside a wire gives one.
  auto pair = [&](int a, int b) {
    if (a >= 0 && items[static_cast<size_t>(a)].pin) found.push_back({static_cast<size_t>(a), b});
    if (b >= 0 && items[static_cast<size_t>(b)].pin) found.push_back({static_cast<size_t>(b), a});
  };
  int64_t cursor = start;
  int previous = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const edge_spacing_item& ob = items[i];
    int64_t required = corner;
    if (previous >= 0) {
      const edge_spacing_item& p = items[static_cast<size_t>(previous)];
      // Two pins keep their mutual gap, a pin and something else the pin offset, and two other
      // objects nothing. After a pin ending at 40, a wire starting at 45 with an offset of 10 is
      // too close, as 5 is less than 10.
      required = p.pin && ob.pin ? pin_gap(static_cast<size_t>(previous), i) : p.pin || ob.pin ? pin_offset : 0;
    }
    if (ob.low - cursor < required) pair(previous, static_cast<int>(i));
    // An object inside the one before it leaves the walk where it was.
    if (previous < 0 || ob.high >= cursor) cursor = ob.high, previous = static_cast<int>(i);
  }
  // The closing corner counts only for a pin that lies on this side; one belonging to an adjoining
  // side may reach into this corner.
  if (previous >= 0 && items[static_cast<size_t>(previous)].pin && items[static_cast<size_t>(previous)].on_side &&
      end - cursor < corner)
    found.push_back({static_cast<size_t>(previous), -1});
  return found;
}

namespace {

// One object along a block edge in the spacing check: its extent along
// the side and, for a pin, its terminal.
struct edge_object {
  const shape_typ* shape;
  int32_t low, high;
  const term_typ* term;
};

// A pin too close to its neighbour on the edge (none: the edge's end) is
// reported when it is a floating pin the rounds placed, in scope, and the
// neighbour is of another net: copper of its own net may touch it.
// Reports each pin once per check; true when it reported.
bool report_spacing(const term_typ* t, const edge_object* neighbour, std::unordered_set<const term_typ*>& reported) {
  const pin_opt_options& o = current_pin_opt_options();
  const PinOptPin* r = term_pin_opt(t);
  // Only settled pins that the rounds placed are judged, and only once pinopt_finish_assignment
  // has zeroed the iterations; before that this returns false.
  if (o.iterations != 0 || !r || !r->constraint || !r->constraint->floating || !(r->set_mask & kPlaced) || dirty(t) ||
      (r->set_mask & kExcluded) || !passes_round_filter(t))
    return false;
  const PinAssignment* block = soft_block(t->component());
  if (!r->isOptimised(block ? block->skip_supply : true)) return false;
  const net_typ* own = t->net();
  const net_typ* other = nullptr;
  if (neighbour) {
    const shape_typ* s = neighbour->shape;
    // A terminal's net comes first, then the net of a shape that can carry one. A neighbour
    // without a net is not excused as own copper.
    other = neighbour->term ? neighbour->term->net() : s->canHaveNet() ? s->getNet() : nullptr;
    if (other && other == own) return false;
  }
  // The pin is noted only after the net test, so touching its own net does not use up its single
  // report.
  if (!reported.insert(t).second) return false;
  out_printf("## <<ERROR>>: Pin Optimization: Incorrect pin spacing for pin '%s' in component '%s' at (%g, %g).\n",
             pin_name_of(t->pname), pin_name_of(t->component() ? t->component()->pname : nullptr), to_user_units(t->x),
             to_user_units(t->y));
  return true;
}

// The pins and obstacles in a band as wide as the layer's wire width along
// the outline edge, in order along the side.
std::vector<edge_object> edge_objects(const box_typ& band, int layer, int side) {
  std::vector<edge_object> list;
  ZoneSearch* z = zone_search_box(band.xlo, band.ylo, band.xhi, band.yhi, layer, 0, 0);
  if (!z) return list;
  // A shape is taken once even if the search returns it again; a duplicate would look like its own
  // neighbour with no gap.
  std::unordered_set<const shape_typ*> seen;
  while (shape_typ* s = zone_search_next(z)) {
    if (s->isDeleted() || !seen.insert(s).second) continue;
    if (!stands_beside_pins(s)) continue;
    const int kind = s->objKind();
    // Touching the band counts as inside it, so only shapes wholly beyond it are dropped.
    if (s->xhi < band.xlo || s->xlo > band.xhi || s->yhi < band.ylo || s->ylo > band.yhi) continue;
    const term_typ* t = kind == OBJ_TERM ? s->term() : nullptr;
    list.push_back({s, side <= 2 ? s->xlo : s->ylo, side <= 2 ? s->xhi : s->yhi, t});
  }
  z->release();
  std::stable_sort(list.begin(), list.end(), [](const edge_object& a, const edge_object& b) { return a.low < b.low; });
  return list;
}

// The spacing along one outline edge on one layer: from the edge's start
// the block's corner distance, between two pins their pin spacing, between
// a pin and another object the layer's pin offset.  The number of pins
// reported.
int check_edge_spacing(PinAssignment& block, const place_typ* c, const box_typ& edge, int layer, int side,
                       std::unordered_set<const term_typ*>& reported) {
  const int32_t ww = std::max(layer_route(layer).min_width, 0);
  // The outline line is the outer border of the edge's box for its side, and the band is centred
  // on it: a line at 1000 with a wire width of 5 covers 998 to 1003.
  const int32_t line = side == 1 ? edge.yhi : side == 2 ? edge.ylo : side == 3 ? edge.xhi : edge.xlo;
  box_typ band;
  if (side <= 2) band.set(edge.xlo, line - ww / 2, edge.xhi, line + (ww - ww / 2));
  else band.set(line - ww / 2, edge.ylo, line + (ww - ww / 2), edge.yhi);
  const int32_t start = side <= 2 ? band.xlo : band.ylo, end = side <= 2 ? band.xhi : band.yhi;
  const int32_t corner = block.pinPitch(side, layer, true, false, false);
  const pin_layer_rule rule = pin_opt_layer_rule(layer);
  const std::vector<edge_object> objects = edge_objects(band, layer, side);
  // Items are built in step with the objects, so an index in a finding leads straight back to its
  // object.
  std::vector<edge_spacing_item> items;
  for (const edge_object& ob : objects) {
    bool on_side = false;
    if (ob.term) {
      const PinOptPin* r = term_pin_opt(ob.term);
      // The side recorded at placement goes before the one judged from geometry, which near a
      // corner could pick the adjoining side.
      on_side = (r && r->placed_side ? r->placed_side : shape_side(block, *ob.shape)) == side;
    }
    items.push_back({ob.low, ob.high, ob.term != nullptr, on_side});
  }
  auto pin_gap = [&](size_t a, size_t b) {
    // If no positive spacing comes back for the two shapes, the layer's default clearance is used
    // instead.
    const int32_t g = shape_pin_spacing(objects[a].shape, objects[b].shape, side, layer, block.snap_on_grid);
    return g > 0 ? g : rule.default_clearance;
  };
  int count = 0;
  for (const edge_spacing_finding& f : pinopt_edge_spacing_findings(items, start, end, corner, rule.pin_offset, pin_gap))
    if (report_spacing(objects[f.pin].term, f.neighbour >= 0 ? &objects[static_cast<size_t>(f.neighbour)] : nullptr,
                       reported))
      ++count;
  return count;
}

}  // namespace

// Checks each soft block in scope pin by pin and then edge by edge, and returns the number of
// errors. The set of reported pins is shared by all edges and layers, so a pin close to something
// on two layers counts as one spacing error.
int pinopt_check_results() {
  pin_opt_options& o = current_pin_opt_options();
  emit_message("pinOptStartCheck");
  int errors = 0;
  bool skipped_free = false;
  std::unordered_set<const term_typ*> reported;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if ((o.scope & 1) && !c->isSelected()) continue;
    PinAssignment* block = soft_block(c);
    if (!block) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      PinOptPin* r = term_pin_opt(t);
      if (!r || (r->set_mask & kExcluded) || !passes_round_filter(t)) continue;
      const net_typ* n = t->net();
      // Bit 1 of free_pins lets pins without a net pass, bit 2 those alone on their net. They are
      // no errors, but the skip is remembered for post_kind.
      if ((!n && (o.free_pins & 1)) || (n && net_pin_count(n, 1) <= 1 && (o.free_pins & 2))) {
        skipped_free = true;
        continue;
      }
      if (!r->constraint || !r->isOptimised(block->skip_supply)) continue;
      if (dirty(t)) {
        if (view_engr) {
          out_printf("## <<ERROR>>: Pin Optimization: Failed to assign pin '%s' in component '%s' for ", pin_name_of(t->pname),
                     pin_name_of(c->pname));
          bool first = true;
          for (int s = 1; s < kSideCount; ++s)
            if (r->constraint->allowed_sides & (1u << (s - 1))) {
              out_printf(first ? "%s" : "|%s", kRoundSideNames[s]);
              first = false;
            }
          out_printf(" side.\n");
        }
        // The failure is counted whether or not the message was shown. A pin that was never placed
        // has no position worth testing, so the shape checks are skipped.
        ++errors;
        continue;
      }
      // Every shape must lie on an edge of its block, within the pin's
      // window there; with snap_on_grid its centre on the wire grid.
      for (const shape_typ* s = t->shape; s; s = s->next) {
        const int side = shape_side(*block, *s);
        int32_t low = -1, high = -1;
        PinOptSpot at{s->zlo, side, *s};
        if (side) r->sideWindow(side, low, high, &at);
        const int32_t lo = side <= 2 ? s->xlo : s->ylo, hi = side <= 2 ? s->xhi : s->yhi;
        // The window stays at -1 if none is set, and then any place along the side is accepted. A
        // shape on no side at all is always bad.
        bool bad = !side || (low <= high && low >= 0 && (lo < low || hi > high));
        if (!bad && block->snap_on_grid && side) {
          const int32_t centre = side <= 2 ? t->x : t->y;
          // A centre is on the grid when snapping leaves it where it is.
          bad = pinopt_snap_along(centre, s->zlo, side, 0, true, 0) != centre;
        }
        if (!bad && side && any_layer_pitch_set()) {
          // The pin's width and both its ends along the side on the
          // manufacturing pitch of its layer.
          if (const int32_t p = layer_mfg_pitch(s->zlo); p > 0) {
            const std::string x = user(s->xlo + (s->xhi - s->xlo) / 2), y = user(s->ylo + (s->yhi - s->ylo) / 2);
            // Width is tested before the ends so the message names the cause. On a pitch of 10, a
            // pin from 10 to 25 has the wrong width of 15, while one from 5 to 25 has a good width
            // but ends off the grid.
            if ((hi - lo) % p != 0) {
              emit_message("pinOptWidthOffGrid", pin_name_of(t->pname), pin_name_of(c->pname), x.c_str(), y.c_str(),
                           user(hi - lo).c_str());
              ++errors;
              break;
            }
            if (lo % p != 0 || hi % p != 0) {
              emit_message("pinOptOffManGrid", pin_name_of(t->pname), pin_name_of(c->pname), x.c_str(), y.c_str());
              ++errors;
              break;
            }
          }
        }
        // The first bad shape ends the loop, as the grid errors above do, so a pin with several
        // shapes adds one location error at most.
        if (bad) {
          emit_message("pinOptBadLocation", pin_name_of(t->pname), pin_name_of(c->pname),
                       user(s->xlo + (s->xhi - s->xlo) / 2).c_str(), user(s->ylo + (s->yhi - s->ylo) / 2).c_str());
          ++errors;
          break;
        }
      }
    }
    // The spacing along every outline edge on every signal layer.
    if (!block->pin_inside_block)
      for (int side = 1; side < kSideCount; ++side)
        if (const std::vector<box_typ>* edges = block->sideEdges(side))
          for (const box_typ& e : *edges)
            for (int layer = 1; layer <= design_layer_count; ++layer)
              if (const layer_typ* l = layer_record(layer); l && (l->kind_flags & layer_kind_bits::kSignal))
                errors += check_edge_spacing(*block, c, e, layer, side, reported);
  }
  // After the rounds are finished the iterations are zero and nothing is left to follow. Otherwise
  // errors take precedence over skipped free pins.
  if (o.iterations < 1) o.post_kind = 0;
  else o.post_kind = errors > 0 ? 6 : skipped_free ? 5 : 0;
  if (errors > 0) {
    std::fflush(stdout);
    std::fflush(stderr);
    emit_message("pinOptErrorCount", num(errors).c_str());
  }
  return errors;
}
