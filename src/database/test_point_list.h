// The test points a wires, routes or session file names: kept as read
// until the routing-data refresh binds each to the terminal under it.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;

struct test_point_record {
  int32_t x = 0, y = 0;
  // Probed from the back: the point lies on the last layer, else on the
  // first.
  bool back = false;
  net_typ* net = nullptr;
  uint8_t type = 0;  // the type the file gave (term_testpoint_type bits)
};

// The points read and not yet bound, in reading order.
std::vector<test_point_record>& design_test_points();
