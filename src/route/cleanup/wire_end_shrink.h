// Wire-end shrinking: where a wide wire segment ends on a narrower pad or
// meets a narrower segment, its end sticks out past the narrower object by
// half the difference of the widths.  The overhang goes, either by a shorter
// end extension (while the "trim_extensions" switch is on) or by cutting the
// last piece of the wide segment off and laying it again at the narrow
// width.  Also the width change of wires to the widths their rules give.
#pragma once

#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// The work behind adjust_wires_at_terminal (database/routing/net_wiring.h):
// after the wires at the terminal changed, their end extensions are re-fitted
// and the corners of a junction point mended (keep_ends 0), equal wires at a
// junction paired, the wider of two unequal ones shrunk, and the ends
// overhanging the terminal's pads trimmed.  rebuild first rebuilds the
// terminal's wire links.
void adjust_wire_ends_at_terminal(term_typ* term, int keep_ends, int rebuild);
// Hands adjust_wire_ends_at_terminal to the database floor.
void install_wire_end_shrink_hook();

// Shrinks the joints between consecutive shapes of unequal widths of one
// wire; the narrow pieces stay in the wire's own chain.
void shrink_wire_shapes(wire_typ* wire);
// The new wires of one routing attempt, one by one unless fixed: the joints
// of each wire, then the wires at its ends (the far end first when it starts
// on a via or a junction point).  With mark_current each wire is linked to
// its ends while they are looked at, should their links not hold it yet.
void shrink_wire_chain(const std::vector<wire_typ*>& wires, bool mark_current);
// The design-wide shrink: the selected wires when wires are selected, else
// every terminal and wire of every net that is not skipped.  Ends early on a
// stop request.
void shrink_all_wires();
// The same for one net's terminals and wires.
void shrink_net_wires(net_typ* net);
// The shrink operations (shortened extensions and splits) since the last
// design-wide shrink began.
int wires_shrunk_count();
// The number of junction points of all nets.
int count_xyz_terminals();

// The command "shrink_wire" after its word: alone it shrinks the design;
// "(net name ...)" shrinks the named nets.  0, or 1 after a report.
int shrink_wire_command();
// The command "change_width_by_rule" after its word ("force", or
// "no_violation", the default), or with highlight the wrong-width highlight:
// every wire the rules give another width is set to it (force), set to it
// where that makes no conflict (no_violation), or highlighted.  0, or 1 after
// a report.
int change_width_by_rule_command(bool highlight);
