/*
 * Marks the copper on the two sides of a connection as source or target and queues the seeds the
 * maze search starts from. mark_connection_side picks the terminals and wires on the side
 * terminal's island and hands them to mark_term_shapes and mark_wire_shapes, which filter shapes,
 * set marks, grow the side boxes in maze_marks and queue seeds. seed_deferred_probes later empties
 * that queue, after the marking is done, since marking may still rebuild pads or cut wires. A
 * shape that already has a mark for either side is passed over, so the order of marking decides
 * which side gets it.
 */
#include "route/fanout/maze_marking.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "database/cliques.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/rule_answer_epoch.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "rules/routing_controls.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/marking_state.h"
#include "route/fanout/pair_marking.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/seeding.h"
#include "route/maze/target_test.h"
#include "route/control/route_words.h"
#include "route/optimize/padstack_reduction.h"
#include "route/track/wire_partition.h"
#include "rules/layer_rules.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

maze_marking_state maze_marks;

namespace {

// An entry borrows its shape: the shape has to stay alive until the entry is probed or dropped,
// since drop_unmarked_seeds reads its marks. Entries are pushed at the head, so the list runs from
// newest to oldest.
struct marking_seed {
  marking_seed* next;
  shape_typ* shape;
  int zero;
  int side;
  int cost;
};
marking_seed* seed_queue = nullptr;

// Never reset here, so split_shape_for_marking prints at most ten trace lines in a run.
int split_traces = 0;

// Made on first use and never deleted, so the set does not depend on the order in which static
// objects are built and destroyed.
ptrset* refused_set() {
  static ptrset* set = new ptrset;
  return set;
}

// Edges count as part of the box: one that ends at x 10 meets one that begins at x 10.
bool boxes_meet(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && a.xhi >= b.xlo && a.ylo <= b.yhi && a.yhi >= b.ylo;
}

// Compares bounding boxes and layer ranges, not outlines, so a diagonal segment meets whatever
// lies in the corners of its box.
bool shapes_meet(const shape_typ* a, const shape_typ* b) {
  return boxes_meet(*a, *b) && a->zlo <= b->zhi && b->zlo <= a->zhi;
}

bool chains_meet(const shape_typ* chain, const term_typ* t) {
  for (const shape_typ* a = chain; a; a = a->next)
    for (const shape_typ* b = t->shape; b; b = b->next)
      if (shapes_meet(a, b)) return true;
  return false;
}

bool maze_marked(const shape_typ* s) { return s->mazeSourceMark() || s->mazeTargetMark(); }

void set_side_mark(shape_typ* s, int side, bool on) {
  if (side == kMarkSourceSide) s->setMazeSourceMark(on);
  else s->setMazeTargetMark(on);
}

// The source side is seeded in every case, the target side only while target seeds are asked for.
bool seeding_side(int side) { return side == kMarkSourceSide || seeding.target_seeds; }

// Strictly inside the routing boundary: touching its edge is not enough.
bool shape_in_routing_boundary(const shape_typ* s) {
  const design_box b = signal_boundary_box();
  return s->xlo < b.xhi && s->xhi > b.xlo && s->ylo < b.yhi && s->yhi > b.ylo;
}

// Stand-in until layers carry the seed-kind type flags of tapered IC
// searches: no layer asks for tapered seeds.
bool layers_allow_seed(const term_typ*) { return false; }

bool sloped(const shape_typ* s) { return s->shapeKind() == TRAPEZOID || s->shapeKind() == TRIANGLE; }

// The sum of the x and y distances, which is the true length for an orthogonal segment; a diagonal
// over 30 by 30 gives 60. The differences are taken in 64 bits so that far ends of opposite sign
// cannot overflow.
int marking_segment_length(const shape_typ* s) {
  const int64_t len = std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
  return static_cast<int>(std::min<int64_t>(len, INT_MAX));
}

bool is_via_on_pin_wire(wire_typ* w) {
  if (!w || !(w->isUnrouted() || (w->shape && w->shape->fixed()))) return false;
  term_typ* pin = w->from;
  term_typ* via = w->to;
  if (!pin || !via) return false;
  // The wire may run either way. After the swap the next test fails when neither end is pin-like
  // or the other end is no via.
  if (!term_pin_like(pin)) std::swap(pin, via);
  if (!term_pin_like(pin) || !via->isVia()) return false;
  // One end layer of the via has to fall in the pin's layer range: a via from 1 to 3 meets a pin
  // on layer 1 through its lower end.
  const bool layers_meet = (via->zlo >= pin->zlo && via->zlo <= pin->zhi) || (via->zhi >= pin->zlo && via->zhi <= pin->zhi);
  if (!layers_meet) return false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  return via->x >= xlo && via->x <= xhi && via->y >= ylo && via->y <= yhi;
}

// A pin marked for the maze is marked with its whole pad: while pads are
// reduced the next attempt of its net reduces it again.
void restore_reduced_padstack(term_typ* term) {
  if (route_words.padstack_reduction == kPadReductionOn) restore_pin_pads(term);
}

}  // namespace

