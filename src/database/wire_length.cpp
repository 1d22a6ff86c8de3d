/*
 * Measures wiring in layers: segments give plain lengths, wire_length adds them up and in IC mode
 * takes off what lies in the end pads, and wire_weighted_length applies the rule factor. The
 * guide, run and net totals mostly add weighted lengths for wires with a shape and end-to-end
 * distances for those without. Member and counted bits on wires and terminals choose what some
 * totals take and keep shared items from being added twice. These bits outlast a call, so a total
 * that reads them depends on the marking done before it.
 */
#include "database/wire_length.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "database/cliques.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net_length.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "database/routing/net_wiring.h"
#include "database/rule_compiler_hooks.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// -- length factors ---------------------------------------------------------------------
// The rules floor weighs lengths; without it every factor is 1.

double rule_wire_length_factor(const wire_typ* wire) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  return hooks.wire_length_factor ? hooks.wire_length_factor(wire) : 1.0;
}
double rule_guide_length_factor(const guide_typ* guide) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  return hooks.guide_length_factor ? hooks.guide_length_factor(guide) : 1.0;
}
double rule_net_length_factor(const net_typ* net) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  return hooks.net_length_factor ? hooks.net_length_factor(net) : 1.0;
}

// -- marks ------------------------------------------------------------------------------

void set_wire_counted(wire_typ* w, bool on) {
  w->kind = on ? (w->kind | wire_flags::kLengthCounted) : (w->kind & ~wire_flags::kLengthCounted);
}
void set_wire_member(wire_typ* w, bool on) {
  w->kind = on ? (w->kind | wire_flags::kLengthMember) : (w->kind & ~wire_flags::kLengthMember);
}
void set_term_counted(term_typ* t, bool on) {
  if (t) t->kind_word = on ? (t->kind_word | term_kind::kCountedVia) : (t->kind_word & ~term_kind::kCountedVia);
}
void set_term_member(term_typ* t, bool on) {
  if (t) t->flags2 = on ? (t->flags2 | term_flags2::kLengthMember) : (t->flags2 & ~term_flags2::kLengthMember);
}
// Member and counted are set opposite to each other. True makes a wire ready to be taken by totals
// that want members not yet counted; false shuts it out on both tests. The end terminals follow,
// so true also lets their vias be counted afresh.
void set_wire_member_marks(wire_typ* w, bool value) {
  set_wire_member(w, value);
  set_wire_counted(w, !value);
  for (term_typ* t : {w->termFrom(), w->termTo()}) {
    set_term_member(t, value);
    set_term_counted(t, !value);
  }
}

// -- small measures ---------------------------------------------------------------------

bool length_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// Fractions are cut off: steps of 3 and 4 give 5, and steps of 1000 and 1000 give 1414. On an axis
// one of the two steps is zero, so the sum is the exact length without going through floating
// point.
int64_t plain_length(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  if (dx && dy) {
    if (dx == dy) return static_cast<int64_t>(static_cast<double>(dx) * std::sqrt(2.0));
    return static_cast<int64_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  }
  return dx + dy;
}

// A quarter arc runs along its curve, not its chord: a half circle of
// radius 1000 drawn as two quarters is 3141 long, not 2828.
int64_t segment_plain_length(const shape_typ* s) {
  if (!s || !s->isPath()) return 0;
  if (s->dir() >= DIR_ARC_UR && s->dir() <= DIR_ARC_UL) return static_cast<int64_t>(path_length(s));
  return plain_length(s->xpt, s->ypt, s->xsize, s->ysize);
}

// A zero or negative factor counts as no weighting, so it cannot wipe out a length or turn it
// negative.
double factor_or_one(double f) { return f > 0 ? f : 1.0; }

template <class F>
void for_path_wires(guide_typ* g, F f) {
  for (link_typ* l = get_path_list(g); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) f(w);
}

template <class F>
void for_group_guides(const guide_group_typ* group, F f) {
  if (!group) return;
  for (link_typ* l = group->guides; l; l = l->next)
    if (auto* g = static_cast<guide_typ*>(l->item)) f(g);
}

