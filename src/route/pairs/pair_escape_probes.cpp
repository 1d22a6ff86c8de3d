/*
 * Works out in which side-by-side order a pair's members can follow a fat wire out of or into a
 * fat terminal, and turns the answer into maze costs and seeds. pair_escape_request measures one
 * side of a pad; launch_pair_escape_probes tries up to three escape points there and seeds strips
 * with what pair_escape_cost returns. pair_arrival_cost asks the same from the probe's end, and
 * the two dp_probe functions carry the order from probe to probe. The order travels in the probe's
 * pair field, so the shared template has to hold it before a strip is seeded.
 */
#include "route/pairs/pair_escape_probes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/pair_polarity.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/probe.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/maze/maze_state.h"
#include "route/maze/seeding.h"
#include "route/pairs/fat_escapes.h"
#include "route/pairs/fat_polarity.h"
#include "route/pairs/pair_pitch.h"

namespace {

// The layer's wire width stands in where the attempt gives no fat width. The result is at least 1,
// so a stub three widths long has a length.
int32_t fat_width_on(int layer) {
  const int32_t w = attempt_pair_values(layer).fat_width;
  return w > 0 ? w : std::max<int32_t>(layer_route(layer).wire_width, 1);
}

void step_of(int direction, int* dx, int* dy) {
  *dx = direction == DIR_E ? 1 : direction == DIR_W ? -1 : 0;
  *dy = direction == DIR_N ? 1 : direction == DIR_S ? -1 : 0;
}

// The box of the pad around the escape, snapped out to the wire grid: the
// members come out of it side by side.
box_typ escape_box(box_typ box, int32_t width, int direction, int layer) {
  const int32_t h = width / 2;
  box.xlo -= h, box.ylo -= h, box.xhi += h, box.yhi += h;
  grow_box_across(&box, width, direction);
  dp_snap_box_out(&box.xlo, &box.ylo, &box.xhi, &box.yhi, width, layer);
  return box;
}

// Laid over the members of the fat terminal in their new order, the stub's
// polarity and, when the members follow it, its cost.
int channel_polarity(const term_typ* fat, const box_typ& box, const shape_typ* stub, int32_t x, int32_t y,
                     int layer, int direction, bool wide, int* cost) {
  const dp_fat_members* members = fat_members(fat);
  // The placement takes the lists by pointer and can reorder them; it gets copies so that the
  // terminal's own lists stay as they are.
  std::vector<term_typ*> pins = members->pins;
  std::vector<wire_typ*> wires = members->wires;
  if (!place_members_in_channel(&pins, &wires, box, x, y, layer, direction, wide)) return dp_polarity_none();
  const int p = polarity_of_order(pins);
  if (p == dp_polarity_none()) return p;
  dp_polarity_trial t = evaluate_polarity(p, fat, stub, false, wide ? 12 : 0, 0, true);
  // A narrow try without a length is evaluated once more with the value of the wide tries. If that
  // fails too, the polarity is still returned while *cost keeps the caller's value, so a polarity
  // alone does not make the escape possible.
  if (t.length <= 0 && !wide) t = evaluate_polarity(p, fat, stub, false, 12, 0, true);
  if (t.length > 0) *cost = polarity_cost(static_cast<int>(pins.size()), t.segments, t.crossings);
  return p;
}

// One escape: evaluated at (ex, ey), its polarity taken by the template,
// and its seed over the box when the members can follow.
struct pair_escape_side {
  const dp_escape_request& r;
  int direction;
  int polarity = dp_polarity_none();
  int cost = kPairEscapeImpossible;
  int launched = 0;

