/*
 * Keeps named grids in a hash table and manufacturing pitches in per-layer tables, and moves
 * coordinates onto them. Definitions go through define_grid, which updates a record in place, so
 * the direct pointers held in refs() stay usable by the routers' inner loops. A snap picks the
 * layer's own grid or the global one for each axis, then ends in snap_to_grid, which may correct
 * the result once more for the layer's pitch. The checks further down read the same tables to find
 * edges and wires that lie off them. Everything is shared program-wide state without locking, and
 * services of other units are reached through hooks that may be unset.
 */
#include "database/routing/wire_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "database/rule_compiler_hooks.h"
#include "runtime/hash_table.h"
#include "runtime/pool.h"
#include "runtime/strings.h"

namespace {

// Built on first use and never destroyed, so the pool can be used while other static objects are
// being set up or torn down. The table below follows the same pattern.
typed_pool& grid_pool() {
  static auto* p = new typed_pool("grid_info_typ", sizeof(grid_info_typ), 1024);
  return *p;
}

hash_table& grid_table() {
  static auto* t = new hash_table("grid_info", 127, true);
  return *t;
}

// The grids reached directly: from the inner loops of the routers a lookup
// by name would cost too much.
struct grid_refs {
  grid_info_typ* wire = nullptr;
  grid_info_typ* via = nullptr;
  grid_info_typ* testpoint = nullptr;
  grid_info_typ* measure = nullptr;
  // Indexed by layer number. Only set_layer_wire_grid fills it, and only for a layer above 0 that
  // has a record, so entry 0 stays null.
  grid_info_typ* layer[256] = {};
  // Set by the first definition and not cleared by reset_grids. It only spares set_layer_pitch a
  // recheck when no grid was ever defined.
  bool any = false;
};
grid_refs& refs() {
  static grid_refs r;
  return r;
}

// The manufacturing grid of each layer; entry 0 is the default of all.
struct pitch_tables {
  int32_t pitch[256];
  // -1 is unset, 0 is by edge, 1 is by centre. With -1, snap_to_grid applies no pitch correction.
  int32_t by_centre[256];
  // 1 marks a pitch given for this very layer, which a later non-explicit setting must not
  // replace. 0 and -1 leave the entry open to such a setting.
  int32_t explicit_set[256];
  pitch_tables() { reset(); }
  void reset() {
    std::fill(std::begin(pitch), std::end(pitch), -1);
    std::fill(std::begin(by_centre), std::end(by_centre), -1);
    std::fill(std::begin(explicit_set), std::end(explicit_set), -1);
  }
};
pitch_tables& pitches() {
  static pitch_tables t;
  return t;
}

bool layer_ok(int layer) { return layer >= 0 && layer < 256; }

void set_axes(grid_info_typ* g, int32_t step, int axis, int32_t offset) {
  // Reduces the offset to less than one step: offset 250 on step 100 is stored as 50. A negative
  // offset keeps its sign, and the test on step also avoids a division by zero.
  const int32_t o = step > 0 ? offset % step : 0;
  // Each axis is skipped only when the other one is named, so kBoth writes both, and the axis left
  // out keeps its earlier values.
  if (axis != grid_axis::kY) g->x_step = step, g->x_offset = o;
  if (axis != grid_axis::kX) g->y_step = step, g->y_offset = o;
}

void read_grid(const grid_info_typ* g, int32_t* xs, int32_t* ys, int32_t* xo, int32_t* yo) {
  if (xs) *xs = g && g->x_step >= 0 ? g->x_step : -1;
  if (ys) *ys = g && g->y_step >= 0 ? g->y_step : -1;
  if (xo) *xo = g && g->x_step >= 0 ? g->x_offset : 0;
  if (yo) *yo = g && g->y_step >= 0 ? g->y_offset : 0;
}

// The wire grid of a layer on one axis: its own when set on that axis, else
// the global one; none when neither.
const grid_info_typ* wire_grid_for(int layer, bool x_axis) {
  // Layer 0 and numbers outside the table have no grid of their own and go straight to the global
  // one.
  const grid_info_typ* own = layer > 0 && layer_ok(layer) ? refs().layer[layer] : nullptr;
  // A step of 0 counts as set here. A layer can thus switch the grid off on one axis while the
  // global grid still has a step.
  if (own && (x_axis ? own->x_step : own->y_step) >= 0) return own;
  const grid_info_typ* g = refs().wire;
  if (g && (x_axis ? g->x_step : g->y_step) >= 0) return g;
  return nullptr;
}

int32_t snap_wire_axis(int32_t v, int layer, int32_t width, int mode, bool ignore_offset, bool x_axis) {
  const int32_t h = width >> 1;
  if (const grid_info_typ* g = wire_grid_for(layer, x_axis))
    return snap_to_grid(v, x_axis ? g->x_step : g->y_step, x_axis ? g->x_offset : g->y_offset, h, mode,
                        ignore_offset, layer);
  const int32_t p = layer_mfg_pitch(layer);
  // The inner half width of 0 makes snap_to_grid return before its own pitch step, so the pitch is
  // not applied twice.
  if (p > 0) return h + snap_to_grid(v - h, p, 0, 0, mode, ignore_offset, 0);
  return v;
}

int32_t snap_named(const grid_info_typ* g, int32_t v, int mode, bool x_axis) {
  if (!g) return v;
  const int32_t step = x_axis ? g->x_step : g->y_step;
  if (step < 0) return v;
  return snap_to_grid(v, step, x_axis ? g->x_offset : g->y_offset, 0, mode, false, 0);
}

// Carries the extra arguments through the untyped context pointer of snap_range. It lives on the
// caller's stack, so it is valid only during that call.
struct wire_range_ctx {
  int layer;
  int32_t width;
  bool ignore_offset;
  bool x_axis;
};
int32_t wire_range_snap(int32_t v, int mode, const void* c) {
  const auto* ctx = static_cast<const wire_range_ctx*>(c);
  return snap_wire_axis(v, ctx->layer, ctx->width, mode, ctx->ignore_offset, ctx->x_axis);
}

// The grid tests against the manufacturing pitch are the rules floor's;
// without it no grid conflicts with the pitch.
int grid_pitch_conflict(int layer, int32_t width, int32_t step, int32_t offset, int32_t pitch, int axis, bool report,
                        bool all_layers) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  return hooks.check_wire_grid_against_pitch
             ? hooks.check_wire_grid_against_pitch(layer, width, step, offset, pitch, axis, report, all_layers)
             : 0;
}
bool pitch_fits_widths(int32_t pitch, int layer) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  // Without the hook every pitch is accepted, so set_layer_pitch can refuse only a layer number
  // out of range.
  return hooks.check_pitch_widths ? hooks.check_pitch_widths(pitch, layer) : true;
}
void recheck_grids_for_pitch(int32_t pitch, int layer) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  if (hooks.recheck_all_grids_against_pitch) hooks.recheck_all_grids_against_pitch(pitch, layer);
}

}  // namespace

