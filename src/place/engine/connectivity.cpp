/*
 * Flattens the design's linked lists of images, components, nets, guides and wires into the
 * index-based vectors of plc_conn, then scores components and nets from those vectors. Setup runs
 * in dependency order: components look up image indexes, pins look up component indexes, and
 * from-tos and wires look up pin indexes. The scores read only the model, so it must be filled
 * before they are called. Some of them keep marks and counters inside the shared records, so a
 * reset in one call discards what an earlier call left there.
 */
#include "place/engine/connectivity.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "database/component.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/power.h"
#include "database/routing/conn_limits.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/control/length_limits.h"
#include "runtime/links.h"

plc_conn_model plc_conn;

// Both limits are inclusive and depend on the component's class. With the default limits of 35 and
// 50, a 40-pin net fails for a component with discrete 0 but passes for one with discrete 1.
bool plc_conn_model::net_passes(const plc_comp_rec& c, int net) const {
  const plc_net_rec& n = nets[static_cast<size_t>(net)];
  if (n.power) return false;
  if (c.discrete == 0 && n.pin_count > set.net_size_limit_small) return false;
  if (c.discrete == 1 && n.pin_count > set.net_size_limit_large) return false;
  return true;
}

// Returns an index into the model's pins, not a count; the search follows the net's terminal
// order, so a component with several pins on the net yields the earliest.
int plc_conn_model::first_pin_on(int comp, int net) const {
  for (int p : nets[static_cast<size_t>(net)].pins)
    if (pins[static_cast<size_t>(p)].comp == comp) return p;
  return -1;
}

// The comparisons are strict: fills of 60 and 10 percent count as crowded, 60 and 5 do not.
bool plc_conn_model::crowded_two_sided() const {
  const double f = set.side_fill_front, b = set.side_fill_back;
  return set.side_count == 2 && ((f > 50 && b > 5) || (f > 5 && b > 50));
}

namespace {

int escape_of(const term_typ* t) { return static_cast<int>((t->kind_word >> 20) & 7u); }

int row_kind_of(int32_t w, int32_t h) {
  if (w > h) return 1;
  if (h > w) return 2;
  return 0;
}

}  // namespace

