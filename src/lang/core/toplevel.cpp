// The top level: the read-eval-print loop, the string-evaluation entry
// points of the host program, error traps from native code, the before- and
// after-call hooks, prompts, the exit sequence and command aliases.
#include "lang/core/toplevel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/messages.h"
#include "lang/core/reader.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/hooks.h"
#include "lang/lib/loader.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"

using namespace il;

namespace {

// Also the size that buffers passed to iliMakePrompt and ilErrSetStrToStr must have, since both
// write up to this bound without knowing the real size.
constexpr size_t kBuffer = 8188;
constexpr int kHookLimit = 20;
const char* const kMainPrompt = "> ";
const char* const kNestedPrompt = "<%d> ";

std::string main_prompt = kMainPrompt;
std::string nested_prompt = kNestedPrompt;
// Counts the running top levels, including evaluations by ilEvalString. Zero means that resume and
// reset have nothing to act on.
int depth = 0;
int command_count = 0;
int top_syntax_mode = 0;
// Set to 2 when the line check rejects a line, and back to 0 before the evaluation of a line
// starts in ilTopLevel.
int error_origin = 0;
// Lets ilExit notice that it was entered again from one of its own exit functions.
bool exit_in_progress = false;

// Each of the four hook arrays is kept dense: slots below its count are in use and hooks run in
// slot order, so removal has to close the gap.
ilValue before_fns[kHookLimit];
ilValue after_fns[kHookLimit];
ilBeforeCallFn before_native[kHookLimit];
ilAfterCallFn after_native[kHookLimit];
int before_count = 0, after_count = 0, before_native_count = 0, after_native_count = 0;
bool hooks_protected = false;

void default_prompt_output(const char* prompt) {
  iliPortWrite(iliCheckOutputPort("poport", "stdout"), prompt);
}
ilPromptFn prompt_fn = default_prompt_output;
ilExitCallback exit_callback = nullptr;

ilValue var(const char* name) { return symbol_cell(ilIntern(name))->value; }

// A function cell holding a plain list counts as callable too, besides real function objects.
bool callable(ilValue s) {
  ilValue f = symbol_cell(s)->function;
  return f != ilNil && (ilIsFunction(f) || ilIsListWord(f));
}

// All slots are protected at once, empty ones included, so later registrations only have to store
// into them. The flag keeps a second call from protecting the same slots again.
void protect_hooks() {
  if (hooks_protected) return;
  hooks_protected = true;
  for (int i = 0; i < kHookLimit; ++i) {
    IL_PROTECT(before_fns[i]);
    IL_PROTECT(after_fns[i]);
  }
}

// Replaces every "%d" of a prompt by the next number.
std::string fill_prompt(const std::string& prompt, int first, int second) {
  std::string out;
  int used = 0;
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] == '%' && i + 1 < prompt.size() && prompt[i + 1] == 'd') {
      // The first "%d" takes the first number and every later one the second: "%d/%d/%d" with 2
      // and 7 becomes "2/7/7". A doubled percent sign gives one, and a percent sign before any
      // other character is copied.
      out += std::to_string(used++ == 0 ? first : second);
      ++i;
    } else if (prompt[i] == '%' && i + 1 < prompt.size() && prompt[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += prompt[i];
    }
  }
  return out;
}

// Saves and restores the errset property around hook calls.
struct ErrsetPropGuard {
  // Held in an object so that each way out of the hook runners puts the property back. Traps set
  // for the hooks thus leave it as the command itself left it.
  ilValue saved;
  ErrsetPropGuard() : saved(ilGetProp(sym.errset, sym.errset)) {}
  ~ErrsetPropGuard() { ilPutProp(sym.errset, saved, sym.errset); }
};

// Hooks are run by evaluating a call form, so without the quote the line or result would itself be
// evaluated as an argument.
ilValue quoted(ilValue v) { return ilList2(ilIntern("quote"), v); }

}  // namespace

// Null when no function is running.
const char* iliCurrentCallName() {
  ilValue fn = iliTlCurrentFunction();
  return fn ? ilFunctionName(fn) : nullptr;
}

int iliTopLevelDepth() { return depth; }
int iliTopLevelSyntaxMode() { return top_syntax_mode; }
int iliErrorOrigin() { return error_origin; }
void iliSetErrorOrigin(int origin) { error_origin = origin; }

// ---- the line check ------------------------------------------------------------------

