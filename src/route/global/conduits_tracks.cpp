// The free tracks a conduit offers across its direction, counted from the
// capacities and usages of the global cells under it, and the conduit
// analysis that shows them.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "route/global/conduit_pool.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"

// Kept between calls of conduit_analysis_command: a command call stores the bounds here, and the
// drawing calls read them back.
conduit_limits_typ conduit_limits;

namespace {

// The wide flag means the conduit runs along x, so its tracks are stacked in y and its cells are
// summed over y. Without the flag the axes swap.
bool horizontal(const conduit_typ* c) { return (c->flags & conduit_flags::kWide) != 0; }

// Whether the layer's tracks of the conduit are counted.
bool counted_layer(int mode, const conduit_typ* c, int z) {
  // In the directions table 2 stands for a conduit along x and 1 for one along y. An extracted
  // conduit in mode 2 bypasses that table and asks the layer's own flag, with an absent layer
  // record counting as no.
  const int code = horizontal(c) ? 2 : 1;
  if (mode == 2 && (c->flags & conduit_flags::kKindMask) == conduit_flags::kExtracted) {
    const layer_typ* l = layer_record(z);
    return l && (l->flags & layer_flags::kChannelParallel);
  }
  return z < static_cast<int>(c->directions.size()) && c->directions[z] == code;
}

// The free amount of a cell across the conduit's direction, in database
// units of track width; false when the cell counts as missing.
bool cell_free(const gtile_typ* t, bool across_h, int64_t k, int64_t* free) {
  if (!t) return false;
  if (across_h) {
    // A capacity below 2 makes the cell missing, and *free is then left unset, so callers must
    // test the result before reading it.
    if (t->cap_h < 2) return false;
    *free = k * (t->cap_h - t->use_h);
    // A side can narrow the cell: with k = 20, cap_h 30 and use_h 10 give 400, and a side with 12
    // free lowers that to 240. Sides with a band under 2 are ignored, and overuse makes the amount
    // negative.
    if (t->band_hx >= 2) *free = std::min<int64_t>(*free, k * gtile_side_free(t, 3));
    if (t->band_lx >= 2) *free = std::min<int64_t>(*free, k * gtile_side_free(t, 4));
  } else {
    if (t->cap_v < 2) return false;
    *free = k * (t->cap_v - t->use_v);
    if (t->band_hy >= 2) *free = std::min<int64_t>(*free, k * gtile_side_free(t, 1));
    if (t->band_ly >= 2) *free = std::min<int64_t>(*free, k * gtile_side_free(t, 2));
  }
  return true;
}

// The smallest count over the conduit's cross-sections on one layer.
int32_t layer_tracks(const conduit_typ* c, int z) {
  // Cells are summed across the conduit for one cross-section, and the tightest cross-section
  // gives the layer's count. The result is 0 when no cross-section qualifies.
  const design_box p = pcb_boundary_box();
  const int32_t T = std::max(groute.tile_size, 1);
  const glayer_info& L = glayer.info[z];
  const int64_t P = std::max(L.base_wire_pitch, 1);
  // Turns the usage units of the cells into database units: a pitch of 200 and a track unit of 10
  // give k = 20, so 10 units make one track. A track unit of 0 or less gives k = 0, and then
  // nothing counts as free.
  const int64_t k = L.track_unit > 0 ? P / L.track_unit : 0;
  const bool h = horizontal(c);
  // Along the direction: the cross-sections; across it: the cells summed.
  const int32_t a0 = h ? std::max(c->xlo, p.xlo) : std::max(c->ylo, p.ylo);
  const int32_t a1 = h ? std::min(c->xhi, p.xhi) : std::min(c->yhi, p.yhi);
  const int32_t b0 = h ? std::max(c->ylo, p.ylo) : std::max(c->xlo, p.xlo);
  const int32_t b1 = h ? std::min(c->yhi, p.yhi) : std::min(c->xhi, p.xhi);
  // Half the width in whole tiles, taken from the unclipped box: a width of 500 with tiles of 100
  // gives 2.
  const int64_t half = (int64_t{h ? c->yhi - c->ylo : c->xhi - c->xlo} / T) / 2;
  bool any = false;
  int64_t best = 0;
  // The 64-bit counter keeps a + T from overflowing for coordinates near the top of the 32-bit
  // range.
  for (int64_t a = a0; a < a1; a += T) {
    int64_t sum = 0, missing = 0, present = 0;
    for (int64_t b = b0; b < b1; b += T) {
      const int32_t x = static_cast<int32_t>(h ? a : b), y = static_cast<int32_t>(h ? b : a);
      const gtile_typ* t = gtile_grid.at(gtile_col_of(x), gtile_row_of(y), z);
      int64_t free = 0;
      if (!cell_free(t, h, k, &free)) {
        ++missing;
        continue;
      }
      ++present;
      // Dividing per cell drops part tracks: two cells with 300 free at a pitch of 200 add 1 + 1,
      // not 3.
      sum += free / P;
    }
    const bool inner = a != a0 && a + T < a1;
    // The first and last cross-sections are dropped when more than half of the width is missing,
    // so a ragged end does not pull the minimum down. Inner ones count as soon as one cell is
    // present. With half = 2, three missing cells drop an end but not an inner one.
    if (present == 0 || (!inner && missing > half)) continue;
    // The first sum must replace the initial 0 instead of being compared with it, or no positive
    // count could ever come out.
    best = any ? std::min(best, sum) : sum;
    any = true;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(best, INT32_MIN, INT32_MAX - 1));
}

// The free tracks of a layer within a window, partly covered cells in
// proportion to the covered length.
int64_t layer_tracks_in(const conduit_typ* c, int z, int32_t wx0, int32_t wy0, int32_t wx1, int32_t wy1,
                        int64_t* smallest_cap) {
  const design_box p = pcb_boundary_box();
  const int64_t T = std::max(groute.tile_size, 1);
  const glayer_info& L = glayer.info[z];
  const int64_t P = std::max(L.base_wire_pitch, 1);
  const int64_t k = L.track_unit > 0 ? P / L.track_unit : 0;
  const bool h = horizontal(c);
  // The conduit, the window and the board are intersected first. An empty overlap returns 0 and
  // leaves *smallest_cap as it was.
  const int64_t x0 = std::max({c->xlo, wx0, p.xlo}), x1 = std::min({c->xhi, wx1, p.xhi});
  const int64_t y0 = std::max({c->ylo, wy0, p.ylo}), y1 = std::min({c->yhi, wy1, p.yhi});
  if (x1 <= x0 || y1 <= y0) return 0;
  bool any = false;
  int64_t best = 0;
  const int64_t a0 = h ? x0 : y0, a1 = h ? x1 : y1, b0 = h ? y0 : x0, b1 = h ? y1 : x1;
  const int64_t origin_b = h ? p.ylo : p.xlo;
  for (int64_t a = a0; a < a1; a += T) {
    int64_t sum = 0;
    bool present = false;
    // Starts on the tile border at or below b0, so covered lengths belong to real cells. With an
    // origin of 0, tiles of 100 and a range from 130 to 250, the tiles at 100 and 200 are covered
    // by 70 and 50.
    for (int64_t b = origin_b + (b0 - origin_b) / T * T; b < b1; b += T) {
      const int64_t covered = std::min(b + T, b1) - std::max(b, b0);
      if (covered <= 0) continue;
      const int32_t x = static_cast<int32_t>(h ? a : std::max(b, b0)), y = static_cast<int32_t>(h ? std::max(b, b0) : a);
      const gtile_typ* t = gtile_grid.at(gtile_col_of(x), gtile_row_of(y), z);
      int64_t free = 0;
      if (!cell_free(t, h, k, &free)) continue;
      present = true;
      *smallest_cap = std::min<int64_t>(*smallest_cap, (h ? t->cap_h : t->cap_v) * k / P);
      // Multiplying before dividing keeps the proportion: 400 free with 70 of 100 covered gives
      // 280, which is 1 track at a pitch of 200.
      sum += free * covered / T / P;
    }
    // A cross-section without a present cell is left out of the minimum. The ends get no stricter
    // test here, unlike in layer_tracks.
    if (!present) continue;
    best = any ? std::min(best, sum) : sum;
    any = true;
  }
  return best;
}

bool visible_conduit(const conduit_typ* c) {
  int32_t xlo, ylo, xhi, yhi;
  view_window(&xlo, &ylo, &xhi, &yhi);
  // An empty view window hides nothing.
  if (xhi <= xlo || yhi <= ylo) return true;
  return c->xhi >= xlo && c->xlo <= xhi && c->yhi >= ylo && c->ylo <= yhi;
}

bool has_tracks(const conduit_typ* c) {
  // Layers count from 1, so slot 0 is skipped. A count of 0 still passes as tracks, because
  // kNoTracks is what marks a layer that is not counted.
  for (size_t z = 1; z < c->values.size(); ++z)
    if (c->values[z] != kNoTracks) return true;
  return false;
}

int64_t total_tracks(const conduit_typ* c) {
  int64_t t = 0;
  for (size_t z = 1; z < c->values.size(); ++z)
    if (c->values[z] != kNoTracks) t += c->values[z];
  return t;
}

void write_conduit_line(FILE* f, const conduit_typ* c) {
  out_fprintf(f, " X1= %7.3f \tY1= %7.3f \tX2= %7.3f \tY2= %7.3f", to_user_units(c->xlo), to_user_units(c->ylo),
              to_user_units(c->xhi), to_user_units(c->yhi));
  bool any = false;
  for (size_t z = 1; z < c->values.size(); ++z) {
    if (c->values[z] == kNoTracks) continue;
    const layer_typ* l = layer_record(static_cast<int>(z));
    out_fprintf(f, "\t%s Track= %d", l && l->name ? l->name : "", c->values[z]);
    any = true;
  }
  out_fprintf(f, any ? "\n" : "\tNo parallel layer with conduit direction\n");
}

}  // namespace

