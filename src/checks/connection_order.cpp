/*
 * Chooses the connections a routing pass takes and puts them in order. collect_penalty_nets walks
 * the routed nets and links the wires that wire_wants_routing admits through list_link, from the
 * netless-wire head to the tail; sort_and_delay_wires calls it, gives each wire a key and relinks
 * the same list by rising key. The key starts from length, area, chance or overlap, and in most
 * modes is then shifted by the trouble that wire_penalty, delay_wire or the conflict count
 * reports. Asking for that trouble also changes wires and terminals, so these calls are not free
 * to repeat.
 */
#include "checks/connection_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/pair_checks.h"
#include "checks/violation_display.h"
#include "database/component.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/figures/design_bounds.h"
#include "database/figures/fences.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

// Read here for the via limit, the span limit and the sort mode that holds when no control sets
// one.
pass_order_settings pass_order;

namespace {

using namespace wire_route_marks;

bool marked(const wire_typ* w, uint32_t bit) { return (w->work_word & bit) != 0; }

// The pin counts of the components (2 for a pin on one layer), once a run.
std::unordered_map<const place_typ*, int>& pin_counts() {
  // The counts stay for the whole run, keyed by the component's address. After pins or components
  // change, reset_connection_order has to be called, or old counts are returned.
  static std::unordered_map<const place_typ*, int> counts;
  return counts;
}

int component_pin_count(const term_typ* t) {
  const place_typ* c = t ? t->component() : nullptr;
  if (!c) return 0;
  auto& counts = pin_counts();
  auto it = counts.find(c);
  if (it != counts.end()) return it->second;
  int n = 0;
  // A part with eight pins on one layer each counts 16, one with eight through pins 8.
  for (const term_typ* p = c->pins; p; p = p->next_in_list) n += p->zlo == p->zhi ? 2 : 1;
  counts.emplace(c, n);
  return n;
}

randomizer& order_randomizer() {
  // The generator keeps its state between calls, so a second sort goes on with the sequence
  // instead of repeating it.
  static randomizer r;
  return r;
}

// Widened before the subtraction, since two 32-bit coordinates far apart can differ by more than
// 32 bits hold.
int64_t span_x(const wire_typ* w) { return std::llabs(static_cast<int64_t>(w->from->x) - w->to->x); }
int64_t span_y(const wire_typ* w) { return std::llabs(static_cast<int64_t>(w->from->y) - w->to->y); }

// The design's routing grid: the first layer's wire grid, 1 without one.
int32_t routing_grid() {
  int32_t x = -1, y = -1, ox = 0, oy = 0;
  get_layer_wire_grid(1, &x, &y, &ox, &oy);
  // The result is at least 1, so the callers may use it as a length unit without testing for zero.
  return x > 0 ? x : 1;
}

bool anything_selected() { return any_wire_selected() || any_net_selected(); }

bool ends_have_shapes(const wire_typ* w) { return w->from && w->to && w->from->shape && w->to->shape; }

// The nets the passes route: not fixed and not special.
bool net_routed(const net_typ* n) { return !(n->flags & (net_flags::kFixed | net_flags::kSpecial)); }

}  // namespace

bool fixed_at_both_ends(const wire_typ* w) {
  const term_typ* a = w->termFrom();
  const term_typ* b = w->termTo();
  return a && b && a->fixed() && b->fixed();
}

void reset_connection_order() { pin_counts().clear(); }

// -- signal bounds ------------------------------------------------------------------------------

bool point_inside_signal_bounds(int32_t x, int32_t y) {
  const design_box& b = signal_bounds;
  // The border itself counts as outside.
  return x > b.xlo && x < b.xhi && y > b.ylo && y < b.yhi;
}

bool term_inside_signal_bounds(const term_typ* t) { return t && point_inside_signal_bounds(t->x, t->y); }

