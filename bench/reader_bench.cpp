// Loading the largest real board of the corpus, against the floor of
// reading it: the token reader's plain scan of the same bytes, with the
// design file's syntax, and nothing done with the tokens.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_designs.h"
#include "checks/load_design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/switches.h"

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


void BM_LoadLargestDesign_ours(benchmark::State& state) {
  const std::string path = largest_design();
  if (path.empty()) return state.SkipWithError("no designs folder");
  startup.design_dir = std::filesystem::path(path).parent_path().string();
  for (auto _ : state) {
    output_silence quiet;
    try {
      load_design(path.c_str());
    } catch (const ZORTerminationReason&) {
      state.SkipWithError("the design was refused");
      break;
    }
    state.PauseTiming();
    reset_net_list();
    reset_library();
    reset_layers();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadLargestDesign_peer(benchmark::State& state) {
  const std::string path = largest_design();
  if (path.empty()) return state.SkipWithError("no designs folder");
  for (auto _ : state) {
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

}  // namespace

BENCHMARK(BM_LoadLargestDesign_ours)->Name("load_largest_design/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargestDesign_peer)->Name("load_largest_design/peer")->Unit(benchmark::kMillisecond);
