// The pieces of a drawn path that need geometry of their own: the meeting of
// the two halves of a two-sided search, the end on a 45-degree slant and the
// piece from the last probe to the source terminal.

#include <algorithm>

#include "database/design.h"
#include "database/properties.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/maze/drawing_state.h"
#include "route/maze/maze_state.h"
#include "route/maze/path_drawing.h"
#include "route/maze/seeding.h"
#include "route/maze/target_test.h"
#include "route/maze/track_internal.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

using namespace track;

bool is_area_target_probe(const shape_typ* s) {
  if (!s || !(is_ic_mode() || microvia)) return false;
  if (s->shapeKind() == RECTANGLE) return true;
  return s->shapeKind() == PATH && s->objKind() != OBJ_WIRE && (is_vertical(s->dir()) || is_horizontal(s->dir()));
}

void corner_on_probe(const probe_typ* p, int going, int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
  *cx = x, *cy = y;
  const int d = p->dir();
  switch (going) {
    case 1: *cy = (d == 5 || d == 8) ? std::max(p->yhi, y) : std::max(p->ylo, y); break;
    case 2: *cy = (d == 6 || d == 7) ? std::min(p->ylo, y) : std::min(p->yhi, y); break;
    case 3: *cx = (d == 5 || d == 7) ? std::max(p->xhi, x) : std::max(p->xlo, x); break;
    case 4: *cx = (d == 8 || d == 6) ? std::min(p->xlo, x) : std::min(p->xhi, x); break;
    case 5: *cx = p->xhi, *cy = p->yhi; break;
    case 6: *cx = p->xlo, *cy = p->ylo; break;
    case 7: *cx = p->xhi, *cy = p->ylo; break;
    case 8: *cx = p->xlo, *cy = p->yhi; break;
    default: break;
  }
}

namespace {
int32_t parallel_rule(const probe_typ* a, const probe_typ* b, int32_t av, int32_t bv) {
  const bool a_probe_parent = is_probe(a->psource), b_probe_parent = is_probe(b->psource);
  if (a_probe_parent && !b_probe_parent) return av;
  if (b_probe_parent && !a_probe_parent) return bv;
  return ((bv + 1) >> 1) + (av >> 1);
}
}  // namespace

void meeting_point(const probe_typ* a, const probe_typ* b, int32_t* x, int32_t* y) {
  const int ca = dir_class(a->dir()), cb = dir_class(b->dir());
  if (ca == 2) {
    *y = a->ypt;
    if (cb == 1) *x = b->xpt;
    else if (cb == 2) *x = parallel_rule(a, b, a->xpt, b->xpt);
    else if (cb == 5) *x = b->xpt + *y - b->ypt;
    else *x = b->ypt + b->xpt - *y;
    return;
  }
  if (ca == 1) {
    *x = a->xpt;
    if (cb == 1) *y = parallel_rule(a, b, a->ypt, b->ypt);
    else if (cb == 2) *y = b->ypt;
    else if (cb == 5) *y = b->ypt + *x - b->xpt;
    else *y = b->ypt + b->xpt - *x;
    return;
  }
  // a diagonal
  if (cb == 1) {
    *x = b->xpt;
    *y = ca == 5 ? a->ypt + *x - a->xpt : a->ypt + a->xpt - *x;
  } else if (cb == 2) {
    *y = b->ypt;
    *x = ca == 5 ? a->xpt + *y - a->ypt : a->ypt + a->xpt - *y;
  } else if (cb == 5) {
    *y = a->ypt;
    *x = b->xpt + *y - b->ypt;
  } else {
    *y = a->ypt;
    *x = b->ypt + b->xpt - *y;
  }
}

void fit_probe_to_partner(probe_typ* p, const probe_typ* partner) {
  if (is_vertical(p->dir())) {
    if (p->xlo < partner->xlo) rtrprb_set_probe_xlo(p, partner->xlo, nullptr);
    if (p->xhi > partner->xhi) rtrprb_set_probe_xhi(p, partner->xhi, nullptr);
  } else if (is_horizontal(p->dir())) {
    if (p->ylo < partner->ylo) rtrprb_set_probe_ylo(p, partner->ylo, nullptr);
    if (p->yhi > partner->yhi) rtrprb_set_probe_yhi(p, partner->yhi, nullptr);
  }
}

