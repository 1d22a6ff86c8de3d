// Whether a placement grid, an image site or a placement clearance leaves
// room inside the placement boundary for the components to be placed.
// Each check answers 0 when the caller may store the value and 1 when it is
// to keep the old one.  They read the sizable-component count as of the last
// count_sizable_components.
#pragma once

#include <cstdint>

struct link_typ;

// ask 1: recommends a smaller grid and asks whether to drop the value;
// otherwise silent, and any grid too large is refused.
int check_plc_grid_large(int32_t grid, int ask);
// 1 when the grid leaves at most two cells across the boundary either way.
int check_plc_grid_cells(int32_t grid);
// images: link list of the images that are to get the site.
int check_image_site_large(int32_t site, const link_typ* images, int unused = 0);
int check_plc_clearance_large(int32_t clearance);
