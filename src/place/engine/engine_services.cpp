#include "place/engine/engine_services.h"
#include "place/model/place_rules.h"

#include "database/component.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"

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

bool boxes_overlap(const int32_t a[4], const int32_t b[4]) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

bool through_hole(const place_typ* c) { return plc_image(plc_side_image(c, c->side)).mount_kind == 0; }

}  // namespace

// Stand-in until the placement model's position check (rooms, place rules,
// clearances) exists: a position is legal when the component's pins lie
// inside the placement extent and clear of every other placed component on
// the same side (a through-hole component takes both sides).
int plc_try_position(place_typ* c, int32_t x, int32_t y, double rotation, int side) {
  if (!c) return 0;
  plc_set_comp_location(c, x, y, static_cast<int>(rotation), side);
  int32_t box[4];
  int zlo = 0, zhi = 0;
  if (!component_bbox(c, &box[0], &box[1], &box[2], &box[3], &zlo, &zhi)) return 0;
  int result = 0;
  const plc_extent_box& e = plc_engine.plc_extent;
  if (box[0] < e.xlo || box[1] < e.ylo || box[2] > e.xhi || box[3] > e.yhi) result |= plc_violation::kOutsideBoundary;
  const bool mine_through = through_hole(c);
  for (place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || !plc_is_placed(o)) continue;
    if (o->side != side && !mine_through && !through_hole(o)) continue;
    int32_t other[4];
    if (!component_bbox(o, &other[0], &other[1], &other[2], &other[3], &zlo, &zhi)) continue;
    if (boxes_overlap(box, other)) {
      result |= plc_violation::kOverlap;
      break;
    }
  }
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
