#include "route/fanout/via_grid.h"

#include <algorithm>

#include "database/library.h"
#include "database/term.h"
#include "database/layers.h"
#include "rules/rule_record.h"
#include "rules/rules.h"
#include "geometry/shape.h"

namespace {
int32_t grid_pitch_x = 0, grid_pitch_y = 0, grid_offset_x = 0, grid_offset_y = 0;

int32_t snap(int32_t v, int32_t pitch, int32_t offset) {
  if (pitch <= 0) return v;
  int64_t d = int64_t{v} - offset;
  int64_t below = d >= 0 ? d / pitch * pitch : -((-d + pitch - 1) / pitch) * pitch;
  // Halfway between two grid lines goes to the lower one.
  int64_t pick = d - below > pitch - (d - below) ? below + pitch : below;
  return static_cast<int32_t>(pick + offset);
}
}  // namespace

// Stand-in until fanout keeps a via grid per via: every via uses the design's.
void get_via_grid(const term_typ*, int32_t* pitch_x, int32_t* pitch_y, int32_t* offset_x, int32_t* offset_y) {
  if (pitch_x) *pitch_x = grid_pitch_x;
  if (pitch_y) *pitch_y = grid_pitch_y;
  if (offset_x) *offset_x = grid_offset_x;
  if (offset_y) *offset_y = grid_offset_y;
}

void set_via_grid(int32_t pitch_x, int32_t pitch_y, int32_t offset_x, int32_t offset_y) {
  grid_pitch_x = std::max(0, pitch_x), grid_pitch_y = std::max(0, pitch_y);
  grid_offset_x = offset_x, grid_offset_y = offset_y;
}

int32_t snap_x_to_via_grid(int32_t x, const term_typ* via) {
  int32_t px, py, ox, oy;
  get_via_grid(via, &px, &py, &ox, &oy);
  return snap(x, px, ox);
}

int32_t snap_y_to_via_grid(int32_t y, const term_typ* via) {
  int32_t px, py, ox, oy;
  get_via_grid(via, &px, &py, &ox, &oy);
  return snap(y, py, oy);
}

int32_t snap_to_via_grid_axis(int32_t v, int axis, int direction) {
  const int32_t pitch = axis == 0 ? grid_pitch_x : grid_pitch_y;
  const int32_t offset = axis == 0 ? grid_offset_x : grid_offset_y;
  if (pitch <= 0 || direction == 0) return snap(v, pitch, offset);
  int64_t d = int64_t{v} - offset;
  int64_t below = d >= 0 ? d / pitch * pitch : -((-d + pitch - 1) / pitch) * pitch;
  if (direction > 0 && below < d) below += pitch;
  return static_cast<int32_t>(below + offset);
}

namespace {
int32_t via_size(const padstack_typ* pad) {
  if (pad->default_diameter > 0) return pad->default_diameter;
  if (pad->size > 0) return pad->size;
  int32_t size = 0;
  for (const shape_typ* s = pad->shapes; s; s = s->next)
    size = std::max({size, s->xhi - s->xlo, s->yhi - s->ylo});
  return size;
}
}  // namespace

// Stand-in until the via rules give a via-to-via clearance of their own: the
// design-wide clearance of the router's layer table stands for it, and vias
// stack on one point whenever the design's stack-via rule allows stacking.
int32_t via_to_via_spacing(const padstack_typ* a, const padstack_typ* b, int) {
  if (!a || !b) return -1;
  if (pcb_design_rule) {
    const uint32_t stack = (pcb_design_rule->rule_flags & rule_flag_bits::kStackViaMask) >> rule_flag_bits::kStackViaShift;
    if (stack >= 2) return -1;
  }
  const int32_t clearance = std::max(0, layer_route(0).clearance);
  return (via_size(a) + 1) / 2 + (via_size(b) + 1) / 2 + clearance;
}

// Stand-in until fanout chooses vias by its via rules: the first via
// definition whose padstack spans exactly the two layers.
padstack_typ* select_via_for_layers(int low, int high) {
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    padstack_typ* pad = v->p_pads;
    if (!pad || !pad->shapes) continue;
    int lo = 255, hi = 0;
    for (shape_typ* s = pad->shapes; s; s = s->next)
      if (s->zlo > 0) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
    if (lo == low && hi == high) return pad;
  }
  return nullptr;
}
