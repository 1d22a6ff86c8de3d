// Foundation memory: the raw and guarded calls, the low-memory escalation,
// pools and arenas with their consistency test.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/kw_memory.h"
#include "runtime/kw_posix.h"
#include "support/capture.h"

namespace {

// The message of the internal error a call reports, or "" when it reports none.
template <class Fn>
std::string internal_error_of(Fn fn) {
  output_capture cap;
  // With this scope open, an engine failure arrives as an exception carrying its message.
  kw_recovery_scope scope;
  try {
    fn();
  } catch (const kw_engine_failure& f) {
    cap.err();
    return f.message;
  }
  return "";
}

TEST(KwMemory, RawAndGuardedCallsAtTheirEdges) {
  // The raw calls return null when a request cannot be met, whereas kwAlloc waits, retries and
  // ends the run, as the death test shows.
  EXPECT_EQ(kwMalloc(static_cast<size_t>(-1)), nullptr);
  EXPECT_EQ(kwCallocRaw(-1, 8), nullptr);
  EXPECT_EQ(kwStrdup(nullptr), nullptr);
  char* copy = kwStrdup("text");
  EXPECT_STREQ(copy, "text");
  kwFree(copy);
  unsigned char* zeroed = static_cast<unsigned char*>(kwCalloc(10, 7));
  EXPECT_EQ(std::count(zeroed, zeroed + 70, 0), 70);
  kwFree(zeroed);
  // Such a block is never freed: the pointer stays reachable.
  static void* aligned = kwMemAlign(4096, 100);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 4096, 0u);

  output_capture cap;
  // Unlike the C library's realloc, a null pointer does not lead to an allocation here: the call
  // warns and returns null.
  EXPECT_EQ(kwRealloc(nullptr, 10), nullptr);
  EXPECT_EQ(cap.out(), "*WARNING* Attempt to realloc a NULL pointer.\n");
}

TEST(KwMemoryDeathTest, ExhaustionEndsTheRunWithThreeMessages) {
  const char* messages =
      "Insufficient memory to continue.\nCannot satisfy request for 4611686018427387904 more bytes of "
      "memory.\nTerminating process.\n$";
  // Starting at step 4 skips the waits, so the three messages must be the entire output, hence the
  // leading anchor. The request is 2^62 = 4611686018427387904 bytes.
  EXPECT_EXIT(kwLowMemory(4, size_t{1} << 62), testing::ExitedWithCode(1), std::string("^") + messages);
  // The whole climb: four waits of a second, then the end.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(kwAlloc(size_t{1} << 62), testing::ExitedWithCode(1), messages);
  // Four waits of one second are expected; 3.5 seconds leaves room for timer inaccuracy.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
}

TEST(KwMemory, ExhaustionInsideAnEngineOperationFailsOnlyThatOperation) {
  kw_recovery_scope scope;
  // The same step ends the process in the death test. With a recovery scope open it throws, so the
  // caller can abandon one operation and go on.
  EXPECT_THROW(kwLowMemory(4, 100), std::bad_alloc);
}

// Atomic because it is changed inside a signal handler.
std::atomic<int> previous_handler_calls{0};
void previous_handler(int) { ++previous_handler_calls; }

// Sends the interrupt to this thread after a short while.
struct interrupt_soon {
  std::thread sender;
  // The delay lets the target enter its sleep first. The signal is sent to that thread, since one
  // sent to the process could be delivered to the sender.
  explicit interrupt_soon(pthread_t target)
      : sender([target] {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          pthread_kill(target, SIGINT);
        }) {}
  // Joining ensures that the signal has been sent before the scope ends.
  ~interrupt_soon() { sender.join(); }
};

TEST(KwMemory, AnInterruptEndsTheWaitAndReachesTheHandlerInstalledBefore) {
  struct wait_case {
    void (*before)(int);
    int calls;
  };
  // The default setting is not called: the interrupt only ends the wait.
  const wait_case cases[] = {{previous_handler, 1}, {SIG_DFL, 0}, {SIG_IGN, 0}};
  for (const wait_case& c : cases) {
    void (*saved)(int) = std::signal(SIGINT, c.before);
    previous_handler_calls = 0;
    auto start = std::chrono::steady_clock::now();
    int left;
    {
      // The inner block joins the sender before the handler is put back. An interrupt arriving
      // outside the sleep under the default setting would end the process.
      interrupt_soon interrupt(pthread_self());
      left = kwSleep(5);
    }
    // About 150 ms of 5 seconds have passed, so at least 4 whole seconds remain.
    EXPECT_GE(left, 4);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(previous_handler_calls, c.calls);
    // std::signal returns the handler it replaces, so this one call both checks that the sleep
    // restored the setting and puts back the test's own saved one.
    EXPECT_EQ(std::signal(SIGINT, saved), c.before);  // put back as it was
  }
}

