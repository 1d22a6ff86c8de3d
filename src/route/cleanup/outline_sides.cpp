/*
 * Answers questions about component outlines by walking the linked chain of segments and reading
 * each one's two end points. The core is a ray-crossing test that also reports the nearest
 * straight segment; the turn of an outline and the escape side of a pin in a non-rectangular
 * component both build on it. Rectangular outlines, and components with no outline, take a shorter
 * path that compares edge distances against one box. The functions that return a side's coordinate
 * sit on top of these two paths. Apart from a counter that limits trace output, nothing is kept
 * here between calls.
 */
#include "route/cleanup/outline_sides.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "database/component.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/fanout/pin_arrays.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// A segment of the outline as its end points stand, and the direction they
// give (a polygon piece of the chain need not carry it).
struct outline_seg {
  int32_t x1, y1, x2, y2;
  int dir;
  // A segment of zero length is neither vertical nor horizontal here, whereas the plain x1 == x2
  // tests further down do let it through.
  bool vertical() const { return x1 == x2 && y1 != y2; }
  bool horizontal() const { return y1 == y2 && x1 != x2; }
};

// For these segments xsize and ysize hold the end point, not an extent. Equal end points get
// DIR_NONE without asking vector_direction, and the differences are taken in 64 bits because two
// 32-bit coordinates can lie further apart than an int32_t holds.
outline_seg outline_seg_of(const shape_typ* s) {
  outline_seg g{s->xpt, s->ypt, s->xsize, s->ysize, 0};
  g.dir = g.x1 == g.x2 && g.y1 == g.y2 ? DIR_NONE
                                       : vector_direction(int64_t{g.x2} - g.x1, int64_t{g.y2} - g.y1);
  return g;
}

// Shared by all trace messages of this file and not reset here, so after 25 lines they all fall
// silent.
int outline_trace_lines = 0;
void outline_trace(const char* text) {
  if (!trace_output_on || outline_trace_lines >= 25) return;
  ++outline_trace_lines;
  out_printf("%s", text);
}

int segment_count(const shape_typ* chain) {
  int n = 0;
  for (; chain; chain = chain->next) ++n;
  return n;
}

}  // namespace

// Sends a ray from the point toward larger x and counts the segments it crosses: an odd count
// means inside. In a square from (0,0) to (10,10) the point (5,5) meets only the edge at x = 10,
// one crossing, so the result is 1. An empty chain has no crossings and gives 2.
int point_in_outline(const shape_typ* outline, int32_t x, int32_t y, const shape_typ** closest) {
  if (closest) *closest = nullptr;
  int64_t best =
      std::max({int64_t{x} - INT32_MIN, int64_t{INT32_MAX} - x, int64_t{y} - INT32_MIN, int64_t{INT32_MAX} - y});
  int crossings = 0;
  bool on_outline = false;
  const shape_typ* nearest = nullptr;
  for (const shape_typ* s = outline; s; s = s->next) {
    // Only joints between neighbours in the chain are compared; the last segment's end is not
    // checked against the first one's start. Leaving here keeps *closest null, even if a nearest
    // segment had already been found.
    if (s->next && (s->xsize != s->next->xpt || s->ysize != s->next->ypt)) {
      outline_trace("##adjacent shapes have disconnected (x,y) in polygon outline component\n");
      return 0;
    }
    const outline_seg g = outline_seg_of(s);
    if (g.x1 == g.x2 || g.y1 == g.y2) {
      // The distance is taken straight across to the segment's line, without regard to how far the
      // segment extends along it. The strict comparison below lets the first of several equally
      // near segments win.
      const int64_t d = g.x1 == g.x2 ? std::llabs(int64_t{x} - g.x1) : std::llabs(int64_t{y} - g.y1);
      if (d < best) best = d, nearest = s;
    }
    const int32_t ylo = std::min(g.y1, g.y2), yhi = std::max(g.y1, g.y2);
    // A point on a horizontal run lies on the outline although no ray along
    // the run crosses it.
    if (g.y1 == g.y2 && y == g.y1 && x >= std::min(g.x1, g.x2) && x <= std::max(g.x1, g.x2)) on_outline = true;
    // The range is open at the low end and closed at the high end, so where one segment ends and
    // the next goes on upward, the shared corner counts once. Horizontal segments never pass,
    // since their ylo equals yhi.
    if (!(y > ylo && y <= yhi)) continue;
    int64_t at;
    // Finds the x at which the segment meets the ray's height. A north-east run from (0,0) to
    // (10,10) at y = 4 gives 0 + 4 = 4; a south-east run from (0,10) to (10,0) gives 10 - 4 = 6.
    // Any other slope is placed one unit beyond its right end.
    if (g.x1 == g.x2) at = g.x1;
    else if (g.dir == DIR_NE || g.dir == DIR_SW) at = int64_t{std::min(g.x1, g.x2)} + (int64_t{y} - ylo);
    else if (g.dir == DIR_SE || g.dir == DIR_NW) at = int64_t{std::max(g.x1, g.x2)} - (int64_t{y} - ylo);
    else at = int64_t{std::max(g.x1, g.x2)} + 1;
    if (at == x) on_outline = true;
    else if (at > x) ++crossings;
  }
  if (closest) *closest = nearest;
  // Lying on the outline takes precedence over the crossing count.
  if (on_outline) return 3;
  return crossings % 2 ? 1 : 2;
}

