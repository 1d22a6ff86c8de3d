// Spare tracks across a box, read from the capacities and usages the
// global cells hold after a global-routing pass.
#include "route/global/box_capacity.h"

#include <algorithm>
#include <climits>

#include "database/design.h"
#include "database/layers.h"
#include "route/global/groute_model.h"

namespace {

// Without the layer-direction mode the cell's own direction is ignored, because the caller has
// already chosen whole layers by the query's directions.
bool cell_counts(const gtile_typ* t, bool layer_direction_mode, bool vertical_tracks) {
  if (!layer_direction_mode) return true;
  const uint32_t prefer = t->dir_word & gtile_dir::kPreferMask;
  return prefer == (vertical_tracks ? gtile_dir::kPreferV : gtile_dir::kPreferH);
}

}  // namespace

int32_t groute_box_capacity(bool layer_direction_mode, const groute_box_query& q, int32_t tile_size) {
  constexpr int32_t kNoEstimate = INT32_MAX;
  // Capacities are held per cell of the grid's own tile size, so a query in another size cannot be
  // answered from them.
  if (!gtile_grid.exists() || tile_size <= 0 || tile_size != groute.tile_size) return kNoEstimate;
  const bool vertical_tracks = (q.mode & 8) != 0;
  // Exactly one of the bits 8 and 16 must be set: mode 10 contains 8 and mode 18 contains 16. Both
  // or neither gives no estimate.
  if (vertical_tracks == ((q.mode & 16) != 0)) return kNoEstimate;
  const design_box p = pcb_boundary_box();
  const int64_t T = tile_size;
  // The corners may come in either order; the box is then clipped to the boundary.
  const int64_t x0 = std::max(std::min(q.xlo, q.xhi), p.xlo), x1 = std::min(std::max(q.xlo, q.xhi), p.xhi);
  const int64_t y0 = std::max(std::min(q.ylo, q.yhi), p.ylo), y1 = std::min(std::max(q.ylo, q.yhi), p.yhi);
  if (x1 < x0 || y1 < y0) return kNoEstimate;
  // Across the tracks the covered lengths add up; along them every
  // cross-section must let the tracks through, so the narrowest one holds.
  const int64_t a0 = vertical_tracks ? y0 : x0, a1 = vertical_tracks ? y1 : x1;
  const int64_t b0 = vertical_tracks ? x0 : y0, b1 = vertical_tracks ? x1 : y1;
  const int64_t origin_a = vertical_tracks ? p.ylo : p.xlo, origin_b = vertical_tracks ? p.xlo : p.ylo;
  const int first_a = static_cast<int>((a0 - origin_a) / T) + 1;
  // Taking one off the upper end keeps a box that stops on a cell border out of the next cell:
  // with T 100 and origin 0, 0..200 covers cells 1 and 2. The max keeps a box of zero length at
  // one cell.
  const int last_a = static_cast<int>((std::max(a1 - 1, a0) - origin_a) / T) + 1;
  const int first_b = static_cast<int>((b0 - origin_b) / T) + 1;
  const int last_b = static_cast<int>((std::max(b1 - 1, b0) - origin_b) / T) + 1;
  const int cols = gtile_grid.cols, rows = gtile_grid.rows;
  bool any = false;
  int64_t total = 0;
  for (int z = 1; z <= gtile_grid.layers && z < static_cast<int>(glayer.info.size()); ++z) {
    if (!layer_direction_mode) {
      const uint8_t d = z < static_cast<int>(q.directions.size()) ? q.directions[z] : 0;
      if (d != (vertical_tracks ? LAYER_VERTICAL : LAYER_HORIZONTAL)) continue;
    }
    const int64_t unit = glayer.info[z].track_unit > 0 ? glayer.info[z].track_unit : kTrackUnit;
    bool layer_any = false;
    int64_t narrowest = 0;
    for (int a = first_a; a <= last_a; ++a) {
      // Units of capacity times covered length, turned into tracks at the end.
      int64_t section = 0;
      bool present = false;
      for (int b = first_b; b <= last_b; ++b) {
        const int c = vertical_tracks ? b : a, r = vertical_tracks ? a : b;
        if (c < 1 || c > cols || r < 1 || r > rows) continue;
        const gtile_typ* t = gtile_grid.at(c, r, z);
        if (!t || !cell_counts(t, layer_direction_mode, vertical_tracks)) continue;
        // Set before the capacity test, so a section whose cells are all full counts as zero and
        // brings the layer down to nothing, while a section without a counted cell is skipped.
        present = true;
        const int64_t lo = origin_b + T * (b - 1), hi = lo + T;
        const int64_t covered = std::max<int64_t>(0, std::min(hi, b1) - std::max(lo, b0));
        const int64_t cap = vertical_tracks ? t->cap_v : t->cap_h;
        const int64_t used = vertical_tracks ? t->use_v : t->use_h;
        // A capacity of 1 marks a gap too narrow for a whole track.
        if (cap < 2) continue;
        section += std::max<int64_t>(0, cap - used) * covered;
      }
      if (!present) continue;
      narrowest = layer_any ? std::min(narrowest, section) : section;
      layer_any = true;
    }
    if (!layer_any) continue;
    any = true;
    // Rounds down per layer. With T 100 and unit 10, a cell with 30 spare units gives 3000 / 1000
    // = 3 tracks when fully covered, and 1500 / 1000 = 1 when half covered.
    total += narrowest / (T * unit);
  }
  if (!any) return kNoEstimate;
  // The cap stays one below INT32_MAX so that a real total cannot be taken for no estimate.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX - 1));
}
