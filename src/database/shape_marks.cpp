/*
 * Sets or clears the select mark on the shapes of a terminal, a wire or a whole net; null
 * arguments are ignored. The antenna walk uses the same helpers to mark a chain of wires link by
 * link.
 */
#include "database/shape_marks.h"

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

namespace {

void set_marks(shape_typ* first, bool on) {
  for (shape_typ* s = first; s; s = s->next) s->setSelectMark(on);
}

}  // namespace

void mark_term_shapes(term_typ* term) {
  if (term) set_marks(term->shape, true);
}
void clear_term_shapes(term_typ* term) {
  if (term) set_marks(term->shape, false);
}
void mark_wire_shapes(wire_typ* wire) {
  if (wire) set_marks(wire->shape, true);
}
void clear_wire_shapes(wire_typ* wire) {
  if (wire) set_marks(wire->shape, false);
}

void mark_net_shapes(net_typ* net) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) mark_wire_shapes(w);
  for (term_typ* t = net->first_term; t; t = t->pterm) mark_term_shapes(t);
}
void clear_net_shapes(net_typ* net) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) clear_wire_shapes(w);
  for (term_typ* t = net->first_term; t; t = t->pterm) clear_term_shapes(t);
}

bool mark_antenna_chain(term_typ* term, wire_typ* arriving) {
  bool marked = false;
  // The flag ends the walk on a loop or on a terminal visited before. It stays set afterwards, so
  // flags left from an earlier walk cut a new one short.
  while (term && !term_flag_test_and_set(term, true)) {
    const int node = term->node();
    if (node == METAL || node == PIN || node == SMD) break;
    wire_typ* only = nullptr;
    int count = 0;
    for (const link_typ* l = term->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w == arriving || w->state() == WIRE_DELETED) continue;
      ++count, only = w;
    }
    // Only an unbranched chain goes on: 0 other live wires is an open end, 2 or more a junction,
    // and that terminal stays unmarked.
    if (count != 1) break;
    mark_term_shapes(term);
    mark_wire_shapes(only);
    marked = true;
    term = only->from == term ? only->to : only->from;
    arriving = only;
  }
  return marked;
}
