// Stub-tree marking: a connection that must leave its pin along a
// prescribed stub is marked along the fixed guide of the stub, within the
// stub's allowed length, instead of over whole islands.
#pragma once

struct guide_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

void select_stub_marking(term_typ* from, term_typ* to, wire_typ* connection, net_typ* net);
void mark_stub_connection(term_typ* from, term_typ* to, wire_typ* connection);
void mark_stub_tree(guide_typ* guide, term_typ* stub, term_typ* far, int side);
// The pin a terminal stands for, or none.
term_typ* pin_of_terminal(term_typ* term);
bool pin_wire_is_short_via(term_typ* pin, term_typ* term);
bool stub_end_reaches(term_typ* term, term_typ* far);
int stub_cost_weight();