// Rebuilds everything except the settings, which are saved across clear() and put back. Component,
// net, pin and image indexes held from an earlier build are meaningless afterwards. A cell size
// below 1 becomes 1, which also keeps the divisions below valid.
void plc_connectivity_setup(int32_t cell_size) {
  if (cell_size < 1) cell_size = 1;
  plc_conn_settings keep = plc_conn.set;
  plc_conn.clear();
  plc_conn.set = keep;
  plc_conn_model& m = plc_conn;
  m.set.has_power_planes = plane_layer_count > 0 || split_power_plane_count() > 0;

  std::unordered_map<const image_typ*, int> image_index;
  for (image_typ* im = image_typ::firstImage(); im; im = im->next) {
    plc_image_rec r;
    r.name = im->name ? im->name : "";
    // The footprint is the box around the pin origins, so pad sizes do not count, and an image
    // with no pins or a single pin measures 0 by 0.
    int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    bool first = true;
    for (term_typ* p = im->pins; p; p = p->next_in_list) {
      ++r.pin_count;
      if (first || p->x < xlo) xlo = p->x;
      if (first || p->y < ylo) ylo = p->y;
      if (first || p->x > xhi) xhi = p->x;
      if (first || p->y > yhi) yhi = p->y;
      first = false;
    }
    r.width = xhi - xlo;
    r.height = yhi - ylo;
    // The extra cell makes even a zero-width image occupy one: with cells of 10, a width of 25
    // gives 3 and a width of 0 gives 1.
    r.cell_w = std::max(1.0, std::floor(static_cast<double>(r.width) / cell_size) + 1);
    r.cell_h = std::max(1.0, std::floor(static_cast<double>(r.height) / cell_size) + 1);
    r.row_kind = row_kind_of(r.width, r.height);
    image_index[im] = static_cast<int>(m.images.size());
    m.images.push_back(r);
  }

  std::unordered_map<const place_typ*, int> comp_index;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    plc_comp_rec r;
    r.place = c;
    r.name = c->pname ? c->pname : "";
    auto it = image_index.find(c->pimage);
    r.image = it == image_index.end() ? -1 : it->second;
    for (int s = 0; s < 2; ++s) {
      auto is = image_index.find(c->images[s]);
      // A side without a known image of its own falls back to the component's current image.
      r.side_image[s] = is == image_index.end() ? r.image : is->second;
    }
    if (r.image >= 0) ++m.images[static_cast<size_t>(r.image)].instances;
    r.placed = (c->state_word & (place_state::kPlaced | place_state::kLoaded)) != 0;
    r.fixed = c->fixed();
    r.selected = c->isSelected();
    r.side = c->side;
    r.rotation = c->rotation;
    // Integer division drops the remainder, so x = 25 with cells of 10 gives column 2.
    // plc_connectivity_set_cells can later replace these values with cells of the engine's grid.
    r.grid_col = c->x / cell_size;
    r.grid_row = c->y / cell_size;
    comp_index[c] = static_cast<int>(m.comps.size());
    m.comps.push_back(std::move(r));
  }

  std::unordered_map<const term_typ*, int> pin_index;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const int ni = static_cast<int>(m.nets.size());
    plc_net_rec r;
    r.net = n;
    r.name = n->name ? n->name : "";
    // This is the net's own count and can differ from pins.size(), because the loop below keeps
    // only PIN and SMD terminals.
    r.pin_count = n->pin_count;
    r.power = n->isPower();
    r.paired = dp_net_paired(n);
    // The minimum is the limit the targets weigh: a net that must run long
    // does not pull its components together.
    int32_t most = INT32_MAX, least = INT32_MIN;
    if (!r.power && get_net_length_limits(n, &most, &least) && least > 0) r.length_limit = least;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isPinOrSmd()) continue;
      plc_pin_rec p;
      auto ci = comp_index.find(t->component());
      // A pin without a known component stays in the net's list with comp -1, so loops over a
      // net's pins have to test for that before indexing comps.
      p.comp = ci == comp_index.end() ? -1 : ci->second;
      p.net = ni;
      p.x = t->x;
      p.y = t->y;
      p.col = t->x / cell_size;
      p.row = t->y / cell_size;
      p.escape = escape_of(t);
      p.pin_type = t->pin_type;
      p.term = t;
      const int pi = static_cast<int>(m.pins.size());
      pin_index[t] = pi;
      r.pins.push_back(pi);
      if (p.comp >= 0) {
        plc_comp_rec& c = m.comps[static_cast<size_t>(p.comp)];
        c.pins.push_back(pi);
        // One PIN terminal marks the image, and with it every component that uses that image.
        if (t->node() == PIN && c.image >= 0) m.images[static_cast<size_t>(c.image)].through_hole = true;
      }
      m.pins.push_back(std::move(p));
    }
    m.nets.push_back(std::move(r));
    // The record was moved into the vector just above, so its pins are read back from there. A net
    // with several pins on one component still enters that component's list once, because
    // plc_add_auto_net refuses repeats.
    for (int pi : m.nets.back().pins)
      if (m.pins[static_cast<size_t>(pi)].comp >= 0) plc_add_auto_net(m.pins[static_cast<size_t>(pi)].comp, ni);
  }

  // From-to connections with their length limits, and wire links between pins.
  for (plc_net_rec& r : m.nets) {
    for (guide_typ* g = r.net->first_guides; g; g = g->next) {
      if (!(g->flags & guide_flags::kFromTo)) continue;
      plc_fromto_rec f;
      auto a = pin_index.find(g->from), b = pin_index.find(g->to);
      f.from_pin = a == pin_index.end() ? -1 : a->second;
      f.to_pin = b == pin_index.end() ? -1 : b->second;
      int32_t mx = INT32_MAX, mn = INT32_MIN;
      bool fromto = false;
      // The call has to come first in the condition, since it fills both limits and the fromto
      // flag tested after it.
      f.length_rule = get_conn_length_limits(g, &mx, &mn, &fromto) && fromto;
      f.max_length = mx;
      f.min_length = mn;
      // The two flags together make plc_length_rule_bonus score this net by its from-tos instead
      // of by its pin order.
      if (f.length_rule) r.flags |= plc_net_flag::kOrdered | plc_net_flag::kFromToOrder;
      r.fromtos.push_back(f);
    }
    for (int pi : r.pins) {
      plc_pin_rec& p = m.pins[static_cast<size_t>(pi)];
      for (link_typ* l = p.term->plinks; l; l = l->next) {
        const wire_typ* w = static_cast<const wire_typ*>(l->item);
        if (!w || (w->kind & 3u) == 3u) continue;
        // Takes whichever end of the wire is not this pin; an end that is not a counted pin is
        // dropped by the lookup.
        const term_typ* other = w->from == p.term ? w->to : w->from;
        auto o = pin_index.find(other);
        if (o != pin_index.end()) p.wired_to.push_back(o->second);
      }
    }
  }
  // Must follow the from-to loop, which is where the nets receive kOrdered.
  for (plc_comp_rec& c : m.comps)
    for (int n : c.nets)
      if (m.nets[static_cast<size_t>(n)].flags & plc_net_flag::kOrdered) c.has_ordered_nets = true;

  // Stand-in until the discrete set-up classifies the components: a
  // component whose image has two or three pins is placed as a discrete.
  for (plc_comp_rec& c : m.comps) {
    if (c.image < 0) continue;
    const plc_image_rec& im = m.images[static_cast<size_t>(c.image)];
    c.discrete = (im.pin_count == 2 || im.pin_count == 3) ? 1 : 0;
    c.connection_count = static_cast<int>(c.pins.size());
  }
  for (plc_image_rec& im : m.images) im.small = im.pin_count == 2 || im.pin_count == 3;
  plc_number_components_and_nets();
}

