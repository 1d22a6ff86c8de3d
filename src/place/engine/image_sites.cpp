/*
 * Lays a raster of candidate sites on the placement grid for each image that has instances, one
 * list for rotation 0 and one for 90. The build runs one pass per rotation and takes the main
 * image first, because its steps and site lines steer the images after it. For each image the old
 * list is freed, the steps are worked out, and every slot whose block is free is marked in the
 * grid and appended to the list. The marks only keep an image's own sites apart, so the grid is
 * cleared before each image and after each pass. The sites come from a pool and hang in a static
 * map by image until they are freed.
 */
#include "place/engine/image_sites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "database/library.h"
#include "place/engine/area_estimate.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/pool.h"

namespace {

// The marker a site's block holds in the grid while the rasters are laid.
constexpr int32_t kSiteMarker = 104;

// The pool is never deleted, so it stays usable while other static objects are destroyed at exit.
typed_pool& site_pool() {
  static typed_pool* pool = new typed_pool("im_grid_typ", sizeof(im_grid_typ), 512, true);
  return *pool;
}

std::unordered_map<const image_typ*, plc_image_sites>& all_sites() {
  static std::unordered_map<const image_typ*, plc_image_sites> sites;
  return sites;
}

// next is read before the site goes back to the pool. As head is a reference, the caller's list
// ends up null.
void free_list(im_grid_typ*& head) {
  while (head) {
    im_grid_typ* next = head->next;
    site_pool().free(head);
    head = next;
  }
}

// Cuts the fraction but never goes below one cell: 3.9 gives 3, 0.4 gives 1.
int32_t trunc_at_least_1(double v) { return std::max<int32_t>(1, static_cast<int32_t>(v)); }

// The image's cell size in whole cells, exchanged when turned.
void cell_size(const image_typ* image, bool turned, int32_t* w, int32_t* h) {
  const plc_image_area& a = plc_image_area_of(image);
  *w = trunc_at_least_1(turned ? a.cell_h : a.cell_w);
  *h = trunc_at_least_1(turned ? a.cell_w : a.cell_h);
}

// The main image's step rules (step 4): sizes of the same orientation class
// as the main cell step with it, those of the other class crosswise.
void main_steps(int32_t w, int32_t h, double A, double B, bool main_known, int32_t* sx, int32_t* sy) {
  const plc_engine_state& e = plc_engine;
  const double root = std::sqrt(e.area_scale);
  *sx = w, *sy = h;
  // Without a known main, or for an image smaller than it both ways, the image's own size is
  // scaled, and only where it exceeds halo_min_cells.
  if (!main_known || (w < A && h < B)) {
    if (*sx > e.halo_min_cells) *sx = static_cast<int32_t>(root * w);
    if (*sy > e.halo_min_cells) *sy = static_cast<int32_t>(root * h);
    return;
  }
  // A square image counts as the main's class whatever the main's shape.
  const bool same_class = (h >= w) == (B >= A) || w == h;
  const double across = same_class ? A : B, up = same_class ? B : A;
  // Adds the main's gap, m * (root - 1), to the size. With root 1.5 and m 20 a size of 30 steps by
  // 40. A size of 5 would give 15, under 0.8 * 20, so it is scaled on its own to 7.
  auto step = [&](int32_t size, double m) {
    const int32_t s = static_cast<int32_t>(size + m * root - m);
    return s < 0.8 * m ? static_cast<int32_t>(root * size) : s;
  };
  *sx = step(w, across);
  *sy = step(h, up);
}

// The block lies inside the grid on cells holding nothing: neither a
// keepout nor a site laid before.  Tested whole before it is entered, so
// that a block that fails leaves no cells behind.
bool block_free(int32_t row, int32_t col, int rotation, int32_t w, int32_t h) {
  // The bounds test must come before the loops, which index the cells directly. Rows and columns
  // start at 1, and r_hi and c_hi are themselves part of the block.
  const plc_grid& g = plc_engine.grid;
  int32_t r_hi, c_hi;
  plc_footprint_rect(row, col, rotation, w, h, &r_hi, &c_hi);
  if (row < 1 || col < 1 || r_hi > g.grid_rows || c_hi > g.grid_cols) return false;
  for (int32_t r = row; r <= r_hi; ++r)
    for (int32_t k = col; k <= c_hi; ++k)
      if (g.cells[0][r][k] != 0) return false;
  return true;
}

// Looks at the last site laid only; with none laid yet the answer is false.
bool any_site_near(const im_grid_typ* last, int32_t row, int32_t col, int32_t w, int32_t h) {
  return last && std::abs(last->row - row) < h && std::abs(last->column - col) < w;
}

// The mean step between the distinct values of a coordinate of the sites.
double mean_step(const im_grid_typ* list, bool rows) {
  int32_t lo = 0, hi = 0;
  std::vector<int32_t> seen;
  for (const im_grid_typ* s = list; s; s = s->next) {
    const int32_t v = rows ? s->row : s->column;
    if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    if (seen.size() == 1) lo = hi = v;
    lo = std::min(lo, v), hi = std::max(hi, v);
  }
  // Repeats do not count: columns 3, 13, 23, 3 give (23 - 3) / 2 = 10. A list with fewer than two
  // distinct values gives 0.
  return seen.size() > 1 ? double(hi - lo) / double(seen.size() - 1) : 0.0;
}

// One object lives through a whole pass: the main image fills in its cell and steps, and later
// images read them. If no main image is laid, main_known stays false and the sizes stay at 1.
struct raster_pass {
  int pass = 1;  // 1 rotation 0, 2 rotation 90
  int fit_kind = 0;
  bool main_known = false;
  double A = 1, B = 1;  // main cell across and up at the pass's rotation
  int32_t main_sx = 1, main_sy = 1;
  bool lines = false;
};

// Lays one image's raster for the pass (steps 3 to 10).
void lay_image(const image_typ* image, raster_pass& p) {
  plc_engine_state& e = plc_engine;
  const plc_grid& g = e.grid;
  const bool turned = p.pass == 2;
  const int rotation = turned ? 90 : 0;
  plc_image_sites& sites = plc_sites_of(image);
  sites.start_row = e.start_row, sites.start_col = e.start_col;
  // Frees this rotation's list only; the other pass's list stays.
  im_grid_list_op(p.pass, image, nullptr, site_op::kFree, 0, 0, 0, 0, 0, 0);
  int32_t w, h;
  cell_size(image, turned, &w, &h);
  const bool is_main = image == e.main_image;
  // Must be set before main_steps, which measures the main image against itself here.
  if (is_main) {
    p.A = std::max(1, turned ? e.main_cell_h_int : e.main_cell_w_int);
    p.B = std::max(1, turned ? e.main_cell_w_int : e.main_cell_h_int);
  }
  const int main_orientation = (p.A >= p.B) ? 1 : 2;
  int32_t sx, sy;
  main_steps(w, h, p.A, p.B, p.main_known || is_main, &sx, &sy);
  // A step that would span the grid falls back to the bare cell size, and none goes below 1, as
  // the steps are divisors further down.
  auto clamp_steps = [&] {
    if (sx >= g.grid_cols) sx = w;
    if (sy >= g.grid_rows) sy = h;
    sx = std::max(1, sx), sy = std::max(1, sy);
  };
  // Taken before the clamp, which would hide that a step had reached the grid's size; such an
  // image gets no extra halo step.
  const bool reached = sx >= g.grid_cols || sy >= g.grid_rows;
  clamp_steps();
  // Large images on a board with room get a halo step more between their
  // sites, so that the wiring between them is not crowded.
  if (sx != e.ref_cell_w_int && sy != e.ref_cell_h_int && !reached && e.util_pct < 85 && p.fit_kind != 1 &&
      (w > 3 * e.ref_cell_w_int || h > 3 * e.ref_cell_h_int)) {
    // Kind 0 widens each axis whose step is over three halo minimums, kind 2 only the axis with
    // the larger step.
    if (p.fit_kind == 0) {
      if (sx > 3 * e.halo_min_cells) sx += e.halo_min_cells;
      if (sy > 3 * e.halo_min_cells) sy += e.halo_min_cells;
    } else if (p.fit_kind == 2) {
      if (sx >= sy) sx += e.halo_min_cells;
      else sy += e.halo_min_cells;
    }
    clamp_steps();
  }
  plc_grid_clear_components(g.grid_rows, g.grid_cols);
  const int32_t avail_cols = g.grid_cols - e.hi_margin_cols - e.start_col;
  const int32_t avail_rows = g.grid_rows - e.hi_margin_rows - e.start_row;
  const int32_t across = std::max(1, avail_cols / sx), up = std::max(1, avail_rows / sy);
  const int32_t left_cols = std::max(0, avail_cols - across * sx), left_rows = std::max(0, avail_rows - up * sy);
  // Spreads the cells left over. With 107 columns and sx 10, across is 10 and 7 are left, so
  // extra_col is 0 and the first seven steps of a row are 11 cells.
  const int32_t extra_col = left_cols / across, rem_col = left_cols % across;
  const int32_t extra_row = left_rows / up, rem_row = left_rows % up;
  // A large remainder hands back half of the extra gap. With 89 columns, sx 30 and w 12, across is
  // 2, 29 are left and extra_col is 14; sx drops to 23, so sites stand 37 apart instead of 44.
  if (sx / 2 < left_cols && sx - extra_col > w) sx -= extra_col / 2;
  if (sy / 2 < left_rows && sy - extra_row > h) sy -= extra_row / 2;
  // Stored after the corrections above, so that later images are compared with the step the main
  // really uses.
  if (is_main) p.main_sx = sx, p.main_sy = sy, p.main_known = true;
  // Whole tenths of the main's step over this one, from 0.5 to 5 times. With a main step of 20,
  // steps of 4 to 40 pass and 41 does not.
  const bool regular = p.main_known && p.main_sx * 10 / sx >= 5 && p.main_sx * 10 / sx <= 50 &&
                       p.main_sy * 10 / sy >= 5 && p.main_sy * 10 / sy <= 50;
  bool aligning = regular;
  int once = 0;
  im_grid_typ* tail = nullptr;
  const im_grid_typ* last = nullptr;
  // A bound on the number of slots tried, whether or not they yield a site.
  const int32_t slots = 2 * across * up;
  int32_t row = e.start_row, col = e.start_col, in_row = 0, rows_done = 0;
  for (int32_t k = 0; k < slots && row <= g.grid_rows; ++k) {
    int32_t r = row, c = col;
    // The first image of a pass has no lines to follow; it supplies them once it is laid.
    if (p.lines && aligning)
      plc_align_site_to_lines(image, rotation, sx, sy, &r, &c, main_orientation, p.main_sy, p.main_sx, &once, 0, 0);
    // Taken unturned, unlike w and h, because the rotation is handed to the block calls
    // separately.
    const int32_t cw = trunc_at_least_1(plc_image_area_of(image).cell_w);
    const int32_t ch = trunc_at_least_1(plc_image_area_of(image).cell_h);
    if (block_free(r, c, rotation, cw, ch)) {
      int status = GRID_OK;
      plc_grid_block_op(nullptr, kSiteMarker, nullptr, r, c, rotation, cw, ch, 0, block_op::kEnter, &status,
                        grid_parts::kFootprint);
      // An aligned site that lands within a cell of the last one shows that the lines crowd this
      // image, so its remaining slots stay on the plain raster.
      if (k > 0 && regular && any_site_near(last, r, c, w, h)) aligning = false;
      // Lists 1 and 2 keep just row and column; the coordinates are stored for list 3 alone.
      im_grid_list_op(p.pass, image, &tail, site_op::kAppend, r, c, 0, 0, g.col_x[c], g.row_y[r]);
      last = tail;
    }
    // Advances from the raster's own column, not the aligned one, so shifts do not add up along a
    // row. A remainder of 1 or 2 is not spread.
    col += sx + extra_col + (rem_col > 2 && in_row < rem_col ? 1 : 0);
    ++in_row;
    if (col + w - 1 > g.grid_cols - e.hi_margin_cols) {
      row += sy + extra_row + (rem_row > 2 && rows_done < rem_row ? 1 : 0);
      ++rows_done;
      col = e.start_col;
      in_row = 0;
      if (row + h - 1 > g.grid_rows - e.hi_margin_rows) break;
    }
  }
  const im_grid_typ* list = sites.list[p.pass - 1];
  // Alignment and blocked slots change the real spacing, so the mean over the sites laid is
  // preferred. A mean below the cell size less 1 gives way to the raster step, as when a single
  // column measures 0 and w is 2 or more.
  const double mc = mean_step(list, false), mr = mean_step(list, true);
  sites.col_step[p.pass - 1] = mc >= w - 1 ? mc : sx;
  sites.row_step[p.pass - 1] = mr >= h - 1 ? mr : sy;
}

}  // namespace

