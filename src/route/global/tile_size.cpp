// The tile size of the global router, the per-layer sizes in database units
// and in capacity units, and which layers a via path between two layers
// crosses.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "database/layers.h"
#include "database/properties.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "route/fanout/via_table.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "rules/compiled_rules.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// A positive current width on the layer record goes before the width from the layer's routing
// data; a missing layer gives 0.
int32_t groute_layer_wire_width(int z) {
  const layer_typ* l = layer_record(z);
  if (!l) return 0;
  return l->current_width > 0 ? l->current_width : layer_route(z).wire_width;
}

// An unset table entry falls back to the layer's own clearance for wire against wire alone; other
// pairs without a value give 0. The result is already scaled, so callers must not scale it again.
int32_t groute_rule_clearance(int z, int a, int b) {
  const layer_typ* l = layer_record(z);
  const rule_typ* r = l ? current_rule_on_layer(z) : nullptr;
  int32_t v = r ? r->clearance[a][b] : rule_typ::kUnset;
  if (v < 0 && a == RULE_WIRE && b == RULE_WIRE && l) v = l->current_clearance > 0 ? l->current_clearance : layer_route(z).clearance;
  return v < 0 ? 0 : scaled(v);
}

bool groute_routing_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->routable && !l->cut;
}

namespace {

int32_t tile_size_copy = 0;  // the pass loop's copy

// The smallest wire width plus wire clearance over the routing layers, and
// their average.
void routing_pitches(int32_t* minimum, int32_t* average) {
  int64_t sum = 0;
  int count = 0;
  int32_t low = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!groute_routing_layer(z)) continue;
    const int32_t p = groute_layer_wire_width(z) + groute_rule_clearance(z, RULE_WIRE, RULE_WIRE);
    sum += p;
    low = count == 0 ? p : std::min(low, p);
    ++count;
  }
  *minimum = low;
  *average = count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

void print_user(char* text, int32_t v) { std::snprintf(text, 40, "%1.2f", to_user_units(v)); }

}  // namespace

// Keeps the user's size, then asks when it holds more than 100 wire pitches, or 500 with pin
// optimisation active. The division rounds down: with a pitch of 200, a size of 20199 still passes
// and 20200 asks. An answer of 0 cuts the size to 20000.
void groute_check_tile_size(int32_t size) {
  groute.user_tile_size = size;
  if (size <= 0) return;
  const int32_t factor = groute.pin_opt_active ? 500 : 100;
  int32_t minimum = 0, average = 0;
  routing_pitches(&minimum, &average);
  if (minimum <= 0 || size / minimum <= factor) return;
  char a[40], b[40];
  print_user(a, size);
  print_user(b, factor * minimum);
  if (ask_message(true, "grouteTileSizeTooBig", a, b) == 0) groute.user_tile_size = factor * minimum;
}

int32_t groute_get_user_tile_size() { return groute.user_tile_size; }

void groute_set_tile_scale(double scale) {
  if (scale > 0) groute.tile_scale = scale;
}

int32_t groute_choose_tile_size() {
  set_rules_for_wire(nullptr);
  // A built grid is kept when no scale is set and the user's size is absent or unchanged. With a
  // scale set, the grid is deleted and the size chosen anew on each call.
  if (groute.tiles_built) {
    if (groute.tile_scale <= 0 && (groute.user_tile_size <= 0 || groute.user_tile_size == groute.tile_size))
      return groute.tile_size;
    gtile_grid_delete();
    groute.applied_direction_mode = 0;
  }
  groute.tiles_built = true;
  int32_t minimum = 0, average = 0;
  routing_pitches(&minimum, &average);
  int32_t limit = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!groute_routing_layer(z)) continue;
    const int32_t w = layer_route(z).limit_way;
    if (w > 0 && (limit == 0 || w < limit)) limit = w;
  }
  const int32_t zs = zone_size;
  const int32_t n = average > 0 ? zs / average : 0;
  // The fewer average pitches fit in a zone, the more zones a tile spans. With a zone of 1000, a
  // pitch of 300 gives 3 and a tile of 3000, 150 gives 6 and 2000, 100 gives 10 and 1000. No
  // routing layer leaves n at 0 and so three zones.
  int32_t size = n < 5 ? 3 * zs : n < 10 ? 2 * zs : zs;
  // Shrinks by whole zones until the smallest limit_way is no longer exceeded, but not below one
  // zone: 3000 against a limit of 1500 goes to 2000, then 1000.
  if (limit > 0 && limit < size && size > zs)
    while (limit < size && size - zs >= zs) size -= zs;
  if (groute.user_tile_size > 0) size = groute.user_tile_size;
  else if (groute.tile_scale > 0) size = static_cast<int32_t>(std::lround(size * groute.tile_scale));
  groute.tile_size = tile_size_copy = size;
  groute.tile_half = size >> 1;
  if (trace_output_on) out_printf("## Tile size = %d\n", size);
  return size;
}

