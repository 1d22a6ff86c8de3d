// The "Output" window that receives standard output and standard error while
// the GUI runs.  In batch it does not exist.
#pragma once

bool output_window_exists();
// Appends text at the end of the window.
void output_window_append(const char* text);
