/*
 * Slides one segment of a wire path sideways and works out the pieces that keep it joined to its
 * neighbours. segment_move_chain walks a chain from one end and offers each piece to
 * move_segment_kernel until one is accepted, then splices the result in place of that piece. The
 * kernel answers with three pieces: a joint, the moved segment and a second joint, each starting
 * where the one before ends. Orthogonal moves are turned into a northward frame, solved there and
 * turned back, while diagonal moves are solved directly in the design's plane. Nothing is shared
 * between calls, and a move that cannot be made comes back as nullopt with the inputs untouched.
 */
#include "interactive/edit/segment_move.h"

#include <cstdlib>
#include <utility>

#include "geometry/shape.h"

// The differences are taken in 64 bits, since two int32 coordinates far apart would overflow a
// 32-bit subtraction. A piece of no length has no vector to classify and gives DIR_NONE.
int piece_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return DIR_NONE;
  return vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1);
}

// Both neighbours must run along one of the two orthogonal directions that make up the diagonal,
// so the path keeps advancing like a staircase: E, NE, N passes, while E, NE, W does not. A
// segment that is not diagonal gets false.
bool diagonal_neighbours_allowed(int previous_dir, int segment_dir, int next_dir) {
  auto either = [&](int a, int b) {
    return (previous_dir == a || previous_dir == b) && (next_dir == a || next_dir == b);
  };
  switch (segment_dir) {
    case DIR_NE: return either(DIR_N, DIR_E);
    case DIR_SW: return either(DIR_S, DIR_W);
    case DIR_SE: return either(DIR_S, DIR_E);
    case DIR_NW: return either(DIR_N, DIR_W);
    default: return false;
  }
}

