#include "checks/object_conflicts.h"

#include "checks/checks.h"
#include "database/links.h"
#include "database/term.h"
#include "geometry/shape.h"

bool via_test_active = false;

// Stand-in until the checker's clearance checks are built: a conflict is an
// overlap of boxes with an object of another net, clearances not counted.
bool object_has_conflict(const shape_typ* shape) {
  if (!shape) return false;
  const net_typ* own = shape->canHaveNet() ? shape->getNet() : nullptr;
  link_typ* found = nullptr;
  find_conflicts(&found, const_cast<shape_typ*>(shape), 0, 0);
  bool conflict = false;
  for (link_typ* l = found; l && !conflict; l = l->next) {
    auto* other = static_cast<shape_typ*>(l->item);
    if (!other || other == shape || other->p_object == shape->p_object) continue;
    const net_typ* net = other->canHaveNet() ? other->getNet() : nullptr;
    conflict = !own || net != own;
  }
  free_links(found);
  return conflict;
}

bool owner_has_conflict(const term_typ* owner) {
  for (const shape_typ* s = owner ? owner->shape : nullptr; s; s = s->next)
    if (object_has_conflict(s)) return true;
  return false;
}
