/*
 * Finds the net paired with a net through its guides and turns the length limits of a routed
 * connection into method rules on the wire's net and from-to. The transfer works per method and
 * level: it stores a provisional rule, rebuilds the constraints to learn the current total, then
 * stores the corrected limits and rebuilds again. Constraints derive from the rules, so a rule
 * change needs that rebuild to take effect.
 */
#include "rules/pair_rule_services.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/routing/probe.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"

net_typ* net_of_partner_guides(const net_typ* net) {
  if (!net) return nullptr;
  net_typ* found = nullptr;
  for (const guide_typ* g = net->first_guides; g; g = g->next) {
    const guide_typ* partner = paired_guide(g);
    if (!partner) continue;
    net_typ* n = guide_net(partner);
    // Two different partner nets make the answer ambiguous, so the search gives up with null
    // instead of taking the first.
    if (found && n != found) return nullptr;
    found = n;
  }
  return found;
}

void narrow_pair_length_window(int32_t* maximum, int32_t* minimum, int32_t wire_length, int32_t pseudo_inch) {
  if (!maximum || !minimum || *maximum == INT32_MAX || *maximum == INT32_MIN || *minimum == INT32_MIN ||
      *minimum == INT32_MAX || *maximum <= *minimum)
    return;
  const int64_t span = static_cast<int64_t>(*maximum) - *minimum;
  // With limits 10000 and 2000 and a pseudo inch of 4000, the span 8000 is above 2000, so the step
  // is 400 and the window becomes 2400 to 9600 for a wire of 5000. A span of 1000 would give a
  // step of 250.
  const int64_t step = span > pseudo_inch / 2 ? pseudo_inch / 10 : span / 4;
  if (*maximum - step > wire_length) *maximum = static_cast<int32_t>(*maximum - step);
  *minimum = static_cast<int32_t>(*minimum + step);
}

pair_length_limits::pair_length_limits() {
  // Starting unset matters: transfer_level takes a pair of unset limits as an order to clear that
  // level's rule.
  for (int m = 0; m < 8; ++m) fromto_max[m] = fromto_min[m] = net_max[m] = net_min[m] = kHsUnset;
}

namespace {
// One level (the net with slot 4, or the from-to with slot 0).
struct limit_level {
  void* object;
  rule_typ** rule;
  int slot;
  void (*rebuild)(void* object);
  constraint_link_typ* (*chain)(const void* object);
};

// The old constraints are freed first, as building on top of them would leave stale ones beside
// the new.
void rebuild_net(void* object) {
  auto* net = static_cast<net_typ*>(object);
  free_object_constraints(net);
  build_net_constraints(net);
  refresh_net_constraints(net, nullptr, nullptr, true);
}

void rebuild_fromto(void* object) {
  auto* fromto = static_cast<guide_typ*>(object);
  free_object_constraints(fromto);
  build_fromto_constraints(fromto);
  refresh_fromto_constraints(fromto, nullptr, true);
}

void transfer_level(const limit_level& level, int method, int32_t max, int32_t min, wire_typ* wire,
                    int32_t wire_length) {
  const method_record* m = method_record_of(method);
  if (hs_value_unset(max) && hs_value_unset(min)) {
    if (!*level.rule) return;
    hs_rule_store(*level.rule, method, level.slot, method_limits(), 3);
    hs_rule_prune(*level.rule);
    return;
  }
  if (method == METHOD_LENGTH && !hs_value_unset(max) && !hs_value_unset(min))
    narrow_pair_length_window(&max, &min, wire_length, pseudo_inch);
  if (!*level.rule) *level.rule = rule_typ::clone(nullptr);
  method_limits probe;
  // A placeholder limit: its value does not matter, it only makes the rebuild create a constraint
  // whose total can be read.
  probe.max = 1;
  hs_rule_store(*level.rule, method, level.slot, probe, 3);
  level.rebuild(level.object);
  const constraint_typ* total = find_object_rule(level.chain(level.object), method, kTotalConstraint);
  // The total counts an unrouted wire by its estimate, as its own value
  // does, so that only the rest of the net moves the window.
  const int64_t t = total && total->sets ? constraint_set_value(total->sets, false, true) : 0;
  // The limit applies to the wire, the rule to the whole level, so the rest is added. A maximum of
  // 1000 with a total of 700 and a wire of 300 becomes 1400.
  const int64_t v = m->wire_value_or_estimate(wire);
  method_limits moved;
  if (!hs_value_unset(max)) moved.max = static_cast<int32_t>(max + t - v);
  if (!hs_value_unset(min)) moved.min = static_cast<int32_t>(min + t - v);
  hs_rule_store(*level.rule, method, level.slot, moved, 3);
  level.rebuild(level.object);
}
}  // namespace

void transfer_pair_length_limits(wire_typ* wire, const pair_length_limits& limits) {
  if (!wire || !wire->net()) return;
  net_typ* net = wire->net();
  for (int method = 0; method < kMethodCount; ++method) {
    const method_record* m = method_record_of(method);
    // transfer_level calls this function without testing it, so methods lacking it must be skipped
    // here.
    if (!m || !m->wire_value_or_estimate) continue;
    transfer_level({net, &net->own_rule, SLOT_NET, rebuild_net, constraint_chain_of}, method, limits.net_max[method],
                   limits.net_min[method], wire, limits.wire_length);
    if (guide_typ* fromto = wire->guide)
      transfer_level({fromto, &fromto->fromto_rule, SLOT_LIMIT, rebuild_fromto, constraint_chain_of}, method,
                     limits.fromto_max[method], limits.fromto_min[method], wire, limits.wire_length);
  }
}

void drop_net_constraints(net_typ* net) {
  if (!net) return;
  free_object_constraints(net);
  // The net's guides hang in two lists, and both have to be walked to reach all its from-tos.
  for (guide_typ* g = net->first_guides; g; g = g->next) free_object_constraints(g);
  for (guide_typ* g = net->second_guides; g; g = g->next) free_object_constraints(g);
}
