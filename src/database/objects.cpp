#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_chains.h"

bool net_changed_flag = false;
bool design_modified_flag = false;

bool term_pick_needs_centre(const term_typ* t) {
  if (t->flags & term_flags::kPickAnywhere) return false;
  if (is_ic_mode() && (t->node_kind == METAL || t->node_kind == PIN || t->node_kind == SMD)) return false;
  return true;
}

shape_typ* wire_typ::lastShape() const { return shape ? last_shape_in_chain(shape) : nullptr; }

void wire_typ::invert() {
  if (shape) shape = reverse_shape_chain(shape);
  term_typ* t = from;
  from = to;
  to = t;
}
