// The overlap removal: placed surface-mount components of one class whose
// footprints still overlap neighbours on their plane are lifted out of the
// grid and committed again at a nearby cell the relocation finds free.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;

// Class 0 the components that are not small, 1 the small ones.
void plc_remove_overlaps(int small_class);
// One component; mode 1 first clears the marks of smaller overlapping
// neighbours (they are resolved in their turn) and leaves a marked
// component alone.  *found takes the number of occupants seen.
void plc_resolve_overlap(place_typ* component, int* found, int mode);
// The cell the relocation gives the component lifted out at (row, col);
// the given cell when it finds none.
void plc_try_relocate(place_typ* component, int32_t row, int32_t col, int side, int rotation, int32_t* new_row,
                      int32_t* new_col);

// Shifts the origin along one axis by the nearer of the two edge distances
// between the ranges (a1, a2) and (b1, b2), or by the fixed shift; 0 when
// the check passes there (the axis of *x or *y is moved), else 2.
int plc_try_shift_x(int32_t a1, int32_t a2, int32_t b1, int32_t b2, place_typ* component, int32_t* x, int32_t* y,
                    int rotation, int side, int32_t base, int32_t fixed_shift, int use_fixed);
int plc_try_shift_y(int32_t a1, int32_t a2, int32_t b1, int32_t b2, place_typ* component, int32_t* x, int32_t* y,
                    int rotation, int side, int32_t base, int32_t fixed_shift, int use_fixed);

// The image's halo box, base (spacing) box and pin area placed with its
// origin at (x, y) on a side at 0, 90, 180 or 270 degrees; other turns
// leave the outputs as they are.
void plc_halo_box(const image_typ* image, int32_t x, int32_t y, int side, int rotation, int32_t* xl, int32_t* xh,
                  int32_t* yl, int32_t* yh);
void plc_spacing_box(const image_typ* image, int32_t x, int32_t y, int side, int rotation, int32_t* xl,
                     int32_t* xh, int32_t* yl, int32_t* yh);
void plc_pin_extent_box(const image_typ* image, int32_t x, int32_t y, int side, int rotation, int32_t* xl,
                        int32_t* xh, int32_t* yl, int32_t* yh);
