#include "route/maze/seeding.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/rule_answer_epoch.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/shapes/shape_report.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/fanout/pin_arrays.h"
#include "route/fanout/via_launch.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/target_test.h"
#include "route/pairs/fat_escapes.h"
#include "route/pairs/pair_escape_probes.h"
#include "database/route_control.h"
#include "database/routing/probe.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

seed_state seeding;

namespace {

using namespace probe_flags;

int terminal_exit_cost(const term_typ* term);

probe_typ& seed_template() {
  static probe_typ* t = new probe_typ;
  seeding.tmpl = t;
  return *t;
}

int32_t gap(int32_t lo, int32_t hi, int32_t lo2, int32_t hi2) {
  if (hi < lo2) return lo2 - hi;
  if (hi2 < lo) return lo - hi2;
  return 0;
}

// The seed cost rises when the shape lies farther from its reference than
// the connection is long.
bool far_end(const shape_typ* shape, int side_code) {
  box_typ ref{maze.tgt_x, maze.tgt_y, maze.tgt_x, maze.tgt_y};
  if (route_attempt.trunk_mode == 4 && side_code == kSourceSideCode) ref = maze.targetBBox;
  if (route_attempt.trunk_mode == 2 && side_code == kTargetSideCode) ref = maze.sourceBBox;
  const long long distance = static_cast<long long>(gap(shape->xlo, shape->xhi, ref.xlo, ref.xhi)) +
                             gap(shape->ylo, shape->yhi, ref.ylo, ref.yhi);
  const long long length = std::llabs(static_cast<long long>(maze.src_x) - maze.tgt_x) +
                           std::llabs(static_cast<long long>(maze.src_y) - maze.tgt_y);
  return distance > length;
}

int owner_extra(const shape_typ* shape) {
  const int trunk = route_attempt.trunk_mode;
  int extra = 0;
  if (shape->objKind() == OBJ_TERM) {
    const term_typ* t = shape->term();
    const bool via = t->node() == VIA;
    const int node = t->node();
    if ((node == METAL || node == PIN || node == SMD) && terminal_exit_cost(t) > 0) extra += terminal_exit_cost(t);
    if ((trunk & 1) && t != maze.from && t != maze.to) extra += 20;
    if ((trunk & 2) && !via && t != maze.to) extra += 20;
    if ((trunk & 4) && !via && t != maze.from) extra += 20;
    // Stand-in until trunk seeding marks its terminals: bit 8 adds nothing.
  } else if (shape->objKind() == OBJ_WIRE && (trunk & 6)) {
    if (!(shape->wire()->kind & 8u)) extra += 20;
  }
  return extra;
}

struct saved_widths {
  std::vector<std::pair<int32_t, int32_t>> layers;
  void save() {
    layers.clear();
    for (int z = 0; z <= design_layer_count; ++z) layers.emplace_back(layer_route(z).wire_width, layer_route(z).clearance);
  }
  void restore() {
    ++rule_answer_epoch;
    for (size_t z = 0; z < layers.size(); ++z) {
      layer_route(static_cast<int>(z)).wire_width = layers[z].first;
      layer_route(static_cast<int>(z)).clearance = layers[z].second;
    }
  }
};

// Stand-in until terminals keep their via-use record, the pad's long-side
// rule and an exit cost of their own: a pad's exits are those its exit rule
// opens, no long side is preferred and no terminal has an exit cost of its
// own.
int terminal_exit_mask(const term_typ* term) { return maze_exit_mask(term); }
int long_side_rule(const term_typ*) { return 0; }
int terminal_exit_cost(const term_typ*) { return 0; }

// The exit costs of a pad: sides its exit rule closes cost the pin exit
// cost; with all sides open the long-side rule may favour two of them.
void set_pad_exit_costs(const term_typ* term) {
  const int mask = terminal_exit_mask(term);
  if (mask == 63) {
    const int side = long_side_rule(term);
    if (side == 1) seeding.exit_e = seeding.exit_w = route_costs.long_side;
    if (side == 2) seeding.exit_n = seeding.exit_s = route_costs.long_side;
    if (side) seeding.jitter = 0;
    return;
  }
  // A side the designer closed costs what reaching the pad through it
  // costs (the pin exit cost); one the pad's place in its rows closes, the
  // long-side cost.
  const int own = terminal_exit_cost(term);
  const int cost = own > 0 ? own : designer_exit_mask(term) != 63 ? route_costs.pin_exit : route_costs.long_side;
  if (!(mask & 1)) seeding.exit_n = cost;
  if (!(mask & 2)) seeding.exit_s = cost;
  if (!(mask & 4)) seeding.exit_e = cost;
  if (!(mask & 8)) seeding.exit_w = cost;
  seeding.jitter = 0;
}

// Usable through an escape window of the side: the template is cut to it.
bool through_escape_window(probe_typ& t, int layer) { return clip_seed_to_escape_window(&t, layer) != 0; }

void launch_vias_from(shape_typ* shape, probe_typ& t, int seed_cost) {
  const int smd = std::max(route_costs.first_smd_via, 0);
  if (shape->objKind() == OBJ_WIRE) {
    shape->setFixed(true);
    into_via(&t, shape, cost_add(cost_add(route_costs.tjoint_via, smd), seed_cost), (maze.escape_mode) != 0, nullptr);
    if (route_attempt.pair_routing)
      into_via(&t, shape, cost_add(cost_add(cost_add(route_costs.tjoint_via, smd), seed_cost), route_costs.bend), (maze.escape_mode) != 0, nullptr);
    shape->setFixed(false);
    return;
  }
  term_typ* term = shape->term();
  if (term->zlo == term->zhi) return;
  t.set(shape->xlo, shape->ylo, shape->xhi, shape->yhi);
  std::vector<shape_typ*> marked;
  for (shape_typ* s = term->shape; s; s = s->next)
    if (s->zhi >= shape->zlo && s->zlo <= shape->zhi && !s->fixed()) {
      s->setFixed(true);
      marked.push_back(s);
    }
  into_via(&t, shape, cost_add(seed_cost, smd), (maze.escape_mode) != 0, term);
  for (shape_typ* s : marked) s->setFixed(false);
}

}  // namespace

