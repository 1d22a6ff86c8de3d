// The routing density of a placement, zone by zone of the zone grid: the
// routing demand of the placed connections against the routing supply of
// the layers, as a figure per zone and direction that the density view
// colours.  The command "density_analysis" runs it on a PCB design.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/box.h"

// One routing layer's share of a supply zone: the wires it lets pass each
// way and the connected surface-mount pads on its narrowest cut.
struct plc_layer_supply {
  int layer = 0;
  int direction = 0;  // the layer's routing direction
  int32_t supply_h = 0, supply_v = 0;
  int32_t vias_h = 0, vias_v = 0;
};

// Supply zone flags.
constexpr uint8_t kSupplyTrimmed = 1;
constexpr uint8_t kSupplyCoverTested = 2;
constexpr uint8_t kSupplyEdgeZone = 4;
constexpr uint8_t kSupplyCovered = 8;

// One supply zone over a zone of the zone grid, in the grid's row-major
// order: its box, the wires that can still pass it (summed over its
// layers, lowest layer first), and its mean density.
struct plc_supply_zone {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  double density = 0.0;
  int32_t supply_h = 0, supply_v = 0;
  int32_t vias_first_h = 0, vias_first_v = 0, vias_last_h = 0, vias_last_v = 0;
  uint8_t flags = 0;
  std::vector<plc_layer_supply> layers;
};
// The supply zones of the last analysis.
std::vector<plc_supply_zone>& plc_supply_zones();

// What takes room from the wires of a layer inside a supply zone.
struct supply_obstacle {
  box_typ box;
  bool keepout = false;   // a routing keepout
  bool smd_pad = false;   // a surface-mount pad on a net: it will want a via
};

// The wires of pitch P and clearance C that cross one cut line from lo to
// hi past the blocked spans (lo, hi pairs) that cross it.
int32_t supply_cut_tracks(int32_t lo, int32_t hi, std::vector<std::pair<int32_t, int32_t>> blocked, int32_t pitch,
                          int32_t clearance);

// The supply of one layer of direction class 1 (vertical) or 2
// (horizontal) in the zone box: the narrowest cut across the zone, or an
// estimate by sampling when some cut is closed from side to side.  Vias are
// counted when count_vias is set; half_keepout is half the width of the
// design's keepout outline.
plc_layer_supply supply_of_layer(const box_typ& zone, const std::vector<supply_obstacle>& obstacles, int direction,
                                 int32_t pitch, int32_t clearance, bool count_vias, int32_t half_keepout);

// The estimate of a layer's supply from how many of 20 x 10 sample points
// over the zone the obstacles cover: only the directions 1 and 2 get one.
plc_layer_supply supply_by_sampling(const box_typ& zone, const std::vector<supply_obstacle>& obstacles,
                                    int direction, int32_t pitch);

// Marks as edge zones, whose supply is estimated by sampling, the zones
// that the slanted edges of a board outline with both slanted and straight
// edges pass through.
void supply_mark_outline_zones(int32_t zone_height, int32_t zone_width);

// The zone box trimmed to a slanted board outline whose vertices (in the
// order collected) fall in it: where a keepout of the obstacles holds the
// corner that the last two vertices' slope points at, or else the opposite
// one, that corner moves to the vertex leaving the largest box.  Unchanged
// with fewer than two vertices, a level or upright last step, or no keepout
// on either corner.
box_typ supply_trimmed_box(const box_typ& zone, const std::vector<std::pair<int32_t, int32_t>>& vertices,
                           const std::vector<supply_obstacle>& obstacles);

// The supply of every supply zone on every routing layer.
void supply_compute_layers();

// Takes from every zone's supply the wires that the vias of its
// surface-mount pads will cost the inner layers, wires_h and wires_v a via.
void supply_via_loss(int32_t wires_h, int32_t wires_v);

// The density of one direction from its demand and supply in wires:
// overloads beyond the supply are graded 1.0, 1.2, 1.4 and 2.0 rather than
// scaled, so that the colour ramp keeps its range for the zones below it.
double plc_direction_density(double demand, double supply);

// The track pitch and clearance of a design layer: width plus wire-to-wire
// clearance of its rule, the design's rule standing in for a value it does
// not give.  Non-zero (skip the layer) when the layer has no direction.
int supply_layer_pitch(int32_t* pitch, int32_t* clearance, int layer);

// The density step over the zone rows and columns of side 0: each zone's
// supply, densities and box from its supply zone.  0 after "# No zone grid
// can be found." when there are no supply zones, 1 when they run out
// before the zones, 0 otherwise.
int density_compute(int32_t zone_rows, int32_t zone_cols);

// The density view: every supply zone filled in the ramp colour of its
// density, the zone outlines over them and the ramp's legend.  Nothing
// without a zone grid or supply zones.
void draw_density_view(int32_t zone_rows, int32_t zone_cols);
void draw_density_outlines(int32_t zone_rows, int32_t zone_cols);
// The ramp's legend captioned from the lowest to the highest congestion.
void draw_density_legend();

// density_analysis [off]: the analysis of the placement (argument 1 from
// the command), or "off" to hide its view.  Reuses the last result while
// the placement, the routing layers and the presence of wires are as they
// were.  0.
int density_analysis(int argument);
// A new design is analysed afresh: nothing of the last one's analysis is
// reused.
void forget_density_analysis();
