#include "database/ic/pin_opt_records.h"

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"

bool PinLayerTable::empty() const {
  for (const auto& row : rows)
    if (!row.empty()) return false;
  return true;
}

void SideRange::copyFrom(const SideRange& source) {
  if (&source == this) return;
  kind = source.kind;
  start_offset = source.start_offset, end_offset = source.end_offset;
  start_value = source.start_value, end_value = source.end_value;
  window_low = source.window_low, window_high = source.window_high;
  explicit_range = source.explicit_range;
  if (!source.cost) {
    cost.reset();
    return;
  }
  if (!cost) cost.emplace();
  cost->base = source.cost->base;
  cost->start = source.cost->start;
  cost->end = source.cost->end;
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
    bus.emplace();
    bus->fill(0);
    (*bus)[0] = 1;
  }
  pin_widths = source.pin_widths;
  pin_thickness = source.pin_thickness;
  inside_block = source.inside_block;
  set_mask = source.set_mask;
}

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

SideRange& PinConstraint::makeSideRange(int side, const SideRange* source) {
  std::optional<SideRange>& slot = side_ranges[side];
  slot.emplace();
  if (source) slot->copyFrom(*source);
  return *slot;
}

PinAssignment::PinAssignment(const char* given_name, void* given_owner)
    : name(given_name), owner(given_owner), feedthrough_percentage(design_layer_count + 1, 100) {}

PinAssignment::PinAssignment(const PinAssignment& source) : PinAssignment(nullptr, nullptr) { merge(source, true); }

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
  if (source.default_constraint) {
    default_constraint = std::make_unique<PinConstraint>(*source.default_constraint);
    default_constraint->shared = true;
  }
  set_mask |= source.set_mask;
}

PinOptPin::PinOptPin(const char* pin_name, term_typ* term, PinConstraint* given, bool copy)
    : name(pin_name), terminal(term) {
  if (!given || copy) constraint = given ? new PinConstraint(*given) : new PinConstraint;
  else constraint = given;
}

PinOptPin::~PinOptPin() {
  if (ownsConstraint()) delete constraint;
}

void PinOptPin::copyFrom(const PinOptPin& source, bool force_copy) {
  if (&source == this) return;
  side_hits = 0, chosen_sides = 0, best_cost = INT32_MAX;
  if (ownsConstraint()) delete constraint;
  constraint = nullptr;
  if (source.constraint && source.constraint->shared && !force_copy)
    constraint = source.constraint;
  else
    constraint = source.constraint ? new PinConstraint(*source.constraint) : new PinConstraint;
  chosen_sides = source.chosen_sides;
  side_hits = source.side_hits;
  set_mask = source.set_mask;
}

PinOptPin* term_pin_opt(const term_typ* term) { return term ? static_cast<PinOptPin*>(term->pinOpt()) : nullptr; }

PinOptPin* term_pin_opt_set(term_typ* term, const PinOptPin* record) {
  if (!term || !record) return nullptr;
  void** slot = term->pinOptSlot(true);
  if (!slot) return nullptr;
  if (!*slot) *slot = new PinOptPin(term->pname, term, nullptr, false);
  auto* own = static_cast<PinOptPin*>(*slot);
  own->copyFrom(*record, false);
  own->terminal = term;
  own->name = term->pname;
  return own;
}

void term_pin_opt_free(term_typ* term) {
  if (!term) return;
  void** slot = term->pinOptSlot(false);
  if (!slot || !*slot) return;
  delete static_cast<PinOptPin*>(*slot);
  *slot = nullptr;
}

PinAssignment* image_pin_assignment(const image_typ* image) { return image ? image->pin_assignment : nullptr; }

PinAssignment* component_pin_assignment(const place_typ* component) {
  return component ? component->pin_assignment : nullptr;
}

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
