// Program files for distribution: the compact form of a source file (its
// forms one line per source line, without comments or layout), the
// allocation-debugger controls and the hierarchical profiler's switch,
// which this platform keeps without effect.
#pragma once
#include "lang/core/il.h"

// Writes the compact form of the source into the destination; t.
ilValue iliCompressFile(const char* fname, const char* source, const char* destination);

// Enciphered program files: a marker byte 2, a scrambled 64-byte header
// holding a 38-byte record (type, password, number), then the body, each
// byte chained to the one before.
inline constexpr int ilEncipheredMarker = 2;
inline constexpr int ilEncryptRecordSize = 38;
// Reads and unscrambles the header that follows the marker byte (false on
// a short read) and makes the port read the body through the decipher.
bool ilReadEncryptHeader(ilValue port, unsigned char record[ilEncryptRecordSize]);

namespace il {
void register_compress_builtins();
}