// -- shared walks and tests ------------------------------------------------------------------

ptrset& refused_terminals() { return *refused_set(); }

// A given list replaces the net's own chain and may mix terminals and wires; the cast picks out
// the terminals. The link to the next item is read after fn returns, so fn must not free or unlink
// what it is given.
void for_each_net_term(net_typ* net, link_typ* items, void (*fn)(term_typ*, void*), void* data) {
  if (items) {
    for (link_typ* l = items; l; l = l->next)
      if (auto* t = dynamic_cast<term_typ*>(static_cast<wire_base*>(l->item)); t && t->shape) fn(t, data);
    return;
  }
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm)
    if (t->shape) fn(t, data);
}

// Here too fn has to leave the wire in its net. It may split the wire's shapes, since the walk
// goes from wire to wire and not along the shape chain.
void for_each_net_wire(net_typ* net, link_typ* items, void (*fn)(wire_typ*, void*), void* data) {
  if (items) {
    for (link_typ* l = items; l; l = l->next)
      if (auto* w = dynamic_cast<wire_typ*>(static_cast<wire_base*>(l->item)); w && w->shape) fn(w, data);
    return;
  }
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (w->shape) fn(w, data);
}

// Touching the window's edge is enough, unlike the strict test of shape_in_routing_boundary.
bool shape_in_maze_window(const shape_typ* s) {
  return s->xlo <= maze.xmax && s->xhi >= maze.xmin && s->ylo <= maze.ymax && s->yhi >= maze.ymin;
}

// The box only grows, so whatever it held when the side pointer was set stays inside it.
void grow_side_box(int side, const shape_typ* s) {
  box_typ* b = side == kMarkSourceSide ? maze_marks.source_side : maze_marks.target_side;
  if (!b) return;
  b->xlo = std::min(b->xlo, s->xlo);
  b->ylo = std::min(b->ylo, s->ylo);
  b->xhi = std::max(b->xhi, s->xhi);
  b->yhi = std::max(b->yhi, s->yhi);
}

// Layers count from 1; a number out of range or a layer without a current rule is taken to allow
// T-junctions.
bool layer_forbids_tjunctions(int layer) {
  if (layer < 1 || layer > design_layer_count) return false;
  const rule_typ* r = layer_current_rule_view(layer);
  return r && (r->tjunction == 2 || r->junction_type == 2);
}

bool wire_is_live(const wire_typ* w) { return w && w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED; }
// Unlike wire_is_live, this test and the next read the wire without a null check, so callers rule
// out null first.
bool is_shield_wire(const wire_typ* w) { return w->shieldKind() == ShieldLoop || w->shieldKind() == StubWire; }
bool is_fixed_fanout_wire(const wire_typ* w) { return (w->attributes & wire_attr::kFanout) && w->fixed(); }
bool term_pin_like(const term_typ* t) { return t && (term_pin_flag(t) || t->isMetalPinOrSmd()); }
bool route_to_trunk_on() { return get_ctrl_value("route_to_trunk") > 0; }
bool diagonal_mode_on() { return route_control.route_diagonal != 0; }

// Stand-in until router control keeps the pair-design mode: pair designs
// are not prepared, so the mode is off.
int pair_design_mode() { return 0; }

bool is_wire_end_terminal(term_typ* t, bool order_check) {
  (void)order_check;  // terminals of the ordering kind that the check asks about are not made yet
  if (!t || term_no_route(t) || (t->node() != VIA && t->node() != XYZ)) return false;
  int count = 0;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!wire_is_live(w)) continue;
    // With pair mode off, unrouted connections do not count: a via with one routed and one
    // unrouted wire is still a wire end, one with two routed wires is not.
    if (pair_design_mode() == 0 && w->isUnrouted()) continue;
    ++count;
  }
  // A terminal without any counted wire passes as an end too.
  return count <= 1;
}

