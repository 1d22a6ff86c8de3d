#include "place/model/place_checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/design.h"
#include "database/keepout_windows.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/power.h"
#include "database/rules.h"
#include "database/rotate.h"
#include "database/library.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "reader/keepouts.h"
#include "rules/largest_clearance.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_conflicts.h"
#include "place/model/place_model.h"
#include "place/model/place_rules.h"
#include "place/model/place_history.h"
#include "place/model/placement_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "selection/selection.h"

namespace {

std::unordered_map<const place_typ*, uint16_t>& words() {
  static auto* w = new std::unordered_map<const place_typ*, uint16_t>;
  return *w;
}

bool box_of(const place_typ* c, box_typ& b) {
  int zlo = 0, zhi = 0;
  return component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi);
}

bool layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// Whether the checks look at every component or only those that carry the
// placed mark (a placement operation's trials: what waits beside the board
// for its turn is no obstacle).
bool& placed_only_flag() {
  static bool only = false;
  return only;
}

bool counts_as_obstacle(const place_typ* o) {
  return !placed_only_flag() || (o->state_word & place_state::kPlaced) != 0;
}

const image_typ* image_on_side(const place_typ* c) {
  const image_typ* image = c->images[c->side ? 1 : 0];
  return image ? image : c->pimage;
}

// A through-pin component's leads pass through the board: it meets the
// components of both sides.
bool through_pin_component(const place_typ* c) { return plc_image_through_pin(image_on_side(c)); }

bool share_a_side(const place_typ* a, const place_typ* b) {
  return a->side == b->side || through_pin_component(a) || through_pin_component(b);
}

// The body of a component where it stands: its pads, and the box of each
// shape of its image's outline (one box over them all would take an
// L-shaped or scattered outline for a block).  An image without an outline
// spans the box of its pins, unless it has a single pin: a lone pad, round
// or turned, is its own body.
struct body_parts {
  const place_typ* component = nullptr;
  box_typ all;  // around pins, own shapes and outline
  std::vector<box_typ> outline;
};

box_typ turned_box(const place_typ* c, const shape_typ* s, int mirror) {
  box_typ b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const int32_t dx : {s->xlo, s->xhi})
    for (const int32_t dy : {s->ylo, s->yhi}) {
      int32_t x = 0, y = 0;
      rotate_offset(c->x, c->y, dx, dy, &x, &y, c->rotation * 0.01, mirror);
      b.xlo = std::min(b.xlo, x), b.ylo = std::min(b.ylo, y);
      b.xhi = std::max(b.xhi, x), b.yhi = std::max(b.yhi, y);
    }
  return b;
}

bool body_of(const place_typ* c, body_parts& body) {
  body.component = c;
  body.outline.clear();
  if (!box_of(c, body.all)) return false;
  const image_typ* image = image_on_side(c);
  if (!image || !image->outline) {
    if (c->pins && c->pins->next_in_list) body.outline.push_back(body.all);
    return true;
  }
  const int mirror = placed_mirror(c->mirror, c->side);
  for (const shape_typ* s = image->outline; s; s = s->next) {
    if (s->xlo > s->xhi || s->ylo > s->yhi) continue;
    const box_typ b = turned_box(c, s, mirror);
    body.outline.push_back(b);
    body.all.xlo = std::min(body.all.xlo, b.xlo), body.all.ylo = std::min(body.all.ylo, b.ylo);
    body.all.xhi = std::max(body.all.xhi, b.xhi), body.all.yhi = std::max(body.all.yhi, b.yhi);
  }
  return true;
}

// The box of the component's body where it stands, as the place index
// holds it: over its image outline's shapes, or without an outline over
// its pads.  An outline that encloses nothing (a single line drawn beside
// the pads) is no body: the pads stand for it.  False when it has neither.
bool body_extent(const place_typ* c, box_typ& box) {
  const image_typ* image = image_on_side(c);
  box = box_typ{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  if (image && image->outline) {
    const int mirror = placed_mirror(c->mirror, c->side);
    for (const shape_typ* s = image->outline; s; s = s->next)
      if (s->xlo <= s->xhi && s->ylo <= s->yhi) box.unite(turned_box(c, s, mirror));
  }
  if (box.xlo < box.xhi && box.ylo < box.yhi) return true;
  box = box_typ{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const term_typ* p = c->pins; p; p = p->next_in_list)
    for (const shape_typ* s = p->shape; s; s = s->next)
      if (!s->isDeleted()) box.unite(*s);
  return box.xlo <= box.xhi;
}

}  // namespace

bool plc_check_off_board(const place_typ* c) {
  const design_box a = plc_placement_area();
  if (a.xhi <= a.xlo || a.yhi <= a.ylo) return false;
  box_typ b;
  if (body_extent(c, b) && !(b.xlo < a.xhi && b.xhi > a.xlo && b.ylo < a.yhi && b.yhi > a.ylo)) return true;
  // The body holds its pads: a pad past an edge is the body across it, and
  // then the pads decide, each wholly inside or let hang.
  const bool may_hang = (c->placement_flags & plc_pins_may_hang_mark) != 0;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    if (may_hang && !p->net()) continue;
    for (const shape_typ* s = p->shape; s; s = s->next)
      if (!s->isDeleted() && (s->xlo < a.xlo || s->ylo < a.ylo || s->xhi > a.xhi || s->yhi > a.yhi)) return true;
  }
  return false;
}

