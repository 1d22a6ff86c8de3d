// Record types of wires (creation, deletion, fields, nets, layers, error
// marks, guides, shields, selection) and of component selection.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/links.h"
#include "database/net.h"
#include "database/placement/place_groups.h"
#include "database/routing/wire_end_index.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "database/routing/net_wiring.h"
#include "database/interactive/irt_state.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"
#include "undo/undo_records.h"

namespace {

// The setters further down use these two bits as guards: a call that would not change the bit
// returns before a record is written, so undoing one record flips the bit exactly once.
constexpr uint16_t kLengthError = 1u << 10;  // of the attribute word
constexpr uint8_t kErcError = 1u << 3;       // of the marks byte

// Four words of 4 bytes make the 16 that irtu_CreateWire reserves and that
// register_wire_undo_types names for this code. A field added here has to change both numbers. The
// wire and its template are held by undo id, not by address, because the wire may be freed and
// made again while the record lives.
struct rec_create_wire {
  uint32_t type;
  uint32_t wire;
  uint32_t tmpl;
  uint32_t flags;
};
// Seven words, 28 bytes, reserved and registered under that size. It holds what create_wire_on_net
// needs to make the wire again; the wire's shapes, shield links and further words travel in
// records of their own.
struct rec_delete_wire {
  uint32_t type;
  uint32_t wire;
  uint32_t tmpl;
  uint32_t from;
  uint32_t to;
  // A wire of shield kind 1 that is fixed and deleted with links maintained gives 1 | 4 | 8 = 13.
  // The undo handler takes it apart with the masks 3, 4 and 8.
  uint32_t flags;  // bits 0-1 shield kind, 2 fixed, 3 maintain links
  uint32_t net;    // the net, for a wire not joined to terminals
};
struct rec_wire_layer {
  uint32_t type;
  uint32_t wire;
  uint8_t layer;
  // Fills the word after the one-byte layer, so that width starts at byte 12 and the record is 16
  // bytes long.
  uint8_t pad[3];
  int32_t width;
};

// The reserved record is tested for null before it is filled. Without one the id is not stored,
// and the caller still goes on to make its change.
void record_wire(int code, const wire_typ* w) {
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = uid(w);
}
// The comma expression keeps both stores under the null test; split into two statements without
// braces, the second would run on a null record.
void record_wire_value(int code, const wire_typ* w, uint32_t value) {
  if (auto* r = undo_reserve<undo_rec_id2>(code, 16)) r->id = uid(w), r->value = value;
}
// Called on undo_rec_id, undo_rec_id2 and undo_rec_id3 records alike, so it counts on the id lying
// at the same offset in the three. The records with a struct of their own in this file call the
// field wire and look it up themselves.
wire_typ* wire_of(const void* r) { return undo_object<wire_typ>(static_cast<const undo_rec_id*>(r)->id); }
void print_pwire(FILE* f, const void* r) { out_fprintf(f, "pwire_id=%d\n", static_cast<const undo_rec_id*>(r)->id); }

// Adds one direction of the link; callers make both. A partner already in the list is left alone,
// so linking twice does not leave two cells, and a new cell goes in at the head.
void link_shield(wire_typ* a, wire_typ* b) {
  for (link_typ* l = a->shield_list; l; l = l->next)
    if (l->item == b) return;
  link_typ* cell = new_link_to(b);
  cell->next = a->shield_list;
  a->shield_list = cell;
}
// Removes the first cell that names b and frees it. The walk holds the address of the link rather
// than the cell, so the head needs no case of its own. Passing null for b removes a cell whose
// item is null, which irtu_detach_shields_from_wire uses. Returns false when no cell matches.
bool unlink_shield(wire_typ* a, wire_typ* b) {
  for (link_typ** p = &a->shield_list; *p; p = &(*p)->next) {
    if ((*p)->item != b) continue;
    link_typ* cell = *p;
    *p = cell->next;
    free_link(cell);
    return true;
  }
  return false;
}

}  // namespace

bool wire_bridged(const wire_typ* w) { return w && (w->kind & wire_flags::kBridged) != 0; }

// Records a wire that already exists. The id is 0 for a wire just made, or its old id when the
// undo of a deletion makes it again, so that older records naming that id find the new object. The
// id is bound before the record is asked for, so the binding happens even when no record is given.
void irtu_CreateWire(wire_typ* w, wire_typ* tmpl, bool maintain, uint32_t id) {
  if (!w) return;
  const uint32_t bound = ptr_to_undo_id(w, id, nullptr);
  if (auto* r = undo_reserve<rec_create_wire>(UT_UnCreateWire, 16)) r->wire = bound, r->tmpl = uid(tmpl), r->flags = maintain;
}

namespace {

// A wire on the net; a wire read from a wiring file is joined to no
// terminal, so its net is named apart from its ends.
wire_typ* create_wire_on_net(term_typ* from, term_typ* to, net_typ* net, wire_typ* tmpl, int shield_kind,
                             bool maintain, bool record_maintain, uint32_t id) {
  wire_typ* w = add_wire(from, to, tmpl ? tmpl->width : 0, tmpl ? tmpl->layer : 0, net, nullptr, tmpl, maintain);
  if (!w) return nullptr;
  // The wire starts without these three bits and without a join type, whatever it was given when
  // it was added with the template. A caller that wants protection back sets it afterwards, as the
  // undo of a deletion does.
  w->attributes &= static_cast<uint16_t>(~(wire_attr::kRoute | wire_attr::kFix | wire_attr::kConnectionLock));
  w->setJoinType(JOIN_NONE);
  // A shield kind of -1 means take the template's, or NoShield when there is no template. Any
  // other value is used as it is; the undo of a deletion passes the 0 to 3 it saved, so there the
  // template's kind is not consulted.
  w->setShieldKind(shield_kind == -1 ? (tmpl ? tmpl->shieldKind() : NoShield) : shield_kind);
  irtu_CreateWire(w, tmpl, record_maintain, id);
  return w;
}

}  // namespace

wire_typ* irtu_full_create_wire(term_typ* from, term_typ* to, wire_typ* tmpl, int shield_kind, bool maintain,
                                bool record_maintain, uint32_t id) {
  // The net comes from the start terminal alone. With a null start the wire is made with a null
  // net, even if the end terminal has one; code that must name the net separately calls
  // create_wire_on_net itself.
  return create_wire_on_net(from, to, from ? from->pnet : nullptr, tmpl, shield_kind, maintain, record_maintain, id);
}

wire_typ* irtu_create_wire(term_typ* from, term_typ* to, wire_typ* tmpl, bool maintain, uint32_t id) {
  return irtu_full_create_wire(from, to, tmpl, -1, maintain, maintain, id);
}

