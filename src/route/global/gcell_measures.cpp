// The region-rule usages of the cells, and the congestion measures that a
// global pass reports: crossings, overflow and the edge-usage histogram.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "database/design.h"
#include "database/layers.h"
#include "database/rules.h"
#include "geometry/shape.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// What the region rules set for one cell; 0 means not set, and the layer's own value is then used.
struct greg_rule_typ {
  int32_t width = 0, wire_clearance = 0, via_clearance = 0;
};

// Keyed "column_row_layer", as the cell's region entry is named.
std::unordered_map<std::string, greg_rule_typ>& greg_rule() {
  static std::unordered_map<std::string, greg_rule_typ> table(8191);
  return table;
}

// Writer and reader both build the key here, so the column, row and layer stored in a cell must
// match the position it has in the grid. Three ints with their signs and two separators need at
// most 36 bytes with the terminator.
std::string region_key(int c, int r, int z) {
  char key[48];
  std::snprintf(key, sizeof key, "%d_%d_%d", c, r, z);
  return key;
}

// A scale factor of 0 means no scaling, not a clearance of 0. The scaled value is cut to a whole
// unit, so 15 at 0.5 gives 7.
int32_t scaled_clearance(int32_t c) {
  if (c <= 0) return 0;
  return clearance_scale_factor == 0.0 ? c : static_cast<int32_t>(c * clearance_scale_factor);
}

}  // namespace

// Adds to the table without emptying it, and a value already there wins over a new one, so
// clear_region_rules has to run first when rules have changed. Clearing leaves the kRegionRule
// marks on the cells.
void build_region_rules() {
  if (!gtile_grid.exists() || groute.tile_size <= 0) return;
  const design_box b = pcb_boundary_box();
  const int32_t T = groute.tile_size;
  for (rule_region* region = rule_region_list; region; region = region->next) {
    for (const shape_typ* s = region->shapes; s; s = s->next) {
      const rule_typ* rule = region->rule;
      if (!rule) continue;
      // Columns and rows count from 1 and both ends are included: with T = 1000, a shape from 2500
      // to 4200 past the box's edge covers columns 3 to 5.
      const int c0 = (std::max(s->xlo, b.xlo) - b.xlo) / T + 1, c1 = (std::min(s->xhi, b.xhi) - b.xlo) / T + 1;
      const int r0 = (std::max(s->ylo, b.ylo) - b.ylo) / T + 1, r1 = (std::min(s->yhi, b.yhi) - b.ylo) / T + 1;
      const int32_t width = rule->width > 0 ? rule->width : 0;
      const int32_t wire = scaled_clearance(rule->clearance[RULE_WIRE][RULE_WIRE]);
      const int32_t via = scaled_clearance(rule->clearance[RULE_VIA][RULE_WIRE]);
      for (int z = s->zlo; z <= s->zhi; ++z)
        for (int r = r0; r <= r1; ++r)
          for (int c = c0; c <= c1; ++c) {
            gtile_typ* t = gtile_grid.at(c, r, z);
            if (!t) continue;
            t->marks |= gtile_marks::kRegionRule;
            // The entry is made even when the rule gives none of the three values; such a cell is
            // found later and answers with the layer's values. Since 0 counts as unset, a later
            // region can still fill a field the first one left open.
            greg_rule_typ& e = greg_rule()[region_key(c, r, z)];
            // The first region that gives a field keeps it.
            if (e.width == 0) e.width = width;
            if (e.wire_clearance == 0) e.wire_clearance = wire;
            if (e.via_clearance == 0) e.via_clearance = via;
          }
    }
  }
}

// Gives the usage of one wire and one via in the cell, in the layer's track and via units. On
// false the two results are not written, so the caller must have its own values ready.
bool region_rule_usage(const gtile_typ* cell, int32_t* wire_usage, int32_t* via_usage) {
  if (!cell || greg_rule().empty()) return false;
  auto it = greg_rule().find(region_key(cell->col, cell->row, cell->layer));
  if (it == greg_rule().end()) return false;
  const greg_rule_typ& e = it->second;
  const glayer_info& g = glayer.info[cell->layer];
  // Each missing value falls back by itself, so a rule with only a clearance is combined with the
  // layer's wire width. With width 100, clearance 140, unit 10 and pitch 200 the wire usage is 240
  // * 10 / 200 = 12.
  const int32_t width = e.width > 0 ? e.width : g.wire_width;
  const int32_t clear = e.wire_clearance > 0 ? e.wire_clearance : g.wire_clear;
  *wire_usage = static_cast<int32_t>(static_cast<int64_t>(width + clear) * g.track_unit / std::max(g.base_wire_pitch, 1));
  // The mean of width and height, with the odd unit of the width rounded up: 5 by 4 gives 3 + 2 =
  // 5. The base pitch below is averaged the same way and held to at least 1 for the division.
  const int32_t via_size = (g.via_width + 1) / 2 + g.via_height / 2;
  const int32_t via_clear = e.via_clearance > 0 ? e.via_clearance : g.via_clear;
  const int32_t d = std::max((g.base_via_pitch_x + 1) / 2 + g.base_via_pitch_y / 2, 1);
  *via_usage = static_cast<int32_t>(static_cast<int64_t>(via_size + via_clear) * g.via_unit / d);
  return true;
}

void clear_region_rules() { greg_rule().clear(); }