int64_t conduit_free_tracks(int mode, conduit_typ* c, bool ranged, int32_t x_low, int32_t y_low, int32_t x_high,
                            int32_t y_high, bool count_only) {
  if (!c || !gcells_exist()) return 0;
  // Bounds z by both tables. With empty values n is -1 and the loops do not run.
  const int n = std::min<int>(static_cast<int>(c->values.size()) - 1, glayer.n);
  // The unranged form stores its counts in c->values, which the drawing and printing code reads.
  // The ranged form below returns a sum and leaves them alone. count_only has no effect here.
  if (!ranged) {
    int64_t sum = 0;
    for (int z = 1; z <= n; ++z) {
      if (!counted_layer(mode, c, z)) {
        c->values[z] = kNoTracks;
        continue;
      }
      c->values[z] = layer_tracks(c, z);
      sum += c->values[z];
    }
    return sum;
  }
  int64_t sum = 0, smallest = INT64_MAX;
  int layers = 0;
  for (int z = 1; z <= n; ++z) {
    if (!counted_layer(mode, c, z)) continue;
    ++layers;
    if (count_only) {
      // This count ignores both usage and window: a conduit 1000 wide at a pitch of 200 adds 5.
      const int64_t across = horizontal(c) ? int64_t{c->yhi} - c->ylo : int64_t{c->xhi} - c->xlo;
      sum += across / std::max(glayer.info[z].base_wire_pitch, 1);
      continue;
    }
    sum += layer_tracks_in(c, z, x_low, y_low, x_high, y_high, &smallest);
  }
  // The smallest cell capacity met caps the total: two layers and a smallest capacity of 3 tracks
  // give at most 6. INT64_MAX means no cell was met, so there is no cap to apply.
  if (!count_only && smallest != INT64_MAX) sum = std::min(sum, layers * smallest);
  return sum;
}

