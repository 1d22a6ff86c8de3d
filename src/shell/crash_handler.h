// The run's signal handling: a crash (segmentation fault, bus error,
// arithmetic or illegal-instruction fault, abort) writes the fatal-error
// record and ends the run with code 11, also when the stack overflowed; an
// interrupt or a termination request ends it with code 9.
#pragma once

// Installs the handlers and their alternate stack; with show set the crash
// message for the user follows the record on standard error.
void install_crash_handlers(bool show);
