#include "place/engine/engine_services.h"

#include "database/component.h"
#include "database/rotate.h"
#include "place/commands/place_ops.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/place_engine_state.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"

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

// The placement model's check, on the placed components alone: the
// components waiting beside the board for their turn are no obstacles.
int plc_try_position(place_typ* c, int32_t x, int32_t y, double rotation, int side) {
  if (!c) return 0;
  plc_set_comp_location(c, x, y, static_cast<int>(rotation), side);
  return plc_check_trial(c) & plc_violation_bits::kErrors;
}

int plc_check_pair_position(place_typ* a, int32_t ax, int32_t ay, double a_rotation, int a_side, place_typ* b,
                            int32_t bx, int32_t by, double b_rotation, int b_side) {
  if (!a || !b || plc_keeps_exact_position(a) || plc_keeps_exact_position(b)) return 1;
  // Both move before either is checked: each must meet the other where it
  // is going, not where it stood.
  plc_set_comp_location(a, ax, ay, static_cast<int>(a_rotation), a_side);
  plc_set_comp_location(b, bx, by, static_cast<int>(b_rotation), b_side);
  return (plc_check_trial(a) | plc_check_trial(b)) & plc_violation_bits::kErrors;
}

int plc_permitted_sides(const place_typ* c, int* front, int* back) {
  const int by_rules = c ? plc_component_permitted_side(c) : 2;
  bool on[2] = {by_rules != 1, by_rules != 0};
  // A room holds its members on its own side only: rooms that all lie on
  // one side keep the component there.  Rooms of both sides leave it free.
  int room_side = -1;
  for (const plc_confining_room& r : plc_confining_rooms(c)) {
    const int s = r.room->side == 0 || r.room->side == 1 ? r.room->side : 2;
    room_side = room_side == -1 || room_side == s ? s : 2;
  }
  if (room_side == 0 || room_side == 1) {
    const bool kept[2] = {on[0] && room_side == 0, on[1] && room_side == 1};
    // The rules come first: rooms that ask for a side the rules forbid
    // leave the rules' answer.
    if (kept[0] || kept[1]) on[0] = kept[0], on[1] = kept[1];
  }
  if (front) *front = on[0] ? 1 : 0;
  if (back) *back = on[1] ? 1 : 0;
  return on[0] && on[1] ? 2 : on[1] ? 1 : 0;
}

void plc_side_blocked(place_typ* c, int side, int* blocked) {
  const int permitted = plc_permitted_sides(c, nullptr, nullptr);
  *blocked = permitted != 2 && permitted != side ? 1 : 0;
}

int plc_rotation_of_orientation(place_typ* c, int side) {
  int r[4];
  plc_permitted_orients(c, side, &r[0], &r[1], &r[2], &r[3]);
  for (int i = 0; i < 4; ++i)
    if (r[i]) return 90 * i;
  return 0;
}
