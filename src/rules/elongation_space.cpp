// Free space beside a wire segment for a pattern: a probe (the keystone)
// is grown from the segment's centre line to one side, and every obstacle in
// its way, bloated by the clearance a wire of the segment's width needs
// from it, splits off the parts beside it and cuts the probe short at its
// near side.  The probes are boxes for the centre line of the pattern.
#include <algorithm>
#include <cstdlib>

#include "database/design.h"
#include "database/layers.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/routing/wire_grid.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "rules/elongation.h"
#include "undo/undo_commands.h"

namespace {

bool overlaps(const elong_box& a, const elong_box& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

bool vertical_growth(int direction) { return direction == 1 || direction == 2; }

// The probe's extent along its growth and across it.
int32_t along(const elong_box& b, int direction) { return vertical_growth(direction) ? b.height() : b.width(); }
int32_t across(const elong_box& b, int direction) { return vertical_growth(direction) ? b.width() : b.height(); }

// The distance of the clash from the probes' base, for the near-first order.
int64_t base_distance(const elong_box& clash, const elong_box& key, int direction) {
  switch (direction) {
    case 1: return static_cast<int64_t>(clash.ylo) - key.ylo;
    case 2: return static_cast<int64_t>(key.yhi) - clash.yhi;
    case 3: return static_cast<int64_t>(clash.xlo) - key.xlo;
    default: return static_cast<int64_t>(key.xhi) - clash.xhi;
  }
}

bool obstacle_kind(const shape_typ* s) {
  switch (s->objKind()) {
    case OBJ_WIRE:
    case OBJ_TERM:
    case OBJ_KEEPOUT:
    case OBJ_BEND_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_TERM_OWNED:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT_2:
      return true;
    default:
      return false;
  }
}

// Fractures the probes against one clash box: the parts beside it become
// probes of their own, the overlapped part is cut short of it.
void fracture(std::vector<elong_box>* probes, const elong_box& clash, int direction, int32_t min_size) {
  std::vector<elong_box> out;
  for (const elong_box& p : *probes) {
    if (!overlaps(p, clash)) {
      out.push_back(p);
      continue;
    }
    elong_box low = p, high = p, mid = p;
    if (vertical_growth(direction)) {
      low.xhi = clash.xlo - 1, high.xlo = clash.xhi + 1;
      mid.xlo = std::max(p.xlo, clash.xlo), mid.xhi = std::min(p.xhi, clash.xhi);
      if (direction == 1) mid.yhi = clash.ylo - 1;
      else mid.ylo = clash.yhi + 1;
    } else {
      low.yhi = clash.ylo - 1, high.ylo = clash.yhi + 1;
      mid.ylo = std::max(p.ylo, clash.ylo), mid.yhi = std::min(p.yhi, clash.yhi);
      if (direction == 3) mid.xhi = clash.xlo - 1;
      else mid.xlo = clash.xhi + 1;
    }
    for (const elong_box& b : {low, mid, high})
      if (along(b, direction) > 0 && across(b, direction) >= min_size) out.push_back(b);
  }
  *probes = std::move(out);
}

// Snaps a probe onto the wire grid: the base moves off the segment onto the
// next grid line inside the probe, the edges along the segment move inward
// to grid lines; the far edge stays.  false when nothing is left.
bool snap_probe(elong_box* b, int direction, int layer, int32_t width) {
  switch (direction) {
    case 1: b->ylo = snap_y_to_wire_grid(b->ylo, layer, width, snap_mode::kUp); break;
    case 2: b->yhi = snap_y_to_wire_grid(b->yhi, layer, width, snap_mode::kDown); break;
    case 3: b->xlo = snap_x_to_wire_grid(b->xlo, layer, width, snap_mode::kUp); break;
    default: b->xhi = snap_x_to_wire_grid(b->xhi, layer, width, snap_mode::kDown); break;
  }
  if (vertical_growth(direction)) {
    b->xlo = snap_x_to_wire_grid(b->xlo, layer, width, snap_mode::kUp);
    b->xhi = snap_x_to_wire_grid(b->xhi, layer, width, snap_mode::kDown);
  } else {
    b->ylo = snap_y_to_wire_grid(b->ylo, layer, width, snap_mode::kUp);
    b->yhi = snap_y_to_wire_grid(b->yhi, layer, width, snap_mode::kDown);
  }
  return b->xhi > b->xlo && b->yhi > b->ylo;
}

std::vector<elong_box> probes_from_base(shape_typ* source, const elong_box& base, int direction, int32_t depth,
                                        bool same_net_free, int32_t min_size,
                                        const shape_typ* passable_a = nullptr, const shape_typ* passable_b = nullptr) {
  const int layer = source->zlo;
  wire_typ* wire = source->objKind() == OBJ_WIRE ? source->wire() : nullptr;
  const net_typ* net = wire ? wire->net() : nullptr;
  const int32_t half = (source->diameter + 1) / 2;
  elong_box key = base;
  switch (direction) {
    case 1: key.yhi += depth; break;
    case 2: key.ylo -= depth; break;
    case 3: key.xhi += depth; break;
    default: key.xlo -= depth; break;
  }
  const design_box sb = signal_boundary_box();
  if (sb.xhi > sb.xlo && sb.yhi > sb.ylo) {
    key.xlo = std::max(key.xlo, sb.xlo + half), key.ylo = std::max(key.ylo, sb.ylo + half);
    key.xhi = std::min(key.xhi, sb.xhi - half), key.yhi = std::min(key.yhi, sb.yhi - half);
  }
  if (key.xhi < key.xlo || key.yhi < key.ylo) return {};
  const layer_route_fields& lr = layer_route(layer);
  const int32_t margin = 4 * std::max<int32_t>(lr.pitch, lr.clearance + source->diameter) + source->diameter;
  struct clash_box {
    elong_box box;
    int64_t distance;
  };
  std::vector<clash_box> clashes;
  ZoneSearch* z = zone_search_box(key.xlo - margin, key.ylo - margin, key.xhi + margin, key.yhi + margin, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z)) {
    if (s == source || s == passable_a || s == passable_b || s->zlo > layer || s->zhi < layer || !obstacle_kind(s)) continue;
    if (s->objKind() == OBJ_TERM && s->isFixedTermShape()) continue;
    if (same_net_free && net && s->canHaveNet() && s->getNet() == net) continue;
    int32_t c = elongation_hook_table().clearance ? elongation_hook_table().clearance(source, s, layer) : 0;
    if (c <= 0) c = lr.clearance;
    const int32_t bloat = c + half + 1;
    elong_box clash{s->xlo - bloat, s->ylo - bloat, s->xhi + bloat, s->yhi + bloat};
    if (!overlaps(clash, key)) continue;
    clashes.push_back({clash, base_distance(clash, key, direction)});
  }
  z->release();
  std::stable_sort(clashes.begin(), clashes.end(),
                   [](const clash_box& a, const clash_box& b) { return a.distance < b.distance; });
  std::vector<elong_box> probes{key};
  for (const clash_box& c : clashes) {
    if (probes.empty()) break;
    fracture(&probes, c.box, direction, min_size);
  }
  // Only probes that stand on the base line can take a pattern.
  std::vector<elong_box> out;
  for (const elong_box& p : probes) {
    const bool on_base = direction == 1 ? p.ylo == base.ylo
                         : direction == 2 ? p.yhi == base.yhi
                         : direction == 3 ? p.xlo == base.xlo
                                          : p.xhi == base.xhi;
    if (on_base && along(p, direction) > 0) out.push_back(p);
  }
  return out;
}

// The segment's centre line as a box (zero thick across the segment).
elong_box centre_line(const shape_typ* s) {
  return {std::min(s->xpt, s->xsize), std::min(s->ypt, s->ysize), std::max(s->xpt, s->xsize),
          std::max(s->ypt, s->ysize)};
}

}  // namespace

