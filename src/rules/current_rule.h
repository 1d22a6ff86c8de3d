// The state of the rule that applies to the wire being routed or checked:
// valid from one making of a wire's rule to the next, read by the searches,
// the checks and the clearance lookups without looking at rules again.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct wire_typ;

struct current_rule_state {
  const wire_typ* wire = nullptr;
  net_typ* net = nullptr;             // the wire's net, none when it has none
  link_typ* layer_set = nullptr;      // the layer sets chosen for the wire, or none
  int tjunction = 0;
  int junction_kind = 0;
  int impedance = -1;
  int32_t limit_vias = -1, limit_bends = -1, limit_crossings = -1, limit_inside = -1, limit_fence = -1,
          limit_gpath_outside = -1, limit_way = -1;
  bool previous_had_rules = false;
  bool shield_flag = false;
};
extern current_rule_state current_rule;
