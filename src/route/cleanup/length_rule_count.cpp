/*
 * Counts rule violations by passing each owner to the check callbacks of the rule methods. A
 * method takes part only if it has a name, provides the callback for that kind of owner, and the
 * owner carries a matching rule. count_length_rule_violations drives the full pass: it clears old
 * marks, resets the visit notes, then goes through classes, nets, group sets, groups and from-tos.
 * The single-owner functions can also be called alone, with a report stream, but they do not reset
 * marks or touch the global total.
 */
#include "route/cleanup/length_rule_count.h"

#include "database/guide.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/net_wiring.h"
#include "database/rule_holders.h"
#include "database/wire.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/method_rules.h"
#include "undo/undo.h"

int length_rule_violation_total = 0;

namespace {

// The wires the checks mark, and the estimates flag passed on to them.
constexpr int kMarkFailing = 1;

// A record with an empty name counts as no method at all, so callers need only one null test.
const method_record* method_at(int index) {
  const method_record* m = method_record_of(index);
  return m && m->name[0] ? m : nullptr;
}

// Looks for the rule on the owner's own constraint chain; the kind passed as matching must fit as
// well as the method.
bool owner_has(const void* owner, int method, int matching) {
  return find_object_rule(constraint_chain_of(owner), method, matching) != nullptr;
}

bool limit_rules_in_force() { return method_limit_rules_defined(); }
bool match_rules_in_force() { return method_match_rules_defined(); }

// Sums one check of every method that has it and whose rule the owner carries.
template <typename Owner, typename Check>
int sum_over_methods(Owner* owner, int matching, Check check) {
  // Results add up over methods: an owner with two matching rules whose checks return 2 and 3
  // yields 5. The callback itself must cope with a method that lacks the check.
  int sum = 0;
  for (int i = 0; i < kMethodCount; ++i) {
    const method_record* m = method_at(i);
    if (m && owner_has(owner, i, matching)) sum += check(*m);
  }
  return sum;
}

// Fixed and power nets are left out of net checks, from-to counting and mark resets alike, so
// these stay in step.
bool counted_net(const net_typ* net) { return net && !net->fixed() && !net->isPower(); }

}  // namespace

int check_class_match_rules(net_class_typ* cls, FILE* report, bool estimates) {
  if (!match_rules_in_force()) return 0;
  incrementalOptimizeConstraints();
  // The last method that checks the class gives the count.
  int count = 0;
  for (int i = 0; i < kMethodCount; ++i) {
    const method_record* m = method_at(i);
    if (m && m->check_class_match && owner_has(cls, i, kMatchConstraint))
      count = m->check_class_match(cls, report, 0, kMarkFailing, estimates);
  }
  return count;
}

// A negative method runs every method; otherwise only the one with that index runs. With method 2,
// every other index is skipped before its record is even looked up.
int check_net_minmax_rules(net_typ* net, FILE* report, int method, bool estimates) {
  if (!limit_rules_in_force() || !counted_net(net)) return 0;
  incrementalOptimizeConstraints();
  int sum = 0;
  for (int i = 0; i < kMethodCount; ++i) {
    if (method >= 0 && i != method) continue;
    const method_record* m = method_at(i);
    if (m && m->check_net && owner_has(net, i, kTotalConstraint))
      sum += m->check_net(net, report, 0, kMarkFailing, estimates);
  }
  return sum;
}

int check_net_fromto_match_rules(net_typ* net, FILE* report, bool estimates) {
  if (!match_rules_in_force()) return 0;
  incrementalOptimizeConstraints();
  return sum_over_methods(net, kMatchConstraint, [&](const method_record& m) {
    // A method without this check adds 0, because the callback may be null.
    return m.check_net_match ? m.check_net_match(net, report, 0, kMarkFailing, estimates) : 0;
  });
}

int check_groupset_match_rules(group_set_typ* set, FILE* report, bool estimates) {
  if (!match_rules_in_force()) return 0;
  incrementalOptimizeConstraints();
  return sum_over_methods(set, kMatchConstraint, [&](const method_record& m) {
    return m.check_grpset_match ? m.check_grpset_match(set, report, 0, kMarkFailing, estimates) : 0;
  });
}

