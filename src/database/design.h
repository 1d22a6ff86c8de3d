// Design-wide facts that many subsystems read.
#pragma once

#include <cstdint>

struct design_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// The design's boundary box in database units.
extern design_box design_bounds;
// True in the IC layout mode.
extern bool ic_mode_flag;
inline bool is_ic_mode() { return ic_mode_flag; }
// The word that names the design's kind in messages ("PCB" by default).
extern const char* design_kind_word;
// Number of components of the design.
int design_component_count();