  // The result stays in place after the call: strips are seeded with the latest evaluation until
  // another replaces it.
  void evaluate(const char* label, int32_t ex, int32_t ey) {
    cost = kPairEscapeImpossible;
    polarity = pair_escape_cost(r.term, r.pad, ex, ey, r.layer, direction, &cost);
    r.probe->pair = static_cast<uint8_t>(polarity);
    trace_escape_probe(label, r.term, r.probe, cost);
  }
  bool poor() const { return cost > kPairEscapePoor || polarity == dp_polarity_none(); }
  void seed(int base, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    if (cost >= kPairEscapeImpossible || polarity == dp_polarity_none()) return;
    // A pad without room gives an empty strip: with centre and high both 50, the strip 51 to 50 is
    // dropped here.
    if (xlo > xhi || ylo > yhi) return;
    r.probe->pair = static_cast<uint8_t>(polarity);
    launched += rtrrt_seed_strip(direction, cost + base, xlo, ylo, xhi, yhi, r.layer);
  }
};

}  // namespace

void trace_escape_probe(const char*, const term_typ*, const probe_typ*, int) {}

// The caller owns the stub and frees it with delete_shape_chain. With a fat width of 10, a stub
// north from (100, 200) ends at (100, 230).
shape_typ* make_escape_stub(int32_t x, int32_t y, int layer, int direction) {
  const int32_t w = fat_width_on(layer);
  int dx = 0, dy = 0;
  step_of(direction, &dx, &dy);
  shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, x, y, x + dx * 3 * w, y + dy * 3 * w, w, direction, layer);
  s->next = nullptr;
  return s;
}

dp_escape_request pair_escape_request(const term_typ* term, const shape_typ* pad, int side, int layer, probe_typ* tmpl) {
  dp_escape_request r;
  r.side = side;
  r.term = term;
  r.layer = layer;
  r.probe = tmpl;
  r.x = term->x, r.y = term->y;
  const int pass_type = route_attempt.phase;
  // Phase 0 shrinks the pad to the pin point. That leaves no room to shift, so the whole reach
  // falls on the pin.
  r.pad = pass_type == 0 ? box_typ{r.x, r.y, r.x, r.y} : box_typ{pad->xlo, pad->ylo, pad->xhi, pad->yhi};
  const int32_t h = fat_width_on(layer) / 2;
  // Room means that a shifted fat wire stays within the pad. A pad from 0 to 100 with a fat width
  // of 20 gives a reach of 10 to 90; a pad 20 wide fails the strict test and the reach is the pin
  // itself.
  const bool x_room = pass_type != 0 && r.pad.xhi - r.pad.xlo > 2 * h;
  const bool y_room = pass_type != 0 && r.pad.yhi - r.pad.ylo > 2 * h;
  r.left = x_room ? r.pad.xlo + h : r.x;
  r.right = x_room ? r.pad.xhi - h : r.x;
  r.bottom = y_room ? r.pad.ylo + h : r.y;
  r.top = y_room ? r.pad.yhi - h : r.y;
  // The fat wire's centre line starts half its width off the pad, as the
  // seeds of any pad do.
  const int32_t out = layer_route(layer).half_width + 1;
  switch (side) {
    case 1: r.start = r.pad.yhi + out; break;
    case 2: r.start = r.pad.ylo - out; break;
    case 3: r.start = r.pad.xhi + out; break;
    default: r.start = r.pad.xlo - out; break;
  }
  // Members in a column leave poorly north or south, in a row east or west:
  // one of them would have to pass the other's pad.
  const dp_fat_members* members = fat_members(term);
  if (members && members->pins.size() >= 2) {
    const term_typ* a = members->pins[0];
    const term_typ* b = members->pins[1];
    // The first two members decide. Pins at (0, 0) and (0, 50) add 5 on sides 1 and 2 and nothing
    // on sides 3 and 4.
    if ((side <= 2 && a->x == b->x) || (side >= 3 && a->y == b->y)) r.base_cost = 5;
  }
  return r;
}

