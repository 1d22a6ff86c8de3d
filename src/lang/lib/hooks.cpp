// Evaluation hooks: function tracing, call counting and metering, and the
// call and return hooks the evaluator runs while any hook is active.  A
// traced call keeps a traced-call frame under the callee's own, so that its
// return line is printed however the call returns.
#include "lang/lib/hooks.h"

#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/compiler.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/core/messages.h"
#include "lang/core/native_call.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/debug_aids.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

namespace il {
namespace {

// Marks in a symbol's flags byte.
constexpr uint8_t kTraced = 0x02, kCounted = 0x04, kMetered = 0x08, kBreakpoint = 0x10;
constexpr uint32_t kTraceAll = 0x02, kCountAll = 0x04;
// The four step modes; every break clears them.
constexpr uint32_t kStepModes = 0x3c0;
// A traced variable's mark in its symbol's variable flags.
constexpr uint8_t kVarTracedMark = 0x04;
// The traced-call frame's marks: its return line is printed; its return
// asks the function's return condition for a break.
constexpr uint8_t kPrintsReturn = 1, kBreaksOnReturn = 2;

ilValue registry(const char* name) {
  ilValue s = ilIntern(name);
  if (symbol_cell(s)->value == ilSymUnbound()) symbol_cell(s)->value = ilNil;
  return s;
}
ilValue& registry_list(const char* name) { return symbol_cell(registry(name))->value; }

bool in_list(ilValue x, ilValue list) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (car_of(l) == x) return true;
  return false;
}

ilValue without(ilValue x, ilValue list) {
  std::vector<ilValue> kept;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (car_of(l) != x) kept.push_back(car_of(l));
  ilValue out = ilNil;
  for (size_t i = kept.size(); i-- > 0;) out = ilCons(kept[i], out);
  return out;
}

uint8_t& marks(ilValue s) { return symbol_cell(s)->flags; }

bool class7(ilValue fn) { return ilIsCellOf(fn, IL_BINARY) && (binary_cell(fn)->class_byte & 0x0F) == 7; }

// The symbol a called function is known by; nil when it has none.
ilValue called_symbol(ilValue fn) {
  if (is_symbol(fn)) return fn;
  if (ilIsCellOf(fn, IL_BINARY)) return ilIntern(ilFunctionName(fn));
  if (!ilIsCellOf(fn, IL_FUNOBJ)) return ilNil;
  auto* f = reinterpret_cast<FunObjCell*>(fn);
  if ((f->kind_shape & kFunKindMask) == kClosureKind) {
    if (is_symbol(f->source)) return f->source;
    f = reinterpret_cast<FunObjCell*>(f->code);
  }
  if (!f->code || !f->length) return ilNil;
  ilValue owner = f->code[0];
  if (ilIsListWord(owner)) owner = car_of(owner);
  return is_symbol(owner) ? owner : ilNil;
}

// Function frames since the innermost top level.
int trace_depth() {
  int depth = 0;
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (f->type == KS_TOPLEVEL || f->type == KS_CATCH_TOP) break;
    // A top-level form's own code has no name and is no function frame.
    if ((iliIsCallFrame(f->type) || f->type == KS_FUNCALL || f->type == KS_APPLY) &&
        called_symbol(ilValue(f->b)) != ilNil)
      ++depth;
  }
  return depth;
}

int trace_limit(const char* name) {
  ilValue v = symbol_cell(ilIntern(name))->value;
  return ilIsFixnum(v) ? int(ilGetInt(v)) : 3;
}

void trace_line(int depth, const std::string& text) {
  std::string line(size_t(std::max(depth, 0)), '|');
  line += text;
  line += "\n";
  ilValue port = ilPortVariable("ptport");
  ilPortPuts(line.c_str(), ilIsCellOf(port, IL_PORT) ? port : ilPortVariable("poport"));
}

std::string limited(ilValue v) {
  ilTextBuffer b;
  ilTextBufferInit(&b);
  ilPrintValue(v, trace_limit("tracelevel"), trace_limit("tracelength"), ilNil, &b, false, true, false);
  std::string out(b.start, ilTextBufferLength(&b));
  ilTextBufferRelease(&b);
  return out;
}

void update_hooks_active() {
  bool any = iliES.hook_flags != 0;
  for (const char* name : {"_tracedforms", "_countedfunctions", "_meteredfunctions", "_resumefunctions",
                           "_tracedcalls", "_breakpoints"})
    any = any || registry_list(name) != ilNil;
  iliES.hooks_active = any ? 1 : 0;
}

// The mark work shared by trace, count and meter: "all", the list, or each
// named function marked and listed.
ilValue mark_functions(int n, ilValue* a, const char* list_name, uint8_t mark, uint32_t all_bit,
                       const char* unsupported, bool undefined_still_marked) {
  ilValue& list = registry_list(list_name);
  if (n == 0) return (iliES.hook_flags & all_bit) ? ilSymT() : list;
  if (a[0] == ilSymT()) {
    iliES.hook_flags |= all_bit;
    iliES.hooks_active = 1;
    return ilSymT();
  }
  iliES.hooks_active = 1;
  ilValue added = ilNil;
  for (int i = 0; i < n; ++i) {
    ilValue s = a[i];
    if (!is_symbol(s)) continue;
    ilValue fn = symbol_cell(s)->function;
    if (fn == ilNil) {
      kwWarn("Function %s not defined\n", pname(s));
      if (!undefined_still_marked) continue;
    }
    if (class7(fn)) {
      kwWarn("%s is not supported for function - %s\n", unsupported, pname(s));
      continue;
    }
    if (in_list(s, list)) continue;
    marks(s) |= mark;
    list = ilCons(s, list);
    added = ilCons(s, added);
  }
  return added;
}

// A file name given to trace or untrace stands for the functions loaded
// from that file in debug mode; debugFiles first stands for every loaded
// file.  Names without an extension are .il files.
ilValue file_functions(ilValue name) {
  std::string file = ilGetString(name);
  if (file.find('.') == std::string::npos) file += ".il";
  return ilGetProp(ilIntern(file.c_str()), ilIntern("_functions"));
}

