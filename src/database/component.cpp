/*
 * Keeps the records of placed components and derives their geometry from the images they use.
 * Records come from a pool and, when listed, are held twice: on a global singly linked list that
 * gives the order, and in a hash table that finds them by name, so code that adds, frees or sorts
 * components has to keep the two in step. A component is normally created by name, then given its
 * image for each side, and then has its pins built at a position, turn and mirror. Those pins feed
 * the later measurements of boxes, edge rows and wire spans. A running counter records placement
 * changes so that caches elsewhere can notice them.
 */
#include "database/component.h"

#include <new>

#include "database/placement_hooks.h"
#include "database/ic/pin_opt_records.h"
#include "database/placement/place_data.h"
#include "database/rule_record.h"
#include "geometry/shape.h"
#include "runtime/pool.h"
#include "runtime/strings.h"
#include "database/undo_hooks.h"

namespace {
// The pool is created on first use and never deleted, so records can still be given back while the
// program shuts down.
typed_pool& place_pool() {
  static typed_pool* pool = new typed_pool("place_typ", sizeof(place_typ), 512, true);
  return *pool;
}
place_typ* first_place = nullptr;
place_typ* last_place = nullptr;
typed_pool& place_int_pool();
}  // namespace

// Releases what the record owns but touches neither the global list nor the name table;
// free_component takes the record out of both first. The pins, conductors, keepouts and own shapes
// are not released here.
place_typ::~place_typ() {
  if (interactive) {
    // The record was built by placement new in pool memory, so its destructor is called by hand
    // before the memory goes back.
    interactive->~place_int_typ();
    place_int_pool().free(interactive);
    interactive = nullptr;
  }
  free_string(pname);
  pname = nullptr;
  free_place_elec(electrical);
  electrical = nullptr;
  free_string(logical_part);
  logical_part = nullptr;
  free_string(part_number);
  part_number = nullptr;
  destroy_rule(rule);
  rule = nullptr;
  delete_pin_assignment(pin_assignment);
  pin_assignment = nullptr;
  // A body left in the place index would be met by its searches after
  // the record is gone.
  delete_shape_chain(body, true);
  body = nullptr;
}

// The undo code hears of the record while its fields are still intact. Afterwards the memory
// belongs to the pool again, so this must be the last use of the pointer, and the record must have
// come from new_component.
void place_typ::destroy() {
  undo_object_freed(this);
  this->~place_typ();
  place_pool().free(this);
}

place_typ* place_typ::firstPlace() { return first_place; }
void place_typ::setFirstPlace(place_typ* p) { first_place = p; }
place_typ* place_typ::lastPlace() { return last_place; }
void place_typ::setLastPlace(place_typ* p) { last_place = p; }

// Expects a record that is not on the list. The next pointer is cleared first, so appending a
// listed record again would cut off whatever followed it.
place_typ* place_typ::appendToList() {
  next = nullptr;
  if (last_place) last_place->next = this;
  else first_place = this;
  last_place = this;
  return this;
}

namespace {
// Grows by one per noted change and is not reset here, so an equal value means that no change was
// noted in between.
uint64_t placement_changes = 0;
}  // namespace

uint64_t placement_change_count() { return placement_changes; }
void note_placement_change() { ++placement_changes; }

// The new record is on no list and in no table; the caller decides whether it is to be found.
place_typ* new_component() {
  note_placement_change();
  return new (place_pool().alloc()) place_typ;
}

place_typ* new_detached_component(place_typ** owner_slot) {
  place_typ* c = new_component();
  if (owner_slot) *owner_slot = c;
  return c;
}

namespace {
typed_pool& place_int_pool() {
  static typed_pool* pool = new typed_pool("place_int_typ", sizeof(place_int_typ), 64, true);
  return *pool;
}
}  // namespace

