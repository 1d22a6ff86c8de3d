// The evaluator's state record and its three stacks: allocation, pushes with
// their overflow reports, dynamic bindings, unwinding of frames, and the
// native entries that evaluate a form.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/context_toc.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/core/reader.h"
#include "runtime/kw.h"

iliEvalState iliES;

namespace {

iliCompileFormFn compile_form = nullptr;
iliCompileDeferredFn compile_deferred = nullptr;

template <typename T>
void set_limits(T* base, int entries, int reserve, T** top, T** limit, T** hard, T** soft) {
  *top = base;
  *hard = base + entries - 1;
  *soft = *hard - reserve;
  *limit = *soft;
}

// A second overflow cannot be reported as an error of the running
// evaluation: the stacks are past their reserves, so the evaluation ends at
// the most recent top level.
[[noreturn]] void second_overflow(const char* text) {
  iliPutErrorText(text);
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f)
    if (f->type == KS_TOPLEVEL || f->type == KS_CATCH_TOP) ilJmp(f, il::sym.error, 1);
  std::fputs("******* Non-recoverable error (no top-level or error handler)\n"
             "******* Exiting program ...\n",
             stderr);
  std::exit(-1);
}

// Overflows are reported without a function name.
[[noreturn]] void overflow_error(const char* fname, const char* text) {
  iliSignalError(iliMakeError(fname, text, ilNil, false, "Error", fname != nullptr));
}

}  // namespace

void iliInitStacks() {
  iliEvalState& s = iliES;
  if (!s.ks_base) {
    s.ks_base = static_cast<iliFrame*>(kwAlloc(iliKsFrames * sizeof(iliFrame)));
    s.vs_base = static_cast<ilValue*>(kwAlloc(iliVsWords * sizeof(ilValue)));
    s.ls_base = static_cast<iliLiteral*>(kwAlloc(iliLsEntries * sizeof(iliLiteral)));
  }
  set_limits(s.ks_base, iliKsFrames, iliKsReserve, &s.ks_top, &s.ks_limit, &s.ks_hard, &s.ks_soft);
  set_limits(s.vs_base, iliVsWords, iliVsReserve, &s.vs_top, &s.vs_limit, &s.vs_hard, &s.vs_soft);
  set_limits(s.ls_base, iliLsEntries, iliLsReserve, &s.ls_top, &s.ls_limit, &s.ls_hard,
             &s.ls_soft);
  *s.ks_base = iliFrame{KS_BOTTOM, 0, 0, 0, 0};
  s.vs_base[0] = ilValue(-1);
  s.ls_base[0] = iliLiteral{0, 0};
  s.generic_frame = 0;
}

void ilRuntimeStackOverflow() {
  if (iliES.ks_limit == iliES.ks_hard)
    second_overflow("*ERROR* Second stack overflow!!! Resuming at the most recent toplevel.\n");
  iliES.ks_limit = iliES.ks_hard;
  overflow_error(nullptr, "Runtime Stack Overflow!!!");
}

void ilValueStackOverflow() {
  if (iliES.vs_limit == iliES.vs_hard)
    second_overflow(
        "*ERROR* Value stack (second) overflow!!! Resuming at the most recent toplevel.\n");
  iliES.vs_limit = iliES.vs_hard;
  overflow_error(nullptr, "Value Stack Overflow!!! (possibly due to too many args in a call, "
                          "too deeply nested calls, or too large a function)");
}

void ilLiteralStackOverflow() {
  if (iliES.ls_limit == iliES.ls_hard)
    second_overflow(
        "*ERROR* Literal stack second overflow!!! Resuming at the most recent toplevel.\n");
  iliES.ls_limit = iliES.ls_hard;
  overflow_error("INTERNAL",
                 "Literal Stack Overflow!!! (possibly due to too large a function definition)");
}

void iliResetKSLimit() {
  if (iliES.ks_limit == iliES.ks_hard && iliES.ks_top < iliES.ks_soft)
    iliES.ks_limit = iliES.ks_soft;
}

