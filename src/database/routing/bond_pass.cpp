/*
 * Joins die pins to bond pads component by component, keeping the running state in one bond_run
 * record. wire_bond_pass resolves the request, then sends a component with pads to assign_to_pads
 * and one without to make_bond_pads. The first path bonds the nearest pin and pad pair again and
 * again, letting pins that lost their pad choose anew. The second builds a strip of pad centres
 * along each side, cuts the obstacles out of it and places pads in what is left. Both end by
 * exchanging the pads of crossing bonds, so the bond list must hold just the wires made for the
 * current component.
 */
#include "database/routing/bond_pass.h"

#include <algorithm>
#include <functional>
#include <climits>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/bond_wires.h"
#include "database/rules.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

// Gives the sign of the cross product of a-b and a-c: 1 when c lies left of the direction a to b,
// -1 when right, 0 when on the line. With a (0,0), b (10,0) and c (0,5) it is 10 * 5 - 0 = 50, so
// 1. The 64-bit parameters widen the coordinates before they are subtracted and multiplied.
int64_t orientation(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
  const int64_t v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return (v > 0) - (v < 0);
}

// Tests only the bounding box of a-b, which is enough solely for a point already known to lie on
// the line through a and b. Callers must therefore check for orientation 0 first.
bool on_segment(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
  return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
}

// The segment of a bond wire: its pin's centre to its pad's centre.
struct segment {
  int32_t ax, ay, bx, by;
};

segment wire_segment(const wire_typ* w) {
  const term_typ* pin = bond_wire_pin(w);
  const term_typ* pad = bond_wire_pad(w);
  return {pin->x, pin->y, pad->x, pad->y};
}

// Accepts a null entry, which a failed re-bond leaves in the list while untangling runs. It must
// hold before wire_segment is called, since that reads both ends without a check.
bool complete_bond(const wire_typ* w) {
  return w && w->state() != WIRE_DELETED && w->shape && bond_wire_pin(w) && bond_wire_pad(w);
}

// Counts the bonds that a straight wire from pin to pad would meet. Touching counts as well as
// crossing, as bond_segments_cross defines it.
int crossings(const term_typ* pin, const term_typ* pad, const std::vector<wire_typ*>& bonds) {
  int n = 0;
  for (const wire_typ* w : bonds) {
    if (!complete_bond(w)) continue;
    const segment s = wire_segment(w);
    if (bond_segments_cross(pin->x, pin->y, pad->x, pad->y, s.ax, s.ay, s.bx, s.by)) ++n;
  }
  return n;
}

// A pad marked METAL by assign_to_pads fails this test, which is how a conflicting pad is kept
// from being chosen.
bool free_pad(const term_typ* t) { return t->node() == VIA && !t->net(); }

// The clearance of the layer's rule between two pads, as the checker scales it.
int32_t layer_clearance(int layer) {
  // The layer's own rule goes first, and the design rule steps in when the layer has none or
  // leaves the SMD to SMD value negative. If both are undefined the clearance is 0. A scale factor
  // of 0 means unscaled; otherwise the product is cut to a whole number, so 5 scaled by 1.5 gives
  // 7.
  const layer_typ* record = layer_record(layer);
  const rule_typ* rule = record && record->layer_rule ? record->layer_rule : pcb_design_rule;
  int32_t c = rule ? rule_clearance(rule, RULE_SMD, RULE_SMD) : -1;
  if (c < 0 && pcb_design_rule && rule != pcb_design_rule) c = rule_clearance(pcb_design_rule, RULE_SMD, RULE_SMD);
  if (c < 0) return 0;
  if (clearance_scale_factor != 0) c = static_cast<int32_t>(c * clearance_scale_factor);
  return c;
}

// The state of one pass.
struct bond_run {
  // Totals over all components of the pass; unlike the bond list they are not reset between
  // components.
  bond_pass_counts counts;
  // Each pin's and pad's chosen counterpart.
  std::unordered_map<const term_typ*, term_typ*> partner;
  // The bond wires made for the component being treated.
  std::vector<wire_typ*> bonds;
  // The requested padstacks that were found, each with how far from the pin row its pad centre may
  // lie.
  std::vector<std::pair<padstack_typ*, int32_t>> padstacks;
  // May be empty, so it is tested before it is called.
  std::function<bool(term_typ*)> pad_in_conflict;
  // Set once a stop is requested; it ends both the loop over sides and the loop over components.
  bool stopped = false;
};

