/*
 * Builds a small board for each test, runs one connection search on it and takes it down again.
 * SetUp installs fresh rules and layer values, and the helpers then add pads, keepouts and other
 * nets' wires to both the design and the zones. The search meets obstacles through the zones, so
 * each helper also records its shapes in a list. TearDown walks those lists to unzone the shapes
 * before the design that owns them is deleted.
 */
#include "maze_route_fixture.h"

#include <cstdlib>
#include <string>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/fanout/maze_marking.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "runtime/run_flags.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
#include "database/rules.h"
#include "support/design_builder.h"

void maze_route_test::SetUp() {
  maze_test::SetUp();
  builder = new design_builder(kMazeLayers);
  // The check types a loaded design starts from: the target tests ask the
  // checker about stubs, tees and vias.
  init_check_options();
  // A loaded design always has its PCB rule: the checker takes the pair
  // clearances from it, not from the router's layer table.
  saved_design_rule = pcb_design_rule;
  reset_rules();
  set_blank_clearances(&design_default_rule(), kMazeClearance);
  // Clearances derived from the previous rules may still be cached, so both caches are dropped
  // once the new values are in place.
  invalidate_rule_cache();
  invalidate_largest_clearance();
  for (int l = 1; l <= kMazeLayers; ++l) {
    layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
    layer_route_fields& r = layer_route(l);
    // The tests grow obstacles by 19, this clearance of 10 plus the half width of 9, so a change
    // to either value must be made there too.
    r.wire_width = 20, r.half_width = 9, r.clearance = kMazeClearance, r.pitch = 30;
  }
  net = builder->net("N1");
  smd = builder->image("SMD");
  builder->image_pin(smd, "1", 0, 0, builder->smd_pad("S", 50));
  use_plain_costs();
  // Tests compare cost_limit between searches and against a computed bound, which needs repeatable
  // costs.
  route_costs.random_range = 0;
}

// Some tests call this and SetUp again between boards, so the lists must end up empty or the next
// round would unzone freed shapes.
void maze_route_test::TearDown() {
  for (shape_typ* s : zoned) unzone_shape(s);
  zoned.clear();
  maze_test::TearDown();
  // The keepout terminals own their shapes: the design frees them.
  for (shape_typ* s : keepouts) unzone_shape(s);
  keepouts.clear();
  for (term_typ* t : pad_terms)
    for (shape_typ* s = t->shape; s; s = s->next) unzone_shape(s);
  pad_terms.clear();
  delete builder;
  pcb_design_rule = saved_design_rule;
  invalidate_largest_clearance();
}

void maze_route_test::other_net_wire(const char* net_name, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  net_typ* other = builder->net(net_name);
  term_typ* a = design_builder::point(other, XYZ, x1, y1);
  term_typ* b = design_builder::point(other, XYZ, x2, y2);
  wire_typ* w = builder->wire(other, a, b, 1, 20, {{x1, y1}, {x2, y2}});
  ASSERT_NE(w, nullptr);
  for (shape_typ* s = w->shape; s; s = s->next) {
    zone_add_shape(s);
    zoned.push_back(s);
  }
}

term_typ* maze_route_test::pad_at(int32_t x, int32_t y) {
  // The counter is not reset between boards, so component names go on from U1 without repeating
  // within a test.
  const std::string name = "U" + std::to_string(++pads);
  term_typ* t = builder->connect(net, builder->component(name.c_str(), smd, x, y), "1");
  for (shape_typ* s = t->shape; s; s = s->next) zone_add_shape(s);
  pad_terms.push_back(t);
  return t;
}

shape_typ* maze_route_test::keepout(const box_typ& b) {
  shape_typ* s = new_shape();
  set_shape_fields(s, RECTANGLE, nullptr, OBJ_KEEPOUT, 0, b.xlo, b.ylo, b.xhi, b.yhi, 0, b.xlo, b.ylo, b.xhi, b.yhi,
                   1, 1);
  // Owned by a keepout terminal of a special net, as the reader makes them:
  // the checker looks at keepouts through their owners.
  net_typ* owner_net = nullptr;
  term_typ* owner = make_centre_terminal(s, OBJ_KEEPOUT, &owner_net);
  attach_shapes_to_term(owner, s, owner_net, OBJ_KEEPOUT);
  zone_add_shape(s);
  keepouts.push_back(s);
  return s;
}

bool maze_route_test::route(term_typ* from, term_typ* to, const box_typ& window) {
  set_window(window.xlo, window.ylo, window.xhi, window.yhi);
  maze.src_x = from->x, maze.src_y = from->y;
  maze.tgt_x = to->x, maze.tgt_y = to->y;
  rtrprb_init_maze(from, to);
  rtrsk_accept_probe(nullptr);
  mark_terminal_pair(from, to);
  seed_deferred_probes();
  if (getenv("KV_DEBUG_MAZE")) log_level = 4;
  maze_runner();
  // The marks last for one search only, so a test can route the same pads again; the result stays
  // readable in maze.
  unmark_shape_chain(to->shape);
  unmark_shape_chain(from->shape);
  return maze.hit_count > 0;
}
