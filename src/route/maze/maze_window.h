// The region in which the probes of one search may live (the maze window),
// whether the search runs from both ends, and the fences of one attempt:
// shapes of a private owner, zoned like obstacles, that steer the search
// (the inner fence, the barrier, the escape windows, the result fence).
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct net_typ;
struct probe_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

struct maze_fence_state {
  net_typ* net = nullptr;        // the private fence net
  term_typ* terminal = nullptr;  // owns the inner-fence walls and the barrier
  shape_typ* inner[4] = {};      // top, bottom, right, left
  shape_typ* barrier = nullptr;
  int inner_state = -1;          // -1 never built, 1 zoned, 0 unzoned
  int barrier_state = -1;
  int32_t wall = 0;              // wall thickness
  std::bitset<256> escape_layers;
  int32_t inner_limit = -1;      // the inside limit after defaulting
  int32_t margin = 0;            // grows the window
  shape_typ* source_windows = nullptr;
  shape_typ* target_windows = nullptr;
  shape_typ* result_fence = nullptr;
  box_typ saved_window;
  int window_changed = 0;
  int32_t noise_stamp = 0;
};
extern maze_fence_state maze_fences;

// Settings read with the attempt options: "big_space" (-1 unset) and
// "a_d_m_g".
struct maze_space_settings {
  int32_t big_space = -1;
  bool a_d_m_g = false;
};
extern maze_space_settings maze_space;

void read_maze_space_settings();
// Sets the window, the end points, the escape state and the two-sided flag
// of one connection and resets the maze.  size_class: 0 never two-sided, 1,
// or 2 (the attempt asked for a double space).
void set_maze_space(term_typ* from, term_typ* to, int ignored, int size_class);
void set_maze_space_default(term_typ* from, term_typ* to);
int decide_two_sided_search(term_typ* from, term_typ* to, int size_class);
// Whether a connection joins two pieces of a net's pours, or of its copper
// on a plane layer cut in two: it is then marked and routed to its far end
// as a signal's is, since a via onto the piece it starts from escapes nowhere
// and the net's other plane copper may join nothing.
bool pour_join_connection(const net_typ* net, const term_typ* from, const term_typ* to);
void fence_from_length_limit(int32_t* margin);

// Window extensions made before the set-up.
// The box of the run wire's chain and of the wiring it replaces, with their
// terminals.
void set_maze_window_from_run_wire(wire_typ* run_wire, wire_typ* old_wiring = nullptr);
void extend_window_by_net_shapes(net_typ* net);
void extend_window_by_connected_terms(wire_typ* fromto);
void extend_window_to_linked_terminal(wire_typ* run_wire);
// Widens the window until keep-out walls between the ends lie inside it.
void fit_window_to_keepout_walls();

void create_inner_fence(int32_t limit_inside);
void create_barrier(int32_t margin);
void remove_fences();

// Whether vias join the two layers, directly or through layers between
// them that are not cut layers.
bool layer_reaches(int a, int b);
bool create_escape_window(term_typ* terminal);
void build_escape_windows(term_typ* terminal, int side, int ignored);
shape_typ* build_source_escape_windows(term_typ* terminal);
void launch_into_escape_window(probe_typ* probe, int layer);
int clip_seed_to_escape_window(probe_typ* probe, int layer);
int limit_probe_depth_in_escape_window(probe_typ* probe, int32_t used);
// The first escape window of the side (a side code) that spans the layer
// and meets the box, or none.
shape_typ* escape_window_at(int side_code, int layer, const box_typ& box);

// Walls along the boxes of a global path; the owner's shape chain.
struct fence_box {
  box_typ box;
  int zlo, zhi;
};
void build_result_fence(const std::vector<fence_box>& boxes, shape_typ** fence, void* owner);
// The walls of a gpath corridor: built around its boxes, removed after the
// attempt, and told apart from other obstacles.
void build_corridor_fence(const std::vector<fence_box>& boxes);
void remove_corridor_fence();
bool is_corridor_fence_wall(const shape_typ* s);

// Whether the via windows keep a probe's vias from being launched (its box
// is then cut to the first window it touches).
bool via_window_blocks(probe_typ* probe);
