/*
 * Works out how wide the members of a pair are when laid side by side, and makes the layer tables
 * and wire grids fit a search that routes them as one fat wire. The pitch calculation feeds the
 * layer widening, which saves the layer values, raises them and shifts grids so that the members
 * land on grid lines. That saved state is file-wide and holds one pair at a time, so each widening
 * is paired with a restore. A second file-wide state holds wire grids set aside while they are
 * zeroed. The snap flag is read by the pitch calculation and the box snapping, so it has to be set
 * for the connection beforehand.
 */
#include "route/pairs/pair_pitch.h"

#include <algorithm>
#include <array>
#include <string>
#include <cstdlib>

#include "checks/pair_rule_table.h"
#include "database/layers.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/routing/wire_grid.h"
#include "database/wire.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"

// An unpaired connection leaves snapping on whatever the control says. For a paired one, -1 lets
// the layout mode decide, 0 turns snapping off and other values turn it on.
void dp_init_snap_to_grid(const wire_typ* connection) {
  dp_snap_to_grid_on = true;
  if (!dp_conn_paired(connection)) return;
  const int v = get_ctrl_value("dp_snap_to_grid");
  dp_snap_to_grid_on = v == -1 ? is_ic_mode() : v != 0;
}

int32_t dp_pair_gap(wire_typ* const* wires, int n, int layer) {
  if (!wires || n <= 0 || !wires[0]) return -1;
  // Only a positive resolved gap counts; with 0 or -1 the largest gap among the members is taken.
  // The result stays -1 when no member yields one, which dp_lay_beside_partner takes as a reason
  // to give up and dp_pair_pitch treats as 0.
  const int32_t resolved = dp_wire_query(wires[0], layer, pair_param::kGap, -1);
  if (resolved > 0) return resolved;
  int32_t gap = -1;
  for (int i = 0; i < n; ++i) {
    int32_t w = -1, c = -1, g = -1;
    if (wires[i] && dp_member_width_gap(wires[i], &w, &c, &g, layer) == 0) gap = std::max(gap, g);
  }
  return gap;
}

int32_t dp_pair_pitch_of_members(int32_t* gap, wire_typ* const* wires, int n, int layer) {
  return dp_pair_pitch(gap, wires, n, layer, nullptr, nullptr);
}

// Walks the members across both axes at once, since the two grids may differ, placing each centre
// line one half width, the gap and the next half width after the last. Half widths round up: two
// members of width 5 with gap 4, unsnapped, have centres at 0 and 10 and edges at -3 and 13, so
// the result is 16, not 14.
int32_t dp_pair_pitch(int32_t* gap_out, wire_typ* const* wires, int n, int layer,
                      std::vector<dp_layer_offset>* offsets, std::vector<int32_t>* steps) {
  if (!wires || n <= 0 || !wires[0]) return 0;
  if (layer < 0) layer = wires[0]->layer;
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  const int32_t gap = std::max<int32_t>(dp_pair_gap(wires, n, layer), 0);
  if (gap_out) *gap_out = gap;
  int64_t x = 0, y = 0, start_x = 0, start_y = 0, first_x = 0, first_y = 0, last_x = 0, last_y = 0;
  int64_t largest_step = 0, last_half = 0;
  for (int i = 0; i < n; ++i) {
    int32_t w = -1;
    dp_member_width(wires[i], &w, layer);
    w = std::max<int32_t>(w, 0);
    const int64_t h = (w + 1) / 2;
    if (i > 0) x += h, y += h;
    if (dp_snap_to_grid_on) {
      // Later members snap upwards only, so snapping can widen the space to the previous member
      // but not eat into the gap.
      const int mode = i == 0 ? snap_mode::kNearest : snap_mode::kUp;
      x = snap_x_to_wire_grid(static_cast<int32_t>(x), layer, w, mode);
      y = snap_y_to_wire_grid(static_cast<int32_t>(y), layer, w, mode);
    }
    if (i == 0) {
      start_x = x - h, start_y = y - h;
      first_x = x, first_y = y;
    } else {
      largest_step = std::max({largest_step, x - last_x, y - last_y});
    }
    last_x = x, last_y = y, last_half = h;
    x += h + gap, y += h + gap;
  }
  // The axes can differ once snapped; the narrower cross-section is the one returned.
  const int64_t width = std::min(last_x + last_half - start_x, last_y + last_half - start_y);
  if (offsets && layer >= 0 && layer < static_cast<int>(offsets->size())) {
    dp_layer_offset& o = (*offsets)[static_cast<size_t>(layer)];
    // The fat wire's centre lies midway between the outer members. On a grid of 10 with centres at
    // 0 and 30, the middle is 15, off the grid, so an offset of 5 puts the members back on lines;
    // with centres at 0 and 20 the middle is 10 and no offset is needed.
    const int64_t half_x = (last_x - first_x) / 2, half_y = (last_y - first_y) / 2;
    if (gx > 0 && half_x % gx != 0) o.x = gx / 2;
    if (gy > 0 && half_y % gy != 0) o.y = gy / 2;
  }
  if (steps && layer >= 0 && layer < static_cast<int>(steps->size()))
    (*steps)[static_cast<size_t>(layer)] = std::max<int32_t>((*steps)[static_cast<size_t>(layer)],
                                                             static_cast<int32_t>(largest_step));
  return static_cast<int32_t>(width);
}

