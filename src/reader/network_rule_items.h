// What the readers of classes, groups and pairs share with the net and
// from-to readers: the circuit and layer-rule items, the overlay of a read
// rule, from-tos and component orders, and the refresh of nets after a
// define command.
#pragma once

#include <string>

struct class_topology_item;
struct guide_typ;
struct net_class_typ;
struct net_typ;
struct rule_typ;

// The token without the quote characters of the design file.
std::string strip_quotes(const char* token);

// The owner kinds a circuit descriptor is read for.
enum holder_context { holder_context_fromto = 1, holder_context_net = 8, holder_context_class = 16,
                      holder_context_group = 32, holder_context_group_set = 64 };
// (circuit ...) after its keyword into the rule.
int read_circuit_into(rule_typ* rule, holder_context context);
// (layer_rule ...) after its keyword into the rule.
int read_layer_rule_into(rule_typ* rule);
// The levels whose layer rules the design uses.
enum layer_rule_level { layer_rule_level_net = 16, layer_rule_level_class = 64, layer_rule_level_group = 256,
                        layer_rule_level_wire = 1024 };
void note_layer_rules_present(layer_rule_level level);
// The overlay of a read rule onto a holder's rule that also takes the
// coupled-segment lists as copies of its own.
void overlay_holder_rule(rule_typ* target, const rule_typ* source);

// A class's topology items: a from-to descriptor or a component order, read
// after their keyword up to their ")", applied to a member net (mode 0 from
// the design file, 1 from the define command).
int read_topology_fromto(class_topology_item* item);
int read_topology_comp_order(class_topology_item* item);
void apply_topology_item(class_topology_item* item, net_typ* net, int mode);

// (fromto ...) after its keyword, made for its net (mode as above); the
// guide, or none after the report.
int read_and_make_fromto(int mode, guide_typ** out);
// The from-to between two terminals, made when absent.
guide_typ* fromto_between(void* from_term, void* to_term);

// The refresh of a net that a define command changed (a class topology, or
// the from-tos a group or pair definition names): its pseudo pins, bus
// links, connections and continuity (through the hook the shell installs),
// then the checks of its rules.
void refresh_net_after_define(net_typ* net);
extern void (*net_define_refresh_hook)(net_typ* net);
// The use-layer access check of a class whose circuit changed.
void check_class_use_layers(net_class_typ* cls);
