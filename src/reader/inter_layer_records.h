// Rule items that relate two layers: inter-layer clearances and enclosures,
// the coupled-length lists they share with the segment items, the layer
// width tables of a rule and the minimum process width of a layer.
#pragma once

#include <cstdint>

struct rule_typ;

// Adds the inter-layer records of the source rule to the target's (each
// merged into the target's record of the same layer pair or depth).
void add_inter_layer_rules(rule_typ* target, const rule_typ* source);