int join_meeting_probes(probe_typ** meet, probe_typ** partner, bool* cut) {
  *cut = false;
  probe_typ* a = *meet;
  probe_typ* b = *partner;
  const bool a_slant = a->kind() == SLNT, b_slant = b->kind() == SLNT;
  const int ca = dir_class(a->dir()), cb = dir_class(b->dir());
  if ((ca == 1 && cb == 1) || (ca == 2 && cb == 2)) {
    const bool y = ca == 1;
    if (!a_slant && !b_slant) {
      const int32_t alo = y ? a->ylo : a->xlo, ahi = y ? a->yhi : a->xhi;
      const int32_t blo = y ? b->ylo : b->xlo, bhi = y ? b->yhi : b->xhi;
      if (alo <= bhi && blo <= ahi) {
        // The one reaching further into the other's range is cut back to
        // where the other begins.
        const int32_t into_a = std::min(ahi, bhi) - std::max(alo, blo);
        probe_typ* longer = (ahi - alo) >= (bhi - blo) ? a : b;
        probe_typ* other = longer == a ? b : a;
        (void)into_a;
        const int32_t olo = y ? other->ylo : other->xlo, ohi = y ? other->yhi : other->xhi;
        int32_t& llo = y ? longer->ylo : longer->xlo;
        int32_t& lhi = y ? longer->yhi : longer->xhi;
        if (llo < olo && lhi >= olo) lhi = olo;
        else if (lhi > ohi && llo <= ohi) llo = ohi;
        *cut = true;
      }
    }
    return 0;
  }
  if (a_slant && !b_slant) {
    fit_probe_to_partner(a, b);
    *cut = true;
  } else if (!a_slant && b_slant) {
    std::swap(*meet, *partner);
  }
  return 0;
}

int rtrdr_joint_trapezoid(const probe_typ* first, const probe_typ* second, probe_typ* joint) {
  if (dir_class(first->dir()) == dir_class(second->dir())) {
    if (trace_output_on) out_printf("## Warning: Parallel TRAPEZOID probes: rtrdr_joint_trapezoid()\n");
    return 0;
  }
  int32_t gap = 0, lateral = 0;
  const int fd = first->dir();
  int32_t x0 = first->xpt, y0 = first->ypt, x1, y1;
  switch (fd) {
    case 1: gap = second->ypt - first->yhi; y0 = first->yhi; break;
    case 2: gap = first->ylo - second->ypt; y0 = first->ylo; break;
    case 3: gap = second->xpt - first->xhi; x0 = first->xhi; break;
    default: gap = first->xlo - second->xpt; x0 = first->xlo; break;
  }
  if (gap <= 0) return 0;
  if (is_vertical(fd)) {
    if (first->xpt >= second->xlo && first->xpt <= second->xhi) return 0;
    lateral = first->xpt < second->xlo ? second->xlo - first->xpt : first->xpt - second->xhi;
  } else {
    if (first->ypt >= second->ylo && first->ypt <= second->yhi) return 0;
    lateral = first->ypt < second->ylo ? second->ylo - first->ypt : first->ypt - second->yhi;
  }
  static const char* const names = "?NSEW";
  if (lateral != gap && trace_output_on)
    out_printf("## Avoid all angle joint between %c & %c probes: rtrdr_joint_trapezoid()\n", names[fd], names[second->dir()]);
  const int32_t run = std::min(lateral, gap);
  const int sx = is_vertical(fd) ? (first->xpt < second->xlo ? 1 : -1) : (fd == 3 ? 1 : -1);
  const int sy = is_vertical(fd) ? (fd == 1 ? 1 : -1) : (first->ypt < second->ylo ? 1 : -1);
  x1 = x0 + sx * run, y1 = y0 + sy * run;
  joint->copyFrom(*first);
  joint->setKind(RECT);
  joint->sflags &= ~probe_side::kSidesDone;
  joint->setDir(vector_direction(static_cast<int64_t>(x1) - x0, static_cast<int64_t>(y1) - y0));
  joint->xlo = std::min(x0, x1), joint->xhi = std::max(x0, x1);
  joint->ylo = std::min(y0, y1), joint->yhi = std::max(y0, y1);
  joint->xpt = x0, joint->ypt = y0;
  return 1;
}

