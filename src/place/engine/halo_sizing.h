// Image halos: the box around every image's own extent that its components
// claim on the placement grid, so that placed parts keep room between them
// for the spacing rules and for the wires and vias that leave their pins.
// The halo starts as the rule spacing around the image and the driver grows
// it towards a track-based spacing while the placement area has room.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;
struct plc_image_data;

// Measures the utilization at no scale into the engine state, sizing the
// images first with refresh.
void plc_measure_utilization(bool refresh);

// Whether placed instances of the image lie near each edge of the
// placement extent; growth there goes to the other side.
struct plc_halo_edges {
  bool x_low = false, y_low = false, x_high = false, y_high = false;
  int placed = 0;
};
plc_halo_edges plc_image_edge_flags(const image_typ* image);

// Widens [lo, hi] by d: by d at each end, or by 2d at the one end away from
// the single edge the image touches.
void plc_halo_distribute(int32_t* lo, int32_t* hi, int32_t d, bool low_edge, bool high_edge);

// Grows the halo from its base to the target spacing s on the axes its row
// kind allows and whose halo is still at most a quarter of the base side;
// adds the growth to total (x, and y only for a wide image).
void plc_halo_grow_from_base(plc_image_data& image, int32_t s, const plc_halo_edges& edges, int32_t* total);

// The growths the halo loop steps with.  Each grows an axis only while its
// halo is at most a quarter of the base side, and by at most a quarter of
// the side times the halo fraction; the total gains what grew.
// To the targets on the axes switched on, unless the axis threshold
// exceeds its target.
void plc_halo_grow_to_target(plc_image_data& image, bool x_on, bool y_on, const plc_halo_edges& edges,
                             int32_t target_x, int32_t target_y, int32_t threshold_x, int32_t threshold_y,
                             int32_t* total);
// Mode 1: every axis whose halo is below `floor` grows to it.  Mode 0: by
// the spacing a on the axes the row kind allows, unless skip.
void plc_halo_grow_minimum(plc_image_data& image, int mode, int32_t a, int32_t floor, bool skip,
                           const plc_halo_edges& edges, int32_t* total);
// The least halo in mode 1 of plc_halo_grow_minimum: an eighth of a tenth of
// an inch on a 0.1 inch (100 mil) grid, else half the finer of the engine
// pitch and the unit's base pitch.
int32_t plc_halo_minimum_unit(double base_pitch);
// By step x (along a wide row, across a tall one; both ways with step y
// for a square image) split over both sides; `preferred` is the image's
// preferred-orientation answer at rotation 0.  Returns half the x step.
int32_t plc_halo_grow_step(plc_image_data& image, int mode, int32_t step_x, int32_t step_y, bool preferred);
// By step x on the row kind's axes and by the fraction r of step y across
// them; *y_step gets the step taken across.  Returns half the step that
// grew, or 0.
int32_t plc_halo_grow_half(plc_image_data& image, int mode, int32_t step_x, int32_t step_y, double r,
                           int32_t* y_step);
// With two sides: surface-mount halo edges that stand half a cell off the
// grid lines are pulled in by one unit.
void plc_halo_pitch_adjust();

// Widens the halo by half a spacing on every side: sx along the image's
// row and sy across it (both sx for a square image).
void plc_inflate_halo(plc_image_data& image, int32_t sx, int32_t sy);

// Mode 0 saves every image's halo, mode 1 restores every image, mode 2 the
// given one; a restored image is sized in cells again.
void plc_image_checkpoint(int mode, const image_typ* image);

// The smallest via (through vias first) and the wire width of the outer
// layer of the side, database units; 0 when the design gives none.
int32_t plc_min_via_size();
int32_t plc_outer_wire_width(int side);
// The spacing the place rules ask between components of the image on the
// side (the image of `component` when no image is given).
int32_t plc_required_spacing(const place_typ* component, const image_typ* image, int side);

// The spacings the rules ask between components of two images on a side
// (0, 1, or 2 for the larger of both): pad to pad, pad to body and body to
// body, each at least what either image asks around itself; all 0 when an
// image has no component.
void plc_image_pair_spacing(const image_typ* a, const image_typ* b, int sides, int32_t* pad_pad, int32_t* pad_body,
                            int32_t* body_body);
// The largest pair spacings of the image against every image with pair
// rules, over both sides.  All 0 for an image without pair rules, and,
// unless mode is -2, for one whose access mark is clear.
void plc_image_access_spacing(const image_typ* image, int mode, int32_t* pad_pad, int32_t* pad_body,
                              int32_t* body_body);
// Marks the images whose pair rules ask any spacing (and notes in the
// engine that some do); every other mark is cleared.
void plc_mark_access_images();

// Components whose images take no part in the halo statistics: the
// discretes, resistors and capacitors.
bool plc_image_excluded(const image_typ* image);

// Sets every halo (or the given image's alone) back to its base box and,
// on the last iteration (iteration == last) or with keep 0 and the simple
// halo on, widens it by the rule spacing: an image whose pair rules ask a
// spacing by its pad and body spacings, any other by the spacing around
// it.  Returns the largest half spacing in cells.
int plc_reset_halos(int iteration, int last, int keep, const image_typ* image, bool only_one);

// Sets the halos of the component's images back to the rule spacing;
// false when they already stood there.
bool plc_shrink_halo_to_rule(const place_typ* component);

// The driver: grows the images, largest first, to the via-and-wire spacing
// while the utilization stays below the halo limit.  Leaves the
// utilization in the engine state.
void plc_size_halos();
