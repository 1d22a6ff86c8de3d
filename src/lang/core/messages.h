// Message built-ins and the interpreter's implementation of the foundation
// library's hooks: leveled messages from any library become interpreter
// output, queued warnings and trappable errors.
#pragma once

#include <string>

#include "lang/core/il.h"

// Installs the twelve foundation hooks (start-up calls it once).
void iliInstallFoundationHooks();
// Prints the pending warning on the warning port; t when one was pending.
ilValue iliFlushWarn();
// The location prefix of a message: the running program file and function.
// Empty while print-location is off unless forced.
std::string iliFormatLocation(bool force, const char* name = nullptr);
// Formats a message with the interpreter's directives from evaluated values.
std::string iliFormatValues(const char* format, int n, const ilValue* args);

// Native message printers.
void ilInfo(const char* fname, const char* format, long a, long b);
[[noreturn]] void ilFatalInfo(const char* fname, const char* format, long a);
void ilErrorMsg(const char* fname, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void ilArgTypeError(const char* fname, int letter, ilValue value);
[[noreturn]] void ilArgNthTypeError(const char* fname, int n, int letter, ilValue value,
                                    const char* templ);
void ilListAssert(ilValue v, const char* text, const char* file, int line);

// Writes text to a port value and drains it (a port that is not open falls
// back to the standard stream of its direction).
void iliPortWrite(ilValue port, const std::string& text);
// The port held by a port variable, reset to the standard stream named when
// the variable holds no open output port.
ilValue iliCheckOutputPort(const char* variable, const char* fallback);
