/*
 * Opens the blocks' own keepouts where pins will go or already stand, as the last step of the
 * pre-process phase. For each component with a pin rule, the spots of pins still to be placed are
 * widened into windows and merged into ranges per side and layer; the ranges of soft blocks are
 * then cut out of the keepouts up to the outline. Other pins get a direct cut from their shapes to
 * the nearest outline edge they face. Cuts for one component run between
 * keepout_cut_component_begin and keepout_cut_component_end.
 */
#include "ic/pinopt/pin_opt_edge_ranges.h"

#include <algorithm>
#include <array>
#include <climits>

#include "database/component.h"
#include "database/library.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_command.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_sides.h"
#include "place/commands/keepout_cut.h"

namespace {

// The macro type of a soft block.
constexpr int32_t kSoftBlockType = 0;
// The set-mask bit of a "cut_keepout" value given in the rules.
constexpr uint32_t kCutKeepoutGiven = 0x8000;

// Sides 1 and 2 are the top and bottom edges and run along x; 3 and 4 are the right and left edges
// and run along y.
bool range_along_x(int side) { return side <= 2; }

// The outline edge of the side nearest outward of the box, its line
// coordinate across the side; false without one.
bool outline_line(const PinAssignment& block, int side, const box_typ& box, int32_t& line) {
  const box_typ* e = block.nearestEdge(side, box);
  if (!e) return false;
  line = side == 1 ? e->yhi : side == 2 ? e->ylo : side == 3 ? e->xhi : e->xlo;
  return true;
}

bool waits_for_place(const term_typ* t) { return (t->flags2 & term_flags2::kDirty) != 0; }

// The clearance a terminal's shape keeps on its layer: its net's rule,
// else the layer's own.
int32_t boundary_cut_clearance(const term_typ* t, const shape_typ* s) {
  // A shape whose zlo is below 1 takes the clearance of layer 1; a layer above the design's count
  // gives 0 unless the net has its own rule.
  const int layer = std::max<int>(s->zlo, 1);
  const net_typ* n = t->net();
  if (n && n->own_rule && n->own_rule->clearance[RULE_WIRE][RULE_PIN] > 0)
    return scaled(n->own_rule->clearance[RULE_WIRE][RULE_PIN]);
  return layer <= design_layer_count ? std::max(layer_route(layer).clearance, 0) : 0;
}

}  // namespace

bool pinopt_spot_window(const PinOptSpot& spot, PinAssignment& block, bool reach_edge, box_typ& box,
                        int32_t& margin) {
  const int side = spot.side;
  if (side < 1 || side > 4) return false;
  const pin_layer_rule rule = pin_opt_layer_rule(spot.layer);
  const int32_t c = std::max(rule.pin_offset - 1, 0);
  const int32_t d = std::max(rule.default_clearance, block.pinPitch(side, spot.layer, false, false, false));
  // With a pin offset of 101 and a larger clearance or pitch of 80, c is 100, d is 80 and m is 80.
  // A spot (0,0)-(10,10) on side 1 then becomes (-80,-100)-(90,110).
  const int32_t m = std::min(c, d);
  box = spot.box;
  if (range_along_x(side)) box.set(box.xlo - m, box.ylo - c, box.xhi + m, box.yhi + c);
  else box.set(box.xlo - c, box.ylo - m, box.xhi + c, box.yhi + m);
  if (reach_edge) {
    int32_t line = 0;
    if (outline_line(block, side, spot.box, line)) {
      const int32_t wire = spot.layer >= 1 && spot.layer <= design_layer_count
                               ? std::max(layer_route(spot.layer).min_width, 0)
                               : 0;
      // Continuing with an outline line at 200 and a wire of 20, beyond is 20 + 202 - 1 = 221, so
      // yhi grows to 421. The max and min keep a window that already reaches further.
      const int32_t beyond = wire + 2 * rule.pin_offset - 1;
      switch (side) {
        case 1: box.yhi = std::max(box.yhi, line + beyond); break;
        case 2: box.ylo = std::min(box.ylo, line - beyond); break;
        case 3: box.xhi = std::max(box.xhi, line + beyond); break;
        default: box.xlo = std::min(box.xlo, line - beyond); break;
      }
    }
  }
  margin = m;
  return box.xlo < box.xhi && box.ylo < box.yhi;
}

bool pinopt_add_edge_range(std::vector<PinOptEdgeRange>& ranges, term_typ* owner, const PinOptSpot& spot,
                           PinAssignment& block) {
  box_typ window;
  int32_t margin = 0;
  if (!pinopt_spot_window(spot, block, true, window, margin)) return true;
  for (PinOptEdgeRange& r : ranges)
    if (r.layer == spot.layer && r.box.meets(window)) {
      // The first range that overlaps takes the window and keeps its own spot, margins and owner.
      // The grown box is not compared with the later ranges, so two ranges of one list may
      // overlap.
      r.box.unite(window);
      return true;
    }
  PinOptEdgeRange r;
  r.box = window;
  r.spot = spot;
  r.side = spot.side;
  r.layer = spot.layer;
  r.start_margin = r.end_margin = margin;
  r.owner = owner;
  // Inserting at the front moves the elements, so references into the list do not survive this
  // call.
  ranges.insert(ranges.begin(), r);
  return false;
}

