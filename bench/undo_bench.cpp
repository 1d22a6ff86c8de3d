// Undo recording over 10,000 commands: each moves a via and toggles the
// selection of a net; then every command is undone.  The peer keeps the same
// edits in a plain vector of old values.  Counters: records per second and
// the bytes of the undo buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

namespace {

constexpr int kCommands = 10000;

void BM_UndoOurs(benchmark::State& state) {
  init_undo_record_types();
  net_typ* net = get_net("BENCH");
  term_typ* via = irtu_create_terminal(net, 0, 0, 1, 2, nullptr, nullptr, 0, 0, false, 0);
  double records = 0, bytes = 0;
  for (auto _ : state) {
    clear_undo_history();
    for (int i = 0; i < kCommands; ++i) {
      begin_undoable_command(nullptr);
      irtu_MoveTerm(via, 10, 5);
      (net->flags & net_flags::kSelected) ? irtu_UnselectNet(net) : irtu_SelectNet(net);
      finish_undoable_command();
    }
    records += undo_stack_record_count();
    bytes = undo_stack_capacity();
    while (undo_last_command() == 0) {
    }
    benchmark::DoNotOptimize(via->x);
  }
  state.counters["records_per_s"] = benchmark::Counter(records * 2, benchmark::Counter::kIsRate);
  state.counters["buffer_bytes"] = bytes;
  clear_undo_history();
}
BENCHMARK(BM_UndoOurs)->Name("undo/10000_commands/ours")->Unit(benchmark::kMillisecond)->Iterations(5);

struct plain_record {
  term_typ* term;
  net_typ* net;
  int32_t dx, dy;
  uint32_t old_flags;
};

void BM_UndoPeer(benchmark::State& state) {
  net_typ* net = get_net("BENCH_PEER");
  term_typ* via = make_terminal(VIA);
  double records = 0;
  for (auto _ : state) {
    std::vector<plain_record> log;
    for (int i = 0; i < kCommands; ++i) {
      log.push_back({via, net, 10, 5, net->flags});
      via->x += 10, via->y += 5;
      net->flags ^= net_flags::kSelected;
    }
    records += static_cast<double>(log.size()) * 2;
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      it->term->x -= it->dx, it->term->y -= it->dy;
      it->net->flags = it->old_flags;
    }
    benchmark::DoNotOptimize(via->x);
  }
  state.counters["records_per_s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
  via->destroy();
}
BENCHMARK(BM_UndoPeer)->Name("undo/10000_commands/peer")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
