// The shape of a wire where it leaves its pin.
//
// Redirect: a wire that leaves a square pad with a short leg and turns into
// a long one has its corner, and the long leg, right beside the pad (and
// often inside the clearance of the next pad of the row).  The exit is
// turned to run along the long leg's direction out past the pad's
// clearance zone, and the wire only turns there.
//
// Re-exit: a wire that turns closer to its pin than the turn gap the rules
// ask for is re-shaped at that end so that its first turn keeps the gap.
//
// Both change a wire only where the new segments conflict with nothing,
// keep the wire's ends, and leave a wire under a length window as it is
// when the change would lengthen it past its window.
#pragma once

struct term_typ;
struct wire_typ;

// The sides a wire may not leave the terminal by on a layer of its range
// (the layers up to 16), as bits: 1 top, 2 bottom, 4 right, 8 left; 0 for
// a terminal its exit rules leave open every way.
int pin_exit_sides(const term_typ* term, int layer);

// The redirect mode: any non-zero value lets routing redirect exits; a
// design starts with it on (-1).
int pin_exit_redirect_mode();
void set_pin_exit_redirect_mode(int mode);

// The redirect over the design: mode 2 runs the re-exit of pins and nothing
// else; any other mode becomes the redirect mode and, unless it is 0,
// redirects every wire that may change (the selected ones while anything
// is selected).  The number of exits changed.
int redirect_pin_exits(int mode);
// Both ends of one wire; the number of exits redirected.  Nothing happens
// while the redirect mode is 0 or outside the routing phases 0 to 2.
int redirect_wire_exits(wire_typ* wire);

// The re-exit over the design (the selected wires while any is selected);
// the number of wires changed.
int re_exit_pins();
// Both ends of one wire; the number of exits changed.
int re_exit_wire(wire_typ* wire);
