// The orderly end of the run: whatever ends it, the exit routine closes what
// is open, and the process's exit status is the termination code.
#pragma once

void exit_routine(int code);
// The one-line text of a termination code, or none.
const char* termination_text(int code);