// The distance from the point to the side of the shape ahead of it in the
// direction (1 +y, 2 -y, 3 +x, 4 -x); diagonals take nothing.
int64_t distance_to_side(const shape_typ* pad, int32_t x, int32_t y, int dir) {
  // A point at y 200 in a pad reaching up to yhi 500 has 300 to go in DIR_N. The point is expected
  // inside the shape, as term_shape_at ensures; otherwise the distance could be negative.
  switch (dir) {
    case DIR_N: return static_cast<int64_t>(pad->yhi) - y;
    case DIR_S: return static_cast<int64_t>(y) - pad->ylo;
    case DIR_E: return static_cast<int64_t>(pad->xhi) - x;
    case DIR_W: return static_cast<int64_t>(x) - pad->xlo;
    default: return 0;
  }
}

// The shape of the terminal that holds the point on the layer.
const shape_typ* term_shape_at(const term_typ* t, int32_t x, int32_t y, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi && s->contains(x, y)) return s;
  return nullptr;
}

}  // namespace

bool wire_length_counted(const wire_typ* w) { return w && (w->kind & wire_flags::kLengthCounted); }
bool wire_length_member(const wire_typ* w) { return w && (w->kind & wire_flags::kLengthMember); }
bool term_via_counted(const term_typ* t) { return t && (t->kind_word & term_kind::kCountedVia); }
bool term_length_member(const term_typ* t) { return t && (t->flags2 & term_flags2::kLengthMember); }

// ---------------------------------------------------------------------------
// Segment and wire lengths

int64_t shape_run_length(const wire_typ* wire, const shape_typ* segment) {
  // A null wire asks for the unweighted length, which is how the pad-aware measures below get the
  // raw value before a factor is applied.
  const int64_t length = segment_plain_length(segment);
  if (!wire) return length;
  const double f = rule_wire_length_factor(wire);
  return f > 0 ? static_cast<int64_t>(static_cast<double>(length) * f) : length;
}

int64_t segment_length_outside_pads(const wire_typ* wire, const shape_typ* segment) {
  int64_t length = shape_run_length(nullptr, segment);
  if (!is_ic_mode() || !wire || !segment || !segment->isPath()) return length;
  // A wire whose layer is 0 takes the layer of the segment itself for the pad lookup.
  const int layer = wire->layer ? wire->layer : segment->zlo;
  const term_typ* from = wire->termFrom();
  // Only the first segment can lose length at the from end, and only the last at the to end. A
  // segment running east from x 0 to 1000 out of a pad with xhi 200 keeps 800.
  if (segment == wire->shape && from && from->node() == SMD)
    if (const shape_typ* pad = term_shape_at(from, segment->xpt, segment->ypt, layer))
      length -= distance_to_side(pad, segment->xpt, segment->ypt, segment->dir());
  const term_typ* to = wire->termTo();
  // At the far end the way out of the pad is against the travel, hence the reversed direction
  // measured from the segment's end point.
  if (segment == wire->lastShape() && to && to->node() == SMD)
    if (const shape_typ* pad = term_shape_at(to, segment->xsize, segment->ysize, layer))
      length -= distance_to_side(pad, segment->xsize, segment->ysize, dir_reverse(segment->dir()));
  // A lone segment is both first and last and pays at both ends: 100 long with 80 taken twice
  // gives -60, which becomes 0.
  return std::max<int64_t>(length, 0);
}

