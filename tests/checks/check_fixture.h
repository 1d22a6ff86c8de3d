// A small board for the checker's tests: two to four layers, the zone
// indexes built over it, a PCB rule with one clearance for every pair of
// object kinds, and helpers that make zoned wires, vias and pins.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "support/design_builder.h"

struct net_typ;
struct padstack_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

class check_board {
 public:
  explicit check_board(int layers = 2, int32_t clearance = 100, int32_t size = 1000000);
  ~check_board();

  design_builder& builder() { return builder_; }
  net_typ* net(const char* name) { return builder_.net(name); }
  // A routed wire on the layer through the points, its shapes zoned.
  wire_typ* wire(net_typ* net, int layer, int32_t width, std::vector<std::pair<int32_t, int32_t>> points);
  // A through via (a square pad of the half size) on the net, zoned.
  term_typ* via(net_typ* net, int32_t x, int32_t y, int32_t half);
  // Sets the clearance of every pair of object kinds in the PCB rule.
  void set_clearance(int32_t clearance);

 private:
  design_builder builder_;
  int padstacks_ = 0;
};

// Forgets the five zone indexes and builds them over the design again.
void rebuild_zone_indexes();
