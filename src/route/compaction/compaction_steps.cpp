// One compaction step: the graph of the design along one axis, its solve,
// and the moves of components, vias and wire segments.  A wire is redrawn
// from its corner points: each point moves with the object it belongs to
// (the segment across the motion that runs through it, the terminal it
// ends at), and where the two objects of one point move apart a jog along
// the motion joins them, so that every wire still reaches both its ends.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/wire_shapes.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/placement_hooks.h"
#include "database/routing/net_wiring.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/boundary_change.h"
#include "route/global/box_capacity.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/compaction/alignment.h"
#include "route/compaction/compaction_run.h"
#include "route/cleanup/refresh.h"
#include "rules/largest_clearance.h"
#include "rules/program_settings.h"
#include "rules/via_grid.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace compaction {

namespace {

struct axis_box {
  int32_t along_lo, along_hi, across_lo, across_hi;
};

axis_box to_axis(int direction, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (direction == kDirV) return {ylo, yhi, xlo, xhi};
  return {xlo, xhi, ylo, yhi};
}

cp_comp_typ make_node(node_kind kind, void* object, const axis_box& b, bool fixed) {
  cp_comp_typ n;
  n.kind = kind;
  n.object = object;
  n.along_lo = b.along_lo, n.along_hi = b.along_hi;
  n.across_lo = b.across_lo, n.across_hi = b.across_hi;
  n.fixed = fixed;
  return n;
}

// Whether the segment runs across the motion, so that it must move as a
// whole: horizontal segments for V, vertical ones for H, and every slanted
// one (a slant keeps its angle only when both its ends move alike).
bool runs_across(int direction, const shape_typ* s) {
  if (s->xpt == s->xsize) return direction == kDirH;
  if (s->ypt == s->ysize) return direction == kDirV;
  return true;
}

bool zero_length(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }

// A wire whose points the step may redraw: live, not protected or fixed,
// made of one unbroken chain of path segments.
bool movable_wire(const wire_typ* w) {
  if (w->state() == WIRE_DELETED || !w->shape || w->fixed() || wire_is_degenerate(w)) return false;
  if (w->attributes & (wire_attr::kProtect | wire_attr::kFix)) return false;
  for (const shape_typ* s = w->shape; s; s = s->next) {
    if (!s->isPath() || s->fixed()) return false;
    if (s->next && (s->xsize != s->next->xpt || s->ysize != s->next->ypt)) return false;
  }
  return true;
}

bool wire_terminal(const term_typ* t) { return t && (t->node() == VIA || t->node() == XYZ); }

bool term_box(const term_typ* t, int32_t half_width, box_typ* out) {
  bool any = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!any) *out = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
    out->xlo = std::min(out->xlo, s->xlo), out->ylo = std::min(out->ylo, s->ylo);
    out->xhi = std::max(out->xhi, s->xhi), out->yhi = std::max(out->yhi, s->yhi);
    any = true;
  }
  if (!any) *out = box_typ(t->x - half_width, t->y - half_width, t->x + half_width, t->y + half_width);
  return true;
}

// The pitch of a layer's wire grid, else the width and clearance of its
// rule: the room one track takes.
int32_t track_pitch(int z) {
  if (layer_route(z).pitch > 0) return layer_route(z).pitch;
  return std::max<int32_t>(1, layer_pitch(z));
}

bool routing_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && layer_route(z).routing && (l->kind_flags & layer_kind_bits::kPower) == 0;
}

// The reference pitch and the equivalent number of layers whose tracks run
// across the motion: the tracks a gap of the axis offers.
void set_track_pitch(cp_graph& g, int direction) {
  const uint8_t wanted = direction == kDirV ? LAYER_HORIZONTAL : LAYER_VERTICAL;
  int32_t reference = 0;
  double equivalent = 0.0;
  int32_t first_routing = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!routing_layer(z)) continue;
    if (first_routing == 0) first_routing = track_pitch(z);
    if (layer_record(z)->direction != wanted) continue;
    if (reference == 0) {
      reference = track_pitch(z);
      equivalent = 1.0;
    } else {
      equivalent += static_cast<double>(reference) / track_pitch(z);
    }
  }
  // Layers without a direction of their own route both ways: with none
  // of the axis one track per reference pitch is counted.
  if (reference == 0) {
    reference = first_routing > 0 ? first_routing : layer_pitch(0);
    equivalent = 1.0;
  }
  g.track_width = reference / equivalent;
  g.min_channel = static_cast<int32_t>(2.0 * reference / equivalent);
}

int32_t largest_clearance(int z) {
  const layer_typ* l = layer_record(z);
  const int32_t c = std::max(l->largest_wire_clearance, l->largest_via_clearance);
  return rule_scale != 0 ? static_cast<int32_t>(c * rule_scale) : c;
}

bool valid_layer(int z) { return z >= 1 && z <= design_layer_count; }

// How near a movable wire may run beside an object and still keep its
// spacing to it instead of being packed against it: two of the widest
// tracks of a component's layers; for a wire object its clearance, its
// width and two tracks.  The user's spacing threshold replaces the first
// and bounds the second from below.
int32_t component_touch(const place_typ* c) {
  const int32_t threshold = ::settings.maintain_wire_spacing_threshold;
  if (threshold > 0) return threshold;
  int32_t widest = 0;
  for (const term_typ* t = c->pins; t; t = t->next_in_list)
    for (const shape_typ* p = t->shape; p; p = p->next)
      for (int z = p->zlo; z <= p->zhi; ++z)
        if (valid_layer(z)) widest = std::max(widest, track_pitch(z));
  return 2 * widest;
}

int32_t wire_object_touch(int z, int32_t width) {
  int32_t touch = width;
  if (valid_layer(z)) touch += largest_clearance(z) + 2 * track_pitch(z);
  const int32_t threshold = ::settings.maintain_wire_spacing_threshold;
  if (threshold > 0) touch = std::max(touch, threshold + width / 2);
  return touch;
}

// The box of the keepouts a component carries that bar other parts'
// copper or bodies (those for vias or wires only bar the router).
bool carried_keepout_box(const place_typ* c, box_typ* out) {
  bool any = false;
  for (const term_typ* t = c->keepouts; t; t = t->next_in_list)
    for (const shape_typ* k = t->shape; k; k = k->next) {
      const int kind = k->objKind();
      if (kind == OBJ_VIA_KEEPOUT || kind == OBJ_WIRE_KEEPOUT || k->xlo > k->xhi || k->ylo > k->yhi) continue;
      if (!any) *out = box_typ(k->xlo, k->ylo, k->xhi, k->yhi);
      else out->unite(k->xlo, k->ylo, k->xhi, k->yhi);
      any = true;
    }
  return any;
}

bool frame_sized(const box_typ& b) {
  const double w = static_cast<double>(design_bounds.xhi) - design_bounds.xlo;
  const double h = static_cast<double>(design_bounds.yhi) - design_bounds.ylo;
  return b.xhi - b.xlo > 0.95 * w && b.yhi - b.ylo > 0.95 * h;
}

