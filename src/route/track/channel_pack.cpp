// Putting a channel's runs on tracks: pins first, then packing in the
// constraint order with eviction of narrower runs, then squeezing the rest
// between tracks pushed aside.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/track/channel_router.h"
#include "route/track/troute_state.h"
#include "rules/class_pair_rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// Works on one channel at a time. pack_channel gives runs a track in fixed steps, and
// squeeze_channel takes those left over, pushing conflicting tracks apart to make gaps. Both rest
// on place_net and track_accepts_net, which ask net_blocked or the track spacings before a run
// changes track. Tracks hang in one list per layer in ascending position, and the searches for
// neighbours depend on that order. The callbacks in channel_pins are optional, so each use first
// checks that it is filled in. The level, troute_state.may_move_pins and the spacing flag in
// troute_state decide how strict the tests are.
channel_pin_services channel_pins;
channel_run_bounds channel_bounds;

namespace {

// Trace lines of the packing, each at most 10 in a run.
int repack_traces = 0;
int pack_traces = 0;
int squeeze_traces = 0;

// A run is on a track exactly when its track pointer is set. Bit 1 of state only says that the
// current packing has dealt with it, so a handled run may still have no track.
bool assigned(const crnet* n) { return n->track != nullptr; }
bool handled(const crnet* n) { return (n->state & 1) != 0; }
void set_handled(crnet* n, bool on) {
  n->state = static_cast<uint8_t>(on ? n->state | 1u : n->state & ~1u);
}
const net_typ* net_of(const crnet* n) { return n->path ? n->path->net : nullptr; }

bool pin_optimisation() { return troute_state.pin_optimisation; }

// The fitting of a placement at a level: the first placements (where the
// constraint graph bounds the range) are level 1.
fitting_settings settings_for(int level) {
  fitting_settings f;
  // Levels 0 and 1 both give mode 0, level 2 gives 1 and level 4 gives 3. The pass is held at 1 or
  // more even when may_move_pins is 0.
  f.mode = std::max(level - 1, 0);
  f.pass = std::max<int>(troute_state.may_move_pins, 1);
  f.trace = trace_output_on;
  f.obstacles = channel_bounds.obstacles;
  f.exact_spacing = (troute_state.flags & troute_flag::kPinDerivedSpacing) != 0;
  f.box_xlo = channel_bounds.xlo, f.box_ylo = channel_bounds.ylo;
  f.box_xhi = channel_bounds.xhi, f.box_yhi = channel_bounds.yhi;
  return f;
}

void cross_range(const channel_typ* c, int32_t* lo, int32_t* hi) {
  *lo = c->vertical() ? c->xlo : c->ylo;
  *hi = c->vertical() ? c->xhi : c->yhi;
}

// The full wire width goes to the grid, not the half width that runs store. The result may differ
// from v, and place_net takes such a shift as a reason to unpin the run.
int32_t snap_across(const channel_typ* c, int layer, int32_t v, int32_t width) {
  if (c->vertical()) return snap_x_to_wire_grid(v, layer, width, snap_mode::kUp);
  return snap_y_to_wire_grid(v, layer, width, snap_mode::kUp);
}

// The room a run takes with its clearance.
int32_t extent(crnet* n) { return n->half_width + net_clearance(n); }

// Loses its pinned mark, and its pins their moved mark.
void unpin(crnet* n) {
  // Clears bit 2 of state and leaves the handled bit alone. Only pins marked 3, the mark
  // move_pin_across sets, go back to 0; a pin marked 2 keeps its mark.
  n->state &= static_cast<uint8_t>(~2u);
  for (cr_node* p : run_pins(n))
    if (p->moved == 3) p->moved = 0;
}

bool first_end_is_flagged_pad(const crnet* n) {
  // Without the callback this is false for every run, and the main loop of pack_channel then takes
  // no run under pin optimisation.
  return channel_pins.flagged_pad && n->start && n->start->node && channel_pins.flagged_pad(n->start->node);
}

// Runs of the same net never conflict here, so they may share a line or overlap.
bool conflicts(const crnet* a, const crnet* b) { return net_of(a) != net_of(b) && crnets_conflict(a, b, false); }

bool track_conflicts_with(const track_typ* t, const crnet* n) {
  for (const crnet* s : t->crnets)
    if (s != n && conflicts(s, n)) return true;
  return false;
}

void link_track(channel_typ* c, track_typ* t) {
  const auto z = static_cast<size_t>(t->layer);
  track_typ* before = nullptr;
  // The walk passes tracks at an equal position, so a new track goes behind those already on its
  // line. The track must not be in the list yet, since its old neighbours are not unlinked.
  for (track_typ* s = c->head[z]; s && s->position <= t->position; s = s->next) before = s;
  t->prev = before;
  t->next = before ? before->next : c->head[z];
  (t->prev ? t->prev->next : c->head[z]) = t;
  (t->next ? t->next->prev : c->tail[z]) = t;
}

// Takes the run off its track; an emptied track is deleted.
void leave_track(crnet* n) {
  // The track may be deleted here, so a caller must not keep a pointer to it across this call. A
  // track that keeps other runs gets its span and width worked out again, as the run that left may
  // have set them.
  track_typ* t = n->track;
  if (!t) return;
  track_leave(t, n);
  if (t->crnets.empty()) remove_track(t->channel, t);
  else recompute_track_span(t);
}

// Slides each pin; the stand-in answer when nothing is filled in.
bool slide(channel_typ* c, cr_node* pin, int32_t across) {
  if (channel_pins.slide_pin) return channel_pins.slide_pin(c, pin, across);
  // A channel not made by the pin-order code has no terminals behind its
  // pins: the pin's node and its shape box move, and nothing tests the move.
  const int32_t now = pin_across(c, pin);
  // The pin and its origin both shift by the same distance, so any offset between them stays. With
  // the pin at 40 and across at 55, both nodes and their boxes move by 15.
  const int32_t d = across - now;
  for (cr_node* p : {pin, pin->origin}) {
    if (!p) continue;
    if (c->vertical()) p->x += d, p->own.xlo += d, p->own.xhi += d;
    else p->y += d, p->own.ylo += d, p->own.yhi += d;
  }
  return true;
}

}  // namespace

