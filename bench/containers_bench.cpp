// The C utility containers against the standard library: AVL trees against
// std::multiset, the pointer heap against std::priority_queue.
#include <benchmark/benchmark.h>

#include <functional>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "runtime/avl_tree.h"
#include "runtime/heaps.h"
#include "runtime/memory_groups.h"

namespace {

constexpr int kItems = 100000;

// The fixed seed gives both sides the same keys. With 100,000 draws from a million values, repeats
// are to be expected, so the containers must accept equal keys.
std::vector<int> random_keys() {
  std::vector<int> keys(kItems);
  std::mt19937 rng(1);
  for (int& k : keys) k = static_cast<int>(rng() % 1000000);
  return keys;
}

void AvlInsertDelete_ours(benchmark::State& state) {
  std::vector<int> keys = random_keys();
  memGroup* group = memCreateGroup("bench avl");
  avlPackage* package = avlCreatePackage(group);
  // The group and package outlast the loop; an iteration pays only for making, filling, emptying
  // and freeing its tree. The tree is given pointers into keys, which must therefore not be
  // resized.
  for (auto _ : state) {
    avlTree* tree = avlCreateTree(package);
    avlSetCompare(tree, avlCompareInts);
    for (int& k : keys) avlInsert(tree, &k, nullptr, 1);
    for (int& k : keys) avlDelete(tree, &k);
    benchmark::DoNotOptimize(avlCount(tree));
    avlFreeTree(tree);
  }
  memFreeGroup(group);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(AvlInsertDelete_ours)->Name("avl_insert_delete_100k/ours")->Unit(benchmark::kMillisecond);

void AvlInsertDelete_peer(benchmark::State& state) {
  std::vector<int> keys = random_keys();
  // Orders by the integers pointed to; the default would compare addresses.
  auto less = [](const int* a, const int* b) { return *a < *b; };
  for (auto _ : state) {
    std::multiset<int*, decltype(less)> tree(less);
    for (int& k : keys) tree.insert(&k);
    // Erasing through the iterator removes one element. Erasing by key would remove all equal
    // ones, and a later find for a repeat would return end(), which must not be erased.
    for (int& k : keys) tree.erase(tree.find(&k));
    benchmark::DoNotOptimize(tree.size());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(AvlInsertDelete_peer)->Name("avl_insert_delete_100k/peer")->Unit(benchmark::kMillisecond);

// Compares instead of subtracting, which could overflow for distant values.
int compare_ints(const void* a, const void* b, void*) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

void HeapPushPop_ours(benchmark::State& state) {
  std::vector<int> keys = random_keys();
  memGroup* group = memCreateGroup("bench heap");
  hppArray* heap = hppCreate(kItems, group);
  hppSetCompare(heap, compare_ints);
  for (auto _ : state) {
    // hppReserve sets the count as well: zero empties the heap for this iteration, and the loops
    // below rely on it to grow and shrink.
    hppReserve(heap, 0);
    for (int& k : keys) {
      // The old count is the index of the new slot, so it is read before the count grows.
      int at = heap->count;
      hppReserve(heap, at + 1);
      heap->items[at] = &k;
      hppSiftUp(heap, at);
    }
    long long sum = 0;
    while (heap->count > 0) {
      sum += *static_cast<int*>(heap->items[0]);
      // The last item fills the root, the count drops, and the item sinks to its place. With one
      // item left it overwrites itself and the count reaches zero.
      heap->items[0] = heap->items[heap->count - 1];
      hppReserve(heap, heap->count - 1);
      hppSiftDown(heap, 0, heap->count);
    }
    benchmark::DoNotOptimize(sum);
  }
  hppFree(heap);
  memFreeGroup(group);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(HeapPushPop_ours)->Name("heap_push_pop_100k/ours")->Unit(benchmark::kMillisecond);

void HeapPushPop_peer(benchmark::State& state) {
  std::vector<int> keys = random_keys();
  // priority_queue puts the greatest on top, so the reversed comparison makes the smallest key
  // come out first.
  auto greater = [](const int* a, const int* b) { return *a > *b; };
  for (auto _ : state) {
    // Made afresh each iteration, so the growth of its vector is timed, while the heap of ours is
    // created once outside the loop.
    std::priority_queue<int*, std::vector<int*>, decltype(greater)> heap(greater);
    for (int& k : keys) heap.push(&k);
    long long sum = 0;
    while (!heap.empty()) {
      sum += *heap.top();
      heap.pop();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(HeapPushPop_peer)->Name("heap_push_pop_100k/peer")->Unit(benchmark::kMillisecond);

}  // namespace