std::vector<ilValue> with_loaded_files(int n, ilValue* a) {
  std::vector<ilValue> names;
  int first = 0;
  if (n > 0 && a[0] == ilIntern("debugFiles")) {
    for (ilValue l = registry_list("_loadedfiles"); ilIsListWord(l); l = cdr_of(l)) names.push_back(car_of(l));
    first = 1;
  }
  names.insert(names.end(), a + first, a + n);
  return names;
}

ilValue bi_trace(int n, ilValue* a) {
  if (n == 0 || a[0] == ilSymT())
    return mark_functions(n, a, "_tracedcalls", kTraced, kTraceAll, "Tracing", false);
  ilValue added = ilNil;
  for (ilValue name : with_loaded_files(n, a)) {
    if (!is_string(name)) {
      added = ilNconc2(mark_functions(1, &name, "_tracedcalls", kTraced, kTraceAll, "Tracing", false), added);
      continue;
    }
    std::vector<ilValue> fns;
    for (ilValue l = file_functions(name); ilIsListWord(l); l = cdr_of(l)) fns.push_back(car_of(l));
    if (mark_functions(int(fns.size()), fns.data(), "_tracedcalls", kTraced, kTraceAll, "Tracing", false) != ilNil)
      added = ilCons(name, added);
  }
  return added;
}

ilValue bi_untrace(int n, ilValue* a) {
  ilValue& calls = registry_list("_tracedcalls");
  if (n == 0 || a[0] == ilSymT()) {
    iliES.hook_flags &= ~kTraceAll;
    for (ilValue l = calls; ilIsListWord(l); l = cdr_of(l)) marks(car_of(l)) &= uint8_t(~kTraced);
    calls = ilNil;
    registry_list("_tracedforms") = ilNil;
    update_hooks_active();
    return ilSymT();
  }
  auto untrace_one = [&](ilValue s) {
    marks(s) &= uint8_t(~kTraced);
    calls = without(s, calls);
  };
  ilValue handled = ilNil;
  for (ilValue name : with_loaded_files(n, a)) {
    if (is_string(name)) {
      for (ilValue l = file_functions(name); ilIsListWord(l); l = cdr_of(l))
        if (in_list(car_of(l), calls)) untrace_one(car_of(l));
      handled = ilCons(name, handled);
      continue;
    }
    if (!in_list(name, calls)) {
      if (iliES.hook_flags & kTraceAll)
        ilErrorWithValue("untrace", "must clear all tracing since individual function not traced", name);
      ilErrorWithValue("untrace", "function was not traced", name);
    }
    untrace_one(name);
    handled = ilCons(name, handled);
  }
  update_hooks_active();
  return handled;
}

ilValue bi_count(int n, ilValue* a) {
  ilValue added = mark_functions(n, a, "_countedfunctions", kCounted, kCountAll, "Counting", true);
  if (n > 0 && a[0] != ilSymT())
    for (ilValue l = added; ilIsListWord(l); l = cdr_of(l)) ilPutProp(car_of(l), ilMakeInt(0), ilIntern("_count"));
  return added;
}

ilValue bi_uncount(int n, ilValue* a) {
  ilValue& counted = registry_list("_countedfunctions");
  bool all = n > 0 && a[0] == ilSymT();
  if (all) iliES.hook_flags &= ~kCountAll;
  std::vector<ilValue> symbols;
  if (n == 0 || all) {
    for (ilValue l = symbol_cell(ilIntern("oblist"))->value; ilIsListWord(l); l = cdr_of(l))
      if (is_symbol(car_of(l))) symbols.push_back(car_of(l));
    if (all)
      for (ilValue l = counted; ilIsListWord(l); l = cdr_of(l)) symbols.push_back(car_of(l));
  } else {
    for (int i = 0; i < n; ++i) {
      if (!in_list(a[i], counted))
        ilErrorWithValue("uncount", "function was not among those being counted", a[i]);
      symbols.push_back(a[i]);
    }
  }
  ilValue key = ilIntern("_count");
  std::vector<std::pair<long, ilValue>> pairs;
  for (ilValue s : symbols) {
    ilValue c = ilGetProp(s, key);
    if (ilIsFixnum(c) && std::none_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == s; })) {
      pairs.push_back({long(ilGetInt(c)), s});
      ilRemProp(s, key);
    }
    if (n > 0) {
      marks(s) &= uint8_t(~kCounted);
      counted = without(s, counted);
    }
  }
  // Largest count first; equal counts keep their order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  ilValue out = ilNil;
  for (size_t i = pairs.size(); i-- > 0;) out = ilCons(ilList2(ilMakeInt(pairs[i].first), pairs[i].second), out);
  update_hooks_active();
  return out;
}

ilValue bi_meter(int n, ilValue* a) {
  return mark_functions(n, a, "_meteredfunctions", kMetered, iliHookMetering, "Metering", false);
}

ilValue bi_unmeter(int n, ilValue* a) {
  ilValue& metered = registry_list("_meteredfunctions");
  if (n > 0 && a[0] == ilSymT()) {
    iliES.hook_flags &= ~iliHookMetering;
    for (ilValue l = metered; ilIsListWord(l); l = cdr_of(l)) marks(car_of(l)) &= uint8_t(~kMetered);
    metered = ilNil;
    update_hooks_active();
    return ilSymT();
  }
  ilValue handled = ilNil;
  for (int i = 0; i < n; ++i) {
    if (!in_list(a[i], metered)) ilErrorWithValue("unmeter", "function was not metered", a[i]);
    marks(a[i]) &= uint8_t(~kMetered);
    metered = without(a[i], metered);
    handled = ilCons(a[i], handled);
  }
  update_hooks_active();
  return handled;
}

// ---- breakpoints -----------------------------------------------------------------------

const char* const kBreakKinds[] = {"call", "return", "entry", "exit"};

bool break_kind(ilValue v) {
  for (const char* k : kBreakKinds)
    if (v == ilIntern(k)) return true;
  return false;
}

// The condition pairs of a function, kept as a property of one symbol.
ilValue conditions_holder() { return ilIntern("_iliConditionalBreakpoints"); }

