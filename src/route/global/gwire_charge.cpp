// Charging a gwire's path to the cells it crosses (or taking it off):
// the sides it crosses, the interiors it runs straight through, the via
// sites, the sides a via or a pin blocks, and the length totals of its
// net and layers.  A gwire is linked to its gterms exactly while charged.
#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The paths that meet at a Steiner point, by the side of its cell each
// uses (1-4 N, S, E, W; 5 up, 6 down): a leaving path by its first
// directed segment, an arriving one by the opposite of its last.  Only
// connections still open for global routing count, and never the gwire
// being charged, which may already hang on its gterms when read from
// wiring.
struct steiner_meet {
  struct path {
    int side;
    int32_t demand;
    bool deep;  // a via over three or more layers
  };
  std::vector<path> paths;
  int count[7] = {};

  steiner_meet(const gterm_typ* t, const gwire_typ* self) {
    auto add = [&](const gwire_shape_typ* s, bool leaving) {
      const int d = gshape_direction(s);
      if (d < gdir::kN || d > gdir::kDown) return;
      const int side = leaving ? d : opposite_direction(d);
      bool deep = false;
      if (side >= gdir::kUp) {
        int c, r, za, zb;
        gtile_cell_position(s->begin_cell, &c, &r, &za);
        gtile_cell_position(s->end_cell, &c, &r, &zb);
        deep = za >= 1 && zb >= 1 && za <= glayer.n && zb <= glayer.n && !glayer.pair_span_count.empty() &&
               glayer.pair_span_count[glayer.idx(za, zb)] >= 3;
        // A deep via stands for the one via the stack is, however many
        // came before it on that side.
        count[side] = deep ? 1 : count[side] + 1;
      } else {
        ++count[side];
      }
      paths.push_back({side, s->width, deep});
    };
    for (const gwire_typ* w = t ? t->out_gwires : nullptr; w; w = w->next_from) {
      if (w == self || !w->conn || !groute_wire_routable(w->conn)) continue;
      const gwire_shape_typ* s = w->shapes;
      while (s && gshape_direction(s) == 0) s = s->next;
      if (s) add(s, true);
    }
    for (const gwire_typ* w = t ? t->in_gwires : nullptr; w; w = w->next_to) {
      if (w == self || !w->conn || !groute_wire_routable(w->conn)) continue;
      const gwire_shape_typ* last = nullptr;
      for (const gwire_shape_typ* s = w->shapes; s; s = s->next)
        if (gshape_direction(s) != 0) last = s;
      if (last) add(last, false);
    }
  }

  // Whether the step d (opposite o) takes the cell's interior: 1 when the
  // paths along its axis are fewer than the others (the step is the one
  // that turns through the point), 0 when not.  With `weigh`, a step
  // beside paths of another demand: one of plain wire demand that is not
  // the turning one takes only what those paths leave (-1: interior, no
  // via site); a turning one is charged as a plain wire.
  int turn(int d, int o, int32_t wire_usage, int32_t* demand, bool weigh) const {
    int same = 0;
    int32_t differing = 0;
    bool differs = false;
    for (const path& p : paths) {
      if ((p.side != d && p.side != o) || p.deep) continue;
      ++same;
      if (p.demand != *demand && !differs) differs = true, differing = p.demand;
    }
    const int others = static_cast<int>(paths.size()) - same;
    if (same < others) {
      if (weigh && differs) *demand = wire_usage;
      return 1;
    }
    if (weigh && differs && *demand == wire_usage) {
      *demand = std::max<int32_t>(*demand - differing, 0);
      return -1;
    }
    return 0;
  }
  // The side d is blocked when fewer paths cross it than leave by a via.
  bool side_blocked(int d) const { return count[d] < std::max(count[gdir::kUp], count[gdir::kDown]); }
  // 1 when the vias (with v more) are fewer than the planar paths that can
  // pair off through the point (with the extra counts e[1..4]), -1 when
  // more, 0 when as many.
  int via_balance(const int extra[7]) const {
    const int V = count[gdir::kUp] + count[gdir::kDown] + extra[gdir::kUp] + extra[gdir::kDown];
    const int planar = std::min(count[gdir::kN] + extra[gdir::kN], count[gdir::kS] + extra[gdir::kS]) +
                       std::min(count[gdir::kE] + extra[gdir::kE], count[gdir::kW] + extra[gdir::kW]);
    return V < planar ? 1 : V > planar ? -1 : 0;
  }
  // More paths use side d than go on through the via of direction c.
  bool side_outweighs_via(int d, int c) const { return count[d] > count[c]; }
};

