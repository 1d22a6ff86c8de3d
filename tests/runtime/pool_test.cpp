#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"
#include "support/capture.h"

namespace {

struct trace_on {
  trace_on() { trace_output_on = true; }
  ~trace_on() { trace_output_on = false; }
};

TEST(TypedPool, LiveCountsFollowAllocAndFree) {
  typed_pool pool("test_record", 24, 16);
  std::vector<void*> objects;
  for (int i = 0; i < 40; ++i) objects.push_back(pool.alloc());
  EXPECT_EQ(pool.live_count(), 40);
  pool.free(nullptr);
  EXPECT_EQ(pool.live_count(), 40) << "freeing null must change nothing";
  pool.free_chain(nullptr);
  EXPECT_EQ(pool.live_count(), 40);
  for (int i = 0; i < 10; ++i) pool.free(objects[static_cast<size_t>(i)]);
  EXPECT_EQ(pool.live_count(), 30);
  pool.release_all();
}

TEST(TypedPool, ZeroFillClearsRecycledObjects) {
  typed_pool pool("zeroed", 32, 8, true);
  auto* p = static_cast<unsigned char*>(pool.alloc());
  std::memset(p, 0xAB, 32);
  pool.free(p);
  auto* q = static_cast<unsigned char*>(pool.alloc());
  for (int i = 0; i < 32; ++i) ASSERT_EQ(q[i], 0) << "byte " << i;
  pool.free(q);
  pool.release_all();
}

TEST(TypedPool, ChainIsGivenBackWithDestructorCalls) {
  static int destroyed = 0;
  destroyed = 0;
  typed_pool::destructor_fn d = [](void*) { ++destroyed; };
  uint32_t size = 16;
  typed_pool pool(&size, 1, 64, "chained", true, &d, false);
  void* first = nullptr;
  for (int i = 0; i < 5; ++i) {
    void* o = pool.alloc();
    *static_cast<void**>(o) = first;
    first = o;
  }
  pool.free_chain(first);
  EXPECT_EQ(destroyed, 5);
  EXPECT_EQ(pool.live_count(), 0);
  pool.release_all();
}

// Page mechanics: run with ALLOCATOR_DEBUG=2 so that pools carve pages even
// under a memory checker.
TEST(TypedPoolPages, OneClassFillsPagesExactly) {
  if (allocator_bypass_active()) GTEST_SKIP() << "pools hand objects to the memory checker";
  typed_pool pool("exact", 16, 4);
  for (int i = 0; i < 12; ++i) pool.alloc();
  EXPECT_EQ(pool.page_count(), 3u);
  EXPECT_EQ(pool.wasted_bytes(), 0);
  EXPECT_EQ(pool.unused_bytes(), 0);
  pool.release_all();
}

TEST(TypedPoolPages, LargerClassLeavesWastedTail) {
  if (allocator_bypass_active()) GTEST_SKIP() << "pools hand objects to the memory checker";
  uint32_t sizes[2] = {16, 40};
  typed_pool pool(sizes, 2, 4, "two_classes", true, nullptr, false);
  pool.alloc(1);  // 40 of 64 bytes
  pool.alloc(1);  // does not fit the 24 left: they are wasted
  EXPECT_EQ(pool.wasted_bytes(), 24);
  EXPECT_EQ(pool.page_count(), 2u);
  pool_usage u;
  pool.usage(u);
  ASSERT_EQ(u.n, 2);
  EXPECT_EQ(u.row_name[0], "two_classes[0]");
  EXPECT_EQ(u.row_name[1], "two_classes[1]");
  EXPECT_EQ(u.live[1], 2);
  pool.release_all();
}

TEST(TypedPoolPages, ResetCarvesAgainInTheSameOrder) {
  if (allocator_bypass_active()) GTEST_SKIP() << "pools hand objects to the memory checker";
  typed_pool pool("reset_order", 16, 4);
  std::vector<void*> before, after;
  for (int i = 0; i < 10; ++i) before.push_back(pool.alloc());
  pool.free(before[3]);
  pool.reset();
  EXPECT_EQ(pool.live_count(), 0);
  EXPECT_EQ(pool.freed_bytes(), 0) << "reset forgets the free list";
  for (int i = 0; i < 10; ++i) after.push_back(pool.alloc());
  EXPECT_EQ(before, after);
  EXPECT_EQ(pool.page_count(), 3u) << "reset keeps the pages";
  pool.release_all();
  EXPECT_EQ(pool.page_count(), 0u);
  pool.alloc();
  EXPECT_EQ(pool.page_count(), 1u) << "after release the next object takes a new first page";
  pool.release_all();
}

TEST(TypedPoolPages, FreedObjectsAreReusedFirst) {
  if (allocator_bypass_active()) GTEST_SKIP() << "pools hand objects to the memory checker";
  typed_pool pool("reuse", 16, 8);
  void* a = pool.alloc();
  pool.alloc();
  pool.free(a);
  EXPECT_EQ(pool.freed_bytes(), 16);
  EXPECT_EQ(pool.alloc(), a);
  pool.release_all();
}

TEST(MemoryReport, SilentWithoutTraceButTotalsCleared) {
  memory_totals t;
  t.items = 99;
  output_capture cap;
  report_memory_usage(stderr, &t);
  EXPECT_EQ(cap.err(), "");
  EXPECT_EQ(t.items, 0);
}

TEST(MemoryReport, ListsPoolsSortedWithTotals) {
  typed_pool a("Zebra_rec", 8, 16), b("alpha_rec", 8, 16), c("a_very_long_pool_name_here", 8, 16);
  a.alloc();
  b.alloc();
  b.alloc();
  c.alloc();
  trace_on on;
  output_capture cap;
  memory_totals t;
  report_memory_usage(stderr, &t);
  std::string err = cap.err();
  EXPECT_NE(err.find("## MEMORY USAGE STATISTICS"), std::string::npos);
  size_t pa = err.find("## alpha_rec"), pz = err.find("## Zebra_rec");
  ASSERT_NE(pa, std::string::npos);
  ASSERT_NE(pz, std::string::npos);
  EXPECT_LT(pa, pz) << "sorted by name without regard to case";
  EXPECT_NE(err.find("## a_very_long_pool_name_here\n "), std::string::npos)
      << "a long name stands on a line of its own";
  EXPECT_NE(err.find("*** TOTAL ***"), std::string::npos);
  EXPECT_GE(t.items, 4);
  a.release_all();
  b.release_all();
  c.release_all();
}

// The run ends with termination code 8 after the messages when the heap is
// exhausted.  A huge request fails under any memory limit and memory checker.
void allocate_beyond_memory() {
  try {
    volatile size_t huge = size_t(1) << 44;
    void* p = ::operator new(huge);
    (void)p;
  } catch (const ZORTerminationReason& end) {
    std::exit(end.code);
  }
  std::exit(0);
}

// The same under a memory limit, as a user meets it with prlimit: ordinary
// allocations fail once the limit is reached.  Without the address checker
// the limit is one of address space.  The checker's shadow memory takes more
// address space than any such limit allows, so under it the checker's own
// limit on resident memory makes the allocations fail: the blocks are
// touched so that they count, and the checker measures between them.
void allocate_beyond_limit() {
#if defined(__SANITIZE_ADDRESS__)
  const size_t block = size_t(1) << 26;
  const int most = 24;  // 1.5 GiB: the limit is 256 MiB, so this ends the test either way
#else
  const size_t block = size_t(1) << 28;
  const int most = 64;
  struct rlimit limit = {size_t(1) << 31, size_t(1) << 31};
  setrlimit(RLIMIT_AS, &limit);
#endif
  try {
    std::vector<void*> blocks;
    blocks.reserve(most);
    for (int i = 0; i < most; ++i) {
      void* p = ::operator new(block);
#if defined(__SANITIZE_ADDRESS__)
      std::memset(p, 1, block);
      usleep(150 * 1000);
#endif
      blocks.push_back(p);
    }
  } catch (const ZORTerminationReason& end) {
    std::exit(end.code);
  }
  std::exit(0);
}

TEST(ProgramAllocationDeathTest, AddressSpaceLimitEndsRunWithCode8) {
#if defined(__SANITIZE_ADDRESS__)
  // The checker reads its limits when the process starts: the death test
  // starts the program afresh with them.
  const char* before = std::getenv("ASAN_OPTIONS");
  std::string saved = before ? before : "";
  std::string options = saved + (saved.empty() ? "" : ":") + "soft_rss_limit_mb=256:allocator_may_return_null=1";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  EXPECT_EXIT(allocate_beyond_limit(), testing::ExitedWithCode(8), "### MEMORY ALLOCATION FAILURE");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_FLAG_SET(death_test_style, "fast");
  if (before) setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else unsetenv("ASAN_OPTIONS");
#endif
}

TEST(ProgramAllocationDeathTest, ExhaustionEndsRunWithCode8) {
  EXPECT_EXIT(allocate_beyond_memory(), testing::ExitedWithCode(8),
              "### MEMORY ALLOCATION FAILURE(.|\n)*insufficient virtual memory(.|\n)*Could not allocate "
              "17592186044416 bytes(.|\n)*Total memory allocated");
}

TEST(ProgramAllocation, ZorAllocCountsWhatItHandsOut) {
  long long before = total_memory_allocated();
  long long count = 1000;
  void* p = zor_alloc(16, count, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count, 1000);
  EXPECT_GE(total_memory_allocated() - before, 16000);
  std::free(p);
}

}  // namespace