int launch_pair_escape_probes(const dp_escape_request& r) {
  // The side indexes the tables below, so values outside 1 to 4 have to be turned away first.
  if (!route_attempt.pair_routing || !r.term || !r.probe || r.side < 1 || r.side > 4) return 0;
  const int layer = r.layer;
  const dp_layer_pair_values v = attempt_pair_values(layer);
  // With clearance 8, fat width 28 and gap 8 the escape point lies 8 + (28 - 8) / 4 = 13 off the
  // pad. For a fat wire of two members of 10 and their gap, the added 5 is half a member's width.
  const int32_t d = layer_route(layer).clearance + (fat_width_on(layer) - v.gap) / 4;
  static const int directions[5] = {0, DIR_N, DIR_S, DIR_E, DIR_W};
  static const char* const labels[5][3] = {
      {"", "", ""}, {"NN", "NE", "NW"}, {"SS", "SE", "SW"}, {"EE", "EN", "ES"}, {"WW", "WN", "WS"}};
  pair_escape_side e{r, directions[r.side]};
  const bool ns = r.side <= 2;
  // The escape point's level off the pad, and the seeds' reach along the
  // travel: from the start to the window's side.
  const int32_t level = r.side == 1 ? r.pad.yhi + d : r.side == 2 ? r.pad.ylo - d : r.side == 3 ? r.pad.xhi + d
                                                                                                    : r.pad.xlo - d;
  const int32_t near = r.start;
  const int32_t far = r.side == 1 ? maze.ymax : r.side == 2 ? maze.ymin : r.side == 3 ? maze.xmax : maze.xmin;
  const int32_t along_lo = std::min(near, far), along_hi = std::max(near, far);
  const auto seed_across = [&](int base, int32_t lo, int32_t hi) {
    if (ns) e.seed(base, lo, along_lo, hi, along_hi);
    else e.seed(base, along_lo, lo, along_hi, hi);
  };
  const int32_t centre = ns ? r.x : r.y;
  const int32_t high = ns ? r.right : r.top, low = ns ? r.left : r.bottom;
  const auto point = [&](int32_t across, int32_t* ex, int32_t* ey) {
    *ex = ns ? across : level;
    *ey = ns ? level : across;
  };
  int32_t ex = 0, ey = 0;
  point(centre, &ex, &ey);
  e.evaluate(labels[r.side][0], ex, ey);
  int base = r.base_cost;
  // The straight escape gets a strip one unit wide at the plain base cost. The strips beside it
  // add pair_escape_step and leave the centre out, so that no point is seeded twice.
  seed_across(base, centre, centre);
  base += route_costs.pair_escape_step;
  if (e.poor()) {
    // The middle of the strip is tried on behalf of all of it: centre 50 and high 90 give (90 + 50
    // + 1) / 2 = 70, and low 10 gives (10 + 50 - 1) / 2 = 29. The sum is taken in 64 bits, as two
    // coordinates may overflow 32.
    point(static_cast<int32_t>((int64_t{high} + centre + 1) / 2), &ex, &ey);
    e.evaluate(labels[r.side][1], ex, ey);
  }
  seed_across(base, centre + 1, high);
  // This looks at the latest evaluation: a good result from the straight or the high side serves
  // the low strip as well, without another evaluation.
  if (e.poor()) {
    point(static_cast<int32_t>((int64_t{low} + centre - 1) / 2), &ex, &ey);
    e.evaluate(labels[r.side][2], ex, ey);
  }
  seed_across(base, low, centre - 1);
  return e.launched;
}

