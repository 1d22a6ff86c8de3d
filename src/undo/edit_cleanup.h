// The clean-up of vias and pseudo pins after an interactive edit, through the
// undoable primitives so that it is undone with the edit.
#pragma once

struct term_typ;

// Cleans one via or pseudo pin (not fixed) that an edit may have left with
// nothing to do: one without wires goes, a via goes through the via-usage
// test.  With rebuild its links are rebuilt first.  Returns 0.
int cleanup_term_after_edit(term_typ* term, bool rebuild, bool maintain, bool keep_super);