// The part kinds a chip's design gives its components (the image's kind
// where the component names none).
bool of_kind(const place_typ* c, elec_type_word kind) {
  return c->electrical && (c->electrical->type & kind) != 0;
}

// The side of the boundary an IO cell keeps to while a design of
// variable size is compacted: the one it lies nearest, north before east
// before west before south where two are as near, taken only when no other
// part lies between the cell and that side.  0 when it keeps to none.
enum class io_side { none, north, south, east, west };

bool nothing_between(const place_typ* cell, const box_typ& b, io_side side) {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ o;
    if (c == cell || !component_box(c, o)) continue;
    const bool across_x = o.xlo < b.xhi && o.xhi > b.xlo, across_y = o.ylo < b.yhi && o.yhi > b.ylo;
    if ((side == io_side::north && across_x && o.ylo >= b.yhi) || (side == io_side::south && across_x && o.yhi <= b.ylo) ||
        (side == io_side::east && across_y && o.xlo >= b.xhi) || (side == io_side::west && across_y && o.xhi <= b.xlo))
      return false;
  }
  return true;
}

io_side io_cell_side(const place_typ* cell, const box_typ& b) {
  const int64_t top = int64_t{design_bounds.yhi} - b.yhi, bottom = int64_t{b.ylo} - design_bounds.ylo;
  const int64_t right = int64_t{design_bounds.xhi} - b.xhi, left = int64_t{b.xlo} - design_bounds.xlo;
  io_side side = io_side::south;
  if (top < right && top < bottom && top < left) side = io_side::north;
  else if (right < bottom && right < left) side = io_side::east;
  else if (bottom >= left) side = io_side::west;
  return nothing_between(cell, b, side) ? side : io_side::none;
}

// The sides of the boundary each IO cell of a design of variable size is
// held to.  A cell at the end of a side's row may stand at a corner, in
// the way of the row of the side beside it: it is held to that side too,
// or the cell ending the other row is, so that neither slides along its
// side into the other as the design shrinks.
constexpr uint8_t kHeldNorth = 1, kHeldSouth = 2, kHeldWest = 4, kHeldEast = 8;

int side_index(uint8_t side) { return side == kHeldNorth ? 0 : side == kHeldSouth ? 1 : side == kHeldWest ? 2 : 3; }

int64_t own_distance(const box_typ& b, uint8_t side) {
  switch (side) {
    case kHeldNorth: return int64_t{design_bounds.yhi} - b.yhi;
    case kHeldSouth: return int64_t{b.ylo} - design_bounds.ylo;
    case kHeldWest: return int64_t{b.xlo} - design_bounds.xlo;
    default: return int64_t{design_bounds.xhi} - b.xhi;
  }
}

struct cp_io_typ {
  const place_typ* cell;
  box_typ box;
  uint8_t sides;
  // The distance kept to each side held, by side_index.
  int64_t distance[4];

  void hold(uint8_t side, int64_t at) {
    sides |= side;
    distance[side_index(side)] = at;
  }
};

int64_t span_overlap(int32_t lo_a, int32_t hi_a, int32_t lo_b, int32_t hi_b) {
  return int64_t{std::min(hi_a, hi_b)} - std::max(lo_a, lo_b);
}

// One corner: row_end ends the row of a north or south side (row_side),
// column_end the column of a west or east side (column_side).
void hold_corner(cp_io_typ* row_end, uint8_t row_side, cp_io_typ* column_end, uint8_t column_side) {
  if (!row_end || !column_end) return;
  const box_typ& r = row_end->box;
  const box_typ& c = column_end->box;
  // The row's cell stands over the column's: it keeps to the column's
  // side as well, where it is.
  if (2 * span_overlap(r.xlo, r.xhi, c.xlo, c.xhi) > int64_t{c.xhi} - c.xlo) {
    row_end->hold(column_side, own_distance(r, column_side));
    return;
  }
  // Side by side or barely beside each other, each keeps to both sides,
  // coming no farther along the other's side than the other reaches: the
  // two close up into the corner together.  Else the column's cell reaches
  // into the row and keeps to the row's side where it is.
  if (2 * span_overlap(r.ylo, r.yhi, c.ylo, c.yhi) <= int64_t{r.yhi} - r.ylo) {
    const int64_t row_reach = row_side == kHeldSouth ? int64_t{std::min(c.ylo, r.yhi)} - design_bounds.ylo
                                                     : int64_t{design_bounds.yhi} - std::max(c.yhi, r.ylo);
    const int64_t column_reach = column_side == kHeldWest ? int64_t{std::min(r.xlo, c.xhi)} - design_bounds.xlo
                                                          : int64_t{design_bounds.xhi} - std::max(r.xhi, c.xlo);
    column_end->hold(row_side, row_reach);
    row_end->hold(column_side, column_reach);
    return;
  }
  column_end->hold(row_side, own_distance(c, row_side));
}

std::vector<cp_io_typ> held_io_cells() {
  std::vector<cp_io_typ> cells;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ b;
    if (!of_kind(c, elec_type::kIoPad) || !component_box(c, b)) continue;
    const io_side side = io_cell_side(c, b);
    // Cells at a corner close up to each other's bodies, not their pins.
    box_typ body = b;
    if (hooks.body_box && hooks.body_box(c, body)) b.unite(body);
    const uint8_t held = side == io_side::north   ? kHeldNorth
                         : side == io_side::south ? kHeldSouth
                         : side == io_side::west  ? kHeldWest
                         : side == io_side::east  ? kHeldEast
                                                  : 0;
    if (!held) continue;
    cp_io_typ cell{c, b, 0, {0, 0, 0, 0}};
    cell.hold(held, own_distance(b, held));
    cells.push_back(cell);
  }
  // Each side's row in order along it: rows by their left edges, columns
  // by their bottom edges (the first cell found on a tie).
  auto end_of = [&cells](uint8_t side, bool last) -> cp_io_typ* {
    cp_io_typ* best = nullptr;
    for (cp_io_typ& cell : cells) {
      if (cell.sides != side) continue;
      const bool row = side == kHeldNorth || side == kHeldSouth;
      const int32_t at = row ? cell.box.xlo : cell.box.ylo;
      const int32_t best_at = best ? (row ? best->box.xlo : best->box.ylo) : 0;
      if (!best || (last ? at >= best_at : at < best_at)) best = &cell;
    }
    return best;
  };
  cp_io_typ* first_south = end_of(kHeldSouth, false);
  cp_io_typ* last_south = end_of(kHeldSouth, true);
  cp_io_typ* first_north = end_of(kHeldNorth, false);
  cp_io_typ* last_north = end_of(kHeldNorth, true);
  cp_io_typ* first_west = end_of(kHeldWest, false);
  cp_io_typ* last_west = end_of(kHeldWest, true);
  cp_io_typ* first_east = end_of(kHeldEast, false);
  cp_io_typ* last_east = end_of(kHeldEast, true);
  hold_corner(first_south, kHeldSouth, first_west, kHeldWest);
  hold_corner(first_north, kHeldNorth, last_west, kHeldWest);
  hold_corner(last_south, kHeldSouth, first_east, kHeldEast);
  hold_corner(last_north, kHeldNorth, last_east, kHeldEast);
  return cells;
}

