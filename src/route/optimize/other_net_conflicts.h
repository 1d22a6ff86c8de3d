// Whether a shape that an optimisation step moved or made meets the copper
// of another net (or an object of no net): the step's own net may touch
// itself.
#pragma once

struct shape_typ;
struct term_typ;
struct wire_typ;

bool shape_meets_other_net(shape_typ* shape);
// The same for any shape of the wire or terminal.
bool wire_meets_other_net(const wire_typ* wire);
bool term_meets_other_net(const term_typ* term);