// Gives how much of the wire, from its from end on, lies in the pads of the terminals collected
// there. Segments wholly inside count in full, and the first one that comes out counts for its
// covered part and ends the walk. For an eastward segment from 0 to 1000 and a pad from -100 to
// 200, start moves to 200, 800 remains and 200 is returned.
int64_t pad_exit_length(const wire_typ* wire) {
  if (!wire || !wire->termFrom()) return 0;
  term_typ* first = wire->termFrom();
  if (first->node() == VIA || first->node() == XYZ) return 0;
  clique_set joined;
  collect_connected_terms(first, &joined);
  std::vector<const shape_typ*> pads;
  for (term_typ* t = joined.first(); t; t = joined.next())
    for (const shape_typ* s = t->shape; s; s = s->next) pads.push_back(s);
  int64_t sum = 0;
  for (const shape_typ* seg = wire->shape; seg; seg = seg->next) {
    const int64_t full = segment_plain_length(seg);
    const int dir = seg->isPath() ? seg->dir() : DIR_NONE;
    // The working copy runs along the travel axis from start to end.
    const bool vertical = dir == DIR_N || dir == DIR_S;
    // The sign lets one comparison serve both ways of travel, along growing and along falling
    // coordinates.
    const int sign = dir == DIR_N || dir == DIR_E ? 1 : -1;
    int64_t start = vertical ? seg->ypt : seg->xpt;
    const int64_t end = vertical ? seg->ysize : seg->xsize;
    const int64_t fixed = vertical ? seg->xpt : seg->ypt;
    bool inside = false;
    if (dir >= DIR_N && dir <= DIR_W) {
      for (const shape_typ* pad : pads) {
        // A pad matters only when it shares a layer with the segment, spans its line sideways and
        // overlaps the part still left between start and end.
        if (pad->zhi < seg->zlo || seg->zhi < pad->zlo) continue;
        const int64_t span_lo = vertical ? pad->xlo : pad->ylo, span_hi = vertical ? pad->xhi : pad->yhi;
        if (fixed < span_lo || fixed > span_hi) continue;
        const int64_t lo = vertical ? pad->ylo : pad->xlo, hi = vertical ? pad->yhi : pad->xhi;
        const int64_t copy_lo = std::min(start, end), copy_hi = std::max(start, end);
        if (!(copy_lo < hi && lo < copy_hi)) continue;
        const int64_t far = sign > 0 ? hi : lo;
        // True when the segment ends at or before the pad's far side. Going west to 300 in a pad
        // whose low side is 200, (300 - 200) * -1 is -100, so the segment stays inside and the
        // next one is examined.
        if ((end - far) * sign <= 0) {
          inside = true;
          break;
        }
        // The covered part is cut off, so the pads after this one are tested against the shortened
        // rest and overlapping pads are not deducted twice.
        start = far;
      }
    }
    if (inside) {
      sum += full;
      continue;
    }
    sum += full - std::llabs(end - start);
    // Later segments are not looked at once the wire has left the pads, even if it crosses one of
    // them again.
    break;
  }
  return sum;
}

// The wire cannot be const, because in IC mode it is turned round and back while being measured. A
// wire without a shape has length 0 here; wire_or_guide_length gives the distance between its ends
// instead.
int64_t wire_length(wire_typ* wire) {
  if (!wire || !wire->shape) return 0;
  int64_t sum = 0;
  if (!is_ic_mode()) {
    for (const shape_typ* s = wire->shape; s; s = s->next) sum += segment_length_outside_pads(wire, s);
    return sum;
  }
  for (const shape_typ* s = wire->shape; s; s = s->next) sum += shape_run_length(nullptr, s);
  const term_typ* from = wire->termFrom();
  if (from && from->node() != VIA && from->node() != XYZ) sum -= pad_exit_length(wire);
  // The second end measured on the turned wire, which is turned back after.
  wire->invert();
  // No node test is needed here, since pad_exit_length itself answers 0 when the wire now starts
  // at a via or an XYZ terminal.
  sum -= pad_exit_length(wire);
  wire->invert();
  // A wire lying wholly in pads at both ends loses its length twice: 500 - 500 - 500 is -500,
  // reported as 0.
  if (sum < 0) {
    if (trace_output_on) out_printf("## wire distance is < 0.\n");
    return 0;
  }
  return sum;
}

int64_t wire_or_guide_length(wire_typ* wire) {
  if (!wire) return 0;
  return wire->shape ? wire_length(wire) : guide_distance(wire->termFrom(), wire->termTo());
}

int64_t wire_weighted_length(wire_typ* wire) {
  if (!wire || !wire->shape) return 0;
  // The weighted length is cut, not rounded: 1001 with a factor of 1.5 is 1501.5 and gives 1501.
  return static_cast<int64_t>(static_cast<double>(wire_length(wire)) * factor_or_one(rule_wire_length_factor(wire)));
}

namespace {
bool placement_lengths_on = false;
}  // namespace

void set_placement_evaluated_lengths(bool on) { placement_lengths_on = on; }
bool placement_evaluated_lengths() { return placement_lengths_on; }

int64_t weighted_length_or_span(wire_typ* wire) {
  if (!wire) return 0;
  if (wire->shape) return wire_weighted_length(wire);
  return weighted_span(wire);
}

int64_t weighted_span(wire_typ* wire) {
  if (!wire) return 0;
  // The guide's factor comes before the net's; the net is asked only when the wire has no guide,
  // and the wire factor is not used for a span.
  const double f = wire->guide   ? rule_guide_length_factor(wire->guide)
                   : wire->net() ? rule_net_length_factor(wire->net())
                                 : 1.0;
  // Unlike wire_weighted_length this rounds to the nearest whole number: 1001 with a factor of 1.5
  // gives 1502.
  return static_cast<int64_t>(
      std::floor(static_cast<double>(guide_distance(wire->termFrom(), wire->termTo())) * factor_or_one(f) + 0.5));
}

