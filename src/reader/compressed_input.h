// Compressed input files: a design (or a file it names) that exists only
// with a compression suffix is expanded in the program into a private
// temporary file; the user's file is never changed.
#pragma once

#include <string>

// The file to open for the expanded path: the path itself when a file of
// that name exists (its expansion when it is gzip data named with one of
// the suffixes below); else, for the first of the suffixes ".Z", ".z", ".gz"
// and "-gz" under which the file exists, a new private temporary file with
// its expansion (*temporary set; the caller removes it).  Only gzip data is
// expanded; for anything else the plain path comes back, and opening it
// fails as for a missing file.
std::string decompress_if_needed(const std::string& path, bool* temporary);
