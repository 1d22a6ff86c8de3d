// The options of interactive editing that the database consults when an
// edit joins copper to a net.
#pragma once

struct term_typ;

// Whether an additive edit is allowed for the terminal's net (not for a
// terminal without a net or on a fixed net).
bool irt_additive_ok(const term_typ* term);
// The interactive rule-checking option (off until set).
bool irt_checking();
void set_irt_checking(bool on);

// Set while an interactive edit or a deletion runs: the checker then treats
// the same-net modes as a bare clearance query.
extern bool interactive_edit_mode;
// The interactive crosstalk checking setting (off until set): pair
// clearances then grow to the crosstalk spacing of two wires.
extern bool irt_xtalk_checking_on;
inline bool irt_xtalk_checking() { return irt_xtalk_checking_on; }
// The option "iroute_check_region": rule regions apply to interactive edits.
extern bool iroute_check_region;