bool shape_inside_signal_bounds(const shape_typ* s) {
  // Two opposite corners are enough, because both the box and the bounds lie along the axes.
  return s && point_inside_signal_bounds(s->xlo, s->ylo) && point_inside_signal_bounds(s->xhi, s->yhi);
}

bool wire_inside_signal_bounds(const wire_typ* w) {
  if (!w || !term_inside_signal_bounds(w->from) || !term_inside_signal_bounds(w->to)) return false;
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (!shape_inside_signal_bounds(s)) return false;
  return true;
}

// -- trouble of one connection ---------------------------------------------------------------------

int wire_penalty(wire_typ* w, bool mark_ends, bool with_layer_sets) {
  // Adds up the trouble of one connection to at most 16. It also adds the result to penalty_count
  // of the ends, so a second call for the same wire counts its trouble there twice.
  int n = 0;
  // Stand-in until rule regions keep their shielding: no shielded region
  // asks more of a routed wire.
  if (!w->shape) ++n;
  if (marked(w, kConflict)) ++n;
  if (with_layer_sets && marked(w, kLayerSetExempt)) ++n;
  bool crossing = false;
  // A mark byte of 0x32 adds 2 for the kind and 3 for the count, 5 in all, and its crossover bit
  // sets the flag for the extra point below.
  for (const shape_typ* s = w->shape; s; s = s->next) {
    // The clearance and crossover bits, then the count of the high nibble.
    n += (s->check_marks & 3) + (s->check_marks >> 4);
    crossing = crossing || (s->check_marks & 2);
  }
  if (crossing && !marked(w, kConnected) && !marked(w, kRedone)) ++n;
  if ((route_attempt.pair_routing || router_pass_kind == 2) && wire_breaks_layerset(w)) ++n;
  n += static_cast<int>((w->work_word & kExtraPenaltyMask) >> kExtraPenaltyShift);
  if (marked(w, kDetour)) ++n;
  // The cap comes before the ends are charged, so one wire cannot add more than 16 to a terminal.
  n = std::min(n, 16);
  // Without mark_ends, the ends charged are vias and pseudo terminals that are not fixed; with it,
  // both ends are.
  for (term_typ* t : {w->from, w->to})
    if (t && (mark_ends || ((t->isVia() || t->node() == XYZ) && !t->fixed()))) t->penalty_count += n;
  return n;
}

// The sort subtracts this number times a scale from the key, so a larger result brings the wire
// forward and a negative one puts it back.
int delay_wire(wire_typ* w, int mode) {
  int d = 0;
  if (mode == 4) d += component_pin_count(w->from) / 8 + component_pin_count(w->to) / 8;
  // 144 is 9 times 16, so this finds a shape whose conflict count in the high nibble is 9 or more.
  // One such shape is enough, and more add nothing.
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->check_marks >= 144) {
      ++d;
      break;
    }
  if (!w->shape && ((w->from && w->from->node() == XYZ) || (w->to && w->to->node() == XYZ))) d += 50;
  // The request works once: it is cleared as it is read, and the next sort places the wire without
  // it.
  if (marked(w, kDelayRequest)) {
    w->work_word &= ~kDelayRequest;
    d -= 10;
    if (view_engr) out_printf("## delay a wire \n");
  }
  bool fixed_hit = false;
  const int conflicts = w->shape ? owner_collect_conflicts(w, &fixed_hit) : 0;
  // A paired wire gets 50 at least: 3 conflicts give 50 and 70 give 70. For other wires the count
  // stands as it is.
  d += dp_conn_paired(w) && conflicts < 50 ? 50 : conflicts;
  return d;
}

// -- selection ---------------------------------------------------------------------------------

