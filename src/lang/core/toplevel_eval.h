// What the top level and the loader take from the evaluator, the reader, the
// printer and the ports, gathered in one place so that each is reached
// through one call.
#pragma once

#include <string>

#include "lang/core/il.h"

// Evaluates a form: with the Scheme evaluator in the environment when bit 0
// of the syntax mode is set, else with the ordinary evaluator.
ilValue iliEvalIn(ilValue form, int syntax_mode, ilValue env);
// Applies a function (or a symbol's function) to an argument list.
ilValue iliApplyFunction(ilValue fn, ilValue args);
// The printed form of a value (as "%L" prints it).
std::string iliPrintValue(ilValue v);
// Drains the ports held by poport and woport.
void iliDrainOutput();
bool iliDebugMode();
int iliDebuggerDepth();
ilValue iliSchemeTopLevelEnv();
// True when the current input port reads the process's standard input.
bool iliReadingStandardInput();
// After a caught error: true (with the value) when the jump leaves the top
// level rather than continuing it.
bool iliTopLevelLeaving(ilValue* result);
