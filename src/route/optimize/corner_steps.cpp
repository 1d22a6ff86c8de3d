/*
 * Supplies the geometry and bookkeeping behind a corner change: points are snapped and measured
 * along a segment, a cut is sized against both legs, and free copies of shapes are built and
 * released. Shapes held in the zone index leave it before their points change and go back
 * afterwards, either within move_points or through an unzoned object around a longer edit.
 * Separate tests tell callers which wires to leave alone.
 */
#include "route/optimize/corner_steps.h"

#include <algorithm>

#include "database/pair_access.h"
#include "database/pair_hugging.h"
#include "database/routing/wire_grid.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "route/optimize/corners.h"
#include "undo/undo.h"

namespace corner_steps {

void snap_towards_start(const shape_typ* a, int32_t* x, int32_t* y) {
  const int layer = a->zlo;
  const int32_t w = a->diameter;
  switch (a->dir()) {
    // A segment running north starts at its lowest y, so rounding down moves the point back, not
    // past the end.
    case DIR_N: *y = snap_y_to_wire_grid(*y, layer, w, snap_mode::kDown); break;
    case DIR_S: *y = snap_y_to_wire_grid(*y, layer, w, snap_mode::kUp); break;
    case DIR_E: *x = snap_x_to_wire_grid(*x, layer, w, snap_mode::kDown); break;
    case DIR_W: *x = snap_x_to_wire_grid(*x, layer, w, snap_mode::kUp); break;
    default: break;
  }
}

int32_t along_from_start(const shape_typ* a, int32_t x, int32_t y) {
  return (x - a->xpt) * corner_step_dx(a->dir()) + (y - a->ypt) * corner_step_dy(a->dir());
}

shape_typ* copy_with_points(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* s = new_shape(tmpl);
  s->next = nullptr;
  s->setDir(0);  // a line's code comes from its new points
  s->setPoints(x1, y1, x2, y2);
  s->refresh();
  return s;
}

void free_chain(shape_typ* first) {
  while (first) {
    shape_typ* next = first->next;
    delete_shape(first);
    first = next;
  }
}

void move_points(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, shape_typ* previous) {
  // The shape is unzoned while it still has its old points, and entered again once its box is
  // refreshed.
  const bool was_zoned = s->zoned();
  if (was_zoned) unzone_shape(s);
  s->setDir(0);
  s->setPoints(x1, y1, x2, y2);
  s->extendTowards(previous, false, false);
  s->refresh();
  if (was_zoned) irtu_ZoneAddShape(s);
}

unzoned::unzoned(bool zoned, shape_typ* a, shape_typ* b, shape_typ* c, shape_typ* d) {
  if (!zoned) return;
  // Only shapes really taken out are recorded, so put_back never enters one that was not zoned
  // before.
  for (shape_typ* s : {a, b, c, d})
    if (s && s->zoned() && unzone_shape(s)) taken[count++] = s;
}

void unzoned::put_back() {
  for (int i = 0; i < count; ++i)
    if (!taken[i]->zoned()) irtu_ZoneAddShape(taken[i]);
  // With the count cleared, the destructor does nothing after an explicit put_back.
  count = 0;
}

// With legs 10 and 20, a cut of 9 becomes 10. With legs 10 and 11 it also becomes 10, but that
// leaves 1 of the second leg, so the result is -1.
int32_t cut_leaving_no_step(int32_t cut, int32_t leg_a, int32_t leg_b) {
  const auto leaves_step = [](int32_t leg, int32_t c) { return leg > c && leg - c <= kRoundingStep; };
  if (leaves_step(leg_b, cut)) cut = leg_b;
  if (leaves_step(leg_a, cut)) cut = leg_a;
  if (cut > leg_a || cut > leg_b || leaves_step(leg_a, cut) || leaves_step(leg_b, cut)) return -1;
  return cut;
}

legs_taken::legs_taken(int32_t asked, int32_t cut, const shape_typ* a, const shape_typ* b, const shape_typ* before,
                       const shape_typ* after) {
  // A leg that the asked cut consumes exactly is not flagged.
  if (cut == asked) return;
  first = cut == length(a);
  second = cut == length(b);
  turns_back = (first && before && before->dir() != b->dir()) || (second && after && after->dir() != a->dir());
}

bool partner_is_fixed(const wire_typ* wire) {
  if (!wire || !dp_conn_paired(wire)) return false;
  const wire_typ* partner = find_hug_pair_wire(wire);
  return partner && partner != wire && partner->fixed();
}

bool corner_wire_excluded(const wire_typ* wire) {
  if (!wire || wire->fixed() || !wire->shape || partner_is_fixed(wire)) return true;
  // The layer filter looks at the wire's first shape alone.
  const std::vector<int>& layers = corner_state().layers;
  return !layers.empty() && std::find(layers.begin(), layers.end(), wire->shape->zlo) == layers.end();
}

}  // namespace corner_steps
