// The fanout pass: every candidate pin of the fanout rule gets a short
// escape wire from its pad to a new via, so that the router can reach it
// from the other layers.  Balls of a ball-grid array get the fixed
// dog-bone between four balls; other pads leave along the sides their
// place in the component allows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "route/fanout/fanout_rule.h"

struct term_typ;
struct wire_typ;

struct fanout_pass_result {
  int attempts = 0, successes = 0, failures = 0, vias = 0;
  // Candidate pins left without an escape after the pass.
  int unfanned = 0;
};

// The fanout word: sets the rule from the options (echoing it) and runs
// the options' passes; the result is that of the last pass.
fanout_pass_result fanout_pass(const fanout_options& options);
// One pass under the rule in force; check_existing: an existing escape
// that no longer reaches the via layers is made again.
// pass: the pass's number in its run (1 the first, when the power pins'
// escapes are checked against the sharing limits first).
fanout_pass_result fanout_pass(int check_existing, bool last_pass, int pass);

// 1 the pin is escaped (now or before), 0 it failed, -1 nothing to do.
int fanout_pin(term_typ* pin, int check_existing);

// What the router does with a connection of the route pass that is an
// escape the fanout made (a fanout wire from a pad to its fanout via).
enum class escape_on_route {
  kNotEscape,  // not such an escape: the router routes it as any other
  kKept,       // clear of every conflict: left as it is, whatever its via spans
  kRemade,     // it met other wiring: ripped up and escaped again from its pad
  kRestored    // it met other wiring, and the pad found no new escape: the old
               // one is back as it was, its connections still at its via
};
// Judges the escape the connection is and, when it meets other wiring and
// its via holds no routing yet, rips it up (the connections at its via
// handed back to the pad) and fans the pad out again under the fanout rule
// in force, so that the router keeps an escape to route to instead of
// turning the pad's whole string into one connection of its own.  When the
// pad finds no new escape the old one is given back, so that the remake
// loses no connection; the escape wire given back (the undo makes it anew)
// goes to restored, for the router to rip up and route as any other.
escape_on_route remake_blocking_escape(wire_typ* connection, wire_typ** restored = nullptr);

// The escape of a surface pad whose connection runs to a pad of its net
// right under it on other layers: one via in both pads joins them, no
// search made.  True when it made the via.
bool pad_on_pad_via(term_typ* pin, wire_typ* connection);
// Escapes the pin to a via of the template between the layers at the
// point, the connection (and every other open one of the pin) moved onto
// the via; false, with nothing left behind, when the wire or the via would
// meet anything.
bool escape_pin_to(term_typ* pin, wire_typ* connection, term_typ* via, int low, int high, int32_t x, int32_t y);
// Escapes the pin by the maze search, bending round what stands in the
// way, to a via between the layers; the escape leaves the pad by a side its
// place allows, heads for the connection's far end (see
// "fanout_force_direction") and ends where the rule's location lets it.  False, with
// nothing left behind, when none is found.  reach: how far beyond the pad
// the escape may go (0: as far as the rule lets).
bool bent_escape(term_typ* pin, wire_typ* connection, int low, int high, int32_t reach = 0);
// The power-trunk escape of one connection: the maze search from the pin
// (leaving by the sides its "exit_direction" opens) to a via from the
// pin's layer to one of the layers, tried in the order given, heading for
// the connection's far end.  True when an escape was made; the
// connection then starts at its via.
bool fanout_wire_layers(term_typ* pin, wire_typ* connection, const std::vector<int>& layers);
// The same search ending on one of the terminals of the pin's net that the
// fanout rule lets it share (none: a via site), placing no via of its own.
bool bent_escape_to(term_typ* pin, wire_typ* connection, int low, int high, int32_t reach,
                    const std::vector<term_typ*>& share_targets);
// Pulls each dog-leg of the pin's escape wires back to its pad: a straight
// piece leaving the pad, a 45-degree piece and a straight piece across the
// first get the diagonal moved to where the wire leaves the pad's edge,
// kept only where the moved pieces meet nothing.  The number tightened.
int tighten_escape_corners(term_typ* pin);
// Highlights the component pins whose routed wires leave them by a side
// their exit mask forbids and unhighlights every other; their number.
int count_side_exit_pads();
// Whether the pin has an escape: a wire at it with shapes, or a fixed one.
bool pin_is_fanned(const term_typ* pin);
// The rule in force is the automatic fanout ahead of routing (paired
// connections or those inside rule regions only), which reports nothing.
bool automatic_fanout();
// Counts the candidate pins without an escape; with a file, a row for each
// ("%-20s %-15s %10.4f %10.4f  %-15s"); publishes "nofanout_pins".
int report_unfanned_pins(FILE* file, int* count, bool count_only);
// Counts the device and decoupling-capacitor pins of nets with a power
// fanout order whose wires break it; with a file a row for each (as above),
// with neither a file nor count_only their offending wires are highlighted.
int report_power_order_violations(FILE* file, int* count, bool count_only);
// Lets the highlight command reach the power order check.
void install_power_order_hook();
