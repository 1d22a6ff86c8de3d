// Shield geometry: parallel shields beside an inner wire on its own layer,
// tandem shields on the neighbouring signal layers, and the loop wires of
// the shield net that carry them.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The state of one shielding run, read by the builders while it lasts.
struct shield_run_state {
  net_typ* shield_net = nullptr;
  bool trim = false;  // trim shields at component edges too
  // Coax over two shield nets: the loops on each side take the net of the
  // component pin that flanks the signal pin on that side.
  bool two_net = false;
  net_typ* net_a = nullptr;  // the net of the flanking pin on the low side
  net_typ* net_b = nullptr;  // and on the high side
  // The signal pin whose neighbours chose them, and whether they lie below
  // and above it (else left and right).
  const term_typ* coax_pin = nullptr;
  bool coax_vertical = false;
  wire_typ* chain = nullptr;  // the first wire of the chain being shielded
  wire_typ* first_shielded = nullptr;
  wire_typ* last_shielded = nullptr;
  wire_typ* last_with_shields = nullptr;
  // The router's shield pass: pieces are clipped to free space, no end caps
  // and no stubs are made, and nothing is tested against protected objects.
  bool deferred = false;
};
extern shield_run_state shield_run;

// The centre-line offset of a parallel shield: gap, half the shield width
// (rounded up) and half the inner wire's width.
int32_t parallel_shield_offset(int32_t gap, int32_t shield_width, int32_t inner_width);
// The width a layer's rule gives its wires (the design's where unset).
int32_t shield_layer_default_width(int layer);
// The length of the sections a loop is cut into for a tie-down interval,
// on a layer with that track pitch and wire-grid pitch; 0 for no sections.
int32_t shield_section_length(int32_t interval, int32_t track_pitch, int32_t grid_pitch);

void build_parallel_shields(wire_typ* inner, net_typ* shield_net);
void build_tandem_shields(wire_typ* inner, net_typ* shield_net);

// The box around an end terminal of the inner wire that a shield of that
// width keeps out of, on the layer.
box_typ shield_terminal_box(net_typ* shield_net, wire_typ* inner, term_typ* t, int layer, int32_t width);
// Cuts a chain back out of the terminal's box (and, while trimming, out of
// its component's box); gives what is left.
shape_typ* trim_shield_at_terminal(net_typ* shield_net, wire_typ* inner, term_typ* t, shape_typ* chain);
// Shortens the start of a chain away from what it meets there: with a net,
// only the net's terminals and its wires running across the chain; with
// fixed_only, only fixed objects, pins and keepouts.  What is left.
shape_typ* clip_chain_start(shape_typ* chain, net_typ* net, bool fixed_only);
// Clears both ends of a chain of the end terminals' copper and of the
// net's crossing wiring there.  What is left.
shape_typ* trim_chain_at_ends(shape_typ* chain, net_typ* net, term_typ* from, term_typ* to);
// The segments that close a shield round the end terminal of its inner
// wire, from where the left side starts to where the right one does;
// none when the terminal is a junction on the layer or the box round it is
// too crowded.  The segments belong to the loop while they are tested.
shape_typ* make_end_cap(wire_typ* inner, term_typ* t, shape_typ* left, shape_typ* right, const shape_typ* centre,
                        wire_typ* loop);
// Joins the segment to the nearest segment of the chain by a bridge at
// its width, which heads the chain; the chain as it was when the segment
// already touches it, none when the bridge meets anything.
shape_typ* hook_to_chain(shape_typ* segment, shape_typ* chain, wire_typ* loop);
// Cuts a chain into sections of the interval's section length.
std::vector<shape_typ*> cut_into_sections(shape_typ* chain, int32_t interval);
// The parts of a chain that lie in free space.
std::vector<shape_typ*> clip_chain_to_free_space(shape_typ* chain);
// True when a shape lies outside the design or meets protected copper.
bool piece_is_blocked(const shape_typ* chain);
// Turns the chains into loop wires of the net, listed as shields of the
// inner wire; chains shorter than the minimum are dropped.
void make_loop_wires(std::vector<shape_typ*>& chains, int32_t min_length, net_typ* net, wire_typ* inner);
