/*
 * Builds, copies and frees the working record a terminal keeps in its pin-optimisation slot.
 * Ownership of the constraint follows its shared flag: a record deletes its constraint unless
 * shared is set, so the constructor and copyFrom clear the flag on the copies they make.
 * term_pin_opt_set fills the slot, term_pin_opt reads it and term_pin_opt_free empties it.
 */
#include "ic/pinopt/pin_opt_records.h"

#include "database/term.h"

PinOptPin::PinOptPin(const char* pin_name, term_typ* term, PinConstraint* given, bool copy)
    : name(pin_name), terminal(term) {
  // A given constraint kept without copying stays the caller's only if it is shared; otherwise
  // this record deletes it.
  if (!given || copy) constraint = given ? new PinConstraint(*given) : new PinConstraint;
  else constraint = given;
  if (!given || copy) constraint->shared = false;
}

PinOptPin::~PinOptPin() {
  if (ownsConstraint()) delete constraint;
}

void PinOptPin::copyFrom(const PinOptPin& source, bool force_copy) {
  if (&source == this) return;
  side_hits = 0, chosen_sides = 0, best_cost = INT32_MAX;
  if (ownsConstraint()) delete constraint;
  constraint = nullptr;
  if (source.constraint && source.constraint->shared && !force_copy) {
    constraint = source.constraint;
  } else {
    constraint = source.constraint ? new PinConstraint(*source.constraint) : new PinConstraint;
    constraint->shared = false;
  }
  chosen_sides = source.chosen_sides;
  side_hits = source.side_hits;
  set_mask = source.set_mask;
}

PinOptPin* term_pin_opt(const term_typ* term) { return term ? static_cast<PinOptPin*>(term->pinOpt()) : nullptr; }

PinOptPin* term_pin_opt_set(term_typ* term, const PinOptPin* record) {
  if (!term || !record) return nullptr;
  void** slot = term->pinOptSlot(true);
  if (!slot) return nullptr;
  if (!*slot) *slot = new PinOptPin(term->pname, term, nullptr, false);
  auto* own = static_cast<PinOptPin*>(*slot);
  own->copyFrom(*record, false);
  own->terminal = term;
  own->name = term->pname;
  return own;
}

void term_pin_opt_free(term_typ* term) {
  if (!term) return;
  void** slot = term->pinOptSlot(false);
  if (!slot || !*slot) return;
  delete static_cast<PinOptPin*>(*slot);
  *slot = nullptr;
}
