// Test coverage: what start-up, the loader, the compiler and function
// definition tell the coverage tool, and the line counters kept for it.
#pragma once

#include <string>

#include "lang/core/il.h"

// Start-up: "-ilTCov" (the list), "-ilTCovList" (a file of it), "-ilTCovDir"
// and "-ilTCovReportsOnly".
void iliTCovActivate(const char* list);
bool iliTCovReadList(const char* file, std::string* list);
void iliTCovSetDir(const char* name);
void iliTCovSetReportsOnly(bool on);
// The loader and context loading; a begin answers whether to compile
// counters into what follows.
bool iliTCovBeginContext(const char* name);
void iliTCovEndContext(const char* name, bool ok);
bool iliTCovBeginFile(const char* name);
void iliTCovEndFile(const char* name);
// The compiler, while counters are compiled.
void iliTCovBeginFunction(ilValue fn, ilValue name, int line);
void iliTCovEndFunction(ilValue fn, int line);
void iliTCovAddLine(ilValue fn, int line);
// A function defined while counters are compiled.
void iliTCovNoteFunction(ilValue fn);

namespace il {
void register_tcov_builtins();
}  // namespace il
