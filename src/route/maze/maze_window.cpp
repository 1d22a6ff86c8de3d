/*
 * Works out the window in which one connection is searched, together with the fences and escape
 * windows that steer probes inside it. set_maze_space is the main path: it fixes the two end
 * points and the escape layers, builds the window from points, terminals or the global path
 * corridor, adds fences, then grows and clamps the result before resetting the maze and choosing a
 * one-sided or two-sided search. The extension functions change the window held in the shared maze
 * state, so their order relative to that set-up matters. Fence rectangles are made once and
 * reused, entering and leaving the zone index as needed, while escape windows and the result fence
 * are chains of shapes freed after use. During the search, probes are launched into, clipped to or
 * shortened by the escape windows of either side.
 */
#include "route/maze/maze_window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "checks/crosstalk.h"
#include "runtime/controls.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/control/length_limits.h"
#include "route/control/pipelines.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_state.h"
#include "route/maze/skyline.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "route/global/gpath_corridor.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "selection/check_override.h"
#include "route/fanout/via_table.h"
#include "route/push/shove.h"

maze_fence_state maze_fences;
maze_space_settings maze_space;

namespace {

// Bit 4 of a shape's state word marks the shapes of the fences.
constexpr uint32_t kFenceMark = 1u << 4;

// A unit that is zero or negative becomes 1, so the steps taken with it stay positive.
int32_t pseudo() { return pseudo_inch > 0 ? pseudo_inch : 1; }

// Returns a copy: a change to it reaches the maze only through set_window.
box_typ window() { return {maze.xmin, maze.ymin, maze.xmax, maze.ymax}; }
void set_window(const box_typ& b) { maze.xmin = b.xlo, maze.ymin = b.ylo, maze.xmax = b.xhi, maze.ymax = b.yhi; }

// Ends that share a coordinate give a box of no width or no height, which callers must allow for.
box_typ points_box() {
  return {std::min(maze.src_x, maze.tgt_x), std::min(maze.src_y, maze.tgt_y), std::max(maze.src_x, maze.tgt_x),
          std::max(maze.src_y, maze.tgt_y)};
}

box_typ term_box(const term_typ* t) {
  box_typ b;
  t->bbox(&b.xlo, &b.ylo, &b.xhi, &b.yhi);
  return b;
}

// Grid cells between two points summed over the routing layers of positive
// pitch.
long long grid_cells(int32_t dx, int32_t dy) {
  long long cells = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_route_fields& r = layer_route(z);
    if (!r.routing || r.pitch <= 0) continue;
    // Whole cells each way, per layer. With a pitch of 100, 1000 by 550 gives 10 * 5 = 50 cells,
    // while 1000 by 50 gives none, so a nearly straight connection counts as tiny however long it
    // is.
    cells += static_cast<long long>(std::abs(dy) / r.pitch) * (std::abs(dx) / r.pitch);
  }
  return cells;
}

// A negative amount shrinks the box and can turn it inside out (low above high).
// create_inner_fence relies on this and tests for it.
void grow(box_typ& b, int32_t by) {
  b.xlo -= by, b.ylo -= by;
  b.xhi += by, b.yhi += by;
}

// A box lying wholly outside the limit comes out with low above high. No error is reported.
void clamp_to(box_typ& b, const design_box& limit) {
  b.xlo = std::max(b.xlo, limit.xlo);
  b.ylo = std::max(b.ylo, limit.ylo);
  b.xhi = std::min(b.xhi, limit.xhi);
  b.yhi = std::min(b.yhi, limit.yhi);
}

void create_fence_shapes() {
  maze_fence_state& f = maze_fences;
  // The terminal doubles as the sign that the shapes exist, so repeated calls cost nothing. The
  // wall thickness also stays as it was worked out at the first call.
  if (f.terminal) return;
  static char fence_net_name[] = "Fence_Net";
  f.net = new net_typ;
  f.net->name = fence_net_name;
  f.terminal = new metal_term_typ;
  f.terminal->setNode(METAL);
  owner_net_changing(f.terminal);
  f.terminal->pnet = f.net;
  for (auto*& s : f.inner) s = new_shape();
  f.barrier = new_shape();
  f.wall = pseudo_inch / 5;
}

// A fence rectangle on every layer, owned by the fence terminal.
void make_fence_rect(shape_typ* s, const box_typ& b) {
  s->setShapeKind(RECTANGLE);
  s->set(b.xlo, b.ylo, b.xhi, b.yhi);
  // Halving each coordinate before adding avoids overflow for large coordinates. For 3 and 5 this
  // gives 1 + 3 = 4.
  s->setXYpt((b.xlo >> 1) + ((b.xhi + 1) >> 1), (b.ylo >> 1) + ((b.yhi + 1) >> 1));
  s->setLayers(1, design_layer_count);
  s->setOwner(maze_fences.terminal, OBJ_TERM_OWNED);
  s->setStateBit(kFenceMark, true);
}

void free_window_chain(shape_typ*& head) {
  while (head) {
    // The link is read before the shape is deleted, and the shape leaves the zone index first so
    // that no search can find a freed shape.
    shape_typ* next = head->next;
    if (head->zoned()) unzone_shape(head);
    delete_shape(head);
    head = next;
  }
}

// Returns the head itself, so callers can relink or empty the chain. A code without the source bit
// means the target side.
shape_typ*& window_chain(int side_code) {
  return (side_code & kSourceSideCode) ? maze_fences.source_windows : maze_fences.target_windows;
}

bool layers_not_routing(const shape_typ* s) {
  for (int z = s->zlo; z <= s->zhi; ++z)
    if (layer_route(z).routing) return false;
  return true;
}

// The probe and every via probe above it lie only on layers where routing
// is not allowed.
bool ancestry_off_routing(const probe_typ* p) {
  if (!layers_not_routing(p)) return false;
  // The climb stops at the first ancestor that has a direction, and that ancestor's own layers are
  // not tested.
  for (const probe_typ* a = p->parentProbe(); a && a->dir() == DIR_NONE; a = a->parentProbe())
    if (!layers_not_routing(a)) return false;
  return true;
}

bool spans_layer(const shape_typ* s, int layer) { return s->zlo <= layer && layer <= s->zhi; }

// Tells whether an escape window on this layer is of use to the terminal. A layer within the
// terminal's own span is. For another layer the marked run is followed outwards to the first
// unmarked layer, and running off the stack means there is nothing to escape to.
bool escape_layer_reachable(const term_typ* t, int j) {
  if (j >= t->zlo && j <= t->zhi) return true;
  const bool below = j < t->zlo;
  // The routing layer next to the run of marked layers.
  int r = j;
  if (below) {
    while (r >= 1 && maze_fences.escape_layers.test(static_cast<size_t>(r))) --r;
    if (r < 1) return false;
  } else {
    while (r <= design_layer_count && maze_fences.escape_layers.test(static_cast<size_t>(r))) ++r;
    if (r > design_layer_count) return false;
  }
  const int near = below ? t->zlo : t->zhi;
  // If a single via already joins the terminal to that outer layer, no stop between them is
  // needed. For a terminal on layer 1 with layers 1 and 2 marked, a via from 1 to 3 makes a window
  // on 2 pointless. Without one, layer 2 must reach both 3 and 1.
  if (select_via_for_layers(std::min(r, near), std::max(r, near))) return false;
  return layer_reaches(r, j) && layer_reaches(j, near);
}