// An existing record is returned unchanged, with whatever pose it already holds.
place_int_typ* new_place_int(place_typ* c) {
  if (!c) return nullptr;
  if (!c->interactive) c->interactive = new (place_int_pool().alloc()) place_int_typ;
  return c->interactive;
}

void release_empty_place_int(place_typ* c) {
  if (!c || !c->interactive || !c->interactive->empty()) return;
  c->interactive->~place_int_typ();
  place_int_pool().free(c->interactive);
  c->interactive = nullptr;
}

// Safe to call with a null slot or an empty one. The singly linked list has no back pointer, so
// unlinking walks from the head, which costs time in proportion to the list; callers that have
// already unlinked the record skip this.
void free_component(place_typ** component, bool already_unlinked) {
  if (!component || !*component) return;
  note_placement_change();
  place_typ* c = *component;
  if (!already_unlinked) {
    place_typ* previous = nullptr;
    for (place_typ* p = first_place; p; previous = p, p = p->next) {
      if (p != c) continue;
      if (previous) previous->next = c->next;
      else first_place = c->next;
      // Freeing the tail makes its predecessor the new tail. For a list of one that is null, which
      // matches the head just set to null.
      if (last_place == c) last_place = previous;
      break;
    }
  }
  // The table hashes the record through its name, so the entry has to go before destroy frees that
  // name.
  forget_component_name(c);
  c->destroy();
  *component = nullptr;
}

void forget_component_name(place_typ* c);

// Counts records out of the pool, including unlisted, detached and hidden ones, so it can exceed
// the length of the list.
long long live_component_count() { return place_pool().live_count(); }

// ---------------------------------------------------------------------------
// The factory, images per side, pins and sorting

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/rotate.h"
#include "database/units.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/wildcard.h"

namespace {
// The component table: components by name under the design's case rule.
uint32_t comp_object_hash(const void* record, const hash_table* t) {
  // Must give the same bucket as comp_key_hash for the same name: records are hashed from their
  // own field, lookups from a bare string. Both therefore use the table's seed, bucket count and
  // case rule.
  return hash_string(static_cast<const place_typ*>(record)->pname, t->seed(), t->bucket_count(),
                     t->effective_case_sensitive());
}
uint32_t comp_key_hash(const void* key, const hash_table* t) {
  return hash_string(static_cast<const char*>(key), t->seed(), t->bucket_count(), t->effective_case_sensitive());
}
bool comp_object_equal(const void* a, const void* b, bool cs) {
  return strings_equal(static_cast<const place_typ*>(a)->pname, static_cast<const place_typ*>(b)->pname, cs);
}
bool comp_key_equal(const void* key, const void* record, bool cs) {
  return strings_equal(static_cast<const char*>(key), static_cast<const place_typ*>(record)->pname, cs);
}
// Holds one set-aside list, so hide_components and restore_components have to be paired; a second
// hide would overwrite the first.
place_typ* hidden_first = nullptr;
place_typ* hidden_last = nullptr;
int special_counter = 0;
// Set at the first name containing the wildcard character, so a design with many such names gives
// one message.
bool place_wildcard_warned = false;
}  // namespace

// The named table "component" holds component records, keyed by their own
// name field.
hash_table& component_table() {
  static hash_table* t = new hash_table("component", 1021, true, comp_object_hash, comp_key_hash, comp_object_equal,
                                        comp_key_equal);
  return *t;
}

uint16_t component_rotation_hundredths(double degrees) { return rotation_to_hundredths(degrees); }

// A null name sorts as an empty string.
int order_component_names(const char* a, const char* b) {
  return compare_natural(a ? a : "", b ? b : "", names_case_sensitive);
}
bool compare_component_names(const char* a, const char* b) {
  return strings_equal(a ? a : "", b ? b : "", names_case_sensitive);
}

place_typ* find_component(const char* name) {
  return name ? static_cast<place_typ*>(component_table().find(name)) : nullptr;
}

