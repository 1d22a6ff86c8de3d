// The "Output" window that receives standard output and standard error while
// the GUI runs: a text window in the control bar "ZORStdout", docked at the
// foot of the main frame.  In batch it does not exist.
#pragma once

class ZORWTextWindow;

// Makes the output window once the main frame stands (none without one).
ZORWTextWindow* create_output_window();
bool output_window_exists();
// Appends text at the end of the window.
void output_window_append(const char* text);
