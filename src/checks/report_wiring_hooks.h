// The reports that measure the wiring (the network and length reports) tidy
// it first, so that a net counts its wires, junctions and length as the
// corner clean-up leaves them rather than as the router happened to lay
// them.  The tidy and the refresh belong to the router's clean-up: it fills
// the table in at start-up; unset, the wiring is measured as it stands.
#pragma once

struct report_wiring_hooks {
  // Every net that is neither fixed nor a power net (the selected ones when
  // any is selected; with ordered_only, only nets with an order or
  // from-tos): its parallel exits merged over up to ten rounds, and a net
  // that changed has its wiring merged and its power-source wires removed.
  // The number of merges.
  int (*tidy_nets_wiring)(bool ordered_only) = nullptr;
  // The super wires and connection data of every live net brought up to date.
  void (*refresh_nets_for_length_report)() = nullptr;
};
report_wiring_hooks& report_wiring_hook_table();

// Runs the tidy for a report.  A report is undo-neutral: a tidy that
// changed the wiring outside any undoable command ends the undo history (a
// report the router writes between passes tidies inside the pass, which
// records it).
void tidy_wiring_for_report(bool ordered_only);
// Brings the nets up to date for the length report (nothing while unset).
void refresh_wiring_for_report();