bool excluded_from_length(const wire_typ* wire) {
  // Null counts as excluded, so callers can use the pointer freely once this answers false.
  return !wire || wire->state() == WIRE_DELETED || (wire->attributes & wire_attr::kFix) ||
         (wire->attributes & wire_attr::kConnectionLock);
}

// Adds to the caller's totals without clearing them, so they must start at a known value. Routed
// length is weighted, while the distance of an unrouted wire is not.
void add_wire_length(wire_typ* wire, int64_t* routed, int64_t* unrouted) {
  if (excluded_from_length(wire)) return;
  if (wire->shape)
    *routed += wire_weighted_length(wire);
  else
    *unrouted += manhattan_distance(wire->termFrom(), wire->termTo());
}

// Takes each unbroken row of segments with the kLengthen bit and gives its length beyond the
// Manhattan distance between its two ends. A detour of 200 up, 100 across and 200 down is 500
// long, spans 100 and so adds 400.
int64_t tuning_excess_length(const wire_typ* wire) {
  if (!wire) return 0;
  int64_t excess = 0;
  const shape_typ* s = wire->shape;
  while (s) {
    if (!s->polygonBit(shape_polygon::kLengthen)) {
      s = s->next;
      continue;
    }
    const int64_t x0 = s->xpt, y0 = s->ypt;
    int64_t sum = 0, x1 = s->xsize, y1 = s->ysize;
    for (; s && s->polygonBit(shape_polygon::kLengthen); s = s->next) {
      sum += segment_plain_length(s);
      x1 = s->xsize, y1 = s->ysize;
    }
    // The row ends where the next plain segment begins; the end of the last marked segment serves
    // only when the wire stops there.
    if (s) x1 = s->xpt, y1 = s->ypt;
    excess += sum - (std::llabs(x1 - x0) + std::llabs(y1 - y0));
  }
  return excess;
}

// Keeps the fractions and applies neither factor nor pad deduction, so it need not agree with
// wire_length.
double wire_shape_length(const wire_typ* wire) {
  double sum = 0.0;
  if (wire)
    for (const shape_typ* s = wire->shape; s; s = s->next)
      if (s->isPath()) sum += path_length(s);
  return sum;
}

// ---------------------------------------------------------------------------
// Guides and runs

double path_length_user_units(guide_typ* guide) {
  double sum = 0.0;
  for_path_wires(guide, [&](wire_typ* w) {
    // The length is capped before it is narrowed to 32 bits, as a larger value would not fit the
    // argument and could turn negative.
    if (!excluded_from_length(w)) sum += to_user_units(static_cast<int32_t>(std::min<int64_t>(wire_length(w), INT32_MAX)));
  });
  return sum;
}

// The counted mark stays on each via found, so a via where two wires meet counts once. It also
// stays out of later counts until somebody clears the mark.
int count_path_vias(guide_typ* guide, int64_t) {
  int count = 0;
  for_path_wires(guide, [&](wire_typ* w) {
    for (term_typ* t : {w->termFrom(), w->termTo()}) {
      if (!t || t->node() != VIA || term_via_counted(t)) continue;
      set_term_counted(t, true);
      ++count;
    }
  });
  return count;
}

// With clear false, vias charged by an earlier guide are left out. If one guide has 3 vias, the
// next has 2 and one is shared, a via length of 50 gives 150 and then 50. A via length of zero or
// less returns before any mark is touched.
int64_t guide_via_length(guide_typ* guide, bool clear) {
  const int32_t via_length = guide_rule_via_length(guide);
  if (via_length <= 0) return 0;
  if (clear)
    for_path_wires(guide, [](wire_typ* w) {
      set_term_counted(w->termFrom(), false);
      set_term_counted(w->termTo(), false);
    });
  return static_cast<int64_t>(via_length) * count_path_vias(guide, via_length);
}

