#include "database/routing/via_arrays.h"

// Stand-in until the via-array code keeps array templates: none is found.
padstack_typ* get_array_of_template(const char* template_name, int rows, int columns, double rotation) {
  return nullptr;
}

// Stand-in until components carry their via mark: no terminal counts as a
// via for it.
bool via_marked_term(const term_typ*) { return false; }