// Looks through the whole net for wires ending at the pin. One fixed wire there rules the pin out
// even if an open connection was seen before, so the loop can't stop at the first open one. A pin
// that spans several layers is never bonded here.
bool pin_needs_bond(const term_typ* pin) {
  net_typ* net = pin->net();
  if (!net || pin->zlo != pin->zhi) return false;
  bool open = false;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || (w->termFrom() != pin && w->termTo() != pin)) continue;
    if (w->fixed() || w->isFixedConnection()) return false;
    open = open || w->isUnrouted();
  }
  return open;
}

bool pin_is_bonded(const term_typ* pin) {
  for (const wire_typ* w = pin->net() ? pin->net()->first_wire : nullptr; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && bond_wire_pin(w) == pin) return true;
  return false;
}

// Erasing the entry when no pad is free matters: a stale partner would let bond_nearest_pin take a
// pad that is gone.
void choose_for(bond_run& run, term_typ* pin, const std::vector<term_typ*>& pads) {
  term_typ* pad = choose_bond_pad(pin, pads, run.bonds);
  if (pad) run.partner[pin] = pad;
  else run.partner.erase(pin);
}

// Bonds the pin whose chosen pad is nearest; false when no pin has a pad.
bool bond_nearest_pin(bond_run& run, place_typ* c) {
  // Compares plain dx + dy, not the weighted distance choose_bond_pad uses, and on a tie keeps the
  // pin that comes first in the component's list.
  term_typ* best = nullptr;
  int64_t best_d = INT64_MAX;
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    auto it = run.partner.find(pin);
    if (it == run.partner.end() || !it->second) continue;
    const int64_t d = std::llabs(int64_t{pin->x} - it->second->x) + std::llabs(int64_t{pin->y} - it->second->y);
    if (d < best_d) best = pin, best_d = d;
  }
  if (!best) return false;
  term_typ* pad = run.partner[best];
  if (log_level >= 2)
    out_printf("## Bond net %s pin %s x=%.4f y=%.4f length=%.4f\n", net_name(best->net()), best->name(),
               to_user_units(pad->x), to_user_units(pad->y), to_user_units(static_cast<int32_t>(best_d)));
  wire_typ* w = make_bond_wire(best, pad, true);
  // The pin leaves the map whether or not the wire was made. Later steps only replace or erase
  // entries that exist, so the map shrinks with each call and the caller's loop must end.
  run.partner.erase(best);
  run.partner.erase(pad);
  if (w) {
    run.bonds.push_back(w);
    ++run.counts.bonds;
  }
  // Pins that wanted the pad just taken choose again, now counting the new bond among the
  // crossings. Other pins keep their choice even if the new bond crosses their way; untangling
  // deals with that later.
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    auto it = run.partner.find(pin);
    if (it != run.partner.end() && it->second == pad) choose_for(run, pin, c->bond_pads);
  }
  return true;
}

void assign_to_pads(bond_run& run, place_typ* c) {
  // Runs before any pin chooses. Each pad without a net is judged afresh, so a pad marked METAL
  // earlier is offered again once its conflict is gone, while bonded pads keep their node kind.
  for (term_typ* pad : c->bond_pads)
    if (!pad->net()) pad->setNode(run.pad_in_conflict && run.pad_in_conflict(pad) ? METAL : VIA);
  run.bonds.clear();
  run.partner.clear();
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    if (!pin_needs_bond(pin)) continue;
    // Counted before a pad is looked for, so a pin that finds none shows up as a failure in the
    // final report.
    ++run.counts.attempts;
    choose_for(run, pin, c->bond_pads);
  }
  while (bond_nearest_pin(run, c)) {
  }
  untangle_bond_wires(run.bonds);
}

// -- the pads made round a die ----------------------------------------------------------

struct extents {
  // Starts inverted so that the first pin sets all four values. If no pin is taken in, xmin stays
  // above xmax, which make_bond_pads uses as its test for an empty die.
  int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = INT32_MIN, ymax = INT32_MIN;
};

// A box of pad centres is valid only for the padstack it was cut for, because the pad's size is
// already allowed for in the box. Hence the two travel together.
struct side_piece {
  bond_piece box;
  padstack_typ* padstack;
  int layer;
};

// Turns a box of centres into the area that pads placed there could cover, plus a margin. Centres
// 0 to 100 with a pad from -5 to 5 and a margin of 3 give -8 to 108.
bond_piece grown(const bond_piece& b, int32_t by, const padstack_typ* p) {
  return {b.xlo - by + p->xlo, b.ylo - by + p->ylo, b.xhi + by + p->xhi, b.yhi + by + p->yhi};
}

