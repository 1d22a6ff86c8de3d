// Loading a function's definition when a call meets a symbol without one:
// from the file or context its autoload property names, from the context
// whose table of contents lists it, or through the user's autoloadHandler.
#pragma once
#include "lang/core/il.h"

// The symbol's function after loading its definition, or nil (the caller
// then reports the undefined function).
ilValue iliAutoload(ilValue sym);

// Loads a context by its file name (".cxt": searched for in the install
// tree's context directories, then along the load path) or a program file;
// sym is the symbol whose call asked for it, or nil.  A context's
// initialisation functions run when sym is nil or has a function now.
void iliLoadContextByName(const char* name, ilValue sym);

// Loads a context from its sources: the file "startup.il" found along a
// load path set to the source directory; false when the context is loaded
// already.
bool iliLoadContextSource(const char* src_dir, const char* name);
