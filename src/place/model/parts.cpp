/*
 * Builds parts from the names a caller reads in and records which components they are mapped onto.
 * A part is found or made first, then begin_part_pin_list clears the lookup tables, then pins,
 * gates and sub-gates are added, each call handing back the record the next one takes. Sub-gates
 * are numbered last, once the gates carry their numbers. Records come from chunk allocators and
 * hang in name-sorted lists. A mapping is held twice, in the part's components list and in a map
 * from component to part, with separate maps for logical and physical parts.
 */
#include "place/model/parts.h"

#include <unordered_map>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "runtime/hash_table.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"

namespace {

// Hands out zeroed records of one kind from chunks of per_chunk records,
// never giving one back.
template <typename T>
class chunk_allocator {
 public:
  // The text is kept as a pointer, not copied, and must hold one %d for the chunk size.
  chunk_allocator(int per_chunk, const char* log_text) : per_chunk_(per_chunk), log_text_(log_text) {}
  T* take() {
    // The empty test is needed for the first call, when used_ is still 0 and no chunk exists. With
    // 100 per chunk, calls 1 and 101 allocate.
    if (used_ == per_chunk_ || chunks_.empty()) {
      if (log_level >= 2) out_printf(log_text_, per_chunk_);
      // The zeroes come from the record types' own member initialisers; a field added without one
      // would start undefined. Each chunk is its own array, so records keep their address when the
      // vector of chunks grows.
      chunks_.push_back(new T[per_chunk_]);
      used_ = 0;
    }
    return &chunks_.back()[used_++];
  }

