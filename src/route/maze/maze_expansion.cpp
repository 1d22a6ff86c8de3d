/*
 * Expands a maze probe by launching child probes from its open sides toward the edges of the
 * search window. rtrla_expand_probe chooses a launcher by the probe's shape; the launcher works
 * out each child's box and slant and passes it to rtrla_launch_probe, directly or through
 * rtrla_launch_slant. That function trims the child, caps its length and adds its cost, then hands
 * it to the wavefront code or frees it. The window, the probe being expanded and the child list
 * sit in the shared maze state, so maze.old_probe must be set before a launch.
 */
#include "route/maze/maze_expansion.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdlib>

#include "database/layers.h"
#include "route/control/attack_levels.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "database/route_control.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "route/fanout/via_table.h"
#include "route/pairs/pair_escape_probes.h"
#include "checks/pair_polarity.h"

namespace {

using namespace probe_flags;

constexpr const char* kExpansionUnit = "src/rtr/rtr_launch";

// Running total that grows by one for each rtrla_expand_probe call, even when the probe yields no
// children; nothing here resets it.
long long expansions = 0;

// Launch allowed from a probe of direction dir (rows) toward N, S, E, W.
constexpr int kTurn[9][4] = {
    {5, 5, 5, 5}, {5, 0, 9, 10}, {0, 5, 11, 12}, {9, 11, 5, 0}, {10, 12, 0, 5},
    {8, 0, 8, 0}, {0, 8, 0, 8},  {0, 8, 8, 0},   {8, 0, 0, 8},
};

// Zero forbids the launch, 5 permits it even for a probe limited to straight launches, and the
// other codes permit it only for unrestricted probes. Row 1 (north) gives 0 for south, so a probe
// does not double back. Out-of-range input also yields 0.
int turn(int dir, int to) { return dir >= 0 && dir <= 8 && to >= 1 && to <= 4 ? kTurn[dir][to - 1] : 0; }

bool straight_only(const probe_typ* p) { return (p->pflags & kJumped) != 0; }

// Falls back to width plus clearance when the layer has no pitch: width 6 and clearance 4 give 10.
// The floor of 1 keeps the four-pitch limits used for slants above zero.
int32_t expansion_layer_pitch_of(int layer) {
  const layer_route_fields& r = layer_route(layer);
  return r.pitch > 0 ? r.pitch : std::max(r.wire_width + r.clearance, 1);
}

// A layer value of -1 means the layer has no setting of its own and takes the one from the current
// wire limits.
int32_t limit_way_of(int layer) {
  const int32_t own = layer_route(layer).limit_way;
  return own == -1 ? current_wire_limits.limit_way : own;
}

int expansion_layer_direction(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->direction : 0;
}

bool diagonal_layer(int layer) {
  const int d = expansion_layer_direction(layer);
  return d == LAYER_POSITIVE_DIAGONAL || d == LAYER_NEGATIVE_DIAGONAL;
}

// The slant switches as the pass took them when it started.
bool slant_diag_limited() { return attempt_config.limit_slant_diag; }
bool slant_hv_limited() { return attempt_config.limit_slant_hv; }

// -- rectangles ---------------------------------------------------------------------------

void launch_rect_side(probe_typ* p, int side, int layer) {
  // Bit side - 1 of sflags marks a side as closed; rtrtk_mark_side sets the same bit. The switch
  // below also gives up when the probe already touches the window on that side, since the child's
  // box would be empty.
  const uint32_t closed = 1u << (side - 1);
  switch (side) {
    case DIR_N:
      if (p->yhi >= maze.ymax) return;
      break;
    case DIR_S:
      if (p->ylo <= maze.ymin) return;
      break;
    case DIR_E:
      if (p->xhi >= maze.xmax) return;
      break;
    default:
      if (p->xlo <= maze.xmin) return;
      break;
  }
  if (p->sflags & closed) return;
  const int t = turn(p->dir(), side);
  if (t == 0 || (t != 5 && straight_only(p))) return;
  int32_t xlo = p->xlo, xhi = p->xhi, ylo = p->ylo, yhi = p->yhi;
  const int d = p->dir();
  // A probe heading diagonally launches from its leading corner instead of the full side. With NE
  // and x from 10 to 20, the north child starts as the single column x = 20, and the east child as
  // the single row y = yhi.
  if (d >= DIR_NE) {
    if (side == DIR_N || side == DIR_S) xlo = xhi = (d == DIR_NE || d == DIR_SE) ? p->xhi : p->xlo;
    else ylo = yhi = (d == DIR_SW || d == DIR_SE) ? p->ylo : p->yhi;
  }
  // Each child begins one unit past the parent's edge, so the two boxes never share a coordinate,
  // and runs on to the window edge.
  switch (side) {
    case DIR_N: rtrla_launch_probe(p, xlo, p->yhi + 1, xhi, maze.ymax, RECT, DIR_N, 0, layer); break;
    case DIR_S: rtrla_launch_probe(p, xlo, maze.ymin, xhi, p->ylo - 1, RECT, DIR_S, 0, layer); break;
    case DIR_E: rtrla_launch_probe(p, p->xhi + 1, ylo, maze.xmax, yhi, RECT, DIR_E, 0, layer); break;
    default: rtrla_launch_probe(p, maze.xmin, ylo, p->xlo - 1, yhi, RECT, DIR_W, 0, layer); break;
  }
}

// -- polygons -------------------------------------------------------------------------------

void launch_poly_edges(probe_typ* p, int layer) {
  // The points form a ring whose last point joins back to the first. Its edges run
  // counterclockwise, which is why the stored edge direction alone tells which side is outside.
  const polypt_typ* first = p->polypts;
  const int ld = expansion_layer_direction(layer);
  const bool diag = ld == LAYER_POSITIVE_DIAGONAL || ld == LAYER_NEGATIVE_DIAGONAL;
  const int orientation = ld == LAYER_POSITIVE_DIAGONAL ? 1 : 2;
  // Slants are launched from here only on diagonal layers, so the diagonal switch is the one that
  // applies, not the horizontal and vertical one.
  const bool limited = slant_diag_limited();
  // Polygon probes on other layers take the secondary direction.
  const int axis_dir = ld == LAYER_VERTICAL || ld == LAYER_HORIZONTAL ? ld : 0;
  for (const polypt_typ* a = first; a; a = a->next) {
    const polypt_typ* b = a->next ? a->next : first;
    const int32_t u = std::min(a->x, b->x), t = std::max(a->x, b->x), v = std::min(a->y, b->y), r = std::max(a->y, b->y);
    switch (a->dir) {
      case 1:  // up: the outside is east
        rtrla_launch_probe(p, t + 1, v, maze.xmax, r, RECT, DIR_E, 0, layer);
        // The slant's starting side is the edge moved one step along the slant. For an edge at x =
        // 10 with y from 20 to 30, orientation 1 starts at x = 11 with y from 21 to 31, and
        // orientation 2 with y from 19 to 29. The end that moves outward is held inside the
        // window.
        if (diag) {
          if (orientation == 1) rtrla_launch_slant(p, t + 1, v + 1, maze.xmax, std::min(r + 1, maze.ymax), DIR_E, 1, limited, layer);
          else rtrla_launch_slant(p, t + 1, std::max(v - 1, maze.ymin), maze.xmax, r - 1, DIR_E, 2, limited, layer);
        }
        break;
      case 2:  // down: west
        rtrla_launch_probe(p, maze.xmin, v, u - 1, r, RECT, DIR_W, 0, layer);
        if (diag) {
          if (orientation == 1) rtrla_launch_slant(p, maze.xmin, std::max(v - 1, maze.ymin), u - 1, r - 1, DIR_W, 1, limited, layer);
          else rtrla_launch_slant(p, maze.xmin, v + 1, u - 1, std::min(r + 1, maze.ymax), DIR_W, 2, limited, layer);
        }
        break;
      case 3:  // right: south
        rtrla_launch_probe(p, u, maze.ymin, t, v - 1, RECT, DIR_S, 0, layer);
        if (diag) {
          if (orientation == 1) rtrla_launch_slant(p, std::max(u - 1, maze.xmin), maze.ymin, t - 1, v - 1, DIR_S, 1, limited, layer);
          else rtrla_launch_slant(p, u + 1, maze.ymin, std::min(t + 1, maze.xmax), v - 1, DIR_S, 2, limited, layer);
        }
        break;
      case 4:  // left: north
        rtrla_launch_probe(p, u, r + 1, t, maze.ymax, RECT, DIR_N, 0, layer);
        if (diag) {
          if (orientation == 1) rtrla_launch_slant(p, u + 1, r + 1, std::min(t + 1, maze.xmax), maze.ymax, DIR_N, 1, limited, layer);
          else rtrla_launch_slant(p, std::max(u - 1, maze.xmin), r + 1, t - 1, maze.ymax, DIR_N, 2, limited, layer);
        }
        break;
      case 5:
      case 6:
      case 7:
      case 8: {
        // A 45-degree edge gives one child, sent along the layer's own axis: edge direction 5 goes
        // east on a horizontal layer and south on a vertical one. Layers with neither axis get
        // nothing from such an edge.
        if (!axis_dir) break;
        const uint32_t base = a->dir <= 6 ? TPBaseP45 : TPBaseN45;
        const bool horizontal = axis_dir == LAYER_HORIZONTAL;
        const bool east = (a->dir == 5 || a->dir == 8);
        const bool north = (a->dir == 6 || a->dir == 8);
        if (horizontal) {
          if (east) {
            int32_t hi = r;
            // When the edge reaches the window's east limit, the child's sloping base, shifted one
            // unit east, meets that limit one unit lower. With u = 90, v = 0, r = 10 and xmax =
            // 100, hi becomes 100 + 0 - 91 = 9.
            if (t >= maze.xmax) hi = a->dir == 5 ? maze.xmax + v - (u + 1) : r;
            rtrla_launch_probe(p, u + 1, v, maze.xmax, std::min(hi, r), TZOID, DIR_E, base, layer);
          } else {
            rtrla_launch_probe(p, maze.xmin, v, t - 1, r, TZOID, DIR_W, base, layer);
          }
        } else if (north) {
          rtrla_launch_probe(p, u, v + 1, t, maze.ymax, TZOID, DIR_N, base, layer);
        } else {
          rtrla_launch_probe(p, u, maze.ymin, t, r - 1, TZOID, DIR_S, base, layer);
        }
        break;
      }
      default: break;
    }
  }
}

// -- slanted kinds ------------------------------------------------------------------------

enum { LL = 0, LR = 1, UR = 2, UL = 3 };

// The area a child may fill, and the slope of the base it grows from. A base of 0 means a straight
// side, which launch_region turns into a RECT; otherwise the child is a TZOID.
struct side_region {
  box_typ box;
  uint32_t base;
};

// The common rule: the region beyond a side out to the window.
side_region common_region(int side, const probe_point& a, const probe_point& b) {
  // Expects a to be the west or south end of the side and b the other, as the slope is read from
  // their order. The box starts just past the nearer end, and the base flag cuts off the corner.
  // For north with a = (0, 10) and b = (5, 15), the box starts at y = 11 with a TPBaseP45 base.
  side_region s{};
  switch (side) {
    case DIR_N:  // a = UL, b = UR
      s.box = {a.x, std::min(a.y, b.y) + 1, b.x, maze.ymax};
      s.base = b.y > a.y ? TPBaseP45 : b.y < a.y ? TPBaseN45 : 0;
      break;
    case DIR_S:  // a = LL, b = LR
      s.box = {a.x, maze.ymin, b.x, std::max(a.y, b.y) - 1};
      s.base = b.y > a.y ? TPBaseP45 : b.y < a.y ? TPBaseN45 : 0;
      break;
    case DIR_E:  // a = LR, b = UR
      s.box = {std::min(a.x, b.x) + 1, a.y, maze.xmax, b.y};
      s.base = b.x > a.x ? TPBaseP45 : b.x < a.x ? TPBaseN45 : 0;
      break;
    default:  // a = LL, b = UL
      s.box = {maze.xmin, a.y, std::max(a.x, b.x) - 1, b.y};
      s.base = b.x > a.x ? TPBaseP45 : b.x < a.x ? TPBaseN45 : 0;
      break;
  }
  return s;
}

// Hands back the ends in the order common_region relies on: west before east, south before north.
void side_ends(const probe_point c[4], int side, probe_point* a, probe_point* b) {
  switch (side) {
    case DIR_N: *a = c[UL], *b = c[UR]; break;
    case DIR_S: *a = c[LL], *b = c[LR]; break;
    case DIR_E: *a = c[LR], *b = c[UR]; break;
    default: *a = c[LL], *b = c[UL]; break;
  }
}

// The triangle's edge that faces a side (a leg on it, or the hypotenuse).
bool triangle_side(const probe_typ* p, int side, probe_point* a, probe_point* b) {
  probe_point c[4];
  probe_corners(p, c);
  // With the corners taken counterclockwise, (dy, -dx) points outward from an edge. The edge from
  // (0, 0) to (10, 0) gives (0, -10) and so faces south. A hypotenuse has both parts nonzero and
  // serves two sides. Only the first three corners are used.
  for (int i = 0; i < 3; ++i) {
    const probe_point& s = c[i];
    const probe_point& e = c[(i + 1) % 3];
    const long long nx = static_cast<long long>(e.y) - s.y, ny = -(static_cast<long long>(e.x) - s.x);
    const bool faces = side == DIR_N ? ny > 0 : side == DIR_S ? ny < 0 : side == DIR_E ? nx > 0 : nx < 0;
    if (!faces) continue;
    const bool along_x = side == DIR_N || side == DIR_S;
    const bool ordered = along_x ? s.x <= e.x : s.y <= e.y;
    *a = ordered ? s : e;
    *b = ordered ? e : s;
    return true;
  }
  return false;
}

void launch_region(probe_typ* p, const side_region& s, int side, int layer) {
  rtrla_launch_probe(p, s.box.xlo, s.box.ylo, s.box.xhi, s.box.yhi, s.base ? TZOID : RECT, side, s.base, layer);
}

// The slant a sideways side of a trapezoid may launch, beside its region.
void tzoid_side_slant(probe_typ* p, int side, side_region& s, const probe_point& a, const probe_point& b, int layer) {
  // Only a straight side can launch a slant here. When one is launched, s is narrowed so that the
  // region the caller launches next does not cover the same stretch of the side.
  if (s.base) return;
  const int d = p->dir();
  const uint32_t lead = p->pflags & (TPLeadP45 | TPLeadN45);
  const int ld = expansion_layer_direction(layer);
  int orientation = 0;
  const bool pos_layer = ld == LAYER_POSITIVE_DIAGONAL, neg_layer = ld == LAYER_NEGATIVE_DIAGONAL;
  // An orientation is used if the layer runs along that diagonal or the probe carries the matching
  // lead flag.
  auto wants = [&](int o) {
    return o == 1 ? (pos_layer || (lead & TPLeadP45)) : (neg_layer || (lead & TPLeadN45));
  };
  // The chosen slant leans the way the probe is heading: a northbound probe sends orientation 1
  // from its east side and orientation 2 from its west side, both climbing north.
  switch (d) {
    case DIR_N: orientation = side == DIR_E ? 1 : 2; break;
    case DIR_S: orientation = side == DIR_E ? 2 : 1; break;
    case DIR_E: orientation = side == DIR_N ? 1 : 2; break;
    case DIR_W: orientation = side == DIR_N ? 2 : 1; break;
    default: return;
  }
  if (!wants(orientation)) return;
  box_typ q = s.box;
  switch (side) {
    case DIR_E:
      if (orientation == 1) q.ylo = a.y + 1, q.yhi = std::min(b.y + 1, maze.ymax);
      else q.ylo = std::max(a.y - 1, maze.ymin), q.yhi = b.y - 1;
      break;
    case DIR_W:
      if (orientation == 1) q.ylo = std::max(a.y - 1, maze.ymin), q.yhi = b.y - 1;
      else q.ylo = a.y + 1, q.yhi = std::min(b.y + 1, maze.ymax);
      break;
    case DIR_N:
      if (orientation == 1) q.xlo = a.x + 1, q.xhi = std::min(b.x + 1, maze.xmax);
      else q.xlo = std::max(a.x - 1, maze.xmin), q.xhi = b.x - 1;
      break;
    default:
      if (orientation == 1) q.xlo = std::max(a.x - 1, maze.xmin), q.xhi = b.x - 1;
      else q.xlo = a.x + 1, q.xhi = std::min(b.x + 1, maze.xmax);
      break;
  }
  // At these settings the slant starts from at most four pitches of the side, kept at the end
  // toward which the probe is heading. A northbound probe keeps the top: with pitch 10, a range of
  // 1 to 101 becomes 61 to 101.
  if (route_control.route_diagonal <= 2) {
    const int32_t four = 4 * expansion_layer_pitch_of(layer);
    const bool along_y = side == DIR_E || side == DIR_W;
    const bool keep_high = along_y ? ((side == DIR_E) == (orientation == 1)) : ((side == DIR_N) == (orientation == 1));
    int32_t& lo = along_y ? q.ylo : q.xlo;
    int32_t& hi = along_y ? q.yhi : q.xhi;
    if (static_cast<long long>(hi) - lo > four) {
      if (keep_high) lo = hi - four;
      else hi = lo + four;
    }
  }
  const bool own_diagonal = (orientation == 1 && pos_layer) || (orientation == 2 && neg_layer);
  const bool limited = own_diagonal ? slant_diag_limited() : slant_hv_limited();
  // The probe count tells whether the slant was really created, since rtrla_launch_slant returns
  // nothing. If it is unchanged, the side region stays whole.
  const int before = maze.probe_count;
  rtrla_launch_slant(p, q.xlo, q.ylo, q.xhi, q.yhi, side, orientation, limited, layer);
  if (maze.probe_count == before) return;
  const bool along_y = side == DIR_E || side == DIR_W;
  // The region keeps the part of the side the slant left. A slant starting at 61 to 101 on a side
  // of 0 to 100 leaves 0 to 60; one taking -1 to 39 leaves 40 to 100.
  if (along_y) {
    if (q.ylo > s.box.ylo) s.box.yhi = std::min(s.box.yhi, q.ylo - 1);
    else s.box.ylo = std::max(s.box.ylo, q.yhi + 1);
  } else {
    if (q.xlo > s.box.xlo) s.box.xhi = std::min(s.box.xhi, q.xlo - 1);
    else s.box.xlo = std::max(s.box.xlo, q.xhi + 1);
  }
}

// Names the one sideways side a slant must not launch from, the side it leans away from: west for
// a northbound SPP45Dir slant, east for a northbound SPN45Dir one. Directions outside 1 to 4 block
// nothing.
bool slant_blocks(const probe_typ* p, int side) {
  if (p->pflags & SPP45Dir) {
    const int blocked[5] = {0, DIR_W, DIR_E, DIR_S, DIR_N};
    return blocked[p->dir() <= 4 ? p->dir() : 0] == side && p->dir() <= 4 && p->dir() >= 1;
  }
  if (p->pflags & SPN45Dir) {
    const int blocked[5] = {0, DIR_E, DIR_W, DIR_N, DIR_S};
    return blocked[p->dir() <= 4 ? p->dir() : 0] == side && p->dir() <= 4 && p->dir() >= 1;
  }
  return false;
}

// The cross extent of a slant's side region kept inside the window.
void slant_region_in_window(side_region& s, int side) {
  // Needed because rtrla_launch_slant widens a slant without clamping it to the window, so its
  // corners can lie outside.
  if (side == DIR_N || side == DIR_S) {
    s.box.xlo = std::max(s.box.xlo, maze.xmin), s.box.xhi = std::min(s.box.xhi, maze.xmax);
  } else {
    s.box.ylo = std::max(s.box.ylo, maze.ymin), s.box.yhi = std::min(s.box.yhi, maze.ymax);
  }
}

// Sideways sides get their plain region. The leading side normally gets a trapezoid beside the
// slant plus one child in front; a slant with the jump flag gets only the plain region ahead.
void launch_slant_probe(probe_typ* p, int layer) {
  probe_point c[4];
  probe_corners(p, c);
  const int d = p->dir();
  const bool positive = (p->pflags & SPP45Dir) != 0;
  const bool limited_switch = diagonal_layer(layer) ? slant_diag_limited() : slant_hv_limited();
  for (int side = DIR_N; side <= DIR_W; ++side) {
    if (side == dir_reverse(d) || slant_blocks(p, side)) continue;
    if (p->sflags & (1u << (side - 1))) continue;
    probe_point a, b;
    side_ends(c, side, &a, &b);
    side_region s = common_region(side, a, b);
    slant_region_in_window(s, side);
    if (side != d || (p->sflags & probe_side::kJump)) {
      launch_region(p, s, side, layer);
      continue;
    }
    // Straight ahead: the trapezoid beyond the leading 45-degree side, then
    // a continuation slant or the front region.
    box_typ tz, cont;
    uint32_t base;
    // Take a northbound positive slant with LL (0, 0), UL (20, 20) and UR (30, 20). The trapezoid
    // spans x 0 to 19 from y = 1, above the sloping west side; the continuation starts at y = 21
    // with x 21 to 31, one diagonal step on. The other cases are turned or mirrored forms of this.
    switch (d) {
      case DIR_N:
        if (positive) tz = {c[LL].x, c[LL].y + 1, std::min(c[UL].x - 1, maze.xmax), maze.ymax}, base = TPBaseP45,
                      cont = {c[UL].x + 1, c[UR].y + 1, std::min(c[UR].x + 1, maze.xmax), maze.ymax};
        else tz = {std::max(c[UR].x + 1, maze.xmin), c[LR].y + 1, c[LR].x, maze.ymax}, base = TPBaseN45,
             cont = {std::max(c[UL].x - 1, maze.xmin), c[UL].y + 1, c[UR].x - 1, maze.ymax};
        break;
      case DIR_S:
        if (positive) tz = {std::max(c[LR].x + 1, maze.xmin), maze.ymin, c[UR].x, c[UR].y - 1}, base = TPBaseP45,
                      cont = {std::max(c[LL].x - 1, maze.xmin), maze.ymin, c[LR].x - 1, c[LL].y - 1};
        else tz = {c[UL].x, maze.ymin, std::min(c[LL].x - 1, maze.xmax), c[UL].y - 1}, base = TPBaseN45,
             cont = {c[LL].x + 1, maze.ymin, std::min(c[LR].x + 1, maze.xmax), c[LR].y - 1};
        break;
      case DIR_E:
        if (positive) tz = {c[LL].x + 1, c[LL].y, maze.xmax, std::min(c[LR].y - 1, maze.ymax)}, base = TPBaseP45,
                      cont = {c[UR].x + 1, c[LR].y + 1, maze.xmax, std::min(c[UR].y + 1, maze.ymax)};
        else tz = {c[UL].x + 1, std::max(c[UR].y + 1, maze.ymin), maze.xmax, c[UL].y}, base = TPBaseN45,
             cont = {c[LR].x + 1, std::max(c[LR].y - 1, maze.ymin), maze.xmax, c[UR].y - 1};
        break;
      default:
        if (positive) tz = {maze.xmin, std::max(c[UL].y + 1, maze.ymin), c[UR].x - 1, c[UR].y}, base = TPBaseP45,
                      cont = {maze.xmin, std::max(c[LL].y - 1, maze.ymin), c[LL].x - 1, c[UL].y - 1};
        else tz = {maze.xmin, c[LR].y, c[LR].x - 1, std::min(c[LL].y - 1, maze.ymax)}, base = TPBaseN45,
             cont = {maze.xmin, c[UL].y + 1, c[UL].x - 1, std::min(c[LL].y + 1, maze.ymax)};
        break;
    }
    rtrla_launch_probe(p, tz.xlo, tz.ylo, tz.xhi, tz.yhi, TZOID, d, base, layer);
    // A limited slant stops after a set reach, so another slant must carry it on. An unlimited one
    // is already launched to the window edge, so only the straight region ahead is left.
    if (limited_switch) rtrla_launch_slant(p, cont.xlo, cont.ylo, cont.xhi, cont.yhi, d, positive ? 1 : 2, true, layer);
    else launch_region(p, s, side, layer);
  }
}

// Slants have their own launcher. Triangles pick the edge facing each side, as they lack four
// corners, while the other shapes take their ends straight from the corner array.
void launch_slanted_kind(probe_typ* p, int layer) {
  if (p->kind() == SLNT) {
    launch_slant_probe(p, layer);
    return;
  }
  probe_point c[4];
  probe_corners(p, c);
  const int d = p->dir();
  for (int side = DIR_N; side <= DIR_W; ++side) {
    if (p->sflags & (1u << (side - 1))) continue;
    probe_point a, b;
    if (p->kind() == TRNGL) {
      if (!triangle_side(p, side, &a, &b)) continue;
    } else {
      side_ends(c, side, &a, &b);
    }
    side_region s = common_region(side, a, b);
    if (p->kind() == TZOID) {
      if (side == dir_reverse(d)) continue;
      const bool jump = (p->sflags & (probe_side::kJump | probe_side::kSqueeze)) != 0;
      // A trapezoid normally launches only sideways, because it already runs ahead as far as it
      // can. With a jump or squeeze flag this flips, and only the side ahead launches.
      if (jump != (side == d)) continue;
      if (side != d) tzoid_side_slant(p, side, s, a, b, layer);
    }
    launch_region(p, s, side, layer);
  }
}

// The layer-pair flags filled by the maze marking, its enable switch and
// the override.  Stand-in until the maze marking of fanout fills the table:
// it stays empty and switched off, so no via probe is kept off a layer.
struct layer_pair_state {
  // One bit for each ordered layer pair, at from * 256 + to: the pair (2, 3) is bit 515, while (3,
  // 2) is bit 770.
  std::bitset<256 * 256> flags;
  bool enabled = false;
  bool override_all = false;
};
layer_pair_state& layer_pairs() {
  static layer_pair_state s;
  return s;
}

bool row_has_flag(int row) {
  for (int i = 0; i < 256; ++i)
    if (layer_pairs().flags[static_cast<size_t>(row) * 256 + static_cast<size_t>(i)]) return true;
  return false;
}

}  // namespace

