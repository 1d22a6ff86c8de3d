// Number texts for forms and reports, file permissions and small platform
// services of the command language.
#pragma once

#include <cstddef>

// name becomes "<name>_<suffix>" (name must have room).
void append_suffix_name(char* name, const char* suffix);
// The value cut (not rounded) to n decimals.
double truncate_decimals(double value, int n);
// A database length in user units with at most n significant decimals,
// without trailing zeros; returns buffer (at least 64 bytes).
char* format_real_trimmed(int value, char* buffer, int n);
double time_difference(long start_s, long start_ms, long end_s, long end_ms);
// Keeps the first of each run of neighbours that compare equal; *count
// becomes the number kept.
void unique_pass(void* array, int* count, size_t element_size, int (*compare)(const void*, const void*));
// Makes the expanded path readable and writable by its owner; 0 on success,
// -1 for an empty path.
int set_file_permission(const char* path, int permission);
int do_mkdir(const char* path);
int put_environment_entry(const char* entry);
int dynamic_library_notice();