// A failing pin does not stop the loop: the others are still moved, so false can mean that some
// pins already lie on the new line. Pins that must stay under pin optimisation are passed over
// without counting as a failure. Nothing is tested for obstacles here; move_net_pins does that
// first.
bool slide_net_pins(crnet* n, int32_t position) {
  bool failed = false;
  for (cr_node* p : run_pins(n)) {
    if (pin_optimisation() && channel_pins.pin_stays && channel_pins.pin_stays(n->channel, p)) continue;
    // Pins marked 2 or 3 have been moved before and may move again only while may_move_pins is
    // positive.
    if ((p->moved == 2 || p->moved == 3) && troute_state.may_move_pins <= 0) {
      failed = true;
      continue;
    }
    if (pin_across(n->channel, p) != position && !slide(n->channel, p, position)) failed = true;
  }
  return !failed;
}

namespace {

void zone_pins(channel_typ* c, bool back) {
  if (channel_pins.zone_channel_pins) channel_pins.zone_channel_pins(c, back);
}

// The spacing run n needs from the runs of track t, at least the base.
int32_t required_spacing(crnet* n, const track_typ* t, int32_t base, int level) {
  // The base is a lower bound: with a base of 6 and a clearance of 4, spacing_to_track is asked
  // with 6.
  return spacing_to_track(n, t, std::max(base, net_clearance(n)), settings_for(level));
}

// The room the runs of t need next to track u.
int32_t space_needed(const track_typ* t, const track_typ* u, int level) {
  int32_t r = 0;
  // Each run asks for its spacing plus its whole width, and the largest sum counts. A wide run
  // with a small spacing can therefore outweigh a narrow one with a large spacing: 3 + 2 * 10 = 23
  // against 8 + 2 * 4 = 16.
  for (crnet* s : t->crnets) r = std::max(r, required_spacing(s, u, 0, level) + 2 * s->half_width);
  return r;
}

track_typ* conflicting_below(const track_typ* t, const crnet* n) {
  // Tracks without a conflicting run are stepped over, so the result need not be the direct
  // neighbour.
  for (track_typ* s = t->prev; s; s = s->prev)
    if (track_conflicts_with(s, n)) return s;
  return nullptr;
}

track_typ* conflicting_above(const track_typ* t, const crnet* n) {
  for (track_typ* s = t->next; s; s = s->next)
    if (track_conflicts_with(s, n)) return s;
  return nullptr;
}

}  // namespace

// -- runs and their pins -----------------------------------------------------------------

int32_t net_clearance(crnet* n) {
  if (!(troute_state.flags & troute_flag::kPinDerivedSpacing)) return n->spacing;
  // The derived clearance is kept in the run and computed only while the field is not positive.
  // The floor of 1 makes a stored result count as known. Whoever needs a fresh value must reset
  // the field to 0, as squeeze does.
  if (n->pin_clearance <= 0) n->pin_clearance = std::max<int32_t>(crnet_spacing(n, true), 1);
  return n->pin_clearance;
}

// Tests whether the run's wire with its clearance would leave the box of channel_bounds or meet a
// track or an obstacle. With a half width of 5, a clearance of 3 and a box from 0 to 100,
// positions 8 to 92 pass the first test. This is the box of the whole run, not the channel's own
// range, which callers check themselves.
bool net_blocked(crnet* n, int32_t position, int level, int layer) {
  fitting_settings f = settings_for(level);
  int32_t lo = 0, hi = 0;
  if (n->channel->vertical()) lo = f.box_xlo, hi = f.box_xhi;
  else lo = f.box_ylo, hi = f.box_yhi;
  const int64_t c = static_cast<int64_t>(n->half_width) + net_clearance(n);
  if (position - c < lo || position + c > hi) return true;
  // The tracks already there block too: a run placed, moved or squeezed
  // into a gap that is not open would overlap their wires.
  const bool every_layer = level < 2 || layer == 0;
  // Below level 2 a run must be free on all layers, and from level 2 only on the given one. Layer
  // 0 asks for all layers at any level.
  if (every_layer) {
    f.pass = 1;
    if (tracks_conflict(n, position, f)) return true;
  } else if (layer_tracks_conflict(n, position, layer, f)) {
    return true;
  }
  return obstacle_at(n, position, every_layer ? 0 : layer, f, nullptr);
}