// A point on the outline itself, or a broken chain, counts as not inside.
bool point_inside_outline(const shape_typ* outline, int32_t x, int32_t y) {
  return point_in_outline(outline, x, y, nullptr) == 1;
}

int outline_winding(const shape_typ* outline) {
  using namespace outline_turn;
  if (!outline) return kUndecided;
  // Four segments are settled by comparing positions. Each must have a different direction from
  // DIR_N to DIR_W, so once the loop ends all four entries are filled and can be read without a
  // null test. This relies on those codes being four consecutive values that fit the array.
  if (segment_count(outline) == 4) {
    const shape_typ* by_dir[5] = {};
    for (const shape_typ* s = outline; s; s = s->next) {
      const int d = outline_seg_of(s).dir;
      if (d < DIR_N || d > DIR_W || by_dir[d]) return kUndecided;
      by_dir[d] = s;
    }
    const int32_t nx = by_dir[DIR_N]->xpt, sx = by_dir[DIR_S]->xpt, wy = by_dir[DIR_W]->ypt, ey = by_dir[DIR_E]->ypt;
    // Clockwise means the north run is on the left and the west run at the bottom. For (0,0),
    // (0,10), (10,10), (10,0) the values are nx = 0, sx = 10, wy = 0 and ey = 10, which is
    // clockwise.
    if (nx < sx && wy < ey) return kClockwise;
    if (nx > sx && wy > ey) return kCounterClockwise;
    return kUndecided;
  }
  // Any other outline is judged by its first segment alone: a point one unit left of or below its
  // middle is tested for being inside. A diagonal or zero-length first segment leaves the turn
  // undecided.
  const outline_seg g = outline_seg_of(outline);
  int where;
  const int32_t mid_x = static_cast<int32_t>((int64_t{g.x1} + g.x2) / 2);
  const int32_t mid_y = static_cast<int32_t>((int64_t{g.y1} + g.y2) / 2);
  if (g.vertical()) where = point_in_outline(outline, g.x1 - 1, mid_y, nullptr);
  else if (g.horizontal()) where = point_in_outline(outline, mid_x, g.y1 - 1, nullptr);
  else return kUndecided;
  if (where != 1 && where != 2) return kUndecided;
  // The probe point lies left of a north run and below a west run: inside
  // there means the interior is on the left, the outline runs anticlockwise.
  const bool left_hand = g.dir == DIR_N || g.dir == DIR_W;
  // With a first run north from (0,0) to (0,10) the probe is (-1,5). If that is outside, where is
  // 2 while left_hand is true, the two disagree, and the outline is clockwise. For south and east
  // runs the probe lies on the right hand, which reverses the reading.
  return (where == 1) == left_hand ? kCounterClockwise : kClockwise;
}

// In a clockwise outline the interior lies to the right of travel, so a north run is the left
// side; the other turn mirrors all four. The results are outline_side codes, not escape_side bits:
// the value 1 is the top in one and the left in the other.
int shape_side_code(const shape_typ* segment, int winding) {
  using namespace outline_side;
  if (!segment) return 0;
  const int d = outline_seg_of(segment).dir;
  if (winding == outline_turn::kClockwise) {
    switch (d) {
      case DIR_N: return kLeft;
      case DIR_S: return kRight;
      case DIR_E: return kTop;
      case DIR_W: return kBottom;
    }
  } else if (winding == outline_turn::kCounterClockwise) {
    switch (d) {
      case DIR_N: return kRight;
      case DIR_S: return kLeft;
      case DIR_E: return kBottom;
      case DIR_W: return kTop;
    }
  }
  return 0;
}