void groute_alloc_layer_tables() {
  const int n = design_layer_count;
  if (glayer.n != n || glayer.info.empty()) {
    glayer.n = n;
    const size_t sq = static_cast<size_t>(n + 1) * (n + 1);
    glayer.info.assign(n + 1, glayer_info{});
    glayer.pair_via.assign(sq, nullptr);
    glayer.pair_hops.assign(sq, 0);
    glayer.pair_span_count.assign(sq, 0);
    // Ten words a pair: eight hold one bit per layer, up to 256 layers, and words 8 and 9 the
    // lowest and highest layer.
    glayer.pair_span.assign(sq * 10, 0u);
  }
  // The free capacity is the run's own count (the layer-pair set-up makes
  // it): a run without layer pairs does not inherit an earlier run's.
  for (glayer_info& g : glayer.info) g.free_tracks = 0;
  glayer.side_wall_capacitance.assign(n + 1, 0.0);
  glayer.area_capacitance.assign(n + 1, 1.0);
  glayer.sheet_resistance.assign(n + 1, 1.0);
  for (int z = 1; z <= n; ++z) {
    layer_typ* l = layer_record(z);
    if (!l) continue;
    const char* names[3] = {"side_wall_capacitance_coeff", "area_capacitance_coeff", "sheet_resistance"};
    std::vector<double>* out[3] = {&glayer.side_wall_capacitance, &glayer.area_capacitance, &glayer.sheet_resistance};
    for (int k = 0; k < 3; ++k) {
      int object_kind = PROP_LAYER, kind = 0;
      property_value_text value;
      if (find_object_property(l, &object_kind, names[k], &value, &kind, false) != 0) continue;
      if (kind == 1) (*out[k])[z] = value.int_value;
      else if (kind == 2) (*out[k])[z] = value.real_value;
    }
  }
}

// Compresses a cost into a small factor, more coarsely as it grows: 25 gives 3, 100 gives 50 / 10
// + 1 = 6, 1000 gives 73 / 10 + 1 = 8. The value 2048 gives 30000, larger ones 11, and zero or
// less the default.
int32_t groute_layer_cost_factor(int cost, int32_t default_cost) {
  if (cost <= 0) return default_cost;
  if (cost == 2048) return 30000;
  int32_t scale;
  if (cost <= 25) scale = cost;
  else if (cost <= 100) scale = (cost - 25) / 3 + 25;
  else if (cost < 2048) scale = (cost - 100) / 38 + 50;
  else scale = 100;
  return scale / 10 + 1;
}

