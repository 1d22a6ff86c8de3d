/*
 * Escapes the outer pins of large single-layer components to vias on a line inside the component,
 * and counts bus-like runs of pins. escape_rows_pass prepares the zones and the via usage, filters
 * the components and calls escape_row for two opposite sides, chosen by the direction of the pins'
 * layer. escape_row collects the pins on the outermost line, classes their open connections by
 * where the far ends lie, runs reduce_row_crossings on the classes and then tries one escape per
 * pin. The counts of escaped and refused pins gather in one result shared by all calls.
 */
#include "route/fanout/row_escape.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/fanout/fanout_pass.h"
#include "runtime/links.h"
#include "route/fanout/via_table.h"
#include "database/rules.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The runs of at least three equal values followed by a different one.
int runs_of_three(std::vector<int32_t> values) {
  // The values are a copy, so sorting leaves the caller's list alone. As an example, 5 5 5 9 gives
  // one run, while 5 5 9 9 9 gives none because the 9s end the list.
  std::sort(values.begin(), values.end());
  int runs = 0;
  size_t start = 0;
  for (size_t i = 1; i <= values.size(); ++i) {
    if (i < values.size() && values[i] == values[start]) continue;
    if (i - start >= 3 && i < values.size()) ++runs;
    start = i;
  }
  return runs;
}

// The four sides of a component: north and south rows, east and west columns.
enum side_code { kNorth = 1, kSouth = 2, kEast = 3, kWest = 4 };

struct row_pin {
  term_typ* pin;
  int32_t along;
};

}  // namespace

// Two connections of the same pin do not cross, as the index comparisons are strict, and a middle
// connection crosses nothing.
int row_crossings(const std::vector<row_connection>& c, size_t i) {
  int n = 0;
  for (size_t j = 0; j < c.size(); ++j) {
    if (j == i) continue;
    // A connection going below crosses those of earlier pins going above;
    // one going above crosses those of later pins going below.
    if (c[i].escape_class == row_class::kBelow && c[j].escape_class == row_class::kAbove &&
        c[j].pin_index < c[i].pin_index)
      ++n;
    if (c[i].escape_class == row_class::kAbove && c[j].escape_class == row_class::kBelow &&
        c[j].pin_index > c[i].pin_index)
      ++n;
  }
  return n;
}

// Ends because each round turns a connection with crossings into a middle one, which has none.
// Ties go to the earliest entry. With pin 0 going above and pins 1 and 2 going below, the counts
// are 2, 1 and 1, so pin 0 is demoted and the result is 1.
int reduce_row_crossings(std::vector<row_connection>& c) {
  int demoted = 0;
  for (;;) {
    size_t worst = 0;
    int most = 0;
    for (size_t i = 0; i < c.size(); ++i) {
      const int n = row_crossings(c, i);
      if (n > most) most = n, worst = i;
    }
    if (most == 0) return demoted;
    if (log_level > 3) out_printf("## Worst=%d \n", most);
    c[worst].escape_class = row_class::kMiddle;
    ++demoted;
  }
}

bus_counts bus_statistics() {
  bus_counts b;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->isPower()) continue;
    std::vector<int32_t> xs, ys;
    for (term_typ* t = n->first_term; t; t = t->pterm) xs.push_back(t->x), ys.push_back(t->y);
    if (xs.size() <= 2) continue;
    // Pins sharing a y value lie on a horizontal line, so ys feeds the horizontal count and xs the
    // vertical one.
    b.horizontal += runs_of_three(ys);
    b.vertical += runs_of_three(xs);
  }
  out_printf("## bus horizontal=%d vertical=%d\n", b.horizontal, b.vertical);
  return b;
}

namespace {

// The open connections of the pin, each turned to start at the pin.
std::vector<wire_typ*> open_connections(term_typ* pin) {
  std::vector<wire_typ*> out;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || w->shape || w->fixed()) continue;
    if (w->from != pin && w->to != pin) continue;
    // The wire itself is changed, which lets escape_row read w->to as the far end.
    if (w->to == pin && w->from != pin) w->invert();
    out.push_back(w);
  }
  return out;
}

