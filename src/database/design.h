// Design-wide facts that many subsystems read.
#pragma once

#include <cstdint>

#include "runtime/layout_mode.h"

struct design_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// The design's boundary box in database units.
extern design_box design_bounds;
// The signal and PCB boundaries (from the "signal" and "PCB" boundary
// shapes), kept by the design reader; while one is empty the design bounds
// stand for it.
extern design_box signal_boundary;
extern design_box pcb_boundary;
design_box signal_boundary_box();
design_box pcb_boundary_box();
// The word that names the design's kind in messages ("PCB" by default).
extern const char* design_kind_word;
// Set when the design's control options asked for vias at SMD pads.
extern bool via_at_smd_given;
// The word the via-at-SMD rule was last set under by command ("via_at_smd"
// or "via_on_pin"): files that restate the rule use the user's word.
extern const char* via_at_smd_word;
// Number of components of the design.
int design_component_count();

// -- mode predicates: each caller names what it asks ---------------------------------

struct shape_typ;

bool is_pcb_mode();
// IC mode and device-level inter-layer rules present.
bool ic_interlayer_rules();
// The new_polygon_decomposition control is 1 or 2.
bool new_polygon_decomposition_on();
// The test-point state (0, 1 or 2), written by the test-point code.
extern int test_point_state;
bool ic_test_point_state1();
bool ic_test_point_state2();
bool ic_search_tapering();
// Not IC mode and the host CAD system is "quorin" (any case).
bool is_quorin_host();
// IC mode, or the shape's bit that asks paths to become rectangles.
bool ic_mode_or_shape_flag(const shape_typ* s);
// (IC mode or microvia) and rotate_via.
bool ic_or_mode_flag();
