// Small connectivity pictures for the engine's measures, built straight into
// the engine's model: images with their size in cells, components at grid
// cells, nets whose pins sit at offsets from their component's origin.
#pragma once

#include <initializer_list>
#include <string>

struct plc_pin_at {
  int comp;
  int drow = 0, dcol = 0;
  int escape = 0;
};

class conn_fixture {
 public:
  // Starts from an empty model with default settings and cost parameters.
  conn_fixture();
  ~conn_fixture();
  int image(const char* name, double cell_w = 1, double cell_h = 1, int row_kind = 0, bool through_hole = false);
  // A component of the image at the cell; placed unless said otherwise.
  int comp(const char* name, int image, int row, int col, bool placed = true, int side = 0);
  // A net over component pins; the pin count is the number of pins given
  // unless a larger one is named.
  int net(const char* name, std::initializer_list<plc_pin_at> pins, int pin_count = 0);
  // The first pin of the component on the net.
  int pin(int comp, int net) const;
};