// Cuts the wire in two at a terminal: the old wire keeps its start and now ends there, and a new
// piece runs from there to the old end. The new piece is returned, or null when there is no wire,
// no shape to place the cut by, or the terminal or the piece can't be made.
wire_typ* irt_split_wire_at_shape(shape_typ* shape, shape_typ* rest, wire_typ* wire, term_typ* term) {
  if (!wire || (!shape && !rest)) return nullptr;
  if (!term) {
    const shape_typ* at = shape ? shape : rest;
    // The cut lies at the end of shape or, without one, at the start of rest. The fields xsize and
    // ysize hold the end point, not an extent: a shape from (0,0) to (100,0) puts the terminal at
    // (100,0).
    const int32_t x = shape ? shape->xsize : rest->xpt, y = shape ? shape->ysize : rest->ypt;
    term = create_pseudo_term(x, y, at->zlo, wire->net(), false);
    if (!term) return nullptr;
  }
  // The piece has to be made while the wire still has its old end, since it takes termTo() as its
  // own. Were the next step done first, the piece would start and end at the cut. The old wire
  // serves as template, giving its width, layer and shield kind.
  wire_typ* piece = irtu_create_wire(term, wire->termTo(), wire, true, 0);
  if (!piece) return nullptr;
  irtu_WireSetTermto(wire, term, true, true);
  if (rest) irtu_set_wire_first_shape(piece, rest);
  // The piece is shielded as the wire was: a loop's inner wires run inside
  // it too, and an inner wire's piece lies inside the same loops.
  std::vector<wire_typ*> partners;
  for (link_typ* l = wire->shield_list; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) partners.push_back(w);
  for (wire_typ* w : partners) {
    // The inner wire goes first in irtu_AttachShield, so the partner's kind decides the order of
    // the arguments. When neither the partner nor the wire is an InnerWire, the piece gets no link
    // to that partner.
    if (w->shieldKind() == InnerWire) irtu_AttachShield(w, piece);
    else if (wire->shieldKind() == InnerWire) irtu_AttachShield(piece, w);
  }
  return piece;
}

// Takes the head of the list anew on each pass, because the detach removes and frees that very
// cell; holding on to the cell or its next pointer would be wrong. The loop ends when the list is
// empty.
void irtu_detach_shields_from_wire(wire_typ* w) {
  while (w && w->shield_list) {
    auto* other = static_cast<wire_typ*>(w->shield_list->item);
    if (!other) {
      // A cell without a partner has nothing to join again on undo, so it is dropped without a
      // record.
      unlink_shield(w, nullptr);
      continue;
    }
    // The record names the inner wire first and its partner second, and undo attaches them in that
    // order, so the arguments are swapped when this wire is not the inner one.
    if (w->shieldKind() == InnerWire) irtu_DetachShield(w, other);
    else irtu_DetachShield(other, w);
  }
}

namespace {

// The record that makes the wire again under its id (its shapes have their
// own records).
void record_wire_deletion(wire_typ* w, wire_typ* tmpl, bool record_maintain, uint32_t id) {
  // Must run while the wire still has its net, ends and marks, as it reads them from the live
  // object. The id is settled on both paths: retired from the wire when a record was written,
  // forgotten when there is none to name it.
  if (auto* r = undo_reserve<rec_delete_wire>(UT_UnDeleteWire, 28)) {
    r->net = uid(w->net());
    r->tmpl = uid(tmpl);
    r->from = uid(w->from);
    r->to = uid(w->to);
    r->flags = static_cast<uint32_t>(w->shieldKind()) | (w->fixed() ? 4u : 0u) | (record_maintain ? 8u : 0u);
    r->wire = retire_undo_id(w, id);
  } else {
    forget_undo_id(id);
  }
}

}  // namespace

namespace {

// The words a wire carries beyond its shapes and ends: its kind, its
// protection, and the marks the router leaves on it (tie-downs and jogs of
// its path, trouble and global-route marks of its attempts, dangling and
// shrunk ends), which the passes read again on the wire undo gives back.
void save_wire_words(wire_typ* w) {
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  irtu_SaveWireProtection(w);
  irtu_SaveObjectWord(w, &w->path_marks, sizeof w->path_marks);
  irtu_SaveObjectWord(w, &w->route_marks, sizeof w->route_marks);
  irtu_SaveObjectWord(w, &w->end_marks, sizeof w->end_marks);
}

// The nets whose wiring is recorded: every net, or only the one given.
template <typename Visit>
void for_each_recorded_net(net_typ* only, Visit visit) {
  if (only) visit(only);
  else
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) visit(n);
}

// Each link between a shielded wire and one of its shield wires, once, of
// the wires of the recorded nets.
template <typename Visit>
void for_each_shield_link(net_typ* only, Visit visit) {
  for_each_recorded_net(only, [&](net_typ* n) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      for (const link_typ* l = w->shield_list; l; l = l->next) {
        auto* other = static_cast<wire_typ*>(l->item);
        if (!other || other->state() == WIRE_DELETED) continue;
        // A link is held by both wires: it is taken from the shielded side,
        // or from the lower id when neither side is the shielded wire.  A
        // shield wire lies on a net of its own, which one net's record
        // does not visit: the link is taken from the side that is there.
        const bool inner = w->shieldKind() == InnerWire;
        const bool other_visited = !only || other->net() == only;
        // A link on which neither wire is an InnerWire, between ids 5 and 9, is met twice when
        // both nets are visited: at 5 the test 5 < 9 takes it, at 9 the test 9 < 5 passes it over.
        // Visit then gets the other wire, 9, as its first argument and 5 as its second.
        if (inner || !other_visited || (other->shieldKind() != InnerWire && uid(w) < uid(other)))
          visit(inner ? w : other, inner ? other : w);
      }
    }
  });
}

// Undone, the record joins the two wires again; done again, it parts them.
void record_shield_link(int code, wire_typ* inner, wire_typ* loop) {
  // Writes the record alone and leaves the shield lists as they are. The code decides the
  // direction: UT_UnDetachShield joins the wires when undone, UT_UnAttachShield parts them.
  if (auto* r = undo_reserve<undo_rec_id2>(code, 16)) r->id = uid(inner), r->value = uid(loop);
}

// A copy of the chain in its order; with a list, each copy joins it and
// belongs to the wire, else the copies are held apart from every net.
gpath_typ* copy_gpath_chain_for(const gpath_typ* chain, gpath_typ** list, wire_typ* owner) {
  // Appends at the tail to keep the order of the source. An empty chain gives null.
  gpath_typ* head = nullptr;
  gpath_typ* tail = nullptr;
  for (const gpath_typ* g = chain; g; g = g->nextGPath()) {
    gpath_typ* c = new_gpath_in_list(g, list);
    // A copy held apart must not lead into a net's list, and the chain link is cleared next so
    // that the copied chain ends at its last copy instead of running on into another chain.
    if (!list) c->list_next = nullptr;
    c->setNext(nullptr);
    c->setOwner(owner, g->objKind());
    if (tail) tail->setNext(c);
    else head = c;
    tail = c;
  }
  return head;
}