// -- definition ---------------------------------------------------------------------

grid_info_typ* find_grid(const char* name) {
  return name ? static_cast<grid_info_typ*>(grid_table().find(name)) : nullptr;
}

// The name must not be null, since a new grid's name goes to strcmp. An existing record is changed
// in place and never replaced, which is what lets refs(), padstacks and saved copies hold plain
// pointers to it.
grid_info_typ* define_grid(const char* name, int32_t step, int axis, int32_t offset) {
  grid_info_typ* g = find_grid(name);
  if (!g) {
    g = new (grid_pool().alloc()) grid_info_typ;
    g->name = string_arena_add(name);
    grid_table().insert(g);
    grid_refs& r = refs();
    // The direct pointers need setting only here, at creation, because the record found under a
    // name stays the same afterwards. Names such as "viakeepout" have no direct pointer and are
    // looked up each time.
    if (std::strcmp(name, "wire") == 0) r.wire = g;
    else if (std::strcmp(name, "via") == 0) r.via = g;
    else if (std::strcmp(name, "testpoint") == 0) r.testpoint = g;
    else if (std::strcmp(name, "measure") == 0) r.measure = g;
    r.any = true;
  }
  set_axes(g, step, axis, offset);
  return g;
}

void for_each_grid(void (*fn)(grid_info_typ* grid, void* user), void* user) {
  // The table's callback takes untyped records, so the typed function and its user pointer travel
  // together in this stack object.
  struct thunk {
    void (*fn)(grid_info_typ*, void*);
    void* user;
  } t{fn, user};
  grid_table().for_each([](void* record, void* u) {
    auto* th = static_cast<thunk*>(u);
    th->fn(static_cast<grid_info_typ*>(record), th->user);
  }, &t);
}