namespace {

bool boxes_meet(const box_typ& a, const box_typ& b, int32_t spacing) {
  if (a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi) return true;
  return spacing > 0 && box_gap(a, b) < spacing;
}

// An outline box of one body over, or too near, a pad of the other.
bool outline_meets_pads(const body_parts& a, const body_parts& b, int32_t spacing) {
  for (const box_typ& o : a.outline)
    for (const term_typ* p = b.component->pins; p; p = p->next_in_list)
      for (const shape_typ* s = p->shape; s; s = s->next)
        if (boxes_meet(o, box_typ{s->xlo, s->ylo, s->xhi, s->yhi}, spacing)) return true;
  return false;
}

// Pads of the two that touch, or come closer than the spacing, whatever
// their layers: bodies of the same side, or leads through the board.
bool pads_meet(const place_typ* a, const place_typ* b, int32_t spacing) {
  for (const term_typ* p = a->pins; p; p = p->next_in_list)
    for (const shape_typ* s = p->shape; s; s = s->next)
      for (const term_typ* q = b->pins; q; q = q->next_in_list)
        for (const shape_typ* t = q->shape; t; t = t->next)
          if (shapes_within_clearance(s, t, spacing)) return true;
  return false;
}

// Bodies that overlap, or come closer than the place rules' spacing
// between the two on the side.
// The bodies of the other components, kept while they stand where they
// were measured: a placement run checks one component against all the
// others many times over.
struct kept_body {
  int32_t x = 0, y = 0;
  int rotation = 0, side = -1, mirror = 0;
  const image_typ* image = nullptr;
  bool valid = false;
  body_parts body;
};

std::unordered_map<const place_typ*, kept_body>& kept_bodies() {
  static auto* kept = new std::unordered_map<const place_typ*, kept_body>;
  return *kept;
}

const body_parts* body_where_it_stands(const place_typ* o) {
  kept_body& k = kept_bodies()[o];
  const image_typ* image = image_on_side(o);
  if (k.side != o->side || k.x != o->x || k.y != o->y || k.rotation != o->rotation || k.mirror != o->mirror ||
      k.image != image) {
    k.x = o->x, k.y = o->y, k.rotation = o->rotation, k.side = o->side, k.mirror = o->mirror, k.image = image;
    k.valid = body_of(o, k.body);
  }
  return k.valid ? &k.body : nullptr;
}

// The spacings two components keep: body to body, body of the first to
// pads of the second and the other way round, pad to pad (pair rules give
// each its own); the largest bounds the search.
struct pair_spacings {
  int32_t body_body, body_pad, pad_body, pad_pad;
  int32_t largest() const { return std::max({body_body, body_pad, pad_body, pad_pad}); }
};

pair_spacings spacings_between(const place_typ* c, const place_typ* o, int side) {
  return {plc_clear_between({c, false, false}, {o, false, false}, side),
          plc_clear_between({c, false, false}, {o, false, true}, side),
          plc_clear_between({c, false, true}, {o, false, false}, side),
          plc_clear_between({c, false, true}, {o, false, true}, side)};
}

bool bodies_meet(const body_parts& body, const body_parts& other, const pair_spacings& gap) {
  if (!boxes_meet(body.all, other.all, gap.largest())) return false;
  for (const box_typ& a : body.outline)
    for (const box_typ& b : other.outline)
      if (boxes_meet(a, b, gap.body_body)) return true;
  if (outline_meets_pads(body, other, gap.body_pad) || outline_meets_pads(other, body, gap.pad_body)) return true;
  return pads_meet(body.component, other.component, gap.pad_pad);
}

// The body of C against that of O where O stands now: components of the
// two sides face each other only where an opposite_side rule bars the pair,
// and across the board the other's spacing is that of its own side.
bool body_meets_other(const place_typ* c, const body_parts& body, const place_typ* o, int32_t reach) {
  if (o == c || plc_same_super_cluster(c, o)) return false;
  const bool same_side = share_a_side(c, o);
  if (!same_side && !plc_opposite_rules_read()) return false;
  const body_parts* kept = body_where_it_stands(o);
  if (!kept || !boxes_meet(body.all, kept->all, reach)) return false;
  if (!same_side && plc_components_opposite_allowed(c, o)) return false;
  return bodies_meet(body, *kept, spacings_between(c, o, same_side ? c->side : o->side));
}

// An outline box of A's body over, or too near, a pad of B on the signal
// layer of A's side: bodies of the two sides do not meet, but a pad of the
// other side's part that reaches this side (a through pad, or a part turned
// over whose pads lie on this face) is a routing object under A's body.
bool outline_over_pads_on_its_layer(const body_parts& a, const body_parts& b, int32_t spacing) {
  const int layer = plc_get_signal_layer(a.component->side ? 1 : 0);
  for (const box_typ& o : a.outline)
    for (const term_typ* p = b.component->pins; p; p = p->next_in_list)
      for (const shape_typ* s = p->shape; s; s = s->next)
        if ((s->zlo == 0 || (s->zlo <= layer && layer <= s->zhi)) &&
            boxes_meet(o, box_typ{s->xlo, s->ylo, s->xhi, s->yhi}, spacing))
          return true;
  return false;
}

// A body of one side over a pad of a part of the other side on its own
// layer, one way or the other: what the clearance pass of the component
// check finds there (another part's pin under the body) a trial, which
// does not run that pass, must find too.
bool body_over_other_side_pads(const place_typ* c, const body_parts& body) {
  const int32_t reach = plc_largest_spacing();
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || !counts_as_obstacle(o) || share_a_side(c, o) || plc_same_super_cluster(c, o)) continue;
    const body_parts* kept = body_where_it_stands(o);
    if (!kept || !boxes_meet(body.all, kept->all, reach)) continue;
    if (outline_over_pads_on_its_layer(body, *kept, plc_clear_between({c, false, false}, {o, false, true}, c->side)) ||
        outline_over_pads_on_its_layer(*kept, body, plc_clear_between({o, false, false}, {c, false, true}, o->side)))
      return true;
  }
  return false;
}

