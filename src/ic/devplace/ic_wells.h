// Wells of IC layouts: the transistor shapes of the placed components are
// grouped by device type, each group gets an orthogonal outline grown by
// the well's enclosure, the outline's edges are pushed outward towards the
// design boundary or halfway to the nearest transistor of the other type,
// and the outline becomes a polygon on the well layer, owned by a terminal
// of the well net.  Without insertion the outlines are only computed.
#pragma once

#include <cstdint>

struct box_typ;
struct place_typ;
struct point_list_typ;
struct point_typ;
struct shape_typ;

// The sides an outline may move to (expand directions).
namespace well_side {
constexpr int kNorth = 1, kSouth = 2, kEast = 4, kWest = 8, kAll = 15;
}
// The flag of the well net (of net_typ::flags2).
constexpr uint32_t kWellNetFlag = 1u << 24;
// Set once a well was inserted: the well checks apply.
extern bool wells_present_flag;

// The device type of the component's image ("n_transistor",
// "p_transistor"), or none.
const char* image_device_type(const place_typ* component);

// The outcome of the last well insertion attempted (false when none was).
bool insert_wells(int directions, int32_t length_lo, int32_t length_hi, bool allow_all_angles, bool insert,
                  bool check_cell_in_area);
// The groups of transistor corner points (their labels are the device
// types); their number.
int collect_well_groups(point_list_typ** groups, bool insert, bool check_cell_in_area);
void add_shape_to_well_group(const shape_typ* shape, const char* type, bool insert, bool check_cell_in_area,
                             point_list_typ** groups, int* count);
bool well_box_conflicts(const char* type, const box_typ& box, bool insert);
int expand_well_outline(point_typ* outline, int directions, int32_t length_lo, int32_t length_hi,
                        bool check_cell_in_area, const char* type, int32_t distance);
bool expand_well_edge(point_typ* p, point_typ* q, int side, box_typ& outline_box, bool check_cell_in_area,
                      const char* type, int32_t distance);
bool nearest_other_transistor(box_typ& band, const char* type, int side);
bool device_well_layer(const char* type, int* layer);
int32_t well_enclosure(int well_layer);
int32_t max_well_rule_value();
bool insert_device_wells(const point_typ* outline, const char* type);