bool wire_wants_routing(wire_typ* w) {
  if (fixed_at_both_ends(w) || w->fixed()) return false;
  // The type is set before the remaining tests, so a wire that is refused further down has still
  // been changed.
  w->setType(WIRE_FRESH);
  // A shield loop is finished copper of its shield net, never a connection
  // to route: the shielding pass breaks the shield nets up into
  // connections again, and its loops come back among them.
  if (w->shieldKind() == ShieldLoop) return false;
  // Stand-in until terminals carry the keep flag: no end keeps a degenerate
  // connection.
  if (wire_is_degenerate(w)) return false;
  // Both ends stand on one point and share a layer, so a wire here that already has a shape needs
  // no more routing.
  if (w->shape && w->from->x == w->to->x && w->from->y == w->to->y && w->from->zlo <= w->to->zhi &&
      w->to->zlo <= w->from->zhi)
    return false;
  // Without vias the smaller of the two spans decides. With a limit of 10, spans of 100 and 5 stay
  // and spans of 100 and 20 are refused; a negative limit turns the test off.
  if (pass_order.via_limit == 0 && pass_order.span_limit >= 0 &&
      std::min(span_x(w), span_y(w)) > pass_order.span_limit)
    return false;
  if (!is_ic_mode() && !wire_inside_signal_bounds(w)) return false;
  if (!wire_in_one_fence_area(w)) return false;
  if (get_ctrl_value("follow_troute") > 0 && w->shape) return false;
  const int penalty = wire_penalty(w, false, false);
  // A finished wire comes back when it has trouble.
  if (marked(w, kFinished) && penalty == 0) return false;
  // Stand-in until the pair router tells a complete pair: a paired
  // connection is never complete yet.
  // Stand-in until guides carry the reroute request: no guide adds one.
  if (penalty > 0) return true;
  // These marks hold back wires without a penalty; one with trouble has already been accepted
  // above. A wire without a shape has a penalty of at least 1, so it does not get this far.
  if (marked(w, kOff) || marked(w, kBlocked)) return false;
  if (router_pass_kind != 2) return true;
  // Stand-in until fanout's hug test: a connection that is not forced is
  // never taken in a pass of kind 2.
  return marked(w, kForced);
}

namespace {
// While no repair is installed, the step is skipped.
void (*virtual_pin_tree_repair)(net_typ*) = nullptr;
}  // namespace

void set_virtual_pin_tree_repair(void (*repair)(net_typ* net)) { virtual_pin_tree_repair = repair; }

int collect_penalty_nets() {
  post_check_net_pass();
  // A tee among a net's virtual pins is mended before its connections are
  // counted: the repair re-points them.
  if (virtual_pin_tree_repair)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (n->flags2 & net_flags::kVirtualPinTee) virtual_pin_tree_repair(n);
  const bool selected_only = anything_selected();
  std::vector<wire_typ*> counted;
  // Stand-in until nets carry the virtual-pin ordering flag: no net orders
  // its virtual pins, so none is linked up or fixed here.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!net_routed(n)) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      // Cleared before the tests below, so that a wire dropped this time does not keep the mark of
      // an earlier list.
      w->work_word &= ~kInList;
      if (fixed_at_both_ends(w) || !ends_have_shapes(w)) continue;
      w->routing_byte &= static_cast<uint8_t>(~wire_routing_bits::kAttempted);
      const bool chosen = !selected_only || w->isSelected() || (n->flags & net_flags::kSelected);
      if (chosen && !marked(w, kConnected)) counted.push_back(w);
    }
  }
  // By the sums of the end points: x first, then y.
  std::stable_sort(counted.begin(), counted.end(), [](const wire_typ* a, const wire_typ* b) {
    // Comparing the sums orders wires by their midpoints without a division that would round.
    const int64_t ax = static_cast<int64_t>(a->from->x) + a->to->x, bx = static_cast<int64_t>(b->from->x) + b->to->x;
    if (ax != bx) return ax < bx;
    return static_cast<int64_t>(a->from->y) + a->to->y < static_cast<int64_t>(b->from->y) + b->to->y;
  });
  set_first_netless_wire(nullptr);
  set_wire_list_tail(nullptr);
  int admitted = 0;
  for (wire_typ* w : counted) {
    if (!wire_wants_routing(w)) continue;
    // A link left from an earlier list would otherwise carry the walk on past the new tail.
    w->list_link = nullptr;
    if (wire_typ* tail = wire_list_tail()) tail->list_link = w;
    else set_first_netless_wire(w);
    set_wire_list_tail(w);
    w->work_word |= kInList;
    ++admitted;
  }
  return admitted;
}

