/*
 * Inverts the exit mask within the four side bits: a mask of 3 gives 12, closing right and left.
 */
#include "database/term.h"
#include "route/fanout/pin_arrays.h"
#include "route/push/pin_exits.h"

int pin_exit_sides(const term_typ* term, int layer) {
  if (!term || layer < 1 || layer > 16 || layer < term->zlo || layer > term->zhi) return 0;
  const int sides = side_exit::kTop | side_exit::kBottom | side_exit::kRight | side_exit::kLeft;
  return ~exit_direction_mask(term) & sides;
}