void escape_row(place_typ* c, int side, int layer, row_escape_result* result) {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zl = 0, zh = 0;
  if (!component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zl, &zh)) return;
  // The extreme coordinate across the row and the pins on it.
  const bool row = side == kNorth || side == kSouth;
  int32_t edge = 0;
  bool first = true;
  // All pins take part in finding the edge, power pins included; the next loop then drops power
  // pins and pins without a net.
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    const int32_t across = row ? p->y : p->x;
    const bool better = side == kNorth || side == kEast ? across > edge : across < edge;
    if (first || better) edge = across, first = false;
  }
  std::vector<row_pin> pins;
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    if ((row ? p->y : p->x) != edge || !p->net() || p->net()->isPower()) continue;
    // The links must be rebuilt before plinks is read here and in open_connections.
    p->net()->rebuildTermLinks();
    if (!p->plinks) continue;
    pins.push_back({p, row ? p->x : p->y});
  }
  if (pins.empty()) return;
  // Sorting makes the index in pins follow the position along the row, which row_crossings relies
  // on when it compares pin_index.
  std::sort(pins.begin(), pins.end(), [](const row_pin& a, const row_pin& b) { return a.along < b.along; });
  const int32_t lo = pins.front().along, hi = pins.back().along;
  std::vector<row_connection> classes;
  std::vector<wire_typ*> wires;
  for (size_t k = 0; k < pins.size(); ++k)
    for (wire_typ* w : open_connections(pins[k].pin)) {
      const term_typ* other = w->to;
      int cls = row_class::kMiddle;
      // Connections within the component stay middle. For a row from 100 to 900, a far end at 50
      // is below, one at 950 above and one at 500 middle.
      if (other && other->component() != c) {
        const int32_t a = row ? other->x : other->y;
        cls = a < lo ? row_class::kBelow : a > hi ? row_class::kAbove : row_class::kMiddle;
      }
      // classes and wires grow together, so the same index means the same connection in both;
      // neither may be reordered alone.
      classes.push_back({static_cast<int>(k), cls});
      wires.push_back(w);
    }
  if (log_level > 3) {
    static const char* const kSide[] = {"", "## North ", "## South ", "## East  ", "## West  "};
    int below = 0, above = 0, middle = 0;
    for (const row_connection& r : classes)
      below += r.escape_class == row_class::kBelow, above += r.escape_class == row_class::kAbove,
          middle += r.escape_class == row_class::kMiddle;
    out_printf("%swires = %d pins=%d below=%d above=%d middle=%d\n", kSide[side], static_cast<int>(classes.size()),
               static_cast<int>(pins.size()), below, above, middle);
  }
  reduce_row_crossings(classes);
  // Every connection is escaped straight into the component from here:
  // the via line lies beside the row, a via and a clearance away.
  term_typ* via = select_via_for_layers(1, design_layer_count);
  if (!via || !via->p_pads) return;
  int32_t g = 0;
  via_size_and_layers(via, &g, nullptr, nullptr, nullptr);
  const layer_typ* l = layer_record(layer);
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  // The layer's own rule comes before the design rule, and a negative clearance counts as 0.
  const int32_t clear = r ? std::max(scaled(r->clearance[RULE_VIA][RULE_SMD]), 0) : 0;
  int32_t bxlo = INT32_MAX, bylo = INT32_MAX, bxhi = INT32_MIN, byhi = INT32_MIN;
  for (const row_pin& p : pins)
    for (const shape_typ* s = p.pin->shape; s; s = s->next)
      bxlo = std::min(bxlo, s->xlo), bylo = std::min(bylo, s->ylo), bxhi = std::max(bxhi, s->xhi),
      byhi = std::max(byhi, s->yhi);
  // Distance from the pad edge to the via's centre. With a via size of 600 and a clearance of 200
  // it is 500, so for north pads whose lower edge is at 1000 the line is y = 500 and the via's
  // edge stays 200 away.
  const int32_t u = clear + g / 2;
  int32_t line = 0;
  switch (side) {
    case kNorth: line = bylo - u; break;
    case kSouth: line = byhi + u; break;
    case kEast: line = bxlo - u; break;
    default: line = bxhi + u; break;
  }
  term_typ* done = nullptr;
  for (size_t i = 0; i < wires.size(); ++i) {
    term_typ* pin = pins[static_cast<size_t>(classes[i].pin_index)].pin;
    // A pin's connections are adjacent in wires, so remembering the last pin is enough to try each
    // pin once, even after a refusal. Pins already fanned count as neither escaped nor refused.
    if (pin == done || pin_is_fanned(pin)) continue;
    done = pin;
    const int32_t x = row ? pin->x : line, y = row ? line : pin->y;
    if (escape_pin_to(pin, wires[i], via, 1, design_layer_count, x, y)) ++result->escaped;
    else ++result->refused;
  }
}

}  // namespace

row_escape_result escape_rows_pass() {
  row_escape_result result;
  bus_statistics();
  zone_whole_design(false);
  set_via_usage(via_usage_kind::kRouting, nullptr);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    int count = 0, layer = 0;
    bool one_layer = true;
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      ++count;
      // layer is still 0 at the first pin, so that pin only has to lie on a single layer; later
      // pins must match the one before.
      if (p->zlo != p->zhi || (layer && p->zlo != layer)) one_layer = false;
      layer = p->zlo;
      xlo = std::min(xlo, p->x), ylo = std::min(ylo, p->y), xhi = std::max(xhi, p->x), yhi = std::max(yhi, p->y);
    }
    // A component whose pins all share one x or one y has no opposite rows with an inside between
    // them, so it is skipped.
    if (count < 20 || !one_layer || xhi == xlo || yhi == ylo) continue;
    if (log_level > 2) out_printf("## component %s pins=%d \n", c->pname ? c->pname : "", count);
    const layer_typ* l = layer_record(layer);
    const int direction = l ? l->direction : 0;
    if (direction == LAYER_HORIZONTAL) {
      escape_row(c, kNorth, layer, &result);
      escape_row(c, kSouth, layer, &result);
      ++result.components;
    } else if (direction == LAYER_VERTICAL) {
      escape_row(c, kEast, layer, &result);
      escape_row(c, kWest, layer, &result);
      ++result.components;
    }
  }
  return result;
}
