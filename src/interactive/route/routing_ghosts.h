// The feedback words that the mouse's motion runs while a user routes or
// tidies wiring by hand.  Each shows what a click there would act on and
// leaves the design and its undo history as they were: the routing ghost
// really makes the click's edit inside a checkpoint, keeps what the edit
// drew as ghost items, and rolls the edit back.
//
// The items of the last motion are kept for a test to read, and given to
// the view as its ghosts (drawn over the design while graphics are up);
// the next motion replaces them.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;

enum class ghost_item_kind {
  leg,       // the wire from a fixed point to the cursor (x1 y1 to x2 y2)
  dot,       // a round mark of the width at (x1, y1)
  via_dot,   // the smaller mark at a fixed point in the via-highlight colour
  shape,     // a shape the trial edit drew: a path (x1 y1 to x2 y2), else a box
  cross,     // the cross cursor at (x1, y1)
  via_site,  // the highlighted via site at (x2, y2), reached from (x1, y1)
  guide,     // an unrouted connection as the click would leave it (x1 y1 to x2 y2)
  target,    // the mark of the route's target at (x2, y2), its arrows on the
             // side of (x1, y1); width the arrows' distance, layer_lo the
             // orientation (1 vertical, 2 horizontal, 5 and 6 diagonal)
  alignment,  // the cursor level with a vertex of the net at (x1, y1): the
              // line through it to (x2, y2), the cursor's place on that line
  lower_margin,  // a side of the length diamond (x1 y1 to x2 y2): the length
  upper_margin,  // the rest of the connection must reach, or may not pass
};

struct ghost_item {
  ghost_item_kind kind = ghost_item_kind::leg;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t width = 0;
  int layer_lo = 0, layer_hi = 0;
  bool via = false;  // a shape of a via (not of a wire)
};

// What the last motion would produce with a click.
struct routing_ghost_view {
  std::vector<ghost_item> items;
  // Whether the trial edit was made (graphics on, or invisible ghosts).
  bool trial_made = false;
  // The route as the click would leave it: the current point and layer,
  // whether a via dropped there, and whether the connection closed (the
  // target reached, no route under way after the click).
  int32_t end_x = 0, end_y = 0;
  int end_layer = 0;
  bool via_dropped = false;
  bool target_reached = false;
  // The length feedback of the route to the cursor: how much length the
  // rest of the connection must still gain to reach its minimum (lower)
  // and may gain before it passes its maximum (upper), each only where a
  // rule sets it, and whether the length chart was given to the view.
  bool has_lower_margin = false, has_upper_margin = false;
  int32_t lower_margin = 0, upper_margin = 0;
  bool chart_shown = false;
  // The via site highlighted by the via-site motion.
  bool site_shown = false;
  int32_t site_x = 0, site_y = 0;
};
const routing_ghost_view& routing_ghost();
// Forgets the ghost items, the highlighted site and the route-target sets.
void routing_ghost_reset();

// Set while a ghost edit of wires runs.
extern bool ghost_edit_flag;
// Whether the ghosts are computed with no graphics too ("ZOR_INVISIBLE_GHOSTS"
// set in the environment, read once).
bool invisible_ghosts();
// The finish-ghost switch: with it on the finish-target ghost shows the
// finishing step.
void set_finish_ghost(bool on);

// "ghost_edit x y": the routing ghost to the point.
int ghost_edit(int32_t x, int32_t y);
// "ghost_edit_with_cut x y cx cy": the cut point of the route stored first.
int ghost_edit_with_cut(int32_t x, int32_t y, int32_t cx, int32_t cy);
// "ghost_edit_global x y": the motion of global routing by hand while a
// net is picked: the rubber band of "ghost_edit" to the point, and the
// gcell graph showing the cell under it.
int ghost_edit_global(int32_t x, int32_t y);
// "ghost_finish_target x y".
int ghost_finish_target(int32_t x, int32_t y);
// "ghost_via_site x y": the offered via site within three pixels highlighted.
int ghost_via_site(int32_t x, int32_t y);
// "ghost_start_bus x y".
int ghost_start_bus(int32_t x, int32_t y);
// "ghost_measure_cursor x y".
int ghost_measure_cursor(int32_t x, int32_t y);

// "ghost_critic_wire": the motion of the wire criticism mode, the small box
// round the pointer that a click there would criticise.  While the view is
// up the coordinate read-out follows the box's centre; nothing is drawn.
int ghost_critic_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The motion of the route mode: the cursor snapped for the route, then
// "ghost_edit" (or "ghost_edit_with_cut" while a cut is pending), as a
// command line while motion is transcribed.
int routing_motion(int32_t x, int32_t y);
// The same step without the snap and flags: the word to the point.
int irt_ghost_edit(int32_t x, int32_t y);
// The motion of the bus-start behaviour: the point snapped to the layer's
// wire grid, then "ghost_start_bus".
int start_bus_motion(int32_t x, int32_t y);
// The motion of the measure mode: the point snapped to the current layer's
// pitch (the measure grid when one is set), then "ghost_measure_cursor", a
// command line while motion is transcribed.
int measure_motion(int32_t x, int32_t y);

// A shape the undoable primitives draw in the ghost mode, kept as a ghost
// item while a routing ghost is computed; false when none is.
bool ghost_shape(const shape_typ* shape);

// Enters the handlers of the ghost words.
void install_routing_ghost_words();
