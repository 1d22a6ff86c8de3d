// The options of interactive editing that the database consults when an
// edit joins copper to a net.
#pragma once

struct term_typ;

// Whether an additive edit is allowed for the terminal's net (not for a
// terminal without a net or on a fixed net).
bool irt_additive_ok(const term_typ* term);
// The interactive rule-checking option (on until set off).
bool irt_checking();
void set_irt_checking(bool on);
