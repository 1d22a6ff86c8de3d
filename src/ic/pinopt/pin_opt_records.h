// The pin-optimisation records of IC soft blocks as far as terminals hold
// them: a pin's constraint and the per-terminal working record.
#pragma once

#include <cstdint>

struct term_typ;

// Sides: 0 all, 1 top, 2 bottom, 3 right, 4 left; side masks top 1, bottom
// 2, right 4, left 8.
constexpr uint8_t kAllSidesMask = 15;

// Stand-in until the pin-optimisation rule language is built: the rule of
// one pin keeps its sides, pin counts, widths, thickness, type and status,
// but not yet side ranges, cost windows, pin layers or bus data.
struct PinConstraint {
  uint8_t allowed_sides = kAllSidesMask;
  uint8_t must_sides = 0;
  int32_t min_pins = 1;
  int32_t max_pins = 2;
  int32_t pin_widths[5] = {};
  int32_t pin_thickness[5] = {};
  uint32_t set_mask = 0;
  uint8_t pin_type = 1;  // 0 supply, 1 signal, 2 bus, 3 internal_jumper, 4 external_jumper, 5 io
  bool floating = true;
  bool inside_block = false;
  // A default constraint owned by a pin assignment: pins pointing at it
  // never free it.
  bool shared = false;
};

// The working record of one terminal.
struct PinOptPin {
  const char* name = nullptr;  // the terminal's name, not owned
  term_typ* terminal = nullptr;
  PinConstraint* constraint = nullptr;
  uint8_t side_hits = 0;
  uint8_t chosen_sides = 0;
  uint32_t set_mask = 0;
  int32_t best_cost = INT32_MAX;

  // Points at the constraint, or owns a copy of it (copy set, or none given:
  // then the defaults).
  PinOptPin(const char* name, term_typ* terminal, PinConstraint* constraint, bool copy);
  PinOptPin(const PinOptPin&) = delete;
  PinOptPin& operator=(const PinOptPin&) = delete;
  ~PinOptPin();
  // Takes the source's constraint (shared ones by reference unless a copy is
  // forced), chosen sides, side hits and set mask.
  void copyFrom(const PinOptPin& source, bool force_copy);
  bool ownsConstraint() const { return constraint && !constraint->shared; }
};

// Merges the record into the terminal's pin-optimisation record (made on
// demand), which then names the terminal; the terminal's record, or none.
PinOptPin* term_pin_opt_set(term_typ* term, const PinOptPin* record);
void term_pin_opt_free(term_typ* term);
PinOptPin* term_pin_opt(const term_typ* term);
