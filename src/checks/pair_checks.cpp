#include "checks/pair_checks.h"

#include <cstring>
#include <vector>

#include "checks/check_types.h"
#include "checks/pair_phase.h"
#include "checks/pair_rule_table.h"
#include "checks/pair_reports.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_measure.h"
#include "database/path_list.h"
#include "database/rule_holders.h"
#include "database/wire.h"
#include "database/routing/pair_rule_values.h"
#include "database/pair_hugging.h"

namespace {

constexpr int kMaxUncoupled = 9;
constexpr int kGatherIgnored = 8;

int phase_total = 0;

bool measuring() { return measure_state::existing() != nullptr; }

wire_typ* first_path_wire(guide_typ* g) {
  link_typ* l = get_path_list(g);
  return l ? static_cast<wire_typ*>(l->item) : nullptr;
}

bool has_measured_segments(wire_typ* w) {
  coupling_record* r = own_coupling_record(w);
  return r && !r->matches.empty();
}

pair_coupling_fn pair_coupling_hook = nullptr;

void compute_coupling(term_typ* first, term_typ* second) {
  measure_state* state = measure_state::existing();
  if (pair_coupling_hook && state) pair_coupling_hook(*state, first, second, 0);
}

// The measured segments of the paired wires from first to second, checked
// for phase at the level; nothing when the walk stops early.
int walk_and_check_phase(FILE* file, term_typ* first, term_typ* second, int level) {
  link_typ* wires = find_oriented_wire(first, second);
  std::vector<coupling_record*> records;
  wire_typ* last = nullptr;
  bool reached = wires != nullptr;
  for (link_typ* l = wires; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!dp_conn_paired(w) || !has_measured_segments(w)) {
      reached = false;
      break;
    }
    records.push_back(own_coupling_record(w));
    last = w;
  }
  const int count = reached && last ? check_path_phase(file, last, records, level) : 0;
  free_links(wires);
  return count;
}

// The level an uncoupled-length line names: that of the gather-length rule
// the length was judged under, and without one the level the maximum came
// from, so that the line always tells which rule to change (a level found
// nowhere would print as "???").  A from-to maximum of a pair group gives
// the group level, whose own lines report it.
int uncoupled_line_level(int gather_level, int maximum_level) {
  return gather_level != -1 ? gather_level : maximum_level;
}

void mark_guide_pair_wires(guide_typ* g) {
  for (link_typ* l = get_path_list(g); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && dp_conn_paired(w)) w->uncoupled_mark = 1;
}

}  // namespace

void set_pair_coupling_hook(pair_coupling_fn fn) { pair_coupling_hook = fn; }

void reset_net_pair_data(net_typ* net) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) {
    if (coupling_record* r = own_coupling_record(w)) r->matches.clear();
    if (stretch_list* s = wire_stretch_list(w)) s->points.clear();
    w->phase_mark = 0;
    w->uncoupled_mark = 0;
  }
}

void prepare_net_pairs(net_typ* net) {
  if (!net || std::strcmp(net_name(net), "dummy_diffpair_net") == 0 || !measuring()) return;
  link_typ* pins = pair_pin_pairs(net);
  for (link_typ* l = pins; l && l->next; l = l->next->next)
    compute_coupling(static_cast<term_typ*>(l->item), static_cast<term_typ*>(l->next->item));
  free_links(pins);
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    wire_typ* w = first_path_wire(g);
    if (!w || !dp_conn_paired(w)) continue;
    if (coupling_record* r = coupling_record_of(w); r && !r->matches.empty()) continue;
    term_typ *first = nullptr, *second = nullptr;
    order_pin_pair(g->from, g->to, &first, &second);
    if (first && second) compute_coupling(first, second);
  }
}

namespace {

int32_t uncoupled_length_of(guide_typ* guide, bool clear_marks) {
  if (!measuring() || !guide) return 0;
  int32_t sum = 0;
  for (link_typ* l = get_path_list(guide); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !dp_conn_paired(w)) continue;
    if (!find_hug_pair_wire(w)) return 0;
    if (clear_marks) {
      w->phase_mark = 0;
      w->uncoupled_mark = 0;
    }
    if (check_type_on(check_bit::kDiffpair)) sum = static_cast<int32_t>(sum + measure_uncoupled_length(w));
  }
  return sum;
}

}  // namespace

