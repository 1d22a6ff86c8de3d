// Writing the wiring of the largest routed board of the corpus as a wires
// file, against the floor of writing it: the same bytes with one fwrite.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_designs.h"
#include "shell/load_design.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "runtime/termination.h"
#include "database/session/switches.h"

namespace {

namespace fs = std::filesystem;

// The largest routed board (one with wiring), or none.
std::string largest_routed_design() {
  std::string best;
  std::uintmax_t size = 0;
  // The recursive iterator throws on a missing folder, so that case returns the empty path first.
  if (!fs::is_directory(designs_dir())) return best;
  for (const auto& e : fs::recursive_directory_iterator(designs_dir())) {
    // Comparing with <= keeps the first of equally large files and, as size starts at 0, passes
    // over empty ones.
    if (!e.is_regular_file() || e.path().filename() != "reference-routed.dsn" || e.file_size() <= size) continue;
    size = e.file_size();
    best = e.path().string();
  }
  return best;
}


// The routed board, loaded once for both cases; the scratch file's path.
struct routed_board {
  // Means that loading was tried, not that it worked. An empty bytes is the sign of failure that
  // both cases test.
  bool loaded = false;
  std::string target;
  std::string bytes;
};

routed_board& board() {
  static routed_board b;
  if (b.loaded) return b;
  // Set before the work, so a board that failed to load is not tried again by the second case.
  b.loaded = true;
  const std::string path = largest_routed_design();
  if (path.empty()) return b;
  startup.design_dir = fs::path(path).parent_path().string();
  {
    output_silence quiet;
    try {
      // A termination raised while loading ends here with bytes still empty, so the cases are
      // skipped and the benchmark program goes on.
      load_design(path.c_str());
    } catch (const ZORTerminationReason&) {
      return b;
    }
  }
  b.target = scratch_folder() + "/routed.w";
  {
    output_silence quiet;
    write_wiring_file(b.target.c_str(), write_flags::kVirtualPins);
  }
  std::ifstream in(b.target);
  std::stringstream s;
  // Reading the file back gives the peer its exact data and both cases the same byte count for
  // throughput.
  s << in.rdbuf();
  b.bytes = s.str();
  return b;
}

void BM_WriteWires_ours(benchmark::State& state) {
  routed_board& b = board();
  if (b.bytes.empty()) return state.SkipWithError("no routed board");
  for (auto _ : state) {
    output_silence quiet;
    if (write_wiring_file(b.target.c_str(), write_flags::kVirtualPins) != 0) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("the write failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.bytes.size()));
}

void BM_WriteWires_peer(benchmark::State& state) {
  routed_board& b = board();
  if (b.bytes.empty()) return state.SkipWithError("no routed board");
  for (auto _ : state) {
    // Mode "w" truncates, so each iteration writes the whole file afresh.
    FILE* f = std::fopen(b.target.c_str(), "w");
    std::fwrite(b.bytes.data(), 1, b.bytes.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.bytes.size()));
  // The scratch file is removed after the loop, outside the timing.
  fs::remove(b.target);
}

}  // namespace

BENCHMARK(BM_WriteWires_ours)->Name("write_wires_largest_routed/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWires_peer)->Name("write_wires_largest_routed/peer")->Unit(benchmark::kMillisecond);
