// Protection, fixing and design settings as undoable changes: the words
// that hold them (the net's flags, each wire's attributes and marks, each
// terminal's type bits and flag byte, a field of a lasting record such as a
// layer or the PCB rule, a named control) are saved before a change and
// put back by "undo", which saves the undone state in turn for "redo".
#include <cstring>

#include "runtime/controls.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "undo/undo.h"
#include "undo/undo_records.h"
#include "runtime/memory_groups.h"
#include "database/undo_types.h"

namespace {

// Copies the present value of a word into an undo record that names its object by undo id. The
// functions named irtu_Save leave the change itself to the caller, so they must run before the
// caller writes; irtu_SetControlValue both records and sets. An undo operation finds the object
// again, calls the same function to record the state about to be undone, and only then writes the
// old value. Saving after the write would record the restored value and leave redo nothing to go
// back to. While recording is off, nothing is reserved and the saves do nothing.
void save(int code, const void* object, uint32_t a, uint32_t b) {
  if (auto* r = undo_reserve<undo_rec_id3>(code, 16)) r->id = uid(object), r->a = a, r->b = b;
}

const undo_rec_id3* rec(const void* r) { return static_cast<const undo_rec_id3*>(r); }

void print(FILE* f, const void* r) { out_fprintf(f, "id=%d, a=%u, b=%u\n", rec(r)->id, rec(r)->a, rec(r)->b); }

struct rec_control {
  uint32_t type;
  int32_t value;
  const char* name;
};

// The field's bytes as a word, and back.
uint32_t read_field(const void* field, unsigned size) {
  // Starting from zero leaves the upper bytes clear when the field is narrower than the word.
  // Sizes other than 1 and 2 are read as 4 bytes, so the caller must have checked the size.
  uint32_t v = 0;
  if (size == 1) v = *static_cast<const uint8_t*>(field);
  else if (size == 2) v = *static_cast<const uint16_t*>(field);
  else std::memcpy(&v, field, 4);
  return v;
}
void write_field(void* field, unsigned size, uint32_t v) {
  if (size == 1) *static_cast<uint8_t*>(field) = static_cast<uint8_t>(v);
  else if (size == 2) *static_cast<uint16_t*>(field) = static_cast<uint16_t>(v);
  else std::memcpy(field, &v, 4);
}

// A user property as it was: absent (kind 0), or its kind and value; the
// texts are interned.
struct rec_property {
  uint32_t type;
  uint32_t object;
  int32_t object_kind;
  int32_t value_kind;
  const char* name;
  const char* text;
  double real;
  int32_t integer;
};

}  // namespace

void irtu_SaveUserProperty(void* object, int object_kind, const char* name) {
  if (!ZORUndo_recording_active || !object || !name) return;
  // The lookup gets the address of a copy, so the record below keeps the kind the caller passed.
  int kind = object_kind;
  property_value_text value;
  int value_kind = 0;
  // A failed lookup becomes kind 0, which undo takes as "absent" and answers by deleting the
  // property.
  if (find_object_property(object, &kind, name, &value, &value_kind, true) != 0) value_kind = 0;
  if (auto* r = undo_reserve<rec_property>(UT_UnsetUserProperty, 48)) {
    r->object = uid(object);
    r->object_kind = object_kind;
    r->value_kind = value_kind;
    r->name = memInternName(name);
    // The text lives in a local value, so the record needs the interned copy, which outlasts this
    // call.
    r->text = value_kind == prop_kind::kText ? memInternName(value.text.c_str()) : nullptr;
    r->real = value.real_value;
    r->integer = value.int_value;
  }
}

void irtu_SaveObjectWord(void* object, void* field, unsigned size) {
  if (!object || !field || (size != 1 && size != 2 && size != 4)) return;
  const auto offset = static_cast<uint32_t>(static_cast<char*>(field) - static_cast<char*>(object));
  // Offset and size share one word: the offset in the low 24 bits, the size in the top 8. A 2-byte
  // field at offset 0x30 gives 0x02000030. The field must therefore lie less than 0x1000000 bytes
  // from the start of its object.
  save(UT_UnsetObjectWord, object, offset | (size << 24), read_field(field, size));
}

void irtu_SetControlValue(const char* name, int value) {
  if (auto* r = undo_reserve<rec_control>(UT_UnsetControlValue, 16)) {
    // The record holds a bare pointer, so the name is interned rather than borrowed from the
    // caller.
    r->name = memInternName(name);
    r->value = get_ctrl_value(name);
  }
  // Runs with or without a record, so the control is set even while recording is off.
  set_ctrl_value(name, value);
}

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
  // Testing the recording state here spares the walk over the net's wires and terminals when
  // nothing could be saved.
  if (!net || !ZORUndo_recording_active) return;
  irtu_SaveNetFlags(net);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) irtu_SaveWireProtection(w);
  for (term_typ* t = net->first_term; t; t = t->pterm) irtu_SaveTermProtection(t);
}

void register_protection_undo_types() {
  KV_UNDO_REGISTER(
      UT_UnsetControlValue, 16, rec_control,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_control*>(r);
        out_fprintf(f, "control=%s, old=%d\n", x->name, x->value);
      },
      [](void* r) {
        auto* x = static_cast<rec_control*>(r);
        irtu_SetControlValue(x->name, x->value);
      });
  KV_UNDO_REGISTER(
      UT_UnsetUserProperty, 48, rec_property,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_property*>(r);
        out_fprintf(f, "object_id=%u, property=%s, kind=%d\n", x->object, x->name, x->value_kind);
      },
      [](void* r) {
        auto* x = static_cast<rec_property*>(r);
        void* object = undo_id_to_ptr(x->object);
        // An id that no longer leads to an object ends the step before anything is recorded or
        // changed.
        if (!object) return;
        irtu_SaveUserProperty(object, x->object_kind, x->name);
        if (x->value_kind == 0) {
          delete_object_property(object, x->object_kind, x->name);
          return;
        }
        prop_value v;
        v.int_value = x->integer;
        v.real_value = x->real;
        v.text = x->text;
        set_object_property_value(object, x->object_kind, x->name, v, x->value_kind, false);
      });
  KV_UNDO_REGISTER(UT_UnsetObjectWord, 16, undo_rec_id3, print, [](void* r) {
    auto* object = undo_object<char>(rec(r)->id);
    if (!object) return;
    // Takes the packed word apart again: 0x02000030 gives offset 0x30 and size 2.
    const uint32_t offset = rec(r)->a & 0xffffffu;
    const unsigned size = rec(r)->a >> 24;
    irtu_SaveObjectWord(object, object + offset, size);
    write_field(object + offset, size, rec(r)->b);
  });
  KV_UNDO_REGISTER(UT_UnsetNetProtection, 16, undo_rec_id3, print, [](void* r) {
    if (auto* n = undo_object<net_typ>(rec(r)->id)) {
      irtu_SaveNetFlags(n);
      n->flags = rec(r)->a;
    }
  });
  KV_UNDO_REGISTER(UT_UnsetWireProtection, 16, undo_rec_id3, print, [](void* r) {
    if (auto* w = undo_object<wire_typ>(rec(r)->id)) {
      irtu_SaveWireProtection(w);
      // The record widens both fields to 32 bits; the casts bring them back to the 16 and 8 bits
      // they were read from.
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
