/*
 * Reworks a path in place after the search, as a chain of probes walked from its head through the
 * parents toward the seed. Separate passes repair via layers, merge runs that go the same way,
 * space or clip neighbouring vias, line up corners with diagonals and fit jumpers. They edit the
 * same probes, so each sees what earlier ones left: clipping, for one, reads the lengths that the
 * via spacing pass sets. Most take the head as an argument, while the jumper and plow passes start
 * from maze.target_probe. A separate list of copies preserves the chain as it stood when saved,
 * for lookup and trace output.
 */
#include "route/maze/track_assignment.h"

#include <algorithm>

#include "database/jumper.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/design.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "route/maze/maze_state.h"
#include "route/maze/track_internal.h"
#include "database/route_control.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "route/fanout/via_launch.h"
#include "route/bus_power/plowing.h"

using namespace track;

namespace {
// Head of the saved copies, linked through psource and starting with the copy made last. Each save
// starts a new list.
probe_typ* saved_chain = nullptr;
// Counts the same-layer messages printed so far; it is not reset between chains, so the limit of
// 40 spans them all.
int same_layer_counter = 0;

void grow_to_point(probe_typ* p, int32_t x, int32_t y) {
  p->xlo = std::min(p->xlo, x), p->ylo = std::min(p->ylo, y);
  p->xhi = std::max(p->xhi, x), p->yhi = std::max(p->yhi, y);
}

// Only the x and y ranges grow; the layers of p stay as they are.
void grow_to_box(probe_typ* p, const box_typ& b) {
  p->xlo = std::min(p->xlo, b.xlo), p->ylo = std::min(p->ylo, b.ylo);
  p->xhi = std::max(p->xhi, b.xhi), p->yhi = std::max(p->yhi, b.yhi);
}

const char* current_net_name() {
  return router_current_net && router_current_net->name ? router_current_net->name : nullptr;
}

// The jump marks are spread over two flag words, so both are tested. Callers also check the jumped
// field, since a mark alone does not say that something was jumped.
bool jump_like(const probe_typ* p) {
  return (p->sflags & (probe_side::kJump | probe_side::kSqueeze)) || (p->pflags & probe_flags::kJumpAsideKind);
}

// Rounds up to a whole number of pitches: 13 at pitch 5 gives 15, while 15 stays 15. Without a
// positive pitch or distance the value comes back unchanged.
int32_t round_up_to(int32_t v, int32_t pitch) {
  if (pitch <= 0 || v <= 0) return v;
  return (v + pitch - 1) / pitch * pitch;
}
}  // namespace

// The counter moves only when a message will be printed, so calls made with the trace off do not
// use up the limit.
bool track::trace_allowed(int* counter, int limit) {
  if (!trace_output_on || *counter >= limit) return false;
  ++*counter;
  return true;
}

preferred_track_point preferred_track;
link_typ* track_nearby_shapes = nullptr;

// Walks from the head to the seed and changes mostly the parent, so a box widened at one step is
// what the next step starts from.
void rtrtk_fix_via_layers(probe_typ* first) {
  for (probe_typ* p = first; p; p = parent(p)) {
    // A dead probe is stretched until its box holds its own point, before its box is used to widen
    // the parent.
    if (p->dead()) grow_to_point(p, p->xpt, p->ypt);
    probe_typ* q = parent(p);
    if (!q) continue;
    if (is_via(p)) {
      if (q->kind() == RECT) grow_to_box(q, *p);
      if (is_ic_mode()) rtrprb_refresh_base_point(p);
      if (p->zlo == p->zhi) {
        if (trace_allowed(&same_layer_counter, 40)) {
          if (const char* name = current_net_name())
            out_printf("## via probe with same layer %d in net %s\n", p->zlo, name);
          else
            out_printf("## via probe with same layer %d in unknown net\n", p->zlo);
          if (is_via(q)) out_printf("## via_stagger_down problem\n");
        }
        // A via on a single layer is stretched to the nearest layer of its parent: a via on 3 with
        // a parent on 1 becomes 1 to 3, with a parent on 5 it becomes 3 to 5. If the parent
        // already spans the via's layer, nothing changes.
        if (p->zlo > q->zhi)
          p->zlo = q->zhi;
        else if (p->zhi < q->zlo)
          p->zhi = q->zlo;
      }
    }
    // The parent must cover the tracks its child may use. For a vertical child with x 10 to 20, a
    // parent with x 15 to 40 is widened to 10 to 40.
    if (p->kind() == RECT && q->kind() == RECT) {
      if (is_vertical(p->dir()))
        q->xlo = std::min(q->xlo, p->xlo), q->xhi = std::max(q->xhi, p->xhi);
      else if (is_horizontal(p->dir()))
        q->ylo = std::min(q->ylo, p->ylo), q->yhi = std::max(q->yhi, p->yhi);
    }
  }
}

