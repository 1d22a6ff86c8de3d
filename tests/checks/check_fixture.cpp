/*
 * Puts the design's global state into a known blank form for a small test board, then adds wires
 * and vias to it. The constructor sets the bounds and empties the marker list before it resets the
 * rules and rebuilds the zone indexes. Each wire or via is built through the builder first, and
 * its shape chain is then entered in the zones. Because this state is global, a second board built
 * while one is alive resets it under the first.
 */
#include "checks/check_fixture.h"

#include <string>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "checks/conflict_markers.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
#include "database/rules.h"

void rebuild_zone_indexes() {
  for (ZoneIndex* z : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                       marker_zone_index()})
    z->destroy();
  zone_first_use();
}

check_board::check_board(int layers, int32_t clearance, int32_t size) : builder_(layers) {
  design_bounds = design_box{0, 0, size, size};
  pseudo_inch = 40960;
  zone_divider = -1;
  design_conflict_markers = nullptr;
  clear_conflict_marker_list();
  reset_rules();
  set_clearance(clearance);
  design_default_rule().width = 50;
  init_check_options();
  checking_off = false;
  rebuild_zone_indexes();
}

// The body runs before the builder member is destroyed, so the markers go while the shapes they
// name still exist.
check_board::~check_board() { remove_all_conflict_markers(); }

void check_board::set_clearance(int32_t clearance) {
  set_blank_clearances(&design_default_rule(), clearance);
  // Both cached results derive from the rules, so they are dropped after the new clearance is in
  // place.
  invalidate_rule_cache();
  invalidate_largest_clearance();
}

wire_typ* check_board::wire(net_typ* n, int layer, int32_t width, std::vector<std::pair<int32_t, int32_t>> points) {
  // Only the first and last points get terminals; points between them just bend the path. The list
  // must not be empty, since front and back are read unchecked.
  term_typ* from = design_builder::point(n, XYZ, points.front().first, points.front().second);
  term_typ* to = design_builder::point(n, XYZ, points.back().first, points.back().second);
  wire_typ* w = builder_.wire(n, from, to, layer, width, points);
  zone_shape_chain(w->shape);
  return w;
}

term_typ* check_board::via(net_typ* n, int32_t x, int32_t y, int32_t half) {
  // The counter gives via1, via2 and so on, so vias of different half sizes never share a padstack
  // name.
  const std::string name = "via" + std::to_string(++padstacks_);
  padstack_typ* p = builder_.through_pad(name.c_str(), half);
  p->usable_as_via = true;
  term_typ* v = builder_.via(n, x, y, p);
  zone_shape_chain(v->shape);
  return v;
}