// -- ordering ----------------------------------------------------------------------------------

namespace {

// The cells of the spatial interleave of IC designs.
struct interleave {
  int f = 3;   // cell exponent
  int b = 0;   // bit count of the grid
  bool combine = false;
  double cells = 8.0;

  void setup(int32_t grid) {
    const design_box& p = design_bounds;
    const int64_t width = static_cast<int64_t>(p.xhi) - p.xlo, height = static_cast<int64_t>(p.yhi) - p.ylo;
    // For a design of 1000 by 800 and a grid of 25, c is 1001, b is 5 as 32 is the first power of
    // two above 25, and e is 10. That gives f = 5, or 32 cells along each side.
    const int64_t c = std::max(width, height) + 1;
    const int64_t g = std::min<int64_t>(c, std::max(grid, 1));
    b = 0;
    while ((int64_t{1} << b) <= g) ++b;
    int e = 0;
    while ((int64_t{1} << e) < c) ++e;
    f = std::max(e - b, 0);
    cells = std::ldexp(1.0, f);
    combine = 30.0 * grid < static_cast<double>(width + height);
  }
  int64_t cell(const wire_typ* w) const {
    const design_box& p = design_bounds;
    // The added 1 keeps a midpoint on the far edge in the last cell instead of one beyond it.
    const double w1 = static_cast<double>(p.xhi) - p.xlo + 1.0, h1 = static_cast<double>(p.yhi) - p.ylo + 1.0;
    const double mx = (static_cast<double>(w->from->x) + w->to->x) / 2.0 - p.xlo;
    const double my = (static_cast<double>(w->from->y) + w->to->y) / 2.0 - p.ylo;
    const auto column = static_cast<int64_t>(cells * mx / w1), row = static_cast<int64_t>(cells * my / h1);
    // The column fills the high bits and the row the low f bits: with f = 5, column 3 and row 7
    // give 103.
    return (column << f) + row;
  }
  // The key interleaved with the cell of the wire (i of n).
  double apply(double key, int64_t cell_number, int mode, int i, int n) const {
    // Modes 2 and 3 have areas as keys. The root brings them to the scale of a length for the bit
    // work, and the square at the end takes them back.
    const double magnitude = mode == 2 || mode == 3 ? std::sqrt(std::fabs(key)) : std::fabs(key);
    double value = magnitude;
    const int f2 = 2 * f;
    // Below this limit a double still holds whole numbers exactly, so the cast loses no more than
    // the fraction.
    if (combine && magnitude < 9.0e15) {
      const auto k = static_cast<int64_t>(magnitude);
      const int64_t low_b = b > 0 && b < 63 ? k & ((int64_t{1} << b) - 1) : 0;
      // Length in steps of 2^b ranks first, then the cell, then the rest of the length. With b =
      // 5, f = 1 and key 100, cell 3 gives (3 + 12) * 8 + 1 = 121 and cell 0 gives 97, so
      // near-equal lengths group by place.
      const int64_t high = (b < 63 ? k >> b : 0) << f2;
      const int shift = b - f2;
      const double head = std::ldexp(static_cast<double>(cell_number + high), shift);
      const int64_t low_2f = f2 < 63 ? low_b & ((int64_t{1} << f2) - 1) : low_b;
      value = head + static_cast<double>(f2 < 63 ? low_b >> f2 : 0) + std::ldexp(static_cast<double>(low_2f), -f2);
    }
    // Less than the smallest step of the combined value, so it merely separates ties by list
    // position.
    value += static_cast<double>(i) / ((static_cast<double>(n) + 1.0) * std::ldexp(1.0, f2));
    if (mode == 2 || mode == 3) value *= value;
    return key < 0 ? -value : value;
  }
};

// The share of the other connections' boxes over this one's box.
double overlap_share(const wire_typ* w, const std::vector<wire_typ*>& list) {
  auto box_of = [](const wire_typ* c, int64_t* xlo, int64_t* ylo, int64_t* xhi, int64_t* yhi) {
    *xlo = std::min(c->from->x, c->to->x), *xhi = std::max(c->from->x, c->to->x);
    *ylo = std::min(c->from->y, c->to->y), *yhi = std::max(c->from->y, c->to->y);
  };
  int64_t xlo, ylo, xhi, yhi;
  box_of(w, &xlo, &ylo, &xhi, &yhi);
  // Counting both borders gives a straight connection an area above zero, so the division below
  // holds.
  const double area = static_cast<double>(xhi - xlo + 1) * static_cast<double>(yhi - ylo + 1);
  double sum = 0.0;
  for (const wire_typ* o : list) {
    if (o == w) continue;
    int64_t a, b, c, d;
    box_of(o, &a, &b, &c, &d);
    const int64_t ox = std::min(xhi, c) - std::max(xlo, a) + 1, oy = std::min(yhi, d) - std::max(ylo, b) + 1;
    if (ox > 0 && oy > 0) sum += static_cast<double>(ox) * static_cast<double>(oy);
  }
  return sum / area;
}

}  // namespace

