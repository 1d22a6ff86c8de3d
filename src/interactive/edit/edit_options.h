// The options of interactive editing that the database consults when an
// edit joins copper to a net, and the tidying of a net after an edit.
#pragma once

#include <cstdint>

struct net_typ;
struct term_typ;
struct wire_typ;

// Whether an additive edit is allowed for the terminal's net (not for a
// terminal without a net or on a fixed net).
bool irt_additive_ok(const term_typ* term);
// The interactive rule-checking option (on until set off).
bool irt_checking();
// Sets it and shows it in the GUI variable "iroute_checking".
void irt_set_checking(bool on);
// Sets it without touching the GUI (a run that switches checking for a
// while and back).
void irt_set_checking_quiet(bool on);
// "edit_checking WORD": "on" turns checking on and any other word turns it
// off; a missing word is a syntax error and changes nothing.
int edit_checking(const char* word);
// The interactive push option: new wiring that meets other wiring may push
// it aside, and be bent round pins it cannot push (on until set off).
bool irt_autopush();
void irt_set_autopush(bool on);
// "edit_autopush WORD": "on" lets new wiring push and any other word stops
// it; a missing word is a syntax error and changes nothing.
int edit_autopush(const char* word);
// Sets the pin snap option (irt_pin_snap) and shows it in the GUI variable
// "iroute_pin_snap".  The design's defaults go in first, so that a choice
// made before the first routing command is not put back by them.
void irt_set_pin_snap(bool on);
// "edit_pin_snap WORD": "on" snaps routes to a terminal's position and any
// other word stops it; a missing word is a syntax error and changes nothing.
int edit_pin_snap(const char* word);
// The length chart option: while a single wire segment slides, a gauge
// beside the pointer shows its wire's length against the length rules (on
// until set off).
bool irt_length_chart();
// Sets it; the GUI variable "edit_length_chart" follows a change.
void irt_set_length_chart(bool on);
// "edit_length_chart WORD": "on" shows the chart and any other word hides
// it; a missing word is a syntax error and changes nothing.
int edit_length_chart(const char* word);
// The length diamond option: while a route follows the pointer, outlines
// round the pointer and the route's target show how far the rest of the
// connection may wander (off until set on).
bool irt_length_diamond();
// Sets it; the GUI variable "edit_length_diamond" follows a change.
void irt_set_length_diamond(bool on);
// "edit_length_diamond WORD": "on" shows the diamond and any other word
// hides it; a missing word is a syntax error and changes nothing.
int edit_length_diamond(const char* word);

// A connection's length as the design now stands against what its length
// rules let it take: the longest and shortest length it may have given the
// rest of its sets (kLengthUnset: no such limit) and its routed length, or
// its estimate while unrouted.  False when no length rule holds it.  The
// rules are built afresh first where they changed.
struct connection_length_window {
  int32_t current = 0, minimum = 0, maximum = 0;
};
bool measure_connection_length(wire_typ* connection, connection_length_window* window);
// Via search of interactive routing (off at start) and the choice of the
// closest via (on at start): turning one on turns the other off, and with
// both off the router gives no via help.  Each keeps its GUI variable.
bool irt_via_search();
bool irt_select_closest_via();
// The forced form of the via search: a via asked for at a bare point is
// never dropped there at once; the sites nearby (that point among them)
// are offered for the user to pick.
bool irt_via_site_mode();
void irt_set_viasearch(bool on, bool always_offer = false);
void irt_set_select_closest_via(bool on);
// Whether a push may jog the wires it moves: 0 off, 1 on, 2 diagonal (1 at
// start); a setting that records nothing for undo.
int irt_allow_jog();
void irt_set_allow_jog(int value);

// Tidies a net after an interactive edit: every unprotected wire loses its
// redundant points and the loops it runs round, a wire left running to a
// via or bare point that nothing else reaches goes with the string behind
// it, and a via whose wires all run on one layer becomes a plain point,
// the two wires that met there joined into one (a via that a connection
// still leaves, as an escape's, stays).  A fixed or
// power net is left as it stands.  The result is whether a pass the net's rules ask for
// marked the net or a wire changed; with stop_at_first the first such pass
// ends the clean-up.  Undoable.
bool irt_clean_net(net_typ* net, int mode, bool stop_at_first);
