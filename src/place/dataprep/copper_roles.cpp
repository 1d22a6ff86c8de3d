/*
 * Moves terminals between the pin and conductor lists of an image or of one of its components, and
 * saves those lists, the terminals' fields and their shape chains as one undo snapshot. A
 * conversion unlinks the terminal from one list, changes its kind, name and marks, puts it at the
 * front of the other list and keeps the pin table in step. The snapshot refers to objects by undo
 * id, so a restore passes over those that no longer resolve. The other functions search the wiring
 * and the zone index for terminals and make padstacks.
 */
#include "place/dataprep/copper_roles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/wire.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/term.h"
#include "database/term_create.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "place/commands/pin_bridges.h"
#include "route/cleanup/component_conductors.h"
#include "runtime/memory_groups.h"
#include "undo/state_snapshot.h"
#include "undo/undo_ids.h"

namespace {

// A shape may hang on another terminal by the time of the restore. The owner follows from the
// term_entry that holds this record, so just the owner kind is saved here.
struct shape_entry {
  uint32_t id;
  int owner_kind;
  uint32_t polygon_word;
  bool zoned;
};

struct term_entry {
  uint32_t id;
  int node;
  const char* name;
  uint16_t ttype;
  padstack_typ* padstack;
  bool fixed;
  std::vector<shape_entry> shapes;
};

struct owner_entry {
  uint32_t id;
  bool image;
  // Indexed by the `which` of list_head. The ids stand in list order, so the restore relinks the
  // terminals in that order.
  std::vector<uint32_t> lists[3];  // pins, conductors, keepouts
};

// Returns the address of the head pointer, not the first terminal, so that a caller can rebuild
// the list in place. The flag must match the real type of the owner, because the cast relies on
// it.
term_typ** list_head(void* owner, bool image, int which) {
  if (image) {
    auto* i = static_cast<image_typ*>(owner);
    return which == 0 ? &i->pins : which == 1 ? &i->conductors : &i->keepouts;
  }
  auto* c = static_cast<place_typ*>(owner);
  return which == 0 ? &c->pins : which == 1 ? &c->conductors : &c->keepouts;
}

class copper_roles_snapshot : public state_snapshot {
 public:
  explicit copper_roles_snapshot(const image_typ* image) : image_(ptr_to_undo_id(image)), library_(library_lists_now()) {
    add_owner(const_cast<image_typ*>(image), true);
    for (place_typ* c : plc_components_of_image(image)) add_owner(c, false);
  }
  state_snapshot* capture_live() const override {
    const auto* image = undo_object<image_typ>(image_);
    return image ? new copper_roles_snapshot(image) : nullptr;
  }
  // Works in phases over all owners: detach, refill the terminals, relink the lists, enter the
  // pins, then zone the shapes. Shapes may have changed terminals since the capture, so every
  // chain is taken down before the first one is rebuilt; otherwise a walk would run from old links
  // into new ones.
  void restore() const override {
    restore_library_lists(library_);
    // The terminals of the lists as they are now leave the pin tables and
    // their shapes leave the zone index; the saved state then comes back.
    std::vector<term_typ*> now;
    for (const owner_entry& o : owners_) {
      void* owner = undo_id_to_ptr(o.id);
      if (!owner) continue;
      for (int k = 0; k < 3; ++k)
        for (term_typ* t = *list_head(owner, o.image, k); t; t = t->next_in_list) now.push_back(t);
    }
    // A saved terminal may be in none of the lists now, so it is gathered here as well. One
    // gathered twice has no shapes left on its second visit.
    for (const term_entry& e : terms_)
      if (term_typ* t = undo_object<term_typ>(e.id)) now.push_back(t);
    for (term_typ* t : now) {
      // The gathered list does not tell image terminals from component terminals, so both tables
      // are asked to forget each one.
      forget_image_pin(t);
      forget_component_pin(t);
      for (shape_typ* s = t->shape; s; s = s->next)
        if (s->zoned()) unzone_shape(s);
      t->shape = nullptr;
    }
    for (const term_entry& e : terms_) {
      term_typ* t = undo_object<term_typ>(e.id);
      if (!t) continue;
      t->setNode(e.node);
      t->pname = e.name;
      t->ttype = e.ttype;
      t->p_pads = e.padstack;
      t->setFixedFlag(e.fixed);
      // `tail` points at the link to fill next. The null written after the loop cuts off whatever
      // the last shape was chained to before, and leaves an empty chain when no shape resolves.
      shape_typ** tail = &t->shape;
      for (const shape_entry& se : e.shapes) {
        shape_typ* s = undo_object<shape_typ>(se.id);
        if (!s) continue;
        s->setOwner(t, se.owner_kind);
        s->polygon_word = se.polygon_word;
        *tail = s;
        tail = &s->next;
      }
      *tail = nullptr;
    }
    for (const owner_entry& o : owners_) {
      void* owner = undo_id_to_ptr(o.id);
      if (!owner) continue;
      for (int k = 0; k < 3; ++k) {
        term_typ** slot = list_head(owner, o.image, k);
        for (uint32_t id : o.lists[k])
          if (term_typ* t = undo_object<term_typ>(id)) {
            *slot = t;
            slot = &t->next_in_list;
          }
        *slot = nullptr;
      }
    }
    // Pins are entered once names, kinds and lists are back, so the tables see the restored
    // values.
    for (const owner_entry& o : owners_) {
      void* owner = undo_id_to_ptr(o.id);
      if (!owner) continue;
      for (term_typ* t = *list_head(owner, o.image, 0); t; t = t->next_in_list) {
        if (o.image) register_image_pin(t);
        else register_component_pin(t);
      }
    }
    // Zoning comes last, when owner and polygon word are restored, and takes in just the shapes
    // that were zoned at the capture.
    for (const term_entry& e : terms_)
      for (const shape_entry& se : e.shapes)
        if (shape_typ* s = undo_object<shape_typ>(se.id); s && se.zoned) zone_add_shape(s);
  }
  const char* describe() const override { return "pins, conductors and keepouts of an image"; }