void print_window_note() {
  if (log_level < 4 || !trace_output_on) return;
  out_printf("## Fence ");
  out_printf("x%7.4f y%7.4f %s", to_user_units(maze.xmin), to_user_units(maze.ymin), "");
  out_printf("x%7.4f y%7.4f %s", to_user_units(maze.xmax), to_user_units(maze.ymax), "\n");
}

// Stand-in until pin sharing keeps its per-attempt generation: of the
// per-attempt push state only the shove marks and the shove flag are
// reset.
void reset_attempt_stamps(net_typ* net) {
  start_shove_attempt();
  // The slot widths the last search cached are stale once it drew its wire.
  next_master_pipe_flag();
  if (route_control.noise_checking && !route_attempt.pair_routing) {
    // Wraps to 1 before the counter can overflow, so a stamp of 0 is not handed out here.
    if (++maze_fences.noise_stamp >= INT_MAX) maze_fences.noise_stamp = 1;
    // What the net's wiring already couples is taken off its budget before
    // the search spends the rest.
    if (net) net_noise_budget(net);
  }
}

// The nearest point (Manhattan) to (x, y) on the shapes of the wires that
// touch the terminal; false when it already lies on one of them or none.
bool nearest_wire_point(const term_typ* t, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
  long long best = -1;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    for (const shape_typ* s = w->shape; s; s = s->next) {
      // An earlier shape may already have written the output point, so callers must ignore it when
      // the result is false.
      if (s->contains(x, y)) return false;
      // Clamping gives the box's nearest point on each axis: x = 50 against 100 to 200 gives 100,
      // while x = 150 stays as it is.
      const int32_t cx = std::clamp(x, s->xlo, s->xhi), cy = std::clamp(y, s->ylo, s->yhi);
      const long long d = std::llabs(static_cast<long long>(cx) - x) + std::llabs(static_cast<long long>(cy) - y);
      if (best < 0 || d < best) best = d, *out_x = cx, *out_y = cy;
    }
  }
  return best >= 0;
}

bool unused_pins_net(const net_typ* net) { return net && is_unused_pins_net_name(net->name); }

// The terminal a power terminal's breakup linked it to (its nearest plane
// terminal, or the nearest terminal of the copper standing for a missing
// plane); none when it links to itself.
const term_typ* linked_terminal(const term_typ* t) {
  // A null terminal gives none as well, so callers need not test it first.
  const auto* linked = t ? static_cast<const term_typ*>(t->near()) : nullptr;
  return linked != t ? linked : nullptr;
}

// The margin the window grows by beyond what it must cover.
int32_t attempt_window_margin() {
  // Zero is a real margin here. Only a negative value falls through to the next choice.
  return current_wire_limits.outside >= 0    ? current_wire_limits.outside
         : route_attempt.default_margin >= 0 ? route_attempt.default_margin
                                             : pseudo_inch / 10;
}

int32_t window_clamp_add(int32_t a, long long b) {
  // The sum is made in 64 bits and held to the 32-bit range, so a terminal near the end of the
  // coordinate range cannot wrap the window round.
  return static_cast<int32_t>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

}  // namespace

// Layer a reaches layer b when vias join them directly or through layers
// between them that are not cut layers: that is, along a rising chain of
// layers, each step one via. The reach of every layer from a is worked out
// once, from the nearest up, so the cost grows with the square of the
// layers between, not with the number of ways to split the range.
bool layer_reaches(int a, int b) {
  // The order of the two layers does not matter, so callers may pass them either way.
  if (a > b) std::swap(a, b);
  if (a == b) return true;
  std::vector<char> reached(static_cast<size_t>(b - a) + 1, 0);
  reached[0] = 1;
  for (int m = a + 1; m <= b; ++m) {
    for (int k = a; k < m && !reached[static_cast<size_t>(m - a)]; ++k) {
      if (!reached[static_cast<size_t>(k - a)]) continue;
      // The starting layer may itself be a cut layer, but a layer passed through may not. With
      // vias 1-2 and 2-3, layer 1 reaches 3 through 2 unless 2 is a cut layer.
      if (k != a) {
        const layer_typ* l = layer_record(k);
        if (l && l->function == LAYER_FN_CUT) continue;
      }
      if (select_via_for_layers(k, m)) reached[static_cast<size_t>(m - a)] = 1;
    }
  }
  return reached.back() != 0;
}

// -- settings and the set-up -----------------------------------------------------------

void read_maze_space_settings() {
  maze_space.big_space = get_ctrl_value("big_space");
  maze_space.a_d_m_g = get_ctrl_value("a_d_m_g") > 0;
}

// True for a net that has pour-only planes or planes on plane layers, when the two ends differ.
// set_maze_space then treats a power net's connection as a plain join and not as an escape.
bool pour_join_connection(const net_typ* net, const term_typ* from, const term_typ* to) {
  if (!net || from == to) return false;
  return !pour_only_planes(net).empty() || !plane_layer_planes(net).empty();
}

// Size class 0 makes the search one-sided whatever the space.
void set_maze_space_default(term_typ* from, term_typ* to) { set_maze_space(from, to, 1, 0); }

