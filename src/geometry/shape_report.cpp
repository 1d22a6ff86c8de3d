/*
 * Prints a shape's fields as two lines through out_printf, the second naming its owner; the
 * pointer is read unchecked, so it must not be null.
 */
#include "geometry/shape_report.h"

#include "geometry/shape.h"
#include "runtime/output.h"

void print_shape_info(const shape_typ* s) {
  out_printf("  shape %s kind %d dir %d objKind %d layers %d-%d box (%d %d %d %d) points (%d %d) (%d %d) width %d\n",
             format_address(s), s->shapeKind(), s->dir(), s->objKind(), s->zlo, s->zhi, s->xlo, s->ylo, s->xhi,
             s->yhi, s->xpt, s->ypt, s->xsize, s->ysize, s->diameter);
  out_printf("  owner %s\n", format_address(s->p_object));
}
