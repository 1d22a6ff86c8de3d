// Command-style evaluation of text and forms handed over from outside a
// program (drevoEvalString, drevoEval), the conversion of bare symbol
// arguments into strings, the signal handlers, the context log and the
// sorting of a text file in place.
#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/autoload.h"
#include "lang/lib/loader.h"

using namespace il;

namespace {

volatile std::sig_atomic_t pending_signal = 0;
FILE* context_log = nullptr;

// A command's head has a function once autoload has had its try.
bool has_function(ilValue s) {
  return is_symbol(s) && (symbol_cell(s)->function != ilNil || iliAutoload(s) != ilNil);
}

ilValue eval_single(ilValue form, bool strict, bool convert) {
  if (convert && ilIsListWord(form) && iliBindStringArgs(form) == ilNil) return ilNil;
  if (strict && ilIsListWord(form)) {
    ilValue head = car_of(form);
    if (!is_symbol(head)) ilErrorWithValue("drevo", "illegal function form", form);
    bool assignment = head == ilIntern("setq") || head == ilIntern("putpropqq");
    if (!assignment && !(symbol_cell(head)->fn_flags & 2))
      ilErrorWithValue("drevo", "function is not executable", head);
    if (assignment) {
      ilValue rhs = ilCar(ilCdr(cdr_of(form)));
      if (ilIsListWord(rhs) && car_of(rhs) != ilIntern("quote"))
        ilErrorWithValue("drevo", "illegal assignment - right hand side of expression cannot be a function",
                         form);
    }
  }
  return iliEvalInSyntax(form, 0, ilNil);
}

ilValue eval_each(ilValue forms, bool strict, bool convert) {
  ilValue r = ilNil;
  for (ilValue l = forms; ilIsListWord(l); l = cdr_of(l)) r = eval_single(car_of(l), strict, convert);
  return r;
}

// The template a function gives to the conversion; false when the function
// is of a kind whose arguments are not converted.
bool conversion_template(ilValue fn, const char** templ) {
  *templ = nullptr;
  if (ilIsCellOf(fn, IL_BINARY)) {
    if ((binary_cell(fn)->class_byte & 0x0F) != IL_LAMBDA) return false;
    *templ = binary_cell(fn)->templ;
    return true;
  }
  if (ilIsListWord(fn) && car_of(fn) == sym.lambda) {
    ilValue formals = ilCar(cdr_of(fn));
    ilValue last = ilNil;
    for (ilValue l = formals; ilIsListWord(l); l = cdr_of(l)) last = car_of(l);
    if (is_string(last)) *templ = ilGetString(last);
    return true;
  }
  return false;
}

}  // namespace

ilValue iliBindStringArgs(ilValue form) {
  ilValue result = ilNil;
  while (ilIsListWord(form)) {
    ilValue head = car_of(form);
    ilValue fn;
    if (is_symbol(head)) {
      fn = symbol_cell(head)->function;
      if (fn == ilNil) return form;
    } else {
      fn = form;
    }
    const char* templ;
    if (!conversion_template(fn, &templ)) return fn;
    result = fn;
    std::string t = templ && *templ ? templ : "g";
    size_t k = 0;
    ilValue next = ilNil;
    iliTlBind(sym.gcdisable, sym.t);
    for (ilValue l = cdr_of(form); ilIsListWord(l); l = cdr_of(l), ++k) {
      char c = t[std::min(k, t.size() - 1)];
      ilValue arg = car_of(l);
      if (ilIsListWord(arg)) {
        next = arg;
        break;
      }
      if (!is_symbol(arg)) continue;
      ilValue v = symbol_cell(arg)->value;
      bool unbound = v == sym.unbound;
      bool convert = (c == 'S' && (unbound || !(is_string(v) || is_symbol(v)))) || (c == 'g' && unbound) ||
                     (c == 't' && (unbound || !is_string(v)));
      if (convert) ilRplaca(l, ilMakeString(pname(arg)));
    }
    iliTlUnbind();
    form = next;
  }
  return result;
}

