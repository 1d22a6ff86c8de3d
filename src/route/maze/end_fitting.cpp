// Fitting the two ends of a found path to the terminals it joins: the end
// probe runs onto the pad's centre line or the terminal's point, stays
// inside the pad on the side the path turns to, and an end via spans just
// the layers that reach the terminal.

#include <algorithm>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/properties.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/maze/maze_state.h"
#include "route/maze/target_test.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

using namespace track;

namespace {
constexpr const char* kUnit = "src/rtr/rtr_track";
int via_layer_counter = 0;

bool is_term_shape(const shape_typ* s) { return s && s->objKind() == OBJ_TERM && s->term(); }

// Whether the shape is an area a wire may end anywhere on.
bool area_shape(const shape_typ* s) {
  if (!(is_ic_mode() || microvia)) return false;
  if (s->shapeKind() == RECTANGLE) return true;
  return s->shapeKind() == PATH && s->objKind() != OBJ_WIRE && (s->dir() >= 1 && s->dir() <= 4);
}

bool centre_rule(const term_typ* t, const shape_typ* s) {
  return !force_to_terminal_point_of(t) && area_shape(s) && t->node() != XYZ && t->node() != VIA;
}

// Stand-in until the layer rules carry the two pin-exit flags (exits
// limited on pad sides narrower, or wider, than the wire): no side limits.
bool exits_limited(int, bool) { return false; }

// Collapses a slant end onto its 45-degree line through (x, y).
void collapse_slant(probe_typ* e, int32_t x, int32_t y, bool horizontal) {
  if (e->pflags & probe_flags::SPP45Dir) {
    int32_t lo = std::min(e->ylo - e->xlo, e->yhi - e->xhi), hi = std::max(e->ylo - e->xlo, e->yhi - e->xhi);
    const int32_t k = std::clamp(y - x, lo, hi);
    if (horizontal)
      e->ylo = e->xlo + k, e->yhi = e->xhi + k, e->ypt = e->xpt + k;
    else
      e->xlo = e->ylo - k, e->xhi = e->yhi - k, e->xpt = e->ypt - k;
  } else {
    int32_t lo = std::min(e->xhi + e->ylo, e->xlo + e->yhi), hi = std::max(e->xhi + e->ylo, e->xlo + e->yhi);
    const int32_t k = std::clamp(x + y, lo, hi);
    if (horizontal) {
      const int32_t xlo = e->xlo, xhi = e->xhi;
      e->ylo = k - xhi, e->yhi = k - xlo, e->ypt = k - e->xpt;
    } else {
      const int32_t ylo = e->ylo, yhi = e->yhi;
      e->xlo = k - yhi, e->xhi = k - ylo, e->xpt = k - e->ypt;
    }
  }
}

// Stand-in until fanout computes the via area of a terminal shape for a
// padstack (IC mode): a via may stand wherever its padstack's extent stays
// on the shape.
bool via_area_on_shape(const padstack_typ* pad, const shape_typ* s, box_typ* area) {
  if (!pad) return false;
  int32_t w = pad->xhi - pad->xlo, h = pad->yhi - pad->ylo;
  if (w <= 0 && h <= 0)
    for (const shape_typ* t = pad->shapes; t; t = t->next) w = std::max(w, t->xhi - t->xlo), h = std::max(h, t->yhi - t->ylo);
  area->set(s->xlo + w / 2, s->ylo + h / 2, s->xhi - w / 2, s->yhi - h / 2);
  return area->xlo <= area->xhi && area->ylo <= area->yhi;
}

// Cuts one axis of the via probe to the area; disjoint, the probe collapses
// to its own side nearest the area.
void clip_axis(int32_t& lo, int32_t& hi, int32_t alo, int32_t ahi) {
  if (hi < alo) {
    lo = hi;
  } else if (lo > ahi) {
    hi = lo;
  } else {
    lo = std::max(lo, alo);
    hi = std::min(hi, ahi);
  }
}

// IC mode: a via at a terminal stands where its padstack fits on the
// terminal's shape.
void clip_via_to_terminal(shape_typ* s, probe_typ* v) {
  if (s->shapeKind() != RECTANGLE && s->shapeKind() != PATH) return;
  if (v->xlo == v->xhi && v->ylo == v->yhi) return;
  box_typ area;
  if (!via_area_on_shape(pad_of(v), s, &area)) return;
  clip_axis(v->xlo, v->xhi, area.xlo, area.xhi);
  clip_axis(v->ylo, v->yhi, area.ylo, area.yhi);
  rtrprb_refresh_base_point(v);
}

// The common fitting of an end probe E to the terminal shape S; target says
// whether it is the head (whose target point follows it).
void fit_end(shape_typ* s, probe_typ* e, bool target) {
  if (!is_term_shape(s)) return;
  term_typ* t = s->term();
  const int dir = e->dir();
  const int side = dir ? dir_reverse(dir) : 0;
  const bool limited = dir != 0 && rtrtk_pin_side_width(t, s, layer_of(e), side, nullptr) > 0;
  const bool centre = centre_rule(t, s);
  if (is_diagonal(dir)) return;
  if (dir == 0) {
    if (!is_ic_mode()) return;
    probe_typ* neighbour = target ? parent(e) : chain_child(e);
    if (is_via(neighbour) && neighbour->length > 0) return;
    clip_via_to_terminal(s, e);
    return;
  }
  const bool horizontal = is_horizontal(dir);
  if (centre && !limited) {
    rtrtk_limit_exit_to_pad(s, e, target ? 1 : 0);
    return;
  }
  // The target box put the end on the copper of a pad that does not fill
  // its box; the terminal's point may lie beside it.
  if (e->kind() != SLNT && !pad_fills_box(s)) return;
  const bool middle = centre || limited;
  // The cross axis of the end probe (y for an E or W probe) takes the pad's
  // middle or the terminal's point; a slant also moves along its run axis.
  const int32_t mid_x = (s->xlo + s->xhi) / 2, mid_y = (s->ylo + s->yhi) / 2;
  const int32_t cross = horizontal ? (middle ? mid_y : t->y) : (middle ? mid_x : t->x);
  if (e->kind() != SLNT) {
    int32_t& lo = horizontal ? e->ylo : e->xlo;
    int32_t& hi = horizontal ? e->yhi : e->xhi;
    if (cross < lo || cross > hi) return;
    lo = hi = cross;
    (horizontal ? e->ypt : e->xpt) = cross;
    if (target) (horizontal ? maze.target_y : maze.target_x) = cross;
    return;
  }
  const int32_t along = horizontal ? (limited ? mid_x : t->x) : (limited ? mid_y : t->y);
  const int32_t x = horizontal ? along : cross, y = horizontal ? cross : along;
  collapse_slant(e, x, y, horizontal);
  if (target) maze.target_x = x, maze.target_y = y;
}

}  // namespace