void rtrtk_save_chain(probe_typ* first) {
  saved_chain = nullptr;
  int n = 1;
  for (probe_typ* p = first; p; p = parent(p), ++n) {
    probe_typ* copy = rtrprb_alloc_probe(nullptr, 0);
    if (!copy) break;
    copy->copyFrom(*p);
    // Numbers the originals from 1 at the head. The copy was taken first, so it still holds the
    // old stamp.
    p->stamp = n;
    // In a copy, next points to the original instead of a child; rtrtk_find_saved_probe uses it as
    // the key. The copy's psource is likewise reused to link the list, so it no longer leads to
    // the parent.
    copy->next = p;
    copy->psource = saved_chain;
    copy->pflags |= probe_flags::kBit20;
    saved_chain = copy;
  }
}

// Matches by the address of the original, so a probe that was not in the chain when it was saved,
// or whose copy could not be allocated, gives null.
probe_typ* rtrtk_find_saved_probe(const probe_typ* probe) {
  for (probe_typ* c = saved_chain; c; c = static_cast<probe_typ*>(c->psource))
    if (c->next == probe) return c;
  return nullptr;
}

void rtrtk_drop_jump_slants(probe_typ* first) {
  probe_typ* kept = nullptr;
  for (probe_typ* p = first; p;) {
    probe_typ* up = parent(p);
    // The head is never dropped, because kept is still null there. Since kept does not move when a
    // slant is dropped, several in a row are all bypassed and the last link joins kept to the
    // first probe that stays.
    if (kept && p->kind() == SLNT && jump_like(p) && p->jumped) {
      kept->psource = p->psource;
      if (up) up->next = kept, up->pflags |= probe_flags::kBit20;
    } else {
      kept = p;
    }
    p = up;
  }
}

void rtrtk_merge_wedges(probe_typ* first) {
  for (probe_typ* p = first; p; p = parent(p)) {
    // Repeats with the new parent after each merge, so a run of wedges heading the same way ends
    // up in p alone.
    for (;;) {
      probe_typ* q = parent(p);
      if (!q || p->kind() != WEDGE || q->kind() != WEDGE || p->dir() != q->dir() || !is_straight(p->dir())) break;
      p->psource = q->psource;
      p->pflags = (p->pflags & ~probe_flags::kSlantBits) | (q->pflags & probe_flags::kSlantBits);
      const box_typ keep = *p;
      static_cast<box_typ&>(*p) = static_cast<const box_typ&>(*q);
      switch (p->dir()) {
        case 1: p->ylo = keep.ylo; break;
        case 2: p->yhi = keep.yhi; break;
        case 3: p->xlo = keep.xlo; break;
        case 4: p->xhi = keep.xhi; break;
      }
    }
  }
}

