// The space-tile debug view fills, highlights and picks tiles in the design
// view, which the GUI keeps above this floor; the GUI fills this in at start.
#pragma once

struct SpaceTile;

struct space_view_hook_table {
  void (*fill)(const SpaceTile* tile) = nullptr;
  void (*highlight)(const SpaceTile* tile, int mode) = nullptr;
  double (*units_per_pixel)() = nullptr;
};
extern space_view_hook_table space_view_hooks;

// Draws a tile filled in the colour of its flavour.
inline void space_view_fill(const SpaceTile* tile) {
  if (space_view_hooks.fill) space_view_hooks.fill(tile);
}
// Draws the tile's outline in the highlight colour; mode -1 also updates the
// debug view's tile fields.
inline void space_view_highlight(const SpaceTile* tile, int mode) {
  if (space_view_hooks.highlight) space_view_hooks.highlight(tile, mode);
}
// The size of one screen pixel in database units (1 without a view).
inline double space_view_units_per_pixel() {
  return space_view_hooks.units_per_pixel ? space_view_hooks.units_per_pixel() : 1.0;
}