// A condition as written: (both form), one pair (kind form), or a list of
// pairs.  Nil when a pair is malformed (after its warning).
ilValue condition_pairs(ilValue fn, ilValue spec) {
  ilValue head = car_of(spec);
  ilValue pairs;
  if (head == ilIntern("both"))
    pairs = ilList2(ilList2(ilIntern("entry"), ilCar(cdr_of(spec))), ilList2(ilIntern("exit"), ilCar(cdr_of(spec))));
  else if (is_symbol(head))
    pairs = ilCons(spec, ilNil);
  else
    pairs = spec;
  for (ilValue l = pairs; ilIsListWord(l); l = cdr_of(l)) {
    ilValue pair = car_of(l);
    if (!ilIsListWord(pair) || ilLength(pair) != 2 || !break_kind(car_of(pair))) {
      ilWarn("breakpt", "invalid conditional break spec for function %s - %s", ilPrintToString(fn).c_str(),
             ilPrintToString(pair).c_str());
      return ilNil;
    }
  }
  return pairs;
}

// A condition needs a function; entry and exit conditions need a code
// object whose code may be shown.
bool condition_fits(ilValue s, ilValue pairs) {
  ilValue fn = symbol_cell(s)->function;
  for (ilValue l = pairs; ilIsListWord(l); l = cdr_of(l)) {
    ilValue kind = car_of(car_of(l));
    const char* why = nullptr;
    if (!ilIsCellOf(fn, IL_FUNOBJ) && !ilIsCellOf(fn, IL_BINARY))
      why = "not a function";
    else if ((kind == ilIntern("entry") || kind == ilIntern("exit")) && ilIsCellOf(fn, IL_BINARY))
      why = "a primitive";
    else if ((kind == ilIntern("entry") || kind == ilIntern("exit")) && ilIsFnReadProtected(s))
      why = "read-protected";
    if (why) {
      ilWarn("breakpt", "can't set %s break on %s (%s)", pname(kind), pname(s), why);
      return false;
    }
  }
  return true;
}

ilValue bi_breakpt(int n, ilValue* a) {
  ilValue& list = registry_list("_breakpoints");
  iliES.hooks_active = 1;
  if (n == 0) return list;
  ilValue added = ilNil;
  for (int i = 0; i < n; ++i) {
    ilValue s = a[i];
    if (!is_symbol(s)) {
      kwWarn("Arguments to breakpt must be function symbols or conditions - %s.\n", ilPrintToString(s).c_str());
      continue;
    }
    if (class7(symbol_cell(s)->function)) {
      kwWarn("Setting breakpoints is not supported for function - %s\n", pname(s));
      continue;
    }
    bool fresh = !in_list(s, list) && !in_list(s, added);
    if (fresh) {
      if (symbol_cell(s)->function == ilNil) kwWarn("Function %s not defined\n", pname(s));
      added = ilNconc2(added, ilCons(s, ilNil));
      marks(s) |= kBreakpoint;
    }
    ilRemProp(conditions_holder(), s);
    if (i + 1 < n && ilIsListWord(a[i + 1])) {
      ilValue pairs = condition_pairs(s, a[++i]);
      if (pairs != ilNil && condition_fits(s, pairs)) {
        ilPutProp(conditions_holder(), pairs, s);
      } else {
        marks(s) &= uint8_t(~kBreakpoint);
        if (fresh) added = without(s, added);
      }
    }
  }
  std::vector<ilValue> fresh;
  for (ilValue l = added; ilIsListWord(l); l = cdr_of(l)) fresh.push_back(car_of(l));
  for (size_t k = fresh.size(); k-- > 0;) list = ilCons(fresh[k], list);
  return added;
}

ilValue bi_unbreakpt(int n, ilValue* a) {
  ilValue& list = registry_list("_breakpoints");
  auto drop = [&](ilValue s) {
    marks(s) &= uint8_t(~kBreakpoint);
    list = without(s, list);
    ilRemProp(conditions_holder(), s);
  };
  if (n == 0 || a[0] == ilSymT()) {
    while (ilIsListWord(list)) drop(car_of(list));
    update_hooks_active();
    return ilSymT();
  }
  ilValue handled = ilNil;
  for (int i = 0; i < n; ++i) {
    if (!in_list(a[i], list)) ilErrorWithValue("unbreakpt", "function was not among current break points", a[i]);
    drop(a[i]);
    handled = ilCons(a[i], handled);
  }
  update_hooks_active();
  return handled;
}

// The resumable functions: a list kept for the program, which only keeps
// the hooks awake while it is not empty.
ilValue bi_enable_resume(int n, ilValue* a) {
  ilValue& list = registry_list("_resumefunctions");
  iliES.hooks_active = 1;
  if (n == 0) return list;
  if (a[0] == ilSymT()) return ilSymT();
  ilValue added = ilNil;
  for (int i = 0; i < n; ++i) {
    if (in_list(a[i], list)) continue;
    list = ilCons(a[i], list);
    added = ilCons(a[i], added);
  }
  return added;
}

ilValue bi_disable_resume(int n, ilValue* a) {
  ilValue& list = registry_list("_resumefunctions");
  if (n == 0 || a[0] == ilSymT()) {
    list = ilNil;
    update_hooks_active();
    return ilSymT();
  }
  ilValue handled = ilNil;
  for (int i = 0; i < n; ++i) {
    if (!in_list(a[i], list)) ilErrorWithValue("disableResume", "function was not resumable", a[i]);
    list = without(a[i], list);
    handled = ilCons(a[i], handled);
  }
  update_hooks_active();
  return handled;
}

// The break being served: its reason, the frame it happened in and the
// code position there (null when the break came from outside debug code),
// and whether one runs.
struct BreakState {
  bool in_break = false;
  ilValue reason = 0;
  iliFrame* frame = nullptr;
  ilValue* pc = nullptr;
};
BreakState serving;

// Where the step modes stop: the code range of the form being stepped over
// (next) or the end position to reach (stepend, INT_MAX: when the frame
// returns), in words of the step frame's code vector.
int step_start = 0, step_end = 0;

bool function_frame(const iliFrame* f) {
  return iliIsCallFrame(f->type) || f->type == KS_FUNCALL || f->type == KS_APPLY;
}
bool top_level_frame(const iliFrame* f) { return f->type == KS_TOPLEVEL || f->type == KS_CATCH_TOP; }