int count_path_via_terms(guide_typ* guide) {
  if (!guide_net(guide)) return 0;
  auto clear = [](wire_typ* w) {
    set_term_counted(w->termFrom(), false);
    set_term_counted(w->termTo(), false);
  };
  for_path_wires(guide, clear);
  const int count = count_path_vias(guide, 0);
  // The marks are cleared again after the count, so a later count with clear false does not find
  // these vias used up. Marks set before the call are lost as well.
  for_path_wires(guide, clear);
  return count;
}

int64_t run_routed_length(wire_typ* run) {
  int64_t sum = 0;
  // The walk ends at the stale marker as it does at null, so the marker is not read as a wire of
  // the run.
  for (wire_typ* w = run; w && w != stale_run_marker(); w = w->run_link)
    if (w->shape) sum += wire_weighted_length(w);
  return sum;
}

namespace {
template <class F>
void for_run_wires(wire_typ* run, F f) {
  for (wire_typ* w = run; w && w != stale_run_marker(); w = w->run_link) f(w);
}
}  // namespace

int64_t run_via_length(wire_typ* run) {
  if (!run) return 0;
  const int32_t via_length = guide_rule_via_length(run->guide);
  if (via_length <= 0) return 0;
  // The distinct ends are kept in a local list, so this neither reads nor changes the counted
  // marks. Three wires in a row share their inner ends and give four entries.
  std::vector<const term_typ*> ends;
  for_run_wires(run, [&](wire_typ* w) {
    for (const term_typ* t : {w->termFrom(), w->termTo()})
      if (t && std::find(ends.begin(), ends.end(), t) == ends.end()) ends.push_back(t);
  });
  return static_cast<int64_t>(via_length) * static_cast<int64_t>(ends.size());
}

int64_t run_length_with_vias(wire_typ* run) {
  const int64_t length = run_routed_length(run);
  return run && run->guide ? length + run_via_length(run) : length;
}

int64_t run_total_span(wire_typ* run) {
  int64_t sum = 0;
  for_run_wires(run, [&](wire_typ* w) {
    if (!excluded_from_length(w)) sum += w->shape ? wire_weighted_length(w) : manhattan_distance(w->termFrom(), w->termTo());
  });
  return sum;
}

int64_t net_total_span(net_typ* net) {
  int64_t sum = 0;
  if (net)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (!excluded_from_length(w)) sum += w->shape ? wire_weighted_length(w) : manhattan_distance(w->termFrom(), w->termTo());
  return sum;
}

// a and b receive the routed and unrouted length of the connection, c and d those of its net; via
// lengths go into a and c. As a side effect the net's wires and terminals are left as members, and
// vias charged to its guides are left counted.
void connection_length_totals(wire_typ* wire, int64_t* a, int64_t* b, int64_t* c, int64_t* d) {
  *a = *b = *c = *d = 0;
  if (!wire) return;
  if (wire->guide && (wire->guide->flags & guide_flags::kComponentOrder)) {
    // Under a component order the connection may consist of several wires between the two
    // terminals, so all of them are added. The list belongs to this function and must be freed.
    link_typ* wires = wires_between_terms(wire->termFrom(), wire->termTo(), true);
    for (link_typ* l = wires; l; l = l->next) add_wire_length(static_cast<wire_typ*>(l->item), a, b);
    free_wire_list(wires);
  } else {
    add_wire_length(wire, a, b);
  }
  if (wire->guide) *a += guide_via_length(wire->guide, true);
  net_typ* net = wire->net();
  if (!net) return;
  set_net_member_marks(net, true);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (excluded_from_length(w)) continue;
    if (w->shape)
      *c += wire_weighted_length(w);
    else
      *d += manhattan_distance(w->termFrom(), w->termTo());
  }
  // The marks are cleared once for the whole net and each guide is then asked without clearing, so
  // a via shared by two guides is charged to the net once.
  for (term_typ* t = net->first_term; t; t = t->pterm) set_term_counted(t, false);
  for (guide_typ* g = net->first_guides; g; g = g->next) *c += guide_via_length(g, false);
}

int64_t guide_routed_length(guide_typ* guide, int selector) {
  if (skip_length_totals(guide)) return 0;
  int64_t sum = 0;
  for_path_wires(guide, [&](wire_typ* w) {
    // Selector 0 keeps the guide's own wires, 2 keeps the wires of other guides on its path, and
    // any other value, such as the 1 used for pairs, takes both. Wires without a shape add 0.
    if ((selector == 0 && w->guide != guide) || (selector == 2 && w->guide == guide)) return;
    sum += wire_weighted_length(w);
  });
  return sum;
}

