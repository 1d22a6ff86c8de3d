#include "database/routing/pair_rules.h"
#include "database/routing/pair_rule_values.h"

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"

bool dp_snap_to_grid_on = false;

// Stand-in until pair rules are kept per wire, layer, class and net: a
// wire's pair query answers the design's value, 0 when it is not set.
int32_t dp_wire_query(const wire_typ* wire, int layer, int code, int extra) {
  int32_t v = dp_default_rule_lookup(code);
  return v < 0 ? 0 : v;
}

bool dp_same_pair_id(const wire_typ* a, const wire_typ* b) {
  const dp_pair_typ* pa = a && a->guide ? a->guide->pair : nullptr;
  return pa && b && b->guide && b->guide->pair == pa;
}

// Stand-in until pair rules exist: two wires keep no pair distance.
int32_t pair_distance_query(int32_t* q, const wire_typ* a, const wire_typ* b, int layer) {
  if (q) *q = 0;
  return 0;
}

dp_pair_typ* dp_make_pair(guide_typ* const* guides, int count) {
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

// Stand-in until the pair router brings pair topology: a pair breakup adds
// no connections.
int dp_pair_breakup(net_typ*, int* addition) {
  if (addition) *addition = 0;
  return 0;
}
