#include "gui/draw/space_tile_draw.h"

#include <cmath>
#include <cstdint>

#include "database/display/colour_table.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"

namespace {

// The pattern slots of free, used and blank tiles, and the hatches they
// show while the design names none.
constexpr int kFreeTileSlot = 74, kUsedTileSlot = 75, kBlankTileSlot = 76;
constexpr int kFreeTileHatch = 5, kUsedTileHatch = 7, kBlankTileHatch = 6;

int tile_pattern(int slot, int hatch) {
  const int p = category_pattern(slot);
  return p >= 0 ? p : hatch;
}

int32_t world(double v) { return static_cast<int32_t>(std::llround(v)); }

// The start points of a tile's sides, the first repeated at the end.
struct tile_ring {
  int32_t xs[9], ys[9];
  int n = 0;
};

void take_start(double x1, double y1, double, double, void* data) {
  auto* r = static_cast<tile_ring*>(data);
  if (r->n >= 8) return;
  const int32_t x = world(x1), y = world(y1);
  // Sides of no length start where the one before did.
  if (r->n > 0 && r->xs[r->n - 1] == x && r->ys[r->n - 1] == y) return;
  r->xs[r->n] = x, r->ys[r->n] = y;
  ++r->n;
}

// A side of a tile: a segment two pixels wide, or four pixels where the
// side has no length, so that a corner of an octagon still shows.
void draw_tile_edge(double x1, double y1, double x2, double y2, void*) {
  const int32_t u = units_per_pixel();
  const int32_t x = world(x1), y = world(y1);
  if (x1 == x2 && y1 == y2) {
    draw_world_pixel(x, y + u);
    draw_world_pixel(x + u, y);
    draw_world_pixel(x + u, y + u);
    draw_world_pixel(x, y);
    return;
  }
  draw_world_line(x, y, world(x2), world(y2), 2 * u);
}

}  // namespace

void space_tile_fill(const SpaceTile* t) {
  if (!t) return;
  const SpaceTileHolder& h = space_tile_holder();
  if (t->isUsed() && !h.display[SPACE_USED_TILES]) return;
  const int layer = t->layer ? t->layer->first_layer : 1;
  set_world_colour(slot_rgb(layer_range_slot(layer, layer)));
  set_world_fill(t->isBlank()  ? tile_pattern(kBlankTileSlot, kBlankTileHatch)
                 : t->isUsed() ? tile_pattern(kUsedTileSlot, kUsedTileHatch)
                               : tile_pattern(kFreeTileSlot, kFreeTileHatch));
  tile_ring ring;
  t->outline(take_start, &ring);
  if (ring.n >= 3) {
    ring.xs[ring.n] = ring.xs[0], ring.ys[ring.n] = ring.ys[0];
    draw_world_polygon(ring.xs, ring.ys, ring.n + 1, h.display[SPACE_TILE_BOUNDARIES]);
  }
  set_world_fill(0);
}

void space_tile_highlight(const SpaceTile* tile, int mode) {
  if (mode == -1) space_tile_flavor_fields(tile);
  if (!tile) return;
  set_world_colour(slot_rgb(colour_category::kHighlight));
  set_world_fill(0);
  tile->outline(draw_tile_edge, nullptr);
}

void draw_free_space_tiles() {
  SpaceTileHolder& h = space_tile_holder();
  if (!h.graphics || !view_canvas()) return;
  const view_window_rec box = view_cull_box();
  h.drawArea(box.xlo, box.ylo, box.xhi, box.yhi);
}

// Without a canvas there are no pixels: one unit each.
double view_units_per_pixel() {
  const double scale = view_scale();
  return scale > 0 ? 1.0 / scale : 1.0;
}