namespace {

using pieces = std::array<move_piece, 3>;

bool zero_length(const move_piece& p) { return p.x1 == p.x2 && p.y1 == p.y2; }

bool vertical(int dir) { return dir == DIR_N || dir == DIR_S; }
// Relies on N, S, E and W being consecutive direction codes.
bool orthogonal(int dir) { return dir >= DIR_N && dir <= DIR_W; }

// A piece keeps the direction it must have; one of no length takes it
// whatever its points say.
bool set_piece(move_piece* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int expected) {
  *p = {x1, y1, x2, y2, expected};
  // The piece is written even when the answer is false, so callers must drop the whole result on
  // failure.
  return zero_length(*p) || piece_direction(x1, y1, x2, y2) == expected;
}

// The orthogonal kernels are one kernel, the N one, seen through a turn or
// a mirror of the plane that makes the move point north.
struct frame {
  // The direction of the move in the design's plane. to() maps it onto +v and from() is the exact
  // inverse; the two switches must change together.
  int move;
  void to(int32_t x, int32_t y, int32_t* u, int32_t* v) const {
    switch (move) {
      case DIR_S: *u = x, *v = -y; break;
      case DIR_E: *u = y, *v = x; break;
      case DIR_W: *u = y, *v = -x; break;
      default: *u = x, *v = y; break;
    }
  }
  void from(int32_t u, int32_t v, int32_t* x, int32_t* y) const {
    switch (move) {
      case DIR_S: *x = u, *y = -v; break;
      case DIR_E: *x = v, *y = u; break;
      case DIR_W: *x = -v, *y = u; break;
      default: *x = u, *y = v; break;
    }
  }
  move_piece to(const move_piece& p) const {
    move_piece q;
    to(p.x1, p.y1, &q.x1, &q.y1);
    to(p.x2, p.y2, &q.x2, &q.y2);
    // The direction is worked out again from the mapped points, because a mirror changes it. A
    // piece of no length loses its stored direction here, and the kernel then treats such a
    // neighbour as missing.
    q.dir = piece_direction(q.x1, q.y1, q.x2, q.y2);
    return q;
  }
  // The direction code seen back in the design's plane.
  int dir_from(int dir) const {
    // Unit vectors indexed by direction code, so their order must match the codes. For a move
    // east, N is (0, 1), which from() turns into (1, 0), that is E.
    static const int kDx[] = {0, 0, 0, 1, -1, 1, -1, 1, -1};
    static const int kDy[] = {0, 1, -1, 0, 0, 1, -1, -1, 1};
    if (dir < DIR_N || dir > DIR_NW) return dir;
    int32_t x, y;
    from(kDx[dir], kDy[dir], &x, &y);
    return piece_direction(0, 0, x, y);
  }
  move_piece from(const move_piece& p) const {
    move_piece q;
    from(p.x1, p.y1, &q.x1, &q.y1);
    from(p.x2, p.y2, &q.x2, &q.y2);
    // A joint of no length has no points to derive a direction from, so the one the kernel gave it
    // is mapped instead.
    q.dir = zero_length(q) ? dir_from(p.dir) : piece_direction(q.x1, q.y1, q.x2, q.y2);
    return q;
  }
};

// A diagonal slid north between vertical neighbours: translated, with
// vertical joints.
std::optional<pieces> diagonal_north(const std::optional<move_piece>& prev, const move_piece& s,
                                     const std::optional<move_piece>& next, int32_t d) {
  // A missing neighbour or one of no length sets no condition; one that is not vertical refuses
  // the move, since the vertical joints would not continue its line.
  for (const auto* n : {&prev, &next})
    if (*n && !zero_length(**n) && !vertical((*n)->dir)) return std::nullopt;
  pieces out;
  if (!set_piece(&out[0], s.x1, s.y1, s.x1, s.y1 + d, DIR_N)) return std::nullopt;
  if (!set_piece(&out[1], s.x1, s.y1 + d, s.x2, s.y2 + d, s.dir)) return std::nullopt;
  if (!set_piece(&out[2], s.x2, s.y2 + d, s.x2, s.y2, DIR_S)) return std::nullopt;
  return out;
}

// The N kernel: a horizontal segment slid up by d > 0.
std::optional<pieces> north_kernel(const std::optional<move_piece>& prev, const move_piece& s,
                                   const std::optional<move_piece>& next, int32_t d) {
  if (s.dir >= DIR_NE && s.dir <= DIR_NW) return diagonal_north(prev, s, next, d);
  if (s.dir != DIR_E && s.dir != DIR_W) return std::nullopt;
  // The segment is horizontal here, so y1 serves for both of its ends.
  const int32_t y = s.y1, level = s.y1 + d;
  int32_t start_x = s.x1, end_x = s.x2;
  pieces out;

  const int pd = prev && !zero_length(*prev) ? prev->dir : DIR_NONE;
  bool ok = true;
  if (pd == DIR_NONE || orthogonal(pd)) {
    ok = set_piece(&out[0], s.x1, y, s.x1, level, DIR_N);
  } else if (pd == DIR_NE || pd == DIR_NW) {
    // The previous diagonal climbs towards the new level: it runs on.
    start_x = pd == DIR_NE ? s.x1 + d : s.x1 - d;
    // Tested against the old end, before the next neighbour has shifted it. With x1 = 0 and x2 =
    // 5, d = 4 starts the segment at 4, while d = 5 would use it up and is refused. A segment
    // running west is refused for any d, as its end already lies left of x1.
    if (pd == DIR_NE && start_x >= s.x2) return std::nullopt;
    ok = set_piece(&out[0], s.x1, y, start_x, level, pd);
  } else if (pd == DIR_SE || pd == DIR_SW) {
    // The previous diagonal falls into the segment: it is taken back along
    // its own line while the new level lies below its start, else a
    // vertical piece climbs from its start.
    if (level < prev->y1) {
      // With the previous piece from (0, 10) to (10, 0) and d = 4, the joint runs from (10, 0)
      // back to (6, 4), which lies on that piece.
      start_x = pd == DIR_SE ? s.x1 - d : s.x1 + d;
      ok = set_piece(&out[0], s.x1, y, start_x, level, pd == DIR_SE ? DIR_NW : DIR_NE);
    } else {
      // The joint begins at the previous piece's start, not at the segment's. In the example above
      // d = 15 gives (0, 10) to (0, 15), and segment_move_chain bridges the gap from (10, 0) when
      // it walks the points.
      start_x = prev->x1;
      ok = set_piece(&out[0], prev->x1, prev->y1, prev->x1, level, DIR_N);
    }
  } else {
    return std::nullopt;
  }
  if (!ok) return std::nullopt;

  // The end mirrors the start, but its joint is written from the new level down to the old one, so
  // the directions are those of travel along the path.
  const int nd = next && !zero_length(*next) ? next->dir : DIR_NONE;
  if (nd == DIR_NONE || orthogonal(nd)) {
    ok = set_piece(&out[2], s.x2, level, s.x2, y, DIR_S);
  } else if (nd == DIR_SW || nd == DIR_SE) {
    // The next diagonal, traced back, climbs to the new level.
    end_x = nd == DIR_SW ? s.x2 + d : s.x2 - d;
    ok = set_piece(&out[2], end_x, level, s.x2, y, nd);
  } else if (nd == DIR_NE || nd == DIR_NW) {
    if (level < next->y2) {
      end_x = nd == DIR_NE ? s.x2 + d : s.x2 - d;
      ok = set_piece(&out[2], end_x, level, s.x2, y, nd == DIR_NE ? DIR_SW : DIR_SE);
    } else {
      // Here the joint ends at the next piece's far end rather than at the segment's old end.
      end_x = next->x2;
      ok = set_piece(&out[2], next->x2, level, next->x2, next->y2, DIR_S);
    }
  } else {
    return std::nullopt;
  }
  // Both ends may have moved towards each other. If they have crossed, the direction is reversed
  // and the move is refused; if they just meet, the piece has no length and passes.
  if (!ok || !set_piece(&out[1], start_x, level, end_x, level, s.dir)) return std::nullopt;
  return out;
}

std::optional<pieces> orthogonal_move(int move, const std::optional<move_piece>& prev, const move_piece& s,
                                      const std::optional<move_piece>& next, int32_t dx, int32_t dy) {
  const frame f{move};
  // The distance measured along the move; the other component of the offset is ignored. A move S
  // with dy = -5 gives d = 5, and an offset that points the other way or is zero is refused.
  const int32_t d = move == DIR_N ? dy : move == DIR_S ? -dy : move == DIR_E ? dx : -dx;
  if (d <= 0) return std::nullopt;
  std::optional<move_piece> p, n;
  if (prev) p = f.to(*prev);
  if (next) n = f.to(*next);
  const std::optional<pieces> canon = north_kernel(p, f.to(s), n, d);
  if (!canon) return std::nullopt;
  pieces out;
  // The mapping keeps the order of the points, so the pieces still run from the segment's start to
  // its end.
  for (int i = 0; i < 3; ++i) out[i] = f.from((*canon)[i]);
  return out;
}

// Where the line through (x, y) along the orthogonal axis meets the
// diagonal line through (lx, ly) of slope `slope` (1 or -1).
void meet_diagonal(bool along_vertical, int32_t x, int32_t y, int32_t lx, int32_t ly, int slope, int32_t* ix,
                   int32_t* iy) {
  // The neighbour's axis fixes one coordinate and the diagonal's equation gives the other. As the
  // slope is 1 or -1, it is its own inverse and no division is needed.
  if (along_vertical) {
    *ix = x;
    *iy = ly + slope * (x - lx);
  } else {
    *iy = y;
    *ix = lx + slope * (y - ly);
  }
}

// A diagonal segment slid across itself between orthogonal neighbours
// (missing ones stand in as the move suggests); each joint runs along its
// neighbour's line to where that meets the moved diagonal.
std::optional<pieces> diagonal_move(int move, const std::optional<move_piece>& prev, const move_piece& s,
                                    const std::optional<move_piece>& next, int32_t dx, int32_t dy) {
  const bool ne_line = s.dir == DIR_NE || s.dir == DIR_SW;
  const bool se_line = s.dir == DIR_SE || s.dir == DIR_NW;
  // The move must be square to the segment's line. It settles only the axis: which side the
  // segment goes to comes from the sign of k below.
  if (((move == DIR_NE || move == DIR_SW) && !se_line) || ((move == DIR_SE || move == DIR_NW) && !ne_line))
    return std::nullopt;
  // The neighbours the segment's staircase allows, horizontal first.
  int horizontal = DIR_E, upright = DIR_N;
  switch (s.dir) {
    case DIR_SW: horizontal = DIR_W, upright = DIR_S; break;
    case DIR_SE: horizontal = DIR_E, upright = DIR_S; break;
    case DIR_NW: horizontal = DIR_W, upright = DIR_N; break;
    default: break;
  }
  // A tie between |dx| and |dy| takes the upright direction.
  const int stand_in = std::abs(dy) < std::abs(dx) ? horizontal : upright;
  const int pd = prev && !zero_length(*prev) ? prev->dir : stand_in;
  const int nd = next && !zero_length(*next) ? next->dir : stand_in;
  if (!diagonal_neighbours_allowed(pd, s.dir, nd)) return std::nullopt;
  // Only the part of the displacement across the segment counts.
  const int nx = ne_line ? -1 : 1, ny = 1;
  // Projection on the normal (nx, ny), whose squared length is 2. For a NE segment an offset of
  // (10, -4) gives k = -7 and a shift of (7, -7); the remaining (3, 3) runs along the segment and
  // is dropped. An odd sum is cut towards zero, so the shift stays on whole units.
  const int32_t k = (dx * nx + dy * ny) / 2;
  const int32_t mx = k * nx, my = k * ny;
  const int slope = ne_line ? 1 : -1;
  const int32_t lx = s.x1 + mx, ly = s.y1 + my;
  int32_t sx, sy, ex, ey;
  // Take a segment from (0, 0) to (10, 10) between an E and a N neighbour, shifted by (2, -2): the
  // start slides to (4, 0) and the end to (10, 6). A shift of (5, -5) brings both to (10, 0), and
  // one of (6, -6) reverses the segment, which set_piece refuses.
  meet_diagonal(vertical(pd), s.x1, s.y1, lx, ly, slope, &sx, &sy);
  meet_diagonal(vertical(nd), s.x2, s.y2, lx, ly, slope, &ex, &ey);
  pieces out;
  auto along = [](int dir, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int d = piece_direction(x1, y1, x2, y2);
    // A joint may run either way on its neighbour's axis: one that runs against the neighbour's
    // direction backs over it.
    return d == DIR_NONE || (vertical(d) == vertical(dir) && orthogonal(d)) ? d : -1;
  };
  const int start_dir = along(pd, s.x1, s.y1, sx, sy), end_dir = along(nd, ex, ey, s.x2, s.y2);
  if (start_dir < 0 || end_dir < 0) return std::nullopt;
  if (!set_piece(&out[0], s.x1, s.y1, sx, sy, start_dir == DIR_NONE ? pd : start_dir)) return std::nullopt;
  if (!set_piece(&out[1], sx, sy, ex, ey, s.dir)) return std::nullopt;
  if (!set_piece(&out[2], ex, ey, s.x2, s.y2, end_dir == DIR_NONE ? nd : end_dir)) return std::nullopt;
  return out;
}

}  // namespace

