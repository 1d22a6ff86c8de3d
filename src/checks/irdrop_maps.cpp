/*
 * Spreads the stored pin drops over a grid on the board's box, as voltage drop or as current
 * density, and paints the cells in ramp colours. Nothing is solved here, so the nets must have
 * been analysed before, or the map stays empty. Each map starts from a zeroed grid, raises the
 * cells that visible wires and terminals touch, then fixes the full scale, keeps a copy and draws
 * it. A cell holds the largest value laid into it. Once any net is selected, only selected nets
 * are taken.
 */
#include "checks/irdrop_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/electrical_units.h"
#include "checks/irdrop_analysis.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/constraint_methods.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/units.h"
#include "selection/selection.h"

namespace {

// Holds the last finished map for later readers; each new map overwrites it.
irdrop_map_grid& kept_map() {
  static auto* map = new irdrop_map_grid;
  return *map;
}

// Division rounded up, with at least one cell: 0 to 100 in cells of 30 gives 129 / 30 = 4. An
// empty box still gets one.
int64_t cells_across(int64_t low, int64_t high, int64_t a) { return std::max<int64_t>(1, (high + a - low - 1) / a); }

int64_t cell_count(const design_box& b, int64_t a) {
  return cells_across(b.xlo, b.xhi, a) * cells_across(b.ylo, b.yhi, a);
}

// The smallest cell side that cuts the box into at most kMaxMapCells cells.
int64_t smallest_cell_within_limit(const design_box& b) {
  // Bisection works because a larger side never gives more cells, and the box's longer side as the
  // cell leaves just one. For a 10 by 10 box and a limit of 4 it tries 5 (4 cells), 3 (16) and 4
  // (9), and ends at 5.
  int64_t low = 1, high = std::max<int64_t>({1, static_cast<int64_t>(b.xhi) - b.xlo, static_cast<int64_t>(b.yhi) - b.ylo});
  while (low < high) {
    const int64_t a = low + (high - low) / 2;
    if (cell_count(b, a) <= kMaxMapCells) high = a;
    else low = a + 1;
  }
  return low;
}

irdrop_map_grid empty_grid(int32_t cell) {
  irdrop_map_grid g;
  const design_box b = pcb_boundary_box();
  // A cell size of zero or less selects the default, a tenth of pseudo_inch but at least 1, so
  // later divisions by it hold.
  g.cell = cell > 0 ? cell : std::max<int32_t>(1, pseudo_inch / 10);
  // A map is a picture of the board: a typed cell so small that the grid
  // would outgrow what a picture needs (and the memory) gets the smallest
  // cell that keeps the grid within the limit.
  if (cell_count(b, g.cell) > kMaxMapCells) {
    const auto enlarged = static_cast<int32_t>(smallest_cell_within_limit(b));
    char typed[40], used[40];
    format_user_length(g.cell, typed);
    format_user_length(enlarged, used);
    emit_message("irdropCellEnlarged", typed, format_int(static_cast<int>(kMaxMapCells)), used);
    g.cell = enlarged;
  }
  g.xlo = b.xlo, g.ylo = b.ylo;
  g.columns = static_cast<int>(cells_across(b.xlo, b.xhi, g.cell));
  g.rows = static_cast<int>(cells_across(b.ylo, b.yhi, g.cell));
  // Stored column after column, so the index is column * rows + row. Zero means that nothing was
  // laid there.
  g.values.assign(static_cast<size_t>(g.columns) * g.rows, 0.0);
  return g;
}

// Points off the board go to the edge cells, which keeps the index valid. From 1000 with cells of
// 250, 1600 falls in column 2 and 900 in column 0.
int column_of(const irdrop_map_grid& g, int64_t x) {
  return static_cast<int>(std::clamp<int64_t>((x - g.xlo) / g.cell, 0, g.columns - 1));
}
int row_of(const irdrop_map_grid& g, int64_t y) {
  return static_cast<int>(std::clamp<int64_t>((y - g.ylo) / g.cell, 0, g.rows - 1));
}

// Taking the larger value rather than a sum lets the worst net show where several overlap, and
// makes the order of laying irrelevant.
void raise(irdrop_map_grid& g, int column, int row, double v) {
  double& cell = g.values[static_cast<size_t>(column) * g.rows + row];
  cell = std::max(cell, v);
}

// Every cell that the box touches keeps the value when it is greater.
void raise_box(irdrop_map_grid& g, int64_t xlo, int64_t ylo, int64_t xhi, int64_t yhi, double v) {
  for (int j = column_of(g, xlo); j <= column_of(g, xhi); ++j)
    for (int k = row_of(g, ylo); k <= row_of(g, yhi); ++k) raise(g, j, k, v);
}

bool counts(const net_typ* n, bool only_selected) { return !only_selected || (n->flags & net_flags::kSelected); }

bool visible_layer(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l && l->visible;
}

// The first shape decides for the whole wire, with the wire's own layer used when the shape has
// none.
bool visible_wire(const wire_typ* w) {
  return w->state() != WIRE_DELETED && w->shape && visible_layer(w->shape->zlo ? w->shape->zlo : w->layer);
}

// An end without a terminal counts as no drop, so a wire falls towards 0 at its open end.
double end_drop(const term_typ* t) { return t ? irdrop_pin_drop(t) : 0.0; }

struct shape_box {
  int64_t xlo, ylo, xhi, yhi;
};
// The shape's two ends may come in either order; half the width is added on all sides.
shape_box box_of(const shape_typ* s) {
  const int64_t half = s->diameter / 2;
  return {std::min(s->xpt, s->xsize) - half, std::min(s->ypt, s->ysize) - half, std::max(s->xpt, s->xsize) + half,
          std::max(s->ypt, s->ysize) + half};
}

// Computed in doubles, as the squares of board coordinates would overflow 32 bits.
int64_t shape_length(const shape_typ* s) {
  const double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
  return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

// The drop along a wire, linear in the distance from its start, laid into
// the cells its straight runs cross.
void lay_wire_drops(irdrop_map_grid& g, const wire_typ* w) {
  const double start = end_drop(w->termFrom()), end = end_drop(w->termTo());
  if (start <= 0 && end <= 0) return;
  int64_t length = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) length += shape_length(s);
  // From 0.010 to 0.030 over 2000 units the slope is 0.00001, so 500 units along the drop is
  // 0.015. A wire of no length takes the value at its start.
  const double slope = length > 0 ? (end - start) / static_cast<double>(length) : 0.0;
  int64_t passed = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) {
    const shape_box b = box_of(s);
    const int64_t run = shape_length(s);
    // A diagonal run is not drawn, but its length still counts below, so the runs after it keep
    // their right distance.
    const bool vertical = s->xpt == s->xsize, horizontal = s->ypt == s->ysize;
    if (vertical || horizontal) {
      const int direction = vertical ? (s->ysize >= s->ypt ? 1 : -1) : (s->xsize >= s->xpt ? 1 : -1);
      // Steps of one cell side keep samples in neighbouring cells: a run of 600 with cells of 250
      // is sampled at 0, 250 and 500. Each sample fills the cells across the wire's width.
      for (int64_t step = 0; step <= run; step += g.cell) {
        const double drop = static_cast<double>(passed + step) * slope + start;
        if (vertical) {
          const int row = row_of(g, s->ypt + direction * step);
          for (int j = column_of(g, b.xlo); j <= column_of(g, b.xhi); ++j) raise(g, j, row, drop);
        } else {
          const int column = column_of(g, s->xpt + direction * step);
          for (int k = row_of(g, b.ylo); k <= row_of(g, b.yhi); ++k) raise(g, column, k, drop);
        }
      }
    }
    passed += run;
  }
}

