// The expel: the wiring round a shape, or round every shape of a terminal,
// pushed outward with the push of one wire, and the guarded forms that run
// such a push inside an undo checkpoint and keep or roll back the result.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;

// Pushes out of the RECTANGLE in the direction with the push of one wire
// (push kind 1, 3 or 4; the root keeps the direction when flag is 1): -1
// on failure, 1 when something was pushed, 0 when nothing had to move.
int expel_box(int push_kind, shape_typ* rectangle, int direction, shape_typ* owner, int flag);
// The number of successful pushes round the shape, layer by layer, in the
// directions its neighbours ask for (with a pushing wire: across that
// wire).  First and last layer 0 mean the shape's own range.
int expel_around_shape(shape_typ* shape, int first_layer, int last_layer, shape_typ* pushing_wire, int sweeps);
// expel_around_shape over every shape of the terminal: the number of its
// shapes round which something was pushed.
int expel_terminal_shapes(term_typ* terminal, int first_layer, int last_layer, int sweeps);
int expel_terminal_twice(term_typ* terminal, int first_layer, int last_layer);
// One sweep round the terminal with vias shoved: 0 when nothing is left in
// conflict with it, 1 when it still is and moving it by (dx, dy) would
// clear it, -1 otherwise.  Unguarded.
int expel_around_terminal(term_typ* terminal, int first_layer, int last_layer, int32_t* dx, int32_t* dy,
                          bool* pushed);
// The guarded form: kept on 0, rolled back otherwise.
int try_push_wire(term_typ* terminal, int first_layer, int last_layer, int32_t* dx, int32_t* dy);
// Whether the wiring round a via could be pushed clear of it, asked and
// taken back (nothing is drawn): 0 when it could, 1 when the push came
// short by (dx, dy) (the via standing that far the other way would leave
// room), -1 otherwise.
int push_via_trial(term_typ* terminal, int first_layer, int last_layer, int32_t* dx, int32_t* dy);
// The wiring pushed out of the path's box in the four directions; -1 (and
// rolled back) when the path is left in conflict.
int push_around_path(shape_typ* path);
// The guarded form: kept (and shown) on 0, rolled back on -1.
int try_push_path(shape_typ* path);
// 1 when the wire segment can be pushed through the wiring it meets (kept
// unless test only), else 0; pushpath_check shoves vias too.
int pushpath_ok(shape_typ* segment, bool test_only);
int pushpath_check(shape_typ* segment);
// The wiring pushed away from the union of the chain's boxes; -1 (rolled
// back) when the chain still conflicts.
int push_away_from_shapes(shape_typ* chain);
// The same round a copy of a polygon's moved border (unzoned shapes in the
// push direction set before the call): the copy fixed while it pushes, so
// that the push bends the wiring round it and never moves it; -1, every
// push taken back, when the copy is still in conflict.
int push_around_border(shape_typ* chain);
// A new chain of copies of the chain's shapes in reverse order (each
// original unzoned after its copy when asked), and the relinking that
// turns such a chain back into the original order (zoning each record
// when asked): a wire's shapes backed up and restored.
shape_typ* push_copy_shape_list(shape_typ* first, bool unzone);
shape_typ* relink_shape_list(shape_typ* first, bool zone);
// A terminal is marked under expel while an expel round it runs: a push
// meeting it then hands it to the expel rather than push round it again.
bool terminal_under_expel(const term_typ* terminal);
void set_terminal_under_expel(const term_typ* terminal, bool on);
// The shortfall the last expel of a terminal recorded for the direction.
int32_t expel_shortfall(int direction);
