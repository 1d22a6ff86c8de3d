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

// The display driver: runs the checks whose bits are set.  With report the
// checks that list what they mark write into the open conflict report.
void disp_layer_rule_vio(bool report = false);
// The stub check over the nets (the selected ones when any is selected);
// with display it marks and reports, with a file it writes the stub report.
int disp_stub_vio(bool display, FILE* file);
// One entry of the stub report (the net's header before its first entry).
void report_stub_violations(FILE* file, const net_typ* net, const term_typ* from, const term_typ* to, int64_t length,
                            int32_t max_stub);
// -- layer sets (the router's and the reports' tests as well) --------------------------------

struct layer_set_typ;
struct link_typ;
// The layer sets of the wire's layer (from its current rule).
const link_typ* wire_layer_sets(const wire_typ* wire);
// 1 when a rule of the wire (its from-to, group, net or class, in that
// order) chose one of the sets; the set comes back, and whether it came
// from the pair tables.
int find_layerset_rule(const wire_typ* wire, const link_typ* sets, layer_set_typ** chosen, bool* from_pairs);
bool layer_in_layersets(const wire_typ* wire, const link_typ* sets);
// The wire is outside the set chosen for it (outside all sets when none was
// chosen); marked when asked.
bool check_use_layerset(wire_typ* wire, const link_typ* sets, bool mark);
// The router's form: short wires outside every set and short fan-out wires
// on the outer layers are exempt.
bool wire_breaks_layerset(const wire_typ* wire);
// The length report's form.
bool wire_breaks_layerset_for_report(const wire_typ* wire);
// Every via the router may use spans the whole stack (so also when it may
// use none): a wire between two vias then cannot be a layer-set escape.
bool all_vias_are_through();
struct padstack_typ;
// The lowest and highest layer of the padstack's shapes.
void padstack_layer_span(const padstack_typ* padstack, int* lo, int* hi);
// The number of VIA terminals of the net.
int net_via_count(const net_typ* net);
// Over the wires not fixed at both ends with shapes: those breaking the
// report's form (a) and those outside their set (b).
int count_layerset_violations_a();
int count_layerset_violations_b();
// A wire narrower than its layer's minimum process width.
bool wire_below_min_process_width(const wire_typ* wire);