int rtrrt_xyz_axis(const term_typ* t, int layer) {
  if (t->flags2 & term_flags2::kDirty) {
    if (trace_output_on) out_printf("## skip a dirty linked term\n");
    return 0;
  }
  int axis = -1;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    int a = -1;
    if (w->state() == 2) {
      if (w->layer != layer) continue;
      const shape_typ* last = w->lastShape();
      if (!last) continue;
      const int cls = dir_class(last->dir());
      a = cls == 1 || cls == 2 ? cls : 0;
    } else if (w->state() == 0 && w->from && w->to) {
      const long long dx = std::llabs(static_cast<long long>(w->from->x) - w->to->x);
      const long long dy = std::llabs(static_cast<long long>(w->from->y) - w->to->y);
      a = dx == 0 ? 1 : dy == 0 ? 2 : dx > 50 * dy ? 2 : dy > 50 * dx ? 1 : 0;
    } else {
      continue;
    }
    if (axis >= 0 && a != axis) return 0;
    axis = a;
  }
  return axis > 0 ? axis : 0;
}

void rtrrt_seed_probes(shape_typ* shape, int only_layer, int side_code, int base_cost) {
  route_cost_table& c = route_costs;
  if (c.via < kForbidCost && (!route_attempt.fanout_run || c.first_smd_via < 0)) {
    c.first_smd_via = c.bend;
    if (route_attempt.phase == 3 && !route_attempt.fixed_cost_net) c.first_smd_via = c.via / 2;
  }
  if (c.first_smd_via > c.via) c.first_smd_via = c.via;

  maze.old_probe = shape;
  if (log_level > 3) out_printf("## SEED\n");
  if (trace_output_on && c.probe > kDeadCost) out_printf("## cost.probe, %d,  greater than max cost\n", c.probe);
  int seed_cost = cost_add(base_cost, c.probe);
  if (seed_cost > 2047) seed_cost = kDeadCost;
  if (!maze.escape_mode && route_attempt.phase > 0 && !route_attempt.bus_mode && far_end(shape, side_code))
    seed_cost = cost_add(seed_cost, 10 * c.bend);
  seed_cost = cost_add(seed_cost, owner_extra(shape));

  seeding.jitter = route_attempt.fixed_cost_net ? 0 : c.random_range;
  c.current_cost = 0;
  maze.child_head = maze.child_tail = nullptr;
  saved_widths widths;
  if (route_attempt.pin_width_mode) widths.save();
  const int32_t saved_off_grid = c.off_grid, saved_narrow = c.narrow_probe;

  const bool is_term = shape->objKind() == OBJ_TERM, is_wire = shape->objKind() == OBJ_WIRE;
  const int before = maze.probe_count;
  probe_typ& t = seed_template();
  for (int i = shape->zlo; i <= shape->zhi; ++i) {
    if (i > design_layer_count || i < 1) break;
    const layer_typ* layer = layer_record(i);
    if (layer && is_ic_mode() && layer->function == LAYER_FN_CUT) continue;
    const layer_route_fields& r = layer_route(i);
    if (r.unusable) continue;
    // The template: the shape's box on this layer at the seed cost.
    t.copyFrom(probe_typ{});
    t.setObjKind(OBJ_PROBE);
    t.setKind(RECT);
    t.set(shape->xlo, shape->ylo, shape->xhi, shape->yhi);
    t.setLayer(i);
    t.psource = shape;
    t.cost = static_cast<int16_t>(seed_cost);
    if (side_code == kSourceSideCode) t.sflags = probe_side::kSource;
    else if (side_code == kTargetSideCode) t.sflags = probe_side::kTarget;
    else {
      if (trace_output_on) out_printf("orphan source\n");
      continue;
    }
    if (!is_term && !is_wire) {
      if (trace_output_on) {
        out_printf("# Attempt to seed illegal shape \n");
        print_shape_info(shape);
      }
      break;
    }
    seeding.exit_n = seeding.exit_s = seeding.exit_e = seeding.exit_w = 0;
    if (is_wire) {
      t.setXYpt(shape->xpt, shape->ypt);
      const wire_typ* w = shape->wire();
      if (!route_attempt.pair_routing && (w->width >= r.wire_width || route_control.stub_seeding))
        rtrrt_seed_wire(shape, &t, side_code, i);
      continue;
    }
    const term_typ* term = shape->term();
    t.setXYpt(term->x, term->y);
    if ((term->layer_flags & term_layer_flags::kOuterLayers) && i != 1 && i != design_layer_count) continue;
    // Stand-in until the attempt records its via set and the checker marks
    // conflicts: no via of the attempt's set is charged and no via or pin
    // counts as in conflict.
    bool usable = false;
    const int node = term->node();
    if (node == METAL || node == SMD) t.pflags |= kSmdChain;
    switch (node) {
      case METAL:
      case XYZ:
      case VIA:
        if (node == XYZ) t.setToPoint(term->x, term->y);
        usable = r.routing || through_escape_window(t, i);
        if (node == VIA && !term->wireLinks()) t.cost = cost_add(t.cost, c.tjoint_via);
        break;
      default: {
        const bool outer = node == SMD || (term->layer_flags & term_layer_flags::kOuterLayers);
        usable = r.routing || (outer && through_escape_window(t, i));
        if (c.off_grid > 20) c.off_grid = 20;
        break;
      }
    }
    if (!usable) continue;
    if ((node == METAL || node == PIN || node == SMD) && !route_attempt.pair_routing) set_pad_exit_costs(term);
    if (node == XYZ) {
      const int axis = rtrrt_xyz_axis(term, i);
      if (axis == 2) seeding.exit_n = seeding.exit_s = c.bend + 1;
      else if (axis == 1) seeding.exit_e = seeding.exit_w = c.bend + 1;
    }
    // A bus wire leaves its pad along the layer's direction: a wire that
    // left across it would turn before the bus does.
    if (route_attempt.bus_mode == 1 && layer) {
      if (layer->direction == LAYER_HORIZONTAL) {
        seeding.exit_e = seeding.exit_w = 0;
        seeding.exit_n = seeding.exit_s = kDeadCost;
      } else if (layer->direction == LAYER_VERTICAL) {
        seeding.exit_n = seeding.exit_s = 0;
        seeding.exit_e = seeding.exit_w = kDeadCost;
      }
    }
    if (!(t.xpt > shape->xlo && t.xpt < shape->xhi && t.ypt > shape->ylo && t.ypt < shape->yhi))
      t.setXYpt((shape->xlo + shape->xhi) >> 1, (shape->ylo + shape->yhi) >> 1);
    const bool in_window = t.xpt >= maze.xmin && t.xpt <= maze.xmax && t.ypt >= maze.ymin && t.ypt <= maze.ymax;
    const bool meets_window = shape->xlo <= maze.xmax && shape->xhi >= maze.xmin && shape->ylo <= maze.ymax &&
                              shape->yhi >= maze.ymin;
    if (!route_attempt.global_path && !in_window && !meets_window) continue;
    if (only_layer >= 1 && only_layer != i) continue;
    // A fat terminal of a pair leaves only where its members can follow.
    if (route_attempt.pair_routing && fat_members(term)) {
      for (int side = 1; side <= 4; ++side) launch_pair_escape_probes(pair_escape_request(term, shape, side, i, &t));
      // A via out of the fat pin itself leaves in no order yet.
      t.pair = 0;
      continue;
    }
    if (is_ic_mode()) rtrrt_seed_ic_pad(term, shape, t.xpt, t.ypt, i, side_code);
    else if (shape->shapeKind() != PATH || !rtrrt_seed_path(term, shape, i)) {
      rtrrt_seed_box(shape, t.xpt, t.ypt, i);
      rtrrt_seed_turned_lead_exit(term, shape, i);
    }
  }
  c.off_grid = saved_off_grid;
  c.narrow_probe = saved_narrow;
  if (route_attempt.pin_width_mode) widths.restore();
  if (maze.probe_count > before) launch_vias_from(shape, t, seed_cost);
}
