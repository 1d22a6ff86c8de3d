// Program files for distribution: the compact form of a source file (its
// forms one line per source line, without comments or layout), the
// allocation-debugger controls and the hierarchical profiler's switch,
// which this platform keeps without effect.
#pragma once
#include "lang/core/il.h"

// Writes the compact form of the source into the destination; t.
ilValue iliCompressFile(const char* fname, const char* source, const char* destination);

namespace il {
void register_compress_builtins();
}