// The global paths of some wires.  Undo makes a deleted wire again without
// the corridor the global router gave its connection, and the passes took
// up or split the old chains meanwhile: the snapshot holds copies and gives
// each wire copies of its own again.  What a wire held before stays on its
// net's list for the next purge of orphans (other wires may share it).
class wire_gpath_snapshot : public state_snapshot {
 public:
  // Pins the id of each wire it finds, so that the id can still be named after the wire is deleted
  // and made again. An id without a wire is skipped. A wire that has no path is kept with an empty
  // chain, and restoring it takes away whatever path it has by then.
  explicit wire_gpath_snapshot(const std::vector<uint32_t>& wires) {
    for (uint32_t id : wires) {
      if (const auto* w = undo_object<wire_typ>(id))
        saved_.push_back({pin_undo_id(w), copy_gpath_chain_for(w->gpaths, nullptr, nullptr)});
    }
  }
  // Gives back what the constructor took: one pin and one copied chain for each entry. The next
  // pointer is read before the path is deleted.
  ~wire_gpath_snapshot() override {
    for (const saved_chain& c : saved_) {
      unpin_undo_id(c.wire);
      for (gpath_typ* g = c.chain; g;) {
        gpath_typ* next = g->nextGPath();
        delete_gpath(g);
        g = next;
      }
    }
  }
  // Builds the opposite snapshot from the same wires as they stand now. The object is made with
  // new and handed to the caller. Wires whose id finds no object at this moment are left out of
  // it.
  state_snapshot* capture_live() const override {
    std::vector<uint32_t> wires;
    for (const saved_chain& c : saved_) wires.push_back(c.wire);
    return new wire_gpath_snapshot(wires);
  }
  // Gives the wire fresh copies and keeps its own, so the same snapshot can be restored more than
  // once. The copies join the gpath_list of the net the wire is on now; a wire without a net gets
  // copies that are on no list.
  void restore() const override {
    for (const saved_chain& c : saved_) {
      auto* w = undo_object<wire_typ>(c.wire);
      if (!w) continue;
      net_typ* net = w->net();
      w->gpaths = copy_gpath_chain_for(c.chain, net ? &net->gpath_list : nullptr, w);
    }
  }
  const char* describe() const override { return "wire global paths"; }

 private:
  struct saved_chain {
    uint32_t wire;
    gpath_typ* chain;
  };
  std::vector<saved_chain> saved_;
};

// The live wires of the recorded nets that follow a global path.
void record_wire_gpaths(net_typ* only) {
  // Ids are gathered first and a snapshot is made only if there are some, so nets without global
  // paths leave no empty record behind.
  std::vector<uint32_t> wires;
  for_each_recorded_net(only, [&](net_typ* n) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->gpaths) wires.push_back(uid(w));
  });
  if (!wires.empty()) record_state_snapshot(new wire_gpath_snapshot(wires));
}

}  // namespace

void record_wire_words(wire_typ* w) {
  if (w && ZORUndo_recording_active) save_wire_words(w);
}

void record_wire_as_deleted(wire_typ* w) {
  // Writes the records that a real deletion would leave, without touching the wire, its shapes or
  // its terminals; removing them is up to the caller. The order of the records matters, since undo
  // runs through them backwards.
  if (!w || !ZORUndo_recording_active) return;
  // Its words come back after the wire itself.
  save_wire_words(w);
  // As irtu_remove_wire_shapes records them, first shape first; the wire
  // left without shapes loses its layer and width.
  for (shape_typ* s = w->shape; s; s = s->next) {
    // For shapes A and B the records for A are written first and those for B second. Undone
    // backwards, B becomes the first shape of the wire and then A goes in before it, which gives
    // A, B again.
    if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetWireObject, 16))
      r->id = uid(s), r->value = s->objKind() == OBJ_WIRE ? uid(s->p_object) : 0;
    if (auto* r = undo_reserve<undo_rec_id2>(UT_UnRemoveFirstShapeOfWire, 16)) r->id = uid(w), r->value = uid(s);
    // Written at the last shape and after the record that takes it off the wire. Undo therefore
    // sets the layer and width before a shape is linked again, and the loop over shapes in
    // irtu_ChangeWireLayer has none to alter. A wire on layer 0 needs no such record.
    if (!s->next && w->layer != 0)
      if (auto* r = undo_reserve<rec_wire_layer>(UT_UnChangeWireLayer, 16)) r->wire = uid(w), r->layer = w->layer, r->width = w->width;
    record_undo_delete_shape(s, s->zoned(), 0);
  }
  // Comes last so that undo makes the wire first; the shape and word records above it need the
  // wire to be there.
  record_wire_deletion(w, nullptr, true, 0);
}

namespace {

// Undo and redo make the wires again in the order of their records, not in
// the nets' order: the order is recorded apart, on the side that is undone
// last.
void record_wire_orders(net_typ* only) {
  std::vector<uint32_t> nets;
  for_each_recorded_net(only, [&](net_typ* n) { nets.push_back(uid(n)); });
  record_net_wire_order(nets);
}

// Writes the records back to front compared with what undo must do: terminals are made first, then
// wires, then global paths, then shield links, and last the nets' lists are put in order. Moving a
// step would let undo name an object that is not there yet. A null net stands for every net.
void record_wiring_as_deleted(net_typ* only) {
  if (!ZORUndo_recording_active) return;
  record_wire_orders(only);
  // Undone after every wire is made again, these join the shields back.
  for_each_shield_link(only, [](wire_typ* inner, wire_typ* loop) { record_shield_link(UT_UnDetachShield, inner, loop); });
  record_wire_gpaths(only);
  for_each_recorded_net(only, [](net_typ* n) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) record_wire_as_deleted(w);
  });
  // Terminals are recorded after the wires so that undo has them back before a wire asks for its
  // ends.
  for_each_recorded_net(only, [](net_typ* n) {
    for (term_typ* t = n->first_term; t; t = t->pterm) record_terminal_as_deleted(t);
  });
}

// The mirror of record_wiring_as_deleted, for wiring that is in place already: terminals are
// recorded before wires, so that undo removes wires before their ends and redo has the ends before
// the wires. Of the terminals, just XYZ points and vias that are not fixed are recorded as made.
void record_wiring_as_made(net_typ* only) {
  if (!ZORUndo_recording_active) return;
  for_each_recorded_net(only, [](net_typ* n) {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == XYZ || (t->node() == VIA && !t->fixed())) record_terminal_as_made(t);
  });
  for_each_recorded_net(only, [](net_typ* n) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      irtu_CreateWire(w, nullptr, true, 0);
      // Undone before the wire goes, these leave its words for redo to put
      // back on the wire it makes again.
      save_wire_words(w);
    }
  });
  // Redone after the wires are made, these join their shields.
  for_each_shield_link(only, [](wire_typ* inner, wire_typ* loop) { record_shield_link(UT_UnAttachShield, inner, loop); });
  record_wire_gpaths(only);
  record_wire_orders(only);
}

}  // namespace

