/*
 * Works out where octilinear wires cross, cuts a centre line at such points, joins the pieces
 * again and bends a wire away from a former crossing. untangle_dir_between turns a step between
 * points into a direction code, which picks the formula in line_cross and the row and column of
 * the detour tables. kink_wire walks the joints and hands a matching one to kink_at_joint, which
 * computes the detour points, moves them onto other segments through line_meets_segment where
 * needed, and rebuilds the path. Path edits are built in a separate list first, so a refused kink
 * leaves the wire as it was. The only state kept between calls is the count of printed direction
 * errors.
 */
#include "route/cleanup/untangle_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The direction errors of the crossing point and of the detour points share
// one budget of trace lines, so that a board full of them stays readable.
int direction_errors = 0;
constexpr int kDirectionErrorLines = 60;

// Only printed lines use up the budget: errors met while trace output is off are not counted.
void note_direction_error(const char* text) {
  if (!trace_output_on || direction_errors >= kDirectionErrorLines) return;
  ++direction_errors;
  out_printf("%s", text);
}

// Rows are the direction before the joint (1 N, 2 S, 3 E, 4 W, 5 NE, 6 SW,
// 7 SE, 8 NW), columns the direction after it.
constexpr int kDetourKind[8][8] = {
    {0, 0, 3, 3, 3, 2, 2, 3}, {0, 0, 3, 3, 2, 3, 3, 2}, {3, 3, 0, 0, 3, 2, 3, 2}, {3, 3, 0, 0, 2, 3, 2, 3},
    {3, 2, 3, 2, 0, 0, 2, 2}, {2, 3, 2, 3, 0, 0, 2, 2}, {2, 3, 3, 2, 2, 2, 0, 0}, {3, 2, 2, 3, 2, 2, 0, 0},
};

// [code][row][column]: x0, y0, x1, y1, x2, y2.
constexpr int kDetourCode[6][8][8] = {
    {{5, 5, 0, 0, 0, 0, 0, 0},
     {5, 5, 0, 0, 0, 0, 0, 0},
     {4, 4, 5, 5, -3, 4, -3, 4},
     {4, 4, 5, 5, 4, 3, 4, 3},
     {4, -2, -2, 4, 5, 5, -2, 4},
     {2, 4, 4, 2, 5, 5, 4, 2},
     {-2, 4, -2, 4, -2, 4, 5, 5},
     {4, 2, 4, 2, 4, 2, 5, 5}},
    {{5, 5, 4, 4, -3, 4, 4, -3},
     {5, 5, 4, 4, 4, 3, 3, 4},
     {0, 0, 5, 5, 0, 0, 0, 0},
     {0, 0, 5, 5, 0, 0, 0, 0},
     {-2, 4, 4, -2, 5, 5, 4, -2},
     {4, 2, 2, 4, 5, 5, 2, 4},
     {4, 2, 4, 2, 4, 2, 5, 5},
     {-2, 4, -2, 4, -2, 4, 5, 5}},
    {{5, 5, 2, -2, 2, -2, 2, -2},
     {5, 5, 2, -2, 2, -2, 2, -2},
     {-2, -2, 5, 5, -1, -2, -1, -2},
     {2, 2, 5, 5, 2, 1, 2, 1},
     {-2, 0, 1, -2, 5, 5, 2, -2},
     {0, 2, 2, -1, 5, 5, 2, -2},
     {0, -2, 1, -2, 2, -2, 5, 5},
     {2, 0, 2, -1, 2, -2, 5, 5}},
    {{5, 5, -2, -2, -1, -2, -2, -1},
     {5, 5, 2, 2, 2, 1, 1, 2},
     {2, -2, 5, 5, 2, -2, -2, 2},
     {2, -2, 5, 5, 2, -2, -2, 2},
     {1, -2, -2, 0, 5, 5, -2, 2},
     {2, -1, 0, 2, 5, 5, -2, 2},
     {2, -1, 2, 0, 2, -2, 5, 5},
     {1, -2, 0, -2, 2, -2, 5, 5}},
    {{5, 5, 4, 4, 4, 4, 4, 4},
     {5, 5, 4, 4, 4, 4, 4, 4},
     {0, 0, 5, 5, 2, 4, 2, 4},
     {0, 0, 5, 5, 4, -2, 4, -2},
     {0, 0, 3, 4, 5, 5, 4, 4},
     {0, 0, 4, -3, 5, 5, 4, 4},
     {0, 0, 3, 4, 4, 4, 5, 5},
     {0, 0, 4, -3, 4, 4, 5, 5}},
    {{5, 5, 0, 0, 2, 4, 4, 2},
     {5, 5, 0, 0, 4, -2, -2, 4},
     {4, 4, 5, 5, 4, 4, 4, 4},
     {4, 4, 5, 5, 4, 4, 4, 4},
     {3, 4, 0, 0, 5, 5, 4, 4},
     {4, -3, 0, 0, 5, 5, 4, 4},
     {4, -3, 0, 0, 4, 4, 5, 5},
     {3, 4, 0, 0, 4, 4, 5, 5}},
};