ilValue iliCheckTopForm(ilValue line, bool scheme) {
  // Nil and t are signals from the reader and not forms; callers test for them before they
  // evaluate.
  if (line == ilNil || line == sym.t) return line;
  if (!ilIsListWord(line)) {
    error_origin = 2;
    ilErrorWithValue("toplevel", "Illegal expression", line);
  }
  ilValue first = car_of(line);
  // With several elements the first decides. A symbol makes the whole line one call, so the line
  // foo 1 2 becomes ((foo 1 2)); anything else leaves a list of separate forms, evaluated one
  // after the other.
  if (cdr_of(line) != ilNil) return is_symbol(first) ? ilCons(line, ilNil) : line;
  // A lone constant or list needs no lookup, and a symbol whose name starts with '?' is passed on
  // without the unbound test.
  if (!is_symbol(first) || pname(first)[0] == '?') return line;
  SymbolCell* s = symbol_cell(first);
  // In Scheme syntax the function goes before the variable: a callable name typed alone becomes a
  // call without arguments, unless the 0x80 flag marks it as a variable.
  if (scheme) {
    if (!(s->var_flags & 0x80) && callable(first)) return ilCons(ilCons(first, ilNil), ilNil);
    return line;
  }
  // Here the variable goes first. Only an unbound name is tried as a function, so foo turns into
  // ((foo)) if callable and is an error if not.
  if (s->value == sym.unbound) {
    if (callable(first)) return ilCons(ilCons(first, ilNil), ilNil);
    error_origin = 2;
    ilErrorWithValue("toplevel", "undefined variable", first);
  }
  return line;
}

// Gives the value of the last form, or nil for an empty line. There is no trap in here, so an
// error in one form drops the forms after it.
ilValue iliEvalTopForms(ilValue line, int syntax_mode, ilValue env) {
  ilValue result = ilNil;
  for (ilValue l = line; ilIsListWord(l); l = cdr_of(l))
    result = iliEvalInSyntax(car_of(l), syntax_mode, env);
  return result;
}

// ---- hooks -------------------------------------------------------------------------------

int ilRegCBeforeCall(ilBeforeCallFn fn) {
  // Full arrays are refused before the store. The return value is the new number of hooks, not an
  // index to unregister by.
  if (before_native_count >= kHookLimit)
    ilError("ilRegCBeforeCall", "number of functions registered exceeds limit-20");
  before_native[before_native_count++] = fn;
  return before_native_count;
}

int ilRegCAfterCall(ilAfterCallFn fn) {
  if (after_native_count >= kHookLimit)
    ilError("ilRegCAfterCall", "number of functions registered exceeds limit-20");
  after_native[after_native_count++] = fn;
  return after_native_count;
}

namespace {
// Removes the first match only and shifts the later hooks down, which keeps their order; callers
// repeat it to remove duplicates.
template <typename F>
bool remove_one(F* fns, int& count, void* fn) {
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<void*>(fns[i]) != fn) continue;
    for (int j = i; j + 1 < count; ++j) fns[j] = fns[j + 1];
    fns[--count] = nullptr;
    return true;
  }
  return false;
}
// Drops all occurrences in one pass and keeps the order of the rest. Clearing the freed tail keeps
// the protected slots from holding on to old symbols.
void remove_symbol(ilValue* fns, int& count, ilValue s) {
  int out = 0;
  for (int i = 0; i < count; ++i)
    if (fns[i] != s) fns[out++] = fns[i];
  for (int i = out; i < count; ++i) fns[i] = 0;
  count = out;
}
}  // namespace

ilValue ilUnregCCallBack(void* fn) {
  bool any = false;
  // Each turn removes one entry, and the after array is searched only when the before array has no
  // match left. A function registered twice, or in both arrays, is therefore removed completely.
  while (remove_one(before_native, before_native_count, fn) ||
         remove_one(after_native, after_native_count, fn))
    any = true;
  return any ? sym.t : ilNil;
}

// Each hook sees the line as the hooks before it left it. Native hooks go first and run without an
// error trap here; a zero result keeps the line.
ilValue iliRunBeforeCall(ilValue line) {
  for (int i = 0; i < before_native_count; ++i) {
    ilValue r = before_native[i](line);
    if (r) line = r;
  }
  // Returning here spares the guard's property access when there are no interpreted hooks.
  if (before_count == 0) return line;
  ErrsetPropGuard guard;
  for (int i = 0; i < before_count; ++i) {
    ilValue f = before_fns[i];
    ilValue r = iliErrSet(ilList2(f, quoted(line)), ilNil, true, 2);
    // A failed hook yields nil and is skipped, while a successful one yields its value wrapped in
    // a list. That tells a hook returning nil, which arrives as (nil), from one that failed.
    if (r == ilNil) continue;
    ilValue v = car_of(r);
    if (v == ilNil || v == line) continue;
    // The line must stay a list of forms, because the evaluation loops walk it as one. Other
    // values are reported and dropped.
    if (!ilIsListWord(v)) {
      ilWarn("Toplevel", "BeforeCall '%s' returns non-list form, ignored.", pname(f));
      iliFlushWarn();
      continue;
    }
    line = v;
  }
  return line;
}

// Results are discarded, and each hook has its own trap, native ones included, so one failing hook
// doesn't keep the others from running.
void iliRunAfterCall(ilValue line, ilValue result) {
  if (after_native_count == 0 && after_count == 0) return;
  ErrsetPropGuard guard;
  for (int i = 0; i < after_native_count; ++i) {
    ilAfterCallFn fn = after_native[i];
    ilValue r;
    ilErrSet([&] { fn(line, result); return ilNil; }, true, &r);
  }
  for (int i = 0; i < after_count; ++i)
    iliErrSet(ilList3(after_fns[i], quoted(line), quoted(result)), ilNil, true, 2);
}

