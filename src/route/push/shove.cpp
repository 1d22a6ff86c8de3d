// Shoving: the shove test, the marks the maze search leaves on shovable
// segments and the push of those segments once the path is drawn.
#include "route/push/shove.h"

#include <algorithm>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/figures/design_bounds.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/probe.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "rules/largest_clearance.h"
#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/maze/skyline.h"
#include "route/push/level_push.h"
#include "route/push/push_around.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

// Decides whether the wires in a route's way can be shoved aside, and has them shoved once the
// route is drawn. During the search, mark_shovable_segment asks shove_test whether a segment can
// move across its own line; that test follows a list of pushed places and moves nothing. A segment
// that passes keeps its shove direction in its sub kind and joins the marked set. After drawing,
// shove_wires_after_draw finds the marked segments under the new wire and calls level_push_shape
// for them. start_shove_attempt has to run before an attempt marks anything, because the marks and
// flags persist until it clears them.
shove_pass_facts shove_pass;

// The obstacles as seen from the net of the shape that pushes.
std::vector<shape_typ*> obstacles_of_net(shape_typ* e, const net_typ* enet, int32_t xlo, int32_t ylo, int32_t xhi,
                                         int32_t yhi, int direction);

namespace {

shove_counters counters;
// Set to 0 or 1 when an attempt starts, by whether its costs allow pushing, and to 2 once a
// segment or a via passes its shove test.
int flag = 0;
// Bit 1: a segment was marked shovable during the attempt.
int wire_shove_flags = 0;

// The segments marked in this attempt.  A marked segment that is destroyed
// (a push rebuilt it) drops out, so that the marks are only ever cleared on
// live shapes.
class marked_segments : public shape_observer {
 public:
  bool observes(shape_typ*) override { return false; }
  void destroyed(shape_typ* s) override { set_.remove(s); }
  // The target takes on another shape's contents, so its old mark no longer describes it and a
  // later push must not act on it.
  void assigned(shape_typ* target, const shape_typ*) override { set_.remove(target); }
  void add(shape_typ* s) { set_.insert(s); }
  // Whether the shape is still a live marked one; only the pointer is
  // looked at, so it may name a shape an earlier push destroyed.
  bool holds(const shape_typ* s) const { return set_.contains(s); }
  void clear_marks() {
    // The sub kind is the mark itself, so it goes back to 0 before the set forgets which shapes
    // carry it.
    ptrset_iter it(set_);
    while (void* p = it.next()) static_cast<shape_typ*>(p)->setSubKind(0);
    set_.clear();
  }

