// The small tests of wires and terminals that every clean-up step asks.
#pragma once

#include <string_view>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"

namespace cleanup {

// Not deleted: hidden (being replaced) and set-aside wires count as live.
inline bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }
inline bool loop_wire(const wire_typ* w) { return w && w->termFrom() && w->termFrom() == w->termTo(); }
// Protection proper: the "protect" and "fix" types.  Every clean-up step
// leaves protected wiring alone.
inline bool protected_wire(const wire_typ* w) {
  return (w->attributes & (wire_attr::kProtect | wire_attr::kFix)) != 0;
}
inline bool protected_term(const term_typ* t) { return (t->ttype & (term_type::kProtect | term_type::kFix)) != 0; }
// Fixed: any protection type short of "soft".
inline bool fixed_wire(const wire_typ* w) { return w->fixed() && !w->isSoft(); }
// A pin, metal terminal or SMD pad: the real ends of wiring, never deleted.
inline bool real_end(const term_typ* t) { return t->isMetalPinOrSmd(); }
inline bool junction_point(const term_typ* t) { return t->node() == XYZ; }
inline bool via_or_point(const term_typ* t) { return t->node() == XYZ || t->node() == VIA; }
// The via attributes that pin a via down: test point, well tie, diode.
inline bool test_tie_or_diode(const term_typ* t) {
  return (t->flags2 & (term_flags2::kTestpoint | term_flags2::kWelltie | term_flags2::kDiode)) != 0;
}

// The wires at the terminal that are not deleted (its links brought up to date).
inline int live_wire_count(term_typ* t) {
  int n = 0;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next)
    if (static_cast<const wire_typ*>(l->item)->state() != WIRE_DELETED) ++n;
  return n;
}
// The net that collects unused pins, under either spelling of its name.
inline bool unused_pins_net(const net_typ* n) {
  return n && is_unused_pins_net_name(n->name);
}

}  // namespace cleanup
