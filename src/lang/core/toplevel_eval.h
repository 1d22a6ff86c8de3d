// What the top level and the loader take from the evaluator, the reader, the
// printer and the ports, gathered in one place so that each is reached
// through one call.
#pragma once

#include <string>

#include "lang/core/il.h"

// Evaluates a form: with the Scheme evaluator in the environment when bit 0
// of the syntax mode is set, else with the ordinary evaluator.
ilValue iliEvalInSyntax(ilValue form, int syntax_mode, ilValue env);
// Applies a function (or a symbol's function) to an argument list.
ilValue iliApplyFunction(ilValue fn, ilValue args);
// The printed form of a value (as "%L" prints it).
std::string iliPrintValue(ilValue v);
// Drains the ports held by poport and woport.
void iliDrainOutput();
bool iliDebugMode();
int iliDebuggerDepth();
ilValue iliSchemeTopLevelEnv();
// The control stack as the top level uses it.
void iliTlBind(ilValue symbol, ilValue value);
void iliTlUnbind();
ilValue iliTlUnbindSymbols(int n);
// Pushes a clean-up frame (run when the stack unwinds past it); the depth
// before it, for iliTlUnwindTo.
int iliTlPushCleanup(void (*fn)(void*), void* arg);
void iliTlUnwindTo(int depth);
// Pops the top frame without running it.
void iliTlPopFrame();
void iliTlPushErrSet(void** slot, int print);
bool iliTlTopIsErrSet();
// The function of the innermost call frame, or nil.
ilValue iliTlCurrentFunction();
// Native calls: n values to a function as a compiled call does, and a
// primop on n values.
ilValue iliTlCallValues(ilValue fn, int n, const ilValue* args);
ilValue iliTlPCall(int code, int n, const ilValue* args);
// True when the current input port reads the process's standard input.
bool iliReadingStandardInput();
// After a jump reached a top level: true when its mode leaves that top
// level with the jump's value rather than reading on.
bool iliTopLevelLeaving(int status);
// Leaving levels (the caller checks that a top level runs): resume ends the
// innermost nested top level with a value; reset unwinds to the outermost
// top level; quitting a debug level unwinds to the top level that was
// running when the break or error handler was entered, or else ends the
// current (second: the one below the current) top level.
[[noreturn]] void iliResumeTopLevel(ilValue value);
// The step commands go on with the interrupted evaluation: they end the
// innermost break level, passing any debugger level entered inside it.
[[noreturn]] void iliResumeBreakLevel(ilValue value);
[[noreturn]] void iliResetTopLevel();
[[noreturn]] void iliQuitDebugLevel(bool second);
struct iliFrame;
// A native entry of breakHandler or errorHandler: where a debugger level
// begins on the control stack.
bool iliIsDebugHandlerFrame(const iliFrame* f);