int64_t guide_unrouted_span(guide_typ* guide) {
  if (skip_length_totals(guide)) return 0;
  int64_t sum = 0;
  for_path_wires(guide, [&](wire_typ* w) {
    // The distance between the ends is added for wires with a shape too, so this is the span of
    // the whole path rather than of its open part alone.
    if (!excluded_from_length(w)) sum += manhattan_distance(w->termFrom(), w->termTo());
  });
  return sum;
}

int64_t guide_total_length(guide_typ* guide, bool all) {
  int64_t sum = 0;
  if (!skip_length_totals(guide))
    for_path_wires(guide, [&](wire_typ* w) {
      if (excluded_from_length(w) || (!all && w->guide != guide)) return;
      if (w->shape)
        sum += wire_weighted_length(w);
      else if (!w->fixed())
        sum += manhattan_distance(w->termFrom(), w->termTo());
    });
  return sum + guide_via_length(guide, true);
}

// Takes only wires marked as members and not yet counted, and marks those it takes. Member marks
// must therefore be set first, and a second call without fresh marks finds no wires left. Wires of
// other guides, passed over when all is false, keep their marks for their own guide.
int64_t guide_length_detail(guide_typ* guide, bool all, int64_t* routed, int64_t* unrouted, int64_t* fixed_routed,
                            int64_t* fixed_unrouted, int64_t* via, int64_t* span, int64_t* tuning) {
  *routed = *unrouted = *fixed_routed = *fixed_unrouted = *via = *span = *tuning = 0;
  if (skip_length_totals(guide)) return 0;
  for_path_wires(guide, [&](wire_typ* w) {
    if (!all && w->guide != guide) return;
    if (!wire_length_member(w) || wire_length_counted(w)) return;
    // The mark is set before the exclusion test, so an excluded wire is also done with after one
    // visit.
    set_wire_counted(w, true);
    if (excluded_from_length(w)) return;
    const int64_t length = guide_length(guide);
    *span += length;
    if (w->shape) {
      if (w->fixed()) {
        *fixed_routed += wire_weighted_length(w);
      } else {
        *routed += wire_weighted_length(w);
        *tuning += tuning_excess_length(w);
      }
    } else if (w->fixed()) {
      *fixed_unrouted += length;
    } else {
      *unrouted += length;
    }
  });
  *via = guide_via_length(guide, false);
  // Tuning is left out of the sum because it is part of the length that routed already holds.
  return *routed + *unrouted + *fixed_routed + *fixed_unrouted + *via;
}

void net_member_totals(guide_typ* guide, int64_t* routed, int64_t* unrouted, int64_t* via) {
  *routed = *unrouted = *via = 0;
  if (skip_length_totals(guide)) return;
  net_typ* net = guide_net(guide);
  if (!net) return;
  set_net_member_marks(net, true);
  // The order matters: the whole net is marked first, then the guide's path is taken out again, so
  // the totals cover the net's wires off that path. The other way round, the net marking would
  // bring the path back in.
  set_guide_member_marks(guide, false);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (excluded_from_length(w) || w->state() == WIRE_HIDDEN || wire_length_counted(w) || !wire_length_member(w))
      continue;
    if (w->shape)
      *routed += wire_weighted_length(w);
    else
      *unrouted += manhattan_distance(w->termFrom(), w->termTo());
    if (w->guide && (w->guide->flags & guide_flags::kPathValid)) *via += guide_via_length(guide, false);
  }
}

// Reads the member and counted marks as the caller left them and changes none, where
// net_member_totals sets its own.
void net_member_totals_plain(net_typ* net, int64_t* routed, int64_t* unrouted, int64_t* via) {
  *routed = *unrouted = *via = 0;
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (excluded_from_length(w) || w->state() == WIRE_HIDDEN || wire_length_counted(w) || !wire_length_member(w))
      continue;
    if (w->shape)
      *routed += wire_weighted_length(w);
    else
      *unrouted += manhattan_distance(w->termFrom(), w->termTo());
    if (w->guide && (w->guide->flags & guide_flags::kPathValid))
      *via = std::max<int32_t>(guide_rule_via_length(w->guide), 0);
  }
}

