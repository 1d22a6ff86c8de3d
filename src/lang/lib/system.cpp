// Status switches, non-local exits, time values, timing, the editor and
// shell built-ins, the version query and the compiler's iteration
// expansions.
#include "lang/lib/system.h"

#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/compiler.h"
#include "lang/core/eval.h"
#include "lang/core/native_call.h"
#include "lang/core/reader.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/files.h"
#include "lang/lib/printer.h"
#include "lang/lib/protect.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"

extern char** environ;

using namespace il;

namespace {

// ---- status switches ------------------------------------------------------

enum SwitchId {
  S_CHECK, S_INTEGERMODE, S_MERGEMODE, S_PRINTINFIX, S_GCDATABASE, S_GCSTRESS, S_ERRSETTRACE,
  S_STACKTRACE, S_STACKTRACEDUMP, S_WRITEPROTECT, S_WRITEPROTECTALL, S_CONSHASHING, S_ECHOINPUT,
  S_FULLPRECISION, S_TCOVMODE, S_TCOVPRINT, S_LAZYCOMP, S_DEBUGLOG, S_MULTILINESTRING,
  S_KEEPNLINSTRING, S_MAKECXTSHLIB, S_LOADCXTSHLIB, S_WARNUSEBEFOREDEF, S_STATICFUNOBJ, S_TRAPDEFS,
  S_TRACEARGS, S_TRACECONS, S_DEBUGMODE, S_DEBUGPARSER, S_DEBUGCONTEXT, S_SOURCETRACING,
  S_AUTORELOAD, S_KEEPSRCINFO, S_OPTIMIZETAILCALL, S_HIDDENGC, S_INCXTBUILD, S_COUNT
};

struct Switch {
  const char* name;
  bool initial;
};

const Switch kSwitches[S_COUNT] = {
    {"check", true},           {"integermode", false},     {"mergemode", true},
    {"printinfix", true},      {"gcdatabase", false},      {"gcstress", false},
    {"errsetTrace", false},    {"stacktrace", false},      {"stacktraceDump", false},
    {"writeProtect", false},   {"writeProtectAll", true},  {"consHashing", true},
    {"echoInput", false},      {"fullPrecision", false},   {"tCovMode", false},
    {"tCovPrint", false},      {"lazyComp", true},         {"debugLog", false},
    {"multilineString", true}, {"keepNLInString", false},  {"makeCxtShLib", false},
    {"loadCxtShLib", false},   {"warnUseBeforeDef", false}, {"staticFunobj", false},
    {"trapDefs", false},       {"traceArgs", false},       {"traceCons", false},
    {"debugMode", false},      {"debugParser", false},     {"debugContext", false},
    {"sourceTracing", false},  {"autoReload", false},      {"keepSrcInfo", false},
    {"optimizeTailCall", false}, {"hiddenGC", true},       {"inCxtBuild", false},
};

bool flags[S_COUNT];
int stacktrace_frames = 0;
FILE* debug_log = nullptr;
FILE* context_log = nullptr;

int switch_id(const char* name) {
  for (int i = 0; i < S_COUNT; ++i)
    if (std::strcmp(kSwitches[i].name, name) == 0) return i;
  return -1;
}

void set_flag(int id, bool on) {
  flags[id] = on;
  ilReaderSwitches& reader = iliReaderSwitches();
  ilPrinterSwitches& printer = ilPrinterSwitchState();
  switch (id) {
    case S_MERGEMODE: reader.merge_mode = on; break;
    case S_INTEGERMODE: reader.integer_mode = on; break;
    case S_KEEPNLINSTRING: reader.keep_nl_in_string = on; break;
    case S_MULTILINESTRING: reader.multiline_string = on; break;
    case S_DEBUGPARSER: reader.debug_parser = on; break;
    case S_DEBUGMODE: {
      // Functions defined from now on carry their source lines and the
      // markers the stepper and the entry and exit breakpoints stop at.
      reader.debug_mode = on;
      iliCompContext* cx = iliDefaultCompContext();
      cx->debug = on;
      cx->source_info = on;
      break;
    }
    case S_PRINTINFIX: printer.printinfix = on; break;
    case S_FULLPRECISION: printer.full_precision = on; break;
    case S_TCOVPRINT: printer.tcov_print = on; break;
    case S_TCOVMODE: iliDefaultCompContext()->coverage = on; break;
    case S_WRITEPROTECT: iliSetProtectNew(on); break;
    case S_WRITEPROTECTALL: iliSetEnforceProtect(on); break;
    case S_CHECK: ilSetCheckSwitch(on); break;
    case S_GCSTRESS: ilSetGCStress(on); break;
    case S_ERRSETTRACE: ilSetErrsetTrace(on); break;
    case S_HIDDENGC: ilSetHiddenGC(on); break;
    case S_TRACEARGS:
      // The evaluator's call hook reads this switch from its hook flags
      // word; turning it on also makes the hooks active.
      if (on) {
        iliES.hook_flags |= iliHookTraceArgs;
        iliES.hooks_active = 1;
      } else {
        iliES.hook_flags &= ~iliHookTraceArgs;
      }
      break;
    default: break;
  }
}

void init_switches() {
  // Each switch also sets what it governs, so that what status answers is
  // what the definition checks do: writeProtectAll starts on and enforced,
  // writeProtect starts off.
  for (int i = 0; i < S_COUNT; ++i) set_flag(i, kSwitches[i].initial);
  stacktrace_frames = 0;
  if (std::getenv("QVD_DEBUG_CONTEXTS")) iliSetStatus("debugContext", ilSymT());
}

// ---- running programs -----------------------------------------------------

int spawn_shell(const char* line) {
  const char* argv[] = {"sh", "-c", line, nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

ilCommandRunner runner = spawn_shell;

// A file name inside a command line: names of plain characters stand as
// they are; any other is quoted, so that the shell sees one word and runs
// nothing the name spells.
std::string shell_word(const std::string& name) {
  bool plain = !name.empty();
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+~,:@%", c))) plain = false;
  if (plain) return name;
  std::string out = "'";
  for (char c : name) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// ---- non-local exits ------------------------------------------------------

constexpr uint8_t kCatchFrame = 42;

// Bodies, handlers and clean-ups are whatever the program passed: built-ins,
// function objects or closures.
ilValue bi_catch(int, ilValue* a) {
  ilValue tag = a[0], body = a[1], handler = a[2];
  TrapRecord record;
  iliFrame* frame = iliPushKS(kCatchFrame, reinterpret_cast<uintptr_t>(&record.result), tag);
  int index = int(frame - iliES.ks_base);
  try {
    ilValue v = ilFuncallArgs(body, 0, nullptr);
    iliUnwindKS(iliES.ks_top, iliES.ks_base + index - 1);
    return v;
  } catch (const Jump& j) {
    if (j.frame != index) throw;
    iliSetVSIndex(iliES.ks_base[index].vs_mark);
    iliES.ks_top = iliES.ks_base + index - 1;
    ilValue thrown = record.result;
    ilValue args[2] = {ilCar(thrown), ilCar(ilCdr(thrown))};
    return ilFuncallArgs(handler, 2, args);
  }
}

ilValue bi_throw(int, ilValue* a) {
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (f->type == kCatchFrame && (f->b == a[0] || f->b == ilSymT())) ilJmp(f, ilList2(a[0], a[1]), 7);
    if (f->type == KS_ERRSET || f->type == KS_TOPLEVEL || f->type == KS_CATCH_TOP) break;
  }
  ilError("throw", "no handler or try to throw across toplevel");
}

void run_cleanup(void* fn) { ilFuncallArgs(reinterpret_cast<ilValue>(fn), 0, nullptr); }

ilValue bi_unwind_protect(int, ilValue* a) {
  // The clean-up frame runs the clean-up when an unwind passes it, and when
  // it is popped after the body.
  iliFrame* frame = iliPushKS(KS_NATIVE_CLEANUP, reinterpret_cast<uintptr_t>(&run_cleanup), a[1]);
  int index = int(frame - iliES.ks_base);
  ilValue v = ilFuncallArgs(a[0], 0, nullptr);
  iliUnwindKS(iliES.ks_top, iliES.ks_base + index - 1);
  return v;
}

// ---- time values ------------------------------------------------------------

ilValue ctime_text(time_t t) {
  char buffer[64];
  const char* text = ::ctime_r(&t, buffer);
  if (!text || std::strlen(text) < 5) return ilMakeString("");
  std::string s(text + 4);
  size_t nl = s.find('\n');
  if (nl != std::string::npos) s.resize(nl);
  return ilMakeString(s.c_str());
}

ilValue bi_get_current_time(int, ilValue*) { return ctime_text(std::time(nullptr)); }
ilValue bi_time_to_string(int, ilValue* a) { return ctime_text(time_t(ilGetInt(a[0]))); }

ilValue bi__time_to_string(int n, ilValue* a) {
  time_t t = time_t(ilGetInt(a[0]));
  const char* format = n > 1 ? ilGetString(a[1]) : "%h %d %H:%M:%S %Y";
  struct tm local;
  ::localtime_r(&t, &local);
  char buffer[256];
  size_t len = std::strftime(buffer, sizeof buffer, format, &local);
  return len == 0 ? ilNil : ilMakeString(buffer);
}

ilValue bi_string_to_time(int, ilValue* a) { return ilMakeInt(int64_t(kwParseTime(ilGetString(a[0])))); }

ilValue bi_time_to_tmlist(int, ilValue* a) {
  time_t t = time_t(ilGetInt(a[0]));
  struct tm x;
  ::localtime_r(&t, &x);
  const int fields[9] = {x.tm_sec, x.tm_min, x.tm_hour, x.tm_mday, x.tm_mon, x.tm_year, x.tm_wday, x.tm_yday, x.tm_isdst};
  ilValue out = ilNil;
  for (int i = 9; i-- > 0;) out = ilCons(ilMakeInt(fields[i]), out);
  return out;
}

ilValue bi_tmlist_to_time(int, ilValue* a) {
  struct Range {
    const char* name;
    int lo, hi;
  };
  static const Range kRanges[9] = {{"tm_sec", 0, 61}, {"tm_min", 0, 59},  {"tm_hour", 0, 23},
                                   {"tm_mday", 1, 31}, {"tm_mon", 0, 11}, {nullptr, 0, 0},
                                   {"tm_wday", 0, 6},  {"tm_yday", 0, 365}, {nullptr, 0, 0}};
  int v[9];
  for (int i = 0; i < 9; ++i) {
    v[i] = int(ilGetInt(a[i]));
    if (kRanges[i].name && (v[i] < kRanges[i].lo || v[i] > kRanges[i].hi))
      ilWarn("tmToTime", "%s value out of range [%d..%d] - %d", kRanges[i].name, kRanges[i].lo, kRanges[i].hi, v[i]);
  }
  struct tm x = {};
  x.tm_sec = v[0];
  x.tm_min = v[1];
  x.tm_hour = v[2];
  x.tm_mday = v[3];
  x.tm_mon = v[4];
  x.tm_year = v[5];
  x.tm_wday = v[6];
  x.tm_yday = v[7];
  x.tm_isdst = v[8];
  return ilMakeInt(int64_t(std::mktime(&x)));
}

ilValue bi_compare_time(int, ilValue* a) {
  return ilMakeInt(int64_t(kwParseTime(ilGetString(a[0]))) - int64_t(kwParseTime(ilGetString(a[1]))));
}

// ---- editing and shells -------------------------------------------------------

// The host's graphic-mode function answers; a host without one runs in a
// terminal.
bool host_graphic_mode() {
  ilValue s = ilFindSymbol("hostGraphicMode");
  if (!s || ilGetFunction(s) == ilNil) return false;
  return ilFuncallArgs(s, 0, nullptr) != ilNil;
}

// The command line that edits the file, after the variable editor.
std::string editor_command(const std::string& file, bool always_vi) {
  std::string f = shell_word(file);
  ilValue editor_sym = ilIntern("editor");
  ilValue editor = ilGetValue(editor_sym);
  bool graphic = host_graphic_mode();
  if (always_vi || editor == ilNil || !(is_string(editor) || is_symbol(editor)) || editor == ilSymUnbound()) {
    if (graphic) return "xterm -title " + f + " -e vi " + f;
    return "vi " + f;
  }
  std::string e = ilGetString(editor);
  if (graphic) {
    size_t slash = e.find_last_of('/');
    if ((slash == std::string::npos ? e : e.substr(slash + 1)) == "vi") {
      e = "xterm -e vi";
      ilSetValue(editor_sym, ilMakeString(e.c_str()));
    }
  } else if (e == "emacs") {
    e = "emacs -nw";
    ilSetValue(editor_sym, ilMakeString(e.c_str()));
  }
  if (e.compare(0, 5, "xterm") == 0 && e.find("title") == std::string::npos)
    return "xterm -title " + f + " " + e.substr(5) + " " + f;
  return e + " " + f;
}

// The edited file is read back through include or load, as the program
// has them defined.
void then_load(const char* loader, const char* file) {
  ilValue s = ilFindSymbol(loader);
  if (!s || ilGetFunction(s) == ilNil) return;
  ilValue arg = ilMakeString(file);
  ilFuncallArgs(s, 1, &arg);
}

ilValue edit(int n, ilValue* a, bool always_vi, const char* loader) {
  ilValue last = ilIntern("_filelastedited");
  std::string file;
  if (n > 0) {
    file = ilGetString(a[0]);
    ilSetValue(last, ilMakeString(file.c_str()));
  } else {
    ilValue v = ilGetValue(last);
    file = (is_string(v) || is_symbol(v)) && v != ilSymUnbound() ? ilGetString(v) : "temp.il";
  }
  if (const char* simple = kwSimplifyFileName(file.c_str(), nullptr)) file = simple;
  std::string command = editor_command(file, always_vi);
  if (command.size() >= 1024) command.resize(1023);
  bool ok = runner(command.c_str()) == 0;
  if (loader) then_load(loader, file.c_str());
  return t_or_nil(ok);
}

ilValue bi_ed(int n, ilValue* a) { return edit(n, a, false, nullptr); }
ilValue bi_edi(int n, ilValue* a) { return edit(n, a, false, "include"); }
ilValue bi_edl(int n, ilValue* a) { return edit(n, a, false, "load"); }
ilValue bi_vi(int n, ilValue* a) { return edit(n, a, true, nullptr); }
ilValue bi_vii(int n, ilValue* a) { return edit(n, a, true, "include"); }
ilValue bi_vil(int n, ilValue* a) { return edit(n, a, true, "load"); }

ilValue bi_sh(int n, ilValue* a) { return t_or_nil(runner(n > 0 ? ilGetString(a[0]) : "sh") == 0); }

ilValue bi_csh(int n, ilValue* a) {
  if (n == 0) return t_or_nil(runner("csh") == 0);
  const char* command = ilGetString(a[0]);
  if (std::strlen(command) > 1004) ilError("csh", "command exceeds buffer");
  std::string line = std::string("csh -c \"") + command + "\"";
  return t_or_nil(runner(line.c_str()) == 0);
}

ilValue bi_get_version(int n, ilValue*) {
  return ilMakeString(n > 0 ? "(Sub-version not defined.)" : "(Version not defined.)");
}

ilValue bi_status(int, ilValue* a) { return ilStatus(pname(a[0])); }
ilValue bi_sstatus(int, ilValue* a) { return iliSetStatus(pname(a[0]), a[1]); }

const ilBuiltinRow kSystemRows[] = {
    {"status", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_status, 0},
    {"_catch", 0, nullptr, IL_LAMBDA_VEC, 3, 3, "gUU", (void*)bi_catch, 0},
    {"_throw", 0, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_throw, 0},
    {"_unwindProtect", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "UU", (void*)bi_unwind_protect, 0},
    {"getCurrentTime", 0, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_current_time, 0},
    {"timeToString", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_time_to_string, 0},
    {"_timeToString", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "xS", (void*)bi__time_to_string, 0},
    {"stringToTime", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_string_to_time, 0},
    {"_timeToTmlist", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_time_to_tmlist, 0},
    {"_tmlistToTime", 0, nullptr, IL_LAMBDA_VEC, 9, 9, "x", (void*)bi_tmlist_to_time, 0},
    {"compareTime", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "tt", (void*)bi_compare_time, 0},
    {"ed", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_ed, 0},
    {"edi", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_edi, 0},
    {"edl", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_edl, 0},
    {"vi", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "S", (void*)bi_vi, 0},
    {"vii", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "S", (void*)bi_vii, 0},
    {"vil", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "S", (void*)bi_vil, 0},
    {"sh", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_sh, 0},
    {"csh", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_csh, 0},
    {"getVersion", 0, nullptr, IL_LAMBDA_VEC, 0, 1, nullptr, (void*)bi_get_version, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

// ---- foreach and setof ----------------------------------------------------------

ilValue list_of(std::initializer_list<ilValue> items) {
  ilValue out = ilNil;
  for (auto it = items.end(); it != items.begin();) out = ilCons(*--it, out);
  return out;
}

}  // namespace

// ---- interfaces -----------------------------------------------------------------

ilValue ilStatus(const char* name) {
  int id = switch_id(name);
  if (id < 0) ilErrorWithValue("status", "unknown switch", ilIntern(name));
  if (id == S_STACKTRACE) return ilMakeInt(stacktrace_frames);
  if (id == S_DEBUGLOG) return t_or_nil(debug_log != nullptr);
  if (id == S_TRACEARGS) return t_or_nil((iliES.hook_flags & iliHookTraceArgs) != 0);
  return t_or_nil(flags[id]);
}

ilValue iliSetStatus(const char* name, ilValue value) {
  int id = switch_id(name);
  if (id < 0 || id == S_INCXTBUILD) ilErrorWithValue("sstatus", "unknown switch", ilIntern(name));
  bool on = value != ilNil;
  switch (id) {
    case S_STACKTRACE:
      stacktrace_frames = ilIsFixnum(value) ? int(ilGetInt(value)) : 0;
      flags[id] = stacktrace_frames != 0;
      return value;
    case S_WRITEPROTECT:
      set_flag(S_WRITEPROTECT, on);
      if (on) set_flag(S_LAZYCOMP, false);
      return value;
    case S_LAZYCOMP:
      set_flag(S_LAZYCOMP, on);
      if (on) set_flag(S_WRITEPROTECT, false);
      return value;
    case S_ECHOINPUT:
      set_flag(id, on);
      ilSetValue(ilIntern("_echo"), t_or_nil(on));
      return value;
    case S_DEBUGMODE:
      set_flag(id, on);
      set_flag(S_WRITEPROTECTALL, !on);
      return value;
    case S_DEBUGLOG:
      if (on) {
        if (!is_string(value)) ilErrorWithValue("sstatus", "bad arguments", value);
        if (debug_log) {
          ilWarn("sstatus", "debugLog is already on\n");
          return value;
        }
        debug_log = std::fopen(ilGetString(value), "w");
        if (!debug_log) ilErrorWithValue("sstatus", "could not open file", value);
      } else if (debug_log) {
        std::fclose(debug_log);
        debug_log = nullptr;
      }
      flags[id] = debug_log != nullptr;
      return value;
    case S_DEBUGCONTEXT:
      if (on && !context_log) context_log = kwOpenTempFile("context", ".log");
      if (!on && context_log) {
        std::fclose(context_log);
        context_log = nullptr;
      }
      set_flag(id, on);
      return value;
    default:
      set_flag(id, on);
      return value;
  }
}

bool ilStatusFlag(const char* name) {
  int id = switch_id(name);
  return id >= 0 && flags[id];
}

int ilStatusStacktrace() { return stacktrace_frames; }
FILE* ilDebugLogFile() { return debug_log; }
FILE* ilContextLogFile() { return context_log; }
void iliSetInCxtBuild(bool on) { flags[S_INCXTBUILD] = on; }

int ilRunCommandLine(const char* line) { return runner(line); }

ilCommandRunner ilSetCommandRunner(ilCommandRunner r) {
  ilCommandRunner old = runner;
  runner = r ? r : spawn_shell;
  return old;
}

ilValue iliMeasureTime(const std::function<void()>& body) {
  kw_rusage before{}, after{};
  kw_time_value wall0{}, wall1{};
  kwGetRusage(0, &before);
  kwGetTimeOfDay(&wall0, nullptr);
  body();
  kwGetRusage(0, &after);
  kwGetTimeOfDay(&wall1, nullptr);
  auto seconds = [](const kw_time_value& a, const kw_time_value& b) {
    return double(b.seconds - a.seconds) + double(b.microseconds - a.microseconds) * 1e-6;
  };
  return ilList4(ilMakeFloat(seconds(before.user, after.user)), ilMakeFloat(seconds(before.system, after.system)),
                 ilMakeFloat(seconds(wall0, wall1)), ilMakeInt(after.other[5] - before.other[5]));
}

namespace {
// The body compiled code hands over as a function without parameters, or a
// form given by apply or funcall.
ilValue run_body(ilValue body) {
  return ilIsCellOf(body, IL_FUNOBJ) ? iliTlCallValues(body, 0, nullptr) : ilEval(body);
}
ilValue bi_measure_time(int, ilValue* a) {
  ilValue body = a[0];
  return iliMeasureTime([&] { run_body(body); });
}
// The body under a top-level marker: t, or what an error handed the marker
// (ERROR as it is, anything else as a one-element list).
ilValue bi_toplevelset(int, ilValue* a) {
  ilValue body = a[0];
  ilValue result;
  if (ilTopLevelCall([&] { return run_body(body); }, &result)) return sym.t;
  return result == sym.error ? result : ilCons(result, ilNil);
}
}  // namespace

bool iliForeachNamesMapper(ilValue args) {
  static const char* const kMaps[] = {"mapcar", "mapcan", "mapc", "map", "maplist"};
  if (!ilIsListWord(args) || !is_symbol(car_of(args)) || ilLength(args) < 3) return false;
  for (const char* m : kMaps)
    if (std::strcmp(pname(car_of(args)), m) == 0) return true;
  return false;
}

ilValue iliExpandForeach(ilValue form) {
  ilValue args = ilCdr(form);
  ilValue mapper = ilIntern("mapc");
  // A leading map function name is followed by the variables, the lists and
  // the body.
  if (iliForeachNamesMapper(args)) {
    mapper = car_of(args);
    args = cdr_of(args);
  }
  if (!ilIsListWord(args)) ilErrorWithValue("foreach", "second arg must be a symbol or list of symbols", form);
  ilValue vars = car_of(args);
  ilValue rest = cdr_of(args);
  ilValue lists = ilNil;
  if (is_symbol(vars) && vars != ilNil) {
    if (!ilIsListWord(rest)) ilErrorWithValue("foreach", "second arg must be a symbol or list of symbols", form);
    lists = ilCons(car_of(rest), ilNil);
    rest = cdr_of(rest);
    vars = ilCons(vars, ilNil);
  } else if (ilIsListWord(vars)) {
    for (ilValue l = vars; ilIsListWord(l); l = cdr_of(l)) {
      if (!is_symbol(car_of(l)) || car_of(l) == ilNil)
        ilErrorWithValue("foreach", "formal argument list can only contain (unquoted) symbols", car_of(l));
      if (!ilIsListWord(rest)) ilErrorWithValue("foreach", "second arg must be a symbol or list of symbols", form);
      lists = ilCons(car_of(rest), lists);
      rest = cdr_of(rest);
    }
    lists = ilReverse(lists);
  } else {
    ilErrorWithValue("foreach", "second arg must be a symbol or list of symbols", form);
  }
  ilValue lambda = ilCons(ilIntern("lambda"), ilCons(vars, rest));
  return ilCons(mapper, ilCons(lambda, lists));
}

ilValue iliExpandSetof(ilValue form) {
  ilValue args = ilCdr(form);
  if (ilIsListWord(args) && is_symbol(car_of(args)) && car_of(args) != ilNil) return form;
  if (ilLength(args) != 3 || !ilIsListWord(car_of(args)) || ilLength(car_of(args)) != 1 ||
      !is_symbol(car_of(car_of(args))))
    ilErrorWithValue("setof", "improper argument list", form);
  ilValue var = car_of(car_of(args));
  ilValue list = car_of(cdr_of(args));
  ilValue cond = car_of(cdr_of(cdr_of(args)));
  ilValue body = list_of({ilIntern("if"), cond, list_of({ilIntern("ncons"), var})});
  return iliExpandForeach(list_of({ilIntern("foreach"), ilIntern("mapcan"), var, list, body}));
}

void ilPrintToCommandPort(ilValue v) {
  ilValue port = ilGetValue(ilIntern("_commandport"));
  std::string line = ilPrintToString(v) + "\n";
  if (ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED && ilPortOf(port)->direction == IL_PORT_OUT) {
    ilPortPuts(line.c_str(), port);
    ilPortOf(port)->flush(ilPortOf(port));
  } else {
    std::fputs(line.c_str(), stdout);
  }
}

struct ilUserIterator {
  ilValue object;
  void* state;
};

ilUserIterator* iliUserIterBegin(ilValue obj) {
  if (!ilIsUserObject(obj) || !iliUserHas(obj, IL_M_ITER_BEGIN)) return nullptr;
  TypeRecord& r = heap.users[ilUserObjectId(obj)];
  void* state = reinterpret_cast<void* (*)(ilValue)>(r.methods->slot[IL_M_ITER_BEGIN])(obj);
  if (!state) return nullptr;
  return new ilUserIterator{obj, state};
}

bool iliUserIterNext(ilUserIterator* it, ilValue* next) {
  TypeRecord& r = heap.users[ilUserObjectId(it->object)];
  auto fn = reinterpret_cast<bool (*)(void*, ilValue*)>(r.methods->slot[IL_M_ITER_NEXT]);
  return fn && fn(it->state, next);
}

void iliUserIterEnd(ilUserIterator* it) {
  if (!it) return;
  TypeRecord& r = heap.users[ilUserObjectId(it->object)];
  if (auto fn = reinterpret_cast<void (*)(void*)>(r.methods->slot[IL_M_ITER_END])) fn(it->state);
  delete it;
}

namespace il {
void register_system_builtins() {
  ilAddFuncArray(kSystemRows);
  // sstatus is a special form (its switch name is taken as written); its
  // row is the compiler's, the work is done here.
  iliSetSpecialFormHelper(61, bi_sstatus);
  iliSetSpecialFormHelper(66, bi_toplevelset);
  iliSetSpecialFormHelper(69, bi_measure_time);
  init_switches();
}
}  // namespace il
