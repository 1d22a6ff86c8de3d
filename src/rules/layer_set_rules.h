// Where a wire may go: the layers its use_layer rule lets it use, the layer
// set chosen for it among those its use_layerset rule names, and whether a
// via may sit on each terminal.
#pragma once

#include <cstdint>

struct guide_typ;
struct group_set_typ;
struct layer_set_typ;
struct link_typ;
struct net_class_typ;
struct net_typ;
struct term_typ;
struct wire_typ;
struct fromto_group_typ;

// Only while use-layer rules are in use: every layer unusable, then the
// listed layers usable.
void mark_use_layers(const link_typ* layers);
// The usable bits refreshed, then the use_layer list of the highest level
// of the wire (class, net, group, own rule) applied; 1 when one was.
int mark_use_layers_for_wire(const wire_typ* wire);
// Whether a rule of the wire's own levels (its own rule, its from-to rule,
// its net's own and class rules) restricts the layers it may use (only
// while such rules are in use at all): what is chosen for the wire, a via
// among others, must then be chosen under its rules.
bool wire_rules_name_layers(const wire_typ* wire);
// The same for a rule naming the vias the wire may use.
bool wire_rules_name_vias(const wire_typ* wire);
// The table of layer pairs that share a set of the list.
void build_layer_set_pairs(const link_typ* layer_sets);
bool layers_share_set(int a, int b);
// The set for the wire from its existing wiring: the chosen set's layers
// become usable and its last layer is returned; without a choice every
// set's layers become usable and the result is none.
struct layer_typ* choose_layer_set_for_wire(const wire_typ* wire, const link_typ* layer_sets);
// Whether the router routes a wire on one set (else on all of them).
extern bool route_on_one_layer_set;

// The set with the most wiring of the object (its length per set, the
// first set on ties); false when none has any.
bool choose_layer_set_by_length(const guide_typ* fromto, const link_typ* sets, layer_set_typ** out);
bool choose_layer_set_by_length(const fromto_group_typ* group, const link_typ* sets, layer_set_typ** out);
bool choose_layer_set_by_length(const group_set_typ* set, const link_typ* sets, layer_set_typ** out);
bool choose_layer_set_by_length(const net_typ* net, const link_typ* sets, layer_set_typ** out);
bool choose_layer_set_by_length(const net_class_typ* cls, const link_typ* sets, layer_set_typ** out);
// Wires from an SMD pad to a via (or back) count only above this length.
extern int32_t fanout_length_threshold;

int net_via_at_smd(int layer, const net_typ* net);
int layer_stack_via_mode(int layer);
// The compiled-rule kind test of a terminal, its via-on-pad value: 0 for
// a pin; for a via 0 when it spans every layer, else 1 when one of its end
// layers lets vias stack; 1 for metal and pseudo terminals; for an SMD pad
// (0 when its padstack has attach off) and other kinds the via_at_smd
// bits of its net on its first layer (on 1, fit 2, grid 4, through 16).
// Below 1 no via may sit on the terminal.
int compiled_rule_kind_test(const term_typ* term);
void mark_via_on_terms(net_typ* net, bool rebuild_links);
void mark_via_on_terms_all_nets();
bool term_via_permitted(const term_typ* term);