void refresh_wire_rule(wire_typ* wire) {
  if (wire) set_rules_for_wire(wire);
}

fast_length_guard::fast_length_guard() {
  const elongation_hooks& h = elongation_hook_table();
  if (h.fast_length_check && h.fast_length_check_active && h.fast_length_check_active()) checkpoint_ = create_checkpoint();
}

fast_length_guard::~fast_length_guard() {
  if (checkpoint_) release_checkpoint(checkpoint_);
}

bool fast_length_guard::keep(wire_typ* a, wire_typ* b) {
  if (!checkpoint_) return true;
  auto* check = elongation_hook_table().fast_length_check;
  const bool broken = (a && a->shape && check(a) != 0) || (b && b->shape && check(b) != 0);
  if (broken) restore_checkpoint(checkpoint_);
  else release_checkpoint(checkpoint_);
  checkpoint_ = nullptr;
  return !broken;
}

void tidy_wire(wire_typ* wire) {
  if (!wire || !wire->shape) return;
  const elongation_hooks& h = elongation_hook_table();
  if (h.check_wire_corners) h.check_wire_corners(wire);
  if (h.merge_zoned_chain) h.merge_zoned_chain(wire->shape);
}

std::vector<elong_box> keystone_probes(shape_typ* segment, int direction, int32_t depth, bool same_net_free,
                                       int32_t min_size) {
  if (!segment || segment->objKind() != OBJ_WIRE || !segment->isPath()) return {};
  return probes_from_base(segment, centre_line(segment), direction, depth, same_net_free, min_size);
}

double score_probe(const elong_box& probe, int kind, int dir, bool* stop, int32_t needed) {
  const pattern_parameters& p = elongation_parameters();
  *stop = false;
  const bool horizontal = dir == DIR_E || dir == DIR_W;
  const double run = horizontal ? probe.width() : probe.height();
  const double amp = horizontal ? probe.height() : probe.width();
  if (run <= 0 || amp <= 0) return 0;
  const double P = p.pattern_pitch, S = p.base_spacing;
  if (kind == 1) {
    if (amp < P) return 0;
    if (amp < 2 * P) return run / 2;
    if (needed <= 2 * run) *stop = true;
    return 2 * run;
  }
  if (S <= 0 || (run < S && amp < S)) return 0;
  int64_t n = static_cast<int64_t>((run + S - 1) / S);
  if (n % 2 != 0) ++n;
  double score = amp * static_cast<double>(n);
  if (amp <= 2 * P) score /= 8;
  const double minimum = elong_set(p.accordion_min) ? p.accordion_min : 0;
  if (needed <= score && amp >= minimum) *stop = true;
  return score;
}

