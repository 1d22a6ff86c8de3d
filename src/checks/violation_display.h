// The rule checks that the check types switch on after a whole-design
// check (stubs, net order, stagger, layers and layer sets, mitring, limit
// way, vias, widths, pins against the grids and their access), each marking
// what it finds and reporting its count.
#pragma once

#include <cstdio>

// The display driver: runs the checks whose bits are set.
void disp_layer_rule_vio();
// The stub check over the nets (the selected ones when any is selected);
// with display it marks and reports, with a file it writes the stub report.
int disp_stub_vio(bool display, FILE* file);
// Whether the wire runs on a layer outside the layer set its use_layerset
// rule chose.
bool wire_breaks_layerset(const struct wire_typ* wire);
