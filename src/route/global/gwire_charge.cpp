// Charging a gwire's path to the cells it crosses (or taking it off):
// the sides it crosses, the interiors it runs straight through, the via
// sites, the sides a via or a pin blocks, and the length totals of its
// net and layers.  A gwire is linked to its gterms exactly while charged.
#include <algorithm>
#include <cstdlib>

#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/layer_pairs.h"

namespace {

void gnet_add_length(bool add, int32_t cells, bool horizontal, int layer, gnet_typ* net) {
  const int32_t d = add ? cells : -cells;
  if (net) (horizontal ? net->h_length : net->v_length) += d;
  if (net && add && grun.layer_pair_mode && net->layer_pair) {
    const bool on = layer == net->layer_pair->layer_a || layer == net->layer_pair->layer_b;
    (on ? net->on_pair_length : net->off_pair_length) += cells;
  }
  if (layer >= 1 && layer <= glayer.n) (horizontal ? glayer.info[layer].h_length : glayer.info[layer].v_length) += d;
}

bool pin_shape_in_cell(const gpin_typ* pin, int32_t cell, gpin_shape_typ** found) {
  for (gpin_shape_typ* s = pin ? pin->shapes : nullptr; s; s = s->next)
    if (s->cell == cell) {
      *found = s;
      return true;
    }
  return false;
}

int16_t* side_usage(gtile_typ* t, int d) {
  switch (d) {
    case 1: return &t->use_hy;
    case 2: return &t->use_ly;
    case 3: return &t->use_hx;
    default: return &t->use_lx;
  }
}

}  // namespace

void gcell_charge_step(int32_t cell, int d, int p, int n, gpin_typ* pin, gwire_typ*, bool add, int32_t demand,
                       bool lengths_only) {
  gtile_typ* t = gtile_grid.cell(cell);
  if (!t) return;
  const glayer_info& g = glayer.info[t->layer];
  int32_t wire_usage = g.wire_pitch, via_usage = g.via_pitch;
  if (t->marks & gtile_marks::kRegionRule) region_rule_usage(t, &wire_usage, &via_usage);
  (void)wire_usage;
  gpin_shape_typ* shape = nullptr;
  const gterm_typ* term = gpin_gterm(pin);
  if (pin && !gterm_is_steiner(term) && pin_shape_in_cell(pin, cell, &shape)) {
    if (grun.wide_bundle_mode == 3) return;
    const int32_t m = (shape->flag_byte & gpin_shape_flag_byte::kSmall) ? 2 : 5;
    const uint32_t w = shape->flags;
    if (d >= 1 && d <= 4) {
      const bool access = (w >> (11 + d)) & 1u, pass = (w >> (21 + d)) & 1u;
      const bool own_ns = d <= 2;
      // A pin that cannot be left this way blocks the crossing tracks of
      // its own axis; one that can blocks those of the other axis.
      if (own_ns != access) {
        usage_change(&t->via_blk_hy, m * demand, add);
        usage_change(&t->via_blk_ly, m * demand, add);
      } else {
        usage_change(&t->via_blk_hx, m * demand, add);
        usage_change(&t->via_blk_lx, m * demand, add);
      }
      if (!lengths_only && !(access && pass)) usage_change(side_usage(t, d), demand, add);
    } else if (d == 5 || d == 6 || d == 0) {
      const bool up = d == 5;
      if (!lengths_only && !((w >> (up ? 16 : 17)) & 1u)) {
        if (d != 0) usage_change(&t->via_use, via_usage, add);
        if (!((w >> (up ? 20 : 21)) & 1u)) {
          usage_change(&t->via_blk_hy, g.via_blk_v + demand, add);
          usage_change(&t->via_blk_ly, g.via_blk_v + demand, add);
        }
        if (!((w >> (up ? 18 : 19)) & 1u)) {
          usage_change(&t->via_blk_hx, g.via_blk_h + demand, add);
          usage_change(&t->via_blk_lx, g.via_blk_h + demand, add);
        }
      }
    }
    return;
  }
  if (lengths_only) return;
  // Stand-in until the cells keep the side flags that exclude a side from
  // charging: every side is charged.  Steiner cells are charged as plain
  // ones; the paths meeting there are not weighed against each other.
  if (d >= 1 && d <= 4) {
    usage_change(side_usage(t, d), demand, add);
    if (p == d) {
      usage_change(d <= 2 ? &t->use_v : &t->use_h, demand, add);
      usage_change(&t->via_use, via_usage, add);
    }
    return;
  }
  if ((d == 5 || d == 6) && d != p) {
    usage_change(&t->via_use, via_usage, add);
    // A side the path enters or leaves by gives up only the via's
    // along-width; the others its width across.
    const bool n_side = p == 2 || n == 1, s_side = p == 1 || n == 2;
    const bool e_side = p == 4 || n == 3, w_side = p == 3 || n == 4;
    usage_change(&t->via_blk_hy, n_side ? g.via_extra_v : g.via_blk_v, add);
    usage_change(&t->via_blk_ly, s_side ? g.via_extra_v : g.via_blk_v, add);
    usage_change(&t->via_blk_hx, e_side ? g.via_extra_h : g.via_blk_h, add);
    usage_change(&t->via_blk_lx, w_side ? g.via_extra_h : g.via_blk_h, add);
  }
}

