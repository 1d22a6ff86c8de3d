// The image site lists: for every image in use a raster of grid cells at
// which one instance may stand, laid after the spreading pass so that the
// instances of all images share the board, later images aligned to the
// rows and columns of the first.  The one-side search tries components on
// these sites.
#pragma once

#include <cstdint>

struct image_typ;

// One site, from the pool "im_grid_typ".
struct im_grid_typ {
  im_grid_typ* next = nullptr;
  int32_t row = 0, column = 0;
  int32_t x = 0, y = 0;  // origin (IC site list only)
  uint8_t mark = 0;
  uint8_t flip_code = 0;  // IC site list only
  int16_t rotation = 0;   // degrees, IC site list only
};

// The lists of an image: kind 1 rotations 0 and 180, kind 2 rotations 90
// and 270, kind 3 the IC site list; with the mean steps of the sites laid
// in each pass and the raster's first row and column.
struct plc_image_sites {
  im_grid_typ* list[3] = {nullptr, nullptr, nullptr};
  double col_step[2] = {0.0, 0.0}, row_step[2] = {0.0, 0.0};
  int32_t start_row = 0, start_col = 0;
};

im_grid_typ* im_grid_new();
// Appends a site at the tail; list kind 3 also keeps origin, flip code and
// rotation.
void im_grid_append(im_grid_typ** head, im_grid_typ** tail, int32_t row, int32_t column, int flip_code,
                    int rotation, int32_t x, int32_t y, int list_kind);
namespace site_op {
constexpr int kFree = 0, kAppend = 1;
}
// kFree gives the image's list of the kind back to the pool; kAppend adds a
// site to it (tail kept by the caller, null at first).
void im_grid_list_op(int list_kind, const image_typ* image, im_grid_typ** tail, int operation, int32_t row,
                     int32_t column, int flip_code, int rotation, int32_t x, int32_t y);

plc_image_sites& plc_sites_of(const image_typ* image);
// The list a component at the rotation is tried on: kind 2 at 90 and 270.
const im_grid_typ* plc_site_list(const image_typ* image, int rotation);
int plc_site_count(const im_grid_typ* list);
// Every image's lists back to the pool (a new run lays them again).
void plc_free_all_image_sites();

// The raster of every image in use, at rotation 0 and then 90; fit_kind is
// what the spreading pass returned.
void plc_build_image_sites(int fit_kind);

// The distinct rows and columns of the sites of the image's group leader
// into site_rows and site_cols.
void plc_collect_site_lines(const image_typ* image, int rotation);
void plc_add_site_row(int32_t row);
void plc_add_site_column(int32_t column);

// Snaps a candidate site (row, column) of an image with steps step_x
// across and step_y up to the collected lines; the main steps and
// orientation (1 wide, 2 tall) say which lines it may join.  once is set
// when the half-step fallback for the rows was taken.
void plc_align_site_to_lines(const image_typ* image, int rotation, int32_t step_x, int32_t step_y, int32_t* row,
                             int32_t* column, int main_orientation, int32_t main_step_y, int32_t main_step_x,
                             int* once, int32_t base_offset, int32_t offset);
