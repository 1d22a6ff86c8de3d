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
// "edit_checking WORD": "on" turns checking on and any other word turns it
// off; a missing word is a syntax error and changes nothing.
int edit_checking(const char* word);
// The interactive push option: new wiring that meets other wiring may push
// it aside, and be bent round pins it cannot push (on until set off).
bool irt_autopush();
void irt_set_autopush(bool on);
// "edit_autopush WORD": "on" lets new wiring push and any other word stops
// it; a missing word is a syntax error and changes nothing.
int edit_autopush(const char* word);
