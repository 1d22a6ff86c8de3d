// Aids for debugging: the replay switch that keeps a break reading where it
// was, and the routines a native debugger attached to the process calls by
// name, each printing to the port in dbxport.
#pragma once

#include "lang/core/il.h"

// On after the start-up options -replay and -test, and toggled by
// _ilTestSingleStepping: a break then reads from the current input port.
bool iliReplayMode();
void iliSetReplayMode(bool on);

// A symbol's value with its address, or that it is undefined.
void ilDbxSymbolValue(const char* name);
// A symbol's raw value word.
void ilDbxSymbolWord(const char* name);
// Calls the named function with no arguments; nil when it names none.
ilValue ilDbxCall(const char* name);
// The open file descriptors and their kinds.
void ilDbxFileDescriptors();
// Prints a structure through the language's printstruct.
void ilDbxPrintStruct(ilValue v);

namespace il {
void register_debug_aid_builtins();
}  // namespace il
