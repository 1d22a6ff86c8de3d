// Notch removal.
#include "route/push/notch_removal.h"
#include "route/push/own_net_copper.h"
#include "route/push/pair_jogs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/wire_grid.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "checks/check_state.h"
#include "database/rule_record.h"
#include "reader/inter_layer_records.h"
#include "rules/elongation.h"
#include "rules/program_settings.h"
#include "runtime/layout_mode.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

// The routing phase of the clean passes.
constexpr int kCleanPhase = 3;

int budget_messages = 0;
// Notches cut in the run, for the pass count.
int cuts = 0;

int64_t manhattan(const shape_typ* s) {
  return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
}

bool orthogonal(const shape_typ* s) { return s->isPath() && s->dir() >= DIR_N && s->dir() <= DIR_W; }
// A middle segment may run any of the eight ways; arcs and segments of any
// other angle are never moved.
bool octilinear(const shape_typ* s) { return s->isPath() && s->dir() >= DIR_N && s->dir() <= DIR_NW; }

// Whether a middle segment is narrower than the smallest notch: an
// orthogonal one by its length, a diagonal one in both its extents.
bool narrower_than(const shape_typ* s, int32_t size) {
  if (orthogonal(s)) return manhattan(s) < size;
  return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) < size &&
         std::llabs(static_cast<int64_t>(s->ysize) - s->ypt) < size;
}


bool in_pair_run(wire_typ* partner, const shape_typ* s) { return partner && !dp_pair_segments(s, partner).empty(); }

// Which cuts of one member a notch with legs in pair runs (beside a segment
// of the pair partner's wire) may take: a pair keeps its coupling unless the
// notch is small against what it would lose.  A notch whose three segments
// all run in the pair is cut on both members together, not here.
bool pair_allows_cut(wire_typ* partner, const shape_typ* a, const shape_typ* b, const shape_typ* c,
                     int32_t min_notch) {
  if (!in_pair_run(partner, b)) return true;
  const bool pa = in_pair_run(partner, a), pc = in_pair_run(partner, c);
  if (pa && pc) return false;
  if (pa || pc) return manhattan(b) < min_notch;
  return manhattan(b) < std::min(manhattan(a), manhattan(c));
}

int64_t manhattan_between(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return std::llabs(static_cast<int64_t>(x2) - x1) + std::llabs(static_cast<int64_t>(y2) - y1);
}

// Whether the point lies on the orthogonal segment, ends included.
bool on_segment(const shape_typ* s, int32_t x, int32_t y) {
  return x >= std::min(s->xpt, s->xsize) && x <= std::max(s->xpt, s->xsize) && y >= std::min(s->ypt, s->ysize) &&
         y <= std::max(s->ypt, s->ysize);
}

}  // namespace

void drop_point(wire_typ* w, shape_typ* s) {
  if (s->xpt != s->xsize || s->ypt != s->ysize) return;
  if (w->shape == s) {
    if (!s->next) return;
    irtu_RemoveFirstShapeOfWire(w);
    irtu_DeleteGPathShape(s, false, 0);
    return;
  }
  shape_typ* prev = w->shape;
  while (prev && prev->next != s) prev = prev->next;
  if (!prev) return;
  irtu_remove_next_shape(prev);
  irtu_DeleteGPathShape(s, false, 0);
}

bool notch_cut_line(const shape_typ* a, const shape_typ* c, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const int da = a->dir(), dc = c->dir();
  if (da == DIR_W && dc == DIR_E) {
    const int32_t x = std::min(a->xpt, c->xsize);
    if (x < a->xsize || x < c->xpt) return false;
    *x1 = *x2 = x, *y1 = a->ypt, *y2 = c->ysize;
    return true;
  }
  if (da == DIR_E && dc == DIR_W) {
    const int32_t x = std::max(a->xpt, c->xsize);
    if (x > a->xsize || x > c->xpt) return false;
    *x1 = *x2 = x, *y1 = a->ypt, *y2 = c->ysize;
    return true;
  }
  if (da == DIR_S && dc == DIR_N) {
    const int32_t y = std::min(a->ypt, c->ysize);
    if (y < a->ysize || y < c->ypt) return false;
    *y1 = *y2 = y, *x1 = a->xpt, *x2 = c->xsize;
    return true;
  }
  if (da == DIR_N && dc == DIR_S) {
    const int32_t y = std::max(a->ypt, c->ysize);
    if (y > a->ysize || y > c->ypt) return false;
    *y1 = *y2 = y, *x1 = a->xpt, *x2 = c->xsize;
    return true;
  }
  return false;
}

