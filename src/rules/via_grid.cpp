/*
 * Keeps a step and offset per axis for one padstack or for all vias, and moves via centre
 * coordinates onto the resulting lines. Each axis is resolved on its own: the via's own grid, then
 * the global one, then the manufacturing pitch of the first pitched layer the via spans, and
 * without any of these the coordinate stays as it is. Point, range and box snapping all end in one
 * per-axis routine. The second half turns the same sources into a step and offset pair per axis,
 * whose line arithmetic then shrinks or grows boxes and clips octagons held in half units.
 */
#include "rules/via_grid.h"

#include <algorithm>
#include <string>

#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/octagon.h"
#include "geometry/shape.h"
#include "rules/grid_tests.h"
#include "database/routing/wire_grid.h"

// Follows the base link one level only; a plain via is its own owner.
const padstack_typ* via_grid_owner(const padstack_typ* via) {
  if (!via) return nullptr;
  return via->array_base ? via->array_base : via;
}

// The check only decides when its own loops end; the grid is defined and 0 returned whatever it
// finds. Defining a grid on an array via writes to its base padstack, so every via sharing that
// base sees the change.
int set_via_grid(int32_t step, padstack_typ* via, int axis, int32_t offset, bool check) {
  if (check && any_layer_pitch_set()) {
    if (via) {
      for (int z = via->zlo; z >= 1 && z <= via->zhi; ++z)
        if (check_via_grid_against_pitch(via, step, axis, offset, layer_mfg_pitch(z), true, false, z) != 0) break;
    } else {
      // A global grid reaches only vias that have no grid of their own on the axis, so the others
      // are left out of the check.
      bool stop = false;
      for (term_typ* v = first_via_definition(); v && !stop; v = v->next_in_list) {
        const padstack_typ* p = v->p_pads;
        if (!p) continue;
        const grid_info_typ* own = via_grid_owner(p)->via_grid;
        // A negative step marks an axis as unset, while a step of 0 counts as set.
        const bool free_x = !own || own->x_step < 0, free_y = !own || own->y_step < 0;
        int a = axis;
        // For both axes the check narrows to the free one: a via with its own x grid is tested on
        // y alone.
        if (axis == grid_axis::kBoth) {
          if (!free_x && !free_y) continue;
          if (!free_x) a = grid_axis::kY;
          if (!free_y) a = grid_axis::kX;
        } else if ((axis == grid_axis::kX && !free_x) || (axis == grid_axis::kY && !free_y)) {
          continue;
        }
        // The z >= 1 test ends the loop at once for a padstack whose range starts below layer 1. A
        // result of 2 stops the scan of all remaining vias, not just this one.
        for (int z = p->zlo; z >= 1 && z <= p->zhi; ++z)
          if (check_via_grid_against_pitch(p, step, a, offset, layer_mfg_pitch(z), true, true, z) == 2) {
            stop = true;
            break;
          }
      }
    }
  }
  if (!via) {
    define_grid("via", step, axis, offset);
    return 0;
  }
  padstack_typ* owner = via->array_base ? via->array_base : via;
  const std::string name = std::string("via-") + (via->name ? via->name : "");
  owner->via_grid = define_grid(name.c_str(), step, axis, offset);
  return 0;
}

