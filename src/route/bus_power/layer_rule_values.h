// Rule values that the power and ring routers read per net and layer: one
// cell of a rule's clearance table, and the first positive cell along the
// chain of rules that governs a net on a layer.
#pragma once

#include <cstdint>

struct net_typ;
struct rule_typ;

// -1 without a rule; else the rule's clearance cell (i, j), scaled by the
// clearance scale factor when that is set.
int32_t rule_table_value(const rule_typ* rule, int i, int j);
// The first positive cell (i, j) of the net's own rule, its class rule, the
// layer's rule and the design rule; 0 when none is positive.
int32_t lookup_layer_rule_value(const net_typ* net, int layer, int i, int j);
