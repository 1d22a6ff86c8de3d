/*
 * Decides which sides of its block each floating pin may take and turns that choice into windows
 * and boxes along the block's edges. For each component, the pins of one name are gathered, their
 * constraints fitted, the sides facing the rest of the net found, and copies added or taken off
 * before the sides are shared out. The resulting spots stay on the pin records and in a table that
 * the global router reads through installed callbacks. That table is emptied at the start of a
 * run, so edge pointers from an earlier run must not be kept. The spacing and width queries
 * further down work from the same records and the block's pitch, and fall back to net and layer
 * rules for objects without a record.
 */
#include "ic/pinopt/pin_opt_sides.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <set>
#include <unordered_map>
#include <string>
#include <unordered_set>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_setup.h"
#include "database/term_create.h"
#include "place/commands/pin_nets.h"
#include "route/cleanup/bridge_wires.h"
#include "route/global/edge_pins.h"
#include "route/bus_power/layer_rule_values.h"
#include "route/cleanup/power_via_stacks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

namespace {

// Written over the whole set_mask once a pin has its spots. Any nonzero mask makes
// assign_component_pins pass the pin by, so a pin is given sides once until its mask is cleared.
constexpr uint32_t kProcessed = 0x100;
// Set on pins surplus to what their logical pin needs; logical_pin clears it again when it gathers
// the copies, so a pin taken off earlier can take part anew.
constexpr uint32_t kRemoved = 0x8000;
constexpr uint32_t kImageAssigned = 0x40000;
const char* const kSideWords[kSideCount] = {"all", "top", "bottom", "right", "left"};

// Sides 1 to 4 become bits 1, 2, 4 and 8, so right (3) is 4. Index 0 stands for all sides and has
// no bit: passing it would shift by -1, which is why the loops over sides start at 1.
uint8_t side_mask(int side) { return static_cast<uint8_t>(1u << (side - 1)); }

bool io_port_term(const term_typ* t) { return t->node() == METAL && (t->flags2 & term_flags2::kPort); }

bool net_is_selected(const net_typ* n) { return n && (n->flags & net_flags::kSelected) != 0; }

// The outline of a component: its own shapes, else its pins' shapes, else
// its origin.
box_typ component_box(const place_typ* c) {
  box_typ b;
  bool any = false;
  // The first box replaces b instead of being merged with it, so the value b starts with never
  // stretches the result.
  auto add = [&](const box_typ& s) {
    if (!any) b = s;
    else b.set(std::min(b.xlo, s.xlo), std::min(b.ylo, s.ylo), std::max(b.xhi, s.xhi), std::max(b.yhi, s.yhi));
    any = true;
  };
  for (const shape_typ* s = c->shapes; s; s = s->next) add(*s);
  if (!any)
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      for (const shape_typ* s = t->shape; s; s = s->next) add(*s);
  if (!any) b.setToPoint(c->x, c->y);
  return b;
}

// The block's outline from its four side records.
box_typ block_box(const PinAssignment& block, const place_typ* c) {
  box_typ b;
  bool any = false;
  for (int s = 1; s < kSideCount; ++s) {
    const std::vector<box_typ>* edges = block.sideEdges(s);
    if (!edges) continue;
    for (const box_typ& e : *edges) {
      if (!any) b = e;
      else b.set(std::min(b.xlo, e.xlo), std::min(b.ylo, e.ylo), std::max(b.xhi, e.xhi), std::max(b.yhi, e.yhi));
      any = true;
    }
  }
  // A block whose side records hold no edges is measured by its component instead, so the side
  // tests still have a box to work with.
  return any ? b : component_box(c);
}

// Which side of the box the other box lies strictly beyond while it
// overlaps the box along that side; 0 when none.
int side_beyond(const box_typ& box, const box_typ& other) {
  // Overlap includes touching, while lying beyond a side is strict. With a box of 0..100 both
  // ways, a shape at x 50..120, y 150..200 gives 1 (top); one at x 150..200, y 150..200 is
  // diagonal and gives 0, as does one that only touches the edge.
  const bool over_x = other.xlo <= box.xhi && other.xhi >= box.xlo;
  const bool over_y = other.ylo <= box.yhi && other.yhi >= box.ylo;
  if (other.ylo > box.yhi && over_x) return 1;
  if (other.yhi < box.ylo && over_x) return 2;
  if (other.xlo > box.xhi && over_y) return 3;
  if (other.xhi < box.xlo && over_y) return 4;
  return 0;
}

// The sides a point beyond the box faces, among the allowed ones.
uint8_t point_sides(const box_typ& box, int32_t x, int32_t y, uint8_t allowed) {
  // A diagonal point can face two sides. For a box of 0..100 both ways and all sides allowed,
  // (150, 120) gives 4 | 1 = 5, right and top; a point inside or on the outline gives 0.
  uint8_t hits = 0;
  if (x < box.xlo && (allowed & 8)) hits |= 8;
  else if (x > box.xhi && (allowed & 4)) hits |= 4;
  if (y < box.ylo && (allowed & 2)) hits |= 2;
  else if (y > box.yhi && (allowed & 1)) hits |= 1;
  return hits;
}

// The index of the first layer listed for the side, or 0 when there is none. 0 is outside the
// design's layers, so the width and spacing lookups answer 0 for it.
int first_row_layer(const PinOptPin& pin, int side) {
  const auto& row = pin.constraint->layers.rows[side];
  return row.empty() || !row.front() ? 0 : row.front()->index;
}

// The interval of a pin of width w moved inward so that its centre lies
// on the layer's wire grid along the side.
void snap_interval(const PinOptPin& pin, int32_t& low, int32_t& high, int side, int layer, bool snap) {
  // On the wire grid the pin's centre keeps to it; else its edges keep to
  // the layer's pitch.
  const int32_t w = snap ? pin.constraint->pinWidth(side, layer) : 0;
  // The low end is rounded up and the high end down, so the result stays inside the interval
  // given. On a grid of 10 from 0 with width 5, 10..57 becomes 18..52: centres 13 and 55 go to 20
  // and 50. When no grid line fits, the ends come out reversed, and pinopt_make_spots drops such a
  // box.
  low = pinopt_snap_along(low + (w + 1) / 2, layer, side, 1, snap, 0) - w / 2;
  high = pinopt_snap_along(high - w / 2, layer, side, -1, snap, 0) + w / 2;
}

// The block whose rules govern a pin: the design's own for an io port while io pins are assigned,
// else its component's. Null when neither exists; the spacing queries then answer 0.
PinAssignment* record_block(const PinOptPin& pin) {
  const term_typ* t = pin.terminal;
  if (!t) return nullptr;
  if (io_port_term(t) && current_pin_opt_options().assign_io) return current_pin_opt_options().design_assignment.get();
  const place_typ* c = t->component();
  return c ? component_pin_assignment(c) : nullptr;
}

int32_t net_clearance(const net_typ* net, int layer) { return lookup_layer_rule_value(net, layer, RULE_PIN, RULE_PIN); }

int32_t layer_width(int layer) { return layer >= 1 && layer <= design_layer_count ? layer_route(layer).min_width : 0; }
int32_t layer_spacing(int layer) { return layer >= 1 && layer <= design_layer_count ? layer_route(layer).clearance : 0; }

// Top and bottom run along x and take the x step, right and left the y step. The steps start at
// -1, so callers must test for a positive step before they divide by it or loop on it.
int32_t grid_step_along(int layer, int side) {
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  return side <= 2 ? gx : gy;
}

// The common part of the two edge-to-edge spacings: e the centre pitch, f
// and g the two widths, c the clearance, bus the bus offsets to take off.
int32_t spacing_from_pitch(PinAssignment& block, int side, int layer, int32_t f, int32_t g, int32_t c, bool snap,
                           int32_t bus) {
  // With pitch 100, widths 40 and 20 and clearance 30, the pitch is enough (30 + 30 <= 100) and
  // the edges are 70 apart. With pitch 50 it is not: off the grid the clearance 30 is the answer,
  // and on the grid the value is stepped up from the pitch.
  const int32_t e = block.pinPitch(side, layer, false, snap, true);
  if (e >= (f + g) / 2 + c) return e - (f + g) / 2;
  if (!(snap && block.snap_on_grid)) return c;
  const int32_t s = grid_step_along(layer, side);
  // Without a positive step the loop below could not reach the clearance and would not end.
  if (s < 1) return c;
  // The loop adds a step before it first tests. With pitch 50, g 20, no bus offset, step 20 and
  // clearance 30, it starts at 40 and gives 60.
  int32_t t = e - g / 2 - bus;
  do t += s;
  while (t < c);
  return t;
}

int32_t bus_offset_of(const PinOptPin& pin, int side, int layer, int32_t f, int32_t e) {
  return pin.busOffset(f, e, layer_width(layer), side, current_pin_opt_options().check_bus);
}

}  // namespace

