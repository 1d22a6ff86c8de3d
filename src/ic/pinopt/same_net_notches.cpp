#include "ic/pinopt/same_net_notches.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/ic/notch_rules.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/check_kinds.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

// A fill rectangle can itself leave a notch with a neighbour, which a second
// fill closes; a chain of fills that long means the geometry keeps making
// new gaps, and the rest is left for the check to report.
constexpr int kNotchMaxFillDepth = 8;
// Each kind of irregular notch is told at most this often with debugging on.
constexpr int kNotchMaxDebugLines = 10;

struct notch_gap_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int orientation = 0;  // 1 gap in y (the shapes overlap in x), 2 gap in x
};

struct notch_scan_state {
  int fill_mode = 0;
  int depth = 0;
  notch_scan_counts counts;
  int odd_shape_lines[3] = {0, 0, 0};
  int multiple_cover_lines = 0;
};
notch_scan_state notch_run;

bool notch_candidate(const shape_typ* s) {
  return s && (s->objKind() == OBJ_WIRE || s->objKind() == OBJ_TERM) && !s->isDeleted();
}

net_typ* notch_net_of(const shape_typ* s) { return s->canHaveNet() ? s->getNet() : nullptr; }

bool notch_owner_fixed(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE) return s->wire() && s->wire()->fixed();
  return s->term() && s->term()->fixed();
}

bool notch_box_meets(const shape_typ* s, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return s->xlo <= xhi && xlo <= s->xhi && s->ylo <= yhi && ylo <= s->yhi;
}

// Covering takes copper inside the gap: a shape that only abuts it (the
// fill of the next gap along) leaves it open.
bool notch_box_overlaps(const shape_typ* s, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return s->xlo < xhi && xlo < s->xhi && s->ylo < yhi && ylo < s->yhi;
}

// The gap between a and b: across x when their y ranges overlap by more than
// nothing, across y when their x ranges do; diagonal neighbours have none.
bool make_notch_gap(const shape_typ* a, const shape_typ* b, notch_gap_box* box) {
  if (a->ylo < b->yhi && b->ylo < a->yhi) {
    const shape_typ* left = a->xhi <= b->xlo ? a : b;
    const shape_typ* right = left == a ? b : a;
    if (left->xhi >= right->xlo) return false;
    *box = {left->xhi, std::max(a->ylo, b->ylo), right->xlo, std::min(a->yhi, b->yhi), 2};
    return true;
  }
  if (a->xlo < b->xhi && b->xlo < a->xhi) {
    const shape_typ* low = a->yhi <= b->ylo ? a : b;
    const shape_typ* high = low == a ? b : a;
    if (low->yhi >= high->ylo) return false;
    *box = {std::max(a->xlo, b->xlo), low->yhi, std::min(a->xhi, b->xhi), high->ylo, 1};
    return true;
  }
  return false;
}

bool notch_shape_holds(const shape_typ* outer, const shape_typ* inner) {
  if (outer->zlo > inner->zlo || outer->zhi < inner->zhi) return false;
  const bool encloses = outer->xlo <= inner->xlo && outer->ylo <= inner->ylo && outer->xhi >= inner->xhi &&
                        outer->yhi >= inner->yhi;
  const bool larger = outer->xlo < inner->xlo || outer->ylo < inner->ylo || outer->xhi > inner->xhi ||
                      outer->yhi > inner->yhi;
  return encloses && larger;
}

bool notch_on_layer_of(shape_typ* a, shape_typ* b, int layer, int32_t spacing, std::vector<shape_typ*>* neighbours);

bool orthogonal_path(const shape_typ* s) { return s->shapeKind() == PATH && s->dir() >= 1 && s->dir() <= 4; }

