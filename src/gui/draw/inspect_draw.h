// What the design view shows to look inside the router: the terminals
// labelled with their records, for matching the view with a trace.
#pragma once

struct shape_typ;
struct term_typ;

// At inspect level 2 and up, an X in the test-point colour over every point
// terminal in view on a shown layer, as wide as the terminal (its layer's
// wire width when it has none).
void draw_point_terminals();
// At inspect level 3 and up, for each shown layer of the shape's range on
// which the terminal may not be left by some side, a line of half the
// layer's wire width in the select colour along each such side of the
// shape's box.
void draw_pin_exit_marks(const term_typ* term, const shape_typ* shape);
// Every terminal of every net labelled at its position (while the
// "inspect_terms" switch is on).
void draw_terminal_labels();
// The terminal's record address as "0x" and eight hexadecimal digits (the
// low 32 bits), centred on its position.
void draw_terminal_label(const term_typ* term);