// The shift rounds down for negative sums too, where a division by 2 would round towards zero: -3
// gives -2, not -1.
int32_t half_floor(int64_t v) { return static_cast<int32_t>(v >> 1); }

// Widening before the subtraction keeps coordinates far apart from overflowing 32 bits.
int64_t untangle_manhattan(const untangle_point& a, const untangle_point& b) {
  return std::llabs(static_cast<int64_t>(a.x) - b.x) + std::llabs(static_cast<int64_t>(a.y) - b.y);
}

// The box of the centre lines of two consecutive segments.
struct untangle_extent {
  int32_t xlo, ylo, xhi, yhi;
};
untangle_extent joint_extent(const untangle_point& a, const untangle_point& j, const untangle_point& b) {
  return {std::min({a.x, j.x, b.x}), std::min({a.y, j.y, b.y}), std::max({a.x, j.x, b.x}),
          std::max({a.y, j.y, b.y})};
}

// Whether a coordinate that a code gave lies beyond the extent on the side
// the code moves to (codes 0 and 4 on either side).
bool beyond(int code, int32_t v, int32_t lo, int32_t hi) {
  // These codes name no side, so both are tested. The comparisons are strict: a value on the edge
  // of the box still counts as inside.
  if (code == 0 || code == 4) return v < lo || v > hi;
  if (code > 0) return v > hi;
  return v < lo;
}

}  // namespace

int untangle_dir_class(int dir) { return line_orientation(dir, dir); }

int untangle_dir_between(const untangle_point& a, const untangle_point& b) {
  const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  // The zero step has to be caught first, or the dx == 0 test below would report it as south.
  if (dx == 0 && dy == 0) return DIR_NONE;
  if (dx == 0) return dy > 0 ? DIR_N : DIR_S;
  if (dy == 0) return dx > 0 ? DIR_E : DIR_W;
  if (dx == dy) return dx > 0 ? DIR_NE : DIR_SW;
  // A step of (3, -3) ends here as SE; (3, 1) matches no test and falls through to DIR_ALL_ANGLE.
  if (dx == -dy) return dx > 0 ? DIR_SE : DIR_NW;
  return DIR_ALL_ANGLE;
}

bool line_cross(untangle_point a, int a_dir, untangle_point b, int b_dir, int32_t* x, int32_t* y) {
  const int ca = untangle_dir_class(a_dir), cb = untangle_dir_class(b_dir);
  if (a_dir < 1 || a_dir > 8 || b_dir < 1 || b_dir > 8 || ca == cb) return false;
  const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
  int64_t rx = 0, ry = 0;
  // The class of the first line gives one equation and the class of the second the other. Where
  // one line is horizontal or vertical, its fixed coordinate is set first and the other is derived
  // from it, so the order of the assignments matters.
  switch (ca) {
    case 2:  // horizontal: y fixed
      ry = ay;
      rx = cb == 1 ? bx : cb == 5 ? bx + (ry - by) : bx + by - ry;
      break;
    case 1:  // vertical: x fixed
      rx = ax;
      ry = cb == 2 ? by : cb == 5 ? by + rx - bx : by + bx - rx;
      break;
    // Against the other diagonal, x - y of line a and x + y of line b are added and halved. NE
    // through (0, 0) and SE through (4, 0) give (2, 2); with (5, 0) the true 2.5 is rounded down
    // in both coordinates, again to (2, 2).
    case 5:  // x - y constant
      if (cb == 1) rx = bx, ry = ay + rx - ax;
      else if (cb == 2) ry = by, rx = ax + ry - ay;
      else rx = half_floor(by + bx + ax - ay), ry = half_floor(by + bx + ay - ax);
      break;
    default:  // 6: x + y constant
      if (cb == 1) rx = bx, ry = ay + ax - rx;
      else if (cb == 2) ry = by, rx = ay + ax - ry;
      else rx = half_floor(ay + ax + bx - by), ry = half_floor(ay + ax + by - bx);
      break;
  }
  *x = static_cast<int32_t>(rx);
  *y = static_cast<int32_t>(ry);
  return true;
}

