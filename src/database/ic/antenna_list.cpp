/*
 * Keeps antenna data per layer, an area, a perimeter and a capacity with an optional group of
 * pins, in linked lists that own their entries, names and group records. Flag bits in an entry
 * tell which values are present, and a selector picks the values that merge, forget and clear work
 * on. A terminal holds its list through an untyped slot: merging creates the list on demand, and
 * unmerging frees it once nothing is left in it. The check of an image's pins resolves layer names
 * first, then sorts the entries by layer and fills gaps, and only then ties group names to pins.
 * The report routines print the values and penalties from the same entries.
 */
#include "database/ic/antenna_list.h"

#include <algorithm>
#include <initializer_list>
#include <strings.h>
#include <vector>

#include "runtime/hash_table.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/properties.h"
#include "database/term.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"

namespace {

// A null name compares as an empty one, so two unnamed entries match each other. Whether case
// matters follows the global names_case_sensitive setting.
bool same_layer_name(const char* a, const char* b) {
  return compare_natural(a ? a : "", b ? b : "", names_case_sensitive) == 0;
}

// Deep copy in the same order: each new record owns its own name string, while the object pointer
// is shared because the group does not own the pins. The tail pointer keeps the order without
// walking the copy again.
antenna_pin_ref* copy_group(const antenna_pin_ref* group) {
  antenna_pin_ref* head = nullptr;
  antenna_pin_ref** tail = &head;
  for (const antenna_pin_ref* r = group; r; r = r->next) {
    auto* c = new antenna_pin_ref;
    c->name = dup_string(r->name ? r->name : "");
    c->object = r->object;
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// Frees the records and their names only; the pins they point to are left alone.
void delete_group(antenna_pin_ref* group) {
  while (group) {
    antenna_pin_ref* next = group->next;
    free_string(group->name);
    delete group;
    group = next;
  }
}

// Expects exactly one value bit. Anything other than the area or perimeter bit falls through to
// the capacity, so a combination of bits must be split up by the caller first.
double* value_of(antenna_entry* e, int bit) {
  return bit == antenna_flags::kArea ? &e->area : bit == antenna_flags::kPerimeter ? &e->perimeter : &e->capacity;
}

// Keeps the value and its flag bit in step: zero means absent. Storing 2.5 as the area sets the
// area bit, storing 0.0 clears it again.
void set_value(antenna_entry* e, int bit, double v) {
  *value_of(e, bit) = v;
  if (v != 0.0) e->flags |= bit;
  else e->flags &= ~bit;
}

constexpr int kValueBits[3] = {antenna_flags::kArea, antenna_flags::kPerimeter, antenna_flags::kCapacity};

// The value bits a selector names.
int selected_bits(int selector) {
  // The selector constants share their bit values with the entry flags, so a single selector can
  // be masked directly; bits that name no value are dropped.
  return selector == ANT_ALL ? antenna_flags::kArea | antenna_flags::kPerimeter | antenna_flags::kCapacity
                             : selector & (antenna_flags::kArea | antenna_flags::kPerimeter | antenna_flags::kCapacity);
}

}  // namespace

antenna_list* new_antenna_list() { return new antenna_list; }

// Deleting an entry does not follow its next pointer, so the successor is read before the head is
// freed.
void delete_antenna_list(antenna_list* list) {
  if (!list) return;
  while (list->head) {
    antenna_entry* next = list->head->next;
    delete_antenna_entry(list->head);
    list->head = next;
  }
  delete list;
}

antenna_entry* new_antenna_entry(const char* layer_name) {
  auto* e = new antenna_entry;
  e->layer_name = dup_string(layer_name ? layer_name : "");
  return e;
}

// Names and group are duplicated, the layer pointer is shared. The next link is not taken over;
// the caller puts the copy into a list.
antenna_entry* copy_antenna_entry(const antenna_entry* entry) {
  auto* e = new antenna_entry;
  e->layer_name = dup_string(entry->layer_name ? entry->layer_name : "");
  e->layer = entry->layer;
  e->area = entry->area, e->perimeter = entry->perimeter, e->capacity = entry->capacity;
  e->flags = entry->flags;
  e->group = copy_group(entry->group);
  return e;
}

void delete_antenna_entry(antenna_entry* entry) {
  if (!entry) return;
  free_string(entry->layer_name);
  delete_group(entry->group);
  delete entry;
}

antenna_entry* find_antenna_entry(const antenna_list* list, const char* layer_name) {
  for (antenna_entry* e = list ? list->head : nullptr; e; e = e->next)
    if (same_layer_name(e->layer_name, layer_name)) return e;
  return nullptr;
}

// Merges the source entries into the target layer by layer, with the source winning where both
// have a value. The source must not be the target's own chain, because a replaced group is freed
// before the new one is copied.
void antenna_list_merge(antenna_list* target, const antenna_entry* source, int selector) {
  if (!target) return;
  const int bits = selected_bits(selector);
  for (const antenna_entry* s = source; s; s = s->next) {
    antenna_entry* t = find_antenna_entry(target, s->layer_name);
    // A layer new to the target arrives whole, with all its values and its group, whatever the
    // selector says. Entries are pushed at the head, so source layers 1, 2 end up as 2, 1;
    // validation later sorts by layer.
    if (!t) {
      antenna_entry* c = copy_antenna_entry(s);
      c->next = target->head;
      target->head = c;
      continue;
    }
    // Only values that are both selected and present in the source are written, so a value missing
    // there leaves the target's value standing.
    for (int bit : kValueBits)
      if ((bits & bit) && (s->flags & bit)) set_value(t, bit, *value_of(const_cast<antenna_entry*>(s), bit));
    // The active bit is turned on only when the source was given it explicitly, but turned off
    // whenever the source lacks it. A source that is active without the given bit leaves the
    // target as it was.
    if (s->flags & antenna_flags::kActiveGiven) t->flags |= antenna_flags::kActive;
    if (!(s->flags & antenna_flags::kActive)) t->flags &= ~antenna_flags::kActive;
    if (s->group) {
      delete_group(t->group);
      t->group = copy_group(s->group);
    }
  }
}

// With ANT_ALL every entry goes. Any other selector must name a single value, which is zeroed in
// each entry; entries left without content are then unlinked.
void antenna_list_clear(antenna_list* list, int selector) {
  if (!list) return;
  antenna_entry** link = &list->head;
  while (antenna_entry* e = *link) {
    bool remove = selector == ANT_ALL;
    if (!remove) {
      const int bit = selected_bits(selector);
      *value_of(e, bit) = 0.0;
      e->flags &= ~bit;
      // An entry whose active bit is off is kept even when all its values are zero, since being
      // inactive is information in itself.
      remove = (e->flags & antenna_flags::kActive) && !e->group && e->area == 0.0 && e->perimeter == 0.0 &&
               e->capacity == 0.0;
    }
    if (remove) {
      *link = e->next;
      delete_antenna_entry(e);
    } else {
      link = &e->next;
    }
  }
}

// Takes back from the target what the source describes: with ANT_ALL the whole entry of each layer
// the source names, otherwise just the selected value. Layers that the source does not name stay
// untouched.
void antenna_list_forget(antenna_list* target, const antenna_list* source, int selector) {
  if (!target) return;
  // A source that is null, empty or starts with an unnamed entry stands for all layers, so the
  // target is cleared for the selector and any later source entries are not looked at.
  if (!source || !source->head || !source->head->layer_name || !*source->head->layer_name) {
    antenna_list_clear(target, selector);
    return;
  }
  antenna_entry** link = &target->head;
  while (antenna_entry* e = *link) {
    const antenna_entry* s = find_antenna_entry(source, e->layer_name);
    if (s && selector == ANT_ALL) {
      *link = e->next;
      delete_antenna_entry(e);
      continue;
    }
    if (s) {
      const int bit = selected_bits(selector);
      // The value is dropped because the source has one for this layer; the two numbers are not
      // compared, and nothing is subtracted.
      if (s->flags & bit) {
        *value_of(e, bit) = 0.0;
        e->flags &= ~bit;
      }
      if (s->flags & antenna_flags::kGroupGiven) {
        delete_group(e->group);
        e->group = nullptr;
      }
    }
    link = &e->next;
  }
}

bool antenna_list_has_no_values(const antenna_list* list, int selector) {
  for (const antenna_entry* e = list ? list->head : nullptr; e; e = e->next) {
    // The comparison is exact: an entry counts as empty only when the active bit is its sole flag.
    // A value bit, another mark, or a cleared active bit all make the list worth keeping. An empty
    // or null list has no values.
    if (e->flags != antenna_flags::kActive) return false;
    if (selector == ANT_ALL && e->group) return false;
  }
  return true;
}

bool antenna_list_has_value(const antenna_list* list, int selector) {
  const int bits = selected_bits(selector);
  for (const antenna_entry* e = list ? list->head : nullptr; e; e = e->next)
    if (e->flags & bits) return true;
  return false;
}

// Reads one value, so ANT_ALL is refused. On false, out is left unwritten and the caller's earlier
// content remains; out may be null to ask only whether the value is there.
bool antenna_entry_value(const antenna_entry* entry, int selector, double* out) {
  const int bit = selected_bits(selector);
  if (!entry || selector == ANT_ALL || !(entry->flags & bit)) return false;
  if (out) *out = *value_of(const_cast<antenna_entry*>(entry), bit);
  return true;
}

// -- the terminal's list --------------------------------------------------------------------

antenna_list* term_antenna_list(const term_typ* term) {
  return term ? static_cast<antenna_list*>(term->antenna()) : nullptr;
}

// Merges one value kind at a time, skipping kinds the list has nowhere, so a list holding only
// groups and no values adds no entries. The terminal gets copies, and the caller keeps ownership
// of the list passed in.
void term_antenna_merge(term_typ* term, const antenna_list* list) {
  if (!term || !list) return;
  void** slot = term->antennaSlot(true);
  if (!slot) return;
  if (!*slot) *slot = new_antenna_list();
  auto* own = static_cast<antenna_list*>(*slot);
  for (int selector : {ANT_SEL_AREA, ANT_SEL_PERIMETER, ANT_SEL_CAPACITY})
    if (antenna_list_has_value(list, selector)) antenna_list_merge(own, list->head, selector);
  // The violated mark is only ever raised here; merging a list without it does not clear the
  // terminal's.
  if (list->violated) own->violated = list->violated;
}

// Counterpart of term_antenna_merge: it forgets each value kind that both lists hold, then frees
// the terminal's list if nothing is left, so pointers from term_antenna_list must be fetched again
// afterwards.
void term_antenna_unmerge(term_typ* term, const antenna_list* list) {
  antenna_list* own = term_antenna_list(term);
  if (!own || !list) return;
  for (int selector : {ANT_SEL_AREA, ANT_SEL_PERIMETER, ANT_SEL_CAPACITY})
    if (antenna_list_has_value(own, selector) && antenna_list_has_value(list, selector))
      antenna_list_forget(own, list, selector);
  if (antenna_list_has_no_values(own, ANT_ALL)) term_antenna_free(term);
}

// The slot is set to null after the delete, so a second call finds nothing to do.
void term_antenna_free(term_typ* term) {
  if (!term) return;
  void** slot = term->antennaSlot(false);
  if (!slot || !*slot) return;
  delete_antenna_list(static_cast<antenna_list*>(*slot));
  *slot = nullptr;
}

// Gives the name of the layer's function and returns whether such a layer collects antenna data.
// The name is a static string that must not be freed.
bool layer_function_name(const layer_typ* layer, const char** name) {
  struct function_row {
    const char* name;
    bool antenna;
  };
  static const function_row kFunctions[] = {
      {"unknown function", false}, {"metal", true},        {"local interconnect", true}, {"polysilicon", true},
      {"N-diffusion", false},      {"P-diffusion", false}, {"N-well", false},            {"P-well", false},
      {"N-substrate", false},      {"P-substrate", false}, {"n+ implant", false},        {"p+ implant", false},
      {"contact/via cut", false}};
  // The code indexes the table, so the row order matters: 1 is metal, 3 is polysilicon, 12 the
  // last row. A null layer, a negative code or 13 and above all yield row 0, which is no antenna
  // layer.
  const int code = layer ? layer->function : 0;
  const function_row& row =
      code > 0 && code < static_cast<int>(sizeof kFunctions / sizeof *kFunctions) ? kFunctions[code] : kFunctions[0];
  if (name) *name = row.name;
  return row.antenna;
}

bool antenna_property(void* object, int object_kind, int selector, double* out) {
  const char* name = selector == ANT_SEL_AREA        ? "antenna_area_coeff"
                     : selector == ANT_SEL_PERIMETER ? "antenna_perimeter_coeff"
                     : selector == ANT_SEL_CAPACITY  ? "antenna_capacity"
                                                     : nullptr;
  // ANT_ALL or a combination of selectors has no property name of its own and is answered with
  // false.
  if (!name) return false;
  property_value_text value;
  int kind = object_kind, value_kind = 0;
  if (find_object_property(object, &kind, name, &value, &value_kind, false) != 0) return false;
  // Integer and real properties are both accepted and delivered as a double; any other kind is
  // reported and out stays unwritten.
  if (value_kind == prop_kind::kInteger) *out = value.int_value;
  else if (value_kind == prop_kind::kReal) *out = value.real_value;
  else {
    emit_message("unknownObjectType", "property_object", name);
    return false;
  }
  return true;
}

// A pin without the property is no I/O pin. For a text value only "off", in any case, means no;
// every other text counts as yes. Numbers count as yes when they are not zero.
bool is_io_pin(const term_typ* pin) {
  property_value_text value;
  int kind = pin->component() ? PROP_COMPONENT_PIN : PROP_IMAGE_PIN;
  int value_kind = 0;
  if (find_object_property(const_cast<term_typ*>(pin), &kind, "io_pin", &value, &value_kind, false) != 0) return false;
  if (value_kind == prop_kind::kText) return strcasecmp(value.text.c_str(), "off") != 0;
  return value_kind == prop_kind::kInteger ? value.int_value != 0 : value.real_value != 0;
}

// -- validation --------------------------------------------------------------------

bool antenna_list_validate_layers(antenna_list* list) {
  // Returns true on error. The loop goes on after a bad entry so that one run reports every
  // problem, and entries whose layer is already resolved skip the lookup by name.
  bool error = false;
  for (antenna_entry* e = list->head; e; e = e->next) {
    if (!e->layer) {
      layer_typ* l = find_design_layer(e->layer_name);
      if (!l) {
        emit_message("layerNotFound", e->layer_name);
        error = true;
        continue;
      }
      // Only routing layers carry a number.
      if (l->index == 0 || layer_record(l->index) != l) {
        emit_message("layerNotSignal", e->layer_name);
        error = true;
        continue;
      }
      e->layer = l;
    }
    if (!layer_function_name(e->layer, nullptr)) {
      emit_message("notAntennaLayer", e->layer_name);
      error = true;
    }
  }
  // Sorting dereferences each entry's layer, so it may only run when every layer was resolved. On
  // error the list keeps its order, though some entries may already have their layer set.
  if (error) return true;
  std::vector<antenna_entry*> entries;
  for (antenna_entry* e = list->head; e; e = e->next) entries.push_back(e);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const antenna_entry* a, const antenna_entry* b) { return a->layer->index < b->layer->index; });
  antenna_entry** tail = &list->head;
  for (antenna_entry* e : entries) {
    *tail = e;
    tail = &e->next;
  }
  *tail = nullptr;
  // Every antenna layer between two entries takes the lower one's capacity
  // and group: the charge a gate tolerates does not end at a skipped layer.
  for (antenna_entry* e = list->head; e && e->next; e = e->next) {
    antenna_entry* upper = e->next;
    // With entries on layers 1 and 4, and 2 and 3 being antenna layers, both get an entry with the
    // capacity of layer 1. The start index is computed once, so moving e on to the new entry does
    // not disturb the loop, and the outer loop continues at the upper entry.
    for (int z = e->layer->index + 1; z < upper->layer->index; ++z) {
      layer_typ* l = layer_record(z);
      if (!l || !layer_function_name(l, nullptr)) continue;
      antenna_entry* fill = new_antenna_entry(l->name);
      fill->layer = l;
      fill->capacity = e->capacity;
      fill->group = copy_group(e->group);
      fill->flags = e->flags;
      fill->next = upper;
      e->next = fill;
      e = fill;
    }
  }
  return false;
}

