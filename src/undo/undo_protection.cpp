// Protection and fixing as undoable changes: the words that hold them (the
// net's flags, each wire's attributes and marks, each terminal's type bits
// and flag byte) are saved before a change and put back by "undo", which
// saves the undone state in turn for "redo".
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "undo/undo.h"
#include "undo/undo_records.h"
#include "undo/undo_types.h"

namespace {

void save(int code, const void* object, uint32_t a, uint32_t b) {
  if (auto* r = undo_reserve<undo_rec_id3>(code, 16)) r->id = uid(object), r->a = a, r->b = b;
}

const undo_rec_id3* rec(const void* r) { return static_cast<const undo_rec_id3*>(r); }

void print(FILE* f, const void* r) { out_fprintf(f, "id=%d, a=%u, b=%u\n", rec(r)->id, rec(r)->a, rec(r)->b); }

}  // namespace

void irtu_SaveNetFlags(net_typ* net) {
  if (net) save(UT_UnsetNetProtection, net, net->flags, 0);
}

void irtu_SaveWireProtection(wire_typ* wire) {
  if (wire) save(UT_UnsetWireProtection, wire, wire->attributes, wire->marks);
}

void irtu_SaveTermProtection(term_typ* term) {
  if (term) save(UT_UnsetTermProtection, term, term->ttype, term->flag_byte);
}

void irtu_SaveNetProtection(net_typ* net) {
  if (!net || !ZORUndo_recording_active) return;
  irtu_SaveNetFlags(net);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) irtu_SaveWireProtection(w);
  for (term_typ* t = net->first_term; t; t = t->pterm) irtu_SaveTermProtection(t);
}

void register_protection_undo_types() {
  KV_UNDO_REGISTER(UT_UnsetNetProtection, 16, undo_rec_id3, print, [](void* r) {
    if (auto* n = undo_object<net_typ>(rec(r)->id)) {
      irtu_SaveNetFlags(n);
      n->flags = rec(r)->a;
    }
  });
  KV_UNDO_REGISTER(UT_UnsetWireProtection, 16, undo_rec_id3, print, [](void* r) {
    if (auto* w = undo_object<wire_typ>(rec(r)->id)) {
      irtu_SaveWireProtection(w);
      w->attributes = static_cast<uint16_t>(rec(r)->a);
      w->marks = static_cast<uint8_t>(rec(r)->b);
    }
  });
  KV_UNDO_REGISTER(UT_UnsetTermProtection, 16, undo_rec_id3, print, [](void* r) {
    if (auto* t = undo_object<term_typ>(rec(r)->id)) {
      irtu_SaveTermProtection(t);
      t->ttype = static_cast<uint16_t>(rec(r)->a);
      t->flag_byte = static_cast<uint8_t>(rec(r)->b);
    }
  });
}