 private:
  ptrset set_;
};

marked_segments& marks() {
  // Allocated on first use and not deleted, so it still exists if shapes are destroyed while
  // static objects are torn down at exit.
  static marked_segments* m = new marked_segments;
  return *m;
}

// The pusher takes one entry, so a test can follow at most 15 pushed places; needing one more
// makes it fail.
constexpr int kMaxEntries = 16;

bool vertical(int d) { return d == DIR_N || d == DIR_S; }
bool orthogonal(int d) { return d >= DIR_N && d <= DIR_W; }
// N, S, E and W give 1, 2, 4 and 8, the bits shove_wires_after_draw tests in a mark; any other
// direction gives 0. This relies on the four being numbered 1 to 4 in that order.
int dir_bit(int d) { return orthogonal(d) ? 1 << (d - 1) : 0; }

int32_t snap_x(int32_t v, int layer, int32_t width, int mode) { return mode_snap_x_to_wire_grid(v, layer, width, mode); }
int32_t snap_y(int32_t v, int layer, int32_t width, int mode) { return mode_snap_y_to_wire_grid(v, layer, width, mode); }

// One place to be checked: the box is where the shape would stand after its push, not where it is
// now. The level counts the pushes leading to it, 0 for the first entry.
struct shove_entry {
  shape_typ* shape = nullptr;
  box_typ box;
  int dir = 0;
  int level = 0;
};

// A shape without an owner has no net here. Callers therefore test for a null net as well, so that
// two netless shapes do not pass for the same net.
net_typ* net_of(const shape_typ* s) { return s && s->p_object && s->canHaveNet() ? s->getNet() : nullptr; }

bool shield_wire(const wire_typ* w) { return w->shieldKind() != NoShield; }

bool wire_fixed(const shape_typ* s) {
  const wire_typ* w = s->wire();
  return s->fixed() || (w && w->fixed());
}

int level_limit(int limit_kind) {
  // The depth grows with the cycle but starts at 2: position 3 gives 2, position 10 gives 5.
  // Muscle sets it to 8, and so does an aside level of 2 or more when the limit kind is not 0.
  const int by_cycle = std::max(2, shove_pass.cycle_position / 2);
  if (limit_kind == 0) return shove_pass.muscle ? 8 : by_cycle;
  return shove_pass.muscle || route_attempt.aside_level >= 2 ? 8 : by_cycle;
}

design_box signal_area() {
  const design_box& s = signal_bounds;
  // Empty or inverted signal bounds fall back to the design's, as otherwise no box could lie
  // inside them and each test would fail.
  if (s.xlo < s.xhi && s.ylo < s.yhi) return s;
  return design_bounds;
}

bool strictly_inside(const box_typ& b, const design_box& d) {
  // Touching the border already counts as outside.
  return b.xlo > d.xlo && b.ylo > d.ylo && b.xhi < d.xhi && b.yhi < d.yhi;
}

int32_t largest_clearance_for(const shape_typ* e, int layer) {
  const layer_typ* l = layer_record(layer);
  int32_t c = 0;
  if (l) c = e->objKind() == OBJ_WIRE ? l->largest_wire_clearance : l->largest_via_clearance;
  return c > 0 ? c : design_largest_clearance();
}

// Whether the wire lies wholly on the side the push comes from.
bool lies_behind(const shape_typ* o, const box_typ& b, int d) {
  // The comparison is strict, so a wire whose edge just touches the box's rear edge is still an
  // obstacle. Any direction other than N, S or E is taken as west, so callers must settle
  // direction 0 first.
  switch (d) {
    case DIR_N: return o->yhi < b.ylo;
    case DIR_S: return o->ylo > b.yhi;
    case DIR_E: return o->xhi < b.xlo;
    default: return o->xlo > b.xhi;
  }
}

// The direction an obstacle is pushed when the test gives none: away from
// the box's centre line; 0 when it lies on it.
int direction_from_position(const shape_typ* o, const box_typ& b) {
  // The sums are formed in 64 bits, since two large 32-bit coordinates could overflow before the
  // halving.
  const int64_t cx = (static_cast<int64_t>(b.xlo) + b.xhi) / 2, cy = (static_cast<int64_t>(b.ylo) + b.yhi) / 2;
  if (!vertical(o->dir())) {
    const int64_t oy = (static_cast<int64_t>(o->ylo) + o->yhi) / 2;
    return oy < cy ? DIR_S : oy > cy ? DIR_N : 0;
  }
  const int64_t ox = (static_cast<int64_t>(o->xlo) + o->xhi) / 2;
  return ox < cx ? DIR_W : ox > cx ? DIR_E : 0;
}

// The place the pushed wire has to take beyond the box: a wire of its
// width, clearance away, over the part of it that must move.
box_typ pushed_place(const shape_typ* o, const box_typ& b, int d, int32_t c, int layer) {
  const int32_t w = o->diameter, hw = o->diameter / 2;
  box_typ n;
  // The centre line goes clearance plus half a width past the box. Pushed north by a box ending at
  // y 100, with clearance 10 and width 8, it is 114 before snapping and the place spans 110 to
  // 118, exactly 10 away.
  if (vertical(d)) {
    const int32_t y = d == DIR_N ? snap_y(b.yhi + c + hw, layer, w, 1) : snap_y(b.ylo - c - hw, layer, w, -1);
    n.ylo = y - hw, n.yhi = y + hw;
    // A wire reaching beyond the box moves only from a jog just outside it. With the box starting
    // at x 50, clearance 10 and width 8, the jog's centre is 36 before snapping and the place
    // starts at 32. A wire that starts within the box's span keeps its own end.
    n.xlo = o->xlo < b.xlo ? snap_x(b.xlo - c - hw, layer, w, -1) - hw : o->xlo;
    n.xhi = o->xhi > b.xhi ? snap_x(b.xhi + c + hw, layer, w, 1) + hw : o->xhi;
  } else {
    const int32_t x = d == DIR_E ? snap_x(b.xhi + c + hw, layer, w, 1) : snap_x(b.xlo - c - hw, layer, w, -1);
    n.xlo = x - hw, n.xhi = x + hw;
    n.ylo = o->ylo < b.ylo ? snap_y(b.ylo - c - hw, layer, w, -1) - hw : o->ylo;
    n.yhi = o->yhi > b.yhi ? snap_y(b.yhi + c + hw, layer, w, 1) + hw : o->yhi;
  }
  return n;
}

bool is_keepout(int k) { return k == OBJ_KEEPOUT || k == OBJ_VIA_KEEPOUT || k == OBJ_WIRE_KEEPOUT; }

// The test proper.  `net` is the net of the first entry (a stand-in shape
// owned by the routed wire has none of its own); `fixed_clearance`, when
// positive, is the clearance the first entry keeps instead of its rules'.
int run_shove_test(shape_typ* first, const box_typ& first_box, net_typ* net, int first_dir, int limit_kind,
                   int32_t fixed_clearance) {
  // A fixed array, so the reference to the current entry stays valid while new entries are
  // appended behind it.
  shove_entry entries[kMaxEntries];
  int count = 1;
  entries[0].shape = first;
  entries[0].box = first_box;
  entries[0].dir = first_dir;
  const int limit = level_limit(limit_kind);
  const design_box area = signal_area();
  // The list is worked in the order it grows, so a pushed wire is checked in its new place after
  // the entries found before it. Nothing in the design changes, and one blocked entry fails the
  // whole test.
  for (int j = 0; j < count; ++j) {
    shove_entry& e = entries[j];
    if (!strictly_inside(e.box, area)) return -1;
    shape_typ* es = e.shape;
    const net_typ* enet = j == 0 ? net : net_of(es);
    const bool e_is_wire = es->objKind() == OBJ_WIRE;
    const int32_t g = largest_clearance_for(es, es->zlo);
    // The search window grows by the largest clearance on every side except the one the push comes
    // from; with direction 0 it grows on all four.
    box_typ s = e.box;
    if (e.dir != DIR_S) s.yhi += g;
    if (e.dir != DIR_N) s.ylo -= g;
    if (e.dir != DIR_W) s.xhi += g;
    if (e.dir != DIR_E) s.xlo -= g;
    s.xlo = std::max(s.xlo, design_bounds.xlo), s.ylo = std::max(s.ylo, design_bounds.ylo);
    s.xhi = std::min(s.xhi, design_bounds.xhi), s.yhi = std::min(s.yhi, design_bounds.yhi);
    for (shape_typ* o : obstacles_of_net(es, enet, s.xlo, s.ylo, s.xhi, s.yhi, e.dir)) {
      const int lo = std::max<int>(o->zlo, es->zlo), hi = std::min<int>(o->zhi, es->zhi);
      if (lo > hi) continue;
      const int k = o->objKind();
      bool blocks = false;
      int d = e.dir;
      if (k == OBJ_WIRE) {
        const wire_typ* ow = o->wire();
        if (net_of(o) == enet && enet) continue;
        if (!wire_fixed(o) && !(ow && shield_wire(ow)) && orthogonal(o->dir())) {
          // A wire running along the push is not an obstacle to move aside, so it is passed over.
          // Direction 0 has no axis, and there the wire's position against the box chooses the
          // way.
          if (d != 0 && vertical(o->dir()) == vertical(d)) continue;
          if (d == 0) d = direction_from_position(o, e.box);
          if (d == 0) {
            blocks = true;
          } else {
            if (lies_behind(o, e.box, d)) continue;
            // Only a wire can push another wire on in this test; for any other pusher, a movable
            // wire in the way is a block.
            blocks = !e_is_wire;
          }
        } else {
          blocks = true;
        }
      } else if (k == OBJ_KEEPOUT) {
        blocks = true;
      } else if (k == OBJ_VIA_KEEPOUT) {
        // A via keepout concerns a via that pushes; wires and other terminals pass over it.
        if (!(es->objKind() == OBJ_TERM && es->term() && es->term()->isVia())) continue;
        blocks = true;
      } else if (k == OBJ_WIRE_KEEPOUT) {
        if (!e_is_wire) continue;
        blocks = true;
      } else if (k == OBJ_TERM) {
        // Terminals are not moved here. Those of the pusher's own net were already left out by
        // obstacles_of_net.
        blocks = true;
      } else {
        continue;
      }
      for (int z = lo; z <= hi; ++z) {
        // The given clearance holds for the first entry alone; the wires it pushes keep the
        // clearance objects_conflict reports for each shared layer.
        int32_t c = j == 0 && fixed_clearance > 0 ? fixed_clearance : objects_conflict(es, o, z);
        if (c <= 0) continue;
        if (box_gap(e.box, *o) >= c) continue;
        if (blocks) return -1;
        // With a limit of 2, entries of level 1 and 2 can be added, but a level 2 entry that has
        // to push yet another wire fails the test.
        if (count >= kMaxEntries || e.level >= limit) return -1;
        shove_entry& n = entries[count++];
        n.shape = o;
        n.dir = d;
        n.level = e.level + 1;
        n.box = pushed_place(o, e.box, d, c, z);
        // One conflicting layer is enough; going on would enter the same obstacle once more for
        // each further layer.
        break;
      }
    }
  }
  // 1 means that something would have to move, 0 that the place is already free. Callers here
  // treat both as a pass and test for a negative result.
  return count > 1 ? 1 : 0;
}

// The neighbours of the segment in its wire's chain: the shape before it
// and the shape after it.
void chain_neighbours(shape_typ* s, shape_typ** before, shape_typ** after) {
  *before = *after = nullptr;
  const wire_typ* w = s->wire();
  if (!w) return;
  shape_typ* prev = nullptr;
  for (shape_typ* t = w->shape; t; t = t->next) {
    if (t == s) {
      *before = prev;
      *after = t->next;
      return;
    }
    prev = t;
  }
}

// The far end of the neighbour that meets the segment at (x, y), or false
// when it does not meet it there.
bool far_end_at(const shape_typ* n, int32_t x, int32_t y, int32_t* fx, int32_t* fy) {
  if (!n || !n->isPath()) return false;
  // The ends must match exactly, and either end of the neighbour may be the one that meets the
  // segment, since a chain does not fix which way its shapes are drawn.
  if (n->xpt == x && n->ypt == y) {
    *fx = n->xsize, *fy = n->ysize;
    return true;
  }
  if (n->xsize == x && n->ysize == y) {
    *fx = n->xpt, *fy = n->ypt;
    return true;
  }
  return false;
}

// Which way the neighbour at the segment's end (x, y) leaves the
// segment's line: +1 towards growing coordinates across, -1 the other way,
// 0 when there is none or it runs straight on.
int neighbour_turn(shape_typ* before, shape_typ* after, int32_t x, int32_t y, bool segment_vertical) {
  int32_t fx = 0, fy = 0;
  if (!far_end_at(before, x, y, &fx, &fy) && !far_end_at(after, x, y, &fx, &fy)) return 0;
  // For a vertical segment at x 100 whose neighbour runs from its end to x 160, the difference is
  // 60 and the turn is +1.
  const int32_t across = segment_vertical ? fx - x : fy - y;
  return across > 0 ? 1 : across < 0 ? -1 : 0;
}

}  // namespace