bool inside_boundary(const box_typ& b) {
  return b.xlo >= design_bounds.xlo && b.ylo >= design_bounds.ylo && b.xhi <= design_bounds.xhi &&
         b.yhi <= design_bounds.yhi;
}

// The spare tracks global routing leaves across a gap, from its cells of
// the last global-routing pass: for V the horizontal tracks that cross a
// gap running along y, for H the vertical ones.
class room_query {
 public:
  room_query(int direction, int32_t tile_size) : tile_size_(tile_size) {
    query_.mode = direction == kDirV ? kBoxCrossAlongY : kBoxCrossAlongX;
    query_.directions.assign(static_cast<size_t>(design_layer_count) + 1, 0);
    bool diagonal = false;
    for (int z = 1; z <= design_layer_count; ++z) {
      const uint8_t d = layer_record(z)->direction;
      query_.directions[static_cast<size_t>(z)] = d;
      if (d == 4 || d == 8) diagonal = true;
    }
    // Diagonal layers route in whatever way global routing gave each of
    // their cells, when it was asked to choose per cell.
    layer_direction_mode_ =
        diagonal && (groute.local_direction_mode == 2 || groute.applied_direction_mode == 2);
  }

  int32_t spare_tracks(int32_t along_lo, int32_t along_hi, int32_t across_lo, int32_t across_hi) const {
    if (along_hi <= along_lo) return 0;
    groute_box_query q = query_;
    if (q.mode == kBoxCrossAlongY) q.xlo = across_lo, q.xhi = across_hi, q.ylo = along_lo, q.yhi = along_hi;
    else q.xlo = along_lo, q.xhi = along_hi, q.ylo = across_lo, q.yhi = across_hi;
    const int32_t tracks = groute_box_capacity(layer_direction_mode_, q, tile_size_);
    return tracks == INT32_MAX ? kSpareUnknown : tracks;
  }

 private:
  groute_box_query query_;
  int32_t tile_size_;
  bool layer_direction_mode_ = false;
};

// The side along the motion on which the wires leave a via: +1 towards
// the far side, -1 towards the near one, 0 when they leave on both, or
// across the motion, or not from its centre.  span_lo and span_hi grow to
// cover the wires' end segments along the axis.
int exit_side(const term_typ* t, int direction, int32_t* span_lo, int32_t* span_hi) {
  int side = 0;
  for (const wire_typ* w = t->pnet ? t->pnet->first_wire : nullptr; w; w = w->next_in_net) {
    if ((w->from != t && w->to != t) || !movable_wire(w)) continue;
    const shape_typ* first = w->shape;
    const shape_typ* last = first;
    while (last->next) last = last->next;
    int32_t dx, dy;
    const shape_typ* end;
    if (first->xpt == t->x && first->ypt == t->y) {
      end = first, dx = first->xsize - first->xpt, dy = first->ysize - first->ypt;
    } else if (last->xsize == t->x && last->ysize == t->y) {
      end = last, dx = last->xpt - last->xsize, dy = last->ypt - last->ysize;
    } else {
      return 0;
    }
    if (dx == 0 && dy == 0) continue;
    const int32_t along = direction == kDirV ? dy : dx;
    const int32_t across = direction == kDirV ? dx : dy;
    if (across != 0) return 0;
    const int here = along > 0 ? 1 : -1;
    if (side != 0 && side != here) return 0;
    side = here;
    const axis_box b = to_axis(direction, end->xlo, end->ylo, end->xhi, end->yhi);
    *span_lo = std::min(*span_lo, b.along_lo);
    *span_hi = std::max(*span_hi, b.along_hi);
  }
  return side;
}

// A via whose wires all leave it on one side along the motion touches
// nothing that would carry it: left alone it drifts away from the block
// its wires serve.  It goes with the nearest block beside it across the
// axis, unless that block lies beyond the one it rests on behind it.
// With the conduit switch on, standard cells hide nothing from the via
// here either: it neither rests on one nor goes with one, so it stays with
// the block its wires reach past the cells' rows.
void tie_lone_terminals(cp_graph& g, int direction) {
  const int count = static_cast<int>(g.nodes.size());
  std::vector<int> members(count, 0);
  for (int i = 0; i < count; ++i) ++members[g.group_of(i)];
  for (int i = 0; i < count; ++i) {
    const cp_comp_typ& n = g.nodes[i];
    if (n.kind != node_kind::terminal || n.fixed || members[g.group_of(i)] != 1) continue;
    int32_t span_lo = n.along_lo, span_hi = n.along_hi;
    const int side = exit_side(static_cast<const term_typ*>(n.object), direction, &span_lo, &span_hi);
    if (side == 0) continue;
    // The nearest object behind the via, on the side away from its wires.
    int behind = -1;
    for (int j = 0; j < count; ++j) {
      const cp_comp_typ& o = g.nodes[j];
      if (j == i || !o.object || o.across_lo > n.across_hi || o.across_hi < n.across_lo) continue;
      if (g.ignore_standard_cells && o.standard_cell) continue;
      const bool back = side > 0 ? o.along_hi <= n.along_lo : o.along_lo >= n.along_hi;
      if (!back) continue;
      if (behind < 0 || (side > 0 ? o.along_hi > g.nodes[behind].along_hi : o.along_lo < g.nodes[behind].along_lo))
        behind = j;
    }
    // Only a block bounds the search across: a small part or an IO cell
    // behind the via is no limit on which block the via serves.
    const cp_comp_typ* rest = behind >= 0 && g.nodes[behind].kind == node_kind::component && g.nodes[behind].rest_block
                              ? &g.nodes[behind]
                              : nullptr;
    int best = -1;
    int64_t best_distance = 0;
    bool best_high = false;
    for (int j = 0; j < count; ++j) {
      const cp_comp_typ& o = g.nodes[j];
      if (o.kind != node_kind::component || o.along_hi < span_lo || o.along_lo > span_hi) continue;
      if (g.ignore_standard_cells && o.standard_cell) continue;
      const bool high = o.across_lo >= n.across_hi;
      if (!high && o.across_hi > n.across_lo) continue;
      if (rest && (high ? o.across_lo > rest->across_hi : o.across_hi < rest->across_lo)) continue;
      const int64_t distance = high ? int64_t{o.across_lo} - n.across_hi : int64_t{n.across_lo} - o.across_hi;
      // On a tie the block on the high side across the axis wins.
      if (best < 0 || distance < best_distance || (distance == best_distance && high && !best_high))
        best = j, best_distance = distance, best_high = high;
    }
    if (best >= 0) g.join(i, best);
  }
}

}  // namespace

