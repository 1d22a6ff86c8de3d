// Wiring read without a net or without terminals at its ends: each wire
// end is given the terminal it lands on (or a junction point made there),
// netless wires take the net of the copper they touch, and protected
// wiring that no net claims is gathered into "Orphan_net".
#pragma once

#include <vector>

#include <cstdint>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The terminal at the wire end (x, y) on the layer: in the PCB mode a pin,
// metal or SMD pad there is taken at once, else the nearest via, else a
// junction point.  When no other wire ends there and fallback is set, a pin
// or via whose copper covers the end is taken; failing all that a junction
// point of the net is made (*created set).  With a net given, terminals of
// other nets do not count.
term_typ* create_pseudo_pin(net_typ* net, const wire_typ* wire, const shape_typ* end_shape, int32_t x, int32_t y,
                            int layer, const term_typ* other_end, bool fallback, bool* created);
// A pin or via whose shape covers the end cap of the wire end (the second
// point of the shape when other_end is given, else its first), reaching
// beyond the end in the segment's direction; none for a slanted segment.
term_typ* find_term_over_wire_end(net_typ* net, const shape_typ* end_shape, const term_typ* other_end);
// One of the terminal's shapes on the shape's layers overlaps the shape by
// at least the layer's default wire width across x, or else across y.
bool term_covers_wire_end(const term_typ* term, const shape_typ* shape);
// The layer's rule width, else the design's.
int32_t layer_default_width(int layer);
// Gives a wire that lacks them its two end terminals; the net of the first.
net_typ* attach_wire_end_terms(net_typ* net, wire_typ* wire);

// -1 for a wire without shapes, 0 when it was settled (put into a net,
// deleted, or cut loose from a second net to be tried again), 1 when it
// went back onto the netless-wire list.
int assign_netless_wire(wire_typ* wire);
// Rounds of assign_netless_wire over the netless-wire list while a round
// settles a wire; the wires left take the net of a terminal whose copper
// covers one of their ends (reaching out by half the wire width with
// use_width).  Wires left without a net stay on the list.
void assign_netless_wires(bool use_width);
// Every netless wire reachable from the terminal through netless wires
// takes the net, and so do the netless terminals between them.
void spread_net_from(term_typ* term, net_typ* net);
// Protected wires of the netless-wire list and fixed vias read without a
// net that still have none go into "Orphan_net", which is made (and
// reported) the first time it is needed.
void claim_fixed_orphans();
// Netless wires that no net claimed keep their copper in special nets
// (one for each group meeting at their ends), as the reader keeps netless
// copper; the netless-wire list ends empty.
void keep_unclaimed_wires();
// Whether a wire or terminal of a net lies at the point; its net in *net.
// What was read without a net (a special net) gives none.
bool net_at_point(int32_t x, int32_t y, int layer, net_typ** net);
// Vias read without a net take the net of another terminal they sit on
// (not a junction point, nor a power net's metal outside IC mode), or,
// unless objects_only, of any copper of a net at their centre.  True when
// such a via does not span every layer.
bool claim_netless_vias(bool objects_only);
// The vias read without a net, each held alone in a special net of its own.
std::vector<term_typ*> netless_vias();

// The net's live wires that lack an end terminal get one: the terminal the
// end lands on or a fixed junction point made there (with end_option a pin
// or via whose copper covers the end counts too); a lone via found there
// joins the net.  A connection without shapes that lacks an end goes
// unless it is protected.
void repair_wire_end_terms(net_typ* net, bool end_option);
// For every net (in the partial mode only the changed ones), with the end
// option of the design: on in the IC mode, with micro vias, or when the
// control "originNotCover" is positive.
void repair_wire_end_terms_all_nets(bool partial);
