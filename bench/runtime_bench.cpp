// Typed pools against plain new/delete, and the FastHash pointer table
// against std::unordered_set.
#include <benchmark/benchmark.h>

#include "bench_designs.h"

#include <unordered_set>
#include <vector>

#include "runtime/fasthash.h"
#include "runtime/pool.h"
#include "runtime/ptrset.h"

namespace {

// Each measurement comes as an ours/peer pair that does the same work at the same size, so the two
// rows can be compared directly. The pool and set pairs work on in-memory records; the last pair
// streams the largest .dsn file found under the designs folder, once per iteration. Buffers,
// pools, sets and key lists are made before the timed loop, so only the repeated operations are
// measured.
constexpr int kRecords = 1000000;

struct small_record {
  small_record* next;
  void* item;
  int value;
};

// All the records are live together before the first is freed, and they go back in the order they
// were taken, not in reverse. The pool outlives the iterations, so later rounds run on a pool that
// has already been used.
void PoolAllocFree_ours(benchmark::State& state) {
  typed_pool pool("bench_record", sizeof(small_record), 4096);
  std::vector<void*> objects(kRecords);
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) objects[static_cast<size_t>(i)] = pool.alloc();
    for (int i = 0; i < kRecords; ++i) pool.free(objects[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(objects.data());
  }
  // One item is an allocation together with its free.
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(PoolAllocFree_ours)->Name("pool_alloc_free_1M/ours")->Unit(benchmark::kMillisecond);

void PoolAllocFree_peer(benchmark::State& state) {
  std::vector<small_record*> objects(kRecords);
  for (auto _ : state) {
    // The parentheses value-initialise the record, so zeroing its three fields is part of the
    // peer's time.
    for (int i = 0; i < kRecords; ++i) objects[static_cast<size_t>(i)] = new small_record();
    for (int i = 0; i < kRecords; ++i) delete objects[static_cast<size_t>(i)];
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(PoolAllocFree_peer)->Name("pool_alloc_free_1M/peer")->Unit(benchmark::kMillisecond);

// Returns n distinct addresses in scattered order. The stride 7919 is odd and so shares no factor
// with 2^20: no slot repeats before 2^20 keys. For example, i = 132 gives slot 1045308, and i =
// 133 gives 1053227, which wraps to 4651. The product is computed in int, so n must stay at or
// below 271182.
std::vector<void*> keys(int n) {
  std::vector<void*> k(static_cast<size_t>(n));
  // Static, so the returned pointers stay valid after the call and every caller draws on the same
  // addresses.
  static std::vector<small_record> backing(1 << 20);
  for (int i = 0; i < n; ++i) k[static_cast<size_t>(i)] = &backing[static_cast<size_t>(i * 7919 % (1 << 20))];
  return k;
}

constexpr int kKeys = 20000;

void FastHashInsertLookupClear_ours(benchmark::State& state) {
  auto k = keys(kKeys);
  ptrset set;
  for (auto _ : state) {
    for (void* p : k) set.insert(p);
    int found = 0;
    for (void* p : k) found += set.contains(p);
    benchmark::DoNotOptimize(found);
    // The clear is timed too, and it makes the next round insert into an empty set instead of
    // meeting duplicates.
    set.clear();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(FastHashInsertLookupClear_ours)->Name("fasthash_insert_lookup_clear_20k/ours");

void FastHashInsertLookupClear_peer(benchmark::State& state) {
  auto k = keys(kKeys);
  std::unordered_set<void*> set;
  for (auto _ : state) {
    for (void* p : k) set.insert(p);
    int found = 0;
    for (void* p : k) found += static_cast<int>(set.count(p));
    benchmark::DoNotOptimize(found);
    set.clear();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(FastHashInsertLookupClear_peer)->Name("fasthash_insert_lookup_clear_20k/peer");

// The walks that start over many times a second: a few keys, then a clear.
void FastHashSmallClear_ours(benchmark::State& state) {
  auto k = keys(16);
  ptrset set;
  for (auto _ : state) {
    for (void* p : k) set.insert(p);
    set.clear();
  }
}
BENCHMARK(FastHashSmallClear_ours)->Name("fasthash_16_then_clear/ours");

void FastHashSmallClear_peer(benchmark::State& state) {
  auto k = keys(16);
  std::unordered_set<void*> set;
  // Room for 4093 elements is made before timing, so sixteen inserts never cause a rehash.
  set.reserve(4093);
  for (auto _ : state) {
    for (void* p : k) set.insert(p);
    set.clear();
  }
}
BENCHMARK(FastHashSmallClear_peer)->Name("fasthash_16_then_clear/peer");

}  // namespace

// ---------------------------------------------------------------------------
// Data-file tokens of the largest real design against a plain read of the
// same bytes.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

// Gives an empty string when the folder is missing or holds no non-empty .dsn file. The comparison
// is strict, so among equal sizes the first one met stays.
std::string largest_design() {
  namespace fs = std::filesystem;
  std::string best;
  uintmax_t size = 0;
  if (!fs::is_directory(designs_dir())) return best;
  for (const auto& e : fs::recursive_directory_iterator(designs_dir()))
    if (e.is_regular_file() && e.path().extension() == ".dsn" && e.file_size() > size) {
      size = e.file_size();
      best = e.path();
    }
  return best;
}

void DesignTokens_ours(benchmark::State& state) {
  std::string path = largest_design();
  if (path.empty()) {
    state.SkipWithError("no designs folder");
    // Leaving here also keeps the empty path from file_size below, which would throw.
    return;
  }
  // Summed over all iterations, since the rate counter divides the total by the whole measured
  // time: 10 passes of 1000 tokens in 2 seconds show as 5000 per second.
  long tokens = 0;
  for (auto _ : state) {
    // Opening and pushing the file are inside the timing, and each push is matched by the pop
    // after the last token.
    push_data_descriptor(path.c_str(), ::open(path.c_str(), O_RDONLY), "# ();");
    char buf[kTokenBuffer];
    int code;
    while (read_token(&code, buf, 0) == 0) ++tokens;
    pop_work_file();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
  state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(DesignTokens_ours)->Name("design_tokens_largest/ours")->Unit(benchmark::kMillisecond);

void DesignTokens_peer(benchmark::State& state) {
  std::string path = largest_design();
  if (path.empty()) {
    state.SkipWithError("no designs folder");
    return;
  }
  std::vector<char> buf(65536);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    // Only byte counts are added up; the contents are never looked at. A file of 150000 bytes
    // typically takes reads of 65536, 65536 and 18928, then one returning 0 that ends the loop.
    long sum = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0) sum += n;
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(DesignTokens_peer)->Name("design_tokens_largest/peer")->Unit(benchmark::kMillisecond);

}  // namespace
