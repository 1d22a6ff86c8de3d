/*
 * Answers differential-pair queries by passing them to hooks installed from elsewhere, and keeps
 * the records that tie guides into pairs. Without a hook the rule lookups give -1 and the distance
 * and breakup queries give 0, so a caller needs no test of its own. A pair record is reached
 * through the pair pointer of each member guide, so making or destroying one has to update all of
 * them.
 */
#include "database/routing/pair_rules.h"
#include "database/routing/pair_rule_values.h"

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"

#include <algorithm>
#include <cstring>

bool dp_snap_to_grid_on = false;

namespace {
pair_rule_hook_fn pair_rule_hook = nullptr;
pair_distance_hook_fn pair_distance_hook = nullptr;
}

void set_pair_rule_hook(pair_rule_hook_fn hook) { pair_rule_hook = hook; }

int32_t dp_wire_query(const wire_typ* wire, int layer, int param, int source, int* level) {
  if (level) *level = -1;
  if (!wire || !pair_rule_hook) return -1;
  const net_typ* net = wire->net();
  if (net && net->name && std::strcmp(net->name, "dummy_diffpair_net") == 0) return -1;
  // Layer numbers start at 1 and table keys at 0: layer 3 gives key 2, and layer -1 on a wire of
  // layer 1 gives key 0.
  const int key = layer == -1 ? wire->layer - 1 : layer - 1;
  return pair_rule_hook(wire, net, param, source, key, level);
}

int32_t pair_rule_source_value(const wire_typ* wire, const net_typ* net, int param, int source, int key,
                               int* level) {
  if (level) *level = -1;
  return pair_rule_hook ? pair_rule_hook(wire, net, param, source, key, level) : -1;
}

bool dp_same_pair_id(const wire_typ* a, const wire_typ* b) {
  // A missing guide or pair gives null, which is ruled out below, so two unpaired wires do not
  // count as one pair.
  const dp_pair_typ* pa = a && a->guide ? a->guide->pair : nullptr;
  return pa && b && b->guide && b->guide->pair == pa;
}

void set_pair_distance_hook(pair_distance_hook_fn hook) { pair_distance_hook = hook; }

int32_t pair_distance_query(int32_t* q, wire_typ* a, wire_typ* b, int layer) {
  int32_t gap = 0, width = 0;
  if (pair_distance_hook && a && b) {
    wire_typ* const members[2] = {a, b};
    width = pair_distance_hook(&gap, members, 2, layer);
  }
  if (q) *q = std::max<int32_t>(gap, 0);
  return std::max<int32_t>(width, 0);
}

// Regrouping dissolves the old pair for all its members: if A was paired with B and is now paired
// with C, B is left with no pair. Null entries are skipped and not counted.
dp_pair_typ* dp_make_pair(guide_typ* const* guides, int count) {
  // A guide is in one pair at a time: its old pair goes first.
  for (int i = 0; i < count; ++i)
    if (guides[i] && guides[i]->pair) dp_destroy_guide_pair(guides[i]);
  auto* pair = new dp_pair_typ;
  for (int i = count - 1; i >= 0; --i) {
    if (!guides[i]) continue;
    push_link(&pair->guides, guides[i]);
    guides[i]->pair = pair;
    ++pair->member_count;
  }
  return pair;
}

void dp_destroy_guide_pair(guide_typ* guide) {
  dp_pair_typ* pair = guide ? guide->pair : nullptr;
  if (!pair) return;
  // Members must let go before the record is deleted, or their pointers would dangle; a guide that
  // already points to another record keeps it.
  for (link_typ* l = pair->guides; l; l = l->next)
    if (auto* g = static_cast<guide_typ*>(l->item); g && g->pair == pair) g->pair = nullptr;
  guide->pair = nullptr;
  free_links(pair->guides);
  delete[] pair->layer_gaps;
  delete pair;
}

bool dp_net_pair_active(const net_typ* net) { return net && net->topology; }

net_typ* dp_placeholder_net = nullptr;
wire_typ** dp_pair_wire_array = nullptr;
int dp_pair_wire_count = 0;

bool is_dummy_pair_net(const net_typ* net) { return net && net == dp_placeholder_net; }

namespace {
pair_breakup_hook_fn pair_breakup_hook = nullptr;
}  // namespace

void set_pair_breakup_hook(pair_breakup_hook_fn hook) { pair_breakup_hook = hook; }

int dp_pair_breakup(net_typ* net, bool keep_same_order, int* addition) {
  if (addition) *addition = 0;
  return pair_breakup_hook && net ? pair_breakup_hook(net, keep_same_order) : 0;
}
