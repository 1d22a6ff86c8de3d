#include "checks/pair_groups.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/pair_planning.h"
#include "checks/pair_polarity.h"
#include "checks/pair_rule_table.h"
#include "database/breakup.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/net_length.h"
#include "database/pair_access.h"
#include "database/routing/bus_links.h"
#include "database/routing/islands.h"
#include "database/units.h"
#include "database/routing/pair_rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"

namespace {

int32_t* layer_array_from(const pair_gap_table& gaps) {
  if (!gaps.any_layer_given()) return nullptr;
  const int n = static_cast<int>(gaps.gaps.size()) - 1;
  auto* a = new int32_t[static_cast<size_t>(n) + 1];
  for (int i = 0; i <= n; ++i) a[i] = gaps.given[i] && i > 0 ? gaps.gaps[i] : -1;
  return a;
}

}  // namespace

void pair_gap_table::reset(int layers) {
  gaps.assign(static_cast<size_t>(layers) + 1, -1);
  given.assign(static_cast<size_t>(layers) + 1, false);
}

bool pair_gap_table::any_layer_given() const {
  for (size_t i = 1; i < given.size(); ++i)
    if (given[i]) return true;
  return false;
}

dp_group_typ* dp_new_group(int member_count, const char* name, int kind) {
  auto* g = new dp_group_typ;
  g->name = name ? string_arena_add(name) : nullptr;
  g->kind = kind;
  g->member_count = member_count;
  g->members = member_count > 0 ? new net_typ*[static_cast<size_t>(member_count)]() : nullptr;
  return g;
}

void dp_dissolve_group(dp_group_typ* group) {
  if (!group) return;
  // The members become plain nets again: their planned connections stay
  // as ordinary ones, which their next breakup may remake.
  for (int i = 0; i < group->member_count; ++i)
    if (net_typ* net = group->members[i]; net && dp_net_group(net) == group) dp_release_planned_guides(net);
  dp_unregister_group(group);
  delete[] group->members;
  delete[] group->layer_gaps;
  dp_free_polarity_array(group->polarity);
  delete group;
}

void dp_group_take_gaps(dp_group_typ* group, const pair_gap_table& gaps) {
  if (!group || gaps.gaps.empty()) return;
  if (gaps.given[0]) group->default_gap = gaps.gaps[0];
  if (!gaps.any_layer_given()) return;
  const int n = static_cast<int>(gaps.gaps.size()) - 1;
  if (!group->layer_gaps) {
    group->layer_gaps = new int32_t[static_cast<size_t>(n) + 1];
    for (int i = 0; i <= n; ++i) group->layer_gaps[i] = -1;
  }
  for (int i = 1; i <= n; ++i)
    if (gaps.given[i]) group->layer_gaps[i] = gaps.gaps[i];
}

void dp_group_gaps_to_table(const dp_group_typ* group, pair_gap_table* gaps) {
  if (!group || gaps->gaps.empty()) return;
  gaps->gaps[0] = group->default_gap;
  const int n = static_cast<int>(gaps->gaps.size()) - 1;
  if (group->layer_gaps)
    for (int i = 1; i <= n; ++i) gaps->gaps[i] = group->layer_gaps[i];
}

int dp_count_pair_ends(const net_typ* net) {
  int n = 0;
  if (net)
    for (const term_typ* t = net->first_term; t; t = t->pterm) n += term_is_pin_like(t);
  return n;
}

namespace {

// The planning changes every member's connections at once: inside a
// command that records its breakups, each member's change goes on the
// record as its own breakup would.
void with_members_recorded(dp_group_typ* group, int i, const std::function<void()>& body) {
  if (i >= group->member_count) {
    body();
    return;
  }
  net_typ* net = group->members[i];
  if (!net || !breakup_goes_on_record(net)) {
    with_members_recorded(group, i + 1, body);
    return;
  }
  break_up_net_recorded(net, [&](net_typ*) { with_members_recorded(group, i + 1, body); });
}

}  // namespace

namespace {

// What every planning ends with: the members' links, connection records
// and lengths brought up to date, and each member marked broken up.
void finish_members(dp_group_typ* group, int connections) {
  for (int i = 0; i < group->member_count; ++i)
    if (group->members[i]) group->members[i]->rebuildTermLinks();
  dp_reset_polarity_array(group, connections);
  for (int i = 0; i < group->member_count; ++i) {
    net_typ* net = group->members[i];
    if (!net) continue;
    // A pin that no join and no nearest row took (beside a weak link, or
    // of a row left incomplete) would stay unconnected: the net's own
    // breakup joins what is left apart.
    if (const int islands = number_net_islands(net); islands > 1) fix_islands(net, islands);
    bus_link_net_terms(net);
    // The refresh numbers the islands last, but those of a power net.
    refresh_net_connections(net);
    if (net->isPower()) number_net_islands(net);
    compute_net_length(net, nullptr, false, nullptr);
    net->flags |= breakup_flags::kBrokenUp;
  }
}

}  // namespace

