// The small services of the push of one wire: the table of offsets by
// which rigid objects (vias, jumper wires, components) are to move, the
// tests of what a push may move, the shapes that stand for a via when it
// is pushed, and a few geometric helpers over wire shape chains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "route/push/push_bend.h"

struct shape_typ;
struct term_typ;
struct wire_typ;

// A stack of (shape, dx, dy), newest first: the move each rigid copy of a
// push stands for, read back when the push is applied.
class PushOffsets {
 public:
  struct entry {
    entry* next = nullptr;
    shape_typ* shape = nullptr;
    int32_t dx = 0, dy = 0;
  };
  PushOffsets() = default;
  PushOffsets(const PushOffsets&) = delete;
  PushOffsets& operator=(const PushOffsets&) = delete;
  ~PushOffsets() { clear(); }
  entry* add(shape_typ* shape, int32_t dx, int32_t dy);
  // The offsets of the newest entry for the shape; false without one.
  bool find(const shape_typ* shape, int32_t* dx, int32_t* dy) const;
  void clear();
  // Deletes the entries in front of the given one, which becomes the
  // newest; all of them when it is not in the list.
  void popTo(const entry* e);
  entry* newest() const { return head_; }

 private:
  entry* head_ = nullptr;
};

// The list every user of the push goes through.
PushOffsets& push_offsets();

// The module state of the push of one wire, shared with the operations
// built on it (the expel, the via shift).
struct push_engine {
  // Vias met may be shoved.
  bool via_push = false;
  // Set when a movable via blocked a push while vias were not shoved.
  bool via_met = false;
  // Set by an interactive edit that checks rules, for the push it makes.
  bool interactive_checking = false;
  // New paths of pushed wires are snapped to the wire grid.
  bool snap = true;
  // The tree is built to see whether the push is possible; nothing moves.
  bool test_only = false;
  // On failure the shortfall is recorded for the caller.
  bool expel_of_terminal = false;
  // The highest node level a push reached: above 1 means something moved.
  int wave_depth = 0;
  // The shortfall of the last failed push under expel_of_terminal (the
  // largest distance an obstacle would have had to move; INT32_MAX when
  // one cannot move at all), and the largest ones per axis.
  int32_t last_shortfall = 0;
  int32_t vertical_shortfall = 0;
  int32_t horizontal_shortfall = 0;
  // The sweep of the current expel (1 or 2; 0 outside one) and the
  // terminal being expelled.
  int sweep = 0;
  const term_typ* expelled_terminal = nullptr;
};
extern push_engine push_engine_state;

// The jog option of interactive editing ("edit_allow_jog": 0 off, 1 on, 2
// diagonal), which editing lends the push through this hook at start-up;
// without it jogs are allowed, as a fresh session has them.
struct push_option_hooks {
  int (*allow_jog)() = nullptr;
};
extern push_option_hooks push_option_hook_table;
int push_allow_jog();
// Jogs at 45 degrees: an interactive command outside IC designs with a
// snap angle other than orthogonal and the jog option at 2.
bool jog_mode_two();

// 1 when the push must not move the shape's object on the layer: a wire
// that is fixed, has no net or whose net the router skips; a pin, via or
// surface-mount pad whose shape on the layer is not clear of wires; any
// other object.  0 otherwise.
int push_object_blocked(shape_typ* shape, int layer);
// The via-push switch (1 or 0) for a shape of an unfixed via or free point
// on a routed net, with an orthogonal direction and an unfixed wire of the
// terminal over it on the layer (and the via-met flag then set); 0 in
// every other case.
int via_push_allowed(shape_typ* shape, int layer, int direction);
// A wire that ends on the terminal and has a shape on the layer over one of
// the terminal's shapes there; none otherwise.
wire_typ* via_wire_on_layer(term_typ* terminal, int layer);
// Twice the width at least the Manhattan length of the segment.
bool short_segment(const shape_typ* path);
// Whether the layer is a jumper layer (its wires are jumpers, kept
// straight).
bool push_services_jumper_layer(int layer);
// More than 16 shapes.
bool has_many_shapes(const term_typ* terminal);
// 12 for the only shape of a wire on a jumper layer, 10 for the only
// shape of any other wire (whatever the jog option), when the wire joins
// two vias or free points
// that may move: a push moves such a wire whole, its ends with it, where
// bending it would leave them where they are; 0 for every other shape.
int rigid_link_kind(const shape_typ* wire_shape);
// The shape of the first wire ending on the via that a push moves whole
// (rigid_link_kind); none otherwise.
shape_typ* rigid_link_at(term_typ* via);
// The shapes standing for a via or free point when a push moves it: one
// RECTANGLE per pad shape and layer (one per layer covering them all for
// a terminal of many shapes), then a copy of the end of every wire that
// leaves it (a point at the terminal, or while jogs are not allowed its
// whole first segment when that runs straight across the move; widened to
// the terminal's shapes on its layer unless jogs at 45 degrees are on);
// new unzoned shapes the caller frees with free_push_shapes.
// The wires that end on the terminal start on it afterwards.
shape_typ* terminal_push_shapes(shape_typ* term_shape, int direction);
// The same from the terminal itself: a free point may have no shape.
shape_typ* terminal_push_shapes_of(term_typ* terminal, int direction);
void free_push_shapes(shape_typ* chain);
// Between two vias or free points: 3 for the wire's only shape, 1 its
// first, 2 its last, 0 a middle one; 0 otherwise.  Whatever the jog
// option, as the rigid kind 10 below.
int via_wire_end_kind(const shape_typ* wire_shape);

