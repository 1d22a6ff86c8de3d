// The expel and the guarded pushes over the push of one wire.
#include "route/push/expel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/push/push_services.h"
#include "route/push/push_wire.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// The largest distance a push in each direction fell short by during the
// current expel of a terminal (slot 0 unused).
int32_t expel_shortfalls[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

// Stands for "no wire on this side". Real distances are capped one below it, so the two can't be
// confused.
constexpr uint32_t kNoNeighbour = 4294967294u;

// Holds each terminal at most once. The pointers are only compared, never followed.
std::vector<const term_typ*> terminals_under_expel;

// The three tables are indexed by direction code. The first and third give axis classes, the
// second gives a direction: code 3 has class 2, opposite direction 4 and perpendicular class 1.
const int kExpelAxisClass[14] = {0, 1, 1, 2, 2, 5, 5, 6, 6, 9, 10, 11, 12, 13};
const int kExpelOpposite[14] = {0, 2, 1, 4, 3, 6, 5, 8, 7, 9, 10, 11, 12, 13};
const int kExpelPerpendicular[14] = {0, 2, 2, 1, 1, 6, 6, 5, 5, 11, 12, 9, 10, 13};

// A direction outside the table gives 0, the class that expel_around_shape takes as any axis.
int expel_axis_class(int d) { return d >= 0 && d < 14 ? kExpelAxisClass[d] : 0; }

// The shapes of other owners the shape comes closer to than their
// clearance on the layer.
std::vector<shape_typ*> expel_neighbours(shape_typ* shape, int layer) {
  std::vector<shape_typ*> out;
  ZoneSearch* z = zone_search_around_box(shape, conflict_search_box(shape), layer, 0, 0);
  while (shape_typ* r = zone_search_next(z)) {
    // The shape passed in is usually a local copy, so the address test alone would not skip the
    // zoned original. The owner test does that, together with the owner's other shapes.
    if (r == shape || r->isDeleted() || r->isFixedTermShape() || !r->p_object || r->p_object == shape->p_object)
      continue;
    if (wires_conflict(shape, r, layer, layer)) out.push_back(r);
  }
  z->release();
  return out;
}

// A terminal's shape is measured from the terminal's own point, which need not be the middle of
// the box. Other shapes use the box middle, summed in 64 bits so that large coordinates don't
// overflow.
void expel_centre(const shape_typ* s, int64_t* cx, int64_t* cy) {
  if (s->objKind() == OBJ_TERM && s->term()) {
    *cx = s->term()->x, *cy = s->term()->y;
    return;
  }
  *cx = (static_cast<int64_t>(s->xlo) + s->xhi) / 2;
  *cy = (static_cast<int64_t>(s->ylo) + s->yhi) / 2;
}

struct expel_choice {
  int axis = 0;       // the axis class to push along, 0 any
  int preferred = 0;  // the direction to try first, 0 none
  // Set when the nearer side is no clear winner: wires on both sides, or right on the centre. The
  // opposite direction is then tried even in the first of several sweeps.
  bool tie = false;
};

// Which axis the neighbours of the shape on its layer lie along, and on
// which side of it the nearer ones lie: -1 when it has no neighbours.
int choose_expel_axis(shape_typ* shape, int layer, expel_choice* out) {
  const std::vector<shape_typ*> near = expel_neighbours(shape, layer);
  // No neighbours gives -1, and the caller skips the layer. That differs from 0, where there are
  // neighbours but no single axis, and all eight directions are tried.
  if (near.empty()) return -1;
  int64_t cx = 0, cy = 0;
  expel_centre(shape, &cx, &cy);
  // The nearest wire on each side along one axis: a for the side of the first direction, b for the
  // second. A wire exactly on the centre line sets neither.
  struct side_pair {
    int first = 0, second = 0;
    uint32_t a = kNoNeighbour, b = kNoNeighbour;
  };
  std::vector<side_pair> pairs;
  // Keeps one entry per axis, found by its first direction. Horizontal wires at +300 and -200 from
  // the centre share one entry with a = 300 and b = 200, so DIR_S is preferred and tie is set.
  auto record = [&](int first, int second, int64_t distance) {
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const side_pair& p) { return p.first == first; });
    if (it == pairs.end()) {
      pairs.push_back({first, second});
      it = pairs.end() - 1;
    }
    const uint32_t d = static_cast<uint32_t>(std::min<int64_t>(std::llabs(distance), kNoNeighbour - 1));
    if (distance > 0) it->a = std::min(it->a, d);
    else if (distance < 0) it->b = std::min(it->b, d);
  };
  for (const shape_typ* r : near) {
    // Only wire paths choose the axis. Other neighbours still count as neighbours, so with nothing
    // else near, the result is 0 and not -1.
    if (r->objKind() != OBJ_WIRE || !r->isPath()) continue;
    const int d = r->dir();
    if (d == 0 || d >= 9) {
      *out = expel_choice{};
      return 0;
    }
    // A wire is pushed across its own run, so the case gives the two directions at right angles to
    // it. For diagonals the offset between parallel lines is compared: with the centre at (0, 0),
    // a DIR_NE wire through (10, 40) gives 40 - 10 = 30, which is on the DIR_NW side.
    switch (d) {
      case DIR_E:
      case DIR_W: record(DIR_N, DIR_S, static_cast<int64_t>(r->ypt) - cy); break;
      case DIR_NE:
      case DIR_SW: record(DIR_NW, DIR_SE, static_cast<int64_t>(r->ypt) + cx - r->xpt - cy); break;
      case DIR_SE:
      case DIR_NW: record(DIR_NE, DIR_SW, static_cast<int64_t>(r->ypt) + r->xpt - cy - cx); break;
      default: record(DIR_E, DIR_W, static_cast<int64_t>(r->xpt) - cx); break;
    }
  }
  *out = expel_choice{};
  // Wires along more than one axis, or no wire at all, leave the choice empty, so no direction is
  // ruled out.
  if (pairs.size() != 1) return 0;
  const side_pair& p = pairs.front();
  if (p.a != kNoNeighbour && p.b != kNoNeighbour) {
    out->preferred = p.a < p.b ? p.first : p.second;
    out->tie = true;
  } else if (p.a != kNoNeighbour) {
    out->preferred = p.first;
  } else if (p.b != kNoNeighbour) {
    out->preferred = p.second;
  } else {
    // The entry exists but both sides are empty: the wires run through the centre itself. Either
    // side would do, so the second is tried first and tie opens the other.
    out->preferred = p.second;
    out->tie = true;
  }
  out->axis = expel_axis_class(p.first);
  return out->axis;
}

