#include "place/engine/zone_density.h"

#include <cstring>
#include <strings.h>

#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/wire.h"
#include "runtime/output.h"
#include "place/engine/engine_entry.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_grid.h"
#include "route/global/congestion.h"
#include "rules/layer_rules.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/token_reader.h"

namespace {

// A routing layer as it was at the last analysis: a change of its direction
// or of its routing permission changes its supply.
struct saved_layer {
  int layer;
  uint8_t direction;
  bool routing;
};

struct analysis_state {
  std::vector<saved_layer> layers;
  bool layers_saved = false;
  bool done = false;
  bool had_wires = false;
  std::vector<plc_supply_zone> zones;
};

analysis_state& state() {
  static analysis_state s;
  return s;
}

// The placement changed since the last analysis.
constexpr int kPlacementChanged = 0x8;
// The engine is not set up for the analyses.
constexpr int kNoAnalysisSetUp = 0x2;
// A layer whose supply the analysis leaves out.
constexpr uint32_t kSupplyExcluded = 1u << 14;

bool supply_excluded(const layer_typ* l) { return (l->flags & kSupplyExcluded) != 0; }

bool any_routed_wire() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (!w->isUnrouted()) return true;
  return false;
}

// The last result stands while nothing it was measured on changed.
bool may_reuse(bool wires) {
  const analysis_state& s = state();
  if (plc_engine.place_state_flags & kPlacementChanged) return false;
  if (!s.layers_saved) return false;
  for (const saved_layer& l : s.layers) {
    const layer_typ* r = layer_record(l.layer);
    if (!r || r->direction != l.direction || r->route.routing != l.routing) return false;
  }
  return wires == (s.done && s.had_wires);
}

void record_layers(bool wires) {
  analysis_state& s = state();
  for (int n = design_layer_count; n >= 1; --n) {
    const layer_typ* l = layer_record(n);
    if (!l || supply_excluded(l)) continue;
    bool known = false;
    for (saved_layer& e : s.layers)
      if (e.layer == n) {
        e.direction = l->direction, e.routing = l->route.routing;
        known = true;
      }
    if (!known) s.layers.push_back({n, l->direction, l->route.routing});
  }
  s.layers_saved = true;
  s.done = true;
  s.had_wires = wires;
}

// One supply zone over each zone of the grid, row by row; the last row and
// column reach the extent's upper edges.
void build_supply_zones(int32_t rows, int32_t cols) {
  const auto& x = plc_engine.plc_extent;
  const int32_t hz = (x.yhi - x.ylo) / rows, wz = (x.xhi - x.xlo) / cols;
  std::vector<plc_supply_zone>& zones = state().zones;
  zones.clear();
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      plc_supply_zone z;
      z.xlo = x.xlo + j * wz;
      z.xhi = j == cols - 1 ? x.xhi : z.xlo + wz;
      z.ylo = x.ylo + i * hz;
      z.yhi = i == rows - 1 ? x.yhi : z.ylo + hz;
      zones.push_back(z);
    }
}

// Stand-in until the routing supply per zone and layer is measured (the
// free space of each layer along cut lines, the board outline's edge
// zones, the via loss of surface-mount pins): every supply zone keeps no
// supply.
void measure_supply() {}

}  // namespace

std::vector<plc_supply_zone>& plc_supply_zones() { return state().zones; }

void forget_density_analysis() { state() = analysis_state{}; }

double plc_direction_density(double demand, double supply) {
  if (supply == 0.0 || demand >= 4.0 * supply) return 2.0;
  if (demand >= 3.0 * supply) return 1.4;
  if (demand >= 2.0 * supply) return 1.2;
  if (demand >= supply) return 1.0;
  return demand / supply;
}

int supply_layer_pitch(int32_t* pitch, int32_t* clearance, int layer) {
  const layer_typ* l = layer_record(layer);
  if (!l || l->direction == 0) return 1;
  const rule_typ* own = layer_own_rule(layer);
  int32_t width = own && own->width > 0 ? own->width : 0;
  if (width <= 0 && pcb_design_rule && pcb_design_rule->width > 0) width = pcb_design_rule->width;
  const int32_t gap = layer_rule_wire_clearance(layer);
  *clearance = gap;
  *pitch = width + gap;
  return 0;
}

int density_compute(int32_t zone_rows, int32_t zone_cols) {
  std::vector<plc_supply_zone>& zones = state().zones;
  if (zones.empty()) {
    out_printf("# No zone grid can be found.\n");
    return 0;
  }
  // The smallest track pitch of the layers that carry supply, and how many
  // of those tracks one via takes.
  int32_t b = 0;
  for (int n = design_layer_count; n >= 1; --n) {
    const layer_typ* l = layer_record(n);
    if (!l || supply_excluded(l) || !l->route.routing) continue;
    int32_t p = 0, c = 0;
    if (supply_layer_pitch(&p, &c, n) != 0) continue;
    if (p > 0 && (b == 0 || p < b)) b = p;
  }
  int32_t v = plc_min_via_size();
  if (v == 0) v = b = 1;
  const int32_t w = b > 0 ? v / b : 0;
  if (get_ctrl_value("wrt_density") > 0 && w != 0) {
    out_printf("## One via takes out %d wires in Hor. supply ", w);
    out_printf("and %d wires in Vert. supply\n", w);
  }
  size_t k = 0;
  auto& grid = plc_zone_grid.zones[0];
  for (int32_t i = 1; i <= zone_rows; ++i)
    for (int32_t j = 1; j <= zone_cols; ++j, ++k) {
      if (k >= zones.size()) return 1;
      if (static_cast<size_t>(i) >= grid.size() || static_cast<size_t>(j) >= grid[static_cast<size_t>(i)].size())
        return 1;
      plc_supply_zone& s = zones[k];
      plc_zone& z = grid[static_cast<size_t>(i)][static_cast<size_t>(j)];
      const double hs = s.supply_h > 0 ? s.supply_h : 0, vs = s.supply_v > 0 ? s.supply_v : 0;
      z.supply_h = hs, z.supply_v = vs;
      z.density_h = plc_direction_density(z.demand_h, hs);
      z.density_v = plc_direction_density(z.demand_v, vs);
      z.density = (z.density_v + z.density_h) * 0.5;
      s.density = z.density;
      z.box[0] = s.xlo, z.box[1] = s.ylo, z.box[2] = s.xhi, z.box[3] = s.yhi;
    }
  return 0;
}

int density_analysis(int) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) == 0 && strcasecmp(token, "off") == 0) {
    select_analysis_view("view_analysis_off");
    return 0;
  }
  select_analysis_view("view_density");
  const bool wires = any_routed_wire();
  if (may_reuse(wires)) return 0;
  record_layers(wires);
  plc_engine_state& e = plc_engine;
  if (!(e.place_options & kNoAnalysisSetUp)) {
    place_typ* none = nullptr;
    test_main(0, 0, 1, 200, &none);
  }
  if (e.zone_rows == 0 || e.zone_cols == 0) return 0;
  build_supply_zones(e.zone_rows, e.zone_cols);
  measure_supply();
  density_compute(e.zone_rows, e.zone_cols);
  e.place_state_flags &= ~kPlacementChanged;
  return 0;
}
