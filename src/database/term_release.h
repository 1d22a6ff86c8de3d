// Records that a higher floor keeps beside a terminal, keyed by the
// terminal's address, must go when the terminal is deleted: the pool hands
// the address to the next terminal, which would otherwise take the old
// record.  The same as database/wire_release.h does for wires.
#pragma once

struct term_typ;

using term_release_fn = void (*)(const term_typ* term);
// The function is called for every terminal deleted from now on; adding the
// same one again changes nothing.
void add_term_release_hook(term_release_fn fn);