 private:
  int per_chunk_;
  const char* log_text_;
  std::vector<T*> chunks_;
  int used_ = 0;
};

chunk_allocator<logical_part_typ> logical_parts(100, "allocate %d parts\n");
chunk_allocator<logical_part_typ> physical_parts(500, "allocate %d parts\n");
chunk_allocator<part_pin_typ> part_pins(500, "allocate %d part_pins\n");
chunk_allocator<part_gate_typ> part_gates(100, "allocate %d part_gates\n");
chunk_allocator<subgate_typ> subgates(100, "allocate %d subgates\n");
chunk_allocator<common_pin_typ> common_pins(100, "allocate %d common_pins\n");

// first heads the name-sorted list, last is its tail, and current is the part most recently looked
// up or made, null before that.
struct part_list {
  logical_part_typ* first = nullptr;
  logical_part_typ* last = nullptr;
  logical_part_typ* current = nullptr;
};
part_list logical_list, physical_list;

// The pins and gates of the logical part being read, by name.
hash_table& part_gates_table() {
  // The table is made on first use and never deleted, so it is usable at any point up to program
  // exit.
  static hash_table* t = new hash_table("part gates", 4093, true);
  return *t;
}
hash_table& part_pins_table() {
  static hash_table* t = new hash_table("tmp. part pin", 4093, true);
  return *t;
}

// Lets the generic name-list functions work on any record kind. This relies on next and name being
// the first two members of the record, so they must keep that place and order.
template <typename T>
name_record** as_names(T** list) {
  return reinterpret_cast<name_record**>(list);
}

// Names the record and links it into the list by name order; an equal
// name keeps the record already there, which is returned.
template <typename T>
T* insert_sorted(const char* name, T** first, T* record) {
  // Callers hold only the head of the list, so the tail the insertion asks for is found by
  // walking.
  T* last = nullptr;
  for (T* r = *first; r; r = r->next) last = r;
  name_record* found = nullptr;
  insert_name_sorted(name, as_names(first), as_names(&last), reinterpret_cast<name_record*>(record), &found);
  return found ? reinterpret_cast<T*>(found) : record;
}

// Finding an existing part changes nothing but current; a new one may land anywhere in the name
// order, so the tail is looked up again from the head.
int find_or_new_part(const char* name, part_list& list, chunk_allocator<logical_part_typ>& allocator) {
  auto* found = reinterpret_cast<logical_part_typ*>(
      find_name_in_list(name, reinterpret_cast<name_record*>(list.first), false));
  if (!found) {
    found = allocator.take();
    found = insert_sorted(name, &list.first, found);
    list.last = list.first;
    while (list.last->next) list.last = list.last->next;
  }
  list.current = found;
  return 0;
}

// The name the sub-gate's pin has inside the gate the sub-gate belongs to.
const char* gate_pin_name_in(const part_pin_typ* pin, const part_gate_typ* gate) {
  if (pin->gate == gate) return pin->gate_pin_name;
  // A pin shared by several gates can have a different name in each, held in the common pin of
  // that gate. Without a match the pin's own name is used.
  for (const common_pin_typ* c = pin->common_pins; c; c = c->next)
    if (c->gate == gate) return c->gate_pin_name;
  return pin->gate_pin_name;
}

// True when every gate pin of the sub-gate numbered is among those of other.
bool holds_gate_pins_of(const subgate_typ* other, const subgate_typ* numbered) {
  // The test runs one way only: if numbered has gate pins 1 and 2 and other has 1, 2 and 3, the
  // answer is true, and with the roles swapped it is false. A numbered sub-gate without pins is
  // held by any other.
  for (const link_typ* l = numbered->pins; l; l = l->next) {
    const char* name = gate_pin_name_in(static_cast<const part_pin_typ*>(l->item), numbered->gate);
    bool held = false;
    for (const link_typ* m = other->pins; m && !held; m = m->next)
      held = strings_equal(name, gate_pin_name_in(static_cast<const part_pin_typ*>(m->item), other->gate), false);
    if (!held) return false;
  }
  return true;
}

// Takes the first gate not yet done as reference, numbers its sub-gates 1, 2, ... and gives those
// numbers to matching sub-gates of later gates with the same gate_number. If the reference has A
// on gate pins 1 and 2 and B on 3 and 4, they get 1 and 2; a later gate's sub-gate on pins 3 and 4
// then gets 2, whatever its name or place in the list.
void number_part_subgates(logical_part_typ* part) {
  std::vector<part_gate_typ*> gates;
  for (part_gate_typ* g = part->gates; g; g = g->next) gates.push_back(g);
  std::vector<bool> done(gates.size());
  // Gates without sub-gates have nothing to number and must not serve as reference.
  for (size_t i = 0; i < gates.size(); ++i) done[i] = gates[i]->subgates == nullptr;
  for (size_t i = 0; i < gates.size(); ++i) {
    if (done[i]) continue;
    done[i] = true;
    int index = 0;
    for (subgate_typ* s = gates[i]->subgates; s; s = s->next) s->equivalence = ++index;
    for (size_t j = i + 1; j < gates.size(); ++j) {
      if (done[j] || gates[j]->gate_number != gates[i]->gate_number) continue;
      bool all = true;
      for (subgate_typ* t = gates[j]->subgates; t; t = t->next) {
        for (const subgate_typ* s = gates[i]->subgates; s; s = s->next)
          if (holds_gate_pins_of(t, s)) {
            t->equivalence = s->equivalence;
            break;
          }
        all = all && t->equivalence != 0;
      }
      // A gate is finished only when each of its sub-gates has a number; otherwise it stays open
      // and becomes a reference in its own turn.
      if (all) done[j] = true;
    }
  }
}

// The parts each component was mapped onto.
std::unordered_map<const place_typ*, logical_part_typ*>& mapped(bool logical) {
  static auto* logical_map = new std::unordered_map<const place_typ*, logical_part_typ*>;
  static auto* physical_map = new std::unordered_map<const place_typ*, logical_part_typ*>;
  return logical ? *logical_map : *physical_map;
}

bool lists_item(const link_typ* list, const void* item) {
  for (const link_typ* l = list; l; l = l->next)
    if (l->item == item) return true;
  return false;
}

const char* part_kind_word(bool logical) { return logical ? "logical" : "physical"; }

// The image a component was placed with, or one it was derived from.
bool uses_image(const place_typ* c, const image_typ* image) {
  // Following derived_from means that naming a base image also reaches the components placed with
  // an image derived from it.
  for (const image_typ* i = c->pimage; i; i = i->derived_from)
    if (i == image) return true;
  return false;
}

// The result tells only whether an image of that name exists: a component refused because it
// already has another part is reported by set_component_part and still leaves 0.
int map_image(const char* name, bool logical, logical_part_typ* part) {
  bool found = false;
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    if (!image->name || !compare_component_names(image->name, name)) continue;
    found = true;
    if (lists_item(part->images, image)) return 0;
    link_at_end(&part->images, image, false);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (uses_image(c, image) && !lists_item(part->components, c)) set_component_part(c, part, logical);
  }
  if (found) return 0;
  emit_message("compNotFound", name);
  return 1;
}