// Starts with an empty child list, then launches by shape. The sides of a rectangle go in the
// fixed order north, south, east, west; an unknown kind launches nothing.
void rtrla_expand_probe(probe_typ* p, int layer) {
  ++expansions;
  maze.child_head = maze.child_tail = nullptr;
  switch (p->kind()) {
    case RECT: {
      bool no_ns = false, no_ew = false;
      // A limit_way of 0 forbids travel against the layer's direction, so a rectangle on a
      // vertical layer launches only north and south. Layers with neither axis are not restricted.
      if (limit_way_of(layer) == 0) {
        const int ld = expansion_layer_direction(layer);
        no_ew = ld == LAYER_VERTICAL;
        no_ns = ld == LAYER_HORIZONTAL;
      }
      if (!no_ns) launch_rect_side(p, DIR_N, layer);
      if (!no_ns) launch_rect_side(p, DIR_S, layer);
      if (!no_ew) launch_rect_side(p, DIR_E, layer);
      if (!no_ew) launch_rect_side(p, DIR_W, layer);
      break;
    }
    case POLY: launch_poly_edges(p, layer); break;
    case TRNGL:
    case TZOID:
    case SLNT:
    case WEDGE: launch_slanted_kind(p, layer); break;
    default: break;
  }
}

long long expansion_count() { return expansions; }