int shape_list_bbox(const shape_typ* chain, box_typ* box, bool* orthogonal) {
  if (!chain) return 0;
  box_typ b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  bool ortho = true;
  for (const shape_typ* s = chain; s; s = s->next) {
    const outline_seg g = outline_seg_of(s);
    // A vertical segment contributes only its x and a horizontal one only its y. Diagonals leave
    // the box alone and just clear the flag, so the caller has to check that the box is not
    // inverted before using it.
    if (g.x1 == g.x2) b.xlo = std::min(b.xlo, g.x1), b.xhi = std::max(b.xhi, g.x1);
    if (g.y1 == g.y2) b.ylo = std::min(b.ylo, g.y1), b.yhi = std::max(b.yhi, g.y1);
    if (g.x1 != g.x2 && g.y1 != g.y2) ortho = false;
  }
  if (box) *box = b;
  if (orthogonal) *orthogonal = ortho;
  return 1;
}

// No outline counts as rectangular, which sends such a component to the box comparison. Otherwise
// only the number and straightness of the segments are tested, not whether they join.
bool outline_is_rectangular(const shape_typ* outline) {
  if (!outline) return true;
  if (segment_count(outline) != 4) return false;
  for (const shape_typ* s = outline; s; s = s->next) {
    const outline_seg g = outline_seg_of(s);
    if (!g.vertical() && !g.horizontal()) return false;
  }
  return true;
}

box_typ component_side_box(const place_typ* component) {
  box_typ b;
  bool orthogonal = false;
  // The outline's box is used only when every segment is straight and both kinds were present;
  // otherwise xlo would exceed xhi or ylo exceed yhi. Next comes component_box, and last a box
  // shrunk to the component's own position.
  if (component && component->shapes && shape_list_bbox(component->shapes, &b, &orthogonal) && orthogonal &&
      b.xlo <= b.xhi && b.ylo <= b.yhi)
    return b;
  if (component && component_box(component, b)) return b;
  return component ? box_typ(component->x, component->y, component->x, component->y) : box_typ();
}

int shape_escape_polygon_dir(const shape_typ* outline, const shape_typ* pin_shape, const shape_typ** closest) {
  using namespace escape_side;
  if (closest) *closest = nullptr;
  if (!pin_shape) return 0;
  int32_t cx = static_cast<int32_t>((int64_t{pin_shape->xlo} + pin_shape->xhi) / 2);
  int32_t cy = static_cast<int32_t>((int64_t{pin_shape->ylo} + pin_shape->yhi) / 2);
  const shape_typ* line = nullptr;
  int where = point_in_outline(outline, cx, cy, &line);
  if (where == 0) return 0;
  // No line comes back when the outline is empty or made of diagonals alone.
  if (!line) {
    outline_trace("## shape_escape_polygon_dir -- pclosest_line shouldn't be NULL\n");
    return 0;
  }
  if (where == 3) {
    // A centre on the outline: the pin's far edge across the nearest run
    // tells on which side of it the pin lies.
    if (line->xpt == line->xsize) cx = pin_shape->xhi;
    else cy = pin_shape->yhi;
    where = point_in_outline(outline, cx, cy, &line);
    // If the moved point is still on the outline, or the chain is broken, no side is chosen.
    if (where != 1 && where != 2) return 0;
    if (!line) return 0;
  }
  if (closest) *closest = line;
  const bool vertical = line->xpt == line->xsize;
  // Low means the line lies at a smaller coordinate than the pin's point. An inside pin leaves
  // toward the line: x = 3 with the line at x = 0 gives left. An outside pin leaves away from it:
  // x = -2 with the same line also gives left.
  const bool low = vertical ? line->xpt < cx : line->ypt < cy;
  if (where == 1) return vertical ? (low ? kLeft : kRight) : (low ? kBottom : kTop);
  return vertical ? (low ? kRight : kLeft) : (low ? kTop : kBottom);
}

