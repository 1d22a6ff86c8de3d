// The test-point report: net by net, which nets received a test point,
// which failed to, which need none, and where each test point sits with
// the grid of its net's rule.  The diode and well-tie reports: the same
// for the diodes or ties of an IC design.
#pragma once

#include <cstdio>

struct term_typ;

int report_tstpt(const char* destination, void* = nullptr);
// The kind text is "diode" or "tie".
int report_diode_tie(const char* destination, const char* kind);
// Whether some net's test-point rule has an x grid unlike its y grid or an
// offset: the test-point lists then show both grids and offsets.
bool testpoint_grids_differ();
// One line of a diode or tie list.
void print_diode_tie_line(FILE* stream, const term_typ* terminal);
// The gate protection, a floor above, lists the terminals lacking theirs
// (kind 0 gates without a discharge path, 1 diffusion pins without a tie
// in the radius) through this hook: row is called for each; the number
// listed.  Unset, none is listed.
using unprotected_terminal_lister = int (*)(int kind, void (*row)(const term_typ*, void*), void* data);
void set_unprotected_terminal_lister(unprotected_terminal_lister lister);