// The caller passes the starting side and the full depth to the window. The box is then widened by
// the distance travelled, since a 45-degree slant moves sideways as far as it moves ahead, and it
// is not clamped to the window here.
void rtrla_launch_slant(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int dir,
                        int orientation, bool limited, int layer) {
  // This test has to come before the widening, which could make an empty starting side look like a
  // valid box.
  if (xlo > xhi || ylo > yhi) return;
  // A limited slant runs for the parent's shorter dimension, but at least four pitches, so a thin
  // parent still gets a usable length.
  const int32_t reach = std::max(std::min(parent->xhi - parent->xlo, parent->yhi - parent->ylo), 4 * expansion_layer_pitch_of(layer));
  const int32_t w = xhi - xlo, h = yhi - ylo;
  switch (dir) {
    case DIR_N:
    case DIR_S: {
      // For north, orientation 1, x 0 to 10, y 100 to 1100 and a reach of 200, a limited slant
      // becomes x 0 to 210, y 100 to 300. Unlimited, it keeps its full depth and x grows to 1010.
      const bool grow_high = (dir == DIR_N) == (orientation == 1);
      const bool cut = limited && reach < h;
      if (grow_high) xhi = cut ? xhi + reach : xhi + h;
      else xlo = cut ? xlo - reach : xlo - h;
      if (cut) {
        if (dir == DIR_N) yhi = ylo + reach;
        else ylo = yhi - reach;
      }
      break;
    }
    case DIR_E:
    case DIR_W: {
      const bool grow_high = (dir == DIR_E) == (orientation == 1);
      const bool cut = limited && reach < w;
      if (grow_high) yhi = cut ? yhi + reach : yhi + w;
      else ylo = cut ? ylo - reach : ylo - w;
      if (cut) {
        if (dir == DIR_E) xhi = xlo + reach;
        else xlo = xhi - reach;
      }
      break;
    }
    default: return;
  }
  // The orientation number is passed on as the slant flag itself, so 1 and 2 must be the bit
  // values of SPP45Dir and SPN45Dir.
  rtrla_launch_probe(parent, xlo, ylo, xhi, yhi, SLNT, dir, static_cast<uint32_t>(orientation), layer);
}

