// The placement grid of surface-mount and through-pin images, and the
// snapping of a component's coordinate onto it: an image's own site step
// wins over the design grid of its mounting kind.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;

struct plc_grid_axis {
  int32_t pitch = 0;  // database units; 0 no grid
  int32_t offset = 0;
};

struct plc_place_grid_setting {
  plc_grid_axis smd[2];  // x, y
  plc_grid_axis pin[2];
  bool snapping_off = false;
};

plc_place_grid_setting& plc_place_grid();
// No grid and snapping on (a new design).
void plc_reset_place_grid();

// Components of the image go through the board: one of its pins is not a
// surface-mount pin.
bool plc_image_through_pin(const image_typ* image);

// Reads a length in the caller's units (the design file's or the command
// line's); 0 or 1 after its own report.
using plc_length_reader = int (*)(int32_t* value, const char* what);

// Sets the grid g from the options that follow it: (image_type all|pin|smd),
// (direction x|y), (offset d).  A command (check set) reads to the end of
// the line and asks the grid-size checks first; the design file's entry
// (check clear) ends at its ")".  0, or 1 after a report.
int plc_set_place_grid(int32_t grid, bool check, plc_length_reader read_length);

// The coordinate (axis 0 x, 1 y) snapped onto the component's grid: the
// image's own step, else the design grid of its mounting kind; without a
// component the surface-mount grid.  Modes as the wire grid's snapping (0
// nearest, 1 and 2 up, -1 and -2 down).  Unchanged while snapping is off
// or the grid is unset.
int32_t plc_snap_coord(const place_typ* component, int32_t value, int axis, int mode);
int32_t plc_snap_nearest(const place_typ* component, int32_t value, int axis);

// A placed component whose origin lies off its grid.
bool plc_off_grid(const place_typ* component);
// The grid command's word: "place" and a dimension set the grid with the
// checks, then every component's off-grid mark follows its position; the
// other words (image, component) take the rest of the line and change
// nothing.  0, or 1 after a report.
int plc_grid_place(const char* word);
