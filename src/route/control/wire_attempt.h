// One routing attempt of one connection: the maze window, marking and
// seeding, the maze search, drawing the found path and checking the new
// wiring.  The per-pass loop keeps or undoes what it made.
#pragma once

struct term_typ;
struct wire_typ;

// What the attempt leaves beside its verdict.
struct attempt_outcome {
  // -1 on entry; 0 marking went ahead; 1 or 2 bridging of power pins
  // decided the connection (2: joined, no wiring needed).
  int result_code = -1;
  // The first wire of the new wiring on success (chained by run_link).
  wire_typ* new_wiring = nullptr;
  bool search_ran = false;
  bool draw_failed = false;
  // The drawn chain ended elsewhere than at the connection's ends and its
  // first wire lost the fanout mark.
  bool ends_changed = false;
};

// Routes the connection between the two ends once; true on success, when
// the connection (or the chain drawn from it) carries the new wiring.  On
// failure the connection is left without shapes.
bool wire_attempt(wire_typ* connection, term_typ* from, term_typ* to, bool old_had_conflicts, int conflict_level,
                  bool no_rejection, bool last_pass, attempt_outcome* outcome);

// The shape errors of a drawn chain from the connection (0: acceptable):
// segments outside the routing box, zero-length segments (strict),
// direction codes that disagree with the points, segments that do not
// join, and (strict) ends away from the terminals.
int rtram_err_run_wire(const wire_typ* chain, bool strict, bool reject_any_angle);

// Drops the fanout mark of the drawn chain's wires when the chain does
// not run between the connection's two ends (in either order); answers
// whether the ends changed.  The "remove_fanout_attr" setting 0 keeps it.
bool remove_fanout_attr(wire_typ* chain, const term_typ* from, const term_typ* to);

// Whether the new wiring (chained by run_link) is acceptable under the
// connection's length rules.
bool qualify_min_max(wire_typ* new_wiring, bool old_had_conflicts, bool last_pass);

// Takes back the wiring an attempt drew (chained by run_link from chain):
// its wires and the vias it made go, the connection is left between its
// ends without shapes.
void discard_new_wiring(wire_typ* connection, wire_typ* chain, term_typ* from, term_typ* to);

// The vias at the ends of the wires of a chain (by run_link, up to stop),
// each counted once.
int vias_of_chain(const wire_typ* chain, const wire_typ* stop);

// Whether no wire of the chain owns a conflict and no end terminal of them
// is in conflict.
bool new_wiring_clean(wire_typ* chain);
