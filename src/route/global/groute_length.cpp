/*
 * Measures the routes of the global router's net graph and reports their lengths and electrical
 * loads. Segments are counted in cells, then turned into user units by the tile size, and for
 * loads also into capacitance and resistance through the layers' properties. The results are
 * copied into three lists held here, so the printing functions work from them without the net
 * graph; the lists must be filled first, and a changed placement makes the length and load reports
 * refuse them. Loads of nets that are wired whole are taken from the wiring instead.
 */
#include "route/global/groute_length.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "database/capacitance.h"
#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/global/groute_model.h"
#include "route/global/groute_output.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "rules/constraint_methods.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

// The first entry holds the totals of all nets and the rest are the nets by name, so readers of
// single nets start at index 1.
std::vector<estimated_length_typ> kept_lengths;
std::vector<estimated_load_typ> net_loads;
std::vector<connection_estimate> connection_loads;

const char* length_layer_name(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// The length a segment runs along its axis, in cells, and whether it runs
// vertically; vias run no length.
int32_t segment_cells(const gwire_shape_typ* s, bool* vertical, int* layer) {
  int c0, r0, z0, c1, r1, z1;
  gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
  gtile_cell_position(s->end_cell, &c1, &r1, &z1);
  *layer = z1;
  // The sign follows the direction, so a segment that runs the way it is marked gives a positive
  // count: kN from row 3 to row 8 gives 5, and kS from row 8 to row 3 gives 5 too.
  switch (s->dir_word & 7u) {
    case gdir::kN: *vertical = true; return r1 - r0;
    case gdir::kS: *vertical = true; return r0 - r1;
    case gdir::kE: *vertical = false; return c1 - c0;
    case gdir::kW: *vertical = false; return c0 - c1;
    default: return 0;
  }
}

// The product is formed in 64 bits and clamped, because to_user_units is given a 32-bit length; a
// total beyond that range stays at the limit instead of wrapping.
double cells_in_user_units(int64_t cells) {
  return to_user_units(static_cast<int32_t>(std::clamp<int64_t>(cells * groute.tile_size, INT32_MIN, INT32_MAX)));
}

// A layer coefficient of the loads; a layer without the property counts 0.
double layer_coefficient(int z, const char* name) {
  layer_typ* l = layer_record(z);
  if (!l) return 0;
  int object_kind = PROP_LAYER, kind = 0;
  property_value_text value;
  // A non-zero return means the property was not found. Of the values found, only the integer and
  // real kinds are used and others count 0.
  if (find_object_property(l, &object_kind, name, &value, &kind, false) != 0) return 0;
  if (kind == 1) return value.int_value;
  if (kind == 2) return value.real_value;
  return 0;
}

bool length_net_selected(const std::string& name) {
  // The kept rows hold names and not pointers, so the net is looked up afresh; one that no longer
  // exists counts as not selected.
  const net_typ* n = find_net(name.c_str());
  return n && (n->flags & net_flags::kSelected);
}

// Every connection of the net is deleted, special, degenerate or wired.
bool net_wired_whole(const net_typ* n) {
  // One live, ordinary connection without shapes is enough to say no. A net with no connections at
  // all answers yes.
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || w->shieldKind() != NoShield || wire_is_degenerate(w) || w->shape) continue;
    return false;
  }
  return true;
}

void load_lines(FILE* f, double capacitance, double resistance, const char* name) {
  // The factor turns farads into picofarads: 2.5e-13 is written as 2.500000e-01. A value of zero
  // or less writes no line.
  if (capacitance > 0) out_fprintf(f, "set_load %e find(net, \"%s\")\n", capacitance * 1e12, name);
  if (resistance > 0) out_fprintf(f, "set_resistance %f find(net, \"%s\")\n", resistance, name);
}