int pin_escape_side(const term_typ* pin, const place_typ* component, const shape_typ* pin_shape, int32_t* coordinate) {
  using namespace escape_side;
  if (coordinate) *coordinate = 0;
  if (!pin || !component || !pin_shape) return 0;
  bool own = false;
  // Ownership is decided by address: a copy of one of the pin's shapes does not qualify.
  for (const shape_typ* s = pin->shape; s && !own; s = s->next) own = s == pin_shape;
  if (!own) return 0;
  if (outline_is_rectangular(component->shapes)) {
    const box_typ b = component_side_box(component);
    // Gaps between the pin shape's edges and the box's edges, in the order of the bits below. A
    // gap is negative when the pin sticks out past that edge, which makes that side win.
    const int64_t distance[4] = {int64_t{pin_shape->ylo} - b.ylo, int64_t{pin_shape->xlo} - b.xlo,
                                 int64_t{b.xhi} - pin_shape->xhi, int64_t{b.yhi} - pin_shape->yhi};
    const int bit[4] = {kBottom, kLeft, kRight, kTop};
    int sides = bit[0];
    int64_t best = distance[0];
    for (int i = 1; i < 4; ++i) {
      // A smaller gap replaces the set, an equal one joins it. In a box from 0 to 100 both ways, a
      // pin from (10,10) to (20,20) has gaps 10, 10, 80 and 80, giving kBottom | kLeft = 5.
      if (distance[i] < best) best = distance[i], sides = bit[i];
      else if (distance[i] == best) sides |= bit[i];
    }
    // A union of sides matches no case in box_side_coordinate, so the 0 written at the start
    // stays.
    if (coordinate) box_side_coordinate(b, sides, coordinate);
    return sides;
  }
  const shape_typ* line = nullptr;
  const int sides = shape_escape_polygon_dir(component->shapes, pin_shape, &line);
  if (coordinate && line) *coordinate = line->xpt == line->xsize ? line->xpt : line->ypt;
  return sides;
}

int box_side_coordinate(const box_typ& box, int side, int32_t* coordinate) {
  using namespace escape_side;
  int32_t v;
  switch (side) {
    case kLeft: v = box.xlo; break;
    case kRight: v = box.xhi; break;
    case kBottom: v = box.ylo; break;
    case kTop: v = box.yhi; break;
    // Zero or a union of sides ends here with *coordinate untouched.
    default: return 0;
  }
  if (coordinate) *coordinate = v;
  return 1;
}

int outline_side_coordinate(const place_typ* component, int side, int32_t* coordinate) {
  using namespace escape_side;
  if (!component || (side != kLeft && side != kRight && side != kBottom && side != kTop)) return 0;
  // Success is returned without writing *coordinate, so a caller must preset it to tell this case
  // apart.
  if (!outline_is_rectangular(component->shapes)) return 1;
  return box_side_coordinate(component_side_box(component), side, coordinate);
}

int pin_shape_exit_sides(const term_typ* pin, const place_typ* component, const shape_typ* pin_shape,
                         int32_t* boundary, bool* has_boundary) {
  int32_t at = 0;
  const int sides = pin_escape_side(pin, component, pin_shape, &at);
  // A union of sides has no one edge to start from: each side then starts
  // at the component's edge.
  const bool single = sides != 0 && (sides & (sides - 1)) == 0;
  // A single side has one bit set: 8 & 7 is 0, while the union 5 & 4 is 4. Having no sides also
  // reports no boundary.
  if (has_boundary) *has_boundary = single;
  if (boundary) *boundary = single ? at : 0;
  return sides;
}

int component_side_boundary(const place_typ* component, int side, int32_t* coordinate) {
  if (!component) return 0;
  // This preset marks "no coordinate written". If it survives a successful call, the outline is
  // not a rectangle and the component's side box supplies the edge instead.
  int32_t at = INT32_MIN;
  if (!outline_side_coordinate(component, side, &at)) return 0;
  if (at == INT32_MIN) return box_side_coordinate(component_side_box(component), side, coordinate);
  if (coordinate) *coordinate = at;
  return 1;
}

int pin_side_boundary(const shape_typ* shape, int side, int32_t* coordinate) {
  if (!shape) return 0;
  return box_side_coordinate(box_typ(shape->xlo, shape->ylo, shape->xhi, shape->yhi), side, coordinate);
}

