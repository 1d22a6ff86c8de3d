// Test points: which via or pin of each net a tester's probe reaches, chosen
// by the net's test-point rule (side, grid, spacing, allowed pins and vias).
#pragma once

#include <cstdint>

class state_snapshot;
struct net_typ;
struct term_typ;
struct testpoint_rule_typ;
struct wire_typ;

// Sides: 0 the front (the first layer), 1 the back (the last layer).
constexpr int kTestFront = 0;
constexpr int kTestBack = 1;

// Switches test-point insertion on in the PCB rule (announcing it when it
// was not on); the previous insert value.
int activate_testpoint_insert(bool announce);
// Sets the PCB rule's insert value; the previous one (0 without a record).
int set_testpoint_insert(int value);

// The design's test-point flag, which the test-point pass requires (the
// "testpoint" command raises it).
bool design_testpoints_on();
void set_design_testpoints(bool on);

void setup_testpoint_context(const testpoint_rule_typ* rule);
void reset_testpoint_context();
void select_testpoint_side(int side);
// Drops both sides' component bodies, so that the next look builds them
// from where the components now stand (each pass starts so).
void clear_side_keepouts();

// Whether the terminal may be (or stay) a test point on the side.
bool testpoint_location_ok(term_typ* terminal, int side, bool grid_check, bool allow_substitution);
bool pin_allowed_as_testpoint(const term_typ* terminal);
// The routed length of the chain of single wires that starts at the via.
int32_t antenna_length(const term_typ* terminal, const wire_typ* from);
// Another test point on the current side lies closer than center_center.
bool testpoint_too_close(const term_typ* terminal);
bool usable_test_via(const term_typ* via);
bool is_testpoint(const term_typ* terminal);
// Marks the terminal a test point probed from the side (kTestFront or
// kTestBack).
void mark_testpoint(term_typ* terminal, int side);
// Takes the test-point mark off (fixed test points keep it).  The wiring
// stays while a caller walks the net's terminals: a via's routed stub that
// led only to it goes with the via when the net's test point is settled or
// the delete is done.
void unmark_testpoint(term_typ* terminal);
// Every test point that is not fixed (only the selected nets' while
// connections are left unrouted) loses its mark, and the stubs and vias
// that only served it go.  The number unmarked.
int delete_testpoints();
// The test-point marks of every terminal, the PCB rule's test-point record
// and the design's test-point flag as they stand, for undo of a command that
// changes them.
state_snapshot* capture_testpoint_state();

// What a net holds on a side before anything is marked anew: its test
// points that still pass where they stand (pins, vias, fixed ones of any
// kind) and the unmarked pins that would pass.  Marks that no longer pass,
// or stand on the other side, are taken off on the way.
struct testpoint_review {
  int marked_pins = 0, marked_vias = 0, fixed = 0, candidate_pins = 0;
  bool any() const { return marked_pins + marked_vias + fixed + candidate_pins > 0; }
};
testpoint_review review_existing_testpoints(net_typ* net, int side);
// Takes the test-point mark off whatever the terminal is, fixed or not;
// nothing else changes.
void clear_testpoint_mark(term_typ* terminal);

// The router's step for a net with no via or pin to serve: a stub from the
// net to a new via on the testing layer of the side, within the antenna's
// reach; true when the new via is the net's test point.
bool route_testpoint_by_router(net_typ* net, int side);
// One net: -1 when an existing via or pin became or stayed its test point,
// 1 when a new via was inserted, 0 on failure.
int insert_net_testpoint(net_typ* net);
// Every net whose rule asks for a test point; with reporting the attempt
// counts are emitted.
void testpoint_pass(bool reporting);

// Highlights, for the highlight command: kind 0 the nets that need a test
// point and have none, 1 the test points that are antennas (a via with one
// routed wire), 2 the test points that fail their rule's location test
// where they stand.  The number highlighted.
int highlight_testpoints(int kind);
// Registers the highlights with the highlight codes.
void install_testpoint_hooks();