// Either terminal may be null: a missing source counts as the origin and a missing target as the
// source's position. The order of the steps matters throughout, since the later ones read the
// margin, the end points and the window left in the shared state by the earlier ones.
void set_maze_space(term_typ* from, term_typ* to, int, int size_class) {
  maze_fence_state& f = maze_fences;
  maze.from = from;
  maze.to = to;
  // The escape range is the layer span of the target, or of the source when there is no target.
  // The cases below may replace it.
  const term_typ* range = to ? to : from;
  maze.escape_zlo = range ? range->zlo : 1;
  maze.escape_zhi = range ? range->zhi : design_layer_count;
  int32_t from_x = from ? from->x : 0, from_y = from ? from->y : 0;
  int32_t tgt_x = to ? to->x : from_x, tgt_y = to ? to->y : from_y;
  set_check_override(1);

  const long long grid = grid_cells(tgt_x - from_x, tgt_y - from_y);

  f.margin = attempt_window_margin();
  // A pair needs room for its widest clearance, so layer 0's shade sets a lower bound on the
  // margin.
  if (route_attempt.pair_routing) f.margin = std::max(f.margin, layer_route(0).big_shade);

  f.inner_limit = current_wire_limits.inside;
  // Without a limit of its own, a connection spanning more than 100000 grid cells in phase 1 gets
  // an inner fence one pseudo inch in from its ends. The value is written back to the wire limits,
  // so a later reader there sees it as given.
  if (f.inner_limit < 0 && route_attempt.phase == 1 && grid > 100000 && !route_attempt.global_path) {
    f.inner_limit = pseudo_inch;
    current_wire_limits.inside = f.inner_limit;
  }

  const bool ic_shield = is_ic_mode() && route_attempt.shield_attempt;
  // A connection whose two ends are the same terminal stands for an escape, except for a shield
  // attempt in IC mode.
  maze.escape_mode = from == to && !ic_shield ? 1 : 0;
  if (net_typ* net = from ? from->net() : nullptr) {
    const bool pour_join = pour_join_connection(net, from, to);
    // Signal nets, IC shields and joins to a pour keep their real target, and an escape among them
    // may use any layer. The other power nets are escapes, handled below.
    if (!net->isPower() || ic_shield || pour_join) {
      if (maze.escape_mode) maze.escape_zlo = 1, maze.escape_zhi = design_layer_count;
    } else {
      maze.escape_mode = 1;
      // A terminal on the first layer alone escapes to the last layer, and one on the last layer
      // alone to the first. A terminal of any other span keeps the range set above.
      if (from->zhi == 1) maze.escape_zlo = maze.escape_zhi = design_layer_count;
      else if (from->zlo == design_layer_count) maze.escape_zlo = maze.escape_zhi = 1;
      // The anchor of a net without a plane heads for the terminal its
      // breakup linked it to, on the copper that stands for the plane.  An
      // anchor of a net with a plane keeps its own position as target: its
      // escape to the plane is best short, and heading for the nearest
      // plane terminal only drew the via away along a longer wire.
      const term_typ* linked =
          from == to && power_net_without_plane(net) ? linked_terminal(from) : nullptr;
      if (unused_pins_net(net)) {
        tgt_x = from_x, tgt_y = from_y;
      } else if (net->flags & 0x800u) {
        if (linked) tgt_x = linked->x, tgt_y = linked->y;
        int32_t x, y;
        // A point on the net's own wiring takes precedence over the linked terminal because it is
        // written later. If the source already lies on that wiring, or has none, the earlier
        // target stands.
        if (nearest_wire_point(from, from_x, from_y, &x, &y)) tgt_x = x, tgt_y = y;
        maze.escape_zlo = 1, maze.escape_zhi = design_layer_count;
        if (plane_layer_count == 0) maze.escape_mode = 0;
      } else if (linked) {
        tgt_x = linked->x, tgt_y = linked->y;
      }
    }
  }
  // A request overrides every decision above, including the one that turned the escape off for
  // lack of plane layers. It serves one attempt and is cleared below.
  if (route_attempt.escape_request) maze.escape_mode = 1;
  reset_attempt_stamps(from ? from->net() : nullptr);

  maze.src_x = from_x, maze.src_y = from_y;
  maze.tgt_x = tgt_x, maze.tgt_y = tgt_y;
  route_costs.cost_limit = 2047;
  route_attempt.escape_request = false;

  // These attempts start from the bare box of the two points. Any other attempt builds on the
  // window already in the maze, so a caller that sets or extends the window must do it before this
  // call.
  if (route_attempt.phase == 0 || route_attempt.bus_mode || route_attempt.fanout_run) set_window(points_box());

  const bool follows_path = route_attempt.global_path && !route_attempt.fanout_run;
  if (!follows_path) {
    if (from) maze.sourceBBox = term_box(from);
    if (to) maze.targetBBox = term_box(to);
    box_typ w = window();
    // Only terminals lying on a single layer have their whole box taken in. Others are covered by
    // their end point and the margin.
    const bool from_single = from && from->zlo == from->zhi, to_single = to && to->zlo == to->zhi;
    if (from_single) w.unite(maze.sourceBBox);
    if (to_single) w.unite(maze.targetBBox);
    // A net without a plane has no plane to escape to anywhere: its
    // anchor is a join to the copper standing for the plane, whose
    // terminal the window takes in as a connection's far end.
    if (from && from == to && from->net() && from->net()->isPower())
      if (const term_typ* linked = linked_terminal(from); linked && power_net_without_plane(from->net()))
        w.unite(term_box(linked));
    if (current_wire_limits.outside < 0) {
      if (from_single || to_single) grow(w, pseudo_inch / 10);
      if (route_attempt.trunk_mode != 1) {
        const int32_t width = w.xhi - w.xlo, height = w.yhi - w.ylo;
        // A window more than eight times as long as it is wide is widened, so that the wire can
        // step aside. A width of 100 and a height of 4000 gives 4000 / 8 = 500 on each side, so
        // 1100 in all, but never more than half a pseudo inch a side. The product is made in 64
        // bits to avoid overflow.
        if (8LL * width < height) {
          const int32_t by = std::min(pseudo_inch / 2, height / 8);
          w.xlo -= by, w.xhi += by;
        } else if (8LL * height < width) {
          const int32_t by = std::min(pseudo_inch / 2, width / 8);
          w.ylo -= by, w.yhi += by;
        }
      }
    } else if (!is_ic_mode() && connection_lengths.has_min) {
      fence_from_length_limit(&f.margin);
    }
    // Has to come before the fences: the barrier reads this window and widens it again so that the
    // wire can pass its ends.
    set_window(w);
    create_inner_fence(f.inner_limit);
    if (connection_lengths.length_fence) create_barrier(f.margin);
    if (is_ic_mode() && route_attempt.shield_attempt && from) {
      // A shield must be able to run beside the wire it follows, so the shapes of the source's
      // wires of shield kind 1 are taken in.
      box_typ grown = window();
      for (const link_typ* l = from->wireLinks(); l; l = l->next) {
        const auto* wire = static_cast<const wire_typ*>(l->item);
        if (!wire || wire->shieldKind() != 1) continue;
        for (const shape_typ* s = wire->shape; s; s = s->next) grown.unite(*s);
      }
      set_window(grown);
    } else if (!is_ic_mode() && route_attempt.phase == 2) {
      long long best = -1;
      // Skipped while a barrier stands, because a barrier asks for a longer wire and this loop
      // narrows the window to cap the length.
      for (int k = 0; k < kLengthKinds && f.barrier_state != 1; ++k) {
        const int32_t room = connection_lengths.conn_max_room[k];
        const double factor = layer_factor_min(k);
        if (!length_value_set(room) || factor <= 0.0) continue;
        // Half the length to spare over the Manhattan distance, as a detour goes out and comes
        // back. With room for 5000, a factor of 1 and ends 3000 apart, the wire may stray (5000 -
        // 3000) / 2 = 1000. The smallest value over the length kinds counts, but not less than a
        // tenth of a pseudo inch.
        long long s = static_cast<long long>(room / factor) - std::abs(maze.tgt_y - maze.src_y) -
                      std::abs(maze.tgt_x - maze.src_x);
        s >>= 1;
        s = std::max<long long>(s, pseudo_inch / 10);
        if (best < 0 || s < best) best = s;
      }
      // Acts only when it tightens the margin. The window then falls back to the bare points,
      // dropping the terminal boxes and the widening above, and straying costs more the less room
      // there is.
      if (best >= 0 && best < f.margin) {
        f.margin = static_cast<int32_t>(best);
        route_costs.extra_away = 0.5 * (route_costs.crossing / static_cast<double>(best > 0 ? best : 1));
        set_window(points_box());
      }
    }
  } else {
    // The connection's gpath corridor: fitted to its ends, it becomes the
    // window (and the fence, when asked for).
    fit_gpath_to_terms(from, to, current_wire_limits.gpath_outside >= 0 ? current_wire_limits.gpath_outside : f.margin);
    build_gpath_fence();
  }

  box_typ w = window();
  // The margin is added once, here, for both ways of building the window. Adding it earlier as
  // well would count it twice.
  grow(w, f.margin);
  clamp_to(w, signal_boundary_box());
  set_window(w);
  // Clamping to the boundary can leave the window inside out. Taking the larger of the two sides
  // as the upper limit keeps the range that std::clamp needs in order.
  maze.src_x = std::clamp(maze.src_x, w.xlo, std::max(w.xlo, w.xhi));
  maze.src_y = std::clamp(maze.src_y, w.ylo, std::max(w.ylo, w.yhi));
  maze.tgt_x = std::clamp(maze.tgt_x, w.xlo, std::max(w.xlo, w.xhi));
  maze.tgt_y = std::clamp(maze.tgt_y, w.ylo, std::max(w.ylo, w.yhi));
  f.saved_window = w;
  f.window_changed = 0;

  // Stand-in until fanout prepares the power vias of a power-net connection
  // and the attempt options read the routing-direction settings: neither
  // runs here yet.
  rtrprb_init_maze(from, to);

  if (!route_attempt.global_path && from && to) {
    // Half the perimeter of each terminal box. A source of 1000 and a target of 10500 gives 10500
    // > 10 * 1000, so the search stays one-sided. A source box of no size is not compared.
    const long long from_half = static_cast<long long>(maze.sourceBBox.xhi - maze.sourceBBox.xlo) +
                                (maze.sourceBBox.yhi - maze.sourceBBox.ylo);
    const long long to_half = static_cast<long long>(maze.targetBBox.xhi - maze.targetBBox.xlo) +
                              (maze.targetBBox.yhi - maze.targetBBox.ylo);
    // The ratio itself, not its whole part: a target box 10.5 times the
    // source's is large against it.
    if (from_half != 0 && to_half > 10 * from_half) size_class = 0;
  }
  // Has to follow rtrprb_init_maze, which clears both the two-sided flag and the target seeds.
  decide_two_sided_search(from, to, size_class);
  rtrsk_accept_probe(nullptr);
  print_window_note();
}

