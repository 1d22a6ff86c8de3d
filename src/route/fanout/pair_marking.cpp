/*
 * Ties the marking of one connection to the wires its partner connection already has, with all
 * state held in the global pair_marks. collect_partner_path walks from the connection's guide to
 * the partner's guide, gathers the wires between its ends and enlarges the maze window around
 * them. set_pair_reach writes a Manhattan limit around a terminal, which within_pair_reach tests
 * for points and trim_to_pair_reach applies to marked segments, so it has to run before them.
 * release_partner_path drops the wire list and puts back the visit mark that collecting may have
 * cleared.
 */
#include "route/fanout/pair_marking.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/controls.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/fanout/marking_state.h"
#include "route/fanout/maze_marking.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "database/rule_record.h"

pair_marking_state pair_marks;

namespace {

// Widened before subtracting: x values of -2000000000 and 2000000000 are 4000000000 apart, more
// than an int32_t holds.
int64_t pair_manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return std::llabs(static_cast<int64_t>(x1) - x2) + std::llabs(static_cast<int64_t>(y1) - y2);
}

bool pair_marked(const shape_typ* s) { return s->mazeSourceMark() || s->mazeTargetMark(); }

// The remaining reach at a point: the smaller over the reference points.
int64_t reach_left(int32_t x, int32_t y) {
  // Negative by the distance beyond the limit: reach 100 at a point 130 away gives -30. Check
  // reachLimited first, because an INT_MIN reach means no limit yet would come out negative here.
  int64_t left = static_cast<int64_t>(pair_marks.reach1) - pair_manhattan(x, y, pair_marks.ref1_x, pair_marks.ref1_y);
  if (pair_marks.secondReach())
    left = std::min(left, static_cast<int64_t>(pair_marks.reach2) - pair_manhattan(x, y, pair_marks.ref2_x, pair_marks.ref2_y));
  return left;
}

// Stand-in until terminals keep their pair-exit records (reference points,
// lengths and pair order numbers) and their pair allowance: a terminal has
// no record, its allowance is its reach radius (at least 1), and no other
// terminal bounds the partner path by its pair order.
bool pair_exit_record(const term_typ*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) { return false; }
int32_t pair_allowance(const term_typ* t) { return std::max<int32_t>(1, t->radius()); }

term_typ* parent_or_self(term_typ* t) { return t->real() ? t->real() : t; }

bool guide_has_end(const guide_typ* g, const term_typ* t) { return g && t && (g->from == t || g->to == t); }

// A guide of the net with p at one end and the anchor (or its parent) at
// one end.
guide_typ* guide_joining(net_typ* net, term_typ* p, term_typ* anchor) {
  for (guide_typ* g = net->first_guides; g; g = g->next)
    if (guide_has_end(g, p) && (guide_has_end(g, anchor) || guide_has_end(g, parent_or_self(anchor)))) return g;
  return nullptr;
}

// The unrouted wire of base whose other end is a pin of the pair joined by
// a guide to the anchor; the guide found.
guide_typ* partner_guide_from(term_typ* base, term_typ* anchor, net_typ* net) {
  // The first match in the order of base's wire list wins; virtual placed pins are passed over.
  for (link_typ* l = base->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !w->isUnrouted()) continue;
    term_typ* p = w->otherEnd(base);
    if (!p || !term_pin_flag(p) || (p->kind_word & term_kind::kVirtualPlaced)) continue;
    if (guide_typ* g = guide_joining(net, p, anchor)) return g;
  }
  return nullptr;
}

// The search window, and the attempt's saved copy of it, grow to the shape.
void grow_window(const shape_typ* s) {
  maze.xmin = std::min(maze.xmin, s->xlo);
  maze.ymin = std::min(maze.ymin, s->ylo);
  maze.xmax = std::max(maze.xmax, s->xhi);
  maze.ymax = std::max(maze.ymax, s->yhi);
  // The copy grows too, so a window put back from it still covers the partner path.
  box_typ& saved = maze_fences.saved_window;
  saved.set(std::min(saved.xlo, s->xlo), std::min(saved.ylo, s->ylo), std::max(saved.xhi, s->xhi),
            std::max(saved.yhi, s->yhi));
}

}  // namespace