shove_counters& shove_counts() { return counters; }
int shove_flag() { return flag; }
void set_shove_flag(int value) { flag = value; }

void start_shove_attempt() {
  wire_shove_flags = 0;
  // The marks are cleared before the observed shapes are released, so no segment enters the new
  // attempt with a sub kind left from the last one.
  marks().clear_marks();
  release_observed_shapes();
  const bool pushing = route_costs.push > 0 || (route_attempt.phase == 2 && route_costs.off_grid < kForbidCost);
  flag = pushing ? 1 : 0;
}

void reset_shove_counters() { counters = shove_counters(); }

void print_shove_counters() {
  if (!trace_output_on || get_ctrl_value("inspect_shoving") <= 0) return;
  const shove_counters& c = counters;
  if (c.attempts[0] == 0 && c.attempts[1] == 0 && c.attempts[2] == 0) return;
  out_printf("## shove attempt: wire %d pin %d via %d\n", c.attempts[0], c.attempts[1], c.attempts[2]);
  out_printf("## shove success: wire %d pin %d via %d\n", c.successes[0], c.successes[1], c.successes[2]);
  out_printf("## shove pushed : wire %d pin %d via %d\n", c.pushes[0], c.pushes[1], c.pushes[2]);
}

std::vector<shape_typ*> shove_obstacles(shape_typ* e, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                                        int direction) {
  return obstacles_of_net(e, net_of(e), xlo, ylo, xhi, yhi, direction);
}