namespace {
// Fills in a record without listing it or entering it in the table. A null name becomes an empty
// string, so pname is set on records made here.
place_typ* fresh_component(const char* name, int32_t x, int32_t y, int side, double rotation) {
  place_typ* c = new_component();
  c->x = x;
  c->y = y;
  c->side = static_cast<uint8_t>(side);
  c->rotation = component_rotation_hundredths(rotation);
  c->pname = dup_string(name ? name : "");
  c->mirror = 0;
  if (name && !place_wildcard_warned && std::strchr(name, wildcard_char())) {
    char w[2] = {wildcard_char(), 0};
    emit_message("wildcardDisabledPlace", w);
    place_wildcard_warned = true;
  }
  return c;
}
}  // namespace

// Reports through created whether a record was made. When mode 0 finds the name, the existing
// record comes back untouched and the image, position, side and rotation passed in are ignored.
// Modes 1 and 2 leave the image unset, and an unknown mode gives null.
place_typ* get_component(const char* name, image_typ* image, int32_t x, int32_t y, int side, double rotation,
                         int mode, int* created) {
  int made = 0;
  place_typ* c = nullptr;
  switch (mode) {
    case 0:
      c = find_component(name);
      if (c) break;
      [[fallthrough]];
    case 3:
      c = fresh_component(name, x, y, side, rotation);
      c->pimage = image;
      // The record is its own name record: the table finds it by its name.
      component_table().insert(c);
      c->appendToList();
      made = 1;
      break;
    case 1:
      // The lookup is just a test that the name exists; the result is a separate record with the
      // same name, which the table does not hold.
      if (!find_component(name)) break;
      c = fresh_component(name, x, y, side, rotation);
      made = 1;
      break;
    case 2:
      c = fresh_component(name, x, y, side, rotation);
      c->flag_byte |= place_flags::kProtected;
      made = 1;
      break;
    default: break;
  }
  if (created) *created = made;
  return c;
}

// The side follows the shape's layers. With four layers, a shape on layer 1 alone gives side 0,
// one on layer 4 alone gives side 1, and one spanning 1 to 4, or no shape, gives side 2. In a
// one-layer design the first test wins and gives 0.
place_typ* new_special_component(shape_typ* shape) {
  char name[32];
  std::snprintf(name, sizeof name, "sp_place%d", ++special_counter);
  int side = 2;
  if (shape && shape->zlo == 1 && shape->zhi == 1) side = 0;
  else if (shape && shape->zlo == design_layer_count && shape->zhi == design_layer_count) side = 1;
  int created = 0;
  place_typ* c = get_component(name, nullptr, 0, 0, side, 0.0, 2, &created);
  if (c) c->shapes = shape;
  return c;
}

// Empties the list but leaves the name table alone, so hidden components can still be found by
// name.
void hide_components() {
  hidden_first = place_typ::firstPlace();
  hidden_last = place_typ::lastPlace();
  place_typ::setFirstPlace(nullptr);
  place_typ::setLastPlace(nullptr);
}
// Replaces the current list with the hidden one; the two are not merged.
void restore_components() {
  place_typ::setFirstPlace(hidden_first);
  place_typ::setLastPlace(hidden_last);
  hidden_first = hidden_last = nullptr;
}
place_typ* hidden_components() { return hidden_first; }

