/*
 * Turns the diffusion and local interconnect shapes of placed components into well outlines and,
 * on request, into polygons on the well net. insert_wells runs the chain: corner points are
 * collected by device type, a hull is taken around each group, its edges are pushed outward, and
 * the result is inserted or, with tracing on, drawn. Device types are strings read from the
 * image's properties and compared without regard to case; components of the opposite type can
 * split groups and stop moving edges. Layer 0 stands for no layer. The point groups and outlines
 * live only for one run.
 */
#include "ic/devplace/ic_wells.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "geometry/point_lists.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "database/interactive/polygon.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

bool wells_present_flag = false;

namespace {

// Layer function codes (the high four bits of a layer's type byte).
enum layer_function_code {
  FN_LOCAL_INTERCONNECT = 2,
  FN_N_DIFFUSION = 4,
  FN_P_DIFFUSION = 5,
  FN_N_WELL = 6,
  FN_P_WELL = 7,
};

// The code is the high half of the byte: 0x63 gives 6, an N well. A missing layer record gives 0,
// which matches none of the codes above.
int layer_function(int z) {
  const layer_typ* l = layer_record(z);
  return l ? l->type_byte >> 4 : 0;
}

// The first (or the last) layer of the function, 0 when none.
int layer_of_function(int function, bool last) {
  int found = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (layer_function(z) != function) continue;
    found = z;
    if (!last) break;
  }
  return found;
}

// A null type matches nothing, not even another null, so callers that pair up untyped components
// have to test for that themselves.
bool same_type(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }
bool is_transistor(const char* type) { return same_type(type, "n_transistor") || same_type(type, "p_transistor"); }
// Any type but n_transistor yields n_transistor here, so callers check is_transistor first.
const char* other_transistor(const char* type) {
  return same_type(type, "n_transistor") ? "p_transistor" : "n_transistor";
}

// Touching counts as overlap: ranges 0 to 10 and 10 to 20 meet.
bool closed_overlap(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

// Stand-in until the checker's layer-pair rule table: no pair of layers has
// an enclosure value.
int32_t layer_pair_enclosure(int, int) { return -1; }

// The flag on the net is what lets later insertions find it again, so all wells share one net; it
// is created on first use. Null if the creation fails.
net_typ* well_net() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags2 & kWellNetFlag) return n;
  net_typ* n = create_sp_net(true);
  if (n) n->flags2 |= kWellNetFlag;
  return n;
}

bool is_transistor_layer(int z) {
  const int f = layer_function(z);
  return f == FN_N_DIFFUSION || f == FN_P_DIFFUSION || f == FN_LOCAL_INTERCONNECT;
}

// One suitable end layer is enough for a shape to count; an end layer of 0 is passed over.
void add_term_shapes(const term_typ* t, const char* type, bool insert, bool check, point_list_typ** groups, int* count) {
  for (; t; t = t->next_in_list)
    for (const shape_typ* s = t->shape; s; s = s->next)
      if ((s->zlo && is_transistor_layer(s->zlo)) || (s->zhi && is_transistor_layer(s->zhi)))
        add_shape_to_well_group(s, type, insert, check, groups, count);
}

// The edge p -> q of the ring, ending at the ring's first point after its last.
point_typ* ring_next(point_typ* p, point_typ* ring) { return p->next ? p->next : ring; }

}  // namespace

// Null when the component, its image or the property is missing, or the property is not text. The
// result points at the property's own text, so the caller must not free it.
const char* image_device_type(const place_typ* c) {
  if (!c || !c->pimage) return nullptr;
  const user_property_typ* p = property_list_find(c->pimage->properties, "type");
  return p && p->kind() == prop_kind::kText ? p->text : nullptr;
}

// A device sits in the well of opposite polarity: n_transistor asks for the first P well layer,
// p_transistor for the first N well layer. The output is written on failure too, as 0.
bool device_well_layer(const char* type, int* layer) {
  int found = 0;
  if (same_type(type, "n_transistor")) found = layer_of_function(FN_P_WELL, false);
  else if (same_type(type, "p_transistor")) found = layer_of_function(FN_N_WELL, false);
  if (layer) *layer = found;
  return found != 0;
}