bool end_is_plain_via(const cr_end_object* o) {
  // An end that is a partition pin does not count, even if its owner is a via.
  if (!o || !o->owner || o->partition_pin) return false;
  const auto* s = static_cast<const shape_typ*>(o->owner);
  return s->objKind() == OBJ_TERM && s->term() && s->term()->isVia();
}

bool ends_at_via(const crnet* n) {
  for (const cr_end_object* o : n->end_object)
    if (end_is_plain_via(o)) return true;
  return false;
}

std::vector<cr_node*> run_pins(const crnet* n) {
  std::vector<cr_node*> pins;
  // Only path nodes with a partition count as pins. A run without a path yields an empty list, so
  // loops over its pins do nothing.
  for (cr_node* a = n->path ? n->path->first : nullptr; a; a = a->next)
    if (a->partition) pins.push_back(a);
  return pins;
}

int32_t pin_across(const channel_typ* c, const cr_node* pin) { return c->vertical() ? pin->x : pin->y; }

bool move_pin_across(channel_typ* c, cr_node* pin, int32_t position) {
  if (pin_across(c, pin) == position) return true;
  if (!slide(c, pin, position)) return false;
  // The mark is set only after a real move. A pin already in place keeps its mark, and a refused
  // slide leaves it as it was.
  pin->moved = 3;
  return true;
}

// Fixes the position a run gets from its pins and marks it pinned, or unpins it when side_position
// is not filled in or finds none. In that second case the run's earlier position stays.
void choose_side_pins(crnet* n) {
  channel_typ* c = n->channel;
  int32_t lo = 0, hi = 0;
  cross_range(c, &lo, &hi);
  // An edge pin left outside the channel comes back just inside it.
  for (cr_node* p : run_pins(n)) {
    const int32_t at = pin_across(c, p);
    // With a channel from 100 to 200, a pin at 90 goes to 102 and one at 230 to 198. This comes
    // before side_position is asked, so that it sees the corrected pins.
    if (at < lo) move_pin_across(c, p, lo + 2);
    else if (at > hi) move_pin_across(c, p, hi - 2);
  }
  cr_node* chosen = nullptr;
  cr_node* other = nullptr;
  const int32_t position = channel_pins.side_position ? channel_pins.side_position(n, &chosen, &other) : kNoPosition;
  if (position == kNoPosition) {
    n->side_pin = n->other_pin = nullptr;
    unpin(n);
    return;
  }
  n->side_pin = chosen;
  n->other_pin = other;
  n->position = position;
  n->state |= 2;
  if (!pin_optimisation() && chosen && channel_pins.taper_at_pin) channel_pins.taper_at_pin(n, chosen);
}

// Moves the run's pins to a line once that line has proved free. With use_pin the chosen side pin
// overrides the position passed in. A range or blocking refusal comes before any pin moves, but a
// failure in slide_net_pins can leave some of them moved.
bool move_net_pins(crnet* n, int32_t position, bool use_pin, int level) {
  if (use_pin) {
    if (!n->side_pin && n->position == kNoPosition) choose_side_pins(n);
    if (n->side_pin) position = pin_across(n->channel, n->side_pin);
  }
  int32_t lo = 0, hi = 0;
  cross_range(n->channel, &lo, &hi);
  // At level 2 and above a line outside the channel is allowed, as long as net_blocked accepts it.
  if ((position < lo || position > hi) && level < 2) return false;
  if (net_blocked(n, position, level, n->zlo)) return false;
  return slide_net_pins(n, position);
}

void recompute_track_span(track_typ* t) {
  // The span starts inverted so that the first run sets both ends. A track without runs keeps that
  // inverted span and a width of 0.
  t->span_lo = std::numeric_limits<int32_t>::max();
  t->span_hi = std::numeric_limits<int32_t>::min();
  t->width = 0;
  for (const crnet* n : t->crnets) {
    t->span_lo = std::min(t->span_lo, n->span_lo);
    t->span_hi = std::max(t->span_hi, n->span_hi);
    t->width = std::max(t->width, 2 * n->half_width);
  }
}

// -- placing -----------------------------------------------------------------------------