// Fills images[0] for the front and images[1] for the back from the image's side_kind: 1 front, 2
// back, 0 or 3 both. Values above 3 are stored back as 3. The kind is written to the image itself,
// so the outcome also affects other components that share it.
void resolve_component_images(place_typ* c) {
  if (!c) return;
  image_typ* p = c->pimage;
  if (!p) {
    if (trace_output_on) out_printf("## returning NULL from place_typ::image()\n");
    return;
  }
  int k = p->side_kind;
  if (k > 3) k = p->side_kind = 3;
  if (k == 0) {
    p->side_kind = 3;
    c->images[0] = c->images[1] = p;
  } else if (k == 1 || k == 2) {
    // Kind 1 puts the image at index 0 and its twin at index 1; kind 2 puts it at index 1 and the
    // twin at index 0. The twin is the first other image with an equal name, whatever its own
    // kind.
    c->images[k - 1] = p;
    image_typ* twin = nullptr;
    for (image_typ* i = image_typ::firstImage(); i && !twin; i = i->next)
      if (i != p && compare_component_names(i->name, p->name)) twin = i;
    if (!twin) {
      p->side_kind = 3;
      c->images[2 - k] = p;
    } else {
      c->images[2 - k] = twin;
    }
  } else {
    c->images[0] = c->images[1] = p;
  }
  if (!c->images[0]) c->images[0] = c->images[1];
  if (!c->images[1]) c->images[1] = c->images[0];
  // The image in use follows the side; any nonzero side counts as the back.
  c->pimage = c->images[c->side ? 1 : 0];
}

// Components are resolved first, which may already turn lone images into both-side ones. The
// second pass then catches back images without a front image of the same name, including those
// that no component uses, and the result counts this pass alone.
int resolve_all_component_images() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) resolve_component_images(c);
  int changed = 0;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (i->side_kind != 2) continue;
    bool front_twin = false;
    for (image_typ* j = image_typ::firstImage(); j && !front_twin; j = j->next)
      front_twin = j != i && j->side_kind == 1 && compare_component_names(i->name, j->name);
    if (!front_twin) i->side_kind = 3, ++changed;
  }
  return changed;
}

bool component_pin_check = true;

namespace {

// The interactive-placement record takes the pose a placement gave.
void record_interactive_pose(place_typ* c, int32_t x, int32_t y, double rotation, int mirror) {
  // Updates an existing record but never makes one; components without one are left as they are.
  place_int_typ* r = c->interactive;
  if (!r) return;
  r->has_position = true;
  r->x = x, r->y = y;
  r->has_orientation = true;
  r->rotation = static_cast<int32_t>(rotation * 100.0);
  r->mirror_or_side = mirror;
}

// Placement reads a routed wire at a fixed pin as placed with the pin: its
// ends lose their selected mark (PCB designs only).
void release_fixed_pin_wires(place_typ* c) {
  if (is_ic_mode()) return;
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    if (!(pin->flag_byte & term_flag_byte::kFixed)) continue;
    for (link_typ* l = pin->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      // Unrouted connections are passed over, so their ends keep the mark.
      if (!w || w->isUnrouted()) continue;
      if (term_typ* a = w->termFrom()) a->setSelectedFlag(false);
      if (term_typ* b = w->termTo()) b->setSelectedFlag(false);
    }
  }
}

}  // namespace

// An explicit code wins over the side: code 0 on side 1 gives 1, code 0 on side 0 gives 0, and
// code 4 on side 1 stays 4.
int placed_mirror(int mirror, int side) { return mirror == 0 ? (side ? 1 : 0) : mirror; }