// The code object a debug-code frame runs, and a position's word index in it.
ilValue frame_code(const iliFrame* f) {
  return f && ilIsCellOf(ilValue(f->b), IL_FUNOBJ) ? iliFunCodeObject(ilValue(f->b)) : ilNil;
}
int code_index(ilValue code, const ilValue* pc) { return int(pc - reinterpret_cast<FunObjCell*>(code)->code); }
int plain_op(ilValue code, int index) {
  ilValue w = reinterpret_cast<FunObjCell*>(code)->code[index];
  return (w & 1) ? ilVBaseOpcode(ilVOpcode(ilVWord(w))) : -1;
}

// Code that may not be shown or stepped: read-protected code, and code made
// while a compile ran (the form-begin points do not stop in it).
bool protected_code(ilValue code) {
  if (code == ilNil) return true;
  if (reinterpret_cast<FunObjCell*>(code)->flags & 0x80) return true;
  ilValue s = called_symbol(code);
  return is_symbol(s) && s != ilIntern("unknown") && ilIsFnReadProtected(s);
}

// stepout's frame: the n-th function frame below the given one (the top
// when none is given), or the first top level met before it.
iliFrame* frame_out(iliFrame* from, int n) {
  iliFrame* f = from ? from - 1 : iliES.ks_top;
  for (; f > iliES.ks_base; --f) {
    if (top_level_frame(f)) return f;
    if (function_frame(f) && --n <= 0) return f;
  }
  return iliES.ks_base;
}

// The refusals every step command shares; true when it may step.
bool may_step(const char* name, bool step_into) {
  if (!serving.in_break) {
    kwWarn(std::strcmp(name, "continue") == 0 ? "Can only continue from a break point.\n"
                                              : "Can only step from a break point.\n");
    return false;
  }
  if (step_into && serving.reason != ilIntern("call") && serving.frame && protected_code(frame_code(serving.frame))) {
    kwWarn("Cannot step inside a read protected function\n");
    return false;
  }
  if (ilCallBuiltin(ilIntern("_ilDebugFormOnStack"), 0, nullptr) != ilNil) {
    kwWarn("Cannot %s until the forms opened since the debugger was entered are closed.\n", name);
    return false;
  }
  return true;
}

// The step count argument: 1 when absent.
int step_count_arg(int n, ilValue* a) { return n > 0 && ilIsFixnum(a[0]) ? int(ilGetInt(a[0])) : 1; }

[[noreturn]] void resume_stepping(uint32_t mode) {
  iliES.hook_flags = (iliES.hook_flags & ~kStepModes) | mode;
  iliES.hooks_active = 1;
  iliResumeBreakLevel(ilNil);
}

ilValue bi_step(int n, ilValue* a) {
  if (!may_step("step", true)) return ilNil;
  iliES.step_count = step_count_arg(n, a);
  resume_stepping(iliHookStep);
}

ilValue bi_next(int n, ilValue* a) {
  if (!may_step("step", false)) return ilNil;
  iliES.step_count = step_count_arg(n, a);
  iliES.step_frame = serving.frame;
  ilValue code = frame_code(serving.frame);
  step_start = step_end = 0;
  if (code != ilNil && serving.pc) {
    step_start = step_end = code_index(code, serving.pc);
    if (plain_op(code, step_start) == V_DebugFormBegin) {
      int end = FindMatchingFormEnd(code, step_start);
      step_end = end < 0 ? INT_MAX : end;
    }
  }
  resume_stepping(iliHookNext);
}

ilValue bi_stepout(int n, ilValue* a) {
  if (!may_step("stepout", false)) return ilNil;
  iliES.step_frame = frame_out(serving.frame, step_count_arg(n, a));
  resume_stepping(iliHookStepOut);
}

ilValue bi_stepend(int n, ilValue* a) {
  if (!may_step("stepend", false)) return ilNil;
  iliES.step_frame = serving.frame;
  ilValue code = frame_code(serving.frame);
  step_start = 0;
  step_end = INT_MAX;
  if (code != ilNil && serving.pc) {
    step_start = code_index(code, serving.pc);
    int end = iliVcodeNextFormEnd(code, step_start, step_count_arg(n, a));
    if (end >= 0) step_end = end;
  } else if (!serving.frame) {
    // A break outside debug code ends the stepping at the next form end.
    step_end = -1;
  }
  resume_stepping(iliHookStepEnd);
}

ilValue bi_continue(int, ilValue*) {
  if (!may_step("continue", false)) return ilNil;
  iliES.hook_flags &= ~kStepModes;
  update_hooks_active();
  iliResumeBreakLevel(ilNil);
}

// tracev and tracep: all, the list, or each name marked and listed.
ilValue trace_names(int n, ilValue* a, const char* list_name, uint8_t* all, bool variables) {
  ilValue& list = registry_list(list_name);
  if (n == 0) return *all ? ilSymT() : list;
  if (a[0] == ilSymT()) {
    *all = 1;
    return ilSymT();
  }
  ilValue added = ilNil;
  for (int i = 0; i < n; ++i) {
    ilValue s = a[i];
    if (!is_symbol(s) || in_list(s, list)) continue;
    if (variables) {
      symbol_cell(s)->var_flags |= kVarTracedMark;
      // Its array's element stores are traced as well.
      if (ilIsArray(symbol_cell(s)->value)) array_cell(symbol_cell(s)->value)->flags |= iliTracedArrayMark;
    } else
      marks(s) |= iliTracedPropertyMark;
    list = ilCons(s, list);
    added = ilCons(s, added);
  }
  return added;
}

ilValue untrace_names(int n, ilValue* a, const char* list_name, uint8_t* all, bool variables,
                      const char* fname) {
  ilValue& list = registry_list(list_name);
  auto unmark = [&](ilValue s) {
    if (variables) {
      symbol_cell(s)->var_flags &= uint8_t(~kVarTracedMark);
      if (ilIsArray(symbol_cell(s)->value))
        array_cell(symbol_cell(s)->value)->flags &= uint8_t(~iliTracedArrayMark);
    } else
      marks(s) &= uint8_t(~iliTracedPropertyMark);
  };
  if (n == 0 || a[0] == ilSymT()) {
    *all = 0;
    for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) unmark(car_of(l));
    list = ilNil;
    return ilSymT();
  }
  ilValue handled = ilNil;
  for (int i = 0; i < n; ++i) {
    if (!in_list(a[i], list)) {
      if (*all) ilErrorWithValue(fname, "must clear all tracing since individual variable not traced", a[i]);
      ilErrorWithValue(fname, "variable was not being traced", a[i]);
    }
    unmark(a[i]);
    list = without(a[i], list);
    handled = ilCons(a[i], handled);
  }
  return handled;
}

