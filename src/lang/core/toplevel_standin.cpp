// Stand-in until the evaluator is merged: an evaluator of built-in calls,
// quote, setq, progn and errset, so that the top level and the loader run
// on their own.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/messages.h"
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

std::string iliPrintValue(ilValue v) { return ilPrintString(v); }
void iliDrainOutput() {
  ilDrainPort(ilPortVariable("poport"));
  ilDrainPort(ilPortVariable("woport"));
}
bool iliDebugMode() { return false; }
int iliDebuggerDepth() { return 1; }
ilValue iliSchemeTopLevelEnv() { return ilNil; }
