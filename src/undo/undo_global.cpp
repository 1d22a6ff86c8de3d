// Record types of the global-routing side of the undo core whose records
// exist already: a wire's guide, the pointer sets and the count of extra
// global tiles.
#include "database/guide.h"
#include "database/wire.h"
#include "database/routing/global_state.h"
#include "runtime/ptrset.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

// Makes three kinds of global-routing change undoable: the guide of a wire, membership of a
// pointer set and the count of extra global tiles. A setter reserves a record, fills it with the
// old value or the ids needed to reverse the step, and then the new state stands whether or not a
// record was granted. Undoing calls the setters here again, so the way back can be recorded by the
// same code. Objects are kept as ids, with 0 for a wire that had no guide, and
// register_global_undo_types must have run before such records can be undone or printed.
void irtu_SetGuide(wire_typ* wire, guide_typ* guide) {
  if (!wire) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetGuide, 16)) {
    r->id = uid(wire);
    r->value = wire->guide ? uid(wire->guide) : 0;
  }
  wire->guide = guide;
}

bool ptrset_insert_undoable(ptrset* set, void* member) {
  // insert answers whether the member was there already.
  if (!set || set->insert(member)) return false;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnAddPtrToPtrSetBase, 16)) r->id = uid(set), r->value = uid(member);
  return true;
}

// A member that was not in the set leaves no record, so undoing cannot insert something that was
// absent before.
bool ptrset_remove_undoable(ptrset* set, void* member) {
  if (!set || !set->remove(member)) return false;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnRemovePtrFromPtrSetBase, 16)) r->id = uid(set), r->value = uid(member);
  return true;
}

// The count travels as an unsigned word and is cast back on undo, so -1 is kept as 4294967295 and
// returns as -1.
void irtu_SetGlobalExtraGtilesNeeded(int count) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetGlobalExtraGtilesNeeded, 8))
    r->id = static_cast<uint32_t>(global_extra_gtiles_needed);
  global_extra_gtiles_needed = count;
}

void register_global_undo_types() {
  KV_UNDO_REGISTER(UT_UnSetGuide, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "wireId=%d, guideId=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetGuide(undo_object<wire_typ>(x->id), x->value ? undo_object<guide_typ>(x->value) : nullptr);
                   });
  auto print_set = [](FILE* f, const void* r) {
    auto* x = static_cast<const undo_rec_id2*>(r);
    out_fprintf(f, "_set_id=%d _ptr_id=%d\n", x->id, x->value);
  };
  // Static storage lets the captureless lambdas below use the printer without capturing it.
  static undo_print_fn set_printer = print_set;
  register_undo_record_type(UT_UnAddPtrToPtrSetBase, [](undo_record_type* t) {
    define_undo_record_type(t, undo_size_for(16, sizeof(undo_rec_id2)), set_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      // Undoing an insertion is a removal, and the other record type mirrors it; each gives the
      // reverse step a record of the opposite code.
      ptrset_remove_undoable(undo_object<ptrset>(x->id), undo_id_to_ptr(x->value));
    });
  });
  register_undo_record_type(UT_UnRemovePtrFromPtrSetBase, [](undo_record_type* t) {
    define_undo_record_type(t, undo_size_for(16, sizeof(undo_rec_id2)), set_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      ptrset_insert_undoable(undo_object<ptrset>(x->id), undo_id_to_ptr(x->value));
    });
  });
  KV_UNDO_REGISTER(
      UT_UnSetGlobalExtraGtilesNeeded, 8, undo_rec_id,
      [](FILE* f, const void* r) {
        out_fprintf(f, "extraGtilesNeeded=%d\n", static_cast<int>(static_cast<const undo_rec_id*>(r)->id));
      },
      [](void* r) { irtu_SetGlobalExtraGtilesNeeded(static_cast<int>(static_cast<undo_rec_id*>(r)->id)); });
}