// Sets the layer sizes in glayer.info that add_segment_load reads, so it has to run before the
// segments of each net are added. The first gwire with a connection speaks for the whole net; if
// there is none, the rules in force stay.
void rules_of_first_connection(const gnet_typ* G) {
  for (const gwire_typ* w = G->gwires; w; w = w->next)
    if (w->conn) {
      set_rules_for_wire(w->conn);
      break;
    }
  groute_init_layer_sizes(false, true, false, 0, nullptr);
}

const char* kLengthHeader = "Net\t\t\tLayer\tEstimated Length\tHorizontal\t Vertical\n";

void length_line(FILE* f, const char* net, int z, double h, double v) {
  // A null net name gives a continuation line, indented under the net named above it.
  if (net) out_fprintf(f, "%-23s %s\t   %9.3f\t\t%9.3f\t%9.3f\n", net, length_layer_name(z), h + v, h, v);
  else out_fprintf(f, "\t\t\t%s\t   %9.3f\t\t%9.3f\t%9.3f\n", length_layer_name(z), h + v, h, v);
}

void summary_lines(FILE* f, const estimated_length_typ& total) {
  out_fprintf(f, "\nSummary\n");
  out_fprintf(f, "Layer\tEstimated Length\tHorizontal\tVertical\n");
  // Layers count from 1; slot 0 of the vectors is only padding.
  for (size_t z = 1; z < total.horizontal.size(); ++z) {
    const double h = total.horizontal[z], v = total.vertical[z];
    out_fprintf(f, "%s\t   %9.3f\t\t%9.3f\t%9.3f\n", length_layer_name(static_cast<int>(z)), h + v, h, v);
  }
}

}  // namespace

const std::vector<estimated_length_typ>& estimated_lengths() { return kept_lengths; }
const std::vector<estimated_load_typ>& estimated_net_loads() { return net_loads; }
const std::vector<connection_estimate>& estimated_connection_loads() { return connection_loads; }

void forget_groute_estimates() {
  kept_lengths.clear();
  net_loads.clear();
  connection_loads.clear();
}

// Fills the kept lengths whether or not the file could be opened, since print_groute_length
// depends on them.
void write_groute_length() {
  kept_lengths.clear();
  const int n = glayer.n;
  FILE* file = open_groute_file("groute.length");
  if (file) out_fprintf(file, "%s", kLengthHeader);
  estimated_length_typ total;
  total.horizontal.assign(n + 1, 0.0);
  total.vertical.assign(n + 1, 0.0);
  std::vector<estimated_length_typ> nets;
  for (const gnet_typ* G = groute.gnets; G; G = G->next) {
    if (!G->gwires || !G->net) continue;
    // Whole cells are summed per layer first and converted once, so the conversion is not repeated
    // for each segment.
    std::vector<int64_t> h(n + 1, 0), v(n + 1, 0);
    for (const gwire_typ* w = G->gwires; w; w = w->next)
      for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
        bool vertical = false;
        int z = 0;
        const int32_t cells = segment_cells(s, &vertical, &z);
        if (z < 1 || z > n) continue;
        (vertical ? v : h)[z] += cells;
      }
    estimated_length_typ r;
    r.net = G->net->name ? G->net->name : "";
    r.horizontal.assign(n + 1, 0.0);
    r.vertical.assign(n + 1, 0.0);
    bool first = true;
    for (int z = 1; z <= n; ++z) {
      const double H = cells_in_user_units(h[z]), V = cells_in_user_units(v[z]);
      // Layers the net does not use get no line in the file. The flag first therefore puts the
      // net's name on its first used layer, whichever that is.
      if (H == 0 && V == 0) continue;
      total.horizontal[z] += H, total.vertical[z] += V;
      r.horizontal[z] = H, r.vertical[z] = V;
      if (file) length_line(file, first ? r.net.c_str() : nullptr, z, H, V);
      first = false;
    }
    nets.push_back(std::move(r));
  }
  if (file) {
    summary_lines(file, total);
    close_groute_file(file);
  }
  // Sorting comes after the file is written, so the file follows the order of the net graph and
  // only the kept list is by name.
  std::stable_sort(nets.begin(), nets.end(),
                   [](const estimated_length_typ& a, const estimated_length_typ& b) { return a.net < b.net; });
  kept_lengths.push_back(std::move(total));
  for (estimated_length_typ& r : nets) kept_lengths.push_back(std::move(r));
}

