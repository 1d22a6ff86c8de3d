// The cost-ordered search of one connection: a two-sided queue of 2048 FIFO
// cost buckets per side, the search loop over it, the lazy via expansion and
// the retry under narrowed rules.
#pragma once

#include <cstdint>

struct maze_typ;
struct probe_typ;

struct maze_queue_typ {
  // The next probe of the chain a deferred stage walks, per side.
  probe_typ* cursor[2] = {nullptr, nullptr};
  // The last probe the ordinary stage took from the bucket being scanned.
  probe_typ* taken[2] = {nullptr, nullptr};
  int32_t cur_cost[2] = {0, 0};
  // 0 ordinary, 2 deferred SMD vias, 3 deferred vias, 4 finished.
  int32_t stage[2] = {0, 0};
  int32_t last_stage = 0;
  int32_t pops = 0;
  int32_t lag_smd = 0;
  int32_t lag_via = 0;
  int32_t dry = 0;
  int32_t cost_sum = 0;
  int32_t last_bucket = 0;
  uint8_t source_turn = 1;
  // Set at the first pop after a target was reached.
  int32_t end_mark = -1;
  // Pops after a target was reached, and probes the pruning dropped.
  int32_t pbatgt = 0;
  int32_t filtered = 0;
  bool pruning = false;
};
extern maze_queue_typ maze_queue;

// Empties the queue: the source side pops first.
void maze_queue_clear();

// Queues a probe at its cost (1 queued, 0 given back to the pool).
int rtrprb_add_probe(probe_typ* probe);
probe_typ* maze_bucket_pop(maze_typ& buckets, int side);
probe_typ* maze_pop_side(maze_typ& buckets, int side);
// The next probe, or none when the search is over.
probe_typ* maze_pop_probe();
// One search over the current queue.
void maze_run();
// Launches the vias of one probe: 0 when launched, 1 when not.
int maze_launch_vias(probe_typ* probe, int via_cost);
// The search of one attempt, after the maze has been marked and seeded.
void maze_runner();
// Re-expands the queue's live probes under narrowed widths and clearances;
// 1 when that added probes.
int maze_retry_narrow();
// Records a probe's progress towards its goal (depth-first mode).
void rtrprb_depth_first(probe_typ* probe);
// The check of a queued probe (check mode); false when it was killed.
bool rtrprb_check_probe(const char* label, probe_typ* probe);
