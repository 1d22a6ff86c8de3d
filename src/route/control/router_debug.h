// Three small services of the router: the debug display that stops at a
// connection and shows it, the failure history that classifies each attempt
// of a pass and prints a table at its end, and the single maze route of one
// connection for interactive routing.
#pragma once

#include <cstdint>

struct term_typ;

// Prints the connection (with its ends when both are given) and pauses
// until the user continues.
void rtr_debug_connection(term_typ* from, term_typ* to, const char* caption);

// What the attempt knows that the failure history records beside the
// search's own figures.
struct failure_attempt_facts {
  bool monster = false;       // the monster mode of marking is on
  int32_t inside_limit = 0;   // the attempt's inner fence
};
enum failure_report_kind : int {
  kFailureReset = 0,
  kFailureRecordFailure = 1,
  kFailurePrint = 2,
  kFailureRecordSuccess = 4,
};
// 0 starts a pass ("report_failure" gives the mask; unset: failures only),
// 1 and 4 record a failed and a successful attempt, 2 prints the table
// while the trace switch is on.
void report_failure(int kind, const failure_attempt_facts& facts = {});
// The classification word of the attempt that just ended.
uint32_t failure_classification(bool success, const failure_attempt_facts& facts);

struct shape_typ;
struct wire_typ;

// Routes one connection by the maze search with a fixed simple cost
// profile (interactive auto-connect).  True when the connection got
// shapes: they come back through shapes, the first drawn wire through
// first_wire.  The route phase is left at clean.
bool mazerun_connect(term_typ* from, term_typ* to, bool vias_allowed, wire_typ* connection, shape_typ** shapes,
                     wire_typ** first_wire);