 private:
  void add_owner(void* owner, bool image) {
    owner_entry o{ptr_to_undo_id(owner), image, {}};
    for (int k = 0; k < 3; ++k)
      for (term_typ* t = *list_head(owner, image, k); t; t = t->next_in_list) {
        o.lists[k].push_back(ptr_to_undo_id(t));
        add_term(t);
      }
    owners_.push_back(std::move(o));
  }
  void add_term(term_typ* t) {
    term_entry e{ptr_to_undo_id(t), t->node(), t->pname, t->ttype, t->p_pads, t->fixed(), {}};
    for (shape_typ* s = t->shape; s; s = s->next)
      e.shapes.push_back(shape_entry{ptr_to_undo_id(s), s->objKind(), s->polygon_word, s->zoned()});
    terms_.push_back(std::move(e));
  }

  uint32_t image_;
  library_lists library_;
  std::vector<owner_entry> owners_;
  std::vector<term_entry> terms_;
};

}  // namespace

// Walks the links rather than the terminals, so removing the first one needs no special case. The
// terminal's own link is cleared, ready for another list.
bool unlist_terminal(term_typ** head, term_typ* t) {
  for (term_typ** p = head; *p; p = &(*p)->next_in_list)
    if (*p == t) {
      *p = t->next_in_list;
      t->next_in_list = nullptr;
      return true;
    }
  return false;
}

state_snapshot* capture_copper_roles(const image_typ* image) { return new copper_roles_snapshot(image); }

void make_pin(term_typ* t, const char* name, image_typ* image, place_typ* component) {
  term_typ** conductors = component ? &component->conductors : &image->conductors;
  term_typ** pins = component ? &component->pins : &image->pins;
  unlist_terminal(conductors, t);
  t->setNode(PIN);
  t->pname = memInternName(name);
  set_conductor_marks(t, false);
  t->next_in_list = *pins;
  *pins = t;
  if (component) {
    t->setComponent(component);
    register_component_pin(t);
  } else {
    t->setImage(image);
    register_image_pin(t);
  }
}

void make_conductor(term_typ* t, image_typ* image, place_typ* component) {
  term_typ** conductors = component ? &component->conductors : &image->conductors;
  term_typ** pins = component ? &component->pins : &image->pins;
  // The pin leaves its table while it still has its kind and name; both change below.
  if (component) forget_component_pin(t);
  else forget_image_pin(t);
  unlist_terminal(pins, t);
  // A terminal on layers 1 to 2 whose padstack is usable as a via becomes VIA; the same terminal
  // without a padstack, or one on a single layer, becomes METAL.
  const bool via = t->zlo != t->zhi && t->p_pads && t->p_pads->usable_as_via;
  t->setNode(via ? VIA : METAL);
  set_conductor_marks(t, true);
  t->pname = nullptr;
  t->next_in_list = *conductors;
  *conductors = t;
}

// Breadth-first: `seen` is both the queue and the set of visited terminals, so loops in the wiring
// end. It is read by index because it grows during the walk. Terminals that are not pins are
// passed through.
term_typ* find_pin_through_wiring(term_typ* from) {
  std::vector<term_typ*> seen{from};
  for (size_t i = 0; i < seen.size(); ++i) {
    term_typ* t = seen[i];
    if (!t->pnet) continue;
    for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->shape || w->joinType() != JOIN_NONE) continue;
      if (w->from != t && w->to != t) continue;
      term_typ* o = w->otherEnd(t);
      if (!o || o->component() != from->component() || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
      if (o->isPinOrSmd()) return o;
      seen.push_back(o);
    }
  }
  return nullptr;
}


// The list is null both when there is no index and when nothing is met. Layers are searched from 1
// to design_layer_count.
link_typ* terminal_shapes_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  link_typ* list = nullptr;
  ZoneIndex* index = zone_index_for_kind(OBJ_TERM);
  if (!index) return nullptr;
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, 1, design_layer_count, 0, OBJ_TERM, false, index);
  while (shape_typ* s = zone_search_next(z))
    if (s->objKind() == OBJ_TERM) push_link(&list, s);
  z->release();
  return list;
}

// The counter lasts for the whole run and skips names in use: with the counter at 0 and ZORPAD_1
// taken, the result is ZORPAD_2. The layers are stored in eight bits, so they must lie within 0 to
// 255.
padstack_typ* new_pin_padstack(int zlo, int zhi) {
  static int next_number = 0;
  char name[32];
  do std::snprintf(name, sizeof name, "ZORPAD_%d", ++next_number);
  while (find_padstack(name));
  padstack_typ* pad = get_padstack(name);
  pad->flags |= padstack_flags::kDefined;
  pad->zlo = static_cast<uint8_t>(zlo);
  pad->zhi = static_cast<uint8_t>(zhi);
  return pad;
}