// The end of a wire that points across the gap at the other shape grows by
// the gap, so the wire itself closes it; an end whose longer copper
// conflicts keeps its length and the gap is left to the other fixes.
bool extend_wire_end_across(shape_typ* s, const shape_typ* target, const notch_gap_box& box) {
  if (!is_ic_mode() || s->objKind() != OBJ_WIRE || !s->wire() || !orthogonal_path(s)) return false;
  if (target->objKind() == OBJ_WIRE ? !orthogonal_path(target) : target->objKind() != OBJ_TERM) return false;
  wire_typ* w = s->wire();
  const bool first = w->shape == s, last = w->lastShape() == s;
  if (!first && !last) return false;
  const bool horizontal = s->dir() == 3 || s->dir() == 4;
  if (horizontal != (box.orientation == 2)) return false;
  // The side of s the gap lies on, and the point of s at that side.
  const bool gap_above = horizontal ? box.xlo >= s->xhi : box.ylo >= s->yhi;
  if (horizontal ? !(gap_above || box.xhi <= s->xlo) : !(gap_above || box.yhi <= s->ylo)) return false;
  // dir 1 (+y) and 3 (+x) end at their high side.
  const bool second_point_high = s->dir() == 1 || s->dir() == 3;
  const bool trail = second_point_high == gap_above;
  if (trail ? !last : !first) return false;
  const int32_t gap = horizontal ? (gap_above ? target->xlo - s->xhi : s->xlo - target->xhi)
                                 : (gap_above ? target->ylo - s->yhi : s->ylo - target->yhi);
  if (gap <= 0) return false;
  int32_t lead = 0, trail_length = 0;
  s->extensionLengths(lead, trail_length);
  const int32_t before = trail ? s->endExtension() : s->startExtension();
  if (trail) s->setEndExtension(trail_length + gap, true);
  else s->setStartExtension(lead + gap, true);
  // Measured with same-net checking off: the other notches of the net
  // would otherwise count against the end that closes this one.
  const uint32_t checks = check_types.route;
  check_types.route &= ~check_bit::kSameNet;
  const bool conflicts = shape_has_conflict(s, 0);
  check_types.route = checks;
  if (!conflicts) return true;
  if (trail) s->setEndExtension(before, true);
  else s->setStartExtension(before, true);
  return false;
}

// The rectangle that closes the notch, held by the net's fill pin (made on
// the first fill of the net at the notch's centre); then the neighbours that
// come within the spacing of the new rectangle without touching it are
// tested with it and filled in turn.
void fill_notch_gap(net_typ* net, const notch_gap_box& box, int layer, int32_t spacing,
                    const std::vector<shape_typ*>& neighbours) {
  const int32_t cx = box.xlo + (box.xhi - box.xlo) / 2, cy = box.ylo + (box.yhi - box.ylo) / 2;
  if (!net->fill_pin) {
    term_typ* pin = irtu_CreateFillPin(net, 0);
    if (!pin) return;
    pin->x = cx, pin->y = cy;
  }
  shape_typ* r = irtu_create_shape_copy_2(box.xlo, box.ylo, box.xhi, box.yhi, cx, cy, box.xhi - box.xlo,
                                          box.yhi - box.ylo, layer, layer, false, 0);
  irtu_InsertShpAsFirstOfTerm(net->fill_pin, r);
  irtu_ZoneAddShape(r);
  ++notch_run.counts.filled;
  if (notch_run.depth >= kNotchMaxFillDepth) return;
  ++notch_run.depth;
  for (shape_typ* n : neighbours) {
    if (n == r || n->isDeleted() || shapes_touch(n, r, false) || !notch_gap(n, r, spacing)) continue;
    std::vector<shape_typ*> more;
    if (notch_on_layer_of(n, r, layer, spacing, &more)) ++notch_run.counts.notches;
  }
  --notch_run.depth;
}