namespace {
int decide_search_sides(term_typ* from, term_typ* to, int size_class);
}  // namespace

int decide_two_sided_search(term_typ* from, term_typ* to, int size_class) {
  const int sides = decide_search_sides(from, to, size_class);
  // A two-sided search needs probes on the target side from the start: with
  // none, its first turns there run dry and end the search at once.
  seeding.target_seeds = sides != 0;
  return sides;
}

namespace {
int decide_search_sides(term_typ* from, term_typ* to, int size_class) {
  maze.two_sided = 0;
  // No second side is opened for size class 0, for an escape to the same terminal, or for a global
  // path unless its setting allows it.
  if (size_class == 0 || from == to || (route_attempt.global_path && !maze_space.a_d_m_g)) return 0;
  long long maze_cells = 0, rout_cells = 0;
  // With no space setting, a size class above 1 goes two-sided without any measuring, and the log
  // line then shows zero for both counts.
  if (!(maze_space.big_space < 0 && size_class > 1)) {
    const bool ic = is_ic_mode();
    // IC mode measures the whole window, other modes the box between the two end points.
    const int32_t dx = ic ? maze.xmax - maze.xmin : maze.tgt_x - maze.src_x;
    const int32_t dy = ic ? maze.ymax - maze.ymin : maze.tgt_y - maze.src_y;
    maze_cells = grid_cells(dx, dy);
    const design_box sb = signal_boundary_box();
    rout_cells = grid_cells(sb.xhi - sb.xlo, sb.yhi - sb.ylo);
    // A given setting is the threshold itself. Otherwise it is 10000 cells in IC mode, or 50000
    // shared among the layers: with 4 layers a connection needs more than 12500 cells to be
    // searched from both sides.
    const long long threshold = maze_space.big_space >= 0 ? maze_space.big_space
                                : ic                       ? 10000
                                                           : 50000 / std::max(design_layer_count, 1);
    // A search that may make no conflict enters a lead turned by 45 degrees
    // only from its exit point, which only the target's own seeds start from.
    if (maze_cells <= threshold && !turned_lead_entered(to)) return 0;
  }
  maze.two_sided = 1;
  if (log_level >= 3) out_printf("## Double Maze_space=%lld Rout_space=%lld\n", maze_cells, rout_cells);
  // From here on the conditions can only turn the second side off again, so their order does not
  // change the result.
  if (route_attempt.shield_attempt) maze.two_sided = 0;
  if (size_class <= 1 && route_attempt.phase == 2) {
    // Late in phase 2 a search that may make conflicts goes back to one side. Where conflicts are
    // forbidden, both sides are kept.
    if (route_attempt.attack_level >= (is_ic_mode() ? 98 : 90)) {
      if (!route_conflicts_forbidden()) maze.two_sided = 0;
    }
  } else if (route_attempt.phase == 3) {
    if (route_attempt.keyview_length_rules && length_conflict_count > 0) maze.two_sided = 0;
    if (route_attempt.other_length_rules && (connection_lengths.has_max || connection_lengths.has_min) &&
        !route_attempt.pair_routing)
      maze.two_sided = 0;
  }
  return maze.two_sided;
}
}  // namespace

void fence_from_length_limit(int32_t* margin) {
  const box_typ b = points_box();
  const long long d = static_cast<long long>(b.xhi - b.xlo) + (b.yhi - b.ylo);
  // Ends at the same point leave the margin as it was.
  if (d == 0) return;
  long long e = 0;
  for (int k = 0; k < kLengthKinds; ++k) {
    const int32_t shortfall = connection_lengths.conn_min_short[k];
    const double factor = layer_factor_max(k);
    if (!length_value_set(shortfall) || factor <= 0.0) continue;
    // Starting from 0 means a kind whose missing length is already covered by the distance adds
    // nothing. The largest demand over the kinds is kept.
    e = std::max(e, static_cast<long long>(shortfall / factor - static_cast<double>(d)));
  }
  if (*margin < e) *margin = static_cast<int32_t>(e >> 3);
}

// -- window extensions ---------------------------------------------------------------

void set_maze_window_from_run_wire(wire_typ* run_wire, wire_typ* old_wiring) {
  bool any = false;
  box_typ w;
  auto take = [&](const box_typ& b) {
    // The first box replaces the empty one instead of being united with it, so the starting
    // coordinates of an unset box cannot stretch the window.
    if (!any) w = b;
    else w.unite(b);
    any = true;
  };
  // Both chains are followed through their run links until null or the stale marker. Each wire
  // gives the boxes of its end terminals and its own shapes.
  for (wire_typ* chain : {run_wire, old_wiring})
    for (wire_typ* wire = chain; wire && wire != stale_run_marker(); wire = wire->run_link) {
      for (const term_typ* t : {wire->from, wire->to})
        if (t) take(term_box(t));
      for (const shape_typ* s = wire->shape; s; s = s->next) take(*s);
    }
  // With no terminal or shape found, the window keeps its earlier value.
  if (any) set_window(w);
}

namespace {
// Grows the window by every shape of the terminals the router does not
// ignore, each side at most twice the margin beyond where it started.
void extend_by_terms(const std::vector<const term_typ*>& terms) {
  const box_typ start = window();
  box_typ w = start;
  for (const term_typ* t : terms)
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (!s->isFixedTermShape()) w.unite(*s);
  // Measured from the window at the start, not from the growing one. With a margin of 500, a side
  // moves out by at most 1000 however many terminals lie beyond it.
  const int32_t reach = 2 * maze_fences.margin;
  w.xlo = std::max(w.xlo, start.xlo - reach);
  w.ylo = std::max(w.ylo, start.ylo - reach);
  w.xhi = std::min(w.xhi, start.xhi + reach);
  w.yhi = std::min(w.yhi, start.yhi + reach);
  set_window(w);
}
}  // namespace