im_grid_typ* im_grid_new() { return static_cast<im_grid_typ*>(site_pool().alloc()); }

// head and tail are both updated. Handing the same tail back on the next call avoids a walk
// through the list.
void im_grid_append(im_grid_typ** head, im_grid_typ** tail, int32_t row, int32_t column, int flip_code,
                    int rotation, int32_t x, int32_t y, int list_kind) {
  im_grid_typ* s = im_grid_new();
  s->row = row, s->column = column;
  if (list_kind == 3) {
    s->x = x, s->y = y;
    s->flip_code = static_cast<uint8_t>(flip_code);
    s->rotation = static_cast<int16_t>(rotation);
  }
  if (!*head || !*tail) {
    // The tail may be unknown to a caller appending to a list it did not
    // start: find it.
    if (*head) {
      im_grid_typ* t = *head;
      while (t->next) t = t->next;
      t->next = s;
    } else {
      *head = s;
    }
  } else {
    (*tail)->next = s;
  }
  *tail = s;
}

void im_grid_list_op(int list_kind, const image_typ* image, im_grid_typ** tail, int operation, int32_t row,
                     int32_t column, int flip_code, int rotation, int32_t x, int32_t y) {
  // The kind less 1 indexes the image's lists, so a kind outside 1 to 3 is ignored without a
  // report.
  if (!image || list_kind < 1 || list_kind > 3) return;
  im_grid_typ*& head = plc_sites_of(image).list[list_kind - 1];
  if (operation == site_op::kFree) {
    free_list(head);
    if (tail) *tail = nullptr;
    return;
  }
  // Without a caller's tail this one starts null, and each append to a list already begun walks to
  // its end.
  im_grid_typ* local = nullptr;
  im_grid_append(&head, tail ? tail : &local, row, column, flip_code, rotation, x, y, list_kind);
}