void add_straight_piece() {
  const probe_typ* p = draw_walk.probe;
  if (is_horizontal(p->dir()) && draw_walk.y != p->ypt) {
    draw_walk.going = p->ypt > draw_walk.y ? 1 : 2;
    draw_piece_to(draw_walk.x, p->ypt);
  } else if (is_vertical(p->dir()) && draw_walk.x != p->xpt) {
    draw_walk.going = p->xpt > draw_walk.x ? 3 : 4;
    draw_piece_to(p->xpt, draw_walk.y);
  }
}

namespace {

// The point of a 45-degree line nearest (x, y), rounded so that it stays on
// the line (halving an odd sum would leave it half a unit beside).  The line
// is y - x = k for class 5 (NE, SW), x + y = k for class 6 (SE, NW).
void nearest_on_diagonal(int cls, int64_t k, int32_t x, int32_t y, int32_t* ex, int32_t* ey) {
  if (cls == 5) {
    *ex = static_cast<int32_t>((static_cast<int64_t>(x) + y - k) >> 1);
    *ey = static_cast<int32_t>(*ex + k);
  } else {
    *ex = static_cast<int32_t>((k + x - y) >> 1);
    *ey = static_cast<int32_t>(k - *ex);
  }
}

}  // namespace

void rtrdr_add_path_to_slant(const shape_typ* target) {
  probe_typ* p = draw_walk.probe;
  const int32_t tx = maze.target_x, ty = maze.target_y;
  if (draw_walk.x != tx && draw_walk.y != ty) {
    if (trace_output_on) out_printf("## Error: non HV: rtrdr_add_path_to_slant)\n");
    return;
  }
  const int d = p->dir();
  int32_t ex, ey;
  if (d == 5 || d == 6) {
    const int32_t off = p->ylo - p->xlo;  // y - x on the line
    if (draw_walk.y - draw_walk.x == off) return;
    if (target && target->shapeKind() == RECTANGLE) {
      if (dir_class(target->dir()) == 1) ex = draw_walk.x, ey = ex + off;
      else ey = ty, ex = ey - off;
    } else {
      nearest_on_diagonal(5, off, draw_walk.x, ty, &ex, &ey);
    }
  } else if (d == 7 || d == 8) {
    const int32_t off = p->ylo + p->xhi;  // x + y on the line
    if (draw_walk.y + draw_walk.x == off) return;
    nearest_on_diagonal(6, off, draw_walk.x, ty, &ex, &ey);
  } else {
    if (trace_output_on) out_printf("## Error going=%d: rtrdr_add_path_to_slant()\n", draw_walk.going);
    return;
  }
  draw_piece_to(ex, ey);
  draw_walk.going = dir_reverse(d);
}

