/*
 * Makes bridge wires and picks the plain wire whose kind they start from; the new wire is created
 * first, then flagged and given its join type.
 */
#include "route/cleanup/bridge_wires.h"

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "undo/undo.h"

wire_typ* plain_template(net_typ* net, const wire_typ* except) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (w != except && w->state() != WIRE_DELETED && !wire_bridged(w) && w->joinType() == JOIN_NONE) return w;
  return nullptr;
}

wire_typ* plc_add_bridge(term_typ* a, term_typ* b, int type, bool mark) {
  if (!a || !b || !a->pnet) return nullptr;
  wire_typ* w = irtu_create_wire(a, b, plain_template(a->pnet, nullptr), true, 0);
  if (!w) return nullptr;
  if (mark) irtu_WireSetBridged(w, true);
  // The kind is saved before the join type is set, so that undo can restore it.
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  w->setJoinType(type);
  return w;
}
