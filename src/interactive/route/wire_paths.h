// The runs of wires between two terminals that a route by clicks may take
// away (the connections a new guide replaces), their legality and their
// deletion with the junctions they leave, and the re-routing of a pick
// that has no connection of its own.
#pragma once

#include <vector>

struct link_typ;
struct term_typ;
struct wire_typ;

// Why a run may not be removed; the largest of several wins.
enum IRTLegalRemoveStatus {
  legalRemoveOK = 0,
  legalRemoveNoWire = 1,
  legalRemoveOrdering = 2,
  legalRemoveShared = 3,
  legalRemoveProtWire = 4,
  legalRemoveNoTJ = 5,
  legalRemoveDiffRule = 6,
  legalRemoveCantRemovePowerPin = 7,
  legalRemoveCantRemovePowerVia = 8,
  legalRemoveCantRemoveShortGroup = 9,
};

// A chosen run with the path it was cut from: the path's cells (and the
// temporary links of power planes and short rings on it) are released
// with it.
struct irt_removable_run {
  std::vector<wire_typ*> wires;
  link_typ* path = nullptr;
  int status = legalRemoveNoWire;
  irt_removable_run() = default;
  irt_removable_run(const irt_removable_run&) = delete;
  irt_removable_run& operator=(const irt_removable_run&) = delete;
  irt_removable_run(irt_removable_run&& other) noexcept;
  irt_removable_run& operator=(irt_removable_run&& other) noexcept;
  ~irt_removable_run();
  bool found() const { return !wires.empty(); }
};

// From a via or bare point, the terminal at the far end of the single chain
// of routed wires through vias and points; the terminal itself when the
// chain branches, closes on itself or the terminal is of another kind.
term_typ* routed_stub_far_end(term_typ* term);
// Tells the user why a run may not be removed (nothing for a run that may).
void irt_report_remove_status(int status);
// The run of wires to remove between a and b (with normalise, between the
// far ends of their routed stubs); none with the status of why not.
irt_removable_run irt_find_removable_path(term_typ* a, term_typ* b, wire_typ* hint, bool normalise,
                                          wire_typ* reference);
// The status of removing the run between a and b when the new route has
// the rules of the reference wire.
int irt_legal_remove(term_typ* a, term_typ* b, const std::vector<wire_typ*>& run, const wire_typ* reference);
// Deletes the run's wires (undoably), the free junctions between them, and
// tidies its outer ends other than end1 and end2.
void irt_delete_path(const std::vector<wire_typ*>& run, term_typ* end1, term_typ* end2, wire_typ* tmpl);
// Finds the removable run between a and b and deletes it, first letting
// the current edit state go of what goes with it; the status (0: deleted).
int irt_remove_path(term_typ* a, term_typ* b, wire_typ* hint, wire_typ* reference, bool rebuild_links);
// A pick with no connection of its own: the unrouted run between the pick
// terminal and its nearest target gives way to one new guide from the
// current terminal to that target.  Whether it did.
bool try_rerouting();