bool body_conflict(const place_typ* c, const body_parts& body) {
  const int32_t reach = plc_largest_spacing();
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next)
    if (counts_as_obstacle(o) && body_meets_other(c, body, o, reach)) return true;
  return false;
}

// The conflict test judges placement objects while this stands: the
// placement's pair rules decide which pairs count (the pins of one super
// cluster do not), and pads of one net that touch are no junction.
struct placement_check_mode_scope {
  bool report = check_state.report, skip_fixed = check_state.skip_fixed_pairs;
  bool placement = check_state.placement_check;
  int32_t mode = check_state.mode;
  placement_check_mode_scope() { set_check_mode(false, 0, false, true); }
  ~placement_check_mode_scope() {
    check_state.report = report, check_state.skip_fixed_pairs = skip_fixed;
    check_state.placement_check = placement, check_state.mode = mode;
  }
};

// A pad of the component closer to a pad of another component than the
// routing rules allow between them, on a layer both reach.
bool pads_break_routing_clearance(const place_typ* c, const box_typ& box) {
  const int32_t reach = std::max(design_largest_clearance(), 0);
  const placement_check_mode_scope placement_mode;
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || !counts_as_obstacle(o)) continue;
    box_typ other;
    if (!box_of(o, other) || box_gap(box, other) > reach) continue;
    for (const term_typ* p = c->pins; p; p = p->next_in_list)
      for (shape_typ* s = p->shape; s; s = s->next)
        for (const term_typ* q = o->pins; q; q = q->next_in_list)
          for (shape_typ* t = q->shape; t; t = t->next) {
            if (!s->zlo || !t->zlo) continue;
            for (int layer = std::max(s->zlo, t->zlo); layer <= std::min(s->zhi, t->zhi); ++layer)
              if (wires_conflict(s, t, layer, layer)) return true;
          }
  }
  return false;
}

// The rotation and mirror that give an orientation code of one bit, or
// false when no quarter turn does.
bool pose_of_code(int code, double* rotation, int* mirror) {
  for (int m = 0; m < 2; ++m)
    for (int q = 0; q < 4; ++q)
      if (plc_orientation_code(90.0 * q, m) == code) {
        *rotation = 90.0 * q;
        *mirror = m;
        return true;
      }
  return false;
}

// A super cluster turns as one body, so a member's own orientation is what
// its relative placement makes of the cluster's: the member keeps to the
// rule when some permitted orientation of the cluster puts it as it stands.
// False when the component is no member with a relative placement.
bool member_orientation_refused(const place_typ* c, uint8_t set, bool* refused) {
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp || fp->super_cluster.empty() || !fp->has_relative) return false;
  const macro_typ* cluster = find_cluster(fp->super_cluster.c_str());
  if (!cluster || cluster->elements.empty()) return false;
  const relative_place& r = fp->relative;
  const int own = plc_orientation_code(c->rotation * 0.01, c->mirror);
  for (int bit = 0; bit < 8; ++bit) {
    double rotation = 0.0;
    int mirror = 0;
    if (!(set & (1 << bit)) || !pose_of_code(1 << bit, &rotation, &mirror)) continue;
    const member_pose to = plc_super_member_placement(r, 0, 0, rotation, c->side ^ r.side, mirror);
    if (plc_orientation_code(to.rotation, to.mirror) == own) {
      *refused = false;
      return true;
    }
  }
  *refused = true;
  return true;
}