track_typ* place_net(channel_typ* c, crnet* n, int32_t position, int level, bool locked, bool no_snap) {
  if (pin_optimisation()) {
    int32_t lo = 0, hi = 0;
    if (crnet_allowed_range(n, c, settings_for(level), &lo, &hi)) position = std::clamp(position, lo, hi);
  }
  // Tracks start at layer 1, so a run whose lowest layer is 0 is placed on 1.
  const int layer = std::max(n->zlo, 1);
  if (layer >= static_cast<int>(c->head.size())) return nullptr;
  const int32_t at = no_snap ? position : snap_across(c, layer, position, 2 * n->half_width);
  if (net_blocked(n, at, level, layer)) {
    // From level 2 a blocked pinned run loses its pinned mark, so that a later attempt may choose
    // another line. A run that ends at a plain via keeps it.
    if (level >= 2 && n->pinned() && !ends_at_via(n)) unpin(n);
    return nullptr;
  }
  // A line moved by the grid is no longer the line of the pin, so the pinned mark goes. The
  // comparison is with the clamped position.
  if (at != position) unpin(n);
  leave_track(n);
  track_typ* t = track_open(c, n, at, layer);
  link_track(c, t);
  // Runs of the same net that overlap this one lie on the same line.
  for (crnet* s = c->crnets; s; s = s->next) {
    if (s == n || assigned(s) || net_of(s) != net_of(n)) continue;
    if (s->span_lo > n->span_hi || n->span_lo > s->span_hi) continue;
    s->position = at;
    s->state2 |= 4;
    // At level 1 the overlapping runs only get the position and the mark 4, which pack_channel
    // picks up in its second loop. At other levels they are placed at once, without snapping, to
    // lie on exactly the same line. The recursion ends because each nested success gives one more
    // run a track, and runs with a track are skipped.
    if (level != 1 && place_net(c, s, at, level, false, true)) move_net_pins(s, at, false, level);
  }
  if (locked) {
    n->state |= 2;
    t->locked = true;
  }
  return t;
}

bool place_net_at_position(channel_typ* c, crnet* n, int level) {
  // The run gives up its track before the search, so a failure leaves it with none, unlike
  // place_net.
  leave_track(n);
  return assign_crnet_to_track(c, n, settings_for(level));
}

// Tries the position itself as a locked placement, then from level 2 steps outwards by half a wire
// width, upper side first. With position 50, half width 5 and an allowed range of 38 to 100, the
// tries run 50, 55, 45, 60, 40, 65, 38. A negative number of tries means 100.
bool place_net_near(crnet* n, int32_t position, int level, int tries) {
  channel_typ* c = n->channel;
  if (place_net(c, n, position, level, true, false)) return true;
  if (level < 2) return false;
  if (tries < 0) tries = 100;
  int32_t lo = 0, hi = 0;
  if (!crnet_allowed_range(n, c, settings_for(level), &lo, &hi)) return false;
  const int64_t step = std::max<int32_t>(n->half_width, 1);
  for (int k = 1; k <= tries; ++k) {
    int64_t up = position + k * step, down = position - k * step;
    bool up_bounded = false, down_bounded = false;
    if (up > hi) {
      up_bounded = true;
      // A step past the limit is pulled back so that the limit itself is tried. When the start
      // already lies beyond that limit, this side is given up, and the largest int64 value marks
      // that for both directions.
      up = position > hi ? std::numeric_limits<int64_t>::max() : hi;
    }
    if (down < lo) {
      down_bounded = true;
      down = position < lo ? std::numeric_limits<int64_t>::max() : lo;
    }
    if (up != std::numeric_limits<int64_t>::max() && place_net(c, n, static_cast<int32_t>(up), level, false, false))
      return true;
    if (down != std::numeric_limits<int64_t>::max() &&
        place_net(c, n, static_cast<int32_t>(down), level, false, false))
      return true;
    if (up_bounded && down_bounded) break;
  }
  return false;
}

// Joins the run to the track if the gaps to the neighbours, the obstacles and the runs already
// there allow it. A true result has already moved the run; a false one has changed no track.
bool track_accepts_net(track_typ* t, crnet* n, int level) {
  channel_typ* c = t->channel;
  const int32_t need_own = extent(n);
  if (const track_typ* below = track_prev(t, true)) {
    const int32_t hw = below->crnets.empty() ? n->half_width : below->crnets.front()->half_width;
    // Positions are centre lines, so both half widths count: with 4 and 6 and a spacing of 5, the
    // tracks must lie at least 15 apart.
    if (static_cast<int64_t>(t->position) - below->position < hw + n->half_width + required_spacing(n, below, 0, level))
      return false;
  }
  if (const track_typ* above = conflicting_above(t, n)) {
    const int32_t hw = above->crnets.empty() ? n->half_width : above->crnets.front()->half_width;
    if (static_cast<int64_t>(above->position) - t->position < hw + n->half_width + required_spacing(n, above, 0, level))
      return false;
  } else {
    int32_t lo = 0, hi = 0;
    cross_range(c, &lo, &hi);
    if (static_cast<int64_t>(hi) - t->position < need_own) return false;
  }
  if (net_blocked(n, t->position, 1, 0)) return false;
  for (crnet* s : t->crnets) {
    // A run may join only runs that take at least as much room as it does, so the track never
    // needs more room to its sides than before.
    if (extent(s) < need_own) return false;
    if (conflicts(s, n)) return false;
    // Runs on one line cannot come before or after each other, so any order in the constraint
    // graph rules the track out. Pinned runs are exempt.
    if (!s->pinned() && net_relation(s, n) != 0) return false;
  }
  leave_track(n);
  track_join(t, n);
  return true;
}

