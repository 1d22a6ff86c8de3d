// The common steps of every output file writer: the overwrite check, opening
// the file with the name expanded, and the name of the file opened last.
#pragma once

#include <cstdio>

// 0 write; 1 the name is an existing directory; 2 the user declined to
// replace the file; 3 no name.  With force set an existing file is replaced
// without asking.
int ok_to_overwrite_file(const char* name, bool force);
// Opens the expanded name with the mode; none after openWriteFail.
FILE* open_write_file(const char* name, const char* mode);
// The expanded name of the output file opened last.
const char* current_output_file_name();
// Resolves a writer's output name: an empty name takes default_name; a
// directory takes the default's base name inside it.  0 with the name to
// open in out_name, 1 when nothing is to be written (declined or no name).
int resolve_output_name(const char* name, const char* default_name, char* out_name, int out_size);