// A rotation of whole quarter turns that the rule does not permit; any
// other rotation is not judged.  A chip's rule is a set of turned and
// mirrored orientations, which the component's own must be one of.
bool orientation_refused(const place_typ* c) {
  if (is_ic_mode()) {
    const uint8_t set = plc_component_orient_rule(c, c->side);
    if (set == 0 || set == 0xff) return false;
    if (bool refused = false; member_orientation_refused(c, set, &refused)) return refused;
    return (plc_orientation_code(c->rotation * 0.01, c->mirror) & set) == 0;
  }
  if (c->rotation % 9000 != 0) return false;
  int permitted[4];
  plc_permitted_orients(c, c->side, &permitted[0], &permitted[1], &permitted[2], &permitted[3]);
  return permitted[((c->rotation / 9000) % 4 + 4) % 4] == 0;
}

// The signal layer of a placement side: the first for the front, the last
// for the back.
int side_layer(int side) { return side == 0 ? 1 : std::max(design_layer_count, 1); }

bool shape_on_layer(const shape_typ* s, int z) { return s->zlo == 0 || (s->zlo <= z && z <= s->zhi); }

bool shape_gap_below(const box_typ& a, const shape_typ* s, int32_t gap) {
  const box_typ b{s->xlo, s->ylo, s->xhi, s->yhi};
  if (a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi) return true;
  return gap > 0 && box_gap(a, b) < gap;
}

bool body_meets_shape(const box_typ& body, const shape_typ* s, int32_t spacing) {
  shape_typ* b = new_shape();
  b->setShapeKind(RECTANGLE);
  b->set(body.xlo, body.ylo, body.xhi, body.yhi);
  b->setCentreFromBox();
  b->setXYsize(body.xhi - body.xlo, body.yhi - body.ylo);
  b->setLayers(s->zlo, s->zhi);
  const bool meets = shapes_within_clearance(b, s, spacing);
  delete_shape(b);
  return meets;
}

// A keepout that the component meets: the board's, and those that other
// components carry with them (a mounting hole's); a component's own
// keepouts move with it and are not obstacles to it.  A place keepout bars
// the body, kept off by the place rules' spacing to an area: a rectangle
// of it its whole box, any other outline (whose box reaches past it)
// where it lies.  A routing keepout bars only copper, the pads, on the
// layers both reach.
// One keepout shape, of the board or of a component that is not c.
bool keepout_shape_meets(const place_typ* c, const box_typ& box, const place_typ* owner, const shape_typ* s,
                         bool place) {
  if (s->isDeleted()) return false;
  const int z = side_layer(c->side);
  // A place keepout is a body obstacle: it meets the components of its own
  // side, and through-pin ones from either side.
  if (place && !shape_on_layer(s, z) && !through_pin_component(c)) return false;
  const int32_t spacing = place ? plc_clear_between({c, false}, {owner, true}, c->side) : 0;
  if (!shape_gap_below(box, s, spacing)) return false;
  if (place && s->shapeKind() == RECTANGLE) return true;
  // Any other outline bars the body where it lies, not in the corners its
  // box has past it: a round keepout, a path, a slanted piece.  A placer's
  // trial searches no index, so this is all that keeps its body off them.
  if (place && body_meets_shape(box, s, spacing)) return true;
  for (const term_typ* p = c->pins; p; p = p->next_in_list)
    for (const shape_typ* q = p->shape; q; q = q->next) {
      if (place ? !shape_on_layer(q, z) : !layers_meet(q, s)) continue;
      if (shapes_within_clearance(q, s, spacing)) return true;
    }
  return false;
}

using ring_points = std::vector<std::pair<int32_t, int32_t>>;

ring_points turned_ring(const place_typ* o, const ring_points& corners, int mirror) {
  ring_points ring;
  for (const auto& [cx, cy] : corners) {
    int32_t x = 0, y = 0;
    rotate_offset(o->x, o->y, cx, cy, &x, &y, o->rotation * 0.01, mirror);
    ring.emplace_back(x, y);
  }
  if (ring.size() < 3) ring.clear();
  return ring;
}

// The outline of a keepout polygon an image carries, turned and placed
// where the component stands; empty when the keepout is no polygon.
ring_points turned_polygon(const place_typ* o, const shape_typ* first, int mirror) {
  if (!first || !first->isPolygonPart() || !first->polygonShape()) return {};
  ring_points corners;
  for (const shape_typ* s = first; s; s = s->next) {
    if (!s->polygonShape() || (s->shapeKind() != POLYGON && s->shapeKind() != PATH)) return {};
    corners.emplace_back(s->xpt, s->ypt);
  }
  return turned_ring(o, corners, mirror);
}

// The windows of the image's keepout, turned and placed as its outline.
std::vector<ring_points> turned_windows(const place_typ* o, const term_typ* k, int mirror) {
  std::vector<ring_points> out;
  if (const std::vector<keepout_window>* windows = keepout_windows(k))
    for (const keepout_window& w : *windows)
      if (ring_points ring = turned_ring(o, w, mirror); !ring.empty()) out.push_back(std::move(ring));
  return out;
}

enum class box_and_ring { apart, across, inside };

