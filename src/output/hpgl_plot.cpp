/*
 * Turns the design into HP-GL text, one plot per call. The view's window, or the design bounds
 * without one, sets the scale divisor and the IP/SC frame, which must be written before any
 * coordinate. Terminals are drawn next, then the wires layer by layer, through one shared routine
 * that picks pen, fill and line type and writes the outlines. What the plotter was last told is
 * kept in a state common to all plots, so repeated pen and fill selections are left out.
 */
#include "output/hpgl_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

constexpr int64_t kPlotterLimit = 100000;
// A letter-size sheet in plotter units (40 to the millimetre), landscape.
constexpr double kSheetX = 10300, kSheetY = 7650;

struct plot_state {
  int pen = 0, previous_pen = 0;
  int fill_type = 0, fill_spacing = 0, fill_angle = 0;
  int line_type = 0, previous_line_type = 0;
  int shape_line_type = 0;
  // Applied to coordinates, radii and hatch spacings alike. write_hpgl_plot only raises it, so a
  // later, smaller plot keeps a large one's divisor.
  int64_t divisor = 1;
  double down = 0, up = 0;
};
plot_state& the_plot_state() {
  static plot_state s;
  return s;
}

// One plot under way.
struct plot {
  FILE* f = nullptr;
  bool failed = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  // m is one percent of the window width, the yardstick for margins, thin paths and circle
  // smoothness; it is 0 for windows narrower than 100 units.
  int32_t width = 0, m = 0;

  void put(const char* format, ...) KV_PRINTF(2, 3) {
    va_list args;
    va_start(args, format);
    if (std::vfprintf(f, format, args) < 0) failed = true;
    va_end(args);
  }
  // Truncates toward zero. The SC frame uses the same division, so scaled coordinates still land
  // in the right place.
  long sc(int64_t v) const { return static_cast<long>(v / the_plot_state().divisor); }

  void select_pen(int p) {
    if (p > 8 || p < 1) p = 1;
    if (p == the_plot_state().pen) return;
    the_plot_state().previous_pen = the_plot_state().pen;
    the_plot_state().pen = p;
    put("SP%d;", p);
  }
  // Type 0 means no fill: the shape writers then leave out their fill instruction. Spacing and
  // angle are written only for types other than 0 and 1.
  void fill(int type, int spacing, int angle) {
    plot_state& s = the_plot_state();
    if (type == s.fill_type && spacing == s.fill_spacing && angle == s.fill_angle) return;
    s.fill_type = type, s.fill_spacing = spacing, s.fill_angle = angle;
    if (type <= 0) put("FT");
    else put("FT%d", type);
    if (type != 0 && type != 1) {
      put(",%ld", sc(spacing));
      if (angle != 0) put(",%d", angle);
      put(";\n");
    } else {
      put(";");
    }
  }
  void wire_line_type(int t) {
    if (t == the_plot_state().line_type) return;
    the_plot_state().previous_line_type = the_plot_state().line_type;
    the_plot_state().line_type = t;
    if (t) put("LT%d;", t);
    else put("LT;");
  }
  void shape_line_type(int t) {
    if (t == the_plot_state().shape_line_type) return;
    the_plot_state().shape_line_type = t;
    if (t) put("LT%d;", t);
    else put("LT;");
  }
  void restore_line_type() {
    if (the_plot_state().line_type) put("LT%d;", the_plot_state().line_type);
  }

