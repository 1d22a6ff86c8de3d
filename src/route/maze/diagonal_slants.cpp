// Diagonal pieces of a found path become diagonal line probes: a RECT with
// a diagonal direction whose box is the bounding square of one 45-degree
// segment and whose base point is the segment's start corner.  Here the
// joints between such a segment and the vias beside it.
#include <algorithm>
#include <climits>

#include "database/term.h"
#include "geometry/shape.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace track;
using namespace probe_flags;

namespace {

// The straight joint from the via point to the diagonal's line: its end and
// direction; false when the via lies on the line.  below: the diagonal is
// the via's parent, which exchanges the conditions of the rows.
bool via_joint_end(const probe_typ* D, int32_t vx, int32_t vy, bool below, int32_t* ex, int32_t* ey, int* dir) {
  const int d = D->dir();
  // The differences and sums are formed in 64 bits because two 32-bit coordinates can overflow
  // when added or subtracted.
  const long long diff = static_cast<long long>(vx) - vy, sum = static_cast<long long>(vx) + vy;
  if (d == DIR_NE || d == DIR_SW) {
    const long long k = static_cast<long long>(D->xlo) - D->ylo;
    if (diff == k) return false;
    bool above = diff > k;
    if (below) above = !above;
    // The joint leaves along the axis that bends 45 degrees into the diagonal: N or E for NE, W or
    // S for SW. For a NE line with k = 10 and a via at (30,5), diff is 25, so the joint runs N to
    // (30,20). With below set it runs E from (15,5) to the via, since the direction always points
    // from parent to child.
    const bool vertical_end = (d == DIR_NE) == above;
    if (vertical_end) *ex = vx, *ey = static_cast<int32_t>(vx - k);
    else *ex = static_cast<int32_t>(vy + k), *ey = vy;
    *dir = d == DIR_NE ? (above ? DIR_N : DIR_E) : (above ? DIR_W : DIR_S);
    return true;
  }
  // Falling diagonals keep x + y constant, and the upper left corner lies on that line whichever
  // way the piece is travelled.
  const long long e = static_cast<long long>(D->xlo) + D->yhi;
  if (sum == e) return false;
  bool beyond = sum > e;
  if (below) beyond = !beyond;
  const bool vertical_end = (d == DIR_SE) == beyond;
  if (vertical_end) *ex = vx, *ey = static_cast<int32_t>(e - vx);
  else *ex = static_cast<int32_t>(e - vy), *ey = vy;
  *dir = d == DIR_SE ? (beyond ? DIR_S : DIR_E) : (beyond ? DIR_W : DIR_N);
  return true;
}

// Puts a straight joint between via V and diagonal D when the via lies off the diagonal's line.
// The result is 1 only when no probe could be allocated; a joint that is not needed, or a D that
// is not diagonal, gives 0 and leaves the chain alone.
int make_via_joint(probe_typ* V, probe_typ* D, bool below) {
  static int reports = 0;
  if (!is_diagonal(D->dir())) {
    if (trace_output_on && trace_allowed(&reports, 25)) out_printf("Error: pdiag->direction()=%d: rtrtk_diag_via_joint()\n", D->dir());
    return 0;
  }
  int32_t ex, ey;
  int dir;
  if (!via_joint_end(D, V->xpt, V->ypt, below, &ex, &ey, &dir)) return 0;
  // The end point is on the diagonal's line and the box is a square, so testing x covers y too. An
  // end outside the segment is only reported; the joint is still made.
  if (trace_output_on && (ex < D->xlo || ex > D->xhi) && trace_allowed(&reports, 25))
    out_printf("Warning: pvia outside pdiag (dir=%d) range: rtrtk_diag_via_joint()\n", D->dir());
  probe_typ* J = rtrprb_alloc_probe(D, 3);
  if (!J) return 1;
  // The box is sorted by min and max because the end may lie on either side of the via; it has
  // zero width or zero height.
  J->set(std::min(V->xpt, ex), std::min(V->ypt, ey), std::max(V->xpt, ex), std::max(V->ypt, ey));
  J->setDir(dir);
  J->setKind(RECT);
  J->pflags &= ~probe_flags::kSlantBits;
  J->setXYpt(V->xpt, V->ypt);
  if (!below) {
    // Here psource points to the parent and next to the child, so both links on each side of J
    // must be set for walks in either direction to agree.
    V->next = J, J->psource = V, J->next = D, D->psource = J;
  } else {
    D->next = J, J->psource = D, J->next = V, V->psource = J;
  }
  return 0;
}

// Counts the detail lines printed by diag_line_probe; it grows no further than 60, after which
// that line is no longer printed.
int line_reports = 0;

// Puts the base point on the corner the travel starts from: SE goes right and down, so it starts
// at (xlo, yhi). The box must be final before the call, and the direction must be diagonal, as
// everything not listed is treated as NW.
void base_point_by_direction(probe_typ* p) {
  switch (p->dir()) {
    case DIR_NE: p->setXYpt(p->xlo, p->ylo); break;
    case DIR_SW: p->setXYpt(p->xhi, p->yhi); break;
    case DIR_SE: p->setXYpt(p->xlo, p->yhi); break;
    default: p->setXYpt(p->xhi, p->ylo); break;
  }
}

// The constant range of a slant: y - x for positive slants, x + y else.
void slant_constants(const probe_typ* p, bool positive, long long* kmin, long long* kmax) {
  // The corners (0,0), (4,0), (10,6), (6,6) of a positive slant give y - x of 0, -4, -4, 0, so the
  // range is -4 to 0. Its middle, -2, is the centre line used by assign_slant_coordinates.
  probe_point c[4];
  probe_corners(p, c);
  *kmin = LLONG_MAX, *kmax = LLONG_MIN;
  for (const probe_point& q : c) {
    const long long k = positive ? static_cast<long long>(q.y) - q.x : static_cast<long long>(q.x) + q.y;
    *kmin = std::min(*kmin, k), *kmax = std::max(*kmax, k);
  }
}

// Joins child and parent around p. A parent that is not a probe has no next to update, and a null
// child leaves the parent as the chain's end. The links of p itself stay as they were.
void unlink_probe(probe_typ* p, probe_typ* child, shape_typ* parent) {
  if (child) child->psource = parent;
  if (probe_typ* q = as_probe(parent)) q->next = child;
  (void)p;
}

// A slant is redundant when its child runs the same way on a track that already crosses the
// slant's entry edge: no sidestep is needed then. For DIR_N with a bottom edge from x = 0 to 4, a
// child at x = 3 makes it redundant and one at x = 7 does not.
bool redundant_slant(const probe_typ* P, const probe_typ* R, const shape_typ* S) {
  static int reports = 0;
  if ((!R || R->kind() == SLNT || (is_probe(S) && static_cast<const probe_typ*>(S)->kind() == SLNT)) &&
      trace_allowed(&reports, 25))
    out_printf("## Error in pexit or pfore: rtrtk_redundant_slant()\n");
  // A child of another direction needs the slant for the turn; a missing child also ends here,
  // before R is read.
  if (!R || R->dir() != P->dir()) return false;
  probe_point c[4];
  probe_corners(P, c);
  auto between = [](int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  switch (P->dir()) {
    case DIR_N: return between(R->xpt, c[0].x, c[1].x);
    case DIR_S: return between(R->xpt, c[3].x, c[2].x);
    case DIR_E: return between(R->ypt, c[0].y, c[3].y);
    case DIR_W: return between(R->ypt, c[1].y, c[2].y);
    default: return false;
  }
}

}  // namespace

// Returns the number of failed checks, 0 for a well-formed diagonal, and changes nothing in the
// probe. The count does not depend on trace output; only the printing does.
int diag_line_probe(const probe_typ* p) {
  if (line_reports > 60) return 0;
  int broken = 0;
  const bool checks = trace_output_on;
  auto report = [&](const char* text) {
    ++broken;
    if (checks) out_printf("%s", text);
  };
  if (p->xhi - p->xlo != p->yhi - p->ylo) report("## Error: diag_line_probe: diag not 45\n");
  if (p->xlo >= p->xhi || p->ylo >= p->yhi) report("## Error: diag_line_probe: xLo>=xHi OR yLo>=yHi\n");
  const int d = p->dir();
  // The test relies on the four diagonal direction codes being consecutive, from DIR_NE to DIR_NW.
  if (d < DIR_NE || d > DIR_NW) {
    report("## Error: diag_line_probe: illegal direction\n");
  } else {
    // These are the same start corners that base_point_by_direction sets, so the two must be
    // changed together.
    const bool right = (d == DIR_NE && p->xpt == p->xlo && p->ypt == p->ylo) ||
                       (d == DIR_SW && p->xpt == p->xhi && p->ypt == p->yhi) ||
                       (d == DIR_SE && p->xpt == p->xlo && p->ypt == p->yhi) ||
                       (d == DIR_NW && p->xpt == p->xhi && p->ypt == p->ylo);
    if (!right) report("## Error: diag_line_probe: bbox, xPt, yPt is wrong\n");
  }
  if (p->xlo < maze.xmin || p->xhi > maze.xmax || p->ylo < maze.ymin || p->yhi > maze.ymax)
    report("## Error: diag_line_probe: probe outside maze box\n");
  if (broken && checks && line_reports < 60) {
    ++line_reports;
    out_printf("## Error: diag_line_probe: dir=%d pt=(%d,%d) box=(%d,%d)(%d,%d)\n", d, p->xpt, p->ypt, p->xlo, p->ylo, p->xhi,
               p->yhi);
  }
  return broken;
}

// Walks from head towards the source and lets each slant absorb its parent as long as the two are
// alike. The inner loop retries with the new parent, so a run of three or more slants collapses
// into the one nearest head.
void rtrtk_merge_adj_slant(probe_typ* head) {
  static int reports = 0;
  for (probe_typ* P = head; P; P = parent(P)) {
    for (;;) {
      probe_typ* Q = parent(P);
      if (!Q || P->kind() != SLNT || Q->kind() != SLNT || P->dir() != Q->dir() || !is_straight(P->dir())) break;
      if ((P->pflags & kJumpAsideKind) != (Q->pflags & kJumpAsideKind)) break;
      // Slants of opposite slope cannot share one box, so the pair is reported and left unmerged.
      if (((P->pflags & SPP45Dir) && !(Q->pflags & SPP45Dir)) || ((P->pflags & SPN45Dir) && !(Q->pflags & SPN45Dir))) {
        if (trace_allowed(&reports, 25)) out_printf("## Error: slant value: rtrtk_merge_adj_slant()\n");
        break;
      }
      const bool pos = (P->pflags & SPP45Dir) != 0;
      // P grows back to Q's entry side, and its slanted side moves sideways by the same distance,
      // as 45 degrees demands. For DIR_N, positive, P at xlo = 20, ylo = 10 and Q at ylo = 4 give
      // xlo = 14, ylo = 4. The sideways step uses P's old limit, so it must come before that limit
      // is overwritten.
      switch (P->dir()) {
        case DIR_N:
          if (pos) P->xlo -= P->ylo - Q->ylo;
          else P->xhi += P->ylo - Q->ylo;
          P->ylo = Q->ylo;
          break;
        case DIR_S:
          if (pos) P->xhi += Q->yhi - P->yhi;
          else P->xlo -= Q->yhi - P->yhi;
          P->yhi = Q->yhi;
          break;
        case DIR_E:
          if (pos) P->ylo -= P->xlo - Q->xlo;
          else P->yhi += P->xlo - Q->xlo;
          P->xlo = Q->xlo;
          break;
        default:
          if (pos) P->yhi += Q->xhi - P->xhi;
          else P->ylo -= Q->xhi - P->xhi;
          P->xhi = Q->xhi;
          break;
      }
      // Q drops out of the walk towards the source, and the next turn of the loop compares P with
      // Q's former parent.
      P->psource = Q->psource;
    }
  }
}

// Narrows a slant around its child's track. Over a length w a 45-degree wire can move sideways by
// at most w, so area farther than w from the track cannot lead to it. This applies only when the
// child is straight and on the same axis.
void rtrtk_restraint_slant(probe_typ* P) {
  static int reports = 0;
  probe_typ* C = chain_child(P);
  if (!C || !is_straight(C->dir()) || is_vertical(C->dir()) != is_vertical(P->dir())) return;
  if (is_horizontal(P->dir())) {
    const int32_t c = C->ypt, w = P->xhi - P->xlo;
    // With a length of 10 and a child at y = 20, a slant spanning y = 5 to 40 shrinks to 10 to 30.
    P->ylo = std::max(P->ylo, c - w), P->yhi = std::min(P->yhi, c + w);
    if (P->yhi - P->ylo < P->xhi - P->xlo && trace_allowed(&reports, 25))
      out_printf("## Error: H-SLANT after :rtrtk_restraint_slant()\n");
  } else {
    const int32_t c = C->xpt, h = P->yhi - P->ylo;
    P->xlo = std::max(P->xlo, c - h), P->xhi = std::min(P->xhi, c + h);
    if (P->xhi - P->xlo < P->yhi - P->ylo && trace_allowed(&reports, 25))
      out_printf("## Error: V-SLANT after :rtrtk_restraint_slant()\n");
  }
}

// Replaces slant P by the one 45-degree segment that will be drawn: a start point is chosen from
// child R, then an end point from parent S by going along the slope. The parent's track may be
// moved to meet the end, so slants must be handled from the target towards the source.
void assign_slant_coordinates(probe_typ* P, probe_typ* R, shape_typ* S) {
  static int reports = 0;
  const bool positive = (P->pflags & SPP45Dir) != 0;
  // G is the slope of the line: y = x + k for positive slants and y = -x + k otherwise, with k as
  // slant_constants defines it.
  const int G = positive ? 1 : -1;
  const int d = slant_direction(P);
  long long kmin, kmax;
  slant_constants(P, positive, &kmin, &kmax);
  probe_point c[4];
  probe_corners(P, c);
  // The start point, on the child's side.
  long long x, y;
  // Without a child the start is the box corner farthest along the diagonal direction.
  if (!R) {
    x = (d == DIR_NE || d == DIR_SE) ? P->xhi : P->xlo;
    y = (d == DIR_NE || d == DIR_NW) ? P->yhi : P->ylo;
  } else if (is_via(R)) {
    int32_t vx = R->xpt, vy = R->ypt;
    rtrprb_nearest_point(P, &vx, &vy);
    if ((vx != R->xpt || vy != R->ypt) && trace_allowed(&reports, 25))
      out_printf("## via probe outside SLANT: assign_slant_coordinates()\n");
    x = vx, y = vy;
  } else if (is_vertical(R->dir())) {
    x = R->xpt;
    // The corners run from lower left to lower right, upper right and upper left. A child going N
    // leaves through the top edge, c[3] to c[2]; if its track misses that edge, the start falls on
    // the slant's centre line instead.
    const probe_point& a = R->dir() == DIR_N ? c[3] : c[0];
    const probe_point& b = R->dir() == DIR_N ? c[2] : c[1];
    if (a.y == b.y && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x)) y = a.y;
    else y = G * x + (kmin + kmax) / 2;
  } else {
    y = R->ypt;
    const probe_point& a = R->dir() == DIR_E ? c[1] : c[0];
    const probe_point& b = R->dir() == DIR_E ? c[2] : c[3];
    if (a.x == b.x && y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y)) x = a.x;
    else x = G * y + (kmin + kmax) / 2 * (positive ? -1 : 1);
  }
  // The end point, on the parent's side.  A slant whose parent is no probe
  // was launched from a pad's 45-degree edge: it ends on its own near side,
  // where it left the pad, whichever way its ends lie; taken at its far
  // corner instead, the drawn wire would stop short of the pad.
  probe_typ* Sp = as_probe(S);
  const bool s_vertical = Sp && is_vertical(Sp->dir());
  const bool s_horizontal = Sp && is_horizontal(Sp->dir());
  const bool bottom_level = c[0].y == c[1].y;
  // Decides which coordinate of the end is given. A vertical parent fixes x, a horizontal one
  // fixes y, and a parent with no direction is judged by whether the slant's lower edge is level.
  const bool along_x = Sp ? s_vertical || (!s_horizontal && Sp->dir() == DIR_NONE && bottom_level)
                          : is_horizontal(P->dir());
  long long ex, ey;
  if (along_x) {
    ex = Sp ? Sp->xpt : (P->dir() == DIR_E ? P->xlo : P->xhi);
    ey = y + G * (ex - x);
    if (Sp) {
      // The end must stay within the parent's span, and a shift in y costs an equal shift in x.
      // From (10,20) with G = 1 and a parent at x = 4, the end is (4,14); if the parent begins at
      // y = 16 it becomes (6,16), and the parent's track moves to x = 6.
      const long long clamped = std::clamp<long long>(ey, Sp->ylo, Sp->yhi);
      ex += (clamped - ey) * G;
      ey = clamped;
      Sp->setXRange(static_cast<int32_t>(ex), static_cast<int32_t>(ex));
      Sp->xpt = static_cast<int32_t>(ex);
    }
  } else {
    ey = Sp ? Sp->ypt : (P->dir() == DIR_N ? P->ylo : P->yhi);
    ex = x + G * (ey - y);
    if (Sp) {
      const long long clamped = std::clamp<long long>(ex, Sp->xlo, Sp->xhi);
      ey += (clamped - ex) * G;
      ex = clamped;
      Sp->setYRange(static_cast<int32_t>(ey), static_cast<int32_t>(ey));
      Sp->ypt = static_cast<int32_t>(ey);
    }
  }
  // The direction, kind and slant bits are replaced only now, because the steps above still read
  // the slant's old direction.
  P->setDir(d);
  P->setKind(RECT);
  P->pflags &= ~kSlantBits;
  P->set(static_cast<int32_t>(std::min(x, ex)), static_cast<int32_t>(std::min(y, ey)), static_cast<int32_t>(std::max(x, ex)),
         static_cast<int32_t>(std::max(y, ey)));
  base_point_by_direction(P);
  if (diag_line_probe(P) && trace_output_on) out_printf("## Error: assign_slant_coordinates: bad diag_line_probe\n");
}

