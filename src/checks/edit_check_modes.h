// The interactive editing modes the checker and the router read: they change
// which clearances a check applies, so they live with the checker rather than
// with the editor that sets them.
#pragma once

// Set while an interactive edit or a deletion runs: the checker then treats
// the same-net modes as a bare clearance query.
extern bool interactive_edit_mode;
// The interactive crosstalk checking setting (off until set): pair
// clearances then grow to the crosstalk spacing of two wires.
extern bool irt_xtalk_checking_on;
inline bool irt_xtalk_checking() { return irt_xtalk_checking_on; }
// The option "iroute_check_region": rule regions apply to interactive edits.
extern bool iroute_check_region;
