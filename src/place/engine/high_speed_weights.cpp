/*
 * Turns length limits and pair membership into net weights, added component weight and length-pin
 * counts, all held in plc_conn and plc_engine. The main routine clears the counts and net weights,
 * then takes each net that is not a power net through its from-to rules, the pair addition and its
 * own length window. The order matters, because the window's weight replaces what the earlier
 * steps left. The edge pass comes last, since it raises only weights that are already set. A net
 * with just an upper limit is marked by weight -1 instead of a computed one.
 */
#include "place/engine/high_speed_weights.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <unordered_set>

#include "database/net.h"
#include "database/pair_access.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"
#include "route/control/length_limits.h"

namespace {

// Both extremes stand for "no limit". Callers turn them into 0, so an absent limit and one of 0
// take the same path.
bool limit_set(int32_t v) { return v != INT32_MIN && v != INT32_MAX; }

// A weight the net record can hold: the kernels read it as a 16-bit count.
int16_t held_weight(double w) {
  // The bounds are tested before the cast, as converting a double outside the 16-bit range is
  // undefined. In between the value is cut towards zero: 2.9 gives 2 and -0.5 gives 0.
  if (w >= INT16_MAX) return INT16_MAX;
  if (w <= -1.0) return -1;
  return static_cast<int16_t>(w);
}

// The run weighs lighter while it places discretes, or swaps the small
// components of an interchange: those moves are short, and a heavy net
// would pin the small parts to its first neighbour.
bool light_run() {
  const plc_engine_state& e = plc_engine;
  return e.mode_code == 50 || (e.mode_code == 60 && e.small_pass == 1);
}

// Indexes pins and components unchecked, so joins_components must have passed for the connection
// first.
bool both_ends_placed(const plc_fromto_rec& f) {
  const plc_pin_rec& a = plc_conn.pins[static_cast<size_t>(f.from_pin)];
  const plc_pin_rec& b = plc_conn.pins[static_cast<size_t>(f.to_pin)];
  return plc_conn.comps[static_cast<size_t>(a.comp)].placed && plc_conn.comps[static_cast<size_t>(b.comp)].placed;
}

bool joins_components(const plc_fromto_rec& f) {
  return f.length_rule && f.from_pin >= 0 && f.to_pin >= 0 &&
         plc_conn.pins[static_cast<size_t>(f.from_pin)].comp >= 0 &&
         plc_conn.pins[static_cast<size_t>(f.to_pin)].comp >= 0;
}

// Both components of the connection weigh more by the connection's weight.
void weigh_connection_ends(const plc_fromto_rec& f, double u) {
  // The fraction is dropped, so a u below 1 adds nothing. The sum goes on top of what the record
  // already holds.
  const int add = static_cast<int>(u);
  if (add == 0) return;
  for (int p : {f.from_pin, f.to_pin}) {
    const plc_comp_rec& c = plc_conn.comps[static_cast<size_t>(plc_conn.pins[static_cast<size_t>(p)].comp)];
    if (place_pcb_auto_typ* r = plc_auto(c.place)) r->weight += add;
  }
}

// The net's from-to connections with length rules.  Connections under the
// same limits are one rule: c of them, k with both ends placed.
void weigh_fromtos(int net, double s, double cells_across) {
  plc_net_rec& n = plc_conn.nets[static_cast<size_t>(net)];
  const double pitch = plc_cost.pitch > 0 ? plc_cost.pitch : 1.0;
  for (const plc_fromto_rec& f : n.fromtos) {
    if (!joins_components(f)) continue;
    // f matches itself in this loop, so c is at least 1.
    int c = 0, k = 0;
    for (const plc_fromto_rec& g : n.fromtos) {
      if (!joins_components(g) || g.max_length != f.max_length || g.min_length != f.min_length) continue;
      ++c;
      if (both_ends_placed(g)) ++k;
    }
    const int32_t most = limit_set(f.max_length) ? f.max_length : 0;
    const int32_t least = limit_set(f.min_length) ? f.min_length : 0;
    if (least <= 0) {
      if (most > 0) {
        plc_count_length_pins(net);
        n.weight = -1;
      }
      continue;
    }
    if (most > 0) plc_count_length_pins(net);
    ++plc_engine.length_net_count;
    // d is the number of connections still to place, at least 1. Example outside a light run: c 4
    // and k 1 give d 3; a minimum of 90 cells gives b 30, and with 100 cells across cc is 0.3.
    // With 5 pins w is 0.5 * 20 / 1.5 = 6.67, held as 6.
    int d = std::max(1, c - k);
    if (light_run() && c == k) d = c;
    const double length = least / pitch;
    const double b = length / d;
    const double cc = b / cells_across;
    double u = cc < 1.0 ? cc * 0.5 : (cc <= 1.2 && c < 10 ? 2.0 : 0.0);
    const int pins = std::max(1, n.pin_count);
    double w = cc > 0.0 ? s * 20.0 / (cc * pins) : INT16_MAX;
    // With every connection of the rule placed, d is 1 and b the whole minimum length. For 100
    // cells across, b 10 gives fw 2.5, while b 30 gives 0.83, which is raised to 2.
    if (!light_run() && c == k && b > 0.0) {
      const double fw = cells_across / (4.0 * b);
      u = fw < 2.0 ? 2.0 : fw;
      w = std::max(2.0, fw);
    }
    // Each rule with a minimum overwrites the net's weight, so the last one in the list decides
    // it, while the component weights add up.
    n.weight = held_weight(w);
    weigh_connection_ends(f, u);
  }
}

// The net's own length window.
void weigh_net_limits(int net, double s, double cells_across) {
  plc_net_rec& n = plc_conn.nets[static_cast<size_t>(net)];
  int32_t most = INT32_MAX, least = INT32_MIN;
  if (!n.net || !get_net_length_limits(n.net, &most, &least)) return;
  most = limit_set(most) ? most : 0;
  least = limit_set(least) ? least : 0;
  if (least <= 0) {
    if (most > 0) {
      plc_count_length_pins(net);
      n.weight = -1;
    }
    return;
  }
  ++plc_engine.length_net_count;
  // A light run divides the length over all pins, other runs only over pins on placed components.
  int pins = n.pin_count;
  if (!light_run()) {
    pins = 0;
    for (int p : n.pins) {
      const int c = plc_conn.pins[static_cast<size_t>(p)].comp;
      if (c >= 0 && plc_conn.comps[static_cast<size_t>(c)].placed) ++pins;
    }
  }
  // At least two pins, so that the division by pins - 1 below has a divisor of 1 or more.
  pins = std::max(2, pins);
  const double pitch = plc_cost.pitch > 0 ? plc_cost.pitch : 1.0;
  const double per_segment = least / pitch / (pins - 1);
  const double share = per_segment / cells_across;
  double w = share > 0.0 ? s * 20.0 / share : INT16_MAX;
  if (most > 0) {
    plc_count_length_pins(net);
    // The segment's share of the maximum is rounded and taken off. Example: minimum and maximum
    // both 60 cells, 3 pins, 100 across and s 0.5 give 30 per segment, w 33.3, less 1, held as 32.
    w -= static_cast<int>(per_segment / (most / pitch) + 0.5);
    w = std::max(2.0, w);
  }
  n.weight = held_weight(w);
}

}  // namespace