int pair_escape_cost(const term_typ* fat, const box_typ& box, int32_t x, int32_t y, int layer, int direction,
                     int* cost) {
  *cost = kPairEscapeImpossible;
  const dp_fat_members* members = fat ? fat_members(fat) : nullptr;
  if (!members || members->pins.empty() || !dp_net_group(members->pins.front()->net())) return dp_polarity_none();
  const int count = static_cast<int>(members->pins.size());
  // A terminal with an escape direction of its own allows no other. Along it, one live escape
  // shape that covers the layer is enough, and the order is left open.
  if (const int escape = term_escape_direction(fat)) {
    if (escape != direction) return dp_polarity_none();
    for (const shape_typ* s = fat->shape; s; s = s->next)
      if (!s->isDeleted() && shape_escape_orientation(s) && s->zlo <= layer && layer <= s->zhi) {
        *cost = polarity_cost(count, count, 0);
        return dp_polarity_undetermined();
      }
    return dp_polarity_none();
  }
  // The table holds the order for the layer and direction, so no members are placed, and a stored
  // order costs nothing.
  if (term_polarity_aligned(fat)) {
    const int stored = dp_get_polar(term_polarity_table(fat, false), layer, direction);
    if (stored != dp_polarity_none()) *cost = 0;
    return stored;
  }
  // The members are judged against what stands around them, their own
  // pins included, on the grids they are drawn on.
  struct members_shown {
    // The destructor hides the members again on leaving the function, but not if they were already
    // shown before it.
    const term_typ* fat;
    bool was_hidden;
    ~members_shown() {
      if (was_hidden) show_fat_members(fat, false);
    }
  } shown{fat, show_fat_members(fat, true)};
  const dp_pair_offsets_off grids_as_drawn;
  shape_typ* stub = make_escape_stub(x, y, layer, direction);
  const int32_t width = stub->diameter;
  box_typ b = escape_box(box, width, direction, layer);
  int p = channel_polarity(fat, b, stub, x, y, layer, direction, false, cost);
  // The members may need a wider way out: the box is widened across the
  // escape before each further try.
  for (int tries = 0; p == dp_polarity_none() && tries < 3; ++tries) {
    if (tries > 0) {
      const bool ns = direction == DIR_N || direction == DIR_S;
      const int64_t extent = ns ? int64_t{b.xhi} - b.xlo : int64_t{b.yhi} - b.ylo;
      if (ns) b.xlo = static_cast<int32_t>(b.xlo - extent / 2), b.xhi = static_cast<int32_t>(b.xhi + 3 * extent / 4);
      else b.ylo = static_cast<int32_t>(b.ylo - extent / 2), b.yhi = static_cast<int32_t>(b.yhi + 3 * extent / 4);
    }
    p = channel_polarity(fat, b, stub, x, y, layer, direction, true, cost);
  }
  delete_shape_chain(stub, false);
  return p;
}

