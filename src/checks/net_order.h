// The net-order checker: a net whose pins must be wired in a given order (a
// daisy chain of guides, or a single from-to) is compared with its wiring,
// and the wired connections between terminals that the order does not join
// are reported, marked or counted.  The same graphs give the ECL report.
#pragma once

#include <cstdio>

struct net_typ;

// Every net (the selected ones when any is selected).  With a stream the
// violations and the closing lines are written to it, and with stub_report
// the stub report follows; with mark the wires are marked and the count
// reported.  The number of violations of the run (plus the stub violations
// when the stub report is written).
int check_net_order(bool keep_marks, bool mark, bool stub_report, FILE* file);
// One net: -1 when it is not order-checked, 0 when it could not be analysed
// or has no violation, else the number of violations found.
int check_one_net_order(net_typ* net, bool keep_marks, bool mark, FILE* file, bool ecl);
// The ECL report of every net.
void write_net_ecl_reports(FILE* file);
// For diagnosis: the guide graph or the wire graph of the net being checked,
// depth-first from its first node, on standard output.
void print_net_order(bool wire_graph);
// Whether the wire was found out of order by the last check.
bool wire_out_of_order(const struct wire_typ* wire);
