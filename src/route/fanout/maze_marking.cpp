#include "route/fanout/maze_marking.h"

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

bool mark_maze(term_typ*, term_typ*, wire_typ*, net_typ*, link_typ*) { return true; }
void clear_maze_marks(net_typ*, link_typ*) {}
void collect_partner_path(guide_typ*, term_typ**, term_typ**) {}
void release_partner_path() {}
void unmark_shape_chain(shape_typ* first) {
  for (shape_typ* s = first; s; s = s->next) s->setMazeSourceMark(false), s->setMazeTargetMark(false);
}
bool mark_term_shapes(int, term_typ*, int) { return false; }
void mark_terminal_and_stack(int, term_typ*, int) {}
void mark_terminal_pair(term_typ*, term_typ*) {}
void mark_connection_side(net_typ*, term_typ*, int, int, int, int, link_typ*, bool) {}
int32_t mark_wire_shapes(int, shape_typ*, int, int32_t used, int32_t) { return used; }
bool split_shape_for_marking(shape_typ*, int32_t, int32_t, int32_t) { return false; }
int marking_cost(int32_t, int32_t) { return 0; }
void queue_marking_seed(shape_typ*, int, int) {}
void seed_deferred_probes() {}
bool fat_pin_blocks_target(term_typ*, bool) { return false; }
