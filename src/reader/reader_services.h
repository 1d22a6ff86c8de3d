// Services of the design file reader shared with the readers of its sister
// files (placement files): points in the file's unit, skipping lists,
// boundaries, and the component maker of the place statement.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;

// The factor from the file's numbers to database units, set from
// scale_for_unit; applied while reader_scaling_flag is set and it is > 0.
extern double reader_scale_factor;
// Reads two numbers; 0 when both were read, scaled as above.
int read_point(int32_t* x, int32_t* y);
// A number in the file's unit, scaled as above, rounded to database units.
int read_scaled_coordinate(int32_t* out);
// Skips the rest of a list whose "(" was read, up to its ")"; 0 when found.
int skip_sexpr();
// Reads a "boundary" list after its keyword, up to its ")"; 0 on success.
int read_boundary_keepout();
// Makes the component of a place statement: the named component with the
// image at the location, the side's layer, rotation and mirror, its images
// resolved and its pins built.  0 on success.
int make_placed_component(const char* name, int32_t x, int32_t y, int side, int layer, double rotation, int mirror,
                          image_typ* image, place_typ** out);
