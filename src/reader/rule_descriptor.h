// The rule descriptor: the parenthesised list after the word "rule"
// wherever the design file and the rule commands give rules, read keyword by
// keyword into one rule record.
#pragma once

#include <cstdint>

struct layer_typ;
struct rule_typ;

// Reads the descriptor after "rule" into the rule; the caller's
// reorder_given is set when it held a reorder item.  0, or 1 after the
// report; the items read before a failure stay applied.
int read_rule_descriptor(rule_typ* rule, bool* reorder_given);

// The layer whose (layer ... (rule ...)) is read: the layer items
// (via_rotation, dielectric_constant, layer_thickness) act on it.
void set_rule_reader_layer(layer_typ* layer);
// The technology's pseudo-layer, on which via_rotation is refused.
void set_technology_layer(layer_typ* layer);
