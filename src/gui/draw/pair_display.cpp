/*
 * Draws what the pair measure tool and the pair checks know about coupled wires. The measure
 * display works on the one wire held in the measure state, draws its tolerance outlines, then
 * refreshes the hug data before it shows stretches and matches. The connection display walks the
 * wires of every net and calls the same two drawing functions with marked_only set, so that only
 * what a check marked appears. Neither draws anything until a measure state exists.
 */
#include "gui/draw/pair_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_hugging.h"
#include "database/pair_measure.h"
#include "database/routing/pair_rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "ic/devplace/measure_update.h"

namespace {

constexpr int kArcEntry = 3;

bool pair_layer_shown(int layer) {
  const layer_typ* rec = layer_record(layer);
  return rec && rec->visible != 0;
}

// A path point exactly at the origin reads as the end of the path.
bool is_end(const measure_point& p) { return p.x == 0 && p.y == 0; }

// A wire the displays can measure: joined at both ends, on a shown layer,
// with a partner it hugs.
const wire_typ* hugged_partner(const wire_typ* w) {
  // Only this wire's layer is tested for being shown, not the partner's.
  if (!w || !w->termFrom() || !w->termTo() || !pair_layer_shown(w->layer)) return nullptr;
  return find_hug_pair_wire(w);
}

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { draw_world_styled_line(x1, y1, x2, y2, 0); }

// Clamped before the cast, because converting a double outside the int32 range is undefined.
// Fractions go towards zero: -14.14 becomes -14.
int32_t trunc32(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

}  // namespace

void draw_measure_path(const measure_point* p) {
  if (!p) return;
  for (int i = 0; i + 1 < kMeasurePoints && !is_end(p[i + 1]);) {
    if (p[i].code == kArcEntry) {
      // An arc takes three entries, so one cut off by the end of the array is dropped.
      if (i + 2 >= kMeasurePoints) break;
      int px, py, qx, qy;
      world_to_pixel(p[i].x, p[i].y, &px, &py);
      // The pixel radius is the vertical distance on screen between the centre and a point one
      // radius above it; the absolute value makes the direction of the pixel axis irrelevant.
      world_to_pixel(p[i].x, p[i].y + p[i + 1].x, &qx, &qy);
      draw_world_pixel_arc(p[i].x, p[i].y, std::abs(py - qy), p[i + 2].x, p[i + 2].y);
      i += 3;
      continue;
    }
    // An arc's entry holds its centre, which is not on the path, so no line leads to it. For A, B,
    // arc, radius, angles, D the loop draws A to B, then the arc, and goes on from D.
    if (p[i + 1].code != kArcEntry) draw_world_styled_line(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, 1);
    ++i;
  }
}

void draw_pair_segments(const wire_typ* w, bool marked_only) {
  if (!w || !pair_layer_shown(w->layer)) return;
  if (marked_only && !w->uncoupled_mark) return;
  const stretch_list* list = wire_stretch_list(w);
  // Points come as start and end of separate pieces: four points give two lines with a gap
  // between. A list of odd length is refused whole.
  if (!list || list->points.empty() || list->points.size() % 2) return;
  for (size_t i = 0; i + 1 < list->points.size(); i += 2)
    line(list->points[i].x, list->points[i].y, list->points[i + 1].x, list->points[i + 1].y);
}

void draw_hug_region(const wire_typ* w, bool marked_only) {
  const wire_typ* partner = hugged_partner(w);
  if (!partner) return;
  if (marked_only && !w->phase_mark && !partner->phase_mark) return;
  // The wire's matches, or its partner's (a pair shares one record).
  const coupling_record* rec = existing_coupling_record(w);
  if (!rec || !w->shape || !partner->shape) return;
  // Rule 3 is queried only when both wires' shapes have the field set; one alone keeps rule 0.
  const bool necked = w->shape->twoBitField() != 0 && partner->shape->twoBitField() != 0;
  const int32_t spacing = dp_wire_query(w, w->layer, necked ? 3 : 0, -1);
  // An unset spacing draws the matched points' own box.
  const int32_t h = std::max<int32_t>(0, trunc32(0.5 * spacing));
  const auto& m = rec->matches;
  // Every complete pair of records: the first on the wire, the second on
  // its partner.
  for (size_t i = 0; i + 1 < m.size(); i += 2) {
    // The first record's code decides for the pair; the second supplies only its position.
    const int code = m[i].code;
    if (marked_only && code != MATCH_PHASE_VIOLATION) continue;
    const int32_t x1 = m[i].x, y1 = m[i].y, x2 = m[i + 1].x, y2 = m[i + 1].y;
    const int32_t minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    int32_t cx[4], cy[4];
    if (x1 == x2 || y1 == y2) {
      const int32_t xs[4] = {minx - h, maxx + h, maxx + h, minx - h}, ys[4] = {maxy + h, maxy + h, miny - h, miny - h};
      std::copy(xs, xs + 4, cx), std::copy(ys, ys + 4, cy);
    } else {
      // For points on a 45 degree diagonal, an offset of h times the root of two along the axes
      // puts the box sides h away from the line between them. With h 10 and points (0, 100) and
      // (100, 0) the corners are (-14, 100), (0, 114), (114, 0) and (100, -14).
      const double l = 1.414 * h;
      // Widened to 64 bits before subtracting, since differences and their product can exceed 32
      // bits.
      const bool falling = (static_cast<int64_t>(x2) - x1) * (static_cast<int64_t>(y2) - y1) < 0;
      const double xs_f[4] = {minx - l, static_cast<double>(minx), maxx + l, static_cast<double>(maxx)};
      const double ys_f[4] = {static_cast<double>(maxy), maxy + l, static_cast<double>(miny), miny - l};
      const double xs_r[4] = {static_cast<double>(maxx), maxx + l, static_cast<double>(minx), minx - l};
      const double ys_r[4] = {maxy + l, static_cast<double>(maxy), miny - l, static_cast<double>(miny)};
      for (int k = 0; k < 4; ++k)
        cx[k] = trunc32(falling ? xs_f[k] : xs_r[k]), cy[k] = trunc32(falling ? ys_f[k] : ys_r[k]);
    }
    for (int k = 0; k < 4; ++k) line(cx[k], cy[k], cx[(k + 1) % 4], cy[(k + 1) % 4]);
    if (code == MATCH_PHASE_VIOLATION) {
      line(cx[0], cy[0], cx[2], cy[2]);
      line(cx[1], cy[1], cx[3], cy[3]);
    } else if (!marked_only && (code == MATCH_PHASE_OK || code == MATCH_COUPLED)) {
      line(x1, y1, x2, y2);
    }
  }
}

void draw_measure_display() {
  measure_state* st = measure_state::existing();
  if (!st || !st->showing || !st->wire || !st->wire->net() || !st->wire->guide) return;
  wire_typ* w = st->wire;
  const wire_typ* partner = hugged_partner(w);
  if (!partner) return;
  // The outlines run round the partner when a routing tool picked the wire.
  const wire_typ* reference = st->partner_reference == 1 ? partner : w;
  int32_t upper = 0, lower = 0;
  measure_coupling_window(reference, &upper, &lower);
  if (st->options[DRAW_TOL_PLUS]) draw_measure_path(measure_zone_outline(reference, upper));
  // When both limits are equal and the plus outline is already drawn, the minus outline would only
  // repeat it.
  if (st->options[DRAW_TOL_MINUS] && (lower != upper || !st->options[DRAW_TOL_PLUS]))
    draw_measure_path(measure_zone_outline(reference, lower));
  if (!st->options[DRAW_UNCOUPLED_SEGS] && !st->options[DRAW_COUPLED_POINT]) return;
  // Must come before the two calls below, which read the stored stretches and matches. The
  // outlines above do not use them, so the tool skips this work when only they are asked for.
  refresh_hug_data(*st);
  if (st->options[DRAW_UNCOUPLED_SEGS]) draw_pair_segments(w, false);
  if (st->options[DRAW_COUPLED_POINT]) draw_hug_region(w, false);
}

void draw_pair_connections() {
  if (!measure_state::existing()) return;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!w->termFrom() || !w->termTo() || !dp_conn_paired(w) || !find_hug_pair_wire(w)) continue;
      draw_pair_segments(w, true);
      draw_hug_region(w, true);
    }
}
