// Conflict markers: the record a check leaves for each conflict it finds, a
// shape in the zone index that shows where and on which layers the conflict
// is.  The markers of the check running form the running chain; the
// design's markers are one chain that the next check replaces.
#pragma once

#include <cstdint>

#include "database/shapes/shape_queries.h"

struct term_typ;
struct rule_source;

namespace marker_flags {
constexpr uint32_t kReentrant = 0x20;
constexpr uint32_t kAntenna = 0x40;
constexpr uint32_t kSquare = 0x400;
}  // namespace marker_flags

// A clearance conflict marker: the conflicting shapes are object1 and
// object2 (the same shape for a violation of one object); the required
// clearance is the shape's diameter.
class conflict_marker : public clearance_penalty {
 public:
  uint32_t rule_flags = 0;
  uint32_t details = 0;

  shape_typ* shapeA() const { return static_cast<shape_typ*>(object1); }
  shape_typ* shapeB() const { return static_cast<shape_typ*>(object2); }
  void penaltyQuery(char* text, size_t size) const override;
  void explain() const override;
  // The rule that required the clearance; the caller deletes it.
  rule_source* ruleQuery() const;
};

// The design's conflict markers (chained through their shapes' next).
extern penalty_marker* design_conflict_markers;
conflict_marker* first_conflict_marker();
// The markers of the check running.
conflict_marker* running_markers_head();
conflict_marker* running_markers_tail();

// Makes a marker and appends it to the running chain.
conflict_marker* new_conflict_marker(int dir, int32_t clearance, int zlo, int zhi, int32_t xlo, int32_t ylo,
                                     int32_t xhi, int32_t yhi, shape_typ* a, shape_typ* b);
// Forgets the running chain (the next marker starts a new one).
void clear_conflict_marker_list();
// The running chain becomes the design's chain.
void adopt_running_markers();
// Appends the running chain in front of the design's chain.
void prepend_running_markers();
// Removes every design marker (undoably while undo records) and forgets the
// running chain.
void remove_all_conflict_markers();
// Removes the design markers that meet the area.
void remove_markers_in_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer);
// Removes the design markers that name a shape of the chain, so that no
// marker outlives the shapes it points at.
void remove_markers_of_shapes(const shape_typ* chain);
// The same for one shape.
void remove_markers_of_shape(const shape_typ* shape);
int count_conflict_markers();

// Whether the shape belongs to a fixed object, by owner kind.
bool shape_is_fixed(const shape_typ* s);
// A wiring polygon against a fixed object or another wiring polygon.
bool conflict_involves_polygon(const shape_typ* a, const shape_typ* b);
bool via_pair_marker_suppressed(const shape_typ* a, const shape_typ* b, int low, int high, int layer);
// The crossing coordinate of the line through the two points at the value.
void x_at_y(int32_t* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y);
void y_at_x(int32_t* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x);
void box_overlap(const box_typ& a, const box_typ& b, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);

// The marker of a conflict between two shapes on a layer; false when none
// was made (suppressed, or the same marker exists).
bool add_conflict_marker(shape_typ* a, shape_typ* b, int layer, bool crossover, uint32_t rule_flags);
bool add_polygon_conflict_marker(shape_typ* a, shape_typ* b, int layer, bool crossover, uint32_t rule_flags);
bool add_reentrant_marker(shape_typ* a, shape_typ* b, int layer);
bool add_weak_connection_marker(shape_typ* a, shape_typ* b, int layer);
void mark_via_conflict(term_typ* via, uint32_t rule_flags);
void mark_via_conflict_on_layer(term_typ* via, const int32_t* clearances, uint32_t rule_flags);
void add_square_marker(shape_typ* s, const box_typ& box, int layer, int32_t width);
void add_antenna_marker(shape_typ* s, int upper_layer, double ratio, bool keep_chain);
void add_object_marker(term_typ* term, shape_typ* s, int layer, int32_t clearance, int32_t xlo, int32_t ylo,
                       int32_t xhi, int32_t yhi, uint32_t rule_flags, bool adopt);
// Counts one more conflict in the shape's conflict byte (the high nibble,
// at most 15) and marks its kind (1 clearance, 2 crossover).
void count_shape_conflict(shape_typ* s, bool crossover);
