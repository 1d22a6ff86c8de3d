// File names: expansion against the output, home and temporary directories.
#pragma once

#include <string>

// The name with "$/" (the output directory), "~/" and the like expanded.
std::string expand_file_name(const char* name);
// The temporary directory ($TMPDIR, else /tmp).
std::string temporary_directory();
// Creates a new file only the user can read, "<tmp>/kestroveXXXXXX.<suffix>";
// returns its descriptor (and path), or -1.
int make_temporary_file(const char* suffix, std::string& path);