// Linear search over the components, so look the index up once and keep it rather than calling
// this inside a loop.
int plc_comp_index(const place_typ* component) {
  if (!component) return -1;
  for (size_t i = 0; i < plc_conn.comps.size(); ++i)
    if (plc_conn.comps[i].place == component) return static_cast<int>(i);
  return -1;
}

// Works from the database positions, not from the cells already stored, so it can be repeated when
// the grid changes. Pins use their copied coordinates, while components read theirs through the
// design pointer and are skipped when it is null.
void plc_connectivity_set_cells(plc_cell_of_point cell_of, void* data) {
  for (plc_pin_rec& p : plc_conn.pins) cell_of(p.x, p.y, &p.row, &p.col, data);
  for (plc_comp_rec& c : plc_conn.comps)
    if (c.place) cell_of(c.place->x, c.place->y, &c.grid_row, &c.grid_col, data);
}

// Keeps net_count equal to the length of the list. Only the component side is updated; the net's
// own pin list is left alone.
void plc_add_auto_net(int comp, int net) {
  plc_comp_rec& c = plc_conn.comps[static_cast<size_t>(comp)];
  if (std::find(c.nets.begin(), c.nets.end(), net) != c.nets.end()) return;
  c.nets.push_back(net);
  ++c.net_count;
}

// Serials are the index plus one, which leaves 0 to mean not numbered.
void plc_number_components_and_nets() {
  int i = 0;
  for (plc_comp_rec& c : plc_conn.comps) c.serial = ++i;
  plc_conn.set.component_serial_count = i;
  i = 0;
  for (plc_net_rec& n : plc_conn.nets) n.serial = ++i;
  plc_conn.set.net_serial_count = i;
}