void lay_terminal_drops(irdrop_map_grid& g, const term_typ* t) {
  const double drop = irdrop_pin_drop(t);
  if (drop <= 0) return;
  bool any_visible = false;
  // One visible layer is enough to show the terminal, in the single cell that holds its point.
  for (int l = t->zlo; l <= t->zhi; ++l) any_visible = any_visible || visible_layer(l);
  if (!any_visible) return;
  raise_box(g, t->x, t->y, t->x, t->y, drop);
}

// The map over the view: every cell with a value filled in the colour of
// its fraction on the colour ramp, in the "irdrop_fill" style, and the
// ramp's legend.  It stays until the view is painted again.
void draw_map(const irdrop_map_grid& g) {
  // A negative control value falls back to style 0.
  const int style = std::max(0, get_ctrl_value("irdrop_fill"));
  for (int c = 0; c < g.columns; ++c)
    for (int r = 0; r < g.rows; ++r) {
      const double f = g.fraction(c, r);
      // Cells without a value are left unpainted, so the board stays visible there.
      if (f <= 0) continue;
      const int32_t x = g.xlo + c * g.cell, y = g.ylo + r * g.cell;
      fill_ramp_box(x, y, x + g.cell, y + g.cell, f, style);
    }
  char* low = message_text_or_mnemonic("densityMinName");
  char* high = message_text_or_mnemonic("densityMaxName");
  draw_ramp_legend(low, high);
  free_string(low);
  free_string(high);
}