// A pass with print on sets the base pitches and makes 100 stand for one pitch; other passes state
// the sizes under the rules in force in hundredths of those base values. A print pass therefore
// has to come first for the ratios to mean anything.
void groute_init_layer_sizes(bool print, bool keep_width, bool use_current, int32_t default_cost,
                             const gwire_typ* gwire) {
  const int n = design_layer_count;
  if (glayer.n != n || glayer.info.empty()) groute_alloc_layer_tables();
  for (int i = 1; i <= n; ++i) {
    glayer_info& g = glayer.info[i];
    const layer_typ* li = layer_record(i);
    int32_t wire_width = groute_layer_wire_width(i);
    int32_t W = wire_width, H = wire_width;
    for (int j = 1; j <= n; ++j) {
      const layer_typ* lj = layer_record(j);
      if ((li && li->cut) || (lj && lj->cut)) {
        glayer.pair_via[glayer.idx(i, j)] = nullptr;
        continue;
      }
      if (j == i) continue;
      term_typ* v = select_via_for_layers(i, j);
      glayer.pair_via[glayer.idx(i, j)] = v;
      if (!v) continue;
      for (const shape_typ* s = v->shape; s; s = s->next) {
        if (s->zlo > i || s->zhi < i) continue;
        W = std::max(W, s->xhi - s->xlo);
        H = std::max(H, s->yhi - s->ylo);
      }
    }
    // The smaller extent is taken both ways, so 600 by 400 counts as 400 square.
    W = H = std::min(W, H);
    if (!keep_width) {
      W = H = std::max(wire_width, W);
      wire_width = W;
    }
    int32_t clearance = groute_rule_clearance(i, RULE_WIRE, RULE_WIRE);
    // With a base pitch of width plus clearance c0 this comes to 2c - c0: clearance 150, base
    // width 200 and base pitch 300 give 200. The base values are those of the last print pass.
    if (use_current) clearance = 2 * clearance + g.base_wire_width - g.base_wire_pitch;
    else if (gwire && gwire->layer_clear) clearance = std::max(clearance, gwire->layer_clear[i]);
    const int32_t wire_via = groute_rule_clearance(i, RULE_WIRE, RULE_VIA);
    const int32_t via_clear = groute_rule_clearance(i, RULE_VIA, RULE_VIA);
    if (print && trace_output_on)
      out_printf("## layer %d has wire width, wire clear, via width, via height, via clear is %d,%d,%d,%d,%d\n", i,
                 wire_width, clearance, W, H, via_clear);
    g.wire_clear = clearance;
    g.wire_width = wire_width;
    g.via_width = W;
    g.via_height = H;
    g.via_clear = via_clear;
    int32_t wire_pitch = std::max(wire_width + clearance, 1);
    int32_t px = 0, py = 0, ox = 0, oy = 0;
    get_layer_wire_grid(i, &px, &py, &ox, &oy);
    const int dir = li ? li->direction : 0;
    int32_t p = 0;
    bool rounded = true;
    // Vertical wires are spaced in x, so their pitch follows the x grid, and horizontal ones the y
    // grid. Otherwise the mean of the two grids is taken, or the one that is set.
    if (groute.local_direction_mode == 3 && dir == LAYER_VERTICAL) {
      p = px;
      rounded = px > 0;
    } else if (groute.local_direction_mode == 3 && dir == LAYER_HORIZONTAL) {
      p = py;
      rounded = py > 0;
    } else {
      p = px > 0 && py > 0 ? (px + py) / 2 : std::max(px, py);
    }
    // Rounds up to a whole number of grid steps: on a grid of 100, 310 becomes 400 and 300 stays.
    if (rounded && p > 0) wire_pitch = ((wire_pitch - 1) / p + 1) * p;
    int32_t via_pitch = std::max(via_clear + (H + 1) / 2 + W / 2, 1);
    if (print) {
      g.base_wire_pitch = wire_pitch;
      g.base_wire_width = wire_width;
      g.track_unit = kTrackUnit;
      g.base_via_pitch_x = std::max(W + via_clear, 1);
      g.base_via_pitch_y = std::max(H + via_clear, 1);
      g.via_unit = kTrackUnit;
      g.flags = (!groute.user_directions && li && li->routable && (dir == LAYER_VERTICAL || dir == LAYER_HORIZONTAL)) ? 1 : 0;
    }
    g.cost_a = g.cost_b = groute_layer_cost_factor(li ? li->length_cost : 0, default_cost);
    const int32_t base = std::max(g.base_wire_pitch, 1);
    // The product is formed in 64 bits before dividing. A wire pitch and base of 300 with a via
    // needing 450 gives 150, of which 50 is the extra a via takes over a wire.
    g.via_blk_h = static_cast<int32_t>(static_cast<int64_t>(std::max(wire_pitch, H + wire_via)) * 100 / base);
    g.via_blk_v = static_cast<int32_t>(static_cast<int64_t>(std::max(wire_pitch, W + wire_via)) * 100 / base);
    wire_pitch = print ? 100 : static_cast<int32_t>(static_cast<int64_t>(wire_pitch) * 100 / base);
    g.wire_pitch = wire_pitch;
    g.via_extra_h = g.via_blk_h - wire_pitch;
    g.via_extra_v = g.via_blk_v - wire_pitch;
    g.direction = dir;
    if (print) {
      if (trace_output_on)
        out_printf("##  scaled: wire, via_blk_h, via_blk_v, via is %d,%d,%d,%d\n", wire_pitch, g.via_blk_h, g.via_blk_v,
                   100);
      via_pitch = 100;
    } else {
      const int32_t d = std::max((g.base_via_pitch_y + 1) / 2 + g.base_via_pitch_x / 2, 1);
      via_pitch = static_cast<int32_t>(static_cast<int64_t>(via_pitch) * 100 / d);
    }
    g.via_pitch = via_pitch;
    // The field holds the maximum stagger on a board and the maximum
    // segment on a chip; the global search limits straight runs by it either way.
    const rule_typ* rule = li ? current_rule_on_layer(i) : nullptr;
    const int32_t max_segment = rule ? rule->max_stagger : rule_typ::kUnset;
    // The distance in tiles, rounded down plus one and capped at 65535: 2500 over tiles of 1000
    // gives 3. Zero means that no maximum is set or the tile size is not yet known.
    g.max_segment_tiles =
        max_segment > 0 && groute.tile_size > 0 ? std::min<int32_t>(max_segment / groute.tile_size + 1, 65535) : 0;
  }
  // A field left at 1 takes the value of the first layer that has more.
  auto fill = [n](int32_t glayer_info::*f) {
    int32_t donor = 0;
    for (int z = 1; z <= n && donor == 0; ++z)
      if (glayer.info[z].*f > 1) donor = glayer.info[z].*f;
    if (donor == 0) return;
    for (int z = 1; z <= n; ++z)
      if (glayer.info[z].*f == 1) glayer.info[z].*f = donor;
  };
  fill(&glayer_info::wire_pitch);
  fill(&glayer_info::via_pitch);
  fill(&glayer_info::base_wire_pitch);
  fill(&glayer_info::base_via_pitch_x);
  fill(&glayer_info::base_via_pitch_y);
  groute_init_via_spans();
}