  void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    put("PA%ld,%ld;PD%ld,%ld;PU;\n", sc(x1), sc(y1), sc(x2), sc(y2));
  }
  void circle(int32_t x, int32_t y, int32_t r) {
    const int32_t step = m > 0 ? r / (2 * m) : 0;
    // Chord angle in degrees: larger circles get finer chords. With m 100 a radius of 1000 gives
    // step 5 and 38 degrees; from step 11 on it stays at 15.
    const int angle = std::max<int64_t>(15, 58 - 4 * static_cast<int64_t>(step));
    put("PA%ld,%ld;", sc(x), sc(y));
    if (the_plot_state().fill_type) put("WG%ld,0,360,%d;", sc(r), angle);
    if (the_plot_state().line_type) put("LT;");
    put("EW%ld,0,360,%d;", sc(r), angle);
    put("\n");
    restore_line_type();
  }
  void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    put("PA%ld,%ld;", sc(x1), sc(y1));
    if (the_plot_state().fill_type) put("RA%ld,%ld;", sc(x2), sc(y2));
    if (the_plot_state().line_type) put("LT;");
    put("EA%ld,%ld;", sc(x2), sc(y2));
    put("\n");
    restore_line_type();
  }
  // Writes the straight body of a path as a four-cornered polygon whose long sides lie r away from
  // the centre line; the round ends are circles added by the caller.
  void path_body(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r) {
    int32_t dx, dy;
    if (y1 == y2) {
      dx = 0, dy = r;
    } else if (x1 == x2) {
      dx = r, dy = 0;
    } else {
      // The slope alone is enough, as swapping the ends only swaps the two sides. At 45 degrees
      // with r 100 both offsets are 70, so a path from 0,0 to 1000,1000 starts at corner 70,-70.
      const double t = std::atan(static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1));
      dx = static_cast<int32_t>(r * std::sin(t)), dy = static_cast<int32_t>(r * std::cos(t));
    }
    put("PA%ld,%ld;", sc(x1 + dx), sc(y1 - dy));
    put("PM0;PD%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld;PM1;\n", sc(x2 + dx), sc(y2 - dy), sc(x2 - dx), sc(y2 + dy),
        sc(x1 - dx), sc(y1 + dy), sc(x1 + dx), sc(y1 - dy));
    put("PM2;");
    if (the_plot_state().fill_type) put("FP");
    if (the_plot_state().line_type) put("LT;");
    put("EP;\n");
    restore_line_type();
  }

  int pen_of_layer(int layer) const { return (layer % 8) + 1; }

  // owner: 0 wire, else the terminal whose shape it is.
  void shape(const shape_typ* s, const term_typ* owner) {
    if (s->zlo == 0 && s->zhi == 0) return;
    // Mean of the box's width and height: 100 by 300 gives 200.
    const int32_t e = ((s->xhi - s->xlo) + (s->yhi - s->ylo)) / 2;
    const int high = s->zhi;
    if (!owner) {
      select_pen(pen_of_layer(high));
      wire_line_type(0);
      // A negative spacing means the wire is too small against the window to hatch and stays an
      // outline; a spacing that comes out as 0 becomes solid fill.
      const int32_t h = hpgl_hatch_spacing(s->diameter > 0 ? s->diameter : e, width, m);
      if (h < 0) fill(0, 0, 0);
      else if (h == 0) fill(1, 0, s->dir() == DIR_N || s->dir() == DIR_S ? 0 : 90);
      else fill(4, 2 * h, 45);
    } else if (owner->isPinOrSmd()) {
      select_pen(s->zlo == s->zhi ? pen_of_layer(s->zlo) : 1);
      wire_line_type(0);
      const int32_t h = hpgl_hatch_spacing(e, width, m);
      if (h < 0) fill(0, 0, 0);
      else fill(4, h, 0);
    } else if (owner->isVia()) {
      select_pen(8);
      wire_line_type(0);
      const int32_t h = hpgl_hatch_spacing(e, width, m);
      if (h < 0) fill(1, 0, 0);
      else fill(4, h, 0);
    } else {
      select_pen(pen_of_layer(high));
      wire_line_type(0);
      fill(0, 0, 0);
    }
    switch (s->shapeKind()) {
      case CIRCLE:
        shape_line_type(60);
        circle(s->xpt, s->ypt, s->diameter / 2);
        break;
      case RECTANGLE:
        shape_line_type(0);
        rect(s->xlo, s->ylo, s->xhi, s->yhi);
        break;
      case PATH: {
        // For a path, xpt, ypt and xsize, ysize are its two ends. Paths of no length, and those
        // with an arc direction or none, are not drawn.
        if (s->xpt == s->xsize && s->ypt == s->ysize) break;
        if (s->dir() == DIR_NONE || is_arc_dir(s->dir())) break;
        shape_line_type(0);
        const layer_typ* l = s->zlo >= 1 && s->zlo <= design_layer_count ? layer_record(s->zlo) : nullptr;
        const int32_t ox = l ? l->offset_x : 0, oy = l ? l->offset_y : 0;
        const int32_t x1 = s->xpt + ox, y1 = s->ypt + oy, x2 = s->xsize + ox, y2 = s->ysize + oy;
        const int32_t r = s->diameter / 2;
        // Thin paths become a single pen stroke. With m 100 the limit is a radius of 25, so
        // diameter 49 is a line and 50 an outline with round ends.
        if (r < m / 4) {
          const bool typed = the_plot_state().line_type != 0;
          if (typed) put("LT;");
          line(x1, y1, x2, y2);
          restore_line_type();
        } else {
          circle(x1, y1, r);
          path_body(x1, y1, x2, y2, r);
          circle(x2, y2, r);
        }
        break;
      }
      default:
        break;
    }
  }
};

double manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return std::fabs(static_cast<double>(x2) - x1) + std::fabs(static_cast<double>(y2) - y1);
}