// Where the box, grown by the gap less one (touching is no overlap when
// the gap is 0), lies against the ring.
box_and_ring place_box_by_ring(const box_typ& box, int32_t gap, const ring_points& ring) {
  const int32_t grow = gap - 1;
  const box_typ g{box.xlo - grow, box.ylo - grow, box.xhi + grow, box.yhi + grow};
  if (g.xlo > g.xhi || g.ylo > g.yhi) return box_and_ring::apart;
  std::vector<int32_t> xs, ys;
  for (const auto& [x, y] : ring) {
    if (g.xlo <= x && x <= g.xhi && g.ylo <= y && y <= g.yhi) return box_and_ring::across;
    xs.push_back(x);
    ys.push_back(y);
  }
  const int n = static_cast<int>(ring.size());
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    if (segment_crosses_box(xs[i], ys[i], xs[j], ys[j], g)) return box_and_ring::across;
  }
  // No corner inside and no edge across: the box lies wholly in or out.
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(g.xlo) + g.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(g.ylo) + g.yhi) / 2);
  return point_inside_ring(cx, cy, xs.data(), ys.data(), n) ? box_and_ring::inside : box_and_ring::apart;
}

// The box comes nearer the polygon than the gap, and is not that far
// inside one of its windows.  The box of a triangle or an L reaches well
// past its outline; only the outline keeps others out.
bool box_near_polygon(const box_typ& box, int32_t gap, const ring_points& ring,
                      const std::vector<ring_points>& windows) {
  if (place_box_by_ring(box, gap, ring) == box_and_ring::apart) return false;
  return std::none_of(windows.begin(), windows.end(), [&](const ring_points& w) {
    return place_box_by_ring(box, gap, w) == box_and_ring::inside;
  });
}

// The keepouts another component's image carries, taken where that
// component stands now.  Its keepout terminals follow it as well; the
// image's shapes are read here as the bodies are, without a zone search.
// Each is judged by its box, on its layers turned over for the back side.
bool meets_carried_keepout(const place_typ* c, const box_typ& box, const place_typ* o) {
  if (plc_same_super_cluster(c, o)) return false;
  const image_typ* image = image_on_side(o);
  if (!image || !image->keepouts) return false;
  const int last = std::max(design_layer_count, 1);
  const int mirror = placed_mirror(o->mirror, o->side);
  const int z = side_layer(c->side);
  for (const term_typ* k = image->keepouts; k; k = k->next_in_list) {
    // A polygon is judged whole, by its outline; its border edges are no
    // keepouts of their own.
    const ring_points polygon = turned_polygon(o, k->shape, mirror);
    const std::vector<ring_points> windows =
        polygon.empty() ? std::vector<ring_points>{} : turned_windows(o, k, mirror);
    for (const shape_typ* s = k->shape; s; s = s->next) {
      const int kind = s->objKind();
      if (kind == OBJ_VIA_KEEPOUT || kind == OBJ_WIRE_KEEPOUT) continue;
      const bool place = kind == OBJ_PLACE_KEEPOUT;
      int zlo = s->zlo, zhi = s->zhi;
      if (zlo && o->side == 1) zlo = last + 1 - s->zhi, zhi = last + 1 - s->zlo;
      const box_typ kb = turned_box(o, s, mirror);
      const auto on = [zlo, zhi](int layer) { return zlo == 0 || (zlo <= layer && layer <= zhi); };
      const auto meets = [&](const box_typ& b, int32_t gap) {
        if (!polygon.empty()) return box_near_polygon(b, gap, polygon, windows);
        const bool overlap = kb.xlo < b.xhi && b.xlo < kb.xhi && kb.ylo < b.yhi && b.ylo < kb.yhi;
        return overlap || (gap > 0 && box_gap(b, kb) < gap);
      };
      if (place) {
        if (!on(z) && !through_pin_component(c)) continue;
        if (meets(box, plc_clear_between({c, false}, {o, true}, c->side))) return true;
      } else {
        for (const term_typ* p = c->pins; p; p = p->next_in_list)
          for (const shape_typ* q = p->shape; q; q = q->next) {
            bool layer_met = q->zlo == 0 || zlo == 0;
            for (int layer = q->zlo; !layer_met && layer <= q->zhi; ++layer) layer_met = on(layer);
            if (layer_met && meets(box_typ{q->xlo, q->ylo, q->xhi, q->yhi}, 0)) return true;
          }
      }
      if (!polygon.empty()) break;
    }
  }
  return false;
}

bool on_keepout(const place_typ* c, const box_typ& box) {
  for (const design_keepout& k : design_keepouts()) {
    if (!k.net || (k.owner_kind != OBJ_KEEPOUT && k.owner_kind != OBJ_PLACE_KEEPOUT)) continue;
    for (const term_typ* t = k.net->first_term; t; t = t->pterm) {
      if (t->component()) continue;
      for (const shape_typ* s = t->shape; s; s = s->next)
        if (keepout_shape_meets(c, box, nullptr, s, k.owner_kind == OBJ_PLACE_KEEPOUT)) return true;
    }
  }
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next)
    if (o != c && counts_as_obstacle(o) && meets_carried_keepout(c, box, o)) return true;
  return false;
}