namespace {

void recompute_span_ends(int i, int j) {
  int lo = 0, hi = 0;
  for (int z = 1; z <= glayer.n && z <= 256; ++z)
    if (glayer.spanHas(i, j, z)) {
      if (lo == 0) lo = z;
      hi = z;
    }
  glayer.span(8, i, j) = static_cast<uint32_t>(lo);
  glayer.span(9, i, j) = static_cast<uint32_t>(hi);
}

// Enters the layers that the via's shapes cover as reached from i towards j;
// a via through three or more layers reaches each of them directly.
void via_span_set(int i, int j, const term_typ* via) {
  if (!via || !via->shape) return;
  // Layer z is bit z - 1, so layer 34 is bit 1 of word 1. Bits are added to what is there, which
  // relies on groute_init_via_spans having cleared the words.
  for (const shape_typ* s = via->shape; s; s = s->next)
    for (int z = std::max<int>(s->zlo, 1); z <= s->zhi && z <= 256; ++z) glayer.span((z - 1) / 32, i, j) |= 1u << ((z - 1) % 32);
  int count = 0;
  for (int z = 1; z <= glayer.n && z <= 256; ++z) {
    if (!glayer.spanHas(i, j, z)) continue;
    const layer_typ* l = layer_record(z);
    if (z == i || z == j || !(l && l->cut)) ++count;
  }
  glayer.pair_span_count[glayer.idx(i, j)] = count;
  recompute_span_ends(i, j);
  glayer.pair_hops[glayer.idx(i, j)] = 1;
  if (count < 3) return;
  // A through via from 1 to 4 also serves 1 to 2 and 1 to 3, and these pairs take over its whole
  // range, since the via fills layers 1 to 4 whichever layer the wire leaves on. The reverse call
  // does the same from 4.
  for (int k = 1; k <= glayer.n && k <= 256; ++k) {
    const layer_typ* l = layer_record(k);
    if (k == i || k == j || !glayer.spanHas(i, j, k) || (l && l->cut)) continue;
    for (int w = 0; w < 10; ++w) glayer.span(w, i, k) = glayer.span(w, k, i) = glayer.span(w, i, j);
    glayer.pair_span_count[glayer.idx(i, k)] = glayer.pair_span_count[glayer.idx(k, i)] = count;
    glayer.pair_hops[glayer.idx(i, k)] = glayer.pair_hops[glayer.idx(k, i)] = 1;
  }
}

// Builds the path from k to e out of the settled legs k to b and b to e. The layer sets are united
// but the counts summed, so b counts twice: two legs of 2 layers give 4.
void via_span_join(int k, int b, int e) {
  for (int w = 0; w < 8; ++w) glayer.span(w, k, e) = glayer.span(w, b, e) | glayer.span(w, k, b);
  glayer.pair_hops[glayer.idx(k, e)] = glayer.pair_hops[glayer.idx(k, b)] + glayer.pair_hops[glayer.idx(b, e)];
  recompute_span_ends(k, e);
  glayer.pair_span_count[glayer.idx(k, e)] =
      glayer.pair_span_count[glayer.idx(k, b)] + glayer.pair_span_count[glayer.idx(b, e)];
}

}  // namespace