// ---- prompts -----------------------------------------------------------------------------

ilValue ilPromptOutput(ilPromptFn fn) {
  // A null function turns prompts off, as iliPrintPrompt then returns at once.
  prompt_fn = fn;
  return sym.t;
}

// The buffer must hold kBuffer bytes. Mode 1 puts "ILS-" in front, mode 3 "SCM-" and mode 0
// nothing.
const char* iliMakePrompt(int syntax_mode, char* buffer) {
  std::string text;
  if (syntax_mode & 1) text = (syntax_mode & 2) ? "SCM-" : "ILS-";
  if (iliDebugMode()) {
    // Debug mode replaces both configured prompts: level 1 shows "1> " and level 2 "Debug 2> ".
    int d = iliDebuggerDepth();
    text += (d > 1 ? "Debug " : "") + std::to_string(d) + "> ";
  } else if (depth <= 1) {
    // The number order differs between the two prompts: the main one gets the command count first,
    // the nested one the depth and then the count. At depth 2 the default nested prompt reads "<2>
    // ".
    text += fill_prompt(main_prompt, command_count, 0);
  } else {
    text += fill_prompt(nested_prompt, depth, command_count);
  }
  std::snprintf(buffer, kBuffer, "%s", text.c_str());
  return buffer;
}

void iliPrintPrompt(int syntax_mode) {
  if (!prompt_fn) return;
  char buffer[kBuffer];
  prompt_fn(iliMakePrompt(syntax_mode, buffer));
}

// ---- error traps ---------------------------------------------------------------------------

ilValue iliErrSet(ilValue form, ilValue env, bool print, int result_mode) {
  // An environment implies syntax mode 1, and nil implies mode 0. Of the result modes only 1 is
  // told apart, as the last argument of ilErrSet.
  ilValue result;
  ilErrSet([&] { return iliEvalInSyntax(form, (env != ilNil) ? 1 : 0, env); }, print, &result,
           result_mode == 1);
  return result;
}

ilValue ilErrSet(ilValue form) { return iliErrSet(form, ilNil, false, 2); }
ilValue ilErrSetPrint(ilValue form, bool print) { return iliErrSet(form, ilNil, print, 2); }

// Messages are printed only if a second argument is there and isn't nil.
ilValue iliErrSetArgs(int n, ilValue* a) { return iliErrSet(a[0], ilNil, n > 1 && a[1] != ilNil, 2); }
ilValue iliErrSetSArgs(int n, ilValue* a) { return iliErrSet(a[0], ilNil, n > 1 && a[1] != ilNil, 1); }

// Applies the function directly and builds no call form, so the arguments aren't evaluated a
// second time.
ilValue iliErrSetApply(ilValue fn, ilValue args, bool print) {
  ilValue result;
  ilErrSet([&] { return iliApplyFunction(fn, args); }, print, &result);
  return result;
}

// Success gives the value wrapped in a list and failure the bare value from ilTopLevelCall, so a
// form that returns nil gives (nil). A function object is called without arguments instead of
// being evaluated.
ilValue ilToplevelSet(ilValue form, ilValue env) {
  ilValue result;
  bool ok = ilTopLevelCall(
      [&] {
        if (ilIsCellOf(form, IL_FUNOBJ)) return iliApplyFunction(form, ilNil);
        return iliEvalInSyntax(form, env != ilNil ? 1 : 0, env);
      },
      &result);
  return ok ? ilCons(result, ilNil) : result;
}

// The text may hold several forms; they are read and evaluated inside the same trap, so a syntax
// error is caught as well.
ilValue iliErrSetEval(const char* text, int syntax_mode, bool print, int, int result_mode) {
  ilValue result;
  ilErrSet([&] { return iliEvalStringForms(text, syntax_mode, true); }, print, &result,
           result_mode == 1);
  return result;
}

ilValue ilErrSetString(const char* text, bool print) { return iliErrSetEval(text, 0, print, 0, 2); }
ilValue ilErrSetStringQuiet(const char* text) { return iliErrSetEval(text, 0, false, 0, 2); }

// The buffer must have room for kBuffer bytes, and longer output is cut. On failure the printed
// form of the message string takes the place of the value.
char* ilErrSetStrToStr(const char* text, char* buffer) {
  ilValue r = ilErrSetStringQuiet(text);
  std::string printed =
      r != ilNil ? iliPrintValue(car_of(r))
                 : iliPrintValue(ilMakeString("*ERROR* (ilErrSetStrToStr) NULL result returned; "
                                              "possibly due to bad command syntax."));
  std::snprintf(buffer, kBuffer, "%s", printed.c_str());
  return buffer;
}

// ---- string evaluation ---------------------------------------------------------------------