// The enclosure is looked up between the well and the last diffusion layer of the opposite
// polarity. A negative table value means no rule and becomes 0, as does a layer that is not a
// well.
int32_t well_enclosure(int well_layer) {
  int diffusion = 0;
  if (layer_function(well_layer) == FN_N_WELL) diffusion = layer_of_function(FN_P_DIFFUSION, true);
  else if (layer_function(well_layer) == FN_P_WELL) diffusion = layer_of_function(FN_N_DIFFUSION, true);
  else return 0;
  return std::max<int32_t>(0, layer_pair_enclosure(well_layer, diffusion));
}

int32_t max_well_rule_value() {
  int32_t best = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const int f = layer_function(z);
    const layer_typ* l = layer_record(z);
    // The record needs no null test: a layer without one has function 0 and is skipped by the
    // first condition.
    if ((f != FN_N_WELL && f != FN_P_WELL) || !l->layer_rule) continue;
    best = std::max(best, scaled(l->layer_rule->clearance[1][1]));
  }
  return best;
}

// When inserting, only the opposite transistor type is in conflict. Otherwise any difference is,
// including a typed box against an untyped component.
bool well_box_conflicts(const char* type, const box_typ& box, bool insert) {
  // One unit of growth makes direct neighbours conflict as well: a box ending at 10 meets a
  // component starting at 11, but not one starting at 12.
  const box_typ grown(box.xlo - 1, box.ylo - 1, box.xhi + 1, box.yhi + 1);
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ cb;
    if (!component_box(c, cb) || !closed_overlap(cb, grown)) continue;
    const char* other = image_device_type(c);
    if (insert) {
      if (is_transistor(type) && same_type(other, other_transistor(type))) return true;
    } else if ((type == nullptr) != (other == nullptr) || (type && other && !same_type(type, other))) {
      return true;
    }
  }
  return false;
}

// The shape joins the first group of its type that can be extended over it. Without check that is
// the first match, so each type has a single group; with check a type may be spread over several.
void add_shape_to_well_group(const shape_typ* s, const char* type, bool insert, bool check, point_list_typ** groups,
                             int* count) {
  const int32_t xs[4] = {s->xlo, s->xhi, s->xhi, s->xlo}, ys[4] = {s->ylo, s->ylo, s->yhi, s->yhi};
  auto corners = [&](point_list_typ* g) {
    // Prepending from the last corner to the first leaves them in the list counter-clockwise from
    // the lower left.
    for (int i = 3; i >= 0; --i) {
      point_typ* p = new_point();
      p->x = xs[i], p->y = ys[i];
      p->next = g->points;
      g->points = p;
    }
    g->count += 4;
  };
  for (point_list_typ* g = *groups; g; g = g->next) {
    // The second test lets untyped shapes share groups, which happens only when nothing is
    // inserted.
    const bool match = same_type(g->label, type) || (!insert && !g->label && !type);
    if (!match) continue;
    const box_typ extended(std::min(g->xlo, s->xlo), std::min(g->ylo, s->ylo), std::max(g->xhi, s->xhi),
                           std::max(g->yhi, s->yhi));
    // The test covers the whole grown box, gap included. With a group at 0 to 10, a new shape at
    // 20 to 30 and an opposite transistor at 14 to 16 between them, the box 0 to 30 conflicts and
    // the next group is tried.
    if (check && well_box_conflicts(type, extended, insert)) continue;
    corners(g);
    g->xlo = extended.xlo, g->ylo = extended.ylo, g->xhi = extended.xhi, g->yhi = extended.yhi;
    return;
  }
  // The new group starts with no points and becomes the list head, which is why the corners go to
  // *groups.
  push_labelled_point_list(groups, nullptr, 0, s->xlo, s->ylo, s->xhi, s->yhi, type);
  corners(*groups);
  if (count) ++*count;
}

int collect_well_groups(point_list_typ** groups, bool insert, bool check) {
  *groups = nullptr;
  int count = 0;
  bool any_selected = false;
  // A selection limits the run to the selected components; with none selected, all of them take
  // part.
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) any_selected = true;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (any_selected && !c->isSelected()) continue;
    const char* type = image_device_type(c);
    if (!type && insert) continue;
    add_term_shapes(c->pins, type, insert, check, groups, &count);
    add_term_shapes(c->keepoutTerm(), type, insert, check, groups, &count);
  }
  return count;
}