// The pitch checks only report: their answer does not stop the definition, and the result is
// always 0.
int set_layer_wire_grid(int32_t step, int layer, int axis, int32_t offset, int32_t width, bool check) {
  const layer_typ* l = layer > 0 ? layer_record(layer) : nullptr;
  std::string name = l ? std::string("wire-") + l->name : std::string("wire");
  // Width variants get a record of their own: a layer called TOP with width 200 uses
  // "wire-TOP-200", apart from the plain "wire-TOP".
  if (width > 0) name += "-" + std::to_string(width);
  if (check && any_layer_pitch_set()) {
    if (l) {
      grid_pitch_conflict(layer, width, step, offset, layer_mfg_pitch(layer), axis, true, false);
    } else {
      for (int z = 1; z <= design_layer_count; ++z) {
        const grid_info_typ* own = refs().layer[z];
        // A change of the global grid matters only to layers where it shows through on an axis
        // being set. A layer with its own x step but no y step is still tested when both axes are
        // set, and skipped when only x is.
        const bool free_axis = !own || (axis == grid_axis::kBoth && (own->x_step < 0 || own->y_step < 0)) ||
                               (axis == grid_axis::kX && own->x_step < 0) ||
                               (axis == grid_axis::kY && own->y_step < 0);
        if (!free_axis) continue;
        // An answer of 2 ends the loop, so the remaining layers are not tested.
        if (grid_pitch_conflict(z, width, step, offset, layer_mfg_pitch(z), axis, true, true) == 2) break;
      }
    }
  }
  grid_info_typ* g = define_grid(name.c_str(), step, axis, offset);
  // Width variants are looked up by name; only the plain grid is the layer's.
  if (l && width <= 0) refs().layer[layer] = g;
  return 0;
}

int set_testpoint_grid(int32_t step, int axis, int32_t offset) {
  define_grid("testpoint", step, axis, offset);
  return 0;
}
int set_measure_grid(int32_t step, int axis, int32_t offset) {
  define_grid("measure", step, axis, offset);
  return 0;
}
int set_viakeepout_grid(int32_t step, int axis, int32_t offset) {
  define_grid("viakeepout", step, axis, offset);
  return 0;
}

int set_layer_pitch(int32_t pitch, int layer, bool by_centre, bool check, bool explicit_for_layer) {
  if (!layer_ok(layer)) return 1;
  // Both checks run before anything is stored, so a refused pitch leaves the tables as they were.
  // Clearing a pitch, or setting the default entry 0, needs no check.
  if (check && layer != 0 && pitch > 0) {
    if (!pitch_fits_widths(pitch, layer)) return 1;
    if (refs().any) recheck_grids_for_pitch(pitch, layer);
  }
  pitch_tables& t = pitches();
  // An explicit pitch outranks a spread default. If layer 3 was given 25 explicitly, a later
  // non-explicit 50 returns here and 25 stays.
  if (!explicit_for_layer && t.explicit_set[layer] == 1) return 0;
  t.pitch[layer] = pitch;
  t.by_centre[layer] = by_centre ? 1 : 0;
  if (explicit_for_layer) {
    // An explicit negative pitch means going back to the default: entry 0 is copied in and the
    // mark below is cleared, so later defaults reach the layer again. An explicit 0 is stored as
    // no pitch, also without the mark.
    if (pitch < 0) {
      t.pitch[layer] = t.pitch[0];
      t.by_centre[layer] = t.by_centre[0];
    } else if (pitch > 0) {
      t.explicit_set[layer] = 1;
      return 0;
    }
  }
  t.explicit_set[layer] = 0;
  return 0;
}

void reset_layer_pitches() { pitches().reset(); }

// Holds record pointers beside the saved numbers. This works because grid records are neither
// freed nor moved while the program runs.
struct grid_values_copy {
  struct values {
    grid_info_typ* grid;
    int32_t x_step, y_step, x_offset, y_offset;
  };
  std::vector<values> grids;
  pitch_tables pitch;
};

std::shared_ptr<grid_values_copy> copy_grid_values() {
  auto copy = std::make_shared<grid_values_copy>();
  copy->pitch = pitches();
  for_each_grid(
      [](grid_info_typ* g, void* user) {
        static_cast<grid_values_copy*>(user)->grids.push_back({g, g->x_step, g->y_step, g->x_offset, g->y_offset});
      },
      copy.get());
  return copy;
}

