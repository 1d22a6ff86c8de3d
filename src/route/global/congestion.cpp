/*
 * Measures how full the global routing cells are and paints the result as boxes, marks and labels
 * through the hooks in gcell_draw, which may be unset and are tested before use. The drawing
 * functions take the visible cell range, walk the visible layers and look cells up in gtile_grid.
 * A cell is as congested as the tightest of its interior and side capacities. The limits and the
 * name of the view that is on persist between calls, so a command stores its limits before it
 * selects the view, because selecting repaints.
 */
#include "route/global/congestion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "route/global/groute_model.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

congestion_limits_typ congestion_limits;
gcell_draw_table gcell_draw;

namespace {

// Name of the one analysis view that is on, or view_analysis_off. select_analysis_view is what
// changes it.
std::string analysis_view = "view_analysis_off";

// Without a polling hook drawing runs to its end.
bool interrupted() { return gcell_draw.poll_interrupted && gcell_draw.poll_interrupted(); }

void fill(int c, int r, int z, double ramp) {
  if (!gcell_draw.fill_box) return;
  int32_t xlo, ylo, xhi, yhi;
  gcell_box(c, r, &xlo, &ylo, &xhi, &yhi);
  gcell_draw.fill_box(xlo, ylo, xhi, yhi, z, ramp);
}

// The mark of a cell in which both interior usages are taken: a box a
// quarter tile in from each side.
void inset_mark(int c, int r, int z) {
  if (!gcell_draw.outline_box) return;
  int32_t xlo, ylo, xhi, yhi;
  gcell_box(c, r, &xlo, &ylo, &xhi, &yhi);
  const int32_t q = groute.tile_size / 4;
  gcell_draw.outline_box(xlo + q, ylo + q, xhi - q, yhi - q, z);
}

std::string caption(const char* key) {
  char* text = message_text_or_mnemonic(key);
  // A missing text falls back to the key itself, so a legend still gets a caption.
  std::string s = text ? text : key;
  free_string(text);
  return s;
}

bool visible(int z) { return layer_visible(layer_record(z)); }

}  // namespace

// -- cell measures -------------------------------------------------------------------------

int32_t gtile_side_cap(const gtile_typ* t, int side) {
  // Side numbers shared by the three side measures: 1 is high y, 2 low y, 3 high x, and 4 or
  // another value low x. The three switches must keep the same order, since gtile_side_free
  // combines their results.
  switch (side) {
    case 1: return t->band_hy;
    case 2: return t->band_ly;
    case 3: return t->band_hx;
    default: return t->band_lx;
  }
}

int32_t gtile_side_used(const gtile_typ* t, int side) {
  switch (side) {
    case 1: return t->use_hy;
    case 2: return t->use_ly;
    case 3: return t->use_hx;
    default: return t->use_lx;
  }
}

int32_t gtile_side_blocked(const gtile_typ* t, int side) {
  switch (side) {
    case 1: return t->via_blk_hy;
    case 2: return t->via_blk_ly;
    case 3: return t->via_blk_hx;
    default: return t->via_blk_lx;
  }
}

int32_t gtile_side_free(const gtile_typ* t, int side) {
  // Stand-in until the cells carry the mark that their usage already holds
  // the blockage (the region-rule measures of the cells): the blockage is
  // always taken off separately.
  return gtile_side_cap(t, side) - gtile_side_blocked(t, side) - gtile_side_used(t, side);
}

// Shifts the masked bits down to a small code. The direction view treats 0 as no preference and
// leaves such cells unpainted.
int gtile_preferred_direction(const gtile_typ* t) { return static_cast<int>((t->dir_word & gtile_dir::kPreferMask) >> 8); }

bool gcells_exist() { return gtile_grid.exists(); }

// Columns and rows count from 1: with the board at 0 and tiles of 100, column 3 spans 200 to 300.
// Neighbouring boxes share their border.
void gcell_box(int col, int row, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  const design_box p = pcb_boundary_box();
  const int32_t T = groute.tile_size;
  *xlo = p.xlo + T * (col - 1), *xhi = p.xlo + T * col;
  *ylo = p.ylo + T * (row - 1), *yhi = p.ylo + T * row;
}

