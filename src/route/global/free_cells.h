// The free space of a box less a set of obstacle rectangles, cut into the
// cells of the grid that the box's and the obstacles' edges make.  The via
// room check measures the free area with it and the pin access floods it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct free_rect {
  int32_t xlo, ylo, xhi, yhi;
};

class free_cells {
 public:
  // Obstacles are clipped to the box; cells are half-open [x_i, x_i+1).
  free_cells(const free_rect& box, const std::vector<free_rect>& obstacles);

  int columns() const { return static_cast<int>(xs_.size()) - 1; }
  int rows() const { return static_cast<int>(ys_.size()) - 1; }
  bool blocked(int i, int j) const { return blocked_[static_cast<size_t>(j) * columns() + i] != 0; }
  free_rect cell(int i, int j) const { return {xs_[i], ys_[j], xs_[i + 1], ys_[j + 1]}; }
  // The free area in square database units, and whether there is any.
  double freeArea() const;
  bool anyFree() const { return freeArea() > 0; }
  // True when no obstacle covers any part of the rectangle.
  bool rectFree(const free_rect& r) const;

 private:
  std::vector<int32_t> xs_, ys_;
  std::vector<uint8_t> blocked_;
};
