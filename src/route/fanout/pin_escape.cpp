#include "route/fanout/pin_escape.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <climits>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/net_merge.h"
#include "database/routing/pair_rules.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/control/route_costs.h"
#include "route/control/wire_attempt.h"
#include "route/fanout/breakout_vias.h"
#include "route/fanout/escape_window.h"
#include "route/fanout/existing_escapes.h"
#include "route/fanout/fanout_rule.h"
#include "route/fanout/hug_path.h"
#include "route/fanout/marking_state.h"
#include "route/fanout/maze_marking.h"
#include "route/fanout/pin_vias.h"
#include "route/fanout/via_launch.h"
#include "route/maze/drawing_state.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/path_drawing.h"
#include "database/routing/push_state.h"
#include "database/rule_record.h"
#include "database/shapes/shape_report.h"
#include "runtime/controls.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/units.h"
#include "undo/undo.h"

namespace {

// What one escape search changes of the router's state, given back after it
// whatever the outcome.
struct search_state_scope {
  route_cost_table costs = route_costs;
  breakout_settings saved_breakout = breakout;
  via_expansion_settings via = via_expansion;
  bool fanout_run = route_attempt.fanout_run;
  int phase = route_attempt.phase;
  net_typ* net = router_current_net;
  // The search breaks ties between targets of equal cost by the router's
  // generator; the draws it takes would shift every later one, so that a
  // route after a fanout took other paths for searches that left no
  // wiring behind.
  randomizer draws = router_randomizer();
  ~search_state_scope() {
    router_randomizer() = draws;
    route_costs = costs;
    breakout = saved_breakout;
    via_expansion = via;
    route_attempt.fanout_run = fanout_run;
    route_attempt.phase = phase;
    router_current_net = net;
    clear_keep_outs();
    clear_probe_zone();
  }
};

// An escape pays for length and bends and may not meet anything: the
// conflict costs stay forbidding, the others that steer a routing pass are
// off.  Under the pass's costs a step away from the pin pays for its length
// only, so that the pull of the target decides where the via goes; within
// a fanout pass what the user's cost and tax values give comes from the
// pass's table in force (with the pass's steering), and the conflict costs
// stay forbidding even so: an escape that meets anything is thrown away
// once drawn, so a search let through a conflict would settle on a path
// that is then refused, where a clean one existed.
// Stand-in until the routing after a fanout gains from escapes priced by
// the pass's whole table, its place in the schedule included: read whole,
// fanout then route over the real boards gave conflicts 196 -> 209
// (DAC2020_bm11 15 -> 19, EUC-VESC 72 -> 89, CM5 9 -> 1) and vias
// 1354 -> 1340, so only the user's values are taken from it.
void escape_cost_profile(bool pass_costs) {
  const route_cost_table pass = route_costs;
  plain_route_costs(pass_costs ? 0 : 2, 0);
  route_costs.penalty_box = escape_penalty_box_cost;
  if (!pass_costs || !escape_reads_pass_costs) return;
  take_user_given_costs(pass);
  route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = kForbidCost;
  route_costs.parallel = route_costs.tandem = kForbidCost;
}

// The largest clearance any layer asks of a wire.
int32_t largest_clearance() {
  int32_t c = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
    if (r) c = std::max(c, scaled(r->clearance[RULE_WIRE][RULE_WIRE]));
  }
  return std::max<int32_t>(c, 0);
}

// The search window: the pin's pads grown by the longest escape allowed
// (half a pseudo inch without one; no more than reach when that is given)
// and by the largest clearance.  The second try of a failed pin (the maze
// retry mode 2) reaches twice as far, still within the rule's length.
// With microvias (in_pad) a signal pin's via goes in its pad: the window
// is the pads themselves, grown by the clearance only.
void set_escape_window(const term_typ* pin, int32_t reach, bool in_pad) {
  int32_t xlo = pin->x, ylo = pin->y, xhi = pin->x, yhi = pin->y;
  for (const shape_typ* s = pin->shape; s; s = s->next) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  if (in_pad) {
    clear_fanout_via_limit();
    const int32_t grow = largest_clearance();
    maze.xmin = xlo - grow, maze.ymin = ylo - grow;
    maze.xmax = xhi + grow, maze.ymax = yhi + grow;
    return;
  }
  const int64_t times = route_attempt.maze_retry_mode == 2 ? 2 : 1;
  // Room is left for the clearance and the pad added below.
  auto scaled_reach = [times](int32_t r) {
    return static_cast<int32_t>(std::min<int64_t>(r * times, std::numeric_limits<int32_t>::max() / 4));
  };
  int32_t grow = pseudo_inch / 2;
  if (const int32_t limit = escape_length_limit(pin); limit >= 1) {
    grow = std::min(limit, reach > 0 ? scaled_reach(reach) : limit);
    set_fanout_via_limit(limit);
  } else {
    clear_fanout_via_limit();
    grow = scaled_reach(reach > 0 ? reach : grow);
  }
  grow += largest_clearance();
  maze.xmin = xlo - grow, maze.ymin = ylo - grow;
  maze.xmax = xhi + grow, maze.ymax = yhi + grow;
}

