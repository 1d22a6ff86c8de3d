// The grid service of the program: the named wire and via grids, the
// test-point, measure and via-keepout grids, the per-layer manufacturing
// grid (the layer pitch) and the rules by which coordinates, points, ranges
// and boxes are snapped to them.  Every unit that makes or moves geometry
// snaps through here, so that grids are decided in one place.
//
// Layers are passed by number (1 .. the layer count); 0 means no layer (the
// global grid, or entry 0 of the pitch tables, the default of every layer).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct shape_typ;

// One named grid.  A step of -1 leaves the axis to the next grid in line (a
// layer's grid falls back to the global one); 0 sets the axis to no grid.
// Records live for the run: redefinition updates them in place, so that
// layers and padstacks may keep references.
struct grid_info_typ {
  grid_info_typ* next = nullptr;
  const char* name = nullptr;  // arena copy
  int32_t x_offset = 0, y_offset = 0;
  int32_t x_step = -1, y_step = -1;
};

// Snapping modes.
namespace snap_mode {
constexpr int kNearest = 0;      // half-way goes away from the grid origin
constexpr int kUp = 1;           // at or above
constexpr int kStrictlyUp = 2;   // strictly above
constexpr int kDown = -1;        // at or below
constexpr int kStrictlyDown = -2;
constexpr int kUnchanged = 3;    // ranges: only tell whether a grid line lies inside
}  // namespace snap_mode

// Axis selectors of the definitions.
namespace grid_axis {
constexpr int kBoth = 0, kY = 1, kX = 2;
}

// -- definition (all answer 0; conflicts with the pitch are warnings) -------------

grid_info_typ* define_grid(const char* name, int32_t step, int axis, int32_t offset);
grid_info_typ* find_grid(const char* name);
// The wire grid of a layer (0: the global "wire" grid); a positive width
// names a width-specific variant.  With check, the wire grid is tested
// against the manufacturing grid first.
int set_layer_wire_grid(int32_t step, int layer, int axis, int32_t offset, int32_t width = 0, bool check = false);
int set_testpoint_grid(int32_t step, int axis, int32_t offset);
int set_measure_grid(int32_t step, int axis, int32_t offset);
int set_viakeepout_grid(int32_t step, int axis, int32_t offset);
// The manufacturing grid of one layer (0: the default of all layers).  1
// when the via or wire widths do not fit the pitch: nothing is stored then.
int set_layer_pitch(int32_t pitch, int layer, bool by_centre, bool check, bool explicit_for_layer);
// Sets every pitch entry to unset (a new design).
void reset_layer_pitches();
// Sets every grid to unset and drops the grids of layers and padstacks (a
// new design); the records stay, so references stay valid.
void reset_grids();
// A copy of the values of every grid and of the pitch tables, and putting
// them back (undo of the settings).
struct grid_values_copy;
std::shared_ptr<grid_values_copy> copy_grid_values();
void restore_grid_values(const grid_values_copy& copy);

// -- queries (-1 when an axis has no grid; offsets 0 then) ---------------------------

void get_layer_wire_grid(int layer, int32_t* x_step, int32_t* y_step, int32_t* x_offset, int32_t* y_offset);
void get_testpoint_grid(int32_t* x_step, int32_t* y_step, int32_t* x_offset, int32_t* y_offset);
void get_measure_grid(int32_t* x_step, int32_t* y_step, int32_t* x_offset, int32_t* y_offset);
void get_viakeepout_grid(int32_t* x_step, int32_t* y_step, int32_t* x_offset, int32_t* y_offset);
bool measure_grid_set();
// The layer's pitch (-1 when none) and its mode (0 by edge, 1 by centre).
void get_layer_pitch(int32_t* pitch, int* by_centre, int layer);
// The pitch of a layer (entry 0: the default that the definitions copy
// into the layers); 0 or less: none.
int32_t layer_mfg_pitch(int layer);
bool any_layer_pitch_set();
// The wire grid a layer has of its own (none when it takes the global one).
grid_info_typ* layer_own_wire_grid(int layer);
grid_info_typ* global_wire_grid();
grid_info_typ* global_via_grid();
grid_info_typ* testpoint_grid();
grid_info_typ* measure_grid();
// The steps and offsets of the grids that hold each axis (-1 and 0 for none).
void read_axis_grids(const grid_info_typ* x_grid, const grid_info_typ* y_grid, int32_t* x_step, int32_t* y_step,
                     int32_t* x_offset, int32_t* y_offset);
// Calls fn with every grid of the table.
void for_each_grid(void (*fn)(grid_info_typ* grid, void* user), void* user);

// -- snapping -------------------------------------------------------------------------
// With ignore_offset the grid lines are the multiples of the step.

