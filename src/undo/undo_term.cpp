// Record types of terminals and vias: creation and deletion under their old
// ids, moves, fields, nets, names, drawing, power planes and selection.
#include <cmath>
#include <cstdio>

#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "runtime/memory_groups.h"
#include "database/wiring_marks.h"
#include "runtime/run_flags.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_records.h"

namespace {

// Objects are named by undo id instead of by pointer, in this and the following records: a
// terminal that undo makes again may lie at another address, but it is bound to its old id, so
// older records still find it. The members take 22 bytes, padded to the 24 that are reserved.
struct rec_del_pseudo {
  uint32_t type;
  uint32_t id;
  uint32_t net;
  int32_t x, y;
  uint8_t layer;
  uint8_t fixed;
};
// Holds the arguments irtu_create_terminal needs to make the via again. Bit 0 of `flags` is the
// selectable mark. The struct is 36 bytes long, but 40 are reserved because record sizes are
// multiples of 8.
struct rec_del_via {
  uint32_t type;
  uint32_t id;
  uint32_t pads;
  uint32_t real;
  uint32_t net;
  int32_t x, y;
  uint16_t ttype;
  uint8_t zlo, zhi, pin_type, flags;
};
// `name` is a raw pointer and not an id; it can be kept over the terminal's deletion because the
// string is interned and not owned by the terminal. `pad` fills the two bytes before the aligned
// `flags`.
struct rec_del_wire_term {
  uint32_t type;
  uint32_t id;
  uint32_t net;
  int32_t x, y;
  uint8_t zlo, zhi, pad[2];
  uint32_t flags;  // bit 0 IO port, bit 1 edge port
  const char* name;  // interned
};
struct rec_del_keepout_term {
  uint32_t type;
  uint32_t id;
  uint32_t net;
  int32_t x, y;
  uint8_t zlo, zhi;
};
// The net is stored beside the pin because both directions start from it: creation hangs the pin
// on the net, and deletion reaches the pin through the net's `fill_pin`.
struct rec_fill_pin {
  uint32_t type;
  uint32_t id;
  uint32_t net;
};
// Serves two record types with different meanings of x and y: for UT_UnMoveTerm they are the
// distance moved, for UT_UnSetTermXY the old position.
struct rec_xy {
  uint32_t type;
  uint32_t term;
  int32_t x, y;
};
struct rec_z {
  uint32_t type;
  uint32_t term;
  uint8_t zlo, zhi;
};
// A whole set of terminal fields as term_fields_of gathers them, with `flags` packed in the same
// bit order. A field added here must also be handled in term_fields_of, irtu_SetTermFields,
// irtu_SetTermFieldsTo and the undo operation of UT_UnSetTermFields, or it is lost on undo.
struct rec_fields {
  uint32_t type;
  uint32_t term;
  uint32_t pads;
  uint32_t real;
  double rotation;
  uint16_t ttype, plc_info;
  uint8_t pin_type, contact, flags, testpoint_type;
};
// The rotation is a whole number here, unlike the double in rec_fields, which keeps the record at
// 16 bytes.
struct rec_convert {
  uint32_t type;
  uint32_t term;
  int32_t rotation;
  uint8_t node, flag_byte, zlo, zhi;
};
// `update` does not describe the terminal: it tells the undo operation whether to redraw the
// terminal after changing its selection.
struct rec_update {
  uint32_t type;
  uint32_t term;
  uint32_t update;
};

constexpr uint32_t kOverlapped = term_flags2::kOverlapped;

void print_pterm(FILE* f, const void* r) { out_fprintf(f, "pterm_id=%d\n", static_cast<const undo_rec_id*>(r)->id); }
// Fits just the records laid out as undo_rec_id, with the id straight after the type word. The
// result can be null, and the callers below pass it on as it is.
term_typ* term_of(const void* r) { return undo_object<term_typ>(static_cast<const undo_rec_id*>(r)->id); }

// Null is accepted because the undo operations pass on whatever term_of finds.
void draw_term_shapes(term_typ* t, bool draw) {
  if (!t) return;
  for (shape_typ* s = t->shape; s; s = s->next) draw ? draw_shape_in_mode(s) : undraw_shape_in_mode(s);
}

}  // namespace

// Takes the present values without changing or recording anything; a null terminal gives a default
// term_fields.
term_fields term_fields_of(const term_typ* t) {
  term_fields f;
  if (!t) return f;
  f.padstack = t->p_pads;
  f.real = t->real();
  f.rotation = t->rotation();
  f.ttype = t->ttype;
  f.plc_info = t->plc_info;
  f.pin_type = t->pin_type;
  f.contact = t->contact;
  f.testpoint_type = t->testpoint_type;
  // Five marks from two different words are packed into one byte: 1 selectable, 2 diode, 4 well
  // tie, 8 test point, 16 via array. A selectable test point gives 1 + 8 = 9. irtu_SetTermFieldsTo
  // unpacks the same bits, so both must change together.
  f.flags = static_cast<uint8_t>(((t->kind_word & term_kind::kSelectable) ? 1u : 0u) |
                                 ((t->flags2 & term_flags2::kDiode) ? 2u : 0u) |
                                 ((t->flags2 & term_flags2::kWelltie) ? 4u : 0u) |
                                 ((t->flags2 & term_flags2::kTestpoint) ? 8u : 0u) |
                                 ((t->kind_word & term_kind::kViaArray) ? 16u : 0u));
  return f;
}

// Records that the terminal now exists; it must already have been made. An id of 0 is passed for a
// new terminal, while the undo of a deletion passes the old id.
void irtu_CreateTerm(term_typ* t, uint32_t id) {
  if (!t) return;
  // The id is bound before the reservation and apart from it, so the terminal has its id even when
  // no record is given.
  const uint32_t bound = ptr_to_undo_id(t, id, nullptr);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateTerm, 8)) r->id = bound;
}