int map_physical(const char* name, bool logical, logical_part_typ* part) {
  auto* physical = reinterpret_cast<logical_part_typ*>(
      find_name_in_list(name, reinterpret_cast<name_record*>(physical_list.first), false));
  if (!physical) {
    emit_message("compNotFound", name);
    return 1;
  }
  // One physical part belongs to one logical part: a second mapping would
  // give its components two sets of gates.
  if (physical->logical && physical->logical != part) {
    // The earlier mapping stands, and the answer is 0 because the name itself was found.
    emit_message("physicPartMapped", physical->name, physical->logical->name, part->name);
    return 0;
  }
  link_at_end(&part->physicals, physical, false);
  physical->logical = part;
  // Passes on the components the physical part has at this moment, so its own components need to
  // be mapped before this call for them to be included.
  for (link_typ* l = physical->components; l; l = l->next)
    set_component_part(static_cast<place_typ*>(l->item), part, logical);
  return 0;
}

}  // namespace

logical_part_typ* component_mapped_part(const place_typ* c, bool logical) {
  // Looks up with find rather than the index operator, so that asking about an unmapped component
  // adds no empty entry.
  auto& m = mapped(logical);
  auto it = m.find(c);
  return it == m.end() ? nullptr : it->second;
}

int set_component_part(place_typ* c, logical_part_typ* part, bool logical) {
  // The reference goes straight into the map: a component seen for the first time gets a null slot
  // here, which the next lines fill. A slot holding another part is left alone, so the first
  // mapping wins.
  logical_part_typ*& slot = mapped(logical)[c];
  if (!slot || slot == part) {
    slot = part;
    link_at_end(&part->components, c, false);
    return 1;
  }
  emit_message("compDefinedbyPart", c->name(), part_kind_word(logical), slot->name, part_kind_word(logical), part->name);
  return 0;
}

// Any kind other than image or physical is taken as a component name.
int map_part_item(const char* name, int kind, bool logical, logical_part_typ* part) {
  if (kind == kPartItemImage) return map_image(name, logical, part);
  if (kind == kPartItemPhysical) return map_physical(name, logical, part);
  place_typ* c = find_component(name);
  if (!c) {
    emit_message("compNotFound", name);
    return 1;
  }
  if (!lists_item(part->components, c)) set_component_part(c, part, logical);
  return 0;
}

void add_component_to_part(const char* name, logical_part_typ* part) {
  place_typ* c = find_component(name);
  if (!c) {
    out_printf("## Warning: component %s does not use part %s.\n", name, part->name);
    return;
  }
  // A component already in the list keeps its map entry as it is; otherwise the entry is
  // overwritten, so the part that names the component last is the one component_mapped_part
  // returns.
  if (lists_item(part->components, c)) return;
  mapped(true)[c] = part;
  link_at_end(&part->components, c, false);
}

// The components and images lists point at records of the design and are dropped. The links
// between physical and logical parts join records that live on, so they are kept.
void forget_part_mappings() {
  for (part_list* list : {&logical_list, &physical_list})
    for (logical_part_typ* p = list->first; p; p = p->next) {
      free_links(p->components);
      p->components = nullptr;
      free_links(p->images);
      p->images = nullptr;
    }
  // The maps are keyed by component address, and a component of the next design could get an
  // address used before and inherit its part.
  mapped(true).clear();
  mapped(false).clear();
}

logical_part_typ* first_logical_part() { return logical_list.first; }
logical_part_typ* first_physical_part() { return physical_list.first; }
logical_part_typ* current_logical_part() { return logical_list.current; }
logical_part_typ* current_physical_part() { return physical_list.current; }

int find_or_new_logical_part(const char* name) { return find_or_new_part(name, logical_list, logical_parts); }
int find_or_new_physical_part(const char* name) { return find_or_new_part(name, physical_list, physical_parts); }

// The two tables serve one part at a time. Without this call, a name also used by the previous
// part would return that part's pin or gate.
void begin_part_pin_list() {
  part_gates_table().clear();
  part_pins_table().clear();
}