// On success the band's outer end is pulled back to the midpoint between the edge and the nearest
// opposite transistor; otherwise the band is left unchanged. For north, an edge at 100 and a
// transistor starting at 200 give 150, leaving the other half of the gap to the other type.
bool nearest_other_transistor(box_typ& band, const char* type, int side) {
  if (!is_transistor(type)) return false;
  const char* other = other_transistor(type);
  const place_typ* nearest = nullptr;
  box_typ best;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ cb;
    if (!same_type(image_device_type(c), other) || !component_box(c, cb) || !closed_overlap(cb, band)) continue;
    bool nearer = !nearest;
    if (!nearer) {
      switch (side) {
        case well_side::kNorth: nearer = cb.ylo < best.ylo; break;
        case well_side::kSouth: nearer = cb.yhi > best.yhi; break;
        case well_side::kEast: nearer = cb.xlo < best.xlo; break;
        default: nearer = cb.xhi > best.xhi; break;
      }
    }
    if (nearer) nearest = c, best = cb;
  }
  if (!nearest) return false;
  switch (side) {
    case well_side::kNorth: band.yhi = (band.ylo + best.ylo) >> 1; break;
    case well_side::kSouth: band.ylo = (band.yhi + best.yhi) >> 1; break;
    case well_side::kEast: band.xhi = (band.xlo + best.xlo) >> 1; break;
    default: band.xlo = (band.xhi + best.xhi) >> 1; break;
  }
  return true;
}

// Moves both ends of an edge together, so its perpendicular neighbours stretch and stay
// perpendicular. False means the edge does not run along the given side; true means it was
// handled, even if the target was not further out and it stayed in place.
bool expand_well_edge(point_typ* p, point_typ* q, int side, box_typ& outline_box, bool check, const char* type,
                      int32_t distance) {
  const bool horizontal = p->y == q->y;
  const bool vertical = p->x == q->x;
  if ((side == well_side::kNorth || side == well_side::kSouth) ? !horizontal : !vertical) return false;
  box_typ band = outline_box;
  int32_t target = 0;
  switch (side) {
    case well_side::kNorth: target = design_bounds.yhi, band.ylo = p->y, band.yhi = target; break;
    case well_side::kSouth: target = design_bounds.ylo, band.ylo = target, band.yhi = p->y; break;
    case well_side::kEast: target = design_bounds.xhi, band.xlo = p->x, band.xhi = target; break;
    default: target = design_bounds.xlo, band.xlo = target, band.xhi = p->x; break;
  }
  const bool narrowed = check && nearest_other_transistor(band, type, side);
  if (narrowed) {
    switch (side) {
      case well_side::kNorth: target = band.yhi; break;
      case well_side::kSouth: target = band.ylo; break;
      case well_side::kEast: target = band.xhi; break;
      default: target = band.xlo; break;
    }
  } else {
    // Only the design boundary is kept at a distance: a north bound of 1000 with distance 30 gives
    // 970. A midpoint target is used as it is.
    target += side == well_side::kNorth || side == well_side::kEast ? -distance : distance;
  }
  switch (side) {
    case well_side::kNorth:
      if (p->y < target) p->y = q->y = target;
      break;
    case well_side::kSouth:
      if (p->y > target) p->y = q->y = target;
      break;
    case well_side::kEast:
      if (p->x < target) p->x = q->x = target;
      break;
    default:
      if (p->x > target) p->x = q->x = target;
      break;
  }
  return true;
}

int expand_well_outline(point_typ* outline, int directions, int32_t lo, int32_t hi, bool check, const char* type,
                        int32_t distance) {
  if (!outline) return 0;
  const int circulation = left_most(outline);
  box_typ box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (const point_typ* p = outline; p; p = p->next)
    box.set(std::min(box.xlo, p->x), std::min(box.ylo, p->y), std::max(box.xhi, p->x), std::max(box.yhi, p->y));
  // The edges that move along the longer extent go first: a wide outline has its vertical edges
  // moved east and west, then its horizontal ones. The first pass can lengthen the edges that the
  // second tests against lo and hi.
  const bool wide = static_cast<int64_t>(box.xhi) - box.xlo >= static_cast<int64_t>(box.yhi) - box.ylo;
  int moved = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const bool vertical_pass = (pass == 0) == wide;
    for (point_typ* p = outline; p; p = p->next) {
      point_typ* q = ring_next(p, outline);
      // Slanted edges and edges of zero length are skipped in both passes.
      if (vertical_pass ? p->x != q->x || p->y == q->y : p->y != q->y || p->x == q->x) continue;
      const int64_t length = std::llabs(static_cast<int64_t>(q->x) - p->x) + std::llabs(static_cast<int64_t>(q->y) - p->y);
      if (length < lo || length > hi) continue;
      // Counter-clockwise the inside lies to the left of an edge.
      int side = 0;
      const bool ccw = circulation != CIRCULATION_CW;
      // Counter-clockwise, an edge going up has the inside on its left and so faces east, and one
      // going right faces south; clockwise reverses both.
      if (vertical_pass) side = (q->y > p->y) == ccw ? well_side::kEast : well_side::kWest;
      else side = (q->x > p->x) == ccw ? well_side::kSouth : well_side::kNorth;
      if (!(directions & side)) continue;
      if (expand_well_edge(p, q, side, box, check, type, distance)) ++moved;
    }
  }
  return moved;
}