// All launches end here. Every exit after the opening check leaves the child list empty, so one
// launch cannot see the previous one's child.
void rtrla_launch_probe(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int kind, int dir,
                        uint32_t slant_bits, int layer) {
  if (!parent || !maze.old_probe) {
    report_unexpected_condition(kExpansionUnit, __LINE__, parent ? "maze.old_probe == NULL" : "old == NULL");
    return;
  }
  slant_bits &= kSlantBits;
  // Without a slope flag there is nothing to tell a slanted shape from a box, so the child is
  // treated as a rectangle whatever kind was asked for.
  if (slant_bits == 0) kind = RECT;
  bool fell_short = false;
  // Applies only to a trapezoid from a slant whose own source is not a probe. It runs before the
  // empty-box test because the trimming can use up the whole box.
  if (kind == TZOID && parent->kind() == SLNT && !is_probe(parent->psource))
    fell_short = rtrla_trim_trapezoidshape_escape(parent, dir, &xlo, &ylo, &xhi, &yhi);
  if (xlo > xhi || ylo > yhi) {
    maze.child_head = maze.child_tail = nullptr;
    return;
  }
  probe_typ* p = rtrprb_alloc_probe(parent, 0);
  if (!p) return;
  p->setDir(dir);
  p->setLayer(layer);
  int32_t L = std::max(layer_route(layer).length_segment_limit, 0);
  rtrsk_length_cap(p, &L);
  // Zero means no cap. Otherwise the far edge is pulled in and the starting edge stays put: a
  // northbound child at ylo = 100 with L = 50 ends at 150 or sooner. The sums are 64-bit so that a
  // large limit cannot overflow.
  if (L > 0) {
    switch (dir) {
      case DIR_N: yhi = std::min<long long>(yhi, static_cast<long long>(ylo) + L); break;
      case DIR_S: ylo = std::max<long long>(ylo, static_cast<long long>(yhi) - L); break;
      case DIR_E: xhi = std::min<long long>(xhi, static_cast<long long>(xlo) + L); break;
      case DIR_W: xlo = std::max<long long>(xlo, static_cast<long long>(xhi) - L); break;
      default: break;
    }
  }
  p->set(xlo, ylo, xhi, yhi);
  p->setKind(kind);
  p->pflags = (p->pflags & ~kSlantBits) | slant_bits;
  probe_add_cost(p, route_costs.probe);
  // A child without room for the full trim is kept but made dearer, by at most 20: a crossing cost
  // of 30 and a clearance cost of 10 add 20.
  if (fell_short)
    probe_add_cost(p, std::min(20, std::max(route_costs.crossing, route_costs.wire_to_via_clearance)));
  const int pd = parent->dir();
  // A bend is counted only when the parent had a direction and the child's differs. A negative
  // limit means no limit; with a limit of 2, a parent that already has two bends may still go
  // straight but not turn.
  if (pd != DIR_NONE && pd != dir) {
    const int32_t limit = current_wire_limits.limit_bends;
    if (limit >= 0 && parent->bends >= limit) {
      rtrprb_free_probe(p);
      maze.child_head = maze.child_tail = nullptr;
      return;
    }
    probe_add_cost(p, route_costs.bend);
    p->bends = static_cast<uint8_t>(std::min(255, p->bends + 1));
  }
  // A fat wire carries its members' order: through a via it may change.
  if (route_attempt.pair_routing) {
    if (pd == DIR_NONE) dp_probe_turn_polarity(p, parent, dir);
    else if (parent->pair == dp_polarity_none()) dp_probe_inherit_polarity(p, parent);
  }
  // The marks are removed from the child in either case, but the crossing cost is charged only
  // when it keeps the direction of the probe being expanded.
  if (p->pflags & kCrossingMarks) {
    p->pflags &= ~kCrossingMarks;
    if (maze.old_probe && p->dir() == maze.old_probe->dir()) probe_add_cost(p, route_costs.crossing);
  }
  // The cost test comes first, so rtrsk_accept_probe is not run for a child that is already too
  // dear. A nonzero answer from it means rejection.
  if (p->cost >= route_costs.cost_limit || rtrsk_accept_probe(p) != 0) {
    p->next = nullptr;
    // The list head must let go of the probe before it is freed, or it would point at released
    // memory.
    if (maze.child_head == p) maze.child_head = nullptr;
    rtrprb_free_probe(p);
  } else {
    // The parent is published only for the length of this call and then cleared, so later skyline
    // work does not see a stale parent.
    skyline.launch_parent = parent;
    rtrsk_current_wavefront(p);
    skyline.launch_parent = nullptr;
  }
  maze.child_head = maze.child_tail = nullptr;
}