void new_part_pin(const char* name, logical_part_typ* part, part_pin_typ** result) {
  auto* pin = static_cast<part_pin_typ*>(part_pins_table().find(name));
  if (!pin) {
    pin = part_pins.take();
    // When a part is read a second time the tables are empty but its list is not; the insertion
    // then returns the pin already listed, and that one goes into the table.
    pin = insert_sorted(name, &part->pins, pin);
    part_pins_table().insert(pin);
  }
  *result = pin;
}

void new_part_gate(const char* name, logical_part_typ* part, part_gate_typ** result) {
  auto* gate = static_cast<part_gate_typ*>(part_gates_table().find(name));
  if (!gate) {
    gate = part_gates.take();
    // Set before the insertion, so it applies to the new record; a gate already in the list comes
    // back with the owner it had.
    gate->owner = part;
    gate = insert_sorted(name, &part->gates, gate);
    part_gates_table().insert(gate);
  }
  *result = gate;
}

int set_part_pin_type(int type, part_pin_typ* pin) {
  // The bits do not follow the type numbers: type 1 sets bit 1 and type 2 sets bit 0. Types add
  // up, so 1 followed by 3 gives 2 | 4 = 6.
  static constexpr uint8_t bits[] = {0, 1u << 1, 1u << 0, 1u << 2, 1u << 3, 1u << 4};
  if (type < 0 || type > 5) return 1;
  pin->type_bits |= bits[type];
  return 0;
}

// The common pin handed back is what the naming calls need to name the pin within this gate; null
// means the name belongs on the pin itself. Without a gate nothing is linked.
void add_pin_to_gate(part_pin_typ* pin, part_gate_typ* gate, common_pin_typ** common) {
  if (common) *common = nullptr;
  if (!gate) return;
  link_at_end(&gate->pins, pin, false);
  if (!pin->gate) {
    pin->gate = gate;
    return;
  }
  common_pin_typ* c = nullptr;
  new_common_pin(&pin->common_pins, &c);
  c->gate = gate;
  // Starts with the pin's name in its first gate, which holds until set_gate_pin_name gives this
  // gate its own.
  c->gate_pin_name = pin->gate_pin_name;
  gate->flags |= gate_flags::kHasCommonPins;
  if (common) *common = c;
}

void set_gate_pin_name(const char* name, part_pin_typ* pin, common_pin_typ* common) {
  // The name is copied into the string arena, so the record does not depend on the caller's
  // buffer.
  const char* copy = string_arena_add(name);
  if (common) common->gate_pin_name = copy;
  else pin->gate_pin_name = copy;
}

void new_subgate(const char* name, part_gate_typ* gate, subgate_typ** result) {
  auto* s = reinterpret_cast<subgate_typ*>(
      find_name_in_list(name, reinterpret_cast<name_record*>(gate->subgates), false));
  if (!s) {
    s = subgates.take();
    s->gate = gate;
    s = insert_sorted(name, &gate->subgates, s);
  }
  *result = s;
}

void set_subgate_pin_name(const char* name, part_pin_typ* pin, subgate_typ* subgate, common_pin_typ* common) {
  const char* copy = string_arena_add(name);
  if (common) {
    // The first common pin takes over the pin's own sub-gate pin name if it has none. If common is
    // that first one, the new name replaces it just below. A common pin passed in must already be
    // in the pin's list, since the head is used untested.
    if (!pin->common_pins->subgate_pin_name) pin->common_pins->subgate_pin_name = pin->subgate_pin_name;
    common->subgate = subgate;
    common->subgate_pin_name = copy;
  } else {
    pin->subgate = subgate;
    pin->subgate_pin_name = copy;
  }
  // The sub-gate lists the pin itself in both cases; the name it has there is found again through
  // the gate.
  link_at_end(&subgate->pins, pin, false);
}

void new_common_pin(common_pin_typ** list, common_pin_typ** result) {
  common_pin_typ* c = common_pins.take();
  // Walks the links rather than the records, so an empty list needs no special case. Appending
  // keeps common pins in the order their gates were added.
  common_pin_typ** end = list;
  while (*end) end = &(*end)->next;
  *end = c;
  *result = c;
}

// Needs gate_number set beforehand, since only gates with equal numbers are compared; gates left
// at the default 0 count as equal to each other.
void number_equivalent_subgates() {
  for (logical_part_typ* p = logical_list.first; p; p = p->next) number_part_subgates(p);
}