ilValue ilEvalString(const char* text) {
  // A null or empty text gives 0, as does a line that can't be read or holds nothing to evaluate.
  if (!text || !*text) return 0;
  ilValue line = ilNil;
  ilValue trapped;
  bool ok = ilErrSet(
      [&] {
        // The checked line is kept through the captured variable, since the trap hands back its
        // own result in trapped.
        line = iliCheckTopForm(iliLineReadString(text, 0, true), false);
        return line;
      },
      true, &trapped);
  if (!ok) {
    iliFlushWarn();
    return 0;
  }
  if (line == ilNil || line == sym.t) return 0;
  // Raised only after the line is accepted. A top level opened by the text then runs at depth 2 or
  // more and shows the nested prompt.
  ++depth;
  struct DepthGuard {
    ~DepthGuard() { --depth; }
  } guard;
  line = iliRunBeforeCall(line);
  ilValue result = ilNil;
  // Each form has its own trap, so after an error the next form still runs, unlike in ilTopLevel.
  // The result comes from the last form and is a one-element list on success; the after-call hooks
  // get it in that shape.
  for (ilValue l = line; ilIsListWord(l); l = cdr_of(l)) result = ilToplevelSet(car_of(l));
  iliDrainOutput();
  iliRunAfterCall(line, result);
  return result;
}

// ---- the read-eval-print loop --------------------------------------------------------------

namespace {

// Anything but an integer, such as the initial nil, means no limit.
int print_limit(const char* name) {
  ilValue v = var(name);
  return ilIsFixnum(v) ? int(ilGetInt(v)) : ilNoLimit;
}

void print_result(ilValue result) {
  ilValue port = var("roport");
  // Only the symbol t turns pretty printing on, not any non-nil value. The binding of _ppport
  // spans the print call alone and has to be undone before the function returns.
  bool pretty = var("pprintresult") == sym.t;
  if (pretty) iliTlBind(ilIntern("_ppport"), port);
  ilPrintValue(result, print_limit("printlevel"), print_limit("printlength"), port, nullptr, pretty,
               false, false);
  if (pretty) iliTlUnbind();
  ilTerpri(port);
  ilDrainPort(port);
}

struct TopRecord {
  int syntax_mode;
  int count;
  long reader_state;
};

}  // namespace

ilValue ilTopLevel(int kind, int syntax_mode, ilValue env, int frame_tag) {
  (void)frame_tag;
  // Mode and environment are brought in line before anything is saved: a Scheme mode without an
  // environment gets the Scheme top-level one, and an environment without a mode gets mode 1.
  if (syntax_mode && env == ilNil) env = iliSchemeTopLevelEnv();
  if (env != ilNil && !syntax_mode) syntax_mode = 1;
  // A jump to an outer top level (reset, quitting a debug level) passes
  // through this one: its depth, mode and count go back on the way out too.
  struct Restore {
    // The old values are taken when the object is built, so it has to come before the assignments
    // below. The depth is raised after that and lowered by the destructor.
    TopRecord saved{top_syntax_mode, command_count, 0};
    bool delivering = iliSuspendErrorDelivery();
    ~Restore() {
      iliResumeErrorDelivery(delivering);
      --depth;
      top_syntax_mode = saved.syntax_mode;
      command_count = saved.count;
    }
  } restore;
  top_syntax_mode = syntax_mode;
  command_count = 0;
  ++depth;
  ilValue result = ilNil;
  for (;;) {
    // Counts turns of the outer loop, so blank lines, which stay in the inner one, don't raise the
    // number shown in the prompt.
    ++command_count;
    bool prompted = false;
    ilValue value;
    int status = 0;
    // Each turn runs one command in a trap of its own. After an error the outer loop simply starts
    // the next turn with a new prompt.
    bool ok = ilTopLevelCall(
        [&] {
          for (;;) {
            if (!prompted) {
              // Pending warnings have to come out before the prompt, or they would land behind it
              // on the input line.
              iliFlushWarn();
              iliPrintPrompt(syntax_mode);
              iliResetReaderCounters();
              prompted = true;
            }
            ilValue line = iliCheckTopForm(iliRead(ilNil, syntax_mode, IL_READ_LINE), syntax_mode & 1);
            // Reading another line shows that an earlier exit didn't go through, for instance
            // because an exit function raised an error. With the flag left set, the next ilExit
            // would abort the program.
            exit_in_progress = false;
            // An empty line is answered with a newline and a new prompt, and the hooks never see
            // it.
            if (line == ilNil) {
              iliPortWrite(var("roport"), "\n");
              prompted = false;
              continue;
            }
            if (line == sym.t) {
              // The prompt is repeated only for standard input or when _echo is set; other input
              // goes on without one.
              if (iliReadingStandardInput() || var("_echo") != ilNil) prompted = false;
              iliResetReaderCounters();
              continue;
            }
            // From here on errors belong to the evaluation and no longer to the line check.
            error_origin = 0;
            line = iliRunBeforeCall(line);
            ilValue r = iliEvalTopForms(line, syntax_mode, env);
            // Output of the command is drained before its value is printed, so the two appear in
            // order. The after-call hooks then get the line as the before-call hooks changed it,
            // with the bare value.
            iliDrainOutput();
            print_result(r);
            iliRunAfterCall(line, r);
            return r;
          }
        },
        &value, &status, kind == 'b');
    // Only a jump meant to leave this level ends the loop, and the value it carries becomes the
    // result. A finished command or an ordinary error goes on with the next turn.
    if (!ok && iliTopLevelLeaving(status)) {
      result = value;
      break;
    }
    // Stepping ends with the command it began in: top-level code has no
    // form markers to stop at, and a level that goes on after an error
    // steps no more.
    iliES.hook_flags &= ~iliHookStepModes;
  }
  return result;
}

