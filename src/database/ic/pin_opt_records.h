// The pin-optimisation records of IC soft blocks: the rule of one pin, the
// range and cost window of one side, the options of an image, a component
// or the whole design, and the per-terminal working record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/box.h"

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
  // Component side records only: the outline edges on the side.
  std::vector<box_typ> edges;
  // Component side records: the extent of the edges along the side, kept
  // in the offsets (top and bottom in x, right and left in y).
  void updateExtent(int side);

  // Everything but the cost's resolved mark and the edges.
  void copyFrom(const SideRange& source);
  // Turns the given values into the distances kept free at the two ends of
  // the side [start, end], each at least minimum, and the cost window once
  // into absolute coordinates; true when the side has no room left.
  bool resolve(int32_t start, int32_t end, int32_t minimum);
  // The cost window as the interval [low, high] for a pin of the width,
  // centred when the window is narrower than the pin.
  void fitCostWindow(int32_t& low, int32_t& high, int32_t width) const;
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
  // The same with one spacing for all four sides, stored when positive.
  void setBus(int32_t count, int32_t spacing, int32_t width);
  SideRange& makeSideRange(int side, const SideRange* source);
  // The stored value of the side; on a routing layer (1 .. layer count) at
  // least that layer's minimum wire width.  Sides outside 0..4 give 0.
  int32_t pinWidth(int side, int layer) const;
  int32_t pinThickness(int side, int layer) const;
  void setPinWidth(int side, int32_t width);
  void setPinThickness(int side, int32_t thickness);
};

// One entry of a pin-order group, and a group of one side.
struct PinOrderEntry {
  std::string name;
  int32_t number = 0;
  int32_t second = 0;
};
struct PinOrderGroup {
  int32_t side = 0;
  std::vector<PinOrderEntry> entries;
};

// The options of an image, a component or the design, as the rule
// language gives them; the working tables of the assignment itself (pitch
// cache, jumper use, side records, edge ranges, pin-order groups) come with
// the assignment.
struct PinOptPin;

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
  // The component's outline by side (1..4), made by the set-up.
  std::array<std::optional<SideRange>, kSideCount> side_records;
  std::vector<PinOrderGroup> pin_order;
  // What the layer rules give each side and layer as the pins' pitch,
  // made on the first ask of a run (0: not made yet).
  std::array<std::vector<int32_t>, kSideCount> pitch_cache;
  // How much of each side and layer external jumpers use, and what a side
  // holds (0: not measured yet).
  std::array<std::vector<int32_t>, kSideCount> jumper_use;
  std::array<int64_t, kSideCount> jumper_capacity = {};
  // A working copy of the image's options that a pin optimisation run gave
  // the component (a define of the component's own makes it the user's).
  bool copied_from_image = false;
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
  // Takes from the design-level record what this one does not set itself
  // (not the macro type, legal edges, layers, pin order or default
  // constraint).
  void inheritFrom(const PinAssignment& design);
  // The side record's extent along the side; false without a record.
  bool sideExtent(int side, int32_t* start, int32_t* end) const;
  const std::vector<box_typ>* sideEdges(int side) const;
  // The edge of the side that covers the box across the side and lies
  // nearest outward of it (the first on ties), or none.
  const box_typ* nearestEdge(int side, const box_typ& box) const;
  // How far a pin on the layer keeps from the corners of the side.
  int32_t cornerDistance(int side, int layer) const;
  // The least distance between neighbouring pins on the side and layer:
  // from a corner (cornerMode), centre to centre, or edge to edge; with
  // snap and snap_on_grid the edge-to-edge and centre distances grow onto
  // the layer's wire grid.  0 for a side or layer out of range.
  int32_t pinPitch(int side, int layer, bool cornerMode, bool snap, bool centre);
  // Where across the side a pin of thickness t sits from the boundary.
  int32_t acrossOffset(int layer, int side, int32_t t) const;
  // The coordinate across the side at which the pin goes on the outline
  // edge (y for top and bottom, x for right and left), given its across
  // offset o and thickness t; wrongWayGrid lets a pin take the coarser
  // grid of a neighbouring layer that runs across it.
  int32_t edgePosition(const box_typ& edge, int layer, int side, int32_t o, int32_t t, const PinOptPin* pin,
                       bool wrongWayGrid) const;
  // Carries the legal edges, layers, pin spacing, side records and pin
  // order onto a component turned by angle degrees and mirrored.
  void orient(double angle, int mirror);
  // The four sides of the owning component from its placed outline, each
  // with its edges and extent; an empty layer row of a side takes the
  // design's.  1 when the outline does not give all four sides.
  int buildSidesFromOutline(const PinAssignment& design);
  // The sides against the options (reported); then the pin count bounded
  // by the legal edges and a default constraint made when missing.
  int checkEdges();
};

// What a routing layer's rule (its own, else the design's) gives the pin
// pitch, each scaled by the router's clearance scale: the centre distances
// of a minimum-width path to a via and of two such vias, counting the via
// as wide as the path, and the layer's wire grid pitch (its routing pitch
// without a grid).
struct pin_layer_rule {
  int32_t path_to_via = 0;
  int32_t via_to_via = 0;
  int32_t wire_grid_pitch = 0;
  // What a pin keeps from other pins, and from other objects.
  int32_t default_clearance = 0;
  int32_t pin_offset = 0;
};
pin_layer_rule pin_opt_layer_rule(int layer);
// The smallest positive pad extent on exactly the layer (across: in x,
// else in y) among the design's vias whose span holds the layer; 0 without.
int32_t max_via_extent(bool across, int layer);

