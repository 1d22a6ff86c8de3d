/*
 * Puts the router's global state into one known condition before a test and makes the small probes
 * that tests start from. The board is set up once and shared by later tests, while costs, attempt
 * state, lengths and layer widths are reset in each SetUp. A derived fixture therefore calls this
 * SetUp before it makes its own settings, or they are overwritten.
 */
#include "maze_fixture.h"

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "route/control/length_limits.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "database/route_control.h"
#include "database/routing/probe.h"
#include "database/rules.h"
#include "runtime/run_flags.h"

namespace {
// The built zone index marks the board as done, so a second call changes nothing. The layers,
// bounds and units are set before zone_first_use.
void use_maze_design() {
  if (route_zone_index()->built()) return;
  set_design_layers(kMazeLayers);
  for (int l = 1; l <= kMazeLayers; ++l) layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
  design_bounds = design_box{0, 0, kMazeBoard, kMazeBoard};
  pseudo_inch = kMazeInch;
  pseudo_inch_d = kMazeInch;
  zone_divider = -1;
  zone_first_use();
}
}  // namespace

void maze_test::SetUp() {
  use_maze_design();
  log_level = 1;
  trace_output_on = false;
  route_costs = route_cost_table{};
  route_attempt = route_attempt_state{};
  route_control = route_control_typ{};
  current_wire_limits = wire_route_limits{};
  connection_lengths = connection_length_state{};
  maze_space = maze_space_settings{};
  rule_scale = 0.0;
  set_clearance_scale(0.0);
  // Starts at 0 and not 1, so the entry below the first layer is reset too.
  for (int z = 0; z <= kMazeLayers; ++z) layer_route(z) = layer_route_fields{};
  maze.src_x = maze.src_y = maze.tgt_x = maze.tgt_y = 0;
  set_window(0, 0, kMazeBoard, kMazeBoard);
  rtrprb_init_maze(nullptr, nullptr);
  maze.target_probe = nullptr;
  maze.escape_mode = 0;
}

// Costs and attempt settings stay as the test left them until the next SetUp.
void maze_test::TearDown() {
  remove_fences();
  rtrprb_init_maze(nullptr, nullptr);
  // Outside a search the window is empty: the via-site helpers clip to it
  // whenever it is not.
  set_window(0, 0, 0, 0);
  log_level = 1;
  trace_output_on = false;
}

void maze_test::use_plain_costs() {
  route_attempt.phase = 1;
  route_costs.move_away = 0;
  route_costs.extra_away = 0.0;
  route_costs.off_center = 0;
  route_costs.long_side = 0;
}

void maze_test::set_window(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  maze.xmin = xlo, maze.ymin = ylo, maze.xmax = xhi, maze.ymax = yhi;
}

// The probe is not queued and gets no cost here, so a test that depends on its cost sets it
// afterwards.
probe_typ* maze_test::make_probe(int kind, int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                                 uint32_t slant_bits) {
  probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
  p->setKind(kind);
  p->setDir(dir);
  p->set(xlo, ylo, xhi, yhi);
  p->setLayer(1);
  p->pflags |= slant_bits;
  p->sflags = probe_side::kSource;
  p->setXYpt(xlo, ylo);
  return p;
}

// Queued probes share one box, so they differ just in cost, side, direction and layer. After a
// refusal the pointer is dropped, because the probe has gone back to the pool.
probe_typ* maze_test::queue_probe(int cost, int side, int dir, int layer) {
  probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
  if (!p) return nullptr;
  p->set(1000, 1000, 2000, 2000);
  p->setLayer(layer);
  p->setDir(dir);
  p->cost = static_cast<int16_t>(cost);
  p->sflags = side ? probe_side::kTarget : probe_side::kSource;
  return rtrprb_add_probe(p) ? p : nullptr;
}