// Makes a via and records its creation in one go. It is also the undo of UT_UnDeleteVia, which
// passes the old id; since the creation is recorded again here, that undo can itself be reversed.
term_typ* irtu_create_terminal(net_typ* net, int32_t x, int32_t y, int zlo, int zhi, padstack_typ* pads,
                               term_typ* real, uint16_t ttype, uint8_t pin_type, bool selectable, uint32_t id) {
  term_typ* t = new_terminal(VIA, x, y, zlo, zhi, 0.0);
  if (!t) return nullptr;
  t->p_pads = pads;
  if (real) t->setReal(real);
  t->ttype = ttype;
  t->pin_type = pin_type;
  if (selectable) t->kind_word |= term_kind::kSelectable;
  if (net) net->addTerm(t);
  // Recorded once the terminal is filled in and on its net. Undoing this record calls
  // irtu_delete_terminal, which saves these same values in its own record, so the creation record
  // needs nothing but the id.
  irtu_CreateTerm(t, id);
  return t;
}

namespace {

// The wiring marks of a terminal (its via number, supply mark and further
// attributes), which live beside it: put back once undo has made the
// terminal again under its id.
class terminal_marks_snapshot : public state_snapshot {
 public:
  terminal_marks_snapshot(uint32_t id, const via_marks& marks) : id_(id), marks_(marks) {}
  // Takes the marks as they are now, under the same id, as the counterpart of this snapshot. If
  // the terminal does not exist at that moment, empty marks are taken instead.
  state_snapshot* capture_live() const override {
    const term_typ* t = undo_object<term_typ>(id_);
    return new terminal_marks_snapshot(id_, t ? terminal_wiring_marks(t) : via_marks{});
  }
  void restore() const override {
    // Does nothing while the id leads to no terminal, so the snapshot has to be restored after the
    // record that makes the terminal again.
    if (const term_typ* t = undo_object<term_typ>(id_)) set_terminal_wiring_marks(t, marks_);
  }
  const char* describe() const override { return "terminal marks"; }

 private:
  uint32_t id_;
  via_marks marks_;
};

// Recorded before the deletion record, so that undo puts the marks back
// after it.
void record_terminal_marks(const term_typ* t, uint32_t id) {
  if (!ZORUndo_recording_active) return;
  const via_marks marks = terminal_wiring_marks(t);
  // Most deletions need no snapshot: with attributes, mirror, via number and supply all unset
  // there is nothing to put back, and a terminal made again starts without them.
  if (!marks.attributes && !marks.mirror && !marks.via_number && !marks.supply) return;
  // A caller that is undoing a creation already holds the id and passes it; with 0 it is looked up
  // from the pointer, which works because the id has not been retired yet.
  record_state_snapshot(new terminal_marks_snapshot(id ? id : ptr_to_undo_id(t), marks));
}

}  // namespace

void irtu_set_terminal_wiring_marks(const term_typ* t, const via_marks& marks) {
  if (!t) return;
  // Taken before the change. Unlike in record_terminal_marks, empty marks are recorded too,
  // because undo must be able to return a terminal to having none.
  if (ZORUndo_recording_active) record_state_snapshot(new terminal_marks_snapshot(ptr_to_undo_id(t), terminal_wiring_marks(t)));
  set_terminal_wiring_marks(t, marks);
}

namespace {

// The terminals that remember the one going as their nearest plane
// terminal forget it through their own records, made while it still has
// its id: undo gives each its reference back once the terminal is made
// again under that id.
void forget_as_nearest(const term_typ* t) {
  if (!ZORUndo_recording_active || !t->pnet) return;
  for (term_typ* o = t->pnet->first_term; o; o = o->pterm)
    if (o != t && o->near() == t) irtu_SetTermPnear(o, nullptr);
}

// The record that makes the terminal again under its id.
void record_terminal_deletion(term_typ* t, uint32_t id) {
  forget_as_nearest(t);
  const int kind = t->node();
  if (kind == XYZ) {
    if (auto* r = undo_reserve<rec_del_pseudo>(UT_UnDeletePseudoTerm, 24)) {
      r->net = uid(t->pnet);
      r->x = t->x, r->y = t->y, r->layer = t->zlo;
      r->fixed = (t->flag_byte & term_flag_byte::kFixed) ? 1 : 0;
      // The id is retired last, when the other values have been read from the terminal, and the
      // record keeps it so that undo can bind the new terminal to it.
      r->id = retire_undo_id(t, id);
    } else {
      // Without a record nothing will bring the terminal back under this id, so the id is dropped
      // instead of being kept for it.
      forget_undo_id(id);
    }
  } else if (kind == VIA) {
    if (auto* r = undo_reserve<rec_del_via>(UT_UnDeleteVia, 40)) {
      r->pads = uid(t->p_pads);
      r->real = uid(t->real());
      r->net = uid(t->pnet);
      r->x = t->x, r->y = t->y;
      r->ttype = t->ttype;
      r->zlo = t->zlo, r->zhi = t->zhi, r->pin_type = t->pin_type;
      r->flags = (t->kind_word & term_kind::kSelectable) ? 1 : 0;
      r->id = retire_undo_id(t, id);
    } else {
      forget_undo_id(id);
    }
  } else if (trace_output_on) {
    out_printf("## attempt to irtu_delete_terminal on a terminal of type %d\n", kind);
  }
}

}  // namespace

