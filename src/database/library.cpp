/*
 * Owns the library records of a design: images, padstacks, vias, net classes, layer sets, groups,
 * key bindings, design records and pass statistics. One private state object holds the head and
 * tail of the lists, and most kinds are also entered in a name table, so that adding or removing a
 * record has to keep list and table in step. The current padstack links steps together:
 * get_padstack sets it, and get_via and make_via_on_list attach it to the via they give. Padstacks
 * and vias dropped by restore_library_lists are set aside so a later restore can bring them back,
 * and reset_library frees everything.
 */
#include "database/library.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "database/links.h"
#include "database/routing/via_arrays.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/rule_holders.h"
#include "geometry/shape.h"
#include "database/placement/identical.h"
#include "database/placement/place_data.h"
#include "database/rule_record.h"
#include "database/properties.h"
#include "database/ic/pin_opt_records.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/pool.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"
#include "database/session/named_tables.h"

// Set by get_class, whether it found or made the class. It lies outside library_state, so
// reset_library clears it separately, as it does current_layer_set.
net_class_typ* current_class = nullptr;
layer_set_typ* current_layer_set = nullptr;

namespace {

// The image pool belongs to the placement model, which fills the rest of
// the image's placement data.
typed_pool& image_pool() {
  // Images live in pool storage, so they are built with placement new and end with an explicit
  // destructor call followed by free on this pool. A plain delete would hand the memory to the
  // wrong allocator.
  static typed_pool* pool = new typed_pool("image_typ", sizeof(image_typ), 256, true);
  return *pool;
}

struct library_state {
  image_typ* first_image = nullptr;
  image_typ* last_image = nullptr;
  bool image_wildcard_warned = false;
  padstack_typ* first_pad = nullptr;
  padstack_typ* last_pad = nullptr;
  padstack_typ* current_pad = nullptr;
  term_typ* first_via = nullptr;
  term_typ* last_via = nullptr;
  // A via terminal left over when get_via found the name already there; it is on no list and is
  // reused by the next call.
  term_typ* scratch_via = nullptr;
  bool via_wildcard_warned = false;
  net_class_typ* first_class = nullptr;
  net_class_typ* last_class = nullptr;
  layer_set_typ* first_set = nullptr;
  layer_set_typ* last_set = nullptr;
  fromto_group_typ* first_group = nullptr;
  fromto_group_typ* last_group = nullptr;
  key_binding_typ* first_key = nullptr;
  key_binding_typ* last_key = nullptr;
  design_record_typ* first_design = nullptr;
  design_record_typ* last_design = nullptr;
  design_record_typ* kept_design = nullptr;
  design_record_typ* current_design = nullptr;
  pass_stats_typ* first_pass = nullptr;
  pass_stats_typ* last_pass = nullptr;
  pass_stats_typ* very_first_pass = nullptr;
};

library_state& lib() {
  static library_state* s = new library_state;
  return *s;
}

template <typename T>
name_record* as_record(T* r) {
  // The cast holds only while the record type begins with the same members as name_record, so
  // fields must not be put in front of them.
  return reinterpret_cast<name_record*>(r);
}

template <typename T>
void append(T*& first, T*& last, T* r) {
  // The record's own link is overwritten, so it must not still be in use on another list.
  r->next = nullptr;
  if (!first) first = r;
  else last->next = r;
  last = r;
}

void mark_chars(bool table[256], const char* name) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name ? name : ""); *c; ++c) table[*c] = true;
}

