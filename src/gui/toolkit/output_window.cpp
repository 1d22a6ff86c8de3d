#include "gui/toolkit/output_window.h"

// Stand-in until the GUI build creates the output window: every call is a
// no-op.
bool output_window_exists() { return false; }
void output_window_append(const char*) {}
