// The geometry of crossing untangling, kept apart from the database so that
// it can be tried on bare point lists: the crossing point of two octilinear
// segments, the detour ("kink") table that separates two wires meeting at a
// former crossing, and the surgery on a wire's centre line (cut at crossing
// points, rejoin pieces, kink at a joint, merge collinear runs).
//
// A wire's centre line is a list of points, its segments running from each
// point to the next; the first point is at the wire's first terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct shape_typ;

struct untangle_point {
  int32_t x = 0, y = 0;
  bool operator==(const untangle_point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const untangle_point& o) const { return !(*this == o); }
};
using untangle_path = std::vector<untangle_point>;

// Direction classes that tell parallel segments: none 0, N and S 1, E and W
// 2, NE and SW 5, SE and NW 6; anything above 8 keeps its code.
int untangle_dir_class(int dir);
// The direction code (0 to 8) of the step from a to b; 0 for no step, 13
// for a step no octilinear code names.
int untangle_dir_between(const untangle_point& a, const untangle_point& b);

// The crossing point of the lines of two segments, each given by a point on
// it and its direction code.  False, leaving the point alone, for parallel
// classes or a direction outside 1 to 8.  Halving rounds towards minus
// infinity.
bool line_cross(untangle_point a, int a_dir, untangle_point b, int b_dir, int32_t* x, int32_t* y);
// The same for two PATH shapes (their first point and direction); a refused
// pair prints the direction error when the router's debug output is on.
bool get_cross(const shape_typ* a, const shape_typ* b, int32_t* x, int32_t* y);
// Whether the point lies on the closed segment from a to b (an octilinear
// segment; the point need not be on its line for a false answer).
bool point_on_segment(const untangle_point& p, const untangle_point& a, const untangle_point& b);

// -- the detour table -------------------------------------------------------------------

// The detour at a joint between a segment of direction `before` and one of
// direction `after`: kind 0 none, 2 one new segment, 3 two new segments, and
// the six coordinate codes of points 0, 1 and 2 (x0, y0, x1, y1, x2, y2).
// Code 0 the joint's coordinate, 1 to 3 that plus D/2, D, D + D/2, -1 to -3
// the same subtracted, 4 the same coordinate of point 1, 5 invalid.
struct detour_entry {
  int kind = 0;
  int code[6] = {5, 5, 5, 5, 5, 5};
};
detour_entry detour_lookup(int before, int after);

// Snapping of a detour coordinate onto the layer's wire grid: the value, the
// axis (true for x) and the direction (true upwards).
using untangle_snap = std::function<int32_t(int32_t value, bool x_axis, bool up)>;
// The coordinate a code gives for the joint's coordinate j and the detour
// distance d (codes 0 to 3 and -1 to -3; 4 and 5 are the caller's).
int32_t detour_coordinate(int code, int32_t j, int32_t d, bool x_axis, const untangle_snap& snap);

// -- surgery on a centre line ------------------------------------------------------------

// The three pieces of a wire cut at its crossings: the head up to the first
// point, the middle between the points and the tail after the second.  In
// mode 1 only the first point cuts and the middle holds the rest.
struct untangle_pieces {
  untangle_path head, middle, tail;
};
// Cuts the path at p1 on segment seg1 and (mode 2) at p2 on segment seg2;
// the segment met first along the path cuts first.  When both lie on one
// segment the point nearer to its start comes first (p1 on a tie).  False
// when a segment index is outside the path.
bool split_wire_at_crossings(const untangle_path& path, int seg1, untangle_point p1, int seg2, untangle_point p2,
                             int mode, untangle_pieces* out);
// The head, then the middle (reversed when its other end meets the head),
// then the tail.  A piece that meets at neither end is joined anyway, with
// the trace text of its kind.
untangle_path rejoin_wire_pieces(const untangle_path& head, const untangle_path& middle, const untangle_path* tail);
// Drops zero-length steps and merges consecutive steps of one direction.
void merge_collinear_points(untangle_path* path);

// What a kink needs of the design: the snapping of detour points, and the
// test whether a new segment of the wire between two points would conflict
// with anything.
struct kink_env {
  untangle_snap snap;
  std::function<bool(const untangle_point&, const untangle_point&)> conflicts;
};
// Puts a detour into the path at the joint that ends segment index `joint`
// (the point path[joint + 1]); 1 when it did, 0 when the path is unchanged.
// On success *resume is the index of the joint after the detour.
int kink_at_joint(untangle_path* path, int joint, int32_t d, const kink_env& env, int* resume);
// Kinks the path at p1 (mode bit 0) and p2 (bit 1); returns the bits left.
// When bits are left and some kink was made, collinear runs are merged.
int kink_wire(untangle_path* path, int mode, untangle_point p1, untangle_point p2, int32_t d, const kink_env& env);

// Where the line through a and b (an octilinear step) meets the closed
// segment from c to d; false for parallel lines and misses.
bool line_meets_segment(const untangle_point& a, const untangle_point& b, const untangle_point& c,
                        const untangle_point& d, untangle_point* at);
