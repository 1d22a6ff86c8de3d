// Load positions: what the loader and function definition record while
// debug mode, test coverage or definition trapping is on.
#pragma once

#include "lang/core/il.h"

// A port starts loading; before each form; a function was defined; the
// load ended.
void iliNoteLoadStart(ilValue port);
void iliNoteFormPosition(ilValue port);
void iliNoteDefinition(ilValue symbol);
void iliNoteLoadEnd();
// Where the form being loaded starts (0 and 0 before any load recorded it).
void iliCurrentLoadPosition(long* line, long* byte);

namespace il {
void register_load_position_builtins();
}  // namespace il