bool is_short_pin_via_wire(wire_typ* w) {
  if (!w || !w->fixed() || !w->from || !w->to) return false;
  const bool joins = (term_pin_like(w->from) && w->to->isVia()) || (term_pin_like(w->to) && w->from->isVia());
  return joins && wire_weighted_length(w) < pseudo_inch;
}

// Has a side effect besides its answer: each blocking wire it comes to records the terminal as
// refused. The answer is true only if such a wire lies on a layer that is not routed or leads to
// an XYZ terminal, so a terminal can be recorded as refused and still be marked.
bool fat_pin_blocks_target(term_typ* term, bool check_pin_wires) {
  if (!term || !route_controls.route_to_fanout_only || term_pin_class(term)) return false;
  for (link_typ* l = term->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    const bool blocks =
        is_fixed_fanout_wire(w) || (check_pin_wires && (is_via_on_pin_wire(w) || is_short_pin_via_wire(w)));
    if (!blocks) continue;
    refused_terminals().insert(term);
    maze_marks.refused_flags |= kRefusedTarget;
    const term_typ* other = w->otherEnd(term);
    if (!layer_route(w->layer).routing || (other && other->node() == XYZ)) return true;
  }
  return false;
}

// -- marks ---------------------------------------------------------------------------------

void unmark_shape_chain(shape_typ* first) {
  for (shape_typ* s = first; s; s = s->next) unmark_shape(s);
}

// With a list, marks are cleared on the listed items only, while the refused set is emptied whole.
// The side pointers go back to null so that later calls of grow_side_box do nothing.
void clear_maze_marks(net_typ* net, link_typ* wires) {
  visit_terms(net, wires, [](term_typ* t) { unmark_shape_chain(t->shape); });
  visit_wires(net, wires, [](wire_typ* w) { unmark_shape_chain(w->shape); });
  maze_marks.refused_flags &= ~kRefusedTarget;
  maze_marks.source_side = maze_marks.target_side = nullptr;
  refused_terminals().clear();
}

// True when at least one shape passed the filters, whatever the action then did with it; a
// terminal with no usable shape in the window gives false.
bool mark_term_shapes(int action, term_typ* term, int side) {
  if (!term) return false;
  // Has to come before the walk over term->shape, because restoring the pads may change that
  // chain.
  if (action != MARK_CLEAR && term->isPinOrSmd()) restore_reduced_padstack(term);
  if (term_route_bit(term, term_route_bits::kSkipMarking)) return false;
  // 2048 is also the ceiling that marking_cost returns.
  if (term_in_stack(term) && term_stack_cost(term) >= 2048) return false;
  if ((term->ttype & term_type::kFix) && term->fixed()) return false;
  bool seeding_on = seeding_side(side);
  const bool tapered = is_ic_mode() && ic_search_tapering() && term->isPinOrSmd() && layers_allow_seed(term);
  bool handled = false;
  for (shape_typ* s = term->shape; s; s = s->next) {
    if (!shape_in_maze_window(s)) continue;
    if (s->isPath() && s->polygonShape()) continue;
    if (s->isFixedTermShape() || s->connect()) continue;
    // Keeps the first side's mark and stops a second MARK_AND_SEED call from queueing the shape
    // again. MARK_SEED_ONLY sets no mark, so repeated calls with it queue repeated seeds.
    if (action != MARK_CLEAR && maze_marked(s)) continue;
    if (term->isVia() && layer_forbids_tjunctions(s->zlo)) continue;
    // Done once per terminal, and only when a shape has passed every filter above.
    if (!handled) build_escape_windows(term, side, 0);
    handled = true;
    if (side == kMarkTargetSide) {
      // One target shape strictly inside the routing boundary is enough to make the search
      // worthwhile; the flag is never taken back here.
      if (!maze_marks.result && shape_in_routing_boundary(s)) maze_marks.result = true;
      // In diagonal mode sloped target shapes get a seed even though target seeds are switched
      // off.
      if (!seeding_on && diagonal_mode_on() && sloped(s)) queue_marking_seed(s, side, seeding.base_cost);
    }
    grow_side_box(side, s);
    switch (action) {
      case MARK_AND_SEED:
        set_side_mark(s, side, true);
        if (seeding_on || tapered) queue_marking_seed(s, side, seeding.base_cost);
        break;
      case MARK_SEED_ONLY:
        queue_marking_seed(s, side, seeding.base_cost);
        break;
      case MARK_ONLY:
        set_side_mark(s, side, true);
        break;
      default:
        set_side_mark(s, side, false);
        break;
    }
  }
  return handled;
}

