// Keeping the length constraints of a design current after one wire
// changes: the per-wire refresh against re-collecting every constraint of
// the design.  5,000 nets, each with a length limit and one routed wire,
// in one class whose nets must match each other.
#include <benchmark/benchmark.h>

#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "support/design_builder.h"

namespace {

constexpr int kNets = 5000;

// Each net gets its own length rule besides the matching rule on the class, so a change to one
// wire touches both kinds of limit.
struct constrained_design {
  design_builder builder{2};
  std::vector<wire_typ*> wires;

  constrained_design() {
    register_methods();
    reset_method_rule_marks();
    net_class_typ* cls = make_class("BUS");
    cls->rule = clone_rule(nullptr);
    method_limits match;
    match.max = 50;
    hs_rule_store(cls->rule, METHOD_LENGTH, SLOT_MATCH_NET, match, 3);
    for (int i = 0; i < kNets; ++i) {
      net_typ* n = builder.net(("N" + std::to_string(i)).c_str());
      const int32_t y = 10 * i;
      term_typ* a = design_builder::point(n, PIN, 0, y);
      term_typ* b = design_builder::point(n, PIN, 1000, y);
      // The bend lies 5 off the straight line, so the path is about 1000.05 long, inside the 900
      // to 1200 set below. All wires have the same form and so match within 50.
      wire_typ* w = builder.wire(n, a, b, 1, 4, {{0, y}, {500, y + 5}, {1000, y}});
      // Guide and wire are linked in both directions: the wire is on the guide's path, and the
      // wire points back to the guide.
      guide_typ* g = add_guide(n, a, b);
      g->flags |= guide_flags::kFromTo;
      push_link(&g->path, w);
      w->guide = g;
      n->own_rule = clone_rule(nullptr);
      method_limits l;
      l.max = 1200, l.min = 900;
      hs_rule_store(n->own_rule, METHOD_LENGTH, SLOT_NET, l, 3);
      add_net_to_class(cls, n);
      wires.push_back(w);
    }
    length_control(false);
  }
  // The body runs before the members are destroyed, so the constraint model is reset while the
  // builder still exists.
  ~constrained_design() {
    reset_constraint_model();
    reset_method_rule_marks();
  }
};

constrained_design& design() {
  // Built at the first call, ahead of the timed loop, and shared by both benchmarks.
  static constrained_design d;
  return d;
}

void BM_ConstraintRefresh_ours(benchmark::State& state) {
  constrained_design& d = design();
  size_t i = 0;
  for (auto _ : state) {
    // Goes through the wires in turn and wraps from 4999 to 0.
    update_wire_constraints(d.wires[i++ % d.wires.size()]);
    benchmark::DoNotOptimize(first_constraint());
  }
}

void BM_ConstraintRefresh_peer(benchmark::State& state) {
  // Called for its effect: it builds the design if this benchmark runs alone.
  constrained_design& d = design();
  for (auto _ : state) {
    rebuildAllConstraints(true);
    benchmark::DoNotOptimize(first_constraint());
  }
  (void)d;
}

BENCHMARK(BM_ConstraintRefresh_ours)->Name("constraint_refresh/ours");
BENCHMARK(BM_ConstraintRefresh_peer)->Name("constraint_refresh/peer");

}  // namespace
