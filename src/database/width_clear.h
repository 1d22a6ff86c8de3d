// Width-dependent clearances: the entries of a rule that raise the clearance
// for wide objects, optionally only beyond a parallel length.  The design
// reader makes the entries; the rules and the checker query them.
#pragma once

#include <cstdint>

struct box_typ;
struct rule_typ;
struct shape_typ;

namespace width_clear_flags {
// Set for "adj_wire_width_thresh": the length threshold is then the width
// the neighbouring object must reach.
constexpr uint32_t kAdjacentWidth = 1u << 0;
constexpr uint32_t kWireWire = 1u << 2;
constexpr uint32_t kPinWire = 1u << 3;
constexpr uint32_t kViaWire = 1u << 4;
constexpr uint32_t kAreaWire = 1u << 5;
constexpr uint32_t kViaVia = 1u << 6;
constexpr uint32_t kViaPin = 1u << 7;
constexpr uint32_t kViaArea = 1u << 8;
constexpr uint32_t kAllKinds = kWireWire | kPinWire | kViaWire | kAreaWire | kViaVia | kViaPin | kViaArea;
}  // namespace width_clear_flags

struct width_clear_typ {
  width_clear_typ* next = nullptr;
  int32_t width_threshold = -1;
  int32_t clearance = -1;
  int32_t length_threshold = -1;  // 0 or less: none
  int32_t long_clearance = -1;
  uint32_t flags = 0;
};

width_clear_typ* new_width_clear();
void free_width_clear(width_clear_typ* entry);

// Whether the entry applies to the pair of object kinds (3 wire, 4 via,
// 6 area; 1, 2 and 5 pins), in either order.
bool width_clear_applies(const width_clear_typ* entry, int kind1, int kind2);
// The width of an object in these queries: a path's diameter, else the
// smaller side of the shape's box.
int32_t width_clear_object_width(const shape_typ* shape);

// The clearance the list gives two objects of these kinds and widths; box2
// may be null.  -1 when no entry applies.
int32_t width_clearance(const width_clear_typ* first, const box_typ* box1, const box_typ* box2, int kind1, int kind2,
                        int32_t width1, int32_t width2);
// The larger answer of the two lists for the two shapes (one answer when
// both lists are the same).
int32_t pair_width_clearance(const width_clear_typ* list1, const width_clear_typ* list2, const shape_typ* shape1,
                             const shape_typ* shape2, int kind1, int kind2);
// The larger clearance of the first entry that applies to the kinds and
// whose threshold is not above the width; -1 when none or for a width of 0
// or less.
int32_t max_width_clearance(const width_clear_typ* first, int32_t width, int kind1, int kind2);
// Raises the rule's clearances to what its width-dependent entries ask for a
// wire of that width.
void apply_width_clearances(rule_typ* rule, int32_t width);
// Sets the (a, b) and (b, a) clearances of the rule.
void set_clearance_pair(rule_typ* rule, int kind_a, int kind_b, int32_t value);
// Same adjacent-width mode and the same object-kind pairs.
bool same_width_clear_key(const width_clear_typ* a, const width_clear_typ* b);
