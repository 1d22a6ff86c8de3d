// The antenna data of a pin, per layer: the antenna capacity of a gate pin,
// the area and perimeter of its own conductors and its pin group (the pins
// connected to it on that layer).  Image pins and ports carry the lists the
// design gives; the antenna check records its results in the same kind of
// list on component pins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct image_typ;
struct layer_typ;
struct net_typ;
struct term_typ;

namespace antenna_flags {
constexpr int32_t kArea = 0x1;
constexpr int32_t kPerimeter = 0x2;
constexpr int32_t kCapacity = 0x4;
constexpr int32_t kActive = 0x8;
constexpr int32_t kActiveGiven = 0x10;
constexpr int32_t kGroupGiven = 0x20;
}  // namespace antenna_flags

// Value selectors: 1 area, 2 perimeter, 4 capacity, 0 all three.
enum antenna_selector { ANT_ALL = 0, ANT_SEL_AREA = 1, ANT_SEL_PERIMETER = 2, ANT_SEL_CAPACITY = 4 };

struct antenna_pin_ref {
  antenna_pin_ref* next = nullptr;
  char* name = nullptr;  // own copy
  term_typ* object = nullptr;
  void* owner = nullptr;  // the check's item that first claimed the member
};

struct antenna_entry {
  antenna_entry* next = nullptr;
  char* layer_name = nullptr;  // own copy
  layer_typ* layer = nullptr;
  double area = 0.0, perimeter = 0.0, capacity = 0.0;
  antenna_pin_ref* group = nullptr;
  int32_t flags = antenna_flags::kActive;
};

struct antenna_list {
  antenna_entry* head = nullptr;
  uint8_t violated = 0;
};

antenna_list* new_antenna_list();
void delete_antenna_list(antenna_list* list);
// A new active entry for the layer name, without values.
antenna_entry* new_antenna_entry(const char* layer_name);
antenna_entry* copy_antenna_entry(const antenna_entry* entry);
void delete_antenna_entry(antenna_entry* entry);
antenna_entry* find_antenna_entry(const antenna_list* list, const char* layer_name);

// Merges the source entries' selected values into the list; entries of new
// layers are copied in at the head.
void antenna_list_merge(antenna_list* target, const antenna_entry* source, int selector);
// Takes the source's values (selector 1, 2, 4) or entries (0) out of the
// target; a source without named layers clears the target instead.
void antenna_list_forget(antenna_list* target, const antenna_list* source, int selector);
void antenna_list_clear(antenna_list* list, int selector);
// True when no entry carries a value, an explicit activity or a group flag
// (and for selector 0 no pin group).
bool antenna_list_has_no_values(const antenna_list* list, int selector);
// True when an entry has the selected value.
bool antenna_list_has_value(const antenna_list* list, int selector);
bool antenna_entry_value(const antenna_entry* entry, int selector, double* out);

// -- the terminal's antenna list -----------------------------------------------------------
// Merges the list into the terminal's (made on demand): area, perimeter and
// capacity, each when the list has any; the violated mark is carried over.
void term_antenna_merge(term_typ* term, const antenna_list* list);
// Takes the list's values out of the terminal's list, which goes when it is
// left without values.
void term_antenna_unmerge(term_typ* term, const antenna_list* list);
void term_antenna_free(term_typ* term);
antenna_list* term_antenna_list(const term_typ* term);

// The layer function's display name (when asked) and whether conductors on
// such a layer collect antenna charge.
bool layer_function_name(const layer_typ* layer, const char** name);
// The object's "antenna_area_coeff", "antenna_perimeter_coeff" or
// "antenna_capacity" (selector 1, 2 or 4) as a number; false, and the
// result untouched, when it has none.
bool antenna_property(void* object, int object_kind, int selector, double* out);

// The pin (or, for a component pin, its image pin) carries an "io_pin"
// property other than off.
bool is_io_pin(const term_typ* pin);
// Resolves the entries' layers (each error reported), sorts the entries by
// layer and fills the antenna layers between two entries from the lower
// one; true on an error, the list then left as it was read.
bool antenna_list_validate_layers(antenna_list* list);
// Points the group's members at the image's pins of their names (a name
// that several pins share takes them all) and puts the pin in its own
// group; true when a missing name stopped the walk before the last member.
bool antenna_entry_resolve_group(antenna_entry* entry, term_typ* pin, image_typ* image);
// Checks the list of an image pin (ports and IO pins are not checked);
// true on an error.
bool antenna_list_check(antenna_list* list, image_typ* image, const net_typ* port, term_typ* pin, bool propagate);
// Checks every image pin's list and drops lists without values; true, after
// errorInAntennaRule, on an error.
bool check_image_antenna_data();

// The rule layers, lowest first, that a report weighs the recorded results
// of a pin against, with the check's modes: with the gates of an island
// sharing their capacity the result holds the island's capacity and the
// penalty is worked out from its area and perimeter; a gate tested alone
// has the island's value already taken off its result.
struct antenna_penalty_rules {
  struct layer_rule {
    const char* name = nullptr;
    double area_coeff = 0.0, perimeter_coeff = 0.0;
  };
  std::vector<layer_rule> layers;
  bool sum_gate = true, sum_wire = false;
};

// The report form of a list: the penalty block when rules are given and the
// list is marked violated, then the capacity, area and perimeter blocks.
void antenna_list_print(FILE* f, const antenna_list* list, const antenna_penalty_rules* rules);
