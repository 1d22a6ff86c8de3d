// The skyline of a launched probe: the launched region is swept outward in
// strips one zone cell deep; in each strip the obstacles of the layer and
// the probes already made become wavefront items, which are met in the order
// a front moving outward would meet them and which cut, split, jump or stop
// the new probes.  This header holds the state of one launch, the item table
// and the steps that the sweep, the encounters and the moves share.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct layer_typ;
struct net_typ;
struct probe_typ;
struct rule_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Flags of a wavefront item.
namespace wave_flags {
constexpr uint8_t kGoal = 1;       // a goal shape of the side being grown
constexpr uint8_t kJoinable = 2;   // a joinable own-net wire; for keepouts: the run starts in its halo
constexpr uint8_t kPassable = 4;   // a term the probe may pass over (shoving)
}  // namespace wave_flags

// One obstacle or probe met in a strip.
struct wave_item {
  wave_item* order = nullptr;  // the item at this position in wavefront order
  shape_typ* object = nullptr;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;  // grown by the halo
  int32_t cx = 0, cy = 0;                      // the contact point
  int32_t clearance = 0;
  int32_t halo = 0;
  int32_t slope = 0;
  uint8_t flags = 0;

  box_typ box() const { return {xlo, ylo, xhi, yhi}; }
};

// The state of the launch in progress and the per-search values.
struct skyline_state {
  int dir = 0;   // expansion direction 1 N, 2 S, 3 E, 4 W
  int axis = 0;  // 1 for N and S, 2 for E and W
  int layer = 0;
  const layer_typ* layer_rec = nullptr;
  int layer_dir = 0;     // the layer's routing direction
  int dir_in_force = 0;  // the direction the probe is held to
  rule_typ* region_rule = nullptr;
  int cached_layer = -1;
  box_typ region;
  // The obstacle being added.
  box_typ obstacle;
  int32_t clearance = 0;
  int32_t halo = 0;
  int32_t jog_length = -1;
  bool own_net_blocks = false;
  int bend_state = 0;
  bool first_run_off_pin = false;
  // 0 off (raised to 1 when a goal or a probe of the other side is added),
  // -1 never raised in this launch.
  int meeting = -1;
  shape_typ* plow_shape = nullptr;
  // The probe the current launch grows from (a pipeline jump grows from it
  // too).
  probe_typ* launch_parent = nullptr;
  // The far coordinate of the strip being swept.
  int32_t strip_far = 0;
  uint8_t bridge = 0;
  uint8_t jumps = 0;
  // The item table (1-based; slot 0 unused) and its count.
  std::vector<wave_item> items;
  int count = 0;
};
extern skyline_state skyline;

// The clearance the routed net's FROM kind (a wire or a via) keeps on the
// layer from a wire or term shape of the given net and clearance KIND (an
// SMD pad, with SMD set, answers to the pin kind too), by the precedence
// the conflict check applies: the larger of the two nets' rules, replaced
// by their class pair's rule; the layer table's when no rule gives one.
// Read from the layer's compiled answers.
int32_t maze_conductor_clearance(int from, shape_typ* s, const net_typ* net, int layer, int kind, bool smd);
// The same answer read from the rules themselves: what the compiled
// answers must always agree with.
int32_t maze_conductor_clearance_walked(int from, shape_typ* s, const net_typ* net, int layer, int kind, bool smd);

// The connection's net (the from terminal's, else the router's current).
net_typ* maze_net();
// The route phase of the attempt (0 none, 1 initial, 2 conflict reduction, 3 clean).
int route_phase();

// -- the new-probe list -------------------------------------------------------

// Puts a probe on the list of new probes (after the insertion point when one
// is set, else at the head).
void rtrsk_insert_child(probe_typ* probe);
// Rebuilds the list without the probes whose cost reached the limit (they go
// back to the pool) and sets the region to the union of the rest; the count
// of live probes.
int rtrsk_recompute_region();
// Live probes of the list (cost below the limit).
int rtrsk_live_children();

// -- items --------------------------------------------------------------------

// Appends an item over the box (already grown) and returns it.
wave_item* rtrsk_add_item(shape_typ* object, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t clearance,
                          int32_t halo, bool joinable);
// The number of items the table holds room for.
int wave_table_capacity();
void wave_table_clear();
// Whether the shape carries the goal mark of the side being grown.
bool shape_is_goal(const shape_typ* shape);
// Whether the net counts as the connection's own.
bool own_net(const net_typ* net);

// -- the sweep ----------------------------------------------------------------