void restore_grid_values(const grid_values_copy& copy) {
  pitches() = copy.pitch;
  // Grids made since the copy go back to unset; their records stay, so the
  // layers and padstacks that point at them fall back to the global grids.
  for_each_grid([](grid_info_typ* g, void*) { g->x_step = g->y_step = -1, g->x_offset = g->y_offset = 0; }, nullptr);
  // Must follow the clearing above, which would otherwise wipe the values just put back.
  for (const grid_values_copy::values& v : copy.grids) {
    v.grid->x_step = v.x_step, v.grid->y_step = v.y_step;
    v.grid->x_offset = v.x_offset, v.grid->y_offset = v.y_offset;
  }
}

// The global pointers in refs() are kept, since their records now read as unset and a later
// define_grid fills the same ones. The layer and padstack pointers are dropped, so a layer takes
// its own grid again only after set_layer_wire_grid runs for it.
void reset_grids() {
  for_each_grid([](grid_info_typ* g, void*) { g->x_step = g->y_step = -1, g->x_offset = g->y_offset = 0; },
                nullptr);
  std::fill(std::begin(refs().layer), std::end(refs().layer), nullptr);
  for (padstack_typ* p = first_padstack(); p; p = p->next) p->via_grid = nullptr;
}

// -- queries --------------------------------------------------------------------------

void read_axis_grids(const grid_info_typ* gx, const grid_info_typ* gy, int32_t* xs, int32_t* ys, int32_t* xo,
                     int32_t* yo) {
  if (xs) *xs = gx ? gx->x_step : -1;
  if (xo) *xo = gx ? gx->x_offset : 0;
  if (ys) *ys = gy ? gy->y_step : -1;
  if (yo) *yo = gy ? gy->y_offset : 0;
}

void get_layer_wire_grid(int layer, int32_t* xs, int32_t* ys, int32_t* xo, int32_t* yo) {
  // The axes are resolved separately and may come from different records. A layer with x step 50
  // and y unset, under a global grid of 100 by 100, reports 50 and 100.
  read_axis_grids(wire_grid_for(layer, true), wire_grid_for(layer, false), xs, ys, xo, yo);
}

void get_testpoint_grid(int32_t* xs, int32_t* ys, int32_t* xo, int32_t* yo) { read_grid(refs().testpoint, xs, ys, xo, yo); }
void get_measure_grid(int32_t* xs, int32_t* ys, int32_t* xo, int32_t* yo) { read_grid(refs().measure, xs, ys, xo, yo); }
void get_viakeepout_grid(int32_t* xs, int32_t* ys, int32_t* xo, int32_t* yo) {
  read_grid(find_grid("viakeepout"), xs, ys, xo, yo);
}

bool measure_grid_set() {
  const grid_info_typ* g = refs().measure;
  // Steps of 0 do not count, so a measure grid switched off on both axes lets
  // snap_point_to_layer_pitch go on to the layer pitch.
  return g && (g->x_step > 0 || g->y_step > 0);
}

void get_layer_pitch(int32_t* pitch, int* by_centre, int layer) {
  const pitch_tables& t = pitches();
  // A layer out of range reads the default entry here, while layer_mfg_pitch answers -1 for it.
  const int z = layer_ok(layer) ? layer : 0;
  if (pitch) *pitch = t.pitch[z] < 0 ? -1 : t.pitch[z];
  if (by_centre) *by_centre = t.by_centre[z];
}

int32_t layer_mfg_pitch(int layer) { return layer_ok(layer) ? pitches().pitch[layer] : -1; }

namespace {
int pitch_mode(int layer) { return layer_ok(layer) ? pitches().by_centre[layer] : -1; }
}  // namespace

bool any_layer_pitch_set() {
  // The tables end at index 255. Entry 0 is included, so a default pitch alone is enough for true.
  const int n = std::min(design_layer_count, 255);
  for (int z = 0; z <= n; ++z)
    if (pitches().pitch[z] > 0) return true;
  return false;
}

grid_info_typ* layer_own_wire_grid(int layer) { return layer > 0 && layer_ok(layer) ? refs().layer[layer] : nullptr; }
grid_info_typ* global_wire_grid() { return refs().wire; }
grid_info_typ* global_via_grid() { return refs().via; }
grid_info_typ* testpoint_grid() { return refs().testpoint; }
grid_info_typ* measure_grid() { return refs().measure; }