// The other way round: a keepout this component carries over another
// component (a mounting hole set down on a resistor).  A part without pins
// of its own, a bare hole, is judged by this alone.
bool own_keepouts_bar_others(const place_typ* c) {
  const image_typ* own = image_on_side(c);
  if (!own || !own->keepouts) return false;
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || !counts_as_obstacle(o)) continue;
    const body_parts* other = body_where_it_stands(o);
    if (other && meets_carried_keepout(o, other->all, c)) return true;
  }
  return false;
}

// A pin of a power net that has plane copper, standing on none of it.  The
// pieces of a plane (not its border path) are what a pin can land on; a
// net without plane copper asks nothing.
bool off_power(const place_typ* c) {
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    const net_typ* net = p->net();
    if (!net || !net->isPower()) continue;
    bool has_plane = false;
    bool on = false;
    for (const term_typ* t = net->first_term; t && !on; t = t->pterm) {
      if (!is_plane_copper(t)) continue;
      has_plane = true;
      for (const shape_typ* s = t->shape; s && !on; s = s->next)
        on = s->shapeKind() != PATH && s->xlo <= p->x && p->x <= s->xhi && s->ylo <= p->y && p->y <= s->yhi;
    }
    if (has_plane && !on) return true;
  }
  return false;
}

bool point_in_part(const room_typ& room, int32_t x, int32_t y) {
  for (const shape_typ* s = room.outline.get(); s; s = s->next)
    if (s->xlo <= x && x <= s->xhi && s->ylo <= y && y <= s->yhi) return true;
  return false;
}

// Wholly inside: on the room's side, within its box, each corner of the
// component's box in one of the room's parts.
bool room_holds(const room_typ& room, const place_typ* c, const box_typ& b) {
  if (!component_in_room(room, c)) return false;
  if (b.xlo < room.xlo || b.ylo < room.ylo || b.xhi > room.xhi || b.yhi > room.yhi) return false;
  return point_in_part(room, b.xlo, b.ylo) && point_in_part(room, b.xhi, b.ylo) &&
         point_in_part(room, b.xlo, b.yhi) && point_in_part(room, b.xhi, b.yhi);
}

// The dissipation of the components that lie in the room now: the sum kept
// with the room is that of where they lay when it was defined.
double heat_in(const room_typ& room) {
  double heat = 0.0;
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next)
    if (o->electrical && o->electrical->power > 0.0 && component_in_room(room, o)) heat += o->electrical->power;
  return heat;
}

// Height, heat and inclusion of the rooms the component lies in or is
// assigned to.
uint16_t room_violations(const place_typ* c, const box_typ& box) {
  using namespace plc_violation_bits;
  uint16_t v = 0;
  const bool pcb = !is_ic_mode();
  const double power = c->electrical ? c->electrical->power : 0.0;
  std::vector<const room_typ*> in;
  for (const room_typ& r : floor_plan().rooms)
    if (component_in_room(r, c)) in.push_back(&r);
  for (const room_typ* r : in) {
    if (pcb && !height_fits(*r, c)) v |= kHeight;
    if (pcb && power > 0.0 && r->heat_limit > 0.0 && heat_in(*r) > r->heat_limit) v |= kOverheat;
  }
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp) return v;
  const auto lies_in = [&in](const std::string& name) {
    return std::any_of(in.begin(), in.end(), [&name](const room_typ* r) { return r->name == name; });
  };
  for (const std::string& name : fp->rooms.lists[kExcludeHard])
    if (lies_in(name)) v |= kRoom;
  for (const std::string& name : fp->rooms.lists[kExcludeSoft])
    if (lies_in(name)) v |= kOffRoom;
  for (const std::string& name : fp->rooms.lists[kIncludeHard]) {
    const room_typ* r = find_room(name.c_str());
    if (r && !room_holds(*r, c, box)) v |= kRoom;
  }
  for (const std::string& name : fp->rooms.lists[kIncludeSoft]) {
    const room_typ* r = find_room(name.c_str());
    // A room that only limits heights asks nothing of where its members lie.
    if (r && r->constraints != room_constraint::kHeight && !lies_in(name)) v |= kOffRoom;
  }
  return v;
}

}  // namespace

int plc_orientation_code(double rotation, int mirror) {
  double r = std::fmod(rotation, 360.0);
  if (r < 0) r += 360.0;
  int quarter = -1;
  for (int q = 0; q < 4; ++q)
    if (std::fabs(r - 90.0 * q) <= 1e-6) quarter = q;
  if (std::fabs(r - 360.0) <= 1e-6) quarter = 0;
  if (quarter < 0) return 0xff;
  // Mirroring in both axes is half a turn.
  const int m = mirror == 4 ? 0 : mirror & 3;
  if (m == 3) return 1 << ((quarter + 2) % 4);
  if (m == 0) return 1 << quarter;
  // Mirrored in y is mirrored in x and turned half round.
  const int q = m == 2 ? quarter : (quarter + 2) % 4;
  const bool convention = rotate_first_switch;
  static const int plain[4] = {0x10, 0, 0x40, 0};
  if (q == 0 || q == 2) return plain[q];
  return (q == 1) == convention ? 0x20 : 0x80;
}