std::vector<shape_typ*> obstacles_of_net(shape_typ* e, const net_typ* enet, int32_t xlo, int32_t ylo, int32_t xhi,
                                         int32_t yhi, int direction) {
  std::vector<shape_typ*> out;
  // A shape spanning several layers turns up in more than one of these searches; the find below
  // keeps it from being listed twice.
  for (int z = e->zlo; z <= e->zhi; ++z) {
    ZoneSearch* zs = zone_search_begin(xlo, ylo, xhi, yhi, z, z, 0, 0, false, route_zone_index());
    while (shape_typ* o = zone_search_next(zs)) {
      if (o == e || o->isDeleted() || o->isFixedTermShape()) continue;
      const int k = o->objKind();
      bool keep = false;
      if (k == OBJ_WIRE) {
        if (net_of(o) == enet && enet) continue;
        // A wire running along the push is left out unless it is fixed or diagonal; with direction
        // 0 every wire of another net is kept.
        keep = direction == 0 || wire_fixed(o) || !orthogonal(o->dir()) || vertical(o->dir()) != vertical(direction);
      } else if (k == OBJ_TERM) {
        keep = !(enet && net_of(o) == enet);
      } else {
        keep = is_keepout(k);
      }
      if (!keep || std::find(out.begin(), out.end(), o) != out.end()) continue;
      out.push_back(o);
    }
    zs->release();
  }
  // Orders by the edge facing the push, so the nearest obstacle is handled first. Without a
  // direction nothing compares as nearer, and the stable sort keeps the order found.
  auto nearer = [direction](const shape_typ* a, const shape_typ* b) {
    switch (direction) {
      case DIR_N: return a->ylo < b->ylo;
      case DIR_S: return a->yhi > b->yhi;
      case DIR_E: return a->xlo < b->xlo;
      case DIR_W: return a->xhi > b->xhi;
      default: return false;
    }
  };
  std::stable_sort(out.begin(), out.end(), nearer);
  return out;
}