// -- the detour round a box ---------------------------------------------------------------

// The four sides of the box as new unzoned path shapes running clockwise
// round it: the left side up, the top to the right, the right side down,
// the bottom to the left.  Each has the width of the width source (1
// without one), the owner of the width source (else of the template) and
// the template's layer.
void box_sides(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, const shape_typ* tmpl,
               const shape_typ* width_source, shape_typ** left, shape_typ** top, shape_typ** right,
               shape_typ** bottom);
// Which side of a box a push in the direction (1-4) comes from: the side
// its detour leaves open (1 bottom, 2 top, 3 left, 4 right).
int open_side_of_push(int direction);
// A new chain of unzoned wire shapes round the box over the three sides
// other than the open one (1 bottom, 2 top, 3 left, 4 right), each with
// the points, width, layer and direction of its side.  With the gap flag
// the open side is split at its middle and its halves begin and end the
// chain, leaving a gap of twice the half gap there, so that a wire that
// meets the open side still meets the chain.  The side shapes are read,
// not kept; the caller frees the chain.
shape_typ* box_detour(const box_typ& box, const shape_typ* left, const shape_typ* top, const shape_typ* right,
                      const shape_typ* bottom, int32_t half_gap, bool gap, int open_side);
// The points of a chain: its first shape's start, then every shape's end.
std::vector<bend_point> chain_points(const shape_typ* chain);

// The walk along the polyline from a to b: a, the points passed, b.  A
// point on no piece of it (in the gap of a detour) is reached from the
// nearer end.
std::vector<bend_point> walk_along_chain(const std::vector<bend_point>& points, const bend_point& a,
                                         const bend_point& b);
// The walk round the box from the entry to the exit on the push side (1-4):
// along the box's detour open on the side the push comes from, split
// there at its middle with the half gap.
std::vector<bend_point> box_detour_walk(const box_typ& box, const box_crossing& crossing, int direction,
                                        int32_t half_gap);

// The push wires box: the box of what the current push moves, empty
// (inverted) until set.
const box_typ& push_wires_box();
// The push wires box becomes the union of the boxes of the shapes.
void push_wires_bbox(const std::vector<const shape_typ*>& shapes);
// Whether the path crosses the push wires box's diagonal for the diagonal
// direction (5-8: the one from the low corner to the high one for north-
// east and south-west, the other for south-east and north-west), with the
// Manhattan distance from the crossing to the box's corner in that
// direction.  False for a shape that is no path, or no crossing.
bool distance_to_push_box_corner(const shape_typ* path, int64_t* distance, int direction);

// -- new paths from the pusher's path -------------------------------------------------------

// The segment of the chain farthest in the direction (1-8) among those that
// run across it (horizontal ones for north and south, vertical ones for
// east and west, the diagonals at right angles for the diagonal
// directions); with first_only the first such segment.  None when no
// segment runs across.
shape_typ* extreme_segment(shape_typ* chain, int direction, bool first_only);

// A new chain of unzoned path shapes of the width running beside the chain
// at the distance on the side of the direction: the chain is cut after its
// extreme segment and both parts are rebuilt parallel from that segment's
// offset, so that the copy keeps the distance along every turn.  Unless
// single, the copy's ends are joined back to the chain's ends.  *out stays
// none when no segment runs across the direction (or the copy of the
// extreme segment is turned round); *moved (when given) receives the
// signed offset of the extreme segment.  With an owner the copy's shapes
// are owned by it, else by what they copy, and collinear runs are merged.
void offset_wire_chain(int direction, shape_typ* chain, int32_t distance, int32_t width, shape_typ** out,
                       int32_t* moved, bool single, wire_typ* owner);

