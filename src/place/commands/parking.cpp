// The parking area of unplaced components: columns left of the placement
// area that fill from the bottom upwards and then move leftwards, so that
// what the unplace command takes off the board stays in sight and can be
// picked up again.
#include "place/commands/parking.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/placement/place_data.h"
#include "geometry/box.h"
#include "geometry/clearance_tests.h"
#include "place/commands/place_ops.h"
#include "place/commands/undo_place.h"
#include "place/engine/place_engine_state.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "place/model/place_model.h"

namespace {

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The next parking point of the current unplace run.
struct parking_point {
  bool set = false;
  int32_t x = 0, y = 0;
};

parking_point& next_point() {
  static parking_point p;
  return p;
}

using component_boxes = std::vector<std::pair<place_typ*, box_typ>>;

// The boxes of the components where they stand now (an undo may have
// brought parked ones back since the last component was parked).
component_boxes collect_boxes() {
  component_boxes boxes;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ b;
    if (plc_component_body_box(c, b)) boxes.emplace_back(c, b);
  }
  return boxes;
}

bool has_type(const place_typ* c, elec_type_word bits) { return c->electrical && (c->electrical->type & bits) != 0; }

// A member of a super cluster one of whose members is fixed: the cluster
// stays, so none of its members is parked.
bool in_fixed_super_cluster(const place_typ* c) {
  const macro_typ* super = plc_super_cluster_of(c);
  if (!super) return false;
  for (const place_typ* m : plc_cluster_members(*super))
    if (m->fixed()) return true;
  return false;
}

// What is parked at one point: the component alone, or each member of its
// super cluster where the cluster's relative placement puts it.
struct parked_piece {
  place_typ* component;
  bool relative;  // placed through the cluster's relative placement
  relative_place where;
  box_typ reach;  // its box about the point, measured at the extents' corner
};

// Puts the pieces with the point (x, y), unturned on the front.
void place_pieces(const std::vector<parked_piece>& pieces, int32_t x, int32_t y) {
  for (const parked_piece& p : pieces) {
    if (!p.relative) {
      plc_place(p.component, x, y, 0.0, 0, 0, 0);
      continue;
    }
    const member_pose to = plc_super_member_placement(p.where, x, y, 0.0, 0, 0);
    plc_place(p.component, to.x, to.y, to.rotation, to.side, to.mirror, 0);
  }
}

bool member_of(const std::vector<parked_piece>& pieces, const place_typ* c) {
  return std::any_of(pieces.begin(), pieces.end(), [c](const parked_piece& p) { return p.component == c; });
}

// Whether another component, on a side one of the pieces meets, touches a
// piece with the point at (x, y).
bool spot_taken(const std::vector<parked_piece>& pieces, const component_boxes& others, int64_t x, int64_t y) {
  for (const parked_piece& p : pieces) {
    const box_typ b(clamp32(x + p.reach.xlo), clamp32(y + p.reach.ylo), clamp32(x + p.reach.xhi),
                    clamp32(y + p.reach.yhi));
    for (const auto& [o, ob] : others)
      if (!member_of(pieces, o) && plc_components_share_a_side(p.component, o) && box_intersects(b, ob.xlo, ob.ylo, ob.xhi, ob.yhi)) return true;
  }
  return false;
}

}  // namespace

void plc_reset_parking() { next_point() = parking_point(); }

parking_area plc_parking_steps() {
  parking_area a;
  a.extents = plc_placement_area();
  const design_box pcb = pcb_boundary_box();
  const int64_t w = static_cast<int64_t>(pcb.xhi) - pcb.xlo, h = static_cast<int64_t>(pcb.yhi) - pcb.ylo;
  a.work = {clamp32(pcb.xlo - w), clamp32(pcb.ylo - h), clamp32(pcb.xhi + w), clamp32(pcb.yhi + h)};
  const design_box& e = a.extents;
  a.px = clamp32(e.xlo - (static_cast<int64_t>(e.xlo) - a.work.xlo) / 32);
  a.pylo = clamp32(e.ylo - (static_cast<int64_t>(e.ylo) - a.work.ylo) / 4);
  a.pyhi = clamp32(e.yhi + (static_cast<int64_t>(a.work.yhi) - e.yhi) / 4);
  a.sx = clamp32((static_cast<int64_t>(a.px) - a.work.xlo) / 32);
  a.sy = clamp32((static_cast<int64_t>(a.pyhi) - a.pylo) / 16);
  return a;
}