track_typ* find_track_for_net(channel_typ* c, crnet* n, bool allow_locked, int level) {
  // Under pin optimisation the pins are pads that stay on their tile side:
  // a track must lie where the wire still touches every one of them.
  int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // The range is the overlap of all pad boxes. Pads from 10 to 30 and 20 to 40 leave 20 to 30, and
  // the later test is strict, so a line on the edge of a pad is refused. If the pads do not
  // overlap, no track passes.
  if (pin_optimisation())
    for (const cr_node* p : run_pins(n)) {
      lo = std::max(lo, c->vertical() ? p->own.xlo : p->own.ylo);
      hi = std::min(hi, c->vertical() ? p->own.xhi : p->own.yhi);
    }
  for (int z = std::max(n->zlo, 1); z <= n->zhi && z < static_cast<int>(c->head.size()); ++z)
    for (track_typ* t = c->head[static_cast<size_t>(z)]; t; t = t->next) {
      if (t->locked && !allow_locked) continue;
      if (pin_optimisation() && !(t->position > lo && t->position < hi)) continue;
      if (track_accepts_net(t, n, level)) return t;
    }
  return nullptr;
}

// Takes conflicting, unpinned runs off the track one at a time until the new run fits. On success
// the runs taken off stay without a track; otherwise all of them join again.
bool repack_track(track_typ* t, channel_typ* c, crnet* n, int level) {
  for (crnet* s : t->crnets)
    if (extent(s) < extent(n)) return false;
  // The candidates are collected first because track_leave changes the list being walked.
  std::vector<crnet*> candidates;
  for (crnet* s : t->crnets)
    if (!s->pinned() && conflicts(s, n)) candidates.push_back(s);
  std::vector<crnet*> removed;
  for (crnet* s : candidates) {
    track_leave(t, s);
    recompute_track_span(t);
    removed.push_back(s);
    if (track_accepts_net(t, n, level)) {
      if (trace_output_on && repack_traces < 10) {
        ++repack_traces;
        out_printf("## repacked wires\n");
      }
      return true;
    }
  }
  for (crnet* s : removed) track_join(t, s);
  (void)c;
  return false;
}

bool repack_net(channel_typ* c, crnet* n, int level) {
  const int64_t span = static_cast<int64_t>(n->span_hi) - n->span_lo;
  for (int z = std::max(n->zlo, 1); z <= n->zhi && z < static_cast<int>(c->head.size()); ++z)
    for (track_typ* t = c->head[static_cast<size_t>(z)]; t; t = t->next) {
      // Only tracks with a shorter span than the run are opened up, so a run from 0 to 100 can
      // displace runs on a track from 20 to 80 but not on one from 0 to 100. Locked tracks are
      // left alone.
      if (t->locked || static_cast<int64_t>(t->span_hi) - t->span_lo >= span) continue;
      if (repack_track(t, c, n, level)) return true;
    }
  return false;
}

