/*
 * Answers clearance queries between two layers from a square table of record pointers. A build
 * clears the table, enters the design's own records, then fills pairs within the gap depth from
 * the buried via gap. Lookups scale the stored value when they read it, so the table holds
 * unscaled numbers. The smallest via pad is computed on first need and outlives rebuilds until the
 * reset.
 */
#include "database/layer_pair_clearance.h"

#include <algorithm>
#include <vector>

#include "database/check_settings.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/rules.h"
#include "geometry/shape.h"

namespace {

struct pair_table {
  std::vector<inter_layer_typ*> clearance;
  inter_layer_typ* default_record = nullptr;
  int32_t via_pad_diameter = -1;  // -1: not computed yet

  pair_table() : clearance(kLayerPairTableSide * kLayerPairTableSide, nullptr) {}
  // Deletes the default record alone; the other pointers in the table are borrowed from the design
  // rule's list.
  ~pair_table() { delete default_record; }
};

pair_table& table() {
  static pair_table t;
  return t;
}

}  // namespace

int32_t scale_inter_layer_clearance(int32_t v) {
  // A scale of 0 means unscaled, not a clearance of 0.
  return inter_layer_scale != 0.0 ? static_cast<int32_t>(v * inter_layer_scale) : v;
}

inter_layer_typ* layer_pair_record(int a, int b) {
  if (!layer_in_pair_table(a) || !layer_in_pair_table(b)) return nullptr;
  return table().clearance[layer_pair_cell(a, b)];
}

int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b) {
  const inter_layer_typ* r = layer_pair_record(layer_a, layer_b);
  if (!r || type_a < 0 || type_a > 7 || type_b < 0 || type_b > 7) return -1;
  return scale_inter_layer_clearance(r->clearance[type_a][type_b]);
}

// Stand-in until the checker's inter-layer node rules are built: no node
// carries a clearance for layers outside its own.
int32_t node_layer_clearance(const net_typ*, const net_typ*, int, int, int, int, const shape_typ*, const shape_typ*) {
  return -1;
}

int32_t min_via_pad_diameter() {
  pair_table& t = table();
  if (t.via_pad_diameter >= 0) return t.via_pad_diameter;
  int32_t best = 0;
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->usable_as_via) continue;
    for (const shape_typ* s = p->shapes; s; s = s->next) {
      int32_t d = s->diameter;
      // Shapes other than circles and paths count by the shorter side of their box: 30 by 20 gives
      // 20.
      if (s->shapeKind() != CIRCLE && s->shapeKind() != PATH) d = std::min(s->xhi - s->xlo, s->yhi - s->ylo);
      if (d > 0 && (best == 0 || d < best)) best = d;
    }
  }
  // A result of 0, when no pad qualifies, is cached too, since just negative values mean not
  // computed.
  t.via_pad_diameter = best;
  return best;
}

int32_t buried_via_gap_value(int32_t gap) {
  if (!design_check_settings.bbv_ctr2ctr) return gap;
  // With a smallest pad of 6, a gap of 10 becomes 4 and a gap of 4 becomes 0, never negative.
  return std::max(0, gap - min_via_pad_diameter());
}

void build_layer_pair_clearance_table() {
  pair_table& t = table();
  if (!t.default_record) t.default_record = new inter_layer_typ;
  std::fill(t.clearance.begin(), t.clearance.end(), nullptr);
  for (inter_layer_typ* r = pcb_design_rule ? pcb_design_rule->inter_layer : nullptr; r; r = r->next) {
    if (!r->first_layer || !r->last_layer) continue;
    // Both orders are entered, so a lookup needn't sort its layers.
    t.clearance[layer_pair_cell(r->first_layer, r->last_layer)] = r;
    t.clearance[layer_pair_cell(r->last_layer, r->first_layer)] = r;
  }
  const int32_t g = pcb_rule.buried_via_gap;
  // A negative gap leaves just the design's own records in the table.
  if (g < 0) return;
  const int32_t v = buried_via_gap_value(g);
  const int depth = pcb_rule.gap_layer_depth < 0 ? design_layer_count : pcb_rule.gap_layer_depth;
  t.default_record->clearance[RULE_VIA][RULE_VIA] = v;
  const int n = std::min(design_layer_count, kLayerPairTableSide - 1);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j - i <= depth && j <= n; ++j) {
      inter_layer_typ*& e = t.clearance[layer_pair_cell(i, j)];
      if (!e) {
        // These pairs share one record, so a write through one cell shows in all of them.
        e = t.default_record;
        t.clearance[layer_pair_cell(j, i)] = t.default_record;
      } else if (scale_inter_layer_clearance(e->clearance[RULE_VIA][RULE_VIA]) < 0) {
        e->clearance[RULE_VIA][RULE_VIA] = v;
      }
    }
}

void reset_layer_pair_clearance_table() {
  pair_table& t = table();
  std::fill(t.clearance.begin(), t.clearance.end(), nullptr);
  t.via_pad_diameter = -1;
}