int shove_test(shape_typ* s, int32_t a, int32_t b, int direction, int limit_kind) {
  if (!s) return -1;
  const int d = std::abs(direction);
  const int layer = s->zlo;
  const int32_t w = s->diameter, hw = s->diameter / 2;
  // The box moves for directions 1 to 4 only. A negative one, such as -1, tests the segment where
  // it stands while pushing obstacles north; 0 or anything beyond west leaves the way to each
  // obstacle's position.
  box_typ box(s->xlo, s->ylo, s->xhi, s->yhi);
  if (direction >= DIR_N && direction <= DIR_W) {
    switch (direction) {
      case DIR_N: {
        // The new place starts the distance a beyond the segment's present edge. With yhi 104, a
        // of 10 and width 8 the centre is 118 before snapping and the box spans 114 to 122.
        const int32_t c = snap_y(s->yhi + a + hw, layer, w, 1);
        box.ylo = c - hw, box.yhi = c + hw;
        break;
      }
      case DIR_S: {
        const int32_t c = snap_y(s->ylo - a - hw, layer, w, -1);
        box.ylo = c - hw, box.yhi = c + hw;
        break;
      }
      case DIR_E: {
        const int32_t c = snap_x(s->xhi + a + hw, layer, w, 1);
        box.xlo = c - hw, box.xhi = c + hw;
        break;
      }
      default: {
        const int32_t c = snap_x(s->xlo - a - hw, layer, w, -1);
        box.xlo = c - hw, box.xhi = c + hw;
        break;
      }
    }
  }
  // A positive b cuts the place to the stretch near the end the probe enters by, as
  // mark_shovable_segment passes the probe's direction as the limit kind. Going north from ymin 0
  // with b 40 and half width 4, the top is at most 44 before snapping. The min and max let the cut
  // shorten the box but not lengthen it.
  if (b > 0 && s->isPath()) {
    switch (limit_kind) {
      case 1: box.yhi = std::min(box.yhi, snap_y(s->ymin() + b, layer, w, -1) + hw); break;
      case 2: box.ylo = std::max(box.ylo, snap_y(s->ymax() - b, layer, w, 1) - hw); break;
      case 3: box.xhi = std::min(box.xhi, snap_x(s->xmin() + b, layer, w, -1) + hw); break;
      case 4: box.xlo = std::max(box.xlo, snap_x(s->xmax() - b, layer, w, 1) - hw); break;
      default: break;
    }
  }
  return run_shove_test(s, box, net_of(s), d > DIR_W ? 0 : d, limit_kind, 0);
}

