// Test coverage: the connection between the loader and the compiler and a
// coverage tool written in the language (functions with fixed names that a
// coverage context provides), the counter cells kept per source line, and
// the annotated source listing (".tcov") the tool asks for.
#include "lang/lib/tcov.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/compiler.h"
#include "lang/core/native_call.h"
#include "lang/lib/ports.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"
#include "runtime/kw_posix.h"

namespace il {
namespace {

// Calls the coverage tool around loading and compiling, and keeps the whole state in the one
// global cov. A non-nil list switches coverage on, and the first begin of a file or context then
// starts the tool. The end and function hooks do nothing until that start has set running. What
// the tool answers for a function becomes the list to which iliTCovAddLine appends counter cells.
// bi_tcov_copy_file later walks a list of such cells to prefix each source line with its count.
struct Coverage {
  ilValue list = ilNil;          // the coverage list (a string): its presence activates coverage
  ilValue file_data = ilNil;     // what the tool answered for the file being loaded
  ilValue function_data = ilNil; // ... and for the function being compiled
  ilValue functions = ilNil;     // functions defined under coverage, newest first
  std::string dir;
  bool has_dir = false;
  bool reports_only = false;
  bool started = false;
  bool running = false;
  bool registered = false;
  // Context ends that the tool answered with nil; from 6 on, bi_tcov_gen_reports refuses to make
  // reports.
  int errors = 0;
  std::string prefix_none = "          ";
  std::string prefix_zero = "###### -> ";
  // A printf format given the hit count as an int: 12 hits print as "    12 -> ", ten columns like
  // the two prefixes above, so the source text stays aligned.
  std::string prefix_count = "%6d -> ";
};

Coverage cov;

ilValue tool(const char* name) { return ilIntern(name); }

ilValue call_tool(const char* name, int n, const ilValue* args) {
  return ilFuncallArgs(tool(name), n, args);
}

void set_mode(bool on) { iliSetStatus("tCovMode", on ? ilSymT() : ilNil); }

// The first begin of a file or a context starts the tool with the list.
void start_tool() {
  if (cov.started) return;
  call_tool("ilTCovInit", 1, &cov.list);
  cov.started = true;
  cov.running = true;
}

// Clears the old activation before looking at the argument, so an empty text leaves coverage off.
// With a text, the next begin starts the tool again, because started is false. The error count,
// the noted functions and the prefixes carry over.
ilValue bi_tcov_init(int, ilValue* a) {
  cov.started = false;
  cov.running = false;
  cov.list = ilNil;
  set_mode(false);
  const char* text = ilGetString(a[0]);
  if (text[0]) iliTCovActivate(text);
  return ilSymT();
}

ilValue bi_tcov_fns(int, ilValue*) { return cov.functions; }

ilValue bi_tcov_gen_reports(int n, ilValue* a) {
  if (cov.list == ilNil) return ilNil;
  // A directory passed by the caller wins over the one set at start-up; with neither, the tool
  // gets nil.
  ilValue dir = n > 0 ? a[0] : cov.has_dir ? ilMakeString(cov.dir.c_str()) : ilNil;
  if (cov.errors >= 6) {
    kwWarn("major errors occurred in TCov data collection, no reports generated.\n");
    return ilNil;
  }
  if (symbol_cell(tool("ilTCovGenReports"))->function == ilNil)
    ilError("INTERNAL", "TCov report generator is missing");
  ilValue args[2] = {cov.reports_only ? ilNil : ilSymT(), dir};
  return call_tool("ilTCovGenReports", 2, args);
}

ilValue bi_tcov_set_prefix(int, ilValue* a) {
  cov.prefix_none = ilGetString(a[0]);
  cov.prefix_zero = ilGetString(a[1]);
  cov.prefix_count = ilGetString(a[2]);
  return ilSymT();
}

// The counter cells of a coverage list in order, entering nested lists.
void collect_counters(ilValue list, std::vector<std::pair<int, long>>* out) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (!ilIsListWord(e)) continue;
    // A counter is a one-element list holding a fixnum, with its source line in the cons cell's
    // own w2 field: (3) with w2 = 12 gives the pair {12, 3}. Other lists are entered, and elements
    // that are no list are skipped.
    if (ilIsFixnum(car_of(e)) && cdr_of(e) == ilNil) {
      out->push_back({int(cons_cell(e)->w2), long(ilGetInt(car_of(e)))});
    } else {
      collect_counters(e, out);
    }
  }
}

ilValue bi_tcov_copy_file(int, ilValue* a) {
  ilValue port = a[0], list = a[1];
  ilValue source = ilCar(list);
  FILE* in = is_string(source) ? std::fopen(ilGetString(source), "r") : nullptr;
  if (!in) ilError("ilTCov", "can't open source file for printing \".tcov\" file");
  std::vector<std::pair<int, long>> counters;
  // The first element is the source path; the second is passed over, and counters are looked for
  // from the third on.
  collect_counters(ilCdr(ilCdr(list)), &counters);
  char line[8188];
  int next = 1;
  auto copy_line = [&](const std::string& prefix) {
    if (!std::fgets(line, sizeof line, in)) return false;
    ilPortPuts(prefix.c_str(), port);
    ilPortPuts(line, port);
    return true;
  };
  for (const auto& [at, hits] : counters) {
    // next is the 1-based number of the source line about to be read. A counter for a line already
    // copied is dropped, so the first of several on one line decides, and the counters must come
    // in ascending order to be shown.
    if (at < next) continue;
    bool ok = true;
    while (ok && next < at) ok = copy_line(cov.prefix_none), ++next;
    char count[64];
    std::snprintf(count, sizeof count, cov.prefix_count.c_str(), int(hits));
    if (ok) ok = copy_line(hits > 0 ? std::string(count) : cov.prefix_zero);
    if (!ok) {
      // Closed before the error is raised, since the normal close further down is not reached on
      // this path.
      std::fclose(in);
      ilErrorWithValue("ilTCov", "unexpected EOF in writing \".tcov\" file for", source);
    }
    next = at + 1;
  }
  while (copy_line(cov.prefix_none)) {
  }
  std::fclose(in);
  return ilSymT();
}