// A stack partner found under both keys is marked and seeded once under MARK_AND_SEED, since its
// shapes then already carry a mark. A null terminal is turned away by the first call and the test
// after it.
void mark_terminal_and_stack(int action, term_typ* term, int side) {
  mark_term_shapes(action, term, side);
  if (!term || !term_in_stack(term)) return;
  for (int key : {kCliqueKeyStrong, kCliqueKeyWeak})
    for (link_typ* l = term_lookup_key(term, key); l; l = l->next)
      mark_term_shapes(action, static_cast<term_typ*>(l->item), side);
}

void mark_terminal_pair(term_typ* from, term_typ* to) {
  // The target goes first: a shape that belongs to both stacks keeps the target mark, and any
  // target seeds are probed before the source's.
  mark_terminal_and_stack(MARK_AND_SEED, to, kMarkTargetSide);
  mark_terminal_and_stack(MARK_AND_SEED, from, kMarkSourceSide);
}

// -- wires within a length budget ------------------------------------------------------------

int marking_cost(int32_t used, int32_t budget) {
  // Length within the budget is free. Beyond it the cost is the square of the number of full units
  // used: with budget 1000 and a smaller doubled wire width, a length of 1001 costs 1, 2500 costs
  // 4 and 3001 costs 9.
  if (used <= budget || used <= 0) return 0;
  const int32_t twice_width = design_layer_count >= 1 ? 2 * layer_route(1).wire_width : 1;
  // The unit is never below 1, so a zero budget cannot cause a division by zero.
  const int64_t unit = std::max<int64_t>({budget, twice_width, 1});
  const int64_t k = (static_cast<int64_t>(used) - 1) / unit;
  // 45 squared is 2025 and stands; 46 squared is 2116 and becomes 2048.
  if (k > 2047 || k * k > 2047) return 2048;
  return static_cast<int>(k * k);
}

// Cuts the shape where the rest of the unit runs out. With unit 100, used 30, pitch 10 and an
// eastward shape from 0 to 200, 70 is usable, and if 70 is on the wire grid the shape becomes 0 to
// 70 with 70 to 200 chained behind it. True means the shape, cut or whole, is usable; false means
// too little of the unit is left or the direction is not orthogonal.
bool split_shape_for_marking(shape_typ* shape, int32_t used, int32_t unit, int32_t length) {
  const int64_t usable = static_cast<int64_t>(unit) - used;
  const int layer = shape->zlo;
  const int32_t pitch = layer >= 0 && layer <= design_layer_count ? layer_route(layer).pitch : 0;
  if (unit <= 0 || usable < pitch) return false;
  // No cut is made that would leave a tail shorter than a pitch; the shape is taken whole.
  if (length - usable < pitch) return true;
  const int dir = shape->dir();
  int32_t x = shape->xpt, y = shape->ypt;
  bool inside = false, beyond = false;
  switch (dir) {
    case DIR_E:
      // In all four directions the snap sign is opposite to the way the shape runs.
      x = snap_x_to_wire_grid(static_cast<int32_t>(x + usable), layer, 0, -1);
      inside = x > shape->xpt && x < shape->xsize, beyond = x >= shape->xsize;
      break;
    case DIR_W:
      x = snap_x_to_wire_grid(static_cast<int32_t>(x - usable), layer, 0, 1);
      inside = x < shape->xpt && x > shape->xsize, beyond = x <= shape->xsize;
      break;
    case DIR_N:
      y = snap_y_to_wire_grid(static_cast<int32_t>(y + usable), layer, 0, -1);
      inside = y > shape->ypt && y < shape->ysize, beyond = y >= shape->ysize;
      break;
    case DIR_S:
      y = snap_y_to_wire_grid(static_cast<int32_t>(y - usable), layer, 0, 1);
      inside = y < shape->ypt && y > shape->ysize, beyond = y <= shape->ysize;
      break;
    default:
      return false;
  }
  // Snapping may move the cut to an end of the shape. At or past the far end the whole shape fits;
  // at or before the start nothing does.
  if (!inside) return beyond;
  if (trace_output_on && split_traces < 10) {
    ++split_traces;
    out_printf("## split shape for marking; usable %d out of %d, budget %d, used %d\n", static_cast<int>(usable),
               length, unit, used);
  }
  split_path_shape(shape, x, y);
  return true;
}

