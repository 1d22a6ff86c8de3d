// Coupled-segment and noise rules: the list that applies to a wire or net
// on a layer and where it came from, the design-wide summary the crosstalk
// engine reads, the marks on the wires they concern, and forgetting them.
#pragma once

#include <cstdint>

struct layer_rule_cell;
struct net_class_typ;
struct net_typ;
struct rule_typ;
struct segment_rule_entry;
struct wire_typ;
struct fromto_group_typ;

// Kind codes of the lookups.
constexpr int kSegmentParallel = 64;
constexpr int kSegmentTandem = 32;

// Where a list came from: the codes 5 to 16 and the object that supplied it.
struct segment_source {
  int code = 0;
  const void* object = nullptr;
  int layer = 0;
};

segment_rule_entry* net_segment_list(const net_typ* net, int layer, int kind, segment_source* source);
segment_rule_entry* wire_segment_list(const wire_typ* wire, int kind, segment_source* source);
// The parallel (64) or tandem (32) list of the layer's current rule (the
// PCB and layer rules, overlaid with the routed wire's while they apply),
// its sub-rule for the other layer first when one is given; none for any
// other kind.
segment_rule_entry* layer_noise_list(int layer, int kind, int other_layer);
segment_rule_entry* layer_sub_rule_parallel(const layer_rule_cell* list, int layer);
segment_rule_entry* layer_sub_rule_tandem(const layer_rule_cell* list, int layer);
net_class_typ* segment_source_class(const net_typ* net, const segment_rule_entry* list, int kind, bool from_sub_rule,
                                    int layer);
fromto_group_typ* segment_source_group(const wire_typ* wire, const segment_rule_entry* list, int kind,
                                       bool from_sub_rule, int layer);

// The design-wide summary.
struct segment_summary {
  int nets_with_noise = 0;
  int32_t largest_parallel_gap = -1;
  int32_t largest_tandem_gap = -1;
  bool present = false;
  // The tandem-layer setting: -1 until set (then 2 in IC mode, 1 otherwise).
  int tandem_layers = -1;
};
extern segment_summary segment_rules_summary;
void summarise_segment_rules();
bool rule_has_segment_lists(const rule_typ* rule);
bool design_has_segment_rules();
void forget_segment_rules();
// Bit 3 of each wire's state byte of the chain: the wire's layer's current
// rule has a coupled-segment list, or the wire carries a coupling mark.
void mark_segment_wires(wire_typ* chain);
// Set on a net whose maximum noise is positive.
bool net_noise_flag(const net_typ* net);
