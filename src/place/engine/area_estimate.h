// The engine's area model: every image sized in grid cells, the share of
// the placement area that the placed instances claim, how full each room
// is, and the area estimation report built on them.
#pragma once

#include <string>
#include <vector>

struct image_typ;

// An image's size in cells (at least one each way) as the utilization
// counts it, and its instance area.
struct plc_image_area {
  double cell_w = 1.0, cell_h = 1.0;
  double raw_w = 1.0, raw_h = 1.0;
  double area_weight = 0.0;
  int instances = 0;
  // Added to a surface-mount image's area when both sides are used.
  double extra_fraction = 0.0;
};

// With one side, the small surface-mount images fit beside the others and
// claim no area of their own.
bool plc_image_counts_for_area(const image_typ* image, bool ic);
// The image's area record, made on first use.
plc_image_area& plc_image_area_of(const image_typ* image);
// Forgets every image's area record: an image of a design loaded later may
// take the address of one that is gone.
void plc_forget_image_areas();
// Sizes the image in cells over the current grid and counts its instances.
void plc_image_grid_size(const image_typ* image);

// The percentages of the last utilization run.
struct plc_utilization_result {
  double pct = 0.0;          // whole placement area
  double int_pct = 0.0;      // by whole cells
  double movable_pct = 0.0;  // of the cells free of keepouts
  double area = 0.0;         // summed instance area in cells
};
// refresh: size the images first (only `image` when single is set, and
// then nothing is computed).  widening 0, 1 or 2 lets marked images grow
// by the halo step; scale multiplies every instance area.
plc_utilization_result plc_utilization(int widening, double scale, bool refresh, const image_typ* image,
                                       bool single);

// One room's fill: the instance area of the components it confines first,
// over its cell area.
struct plc_room_fill_entry {
  std::string name;
  double cell_area = 0.0;
  double fill = 0.0;
};
// Every room of the floor plan, in definition order.  `util_pct` stands for
// a room of no area.
std::vector<plc_room_fill_entry> plc_room_fill(double util_pct);

// report place_area_estimation [destination] [(side both|front|back)]: the
// argument is a plc_area_request, or null for both sides.
struct plc_area_request {
  int side = 2;            // 0 front, 1 back, 2 both
  bool malformed = false;  // the side option could not be read
};
int report_area_estimation(const char* destination, void* argument);