// Keeps the design's drawing quiet while a trial runs; restored after.
struct expel_quiet_drawing {
  // The member initialiser reads the mode before the constructor body sets it to 0, so the
  // destructor gives back the caller's value.
  int saved = undo_graphics_mode;
  expel_quiet_drawing() { undo_graphics_mode = 0; }
  ~expel_quiet_drawing() { undo_graphics_mode = saved; }
};

// Pushes round each shape of the terminal in one sweep, then turns the recorded shortfalls into a
// move if conflicts remain. dx and dy are written only when the result is 1.
int expel_terminal_residual(term_typ* t, int first, int last, int32_t* dx, int32_t* dy, bool* pushed) {
  *pushed = false;
  // expel_around_shape only ever raises these values, so they must start from 0 or an earlier
  // terminal's shortfalls would leak into this result.
  std::fill(std::begin(expel_shortfalls), std::end(expel_shortfalls), 0);
  push_engine& e = push_engine_state;
  const bool saved = e.via_push;
  e.via_push = true;
  if (expel_terminal_shapes(t, first, last, 1) > 0) *pushed = true;
  e.via_push = saved;
  if (!push_conflict_remains(t->shape, 0)) return 0;
  const int32_t w = expel_shortfalls[DIR_W], east = expel_shortfalls[DIR_E];
  const int32_t s = expel_shortfalls[DIR_S], n = expel_shortfalls[DIR_N];
  // Falling short on two opposite sides can't be cured by one move. Otherwise each axis takes the
  // sign of the failed push: 30 short to the west and 10 short to the north give (-30, 10).
  if ((w != 0 && east != 0) || (s != 0 && n != 0)) return -1;
  if (w == INT32_MAX || east == INT32_MAX || s == INT32_MAX || n == INT32_MAX) return -1;
  *dx = w != 0 ? -w : east;
  *dy = s != 0 ? -s : n;
  return 1;
}

}  // namespace

bool terminal_under_expel(const term_typ* t) {
  return std::find(terminals_under_expel.begin(), terminals_under_expel.end(), t) != terminals_under_expel.end();
}

// Marks don't nest: setting one twice keeps a single entry, and one clearing removes it. Clearing
// a terminal that isn't marked does nothing.
void set_terminal_under_expel(const term_typ* t, bool on) {
  auto it = std::find(terminals_under_expel.begin(), terminals_under_expel.end(), t);
  if (on && it == terminals_under_expel.end()) terminals_under_expel.push_back(t);
  if (!on && it != terminals_under_expel.end()) terminals_under_expel.erase(it);
}