void extend_window_by_net_shapes(net_typ* net) {
  std::vector<const term_typ*> terms;
  // A null net gives an empty list, which leaves the window unchanged.
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) terms.push_back(t);
  extend_by_terms(terms);
}

void extend_window_by_connected_terms(wire_typ* fromto) {
  std::vector<const term_typ*> terms;
  std::unordered_set<const term_typ*> seen;
  for (const term_typ* end : {fromto ? fromto->from : nullptr, fromto ? fromto->to : nullptr})
    if (end && seen.insert(end).second) terms.push_back(end);
  // The list grows while it is walked, so wires are followed from terminal to terminal through the
  // whole connected group. An index is used because adding a terminal may move the vector's
  // storage, and the set of seen terminals ends loops in the wiring. Only wires in state 2 are
  // followed.
  for (size_t i = 0; i < terms.size(); ++i)
    for (const link_typ* l = terms[i]->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w || w->state() != 2) continue;
      for (const term_typ* other : {w->from, w->to})
        if (other && seen.insert(other).second) terms.push_back(other);
    }
  extend_by_terms(terms);
}

// Stand-in until the power-terminal table exists: a terminal without a
// linked object takes nothing farther into its window.
void extend_window_to_linked_terminal(wire_typ* run_wire) {
  const term_typ* t = run_wire ? run_wire->termFrom() : nullptr;
  // Only a run whose two ends are the same terminal has a linked terminal to head for.
  if (!t || t != run_wire->termTo()) return;
  const term_typ* linked = linked_terminal(t);
  if (!linked) return;
  box_typ w = window();
  const int32_t margin = attempt_window_margin();
  // A side moves only when the linked terminal lies beyond it, and then to one margin past that
  // terminal. With a window starting at 1000, a terminal at 400 and a margin of 100, the side goes
  // to 300.
  if (linked->x < w.xlo) w.xlo = window_clamp_add(linked->x, -static_cast<long long>(margin));
  else if (linked->x > w.xhi) w.xhi = window_clamp_add(linked->x, margin);
  if (linked->y < w.ylo) w.ylo = window_clamp_add(linked->y, -static_cast<long long>(margin));
  else if (linked->y > w.yhi) w.yhi = window_clamp_add(linked->y, margin);
  set_window(w);
}

void fit_window_to_keepout_walls() {
  // An outside limit given for the wire is kept strictly, so the window is not grown past it.
  if (current_wire_limits.outside >= 0) return;
  const int32_t P = pseudo();
  const design_box sb = signal_boundary_box();
  const box_typ pts = points_box();
  // A larger window can meet further keepouts, so the search is repeated until a round changes
  // nothing. The cap of 1000 rounds bounds the work.
  for (int round = 0; round < 1000; ++round) {
    const box_typ w = window();
    box_typ inner = w;
    // The core of the window, one unit in from each side. A window narrower than two units has no
    // such core, so its middle line stands in for it.
    if (w.xhi - w.xlo < 2 * P) inner.xlo = inner.xhi = (w.xlo >> 1) + ((w.xhi + 1) >> 1);
    else inner.xlo += P, inner.xhi -= P;
    if (w.yhi - w.ylo < 2 * P) inner.ylo = inner.yhi = (w.ylo >> 1) + ((w.yhi + 1) >> 1);
    else inner.ylo += P, inner.yhi -= P;
    std::vector<box_typ> found;
    for (int z = 1; z <= design_layer_count; ++z) {
      if (!layer_route(z).routing) continue;
      const int32_t touch = layer_route(z).pitch + 1;
      std::vector<box_typ> layer_boxes;
      ZoneSearch* search = zone_search_begin(w.xlo, w.ylo, w.xhi, w.yhi, z, z, 2, 0, false, route_zone_index());
      while (shape_typ* s = search->next()) {
        if (s->objKind() != OBJ_KEEPOUT && s->objKind() != OBJ_WIRE_KEEPOUT) continue;
        // A keepout wholly within the core leaves a way round it inside the present window.
        if (s->xlo >= inner.xlo && s->xhi <= inner.xhi && s->ylo >= inner.ylo && s->yhi <= inner.yhi) continue;
        const bool outside_points = !s->meets(pts);
        const bool inside_boundary = s->xlo >= sb.xlo && s->xhi <= sb.xhi && s->ylo >= sb.ylo && s->yhi <= sb.yhi;
        // A fixed keepout inside the boundary that does not meet the box of the two ends is passed
        // over.
        if (s->fixed() && outside_points && inside_boundary) continue;
        // A keepout line at any angle (the slanted side of a board outline)
        // walls off only the part of it that runs through the window: its
        // box would span the corner the line cuts across, pins and all.
        if (s->dir() == DIR_ALL_ANGLE && s->isPath()) {
          box_typ part;
          bool met = false;
          decompose_nonortho_rects(s, layer_route(z).pitch, [&](const box_typ& b) {
            if (!b.meets(w)) return;
            if (met) part.unite(b);
            else part = b;
            met = true;
          });
          if (met) layer_boxes.push_back(part);
          continue;
        }
        layer_boxes.push_back(*s);
      }
      // Released once the shapes have been copied as boxes, so the merging below does not depend
      // on the search.
      search->release();
      // Keep-outs that touch (within the pitch) become one wall.
      std::vector<bool> merged(layer_boxes.size(), false);
      for (size_t i = 0; i < layer_boxes.size(); ++i) {
        if (merged[i]) continue;
        box_typ b = layer_boxes[i];
        bool touched = false;
        // Each union makes the box larger and may bring it within reach of boxes rejected a moment
        // ago, so the scan starts again until nothing more joins.
        for (bool again = true; again;) {
          again = false;
          for (size_t j = 0; j < layer_boxes.size(); ++j) {
            if (j == i || merged[j]) continue;
            box_typ near = b;
            grow(near, touch);
            if (!near.meets(layer_boxes[j])) continue;
            b.unite(layer_boxes[j]);
            merged[j] = true;
            touched = again = true;
          }
        }
        // A single keepout more than one unit from every side can be passed inside the window. A
        // merged one is kept even there.
        const bool deep = b.xlo > w.xlo + P && b.ylo > w.ylo + P && b.xhi < w.xhi - P && b.yhi < w.yhi - P;
        if (!touched && deep) continue;
        found.push_back(b);
      }
    }
    box_typ grown = w;
    for (const box_typ& b : found) {
      auto counts = [](int32_t lo, int32_t hi, int32_t a, int32_t c, int32_t plo, int32_t phi) {
        // A wall lying wholly to one side of both ends is not in the way, and one wholly between
        // them is. For ends at 100 and 500, a wall from 600 to 700 is left out and one from 200 to
        // 300 counts.
        if (hi < plo || lo > phi) return false;
        if (lo >= plo && hi <= phi) return true;
        const bool lower_nearer_a = std::abs(lo - a) < std::abs(hi - a);
        const bool lower_nearer_c = std::abs(lo - c) < std::abs(hi - c);
        return !(lower_nearer_a && lower_nearer_c);
      };
      // A wall that crosses the core from bottom to top can be passed only above or below it, so
      // the window grows in y. The x case below mirrors this.
      const bool spans_y = b.ylo <= inner.ylo && b.yhi >= inner.yhi &&
                           counts(b.xlo, b.xhi, maze.src_x, maze.tgt_x, pts.xlo, pts.xhi);
      const bool spans_x = b.xlo <= inner.xlo && b.xhi >= inner.xhi &&
                           counts(b.ylo, b.yhi, maze.src_y, maze.tgt_y, pts.ylo, pts.yhi);
      if (spans_y) {
        // The side goes one unit past the wall but stops at the signal boundary, or stays where it
        // is if it is already beyond that. For a window from 1000, a wall from 400, a unit of 500
        // and a boundary at 0, 400 - 500 = -100 is held to 0.
        grown.ylo = std::max(std::min(grown.ylo, b.ylo - P), std::min(w.ylo, sb.ylo));
        grown.yhi = std::min(std::max(grown.yhi, b.yhi + P), std::max(w.yhi, sb.yhi));
      }
      if (spans_x) {
        grown.xlo = std::max(std::min(grown.xlo, b.xlo - P), std::min(w.xlo, sb.xlo));
        grown.xhi = std::min(std::max(grown.xhi, b.xhi + P), std::max(w.xhi, sb.xhi));
      }
    }
    if (grown.sameBox(w)) break;
    set_window(grown);
  }
  // The saved copy must follow the grown window, or a later return to it would undo the growth.
  maze_fences.saved_window = window();
}