ilValue bi_tracev(int n, ilValue* a) { return trace_names(n, a, "_tracedvariables", &iliES.trace_all_vars, true); }
ilValue bi_untracev(int n, ilValue* a) {
  return untrace_names(n, a, "_tracedvariables", &iliES.trace_all_vars, true, "untracev");
}
ilValue bi_tracep(int n, ilValue* a) {
  return trace_names(n, a, "_tracedproperties", &iliES.trace_all_props, false);
}
ilValue bi_untracep(int n, ilValue* a) {
  return untrace_names(n, a, "_tracedproperties", &iliES.trace_all_props, false, "untracep");
}

ilValue bi_cputime(int, ilValue*) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  long micro = long(u.ru_utime.tv_usec) + long(u.ru_stime.tv_usec);
  long seconds = long(u.ru_utime.tv_sec) + long(u.ru_stime.tv_sec);
  return ilMakeInt(micro * 60 / 1000000 + seconds * 60);
}

extern const ilBuiltinRow kHookRows[];

// The hook built-ins take their arguments as written (trace(f g)), as an
// nlambda's list, so no call checks them against the row's template: a
// name of the wrong type is refused here rather than passed over.
template <ilValue (*Fn)(int, ilValue*)>
ilValue as_written(ilValue args) {
  std::vector<ilValue> a;
  for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) a.push_back(car_of(l));
  for (const ilBuiltinRow* row = kHookRows; row->name; ++row) {
    if (row->fn != reinterpret_cast<void*>(as_written<Fn>) || !row->templ) continue;
    if (uint32_t r = iliTestArgList(int(a.size()), args, row->templ))
      iliTypeErrorReport(symbol_cell(ilIntern(row->name))->function, r, nullptr, args);
    break;
  }
  return Fn(int(a.size()), a.data());
}

