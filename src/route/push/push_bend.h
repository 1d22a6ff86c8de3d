// Bending a wire round an object it comes too close to: the stretch of the
// wire that runs inside the object's clearance box (the object's box grown
// by the clearance and half the wire's width) is replaced by a walk along
// the sides of that box.  Where the level push moves whole orthogonal
// segments aside and gives up at the first pin behind them, the bend keeps
// the rest of the wire where it is and works on diagonal segments too.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct shape_typ;
struct wire_typ;

struct bend_point {
  int32_t x = 0, y = 0;
  bool operator==(const bend_point& o) const { return x == o.x && y == o.y; }
};

// Which way round the box the detour walks.
enum class bend_way { counter_clockwise, clockwise };

// Where the polyline (its points in order) first enters the inside of the
// box and last leaves it: the indexes of the first and last segments that
// run inside it, and the points on the box's edge where it enters and
// leaves.  False when it never runs inside, when one of its ends lies
// inside (a wire ending there cannot go round), or when a segment that
// enters or leaves is neither orthogonal nor diagonal.
struct box_crossing {
  size_t first = 0, last = 0;
  bend_point enter, leave;
};
bool find_box_crossing(const std::vector<bend_point>& line, const box_typ& box, box_crossing* out);

// The polyline with the stretch between the entry and the exit replaced by
// the walk along the box's edge the given way (repeated points dropped).
std::vector<bend_point> detour_round_box(const std::vector<bend_point>& line, const box_typ& box,
                                         const box_crossing& crossing, bend_way way);

// The length of the walk along the box's edge from the entry to the exit.
int64_t walk_length(const box_typ& box, const box_crossing& crossing, bend_way way);

// Bends the wire's stretch on the layer round the obstacle (a terminal's
// shape, or any shape the wire must keep its clearance from), the shorter
// way first.  A bend is kept only when the wire ends with fewer conflicts
// than it had and none with the obstacle; 0 when one was kept, -1 when the
// wire is as it was.  The changes are undoable edits.
int bend_wire_round(wire_typ* wire, shape_typ* obstacle, int layer);

// The bend as a push tree: the wires of other nets that the bent stretch
// then comes too close to are bent round it in their turn, and theirs round
// them, down to `depth` levels.  A bend that pushes nothing is tried
// first; one that pushes is kept only when every pushed wire ends clear of
// its pusher and with no more other conflicts than it had, and the wire
// itself ends as for `bend_wire_round`.  With depth 0 it is that bend.
int push_wire_round(wire_typ* wire, shape_typ* obstacle, int layer, int depth);

// The pad piece whose exact outline the wire shape comes too near (null
// when none), and whether it comes too near the outline holding the given
// piece: the measures of the check a user asks for, leaving the check
// mode the push's own tests run in as it was.
shape_typ* outline_piece_too_near(shape_typ* s);
bool too_near_piece_outline(shape_typ* s, const shape_typ* piece, int layer);
// The objects the wire's shapes are in conflict with, each once (the
// terminal of a turned pad whose copper a shape comes too near included).
std::vector<const void*> conflict_partner_owners(wire_typ* wire);
// The number of conflicts of the wire's shapes with other objects.
int count_wire_conflicts(wire_typ* wire);
// The conflicts between the wire's shapes and those of the other object.
int conflicts_between(wire_typ* wire, const void* other);

// The box a wire of the shape's width and rules must keep its centre line
// out of to clear the obstacle on the layer, snapped outward to the wire
// grid.
box_typ clearance_box(shape_typ* obstacle, shape_typ* wire_shape, int layer);
// The room a wire keeps from an object, as a box whose corners may be cut
// at 45 degrees by `cut` along each side: a wire that may bend at 45
// degrees goes round a round pad (or an oval one) along the cut corners,
// closer than round the box, every side keeping the clearance from the
// pad's centre or centre line.  A cut of 0 is the box itself, and the
// functions below then give what the box functions give.
// A region may also be given by its own outline (a diamond round a
// rectangular pad): its corners counter-clockwise, every side orthogonal
// or at 45 degrees, with the box the outline's box.
// A box region may name the straight direction (1-4) its detour takes
// where the push itself runs at 45 degrees; 0 for the push's own.
struct bend_region {
  box_typ box;
  int32_t cut = 0;
  std::vector<bend_point> outline;
  int detour_dir = 0;
};
// Whether the region is other than its box: corners cut (a cut is kept
// only where it leaves every side of the box some length) or an outline
// of its own.
bool region_is_cut(const bend_region& region);
// The line with its stretch from the entry to the exit replaced by the
// walk through the corners passed (repeated points dropped).
std::vector<bend_point> splice_walk(const std::vector<bend_point>& line, const box_crossing& crossing,
                                    const std::vector<bend_point>& corners);