cp_graph build_design_graph(int direction, const settings& s, bool move_wires, int32_t tile_size) {
  cp_graph g;
  g.enlargement = s.enlargement;
  g.ignore_standard_cells = s.ignore_standard_cells;
  // The pitches are those of the design's own rules, compiled now if a
  // change left them stale.
  refresh_stale_rules();
  set_rules_for_wire(nullptr);
  set_track_pitch(g, direction);
  g.tile_size = tile_size;

  const double threshold = groute_macro_area_threshold();
  int off_board = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ kept_out;
    const bool has_keepouts = carried_keepout_box(c, &kept_out);
    box_typ b;
    // A part without pins (a mounting hole) is there by its keepouts.
    if (!component_box(c, b)) {
      if (!has_keepouts) continue;
      b = kept_out;
    }
    // The body reaches as far as its placement outline: packed by its pins
    // alone, two bodies would overlap.
    box_typ body = b;
    if (hooks.body_box && !hooks.body_box(c, body)) body = b;
    // The component's own copper moves with it and must keep clear too.
    for (const term_typ* t = c->conductors; t; t = t->next_in_list) {
      box_typ cb;
      if (!t->shape || !term_box(t, 0, &cb)) continue;
      b.xlo = std::min(b.xlo, cb.xlo), b.ylo = std::min(b.ylo, cb.ylo);
      b.xhi = std::max(b.xhi, cb.xhi), b.yhi = std::max(b.yhi, cb.yhi);
    }
    if (!inside_boundary(b)) {
      if (off_board++ < 6) gui_beep();
      emit_message("compactOffBoard", c->name() ? c->name() : "");
      continue;
    }
    // The IO frame spans the design; its size is the boundary's to follow.
    if (frame_sized(b) || of_kind(c, elec_type::kIoFrame)) {
      if (s.variable_size) emit_message("compactIOFrame");
      continue;
    }
    // In a fixed-size run only the blocks are redistributed: the small
    // cells, and the IO cells on the periphery, stay where the designer put
    // them.
    const bool fixed = (c->lock & place_lock::kPosition) != 0 || c->fixed() ||
                       (!s.variable_size && (!is_block_component(c, threshold, false) || of_kind(c, elec_type::kIoPad)));
    b.xlo = std::min(b.xlo, body.xlo), b.ylo = std::min(b.ylo, body.ylo);
    b.xhi = std::max(b.xhi, body.xhi), b.yhi = std::max(b.yhi, body.yhi);
    // The keepouts it carries (a mounting hole's ring) bar the copper and
    // bodies of others and move with it: packed by its pads alone, a
    // neighbour's pads would land in them.
    if (has_keepouts) b.unite(kept_out);
    const int k = g.add_node(make_node(node_kind::component, c, to_axis(direction, b.xlo, b.ylo, b.xhi, b.yhi), fixed));
    g.nodes[k].standard_cell = of_kind(c, elec_type::kStdCell);
    g.nodes[k].rest_block = is_block_component(c, threshold, false) && !of_kind(c, elec_type::kIoPad);
    if (move_wires) g.nodes[k].touch = component_touch(c);
  }

  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_typ::isSpecialNet(n)) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->shape) continue;
      const bool movable = move_wires && movable_wire(w);
      for (shape_typ* p = w->shape; p; p = p->next) {
        if (zero_length(p) || (movable && !runs_across(direction, p))) continue;
        const int k = g.add_node(make_node(node_kind::segment, p, to_axis(direction, p->xlo, p->ylo, p->xhi, p->yhi), !movable));
        if (move_wires) g.nodes[k].touch = wire_object_touch(p->zlo, p->diameter);
      }
    }
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!wire_terminal(t)) {
        // Planes and other copper of the net that belongs to no component
        // stay where they are; what touches them stays with them.
        if (t->component() || t->isPinOrSmd()) continue;
        for (shape_typ* p = t->shape; p; p = p->next)
          g.add_node(make_node(node_kind::terminal, p, to_axis(direction, p->xlo, p->ylo, p->xhi, p->yhi), true));
        continue;
      }
      bool has_movable = false;
      int32_t half = 1;
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (w->from != t && w->to != t) continue;
        if (w->state() == WIRE_DELETED || !w->shape) continue;
        half = std::max(half, (w->width + 1) / 2);
        if (movable_wire(w)) has_movable = true;
      }
      box_typ b;
      term_box(t, half, &b);
      const bool fixed = !move_wires || !has_movable || t->fixed();
      const int k = g.add_node(make_node(node_kind::terminal, t, to_axis(direction, b.xlo, b.ylo, b.xhi, b.yhi), fixed));
      if (move_wires) {
        int z = 0;
        for (const shape_typ* p = t->shape; p; p = p->next) z = std::max<int>(z, p->zlo);
        g.nodes[k].touch = wire_object_touch(z, std::max(b.xhi - b.xlo, b.yhi - b.ylo));
      }
    }
  }

  if (hooks.spacing)
    g.spacing = [&g](int a, int b) -> int32_t {
      const cp_comp_typ& na = g.nodes[a];
      const cp_comp_typ& nb = g.nodes[b];
      if (na.kind != node_kind::component || nb.kind != node_kind::component) return 0;
      return hooks.spacing(static_cast<const place_typ*>(na.object), static_cast<const place_typ*>(nb.object));
    };
  const room_query room(direction, tile_size);
  auto spare = [&room](int32_t along_lo, int32_t along_hi, int32_t across_lo, int32_t across_hi) -> int32_t {
    return room.spare_tracks(along_lo, along_hi, across_lo, across_hi);
  };
  // An IO cell of a design of variable size keeps its distance to the side
  // it serves: one of the axis' two ends goes with the boundary there (a
  // cell on a side along the motion moves along that side like a block).
  // A cell held nearer a side than it stands is in the graph at the held
  // place already.
  std::vector<std::pair<int, bool>> held;
  if (s.variable_size) {
    const uint8_t low_side = direction == kDirV ? kHeldSouth : kHeldWest;
    const uint8_t high_side = direction == kDirV ? kHeldNorth : kHeldEast;
    std::unordered_map<const void*, int> component_node;
    for (size_t i = 0; i < g.nodes.size(); ++i)
      if (g.nodes[i].kind == node_kind::component) component_node[g.nodes[i].object] = static_cast<int>(i);
    const uint8_t running_sides = direction == kDirV ? kHeldWest | kHeldEast : kHeldNorth | kHeldSouth;
    for (const cp_io_typ& cell : held_io_cells()) {
      auto it = component_node.find(cell.cell);
      if (it == component_node.end()) continue;
      const bool corner = (cell.sides & running_sides) != 0;
      if (corner) g.nodes[static_cast<size_t>(it->second)].side_running = true;
      const uint8_t side = cell.sides & low_side ? low_side : cell.sides & high_side ? high_side : 0;
      if (!side) continue;
      cp_comp_typ& m = g.nodes[static_cast<size_t>(it->second)];
      held.emplace_back(it->second, side == high_side);
      // A locked cell stays where it stands.
      if (m.fixed) continue;
      int64_t closer = own_distance(cell.box, side) - cell.distance[side_index(side)];
      // A cell at a corner runs along the side beside it as well: it keeps
      // up to a minimum channel of the room it has beyond its held distance,
      // so wires still pass between it and the corner.
      if (corner) closer = std::max<int64_t>(0, closer - g.min_channel);
      m.held_shift = static_cast<int32_t>(side == low_side ? -closer : closer);
      m.along_lo += m.held_shift;
      m.along_hi += m.held_shift;
    }
  }
  const axis_box bounds =
      to_axis(direction, design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi);
  link_neighbours(g, bounds.along_lo, bounds.along_hi, g.min_channel, spare);
  for (const auto& [i, high] : held)
    g.join(high ? g.high : g.low, i);
  // It looks into the graph it belongs to; the separations are made.
  g.spacing = nullptr;
  if (move_wires) tie_lone_terminals(g, direction);

  // The user's alignment groups of the axis keep their members lined up:
  // a horizontal alignment (one y) while V moves, a vertical one for H.
  std::unordered_map<const void*, int> node_of;
  for (size_t i = 0; i < g.nodes.size(); ++i)
    if (g.nodes[i].object) node_of[g.nodes[i].object] = static_cast<int>(i);
  const uint32_t mask = direction == kDirV ? kAlignHorizontal : kAlignVertical;
  for (const align_typ& group : component_alignments()) {
    if (group.mask != mask) continue;
    int first = -1;
    for (const std::string& name : group.members) {
      auto it = node_of.find(find_component(name.c_str()));
      if (it == node_of.end()) continue;
      if (first < 0) first = it->second;
      else g.join(first, it->second);
    }
  }
  return g;
}

