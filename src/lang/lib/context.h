// Context files: a context build marks the heap, the save writes what the
// build created into a binary file, and the load maps such a file back into
// a running interpreter and merges its symbols with those that exist.
#pragma once

#include <string>

#include "lang/core/il.h"

// The save and restore operations of a user type (method slots 16 and 17).
// Save fills at most 10000 name/value pairs (names at even, values at odd
// indexes) and answers their count; restore receives the pairs again.
typedef long (*ilObjSaveFn)(ilValue obj, ilValue* pairs);
typedef bool (*ilObjRestoreFn)(ilValue obj, long count, const ilValue* pairs);

// Starts a context build; NULL keeps the current context name.
void iliSetContext(const char* name);
// Writes the build's objects to the path (under a temporary name first, so
// a failed save leaves an older file in place) and answers t.
ilValue iliSaveContextFile(const char* path);
// Answers t, nil when the context is already loaded; errors otherwise.
ilValue iliLoadContextFile(const char* path);
// Loads the prerequisites first when a getDepends function exists.
ilValue iliLoadContextWithDepends(const char* path);
// A context file's full path: a name with a directory as it stands; a
// ".cxt" name in its table of contents' directory or the install tree's
// context directories; otherwise along the load path.  Empty when none.
std::string iliFindContextFile(const char* name);
bool iliIsContextLoaded(const char* name);
// The context name of a path: after the last separator, before the last
// dot, at most 12 characters.
std::string iliContextNameFromPath(const char* path);
// The name of the context being built (the default page tag otherwise).
const char* iliCurrentContextName();

// The directory a capability context is built into (NULL: none); with
// trapDefs on, a build started while it is set lists its definitions in
// "<dir>/<name>.toc" and "<dir>/<name>.aux".
void iliSetBuildDirectory(const char* dir);
const char* iliBuildDirectory();
// True while a build's definition files are open and trapDefs is on.
bool iliTrapFilesOpen();
// Writes a line (text with its line end) to the table of contents (0) or
// the auxiliary file (1) of the build, when they are open.
void iliTrapWrite(int file, const char* text);
// Records the function-name prefix of a definition of the build.
void iliTrapPrefix(const char* name);

namespace il {
void register_context_builtins();
}  // namespace il