// Deletes a via or pseudo terminal undoably. Records are undone newest first, so the order here is
// the reverse of the rebuilding: undo makes the terminal, then gives back its shapes, then
// refreshes its plane bits, and last restores its marks.
void irtu_delete_terminal(term_typ* t, uint32_t id) {
  if (!t) return;
  const int kind = t->node();
  // This test stands before the first record, so a refused deletion leaves no partial set of
  // records. Wire terminals and fill pins are METAL and have their own deletion functions below.
  if ((kind == VIA && t->fixed()) || kind == METAL || kind == PIN || kind == SMD) return;
  record_terminal_marks(t, id);
  // Placed before the shapes are removed, so that on undo the plane bits are worked out with the
  // shapes already back on the terminal.
  if (t->pnet && t->pnet->isPower() && (t->flags2 & term_flags2::kPlaneMask)) record_id(UT_UnPowerTermOnUndo, t);
  if (t->shape) irtu_remove_term_shapes(t, nullptr);
  record_terminal_deletion(t, id);
  // Comes last: the recorders above read the net, the shapes and the fields from the terminal.
  del_term(t, false, true);
}

// For a terminal that was made by other means than irtu_create_terminal: it records the creation
// afterwards and changes nothing.
void record_terminal_as_made(term_typ* t) {
  if (!t || !ZORUndo_recording_active) return;
  irtu_CreateTerm(t, 0);
  // Redone after the terminal is made, these give it its fields (a test
  // point's mark among them) and its marks (a via number).
  irtu_SetTermFields(t);
  // The order is creation, fields, marks. Undo takes them in reverse and records the inverse of
  // each as it goes, so a redo meets the creation first again, then the fields and then the marks.
  record_terminal_marks(t, 0);
}

// Records a deletion that the caller carries out itself: the same records as irtu_delete_terminal
// makes, plus the fields, but the terminal and its shapes stay in place. Its id is retired on
// return, so the caller must not record further changes to it under that id.
void record_terminal_as_deleted(term_typ* t) {
  if (!t || !ZORUndo_recording_active) return;
  const int kind = t->node();
  // The same kinds that irtu_delete_terminal agrees to delete: pseudo terminals and vias that are
  // not fixed.
  if ((kind != VIA && kind != XYZ) || (kind == VIA && t->fixed())) return;
  // Undone after the terminal is made again, as the marks.
  irtu_SetTermFields(t);
  record_terminal_marks(t, 0);
  if (t->pnet && t->pnet->isPower() && (t->flags2 & term_flags2::kPlaneMask)) record_id(UT_UnPowerTermOnUndo, t);
  // As irtu_remove_term_shapes records them, first shape first.
  for (shape_typ* s = t->shape; s; s = s->next) {
    if (auto* r = undo_reserve<undo_rec_id3>(UT_UnRemoveFirstShapeOfTerm, 16)) {
      r->id = uid(t), r->a = uid(s);
      // A shape without an object kind of its own is recorded as belonging to a terminal.
      r->b = static_cast<uint32_t>(s->objKind() == OBJ_NONE ? int{OBJ_TERM} : s->objKind());
    }
    record_undo_delete_shape(s, s->zoned(), 0);
  }
  record_terminal_deletion(t, 0);
}


// Makes a METAL terminal marked as a wire terminal. It is also the undo of
// UT_UnDeleteWireTerminal, which passes the old id and afterwards sets the name and the edge port
// mark that this function does not take.
term_typ* irtu_CreateWireTerminal(net_typ* net, int32_t x, int32_t y, int zlo, int zhi, bool io_port, uint32_t id) {
  term_typ* t = new_terminal(METAL, x, y, zlo, zhi, 0.0);
  if (!t) return nullptr;
  t->flags2 |= term_flags2::kWireTerm;
  if (io_port) t->flags2 |= term_flags2::kPort;
  else t->flags2 &= ~term_flags2::kPort;
  if (net) net->addTerm(t);
  const uint32_t bound = ptr_to_undo_id(t, id, nullptr);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateWireTerminal, 8)) r->id = bound;
  return t;
}

// The references from other terminals and the marks are recorded before the deletion, so that undo
// restores them when the terminal exists again under its id. With an id that leads to no terminal
// nothing happens, since `t` is then null.
void irtu_DeleteWireTerminal(term_typ* t, uint32_t id) {
  if (!t) return;
  forget_as_nearest(t);
  record_terminal_marks(t, id);
  if (auto* r = undo_reserve<rec_del_wire_term>(UT_UnDeleteWireTerminal, sizeof(rec_del_wire_term))) {
    r->net = uid(t->pnet);
    r->x = t->x, r->y = t->y, r->zlo = t->zlo, r->zhi = t->zhi;
    r->flags = ((t->flags2 & term_flags2::kPort) ? 1u : 0u) | ((t->flags2 & term_flags2::kEdgePort) ? 2u : 0u);
    r->name = t->pname;
    // The id goes last, after the net and the other values have been saved, and before del_term
    // takes the terminal away.
    r->id = retire_undo_id(t, id);
  } else {
    forget_undo_id(id);
  }
  del_term(t, false, true);
}

term_typ* irtu_CreateKeepoutTerminal(net_typ* net, int32_t x, int32_t y, int zlo, int zhi, uint32_t id) {
  term_typ* t = new_terminal(AREA, x, y, zlo, zhi, 0.0);
  if (!t) return nullptr;
  if (net) net->addTerm(t);
  const uint32_t bound = ptr_to_undo_id(t, id, nullptr);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateKeepoutTerminal, 8)) r->id = bound;
  return t;
}

// Makes no record of marks, unlike the other deletions above. The records that clear references to
// the terminal come first, so that they are undone after it has been made again.
void irtu_DeleteKeepoutTerminal(term_typ* t, uint32_t id) {
  if (!t) return;
  forget_as_nearest(t);
  if (auto* r = undo_reserve<rec_del_keepout_term>(UT_UnDeleteKeepoutTerminal, 24)) {
    r->net = uid(t->pnet);
    r->x = t->x, r->y = t->y, r->zlo = t->zlo, r->zhi = t->zhi;
    r->id = retire_undo_id(t, id);
  } else {
    forget_undo_id(id);
  }
  if (t->pnet) {
    del_term(t, false, true);
  } else {
    // A keepout terminal made without a net is on no list: free it alone.
    undo_object_freed(t);
    t->destroy();
  }
}

