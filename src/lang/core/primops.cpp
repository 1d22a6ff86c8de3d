// Primops: the inline functions of call class 0 that the machine performs on
// evaluated arguments, and the few special forms (call class 7, registered
// with the compiler) that also run as functions.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/reader.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/arith.h"
#include "lang/lib/assoc.h"
#include "lang/lib/hooks.h"
#include "lang/core/listing.h"

using namespace il;

namespace {

// The argument-type report for argument number `which` (from 1), by the
// letter the primop's template gives it (the last letter serves the rest).
[[noreturn]] void type_error(int code, int n, ilValue* args, uint32_t which) {
  ilValue cell = ilPrimopCell(code);
  const char* t = cell ? binary_cell(cell)->templ : nullptr;
  char letter = 'g';
  if (t && *t) letter = which <= std::strlen(t) ? t[which - 1] : t[std::strlen(t) - 1];
  iliTypeErrorReport(cell, (which << 16) | (uint32_t(uint8_t(letter)) << 8), args, ilNil);
  (void)n;
}

// The array-bounds report names the call with the index actually used.
[[noreturn]] void bounds_error(const char* name, ilValue array, ilValue index) {
  ilErrorWithValue(name, "array index out of bounds",
                   ilList3(ilIntern("arrayref"), array, index));
}

bool is_store_form(ilValue form) {
  return ilIsListWord(form) && car_of(form) == ilIntern("setarray") && ilLength(form) == 4;
}

// The setarray form being run: rebuilt from the code of the innermost
// function frame (its saved position is the call word), or the form of an
// evaluation frame when that is the store itself; 0 when it is not known.
ilValue current_setarray_form() {
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (f->type == KS_EVAL || f->type == KS_NATIVE_EVAL) return is_store_form(ilValue(f->b)) ? ilValue(f->b) : 0;
    if (f->type == KS_TOPLEVEL) return 0;
    // Top-level code runs in a call frame without a function: its form is
    // the evaluation frame's below it.
    if (!iliIsCallFrame(f->type) || !f->b) continue;
    ilValue form = iliVcodeFrameForm(*f);
    return is_store_form(form) ? form : 0;
  }
  return 0;
}

void trace_array_store(ilValue* a) {
  ilValue form = current_setarray_form();
  ilValue array_expr = form ? car_of(cdr_of(form)) : a[0];
  ilValue value_expr = form ? car_of(cdr_of(cdr_of(cdr_of(form)))) : a[2];
  iliTraceArrayHook(array_expr, a[0], a[1], a[2], value_expr);
}

ilValue array_access(int code, int n, ilValue* a) {
  const char* name = code == 16 ? "arrayref" : "setarray";
  if (!ilIsArray(a[0])) {
    if (ilValue r; iliTableDispatch(name, n, a, &r)) return r;
    if (code == 16 && ilIsUserObject(a[0]) && iliUserHas(a[0], IL_M_GET))
      return iliUserGetDispatch(a[0], a[1]);
    return iliOverloadDispatch(ilIntern(name), n, a);
  }
  if (!ilIsImmediate(a[1])) ilErrorWithValue(name, "array index should be an integer", a[1]);
  int64_t i = ilGetInt(a[1]);
  if (i < 0 || i >= ilArraySize(a[0])) bounds_error(name, a[0], a[1]);
  if (code == 16) return ilArrayElements(a[0])[i];
  ArrayCell* c = array_cell(a[0]);
  if (ilIsOnStaticPage(a[0]) && ilIsCellWord(a[2]) && !ilIsOnStaticPage(a[2]))
    ilErrorWithValue(name, "Illegal operation: static array can't point to dynamic objects",
                     ilList4(ilIntern("setarray"), a[0], a[1], a[2]));
  if ((iliES.trace_all_vars || c->flags) && (c->flags & 1))
    ilErrorWithValue(name, "array is write protected and cannot be assigned to", a[0]);
  if (iliES.trace_all_vars || (c->flags & iliTracedArrayMark)) trace_array_store(a);
  ilArrayElements(a[0])[i] = a[2];
  return a[2];
}

ilValue assq(ilValue key, ilValue list) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (!ilIsListWord(e)) ilErrorWithValue("assq", "illegal assoc list element", e);
    if (car_of(e) == key) return e;
  }
  return ilNil;
}

}  // namespace

