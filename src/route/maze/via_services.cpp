#include "route/maze/via_services.h"

#include "database/term.h"
#include "undo/undo.h"

// Stand-in until the maze search turns found paths into wiring: the terminal
// becomes the via (undoably) and keeps the shapes it had.
void draw_via(term_typ* t, padstack_typ* padstack, int32_t x, int32_t y, int low, int high) {
  if (!t || !padstack) return;
  term_fields f = term_fields_of(t);
  f.padstack = padstack;
  irtu_SetTermFieldsTo(t, f);
  irtu_ConvertViaFields(t, VIA, static_cast<uint8_t>(t->flag_byte), 0, low, high);
  if (t->x != x || t->y != y) irtu_MoveTerm(t, x - t->x, y - t->y);
}

void move_via(term_typ* via, int32_t x, int32_t y) {
  if (!via || (via->x == x && via->y == y)) return;
  move_term_shapes(via, x - via->x, y - via->y, false);
}