int pair_arrival_cost(const probe_typ* probe, const term_typ* fat, const shape_typ* target) {
  if (!probe || !fat || !target) return kPairEscapeImpossible;
  // A fat terminal that stands for no members (the square beyond a pair's
  // pins) takes the fat wire in any order.
  if (!fat_members(fat)) return 0;
  // The arriving probe is the last one in the chain that lies on a single layer of the target and
  // overlaps its box; failing that, it is the probe passed in.
  const probe_typ* p = probe;
  for (const shape_typ* q = probe->next; is_probe(q); q = q->next)
    if (q->zlo == q->zhi && q->zlo >= target->zlo && q->zhi <= target->zhi && q->xlo <= target->xhi &&
        target->xlo <= q->xhi && q->ylo <= target->yhi && target->ylo <= q->yhi)
      p = static_cast<const probe_typ*>(q);
  const int travel = p->dir();
  if (travel < DIR_N || travel > DIR_W) return 0;
  const int layer = p->zlo;
  // The terminal is judged as if its members left it, against the probe's travel. Read that way
  // the order is reversed, hence the partner of the probe's polarity below.
  const int direction = dir_reverse(travel);
  // A probe of no polarity (from a plain seed) may arrive in any order.
  const int a = p->pair == dp_polarity_none() ? dp_polarity_undetermined() : dp_polarity_partner(p->pair);
  const int32_t h = fat_width_on(layer) / 2;
  int32_t ax = static_cast<int32_t>((int64_t{p->xlo} + p->xhi) / 2);
  int32_t ay = static_cast<int32_t>((int64_t{p->ylo} + p->yhi) / 2);
  // Along the travel the point is set half a fat width short of the meeting edge; across it the
  // probe's middle stays. Going north with the probe's top at 120, the target's bottom at 100 and
  // h 10, ay is 90.
  switch (travel) {
    case DIR_N: ay = std::min(p->yhi, target->ylo) - h; break;
    case DIR_S: ay = std::max(p->ylo, target->yhi) + h; break;
    case DIR_E: ax = std::min(target->xlo, p->xhi) - h; break;
    default: ax = std::max(target->xhi, p->xlo) + h; break;
  }
  if (const int escape = term_escape_direction(fat); escape && shape_escape_orientation(target))
    return escape == direction ? 0 : kPairEscapeImpossible;
  if (term_polarity_aligned(fat)) {
    const int stored = dp_get_polar(term_polarity_table(fat, false), layer, direction);
    return stored != dp_polarity_none() && (stored == a || a == dp_polarity_undetermined()) ? 0
                                                                                           : kPairEscapeImpossible;
  }
  shape_typ* stub = make_escape_stub(ax, ay, layer, direction);
  stub = reverse_shape_chain(stub);
  box_typ b{std::min(target->xlo, ax), std::min(target->ylo, ay), std::max(target->xhi, ax),
            std::max(target->yhi, ay)};
  b = escape_box(b, stub->diameter, direction, layer);
  int cost = kPairEscapeImpossible;
  // An open order leaves pair_escape_cost to look for one that works; a fixed order is the single
  // one evaluated.
  if (a == dp_polarity_undetermined()) {
    int found = kPairEscapeImpossible;
    if (pair_escape_cost(fat, b, ax, ay, layer, direction, &found) != dp_polarity_none()) cost = found;
  } else {
    const bool was_hidden = show_fat_members(fat, true);
    {
      // The inner scope ends the grid setting before the members are hidden again.
      const dp_pair_offsets_off grids_as_drawn;
      dp_polarity_trial t = evaluate_polarity(a, fat, stub, true, 0, 0, true);
      if (t.length <= 0) t = evaluate_polarity(a, fat, stub, true, 12, 0, true);
      if (t.length > 0) cost = polarity_cost(static_cast<int>(fat_members(fat)->pins.size()), t.segments, t.crossings);
    }
    if (was_hidden) show_fat_members(fat, false);
  }
  delete_shape_chain(stub, false);
  return cost;
}

void dp_probe_turn_polarity(probe_typ* probe, const probe_typ* parent, int direction) {
  // A seed launched from its template keeps the order its escape gave it.
  const probe_typ* before = parent ? parent->parentProbe() : nullptr;
  // Without a probe before the parent, the polarity and the turn count stay as they are.
  if (!before) return;
  const int e = before->dir();
  probe->pair = before->pair;
  if (e == DIR_NONE || direction == DIR_NONE || dp_dirs_cross(e, direction)) {
    probe->pair = static_cast<uint8_t>(dp_polarity_undetermined());
    return;
  }
  if (direction == dir_reverse(e)) {
    probe->pair = static_cast<uint8_t>(dp_polarity_partner(probe->pair));
    return;
  }
  probe->pair_turns = static_cast<uint16_t>(probe->pair_turns + 2);
}

void dp_probe_inherit_polarity(probe_typ* probe, const probe_typ* parent) {
  // An earlier order that is itself none or open has nothing to pass on. Where the probe runs
  // across the earlier one, neither case below matches and the order stays open.
  if (!probe || !parent || probe->pair != dp_polarity_undetermined()) return;
  const probe_typ* before = parent->parentProbe();
  if (!before || before->pair == dp_polarity_none() || before->pair == dp_polarity_undetermined()) return;
  if (probe->dir() == dir_reverse(before->dir())) probe->pair = static_cast<uint8_t>(dp_polarity_partner(before->pair));
  else if (probe->dir() == before->dir()) probe->pair = before->pair;
}