iliLiteral* iliPushLiteral(ilValue value, ilValue info) {
  if (iliES.ls_top >= iliES.ls_limit) ilLiteralStackOverflow();
  iliLiteral* e = ++iliES.ls_top;
  *e = iliLiteral{value, info};
  return e;
}

void iliBindSymbol(ilValue symbol, ilValue value) {
  if (!il::is_symbol(symbol)) ilAssert("First arg to REBIND must be a symbol -", __FILE__, __LINE__);
  iliPushKS(KS_BINDING, symbol, il::symbol_cell(symbol)->value);
  il::symbol_cell(symbol)->value = value;
}

namespace {
ilValue restore_top_binding() {
  ilValue symbol = iliES.ks_top->a;
  il::symbol_cell(symbol)->value = iliES.ks_top->b;
  iliPopKS();
  return symbol;
}
}  // namespace

void iliUnbindSymbol() {
  if (iliES.ks_top->type != KS_BINDING)
    ilErrorWithValue("INTERNAL", "unbind on a non-binding KS frame", ilMakeInt(iliES.ks_top->type));
  restore_top_binding();
}

ilValue iliUnbindSymbols(int n) {
  ilValue last = ilNil;
  for (int i = 0; i < n; ++i) {
    // Anything else on top means a caller left a frame inside its bindings:
    // restoring past it would leave values bound to the wrong extent.
    if (iliES.ks_top->type != KS_BINDING) ilAssert("Mismatch between RESTORE/REBIND macros -", __FILE__, __LINE__);
    last = restore_top_binding();
  }
  return last;
}

namespace {

// Restores a loop variable through the addressing of the instruction that
// bound it.
void restore_loop_var(const iliFrame& f) {
  auto* at = reinterpret_cast<ilValue*>(f.a);
  ilVWord w = ilVWord(*at);
  int op = ilVBaseOpcode(ilVOpcode(w));
  ilValue symbol = at[ilVOperand(w)];
  switch (op) {
    case V_SetSGloVar: {
      auto* s = il::symbol_cell(symbol);
      s->function = f.b;
      s->fn_flags = uint8_t((s->fn_flags & 0x7F) | (f.vs_mark & 0x80));
      break;
    }
    case V_SetKLclVar:
    case V_SetKGloVar:
      il::symbol_cell(symbol)->value = f.b;
      break;
    default:
      // Slots of lexical frames go with their frames; nothing to restore.
      break;
  }
}

}  // namespace

iliFrame* iliUnwindKS(iliFrame* from, iliFrame* to) {
  iliFrame* lowest = nullptr;
  if (to >= from) return nullptr;
  while (iliES.ks_top > to) {
    iliFrame f = *iliES.ks_top;
    switch (f.type) {
      case KS_EVAL:
      case KS_NATIVE_EVAL:
        iliES.ls_top = reinterpret_cast<iliLiteral*>(f.a);
        iliSetVSIndex(f.vs_mark);
        break;
      case KS_NATIVE_CALL:
      case KS_NATIVE_RETURN:
        iliSetVSIndex(f.vs_mark);
        break;
      case KS_GENERIC:
        // The mark holds the enclosing generic call's frame index; the
        // argument copies start at the VS index in word A.
        iliES.generic_frame = f.vs_mark;
        iliSetVSIndex(int(f.a & 0xFFFF) - 1);
        break;
      case KS_UNIT2:
        // Native code's dynamic bindings go back however it is left.
        iliExchangeBindings(&f);
        break;
      case KS_UNIT:
        // Stand-in until native-code units (_ilLoadCxtShLib): they have no release routine yet.
        break;
      case KS_BINDING:
        il::symbol_cell(f.a)->value = f.b;
        break;
      case KS_LOOP_VAR:
        restore_loop_var(f);
        break;
      case KS_NATIVE_CLEANUP:
        --iliES.ks_top;
        if (f.a) reinterpret_cast<void (*)(void*)>(f.a)(reinterpret_cast<void*>(f.b));
        continue;
      case KS_CLEANUP_HOOK: {
        --iliES.ks_top;
        auto* r = reinterpret_cast<iliCleanupRecord*>(f.b);
        if (r) {
          iliCleanupRecord copy = *r;
          std::free(r);
          if (copy.fn) copy.fn(copy.arg);
        }
        continue;
      }
      case KS_BOTTOM:
        ilError("iliUnwindKS", "run past stack bottom");
      case KS_COMPILING: {
        // A definition left half-compiled keeps no half-set flags.
        auto* s = il::symbol_cell(f.b);
        if (il::is_symbol(f.b) && !(s->fn_flags & 0x40)) s->fn_flags &= uint8_t(~0x30);
        break;
      }
      default:
        if (f.type == 11 || f.type == 44 || f.type >= 77) {
          --iliES.ks_top;
          ilErrorWithValue("iliUnwindKS", "illegal stack type", ilMakeInt(f.type));
        }
        if (iliIsCallFrame(f.type)) lowest = iliES.ks_top;
        break;
    }
    --iliES.ks_top;
  }
  return lowest;
}