namespace {

// Ranges that merely touch do not overlap: 0 to 10 and 10 to 20 give false, because 10 < 10 fails.
bool open_ranges_overlap(int64_t alo, int64_t ahi, int64_t blo, int64_t bhi) { return alo < bhi && blo < ahi; }

// The run of a non-rectangular outline that faces the box from the side:
// among the runs across that side that overlap the box's span, the one
// farthest out toward the side.  True with its distance from the box's far
// edge when it touches the box grown by one.
bool nearest_outline_segment_edge(const shape_typ* outline, const box_typ& box, int side, int32_t* edge,
                                  int64_t* distance) {
  using namespace escape_side;
  // Left and right sides are formed by vertical runs, bottom and top by horizontal ones; diagonals
  // are passed over.
  const bool across_x = side == kLeft || side == kRight;
  const shape_typ* found = nullptr;
  for (const shape_typ* s = outline; s; s = s->next) {
    const outline_seg g = outline_seg_of(s);
    if (across_x ? !g.vertical() : !g.horizontal()) continue;
    const bool overlaps = across_x ? open_ranges_overlap(std::min(g.y1, g.y2), std::max(g.y1, g.y2), box.ylo, box.yhi)
                                   : open_ranges_overlap(std::min(g.x1, g.x2), std::max(g.x1, g.x2), box.xlo, box.xhi);
    if (!overlaps) continue;
    const int32_t v = across_x ? g.x1 : g.y1;
    const int32_t best = found ? (across_x ? found->xpt : found->ypt) : 0;
    const bool better = !found || ((side == kLeft || side == kBottom) ? v < best : v > best);
    if (better) found = s;
  }
  if (!found) return false;
  const outline_seg g = outline_seg_of(found);
  // The run must reach into the box grown by one.
  const int64_t glo_x = std::min(g.x1, g.x2), ghi_x = std::max(g.x1, g.x2);
  const int64_t glo_y = std::min(g.y1, g.y2), ghi_y = std::max(g.y1, g.y2);
  // Compared in 64 bits so that growing the box by one cannot overflow at the ends of the
  // coordinate range.
  if (glo_x > int64_t{box.xhi} + 1 || ghi_x < int64_t{box.xlo} - 1 || glo_y > int64_t{box.yhi} + 1 ||
      ghi_y < int64_t{box.ylo} - 1)
    return false;
  const int32_t v = across_x ? g.x1 : g.y1;
  *edge = v;
  switch (side) {
    case kLeft: *distance = int64_t{v} - box.xlo; break;
    case kRight: *distance = int64_t{box.xhi} - v; break;
    case kBottom: *distance = int64_t{v} - box.ylo; break;
    default: *distance = int64_t{box.yhi} - v; break;
  }
  return true;
}

}  // namespace

int32_t nearest_component_edge(const place_typ* own, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int side) {
  using namespace escape_side;
  if (xlo == xhi || ylo == yhi) return 0;
  const box_typ box(xlo, ylo, xhi, yhi);
  // Starts at the box's longer dimension, and an edge must be strictly nearer than this to be
  // taken.
  int64_t best = std::max(int64_t{xhi} - xlo, int64_t{yhi} - ylo);
  int32_t result = 0;
  std::unordered_set<const place_typ*> seen;
  // Both sides of the board: a component on either stands in the way.
  ZoneSearch* z = zone_search_place(xlo, ylo, xhi, yhi, 1, false, true, 4, OBJ_COMPONENT);
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() != OBJ_COMPONENT) continue;
    const place_typ* c = s->component();
    // The pin's own component is skipped, and each other one is judged once, however many times
    // the search returns it.
    if (!c || c == own || !seen.insert(c).second) continue;
    if (side == 0) {
      // The search is released on this early way out as well as at the end.
      z->release();
      return 1;
    }
    int32_t edge = 0;
    int64_t distance = -1;
    if (outline_is_rectangular(c->shapes)) {
      const box_typ b = component_side_box(c);
      // Distance runs inward from the box edge opposite the side. Looking left in a box with x
      // from 0 to 100, a component whose right edge is at 30 has distance 70 and one at 60 has 40,
      // so 60 is returned.
      switch (side) {
        case kLeft: edge = b.xhi, distance = int64_t{xhi} - b.xhi; break;
        case kRight: edge = b.xlo, distance = int64_t{b.xlo} - xlo; break;
        case kBottom: edge = b.yhi, distance = int64_t{yhi} - b.yhi; break;
        case kTop: edge = b.ylo, distance = int64_t{b.ylo} - ylo; break;
        default: continue;
      }
    } else if (!nearest_outline_segment_edge(c->shapes, box, side, &edge, &distance)) {
      continue;
    }
    // A negative distance means the edge lies behind the starting edge of the look, such as a
    // right edge at 120 when looking left from 100; it is ignored.
    if (distance >= 0 && distance < best) best = distance, result = edge;
  }
  z->release();
  return result;
}

// The sides are those the pad's exit rules and its place in its part's
// rows of pads leave open, which the pad grid already keeps between asks.
int mark_via_used(const term_typ* pin) { return pad_exit_mask(pin); }