// Creates an empty entry on first use. The reference survives later insertions into the map, but
// not plc_free_all_image_sites.
plc_image_sites& plc_sites_of(const image_typ* image) { return all_sites()[image]; }

// 270 shares the list of 90, and every other angle gets that of 0. Asking for an unknown image
// adds no entry and gives null.
const im_grid_typ* plc_site_list(const image_typ* image, int rotation) {
  auto it = all_sites().find(image);
  if (it == all_sites().end()) return nullptr;
  return it->second.list[(rotation == 90 || rotation == 270) ? 1 : 0];
}

int plc_site_count(const im_grid_typ* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

void plc_free_all_image_sites() {
  // The lists go back to the pool before the map is cleared, since the map holds nothing but their
  // heads.
  for (auto& [image, sites] : all_sites())
    for (im_grid_typ*& head : sites.list) free_list(head);
  all_sites().clear();
}

// Keeps each row once, in the order first seen. That order counts, because the alignment takes the
// first line that fits, not the nearest.
void plc_add_site_row(int32_t row) {
  std::vector<int>& rows = plc_engine.site_rows;
  if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
}

void plc_add_site_column(int32_t column) {
  std::vector<int>& cols = plc_engine.site_cols;
  if (std::find(cols.begin(), cols.end(), column) == cols.end()) cols.push_back(column);
}

void plc_collect_site_lines(const image_typ* image, int rotation) {
  // Cleared before the null test, so a null image leaves no lines behind.
  plc_engine.site_rows.clear();
  plc_engine.site_cols.clear();
  if (!image) return;
  const image_typ* leader = plc_image(image).group_leader;
  const im_grid_typ* list = plc_site_list(leader ? leader : image, rotation);
  // A leader not laid yet in this pass has no sites: the image's own give
  // the lines.
  if (!list) list = plc_site_list(image, rotation);
  for (; list; list = list->next) {
    plc_add_site_row(list->row);
    plc_add_site_column(list->column);
  }
}

void plc_align_site_to_lines(const image_typ* image, int rotation, int32_t sx, int32_t sy, int32_t* row,
                             int32_t* column, int o, int32_t main_sy, int32_t main_sx, int* once,
                             int32_t base_offset, int32_t offset) {
  (void)image, (void)rotation;
  const plc_engine_state& e = plc_engine;
  const int32_t A = std::max(1, main_sx), B = std::max(1, main_sy);
  // Whole division: a main step of 40 up and 5 across gives 8, so rows may shift by up to 7 cells,
  // while columns stay under 4.
  const int32_t row_tol = B / A > 7 ? 8 : 4, col_tol = A / B > 7 ? 8 : 4;
  const int32_t r = *row, c = *column;
  // A step within 1 of the main's snaps to a line on either side. Otherwise orientation 2 snaps
  // upwards only: for r 20 and a line at 18, kind 4 gives 18, while kind 2 keeps 20 and still
  // counts as matched.
  const int row_kind = std::abs(B - sy) < 2 ? 4 : o;
  bool matched = false;
  if (sy > 2 * e.halo_min_cells && (row_kind == 2 || row_kind == 4))
    for (int q : e.site_rows)
      if (std::abs(q - r) < row_tol) {
        *row = (row_kind == 2 && q < r) ? r : q;
        matched = true;
        break;
      }
  // A second try, made once per image, for steps between a third and half of the main's: with B
  // 30, sy 11 to 14.
  if (!matched && 3 * sy > B && 2 * sy < B && once && !*once) {
    for (int q : e.site_rows)
      if (std::abs(q - r) < sy) {
        *row = q;
        matched = true;
        break;
      }
    // Failing a line within one step, takes one about a step further on. With r 20, sy 12 and both
    // offsets 0, that is a line from 32 to 37.
    if (!matched)
      for (int q : e.site_rows)
        if (2 * (q + offset) > 2 * r + sy && 2 * (q + offset) < 2 * r + 3 * sy) {
          *row = q + offset - base_offset;
          break;
        }
    *once = 1;
  }
  // Columns mirror the first row rule, with kinds 1 and 3, and have no second try.
  const int col_kind = std::abs(A - sx) < 2 ? 3 : o;
  if (sx > 2 * e.halo_min_cells && (col_kind == 1 || col_kind == 3))
    for (int q : e.site_cols)
      if (std::abs(q - c) < col_tol) {
        *column = (col_kind == 1 && q < c) ? c : q;
        break;
      }
}

void plc_build_image_sites(int fit_kind) {
  plc_engine_state& e = plc_engine;
  const plc_grid& g = e.grid;
  if (!g.built()) return;
  if (e.mode_code == 50) {
    // Changes the engine's margins themselves, so the cap stays in force after this call.
    e.lo_margin_rows = std::min(e.lo_margin_rows, 2);
    e.lo_margin_cols = std::min(e.lo_margin_cols, 2);
  }
  e.start_row = e.border_cells + e.lo_margin_rows + 2;
  e.start_col = e.border_cells + e.lo_margin_cols + 2;
  if ((is_ic_mode() && e.expansion != 1) || (is_ic_mode() && g.row_mode == 1)) e.start_row = e.start_col = 1;
  for (int pass = 1; pass <= 2; ++pass) {
    raster_pass p;
    p.pass = pass;
    p.fit_kind = fit_kind;
    std::vector<const image_typ*> order;
    if (e.main_image && plc_image_area_of(e.main_image).instances > 0) order.push_back(e.main_image);
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (i != e.main_image && plc_image_area_of(i).instances > 0) order.push_back(i);
    for (const image_typ* image : order) {
      process_pending_events();
      // Stopping here leaves new lists on the images already laid and the earlier ones on the
      // rest.
      if (plc_stop_requested() || e.abort) return;
      lay_image(image, p);
      // Only the first image laid in the pass sets the lines, which is the main one if it has
      // instances.
      if (!p.lines) {
        plc_collect_site_lines(image, pass == 2 ? 90 : 0);
        p.lines = true;
      }
    }
    plc_grid_clear_components(g.grid_rows, g.grid_cols);
  }
}