namespace {

// The spots of the pins waiting for a place, as the global router reads
// them: one chain of pin edges per terminal.
std::unordered_map<const term_typ*, std::vector<pin_edge_typ>>& edge_table() {
  // One table for the whole program, keyed by the terminal's address. An entry outlives the call
  // that made it and goes only when pinopt_forget_pin_edges clears the table.
  static std::unordered_map<const term_typ*, std::vector<pin_edge_typ>> table;
  return table;
}

void note_pin_edges(const PinOptPin& pin) {
  std::vector<pin_edge_typ>& edges = edge_table()[pin.terminal];
  edges.clear();
  for (const PinOptSpot& spot : pin.spots) {
    pin_edge_typ e;
    e.layer = spot.layer;
    e.side = spot.side;
    e.xlo = spot.box.xlo, e.ylo = spot.box.ylo, e.xhi = spot.box.xhi, e.yhi = spot.box.yhi;
    edges.push_back(e);
  }
  // The chain is tied only after the last push_back, because a growing vector moves its elements
  // and would leave earlier next pointers dangling.
  for (size_t i = 0; i + 1 < edges.size(); ++i) edges[i].next = &edges[i + 1];
}

// A pin that waits for its place and has edges to go to.
const PinOptPin* waiting_pin(const term_typ* t) {
  // Three things must hold: the dirty flag that assign_sides sets, a floating constraint, and an
  // entry in the edge table. Once the flag is cleared, the router's callbacks treat the pin as an
  // ordinary one, even if its edges are still in the table.
  const PinOptPin* r = t && (t->flags2 & term_flags2::kDirty) ? term_pin_opt(t) : nullptr;
  if (!r || !r->constraint || !r->constraint->floating) return nullptr;
  return edge_table().count(t) ? r : nullptr;
}

bool edge_source_optimised(const term_typ* t) { return waiting_pin(t) != nullptr; }

// The pointer leads into the table's own vector; it is good until the pin's spots are noted again
// or the table is cleared. The count test in waiting_pin comes first, so the lookup here does not
// add an empty entry.
const pin_edge_typ* edge_source_edges(const term_typ* t) {
  if (!waiting_pin(t)) return nullptr;
  const std::vector<pin_edge_typ>& edges = edge_table()[t];
  return edges.empty() ? nullptr : &edges.front();
}

// 1 where the pin's window on the side leaves no room for it.
int edge_source_constraint(const term_typ* t, int32_t position, int side) {
  // Both ends of the window belong to it: for 100..400, positions 100 and 400 give 0 and 401 gives
  // 1. A pin that is not waiting, a side out of range or a side without a window gives 0, meaning
  // no objection.
  const PinOptPin* r = waiting_pin(t);
  if (!r || side < 1 || side >= kSideCount || !r->side_edges[side]) return 0;
  const auto& v = r->side_edges[side]->values;
  return position < v[0] || position > v[1] ? 1 : 0;
}

}  // namespace

// Every edge pointer handed to the router before this call dangles afterwards.
void pinopt_forget_pin_edges() { edge_table().clear(); }

// The callbacks look the table up when they are called, so they may be installed before or after
// the sides are assigned.
void install_pin_edge_source() {
  pin_edge_source.optimised = edge_source_optimised;
  pin_edge_source.edges_of = edge_source_edges;
  pin_edge_source.constraint_at = edge_source_constraint;
}

namespace {

// Rounds to offset plus a multiple of step: up for a positive mode, down for a negative one, to
// the nearest for 0, with halves going up. For v 37, step 10 and offset 5, these give 45, 35 and
// 35. The step must not be zero; pinopt_snap_along checks that before it calls.
int64_t snap_multiple(int64_t v, int64_t step, int64_t offset, int mode) {
  const double k = static_cast<double>(v - offset) / static_cast<double>(step);
  const double r = mode > 0 ? std::ceil(k) : mode < 0 ? std::floor(k) : std::floor(k + 0.5);
  return offset + static_cast<int64_t>(r) * step;
}

}  // namespace

// Two ways of snapping. On the wire grid, v itself goes to a grid line and w is ignored. Off it,
// the lower edge of an object of width w centred at v goes to the layer's manufacturing pitch:
// with v 52, w 10, pitch 5 and mode 0, the edge 47 goes to 45 and the result is 50. A layer
// without a grid or pitch leaves v as it is.
int32_t pinopt_snap_along(int32_t v, int layer, int side, int mode, bool snap, int32_t w) {
  if (snap) {
    const int32_t step = grid_step_along(layer, side);
    int32_t gx = -1, gy = -1, ox = 0, oy = 0;
    get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
    return step <= 0 ? v : static_cast<int32_t>(snap_multiple(v, step, side <= 2 ? ox : oy, mode));
  }
  const int32_t p = layer_mfg_pitch(layer);
  if (p <= 0) return v;
  return static_cast<int32_t>(snap_multiple(static_cast<int64_t>(v) - w / 2, p, 0, mode) + w / 2);
}