void pinopt_cut_toward_boundary(place_typ* c, term_typ* t, bool first_only) {
  if (!c || !t || !t->shape) return;
  // A component the set-up has not given sides yet (a cut before any
  // assignment) faces the sides of its outline as they stand.
  const PinAssignment* block = component_pin_assignment(c);
  // This local stands in for the missing sides, and block may point at it until the end of the
  // function.
  PinAssignment outline(c->pname, c);
  if (!block || !block->sideEdges(1)) {
    outline.buildSidesFromOutline(outline);
    block = &outline;
  }
  box_typ box(t->shape->xlo, t->shape->ylo, t->shape->xhi, t->shape->yhi);
  int32_t clearance = boundary_cut_clearance(t, t->shape);
  if (!first_only)
    for (const shape_typ* s = t->shape->next; s; s = s->next) {
      box.unite(s->xlo, s->ylo, s->xhi, s->yhi);
      clearance = std::max(clearance, boundary_cut_clearance(t, s));
    }
  int best_side = 0;
  int64_t best_gap = INT64_MAX;
  for (int side = 1; side <= 4; ++side) {
    int32_t line = 0;
    if (!outline_line(*block, side, box, line)) continue;
    const int64_t gap = side == 1 ? int64_t{line} - box.yhi
                        : side == 2 ? int64_t{box.ylo} - line
                        : side == 3 ? int64_t{line} - box.xhi
                                    : int64_t{box.xlo} - line;
    // A negative gap means the box reaches past that edge, so the side is passed over. Ties go to
    // the lower side number, and without a facing side nothing is cut.
    if (gap >= 0 && gap < best_gap) best_side = side, best_gap = gap;
  }
  if (!best_side) return;
  // The cut reaches at least the clearance: a gap of 30 with a clearance of 50 gives 50. The
  // 64-bit value is capped before it is narrowed.
  const int32_t reach = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(best_gap, clearance), INT32_MAX));
  cut_keepout_toward_edge(t, best_side, reach, clearance);
}

void pinopt_cut_range_keepouts(place_typ* c, const PinOptEdgeRange& range) {
  // The shape is a temporary carrier for the range's box and is deleted again once the cut is
  // made.
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->set(range.box.xlo, range.box.ylo, range.box.xhi, range.box.yhi);
  s->setLayer(range.layer);
  cut_keepout_in_shape(s, range.layer, c, pinopt_cut_keepout_image(range.owner), 0);
  delete_shape(s);
}

void pinopt_prepare_components() {
  pin_opt_options& o = current_pin_opt_options();
  const PinAssignment* design = o.design_assignment.get();
  keepout_cut_begin();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // Only the blocks that pin rules reach take part: a cell without them
    // keeps its keepouts as they are.
    // A component the set-up has not reached yet answers by its image's.
    PinAssignment* block = component_pin_assignment(c);
    PinAssignment* rules = block ? block : image_pin_assignment(c->pimage);
    if (!rules) continue;
    // A cut-keepout run skips pinopt_collect_scope, which otherwise fills the soft rules from the
    // design, so the values are inherited here before cut_keepout is read.
    if (o.cut_keepout && design && block) block->inheritFrom(*design);
    // The design's value counts just when the component has no rule of its own and its image's
    // rule does not give one.
    const int32_t cut = block || !design || (rules->set_mask & kCutKeepoutGiven) ? rules->cut_keepout : design->cut_keepout;
    if (cut == 0) continue;
    keepout_cut_component_begin(c, 0);
    std::array<std::vector<PinOptEdgeRange>, kSideCount> ranges;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      if (!passes_round_filter(t)) continue;
      PinOptPin* r = term_pin_opt(t);
      // Without a block rule, a pending placement or a pin record there are no spots to work from,
      // so the cut starts at the shapes themselves.
      if (!block || !waits_for_place(t) || !r) {
        pinopt_cut_toward_boundary(c, t, false);
        continue;
      }
      if (o.make_edge_pin) {
        // In this mode the shapes as they stand serve as spots, on the side recorded as placed;
        // otherwise the candidate spots of the record are used.
        for (const shape_typ* s = t->shape; s; s = s->next) {
          PinOptSpot spot;
          spot.layer = std::max<int>(s->zlo, 1);
          spot.box = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
          spot.side = r->placed_side;
          if (spot.side >= 1 && spot.side <= 4) pinopt_add_edge_range(ranges[spot.side], t, spot, *block);
        }
      } else {
        for (const PinOptSpot& spot : r->spots)
          if (spot.side >= 1 && spot.side <= 4) pinopt_add_edge_range(ranges[spot.side], t, spot, *block);
      }
    }
    if (block && block->macro_type == kSoftBlockType)
      for (int side = 1; side <= 4; ++side)
        for (PinOptEdgeRange& r : ranges[side]) {
          // The range goes out to the outline, so that its cut opens the
          // keepout up to the cell's edge.
          int32_t line = 0;
          if (outline_line(*block, side, r.spot.box, line)) {
            // The end is assigned, not widened, so the overshoot added by the window is taken
            // back: 421 becomes 200 in the example above.
            if (side == 1) r.box.yhi = line;
            else if (side == 2) r.box.ylo = line;
            else if (side == 3) r.box.xhi = line;
            else r.box.xlo = line;
          }
          pinopt_cut_range_keepouts(c, r);
        }
    keepout_cut_component_end(c);
  }
  keepout_cut_begin();
}
