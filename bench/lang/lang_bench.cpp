// The extension language against the Lua 5.4 interpreter on the same three
// small programs: recursive Fibonacci, sorting a list with a comparison
// function, and building a long string one piece at a time.  Both sides time
// only the program's work in processor time (Lua through os.clock), so the
// peer's start-up is not counted against it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <fstream>
#include <set>
#include <string>

#include "lang/core/il.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

struct program {
  const char* setup;  // ours: definitions evaluated once
  const char* work;   // ours: the timed expression
  const char* lua;    // the peer: a chunk that prints its own processor time
};

// The lists and strings are sized so that each run takes tens of
// milliseconds on both sides.
const program kFib{
    "procedure(benchFib(n) if(n < 2 then n else benchFib(n - 1) + benchFib(n - 2)))",
    "benchFib(25)",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "local t = os.clock() fib(25) print(os.clock() - t)"};

const program kSort{
    "procedure(benchList(n) let((l (x 12345)) for(i 1 n x = mod(x * 1103 + 12345 65536) l = cons(x l)) l))",
    "length(sort(benchList(100000) lambda((a b) a < b)))",
    "local t = os.clock()\n"
    "local l, x = {}, 12345\n"
    "for i = 1, 100000 do x = (x * 1103 + 12345) % 65536 l[i] = x end\n"
    "table.sort(l, function(a, b) return a < b end)\n"
    "print(os.clock() - t)"};

const program kString{
    "procedure(benchString(n) let((s) s = \"\" for(i 1 n s = strcat(s \"ab\")) strlen(s)))",
    "benchString(20000)",
    "local t = os.clock()\n"
    "local s = '' for i = 1, 20000 do s = s .. 'ab' end\n"
    "print(os.clock() - t)"};

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void start_interpreter() {
  static bool started = false;
  if (started) return;
  started = true;
  ilInitLisp();
}

void run_ours(benchmark::State& state, const program& p) {
  start_interpreter();
  // The framework calls a benchmark more than once; define only once.
  static std::set<const program*> defined;
  if (defined.insert(&p).second && ilErrSetStringQuiet(p.setup) == ilNil) {
    state.SkipWithError("the program's definitions failed");
    return;
  }
  for (auto _ : state) {
    double t = cpu_seconds();
    ilValue r = ilErrSetStringQuiet(p.work);
    state.SetIterationTime(cpu_seconds() - t);
    if (r == ilNil) {
      state.SkipWithError("the program failed");
      return;
    }
  }
}

void run_peer(benchmark::State& state, const program& p) {
  if (find_on_path("lua5.4").empty()) {
    state.SkipWithError("lua5.4 is not installed (make deps)");
    return;
  }
  temp_folder dir("kv_bench_lang_");
  std::filesystem::path out = dir / "lua.out";
  for (auto _ : state) {
    program_result r = run_program({{"lua5.4", "-e", p.lua}, {}, {}, out, {}, 60});
    std::ifstream in(out);
    double seconds = -1;
    in >> seconds;
    if (!r.succeeded() || seconds < 0) {
      state.SkipWithError("lua5.4 failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void Fib_ours(benchmark::State& s) { run_ours(s, kFib); }
void Fib_peer(benchmark::State& s) { run_peer(s, kFib); }
void Sort_ours(benchmark::State& s) { run_ours(s, kSort); }
void Sort_peer(benchmark::State& s) { run_peer(s, kSort); }
void String_ours(benchmark::State& s) { run_ours(s, kString); }
void String_peer(benchmark::State& s) { run_peer(s, kString); }

BENCHMARK(Fib_ours)->Name("lang_fib/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Fib_peer)->Name("lang_fib/peer")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_ours)->Name("lang_sort/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_peer)->Name("lang_sort/peer")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(String_ours)->Name("lang_string/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(String_peer)->Name("lang_string/peer")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
