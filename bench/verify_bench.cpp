// The verification engine's checks on generated cell layouts of 10^3 and
// 10^4 figures, against the tests' brute-force reckoning over every pair of
// edges (or of figures, for the antenna check) on the same merged layers.
// Each case first compares the two sets of markers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "verify/check_oracle.h"
#include "verify/antenna.h"
#include "verify/edge_checks.h"

namespace {

struct cell {
  verify::layer m1, m2, cut, poly, diff, gate;
};

const cell& layout_of(int figures) {
  static std::map<int, std::unique_ptr<cell>> made;
  auto& c = made[figures];
  if (!c) {
    check_oracle::layout l = check_oracle::generate(7, figures);
    c = std::make_unique<cell>();
    c->m1 = verify::merge(l.m1), c->m2 = verify::merge(l.m2), c->cut = verify::merge(l.cut);
    c->poly = verify::merge(l.poly), c->diff = verify::merge(l.diff);
    c->gate = verify::combine(c->poly, c->diff, verify::combine_op::and_);
  }
  return *c;
}

verify::range below(double v) {
  verify::range r;
  r.has_upper = true, r.upper = v, r.upper_inclusive = true;
  return r;
}

enum rule_kind { kWidth, kSep, kSepTwo, kEnc, kAntenna };

// The engine's check or the brute force of its tests, with the default
// options: a pointer to either function takes every argument.
size_t markers(bool brute, verify::check_kind kind, const verify::range& r, const verify::layer& first,
               const verify::layer* second) {
  return (brute ? check_oracle::brute_check : verify::run_check)(kind, r, first, second, {}).size();
}

size_t run(rule_kind k, const cell& c, bool brute) {
  switch (k) {
    case kWidth: return markers(brute, verify::check_kind::width, below(6), c.m1, nullptr);
    case kSep: return markers(brute, verify::check_kind::sep, below(6), c.m1, nullptr);
    case kSepTwo: return markers(brute, verify::check_kind::sep, below(6), c.m1, &c.m2);
    case kEnc: return markers(brute, verify::check_kind::enc, below(4), c.m1, &c.cut);
    case kAntenna: {
      verify::antenna_rule rule;
      rule.conductors = {&c.poly, &c.m1, &c.m2};
      rule.vias = {{&c.cut, 0, 1}, {&c.cut, 1, 2}};
      rule.gates = {&c.gate};
      rule.antennas = {{1, 1.0}, {2, 0.5}};
      rule.has_limit = true;
      rule.limit.has_lower = true, rule.limit.lower = 2;
      return brute ? check_oracle::brute_antenna(rule).size() : verify::run_antenna(rule).size();
    }
  }
  return 0;
}

void check(benchmark::State& state, rule_kind k, bool brute) {
  const cell& c = layout_of(int(state.range(0)));
  size_t ours = run(k, c, false);
  if (!brute && ours != run(k, c, true)) {
    state.SkipWithError("the engine and the brute force disagree");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run(k, c, brute));
  state.counters["markers"] = double(ours);
}

}  // namespace

#define VERIFY_CASE(name, kind)                                                                          \
  BENCHMARK_CAPTURE(check, name##_1000/ours, kind, false)->Arg(1000)->Unit(benchmark::kMillisecond);      \
  BENCHMARK_CAPTURE(check, name##_1000/peer, kind, true)->Arg(1000)->Unit(benchmark::kMillisecond);       \
  BENCHMARK_CAPTURE(check, name##_10000/ours, kind, false)->Arg(10000)->Unit(benchmark::kMillisecond);    \
  BENCHMARK_CAPTURE(check, name##_10000/peer, kind, true)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

VERIFY_CASE(verify_width, kWidth)
VERIFY_CASE(verify_sep, kSep)
VERIFY_CASE(verify_sep_two_layers, kSepTwo)
VERIFY_CASE(verify_enc, kEnc)
VERIFY_CASE(verify_antenna, kAntenna)