// Edges are inclusive: boxes that share just an edge coordinate meet.
bool meets(const bond_piece& a, const bond_piece& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

// The box of places where a pad's centre would come within the clearance of
// the shape (less one unit, so that a centre on the box's edge is clear).
bond_piece blocked_box(const shape_typ* s, int32_t clearance, const padstack_typ* p) {
  // For a shape from 100 to 200, a pad from -5 to 5 and a clearance of 10, g is 9 and the centres
  // 86 to 214 are blocked. A centre at 85 puts the pad's edge at 90, exactly 10 away.
  const int32_t g = clearance > 0 ? clearance - 1 : 0;
  return {s->xlo - g - p->xhi, s->ylo - g - p->yhi, s->xhi + g - p->xlo, s->yhi + g - p->ylo};
}

// Expects a single starting piece, since the search area is derived from the first one alone.
void cut_obstacles(std::vector<bond_piece>& pieces, const padstack_typ* p, int layer, int32_t clearance) {
  if (pieces.empty()) return;
  const design_box bounds = signal_boundary_box();
  bond_piece area = grown(pieces.front(), clearance, p);
  area = {std::max(area.xlo, bounds.xlo), std::max(area.ylo, bounds.ylo), std::min(area.xhi, bounds.xhi),
          std::min(area.yhi, bounds.yhi)};
  if (area.xlo > area.xhi || area.ylo > area.yhi) return;
  const layer_typ* record = layer_record(layer);
  // On a horizontal layer the cuts go bottom and top first, which leaves the parts above and below
  // an obstacle at full width; on other layers the parts left and right keep their full height.
  const bool across_first = record && record->direction == LAYER_HORIZONTAL;
  ZoneSearch* z = zone_search_box(area.xlo, area.ylo, area.xhi, area.yhi, layer, 0, 0);
  if (!z) return;
  // The boxes are gathered first so that the zone search is finished and released before any
  // cutting starts.
  std::vector<bond_piece> boxes;
  for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
    const int kind = s->objKind();
    // Only terminals and the two keepout kinds block a pad; shapes of other kinds, wires among
    // them, are passed over.
    if (kind != OBJ_TERM && kind != OBJ_KEEPOUT && kind != OBJ_WIRE_KEEPOUT) continue;
    if (s->isFixedTermShape()) continue;
    boxes.push_back(blocked_box(s, clearance, p));
  }
  z->release();
  // The test is against the piece the search began with: the cuts before
  // may have left its first part anywhere in it.
  const bond_piece first = pieces.front();
  for (const bond_piece& b : boxes) {
    if (pieces.empty()) break;
    if (meets(b, first)) cut_bond_pieces(pieces, b, across_first);
  }
}