// Gives the net a fill pin at the origin. The pin is entered in three places, the net's terminal
// list, `fill_pin` and the global count, and irtu_DeleteFillPin must undo all three.
term_typ* irtu_CreateFillPin(net_typ* net, uint32_t id) {
  if (!net) return nullptr;
  term_typ* t = new_terminal(METAL, 0, 0, 0, 0, 0.0);
  if (!t) return nullptr;
  net->addTerm(t);
  net->fill_pin = t;
  ++fill_pin_count;
  const uint32_t bound = ptr_to_undo_id(t, id, nullptr);
  if (auto* r = undo_reserve<rec_fill_pin>(UT_UnCreateFillPin, 16)) r->id = bound, r->net = uid(net);
  return t;
}

// Starts from the net, not from the pin, so it does nothing for a net that has no fill pin.
void irtu_DeleteFillPin(net_typ* net, uint32_t id) {
  if (!net || !net->fill_pin) return;
  term_typ* t = net->fill_pin;
  // Taken off by their own records first, so that undo makes the pin again
  // before it hands the fills back to it.
  if (t->shape) irtu_remove_term_shapes(t, nullptr);
  forget_as_nearest(t);
  if (auto* r = undo_reserve<rec_fill_pin>(UT_UnDeleteFillPin, 16)) {
    r->net = uid(net);
    r->id = retire_undo_id(t, id);
  } else {
    forget_undo_id(id);
  }
  // The net must let go of the pin before del_term removes it, or `fill_pin` would be left
  // pointing at a deleted terminal. The count follows the pointer.
  net->fill_pin = nullptr;
  --fill_pin_count;
  del_term(t, false, true);
}

namespace {
// Out of line, so that what moves a terminal (a recorder, the undo of a
// move) keeps to a few instructions and no saved registers until it meets
// a shape.
[[gnu::noinline]] void move_shapes_with_term(term_typ* t, int32_t dx, int32_t dy, bool draw) {
  for (shape_typ* s = t->shape; s; s = s->next) {
    const bool zoned = s->zoned();
    if (zoned) {
      unzone_shape(s);
      // Undrawn while the shape still has its old coordinates, so that the old picture is the one
      // removed.
      if (draw) undraw_shape_in_mode(s);
    }
    s->move(dx, dy);
    if (zoned) {
      zone_add_shape(s);
      if (draw) draw_shape_in_mode(s);
    }
  }
}
}  // namespace

// Moves the terminal and its shapes without making a record; undoable moves go through
// irtu_MoveTerm.
void move_term_shapes(term_typ* t, int32_t dx, int32_t dy, bool draw) {
  if (!t) return;
  t->x += dx;
  t->y += dy;
  if (t->shape) move_shapes_with_term(t, dx, dy, draw);
}

namespace {
// A terminal moved undoably.  The undo of a move already holds the
// terminal's id: it passes it on, so that the record of the inverse costs no
// second lookup (0: look the id up).
void move_term_undoably(term_typ* t, int32_t dx, int32_t dy, uint32_t id) {
  if (!t) return;
  // Stores the distance, not the old position. A move by (100, -40) is undone as a move by (-100,
  // 40), which records that distance in turn, so redo moves by (100, -40) again. The shapes need
  // no records of their own, as the same move brings them back.
  if (auto* r = undo_reserve<rec_xy>(UT_UnMoveTerm, 16)) r->term = id ? id : uid(t), r->x = dx, r->y = dy;
  move_term_shapes(t, dx, dy, true);
}
}  // namespace

void irtu_MoveTerm(term_typ* t, int32_t dx, int32_t dy) { move_term_undoably(t, dx, dy, 0); }

// Changes the terminal's own position and leaves its shapes where they are; to carry them along,
// irtu_MoveTerm is needed.
void irtu_SetTermXY(term_typ* t, int32_t x, int32_t y) {
  if (!t) return;
  if (auto* r = undo_reserve<rec_xy>(UT_UnSetTermXY, 16)) r->term = uid(t), r->x = t->x, r->y = t->y;
  t->x = x;
  t->y = y;
}

// Puts the terminal at the middle of the box of its first shape that is not a path. When there is
// none, including a terminal without shapes, the position stays and no record is made.
void irtu_TryResetTermXY(term_typ* t) {
  if (!t) return;
  // A polygon's borders are paths; its area pieces are what holds copper.
  const shape_typ* area = t->shape;
  while (area && area->shapeKind() == PATH) area = area->next;
  if (!area) {
    if (trace_output_on) out_printf("## (wn) (irtu_TryResetTermXY) can not find a factor shape\n");
    return;
  }
  // Each bound is halved before the sum, so that large coordinates cannot overflow 32 bits as xlo
  // + xhi could. Adding 1 to the upper bound makes up for the halves lost when both are odd: 11
  // and 21 give 11 + 5 = 16. Bounds of 10 and 21 also give 16, where the exact middle is 15.5.
  irtu_SetTermXY(t, ((area->xhi + 1) >> 1) + (area->xlo >> 1), ((area->yhi + 1) >> 1) + (area->ylo >> 1));
}

// The layers are kept in one byte each, so both arguments must lie within 0 to 255; higher bits
// are cut off.
void irtu_SetTermZBounds(term_typ* t, int zlo, int zhi) {
  if (!t) return;
  if (auto* r = undo_reserve<rec_z>(UT_UnSetTermZBounds, 16)) r->term = uid(t), r->zlo = t->zlo, r->zhi = t->zhi;
  t->zlo = static_cast<uint8_t>(zlo);
  t->zhi = static_cast<uint8_t>(zhi);
}

// Changes the kind alone. Which deletion function and which deletion record fit a terminal depends
// on its kind, so the two must be kept in step by the caller.
void irtu_SetTermNode(term_typ* t, int node) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetTermNode, 16)) r->id = uid(t), r->value = static_cast<uint32_t>(t->node());
  t->setNode(node);
}

