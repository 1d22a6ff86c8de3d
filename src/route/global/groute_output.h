// Handing the global routes to the detail router: every design connection
// of a global net gets a chain of gpaths built from the gwires that join
// its two terminals through the net's terminal tree, and the connections
// that get none are listed in "groute.fail".
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct gpath_typ;
struct gterm_typ;
struct gwire_typ;
struct gwire_shape_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// Outputs the routes of every gnet, writes "groute.fail" into the output
// (design) directory and traces the counts.  Runs once per global routing run,
// while the pass data still exist.
void write_groute_fail();

// Opens one of the run's output files for writing: in the "groute_dir"
// directory when one is set and the file can be written there, else in the
// design's output directory; null (after `fileOpenFail`) when neither can.
FILE* open_groute_file(const char* name);
void close_groute_file(FILE* file);

// The figures of the last output.
struct groute_output_counts {
  int succeeded = 0;
  int failed = 0;
  int failed_not_reroutable = 0;
};
const groute_output_counts& last_groute_output();

// A design wire with a slanted shape, or a gwire segment whose end cells
// differ in more than one of column, row and layer: neither is output.
bool route_is_bent(const gwire_typ* gwire, const wire_typ* connection);

// One step of a gwire's path as the output walks it: from the cell on the
// target's side to the cell on the start's side, with the direction of
// that walk (the gwire directions: 1 N, 2 S, 3 E, 4 W, 5 up, 6 down).
struct gpath_step {
  int32_t first_cell = 0, last_cell = 0;
  int dir = 0;
  bool first_of_gwire = false;  // the gwire's first segment (its from pin's end)
};
// The gpaths of one step pushed on the front of the connection's chain:
// a planar step extends the head when it continues it, else becomes a path
// from its start-side centre to its target-side centre; a via step puts a
// point on its end layers.  width is the gpath width (the tile size less
// 2); pin_opt keeps one-cell steps.  With the troute output mode a gwire's
// first segment never extends the head.
void make_segment_gpaths(wire_typ* connection, const gpath_step& step, int32_t width, bool pin_opt);
// Joins consecutive paths of the chain that continue one another on the
// same layers along one axis (with the troute output mode only where their
// directions differ).
void merge_collinear_gpaths_chain(gpath_typ* first);
// The centre of a cell in design coordinates.
void gcell_centre(int32_t cell, int32_t* x, int32_t* y, int* layer);

// The connections the last output found no route for, most recent first,
// for the failure report.
void clear_groute_failures();
void add_groute_failure(net_typ* net, const char* from, const char* to);
int groute_failure_count();
// The failure report's body: the failures, or a box saying there are none
// or that no global route has run (or its grid no longer fits the
// placement).
void print_groute_failures(FILE* f);

// Whether a shape of the terminal shares a layer with the gpath and meets it.
bool terminal_touches_gpath(const term_typ* terminal, const gpath_typ* gpath);
// Orients each connection's chain from its from terminal to its to
// terminal; a chain that touches neither is left as it is.
void close_gpaths_at_terminals(const std::vector<wire_typ*>& connections);
// Opens to every layer the square end piece at the terminal of a chain
// that touches it; false when the piece is not square or does not touch.
bool open_end_gpath_layers(const term_typ* terminal, gpath_typ* gpath);
// The chains of the connections at the pins the global router found
// blocked on their own layers: the square piece at the pin (the first, else
// the last) is opened to every layer, except on pair nets.
void output_blocked_pin_routes();
// Gives each connection that carries the global-route mark and whose
// terminals lie at least five tiles (less ten units) apart an end piece at
// a terminal its chain does not reach: a zero-length path, a tile wide
// less two, at the centre of the terminal's cell on the terminal's layers.
void add_end_gpaths();