ilValue iliDrevoEvalForms(ilValue forms, bool strict, bool convert) {
  if (iliGCPending() && symbol_cell(sym.gcdisable)->value == ilNil) iliGarbageCollect();
  if (forms == ilNil || forms == sym.t || !ilIsListWord(forms)) return forms;
  ilValue first = car_of(forms);
  if (cdr_of(forms) != ilNil) {
    if (is_symbol(first) && has_function(first)) return eval_single(forms, strict, convert);
    return eval_each(forms, strict, convert);
  }
  if (is_symbol(first)) {
    bool unbound = symbol_cell(first)->value == sym.unbound;
    if (unbound && !has_function(first)) ilErrorWithValue("drevo", "undefined variable", first);
    if (unbound) return eval_single(ilCons(first, ilNil), strict, convert);
  } else if (ilIsListWord(first) && is_symbol(car_of(first)) && !has_function(car_of(first))) {
    ilErrorWithValue("drevo", "undefined function", car_of(first));
  }
  return eval_single(first, strict, convert);
}

void iliSortFile(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) ilErrorWithValue("saveContext", "no such file to sort", ilMakeString(path));
  std::vector<std::string> lines;
  lines.reserve(250);
  char buffer[8190];
  while (std::fgets(buffer, sizeof buffer, f)) lines.emplace_back(buffer);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) ilErrorWithValue("saveContext", "read or write error in sorting file", ilMakeString(path));
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  f = std::fopen(path, "w");
  if (!f) ilErrorWithValue("saveContext", "can't write to the file", ilMakeString(path));
  for (const std::string& l : lines) failed = failed || std::fputs(l.c_str(), f) < 0;
  failed = std::fclose(f) != 0 || failed;
  if (failed) ilErrorWithValue("saveContext", "read or write error in sorting file", ilMakeString(path));
}

// ---- signals and the context log -----------------------------------------------------------

namespace {
void on_signal(int number);
}

void iliInstallSignalHandlers(bool debug_mode) {
  std::signal(SIGINT, on_signal);
  std::signal(SIGFPE, on_signal);
  if (debug_mode) {
    std::signal(SIGILL, on_signal);
    std::signal(SIGSEGV, on_signal);
  }
}

namespace {
void on_signal(int number) {
  std::signal(number, on_signal);
  // Only the flag is set here; the evaluator acts on it at its next check.
  pending_signal = number;
}
}  // namespace

int iliPendingSignal() { return int(pending_signal); }
void iliClearPendingSignal() { pending_signal = 0; }

void iliSetContextLog(FILE* log) { context_log = log; }
void iliContextLogPrintf(const char* format, ...) {
  if (!context_log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(context_log, format, args);
  va_end(args);
  std::fflush(context_log);
}

ilValue iliIdentity(ilValue v) { return v; }

// ---- built-ins ----------------------------------------------------------------------------------

namespace {

ilValue bi_drevo_eval_string(ilValue args) {
  ilValue text = ilCar(args);
  std::string s = is_symbol(text) ? pname(text) : ilGetString(text);
  bool strict = ilCar(ilCdr(args)) != ilNil;
  bool convert = symbol_cell(ilIntern("specialTopLevel"))->value != ilNil;
  ilValue forms = iliLineReadString(s.c_str(), 0, true);
  return iliDrevoEvalForms(forms, strict, convert);
}

ilValue bi_drevo_eval(ilValue args) { return iliDrevoEvalForms(args, false, false); }
ilValue bi_bind_string_args(ilValue args) { return iliBindStringArgs(args); }

const ilBuiltinRow kDrevoRows[] = {
    {"drevoEvalString", 1, nullptr, IL_NLAMBDA, 1, 2, "tg", (void*)bi_drevo_eval_string, 0},
    {"drevoEval", 1, nullptr, IL_NLAMBDA, 1, ilUnlimited, nullptr, (void*)bi_drevo_eval, 0},
    {"bindStringArgs", 1, nullptr, IL_NLAMBDA, 1, ilUnlimited, nullptr, (void*)bi_bind_string_args, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_drevo_builtins() { ilAddFuncArray(kDrevoRows); }
}  // namespace il
