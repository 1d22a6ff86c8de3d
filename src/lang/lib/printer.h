// The printer: the notation of every value, print level and length limits,
// the infix notation, pretty printing and the growable text buffer that the
// formatted output shares.
#pragma once

#include <cstddef>
#include <string>

#include "lang/core/il.h"

// A growable text buffer: it starts in its inline area and grows on the heap
// in steps of 8,188 bytes.
struct ilTextBuffer {
  char* start;
  char* end;
  size_t capacity;
  size_t free;
  char inline_area[8188];
  int valid;  // 15 while the buffer is usable
};
void ilTextBufferInit(ilTextBuffer* b);
// Appends; false (with the warning) when the buffer cannot grow.
bool ilTextBufferAppend(ilTextBuffer* b, const char* text, size_t n);
bool ilTextBufferAppendString(ilTextBuffer* b, const char* text);
void ilTextBufferRelease(ilTextBuffer* b);
inline size_t ilTextBufferLength(const ilTextBuffer* b) { return size_t(b->end - b->start); }

// Depth and length without limit.
inline constexpr int ilNoLimit = -1;

// The engine: exactly one of port and buffer is given.
void ilPrintValue(ilValue v, int level, int length, ilValue port, ilTextBuffer* buffer,
                  bool pretty, bool call_notation, bool raw);
// print then a newline; port nil means the value of poport.
void ilPrintln(ilValue v, ilValue port);
void ilTerpri(ilValue port);
// Without limits, cut to size - 1 characters; true when it fitted.
bool ilPrintToBuffer(ilValue v, char* buffer, size_t size);
// The printed form of a value, with the limits of printlevel and printlength
// when limited is true.
std::string ilPrintString(ilValue v, bool limited = false, bool raw = false);

// For a native debugger: a value, a cell's description and the local
// variables bound on the stack, printed to the port in dbxport (an output
// port "*dbxport*" on standard output, made when it holds none).
ilValue ilDbxPort();
void ilDbxPrint(ilValue v);
void ilDbxDescribe(ilValue v);
void ilDbxLocals();

// The status switches the printer reads.
struct ilPrinterSwitches {
  bool printinfix = true;
  bool full_precision = false;
  bool tcov_print = false;
  bool scheme_mode = false;
};
ilPrinterSwitches& ilPrinterSwitchState();

namespace il {
void register_printer_builtins();
}