// The notch between a and b on the layer, or none: a shape of the net that
// holds a or b whole, or one that covers the whole gap, closes it; shapes
// reaching over an end of the gap narrow it.  In a removal the rest is
// filled (fill mode 2).
bool notch_on_layer_of(shape_typ* a, shape_typ* b, int layer, int32_t spacing, std::vector<shape_typ*>* neighbours) {
  notch_gap_box box;
  if (!make_notch_gap(a, b, &box)) return false;
  net_typ* net = notch_net_of(a);
  const int32_t sxlo = box.xlo - spacing, sylo = box.ylo - spacing, sxhi = box.xhi + spacing, syhi = box.yhi + spacing;
  std::vector<shape_typ*> covering;
  bool closed = false;
  for (shape_typ* around : {a, b}) {
    ZoneSearch* z = zone_search_around_box(around, spacing, layer, 0, 0);
    while (shape_typ* s = zone_search_next(z)) {
      if (s == a || s == b || !notch_candidate(s) || notch_net_of(s) != net) continue;
      if (s->zlo > layer || s->zhi < layer) continue;
      if (notch_shape_holds(s, a) || notch_shape_holds(s, b)) {
        closed = true;
        break;
      }
      if (notch_run.depth == 0 && notch_box_meets(s, sxlo, sylo, sxhi, syhi) &&
          std::find(neighbours->begin(), neighbours->end(), s) == neighbours->end())
        neighbours->push_back(s);
      if (notch_box_overlaps(s, box.xlo, box.ylo, box.xhi, box.yhi) &&
          std::find(covering.begin(), covering.end(), s) == covering.end())
        covering.push_back(s);
    }
    z->release();
    if (closed) return false;
  }
  notch_gap_box work = box;
  int partial = 0;
  for (const shape_typ* s : covering) {
    if (!notch_box_overlaps(s, work.xlo, work.ylo, work.xhi, work.yhi)) continue;
    if (s->xlo <= box.xlo && s->ylo <= box.ylo && s->xhi >= box.xhi && s->yhi >= box.yhi) return false;
    ++partial;
    if (s->shapeKind() != RECTANGLE && s->shapeKind() != PATH) continue;
    const bool y_from_shapes = (work.ylo == a->ylo || work.ylo == b->ylo) && (work.yhi == a->yhi || work.yhi == b->yhi);
    const bool x_from_shapes = (work.xlo == a->xlo || work.xlo == b->xlo) && (work.xhi == a->xhi || work.xhi == b->xhi);
    if (y_from_shapes) {
      if (s->ylo <= work.ylo && s->yhi >= work.yhi) {
        if (s->xlo >= work.xlo && s->xhi <= work.xhi) return false;
      } else if (s->xlo < work.xhi && s->xhi >= work.xhi) {
        work.xhi = s->xlo;
      } else if (s->xhi > work.xlo && s->xlo <= work.xlo) {
        work.xlo = s->xhi;
      } else if (trace_output_on && notch_run.odd_shape_lines[0]++ < kNotchMaxDebugLines) {
        out_printf("## notch is not a simple rectangle\n");
      }
    } else if (x_from_shapes) {
      if (s->xlo <= work.xlo && s->xhi >= work.xhi) {
        if (s->ylo >= work.ylo && s->yhi <= work.yhi) return false;
      } else if (s->ylo < work.yhi && s->yhi >= work.yhi) {
        work.yhi = s->ylo;
      } else if (s->yhi > work.ylo && s->ylo <= work.ylo) {
        work.ylo = s->yhi;
      } else if (trace_output_on && notch_run.odd_shape_lines[1]++ < kNotchMaxDebugLines) {
        out_printf("## notch is not a simple rectangle\n");
      }
    } else if (trace_output_on && notch_run.odd_shape_lines[2]++ < kNotchMaxDebugLines) {
      out_printf("## notch is not a simple rectangle\n");
    }
  }
  if (work.xlo >= work.xhi && work.orientation == 2) return false;
  if (work.ylo >= work.yhi && work.orientation == 1) return false;
  if (notch_run.fill_mode >= 1 && notch_run.depth == 0 &&
      (extend_wire_end_across(a, b, work) || (b->objKind() == OBJ_WIRE && extend_wire_end_across(b, a, work)))) {
    ++notch_run.counts.extended;
    return true;
  }
  // Stand-in until the one-wire fix (moving or widening the one wire that
  // covers part of the gap) is built: a notch no wire end closes is filled
  // with fill, else left.
  if (notch_run.fill_mode == 2) {
    fill_notch_gap(net, work, layer, spacing, *neighbours);
  } else if (notch_run.fill_mode == 1 && partial > 1 && trace_output_on &&
             notch_run.multiple_cover_lines++ < kNotchMaxDebugLines) {
    out_printf("## notch partially covered by multiple shapes not filled.\n");
  }
  return true;
}

bool notch_in_design(const shape_typ* s) {
  return s->xlo >= design_bounds.xlo && s->ylo >= design_bounds.ylo && s->xhi <= design_bounds.xhi &&
         s->yhi <= design_bounds.yhi;
}

}  // namespace

bool notch_test_pair(shape_typ* a, shape_typ* b, int32_t spacing) {
  if (!notch_candidate(a) || !notch_candidate(b)) return true;
  net_typ* net = notch_net_of(a);
  if (!net || notch_net_of(b) != net) return true;
  // The checker asks here, also in the middle of a scan (the scan's spacing
  // query runs the pair decision): the test fills and counts nothing.
  const notch_scan_state saved = notch_run;
  notch_run = notch_scan_state{};
  std::vector<shape_typ*> neighbours;
  const int lo = std::max(a->zlo, b->zlo), hi = std::min(a->zhi, b->zhi);
  bool found = false;
  for (int layer = lo; layer <= hi && !found; ++layer) found = notch_on_layer_of(a, b, layer, spacing, &neighbours);
  notch_run = saved;
  return found;
}

void install_same_net_notch_hooks() {
  notch_cover_hook = notch_test_pair;
  fill_pin_removal_hook = remove_fill_pins;
  fill_ic_notches_hook = fill_ic_notches;
}