void rtrtk_merge_straight_probes(probe_typ* first) {
  using namespace probe_flags;
  for (probe_typ* p = first; p; p = parent(p)) {
    for (;;) {
      probe_typ* q = parent(p);
      if (!q || p->dir() != q->dir() || !is_straight(p->dir())) break;
      // Probes that differ in the jump-aside mark stay apart, since the merged probe could carry
      // only one setting of it.
      if ((p->pflags & kJumpAsideKind) != (q->pflags & kJumpAsideKind)) break;
      if (p->kind() == SLNT || p->kind() == WEDGE || q->kind() == SLNT || q->kind() == WEDGE) break;
      const bool same_region = !route_control.region_rules ||
                               region_rule_at(p->xpt, p->ypt, p->zlo, 0) == region_rule_at(q->xpt, q->ypt, q->zlo, 0);
      // Under different region rules the two stay separate but must still meet: the parent takes
      // the child's track, and the child's start and point move to the parent's far end. Heading
      // north with the parent's yhi at 100, the child then starts at y 100.
      if (!same_region) {
        if (is_vertical(p->dir()))
          q->xlo = p->xlo, q->xhi = p->xhi;
        else
          q->ylo = p->ylo, q->yhi = p->yhi;
        switch (p->dir()) {
          case 1: p->ylo = p->ypt = q->yhi; break;
          case 2: p->yhi = p->ypt = q->ylo; break;
          case 3: p->xlo = p->xpt = q->xhi; break;
          case 4: p->xhi = p->xpt = q->xlo; break;
        }
        break;
      }
      // The parent is about to leave the chain, so its pipe mark and jumped item pass to the
      // child, unless the child is itself a jump with an item of its own that would be
      // overwritten.
      if ((q->sflags & probe_side::kPipe) && !(jump_like(p) && p->jumped)) {
        p->sflags |= probe_side::kPipe;
        p->jumped = q->jumped;
      }
      p->psource = q->psource;
      // The child reaches back to the parent's start and keeps its own track range: heading north,
      // a child from 50 to 90 and a parent from 10 to 50 become 10 to 90.
      switch (p->dir()) {
        case 1: p->ylo = q->ylo; break;
        case 2: p->yhi = q->yhi; break;
        case 3: p->xlo = q->xlo; break;
        case 4: p->xhi = q->xhi; break;
      }
    }
  }
}

void rtrtk_set_via_pair_spacing(probe_typ* first) {
  // All vias are cleared before any pair is measured, because a zero length later means "no
  // spacing" to rtrtk_clip_wire_to_via and an old value would mislead it.
  for (probe_typ* p = first; p; p = parent(p))
    if (is_via(p)) p->length = 0;
  for (probe_typ* p = first; p; p = parent(p)) {
    probe_typ* q = parent(p);
    if (!is_via(p) || !is_via(q)) continue;
    const int32_t d = via_spacing(pad_of(p), pad_of(q), ((p->pflags & 0x10000u) ? 1 : 0) != 0);
    if (d <= 0) continue;
    int32_t px = 0, py = 0;
    get_via_grid(nullptr, &px, &py, nullptr, nullptr);
    // One spacing has to suit both axes, so the larger rounding is taken: 13 on a grid of 5 by 4
    // gives 15 and 16, hence 16.
    const int32_t spacing = std::max(round_up_to(d, px), round_up_to(d, py));
    // In a run of three vias the middle one is written twice and keeps the spacing to its parent
    // when that is positive.
    p->length = q->length = spacing;
  }
}

namespace {
// The corner of a diagonal probe at the end (end) or start of its travel.
void diagonal_corner(const probe_typ* p, bool end, int32_t* x, int32_t* y) {
  int d = p->dir();
  // The start of the travel is the end corner of the reversed direction: direction 5 ends at the
  // upper right, and reversed to 6 it gives the lower left.
  if (!end) d = dir_reverse(d);
  switch (d) {
    case 5: *x = p->xhi, *y = p->yhi; break;
    case 6: *x = p->xlo, *y = p->ylo; break;
    case 7: *x = p->xhi, *y = p->ylo; break;
    default: *x = p->xlo, *y = p->yhi; break;
  }
}

// Collapses a straight probe onto the track through (x, y); its near end (the
// start of its travel) or far end goes to the corner.
void collapse_onto(probe_typ* p, int32_t x, int32_t y, bool near_end) {
  switch (p->dir()) {
    case 1: p->xlo = p->xhi = x; (near_end ? p->ylo : p->yhi) = y; break;
    case 2: p->xlo = p->xhi = x; (near_end ? p->yhi : p->ylo) = y; break;
    case 3: p->ylo = p->yhi = y; (near_end ? p->xlo : p->xhi) = x; break;
    case 4: p->ylo = p->yhi = y; (near_end ? p->xhi : p->xlo) = x; break;
  }
}
}  // namespace

