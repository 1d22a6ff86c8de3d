// The common frame of every output file writer: the overwrite check, the
// name expanded, the file written beside its target and put in its place
// only when everything was written, and the name of the file opened last.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/output.h"

// Room for an output name and its expansion.
constexpr int kOutputNameSize = 1024;

// 0 write; 1 the name is an existing directory; 2 the user declined to
// replace the file; 3 no name.  With force set an existing file is replaced
// without asking.
int ok_to_overwrite_file(const char* name, bool force);
// Opens a private temporary file beside the expanded name; none after
// openWriteFail (also when the target exists and may not be written).
// Nothing is at the target until close_write_file commits the stream.
FILE* open_write_file(const char* name, const char* mode);
// Closes a stream of open_write_file: with commit the file takes the
// target's place (the old file stays whole when anything fails), without
// it the temporary file goes.  0 when committed; 1 otherwise.
int close_write_file(FILE* stream, bool commit);
// The expanded name of the output file opened last.
const char* current_output_file_name();
// Resolves a writer's output name: an empty name takes default_name; a
// directory takes the default's base name inside it.  0 with the name to
// open in out_name, 1 when nothing is to be written (declined or no name).
int resolve_output_name(const char* name, const char* default_name, char* out_name, int out_size, bool force = false);

// Every formatted write of a writer goes through here: the first failure
// sticks, and the writer gives up at once.
struct file_writer {
  FILE* f;
  bool failed = false;
  bool put(const char* format, ...) KV_PRINTF(2, 3);
  // " x y": the points of paths and polygons are most of a wiring file's
  // bytes, so they are written without a format to read.
  bool point(int32_t x, int32_t y);
};

// The writer frame: resolve the name (nothing is written, and the result is
// 0, when it is declined), open, write the body (an int (FILE*) callable, 0
// on success), commit.  0 on success, 1 on failure; info_key is emitted
// with info_arg (when given) and the file's name after a success.
int begin_output_file(const char* name, const char* default_name, bool force, FILE** out);
template <typename Body>
int write_named_file(const char* name, const char* default_name, bool force, Body body, const char* info_key,
                     const char* info_arg = nullptr);
void report_output_written(const char* info_key, const char* info_arg);

template <typename Body>
int write_named_file(const char* name, const char* default_name, bool force, Body body, const char* info_key,
                     const char* info_arg) {
  FILE* f = nullptr;
  const int opened = begin_output_file(name, default_name, force, &f);
  if (opened < 0) return 0;
  if (opened > 0) return 1;
  const int written = body(f);
  if (close_write_file(f, written == 0) != 0) return 1;
  if (info_key) report_output_written(info_key, info_arg);
  return 0;
}