ilValue iliPrimop(int code, int n, ilValue* a) {
  switch (code) {
    case 7: return n == 2 ? iliPlus2(a[0], a[1]) : iliPlusN(n, a);
    case 8: return n == 2 ? iliDifference2(a[0], a[1]) : iliDifferenceN(n, a);
    case 9: return n == 2 ? iliTimes2(a[0], a[1]) : iliTimesN(n, a);
    case 10: return n == 2 ? iliQuotient2(a[0], a[1]) : iliQuotientN(n, a);
    case 11: return n == 2 ? iliLessp2(a[0], a[1]) : iliLesspN(n, a);
    case 12: return n == 2 ? iliLeqp2(a[0], a[1]) : iliLeqpN(n, a);
    case 13: return n == 2 ? iliGreaterp2(a[0], a[1]) : iliGreaterpN(n, a);
    case 14: return n == 2 ? iliGeqp2(a[0], a[1]) : iliGeqpN(n, a);
    case 16: case 17: return array_access(code, n, a);
    case 18:
      if (a[0] == ilNil) return ilNil;
      if (!ilIsListWord(a[0])) type_error(code, n, a, 1);
      return car_of(a[0]);
    case 19:
      if (a[0] == ilNil) return ilNil;
      if (!ilIsListWord(a[0])) type_error(code, n, a, 1);
      return cdr_of(a[0]);
    case 20:
      // The skim mode of _ilSkimMode lets the tail be any value.
      if (!ilIsList(a[1]) && !iliReaderSwitches().improper_lists) type_error(code, n, a, 2);
      return ilCons(a[0], a[1]);
    case 21: return t_or_nil(a[0] == a[1]);
    case 22: return t_or_nil(a[0] != a[1]);
    case 23: return t_or_nil(ilEqual(a[0], a[1]));
    case 24: return t_or_nil(!ilEqual(a[0], a[1]));
    case 25: return t_or_nil(a[0] == ilNil);
    case 26:
      if (!ilIsList(a[1])) type_error(code, n, a, 2);
      return assq(a[0], a[1]);
    case 27:
      if (!ilIsList(a[1])) type_error(code, n, a, 2);
      return ilMemq(a[0], a[1]);
    case 28: return t_or_nil(is_symbol(a[0]));
    case 29: return t_or_nil(ilIsList(a[0]));
    case 31: return t_or_nil(ilIsArray(a[0]));
    case 32: return t_or_nil(ilIsListWord(a[0]));
    case 33: return t_or_nil(ilIsUserObject(a[0]));
    case 34: return t_or_nil(is_string(a[0]));
    case 35: return t_or_nil(is_symbol(a[0]) || is_string(a[0]));
    case 36: return t_or_nil(!ilIsListWord(a[0]));
    case 37: return t_or_nil(ilIsFixnum(a[0]));
    case 38: return t_or_nil(ilIsFloat(a[0]));
    case 39: return iliZerop(a[0]);
    case 40: return t_or_nil(ilIsFunction(a[0]));
    default:
      ilErrorWithValue("INTERNAL", "Unknown primop call code", ilMakeInt(code));
  }
}

namespace {
iliSpecialFormFn special_form_helpers[89];
}  // namespace

void iliSetSpecialFormHelper(int code, iliSpecialFormFn fn) {
  if (code >= 0 && code < 89) special_form_helpers[code] = fn;
}

ilValue iliSpecialFormCall(ilValue fn, int n, ilValue* a) {
  long code = long(reinterpret_cast<intptr_t>(binary_cell(fn)->fn));
  if (code >= 0 && code < 89 && special_form_helpers[code]) return special_form_helpers[code](n, a);
  switch (code) {
    case 58:
      return ilPutProp(a[0], a[1], a[2]);
    case 59:
      if (ilIsListWord(a[0])) return ilGetPropMap(a[0], a[1]);
      return ilGetProp(a[0], a[1]);
    case 60:
      if (ilIsListWord(a[0])) return ilPutPropMap(a[0], a[1], a[2]);
      return ilPutProp(a[0], a[1], a[2]);
    case 67:
    case 68: {
      // Compiled code hands the body over wrapped as a function without
      // parameters; a form given by apply or funcall is evaluated.
      ilValue form = a[0];
      ilValue result;
      ilErrSet([&] { return ilIsCellOf(form, IL_FUNOBJ) ? iliTlCallValues(form, 0, nullptr) : ilEval(form); },
               n > 1 && a[1] != ilNil, &result, code == 68);
      return result;
    }
    default:
      ilErrorWithValue("*INTERNAL*", "helper function missing for", fn);
  }
}

namespace {

// Inline primops performed by the machine itself; the others are rows of
// the symbol world's start-up.
const ilBuiltinRow kMachinePrimopRows[] = {
    {"makeInstance", 1, nullptr, IL_PRIMOP, 1, ilUnlimited, nullptr, nullptr, -8},
    {"callNextMethod", 1, nullptr, IL_PRIMOP, 0, ilUnlimited, nullptr, nullptr, -7},
    {"nextMethodp", 1, nullptr, IL_PRIMOP, 0, 0, nullptr, nullptr, -6},
    {"callAs", 1, nullptr, IL_PRIMOP, 3, ilUnlimited, nullptr, nullptr, -5},
    {"call_cc", 1, nullptr, IL_PRIMOP, 1, 1, "U", nullptr, -4},
    {"_iliCont", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, -3},
    {"funcall", 1, nullptr, IL_PRIMOP, 1, ilUnlimited, "ug", nullptr, 0},
    {"map", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "ul", nullptr, 1},
    {"mapc", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "ul", nullptr, 2},
    {"mapcar", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "ul", nullptr, 3},
    {"mapcan", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "ul", nullptr, 4},
    {"maplist", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "ul", nullptr, 5},
    {"apply", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "ug", nullptr, 6},
    {"plus", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 7},
    {"difference", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 8},
    {"times", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 9},
    {"quotient", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 10},
    {"lessp", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 11},
    {"leqp", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 12},
    {"greaterp", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 13},
    {"geqp", 1, nullptr, IL_PRIMOP, 2, ilUnlimited, "n", nullptr, 14},
    {"eval", 1, nullptr, IL_PRIMOP, 1, 2, "ge", nullptr, 15},
    {"_ilParArgs", 1, nullptr, IL_PRIMOP, 0, ilUnlimited, nullptr, nullptr, 30},
    {"zerop", 1, nullptr, IL_PRIMOP, 1, 1, "n", nullptr, 39},
    {"return", 1, nullptr, IL_PRIMOP, 0, 1, nullptr, nullptr, 63},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_primop_builtins() {
  ilAddFuncArray(kMachinePrimopRows);
}
}  // namespace il