// Moves the start of the trapezoid away from the beginning of the parent slant, and returns true
// if the box had less room than the move wanted. Both axes shift by the same amount, which keeps
// the sloping base on its 45-degree line.
bool rtrla_trim_trapezoidshape_escape(probe_typ* parent, int dir, int32_t* xlo, int32_t* ylo, int32_t* xhi,
                                      int32_t* yhi) {
  const int32_t p = expansion_layer_pitch_of(parent->zlo);
  const int pd = parent->dir();
  const bool positive = (parent->pflags & SPP45Dir) != 0;
  bool short_of = false;
  if (dir == pd) {
    if (dir == DIR_N || dir == DIR_S) {
      // Box width minus height is the width of the slant's starting side, so m is half of it. For
      // a parent of x 0 to 210 and y 0 to 200, m is 5; with pitch 10, a child starting at (0, 1)
      // moves to (15, 16).
      const int32_t m = (parent->ylo + parent->xhi - parent->yhi - parent->xlo) >> 1;
      if ((dir == DIR_N) == positive) {
        const int32_t want = parent->xlo + m + p;
        const int32_t d = std::min(want, *xhi) - *xlo;
        if (want > *xhi) short_of = true;
        if (d > 0) {
          *xlo += d;
          if (dir == DIR_N) *ylo += d;
          else *yhi -= d;
        }
      } else {
        const int32_t want = parent->xhi - m - p;
        const int32_t d = *xhi - std::max(want, *xlo);
        if (want < *xlo) short_of = true;
        if (d > 0) {
          *xhi -= d;
          if (dir == DIR_N) *ylo += d;
          else *yhi -= d;
        }
      }
    } else {
      const int32_t m = (parent->xlo + parent->yhi - parent->xhi - parent->ylo) >> 1;
      if ((dir == DIR_E) == positive) {
        const int32_t want = parent->ylo + m + p;
        const int32_t d = std::min(want, *yhi) - *ylo;
        if (want > *yhi) short_of = true;
        if (d > 0) {
          *ylo += d;
          if (dir == DIR_E) *xlo += d;
          else *xhi -= d;
        }
      } else {
        const int32_t want = parent->yhi - m - p;
        const int32_t d = *yhi - std::max(want, *ylo);
        if (want < *ylo) short_of = true;
        if (d > 0) {
          *yhi -= d;
          if (dir == DIR_E) *xlo += d;
          else *xhi -= d;
        }
      }
    }
  } else if (dir == dir_reverse(pd)) {
    if (trace_output_on) out_printf("## Error dir: rtrla_trim_trapezoidshape_escape()\n");
    return true;
  } else {
    // For a sideways child the shift is up to one pitch along the parent's direction, measured
    // from the parent's start. The second switch repeats the same distance in the child's
    // direction.
    int32_t want = 0, d = 0;
    switch (pd) {
      case DIR_N:
        want = parent->ylo + p;
        if (want > *yhi) short_of = true;
        d = std::min(want, *yhi) - *ylo;
        if (d > 0) *ylo += d;
        break;
      case DIR_S:
        want = parent->yhi - p;
        if (want < *ylo) short_of = true;
        d = *yhi - std::max(want, *ylo);
        if (d > 0) *yhi -= d;
        break;
      case DIR_E:
        want = parent->xlo + p;
        if (want > *xhi) short_of = true;
        d = std::min(want, *xhi) - *xlo;
        if (d > 0) *xlo += d;
        break;
      case DIR_W:
        want = parent->xhi - p;
        if (want < *xlo) short_of = true;
        d = *xhi - std::max(want, *xlo);
        if (d > 0) *xhi -= d;
        break;
      default: break;
    }
    if (d > 0) {
      switch (dir) {
        case DIR_E: *xlo += d; break;
        case DIR_W: *xhi -= d; break;
        case DIR_N: *ylo += d; break;
        case DIR_S: *yhi -= d; break;
        default: break;
      }
    }
  }
  if (trace_output_on && (*xlo > *xhi || *ylo > *yhi)) out_printf("## Error box: rtrla_trim_trapezoidshape_escape()\n");
  return short_of;
}