void print_groute_length(FILE* f, bool selected_only) {
  // Lengths found before the placement changed are treated like none at all.
  if (kept_lengths.empty() || groute.placement_changed) {
    const std::string rule = " " + std::string(37, '*') + "\n";
    out_fprintf(f, "%s ** No Estimated Length Information **\n%s\n Please run groute first.\n", rule.c_str(),
                rule.c_str());
    return;
  }
  bool written = false;
  for (size_t i = 1; i < kept_lengths.size(); ++i) {
    const estimated_length_typ& r = kept_lengths[i];
    if (selected_only && !length_net_selected(r.net)) continue;
    // The heading waits for the first net that passes the filter, so an empty selection prints
    // only the request below.
    if (!written) {
      out_fprintf(f, " == Groute Estimated Length Information ==========================\n");
      out_fprintf(f, "%s", kLengthHeader);
      written = true;
    }
    // Unlike the file, this lists every layer, also those with zero length, so the name goes on
    // layer 1.
    for (size_t z = 1; z < r.horizontal.size(); ++z)
      length_line(f, z == 1 ? r.net.c_str() : nullptr, static_cast<int>(z), r.horizontal[z], r.vertical[z]);
  }
  // The totals cover all nets, so they are left out when only selected nets are asked for.
  if (selected_only) {
    if (!written) out_fprintf(f, "\n Please select net first.\n");
    return;
  }
  summary_lines(f, kept_lengths.front());
}

void add_segment_load(int z, int32_t cells, int32_t width_share, double* capacitance, double* resistance) {
  if (z < 1 || z > glayer.n || cells <= 0) return;
  // With base_wire_pitch 600, track_unit 4 and width_share 4, the share is 600; a wire_clear of
  // 200 leaves a wire 400 wide. A track_unit of 0 is taken as 1 to keep the division defined.
  const glayer_info& g = glayer.info[z];
  const double L = cells_in_user_units(cells);
  // The share is of the layer's base track pitch, in its track units.
  const int64_t width =
      static_cast<int64_t>(g.base_wire_pitch) * width_share / std::max(g.track_unit, 1) - g.wire_clear;
  // The clearance can use up the whole share; such a segment adds no load, and W, which divides
  // the resistance below, stays above zero.
  if (width <= 0) return;
  const double W = to_user_units(static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)));
  if (W <= 0) return;
  // Area capacitance grows with W * L and side wall capacitance with the two edges, 2 * L, while
  // resistance goes by the number of squares, L / W. For L = 100 and W = 2 that is an area of 200,
  // an edge length of 200 and 50 squares.
  const double s_c = unit_scale_factor(5), s_r = unit_scale_factor(3);
  const double m_c = electrical_resolution(5), m_r = electrical_resolution(3);
  *capacitance += s_c *
                  (W * L * layer_coefficient(z, "area_capacitance_coeff") +
                   2 * L * layer_coefficient(z, "side_wall_capacitance_coeff")) *
                  m_c;
  *resistance += s_r * (L * layer_coefficient(z, "sheet_resistance") / W) * m_r;
}

void estimate_net_loads() {
  net_loads.clear();
  for (const gnet_typ* G = groute.gnets; G; G = G->next) {
    if (!G->gwires || !G->net) continue;
    estimated_load_typ r;
    r.net = G->net->name ? G->net->name : "";
    rules_of_first_connection(G);
    for (const gwire_typ* w = G->gwires; w; w = w->next)
      for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
        bool vertical = false;
        int z = 0;
        const int32_t cells = segment_cells(s, &vertical, &z);
        add_segment_load(z, cells, s->width, &r.capacitance, &r.resistance);
      }
    // Each net goes in at the front, so the list ends up in the reverse order of the net graph.
    net_loads.insert(net_loads.begin(), std::move(r));
  }
}

