/*
 * Lays a cluster out around a member that already stands on the board. It gathers the cluster's
 * movable members, takes the one recorded at offset 0,0 as the anchor, derives the block's side
 * and turn from it, then computes a target for each member before placing them. Every early exit
 * returns 0 with nothing moved.
 */
#include "place/commands/cluster_reference.h"

#include <cmath>
#include <vector>

#include "database/component.h"
#include "place/engine/cluster_place.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/pgroups.h"
#include "place/engine/place_engine_state.h"
#include "place/model/floor_plan_model.h"

namespace {

// The component's rotation is in hundredths of a degree; the result is whole degrees from 0 to
// 359, so -9000 gives -90, then 270.
int degrees_of(const place_typ* c) {
  const int r = static_cast<int>(std::lround(c->rotation / 100.0)) % 360;
  return r < 0 ? r + 360 : r;
}

// Same range as above, but the recorded rotation is already in degrees, so nothing is divided.
int whole_degrees(double rotation) {
  const int r = static_cast<int>(std::lround(rotation)) % 360;
  return r < 0 ? r + 360 : r;
}

// The members the record keeps an offset for, in the record's order.
std::vector<place_typ*> offset_members(const macro_typ& m) {
  std::vector<place_typ*> out;
  for (const macro_element& el : m.elements) {
    // Fixed components are left out, so one can be neither moved nor chosen as the reference.
    if (el.kind != 1 || !el.component || el.component->fixed()) continue;
    const place_fp_typ* fp = component_fp_if_any(el.component);
    if (fp && fp->has_relative && fp->super_cluster == m.name) out.push_back(el.component);
  }
  return out;
}

}  // namespace

int plc_place_cluster_at_reference(const pgroup& g) {
  if (g.cluster.empty()) return 0;
  const macro_typ* m = find_cluster(g.cluster.c_str());
  if (!m) return 0;
  const std::vector<place_typ*> members = offset_members(*m);
  place_typ* ref = nullptr;
  for (place_typ* c : members) {
    const relative_place& r = component_fp_if_any(c)->relative;
    // The first zero offset in record order wins. The placement record needs no null check, as
    // offset_members admits only components that have one.
    if (r.x == 0 && r.y == 0) {
      ref = c;
      break;
    }
  }
  if (!ref) return 0;
  const relative_place& rr = component_fp_if_any(ref)->relative;
  // The block goes to the far side when the reference stands there but
  // was recorded near, and turns so that the reference keeps its rotation
  // (on the far side a block's turn is read mirrored).
  const int reference = whole_degrees(rr.rotation);
  const int side = ref->side == 1 && rr.side == 0 ? 1 : 0;
  // A far-side reference at 90 gives 270; the outer remainder turns 360 back into 0.
  const int rotation = side == 1 ? (360 - degrees_of(ref)) % 360 : degrees_of(ref);
  const int32_t ox = ref->x, oy = ref->y;
  struct target {
    place_typ* c;
    int32_t x, y;
    int rotation, side;
  };
  std::vector<target> targets;
  for (place_typ* c : members) {
    const relative_place& r = component_fp_if_any(c)->relative;
    // Once the block is on the far side, each member goes to side 1 whatever side it was recorded
    // on.
    const int own_side = side == 1 ? 0 : (r.side ? 1 : 0);
    target t{c, ox, oy, 0, side == 1 ? 1 : own_side};
    t.rotation = plc_member_rotation(whole_degrees(r.rotation), own_side, side, rotation, reference);
    plc_member_origin(ox, oy, r.x, r.y, rotation, side, &t.x, &t.y);
    targets.push_back(t);
  }
  const int redraw = plc_engine.redraw_mode;
  for (const target& t : targets) {
    plc_place_comp(t.c, 1, t.x, t.y, t.rotation, t.side, redraw);
    plc_snap_pins_to_grid(t.c);
    plc_conn_sync_component(t.c);
  }
  // The count includes the reference, which is placed again with the others.
  return static_cast<int>(targets.size());
}
