// The interpreter's file-system built-ins: tests on file names along the
// load path, creating, renaming and deleting files and directories, the
// working directory, positions of port files, sorted tag files and
// temporary names.
#pragma once

#include <cstddef>
#include <string>

#include "lang/core/il.h"

// Name buffers of the file built-ins.
inline constexpr size_t ilFileNameMax = 1024;

// Looks the name up along the load path (the value of _ILPath, or the path
// given instead: a list of directory names or one text of blank-separated
// names).  buffer (ilFileNameMax bytes) receives the first name that passes
// the test, or else the first directory joined with the name; explicit names
// (rooted, "./", "../", "~") are tested alone.
bool ilSearchPath(char* buffer, const char* name, bool (*test)(const char*), ilValue path);
// A leading "~" expanded into the buffer (ilFileNameMax bytes).
void ilExpandFileName(const char* name, char* buffer);
// The platform's text for errno with its first letter in lower case.
const char* ilSysErrorText(int error);
// The forms of one line of text, as a line is read: a list; *ok false when
// the text is not complete forms.
ilValue iliReadLineForms(const char* text, bool* ok);
// The sorted tag file's line for the tag, found by bisection: with partial
// any line the tag begins, else one where a blank, a tab or the line's end
// follows it.  *text gets the line (partial) or what follows the tag.
bool iliFindTagLine(const char* tag, const char* file, bool partial, std::string* text);
// The forms of the tag's line (what follows the tag, or the whole line when
// partial) as a line is read, or nil when the file has no such line.
ilValue iliLookupTag(const char* tag, const char* file, bool partial);
// Set once; changeWorkingDir calls it with the directory it was given.
void ilSetChangeDirNotifier(void (*notify)(const char* directory));

namespace il {
void register_file_builtins();
}