// A point exactly at the limit is inside, matching reach_left returning 0. Without a first limit
// the second one is not consulted.
bool within_pair_reach(int32_t x, int32_t y) {
  if (!pair_marks.reachLimited()) return true;
  if (pair_manhattan(x, y, pair_marks.ref1_x, pair_marks.ref1_y) > pair_marks.reach1) return false;
  return !pair_marks.secondReach() || pair_manhattan(x, y, pair_marks.ref2_x, pair_marks.ref2_y) <= pair_marks.reach2;
}

bool wire_on_partner_path(const wire_typ* wire) { return wire && wire_in_llist(wire, pair_marks.partner_path); }

void collect_partner_path(guide_typ* guide, term_typ** out_from, term_typ** out_to) {
  // Runs ahead of every early return, so a call that finds no partner also leaves no path from the
  // previous attempt.
  release_partner_path();
  if (!guide || !guide->from || !guide->to || route_to_trunk_on()) return;
  net_typ* net = guide->from->net();
  if (!net || !dp_net_paired(net)) return;
  const bool from_visited = term_visited_by_pair(guide->from), to_visited = term_visited_by_pair(guide->to);
  if (!from_visited && !to_visited) return;
  term_typ* anchor = from_visited ? guide->from : guide->to;
  term_typ* base = from_visited ? guide->to : guide->from;
  // With both ends visited, base is guide->to, the end whose mark release_partner_path sets again.
  // The guide is recorded before the partner is known, so the release is needed even when no path
  // is collected.
  if (from_visited && to_visited) {
    set_term_route_bit(base, term_route_bits::kVisit, false);
    pair_marks.restore_guide = guide;
  }
  guide_typ* partner = partner_guide_from(base, anchor, net);
  // The unrouted wire may hang on a pin whose parent is base rather than on base itself, so those
  // pins are tried until one yields a guide.
  if (!partner && base->node() == SMD)
    for (term_typ* t = net->first_term; t && !partner; t = t->pterm)
      if (term_pin_class(t) && t->real() == base) partner = partner_guide_from(t, anchor, net);
  if (!partner || !partner->to) return;
  // Cleared over the whole net first, otherwise terminals of an earlier partner path would still
  // count as being on this one.
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    set_term_route_bit(t, term_route_bits::kPartnerPath, false);
    set_term_route_bit(t, term_route_bits::kPartnerPathNext, false);
  }
  link_typ* first_set = wires_between_terms(anchor, partner->to, false);
  term_typ* end_a = nullptr;
  term_typ* end_b = nullptr;
  for (link_typ* l = first_set; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !w->from || !w->to) continue;
    // Set before the tests below, so the terminals of wires left out of the path carry the bit as
    // well.
    set_term_route_bit(w->from, term_route_bits::kPartnerPath, true);
    set_term_route_bit(w->to, term_route_bits::kPartnerPath, true);
    if (term_pin_class(w->from) && w->from->real() == w->to) continue;
    if (term_pin_class(w->to) && w->to->real() == w->from) continue;
    if (wire_is_degenerate(w)) continue;
    link_up(&pair_marks.partner_path, w, false);
    // Follows the two open ends as wires are added: A-B, then B-C, then C-D leaves A and D. A wire
    // touching neither end changes nothing here, so the result depends on each wire adjoining
    // those before it.
    if (!end_a) {
      end_a = w->from, end_b = w->to;
    } else if (w->from == end_a || w->to == end_a) {
      end_a = w->otherEnd(end_a);
    } else if (w->from == end_b || w->to == end_b) {
      end_b = w->otherEnd(end_b);
    }
    for (const shape_typ* s = w->shape; s; s = s->next) grow_window(s);
  }
  // Only the query's list goes; partner_path has links of its own.
  free_links(first_set);
  if (pair_marks.partner_path) {
    if (out_from) *out_from = end_a;
    if (out_to) *out_to = end_b;
  }
}

void release_partner_path() {
  free_links(pair_marks.partner_path);
  pair_marks.partner_path = nullptr;
  if (pair_marks.restore_guide && pair_marks.restore_guide->to)
    set_term_route_bit(pair_marks.restore_guide->to, term_route_bits::kVisit, true);
  pair_marks.restore_guide = nullptr;
}