// While a microvia escape searches, only the pin's own layers take
// routing: the via lands on the layers below without a run on them.
// The layers get their routing back when the scope ends.
class microvia_pad_layers {
 public:
  explicit microvia_pad_layers(const term_typ* pin) {
    for (int z = 1; z <= design_layer_count; ++z) {
      if (z >= pin->zlo && z <= pin->zhi) continue;
      layer_route_fields& r = layer_route(z);
      if (!r.routing) continue;
      r.routing = false;
      switched_.push_back(z);
    }
  }
  ~microvia_pad_layers() { restore(); }
  void restore() {
    for (int z : switched_) layer_route(z).routing = true;
    switched_.clear();
  }
  microvia_pad_layers(const microvia_pad_layers&) = delete;
  microvia_pad_layers& operator=(const microvia_pad_layers&) = delete;

 private:
  std::vector<int> switched_;
};

// The drawing ends a path at a via site with a wire of no length from the
// via to a point on the far layer: the point leads nowhere and goes.
// *gone tells whether the wire the caller drew into (held) went with it.
wire_typ* trim_dangling_points(wire_typ* chain, const wire_typ* held, bool* gone) {
  wire_typ* first = chain;
  wire_typ* previous = nullptr;
  for (wire_typ* w = chain; w;) {
    wire_typ* next = w->run_link;
    bool no_length = true;
    for (const shape_typ* s = w->shape; s && no_length; s = s->next)
      no_length = s->xpt == s->xsize && s->ypt == s->ysize;
    term_typ* point = w->from && w->from->node() == XYZ ? w->from : w->to && w->to->node() == XYZ ? w->to : nullptr;
    int links = 0;
    if (point)
      for (link_typ* l = point->plinks; l; l = l->next) {
        const auto* o = static_cast<const wire_typ*>(l->item);
        if (o && o->state() != WIRE_DELETED) ++links;
      }
    if (no_length && point && links == 1) {
      if (w == held) *gone = true;
      if (previous) previous->run_link = next;
      else first = next;
      w->run_link = nullptr;
      irtu_delete_wire(w, nullptr, true, true, 0);
      irtu_delete_terminal(point, 0);
    } else {
      previous = w;
    }
    w = next;
  }
  return first;
}

// A drawn path that leaves the route box, or is broken or bent where no
// wire may bend, is taken away again by the caller, as one that meets
// other wiring is; a caller that names itself has the removal traced.
bool chain_is_clean(wire_typ* chain, const char* caller) {
  if (!chain || !new_wiring_clean(chain)) return false;
  // The router's pieces of a pad turned off the axes stop short of its
  // tips: a path the search found clear of them may still come too near
  // the pad the user's check and editor measure, a conflict no later pass
  // sees to mend.
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (wire_too_near_pad_outline(w)) return false;
    for (term_typ* t : {w->from, w->to})
      if (t && t->isVia())
        for (shape_typ* vs = t->shape; vs; vs = vs->next)
          if (via_too_near_pad_outline(vs)) return false;
  }
  if (rtram_err_run_wire(chain, false, true) == 0) return true;
  static int reported = 0;
  if (caller && trace_output_on && reported < 50) ++reported, out_printf("## Remove error path: %s\n", caller);
  return false;
}

}  // namespace

wire_typ* rewire_fanout(term_typ* pin, term_typ* via) {
  net_typ* net = pin ? pin->net() : nullptr;
  if (!net || !via || via->net() != net) return nullptr;
  net->rebuildTermLinks();
  // The via's side of the net: what its live wiring and connections reach
  // without passing through the pin.
  ptrset marked;
  std::vector<term_typ*> todo{via};
  marked.insert(via);
  while (!todo.empty()) {
    term_typ* t = todo.back();
    todo.pop_back();
    for (link_typ* l = t->plinks; l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED || w->from == pin || w->to == pin) continue;
      term_typ* other = w->from == t ? w->to : w->to == t ? w->from : nullptr;
      if (other && !marked.contains(other)) marked.insert(other), todo.push_back(other);
    }
  }
  wire_typ* found = nullptr;
  int candidates = 0;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->shape || !is_routable_connection(w)) continue;
    const term_typ* far = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
    if (!far || far == pin || !marked.contains(far) || w == found) continue;
    found = w;
    ++candidates;
  }
  if (candidates == 1) return found;
  if (log_level > 2) {
    show_net(net, nullptr, "rewire_fanout goof");
    out_printf("rewire_fanout_goof: pin (%d %d), %d connections to the via's side\n", pin->x, pin->y, candidates);
  }
  return nullptr;
}

