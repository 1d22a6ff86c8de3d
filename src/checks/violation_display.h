// The rule checks that the check types switch on after a whole-design
// check (stubs, net order, stagger, layers and layer sets, mitring, limit
// way, vias, widths, pins against the grids and their access), each marking
// what it finds and reporting its count.
#pragma once

#include <cstdint>
#include <cstdio>

struct net_typ;
struct term_typ;
struct wire_typ;

// The display driver: runs the checks whose bits are set.
void disp_layer_rule_vio();
// The stub check over the nets (the selected ones when any is selected);
// with display it marks and reports, with a file it writes the stub report.
int disp_stub_vio(bool display, FILE* file);
// One entry of the stub report (the net's header before its first entry).
void report_stub_violations(FILE* file, const net_typ* net, const term_typ* from, const term_typ* to, int64_t length,
                            int32_t max_stub);
// Whether the wire runs on a layer outside the layer set its use_layerset
// rule chose.
bool wire_breaks_layerset(const wire_typ* wire);
// A wire narrower than its layer's minimum process width.
bool wire_below_min_process_width(const wire_typ* wire);