void finish(irdrop_map_grid& g, double full_scale) {
  // A scale of zero or less means automatic, with the map's largest value at the top of the ramp.
  // On an empty map it stays 0.
  g.full_scale = full_scale;
  if (g.full_scale <= 0)
    for (double v : g.values) g.full_scale = std::max(g.full_scale, v);
  kept_map() = g;
  draw_map(g);
}

}  // namespace

double irdrop_map_grid::fraction(int column, int row) const {
  // Avoids dividing by zero on an empty map. Above full scale the result stops at 1: with 0.05 as
  // full scale, 0.02 gives 0.4 and 0.08 gives 1.
  if (full_scale <= 0) return 0.0;
  return std::min(1.0, at(column, row) / full_scale);
}

irdrop_map_grid irdrop_map(int32_t cell, double full_scale) {
  irdrop_map_grid g = empty_grid(cell);
  const bool only_selected = any_net_selected();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!counts(n, only_selected)) continue;
    for (const term_typ* t = n->first_term; t; t = t->pterm) lay_terminal_drops(g, t);
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (visible_wire(w)) lay_wire_drops(g, w);
  }
  finish(g, full_scale);
  return g;
}

// Current is the difference of the end drops over the wire's resistance, then divided by its
// width: 0.020 across 0.5 ohm and 8 units gives 0.005.
irdrop_map_grid current_density_map(int32_t cell, double full_scale) {
  irdrop_map_grid g = empty_grid(cell);
  const bool only_selected = any_net_selected();
  const double ohms_per_count = unit_scale_factor(3);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!counts(n, only_selected)) continue;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!visible_wire(w)) continue;
      const double start = end_drop(w->termFrom()), end = end_drop(w->termTo());
      if (start <= 0 && end <= 0) continue;
      const double ohms = wire_resistance_path(w, w->shape) * ohms_per_count;
      const double width = w->shape->diameter;
      // No least resistance is applied here, so zero has to be caught before the division.
      if (ohms <= 0 || width <= 0) continue;
      const double density = std::fabs(start - end) / ohms / width;
      // The single value is laid over each shape's whole box, diagonals included, unlike the drop
      // map.
      for (const shape_typ* s = w->shape; s; s = s->next) {
        const shape_box b = box_of(s);
        raise_box(g, b.xlo, b.ylo, b.xhi, b.yhi, density);
      }
    }
  }
  finish(g, full_scale);
  return g;
}

// The reference follows the kept map, so its contents change with the next one; copy it to compare
// two maps.
const irdrop_map_grid& last_irdrop_map() { return kept_map(); }