namespace {

// Whether a neighbouring segment reaches past the segment into the side
// the probes grow to.
bool reaches_into_side(const shape_typ* neighbour, const shape_typ* segment, int direction) {
  if (!neighbour || !neighbour->isPath()) return false;
  switch (direction) {
    case 1: return neighbour->yhi > segment->yhi;
    case 2: return neighbour->ylo < segment->ylo;
    case 3: return neighbour->xhi > segment->xhi;
    default: return neighbour->xlo < segment->xlo;
  }
}

// The low or high edge, along the segment's axis, of the terminal's copper
// on the layer that holds the point; false when none holds it.
bool terminal_edge_on_layer(const term_typ* t, int layer, int32_t x, int32_t y, bool horizontal, bool high,
                            int32_t* edge) {
  if (!t) return false;
  bool any = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer || x < s->xlo || x > s->xhi || y < s->ylo || y > s->yhi) continue;
    const int32_t v = horizontal ? (high ? s->xhi : s->xlo) : (high ? s->yhi : s->ylo);
    if (!any || (high ? v > *edge : v < *edge)) *edge = v;
    any = true;
  }
  return any;
}

// The start box's end of the segment at one of its ends: a pitch short of
// a neighbour that turns into the side (which no longer counts as an
// obstacle), the segment's end where the neighbour turns away (its own
// clearance cuts the probes), a pitch short of the terminal's copper at a
// wire end.
int32_t start_box_end(const shape_typ* segment, const shape_typ* neighbour, const term_typ* terminal, int direction,
                      bool low_end, int32_t end, int32_t pitch) {
  const bool horizontal = direction == 1 || direction == 2;
  const int32_t inward = low_end ? pitch : -pitch;
  if (neighbour) return reaches_into_side(neighbour, segment, direction) ? end + inward : end;
  // The end's point: the segment's centre line at that end.
  const int32_t cross = horizontal ? segment->ypt : segment->xpt;
  const int32_t x = horizontal ? end : cross, y = horizontal ? cross : end;
  int32_t edge = end;
  if (terminal && terminal_edge_on_layer(terminal, segment->zlo, x, y, horizontal, low_end, &edge))
    return low_end ? std::max(end, edge) + pitch : std::min(end, edge) - pitch;
  return end + inward;
}

}  // namespace

void find_pattern_space(int kind, shape_typ* segment, const pattern_space_ends& ends, int32_t needed, bool* has1,
                        elong_box* box1, bool* has2, elong_box* box2) {
  *has1 = *has2 = false;
  const pattern_parameters& p = elongation_parameters();
  const int dir = segment->dir();
  const bool horizontal = dir == DIR_E || dir == DIR_W;
  // The neighbour and terminal at the low and at the high end along the
  // axis (the segment's first point is its low end running N or E).
  const bool forward = dir == DIR_N || dir == DIR_E;
  const shape_typ* low_neighbour = forward ? ends.previous : ends.next;
  const shape_typ* high_neighbour = forward ? ends.next : ends.previous;
  const term_typ* low_term = forward ? ends.from : ends.to;
  const term_typ* high_term = forward ? ends.to : ends.from;
  const int sides[2] = {horizontal ? 1 : 3, horizontal ? 2 : 4};
  bool* found[2] = {has1, has2};
  elong_box* outs[2] = {box1, box2};
  for (int i = 0; i < 2; ++i) {
    const int side = sides[i];
    elong_box base = centre_line(segment);
    int32_t& lo = horizontal ? base.xlo : base.ylo;
    int32_t& hi = horizontal ? base.xhi : base.yhi;
    lo = start_box_end(segment, low_neighbour, low_term, side, true, lo, p.pattern_pitch);
    hi = start_box_end(segment, high_neighbour, high_term, side, false, hi, p.pattern_pitch);
    if (hi <= lo) continue;
    const shape_typ* pass_a = reaches_into_side(ends.previous, segment, side) ? ends.previous : nullptr;
    const shape_typ* pass_b = reaches_into_side(ends.next, segment, side) ? ends.next : nullptr;
    double best = 0;
    bool stop = false;
    for (elong_box b : probes_from_base(segment, base, side, std::max(needed, p.pattern_pitch), false,
                                        p.pattern_pitch, pass_a, pass_b)) {
      if (!snap_probe(&b, side, segment->zlo, segment->diameter)) continue;
      bool s = false;
      const double score = score_probe(b, kind, dir, &s, needed);
      if (score <= 0) continue;
      if (s || score > best) {
        best = score;
        *outs[i] = b;
        *found[i] = true;
      }
      if (s) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
}