int64_t net_length_detail(net_typ* net) {
  if (!net) return 0;
  set_net_member_marks(net, true);
  int64_t sum = 0;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    int64_t r, u, fr, fu, v, s, tuning;
    // The detour length is taken off again: a guide with 1000 routed, 400 of it tuning, adds 600
    // to the net. Marking the net once before the loop keeps a wire from being added for two
    // guides.
    sum += guide_length_detail(g, false, &r, &u, &fr, &fu, &v, &s, &tuning) - tuning;
  }
  return sum;
}

int64_t group_guide_length(const guide_group_typ* group) {
  int64_t sum = 0;
  for_group_guides(group, [&](guide_typ* g) { sum += guide_length(g); });
  return sum;
}

// ---------------------------------------------------------------------------
// Pair averages

namespace {
// The half is dropped, so 3 and 4 average to 3.
int64_t average(int64_t a, int64_t b) { return (a + b) >> 1; }
}  // namespace

int64_t pair_guide_routed_length(guide_typ* guide) {
  const int64_t own = guide_routed_length(guide, 1);
  guide_typ* other = paired_guide(guide);
  return other ? average(own, guide_routed_length(other, 1)) : own;
}

int64_t pair_guide_unrouted_span(guide_typ* guide) {
  const int64_t own = guide_unrouted_span(guide);
  guide_typ* other = paired_guide(guide);
  return other ? average(own, guide_unrouted_span(other)) : own;
}

int64_t pair_guide_total_length(guide_typ* guide, bool all) {
  const int64_t own = guide_total_length(guide, all);
  guide_typ* other = paired_guide(guide);
  return other ? average(own, guide_total_length(other, all)) : own;
}

void pair_net_member_totals(guide_typ* guide, int64_t* routed, int64_t* unrouted, int64_t* via) {
  net_member_totals(guide, routed, unrouted, via);
  guide_typ* other = paired_guide(guide);
  if (!other) return;
  int64_t r, u, v;
  // This call marks the other guide's net anew, so it does not suffer from the counted marks the
  // first call left.
  net_member_totals(other, &r, &u, &v);
  *routed = average(*routed, r), *unrouted = average(*unrouted, u), *via = average(*via, v);
}

int64_t pair_guide_length_detail(guide_typ* guide, bool all, int64_t* routed, int64_t* unrouted,
                                 int64_t* fixed_routed, int64_t* fixed_unrouted, int64_t* via, int64_t* span,
                                 int64_t* tuning) {
  const int64_t own = guide_length_detail(guide, all, routed, unrouted, fixed_routed, fixed_unrouted, via, span, tuning);
  guide_typ* other = paired_guide(guide);
  if (!other) return own;
  int64_t o[7];
  // No marks are reset between the two calls. With all true, a wire on both paths is taken for the
  // first guide and is already counted for the second.
  const int64_t theirs = guide_length_detail(other, all, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6]);
  int64_t* mine[7] = {routed, unrouted, fixed_routed, fixed_unrouted, via, span, tuning};
  // The order of o must match that of mine. Each part is halved by itself, so the parts may fall
  // short of the returned total: routed and unrouted of 101 each against 100 each give 100 and
  // 100, but a total of 201.
  for (int i = 0; i < 7; ++i) *mine[i] = average(*mine[i], o[i]);
  return average(own, theirs);
}

// Fixed lengths are folded into routed and unrouted. The member marks must be set beforehand, and
// a guide whose wires an earlier entry already counted adds no wire length again.
void sum_guide_details(const link_typ* guides, int64_t* total, int64_t* routed, int64_t* unrouted, int64_t* via) {
  *total = *routed = *unrouted = *via = 0;
  for (const link_typ* l = guides; l; l = l->next) {
    auto* g = static_cast<guide_typ*>(l->item);
    if (!g) continue;
    int64_t r, u, fr, fu, v, s, tuning;
    *total += pair_guide_length_detail(g, false, &r, &u, &fr, &fu, &v, &s, &tuning);
    *routed += r + fr;
    *unrouted += u + fu;
    *via += v;
  }
}

void draw_guide_path(guide_typ* guide) {
  if (!trace_output_on || !guide || !(guide->flags & guide_flags::kPathValid)) return;
  if (guide->from) draw_chain(guide->from->shape);
  if (guide->to) draw_chain(guide->to->shape);
  for (link_typ* l = guide->path; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    draw_chain(w->shape);
    if (w->guide == guide && w->termFrom() && w->termTo())
      draw_line(w->termFrom()->x, w->termFrom()->y, w->termTo()->x, w->termTo()->y, 0);
  }
}