int32_t fromto_uncoupled_length(guide_typ* guide) { return uncoupled_length_of(guide, true); }

int32_t measured_uncoupled_length(guide_typ* guide) { return uncoupled_length_of(guide, false); }

int check_fromto_uncoupled(FILE* file, guide_typ* guide, int32_t total) {
  wire_typ* subject = nullptr;
  for (link_typ* l = get_path_list(guide); l && !subject; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && !(w->kind & wire_flags::kStub) && dp_conn_paired(w)) subject = w;
  if (!subject) return 0;
  int maximum_level = -1, gather_level = -1;
  const int32_t maximum = dp_wire_rule_lookup(subject, kMaxUncoupled, &maximum_level);
  const int32_t gather = dp_wire_rule_lookup(subject, kGatherIgnored, &gather_level);
  const int level = uncoupled_line_level(gather_level, maximum_level);
  // Where the pair leaves its pins the two wires must part: with the
  // gather length ignored, those end stretches do not count as uncoupled.
  int32_t actual = total;
  if (gather == 0) {
    if (!measuring()) return 0;
    actual = static_cast<int32_t>(total - pin_pair_uncoupled_ends(guide->from, guide->to));
  }
  if (maximum == -1 || maximum >= actual) return 0;
  mark_guide_pair_wires(guide);
  if (file && level != kLevelGroup) print_fromto_uncoupled_violation(file, guide, level, actual, maximum);
  return 1;
}

int check_net_uncoupled(FILE* file, net_typ* net, int32_t total) {
  int maximum_level = -1, gather_level = -1;
  int32_t maximum = dp_net_rule_lookup(net, kMaxUncoupled, &maximum_level);
  // The design default is the pcb rule.
  if (maximum == -1 && (maximum = dp_default_rule_lookup(kMaxUncoupled)) != -1) maximum_level = kLevelPcb;
  int32_t gather = dp_net_rule_lookup(net, kGatherIgnored, &gather_level);
  const int level = uncoupled_line_level(gather_level, maximum_level);
  if (gather == -1) gather = dp_default_rule_lookup(kGatherIgnored);
  int32_t actual = total;
  if (gather == 0) {
    if (!measuring()) return 0;
    actual = static_cast<int32_t>(total - net_uncoupled_ends(net));
  }
  if (maximum == -1 || maximum >= actual) return 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (dp_conn_paired(w)) w->uncoupled_mark = 1;
  if (file) print_net_uncoupled_violation(file, net, level, actual, maximum);
  return 1;
}

int check_net_pairs(FILE* file, net_typ* net) {
  int result = 0;
  int32_t net_total = 0;
  for (guide_typ* g = net ? net->first_guides : nullptr; g; g = g->next) {
    const int32_t a = fromto_uncoupled_length(g);
    if (a != 0) result += check_fromto_uncoupled(file, g, a);
    net_total += a;
  }
  if (net_total != 0) result += check_net_uncoupled(file, net, net_total);
  return result;
}

uncoupled_limit_group limit_group_of(const dp_group_typ* group) {
  uncoupled_limit_group out;
  if (!group) return out;
  out.name = group->name;
  for (int i = 0; i < group->member_count; ++i)
    for (guide_typ* g = group->members[i] ? group->members[i]->first_guides : nullptr; g; g = g->next)
      out.fromtos.push_back(g);
  return out;
}

uncoupled_limit_group limit_group_of(const fromto_group_typ* group) {
  uncoupled_limit_group out;
  if (!group) return out;
  out.name = group->name;
  for (const link_typ* l = group->members; l; l = l->next)
    if (const auto* m = static_cast<const group_member_typ*>(l->item); m && m->fromto) out.fromtos.push_back(m->fromto);
  return out;
}

namespace {

// The groups a group pair rule names, each with its rule: the named pair
// groups, then the groups of from-tos (the ones a "rule group" command or a
// design's group rule usually means: the rule table gives their from-tos
// the group's values).  An unnamed group (a plain pair) has no group rule.
struct ruled_group {
  uncoupled_limit_group group;
  const pair_rule* rule = nullptr;
};

std::vector<ruled_group> ruled_groups() {
  std::vector<ruled_group> out;
  for (const dp_group_typ* g = dp_first_group(); g; g = g->next)
    if (g->name && *g->name)
      if (const pair_rule* r = dp_find_group_rule(g->name)) out.push_back({limit_group_of(g), r});
  for (const fromto_group_typ* g = first_fromto_group(); g; g = g->next)
    if (g->name && *g->name && !(g->flags & group_flag_bits::kDeleted))
      if (const pair_rule* r = dp_find_group_rule(g->name)) out.push_back({limit_group_of(g), r});
  return out;
}

}  // namespace

