#include "route/fanout/maze_marking.h"

#include "database/term.h"
#include "geometry/shape.h"
#include "route/maze/maze_state.h"
#include "route/maze/probe.h"
#include "route/maze/seeding.h"

namespace {

term_typ* marked_source = nullptr;
term_typ* marked_target = nullptr;

void set_marks(term_typ* t, bool source, bool on) {
  if (!t) return;
  for (shape_typ* s = t->shape; s; s = s->next) {
    if (source) s->setMazeSourceMark(on);
    else s->setMazeTargetMark(on);
  }
}

}  // namespace

// Stand-in until fanout marks the maze in full (the wiring already joined
// to an end, the layer-pair table, re-anchored ends and the monster mode):
// the two end terminals alone are the source and the goals.
bool mark_maze(term_typ* from, term_typ* to, wire_typ*, net_typ*, link_typ*) {
  unmark_maze();
  if (!from || !to || !from->shape || !to->shape) return false;
  marked_source = from;
  marked_target = to;
  set_marks(to, false, true);
  set_marks(from, true, true);
  for (shape_typ* s = from->shape; s; s = s->next) rtrrt_seed_probes(s, 0, kSourceSideCode, 0);
  if (maze.two_sided)
    for (shape_typ* s = to->shape; s; s = s->next) rtrrt_seed_probes(s, 0, kTargetSideCode, 0);
  return true;
}

void unmark_maze() {
  set_marks(marked_source, true, false);
  set_marks(marked_target, false, false);
  marked_source = marked_target = nullptr;
}

// Stand-in until fanout bridges power pins: no connection is decided by it.
int bridge_power_pins(wire_typ*, link_typ*) { return 0; }