// ---- exit ------------------------------------------------------------------------------------

void ilRegExitCallback(ilExitCallback fn) {
  // The first callback registered stays; later calls have no effect.
  if (!exit_callback) exit_callback = fn;
}

// Returns 0 only when the exit is called off. Before-exit functions may veto it, then output is
// drained, the after-exit functions run, and the host's callback has the last word.
int ilExit(int status, bool force) {
  // An exit function that calls exit itself would recurse without end, so a second entry aborts.
  if (exit_in_progress) {
    std::fputs("** Program aborted -- possibly looping exits.\n", stderr);
    std::abort();
  }
  exit_in_progress = true;
  iliCheckOutputPort("errport", "stderr");
  iliCheckOutputPort("poport", "stdout");
  ilValue ignore = ilIntern("ignoreExit");
  ilValue before = ilIntern("exitbefore");
  for (ilValue l = symbol_cell(before)->value; ilIsListWord(l); l = cdr_of(l)) {
    // The function is called before force is looked at, so a forced exit still runs them all and
    // ignores the vetoes. A veto stops the walk, but functions already called aren't undone.
    if (iliApplyFunction(car_of(l), ilNil) == ignore && !force) {
      exit_in_progress = false;
      return 0;
    }
  }
  // A function named exitbefore is called as well, after the list in the variable of the same
  // name, and has the same right to veto.
  if (symbol_cell(before)->function != ilNil &&
      iliApplyFunction(before, ilNil) == ignore && !force) {
    exit_in_progress = false;
    return 0;
  }
  if (!iliReadingStandardInput() && var("_echo") == ilNil) iliPortWrite(ilPortVariable("stdout"), "\n");
  iliDrainOutput();
  ilValue after = ilIntern("exitafter");
  // Results are ignored here, so an after-exit function can't veto.
  for (ilValue l = symbol_cell(after)->value; ilIsListWord(l); l = cdr_of(l))
    iliApplyFunction(car_of(l), ilNil);
  if (symbol_cell(after)->function != ilNil) iliApplyFunction(after, ilNil);
  // A forced exit ends here and skips the host's callback and the normal process shutdown.
  if (force) std::abort();
  // A positive result calls the exit off even though the after-exit functions have run. The flag
  // is cleared so that a later exit can start afresh.
  if (exit_callback && exit_callback(status) > 0) {
    exit_in_progress = false;
    return 0;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

// ---- built-ins -------------------------------------------------------------------------------

namespace {

// 1 while a debugger top level runs.
bool in_debugger = false;
const char* const kDebugHint =
    "Type (help \"debug\") for a list of commands or debugQuit to exit the toplevel.\n";

// A string's text as %s prints it; anything else as %L does.
std::string text_of(ilValue v) { return ilIsString(v) ? std::string(ilGetString(v)) : iliPrintValue(v); }

// The error debugger: errorHandler's arguments (the routine's name, the
// error count, two flags and the list of the message and the offending
// value) are reported, then a nested top level reads commands until a
// jump leaves it.
ilValue bi_debugger(int n, ilValue* a) {
  ilValue port = iliCheckOutputPort("poport", "stdout");
  if (n > 0 && a[0] != ilNil)
    iliPortWrite(port, ("*** Error in routine " + text_of(a[0]) + ":\n").c_str());
  if (n > 4 && ilIsListWord(a[4])) {
    ilValue message = car_of(a[4]), rest = cdr_of(a[4]);
    iliPortWrite(port, ("Message: " + text_of(message)).c_str());
    if (ilIsListWord(rest) && car_of(rest) != ilNil)
      iliPortWrite(port, (" - " + iliPrintValue(car_of(rest)) + "\n").c_str());
    else
      iliPortWrite(port, "\n");
  }
  iliPortWrite(port, "Entering new debug toplevel due to error:\n");
  // The hint is left out when one error debugger opens inside another.
  if (!in_debugger) iliPortWrite(port, kDebugHint);
  ilValue trace_args[4] = {ilNil, ilNil, ilNil, port};
  iliTlCallValues(ilGetFunction(ilIntern("stacktrace")), 4, trace_args);
  // The former value is restored and not simply cleared, so leaving an inner debugger keeps the
  // outer one marked as running.
  struct Nesting {
    bool saved = in_debugger;
    ~Nesting() { in_debugger = saved; }
  } nesting;
  in_debugger = true;
  return ilTopLevel('d', 0, ilNil, 0);
}

// The break handler's hint is printed once a run.
bool break_hint_shown = false;

// The built-in break handler: a nested top level in the environment of the
// break, which the stepping commands and debugQuit leave by their jumps.
ilValue bi_break_handler(int, ilValue* a) {
  // The environment also picks the syntax: ilTopLevel switches to mode 1 when it isn't nil.
  ilValue env = a[0];
  if (env != ilNil && !ilIsCellOf(env, IL_ENVOBJ))
    ilErrorWithValue("breakHandler", "argument must be an environment or nil", env);
  ilValue port = iliCheckOutputPort("poport", "stdout");
  // A stop caused by stepping prints no banner, which would otherwise appear at every step.
  if (iliBreakReason() != ilIntern("step")) iliPortWrite(port, "Entering new debug toplevel due to breakpoint:\n");
  if (!in_debugger && !break_hint_shown) {
    iliPortWrite(port, kDebugHint);
    break_hint_shown = true;
  }
  return ilTopLevel('b', 0, env, 0);
}

}  // namespace

// Compares the native function and not the name, so a program's own breakHandler isn't taken for
// the built-in one.
bool iliIsBuiltinBreakHandler(ilValue fn) {
  return ilIsCellOf(fn, IL_BINARY) && binary_cell(fn)->fn == reinterpret_cast<void*>(bi_break_handler);
}

namespace {

ilValue bi_toplevel(int n, ilValue* a) {
  // The value 3 sets bit 0 for the environment-based syntax and bit 1 for Scheme; symbols other
  // than ils and scm leave mode 0.
  int mode = 0;
  if (n > 0 && a[0] == ilIntern("ils")) mode = 1;
  if (n > 0 && a[0] == ilIntern("scm")) mode = 3;
  return ilTopLevel('\'', mode, n > 1 ? a[1] : ilNil, 0);
}

ilValue bi_ctoplevel(int, ilValue*) { return ilTopLevel('(', 0, ilNil, 0); }

// Without a running top level (the host evaluating a string) there is
// nothing to resume.
ilValue bi_resume(int n, ilValue* a) {
  if (depth <= 0) return ilNil;
  // The call leaves by a jump, so no return follows it; the same goes for iliResetTopLevel below.
  iliResumeTopLevel(n > 0 ? a[0] : ilNil);
}

ilValue bi_reset(int, ilValue*) {
  if (depth <= 0) ilError("reset", "not supported in this environment");
  iliResetTopLevel();
}

// Debugging is on while an error's debugger or a break's top level runs,
// and in debug mode, where an error handler's own top level counts too.
bool debugging() { return in_debugger || iliBreakReason() != ilNil || iliDebugMode(); }

// True when a top level opened inside the innermost debugger level (the
// catching kind, as ctoplevel runs) still runs above it.
bool form_open_in_debugger() {
  if (!debugging()) return false;
  // Walks from the newest frame down, and the first frame of either kind decides. A catching top
  // level above the handler means an open form, while one below it belongs to the time before the
  // debugger was entered.
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (f->type == KS_CATCH_TOP) return true;
    if (iliIsDebugHandlerFrame(f)) return false;
  }
  return false;
}

}  // namespace

// One level for the top level itself and one for each break or error
// handler running while a debugger or break level is open.
int iliDebuggerDepth() {
  // An error debugger opened inside a break has two handler frames and gives level 3, which
  // iliMakePrompt shows as "Debug 3> ".
  if (!in_debugger && iliBreakReason() == ilNil) return 1;
  int levels = 1;
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f)
    if (iliIsDebugHandlerFrame(f)) ++levels;
  return levels;
}