// -- layer widths and grid offsets of a fat search ----------------------------------------

namespace {

struct pair_layers {
  bool active = false;
  bool offsets_on = false;
  std::vector<layer_route_fields> saved;
  std::vector<dp_layer_offset> offsets;
  // Per layer and axis (x, y): the grid the offset went on was not the
  // layer's own, so taking the offset off gives the axis back to the
  // design's grid.
  std::vector<std::array<bool, 2>> borrowed;
};
pair_layers& layers_of_pair() {
  static pair_layers p;
  return p;
}
bool own_axis(int layer, bool x_axis);

}  // namespace

bool dp_pair_offsets_applied() { return layers_of_pair().offsets_on; }


int32_t dp_set_pair_layer_widths(wire_typ* const* wires, int n) {
  if (!wires || n <= 0 || !wires[0]) return 0;
  // Undoes an earlier widening first, otherwise the values saved below would be the widened ones
  // and the design's own would be lost.
  dp_restore_pair_layer_widths();
  pair_layers& p = layers_of_pair();
  const size_t count = static_cast<size_t>(design_layer_count) + 1;
  p.active = true;
  p.offsets.assign(count, dp_layer_offset{});
  p.borrowed.assign(count, {false, false});
  p.saved.clear();
  for (int z = 0; z <= design_layer_count; ++z) p.saved.push_back(layer_route(z));
  std::vector<int32_t> steps(count, 0);
  int32_t largest = 0, largest_gap = 0, first = -1, first_gap = 0;
  // Only ever raises a layer. The pitch grows by the same amount as the width, keeping the spacing
  // between wires: width 6 and pitch 10 raised to width 16 give pitch 20 and half width 7.
  const auto raise = [](int z, int32_t width) {
    layer_route_fields& r = layer_route(z);
    const int32_t grow = width - r.wire_width;
    if (grow <= 0) return;
    r.wire_width = width;
    r.half_width = (width + 1) / 2 - 1;
    if (r.pitch > 0) r.pitch += grow;
  };
  for (int z = 1; z <= design_layer_count; ++z) {
    int32_t gap = 0;
    const int32_t w = dp_pair_pitch(&gap, wires, n, z, &p.offsets, &steps);
    raise(z, w);
    largest = std::max(largest, w), largest_gap = std::max(largest_gap, gap);
    if (z == wires[0]->layer) first = w, first_gap = gap;
  }
  // Layer 0 holds what a layer without its own values takes.
  raise(0, largest);
  // Shifts the grids only after every layer is measured, because the measuring itself snaps to
  // them.
  dp_apply_pair_offsets(true);
  // The wires' own layer decides the result when it was measured, otherwise the largest values
  // over the layers do. Width 16 with gap 4 gives 8.
  if (first >= 0) largest = first, largest_gap = first_gap;
  return std::max(largest / 2, largest_gap);
}

void dp_restore_pair_layer_widths() {
  pair_layers& p = layers_of_pair();
  if (!p.active) return;
  // Must come before the state is cleared, since taking the offsets off needs the recorded offsets
  // and borrowed flags.
  dp_apply_pair_offsets(false);
  for (size_t z = 0; z < p.saved.size(); ++z) layer_route(static_cast<int>(z)) = p.saved[z];
  p = pair_layers{};
}

void dp_apply_pair_offsets(bool apply) {
  pair_layers& p = layers_of_pair();
  // Repeated calls with the same value do nothing, so an offset is not added or subtracted twice.
  if (!p.active || p.offsets_on == apply) return;
  p.offsets_on = apply;
  for (size_t z = 0; z < p.offsets.size(); ++z) {
    const int layer = static_cast<int>(z);
    const int32_t by[2] = {p.offsets[z].x, p.offsets[z].y};
    for (int a = 0; a < 2; ++a) {
      if (by[a] == 0) continue;
      int32_t xs = -1, ys = -1, xo = 0, yo = 0;
      get_layer_wire_grid(layer, &xs, &ys, &xo, &yo);
      const bool x_axis = a == 0;
      const int axis = x_axis ? grid_axis::kX : grid_axis::kY;
      const int32_t step = x_axis ? xs : ys, offset = x_axis ? xo : yo;
      if (apply) {
        // Noted before the grid is set, because setting a step of 0 or more makes the axis the
        // layer's own.
        p.borrowed[z][static_cast<size_t>(a)] = !own_axis(layer, x_axis);
        set_layer_wire_grid(std::max(step, 0), layer, axis, offset + by[a]);
      } else if (p.borrowed[z][static_cast<size_t>(a)]) {
        set_layer_wire_grid(-1, layer, axis, 0);
      } else {
        set_layer_wire_grid(std::max(step, 0), layer, axis, offset - by[a]);
      }
    }
  }
}