void iliSetCompileForm(iliCompileFormFn fn) { compile_form = fn; }
iliCompileFormFn iliGetCompileForm() { return compile_form; }
void iliSetCompileDeferred(iliCompileDeferredFn fn) { compile_deferred = fn; }
iliCompileDeferredFn iliGetCompileDeferred() { return compile_deferred; }

void iliExchangeBindings(const iliFrame* f) {
  auto* symbols = reinterpret_cast<ilValue*>(f->a);
  auto* values = reinterpret_cast<ilValue*>(f->b);
  for (int i = 0; i < int(f->mark); ++i) {
    ilValue& cell = il::symbol_cell(symbols[i])->value;
    ilValue held = cell;
    cell = values[i];
    values[i] = held;
  }
}

bool iliSelfEvaluating(ilValue v) {
  if (v == ilNil || !ilIsCellWord(v)) return !ilIsListWord(v);
  if (il::is_symbol(v)) return il::pname(v)[0] == '?';
  return true;
}

namespace {

ilValue eval_in(ilValue form, ilValue env, int mode, int lang) {
  if (!compile_form)
    // Before the compiler's start-up registers its entry nothing compiles.
    ilErrorWithValue("eval", "no compiler for the form", form);
  iliPushKS(KS_NATIVE_EVAL, reinterpret_cast<uintptr_t>(iliES.ls_top), form);
  // In an environment the form's variables are its slots and its chain's.
  ilValue* code = compile_form(form, mode == KS_CALL_ENV ? env : ilNil, lang);
  return iliVEval(&iliES, code, env, mode);
}

}  // namespace

ilValue ilEval(ilValue form) {
  if (ilIsCellWord(form) && il::is_symbol(form)) {
    if (il::pname(form)[0] == '?') return form;
    ilValue v = il::symbol_cell(form)->value;
    if (v == il::sym.unbound) iliUnboundVariable(form);
    return v;
  }
  if (ilIsCellOf(form, IL_OTHER)) return iliUserEval(form);
  if (iliSelfEvaluating(form)) return form;
  return eval_in(form, 0, KS_CALL_NOLOCALS, 0);
}

ilValue scEval(ilValue form, ilValue env) {
  if (ilIsCellWord(form) && il::is_symbol(form)) {
    if (il::pname(form)[0] == '?') return form;
    ilValue v;
    if (!iliSchemeLookup(form, env, &v)) iliUnboundVariable(form);
    return v;
  }
  if (ilIsCellOf(form, IL_OTHER)) return iliUserEval(form);
  if (iliSelfEvaluating(form)) return form;
  if (ilIsCellOf(env, IL_ENVOBJ) && env != ilSchemeTopLevelEnv())
    return eval_in(form, env, KS_CALL_ENV, 1);
  return eval_in(form, 0, KS_CALL_NOLOCALS, 1);
}

ilValue iliCurrentFunction() {
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (iliIsCallFrame(f->type) && f->b) return f->b;
    if (f->type == KS_NATIVE_CALL && f->b) return f->b;
  }
  return 0;
}

