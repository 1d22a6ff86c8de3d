/*
 * Adapters here let the readers of classes, groups and pairs reuse the circuit, layer-rule,
 * from-to and component-order code that serves nets. A topology item is filled by one of two read
 * functions, which leave a descriptor or a list of names on it, and apply_topology_item later
 * turns it into from-tos or a chain on a member net. The layer-rule marks go into state shared
 * with other rule code. A net refresh runs the installed hook first and the rule checks after it.
 */
#include "reader/network_rule_items.h"

#include <vector>

#include "database/comp_order.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "reader/circuit_descriptor.h"
#include "reader/fromto_reader.h"
#include "database/keywords.h"
#include "reader/name_matching.h"
#include "reader/net_rule_checks.h"
#include "reader/reader_services.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

std::string strip_quotes(const char* token) {
  std::string s = token ? token : "";
  const char q = current_quote_char();
  // One outer pair is removed, and just when the quote stands at both ends. The size test keeps a
  // lone quote character from counting as both.
  if (q && s.size() >= 2 && s.front() == q && s.back() == q) return s.substr(1, s.size() - 2);
  return s;
}

int read_circuit_into(rule_typ* rule, holder_context context) {
  return read_circuit_descriptor(rule, static_cast<int>(context), nullptr);
}

int read_layer_rule_into(rule_typ* rule) { return read_layer_rule(rule); }

void note_layer_rules_present(layer_rule_level level) {
  rule_mask |= static_cast<uint32_t>(level);
  rule_marks.layer_rules = true;
}

void overlay_holder_rule(rule_typ* target, const rule_typ* source) {
  overlay_rule(target, source, &default_rule(), true, true);
}

namespace {
void free_descriptor(void* d) { delete static_cast<fromto_descriptor*>(d); }
}  // namespace

int read_topology_fromto(class_topology_item* item) {
  auto* d = new fromto_descriptor;
  // The item takes the descriptor and its deleter before the read, so it still owns the allocation
  // when read_fromto fails.
  item->fromto = d;
  item->free_fromto = free_descriptor;
  return read_fromto(d, "");
}

int read_topology_comp_order(class_topology_item* item) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("comp_order");
    if (is_close(token)) return 0;
    // The next read overwrites token, so the link holds the text returned by string_arena_add and
    // not the buffer.
    link_at_end(&item->comp_order, const_cast<char*>(string_arena_add(strip_quotes(token).c_str())), true);
  }
}

void apply_topology_item(class_topology_item* item, net_typ* net, int mode) {
  if (item->fromto) {
    guide_typ* g = nullptr;
    create_fromto(static_cast<fromto_descriptor*>(item->fromto), net, mode, &g);
  }
  if (item->comp_order) {
    // Names are looked up on applying, not on reading. One name may yield several components or
    // none, and no chain is made when the whole list stays empty.
    link_typ* components = nullptr;
    for (link_typ* l = item->comp_order; l; l = l->next)
      for (place_typ* c : components_named(static_cast<const char*>(l->item))) link_at_end(&components, c, true);
    if (components) comp_order_chain(components, net);
    free_links(components);
  }
}

int read_and_make_fromto(int mode, guide_typ** out) { return read_and_create_fromto(mode, out); }

guide_typ* fromto_between(void* from_term, void* to_term) {
  return fromto_between_terms(static_cast<term_typ*>(from_term), static_cast<term_typ*>(to_term));
}

void (*net_define_refresh_hook)(net_typ* net) = nullptr;

// The refresh needs the router's pseudo-pin and continuity checks, which
// stand above the readers; without them (a reader on its own) the net is
// only checked against its rules.
void refresh_net_after_define(net_typ* net) {
  if (!net) return;
  if (net_define_refresh_hook) net_define_refresh_hook(net);
  check_net_rules(nullptr, net, net_check::kAll);
}

void check_class_use_layers(net_class_typ* cls) {
  if (!cls) return;
  net_rule_holder holder;
  holder.rule = cls->rule;
  for (link_typ* l = cls->nets; l; l = l->next) holder.nets.push_back(static_cast<net_typ*>(l->item));
  check_group_use_layer_access(&holder);
}
