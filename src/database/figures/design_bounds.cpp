/*
 * Derives the design's extents from its boundary shapes, lays those shapes out as thin wires on a
 * net of their own, and cuts long slanted paths into short ones. compute_design_bounds sets the
 * global boxes, while build_boundary_polygon makes the wires and, outside data preparation, ends
 * by halving the shapes of the nets. Halving bisects a path until its extent in x or y is within
 * the limit. A zoned shape leaves the zones before its points change, and its pieces enter them
 * afterwards.
 */
#include "database/figures/design_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/area_points.h"
#include "geometry/polygon_chains.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/interactive/polygon.h"
#include "database/zones/zone.h"
#include "database/shapes/shape_chains.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"

design_box signal_bounds;
design_box saved_pcb_bounds;

namespace {

// The starting box is inverted, so the first shape united with it sets all four sides, and a box
// that met no shape can still be told as empty.
constexpr int32_t kEmptyLow = 2147483647;
constexpr int32_t kEmptyHigh = -2147483647;

// Only an inverted box is empty here; one of zero width or height still counts.
bool is_empty(const box_typ& b) { return b.xlo > b.xhi || b.ylo > b.yhi; }

// The design's wire-to-wire clearance, scaled and truncated.
int32_t wire_clearance() {
  if (!pcb_design_rule) return 0;
  const int32_t c = pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE];
  return c < 0 ? 0 : scaled(c);
}

const char* user(int32_t v) { return fdbl("%8.4f", to_user_units(v)); }

// The layers a boundary shape lies on; false when it resolves to none.  A
// named layer set other than a layer stands for every layer.
bool resolve_layers(const shape_typ* s, int* first, int* last) {
  // A nonzero zlo means that zlo to zhi is a layer range; with zlo 0, zhi is the key of a layer
  // reference instead.
  if (s->zlo != 0) {
    *first = s->zlo;
    *last = s->zhi;
    // An inverted range such as 3 to 1 is refused, and the caller skips the shape.
    return *first <= *last;
  }
  const layer_reference* r = find_layer_reference(s->zhi);
  if (!r) return false;
  if (r->layer > 0) {
    *first = *last = r->layer;
    return true;
  }
  // Only these two words, in either case, stand for layers 1 to the last; another name without a
  // layer resolves to nothing.
  if (r->name && (strcasecmp(r->name, "PCB") == 0 || strcasecmp(r->name, "signal") == 0) && design_layer_count > 0) {
    *first = 1;
    *last = design_layer_count;
    return true;
  }
  return false;
}

// The corner points of a boundary shape: a POLYGON's point list, a
// RECTANGLE's box; none for other kinds.
std::vector<point_typ> boundary_points(const shape_typ* s) {
  std::vector<point_typ> points;
  if (s->shapeKind() == POLYGON) {
    for (const point_typ* p = static_cast<const point_typ*>(s->p_object); p; p = p->next) points.push_back(*p);
  } else if (s->shapeKind() == RECTANGLE) {
    const int32_t xs[4] = {s->xlo, s->xhi, s->xhi, s->xlo}, ys[4] = {s->ylo, s->ylo, s->yhi, s->yhi};
    for (int i = 0; i < 4; ++i) {
      point_typ p;
      p.x = xs[i], p.y = ys[i];
      points.push_back(p);
    }
  }
  return points;
}

// Set by build_boundary_polygon before it makes wires; copy_boundary_to_layers relies on it as
// well.
net_typ* boundary_net = nullptr;

// A new wire of the boundary net holding the chain on the layer.
void add_boundary_wire(shape_typ* chain, int layer) {
  if (!chain) return;
  // A copied chain comes from shapes that already had a layer and a wire, so both are set anew
  // before the wire is made.
  for (shape_typ* s = chain; s; s = s->next) {
    s->setLayer(layer);
    s->setWire(nullptr);
  }
  wire_typ* w = add_wire(nullptr, nullptr, 1, layer, boundary_net, chain, nullptr, false);
  if (!w) return;
  w->attributes |= 1u;
  // The shapes enter the zones last, once layer and wire are final; without a wire they stay out.
  for (shape_typ* s = chain; s; s = s->next) {
    s->setWire(w);
    zone_add_shape(s);
  }
}

}  // namespace

