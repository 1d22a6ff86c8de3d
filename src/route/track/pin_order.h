// The pin-order core of the track router: the edge pins that wire
// partitioning left on the tile sides become pins of pad edges (one tile
// side each), in-line pad edges are chained into segments (a row of
// left/right sides or a column of top/bottom sides that the same wires
// cross one after another), the pins of every edge are put in an order
// that keeps the wires from crossing, spread along their side, handed to
// the channel router as runs, and wires are inserted between pins that
// face each other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/box.h"

struct channel_typ;
struct net_typ;
struct pa_group;
struct pa_segment;
struct pad_edge;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Pad-edge sides.
namespace pad_side {
constexpr int kLeft = 1, kRight = 2, kTop = 4, kBottom = 8;
}

// Marks of a pin.
namespace pa_pin_flag {
// Moved into line with a terminal or into a wire.
constexpr uint32_t kInserted = 1u << 1;
constexpr uint32_t kVisited = 1u << 0;
}  // namespace pa_pin_flag

// One pin on one tile side.
struct pa_pin {
  pad_edge* edge = nullptr;
  term_typ* term = nullptr;
  pa_group* group = nullptr;
  // The pins on the neighbouring tile sides this pin's wires lead to.
  pa_pin* prev_pin = nullptr;
  pa_pin* next_pin = nullptr;
  // The plain terminals reached on the low and the high side.
  term_typ* end_lo = nullptr;
  term_typ* end_hi = nullptr;
  pa_pin* next_in_group = nullptr;
  pa_pin* prev_in_group = nullptr;
  int end_lo_source = 0, end_hi_source = 0;
  // 1 an edge pin or flagged pad, 2 another terminal, 3 moved into line or
  // across a channel.
  int kind = 2;
  uint32_t flags = 0;
};

// One tile side with the pins on it.
struct pad_edge {
  pa_segment* segment = nullptr;
  std::string key;
  pad_edge* prev_edge = nullptr;
  pad_edge* next_edge = nullptr;
  int min_layer = 0, max_layer = 0;
  int column = 0, row = 0;  // 1-based
  int16_t pin_count = 0;
  std::vector<pa_pin*> ordered, unordered, third;
  int side = 0;
  box_typ box;
  int spread = 0;  // also the visit mark while segments are built
  // bit 0 taken into a segment, bit 1 its net is paired
  uint32_t flags = 0;
  // Made beyond a segment's end for the terminals its wires end at.
  bool extra = false;
};

struct pa_group {
  pa_pin* first = nullptr;
  pa_pin* last = nullptr;
  int32_t work[2] = {0, 0};
  pa_group* next = nullptr;
  uint32_t flags = 0;
};

struct pa_segment {
  int back = 0;
  std::vector<pad_edge*> edges, head_neighbours, tail_neighbours;
  uint32_t flags = 0;  // bit 0 an extra edge before the first, bit 1 after the last
  int live = 1;
  // 1 pins on left/right sides (the segment runs along x), 2 on top/bottom.
  int orientation = 0;
  box_typ box;
  int spare = 0;
  pa_group* first_group = nullptr;
  pa_group* last_group = nullptr;
  uint32_t net_flags = 0;
  channel_typ* channel = nullptr;
};

// -- records of one run ------------------------------------------------------------------
// Everything one pin-ordering run makes; freed at its end.
struct pin_order_run {
  std::vector<std::unique_ptr<pad_edge>> edges;
  std::vector<std::unique_ptr<pa_pin>> pins;
  std::vector<std::unique_ptr<pa_segment>> segments;
  std::vector<std::unique_ptr<pa_group>> groups;
  // Extra end edges the segments received.
  int extra_edges = 0;
};