int dp_plan_group_connections(dp_group_typ* group, int mode, bool quiet) {
  (void)quiet;
  if (!group) return 0;
  int result = 0;
  if (mode == 1) {
    with_members_recorded(group, 0, [&] {
      for (int i = 0; i < group->member_count; ++i) result += dp_remake_pair_guide_wires(group->members[i]);
      finish_members(group, result);
    });
    return result;
  }
  cell_matrix_typ* matrix = dp_match_terminal_rows(group, pseudo_inch);
  if (!matrix) return 0;
  // A re-plan starts afresh: only the pair guides that no planning made
  // (read with the design) stay, and the wires of the others go with the
  // members' other connections.
  for (int i = 0; i < group->member_count; ++i) {
    net_typ* net = group->members[i];
    if (!net) continue;
    for (guide_typ* g = net->first_guides; g; g = g->next) {
      if (!(g->pair_word & pair_guide_marks::kPlanned)) continue;
      g->pair_word &= ~(pair_guide_marks::kPairGuide | pair_guide_marks::kPlanned);
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
        if (w->guide == g && !w->shape) w->marks &= ~wire_marks::kGuideWire;
    }
  }
  with_members_recorded(group, 0, [&] {
    for (int i = 0; i < group->member_count; ++i) {
      net_typ* net = group->members[i];
      if (!net) continue;
      net->dropUnroutedWires(true);
      dp_drop_unpaired_guides(net);
    }
    result = dp_plan_pin_groups(group, matrix);
    if (result > 0 && dp_link_leftover_terminals(group) < 0) result = 0;
    dp_set_group_rows(group, 0);
    if (result > 0) finish_members(group, result);
  });
  free_cell_matrix(matrix);
  return std::max(result, 0);
}

int dp_pair_group_breakup(net_typ* net, bool keep_same_order) {
  dp_group_typ* group = dp_net_group(net);
  // The from-tos of a wire pair keep the connections they name.
  if (!group || group->kind == kWirePairGroup) return 0;
  if (keep_same_order && dp_net_has_planned_guides(net)) {
    // The plan stands; at least the net itself counts as broken up.
    return std::max(1, dp_plan_group_connections(group, 1, true));
  }
  return dp_plan_group_connections(group, 0, true);
}

dp_group_typ* dp_make_groups(std::vector<net_typ*>& nets, const pair_gap_table& gaps, bool plan_now, bool quiet,
                             const char* name) {
  int count = 0;
  for (net_typ*& n : nets) {
    // Power nets are fed by planes, never routed side by side.
    if (n && (n->isPower() || dp_count_pair_ends(n) < 2)) n = nullptr;
    if (n) ++count;
  }
  if (count == 0 && !name) return nullptr;
  dp_group_typ* g = dp_new_group(count, name, name ? kBundleGroup : kNetPairGroup);
  bool already_grouped = false;
  int filled = 0;
  for (net_typ* n : nets) {
    if (!n) continue;
    // A net listed twice is in the new group by its first entry.
    const dp_group_typ* present = dp_net_group(n);
    if (!present && std::find(g->members, g->members + filled, n) != g->members + filled) present = g;
    if (present) {
      already_grouped = true;
      if (!quiet) {
        const net_typ* other = nullptr;
        for (int i = 0; i < present->member_count && !other; ++i)
          if (present->members[i] && present->members[i] != n) other = present->members[i];
        emit_message("pairAlrdyDone", "Net", net_name(n), other ? net_name(other) : "");
      }
      continue;
    }
    g->members[filled++] = n;
  }
  dp_group_take_gaps(g, gaps);
  bool plan_failed = false;
  if (!already_grouped) {
    dp_register_group(g);
    if (!plan_now || dp_plan_group_connections(g, 0, quiet) > 0) return g;
    plan_failed = true;
  }
  if (name && !quiet) emit_message("bundleWarning", name);
  dp_dissolve_group(g);
  if (plan_failed)
    for (net_typ* n : nets)
      if (n) breakup_net(n, 0, false);
  return nullptr;
}