// With a positive limit the count stops one past it, so a limit of 1 answers whether a net has
// more than one pin without walking a large net. A limit of 0 counts all of them, and a null net
// has 0.
int net_pin_count(const net_typ* net, int limit) {
  int n = 0;
  if (!net) return 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (++n > limit && limit > 0) break;
  return n;
}

// The scope bits are tried in the order 4, 2, 1 and the first one set decides: the pin selected,
// its net selected, or both the component and the pin selected. With none set, each pin that gets
// this far passes. Unlike is_pin_opt_candidate, a pin without a net is not turned away here for
// that alone.
bool passes_round_filter(const term_typ* t) {
  const pin_opt_options& o = current_pin_opt_options();
  if (!t->isPinOrSmd() && !(o.assign_io && io_port_term(t))) return false;
  const net_typ* n = t->net();
  if (n && (n->flags & net_flags::kSkip)) return false;
  if (o.scope & 4) return t->isSelected();
  if (o.scope & 2) return net_is_selected(n);
  if (!(o.scope & 1)) return true;
  const place_typ* c = t->component();
  return c && c->isSelected() && t->isSelected();
}

// An io port's record is shown only while io pins are being assigned. The width and spacing
// queries take null as the sign to use plain layer or net rules.
PinOptPin* pinopt_terminal_record(const term_typ* t) {
  if (!t || !(t->isPinOrSmd() || (current_pin_opt_options().assign_io && io_port_term(t)))) return nullptr;
  return term_pin_opt(t);
}

// Finds the sides of the block that face the rest of the pin's net, stores them in side_hits and
// returns how many there are. The count settles how many copies the logical pin wants; the mask
// steers which sides are shared out first and which spots come first.
int pinopt_side_hits(PinOptPin& pin, const PinAssignment& block, bool fast) {
  term_typ* self = pin.terminal;
  const place_typ* own = self->component();
  const net_typ* net = self->net();
  const box_typ box = block_box(block, own);
  const uint8_t allowed = pin.constraint->allowed_sides;
  uint8_t hits = 0;
  auto component_term = [](const term_typ* t) { return (t->isPinOrSmd() || t->isVia()) && t->component(); };
  if (!fast) {
    // Ends early once all four bits are set, since further terminals cannot add anything.
    for (const term_typ* t = net ? net->first_term : nullptr; t && hits != kAllSidesMask; t = t->pterm) {
      if (t == self) continue;
      bool has_position = false;
      int32_t x = 0, y = 0;
      if (component_term(t)) {
        // Other pins of the same component lie in this block and say nothing about the direction
        // of the net.
        if (t->component() == own) continue;
        const box_typ other = component_box(t->component());
        // A component squarely beyond one side counts for that side. A diagonal or overlapping one
        // has no such side, so its centre is used, and that can face two sides at once.
        if (const int s = side_beyond(box, other)) hits |= side_mask(s);
        else x = (other.xlo + other.xhi) / 2, y = (other.ylo + other.yhi) / 2, has_position = true;
      } else {
        // A terminal that is not a component's is tested shape by shape, and its own point is
        // tested as well, whether or not a shape hit.
        for (const shape_typ* s = t->shape; s; s = s->next)
          if (const int side = side_beyond(box, *s)) hits |= side_mask(side);
        x = t->x, y = t->y, has_position = true;
      }
      if (has_position) hits |= point_sides(box, x, y, allowed);
    }
  } else {
    // Components strictly beyond a side count first; pins by their
    // component's centre and other shapes only while too few sides are hit.
    std::unordered_set<const term_typ*> marked{self};
    for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
      if (marked.count(t) || !component_term(t)) continue;
      if (const int s = side_beyond(box, component_box(t->component()))) {
        hits |= side_mask(s);
        marked.insert(t);
      }
    }
    // The later passes run only while fewer sides are hit than the pin may have copies, because
    // assign_sides caps the wanted number at max_pins unless min_pins is higher.
    const int max_pins = pin.constraint->max_pins;
    if (std::popcount(hits) < max_pins)
      for (const term_typ* t : marked) {
        if (t == self || !t->component() || t->component() == own) continue;
        const box_typ other = component_box(t->component());
        hits |= point_sides(box, (other.xlo + other.xhi) / 2, (other.ylo + other.yhi) / 2, allowed);
      }
    if (std::popcount(hits) < max_pins)
      for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
        if (marked.count(t)) continue;
        for (const shape_typ* s = t->shape; s; s = s->next)
          if (const int side = side_beyond(box, *s)) hits |= side_mask(side);
      }
  }
  pin.side_hits = hits;
  return std::popcount(hits);
}

// Shares the sides among the copies in three passes: required sides, allowed sides that face the
// net, then the other allowed sides. A copy may end with several sides, and each chosen side gives
// it spots to choose from. The lead's constraint and side hits speak for all copies, and
// chosen_sides must be empty on entry because the later passes only add bits.
bool pinopt_distribute_sides(std::vector<PinOptPin*>& pins, const PinOptPin& lead, bool fast) {
  const size_t size = pins.size();
  const PinConstraint& c = *lead.constraint;
  int remaining = static_cast<int>(size), given = 0;
  uint8_t taken = 0;
  size_t cursor = 0;
  // A copy that holds a required side is bound to it and gets no alternatives.
  auto free_of_must = [&](size_t i) { return (pins[i]->chosen_sides & c.must_sides) == 0; };
  // Each required side takes one copy, in side order, and is fixed at once. When the copies run
  // out, the required sides left over find no taker here.
  for (int s = 1; s < kSideCount; ++s) {
    const uint8_t m = side_mask(s);
    if (!(c.must_sides & m) || cursor >= size) continue;
    PinOptPin* p = pins[cursor++];
    p->chosen_sides = m;
    p->assigned_side = m;
    p->side_assigned = true;
    taken |= m;
    --remaining, ++given;
  }
  if (cursor < size) {
    bool counting = true, wrapped = false;
    for (int s = 1; s < kSideCount; ++s) {
      const uint8_t m = side_mask(s);
      if ((taken & m) || !(c.allowed_sides & m) || !(lead.side_hits & m)) continue;
      // When each copy has had its turn, the rest of the facing sides go round again as
      // alternatives and are not counted. Two copies, no required side and hits on top, bottom and
      // right: the first gets top, the second bottom, then the first gets right too, making 5 and
      // 2.
      if (cursor >= size) cursor = 0, counting = false, wrapped = true;
      size_t i = cursor;
      while (i < size && !free_of_must(i)) ++i;
      if (i >= size) {
        cursor = size;
        continue;
      }
      pins[i]->chosen_sides |= m;
      taken |= m;
      cursor = i + 1;
      if (counting) --remaining, ++given;
    }
    // Puts the cursor past the end, so the last pass starts from the first copy again.
    if (wrapped) cursor = size;
  }
  for (int s = 1; s < kSideCount; ++s) {
    const uint8_t m = side_mask(s);
    if ((taken & m) || !(c.allowed_sides & m)) continue;
    size_t start = cursor < size ? cursor : 0;
    // In the fast mode a leftover side goes to the copy with the fewest sides so far. In the
    // example of copies holding 5 and 2, left goes to the second, giving 5 and 10; otherwise it
    // goes to the first, giving 13 and 2. The start value 5 is above any possible count of sides.
    if (fast) {
      start = 0;
      int fewest = 5;
      for (size_t i = 0; i < size; ++i) {
        const int n = std::popcount(pins[i]->chosen_sides);
        if (n < 4 && n < fewest) fewest = n, start = i;
      }
    }
    size_t i = start;
    while (i < size && !free_of_must(i)) ++i;
    if (i >= size) {
      cursor = size;
      continue;
    }
    pins[i]->chosen_sides |= m;
    taken |= m;
    cursor = i + 1;
    if (remaining > 0) --remaining, ++given;
  }
  // Succeeds only when every copy was counted with a side and the number counted reaches the
  // constraint's minimum.
  return remaining <= 0 && given >= c.min_pins;
}