// The kernel: v snapped to the grid of that step and offset and then, for a
// wire of half width h on a layer with a pitch, its edge (by edge) or centre
// (by centre) moved onto the pitch in the same direction.
int32_t snap_to_grid(int32_t v, int32_t step, int32_t offset, int32_t half_width, int mode, bool ignore_offset,
                     int layer);
// The low edge of a wire of that width moved onto the layer's pitch.
int32_t snap_to_layer_pitch(int32_t v, int32_t width, int mode, bool ignore_offset, int layer);
int32_t snap_x_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset = false);
int32_t snap_y_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset = false);
void snap_point_to_wire_grid(int32_t* x, int32_t* y, int layer, int32_t width, int mode, bool ignore_offset = false);
// Range snapping: range modes 1 and 2 grow the range to grid lines, -1 and
// -2 shrink it to the lines inside, 3 only tests; any other snaps both ends
// with that mode.  1, leaving the range, when it comes out empty.
int snap_x_range_to_wire_grid(int32_t* low, int32_t* high, int layer, int32_t width, int range_mode,
                              bool ignore_offset = false);
int snap_y_range_to_wire_grid(int32_t* low, int32_t* high, int layer, int32_t width, int range_mode,
                              bool ignore_offset = false);
// The number of axes (0 to 2) that came out empty.
int snap_box_to_wire_grid(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int layer, int32_t width,
                          int range_mode, bool ignore_offset = false);
// Snap only while off-grid routing is forbidden (the off-wire-grid cost is
// prohibitive); otherwise the value is left.
int32_t mode_snap_x_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset = false);
int32_t mode_snap_y_to_wire_grid(int32_t v, int layer, int32_t width, int mode, bool ignore_offset = false);
int32_t snap_x_to_testpoint_grid(int32_t v, int mode);
int32_t snap_y_to_testpoint_grid(int32_t v, int mode);
int32_t snap_x_to_measure_grid(int32_t v, int mode);
int32_t snap_y_to_measure_grid(int32_t v, int mode);
void snap_point_to_measure_grid(int32_t* x, int32_t* y, int mode);
// The point snapped to the measure grid when one is set, else to the
// layer's pitch (layer -1: the current layer); false, leaving the point,
// when neither applies.
bool snap_point_to_layer_pitch(int32_t* x, int32_t* y, int32_t width, int layer, int mode);
// The range engine shared by the wire and via forms: each end snapped by
// the function under the range mode.
int snap_range(int32_t* low, int32_t* high, int range_mode, int32_t (*snap)(int32_t v, int mode, const void* ctx),
               const void* ctx);

// The off-wire-grid cost of the routing pass, the visit report's note of
// a manufacturing grid and the end-cap checks of via arrays live on floors
// above; they lend them through these (unset: the cost is the default 8,
// nothing is noted and no via is checked).
struct wire_grid_hook_table {
  int32_t (*off_grid_cost)() = nullptr;
  void (*record_manufacturing_grid)(int32_t grid, int layer) = nullptr;
  int (*end_cap_check)(bool announce) = nullptr;
  int (*end_cap_check_area)(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) = nullptr;
};
extern wire_grid_hook_table wire_grid_hooks;

// -- checks ---------------------------------------------------------------------------

// True when the layer has a pitch and the value is off it (the pitch and
// layer are handed to the violation visitor).
bool off_layer_pitch(int layer, int32_t value);
// Whether an edge of a shape on the layer is exposed: some of it is not
// covered by a wire or loose terminal shape that straddles it.  direction 1
// a vertical edge (x1 = x2), 2 a horizontal one.
bool edge_exposed(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int direction);
// The manufacturing-grid test of a shape: 0 on the pitch; else bit 1 for the
// edge at its first end, bit 2 for the edge at its second end (by-centre
// layers answer 1).
int shape_off_grid(const shape_typ* shape, bool all_edges);

// -- unrelated fanout bookkeeping that lives here until the fanout pass --------

// The special net that holds the via-grid keepouts, or none.
struct net_typ* via_grid_keepout_net();
// The conflicts counted on a layer by the last check (0 before any).
int layer_conflict_count(int layer);
void set_layer_conflict_count(int layer, int count);
// The pins still without fanout, as the fanout pass counted them last.
extern int nofanout_pin_count;
// Fanout mode bits: 1 signal nets, 2 power nets, 4 SMD pins, 8 through pins,
// 16 nets marked for fanout; 3 when none is set.
int fanout_mode_bits();
// The SMD pins of the nets the fanout mode takes that no routed or fixed
// wire leaves yet, net by net in list order.
std::vector<struct term_typ*> unfanned_pins();

// A wire shape off its layer's wire grid, or a via shape off the via grid.
bool off_grid_wire(const shape_typ* s);
// The end-cap checks of the whole design and of an area.
void end_cap_check(bool announce);
void end_cap_check_area(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