bool get_cross(const shape_typ* a, const shape_typ* b, int32_t* x, int32_t* y) {
  if (line_cross({a->xpt, a->ypt}, a->dir(), {b->xpt, b->ypt}, b->dir(), x, y)) return true;
  note_direction_error("## Error: direction in get_cross()\n");
  return false;
}

bool point_on_segment(const untangle_point& p, const untangle_point& a, const untangle_point& b) {
  // For a horizontal or vertical segment this box is the segment itself; for a diagonal it only
  // rules out points beyond the ends.
  if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y))
    return false;
  if (a == b) return p == a;
  const int dir = untangle_dir_between(a, b);
  // A segment of no octilinear direction holds no point here, not even its own ends.
  if (dir == DIR_ALL_ANGLE) return false;
  // Inside the box, a point is on the diagonal exactly when the step to it has the segment's
  // direction. On (0, 0) to (4, 4), the point (2, 1) passes the box but fails here.
  const int along = untangle_dir_between(a, p);
  return along == DIR_NONE || along == dir;
}

detour_entry detour_lookup(int before, int after) {
  detour_entry e;
  // The default entry has kind 0 and invalid codes, so callers can treat an unknown direction like
  // a joint without a detour.
  if (before < 1 || before > 8 || after < 1 || after > 8) return e;
  e.kind = kDetourKind[before - 1][after - 1];
  for (int c = 0; c < 6; ++c) e.code[c] = kDetourCode[c][before - 1][after - 1];
  return e;
}

int32_t detour_coordinate(int code, int32_t j, int32_t d, bool x_axis, const untangle_snap& snap) {
  // An odd distance loses its half unit here: with d = 7, code 1 moves by 3 and code 3 by 10.
  const int64_t half = d >> 1;
  int64_t amount = 0;
  switch (code < 0 ? -code : code) {
    case 1: amount = half; break;
    case 2: amount = d; break;
    case 3: amount = static_cast<int64_t>(d) + half; break;
    // The joint's own coordinate is returned without snapping, so a detour point that keeps it
    // stays on the wire's existing line.
    default: return j;
  }
  const bool up = code > 0;
  const int32_t v = static_cast<int32_t>(up ? j + amount : j - amount);
  // The snap is told the direction of the move, away from the joint. An empty snap function leaves
  // the value as computed.
  return snap ? snap(v, x_axis, up) : v;
}

bool split_wire_at_crossings(const untangle_path& path, int seg1, untangle_point p1, int seg2, untangle_point p2,
                             int mode, untangle_pieces* out) {
  // An empty path gives -1 and a single point 0, so the range check below refuses both before *out
  // is touched.
  const int segments = static_cast<int>(path.size()) - 1;
  if (seg1 < 0 || seg1 >= segments || (mode == 2 && (seg2 < 0 || seg2 >= segments))) return false;
  *out = untangle_pieces{};
  // Any mode but 2 is a single cut; seg2 and p2 are then ignored and the tail stays empty.
  if (mode != 2) {
    // The cut point ends one piece and starts the next, which is how rejoin_wire_pieces recognises
    // matching ends.
    out->head.assign(path.begin(), path.begin() + seg1 + 1);
    out->head.push_back(p1);
    out->middle.push_back(p1);
    out->middle.insert(out->middle.end(), path.begin() + seg1 + 1, path.end());
    return true;
  }
  int first = seg1, second = seg2;
  untangle_point a = p1, b = p2;
  if (seg1 == seg2) {
    // Both on one segment: the nearer to its start cuts first.
    if (untangle_manhattan(path[seg1], p2) < untangle_manhattan(path[seg1], p1)) std::swap(a, b);
  } else if (seg2 < seg1) {
    std::swap(first, second);
    std::swap(a, b);
  }
  out->head.assign(path.begin(), path.begin() + first + 1);
  out->head.push_back(a);
  out->middle.push_back(a);
  // With cuts on segments 1 and 3 of P0 to P4, the head is P0 P1 a, the middle a P2 P3 b and the
  // tail b P4. When both cuts share a segment this range is empty and the middle is just a, b.
  out->middle.insert(out->middle.end(), path.begin() + first + 1, path.begin() + second + 1);
  out->middle.push_back(b);
  out->tail.push_back(b);
  out->tail.insert(out->tail.end(), path.begin() + second + 1, path.end());
  return true;
}