// Writes, for each chosen side, the stretch the pin may use. From each end the larger of the
// corner distance and the constraint's offset is kept: a side 0..1000 with corner 50 and offsets
// 200 and 20 gives 200..950. Returns 1 when a side has no extent or nothing is left; windows of
// sides already done stay written.
int pinopt_set_windows(PinOptPin& pin, PinAssignment& block) {
  for (int s = 1; s < kSideCount; ++s) {
    if (!(pin.chosen_sides & side_mask(s))) continue;
    const int32_t corner = block.pinPitch(s, first_row_layer(pin, s), true, false, false);
    int32_t start = 0, end = 0;
    if (!block.sideExtent(s, &start, &end)) return 1;
    const auto& range = pin.constraint->side_ranges[s];
    const int32_t low = start + std::max(corner, range ? range->start_offset : 0);
    const int32_t high = end - std::max(corner, range ? range->end_offset : 0);
    if (high - low <= 0) return 1;
    PinSideEdge* record = pin.sideEdgeRecord(s);
    record->values = {low, high, 0, 0};
  }
  return 0;
}

void pinopt_fit_layers_and_sizes(PinOptPin& pin, const shape_typ* shape, const PinAssignment& design,
                                 const PinAssignment& block) {
  // This reference stays on the constraint as it was found, even after the pin is given a copy
  // below; the writes go through own.
  PinConstraint& c = *pin.constraint;
  side_values widths = c.pin_widths, thickness = c.pin_thickness;
  int pin_layer = 1;
  bool filled = false;
  if (shape) {
    pin_layer = shape->zlo;
    const int32_t big = std::max(shape->xhi - shape->xlo, shape->yhi - shape->ylo);
    const int32_t small = std::min(shape->xhi - shape->xlo, shape->yhi - shape->ylo);
    // A side's own value wins, then the value for all sides, then the shape's longer edge as width
    // and shorter edge as thickness, but only if larger than the layer's minimum. A 40 by 20 shape
    // on a layer with minimum 25 gives width 40 and thickness 0.
    for (int s = 1; s < kSideCount; ++s) {
      if (widths[s] <= 0) widths[s] = widths[0] > 0 ? widths[0] : (big > layer_width(pin_layer) ? big : 0);
      if (thickness[s] <= 0)
        thickness[s] = thickness[0] > 0 ? thickness[0] : (small > layer_width(pin_layer) ? small : 0);
    }
    filled = true;
  } else {
    // Without a shape, the first signal layer of the design stands in where no layer table names
    // one for the side.
    for (int n = 1; n <= design_layer_count; ++n)
      if (const layer_typ* l = layer_record(n); l && (l->kind_flags & layer_kind_bits::kSignal)) {
        pin_layer = n;
        break;
      }
  }
  PinLayerTable rows;
  // The first non-empty row wins, from the pin's constraint, then the block, then the design; only
  // then does the single pin layer fill the row.
  for (int s = 1; s < kSideCount; ++s) {
    const std::vector<layer_typ*>* from = nullptr;
    for (const PinLayerTable* t : std::initializer_list<const PinLayerTable*>{&c.layers, &block.layers, &design.layers})
      if (!t->rows[s].empty()) {
        from = &t->rows[s];
        break;
      }
    if (from) rows.rows[s] = *from;
    else if (layer_typ* l = layer_record(pin_layer)) rows.rows[s] = {l};
    if (rows.rows[s] != c.layers.rows[s]) filled = true;
  }
  // Other pins may point at a shared constraint, so the pin gets its own copy before fitted values
  // are written. Without this, one pin's shape would set the sizes of the rest.
  if (filled && c.shared) {
    pin.constraint = new PinConstraint(c);
  }
  PinConstraint& own = *pin.constraint;
  // With a shape, the values for all sides have been spread over the four sides, so the common
  // entry is cleared; without one, the common layer row is kept.
  if (shape) {
    widths[0] = thickness[0] = 0;
    rows.rows[0].clear();
  } else {
    rows.rows[0] = own.layers.rows[0];
  }
  own.pin_widths = widths;
  own.pin_thickness = thickness;
  own.layers = rows;
  // A bus takes the width of its bits at the pitch the layer allows.
  if (own.bus && (*own.bus)[0] > 1) {
    // With 4 bits of width 20, pitch 30, spacing 15 and 10 extra at each end, the pitch must reach
    // 35. On a grid step of 10 it goes to 40 and the pin is 20 + 3 * 40 + 2 * 10 = 160 wide; off
    // the grid it is 35, giving 145.
    const int32_t bits = (*own.bus)[0];
    PinAssignment& rules = const_cast<PinAssignment&>(block);
    for (int s = 1; s < kSideCount; ++s) {
      const int layer = first_row_layer(pin, s);
      if (layer < 1) continue;
      const int32_t g = std::max(own.bit_widths ? (*own.bit_widths)[s] : 0, layer_width(layer));
      int32_t l = rules.pinPitch(s, layer, false, true, true);
      const int32_t need = g + layer_spacing(layer);
      if (l < need) {
        const int32_t step = grid_step_along(layer, s);
        if (block.snap_on_grid && step > 0)
          while (l < need) l += step;
        else
          l = need;
      }
      own.pin_widths[s] = g + l * (bits - 1) + 2 * (*own.bus)[s];
    }
  }
}

