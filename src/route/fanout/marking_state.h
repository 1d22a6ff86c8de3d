// The state that the marking units of one connection share: the side
// boxes, the refused targets, the result and stub-tree flags, and the small
// walks and tests they all use.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
class ptrset;

struct maze_marking_state {
  box_typ source_box, target_box;
  // Null outside a marking: growing then does nothing.
  box_typ* source_side = nullptr;
  box_typ* target_side = nullptr;
  // Bit 3: at least one terminal was refused as a target.
  int refused_flags = 0;
  // A target worth searching for was found.
  bool result = false;
  // Set while marking follows a stub tree.
  bool stub_tree = false;
  // The net's term-only value when stub marking started.
  int stub_term_only = 0;
  // Layer widths and clearances are scaled by this while a seed is retried
  // in the no-crossing mode (0 otherwise).
  double seed_shrink_factor = 0.0;
};
extern maze_marking_state maze_marks;
constexpr int kRefusedTarget = 8;

// Terminals refused as targets because a fixed wire leaves them.
ptrset& refused_terminals();

// Visits every terminal and then every wire of the net, or of the list.
void for_each_net_term(net_typ* net, link_typ* items, void (*fn)(term_typ*, void*), void* data);
void for_each_net_wire(net_typ* net, link_typ* items, void (*fn)(wire_typ*, void*), void* data);
template <typename Fn>
void visit_terms(net_typ* net, link_typ* items, Fn&& fn) {
  for_each_net_term(net, items, [](term_typ* t, void* d) { (*static_cast<Fn*>(d))(t); }, &fn);
}
template <typename Fn>
void visit_wires(net_typ* net, link_typ* items, Fn&& fn) {
  for_each_net_wire(net, items, [](wire_typ* w, void* d) { (*static_cast<Fn*>(d))(w); }, &fn);
}

bool shape_in_maze_window(const shape_typ* s);
void grow_side_box(int side, const shape_typ* s);
// The layer's rules allow no T-junction (T-junction or term-only value 2).
bool layer_forbids_tjunctions(int layer);
bool wire_is_live(const wire_typ* w);
bool is_shield_wire(const wire_typ* w);
bool is_fixed_fanout_wire(const wire_typ* w);
// A terminal that stands for a pin: the pin flag, or a METAL, PIN or SMD one.
bool term_pin_like(const term_typ* t);
bool is_wire_end_terminal(term_typ* t, bool order_check);
bool is_short_pin_via_wire(wire_typ* w);
bool route_to_trunk_on();
bool diagonal_mode_on();
// The router's pair-design mode (0, 1 or 2).
int pair_design_mode();
void mark_touching_items(term_typ* term, int side);
// Cuts an orthogonal path shape at a point inside it: the shape ends there
// and a copy chained behind it starts there; zoning follows.  The copy.
shape_typ* split_path_shape(shape_typ* s, int32_t x, int32_t y);
// Cuts at that length from the start; false when no cut falls inside.
bool split_shape_at_length(shape_typ* s, int32_t length);
void unmark_shape(shape_typ* s);
struct queued_seed {
  shape_typ* shape;
  int side;
  int cost;
};
// The seeds waiting for seed_deferred_probes, oldest first.
std::vector<queued_seed> queued_marking_seeds();
// Drops every queued seed whose shape no longer carries a mark.
void drop_unmarked_seeds();