void estimate_connection_loads() {
  connection_loads.clear();
  for (const gnet_typ* G = groute.gnets; G; G = G->next) {
    if (!G->gwires || !G->net) continue;
    rules_of_first_connection(G);
    for (const gwire_typ* w = G->gwires; w; w = w->next) {
      connection_estimate e;
      bool made = false;
      for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
        bool vertical = false;
        int z = 0;
        const int32_t cells = segment_cells(s, &vertical, &z);
        const double c = e.capacitance, r = e.resistance;
        add_segment_load(z, cells, s->width, &e.capacitance, &e.resistance);
        // A connection is kept only if some segment changed its load. One made of vias alone, or
        // on layers without coefficients, gets no estimate.
        if (e.capacitance != c || e.resistance != r) made = true;
      }
      if (!made) continue;
      e.net = G->net->name ? G->net->name : "";
      // An end is its terminal when the gterm stands for one, else the
      // centre of the first cell of its pin.
      const auto end = [&](const gpin_typ* p, int32_t* x, int32_t* y, int* layer, std::string* term, uint8_t bit) {
        const gterm_typ* t = p ? p->gterm : nullptr;
        const gpin_shape_typ* ps = p ? p->shapes : nullptr;
        const term_typ* dt = ps ? gpin_shape_term(ps) : nullptr;
        // A Steiner gterm is a branching point and not an end at a terminal, so it falls through
        // to the cell centre even when its shape leads to a terminal.
        if (dt && t && !(t->steiner_flags & gterm_steiner::kSteiner)) {
          *x = dt->x, *y = dt->y, *layer = dt->zlo;
          *term = dt->name() ? dt->name() : "";
          // The bits tell readers which ends are real terminals: 1 for from, 2 for to, 3 for both.
          e.flags |= bit;
        } else if (ps) {
          gcell_centre(ps->cell, x, y, layer);
        }
      };
      end(w->from, &e.from_x, &e.from_y, &e.from_layer, &e.from_term, 1);
      end(w->to, &e.to_x, &e.to_y, &e.to_layer, &e.to_term, 2);
      connection_loads.insert(connection_loads.begin(), std::move(e));
    }
  }
}

void write_estimated_loads(FILE* f, bool selected_only) {
  if (net_loads.empty() || groute.placement_changed) {
    const std::string rule = " " + std::string(35, '*') + "\n";
    out_fprintf(f, "%s ** No Estimated Load Information **\n%s\n Please run groute first.\n", rule.c_str(),
                rule.c_str());
    return;
  }
  for (const estimated_load_typ& r : net_loads) {
    const net_typ* n = find_net(r.net.c_str());
    // Nets wired whole are left to write_routed_loads, which makes the opposite test, so a net
    // does not get both an estimated and a routed load.
    if (!n || (selected_only && !(n->flags & net_flags::kSelected)) || net_wired_whole(n)) continue;
    load_lines(f, r.capacitance, r.resistance, r.net.c_str());
  }
}

void write_routed_loads(FILE* f, bool selected_only) {
  net_iter it;
  for (net_typ* n = it.first(false); n; n = it.next()) {
    // No check for a changed placement is needed here, as the figures come from the wiring and not
    // from the kept estimates.
    if ((selected_only && !(n->flags & net_flags::kSelected)) || !net_wired_whole(n)) continue;
    double capacitance = 0, resistance = 0;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // Deleted connections and shields without shapes add nothing, though net_wired_whole lets
      // both pass.
      if (w->state() == WIRE_DELETED || (w->shieldKind() != NoShield && !w->shape)) continue;
      // Farads and ohms, as the estimates are.
      capacitance += capacitance_of_wire_scaled(w);
      resistance += wire_resistance_path(w, w->shape) * unit_scale_factor(3);
    }
    load_lines(f, capacitance, resistance, n->name ? n->name : "");
  }
}
