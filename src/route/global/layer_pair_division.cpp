// Layer-pair division of connections: component indices, the connection
// arrays per pair, the division itself and the per-attempt confinement.
#include "route/global/layer_pair_division.h"

#include <algorithm>
#include <cstdlib>

#include "checks/check_state.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

// One shared instance holds the whole division. The arrays are built once and kept until a reset,
// while the mode is decided anew at each setup. The totals have entries only while the division
// runs.
struct division_state {
  bool set_up = false;
  bool mode_on = false;
  int pairs = 0;       // P
  int components = 0;  // N
  // One (N+1) x (N+1) array per pair, pair 1 first.
  std::vector<std::vector<connection_cell>> arrays;
  // Per-pair totals while the division runs (index 0 unused).
  std::vector<int32_t> total_count;
  std::vector<double> total_length;
  double threshold = 0.0;  // user units
};

division_state& the_division_state() {
  static division_state s;
  return s;
}

// The outermost restriction's copy of the routing flags: a restriction
// made while another is in force starts from the flags as the user left
// them, not from the other wire's pair.
std::vector<bool>* base_flags = nullptr;

const rule_typ& pcb_rule_record() { return design_default_rule(); }

// Takes the first rule present of working rule, layer rule and design default, so callers get a
// usable reference even for a layer without a record.
const rule_typ& layer_rule_record(int layer) {
  const layer_typ* l = layer_record(layer);
  if (l && l->working_rule) return *l->working_rule;
  if (l && l->layer_rule) return *l->layer_rule;
  return pcb_rule_record();
}

// A width of 0 or less counts as unset and falls back to the design's.
int32_t rule_width(const rule_typ& r) {
  if (r.width > 0) return r.width;
  return std::max<int32_t>(pcb_rule_record().width, 0);
}

int32_t wire_clearance(const rule_typ& r) {
  return std::max<int32_t>(rule_clearance_value(&r, RULE_WIRE, RULE_WIRE, &pcb_rule_record()), 0);
}

// width + clearance on the layer's wire grid: the larger of the value
// snapped up along y and along x.
int32_t snapped_pitch(int32_t sum, int layer) {
  const int32_t y = snap_y_to_wire_grid(sum, layer, 0, snap_mode::kUp, true);
  const int32_t x = snap_x_to_wire_grid(sum, layer, 0, snap_mode::kUp, true);
  // Including the sum keeps the pitch from falling below width plus clearance, whatever the
  // snapping returns.
  return std::max(std::max(x, y), sum);
}

int32_t layer_pitch_of(int layer) {
  const rule_typ& r = layer_rule_record(layer);
  return snapped_pitch(rule_width(r) + wire_clearance(r), layer);
}

// Scales by the user length of one database unit, so a sum held as a double is converted as it is.
double user(double db) { return db == 0.0 ? 0.0 : to_user_units(1) * db; }

// Follows a single link, and passes null through.
term_typ* substituted(term_typ* t) {
  if (t && t->real()) return t->real();
  return t;
}

// The two low results differ: -1 means no component, and the connection is left out of the
// division; 0 means a component with too few signal pins, and it still takes part.
int component_index(const term_typ* t) {
  const place_typ* c = t ? t->component() : nullptr;
  return c ? c->connect_index : -1;
}

bool signal_pin(const term_typ* t) { return t->net() && !t->net()->isPower(); }

// Only components with enough signal pins get a number of their own. With the limit at 10,
// components of 12, 4 and 10 such pins get 1, 0 and 2, and the component count becomes 2. Those
// numbered 0 share one row and column.
void index_connection_components() {
  int limit = get_ctrl_value("connect_array");
  if (limit <= 0) limit = 10;
  int n = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    int pins = 0;
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (signal_pin(t)) ++pins;
    c->connect_index = pins >= limit ? static_cast<uint16_t>(++n) : 0;
  }
  the_division_state().components = n;
}

// Needs the pair and component counts set beforehand. The extra row and column are for index 0, so
// two numbered components give 3 x 3 cells per pair.
void alloc_connection_arrays() {
  division_state& s = the_division_state();
  const size_t side = static_cast<size_t>(s.components) + 1;
  s.arrays.assign(static_cast<size_t>(s.pairs), std::vector<connection_cell>(side * side));
}

// Pairs count from 1 but are stored from 0, and cells lie row by row: with two components, (1, 2)
// is at 1 * 3 + 2 = 5. Nothing is checked here, so callers must pass indices in range.
connection_cell& cell(int pair, int i, int j) {
  division_state& s = the_division_state();
  const size_t side = static_cast<size_t>(s.components) + 1;
  return s.arrays[static_cast<size_t>(pair - 1)][static_cast<size_t>(i) * side + static_cast<size_t>(j)];
}