namespace {

// A wire that may lose less than the whole cut keeps part of its notch: the
// cut line is pulled back towards the notch's bottom B until the notch loses
// half the budget in depth (both sides shrink by it).  A pull-back to less
// than the smallest notch is not worth a bend: the cut then stays whole, and
// so is refused for the budget.
void clip_to_budget(const shape_typ* b, int32_t budget, int32_t min_notch, int32_t* x1, int32_t* y1, int32_t* x2,
                    int32_t* y2) {
  const bool vertical_cut = *x1 == *x2;
  const int32_t bottom = vertical_cut ? b->xpt : b->ypt;
  const int32_t mouth = vertical_cut ? *x1 : *y1;
  const int64_t depth = std::llabs(static_cast<int64_t>(mouth) - bottom);
  const int64_t allowed = budget / 2;
  if (2 * depth <= budget || allowed < min_notch) return;
  const int32_t line = static_cast<int32_t>(mouth > bottom ? bottom + allowed : bottom - allowed);
  if (vertical_cut) *x1 = *x2 = line;
  else *y1 = *y2 = line;
}

// Whether cutting the notch A, B, C at (x1, y1)-(x2, y2) would part the wire
// from copper of its own net that it reaches only by overlapping it there
// (another wire, a via, a pin): the connection would be lost without a
// conflict to show for it. The net's own wiring is scanned, not the zone
// index: outside the route passes other wires may not be zoned.
bool cut_parts_own_net(const wire_typ* w, const shape_typ* a, const shape_typ* b, const shape_typ* c, int32_t x1,
                       int32_t y1, int32_t x2, int32_t y2) {
  net_typ* net = a->canHaveNet() ? a->getNet() : nullptr;
  if (!net) return false;
  const shape_typ* old_chain[3] = {a, b, c};
  shape_typ cut[3];
  const int32_t points[3][4] = {{a->xpt, a->ypt, x1, y1}, {x1, y1, x2, y2}, {x2, y2, c->xsize, c->ysize}};
  for (int i = 0; i < 3; ++i) {
    cut[i] = *old_chain[i];
    cut[i].next = nullptr;
    cut[i].setZoned(false);
    cut[i].setPoints(points[i][0], points[i][1], points[i][2], points[i][3]);
    cut[i].updateBox();
  }
  int32_t xlo = a->xlo, ylo = a->ylo, xhi = a->xhi, yhi = a->yhi;
  for (const shape_typ* s : {b, c}) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  const auto parted = [&](const shape_typ* k) {
    if (k->xhi < xlo || k->xlo > xhi || k->yhi < ylo || k->ylo > yhi) return false;
    if (!copper_meets(k, a) && !copper_meets(k, b) && !copper_meets(k, c)) return false;
    return !copper_meets(k, &cut[0]) && !copper_meets(k, &cut[1]) && !copper_meets(k, &cut[2]);
  };
  return any_own_net_copper(net, w, parted);
}

// A wire routed along a global path keeps to it: outside the clean phase
// (and in it too while "clean_follow_global" is on) the new middle segment
// must lie in one guide shape that covers the segment's layers, its first
// corner at or above and right of the shape's low corner, its second at or
// below and left of the high one.
bool cut_leaves_guide(const wire_typ* w, const shape_typ* a, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!w->gpaths || (route_attempt.phase == kCleanPhase && !settings.clean_follow_global)) return false;
  for (const shape_typ* g = w->gpaths; g; g = g->next) {
    if (g->zlo > a->zlo || g->zhi < a->zhi) continue;
    if (x1 >= g->xlo && y1 >= g->ylo && x2 <= g->xhi && y2 <= g->yhi) return false;
  }
  return true;
}

