// The holder of the current plane, the space-tile debug view's state and
// the free list of planes.
#include "geometry/tiling/space_tile_holder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include "geometry/tiling/space_design_hooks.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_internal.h"
#include "geometry/tiling/space_view_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"

using namespace space_tiling;

// Keeps one process-wide holder that names the current plane and the router, and turns debug
// keywords, picks and drawing requests into work on that plane. take_tile_plane pops a plane from
// a free list, or builds one, and makes it current; give_tile_plane resets it, puts it back and
// makes the holder let go of it. Changes to flags and picks go through space_debug_view_update,
// which first settles the picks, then derives the tile fields from them, and copies values to GUI
// variables only while the holder is enabled. The holder's own methods keep router either null or
// equal to plane, and while a router is set, picking and area drawing do nothing.
space_view_hook_table space_view_hooks;

namespace {

struct keyword {
  const char* word;
  space_display_flag flag;
  bool forgets_picks;
};

// Rows must stand in the order of the enum: toggle reads kKeywords[f] by flag value to learn
// whether the picks go, while space_debug_keyword searches by word. A row out of place would apply
// one flag's rule to another.
constexpr keyword kKeywords[SPACE_DISPLAY_FLAG_COUNT] = {
    {"used_tiles", SPACE_USED_TILES, true},
    {"probe_boundaries", SPACE_PROBE_BOUNDARIES, true},
    {"tile_boundaries", SPACE_TILE_BOUNDARIES, true},
    {"tile_fills", SPACE_TILE_FILLS, false},
    {"terminated_probes", SPACE_TERMINATED_PROBES, true},
    {"cost_text", SPACE_COST_TEXT, false},
    {"centroid_lines", SPACE_CENTROID_LINES, false},
    {"cost_projections", SPACE_COST_PROJECTIONS, false},
};

// The record whose tiles the view shows: that of the viewed layer, or
// record 0 on a plane of fewer than two records.
int viewed_record(const SpaceTilePlane* p) {
  if (p->recordCount() < 2) return 0;
  // The clamp is applied at each use and not stored, so viewed_layer may exceed the plane: 7 on a
  // plane of 4 records shows record 3, and -1 shows record 0.
  return std::clamp(space_tile_holder().viewed_layer, 0, p->recordCount() - 1);
}

// Pins a 64-bit value to the int32_t range instead of letting the cast wrap: 3000000000 becomes
// 2147483647.
int32_t saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Head of a last-in, first-out list threaded through free_next. Planes on it stay allocated, with
// their records and index.
SpaceTilePlane* free_planes = nullptr;

void set_debug_variable(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

// The switches of the debug window's check boxes; the tile boundaries have
// none.
struct display_variable {
  space_display_flag flag;
  const char* variable;
};
constexpr display_variable kDisplayVariables[] = {
    {SPACE_USED_TILES, "spaceDebugDisplayUsedTiles"},
    {SPACE_PROBE_BOUNDARIES, "spaceDebugDisplayProbes"},
    {SPACE_TILE_FILLS, "spaceDebugDisplayTileFills"},
    {SPACE_TERMINATED_PROBES, "spaceDebugDisplayTerminatedProbes"},
    {SPACE_COST_TEXT, "spaceDebugDisplayCostText"},
    {SPACE_CENTROID_LINES, "spaceDebugDisplayCentroidLines"},
    {SPACE_COST_PROJECTIONS, "spaceDebugDisplayCostProjections"},
};

constexpr const char* kProbeVariables[] = {
    "spaceDebugProbeCost",     "spaceDebugProbeHeapCost", "spaceDebugProbeTerminated", "spaceDebugProbeCxh",
    "spaceDebugProbeCyh",      "spaceDebugProbeCa",       "spaceDebugProbeCb",         "spaceDebugProbeCumulCxh",
    "spaceDebugProbeCumulCyh", "spaceDebugProbeCumulCa",  "spaceDebugProbeCumulCb",    "spaceDebugProbeFromTo",
    "spaceDebugProbeDirection"};

}  // namespace

// Built on the first call and never deleted, so a plane destroyed during program exit still finds
// a holder to call release and routerGone on.
SpaceTileHolder& space_tile_holder() {
  static SpaceTileHolder* h = [] {
    auto* holder = new SpaceTileHolder;
    for (bool& f : holder->display) f = true;
    return holder;
  }();
  return *h;
}

// Drops the plane and router pointers without freeing them. The graphics and enabled switches and
// the tile fields keep their values.
void space_holder_init() {
  SpaceTileHolder& h = space_tile_holder();
  h.router = h.plane = nullptr;
  for (bool& f : h.display) f = true;
  h.picked_probe = nullptr;
  h.picked_index = 0;
  h.picked_tile = nullptr;
  h.viewed_layer = 1;
}

void space_tile_flavor_fields(const SpaceTile* t) {
  SpaceTileHolder& h = space_tile_holder();
  h.layer_type_viewed = t ? "SpaceTile" : "";
  h.tile_flavor = space_tile_flavor(t);
  h.probe_fields = "";
  if (!h.enabled) return;
  set_debug_variable("spaceDebugLayerTypeViewed", "SpaceTile");
  set_debug_variable("spaceDebugViaLayerViewed", "");
  set_debug_variable("spaceDebugTileFlavor", h.tile_flavor);
  for (const char* name : kProbeVariables) set_debug_variable(name, "");
}

void space_debug_view_update(bool forget_picks) {
  SpaceTileHolder& h = space_tile_holder();
  // Must come before the refresh, because the tile fields below are read from picked_tile.
  if (forget_picks) {
    h.picked_probe = nullptr;
    h.picked_index = 0;
    h.picked_tile = nullptr;
  }
  if (!h.enabled) {
    space_tile_flavor_fields(h.plane ? h.picked_tile : nullptr);
    return;
  }
  // Stand-in until the space-tile router shows its probes: a router's plane
  // shows its picked tile as a bare plane does.
  if (h.plane) space_tile_flavor_fields(h.picked_tile);
  else {
    space_tile_flavor_fields(nullptr);
    set_debug_variable("spaceDebugLayerTypeViewed", "<none>");
    set_debug_variable("spaceDebugViaLayerViewed", "");
  }
  for (const display_variable& d : kDisplayVariables) set_debug_variable(d.variable, h.display[d.flag] ? "on" : "off");
  set_debug_variable("spaceDebugDisplayGraphics", h.graphics ? "on" : "off");
}

bool space_debug_keyword(const char* word) {
  if (!word) return false;
  for (const keyword& k : kKeywords) {
    if (std::strcmp(word, k.word) == 0) {
      space_tile_holder().toggle(k.flag);
      return true;
    }
  }
  // This switch is no display flag and so has no row in the table; the refresh and repaint that
  // toggle does for the others are done here.
  if (std::strcmp(word, "spacetile_graphics") == 0) {
    space_tile_holder().graphics = !space_tile_holder().graphics;
    space_debug_view_update(false);
    repaint_view(2);
    return true;
  }
  return false;
}

bool space_debug_via_keyword(const char* word) {
  if (!word || std::strcmp(word, "via_layer") != 0) return false;
  // Stand-in until the space-tile router brings its via layer pairs: the
  // picks go.
  space_debug_view_update(true);
  return true;
}

void SpaceTileHolder::toggle(space_display_flag f) {
  // The flag indexes both display and kKeywords, so values outside the enum are refused first.
  if (f < 0 || f >= SPACE_DISPLAY_FLAG_COUNT) return;
  display[f] = !display[f];
  space_debug_view_update(kKeywords[f].forgets_picks);
  repaint_view(2);
}

void SpaceTileHolder::set(SpaceTilePlane* p) {
  plane = p;
  // Setting any plane other than the router, null included, ends the router's role. When p is the
  // router itself, the router stays and the tile fields are left alone.
  if (router && router != p) router = nullptr;
  if (!router) space_tile_flavor_fields(nullptr);
}

void SpaceTileHolder::release(SpaceTilePlane* p) {
  // Only the current plane can be released. If A is taken, then B, giving A back leaves B current
  // and the picks untouched.
  if (!p || plane != p) return;
  plane = nullptr;
  if (router == p) router = nullptr;
  space_debug_view_update(true);
}

void SpaceTileHolder::setRouter(SpaceTilePlane* r) {
  router = plane = r;
  space_tile_flavor_fields(nullptr);
}

void SpaceTileHolder::routerGone(SpaceTilePlane* r) {
  // After release has run for the same plane the router is already null, so the destructor's
  // second call ends here.
  if (!r || router != r) return;
  router = plane = nullptr;
  space_debug_view_update(true);
}

void SpaceTileHolder::pickAt(int32_t x, int32_t y) {
  if (!router && plane) plane->pickTile(x, y);
}

// Stand-in until the design view draws tiles: nothing is shown.
void SpaceTileHolder::showAt(int32_t, int32_t) {}

void SpaceTileHolder::drawArea(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (!router && plane) plane->drawTiles(xlo, ylo, xhi, yhi);
}

void SpaceTileHolder::reportTiles(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!plane) return;
  const octagon_bounds box =
      box_octagon(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  int count = 0;
  SpaceTileIter* it = take_tile_iterator();
  for (int layer = 1; layer <= space_design_layer_count() && layer < plane->recordCount(); ++layer) {
    if (!space_layer_visible(layer)) continue;
    it->startOctagon(box, layer, 2, plane);
    while (SpaceTile* t = it->next()) {
      // The sixth tile only proves that there are more: five have been printed by then. The count
      // runs across layers, and the iterator has to be given back on this early exit too.
      if (++count == 6) {
        if (trace_output_on) out_printf("## Report truncated after %d space tiles\n", 5);
        give_tile_iterator(it);
        return;
      }
      space_tile_print(t);
      space_view_highlight(t, 0);
    }
  }
  give_tile_iterator(it);
}

// -- drawing and picking ------------------------------------------------------------------------

void SpaceTilePlane::drawTiles(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  SpaceTileIter* it = take_tile_iterator();
  it->startClamped(xlo, ylo, xhi, yhi, viewed_record(this), 2, this);
  while (SpaceTile* t = it->next()) space_view_fill(t);
  give_tile_iterator(it);
}

void SpaceTilePlane::pickTile(int32_t x, int32_t y) {
  SpaceTileHolder& h = space_tile_holder();
  // Two screen pixels in design units, held in 64 bits so that x - d and x + d cannot wrap before
  // saturate. With 10 units per pixel, a click at x = 100 gives 80 to 120, which is 160 to 240 in
  // doubled units.
  const int64_t d = static_cast<int64_t>(2 * space_view_units_per_pixel());
  const octagon_bounds box = box_octagon(saturate(x - d), saturate(y - d), saturate(x + d), saturate(y + d));
  SpaceTileIter* it = take_tile_iterator();
  it->startOctagon(box, viewed_record(this), 2, this);
  SpaceTile* picked = nullptr;
  while (SpaceTile* t = it->next()) {
    // The tile must cover the whole box in all four coordinates, so a click close to a tile's edge
    // can pick nothing.
    const bool holds = t->xlo <= box.xlo && t->xhi >= box.xhi && t->ylo <= box.ylo && t->yhi >= box.yhi &&
                       t->alo <= box.alo && t->ahi >= box.ahi && t->blo <= box.blo && t->bhi >= box.bhi;
    if (holds && (!t->isUsed() || h.display[SPACE_USED_TILES])) {
      picked = t;
      break;
    }
  }
  give_tile_iterator(it);
  // A miss keeps the previous pick.
  if (!picked) return;
  h.picked_tile = picked;
  h.picked_probe = nullptr;
  h.picked_index = 0;
  space_debug_view_update(false);
  repaint_view(2);
  space_view_highlight(picked, -1);
}

// -- the free list of planes -------------------------------------------------------------------

SpaceTilePlane* take_tile_plane() {
  SpaceTilePlane* p = free_planes;
  if (p) {
    free_planes = p->free_next;
    p->free_next = nullptr;
    // A plane kept from a design with fewer layers is made again.
    if (p->recordCount() < space_design_layer_count() + 1) p->init(space_design_layer_count() + 1);
  } else {
    // One record more than there are layers, since record 0 exists beside layers 1 and up.
    p = new SpaceTilePlane(space_design_layer_count() + 1);
  }
  space_tile_holder().set(p);
  return p;
}

void give_tile_plane(SpaceTilePlane* p) {
  if (!p) return;
  // The plane must not be on the list already: pushing the head again would make free_next point
  // to itself.
  p->free_next = free_planes;
  free_planes = p;
  p->reset();
  space_tile_holder().release(p);
}
