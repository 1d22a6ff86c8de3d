// Power ring construction: the spacing of the ring nets of a band, the bands
// laid in the free channels next to the components on the primary layers,
// and the rings joined where they cross.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct layer_typ;
struct net_typ;
struct place_typ;
struct wire_typ;

// The centre line of one ring as laid, before it is joined: on a layer,
// along x (at is its y) or along y (at is its x), from lo to hi.
struct ring_line {
  int layer = 0;
  bool along_x = true;
  int32_t at = 0;
  int32_t lo = 0, hi = 0;
  int32_t width = 0;
};

struct ring_net {
  explicit ring_net(net_typ* n = nullptr) : net(n) {}
  net_typ* net = nullptr;
  int32_t width = 0;
  int32_t offset = 0;  // to the previous net's ring; not set for the first
  int32_t pitch = 0;   // the pitch term of the last spacing
  int32_t via_reach = -1;
  std::vector<ring_line> lines;  // laid, not yet joined
  std::vector<wire_typ*> horizontal;
  std::vector<wire_typ*> vertical;
};

// Fills the widths, pitch terms and offsets of the ring nets on the layer
// (with the via between low and high); the band spread, and the half-size
// by which obstacles grow for the band.
int32_t ring_spacing(std::vector<ring_net>& nets, int layer, int low, int high, int32_t* half_size);
// Checks the primary layers and builds the rings; 0.
int route_power_rings(std::vector<ring_net>& nets, const std::vector<place_typ*>& components,
                      const std::vector<layer_typ*>& primary, const std::vector<layer_typ*>& jumper, int low, int high);

// Lays the bands of one primary layer in one direction (1 vertical, 2
// horizontal) into the nets' lines; the band spread.
int32_t build_ring_layer(std::vector<ring_net>& nets, const std::vector<place_typ*>& components, int layer, int low,
                         int high, int direction);
// Makes the laid lines wiring: vias (or junction points on one layer) where
// a net's lines on the first and second primary layer cross, loose ends
// trimmed, and jumpers over other nets with one primary layer.
void join_rings(std::vector<ring_net>& nets, const std::vector<int>& primary, int jumper_layer,
                const std::vector<place_typ*>& components);

// -- the geometric kernels ------------------------------------------------------------------

// A band candidate: the band's box (its extent along the direction and its
// spread across) and its mark (0 none, 1 facing the current component, 2
// kept).
struct ring_segment {
  box_typ band;
  int mark = 0;
};

// The segment (or ring piece) runs beside the component: they overlap along
// the direction (1 vertical, 2 horizontal) and the gap between them across
// it is smaller than that overlap.
bool ring_faces(const box_typ& segment, const box_typ& component, int direction);
// Keeps the segments that face a component and are not shadowed by a nearer
// one on the same side of it; the others are dropped.
void filter_ring_segments(std::vector<ring_segment>& segments, const std::vector<box_typ>& components, int direction);
// Channels next to each other can both face a component while their bands
// would run closer than a ring's pitch (keep): of such bands the longer is
// kept.
void drop_crowded_segments(std::vector<ring_segment>& segments, int direction, int32_t keep);

// One net's rings cut at the points where its lines cross.
struct ring_piece {
  int line = 0;  // index into the lines
  int32_t lo = 0, hi = 0;
  // The crossing at each end (-1 a free end).
  int lo_cross = -1, hi_cross = -1;
  bool alive = true;
};
struct ring_cross {
  int32_t x = 0, y = 0;
  int line_a = 0, line_b = 0;
  bool alive = true;
};
// The crossings of the lines on layer a with those on layer b (a and b may
// be one layer: then lines along x cross lines along y).
std::vector<ring_cross> ring_crossings(const std::vector<ring_line>& lines, int layer_a, int layer_b);
// Cuts the lines at their crossings and trims loose ends until nothing
// changes: a piece free at both ends goes, as does a piece free at one end
// that is shorter than four times the band spread of its axis (spread_x
// for pieces along x) or faces none of the components; a crossing left with
// one piece goes and frees that piece's end.
std::vector<ring_piece> trim_ring_lines(const std::vector<ring_line>& lines, std::vector<ring_cross>& crossings,
                                        int32_t spread_x, int32_t spread_y, const std::vector<box_typ>& components);
