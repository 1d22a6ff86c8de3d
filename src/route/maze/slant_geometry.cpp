#include "route/maze/slant_geometry.h"

#include <algorithm>

#include "route/maze/maze_state.h"
#include "route/maze/probe.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

int probe_direction(const probe_typ* p) {
  if (p->dir() != DIR_NONE) return p->dir();
  return p->psource ? p->psource->dir() : DIR_NONE;
}

enum { LL = 0, LR = 1, UR = 2, UL = 3 };

void triangle_corners(const probe_typ* p, int dir, probe_point c[4]) {
  const uint32_t bits = p->pflags & kSlantBits;
  const int32_t w = p->xhi - p->xlo, h = p->yhi - p->ylo;
  const bool lead = (bits & (TPLeadP45 | TPLeadN45)) != 0;
  const bool positive = (bits & (TPLeadP45 | TPBaseP45)) != 0;
  probe_point t[3];
  switch (dir) {
    case DIR_N:
    case DIR_S: {
      // The far side of a north probe is its top.
      const bool top = (dir == DIR_N) == lead;
      const int32_t side_y = top ? p->yhi : p->ylo;
      const int32_t leg_y = top ? p->yhi - w : p->ylo + w;
      // The apex sits at the end of the far or near side where the
      // hypotenuse rises (slope +1) or falls (slope -1) towards it.
      const int32_t apex_x = (top == positive) ? p->xhi : p->xlo;
      t[0] = {p->xlo, leg_y};
      t[1] = {p->xhi, leg_y};
      t[2] = {apex_x, side_y};
      break;
    }
    default: {
      const bool right = (dir == DIR_E) == lead;
      const int32_t side_x = right ? p->xhi : p->xlo;
      const int32_t leg_x = right ? p->xhi - h : p->xlo + h;
      const int32_t apex_y = (right == positive) ? p->yhi : p->ylo;
      t[0] = {leg_x, p->ylo};
      t[1] = {leg_x, p->yhi};
      t[2] = {side_x, apex_y};
      break;
    }
  }
  // Counter-clockwise.
  const long long cross = static_cast<long long>(t[1].x - t[0].x) * (t[2].y - t[0].y) -
                          static_cast<long long>(t[1].y - t[0].y) * (t[2].x - t[0].x);
  if (cross < 0) std::swap(t[1], t[2]);
  c[0] = t[0], c[1] = t[1], c[2] = t[2], c[3] = t[2];
}

const char* direction_word(int dir) {
  switch (dir) {
    case DIR_N: return "NORTH ";
    case DIR_S: return "SOUTH ";
    case DIR_E: return "EAST ";
    case DIR_W: return "WEST ";
    default: return "??? going ";
  }
}

const char* kind_word(int kind) {
  switch (kind) {
    case RECT: return "RECTANGLE ";
    case TRNGL: return "TRIANGLE ";
    case TZOID: return "TRAPEZOID ";
    case SLNT: return "SLANT ";
    case WEDGE: return "WEDGE ";
    default: return "??? shape ";
  }
}

}  // namespace

void probe_corners(const probe_typ* p, probe_point c[4]) {
  c[LL] = {p->xlo, p->ylo};
  c[LR] = {p->xhi, p->ylo};
  c[UR] = {p->xhi, p->yhi};
  c[UL] = {p->xlo, p->yhi};
  const uint32_t bits = p->pflags & kSlantBits;
  const int32_t w = p->xhi - p->xlo, h = p->yhi - p->ylo;
  const int dir = probe_direction(p);
  switch (p->kind()) {
    case TZOID:
      switch (dir) {
        case DIR_N:
          if (bits & TPLeadP45) c[UL].y -= w;
          if (bits & TPLeadN45) c[UR].y -= w;
          if (bits & TPBaseP45) c[LR].y += w;
          if (bits & TPBaseN45) c[LL].y += w;
          break;
        case DIR_S:
          if (bits & TPLeadP45) c[LR].y += w;
          if (bits & TPLeadN45) c[LL].y += w;
          if (bits & TPBaseP45) c[UL].y -= w;
          if (bits & TPBaseN45) c[UR].y -= w;
          break;
        case DIR_E:
          if (bits & TPLeadP45) c[LR].x -= h;
          if (bits & TPLeadN45) c[UR].x -= h;
          if (bits & TPBaseP45) c[UL].x += h;
          if (bits & TPBaseN45) c[LL].x += h;
          break;
        case DIR_W:
          if (bits & TPLeadP45) c[UL].x += h;
          if (bits & TPLeadN45) c[LL].x += h;
          if (bits & TPBaseP45) c[LR].x -= h;
          if (bits & TPBaseN45) c[UR].x -= h;
          break;
        default: break;
      }
      break;
    case SLNT: {
      const int32_t d = std::min(w, h);
      const bool cut_x = w > h || (w == h && (dir == DIR_N || dir == DIR_S));
      const bool positive = (bits & SPP45Dir) != 0;
      if (cut_x) {
        if (positive) c[LR].x -= d, c[UL].x += d;
        else c[LL].x += d, c[UR].x -= d;
      } else {
        if (positive) c[LR].y += d, c[UL].y -= d;
        else c[LL].y += d, c[UR].y -= d;
      }
      break;
    }
    case WEDGE:
      switch (dir) {
        case DIR_N:
          if (bits & 1) c[LR].x -= h;
          if (bits & 2) c[LL].x += h;
          break;
        case DIR_S:
          if (bits & 1) c[UL].x += h;
          if (bits & 2) c[UR].x -= h;
          break;
        case DIR_E:
          if (bits & 1) c[UL].y -= w;
          if (bits & 2) c[LL].y += w;
          break;
        case DIR_W:
          if (bits & 1) c[LR].y += w;
          if (bits & 2) c[UR].y -= w;
          break;
        default: break;
      }
      break;
    case TRNGL: triangle_corners(p, dir, c); break;
    default: break;
  }
}