// -- snapping -------------------------------------------------------------------------

int32_t snap_to_grid(int32_t v, int32_t step, int32_t offset, int32_t h, int mode, bool ignore_offset, int layer) {
  // A negative step returns at once, skipping the pitch correction too. A step of 0 only skips the
  // grid and still goes on to the pitch.
  if (step < 0) return v;
  if (step == 0) {
    if (mode == snap_mode::kUnchanged) return v;
  } else {
    // 64-bit arithmetic: a snapped value past the int32 range is clamped
    // rather than wrapped to the far side of the board.
    const int64_t e = ignore_offset ? int64_t{v} : int64_t{v} - offset;
    // The remainder takes the sign of e, which is why the modes treat r > 0 and r < 0 apart. For v
    // -30, step 100 and offset 0, r is -30: kUp gives 0 and kDown gives -100.
    const int64_t r = e % step;
    const int64_t s = step, w = v;
    int64_t out;
    switch (mode) {
      case snap_mode::kNearest:
        // With v 130, step 100 and offset 50, r is 80; 80 is not below 20, so the result is 130 -
        // 80 + 100 = 150. The strict comparison sends ties outward: with offset 0, 50 goes to 100
        // and -50 to -100.
        if (std::llabs(r) < s - std::llabs(r)) out = w - r;
        else if (r > 0) out = w - r + s;
        else out = w - r - s;
        break;
      case snap_mode::kUp: out = r > 0 ? w - r + s : w - r; break;
      case snap_mode::kStrictlyUp: out = r > 0 ? w - r + s : r < 0 ? w - r : w + s; break;
      case snap_mode::kDown: out = r > 0 ? w - r : r < 0 ? w - r - s : w; break;
      case snap_mode::kStrictlyDown: out = r > 0 ? w - r : r < 0 ? w - r - s : w - s; break;
      default: return v;
    }
    v = static_cast<int32_t>(std::clamp<int64_t>(out, INT32_MIN, INT32_MAX));
  }
  // Callers that want the bare grid pass h as 0. This also ends the recursion below, whose calls
  // do the same.
  if (h == 0) return v;
  const int32_t p = layer_mfg_pitch(layer);
  if (p <= 0) return v;
  if (pitch_mode(layer) == 0) {
    // The pitch has the last word over the grid. A centre at 100 with h 10 and pitch 25 has its
    // edge at 90; nearest moves that to 100, so the centre ends at 110. The remainder is tested
    // first because a strict mode would push an edge already on the pitch one pitch further.
    if ((v - h) % p != 0) return h + snap_to_grid(v - h, p, 0, 0, mode, false, 0);
  } else if (pitch_mode(layer) == 1) {
    if (v % p != 0) return snap_to_grid(v, p, 0, 0, mode, false, 0);
  }
  return v;
}

// Takes and returns the centre line, though it is the low edge that lands on the pitch. Without a
// pitch the step is negative, the edge comes back unchanged and so does v.
int32_t snap_to_layer_pitch(int32_t v, int32_t width, int mode, bool ignore_offset, int layer) {
  const int32_t h = width >> 1;
  return h + snap_to_grid(v - h, layer_mfg_pitch(layer), 0, 0, mode, ignore_offset, 0);
}

int32_t snap_x_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset) {
  return snap_wire_axis(v, layer, width, mode, ignore_offset, true);
}
int32_t snap_y_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset) {
  return snap_wire_axis(v, layer, width, mode, ignore_offset, false);
}
void snap_point_to_wire_grid(int32_t* x, int32_t* y, int layer, int32_t width, int mode, bool ignore_offset) {
  *x = snap_x_to_wire_grid(*x, layer, width, mode, ignore_offset);
  *y = snap_y_to_wire_grid(*y, layer, width, mode, ignore_offset);
}

