// The current rule of the wire being routed or checked, and the compiled
// rules of objects that belong to several rule holders at once.
//
// set_rules_for_wire overlays the rules that apply to one wire (PCB through
// each layer's working rule, then the class rule of its net, the net rule,
// the group-set and group rules of its from-to and the wire's own rule) and
// leaves the result in each layer's current rule and current values, which
// the search and the checks read without looking at rules again.  A net in
// several classes, a from-to in several groups and a group in several group
// sets get a compiled rule, cached by membership list so that equal lists
// share one.
#pragma once

#include <cstdint>

#include "database/layers.h"
#include "database/rule_answer_epoch.h"

struct layer_typ;
struct link_typ;
struct net_typ;
struct rule_typ;
struct wire_typ;

// The current-rule state: valid from one set_rules_for_wire to the next.
struct current_rule_state {
  const wire_typ* wire = nullptr;
  net_typ* net = nullptr;
  link_typ* layer_set = nullptr;
  int tjunction = 0;
  int junction_kind = 0;
  int impedance = -1;
  // The seven limits: vias, bends, crossings, inside, fence, outside the
  // global path and way.
  int32_t vias = -1, bends = -1, crossings = -1, inside = -1, fence = -1, gpath_outside = -1, way = -1;
  bool previous_had_rules = false;
  bool shield = false;
};
extern current_rule_state current_rules;

// set_rules_for_wire for the wire asked last keeps what it made while
// nothing it read has changed; this one overlays every level again: what
// the kept rules must always agree with.
void set_rules_for_wire_walked(const wire_typ* wire);

// The PCB's own current values (the pseudo-layer 0 of the rules).
layer_typ& pcb_layer_values();
// The layer's current rule: the working rule, or its private copy while a
// wire's rule applies (inline: the search reads it per layer and probe).
const rule_typ* layer_current_rule_fallback(const layer_typ* layer);
inline const rule_typ* layer_current_rule(const layer_typ* layer) {
  return layer && layer->current_rule ? layer->current_rule : layer_current_rule_fallback(layer);
}
// The current rule of every design layer side by side, as the last
// set_rules_for_wire left them: the router and the checker ask a layer's
// rule per probe and per pair, and one read of a table beats following
// the layer record.  It holds while the rule answer epoch stands (every
// change of a layer's current or working rule raises it); past that, and
// for the board as a whole (layer 0), the layer record is asked.
struct current_layer_rule_answers {
  uint64_t epoch = ~uint64_t{0};
  int layers = 0;
  const rule_typ* rule[kMaxRoutingLayers + 1] = {};
};
extern current_layer_rule_answers current_layer_rules;
// Made again from the layers when the epoch has moved on.
void compile_current_layer_rules();
// The current rule of design layer n, as layer_current_rule(layer_record(n)).
inline const rule_typ* current_rule_on_layer(int n) {
  const current_layer_rule_answers& a = current_layer_rules;
  if (a.epoch == rule_answer_epoch && static_cast<unsigned>(n) - 1u < static_cast<unsigned>(a.layers)) return a.rule[n];
  return layer_current_rule(layer_record(n));
}
// The whole table, made valid first, for a reader that goes through the
// layers (1 to the layer count) without changing any layer's rules on the
// way; entry 0 is the rule a layer record that does not exist answers.
inline const rule_typ* const* current_layer_rule_table() {
  if (current_layer_rules.epoch != rule_answer_epoch) compile_current_layer_rules();
  return current_layer_rules.rule;
}
// The layer's current way limit, or the current limit_way when the layer
// has none.
int32_t rule_int_or_default(const layer_typ* layer);

// The seven limits from the rule: each value when take_all, else only the
// values that are set; the via limit also honours max_total_vias.
void set_limit_globals(const rule_typ* rule, const wire_typ* wire, bool take_all);
// The rule with the use_via and use_layer lists dropped when the design
// does not use such rules.
rule_typ* apply_use_defaults(rule_typ* rule);
// The net's per-layer width for the layer when positive (it becomes the
// layer's current width: 1), else 0.
int layer_width_for_net(layer_typ* layer, const wire_typ* wire, int layer_number);
// The per-layer overlay: class, net, group and own rule of the wire, each
// followed by its sub-rule for this layer.
void apply_layer_level_rules(layer_typ* layer, const wire_typ* wire);

// Compiled-rule cache modes.
enum compiled_rule_mode {
  COMPILED_NET_CLASSES = 0,      // a net's classes
  COMPILED_FROMTO_GROUPS = 1,    // a from-to's groups
  COMPILED_GROUP_SETS = 2,       // a group's group sets
  COMPILED_FROMTO_GROUP_SETS = 3 // the group sets of a from-to's groups
};
// The valid compiled rule of an equal membership list, or none.
rule_typ* find_compiled_rule(const void* key, int mode);
// A compiled rule for the key's membership list: the overlay of its
// members' rules in list order.
rule_typ* make_compiled_rule(const void* key, int mode);

void rebuild_class_rules();
void compile_net_class_rules();
void compile_fromto_group_rules();
void compile_member_rules();
void compile_fromto_group_set_rules();
// Rebuilds each layer's working rule: the PCB rule overlaid with the
// layer's own rule.
void rebuild_layer_working_rules();

// Rebuilds every compiled and cached rule value of the design.
void cache_rule_info();

// Forgets the compiled rules and the current-rule state (a new load).
void reset_compiled_rules();
// A net record is freed (none: every net): the current-rule state forgets
// it, and with every net the compiled rules are made invalid.
void forget_freed_net(const net_typ* net);
