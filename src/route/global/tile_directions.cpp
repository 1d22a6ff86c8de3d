// The preferred routing direction of each tile: pins learn the block side
// through which they must leave, channels along block sides take direction
// votes, and the layers' own directions are written into every tile.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/variables.h"
#include "runtime/messages.h"

namespace {

// Five values per cell: the two vote pairs (horizontal, vertical) and the
// exclusion flag.
struct tile_votes {
  uint16_t h1 = 0, v1 = 0, h2 = 0, v2 = 0;
  uint8_t excluded = 0;
};
// Indexed by cell index. Empty means no exclusions and no scores, which is the state outside
// groute_mark_directions.
std::vector<tile_votes> votes;

// Stand-in until the global pass loop keeps the characteristic component
// area (groute_component_area): none, so the tile area decides.
double groute_component_area() { return 0.0; }

// A component spanning more than 90 percent of the board in both directions is not a block,
// whatever its pins. Otherwise an area of at least the given one, or more than 20 pins, makes it
// one.
bool groute_big_component(const place_typ* comp, double area) {
  box_typ b{};
  if (!component_box(comp, b)) return false;
  const design_box p = pcb_boundary_box();
  const double w = static_cast<double>(b.xhi) - b.xlo, h = static_cast<double>(b.yhi) - b.ylo;
  if (w > 0.9 * (static_cast<double>(p.xhi) - p.xlo) && h > 0.9 * (static_cast<double>(p.yhi) - p.ylo)) return false;
  if (w * h >= area) return true;
  int pins = 0;
  for (const term_typ* t = comp->pins; t; t = t->next_in_list) ++pins;
  return pins > 20;
}

bool covers_design_side(const box_typ& b) {
  const design_box p = pcb_boundary_box();
  return b.xlo <= p.xlo && b.ylo <= p.ylo && b.xhi >= p.xhi && b.yhi >= p.yhi;
}

uint32_t layer_bits(int kind) { return kind == 1 ? (gtile_dir::kPreferH | gtile_dir::kLayerH) : (gtile_dir::kPreferV | gtile_dir::kLayerV); }

// The side bits of every pin of a block or covering component, and of
// small components near the design boundary.
void block_pin_sides(double area) {
  const design_box p = pcb_boundary_box();
  for (gnet_typ* g = groute.gnets; g; g = g->next)
    for (gterm_typ* t = g->gterms; t; t = t->next) {
      if (t->flags & gterm_flags::kAtTile) continue;
      for (gpin_typ* gp = t->gpins; gp; gp = gp->next)
        for (gpin_shape_typ* s = gp->shapes; s; s = s->next) {
          const term_typ* term = gpin_shape_term(s);
          // A shape that already has a side keeps it, so running this again adds no second side.
          if (!term || (s->flags & gpin_bits::kSideFieldMask)) continue;
          place_typ* comp = term->component();
          box_typ cb{};
          if (!comp || !component_box(comp, cb)) continue;
          int32_t xlo, ylo, xhi, yhi;
          if (!gpin_shape_box(s, &xlo, &ylo, &xhi, &yhi)) continue;
          const int L = gtile_grid.cell(s->cell) ? gtile_grid.cell(s->cell)->layer : 1;
          // The tolerance is three wire pitches of the pin's layer. The base pitch is set by
          // groute_init_layer_sizes with print on, so the sizes have to be set up first.
          const int32_t m = 3 * glayer.info[L].base_wire_pitch;
          uint32_t sides = 0;
          // The pin fills its component to within the tolerance, so the board edges decide instead
          // of the component's sides. Near the lower edge it gets the top bit, near the left edge
          // the right bit, and so leaves inwards. In a corner two bits are set, far from the edges
          // none.
          if (xlo - cb.xlo <= m && cb.xhi - xhi <= m && ylo - cb.ylo <= m && cb.yhi - yhi <= m) {
            if (cb.ylo - p.ylo <= m) sides |= 1u << 6;
            if (p.yhi - cb.yhi <= m) sides |= 1u << 7;
            if (cb.xlo - p.xlo <= m) sides |= 1u << 8;
            if (p.xhi - cb.xhi <= m) sides |= 1u << 9;
          } else {
            const bool covering = covers_design_side(cb);
            if (!covering && !groute_big_component(comp, area)) continue;
            const int32_t cx = (xlo + xhi) >> 1, cy = (ylo + yhi) >> 1;
            const int64_t d[4] = {static_cast<int64_t>(cb.yhi) - cy, static_cast<int64_t>(cy) - cb.ylo,
                                  static_cast<int64_t>(cb.xhi) - cx, static_cast<int64_t>(cx) - cb.xlo};
            int side = 1;
            // The strict comparison leaves ties with the lower code, in the order top, bottom,
            // right, left. Distances 40, 200, 15 and 300 give side 3, which becomes bit 8 below.
            for (int k = 2; k <= 4; ++k)
              if (std::llabs(d[k - 1]) < std::llabs(d[side - 1])) side = k;
            // For a component around the whole board, a pin close to the border leaves towards the
            // middle, so the side is turned to the opposite one; pins farther in get none.
            if (covering) {
              if (std::llabs(d[side - 1]) > m) continue;
              side = side == 1 ? 2 : side == 2 ? 1 : side == 3 ? 4 : 3;
            }
            sides = 1u << (5 + side);
          }
          s->flags |= sides;
        }
    }
}

// The runs of one channel vote along the row and column of a tile.
void tile_direction_by_neighbours(gtile_typ* t) {
  const uint32_t vote = (t->dir_word & gtile_dir::kChannelMask) >> 10;
  (void)vote;
  int vh = 0, vv = 0;
  const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
  for (int k = 0; k < 4; ++k) {
    uint32_t run = 0;
    int count = 0;
    // The nearest neighbour sets the vote of the run, and the first different vote or the grid
    // edge ends it. Votes 1, 1, 2 to the right add 2 to vh; a run of vote 0 or 3 adds nothing and
    // still hides what lies behind it.
    for (int c = t->col + dc[k], r = t->row + dr[k];; c += dc[k], r += dr[k]) {
      const gtile_typ* n = gtile_grid.at(c, r, t->layer);
      if (!n) break;
      const uint32_t v = (n->dir_word & gtile_dir::kChannelMask) >> 10;
      if (count == 0) run = v;
      else if (v != run) break;
      ++count;
    }
    if (run == 1) vh += count;
    else if (run == 2) vv += count;
  }
  const layer_typ* l = layer_record(t->layer);
  const bool follows = l && (l->flags & layer_flags::kChannelParallel);
  int kind = 0;
  // Horizontal is tried first and wins unless the vertical count is at least one and a half times
  // as large: 2 horizontal against 2 vertical gives horizontal, 2 against 3 gives vertical. With
  // no counts neither test holds and the tile keeps its bits.
  if (2 * vv < 3 * vh) kind = 1;
  else if (2 * vh < 3 * vv) kind = 2;
  if (!kind) return;
  const int layer_kind = follows ? kind : 3 - kind;
  // The channel bits stay untouched, since tiles visited later still read this tile's vote for
  // their own runs.
  t->dir_word = (t->dir_word & ~(gtile_dir::kPreferMask | gtile_dir::kLayerMask)) |
                (layer_kind == 1 ? gtile_dir::kPreferH | gtile_dir::kLayerH : gtile_dir::kPreferV | gtile_dir::kLayerV);
}

}  // namespace

