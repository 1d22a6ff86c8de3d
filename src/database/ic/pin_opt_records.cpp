/*
 * Holds the pin-optimisation rules of single pins and of whole images or components, and works out
 * from them the sides, windows, pitches and edge positions a pin may take. For a component,
 * buildSidesFromOutline sorts the placed outline into four sides, checkEdges tests them and makes
 * the default constraint, and PinOptPin::setUp then fits a pin's constraint to the result, so that
 * order matters. Sides are numbered 1 top, 2 bottom, 3 right, 4 left; slot 0 of the side arrays
 * mostly holds the value for sides without their own. The assignment record also caches pitches
 * and jumper use until the next outline build. Pins may point at a record's default constraint,
 * marked shared, instead of owning one.
 */
#include "database/ic/pin_opt_records.h"

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "runtime/messages.h"
#include "runtime/units.h"

#include <algorithm>
#include <cmath>

namespace {

bool valid_side(int side) { return side >= 0 && side < kSideCount; }

// Adds 0.5 and truncates, as every resolved length here does.
int32_t round_half(double v) { return static_cast<int32_t>(v + 0.5); }

// Halves towards minus infinity, where plain division would go towards zero: 3 gives 1 and -3
// gives -2. Positions on both sides of the origin are thus rounded the same way.
int32_t floor_half(int64_t v) { return static_cast<int32_t>(v >= 0 ? v / 2 : -((-v + 1) / 2)); }

}  // namespace

bool PinLayerTable::empty() const {
  for (const auto& row : rows)
    if (!row.empty()) return false;
  return true;
}

// The outline edges are dropped rather than copied, since they belong to one block's geometry. The
// cost's resolved flag is not carried over either: a cost created here starts with its own
// default.
void SideRange::copyFrom(const SideRange& source) {
  if (&source == this) return;
  kind = source.kind;
  start_offset = source.start_offset, end_offset = source.end_offset;
  start_value = source.start_value, end_value = source.end_value;
  window_low = source.window_low, window_high = source.window_high;
  explicit_range = source.explicit_range;
  edges.clear();
  if (!source.cost) {
    cost.reset();
    return;
  }
  if (!cost) cost.emplace();
  cost->base = source.cost->base;
  cost->start = source.cost->start;
  cost->end = source.cost->end;
}

// Turns the given lengths (kind 1) or percentages (kind 2) into offsets from the two ends of a
// side, and returns true when they leave nothing of it. On a side from 0 to 1000, 30 and 20
// percent give 300 and 200, which fits; 60 and 40 percent give 600 and 400, which use up the side
// and return true.
bool SideRange::resolve(int32_t start, int32_t end, int32_t minimum) {
  if (kind == 1) {
    const double resolution = current_resolution();
    if (start_value <= 0.00001) start_value = 0;
    if (end_value <= 0.00001) end_value = 0;
    start_offset = std::max(round_half(resolution * start_value), minimum);
    end_offset = std::max(round_half(resolution * end_value), minimum);
  } else if (kind == 2) {
    // A percentage near zero or above 100 counts as 0, and the offset then falls back to the
    // minimum.
    if (start_value <= 0.00001 || start_value > 100) start_value = 0;
    if (end_value <= 0.00001 || end_value > 100) end_value = 0;
    const double length = static_cast<double>(end) - start;
    start_offset = std::max(round_half(length * start_value * 0.01), minimum);
    end_offset = std::max(round_half(length * end_value * 0.01), minimum);
  } else {
    // Without a kind the minimum is not applied either, so true comes back only when the side has
    // no length.
    start_offset = end_offset = 0;
  }
  // The window is given from the two ends of the side; it is placed once.
  if (cost && !cost->resolved) {
    // For a side from 1000 to 5000 and a window given as 200 and 300, this yields 1200 to 4700.
    // The resolved flag keeps a second call from shifting the absolute values again.
    cost->start += start;
    cost->end = end - cost->end;
    cost->resolved = true;
  }
  return static_cast<int64_t>(start_offset) + end_offset >= static_cast<int64_t>(end) - start;
}

// Here the two offset fields receive absolute coordinates, the lowest and highest reach of the
// side's edges, which sideExtent hands out. Top and bottom sides are measured in x, the others in
// y. With no edges the start ends up above the end.
void SideRange::updateExtent(int side) {
  int32_t lo = INT32_MAX, hi = INT32_MIN + 1;
  for (const box_typ& e : edges) {
    lo = std::min(lo, side <= 2 ? e.xlo : e.ylo);
    hi = std::max(hi, side <= 2 ? e.xhi : e.yhi);
  }
  start_offset = lo;
  end_offset = hi;
}

void SideRange::fitCostWindow(int32_t& low, int32_t& high, int32_t width) const {
  // The window arguments are both input and output: without a cost the caller's values stand.
  if (!cost) return;
  low = cost->start;
  high = cost->end;
  if (static_cast<int64_t>(cost->end) - width < cost->start) {
    low = floor_half(static_cast<int64_t>(cost->start) + cost->end - width);
    high = floor_half(static_cast<int64_t>(low) + cost->end + width);
  }
}

void PinConstraint::reset() {
  allowed_sides = kAllSidesMask;
  must_sides = 0;
  for (auto& r : side_ranges) r.reset();
  layers = PinLayerTable{};
  min_pins = 1, max_pins = 2;
  pin_widths = {}, pin_thickness = {};
  set_mask = 0;
  pin_type = 1;
  floating = true;
  inside_block = false;
  shared = false;
}

// The shared flag is not taken over: reset clears it, so the copy counts as one of its own even
// when the source is a shared default.
void PinConstraint::copyFrom(const PinConstraint& source) {
  if (&source == this) return;
  reset();
  floating = source.floating;
  pin_type = source.pin_type;
  allowed_sides = source.allowed_sides;
  must_sides = source.must_sides;
  for (int s = 0; s < kSideCount; ++s)
    if (source.side_ranges[s]) makeSideRange(s, &*source.side_ranges[s]);
  layers = source.layers;
  min_pins = source.min_pins, max_pins = source.max_pins;
  bit_widths = source.bit_widths;
  if (source.bus) {
    bus = source.bus;
  } else {
    // A source without a bus gives the copy a bus of one bit with no spacing. Slot 0 holds the bit
    // count and slots 1 to 4 the spacing by side.
    bus.emplace();
    bus->fill(0);
    (*bus)[0] = 1;
  }
  pin_widths = source.pin_widths;
  pin_thickness = source.pin_thickness;
  inside_block = source.inside_block;
  set_mask = source.set_mask;
}