void set_pair_reach(term_typ* from, term_typ* to, wire_typ*, net_typ* net) {
  // The limit belongs to the end the pair has not visited, looked at from the to side first. A
  // null choice, like a failed search below, leaves the reach fields as they stand.
  term_typ* term = to && term_visited_by_pair(to) ? from : to;
  if (!term) return;
  bool found = false;
  for (link_typ* l = term->wireLinks(); l && !found; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    const term_typ* other = w ? w->otherEnd(term) : nullptr;
    found = other && !term_visited_by_pair(other) && term_pin_flag(other);
  }
  if (!found) return;
  if (term_order_role(term) >= 2 || net_junction_kind(net) == 2) pair_marks.via_wanted = true;
  int32_t x1 = 0, y1 = 0, len1 = 0, x2 = 0, y2 = 0, len2 = INT_MAX;
  if (!pair_exit_record(term, &x1, &y1, &len1, &x2, &y2, &len2)) {
    // Without a record the terminal itself is the centre, so the allowance is the whole Manhattan
    // distance permitted from it.
    pair_marks.ref1_x = term->x, pair_marks.ref1_y = term->y;
    pair_marks.reach1 = pair_allowance(term);
    return;
  }
  pair_marks.ref1_x = x1, pair_marks.ref1_y = y1;
  pair_marks.reach1 = static_cast<int32_t>(std::min<int64_t>(pair_manhattan(term->x, term->y, x1, y1) + len1, INT_MAX));
  if (len2 != INT_MAX) {
    pair_marks.ref2_x = x2, pair_marks.ref2_y = y2;
    pair_marks.reach2 = static_cast<int32_t>(std::min<int64_t>(pair_manhattan(term->x, term->y, x2, y2) + len2, INT_MAX));
  }
}

void trim_to_pair_reach(shape_typ* first_shape, shape_typ* shape) {
  (void)first_shape;
  // Slanted segments are left whole: moving an end by the same amount in x and y would change its
  // Manhattan distance by twice the excess.
  if (!shape || !pair_marked(shape) || !pair_marks.reachLimited() || shape->dir() > DIR_W) return;
  const int64_t m = reach_left(shape->xpt, shape->ypt);
  const int64_t o = reach_left(shape->xsize, shape->ysize);
  if (m >= 0 && o >= 0) return;
  const int64_t length = pair_manhattan(shape->xpt, shape->ypt, shape->xsize, shape->ysize);
  // Each negative value is the length to cut at that end. For a length of 100, -30 and -20 leave
  // 50, while -60 and -40 leave nothing, so the whole segment loses its mark.
  if (length + m + o <= 0) {
    unmark_shape(shape);
    return;
  }
  // Unit step from the start towards the end.
  const int dx = shape->xsize > shape->xpt ? 1 : shape->xsize < shape->xpt ? -1 : 0;
  const int dy = shape->ysize > shape->ypt ? 1 : shape->ysize < shape->ypt ? -1 : 0;
  // Clamping to 0 keeps an end that is within reach where it is; with -30 the start moves 30 units
  // towards the end.
  const int32_t start_x = static_cast<int32_t>(shape->xpt - dx * std::min<int64_t>(m, 0));
  const int32_t start_y = static_cast<int32_t>(shape->ypt - dy * std::min<int64_t>(m, 0));
  const int32_t end_x = static_cast<int32_t>(shape->xsize + dx * std::min<int64_t>(o, 0));
  const int32_t end_y = static_cast<int32_t>(shape->ysize + dy * std::min<int64_t>(o, 0));
  shape_typ* kept = shape;
  if (m < 0) {
    // The piece before the moved start is out of reach.
    const int32_t cut = static_cast<int32_t>(pair_manhattan(shape->xpt, shape->ypt, start_x, start_y));
    split_shape_at_length(shape, cut);
    unmark_shape(shape);
    // After the split the remainder follows in the chain, and the cut at the far end must apply to
    // it.
    kept = shape->next;
  }
  if (o < 0 && kept) {
    // Measured from the kept piece's own start, as the first split may have moved it: 100 long
    // with -30 and -20 is cut at 30, then at 50 of the remaining 70.
    const int32_t cut = static_cast<int32_t>(pair_manhattan(kept->xpt, kept->ypt, end_x, end_y));
    split_shape_at_length(kept, cut);
    if (kept->next) unmark_shape(kept->next);
  }
}