// -- fences ---------------------------------------------------------------------------

void create_inner_fence(int32_t a) {
  if (a <= 0) return;
  box_typ gap;
  if (is_ic_mode()) {
    const box_typ& s = maze.sourceBBox;
    const box_typ& t = maze.targetBBox;
    // Terminals that overlap in x or in y have no free rectangle between their corners, so there
    // is nothing to fence.
    if (s.xhi >= t.xlo && t.xhi >= s.xlo) return;
    if (s.yhi >= t.ylo && t.yhi >= s.ylo) return;
    const box_typ& left = s.xhi < t.xlo ? s : t;
    const box_typ& right = s.xhi < t.xlo ? t : s;
    const box_typ& low = s.yhi < t.ylo ? s : t;
    const box_typ& high = s.yhi < t.ylo ? t : s;
    gap = {left.xhi, low.yhi, right.xlo, high.ylo};
  } else {
    gap = points_box();
  }
  // The fence keeps this distance from both ends. A gap of 1000 by 800 with 200 shrinks to 600 by
  // 400, while 500 turns it inside out and no fence is made.
  grow(gap, -a);
  if (gap.xlo > gap.xhi || gap.ylo > gap.yhi) return;
  if (log_level >= 3) out_printf("long wrong way wire, create inner fence\n");
  create_fence_shapes();
  maze_fence_state& f = maze_fences;
  const int32_t t = f.wall;
  // Four strips along the inner edges of the gap. Each is cut to the gap, so a gap thinner than
  // the wall is filled and not overrun.
  const box_typ walls[4] = {
      {gap.xlo, std::max(gap.ylo, gap.yhi - t), gap.xhi, gap.yhi},
      {gap.xlo, gap.ylo, gap.xhi, std::min(gap.ylo + t, gap.yhi)},
      {std::max(gap.xlo, gap.xhi - t), gap.ylo, gap.xhi, gap.yhi},
      {gap.xlo, gap.ylo, std::min(gap.xlo + t, gap.xhi), gap.yhi},
  };
  // The four shapes are reused. They must leave the zone index before their coordinates change,
  // since the index files them by their old place.
  if (f.inner_state == 1)
    for (shape_typ* s : f.inner) unzone_shape(s);
  for (int i = 0; i < 4; ++i) {
    make_fence_rect(f.inner[i], walls[i]);
    zone_add_shape(f.inner[i]);
  }
  f.inner_state = 1;
}

void create_barrier(int32_t margin) {
  const box_typ b = points_box();
  const int32_t x1 = b.xlo, y1 = b.ylo, x2 = b.xhi, y2 = b.yhi;
  const long long h = static_cast<long long>(x2 - x1) + (y2 - y1);
  // Ends at the same point have no middle to put a barrier across.
  if (h == 0) return;
  long long e = 0;
  for (int k = 0; k < kLengthKinds; ++k) {
    const double factor = layer_factor_max(k);
    if (factor <= 0.0) continue;
    for (int32_t shortfall : {connection_lengths.conn_min_short[k], connection_lengths.net_min_short[k]})
      if (length_value_set(shortfall)) e = std::max(e, static_cast<long long>(shortfall / factor - static_cast<double>(h)));
  }
  // A quarter of the largest missing length, scaled by a random draw, so the reach of the wall
  // differs from call to call.
  const int32_t m = static_cast<int32_t>(static_cast<double>(e / 4) * router_randomizer().next());
  if (log_level >= 3) out_printf("## Tough length wire, creating barrier.\n");
  create_fence_shapes();
  maze_fence_state& f = maze_fences;
  const design_box sb = signal_boundary_box();
  const int32_t cx = (x1 >> 1) + ((x2 + 1) >> 1), cy = (y1 >> 1) + ((y2 + 1) >> 1);
  box_typ wall;
  box_typ w = window();
  // The wall has no thickness and stands halfway along the longer direction, across the direct
  // way. The window is widened past both of its ends, as otherwise it would close the way
  // completely instead of forcing a detour.
  if (y2 - y1 < x2 - x1) {
    // The wall goes at most halfway from the end points to the boundary, which leaves a passage.
    // With the lower end at 1000 and the boundary at 0, it stops at 500 or above.
    const int32_t lo = std::max(y1 - m, (y1 >> 1) + ((sb.ylo + 1) >> 1));
    const int32_t hi = std::min(y2 + m, ((sb.yhi + 1) >> 1) + (y2 >> 1));
    wall = {cx, lo, cx, hi};
    w.ylo = std::min(w.ylo, lo - margin);
    w.yhi = std::max(w.yhi, hi + margin);
  } else {
    const int32_t lo = std::max(x1 - m, (x1 >> 1) + ((sb.xlo + 1) >> 1));
    const int32_t hi = std::min(x2 + m, ((sb.xhi + 1) >> 1) + (x2 >> 1));
    wall = {lo, cy, hi, cy};
    w.xlo = std::min(w.xlo, lo - margin);
    w.xhi = std::max(w.xhi, hi + margin);
  }
  set_window(w);
  if (f.barrier_state == 1) unzone_shape(f.barrier);
  make_fence_rect(f.barrier, wall);
  // Replaces the wall's own middle, which lies off the middle of the connection when the two ends
  // of the wall were cut differently.
  f.barrier->setXYpt(cx, cy);
  zone_add_shape(f.barrier);
  f.barrier_state = 1;
}

// Fence rectangles only leave the zone index and are kept for the next attempt, while the escape
// windows are deleted. The corridor fence is not touched here: remove_corridor_fence frees it.
void remove_fences() {
  maze_fence_state& f = maze_fences;
  if (f.inner_state > 0) {
    for (shape_typ* s : f.inner) unzone_shape(s);
    f.inner_state = 0;
  }
  if (f.barrier_state > 0) {
    unzone_shape(f.barrier);
    f.barrier_state = 0;
  }
  free_window_chain(f.source_windows);
  free_window_chain(f.target_windows);
}