void refresh_links_and_check_via(term_typ* t, bool refresh) {
  if (!t) return;
  if (refresh) t->rebuildLinks();
  if (t->node() == VIA || t->node() == XYZ) check_via_usage(t, 0, 0);
}

// ---------------------------------------------------------------------------
// Length marks

void set_guide_counted_marks(guide_typ* guide, bool value) {
  for_path_wires(guide, [&](wire_typ* w) {
    set_wire_counted(w, value);
    set_term_counted(w->termFrom(), value);
    set_term_counted(w->termTo(), value);
  });
}

void set_guide_member_marks(guide_typ* guide, bool value) {
  for_path_wires(guide, [&](wire_typ* w) { set_wire_member_marks(w, value); });
}

void set_net_counted_marks(net_typ* net, bool value) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) set_wire_counted(w, value);
  for (term_typ* t = net->first_term; t; t = t->pterm) set_term_counted(t, value);
}

void set_net_member_marks(net_typ* net, bool value) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) set_wire_member_marks(w, value);
  // The wire loop reaches only terminals at wire ends; this one also covers those without a wire.
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    set_term_member(t, value);
    set_term_counted(t, !value);
  }
}

void set_list_member_marks(const link_typ* wires, bool value) {
  for (const link_typ* l = wires; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) set_wire_member_marks(w, value);
}

// Finds wires that stand more than once in the path. The first visit sets the counted mark and a
// second one, finding it, takes the member mark away: for a path A, B, A only B remains a member,
// provided both were members before.
void mark_guide_path_once(guide_typ* guide) {
  set_guide_counted_marks(guide, false);
  for_path_wires(guide, [](wire_typ* w) {
    if (wire_length_counted(w))
      set_wire_member(w, false);
    else
      set_wire_counted(w, true);
  });
}

bool term_member_ok(term_typ* t) {
  if (!t) return true;
  // Links that name guides rather than wires are rebuilt first.
  if (t->linkStorage() != 0 || t->linksStale()) t->rebuildLinks();
  // When the links still do not name wires after the rebuild, there is nothing to compare and the
  // terminal passes.
  if (t->linkStorage() != 0) return true;
  std::vector<int> layers;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!length_live(w) || !wire_length_member(w)) continue;
    // Two live member wires on the same layer make the terminal fail. Members on layers 1 and 3
    // pass, two on layer 1 do not.
    if (std::find(layers.begin(), layers.end(), w->layer) != layers.end()) return false;
    layers.push_back(w->layer);
  }
  return true;
}

void clear_unshared_member_terms(guide_typ* guide) {
  for_path_wires(guide, [](wire_typ* w) {
    if (!wire_length_member(w)) return;
    for (term_typ* t : {w->termFrom(), w->termTo()})
      if (t && term_length_member(t) && !term_member_ok(t)) set_term_member(t, false);
  });
}

void group_set_member_marks(const guide_group_typ* group, bool value) {
  for_group_guides(group, [&](guide_typ* g) { set_guide_member_marks(g, value); });
}
void group_set_counted_marks(const guide_group_typ* group, bool value) {
  for_group_guides(group, [&](guide_typ* g) { set_guide_counted_marks(g, value); });
}
void group_mark_path_once(const guide_group_typ* group) {
  // Each guide clears the counted marks on its own path first, so a wire used once by each of two
  // guides remains a member; only repeats within one path lose the mark.
  for_group_guides(group, [](guide_typ* g) { mark_guide_path_once(g); });
}
void group_clear_unshared_member_terms(const guide_group_typ* group) {
  for_group_guides(group, [](guide_typ* g) { clear_unshared_member_terms(g); });
}

int count_member_wires(const net_typ* net) {
  int count = 0;
  if (net)
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (length_live(w) && wire_length_member(w)) ++count;
  return count;
}

// Sets no mark, so a wire standing twice in the path is counted twice.
int count_uncounted_members(guide_typ* guide) {
  int count = 0;
  for_path_wires(guide, [&](wire_typ* w) {
    if (wire_length_member(w) && !wire_length_counted(w)) ++count;
  });
  return count;
}

int group_count_uncounted_members(const guide_group_typ* group) {
  int count = 0;
  // For the same reason a wire on the paths of two guides counts once for each.
  for_group_guides(group, [&](guide_typ* g) { count += count_uncounted_members(g); });
  return count;
}