void rtrtk_join_diagonal_corners(probe_typ* first) {
  // The child lies farther along the path, so a straight child begins where its diagonal parent
  // ends, and a straight parent ends where its diagonal child begins. Probes without a direction,
  // such as vias, are passed over.
  for (probe_typ* p = first; p; p = parent(p)) {
    probe_typ* q = parent(p);
    if (!q || p->dir() == 0 || q->dir() == 0) continue;
    int32_t x, y;
    if (is_straight(p->dir()) && is_diagonal(q->dir())) {
      diagonal_corner(q, true, &x, &y);
      collapse_onto(p, x, y, true);
    } else if (is_diagonal(p->dir()) && is_straight(q->dir())) {
      diagonal_corner(p, false, &x, &y);
      collapse_onto(q, x, y, false);
    }
  }
}

// Fills in the links from parent to child and returns the probe nearest the seed, or null for an
// empty chain. The head gets a null next. Any list that used next before is lost, and kBit20 is
// set along with the new link.
probe_typ* rtrtk_link_children(probe_typ* first) {
  probe_typ* before = nullptr;
  probe_typ* tail = nullptr;
  for (probe_typ* p = first; p; p = parent(p)) {
    p->next = before;
    p->pflags |= probe_flags::kBit20;
    before = tail = p;
  }
  return tail;
}

void rtrtk_clip_wire_to_via(probe_typ* first) {
  for (probe_typ* p = first; p; p = parent(p)) {
    probe_typ* q = parent(p);
    // Only vias paired without spacing are clipped, so rtrtk_set_via_pair_spacing has to run
    // first.
    if (!is_via(p) || !is_via(q) || p->length != 0) continue;
    q->xlo = std::max(q->xlo, p->xlo), q->ylo = std::max(q->ylo, p->ylo);
    q->xhi = std::min(q->xhi, p->xhi), q->yhi = std::min(q->yhi, p->yhi);
    // When the boxes do not overlap, the range shrinks to its low edge rather than turning inside
    // out: 0 to 10 against 15 to 20 gives 15 to 15.
    if (q->xlo > q->xhi) q->xhi = q->xlo;
    if (q->ylo > q->yhi) q->yhi = q->ylo;
    rtrprb_refresh_base_point(q);
  }
}