// Fills in only the parts given: a count or width of 0 and null spacings leave the present values.
// The spacings array must hold four values, for sides 1 to 4 in that order.
void PinConstraint::setBusFrom(int32_t count, const int32_t* spacings, int32_t width) {
  if (!bus) {
    bus.emplace();
    bus->fill(0);
    (*bus)[0] = 1;
  }
  if (count > 0) (*bus)[0] = count;
  if (spacings)
    for (int s = 1; s < kSideCount; ++s) (*bus)[s] = spacings[s - 1];
  if (width > 0) {
    if (!bit_widths) bit_widths.emplace();
    bit_widths->fill(width);
  }
}

// The same as setBusFrom with one spacing for the four sides. A spacing of 0 leaves the old ones,
// which lets setUp change the spacing alone by passing 0 for count and width.
void PinConstraint::setBus(int32_t count, int32_t spacing, int32_t width) {
  if (!bus) {
    bus.emplace();
    bus->fill(0);
    (*bus)[0] = 1;
  }
  if (count > 0) (*bus)[0] = count;
  if (spacing > 0)
    for (int s = 1; s < kSideCount; ++s) (*bus)[s] = spacing;
  if (width > 0) {
    if (!bit_widths) bit_widths.emplace();
    bit_widths->fill(width);
  }
}

namespace {

// A layer number outside the design leaves the value as it is, which is how sideWindow asks for a
// pin width when it has no spot and passes layer 0.
int32_t at_least_layer_width(int32_t value, int layer) {
  if (layer >= 1 && layer <= design_layer_count) value = std::max(value, layer_route(layer).min_width);
  return value;
}

}  // namespace

int32_t PinConstraint::pinWidth(int side, int layer) const {
  return valid_side(side) ? at_least_layer_width(pin_widths[side], layer) : 0;
}

int32_t PinConstraint::pinThickness(int side, int layer) const {
  return valid_side(side) ? at_least_layer_width(pin_thickness[side], layer) : 0;
}

void PinConstraint::setPinWidth(int side, int32_t width) {
  if (valid_side(side)) pin_widths[side] = width;
}

void PinConstraint::setPinThickness(int side, int32_t thickness) {
  if (valid_side(side)) pin_thickness[side] = thickness;
}

// Replaces what the slot held. The source must not be the range in this same slot, because emplace
// discards that one before the copy is made.
SideRange& PinConstraint::makeSideRange(int side, const SideRange* source) {
  std::optional<SideRange>& slot = side_ranges[side];
  slot.emplace();
  if (source) slot->copyFrom(*source);
  return *slot;
}

// The percentages are indexed by layer number from 1, hence the extra element, and start at 100,
// which is no restriction.
PinAssignment::PinAssignment(const char* given_name, void* given_owner)
    : name(given_name), owner(given_owner), feedthrough_percentage(design_layer_count + 1, 100) {}

// The copy has neither name nor owner; they are filled in when the record is attached to an image
// or component.
PinAssignment::PinAssignment(const PinAssignment& source) : PinAssignment(nullptr, nullptr) { merge(source, true); }

// Copies the fields whose bit is set in the source, or the full set with all. The target's mask
// gains just the source's own bits, so a value copied through all but not given by the user can
// still be replaced by inheritFrom.
void PinAssignment::merge(const PinAssignment& source, bool all) {
  if (&source == this) return;
  const uint32_t m = all ? ~0u : source.set_mask;
  if (m & 0x1) macro_type = source.macro_type;
  if (m & 0x2) num_pins = source.num_pins;
  if (m & 0x4) legal_edges = source.legal_edges;
  if (m & 0x8) pin_spacing = source.pin_spacing;
  if (m & 0x10) corner_spacing = source.corner_spacing;
  if (m & 0x20) bus_spacing = source.bus_spacing;
  if (m & 0x40) pin_thickness = source.pin_thickness;
  if (m & 0x80) edge_offset = source.edge_offset;
  if (m & 0x100) min_pin_grid = source.min_pin_grid;
  if (m & 0x200) pin_on_boundary = source.pin_on_boundary;
  if (m & 0x400) pin_inside_block = source.pin_inside_block;
  if (m & 0x800) layers = source.layers;
  if (m & 0x2000) skip_supply = source.skip_supply;
  if (m & 0x4000) snap_on_grid = source.snap_on_grid;
  if (m & 0x8000) cut_keepout = source.cut_keepout;
  if (m & 0x20000) {
    feedthrough_percentage = source.feedthrough_percentage;
    feedthrough_sides = source.feedthrough_sides;
  }
  // Side records only fill gaps: one the target already has is kept.
  if (m & 0x1000)
    for (int s = 1; s < kSideCount; ++s)
      if (source.side_records[s] && !side_records[s]) side_records[s] = *source.side_records[s];
  // The source's groups go in front of those already here, and both lists keep their inner order.
  if (m & 0x10000) pin_order.insert(pin_order.begin(), source.pin_order.begin(), source.pin_order.end());
  if (source.default_constraint) {
    // Pins may point at the present default: it takes the new values in
    // place.
    if (default_constraint) *default_constraint = *source.default_constraint;
    else default_constraint = std::make_unique<PinConstraint>(*source.default_constraint);
    default_constraint->shared = true;
  }
  set_mask |= source.set_mask;
}

// Takes the design's value for the listed fields the record was not given itself. The mask is left
// alone, so such a field still counts as not given and follows the design again at the next call.
// Layers are filled in by side in buildSidesFromOutline.
void PinAssignment::inheritFrom(const PinAssignment& design) {
  const uint32_t own = set_mask;
  if (!(own & 0x2000)) skip_supply = design.skip_supply;
  if (!(own & 0x200)) pin_on_boundary = design.pin_on_boundary;
  if (!(own & 0x4000)) snap_on_grid = design.snap_on_grid;
  if (!(own & 0x400)) pin_inside_block = design.pin_inside_block;
  if (!(own & 0x20000)) feedthrough_sides = design.feedthrough_sides;
  if (!(own & 0x8000)) cut_keepout = design.cut_keepout;
  if (!(own & 0x2)) num_pins = design.num_pins;
  if (!(own & 0x100)) min_pin_grid = design.min_pin_grid;
  if (!(own & 0x8)) pin_spacing = design.pin_spacing;
  if (!(own & 0x10)) corner_spacing = design.corner_spacing;
  if (!(own & 0x20)) bus_spacing = design.bus_spacing;
  if (!(own & 0x40)) pin_thickness = design.pin_thickness;
  if (!(own & 0x80)) edge_offset = design.edge_offset;
}

