// The part model: logical and physical parts with their pins, gates and
// sub-gates, from which gate, sub-gate and pin swapping learns which pins of
// a component are interchangeable.  Records are handed out of chunks and
// live until the program ends.
#pragma once

#include <cstdint>

struct link_typ;
struct part_gate_typ;
struct subgate_typ;

// A pin named by more than one gate keeps its first gate and a common pin
// for every further one.
struct common_pin_typ {
  common_pin_typ* next = nullptr;
  part_gate_typ* gate = nullptr;
  subgate_typ* subgate = nullptr;
  const char* gate_pin_name = nullptr;
  const char* subgate_pin_name = nullptr;
};

struct part_pin_typ {
  part_pin_typ* next = nullptr;
  const char* name = nullptr;  // the component pin name
  const char* gate_pin_name = nullptr;
  const char* subgate_pin_name = nullptr;
  uint8_t type_bits = 0;
  part_gate_typ* gate = nullptr;
  subgate_typ* subgate = nullptr;
  common_pin_typ* common_pins = nullptr;
  int32_t pin_number = 0;
};

namespace gate_flags {
constexpr uint8_t kHasCommonPins = 1u << 0;
}

struct subgate_typ {
  subgate_typ* next = nullptr;
  const char* name = nullptr;
  uint8_t flags = 0;  // gate_flags
  part_gate_typ* gate = nullptr;
  link_typ* pins = nullptr;
  int32_t number = 0;
  // Sub-gates of interchangeable gates that hold the same gate pins share it.
  int32_t equivalence = 0;
};

// A gate of a logical part, or a place gate of a component (then its pins
// are component pins and its owner the component).
struct part_gate_typ {
  part_gate_typ* next = nullptr;
  const char* name = nullptr;
  uint8_t flags = 0;  // gate_flags
  subgate_typ* subgates = nullptr;
  link_typ* pins = nullptr;
  void* owner = nullptr;
  // Gates with the same number are interchangeable.
  int32_t gate_number = 0;
};

// A logical part; physical parts are records of the same kind in a list of
// their own.
struct logical_part_typ {
  logical_part_typ* next = nullptr;
  const char* name = nullptr;
  uint8_t defined = 0;                    // 1 once its pin list was read
  logical_part_typ* logical = nullptr;    // of a physical part: where it is mapped
  link_typ* physicals = nullptr;
  link_typ* images = nullptr;
  link_typ* components = nullptr;
  part_pin_typ* pins = nullptr;     // sorted by name
  part_gate_typ* gates = nullptr;   // sorted by name
};

logical_part_typ* first_logical_part();
logical_part_typ* first_physical_part();
logical_part_typ* current_logical_part();
logical_part_typ* current_physical_part();

// Each finds the part by name, case aside, or makes it in name order; the
// part becomes the current one.  0.
int find_or_new_logical_part(const char* name);
int find_or_new_physical_part(const char* name);

// Starts the pin list of a logical part: forgets the pins and gates of the
// part read before.
void begin_part_pin_list();
// The pin (gate) of that name of the part being read, made when new.
void new_part_pin(const char* name, logical_part_typ* part, part_pin_typ** result);
void new_part_gate(const char* name, logical_part_typ* part, part_gate_typ** result);
// Type numbers 1 to 5 set a type bit; 0 sets none; 1 for any other number.
int set_part_pin_type(int type, part_pin_typ* pin);
// The pin joins the gate; a pin that has a gate already gets a common pin
// for this one, returned through common.
void add_pin_to_gate(part_pin_typ* pin, part_gate_typ* gate, common_pin_typ** common);
void set_gate_pin_name(const char* name, part_pin_typ* pin, common_pin_typ* common);
void new_subgate(const char* name, part_gate_typ* gate, subgate_typ** result);
void set_subgate_pin_name(const char* name, part_pin_typ* pin, subgate_typ* subgate, common_pin_typ* common);
void new_common_pin(common_pin_typ** list, common_pin_typ** result);
// Numbers the sub-gates of every logical part so that the sub-gates of
// interchangeable gates holding the same gate pins share a number.
void number_equivalent_subgates();

// -- mapping parts onto components ----------------------------------------------------

struct place_typ;

// What a name given to a part's mapping stands for.
enum part_item_kind { kPartItemComponent = 1, kPartItemImage = 2, kPartItemPhysical = 3 };

// The part the component was mapped onto (logical or physical), or none.
logical_part_typ* component_mapped_part(const place_typ* component, bool logical);
// Maps the named component, the components of the named image, or the
// named physical part with its components onto the part.  1 after
// compNotFound, else 0.
int map_part_item(const char* name, int kind, bool logical, logical_part_typ* part);
// The component takes the part unless it has another one of that kind
// (compDefinedbyPart, 0); 1 when set.
int set_component_part(place_typ* component, logical_part_typ* part, bool logical);
// A part's own component list names the component: it takes the part
// without a conflict check.
void add_component_to_part(const char* name, logical_part_typ* part);
// Parts outlive designs, their components do not: a new design starts with
// every part unmapped.
void forget_part_mappings();