// Turns the names of a group into pins of the image and makes sure the pin itself is a member. A
// group with no unresolved record is left exactly as it is, without adding the pin, so a repeated
// call changes nothing.
bool antenna_entry_resolve_group(antenna_entry* entry, term_typ* pin, image_typ* image) {
  bool resolved = true;
  for (antenna_pin_ref* r = entry->group; r; r = r->next)
    if (!r->object) resolved = false;
  if (resolved) return false;
  std::vector<antenna_pin_ref*> members;
  for (antenna_pin_ref* r = entry->group; r; r = r->next) members.push_back(r);
  // Sorting puts records of the same name next to each other, which the look at the following
  // member below relies on. The vector is also a snapshot: records pushed onto the group during
  // the loop are not visited. The list itself is not reordered.
  std::stable_sort(members.begin(), members.end(), [](const antenna_pin_ref* a, const antenna_pin_ref* b) {
    return compare_natural(a->name, b->name, names_case_sensitive) < 0;
  });
  bool stopped_early = false;
  for (size_t i = 0; i < members.size(); ++i) {
    antenna_pin_ref* m = members[i];
    if (m->object) continue;
    bool first = true;
    for (term_typ* p = image->pins; p; p = p->next_in_list) {
      // The first pin of that name fills the record itself, and further pins of the name get new
      // records. For a group naming A and an image with two pins A, the group ends up with two
      // records. If A is listed twice, only its last record adds the extra pins, so they are not
      // added once per mention.
      if (!p->pname || !compare_names(p->pname, m->name)) continue;
      if (first) {
        m->object = p;
        first = false;
      } else if (i + 1 == members.size() || !compare_names(members[i + 1]->name, m->name)) {
        // Pins may share a name: each copy is in the group.
        auto* copy = new antenna_pin_ref;
        copy->name = dup_string(m->name);
        copy->object = p;
        copy->next = entry->group;
        entry->group = copy;
      }
    }
    if (first) {
      emit_message("pinNotFindInImage", m->name, image->name ? image->name : "");
      stopped_early = i + 1 < members.size();
      break;
    }
  }
  bool has_self = false;
  for (antenna_pin_ref* r = entry->group; r; r = r->next)
    if (r->object == pin) has_self = true;
  // Membership is tested by pin address rather than by name, because another pin may carry the
  // same name.
  if (!has_self) {
    auto* self = new antenna_pin_ref;
    self->name = dup_string(pin->pname ? pin->pname : "");
    self->object = pin;
    self->next = entry->group;
    entry->group = self;
  }
  return stopped_early;
}

