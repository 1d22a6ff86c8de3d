// The v-code compiler: turns source forms into instruction words.  A
// top-level form is compiled into a caller-supplied code buffer (the
// evaluator's value stack) so that it can run where it was made; every
// lambda, nlambda, macro or definition inside it becomes a function object
// with a code vector of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/core/il.h"
#include "lang/core/vcode.h"

// Compile modes.
inline constexpr int ilModeDrevo = 0;
inline constexpr int ilModeScheme = 1;

// The parts of an evaluation context the compiler works in.  The code of a
// top-level form is pushed on vs from *vs_top upward (at most vs_limit
// words), or on the evaluator's value stack when vs is null; the switches
// choose what the code records besides the program.
struct iliCompContext {
  ilValue* vs = nullptr;
  size_t* vs_top = nullptr;
  size_t vs_limit = 0;
  bool source_info = false;
  bool coverage = false;
  bool debug = false;
  bool warn_late = false;
  // Inner function bodies are compiled on their first call unless this is
  // set (the lazyComp status switch cleared), coverage is on or the compile
  // level is positive.
  bool lazy_off = true;
  int level = 0;
};

// The shared context of the evaluator, used when none is given; its code
// goes on the evaluator's value stack.
iliCompContext* iliDefaultCompContext();

// Compiles a form (position nullptr) at top level onto the context's code
// buffer and returns the address of its CodeBegin word; or, given a function
// object and the address of its KCompile/SCompile word, compiles the kept
// body into a new code vector of that function and returns the address of
// the word at the same index in the new vector.  Errors unwind.
ilValue* VcodeComp(iliCompContext* cx, ilValue form, ilValue* position, int mode, ilValue name_space);

// Compiles a form at top level into a fresh buffer and returns its words
// (CodeBegin .. CodeEnd and the literals) as a function-less code array;
// used by the listing and by tests.  The array is an interpreter vector.
ilValue iliCompileForm(ilValue form, int mode);

// The call kind of a form whose car is the symbol: 3 call, 4 inline
// primitive, 5 primitive with a count outside its limits, 6 nlambda call,
// 7 macro, 8 not yet known; a special form's syntax code.
int iliCheckFormType(ilValue symbol, ilValue form);

// The lexical reference or assignment word for the symbol seen from the
// function being compiled, or 0 when no enclosing function names it.
ilVWord iliLookupLexVar(ilValue fun, ilValue symbol, bool for_assignment);

// The name of the slot an instruction word refers to.
ilValue SVarGetName(ilValue fun, ilVWord word);

// Appends (line << 16) + offset to the function's source-line table.
void iliAddSrcInfo(ilValue fun, int line, int offset);

// Expands the form once when its car names a macro; otherwise the form.
ilValue iliExpand1(ilValue form);

// Compiles a function still in the deferred state; true when it did.
bool iliEnsureNotLazyFun(ilValue fun);

namespace il {
void register_compiler_builtins();
}