bool insert_device_wells(const point_typ* outline, const char* type) {
  int layer = 0;
  if (!device_well_layer(type, &layer)) {
    if (trace_output_on)
      out_printf("## Well(s) not inserted for device type (%s) due to undefined corresponding well layer, or due to "
                 "wrong devive type.\n",
                 type ? type : "");
    return false;
  }
  // A single point has no edges to form a border from.
  if (!outline || !outline->next) return false;
  net_typ* net = well_net();
  if (!net) return false;
  term_typ* t = new_terminal(METAL, outline->x, outline->y, layer, layer, 0.0);
  net->addTerm(t);
  shape_typ* border = nullptr;
  shape_typ** tail = &border;
  // One border part per edge, the last closing the ring back to the first point. Appending through
  // the tail pointer keeps the outline's order.
  for (const point_typ* p = outline; p; p = p->next) {
    const point_typ* q = p->next ? p->next : outline;
    PolygonPart* part = plain_border_edge(POLYGON, OBJ_TERM, p->x, p->y, q->x, q->y, layer, layer, 1, p == outline);
    part->setDir(DIR_NONE);
    part->setTerm(t);
    *tail = part;
    tail = &part->next;
  }
  t->shape = border;
  auto* polygon = new polygon_typ(nullptr, border, false, false);
  polygon->zone();
  // If zoning leaves a shape list in the polygon, the terminal takes that list in place of the
  // plain border.
  if (polygon->_head) t->shape = polygon->_head;
  return true;
}

bool insert_wells(int directions, int32_t lo, int32_t hi, bool allow_all_angles, bool insert, bool check) {
  const bool any_well_layer = layer_of_function(FN_P_WELL, false) || layer_of_function(FN_N_WELL, false);
  if (!any_well_layer && trace_output_on) {
    out_printf("## No well layer defined\n");
    return false;
  }
  point_list_typ* groups = nullptr;
  collect_well_groups(&groups, insert, check);
  bool result = false, any_inserted = false;
  std::vector<point_typ*> outlines;
  for (point_list_typ* g = groups; g; g = g->next) {
    if (g->count == 0) continue;
    int32_t d = 0;
    int layer = 0;
    if (insert) {
      if (!device_well_layer(g->label, &layer)) continue;
      d = well_enclosure(layer);
    }
    // The hull works on an array whose first element is scratch.
    std::vector<point_typ> array(static_cast<size_t>(g->count) + 1);
    // The points start at index 1 because element 0 is reserved, hence the extra element in the
    // array and in the linked count.
    int i = 1;
    for (const point_typ* p = g->points; p; p = p->next) array[static_cast<size_t>(i++)].copyXY(*p);
    link_point_array(array.data(), g->count + 1);
    point_typ* outline = nullptr;
    if (hull_outline(array.data(), &outline, g->count, d, allow_all_angles) <= 0 || !outline) continue;
    point_typ* tail = nullptr;
    // This must come before the expansion: a straight side cut by an extra point would be measured
    // and moved in pieces.
    remove_collinear_points(&outline, &tail, 0, nullptr);
    expand_well_outline(outline, directions, lo, hi, check, g->label, insert ? std::max(d, max_well_rule_value()) : 0);
    if (insert && g->label) {
      result = insert_device_wells(outline, g->label);
      any_inserted = any_inserted || result;
    }
    outlines.push_back(outline);
  }
  if (any_inserted) wells_present_flag = true;
  if (insert) {
    repaint_view(2);
    if (!any_inserted && trace_output_on) out_printf("## No well inserted\n");
  } else if (trace_output_on) {
    for (const point_typ* o : outlines) draw_point_ring(o);
  }
  // Insertion only reads coordinates from the outlines, so all of them are released here, after
  // any drawing.
  for (point_typ* o : outlines) free_point_chain(o);
  free_point_lists(groups);
  return result;
}