void record_all_wiring_as_deleted() { record_wiring_as_deleted(nullptr); }
void record_all_wiring_as_made() { record_wiring_as_made(nullptr); }
// The null test is needed for more than a crash: in record_wiring_as_deleted a null net means
// every net, so a missing net would otherwise record the wiring of the whole design. The same
// holds for record_net_wiring_as_made.
void record_net_wiring_as_deleted(net_typ* net) {
  if (net) record_wiring_as_deleted(net);
}
void record_net_wiring_as_made(net_typ* net) {
  if (net) record_wiring_as_made(net);
}

// Takes the wire apart in the order that undo needs in reverse: shapes off, shields off, the
// deletion recorded, the wire deleted. Undo then makes the wire, joins its shields and puts the
// shapes back. The id is 0 for a new deletion, or the existing id when the undo of a creation
// calls this.
void irtu_delete_wire(wire_typ* w, wire_typ* tmpl, bool maintain, bool record_maintain, uint32_t id) {
  if (!w) return;
  // A wire can't be its own template, since undo would look for a template that is gone with the
  // wire. It is recorded as having none.
  if (tmpl == w) {
    if (trace_output_on)
      out_printf("## Calling irtu_delete_wire with pwire == template_wire 0x%lx\n",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)));
    tmpl = nullptr;
  }
  // The interactive state must let go of the wire before it is deleted, or it would go on pointing
  // at it.
  if (irt_state_p && irt_state_p->template_wire == w) {
    if (trace_output_on)
      out_printf("## Calling irtu_delete_wire with pwire == irt_state_p->template_wire 0x%lx\n",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)));
    irt_set_template_wire(nullptr);
  }
  irtu_remove_wire_shapes(w, nullptr);
  if (w->shieldKind() == InnerWire || w->shieldKind() == ShieldLoop) irtu_detach_shields_from_wire(w);
  record_wire_deletion(w, tmpl, record_maintain, id);
  delete_wire(w, maintain);
}

// Merges b into a across terminal t, then deletes b and t. Both wires must have t at one end: each
// is turned round at most once, so that a ends at t and b starts there. Nothing is done when an
// argument is null or t is a fixed via.
void irtu_join_wires(term_typ* t, wire_typ* a, wire_typ* b, bool maintain) {
  if (!t || !a || !b || (t->isVia() && t->fixed())) return;
  if (a->to != t) irtu_WireInvert(a);
  if (b->from != t) irtu_WireInvert(b);
  if (shape_typ* tail = b->shape) {
    // The shapes are taken off b before they go to a. Otherwise the deletion of b below would
    // remove them along with it.
    irtu_set_wire_first_shape(b, nullptr);
    if (!a->shape) {
      irtu_set_wire_first_shape(a, tail);
    } else {
      shape_typ* last = a->lastShape();
      // Shapes must meet end to end. If a's last shape ends at (100,0) and b's first starts at
      // (120,0), a filler from (100,0) to (120,0) with a's width and layer is linked between them.
      // When the points agree no filler is made.
      if (last->xsize != tail->xpt || last->ysize != tail->ypt) {
        shape_typ* gap = irtu_CreateShape(last->xsize, last->ysize, tail->xpt, tail->ypt, a->width, last->zoned(),
                                          a->layer, 0, 0);
        irtu_link_shapes(last, gap);
        last = gap;
      }
      irtu_rejoin_shape_list(last, tail);
    }
  }
  // After the turn above a ends at t, so a start at t as well means that a is a loop on t. That
  // end has to move too, or it would be left on the terminal deleted below.
  if (a->from == t) irtu_WireSetTermfrom(a, b->to, maintain, maintain);
  irtu_WireSetTermto(a, b->to, maintain, maintain);
  // Undo makes b again from a, its template: b's own words (a fanout
  // escape's mark, its kind) come back after it from this record.
  record_wire_words(b);
  // With a as template, undo gives b the width and layer of a. The terminal goes last, when
  // neither wire ends on it through this join.
  irtu_delete_wire(b, a, maintain, maintain, 0);
  irtu_delete_terminal(t, 0);
}

// Replaces the whole attribute word, not one field in it. The undo handler calls this function
// again with the saved word, so undoing writes a record of the value it replaces; the other
// setters here work in the same way.
void irtu_WireSetType(wire_typ* w, uint16_t type) {
  if (!w) return;
  record_wire_value(UT_UnWireSetType, w, w->attributes);
  w->attributes = type;
}

void irtu_WireSetFixed(wire_typ* w, bool fixed) {
  if (!w) return;
  record_wire_value(UT_UnWireSetFixed, w, w->fixed());
  w->setProtectedMark(fixed);
}

// Bridging and protection go together: the kBridged bit, the kFix attribute and the protected mark
// are set in one call and cleared in one call. Just the old bridged state is recorded, and undo
// gets the other two by running this function with it.
void irtu_WireSetBridged(wire_typ* w, bool bridged) {
  if (!w) return;
  record_wire_value(UT_UnWireSetBridged, w, wire_bridged(w));
  if (bridged) {
    w->kind |= wire_flags::kBridged;
    w->attributes |= wire_attr::kFix;
  } else {
    w->kind &= ~wire_flags::kBridged;
    w->attributes &= static_cast<uint16_t>(~wire_attr::kFix);
  }
  w->setProtectedMark(bridged);
}

void irtu_WireSetUserDefinedFromTo(wire_typ* w, bool flag) {
  if (!w) return;
  record_wire_value(UT_UnWireSetUserDefinedFromTo, w, (w->marks & wire_marks::kGuideWire) != 0);
  w->marks = flag ? (w->marks | wire_marks::kGuideWire) : (w->marks & ~wire_marks::kGuideWire);
}

// The old end is recorded before it is replaced, also when the new end is the same terminal; in
// that case setTermTo is not called and undo changes nothing either. The record keeps
// record_maintain, which undo uses for both flags.
void irtu_WireSetTermto(wire_typ* w, term_typ* t, bool maintain, bool record_maintain) {
  if (!w) return;
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnWireSetTermto, 16)) r->id = uid(w), r->a = uid(w->to), r->b = record_maintain;
  if (t != w->to) w->setTermTo(t, maintain);
}

void irtu_WireSetTermfrom(wire_typ* w, term_typ* t, bool maintain, bool record_maintain) {
  if (!w) return;
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnWireSetTermfrom, 16)) r->id = uid(w), r->a = uid(w->from), r->b = record_maintain;
  if (t != w->from) w->setTermFrom(t, maintain);
}

// Needs no old value, because turning a wire round twice gives the wire as it was; the undo
// handler simply inverts again.
void record_wire_invert(wire_typ* w) { record_wire(UT_UnWireInvert, w); }

