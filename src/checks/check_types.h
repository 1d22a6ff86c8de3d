// The check types: which checks a "check" runs.  Two sets exist, the one
// that "setup_check" and "check_type" edit (kept between commands) and the
// working one that the running checks read; each is a placement word and a
// routing word of one bit per routing check.
#pragma once

#include <cstdint>

// The check kinds themselves, the two sets and check_type_on are
// geometry's, since the shape-pair tests read the working set.
#include "geometry/check_kinds.h"

// The defaults of a loaded design into both sets.
void init_check_options();
// The defaults as they stand now (they depend on the IC mode).
check_type_set default_check_options();
// Routing word 0, the placement check off, the outline check on in PCB mode only.
void clear_check_options(check_type_set& options);
// The routing word and the placement bit copied; the outline bit copied in
// IC mode, on in PCB mode.
void copy_check_options(check_type_set& to, const check_type_set& from);
// Folds one parsed "setup_check" group into the options: its routing bits
// set or cleared; the outline bit set to on when the group names it; the
// placement bit set to on when the group's placement bit equals on.
void merge_check_options(check_type_set& options, const check_type_set& parsed, bool on);
// Sets or clears routing bits in both sets (the set command's options).
void set_check_option_bits(uint32_t bits, bool on);

// -- the check-type keywords ------------------------------------------------------------

// Sets the kind the keyword names in the set (on or off); 1 when the word
// is no check type.  "place", "comp_outline", "route", "all" and "notch"
// are read as well as the routing kinds.
int set_check_type(const char* keyword, check_type_set& set, bool on);
// The routing bit of a keyword of the table, 0 for any other word.
uint32_t check_type_keyword_bit(const char* keyword);
// Reads keywords up to ")"; 1 on a word that is no check type or the end
// of input.
int read_check_type_list(check_type_set& set, bool on);
// The clauses "(type ...)", "(include ...)", "(exclude ...)" of a command
// into the working set; result 1 when a clause word of another kind was put
// back for the caller.  0, or 1 on an error (the working set then comes
// back from the configured one).  ended, when given, is set when the
// command's words ran out, so that the caller reads no further.
int parse_check_options(int* result, bool* ended = nullptr);