// Turns the image's outline points about the component's position. The component must not be null.
std::vector<std::pair<int32_t, int32_t>> component_placed_outline(const place_typ* c) {
  std::vector<std::pair<int32_t, int32_t>> out;
  const image_typ* image = c->images[c->side ? 1 : 0];
  if (!image) image = c->pimage;
  if (!image || !image->outline) return out;
  const int mirror = placed_mirror(c->mirror, c->side);
  for (const auto& [dx, dy] : outline_points(image->outline)) {
    int32_t x = 0, y = 0;
    rotate_offset(c->x, c->y, dx, dy, &x, &y, c->rotation * 0.01, mirror);
    // Different outline points can land on the same whole coordinates after turning; repeats in a
    // row are dropped so that no edge has zero length.
    if (!out.empty() && out.back().first == x && out.back().second == y) continue;
    out.emplace_back(x, y);
  }
  // The outline is returned open, so a last point equal to the first is removed.
  if (out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out;
}

// Reads the pose from the component record, whereas build_component_pins takes it as arguments;
// the two agree once the caller has stored the new pose in the record.
outline_rest placed_pin_rest(const term_typ* pin) {
  outline_rest rest;
  const place_typ* c = pin ? pin->component() : nullptr;
  const term_typ* image_pin = c ? pin->imagePin() : nullptr;
  if (image_pin)
    turned_offset_rest(c->x, c->y, image_pin->x, image_pin->y, c->rotation * 0.01, placed_mirror(c->mirror, c->side),
                       pin->x, pin->y, &rest.x, &rest.y);
  return rest;
}

placed_pin_pose pin_pose(const term_typ* pin) {
  placed_pin_pose pose;
  if (!pin) return pose;
  pose.rotation = pin->rotation();
  const place_typ* c = pin->component();
  const term_typ* image_pin = c ? pin->imagePin() : nullptr;
  if (!c) return pose;
  pose.mirror = placed_mirror(c->mirror, c->side);
  // The turn is worked out again from the image pin and the component. A component pin without an
  // image pin keeps its own turn but still gets the component's mirror.
  if (image_pin) pose.rotation = placed_pin_rotation(image_pin->rotation(), c->rotation * 0.01, pose.mirror);
  return pose;
}

// Matches terminals to image pins by position in the list, not by name: each usable image pin
// takes the next existing terminal, and new ones are made when those run out. Rebuilding thus
// moves the same terminals and keeps their connections. The pose comes from the arguments and is
// not written to the component here. Without an image nothing is built, and the side passed in is
// returned.
int build_component_pins(place_typ* c, int32_t x, int32_t y, double rotation, int side, int mirror, bool keep) {
  if (!c) return side;
  note_placement_change();
  image_typ* image = c->images[side ? 1 : 0] ? c->images[side ? 1 : 0] : c->pimage;
  if (!image) {
    if (trace_output_on) out_printf("## returning NULL from place_typ::image()\n");
    return side;
  }
  // A record made here starts with the pose still stored in the component. That is what the
  // placement calls below can see, until record_interactive_pose puts in the new pose.
  if (!keep && !c->interactive &&
      ((c->flip_flags & (kFlipPlacementA | kFlipPlacementB)) || (is_ic_mode() && plc_wants_interactive_record(c)))) {
    place_int_typ* r = new_place_int(c);
    r->has_position = true;
    r->x = c->x, r->y = c->y;
    r->has_orientation = true;
    r->rotation = c->rotation;
    r->mirror_or_side = (c->flip_flags & kFlippedWhole) ? c->side : c->mirror;
  }
  term_typ* existing = c->pins;
  term_typ* made_head = nullptr;
  term_typ** made_tail = &made_head;
  for (term_typ* ip = image->pins; ip; ip = ip->next_in_list) {
    int32_t px, py;
    rotate_offset(x, y, ip->x, ip->y, &px, &py, rotation, mirror);
    // A pin without pad shapes gets no terminal and uses up none of the existing ones. With image
    // pins 1, 2 and 3 where 2 has no shapes, the terminals stand for 1 and 3, on the first build
    // and on later ones.
    if (!ip->p_pads || !ip->p_pads->shapes) {
      if (!is_ic_mode() && component_pin_check)
        emit_message("ignoreOnePin", c->name() ? c->name() : "", ip->pname ? ip->pname : "");
      continue;
    }
    term_typ* t = existing;
    bool made = false;
    if (t) {
      existing = existing->next_in_list;
    } else {
      t = make_terminal(ip->node());
      t->pname = ip->pname;
      t->setComponent(c);
      *made_tail = t;
      made_tail = &t->next_in_list;
      made = true;
    }
    t->setImagePin(ip);
    const double r = placed_pin_rotation(ip->rotation(), rotation, mirror);
    // A reused terminal still carries the shapes of its former place, which have to go before it
    // is given the new point and layers.
    t->detachShapes();
    t->init(px, py, ip->zlo, ip->zhi, r);
    t->p_pads = ip->p_pads;
    // A new pin is found by its name from the start.
    if (made) register_component_pin(t);
    // The point was cut to whole units; the remainder is passed on so that the pad shapes are
    // placed from the exact position.
    outline_rest rest;
    turned_offset_rest(x, y, ip->x, ip->y, rotation, mirror, px, py, &rest.x, &rest.y);
    // A nonzero result means the shapes could not be built. The terminal stays in the list without
    // shapes, and placement is not told of it.
    if (t->buildShapes(px, py, r, ip->p_pads, side == 1, mirror, nullptr, false, rest) != 0) t->detachShapes();
    else if (!keep) plc_pin_placed(t);
  }
  // New terminals go behind the reused ones, which keeps the list in image-pin order; the matching
  // by position relies on that at the next build.
  if (made_head) {
    term_typ** tail = &c->pins;
    while (*tail) tail = &(*tail)->next_in_list;
    *tail = made_head;
  }
  // Placement hears of the component after its pins, and the interactive record takes the new pose
  // only after that.
  if (!keep) {
    plc_component_placed(c);
    record_interactive_pose(c, x, y, rotation, mirror);
    release_fixed_pin_wires(c);
  }
  c->pimage = image;
  return side;
}

// Shapes already in the wanted state are passed over, so repeating a call does not enter or remove
// a shape twice. Deleted shapes are left alone in both directions.
void zone_component_shapes(place_typ* c, bool unzone, bool skip_hooks) {
  if (!c) return;
  for (term_typ* t = c->pins; t; t = t->next_in_list) {
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (s->shapeKind() == DELETED_SHAPE) continue;
      if (unzone && s->zoned()) unzone_shape(s);
      else if (!unzone && !s->zoned()) zone_add_shape(s);
    }
    if (!skip_hooks) plc_pin_placed(t);
  }
  if (!skip_hooks) plc_component_placed(c);
}