const ilBuiltinRow kHookRows[] = {
    {"trace", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "S", (void*)as_written<bi_trace>, 0},
    {"tracef", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "S", (void*)as_written<bi_trace>, 0},
    {"untrace", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "S", (void*)as_written<bi_untrace>, 0},
    {"count", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_count>, 0},
    {"uncount", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_uncount>, 0},
    {"meter", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_meter>, 0},
    {"unmeter", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_unmeter>, 0},
    {"tracev", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_tracev>, 0},
    {"untracev", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_untracev>, 0},
    {"tracep", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_tracep>, 0},
    {"untracep", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_untracep>, 0},
    {"breakpt", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "g", (void*)as_written<bi_breakpt>, 0},
    {"unbreakpt", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_unbreakpt>, 0},
    {"enableResume", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_enable_resume>, 0},
    {"disableResume", 1, nullptr, IL_NLAMBDA, 0, ilUnlimited, "s", (void*)as_written<bi_disable_resume>, 0},
    {"step", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_step, 0},
    {"step2", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_step, 0},
    {"next", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_next, 0},
    {"next2", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_next, 0},
    {"stepout", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_stepout, 0},
    {"stepout2", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_stepout, 0},
    {"stepend", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_stepend, 0},
    {"continue", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_continue, 0},
    {"cont", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_continue, 0},
    {"continue2", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_continue, 0},
    {"cputime", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_cputime, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_hook_builtins() { ilAddFuncArray(kHookRows); }

}  // namespace il

using namespace il;

namespace {

bool has_condition(ilValue kind, ilValue s) {
  for (ilValue l = ilGetProp(conditions_holder(), s); ilIsListWord(l); l = cdr_of(l))
    if (car_of(car_of(l)) == kind) return true;
  return false;
}

// A function whose code has the entry point of debug code.
bool has_entry_point(ilValue fn) {
  ilValue code = ilIsCellOf(fn, IL_FUNOBJ) ? iliFunCodeObject(fn) : ilNil;
  if (code == ilNil) return false;
  auto* c = reinterpret_cast<FunObjCell*>(code);
  for (int i = 0; i < int(c->length); ++i) {
    int op = plain_op(code, i);
    if (op == V_DebugEnterFun) return true;
    if (op == V_FunEnd || op == V_KCompile || op == V_SCompile) return false;
  }
  return false;
}

// A plain breakpoint breaks at one place: at the entry of a function made
// in debug mode that may be shown, at the call of any other.
bool breaks_at_entry(ilValue s) {
  ilValue fn = symbol_cell(s)->function;
  return ilIsCellOf(fn, IL_FUNOBJ) && !ilIsFnReadProtected(s) && !protected_code(iliFunCodeObject(fn)) &&
         ilGetProp(s, ilIntern("debugMode")) != ilNil && has_entry_point(fn);
}

// A condition pair of the kind decides, evaluated under a quiet trap (a
// failing condition is false).
bool break_condition(ilValue kind, ilValue s) {
  ilValue pairs = ilGetProp(conditions_holder(), s);
  if (pairs == ilNil) return kind == (breaks_at_entry(s) ? ilIntern("entry") : ilIntern("call"));
  for (ilValue l = pairs; ilIsListWord(l); l = cdr_of(l)) {
    if (car_of(car_of(l)) != kind) continue;
    ilValue form = ilCar(cdr_of(car_of(l))), result = ilNil;
    return ilErrSet([&] { return ilEvalForm(form); }, false, &result) && ilCar(result) != ilNil;
  }
  return false;
}

// The break state and the input ports a break replaces, put back however
// the break's top level is left.
struct BreakSaved {
  BreakState state;
  ilValue piport, piportlist;
};

void restore_break(void* p) {
  auto* saved = static_cast<BreakSaved*>(p);
  serving = saved->state;
  if (saved->piport) {
    symbol_cell(ilIntern("piportlist"))->value = saved->piportlist;
    if (ilIsPort(saved->piport)) symbol_cell(ilIntern("piport"))->value = saved->piport;
  }
}

ilValue trace_port() { return iliCheckOutputPort("ptport", "stdout"); }

// With sourceTracing on: the line of the innermost debug-code frame at its
// position, and the file its function was loaded from.  True when printed.
bool print_source_line(iliFrame* frame, const ilValue* pc, ilValue port) {
  if (ilStatus("sourceTracing") == ilNil || !frame || !pc) return false;
  ilValue code = frame_code(frame);
  if (code == ilNil) return false;
  int line = iliVcodeLineAt(code, code_index(code, pc));
  if (line <= 0) return false;
  ilValue s = called_symbol(code), file = ilNil;
  if (is_symbol(s)) ilErrSet([&] { return ilCallBuiltin(ilIntern("getLoadFile"), 1, &s); }, false, &file);
  file = ilCar(file);
  std::string text = is_string(file) ? "at line " + std::to_string(line) + " in file " + ilGetString(file) + "\n"
                                     : "at line " + std::to_string(line) + " of piport\n";
  ilPortPuts(text.c_str(), port);
  return true;
}

// Serves a break: breakHandler is called, the built-in one in a nested top
// level with the break's state set and the input ports switched.
ilValue enter_break_handler(ilValue handler, ilValue kind, ilValue env, iliFrame* frame, ilValue* pc) {
  if (!iliIsBuiltinBreakHandler(handler)) {
    ilValue index = ilMakeInt(frame ? int(frame - iliES.ks_base) : iliKSDepth());
    ilValue arg = ilList2(kind, index);
    return ilFuncallArgs(handler, 1, &arg);
  }
  BreakSaved saved{serving, 0, 0};
  // A break reads from the terminal, not from a file being loaded.
  ilValue list_holder = ilIntern("piportlist"), port_holder = ilIntern("piport");
  if (!iliReplayMode()) {
    saved.piport = symbol_cell(port_holder)->value;
    saved.piportlist = symbol_cell(list_holder)->value;
    if (ilIsListWord(saved.piportlist)) {
      ilValue outermost = saved.piportlist;
      while (ilIsListWord(cdr_of(outermost))) outermost = cdr_of(outermost);
      outermost = car_of(outermost);
      symbol_cell(list_holder)->value = ilCons(saved.piport, saved.piportlist);
      symbol_cell(port_holder)->value = outermost;
    }
  }
  int depth = iliTlPushCleanup(restore_break, &saved);
  serving.in_break = true;
  serving.reason = kind;
  serving.frame = frame;
  serving.pc = pc;
  iliES.break_frame = frame;
  ilValue result = ilFuncallArgs(handler, 1, &env);
  iliTlUnwindTo(depth);
  return result;
}

// The innermost function frame with its saved position: where a break at a
// call (before the callee's frame exists) happened.
iliFrame* caller_frame(ilValue** pc) {
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (top_level_frame(f)) break;
    if (iliIsCallFrame(f->type) && frame_code(f) != ilNil) {
      *pc = reinterpret_cast<ilValue*>(f->a);
      ilValue code = frame_code(f);
      auto* c = reinterpret_cast<FunObjCell*>(code);
      if (*pc < c->code || *pc >= c->code + c->length) *pc = nullptr;
      return f;
    }
  }
  *pc = nullptr;
  return nullptr;
}

// The form of debug code from first (its form-begin word) to last, as the
// stepper shows it; a form the decompiler cannot rebuild from its range
// alone shows as its form's name with "...".
ilValue code_form(ilValue code, int first, int last) {
  ilValue form = ilNil;
  if (first >= 0 && last >= first &&
      ilErrSet([&] { return iliVcodeDecomp(code, first, last, false); }, false, &form))
    return ilCar(form);
  if (first < 0 || plain_op(code, first) != V_DebugFormBegin) return ilNil;
  int b = ilVByte(ilVWord(reinterpret_cast<FunObjCell*>(code)->code[first]));
  ilValue name = iliSyntaxSymbol(b);
  return ilList2(name ? name : ilIntern("call"), ilIntern("..."));
}

// The stop of a step mode before the form at index (or after the form that
// ends there, with its value).
void step_stop(iliFrame* frame, ilValue* pc, ilValue** locals, bool after, ilValue value) {
  iliES.hook_flags &= ~kStepModes;
  ilValue handler = symbol_cell(ilIntern("breakHandler"))->function;
  if (handler == ilNil) return;
  ilValue code = frame_code(frame);
  int index = code_index(code, pc);
  int first = index, last = index;
  int op = plain_op(code, index);
  if (!after && op == V_DebugFormBegin) last = FindMatchingFormEnd(code, index);
  if (after && (op == V_DebugFormEnd || op == V_EndDebug || op == V_Call || op == V_NCall))
    first = FindMatchingFormBegin(code, index);
  ilValue form = (op == V_DebugExitFun || op == V_DebugEnterFun) ? called_symbol(code) : code_form(code, first, last);
  ilValue port = trace_port();
  ilValue head = ilIsListWord(form) ? car_of(form) : form;
  const char* when = after ? "after" : "before";
  if (!(is_symbol(head) && ilGetProp(head, ilIntern("notrace")) != ilNil)) {
    std::string line = "stopped ";
    if (protected_code(code)) {
      line += std::string(when) + " evaluating " + (is_symbol(head) ? pname(head) : "") + "(...)\n";
      ilPortPuts(line.c_str(), port);
    } else {
      ilPortPuts(line.c_str(), port);
      bool with_line = print_source_line(frame, pc, port);
      std::string text;
      if (with_line) {
        text = ilPrintToString(form);
        if (text.size() > 57) {
          text.resize(57);
          if (text.back() != '.') text += "...";
        }
      } else {
        text = limited(form);
      }
      line = std::string(when) + " evaluating " + text + "\n";
      ilPortPuts(line.c_str(), port);
    }
  }
  if (after) ilPortPuts(("==> " + ilPrintToString(value) + "\n").c_str(), port);
  enter_break_handler(handler, ilIntern("step"), iliFrameEnvironment(frame, locals), frame, pc);
}

// Reads the definition of s again from where it was loaded (its load file,
// byte and line) and evaluates it as debug code; a warning when it cannot.
void reload_for_debug(ilValue s, ilValue fn) {
  ilValue file = ilNil, byte = ilNil, line = ilNil;
  ilErrSet([&] { return ilCallBuiltin(ilIntern("getLoadFile"), 1, &s); }, false, &file);
  ilErrSet([&] { return ilCallBuiltin(ilIntern("getLoadByte"), 1, &s); }, false, &byte);
  ilErrSet([&] { return ilCallBuiltin(ilIntern("getLoadLine"), 1, &s); }, false, &line);
  file = ilCar(file), byte = ilCar(byte), line = ilCar(line);
  bool known = is_string(file) && ilIsFixnum(line) && ilGetInt(line) > 0 && ilIsFixnum(byte);
  if (known) {
    std::FILE* probe = std::fopen(ilGetString(file), "r");
    known = probe != nullptr;
    if (probe) std::fclose(probe);
  }
  if (!known || ilStatus("autoReload") == ilNil) {
    kwWarn("Function %s not loaded in debug mode so can't single step through it properly. Type "
           "sstatus(debugMode t) and reload function.\n",
           ilPrintToString(s).c_str());
    kwFlushWarning();
    return;
  }
  ilValue form = ilNil;
  bool read = ilErrSet(
      [&] {
        ilValue port = ilCallBuiltin(ilIntern("infile"), 1, &file);
        if (port == ilNil) return ilNil;
        ilValue seek[3] = {port, byte, ilMakeInt(0)};
        ilCallBuiltin(ilIntern("fileSeek"), 3, seek);
        ilValue at[2] = {port, line};
        ilCallBuiltin(ilIntern("iliSetDebugPortLine"), 2, at);
        ilValue got = ilCallBuiltin(ilIntern("read"), 1, &port);
        ilCallBuiltin(ilIntern("close"), 1, &port);
        return got;
      },
      false, &form);
  form = read ? ilCar(form) : ilNil;
  if (!ilIsListWord(form)) {
    kwWarn("Can't recompile function %s in debug mode because of a syntax error or an outdated line number in "
           "the .aux file.\n",
           ilPrintToString(s).c_str());
    return;
  }
  iliCompContext* cx = iliDefaultCompContext();
  bool debug = cx->debug, source = cx->source_info;
  uint8_t active = iliES.hooks_active;
  cx->debug = cx->source_info = true;
  iliES.hooks_active = 0;
  ilValue ignored = ilNil;
  bool ok = ilErrSet([&] { return ilEvalForm(form); }, false, &ignored);
  iliES.hooks_active = active;
  cx->debug = debug;
  cx->source_info = source;
  if (!ok || symbol_cell(s)->function == fn)
    kwWarn("Can't recompile function %s in debug mode because function definition won't compile.\n",
           ilPrintToString(s).c_str());
}

// Before a function is stepped into: one made without debug code is made
// again as debug code where its source allows; each is tried once (it gets
// the debugMode property either way).
void prepare_for_stepping(ilValue s) {
  ilValue fn = symbol_cell(s)->function;
  ilValue mark = ilIntern("debugMode");
  if (!ilIsCellOf(fn, IL_FUNOBJ) || ilGetProp(s, mark) != ilNil) return;
  uint32_t flags = iliES.hook_flags;
  iliES.hook_flags &= ~kStepModes;
  if (!has_entry_point(fn)) reload_for_debug(s, fn);
  iliES.hook_flags = flags;
  ilPutProp(s, ilSymT(), mark);
}

// stepout's and next's frames: a frame not newer than the step frame (the
// step frame gone, every frame counts).
bool not_newer(const iliFrame* f) { return !iliES.step_frame || f <= iliES.step_frame; }

}  // namespace