pa_pin* find_pa_pin(const term_typ* t);
void clear_pa_pins();
void clear_pad_edges();
// The tile side of an edge-pin shape.
int edge_pin_side(const box_typ* s, int column, int row);
// Not on a left or right tile side.
bool edge_is_horizontal(const pad_edge* e);
// Both sides set and on one axis.
bool edge_side_axis_equal(const pad_edge* a, const pad_edge* b);
int32_t pin_width_along_edge(const pa_pin* pin);
// The box of the items' centres: 2 when they lie on a column, 1 on a row;
// items on neither (or at one point) collapse onto the last one's centre
// line.
int pins_bounding_box(const std::vector<box_typ>& items, box_typ* box);
bool edge_is_ordered(const pad_edge* e);
bool segment_is_ordered(const pa_segment* s);
bool edges_in_line(const pad_edge* a, const pad_edge* b);
int opposite_side(int side, bool keep_vertical);
bool reverse_needed(const pad_edge* a, const pad_edge* b);
// Negative: a lies on the low side of b along the reference pin (by x
// first for a pin on a left or right tile side, else by y first).
int64_t position_compare(const term_typ* a, const term_typ* b, const pa_pin* reference);
int64_t position_compare(const term_typ* a, const term_typ* b, const term_typ* reference);
bool edge_has_only_plain_terminals(const pad_edge* e);
// The live wires at the terminal, in the net's order.
std::vector<wire_typ*> wires_at(const term_typ* t);
// A live unfixed wire between the two terminals, in either direction.
wire_typ* live_wire_between(const term_typ* a, const term_typ* b);
// The width a pin's wires need: a rule region's width where one applies,
// else the widest rule width of its live wires (never below the layer's
// minimum); the terminal shape's extent (along x when horizontal) where it
// is larger for a flagged pad or where no width was found.  With store,
// every wire takes it.
int32_t pin_width_with_wires(term_typ* t, bool store, bool horizontal);
// The spacing two neighbouring pins need for a wire of the width: over the
// routable layers they span, their shapes' clearance with room for a via to
// the layer's via partner (with rules remade from their first wires when
// set_rules).
int32_t pin_spacing(const pa_pin* a, const pa_pin* b, int32_t width, bool set_rules);
// The room beyond the width that the via between the two layers needs.
int32_t via_spacing(int layer_a, int layer_b, int32_t width);

// -- pin ends and wire reach -------------------------------------------------------------
// How a shape is tested against a band: its x span, its y span, or its box.
namespace band_test {
constexpr int kInX = 0, kInY = 1, kBox = 2;
}
// The candidate's side of the pin (-1 low, 0 level, 1 high), filling lo and
// hi as candidates come: the nearer one keeps a side; when not strict the
// farther one may take the other side while it is empty.
int place_end_candidate(const pa_pin* pin, term_typ* candidate, term_typ** lo, term_typ** hi, bool strict);
// The ends at the far side of the pin's wires: mode -1 any, 1 edge pins,
// 2 vias, 0 plain terminals the wire's guides really reach (for an edge pin
// only in the band across it).  Whether both sides were found.
bool collect_end_candidates(const pa_pin* pin, int mode, term_typ** lo, term_typ** hi);
// As mode 0, but a recorded end the guides miss is replaced by the plain
// terminal of the net they do reach, and the wire re-pointed to it.
bool collect_far_end_candidates(const pa_pin* pin, term_typ** lo, term_typ** hi);
void find_pin_ends(pa_pin* pin);
void find_neighbour_pins(pa_pin* pin, pa_pin** a, pa_pin** b);
bool link_neighbour_pins(pa_pin* pin);
// Re-points one end of the wire to another terminal of its net; false
// (with an alarm for another net's terminal) when nothing changed.
bool set_wire_end(wire_typ* wire, term_typ* term, bool from_side);
// From an edge pin or corner point along the wires to the first terminal
// of the kind (0, PIN or SMD: any plain terminal); none past 200 steps or
// at a plain terminal of another kind.
term_typ* walk_to_terminal(const wire_typ* wire, term_typ* term, int kind, int* counter);
term_typ* find_common_neighbour(const term_typ* a, const term_typ* b, wire_typ** wire_a, wire_typ** wire_b);
// The shape of b (b_shape alone when given) that the wire's guides reach
// from a, or none.
// A pad whose box runs up more than across: its pins line up in a column.
bool taller_than_wide(const shape_typ* s);
shape_typ* wire_reaches(const wire_typ* wire, const term_typ* a, const term_typ* b, const shape_typ* b_shape);
// A shape of the terminal (else of a terminal strongly tied to it) in the
// band; with a pin and a wire, one the wire reaches from the pin, on the
// pin's layers when there is one.
shape_typ* find_shape_in_band(const box_typ& band, const term_typ* term, int test, const pa_pin* pin,
                              const wire_typ* wire, bool any);