// One step of a path at a Steiner point at one of its ends.  The side it
// crosses is charged as anywhere; the interior, the via sites and the
// blockages only as the paths meeting there leave room for: a path that
// turns through the point takes the interior, a via only where vias
// outnumber what the planar paths can pair off, a side fewer paths cross
// than leave by a via is blocked.  What was charged is kept on the gwire
// and given back as it was when the path comes off.
void steiner_step(gtile_typ* t, int32_t cell, int d, int p, int n, const gpin_typ* pin, const gterm_typ* term,
                  gwire_typ* self, bool add, int32_t demand, int32_t wire_usage, int32_t via_usage) {
  if (d >= 1 && d <= 4) usage_change(side_usage(t, d), demand, add);
  int16_t* fields[7] = {&t->use_h,     &t->use_v,      &t->via_use,   &t->via_blk_hy,
                        &t->via_blk_ly, &t->via_blk_hx, &t->via_blk_lx};
  gwire_steiner_charge* kept = nullptr;
  if (self) kept = &self->steiner_charge[pin == self->from ? 0 : 1];
  if (!add && kept && kept->set && kept->cell == cell) {
    for (int i = 0; i < 7; ++i) usage_change(fields[i], kept->amount[i], false);
    kept->set = false;
    return;
  }
  int32_t amount[7] = {};
  const steiner_meet meet(term, self);
  const glayer_info& g = glayer.info[t->layer];
  if (d >= 1 && d <= 4) {
    int32_t D = demand;
    const int turned = p == d ? 1 : meet.turn(d, opposite_direction(d), wire_usage, &D, true);
    if (p == d || turned != 0) amount[d <= 2 ? 1 : 0] += D;
    if (turned == 1) {
      int extra[7] = {};
      if (add) extra[d] = 1;
      if (meet.via_balance(extra) == 1) amount[2] += via_usage;
    }
    if (meet.side_blocked(d)) amount[2 + d] += wire_usage;
  } else if ((d == 5 || d == 6) && d != p) {
    int32_t D = demand;
    if (meet.turn(d, opposite_direction(d), wire_usage, &D, false) < 1) {
      const int none[7] = {};
      if (meet.via_balance(none) == -1) amount[2] += via_usage;
      // A side the path enters or leaves by gives up only the via's
      // along-width, and so does a side more paths cross than go on
      // through the via; the others its width across.
      auto along = [&](int side, bool passes) { return passes || meet.side_outweighs_via(side, d); };
      amount[3] += along(1, p == 2 || n == 1) ? g.via_extra_v : g.via_blk_v;
      amount[4] += along(2, p == 1 || n == 2) ? g.via_extra_v : g.via_blk_v;
      amount[5] += along(3, p == 4 || n == 3) ? g.via_extra_h : g.via_blk_h;
      amount[6] += along(4, p == 3 || n == 4) ? g.via_extra_h : g.via_blk_h;
    }
  }
  for (int i = 0; i < 7; ++i) usage_change(fields[i], amount[i], add);
  if (add && kept) {
    kept->set = true;
    kept->cell = cell;
    std::copy(amount, amount + 7, kept->amount);
  }
}

}  // namespace

void gcell_charge_step(int32_t cell, int d, int p, int n, gpin_typ* pin, gwire_typ* self, bool add, int32_t demand,
                       bool lengths_only) {
  gtile_typ* t = gtile_grid.cell(cell);
  if (!t) return;
  const glayer_info& g = glayer.info[t->layer];
  int32_t wire_usage = g.wire_pitch, via_usage = g.via_pitch;
  if (t->marks & gtile_marks::kRegionRule) region_rule_usage(t, &wire_usage, &via_usage);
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
  // charging, and the edge flags that exclude a side's blockage from via
  // charges: every side is charged, at Steiner points as elsewhere.
  if (pin && gterm_is_steiner(term)) {
    steiner_step(t, cell, d, p, n, pin, term, self, add, demand, wire_usage, via_usage);
    return;
  }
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