shape_typ* split_path_shape(shape_typ* shape, int32_t x, int32_t y) {
  const bool was_zoned = shape->zoned();
  // The shape leaves the zones while it still has its old points, and both halves are entered
  // again once their new points are set.
  if (was_zoned) unzone_shape(shape);
  shape_typ* rest = new_shape(shape);
  rest->setZoned(false);
  rest->next = shape->next;
  // The second half follows directly behind the first, so a caller walking the chain comes to it
  // next; mark_wire_shapes relies on this.
  shape->next = rest;
  // Read before setPoints overwrites the end of the first half.
  const int32_t end_x = shape->xsize, end_y = shape->ysize;
  shape->setPoints(shape->xpt, shape->ypt, x, y);
  rest->setPoints(x, y, end_x, end_y);
  if (was_zoned) {
    zone_add_shape(shape);
    zone_add_shape(rest);
  }
  return rest;
}

bool split_shape_at_length(shape_typ* s, int32_t length) {
  // Only the four orthogonal directions pass, and the length must fall strictly inside, so neither
  // half can be empty.
  if (!s || s->dir() < DIR_N || s->dir() > DIR_W || length <= 0 || length >= marking_segment_length(s)) return false;
  // The unit step carries the length along the run: from (100, 0) to (0, 0) with length 30 the
  // step is -1 and the cut falls at (70, 0). Nothing is snapped to the grid here.
  const int dx = s->xsize > s->xpt ? 1 : s->xsize < s->xpt ? -1 : 0;
  const int dy = s->ysize > s->ypt ? 1 : s->ysize < s->ypt ? -1 : 0;
  split_path_shape(s, s->xpt + dx * length, s->ypt + dy * length);
  return true;
}

void unmark_shape(shape_typ* s) {
  s->setMazeSourceMark(false);
  s->setMazeTargetMark(false);
}

// Returns the length walked including this chain, so a caller can carry it from wire to wire. A
// budget of INT_MAX turns length counting off and marks the chain at base cost.
int32_t mark_wire_shapes(int action, shape_typ* first, int side, int32_t used, int32_t budget) {
  // A layer without T-junctions marks nothing; the length walked so far
  // stands (a stub walk goes on counting from it).
  if (!first || layer_forbids_tjunctions(first->zlo)) return used;
  // Stand-in until the rules switch the shield partner relation of a
  // shielded wire: marking runs without it.
  const bool finite = budget != INT_MAX && budget >= 0;
  bool stopped = false;
  for (shape_typ* s = first; s; s = s->next) {
    // With capped costs the walk goes on past the budget at a rising price and ends when the cost
    // exceeds 2047.
    if (seeding.cost_capped ? false : used >= budget) {
      stopped = true;
      break;
    }
    if (!shape_in_maze_window(s) || s->fixed() || s->connect() || s->dir() >= 9) continue;
    if (action != MARK_CLEAR && maze_marked(s)) continue;
    const int dir = s->dir();
    // Diagonal segments are marked in diagonal mode but get no seed, do not grow the side box and
    // add nothing to the length.
    if (dir >= DIR_NE) {
      if (diagonal_mode_on() && action != MARK_SEED_ONLY) set_side_mark(s, side, true);
      continue;
    }
    int cost = seeding.base_cost;
    const int32_t len = finite ? marking_segment_length(s) : 0;
    // Say the budget is 1000, used is 800 and the segment is 500 long. It is cut at 200, grid
    // permitting, which reaches 1000 and costs only the base. With capped costs the remaining 300
    // come next: they reach 1300 and cost one cost_factor above the base.
    if (finite && static_cast<int64_t>(used) + len > budget) {
      int32_t unit = budget;
      if (budget < 1) unit = std::max(1, 2 * s->diameter);
      const int32_t offset = used < budget ? used : used % unit;
      split_shape_for_marking(s, offset, unit, len);
      // Measured anew, because the split may have shortened the segment.
      const int64_t reach = static_cast<int64_t>(used) + marking_segment_length(s);
      cost = marking_cost(static_cast<int32_t>(std::min<int64_t>(reach, INT_MAX)), budget) * seeding.cost_factor +
             seeding.base_cost;
      if (cost > 2047) {
        stopped = true;
        break;
      }
    }
    grow_side_box(side, s);
    switch (action) {
      case MARK_AND_SEED: {
        set_side_mark(s, side, true);
        if (pair_marks.reachLimited()) {
          trim_to_pair_reach(first, s);
          // Trimming can take the mark off again, and then no seed is queued. The break leaves the
          // switch and not the loop, so the length is still counted below.
          if (!maze_marked(s)) break;
        }
        if (seeding_side(side)) queue_marking_seed(s, side, cost);
        break;
      }
      case MARK_SEED_ONLY:
        queue_marking_seed(s, side, cost);
        break;
      case MARK_ONLY:
        set_side_mark(s, side, true);
        if (pair_marks.reachLimited()) trim_to_pair_reach(first, s);
        break;
      default:
        set_side_mark(s, side, false);
        break;
    }
    if (finite) used = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(used) + marking_segment_length(s), INT_MAX));
  }
  // A walk that was cut short reports more than the budget, 1001 for a budget of 1000, which tells
  // it apart from a chain that ended exactly there.
  if (stopped && !seeding.cost_capped && finite && used <= budget) used = budget + 1;
  return used;
}