// Adds a weighted vote for one direction, kind 1 horizontal and otherwise vertical. A tile with no
// preference or both takes the direction at once; a tile set the other way turns when the new
// direction leads by more than 3, so 10 against 6 turns it and 9 against 6 does not.
void set_tile_direction(int c, int r, int layer, int kind, int weight) {
  gtile_typ* t = gtile_grid.at(c, r, layer);
  if (!t) return;
  const int32_t cell = gtile_grid.cellIndex(c, r, layer);
  if (!votes.empty() && votes[cell].excluded) return;
  int32_t own = 0, other = 0;
  if (!votes.empty()) {
    tile_votes& v = votes[cell];
    if (kind == 1) v.h1 = static_cast<uint16_t>(v.h1 + weight), v.h2 = static_cast<uint16_t>(v.h2 + weight);
    else v.v1 = static_cast<uint16_t>(v.v1 + weight), v.v2 = static_cast<uint16_t>(v.v2 + weight);
    own = kind == 1 ? (v.h1 + v.h2) / 2 : (v.v1 + v.v2) / 2;
    other = kind == 1 ? (v.v1 + v.v2) / 2 : (v.h1 + v.h2) / 2;
  }
  const uint32_t pref = t->dir_word & gtile_dir::kPreferMask;
  const uint32_t want = kind == 1 ? gtile_dir::kPreferH : gtile_dir::kPreferV;
  if (pref == 0 || pref == gtile_dir::kPreferMask || (pref != want && own > other + 3))
    t->dir_word = (t->dir_word & ~(gtile_dir::kPreferMask | gtile_dir::kLayerMask)) | layer_bits(kind);
  // The preference and layer bits are copied into the channel and block fields, so
  // groute_apply_layer_directions can still read the vote there after the preference has been
  // overwritten.
  const uint32_t p2 = (t->dir_word & gtile_dir::kPreferMask) >> 8;
  const uint32_t lb = (t->dir_word & gtile_dir::kLayerMask) >> 12;
  t->dir_word = (t->dir_word & ~(gtile_dir::kChannelMask | gtile_dir::kBlockMask)) | (p2 << 10) | (lb << 14);
}