void place_bond_pads(bond_run& run, place_typ* c, int side, const extents& e, std::vector<side_piece>& pieces) {
  std::vector<term_typ*> pins;
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    if (!pin->net() || pin_is_bonded(pin)) continue;
    // Sides 1 to 4 are top, bottom, right and left. A pin must lie exactly on the outermost row to
    // count. A corner pin belongs to two sides, and the check for an existing bond above keeps the
    // second side from bonding it twice.
    const bool on_side = (side == 1 && pin->y == e.ymax) || (side == 2 && pin->y == e.ymin) ||
                         (side == 3 && pin->x == e.xmax) || (side == 4 && pin->x == e.xmin);
    if (on_side) pins.push_back(pin);
  }
  const bool by_x = side <= 2;
  // Ordering along the row settles ties: the search below replaces its best only for a smaller
  // distance, so the lowest pin along the row wins among equals.
  std::stable_sort(pins.begin(), pins.end(),
                   [by_x](const term_typ* a, const term_typ* b) { return by_x ? a->x < b->x : a->y < b->y; });
  while (!pins.empty() && !pieces.empty()) {
    // Each round takes the closest pair over all remaining pins and pieces. Clamping the pin into
    // a piece gives the piece's nearest point: a pin at x 50 and a piece from 60 to 90 give 60.
    size_t best_pin = 0, best_piece = 0;
    int64_t best_d = INT64_MAX;
    int32_t bx = 0, by = 0;
    for (size_t i = 0; i < pins.size(); ++i)
      for (size_t j = 0; j < pieces.size(); ++j) {
        const bond_piece& b = pieces[j].box;
        const int32_t x = std::clamp(pins[i]->x, b.xlo, b.xhi), y = std::clamp(pins[i]->y, b.ylo, b.yhi);
        const int64_t d = std::llabs(int64_t{x} - pins[i]->x) + std::llabs(int64_t{y} - pins[i]->y);
        if (d < best_d) best_d = d, best_pin = i, best_piece = j, bx = x, by = y;
      }
    term_typ* pin = pins[best_pin];
    // Removed before the bond is tried, so a pin whose wire can't be made is not tried again and
    // the loop ends.
    pins.erase(pins.begin() + static_cast<std::ptrdiff_t>(best_pin));
    padstack_typ* padstack = pieces[best_piece].padstack;
    const int layer = pieces[best_piece].layer;
    if (log_level >= 3) out_printf("bond pad %s at %d %d\n", padstack->name ? padstack->name : "", bx, by);
    term_typ* pad = new_bond_pad(c, padstack, bx, by, 0.0);
    if (!pad) break;
    // Counted only once a pad exists. Pins left over when the pieces run out are thus not
    // attempts, unlike in assign_to_pads.
    ++run.counts.attempts;
    wire_typ* w = make_bond_wire(pin, pad, true);
    if (w) {
      ++run.counts.bonds;
      run.bonds.push_back(w);
      run.partner[pin] = pad;
    }
    // The pad's own room, with its clearance, is no place for another pad.
    const int32_t clearance = layer_clearance(layer);
    const bool across_first = layer_record(layer) && layer_record(layer)->direction == LAYER_HORIZONTAL;
    for (const shape_typ* s = pad->shape; s; s = s->next) {
      std::vector<side_piece> kept;
      // Every remaining piece is cut, with the blocked box worked out for its own padstack. For a
      // pad from -5 to 5 placed at 50 with clearance 10, centres 31 to 69 go, so the next pad of
      // that size may stand at 70.
      for (const side_piece& p : pieces) {
        std::vector<bond_piece> one{p.box};
        cut_bond_pieces(one, blocked_box(s, clearance, p.padstack), across_first);
        for (const bond_piece& b : one) kept.push_back({b, p.padstack, p.layer});
      }
      pieces.swap(kept);
    }
  }
}

void bond_side(bond_run& run, place_typ* c, int side, const extents& e) {
  std::vector<side_piece> side_pieces;
  for (auto [padstack, distance] : run.padstacks) {
    // Only a padstack on one single layer other than 0 can serve as a bond pad.
    if (padstack->zlo == 0 || padstack->zlo != padstack->zhi) continue;
    const int layer = padstack->zlo;
    const int32_t a = layer_clearance(layer);
    const int32_t w = padstack->xhi - padstack->xlo + a, h = padstack->yhi - padstack->ylo + a;
    // The pad's longer side must point away from the die: a pad 10 wide and 30 tall serves the top
    // and bottom only, a square one all four sides.
    if (side <= 2 ? h < w : w < h) continue;
    bond_piece strip{};
    // Each strip starts at the pin row, reaches outward by the bond distance and runs past both
    // row ends by the clearance. On top, with x 0 to 100, ymax 50, clearance 4 and distance 30, it
    // covers x -4 to 104 and y 50 to 80.
    switch (side) {
      case 1: strip = {e.xmin - a, e.ymax, e.xmax + a, e.ymax + distance}; break;
      case 2: strip = {e.xmin - a, e.ymin - distance, e.xmax + a, e.ymin}; break;
      case 3: strip = {e.xmax, e.ymin - a, e.xmax + distance, e.ymax + a}; break;
      default: strip = {e.xmin - distance, e.ymin - a, e.xmin, e.ymax + a}; break;
    }
    std::vector<bond_piece> pieces{strip};
    cut_obstacles(pieces, padstack, layer, a);
    for (size_t i = 0; i < pieces.size(); ++i)
      if (log_level >= 3)
        out_printf("## %d\n bond %d %d %d %d\n", static_cast<int>(i), pieces[i].xlo, pieces[i].ylo, pieces[i].xhi,
                   pieces[i].yhi);
    if (log_level >= 2) out_printf("## %d bond areas detected for %d\n", static_cast<int>(pieces.size()), side);
    for (const bond_piece& b : pieces) side_pieces.push_back({b, padstack, layer});
  }
  // Placing waits until all padstacks have given their pieces, so a pin gets the nearest place
  // among all of them.
  if (!side_pieces.empty()) place_bond_pads(run, c, side, e, side_pieces);
}

