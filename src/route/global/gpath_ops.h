// Small operations on global paths (gpaths) that the readers, the global
// router and the detail router share: the packed layer range, copying and
// joining chains, releasing the rectangles no connection holds any more,
// and dropping the chains of connections.
#pragma once

#include <cstdint>

#include "reader/global_wiring.h"

struct gpath_typ;
struct net_typ;
struct wire_typ;

// Bits of the packed layer word beyond the layer range.
namespace gpath_word_bits {
constexpr uint32_t kLayerMask = 0x3FFu;
constexpr uint32_t kOrphan = 1u << 10;
constexpr int kMarginShift = 11;
}  // namespace gpath_word_bits

// The layer range kept in the packed word (the working range is the
// shape's zlo and zhi).  Packing clears the corridor margin.
void set_gpath_layers(gpath_typ* g, int low, int high);
void get_gpath_layers(const gpath_typ* g, int* low, int* high);

// The margin by which the box has already been widened on every side.
int32_t gpath_corridor_margin(const gpath_typ* g);
void set_gpath_corridor_margin(gpath_typ* g, int32_t margin);

// Visit counters of one attempt: the from side's and the to side's.
int gpath_forward_visits(const gpath_typ* g);
int gpath_backward_visits(const gpath_typ* g);
void gpath_count_visit(gpath_typ* g, bool from_side);
void gpath_clear_visits(gpath_typ* g);

// A new rectangle of the connection's net, owned by the connection (or by
// nothing), a copy of the template when given.
gpath_typ* new_net_gpath(wire_typ* connection, const gpath_typ* tmpl);
// Copies of the chain's rectangles for the connection, in the chain's
// order when keep_order is set, else reversed.
gpath_typ* copy_gpath_chain(const gpath_typ* chain, wire_typ* connection, bool keep_order);
// Links the tail chain after the chain's last rectangle; the chain becomes
// the connection's gpath.
void append_gpath_chain(gpath_typ* chain, gpath_typ* tail, wire_typ* connection);
// Two open connections that met at a point have become the one connection
// kept: its chain is the first chain followed by the second, both owned by
// it.  A run that a cut split at the point (ending a unit short of it, the
// next starting a unit past it) is one run again; the rectangle left over
// is freed with the net's other orphans.
void join_gpath_chains(wire_typ* kept, gpath_typ* first, gpath_typ* second);
// At most one rectangle of the connection's chain is not square; without a
// chain, whether its ends lie within one gpath width of each other.
bool gpath_is_simple(const wire_typ* connection);


// After the net was broken up into connections anew: every open connection
// without a corridor gets one built from the rectangles the net's
// connections carry (none when the net has none). Returns the connections
// given one; each that could not be given one counts in failures.
int make_guide_gpaths(net_typ* net, int* failures);
// Sets make_guide_gpaths to follow every breakup of a net.
void install_guide_gpath_hook();

// The width of the gpaths the global router makes (0 until it sets one).
int32_t& gpath_width();

// Lays rectangles along a routed wire's path, a run of its shapes on one
// layer that stays a gpath wide (or high) each, and appends them to the
// wire's chain in the path's order.  Returns the rectangles made.
int wire_to_gpaths(wire_typ* wire);

// Frees the rectangles of the net's list (every net's, with none) that no
// live connection's chain holds; false when the design has no gpaths yet.
bool purge_orphan_gpaths(net_typ* net);
// Drops the chains of every live connection, or with selected_only of the
// selected ones, and frees what no chain holds any more.
void forget_gpaths(bool selected_only);
