// Formatted output and input: the printf-style engines over interpreter
// values and over native arguments, and the scanf-style reading of ports.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "lang/core/il.h"

// The value engine into a caller's buffer: args is the list of the format
// and its values; the text is cut to size - 1 characters; gives t.
ilValue ilSprintf(char* buffer, size_t size, ilValue args);
// The native engine into a caller's buffer; gives t.
ilValue ilVSprintf(char* buffer, const char* format, size_t size, va_list args);
// The native engine written to a port.
void ilPrintPort(ilValue port, const char* format, ...);
// The native engine into one buffer that the next call reuses.
const char* ilFormat(const char* format, ...);

namespace il {
void register_format_builtins();
void register_scan_builtins();
}