void irtu_WireInvert(wire_typ* w) {
  if (!w) return;
  record_wire_invert(w);
  w->invert();
}

// Moves the wire from its net's list to the head of the new one; either net may be null. Undo
// calls this with the old net and so puts the wire at the head of that list, not in its former
// place. Where the order matters, record_net_wire_order has to restore it.
void irtu_ChangeWireNet(wire_typ* w, net_typ* net) {
  if (!w || w->net_ == net) return;
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnChangeWireNet, 24)) r->id = uid(w), r->a = uid(w->net_);
  w->kind &= ~wire_flags::kRedundant;
  // The old net's connection paths must not keep a wire it no longer has.
  if (net_typ* old = w->net_) {
    remove_wire_from_guide_for_net(old, w);
    old->flags &= ~net_flags::kSuperValid;
  }
  // Has to come before next_in_net is overwritten below: that field is still the link of the old
  // list, and losing it first would cut off the wires behind this one.
  unlink_wire_from_net(w);
  w->setNet(net);
  if (net) {
    net->flags &= ~net_flags::kSuperValid;
    w->next_in_net = net->first_wire;
    net->first_wire = w;
    // The wire end index, when it is built for this net, must hear of the new member, or it would
    // no longer match the list.
    if (net_wire_end_index && net_wire_end_index->net == net) net_wire_end_index->listed(w);
    // The count stops at kNetCountLimit instead of running past it.
    if (net->connection_count < kNetCountLimit) ++net->connection_count;
  }
}

// Puts the wire and its shapes on one layer and width. The record holds a single layer and width
// taken from the wire, and undo gives those to each shape it finds. The layer is kept in a
// uint8_t, so it must lie within 0 to 255.
void irtu_ChangeWireLayer(wire_typ* w, int layer, int32_t width) {
  if (!w) return;
  if (auto* r = undo_reserve<rec_wire_layer>(UT_UnChangeWireLayer, 16)) r->wire = uid(w), r->layer = w->layer, r->width = w->width;
  for (shape_typ* s = w->shape; s; s = s->next) {
    // Read before the shape is taken out, since the answer decides whether it goes back in. A
    // zoned shape must be out of the zones and off the screen while its layer, width and box
    // change, so that it is removed by its old box and entered by its new one.
    const bool zoned = s->zoned();
    if (zoned) unzone_and_undraw_shape(s);
    s->setLayer(layer);
    s->setDiameter(width);
    s->updateBox();
    if (zoned) zone_and_draw_shape(s);
  }
  w->layer = static_cast<uint8_t>(layer);
  w->width = width;
}

// The mark goes on wires that lack it and are not no-link wires; other calls leave no record. The
// redraw flag is stored in the record and printed, but undo calls the opposite function with true
// and so redraws whatever was asked for here.
void irtu_WireSetLenerr(wire_typ* w, bool redraw) {
  if (!w || w->isNoLink() || (w->attributes & kLengthError)) return;
  record_wire_value(UT_UnWireSetLenerr, w, redraw);
  w->attributes |= kLengthError;
  if (redraw) draw_connection(w);
}
void irtu_WireResetLenerr(wire_typ* w, bool redraw) {
  if (!w || w->isNoLink() || !(w->attributes & kLengthError)) return;
  record_wire_value(UT_UnWireResetLenerr, w, redraw);
  w->attributes &= static_cast<uint16_t>(~kLengthError);
  if (redraw) draw_connection(w);
}
void irtu_WireSetErcerr(wire_typ* w) {
  if (!w || w->isNoLink() || (w->marks & kErcError)) return;
  record_wire(UT_UnWireSetErcerr, w);
  w->marks |= kErcError;
}
void irtu_WireResetErcerr(wire_typ* w) {
  if (!w || w->isNoLink() || !(w->marks & kErcError)) return;
  record_wire(UT_UnWireResetErcerr, w);
  w->marks &= static_cast<uint8_t>(~kErcError);
}

// Draws without changing the wire. The record lets undo take the line off the screen again by
// calling irtu_UndrawGuide, which leaves a record of its own for the way back.
void irtu_DrawGuide(wire_typ* w) {
  record_wire(UT_UnDrawGuide, w);
  if (w) draw_connection(w);
}
void irtu_UndrawGuide(wire_typ* w) {
  record_wire(UT_UnUndrawGuide, w);
  if (w) erase_connection(w);
}
void irtu_DrawGuidesOfNet(net_typ* net) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnDrawGuidesOfNet, 8)) r->id = uid(net);
  if (net) draw_net_guides(net, true);
}
void irtu_UndrawGuidesOfNet(net_typ* net) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnUndrawGuidesOfNet, 8)) r->id = uid(net);
  if (net) draw_net_guides(net, false);
}

// The 8-byte record has no room for the old kind, so the record type carries it. A change from
// InnerWire to ShieldLoop writes UT_UnSetShieldFromInner, whose handler sets InnerWire again and
// in doing so writes UT_UnSetShieldFromLoop. The table must stay in the numeric order of the
// kinds, as the old kind is its index.
void irtu_SetShieldFrom(wire_typ* w, int kind) {
  if (!w || w->isNoLink() || w->shieldKind() == kind) return;
  static const int codes[4] = {UT_UnSetShieldFromNone, UT_UnSetShieldFromInner, UT_UnSetShieldFromLoop,
                               UT_UnSetShieldFromStub};
  record_wire(codes[w->shieldKind() & 3], w);
  w->setShieldKind(kind);
}

// Both wires hold a cell for the other, so that either can be deleted and find its partners. The
// record keeps the inner wire in id and the other in value.
void irtu_AttachShield(wire_typ* inner, wire_typ* loop) {
  if (!inner || !loop) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnAttachShield, 16)) r->id = uid(inner), r->value = uid(loop);
  link_shield(inner, loop);
  link_shield(loop, inner);
}

// Takes out both cells. Both calls are made before the results are looked at, so a cell missing on
// one side does not keep the other side from being removed; the message appears when tracing is
// on.
void irtu_DetachShield(wire_typ* inner, wire_typ* loop) {
  if (!inner || !loop) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnDetachShield, 16)) r->id = uid(inner), r->value = uid(loop);
  const bool a = unlink_shield(inner, loop);
  const bool b = unlink_shield(loop, inner);
  if ((!a || !b) && trace_output_on) out_printf("## Couldn't find shield reference in chain\n");
}

// Hands the whole shield list of one wire to another. If from holds A and B, the cells in A and B
// that named from now name to, and the two cells are appended to the list of to. No cells are made
// or freed.
void irtu_ShiftShieldPointers(wire_typ* from, wire_typ* to) {
  if (!from || !to) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnShiftShieldPointers, 16)) r->id = uid(from), r->value = uid(to);
  link_typ* list = from->shield_list;
  // Emptied before the list is appended. With from and to the same wire, the list then simply goes
  // back; left in place, its last cell would be linked to its own head.
  from->shield_list = nullptr;
  for (link_typ* l = list; l; l = l->next)
    if (auto* other = static_cast<wire_typ*>(l->item))
      for (link_typ* m = other->shield_list; m; m = m->next)
        if (m->item == from) m->item = to;
  link_typ** tail = &to->shield_list;
  while (*tail) tail = &(*tail)->next;
  *tail = list;
}