void plc_pair_net_setup() {
  plc_conn.set.diff_pair_count = 0;
  if (!plc_engine.high_speed) return;
  std::unordered_set<const net_typ*> seen;
  for (const plc_net_rec& n : plc_conn.nets) {
    if (!n.paired || !n.net || seen.count(n.net)) continue;
    const net_typ* other = dp_differential_net_partner(n.net);
    if (!other) continue;
    ++plc_conn.set.diff_pair_count;
    // Remembering the partner makes its own record skip the count later, so a pair counts once.
    seen.insert(other);
  }
}

void plc_count_length_pins(int net) {
  for (int p : plc_conn.nets[static_cast<size_t>(net)].pins) {
    const int c = plc_conn.pins[static_cast<size_t>(p)].comp;
    if (c < 0) continue;
    if (place_pcb_auto_typ* r = plc_auto(plc_conn.comps[static_cast<size_t>(c)].place)) ++r->length_pin_count;
  }
}

void plc_high_speed_weights() {
  const double s = light_run() ? 0.25 : 0.5;
  // What follows only increments these counts, so they must start from 0 on each call.
  plc_engine.length_net_count = 0;
  for (place_pcb_auto_typ& r : plc_engine.comp_records) r.length_pin_count = 0;
  plc_pair_net_setup();
  const double cells_across = std::max(1, plc_conn.set.grid_rows + plc_conn.set.grid_cols);
  for (plc_net_rec& n : plc_conn.nets) n.weight = 0;
  for (size_t i = 0; i < plc_conn.nets.size(); ++i) {
    plc_net_rec& n = plc_conn.nets[i];
    // Power nets are not priced by the kernels; a weight would only count
    // their pins as length-ruled.
    if (n.power) continue;
    const int net = static_cast<int>(i);
    weigh_fromtos(net, s, cells_across);
    // A pair's two lines are to stay short and alike.
    if (n.paired) n.weight = held_weight(n.weight + 2.0);
    // Without limits of its own the net keeps the from-to and pair weight.
    weigh_net_limits(net, s, cells_across);
  }
  plc_edge_net_weights();
}

void plc_edge_net_weights() {
  const int rows = plc_conn.set.grid_rows, cols = plc_conn.set.grid_cols;
  for (plc_net_rec& n : plc_conn.nets) {
    if (n.power || n.weight == 0 || n.pin_count > plc_conn.set.net_size_limit_small) continue;
    double w = n.weight;
    for (int p : n.pins) {
      const plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
      if (pin.comp < 0 || !plc_conn.comps[static_cast<size_t>(pin.comp)].fixed) continue;
      // Distance in cells to the nearer edge on each axis; rows and columns count from 1.
      const int dx = std::min(std::abs(pin.col - 1), std::abs(cols - pin.col));
      const int dy = std::min(std::abs(pin.row - 1), std::abs(rows - pin.row));
      // The floor of 2 per axis keeps the divisor at 4 or more. On 60 rows and 40 columns, a pin
      // at row 1, column 10 has dy 0 and dx 9, so it adds 100 / (9 + 2) = 9 in whole numbers.
      w += (rows + cols) / (std::max(dx, 2) + std::max(dy, 2));
    }
    n.weight = held_weight(w);
  }
}