void sort_components() {
  std::vector<place_typ*> all;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) all.push_back(c);
  const size_t n = all.size();
  // Shell sort with gaps 1, 4, 13, 40 and so on. For 100 components the limit is 11, so the gaps
  // run 13, 4, 1. Components whose names compare equal may change places.
  size_t h = 1;
  while (h <= n / 9) h = 3 * h + 1;
  for (; h > 0; h /= 3)
    for (size_t i = h; i < n; ++i) {
      place_typ* v = all[i];
      size_t j = i;
      while (j >= h && order_component_names(all[j - h]->name(), v->name()) > 0) {
        all[j] = all[j - h];
        j -= h;
      }
      all[j] = v;
    }
  // The list and the table are both emptied and refilled in the new order. Only components on the
  // list return to the table, so hidden ones would lose their entries.
  place_typ::setFirstPlace(nullptr);
  place_typ::setLastPlace(nullptr);
  component_table().clear();
  for (place_typ* c : all) {
    c->appendToList();
    component_table().insert(c);
  }
}

// Covers pin points, pin shapes and the component's own shapes, but not its conductors or
// keepouts. When it returns false the output arguments are left unwritten.
bool component_bbox(const place_typ* c, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int* zlo, int* zhi) {
  if (!c) return false;
  bool any = false;
  int32_t b[4] = {0, 0, 0, 0};
  int z[2] = {0, 0};
  auto grow = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int l1, int l2) {
    // The first item sets the box outright; starting from the zeros would wrongly pull the origin
    // into it.
    if (!any) {
      b[0] = x1, b[1] = y1, b[2] = x2, b[3] = y2, z[0] = l1, z[1] = l2;
      any = true;
      return;
    }
    if (x1 < b[0]) b[0] = x1;
    if (y1 < b[1]) b[1] = y1;
    if (x2 > b[2]) b[2] = x2;
    if (y2 > b[3]) b[3] = y2;
    if (l1 < z[0]) z[0] = l1;
    if (l2 > z[1]) z[1] = l2;
  };
  for (const term_typ* t = c->pins; t; t = t->next_in_list) {
    grow(t->x, t->y, t->x, t->y, t->zlo, t->zhi);
    for (const shape_typ* s = t->shape; s; s = s->next) grow(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, s->zhi);
  }
  for (const shape_typ* s = c->shapes; s; s = s->next) grow(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, s->zhi);
  if (!any) return false;
  *xlo = b[0], *ylo = b[1], *xhi = b[2], *yhi = b[3], *zlo = z[0], *zhi = z[1];
  return true;
}