std::vector<wire_typ*> connections_made_by_sharing(term_typ* pin, term_typ* shared) {
  std::vector<wire_typ*> done;
  wire_typ* joining = shared && shared->isVia() ? rewire_fanout(pin, shared) : nullptr;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || w->shape || w->fixed()) continue;
    const term_typ* far = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
    if (far && (far == pin || w == joining || (!joining && far == shared))) done.push_back(w);
  }
  return done;
}

namespace {

// Every open connection of the pin other than the escape now starts at the
// via, so that none is routed to the pad past its own escape.
void move_open_connections(term_typ* pin, term_typ* via, const wire_typ* escape) {
  std::vector<wire_typ*> open;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w == escape || w->state() == WIRE_DELETED || w->shape || w->fixed() || w->from == w->to) continue;
    if (w->from == pin || w->to == pin) open.push_back(w);
  }
  for (wire_typ* w : open) {
    if (w->from == pin) w->setTermFrom(via, true);
    else w->setTermTo(via, true);
  }
}

// Completes a found escape: the far end becomes a fanout via, the drawn
// wires fanout wires, and the pin's open connections move onto the via.
bool breakout_okay(wire_typ* chain, term_typ* pin) {
  term_typ* far = escape_end_terminal(pin, chain);
  if (!far || far == pin || !(far->isVia() || far->node() == XYZ)) return false;
  set_fanout_via(far, true);
  for (wire_typ* w = chain; w; w = w->run_link) {
    w->attributes |= wire_attr::kFanout;
    w->setType(WIRE_ATTEMPTED);
  }
  move_open_connections(pin, far, nullptr);
  return true;
}

// Completes an escape that ends on a terminal it shares: the drawn wires
// are fanout wires, the open connections the escape makes go (those
// between the pin and that terminal, or for a via the one that joined the
// pin's side of the net to the via's), and when the terminal is a via the
// pin's other open connections start there.
void share_okay(wire_typ* chain, term_typ* pin, term_typ* shared) {
  for (wire_typ* w = chain; w; w = w->run_link) {
    w->attributes |= wire_attr::kFanout;
    w->setType(WIRE_ATTEMPTED);
  }
  std::vector<wire_typ*> done = connections_made_by_sharing(pin, shared);
  for (wire_typ* w : done) irtu_delete_wire(w, nullptr, true, true, 0);
  if (pin->net()) pin->net()->rebuildTermLinks();
  if (shared->isVia()) move_open_connections(pin, shared, nullptr);
}

}  // namespace

bool aim_at_bga_quadrant(const term_typ* pin, int quadrant) {
  if (!pin || quadrant < 1 || quadrant > 4) return false;
  // Quadrants count as in the plane: 1 up-right, 2 up-left, 3 down-left,
  // 4 down-right.
  const bool right = quadrant == 1 || quadrant == 4, up = quadrant == 1 || quadrant == 2;
  const int32_t lean = static_cast<int32_t>(0.035 * pseudo_inch);
  breakout.target_x = right ? pin->x + lean : pin->x - lean;
  breakout.target_y = up ? pin->y + lean : pin->y - lean;
  // Every via of the escapes goes beyond the pin's row and column, into the
  // whole quadrant of the board: the escapes of a ball array leave all one
  // way and do not meet.
  const design_box area = signal_boundary_box();
  breakout.box_xlo = right ? pin->x + 1 : area.xlo;
  breakout.box_xhi = right ? area.xhi : pin->x - 1;
  breakout.box_ylo = up ? pin->y + 1 : area.ylo;
  breakout.box_yhi = up ? area.yhi : pin->y - 1;
  breakout.via_box_active = true;
  breakout.fixed_cost = 2048;
  breakout.per_unit_cost = 2 * route_costs.extra_away;
  return true;
}

bool escape_reads_pass_costs = false;
int32_t escape_penalty_box_cost = 0;

int32_t escape_length_limit(const term_typ* pin) {
  const int32_t rule = fanout_rule.max_len;
  net_typ* net = pin->net();
  int32_t most = INT32_MAX, least = INT32_MIN;
  if (!net || !net->isPower() || !get_net_length_limits(net, &most, &least) || most == INT32_MAX) return rule;
  return rule > 0 ? std::min(rule, most) : most;
}

term_typ* escape_end_terminal(term_typ* pin, wire_typ* first) {
  std::vector<wire_typ*> left;
  for (wire_typ* w = first; w; w = w->run_link)
    if (w->state() != WIRE_DELETED) left.push_back(w);
  term_typ* at = pin;
  for (bool moved = true; moved;) {
    moved = false;
    for (auto it = left.begin(); it != left.end(); ++it) {
      wire_typ* w = *it;
      term_typ* next = w->from == at ? w->to : w->to == at ? w->from : nullptr;
      if (!next) continue;
      left.erase(it);
      at = next;
      if (at->isVia()) return at;
      moved = true;
      break;
    }
  }
  return at == pin ? nullptr : at;
}