// The new stretch of a wire that takes in the outline (a chain of path
// shapes): where the outline's first and last shapes that meet the wire's
// shapes first..last (indexes into the wire's unbroken chain `shapes`)
// meet them, the wire leaves its old line, runs along the outline and
// rejoins.  The result names the wire's shapes that the stretch replaces
// and its points (from the first replaced shape's start to the last one's
// end) and the part of them on the outline.  Nothing of the wire changes:
// the push applies the stretch when its whole tree can move.
struct substitute_path {
  size_t first = 0, last = 0;
  std::vector<bend_point> points;
  std::vector<bend_point> walk;
};
// False when no shape of the outline meets the stretch, when both ends
// would meet it at the same point (or strict asks for two shapes of the
// outline), or when a piece of the result is neither orthogonal nor at 45
// degrees.  With widen (or a stretch of one shape) the stretch first takes
// in the short segments beside it.
bool get_substitute_path(shape_typ* outline, const std::vector<shape_typ*>& shapes, size_t first, size_t last,
                         bool strict, bool widen, substitute_path* out);

// -- jogs at 45 degrees beside a slanted pusher -------------------------------------------

// The copy of a slanted pusher piece that a wire pushed straight (1-4)
// keeps beside it: the piece's line moved along one axis by
// ceil(sqrt 2 x spacing), which puts it the spacing away on the push side
// (north: +x for a line running south-east, else -x; south: +x for one
// running north-east, else -x; east: +y for one running south-east, else
// -y; west: +y for one running north-east, else -y).  False for a piece
// that is not at 45 degrees or a diagonal direction.
bool jog_copy_of_segment(const bend_point& a, const bend_point& b, int direction, int32_t spacing, bend_point* ca,
                         bend_point* cb);
// The outline with the copy let into it: the copy's end pieces are taken
// on along their lines past the outline's box, and the outline's stretch
// between where the copy first meets it (in the outline's order) and where
// it last meets it is replaced by the copy's stretch between those points.
// Round a box that cuts off the corner on the push side along the pusher's
// slanted side, so that a wire led round it runs beside that side at 45
// degrees rather than round the corner.  Empty when the copy meets the
// outline fewer than twice (or at one point).
std::vector<bend_point> splice_point_chains(const std::vector<bend_point>& first,
                                            const std::vector<bend_point>& second);
// The same over two chains of path shapes: a new unzoned chain of the
// first chain's first shape's width, layer and owner; none without a
// splice.  The given chains are left as they are.
shape_typ* push_splice_paths(const shape_typ* first, const shape_typ* second);

// -- wires with crosstalk rules ------------------------------------------------------------

// While crosstalk checking is on: whether the wire has parallel or tandem
// segment rules, whose gaps grow with the length two wires run together.
bool wire_has_crosstalk_rule(const wire_typ* wire);
// A new chain of unzoned path shapes: the chain with each shape joined to
// the first shape of its owner wire in the same line (north-south,
// east-west or one of the diagonals) that shares an end point with it,
// when that shape ends where it starts or starts where it ends, so that
// a run of the wire and its new stretch in one line counts as one (a
// zero-length result is dropped); other shapes copied as they are.  Each
// keeps the owner, kind, width and layer of the shape it stands for.
shape_typ* merge_chain_with_wire(const shape_typ* chain);
// The centre distance a wire pushed by the parent's path keeps from it, the
// range first..last being what the push moves: the spacing of the path's
// first shape and the range's first.  With crosstalk rules on either side
// the spacing of the path's extreme segment in the direction (first_only
// as for extreme_segment) and the range's first shape in the same line as
// that segment (the segment itself when none is), since that is the run
// the two wires keep beside each other; as without them when no segment
// runs across the direction.
int32_t push_obstacle_clearance(shape_typ* parent_path, shape_typ* range_first, const shape_typ* range_last,
                                int direction, bool crosstalk, bool first_only);

// The line class of a path: 1 north-south, 2 east-west, 3 north-east to
// south-west, 4 south-east to north-west; 0 for a point, any other slant or
// a shape that is no path.
int push_line_class(const shape_typ* s);