bool plc_park_component(place_typ* c, bool restart, int kind) {
  if (!c) return false;
  if (c->fixed() || in_fixed_super_cluster(c)) return false;
  const bool small = has_type(c, elec_type::kSmall);
  if ((kind == kParkCapacitors || kind == kParkDiscretes || kind == kParkResistors || kind == kParkSmall) && !small)
    return false;
  parking_point& next = next_point();
  const component_boxes others = collect_boxes();

  // A member of a super cluster takes the whole cluster with it, each
  // member where the cluster's relative placement puts it.
  std::vector<parked_piece> pieces;
  const macro_typ* super = plc_super_cluster_of(c);
  if (super)
    for (place_typ* m : plc_cluster_members(*super)) {
      const place_fp_typ* fp = component_fp_if_any(m);
      if (m != c && fp && fp->has_relative) pieces.push_back({m, true, fp->relative, {}});
    }
  const place_fp_typ* own = component_fp_if_any(c);
  const bool relative = super && own && own->has_relative;
  pieces.insert(pieces.begin(), {c, relative, relative ? own->relative : relative_place{}, {}});
  if (pieces.size() == 1) pieces.front().relative = false;
  for (size_t i = 1; i < pieces.size(); ++i) record_plc_place_comp(pieces[i].component, true);

  const parking_area a = plc_parking_steps();
  const design_box& e = a.extents;
  // The reach of each piece about the point, unturned on the front.
  place_pieces(pieces, e.xlo, e.ylo);
  for (parked_piece& p : pieces) {
    box_typ at;
    if (!plc_component_body_box(p.component, at)) at = box_typ(e.xlo, e.ylo, e.xlo, e.ylo);
    p.reach = box_typ(clamp32(static_cast<int64_t>(at.xlo) - e.xlo), clamp32(static_cast<int64_t>(at.ylo) - e.ylo),
                      clamp32(static_cast<int64_t>(at.xhi) - e.xlo), clamp32(static_cast<int64_t>(at.yhi) - e.ylo));
  }
  const box_typ& r = pieces.front().reach;
  const int64_t left = -static_cast<int64_t>(r.xlo), right = r.xhi, below = -static_cast<int64_t>(r.ylo),
                above = r.yhi;

  // The runs over capacitors, discretes and small parts park many small
  // ones: they step finely; a super cluster steps by whole columns and rows.
  const bool fine = kind == kParkCapacitors || kind == kParkDiscretes || kind == kParkSmall;
  const int divisor = pieces.size() > 1 ? 1 : fine ? 8 : 4;
  const int64_t step_x = std::max<int64_t>(1, a.sx / divisor), step_y = std::max<int64_t>(1, a.sy / divisor);

  int64_t x = restart || !next.set ? a.px - left : next.x;
  int64_t y = restart || !next.set ? a.pylo : next.y;
  y += below;

  // A spot left of the work area: the columns are used up, and the
  // component goes below the placement area, lower still when it would
  // stand beside the wiring there.
  const design_box signal = signal_boundary_box();
  auto fallback = [&] {
    x = e.xlo + (static_cast<int64_t>(e.xlo) - a.work.xlo) / 8;
    y = e.ylo - (static_cast<int64_t>(e.ylo) - a.work.ylo) / 4;
    if (y + above > signal.ylo && y + above < signal.yhi) y -= (static_cast<int64_t>(e.ylo) - a.work.ylo) / 3;
  };

  if (x - left < a.work.xlo) {
    fallback();
  } else {
    const bool spans_height = above + below >= static_cast<int64_t>(signal.yhi) - signal.ylo;
    while ((x + right > a.px && !spans_height) || y + above > a.pyhi) {
      if (x + right > a.px) x = a.px - right;
      if (y + above > a.pyhi) y = a.pyhi - above;
      else y += step_y;
    }
    while (spot_taken(pieces, others, x, y)) {
      if (y + above <= a.pyhi) {
        y += step_y;
        continue;
      }
      x -= step_x;
      y = a.pylo + below;
      // Columns past the work area: the spot below the board.
      if (x - left < a.work.xlo) {
        fallback();
        break;
      }
    }
  }

  next.set = true;
  next.x = clamp32(x);
  next.y = clamp32(y);
  place_pieces(pieces, next.x, next.y);
  for (const parked_piece& p : pieces) plc_set_placed(p.component, false);
  // A large part whose origin stands far left in its box: the next column
  // starts at its middle, so a small part is not set out beyond its reach.
  box_typ parked;
  if (has_type(c, elec_type::kLarge) && plc_component_body_box(c, parked) && next.x >= parked.xlo &&
      next.x <= parked.xhi && (static_cast<int64_t>(parked.xhi) - next.x) / 4 > static_cast<int64_t>(next.x) - parked.xlo)
    next.x = clamp32((static_cast<int64_t>(parked.xlo) + parked.xhi) / 2);
  return true;
}