void sort_and_delay_wires(bool by_conflicts) {
  if (collect_penalty_nets() == 0) return;
  std::vector<wire_typ*> list;
  for (wire_typ* w = first_netless_wire(); w; w = w->list_link) list.push_back(w);
  const int n = static_cast<int>(list.size());
  int mode = get_ctrl_value("sorting") > 0 ? get_ctrl_value("sorting") : pass_order.default_sort_mode;
  // A negative default, which includes the random order of mode -1, is kept in passes of kind 2
  // alone.
  if (mode < 0 && router_pass_kind != 2) mode = 4;
  const int32_t grid = routing_grid();

  // Mode 6 and 7: the nets' total connection lengths, and a number per net
  // that keeps its connections together.
  std::unordered_map<const net_typ*, double> net_length;
  std::unordered_map<const net_typ*, int> net_number;
  if (mode == 6 || mode == 7)
    for (const wire_typ* w : list) {
      net_length[w->net()] += static_cast<double>(span_x(w) + span_y(w));
      // A number once given to a net is kept. Numbers run from 0 to 99 and then repeat, and the
      // factor of 100 in the key leaves room for them: length 57 and number 3 give 5703.
      net_number.emplace(w->net(), static_cast<int>(net_number.size() % 100));
    }

  // Slot 0 is unused because shell_sort_values counts from 1.
  std::vector<double> keys(static_cast<size_t>(n) + 1);
  std::vector<void*> items(static_cast<size_t>(n) + 1);
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) {
    const wire_typ* w = list[static_cast<size_t>(i - 1)];
    const double dx = static_cast<double>(span_x(w)), dy = static_cast<double>(span_y(w));
    double k;
    // The sort rises, so a plain key puts the shortest or smallest first and a negated one the
    // longest or largest.
    switch (mode) {
      case 0: k = dx + dy; break;
      case 1: k = -(dx + dy); break;
      case 2: k = (dx + 1) * (dy + 1); break;
      case 3: k = -(dx + 1) * (dy + 1); break;
      case 6: k = net_length[w->net()] * 100.0 + net_number[w->net()]; break;
      case 7: k = -(net_length[w->net()] * 100.0 + net_number[w->net()]); break;
      case -1: k = -order_randomizer().next(); break;
      default: k = -(dx + dy); break;
    }
    keys[static_cast<size_t>(i)] = k;
    items[static_cast<size_t>(i)] = list[static_cast<size_t>(i - 1)];
    largest = std::max(largest, std::fabs(k));
  }

  if (is_ic_mode()) {
    interleave cells;
    cells.setup(grid);
    // Cell numbers run up to the square of the cells per side, so the scale that weighs trouble
    // has to grow with them.
    if (mode == -1) largest *= cells.cells * cells.cells;
    for (int i = 1; i <= n; ++i) {
      const wire_typ* w = list[static_cast<size_t>(i - 1)];
      double& k = keys[static_cast<size_t>(i)];
      if (mode == -1) k += static_cast<double>(cells.cell(w));
      else k = cells.apply(k, cells.cell(w), mode, i, n);
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      double& k = keys[static_cast<size_t>(i)];
      // Splits equal keys by list position: among positive keys the earlier wire stays in front,
      // among negative ones the later wire does.
      k += k < 0 ? -i * 0.0001 : i * 0.0001;
    }
  }

  for (int i = 1; i <= n; ++i) {
    wire_typ* w = list[static_cast<size_t>(i - 1)];
    double& k = keys[static_cast<size_t>(i)];
    if (mode == 4) {
      const int64_t dx = span_x(w), dy = span_y(w);
      const bool short_one = (2 * dx < grid && dy < 2 * static_cast<int64_t>(grid)) ||
                             (dx < 2 * static_cast<int64_t>(grid) && 2 * dy < grid);
      // Mirrors the key of a very short connection: with a largest key of 500, -30 becomes -970
      // and -10 becomes -990, so the shortest come first.
      if (short_one) k = -2.0 * largest - k;
    }
    if (mode == 5) {
      // The most overlapped connection goes first, and the key is final: trouble and conflicts are
      // not weighed in this mode.
      k = -overlap_share(w, list);
      continue;
    }
    bool fixed_hit = false;
    // Conflicts get a negative weight and move a wire back, while trouble in the other case moves
    // it forward. Each point shifts the key by the largest key: with 500, a key of -100 and weight
    // 2 give -1100.
    const double weight = by_conflicts ? -static_cast<double>(w->shape ? owner_collect_conflicts(w, &fixed_hit) : 0)
                                       : static_cast<double>(delay_wire(w, mode) + wire_penalty(w, false, true));
    k -= weight * largest;
  }

  shell_sort_values(false, n, keys.data(), items.data());
  set_first_netless_wire(nullptr);
  set_wire_list_tail(nullptr);
  for (int i = 1; i <= n; ++i) {
    auto* w = static_cast<wire_typ*>(items[static_cast<size_t>(i)]);
    w->list_link = nullptr;
    if (wire_typ* tail = wire_list_tail()) tail->list_link = w;
    else set_first_netless_wire(w);
    set_wire_list_tail(w);
  }
}

void shell_sort_values(bool descending, int count, double* keys, void** items) {
  if (count < 1) return;
  // A falling order is made by sorting the negated keys upward; the caller's array holds the
  // negated values on return.
  if (descending)
    for (int i = 1; i <= count; ++i) keys[i] = -keys[i];
  // The steps run 1, 4, 13, 40 and so on; for 100 entries the start is 40, and dividing by 3 leads
  // back through the same steps to 1.
  int h = 1;
  while (3 * h + 1 <= count) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (int i = h + 1; i <= count; ++i) {
      const double key = keys[i];
      void* item = items ? items[i] : nullptr;
      int j = i;
      // Entries with equal keys can change places across the wider steps, so a caller that needs
      // their order has to make the keys differ.
      while (j > h && keys[j - h] > key) {
        keys[j] = keys[j - h];
        if (items) items[j] = items[j - h];
        j -= h;
      }
      keys[j] = key;
      if (items) items[j] = item;
    }
  }
}