namespace {

struct point {
  int32_t x, y;
};
struct planned_segment {
  point a, b;
  int32_t width;
  int layer;
};
struct wire_plan {
  wire_typ* wire;
  std::vector<planned_segment> segments;
};

int64_t distance(const term_typ* t, const point& p) {
  return std::llabs(static_cast<int64_t>(t->x) - p.x) + std::llabs(static_cast<int64_t>(t->y) - p.y);
}

point moved(const point& p, int direction, int32_t d) {
  return direction == kDirV ? point{p.x, p.y + d} : point{p.x + d, p.y};
}

class mover {
 public:
  mover(cp_graph& g, int direction) : g_(g), direction_(direction) {
    for (size_t i = 0; i < g.nodes.size(); ++i)
      if (g.nodes[i].object) node_of_[g.nodes[i].object] = static_cast<int>(i);
  }

  int32_t of_object(const void* object) const {
    auto it = node_of_.find(object);
    if (it == node_of_.end()) return 0;
    const cp_comp_typ& n = g_.nodes[it->second];
    return n.displacement + n.held_shift;
  }
  bool is_node(const void* object) const { return node_of_.count(object) != 0; }

  int32_t of_terminal(const term_typ* t) const {
    if (!t) return 0;
    if (wire_terminal(t)) return of_object(t);
    return of_object(t->component());
  }

  // The wire's new chain; false when nothing of it moves.
  bool plan(wire_typ* w, wire_plan* out) const {
    std::vector<shape_typ*> shapes;
    for (shape_typ* s = w->shape; s; s = s->next) shapes.push_back(s);
    const size_t k = shapes.size();
    // The displacements each corner point must take, in chain order.
    std::vector<std::vector<int32_t>> wants(k + 1);
    auto want = [&](size_t i, int32_t d) {
      if (wants[i].empty() || wants[i].back() != d) wants[i].push_back(d);
    };
    // A chain may run from either end of its connection: each end point
    // takes the terminal lying there.
    const point first{shapes[0]->xpt, shapes[0]->ypt};
    const bool reversed = w->from && w->to && distance(w->to, first) < distance(w->from, first);
    want(0, of_terminal(reversed ? w->to : w->from));
    for (size_t i = 0; i < k; ++i) {
      if (!is_node(shapes[i])) continue;
      want(i, of_object(shapes[i]));
      want(i + 1, of_object(shapes[i]));
    }
    want(k, of_terminal(reversed ? w->from : w->to));
    // An end run across the motion that moved apart from its pin or pad
    // (its place snapped to the wire grid) ends where it now stands, without
    // a jog back to the pin, as long as it stands on the pad's copper.
    drop_end_jog(wants[0], shapes[0], {shapes[0]->xpt, shapes[0]->ypt}, reversed ? w->to : w->from, true);
    drop_end_jog(wants[k], shapes[k - 1], {shapes[k - 1]->xsize, shapes[k - 1]->ysize}, reversed ? w->from : w->to,
                 false);
    bool any = false;
    for (const auto& list : wants)
      for (int32_t d : list) any = any || d != 0;
    if (!any) return false;
    out->wire = w;
    out->segments.clear();
    point last{};
    bool started = false;
    for (size_t i = 0; i <= k; ++i) {
      const shape_typ* before = i > 0 ? shapes[i - 1] : shapes[0];
      const point corner = i < k ? point{shapes[i]->xpt, shapes[i]->ypt} : point{before->xsize, before->ysize};
      for (size_t j = 0; j < wants[i].size(); ++j) {
        const point p = moved(corner, direction_, wants[i][j]);
        // The first point of a corner closes the segment before it; the
        // others are jogs along the motion on the same layer.
        const shape_typ* tmpl = j > 0 && i < k ? shapes[i] : before;
        if (started && (p.x != last.x || p.y != last.y))
          out->segments.push_back({last, p, tmpl->diameter, tmpl->zlo});
        last = p;
        started = true;
      }
    }
    if (out->segments.empty()) {
      const point p = moved({shapes[0]->xpt, shapes[0]->ypt}, direction_, wants[0].front());
      out->segments.push_back({p, p, shapes[0]->diameter, shapes[0]->zlo});
    }
    return true;
  }

 private:
  // wants: the end's displacements, the terminal's first at the start,
  // last at the end.
  void drop_end_jog(std::vector<int32_t>& wants, const shape_typ* run, const point& end, const term_typ* t,
                    bool at_start) const {
    if (!t || wire_terminal(t) || wants.size() != 2 || !runs_across(direction_, run)) return;
    const int32_t own = at_start ? wants[0] : wants[1], moved_by = at_start ? wants[1] : wants[0];
    // Where the end stands against the pad once both have moved.
    const point at = moved(end, direction_, moved_by - own);
    bool on_pad = false;
    for (const shape_typ* p = t->shape; p && !on_pad; p = p->next) {
      if (run->zlo < p->zlo || run->zlo > p->zhi) continue;
      if (p->shapeKind() == RECTANGLE) {
        on_pad = at.x >= p->xlo && at.x <= p->xhi && at.y >= p->ylo && at.y <= p->yhi;
      } else if (p->shapeKind() == CIRCLE) {
        const int64_t dx = int64_t{at.x} - p->xpt, dy = int64_t{at.y} - p->ypt, r = p->diameter / 2;
        on_pad = dx * dx + dy * dy <= r * r;
      }
    }
    if (on_pad) wants = {moved_by};
  }

