// Before fanout, pins whose shapes are circles or wide paths are examined
// in pairs: two pins of different terminals that are diagonal neighbours
// with room for a diagonal fanout line between them are marked for
// decomposition, and with room for two lines also for a staggered escape.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;

// The fanout marks of a terminal (kept in its routing word).
namespace fanout_marks {
constexpr int32_t kDecompose = 1 << 0;
constexpr int32_t kStagger = 1 << 1;
constexpr int32_t kEscaped = 1 << 2;  // an SMD pin's escape is done
}  // namespace fanout_marks
bool term_decompose_marked(const term_typ* t);
bool term_stagger_marked(const term_typ* t);

// Examines every candidate pin shape of the design.
void decompose_pin_shapes();
void mark_pin_pair_decompose(shape_typ* s, int diag_lines, int decompose_all);
// Wire width plus wire-to-wire clearance at the shape's centre on the layer.
int32_t pin_layer_spacing(const shape_typ* s, int layer);
// The direction code (1 N .. 8 NW) of the neighbour seen from the shape, 0
// at the same place; the distance out.
int pin_pair_direction(const shape_typ* s, const shape_typ* neighbour, int32_t* distance);
bool pin_shape_candidate(const shape_typ* s);
bool pin_shape_excluded(const shape_typ* s);
bool pin_shape_not_at_corner(const shape_typ* s);
void reset_fanout_pin_state(const shape_typ* s);
// Flags the circles of decompose-marked terminals.
void mark_decomposed_pin_shapes();
// Pairs marked so far (never reset).
int pin_pairs_decomposed();
int pin_pairs_staggered();
