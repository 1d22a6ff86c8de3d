/*
 * Builds and edits the table of costs by which the maze search prices its probes.
 * reset_route_costs writes the defaults; set_route_costs then lays the user's absolute values and
 * percentages over them, derives further costs from the crossing cost and converts the real costs
 * to database units. The user's records and schedule are globals apart from the table, so
 * rewriting the table leaves them intact. plain_route_costs goes round this chain and writes a
 * fixed profile for a single connection.
 */
#include "route/control/route_costs.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/controls.h"
#include "runtime/units.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/units.h"
#include "database/keywords.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"

route_cost_table route_costs;

// The wire grid snaps only while off-grid routing is forbidden.
void install_route_cost_hooks() {
  // The hook reads the table at each call, so a later change of the off-grid cost takes effect
  // without installing it again.
  wire_grid_hooks.off_grid_cost = [] { return route_costs.off_grid; };
}

// The fields carried over are copied into a fresh table first, because the assignment at the end
// overwrites everything else. The result holds no user values until set_route_costs applies them.
void reset_route_costs(route_cost_table& table) {
  route_cost_table fresh;
  fresh.fanout_length_factor = table.fanout_length_factor;
  fresh.fanout_via = table.fanout_via;
  fresh.cycle_cost = table.cycle_cost;
  fresh.current_cost = table.current_cost;
  fresh.overlap = table.overlap;
  fresh.cost_limit = table.cost_limit;
  if (is_ic_mode()) {
    fresh.wrong_way = fresh.wrong_way2 = 30.0;
    fresh.via = 20;
  }
  table = fresh;
}

namespace {

using T = route_cost_table;
using R = router_cost_record;

// The user records' fields and the table's fields they set.
struct integer_pair {
  int32_t R::*user;
  int32_t T::*table;
};

// The member pointers pick the same field out of the cost and the tax record; an absolute cost
// wins over a percentage.
void apply_int(int32_t R::*user, int32_t T::*field) {
  apply_cost_override(route_costs.*field, user_costs.*user, user_taxes.*user);
}
void apply_real(double R::*user, double T::*field) {
  apply_real_cost_override(route_costs.*field, user_costs.*user, user_taxes.*user);
}

// The via adjustment: on boards of more than two layers whose usable vias
// span only part of the stack on average, vias cost less and wrong-way
// routing more.
void adjust_via_cost() {
  int count = 0;
  long spans = 0;
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->usable_as_via || p->zlo == 0) continue;
    ++count;
    spans += p->zhi - p->zlo + 1;
  }
  // A single usable via, a board of one or two layers or a run with global routing passes keeps
  // its costs unadjusted.
  if (count <= 1 || design_layer_count <= 2 || route_params.groute_passes != 0) return;
  // The average share of the stack that a via spans. On four layers, vias spanning 2 and 4 layers
  // average 3, so the factor is 0.75: a via cost of 50 becomes 37 and a wrong-way cost of 10
  // becomes about 11.33.
  const double factor = (static_cast<double>(spans) / count) / design_layer_count;
  if (factor <= 0.0) return;
  route_costs.via = std::max<int32_t>(1, static_cast<int32_t>(factor * route_costs.via));
  route_costs.wrong_way += 1.0 / factor;
  route_costs.wrong_way2 += 1.0 / factor;
  if (trace_output_on)
    out_printf("## Adjusted via cost is %d factor=%6.3f ww c %g\n", route_costs.via, factor, route_costs.wrong_way);
}

// Steps of 0 or 1 on each layer and for vias count as no grid, and set_route_costs then drops the
// off-grid cost.
bool any_grid_above_one() {
  for (int z = 1; z <= design_layer_count; ++z) {
    int32_t x = 0, y = 0, xo = 0, yo = 0;
    get_layer_wire_grid(z, &x, &y, &xo, &yo);
    if (x > 1 || y > 1) return true;
  }
  int32_t x = 0, y = 0, xo = 0, yo = 0;
  get_via_grid(nullptr, &x, &y, &xo, &yo);
  return x > 1 || y > 1;
}

// The fields the user's records set after the conflict costs, in the
// order they are applied.
constexpr integer_pair kInOrder[] = {
    {&R::bend, &T::bend},           {&R::contact, &T::via_to_wire_clearance},
    {&R::cycle, &T::cycle_increment}, {&R::diagonal, &T::diagonal},
    {&R::drag, &T::move_away},      {&R::excess, &T::excess},
    {&R::off_center, &T::off_center}, {&R::narrow_pin, &T::narrow_pin},
    {&R::off_grid, &T::off_grid},   {&R::parallel, &T::parallel},
    {&R::penalty, &T::penalty_box}, {&R::push, &T::push},
    {&R::random, &T::random_range}, {&R::shortage, &T::shortage},
    {&R::side_exit, &T::long_side}, {&R::tandem, &T::tandem},
    {&R::thin, &T::narrow_probe},   {&R::tjwire, &T::tjoint_wire},
    {&R::tjvia, &T::tjoint_via},    {&R::via, &T::via},
};