// Returns true on error. Ports and I/O pins are exempt and their lists stay unvalidated. Layers
// come first, and a layer error leaves the groups unresolved; a group error does not stop the
// remaining entries from being handled.
bool antenna_list_check(antenna_list* list, image_typ* image, const net_typ* port, term_typ* pin, bool propagate) {
  if (port || is_io_pin(pin)) return false;
  if (antenna_list_validate_layers(list)) return true;
  bool error = false;
  for (antenna_entry* e = list->head; e; e = e->next) {
    if (!e->group) continue;
    if (antenna_entry_resolve_group(e, pin, image)) error = true;
    // Stand-in until equivalent pins are made consistent: with propagation
    // the members keep the data they were given.
    (void)propagate;
  }
  return error;
}

// Visits every pin of every image even after an error, then emits one closing message. A list that
// passes the check but holds nothing is freed, while a list that failed is kept.
bool check_image_antenna_data() {
  bool error = false;
  for (image_typ* image = image_typ::firstImage(); image; image = image->next)
    for (term_typ* pin = image->pins; pin; pin = pin->next_in_list) {
      antenna_list* list = term_antenna_list(pin);
      if (!list) continue;
      if (antenna_list_check(list, image, nullptr, pin, true)) error = true;
      else if (antenna_list_has_no_values(list, ANT_ALL)) term_antenna_free(pin);
    }
  if (error) emit_message("errorInAntennaRule");
  return error;
}