// -- connectivity scores ----------------------------------------------------

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
plc_net_rec& net_at(int n) { return plc_conn.nets[static_cast<size_t>(n)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

bool limit_unset(int32_t v) { return v == INT32_MIN || v == INT32_MAX; }

}  // namespace

// Variant 1 gives the plain weight. Otherwise the full weight applies only once some component on
// the net is placed; until then it is spread over the pins. A net of weight 6 with 4 pins scores
// 1.5 before and 6 after.
double plc_net_weight(int net, int variant) {
  const plc_net_rec& n = net_at(net);
  const double w = n.weight;
  if (variant == 1) return w;
  for (int p : n.pins) {
    const int c = pin_at(p).comp;
    if (c >= 0 && comp_at(c).placed) return w;
  }
  return w / (n.pin_count > 0 ? n.pin_count : 1);
}

// Each shared net adds its weight plus 1/(pins - 1), so small nets bind hardest; then comes twice
// the share of a's scanned nets that reach b. With zero weights, 4 scanned nets and shared nets of
// 2 and 5 pins, the strength is 1 + 0.25 + 2*2/4 = 2.25. With repeat set, nets marked big by
// earlier calls are passed over and leave the scanned count too; without it, all big marks are
// cleared first.
plc_pair_result plc_pair_connectivity(int a, int b, bool repeat) {
  plc_conn_settings& s = plc_conn.set;
  plc_comp_rec& B = comp_at(b);
  B.visit_stamp = 0;
  const int big_limit = s.ic_mode ? 4 : 6;
  const double q = B.net_count / 6.0;
  if (!repeat)
    for (plc_net_rec& n : plc_conn.nets) n.big_mark = 0;
  s.visit_counter = 0;
  double strength = 0.0;
  int shared = 0, scanned = 0, big = 0;
  for (int ni : comp_at(a).nets) {
    plc_net_rec& n = net_at(ni);
    if (n.power || n.pin_count > s.net_size_limit_large) continue;
    if (repeat && n.big_mark) continue;
    ++s.visit_counter;
    ++scanned;
    for (int p : n.pins) {
      // The counter rises once per scanned net, so after b's first pin its stamp equals the
      // counter and its further pins on the same net are ignored.
      if (pin_at(p).comp != b || B.visit_stamp >= s.visit_counter) continue;
      B.visit_stamp = s.visit_counter;
      const int g = n.pin_count;
      if (g > big_limit) {
        n.big_mark = 1;
        ++big;
      }
      if (g > 1) strength += 1.0 / (g - 1);
      strength += n.weight;
      ++shared;
    }
  }
  plc_pair_result r;
  r.shared = shared;
  r.big = big;
  if (scanned > 0) strength += 2.0 * shared / scanned;
  if (big > 6) strength += big / q;
  r.strength = strength;
  r.big_ratio = big / q + 0.5;
  return r;
}

// Counts k nets that pass the size filter, i of them with a nonzero weight, and m of those that
// also touch a placed component. If all three agree the result is 5 times the touched weight,
// otherwise 2*m/k times it. Four nets of weight 3 give 60 when all are touched, but 2/4*2*6 = 6
// when two are. Variant 1 just sums the weights, because m and sum stay zero.
double plc_fixed_neighbour_weight(int comp, int variant) {
  const plc_conn_settings& s = plc_conn.set;
  const plc_comp_rec& c = comp_at(comp);
  double result = 0.0, sum = 0.0;
  int k = 0, i = 0, m = 0;
  for (int ni : c.nets) {
    const plc_net_rec& q = net_at(ni);
    if (q.power) continue;
    const bool small = q.pin_count <= s.net_size_limit_small || c.discrete != 0;
    const bool big = q.pin_count > s.net_size_limit_large;
    if (!small || (big && c.discrete == 1)) continue;
    const double w = q.weight;
    ++k;
    if (w != 0) ++i;
    if (variant == 1) {
      result += w;
      continue;
    }
    for (int p : q.pins) {
      const int e = pin_at(p).comp;
      if (e >= 0 && comp_at(e).placed) {
        sum += w;
        if (w != 0) ++m;
        break;
      }
    }
  }
  if (m == i && i == k && i > 0) result += 5 * sum;
  if ((m < i || m < k) && i > 0) result += static_cast<double>(m) / k * 2 * sum;
  return result;
}

// A from-to counts only if it has a maximum length and both ends belong to components, one of them
// this one. It earns 50 when either end is placed, else 25.
double plc_length_rule_pair_bonus(int net, int comp) {
  double bonus = 0.0;
  for (const plc_fromto_rec& f : net_at(net).fromtos) {
    if (!f.length_rule || f.from_pin < 0 || f.to_pin < 0) continue;
    const int a = pin_at(f.from_pin).comp, b = pin_at(f.to_pin).comp;
    if (a < 0 || b < 0 || (a != comp && b != comp)) continue;
    if (limit_unset(f.max_length)) continue;
    bonus += (comp_at(a).placed || comp_at(b).placed) ? 50 : 25;
  }
  return bonus;
}

double plc_net_end_bonus(int net, int comp) {
  const std::vector<int>& pins = net_at(net).pins;
  int before = -1, after = -1;
  for (size_t i = 0; i < pins.size(); ++i) {
    const int e = pin_at(pins[i]).comp;
    if (e < 0) continue;
    if (e != comp) {
      // Overwritten at each step, so only the nearest earlier component matters: for placed A,
      // unplaced B, then this component, A earns nothing.
      before = comp_at(e).placed ? e : -1;
      continue;
    }
    for (size_t j = i + 1; j < pins.size(); ++j) {
      const int f = pin_at(pins[j]).comp;
      if (f < 0) continue;
      if (comp_at(f).placed) after = f;
      // Stops at the first following pin that has a component, placed or not.
      break;
    }
    break;
  }
  return (before >= 0 ? 5.0 : 0.0) + (after >= 0 ? 5.0 : 0.0);
}

double plc_length_rule_bonus(int comp) {
  double total = 0.0;
  for (int ni : comp_at(comp).nets) {
    const plc_net_rec& n = net_at(ni);
    if (n.power || !(n.flags & plc_net_flag::kOrdered)) continue;
    total += (n.flags & plc_net_flag::kFromToOrder) ? plc_length_rule_pair_bonus(ni, comp) : plc_net_end_bonus(ni, comp);
  }
  return total;
}

// Recounts from scratch and returns the number of placed components. Net lists hold no repeats, so
// a component with two pins on a net adds one. It also clears every component's visit stamp.
int plc_count_placed_per_net() {
  int placed = 0;
  for (plc_net_rec& n : plc_conn.nets) n.placed_count = 0;
  for (plc_comp_rec& c : plc_conn.comps) {
    c.visit_stamp = 0;
    if (!c.placed) continue;
    ++placed;
    for (int ni : c.nets)
      if (!net_at(ni).power) ++net_at(ni).placed_count;
  }
  return placed;
}

// Incremental form of the count above: call it once for each component as it is placed, since a
// second call would count it again and the placed flag is not consulted. A negative component with
// reset set just clears the counts.
void plc_count_placed_on_nets(bool reset, int comp) {
  if (reset)
    for (plc_net_rec& n : plc_conn.nets)
      if (!n.power) n.placed_count = 0;
  if (comp < 0) return;
  for (int ni : comp_at(comp).nets)
    if (!net_at(ni).power) ++net_at(ni).placed_count;
}