namespace {

// Tries to settle a wedge without a diagonal, by collapsing it onto a neighbour's track. False
// means that a joint is still wanted; O's base point has been moved to the child's by then.
bool align_wedge(probe_typ* P, probe_typ* O, probe_typ* R, shape_typ* S) {
  O->setXYpt(R->xpt, R->ypt);
  const int32_t w = O->xhi - O->xlo, h = O->yhi - O->ylo;
  // The lowest flag bit selects between two mirrored tests. For DIR_N with the bit set, xhi = 20
  // and a height of 8, a child going N at x = 12 or more is refused, as is any child going E.
  const bool bit = (O->pflags & 1u) != 0;
  const int rd = R->dir();
  bool refused = false;
  switch (P->dir()) {
    case DIR_N:
      refused = bit ? (rd == DIR_E || (rd == DIR_N && R->xpt >= O->xhi - h)) : (rd == DIR_W || (rd == DIR_N && R->xpt <= O->xlo + h));
      break;
    case DIR_S:
      refused = bit ? (rd == DIR_W || (rd == DIR_S && R->xpt <= O->xlo + h)) : (rd == DIR_E || (rd == DIR_S && R->xpt >= O->xhi - h));
      break;
    case DIR_E:
      refused = bit ? (rd == DIR_N || (rd == DIR_E && R->ypt >= O->yhi - w)) : (rd == DIR_S || (rd == DIR_E && R->ypt <= O->ylo + w));
      break;
    default:
      refused = bit ? (rd == DIR_S || (rd == DIR_W && R->ypt <= O->ylo + w)) : (rd == DIR_N || (rd == DIR_W && R->ypt >= O->yhi - w));
      break;
  }
  if (refused) return false;
  // The child's track is preferred; the parent's serves when the child is not straight.
  const probe_typ* track_of = is_straight(rd) ? R : as_probe(S);
  if (!track_of || !is_straight(track_of->dir())) return false;
  if (is_vertical(track_of->dir())) P->setXRange(track_of->xpt, track_of->xpt), P->xpt = track_of->xpt;
  else P->setYRange(track_of->ypt, track_of->ypt), P->ypt = track_of->ypt;
  return true;
}

// The 45-degree joint between a trapezoid or wedge of the path and the
// straight run after it, from the shape it had before tracking.
void trapezoid_joint(probe_typ* P, probe_typ* R, shape_typ* S) {
  static int reports = 0;
  probe_typ* O = rtrtk_find_saved_probe(P);
  if (!O) return;
  if (P->kind() == WEDGE && align_wedge(P, O, R, S)) return;
  const bool tzoid = P->kind() == TZOID;
  O->setKind(SLNT);
  // The kind changes even if no joint follows, so the second pass of handle_diagonal_slants no
  // longer takes this probe for a trapezoid.
  P->setKind(SLNT);
  const int32_t x0 = P->xpt, y0 = P->ypt, rx = R->xpt, ry = R->ypt;
  const uint32_t lead = O->pflags;
  long long xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int jd = 0;
  // A trapezoid's joint is not made when the run's track lies beyond its
  // lead corner.
  if (tzoid) {
    // For DIR_N the limit is the top of the saved shape less its width: a box 10 wide with its top
    // at 30 allows runs at y = 20 or higher.
    bool beyond = false;
    switch (P->dir()) {
      case DIR_N: beyond = ry < static_cast<long long>(O->yhi) + O->xlo - O->xhi; break;
      case DIR_S: beyond = ry > static_cast<long long>(O->xhi) + O->ylo - O->xlo; break;
      case DIR_E: beyond = rx < static_cast<long long>(O->xhi) + O->ylo - O->yhi; break;
      default: beyond = rx > static_cast<long long>(O->yhi) + O->xlo - O->ylo; break;
    }
    if (beyond) return;
  }
  // The two directions form one key, which stays unambiguous while direction codes are below ten.
  // Each case needs the lead edge whose slope matches the joint: TPLeadP45 for NE and SW,
  // TPLeadN45 for NW and SE.
  switch (P->dir() * 10 + R->dir()) {
    case DIR_N * 10 + DIR_E:
      if (!(lead & TPLeadP45)) return;
      // The joint goes from P's track to the far side of the saved shape and ends on the run. With
      // x0 = 4, xhi = 10 and ry = 30 the box is (4,24) to (10,30).
      xlo = x0, ylo = static_cast<long long>(x0) + ry - O->xhi, xhi = O->xhi, yhi = ry, jd = DIR_NE;
      // If the joint would start below the saved shape, it is shortened at both ends to stay at 45
      // degrees: with O->ylo = 26 the box above becomes (4,26) to (8,30). The other cases do the
      // same on their own sides.
      if (ylo < O->ylo) ylo = O->ylo, xhi = yhi + xlo - ylo;
      break;
    case DIR_N * 10 + DIR_W:
      if (!(lead & TPLeadN45)) return;
      xlo = O->xlo, ylo = static_cast<long long>(O->xlo) + ry - x0, xhi = x0, yhi = ry, jd = DIR_NW;
      if (ylo < O->ylo) ylo = O->ylo, xlo = xhi + ylo - yhi;
      break;
    case DIR_S * 10 + DIR_E:
      if (!(lead & TPLeadN45)) return;
      xlo = x0, ylo = ry, xhi = O->xhi, yhi = static_cast<long long>(O->xhi) + ry - x0, jd = DIR_SE;
      if (yhi > O->yhi) yhi = O->yhi, xhi = yhi + xlo - ylo;
      break;
    case DIR_S * 10 + DIR_W:
      if (!(lead & TPLeadP45)) return;
      xlo = O->xlo, ylo = ry, xhi = x0, yhi = static_cast<long long>(x0) + ry - O->xlo, jd = DIR_SW;
      if (yhi > O->yhi) yhi = O->yhi, xlo = xhi + ylo - yhi;
      break;
    case DIR_E * 10 + DIR_N:
      if (!(lead & TPLeadP45)) return;
      xlo = static_cast<long long>(y0) + rx - O->yhi, ylo = y0, xhi = rx, yhi = O->yhi, jd = DIR_NE;
      if (xlo < O->xlo) xlo = O->xlo, yhi = xhi + ylo - xlo;
      break;
    case DIR_E * 10 + DIR_S:
      if (!(lead & TPLeadN45)) return;
      xlo = static_cast<long long>(O->ylo) + rx - y0, ylo = O->ylo, xhi = rx, yhi = y0, jd = DIR_SE;
      if (xlo < O->xlo) xlo = O->xlo, ylo = yhi + xlo - xhi;
      break;
    case DIR_W * 10 + DIR_N:
      if (!(lead & TPLeadN45)) return;
      xlo = rx, ylo = y0, xhi = static_cast<long long>(O->yhi) + rx - y0, yhi = O->yhi, jd = DIR_NW;
      if (xhi > O->xhi) xhi = O->xhi, yhi = ylo + xhi - xlo;
      break;
    case DIR_W * 10 + DIR_S:
      if (!(lead & TPLeadP45)) return;
      xlo = rx, ylo = O->ylo, xhi = static_cast<long long>(y0) + rx - O->ylo, yhi = y0, jd = DIR_SW;
      if (xhi > O->xhi) xhi = O->xhi, ylo = yhi + xlo - xhi;
      break;
    default: return;
  }
  // A box without extent means the tracks already meet, so no joint is made.
  if (xhi == xlo || yhi == ylo) return;
  int code = 0;
  if (xlo < maze.xmin || xhi > maze.xmax) code = 1;
  else if (ylo < maze.ymin || yhi > maze.ymax) code = 2;
  else if (xlo > xhi || ylo > yhi) code = 3;
  if (code) {
    if (trace_allowed(&reports, 25)) out_printf("## rtr_track goof %d, z=%d, dir=%d\n", code, P->zlo, jd);
    return;
  }
  probe_typ* J = rtrprb_alloc_probe(P, 3);
  if (!J) return;
  J->set(static_cast<int32_t>(xlo), static_cast<int32_t>(ylo), static_cast<int32_t>(xhi), static_cast<int32_t>(yhi));
  J->setDir(jd);
  J->setKind(RECT);
  J->pflags &= ~kSlantBits;
  base_point_by_direction(J);
  R->psource = J, J->psource = P, P->next = J, J->next = R;
  if (diag_line_probe(J) && trace_output_on) out_printf("## Error: handle_diagonal_slants: bad diag_line_probe\n");
}

// A trapezoid between a diagonal and a straight run of the other axis
// leaves the chain: the diagonal runs on to the straight run's track.
void cut_diagonal_at_run(probe_typ* Q) {
  probe_typ* O = parent(Q);
  probe_typ* D = chain_child(Q);
  if (!O || !D || !is_diagonal(O->dir()) || !is_straight(D->dir()) || !is_straight(Q->dir())) return;
  // Only a run across the trapezoid's axis can be met by prolonging the diagonal as done here.
  if (is_vertical(D->dir()) == is_vertical(Q->dir())) return;
  const bool falling = O->dir() == DIR_SE || O->dir() == DIR_NW;
  // The constant of the diagonal's line: x + y when it falls, y - x when it rises.
  const long long f = falling ? static_cast<long long>(O->xhi) + O->ylo : static_cast<long long>(O->ylo) - O->xlo;
  long long x, y;
  if (is_vertical(Q->dir())) {
    y = D->ypt;
    x = falling ? f - y : y - f;
    // Where the diagonal crosses the trapezoid's own track. A run beyond that point still needs
    // the trapezoid. With f = 0 and Q going N at x = 16 the crossing is y = 16: a run at y = 14 is
    // joined at (14,14), one at y = 20 is left alone.
    const long long line_y = falling ? f - Q->xpt : f + Q->xpt;
    if (Q->dir() == DIR_N ? D->ypt > line_y : D->ypt < line_y) return;
  } else {
    x = D->xpt;
    y = falling ? f - x : f + x;
    const long long line_x = falling ? f - Q->ypt : Q->ypt - f;
    if (Q->dir() == DIR_E ? D->xpt > line_x : D->xpt < line_x) return;
  }
  const int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
  // Only the end corner moves; the start corner, and with it the base point, stays valid.
  switch (O->dir()) {
    case DIR_SE: O->xhi = px, O->ylo = py; break;
    case DIR_NW: O->xlo = px, O->yhi = py; break;
    case DIR_NE: O->xhi = px, O->yhi = py; break;
    default: O->xlo = px, O->ylo = py; break;
  }
  switch (D->dir()) {
    case DIR_N: D->ylo = py; break;
    case DIR_S: D->yhi = py; break;
    case DIR_E: D->xlo = px; break;
    default: D->xhi = px; break;
  }
  // Both links now bypass Q, which is why the caller fetches Q's parent before the call.
  O->next = D;
  D->psource = O;
}

}  // namespace

