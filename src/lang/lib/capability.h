// Capability contexts: named bodies of program code that live both as
// sources (a folder started by "startup.il") and as a context file in a
// context folder, loaded from the file when it loads and from the sources
// otherwise, and built into the file from the sources when it is missing
// or older than they are.
#pragma once

#include "lang/core/il.h"

// Loads the context unless it is loaded already: its table of contents,
// its autoload file ("<name>.ini", else "<name>.al") and, with load_file,
// the context file (the sources when that fails).  NULL folders are the
// default ones.  False when a step failed.
bool ilLoadCapContext(const char* name, const char* cxt_dir, const char* src_dir, bool load_file);
// Builds "<cxt_dir>/<name>.cxt" from the sources in src_dir when it is out
// of date; the sources are read in either case.  False when a step failed.
bool ilMakeCapContext(const char* name, const char* cxt_dir, const char* src_dir);
// True when the context file is missing or older than the newest ".il"
// file of the source folder; false when either folder cannot be listed.
bool iliContextOutOfDate(const char* name, const char* cxt_dir, const char* src_dir);
// Loads "startup.il" along the load path under a top-level marker; false
// (with a line on poport) when it failed.
bool iliLoadDrevoFiles(const char* name, const char* dir);

namespace il {
void register_capability_builtins();
}  // namespace il