untangle_path rejoin_wire_pieces(const untangle_path& head, const untangle_path& middle, const untangle_path* tail) {
  untangle_path out = head;
  // A copy, since it may be reversed while the caller's piece must stay as it is.
  untangle_path mid = middle;
  if (!out.empty() && !mid.empty() && mid.front() != out.back()) {
    std::reverse(mid.begin(), mid.end());
    if (mid.front() != out.back()) out_printf("can not rematch the middle segment\n");
  }
  const auto append = [&out](const untangle_path& piece) {
    auto from = piece.begin();
    // The shared cut point is already the last point of the result, so it is skipped rather than
    // stored twice.
    if (!out.empty() && from != piece.end() && *from == out.back()) ++from;
    out.insert(out.end(), from, piece.end());
  };
  append(mid);
  if (tail) {
    if (!mid.empty() && !tail->empty() && tail->front() != mid.back())
      out_printf("can not rematch the third segment\n");
    append(*tail);
  }
  return out;
}

void merge_collinear_points(untangle_path* path) {
  untangle_path& p = *path;
  if (p.size() < 2) return;
  untangle_path out;
  out.push_back(p.front());
  for (size_t i = 1; i < p.size(); ++i) {
    // Comparing with the last kept point, not with p[i - 1], drops whole runs of repeated points.
    if (p[i] == out.back()) continue;
    const size_t n = out.size();
    // Moving the last point onward keeps the direction of its step, so one pass is enough: (0, 0),
    // (5, 0), (9, 0) becomes (0, 0), (9, 0). A reversal has a different code and keeps its corner.
    if (n >= 2 && untangle_dir_between(out[n - 2], out[n - 1]) == untangle_dir_between(out[n - 1], p[i]))
      out.back() = p[i];
    else
      out.push_back(p[i]);
  }
  // A wire of one point keeps a zero-length segment.
  if (out.size() == 1) out.push_back(out.front());
  p.swap(out);
}

bool line_meets_segment(const untangle_point& a, const untangle_point& b, const untangle_point& c,
                        const untangle_point& d, untangle_point* at) {
  const int line_dir = untangle_dir_between(a, b), seg_dir = untangle_dir_between(c, d);
  if (seg_dir == DIR_NONE) {
    // A point segment is met when it lies on the line.
    int32_t x, y;
    if (line_dir < 1 || line_dir > 8) return false;
    // A helper line through c, not parallel to the first, crosses it exactly at c only if c lies
    // on it.
    const int cross_dir = line_dir == DIR_N || line_dir == DIR_S ? DIR_E : DIR_N;
    if (!line_cross(a, line_dir, c, cross_dir, &x, &y) || x != c.x || y != c.y) return false;
    *at = c;
    return true;
  }
  int32_t x, y;
  if (!line_cross(a, line_dir, c, seg_dir, &x, &y)) return false;
  const untangle_point p{x, y};
  // Only c to d is bounded; the crossing may lie outside the stretch from a to b.
  if (!point_on_segment(p, c, d)) return false;
  *at = p;
  return true;
}