// Sets the mark and draws nothing. The update flag is kept for undo, whose handler redraws the
// connection when it is set. A wire already selected leaves no record.
void irtu_SelectWire(wire_typ* w, bool update) {
  if (!w || w->isSelected()) return;
  record_wire_value(UT_UnSelectWire, w, update);
  w->setSelectedMark(true);
}
void irtu_UnselectWire(wire_typ* w, bool update) {
  if (!w || !w->isSelected()) return;
  record_wire_value(UT_UnUnselectWire, w, update);
  w->setSelectedMark(false);
}
// Replaces the whole marks byte, which also carries the ERC error and guide wire bits. The caller
// must pass in the bits that are to stay.
void irtu_SetWireSelect(wire_typ* w, uint8_t marks) {
  if (!w) return;
  record_wire_value(UT_UnSetWireSelect, w, w->marks);
  w->marks = marks;
}
void irtu_select_net_wires(net_typ* net, bool select, bool update) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    // Deleted wires can still stand in the net's list and are passed over.
    if (w->state() == WIRE_DELETED) continue;
    select ? irtu_SelectWire(w, update) : irtu_UnselectWire(w, update);
  }
}

void irtu_SelectComponent(place_typ* c) {
  if (!c) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSelectComponent, 8)) r->id = uid(c);
  c->flag_byte |= place_flags::kSelected;
}
void irtu_UnselectComponent(place_typ* c) {
  if (!c) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnUnselectComponent, 8)) r->id = uid(c);
  c->flag_byte &= static_cast<uint8_t>(~place_flags::kSelected);
}

// Stores 0 when there is no last component, and the undo handler turns 0 back into null. The
// component passed in may be null as well.
void irtu_SetLastPlace(place_typ* c) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetLastPlace, 8)) r->id = get_last_component() ? uid(get_last_component()) : 0;
  set_last_component_raw(c);
}

