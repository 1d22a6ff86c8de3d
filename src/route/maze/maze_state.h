// The probe record of the maze search and the one search state, as far as
// the router's debug traces read them; the maze search grows here.
#pragma once

#include <cstdint>

#include "geometry/shape.h"

// A piece of free space the search reached: a shape (owner kind probe) that
// lives in the "probe" zone index, with the probe it was launched from and
// the cost of reaching it.
struct probe_typ : shape_typ {
  // The probe this one was launched from; for a seed the seeded shape.
  shape_typ* psource = nullptr;
  // Cost of reaching the probe; 2048 marks a dead probe.
  int16_t cost = 0;
  uint32_t pflags = 0;
  uint32_t sflags = 0;
};

constexpr int kMazeCosts = 2048;

// The state of the search in progress.
struct maze_search_state {
  // Per side (0 source, 1 target): the head of the probe chain of each cost
  // 0 to 2047, then the tails.
  probe_typ* str_cost[2][2 * kMazeCosts] = {};
  // The probe that reached the target in the last search, or none.
  probe_typ* target_probe = nullptr;
};
extern maze_search_state maze;
