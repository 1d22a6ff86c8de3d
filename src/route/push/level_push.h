// The level push: wire segments pushed out of a rectangle in one of the four
// orthogonal directions, level by level (what a moved segment would then
// overlap is pushed in its turn, up to a depth limit).  It runs as a test,
// which only measures the levels a push needs, or for real, when the moved
// segments are rebuilt with jogs through the undoable edit primitives, so
// that a caller's checkpoint rolls a push back.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The one module-wide push context; every entry operation fills it before
// it starts a push.
struct level_push_context {
  shape_typ* origin_object = nullptr;
  int direction = 1;  // 1 north, 2 south, 3 east, 4 west
  int depth_limit = 16;
  int deepest = 0;
  bool test_only = false;
  // Candidates that lie behind this box (on the side the push comes from)
  // are never pushed.
  const shape_typ* origin_box = nullptr;
  // The net of the object that pushes at level 1 (deeper levels use the net
  // of their own owner).
  net_typ* pushing_net = nullptr;
  // With a pushed terminal only segments beyond its centre are pushed.
  const term_typ* pushed_terminal = nullptr;
  // The centre the near side is measured from when it is not the pushed
  // terminal's: a pad turned off the axes stands apart from its pin's
  // centre along the wire it pushes.
  bool near_centre_given = false;
  int32_t near_centre_x = 0, near_centre_y = 0;
  bool whole_box = false;
  bool cleanup = false;
  bool random_flag = false;
  bool terminal_wire_mode = false;
  bool strict = false;
  // The push pass's counters.
  int attempted = 0;
  int cleared = 0;
  int failed = 0;
};
extern level_push_context level_push_state;

// A push of the box (the area of a wire of that width) in the direction, as
// a test when move is 0: -1 when impossible, else the levels it needed less
// one (at least 0).
int level_push_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t width, shape_typ* origin,
                   int direction, int move);
// Pushes what lies in the half of the RECTANGLE on the push side out of it,
// for real: -1 on failure, 1 when something had to move, 0 when nothing did.
int level_push_rectangle(shape_typ* rect, int direction, shape_typ* origin);

// Lays a path through the points over a wire's segment: the segment becomes
// the first piece and the others follow it with its width, layer and group,
// each extended towards the one before (the first towards `before`) and
// zoned, and the segment after the path is extended to the last piece;
// undoable.  With `note_push_region` the pieces join the interactive push's
// region.  Returns the last piece.
shape_typ* lay_path_over_segment(shape_typ* seg, shape_typ* before,
                                 const std::vector<std::pair<int32_t, int32_t>>& points, bool note_push_region);
// The push of the half of the box on the push side: 0 or -1; the deepest
// level stays in the context.
int level_push_from_box(shape_typ* box, int direction, shape_typ* origin, bool test, int depth_limit,
                        shape_typ* excluded);
// Where the target must go to clear the box: out takes the new points and
// the swept area; -1 when the target cannot move.
int level_expel(shape_typ* out, shape_typ* box, shape_typ* target);
void level_set_net(net_typ* net);

// The push region: a box that collects what interactive pushes touched.
void push_region_reset();
void push_region_add(const shape_typ* shape);
void push_region_grow(int32_t margin);
// False while the region is empty.
bool push_region_get(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);

// Switches of the "set" command and of the editors that the pushes read.
void set_push_flag(int value);
int get_push_flag();
void set_max_pushtime(int value);
int get_max_pushtime();
void set_smooth_jumping(int value);
int get_smooth_jumping();
void set_push_mode(bool on);
bool get_push_mode();
// With "push_shape" off every level push fails at once.
void set_push_shape(bool on);
// The depth limit given to the "shove" command (0: the default of 16).
void set_shove_depth_limit(int depth);
// Set while an interactive command runs: pins deeper than level 1 may then
// be passed, and pushed pieces join the push region.
void set_push_interactive(bool on);
// While a list is given every wire that a level push moves is added to it
// (once), so that a caller can check what a push touched.
void level_push_journal(std::vector<wire_typ*>* list);
// Adds a wire that another push moved to the list, when one is given.
void level_push_journal_note(wire_typ* wire);
// The same for the vias a push moves.
void level_push_journal_vias(std::vector<term_typ*>* list);
void level_push_journal_note_via(term_typ* via);