ilValue iliBreakReason() { return serving.in_break ? serving.reason : ilNil; }

ilValue iliBreak(ilValue kind, ilValue env, ilValue s, ilValue value, iliFrame* frame, ilValue* pc) {
  iliES.hook_flags &= ~kStepModes;
  ilValue handler = symbol_cell(ilIntern("breakHandler"))->function;
  if (handler == ilNil) return ilNil;
  iliCheckOutputPort("ptport", "stdout");
  std::string line = "<<< Break >>> on ";
  if (kind == ilIntern("call")) line += "calling ";
  else if (kind == ilIntern("entry")) line += "entering ";
  else if (kind == ilIntern("exit")) line += "exiting ";
  else if (kind == ilIntern("return")) line += "returning from ";
  else line += "explicit 'break' request";
  if (kind != ilIntern("break")) {
    line += pname(s);
    if (kind == ilIntern("call")) line += " with args " + ilPrintToString(value);
    if (kind == ilIntern("return") || kind == ilIntern("exit")) line += " with result " + ilPrintToString(value);
  }
  line += "\n";
  ilValue port = iliCheckOutputPort("poport", "stdout");
  ilPortPuts(line.c_str(), port);
  if (!frame) frame = caller_frame(&pc);
  print_source_line(frame, pc, port);
  return enter_break_handler(handler, kind, env, frame, pc);
}

bool iliCallHook(ilValue* called, int argc, const ilValue* args) {
  ilValue fn = *called;
  ilValue s = called_symbol(fn);
  if (s == ilNil || s == ilIntern("unknown")) return false;
  uint32_t bits = iliES.hook_flags | marks(s);
  if (bits & kCountAll) {
    ilValue key = ilIntern("_count");
    ilValue old = ilGetProp(s, key);
    ilPutProp(s, ilMakeInt(ilIsFixnum(old) ? ilGetInt(old) + 1 : 1), key);
  }
  // The function about to run is the one re-made for stepping, when the
  // symbol's function was the one called.
  auto prepare = [&] {
    ilValue before = symbol_cell(s)->function;
    prepare_for_stepping(s);
    if (before == fn && symbol_cell(s)->function != fn && ilIsCellOf(symbol_cell(s)->function, IL_FUNOBJ))
      *called = fn = symbol_cell(s)->function;
  };
  if (bits & iliHookStep) prepare();
  uint8_t on_return = 0;
  ilValue form = ilNil;
  if ((bits & kTraced) && ilGetProp(s, ilIntern("notrace")) == ilNil) {
    form = ilCons(s, ilListN(argc, args));
    trace_line(trace_depth() + 1, limited(form));
    on_return |= kPrintsReturn;
  }
  if ((bits & kBreakpoint) && has_condition(ilIntern("return"), s)) on_return |= kBreaksOnReturn;
  if (on_return) iliPushKS(KS_DEBUG_CALL, form, s)->mark = on_return;
  if ((bits & kBreakpoint) && break_condition(ilIntern("call"), s)) {
    iliBreak(ilIntern("call"), ilNil, s, ilListN(argc, args));
    if (iliES.hook_flags & iliHookStep) {
      prepare();
      if (ilIsFnReadProtected(s) || (ilIsCellOf(fn, IL_FUNOBJ) && protected_code(iliFunCodeObject(fn)))) {
        kwWarn("Cannot step into a read protected function, stepend assumed\n");
        iliES.hook_flags = (iliES.hook_flags & ~kStepModes) | iliHookStepEnd;
        ilValue* pc = nullptr;
        iliES.step_frame = caller_frame(&pc);
        step_end = -1;
      }
    }
  }
  return on_return != 0;
}