namespace {

ilValue bi_debug_form_on_stack(int, ilValue*) { return form_open_in_debugger() ? ilSymT() : ilNil; }

ilValue bi_debug_quit(int n, ilValue* a) {
  if (!debugging()) return ilNil;
  // Open forms block every variant, all included, and the user gets a message instead of an error.
  if (form_open_in_debugger()) {
    ilPrintOut("Cannot quit the debugger until the forms opened since the debugger was entered are closed.\n");
    return ilNil;
  }
  // No argument or nil leaves one debug level, all resets to the outermost top level, and _form
  // passes true to iliQuitDebugLevel. Other values do nothing.
  ilValue how = n > 0 ? a[0] : ilNil;
  if (how == ilNil) iliQuitDebugLevel(false);
  if (how == ilIntern("all")) bi_reset(0, nullptr);
  if (how == ilIntern("_form")) iliQuitDebugLevel(true);
  return ilNil;
}

std::string check_prompt(ilValue v, const char* fallback) {
  if (v == ilNil) return fallback;
  std::string p = ilGetString(v);
  // The text must be shorter than kBuffer so that it fits the prompt buffer with its end mark. The
  // error shows only its first 40 characters.
  if (p.size() >= kBuffer)
    ilErrorWithValue("setPrompts", "prompt exceeds buffer size",
                     ilMakeString((p.substr(0, 40) + "...").c_str()));
  // Only "%d" is replaced by fill_prompt, so the two likely mix-ups are refused here and not
  // printed literally in each prompt.
  const char* bad = p.find("%s") != std::string::npos   ? "setPrompts expected %d not %s in prompt -- "
                    : p.find("%n") != std::string::npos ? "setPrompts expected %d not %n in prompt -- "
                                                        : nullptr;
  if (bad) iliSignalError(iliMakeError(nullptr, (bad + p).c_str(), ilNil, false, "Error", false));
  return p;
}

ilValue bi_set_prompts(int, ilValue* a) {
  // Both prompts are checked before either is stored, so an error in the second leaves the first
  // unchanged.
  std::string first = check_prompt(a[0], kMainPrompt);
  std::string second = check_prompt(a[1], kNestedPrompt);
  main_prompt = first;
  nested_prompt = second;
  return sym.t;
}

ilValue bi_get_prompts(int, ilValue*) {
  return ilList2(ilMakeString(main_prompt.c_str()), ilMakeString(nested_prompt.c_str()));
}

// The function must exist at registration. The same symbol may be added twice and then runs twice
// per command, until resetCallBack removes all its entries.
ilValue register_hook(ilValue* fns, int& count, ilValue f, const char* name) {
  protect_hooks();
  if (!is_symbol(f) || symbol_cell(f)->function == ilNil)
    ilErrorWithValue(name, "arg must be an existing function", f);
  if (count >= kHookLimit) ilError(name, "number of functions registered exceeds limit-20");
  fns[count++] = f;
  return sym.t;
}

ilValue bi_reg_before_call(int, ilValue* a) {
  return register_hook(before_fns, before_count, a[0], "regBeforeCall");
}
ilValue bi_reg_after_call(int, ilValue* a) {
  return register_hook(after_fns, after_count, a[0], "regAfterCall");
}
// Clears the symbol from both lists and returns t even if it was in neither.
ilValue bi_reset_call_back(int, ilValue* a) {
  remove_symbol(before_fns, before_count, a[0]);
  remove_symbol(after_fns, after_count, a[0]);
  return sym.t;
}

ilValue bi_toplevelsetstring(int n, ilValue* a) {
  int mode = n > 1 ? iliSyntaxModeOf(a[1]) : 0;
  // The text is copied so that the evaluation reads its own copy and not the string cell of the
  // argument.
  std::string text = ilGetString(a[0]);
  ilValue result;
  // Success gives t and not the value of the text. On failure the error symbol is returned bare,
  // and any other value in a list.
  if (ilTopLevelCall([&] { return iliLoadString(text.c_str(), mode); }, &result)) return sym.t;
  return result == sym.error ? result : ilCons(result, ilNil);
}

ilValue errsetstring(int n, ilValue* a, int result_mode) {
  int mode = n > 2 ? iliSyntaxModeOf(a[2]) : 0;
  std::string text = ilGetString(a[0]);
  return iliErrSetEval(text.c_str(), mode, n > 1 && a[1] != ilNil, 0, result_mode);
}
ilValue bi_errsetstring(int n, ilValue* a) { return errsetstring(n, a, 2); }
ilValue bi_errsetstring_s(int n, ilValue* a) { return errsetstring(n, a, 1); }
ilValue bi_errset_apply(int n, ilValue* a) { return iliErrSetApply(a[0], a[1], n > 2); }

// New functions go to the front, so the one registered last runs first: after a and then b the
// list is (b a).
ilValue push_front(const char* list_var, ilValue f) {
  ilValue s = ilIntern(list_var);
  symbol_cell(s)->value = ilCons(f, symbol_cell(s)->value);
  return sym.t;
}
ilValue bi_reg_exit_before(int, ilValue* a) { return push_front("exitbefore", a[0]); }
ilValue bi_reg_exit_after(int, ilValue* a) { return push_front("exitafter", a[0]); }
// Without an argument the status is 0. Nil is returned only when the exit was called off.
ilValue bi_exit(int n, ilValue* a) {
  ilExit(n > 0 ? int(ilGetInt(a[0])) : 0, false);
  return ilNil;
}

// A string comes back as the same object; only a symbol needs a new string.
ilValue bi_get_string(int, ilValue* a) {
  return is_symbol(a[0]) ? ilMakeString(pname(a[0])) : a[0];
}

// The arguments arrive unevaluated, and the one-letter template "s" demands symbols for both. An
// existing alias may be redefined unless its function cell is write-protected, while a name with a
// function of its own is refused.
ilValue bi_alias(ilValue args) {
  ilValue a = ilCar(args), b = ilCar(ilCdr(args));
  if (ilEqual(a, b)) ilError("alias", "cannot alias an element to itself");
  if (ilGetProp(a, sym.alias) != ilNil) {
    if (symbol_cell(a)->fn_flags & 1) {
      ilWarn("alias", "cannot redefine alias on a write protected symbol");
      return ilNil;
    }
    iliPortWrite(var("poport"), std::string("alias ") + pname(a) + " redefined\n");
  } else if (symbol_cell(a)->function != ilNil) {
    ilError("alias", "alias is already used as function name");
  }
  // All aliases share the evalalias macro as their function; the alias property alone tells them
  // apart, so both have to be set for a call to work.
  symbol_cell(a)->function = symbol_cell(ilIntern("evalalias"))->function;
  ilPutProp(a, b, sym.alias);
  ilPutProp(ilIntern("_aliasList"), b, a);
  return a;
}

// A name that is no alias brings a warning and the loop goes on with the next one. The function
// cell is cleared only for real aliases, so ordinary functions survive.
ilValue bi_unalias(ilValue args) {
  for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) {
    ilValue s = car_of(l);
    if (is_symbol(s) && ilGetProp(s, sym.alias) != ilNil) {
      ilRemProp(s, sym.alias);
      symbol_cell(s)->function = ilNil;
    } else {
      ilWarn("unalias", "%s is not an alias", ilPrintToString(s).c_str());
    }
  }
  return args;
}