bool plc_components_share_a_side(const place_typ* a, const place_typ* b) { return share_a_side(a, b); }

bool plc_bodies_meet(const place_typ* c, const place_typ* o) {
  body_parts body;
  return c && o && body_of(c, body) && body_meets_other(c, body, o, plc_largest_spacing());
}

bool plc_component_body_box(const place_typ* c, box_typ& box) {
  body_parts body;
  if (!body_of(c, body)) return false;
  box = body.all;
  return true;
}

uint16_t plc_check_component(const place_typ* c) {
  using namespace plc_violation_bits;
  uint16_t v = 0;
  box_typ box;
  const bool has_box = box_of(c, box);
  if (has_box && plc_check_off_board(c)) return kOffBoard;
  body_parts body;
  if (has_box && body_of(c, body)) {
    if (body_conflict(c, body)) v |= kOverlap;
    if (on_keepout(c, body.all)) v |= kKeepout;
    if (pads_break_routing_clearance(c, box)) v |= kRoute;
    // Outside a trial the clearance pass below finds these, on the part whose
    // body it is.
    if (placed_only_flag() && body_over_other_side_pads(c, body)) v |= kRoute;
  }
  // What the body and the pins meet in the place and route indexes.  A
  // trial's body has not moved with it; the trial's own tests stand.
  if (!placed_only_flag() && has_box) {
    uint16_t met = 0;
    place_typ* self = const_cast<place_typ*>(c);
    plc_check_clearance(self, self->body, nullptr, &met);
    if (met == kOffBoard) return kOffBoard;
    v |= met & (kOverlap | kKeepout | kRoute);
  }
  if (!(v & kKeepout) && own_keepouts_bar_others(c)) v |= kKeepout;
  if (has_box && !floor_plan().rooms.empty()) v |= room_violations(c, box);
  if (!is_ic_mode() && off_power(c)) v |= kOffPower;
  if (!is_ic_mode()) {
    const int permitted = plc_component_permitted_side(c);
    if (permitted != 2 && permitted != c->side) v |= kSide;
  }
  if (orientation_refused(c)) v |= kOrient;
  if (plc_off_grid(c)) v |= kOffGrid;
  return v;
}

uint16_t plc_check_trial(const place_typ* c) {
  bool& only = placed_only_flag();
  const bool saved = only;
  only = true;
  const uint16_t v = plc_check_component(c);
  only = saved;
  return v;
}

uint16_t plc_violation_flags(const place_typ* c) {
  auto it = words().find(c);
  return it == words().end() ? 0 : it->second;
}

namespace {

// Set while the violation report is written: the lines go into its file
// rather than to the messages.
FILE*& violation_report_file() {
  static FILE* file = nullptr;
  return file;
}

void put_violation_line(const char* key, const char* const args[10]) {
  if (FILE* f = violation_report_file()) {
    char* text = message_text(key, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8],
                              args[9]);
    out_fprintf(f, "%s\n", text ? text : "");
    delete[] text;
    return;
  }
  emit_message(key, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9]);
}

}  // namespace

void plc_print_comp_violations(const place_typ* c, uint16_t bits) {
  using namespace plc_violation_bits;
  if (bits & kOffBoard) {
    const char* args[10] = {c->name()};
    put_violation_line("offBoardComp", args);
    return;
  }
  struct item {
    uint16_t bit;
    const char* key;
  };
  static const item errors[] = {{kKeepout, "onKeepout"},   {kOverlap, "overlapComp"},  {kSide, "violateSide"},
                                {kOrient, "violateOrient"}, {kHeight, "violateHeight"}, {kOverheat, "overheatRoom"},
                                {kRoom, "violateRoom"},    {kRoute, "violateRoute"},   {kPower, "violatePower"}};
  static const item warnings[] = {{kOffPower, "offPower"}, {kOffGrid, "offPlaceGrid"}, {kOffRoom, "offRoom"}};
  auto line = [&](const char* head, const char* key, const item* list, size_t n) {
    std::vector<std::string> parts{message_string(head, c->name())};
    for (size_t i = 0; i < n; ++i)
      if (bits & list[i].bit) parts.push_back(message_string(list[i].key));
    parts.resize(10);
    const char* args[10];
    for (size_t i = 0; i < 10; ++i) args[i] = parts[i].c_str();
    put_violation_line(key, args);
  };
  if (bits & kErrors) line("errorComp", "compErrors", errors, std::size(errors));
  if (bits & 0xf000) line("warningComp", "compWarnings", warnings, std::size(warnings));
}

namespace {

// Bit of place_typ::placement_flags: the component waits for the re-check.
constexpr uint32_t kRecheckMark = 0x200;

bool& rules_changed_flag() {
  static bool changed = false;
  return changed;
}

}  // namespace

void plc_store_violations(const place_typ* c) {
  if (c) words()[c] = plc_check_component(c);
}

void plc_mark_for_recheck(place_typ* c) {
  if (c) c->placement_flags |= kRecheckMark;
}

void plc_note_place_rules_changed() { rules_changed_flag() = true; }
bool plc_place_rules_changed() { return rules_changed_flag(); }