void irtu_SetTermOverlapped(term_typ* t, bool flag) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetTermOverlapped, 16))
    r->id = uid(t), r->value = (t->flags2 & kOverlapped) ? 1u : 0u;
  t->flags2 = flag ? (t->flags2 | kOverlapped) : (t->flags2 & ~kOverlapped);
}

// The object is untyped, so undo looks its id up with undo_id_to_ptr and not as a terminal.
// Passing null clears the reference; forget_as_nearest uses it so.
void irtu_SetTermPnear(term_typ* t, void* near_object) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetTermPnear, 16)) r->id = uid(t), r->value = uid(t->near());
  // The slot is asked for with whether there is something to store. A null slot means there is no
  // place to write, and the terminal is left as it is.
  if (void** slot = t->nearSlot(near_object != nullptr)) *slot = near_object;
}

// Sets the net pointer alone, without touching the terminal lists of either net;
// irtu_ChangeTermNet is the full change of net.
void irtu_SetTermPnet(term_typ* t, net_typ* net) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetTermPnet, 16)) r->id = uid(t), r->value = uid(t->pnet);
  t->setNet(net);
}

// Sets one link of a net's terminal list. A terminal linked to itself is reported when trace
// output is on, but the link is still made, and a walk along `pterm` would then not end.
void irtu_SetTermPterm(term_typ* t, term_typ* next) {
  if (!t) return;
  if (next == t && trace_output_on) out_printf("## wn (irtu_SetTermPterm) ptr set to point at itself!!!\n");
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetTermPterm, 16)) r->id = uid(t), r->value = uid(t->pterm);
  t->pterm = next;
}

// Moves a terminal from one net's list to another's. Both nets must exist and differ, so a
// terminal without a net is left alone. Undo calls this same function with the old net, which
// records the way back.
void irtu_ChangeTermNet(term_typ* t, net_typ* net) {
  if (!t || !net || !t->pnet || t->pnet == net) return;
  irtu_StartChangeTermNet(t);
  // The old net's id is taken here because addTerm below puts the terminal on the new net.
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnChangeTermNet, 24)) r->id = uid(t), r->a = uid(t->pnet);
  find_term_in_net(t, t->pnet);
  net->addTerm(t);
  // The selection follows the net that is joined. This record does not hold the old state, so undo
  // derives it from the old net's flag in the same way.
  t->setSelectedFlag((net->flags & net_flags::kSelected) != 0);
  irtu_FinishChangeTermNet(t);
}

// The record holds the id of the old name string, with 0 for no name. The new name is interned, so
// the terminal does not keep the caller's buffer.
void irtu_SetTermName(term_typ* t, const char* name) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetTermName, 16)) r->id = uid(t), r->value = t->pname ? uid(t->pname) : 0;
  t->pname = name ? memInternName(name) : nullptr;
}

// Records the present fields and changes nothing, in spite of its name. Call it before changing
// the fields directly, or use irtu_SetTermFieldsTo, which does both.
void irtu_SetTermFields(term_typ* t) {
  if (!t) return;
  if (auto* r = undo_reserve<rec_fields>(UT_UnSetTermFields, 40)) {
    const term_fields f = term_fields_of(t);
    r->term = uid(t);
    r->pads = uid(f.padstack);
    r->real = uid(f.real);
    r->rotation = f.rotation;
    r->ttype = f.ttype, r->plc_info = f.plc_info;
    r->pin_type = f.pin_type, r->contact = f.contact, r->flags = f.flags;
    r->testpoint_type = f.testpoint_type;
  }
}

// Records the old fields and then writes the whole set, so a caller who wants to change one field
// should start from term_fields_of. It is also the undo of UT_UnSetTermFields, and its call of
// irtu_SetTermFields supplies the record for redo.
void irtu_SetTermFieldsTo(term_typ* t, const term_fields& f) {
  if (!t) return;
  irtu_SetTermFields(t);
  t->p_pads = f.padstack;
  t->setReal(f.real);
  t->plc_info = f.plc_info;
  t->ttype = f.ttype;
  t->pin_type = f.pin_type;
  t->setRotation(f.rotation);
  t->contact = f.contact;
  t->testpoint_type = f.testpoint_type;
  // A terminal that is no test point must not keep the mark for the back side. This runs after
  // `contact` has been copied, which could otherwise bring the mark back.
  if (!(f.flags & 8u)) t->contact &= static_cast<uint8_t>(~term_contact::kTestpointBack);
  auto bit = [](uint32_t& word, uint32_t mask, bool on) { word = on ? (word | mask) : (word & ~mask); };
  bit(t->kind_word, term_kind::kSelectable, f.flags & 1u);
  bit(t->flags2, term_flags2::kDiode, f.flags & 2u);
  bit(t->flags2, term_flags2::kWelltie, f.flags & 4u);
  bit(t->flags2, term_flags2::kTestpoint, f.flags & 8u);
  bit(t->kind_word, term_kind::kViaArray, f.flags & 16u);
}

// Sets kind, flag byte, rotation and layers in one step under a single record. The old rotation is
// cut to a whole number, so 22.5 is recorded as 22; a caller who needs the fraction back must
// record the fields as well, as irtu_convert_via does.
void irtu_ConvertViaFields(term_typ* t, int node, uint8_t flag_byte, int rotation, int zlo, int zhi) {
  if (!t) return;
  if (auto* r = undo_reserve<rec_convert>(UT_UnConvertViaFields, 16)) {
    r->term = uid(t);
    r->rotation = static_cast<int32_t>(t->rotation());
    r->node = static_cast<uint8_t>(t->node());
    r->flag_byte = static_cast<uint8_t>(t->flag_byte);
    r->zlo = t->zlo, r->zhi = t->zhi;
  }
  t->setNode(node);
  t->flag_byte = flag_byte;
  t->setRotation(rotation);
  t->zlo = static_cast<uint8_t>(zlo);
  t->zhi = static_cast<uint8_t>(zhi);
}