void dp_reset_groups() {
  while (dp_group_typ* g = dp_first_group()) dp_dissolve_group(g);
  pair_rule_table::instance().reset();
}

dp_pair_typ* dp_make_wire_pair(guide_typ* a, guide_typ* b, const pair_gap_table& gaps) {
  guide_typ* guides[2] = {a, b};
  dp_pair_typ* pair = dp_make_pair(guides, 2);
  if (!gaps.gaps.empty() && gaps.given[0]) pair->default_gap = gaps.gaps[0];
  pair->layer_gaps = layer_array_from(gaps);
  return pair;
}

namespace {

class pair_groups_snapshot : public state_snapshot {
 public:
  pair_groups_snapshot() {
    for (const dp_group_typ* g = dp_first_group(); g; g = g->next) {
      saved_group saved{g->name != nullptr, g->name ? g->name : "", g->kind, {}, g->default_gap, {}};
      saved.members.assign(g->members, g->members + g->member_count);
      if (g->layer_gaps) saved.layer_gaps.assign(g->layer_gaps, g->layer_gaps + design_layer_count + 1);
      groups_.push_back(saved);
      if (g->kind != kWirePairGroup && g->member_count > 0 && g->members[0])
        for (guide_typ* q = g->members[0]->first_guides; q; q = q->next) save_connection(q);
    }
    rules_.reset(pair_rule_table::instance().save());
  }

  state_snapshot* capture_live() const override { return new pair_groups_snapshot; }
  const char* describe() const override { return "pairs and bundles"; }

  void restore() const override {
    while (dp_group_typ* g = dp_first_group()) dp_dissolve_group(g);
    for (const saved_group& saved : groups_) {
      dp_group_typ* g = dp_new_group(static_cast<int>(saved.members.size()), saved.named ? saved.name.c_str() : nullptr,
                                     saved.kind);
      for (size_t i = 0; i < saved.members.size(); ++i) g->members[i] = saved.members[i];
      g->default_gap = saved.default_gap;
      if (!saved.layer_gaps.empty()) {
        g->layer_gaps = new int32_t[saved.layer_gaps.size()];
        std::copy(saved.layer_gaps.begin(), saved.layer_gaps.end(), g->layer_gaps);
      }
      dp_register_group(g);
    }
    for (const saved_connection& c : connections_) restore_connection(c);
    pair_rule_table::instance().restore(*rules_);
  }

 private:
  // A paired connection of a planned group: its members' guides by their
  // ends, with their planning marks; the gaps come from the group again.
  struct saved_connection {
    struct member {
      net_typ* net;
      term_typ* from;
      term_typ* to;
      uint32_t marks;
    };
    std::vector<member> members;
    int32_t default_gap;
    std::vector<int32_t> layer_gaps;
  };
  std::vector<saved_connection> connections_;

  void save_connection(guide_typ* q) {
    if (!q->pair) return;
    saved_connection c{{}, q->pair->default_gap, {}};
    if (q->pair->layer_gaps)
      c.layer_gaps.assign(q->pair->layer_gaps, q->pair->layer_gaps + design_layer_count + 1);
    dp_pair_wire_iter it;
    for (guide_typ* m = dp_first_pair_wire(q, &it); m; m = dp_next_pair_wire(&it))
      c.members.push_back({guide_net(m), m->from, m->to, m->pair_word});
    connections_.push_back(std::move(c));
  }

  static void restore_connection(const saved_connection& c) {
    std::vector<guide_typ*> guides;
    for (const auto& m : c.members) {
      guide_typ* g = find_guide(m.net, m.from, m.to);
      if (!g) return;  // the connection is gone with what undo took back
      guides.push_back(g);
    }
    for (size_t i = 0; i < guides.size(); ++i) guides[i]->pair_word = c.members[i].marks;
    dp_pair_typ* pair = dp_make_pair(guides.data(), static_cast<int>(guides.size()));
    pair->default_gap = c.default_gap;
    if (!c.layer_gaps.empty()) {
      pair->layer_gaps = new int32_t[c.layer_gaps.size()];
      std::copy(c.layer_gaps.begin(), c.layer_gaps.end(), pair->layer_gaps);
    }
  }

  struct saved_group {
    bool named;
    std::string name;
    int kind;
    std::vector<net_typ*> members;
    int32_t default_gap;
    std::vector<int32_t> layer_gaps;
  };
  std::vector<saved_group> groups_;
  std::unique_ptr<pair_rule_table::saved_rules> rules_;
};

}  // namespace

state_snapshot* capture_pair_groups() { return new pair_groups_snapshot; }
