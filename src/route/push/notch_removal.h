// Notch removal: a detour of a wire (three segments whose first and third
// run back against each other) cut short by moving the middle segment
// towards the mouth of the notch, where the rules leave room and, for a
// wire with a length budget, within the length it may lose.
#pragma once

#include <cstdint>

struct shape_typ;
struct wire_typ;

// No limit on the length a wire may lose.
constexpr int32_t kNoLengthLimit = 2147483647;

// The total length removed (0 when nothing changed); the budget is lowered
// by every removal.  With strict set only notches whose middle segment is
// shorter than the smallest notch are cut.
int64_t remove_wire_notches(wire_typ* wire, int32_t& budget, bool zone, bool strict);
int64_t remove_notches_unbudgeted(wire_typ* wire, bool zone, bool strict);
// The strict form, used after a via shift.
int64_t remove_notches_zoned(wire_typ* wire, bool zone);
// Whether the wire has a length window of its own (a length rule, a match)
// that a shorter way could break: the clean-ups that shorten wires leave
// such a wire alone.
bool wire_under_length_rule(wire_typ* wire);
// The notches of one wire as the whole-design passes cut them: 1 when any
// were cut.  A wire under a length rule is left as it is.
int remove_notches_of_wire(wire_typ* wire, bool zone);
// The cut of the notch A, B, C (A and C running against each other): the
// new corners on A and C at the notch's mouth, or false when it has none.
bool notch_cut_line(const shape_typ* a, const shape_typ* c, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Takes a segment that shrank to a point out of its wire's chain (the
// wire's only segment stays).
void drop_point(wire_typ* wire, shape_typ* s);
// The notch size a keep_notch rule sets (the design rule's, else the
// spread request's), 0 without one.  Whether such a rule was given at all
// is keep_notch_given.
int32_t keep_notch_size();
// The whole-design pass, repeated up to the number of passes until one
// removes nothing; the number of notches removed.
int remove_notches(int passes);