int wire_layer(const wire_typ* x) { return x->shape ? x->shape->zlo : 0; }

// Where the wire starts and ends: its terminals, or the ends of its
// copper where it has none.
struct wire_ends {
  int32_t x1, y1, x2, y2;
};
wire_ends ends_of(const wire_typ* x) {
  // Needs a wire with at least one shape; write_wiring drops the others before calling this.
  const shape_typ* last = x->shape;
  while (last->next) last = last->next;
  wire_ends e{x->shape->xpt, x->shape->ypt, last->xsize, last->ysize};
  if (x->from) e.x1 = x->from->x, e.y1 = x->from->y;
  if (x->to) e.x2 = x->to->x, e.y2 = x->to->y;
  return e;
}

// True when both terminals sit at one point and their layer ranges overlap: layers 1 to 2 and 2 to
// 4 do, 1 and 3 do not. A wire lacking a terminal never counts.
bool goes_nowhere(const wire_typ* x) {
  if (!x->from || !x->to) return false;
  return x->from->x == x->to->x && x->from->y == x->to->y && x->from->zlo <= x->to->zhi &&
         x->to->zlo <= x->from->zhi;
}

void write_terminals(plot& p) {
  out_printf("## Writing Terminal/Shape Information.\n");
  p.put("\nVS60;\n");
  auto terminal = [&](const term_typ* t) {
    for (const shape_typ* s = t->shape; s && !p.failed; s = s->next) p.shape(s, t);
  };
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) terminal(pin);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (!t->component()) terminal(t);
}

// Works greedily: takes the wire with the end nearest the search point, draws it, and goes on from
// its far end. From 0,0, with A from 100,0 to 500,0 and B from 300,0 to 50,20, B comes first at
// distance 70, taken from its second end; at 300,0 both ends of A are 200 away and the tie goes to
// its first. The rescan for each wire makes the time grow with the square of a layer's wires.
void write_wiring(plot& p) {
  out_printf("## Writing Wiring Information.\n");
  p.put("\nVS10;\n");
  int32_t pen_x = 0, pen_y = 0;
  // Without a view of its own the plot shows no unrouted connections: the
  // layer of connections (0) is left out.
  for (int layer = 1; layer <= design_layer_count && !p.failed; ++layer) {
    // A wire is filed under the layer of its first shape and drawn whole there, each shape with
    // the pen of its own layer.
    std::vector<const wire_typ*> pending;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const wire_typ* x = n->first_wire; x; x = x->next_in_net)
        if (x->state() != WIRE_DELETED && x->shape && wire_layer(x) == layer && !goes_nowhere(x))
          pending.push_back(x);
    if (pending.empty()) continue;
    out_printf("##   Layer %d, %d wires.\n", layer, static_cast<int>(pending.size()));
    int32_t sx = (p.xlo + p.xhi) / 2, sy = (p.ylo + p.yhi) / 2;
    const size_t count = pending.size();
    for (size_t k = 0; k < count && !p.failed; ++k) {
      // The wire whose nearer end lies closest to the search point; the
      // first found on ties.
      size_t best = 0;
      double best_d = -1;
      bool best_from = true;
      for (size_t i = 0; i < pending.size(); ++i) {
        const wire_ends e = ends_of(pending[i]);
        const double df = manhattan(sx, sy, e.x1, e.y1);
        const double dt = manhattan(sx, sy, e.x2, e.y2);
        const double d = std::min(df, dt);
        if (best_d < 0 || d < best_d) best = i, best_d = d, best_from = df <= dt;
      }
      const wire_typ* x = pending[best];
      const wire_ends e = ends_of(x);
      const int32_t start_x = best_from ? e.x1 : e.x2, start_y = best_from ? e.y1 : e.y2;
      const int32_t end_x = best_from ? e.x2 : e.x1, end_y = best_from ? e.y2 : e.y1;
      the_plot_state().up += to_user_units(static_cast<int32_t>(manhattan(pen_x, pen_y, start_x, start_y)));
      // A wire that starts at its to-terminal is drawn from there: its
      // shapes are taken in reverse order (the plot changes no wiring).
      std::vector<const shape_typ*> shapes;
      for (const shape_typ* s = x->shape; s; s = s->next) shapes.push_back(s);
      if (!best_from) std::reverse(shapes.begin(), shapes.end());
      for (const shape_typ* s : shapes) {
        p.shape(s, nullptr);
        the_plot_state().down += to_user_units(static_cast<int32_t>(manhattan(s->xpt, s->ypt, s->xsize, s->ysize)));
      }
      pen_x = sx = end_x, pen_y = sy = end_y;
      pending[best] = pending.back();
      pending.pop_back();
    }
  }
  const plot_state& s = the_plot_state();
  out_printf("## Wires: Ratio of pen travel down ");
  out_printf("to pen travel up = \n   %8.3f : %8.3f = %8.3f\n", s.down, s.up, s.up > 0 ? s.down / s.up : 0.0);
}

}  // namespace