namespace {

// A pin without a shape (a copy made for more sides) gets a square of its
// width on the side, on the layer, around its place.
void make_pin_shape(PinOptPin& pin, int side, int layer, bool zone) {
  // The width is at least 1, so the box is not empty, and the odd unit goes to the high side:
  // width 5 spans -2 to +3 around the pin's place. The shape goes into the zones last, when its
  // box, layer and owner are set.
  term_typ* t = pin.terminal;
  const int32_t w = std::max(pin.constraint->pinWidth(side, layer), 1);
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->set(t->x - w / 2, t->y - w / 2, t->x + (w - w / 2), t->y + (w - w / 2));
  s->setCentreFromBox();
  s->setXYsize(w, w);
  s->setLayer(layer);
  s->setOwner(t, OBJ_TERM);
  t->shape = s;
  t->zlo = t->zhi = static_cast<uint8_t>(layer);
  if (zone) zone_add_shape(s);
}

}  // namespace

// Turns the chosen sides into boxes, one for each layer and edge of a side, that show where the
// pin may go. It reads the windows and side_hits, so pinopt_set_windows and the side hits must
// come first. The old spots are dropped, and a pin may end with none if nothing fits.
void pinopt_make_spots(PinOptPin& pin, PinAssignment& block) {
  pin_opt_options& o = current_pin_opt_options();
  term_typ* t = pin.terminal;
  // The pin's old shape must not stay in the zones while it waits for a place; release_waiting_pin
  // puts it back if a later run starts the pin over.
  if (t->shape && t->shape->zoned()) unzone_shape(t->shape);
  pin.spots.clear();
  // The first pass takes the chosen sides that face the net, the second the others. The first spot
  // in the list sets the pin's point below, so this order draws the pin towards its net.
  for (int pass = 0; pass < 2; ++pass)
    for (int j = 1; j < kSideCount; ++j) {
      const uint8_t m = side_mask(j);
      if (!(pin.chosen_sides & m) || ((pin.side_hits & m) != 0) != (pass == 0)) continue;
      const PinSideEdge* window = pin.side_edges[j] ? &*pin.side_edges[j] : nullptr;
      for (const layer_typ* l : pin.constraint->layers.rows[j]) {
        const int layer = l->index;
        // Only the first side and layer reached make a shape; after that the terminal has one and
        // the test fails.
        if (!t->shape && !o.make_edge_pin) make_pin_shape(pin, j, layer, o.zone_pin);
        const int32_t th = pin.constraint->pinThickness(j, layer);
        const int32_t across = block.acrossOffset(layer, j, th);
        const int32_t corner = block.pinPitch(j, layer, true, false, false);
        const std::vector<box_typ>* edges = block.sideEdges(j);
        if (!edges) continue;
        for (const box_typ& e : *edges) {
          const bool horizontal = j <= 2;
          // The edge is shortened by this layer's corner distance and then cut to the window. The
          // window was worked out from the first layer over the whole side, so another layer or a
          // shorter edge can need a tighter limit.
          int32_t low = (horizontal ? e.xlo : e.ylo) + corner, high = (horizontal ? e.xhi : e.yhi) - corner;
          if (window) low = std::max(low, window->values[0]), high = std::min(high, window->values[1]);
          snap_interval(pin, low, high, j, layer, block.snap_on_grid);
          const int32_t centre = block.edgePosition(e, layer, j, across, th, &pin, o.wrong_way_grid);
          PinOptSpot spot;
          spot.layer = layer;
          spot.side = j;
          if (horizontal) spot.box.set(low, centre - th / 2, high, centre + (th + 1) / 2);
          else spot.box.set(centre - th / 2, low, centre + (th + 1) / 2, high);
          // An edge too short for the pin, or outside its window, comes out reversed and gives no
          // spot.
          if (spot.box.xhi < spot.box.xlo || spot.box.yhi < spot.box.ylo) continue;
          pin.addSpot(spot);
          o.widest_pin = std::max(o.widest_pin, pin.constraint->pinWidth(j, layer));
        }
      }
    }
  // Until the pin is placed, its point stands at the middle of the first spot, so distances to it
  // are measured from a likely place. Without spots it stays where it was.
  if (!pin.spots.empty() && !o.keep_pin_point) {
    const box_typ& b = pin.spots.front().box;
    t->x = b.xlo + (b.xhi - b.xlo) / 2;
    t->y = b.ylo + (b.yhi - b.ylo) / 2;
  }
}

// Recognises the joins that make_strong_join marks between copies of one pin: live, unrouted,
// fixed and of the strong type. A null wire is not one.
bool pinopt_is_pin_copy_join(const wire_typ* w) {
  return w && w->state() != WIRE_DELETED && w->fixed() && (w->attributes & wire_attr::kFix) &&
         w->joinType() == JOIN_STRONG && w->isUnrouted();
}

// Takes pins off their nets and returns whether any went. The pins are collected first and removed
// in one call, after their joins are released. With onlyLargeNets, a net of fewer than three pins
// is left whole, since a two-pin net would lose its connection.
bool remove_pins_from_nets(const std::vector<term_typ*>& pins, bool onlyLargeNets) {
  std::vector<term_typ*> removal;
  std::vector<net_typ*> traced;
  for (term_typ* t : pins) {
    // The mark is set before the net is looked at, so pins without a net or left on a small one
    // are also passed over by assign_component_pins.
    if (PinOptPin* r = term_pin_opt(t)) r->set_mask |= kRemoved;
    if (t->isSelected()) set_term_selection(SELECT_OFF, t, false);
    net_typ* n = t->net();
    if (!n || (onlyLargeNets && net_pin_count(n, 0) < 3)) continue;
    if (log_level > 2) {
      if (std::find(traced.begin(), traced.end(), n) == traced.end()) {
        traced.push_back(n);
        out_printf("### PinOptBefore: net %s: %d pins\n", n->name, net_pin_count(n, 0));
      }
      out_printf("### PinOptMinus: net %s\n", n->name);
    }
    // The fixed joins to its copies go with it.
    for (link_typ* l = t->plinks; l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); pinopt_is_pin_copy_join(w)) {
        // The join loses its fixed marks before the pin leaves the net, so it no longer counts as
        // a tie between copies.
        w->setProtectedMark(false);
        w->attributes &= static_cast<uint16_t>(~wire_attr::kFix);
        w->setJoinType(JOIN_NONE);
      }
    removal.push_back(t);
    if (t->shape && t->shape->zoned()) unzone_shape(t->shape);
    n->flags |= net_flags::kChanged;
  }
  if (removal.empty()) return false;
  remove_pins_from_net(removal, true, false);
  current_pin_opt_options().nets_changed = true;
  if (log_level > 2)
    for (const net_typ* n : traced) out_printf("### PinOptAfter: net %s: %d pins\n", n->name, net_pin_count(n, 0));
  return true;
}