// Ties each record code to its size, its struct, a printer and an undo step. The steps mostly go
// through the same irtu_ functions as ordinary edits, so undoing writes the opposite records as it
// goes. The size given here must be the one reserved where the record is written, such as 24 for
// UT_UnChangeWireNet.
void register_wire_undo_types() {
  KV_UNDO_REGISTER(UT_UnCreateWire, 16, rec_create_wire,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_create_wire*>(r);
                     out_fprintf(f, "pwire_id=%d, template_wire_id=%d, maintain_links=%d\n", x->wire, x->tmpl, x->flags & 1);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_create_wire*>(r);
                     const bool m = x->flags & 1;
                     wire_typ* w = undo_object<wire_typ>(x->wire);
                     // The record's own id is passed on, so the deletion is recorded under it and
                     // the wire comes back with the same id later. When no wire is found the id is
                     // forgotten.
                     if (w) irtu_delete_wire(w, undo_object<wire_typ>(x->tmpl), m, m, x->wire);
                     else forget_undo_id(x->wire);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteWire, 28, rec_delete_wire,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_delete_wire*>(r);
                     out_fprintf(f, "oldwire_id=%d, termfrom_id=%d, termto_id=%d %s maintain_links=%d\n", x->wire, x->from,
                                 x->to, (x->flags & 4) ? "fixed" : "unfixed", (x->flags >> 3) & 1);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_delete_wire*>(r);
                     const bool m = (x->flags & 8) != 0;
                     term_typ* from = undo_object<term_typ>(x->from);
                     // The terminal's present net comes first; the saved net serves a wire whose
                     // start is null or can't be found.
                     net_typ* net = from ? from->pnet : undo_object<net_typ>(x->net);
                     wire_typ* w = create_wire_on_net(from, undo_object<term_typ>(x->to), net, undo_object<wire_typ>(x->tmpl),
                                                      static_cast<int>(x->flags & 3), m, m, x->wire);
                     // Protection is set here because create_wire_on_net clears the fix bit and
                     // knows nothing of the saved flag.
                     if (w) w->setProtectedMark((x->flags & 4) != 0);
                   });
  KV_UNDO_REGISTER(UT_UnWireSetType, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, oldtype=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_WireSetType(wire_of(r), static_cast<uint16_t>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnWireSetFixed, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, oldfixed=%s\n", x->id, tf(x->value));
                   },
                   [](void* r) { irtu_WireSetFixed(wire_of(r), static_cast<undo_rec_id2*>(r)->value != 0); });
  KV_UNDO_REGISTER(UT_UnWireSetBridged, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, oldBridged=%s\n", x->id, tf(x->value));
                   },
                   [](void* r) { irtu_WireSetBridged(wire_of(r), static_cast<undo_rec_id2*>(r)->value != 0); });
  KV_UNDO_REGISTER(UT_UnWireSetUserDefinedFromTo, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, olduserdefinedfromto=%s\n", x->id, tf(x->value));
                   },
                   [](void* r) { irtu_WireSetUserDefinedFromTo(wire_of(r), static_cast<undo_rec_id2*>(r)->value != 0); });
  KV_UNDO_REGISTER(UT_UnWireSetTermto, 16, undo_rec_id3,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id3*>(r);
                     out_fprintf(f, "pwire_id=%d, oldtermto_id=%d, maintain_links=%d\n", x->id, x->a, x->b);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id3*>(r);
                     irtu_WireSetTermto(wire_of(r), undo_object<term_typ>(x->a), x->b != 0, x->b != 0);
                   });
  KV_UNDO_REGISTER(UT_UnWireSetTermfrom, 16, undo_rec_id3,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id3*>(r);
                     out_fprintf(f, "pwire_id=%d, oldtermfrom_id=%d, maintain_links=%d\n", x->id, x->a, x->b);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id3*>(r);
                     irtu_WireSetTermfrom(wire_of(r), undo_object<term_typ>(x->a), x->b != 0, x->b != 0);
                   });
  KV_UNDO_REGISTER(UT_UnWireInvert, 8, undo_rec_id, print_pwire, [](void* r) { irtu_WireInvert(wire_of(r)); });
  KV_UNDO_REGISTER(UT_UnChangeWireNet, 24, undo_rec_id3,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id3*>(r);
                     out_fprintf(f, "idWire=%d, idOldNet=%d\n", x->id, x->a);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id3*>(r);
                     irtu_ChangeWireNet(wire_of(r), undo_object<net_typ>(x->a));
                   });
  KV_UNDO_REGISTER(UT_UnChangeWireLayer, 16, rec_wire_layer,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_wire_layer*>(r);
                     out_fprintf(f, "idWire=%d, oldLayer=%d, oldDiameter=%d\n", x->wire, x->layer, x->width);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_wire_layer*>(r);
                     irtu_ChangeWireLayer(undo_object<wire_typ>(x->wire), x->layer, x->width);
                   });
  KV_UNDO_REGISTER(UT_UnWireSetLenerr, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, redraw=%d\n", x->id, x->value);
                   },
                   [](void* r) { irtu_WireResetLenerr(wire_of(r), true); });
  KV_UNDO_REGISTER(UT_UnWireResetLenerr, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, redraw=%d\n", x->id, x->value);
                   },
                   [](void* r) { irtu_WireSetLenerr(wire_of(r), true); });
  KV_UNDO_REGISTER(UT_UnWireSetErcerr, 8, undo_rec_id, print_pwire, [](void* r) { irtu_WireResetErcerr(wire_of(r)); });
  KV_UNDO_REGISTER(UT_UnWireResetErcerr, 8, undo_rec_id, print_pwire, [](void* r) { irtu_WireSetErcerr(wire_of(r)); });
  KV_UNDO_REGISTER(UT_UnDrawGuide, 8, undo_rec_id, print_pwire, [](void* r) { irtu_UndrawGuide(wire_of(r)); });
  KV_UNDO_REGISTER(UT_UnUndrawGuide, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "oldwire_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_DrawGuide(wire_of(r)); });
  KV_UNDO_REGISTER(UT_UnDrawGuidesOfNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pnet_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_UndrawGuidesOfNet(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnUndrawGuidesOfNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pnet_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_DrawGuidesOfNet(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnSetShieldFromNone, 8, undo_rec_id, print_pwire, [](void* r) { irtu_SetShieldFrom(wire_of(r), NoShield); });
  KV_UNDO_REGISTER(UT_UnSetShieldFromInner, 8, undo_rec_id, print_pwire, [](void* r) { irtu_SetShieldFrom(wire_of(r), InnerWire); });
  KV_UNDO_REGISTER(UT_UnSetShieldFromLoop, 8, undo_rec_id, print_pwire, [](void* r) { irtu_SetShieldFrom(wire_of(r), ShieldLoop); });
  KV_UNDO_REGISTER(UT_UnSetShieldFromStub, 8, undo_rec_id, print_pwire, [](void* r) { irtu_SetShieldFrom(wire_of(r), StubWire); });
  KV_UNDO_REGISTER(UT_UnAttachShield, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "inner_wire_id=%d, loop_wire_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_DetachShield(wire_of(r), undo_object<wire_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnDetachShield, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "inner_wire_id=%d, loop_wire_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_AttachShield(wire_of(r), undo_object<wire_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnShiftShieldPointers, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "from_wire_id=%d, to_wire_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     // The arguments are swapped against the record: the list goes from the wire
                     // in value back to the wire in id.
                     irtu_ShiftShieldPointers(undo_object<wire_typ>(x->value), wire_of(r));
                   });
  KV_UNDO_REGISTER(UT_UnSelectWire, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "wire_id=%d, update=%s\n", x->id, x->value ? "yes" : "no");
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     wire_typ* w = wire_of(r);
                     irtu_UnselectWire(w, x->value != 0);
                     // The selection functions leave the drawing to their caller, so the handler
                     // redraws after the mark has changed, when the record asks for it.
                     if (w && x->value) draw_connection(w);
                   });
  KV_UNDO_REGISTER(UT_UnUnselectWire, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "wire_id=%d, update=%s\n", x->id, x->value ? "yes" : "no");
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     wire_typ* w = wire_of(r);
                     irtu_SelectWire(w, x->value != 0);
                     if (w && x->value) draw_connection(w);
                   });
  KV_UNDO_REGISTER(UT_UnSetWireSelect, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pwire_id=%d, select=%d\n", x->id, x->value);
                   },
                   [](void* r) { irtu_SetWireSelect(wire_of(r), static_cast<uint8_t>(static_cast<undo_rec_id2*>(r)->value)); });
  KV_UNDO_REGISTER(UT_UnSetLastPlace, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "old_place_id = %d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     irtu_SetLastPlace(id ? undo_object<place_typ>(id) : nullptr);
                   });
  KV_UNDO_REGISTER(UT_UnSelectComponent, 8, undo_rec_id,
                   [](FILE* f, const void* r) {
                     const uint32_t id = static_cast<const undo_rec_id*>(r)->id;
                     out_fprintf(f, "place_id=%d (%08lx)\n", id,
                                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(undo_id_to_ptr(id))));
                   },
                   [](void* r) {
                     place_typ* c = undo_object<place_typ>(static_cast<undo_rec_id*>(r)->id);
                     irtu_UnselectComponent(c);
                     // The placement model's marks follow, or they would hold
                     // the component back from its next selection change.
                     if (c) plc_component_selection_changed(c);
                   });
  KV_UNDO_REGISTER(UT_UnUnselectComponent, 8, undo_rec_id,
                   [](FILE* f, const void* r) {
                     const uint32_t id = static_cast<const undo_rec_id*>(r)->id;
                     out_fprintf(f, "place_id=%d (%08lx)\n", id,
                                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(undo_id_to_ptr(id))));
                   },
                   [](void* r) {
                     place_typ* c = undo_object<place_typ>(static_cast<undo_rec_id*>(r)->id);
                     irtu_SelectComponent(c);
                     if (c) plc_component_selection_changed(c);
                   });
}

