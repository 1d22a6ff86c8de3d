#include "route/bus_power/plowing.h"

#include <algorithm>

#include "database/routing/probe.h"
#include "database/routing/router_state.h"
#include "geometry/shape.h"
#include "route/maze/drawing_state.h"
#include "route/push/level_push.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

bool plow_in_progress = false;

int plow_push_direction(int direction, int aside_kind) {
  if (aside_kind != 1 && aside_kind != 2) return 0;
  const bool first = aside_kind == 1;
  switch (direction) {
    case DIR_N: return first ? DIR_W : DIR_E;
    case DIR_S: return first ? DIR_E : DIR_W;
    case DIR_E: return first ? DIR_N : DIR_S;
    case DIR_W: return first ? DIR_S : DIR_N;
    default: return 0;
  }
}

bool plow_jumped_wire(probe_typ* probe, probe_typ* child) {
  (void)child;
  if (!probe || !probe->jumped || probe->kind() != RECT) return false;
  const int going = probe->dir();
  const int kind = static_cast<int>((probe->pflags & probe_flags::kJumpAsideKind) >> 6);
  const int push = plow_push_direction(going, kind);
  if (!push) return false;
  shape_typ* jumped = probe->jumped;
  // A wire of the path's own net, or one already gone, is not in the way.
  if (!jumped->zoned() || jumped->objKind() != OBJ_WIRE || !jumped->canHaveNet() ||
      jumped->getNet() == router_current_net)
    return true;
  // The new wire's copper along the probe's track: the push moves what
  // lies in it out on the push side, clearance and all.
  const int32_t half = std::max<int32_t>(layer_wire_width(probe->zlo), 1) / 2;
  const bool vertical = going == DIR_N || going == DIR_S;
  shape_typ area;
  area.setShapeKind(RECTANGLE);
  area.setObjKind(OBJ_PENALTY);
  area.setDir(going);
  area.set(vertical ? probe->xlo - half : probe->xlo, vertical ? probe->ylo : probe->ylo - half,
           vertical ? probe->xhi + half : probe->xhi, vertical ? probe->yhi : probe->yhi + half);
  area.setDiameter(2 * half);
  area.setLayers(probe->zlo, probe->zhi);
  level_push_context& c = level_push_state;
  const bool whole = c.whole_box;
  c.whole_box = true;
  level_set_net(router_current_net);
  const int r = level_push_rectangle(&area, push, nullptr);
  level_set_net(nullptr);
  c.whole_box = whole;
  if (trace_output_on) {
    if (r < 0) out_printf("## Plow fail going %d, push %d \n", going, push);
    else out_printf("## Plow okay going %d, push %d\n", going, push);
  }
  return r >= 0;
}