int mark_shovable_segment(shape_typ* s, const probe_typ* p, int32_t clearance, int32_t limit, int* side) {
  if (!s || !p || s->objKind() != OBJ_WIRE || !s->isPath()) return 0;
  if (maze_net() && net_of(s) == maze_net()) return 0;
  // Observed is set before the verdict, so a segment that fails is not tested again while it stays
  // observed.
  if (s->observed()) return 0;
  s->setObserved();
  s->setSubKind(0);
  const int sd = s->dir();
  if (!orthogonal(sd)) return 0;
  shape_typ* before = nullptr;
  shape_typ* after = nullptr;
  chain_neighbours(s, &before, &after);
  // A segment alone in its wire has no neighbour whose turn could tell which way to shove.
  if (!before && !after) return 0;
  ++counters.attempts[kShoveWire];
  const int pd = p->dir();
  if (!orthogonal(pd) || vertical(pd) != vertical(sd)) return 0;
  const bool v = vertical(sd);
  // The ends of the segment by position.
  const int32_t lo_x = v ? s->xpt : s->xmin(), lo_y = v ? s->ymin() : s->ypt;
  const int32_t hi_x = v ? s->xpt : s->xmax(), hi_y = v ? s->ymax() : s->ypt;
  const bool arrives_low = pd == DIR_N || pd == DIR_E;
  // The turn is read at the end the probe enters by, and the shove goes the same way. If the
  // neighbour there leaves east, moving the segment east shortens that neighbour instead of
  // dragging it across the probe's path.
  const int turn = arrives_low ? neighbour_turn(before, after, lo_x, lo_y, v) : neighbour_turn(before, after, hi_x, hi_y, v);
  if (turn == 0) return 0;
  int out_side = 0, shove = 0;
  // The side is relative to the probe's travel: 1 when the shove goes to its left, 2 to its right.
  // Going north, a shove west gives 1 and a shove east gives 2.
  switch (pd) {
    case DIR_N: out_side = turn > 0 ? 2 : 1, shove = turn > 0 ? DIR_E : DIR_W; break;
    case DIR_S: out_side = turn > 0 ? 1 : 2, shove = turn > 0 ? DIR_E : DIR_W; break;
    case DIR_E: out_side = turn > 0 ? 1 : 2, shove = turn > 0 ? DIR_N : DIR_S; break;
    default: out_side = turn > 0 ? 2 : 1, shove = turn > 0 ? DIR_N : DIR_S; break;
  }
  int probe_bit = dir_bit(pd);
  bool past_far_end = false;
  switch (pd) {
    case DIR_N: past_far_end = p->yhi > hi_y; break;
    case DIR_S: past_far_end = p->ylo < lo_y; break;
    case DIR_E: past_far_end = p->xhi > hi_x; break;
    default: past_far_end = p->xlo < lo_x; break;
  }
  if (past_far_end) {
    // The far neighbour matters only once the probe has passed that end. If it turns the same way
    // as the shove, the probe's own bit is dropped from the result: north with a shove east
    // returns 4 instead of 5.
    const int far_turn = arrives_low ? neighbour_turn(before, after, hi_x, hi_y, v) : neighbour_turn(before, after, lo_x, lo_y, v);
    const bool towards = (shove == DIR_E || shove == DIR_N) ? far_turn > 0 : far_turn < 0;
    if (towards) probe_bit = 0;
  }
  if (shove_test(s, clearance, limit, shove, pd) < 0) return 0;
  ++counters.successes[kShoveWire];
  wire_shove_flags |= 1;
  flag = 2;
  // The mark holds the shove bit alone; the probe's bit goes back to the caller but is not stored.
  s->setSubKind(dir_bit(shove));
  marks().add(s);
  if (side) *side = out_side;
  return dir_bit(shove) | probe_bit;
}