bool component_box(const place_typ* c, box_typ& box) {
  int32_t xlo, ylo, xhi, yhi;
  int zlo, zhi;
  if (!component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) return false;
  box.set(xlo, ylo, xhi, yhi);
  return true;
}

// Needs the name still in place, since the table hashes by it.
void forget_component_name(place_typ* c) {
  if (c) component_table().remove_object(c);
}

namespace {
// The images in use before use_derived_images, to be given back.
std::vector<std::pair<place_typ*, image_typ*>>& saved_images() {
  // Holds plain pointers, so the components and images must outlive the span between
  // use_derived_images and restore_images.
  static auto* v = new std::vector<std::pair<place_typ*, image_typ*>>;
  return *v;
}
}  // namespace

// Call restore_images before calling this again: the saved pairs are cleared at the start, and
// components already switched would not be saved a second time.
void use_derived_images() {
  saved_images().clear();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    image_typ* origin = c->pimage;
    // A chain that loops back on itself stops where it started.
    for (int guard = 0; origin && origin->derived_from && guard < 1000; ++guard) origin = origin->derived_from;
    // Components whose image derives from nothing need no restoring and are not saved.
    if (origin == c->pimage) continue;
    saved_images().emplace_back(c, c->pimage);
    c->pimage = origin;
  }
}

void restore_images() {
  for (auto& [c, image] : saved_images()) c->pimage = image;
  saved_images().clear();
}

// ---------------------------------------------------------------------------
// IC cells: one component per image of the hidden list

namespace {
design_box saved_bounds;
bool bounds_saved = false;
}  // namespace

// Takes the distinct images of the hidden components in order of first use, so hide_components has
// to run first. Outside IC mode nothing is made and no bounds are saved.
int make_components_for_images() {
  if (!is_ic_mode()) return 0;
  std::vector<image_typ*> used;
  for (place_typ* h = hidden_components(); h; h = h->next)
    if (h->pimage && std::find(used.begin(), used.end(), h->pimage) == used.end()) used.push_back(h->pimage);
  int count = 0;
  for (image_typ* image : used) {
    int created = 0;
    // Hidden components stay in the name table, so one that already bears the image's name is
    // found here, and the image is skipped as not created.
    place_typ* c = get_component(image->name, image, 0, 0, 0, 0.0, 0, &created);
    if (!c || !created) continue;
    resolve_component_images(c);
    plc_place(c, 0, 0, 0.0, 0, 0, 0);
    c->state_word |= place_state::kAdded;
    ++count;
  }
  // Taken after the placing above, and saved even when no component was made.
  saved_bounds = design_bounds;
  bounds_saved = true;
  return count;
}

// With a null argument it just tells whether bounds were saved; when none were, the argument is
// not written.
bool saved_component_bounds(design_box* out) {
  if (bounds_saved && out) *out = saved_bounds;
  return bounds_saved;
}

// Stand-in until the design reader turns boundaries into keepouts: the
// bounds saved by make_components_for_images are kept, no keepout is made.
bool add_saved_bounds_keepout() { return bounds_saved; }

// ---------------------------------------------------------------------------
// Extents of a component's pins and wiring

