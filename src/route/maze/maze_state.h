// The one state of the search in progress: the ends of the connection and
// the goal of each side, the cost buckets, the probe counts and limits, the
// window, the probe being expanded and the probe that reached the target.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct probe_typ;
struct shape_typ;
struct term_typ;

constexpr int kCostBuckets = 2048;

struct maze_typ {
  int32_t quarter_inch = 0;
  int32_t depth_first = 0;
  int32_t inspect_probe = -1;
  int32_t repulse_on = 0;
  int32_t length_check_on = 0;
  // The origin of the side of the probe being costed and the point it heads for.
  int32_t own_y = 0, own_x = 0, goal_y = 0, goal_x = 0;
  // The probes made by the current expansion.
  probe_typ* child_head = nullptr;
  probe_typ* child_tail = nullptr;
  probe_typ* target_probe = nullptr;
  // For a best target probe cut from a WEDGE, a copy of the WEDGE beside it.
  probe_typ* wedge_partner = nullptr;
  // The probe being expanded: new probes take it as their parent.
  shape_typ* old_probe = nullptr;
  // Per side (0 source, 1 target), the head and tail of each cost's chain.
  probe_typ* str_cost[2][2 * kCostBuckets] = {};
  // The object on which the found chain ended.
  shape_typ* target_shape = nullptr;
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  int32_t from_to_distance = 0;
  int32_t src_x = 0, src_y = 0, tgt_x = 0, tgt_y = 0;
  box_typ sourceBBox, targetBBox;
  int32_t target_x = 0, target_y = 0;
  int32_t probe_count = 0;
  int32_t source_probe_count = 0;
  int32_t two_sided = 0;
  int32_t hit_count = 0;
  int32_t escape_mode = 0;
  int32_t flow_around = 0;
  int32_t diagonal_pair = -1;
  int32_t goal_side = 0;
  uint8_t check_mode = 0;
  int32_t target_z = 0, target_dir = 0;
  // The trial length of the best hit.
  int32_t target_length = 0;
  int32_t probe_limit = 0;
  // The window in which probes may live (set per connection).
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  // The escape layer range that the fanout and via steps read.
  int32_t escape_zlo = 0, escape_zhi = 0;
  // The largest probe count of the run.
  int32_t max_probe_count = 0;

  probe_typ*& head(int side, int cost) { return str_cost[side][cost]; }
  probe_typ*& tail(int side, int cost) { return str_cost[side][kCostBuckets + cost]; }
};
extern maze_typ maze;

// The per-attempt settings read by the attempt set-up.
struct maze_attempt_settings {
  int32_t wheelspin = 0;
  int32_t turbo_size = 10000000;
  bool print_trim = false;
};
extern maze_attempt_settings maze_settings;

// The maze reset before each search.
void rtrprb_init_maze(term_typ* from, term_typ* to);
// The last search's ends, found chain and net point into the design they
// were searched in: loading another design forgets them, so that nothing
// asks the freed terminals for a net.
void forget_maze_ends();
// "inspect_probe", "depth_first", "wheelspin", then the
// pruning settings; once per attempt.
void rtrprb_read_attempt_settings();
void read_turbo_settings();
// "flow_around" and "diagonal_pair".
void rtrprb_read_flow_settings();
// Fixes the goal for costing probes of the probe's side; the goal side code,
// or 0 (the probe killed) for a probe of no side or of both.
int rtrprb_set_goal(probe_typ* probe);

// Marks a shape fixed for the attempt and remembers it; the unmarking clears
// every mark, empties the list and sets both hide levels to 0.
void rtrrt_mark_shape(shape_typ* shape);
void rtrrt_unmark_shapes();
int marked_shape_count();

// Set while a search lets pending user input run: commands that would touch
// the maze are refused until the search ends.
bool maze_search_polling();
// The span in which a search lets pending input run (nests).
class maze_poll_scope {
 public:
  maze_poll_scope();
  ~maze_poll_scope();
  maze_poll_scope(const maze_poll_scope&) = delete;
  maze_poll_scope& operator=(const maze_poll_scope&) = delete;
};
