// The entry points through which the search and the seeding grow probes:
// launching, the skyline's acceptance and length-rule costs, and the side
// marks of tracking.
#pragma once

#include <cstdint>

struct padstack_typ;
struct probe_typ;

// Expands one probe on one layer (its own, or a layer of a via probe).
void rtrla_expand_probe(probe_typ* probe, int layer);
// Makes one launched probe of the box from the parent and hands it on.
void rtrla_launch_probe(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int kind, int dir,
                        uint32_t slant_bits, int layer);
// Launches a slant strip from a box; orientation 1 (+45) or 2 (-45).
void rtrla_launch_slant(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int dir,
                        int orientation, bool limited, int layer);
// Trims the region of an escape launch from a slant that left a terminal;
// true when the trim fell short of its full depth.
bool rtrla_trim_trapezoidshape_escape(probe_typ* parent, int dir, int32_t* xlo, int32_t* ylo, int32_t* xhi,
                                      int32_t* yhi);
// The layer-pair test applied before a via probe is expanded on another
// layer.
bool rtrla_via_layer_allowed(int from_layer, int to_layer, bool restriction);
// The via between two layers, with the per-layer-pair table switched on or
// off for this one call.
padstack_typ* select_via_for_layers_with_table(int z1, int z2, bool use_table);
// Expansions made in this run.
long long expansion_count();
// Admits a launched probe (0) or rejects it (1); without a probe, the
// per-search set-up.
int rtrsk_accept_probe(probe_typ* probe);
// The cost of a probe under a minimum-length rule (0 for a seed).
int rtrsk_length_rule_cost(probe_typ* probe);
// Marks a side (1 N, 2 S, 3 E, 4 W) of the probe finished; 0 marks nothing.
void rtrtk_mark_side(probe_typ* probe, int side);