// The values are absolute coordinates along the side, as updateExtent left them. On false the two
// outputs are untouched.
bool PinAssignment::sideExtent(int side, int32_t* start, int32_t* end) const {
  if (!valid_side(side) || !side_records[side]) return false;
  *start = side_records[side]->start_offset;
  *end = side_records[side]->end_offset;
  return true;
}

const std::vector<box_typ>* PinAssignment::sideEdges(int side) const {
  return valid_side(side) && side_records[side] ? &side_records[side]->edges : nullptr;
}

// Looks for the outline edge of this side that spans the whole box and lies nearest to it
// outwards; a stepped outline can have several. For a top side with edges at y 1000 and 1500, a
// box whose ylo is 900 gets the first (100 against 600), while one at 1200 gets the second. The
// pointer leads into the side record and lasts only until its edges change.
const box_typ* PinAssignment::nearestEdge(int side, const box_typ& box) const {
  if (side < 1 || side > 4) return nullptr;
  const std::vector<box_typ>* edges = sideEdges(side);
  if (!edges) return nullptr;
  const box_typ* best = nullptr;
  int64_t best_measure = 0;
  for (const box_typ& e : *edges) {
    const bool across_x = side <= 2;
    const bool covers = across_x ? e.xlo <= box.xlo && e.xhi >= box.xhi : e.ylo <= box.ylo && e.yhi >= box.yhi;
    if (!covers) continue;
    int64_t measure = 0;
    switch (side) {
      case 1: measure = static_cast<int64_t>(e.yhi) - box.ylo; break;
      case 2: measure = static_cast<int64_t>(box.yhi) - e.ylo; break;
      case 3: measure = static_cast<int64_t>(e.xhi) - box.xlo; break;
      default: measure = static_cast<int64_t>(box.xhi) - e.xlo; break;
    }
    // The edge lies behind the box as seen from this side, so it cannot be the one the box faces.
    if (measure < 0) continue;
    if (!best || measure < best_measure) best = &e, best_measure = measure;
  }
  return best;
}

int32_t PinAssignment::cornerDistance(int side, int layer) const {
  if (!valid_side(side)) return 0;
  // A negative corner spacing means none was given; 0 is a real value and is returned.
  if (corner_spacing[side] >= 0) return corner_spacing[side];
  // An edge offset not given keeps nothing beyond the pin's half width.
  const int32_t offset = std::max(edge_offset[side], 0);
  // Stand-in until the routing layers carry a corner term of their own:
  // the pin keeps its half width and the edge offset, nothing more.
  return offset + layer_route(layer).min_width / 2;
}

pin_layer_rule pin_opt_layer_rule(int layer) {
  pin_layer_rule out;
  if (layer < 1 || layer > design_layer_count) return out;
  const layer_typ* l = layer_record(layer);
  // A layer without its own rule uses the design's; with neither, the clearances below come out as
  // 0.
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  const layer_route_fields& route = layer_route(layer);
  const int32_t w = std::max(route.min_width, 0);
  // A cell the rules leave without a value keeps nothing apart.
  auto cell = [&](int a, int b) { return r ? std::max(r->clearance[a][b], 0) : 0; };
  out.path_to_via = scaled(w + cell(RULE_WIRE, RULE_VIA));
  out.via_to_via = scaled(w + cell(RULE_VIA, RULE_VIA));
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  const int32_t grid = std::max(gx, gy);
  // The larger of the two grid steps counts, and a layer without a wire grid uses its routing
  // pitch.
  out.wire_grid_pitch = scaled(grid > 0 ? grid : std::max(route.pitch, 0));
  // Unset pin cells fall back to the wire clearance of the layer.
  const int32_t wire = cell(RULE_WIRE, RULE_WIRE);
  // The sign is tested on the raw cell because cell() would turn an unset negative value into 0,
  // hiding the difference from a clearance given as 0.
  out.default_clearance = scaled(r && r->clearance[RULE_PIN][RULE_PIN] >= 0 ? cell(RULE_PIN, RULE_PIN) : wire);
  out.pin_offset = scaled(r && r->clearance[RULE_PIN][RULE_WIRE] >= 0 ? cell(RULE_PIN, RULE_WIRE) : wire);
  return out;
}

// Each via counts with its largest shape on the layer, and the smallest of these figures is
// returned: vias 300 and 500 wide give 300. The result is 0 when no via has a shape there.
int32_t max_via_extent(bool across, int layer) {
  // Asked once per side and layer of a run (the pitch cache holds the
  // answer), so the design's vias as they stand now are walked each time.
  int32_t best = 0;
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->usable_as_via || layer < p->zlo || layer > p->zhi) continue;
    int32_t b = 0;
    for (const shape_typ* s = p->shapes; s; s = s->next)
      if (s->zlo == layer && s->zhi == layer)
        b = std::max(b, across ? s->xhi - s->xlo : s->yhi - s->ylo);
    if (b > 0 && (best < 1 || best > b)) best = b;
  }
  return best;
}

namespace {

// Returns the component's record when the terminal is an external jumper and side and layer are in
// range, else null. The use row is grown first, so callers may index it by layer number at once.
PinAssignment* jumper_block(const term_typ* t, int side, int layer) {
  if (!term_is_external_jumper(t) || side < 1 || side > 4 || layer < 1 || layer > design_layer_count) return nullptr;
  PinAssignment* block = component_pin_assignment(t->component());
  if (block && block->jumper_use[side].size() < static_cast<size_t>(design_layer_count) + 1)
    block->jumper_use[side].resize(static_cast<size_t>(design_layer_count) + 1, 0);
  return block;
}

}  // namespace