namespace {

// The copies of one logical pin: the lead and the run of pins after it of
// the same name, those on a net first.
std::vector<PinOptPin*> logical_pin(term_typ* lead, const PinAssignment& design, const PinAssignment& block) {
  // Copies are known only by standing next to each other in the component's list under the same
  // name; the first different name ends the run. Pins on a net go first, so when assign_sides cuts
  // surplus copies from the end, those without a net go before connected ones.
  std::vector<PinOptPin*> with_net, without;
  const PinOptPin* first = term_pin_opt(lead);
  for (term_typ* t = lead; t; t = t->next_in_list) {
    PinOptPin* r = term_pin_opt(t);
    if (t != lead && (!r || !t->pname || !lead->pname || std::string(t->pname) != lead->pname)) break;
    pinopt_fit_layers_and_sizes(*r, t->shape, design, block);
    if (!r->constraint->shared) r->constraint->pin_type = first->constraint->pin_type;
    // pinopt_distribute_sides adds bits to what it finds, so sides from an earlier run would
    // otherwise survive.
    r->chosen_sides = 0;
    r->set_mask &= ~kRemoved;
    (t->net() ? with_net : without).push_back(r);
  }
  with_net.insert(with_net.end(), without.begin(), without.end());
  const bool selected = std::any_of(with_net.begin(), with_net.end(), [](const PinOptPin* p) {
    return p->terminal->isSelected();
  });
  // If one copy is selected, all are, so a run limited to the selection does not split a logical
  // pin.
  if (selected)
    for (PinOptPin* p : with_net)
      if (!p->terminal->isSelected()) set_term_selection(SELECT_ON, p->terminal, false);
  return with_net;
}

// Copies of the lead pin for a logical pin that wants more physical pins
// than it has: each a new image pin of the same name in the block's image,
// on a padstack of its own named after the pin (empty until the pin is
// placed and written back), and a new component pin at the lead's place
// right after it, with its own copy of the lead's record.  The new pins
// join the end of the list.
void add_physical_pins(std::vector<PinOptPin*>& pins, int missing) {
  pin_opt_options& o = current_pin_opt_options();
  // This refers to the record itself and not to the vector's slot, so it stays good while pins
  // grows below.
  PinOptPin& lead = *pins.front();
  term_typ* p = lead.terminal;
  place_typ* c = p->component();
  image_typ* image = c ? c->pimage : nullptr;
  if (!image || missing <= 0) return;
  PinAssignment* image_rule = image_pin_assignment(image);
  padstack_typ* kept = current_padstack();
  // The chain head and the current padstack are global state that making pins works through; both
  // are put back at the end, also when a pin could not be made.
  term_typ* saved_chain = pin_chain_head();
  std::vector<term_typ*> image_pins;
  for (int i = 0; i < missing; ++i) {
    pinopt_own_padstack(p->pname);
    set_pin_chain_head(nullptr);
    term_typ* last = nullptr;
    term_typ* ip = new_image_pin(image, p->pname, 0, 0, p->zlo, p->zhi, 0.0, &last);
    set_pin_chain_head(nullptr);
    if (!ip) break;
    ++image->pin_count;
    const PinOptPin fresh(ip->pname, ip, image_rule ? image_rule->default_constraint.get() : nullptr, false);
    term_pin_opt_set(ip, &fresh);
    image_pins.push_back(ip);
  }
  // The new image pins go in front of the image's pins, in the order made.
  for (auto it = image_pins.rbegin(); it != image_pins.rend(); ++it) {
    (*it)->next_in_list = image->pins;
    // Walking the new pins backwards while pushing each to the front leaves them in the order they
    // were made.
    image->pins = *it;
  }
  term_typ* after = p;
  for (term_typ* ip : image_pins) {
    set_current_padstack(ip->p_pads);
    set_pin_chain_head(nullptr);
    term_typ* last = nullptr;
    term_typ* t = new_component_pin(p->pname, p->x, p->y, p->zlo, p->zhi, 0.0, c, &last);
    set_pin_chain_head(nullptr);
    if (!t) break;
    t->setImagePin(ip);
    // Each new pin is put right behind the last, starting at the lead. They have to stand in the
    // lead's run of equal names, or logical_pin would not find them as copies next time.
    t->next_in_list = after->next_in_list;
    after->next_in_list = t;
    after = t;
    PinOptPin* r = term_pin_opt_set(t, &lead);
    r->copyFrom(lead, true);
    r->chosen_sides = 0;
    if (p->isSelected()) set_term_selection(SELECT_ON, t, false);
    // A new copy is not put on a net here; make_strong_join adds it to the lead's net once the
    // sides are shared out.
    pins.push_back(r);
  }
  set_current_padstack(kept);
  set_pin_chain_head(saved_chain);
  if (net_typ* n = p->net()) {
    n->flags |= net_flags::kChanged;
    o.nets_changed = true;
  }
}

// The copies of one logical pin tied together by fixed joins: each copy
// that no live wire joins to another copy yet is joined to the lead (the
// lead to the first other copy), and the copies without a net go on the
// lead's net first.
void make_strong_join(const std::vector<PinOptPin*>& pins) {
  // Needs at least two pins and a lead with a net, which assign_sides checks before calling.
  // Copies without a net are added first, because a join is made only between pins of the same
  // net.
  term_typ* lead = pins.front()->terminal;
  net_typ* net = lead->net();
  std::vector<term_typ*> netless;
  for (const PinOptPin* r : pins)
    if (!r->terminal->net()) netless.push_back(r->terminal);
  if (!netless.empty()) add_pin_to_net(netless, net, true, false);
  auto is_copy = [&](const term_typ* t) {
    return std::any_of(pins.begin(), pins.end(), [&](const PinOptPin* r) { return r->terminal == t; });
  };
  for (const PinOptPin* r : pins) {
    term_typ* s = r->terminal;
    if (s->net() != net) continue;
    // A connection the net already has between two copies is the join.
    wire_typ* w = nullptr;
    // Looking for a live unrouted wire to another copy first keeps a repeated call from adding a
    // second join beside it.
    for (link_typ* l = s->plinks; l && !w; l = l->next) {
      auto* c = static_cast<wire_typ*>(l->item);
      if (c && c->state() != WIRE_DELETED && c->isUnrouted() && c->otherEnd(s) != s && is_copy(c->otherEnd(s))) w = c;
    }
    term_typ* to = s != lead ? lead : pins[1]->terminal;
    if (!w && to->net() == net) w = plc_add_bridge(to, s, JOIN_STRONG);
    if (!w) continue;
    w->setJoinType(JOIN_STRONG);
    w->setProtectedMark(true);
    w->attributes |= wire_attr::kFix;
    if ((net->flags & net_flags::kSelected) || s->isSelected() || to->isSelected()) w->setSelectedMark(true);
  }
  net->flags |= net_flags::kChanged;
  current_pin_opt_options().nets_changed = true;
}

const char* side_name_of(const char* n) { return n ? n : ""; }

// Carries one logical pin from its constraint to its spots: gather the copies, count the facing
// sides, match the number of copies, share the sides, then set windows and spots for each copy.
// Returns 1 after a message when the sides or a window do not work out; changes already made to
// the copies stay.
int assign_sides(PinAssignment& design, PinAssignment& block, term_typ* lead) {
  const bool fast = current_pin_opt_options().mode == 4;
  std::vector<PinOptPin*> pins = logical_pin(lead, design, block);
  PinOptPin& p = *pins.front();
  const int hits = pinopt_side_hits(p, block, fast);
  // Three sides hit with max_pins 2 gives 2 copies; no side hit with min_pins 1 still gives 1. The
  // minimum is applied last, so it wins over the maximum.
  const int wanted = std::max(std::min(hits, p.constraint->max_pins), p.constraint->min_pins);
  if (static_cast<int>(pins.size()) < wanted) {
    add_physical_pins(pins, wanted - static_cast<int>(pins.size()));
  } else if (static_cast<int>(pins.size()) > wanted) {
    std::vector<term_typ*> rest;
    for (size_t i = static_cast<size_t>(wanted); i < pins.size(); ++i) rest.push_back(pins[i]->terminal);
    pins.resize(static_cast<size_t>(wanted));
    remove_pins_from_nets(rest, false);
  }
  if (!pinopt_distribute_sides(pins, p, fast)) {
    emit_message("notEnoughSide", side_name_of(lead->pname), side_name_of(block.name), std::to_string(pins.size()).c_str());
    return 1;
  }
  const bool trace = view_engr && log_level > 2 && pins.size() > 1;
  if (trace)
    out_printf("## Pin Optimization: Component '%s', pin '%s': %d pins.\n", side_name_of(block.name), side_name_of(lead->pname),
               static_cast<int>(pins.size()));
  for (PinOptPin* r : pins) {
    if (!r->name) r->name = r->terminal->pname;
    if (pinopt_set_windows(*r, block) != 0) {
      emit_message("inValidPinEdgeRange", side_name_of(r->terminal->pname), side_name_of(block.name));
      return 1;
    }
    if (trace) {
      out_printf("##\t\t\tSide:");
      for (int s = 1; s < kSideCount; ++s)
        if (r->chosen_sides & side_mask(s)) out_printf(" %s", kSideWords[s]);
      out_printf("\n");
    }
    // The copies share the lead's hits, and this must precede pinopt_make_spots, which orders the
    // spots by them.
    r->side_hits = p.side_hits;
    pinopt_make_spots(*r, block);
    note_pin_edges(*r);
    r->set_mask = kProcessed;
    // The dirty flag marks the pin as waiting for its place, for the router's callbacks and for
    // the check in assign_component_pins. A pin without a shape does not get it.
    if (r->terminal->shape) r->terminal->setDirty(true);
  }
  if (pins.size() > 1 && lead->net()) make_strong_join(pins);
  return 0;
}

int assign_component_pins(PinAssignment& design, PinAssignment& block, place_typ* c, int& counter) {
  const pin_opt_options& o = current_pin_opt_options();
  if (!c->pimage) {
    if (view_engr && (c->pins || c->shapes)) out_printf("## returning NULL from place_typ::image()\n");
    return 0;
  }
  // assign_sides may insert copies right behind t, and the walk then meets them. They are passed
  // over because their dirty flag or nonzero set_mask shows they were handled with their lead.
  for (term_typ* t = c->pins; t; t = t->next_in_list) {
    const PinOptPin* seen = term_pin_opt(t);
    if ((t->flags2 & term_flags2::kDirty) || (seen && (seen->set_mask & kRemoved)) || !is_pin_opt_candidate(t))
      continue;
    const bool filter = passes_round_filter(t);
    const net_typ* n = t->net();
    // A pin alone on its net has nothing to face, so it takes part only when the scope asks for
    // selected nets and it passes the filter.
    const bool takes_part =
        n ? (net_pin_count(n, 1) > 1 || ((o.scope & 2) && filter)) : ((o.scope & 1) && filter);
    if (!takes_part) continue;
    PinOptPin* r = term_pin_opt(t);
    if (!r) return 1;
    if (!r->constraint || !r->constraint->floating || r->set_mask != 0 || !r->isOptimised(block.skip_supply)) continue;
    if (!r->name) r->name = t->pname;
    if (assign_sides(design, block, t) != 0) return 1;
    // The counter goes up once for each logical pin, not for each copy, and only for those within
    // the filter.
    if (filter) {
      if (++counter % 1000 == 0) emit_message("pinOptProcCount", std::to_string(counter).c_str());
      // The image takes this run's places at the write-back again.
      if (PinAssignment* image_rule = image_pin_assignment(c->pimage)) {
        image_rule->set_mask &= ~kImageAssigned;
        image_rule->written_back = false;
      }
    }
  }
  return 0;
}

}  // namespace