// -- escape windows ---------------------------------------------------------------------

bool create_escape_window(term_typ* t) {
  maze_fence_state& f = maze_fences;
  // A terminal without a layer, or reaching past the last one, cannot index the layer set and gets
  // no window.
  if (!t->zlo || !t->zhi || t->zhi > design_layer_count) return false;
  if (t->node() == PIN) {
    // A pin qualifies only with an outer-layer flag and when routing is barred on both of its end
    // layers. Those two layers are then the escape layers.
    if (!(t->layer_flags & term_layer_flags::kOuterLayers) || layer_route(t->zlo).routing ||
        layer_route(t->zhi).routing)
      return false;
    f.escape_layers.reset();
    f.escape_layers.set(static_cast<size_t>(t->zlo));
    f.escape_layers.set(static_cast<size_t>(t->zhi));
    return true;
  }
  f.escape_layers.reset();
  // Stand-in until layers keep per-layer usage lists: the escape layer is
  // chosen by the routing-allowed bits alone.
  if (!is_ic_mode())
    for (int z = t->zlo; z <= t->zhi; ++z)
      if (layer_route(z).routing) return false;
  int upper = 0, lower = 0;
  for (int z = t->zhi + 1; z <= design_layer_count && !upper; ++z)
    if (layer_route(z).routing) upper = z;
  for (int z = t->zlo - 1; z >= 1 && !lower; --z)
    if (layer_route(z).routing) lower = z;
  int chosen = upper;
  // The nearer routing layer wins. At equal distance the side with more layers is taken: of 8
  // layers, a terminal on layer 6 has 5 below and 2 above, so the lower one is chosen. A tie there
  // goes up.
  if (lower && (!upper || t->zlo - lower < upper - t->zhi ||
                (t->zlo - lower == upper - t->zhi && t->zlo - 1 > design_layer_count - t->zhi)))
    chosen = lower;
  if (!chosen) return false;
  const bool up = chosen > t->zhi;
  // Walks from the terminal's far layer towards the chosen one and stops short of it, so the
  // terminal's own layers are marked as well and the routing layer is not.
  for (int z = up ? t->zlo : t->zhi; z != chosen; z += up ? 1 : -1) {
    if (layer_route(z).routing) continue;
    if (layer_usage_value(z) < 0) continue;
    f.escape_layers.set(static_cast<size_t>(z));
  }
  if (log_level >= 2) {
    out_printf("## Escape window will be created on layers");
    for (int z = 1; z <= design_layer_count; ++z)
      if (f.escape_layers.test(static_cast<size_t>(z))) {
        const layer_typ* l = layer_record(z);
        out_printf(" %s", l && l->name ? l->name : "?");
      }
    out_printf("\n");
  }
  return true;
}

void build_escape_windows(term_typ* t, int side, int) {
  maze_fence_state& f = maze_fences;
  f.escape_layers.reset();
  // A via or plain point gets windows only in a shield attempt, and then only when a wire of
  // shield kind 1 ends on it.
  if (t->node() == VIA || t->node() == XYZ) {
    bool inner_wire = false;
    for (const link_typ* l = t->wireLinks(); l && route_attempt.shield_attempt; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w && w->shieldKind() == 1) inner_wire = true;
    }
    if (!inner_wire) return;
  }
  if (!create_escape_window(t)) return;
  const box_typ box = term_box(t);
  const design_box pcb = pcb_boundary_box();
  // New windows are added after those already in the chain. A caller that wants a fresh set must
  // empty it first, as build_source_escape_windows does.
  shape_typ*& head = window_chain(side);
  shape_typ* tail = head;
  while (tail && tail->next) tail = tail->next;
  // Stand-in until terminals carry the single-via flag: every reachable
  // marked layer gets its window.
  for (int j = 1; j <= design_layer_count; ++j) {
    if (!f.escape_layers.test(static_cast<size_t>(j)) || !escape_layer_reachable(t, j)) continue;
    const int32_t e = layer_route(j).escape_width;
    // A negative width means no window on this layer. Zero still gives one the size of the
    // terminal.
    if (e < 0) continue;
    box_typ b = box;
    grow(b, e);
    clamp_to(b, pcb);
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->set(b.xlo, b.ylo, b.xhi, b.yhi);
    s->setLayer(j);
    // The diameter carries the escape width, which limit_probe_depth_in_escape_window later reads
    // as the length a probe may run.
    s->setDiameter(e);
    // The owner terminal must exist before the next line uses it. Later calls return at once.
    create_fence_shapes();
    s->setOwner(f.terminal, OBJ_TERM_OWNED);
    s->setStateBit(kFenceMark, true);
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
}

shape_typ* build_source_escape_windows(term_typ* t) {
  // Frees the earlier windows, so pointers returned by a previous call must no longer be used.
  free_window_chain(maze_fences.source_windows);
  build_escape_windows(t, kSourceSideCode, 0);
  return maze_fences.source_windows;
}

// Returns the first window in chain order that covers the layer and meets the box, not the best
// fitting one.
shape_typ* escape_window_at(int side_code, int layer, const box_typ& box) {
  for (shape_typ* w = window_chain(side_code); w; w = w->next)
    if (spans_layer(w, layer) && w->meets(box)) return w;
  return nullptr;
}

void launch_into_escape_window(probe_typ* p, int layer) {
  const int own = p->isSource() ? kSourceSideCode : kTargetSideCode;
  const int other = own == kSourceSideCode ? kTargetSideCode : kSourceSideCode;
  auto launch_from = [&](int side_code) {
    bool made = false;
    for (shape_typ* w = window_chain(side_code); w; w = w->next) {
      if (!spans_layer(w, layer) || !w->meets(*p)) continue;
      box_typ b = *p;
      b.intersect(*w);
      // New probes take this shared field as their parent. It is set to the parent of the given
      // probe, so the clipped copy becomes its sibling, and must be put back for the expansion
      // still in progress.
      shape_typ* saved = maze.old_probe;
      maze.old_probe = p->psource;
      const int before = maze.probe_count;
      rtrla_launch_probe(p, b.xlo, b.ylo, b.xhi, b.yhi, p->kind(), p->dir(), p->pflags & probe_flags::kSlantBits,
                         layer);
      maze.old_probe = saved;
      // Whether a launch made a probe is read from the probe count, since the launch may yield
      // none.
      made = made || maze.probe_count > before;
    }
    return made;
  };
  // The other side's windows come first, as they lead to the goal. The probe's own windows are
  // tried only when those gave nothing and the chain of vias has not yet touched a routing layer.
  if (!launch_from(other) && ancestry_off_routing(p)) launch_from(own);
}

int clip_seed_to_escape_window(probe_typ* p, int layer) {
  shape_typ* w = escape_window_at(p->isTarget() ? kTargetSideCode : kSourceSideCode, layer, *p);
  // Returns 0 with the seed unchanged when no window of its side meets it, and 1 once it has been
  // cut to the window.
  if (!w) return 0;
  p->intersect(*w);
  return 1;
}

