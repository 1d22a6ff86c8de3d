#include "place/engine/engine_services.h"

#include <algorithm>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "geometry/box.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"
#include "rules/largest_clearance.h"

void plc_set_comp_location(place_typ* c, int32_t x, int32_t y, int rotation, int side) {
  if (!c) return;
  if (c->x == x && c->y == y && c->rotation == component_rotation_hundredths(rotation) && c->side == side) return;
  plc_place(c, x, y, rotation, side, c->mirror, 0);
}

void plc_set_comp_location_flipped(place_typ* c, int32_t x, int32_t y, int rotation, int side, int flip) {
  if (!c) return;
  c->flip_byte = static_cast<uint8_t>(flip);
  plc_place(c, x, y, rotation, side, flip, 0);
}

void plc_place_comp(place_typ* c, int placed, int32_t x, int32_t y, double rotation, int side, int update) {
  if (!c) return;
  (void)update;
  plc_undoable_place_comp(c, x, y, rotation, side, c->mirror);
  if (placed) plc_set_placed(c, true);
}

namespace {

bool through_hole(const place_typ* c) { return plc_image(plc_side_image(c, c->side)).mount_kind == 0; }

// Two components meet when they share a side; a through-hole component's
// leads pass through the board, so it meets the components of both sides.
bool share_a_side(const place_typ* a, const place_typ* b) {
  return a->side == b->side || through_hole(a) || through_hole(b);
}

// The signal layer of a placement side: the first layer for the front,
// the last for the back.
int side_layer(int side) { return side == 1 ? std::max(design_layer_count, 1) : 1; }

// The box of the component's pins, its own shapes and its image's outline
// where it stands.
bool body_box(const place_typ* c, box_typ& box) {
  if (!component_box(c, box)) return false;
  const image_typ* image = plc_side_image(c, c->side);
  if (!image || !image->outline) return true;
  int32_t xlo, ylo, xhi, yhi;
  rect_list_bbox(image->outline, &xlo, &ylo, &xhi, &yhi);
  if (xlo > xhi || ylo > yhi) return true;
  const int mirror = placed_mirror(c->mirror, c->side);
  for (const int32_t dx : {xlo, xhi})
    for (const int32_t dy : {ylo, yhi}) {
      int32_t x = 0, y = 0;
      rotate_offset(c->x, c->y, dx, dy, &x, &y, c->rotation * 0.01, mirror);
      box.xlo = std::min(box.xlo, x), box.ylo = std::min(box.ylo, y);
      box.xhi = std::max(box.xhi, x), box.yhi = std::max(box.yhi, y);
    }
  return true;
}

// Bodies closer than the body clearance the rules ask (or overlapping).
bool body_too_close(const place_typ* c, const box_typ& box) {
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || !plc_is_placed(o) || !share_a_side(c, o)) continue;
    box_typ other;
    if (!body_box(o, other)) continue;
    if (other.xlo < box.xhi && box.xlo < other.xhi && other.ylo < box.yhi && box.ylo < other.yhi) return true;
    if (box_gap(box, other) < std::max(plc_body_clearance(c, o, c->side), 0)) return true;
  }
  return false;
}

// A pad of the component closer to a pad of another component than the
// routing rules allow between them, on a layer both reach.
bool pads_break_routing_clearance(const place_typ* c, const box_typ& box) {
  const int32_t reach = std::max(design_largest_clearance(), 0);
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || !plc_is_placed(o) || !share_a_side(c, o)) continue;
    box_typ other;
    if (!component_box(o, other) || box_gap(box, other) > reach) continue;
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

// A keepout of the board on the component's signal layer under its body.
bool on_keepout(const place_typ* c, const box_typ& box) {
  const int layer = side_layer(c->side);
  for (const plc_keepout_box& k : plc_keepout_list()) {
    if (k.first_layer != 0 && k.last_layer != 0 && (layer < k.first_layer || layer > k.last_layer)) continue;
    if (k.xlo < box.xhi && box.xlo < k.xhi && k.ylo < box.yhi && box.ylo < k.yhi) return true;
  }
  return false;
}

}  // namespace

// The placement model's check judges the rules it holds (the placement
// area, pad clearances, sides, orientations).  Stand-in until that check
// finds body and keepout conflicts itself: the engine tests the bodies of
// the components that share a side against the body clearance, their pads
// against the routing clearance, and the board's keepouts on the
// component's signal layer by overlap alone (no spacing to a keepout is
// looked up).
int plc_try_position(place_typ* c, int32_t x, int32_t y, double rotation, int side) {
  if (!c) return 0;
  plc_set_comp_location(c, x, y, static_cast<int>(rotation), side);
  box_typ box;
  if (!body_box(c, box)) return 0;
  // The cheap body test first: a body conflict makes the pad test moot.
  if (body_too_close(c, box)) return plc_violation_bits::kOverlap;
  int result = plc_check_component(c) & plc_violation_bits::kErrors;
  if (result & plc_violation_bits::kOffBoard) return result;
  if (on_keepout(c, box)) result |= plc_violation_bits::kKeepout;
  if (!result && pads_break_routing_clearance(c, box)) result |= plc_violation_bits::kRoute;
  return result;
}

void plc_side_blocked(place_typ* c, int side, int* blocked) {
  const int permitted = plc_component_permitted_side(c);
  *blocked = permitted != 2 && permitted != side ? 1 : 0;
}

int plc_rotation_of_orientation(place_typ* c, int side) {
  int r[4];
  plc_permitted_orients(c, side, &r[0], &r[1], &r[2], &r[3]);
  for (int i = 0; i < 4; ++i)
    if (r[i]) return 90 * i;
  return 0;
}
