/*
 * Derives net-size limits and placement block sizes from the netlist in plc_conn and stores them
 * in its settings. The two functions do not depend on each other, but the mode settings and the
 * grid's rows and columns must be set first.
 */
#include "place/engine/net_limits.h"

#include <cmath>

#include "place/engine/connectivity.h"

void plc_set_net_size_limits() {
  plc_conn_settings& s = plc_conn.set;
  for (int i = 1; i <= 101; ++i) s.net_size_histogram[i] = 0;
  for (const plc_net_rec& n : plc_conn.nets) {
    if (n.power) continue;
    if (n.pin_count > 101) {
      ++s.net_size_histogram[101];
      continue;
    }
    if (n.pin_count < 1) continue;
    ++s.net_size_histogram[n.pin_count];
  }
  int brk = 0;
  bool found = false;
  for (int i = 1; i <= 101; ++i) {
    const int n = s.net_size_histogram[i];
    if (n == 0) continue;
    // In IC mode the first size above 25 with one or two nets sets the break just below it: 30
    // gives a small limit of 29. A later size of 36 to 100 with over six nets overrides it: 60
    // makes both limits 61.
    if (s.ic_mode && i > 25 && n < 3 && !found) {
      brk = i - 1;
      found = true;
    }
    if (i > 35 && i <= 100 && n > 6) {
      brk = i;
      found = true;
    }
  }
  s.net_size_break = brk;
  s.net_size_limit_small = 35;
  s.net_size_limit_large = 50;
  if (s.ic_mode && brk >= 25 && brk < 35)
    s.net_size_limit_small = brk;
  else if (brk > 35)
    s.net_size_limit_small = brk + 1;
  if (brk > 50) s.net_size_limit_large = brk + 1;
  // Autodiscrete on a board without planes lets every net pull its discretes.
  if (!s.has_power_planes && s.mode_code == 50 && !s.discrete_dominated) s.net_size_limit_large = 500;
}

void plc_set_block_counts() {
  plc_conn_settings& s = plc_conn.set;
  s.connected_parts = 0;
  s.connected_discretes = 0;
  for (const plc_comp_rec& c : plc_conn.comps) {
    bool signal = false;
    for (int n : c.nets)
      if (!plc_conn.nets[static_cast<size_t>(n)].power) signal = true;
    if (!signal) continue;
    if (c.discrete != 1) ++s.connected_parts;
    if (c.discrete != 0) ++s.connected_discretes;
  }
  const int parts = s.connected_parts > 0 ? s.connected_parts : 1;
  s.block_count = static_cast<int>(std::sqrt(static_cast<double>(parts)) + 0.5);
  // Ten connected parts give 3 blocks a side; 100 rows then make 33, less one, 32.
  auto size = [](int cells, int blocks) {
    int v = cells / blocks;
    if (v > 3) --v;
    if (v == 0) v = 1;
    return v;
  };
  s.block_rows = size(s.grid_rows, s.block_count);
  s.block_cols = size(s.grid_cols, s.block_count);
}
