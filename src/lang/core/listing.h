// Reading code vectors back: the instruction listing, the form scanners,
// the decompiler, debug names of function objects and the test-coverage
// counters kept in the code.
#pragma once

#include <cstdint>
#include <string>

#include "lang/core/il.h"
#include "lang/core/vcode.h"

struct iliFrame;

// ---- listing ----------------------------------------------------------------
// The listing is appended to a string; the built-ins write it to the
// output port.
// Lists word `index` of the function's code vector; index < 0 prints the
// word's address instead.  False after a word that ends the instructions.
bool iliVcodeListWord(ilValue funobj, int index, std::string& out, bool by_address = false);
// Lists one word held outside a code vector, numbered by its index there.
bool iliVcodeListValue(ilValue word, int index, std::string& out);
// Lists words first..last; after the end of the instructions every word is
// listed as a literal.
void iliVcodeListRange(ilValue funobj, int first, int last, std::string& out);
void iliVcodeListLiterals(ilValue funobj, int first, int last, std::string& out);
// The whole dump of _ilDump.
std::string iliVcodeDump(ilValue fn);

// ---- code positions ---------------------------------------------------------
// Index of the CodeBegin word of a function object (closures: of their code).
int iliFunEntryIndex(ilValue funobj);
ilValue iliFunCodeObject(ilValue fn);  // a closure's function, else fn
int FindMatchingFormEnd(ilValue funobj, int pos);
int FindMatchingFormBegin(ilValue funobj, int pos);
int FindFormLevel(ilValue funobj, int pos);
// The next form end from pos with `levels` open forms; -1 at a function end.
int iliVcodeNextFormEnd(ilValue funobj, int pos, int levels);
int iliVcodeBackScan(ilValue funobj, int pos, int count);
// The code range first..last of the `forms` forms being evaluated at pos:
// the words from pos on up to where they are built, with the earlier words
// those take.
void iliVcodeFindForm(ilValue funobj, int pos, int forms, int* first, int* last);
// The source line of the form being evaluated at pos; 0 when the code has
// no debug markers there.
int iliVcodeLineAt(ilValue funobj, int pos);
// The line of the nearest call frame at or below `frame` (nullptr: the top
// of the stack).
int iliVcodeDecompLineNumber(const iliFrame* frame);
// The form a call frame is evaluating, rebuilt from its function object; 0
// for a frame without one or whose position lies outside its code.
ilValue iliVcodeFrameForm(const iliFrame& frame);

// ---- decompiler --------------------------------------------------------------
// Custom data: called for every rebuilt form with its word index, opcode and
// word; returns the form to use.
typedef ilValue (*ilDecompCustomFn)(void* data, int index, int opcode, ilVWord word, ilValue form);
struct ilDecompCustom {
  ilDecompCustomFn fn = nullptr;
  void* data = nullptr;
};
// first/last < 0: the whole function.  With top_level only the parameter
// list is rebuilt.
ilValue iliVcodeDecomp(ilValue fn, int first, int last, bool top_level,
                       const ilDecompCustom* custom = nullptr);
// Rebuilds words first..last of code held outside a function object (the
// value stack's top-level code); literal offsets must stay within count.
ilValue iliVcodeDecompWords(const ilValue* words, int count, int first, int last);
// The parameter list rebuilt from the head of the code vector.
ilValue iliVcodeParams(ilValue funobj);

// ---- names -------------------------------------------------------------------
ilValue iliGetDebugName(ilValue fn);  // the symbol unknown when it has none
ilValue iliSetDebugName(ilValue fn, ilValue name);

// ---- errors of the compiler --------------------------------------------------
[[noreturn]] void iliSyntaxError(int code, const char* msg, ilValue obj);
ilValue iliVcodeInternalError(const char* name, const char* msg, ilValue obj);

// ---- test coverage -----------------------------------------------------------
inline constexpr int64_t ilTCovMax = 16777215;
// Writes the symbol and one count per counter of its function.
bool iliVcodeHook(ilValue sym, std::string* out, int* counters, int* hit);
// Adds a stored count to the next counter after the previous call's position.
int64_t iliTCovAddCount(ilValue funobj, int64_t count, bool restart);
// Replaces the counters of the coverage list by their counts (plus the old
// list's); total and unhit count the counters.
ilValue iliTCovGetCounts(ilValue list, ilValue old, int* total, int* unhit);

// ---- flags -------------------------------------------------------------------
int64_t iliCompFlags();
int64_t iliTraceFlags();

void register_listing_builtins();
