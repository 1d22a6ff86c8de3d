// The cost of reaching a probe: the move of its base point into it, path
// length, moving away from the goal or behind one's origin, wrong-way and
// staircase travel, length rules, noise budgets, narrowness and the wire
// grid.  Costs saturate at the dead cost.
#pragma once

#include <cstdint>

struct net_typ;
struct probe_typ;

// Prices a new probe in place (cost, base point, length and links).  Its
// goal must have been set with rtrprb_set_goal.
void rtrprb_probe_cost(probe_typ* p);
// The cost the probe would have with its base point at (x, y).
int rtrprb_point_cost(probe_typ* p, int32_t x, int32_t y);
// The same, added to the probe's cost and recorded.
void rtrprb_add_point_cost(probe_typ* p, int32_t x, int32_t y);
int rtrprb_move_cost(int32_t x0, int32_t y0, int z_cost, int z_from, int32_t x1, int32_t y1, probe_typ* p,
                     bool record);
int rtrprb_distance_cost(int layer, int32_t dx, int32_t dy, probe_typ* p, bool record);
// The staircase cost of turning from the grandparent's direction into the
// parent's, for a move of (dx, dy) that ends at (x1, y1).
int rtrprb_turn_cost(const probe_typ* grandparent, const probe_typ* parent, double factor, int32_t dx, int32_t dy,
                     int32_t x1, int32_t y1);
// Shortens the probe along its direction to the length.
void rtrprb_cap_length(probe_typ* p, int32_t length);
int rtrprb_noise_cost(probe_typ* p, int32_t x, int32_t y);
int rtrprb_parent_noise_cost(probe_typ* p);

// The crowding of a strip of track on the layer: 8 for every pad of
// another net than the one given (junction points, vias and areas do not
// count), 2 for every penalty box; in board designs a random 0 or 1 on top,
// so that equal strips are not always weighed the same way.
int track_box_cost(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, const net_typ* net);