// -- the seed queue --------------------------------------------------------------------------

void queue_marking_seed(shape_typ* shape, int side, int cost) {
  // The cost is the full one, base included. Duplicates are not looked for.
  seed_queue = new marking_seed{seed_queue, shape, 0, side, cost};
}

namespace {

int cost_add_allowance(int cost, int allowance) { return std::min(cost + allowance, 2048); }

struct layer_sizes {
  int32_t width, half_width, clearance;
};

// Seeds one entry again at smaller layer widths and clearances until a
// probe is made, then puts the layers back.
void retry_seed_shrunk(const marking_seed& e) {
  std::vector<layer_sizes> saved;
  // Index 0 is saved too, so that saved[z] belongs to layer z.
  for (int z = 0; z <= design_layer_count; ++z) {
    const layer_route_fields& r = layer_route(z);
    saved.push_back({r.wire_width, r.half_width, r.clearance});
  }
  const int before = maze.probe_count;
  // At most three rounds, with factors 1/3, 1/6 and 0.01 and extra costs of 83, 166 and 250. A
  // width of 100 becomes 33, 16 and then the floor of 2. The rounds end as soon as one makes a
  // probe.
  for (int d = 2, k = 1; d >= 0 && maze.probe_count == before; --d, ++k) {
    maze_marks.seed_shrink_factor = std::max(0.01, d / 6.0);
    // The layers no longer hold what the wire's rules made current.
    ++rule_answer_epoch;
    // Each round scales the saved sizes and not those of the round before, so the factors do not
    // multiply.
    for (int z = 0; z <= design_layer_count; ++z) {
      layer_route_fields& r = layer_route(z);
      r.wire_width = std::max<int32_t>(2, static_cast<int32_t>(maze_marks.seed_shrink_factor * saved[z].width));
      r.half_width = r.wire_width / 2;
      r.clearance = std::max<int32_t>(1, static_cast<int32_t>(maze_marks.seed_shrink_factor * saved[z].clearance));
    }
    rtrrt_seed_probes(e.shape, e.zero, e.side, cost_add_allowance(e.cost, k * 250 / 3));
  }
  for (int z = 0; z <= design_layer_count; ++z) {
    layer_route_fields& r = layer_route(z);
    r.wire_width = saved[z].width;
    r.half_width = saved[z].half_width;
    r.clearance = saved[z].clearance;
  }
  maze_marks.seed_shrink_factor = 0.0;
}

}  // namespace

void seed_deferred_probes() {
  // The seeds' probes reach the targets as the search's do, and most target
  // asks come from here; the marking that may rebuild a terminal's pads is
  // done before the first seed.
  const pad_copper_scope copper_kept;
  // Turns the newest-first list round so that seeds are probed in the order they were queued. A
  // seed queued while the probes run lands in the emptied seed_queue and waits for the next call.
  marking_seed* reversed = nullptr;
  while (seed_queue) {
    marking_seed* e = seed_queue;
    seed_queue = e->next;
    e->next = reversed;
    reversed = e;
  }
  const int saved_base = seeding.base_cost;
  const bool retry = get_ctrl_value("no_cross_mode") > 0 && !route_attempt.no_crossing;
  while (reversed) {
    marking_seed* e = reversed;
    reversed = e->next;
    // The entry's cost stands in as the base cost while its probes are made; the caller's value is
    // put back after the last seed.
    seeding.base_cost = e->cost;
    const int before = maze.probe_count;
    rtrrt_seed_probes(e->shape, e->zero, e->side, e->cost);
    // An unchanged probe count means that the seed produced nothing at the real widths and
    // clearances.
    if (retry && maze.probe_count == before) retry_seed_shrunk(*e);
    delete e;
  }
  seeding.base_cost = saved_base;
}