void add_path_bet_source_and_term(int32_t* tx, int32_t* ty, bool from_via) {
  probe_typ* last = draw_walk.probe;
  shape_typ* source = last ? last->psource : nullptr;
  int32_t px = draw_walk.x, py = draw_walk.y;
  if (!from_via && source && source->objKind() == OBJ_TERM && last && !is_diagonal(last->dir())) {
    // A chain that left a turned lead from its exit point joins the lead's
    // centre along the lead's axis.
    int32_t ex = 0, ey = 0, cx = 0, cy = 0;
    const bool from_exit =
        turned_lead_exit(source->term(), draw_walk.layer, &ex, &ey, &cx, &cy) &&
        (is_vertical(last->dir()) ? last->xlo == ex && last->xhi == ex && (last->dir() == DIR_N ? last->ylo : last->yhi) == ey
                                  : last->ylo == ey && last->yhi == ey && (last->dir() == DIR_E ? last->xlo : last->xhi) == ex) &&
        (draw_walk.x == ex || draw_walk.y == ey);
    if (from_exit) {
      if (draw_walk.x != ex || draw_walk.y != ey) draw_piece_to(ex, ey);
      draw_piece_to(cx, cy);
      *tx = cx, *ty = cy;
      return;
    }
  }
  if (!from_via && source) {
    const bool term_shape = source->objKind() == OBJ_TERM && source->term();
    if (term_shape) {
      const term_typ* t = source->term();
      px = t->x, py = t->y;
      if (is_ic_mode() && t->node() != VIA) px = (source->xlo + source->xhi) / 2, py = (source->ylo + source->yhi) / 2;
      const bool fixed_point = t->node() == XYZ || t->node() == VIA || (t->node() != METAL && force_to_terminal_point_of(t));
      if (!fixed_point && !is_area_target_probe(source) && !pad_fills_box(source) && !is_diagonal(last->dir())) {
        // Off the pad's copper the way to the terminal's point would pass
        // beside the pad: the wire starts on the copper the tail leaves.
        px = draw_walk.x, py = draw_walk.y;
        const int going = draw_walk.going ? draw_walk.going : last->dir();
        point_on_pad_copper(source, is_vertical(going), layer_wire_width(draw_walk.layer) / 2, &px, &py);
      } else if (!fixed_point) {
        if (is_area_target_probe(source)) px = draw_walk.x, py = draw_walk.y;
        pull_point_into_shape(last, source, &px, &py, layer_wire_width(draw_walk.layer));
        // The last leg runs straight from the cursor into the pad.
        const int out = draw_walk.x == px && draw_walk.y != py ? (draw_walk.y > py ? DIR_N : DIR_S)
                        : draw_walk.y == py && draw_walk.x != px ? (draw_walk.x > px ? DIR_E : DIR_W)
                                                                 : 0;
        if (out && !is_area_target_probe(source))
          pull_end_clear_of_other_pins(source, out, draw_walk.layer, layer_wire_width(draw_walk.layer), &px, &py);
      }
    } else if (source->objKind() == OBJ_WIRE && source->isPath()) {
      // A tee onto a wire ends on the wire's centre line.
      if (is_horizontal(source->dir())) py = source->ypt;
      else if (is_vertical(source->dir())) px = source->xpt;
    }
  }
  *tx = px, *ty = py;
  // A path that leaves its source along a diagonal (a slant launched from a
  // pad's 45-degree edge) runs on along that line to the point nearest the
  // terminal's; a corner there would turn off the lead it follows.
  if (last && is_diagonal(last->dir()) && draw_walk.going == dir_reverse(last->dir())) {
    int32_t ex, ey;
    const int cls = dir_class(last->dir());
    nearest_on_diagonal(cls, cls == 5 ? static_cast<int64_t>(last->ylo) - last->xlo : static_cast<int64_t>(last->xlo) + last->yhi,
                        px, py, &ex, &ey);
    // The line goes on towards the source: an end behind the probe's start
    // means the probe was not left where the source lies.
    const bool behind = draw_walk.going == DIR_NE || draw_walk.going == DIR_SE ? ex < last->xlo : ex > last->xhi;
    static const char* const kNames[] = {"NE", "SW", "SE", "NW"};
    if (behind && trace_output_on) out_printf("## Error: %s add_path_bet_source_and_term()\n", kNames[draw_walk.going - DIR_NE]);
    if (ex != draw_walk.x || ey != draw_walk.y) draw_piece_to(ex, ey);
    return;
  }
  if (draw_walk.x == px && draw_walk.y == py) return;
  if (is_vertical(draw_walk.going) || draw_walk.going == 0) {
    draw_piece_to(draw_walk.x, py);
    draw_piece_to(px, py);
  } else if (is_horizontal(draw_walk.going)) {
    draw_piece_to(px, draw_walk.y);
    draw_piece_to(px, py);
  } else if (trace_output_on) {
    out_printf("## Error: going=%d: add_path_bet_source_and_term()\n", draw_walk.going);
  }
}