// A shape of the terminal across the segment's channel box (in x when
// across, else in y).
bool term_in_segment(const pa_segment* s, const term_typ* t, bool across);
// The shape of the pin's end on that side in tile row (column when across)
// `index` that one of its wires reaches, with that wire.
shape_typ* find_end_shape_in_tile(const pa_pin* pin, bool low_side, bool across, int index, wire_typ** out_wire);

// -- the stages --------------------------------------------------------------------------
// The pad edges of every edge pin, largest first; empty when there is none.
std::vector<pad_edge*> build_pad_edges(pin_order_run& run);
std::vector<pa_segment*> build_segments(pin_order_run& run, std::vector<pad_edge*>& edges);
bool try_order_segment(pa_segment* s);
void order_branches(pa_segment* s);
bool borrow_order(pa_segment* s);
bool force_order(pa_segment* s);
int propagate_order(pad_edge* target, pad_edge* source, bool strict, bool same_layer);
// The edge's ordered pins placed side by side at their widths and
// spacings, centred in the first pin's slot and snapped to the wire grid.
void spread_edge(pad_edge* e);
void spread_by_widths(const std::vector<pa_pin*>& pins);
// Moves a terminal and all its shapes along one axis (x when horizontal),
// each shape to an extent of width, without a conflict test; the number of
// shapes moved (a shape narrower than half the width stays).
int slide_terminal(term_typ* t, bool horizontal, int32_t position, int32_t width);
// One shape's extent along the axis moved to centre +- half; with
// test_conflicts the move must leave its chain without conflicts and is
// kept only with keep.  A shape shorter than half is not moved (false).
bool move_shape_to(shape_typ* s, bool horizontal, int32_t centre, int32_t half, bool test_conflicts, bool keep);
// The terminal and its shapes (each keeping its extent) moved along one
// axis; stops at the first shape that fails, the earlier ones moved.
bool slide_terminal_to(term_typ* t, bool horizontal, int32_t position, bool test_conflicts, bool keep);
// A pin moved along its edge within the edge box (a position outside it is
// taken without moving, except for a flagged pad), with conflict test.
bool slide_pin_within_edge(int32_t position, pa_pin* pin);
// The shapes of the edge's (the segment's) pins that are not plain
// terminals put into the zone index or taken out of it.
void zone_edge_pins(pad_edge* e, bool zone);
void zone_segment_pins(pa_segment* s, bool zone);
// The channel router assigns every segment's runs to tracks.
void assign_segment_channels(const std::vector<pa_segment*>& segments);
// The lowest layer two terminals share (for two one-layer terminals their
// layer when it is the same), else 0.
int common_layer(const term_typ* a, const term_typ* b);
// The wire between two pins of a group, tried and kept when it keeps to
// its global path and meets nothing (mode 1 straight, mode 2 a layer
// change); counted in the troute counters.
bool insert_pin_pair_wire(pa_pin* a, pa_pin* b, int mode);
// The same for two terminals in line, a pad at either end taking the wire
// across the span it shares with the other.
bool insert_term_pair_wire(term_typ* a, term_typ* b, int mode);
// The straight run from each pad exit pin to its pad, laid before the
// channels take their tracks so that no other net's run is put across it;
// a run that meets something is left to the maze router.  The runs laid.
int lay_pad_exit_wires();
// An L-shaped wire between two terminals of a connection, its corner where
// the leg leaving each terminal across its edge (along y from a horizontal
// edge) meets the other's line; a via at the corner when their layers
// differ.  Counted in the troute counters.
bool insert_l_join(term_typ* a, term_typ* b, bool horizontal_a, bool horizontal_b);
// An edge pin joined to a neighbour off its line: the connection is moved
// onto a T on the group's straight run through the pin and runs straight
// from there, else it is laid as an L.
bool join_pin_pair(pa_pin* pin, pa_pin* other);
// The insertion stage: straight wires between the pins of every group,
// L joins of edge pins to their ends and side neighbours, layer changes.
void insert_t_junctions(pin_order_run& run, const std::vector<pa_segment*>& segments);

