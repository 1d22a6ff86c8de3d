// The routing corridor of one maze attempt: the gpath chain of the
// connection being routed, widened by a margin, turned from termFrom
// towards termTo (or extended until it reaches both), made the maze window
// and, where asked for, fenced; after the attempt turned back and unfenced.
#pragma once

#include <cstdint>

struct box_typ;
struct gpath_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The chain of the connection being routed (none while the attempt has no
// corridor) and its last gpath, with valid previous links once fenced.
extern gpath_typ* current_gpath_head;
extern gpath_typ* current_gpath_tail;

// The tile of the global grid: the global router's, else the one the read
// global wiring implies.
int32_t corridor_tile_size();
// The layer range of a terminal's shapes meets the gpath's and one shape's
// box meets the gpath box (edges included).
bool gpath_touches_term(const gpath_typ* g, const term_typ* t);
// The box grown to cover the terminal and to reach into the end of the
// gpath that faces it.
void gpath_reach_term(box_typ* box, const term_typ* t);
// Grows every gpath of the chain to the margin on all sides (never narrows).
void widen_gpath_chain(gpath_typ* first, int32_t margin);
// The margin by which the corridor is widened for an attempt, from the
// connection's "gpath_outside" value (negative when unset) and the maze
// margin (that value when set, else the maze space).
int32_t gpath_corridor_margin_for(int32_t gpath_outside, int32_t maze_margin);

// A corridor already open on every layer it may take still meets
// conflicts: the maze space every corridor is widened by is doubled.
void double_corridor_maze_space();
// The maze space a corridor is widened by: the attempt's, doubled as
// often as corridors ran out of layers (at most the design's extent).
int32_t corridor_maze_space(int32_t maze_space);

// Before the search: widens, orients or extends the current chain.
void fit_gpath_to_terms(term_typ* from, term_typ* to, int32_t maze_margin);
// Sets the maze window to the corridor, the back links and the tail, and
// builds the fence walls when the corridor changes layers and the
// "gpath_fence" control asks for them.
void build_gpath_fence();
// After the search: turns the chain back when it was reversed and removes
// the walls.
void check_global_path(gpath_typ* connection_chain);
// Whether the shape is a wall of the current corridor fence.
bool is_gpath_fence_wall(const shape_typ* s);
// Whether the corridor ignores the layer ranges of its gpaths (PCB global
// routing late in the attack).
bool gpath_offers_every_layer();

// The span of one attempt of a connection: sets the current chain from the
// connection (unless the attack has gone past following it) and, at the
// end, restores it and, after a failure, opens the gpaths at which the
// search stopped.
class gpath_attempt_scope {
 public:
  explicit gpath_attempt_scope(wire_typ* connection);
  ~gpath_attempt_scope();
  gpath_attempt_scope(const gpath_attempt_scope&) = delete;
  gpath_attempt_scope& operator=(const gpath_attempt_scope&) = delete;
  void succeeded() { failed_ = false; }

 private:
  wire_typ* connection_;
  gpath_typ* chain_ = nullptr;
  bool active_ = false;
  bool failed_ = true;
};
// The gpaths the repair after failed attempts has opened, over the run.
long long gpath_recovery_count();