TEST(KwPools, ElementAndPageSizes) {
  struct size_case {
    unsigned asked, element, page, per_page;
  };
  // Sizes round up to a multiple of 8, and a page gives (page - 16) / element: 4080 / 8 = 510. An
  // element of 4088 no longer fits in 4080 bytes, so the page becomes 8192 and holds 8176 / 4088 =
  // 2.
  const size_case cases[] = {
      {1, 8, 4096, 510}, {8, 8, 4096, 510}, {12, 16, 4096, 255}, {4080, 4080, 4096, 1}, {4081, 4088, 8192, 2},
      {5000, 5000, 8192, 1},
  };
  for (const size_case& c : cases) {
    kw_mem_pool* p = kwMemPoolCreate("sizes", c.asked);
    EXPECT_EQ(p->element_size, c.element) << c.asked;
    EXPECT_EQ(p->page_size, c.page) << c.asked;
    kwMemPoolGet(p);
    // The first get brings in a page; the 1 added is the element just handed out.
    EXPECT_EQ(p->free_count + 1, c.per_page) << c.asked;
    kwMemPoolDestroy(p);
  }
}

TEST(KwPools, ElementsAreReusedAndPagesKept) {
  kw_mem_pool* p = kwMemPoolCreate("reuse", 8);
  std::vector<void*> got;
  std::set<void*> distinct;
  // One more than the 510 elements of a page, which forces a second page.
  for (int i = 0; i < 511; ++i) {
    got.push_back(kwMemPoolGet(p));
    distinct.insert(got.back());
  }
  EXPECT_EQ(distinct.size(), 511u);
  EXPECT_EQ(p->pages, 2u);
  EXPECT_EQ(internal_error_of([&] { kwMemPoolCheck(p); }), "");
  for (void* e : got) kwMemPoolFree(p, e);
  EXPECT_EQ(p->pages, 2u);
  EXPECT_EQ(p->in_use, 0u);
  EXPECT_EQ(p->free_count, 1020u);
  // The last one returned is the first handed out again.
  EXPECT_EQ(kwMemPoolGet(p), got.back());

  kw_mem_pool* other = kwMemPoolCreate("reuse", 8);
  kwMemPoolGet(other);
  kw_mem_pool_stats s;
  kwMemPoolStats("reuse", &s);
  // Statistics add up the pools that share a name: 511 + 1 gets here and 1 from the other pool
  // make 513, and 2 + 1 pages make 3.
  EXPECT_EQ(s.gets, 513u);
  EXPECT_EQ(s.frees, 511u);
  EXPECT_EQ(s.in_use, 2u);
  EXPECT_EQ(s.pages, 3u);
  EXPECT_EQ(s.bytes, 3u * 4096);
  kwMemPoolDestroy(other);
  kwMemPoolDestroy(p);
  kw_mem_pool_stats none;
  kwMemPoolStats("reuse", &none);
  EXPECT_EQ(none.gets, 0u);
}

TEST(KwPools, PageSizeChangesOnlyWhileEmpty) {
  kw_mem_pool* p = kwMemPoolCreate("paged", 8);
  // 1000 is rounded up to 1024, which leaves (1024 - 16) / 8 = 126 elements, 125 of them free
  // after one get.
  kwMemPoolSetPageSize(p, 1000);
  EXPECT_EQ(p->page_size, 1024u);
  kwMemPoolGet(p);
  EXPECT_EQ(p->free_count, (1024u - 16) / 8 - 1);
  output_capture cap;
  kwMemPoolSetPageSize(p, 8192);
  EXPECT_EQ(cap.out(), "this pool contains valid data, cannot change size!!");
  EXPECT_EQ(p->page_size, 1024u);
  kwMemPoolDestroy(p);

  // A page too small for one element gives none instead of a broken list.
  kw_mem_pool* big = kwMemPoolCreate("paged", 600);
  kwMemPoolSetPageSize(big, 500);
  EXPECT_EQ(kwMemPoolGet(big), nullptr);
  kwMemPoolDestroy(big);
}

