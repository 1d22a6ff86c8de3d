#include "database/routing/pair_rule_values.h"

#include "database/links.h"
#include "database/path_list.h"
#include "database/wire.h"
#include "database/routing/pair_rules.h"

// The checker and the measure tool ask the levels for all layers at once.
constexpr int kAllLayers = -2;

int32_t dp_wire_rule_lookup(const wire_typ* wire, int kind, int* level) {
  if (level) *level = -1;
  return wire ? pair_rule_source_value(wire, wire->net(), kind, 10, kAllLayers, level) : -1;
}
int32_t dp_default_rule_lookup(int kind) { return pair_rule_source_value(nullptr, nullptr, kind, 0, kAllLayers); }
int32_t dp_net_rule_lookup(const net_typ* net, int kind, int* level) {
  if (level) *level = -1;
  return net ? pair_rule_source_value(nullptr, net, kind, 5, kAllLayers, level) : -1;
}

int32_t dp_pair_line_width(const wire_typ* wire) {
  int32_t w = dp_wire_query(wire, -1, 1, -1);
  if (w > 0) return w;
  return wire ? wire->width : 0;
}

// The path runs from a: its wires in order from a to b.
link_typ* find_oriented_wire(term_typ* a, term_typ* b) { return wires_between_terms(a, b, false); }