int plc_recheck_place_rules() {
  int with_errors = 0;
  if (!rules_changed_flag()) return -1;
  emit_message("rechkForPlaceRule");
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c->placement_flags & kRecheckMark) {
      c->placement_flags &= ~kRecheckMark;
      if (c->state_word & place_state::kPlaced) words()[c] = plc_check_component(c);
    }
    if (plc_violation_flags(c) & plc_violation_bits::kErrors) ++with_errors;
  }
  rules_changed_flag() = false;
  return with_errors;
}

int plc_check(bool selected_only, bool print_lines) {
  int with_errors = 0;
  // A design just loaded, or rules just edited, leave the compiled rules
  // stale; the clearance tests below read them, so they are compiled here
  // rather than halfway through the first pair of components.
  if (rules_stale_flag) set_rules_for_wire(nullptr);
  // The check answers a place-rule change, whichever components it took:
  // the next placement command does not check the marked ones again.
  rules_changed_flag() = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (selected_only && !c->isSelected()) continue;
    c->placement_flags &= ~kRecheckMark;
    const uint16_t v = plc_check_component(c);
    words()[c] = v;
    if (v && print_lines) plc_print_comp_violations(c, v);
    if (v & plc_violation_bits::kErrors) ++with_errors;
  }
  // A placement never checked before opens its history with this check.
  if (plc_history().empty()) plc_add_history(0, 0, plc_action::kCheck, 0);
  return with_errors;
}

void plc_violation_summary(FILE* f, bool selected_only) {
  using namespace plc_violation_bits;
  struct count {
    uint16_t bit;
    const char* format;
    int n = 0;
  };
  count errors[] = {{kOffBoard, "  Off-board Components:         %10d\n"},
                    {kOverlap, "  Component Violations:         %10d\n"},
                    {kRoute, "  Routing Object Violations:    %10d\n"},
                    {kKeepout, "  Keepout Violations:           %10d\n"},
                    {kOrient, "  Orientation Errors:           %10d\n"},
                    {kSide, "  Placement Layer Errors:       %10d\n"},
                    {kHeight, "  Height Violations:            %10d\n"},
                    {kOverheat, "  Components in Overheated Room:%10d\n"},
                    {kRoom, "  Floor_plan Violations:        %10d\n"}};
  count warnings[] = {{kOffGrid, "  Off-grid:            %10d\n"},
                      {kOffRoom, "  Off Soft Bound Room: %10d\n"},
                      {kOffPower, "  Off Power Plane:     %10d\n"}};
  int violating = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (selected_only && !c->isSelected()) continue;
    const uint16_t v = plc_violation_flags(c);
    if (v) ++violating;
    for (count& e : errors)
      if (v & e.bit) ++e.n;
    for (count& w : warnings)
      if (v & w.bit) ++w.n;
  }
  if (violating == 0) {
    out_fprintf(f, "No Placement Conflicts Detected.\n");
    return;
  }
  char* title = message_text("errorsReportSummary", selected_only ? "Selected" : "All");
  out_fprintf(f, "\n%s\n\n", title ? title : "");
  delete[] title;
  out_fprintf(f, "PART I.  Violations\n\n");
  for (const count& e : errors) out_fprintf(f, e.format, e.n);
  out_fprintf(f, "\nPART II.  Warnings\n\n");
  for (const count& w : warnings) out_fprintf(f, w.format, w.n);
}

int plc_report_violations(FILE* f) {
  const char* rule = "----------------------------------------------------------\n";
  char* title = message_text("errorsReportTitle", "");
  out_fprintf(f, "%s\n\n%s", title ? title : "", rule);
  delete[] title;
  const bool selected_only = any_component_selected();
  // The check's own lines would come again in the list below, so it runs
  // without them.
  plc_check(selected_only, false);
  plc_violation_summary(f, selected_only);
  bool listed = false;
  for (const room_typ& r : floor_plan().rooms) {
    // A room without a limit of its own is never overheated.
    if (r.heat_limit < 0.0) continue;
    const double current = heat_in(r);
    if ((r.heat_limit <= 0.0 && current <= 0.0) || r.heat_limit >= current) continue;
    if (!listed) {
      out_fprintf(f, "%s\n", rule);
      out_fprintf(f, "\n## The Overheated Rooms:\n\n");
      out_fprintf(f, "     Room Id             Allowed           Currently\n");
      out_fprintf(f, " ===============     ===============    ===============\n");
      listed = true;
    }
    out_fprintf(f, "     %s            %10.4f          %10.4f\n", r.name.c_str(), r.heat_limit, current);
  }
  if (listed) out_fprintf(f, "\n");
  out_fprintf(f, "%s\n", rule);
  violation_report_file() = f;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (selected_only && !c->isSelected()) continue;
    if (const uint16_t v = plc_violation_flags(c)) plc_print_comp_violations(c, v);
  }
  violation_report_file() = nullptr;
  out_fprintf(f, "%s", rule);
  return 0;
}

void plc_reset_violations() {
  rules_changed_flag() = false;
  words().clear();
  kept_bodies().clear();
}