void groute_charge_gwire(gwire_typ* w, bool add, bool lengths_only, bool stop) {
  if (!w) return;
  if (!add) {
    gwire_detach_from(w);
    gwire_detach_to(w);
  }
  if (w->gnet) w->gnet->on_pair_length = w->gnet->off_pair_length = 0;
  if (!stop) {
    int prev = 0;
    const gwire_shape_typ* last = gwire_last_segment(w);
    for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
      const int d = gshape_direction(s);
      const gwire_shape_typ* nx = s->next;
      while (nx && gshape_direction(nx) == 0) nx = nx->next;
      const int next_dir = gshape_direction(nx);
      int c0, r0, z0, c1, r1, z1;
      gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
      gtile_cell_position(s->end_cell, &c1, &r1, &z1);
      const bool first_seg = s == w->shapes, last_seg = s == last;
      if (d == 0) continue;
      if (d <= 2) gnet_add_length(add, std::abs(r1 - r0), false, z0, w->gnet);
      else if (d <= 4) gnet_add_length(add, std::abs(c1 - c0), true, z0, w->gnet);
      if (d == 5 || d == 6) {
        gcell_charge_step(s->begin_cell, d, prev, 0, first_seg ? w->from : nullptr, w, add, s->width, lengths_only);
        gcell_charge_step(s->end_cell, opposite_direction(d), 0, next_dir, last_seg ? w->to : nullptr, w, add, s->width,
                          lengths_only);
        prev = d;
        continue;
      }
      int32_t delta = 0;
      cell_step(d, true, &delta);
      for (int32_t p = s->begin_cell; p != s->end_cell; p += delta) {
        const int32_t q = p + delta;
        gcell_charge_step(p, d, prev, 0, first_seg && p == s->begin_cell ? w->from : nullptr, w, add, s->width,
                          lengths_only);
        const bool ends = q == s->end_cell;
        gcell_charge_step(q, opposite_direction(d), 0, ends ? next_dir : 0, ends && last_seg ? w->to : nullptr, w, add,
                          s->width, lengths_only);
        prev = d;
      }
    }
  }
  if (add && grun.layer_pair_mode && w->gnet && w->gnet->layer_pair && w->gnet->layer_pair->kind != 1) {
    // A net that strays from its pair makes the pair's layers less wanted.
    gnet_typ* g = w->gnet;
    if (g->on_pair_length < 5 * g->off_pair_length)
      for (int z : {g->layer_pair->layer_a, g->layer_pair->layer_b}) {
        int32_t& u = glayer.info[z].utilisation;
        u = u - 1 < 2 ? 0 : u - 1;
      }
  }
  if (add) {
    // Never linked twice: a gwire read from wiring may already hang there.
    gwire_detach_from(w);
    gwire_detach_to(w);
    gwire_attach_from(w);
    gwire_attach_to(w);
  }
}
