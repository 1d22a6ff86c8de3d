// The pruning of a search that has made very many probes: probes lagging
// behind the best progress of the other side are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct probe_typ;

// The record of the pruning in force (kept until the next start).
struct maze_trim_typ {
  int32_t kept_by[9] = {};
  int32_t drop_by[9] = {};
  double sum_lag = 0;
  double sum_cost = 0;
  int32_t tests = 0;
  // Per layer (index 1..n), weighting (2) and side (2).
  struct layer_best {
    int32_t dist[2][2];
    int32_t cost[2][2];
  };
  std::vector<layer_best> best;
  // Per weighting and side: the queued probe that got furthest.
  int32_t progress[2][2] = {};
  box_typ progress_box[2][2] = {};
  int32_t progress_cost[2][2] = {};
  int32_t total = 0;
  int32_t total_dx = 0, total_dy = 0;
  int32_t near = 0;
  double pace = 0;
};
extern maze_trim_typ maze_trim;

// Starts pruning when the phase, attack level and connection allow it.
bool maze_trim_start();
// Offers every queued probe to the progress record.
void maze_prune();
void maze_trim_offer(probe_typ* probe);
// 0 drop, 1 drop once a target was reached, 2 keep.
int maze_trim_test(probe_typ* probe);
void maze_trim_print(int pops, int pbatgt);