// Neighbours may be absent at the ends of a chain. The outer points of the result need not be the
// segment's own ends, so a caller that splices it must join them up.
std::optional<std::array<move_piece, 3>> move_segment_kernel(int move_direction, const std::optional<move_piece>& previous,
                                                             const move_piece& segment,
                                                             const std::optional<move_piece>& next, int32_t dx,
                                                             int32_t dy) {
  if (move_direction >= DIR_N && move_direction <= DIR_W)
    return orthogonal_move(move_direction, previous, segment, next, dx, dy);
  if (move_direction >= DIR_NE && move_direction <= DIR_NW)
    return diagonal_move(move_direction, previous, segment, next, dx, dy);
  return std::nullopt;
}

// The first piece the offset does not run along decides. For a chain E, N and an offset of (5, 0),
// the E piece gives nothing and the N piece gives DIR_E. A zero offset, or one along all the
// pieces, gives 0.
int move_direction_of_offset(const std::vector<move_piece>& chain, int32_t dx, int32_t dy) {
  for (const move_piece& p : chain) {
    switch (p.dir) {
      case DIR_E:
      case DIR_W:
        if (dy > 0) return DIR_N;
        if (dy < 0) return DIR_S;
        break;
      case DIR_N:
      case DIR_S:
        if (dx > 0) return DIR_E;
        if (dx < 0) return DIR_W;
        break;
      case DIR_NE:
      case DIR_SW:
        if (dx == dy) break;  // along the piece's own line
        if (dx > 0) return DIR_SE;
        if (dx < 0 || dy > 0) return DIR_NW;
        if (dy < 0) return DIR_SE;
        break;
      case DIR_SE:
      case DIR_NW:
        if (dx == -dy) break;
        if (dx > 0) return DIR_NE;
        if (dx < 0) return DIR_SW;
        if (dy > 0) return DIR_NE;
        if (dy < 0) return DIR_SW;
        break;
      default: break;
    }
  }
  return 0;
}