// Runs on inserted pins come first, then runs that took their position from a placed run of the
// same net, then the rest in list order. Returns the number of runs still without a track and
// stores it in unassigned.
int pack_channel(channel_typ* c, int level) {
  if (c->unassigned == 0) return 0;
  // The pins are taken out of the zones here and put back near the end, with the neighbours' pins
  // too under pin optimisation. A return added in between would leave them out.
  zone_pins(c, false);
  if (pin_optimisation())
    for (channel_side side : {channel_side::before, channel_side::after})
      if (channel_typ* other = neighbour_channel(c, side)) zone_pins(other, false);
  for (crnet* n = c->crnets; n; n = n->next) {
    if (assigned(n)) {
      // Runs already on a track are marked handled so that the main loop passes them, while open
      // ones get a fresh position and a cleared mark for this round.
      set_handled(n, true);
      continue;
    }
    choose_side_pins(n);
    set_handled(n, false);
  }
  int32_t lo = 0, hi = 0;
  cross_range(c, &lo, &hi);
  int tracks = 0;
  // Runs through pins that a wire was inserted through lie on those pins.
  for (crnet* n = c->crnets; n; n = n->next) {
    if (assigned(n)) continue;
    const std::vector<cr_node*> pins = run_pins(n);
    std::vector<int32_t> at;
    // Under pin optimisation the run keeps its width and clearance inside
    // the channel: its pins are pads that must stay on their tile side.
    const int32_t keep = pin_optimisation() ? extent(n) : 0;
    for (const cr_node* p : pins)
      if (p->inserted) {
        int32_t v = pin_across(c, p);
        if (keep && static_cast<int64_t>(hi) - lo >= 2 * static_cast<int64_t>(keep))
          v = std::clamp(v, lo + keep, hi - keep);
        at.push_back(v);
      }
    // At most two inserted pins are tried, and the second only if it lies on another line.
    for (size_t k = 0; k < at.size() && k < 2; ++k) {
      if (k == 1 && at[1] == at[0]) break;
      if (at[k] < lo || at[k] > hi) continue;
      if (place_net(c, n, at[k], level, true, true)) {
        ++tracks;
        break;
      }
    }
  }
  for (crnet* n = c->crnets; n; n = n->next) {
    // The mark 4 comes from place_net, which gave these runs the line of an overlapping run of the
    // same net.
    if (assigned(n) || !(n->state2 & 4) || n->position == kNoPosition) continue;
    if (n->position < lo || n->position > hi) continue;
    if (place_net(c, n, n->position, level, true, false)) ++tracks;
  }
  // The rest in the constraint order; after a run the channel placed
  // itself, a run without a class-pair rule against it goes first.
  const crnet* last_placed = nullptr;
  int taken = 0;
  for (;;) {
    crnet* next = nullptr;
    crnet* first = nullptr;
    for (crnet* n = c->crnets; n; n = n->next) {
      if (assigned(n) || handled(n)) continue;
      if (pin_optimisation() && !first_end_is_flagged_pad(n)) continue;
      if (!first) first = n;
      if (!last_placed) {
        next = n;
        break;
      }
      if (!class_pair_rule_for_nets(net_of(n), net_of(last_placed), 64, std::max(n->zlo, 1))) {
        next = n;
        break;
      }
    }
    // If a class-pair rule stands against every open run, the first one in the list is taken all
    // the same.
    if (!next) next = first;
    if (!next) break;
    // Each run is marked before it is tried, so every round uses one up and the loop ends even
    // when nothing can be placed.
    set_handled(next, true);
    // At most start_pins runs are tried. With 3, the fourth one is marked handled and ends the
    // loop.
    if (++taken > c->start_pins) break;
    if (next->pinned()) continue;
    if (level >= 2 && !pin_optimisation() && find_track_for_net(c, next, false, level)) continue;
    if (place_net_at_position(c, next, level)) {
      ++tracks;
      last_placed = next;
    } else {
      // Even when this finds room, it has put at least one other run off its track. Such a run is
      // already handled and is not tried again in this loop, so the channel counts as having
      // failures either way.
      repack_net(c, next, level);
      c->failures = true;
    }
  }
  // Under pin optimisation the pins of a run that found no track are
  // movable pads: each may still find a track of its own.
  if (pin_optimisation() && c->failures) split_nets_at_pins(c, true);
  // Once the tracks are settled, the pins follow their runs to the final lines. Tracks outside the
  // channel's range are left out.
  for (size_t z = 1; z < c->head.size(); ++z)
    for (track_typ* t = c->head[z]; t; t = t->next)
      if (t->position >= lo && t->position <= hi)
        for (crnet* n : t->crnets) slide_net_pins(n, t->position);
  zone_pins(c, true);
  if (pin_optimisation())
    for (channel_side side : {channel_side::before, channel_side::after})
      if (channel_typ* other = neighbour_channel(c, side)) zone_pins(other, true);
  int left = 0;
  for (const crnet* n = c->crnets; n; n = n->next)
    if (!assigned(n)) ++left;
  c->unassigned = left;
  if (level >= 2 && left && trace_output_on && pack_traces < 10) {
    ++pack_traces;
    out_printf("## Can not pack %d net(s) into total %d tracks for gpaths in area (%d,%d), (%d, %d)\n", left, tracks,
               c->xlo, c->ylo, c->xhi, c->yhi);
  }
  return left;
}

// Cuts each open run with two or more pins into runs of one pin. A run with three pins gives two
// new runs and keeps its last pin itself. Returns the number of new runs.
int split_nets_at_pins(channel_typ* c, bool place) {
  int made = 0;
  // The open runs are listed beforehand, since new runs enter the channel's list during the loop
  // and must not be split in turn.
  std::vector<crnet*> open;
  for (crnet* n = c->crnets; n; n = n->next)
    if (!assigned(n)) open.push_back(n);
  for (crnet* n : open) {
    const std::vector<cr_node*> pins = run_pins(n);
    if (pins.size() < 2) continue;
    // Every pin but the last goes off on its own, the latest just behind
    // the run so that the pieces keep the run's order.
    for (size_t i = pins.size() - 1; i-- > 0;)
      if (make_channel_net(c, n, {pins[i]})) ++made;
    recompute_channel_net_ends(c, n, {pins.back()});
  }
  if (!place) return made;
  for (crnet* n = c->crnets; n; n = n->next)
    if (!assigned(n) && !place_net_at_position(c, n, 2)) find_track_for_net(c, n, true, 1);
  return made;
}

// -- squeezing ---------------------------------------------------------------------------