// Handles one logical pin outside the full run and returns by how much its component's pin list
// grew: 12 pins before and 14 after gives 2. -1 reports a failure.
int pinopt_prepare_pin(PinAssignment& design, PinAssignment& block, term_typ* lead) {
  int before = 0;
  for (term_typ* t = lead->component() ? lead->component()->pins : nullptr; t; t = t->next_in_list) ++before;
  if (assign_sides(design, block, lead) != 0) return -1;
  int after = 0;
  for (term_typ* t = lead->component() ? lead->component()->pins : nullptr; t; t = t->next_in_list) ++after;
  return after - before;
}

// Gives sides to the pins of each block that has them. The first failure ends the run with 1, and
// components already done keep their sides.
int assign_pin_sides(PinAssignment& design) {
  pin_opt_options& o = current_pin_opt_options();
  // Stand-in until the io ports keep whether "assign_io_port" placed them:
  // io pins of the design are not given sides against its boundary.
  int counter = 0;
  pinopt_forget_pin_edges();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    PinAssignment* block = component_pin_assignment(c);
    // prepare_pin_opt_components clears all four side records when an outline does not close, so
    // looking at the first is enough to pass such a block by.
    if (!block || block->macro_type != 0 || !block->side_records[1]) continue;
    if (assign_component_pins(design, *block, c, counter) != 0) return 1;
  }
  if (counter > 0) {
    emit_message("pinOptPinCount", std::to_string(counter).c_str());
    o.pin_count = counter;
  } else {
    emit_message("pinOpt0PinCount");
    // With no pins to work on, the run's mode is changed here, so code that reads the mode later
    // sees 1 and not what was asked for.
    o.mode = 1;
  }
  return 0;
}

// -- spacing queries --------------------------------------------------------------------