// Unites the shapes into a PCB and a signal box, clips both to the limit, widens the PCB box
// around the signal box and checks the range. The globals are written only after the check, so a
// throw leaves them as they were.
int compute_design_bounds(const boundary_record* boundaries, const design_box* limit) {
  if (trace_output_on && decomposition_stats().simplified != 0)
    out_printf("## There were %d polygons simplified!!!\n", static_cast<int>(decomposition_stats().simplified));
  box_typ pcb(kEmptyLow, kEmptyLow, kEmptyHigh, kEmptyHigh);
  box_typ sig = pcb;
  bool signal_found = false;
  for (const boundary_record* r = boundaries; r; r = r->next) {
    for (const shape_typ* s = r->shapes; s; s = s->next) {
      // A shape with its own layer range goes to the signal box; only the name "PCB" leads to the
      // other one.
      if (s->zlo != 0) {
        sig.unite(*s);
        signal_found = true;
        continue;
      }
      const layer_reference* ref = find_layer_reference(s->zhi);
      if (!ref || !ref->name) continue;
      if (strcasecmp(ref->name, "PCB") == 0) {
        pcb.unite(*s);
      } else if (strcasecmp(ref->name, "signal") == 0) {
        sig.unite(*s);
        signal_found = true;
      }
    }
  }
  if (limit) {
    pcb.intersect(limit->xlo, limit->ylo, limit->xhi, limit->yhi);
    sig.intersect(limit->xlo, limit->ylo, limit->xhi, limit->yhi);
  }
  // The growth and the check in 64 bits: the check is there to catch what
  // would overflow.
  int64_t lo_x = pcb.xlo, lo_y = pcb.ylo, hi_x = pcb.xhi, hi_y = pcb.yhi;
  if (!is_empty(sig)) {
    // The PCB box has to hold the signal box and four wire clearances on each side. With a scaled
    // clearance of 200 and a signal xlo of 1000, a PCB xlo above 200 drops to 200 and a lower one
    // is kept.
    const int64_t margin = 4 * static_cast<int64_t>(wire_clearance());
    lo_x = std::min<int64_t>(lo_x, sig.xlo - margin);
    lo_y = std::min<int64_t>(lo_y, sig.ylo - margin);
    hi_x = std::max<int64_t>(hi_x, sig.xhi + margin);
    hi_y = std::max<int64_t>(hi_y, sig.yhi + margin);
    const bool changed = lo_x != pcb.xlo || lo_y != pcb.ylo || hi_x != pcb.xhi || hi_y != pcb.yhi;
    if (changed && log_level >= 2)
      out_printf("## New PCB DBU values <%lld, %lld>, <%lld, %lld>\n", static_cast<long long>(lo_x),
                 static_cast<long long>(lo_y), static_cast<long long>(hi_x), static_cast<long long>(hi_y));
  }
  // A design without any boundary has no extent to check or to report.
  if (lo_x > hi_x || lo_y > hi_y) lo_x = lo_y = hi_x = hi_y = 0;
  const int64_t largest = std::max({std::llabs(lo_x), std::llabs(lo_y), std::llabs(hi_x), std::llabs(hi_y)});
  // Four times the largest coordinate must fit in 32 bits: 536870911 passes with 2147483644, and
  // 536870912 ends the run.
  if (4 * largest > 2147483647LL) {
    emit_message("resolutionTrouble", master_unit_name(), format_int(master_resolution()));
    throw ZORTerminationReason(7);
  }
  pcb = box_typ{static_cast<int32_t>(lo_x), static_cast<int32_t>(lo_y), static_cast<int32_t>(hi_x),
                static_cast<int32_t>(hi_y)};
  // The flag decides, not the box: if signal shapes were seen, an empty signal box is not
  // replaced.
  if (!signal_found) {
    emit_message("noDefineBound", "PCB");
    sig = pcb;
  }
  design_bounds = design_box{pcb.xlo, pcb.ylo, pcb.xhi, pcb.yhi};
  signal_bounds = design_box{sig.xlo, sig.ylo, sig.xhi, sig.yhi};
  saved_pcb_bounds = design_bounds;
  return emit_message("limitsXloXhi", "PCB", user(pcb.xlo), user(pcb.ylo), user(pcb.xhi), user(pcb.yhi));
}

// A shape holds one layer and one wire, so each layer gets its own copy. Both ends of the range
// are included.
void copy_boundary_to_layers(const shape_typ* outline, int first, int last) {
  for (int z = first; z <= last; ++z) add_boundary_wire(copy_shape_list(outline), z);
}

void build_boundary_polygon(shape_typ* boundary_chain) {
  set_first_netless_wire(nullptr);
  boundary_net = get_net("$Boundry$");
  for (const shape_typ* b = boundary_chain; b; b = b->next) {
    int first = 0, last = 0;
    if (!resolve_layers(b, &first, &last)) continue;
    const std::vector<point_typ> points = boundary_points(b);
    // This also drops shapes that are neither polygon nor rectangle, which yield no points.
    if (points.size() < 2) continue;
    shape_typ* head = nullptr;
    shape_typ** tail = &head;
    auto segment = [&](const point_typ& p, const point_typ& q) {
      shape_typ* s = new_shape();
      s->setShapeKind(PATH);
      s->setObjKind(OBJ_WIRE);
      s->setDiameter(1);
      s->setLayer(first);
      s->setPoints(p.x, p.y, q.x, q.y);
      *tail = s;
      tail = &s->next;
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) segment(points[i], points[i + 1]);
    // Closes the outline unless the list repeats its first point. A rectangle has four corners, so
    // the loop makes three sides and this adds the fourth.
    if (points.back().x != points.front().x || points.back().y != points.front().y) segment(points.back(), points.front());
    // The first layer takes the chain itself, and the other layers copy from it.
    add_boundary_wire(head, first);
    if (last > first) copy_boundary_to_layers(head, first + 1, last);
  }
  if (!data_preparation_mode()) half_net_shapes();
}