namespace {
bool on_jumper_layer(const probe_typ* p) {
  const layer_typ* l = layer_record(p->zlo);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

void print_chain_at_level3(probe_typ* first) {
  if (log_level >= 3) rtrprb_print_chain(first);
}
}  // namespace

// Gives each wire on a jumper layer a stocked length and fixes its two vias exactly that far
// apart. Returns 1 at the first wire that cannot be fitted; jumpers placed before it stay placed.
int rtrtk_assign_jumpers() {
  probe_typ* first = maze.target_probe;
  for (probe_typ* w = first; w; w = parent(w)) {
    if (is_via(w) || !on_jumper_layer(w)) continue;
    if (!is_straight(w->dir())) return 1;
    probe_typ* c = chain_child(w);
    probe_typ* v = parent(w);
    if (!is_via(c) || !is_via(v)) {
      if (trace_output_on) out_printf("Jumper Via Error\n");
      print_chain_at_level3(first);
      return 1;
    }
    const bool vertical = is_vertical(w->dir());
    const bool positive = w->dir() == 1 || w->dir() == 3;
    // Low and high ends of the two vias along the jumper's axis.
    const int32_t clo = vertical ? c->ylo : c->xlo, chi = vertical ? c->yhi : c->xhi;
    const int32_t vlo = vertical ? v->ylo : v->xlo, vhi = vertical ? v->yhi : v->xhi;
    // The path runs from the parent via v to the child via c, so these are the shortest and
    // longest spans their boxes allow. Heading north with v at 0 to 10 and c at 40 to 60, lengths
    // 30 to 60 fit.
    const int32_t least = positive ? clo - vhi : vlo - chi;
    const int32_t most = positive ? chi - vlo : vhi - clo;
    jumper_typ* pick = nullptr;
    // Takes the shortest jumper that fits; among equal lengths the later one in the list wins.
    for (jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next)
      if (j->length >= least && j->length <= most && (!pick || j->length <= pick->length)) pick = j;
    if (!pick) {
      if (trace_output_on) out_printf("## $$$$ Jumper Goof in Track\n");
      print_chain_at_level3(first);
      return 1;
    }
    const int32_t t = pick->length;
    w->length = t;
    int32_t rx = c->xpt, ry = c->ypt;
    // Where the wire beyond the child via runs across the jumper, its track is preferred for the
    // via, so that the wire can go on without a step.
    if (probe_typ* cc = chain_child(c)) {
      if (vertical && is_horizontal(cc->dir())) ry = cc->ypt;
      if (!vertical && is_vertical(cc->dir())) rx = cc->xpt;
    }
    rtrprb_clamp_point(*c, &rx, &ry);
    rx = snap_x_to_via_grid(rx, nullptr, 0), ry = snap_y_to_via_grid(ry, nullptr, 0);
    if (pick->via && pick->via->p_pads) c->aux_ref = v->aux_ref = pick->via->p_pads;
    int32_t r = vertical ? ry : rx;
    int32_t lo, hi;
    if (positive) {
      lo = std::max(clo, vlo + t), hi = std::min(chi, vhi + t);
    } else {
      lo = std::max(clo, vlo - t), hi = std::min(chi, vhi - t);
    }
    // Keeps both vias inside their boxes, even if that moves the point off the via grid. With v at
    // 0 to 10, c at 40 to 60 and length 35, c may lie at 40 to 45; a wish for 50 becomes 45 and
    // puts v at 10.
    r = std::clamp(r, lo, std::max(lo, hi));
    const int32_t rv = positive ? r - t : r + t;
    if (vertical) {
      c->ylo = c->yhi = c->ypt = r;
      v->ylo = v->yhi = v->ypt = rv;
    } else {
      c->xlo = c->xhi = c->xpt = r;
      v->xlo = v->xhi = v->xpt = rv;
    }
  }
  return 0;
}

void rtrtk_plow_jumped_wires() {
  // Stays raised for the whole walk and is cleared after it; an early return added to the loop
  // would leave it set.
  plow_in_progress = true;
  for (probe_typ* p = maze.target_probe; p; p = parent(p)) {
    probe_typ* child = chain_child(p);
    if (p->kind() == RECT && p->dir() != DIR_NONE && child && (p->pflags & probe_flags::kJumpAsideKind) && p->jumped)
      plow_jumped_wire(p, child);
  }
  plow_in_progress = false;
}

// Stand-in until the design view draws shapes (its draw_chain only counts
// the request): the debug views print the chain, its saved copies and one
// copy to the trace instead.
void rtrtk_draw_chain(probe_typ* head) {
  if (trace_output_on) rtrprb_print_chain(head);
}
void rtrtk_draw_saved_chain() {
  if (!trace_output_on) return;
  // The list starts with the copy made last, so the probes print from the seed end toward the
  // head.
  for (probe_typ* c = saved_chain; c; c = static_cast<probe_typ*>(c->psource)) rtrprb_print_probe("saved", c);
}
void rtrtk_draw_saved_probe(const probe_typ* probe) {
  if (!trace_output_on) return;
  if (probe_typ* c = rtrtk_find_saved_probe(probe)) rtrprb_print_probe("saved", c);
}