int check_groupset_relative_rules(group_set_typ* set, FILE* report, bool estimates) {
  // Unlike the limit and match checks, the relative checks have no early exit; the rule lookup per
  // method decides alone.
  incrementalOptimizeConstraints();
  return sum_over_methods(set, kRelativeConstraint, [&](const method_record& m) {
    return m.check_grpset_relative ? m.check_grpset_relative(set, report, 0, kMarkFailing, estimates) : 0;
  });
}

int check_group_relative_rules(fromto_group_typ* group, FILE* report, bool estimates) {
  incrementalOptimizeConstraints();
  return sum_over_methods(group, kRelativeConstraint, [&](const method_record& m) {
    return m.check_group_relative ? m.check_group_relative(group, report, 0, kMarkFailing, estimates) : 0;
  });
}

int check_group_minmax_rules(fromto_group_typ* group, FILE* report, bool estimates) {
  if (!limit_rules_in_force()) return 0;
  incrementalOptimizeConstraints();
  return sum_over_methods(group, kTotalConstraint, [&](const method_record& m) {
    return m.check_group ? m.check_group(group, report, 0, kMarkFailing, estimates) : 0;
  });
}

int check_group_match_rules(fromto_group_typ* group, FILE* report, bool estimates) {
  if (!match_rules_in_force()) return 0;
  incrementalOptimizeConstraints();
  return sum_over_methods(group, kMatchConstraint, [&](const method_record& m) {
    return m.check_group_match ? m.check_group_match(group, report, 0, kMarkFailing, estimates) : 0;
  });
}

int check_fromto_minmax_rules(guide_typ* fromto, FILE* report, bool estimates) {
  if (!limit_rules_in_force()) return 0;
  incrementalOptimizeConstraints();
  return sum_over_methods(fromto, kTotalConstraint, [&](const method_record& m) {
    return m.check_fromto ? m.check_fromto(fromto, report, 0, kMarkFailing, estimates) : 0;
  });
}

// Clears both kinds of mark on each wire of the net; redraw is passed on only for the length
// marks.
void reset_net_rule_errors(net_typ* net, bool redraw) {
  if (!counted_net(net)) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    irtu_WireResetLenerr(w, redraw);
    irtu_WireResetErcerr(w);
  }
}

void reset_all_rule_errors() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) reset_net_rule_errors(n, false);
}

int count_length_rule_violations() {
  incrementalOptimizeConstraints();
  // Zeroed before the early return below, so a design without such rules does not keep the total
  // of a former count.
  length_rule_violation_total = 0;
  // Must come before the checks, since they mark failing wires anew and a wire that now passes
  // would otherwise keep its old mark.
  reset_all_rule_errors();
  if (!limit_rules_in_force() && !match_rules_in_force()) return 0;
  // Each owner's checks note which from-tos and nets they visited; a new
  // count visits them all again.
  reset_constraint_checks();
  int total = 0;
  // Counting passes no report stream and no estimates, here and in all the calls below.
  for (net_class_typ* c = first_class(); c; c = c->next) total += check_class_match_rules(c, nullptr, false);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!counted_net(n)) continue;
    total += check_net_minmax_rules(n, nullptr, -1, false);
    total += check_net_fromto_match_rules(n, nullptr, false);
  }
  for (group_set_typ* s = first_group_set(); s; s = s->next) {
    // Deleted sets, and deleted groups further down, are still linked in their lists and have to
    // be skipped.
    if (s->flags & group_set_flag_bits::kDeleted) continue;
    total += check_groupset_match_rules(s, nullptr, false);
    total += check_groupset_relative_rules(s, nullptr, false);
  }
  for (fromto_group_typ* g = first_group(); g; g = g->next) {
    if (g->flags & group_flag_bits::kDeleted) continue;
    total += check_group_minmax_rules(g, nullptr, false);
    total += check_group_match_rules(g, nullptr, false);
    total += check_group_relative_rules(g, nullptr, false);
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!counted_net(n)) continue;
    // A net keeps its from-tos in two separate lists, and both are walked.
    for (guide_typ* lists[] = {n->first_guides, n->second_guides}; guide_typ* first : lists)
      for (guide_typ* g = first; g; g = g->next) total += check_fromto_minmax_rules(g, nullptr, false);
  }
  // Stored only at the end, so the global reads 0 while the checks are running, not a partial sum.
  length_rule_violation_total = total;
  return total;
}

void install_length_rule_count_hook() { set_length_rule_counter(count_length_rule_violations); }