int probe_vertices(const probe_typ* p, int32_t xs[4], int32_t ys[4]) {
  probe_point c[4];
  probe_corners(p, c);
  for (int i = 0; i < 4; ++i) xs[i] = c[i].x, ys[i] = c[i].y;
  return p->kind() == TRNGL ? 3 : 4;
}

bool point_in_outline(const int32_t* xs, const int32_t* ys, int n, int32_t x, int32_t y) {
  bool positive = false, negative = false;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const long long cross = static_cast<long long>(xs[j] - xs[i]) * (static_cast<long long>(y) - ys[i]) -
                            static_cast<long long>(ys[j] - ys[i]) * (static_cast<long long>(x) - xs[i]);
    if (cross > 0) positive = true;
    if (cross < 0) negative = true;
  }
  return !(positive && negative);
}

int rtrsla_slant_outside_mazebox(const probe_typ* p) {
  const uint32_t bits = p->pflags & kSlantBits;
  const int dir = p->dir();
  if ((dir != DIR_N && dir != DIR_S && dir != DIR_E && dir != DIR_W) || (bits != SPP45Dir && bits != SPN45Dir)) {
    if (trace_output_on) out_printf("## goof %d: rtrsla_slant_outside_mazebox()\n", 3);
    return 3;
  }
  // A south slant runs like a north one of the other orientation.
  bool positive = bits == SPP45Dir;
  int code = 0;
  if (dir == DIR_N || dir == DIR_S) {
    if (dir == DIR_S) positive = !positive;
    if (p->ylo < maze.ymin || p->yhi > maze.ymax) code = 2;
    const bool out = positive ? (p->xhi + p->ylo - p->yhi > maze.xmax || p->xlo < maze.xmin)
                              : (p->yhi + p->xlo - p->ylo < maze.xmin || p->xhi > maze.xmax);
    if (out) code = 1;
  } else {
    if (dir == DIR_W) positive = !positive;
    if (p->xlo < maze.xmin || p->xhi > maze.xmax) code = 1;
    const bool out = positive ? (p->yhi + p->xlo - p->xhi > maze.ymax || p->ylo < maze.ymin)
                              : (p->xhi + p->ylo - p->xlo < maze.ymin || p->yhi > maze.ymax);
    if (out) code = 2;
  }
  if (code && trace_output_on) out_printf("## goof %d: rtrsla_slant_outside_mazebox()\n", code);
  return code;
}

int rtrslaErrProbGeom(const probe_typ* p) {
  const int kind = p->kind();
  const uint32_t bits = p->pflags & kSlantBits;
  const bool checks = trace_output_on;
  if (kind == SLNT) {
    if (int code = rtrsla_slant_outside_mazebox(p)) return code;
  } else if (p->xlo < maze.xmin || p->ylo < maze.ymin || p->xhi > maze.xmax || p->yhi > maze.ymax) {
    if (checks) out_printf("##Error: probe outside maze_window.\n");
    return 1;
  }
  if (p->xlo > p->xhi || p->ylo > p->yhi) {
    if (checks)
      out_printf("##Error: Unexpected box (%d %d) (%d %d) (%d %d) (%d %d)\n", p->xlo, p->ylo, p->xhi, p->ylo, p->xhi,
                 p->yhi, p->xlo, p->yhi);
    return 1;
  }
  if (kind == SLNT) {
    if (bits == (SPP45Dir | SPN45Dir)) {
      if (checks) out_printf("##Error: SPP45Dir and SPN45Dir: rtrslaErrProbGeom()\n");
      return 1;
    }
  } else {
    if ((bits & (TPLeadP45 | TPLeadN45)) == (TPLeadP45 | TPLeadN45)) {
      if (checks) out_printf("##Error: TPLeadP45 and TPLeadN45: rtrslaErrProbGeom()\n");
      return 1;
    }
    if ((bits & (TPBaseP45 | TPBaseN45)) == (TPBaseP45 | TPBaseN45)) {
      if (checks) out_printf("##Error: TPBaseP45 and TPBaseN45: rtrslaErrProbGeom()\n");
      return 1;
    }
  }
  if (kind < RECT || kind > WEDGE || kind == 5) {
    if (checks) out_printf("Error: pprobe->shapeKind(): rtrslaErrProbGeom()\n");
    return 1;
  }
  if (kind == TZOID || kind == WEDGE) {
    probe_point c[4];
    probe_corners(p, c);
    if (c[LL].x > c[LR].x || c[UL].x > c[UR].x || c[UL].y < c[LL].y || c[UR].y < c[LR].y) {
      if (checks)
        out_printf("Error: %s%s(%d %d) (%d %d) (%d %d) (%d %d)\n", direction_word(p->dir()), kind_word(kind), c[LL].x,
                   c[LL].y, c[LR].x, c[LR].y, c[UR].x, c[UR].y, c[UL].x, c[UL].y);
      return 1;
    }
  }
  return 0;
}
