// Conflict markers: the record a check leaves for each conflict it finds, a
// shape in the zone index that shows where and on which layers the conflict
// is.  The markers of the check running form the running chain; the
// design's markers are one chain that the next check replaces.
#pragma once

#include <cstdint>

#include "database/conflict_marker.h"
#include "database/shapes/shape_queries.h"

struct term_typ;

namespace marker_flags {
constexpr uint32_t kReentrant = 0x20;
constexpr uint32_t kAntenna = 0x40;
constexpr uint32_t kSquare = 0x400;
}  // namespace marker_flags

// The first of the design's markers.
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
// After markers went from the design's chain whose head was the one given:
// a running chain that is that chain is forgotten, so that it names no
// marker that went (the next marker starts a new one).
void forget_running_markers_of(const penalty_marker* old_head);
// Removes every design marker (undoably while undo records) and forgets the
// running chain.
void remove_all_conflict_markers();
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
