// The one holder of the program's current free-space plane (and of the
// space-tile router, itself a plane) with the state of the space-tile debug
// view: eight display flags, the picks, and the view's tile fields.
#pragma once

#include <cstdint>

class SpaceTilePlane;
struct SpaceTile;

// The display flags in the order of their debug keywords.
enum space_display_flag {
  SPACE_USED_TILES,
  SPACE_PROBE_BOUNDARIES,
  SPACE_TILE_BOUNDARIES,
  SPACE_TILE_FILLS,
  SPACE_TERMINATED_PROBES,
  SPACE_COST_TEXT,
  SPACE_CENTROID_LINES,
  SPACE_COST_PROJECTIONS,
  SPACE_DISPLAY_FLAG_COUNT
};

class SpaceTileHolder {
 public:
  SpaceTilePlane* router = nullptr;
  SpaceTilePlane* plane = nullptr;
  bool display[SPACE_DISPLAY_FLAG_COUNT] = {};
  bool graphics = false;
  // The debug window is open in engineering mode: only then do the view's
  // fields reach the GUI variables of the form "SpaceDebug".
  bool enabled = false;
  // The picks of the debug view.
  void* picked_probe = nullptr;
  int picked_index = 0;
  SpaceTile* picked_tile = nullptr;
  // The layer whose tiles the view draws and picks.
  int viewed_layer = 1;
  // The debug view's tile fields.
  const char* layer_type_viewed = "";
  const char* tile_flavor = "";
  const char* probe_fields = "";

  void set(SpaceTilePlane* p);
  void release(SpaceTilePlane* p);
  void setRouter(SpaceTilePlane* r);
  void routerGone(SpaceTilePlane* r);
  void pickAt(int32_t x, int32_t y);
  void showAt(int32_t x, int32_t y);
  void drawArea(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  // Prints and highlights the tiles of the current plane in the box
  // (corners in any order); at most five.
  void reportTiles(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Flips a display flag, refreshes the view's fields and repaints.
  void toggle(space_display_flag f);
};

SpaceTileHolder& space_tile_holder();

// The holder at start: no router, no plane, every display flag on, no picks.
void space_holder_init();
// Refreshes the debug view's fields from the holder, and, while the view
// is enabled, its GUI variables ("spaceDebugLayerTypeViewed", the display
// switches ...); optionally forgets the picks.
void space_debug_view_update(bool forget_picks);
// Toggles the display flag a debug keyword names ("used_tiles" ...
// "cost_projections", "spacetile_graphics"); false for other words.
bool space_debug_keyword(const char* keyword);
// "via_layer": advances the router's viewed via layer (forgetting the picks).
bool space_debug_via_keyword(const char* keyword);
// Sets the debug view's tile fields for a tile, or clears them for none.
void space_tile_flavor_fields(const SpaceTile* t);
