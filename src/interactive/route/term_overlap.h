// The overlap test of two terminals that interactive routing makes before it
// joins them, and the display of its verdict.
#pragma once

struct link_typ;
struct term_typ;

// Reason codes of the overlap test.
enum irt_overlap_reason { IRT_NO_CONTACT = 0, IRT_TOUCH = 1 };

// Whether a shape of one terminal meets a shape of the other.
bool irt_terms_touch(const term_typ* a, const term_typ* b);
// The routed wires ending at one of the terminals whose shapes meet the other
// terminal's shapes (a new list); *reason tells whether the terminals touch.
link_typ* irt_term_overlap(term_typ* a, term_typ* b, int* reason);
// Shows why two terminals could not be joined (a trace line).
void irt_show_overlap_reason(int reason);
