// Loading a function's definition when a call meets a symbol without one:
// from the file or context its autoload property names, from the context
// whose table of contents lists it, or through the user's autoloadHandler.
#pragma once
#include "lang/core/il.h"

// The symbol's function after loading its definition, or nil (the caller
// then reports the undefined function).
ilValue iliAutoload(ilValue sym);