namespace {

// The grid on one axis for the via: its own when set there, else the global.
const grid_info_typ* via_grid_for(const padstack_typ* via, bool x_axis) {
  const padstack_typ* owner = via_grid_owner(via);
  const grid_info_typ* own = owner ? owner->via_grid : nullptr;
  // The test is per axis, so x may come from the via's own grid and y from the global one.
  if (own && (x_axis ? own->x_step : own->y_step) >= 0) return own;
  const grid_info_typ* g = global_via_grid();
  if (g && (x_axis ? g->x_step : g->y_step) >= 0) return g;
  return nullptr;
}

// The first layer of the via's range with a pitch, or 0.
int first_pitched_layer(const padstack_typ* via) {
  if (!via) return 0;
  for (int z = via->zlo; z >= 1 && z <= via->zhi; ++z)
    if (layer_mfg_pitch(z) > 0) return z;
  return 0;
}

int32_t snap_via_axis(int32_t v, const padstack_typ* via, int mode, bool ignore_offset, bool x_axis) {
  // The distance from the centre to the low edge, normally negative; v + d is then the coordinate
  // of that edge.
  const int32_t d = via ? (x_axis ? via->xlo : via->ylo) : 0;
  const int l = first_pitched_layer(via);
  if (const grid_info_typ* g = via_grid_for(via, x_axis))
    return snap_to_grid(v, x_axis ? g->x_step : g->y_step, x_axis ? g->x_offset : g->y_offset, l ? -d : 0, mode,
                        ignore_offset, l);
  if (!l) return v;
  // With no grid the low edge is snapped to the pitch and the centre follows. With xlo -30 and
  // pitch 20, centre 45 has its edge at 15; if that goes to 20, the centre becomes 50.
  return snap_to_grid(v + d, layer_mfg_pitch(l), 0, 0, mode, ignore_offset, 0) - d;
}

// Carries the via and flags through the untyped context pointer of snap_range. It lives on the
// caller's stack, so it is valid only during that call.
struct via_range_ctx {
  const padstack_typ* via;
  bool ignore_offset;
  bool x_axis;
};
int32_t via_range_snap(int32_t v, int mode, const void* c) {
  const auto* ctx = static_cast<const via_range_ctx*>(c);
  return snap_via_axis(v, ctx->via, mode, ctx->ignore_offset, ctx->x_axis);
}

// Rounds towards minus infinity, where plain division rounds towards zero: -7 by 2 gives -4, not
// -3. The divisor must be positive.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One axis of a grid spec: the grid's step and offset; with a pitch c the
// step becomes a multiple of it and the offset the pitch line nearest the
// grid's offset, aligned by a.
spec_axis_grid spec_axis(const grid_info_typ* g, bool x_axis, int32_t a, int32_t c) {
  spec_axis_grid out;
  const bool has_grid = g && (x_axis ? g->x_step : g->y_step) >= 0;
  const int32_t step = has_grid ? (x_axis ? g->x_step : g->y_step) : 0;
  const int32_t offset = has_grid ? (x_axis ? g->x_offset : g->y_offset) : 0;
  if (c <= 0) {
    // A step of 0 becomes 1 because floor_line divides by the step. With neither grid nor pitch
    // the defaults, step 1 and offset 0, put every coordinate on a line.
    if (has_grid) out.step = step == 0 ? 1 : step, out.offset = offset;
    return out;
  }
  if (!has_grid) {
    out.step = c, out.offset = a;
    return out;
  }
  // Rounds the step up to a multiple of the pitch: step 25 with pitch 10 gives 30.
  out.step = step == 0 ? 1 : static_cast<int32_t>((int64_t{step} + c - 1) / c * c);
  // Adding half the pitch before the floor division picks the nearest line. With a = 3 and pitch
  // 10, an offset of 9 gives floor(11 / 10) = 1 and so 13, while an offset of 7 gives 3.
  out.offset = static_cast<int32_t>(a + c * floor_div(int64_t{offset} - a + (c >> 1), c));
  return out;
}

}  // namespace

void get_via_grid(const padstack_typ* via, int32_t* xs, int32_t* ys, int32_t* xo, int32_t* yo) {
  read_axis_grids(via_grid_for(via, true), via_grid_for(via, false), xs, ys, xo, yo);
}

int32_t snap_x_to_via_grid(int32_t v, const padstack_typ* via, int mode, bool ignore_offset) {
  return snap_via_axis(v, via, mode, ignore_offset, true);
}
int32_t snap_y_to_via_grid(int32_t v, const padstack_typ* via, int mode, bool ignore_offset) {
  return snap_via_axis(v, via, mode, ignore_offset, false);
}
void snap_point_to_via_grid(int32_t* x, int32_t* y, const padstack_typ* via, int mode, bool ignore_offset) {
  *x = snap_x_to_via_grid(*x, via, mode, ignore_offset);
  *y = snap_y_to_via_grid(*y, via, mode, ignore_offset);
}

int snap_x_range_to_via_grid(int32_t* low, int32_t* high, const padstack_typ* via, int range_mode,
                             bool ignore_offset) {
  const via_range_ctx ctx{via, ignore_offset, true};
  return snap_range(low, high, range_mode, via_range_snap, &ctx);
}
int snap_y_range_to_via_grid(int32_t* low, int32_t* high, const padstack_typ* via, int range_mode,
                             bool ignore_offset) {
  const via_range_ctx ctx{via, ignore_offset, false};
  return snap_range(low, high, range_mode, via_range_snap, &ctx);
}
// Adds the two axis results, so a box that comes out empty on both axes gives 2 rather than 1.
int snap_box_to_via_grid(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, const padstack_typ* via,
                         int range_mode, bool ignore_offset) {
  return snap_x_range_to_via_grid(xlo, xhi, via, range_mode, ignore_offset) +
         snap_y_range_to_via_grid(ylo, yhi, via, range_mode, ignore_offset);
}

// -- grid specs ---------------------------------------------------------------------

