/*
 * Prepares the global path of one connection as the region a maze search works in, then undoes the
 * preparation. gpath_attempt_scope publishes the chain in current_gpath_head, fit_gpath_to_terms
 * widens and orients it, and build_gpath_fence takes the window, back links and tail from the
 * result, so it has to run after the fitting. The scope's destructor calls check_global_path
 * before it drops the chain. The steps share the current_gpath pointers and one static
 * corridor_state, so only one attempt can be active at a time.
 */
#include "route/global/gpath_corridor.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "database/route_control.h"
#include "database/shapes/shape_chains.h"
#include "route/global/gpath_guidance.h"
#include "route/global/gpath_ops.h"
#include "route/global/gpath_repair.h"
#include "route/global/groute_model.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

gpath_typ* current_gpath_head = nullptr;
gpath_typ* current_gpath_tail = nullptr;

namespace {

struct corridor_state {
  // Some gpath of the current chain spans more than one layer: walls may
  // have been built.
  bool multi_layer = false;
  // Running total over all attempts; unlike the other fields it is not reset when an attempt ends.
  long long recovered = 0;
  // The connection whose chain is current: the owner of the copies that
  // extend it.
  wire_typ* connection = nullptr;
};

corridor_state& corridor() {
  static corridor_state s;
  return s;
}

// Negative means unset here, so a control explicitly set to 0 keeps its 0 and does not fall back
// to the default.
int ctrl_or(const char* name, int unset) {
  const int v = get_ctrl_value(name);
  return v < 0 ? unset : v;
}

bool pcb_global_routing() { return groute.application == 10; }

gpath_typ* last_of(gpath_typ* g) {
  while (g && g->nextGPath()) g = g->nextGPath();
  return g;
}

// The head object stays the head, and new pieces are spliced in behind it, so current_gpath_head
// and the connection's own pointer stay valid.
void extend_at_start(gpath_typ* first, const term_typ* from, wire_typ* owner) {
  gpath_typ* grown = new_net_gpath(owner, first);
  gpath_reach_term(grown, from);
  grown->setNext(first->nextGPath());
  first->setNext(grown);
  if (first->zlo > from->zhi) {
    // The head itself steps towards the terminal's layer and leaves a piece behind at each step.
    // With the head on layer 4 and the terminal on layer 2, it is set to 3 and then to 2.
    for (int i = first->zlo - 1; i >= from->zhi; --i) {
      gpath_typ* c = new_net_gpath(owner, first);
      c->setNext(first->nextGPath());
      first->setNext(c);
      first->setLayer(i);
    }
  } else if (first->zhi < from->zlo) {
    for (int i = first->zhi + 1; i <= from->zlo; ++i) {
      gpath_typ* c = new_net_gpath(owner, first);
      c->setNext(first->nextGPath());
      first->setNext(c);
      first->setLayer(i);
    }
  }
}

// The layer pieces are made from the grown piece, not from last, so they start from the box that
// already reaches the terminal.
void extend_at_end(gpath_typ* last, const term_typ* to, wire_typ* owner) {
  gpath_typ* grown = new_net_gpath(owner, last);
  gpath_reach_term(grown, to);
  grown->setNext(last->nextGPath());
  last->setNext(grown);
  auto add = [&](int i) {
    gpath_typ* c = new_net_gpath(owner, grown);
    c->setLayer(i);
    c->setNext(grown->nextGPath());
    grown->setNext(c);
  };
  if (grown->zlo > to->zhi) {
    for (int i = grown->zlo - 1; i >= to->zhi; --i) add(i);
  } else if (grown->zhi < to->zlo) {
    for (int i = grown->zhi + 1; i <= to->zlo; ++i) add(i);
  }
}

}  // namespace

int32_t corridor_tile_size() {
  if (groute.tile_size > 0) return groute.tile_size;
  return recorded_gwiring_tile_size();
}

bool gpath_offers_every_layer() {
  return pcb_global_routing() && route_attempt.attack_level >= ctrl_or("gr_pcb_multi_layer_attack", 100);
}