// -- halving -----------------------------------------------------------------------------

int32_t halving_limit() { return pseudo_inch / 32; }

namespace {
// Both extents beyond the limit: a piece exactly as long as the limit is
// short enough, so that a path of twice the limit becomes two halves.
bool reaches(const shape_typ* s, int32_t limit) {
  // Both extents must exceed the limit, so a long but nearly level path stays whole.
  return std::llabs(static_cast<int64_t>(s->dx())) > limit && std::llabs(static_cast<int64_t>(s->dy())) > limit;
}
// Diagonal and all-angle paths; arcs are no straight segments to cut.
bool halvable_dir(int dir) { return (dir >= DIR_NE && dir <= DIR_NW) || dir == DIR_ALL_ANGLE; }
}  // namespace

// Cuts in place: the copy takes the second half and is linked behind s, the recursion cuts the
// first half and the loop goes on with the second, so the pieces keep their order. With limit 100,
// a path from (0,0) to (400,400) becomes four pieces of 100 by 100.
void halve_path_shape(shape_typ* s, int32_t limit) {
  while (s && reaches(s, limit)) {
    shape_typ* copy = new_shape(s);
    // Otherwise the copied mark would make the second half look like the start of another polygon.
    copy->setPolygonStart(false);
    copy->next = s->next;
    s->next = copy;
    // Halving before adding keeps the sum of two large coordinates from overflowing. The added 1
    // makes up for the bit lost when both are odd: 3 and 5 give 3 + 1 = 4.
    const int32_t mx = ((s->xsize + 1) >> 1) + (s->xpt >> 1);
    const int32_t my = ((s->ysize + 1) >> 1) + (s->ypt >> 1);
    copy->setPoints(mx, my, s->xsize, s->ysize);
    s->setPoints(s->xpt, s->ypt, mx, my);
    halve_path_shape(s, limit);
    s = copy;
  }
}

void half_shapes(shape_typ** head, int32_t limit) {
  // A limit of 0 would never finish: the middle of 0 and 1 comes out as 1, so the first half would
  // keep its full length.
  if (limit <= 0) return;
  shape_typ** link = head;
  while (*link) {
    shape_typ* s = *link;
    if (s->isPolygonPart()) {
      if (polygon_typ* polygon = static_cast<PolygonPart*>(s)->wholePolygon) {
        if (trace_output_on && polygon->hasLongAllAngleEdge(limit))
          out_printf("## Warning: (half_shapes) skipping all angle polygon border(s)\n");
        // Jumping to the last border's link leaves the borders of a whole polygon uncut.
        shape_typ* last = polygon->_lastBorder ? polygon->_lastBorder : s;
        link = &last->next;
        continue;
      }
    }
    if (!s->isPath() || !halvable_dir(s->dir()) || !reaches(s, limit)) {
      link = &s->next;
      continue;
    }
    const bool zoned = s->zoned();
    if (zoned) unzone_shape(s);
    // Detached so that the loop below meets only the pieces of s; the rest is joined on again
    // after the last of them.
    shape_typ* rest = s->next;
    s->next = nullptr;
    halve_path_shape(s, limit);
    shape_typ* last = s;
    for (shape_typ* p = s; p; p = p->next) {
      if (zoned) zone_add_shape(p);
      last = p;
    }
    last->next = rest;
    link = &last->next;
  }
}

void half_net_shapes() {
  const int32_t limit = halving_limit();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (term_typ* t = n->first_term; t; t = t->pterm) half_shapes(&t->shape, limit);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) half_shapes(&w->shape, limit);
  }
}

bool segments_intersect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                        int32_t by2) {
  // Segments whose x or y ranges lie apart are rejected cheaply. Ranges that just touch, such as 0
  // to 5 and 5 to 9, go on to segments_meet.
  if (std::max(ax1, ax2) < std::min(bx1, bx2) || std::max(bx1, bx2) < std::min(ax1, ax2)) return false;
  if (std::max(ay1, ay2) < std::min(by1, by2) || std::max(by1, by2) < std::min(ay1, ay2)) return false;
  return segments_meet(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
}