const ilBuiltinRow kTCovRows[] = {
    {"_ilTCovInit", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_tcov_init, 0},
    {"_ilTCovFns", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_tcov_fns, 0},
    {"_ilTCovGenReports", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_tcov_gen_reports, 0},
    {"_ilTCovSetPrefix", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "t", (void*)bi_tcov_set_prefix, 0},
    {"_ilTCovCopyFile", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "pl", (void*)bi_tcov_copy_file, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_tcov_builtins() { ilAddFuncArray(kTCovRows); }

}  // namespace il

using namespace il;

void iliTCovActivate(const char* list) {
  if (!cov.registered) {
    cov.registered = true;
    for (const char* name : {"ilTCovInit", "ilTCovBeginContext", "ilTCovEndContext", "ilTCovBeginFile",
                             "ilTCovEndFile", "ilTCovBeginFunction", "ilTCovEndFunction", "ilTCovGenReports"})
      ilIntern(name);
    IL_PROTECT(cov.list);
    IL_PROTECT(cov.file_data);
    IL_PROTECT(cov.function_data);
    IL_PROTECT(cov.functions);
    // The reports run after the program's own exit functions.
    ilValue after = ilIntern("exitafter");
    ilValue report = ilCons(ilIntern("_ilTCovGenReports"), ilNil);
    // The report call goes at the end of the existing list; a value that is no list is replaced by
    // the new one-element list.
    ilValue old = symbol_cell(after)->value;
    symbol_cell(after)->value = ilIsListWord(old) ? ilNconc2(old, report) : report;
  }
  cov.list = ilMakeString(list);
}

void iliTCovSetDir(const char* name) {
  cov.has_dir = name && name[0];
  cov.dir = cov.has_dir ? name : "";
  // A failed creation only warns; the directory stays set and is still handed to the report
  // generator.
  if (cov.has_dir && !kwIsDir(name) && kwMkdir(name, 0777) != 0)
    kwWarn("DREVO Test Coverage: couldn't create directory - %s\n", name);
}

void iliTCovSetReportsOnly(bool on) { cov.reports_only = on; }

bool iliTCovReadList(const char* file, std::string* list) {
  FILE* in = std::fopen(file, "r");
  if (!in) {
    kwWarn("DREVO Test Coverage: couldn't open file for reading - %s\n", file);
    return false;
  }
  char piece[256];
  list->clear();
  while (std::fgets(piece, sizeof piece, in) && list->size() < 4095) *list += piece;
  // The loop tests the size before it adds a piece of up to 255 characters, so 4094 can grow to
  // 4349 and is cut back to 4095 here.
  if (list->size() > 4095) list->resize(4095);
  std::fclose(in);
  return true;
}

bool iliTCovBeginContext(const char* name) {
  if (cov.list == ilNil) return false;
  start_tool();
  ilValue arg = ilMakeString(name);
  return call_tool("ilTCovBeginContext", 1, &arg) != ilNil;
}

void iliTCovEndContext(const char* name, bool ok) {
  // Only start_tool sets running, so an end without an earlier begin never reaches the tool.
  if (!cov.running) return;
  ilValue args[2] = {ilMakeString(name), ok ? ilSymT() : ilNil};
  if (call_tool("ilTCovEndContext", 2, args) == ilNil) ++cov.errors;
}

bool iliTCovBeginFile(const char* name) {
  if (cov.list == ilNil) return false;
  start_tool();
  ilValue arg = ilMakeString(name);
  cov.file_data = call_tool("ilTCovBeginFile", 1, &arg);
  return cov.file_data != ilNil;
}

void iliTCovEndFile(const char* name) {
  if (!cov.running) return;
  ilValue arg = ilMakeString(name);
  cov.file_data = call_tool("ilTCovEndFile", 1, &arg);
}

void iliTCovBeginFunction(ilValue fn, ilValue name, int line) {
  if (!cov.running) return;
  ilValue args[3] = {fn, name, ilMakeInt(line)};
  cov.function_data = call_tool("ilTCovBeginFunction", 3, args);
}

void iliTCovEndFunction(ilValue fn, int line) {
  if (!cov.running) return;
  ilValue args[2] = {fn, ilMakeInt(line)};
  // The answer replaces the list of the function just ended, so lines added afterwards go to
  // whatever list the tool returned here.
  cov.function_data = call_tool("ilTCovEndFunction", 2, args);
}

void iliTCovAddLine(ilValue fn, int line) {
  ilValue data = cov.function_data;
  // Counters go only into a list headed by this very function; a nil answer or another function's
  // list leaves the line uncounted.
  if (!ilIsListWord(data) || car_of(data) != fn) return;
  ilValue counter = ilCons(ilMakeInt(0), ilNil);
  // The line is stored in 16 bits, so numbers up to 65535 are kept exactly.
  cons_cell(counter)->w2 = uint16_t(line);
  // Appending at the tail keeps the counters in the order they were compiled, which the annotated
  // listing depends on.
  ilValue last = data;
  while (ilIsListWord(cdr_of(last))) last = cdr_of(last);
  cons_cell(last)->cdr = ilCons(counter, ilNil);
}

void iliTCovNoteFunction(ilValue fn) { cov.functions = ilCons(fn, cov.functions); }