bool maze_escape_pin(term_typ* pin, wire_typ* connection, int low, int high, const escape_check& accept,
                     const escape_shaping& shaping) {
  net_typ* net = pin->net();
  if (!net || !connection) return false;
  search_state_scope saved;
  escape_cost_profile(shaping.pass_costs);
  route_attempt.fanout_run = true;
  route_attempt.phase = 0;
  router_current_net = net;
  set_rules_for_wire(connection);

  // A signal escape is drawn into a new wire of the pin made after the
  // connection; a pin's own stub is drawn into.
  const bool stub = connection->from == pin && connection->to == pin;
  wire_typ* run = stub ? connection : add_wire(pin, pin, 0, pin->zlo, net, nullptr, connection, true);
  if (!run) return false;
  // Its making is recorded as its removal is: a caller that takes back the
  // whole attempt (the router remaking an escape in its way) would
  // otherwise get the removed wire back, a second connection of the pin.
  if (!stub) irtu_CreateWire(run, connection, true, 0);

  set_maze_space_default(pin, pin);
  maze.escape_mode = 1;
  const bool in_pad = microvia && !net->isPower();
  std::optional<microvia_pad_layers> pad_layers;
  if (in_pad) pad_layers.emplace(pin);
  set_escape_window(pin, shaping.reach, in_pad);
  if (shaping.window > 0 && !in_pad) {
    int32_t xlo = pin->x, ylo = pin->y, xhi = pin->x, yhi = pin->y;
    if (pin->shape) pin->bbox(&xlo, &ylo, &xhi, &yhi);
    const int64_t w = shaping.window;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    maze.xmin = std::max(maze.xmin, clamp(xlo - w)), maze.ymin = std::max(maze.ymin, clamp(ylo - w));
    maze.xmax = std::min(maze.xmax, clamp(xhi + w)), maze.ymax = std::min(maze.ymax, clamp(yhi + w));
  }
  if (shaping.rule_keep_outs) apply_direction_rules(pin, pin->component());
  if ((shaping.exit_mask & side_exit::kAll) != side_exit::kAll) apply_side_exit_walls(pin, shaping.exit_mask);
  const int target = pin->zlo == low ? high : low;
  via_expansion.target_zlo = via_expansion.target_zhi = target;
  breakout.fanout_mode = true;
  breakout.fanout_pin = pin;
  breakout.target_x = shaping.aimed ? shaping.target_x : pin->x;
  breakout.target_y = shaping.aimed ? shaping.target_y : pin->y;
  breakout.via_box_active = false;
  if (shaping.free_move_away) route_costs.move_away = 0;
  if (!aim_at_bga_quadrant(pin, get_ctrl_value("fanout_bga_mode")) && shaping.via_box) {
    breakout.box_xlo = shaping.box.xlo, breakout.box_ylo = shaping.box.ylo;
    breakout.box_xhi = shaping.box.xhi, breakout.box_yhi = shaping.box.yhi;
    breakout.via_box_active = true;
    breakout.fixed_cost = shaping.box_fixed_cost;
    breakout.per_unit_cost = 2 * route_costs.extra_away;
  }

  bool ran = false;
  if (net->isPower()) {
    ran = mark_maze(pin, pin, run, net, nullptr);
  } else {
    // A signal escape leaves from the pin's own pads and ends at any via
    // site: there is no target terminal to mark.
    // The whole pad, not the first of its shapes (a sliver at the end of a
    // rounded pad).
    box_typ& source = maze_marks.source_box;
    source = box_typ{};
    if (pin->shape) pin->bbox(&source.xlo, &source.ylo, &source.xhi, &source.yhi);
    maze_marks.source_side = &maze_marks.source_box;
    maze_marks.target_side = nullptr;
    build_escape_windows(pin, kMarkSourceSide, 0);
    mark_term_shapes(MARK_AND_SEED, pin, kMarkSourceSide);
    // A neighbour the rule lets the pin share with is an end of the search
    // as good as a via site; without new vias the only one.
    if (!shaping.share_targets.empty()) {
      maze_marks.target_box = box_typ{};
      maze_marks.target_side = &maze_marks.target_box;
      for (term_typ* t : shaping.share_targets) mark_term_shapes(MARK_ONLY, t, kMarkTargetSide);
    }
    if (shaping.no_new_via) via_expansion.via_limit = 0;
    seed_deferred_probes();
    ran = true;
  }
  if (ran) maze_runner();
  // The keep-outs steer the search only: the path is drawn and checked
  // against the board as it is.
  clear_keep_outs();
  if (pad_layers) pad_layers->restore();
  clear_maze_marks(net, nullptr);
  set_check_override(false);

  wire_typ* chain = nullptr;
  bool failed = true;
  bool run_gone = false;
  // A via site the search settled on is its target as much as a marked
  // shape it hit.
  if (ran && maze.target_probe) {
    if (log_level > 2) out_printf("mazerun succeeds\n");
    chain = draw_maze_path(run, false, true, true, false, &failed);
    if (!failed) chain = trim_dangling_points(chain, run, &run_gone);
  } else if (log_level > 1) {
    out_printf("breakout fails probes=%d (%d %d)\n", maze.probe_count, pin->x, pin->y);
  }
  bool good = !failed && chain_is_clean(chain, "sig_fanout()");
  if (good && accept) {
    const wire_typ* first = nullptr;
    for (const wire_typ* w = chain; w && !first; w = w->run_link)
      if (w->from == pin || w->to == pin) first = w;
    good = first && accept(escape_end_terminal(pin, chain), first);
  }
  term_typ* shared = good ? escape_end_terminal(pin, chain) : nullptr;
  if (good && shared &&
      std::find(shaping.share_targets.begin(), shaping.share_targets.end(), shared) != shaping.share_targets.end())
    share_okay(chain, pin, shared);
  else
    good = good && !shaping.no_new_via && breakout_okay(chain, pin);
  if (!good) {
    // A run the trim took is no longer there to take the rest back with.
    if (run_gone) run = chain;
    if (!failed && run) discard_new_wiring(run, chain, pin, pin);
    if ((!stub || run_gone) && run && run->state() != WIRE_DELETED) irtu_delete_wire(run, nullptr, true, true, 0);
    // The pin's links still name the wires taken away: whatever tries the
    // pin next walks them.
    pin->rebuildLinks();
    return false;
  }
  return true;
}