TEST(KwPools, MisuseAndCorruptionAreReported) {
  kw_mem_pool fake{};
  fake.magic = 0x12345678;
  EXPECT_EQ(internal_error_of([] { kwMemPoolGet(nullptr); }), "Given pool is not initialized for use.\n");
  EXPECT_EQ(internal_error_of([&] { kwMemPoolGet(&fake); }), "Given pool has bad magic in pool header.\n");
  EXPECT_EQ(internal_error_of([] { kwMemPoolCreate(nullptr, 8); }), "Unable to decipher garbage string name.\n");
  kw_arena fake_arena{};
  EXPECT_EQ(internal_error_of([&] { kwArenaGet(&fake_arena, 8); }), "Given arena has bad magic in arena header.\n");

  kw_mem_pool* p = kwMemPoolCreate("broken", 16);
  void* a = kwMemPoolGet(p);
  // The page holds 255 elements, 1 in use and 254 free. Raising the free count makes the sum 256,
  // which the overall count check catches.
  ++p->free_count;
  EXPECT_NE(internal_error_of([&] { kwMemPoolCheck(p); }).find("broken overall block count is"), std::string::npos);
  // Now 253 free and 2 in use add up to 255 again, so the overall check passes and the fault shows
  // when the free list is counted.
  p->free_count -= 2;
  ++p->in_use;
  EXPECT_NE(internal_error_of([&] { kwMemPoolCheck(p); }).find("broken pool free count is corrupted"),
            std::string::npos);
  ++p->free_count;
  --p->in_use;
  // An element freed into the wrong pool lies outside its pages.
  kw_mem_pool* q = kwMemPoolCreate("elsewhere", 16);
  void* foreign = kwMemPoolGet(q);
  // The free is accepted without an ownership check and puts the element at the head of the list,
  // so the pool check reports it as block 0.
  kwMemPoolFree(p, foreign);
  EXPECT_NE(internal_error_of([&] { kwMemPoolCheck(p); }).find("Block number 0 in broken pool is out of range"),
            std::string::npos);
  // The first word of a free element links to the next one, so this takes the foreign element off
  // again. It must happen before its own pool is destroyed, or this list would lead into released
  // memory.
  p->free_list = *static_cast<void**>(foreign);
  --p->free_count;
  ++p->in_use;
  kwMemPoolDestroy(q);
  kwMemPoolFree(p, a);
  EXPECT_EQ(internal_error_of([&] { kwMemPoolCheck(p); }), "");
  kwMemPoolDestroy(p);
}

TEST(KwPools, ArenasKeepOnePoolPerRoundedSize) {
  kw_arena* arena = kwArenaCreate("tags");
  void* a = kwArenaGet(arena, 12);
  void* b = kwArenaGet(arena, 16);
  kwArenaGet(arena, 40);
  kwArenaGet(arena, 1);
  std::vector<unsigned> sizes;
  for (kw_arena_node* n = arena->pools; n; n = n->next) sizes.push_back(n->pool->element_size);
  // Sizes 12 and 16 share the pool for 16, and the list is in ascending order whatever the order
  // of requests.
  EXPECT_EQ(sizes, (std::vector<unsigned>{8, 16, 40}));
  EXPECT_EQ(arena->pools->next->pool->in_use, 2u);
  EXPECT_STREQ(arena->pools->pool->name, "tags");

  std::string described = stream_text([&](FILE* f) { EXPECT_TRUE(kwMemPoolDescribe(a, nullptr, f)); });
  EXPECT_EQ(described, "tags 16 bytes\n");
  int local = 0;
  EXPECT_FALSE(kwMemPoolDescribe(&local, nullptr, nullptr));

  // Size 13 also rounds to 16 and so finds the right pool. A free must give a size that rounds as
  // the original request did.
  kwArenaFree(arena, 13, b);
  EXPECT_EQ(arena->pools->next->pool->in_use, 1u);
  // Freeing never creates a pool: a size without one is an error, and the element stays in use.
  EXPECT_EQ(internal_error_of([&] { kwArenaFree(arena, 64, a); }), "Couldn't find a pool of size 64 in domain\n");
  EXPECT_EQ(internal_error_of([&] { kwArenaCheck(arena); }), "");
  // Destroying the arena also releases its pools while elements are still handed out, so pointers
  // from it are invalid afterwards.
  kwArenaDestroy(arena);
  kw_mem_pool_stats s;
  kwMemPoolStats("tags", &s);
  EXPECT_EQ(s.pages, 0u);
}

}  // namespace