// Multiplies the whole tracks used in the two directions of each cell: with unit 10, usages of 25
// and 37 give 2 * 3 = 6 crossings. A cell without capacity in either direction is left out.
int groute_count_crossings() {
  long long sum = 0;
  for (const gtile_typ* t : gtile_grid.cells) {
    if (!t || t->cap_h == 0 || t->cap_v == 0 || t->use_h <= 0 || t->use_v <= 0) continue;
    const int32_t unit = std::max(glayer.info[t->layer].track_unit, 1);
    sum += static_cast<long long>(t->use_h / unit) * (t->use_v / unit);
  }
  return static_cast<int>(sum);
}

// Adds up, per cell and direction, the worst excess among the two edges and the inside, in whole
// tracks. Taking the largest instead of the sum keeps one crowded wire path from counting three
// times.
int groute_count_overflow() {
  long long total = 0;
  for (const gtile_typ* t : gtile_grid.cells) {
    if (!t) continue;
    const int32_t unit = std::max(glayer.info[t->layer].track_unit, 1);
    const bool edges = !(t->marks & gtile_marks::kNoEdgeOverflow);
    const bool blk = !(t->marks & gtile_marks::kBlockageInUsage);
    auto excess = [&](int16_t used1, int16_t blk1, uint16_t cap1, int16_t used2, int16_t blk2, uint16_t cap2,
                      int16_t inner_used, uint16_t inner_cap) {
      bool any = false;
      int32_t v = 0;
      // The first candidate is taken even when negative, so v is always a real excess once any is
      // set. Capacities below 2 give no candidate.
      auto take = [&](int32_t e) {
        v = any ? std::max(v, e) : e;
        any = true;
      };
      if (edges && cap1 >= 2) take(used1 + (blk ? blk1 : 0) - cap1);
      if (edges && cap2 >= 2) take(used2 + (blk ? blk2 : 0) - cap2);
      if (inner_cap >= 2) take(inner_used - inner_cap);
      // Rounded down: with unit 10, excesses of 20, 10 and -5 give 2, while a largest excess of 9
      // gives 0.
      return any && v > 0 ? v / unit : 0;
    };
    total += excess(t->use_hy, t->via_blk_hy, t->band_hy, t->use_ly, t->via_blk_ly, t->band_ly, t->use_v, t->cap_v);
    total += excess(t->use_hx, t->via_blk_hx, t->band_hx, t->use_lx, t->via_blk_lx, t->band_lx, t->use_h, t->cap_h);
  }
  return static_cast<int>(total);
}

// With reset set it only zeroes the layers' length counters and prints nothing; otherwise it
// prints them with the usage figures, and only while trace output is on.
void report_edge_usage(bool reset) {
  if (reset) {
    for (glayer_info& g : glayer.info) g.h_length = g.v_length = 0;
    return;
  }
  if (!trace_output_on) return;
  for (int z = 1; z <= glayer.n; ++z) {
    const layer_typ* l = layer_record(z);
    out_printf("## Total horizontal,vertical length on layer %s is %d,%d\n", l && l->name ? l->name : "",
               glayer.info[z].h_length, glayer.info[z].v_length);
  }
  // Buckets: BAD, above 120, 110, 100, 90, 80.
  int h[6] = {}, v[6] = {}, via[6] = {};
  // Horizontal in 0 to 3, vertical in 4 to 7: usage, blockage at the high side, blockage at the
  // low side, capacity, in the order they are printed.
  long long sums[8] = {};
  auto bucket = [](int* b, int32_t used, int32_t extra, int32_t cap) {
    if (used == 0) return;
    if (cap == 0) {
      ++b[0];
      return;
    }
    // The percentage is cut to a whole number and the limits are exclusive: 45 used plus 3 blocked
    // of 40 gives 120, which lands in the 110 bucket. Cells at 80 or below are in no bucket, nor
    // are unused cells, even when blocked.
    const long long r = static_cast<long long>(used + extra) * 100 / cap;
    if (r > 120) ++b[1];
    else if (r > 110) ++b[2];
    else if (r > 100) ++b[3];
    else if (r > 90) ++b[4];
    else if (r > 80) ++b[5];
  };
  for (const gtile_typ* t : gtile_grid.cells) {
    if (!t) continue;
    bucket(h, t->use_h, std::max(t->via_blk_hx, t->via_blk_lx), t->cap_h);
    bucket(v, t->use_v, std::max(t->via_blk_hy, t->via_blk_ly), t->cap_v);
    bucket(via, t->via_use, 0, t->via_cap);
    sums[0] += t->use_h, sums[1] += t->via_blk_hx, sums[2] += t->via_blk_lx, sums[3] += t->cap_h;
    sums[4] += t->use_v, sums[5] += t->via_blk_hy, sums[6] += t->via_blk_ly, sums[7] += t->cap_v;
  }
  out_printf("##   HBAD, H120, H110, H100, H90, H80 is %d,%d,%d,%d,%d,%d\n", h[0], h[1], h[2], h[3], h[4], h[5]);
  out_printf("##   VBAD, V120, V110, V100, V90, V80 is %d,%d,%d,%d,%d,%d\n", v[0], v[1], v[2], v[3], v[4], v[5]);
  out_printf("##   ViaBAD, Via120, Via110, Via100, Via90, Via80 is %d,%d,%d,%d,%d,%d\n", via[0], via[1], via[2], via[3],
             via[4], via[5]);
  out_printf("##   Sum Hused, Eblk, Wblk, Havail is %lld,%lld,%lld,%lld\n", sums[0], sums[1], sums[2], sums[3]);
  out_printf("##   Sum Vused, Nblk, Sblk, Vavail is %lld,%lld,%lld,%lld\n", sums[4], sums[5], sums[6], sums[7]);
}