void install_pair_pitch_hooks() { set_pair_distance_hook(dp_pair_pitch_of_members); }

// -- grids set aside ------------------------------------------------------------------------

namespace {

struct saved_grid {
  int32_t x_step, y_step, x_offset, y_offset;
  // An axis the layer took from the design's grid takes it from there
  // again when the grids come back.
  bool x_borrowed = false, y_borrowed = false;
};
// Null while the grids are in force; non-null means they are zeroed and the real values are here.
std::vector<saved_grid>* saved_grids = nullptr;

// Whether the layer's wire grid on the axis is its own (not the design's
// grid it falls back to).
bool own_axis(int layer, bool x_axis) {
  const layer_typ* l = layer > 0 ? layer_record(layer) : nullptr;
  // A step of 0 still counts as the layer's own; a negative step or no grid record means it falls
  // back.
  const grid_info_typ* g = find_grid(l ? (std::string("wire-") + l->name).c_str() : "wire");
  return g && (x_axis ? g->x_step : g->y_step) >= 0;
}

void set_grid(int layer, const saved_grid& g) {
  set_layer_wire_grid(g.x_borrowed ? -1 : std::max(g.x_step, 0), layer, grid_axis::kX, g.x_borrowed ? 0 : g.x_offset);
  set_layer_wire_grid(g.y_borrowed ? -1 : std::max(g.y_step, 0), layer, grid_axis::kY, g.y_borrowed ? 0 : g.y_offset);
}

}  // namespace

bool dp_layer_grids_saved() { return saved_grids != nullptr; }

// Reports the real step even while the grids are set aside, when the live ones read 0.
int32_t dp_layer_grid_step(int layer, bool x_axis) {
  if (layer < 0) return 0;
  if (saved_grids) {
    const size_t z = static_cast<size_t>(layer);
    if (z >= saved_grids->size()) return 0;
    return x_axis ? (*saved_grids)[z].x_step : (*saved_grids)[z].y_step;
  }
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_layer_wire_grid(layer, &xs, &ys, &xo, &yo);
  return x_axis ? xs : ys;
}

void dp_save_layer_grids() {
  // A second save would record the zeroed grids over the real ones.
  if (saved_grids) return;
  saved_grids = new std::vector<saved_grid>;
  for (int z = 0; z <= design_layer_count; ++z) {
    saved_grid g{};
    get_layer_wire_grid(z, &g.x_step, &g.y_step, &g.x_offset, &g.y_offset);
    // The borrowed flags must be read before set_grid below writes a step of 0, after which the
    // axis would pass for the layer's own. Layer 0 has nothing to borrow from.
    g.x_borrowed = z > 0 && !own_axis(z, true);
    g.y_borrowed = z > 0 && !own_axis(z, false);
    saved_grids->push_back(g);
    set_grid(z, saved_grid{0, 0, 0, 0});
  }
}

void dp_restore_layer_grids() {
  if (!saved_grids) return;
  for (size_t z = 0; z < saved_grids->size(); ++z) set_grid(static_cast<int>(z), (*saved_grids)[z]);
  delete saved_grids;
  saved_grids = nullptr;
}

// Low edges snap down and high edges up, so the box does not shrink. With pair snapping off and
// the grids set aside, the real grids come back just for these snaps and are set aside again
// afterwards.
void dp_snap_box_out(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int32_t width, int layer) {
  const bool set_aside = !dp_snap_to_grid_on && dp_layer_grids_saved();
  if (set_aside) dp_restore_layer_grids();
  *xlo = snap_x_to_wire_grid(*xlo, layer, width, snap_mode::kDown);
  *ylo = snap_y_to_wire_grid(*ylo, layer, width, snap_mode::kDown);
  *xhi = snap_x_to_wire_grid(*xhi, layer, width, snap_mode::kUp);
  *yhi = snap_y_to_wire_grid(*yhi, layer, width, snap_mode::kUp);
  if (set_aside) dp_save_layer_grids();
}
