// The two rule questions the router asks most: the clearance between the
// wire being routed and another object, and the current rule of a wire on
// every layer.  Boards of 2, 16 and 64 layers, each layer with a rule of
// its own, two classes with rules and a class-pair clearance between them;
// against a plain table lookup of the same values.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_designs.h"
#include "shell/load_design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/termination.h"
#include "database/session/switches.h"
#include "support/design_builder.h"

namespace {

// A board of that many layers written to a scratch file; its path.
std::string layered_board(int layers) {
  const std::string file = scratch_folder() + "/layers" + std::to_string(layers) + ".dsn";
  std::ofstream out(file);
  out << "(pcb layered\n (resolution mil 10) (unit mil)\n (structure\n";
  for (int i = 1; i <= layers; ++i)
    out << "  (layer L" << i << " (type signal) (rule (width " << 6 + i % 5 << ") (clearance " << 5 + i % 7 << ")))\n";
  out << "  (boundary (rect pcb 0 0 4000 4000)) (via v) (rule (width 8) (clearance 8)))\n"
         " (placement (component D (place U1 100 100 front 0) (place U2 1100 100 front 0)))\n"
         " (library (padstack p (shape (circle signal 20)) (attach off))"
         " (padstack v (shape (circle signal 30)) (attach off))"
         " (image D (pin p 1 0 0) (pin p 2 500 0)))\n"
         " (network (net A (pins U1-1 U2-1)) (net B (pins U1-2 U2-2))\n"
         "  (class FAST A (rule (width 12) (clearance 10)))\n"
         "  (class SLOW B (rule (width 9)))\n"
         "  (class_class (classes FAST SLOW) (rule (clearance 21))))\n"
         " (wiring))\n";
  return out ? file : "";
}

struct loaded_board {
  wire_typ* wire = nullptr;   // the connection of net A
  shape_typ* other = nullptr; // a pin shape of net B
  int layers = 0;
};

// The board of that many layers, loaded when another one was loaded last
// (one design is in memory at a time).
loaded_board& board_of(int layers) {
  static int current = -1;
  static loaded_board b;
  if (current == layers) return b;
  current = layers;
  b = loaded_board();
  { design_builder fresh{0}; }
  const std::string original = layered_board(layers);
  if (!original.empty()) {
    const std::string path = design_copy(original);
    startup.design_dir = std::filesystem::path(path).parent_path().string();
    output_silence quiet;
    try {
      load_design(path.c_str());
      cache_rule_info();
    } catch (const ZORTerminationReason&) {
      return b;
    }
  }
  if (net_typ* a = find_net("A"))
    for (guide_typ* g = a->first_guides; g && !b.wire; g = g->next)
      if (g->path && g->path->item) b.wire = static_cast<wire_typ*>(g->path->item);
  if (net_typ* n = find_net("B"))
    for (term_typ* t = n->first_term; t && !b.other; t = t->pterm) b.other = t->shape;
  b.layers = design_layer_count;
  return b;
}

void BM_ClearanceBetweenObjects_ours(benchmark::State& state) {
  loaded_board& b = board_of(static_cast<int>(state.range(0)));
  if (!b.wire || !b.other) return state.SkipWithError("the board did not load");
  {
    output_silence quiet;
    set_rules_for_wire(b.wire);
  }
  // Asked a layer at a time, as the router's and the checker's callers ask
  // it today.
  int64_t sum = 0;
  for (auto _ : state)
    for (int layer = 1; layer <= b.layers; ++layer) sum += clearance_for_shapes(b.other, layer, RULE_WIRE, RULE_PIN);
  benchmark::DoNotOptimize(sum);
  state.counters["lookups"] = benchmark::Counter(static_cast<double>(state.iterations()) * b.layers,
                                                 benchmark::Counter::kIsRate);
}

void BM_ClearanceBetweenObjects_peer(benchmark::State& state) {
  loaded_board& b = board_of(static_cast<int>(state.range(0)));
  if (!b.wire || !b.other) return state.SkipWithError("the board did not load");
  std::vector<int32_t> table(static_cast<size_t>(b.layers) + 1);
  {
    output_silence quiet;
    set_rules_for_wire(b.wire);
    for (int layer = 1; layer <= b.layers; ++layer)
      table[static_cast<size_t>(layer)] = clearance_for_shapes(b.other, layer, RULE_WIRE, RULE_PIN);
  }
  int64_t sum = 0;
  for (auto _ : state) {
    for (int layer = 1; layer <= b.layers; ++layer) sum += table[static_cast<size_t>(layer)];
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sum);
  state.counters["lookups"] = benchmark::Counter(static_cast<double>(state.iterations()) * b.layers,
                                                 benchmark::Counter::kIsRate);
}

// The wire's rules made current on every layer, then its width read there
// as the router and the checker read it.
void BM_CurrentRuleOfWire_ours(benchmark::State& state) {
  loaded_board& b = board_of(static_cast<int>(state.range(0)));
  if (!b.wire) return state.SkipWithError("the board did not load");
  int64_t sum = 0;
  output_silence quiet;
  for (auto _ : state) {
    set_rules_for_wire(b.wire);
    const rule_typ* const* rules = current_layer_rule_table();
    for (int layer = 1; layer <= b.layers; ++layer) sum += rules[layer]->width;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["lookups"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CurrentRuleOfWire_peer(benchmark::State& state) {
  loaded_board& b = board_of(static_cast<int>(state.range(0)));
  if (!b.wire) return state.SkipWithError("the board did not load");
  std::vector<int32_t> widths(static_cast<size_t>(b.layers) + 1);
  {
    output_silence quiet;
    set_rules_for_wire(b.wire);
    for (int layer = 1; layer <= b.layers; ++layer)
      widths[static_cast<size_t>(layer)] = layer_current_rule(layer_record(layer))->width;
  }
  int64_t sum = 0;
  for (auto _ : state) {
    for (int layer = 1; layer <= b.layers; ++layer) sum += widths[static_cast<size_t>(layer)];
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sum);
  state.counters["lookups"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ClearanceBetweenObjects_ours)->Name("clearance_between_objects/ours")->Arg(2)->Arg(16)->Arg(64);
BENCHMARK(BM_ClearanceBetweenObjects_peer)->Name("clearance_between_objects/peer")->Arg(2)->Arg(16)->Arg(64);
BENCHMARK(BM_CurrentRuleOfWire_ours)->Name("current_rule_of_wire/ours")->Arg(2)->Arg(16)->Arg(64);
BENCHMARK(BM_CurrentRuleOfWire_peer)->Name("current_rule_of_wire/peer")->Arg(2)->Arg(16)->Arg(64);