template <typename V>
bool user_gave(V R::*field) {
  // An absolute cost of 0 counts as given while a tax of 0 does not, matching the tests in
  // apply_cost_override.
  return user_costs.*field >= 0 || user_taxes.*field > 0;
}

user_schedule_tables empty_schedule() {
  user_schedule_tables s;
  // Entries must start at -1, since a 0 would pass for a value the user set.
  for (int i = 0; i < kScheduleEntries; ++i) s.crossing[i] = s.squeeze[i] = s.via[i] = s.wrong_way[i] = -1;
  return s;
}

}  // namespace

router_cost_record user_costs;
router_cost_record user_taxes;
user_schedule_tables user_schedule = empty_schedule();

void clear_user_costs() { user_costs = user_taxes = router_cost_record(); }

void apply_cost_override(int32_t& field, int32_t absolute, int32_t percent) {
  if (field >= kForbidCost) return;
  if (absolute >= 0) field = absolute;
  else if (percent > 0) field = static_cast<int32_t>(static_cast<int64_t>(field) * percent / 100);
}

void apply_real_cost_override(double& field, double absolute, double percent) {
  if (absolute >= 0.0) field = absolute;
  else if (percent > 0.0) field = percent * field * 0.01;
  // This runs even when the user gave nothing, because the defaults need the conversion too. A
  // second call on the same field would divide it again.
  if (pseudo_inch != 0) field /= static_cast<double>(pseudo_inch);
}

// Expects a freshly reset table: the via scaling, the percentages and the unit conversion all work
// on the values they find and would compound if run twice.
void set_route_costs() {
  const int fence = get_ctrl_value("fence");
  if (fence >= 0) route_attempt.default_margin = fence;
  adjust_via_cost();
  apply_int(&R::crossing, &T::crossing);
  apply_int(&R::squeeze, &T::wire_to_via_clearance);
  const int phase = route_attempt.phase;
  // Without a crossing value from the user, these phases halve both conflict costs, so 200 becomes
  // 100, while a forbidden cost stays forbidden. An absolute squeeze cost is passed again and so
  // is kept, not halved.
  if (!is_ic_mode() && (phase == kPhaseInitial || (phase == kPhaseConverge && design_layer_count <= 2)) &&
      user_costs.crossing < 0 && user_taxes.crossing < 0) {
    apply_cost_override(route_costs.crossing, -1, 50);
    apply_cost_override(route_costs.wire_to_via_clearance, user_costs.squeeze, 50);
  }
  // These four must be derived before the loop below, so that the user's percentages for them act
  // on the derived values. A crossing cost of 40 gives an excess of 140, and 300 gives 600; a
  // forbidden crossing makes all four forbidden, and user values no longer change them.
  route_costs.parallel = route_costs.tandem = route_costs.crossing;
  route_costs.excess = route_costs.shortage = route_costs.crossing + std::max(route_costs.crossing, 100);
  for (const integer_pair& f : kInOrder) apply_int(f.user, f.table);
  apply_real(&R::distance, &T::per_unit_length);
  apply_real(&R::extra, &T::extra_away);
  apply_real(&R::way, &T::wrong_way);
  apply_real(&R::way, &T::wrong_way2);
  static constexpr integer_pair kGlobal[] = {
      {&R::cross_formula, &T::cross_formula}, {&R::layer_coeff, &T::layer_coeff},
      {&R::reserve_track, &T::reserve_track}, {&R::unsel_layer, &T::unsel_layer},
      {&R::via_threshold, &T::via_threshold}, {&R::zero_cap, &T::zero_cap},
      {&R::overflow, &T::overflow},
  };
  for (const integer_pair& f : kGlobal) apply_int(f.user, f.table);
  if (get_ctrl_value("show_costing") > 0) print_route_costs();
  // Done last so that it also overrides an off-grid cost the user gave.
  if (!any_grid_above_one()) route_costs.off_grid = 0;
}

// Copies finished values instead of applying the records again, which would scale and convert them
// twice. The global routing fields, from cross_formula to overflow, are not taken either.
void take_user_given_costs(const route_cost_table& from) {
  for (const integer_pair& f : kInOrder)
    if (user_gave(f.user)) route_costs.*f.table = from.*f.table;
  if (user_gave(&R::distance)) route_costs.per_unit_length = from.per_unit_length;
  if (user_gave(&R::extra)) route_costs.extra_away = from.extra_away;
  if (user_gave(&R::way)) route_costs.wrong_way = from.wrong_way, route_costs.wrong_way2 = from.wrong_way2;
}