bool find_region_crossing(const std::vector<bend_point>& line, const bend_region& region, box_crossing* out);
std::vector<bend_point> detour_round_region(const std::vector<bend_point>& line, const bend_region& region,
                                            const box_crossing& crossing, bend_way way);
int64_t region_walk_length(const bend_region& region, const box_crossing& crossing, bend_way way);
std::vector<bend_point> corners_on_region_walk(const bend_region& region, const box_crossing& crossing,
                                               bend_way way);
// The cut clearance box of a round pad (a circle) or of an oval one (a
// path of a terminal) for a wire of the shape's width that runs at 45
// degrees, where diagonal routing is allowed outside IC designs: the box
// of the pad's centre (or centre line) grown by the clearance and the two
// half widths, snapped outward to the wire grid, its corners cut so that
// the slanted sides keep that distance too.  False for anything else: the
// wire then goes round the clearance box.
bool clearance_octagon(shape_typ* obstacle, shape_typ* wire_shape, int layer, bend_region* out);
// The room a wire at 45 degrees or a straight one keeps from a pad that is
// neither round nor oval (a rectangle, a polygon: its box), pushed at 45
// degrees (a diagonal `dir`): the diamond of slanted sides round the pad's
// box, each side ceil(sqrt 2 (clearance + the wire's width rounded down to
// even)) out from the box's corner along the axes, that outward move
// snapped to the wire grid, so that the walk along its far side runs
// beside a slanted wire's own line and takes a straight one over the
// pad's corner at 45 degrees.  Its sides are moved out by one more unit
// where that puts them, and the line of a slanted wire shape, on whole
// points.  With jogs not allowed ("edit_allow_jog off") a straight wire
// takes no slanted jog over the corner: the region is then the box of the
// diamond's corners and the wire shape's centre line, gone round straight
// across the wire (north or south of an east-west wire, the way the push
// leans, east or west of a north-south one), so that the shape moves over
// whole.  False for other pads, wires at other angles, directions, and
// where diagonal routing is not allowed.
bool clearance_diamond(shape_typ* obstacle, shape_typ* wire_shape, int layer, int dir, bend_region* out);
// The room a wire keeps from the copper of a pad turned off the axes (or
// any pad with slanted sides) whose router pieces stand inside it: the
// octagon of orthogonal and 45-degree sides round the pad's exact outline,
// every side the clearance and half the wire's width out from the copper
// (the straight sides snapped outward to the wire grid), taken from the
// whole outline that holds the piece, not from the piece itself.  A wire
// squeezed between the leads of a turned part goes round a lead's corner
// along its slanted sides, where round a piece's box it would cut into the
// next lead.  The slanted sides a 45-degree wire shape crosses are moved
// out by one unit where that puts the crossings on whole points.  False
// for other pieces, and where diagonal routing is not allowed.
bool clearance_turned_outline(shape_typ* obstacle, shape_typ* wire_shape, int layer, bend_region* out);

// The wire's points: its first shape's start, then every shape's end.
std::vector<bend_point> points_of(const wire_typ* wire);
// The wire's shapes when they form one unbroken path on the layer with one
// width, else nothing: only such a wire can be bent as a polyline.
std::vector<shape_typ*> bendable_shapes(wire_typ* wire, int layer);
// Replaces the shapes first..last of the wire by the pieces of the path
// through the points (the first from the first shape's start, the last to
// the last shape's end); undoable.
void replace_stretch(wire_typ* wire, const std::vector<shape_typ*>& shapes, size_t first, size_t last,
                     const std::vector<bend_point>& path);
// A pushed wire tidied once its push stands: collinear pieces merged,
// what doubles back cut away and the notches its new stretch left cut
// short, each cut only where it meets nothing.
void tidy_pushed_wire(wire_typ* wire);
// Whether the point lies on the board.
bool inside_board(const bend_point& p);
// Copper of the wire's own net other than the wire itself, the terminals
// it ends on and the wires ending on those that touches the stretch (the boxes of its pieces
// grown by half the width): a junction or a via there could be joined by
// that stretch alone, and bending would leave it dangling.
bool own_net_joins_stretch(wire_typ* wire, const std::vector<bend_point>& stretch, int32_t half_width, int layer);
// What a push may not move: a fixed or protected wire, a jumper, a shield,
// a wire without a net or of a net the router leaves alone.
bool wire_movable(const wire_typ* wire);
// The box's corners passed on the way round it from the entry to the exit.
std::vector<bend_point> corners_on_walk(const box_typ& box, const box_crossing& crossing, bend_way way);