// -- the report form ------------------------------------------------------------------------

namespace {

// The title is printed with the first entry that has the value, so a kind without entries leaves
// no heading. Later rows are indented with tabs instead. The const_cast is needed only because
// value_of returns a writable pointer; nothing is changed.
void print_values(FILE* f, const antenna_list* list, int bit, const char* title) {
  bool first = true;
  for (const antenna_entry* e = list->head; e; e = e->next) {
    if (!(e->flags & bit)) continue;
    if (first) out_fprintf(f, "     %17s:\t", title);
    else out_fprintf(f, "\t\t\t");
    first = false;
    out_fprintf(f, "(%s\t%.4f", e->layer_name ? e->layer_name : "", *value_of(const_cast<antenna_entry*>(e), bit));
    if (e->group) {
      out_fprintf(f, "\t(pin_group");
      for (const antenna_pin_ref* r = e->group; r; r = r->next) out_fprintf(f, " %s", r->name ? r->name : "");
      out_fprintf(f, ")");
    }
    out_fprintf(f, ")\n");
  }
}

void print_penalty(FILE* f, const antenna_list* list, const antenna_penalty_rules& rules) {
  out_fprintf(f, "     %17s:", "Penalty");
  bool printed = false;
  double running = 0.0;
  // The order of the rules, not of the list, decides the order of summing and printing. A rule
  // whose layer has no entry is skipped and leaves the running sum as it was.
  for (const antenna_penalty_rules::layer_rule& rule : rules.layers) {
    const antenna_entry* e = find_antenna_entry(list, rule.name);
    if (!e) continue;
    if (rules.sum_gate) {
      // With sum_wire the sum carries over from layer to layer. Take two layers with coefficient
      // 2, area 10 and capacity 15, and no perimeter share: the penalties are 5 and 25 with it, 5
      // and 5 without.
      if (!rules.sum_wire) running = 0.0;
      if (rule.area_coeff > 0) running += rule.area_coeff * e->area;
      if (rule.perimeter_coeff > 0) running += rule.perimeter_coeff * e->perimeter;
    }
    const double penalty = running - e->capacity;
    // The small threshold instead of zero keeps rounding residue from showing up as a penalty.
    if (penalty >= 0.00001) {
      out_fprintf(f, "\t(%s %.4f)", rule.name ? rule.name : "", penalty);
      printed = true;
    }
  }
  out_fprintf(f, printed ? "\n\n" : "\tNone.\n\n");
}

}  // namespace

// The penalty line needs both the rules and a list marked violated. A null list is allowed and
// prints just the two blank lines.
void antenna_list_print(FILE* f, const antenna_list* list, const antenna_penalty_rules* rules) {
  out_fprintf(f, "\n");
  if (list && rules && list->violated) print_penalty(f, list, *rules);
  if (list && !antenna_list_has_no_values(list, ANT_ALL)) {
    print_values(f, list, antenna_flags::kCapacity, "Antenna Capacity");
    print_values(f, list, antenna_flags::kArea, "Antenna Area");
    print_values(f, list, antenna_flags::kPerimeter, "Antenna Perimeter");
  }
  out_fprintf(f, "\n");
}