// The first piece accepted, counted from the chosen end, is the one that moves; an empty chain
// gives nullopt. origin, when given, receives for each new piece the index of the old one it stems
// from, so a middle piece with two joints yields 0, 1, 1, 1, 2. It is left as it was when nothing
// moves.
std::optional<std::vector<move_piece>> segment_move_chain(int move_direction, const std::vector<move_piece>& chain,
                                                          int32_t dx, int32_t dy, bool from_end,
                                                          std::vector<size_t>* origin) {
  const size_t n = chain.size();
  for (size_t step = 0; step < n; ++step) {
    const size_t i = from_end ? n - 1 - step : step;
    const bool free_end = from_end ? i + 1 == n : i == 0;
    std::optional<move_piece> previous, next;
    if (i > 0) previous = chain[i - 1];
    if (i + 1 < n) next = chain[i + 1];
    const auto pieces = move_segment_kernel(move_direction, previous, chain[i], next, dx, dy);
    if (!pieces) continue;
    std::vector<move_piece> out;
    std::vector<size_t> from;
    auto add = [&](const move_piece& p, size_t o) {
      out.push_back(p);
      from.push_back(o);
    };
    for (size_t k = 0; k < i; ++k) add(chain[k], k);
    const move_piece& s = chain[i];
    // The walk over the moved piece, from its start to its end; at the
    // free end the joint back to where the piece ended is left out.
    std::vector<std::pair<int32_t, int32_t>> walk;
    auto point = [&walk](int32_t x, int32_t y) {
      // Repeated points are skipped, so joints of no length leave no piece behind.
      if (walk.empty() || walk.back() != std::pair{x, y}) walk.emplace_back(x, y);
    };
    const bool drop_start = free_end && from_end == false;
    const bool drop_end = free_end && from_end;
    // Starting from the old end point keeps the chain connected to the piece before, even where
    // the first joint begins elsewhere.
    if (!drop_start) point(s.x1, s.y1);
    for (int k = drop_start ? 1 : 0; k < (drop_end ? 2 : 3); ++k) point((*pieces)[k].x1, (*pieces)[k].y1), point((*pieces)[k].x2, (*pieces)[k].y2);
    if (!drop_end) point(s.x2, s.y2);
    for (size_t k = 1; k < walk.size(); ++k)
      add({walk[k - 1].first, walk[k - 1].second, walk[k].first, walk[k].second,
           piece_direction(walk[k - 1].first, walk[k - 1].second, walk[k].first, walk[k].second)},
          i);
    for (size_t k = i + 1; k < n; ++k) add(chain[k], k);
    // Reached when the walk shrinks to a single point and the chain had no other piece.
    if (out.empty()) return std::nullopt;
    if (origin) *origin = std::move(from);
    return out;
  }
  return std::nullopt;
}