  cp_graph& g_;
  int direction_;
  std::unordered_map<const void*, int> node_of_;
};

void redraw_wire(const wire_plan& plan) {
  wire_typ* w = plan.wire;
  for (shape_typ* s = w->shape; s; s = s->next) irtu_UnzoneShape(s);
  while (w->shape) irtu_DeleteGPathShape(irtu_RemoveFirstShapeOfWire(w), false, 0);
  for (auto it = plan.segments.rbegin(); it != plan.segments.rend(); ++it) {
    shape_typ* s = irtu_CreateShape(it->a.x, it->a.y, it->b.x, it->b.y, it->width, false, it->layer, 0, 0);
    if (s) irtu_InsertShpAsFirstOfWire(w, s);
  }
  refresh_wire_extensions(w, true);
  unspike_zoned_wires(w->shape);
}

// A moved component lands on its placement grid; the rest of its group
// moves as far, keeping its offset to it.
void snap_displacements(cp_graph& g, int direction) {
  const int axis = direction == kDirV ? 1 : 0;
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const cp_comp_typ& n = g.nodes[i];
    if (n.kind != node_kind::component || n.displacement == 0 || n.fixed || !n.object) continue;
    const auto* c = static_cast<const place_typ*>(n.object);
    const int32_t at = (axis == 0 ? c->x : c->y) + n.held_shift;
    const int32_t snapped = placement_calls::plc_snap_nearest(c, at + n.displacement, axis) - at;
    if (snapped == n.displacement) continue;
    const int group = g.group_of(static_cast<int>(i));
    for (size_t j = 0; j < g.nodes.size(); ++j)
      if (g.group_of(static_cast<int>(j)) == group) g.nodes[j].displacement = snapped;
  }
}

// A moved wire segment lands with its centre line on its layer's wire
// grid, and a moved via with its centre on its via grid: the solve knows
// neither grid, and routing goes on from these places.  Only what the solve
// moved is snapped; what stays keeps its place, on the grid or not.
void snap_wire_objects(cp_graph& g, int direction) {
  const bool v = direction == kDirV;
  for (cp_comp_typ& n : g.nodes) {
    if (n.displacement == 0 || n.fixed || !n.object) continue;
    if (n.kind == node_kind::segment) {
      const auto* s = static_cast<const shape_typ*>(n.object);
      if (!runs_across(direction, s)) continue;
      const int64_t twice = v ? int64_t{s->ypt} + s->ysize : int64_t{s->xpt} + s->xsize;
      const int32_t centre = static_cast<int32_t>(twice / 2);
      const int64_t want = int64_t{centre} + n.displacement;
      if (want < INT32_MIN || want > INT32_MAX) continue;
      const int32_t at = static_cast<int32_t>(want);
      const int32_t snapped = v ? snap_y_to_wire_grid(at, s->zlo, s->diameter, snap_mode::kNearest)
                                : snap_x_to_wire_grid(at, s->zlo, s->diameter, snap_mode::kNearest);
      n.displacement = static_cast<int32_t>(int64_t{snapped} - centre);
    } else if (n.kind == node_kind::terminal) {
      const auto* t = static_cast<const term_typ*>(n.object);
      const int32_t centre = v ? t->y : t->x;
      const int64_t want = int64_t{centre} + n.displacement;
      if (want < INT32_MIN || want > INT32_MAX) continue;
      const int32_t at = static_cast<int32_t>(want);
      const int32_t snapped = v ? snap_y_to_via_grid(at, t->p_pads, snap_mode::kNearest)
                                : snap_x_to_via_grid(at, t->p_pads, snap_mode::kNearest);
      n.displacement = static_cast<int32_t>(int64_t{snapped} - centre);
    }
  }
}

