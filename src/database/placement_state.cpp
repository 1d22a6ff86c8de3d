/*
 * Holds the shared flip style and unmarks components along their list.
 */
#include "database/placement_state.h"

#include "database/component.h"

int place_flip_style = FLIP_MIRROR_FIRST;

void clear_changed_marks() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) c->flag_byte &= ~place_flags::kChanged;
}
