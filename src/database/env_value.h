// Small services of the design's environment: tuning switches read from the
// process environment as text and number, and the handles with which the
// pin-model report finds the electrical model names of components and pins.
#pragma once

struct net_typ;
struct place_typ;
struct term_typ;
struct user_property_typ;

struct env_value {
  const char* text = nullptr;  // the environment's own string; null when unset
  int value = 0;               // the text as a decimal integer; 0 when unset

  static env_value read(const char* name, bool print);
  static void print(const char* name);
};

// -- pin-model lookups --------------------------------------------------------------------

struct pin_handle {
  term_typ* pin = nullptr;
};

// Walks the PIN and SMD terminals of a net (kind 1) or the pins of a component (kind 2).
struct pin_iterator {
  term_typ* current = nullptr;
  int kind = 0;

  static pin_iterator of_net(const net_typ* net);
  static pin_iterator of_component(const place_typ* component);
  // The next pin, or false at the end.
  bool next(pin_handle* out);
};

struct component_handle {
  place_typ* component = nullptr;

  pin_iterator pins() const { return pin_iterator::of_component(component); }
};

// The value of the list's "pin_model_name" as a new text, or none.
char* model_name_in_properties(const user_property_typ* list);
// The component's model name (its own properties, then its image's); a new
// text the caller frees with free_string, or none.
char* component_model_name_of(const place_typ* component);
// The pin's model name: its own, its image pin's, then its component's.
char* pin_model_name_of(const term_typ* pin);
// "component-pin" as a new text, or none for a pin without component.
char* pin_handle_name(const term_typ* pin);
// The component's own property list.
user_property_typ* component_property_list(const place_typ* component);