// Both tests must hold for the same shape: one shape that matches only in the plane and another
// that matches only in layer do not add up to a touch. A terminal without shapes is not touched.
bool gpath_touches_term(const gpath_typ* g, const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->meets(*g) && s->zlo <= g->zhi && g->zlo <= s->zhi) return true;
  return false;
}

void gpath_reach_term(box_typ* box, const term_typ* t) {
  int32_t txlo, tylo, txhi, tyhi;
  t->bbox(&txlo, &tylo, &txhi, &tyhi);
  // The narrow side is how far the new box reaches back into the old one. For a box of x 0..100, y
  // 0..10 and a terminal at x 150..152, y 4..6, s is 10 and the result is x 90..152, y 0..10.
  const int32_t s = std::min(box->xhi - box->xlo, box->yhi - box->ylo);
  const box_typ g = *box;
  box->set(std::min(txlo, g.xhi - s), std::min(tylo, g.yhi - s), std::max(txhi, g.xlo + s), std::max(tyhi, g.ylo + s));
}

void widen_gpath_chain(gpath_typ* first, int32_t margin) {
  for (gpath_typ* g = first; g; g = g->nextGPath()) {
    // Only the difference to the margin already recorded is added, so repeated attempts do not
    // widen the chain again. With 20 recorded and 50 asked for, each side moves by 30; asking for
    // 20 or less changes nothing.
    const int32_t d = margin - gpath_corridor_margin(g);
    if (d <= 0) continue;
    g->set(g->xlo - d, g->ylo - d, g->xhi + d, g->yhi + d);
    set_gpath_corridor_margin(g, margin);
  }
}

int32_t gpath_corridor_margin_for(int32_t gpath_outside, int32_t maze_margin) {
  if (gpath_outside > 0) return maze_margin;
  if (pcb_global_routing()) {
    const int fence = get_ctrl_value("gr_pcb_fence");
    if (fence == 1) return maze_margin;
    if (fence == 2) return maze_margin >> 1;
  }
  // Without a rule or fence setting the margin is half the maze margin, capped at one and a half
  // tiles: a maze margin of 400 with tiles of 100 gives min(200, 150) = 150.
  const int32_t by_tile = static_cast<int32_t>(1.5 * corridor_tile_size());
  return std::min(maze_margin >> 1, by_tile);
}

void double_corridor_maze_space() {
  // Past 30 doublings any maze space reaches across the design.
  if (groute.corridor_space_doublings < 30) ++groute.corridor_space_doublings;
}

int32_t corridor_maze_space(int32_t maze_space) {
  if (maze_space <= 0 || groute.corridor_space_doublings == 0) return maze_space;
  // A design without bounds still keeps the margin clear of overflow.
  const design_box b = signal_boundary_box();
  long long extent = std::max<long long>(b.xhi - b.xlo, b.yhi - b.ylo);
  if (extent <= 0) extent = INT32_MAX >> 2;
  // Keeps the cap from shrinking a maze space that is already larger than the design.
  extent = std::max<long long>(extent, maze_space);
  // Shifted in 64 bits, because up to 30 doublings overflow 32. A space of 100 doubled 3 times is
  // 800, cut to 500 in a design 500 wide.
  const long long grown = static_cast<long long>(maze_space) << groute.corridor_space_doublings;
  return static_cast<int32_t>(std::min(grown, extent));
}

