// Radial stub wires: a pin of a part turned off the layer axes (a part at
// 45 degrees, say) is hard to reach along the axes, so with the fanout
// rule's "radial_wires" it gets two short stubs continuing the pad's long
// axis outwards from both ends, each ending at a junction point that the
// router then connects to.
#pragma once

struct term_typ;

// Whether stubs are wanted: the rule's radial wires, unless the setting
// "no_fanout_radial" is positive (which then switches the rule's flag off
// until the rule is set again).
bool radial_wires_on();
// The stubs of every pin of every net that is neither fixed nor a
// single-pin net (with wires selected, a net only up to its first terminal
// without a selected wire); nothing while radial wires are off.
void make_radial_stubs();
// Takes away every stub that nothing joins but its pin; clear_bits: every
// stub also loses its protection first (what an unroute asks).
void remove_radial_stubs(bool clear_bits);
// One pin: create makes its missing stubs (none where a stub would meet
// something) and moves its open connections onto the nearer stub end;
// otherwise its stubs go as remove_radial_stubs says.  A pin at a multiple
// of 90 degrees, or whose pad is round, has none.
void radial_stubs(term_typ* pin, bool clear_bits, bool create);
// The stubs of one pin while radial wires are on (before the router
// attempts a connection that ends at it).
void make_pin_radial_stubs(term_typ* pin);
