// What the device-level placement runs leave for the user to read: the
// conflicts the last check found and the density cells of the last density
// analysis, and the two reports that write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ic/devplace/place_model.h"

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

// The conflicts of the last placement, spacer or checker run.
std::vector<dlp_violation>& dlp_violation_list();
// The global cells of the last run's window, kept after its model is gone
// for the density report.
std::vector<dlp_density_cell>& dlp_density_cells();

// (wiring x 0.5 + crossings) / capacity, 0 without capacity.
double dlp_cell_density(const dlp_density_cell& cell);

// report dlp_violations / place_density [destination]: 0, or 1 when the
// file cannot be opened.
int report_dlp_violations(const char* destination, void* argument = nullptr);
int report_place_density(const char* destination, void* argument = nullptr);