bool find_tracks_around(crnet* n, track_typ** below, track_typ** above, int layer, bool keep_position) {
  *below = *above = nullptr;
  // Finds the nearest conflicting tracks on both sides of the run's position. Unless keep_position
  // is set, that position is first taken from a placed run of the same net, or else from the first
  // pin. It is also handed to the net's other open runs, even when no track is found.
  channel_typ* c = n->channel;
  if (layer < n->zlo || layer > n->zhi || layer >= static_cast<int>(c->head.size())) return false;
  if (!keep_position) {
    if (assigned(n)) return false;
    const crnet* sibling = nullptr;
    for (const crnet* s = c->crnets; s; s = s->next)
      if (s != n && assigned(s) && net_of(s) == net_of(n)) sibling = s;
    if (sibling) {
      n->position = sibling->position;
    } else {
      const std::vector<cr_node*> pins = run_pins(n);
      if (!pins.empty()) n->position = pin_across(c, pins.front());
    }
  }
  const int32_t wanted = n->position;
  for (track_typ* t = c->head[static_cast<size_t>(layer)]; t; t = t->next) {
    if (!track_conflicts_with(t, n)) continue;
    // The list ascends, so the last conflicting track before the position stays as the lower one
    // and the first at or past it ends the search. With conflicts at 10, 30 and 50 and a position
    // of 30, the pair is 10 and 30.
    if (t->position < wanted) {
      *below = t;
      continue;
    }
    *above = t;
    break;
  }
  for (crnet* s = c->crnets; s; s = s->next)
    if (s != n && !assigned(s) && net_of(s) == net_of(n)) s->position = n->position;
  return *below || *above;
}

// Pushes up to count conflicting tracks aside by at most the distance between from and to, then
// places the run at from. If to is larger, the tracks below mainly move down; if it is smaller,
// those above mainly move up. When a move or the placement fails, the tracks go back.
track_typ* open_gap(crnet* n, track_typ* below, track_typ* above, int count, int32_t from, int32_t to, int level) {
  if ((!below && !above) || from == to) return nullptr;
  channel_typ* c = n->channel;
  const int64_t size = std::llabs(static_cast<int64_t>(to) - from);
  int32_t lo = 0, hi = 0;
  cross_range(c, &lo, &hi);
  int up_share = 0, down_share = 0;
  track_typ* down_start = below;
  track_typ* up_start = above;
  if (to > from) {
    // One move is spent on the upper track when it lies too close to the new line, as pushing the
    // lower tracks alone would not free that side.
    if (count > 1 && above &&
        std::llabs(static_cast<int64_t>(above->position) - from) <= required_spacing(n, above, 0, level))
      up_share = 1;
    down_share = count - up_share;
  } else {
    if (below && count > 1) {
      down_share = 1;
      down_start = above ? conflicting_below(above, n) : below;
    }
    up_share = count - down_share;
  }
  struct moved_track {
    track_typ* t;
    int32_t was;
  };
  std::vector<moved_track> down_moved, up_moved;
  bool down_failed = false, up_failed = false;
  auto locked_blocks = [&](const track_typ* t) {
    if (!t->locked) return false;
    // At level 1 a locked track may be pushed unless a conflicting run on it ends at a plain via.
    // At other levels any locked track stops the attempt.
    if (level != 1) return true;
    for (const crnet* s : t->crnets)
      if (conflicts(s, n) && ends_at_via(s)) return true;
    return false;
  };
  // Downward: the farthest track first, so that each has room to go to.
  std::vector<track_typ*> side;
  for (track_typ* t = down_start; t && static_cast<int>(side.size()) < down_share; t = conflicting_below(t, n))
    side.push_back(t);
  for (size_t i = side.size(); i-- > 0 && !down_failed;) {
    track_typ* t = side[i];
    down_moved.push_back({t, t->position});
    if (locked_blocks(t)) {
      down_failed = true;
      break;
    }
    const track_typ* under = conflicting_below(t, n);
    // With the track at 100, the next one at 60 and 25 needed between them, the room is 15; a wish
    // for 20 then moves the track to 85. At the channel's edge the track's largest half width
    // takes the place of the needed space.
    const int64_t room = static_cast<int64_t>(t->position) - (under ? under->position : lo) -
                         (under ? space_needed(under, t, level) : max_half_width_on_track(t));
    // A track without room stays put and this is no failure yet: place_net decides whether the gap
    // is enough.
    if (room <= 0) continue;
    if (!move_track(t, static_cast<int32_t>(t->position - std::min(room, size)))) down_failed = true;
  }
  side.clear();
  for (track_typ* t = up_start; t && static_cast<int>(side.size()) < up_share; t = conflicting_above(t, n))
    side.push_back(t);
  for (size_t i = side.size(); i-- > 0 && !up_failed;) {
    track_typ* t = side[i];
    up_moved.push_back({t, t->position});
    if (locked_blocks(t)) {
      up_failed = true;
      break;
    }
    const track_typ* over = conflicting_above(t, n);
    const int64_t room = static_cast<int64_t>(over ? over->position : hi) - t->position -
                         (over ? space_needed(over, t, level) : max_half_width_on_track(t));
    if (room <= 0) continue;
    if (!move_track(t, static_cast<int32_t>(t->position + std::min(room, size)))) up_failed = true;
  }
  track_typ* placed = nullptr;
  if (!down_failed && !up_failed) {
    move_net_pins(n, from, false, 2);
    placed = place_net(c, n, from, level, true, false);
  }
  auto restore = [](std::vector<moved_track>& list) {
    // The moves are undone in reverse, so that the tracks moved last clear the way for those moved
    // before them.
    for (auto it = list.rbegin(); it != list.rend(); ++it) move_track(it->t, it->was);
  };
  if (!placed || down_failed) restore(down_moved);
  if (!placed || up_failed) restore(up_moved);
  return placed;
}