// Pin type 4 marks the external jumper; the pin's component must also carry an assignment record,
// since the use is counted there.
bool term_is_external_jumper(const term_typ* t) {
  if (!t || !t->isPinOrSmd() || !t->component() || !component_pin_assignment(t->component())) return false;
  const PinOptPin* record = term_pin_opt(t);
  return record && record->constraint && record->constraint->pin_type == 4;
}

void jumper_use_add(const term_typ* t, int side, int layer, int32_t amount) {
  if (PinAssignment* block = jumper_block(t, side, layer)) block->jumper_use[side][layer] += amount;
}

// Tells whether amount more still fits the layer's share of the side. With one edge of length 1000
// and a corner distance of 50 the capacity is 900; at 50 percent and 400 in use, 50 more fit
// exactly and 51 do not. Terminals that are not external jumpers are not limited.
bool jumper_use_fits(const term_typ* t, int side, int layer, int32_t amount) {
  PinAssignment* block = jumper_block(t, side, layer);
  if (!block) return true;
  // A capacity of 0 means not worked out yet. The sum is kept until buildSidesFromOutline clears
  // it.
  if (block->jumper_capacity[side] == 0 && block->side_records[side])
    for (const box_typ& e : block->side_records[side]->edges)
      block->jumper_capacity[side] +=
          std::max(e.xhi - e.xlo, e.yhi - e.ylo) - 2 * static_cast<int64_t>(block->cornerDistance(side, layer));
  const auto& percent = block->feedthrough_percentage;
  const int64_t share = static_cast<size_t>(layer) < percent.size() ? percent[layer] : 100;
  // Multiplying both sides instead of dividing keeps the comparison exact.
  return 100 * (static_cast<int64_t>(block->jumper_use[side][layer]) + amount) <= share * block->jumper_capacity[side];
}

// Returns the larger of the pitch from the layer rules and the spacing or corner distance given,
// widened to the wire grid when asked. Side 0 is accepted, but a layer outside the design gives 0.
// The cache is filled on the way, which is why the method is not const.
int32_t PinAssignment::pinPitch(int side, int layer, bool cornerMode, bool snap, bool centre) {
  if (side < 0 || side > 4 || layer < 1 || layer > design_layer_count) return 0;
  const int32_t w = layer_route(layer).min_width;
  for (auto& row : pitch_cache)
    if (row.size() < static_cast<size_t>(design_layer_count) + 1) row.resize(static_cast<size_t>(design_layer_count) + 1, 0);
  int32_t d = pitch_cache[side][layer];
  int32_t base = 0;
  if (cornerMode) base = cornerDistance(side, layer);
  else if (centre) base = pin_spacing[side], d += w;
  else base = pin_spacing[side] - w;
  // With this grid mode the corner distance stands by itself and no pitch may enlarge it.
  if (cornerMode && min_pin_grid == 3 && base >= 0) return base;
  if (d < 1) {
    const pin_layer_rule rule = pin_opt_layer_rule(layer);
    const bool across = side <= 2;
    // Mode 0 leaves room for a path beside a via, mode 2 for two vias, and other modes use the
    // wire grid. With a width of 100, path_to_via 200 and a via 300 wide, mode 0 gives 200 + 100 =
    // 300: the via reaches 100 further on one side than the path would.
    if (min_pin_grid == 0) {
      const int32_t v = max_via_extent(across, layer);
      d = rule.path_to_via + (std::max(v, w) - w) / 2;
    } else if (min_pin_grid == 2) {
      const int32_t v = max_via_extent(across, layer);
      d = rule.via_to_via + std::max(v, w) - w;
    } else {
      d = rule.wire_grid_pitch;
    }
    static constexpr int kOpposite[kSideCount] = {0, 2, 1, 4, 3};
    pitch_cache[side][layer] = d;
    // Opposite sides are measured along the same axis on the same layer, so the figure serves
    // both.
    pitch_cache[kOpposite[side]][layer] = d;
  }
  int32_t r = std::max(d, base);
  if (cornerMode || !snap || !snap_on_grid) return r;
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  const int32_t g = side == 3 || side == 4 ? gy : gx;
  if (g <= 0) return r;
  // Without centre it is width plus gap that must be a multiple of the grid. For width 100, gap
  // 150 and grid 100 the sum is 250, so the gap grows by 50 to 200.
  const int32_t e = centre ? r : w + r;
  if (e % g != 0) r += g - e % g;
  return r;
}

// The sign depends on the side. With t 100 and a pin offset of 60, sides 1 and 3 give 130 and
// sides 2 and 4 give -30; with pins on the boundary, t takes the place of the offset.
int32_t PinAssignment::acrossOffset(int layer, int side, int32_t t) const {
  const int32_t b = pin_on_boundary ? t : pin_opt_layer_rule(layer).pin_offset;
  if (side == 2 || side == 4) return -(b / 2);
  return t + b / 2;
}

// Finds the next grid line strictly inside the edge, downwards for sides 1 and 3 and upwards for 2
// and 4. With step 100 and offset 0, an edge at 1000 gives 900 on side 1 and 1100 on side 2; the
// one unit added or taken first excludes the line the edge lies on. A step of 0 or less returns
// the value unchanged.
int32_t snap_inward_to_grid(int32_t value, int side, int32_t step, int32_t offset) {
  if (step <= 0) return value;
  auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  if (side == 1 || side == 3) {
    const int64_t v = static_cast<int64_t>(value) - 1 - offset;
    return static_cast<int32_t>(offset + floor_div(v, step) * step);
  }
  const int64_t v = static_cast<int64_t>(value) + 1 - offset;
  return static_cast<int32_t>(offset - floor_div(-v, step) * step);
}

// Tries the layers after this one in rising order, then those before it, and returns the first
// that fits, or 0 with the outputs untouched. A grid of equal step counts too when it has an
// offset.
int find_coarser_adjacent_grid(int layer, int side, int32_t step, int32_t* grid, int32_t* offset) {
  const bool across_y = side == 1 || side == 2;
  // Tracks along a top or bottom side run horizontally.
  const uint8_t wanted = across_y ? LAYER_HORIZONTAL : LAYER_VERTICAL;
  auto fits = [&](int n) {
    const layer_typ* l = layer_record(n);
    if (!l || !l->signal_or_visible || !layer_route(n).routing || l->direction != wanted) return false;
    int32_t gx = -1, gy = -1, ox = 0, oy = 0;
    get_layer_wire_grid(n, &gx, &gy, &ox, &oy);
    const int32_t g = across_y ? gy : gx, o = across_y ? oy : ox;
    if (g > step || (g == step && g > 0 && o != 0)) {
      *grid = g, *offset = o;
      return true;
    }
    return false;
  };
  for (int n = layer + 1; n <= design_layer_count; ++n)
    if (fits(n)) return n;
  for (int n = layer - 1; n >= 1; --n)
    if (fits(n)) return n;
  return 0;
}