void rtrtk_fit_target_end(shape_typ* target_shape, probe_typ* head) {
  if (!target_shape || !head) return;
  if (is_via(head)) rtrtk_fit_via_layers(target_shape, head, kTargetSideCode);
  fit_end(target_shape, head, true);
}

void rtrtk_fit_source_end(probe_typ* tail) {
  if (!tail || !tail->psource || is_probe(tail->psource)) return;
  shape_typ* s = tail->psource;
  if (is_via(tail)) rtrtk_fit_via_layers(s, tail, kSourceSideCode);
  fit_end(s, tail, false);
}

void rtrtk_fit_via_layers(shape_typ* s, probe_typ* v, int side) {
  if (!trace_output_on) via_layer_counter = 50;
  auto say = [&](const char* text) {
    if (via_layer_counter < 50) {
      ++via_layer_counter;
      out_printf(text, side);
    }
  };
  int layer;
  if (side == kTargetSideCode) {
    shape_typ* n = v->psource;
    if (!n || !is_probe(n)) return;
    probe_typ* q = static_cast<probe_typ*>(n);
    if (q->dir() != 0) {
      layer = q->zlo;
    } else if (q->zlo <= v->zhi && v->zlo <= q->zhi) {
      say("## via probe overlap layer %d\n");
      return;
    } else {
      layer = q->zlo > v->zhi ? v->zhi : v->zlo;
    }
  } else {
    if (s->zlo <= v->zlo && v->zhi <= s->zhi) {
      say("## via embedded in shape %d\n");
      return;
    }
    layer = s->zhi < v->zhi ? v->zlo : v->zhi;
  }
  int lo = v->zlo, hi = v->zhi;
  const bool fit_high = (side == kTargetSideCode) ? layer == v->zlo : layer == v->zhi;
  if (fit_high) {
    if (s->zlo > hi) say("## zhi disconnect shape %d\n");
    if (s->zlo < hi) say("## zhi overlap shape %d\n");
    hi = s->zlo;
  } else if (layer == v->zlo || layer == v->zhi) {
    if (s->zhi < lo) say("## zlo disconnect shape %d\n");
    if (s->zhi > lo) say("## zlo overlap shape %d\n");
    lo = s->zhi;
  } else {
    return;
  }
  if (lo > hi) {
    say("## via probe collapsed %d\n");
    return;
  }
  v->zlo = static_cast<uint8_t>(lo), v->zhi = static_cast<uint8_t>(hi);
}