notch_scan_counts notch_scan(int fill_mode) {
  notch_run = notch_scan_state{};
  notch_run.fill_mode = fill_mode;
  // The shapes are taken first: fills enter the zone index while the scan runs.
  std::vector<shape_typ*> shapes;
  ZoneSearch* all = zone_search_begin(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, 1,
                                      design_layer_count, 0, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(all))
    if (notch_candidate(s) && notch_net_of(s) && notch_in_design(s)) shapes.push_back(s);
  all->release();
  // Each pair once: a shape met again as the neighbour of a later one has
  // had its turn with it.
  std::unordered_map<const shape_typ*, size_t> order;
  for (size_t i = 0; i < shapes.size(); ++i) order.emplace(shapes[i], i);
  for (size_t i = 0; i < shapes.size(); ++i) {
    shape_typ* a = shapes[i];
    net_typ* net = notch_net_of(a);
    std::vector<shape_typ*> near;
    ZoneSearch* z = zone_search_around_shape(a, conflict_search_box(a), 0, 0);
    while (shape_typ* b = zone_search_next(z)) {
      if (b == a || !notch_candidate(b) || notch_net_of(b) != net || notch_owner_fixed(b)) continue;
      const auto seen = order.find(b);
      if (seen == order.end() || seen->second > i) near.push_back(b);
    }
    z->release();
    for (shape_typ* b : near) {
      const int lo = std::max(a->zlo, b->zlo), hi = std::min(a->zhi, b->zhi);
      for (int layer = lo; layer <= hi; ++layer) {
        const int32_t spacing = objects_conflict(a, b, layer);
        if (spacing <= 0 || !notch_gap(a, b, spacing)) continue;
        std::vector<shape_typ*> neighbours;
        if (notch_on_layer_of(a, b, layer, spacing, &neighbours)) ++notch_run.counts.notches;
      }
    }
  }
  notch_run.fill_mode = 0;
  return notch_run.counts;
}

int fill_ic_notches(int fill_mode, int no_repaint) {
  const notch_scan_counts counts = notch_scan(fill_mode);
  if (no_repaint == 0 && (counts.extended > 0 || counts.filled > 0)) irtu_draw_all();
  return counts.extended + counts.filled;
}

notch_scan_counts remove_same_net_notches(int mode) {
  const uint32_t saved = check_types.route;
  check_types.route |= check_bit::kSameNet;
  const notch_scan_counts counts = notch_scan(mode);
  check_all_conflicts(0);
  check_types.route = saved;
  if (counts.filled > 0) irtu_draw_all();
  return counts;
}

namespace {

// A wire whose end lies on a fill is linked to the fill pin when the
// design is read; before the pin goes, that end moves to a pseudo pin at
// the wire's end point, so that no wire keeps the freed terminal.
void hand_wire_ends_off(term_typ* pin, net_typ* net) {
  std::vector<wire_typ*> wires;
  for (link_typ* l = pin->rebuildLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) wires.push_back(w);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if ((w->termFrom() == pin || w->termTo() == pin) && std::find(wires.begin(), wires.end(), w) == wires.end())
      wires.push_back(w);
  for (wire_typ* w : wires) {
    const shape_typ* first = w->shape;
    const shape_typ* last = w->lastShape();
    for (const bool from : {true, false}) {
      if ((from ? w->termFrom() : w->termTo()) != pin) continue;
      const shape_typ* s = from ? first : last;
      const int32_t x = s ? (from ? s->xpt : s->xsize) : pin->x;
      const int32_t y = s ? (from ? s->ypt : s->ysize) : pin->y;
      const int layer = s ? s->zlo : pin->zlo;
      bool created = false;
      term_typ* end = get_pseudo_pin(x, y, layer, 2, net, &created, 0);
      if (!end) continue;
      // Recorded, so that undo ends the wire on the fill pin it gives back.
      if (from) irtu_WireSetTermfrom(w, end, true, true);
      else irtu_WireSetTermto(w, end, true, true);
    }
  }
}

}  // namespace

int remove_fill_pins(int type) {
  if (type != 1 && fill_pin_count == 0) return 0;
  int removed = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    term_typ* pin = net->fill_pin;
    if (!pin) continue;
    if (type == 2 && !(net->flags & net_flags::kSelected)) continue;
    if (trace_output_on && pin->pterm) out_printf("## multiple p_fill terminals\n");
    if (type == 3)
      for (shape_typ* s = pin->shape; s; s = s->next) undraw_shape_in_mode(s);
    hand_wire_ends_off(pin, net);
    irtu_DeleteFillPin(net, 0);
    ++removed;
  }
  if (type != 2 && fill_pin_count > 0 && trace_output_on) out_printf("## fill_pin_count > 0 after removing all fill pins\n");
  return removed;
}