int check_group_total(FILE* file, const uncoupled_limit_group& group, int32_t maximum, int32_t total) {
  if (maximum == -1 || maximum >= total) return 0;
  if (file) print_group_total_uncoupled_violation(file, group, total, maximum);
  for (guide_typ* g : group.fromtos) mark_guide_pair_wires(g);
  return 1;
}

int check_group_uncoupled(FILE* file) {
  int count = 0;
  const std::vector<ruled_group> groups = ruled_groups();
  // The groups judged on their total first, then those judged member by
  // member; a group of neither kind is not judged.  The members are
  // measured without clearing their marks: a member over its from-to's or
  // its net's limit stays marked whatever its group's verdict.
  for (const ruled_group& g : groups) {
    if (g.rule->get(pair_param::kGroupLevel) != 1) continue;
    int32_t total = 0;
    for (guide_typ* q : g.group.fromtos) total = static_cast<int32_t>(total + measured_uncoupled_length(q));
    if (total != 0) count += check_group_total(file, g.group, g.rule->get(pair_param::kMaxUncoupled), total);
  }
  for (const ruled_group& g : groups) {
    if (g.rule->get(pair_param::kGroupLevel) != 0) continue;
    const int32_t maximum = g.rule->get(pair_param::kMaxUncoupled);
    for (guide_typ* q : g.group.fromtos) {
      const int32_t length = measured_uncoupled_length(q);
      if (maximum == -1 || length <= maximum) continue;
      if (file) print_group_individual_uncoupled_violation(file, g.group, length, maximum);
      ++count;
      break;
    }
  }
  return count;
}

int check_net_phase(FILE* file, net_typ* net) {
  if (!net || !dp_net_paired(net) || !measuring()) return 0;
  int count = 0;
  link_typ* pins = pair_pin_pairs(net);
  for (link_typ* l = pins; l && l->next; l = l->next->next)
    count += walk_and_check_phase(file, static_cast<term_typ*>(l->item), static_cast<term_typ*>(l->next->item),
                                  kLevelNet);
  free_links(pins);
  phase_total += count;
  return count;
}

int check_fromto_phase(FILE* file, net_typ* net) {
  if (!net || !measuring()) return 0;
  int count = 0;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    wire_typ* w = first_path_wire(g);
    if (!w || !dp_conn_paired(w)) continue;
    term_typ *first = nullptr, *second = nullptr;
    order_pin_pair(g->from, g->to, &first, &second);
    if (first && second) count += walk_and_check_phase(file, first, second, kLevelFromto);
  }
  phase_total += count;
  return count;
}

void mark_phase_wires() {
  if (!measuring()) return;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!dp_conn_paired(w) || !has_measured_segments(w)) continue;
      w->phase_mark = 0;
      const auto& m = own_coupling_record(w)->matches;
      for (size_t k = 0; k + 1 < m.size(); k += 2)
        if (m[k].code == MATCH_PHASE_VIOLATION && m[k + 1].code == MATCH_PHASE_VIOLATION) {
          w->phase_mark = 1;
          break;
        }
    }
}

namespace {

// Only a net that a pair or bundle holds can have paired wires.  The others
// are passed over rather than measured to nothing: walking a connection's
// path rebuilds it when it is stale, and the order the router takes its
// connections in would then follow from the check.
bool may_have_paired_wires(const net_typ* n) { return dp_net_group(n) != nullptr; }

}  // namespace

int uncoupled_length_pass() {
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (may_have_paired_wires(n)) count += check_net_pairs(nullptr, n);
  return count + check_group_uncoupled(nullptr);
}

int phase_pass() {
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) count += check_net_phase(nullptr, n);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (may_have_paired_wires(n)) count += check_fromto_phase(nullptr, n);
  mark_phase_wires();
  return count;
}

int phase_violation_total() { return phase_total; }

int post_check_net_pass() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) reset_net_pair_data(n);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (dp_net_paired(n)) prepare_net_pairs(n);
  phase_total = 0;
  return uncoupled_length_pass() + phase_pass();
}