namespace {

// Grows a row's box; a count of zero marks the row as empty, so the first box is taken over as it
// is.
struct row_box {
  component_edge_row& row;
  void add(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
    if (row.count++ == 0) {
      row.xlo = xlo, row.ylo = ylo, row.xhi = xhi, row.yhi = yhi, row.zlo = zlo, row.zhi = zhi;
      return;
    }
    row.xlo = std::min(row.xlo, xlo), row.ylo = std::min(row.ylo, ylo);
    row.xhi = std::max(row.xhi, xhi), row.yhi = std::max(row.yhi, yhi);
    row.zlo = std::min(row.zlo, zlo), row.zhi = std::max(row.zhi, zhi);
  }
};

void add_pin(component_edge_row& row, const term_typ* t, bool by_shapes) {
  row_box box{row};
  if (!by_shapes || !t->shape) {
    // Counted once, boxed by its point.
    box.add(t->x, t->y, t->x, t->y, t->zlo, t->zhi);
    return;
  }
  // Each shape raises the count, since the box needs it to know its first entry; afterwards it is
  // set back to one per pin. With 4 pins counted, a pin of three shapes takes it to 7, and it ends
  // at 5.
  const int before = row.count;
  for (const shape_typ* s = t->shape; s; s = s->next) box.add(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, s->zhi);
  row.count = before + 1;
}

}  // namespace

// The extremes must be known before the edges can be picked, hence two walks. They come from the
// pin points even when boxes are built from shapes. A corner pin lands in two edge rows, and a
// lone pin in all five.
void component_edge_rows(const place_typ* c, bool by_shapes, component_edge_row rows[5]) {
  for (int i = 0; i < 5; ++i) rows[i] = component_edge_row{};
  if (!c) return;
  int32_t top = 0, bottom = 0, right = 0, left = 0;
  bool any = false;
  for (const term_typ* t = c->pins; t; t = t->next_in_list) {
    add_pin(rows[0], t, by_shapes);
    if (!any) top = bottom = t->y, right = left = t->x, any = true;
    top = std::max(top, t->y), bottom = std::min(bottom, t->y);
    right = std::max(right, t->x), left = std::min(left, t->x);
  }
  for (const term_typ* t = c->pins; t; t = t->next_in_list) {
    if (t->y == top) add_pin(rows[1], t, by_shapes);
    if (t->y == bottom) add_pin(rows[2], t, by_shapes);
    if (t->x == right) add_pin(rows[3], t, by_shapes);
    if (t->x == left) add_pin(rows[4], t, by_shapes);
  }
}

// Links are counted per pin, so a wire joining two pins of the same component adds its link and
// its span twice.
component_wire_span component_wire_spans(const place_typ* c) {
  component_wire_span out;
  if (!c) return out;
  int64_t span = 0;
  for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    ++out.pins;
    for (const link_typ* l = pin->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w) continue;
      ++out.links;
      const term_typ* a = w->termFrom();
      const term_typ* b = w->termTo();
      // Differences are taken in 64 bits, as two 32-bit coordinates can lie further apart than 32
      // bits hold. Ends at (0, 0) and (300, 400) add 700, which at a resolution of 100 is 7 user
      // units.
      if (a && b) span += std::llabs(static_cast<int64_t>(a->x) - b->x) + std::llabs(static_cast<int64_t>(a->y) - b->y);
      // A routed wire's segments after the first add their own spans.
      for (const shape_typ* s = w->shape ? w->shape->next : nullptr; s; s = s->next)
        if (s->shapeKind() == PATH)
          span += std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
    }
  }
  out.span = static_cast<double>(span) / current_resolution();
  return out;
}

// Entries are only ever set here, so the caller supplies a cleared set, or one it wants to add to.
// Bytes are read as unsigned, so characters above 127 index the upper half of the set rather than
// a negative position.
bool has_special_char_in_component_names(bool char_set[256]) {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(c->pname ? c->pname : ""); *p; ++p)
      char_set[*p] = true;
  return has_special_char(char_set, "wildcardDisabledPlace");
}
