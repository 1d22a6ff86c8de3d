#include "undo/edit_cleanup.h"

#include "database/term.h"
#include "route/cleanup/net_wiring.h"
#include "route/cleanup/via_usage.h"
#include "undo/undo.h"

// Stand-in until the clean-up after interactive edits is built in full: the
// joining of two wires across a pseudo pin or via, the region-zone and
// virtual-pin exceptions, the trimming of wire ends and the removal of
// pseudo pins that only guides reach are not done yet.
int cleanup_term_after_edit(term_typ* term, bool rebuild, bool maintain, bool keep_super) {
  (void)keep_super;
  if (!term) return 0;
  if (rebuild) term->rebuildLinks();
  if (term->fixed() || (!term->isVia() && term->node() != XYZ)) return 0;
  if (!term->wireLinks()) {
    irtu_delete_terminal(term, 0);
    return 0;
  }
  if (term->isVia()) {
    wiring_edit_scope edit;
    check_via_usage(term, maintain ? 1 : 0, 0);
  }
  return 0;
}
