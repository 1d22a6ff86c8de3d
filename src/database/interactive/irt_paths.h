// Wire paths of interactive routing that the clean-up after edits uses.
#pragma once

struct term_typ;

// For a pseudo pin all of whose wires are unrouted, the terminal it should
// be merged into: the far end of its shortest guide that is not fixed and
// does not loop back to the pin; with exactly two guides and no such one,
// the far end of the last.  None while a routed wire is attached.
term_typ* irt_move_XYZ_to(term_typ* point);
