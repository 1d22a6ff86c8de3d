// Shortening a wire that is longer than its length rule allows by growing
// its 45-degree mitres: a mitre grown by m on both legs takes m times
// (2 - sqrt 2) off the wire.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "rules/constraints.h"

using namespace corner_steps;

namespace {

// The growth to ask for per unit of excess length: 1 / (2 - sqrt 2), a
// little over, so that truncation still asks for enough.
constexpr double kGrowthPerExcess = 1.7923500180244447;
constexpr int kShorteningTries = 10;
constexpr int kGrowthTrials = 5;

bool is_point(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }
bool oblique(const shape_typ* s) { return !vertical(s) && !horizontal(s); }

// Where the three shapes stood before a trial, so that a refused trial
// puts them back as they were.
struct saved_points {
  int32_t x1, y1, x2, y2;
  explicit saved_points(const shape_typ* s) : x1(s->xpt), y1(s->ypt), x2(s->xsize), y2(s->ysize) {}
};

}  // namespace

int32_t segment_length(const shape_typ* s) {
  const double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
  return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

int bump_kind(const shape_typ* s) {
  const shape_typ* t = s ? s->next : nullptr;
  if (!t) return 0;
  if (!is_point(s) && !is_point(t) &&
      ((vertical(s) && horizontal(t)) || (horizontal(s) && vertical(t))))
    return 1;
  const shape_typ* u = t->next;
  if (!u || !oblique(t) || oblique(s) || oblique(u)) return 0;
  if ((vertical(s) && vertical(u)) || (horizontal(s) && horizontal(u))) return 0;
  return 2;
}

int32_t bump_height(const shape_typ* s) {
  return bump_kind(s) == 2 ? std::abs(s->next->xsize - s->next->xpt) : 0;
}

int count_corner_kinds(const wire_typ* wire, int kind) {
  if (kind < 1 || kind > 3 || !wire) return 0;
  int count = 0;
  for (const shape_typ* s = wire->shape; s; s = s->next) {
    const int k = bump_kind(s);
    if (kind == 3 ? k != 0 : k == kind) ++count;
  }
  return count;
}

shape_typ* next_corner(const wire_typ* wire, const shape_typ* segment, shape_typ** before) {
  *before = nullptr;
  shape_typ* previous = nullptr;
  shape_typ* s = wire->shape;
  if (segment) {
    for (; s && s != segment; s = s->next) previous = s;
    if (!s) return nullptr;
    previous = s;
    s = s->next;
  }
  for (; s; previous = s, s = s->next)
    if (bump_kind(s) != 0) {
      *before = previous;
      return s;
    }
  return nullptr;
}

shape_typ* first_corner(const wire_typ* wire, shape_typ** before) { return next_corner(wire, nullptr, before); }

bool grow_mitre_by(shape_typ* a, wire_typ* wire, shape_typ* before, int32_t amount) {
  if (bump_kind(a) != 2) return false;
  shape_typ* d = a->next;
  shape_typ* b = d->next;
  shape_typ* after = b->next;
  const corner_unit_state& state = corner_state();
  const int layer = a->zlo;
  const int32_t limit = 2 * layer_pitch(layer);
  const saved_points a0(a), d0(d), b0(b);
  const int32_t leg = bump_height(a);
  for (int i = 0; i < kGrowthTrials; ++i) {
    int32_t m = amount - (i * amount) / kGrowthTrials;
    if (m == 0) return false;
    if (m < 0) {
      // A shrinking mitre keeps at least the smallest leg.
      if (state.smallest_size > 0 && leg + m < state.smallest_size) m = state.smallest_size - leg;
      if (m >= 0) return false;
    } else {
      const int32_t room = std::min(segment_length(a), segment_length(b));
      if (room == 0) return false;
      m = std::min(m, room);
      if (state.start_size > 0 && leg + m > state.start_size) m = state.start_size - leg;
      if (m <= 0) return false;
    }
    // The mitre's first point goes back along a, on the wire grid and not
    // past a's start; its second point goes as far along b.
    int32_t px = d0.x1 - m * corner_step_dx(a->dir()), py = d0.y1 - m * corner_step_dy(a->dir());
    snap_towards_start(a, &px, &py);
    if (along_from_start(a, px, py) < 0) px = a0.x1, py = a0.y1;
    const int32_t asked = along_from_start(a, d0.x1, d0.y1) - along_from_start(a, px, py);
    if (asked == 0) continue;
    int32_t c = asked;
    if (c > 0) {
      c = cut_leaving_no_step(c, along_from_start(a, d0.x1, d0.y1), length(b));
      if (c <= 0) continue;
      px = d0.x1 - c * corner_step_dx(a->dir()), py = d0.y1 - c * corner_step_dy(a->dir());
    }
    const legs_taken taken(asked, c, a, b, before, after);
    if (taken.turns_back) continue;
    const int32_t qx = d0.x2 + c * corner_step_dx(b->dir()), qy = d0.y2 + c * corner_step_dy(b->dir());
    const int32_t b_along = (qx - b0.x1) * corner_step_dx(b->dir()) + (qy - b0.y1) * corner_step_dy(b->dir());
    const int32_t b_length = length(b);
    if (b_along > b_length) continue;
    move_points(a, a0.x1, a0.y1, px, py, before);
    move_points(d, px, py, qx, qy, a);
    move_points(b, qx, qy, b0.x2, b0.y2, d);
    bool refused = object_has_conflict(a) || object_has_conflict(d) || object_has_conflict(b);
    if (!refused && before && !taken.first &&
        short_u_turn(layer, before->xpt, before->ypt, a->xpt, a->ypt, px, py, qx, qy, limit))
      refused = true;
    if (!refused && after && !taken.second &&
        short_u_turn(layer, px, py, qx, qy, b->xsize, b->ysize, after->xsize, after->ysize, limit))
      refused = true;
    if (!refused && !before && shape_near_terminal_pad(wire->termFrom(), b)) refused = true;
    if (!refused && !after && shape_near_terminal_pad(wire->termTo(), a)) refused = true;
    if (!refused && (find_bend_stop(px, py, a) || find_bend_stop(qx, qy, a))) refused = true;
    if (!refused) return true;
    move_points(a, a0.x1, a0.y1, a0.x2, a0.y2, before);
    move_points(d, d0.x1, d0.y1, d0.x2, d0.y2, a);
    move_points(b, b0.x1, b0.y1, b0.x2, b0.y2, d);
  }
  return false;
}

void shorten_wire_by_mitres(wire_typ* wire) {
  if (!wire || !wire->shape) return;
  const bool zoned = wire->shape->zoned();
  int32_t previous_growth = -1;
  for (int attempt = 0; attempt < kShorteningTries; ++attempt) {
    int32_t max_slack = kLengthUnset, min_slack = kLengthUnset;
    get_wire_length_window(wire, &max_slack, &min_slack, true);
    // A wire under no maximum (the window unset, or the wire no longer in
    // a set with one) has nothing to lose.
    if (!(wire_constraint_mark_bits(wire) & wire_constraint_marks::kInMax)) return;
    if (!length_value_set(max_slack) || max_slack >= 0) return;
    const int32_t growth = static_cast<int32_t>(-static_cast<double>(max_slack) * kGrowthPerExcess);
    if (growth == previous_growth) return;
    previous_growth = growth;
    const int mitres = count_corner_kinds(wire, 2);
    if (mitres == 0) return;
    const int32_t share = growth / mitres;
    shape_typ* before = nullptr;
    for (shape_typ* c = first_corner(wire, &before); c; c = next_corner(wire, c, &before))
      if (bump_kind(c) == 2 && !c->lengthen()) grow_mitre_by(c, wire, before, share);
    tidy_changed_wire(wire, zoned, tidy_form::with_merge);
  }
}
