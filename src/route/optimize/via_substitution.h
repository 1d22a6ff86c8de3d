// Vias that span more layers than their wiring uses are swapped for a via
// of the design's list that spans only what is needed (a blind or buried
// via), when one exists that is no larger and fits inside the old span; and
// wire ends narrowed to the long pads of vias.
#pragma once

struct net_typ;
struct padstack_typ;
struct wire_typ;
struct term_typ;

// The via of the design's list to put in place of the via for its
// wiring on layers lo .. hi, chosen under the rules of the wire (its first
// wire): a different usable via spanning lo .. hi within the via's own
// span and no larger in x and y; the via itself when there is none.
term_typ* select_via_for_span(const wire_typ* wire, term_typ* via, int lo, int hi);

// Gives the via another padstack spanning lo .. hi at the same point and
// turn, recorded for undo; its wires stay linked.  False when it could not
// be drawn.
bool redraw_via_with(term_typ* via, padstack_typ* pads, int lo, int hi);

// Every net's vias (outside IC mode, and only when the via list holds a
// via that is not a through via).  The number of vias replaced.
int substitute_buried_vias();
// 1 when the via now has the narrower padstack.  With selected_only only a
// selected via is looked at.
int substitute_via(term_typ* via, bool selected_only);
// A power net's vias: the span is first stretched to the net's planes, and
// a change stays only when the via still reaches a plane of its net.  The
// first via no narrower via can replace ends the net.  Adds to count.
void substitute_power_net_vias(net_typ* net, bool selected_only, int* count);

// -- wire ends in long via pads (IC) ---------------------------------------------

// Every via with a padstack (the selected ones while any wire is selected)
// in a fence area: the end segments of its wires narrowed to its long pads.
// The number of wires split.
int narrow_stubs_in_via_pads();
// A wire end segment lying in a non-square pad of the via, wider than the
// pad across its run, is narrowed to the pad's width; the rest of the wire
// becomes a wire of its own from a junction point where the segment ends,
// so that each wire keeps one width.  1 when split.
int narrow_stub_in_via_pad(term_typ* via, wire_typ* wire);
// Whether any via the router may use has a pad that is not a centred
// square: only such pads leave a wire end sticking out sideways.
bool vias_have_long_pads();