term_typ* maze_testpoint_stub(net_typ* net, int layer, int32_t reach, const std::function<bool(const term_typ*)>& source,
                              const std::function<bool(term_typ*)>& accept) {
  if (!net || layer < 1 || layer > design_layer_count) return nullptr;
  term_typ* anchor = nullptr;
  for (term_typ* t = net->first_term; t && !anchor; t = t->pterm)
    if (source(t)) anchor = t;
  // The stub is the router's own wiring: a wire the user protected or fixed
  // (a supply's stripe) lends it its rules only when the net has no other,
  // never its protection, or the delete words could not take it off again.
  const wire_typ* like = nullptr;
  for (const wire_typ* w = net->first_wire; w && !like; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !(w->attributes & (wire_attr::kProtect | wire_attr::kFix))) like = w;
  for (const wire_typ* w = net->first_wire; w && !like; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) like = w;
  if (!anchor || !like) return nullptr;
  search_state_scope saved;
  escape_cost_profile(false);
  route_attempt.fanout_run = true;
  route_attempt.phase = 0;
  router_current_net = net;
  // The vias the net has now, each with its mark in the deletion record:
  // the stub's via is the one it did not.  A via the drawing deleted is not
  // the one made later at its address.
  const deletion_recording_scope recording;
  const deletion_record& destroyed = push_deletions();
  std::vector<std::pair<const term_typ*, uint32_t>> before;
  for (const term_typ* t = net->first_term; t; t = t->pterm) before.emplace_back(t, destroyed.mark(t));
  const auto was_there = [&](const term_typ* t) {
    return std::any_of(before.begin(), before.end(),
                       [&](const auto& b) { return b.first == t && !destroyed.gone(t, b.second); });
  };
  wire_typ* run = add_wire(anchor, anchor, 0, anchor->zlo, net, nullptr, like, true);
  if (!run) return nullptr;
  run->attributes &= static_cast<uint16_t>(~(wire_attr::kProtect | wire_attr::kFix));
  run->setProtectedMark(false);
  set_rules_for_wire(run);
  set_maze_space_default(anchor, anchor);
  maze.escape_mode = 1;
  via_expansion.target_zlo = via_expansion.target_zhi = layer;
  breakout.fanout_mode = true;
  breakout.fanout_pin = nullptr;
  breakout.target_x = anchor->x, breakout.target_y = anchor->y;
  breakout.via_box_active = false;
  set_fanout_via_limit(reach);
  // The window: the net's pads and wiring grown by the reach of a stub.
  box_typ window(anchor->x, anchor->y, anchor->x, anchor->y);
  auto take = [&window](const box_typ& b) {
    window.set(std::min(window.xlo, b.xlo), std::min(window.ylo, b.ylo), std::max(window.xhi, b.xhi),
               std::max(window.yhi, b.yhi));
  };
  std::vector<term_typ*> pads;
  std::vector<wire_typ*> wires;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!source(t)) continue;
    pads.push_back(t);
    for (const shape_typ* s = t->shape; s; s = s->next) take(*s);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w == run || w->state() == WIRE_DELETED || !w->shape || w->fixed() || dp_conn_paired(w)) continue;
    wires.push_back(w);
    for (const shape_typ* s = w->shape; s; s = s->next) take(*s);
  }
  const int32_t grow = reach + largest_clearance();
  maze.xmin = window.xlo - grow, maze.ymin = window.ylo - grow;
  maze.xmax = window.xhi + grow, maze.ymax = window.yhi + grow;
  maze_marks.source_box = window;
  maze_marks.source_side = &maze_marks.source_box;
  maze_marks.target_side = nullptr;
  testpoint_insertion_active = true;
  for (term_typ* t : pads) mark_term_shapes(MARK_AND_SEED, t, kMarkSourceSide);
  for (wire_typ* w : wires) mark_wire_shapes(MARK_AND_SEED, w->shape, kMarkSourceSide, 0, INT_MAX);
  seed_deferred_probes();
  maze_runner();
  testpoint_insertion_active = false;
  clear_keep_outs();
  clear_maze_marks(net, nullptr);
  set_check_override(false);
  clear_fanout_via_limit();

  wire_typ* chain = nullptr;
  bool failed = true;
  bool run_gone = false;
  if (maze.target_probe) chain = draw_maze_path(run, false, true, true, false, &failed);
  if (!failed) chain = trim_dangling_points(chain, run, &run_gone);
  if (run_gone) run = nullptr;
  term_typ* via = nullptr;
  if (!failed && chain_is_clean(chain, nullptr))
    for (wire_typ* w = chain; w && !via; w = w->run_link)
      for (term_typ* end : {w->from, w->to})
        if (end && end->isVia() && !was_there(end) && end->zlo <= layer && layer <= end->zhi) via = end;
  if (via && accept(via)) {
    for (wire_typ* w = chain; w; w = w->run_link) w->setType(WIRE_ATTEMPTED);
    if (run && run->state() != WIRE_DELETED && !run->shape) irtu_delete_wire(run, nullptr, true, true, 0);
    return via;
  }
  // A run the trim took is no longer there to take the rest back with.
  if (!run) run = chain;
  if (!failed && run) discard_new_wiring(run, chain, anchor, anchor);
  if (run && run->state() != WIRE_DELETED) irtu_delete_wire(run, nullptr, true, true, 0);
  // A drawing taken back may have left the wire it teed into in pieces;
  // a search that drew nothing leaves the net as it was.
  if (!failed) merge_net_wiring(net, true);
  return nullptr;
}