void iliReturnHook(iliFrame* traced, ilValue result) {
  if (traced->type != KS_DEBUG_CALL) return;
  ilValue s = ilValue(traced->b);
  // The callee's frame is gone: the depth is counted as the call line's.
  if (traced->mark & kPrintsReturn) trace_line(trace_depth() + 1, std::string(pname(s)) + " --> " + limited(result));
  if ((traced->mark & kBreaksOnReturn) && !(iliES.hook_flags & kStepModes) &&
      break_condition(ilIntern("return"), s))
    iliBreak(ilIntern("return"), ilNil, s, result);
}

void iliEntryPoint(iliFrame* frame, ilValue* pc, ilValue** locals) {
  ilValue code = frame_code(frame);
  ilValue s = called_symbol(code);
  if (iliES.hook_flags & iliHookStep) {
    if (protected_code(code)) {
      kwWarn("Can't step into a read protected function, step out - %s\n", ilPrintToString(s).c_str());
      iliES.break_frame = frame;
      iliES.step_frame = frame_out(frame, 1);
      iliES.hook_flags = (iliES.hook_flags & ~kStepModes) | iliHookStepOut;
    } else if (is_symbol(s) && s != ilNil) {
      kwPrint("<<< Entering %s >>>\n", pname(s));
    }
    return;
  }
  if ((iliES.hook_flags & kStepModes) || !is_symbol(s) || s == ilNil || !(marks(s) & kBreakpoint)) return;
  if (break_condition(ilIntern("entry"), s))
    iliBreak(ilIntern("entry"), iliFrameEnvironment(frame, locals), s, ilNil, frame, pc);
}

void iliExitPoint(iliFrame* frame, ilValue* pc, ilValue** locals, ilValue result) {
  ilValue code = frame_code(frame);
  ilValue s = called_symbol(code);
  if (iliES.hook_flags & iliHookStep) {
    if (!protected_code(code) && is_symbol(s) && s != ilNil) kwPrint("<<< Exiting %s >>>\n", pname(s));
    return;
  }
  if (iliES.hook_flags & iliHookStepEnd) {
    // The frame stepend watches returns: its end is reached.
    if (!iliES.step_frame || frame <= iliES.step_frame) step_stop(frame, pc, locals, true, result);
    return;
  }
  if ((iliES.hook_flags & kStepModes) || !is_symbol(s) || s == ilNil || !(marks(s) & kBreakpoint)) return;
  if (break_condition(ilIntern("exit"), s))
    iliBreak(ilIntern("exit"), iliFrameEnvironment(frame, locals), s, result, frame, pc);
}

void iliFormBeginPoint(iliFrame* frame, ilValue* pc, ilValue** locals, ilValue value) {
  ilValue code = frame_code(frame);
  if (protected_code(code)) return;
  uint32_t mode = iliES.hook_flags & kStepModes;
  int index = code_index(code, pc);
  if (mode & iliHookStep) {
    if (--iliES.step_count <= 0) step_stop(frame, pc, locals, false, value);
  } else if (mode & iliHookNext) {
    bool other_frame = iliES.step_frame && frame < iliES.step_frame;
    if (!not_newer(frame) || (!other_frame && frame == iliES.step_frame && index >= step_start && index < step_end))
      return;
    if (--iliES.step_count > 0) {
      // The next form is stepped over in its turn.
      iliES.step_frame = frame;
      step_start = index;
      int end = FindMatchingFormEnd(code, index);
      step_end = end < 0 ? INT_MAX : end;
      return;
    }
    step_stop(frame, pc, locals, false, value);
  } else if (mode & iliHookStepOut) {
    if (not_newer(frame)) step_stop(frame, pc, locals, false, value);
  } else if (mode & iliHookStepEnd) {
    // A form ended by its call word is over once the next form begins.
    if (iliES.step_frame && (frame < iliES.step_frame || (frame == iliES.step_frame && index > step_end)))
      step_stop(frame, pc, locals, true, value);
  }
}

void iliFormEndPoint(iliFrame* frame, ilValue* pc, ilValue** locals, ilValue value) {
  ilValue code = frame_code(frame);
  if (protected_code(code)) return;
  int index = code_index(code, pc);
  if (!iliES.step_frame || frame < iliES.step_frame || (frame == iliES.step_frame && index >= step_end))
    step_stop(frame, pc, locals, true, value);
}

void iliTraceVarHook(ilValue symbol, ilValue value) {
  if (symbol == ilIntern("oblist")) return;
  ilValue old = symbol_cell(symbol)->value;
  trace_line(trace_depth(), std::string(pname(symbol)) + " set to " + limited(value) + ", was " + limited(old));
}

void iliTraceArrayHook(ilValue array_expr, ilValue array, ilValue index, ilValue value, ilValue value_expr) {
  std::string text = limited(array_expr) + "[" + std::to_string(ilGetInt(index)) + "] set to " + limited(value_expr);
  if (!ilEqual(value_expr, value)) text += " = " + limited(value);
  text += ", was " + limited(ilArrayElements(array)[ilGetInt(index)]);
  trace_line(trace_depth(), text);
}

void iliTracePropHook(ilValue symbol, ilValue value, ilValue key) {
  if (symbol == ilIntern("oblist")) return;
  trace_line(trace_depth(), "Property " + std::string(pname(key)) + " on " + pname(symbol) + " set to " +
                                limited(value) + ", was " + limited(ilGetProp(symbol, key)));
}
