/*
 * Shifts a list of ports as one all-or-nothing step, then judges them where they landed. Each port
 * is tested just before its own shift, so a refusal late in the list has to roll back the ports
 * already shifted. The check reads the shapes' present coordinates, so it belongs after the move,
 * and it puts nothing back itself.
 */
#include "interactive/edit/io_port_moves.h"

#include <cstdint>
#include <limits>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "interactive/edit/conductors.h"
#include "interactive/edit/edit_options.h"
#include "runtime/links.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Callers add in 64 bits because a 32-bit sum could overflow before being tested: 2147483600 + 100
// gives 2147483700, above 2147483647, and is refused.
bool fits(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

bool movable(const term_typ* t, int32_t dx, int32_t dy) {
  if (!t || !t->shape) return false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->polygonShape() || s->shapeKind() == POLYGON) return false;
    if (!fits(int64_t{s->xlo} + dx) || !fits(int64_t{s->xhi} + dx) || !fits(int64_t{s->ylo} + dy) ||
        !fits(int64_t{s->yhi} + dy))
      return false;
  }
  return fits(int64_t{t->x} + dx) && fits(int64_t{t->y} + dy);
}

// Whether the port's copper meets a terminal of another real net.
bool meets_other_net(term_typ* t) {
  net_typ* target = nullptr;
  link_typ* found = nullptr;
  const int code = scan_overlaps(t, &target, &found, false, false);
  free_links(found);
  // Two foreign nets refuse the port whatever target holds; otherwise no target, the port's own
  // net or a special net passes.
  if (code == OVERLAP_TWO_NETS) return true;
  return target && target != t->pnet && !net_typ::isSpecialNet(target);
}

// Whether a shape of the port lies beyond the signal boundary (its edges
// included in the board): a port is where the net leaves the design.
bool off_boundary(const term_typ* t) {
  const design_box b = signal_boundary_box();
  // A box without width or height sets no limit, so every port counts as inside.
  if (b.xhi <= b.xlo || b.yhi <= b.ylo) return false;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->xlo < b.xlo || s->ylo < b.ylo || s->xhi > b.xhi || s->yhi > b.yhi) return true;
  return false;
}

}  // namespace

bool irt_move_io_ports(const std::vector<term_typ*>& ports, int32_t dx, int32_t dy) {
  // Both ways out end this checkpoint, by restore or release; an empty list succeeds.
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  for (term_typ* t : ports) {
    if (!movable(t, dx, dy)) {
      restore_checkpoint(cp);
      return false;
    }
    irtu_MoveTerm(t, dx, dy);
  }
  release_checkpoint(cp);
  return true;
}

bool irt_check_io_ports(const std::vector<term_typ*>& ports) {
  for (term_typ* t : ports) {
    if (off_boundary(t) || meets_other_net(t)) return false;
    if (irt_checking() && list_has_conflict(t->shape, 0, 0)) return false;
  }
  return true;
}