// A native macro gets the list of the one form it expands.
ilValue bi_evalalias(ilValue args) {
  // Replaces the head and keeps the arguments as written: with ls as an alias of listFiles, (ls
  // "x") becomes (listFiles "x"). One step is taken per expansion, and an alias of an alias
  // expands again through the same macro.
  ilValue form = ilCar(args);
  ilValue head = ilCar(form);
  ilValue target = is_symbol(head) ? ilGetProp(head, sym.alias) : ilNil;
  if (target == ilNil) ilErrorWithValue("evalalias", "unknown alias", head);
  return ilCons(target, ilCdr(form));
}

// Argument counts and templates stand in for tests in the handlers: setPrompts, for example, reads
// a[0] and a[1] without looking at the count. The row of nulls ends the table.
const ilBuiltinRow kToplevelRows[] = {
    {"toplevel", 1, nullptr, IL_LAMBDA_VEC, 0, 2, "se", (void*)bi_toplevel, 0},
    {"ctoplevel", 1, nullptr, IL_LAMBDA_VEC, 0, ilUnlimited, nullptr, (void*)bi_ctoplevel, 0},
    {"debugger", 1, nullptr, IL_LAMBDA_VEC, 0, 5, nullptr, (void*)bi_debugger, 0},
    {"drevoDebugger", 1, nullptr, IL_LAMBDA_VEC, 0, 5, nullptr, (void*)bi_debugger, 0},
    // Not write-protected: a program may serve breaks with a handler of
    // its own, which a break then calls with the list (kind index).
    {"_ilDebugFormOnStack", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_debug_form_on_stack, 0},
    {"breakHandler", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_break_handler, 0},
    {"resume", 1, nullptr, IL_LAMBDA_VEC, 0, 1, nullptr, (void*)bi_resume, 0},
    {"reset", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_reset, 0},
    {"debugQuit", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "g", (void*)bi_debug_quit, 0},
    {"setPrompts", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "tt", (void*)bi_set_prompts, 0},
    {"getPrompts", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_prompts, 0},
    {"regBeforeCall", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_reg_before_call, 0},
    {"regAfterCall", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_reg_after_call, 0},
    {"resetCallBack", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_reset_call_back, 0},
    {"toplevelsetstring", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_toplevelsetstring, 0},
    {"errsetstring", 1, nullptr, IL_LAMBDA_VEC, 1, 3, "tgs", (void*)bi_errsetstring, 0},
    {"errsetstring_s", 1, nullptr, IL_LAMBDA_VEC, 1, 3, "tgs", (void*)bi_errsetstring_s, 0},
    {"_ilErrSetApply", 1, nullptr, IL_LAMBDA_VEC, 2, 3, "ulg", (void*)bi_errset_apply, 0},
    {"regExitBefore", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "u", (void*)bi_reg_exit_before, 0},
    {"regExitAfter", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "u", (void*)bi_reg_exit_after, 0},
    {"exit", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_exit, 0},
    {"get_string", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_get_string, 0},
    {"alias", 1, nullptr, IL_NLAMBDA, 2, 2, "s", (void*)bi_alias, 0},
    {"unalias", 1, nullptr, IL_NLAMBDA, 1, ilUnlimited, "s", (void*)bi_unalias, 0},
    {"evalalias", 1, nullptr, IL_MACRO, 1, ilUnlimited, "sg", (void*)bi_evalalias, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_drevo_builtins();
void register_toplevel_builtins() {
  ilAddFuncArray(kToplevelRows);
  register_drevo_builtins();
  const char* editor = std::getenv("EDITOR");
  char buffer[1024];
  // Copies at most 1023 characters of EDITOR, with "vi" when the variable isn't set.
  std::snprintf(buffer, sizeof buffer, "%s", editor ? editor : "vi");
  symbol_cell(ilIntern("editor"))->value = ilMakeString(buffer);
  symbol_cell(ilIntern("pprintresult"))->value = sym.t;
  // These need an explicit nil: the loop and ilExit compare _echo with nil, and the marker of an
  // unbound variable would count as switched on.
  for (const char* name : {"printlevel", "printlength", "_echo", "_closePortOnError",
                           "_insideilparser", "_ILPath", "specialTopLevel", "_loadedfiles"})
    symbol_cell(ilIntern(name))->value = ilNil;
}
}  // namespace il
