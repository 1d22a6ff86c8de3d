// Trunks of the net being power-routed: its wide wires and wide metal, kept
// in a vertical and a horizontal list sorted across their run, and the
// search for the trunk nearest to a pin in one direction.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;

// Side bits of the power router.
namespace trunk_side {
constexpr int kWest = 1, kEast = 2, kSouth = 4, kNorth = 8;
}

struct trunk_list_set {
  std::vector<shape_typ*> vertical;    // by centre x
  std::vector<shape_typ*> horizontal;  // by centre y
};
extern trunk_list_set trunk_lists;

// What a terminal offers as a target: 0 none, 1 stripe metal, 2 a
// component conductor, 3 special metal, 4 a wide pin (via_on_mesh only).
int power_target_class(const term_typ* t);
// The shape's trunk width: a path's diameter, else the smaller side.
int32_t trunk_width(const shape_typ* s);
// The wire width of the layer's rule (0 without one).
int32_t layer_plain_width(int layer);
// A single-layer shape wider than its layer's plain width and at least the
// trunk minimum width.
bool is_trunk_width(const shape_typ* s);

void collect_trunks(net_typ* net, bool terminals_only);
void collect_trunks_any(net_typ* net);
void free_trunks();
void sort_trunks();
// The trunk of the list nearest in direction d (a side bit) inside the
// window; owner's first shape is the reference when an owner is given.
shape_typ* find_trunk(term_typ* owner, const std::vector<shape_typ*>& list, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, int d, bool check_corridor, const shape_typ* reference);
// find_trunk, then the layers from one below the lower of the pin's and
// the trunk's to one above the higher: none when the corridor to the trunk
// is crossed by another net on every one of them.
shape_typ* find_trunk_layered(term_typ* owner, const std::vector<shape_typ*>& list, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, int d, bool check_corridor, const shape_typ* reference);
// The trunks whose boxes meet the box (inclusive).
std::vector<shape_typ*> trunks_in_box(const std::vector<shape_typ*>& list, int32_t xlo, int32_t ylo, int32_t xhi,
                                      int32_t yhi);
// The trunk beyond the boundary b (an x for west and east, a y for south
// and north) in direction d up to the design edge, across the pin shape's
// span, whose corridor from the boundary is free; the distance from the pin
// shape's centre to the trunk's reference point.
shape_typ* pin_side_trunk(term_typ* pin, int d, int32_t b, const shape_typ* pin_shape, int32_t* distance);
// The trunk beyond the pin shape in direction d up to the design edge; the
// distance from the pin shape's centre to the trunk's reference point.
shape_typ* pin_any_side_trunk(term_typ* pin, int d, const shape_typ* pin_shape, int32_t* distance);

// A free-standing shape on one layer (not chained to any shape under
// construction).
shape_typ* new_layer_shape(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize, int32_t ysize,
                           int32_t diameter, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                           void* owner);
