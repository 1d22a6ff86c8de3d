// Consistency checks of nets, wires and zoned wire shapes.  They run only in
// engineering mode, only report ("##" inconsistencies, "###" broken
// ownership) and never repair; each kind of report is printed at most five
// times in a run.
#pragma once

#include "runtime/limited_messages.h"

struct net_typ;
struct term_typ;
struct wire_typ;

// "<kind><0x...> <name> @ (x, y)" in one of three rotating buffers.
const char* format_term_ref(const term_typ* term);

void verify_all_nets();
void irt_verify_net(net_typ* net);
void irt_verify_wire(wire_typ* wire, bool power);
void verify_all_zoned_shape_p_objects();
bool verify_net_in_net_list(const net_typ* net);
bool is_anchored_special_net(const net_typ* net);
// The redundant-anchor report of the power island numbering.
void report_redundant_power_anchor(const net_typ* net, const wire_typ* wire);
// Every report counter back to 0 (tests).
void reset_verify_counters();