// The caller passes the flag of its own kind, so images and vias each warn once until
// reset_library clears the flags.
void warn_wildcard_once(bool& warned, const char* name, const char* key) {
  if (warned || !name || !std::strchr(name, wildcard_char())) return;
  char w[2] = {wildcard_char(), 0};
  emit_message(key, w);
  warned = true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Images

image_typ::image_typ(const char* n) {
  // Construction alone puts the image on the list and in the table. No check for an existing name
  // is made, so a caller that wants one image per name asks find_image first.
  library_state& s = lib();
  name = dup_string(n);
  warn_wildcard_once(s.image_wildcard_warned, n, "wildcardDisabledImage");
  append(s.first_image, s.last_image, this);
  image_table().insert(this);
}

// Frees what the image owns but leaves the list, the name table and the pins alone. remove_image
// and reset_library take the image out of the table before they come here.
image_typ::~image_typ() {
  free_string(name);
  name = nullptr;
  destroy_rule(rule);
  rule = nullptr;
  free_place_elec(electrical);
  electrical = nullptr;
  delete_shape_chain(outline, true);
  outline = nullptr;
  delete_pin_assignment(pin_assignment);
  pin_assignment = nullptr;
  for (term_typ* b = bond_sites; b;) {
    term_typ* next = b->next_in_list;
    b->destroy();
    b = next;
  }
  bond_sites = nullptr;
  while (identical_groups) {
    // The next group is read first because free_identical_ref releases the record that holds the
    // link.
    identical_typ* next = identical_groups->next;
    free_links(identical_groups->members);
    free_identical_ref(&identical_groups);
    identical_groups = next;
  }
}

image_typ* image_typ::firstImage() { return lib().first_image; }
void image_typ::setFirstImage(image_typ* image) { lib().first_image = image; }

// Compares addresses, not names, and searches the keepouts of all images, so the cost grows with
// the library.
bool is_image_keepout_template(const term_typ* t) {
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    for (const term_typ* k = i->keepouts; k; k = k->next_in_list)
      if (k == t) return true;
  return false;
}

image_typ* new_image(const char* name) { return new (image_pool().alloc()) image_typ(name); }
image_typ* find_image(const char* name) { return name ? static_cast<image_typ*>(image_table().find(name)) : nullptr; }

void remove_image(image_typ* image, bool keep) {
  // The table decides whether the image is known: one that is not in it leaves the list untouched
  // and nothing is freed.
  if (!image || !image_table().remove_object(image)) return;
  library_state& s = lib();
  image_typ* previous = nullptr;
  for (image_typ* i = s.first_image; i; previous = i, i = i->next) {
    if (i != image) continue;
    if (previous) previous->next = i->next;
    else s.first_image = i->next;
    // Without this, removing the last image would leave the tail on a record that is off the list,
    // and the next append would link behind it. When the only image goes, the tail becomes null.
    if (s.last_image == i) s.last_image = previous;
    break;
  }
  image->next = nullptr;
  // With keep set, the image is only taken off the list and the table; its pins and its memory
  // stay, and the caller holds it from then on.
  if (!keep) {
    // Its pins go with it: left in the pin table under a freed image, they
    // would be found as pins of the next image made at the same address.
    unregister_image_pins(image);
    for (term_typ* pin = image->pins; pin;) {
      term_typ* next = pin->next_in_list;
      // Shapes are detached before the pin is destroyed, and the next pin is read before both.
      pin->detachShapes();
      pin->destroy();
      pin = next;
    }
    image->pins = nullptr;
    image->~image_typ();
    image_pool().free(image);
  }
}

image_typ* sort_images_by_name() {
  library_state& s = lib();
  // None or one image needs no sorting, and the tail is right already.
  if (!s.first_image || !s.first_image->next) return s.first_image;
  name_record* last = nullptr;
  s.first_image = reinterpret_cast<image_typ*>(image_table().load_sorted(as_record(s.first_image), &last));
  // Sorting relinks the whole list, so the tail has to be taken anew or later images would be
  // appended in the middle.
  s.last_image = reinterpret_cast<image_typ*>(last);
  return s.first_image;
}

int count_images() {
  int n = 0;
  for (image_typ* i = lib().first_image; i; i = i->next) ++n;
  return n;
}

bool collect_image_name_chars(bool table[256]) {
  for (image_typ* i = lib().first_image; i; i = i->next) mark_chars(table, i->name);
  return has_special_char(table, "wildcardDisabledImage");
}

// ---------------------------------------------------------------------------
// Padstacks and vias

void free_via_array_template(via_array_template_typ* t) {
  // Frees the cuts with their names and shapes, then the template itself; null is accepted, as a
  // padstack need not have one.
  if (!t) return;
  for (via_cut_typ* c = t->cuts; c;) {
    via_cut_typ* next = c->next;
    free_string(c->name);
    delete_shape_chain(c->no_connect, false);
    delete c;
    c = next;
  }
  delete t;
}

// The name is not freed here: reset_library frees it just before the delete, and other code that
// deletes a padstack has to do the same.
padstack_typ::~padstack_typ() {
  delete end_cap;
  end_cap = nullptr;
  delete_shape_chain(reduced, false);
  reduced = nullptr;
  free_via_array_template(va_template);
  va_template = nullptr;
  free_via_array_instances(va_instances);
  va_instances = nullptr;
  delete va_instance;
  va_instance = nullptr;
  destroy_rule(rule);
  rule = nullptr;
  free_property_list(properties);
  properties = nullptr;
}

padstack_typ* find_padstack(const char* name) {
  return name ? static_cast<padstack_typ*>(pads_table().find(name)) : nullptr;
}

padstack_typ* get_padstack(const char* name) {
  library_state& s = lib();
  // A padstack found by name becomes the current one just like a new one, so a following get_via
  // is attached to it either way.
  if (padstack_typ* p = find_padstack(name)) return s.current_pad = p;
  auto* p = new padstack_typ;
  p->name = dup_string(name);
  append(s.first_pad, s.last_pad, p);
  s.current_pad = p;
  pads_table().insert(p);
  return p;
}

padstack_typ* current_padstack() { return lib().current_pad; }
void set_current_padstack(padstack_typ* padstack) { lib().current_pad = padstack; }
padstack_typ* first_padstack() { return lib().first_pad; }
term_typ* first_via_definition() { return lib().first_via; }

// Finds or makes the via of that name and ties it to the current padstack. A terminal is prepared
// before the search, and if the name exists already it is kept as the scratch via for the next
// call.
term_typ* get_via(const char* name) {
  library_state& s = lib();
  term_typ* v = s.scratch_via;
  // The scratch terminal still holds what an earlier call left in it, so it is reset before use.
  if (v) v->reset();
  else v = clone_terminal(nullptr);
  v->other_word = -1;
  v->setNode(VIA);
  warn_wildcard_once(s.via_wildcard_warned, name, "wildcardDisabledVia");
  v->pname = string_arena_add(name ? name : "");
  // Sorted insertion by name under the design's case rule.
  term_typ* result = nullptr;
  term_typ* previous = nullptr;
  // Stops at the first name that is equal or greater. With A and C on the list, B passes A, stops
  // at C and is linked between them; a name before A becomes the new head.
  for (term_typ* t = s.first_via; t; previous = t, t = t->next_in_list) {
    const int c = compare_natural(v->pname, t->pname, names_case_sensitive);
    if (c == 0) {
      result = t;
      break;
    }
    if (c < 0) {
      v->next_in_list = t;
      if (previous) previous->next_in_list = v;
      else s.first_via = v;
      result = v;
      break;
    }
  }
  // The search ran off the end, so the name sorts after all others or the list is empty. Only this
  // branch moves last_via.
  if (!result) {
    v->next_in_list = nullptr;
    if (s.last_via) s.last_via->next_in_list = v;
    else s.first_via = v;
    s.last_via = v;
    result = v;
  }
  const bool fresh = result == v;
  // Once linked, the terminal belongs to the list and must not be reused, so the scratch pointer
  // is cleared.
  s.scratch_via = fresh ? nullptr : v;
  // Done for an existing via as well: it is moved to the current padstack, or to none when there
  // is no current one.
  result->p_pads = s.current_pad;
  if (s.current_pad) s.current_pad->via = result;
  // Only a via just linked is added to the table; one that was found is there already.
  if (fresh) via_table_add(result);
  return result;
}

namespace {

// Records taken out of the lists by an undo: kept for a redo, freed with
// the library.
struct retired_records {
  std::vector<padstack_typ*> padstacks;
  std::vector<term_typ*> vias;
};
// A retired record is in neither the lists nor the name tables, so this is its only owner until a
// restore takes it back or reset_library frees it.
retired_records& retired() {
  static auto* r = new retired_records;
  return *r;
}

template <typename T>
void erase_item(std::vector<T*>& v, const T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

template <typename T>
bool contains(const std::vector<T*>& v, const T* x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// Copies pointers and their order, not the records, so a restore brings back membership and the
// current padstack but not changed contents. A snapshot is of no use after reset_library, which
// deletes the records.
library_lists library_lists_now() {
  library_lists lists;
  for (padstack_typ* p = lib().first_pad; p; p = p->next) lists.padstacks.push_back(p);
  for (term_typ* v = lib().first_via; v; v = v->next_in_list) lists.vias.push_back(v);
  lists.current = lib().current_pad;
  return lists;
}

// First retires the records that the snapshot lacks, then rebuilds both lists in the snapshot's
// order. With A, B, C present and A, B in the snapshot, C is retired; restoring a snapshot of A,
// B, C later puts C back on the list and in the table.
void restore_library_lists(const library_lists& lists) {
  library_state& s = lib();
  for (padstack_typ* p = s.first_pad; p; p = p->next)
    if (!contains(lists.padstacks, p)) {
      pads_table().remove_object(p);
      retired().padstacks.push_back(p);
    }
  for (term_typ* v = s.first_via; v; v = v->next_in_list)
    if (!contains(lists.vias, v)) {
      via_table_remove(v);
      retired().vias.push_back(v);
    }
  // The old links were needed for the walks above, so the lists are emptied only now.
  s.first_pad = s.last_pad = nullptr;
  for (padstack_typ* p : lists.padstacks) {
    // Only a record coming back from retirement goes into the table again; the others never left
    // it.
    if (contains(retired().padstacks, p)) {
      erase_item(retired().padstacks, p);
      pads_table().insert(p);
    }
    append(s.first_pad, s.last_pad, p);
  }
  s.first_via = s.last_via = nullptr;
  for (term_typ* v : lists.vias) {
    if (contains(retired().vias, v)) {
      erase_item(retired().vias, v);
      via_table_add(v);
    }
    v->next_in_list = nullptr;
    // Vias are chained by next_in_list, which append does not handle, so the tail is kept by hand.
    // The snapshot's order keeps the name sorting that get_via relies on.
    if (s.last_via) s.last_via->next_in_list = v;
    else s.first_via = v;
    s.last_via = v;
  }
  s.current_pad = lists.current;
}

bool collect_via_name_chars(bool table[256]) {
  for (term_typ* v = lib().first_via; v; v = v->next_in_list) mark_chars(table, v->pname);
  return has_special_char(table, "wildcardDisabledVia");
}

// Makes a placed via apart from the sorted definitions: it enters neither first_via nor the via
// table, and several may share the current padstack.
term_typ* make_via_on_list(term_typ** list, int32_t x, int32_t y, int low, int high, double rotation,
                           void* near_object) {
  term_typ* v = new_terminal(VIA, x, y, low, high, rotation);
  if (!v) return nullptr;
  v->p_pads = lib().current_pad;
  if (near_object)
    if (void** p = v->nearSlot(true)) *p = near_object;
  // The via goes to the front of the caller's list, so the list runs from newest to oldest;
  // without a list it stands alone.
  v->next_in_list = list ? *list : nullptr;
  if (list) *list = v;
  return v;
}

// ---------------------------------------------------------------------------
// Classes, layer sets, groups

net_class_typ* get_class(const char* name, int index) {
  library_state& s = lib();
  if (auto* c = static_cast<net_class_typ*>(class_table().find(name))) return current_class = c;
  auto* c = new net_class_typ;
  c->name = string_arena_add(name);
  // The index is taken only when the class is made; asking again with another index leaves the
  // first one in place.
  c->index = static_cast<int16_t>(index);
  append(s.first_class, s.last_class, c);
  class_table().insert(c);
  return current_class = c;
}

net_class_typ* first_class() { return lib().first_class; }

layer_set_typ* get_layer_set(const char* name, int index) {
  library_state& s = lib();
  // An existing set becomes current and keeps its own index, as with get_class.
  if (auto* l = find_layer_set(name)) return current_layer_set = l;
  auto* l = new layer_set_typ;
  l->name = string_arena_add(name);
  l->index = static_cast<int16_t>(index);
  append(s.first_set, s.last_set, l);
  layerset_table().insert(l);
  return current_layer_set = l;
}

layer_set_typ* find_layer_set(const char* name) {
  return name ? static_cast<layer_set_typ*>(layerset_table().find(name)) : nullptr;
}
layer_set_typ* first_layer_set() { return lib().first_set; }
layer_set_typ* find_user_layer_set(const char* name) {
  return name ? static_cast<layer_set_typ*>(user_layerset_table().find(name)) : nullptr;
}
layer_set_typ* find_any_layer_set(const char* name) {
  // A user layer set hides an ordinary one of the same name.
  if (layer_set_typ* l = find_user_layer_set(name)) return l;
  return find_layer_set(name);
}

void named_record_new(const char* name, fromto_group_typ** result) {
  library_state& s = lib();
  // The record is made before the name is known to be new, because insert_name_sorted links the
  // one it is given. When it reports an existing record, the new one was not linked and can be
  // deleted.
  auto* g = new fromto_group_typ;
  name_record* found = nullptr;
  insert_name_sorted(name ? name : "", reinterpret_cast<name_record**>(&s.first_group),
                     reinterpret_cast<name_record**>(&s.last_group), as_record(g), &found);
  if (found) {
    delete g;
    g = reinterpret_cast<fromto_group_typ*>(found);
  }
  if (result) *result = g;
}

fromto_group_typ* first_fromto_group() { return lib().first_group; }

// ---------------------------------------------------------------------------
// Key bindings

void add_key_binding(const char* key, const char* command) {
  if (!key) return;
  library_state& s = lib();
  auto* b = new key_binding_typ;
  // Key and command are copied, so the caller's strings may go; free_key_binding releases the
  // copies.
  b->key = dup_string(key);
  b->command = dup_string(command ? command : "");
  append(s.first_key, s.last_key, b);
  key_table().insert(b);
}

key_binding_typ* find_key_binding(const char* key) {
  return key ? static_cast<key_binding_typ*>(key_table().find(key)) : nullptr;
}

key_binding_typ* first_key_binding() { return lib().first_key; }

bool remove_key_binding(const char* key) {
  if (!key || !*key) return false;
  key_binding_typ* b = find_key_binding(key);
  if (!b) return false;
  // Taken out of the table while its key string still exists, and freed only after it has left the
  // list as well.
  key_table().remove_object(b);
  library_state& s = lib();
  key_binding_typ* previous = nullptr;
  for (key_binding_typ* k = s.first_key; k; previous = k, k = k->next) {
    if (k != b) continue;
    if (previous) previous->next = k->next;
    else s.first_key = k->next;
    if (s.last_key == k) s.last_key = previous;
    break;
  }
  free_key_binding(b);
  return true;
}

// Does not unlink anything: the binding must be off the list and out of the table before it comes
// here.
void free_key_binding(key_binding_typ* binding) {
  if (!binding) return;
  free_string(binding->key);
  free_string(binding->command);
  delete binding;
}

// ---------------------------------------------------------------------------
// The design record

void make_design_record(const char* design_path) {
  library_state& s = lib();
  // A spare record is kept between calls. If the path is known already, the spare is not placed
  // and serves the next call, so repeated calls with one path allocate at most one extra record.
  if (!s.kept_design) s.kept_design = new design_record_typ;
  design_record_typ* r = s.kept_design;
  name_record* found = nullptr;
  insert_name_sorted(design_path ? design_path : "", reinterpret_cast<name_record**>(&s.first_design),
                     reinterpret_cast<name_record**>(&s.last_design), as_record(r), &found);
  if (found) {
    s.current_design = reinterpret_cast<design_record_typ*>(found);
  } else {
    s.current_design = r;
    s.kept_design = nullptr;  // placed: the next call needs a record of its own
  }
}

design_record_typ* current_design_record() { return lib().current_design; }

// ---------------------------------------------------------------------------
// The routing history

pass_stats_typ* new_pass_stats(int pass_kind, void* pass_a, void* pass_b, double value_a, double value_b) {
  library_state& s = lib();
  auto* p = new pass_stats_typ;
  p->pass_kind = pass_kind;
  p->pass_a = pass_a;
  p->pass_b = pass_b;
  p->value_a = value_a;
  p->value_b = value_b;
  p->time_stamp = 0;
  append(s.first_pass, s.last_pass, p);
  // Set once by the first pass and then left alone until reset_library.
  if (!s.very_first_pass) s.very_first_pass = p;
  return p;
}

pass_stats_typ* first_pass_stats() { return lib().first_pass; }

// ---------------------------------------------------------------------------

void reset_library() {
  reset_rule_holders();
  library_state& s = lib();
  image_table().clear();
  for (image_typ* i = s.first_image; i;) {
    image_typ* next = i->next;
    // The pool gets the memory back only after the destructor has released what the image owns.
    i->~image_typ();
    image_pool().free(i);
    i = next;
  }
  pads_table().clear();
  for (padstack_typ* p = s.first_pad; p;) {
    padstack_typ* next = p->next;
    // The padstack's destructor leaves the name alone, so it is freed here, and again for the
    // retired ones below.
    free_string(p->name);
    delete p;
    p = next;
  }
  for (term_typ* v = s.first_via; v;) {
    term_typ* next = v->next_in_list;
    via_table_remove(v);
    v->destroy();
    v = next;
  }
  // The scratch via is on no list, so the loop above did not reach it.
  if (s.scratch_via) s.scratch_via->destroy();
  // Retired records are on no list either, so freeing them here releases nothing twice.
  for (padstack_typ* p : retired().padstacks) {
    free_string(p->name);
    delete p;
  }
  for (term_typ* v : retired().vias) v->destroy();
  retired() = retired_records{};
  class_table().clear();
  for (net_class_typ* c = s.first_class; c;) {
    net_class_typ* next = c->next;
    free_links(c->nets);
    destroy_rule(c->rule);
    destroy_rule(c->working_rule);
    delete c;
    c = next;
  }
  layerset_table().clear();
  for (layer_set_typ* l = s.first_set; l;) {
    layer_set_typ* next = l->next;
    delete l;
    l = next;
  }
  for (key_binding_typ* k = s.first_key; k;) {
    key_binding_typ* next = k->next;
    // The key table is not cleared as a whole; each binding is removed while its key can still be
    // read.
    key_table().remove_object(k);
    free_key_binding(k);
    k = next;
  }
  for (pass_stats_typ* p = s.first_pass; p;) {
    pass_stats_typ* next = p->next;
    delete p;
    p = next;
  }
  // Groups and design records keep their arena names; the records go.
  for (fromto_group_typ* g = s.first_group; g;) {
    fromto_group_typ* next = g->next;
    free_links(g->members);
    destroy_rule(g->rule);
    delete g;
    g = next;
  }
  for (design_record_typ* d = s.first_design; d;) {
    design_record_typ* next = d->next;
    delete d;
    d = next;
  }
  // The spare record was never linked, so the loop over the design records did not delete it; it
  // may be null.
  delete s.kept_design;
  // Clears all heads, tails and current pointers together, and lets the wildcard warnings appear
  // again for the next design.
  s = library_state();
  current_class = nullptr;
  current_layer_set = nullptr;
}
