/*
 * Looks for contact between two terminals in two ways: shape against shape, and through routed
 * wires linked to one terminal that reach the other's shapes. Both answers are independent, so
 * irt_term_overlap may return wires while the reason stays IRT_NO_CONTACT.
 */
#include "interactive/route/term_overlap.h"

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool shape_meets_term(const shape_typ* s, const term_typ* t) {
  for (const shape_typ* o = t->shape; o; o = o->next)
    if (!o->isDeleted() && shapes_within_clearance(s, o, 0)) return true;
  return false;
}

// The routed wires at `end` that reach the other terminal's copper.
void collect_reaching_wires(term_typ* end, const term_typ* other, link_typ** out) {
  for (link_typ* l = end->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    // A wire linked to both terminals can turn up in both passes; the list test keeps it from
    // being added twice.
    if (!w || w->isUnrouted() || link_list_holds(*out, w)) continue;
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (shape_meets_term(s, other)) {
        push_link(out, w);
        // One meeting shape settles it; going on would push the same wire again for each further
        // one.
        break;
      }
  }
}

}  // namespace

bool irt_terms_touch(const term_typ* a, const term_typ* b) {
  if (!a || !b) return false;
  for (const shape_typ* s = a->shape; s; s = s->next)
    if (!s->isDeleted() && shape_meets_term(s, b)) return true;
  return false;
}

link_typ* irt_term_overlap(term_typ* a, term_typ* b, int* reason) {
  link_typ* wires = nullptr;
  // Set before the null test, so the caller's reason is defined even when a terminal is missing.
  if (reason) *reason = IRT_NO_CONTACT;
  if (!a || !b) return nullptr;
  collect_reaching_wires(a, b, &wires);
  collect_reaching_wires(b, a, &wires);
  if (reason && irt_terms_touch(a, b)) *reason = IRT_TOUCH;
  return wires;
}

void irt_show_overlap_reason(int reason) {
  if (trace_output_on) out_printf("## terminals not joined, overlap reason %d\n", reason);
}