void record(wire_typ* w, int pair, int i, int j, double length) {
  division_state& s = the_division_state();
  connection_cell& a = cell(pair, i, j);
  a.length += length, ++a.count;
  // The array is kept symmetric, so a lookup may give the components in either order; a cell on
  // the diagonal is its own mirror and must not be added twice.
  if (i != j) {
    connection_cell& b = cell(pair, j, i);
    b.length += length, ++b.count;
  }
  s.total_length[static_cast<size_t>(pair)] += length;
  ++s.total_count[static_cast<size_t>(pair)];
  w->layer_pair = static_cast<uint8_t>(pair);
}

// The routing flag of the layer as the rules of the current wire leave it.
bool layer_enabled(int z) {
  const layer_typ* l = layer_record(z);
  return l && layer_route(z).routing && l->usable;
}

// Applies the wire's rules (none: the design's); 1 when they keep the
// wire off some routing layer.
int apply_wire_layer_rules(const wire_typ* wire) {
  // The rules stay in force after the return, and the pair choice that follows depends on that.
  set_rules_for_wire(wire);
  if (!wire) return 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    if (l && l->routable && !l->usable) return 1;
  }
  return 0;
}

// The candidate with the least length between the two components, unless
// that is none at all: then the candidate with the least wiring overall.
// Ties go to the lower pair.  0 when no candidate has both layers enabled.
int choose_pair(int first, int last, int i, int j) {
  const division_state& s = the_division_state();
  int b = 0, m = 0;
  for (int a = first; a <= last; ++a) {
    // Pair a consists of layers 2a and 2a + 1, so pair 1 is layers 2 and 3. One disabled layer
    // rules out the pair.
    if (!layer_enabled(2 * a) || !layer_enabled(2 * a + 1)) continue;
    if (!b || cell(a, i, j).length < cell(b, i, j).length) b = a;
    if (!m || s.total_length[static_cast<size_t>(a)] < s.total_length[static_cast<size_t>(m)]) m = a;
  }
  // The exact comparison works because cells start at 0.0 and only have lengths added. With both
  // cells empty and totals of 40 and 25, pair 2 is returned; with cells of 3 and 5, pair 1 is,
  // whatever the totals.
  if (b && cell(b, i, j).length == 0.0) return m;
  return b;
}

void print_totals() {
  const division_state& s = the_division_state();
  int32_t count = 0;
  double length = 0.0;
  for (int a = 1; a <= s.pairs; ++a) {
    // The number printed after "Layer" is that of the pair.
    out_printf("# Layer %2d  Wires=%5d, Length=%9.4f\n", a, s.total_count[static_cast<size_t>(a)],
               s.total_length[static_cast<size_t>(a)]);
    count += s.total_count[static_cast<size_t>(a)];
    length += s.total_length[static_cast<size_t>(a)];
  }
  out_printf("#   Total   Wires=%5d, Length=%9.4f\n", count, length);
}

// Accepts only unrouted connections between two different terminals of a net that is not a power
// net.
bool dividable(const wire_typ* w) {
  const net_typ* net = w->net();
  return !w->shape && net && !net->isPower() && w->from && w->to && w->from != w->to;
}

double manhattan(const term_typ* a, const term_typ* b) {
  // Widened before subtracting, so that coordinates far apart cannot overflow 32 bits.
  return user(static_cast<double>(std::llabs(static_cast<long long>(a->x) - b->x)) +
              static_cast<double>(std::llabs(static_cast<long long>(a->y) - b->y)));
}

// Runs first, so that the wiring already in place weighs on the choices made for open connections.
void divide_routed_wires() {
  const division_state& s = the_division_state();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      // Cleared for unrouted wires too, because 0 is what the later steps take as not yet
      // assigned.
      w->layer_pair = 0;
      if (!w->shape) continue;
      const int i = component_index(substituted(w->from)), j = component_index(substituted(w->to));
      if (i < 0 || j < 0) continue;
      double length = user(static_cast<double>(wire_weighted_length(w)));
      const shape_typ* first = w->shape;
      const double width = user(first->diameter);
      const double clearance = user(wire_clearance(layer_rule_record(first->zlo)));
      // A wire needing more room than the widest layer pitch counts as proportionally longer: at
      // 1.5 times the threshold, a length of 2.0 is recorded as 3.0.
      const double ratio = (clearance + width) / s.threshold;
      if (ratio > 1) length *= ratio;
      // Layers 2 and 3 give pair 1, 4 and 5 give pair 2. Layer 1 gives 0, and with six layers
      // layer 6 gives 3, beyond the two pairs, so the outer layers are not recorded.
      const int pair = w->layer / 2;
      if (pair >= 1 && pair <= s.pairs) record(w, pair, i, j, length);
    }
}