// Direction 0 or one above 8 reads as 0, the same as no shortfall. Values stay until the next
// terminal residual run clears them.
int32_t expel_shortfall(int direction) { return direction >= 1 && direction <= 8 ? expel_shortfalls[direction] : 0; }

int expel_box(int push_kind, shape_typ* rectangle, int direction, shape_typ* owner, int flag) {
  if (!rectangle || rectangle->shapeKind() != RECTANGLE) {
    if (trace_output_on) out_printf("Expell is not a rectangular box\n");
    return -1;
  }
  push_engine& e = push_engine_state;
  // The result is read from the depth the push leaves behind, so it must be zeroed before each
  // push. A depth above 1 means that something moved.
  e.wave_depth = 0;
  set_push_direction(direction);
  // Stand-in until components are pushed: the flag (whether a component
  // root keeps the given direction) has no root to steer.
  (void)flag;
  if (push_wire(rectangle, owner ? owner : rectangle, push_kind, 0) < 0) return -1;
  return e.wave_depth > 1 ? 1 : 0;
}

int expel_around_shape(shape_typ* shape, int first, int last, shape_typ* pushing_wire, int sweeps) {
  if (!shape) return 0;
  int lo = shape->zlo, hi = shape->zhi;
  // A first layer of 0 also ignores the last layer. Otherwise the ranges are intersected: a shape
  // on layers 2 to 5 asked for 4 to 8 is handled on 4 and 5, and an empty overlap gives 0.
  if (first != 0) {
    lo = std::max(lo, first);
    hi = std::min(hi, last);
    if (lo > hi) return 0;
  }
  push_engine& e = push_engine_state;
  int successes = 0;
  for (int layer = lo; layer <= hi; ++layer) {
    // The pusher is a loose copy cut down to one layer, so changing its direction and layer never
    // touches the real shape. It must be a RECTANGLE, since expel_box refuses any other kind.
    shape_typ copy;
    copy = *shape;
    copy.next = nullptr;
    copy.setZoned(false);
    copy.setShapeKind(RECTANGLE);
    copy.setLayer(layer);
    expel_choice choice;
    if (pushing_wire && pushing_wire->isPath()) {
      const int d = pushing_wire->dir();
      // With a pushing wire the neighbours aren't consulted. The side the wire lies on comes
      // first: a vertical wire at x = 100 by a centre at 250 gives DIR_W. A diagonal wire sets
      // only the axis, so both directions along it are tried.
      choice.axis = d < 14 ? kExpelPerpendicular[d] : 0;
      int64_t cx = 0, cy = 0;
      expel_centre(shape, &cx, &cy);
      if (d == DIR_N || d == DIR_S) {
        choice.preferred = pushing_wire->xpt < cx ? DIR_W : DIR_E;
        choice.tie = pushing_wire->xpt == cx;
      } else if (d == DIR_E || d == DIR_W) {
        choice.preferred = pushing_wire->ypt < cy ? DIR_S : DIR_N;
        choice.tie = pushing_wire->ypt == cy;
      }
    } else if (choose_expel_axis(&copy, layer, &choice) < 0) {
      continue;
    }
    const bool saved_snap = e.snap;
    bool untouched = true;
    for (int sweep = 1; sweep <= sweeps; ++sweep) {
      // A further sweep runs only if the one before changed or failed something. Failures count
      // too, because another push may have made room since.
      if (sweep > 1 && untouched) break;
      e.sweep = sweep;
      // The first of several sweeps always snaps; later sweeps, and a single sweep, use the
      // caller's setting.
      e.snap = sweeps >= 2 && sweep == 1 ? true : saved_snap;
      untouched = true;
      // With a preferred direction at most two candidates are tried. For DIR_W, two sweeps and no
      // tie, the first sweep tries DIR_W alone, and the second tries DIR_W and then DIR_E.
      for (int j = 1; j <= 8; ++j) {
        int candidate = j;
        if (choice.preferred != 0) {
          if (j == 1) candidate = choice.preferred;
          else if (j == 2 && !(sweeps >= 2 && sweep == 1 && !choice.tie)) candidate = kExpelOpposite[choice.preferred];
          else break;
        }
        if (choice.axis != 0 && expel_axis_class(candidate) != choice.axis) continue;
        copy.setDir(candidate);
        const int r = expel_box(3, &copy, candidate, shape, 1);
        if (r != 0) untouched = false;
        // Keeps the worst shortfall per direction over all layers, sweeps and shapes, since a move
        // has to make up for the largest one.
        if (r < 0) expel_shortfalls[candidate] = std::max(expel_shortfalls[candidate], e.last_shortfall);
        if (r == 1) ++successes;
      }
    }
    e.snap = saved_snap;
  }
  e.sweep = 0;
  return successes;
}