// The value moved one unit inward (down for top and right, up for bottom
// and left) and onto the grid offset + k * step.
int32_t snap_inward_to_grid(int32_t value, int side, int32_t step, int32_t offset);
// The nearest signal routing layer above the layer (else below) whose
// tracks run along the side, with a grid across the side coarser than
// step (or as coarse with an offset); 0 without.
int find_coarser_adjacent_grid(int layer, int side, int32_t step, int32_t* grid, int32_t* offset);

// A pin or SMD terminal of a block with pin rules whose own record makes
// it an external jumper.
bool term_is_external_jumper(const term_typ* t);
// External jumpers on a side and layer of their block: the use grows by
// the amount; the amount fits while the use stays within the layer's
// feedthrough percentage of the side (other terminals always fit).
void jumper_use_add(const term_typ* t, int side, int layer, int32_t amount);
bool jumper_use_fits(const term_typ* t, int side, int layer, int32_t amount);

// The default constraint of an assignment: its pin count and thickness,
// fitted to it, and shared by the pins that have none of their own.
std::unique_ptr<PinConstraint> make_default_constraint(PinAssignment& assignment);

// A candidate shape of a pin.
struct PinOptSpot {
  int32_t layer = 0;
  int32_t side = 0;
  box_typ box;
};

// A pin's working record of one side in the position search.
struct PinSideEdge {
  void* range = nullptr;
  std::array<int32_t, 4> values = {};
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
  // Candidates in the order added.
  std::vector<PinOptSpot> spots;
  std::array<std::optional<PinSideEdge>, kSideCount> side_edges;
  // Made by a pin optimisation run from the image pin or the block's
  // default, not by a define: the next run makes it afresh.
  bool derived = false;
  // The must side the side assignment gave this pin (a side mask bit, 0
  // none) and whether one was given: kept apart from the terminal's flag
  // words, whose bits mean other things to other subsystems.
  uint8_t assigned_side = 0;
  bool side_assigned = false;
  // The terminal the pin's connection leads to, when it has exactly one.
  term_typ* partner = nullptr;
  // The global wire of its connection that crosses the pin's edge (the
  // shortest one), none when none does.
  const struct wire_typ* global_wire = nullptr;
  // The side and layer the position search placed the pin on (0: none).
  int32_t placed_side = 0, placed_layer = 0;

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
  void addSpot(const PinOptSpot& spot) { spots.push_back(spot); }
  // The cost of a position on the side: 0 without a window, else the base
  // cost plus the distance outside the window.
  int32_t sideCost(int side, int32_t position) const;
  // The position pulled into the side's cost window, if it has one.
  int32_t clampToCost(int side, int32_t position) const;
  bool isOptimised(bool skip_supply) const;
  bool isEvenBus() const;
  // Where on the bus pitch b a pin of length a (with base c) puts its
  // first bit; checkBus: an odd count of pitches also centres on one.
  int32_t busOffset(int32_t a, int32_t b, int32_t c, int side, bool checkBus) const;
  // The interval [low, high] along the side where the pin may go: at the
  // spot, the nearest outline edge within the block's corner distance;
  // else the side range's window (-1, -1 without a range).  An inside
  // block pin with a range takes the range's cost window.  The side's
  // range, or none.
  const SideRange* sideWindow(int side, int32_t& low, int32_t& high, const PinOptSpot* spot) const;
  // Made zeroed on first use; sides outside 0..4 give none.
  PinSideEdge* sideEdgeRecord(int side);
  // Carries the allowed and must sides, ranges and layers onto a component
  // turned by angle degrees and mirrored.
  void orient(double angle, int mirror);
  // Fits the pin's own constraint to its block: sides the block does not
  // allow go, the ranges are resolved against the block's sides and the
  // pin counts bounded by the sides left.  1 after a reported range with no
  // room.
  int setUp(PinAssignment& block);
};

// The side a side comes to under a turn of angle degrees (quarter turns:
// right to top, top to left, left to bottom, bottom to right), a mirror (1
// swaps right and left, 2 top and bottom, 3 both), and both in the order
// the program turns components in (inverse: the other order).
int rotate_side(int side, double angle);
int mirror_side(int side, int mirror);
int orient_side(int side, double angle, int mirror, bool inverse);
// 0 and 15 stay; other masks move bit by bit.
uint8_t orient_side_mask(uint8_t mask, double angle, int mirror, bool inverse);
// Ranges of sides 1..4 move to their sides; a side left without one takes
// a copy of the all-sides range.
void orient_side_ranges(std::array<std::optional<SideRange>, kSideCount>& ranges, double angle, int mirror);
void orient_layer_rows(PinLayerTable& table, double angle, int mirror, bool inverse);
// Positive values of sides 1..4 move; a positive all-sides value fills
// the sides left at 0 or below.
void orient_side_values(side_values& values, double angle, int mirror);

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
