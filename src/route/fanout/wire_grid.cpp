/*
 * Keeps an x and y pitch with offsets for each layer, and one separate viakeepout grid, as state
 * of this unit. The setters store values as given, and snapping and the off-grid test read them
 * through get_layer_wire_grid. A layer that was not set reads as pitch -1 and offset 0. A pitch of
 * zero or less means no grid on that axis, so x and y can be gridded independently.
 */
#include "route/fanout/wire_grid.h"

#include <cstddef>
#include <vector>

#include "database/layers.h"
#include "geometry/shape.h"

namespace {
struct grid {
  int32_t x = -1, y = -1, x_offset = 0, y_offset = 0;
};
std::vector<grid>& grids() {
  static auto* g = new std::vector<grid>;
  return *g;
}

// The remainder is moved into 0..step-1 because % keeps the sign of a negative dividend; without
// that, down would lie above v. With step 10, offset 3 and v -4, r goes from -7 to 3, so down
// gives -7 and up gives 3. A value already on a line stays put in both directions.
int32_t snap(int32_t v, int32_t step, int32_t offset, int direction) {
  if (step <= 0) return v;
  long long r = (static_cast<long long>(v) - offset) % step;
  if (r < 0) r += step;
  if (r == 0) return v;
  long long down = static_cast<long long>(v) - r;
  return static_cast<int32_t>(direction > 0 ? down + step : down);
}
}  // namespace

void get_layer_wire_grid(int layer, int32_t* x, int32_t* y, int32_t* x_offset, int32_t* y_offset) {
  grid g;
  if (layer >= 0 && layer < static_cast<int>(grids().size())) g = grids()[static_cast<std::size_t>(layer)];
  if (x) *x = g.x;
  if (y) *y = g.y;
  if (x_offset) *x_offset = g.x_offset;
  if (y_offset) *y_offset = g.y_offset;
}

// Stand-in until via grids are built with their keepouts: there is no
// via-grid keepout net.
net_typ* via_grid_keepout_net() { return nullptr; }

void set_layer_wire_grid(int layer, int32_t x, int32_t y, int32_t x_offset, int32_t y_offset) {
  if (layer < 0) return;
  // Layers skipped by the growth get the default pitch of -1, so they still read as having no
  // grid.
  if (layer >= static_cast<int>(grids().size())) grids().resize(static_cast<std::size_t>(layer) + 1);
  grids()[static_cast<std::size_t>(layer)] = grid{x, y, x_offset, y_offset};
}

int32_t snap_x_to_wire_grid(int32_t x, int layer, int direction) {
  int32_t step, offset;
  get_layer_wire_grid(layer, &step, nullptr, &offset, nullptr);
  return snap(x, step, offset, direction);
}

int32_t snap_y_to_wire_grid(int32_t y, int layer, int direction) {
  int32_t step, offset;
  get_layer_wire_grid(layer, nullptr, &step, nullptr, &offset);
  return snap(y, step, offset, direction);
}

// An axis without a pitch keeps its coordinate while the other one snaps. With no current layer
// the index stays -1, which reads as no grid.
bool snap_point_to_layer_pitch(int32_t* x, int32_t* y, int layer) {
  if (layer < 0) layer = current_layer ? current_layer->index : -1;
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  if (gx <= 0 && gy <= 0) return false;
  auto nearest = [](int32_t v, int32_t step, int32_t offset) {
    if (step <= 0) return v;
    int32_t down = snap(v, step, offset, -1);
    long long past = static_cast<long long>(v) - down;
    // A tie goes up: with step 10 and offset 0, 15 becomes 20 and 14 becomes 10.
    return 2 * past >= step ? static_cast<int32_t>(down + step) : down;
  };
  *x = nearest(*x, gx, ox);
  *y = nearest(*y, gy, oy);
  return true;
}

namespace {
std::vector<int>& layer_conflicts() {
  static std::vector<int>* v = new std::vector<int>();
  return *v;
}
}  // namespace

int nofanout_pin_count = 0;

int layer_conflict_count(int layer) {
  const std::vector<int>& v = layer_conflicts();
  return layer >= 0 && layer < static_cast<int>(v.size()) ? v[layer] : 0;
}

void set_layer_conflict_count(int layer, int count) {
  if (layer < 0 || layer > 255) return;
  std::vector<int>& v = layer_conflicts();
  if (layer >= static_cast<int>(v.size())) v.resize(layer + 1, 0);
  v[layer] = count;
}

namespace {
grid viakeepout;
}

void viakeepout_grid(int32_t* x, int32_t* y, int32_t* x_offset, int32_t* y_offset) {
  if (x) *x = viakeepout.x;
  if (y) *y = viakeepout.y;
  if (x_offset) *x_offset = viakeepout.x_offset;
  if (y_offset) *y_offset = viakeepout.y_offset;
}

void set_viakeepout_grid(int32_t x, int32_t y, int32_t x_offset, int32_t y_offset) {
  viakeepout = grid{x, y, x_offset, y_offset};
}

// Only the coordinate across the segment is tested, on layer zlo; its ends may lie anywhere along
// the line.
bool off_grid_wire(const shape_typ* s) {
  if (!s || s->objKind() != OBJ_WIRE || s->shapeKind() != PATH) return false;
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(s->zlo, &gx, &gy, &ox, &oy);
  auto off = [](int32_t v, int32_t step, int32_t offset) {
    return step > 0 && (static_cast<int64_t>(v) - offset) % step != 0;
  };
  // A horizontal segment lies on a y grid line, a vertical one on an x line.
  if (s->dir() == DIR_E || s->dir() == DIR_W) return off(s->ypt, gy, oy);
  if (s->dir() == DIR_N || s->dir() == DIR_S) return off(s->xpt, gx, ox);
  return false;
}

// Stand-in until fanout checks end caps: no via or pin needs one.
void end_cap_check(bool) {}
void end_cap_check_area(bool, int32_t, int32_t, int32_t, int32_t) {}
