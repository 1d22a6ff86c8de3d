// What the top level takes from the evaluator and its stacks, in one place.
// Built together with the evaluator, this unit runs forms through it and
// uses its control stack.  Stand-in until the evaluator is built in: an
// evaluator of built-in calls, quote, setq, progn and errset on the control
// stack of the core, so that the top level and the loader run on their own.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#if __has_include("lang/core/eval.h")
#include "lang/core/eval.h"
#include "lang/core/vcode.h"
#define KV_IL_EVALUATOR 1
#endif
#include "lang/core/messages.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"

using namespace il;

bool iliReadingStandardInput() {
  ilValue port = ilPortVariable("piport");
  return ilIsCellOf(port, IL_PORT) && ilPortOf(port)->stream == stdin;
}

// Stand-in until the debug top level: errors never leave a top level.
bool iliTopLevelLeaving(ilValue*) { return false; }

// ---- evaluation ------------------------------------------------------------------------

#ifdef KV_IL_EVALUATOR

ilValue iliEvalIn(ilValue form, int syntax_mode, ilValue env) {
  return (syntax_mode & 1) ? scEval(form, env) : ilEval(form);
}

ilValue iliApplyFunction(ilValue fn, ilValue args) {
  iliCheckVS(2);
  iliPushKS(KS_NATIVE_CALL, args, fn);
  iliPushVS(fn);
  iliPushVS(args);
  return iliVEval(&iliES, nullptr, 0, iliModeApply);
}

ilValue iliTlCallValues(ilValue fn, int n, const ilValue* args) {
  ilVWord word = ilVMakeWord(V_Call, 0, n);
  iliCheckVS(n + 1);
  iliPushKS(KS_NATIVE_CALL, word, fn);
  iliPushVS(fn);
  for (int i = 0; i < n; ++i) iliPushVS(args[i]);
  return iliVEval(&iliES, nullptr, word, iliModeCall);
}

ilValue iliTlPCall(int code, int n, const ilValue* args) {
  ilVWord word = ilVMakeWord(V_PCall, code, n);
  iliCheckVS(n);
  iliPushKS(KS_NATIVE_CALL, word, 0);
  for (int i = 0; i < n; ++i) iliPushVS(args[i]);
  return iliVEval(&iliES, nullptr, word, iliModePCall);
}

void iliTlBind(ilValue symbol, ilValue value) { iliBindSymbol(symbol, value); }
void iliTlUnbind() { iliUnbindSymbol(); }
int iliTlPushCleanup(void (*fn)(void*), void* arg) {
  int depth = iliKSDepth();
  iliPushKS(KS_NATIVE_CLEANUP, reinterpret_cast<uintptr_t>(fn), reinterpret_cast<uintptr_t>(arg));
  return depth;
}
void iliTlUnwindTo(int depth) { iliUnwindKS(iliES.ks_top, iliES.ks_base + depth); }
void iliTlPopFrame() {
  if (iliKSDepth() > 0) iliPopKS();
}
void iliTlPushErrSet(void** slot, int print) {
  iliPushKS(KS_ERRSET, reinterpret_cast<uintptr_t>(slot), 0)->mark = print ? 1 : 0;
}
bool iliTlTopIsErrSet() { return iliES.ks_top->type == KS_ERRSET; }
ilValue iliTlCurrentFunction() { return iliCurrentFunction(); }
ilValue iliSchemeTopLevelEnv() { return ilSchemeTopLevelEnv(); }

#else