// The order of the wires and terminals of some nets.  Undo makes a deleted
// wire or terminal again at the head of its net: this puts it back in its
// place, after the others, so that the nets are written as they were.
namespace {

// Collects the list as ids and pins each of them, so that they outlive the deletion of the
// objects. Whoever keeps the result must unpin them.
template <typename T>
std::vector<uint32_t> pinned_order(T* first, T* T::*next) {
  std::vector<uint32_t> ids;
  for (T* x = first; x; x = x->*next) ids.push_back(pin_undo_id(x));
  return ids;
}

// Relinks the list in the saved order; those made since keep their order,
// after the saved ones.
template <typename T>
void restore_order(T** first, T* T::*next, const std::vector<uint32_t>& saved) {
  // Saved 3, 1, 2 and a list now holding 5, 2, 3 gives 3, 2, 5: 1 is gone, and 5 is newer and goes
  // to the end. An object that exists but is no longer in this list, such as a wire moved to
  // another net, is left out, or it would end up linked into two lists.
  std::vector<T*> now, order;
  for (T* x = *first; x; x = x->*next) now.push_back(x);
  for (uint32_t id : saved)
    if (auto* x = undo_object<T>(id); x && std::find(now.begin(), now.end(), x) != now.end()) order.push_back(x);
  for (T* x : now)
    if (std::find(order.begin(), order.end(), x) == order.end()) order.push_back(x);
  // Starts once both vectors are complete, as it overwrites the links they were read from. The
  // closing null matters: the new last item may still point at one that now stands before it,
  // which would make the list a ring.
  T** link = first;
  for (T* x : order) {
    *link = x;
    link = &(x->*next);
  }
  *link = nullptr;
}

// Keeps the order of a net's two lists, wires and terminals, as pinned ids. It restores order
// alone: it makes and deletes no objects, so it must be restored after the wires and terminals
// have been made again.
class net_wire_order_snapshot : public state_snapshot {
 public:
  explicit net_wire_order_snapshot(const std::vector<uint32_t>& nets) {
    for (uint32_t id : nets) {
      // A net that can't be found still gets an entry with empty lists, so capture_live asks for
      // it again later.
      saved_order o{id, {}, {}};
      if (auto* net = undo_object<net_typ>(id)) {
        o.wires = pinned_order(net->first_wire, &wire_typ::next_in_net);
        o.terms = pinned_order(net->first_term, &term_typ::pterm);
      }
      nets_.push_back(std::move(o));
    }
  }
  ~net_wire_order_snapshot() override {
    for (const saved_order& o : nets_) {
      for (uint32_t w : o.wires) unpin_undo_id(w);
      for (uint32_t t : o.terms) unpin_undo_id(t);
    }
  }
  state_snapshot* capture_live() const override {
    std::vector<uint32_t> nets;
    for (const saved_order& o : nets_) nets.push_back(o.net);
    return new net_wire_order_snapshot(nets);
  }
  void restore() const override {
    for (const saved_order& o : nets_) {
      auto* net = undo_object<net_typ>(o.net);
      if (!net) continue;
      restore_order(&net->first_wire, &wire_typ::next_in_net, o.wires);
      restore_order(&net->first_term, &term_typ::pterm, o.terms);
      // The index for this net must be told, since the lists under it were relinked.
      if (net_wire_end_index && net_wire_end_index->net == net) net_wire_end_index->lists_reordered();
    }
  }
  const char* describe() const override { return "net wire order"; }

 private:
  struct saved_order {
    uint32_t net;
    std::vector<uint32_t> wires, terms;
  };
  std::vector<saved_order> nets_;
};
}  // namespace

void record_net_wire_order(const std::vector<uint32_t>& nets) {
  record_state_snapshot(new net_wire_order_snapshot(nets));
}

// With recording off the plain removal does the work. With it on, each terminal goes through its
// own recorded deletion; the list of dangling ones is computed once, before the first is deleted.
void remove_dangling_terms_undoable(net_typ* net) {
  if (!ZORUndo_recording_active) {
    remove_dangling_terms(net);
    return;
  }
  // An area terminal has no record of its own and stays.
  for (term_typ* t : dangling_terms(net))
    if (t->node() != AREA) irtu_delete_terminal(t, 0);
}

// The deletion record holds the shield kind, the fixed flag and the link flag, but not the kind
// word or the full protection. These are saved first, so that undo puts them back after it has
// made the wire.
void delete_connection_recorded(wire_typ* w) {
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  irtu_SaveWireProtection(w);
  irtu_delete_wire(w, nullptr, true, true, 0);
}

namespace {

// Scopes of commands whose breakups are recorded, and the nets being broken
// up through the records now (their own breakup runs plainly inside).
int recorded_breakup_scopes = 0;
// Used as a stack, pushed and popped around the breakup callback, so a breakup of one net that
// sets off another keeps both listed.
std::vector<const net_typ*> nets_in_recorded_breakup;

}  // namespace

// Scopes are counted rather than flagged, so they may nest: recording stays on until the outermost
// one ends.
recorded_breakups::recorded_breakups() { ++recorded_breakup_scopes; }
recorded_breakups::~recorded_breakups() { --recorded_breakup_scopes; }

// True only within a scope, with recording on, outside undo, redo and a checkpoint undo, and for a
// net that is not already being broken up by break_up_net_recorded. The last test sends the nested
// call for the same net down the plain path instead of round again.
bool breakup_goes_on_record(const net_typ* net) {
  if (recorded_breakup_scopes == 0 || !ZORUndo_recording_active) return false;
  const undo_command_state& c = undo_state();
  if (c.undoing || c.redoing || c.checkpoint_undo_running) return false;
  return std::find(nets_in_recorded_breakup.begin(), nets_in_recorded_breakup.end(), net) ==
         nets_in_recorded_breakup.end();
}

// Runs a breakup so that it can be undone. The connections it would remake are deleted through
// records first, the marks it may alter are saved, the callback runs unrecorded, and the wires
// found afterwards that were not there before are recorded as created.
void break_up_net_recorded(net_typ* net, const std::function<void(net_typ*)>& breakup) {
  if (!net) return;
  const auto live = [](const wire_typ* w) { return w->state() != WIRE_DELETED; };
  // Collected before the first deletion, because deleting changes the list being walked.
  std::vector<wire_typ*> before;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && breakup_remakes_wire(w)) before.push_back(w);
  // The breakup measures the net afresh: undo gives the status report
  // back the length it had.
  irtu_SaveObjectWord(net, &net->manhattan_length, sizeof net->manhattan_length);
  // The order goes back last on undo, and on redo once the connections
  // are made again, so that the nets are written as they were.
  record_net_wire_order({ptr_to_undo_id(net)});
  for (wire_typ* w : before) delete_connection_recorded(w);
  // The breakup of an ordinary net would take the vias left without wires
  // unrecorded; a power net keeps them.
  if (!net->isPower()) remove_dangling_terms_undoable(net);
  before.clear();
  // The vector is used again, now for the wires that were there before the breakup, deleted ones
  // included. It is sorted by address for the binary search below; a wire not found in it is new.
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) before.push_back(w);
  std::sort(before.begin(), before.end());
  // With its connections gone the net is no longer broken up.
  net->flags &= ~breakup_flags::kBrokenUp;
  // The breakup's relink marks the vias and points that stand for pins and
  // the wiring of their escapes: undo gives those marks back too.
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia() || t->node() == XYZ) irtu_SetTermFields(t);
  // A power breakup caches each terminal's nearest plane terminal, which
  // may be copper this very command made: undo must not leave a terminal
  // pointing at copper it takes away.
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (net->isPower() || t->near()) irtu_SetTermPnear(t, t->near());
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && !w->isUnrouted()) irtu_SaveObjectWord(w, &w->path_marks, sizeof w->path_marks);
  nets_in_recorded_breakup.push_back(net);
  breakup(net);
  nets_in_recorded_breakup.pop_back();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || std::binary_search(before.begin(), before.end(), w)) continue;
    // The creation is recorded before the words, so undo deals with the words while the wire still
    // exists, and redo makes the wire before it sets them.
    irtu_CreateWire(w, nullptr, true, 0);
    irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
    irtu_SaveWireProtection(w);
  }
  // The second order record stands after the creations, so redo reaches it when the wires are
  // there. The one taken at the start is the one undo reaches last.
  record_net_wire_order({ptr_to_undo_id(net)});
}