// The ends are written only on success. Shrinking 110..190 on a step of 100 gives 200..100, which
// is empty, so 1 is returned and the caller still holds 110..190.
int snap_range(int32_t* low, int32_t* high, int range_mode, int32_t (*snap)(int32_t, int, const void*),
               const void* ctx) {
  int32_t lo = *low, hi = *high;
  switch (range_mode) {
    case 1:
    case 2:
      lo = snap(lo, snap_mode::kDown, ctx), hi = snap(hi, snap_mode::kUp, ctx);
      break;
    case -1:
    case -2:
      lo = snap(lo, snap_mode::kUp, ctx), hi = snap(hi, snap_mode::kDown, ctx);
      break;
    case snap_mode::kUnchanged:
      if (hi < lo) return 1;
      // The first line at or above the low end must not pass the last one at or below the high
      // end. On step 100, 110..210 gives 200 and 200, so a line lies inside; 110..190 gives 200
      // and 100, so none does.
      return snap(lo, snap_mode::kUp, ctx) > snap(hi, snap_mode::kDown, ctx) ? 1 : 0;
    default:
      lo = snap(lo, range_mode, ctx), hi = snap(hi, range_mode, ctx);
  }
  if (hi < lo) return 1;
  *low = lo, *high = hi;
  return 0;
}

int snap_x_range_to_wire_grid(int32_t* low, int32_t* high, int layer, int32_t width, int range_mode,
                              bool ignore_offset) {
  const wire_range_ctx ctx{layer, width, ignore_offset, true};
  return snap_range(low, high, range_mode, wire_range_snap, &ctx);
}
int snap_y_range_to_wire_grid(int32_t* low, int32_t* high, int layer, int32_t width, int range_mode,
                              bool ignore_offset) {
  const wire_range_ctx ctx{layer, width, ignore_offset, false};
  return snap_range(low, high, range_mode, wire_range_snap, &ctx);
}
int snap_box_to_wire_grid(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int layer, int32_t width,
                          int range_mode, bool ignore_offset) {
  // The axes are handled independently: if one comes out empty, the other has still been updated.
  return snap_x_range_to_wire_grid(xlo, xhi, layer, width, range_mode, ignore_offset) +
         snap_y_range_to_wire_grid(ylo, yhi, layer, width, range_mode, ignore_offset);
}

wire_grid_hook_table wire_grid_hooks;

namespace {
int32_t off_grid_cost() { return wire_grid_hooks.off_grid_cost ? wire_grid_hooks.off_grid_cost() : 8; }
}  // namespace

int32_t mode_snap_x_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset) {
  // Only a cost of exactly 2048 turns snapping on. With the hook unset the cost is 8 and the value
  // passes through.
  if (off_grid_cost() != 2048) return v;
  return snap_x_to_wire_grid(v, layer, width, mode, ignore_offset);
}
int32_t mode_snap_y_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset) {
  if (off_grid_cost() != 2048) return v;
  return snap_y_to_wire_grid(v, layer, width, mode, ignore_offset);
}

int32_t snap_x_to_testpoint_grid(int32_t v, int mode) { return snap_named(refs().testpoint, v, mode, true); }
int32_t snap_y_to_testpoint_grid(int32_t v, int mode) { return snap_named(refs().testpoint, v, mode, false); }
int32_t snap_x_to_measure_grid(int32_t v, int mode) { return snap_named(refs().measure, v, mode, true); }
int32_t snap_y_to_measure_grid(int32_t v, int mode) { return snap_named(refs().measure, v, mode, false); }
void snap_point_to_measure_grid(int32_t* x, int32_t* y, int mode) {
  *x = snap_x_to_measure_grid(*x, mode);
  *y = snap_y_to_measure_grid(*y, mode);
}

bool snap_point_to_layer_pitch(int32_t* x, int32_t* y, int32_t width, int layer, int mode) {
  // A measure grid takes precedence over the pitch. If it has a step on one axis only, the other
  // coordinate is left alone and the answer is still true.
  if (measure_grid_set()) {
    snap_point_to_measure_grid(x, y, mode);
    return true;
  }
  // With no current layer either, entry 0, the default pitch, is used.
  if (layer < 0) layer = current_layer ? current_layer->index : 0;
  if (layer_mfg_pitch(layer) > 0) {
    *x = snap_to_layer_pitch(*x, width, mode, false, layer);
    *y = snap_to_layer_pitch(*y, width, mode, false, layer);
    return true;
  }
  return false;
}

// -- checks ---------------------------------------------------------------------------

bool off_layer_pitch(int layer, int32_t value) {
  const int32_t p = layer_mfg_pitch(layer);
  if (p <= 0 || value % p == 0) return false;
  // The test has a side effect: each value found off the pitch is reported to the hook, so an
  // extra call can add an extra note.
  if (wire_grid_hooks.record_manufacturing_grid) wire_grid_hooks.record_manufacturing_grid(p, layer);
  return true;
}