void groute_apply_layer_directions() {
  bool special_any = false;
  std::vector<bool> special(design_layer_count + 1, false);
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!groute_routing_layer(z)) continue;
    const layer_typ* l = layer_record(z);
    if ((l->flags & (layer_flags::kChannelParallel | layer_flags::kChannelPerpendicular)) && groute.local_direction_mode != 3) {
      special[z] = special_any = true;
      continue;
    }
    uint32_t bits = 0;
    // In these masks the low pair of bits is the preference and the high pair the layer's
    // direction; 1 is horizontal, 2 vertical, 3 both.
    if (l->direction == LAYER_VERTICAL) bits = 0x2200;
    else if (l->direction == LAYER_HORIZONTAL) bits = 0x1100;
    else if (l->direction == LAYER_ORTHOGONAL) bits = 0x3300;
    else continue;
    for (int r = 1; r <= gtile_grid.rows; ++r)
      for (int c = 1; c <= gtile_grid.cols; ++c)
        if (gtile_typ* t = gtile_grid.at(c, r, z)) t->dir_word = (t->dir_word & ~0x3300u) | bits;
  }
  // A mode of 0 is undecided and becomes 2 when some layer goes by channels, else 3. A mode set
  // beforehand stands.
  if (groute.local_direction_mode == 0) groute.local_direction_mode = special_any ? 2 : 3;
  if (groute.applied_direction_mode == 0) groute.applied_direction_mode = groute.local_direction_mode;
  if (!special_any) return;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!special[z]) continue;
    layer_typ* l = layer_record(z);
    const bool follows = (l->flags & layer_flags::kChannelParallel) != 0;
    for (int r = 1; r <= gtile_grid.rows; ++r)
      for (int c = 1; c <= gtile_grid.cols; ++c) {
        gtile_typ* t = gtile_grid.at(c, r, z);
        if (!t) continue;
        const uint32_t vote = (t->dir_word & gtile_dir::kChannelMask) >> 10;
        if (vote == 1 || vote == 2) {
          // 3 minus the vote swaps 1 and 2, so a perpendicular layer crosses the channel.
          const int kind = follows ? static_cast<int>(vote) : 3 - static_cast<int>(vote);
          t->dir_word = (t->dir_word & ~0x3300u) | (kind == 1 ? 0x1100u : 0x2200u);
        } else {
          tile_direction_by_neighbours(t);
        }
      }
    // The tiles of the layer may now differ in direction, so the record no longer names a single
    // one.
    l->direction = LAYER_ORTHOGONAL;
    char name[300];
    std::snprintf(name, sizeof name, "%s_direction", l->name ? l->name : "");
    gui_set_variable_int(name, 3);
  }
}

// Exit sides are marked in applications 0 and 1; the layer directions are applied whatever the
// application.
void groute_mark_directions(bool apply, bool block_pins_only) {
  // Stand-in until wiring clean-up marks the vias of a terminal
  // (set_via_mark, mark_via_used): pins take no exit side from their vias.
  if (groute.application == 0 || groute.application == 1) {
    const double area = std::max(groute_component_area(), static_cast<double>(groute.tile_size) * groute.tile_size);
    if (apply) {
      votes.assign(gtile_grid.cells.size(), tile_votes{});
      for (place_typ* comp = place_typ::firstPlace(); comp; comp = comp->next) {
        box_typ b{};
        // Tiles under small components are shut out on every layer, so votes do not turn them.
        if (groute_big_component(comp, area) || !component_box(comp, b)) continue;
        const int c0 = gtile_col_of(b.xlo), c1 = gtile_col_of(b.xhi), r0 = gtile_row_of(b.ylo), r1 = gtile_row_of(b.yhi);
        for (int z = 1; z <= gtile_grid.layers; ++z)
          for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) votes[gtile_grid.cellIndex(c, r, z)].excluded = 1;
      }
    }
    block_pin_sides(area);
    // Stand-in until post-route optimisation finds the channel beside a
    // block side (the channel finder): block sides vote for no channel.
    (void)block_pins_only;
    // Stand-in until the local-direction set-up selects the by-pin-layer
    // mode: the pin-layer and blockage marking of that mode never runs.
    votes.clear();
    votes.shrink_to_fit();
  }
  if (apply) groute_apply_layer_directions();
}
