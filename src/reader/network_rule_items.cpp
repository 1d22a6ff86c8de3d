#include "reader/network_rule_items.h"

#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "reader/reader_services.h"
#include "rules/rule_holders.h"
#include "rules/rule_record.h"
#include "rules/rules.h"
#include "runtime/token_reader.h"

std::string strip_quotes(const char* token) {
  std::string s = token ? token : "";
  const char q = current_quote_char();
  if (q && s.size() >= 2 && s.front() == q && s.back() == q) return s.substr(1, s.size() - 2);
  return s;
}

// Stand-in until the circuit descriptor reader is built: the circuit of a
// class, group or class pair is passed over.
int read_circuit_into(rule_typ*, circuit_context) { return skip_unread_list("Rule holder item", "circuit"); }

// Stand-in until the layer rule reader is built: the item is passed over.
int read_layer_rule_into(rule_typ*) { return skip_unread_list("Rule holder item", "layer_rule"); }

void note_layer_rules_present(layer_rule_level level) { rule_mask |= static_cast<uint32_t>(level); }

// Stand-in until the circuit descriptor reader brings the ordering of
// coupled-segment lists: the lists stay as read.
void normalise_segment_lists(rule_typ*) {}

void overlay_rule(rule_typ* target, rule_typ* source) {
  if (!target || !source) return;
  rule_typ::merge(target, source, &default_rule(), false);
}

// Stand-in until the from-to reader is built: topology from-tos are passed over.
int read_topology_fromto(class_topology_item*) { return skip_unread_list("Class topology", "fromto"); }

// Stand-in until the component-order reader of the net reader is built.
int read_topology_comp_order(class_topology_item*) { return skip_unread_list("Class topology", "comp_order"); }

void apply_topology_item(class_topology_item*, net_typ*, int) {}

// Stand-in until the from-to reader is built: a group's from-to is passed over.
int read_and_make_fromto(int, guide_typ** out) {
  *out = nullptr;
  return skip_unread_list("Group item", "fromto");
}

// Stand-in until the from-to reader is built: no from-to is made between
// two terminals.
guide_typ* fromto_between(void*, void*) { return nullptr; }

void set_net_wires_state(net_typ* net, int state) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) w->setType(state);
}

// Stand-in until the define command refreshes the nets it changed.
void refresh_net_after_define(net_typ*) {}

// Stand-in until the use-layer access check of the net rule checks is built.
void check_class_use_layers(net_class_typ*) {}
