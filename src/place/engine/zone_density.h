// The routing density of a placement, zone by zone of the zone grid: the
// routing demand of the placed connections against the routing supply of
// the layers, as a figure per zone and direction that the density view
// colours.  The command "density_analysis" runs it on a PCB design.
#pragma once

#include <cstdint>
#include <vector>

// One supply zone over a zone of the zone grid, in the grid's row-major
// order: its box, the wires that can still pass it and its mean density.
struct plc_supply_zone {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  double density = 0.0;
  int32_t supply_h = 0, supply_v = 0;
  uint8_t flags = 0;
};
// The supply zones of the last analysis.
std::vector<plc_supply_zone>& plc_supply_zones();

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

// density_analysis [off]: the analysis of the placement (argument 1 from
// the command), or "off" to hide its view.  Reuses the last result while
// the placement, the routing layers and the presence of wires are as they
// were.  0.
int density_analysis(int argument);
// A new design is analysed afresh: nothing of the last one's analysis is
// reused.
void forget_density_analysis();