// Gives the coordinate across the side at which a pin sits, starting from the edge and moving
// inwards: down in value for sides 1 and 3, up for 2 and 4. A given edge offset comes first, then
// the inside-block rule of the pin, then the boundary or grid rules. Side 0 has no position and
// gives 0.
int32_t PinAssignment::edgePosition(const box_typ& edge, int layer, int side, int32_t o, int32_t t,
                                    const PinOptPin* pin, bool wrongWayGrid) const {
  if (!valid_side(side) || side == 0) return 0;
  const bool across_y = side == 1 || side == 2;
  const bool inward_down = side == 1 || side == 3;
  int32_t v = across_y ? edge.ylo : edge.xlo;
  if (edge_offset[side] >= 0) {
    v += inward_down ? -edge_offset[side] : edge_offset[side];
    if (!snap_on_grid) return v;
  }
  const PinConstraint* c = pin ? pin->constraint : nullptr;
  bool inside = c && c->inside_block;
  if (pin_on_boundary && !inside) return v;
  if (inside && c->side_ranges[side]) {
    const auto& cost = c->side_ranges[side]->cost;
    // An inside-block pin is set in by its cost base. Without a positive one it is handled as an
    // ordinary pin, and clearing inside also keeps it off the grid when pins belong on the
    // boundary.
    if (cost && cost->base > 0) {
      v += inward_down ? -cost->base : cost->base;
    } else {
      inside = false;
      if (!pin_on_boundary) v += t / 2 - o;
    }
  } else if (!pin_on_boundary) {
    if (!snap_on_grid) {
      v += t / 2 - o;
    } else {
      int32_t gx = -1, gy = -1, ox = 0, oy = 0;
      get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
      const int32_t e = across_y ? gy : gx;
      int32_t g = 0, go = 0;
      // The neighbouring layer's grid is used only if this layer's pitch is at least its own grid
      // step. The result is already on a grid, so the snap at the end is skipped.
      if (wrongWayGrid && layer_route(layer).pitch >= e && find_coarser_adjacent_grid(layer, side, e, &g, &go))
        return snap_inward_to_grid(v, side, g, go);
      if (e <= 0) v += t / 2 - o;
      else v += inward_down ? -1 : 1;
    }
  }
  if (snap_on_grid && !(pin_on_boundary && !inside)) {
    const int mode = inward_down ? snap_mode::kDown : snap_mode::kUp;
    v = across_y ? snap_y_to_wire_grid(v, layer, t, mode) : snap_x_to_wire_grid(v, layer, t, mode);
  }
  return v;
}

void PinAssignment::orient(double angle, int mirror) {
  legal_edges = orient_side_mask(legal_edges, angle, mirror, false);
  orient_layer_rows(layers, angle, mirror, false);
  orient_side_values(pin_spacing, angle, mirror);
  std::array<std::optional<SideRange>, kSideCount> moved;
  // The records go through a second array because a side's new slot may still hold a record
  // waiting to be moved. Slot 0 has no direction and stays.
  moved[0] = std::move(side_records[0]);
  for (int s = 1; s < kSideCount; ++s)
    if (side_records[s]) moved[orient_side(s, angle, mirror, false)] = std::move(side_records[s]);
  side_records = std::move(moved);
  for (PinOrderGroup& g : pin_order) g.side = orient_side(g.side, angle, mirror, false);
}

namespace {

enum edge_dir { kNoDir = 0, kNorth = 1, kSouth = 2, kEast = 3, kWest = 4 };
enum side_code { kNoSide = 0, kTopSide = 1, kBottomSide = 2, kRightSide = 3, kLeftSide = 4 };

// The side an outline edge goes to, from its direction and the edge before
// it: a turn tells which way round the outline is walked.
int next_side(int dir, int prev, int current) {
  // An edge that goes on in the same direction stays on its side. The rest assumes a
  // counter-clockwise walk: east is bottom, north is right, west is top, south is left. A
  // reversal, such as north straight after south, goes to the opposite side, as in a notch. The
  // first edge has no predecessor and takes its counter-clockwise side.
  if (dir == prev) return current;
  const bool across = prev == kEast || prev == kWest;
  const bool along = prev == kNorth || prev == kSouth;
  switch (dir) {
    case kNorth:
      if (prev == kSouth) return current == kRightSide ? kLeftSide : kRightSide;
      if (across) return kRightSide;
      return current ? kLeftSide : kRightSide;
    case kSouth:
      if (prev == kNorth) return current == kRightSide ? kLeftSide : kRightSide;
      if (across) return kLeftSide;
      return current ? kRightSide : kLeftSide;
    case kEast:
      if (along) return kBottomSide;
      if (prev == kWest) return current == kTopSide ? kBottomSide : kTopSide;
      return current ? kTopSide : kBottomSide;
    default:
      if (along) return kTopSide;
      if (prev == kEast) return current == kTopSide ? kBottomSide : kTopSide;
      return current ? kBottomSide : kTopSide;
  }
}

}  // namespace