gcell_range visible_gcell_range() {
  gcell_range g;
  g.col_hi = gtile_grid.cols, g.row_hi = gtile_grid.rows;
  int32_t xlo, ylo, xhi, yhi;
  view_window(&xlo, &ylo, &xhi, &yhi);
  // An empty view window or an unset tile size selects the whole grid, and the tile size test also
  // guards the divisions below.
  if (xhi <= xlo || yhi <= ylo || groute.tile_size <= 0) return g;
  const design_box p = pcb_boundary_box();
  const int64_t T = groute.tile_size;
  // Inverse of gcell_box, clamped to the grid: with the board at 0 and tiles of 100, a view from
  // 250 to 430 gives columns 3 to 5. A view far off the board ends with the low bound above the
  // high one, so the callers' loops do nothing.
  g.col_lo = static_cast<int>(std::max<int64_t>(1, (int64_t{xlo} - p.xlo) / T + 1));
  g.col_hi = static_cast<int>(std::min<int64_t>(gtile_grid.cols, (int64_t{xhi} - p.xlo) / T + 1));
  g.row_lo = static_cast<int>(std::max<int64_t>(1, (int64_t{ylo} - p.ylo) / T + 1));
  g.row_hi = static_cast<int>(std::min<int64_t>(gtile_grid.rows, (int64_t{yhi} - p.ylo) / T + 1));
  return g;
}

double gcell_congestion_level(const gtile_typ* t) {
  // With trace output on, measuring also draws: a cell using at least one track unit in both
  // directions gets the inset mark.
  if (trace_output_on && t->layer >= 1 && t->layer <= glayer.n) {
    const int32_t unit = glayer.info[t->layer].track_unit;
    if (t->use_h >= unit && t->use_v >= unit) inset_mark(t->col, t->row, t->layer);
  }
  // Starts above every real ratio. A cell without a capacity over 1 keeps this value, ends above
  // upper and is reported as not drawn.
  double f = 2147483647.0;
  if (t->cap_v > 1) f = static_cast<double>(t->cap_v - t->use_v) / t->cap_v;
  // Capacities of 1 or less are skipped, which also rules out a division by zero. The smallest
  // free share wins: shares of 0.5 and 0.2 leave 0.2.
  auto take = [&f](int32_t cap, int32_t free) {
    if (cap > 1) f = std::min(f, static_cast<double>(free) / cap);
  };
  take(t->band_hy, gtile_side_free(t, 1));
  take(t->band_ly, gtile_side_free(t, 2));
  take(t->cap_h, t->cap_h - t->use_h);
  take(t->band_hx, gtile_side_free(t, 3));
  take(t->band_lx, gtile_side_free(t, 4));
  const double p = f * 100.0;
  // The limits are compared with the whole percent, cut toward zero, while the ramp below uses the
  // exact one.
  const auto u = static_cast<long long>(p);
  const int lower = congestion_limits.lower, upper = congestion_limits.upper;
  // A negative level tells the caller to leave the cell unpainted.
  if (u > upper) return -1.0;
  if (u <= lower) return 1.0;
  // With limits of 0 and 50, 20 percent free gives 0.6. This point needs lower < u <= upper, so
  // the divisor is above 0.
  return (upper - p) / (upper - lower);
}

