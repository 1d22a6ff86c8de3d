// Records that a higher floor keeps beside a wire, keyed by the wire's
// address, must go when the wire does: the wire pool hands the address to
// the next wire at once, which would otherwise take the old wire's record.
#pragma once

struct wire_typ;

using wire_release_fn = void (*)(const wire_typ* wire);
// The function is called for every wire freed from now on; adding the same
// one again changes nothing.
void add_wire_release_hook(wire_release_fn fn);