void print_route_costs() {
  const route_cost_table& c = route_costs;
  out_printf("Current costs -------------------------------------\n");
  out_printf("each probe=%d\n", c.probe);
  out_printf("bend point=%d\n", c.bend);
  out_printf("usage of a narrow probe=%d\n", c.narrow_probe);
  out_printf("via clearance violation to wire=%d\n", c.via_to_wire_clearance);
  out_printf("probe crossing wire=%d\n", c.crossing);
  out_printf("per unit length=%g\n", c.per_unit_length);
  out_printf("wire in parallel with another wire=%d\n", c.parallel);
  out_printf("wire in tandem with another wire=%d\n", c.tandem);
  out_printf("wire clearance violation to via=%d\n", c.wire_to_via_clearance);
  out_printf("move in the diagonal direction=%d\n", c.diagonal);
  out_printf("intersection with penalty box=%d\n", c.penalty_box);
  out_printf("usage of a via=%d\n", c.via);
  out_printf("first via cost for SMD pads=%d\n", c.first_smd_via);
  out_printf("range of random number=%d\n", c.random_range);
  out_printf("move away from the target=%d\n", c.move_away);
  out_printf("extra away from the target=%f\n", c.extra_away);
  out_printf("cost to push wire =%d\n", c.push);
  out_printf("increment for overflow costs each cycle=%d\n", c.cycle_increment);
  out_printf("current cycle cost=%d\n", c.cycle_cost);
  out_printf("off center at terminal=%d\n", c.off_center);
  out_printf("off wire grid=%d\n", c.off_grid);
  out_printf("connect to long side of SMD=%d\n", c.long_side);
  out_printf("tjoint at a wire=%d\n", c.tjoint_wire);
  out_printf("tjoint at a via=%d\n", c.tjoint_via);
}

void clear_user_schedule() { user_schedule = empty_schedule(); }

int parse_schedule(const char* name, int index, int value) {
  // Only the upper bound is tested here, because index -1 is the request to print.
  if (index > 16) return 1;
  int16_t* table = nullptr;
  if (word_is(name, "crossing")) table = user_schedule.crossing;
  else if (word_is(name, "via")) table = user_schedule.via;
  else if (word_is(name, "wrong_way")) table = user_schedule.wrong_way;
  else if (word_is(name, "squeeze")) table = user_schedule.squeeze;
  else {
    out_printf("Unrecognized schedule argument: %s.\n", name);
    return 1;
  }
  if (index == -1) {
    out_printf("%-13.13s schedule: ", name);
    for (int i = 1; i <= 16; ++i) {
      out_printf(" %4d", table[i]);
      // The test follows the print, so a schedule of 5 and 7 shows as 5 7 -1.
      if (table[i] == -1) break;
    }
    out_printf("\n");
    return 0;
  }
  if (index < 0) return 1;
  if (value == -1) {
    for (int i = index; i <= 16; ++i) table[i] = -1;
    return 0;
  }
  table[index] = static_cast<int16_t>(value);
  user_schedule.set = true;
  return 0;
}

// With "via 50 40" entries 1 and 2 are stored and later ones keep their values; a -1 in the list
// clears from its position on.
int schedule_command() {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name, TOKEN_STRIP_QUOTES) != 0) return 1;
  int value = -1;
  for (int index = 1;; ++index) {
    char token[kTokenBuffer];
    if (read_token(&code, token) != 0) break;
    if (code != TOKEN_INT) {
      // The token belongs to whatever is read next, so it is put back.
      unread_token();
      break;
    }
    value = static_cast<int>(std::strtol(token, nullptr, 10));
    if (parse_schedule(name, index, value) != 0) break;
  }
  // Index -1 prints the resulting table; the value passed is not used for that.
  parse_schedule(name, -1, value);
  return 0;
}

// Overwrites the table in force, so a caller in the middle of a pass has to save and restore it,
// as mazerun_connect does.
void plain_route_costs(int32_t move_away, int32_t via) {
  route_cost_table& t = route_costs;
  const int32_t limit = t.cost_limit, current = t.current_cost;
  // Starting from the defaults matters for the pair factors, which nothing below sets.
  t = route_cost_table();
  t.fanout_length_factor = t.wrong_way = t.wrong_way2 = t.per_unit_length = t.groute_congestion = 0.0;
  for (int32_t* f : {&t.narrow_pin, &t.fanout_via, &t.cycle_increment, &t.cycle_cost, &t.diagonal, &t.first_smd_via,
                     &t.debug_cost, &t.keepout_halo, &t.off_grid, &t.overlap, &t.parallel, &t.penalty_box, &t.push,
                     &t.random_range, &t.repulse, &t.shortage, &t.long_side, &t.pin_exit, &t.tandem, &t.narrow_probe,
                     &t.tjoint_wire, &t.tjoint_via, &t.cross_formula, &t.layer_coeff, &t.reserve_track, &t.unsel_layer,
                     &t.via_threshold, &t.zero_cap, &t.overflow, &t.stub_violation, &t.maze_via_factor})
    *f = 0;
  t.crossing = t.wire_to_via_clearance = t.via_to_wire_clearance = kForbidCost;
  t.move_away = move_away;
  t.via = via;
  t.off_center = 3;
  t.bend = 2;
  t.excess = 2;
  t.probe = 1;
  // Converted here because set_route_costs does not run on this profile; the test also avoids a
  // division by zero.
  t.extra_away = pseudo_inch > 0 ? 25.0 / pseudo_inch : 0.0;
  t.cost_limit = limit;
  t.current_cost = current;
}