int congestion_analysis_command(int lower, int upper, bool from_command) {
  if (!gcells_exist()) {
    if (from_command) {
      gui_beep();
      emit_message("noGcell");
      snap_back_view_toggle("view_congestion_analysis");
    }
    return 0;
  }
  // Calls that do not come from the command ignore their arguments and reuse the stored limits,
  // which lets a repaint show the same picture.
  if (from_command) congestion_limits.lower = lower, congestion_limits.upper = upper;
  // gcell_congestion_level expects the limits in order, so a reversed pair is swapped in place and
  // stays swapped.
  if (congestion_limits.upper < congestion_limits.lower) std::swap(congestion_limits.lower, congestion_limits.upper);
  const gcell_range g = visible_gcell_range();
  for (int z = 1; z <= gtile_grid.layers; ++z) {
    if (!visible(z)) continue;
    for (int r = g.row_lo; r <= g.row_hi; ++r)
      for (int c = g.col_lo; c <= g.col_hi; ++c) {
        const gtile_typ* t = gtile_grid.at(c, r, z);
        // Cells with no usable interior capacity in either direction are skipped, even if a side
        // has some.
        if (!t || (t->cap_v <= 1 && t->cap_h <= 1)) continue;
        const double level = gcell_congestion_level(t);
        if (level >= 0) fill(c, r, z, level);
      }
  }
  // The caption strings are temporaries that live until the end of this statement, long enough for
  // the call to read them.
  if (gcell_draw.ramp_legend) gcell_draw.ramp_legend(caption("densityMinName").c_str(), caption("densityMaxName").c_str());
  // Comes after the limits are stored, since selecting the view repaints it.
  if (from_command) select_analysis_view("view_congestion_analysis");
  return 0;
}

void draw_gcell_directions() {
  if (!gcells_exist()) return;
  const gcell_range g = visible_gcell_range();
  int drawn = 0;
  for (int z = 1; z <= gtile_grid.layers; ++z) {
    if (!visible(z)) continue;
    for (int r = g.row_lo; r <= g.row_hi; ++r)
      for (int c = g.col_lo; c <= g.col_hi; ++c) {
        const gtile_typ* t = gtile_grid.at(c, r, z);
        if (!t) continue;
        const int d = gtile_preferred_direction(t);
        if (d == 0) continue;
        // The codes 1 and 2 take the two ends of the ramp, and other nonzero codes take its
        // middle.
        fill(c, r, z, d == 1 ? 0.0 : d == 2 ? 1.0 : 0.5);
        // Polls once per 512 painted cells to keep the check cheap. An interrupt leaves at once,
        // without the legend.
        if (++drawn % 512 == 0 && interrupted()) return;
      }
  }
  if (gcell_draw.direction_legend)
    gcell_draw.direction_legend(caption("dirHorzName").c_str(), caption("dirOrthName").c_str(),
                                caption("dirVertName").c_str());
}

namespace {

void label(int32_t x, int32_t y, int z, const char* name, long long value) {
  if (!gcell_draw.text) return;
  char text[64];
  // The text is cut to the buffer if name and value together exceed 63 characters.
  std::snprintf(text, sizeof text, "%s%lld", name, value);
  gcell_draw.text(x, y, z, text);
}

void label_cell(const gtile_typ* t, int c, int r, int z, double k, long long kv) {
  int32_t xlo, ylo, xhi, yhi;
  gcell_box(c, r, &xlo, &ylo, &xhi, &yhi);
  if (gcell_draw.outline_box) gcell_draw.outline_box(xlo, ylo, xhi, yhi, z);
  // Labels are placed on a grid of tenths of a tile. The step is at least 1, so tiles under 10
  // units still get distinct rows.
  const int32_t s = std::max(groute.tile_size / 10, 1);
  const int32_t mx = xlo + 4 * s;
  label(mx, yhi - s, z, "index: ", c);
  label(mx + 2 * s, yhi - s, z, "", r);
  auto v = [](double x) { return static_cast<long long>(x); };
  // The cap labels show what is left, not the full capacity: with k = 20, cap_h 30 and use_h 10
  // print 400, and the used label prints 200.
  label(mx, ylo + 6 * s, z, "hcap: ", v((t->cap_h - t->use_h) * k));
  label(mx, ylo + 5 * s, z, "hused: ", v(t->use_h * k));
  label(mx, ylo + 4 * s, z, "viacap: ", (t->via_cap - t->via_use) * kv);
  label(mx, ylo + 3 * s, z, "viaused: ", t->via_use * kv);
  label(mx, ylo + 8 * s, z, "vcap: ", v((t->cap_v - t->use_v) * k));
  label(mx, ylo + 7 * s, z, "vused: ", v(t->use_v * k));
  struct side_place {
    int side;
    const char *cap, *used;
    int32_t x, y;
  };
  const side_place sides[] = {{4, "wcap: ", "wused: ", xlo + s / 2, ylo + 5 * s},
                              {3, "ecap: ", "eused: ", xhi - 3 * s, ylo + 5 * s},
                              {2, "scap: ", "sused: ", mx, ylo + 2 * s},
                              {1, "ncap: ", "nused: ", mx, yhi - 2 * s}};
  for (const side_place& p : sides) {
    // Blockage is shown as used, so the amount left agrees with gtile_side_free.
    const int32_t used = gtile_side_used(t, p.side) + gtile_side_blocked(t, p.side);
    label(p.x, p.y, z, p.cap, v((gtile_side_cap(t, p.side) - used) * k));
    label(p.x, p.y - s, z, p.used, v(used * k));
  }
}

}  // namespace

