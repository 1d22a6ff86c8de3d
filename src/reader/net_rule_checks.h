// The checks that report rules which contradict each other or a net's pins
// when the reader or a command gives a net, class or group new rules: a
// minimum length above the maximum, shield or region rules that a
// differential pair cannot use, and pins that cannot reach any of the net's
// use layers through the allowed vias.  They report; they change nothing.
#pragma once

#include <vector>

struct link_typ;
struct net_typ;
struct rule_typ;

namespace net_check {
constexpr int kShieldPair = 1;
constexpr int kRegionRule = 2;
constexpr int kUseLayerAccess = 4;
constexpr int kMinMax = 8;
constexpr int kAll = kShieldPair | kRegionRule | kUseLayerAccess | kMinMax;
}  // namespace net_check

// A class or group as the checks see it: its rule and its member nets.
struct net_rule_holder {
  const rule_typ* rule = nullptr;
  std::vector<net_typ*> nets;
};

// The checks the flags select, for the holder's nets or for the net.
void check_net_rules(const net_rule_holder* holder, net_typ* net, int flags);
// The use-layer access of one net (lists missing from its rule are taken
// from the fallback rule); with finish the report is closed.
void check_use_layer_access(net_typ* net, const rule_typ* fallback, bool finish);
void check_group_use_layer_access(const net_rule_holder* holder);
// Marks the layers reachable from the use layers through the vias and via
// arrays; the number of use layers.  reached[i] tells for layer i.
int reachable_layers(const link_typ* use_layers, const link_typ* vias, const link_typ* arrays,
                     std::vector<bool>* reached);
// Forgets the run's report counts (a new load).
void reset_net_rule_checks();