// Works from the target probe towards the source and returns how many slants, trapezoids and
// wedges were taken up, including those for which no joint resulted. Redundant slants are unlinked
// and not counted.
int handle_diagonal_slants() {
  int worked = 0;
  for (probe_typ* P = maze.target_probe; P;) {
    probe_typ* R = chain_child(P);
    shape_typ* S = P->psource;
    // The parent is read first, because P may be unlinked or gain a new child below.
    probe_typ* next = as_probe(S);
    if (R && P->dir() != DIR_NONE && P->kind() != RECT && (P->pflags & kSlantBits)) {
      if (P->kind() == SLNT && redundant_slant(P, R, S)) {
        unlink_probe(P, R, S);
      } else {
        ++worked;
        if (P->kind() == SLNT) assign_slant_coordinates(P, R, S);
        else trapezoid_joint(P, R, S);
      }
    } else if (!R && P->kind() == SLNT) {
      ++worked;
      assign_slant_coordinates(P, nullptr, S);
    }
    P = next;
  }
  // This needs a pass of its own: a trapezoid's parent is visited after it above, so a slant there
  // has become a diagonal only once the first pass is done.
  for (probe_typ* Q = maze.target_probe; Q;) {
    probe_typ* next = parent(Q);
    if (Q->kind() == TZOID) cut_diagonal_at_run(Q);
    Q = next;
  }
  return worked;
}