// Needs a record owned by a component, because the owner is read as one. Returns 1 when a side
// ends up without edges, which includes an empty outline, and then the side bit in the mask is not
// set here.
int PinAssignment::buildSidesFromOutline(const PinAssignment& design) {
  // The layer rules and the outline may have changed since the last run.
  for (auto& row : pitch_cache) row.clear();
  for (auto& row : jumper_use) row.clear();
  jumper_capacity = {};
  for (int s = 1; s < kSideCount; ++s) side_records[s].emplace();
  const auto* c = static_cast<const place_typ*>(owner);
  const auto corners = c ? component_placed_outline(c) : decltype(component_placed_outline(c)){};
  int current = kNoSide, prev = kNoDir;
  int32_t smallest_x = INT32_MAX;
  const size_t n = corners.size();
  for (size_t i = 0; n > 1 && i < n; ++i) {
    const auto [x1, y1] = corners[i];
    const auto [x2, y2] = corners[(i + 1) % n];
    const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    // A slanted edge counts by its longer extent; at exactly 45 degrees it counts as vertical.
    const int dir = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (x1 < x2 ? kEast : kWest) : (y1 < y2 ? kNorth : kSouth);
    current = next_side(dir, prev, current);
    const box_typ edge(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    side_records[current]->edges.push_back(edge);
    prev = dir;
    smallest_x = std::min(smallest_x, edge.xlo);
  }
  for (int s = 1; s < kSideCount; ++s)
    if (side_records[s]->edges.empty()) return 1;
  // The leftmost edge must have gone to the left side. For a rectangle walked clockwise from its
  // lower left corner, the first edge runs north at the smallest x and is filed under right, so
  // the test fails and both pairs of sides are swapped.
  bool left_found = false;
  for (const box_typ& e : side_records[kLeftSide]->edges) left_found |= e.xlo == smallest_x;
  if (!left_found) {
    // Walked the other way round.
    std::swap(side_records[kTopSide]->edges, side_records[kBottomSide]->edges);
    std::swap(side_records[kRightSide]->edges, side_records[kLeftSide]->edges);
  }
  for (int s = 1; s < kSideCount; ++s) {
    // The extents are taken after the swap, as they depend on which edges a side finally holds.
    side_records[s]->updateExtent(s);
    if (layers.rows[s].empty()) layers.rows[s] = design.layers.rows[s];
  }
  set_mask |= 0x1000;
  return 0;
}

// Tests the sides and settles the counts; 1 means a message was given. The corner spacing must
// leave something between the two corners: on a side 1000 long, 499 passes and 500 does not.
int PinAssignment::checkEdges() {
  const char* who = name ? name : "";
  for (int s = 1; s < kSideCount; ++s) {
    if (!side_records[s]) {
      emit_message("inValidCompEdgeRange", who);
      return 1;
    }
    const int64_t length = static_cast<int64_t>(side_records[s]->end_offset) - side_records[s]->start_offset;
    if (2 * static_cast<int64_t>(corner_spacing[s]) >= length) {
      emit_message("bigCornerSpacing", who);
      return 1;
    }
  }
  const int legal = __builtin_popcount(legal_edges & kAllSidesMask);
  // A pin count cannot exceed the number of legal sides, so with no legal side it becomes 0.
  num_pins = std::min(std::max(num_pins, 1), legal);
  // Snapping wins over the boundary, because edgePosition returns boundary pins before it reaches
  // the snap.
  if (snap_on_grid && pin_on_boundary) pin_on_boundary = false;
  if (legal < 2) feedthrough_sides = 0;
  // Made last, since the default is fitted to the pin count and sides settled above.
  if (!default_constraint) default_constraint = make_default_constraint(*this);
  return 0;
}

std::unique_ptr<PinConstraint> make_default_constraint(PinAssignment& assignment) {
  auto c = std::make_unique<PinConstraint>();
  c->max_pins = assignment.num_pins;
  c->pin_thickness = assignment.pin_thickness;
  {
    // A record without a terminal lends its setUp to the constraint. The constraint must not be
    // shared yet, as setUp leaves shared ones unfitted.
    PinOptPin fit(nullptr, nullptr, c.get(), false);
    fit.setUp(assignment);
    // Shared from here on: the fitting record must not free it.
    c->shared = true;
  }
  return c;
}

int rotate_side(int side, double angle) {
  if (side < 1 || side > 4) return side;
  while (angle < -45) angle += 360;
  // Quarter turns, with other angles cut down to the quarter before. Top turned by 90 has place 1,
  // moves to place 2 and becomes left; -90 was first raised to 270, so top moves three places and
  // becomes right.
  const int q = (static_cast<int>(angle + 0.5) % 360) / 90;
  // The cycle a quarter turn counter-clockwise follows.
  static const int kCycle[4] = {3, 1, 4, 2};
  static const int kPlace[5] = {0, 1, 3, 0, 2};
  return kCycle[(kPlace[side] + q) % 4];
}

// Mirror 1 swaps left and right, 2 swaps top and bottom, 3 does both, and other values change
// nothing.
int mirror_side(int side, int mirror) {
  if ((mirror == 1 || mirror == 3) && (side == 3 || side == 4)) side = side == 3 ? 4 : 3;
  if ((mirror == 2 || mirror == 3) && (side == 1 || side == 2)) side = side == 1 ? 2 : 1;
  return side;
}

// The order of the two steps changes the result: top with 90 degrees and mirror 1 becomes right
// when turned first, but left when mirrored first. The inverse flag only swaps the order; the
// angle is used as given.
int orient_side(int side, double angle, int mirror, bool inverse) {
  const bool rotate_first = rotate_first_switch != inverse;
  if (rotate_first) return mirror_side(rotate_side(side, angle), mirror);
  return rotate_side(mirror_side(side, mirror), angle);
}

uint8_t orient_side_mask(uint8_t mask, double angle, int mirror, bool inverse) {
  // No sides or four sides look the same after a turn.
  if (mask == 0 || mask == kAllSidesMask) return mask;
  static const uint8_t kBit[5] = {0, 1, 2, 4, 8};
  uint8_t out = 0;
  for (int s = 1; s < kSideCount; ++s)
    if (mask & kBit[s]) out |= kBit[orient_side(s, angle, mirror, inverse)];
  return out;
}

void orient_side_ranges(std::array<std::optional<SideRange>, kSideCount>& ranges, double angle, int mirror) {
  std::array<std::optional<SideRange>, kSideCount> moved;
  moved[0] = std::move(ranges[0]);
  for (int s = 1; s < kSideCount; ++s)
    if (ranges[s]) moved[orient_side(s, angle, mirror, false)] = std::move(ranges[s]);
  // Slot 0 stands for the sides without a range of their own, so after the move it is copied into
  // the empty ones.
  if (moved[0])
    for (int s = 1; s < kSideCount; ++s)
      if (!moved[s]) moved[s] = *moved[0];
  ranges = std::move(moved);
}

void orient_layer_rows(PinLayerTable& table, double angle, int mirror, bool inverse) {
  PinLayerTable moved;
  moved.rows[0] = std::move(table.rows[0]);
  for (int s = 1; s < kSideCount; ++s) moved.rows[orient_side(s, angle, mirror, inverse)] = std::move(table.rows[s]);
  table = std::move(moved);
}

// Values of 0 or less count as not given and take the one in slot 0 if that is positive, otherwise
// 0. With 50 in slot 0 and 80 for the bottom, a turn by 90 gives 80 on the right and 50 on the
// other sides.
void orient_side_values(side_values& values, double angle, int mirror) {
  side_values moved = {};
  moved[0] = values[0];
  for (int s = 1; s < kSideCount; ++s)
    if (values[s] > 0) moved[orient_side(s, angle, mirror, false)] = values[s];
  if (moved[0] > 0)
    for (int s = 1; s < kSideCount; ++s)
      if (moved[s] <= 0) moved[s] = moved[0];
  values = moved;
}

// A given constraint without copy is pointed at, not duplicated; its shared flag then decides
// whether this record frees it. Without one the record makes its own.
PinOptPin::PinOptPin(const char* pin_name, term_typ* term, PinConstraint* given, bool copy)
    : name(pin_name), terminal(term) {
  if (!given || copy) constraint = given ? new PinConstraint(*given) : new PinConstraint;
  else constraint = given;
}

PinOptPin::~PinOptPin() {
  if (ownsConstraint()) delete constraint;
}

// Takes the rule and the chosen sides but not the spots, side edges or best cost, which are reset.
// Name and terminal stay those of the target.
void PinOptPin::copyFrom(const PinOptPin& source, bool force_copy) {
  if (&source == this) return;
  side_hits = 0, chosen_sides = 0, best_cost = INT32_MAX;
  spots.clear();
  for (auto& e : side_edges) e.reset();
  if (ownsConstraint()) delete constraint;
  constraint = nullptr;
  // A shared default is pointed at again unless a copy is forced, so the record that owns the
  // default must outlive this pin's use of it.
  if (source.constraint && source.constraint->shared && !force_copy)
    constraint = source.constraint;
  else
    constraint = source.constraint ? new PinConstraint(*source.constraint) : new PinConstraint;
  chosen_sides = source.chosen_sides;
  side_hits = source.side_hits;
  set_mask = source.set_mask;
}

// The base inside the window, and one more for each unit outside it: with base 10 and a window
// from 1200 to 4700, position 1150 costs 60. A window whose end lies before its start costs
// nothing.
int32_t PinOptPin::sideCost(int side, int32_t position) const {
  if (!constraint || !valid_side(side) || !constraint->side_ranges[side]) return 0;
  const auto& cost = constraint->side_ranges[side]->cost;
  if (!cost || cost->end < cost->start) return 0;
  if (position < cost->start) return cost->base + (cost->start - position);
  if (position > cost->end) return cost->base + (position - cost->end);
  return cost->base;
}

int32_t PinOptPin::clampToCost(int side, int32_t position) const {
  if (!constraint || !valid_side(side) || !constraint->side_ranges[side]) return position;
  const auto& cost = constraint->side_ranges[side]->cost;
  // The test for a reversed window is needed, as std::clamp requires its lower bound not to exceed
  // the upper.
  if (!cost || cost->end < cost->start) return position;
  return std::clamp(position, cost->start, cost->end);
}

bool PinOptPin::isOptimised(bool skip_supply) const {
  return constraint && constraint->floating && !(skip_supply && constraint->pin_type == 0);
}

bool PinOptPin::isEvenBus() const {
  return constraint && constraint->pin_type == 2 && constraint->bus && (*constraint->bus)[0] > 0 &&
         (*constraint->bus)[0] % 2 == 0;
}

// Gives the start of a row of positions with pitch b, placed evenly in length a. With a 1100, b
// 200, c 100, no bus and checkBus set, five pitches fit; the half-pitch shift makes the result 50,
// and 50, 250 up to 1050 leave equal ends.
int32_t PinOptPin::busOffset(int32_t a, int32_t b, int32_t c, int side, bool checkBus) const {
  if (constraint && constraint->bus && side >= 1 && side <= 4) c += 2 * (*constraint->bus)[side];
  int32_t d = floor_half(static_cast<int64_t>(a) - c);
  const bool odd_pitches = b != 0 && ((static_cast<int64_t>(a) - c) / b) % 2 != 0;
  if (isEvenBus() || (checkBus && odd_pitches)) d -= b / 2;
  // The second remainder brings a negative value, as when c exceeds a, into the range from 0 to b
  // - 1.
  if (b > 0) d = ((d % b) + b) % b;
  return d + c / 2;
}

// With a spot, the window is the outline edge the spot faces, less the corner distance at both
// ends; if no edge covers the spot, or there is no spot, the range's stored window is used, and -1
// for both without a range. The returned range may be null although a window from an edge was set.
const SideRange* PinOptPin::sideWindow(int side, int32_t& low, int32_t& high, const PinOptSpot* spot) const {
  if (!valid_side(side)) {
    low = high = -1;
    return nullptr;
  }
  const SideRange* range = constraint && constraint->side_ranges[side] ? &*constraint->side_ranges[side] : nullptr;
  PinAssignment* block = terminal && terminal->component() ? component_pin_assignment(terminal->component()) : nullptr;
  const int layer = spot ? spot->layer : 0;
  auto inside_rule = [&] {
    // For inside-block pins the cost window replaces the one found so far, if the range has a
    // cost.
    if (range && constraint->inside_block) range->fitCostWindow(low, high, constraint->pinWidth(side, layer));
  };
  if (spot && block) {
    const int32_t corner = block->pinPitch(side, spot->layer, true, false, false);
    if (const box_typ* edge = block->nearestEdge(side, spot->box)) {
      low = (side <= 2 ? edge->xlo : edge->ylo) + corner;
      high = (side <= 2 ? edge->xhi : edge->yhi) - corner;
      inside_rule();
      return range;
    }
  }
  if (range) {
    low = range->window_low, high = range->window_high;
    inside_rule();
  } else {
    low = high = -1;
  }
  return range;
}

// Fits the pin's own constraint to the block: pin counts, legal sides and side ranges. It needs
// the block's side extents and corner spacings, and returns 1 after a message when a range leaves
// nothing of its side. A shared default is skipped here, since it was fitted when it was made.
int PinOptPin::setUp(PinAssignment& block) {
  best_cost = INT32_MAX;
  const bool io_terminal = terminal && terminal->node() == METAL && (terminal->flags2 & term_flags2::kPort);
  if (terminal && !io_terminal)
    if (term_typ* image_pin = terminal->imagePin()) {
      // The pin's side is chosen afresh: the image's exit direction would
      // hold it to the old one.  Removed as a property change, so that the
      // exits routing worked out from the old value are not kept.
      delete_object_property(image_pin, PROP_IMAGE_PIN, "exit_direction");
    }
  if (!constraint || constraint->shared) {
    set_mask = 0;
    return 0;
  }
  PinConstraint& c = *constraint;
  // Counts the pin was given itself are kept; otherwise they are stretched to include the block's
  // count, so limits of 1 and 2 with a block count of 3 become 1 and 3.
  if (!(set_mask & 0x100)) {
    if (block.num_pins < c.min_pins) c.min_pins = std::max(block.num_pins, 1);
    if (c.max_pins < block.num_pins) c.max_pins = std::min(block.num_pins, 4);
  }
  if (terminal && terminal->net() && terminal->net()->isPower()) c.pin_type = 0;
  if (c.pin_type == 3) c.min_pins = std::max(c.min_pins, 2);
  c.max_pins = std::max(c.max_pins, c.min_pins);
  // Both masks are cut to the legal sides before a required side is added to the allowed ones, so
  // that step cannot bring back an illegal side.
  c.must_sides &= block.legal_edges;
  c.allowed_sides &= block.legal_edges;
  static const uint8_t kBit[5] = {0, 1, 2, 4, 8};
  int must = 0, allowed = 0;
  for (int s = 1; s < kSideCount; ++s) {
    if (c.must_sides & kBit[s]) {
      c.allowed_sides |= kBit[s];
      ++must;
    }
    if (!(c.allowed_sides & kBit[s])) continue;
    ++allowed;
    // A side without its own range gets a copy of the general one from slot 0, because resolve
    // writes values that hold for one side only.
    if (!c.side_ranges[s]) c.makeSideRange(s, c.side_ranges[0] ? &*c.side_ranges[0] : nullptr);
    int32_t start = 0, end = 0;
    if (block.sideExtent(s, &start, &end) && c.side_ranges[s]->resolve(start, end, block.corner_spacing[s])) {
      emit_message("inValidPinEdgeRange", name ? name : "", block.name ? block.name : "");
      return 1;
    }
  }
  // The limits are closed in this order so that they end consistent: limits 1 and 4 with three
  // allowed sides, two of them required, become 2 and 3.
  if (allowed < c.min_pins) c.min_pins = allowed;
  c.min_pins = std::max(c.min_pins, must);
  c.max_pins = std::min(c.max_pins, allowed);
  c.max_pins = std::max(c.max_pins, c.min_pins);
  if (block.set_mask & 0x400) c.inside_block = block.pin_inside_block;
  // The block's bus spacing applies only where the pin gave none itself; count and width stay.
  if (c.bus && !(set_mask & 0x80) && (block.set_mask & 0x20)) c.setBus(0, block.bus_spacing[0], 0);
  set_mask = 0;
  return 0;
}

PinSideEdge* PinOptPin::sideEdgeRecord(int side) {
  if (!valid_side(side)) return nullptr;
  if (!side_edges[side]) side_edges[side].emplace();
  return &*side_edges[side];
}

void PinOptPin::orient(double angle, int mirror) {
  if (!constraint) return;
  // A shared default stays as its owner gave it: the pin turns its own copy.
  if (constraint->shared) constraint = new PinConstraint(*constraint);
  constraint->allowed_sides = orient_side_mask(constraint->allowed_sides, angle, mirror, false);
  constraint->must_sides = orient_side_mask(constraint->must_sides, angle, mirror, false);
  orient_side_ranges(constraint->side_ranges, angle, mirror);
  orient_layer_rows(constraint->layers, angle, mirror, false);
}

PinOptPin* term_pin_opt(const term_typ* term) { return term ? static_cast<PinOptPin*>(term->pinOpt()) : nullptr; }

// Makes the terminal's record on first use, then copies the rule in. A shared default stays shared
// rather than being duplicated. Null comes back when the terminal has no slot for a record.
PinOptPin* term_pin_opt_set(term_typ* term, const PinOptPin* record) {
  if (!term || !record) return nullptr;
  void** slot = term->pinOptSlot(true);
  if (!slot) return nullptr;
  if (!*slot) *slot = new PinOptPin(term->pname, term, nullptr, false);
  auto* own = static_cast<PinOptPin*>(*slot);
  own->copyFrom(*record, false);
  own->derived = false;
  own->terminal = term;
  own->name = term->pname;
  return own;
}

void term_pin_opt_free(term_typ* term) {
  if (!term) return;
  void** slot = term->pinOptSlot(false);
  if (!slot || !*slot) return;
  // The slot is emptied after this, so that a later term_pin_opt_set makes a new record instead of
  // using the freed one.
  delete static_cast<PinOptPin*>(*slot);
  *slot = nullptr;
}

PinAssignment* image_pin_assignment(const image_typ* image) { return image ? image->pin_assignment : nullptr; }

PinAssignment* component_pin_assignment(const place_typ* component) {
  return component ? component->pin_assignment : nullptr;
}

// Takes over the record and frees the old one together with its default constraint, so pins still
// pointing at that default must be given another rule first. A null record just removes the old
// one. The name is the image's own string, not a copy.
void set_image_pin_assignment(image_typ* image, std::unique_ptr<PinAssignment> record) {
  if (!image) return;
  delete image->pin_assignment;
  if (record) record->name = image->name, record->owner = image;
  image->pin_assignment = record.release();
}

void set_component_pin_assignment(place_typ* component, std::unique_ptr<PinAssignment> record) {
  if (!component) return;
  delete component->pin_assignment;
  if (record) record->name = component->pname, record->owner = component;
  component->pin_assignment = record.release();
}

void delete_pin_assignment(PinAssignment* record) { delete record; }
