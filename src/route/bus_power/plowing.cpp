#include "route/bus_power/plowing.h"

#include <algorithm>
#include <cstdint>

#include "database/net.h"
#include "database/rule_record.h"
#include "database/routing/probe.h"
#include "geometry/shape.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/skyline.h"
#include "route/push/level_push.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo_commands.h"

bool plow_in_progress = false;

int plow_push_direction(int direction, int mode) {
  if (mode != 1 && mode != 2) return 0;
  const bool second = mode == 2;
  switch (direction) {
    case DIR_N: return second ? DIR_E : DIR_W;
    case DIR_S: return second ? DIR_W : DIR_E;
    case DIR_E: return second ? DIR_S : DIR_N;
    case DIR_W: return second ? DIR_N : DIR_S;
    default: return 0;
  }
}

namespace {

// Where a probe going in `dir` starts, and where the child takes over,
// along the probe's axis.
int32_t near_end(const probe_typ* p, int dir) {
  switch (dir) {
    case DIR_N: return p->ylo;
    case DIR_S: return p->yhi;
    case DIR_E: return p->xlo;
    default: return p->xhi;
  }
}

void trace_outcome(bool ok, int going, int push) {
  if (!trace_output_on) return;
  if (!ok) out_printf("## Plow fail going %d, push %d \n", going, push);
  else if (log_level >= 2) out_printf("## Plow okay going %d, push %d\n", going, push);
}

}  // namespace

bool plow_jumped_wire(probe_typ* probe, probe_typ* child) {
  shape_typ* r = probe ? probe->jumped : nullptr;
  if (!r || !child || probe->kind() != RECT) return false;
  const int going = probe->dir();
  const int push = plow_push_direction(going, static_cast<int>((probe->pflags & probe_flags::kJumpAsideKind) >> 6));
  if (!push) return false;
  // Only a live path segment that the push code may move is plowed; one
  // that is gone, or of the path's own net, is in nobody's way.
  if (r->objKind() != OBJ_WIRE || !r->p_object || !r->isPath() || r->isDeleted() || !r->zoned()) return true;
  net_typ* net = r->getNet();
  if (net && net == maze_net()) return true;
  if (!rtrfr_is_pushable(r, 0)) {
    trace_outcome(false, going, push);
    return false;
  }
  // The new wire along the track, from where the probe starts to where its
  // child takes over, as wide as the plowed segment, grown by the clearance
  // the two nets keep: whatever the push leaves outside that stays clear.
  const bool vertical = going == DIR_N || going == DIR_S;
  const int layer = r->zlo;
  const int32_t line = vertical ? probe->xpt : probe->ypt;
  const int32_t a = near_end(probe, going), b = near_end(child, going);
  const int32_t room = r->diameter / 2 + maze_conductor_clearance(RULE_WIRE, r, net, layer, RULE_WIRE, false);
  shape_typ area;
  area.setShapeKind(RECTANGLE);
  area.setObjKind(OBJ_PENALTY);
  area.setDir(DIR_N);
  if (vertical) area.set(line - room, std::min(a, b), line + room, std::max(a, b));
  else area.set(std::min(a, b), line - room, std::max(a, b), line + room);
  area.setDiameter(r->diameter);
  area.setLayers(layer, r->zhi);
  level_push_context& c = level_push_state;
  const bool whole = c.whole_box;
  net_typ* const pushing = c.pushing_net;
  c.whole_box = true;
  level_set_net(maze_net());
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const bool ok = level_push_rectangle(&area, push, nullptr) >= 0;
  if (ok) release_checkpoint(checkpoint);
  else restore_checkpoint(checkpoint);
  c.whole_box = whole;
  level_set_net(pushing);
  trace_outcome(ok, going, push);
  return ok;
}