int shove_wires_after_draw(wire_typ* w) {
  if (!w || wire_shove_flags == 0) return 0;
  int pushed_total = 0;
  for (shape_typ* n = w->shape; n; n = n->next) {
    if (!n->isPath()) continue;
    const int nd = n->dir();
    // The marked segments the new shape lies on, gathered before a push
    // changes the index.
    std::vector<shape_typ*> found;
    ZoneSearch* zs = zone_search_begin(n->xlo, n->ylo, n->xhi, n->yhi, n->zlo, n->zlo, 0, 0, false, route_zone_index());
    while (shape_typ* m = zone_search_next(zs)) {
      if (m->objKind() != OBJ_WIRE || !m->zoned() || m->isDeleted() || !m->observed() || m->subKind() == 0) continue;
      // This compares direction classes, not directions, as a drawn shape may run opposite to the
      // marked segment it covers.
      if (!m->isPath() || dir_class(m->dir()) != dir_class(nd)) continue;
      if (net_of(m) == w->net()) continue;
      found.push_back(m);
    }
    zs->release();
    for (shape_typ* m : found) {
      // The push of an earlier segment can rebuild or merge this one.
      if (!marks().holds(m)) continue;
      if (!orthogonal(nd)) {
        if (trace_output_on) out_printf("## Shove fail going %d, push %d other %d \n", nd, m->subKind(), 0);
        continue;
      }
      const bool v = vertical(nd);
      // The search finds whatever meets the new shape's box, so a parallel segment beside it is
      // found as well; only one on the same centre line is pushed.
      if (v ? m->xpt != n->xpt : m->ypt != n->ypt) continue;
      const int mark = m->subKind();
      int r = 0;
      if (v) {
        // The new shape is the pusher. Marks lie across the segment, so a vertical one carries 4
        // or 8 and a horizontal one 1 or 2.
        if (mark & 4) r += level_push_shape(n, DIR_E);
        if (mark & 8) r += level_push_shape(n, DIR_W);
      } else {
        if (mark & 1) r += level_push_shape(n, DIR_N);
        if (mark & 2) r += level_push_shape(n, DIR_S);
      }
      if (r > 0) {
        ++counters.pushes[kShoveWire];
        ++pushed_total;
        if (log_level >= 2 && trace_output_on) out_printf("## Shove okay going %d, push %d\n", nd, mark);
      } else if (trace_output_on) {
        out_printf("## Shove fail going %d, push %d other %d \n", nd, mark, 0);
      }
    }
  }
  return pushed_total;
}

int shove_test_at_via(shape_typ* s, int32_t pxlo, int32_t pylo, int32_t pxhi, int32_t pyhi, int32_t x, int32_t y,
                      int32_t c) {
  if (!s || !s->isPath() || !orthogonal(s->dir())) return 0;
  const bool v = vertical(s->dir());
  // The pad arrives as offsets from the via's centre.
  const box_typ pad(x + pxlo, y + pylo, x + pxhi, y + pyhi);
  // Stand-in until bus routing brings its plow operations: the via's own
  // shove test decides, also when "plowpin" asks for the plow.
  if (route_attempt.attack_level <= 90) {
    // The segment is pushed away from the via's centre: with the via at x 200, a vertical segment
    // at 215 goes east. One exactly on the centre has no side and fails.
    int d = 0;
    if (v) d = s->xpt > x ? DIR_E : s->xpt < x ? DIR_W : 0;
    else d = s->ypt > y ? DIR_N : s->ypt < y ? DIR_S : 0;
    if (d == 0) return 0;
    ++counters.attempts[kShoveVia];
    // A stand-in wire of the segment's width over the via's pad, owned by
    // nothing: the routed net's, as the via is.
    shape_typ copy;
    // The copy keeps the segment's layer and width but drops its chain link, zone flag and owner,
    // so it stands for no real wire. Having no net of its own, it needs the maze's net passed in,
    // or the route's own shapes would count as obstacles.
    copy = *s;
    copy.next = nullptr;
    copy.setZoned(false);
    copy.set(pad.xlo, pad.ylo, pad.xhi, pad.yhi);
    copy.setObject(nullptr);
    if (run_shove_test(&copy, pad, maze_net(), d, 0, c) < 0) return 0;
    ++counters.successes[kShoveVia];
    flag = 2;
    return 1;
  }
  const int first = v ? DIR_E : DIR_N, second = v ? DIR_W : DIR_S;
  // Above attack level 90 the segment is really pushed, not just tested. A segment exactly on the
  // centre satisfies both comparisons, so east or north is tried first, then west or south.
  const bool first_side = v ? s->xpt >= x : s->ypt >= y;
  const bool second_side = v ? s->xpt <= x : s->ypt <= y;
  if (first_side) {
    const int r = level_push_box(pad.xlo, pad.ylo, pad.xhi, pad.yhi, c, s, first, 0);
    if (r > 0) return r;
  }
  if (second_side) {
    const int r = level_push_box(pad.xlo, pad.ylo, pad.xhi, pad.yhi, c, s, second, 0);
    if (r > 0) return r;
  }
  return 0;
}
