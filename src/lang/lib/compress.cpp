// Compact program files, allocation-debugger controls and the hierarchical
// profiler's switch.
#include "lang/lib/compress.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/reader.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "lang/lib/profiler.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

namespace il {
namespace compress_unit {
namespace {

bool hierarchical_profiling = false;

// A switch put back as it was, on every way out.
struct switch_kept {
  const char* name;
  ilValue before;
  switch_kept(const char* n, ilValue now) : name(n), before(ilStatus(n)) { iliSetStatus(n, now); }
  ~switch_kept() { iliSetStatus(name, before); }
};

struct file_closer {
  FILE* f;
  ~file_closer() {
    if (f) std::fclose(f);
  }
};

ilValue bi_compress(int, ilValue* a) {
  return iliCompressFile("compress", ilGetString(a[0]), ilGetString(a[1]));
}

// ---- the allocation debugger --------------------------------------------------
// The allocator keeps no debugging state here, so each option answers 0.

ilValue bi_alloc_debug(int n, ilValue* a) {
  static const char* const kOptions[] = {"allocFill", "freeFill", "check", "verify", "clean",
                                         "log",       "snap",     "dump",  "clear"};
  const char* option = ilGetString(a[1]);
  int index = -1;
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(kOptions[i], option) == 0) index = i;
  if (index < 0) return ilNil;
  if (std::strcmp(option, "dump") == 0) {
    if (n < 3 || !(is_string(a[2]) || is_symbol(a[2]))) return ilNil;
    const char* name = is_string(a[2]) ? ilGetString(a[2]) : pname(a[2]);
    FILE* f = ilFopen(name, "a");
    if (!f) {
      kwPrint("couldn't open file in append mode\n");
    } else {
      std::fclose(f);
    }
  }
  return ilCons(ilMakeInt(0), ilNil);
}

ilValue bi_alloc_stats(int, ilValue*) { return ilNil; }

// ---- the hierarchical profiler's switch ------------------------------------------

ilValue bi_hprof(int, ilValue* a) {
  if (iliProfState() == 1) kwErrorExit("can't turn hprof on until DREVO Profiler turned off.\n");
  ilValue v = a[0];
  bool good = false;
  if (ilIsCellWord(v) && is_symbol(v)) {
    std::string s = pname(v);
    if (s == "start" || s == "startRealtime") hierarchical_profiling = good = true;
    if (s == "stop" || s == "stopFlush") good = true;
    if (s == "stopClose") hierarchical_profiling = false, good = true;
  } else if (ilIsFixnum(v)) {
    long n = long(ilGetInt(v));
    good = n >= -2 && n <= 2;
  }
  if (!good) {
    std::string args = ilPrintString(ilCons(v, ilNil));
    kwErrorExit("Arg should be one of 'start, 'startRealtime, 'stop, 'stopFlush, or 'stopClose: %s\n", args.c_str());
  }
  return sym.t;
}

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kCompressRows[] = {
    VEC("compress", 2, 2, "t", bi_compress),
    VEC("allocDebug", 3, 3, "ttg", bi_alloc_debug),
    VEC("ilAllocDebug", 1, 10, "ttg", bi_alloc_debug),
    VEC("ilAllocStats", 0, 1, "t", bi_alloc_stats),
    VEC("hprof", 1, 1, "g", bi_hprof),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};
#undef VEC

}  // namespace
}  // namespace compress_unit
}  // namespace il


ilValue iliCompressFile(const char* fname, const char* source, const char* destination) {
  if (std::strcmp(source, destination) == 0)
    ilErrorWithValue(fname, "can't overwrite source file", ilMakeString(source));
  int depth = iliTlPushCleanup([](void*) {}, nullptr);
  iliTlBind(ilIntern("_echo"), ilNil);
  ilValue in = ilOpenInfile(source);
  if (in == ilNil) ilErrorWithValue(fname, "can't open input file", ilMakeString(source));
  il::compress_unit::file_closer out{ilFopen(destination, "wb")};
  if (!out.f) {
    ilClosePortQuietly(in);
    ilErrorWithValue(fname, "can't open output file", ilMakeString(destination));
  }
  {
    struct port_closer {
      ilValue port;
      ~port_closer() { ilClosePortQuietly(port); }
    } closer{in};
    il::compress_unit::switch_kept infix("printinfix", ilNil);
    for (;;) {
      ilValue line = iliRead(in, 0, IL_READ_LINE);
      if (line == ilNil) break;
      if (!ilIsListWord(line)) continue;
      il::compress_unit::switch_kept full("fullPrecision", il::sym.t);
      std::string text;
      for (ilValue l = line; ilIsListWord(l); l = il::cdr_of(l)) text += ilPrintString(il::car_of(l)) + " ";
      text += "\n";
      std::fputs(text.c_str(), out.f);
    }
  }
  iliTlUnwindTo(depth);
  return il::sym.t;
}

namespace il {
void register_compress_builtins() { ilAddFuncArray(compress_unit::kCompressRows); }
}  // namespace il