// Snapping each group to the placement grid on its own can close a
// narrow gap beyond nothing: two bodies then overlap, or come nearer than
// the rules let their pads and outlines stand.  The nearer of the two is
// moved out into the free room on its other side, to a grid place midway
// in that room where one is; the boundary bounds that room like a body.
// Where neither finds room on the grid (a gap narrower than a grid step
// between two bodies that both snapped inward), the far one is pushed out
// to the next grid place that clears, and the bodies beyond it in turn,
// towards the far side, else towards the near side; a design of variable
// size without a size asked for grows to the grid line past what was
// pushed.  A group moves as one when all its members are components free
// to move; wire objects are left where the solve put them.
class overlap_remover {
 public:
  overlap_remover(cp_graph& g, int direction, int64_t low_wall, int64_t far_wall, bool may_grow,
                  const std::vector<int>& failed)
      : g_(g),
        axis_(direction == kDirV ? 1 : 0),
        low_wall_(low_wall),
        far_wall_(far_wall),
        may_grow_(may_grow),
        near_(g.nodes.size()),
        unit_(g.nodes.size()),
        movable_(g.nodes.size(), true),
        reference_(g.nodes.size(), -1) {
    const size_t n = g.nodes.size();
    std::vector<bool> left_out(n, false);
    for (int i : failed)
      if (i >= 0 && static_cast<size_t>(i) < n) left_out[static_cast<size_t>(i)] = true;
    members_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      unit_[i] = g.group_of(static_cast<int>(i));
      members_[static_cast<size_t>(unit_[i])].push_back(static_cast<int>(i));
      for (const cp_clist_typ& e : g.nodes[i].far) near_[static_cast<size_t>(e.target)].push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < n; ++i) {
      const cp_comp_typ& m = g.nodes[i];
      const size_t u = static_cast<size_t>(unit_[i]);
      if (m.fixed || !m.object || m.kind != node_kind::component || left_out[i]) movable_[u] = false;
      if (m.kind == node_kind::component && m.object && reference_[u] < 0) reference_[u] = static_cast<int>(i);
    }
    if (hooks.spacing) spacing_ = hooks.spacing;
    clearance_ = std::max<int32_t>(design_largest_clearance(), 0);
    // Nearest the low side first: every far edge runs to a node whose
    // near side lies beyond the far side of its own, so this order sees a
    // node's near neighbours before it.
    for (size_t i = 0; i < n; ++i)
      if (g.nodes[i].kind == node_kind::component && g.nodes[i].object && !left_out[i])
        order_.push_back(static_cast<int>(i));
    std::stable_sort(order_.begin(), order_.end(), [&g](int a, int b) {
      return g.nodes[static_cast<size_t>(a)].along_lo < g.nodes[static_cast<size_t>(b)].along_lo;
    });
  }

  // The far side of the boundary afterwards: the one given, or beyond it
  // when the design may grow and something had to be pushed past it.
  int64_t run() {
    for (int i : order_)
      for (const cp_clist_typ& e : node(i).far) {
        if (!bodies(i, e.target)) continue;
        const int64_t overlap = overlap_of(i, e.target);
        if (overlap <= 0) continue;
        if (trace_output_on) out_printf("## detected comp overlap\n");
        if (!shift(i, overlap, -1)) shift(e.target, overlap, 1);
      }
    if (!any_overlap()) return far_wall_;
    const std::vector<int32_t> before = displacements();
    if (push(1)) return far_wall_;
    restore(before);
    if (push(-1)) return far_wall_;
    restore(before);
    if (trace_output_on) out_printf("## failed to remove overlap\n");
    return far_wall_;
  }

 private:
  const cp_comp_typ& node(int i) const { return g_.nodes[static_cast<size_t>(i)]; }
  int unit(int i) const { return unit_[static_cast<size_t>(i)]; }
  int64_t near_side(int i) const { return int64_t{node(i).along_lo} + node(i).displacement; }
  int64_t far_side(int i) const { return int64_t{node(i).along_hi} + node(i).displacement; }
  // Two component bodies of different groups that face each other across
  // the axis.
  bool bodies(int a, int b) const {
    return node(a).kind == node_kind::component && node(b).kind == node_kind::component && node(a).object &&
           node(b).object && unit(a) != unit(b) && node(a).across_lo < node(b).across_hi &&
           node(b).across_lo < node(a).across_hi;
  }
  // The room two facing bodies keep: the place rules' spacing and the
  // clearance of their pads, never more than the gap they had before the
  // run.
  int64_t need(int a, int b) const {
    const int64_t gap = int64_t{node(b).along_lo} - node(a).along_hi;
    int64_t want = clearance_;
    if (spacing_)
      want = std::max<int64_t>(want, spacing_(static_cast<const place_typ*>(node(a).object),
                                              static_cast<const place_typ*>(node(b).object)));
    return std::max<int64_t>(0, std::min(gap, want));
  }
  int64_t overlap_of(int a, int b) const { return far_side(a) + need(a, b) - near_side(b); }

  bool any_overlap() const {
    for (int i : order_)
      for (const cp_clist_typ& e : node(i).far)
        if (bodies(i, e.target) && overlap_of(i, e.target) > 0) return true;
    return false;
  }

  // The room the group of node i has towards the near side (sign -1) or
  // the far side (+1): to the nearest body of another group and to the
  // boundary.
  int64_t room_of(int i, int sign) const {
    int64_t room = std::numeric_limits<int64_t>::max();
    for (int m : members_[static_cast<size_t>(unit(i))]) {
      if (node(m).kind != node_kind::component || !node(m).object) continue;
      if (sign < 0) {
        room = std::min(room, near_side(m) - low_wall_);
        for (int j : near_[static_cast<size_t>(m)])
          if (bodies(j, m)) room = std::min(room, -overlap_of(j, m));
      } else {
        room = std::min(room, far_wall_ - far_side(m));
        for (const cp_clist_typ& e : node(m).far)
          if (bodies(m, e.target)) room = std::min(room, -overlap_of(m, e.target));
      }
    }
    return room;
  }

  // How far the group moves when its reference component, moved by
  // wanted, lands on its placement grid: the nearest grid place (mode 0),
  // or the first one at least that far out (1 up, -1 down).
  int64_t landed(int i, int64_t wanted, int mode) const {
    const int r = reference_[static_cast<size_t>(unit(i))];
    const auto* c = static_cast<const place_typ*>(node(r).object);
    const int64_t at = int64_t{axis_ == 0 ? c->x : c->y} + node(r).held_shift + node(r).displacement;
    const int64_t to = at + wanted;
    if (to < INT32_MIN || to > INT32_MAX) return wanted;
    return placement_calls::plc_snap_coord(c, static_cast<int32_t>(to), axis_, mode) - at;
  }

  void move_unit(int i, int64_t by) {
    for (int m : members_[static_cast<size_t>(unit(i))])
      g_.nodes[static_cast<size_t>(m)].displacement = static_cast<int32_t>(node(m).displacement + by);
  }

  // Moves the group of node i by at least the overlap towards the near
  // side (sign -1) or the far side (+1), within the room its neighbours
  // and the boundary leave there.
  bool shift(int i, int64_t overlap, int sign) {
    if (!movable_[static_cast<size_t>(unit(i))]) return false;
    const int64_t room = room_of(i, sign);
    if (room <= overlap) return false;
    for (const int64_t wanted : {overlap + (room - overlap) / 2, overlap, room}) {
      const int64_t by = landed(i, sign * wanted, 0);
      if (sign * by < overlap || sign * by > room) continue;
      move_unit(i, by);
      return true;
    }
    return false;
  }

  // Pushes bodies out of each other towards one side, each as far as the
  // next grid place that clears the body before it, until nothing
  // overlaps; false when that would take something past the boundary.
  bool push(int sign) {
    const size_t n = g_.nodes.size();
    for (size_t round = 0; round <= n; ++round) {
      bool moved = false;
      auto visit = [&](int i) -> bool {
        for (const cp_clist_typ& e : node(i).far) {
          if (!bodies(i, e.target)) continue;
          const int64_t overlap = overlap_of(i, e.target);
          if (overlap <= 0) continue;
          const int who = sign > 0 ? e.target : i;
          if (!movable_[static_cast<size_t>(unit(who))]) return false;
          const int64_t by = landed(who, sign * overlap, sign);
          if (sign * by < overlap) return false;
          move_unit(who, by);
          moved = true;
        }
        return true;
      };
      if (sign > 0) {
        for (int i : order_)
          if (!visit(i)) return false;
      } else {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it)
          if (!visit(*it)) return false;
      }
      if (!moved) break;
    }
    if (any_overlap()) return false;
    int64_t lowest = std::numeric_limits<int64_t>::max(), highest = std::numeric_limits<int64_t>::min();
    for (int i : order_) {
      if (!movable_[static_cast<size_t>(unit(i))]) continue;
      lowest = std::min(lowest, near_side(i));
      highest = std::max(highest, far_side(i));
    }
    if (lowest < low_wall_) return false;
    if (highest > far_wall_) {
      if (!may_grow_ || highest > INT32_MAX) return false;
      far_wall_ = placement_calls::plc_snap_coord(nullptr, static_cast<int32_t>(highest), axis_, 1);
      if (far_wall_ < highest) far_wall_ = highest;
    }
    return true;
  }

  std::vector<int32_t> displacements() const {
    std::vector<int32_t> d;
    for (const cp_comp_typ& m : g_.nodes) d.push_back(m.displacement);
    return d;
  }
  void restore(const std::vector<int32_t>& d) {
    for (size_t i = 0; i < d.size(); ++i) g_.nodes[i].displacement = d[i];
  }

  cp_graph& g_;
  int axis_;
  int64_t low_wall_, far_wall_;
  bool may_grow_;
  std::vector<std::vector<int>> near_;
  std::vector<int> unit_;
  std::vector<std::vector<int>> members_;
  std::vector<bool> movable_;
  std::vector<int> reference_;
  std::vector<int> order_;
  int32_t (*spacing_)(const place_typ*, const place_typ*) = nullptr;
  int32_t clearance_ = 0;
};