int kink_at_joint(untangle_path* path, int joint, int32_t d, const kink_env& env, int* resume) {
  untangle_path& p = *path;
  const int segments = static_cast<int>(p.size()) - 1;
  if (joint < 0 || joint + 1 >= segments) return 0;  // no successor
  const untangle_point a0 = p[joint], j = p[joint + 1], b1 = p[joint + 2];
  const int before = untangle_dir_between(a0, j), after = untangle_dir_between(j, b1);
  const detour_entry e = detour_lookup(before, after);
  // Straight on, a reversal or a direction without a code: no detour.
  if (e.kind == 0) return 0;
  for (int c = 0; c < 6; ++c) {
    // An entry of kind 2 uses points 0 and 1 only, so invalid codes for point 2 do not matter
    // there.
    if (e.code[c] == 5 && (e.kind == 3 || c < 4)) {
      note_direction_error("## Error: direction in rtrun_get_detour_pt()\n");
      return 0;
    }
  }
  // Point 1 comes first because code 4 lets points 0 and 2 copy its coordinates. For east then
  // north at joint (100, 50) with d = 10 and no snapping, point 1 is (90, 60), point 0 (90, 50)
  // and point 2 (100, 60), which cuts the corner in a step.
  const untangle_point q1{detour_coordinate(e.code[2], j.x, d, true, env.snap),
                          detour_coordinate(e.code[3], j.y, d, false, env.snap)};
  const auto coordinate = [&](int code, int32_t joint_v, int32_t point1_v, bool x_axis) {
    return code == 4 ? point1_v : detour_coordinate(code, joint_v, d, x_axis, env.snap);
  };
  untangle_point q0{coordinate(e.code[0], j.x, q1.x, true), coordinate(e.code[1], j.y, q1.y, false)};
  untangle_point q2 = j;
  if (e.kind == 3) q2 = {coordinate(e.code[4], j.x, q1.x, true), coordinate(e.code[5], j.y, q1.y, false)};
  const untangle_extent box = joint_extent(a0, j, b1);
  // A point outside the box means the segment at the joint is too short for the detour: if the
  // east segment above began at x = 95, point 0 at x = 90 would lie before its start.
  const bool q0_out = beyond(e.code[0], q0.x, box.xlo, box.xhi) || beyond(e.code[1], q0.y, box.ylo, box.yhi);
  const bool q2_out =
      e.kind == 3 && (beyond(e.code[4], q2.x, box.xlo, box.xhi) || beyond(e.code[5], q2.y, box.ylo, box.yhi));
  // An empty conflicts function accepts the detour. The path has not been changed yet, so
  // returning 0 needs no undoing.
  if (env.conflicts && env.conflicts(q0, q1)) return 0;
  if (e.kind == 3 && env.conflicts && env.conflicts(q1, q2)) return 0;
  // The head keeps the points up to and including the start of the segment
  // that ends at point 0; the tail starts at the end of the one that point
  // 2 (or point 1) starts.
  int head_end = joint;  // index of the last point kept before point 0
  if (q0_out) {
    bool met = false;
    // The search runs from the start of the wire and takes the first segment met; everything
    // between it and the joint drops out of the path. At joint 0 there is nothing to search and
    // the kink is refused.
    for (int r = 0; r < joint && !met; ++r) {
      untangle_point at;
      if (line_meets_segment(q0, q1, p[r], p[r + 1], &at)) {
        q0 = at;
        head_end = r;
        met = true;
      }
    }
    if (!met) return 0;
  }
  int tail_start = joint + 2;  // index of the first point kept after the detour
  if (q2_out) {
    bool met = false;
    // The later segments are searched outwards from the joint, so the nearest one met takes the
    // end of the detour.
    for (int t = joint + 2; t < segments && !met; ++t) {
      untangle_point at;
      if (line_meets_segment(q1, q2, p[t], p[t + 1], &at)) {
        q2 = at;
        tail_start = t + 1;
        met = true;
      }
    }
    if (!met) return 0;
  }
  untangle_path out(p.begin(), p.begin() + head_end + 1);
  out.push_back(q0);
  out.push_back(q1);
  if (e.kind == 3) out.push_back(q2);
  // Taken before the tail is added, while the last detour point is still the last element.
  const int resume_at = static_cast<int>(out.size()) - 1;
  out.insert(out.end(), p.begin() + tail_start, p.end());
  // Steps that the detour shortened to nothing go; the joint to resume from
  // stays the last detour point.
  untangle_path clean;
  int resume_index = 0;
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    if (!clean.empty() && clean.back() == out[i]) {
      // The resume point itself may be the duplicate; its index then moves to the equal point
      // already kept.
      if (i == resume_at) resume_index = static_cast<int>(clean.size()) - 1;
      continue;
    }
    if (i == resume_at) resume_index = static_cast<int>(clean.size());
    clean.push_back(out[i]);
  }
  p.swap(clean);
  // Joint k names the point k + 1, hence the step back by one.
  if (resume) *resume = std::max(0, resume_index - 1);
  return 1;
}

int kink_wire(untangle_path* path, int mode, untangle_point p1, untangle_point p2, int32_t d, const kink_env& env) {
  const int requested = mode;
  // The size is read afresh on each turn because a kink changes the number of points.
  for (int joint = 0; mode != 0 && joint + 2 < static_cast<int>(path->size());) {
    const untangle_point end = (*path)[joint + 1];
    int bit = 0;
    if ((mode & 1) && end == p1) bit = 1;
    else if ((mode & 2) && end == p2) bit = 2;
    int resume = joint;
    // A refused kink leaves its bit set, and the walk goes on, so a later joint at the same point
    // can still take it.
    if (bit != 0 && kink_at_joint(path, joint, d, env, &resume) == 1) {
      mode &= ~bit;
      // Continues behind the last detour point, so the new corners are not examined for kinks
      // themselves.
      joint = resume + 1;
      continue;
    }
    ++joint;
  }
  if (mode != 0 && mode != requested) merge_collinear_points(path);
  return mode;
}
