#include "gui/toolkit/output_window.h"

// The window is created by the GUI build; until then every call is a no-op.
bool output_window_exists() { return false; }
void output_window_append(const char*) {}