// Connections limited by their terminals, their rules or their width choose before the others,
// while the pairs they can use are least filled.
void divide_constrained_connections(wire_typ* attempts) {
  const division_state& s = the_division_state();
  for (wire_typ* w = attempts; w; w = w->next_attempt) {
    if (w->shape) continue;
    w->layer_pair = 0;
    if (!dividable(w)) continue;
    // The span of layers both terminals reach; it must cover at least two layers to hold a pair.
    int lo = std::max(w->from->zlo, w->to->zlo), hi = std::min(w->from->zhi, w->to->zhi);
    if (lo >= hi) continue;
    // Must be decided before the outer layers are trimmed off, as terminals reaching through the
    // whole board are no limit.
    const bool by_terminals = !(lo == 1 && hi == design_layer_count);
    if (lo == 1) lo = 2;
    if (hi == design_layer_count) --hi;
    // Only pairs lying wholly within the span qualify. With eight layers and a span of 3 to 8,
    // trimmed to 7, first is 2 (layers 4 and 5) and last is 3 (layers 6 and 7). If first exceeds
    // last, no pair is chosen.
    const int first = (lo + 1) / 2, last = (hi - 1) / 2;
    term_typ* a = substituted(w->from);
    term_typ* b = substituted(w->to);
    const int i = component_index(a), j = component_index(b);
    if (i < 0 || j < 0) continue;
    const bool by_rules = apply_wire_layer_rules(w) != 0;
    const double ratio = user(wire_pitch(w, 2)) / s.threshold;
    // An unlimited connection of ordinary width keeps pair 0 and is picked up by the later step.
    if (!by_rules && !by_terminals && !(ratio > 1)) continue;
    if (const int pair = choose_pair(first, last, i, j)) record(w, pair, i, j, manhattan(a, b));
  }
}

void divide_remaining_connections(wire_typ* attempts) {
  const division_state& s = the_division_state();
  for (wire_typ* w = attempts; w; w = w->next_attempt) {
    // A pair given by the constrained step is final; only connections still at 0 go on.
    if (w->layer_pair || !dividable(w)) continue;
    if (std::max(w->from->zlo, w->to->zlo) >= std::min(w->from->zhi, w->to->zhi)) continue;
    term_typ* a = substituted(w->from);
    term_typ* b = substituted(w->to);
    const int i = component_index(a), j = component_index(b);
    if (i < 0 || j < 0) continue;
    if (const int pair = choose_pair(1, s.pairs, i, j)) record(w, pair, i, j, manhattan(a, b));
  }
}

void divide_wires_among_layer_pairs(wire_typ* attempts) {
  division_state& s = the_division_state();
  out_printf("#  Wires divided among %d layer pairs\n", s.pairs);
  s.total_count.assign(static_cast<size_t>(s.pairs) + 1, 0);
  s.total_length.assign(static_cast<size_t>(s.pairs) + 1, 0.0);
  int32_t widest = 0;
  for (int z = 1; z <= design_layer_count; ++z) widest = std::max(widest, layer_pitch_of(z));
  // The small addition keeps the divisor above zero, and keeps a wire at exactly the widest pitch
  // from counting as wide.
  s.threshold = user(widest) + 0.000001;
  divide_routed_wires();
  divide_constrained_connections(attempts);
  print_totals();
  // The constrained step leaves the rules of its last wire in force; without going back to the
  // design's, they would decide which layers the remaining connections may use.
  apply_wire_layer_rules(nullptr);
  divide_remaining_connections(attempts);
  print_totals();
  // Once these are emptied, recording or choosing a pair would index past their end, so both
  // belong inside this function.
  s.total_count.clear();
  s.total_length.clear();
}

// Shows the counts only, and leaves out index 0, the shared entry of the small components.
void print_connection_arrays() {
  const division_state& s = the_division_state();
  for (int a = 1; a <= s.pairs; ++a) {
    out_printf("#    ");
    for (int c = 1; c <= s.components; ++c) out_printf("%5d", c);
    out_printf("\n");
    for (int r = 1; r <= s.components; ++r) {
      out_printf("#%4d", r);
      for (int c = 1; c <= s.components; ++c) out_printf("%5d", cell(a, r, c).count);
      out_printf("\n");
    }
  }
}

}  // namespace

// The two outer layers belong to no pair: eight layers give 3 pairs, and seven give 2, with layer
// 6 left unpaired.
int layer_pair_count() { return design_layer_count >= 2 ? (design_layer_count - 2) / 2 : 0; }

