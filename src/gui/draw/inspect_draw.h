// What the design view shows to look inside the router: the terminals
// labelled with their records, for matching the view with a trace.
#pragma once

struct term_typ;

// At inspect level 2 and up, an X in the test-point colour over every point
// terminal in view on a shown layer, as wide as the terminal (its layer's
// wire width when it has none).
void draw_point_terminals();
// Every terminal of every net labelled at its position (while the
// "inspect_terms" switch is on).
void draw_terminal_labels();
// The terminal's record address as "0x" and eight hexadecimal digits (the
// low 32 bits), centred on its position.
void draw_terminal_label(const term_typ* term);