// True for a flagged pair or when the override is on; false when the restriction or the table is
// off. The range test protects the bit index. If one layer is 1 or the last and the other's row
// holds a flag, the result is true only if that outer layer is not a routing layer.
bool rtrla_via_layer_allowed(int from, int to, bool restriction) {
  const layer_pair_state& t = layer_pairs();
  if (!restriction || !t.enabled) return false;
  if (from < 0 || from > 255 || to < 0 || to > 255) return false;
  if (t.flags[static_cast<size_t>(from) * 256 + static_cast<size_t>(to)] || t.override_all) return true;
  const int last = design_layer_count;
  if ((from == 1 || from == last) && row_has_flag(to)) return !layer_route(from).routing;
  if ((to == 1 || to == last) && row_has_flag(from)) return !layer_route(to).routing;
  return false;
}

padstack_typ* select_via_for_layers_with_table(int z1, int z2, bool use_table) {
  return via_padstack(select_via_for_layers_by_table(z1, z2, use_table));
}

// Closes a side so that later expansion skips it: side 3 sets bit value 4. Sides already closed
// stay closed, and numbers outside 1 to 4 are ignored.
void rtrtk_mark_side(probe_typ* probe, int side) {
  if (side >= 1 && side <= 4) probe->sflags |= 1u << (side - 1);
}
