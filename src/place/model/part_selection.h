// Selecting the logical elements of the components by name: gates,
// subgates, pins, terminator pins, and the logical and physical parts with
// the components they are mapped onto.  Every operation reads its names
// from the rest of the command line.
#pragma once

#include <vector>

struct place_typ;
struct term_typ;

// type: 0 select, 1 unselect, 2 toggle by the object's own state; all: every
// object of the kind instead of names.  Each answers 0.
int plc_select_gates(int type, bool all);
int plc_select_subgates(int type, bool all);
// With all, the items (layer NAME ...) and (net NAME ...) keep to the pins
// on one of the layers and on one of the nets.
int plc_select_pins(int type, bool all);
int plc_select_terminators(int type, bool all);
int plc_select_logical_parts(int type, bool all);
int plc_select_physical_parts(int type, bool all);

// True when the component's selection must stay as it is: unselecting what
// is not selected, unselecting a member of a selected cluster on a chip
// (unless clusters are ignored), selecting what is wholly selected already.
// With skip only the first holds.
bool plc_component_select_blocked(const place_typ* component, int type, bool skip, bool ignore_clusters);

// What a pick in the view or an area selects of the logical elements.
enum class plc_pick_kind {
  kGate,
  kSubgate,
  kPin,
  kTerminator,
  kLogicalPart,
  kPhysicalPart,
  // Each picked element with every element it may be exchanged with.
  kEquivalentGates,
  kEquivalentSubgates,
  kEquivalentPins
};
// The picked pins (in the order found) and the components picked with them
// give their gates, subgates, pins, terminator pins or parts, each once, set
// by the type as naming them would.  Answers 0.
int plc_select_by_kind(const std::vector<term_typ*>& pins, const std::vector<place_typ*>& components, int type,
                       plc_pick_kind kind);

// The area mode of the equivalents named by the word: "gate" (4 letters),
// "subgate" (4) or "pin" (3) switches the user mode to picking equivalent
// gates, subgates or pins (90, 89, 88) and answers 0; another word leaves
// the mode as it is and answers 1.
int plc_set_swap_select_mode(const char* word);
// The mode the word would switch to, or -1.
int plc_swap_select_mode_of(const char* word);

// Gives the component's gates and subgates, and its all-pins mark, the
// component's own selected state: selecting a component selects its gates.
void plc_sync_component_gates(place_typ* component);

// Highlights (on) or takes the highlight off the nets of the component's
// pins, for every component of the first cluster that holds it (the
// component alone when none does).  Power nets stay as they are: they reach
// most parts and would light the whole board.  Switching off keeps the
// nets that a pin of another component whose nets are lit still holds.
void plc_highlight_component_nets(place_typ* component, bool on);
