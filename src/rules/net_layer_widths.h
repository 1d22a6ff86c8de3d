// Each net's wire width per layer, chosen from the layer width tables of
// the rule that switches width by pin on for it.
#pragma once

#include <cstdint>

struct net_typ;
struct rule_typ;
struct term_typ;

// For every net: with a width-by-pin rule, its layer widths are chosen
// again; without one, it has none.  Run by the rule cache rebuild.
void update_net_layer_widths();
// The net's layer widths become a copy of the first row, moving forward
// only, that is at least as wide as the net's widest pad on each layer
// (the last row when none is).  A rule without rows changes nothing.
void choose_net_layer_widths(net_typ* net, const rule_typ* rule);
// The net's width on the layer (1-based), or 0 when it has no width there.
int32_t net_layer_width(const net_typ* net, int layer);
// The net's own, class or design rule, the first with width by pin on.
const rule_typ* width_by_pin_rule(const net_typ* net);
// The width a terminal's pad gives on the layer, or -1: its one shape on
// the layer (not a polygon piece) by its narrower side, or its wider side
// when the narrower is below the layer's minimum process width.
int32_t term_pad_width(const term_typ* term, int layer);
// Drops the widths of a net that goes (of every net with none).
void forget_net_layer_widths(const net_typ* net);
