// Noise limits in routing: the parallel (same layer) and tandem (adjacent
// layer) rules that bound how long a wire may run beside a wire of another
// net.  They cut the maze search's probes back where going on would break a
// hard rule or spend more than a net's noise budget, and give the checker,
// the clean-up and the critic the gap two parallel shapes need.
#pragma once

#include <cstdint>

struct net_typ;
struct probe_noise_typ;
struct probe_typ;
struct segment_rule_entry;
struct shape_typ;
struct wire_typ;

// An entry of a noise list is hard (a run longer than its length below its
// gap is not allowed) unless its weight is positive (noise in proportion to
// the coupled length, limited by the net's budget).
bool noise_entry_hard(const segment_rule_entry* e);

// The list that rules the shape (of net a) against net b: their class-pair
// list when there is one, else the shape's own list (its cached rule's, else
// its wire's or terminal's compiled list) of the kind (64 parallel, 32
// tandem).
segment_rule_entry* noise_rule_list(const shape_typ* shape, const net_typ* a, const net_typ* b, int kind, int layer);
// The gap a run of length overlap beside the shape needs by the shape's own
// list of the kind; 0 without a list or for no overlap.
int32_t noise_step_gap(const shape_typ* shape, int32_t overlap, int kind);
// The gap two parallel segments need: by the first's list for their common
// run, and the larger with the second's when it belongs to another net.  0
// for shapes that are not parallel orthogonal segments or do not overlap.
int32_t noise_required_gap(const shape_typ* p, const shape_typ* q, int kind);
// While interactive crosstalk checking is on: whether the wire's parallel
// list holds a hard entry of positive length.
bool has_hard_parallel_rule(const wire_typ* wire);
// Whether net a disturbs net b.
bool noise_relation(const net_typ* a, const net_typ* b);

// The noise the record's coupled shape adds while the probe grows past the
// previous probe: rate + truncate(extent * rate) over the coupled extent
// beyond the previous probe's edge in the probe's direction, else 0.
double segment_noise(const probe_noise_typ* record, const probe_typ* probe, const probe_typ* previous);
// The noise budget left for the net along the probe against the shape.
double probe_noise_budget(probe_typ* probe, net_typ* net, const shape_typ* shape);
// Links the probe to the next one of the list.
void link_probe(probe_typ* probe, probe_typ* next);

// Trims the new probes of the search (the maze's child list) for the noise
// rules between the routed net and the wires they pass: 1 when no probe is
// left, else 0.
int trim_probes_for_noise();
// The same over the given list for the net; the list may change.
int trim_probe_list_for_noise(probe_typ** head, net_typ* routed);