int conduit_analysis_command(int lower, int upper, bool from_command) {
  if (!gcells_exist()) {
    if (from_command) {
      gui_beep();
      emit_message("noGcell");
      snap_back_view_toggle("view_conduit_analysis");
    }
    return 0;
  }
  // Outdated conduits are rebuilt before the list is walked or a repaint is started.
  if (!conduits_current()) {
    delete_conduits(2);
    update_conduits(false);
  }
  // A command call stores the bounds and leaves the drawing to the repaint that
  // select_analysis_view starts. Other calls ignore lower and upper and use the stored bounds.
  if (from_command) {
    conduit_limits.lower = lower, conduit_limits.upper = upper;
    select_analysis_view("view_conduit_analysis");
    return 0;
  }
  if (conduit_limits.lower > conduit_limits.upper) std::swap(conduit_limits.lower, conduit_limits.upper);
  const int lo = conduit_limits.lower, hi = conduit_limits.upper;
  for (const conduit_typ* c = global_conduits; c; c = c->next) {
    if (!visible_conduit(c) || !has_tracks(c)) continue;
    const int64_t T = total_tracks(c);
    // Conduits with more than hi free tracks stay unfilled. With lo 0 and hi 10, 4 tracks give
    // 0.6, while lo or fewer give 1.0. The T > lo test also keeps hi - lo from being 0 in the
    // division.
    if (T <= hi && gcell_draw.fill_box)
      gcell_draw.fill_box(c->xlo, c->ylo, c->xhi, c->yhi, 0, T > lo ? static_cast<double>(hi - T) / (hi - lo) : 1.0);
  }
  // A second pass, so that the fill of a later, overlapping conduit does not cover outlines and
  // numbers already drawn.
  for (const conduit_typ* c = global_conduits; c; c = c->next) {
    if (!visible_conduit(c) || !has_tracks(c)) continue;
    if (gcell_draw.outline_box) gcell_draw.outline_box(c->xlo, c->ylo, c->xhi, c->yhi, 0);
    if (gcell_draw.text)
      gcell_draw.text(c->xlo + (c->xhi - c->xlo) / 2, c->ylo + (c->yhi - c->ylo) / 2, 0,
                      std::to_string(total_tracks(c)).c_str());
  }
  if (gcell_draw.ramp_legend) {
    // Both texts are owned here and may be released only after the legend has used them.
    char* low = message_text_or_mnemonic("densityMinName");
    char* high = message_text_or_mnemonic("densityMaxName");
    gcell_draw.ramp_legend(low, high);
    free_string(low);
    free_string(high);
  }
  return 0;
}

