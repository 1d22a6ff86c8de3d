// Loading the largest real board of the corpus, against the floor of
// reading it: the token reader's plain scan of the same bytes, with the
// design file's syntax, and nothing done with the tokens.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_designs.h"
#include "shell/load_design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "database/session/switches.h"
#include "support/design_builder.h"

namespace {

// The largest design file of the corpus, or none.
std::string largest_design() {
  namespace fs = std::filesystem;
  std::string best;
  std::uintmax_t size = 0;
  if (!fs::is_directory(designs_dir())) return best;
  for (const auto& e : fs::recursive_directory_iterator(designs_dir()))
    if (e.is_regular_file() && e.path().extension() == ".dsn" && e.file_size() > size) {
      size = e.file_size();
      best = e.path().string();
    }
  return best;
}


// The plain scan of the bytes with the design file's syntax: the floor of
// any load.
void scan_tokens(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  push_work_file(path.c_str(), f, -1, nullptr, "# ();");
  set_command_syntax(KEEP_QUOTES, '"', '#', "# ();", nullptr);
  char token[kTokenBuffer];
  int code;
  long tokens = 0;
  while (read_token(&code, token) == 0) ++tokens;
  pop_work_file();
  benchmark::DoNotOptimize(tokens);
}

// Loads the design once per iteration; the clean database between loads is
// not timed.  With warm_up, one load first: the record pools have their
// pages, as the scan has the file's bytes in the cache.
void time_loads(benchmark::State& state, const std::string& original, bool warm_up) {
  const std::string path = design_copy(original);
  startup.design_dir = std::filesystem::path(path).parent_path().string();
  auto load = [&]() {
    output_silence quiet;
    try {
      load_design(path.c_str());
    } catch (const ZORTerminationReason&) {
      state.SkipWithError("the design was refused");
      return false;
    }
    return true;
  };
  if (warm_up) {
    if (!load()) return;
    design_builder fresh{0};
  }
  for (auto _ : state) {
    if (!load()) break;
    state.PauseTiming();
    { design_builder fresh{0}; }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadLargestDesign_ours(benchmark::State& state) {
  const std::string path = largest_design();
  if (path.empty()) return state.SkipWithError("no designs folder");
  time_loads(state, path, false);
}

void BM_LoadLargestDesign_peer(benchmark::State& state) {
  const std::string path = largest_design();
  if (path.empty()) return state.SkipWithError("no designs folder");
  for (auto _ : state) scan_tokens(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// A generated board of 10,000 components of five pins each (50,000 pins),
// in nets of five pins, written once to a scratch file.
const std::string& generated_board() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string file = scratch_folder() + "/generated.dsn";
  std::ofstream out(file);
  constexpr int kComponents = 10000, kPins = 5, kColumns = 100;
  out << "(pcb generated\n (parser\n  (string_quote \")\n  (space_in_quoted_tokens on))\n"
         " (resolution mil 10) (unit mil)\n"
         " (structure (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
         "  (boundary (rect pcb 0 0 40000 40000)) (via v30) (rule (width 8) (clearance 8)))\n"
         " (placement (component IMG5\n";
  for (int i = 0; i < kComponents; ++i)
    out << "  (place C" << i + 1 << ' ' << 200 + (i % kColumns) * 390 << ' ' << 200 + (i / kColumns) * 390
        << " front 0)\n";
  out << " ))\n (library (image IMG5\n";
  for (int p = 0; p < kPins; ++p) out << "  (pin pad " << p + 1 << ' ' << -100 + p * 50 << " 0)\n";
  out << " ) (padstack pad (shape (rect TOP -10 -10 10 10)) (attach off))\n"
         " (padstack v30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off)))\n (network\n";
  for (int b = 0; b < kComponents / kPins; ++b)
    for (int p = 0; p < kPins; ++p) {
      out << "  (net N" << b << '_' << p << " (pins";
      for (int k = 0; k < kPins; ++k) out << " C" << b * kPins + k + 1 << '-' << p + 1;
      out << "))\n";
    }
  out << " ) (wiring))\n";
  if (out) path = file;
  return path;
}

void BM_LoadGeneratedBoard_ours(benchmark::State& state) {
  const std::string& path = generated_board();
  if (path.empty()) return state.SkipWithError("no scratch file");
  time_loads(state, path, true);
}

void BM_LoadGeneratedBoard_peer(benchmark::State& state) {
  const std::string& path = generated_board();
  if (path.empty()) return state.SkipWithError("no scratch file");
  for (auto _ : state) scan_tokens(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

}  // namespace

BENCHMARK(BM_LoadGeneratedBoard_ours)->Name("load_generated_board/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGeneratedBoard_peer)->Name("load_generated_board/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargestDesign_ours)->Name("load_largest_design/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargestDesign_peer)->Name("load_largest_design/peer")->Unit(benchmark::kMillisecond);
