#include "database/routing/pair_rule_values.h"

#include "database/links.h"
#include "database/path_list.h"
#include "database/wire.h"
#include "database/routing/pair_rules.h"

namespace {
int32_t rule_values[kPairRuleKinds] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
}

void dp_set_rule_value(int kind, int32_t value) {
  if (kind >= 0 && kind < kPairRuleKinds) rule_values[kind] = value;
}

void dp_clear_rule_values() {
  for (int32_t& v : rule_values) v = -1;
}

// Stand-in until the pair rules keep values per wire, class and net: every
// lookup reads the design's values (and no wire has values of its own).
int32_t dp_wire_rule_lookup(const wire_typ*, int) { return -1; }
int32_t dp_default_rule_lookup(int kind) { return kind >= 0 && kind < kPairRuleKinds ? rule_values[kind] : -1; }
int32_t dp_net_rule_lookup(const net_typ*, int kind) { return dp_default_rule_lookup(kind); }

int32_t dp_pair_line_width(const wire_typ* wire) {
  int32_t w = dp_default_rule_lookup(1);
  if (w > 0) return w;
  return wire ? wire->width : 0;
}

// The path runs from a: its wires in order from a to b.
link_typ* find_oriented_wire(term_typ* a, term_typ* b) { return wires_between_terms(a, b, false); }