int limit_probe_depth_in_escape_window(probe_typ* p, int32_t used) {
  const int own = p->isSource() ? kSourceSideCode : kTargetSideCode;
  const int other = own == kSourceSideCode ? kTargetSideCode : kSourceSideCode;
  shape_typ* window_found = nullptr;
  for (int side_code : {other, own}) {
    // Once the probe's chain has touched a routing layer it has left its own escape area, so its
    // own windows no longer apply.
    if (side_code == own && !ancestry_off_routing(p)) break;
    for (shape_typ* w = window_chain(side_code); w && !window_found; w = w->next)
      if (spans_layer(w, p->zlo) && w->contains(p->xpt, p->ypt) && w->meets(*p)) window_found = w;
    if (window_found) break;
  }
  if (!window_found) return 0;
  // The length already used comes off the window's allowance. With 500 allowed and 200 used, a
  // probe going north is cut to 300 above its lower edge. With nothing left, the result is 0.
  const int32_t remaining = window_found->diameter - used;
  if (remaining <= 0) return 0;
  switch (p->dir()) {
    case DIR_N:
      if (p->yhi > p->ylo + remaining) rtrprb_force_yhi(p, p->ylo + remaining), p->sflags |= 0x11;
      break;
    case DIR_S:
      if (p->ylo < p->yhi - remaining) rtrprb_force_ylo(p, p->yhi - remaining), p->sflags |= 0x22;
      break;
    case DIR_E:
      if (p->xhi > p->xlo + remaining) rtrprb_force_xhi(p, p->xlo + remaining), p->sflags |= 0x44;
      break;
    case DIR_W:
      if (p->xlo < p->xhi - remaining) rtrprb_force_xlo(p, p->xhi - remaining), p->sflags |= 0x88;
      break;
    default: break;
  }
  if (p->kind() == RECT) p->intersect(*window_found);
  else rtrprb_clip_to_box(p, *window_found);
  // Cutting to the window can kill the probe or leave it empty, and 0 tells the caller not to go
  // on with it.
  if (p->dead() || p->xlo > p->xhi || p->ylo > p->yhi) return 0;
  return 1;
}

// -- the result fence ---------------------------------------------------------------------

void build_result_fence(const std::vector<fence_box>& boxes, shape_typ** fence, void* owner) {
  if (*fence) {
    if (trace_output_on) out_printf("## result_fence not properly cleared\n");
    shape_typ* head = *fence;
    *fence = nullptr;
    free_window_chain(head);
  }
  struct wall {
    shape_typ* shape;
    size_t box;
    bool dropped;
  };
  std::vector<wall> walls;
  const design_box pcb = pcb_boundary_box();
  // Zero-thickness walls are collected here with the index of the box they came from. They enter
  // the zone index only after the trimming, so searches do not see unfinished ones.
  auto add_wall = [&](size_t box, int dir, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setDir(dir);
    s->setBothPoints(x1, y1, x2, y2);
    s->set(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    s->setLayers(zlo, zhi);
    s->setDiameter(0);
    walls.push_back({s, box, false});
  };
  std::vector<box_typ> held;
  for (size_t i = 0; i < boxes.size(); ++i) {
    box_typ b = boxes[i].box;
    clamp_to(b, pcb);
    held.push_back(b);
    const int lo = boxes[i].zlo, hi = boxes[i].zhi;
    // The four sides run round the box in order, west, north, east and south. The direction later
    // tells which way a wall lies.
    add_wall(i, DIR_W, b.xlo, b.ylo, b.xlo, b.yhi, lo, hi);
    add_wall(i, DIR_N, b.xlo, b.yhi, b.xhi, b.yhi, lo, hi);
    add_wall(i, DIR_E, b.xhi, b.yhi, b.xhi, b.ylo, lo, hi);
    add_wall(i, DIR_S, b.xhi, b.ylo, b.xlo, b.ylo, lo, hi);
  }
  // Cuts away every part of a wall that lies inside another box sharing a layer with it, so that
  // overlapping boxes end up with one common outline and no walls across their inside.
  for (size_t i = 0; i < held.size(); ++i) {
    const box_typ& b = held[i];
    // The count is taken before any wall is split. Pieces added for this box already lie outside
    // it, and the following boxes still test them.
    const size_t count = walls.size();
    for (size_t k = 0; k < count; ++k) {
      wall& w = walls[k];
      shape_typ* s = w.shape;
      if (w.box == i || w.dropped || s->zhi < boxes[i].zlo || s->zlo > boxes[i].zhi) continue;
      const bool horizontal = s->dir() == DIR_N || s->dir() == DIR_S;
      // Across: the wall's line; along: its extent.
      const int32_t line = horizontal ? s->ylo : s->xlo;
      const int32_t edge_lo = horizontal ? b.ylo : b.xlo, edge_hi = horizontal ? b.yhi : b.xhi;
      const int32_t lo = horizontal ? s->xlo : s->ylo, hi = horizontal ? s->xhi : s->yhi;
      const int32_t in_lo = horizontal ? b.xlo : b.ylo, in_hi = horizontal ? b.xhi : b.yhi;
      // A wall exactly on an edge of the box is kept, because only the strict inside is cut.
      if (line <= edge_lo || line >= edge_hi || hi < in_lo || lo > in_hi) continue;
      auto set_extent = [&](shape_typ* t, int32_t a, int32_t c) {
        if (horizontal) t->setXRange(a, c);
        else t->setYRange(a, c);
      };
      if (lo >= in_lo && hi <= in_hi) {
        w.dropped = true;
      } else if (lo < in_lo && hi > in_hi) {
        set_extent(s, lo, in_lo);
        // Adding a wall may move the vector, after which the reference to the current entry is no
        // longer valid. The shape pointer taken earlier still is. A wall from 0 to 1000 crossed by
        // a box from 300 to 600 becomes 0 to 300 and 600 to 1000.
        add_wall(w.box, s->dir(), 0, 0, 0, 0, s->zlo, s->zhi);
        shape_typ* second = walls.back().shape;
        second->set(s->xlo, s->ylo, s->xhi, s->yhi);
        set_extent(second, in_hi, hi);
      } else if (lo < in_lo) {
        set_extent(s, lo, in_lo);
      } else {
        set_extent(s, in_hi, hi);
      }
    }
  }
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  for (wall& w : walls) {
    if (w.dropped) {
      // Can be deleted directly, since a dropped wall has not been put into the zone index.
      delete_shape(w.shape);
      continue;
    }
    w.shape->setOwner(owner, OBJ_TERM_OWNED);
    zone_add_shape(w.shape);
    *tail = w.shape;
    tail = &w.shape->next;
  }
  *tail = nullptr;
  *fence = head;
}

// Stand-in until via windows are built with the via insertion: no window
// keeps a probe's vias back.
bool via_window_blocks(probe_typ*) { return false; }

// -- the gpath corridor's fence ----------------------------------------------------------

void build_corridor_fence(const std::vector<fence_box>& boxes) {
  // Comes first because the fence terminal becomes the owner of the walls.
  create_fence_shapes();
  build_result_fence(boxes, &maze_fences.result_fence, maze_fences.terminal);
}

// Takes the walls out of the zone index, deletes them and leaves the chain empty, so calling it
// without a fence does nothing.
void remove_corridor_fence() { free_window_chain(maze_fences.result_fence); }

// Compares pointers along the whole chain, so the cost grows with the number of walls, and a copy
// of a wall is not recognised.
bool is_corridor_fence_wall(const shape_typ* s) {
  for (const shape_typ* w = maze_fences.result_fence; w; w = w->next)
    if (w == s) return true;
  return false;
}