// The two entries differ in chain order: here the via is the diagonal's parent, in the next one
// its child.
int rtrtk_diag_via_joint(probe_typ* via, probe_typ* diagonal) { return make_via_joint(via, diagonal, false); }
int rtrtk_diag_via_joint_below(probe_typ* diagonal, probe_typ* via) { return make_via_joint(via, diagonal, true); }

// Adds a 45-degree piece from the last straight probe to a terminal that lies beside it. Nothing
// happens if the terminal is already within the probe's width, or if the diagonal would have to
// start before the probe does.
void rtrtk_term_trapezoid_joint(shape_typ* T, probe_typ** head) {
  static int reports = 0;
  probe_typ* H = head ? *head : nullptr;
  if (!T || !H || H->dir() == DIR_NONE || H->kind() == SLNT || !is_straight(H->dir())) return;
  const term_typ* term = T->objKind() == OBJ_TERM ? T->term() : nullptr;
  if (!term) return;
  const long long tx = term->x, ty = term->y;
  const int hd = H->dir();
  if (is_vertical(hd) ? (tx >= H->xlo && tx <= H->xhi) : (ty >= H->ylo && ty <= H->yhi)) return;
  const long long hx = H->xpt, hy = H->ypt;
  long long xlo, ylo, xhi, yhi;
  int jd;
  bool valid;
  switch (hd) {
    case DIR_N:
      // The diagonal ends at the terminal and starts on H's track, as far back as it must go
      // sideways. With hx = 10 and a terminal at (4,30) it starts at (10,24) and runs NW.
      if (tx < hx) xlo = tx, ylo = ty + tx - hx, xhi = hx, yhi = ty, jd = DIR_NW;
      else xlo = hx, ylo = hx + ty - tx, xhi = tx, yhi = ty, jd = DIR_NE;
      valid = ylo >= H->ylo;
      break;
    case DIR_S:
      if (tx < hx) xlo = tx, ylo = ty, xhi = hx, yhi = hx + ty - tx, jd = DIR_SW;
      else xlo = hx, ylo = ty, xhi = tx, yhi = ty + tx - hx, jd = DIR_SE;
      valid = yhi <= H->yhi;
      break;
    case DIR_E:
      if (ty > hy) xlo = hy + tx - ty, ylo = hy, xhi = tx, yhi = ty, jd = DIR_NE;
      else xlo = ty + tx - hy, ylo = ty, xhi = tx, yhi = hy, jd = DIR_SE;
      valid = xlo >= H->xlo;
      break;
    default:
      if (ty > hy) xlo = tx, ylo = hy, xhi = ty + tx - hy, yhi = ty, jd = DIR_NW;
      else xlo = tx, ylo = ty, xhi = hy + tx - ty, yhi = hy, jd = DIR_SW;
      valid = xhi <= H->xhi;
      break;
  }
  if (!valid) {
    if (trace_allowed(&reports, 60)) out_printf("## Warning: No joint probe: rtrtk_term_trapezoid_joint()\n");
    return;
  }
  // If the diagonal starts exactly where H does, no straight part remains, so H itself becomes the
  // diagonal and the head stays the same.
  const bool at_near_side = (hd == DIR_N && ylo == H->ylo) || (hd == DIR_S && yhi == H->yhi) ||
                            (hd == DIR_E && xlo == H->xlo) || (hd == DIR_W && xhi == H->xhi);
  probe_typ* J = H;
  if (!at_near_side) {
    J = rtrprb_alloc_probe(H, 3);
    if (!J) return;
    J->psource = H;
    J->next = nullptr;
    H->next = J;
    *head = J;
  }
  J->set(static_cast<int32_t>(xlo), static_cast<int32_t>(ylo), static_cast<int32_t>(xhi), static_cast<int32_t>(yhi));
  J->setDir(jd);
  J->setKind(RECT);
  J->pflags &= ~kSlantBits;
  J->setXYpt(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
  // The target probe must remain the chain's last one, since handle_diagonal_slants starts its
  // walks there.
  if (H == maze.target_probe) {
    maze.target_probe = J;
    maze.target_x = static_cast<int32_t>(tx), maze.target_y = static_cast<int32_t>(ty);
  } else if (trace_allowed(&reports, 60)) {
    out_printf("## Warning maze.target_probe: rtrtk_term_trapezoid_joint()\n");
  }
}