// Whether the segment is the wire's way out of a surface-mount pad along
// the pad's long side (either way for a square pad): the exit the pad's
// shape asks for, which a cut would turn into a bend at the pad.  first
// says whether the segment leaves the wire's first terminal or arrives at
// its second.
bool smd_exit(const wire_typ* w, const shape_typ* s, bool first) {
  const term_typ* t = first ? w->termFrom() : w->termTo();
  if (!t || t->node() != SMD) return false;
  // The pad on the segment's layer, taken whole over its shapes.
  int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
  for (const shape_typ* k = t->shape; k; k = k->next) {
    if (k->zlo > s->zlo || k->zhi < s->zlo) continue;
    xlo = std::min<int64_t>(xlo, k->xlo), ylo = std::min<int64_t>(ylo, k->ylo);
    xhi = std::max<int64_t>(xhi, k->xhi), yhi = std::max<int64_t>(yhi, k->yhi);
  }
  if (xlo > xhi) return false;
  const int64_t wide = xhi - xlo, tall = yhi - ylo;
  const bool along_x = s->dir() == DIR_E || s->dir() == DIR_W;
  return wide == tall || (wide > tall) == along_x;
}

}  // namespace

bool wire_under_length_rule(wire_typ* w) {
  if (!elongation_length_rules()) return false;
  int32_t upper = kElongUnset, lower = kElongUnset;
  elongation_window(w, &upper, &lower);
  return elong_set(upper) || elong_set(lower);
}

int64_t remove_wire_notches(wire_typ* w, int32_t& budget, bool zone, bool strict) {
  if (!w || !w->shape) return 0;
  shape_typ* first = w->shape;
  int32_t min_notch = first->diameter + objects_conflict(first, first, first->zlo);
  const int32_t keep = keep_notch_size();
  wire_typ* const partner = pair_partner_wire(w);
  const bool limited = budget != kNoLengthLimit;
  int64_t removed = 0;
  bool changed = false;
  // Before its first change the wire leaves the zone index, so that the
  // tests of new segments do not meet its old ones.
  const auto leave_zone = [&](shape_typ* a, shape_typ* b, shape_typ* c) {
    if (!changed && zone) irtu_unzone_shape_chain(w->shape);
    else if (!zone) {
      for (shape_typ* s : {a, b, c})
        if (s->zoned()) irtu_UnzoneShape(s);
    }
    changed = true;
  };
  // A cut made: its length counted, the legs that shrank to points dropped;
  // the segment the walk goes on from (none at the wire's end).
  const auto take_cut = [&](shape_typ* a, shape_typ* b, shape_typ* c, int64_t gain) -> shape_typ* {
    if (limited) budget = static_cast<int32_t>(budget - gain);
    removed += gain;
    ++cuts;
    shape_typ* after_c = c->next;
    drop_point(w, c);
    const bool a_gone = a->xpt == a->xsize && a->ypt == a->ysize && w->shape == a && a->next;
    drop_point(w, a);
    return a_gone ? w->shape : (after_c ? b : nullptr);
  };
  for (shape_typ* a = w->shape; a && a->next && a->next->next;) {
    shape_typ* b = a->next;
    shape_typ* c = b->next;
    if (limited && budget <= min_notch && !strict) break;
    if (!orthogonal(a) || !octilinear(b) || !orthogonal(c) || a->fixed() || b->fixed() || c->fixed() ||
        a->twoBitField() != b->twoBitField() || b->twoBitField() != c->twoBitField() ||
        a->dir() != dir_reverse(c->dir())) {
      a = b;
      continue;
    }
    if (keep > 0) min_notch = keep;
    const bool narrow = narrower_than(b, min_notch);
    if ((strict || keep > 0) && !narrow) {
      a = b;
      continue;
    }
    // A wide notch at a pad is the wire turning out of the pad's long side:
    // cut, the wire would leave the pad sideways.
    if (!is_ic_mode() && !narrow &&
        ((a == w->shape && smd_exit(w, a, true)) || (!c->next && smd_exit(w, c, false)))) {
      a = b;
      continue;
    }
    if (dp_segment_has_partner(a) && dp_segment_has_partner(b) && dp_segment_has_partner(c)) {
      // The partner's notch goes with this one.
      leave_zone(a, b, c);
      const int64_t gain = dp_remove_pair_notch(a, b, c, limited ? budget : kNoLengthLimit);
      if (gain <= 0) {
        a = b;
        continue;
      }
      a = take_cut(a, b, c, gain);
      if (!a) break;
      continue;
    }
    if (!pair_allows_cut(partner, a, b, c, min_notch)) {
      a = b;
      continue;
    }
    int32_t x1, y1, x2, y2;
    if (!notch_cut_line(a, c, &x1, &y1, &x2, &y2)) {
      a = b;
      continue;
    }
    if (limited) clip_to_budget(b, budget, min_notch, &x1, &y1, &x2, &y2);
    if (cut_leaves_guide(w, a, x1, y1, x2, y2) || find_bend_stop(x1, y1, a) || find_bend_stop(x2, y2, c)) {
      a = b;
      continue;
    }
    // A budget's pull-back may leave a slanted B's far end beyond the cut.
    if (!on_segment(a, x1, y1) || !on_segment(c, x2, y2)) {
      a = b;
      continue;
    }
    // For an orthogonal B twice the distance its start moves; a slanted B
    // gives up its run across the cut too.
    const int64_t gain = manhattan(a) + manhattan(b) + manhattan(c) - manhattan_between(a->xpt, a->ypt, x1, y1) -
                         manhattan_between(x1, y1, x2, y2) - manhattan_between(x2, y2, c->xsize, c->ysize);
    if (gain <= 0) {
      a = b;
      continue;
    }
    if (limited && budget < gain) {
      if (trace_output_on && budget_messages < 10) {
        ++budget_messages;
        out_printf("## try to remove more than budget\n");
      }
      a = b;
      continue;
    }
    // The new middle segment must keep its clearance from everything else.
    shape_typ probe;
    probe = *b;
    probe.next = nullptr;
    probe.setZoned(false);
    probe.setPoints(x1, y1, x2, y2);
    probe.updateBox();
    // The new middle segment must lie on the layer's pitch.  At the wire's
    // ends it must also keep to the wire grid where the design forbids
    // wiring off it.
    const bool at_end = a == w->shape || !c->next;
    if (shape_off_grid(&probe, false) || (at_end ? object_conflicts_with(&probe, nullptr) : object_has_conflict(&probe)) ||
        cut_parts_own_net(w, a, b, c, x1, y1, x2, y2)) {
      a = b;
      continue;
    }
    leave_zone(a, b, c);
    irtu_ModifyWireShape(a, a->xpt, a->ypt, x1, y1, 0);
    irtu_ModifyWireShape(b, x1, y1, x2, y2, 0);
    irtu_ModifyWireShape(c, x2, y2, c->xsize, c->ysize, 0);
    a = take_cut(a, b, c, gain);
    if (!a) break;
  }
  if (changed) {
    shape_typ* prev = nullptr;
    for (shape_typ* s = w->shape; s; prev = s, s = s->next) {
      s->extendTowards(prev, false, false);
      irtu_FixPathEnvelope(s);
      if (!s->zoned()) irtu_ZoneAddShape(s);
    }
    unspike_zoned_wires(w->shape);
  }
  return removed;
}