namespace {

ilValue call_builtin_form(ilValue head, ilValue fn, ilValue form) {
  BinaryCell* c = binary_cell(fn);
  int cls = c->class_byte & 0x0F;
  if (cls == IL_MACRO) return iliEvalIn(reinterpret_cast<ilLambdaFn>(c->fn)(form), 0, ilNil);
  if (cls == IL_NLAMBDA) return ilCallBuiltinList(head, cdr_of(form));
  ilValue args = ilNil, tail = ilNil;
  for (ilValue l = cdr_of(form); ilIsListWord(l); l = cdr_of(l)) {
    ilValue cell = ilCons(iliEvalIn(car_of(l), 0, ilNil), ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      args = cell;
    tail = cell;
  }
  return ilCallBuiltinList(head, args);
}

}  // namespace

ilValue iliEvalIn(ilValue form, int, ilValue) {
  if (form == ilNil || (!ilIsListWord(form) && !is_symbol(form))) return form;
  if (is_symbol(form)) {
    if (pname(form)[0] == '?') return form;
    ilValue v = symbol_cell(form)->value;
    if (v == sym.unbound) ilErrorWithValue("eval", "unbound variable", form);
    return v;
  }
  ilValue head = car_of(form);
  if (head == ilIntern("quote")) return ilCar(cdr_of(form));
  if (head == ilIntern("setq")) {
    ilValue v = iliEvalIn(ilCar(ilCdr(cdr_of(form))), 0, ilNil);
    symbol_cell(ilCar(cdr_of(form)))->value = v;
    return v;
  }
  if (head == ilIntern("progn")) {
    ilValue r = ilNil;
    for (ilValue l = cdr_of(form); ilIsListWord(l); l = cdr_of(l)) r = iliEvalIn(car_of(l), 0, ilNil);
    return r;
  }
  if (head == ilIntern("errset")) {
    ilValue print = ilCar(ilCdr(cdr_of(form)));
    return ilErrSetPrint(ilCar(cdr_of(form)), print != ilNil);
  }
  ilValue fn = is_symbol(head) ? symbol_cell(head)->function : ilNil;
  if (!ilIsCellOf(fn, IL_BINARY)) ilErrorWithValue("eval", "undefined function", head);
  return call_builtin_form(head, fn, form);
}

ilValue iliApplyFunction(ilValue fn, ilValue args) {
  ilValue f = is_symbol(fn) ? symbol_cell(fn)->function : fn;
  if (!ilIsCellOf(f, IL_BINARY)) ilErrorWithValue("apply", "undefined function", fn);
  return ilCallBuiltinList(fn, args);
}

ilValue iliTlCallValues(ilValue fn, int n, const ilValue* args) {
  ilValue f = is_symbol(fn) ? symbol_cell(fn)->function : fn;
  if (ilIsCellOf(f, IL_BINARY)) {
    int cls = binary_cell(f)->class_byte & 0x0F;
    if (cls == IL_NLAMBDA || cls == IL_MACRO)
      ilErrorWithValue("eval", "undefined function - function used before definition", fn);
  }
  ilValue list = ilNil;
  for (int i = n; i-- > 0;) list = ilCons(args[i], list);
  return iliApplyFunction(fn, list);
}

ilValue iliTlPCall(int code, int n, const ilValue* args) {
  ilValue cell = ilPrimopCell(code);
  if (!cell) ilErrorWithValue("INTERNAL", "Unknown primop call code", ilMakeInt(code));
  return ilCallBuiltin(cell, n, args);
}

void iliTlBind(ilValue symbol, ilValue value) { bind_dynamic(symbol, value); }
void iliTlUnbind() { unbind_dynamic(); }
int iliTlPushCleanup(void (*fn)(void*), void* arg) {
  int depth = int(ks.size());
  ks_push(F_CLEANUP, 0, reinterpret_cast<uintptr_t>(fn), reinterpret_cast<uintptr_t>(arg));
  return depth;
}
void iliTlUnwindTo(int depth) { ks_unwind_to(size_t(depth)); }
void iliTlPopFrame() {
  if (ks.size() > 1) ks.pop_back();
}
void iliTlPushErrSet(void** slot, int print) {
  ks_push(F_ERRSET, print ? 1 : 0, reinterpret_cast<uintptr_t>(slot), 0);
}
bool iliTlTopIsErrSet() { return !ks.empty() && ks.back().type == F_ERRSET; }
ilValue iliTlCurrentFunction() {
  for (size_t i = ks.size(); i-- > 0;)
    if (ks[i].type == F_NATIVE_CALL && ks[i].b) return ks[i].b;
  return ilNil;
}
ilValue iliSchemeTopLevelEnv() { return ilNil; }

#endif

std::string iliPrintValue(ilValue v) { return ilPrintString(v); }
void iliDrainOutput() {
  ilDrainPort(ilPortVariable("poport"));
  ilDrainPort(ilPortVariable("woport"));
}
// Stand-in until the status switches and the debugger stack: debug mode is
// the start-up option, and the debugger is one level deep.
bool iliDebugMode() { return iliStartOptions().debug; }
int iliDebuggerDepth() { return 1; }