// A copy: the queue itself keeps its entries and its order.
std::vector<queued_seed> queued_marking_seeds() {
  std::vector<queued_seed> seeds;
  for (const marking_seed* e = seed_queue; e; e = e->next) seeds.push_back({e->shape, e->side, e->cost});
  std::reverse(seeds.begin(), seeds.end());
  return seeds;
}

void drop_unmarked_seeds() {
  // Holding the address of the link lets the head be removed like any other entry, and the order
  // of the others stays.
  marking_seed** link = &seed_queue;
  while (*link) {
    marking_seed* e = *link;
    if (!maze_marked(e->shape)) {
      *link = e->next;
      delete e;
    } else {
      link = &e->next;
    }
  }
}

// -- one side --------------------------------------------------------------------------------

void mark_touching_items(term_typ* term, int side) {
  // Items on the same island whose boxes touch the terminal are marked. The terminal meets its own
  // shapes, so it is among them unless it may not be routed. A wire that touches anywhere is
  // marked along its whole chain, with no length limit.
  if (!term || !term->net()) return;
  const int island = term->subnet;
  visit_terms(term->net(), nullptr, [&](term_typ* t) {
    if (!term_no_route(t) && t->subnet == island && chains_meet(t->shape, term)) mark_term_shapes(MARK_AND_SEED, t, side);
  });
  visit_wires(term->net(), nullptr, [&](wire_typ* w) {
    if (wire_is_live(w) && w->from && w->from->subnet == island && chains_meet(w->shape, term))
      mark_wire_shapes(MARK_AND_SEED, w->shape, side, 0, INT_MAX);
  });
}

namespace {

// Hidden fixed wires count as well; only deleted ones are left out.
int fixed_wire_links(const term_typ* t) {
  int n = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->fixed() && w->state() != WIRE_DELETED) ++n;
  }
  return n;
}

bool linked_to_shield_wire(const term_typ* t) {
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && is_shield_wire(w)) return true;
  }
  return false;
}

bool chain_has_mark(const shape_typ* chain) {
  for (const shape_typ* s = chain; s; s = s->next)
    if (maze_marked(s)) return true;
  return false;
}

// A partner via may end the pair connection: beside the partner path, of
// the chained order role, and within reach.
bool pair_via_candidate(term_typ* t) {
  if (!t->isVia() || term_pin_flag(t) || term_pin_class(t) || term_order_role(t) != 2) return false;
  // One wire off the partner path rules the via out.
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (!wire_on_partner_path(static_cast<const wire_typ*>(l->item))) return false;
  return within_pair_reach(t->x, t->y);
}

// A collected via is marked unless one of its wires meets it with an
// unmarked segment end.
bool via_meets_unmarked_end(const term_typ* via) {
  for (const link_typ* l = via->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    for (const shape_typ* s = w ? w->shape : nullptr; s; s = s->next)
      if (!maze_marked(s) && ((s->xpt == via->x && s->ypt == via->y) || (s->xsize == via->x && s->ysize == via->y)))
        return true;
  }
  return false;
}

}  // namespace