// Starts with the whole edge as one open interval and cuts away what each straddling shape covers.
// An edge from 0 to 100 crossed by a wire spanning 20 to 60 leaves 0..20 and 60..100; the edge is
// exposed if anything remains.
bool edge_exposed(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int direction) {
  struct interval {
    int32_t lo, hi;
  };
  std::vector<interval> open;
  if (direction == 1) open.push_back({std::min(y1, y2), std::max(y1, y2)});
  else open.push_back({std::min(x1, x2), std::max(x1, x2)});
  ZoneSearch* z = zone_search_begin(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), layer,
                                    layer, 2, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    const int kind = s->objKind();
    if (kind != OBJ_WIRE && kind != OBJ_TERM) continue;
    if (s->fixed()) continue;
    if (kind == OBJ_TERM) {
      const term_typ* t = s->term();
      if (t && t->fixed() && !(t->flags2 & term_flags2::kDirty)) continue;
    }
    // Only a shape reaching beyond the edge on both sides covers it.
    int32_t cut_lo, cut_hi;
    if (direction == 1) {
      // Both comparisons are strict, so the shape that owns the edge, whose own side lies exactly
      // on it, does not count as covering it.
      if (!(s->xlo < x1 && s->xhi > x1)) continue;
      cut_lo = s->ylo, cut_hi = s->yhi;
    } else {
      if (!(s->ylo < y1 && s->yhi > y1)) continue;
      cut_lo = s->xlo, cut_hi = s->xhi;
    }
    std::vector<interval> left;
    for (const interval& i : open) {
      // A cut that merely touches the end of an interval removes nothing from it.
      if (cut_hi <= i.lo || cut_lo >= i.hi) {
        left.push_back(i);
        continue;
      }
      if (cut_lo > i.lo) left.push_back({i.lo, cut_lo});
      if (cut_hi < i.hi) left.push_back({cut_hi, i.hi});
    }
    open.swap(left);
    if (open.empty()) break;
  }
  // Reached after the early break as well, so the search is released on both ways out of the loop.
  z->release();
  return !open.empty();
}

int shape_off_grid(const shape_typ* s, bool all_edges) {
  if (!s || !any_layer_pitch_set()) return 0;
  int edge_mode = -1;
  for (int z = s->zlo; z <= s->zhi; ++z) {
    if (layer_mfg_pitch(z) <= 0) continue;
    const int mode = pitch_mode(z);
    // The first layer with a pitch decides the mode for the whole shape. An unset mode counts as
    // by edge.
    if (edge_mode < 0) edge_mode = mode == 1 ? 1 : 0;
    if (edge_mode == 0) {
      const int dir = s->dir();
      if (dir >= DIR_NE) return 0;
      const bool axis_dir = dir >= DIR_N && dir <= DIR_W;
      const bool vertical_edges = all_edges || dir == DIR_E || dir == DIR_W;
      const bool horizontal_edges = all_edges || dir == DIR_N || dir == DIR_S;
      int bits = 0;
      auto test = [&](int32_t v, int32_t a1, int32_t b1, int32_t a2, int32_t b2, int d) {
        // The cheap remainder test comes first, so the zone search runs only for edges that are
        // off the pitch.
        return off_layer_pitch(z, v) && edge_exposed(z, a1, b1, a2, b2, d);
      };
      // Which end an edge belongs to: the first end of an East path is its
      // low x, of a West path its high x, and so on; shapes without an axis
      // direction count their low edges as the second end.
      auto bit_for = [&](bool low_edge, bool x_edge) {
        if (!axis_dir) return low_edge ? 2 : 1;
        if (x_edge) {
          if (dir == DIR_E) return low_edge ? 1 : 2;
          if (dir == DIR_W) return low_edge ? 2 : 1;
        } else {
          if (dir == DIR_N) return low_edge ? 1 : 2;
          if (dir == DIR_S) return low_edge ? 2 : 1;
        }
        return low_edge ? 2 : 1;
      };
      if (vertical_edges) {
        // The bits add up. On an East path an exposed low x edge off the pitch gives 1, the high
        // one 2 and both 3; on a West path the low x edge gives 2.
        if (test(s->xlo, s->xlo, s->ylo, s->xlo, s->yhi, 1)) bits |= bit_for(true, true);
        if (test(s->xhi, s->xhi, s->ylo, s->xhi, s->yhi, 1)) bits |= bit_for(false, true);
      }
      if (horizontal_edges) {
        if (test(s->ylo, s->xlo, s->ylo, s->xhi, s->ylo, 2)) bits |= bit_for(true, false);
        if (test(s->yhi, s->xlo, s->yhi, s->xhi, s->yhi, 2)) bits |= bit_for(false, false);
      }
      return bits;
    }
    if (s->objKind() == OBJ_WIRE) {
      // By centre, a wire needs its sizes on the pitch as well as its position; a terminal is
      // judged by its location alone.
      if (off_layer_pitch(z, s->xpt) || off_layer_pitch(z, s->ypt) || off_layer_pitch(z, s->xsize) ||
          off_layer_pitch(z, s->ysize))
        return 1;
    } else if (s->objKind() == OBJ_TERM) {
      const term_typ* t = s->term();
      if (t && (off_layer_pitch(z, t->x) || off_layer_pitch(z, t->y))) return 1;
    }
  }
  return 0;
}