int layer_pairs_setup(wire_typ* attempts) {
  division_state& s = the_division_state();
  // Switched off first, so that an early return leaves the restrictions without effect.
  s.mode_on = false;
  if (get_ctrl_value("layer_pairs") <= 0 || layer_pair_count() < 2) return 0;
  s.mode_on = true;
  // Later calls keep the first division and ignore their list of attempts until a reset.
  if (s.set_up) return 1;
  // Capped because a wire stores its pair in one byte.
  s.pairs = std::min(layer_pair_count(), 255);
  // The order matters: the indexing sets the component count that sizes the arrays, and the
  // division writes into those arrays.
  index_connection_components();
  alloc_connection_arrays();
  divide_wires_among_layer_pairs(attempts);
  if (get_ctrl_value("show_connection_array") > 0) print_connection_arrays();
  s.set_up = true;
  return 1;
}

bool layer_pair_mode_on() { return the_division_state().mode_on; }

// Starts from the layer's rule and lets each more specific rule override it, in the order class,
// net, from-to, wire. With a layer width and clearance of 8, a class width of 12 and a wire
// clearance of 10 give 22 before snapping. Without a wire it is the layer's own pitch.
int32_t wire_pitch(const wire_typ* wire, int layer) {
  const rule_typ& base = layer_rule_record(layer);
  const rule_typ& pcb = pcb_rule_record();
  int32_t width = rule_width(base), clearance = wire_clearance(base);
  const int32_t pcb_clearance = wire_clearance(pcb);
  auto take = [&](const rule_typ* r, bool may_set_width) {
    if (!r) return;
    // A width equal to the design's counts as not set, so it does not displace one from an earlier
    // rule.
    if (may_set_width && r->width > 0 && r->width != pcb.width) width = r->width;
    // The rule's own wire-to-wire cell: a rule that sets only a general
    // clearance leaves the cell without its explicit mark.
    const int32_t own = r->clearance[RULE_WIRE][RULE_WIRE];
    const int32_t c = own >= 0 ? scale_clearance(own) : -1;
    if (c >= 0 && c != pcb_clearance) clearance = c;
  };
  if (wire) {
    if (const net_typ* net = wire->net()) {
      take(net->class_rule, true);
      take(net->own_rule, true);
    }
    take(wire->fromtoRule(), false);
    take(wire->own_rule, true);
  }
  return snapped_pitch(width + clearance, layer);
}

// Narrows the routing flags to the wire's pair for the lifetime of the object. Restrictions must
// end in the reverse order of their making, as each puts back the flags it found.
layer_pair_restriction::layer_pair_restriction(const wire_typ* wire) {
  const int pair = wire ? wire->layer_pair : 0;
  // A wire without a pair inside another's restriction gets the layers
  // back as the user left them.
  if (!the_division_state().mode_on || (pair == 0 && !base_flags)) return;
  active_ = true;
  saved_.resize(static_cast<size_t>(design_layer_count) + 1);
  for (int z = 1; z <= design_layer_count; ++z) saved_[static_cast<size_t>(z)] = layer_route(z).routing;
  const std::vector<bool>& base = base_flags ? *base_flags : saved_;
  for (int z = 1; z <= design_layer_count; ++z) {
    // Pair 2 leaves layers 4 and 5. Combining with the base flags keeps a layer off that the user
    // had switched off.
    const bool in_pair = pair == 0 || z == 2 * pair || z == 2 * pair + 1;
    layer_route(z).routing = in_pair && base[static_cast<size_t>(z)];
  }
  // This points into the object itself, so the outermost restriction must stay in place and
  // outlive the ones nested in it.
  if (!base_flags) base_flags = &saved_;
}

layer_pair_restriction::~layer_pair_restriction() {
  if (!active_) return;
  // Guards against a layer count that has changed since the flags were saved.
  const size_t n = std::min(saved_.size(), static_cast<size_t>(design_layer_count) + 1);
  for (size_t z = 1; z < n; ++z) layer_route(static_cast<int>(z)).routing = saved_[z];
  // Only the outermost restriction owns the base, so an inner one ending leaves it in force.
  if (base_flags == &saved_) base_flags = nullptr;
}

// Null until the division has been completed, and for indices out of range; index 0 is valid. The
// pointer reaches into the shared arrays and does not survive a reset.
const connection_cell* connection_array_cell(int pair, int i, int j) {
  const division_state& s = the_division_state();
  if (!s.set_up || pair < 1 || pair > s.pairs || i < 0 || j < 0 || i > s.components || j > s.components)
    return nullptr;
  return &cell(pair, i, j);
}

int connection_component_count() { return the_division_state().components; }

// Also turns the mode off, so the pair numbers still stored on the wires have no effect on new
// restrictions until the next setup.
void reset_layer_pair_division() { the_division_state() = division_state(); }