int expel_terminal_shapes(term_typ* terminal, int first, int last, int sweeps) {
  if (!terminal) return 0;
  push_engine& e = push_engine_state;
  e.expelled_terminal = terminal;
  e.expel_of_terminal = true;
  int n = 0;
  for (shape_typ* s = terminal->shape; s; s = s->next)
    if (expel_around_shape(s, first, last, nullptr, sweeps) != 0) ++n;
  // Snap is left on here whatever it was before, and the terminal marks go back to empty rather
  // than to an earlier value.
  e.snap = true;
  e.expelled_terminal = nullptr;
  e.expel_of_terminal = false;
  return n;
}

// The first sweep snaps and, without a tie, pushes to the nearer side only; the second uses the
// snap setting found on entry and opens the other side.
int expel_terminal_twice(term_typ* terminal, int first, int last) {
  return expel_terminal_shapes(terminal, first, last, 2);
}

// A null terminal gives -1 with dx, dy and pushed left untouched.
int expel_around_terminal(term_typ* terminal, int first, int last, int32_t* dx, int32_t* dy, bool* pushed) {
  if (!terminal) return -1;
  return expel_terminal_residual(terminal, first, last, dx, dy, pushed);
}

int try_push_wire(term_typ* terminal, int first, int last, int32_t* dx, int32_t* dy) {
  if (!terminal) return -1;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  bool pushed = false;
  // Read before the quiet scope sets the mode to 0, because the replay of a kept push needs the
  // caller's mode.
  const int mode = undo_graphics_mode;
  int r = 0;
  {
    expel_quiet_drawing quiet;
    r = expel_terminal_residual(terminal, first, last, dx, dy, &pushed);
  }
  if (r == 0) {
    // The kept edit is replayed once in the caller's drawing mode, so that
    // the view shows it.
    undo_to_checkpoint_and_restore(checkpoint, mode);
    release_checkpoint(checkpoint);
  } else {
    restore_checkpoint(checkpoint);
  }
  return r;
}

int push_via_trial(term_typ* via, int first, int last, int32_t* dx, int32_t* dy) {
  if (!via) return -1;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  bool pushed = false;
  int r = 0;
  {
    expel_quiet_drawing quiet;
    r = expel_terminal_residual(via, first, last, dx, dy, &pushed);
  }
  // The pushes were really made, so they are taken back on success as well. Only the result and
  // the two distances survive.
  restore_checkpoint(checkpoint);
  return r == 0 || r == 1 ? r : -1;
}

namespace {

// An unlinked, unzoned rectangle over the shape, which pushes as the
// shape's box does without touching the shape or its chain.
void set_pusher_box_over(shape_typ& box, const shape_typ* s) {
  // The assignment may bring over the original's link and zone state, so both are cleared after
  // it, not before.
  box = *s;
  box.next = nullptr;
  box.setZoned(false);
  box.setShapeKind(RECTANGLE);
}

}  // namespace

int push_around_path(shape_typ* path) {
  if (!path) return -1;
  shape_typ copy;
  set_pusher_box_over(copy, path);
  const bool saved_mark = path->stateBit(shape_state::kPushMark);
  path->setPushMark(true);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  for (int d = DIR_N; d <= DIR_W; ++d) {
    set_push_direction(d);
    copy.setDir(d);
    // Single push results are ignored: one direction may fail while the others clear the path. The
    // conflict test after the loop decides, even when the loop was cut short.
    push_wire(&copy, path, 4, 0);
    if (push_aborted()) break;
  }
  // The mark goes back to its earlier value on both outcomes, before the path is tested.
  path->setPushMark(saved_mark);
  if (object_has_conflict(path)) {
    restore_checkpoint(checkpoint);
    return -1;
  }
  release_checkpoint(checkpoint);
  return 0;
}

// push_around_path opens its own checkpoint inside this one. On -1 it has already rolled its
// pushes back by the time the outer checkpoint is restored.
int try_push_path(shape_typ* path) {
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int mode = undo_graphics_mode;
  int r = 0;
  {
    expel_quiet_drawing quiet;
    r = push_around_path(path);
  }
  if (r == 0) {
    undo_to_checkpoint_and_restore(checkpoint, mode);
    release_checkpoint(checkpoint);
  } else {
    restore_checkpoint(checkpoint);
  }
  return r;
}