int32_t pinopt_spacing_to_width(const PinOptPin& pin, int side, int layer, int32_t width, bool snap) {
  // The gap to keep between this pin and a plain object of the given width. Both widths are raised
  // to the layer's minimum, and the larger of the layer's spacing and the net's pin clearance is
  // the floor handed on.
  PinAssignment* block = record_block(pin);
  if (!block) return 0;
  const int32_t lw = layer_width(layer);
  const int32_t f = std::max(pin.constraint->pinWidth(side, layer), lw);
  const int32_t g = std::max(width, lw);
  const int32_t c = std::max(layer_spacing(layer), net_clearance(pin.terminal->net(), layer));
  const int32_t e = block->pinPitch(side, layer, false, snap, true);
  return spacing_from_pitch(*block, side, layer, f, g, c, snap, bus_offset_of(pin, side, layer, f, e));
}

int32_t pinopt_spacing_to_pin(const PinOptPin& pin, int side, int layer, const PinOptPin& other, bool snap) {
  PinAssignment* block = record_block(pin);
  if (!block) return 0;
  const int32_t lw = layer_width(layer);
  const int32_t f = std::max(pin.constraint->pinWidth(side, layer), lw);
  const int32_t g = std::max(other.constraint ? other.constraint->pinWidth(side, layer) : 0, lw);
  const net_typ* own_net = pin.terminal->net();
  const net_typ* other_net = other.terminal ? other.terminal->net() : nullptr;
  int32_t c = std::max(layer_spacing(layer), net_clearance(own_net, layer));
  // The other net's clearance matters only when the nets differ; the stricter of the two then
  // holds.
  if (other_net != own_net) c = std::max(c, net_clearance(other_net, layer));
  const int32_t e = block->pinPitch(side, layer, false, snap, true);
  // Both pins may be buses, so both offsets come off, each worked out from its own pin's width.
  const int32_t bus = bus_offset_of(pin, side, layer, f, e) + bus_offset_of(other, side, layer, g, e);
  return spacing_from_pitch(*block, side, layer, f, g, c, snap, bus);
}

int32_t pinopt_spacing_to_shape(const PinOptPin& pin, int side, int layer, const shape_typ* shape, bool snap) {
  // Another optimised pin is measured pin to pin, a terminal without a record by its extent along
  // the side, and any other shape only by net clearance, without regard to the block's pitch.
  if (shape->objKind() == OBJ_TERM && shape->term()) {
    if (const PinOptPin* other = pinopt_terminal_record(shape->term()))
      return pinopt_spacing_to_pin(pin, side, layer, *other, snap);
    const int32_t along = side <= 2 ? shape->xhi - shape->xlo : shape->yhi - shape->ylo;
    return pinopt_spacing_to_width(pin, side, layer, along, snap);
  }
  const net_typ* shape_net = shape->canHaveNet() ? shape->getNet() : nullptr;
  const int32_t c = std::max(net_clearance(shape_net, layer), net_clearance(pin.terminal->net(), layer));
  // When neither net gives a positive clearance, the layer's default for pin optimisation applies.
  return c > 0 ? c : pin_opt_layer_rule(layer).default_clearance;
}

int32_t term_pin_spacing(const term_typ* t, int side, int layer, int32_t width, bool snap) {
  if (const PinOptPin* r = pinopt_terminal_record(t)) return pinopt_spacing_to_width(*r, side, layer, width, snap);
  const int32_t c = net_clearance(t ? t->net() : nullptr, layer);
  return c > 0 ? c : pin_opt_layer_rule(layer).default_clearance;
}

// The first shape that is a pin with a record decides which block's pitch is used, so swapping a
// and b can change the answer when both are such pins. When neither is, the stricter net clearance
// holds, or the layer's default.
int32_t shape_pin_spacing(const shape_typ* a, const shape_typ* b, int side, int layer, bool snap) {
  auto record = [](const shape_typ* s) {
    return s->objKind() == OBJ_TERM && s->term() ? pinopt_terminal_record(s->term()) : nullptr;
  };
  if (const PinOptPin* r = record(a)) return pinopt_spacing_to_shape(*r, side, layer, b, snap);
  if (const PinOptPin* r = record(b)) return pinopt_spacing_to_shape(*r, side, layer, a, snap);
  auto net_of = [](const shape_typ* s) { return s->canHaveNet() ? s->getNet() : nullptr; };
  const int32_t c = std::max(net_clearance(net_of(a), layer), net_clearance(net_of(b), layer));
  return c > 0 ? c : pin_opt_layer_rule(layer).default_clearance;
}

int32_t term_pin_width(const term_typ* t, int side, int layer) {
  if (const PinOptPin* r = pinopt_terminal_record(t); r && r->constraint) return r->constraint->pinWidth(side, layer);
  return layer_width(layer);
}

int term_first_pin_layer(const term_typ* t, int side) {
  const PinOptPin* r = pinopt_terminal_record(t);
  return r && r->constraint && side >= 0 && side < kSideCount ? first_row_layer(*r, side) : 0;
}

// Differs from term_pin_edge_pitch only in the last flag passed to pinPitch; both give 0 for a
// terminal whose component has no block record.
int32_t term_pin_pitch(const term_typ* t, int side, int layer, bool snap) {
  const place_typ* c = t ? t->component() : nullptr;
  PinAssignment* block = c ? component_pin_assignment(c) : nullptr;
  return block ? block->pinPitch(side, layer, false, snap, true) : 0;
}

int32_t term_pin_edge_pitch(const term_typ* t, int side, int layer, bool snap) {
  const place_typ* c = t ? t->component() : nullptr;
  PinAssignment* block = c ? component_pin_assignment(c) : nullptr;
  return block ? block->pinPitch(side, layer, false, snap, false) : 0;
}

// A terminal without a block record counts as being on the grid.
bool term_snap_on_grid(const term_typ* t) {
  const place_typ* c = t ? t->component() : nullptr;
  const PinAssignment* block = c ? component_pin_assignment(c) : nullptr;
  return !block || block->snap_on_grid;
}

bool term_pin_opt_removed(const term_typ* t) {
  const PinOptPin* r = pinopt_terminal_record(t);
  return r && (r->set_mask & kRemoved);
}

// Sizes the guides of a net's wires for its waiting pins. The widest value over those pins and
// their four sides, each on the side's first layer, is used for every live wire; a net without
// waiting pins is left alone.
void widen_net_guides(net_typ* net) {
  int32_t width = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    if (!(t->flags2 & term_flags2::kDirty)) continue;
    for (int s = 1; s < kSideCount; ++s) width = std::max(width, term_pin_width(t, s, term_first_pin_layer(t, s)));
  }
  if (width <= 0) return;
  // A wire hangs on the links of both its ends, so the set keeps it from being handled twice.
  std::set<wire_typ*> done;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    for (link_typ* l = t->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && w->state() != WIRE_DELETED && done.insert(w).second) ensure_wire_guide(w, width);
    }
}
