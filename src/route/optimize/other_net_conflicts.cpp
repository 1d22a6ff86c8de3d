#include "route/optimize/other_net_conflicts.h"

#include "checks/conflict_check.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/links.h"

namespace {

const net_typ* net_of(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE && s->wire()) return s->wire()->net();
  if (s->objKind() == OBJ_TERM && s->term()) return s->term()->net();
  return nullptr;
}

// Judged against the net given: a wire's shapes belong to its net even
// while a new piece does not yet name its wire.
bool meets_other_than(shape_typ* s, const net_typ* own) {
  link_typ* found = nullptr;
  count_conflicts(&found, s, 0, false);
  bool any = false;
  for (const link_typ* l = found; l && !any; l = l->next) {
    const auto* o = static_cast<const shape_typ*>(l->item);
    any = o && o != s && (!own || net_of(o) != own);
  }
  free_links(found);
  return any;
}

}  // namespace

bool shape_meets_other_net(shape_typ* s) { return meets_other_than(s, net_of(s)); }

bool wire_meets_other_net(const wire_typ* w) {
  for (shape_typ* s = w ? w->shape : nullptr; s; s = s->next)
    if (meets_other_than(s, w->net())) return true;
  return false;
}

bool term_meets_other_net(const term_typ* t) {
  for (shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if (shape_meets_other_net(s)) return true;
  return false;
}
