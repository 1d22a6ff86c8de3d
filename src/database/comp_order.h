// Imposing an order on a net's connections from outside the breakup: the
// component order (a "comp_order" list of components whose pins are joined
// component after component, the pins of each component chained, through
// component-order guides) and the order commands, which set a net's, the
// selected nets' or the design's order to starburst or daisy and break the
// nets concerned up again.
#pragma once

struct guide_typ;
struct link_typ;
struct net_typ;
struct rule_typ;
struct term_typ;
struct wire_typ;

// Scopes of reorder_nets.
enum reorder_scope { REORDER_ONE_NET = 0, REORDER_ALL_NETS = 1, REORDER_SELECTED = 2 };

// components: a list of place_typ items, in order.
void comp_order_chain(link_typ* components, net_typ* net);
// The component-order connection between a and b: the existing one, or a
// new connection realising a new or existing guide; none when a and b are
// already joined through the net's component-order guides.
wire_typ* comp_order(term_typ* a, term_typ* b);
// A new unrouted connection between the guide's ends (from `from` when it
// is one of them) that realises the guide alone (its path and the
// guide-wire mark); none without a net or both ends.
wire_typ* add_guide_connection(guide_typ* guide, const term_typ* from = nullptr);
// Chains the net's pins of t's component from t, nearest first.
void chain_component_pins(term_typ* t);

// The number of nets broken up again.
int reorder_nets(int kind, int daisy_type, int scope, net_typ* net);
// False for a power net (reported).
bool set_net_daisy(net_typ* net, bool set_rule, int daisy_type, bool keep);
bool set_net_starburst(net_typ* net, bool set_rule, bool keep);
// After an order rule changed: the members of a class (class_rule), a net
// with a rule of its own, or (both none) the design default.
void order_rule_changed(rule_typ* class_rule, net_typ* net, int previous_kind, int previous_type);
