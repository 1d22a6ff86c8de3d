// Via arrays of wiring clean-up, as far as terminal building asks for them.
#pragma once

struct padstack_typ;

// The array padstack of rows x columns of the named template, or none when it
// cannot be made.  Array templates arrive with the via-array code; until then
// no template yields an array.
padstack_typ* get_array_of_template(const char* template_name, int rows, int columns, double rotation);

struct term_typ;
// A METAL terminal of a component whose via mark is set (it counts as a via).
bool via_marked_term(const term_typ* term);