void make_bond_pads(bond_run& run, place_typ* c) {
  extents e;
  for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    if (pin->node() != SMD) continue;
    e.xmin = std::min(e.xmin, pin->x), e.xmax = std::max(e.xmax, pin->x);
    e.ymin = std::min(e.ymin, pin->y), e.ymax = std::max(e.ymax, pin->y);
  }
  if (e.xmin > e.xmax) return;
  // Cleared once for all four sides, so that the final untangling also sees crossings between
  // bonds of neighbouring sides. It runs after a stop too, on the bonds made so far.
  run.bonds.clear();
  for (int side = 1; side <= 4; ++side) {
    bond_side(run, c, side, e);
    process_pending_events();
    if (stop_pass_requested()) {
      run.stopped = true;
      break;
    }
  }
  untangle_bond_wires(run.bonds);
}

bool any_component_selected() {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) return true;
  return false;
}

}  // namespace

bool bond_segments_cross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                         int32_t dy) {
  // Segments on one vertical or horizontal line give false even when they overlap; overlapping
  // segments on one slanted line do count, through the last test.
  if ((ax == bx && cx == dx && ax == cx) || (ay == by && cy == dy && ay == cy)) return false;
  const int64_t o1 = orientation(ax, ay, bx, by, cx, cy), o2 = orientation(ax, ay, bx, by, dx, dy);
  const int64_t o3 = orientation(cx, cy, dx, dy, ax, ay), o4 = orientation(cx, cy, dx, dy, bx, by);
  // Each segment's ends must differ in side against the other segment. For (0,0)-(10,10) and
  // (0,10)-(10,0) the signs are 1, -1 and -1, 1, so they cross.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && on_segment(ax, ay, bx, by, cx, cy)) || (o2 == 0 && on_segment(ax, ay, bx, by, dx, dy)) ||
         (o3 == 0 && on_segment(cx, cy, dx, dy, ax, ay)) || (o4 == 0 && on_segment(cx, cy, dx, dy, bx, by));
}

term_typ* choose_bond_pad(const term_typ* pin, const std::vector<term_typ*>& pads,
                          const std::vector<wire_typ*>& bond_wires) {
  int32_t xlo = pin->x, ylo = pin->y, xhi = pin->x, yhi = pin->y;
  // A pin without shapes keeps a box of zero size, so both directions weigh the same.
  if (pin->shape) pin->bbox(&xlo, &ylo, &xhi, &yhi);
  const int64_t width = int64_t{xhi} - xlo, height = int64_t{yhi} - ylo;
  term_typ* best = nullptr;
  int64_t best_d = INT64_MAX;
  int best_crossings = 10000;
  for (term_typ* pad : pads) {
    if (!free_pad(pad)) continue;
    const int64_t dx = std::llabs(int64_t{pad->x} - pin->x), dy = std::llabs(int64_t{pad->y} - pin->y);
    // For a pin 20 wide and 10 tall, a pad at dx 10, dy 30 costs 10 + 60 = 70 and one at dx 40, dy
    // 10 costs 40 + 20 = 60, so the second is nearer.
    const int64_t d = width > height ? dx + 2 * dy : height > width ? 2 * dx + dy : dx + dy;
    // A shortcut that doesn't alter the result: nothing crosses fewer than zero bonds, so a pad
    // that is no nearer can't win and its crossings need not be counted.
    if (best && best_crossings == 0 && d >= best_d) continue;
    const int n = crossings(pin, pad, bond_wires);
    if (n >= best_crossings && d >= best_d) continue;
    best = pad, best_d = d, best_crossings = n;
  }
  return best;
}

