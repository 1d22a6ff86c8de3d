// What the device-level placement runs leave for the user to read: the
// conflicts the last check found and the density cells of the last density
// analysis, and the two reports that write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An object a conflict names: a component, an IO port (its name, empty
// when it has none, and its net), a room or a net.
struct dlp_violation_object {
  enum kind_code { kNone = 0, kComponent, kIoPort, kRoom, kNet };
  int kind = kNone;
  std::string name;
  std::string net;
};

struct dlp_violation {
  int kind = 0;  // 0, 2 spacing, 1 keepout, 3 out of order, 5 room, 6 out of row, ...
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;  // the violated area
  dlp_violation_object first, second;
};

struct dlp_density_cell {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  double left_crossings = 0, bot_crossings = 0, internal_wiring = 0;
  double left_capacity = 0, bot_capacity = 0;
  bool row_piece = false;  // a cell of a row piece, else of free space (a channel)
};

// The conflicts of the last placement, spacer or checker run.
std::vector<dlp_violation>& dlp_violation_list();
// Stand-in until the density analysis exists: nothing fills this list, so
// the report finds it empty.
std::vector<dlp_density_cell>& dlp_density_cells();

// (wiring x 0.5 + crossings) / capacity, 0 without capacity.
double dlp_cell_density(const dlp_density_cell& cell);

// report dlp_violations / place_density [destination]: 0, or 1 when the
// file cannot be opened.
int report_dlp_violations(const char* destination, void* argument = nullptr);
int report_place_density(const char* destination, void* argument = nullptr);
