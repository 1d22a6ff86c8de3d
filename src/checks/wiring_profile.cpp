/*
 * Builds length-ranked lists of wires and nets, and measures guide chains and single wires. Both
 * rankings fill parallel key and item arrays from slot 1, sort them ascending together, and read
 * the largest entries from the high end. The wire ranking is printed and can change selection
 * marks at once, whereas the net ranking stays in a shared list that the report reads later, so
 * the sort must run before that list is read.
 */
#include "checks/wiring_profile.h"

#include <cmath>
#include <cstdlib>

#include "checks/connection_order.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/net_stats.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"

namespace {

// Holds plain net pointers from the last sort; the next sort clears and refills it, which also
// changes what an earlier returned reference shows.
std::vector<net_typ*> network_order;

double user_length(long long dbu) {
  double d;
  to_user_units_d(static_cast<int32_t>(dbu), &d);
  return d;
}

}  // namespace

void wiring_completion_summary(int count, int action) {
  // Slot 0 is a placeholder, because the sort and the loops below count from 1; hence the size
  // minus one further down.
  std::vector<double> keys(1);
  std::vector<void*> items(1);
  double total = 0.0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (fixed_at_both_ends(w)) continue;
      const term_typ* a = w->termFrom();
      const term_typ* b = w->termTo();
      long long manhattan = 0;
      // Widening before the subtraction keeps the difference of two far-apart coordinates from
      // overflowing. A wire lacking an end keeps length 0 but still counts as a connection.
      if (a && b) manhattan = std::llabs(static_cast<long long>(a->x) - b->x) + std::llabs(static_cast<long long>(a->y) - b->y);
      const double length = user_length(manhattan);
      keys.push_back(length);
      items.push_back(w);
      total += length;
    }
  const int n = static_cast<int>(keys.size()) - 1;
  shell_sort_values(false, n, keys.data(), items.data());
  out_printf("# Total wires=%d, Manhattan length=%10.3f\n", n, total);
  // Without connections or length no share can be given: nothing more is
  // printed than the total line.
  if (n == 0 || total <= 0.0) return;
  double running = 0.0, deleted = 0.0;
  int last_percent = 0;
  for (int i = 1; i <= n; ++i) {
    running += keys[i];
    if (count < 1) {
      const int p = 100 * i / n;
      // Integer percent prints at most one line per step: 3 wires give 33, 66 and 100. Shortest
      // wires accumulate first.
      if (p > last_percent) {
        last_percent = p;
        out_printf("# Percent wires=%d, length=%d Total wires=%d, length=%8.3f\n", p,
                   static_cast<int>(100.0 * running / total), i, running);
      }
    } else if (i > n - count) {
      deleted += keys[i];
      auto* w = static_cast<wire_typ*>(items[i]);
      if (action == 0) w->setSelectedMark(true);
      else if (action == 1) w->setSelectedMark(false);
      else if (action == 2) w->setSelectedMark(!w->isSelected());
    }
  }
  if (count < 1) return;
  // Clamping keeps the completion rate from going negative: 3 of 10 gives 70 percent, 12 of 10
  // gives 0.
  const int deleted_count = count < n ? count : n;
  out_printf("# Deletion of the %d longest wires will:\n", count);
  out_printf("#    Remove %d percent manhattan wire length=%8.3f \n", static_cast<int>(100.0 * deleted / total), deleted);
  out_printf("#    Allow a %d percent wiring completion rate\n", (n - deleted_count) * 100 / n);
  if (action >= 0) repaint_view(2);
}

int sort_nets_for_network(int kind) {
  bool any_selected = false;
  for (net_typ* n = net_typ::firstNet(); n && !any_selected; n = n->next)
    any_selected = (n->flags & net_flags::kSelected) != 0;
  std::vector<double> keys(1);
  std::vector<void*> items(1);
  int order = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (any_selected && !(n->flags & net_flags::kSelected)) continue;
    double key = 0.0;
    switch (kind) {
      // Negated positions keep list order: three nets get -1, -2, -3, and reading from the largest
      // key returns the first net first.
      case NET_SORT_BY_NAME: key = -(++order); break;
      case NET_SORT_BY_LENGTH: key = user_length(n->manhattan_length); break;
      case NET_SORT_BY_EXTRA: key = routed_minus_manhattan(n); break;
      case NET_SORT_BY_RATIO: key = routed_over_manhattan(n); break;
      case NET_SORT_BY_PINS: {
        int terms = 0;
        for (const term_typ* t = n->first_term; t; t = t->pterm) ++terms;
        // Negation puts the nets with the fewest terminals first.
        key = -terms;
        break;
      }
      default: key = -routed_plus_manhattan(n); break;
    }
    keys.push_back(key);
    items.push_back(n);
  }
  const int count = static_cast<int>(keys.size()) - 1;
  shell_sort_values(false, count, keys.data(), items.data());
  network_order.clear();
  for (int i = count; i >= 1; --i) network_order.push_back(static_cast<net_typ*>(items[i]));
  return count;
}

const std::vector<net_typ*>& network_net_order() { return network_order; }

long long guide_chain_length(const guide_typ* chain) {
  long long sum = 0;
  for (const guide_typ* g = chain; g; g = g->next) {
    const term_typ* a = g->from;
    const term_typ* b = g->to;
    if (!a || !b) continue;
    const long long dx = std::llabs(static_cast<long long>(a->x) - b->x);
    const long long dy = std::llabs(static_cast<long long>(a->y) - b->y);
    // Truncation applies per segment, not to the sum: two 45-degree segments of 7 by 7 add 9 each,
    // giving 18.
    if (dx && dy)
      sum += dx == dy ? static_cast<long long>(dx * 1.4142135623730951)
                      : static_cast<long long>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    else
      sum += dx + dy;
  }
  return sum;
}

double wire_length_user(wire_typ* wire) {
  double d;
  to_user_units_d(static_cast<int32_t>(wire_length(wire)), &d);
  return d;
}
