// The IR-drop and current-density maps: the PCB boundary cut into square
// cells, each holding the largest drop (or current per unit of width) of
// the wiring and pins in it, from the pin drops of the last IR-drop
// analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The most cells a map has: a smaller cell than the board allows for this
// is enlarged (and said so), so that a map needs memory and time bounded
// whatever cell size is typed.
constexpr int64_t kMaxMapCells = int64_t{1} << 20;

struct irdrop_map_grid {
  int32_t xlo = 0, ylo = 0;
  int32_t cell = 1;  // side of a cell, database units
  int columns = 1, rows = 1;
  std::vector<double> values;  // column-major: column * rows + row
  // The value that the top of the colour ramp stands for.
  double full_scale = 0;
  double at(int column, int row) const { return values[static_cast<size_t>(column) * rows + row]; }
  // The cell's share of the full scale, limited to 1; 0 draws nothing.
  double fraction(int column, int row) const;
};

// cell: the side of a cell (not positive: a tenth of the pseudo inch);
// full_scale: not positive for the greatest cell value.
irdrop_map_grid irdrop_map(int32_t cell, double full_scale);
irdrop_map_grid current_density_map(int32_t cell, double full_scale);
// The map the last of the two made, for the design view to draw.
const irdrop_map_grid& last_irdrop_map();
