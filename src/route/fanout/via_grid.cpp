#include "route/fanout/via_grid.h"

#include <algorithm>

#include "database/library.h"
#include "database/term.h"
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