void rtrtk_limit_exit_to_pad(shape_typ* s, probe_typ* e, int towards_parent) {
  const bool vertical = is_vertical(e->dir());
  probe_typ* beyond = towards_parent ? parent(e) : chain_child(e);
  int turn = 0;
  for (; beyond; beyond = towards_parent ? parent(beyond) : chain_child(beyond)) {
    int d = beyond->dir();
    if (towards_parent) d = dir_reverse(d);
    const uint8_t bits = dir_compass_bits(d);
    if (vertical ? (bits & 12) : (bits & 3)) {
      turn = bits;
      break;
    }
  }
  if (!turn) return;
  const int32_t h = layer_route(layer_of(e)).wire_width / 2;
  if (vertical) {
    if (turn & 4) {
      const int32_t v = std::max(e->xlo, s->xhi - h);
      if (v < e->xhi) e->xhi = v;
    } else {
      const int32_t v = std::min(e->xhi, s->xlo + h);
      if (v > e->xlo) e->xlo = v;
    }
  } else {
    if (turn & 1) {
      const int32_t v = std::max(e->ylo, s->yhi - h);
      if (v < e->yhi) e->yhi = v;
    } else {
      const int32_t v = std::min(e->yhi, s->ylo + h);
      if (v > e->ylo) e->ylo = v;
    }
  }
}

int32_t rtrtk_pin_side_width(term_typ* t, shape_typ* s, int layer, int side, shape_typ* outline) {
  if (!t || !s || side < 1 || side > 4) return 0;
  // Only a pin or SMD side on a layer that limits exits can count as
  // limited; any other side is not measured at all. That matters for the
  // pieces of a polygon pad from a padstack: they carry no outline (the
  // reader keeps the pieces only), so measuring them would find none.
  if (!t->isPinOrSmd() || !(exits_limited(layer, true) || exits_limited(layer, false))) return 0;
  int32_t length = (side <= 2) ? s->xhi - s->xlo : s->yhi - s->ylo;
  if (s->isPolygonPart()) {
    shape_typ* edge = rtrtk_outline_edge_on_side(s, side, outline ? outline : rtrtk_polygon_outline(s));
    if (!edge) return -1;
    length = (side <= 2) ? edge->xmax() - edge->xmin() : edge->ymax() - edge->ymin();
  }
  const int32_t width = layer_route(layer).wire_width;
  const bool narrow = length < width;
  if (!exits_limited(layer, narrow)) return 0;
  return length;
}

shape_typ* rtrtk_polygon_outline(shape_typ* piece) {
  if (!piece || !piece->polygonShape()) {
    report_unexpected_condition(kUnit, __LINE__, "!pshape->polygonShape()");
    return nullptr;
  }
  for (shape_typ* s = piece; s; s = s->next) {
    if (s->shapeKind() == PATH) return s;
    if (s != piece && s->polygonStart()) {
      report_unexpected_condition(kUnit, __LINE__, "pshape->polygonStart()");
      return nullptr;
    }
  }
  report_unexpected_condition(kUnit, __LINE__, "true");
  return nullptr;
}

shape_typ* rtrtk_outline_edge_on_side(shape_typ* piece, int side, shape_typ* outline) {
  if (!outline) {
    report_unexpected_condition(kUnit, __LINE__, "!outline");
    return nullptr;
  }
  if (outline->shapeKind() != PATH) {
    report_unexpected_condition(kUnit, __LINE__, "outline->shapeKind() != PATH");
    return nullptr;
  }
  if (piece->shapeKind() != RECTANGLE) return nullptr;
  const int side_class = side <= 2 ? 2 : 1;  // an N or S side runs horizontally
  for (shape_typ* e = outline; e && e->shapeKind() == PATH; e = e->next) {
    if (dir_class(e->dir()) == dir_class(side_class == 2 ? 3 : 1)) {
      // Same class as the side: the candidate edge lies along it.
    } else {
      continue;
    }
    const bool x_overlap = e->xmin() <= piece->xhi && piece->xlo <= e->xmax();
    const bool y_overlap = e->ymin() <= piece->yhi && piece->ylo <= e->ymax();
    switch (side) {
      case 1: if (e->ypt == piece->yhi && e->ysize == piece->yhi && x_overlap) return e; break;
      case 2: if (e->ypt == piece->ylo && e->ysize == piece->ylo && x_overlap) return e; break;
      case 3: if (e->xpt == piece->xhi && e->xsize == piece->xhi && y_overlap) return e; break;
      case 4: if (e->xpt == piece->xlo && e->xsize == piece->xlo && y_overlap) return e; break;
    }
  }
  return nullptr;
}