// The ratio of window width to size picks the spacing: width 10000 and size 150 give ratio 66 and
// 150 / 3 = 50, while size 5000 gives ratio 2 and twice the margin. Tiny sizes can truncate to 0,
// which is not the same as -1.
int32_t hpgl_hatch_spacing(int32_t size, int32_t width, int32_t margin) {
  if (size <= 0 || width <= 0) return -1;
  const int32_t q = width / size;
  if (q >= 75) return -1;
  if (q >= 50) return size / 3;
  if (q >= 30) return size / 4;
  if (q >= 20) return size / 5;
  if (q >= 10) return size / 7;
  if (q >= 8) return size / 9;
  if (q < 4) return 2 * margin;
  return size / 15;
}

void reset_hpgl_state() { the_plot_state() = plot_state{}; }

// Every return after push_unit needs its pop_unit, or the caller's unit stays changed. A failed
// write or close also gives 1, and the partly written file is left in place.
int write_hpgl_plot(const char* name) {
  push_unit("MIL");
  std::string file = name && *name ? name : "design";
  if (file.size() > 31) file.resize(31);
  plot p;
  p.f = std::fopen(file.c_str(), "w");
  if (!p.f) {
    pop_unit();
    return 1;
  }
  // The whole design is the window of the first zoom level; a view's
  // window is taken when there is one.
  view_window(&p.xlo, &p.ylo, &p.xhi, &p.yhi);
  if (p.xlo == 0 && p.ylo == 0 && p.xhi == 0 && p.yhi == 0) {
    p.xlo = design_bounds.xlo, p.ylo = design_bounds.ylo, p.xhi = design_bounds.xhi, p.yhi = design_bounds.yhi;
  }
  // "IN;" puts the plotter back to its defaults, so each file selects its
  // pen, fill and line types afresh; the divisor and the travel totals
  // last for the run.
  {
    const plot_state kept = the_plot_state();
    the_plot_state() = plot_state{};
    the_plot_state().divisor = kept.divisor, the_plot_state().down = kept.down, the_plot_state().up = kept.up;
  }
  p.width = p.xhi - p.xlo;
  p.m = p.width / 100;
  const int64_t xmin = static_cast<int64_t>(p.xlo) - 7 * p.m, xmax = static_cast<int64_t>(p.xhi) + 7 * p.m;
  // The window edge farthest from zero decides: 250000 gives 250000 / 100000 + 1 = 3 and is
  // written as 83333. This must come before the first use of sc, or frame and shapes would differ
  // in scale.
  for (int64_t v : {xmin, xmax, static_cast<int64_t>(p.ylo), static_cast<int64_t>(p.yhi)})
    if (std::llabs(v) > kPlotterLimit) the_plot_state().divisor = std::max<int64_t>(the_plot_state().divisor, std::llabs(v) / kPlotterLimit + 1);
  // Scaling maps the window onto the scaling points P1 and P2, which start
  // at the corners of the sheet: set alone, the plot would be stretched to
  // the sheet's proportions.  P2 takes the window's proportions instead,
  // the window fitted into a letter-size sheet of plotter units.
  const double wide = static_cast<double>(std::max<long>(1, p.sc(xmax) - p.sc(xmin)));
  const double high = static_cast<double>(std::max<long>(1, p.sc(p.yhi) - p.sc(p.ylo)));
  // The tighter direction wins: a window of 11400 by 5000 gives 0.904 and 1.53, so P2 becomes
  // 10300,4518.
  const double fit = std::min(kSheetX / wide, kSheetY / high);
  p.put("IN;IP0,0,%ld,%ld;SC%ld,%ld,%ld,%ld;\n", std::max(1L, std::lround(wide * fit)), std::max(1L, std::lround(high * fit)),
        p.sc(xmin), p.sc(xmax), p.sc(p.ylo), p.sc(p.yhi));
  p.select_pen(0);
  p.select_pen(1);
  p.fill(0, 0, 0);
  p.wire_line_type(0);
  write_terminals(p);
  write_wiring(p);
  p.put("\nPU;SP0;\n");
  // Buffered text may fail only when it is flushed, so the result of the close counts too.
  const bool closed = std::fclose(p.f) == 0;
  pop_unit();
  return p.failed || !closed ? 1 : 0;
}