void draw_gcell_info(bool force) {
  if (!gcells_exist() || (gcell_draw.drawing_suppressed && gcell_draw.drawing_suppressed())) return;
  if (!gcell_draw.fill_box && !gcell_draw.outline_box && !gcell_draw.text) return;
  const gcell_range g = visible_gcell_range();
  int labelled = 0;
  for (int z = 1; z <= gtile_grid.layers; ++z) {
    // The grid's layer count and the layer table are separate, so z is checked against the table
    // before it is indexed.
    if (!visible(z) || z >= static_cast<int>(glayer.info.size())) continue;
    const glayer_info& L = glayer.info[z];
    // Here k is a real ratio, so a pitch of 25 and a track unit of 10 keep 2.5. A track unit of 0
    // gives 0 instead of a division by zero.
    const double k = L.track_unit ? static_cast<double>(L.base_wire_pitch) / L.track_unit : 0.0;
    // Half the y pitch is rounded up and half the x pitch down: pitches of 101 in y and 100 in x
    // with a via unit of 4 give (51 + 50) / 4 = 25.
    const long long kv =
        L.via_unit ? ((L.base_via_pitch_y + 1) / 2 + L.base_via_pitch_x / 2) / L.via_unit : 0;
    for (int r = g.row_lo; r <= g.row_hi; ++r)
      for (int c = g.col_lo; c <= g.col_hi; ++c) {
        const gtile_typ* t = gtile_grid.at(c, r, z);
        if (!t) continue;
        if (t->use_h != 0 && t->use_v != 0) inset_mark(c, r, z);
        // At log level 3 or below the inset marks are still drawn, but the labels need force.
        if (log_level <= 3 && !force) continue;
        label_cell(t, c, r, z, k, kv);
        if (++labelled % 512 == 0 && interrupted()) return;
      }
  }
}

void draw_bundle_cell_info(bool) {
  // Stand-in until the bundle code keeps its grid of bundle cells: there is
  // no bundle grid, so nothing is drawn.
}

// -- the exclusive views -------------------------------------------------------------------

const char* current_analysis_view() { return analysis_view.c_str(); }

layer_typ* analysis_display_layer() { return display_layer("Density"); }

void select_analysis_view(const char* name) {
  // Compares the text, not the pointer. The old view is left before the stored name changes: the
  // density view by turning off its display layer, the others through the view_left hook.
  if (analysis_view != name) {
    if (analysis_view == "view_density") set_layer_view_toggle(analysis_display_layer(), false);
    else if (analysis_view != "view_analysis_off" && gcell_draw.view_left) gcell_draw.view_left(analysis_view.c_str());
  }
  if (analysis_view != "view_analysis_off" && analysis_view != name)
    gui_set_variable(analysis_view.c_str(), "off", nullptr, 2);
  // Stored before the repaint, which must find the new view. Selecting the view already on turns
  // nothing off and just sets its variable and repaints.
  analysis_view = name;
  if (analysis_view != "view_analysis_off") gui_set_variable(name, "on", nullptr, 2);
  // The repaint draws the view that is on, through gcell_draw.
  repaint_whole_view();
}

void snap_back_view_toggle(const char* name) {
  // The toggle ends at off while analysis_view stays untouched, so a command refused for lack of
  // cells leaves the current view as it was.
  gui_set_variable(name, "on", nullptr, 2);
  gui_set_variable(name, "off", nullptr, 2);
}