int32_t spec_axis_grid::floor_line(int32_t v) const {
  // The subtraction runs in 64 bits so that it cannot overflow. With step 10 and offset 3, v = -4
  // gives 3 - 10 = -7.
  return static_cast<int32_t>(offset + floor_div(int64_t{v} - offset, step) * step);
}
int32_t spec_axis_grid::ceil_line(int32_t v) const {
  const int32_t f = floor_line(v);
  // A value already on a line stays there; otherwise the next line up is one step above the floor
  // line.
  return f == v ? v : static_cast<int32_t>(int64_t{f} + step);
}
// Both ends are rewritten even when nothing is left: 4 to 9 with step 10 and offset 0 becomes 10
// to 0 and returns false.
bool spec_axis_grid::shrink(int32_t* low, int32_t* high) const {
  *low = ceil_line(*low);
  *high = floor_line(*high);
  return *low <= *high;
}
void spec_axis_grid::expand(int32_t* low, int32_t* high) const {
  *low = floor_line(*low);
  *high = ceil_line(*high);
}
bool grid_spec::shrink(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) const {
  // Both axes are shrunk before the results are combined, so y is updated even when x is already
  // empty.
  const bool a = x.shrink(xlo, xhi);
  const bool b = y.shrink(ylo, yhi);
  return a && b;
}
void grid_spec::expand(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) const {
  x.expand(xlo, xhi);
  y.expand(ylo, yhi);
}

void via_grid_spec(const padstack_typ* via, grid_spec* spec) {
  // A centre at -xlo plus a multiple of the pitch puts the low edge on a pitch line. Without a
  // pitched layer spec_axis ignores these values.
  int32_t a = via ? -via->xlo : 0, b = via ? -via->ylo : 0;
  const int l = first_pitched_layer(via);
  const int32_t c = l ? layer_mfg_pitch(l) : 0;
  if (l) {
    int32_t p;
    int by_centre;
    get_layer_pitch(&p, &by_centre, l);
    // Here the centre itself, not the edge, has to lie on the pitch lines, so the edge alignment
    // is dropped.
    if (by_centre == 1) a = b = 0;
  }
  spec->x = spec_axis(via_grid_for(via, true), true, a, c);
  spec->y = spec_axis(via_grid_for(via, false), false, b, c);
}

void wire_grid_spec(int32_t alignment, int layer, grid_spec* spec) {
  const grid_info_typ* own = layer_own_wire_grid(layer);
  auto pick = [&](bool x_axis) -> const grid_info_typ* {
    if (own && (x_axis ? own->x_step : own->y_step) >= 0) return own;
    // May be null or unset on this axis; spec_axis then falls back to the pitch alone.
    return global_wire_grid();
  };
  const int32_t c = layer_mfg_pitch(layer);
  spec->x = spec_axis(pick(true), true, alignment, c);
  spec->y = spec_axis(pick(false), false, alignment, c);
}

namespace {
// Half units to whole units rounding inwards, moved inwards to a grid line,
// and back to half units.
int32_t inward_low(const spec_axis_grid& g, int32_t half) {
  // Adding 1 before halving rounds up: half units 7 become 4, and with step 5 and offset 0 the
  // line is 5, returned as 10. The high side rounds 7 down to 3 instead.
  const int32_t whole = static_cast<int32_t>(floor_div(int64_t{half} + 1, 2));
  return g.ceil_line(whole) * 2;
}
int32_t inward_high(const spec_axis_grid& g, int32_t half) {
  const int32_t whole = static_cast<int32_t>(floor_div(half, 2));
  return g.floor_line(whole) * 2;
}
}  // namespace

bool grid_spec_shrink_octagon_x(const grid_spec& spec, octagon_bounds* o) {
  if (o->raiseXlo(inward_low(spec.x, o->xlo))) return true;
  return o->lowerXhi(inward_high(spec.x, o->xhi));
}
bool grid_spec_shrink_octagon_y(const grid_spec& spec, octagon_bounds* o) {
  if (o->raiseYlo(inward_low(spec.y, o->ylo))) return true;
  return o->lowerYhi(inward_high(spec.y, o->yhi));
}
// Stops at the first clip that makes the octagon vanish, leaving the later bounds unclipped. Each
// bound is read just before its own clip, so it includes what earlier clips changed.
bool grid_spec_shrink_octagon(const grid_spec& spec, octagon_bounds* o) {
  if (o->raiseXlo(inward_low(spec.x, o->xlo))) return true;
  if (o->raiseYlo(inward_low(spec.y, o->ylo))) return true;
  if (o->lowerXhi(inward_high(spec.x, o->xhi))) return true;
  return o->lowerYhi(inward_high(spec.y, o->yhi));
}
