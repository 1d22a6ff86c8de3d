// The reader keeps the wiring marks it read beside the terminals, by
// address: they go when a terminal is deleted.
#include "database/term_release.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"

void install_wiring_mark_hooks() { add_term_release_hook(forget_terminal_wiring_marks); }