void mark_connection_side(net_typ* net, term_typ* side_term, int tjunction, int term_only, int side, int action,
                          link_typ* wires, bool pair_mode) {
  // Terminals of the island come first, then its wires if T-junctions are allowed, then in pair
  // mode the collected vias. The value 2 for tjunction or term_only forbids T-junctions.
  if (!side_term) return;
  // Neither value can then be 2, so pair mode always goes through the wires.
  if (pair_mode) tjunction = term_only = 1;
  const bool tjunctions = tjunction != 2 && term_only != 2;
  // An XYZ terminal held by exactly one fixed wire stands alone for its side; the rest of its
  // island is neither marked nor seeded.
  if (tjunctions && side_term->node() == XYZ && !pair_mode && fixed_wire_links(side_term) == 1) {
    mark_term_shapes(action, side_term, side);
    return;
  }
  // The troute completion goes on from a pad's exit pin: the straight run
  // the sweep laid from the pad to it stays, and a search seeded from the
  // pad or that run as well would leave the pin holding the run alone (a
  // stub the repair then takes back) and take another way out of the pad,
  // across the room the sweep kept for a neighbour's exit.
  if (!pair_mode && completion_leaves_from_pin(side_term)) {
    mark_term_shapes(action, side_term, side);
    return;
  }
  const int island = side_term->subnet;
  int counted = 0;
  std::vector<term_typ*> pair_vias;
  visit_terms(net, wires, [&](term_typ* t) {
    if (term_no_route(t) || t->subnet != island) return;
    if ((t->isVia() || t->node() == XYZ) && linked_to_shield_wire(t)) return;
    if (pair_mode) {
      // Vias are only collected here, because via_meets_unmarked_end needs the marks that the wire
      // pass sets.
      if (pair_via_candidate(t)) pair_vias.push_back(t);
      return;
    }
    if (!term_pin_class(t)) {
      if (t->node() == XYZ) {
        // Where T-junctions are forbidden, an XYZ point in the middle of a wire is no place to
        // connect; one at a wire end is.
        if ((tjunction == 2 || term_only == 2) && !is_wire_end_terminal(t, false)) return;
        if (term_order_role(t) == 1) update_xyz_term_shape(t);
      } else if (t->isVia() && t != side_term && tjunction == 2) {
        return;
      }
    }
    // Asked before marking, and it also records the refusal for the caller.
    if (fat_pin_blocks_target(t, true)) return;
    mark_term_shapes(action, t, side);
    // Counts the terminal even if none of its shapes could be marked, which keeps the fallback to
    // side_term from running.
    ++counted;
  });
  std::vector<wire_typ*> unreached;
  bool any_reached = false;
  if (tjunctions) {
    const bool fanout_only = route_controls.route_to_fanout_only;
    visit_wires(net, wires, [&](wire_typ* w) {
      if (!wire_is_live(w) || (w->attributes & wire_attr::kTermToTerm) || is_shield_wire(w)) return;
      if (!w->from || !w->to) return;
      int a = w->from->subnet, b = w->to->subnet;
      // An end without an island takes that of the other end: kNoIsland and 3 count as 3 and 3.
      // Two ends on different islands leave the wire out.
      if (a == kNoIsland) a = b;
      if (b == kNoIsland) b = a;
      if (a != island || b != island) return;
      // Stub wires take part only when routing to the trunk is on and their own rule, if they have
      // one, does not forbid T-junctions.
      if ((w->kind & wire_flags::kStub) &&
          !(route_to_trunk_on() && !(w->own_rule && w->own_rule->tjunction == 2)))
        return;
      if (fanout_only && is_fixed_fanout_wire(w)) return;
      if (pair_mode) {
        if (!wire_on_partner_path(w)) return;
        ++counted;
      }
      mark_wire_shapes(action, w->shape, side, 0, INT_MAX);
      // Unmarked partner wires are remembered only until the first one gets a mark; after that the
      // reach is known to hold something and the list is dropped.
      if (!pair_mode || any_reached) return;
      if (chain_has_mark(w->shape)) {
        any_reached = true;
        unreached.clear();
      } else {
        unreached.push_back(w);
      }
    });
  }
  // No partner wire had a mark within reach, so they are marked once more with the reach lifted.
  // Only reach1 and reach2 are put back, so other changes made to pair_marks in between remain.
  if (pair_mode && counted > 0 && !unreached.empty()) {
    const pair_marking_state saved = pair_marks;
    pair_marks.liftReach();
    for (wire_typ* w : unreached) mark_wire_shapes(action, w->shape, side, 0, INT_MAX);
    pair_marks.reach1 = saved.reach1;
    pair_marks.reach2 = saved.reach2;
  }
  // When nothing on the island qualified, the side terminal itself is marked, without the test of
  // fat_pin_blocks_target.
  if (counted == 0) mark_term_shapes(action, side_term, side);
  if (!pair_mode) return;
  bool via_marked = false;
  for (term_typ* via : pair_vias) {
    if (via_meets_unmarked_end(via)) continue;
    if (mark_term_shapes(action, via, side)) via_marked = true;
  }
  // Once a wanted via is marked, the partner path loses its marks so that the via is used instead
  // of the wires. Unmarking has to precede drop_unmarked_seeds, which recognises the wires' seeds
  // by their missing marks, and has to follow the via loop, which still reads those marks.
  if (via_marked && pair_marks.via_wanted) {
    for (link_typ* l = pair_marks.partner_path; l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item)) unmark_shape_chain(w->shape);
    drop_unmarked_seeds();
  }
}