void fit_gpath_to_terms(term_typ* from, term_typ* to, int32_t maze_margin) {
  gpath_typ* head = current_gpath_head;
  if (!head || !from || !to) return;
  // A margin the connection's rule sets is the user's; only the maze space
  // grows with the corridors that ran out of layers.
  const int32_t outside = current_wire_limits.gpath_outside;
  if (outside < 0) maze_margin = corridor_maze_space(maze_margin);
  // Widening comes before the touch tests, so a terminal that lies within the margin counts as
  // reached.
  widen_gpath_chain(head, gpath_corridor_margin_for(outside, maze_margin));
  // Index of the first gpath that touches each terminal, or -1 for none. Their order tells which
  // way the chain runs.
  int from_at = -1, to_at = -1, index = 0;
  for (gpath_typ* g = head; g; g = g->nextGPath(), ++index) {
    if (from_at < 0 && gpath_touches_term(g, from)) from_at = index;
    if (to_at < 0 && gpath_touches_term(g, to)) to_at = index;
  }
  if (from_at >= 0 && (to_at < 0 || from_at <= to_at)) {
    if (to_at >= 0) return;
  } else if (to_at >= 0) {
    // For example, from is first touched at index 3 and to at index 0. Only current_gpath_head
    // moves to the new front; the connection still points at its old head, which is how
    // check_global_path recognises the reversal.
    current_gpath_head = reverse_gpath_chain(head);
    return;
  }
  // The chain misses an end: it is carried on to the terminal it misses.
  wire_typ* owner = corridor().connection;
  if (from_at < 0) extend_at_start(head, from, owner);
  if (to_at < 0) extend_at_end(last_of(head), to, owner);
}

void build_gpath_fence() {
  gpath_typ* head = current_gpath_head;
  if (!head) return;
  corridor_state& c = corridor();
  box_typ window = *head;
  // The head has no predecessor; this ends a backward walk that starts at the tail.
  head->setObject(nullptr);
  c.multi_layer = false;
  std::vector<fence_box> boxes;
  for (gpath_typ* g = head; g; g = g->nextGPath()) {
    window.unite(*g);
    gpath_clear_visits(g);
    g->stamp = 0;
    if (gpath_typ* n = g->nextGPath()) n->setObject(g);
    else current_gpath_tail = g;
    if (g->zlo != g->zhi) c.multi_layer = true;
    boxes.push_back({*g, g->zlo, g->zhi});
  }
  maze.xmin = window.xlo, maze.ymin = window.ylo, maze.xmax = window.xhi, maze.ymax = window.yhi;
  // Must happen before the search starts, since probes then overwrite the maze's source and target
  // points.
  set_gpath_goal_homes();
  if (c.multi_layer && ctrl_or("gpath_fence", 0) != 0) build_corridor_fence(boxes);
}

void check_global_path(gpath_typ* connection_chain) {
  // Extending a chain keeps its head, so a differing head means the chain was reversed.
  if (connection_chain != current_gpath_head && current_gpath_head)
    current_gpath_head = reverse_gpath_chain(current_gpath_head);
  corridor_state& c = corridor();
  if (c.multi_layer) {
    // The flag only says that walls were possible; gpath_fence may have been off, so the removal
    // also runs when none were built. Clearing it keeps a second call from removing again.
    c.multi_layer = false;
    remove_corridor_fence();
  }
  if (trace_output_on && connection_chain != current_gpath_head) out_printf("## global path screwed up\n");
}

bool is_gpath_fence_wall(const shape_typ* s) { return is_corridor_fence_wall(s); }

// On an early return active_ stays false, the shared state is untouched and the destructor does
// nothing. Scopes must not be nested, because the destructor clears the shared chain and does not
// restore an earlier one.
gpath_attempt_scope::gpath_attempt_scope(wire_typ* connection) : connection_(connection) {
  if (!connection || !connection->gpaths) return;
  if (pcb_global_routing() && route_attempt.attack_level >= ctrl_or("gr_pcb_forget_gpath_attack", 100)) return;
  chain_ = connection->gpaths;
  corridor().connection = connection;
  current_gpath_head = chain_;
  current_gpath_tail = nullptr;
  route_attempt.global_path = true;
  active_ = true;
}

gpath_attempt_scope::~gpath_attempt_scope() {
  if (!active_) return;
  // Comes first because the repair below is skipped unless the chain is back in its own direction.
  // An attempt counts as failed unless succeeded() was called.
  check_global_path(chain_);
  // The chain the search followed is the connection's own again: where
  // the search stopped, the corridor is opened to more layers for the
  // next attempt.
  if (failed_ && current_gpath_head == chain_) corridor().recovered += widen_stuck_gpaths(connection_);
  current_gpath_head = current_gpath_tail = nullptr;
  corridor().connection = nullptr;
  route_attempt.global_path = false;
}

long long gpath_recovery_count() { return corridor().recovered; }