// -- pin groups: the pins of one net along a segment -------------------------------------
// The pins of a group in order.
std::vector<pa_pin*> group_pins(const pa_group* g);
// Rebuilds the segment's groups, tidies them (pins of one tile side in
// wire order, groups split where their pins are not wired together, runs
// that lead to a terminal inside the segment pulled into line with it) and
// turns the wires between consecutive pins to run along the group.
void segment_group_pass(pin_order_run& run, pa_segment* s, bool all_pins, bool tidy, bool link);
void build_groups(pin_order_run& run, pa_segment* s, bool all_pins);
void reorder_same_edge_pins(pa_group* g);
void split_group(pin_order_run& run, pa_segment* s, pa_group* g);
// Moves the pins from `from` to `to` into a new group right after g; none
// when the range is the whole group.
pa_group* extract_sub_group(pin_order_run& run, pa_segment* s, pa_group* g, pa_pin* from, pa_pin* to);
int align_group_ends(pin_order_run& run, pa_segment* s, pa_group* g);
// Pulls a pin into line with a plain terminal it leads to, and out of the
// terminal's shape when it lies on it; whether the pin moved into line.
bool align_pin_to_end(pa_segment* s, term_typ* end, pa_pin* pin);
void link_group_wires(pa_group* g, int orientation);
void link_segment_wires(pa_segment* s);
// Edge pins are pulled into line with the component pins at the
// segment's ends.
void align_segment_pins(pa_segment* s);
int align_edge_to_source(pa_segment* s, pad_edge* source, pad_edge* edge);
// Slides every pin of the group across its edge's axis; whether every
// move was made.
bool slide_group_pins(pa_group* g, int32_t position);
// The edge with the most pins, passing over end edges of plain terminals.
pad_edge* largest_edge(const pa_segment* s);

// An edge pin becomes a plain XYZ point.
void demote_edge_pin(term_typ* t);
// Outside the grid box, or lying on a plain terminal of its net that it is
// wired to.
bool edge_pin_is_stray(const term_typ* t);
// Every stray edge pin is demoted; the number demoted.
int demote_stray_edge_pins();
// Every edge pin on the pad edges moves onto the pitch of the first of its
// layers that has one (its shape's narrow side as the wire width), so that
// the wires inserted from it lie on the layer's tracks; pins of layers
// without a pitch stay.  The number moved.
int snap_edge_terminals(const std::vector<pad_edge*>& edges);
// Once the channels are assigned, two edge pins of different nets left
// closer along their edge than half of both wire widths and the wire
// clearance are moved apart (the higher one up, or the lower one down
// where only the higher one is aligned with its end), each move with its
// conflict test.  Aligning pins with their ends slides them one at a time,
// and the conflict test passes over edge pins (their copper is the wires
// through them), so pins of several nets can be left within clearance or
// on one point.  The number of pins moved.
int separate_edge_pins(const std::vector<pad_edge*>& edges);
// The edge pins of the segments become plain XYZ points.
void terminals_to_xyz(const std::vector<pa_segment*>& segments);