// Turns a via into a pseudo terminal on one layer, with a new shape in place of the old ones. The
// fields are recorded first and so restored last: undo of the conversion puts back a whole
// rotation such as 22, and the fields record then sets the exact 22.5.
void irtu_convert_via(term_typ* t, int layer) {
  if (!t) return;
  irtu_SetTermFields(t);
  irtu_remove_term_shapes(t, nullptr);
  irtu_ConvertViaFields(t, XYZ, static_cast<uint8_t>(t->flag_byte & ~4u), 0, layer, layer);
  shape_typ* s = create_xyz_term_shape(t);
  // The chain is emptied so that irtu_InsertShpAsFirstOfTerm is what links the new shape, under
  // its own record. That record follows the one for the shape's creation, so undo unlinks the
  // shape before it deletes it.
  t->shape = nullptr;
  zone_add_shape(s);
  record_create_shape(s, true, 0);
  irtu_InsertShpAsFirstOfTerm(t, s);
}

// Drawing is recorded like a change to the data: undoing this record undraws the terminal through
// irtu_UndrawTerminal, whose own record makes redo draw it again.
void irtu_DrawTerminal(term_typ* t) {
  record_id(UT_UnDrawTerminal, t);
  draw_term_shapes(t, true);
}
void irtu_UndrawTerminal(term_typ* t) {
  record_id(UT_UnUndrawTerminal, t);
  draw_term_shapes(t, false);
}
// Draws nothing now: the terminal is drawn when this record is undone. It forms a pair with
// irtu_DrawTermOnRedo, which draws at once and again on redo but not on undo. Each one's undo
// operation calls the other, so the choice of direction holds through repeated undo and redo.
void irtu_DrawTermOnUndo(term_typ* t) { record_id(UT_UnDrawTermOnUndo, t); }
void irtu_DrawTermOnRedo(term_typ* t) {
  record_id(UT_UnDrawTermOnRedo, t);
  draw_term_shapes(t, true);
}
// Just leaves a record, whose undo operation leaves a UT_UnPowerTermOnUndo record in turn. The
// plane bits are worked out again when that second record is undone.
void irtu_PowerTermOnRedo(term_typ* t) { record_id(UT_UnPowerTermOnRedo, t); }

// A terminal already selected gets no record; otherwise undo would unselect one that was selected
// before the command. Nothing is redrawn here, as `update` is merely stored for the undo
// operation.
void irtu_SelectTerm(term_typ* t, bool update) {
  if (!t || t->isSelected()) return;
  if (auto* r = undo_reserve<rec_update>(UT_UnSelectTerm, 16)) r->term = uid(t), r->update = update;
  t->setSelectedFlag(true);
}
void irtu_UnselectTerm(term_typ* t, bool update) {
  if (!t || !t->isSelected()) return;
  if (auto* r = undo_reserve<rec_update>(UT_UnUnselectTerm, 16)) r->term = uid(t), r->update = update;
  t->setSelectedFlag(false);
}

// Records the present partner and leaves the change to the caller, so it must be called before the
// partner is replaced.
void record_set_short_term(term_typ* t) {
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetShortTerm, 16)) r->id = uid(t), r->value = uid(t ? t->shortPartner() : nullptr);
}

