// Edge pins of pin optimisation: where two terminals of one net offer pin
// edges facing each other across a free channel they form a parallel pair;
// once a global wire joins them, every cell along the two edges gets a cost
// that lines the pins up with the wire.
#pragma once

#include <cstdint>

struct gnet_typ;
struct gpin_shape_typ;
struct gwire_typ;
struct net_typ;
struct term_typ;

// A segment of a block side where a terminal's pin may go.  Sides: 1 north,
// 2 south, 3 east, 4 west (others are no pin edges).
struct pin_edge_typ {
  pin_edge_typ* next = nullptr;
  int layer = 0;
  int side = 0;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// What pin optimisation tells of its terminals.  Unset entries answer as
// for a terminal without pin optimisation.
// IC pin optimisation fills the table for the pins waiting for a place.
// Stand-in until pin optimisation marks the global pin shapes that stand on
// its pin edges: shape_edge stays unset, so no edge cost is applied.
struct pin_edge_source_table {
  bool (*optimised)(const term_typ* t) = nullptr;  // carries the pin-optimisation mark
  const pin_edge_typ* (*edges_of)(const term_typ* t) = nullptr;
  // The terminal's pin constraint at a position along a side: 1 or more
  // where no pin may go.
  int (*constraint_at)(const term_typ* t, int32_t position, int side) = nullptr;
  // The pin edge a global pin shape stands for; none without the mark.
  const pin_edge_typ* (*shape_edge)(const gpin_shape_typ* s) = nullptr;
};
extern pin_edge_source_table pin_edge_source;

struct parallel_edge_pin_typ {
  parallel_edge_pin_typ* next = nullptr;
  const pin_edge_typ* edge_a = nullptr;
  const pin_edge_typ* edge_b = nullptr;
};

struct cost_edge_pin_typ {
  cost_edge_pin_typ* next = nullptr;
  const pin_edge_typ* edge = nullptr;
  int lo = 0, hi = 0;  // cell indices along the edge, from 1
  int from_lo = 0;     // 1: the cost counts from lo, 0: from hi
  bool along_x = false;
};

// Discards the old pairs and builds those of the net.
void build_parallel_edge_pins(net_typ* net);
const parallel_edge_pin_typ* parallel_edge_pins();
parallel_edge_pin_typ* find_parallel_edge_pin(const pin_edge_typ* a, const pin_edge_typ* b);
parallel_edge_pin_typ* attach_parallel_edge_pin(gwire_typ* w, const pin_edge_typ* a, const pin_edge_typ* b);
// Orientation 1 compares rows (y ranges), else columns.
bool best_parallel_partner(const pin_edge_typ* edge, int orientation, int* cell);
void make_cost_edge_pins(const parallel_edge_pin_typ* pair, const gwire_typ* w, bool from_start);
bool apply_cost_edge_pins(gnet_typ* gnet);
bool find_cost_edge_pin(const pin_edge_typ* edge, int* lo, int* hi, bool* along_x, int* from_lo);
void free_parallel_edge_pins();
// True unless a strip wider than one track pitch runs through the box
// between the shapes on the layer.  Orientation 1: a vertical channel.
bool channel_blocked(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int orientation);
