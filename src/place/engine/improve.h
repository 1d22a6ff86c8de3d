// The halo phases of a placement run.  The engine does not improve a
// placement by trading wire length against a temperature: it shapes the
// room each image claims (its halo) so that all instances together fill the
// placement area up to a goal without overflowing it.  The set-up prepares
// a phase (image groups, side shares, the goal, the halo factor and the
// standard spacings); the loop then sizes every halo, measures the
// utilization and lets the step control grow or shrink the halos until the
// goal is met.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;

// Runs one phase: 0 the initial phase at the start of a placement, 1 the
// improvement phase after the first fit.
void plc_improve_setup(int improve_kind);
// The iterations of the phase the set-up prepared.
void plc_improve_loop(int improve_kind);

// The pitch the unit gives the engine's cells over the placement extent
// (user units): the unit's base pitch, refined while the extent holds
// fewer than a thousand cells and coarsened while it holds more than
// 400,000.
double plc_unit_pitch();

// The halo factor for the utilization u (percent): wide halos on an empty
// board, none added above 75 percent; a small factor grows towards the goal.
// Sets the engine's `halo_scaled`.
double plc_halo_factor_by_utilization(double u, double util_goal);

// The movable area of each side as a share of half the movable area
// (`side_share_front`, `side_share_back`).
void plc_side_area_percent();

// A component of the large kind; one without a type record is sized as the
// load sizes a typed one: four pins or more make it large.
bool plc_counts_as_large(const place_typ* component);

// Counts the large components by mount kind (and their cell areas in the
// improvement phase), the unfixed large ones of more than 50 pins, and
// marks the images fixed components use.
void plc_count_image_kinds(int improve_kind);

// Groups the images of the components that share mount kind, halo size,
// access spacings and permitted sides under the first one's image, and
// numbers the images.
void plc_group_images();

// Whether the image's pads (as its first component has them, turned back
// to the image's own frame) include ones at least as wide as high, and
// ones higher than wide.  A through-hole image has both.
void plc_image_pad_kinds(const image_typ* image, bool* wide, bool* tall);