int untangle_bond_wires(std::vector<wire_typ*>& bonds) {
  int swaps = 0;
  // Exchanging the pads of a proper crossing shortens the two wires together: pins (0,0) and
  // (10,0) with pads (10,10) and (0,10) end up with two straight wires of length 10. The new wires
  // may cross others, hence the repeated sweeps and their limit.
  for (int sweep = 0; sweep < 5; ++sweep) {
    bool swapped = false;
    for (size_t i = 0; i < bonds.size(); ++i)
      for (size_t j = i + 1; j < bonds.size(); ++j) {
        // Checked for every pair, since an exchange earlier in this sweep may have put a new wire
        // or null at either place.
        if (!complete_bond(bonds[i]) || !complete_bond(bonds[j])) continue;
        const segment a = wire_segment(bonds[i]), b = wire_segment(bonds[j]);
        if (!bond_segments_cross(a.ax, a.ay, a.bx, a.by, b.ax, b.ay, b.bx, b.by)) continue;
        term_typ* pin_a = bond_wire_pin(bonds[i]);
        term_typ* pad_a = bond_wire_pad(bonds[i]);
        term_typ* pin_b = bond_wire_pin(bonds[j]);
        term_typ* pad_b = bond_wire_pad(bonds[j]);
        // Both wires must go before either is made again: make_bond_wire refuses a pad that still
        // has a net. The pads are kept, only freed.
        remove_bond_wire(bonds[i], false);
        remove_bond_wire(bonds[j], false);
        bonds[i] = make_bond_wire(pin_a, pad_b, true);
        bonds[j] = make_bond_wire(pin_b, pad_a, true);
        swapped = true;
        ++swaps;
      }
    if (!swapped) break;
  }
  // Drops the places where a new bond could not be made, so callers get a list without nulls.
  bonds.erase(std::remove(bonds.begin(), bonds.end(), nullptr), bonds.end());
  return swaps;
}

void cut_bond_pieces(std::vector<bond_piece>& pieces, const bond_piece& box, bool across_first) {
  std::vector<bond_piece> out;
  for (const bond_piece& p : pieces) {
    if (!meets(p, box)) {
      out.push_back(p);
      continue;
    }
    // Cut at the box's two edges across one axis: the parts outside stay,
    // the middle band is cut again across the other axis.
    bond_piece middle = p;
    // Coordinates are inclusive, so the parts outside start one unit beyond the box and never
    // overlap. Piece 0 to 100 both ways with box 40 to 60 both ways leaves y 0 to 39 and 61 to 100
    // at full width, then x 0 to 39 and 61 to 100 within y 40 to 60. A piece wholly inside the box
    // leaves nothing.
    if (across_first) {
      if (p.ylo < box.ylo) out.push_back({p.xlo, p.ylo, p.xhi, box.ylo - 1}), middle.ylo = box.ylo;
      if (p.yhi > box.yhi) out.push_back({p.xlo, box.yhi + 1, p.xhi, p.yhi}), middle.yhi = box.yhi;
      if (middle.xlo < box.xlo) out.push_back({middle.xlo, middle.ylo, box.xlo - 1, middle.yhi});
      if (middle.xhi > box.xhi) out.push_back({box.xhi + 1, middle.ylo, middle.xhi, middle.yhi});
    } else {
      if (p.xlo < box.xlo) out.push_back({p.xlo, p.ylo, box.xlo - 1, p.yhi}), middle.xlo = box.xlo;
      if (p.xhi > box.xhi) out.push_back({box.xhi + 1, p.ylo, p.xhi, p.yhi}), middle.xhi = box.xhi;
      if (middle.ylo < box.ylo) out.push_back({middle.xlo, middle.ylo, middle.xhi, box.ylo - 1});
      if (middle.yhi > box.yhi) out.push_back({middle.xlo, box.yhi + 1, middle.xhi, middle.yhi});
    }
  }
  pieces.swap(out);
}

bond_pass_counts wire_bond_pass(const bond_request& request) {
  bond_run run;
  run.pad_in_conflict = request.pad_in_conflict;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->rebuildTermLinks();
  std::vector<place_typ*> marked;
  for (const std::string& name : request.components)
    if (place_typ* c = find_component(name.c_str())) marked.push_back(c);
  for (const auto& [name, distance] : request.padstacks)
    if (padstack_typ* p = find_padstack(name.c_str())) run.padstacks.emplace_back(p, distance);
  // The selection counts only when no requested component was found.
  const bool selected = marked.empty() && any_component_selected();
  for (place_typ* c = place_typ::firstPlace(); c && !run.stopped; c = c->next) {
    if (!marked.empty() && std::find(marked.begin(), marked.end(), c) == marked.end()) continue;
    if (selected && !c->isSelected()) continue;
    // New pads are made only for components that were named or selected. A pass over the whole
    // design uses existing pads and leaves components without any untouched.
    if (!c->bond_pads.empty()) assign_to_pads(run, c);
    else if (!marked.empty() || selected) make_bond_pads(run, c);
    process_pending_events();
    if (stop_pass_requested()) run.stopped = true;
  }
  const int failures = run.counts.attempts - run.counts.bonds;
  emit_message("infoSuccFail", std::to_string(run.counts.attempts).c_str(), std::to_string(run.counts.bonds).c_str(),
               std::to_string(failures).c_str(), std::to_string(count_vias()).c_str());
  return run.counts;
}