void groute_init_via_spans() {
  const int n = glayer.n;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      glayer.pair_hops[glayer.idx(i, j)] = glayer.pair_hops[glayer.idx(j, i)] = -1;
      for (int w = 0; w < 10; ++w) glayer.span(w, i, j) = glayer.span(w, j, i) = 0;
    }
  for (int j = 1; j < n; ++j) {
    via_span_set(j, j + 1, glayer.pair_via[glayer.idx(j, j + 1)]);
    via_span_set(j + 1, j, glayer.pair_via[glayer.idx(j, j + 1)]);
  }
  // Distances grow so that the shorter legs of a chain are settled before they are joined. Pairs
  // already filled by a through via are left alone.
  for (int d = 2; d <= n - 1; ++d)
    for (int k = 1; k + d <= n; ++k) {
      const int e = k + d;
      if (glayer.pair_hops[glayer.idx(k, e)] != -1) continue;
      int best = -1, best_b = 0;
      for (int b = k + 1; b < e; ++b) {
        const int32_t h1 = glayer.pair_hops[glayer.idx(k, b)], h2 = glayer.pair_hops[glayer.idx(b, e)];
        // A leg still at -1 has no path and rules out its b; among equal hop totals the lowest b
        // stays.
        if (h1 > 0 && h2 > 0 && (best < 0 || h1 + h2 < best)) best = h1 + h2, best_b = b;
      }
      if (best > 0) {
        via_span_join(k, best_b, e);
        via_span_join(e, best_b, k);
      } else if (glayer.pair_via[glayer.idx(k, e)]) {
        // A via between the two layers themselves is used when no chain exists, as with routing
        // layers on both sides of a cut layer, whose pairs with the cut layer have no via.
        via_span_set(k, e, glayer.pair_via[glayer.idx(k, e)]);
        via_span_set(e, k, glayer.pair_via[glayer.idx(e, k)]);
      }
    }
}

// Layer numbers start at 1; a pair outside the table is answered with false rather than looked up.
bool via_span_has_layer(int i, int j, int z) {
  if (i < 1 || j < 1 || i > glayer.n || j > glayer.n) return false;
  return glayer.spanHas(i, j, z);
}
