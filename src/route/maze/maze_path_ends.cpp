/*
 * Walks the psource links from maze.target_probe to the last shape that is still a probe and
 * copies both ends by value, so the record does not point into the live chain.
 */
#include "route/maze/maze_path_ends.h"

#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"

namespace {
// The copies of the ends of the last pair-mode path, made on first use.
shape_typ* path_first = nullptr;
shape_typ* path_last = nullptr;
}  // namespace

void record_maze_path_ends() {
  if (!route_attempt.pair_routing || !maze.target_probe) return;
  const shape_typ* last = maze.target_probe;
  for (const shape_typ* p = maze.target_probe; is_probe(p); p = static_cast<const probe_typ*>(p)->psource) last = p;
  if (!path_first) path_first = new_shape(), path_last = new_shape();
  *path_first = *static_cast<const shape_typ*>(maze.target_probe);
  *path_last = *last;
  // The copied next links lead into the queue's bucket chains, so they are cut here.
  path_first->next = path_last->next = nullptr;
}

const shape_typ* maze_path_first_probe() { return path_first; }
const shape_typ* maze_path_last_probe() { return path_last; }