// Ties each record type to its size, its printer and its undo operation. The size must match the
// one the recorder reserves, because the walk over the stack steps by the registered size. Most
// undo operations call the recording function for the opposite change, and the record made by that
// call is what redo uses.
void register_term_undo_types() {
  register_via_site_undo_types();
  KV_UNDO_REGISTER(UT_UnCreateWireTerminal, 8, undo_rec_id, print_pterm, [](void* r) {
    // The id is passed along with the terminal so that the deletion retires this very id and a
    // redo can make the terminal under it again.
    const uint32_t id = static_cast<undo_rec_id*>(r)->id;
    irtu_DeleteWireTerminal(undo_object<term_typ>(id), id);
  });
  KV_UNDO_REGISTER(UT_UnDeleteWireTerminal, sizeof(rec_del_wire_term), rec_del_wire_term,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_wire_term*>(r);
                     out_fprintf(f, "oldterm_id=%d,pnet_id=%d,x=%d,y=%d,zlo=%d,zhi=%d, %sIO_port\n", x->id, x->net, x->x,
                                 x->y, x->zlo, x->zhi, (x->flags & 1u) ? "" : "not ");
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_wire_term*>(r);
                     term_typ* t = irtu_CreateWireTerminal(undo_object<net_typ>(x->net), x->x, x->y, x->zlo, x->zhi,
                                                           (x->flags & 1u) != 0, x->id);
                     if (!t) return;
                     // The name and the edge port mark are set without records of their own:
                     // undoing the creation runs irtu_DeleteWireTerminal, which saves both again.
                     t->pname = x->name;
                     if (x->flags & 2u) t->flags2 |= term_flags2::kEdgePort;
                   });
  KV_UNDO_REGISTER(UT_UnCreateKeepoutTerminal, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_term_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     irtu_DeleteKeepoutTerminal(undo_object<term_typ>(id), id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteKeepoutTerminal, 24, rec_del_keepout_term,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_keepout_term*>(r);
                     out_fprintf(f, "_old_term_id=%d,_net_id=%d,_x=%d,_y=%d,_zlo=%d,_zhi=%d\n", x->id, x->net, x->x, x->y,
                                 x->zlo, x->zhi);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_keepout_term*>(r);
                     irtu_CreateKeepoutTerminal(undo_object<net_typ>(x->net), x->x, x->y, x->zlo, x->zhi, x->id);
                   });
  auto print_fill = [](FILE* f, const void* r) {
    auto* x = static_cast<const rec_fill_pin*>(r);
    net_typ* n = undo_object<net_typ>(x->net);
    out_fprintf(f, "net=%s, pterm_id=%d\n", n && n->name ? n->name : "", x->id);
  };
  // A static variable, because the two functions below are passed as plain function pointers and
  // so cannot capture the local `print_fill`; a static needs no capture.
  static undo_print_fn fill_printer = print_fill;
  register_undo_record_type(UT_UnCreateFillPin, [](undo_record_type* t) {
    define_undo_record_type(t, undo_size_for(16, sizeof(rec_fill_pin)), fill_printer, [](void* r) {
      auto* x = static_cast<rec_fill_pin*>(r);
      net_typ* n = undo_object<net_typ>(x->net);
      // The net may have no fill pin or a different one by now, so the pin is deleted only if its
      // id is the recorded one. Otherwise the id is dropped and the net stays as it is.
      if (n && n->fill_pin && ptr_to_undo_id(n->fill_pin) == x->id) irtu_DeleteFillPin(n, x->id);
      else forget_undo_id(x->id);
    });
  });
  register_undo_record_type(UT_UnDeleteFillPin, [](undo_record_type* t) {
    define_undo_record_type(t, undo_size_for(16, sizeof(rec_fill_pin)), fill_printer, [](void* r) {
      auto* x = static_cast<rec_fill_pin*>(r);
      irtu_CreateFillPin(undo_object<net_typ>(x->net), x->id);
    });
  });
  KV_UNDO_REGISTER(UT_UnCreateTerm, 8, undo_rec_id, print_pterm, [](void* r) {
    const uint32_t id = static_cast<undo_rec_id*>(r)->id;
    // If the id leads to no terminal, irtu_delete_terminal returns at once and records nothing.
    irtu_delete_terminal(undo_object<term_typ>(id), id);
  });
  KV_UNDO_REGISTER(UT_UnDeletePseudoTerm, 24, rec_del_pseudo,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_pseudo*>(r);
                     out_fprintf(f, "oldterm_id=%d, net_id=%d, x=%d, y=%d, z=%d\n", x->id, x->net, x->x, x->y, x->layer);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_pseudo*>(r);
                     term_typ* t = new_pseudo_term(x->x, x->y, x->layer, undo_object<net_typ>(x->net), x->id);
                     // The loose end of a wire read with the design is fixed: made again
                     // plain, its wire would count as a connection to route.
                     if (t && x->fixed) t->setFixedFlag(true);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteVia, 40, rec_del_via,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_via*>(r);
                     out_fprintf(f,
                                 "oldterm_id=%d,x=%d,y=%d,zlo=%d,zhi=%d,p_pads_id=%d,p_real_id=%d,ttype=0x%04x,pin_type=0x%02x,"
                                 "selectable=%d\n",
                                 x->id, x->x, x->y, x->zlo, x->zhi, x->pads, x->real, x->ttype, x->pin_type, x->flags & 1);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_via*>(r);
                     // The padstack and the other terminal are found again by id. A null `real` is
                     // skipped by irtu_create_terminal, so that link is then simply not set.
                     irtu_create_terminal(undo_object<net_typ>(x->net), x->x, x->y, x->zlo, x->zhi,
                                          undo_object<padstack_typ>(x->pads), undo_object<term_typ>(x->real), x->ttype,
                                          x->pin_type, x->flags & 1, x->id);
                   });
  // The four drawing types form two pairs, and the undo operation of each type makes a record of
  // its partner: draw with undraw, draw on undo with draw on redo.
  KV_UNDO_REGISTER(UT_UnDrawTerminal, 8, undo_rec_id, print_pterm, [](void* r) { irtu_UndrawTerminal(term_of(r)); });
  KV_UNDO_REGISTER(UT_UnUndrawTerminal, 8, undo_rec_id, print_pterm, [](void* r) { irtu_DrawTerminal(term_of(r)); });
  KV_UNDO_REGISTER(UT_UnDrawTermOnUndo, 8, undo_rec_id, print_pterm, [](void* r) { irtu_DrawTermOnRedo(term_of(r)); });
  KV_UNDO_REGISTER(UT_UnDrawTermOnRedo, 8, undo_rec_id, print_pterm, [](void* r) { irtu_DrawTermOnUndo(term_of(r)); });
  KV_UNDO_REGISTER(UT_UnPowerTermOnUndo, 8, undo_rec_id, print_pterm, [](void* r) {
    term_typ* t = term_of(r);
    // The record for the other direction is made first, even if the terminal was not found; the
    // plane bits are worked out only for a terminal that exists.
    irtu_PowerTermOnRedo(t);
    if (t) update_term_plane_bits(t);
  });
  KV_UNDO_REGISTER(UT_UnPowerTermOnRedo, 8, undo_rec_id, print_pterm,
                   [](void* r) { record_id(UT_UnPowerTermOnUndo, term_of(r)); });
  KV_UNDO_REGISTER(UT_UnMoveTerm, 16, rec_xy,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_xy*>(r);
                     out_fprintf(f, "pterm_id=%d, dx=%d, dy=%d\n", x->term, x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_xy*>(r);
                     // Both distances are negated, and the recorded id is handed on to save
                     // looking it up from the pointer.
                     move_term_undoably(undo_object<term_typ>(x->term), -x->x, -x->y, x->term);
                   });
  KV_UNDO_REGISTER(UT_UnSetTermXY, 16, rec_xy,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_xy*>(r);
                     out_fprintf(f, "pterm_id=%d, x=%d, y=%d\n", x->term, x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_xy*>(r);
                     irtu_SetTermXY(undo_object<term_typ>(x->term), x->x, x->y);
                   });
  KV_UNDO_REGISTER(UT_UnSetTermZBounds, 16, rec_z,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_z*>(r);
                     out_fprintf(f, "pterm_id=%d, zlo=%d, zhi=%d\n", x->term, x->zlo, x->zhi);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_z*>(r);
                     irtu_SetTermZBounds(undo_object<term_typ>(x->term), x->zlo, x->zhi);
                   });
  KV_UNDO_REGISTER(UT_UnSetTermNode, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pterm_id=%d, node=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetTermNode(undo_object<term_typ>(x->id), static_cast<int>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnSetTermOverlapped, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pterm_id=%d, oldOverlapped=%s\n", x->id, tf(x->value));
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetTermOverlapped(undo_object<term_typ>(x->id), x->value != 0);
                   });
  KV_UNDO_REGISTER(UT_UnSetTermPnear, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pterm_id=%d, pnear_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     // The near object can be of more than one type, so its id is resolved to an
                     // untyped pointer.
                     irtu_SetTermPnear(undo_object<term_typ>(x->id), undo_id_to_ptr(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnSetTermPnet, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pterm_id=%d, pnet_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetTermPnet(undo_object<term_typ>(x->id), undo_object<net_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnSetTermPterm, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "termId=%d, nextTermId=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetTermPterm(undo_object<term_typ>(x->id), undo_object<term_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnChangeTermNet, 24, undo_rec_id3,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id3*>(r);
                     out_fprintf(f, "idTerm=%d, idOldNet=%d\n", x->id, x->a);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id3*>(r);
                     irtu_ChangeTermNet(undo_object<term_typ>(x->id), undo_object<net_typ>(x->a));
                   });
  KV_UNDO_REGISTER(UT_UnSetTermName, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     const char* name = static_cast<const char*>(undo_id_to_ptr(x->value));
                     out_fprintf(f, "_term_id=%d, _name_id=%d (%s)\n", x->id, x->value, name ? name : "");
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetTermName(undo_object<term_typ>(x->id), static_cast<const char*>(undo_id_to_ptr(x->value)));
                   });
  KV_UNDO_REGISTER(UT_UnSetShortTerm, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "term_id=%d, p_short_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     set_short_term(undo_object<term_typ>(x->id), undo_object<term_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnSetTermFields, 40, rec_fields,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_fields*>(r);
                     const double whole = std::round(x->rotation);
                     // A rotation within a millionth of a whole number is printed without
                     // decimals: 90.0000001 appears as 90, and 22.5 as 22.50. This affects the
                     // dump alone; the record keeps the full value.
                     if (std::fabs(x->rotation - whole) <= 0.000001)
                       out_fprintf(f,
                                   "pterm_id=%d, p_pads_id=%d, p_real_id=%d, ttype=%d, plc_info=0x%04x, rotate=%d, pin_type=0x%x, "
                                   "contact=0x%x, selectable=%d, diode=%d welltie=%d testpoint=%d viaarray=%d\n",
                                   x->term, x->pads, x->real, x->ttype, x->plc_info, static_cast<int>(whole), x->pin_type,
                                   x->contact, x->flags & 1, (x->flags >> 1) & 1, (x->flags >> 2) & 1, (x->flags >> 3) & 1,
                                   (x->flags >> 4) & 1);
                     else
                       out_fprintf(f,
                                   "pterm_id=%d, p_pads_id=%d, p_real_id=%d, ttype=%d, plc_info=0x%04x, rotate=%.2f, pin_type=0x%x, "
                                   "contact=0x%x, selectable=%d, diode=%d welltie=%d testpoint=%d viaarray=%d\n",
                                   x->term, x->pads, x->real, x->ttype, x->plc_info, x->rotation, x->pin_type, x->contact,
                                   x->flags & 1, (x->flags >> 1) & 1, (x->flags >> 2) & 1, (x->flags >> 3) & 1,
                                   (x->flags >> 4) & 1);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_fields*>(r);
                     // The ids are turned back into pointers here, so irtu_SetTermFieldsTo can be
                     // shared by undo and by ordinary callers.
                     term_fields f;
                     f.padstack = undo_object<padstack_typ>(x->pads);
                     f.real = undo_object<term_typ>(x->real);
                     f.rotation = x->rotation;
                     f.ttype = x->ttype, f.plc_info = x->plc_info;
                     f.pin_type = x->pin_type, f.contact = x->contact, f.flags = x->flags;
                     f.testpoint_type = x->testpoint_type;
                     irtu_SetTermFieldsTo(undo_object<term_typ>(x->term), f);
                   });
  KV_UNDO_REGISTER(UT_UnConvertViaFields, 16, rec_convert,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_convert*>(r);
                     out_fprintf(f, "pterm_id=%d, zlo=%d, zhi=%d, rotate=%d, node=%d, select=%d\n", x->term, x->zlo, x->zhi,
                                 x->rotation, x->node, x->flag_byte);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_convert*>(r);
                     irtu_ConvertViaFields(undo_object<term_typ>(x->term), x->node, x->flag_byte, x->rotation, x->zlo, x->zhi);
                   });
  KV_UNDO_REGISTER(UT_UnSelectTerm, 16, rec_update,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_update*>(r);
                     out_fprintf(f, "term_id=%d, update=%s\n", x->term, x->update ? "yes" : "no");
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_update*>(r);
                     term_typ* t = undo_object<term_typ>(x->term);
                     irtu_UnselectTerm(t, x->update != 0);
                     // The redraw follows the change of the flag, so that the terminal appears in
                     // its new state, and is left out if the command had asked for no update.
                     if (t && x->update) redraw_terminal(t);
                   });
  KV_UNDO_REGISTER(UT_UnUnselectTerm, 16, rec_update,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_update*>(r);
                     out_fprintf(f, "term_id=%d, update=%s\n", x->term, x->update ? "yes" : "no");
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_update*>(r);
                     term_typ* t = undo_object<term_typ>(x->term);
                     irtu_SelectTerm(t, x->update != 0);
                     if (t && x->update) redraw_terminal(t);
                   });
}