// Tries every open run once: directly, then through a gap between its neighbours, then, with
// relocate, near its position on another attempt. Returns how many found no place.
int squeeze(channel_typ* c, int level, bool relocate) {
  const uint32_t old = troute_state.flags & troute_flag::kPinDerivedSpacing;
  // Pin-derived spacing is on only during this call. The cached clearances are reset with it, and
  // the old state of that one flag comes back at the end, so no return may skip it.
  troute_state.flags |= troute_flag::kPinDerivedSpacing;
  for (crnet* n = c->crnets; n; n = n->next) n->pin_clearance = 0;
  int32_t lo = 0, hi = 0;
  cross_range(c, &lo, &hi);
  int squeezed = 0, unpacked = 0;
  for (crnet* n = c->crnets; n; n = n->next) {
    if (assigned(n)) continue;
    bool placed = false;
    if (n->position == kNoPosition) placed = place_net_at_position(c, n, level);
    else if (!ends_at_via(n)) placed = place_net_near(n, n->position, level, 100);
    if (placed) {
      track_typ *b = nullptr, *a = nullptr;
      move_net_pins(n, n->track->position, false, level);
      // The two tracks found are not used. The call is made because it passes this run's position
      // on to the open runs of the same net.
      find_tracks_around(n, &b, &a, n->track->layer, true);
      continue;
    }
    bool done = false;
    for (int z = std::max(n->zlo, 1); z <= n->zhi && !done; ++z) {
      track_typ *below = nullptr, *above = nullptr;
      if (find_tracks_around(n, &below, &above, z, false) && n->position != kNoPosition) {
        const int32_t wanted = n->position;
        const track_typ* near = above ? above : below;
        const int32_t s = required_spacing(n, near, 0, level);
        int32_t e = 0;
        const track_typ* base = below ? below : above;
        for (crnet* m : base->crnets)
          e = std::max(e, (above ? required_spacing(m, above, s, level) : s) + 2 * m->half_width);
        const int64_t floor = static_cast<int64_t>(lo) + e;
        // If the channel is narrower than twice e, the ceiling is raised to the floor, because
        // std::clamp needs ordered limits. With 0 to 100 and e at 30, a wanted 90 becomes 70; with
        // 0 to 50 the start is 30.
        const int64_t ceiling = std::max<int64_t>(static_cast<int64_t>(hi) - e, floor);
        const auto start = static_cast<int32_t>(std::clamp<int64_t>(wanted, floor, ceiling));
        track_typ* t = nullptr;
        // The number of tracks that may move grows with the level: two at level 1, eight at level
        // 4. Pushing the lower tracks down comes first, and the upper ones are tried only if that
        // fails.
        if (below && below->position < wanted) t = open_gap(n, below, above, 2 * level, start, start + e, level);
        if (!t && above && above->position > wanted) t = open_gap(n, below, above, 2 * level, start, start - e, level);
        if (t) {
          ++squeezed;
          done = true;
          break;
        }
      }
      if (level >= 2 && relocate && n->position != kNoPosition && place_net_near(n, n->position, level, 100)) {
        track_typ *b = nullptr, *a = nullptr;
        move_net_pins(n, n->track->position, false, level);
        find_tracks_around(n, &b, &a, n->track->layer, true);
        ++squeezed;
        done = true;
      }
    }
    if (!done) ++unpacked;
  }
  if (trace_output_on && (squeezed || unpacked) && squeeze_traces < 10) {
    ++squeeze_traces;
    out_printf("## Troute Pass 2: Squeezing %d tracks, with %d unpacked\n", squeezed, unpacked);
  }
  troute_state.flags = (troute_state.flags & ~troute_flag::kPinDerivedSpacing) | old;
  return unpacked;
}

// Raises the level until a round leaves no run open. If even the highest level leaves some, a last
// round may also relocate runs, and what is still open may join any track, locked ones included.
// Returns true when no run counts as open.
bool squeeze_channel(channel_typ* c, int max_level) {
  std::vector<crnet*> out;
  for (crnet* n = c->crnets; n; n = n->next)
    if (!assigned(n) && channel_pins.zone_run_wires) {
      channel_pins.zone_run_wires(n, false);
      n->state2 |= 2;
      out.push_back(n);
    }
  int unpacked = 0;
  int level = 1;
  for (; level <= max_level; ++level) {
    unpacked = squeeze(c, level, false);
    if (unpacked == 0) break;
  }
  int count = 0;
  if (level > max_level) {
    unpacked = squeeze(c, max_level, true);
    if (unpacked)
      for (crnet* n = c->crnets; n; n = n->next)
        if (!assigned(n) && !find_track_for_net(c, n, true, 2)) ++count;
  }
  // This list holds the runs taken out at the start, so their wires return whether or not they
  // were placed. It is filled only when zone_run_wires is set, so the call needs no test here.
  for (crnet* n : out) {
    channel_pins.zone_run_wires(n, true);
    n->state2 &= static_cast<uint8_t>(~2u);
  }
  c->unassigned = count;
  return count == 0;
}