iliFrame* iliFindCallerFrame(const char* name) {
  bool inner_seen = false;
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (f->type == KS_NATIVE_EVAL || f->type == KS_NATIVE_CALL) return nullptr;
    if (!iliIsCallFrame(f->type)) continue;
    if (!inner_seen) {
      inner_seen = true;
      continue;
    }
    if (f->b && std::strcmp(ilFunctionName(f->b), name) == 0) return f;
  }
  return nullptr;
}

namespace {

ilValue bi_is_callable(int, ilValue* a) {
  ilValue v = a[0];
  if (ilIsFunction(v)) return il::sym.t;
  if (ilIsListWord(v)) return il::t_or_nil(il::car_of(v) == il::sym.lambda);
  if (!ilIsCellWord(v) || !il::is_symbol(v)) return ilNil;
  if (il::symbol_cell(v)->function != ilNil) return il::sym.t;
  if (ilGetPropNamed(v, "autoload") != ilNil) return il::sym.t;
  // A context that would define it makes it callable too.
  std::string cxt_name, cxt_dir;
  return il::t_or_nil(iliFindFunContext(il::pname(v), &cxt_name, &cxt_dir, false));
}

// _ilCustomEval: a form compiled with the given parameter names (a list, or
// the parameters of a function) and run; in an environment, the names are
// its slots in order, so that a tool evaluates a form among a frame's
// variables.
ilValue bi_custom_eval(int n, ilValue* a) {
  ilValue form = a[0], given = a[1], env = n > 2 ? a[2] : ilNil;
  std::vector<ilValue> names;
  if (ilIsCellOf(given, IL_FUNOBJ)) {
    auto* f = reinterpret_cast<il::FunObjCell*>(iliFunCodeObject(given));
    int count = f->required + f->optional + ((f->kind_shape & 0x40) ? 1 : 0);
    for (int i = 1; i <= count && i < int(f->length) && il::is_symbol(f->code[i]); ++i) names.push_back(f->code[i]);
  } else if (given == ilNil || ilIsListWord(given)) {
    for (ilValue l = given; ilIsListWord(l); l = il::cdr_of(l)) names.push_back(il::car_of(l));
  } else {
    ilErrorWithValue("_ilCustomEval", "second argument must be a list or function", given);
  }
  bool in_env = ilIsCellOf(env, IL_ENVOBJ);
  if (in_env) {
    auto* cell = reinterpret_cast<il::SlotsCell*>(env);
    size_t slots = cell->count > 0 ? size_t(cell->count - 1) : 0;
    if (names.size() > slots) names.resize(slots);
  }
  ilValue params = ilNil;
  for (size_t i = names.size(); i-- > 0;) params = ilCons(names[i], params);
  if (!compile_form) ilErrorWithValue("eval", "no compiler for the form", form);
  iliPushKS(KS_NATIVE_EVAL, reinterpret_cast<uintptr_t>(iliES.ls_top), form);
  ilValue* code = compile_form(form, params, in_env ? 1 : 0);
  return iliVEval(&iliES, code, in_env ? env : 0, in_env ? KS_CALL_ENV : KS_CALL_NOLOCALS);
}

ilValue bi_il_eval(int, ilValue* a) { return ilEval(a[0]); }
ilValue bi_sc_eval(int, ilValue* a) { return scEval(a[0], a[1]); }

const ilBuiltinRow kEvalRows[] = {
    {"isCallable", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_is_callable, 0},
    {"ilEval", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_il_eval, 0},
    {"scEval", 1, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_sc_eval, 0},
    {"_ilCustomEval", 1, nullptr, IL_LAMBDA_VEC, 2, 3, nullptr, (void*)bi_custom_eval, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
// The reader's #. evaluates its form in the syntax being read.
ilValue read_time_eval(ilValue form, bool scheme) { return scheme ? scEval(form, ilNil) : ilEval(form); }

void register_eval_builtins() {
  ilAddFuncArray(kEvalRows);
  iliSetReadEvalHook(read_time_eval);
}
}  // namespace il