void rtrsk_current_wavefront(probe_typ* probe);
void rtrsk_scan_obstacles(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
// A new search works out again which pads beside its ends it meets by their
// copper: the ends' part may have moved or turned since the last.
void forget_turned_neighbours();
void process_trg(int merge);
int rtrsk_sneak_cost(probe_typ* probe, shape_typ* target);
void rtrsk_stop_in_target(probe_typ* probe, shape_typ* target);
void rtrsk_enter_layer_target(probe_typ* probe, shape_typ* target);
// Moves one side (1 N, 2 S, 3 E, 4 W) of a probe to the value.
void rtrsk_set_probe_side(probe_typ* probe, int side, int32_t value);

// -- length rules ---------------------------------------------------------------

int32_t rtrsk_reach(const probe_typ* probe);
int32_t rtrsk_far_distance(const probe_typ* probe);
// While a minimum length is in force and the probe (a fresh copy of its
// parent, still carrying the parent's box) falls short of it, a launch is
// capped to a quarter of the terminal-to-terminal distance (a sixteenth off
// a seed): *length is replaced by that cap.
void rtrsk_length_cap(const probe_typ* probe, int32_t* length);
// Adds the length-rule cost to the probe, or with none to every new probe.
void rtrsk_add_length_rule_cost(probe_typ* probe);

// -- wavefront order -------------------------------------------------------------

// Negative, zero or positive: a may stand before b, either order, b first.
int wave_compare(const wave_item* a, const wave_item* b);
int rtr_frontier(bool report);
void sort_wavefront();
int process_wavefront_item(wave_item* item);
// Visits the items of the strip in order (the orthogonal loop); false when
// no new probe is left.
bool visit_wavefront(probe_typ* parent);
bool process_wavefront_diag(probe_typ* parent);

// -- the diagonal skyline ---------------------------------------------------------

// An obstacle met in 45-degree routing; the live new probes seen (0: none
// is left).
int rtrsk_diag_obstacle(wave_item* item);
int rtrsk_diag_axis_obstacle(wave_item* item, bool no_via_squeeze);
// A 45-degree wire grown by the gap cuts the new probes along its band.
int rtrsk_diag_wire(wave_item* item, int32_t gap);
// A round pad met as the octagon around it: the face toward the new probes,
// the two cut corners on that side and the middle band; 1 when every piece
// left live probes.
int rtrsk_octagon_pad(wave_item* item);
// A triangle or trapezoid pad met by the faces of its outline that face the
// new probes; 1 when every face left live probes.
int rtrsk_skyking_trapezoid(wave_item* item);
// A probe met in 45-degree routing: children it covers die, a probe of the
// same parent covered by a child dies, overlaps are settled; the live new
// probes seen.
int rtrsk_diag_probe(wave_item* item);

// -- obstacle encounter ------------------------------------------------------------

int horizon(wave_item* item, probe_typ* child, probe_typ* before, bool diagonal, bool no_via_squeeze,
            bool strip_goal);
int cut_at_area(probe_typ* child, const wave_item* item, int32_t margin);
int reduce_item_for_shove(wave_item* item, int layer);
bool near_own_terminal(const wire_typ* wire, const probe_typ* child);
// Stops the child one unit before the item's near edge.
void stop_at_near_edge(probe_typ* child, wave_item* item, bool diagonal);

// -- probe moves ---------------------------------------------------------------------

probe_typ* build_probe(probe_typ* child, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int crossings, int cost,
                       int kind);
int hopalong(probe_typ* child, wave_item* item);
int jump_wire(probe_typ* child, wave_item* item);
int jump_via(probe_typ* child, wave_item* item);
int jump_aside(probe_typ* child, wave_item* item);
void split_probe_around(probe_typ* before, probe_typ* child, probe_typ* obstacle, const wave_item* item);
void probe_meets_probe(probe_typ* item_probe, probe_typ* child);
int overlap_bias(const probe_typ* child);

// -- skyline tests and run trims -------------------------------------------------------

void add_probe_items(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, probe_typ* expanding);
// Whether the shape, with its clearance zone (reach), lies behind the front
// of the probe being expanded, so that no new probe can meet it.
bool behind_probe_front(const probe_typ* probe, const shape_typ* shape, int32_t reach = 0);
bool own_terminal_item(probe_typ* probe, term_typ* terminal, shape_typ* shape);
shape_typ* seed_shape_of(const probe_typ* probe);
// Covers a 45-degree or all-angle path with a staircase of rectangles.
template <typename F>
void decompose_nonortho_rects(const shape_typ* shape, int32_t step, F&& callback);
void decompose_path_rects(const shape_typ* shape, int32_t step, void (*callback)(void*, const box_typ&), void* ctx);
// Whether the shape, with its clearance zone (reach), lies behind the
// terminal that the probe's straight run leaves, so that it cannot stand in
// the run's way.
bool blocked_by_parent_terminal(const probe_typ* probe, const shape_typ* shape, int32_t reach = 0);
int32_t run_length(const probe_typ* probe);
// Each trim answers false when the probe is rejected.
bool stagger(probe_typ* probe, int32_t allowance);
bool straight_run_trim(probe_typ* probe, int32_t limit);
bool wrong_way_trim(probe_typ* probe, int32_t limit);
void clean_phase_trim(probe_typ* probe, int32_t distance);
// Each item step answers false when the item is dropped.
bool trim_wire_item_ends(const shape_typ* wire_shape, box_typ& box);
bool pin_end_item(const shape_typ* wire_shape, box_typ& box);
bool joinable_end_item(const shape_typ* wire_shape, box_typ& box, bool at_start);
int diagonal_corner_item(const shape_typ* shape, int32_t halo, box_typ& box);
bool diagonal_box_test(const shape_typ* shape, int32_t halo, const box_typ& box);
bool base_beyond_near_edge(const probe_typ* probe, const box_typ& box);
bool pair_wire_of_connection(const wire_typ* wire);
int net_pair_value(const net_typ* net);

template <typename F>
void decompose_nonortho_rects(const shape_typ* shape, int32_t step, F&& callback) {
  decompose_path_rects(
      shape, step, [](void* ctx, const box_typ& b) { (*static_cast<F*>(ctx))(b); }, &callback);
}
