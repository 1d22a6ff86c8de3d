/*
 * Answers geometry and rule questions about a wire's exit from a terminal and brackets the edits
 * that follow. Trial segments are tested as loose shapes, so a refused exit leaves the wire
 * untouched. wire_edit carries one wire's change: touch must come before the first shape is
 * altered and finish after the last.
 */
#include "route/push/pin_exit_steps.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/compiled_rules.h"
#include "rules/elongation.h"
#include "database/rule_record.h"
#include "undo/undo.h"

namespace pin_exit_steps {

bool orthogonal(const shape_typ* s) { return s && s->isPath() && s->dir() >= DIR_N && s->dir() <= DIR_W; }

const shape_typ* shape_on_layer(const term_typ* t, int layer, int* count) {
  const shape_typ* found = nullptr;
  *count = 0;
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next) {
    if (s->isDeleted() || layer < s->zlo || layer > s->zhi) continue;
    if (!found) found = s;
    ++*count;
  }
  return found;
}

// With no live shape on the layer the box stays inverted, xlo above xhi, which tells a caller it
// is empty.
void term_layer_box(const term_typ* t, int layer, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  *xlo = *ylo = 2147483647;
  *xhi = *yhi = -2147483647;
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next) {
    if (s->isDeleted() || layer < s->zlo || layer > s->zhi) continue;
    *xlo = std::min(*xlo, s->xlo), *ylo = std::min(*ylo, s->ylo);
    *xhi = std::max(*xhi, s->xhi), *yhi = std::max(*yhi, s->yhi);
  }
}

int32_t term_wire_clearance(const term_typ* t, int layer) {
  const int kind = t->node() == SMD ? RULE_SMD : RULE_PIN;
  const layer_typ* l = layer_record(layer);
  const rule_typ* rule = l ? current_rule_on_layer(layer) : nullptr;
  // A negative clearance counts as unset: the layer's rule gives way to the default rule, then to
  // the layer's current clearance.
  int32_t c = rule ? rule_clearance(rule, kind, RULE_WIRE) : -1;
  if (c < 0) c = rule_clearance(&default_rule(), kind, RULE_WIRE);
  if (c < 0 && l) c = l->current_clearance;
  // The product is cut towards zero: 7 scaled by 1.5 gives 10.
  if (rule_scale != 0.0) c = static_cast<int32_t>(c * rule_scale);
  return std::max(0, c);
}

bool trial_conflicts(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const term_typ* except) {
  shape_typ* s = new_shape(tmpl);
  s->next = nullptr;
  s->setZoned(false);
  s->setDir(0);
  s->setPoints(x1, y1, x2, y2);
  s->setStartExtension(-1, false);
  s->setEndExtension(-1, false);
  s->refresh();
  bool conflict;
  if (!except) {
    conflict = object_has_conflict(s);
  } else {
    // The exception needs the list of hits, since one foreign shape among the terminal's own still
    // makes a conflict.
    std::vector<shape_typ*> hits;
    collect_conflicting_shapes(s, &hits);
    conflict = std::any_of(hits.begin(), hits.end(),
                           [&](const shape_typ* k) { return k->objKind() != OBJ_TERM || k->term() != except; });
  }
  delete_shape(s);
  return conflict;
}

int32_t snap_on_grid(int32_t v, bool x_axis, bool up, int layer, int32_t width) {
  const int mode = up ? snap_mode::kUp : snap_mode::kDown;
  return x_axis ? snap_x_to_wire_grid(v, layer, width, mode) : snap_y_to_wire_grid(v, layer, width, mode);
}

bool bend_stopped(int32_t x, int32_t y, const shape_typ* s) { return find_bend_stop(x, y, const_cast<shape_typ*>(s)); }

bool exit_wire_held(const wire_typ* w) {
  if (w->state() == WIRE_DELETED || w->fixed() || !w->shape) return true;
  if (w->attributes & (wire_attr::kFix | wire_attr::kRoute | wire_attr::kProtect)) return true;
  return w->shieldKind() != NoShield || wire_shield_net(w);
}

bool length_room_below(wire_typ* w, int64_t added) {
  if (added <= 0) return true;
  int32_t upper, lower;
  elongation_window(w, &upper, &lower);
  // upper is the length still free: with 50 left, adding 50 passes and adding 60 is refused.
  return !elong_set(upper) || upper >= added;
}

wire_edit::wire_edit(wire_typ* w) : wire(w) {}

void wire_edit::touch() {
  if (changed) return;
  changed = true;
  // The first shape answers for the whole chain; the answer is kept because finish needs it after
  // the unzoning.
  zoned = wire->shape && wire->shape->zoned();
  if (zoned) irtu_unzone_shape_chain(wire->shape);
}

void wire_edit::finish() {
  if (!changed) return;
  shape_typ* prev = nullptr;
  // The chain is read afresh, as it may have gained segments since touch; each envelope is settled
  // before its shape enters the index.
  for (shape_typ* s = wire->shape; s; prev = s, s = s->next) {
    s->extendTowards(prev, false, false);
    irtu_FixPathEnvelope(s);
    if (zoned && !s->zoned()) irtu_ZoneAddShape(s);
  }
  if (zoned) unspike_zoned_wires(wire->shape);
  else unspike_wire_chain(wire->shape);
}

}  // namespace pin_exit_steps
