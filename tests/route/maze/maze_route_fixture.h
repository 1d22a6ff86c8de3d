// A small board on which whole searches run: square SMD pads of one net on
// layer 1, keepouts as obstacles, and a search of one connection from the
// marking of its ends to the best target.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "maze_fixture.h"

class design_builder;
struct image_typ;
struct net_typ;
struct rule_typ;
struct shape_typ;
struct term_typ;

class maze_route_test : public maze_test {
 protected:
  static constexpr int32_t kMazeClearance = 10;

  void SetUp() override;
  void TearDown() override;

  // A pad of the net (half size 50) centred at the point.
  term_typ* pad_at(int32_t x, int32_t y);
  // A keepout on layer 1 over the box.
  shape_typ* keepout(const box_typ& box);
  // A 20-wide wire of the named other net on layer 1 from one point to the
  // other, zoned as an obstacle.
  void other_net_wire(const char* net_name, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Marks the ends, seeds the source and runs the search inside the window;
  // true when a target was reached.
  bool route(term_typ* from, term_typ* to, const box_typ& window);

  design_builder* builder = nullptr;
  net_typ* net = nullptr;
  image_typ* smd = nullptr;
  std::vector<shape_typ*> keepouts;
  // Shapes a test zoned itself (other nets' wires, vias): unzoned at the end.
  std::vector<shape_typ*> zoned;
  std::vector<term_typ*> pad_terms;
  int pads = 0;
  rule_typ* saved_design_rule = nullptr;
};