namespace {

struct stub_fit_point {
  int32_t x, y;
};

const net_typ* stub_fit_owner_net(const shape_typ* s) {
  if (s->objKind() == OBJ_TERM) return s->term()->net();
  if (s->objKind() == OBJ_WIRE) return s->wire()->net();
  return nullptr;
}

bool stub_fit_meets_box(const shape_typ* s, const box_typ& b) {
  return s->xlo <= b.xhi && b.xlo <= s->xhi && s->ylo <= b.yhi && b.ylo <= s->yhi;
}

// The way's shapes, or none when one of them meets what it must not (the
// box of what it met first is added to met, when given).  The stub may
// end at (ex, ey), short of its own end, where the way leaves it.
shape_typ* stub_fit_way(wire_typ* wire, const shape_typ* stub, int32_t ex, int32_t ey,
                        const std::vector<stub_fit_point>& way, const box_typ* keepout,
                        std::vector<std::pair<box_typ, const net_typ*>>* met_boxes = nullptr) {
  const int layer = stub->zlo;
  const int32_t width = stub->diameter;
  shape_typ* head = create_path_shape(wire, OBJ_WIRE, stub->xpt, stub->ypt, ex, ey, width, 0, layer);
  head->next = nullptr;
  shape_typ* tail = head;
  stub_fit_point at{ex, ey};
  for (const stub_fit_point& p : way) {
    if (p.x == at.x && p.y == at.y) continue;
    shape_typ* s = create_path_shape(wire, OBJ_WIRE, at.x, at.y, p.x, p.y, width, 0, layer);
    s->next = nullptr;
    tail->next = s;
    tail = s;
    at = p;
  }
  std::vector<shape_typ*> met;
  for (shape_typ* s = head; s; s = s->next) {
    if (keepout && s != head && stub_fit_meets_box(s, *keepout)) {
      delete_shape_chain(head, false);
      return nullptr;
    }
    met.clear();
    collect_conflicting_shapes(s, &met);
    for (const shape_typ* c : met) {
      const net_typ* net = stub_fit_owner_net(c);
      // The stub leaves its own pin, which the way's copy of it covers.
      if (net && (net == dp_placeholder_net || net == wire->net())) continue;
      if (met_boxes) met_boxes->push_back({box_typ{c->xlo, c->ylo, c->xhi, c->yhi}, net});
      delete_shape_chain(head, false);
      return nullptr;
    }
  }
  return head;
}

// Where the way the wire's centre line must keep out of round an
// obstacle's box lies: the box grown by the clearance and half the width,
// out to the wire grid's lines.
box_typ stub_fit_hug_room(const box_typ& obstacle, int layer, int32_t width) {
  const int32_t grow = layer_route(layer).clearance + (width + 1) / 2 + 1;
  box_typ r{obstacle.xlo - grow, obstacle.ylo - grow, obstacle.xhi + grow, obstacle.yhi + grow};
  r.xlo = snap_x_to_wire_grid(r.xlo, layer, width, snap_mode::kDown);
  r.ylo = snap_y_to_wire_grid(r.ylo, layer, width, snap_mode::kDown);
  r.xhi = snap_x_to_wire_grid(r.xhi, layer, width, snap_mode::kUp);
  r.yhi = snap_y_to_wire_grid(r.yhi, layer, width, snap_mode::kUp);
  return r;
}

// The ways from the stub round the room an obstacle leaves, hugging it on
// either side: across the stub's line to a lane beside the room first, on
// along the lane, then to the target point, or past the room first along
// the lane and then on the target's line.  A stub that ends inside the
// room leaves it where it enters the room.  Read along the stub's axis:
// for a stub running north or south x and y are exchanged on the way in
// and out.  Side 1 is the lane on the stub's left, side 2 on its right.
struct stub_fit_round_way {
  int32_t ex, ey;
  std::vector<stub_fit_point> way;
  int side;
  int64_t length;
};

std::vector<stub_fit_round_way> stub_fit_round_ways(const shape_typ* stub, int32_t tx, int32_t ty,
                                                    const box_typ& room) {
  const bool vertical = stub->xpt == stub->xsize;
  const auto in = [vertical](int32_t x, int32_t y) { return vertical ? stub_fit_point{y, x} : stub_fit_point{x, y}; };
  const stub_fit_point s = in(stub->xpt, stub->ypt), e0 = in(stub->xsize, stub->ysize), t = in(tx, ty);
  const box_typ r = vertical ? box_typ{room.ylo, room.xlo, room.yhi, room.xhi} : room;
  const int sign = e0.x > s.x ? 1 : -1;
  if (e0.x == s.x) return {};
  stub_fit_point e = e0;
  // Backed off to the side of the room the stub comes from.
  if (e.x > r.xlo && e.x < r.xhi && e.y > r.ylo && e.y < r.yhi) e.x = sign > 0 ? r.xlo : r.xhi;
  if ((int64_t{e.x} - s.x) * sign <= 0) return {};
  const int32_t far = sign > 0 ? r.xhi : r.xlo;
  std::vector<stub_fit_round_way> out;
  for (const int32_t lane : {r.yhi, r.ylo}) {
    // Looking along the stub's travel, the lane of greater y lies on the
    // left going east; read exchanged, the lane of greater x lies on the
    // right going north.
    const bool greater_on_left = (sign > 0) != vertical;
    const bool left = (lane == r.yhi) == greater_on_left;
    std::vector<std::vector<stub_fit_point>> ways;
    ways.push_back({{e.x, lane}, {t.x, lane}, {t.x, t.y}});
    if ((int64_t{t.x} - far) * sign > 0) ways.push_back({{e.x, lane}, {far, lane}, {far, t.y}, {t.x, t.y}});
    for (std::vector<stub_fit_point>& w : ways) {
      int64_t length = std::llabs(int64_t{e.x} - e0.x);
      stub_fit_point at = e;
      for (const stub_fit_point& p : w) {
        length += std::llabs(int64_t{p.x} - at.x) + std::llabs(int64_t{p.y} - at.y);
        at = p;
      }
      stub_fit_round_way rw{0, 0, {}, left ? 1 : 2, length};
      const stub_fit_point back = vertical ? stub_fit_point{e.y, e.x} : e;
      rw.ex = back.x, rw.ey = back.y;
      for (const stub_fit_point& p : w) rw.way.push_back(vertical ? stub_fit_point{p.y, p.x} : p);
      out.push_back(std::move(rw));
    }
  }
  return out;
}

// The hug request of a stub fit's sides: the lane on the stub's left is
// the side that keeps the obstacle on the way's right.
int first_hug_flags(int mode) {
  const bool left = (mode & stub_fit::kHugSide1) != 0, right = (mode & stub_fit::kHugSide2) != 0;
  if (left && !right) return hug_flag::kSide2First;
  if (right && !left) return hug_flag::kSide1First;
  return 0;
}

}  // namespace

