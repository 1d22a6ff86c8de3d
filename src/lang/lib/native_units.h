// The built-ins the native-code tools use to describe a context's native
// code: incremental, literal, patch and zip vectors, and function queries.
#pragma once

#include <cstdint>

#include "lang/core/il.h"

struct iliEvalState;

// What a native code unit's library hands to the patch: its unit ID, its
// timestamp (0: not checked), the addresses of its native functions in the
// order of the zip vector's entries (a null address ends them), and a slot
// that receives the patched zip vector.
struct iliUnitInfo {
  const char* id;
  uint32_t unused;
  double timestamp;
  void* const* functions;
  ilValue zip;
};

// A native function as the evaluator calls it: the arguments it was given
// and the evaluation state; its result.
typedef ilValue (*iliNativeFn)(int argc, ilValue* args, iliEvalState* state);

// Patches a zip vector with a loaded unit's native functions (each entry's
// function object becomes a native function object whose code lies inside
// the vector) and registers the unit.  Faults end the run.
void iliPatchZipVector(ilValue zip, iliUnitInfo* info);
// Enters the unit ID with its zip vector in the registry; a unit loaded again
// replaces its vector, with a warning.
void iliRegisterNativeUnit(ilValue id, ilValue zip);
// The collector's marking of the registered units' function objects; the
// number of cells marked.
int iliMarkNativeUnits();

// ---- what native code calls back into -----------------------------------------
// The runtime version a unit was made for must be this one's (256); else
// the run ends.
void iliCheckRuntimeVersion(const char* library, int version);
// Dynamic bindings of count symbols to the values (exchanged with the
// symbols' values), kept in one frame that an unwinding undoes.
void iliPushBindings(int count, ilValue* symbols, ilValue* values);
void iliPopBindings();
void iliPollInterrupt();
[[noreturn]] void iliNativeStackOverflow();
ilValue iliSymbolValue(ilValue symbol);
ilValue iliSymbolFunction(ilValue symbol);
ilValue iliConsChecked(ilValue value, ilValue list);
// The value when it is of the kind; otherwise the error under the function
// name, naming the argument number.
ilValue iliCheckListArg(ilValue v, const char* fn, int n);
ilValue iliCheckNonNilListArg(ilValue v, const char* fn, int n);
ilValue iliCheckIntArg(ilValue v, const char* fn, int n);
ilValue iliCheckFloatArg(ilValue v, const char* fn, int n);
ilValue iliCheckPortArg(ilValue v, const char* fn, int n);
// Evaluates a form for native code: kind 1 with the ordinary evaluator;
// kind 2 in Scheme, globally for a nil environment, else in the given
// environment object (anything else is an error under "eval").
ilValue iliEvalIn(int kind, ilValue form, ilValue env);
[[noreturn]] void iliNotForNative(const char* fn);

namespace il {
void register_native_unit_builtins();
}  // namespace il
