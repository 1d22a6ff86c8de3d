// Nets of a data-preparation cell are made from its pins: pins are taken
// off their nets by reference or by selection, and nets left without a
// terminal go.  Every change goes through undoable primitives.
#pragma once

#include <vector>

struct term_typ;

// The selected pins of every component, in component and pin order.
std::vector<term_typ*> selected_component_pins();
// The pins "forget pins" names: component-pin references up to the end of
// the command or up to the word "selected"; without references the
// selected pins.  A reference that names no pin, and an empty selection,
// are reported.
std::vector<term_typ*> read_pins_to_forget();
// Takes the pins off their nets, breaks the nets left into connections
// again and removes every net left without a terminal.
void forget_pins(const std::vector<term_typ*>& pins);
// Every net without a terminal is reported and deleted.
void remove_empty_nets();