shape_typ* fit_stub_in_box(wire_typ* wire, const shape_typ* stub, const box_typ& box, const box_typ* keepout,
                           int mode, const net_typ* hug_net) {
  if (!wire || !stub || stub->shapeKind() != PATH || box.xlo > box.xhi || box.ylo > box.yhi) return nullptr;
  const int32_t ex = stub->xsize, ey = stub->ysize;
  // The point of the box nearest the stub's end, and how to reach it: on
  // along the box's axis first, then across; in the wide mode across first
  // too.
  const int32_t bx = std::clamp(ex, box.xlo, box.xhi), by = std::clamp(ey, box.ylo, box.yhi);
  const bool along_y = (mode & stub_fit::kNorthSouth) != 0 ||
                       ((mode & stub_fit::kEastWest) == 0 && (stub->dir() == DIR_N || stub->dir() == DIR_S));
  std::vector<std::vector<stub_fit_point>> ways;
  if (bx == ex || by == ey) ways.push_back({{bx, by}});
  ways.push_back(along_y ? std::vector<stub_fit_point>{{ex, by}, {bx, by}} : std::vector<stub_fit_point>{{bx, ey}, {bx, by}});
  if ((mode & stub_fit::kWide) == stub_fit::kWide)
    ways.push_back(along_y ? std::vector<stub_fit_point>{{bx, ey}, {bx, by}} : std::vector<stub_fit_point>{{ex, by}, {bx, by}});
  std::vector<std::pair<box_typ, const net_typ*>> met_by_net;
  for (const std::vector<stub_fit_point>& way : ways)
    if (shape_typ* chain = stub_fit_way(wire, stub, ex, ey, way, keepout, &met_by_net)) return chain;
  if ((mode & (stub_fit::kHugSide1 | stub_fit::kHugSide2)) == 0) return nullptr;
  // Given a net to hug, only its copper is gone round: anything else on
  // the way is no way.
  std::vector<box_typ> met;
  for (const auto& [b, net] : met_by_net) {
    if (hug_net && net != hug_net) return nullptr;
    met.push_back(b);
  }
  if (met.empty()) return nullptr;
  // The hugger first: from the stub's end round what it meets, at the
  // clearance, into the box.
  {
    const int flags = first_hug_flags(mode);
    shape_typ* target = create_rect_shape(nullptr, OBJ_NONE, box.xlo, box.ylo, box.xhi, box.yhi, stub->zlo, stub->zhi);
    target->next = nullptr;
    // The hug leaves from outside the room of everything the plain ways
    // met: the stub is cut back to the edge of the room it ends in.
    int32_t hx = ex, hy = ey;
    const int sx = ex > stub->xpt ? 1 : ex < stub->xpt ? -1 : 0, sy = ey > stub->ypt ? 1 : ey < stub->ypt ? -1 : 0;
    for (bool moved = true; moved;) {
      moved = false;
      for (const box_typ& b : met) {
        const box_typ r = stub_fit_hug_room(b, stub->zlo, stub->diameter);
        if (hx <= r.xlo || hx >= r.xhi || hy <= r.ylo || hy >= r.yhi) continue;
        if (sx > 0) hx = r.xlo;
        if (sx < 0) hx = r.xhi;
        if (sy > 0) hy = r.ylo;
        if (sy < 0) hy = r.yhi;
        moved = sx != 0 || sy != 0;
      }
    }
    const bool ahead = (int64_t{hx} - stub->xpt) * sx + (int64_t{hy} - stub->ypt) * sy > 0;
    shape_typ* from = ahead ? create_path_shape(wire, OBJ_WIRE, stub->xpt, stub->ypt, hx, hy, stub->diameter,
                                                stub->dir(), stub->zlo)
                            : nullptr;
    if (from) from->next = nullptr;
    shape_typ* hugged = from ? hug_route(wire, from, target, nullptr, flags, hug_net) : nullptr;
    if (from) delete_shape_chain(from, false);
    delete_shape_chain(target, false);
    std::vector<stub_fit_point> way;
    for (const shape_typ* s = hugged; s; s = s->next) way.push_back({s->xsize, s->ysize});
    if (hugged) delete_shape_chain(hugged, false);
    if (!way.empty())
      if (shape_typ* chain = stub_fit_way(wire, stub, hx, hy, way, keepout)) return chain;
  }
  // Round what the plain ways met: each obstacle alone, then all of them
  // as one, the shorter way first unless a side is asked for first.
  if (met.size() > 1) {
    box_typ all = met.front();
    for (const box_typ& b : met)
      all = {std::min(all.xlo, b.xlo), std::min(all.ylo, b.ylo), std::max(all.xhi, b.xhi), std::max(all.yhi, b.yhi)};
    met.push_back(all);
  }
  const int first_side = (mode & stub_fit::kHugSide1) && !(mode & stub_fit::kHugSide2) ? 1
                         : (mode & stub_fit::kHugSide2) && !(mode & stub_fit::kHugSide1) ? 2
                                                                                          : 0;
  for (const box_typ& obstacle : met) {
    std::vector<stub_fit_round_way> round =
        stub_fit_round_ways(stub, bx, by, stub_fit_hug_room(obstacle, stub->zlo, stub->diameter));
    std::stable_sort(round.begin(), round.end(),
                     [first_side](const stub_fit_round_way& a, const stub_fit_round_way& b) {
                       if (first_side && a.side != b.side) return a.side == first_side;
                       return a.length < b.length;
                     });
    for (const stub_fit_round_way& rw : round)
      if (shape_typ* chain = stub_fit_way(wire, stub, rw.ex, rw.ey, rw.way, keepout)) return chain;
  }
  return nullptr;
}
