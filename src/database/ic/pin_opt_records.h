// The pin-optimisation records of IC soft blocks: the rule of one pin, the
// range and cost window of one side, the options of an image, a component
// or the whole design, and the per-terminal working record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct image_typ;
struct layer_typ;
struct place_typ;
struct term_typ;

// Sides: 0 all, 1 top, 2 bottom, 3 right, 4 left; side masks top 1, bottom
// 2, right 4, left 8.
constexpr int kSideCount = 5;
constexpr uint8_t kAllSidesMask = 15;
using side_values = std::array<int32_t, kSideCount>;

// Five rows of layers, one per side index; a layer is in a row once.
struct PinLayerTable {
  std::array<std::vector<layer_typ*>, kSideCount> rows;
  bool empty() const;
};

// A cost window: distances from the two ends of a side until resolved.
struct SideCost {
  int32_t base = 0;
  int32_t start = INT32_MAX;
  int32_t end = INT32_MIN + 1;
  bool resolved = false;
};

struct SideRange {
  int32_t kind = 0;  // 0 none, 1 coordinate, 2 percentage
  int32_t start_offset = 0, end_offset = 0;
  double start_value = 0, end_value = 0;
  int32_t window_low = 0, window_high = 0;
  bool explicit_range = false;
  std::optional<SideCost> cost;

  // Everything but the cost's resolved mark.
  void copyFrom(const SideRange& source);
};

// The rule of one pin.
struct PinConstraint {
  uint8_t allowed_sides = kAllSidesMask;
  uint8_t must_sides = 0;
  std::array<std::optional<SideRange>, kSideCount> side_ranges;
  PinLayerTable layers;
  int32_t min_pins = 1;
  int32_t max_pins = 2;
  side_values pin_widths = {};
  side_values pin_thickness = {};
  // Bit count, then the bus spacings of top, bottom, right and left.
  std::optional<side_values> bus;
  std::optional<side_values> bit_widths;
  uint32_t set_mask = 0;
  uint8_t pin_type = 1;  // 0 supply, 1 signal, 2 bus, 3 internal_jumper, 4 external_jumper, 5 io
  bool floating = true;
  bool inside_block = false;
  // A default constraint owned by a pin assignment: pins pointing at it
  // never free it.
  bool shared = false;

  PinConstraint() = default;
  // A copy is never shared, and always has a bus record.
  PinConstraint(const PinConstraint& source) { copyFrom(source); }
  PinConstraint& operator=(const PinConstraint& source) {
    if (this != &source) copyFrom(source);
    return *this;
  }
  // The defaults; the bus record and bit widths stay.
  void reset();
  void copyFrom(const PinConstraint& source);
  // Makes the bus record when missing (count 1, spacings 0); a positive
  // count replaces the count; given spacings are taken as they are.
  void setBusFrom(int32_t count, const int32_t* spacings, int32_t width);
  SideRange& makeSideRange(int side, const SideRange* source);
};

// The options of an image, a component or the design, as the rule
// language gives them; the working tables of the assignment itself (pitch
// cache, jumper use, side records, edge ranges, pin-order groups) come with
// the assignment.
struct PinAssignment {
  const char* name = nullptr;  // not owned
  void* owner = nullptr;       // the image or component
  int32_t macro_type = 0;      // 0 soft, 1 hard, 2 io
  int32_t num_pins = 2;
  uint8_t legal_edges = kAllSidesMask;
  side_values pin_spacing = {};
  side_values corner_spacing = {-1, -1, -1, -1, -1};
  side_values bus_spacing = {};
  side_values edge_offset = {-1, -1, -1, -1, -1};
  side_values pin_thickness = {};
  int32_t min_pin_grid = 0;  // 0 path_to_via, 1 layer_grid, 2 via_to_via, 3 zero_corner
  PinLayerTable layers;
  uint32_t feedthrough_sides = 0;  // side mask, 0x10 vertical, 0x20 horizontal
  int32_t cut_keepout = 2;         // 0 off, 1 image, 2 chip
  // Per layer number (0 .. layer count); 100 when not given.
  std::vector<int32_t> feedthrough_percentage;
  uint32_t set_mask = 0;
  std::unique_ptr<PinConstraint> default_constraint;
  bool pin_on_boundary = false;
  bool pin_inside_block = false;
  bool skip_supply = true;
  bool snap_on_grid = true;
  // The assignment's result is in the image pins (the pin-placement file
  // writes only such images).
  bool written_back = false;

  PinAssignment(const char* name, void* owner);
  // A copy without name and owner.
  explicit PinAssignment(const PinAssignment& source);
  PinAssignment& operator=(const PinAssignment&) = delete;
  // Copies the fields the source's set mask names (every field with all);
  // a default constraint is always copied; the masks are joined.
  void merge(const PinAssignment& source, bool all);
};

// The working record of one terminal.
struct PinOptPin {
  const char* name = nullptr;  // the terminal's name, not owned
  term_typ* terminal = nullptr;
  PinConstraint* constraint = nullptr;
  uint8_t side_hits = 0;
  uint8_t chosen_sides = 0;
  uint32_t set_mask = 0;
  int32_t best_cost = INT32_MAX;

  // Points at the constraint, or owns a copy of it (copy set, or none given:
  // then the defaults).
  PinOptPin(const char* name, term_typ* terminal, PinConstraint* constraint, bool copy);
  PinOptPin(const PinOptPin&) = delete;
  PinOptPin& operator=(const PinOptPin&) = delete;
  ~PinOptPin();
  // Takes the source's constraint (shared ones by reference unless a copy is
  // forced), chosen sides, side hits and set mask.
  void copyFrom(const PinOptPin& source, bool force_copy);
  bool ownsConstraint() const { return constraint && !constraint->shared; }
};

// Merges the record into the terminal's pin-optimisation record (made on
// demand), which then names the terminal; the terminal's record, or none.
PinOptPin* term_pin_opt_set(term_typ* term, const PinOptPin* record);
void term_pin_opt_free(term_typ* term);
PinOptPin* term_pin_opt(const term_typ* term);

// The pin assignment an image or a component holds, or none.
PinAssignment* image_pin_assignment(const image_typ* image);
PinAssignment* component_pin_assignment(const place_typ* component);
// Puts the record (owned from now on; none: the record goes) in place of the
// owner's present one, which is freed; names the record after its owner.
void set_image_pin_assignment(image_typ* image, std::unique_ptr<PinAssignment> record);
void set_component_pin_assignment(place_typ* component, std::unique_ptr<PinAssignment> record);
// Frees a record that its owner gives up.
void delete_pin_assignment(PinAssignment* record);