// -- fanout bookkeeping ---------------------------------------------------------------

// Stand-in until via grids are built with their keepouts: there is no
// via-grid keepout net.
net_typ* via_grid_keepout_net() { return nullptr; }

namespace {
std::vector<int>& layer_conflicts() {
  static std::vector<int>* v = new std::vector<int>();
  return *v;
}
}  // namespace

int nofanout_pin_count = 0;

int fanout_mode_bits() { return 3; }

std::vector<term_typ*> unfanned_pins() {
  const int mode = fanout_mode_bits();
  std::vector<term_typ*> found;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // The links are rebuilt before wireLinks() is walked below, so the answer rests on the net's
    // present wires.
    n->rebuildTermLinks();
    // Bit 2 selects power nets and bit 1 the others, so the present mode of 3 takes both.
    if ((mode & (n->isPower() ? 2 : 1)) == 0) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (t->node() != SMD) continue;
      bool unfanned = true;
      for (link_typ* l = t->wireLinks(); l && unfanned; l = l->next) {
        const auto* w = static_cast<const wire_typ*>(l->item);
        // One live wire is enough to count the pin as fanned out, but an unrouted connection
        // counts only when it is fixed.
        if (w && w->state() != WIRE_DELETED && (!w->isUnrouted() || w->fixed())) unfanned = false;
      }
      if (unfanned) found.push_back(t);
    }
  }
  return found;
}

int layer_conflict_count(int layer) {
  const std::vector<int>& v = layer_conflicts();
  return layer >= 0 && layer < static_cast<int>(v.size()) ? v[layer] : 0;
}

void set_layer_conflict_count(int layer, int count) {
  if (layer < 0 || layer > 255) return;
  std::vector<int>& v = layer_conflicts();
  // The vector grows only as far as the highest layer set. The layers in between start at 0, the
  // same answer layer_conflict_count gives beyond the end.
  if (layer >= static_cast<int>(v.size())) v.resize(layer + 1, 0);
  v[layer] = count;
}

bool off_grid_wire(const shape_typ* s) {
  if (!s || s->objKind() != OBJ_WIRE || s->shapeKind() != PATH) return false;
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(s->zlo, &gx, &gy, &ox, &oy);
  auto off = [](int32_t v, int32_t step, int32_t offset) {
    // An axis with step -1 or 0 has no lines to miss, so nothing is off it. With step 100 and
    // offset 50, 150 is on a line and 130 is not. The subtraction is done in 64 bits so that it
    // cannot overflow.
    return step > 0 && (static_cast<int64_t>(v) - offset) % step != 0;
  };
  // A horizontal segment lies on a y grid line, a vertical one on an x line.
  if (s->dir() == DIR_E || s->dir() == DIR_W) return off(s->ypt, gy, oy);
  if (s->dir() == DIR_N || s->dir() == DIR_S) return off(s->xpt, gx, ox);
  return false;
}

void end_cap_check(bool announce) {
  if (wire_grid_hooks.end_cap_check) wire_grid_hooks.end_cap_check(announce);
}
void end_cap_check_area(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (wire_grid_hooks.end_cap_check_area) wire_grid_hooks.end_cap_check_area(announce, xlo, ylo, xhi, yhi);
}
