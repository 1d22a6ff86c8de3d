// The small-component pattern: how small components (decoupling
// capacitors, resistors and the like) sit around one large component,
// recorded so that the same arrangement can be repeated around other large
// components of the kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct place_typ;

// A small member's place relative to the large component when the pattern
// was taken: offset (database units), side (0 front, 1 back) and rotation
// (hundredths of a degree, 0 to 35999).  Members are kept by name, so that
// a component taken out and made again by undo is still found.
struct small_comp_member {
  std::string component;
  int32_t dx = 0, dy = 0;
  uint8_t side = 0;
  uint16_t rotation = 0;
  bool placed = false;  // placed when the pattern was taken
};

struct small_comp_pattern_state {
  bool exists = false;
  bool from_selection = false;
  std::string large;
  std::vector<small_comp_member> members;
};

const small_comp_pattern_state& plc_small_comp_pattern();
void plc_set_small_comp_pattern(const small_comp_pattern_state& pattern);

// After "assign_small_comp_pattern" or "copy_associate": "sel" or
// "(component name ...)".  The components named must hold exactly one large
// component; a list refused keeps the previous pattern (reported, 0).  1
// for a missing list, an unknown component or a wrong keyword.
int plc_assign_pattern();
// The same as one undo step: a list refused or failing leaves the pattern
// as it was; "assign_small_comp_pattern" and "define (copy_associate ...)"
// both take it.
int plc_assign_pattern_recorded();
int plc_assign_small_comp_pattern_word(const char* word);
// "apply_small_comp_pattern" sel | (component name ...): round each large
// component named, unplaced components equal to the pattern's small ones
// are placed as the pattern has them round its large one, turned with the
// large component and mirrored to the other side with it; one undo step.
int plc_apply_small_comp_pattern_word(const char* word);
// A component that leaves the design takes the pattern with it when it is
// one of its members.
void plc_drop_pattern_of_component(const place_typ* component);
