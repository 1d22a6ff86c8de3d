// Evaluation hooks: what the evaluator calls around a call while any hook
// is active, and the built-ins that set the hooks (trace, count, meter).
#pragma once

#include "lang/core/eval.h"
#include "lang/core/il.h"

// Before a call: counts it and, for a traced function, prints its call line
// and pushes the traced-call frame; true when that frame was pushed.  While
// stepping, a function made without debug code may be made again as debug
// code: *fn is then the new function, which the call runs.
bool iliCallHook(ilValue* fn, int argc, const ilValue* args);
// When the traced-call frame is met on return: prints the return line.
void iliReturnHook(iliFrame* traced, ilValue result);

// A break of the kind (call, entry, exit, return or break) of the function
// s, with the call's arguments or the result: announced, then served by
// breakHandler (the built-in one in a nested top level in env); its value.
// The frame and code position where it happened, when known, are where the
// step commands go on from.
ilValue iliBreak(ilValue kind, ilValue env, ilValue s, ilValue value, iliFrame* frame = nullptr,
                 ilValue* pc = nullptr);

// The points of debug code, called while hooks are active with the running
// frame, the position of the instruction and the frame's locals pointer:
// a function's entry and exit (entering and exiting lines in step mode,
// entry and exit breakpoints), the beginning of a form (the stops of step,
// next and stepout) and its end (the stop of stepend).
void iliEntryPoint(iliFrame* frame, ilValue* pc, ilValue** locals);
void iliExitPoint(iliFrame* frame, ilValue* pc, ilValue** locals, ilValue result);
void iliFormBeginPoint(iliFrame* frame, ilValue* pc, ilValue** locals, ilValue value);
void iliFormEndPoint(iliFrame* frame, ilValue* pc, ilValue** locals, ilValue value);
// The reason of the break being served, or nil outside a break.
ilValue iliBreakReason();

// A traced variable's assignment (before the store) and a traced
// property's putprop (before the store): print their trace lines.
void iliTraceVarHook(ilValue symbol, ilValue value);
void iliTracePropHook(ilValue symbol, ilValue value, ilValue key);
// A traced array's element store (before the store): the array and value
// expressions of the call (the values themselves when the call's form is
// not known), the array, the index and the new value.
void iliTraceArrayHook(ilValue array_expr, ilValue array, ilValue index, ilValue value, ilValue value_expr);
// The mark of an array that is the value of a traced variable, in its flags.
inline constexpr uint8_t iliTracedArrayMark = 0x04;
// The mark of a traced property name in its symbol's flags byte.
inline constexpr uint8_t iliTracedPropertyMark = 0x20;

namespace il {
void register_hook_builtins();
}  // namespace il
