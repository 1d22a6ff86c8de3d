// The top level: the read-eval-print loop, the host's string-evaluation
// entry points, error traps from native code, the before- and after-call
// hooks, prompts, the exit sequence and command aliases; and the entry
// points of command-style evaluation (drevoEvalString and its family).
#pragma once

#include <cstdio>

#include "lang/core/il.h"

// ---- the host's entry points ------------------------------------------------
// Evaluates the first line of the text, each expression under its own
// top-level marker; the list the last one returned, or NULL (0) when the
// text is empty, holds nothing or could not be read.
ilValue ilEvalString(const char* text);
// The same under an error trap: (value) or nil.
ilValue ilErrSetString(const char* text, bool print);
ilValue ilErrSetStringQuiet(const char* text);
// Evaluates quietly and prints the value into the caller's 8,188-byte buffer.
char* ilErrSetStrToStr(const char* text, char* buffer);
// result_mode 1: nil when an inner trap caught an error; 2: (value).
ilValue iliErrSetEval(const char* text, int syntax_mode, bool print, int reserved, int result_mode);
ilValue iliErrSet(ilValue form, ilValue env, bool print, int result_mode);
ilValue ilErrSet(ilValue form);
ilValue ilErrSetPrint(ilValue form, bool print);
ilValue iliErrSetArgs(int n, ilValue* args);
ilValue iliErrSetSArgs(int n, ilValue* args);
ilValue iliErrSetApply(ilValue fn, ilValue args, bool print);
ilValue ilToplevelSet(ilValue form, ilValue env = ilNil);
// True for the break handler the interpreter starts with (a break then
// runs its own top level rather than a user's handler).
bool iliIsBuiltinBreakHandler(ilValue fn);
// The read-eval-print loop on the current input.
ilValue ilTopLevel(int kind, int syntax_mode, ilValue env, int frame_tag);

// The line check shared by the top level and the loader: t and nil pass,
// a line of several expressions headed by a symbol becomes one call.
ilValue iliCheckTopForm(ilValue line, bool scheme);
// Evaluates a checked line's expressions in order; the last value.
ilValue iliEvalTopForms(ilValue line, int syntax_mode, ilValue env);

// ---- hooks, prompts, exit ----------------------------------------------------
typedef ilValue (*ilBeforeCallFn)(ilValue line);
typedef void (*ilAfterCallFn)(ilValue line, ilValue result);
int ilRegCBeforeCall(ilBeforeCallFn fn);
int ilRegCAfterCall(ilAfterCallFn fn);
ilValue ilUnregCCallBack(void* fn);
ilValue iliRunBeforeCall(ilValue line);
void iliRunAfterCall(ilValue line, ilValue result);
typedef void (*ilPromptFn)(const char* prompt);
ilValue ilPromptOutput(ilPromptFn fn);
// The prompt text for the syntax mode and the current depth and count.
const char* iliMakePrompt(int syntax_mode, char* buffer);
void iliPrintPrompt(int syntax_mode);
// 0 when an exit-before function cancelled the exit; otherwise ends the
// process (a native exit callback above 0 makes it return 0 instead).
int ilExit(int status, bool force);
typedef int (*ilExitCallback)(int status);
void ilRegExitCallback(ilExitCallback fn);
// The depth of running top levels and the error origin.
int iliTopLevelDepth();
int iliTopLevelSyntaxMode();
int iliErrorOrigin();
void iliSetErrorOrigin(int origin);

// ---- where the interpreter is ------------------------------------------------
// The name of the program file being loaded, or NULL.
const char* iliCurrentLoadName();
// The name of the innermost running function, or NULL at top level.
const char* iliCurrentCallName();

// ---- command-style evaluation ----------------------------------------------------
// Evaluates forms read from a line as a command (strict checks on request,
// bare symbol arguments converted to strings when asked).
ilValue iliDrevoEvalForms(ilValue forms, bool strict, bool convert);
// The conversion of bare symbol arguments of a call form into strings.
ilValue iliBindStringArgs(ilValue form);
// Signals only set a flag that the evaluator polls.
void iliInstallSignalHandlers(bool debug_mode);
int iliPendingSignal();
void iliClearPendingSignal();
// Writes to the context log while it is open.
void iliSetContextLog(FILE* log);
void iliContextLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
ilValue iliIdentity(ilValue v);
// Sorts the lines of a text file in byte order, in place.
void iliSortFile(const char* path);
