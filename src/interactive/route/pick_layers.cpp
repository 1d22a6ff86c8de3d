/*
 * Decides whether picked copper may take a hand route and sets the layer pair it is drawn on. The
 * routable tests answer 1 or 0 and emit a message for a fixed net or for copper that cannot be
 * joined. The choosers read the current pair z1/z2 from the shared globals, settle the drawing
 * layer first, then search for an alternate to go with it, and store both through
 * irt_set_current_layer.
 */
#include "interactive/route/pick_layers.h"

#include <algorithm>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/route/irt_command.h"
#include "route/fanout/via_table.h"
#include "rules/select/select_filters.h"
#include "runtime/messages.h"
#include "undo/irt_state_undo.h"

namespace {

bool cut_layer(int z) {
  const layer_typ* l = layer_record(z);
  // A number without a layer record counts as cut, so callers reject it too.
  return !l || l->cut;
}

bool selected(int z) { return layer_selected_for_routing(layer_record(z)); }

// The layer's type as the layer choice weighs it: 1 a signal layer, 2 a
// power layer, 0 any other.
int layer_type(int z) {
  const layer_typ* l = layer_record(z);
  if (!l) return 0;
  // Power is tested first, so a layer carrying both flags counts as 2.
  if (l->kind_flags & layer_kind_bits::kPower) return 2;
  return (l->kind_flags & layer_kind_bits::kSignal) ? 1 : 0;
}

// The via lookup gets the lower layer first; a layer is never joined to itself.
bool joined_by_via(int a, int b) { return a != b && select_via_for_layers(std::min(a, b), std::max(a, b)); }

bool has_shape_on(const term_typ* t, int z) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= z && z <= s->zhi) return true;
  return false;
}

// The layer a route at the terminal starts on when the current pair does
// not fit it: a selected signal layer with connectable copper of the
// terminal, else any selected layer with such copper, else its lowest.
int preferred_layer(const term_typ* t, int avoid) {
  // The first pass takes signal layers only, the second any type. With copper on selected layers 1
  // (power) and 3 (signal), 3 wins.
  for (int pass = 0; pass < 2; ++pass)
    for (int z = t->zlo; z <= t->zhi; ++z)
      if (z != avoid && selected(z) && (pass == 1 || layer_type(z) == 1) && irt_term_on_layer(t, z)) return z;
  return t->zlo;
}

void tell_unselected(int z) {
  if (z >= 1 && !selected(z)) emit_message("unselectedLayer", layer_record(z)->name);
}

}  // namespace

bool irt_term_on_layer(const term_typ* t, int z) {
  if (!t || cut_layer(z)) return false;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= z && z <= s->zhi && !s->connect()) return true;
  return false;
}

int irt_term_routable(const term_typ* t) {
  if (!t) return 0;
  if (t->pnet && t->pnet->fixed()) {
    emit_message("cannotRouteFixedNet");
    return 0;
  }
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->connect())
      for (int z = s->zlo; z <= s->zhi; ++z)
        if (!cut_layer(z)) return 1;
  emit_message("cannotEditConnectOff");
  return 0;
}

int irt_wire_routable(const wire_typ* w) {
  if (!w) return 0;
  if (w->net() && w->net()->fixed()) {
    emit_message("cannotRouteFixedNet");
    return 0;
  }
  return 1;
}

int irt_shape_routable(const shape_typ* s) {
  if (!s) return 0;
  bool off_cut = false;
  for (int z = s->zlo; z <= s->zhi && !off_cut; ++z) off_cut = !cut_layer(z);
  if (s->connect() || !off_cut) {
    emit_message("cannotEditConnectOff");
    return 0;
  }
  if (s->objKind() == OBJ_TERM) return irt_term_routable(s->term());
  if (s->objKind() == OBJ_WIRE) return irt_wire_routable(s->wire());
  return 0;
}

const term_typ* irt_route_end() {
  const irt_edit_state* s = irt_globals().mouse_pick ? irt_globals().mouse_pick : irt_globals().edit_state;
  return s && s->wire_status == 1 ? s->current_term : nullptr;
}

// Unlike irt_term_on_layer, this also counts copper marked connect-off.
bool irt_layer_usable(int z) {
  const term_typ* t = irt_route_end();
  return !t || has_shape_on(t, z);
}

// Layers are tried from the lowest number up, not by distance from the chosen one. A via
// connection outweighs lying inside [lo, hi]: a typed layer without a via is considered only after
// both ranges failed to give one with a via.
int irt_alternate_layer_with_via(int chosen, int candidate, int lo, int hi) {
  const int count = design_layer_count;
  const int kept = std::clamp(candidate, 1, std::max(count, 1));
  if (joined_by_via(chosen, kept) && selected(kept)) return kept;
  auto fits = [&](int z) { return z != chosen && z != kept && selected(z); };
  auto first = [&](bool inside, auto test) {
    for (int z = 1; z <= count; ++z)
      if (((z >= lo && z <= hi) == inside) && fits(z) && test(z)) return z;
    return 0;
  };
  auto typed_via = [&](int z) { return layer_type(z) != 0 && joined_by_via(chosen, z); };
  auto via = [&](int z) { return joined_by_via(chosen, z); };
  auto typed = [&](int z) { return layer_type(z) != 0; };
  for (bool inside : {true, false})
    for (int z : {first(inside, typed_via), first(inside, via)})
      if (z) return z;
  if (int z = first(true, typed)) return z;
  // The range was exhausted just above, so this can only find a layer outside it.
  for (int z = 1; z <= count; ++z)
    if (fits(z) && typed(z)) return z;
  // This may be unselected, or the chosen layer itself.
  return kept;
}

void irt_choose_pick_layers(const term_typ* t) {
  if (!t) return;
  const int z1 = irt_globals().z1, z2 = irt_globals().z2;
  const auto fits = [t](int z) { return z >= t->zlo && z <= t->zhi && irt_term_on_layer(t, z); };
  int chosen = z1, candidate = z2;
  if (!fits(z1)) {
    // With pair 1/2 and a terminal only on layer 2, the pair turns round to 2/1.
    chosen = fits(z2) ? z2 : preferred_layer(t, 0);
    candidate = z1;
  }
  // Searched even when z1 stays, since z2 may be unselected or have no via to it.
  const int alternate = irt_alternate_layer_with_via(chosen, candidate, t->zlo, t->zhi);
  irt_set_current_layer(chosen, alternate, true);
  tell_unselected(chosen);
}

void set_active_layer_from_term(const term_typ* t) {
  if (!t) return;
  const int z1 = irt_globals().z1, z2 = irt_globals().z2;
  // Only the span is tested here, not copper on z1 itself.
  if (z1 < t->zlo || z1 > t->zhi) {
    const int chosen = t->zlo;
    irt_set_current_layer(chosen, irt_alternate_layer_with_via(chosen, chosen == z2 ? z1 : z2, t->zlo, t->zhi), true);
  }
  tell_unselected(irt_globals().z1);
}

void irt_choose_shape_layers(const shape_typ* s) {
  if (!s) return;
  const int z1 = irt_globals().z1, z2 = irt_globals().z2;
  const int chosen = s->zlo;
  // The old current layer becomes the candidate unless the shape already starts on it: pair 1/2
  // and a shape on 3 tries 1.
  const int candidate = chosen == z1 ? z2 : z1;
  const int alternate = irt_alternate_layer_with_via(chosen, candidate, 1, design_layer_count);
  irt_set_current_layer(chosen, alternate, true);
  tell_unselected(chosen);
  // Skipped when both are the same layer, which would be reported twice.
  if (alternate != chosen) tell_unselected(alternate);
}