int pushpath_ok(shape_typ* segment, bool test_only) {
  static int reported = 0;
  if (!segment || segment->objKind() != OBJ_WIRE || !segment->isPath()) {
    if (trace_output_on && reported < 50) {
      ++reported;
      out_printf("## pushpath_ok received non-WIRE\n");
    }
    return 0;
  }
  if (segment->dir() >= 9) return 0;
  set_push_direction(segment->dir());
  // The rollback below depends on this checkpoint, which is taken only while undo is recording or
  // vias may be pushed.
  ZORUndoCheckpointRecord* checkpoint =
      ZORUndo_recording_active || push_engine_state.via_push ? create_checkpoint() : nullptr;
  shape_typ copy;
  copy = *segment;
  copy.next = nullptr;
  copy.setZoned(false);
  push_engine_state.wave_depth = 1;
  // The copy stays a path here instead of becoming a box, and the depth starts at 1. Only a result
  // of exactly 0 counts as success.
  const bool ok = push_wire(&copy, segment, 4, 0) == 0;
  if (checkpoint) {
    if (!ok || test_only) restore_checkpoint(checkpoint);
    else release_checkpoint(checkpoint);
  }
  return ok ? 1 : 0;
}

int pushpath_check(shape_typ* segment) {
  push_engine& e = push_engine_state;
  const bool saved = e.via_push;
  // Turning via pushing on also makes pushpath_ok take its checkpoint, so a failed push is rolled
  // back whether or not undo is recording.
  e.via_push = true;
  const int r = pushpath_ok(segment, false);
  e.via_push = saved;
  return r;
}

namespace {

// The wiring pushed away from the union of the chain's boxes, the chain
// marked as the pusher (and, with fix, fixed, so that nothing the push
// meets moves it either); rolled back (-1) when the chain is left in
// conflict.  The marks are given back before that test: a fixed shape
// counts as in conflict with nothing.
int push_from_chain(shape_typ* chain, bool fix) {
  if (!chain) return -1;
  shape_typ box;
  set_pusher_box_over(box, chain);
  // The box covers the gaps between shapes too: boxes spanning x 0 to 10 and 30 to 40 push as one
  // from 0 to 40. Only x and y grow.
  for (const shape_typ* s = chain->next; s; s = s->next)
    box.set(std::min(box.xlo, s->xlo), std::min(box.ylo, s->ylo), std::max(box.xhi, s->xhi), std::max(box.yhi, s->yhi));
  struct marks {
    bool push, fixed;
  };
  // Saved in chain order and given back by position, so the chain must keep its order and length
  // during the push.
  std::vector<marks> saved;
  for (shape_typ* s = chain; s; s = s->next) {
    saved.push_back(marks{s->stateBit(shape_state::kPushMark), s->fixed()});
    s->setPushMark(true);
    if (fix) s->setFixed(true);
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  // No direction is set here, so the one last given to set_push_direction applies. The result is
  // ignored, since the conflict test below decides.
  push_wire(&box, chain, 9, 0);
  size_t i = 0;
  for (shape_typ* s = chain; s; s = s->next, ++i) {
    s->setPushMark(saved[i].push);
    s->setFixed(saved[i].fixed);
  }
  if (push_conflict_remains(chain, 0)) {
    restore_checkpoint(checkpoint);
    return -1;
  }
  release_checkpoint(checkpoint);
  return 0;
}

}  // namespace

int push_away_from_shapes(shape_typ* chain) { return push_from_chain(chain, false); }

int push_around_border(shape_typ* chain) { return push_from_chain(chain, true); }

shape_typ* push_copy_shape_list(shape_typ* first, bool unzone) {
  shape_typ* head = nullptr;
  for (shape_typ* s = first; s;) {
    shape_typ* next = s->next;
    shape_typ* c = new_shape(s);
    // Each copy goes to the front, so A, B, C comes back as copies of C, B, A. The caller gets the
    // new chain, and the original stays linked as it was.
    c->next = head;
    c->setZoned(false);
    head = c;
    if (unzone && s->zoned()) irtu_UnzoneShape(s);
    s = next;
  }
  return head;
}

shape_typ* relink_shape_list(shape_typ* first, bool zone) {
  shape_typ* head = nullptr;
  for (shape_typ* s = first; s;) {
    // Read before the link is overwritten, or the rest of the chain would be lost. The same
    // records are reused, so the old head ends up last.
    shape_typ* next = s->next;
    s->next = head;
    head = s;
    if (zone) irtu_ZoneAddShape(s);
    s = next;
  }
  return head;
}