// The far side of the boundary after the overlaps are gone.
int64_t remove_overlaps(cp_graph& g, int direction, int64_t low_wall, int64_t far_wall, bool may_grow,
                        const std::vector<int>& failed) {
  return overlap_remover(g, direction, low_wall, far_wall, may_grow, failed).run();
}

// Components that the new size leaves no room for are named: they stay
// where they are, beyond the new boundary, for the user to place.
void report_failed_components(const cp_graph& g, const std::vector<int>& failed) {
  for (int i : failed) {
    const cp_comp_typ& n = g.nodes[static_cast<size_t>(i)];
    if (n.kind != node_kind::component || !n.object) continue;
    const auto* c = static_cast<const place_typ*>(n.object);
    if (c->name()) emit_message("compactFailed", c->name());
  }
}

void move_component(place_typ* c, int32_t dx, int32_t dy) {
  if (hooks.move_component) {
    hooks.move_component(c, dx, dy);
    return;
  }
  plc_place(c, c->x + dx, c->y + dy, c->rotation * 0.01, c->side, c->mirror, 0);
}

}  // namespace

bool compaction_step(int direction, const settings& s, bool move_wires, int32_t tile_size, run_tally& tally) {
  cp_graph g = build_design_graph(direction, s, move_wires, tile_size);
  if (g.nodes.size() <= 2) return true;
  const int32_t old_extent = g.nodes[g.high].along_lo - g.nodes[g.low].along_lo;
  const int32_t target = direction == kDirV ? s.y_target : s.x_target;
  std::vector<int> failed;
  // A size of the solve's own puts the new far side on the placement grid,
  // the next line out, so that what packs into it still fits.
  const int32_t low_side = g.nodes[g.low].along_lo;
  const int axis = direction == kDirV ? 1 : 0;
  auto snap_size = [low_side, axis](int64_t size) -> int64_t {
    const int64_t far_side = low_side + size;
    if (far_side < INT32_MIN || far_side > INT32_MAX) return size;
    return int64_t{placement_calls::plc_snap_coord(nullptr, static_cast<int32_t>(far_side), axis, 1)} - low_side;
  };
  int32_t new_extent = solve_graph(g, s.variable_size, s.variable_size ? target : 0, &failed, snap_size);
  report_failed_components(g, failed);
  snap_displacements(g, direction);
  {
    // The snap may leave bodies that only fit one grid step further out;
    // a size of the solve's own grows to hold them.
    const bool may_grow = s.variable_size && target <= 0;
    const int64_t far_side = remove_overlaps(g, direction, low_side, int64_t{low_side} + new_extent, may_grow, failed);
    if (far_side - low_side > new_extent && far_side - low_side <= INT32_MAX)
      new_extent = static_cast<int32_t>(far_side - low_side);
  }
  fit_wire_objects(g, int64_t{new_extent} - old_extent);
  snap_wire_objects(g, direction);
  if (s.variable_size && new_extent != old_extent) {
    // The boundary keeps its low corner; its far side follows the solve.
    design_box r = design_bounds;
    if (direction == kDirV) r.yhi = r.ylo + new_extent;
    else r.xhi = r.xlo + new_extent;
    // A component left off the board must not hold the new boundary back
    // by its position lock.
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      box_typ b;
      if (!(c->lock & place_lock::kPosition) || !component_box(c, b) || inside_boundary(b)) continue;
      irtu_SaveObjectWord(c, &c->lock, sizeof c->lock);
      c->lock = static_cast<uint16_t>(c->lock & ~place_lock::kPosition);
    }
    if (set_design_boundary(r) != 0) return false;
    tally.boundary_changed = true;
    ++tally.changes;
    emit_message("compactSizeChange", format_dbu(r.xlo), format_dbu(r.ylo), format_dbu(r.xhi), format_dbu(r.yhi));
  }

  // Every wire is planned from the places before any object moves.
  mover m(g, direction);
  std::vector<wire_plan> plans;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_typ::isSpecialNet(n)) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!move_wires && w->shape) continue;
      if (!w->shape || !movable_wire(w)) continue;
      wire_plan p;
      if (m.plan(w, &p)) plans.push_back(std::move(p));
    }
  }

  int moved_here = 0;
  bool wires_handled = !plans.empty();
  for (const cp_comp_typ& n : g.nodes) {
    const int32_t moved_by = n.displacement + n.held_shift;
    if (moved_by == 0 || n.fixed || !n.object) continue;
    const int32_t dx = direction == kDirH ? moved_by : 0;
    const int32_t dy = direction == kDirV ? moved_by : 0;
    if (n.kind == node_kind::component) {
      auto* c = static_cast<place_typ*>(n.object);
      move_component(c, dx, dy);
      emit_message("compactMovement", c->name() ? c->name() : "", format_dbu(dx), format_dbu(dy), format_dbu(c->x),
                   format_dbu(c->y));
      if (std::find(tally.moved.begin(), tally.moved.end(), c) == tally.moved.end()) tally.moved.push_back(c);
      ++moved_here;
      ++tally.changes;
    } else if (n.kind == node_kind::terminal) {
      irtu_MoveTerm(static_cast<term_typ*>(n.object), dx, dy);
      tally.wiring_changed = true;
      ++tally.changes;
      wires_handled = true;
    }
  }
  for (const wire_plan& p : plans) redraw_wire(p);
  if (!plans.empty()) tally.wiring_changed = true;
  tally.changes += static_cast<int>(plans.size());
  if (moved_here > 0) emit_message("compactMovedNumber", format_int(moved_here));
  if (wires_handled) {
    // Wires whose ends moved with their terminals may overhang them now.
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!movable_wire(w)) continue;
        unspike_zoned_wires(w->shape);
        if (w->from) adjust_wires_at_terminal(w->from, 0, 0);
        if (w->to) adjust_wires_at_terminal(w->to, 0, 0);
      }
  }
  // The connections' lengths and the nets' groups follow the new places.
  if (moved_here > 0 || wires_handled) refresh_routing_data(false);
  // Moved wiring may meet copper it cleared before, or clear what it met:
  // the conflicts known are found afresh rather than left as they were.
  if (wires_handled) recheck_all_conflicts(0);
  // A design of variable size may have shrunk or grown: the view follows
  // the new boundary rather than showing the old one.
  if (s.variable_size) placement_calls::plc_fit_view();
  // The violations a step leaves are known, and reported, before the next
  // global routing estimate or step starts from them.
  placement_calls::plc_check(false);
  return true;
}

}  // namespace compaction