void show_conduit_at(int32_t x, int32_t y) {
  // Borders are inclusive, so a point shared by two conduits reports the one earlier in the list.
  for (const conduit_typ* c = global_conduits; c; c = c->next)
    if (x >= c->xlo && x <= c->xhi && y >= c->ylo && y <= c->yhi) {
      write_conduit_line(stdout, c);
      return;
    }
  gui_beep();
}

void draw_conduits_debug() {
  if (!trace_output_on) return;
  for (const conduit_typ* c = global_conduits; c; c = c->next)
    if (gcell_draw.fill_box) gcell_draw.fill_box(c->xlo, c->ylo, c->xhi, c->yhi, 0, horizontal(c) ? 0.0 : 0.5);
  for (const conduit_typ* c = global_conduits; c; c = c->next)
    if (gcell_draw.outline_box) gcell_draw.outline_box(c->xlo, c->ylo, c->xhi, c->yhi, 0);
}

// Prints the counts already held in the conduits and recomputes nothing.
void print_conduit_tracks(FILE* f) {
  out_fprintf(f, "\n == Conduit Track Information ==========================\n");
  if (!global_conduits) {
    out_fprintf(f, " ************************\n ** No Conduit Defined **\n ************************\n");
    return;
  }
  for (const conduit_typ* c = global_conduits; c; c = c->next) write_conduit_line(f, c);
}