int64_t remove_notches_unbudgeted(wire_typ* w, bool zone, bool strict) {
  int32_t budget = kNoLengthLimit;
  return remove_wire_notches(w, budget, zone, strict);
}

int64_t remove_notches_zoned(wire_typ* w, bool zone) { return remove_notches_unbudgeted(w, zone, true); }

int remove_notches_of_wire(wire_typ* w, bool zone) {
  if (!w || !w->shape || wire_under_length_rule(w)) return 0;
  return remove_notches_unbudgeted(w, zone, false) > 0 ? 1 : 0;
}

int remove_notches(int passes) {
  int total = 0;
  // While anything is selected only the selected wiring is worked on.
  const bool only_selected = any_wire_selected();
  for (int pass = 1; pass <= passes; ++pass) {
    if (!net_typ::firstNet()) break;
    const int before = cuts;
    int wires = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->flags & net_flags::kSkip) continue;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!w->shape || w->fixed() || w->state() == WIRE_DELETED || (only_selected && !w->isSelected())) continue;
        // A shield's turns round its wire's ends are no notches: shields
        // and the wires they follow are left as they were laid.
        if (w->shieldKind() != NoShield) continue;
        set_rules_for_wire(w);
        remove_notches_of_wire(w, true);
        if (++wires % 1000 == 0) process_pending_events();
      }
    }
    total += cuts - before;
    if (cuts == before) break;
  }
  if (log_level >= 2) out_printf("# %d notches have been removed, ", total);
  return total;
}

bool copper_meets(const shape_typ* a, const shape_typ* b) {
  return a->zlo <= b->zhi && b->zlo <= a->zhi && (shapes_within_clearance(a, b, 0) || shapes_touch(a, b, false));
}

// The spread word reads the rule's length into the spread request when the
// design rule carries none.
int32_t keep_notch_size() {
  if (!keep_notch_given) return 0;
  const int32_t own = design_default_rule().accordion_gap;
  return own > 0 ? own : std::max(0, spread_request_rule().accordion_gap);
}
