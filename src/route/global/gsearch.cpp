// The two-front best-first search over the global cells, and the cost of
// a step through a cell that it weighs.
#include <algorithm>
#include <climits>

#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/gsearch_nodes.h"

namespace {

// Searches for a cheap path between two sets of seeded cells by growing a source front and a
// target front towards each other. groute_search takes nodes from each front's buckets, lets meet
// look for a partner from the other front in the same cell, then lets expand file the neighbours
// at the price gcell_step_cost gives. Both fronts live in the shared gsearch state and must be
// stamped and seeded beforehand. Directions 1 and 2 step a row up or down, 3 and 4 a column, 5 and
// 6 a layer.
int axis_of(int d) { return d == 1 || d == 2 ? 1 : d == 3 || d == 4 ? 2 : 0; }

uint16_t side_cap(const gtile_typ* c, int d) {
  switch (d) {
    case 1: return c->band_hy;
    case 2: return c->band_ly;
    case 3: return c->band_hx;
    default: return c->band_lx;
  }
}
int32_t side_used(const gtile_typ* c, int d) {
  switch (d) {
    case 1: return c->use_hy;
    case 2: return c->use_ly;
    case 3: return c->use_hx;
    default: return c->use_lx;
  }
}
int32_t side_blk(const gtile_typ* c, int d) {
  switch (d) {
    case 1: return c->via_blk_hy;
    case 2: return c->via_blk_ly;
    case 3: return c->via_blk_hx;
    default: return c->via_blk_lx;
  }
}

// The price of a usage against a capacity, by the pass's penalty tables.
int32_t congestion_price(const glayer_info& g, int32_t cap, int32_t usage, bool pin_start) {
  if (usage <= 0) return 0;
  if (cap == 0) return kGImpassable;
  if (cap == 1) return grun.soft_blockage ? kGSoftBlockage : kGImpassable;
  const int64_t p = static_cast<int64_t>(usage) * 100 / cap;
  if (p <= grun.wire_threshold && !pin_start) return 0;
  // k counts percentage points over the threshold: with a threshold of 80, a usage of 9 on a
  // capacity of 10 gives 90 and k = 10. A pin start adds 50, so it can be priced below the
  // threshold too. 51 is the last table entry used.
  int64_t k = p - grun.wire_threshold + (pin_start ? 50 : 0);
  if (k <= 0) return 0;
  if (k > 51) k = 51;
  const int table = g.low_capacity < cap ? 0 : 1;
  return grun.penalty[table][pin_start ? 1 : 0][k];
}

// A seed of the other front in the cell that lets the path in from d.
bool target_seed_accepts(int32_t cell, int front, int d) {
  for (const gsearch_node* m = gcell_nodes(cell); m; m = m->next_in_cell)
    if (m->front != front && m->arrival() == 0 && !m->blocks(d)) return true;
  return false;
}

bool cell_has_pin_node(int32_t cell) {
  for (const gsearch_node* m = gcell_nodes(cell); m; m = m->next_in_cell)
    if (m->pin && m->arrival() == 0) return true;
  return false;
}

}  // namespace

// Prices one half of a step: leaving c in direction d after arriving by a, where a = 0 stands for
// a seed or a cell being entered. expand adds the halves of the two cells it joins. A blocked side
// comes back as the ceiling kGImpassable. A null cell or a d outside 1 to 6 costs 0, so the caller
// must rule those out itself.
int32_t gcell_step_cost(const gtile_typ* c, int d, int a, int32_t width, bool via_cost, int pin_side, bool eco,
                        int front) {
  if (!c || d < 1 || d > 6) return 0;
  const glayer_info& g = glayer.info[c->layer];
  int32_t wire_usage = g.wire_pitch, via_usage = g.via_pitch;
  const bool region = (c->marks & gtile_marks::kRegionRule) && region_rule_usage(c, &wire_usage, &via_usage);
  // An explicit width becomes track units: 300 wide on a pitch of 200 with 100 units per track
  // gives 150. A region rule in the cell overrides it.
  const int32_t v = width > 0 && !region ? static_cast<int32_t>(static_cast<int64_t>(width) * g.track_unit /
                                                                 std::max(g.base_wire_pitch, 1))
                                         : wire_usage;
  const int32_t extra = pin_side > 0 ? wire_usage : 0;
  const int32_t cell = gtile_grid.cellIndex(c->col, c->row, c->layer);
  int64_t cost = 0;
  if (d <= 4) {
    if (!eco) cost += g.cost_a;
    const uint32_t pref = (c->dir_word & gtile_dir::kPreferMask) >> 8;
    const bool wrong = (pref == 1 && axis_of(d) == 1) || (pref == 2 && axis_of(d) == 2);
    cost += wrong ? g.wrong_way_cost : grun.wire_cost_unit;
    if (eco) return static_cast<int32_t>(std::min<int64_t>(cost, kGImpassable));
    const int32_t unit = std::max(g.track_unit, 1);
    const int32_t across = axis_of(d) == 1 ? c->use_hx + c->use_lx : c->use_hy + c->use_ly;
    cost += static_cast<int64_t>(across / unit) * grun.crossing_cost;
    if (a == 0 && front >= 0 && target_seed_accepts(cell, front, d)) return static_cast<int32_t>(std::min<int64_t>(cost, kGImpassable));
    const int32_t C = side_cap(c, d) + extra, U = side_used(c, d), B = side_blk(c, d);
    if (v + U > 0) cost += C == 0 ? kGImpassable : congestion_price(g, C, v + U + B, pin_side > 0);
    // Going straight through also loads the middle of the cell, so the whole capacity on that axis
    // is priced on top of the side.
    if (a == d) {
      const bool vertical = axis_of(d) == 1;
      const int32_t cap = (vertical ? c->cap_v : c->cap_h) + extra;
      if (!(pin_side > 0 && cap < 2)) {
        const int32_t used = vertical ? c->use_v : c->use_h;
        const int32_t blk = vertical ? std::max(c->via_blk_hy, c->via_blk_ly) : std::max(c->via_blk_hx, c->via_blk_lx);
        cost += congestion_price(g, cap, v + used + blk, pin_side > 0);
      }
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, kGImpassable));
  }
  if (via_cost) {
    const int32_t base = d == 5 ? g.via_cost_up : g.via_cost_down;
    const bool doubled = (d == 5 && (c->dir_word & gtile_dir::kLittleViaUp)) || (d == 6 && (c->dir_word & gtile_dir::kLittleViaDown));
    cost += doubled ? 2 * base : base;
  }
  if (eco || cell_has_pin_node(cell)) return static_cast<int32_t>(std::min<int64_t>(cost, kGImpassable));
  if (a == 0 && front >= 0 && target_seed_accepts(cell, front, d)) return static_cast<int32_t>(std::min<int64_t>(cost, kGImpassable));
  if (c->via_cap == 0) return kGImpassable;
  // The new via is counted in: 10 for it and 85 in use out of 100 make 95 percent, which falls to
  // via_rows[1].
  const int64_t p = static_cast<int64_t>(via_usage + std::max<int32_t>(c->via_use, 0)) * 100 / c->via_cap;
  if (p > 120) cost += grun.via_rows[4];
  else if (p > 110) cost += grun.via_rows[3];
  else if (p > 100) cost += grun.via_rows[2];
  else if (p > 90) cost += grun.via_rows[1];
  else if (p > 80) cost += grun.via_rows[0];
  // A via left after a planar arrival also blocks that axis's side.
  if (a >= 1 && a <= 4) {
    const int side = opposite_direction(a);
    const int32_t C = side_cap(c, side), U = side_used(c, side), B = side_blk(c, side);
    const int32_t along = axis_of(a) == 1 ? g.via_extra_v : g.via_extra_h;
    cost += C == 0 ? kGImpassable : congestion_price(g, C, v + U + B + along, false);
  }
  return static_cast<int32_t>(std::min<int64_t>(cost, kGImpassable));
}

namespace {

struct meeting {
  int32_t best = 0xFFFF;
  int64_t bound = LLONG_MAX;
  gsearch_node* source = nullptr;
  gsearch_node* target = nullptr;
};

// Takes the node with the smallest priority by scanning buckets upward from current. Within a
// search current does not go back, which is why push_node raises a priority below it. Buckets with
// an old stamp count as empty. Null means the front is exhausted.
gsearch_node* pop(gsearch_front& f) {
  for (int b = f.current; b <= f.highest; ++b) {
    gsearch_bucket& k = f.buckets[b];
    if (k.stamp != gsearch.generation) continue;
    while (k.first) {
      gsearch_node* n = k.first;
      k.first = n->next_in_bucket;
      --k.count;
      if (n->expanded()) {
        // A node still in a bucket but marked expanded was retired by push_node before its turn.
        // It left the cell's list then and no node has it as parent, so it can be recycled.
        gsearch_free_node(n);
        continue;
      }
      f.current = b;
      return n;
    }
  }
  f.current = f.highest;
  return nullptr;
}

int bucket_count(const gsearch_front& f) {
  const gsearch_bucket& k = f.buckets[f.current];
  return k.stamp == gsearch.generation ? k.count : 0;
}

// Tries to join n with the nodes the other front has in its cell. It has to run before expand,
// because the mask it may set on n decides where expand can go.
void meet(gsearch_node* n, meeting& m) {
  for (gsearch_node* o = gcell_nodes(n->cell); o; o = o->next_in_cell) {
    if (o->front == n->front) continue;
    const bool o_seed = o->arrival() == 0, n_seed = n->arrival() == 0;
    if (!o->expanded() && !o_seed) continue;
    if (o_seed && n_seed) {
      if (o->fully_blocked() || n->fully_blocked()) continue;
      // Two seeds in one cell make a path without a step, accepted just from pin to pin and not in
      // application 5.
      if (!o->pin || !n->pin || groute.application == 5) continue;
    }
    if (n->arrival() && o->blocks(n->arrival()) && o->blocks(opposite_direction(n->arrival()))) continue;
    const int32_t sum = n->cost + o->cost;
    if (sum < m.best) {
      m.best = sum;
      // With a stop percent of 110, a sum of 400 lets the search go on to bucket 440 in case
      // something cheaper turns up.
      m.bound = static_cast<int64_t>(sum) * grun.search_stop_percent / 100;
      m.source = n->front == 0 ? n : o;
      m.target = n->front == 0 ? o : n;
    }
    // With all six directions blocked, expand does not grow n beyond the meeting.
    if (grun.mode == 0) n->bits |= gnode_bits::kBlockedMask;
  }
}

bool in_search_window(const gtile_typ* b) {
  return b->col >= search_window.xlo && b->col <= search_window.xhi && b->row >= search_window.ylo &&
         b->row <= search_window.yhi;
}

// Files the step from n into cell to, unless the same front already holds that cell as cheaply.
// Nodes that arrived by via are compared only under prune_via_arrivals, so otherwise a cell can
// keep several.
void push_node(gsearch_node* n, int32_t to, int d, int32_t cost, int vias, int wrong, int run) {
  if (cost > kGImpassable - 1) return;
  for (gsearch_node* m = gcell_nodes(to), **link = nullptr; m;) {
    gsearch_node* next = m->next_in_cell;
    if (m->front == n->front) {
      const bool planar = m->arrival() >= 1 && m->arrival() <= 4;
      // A seed wins at any cost. A fully blocked node does not count, since nothing can leave it.
      if ((planar || grun.prune_via_arrivals || m->arrival() == 0) && !m->fully_blocked() &&
          (m->cost <= cost || m->arrival() == 0))
        return;
      if (planar || grun.prune_via_arrivals) {
        // A dearer node of the same front gives way to this one.
        m->bits |= gnode_bits::kExpanded;
        if (link) *link = next;
        else gsearch.cell_nodes[to] = next;
        m = next;
        continue;
      }
    }
    link = &m->next_in_cell;
    m = next;
  }
  const int32_t priority = cost + gsearch_estimate(to, n->front);
  if (priority > kGImpassable - 1) return;
  gsearch_node* k = gsearch_alloc_node();
  k->front = n->front;
  k->cell = to;
  k->pin = n->pin;
  k->seg = n->seg;
  k->cost = cost;
  k->priority = priority;
  k->vias = vias;
  k->wrong_way = std::min(wrong, 0xFFFF);
  k->run = run;
  // A width is carried only while the path stays on its axis; after a turn or a via the layer's
  // own wire usage applies.
  k->width_ns = d == 1 || d == 2 ? n->width_ns : 0;
  k->width_ew = d == 3 || d == 4 ? n->width_ew : 0;
  k->parent = n;
  k->bits = static_cast<uint32_t>(d);
  // Bit 0, the leave to take a via the cell blocks, is dropped here, so it ends with the node that
  // had it.
  k->flags = n->flags & 2u;
  // Never below the bucket being worked: it would not be popped.
  gsearch_front& f = gsearch.fronts[n->front];
  if (k->priority < f.current) k->priority = f.current;
  gsearch_link(k);
}

// Tries the six directions in turn from rotation on: 5 gives 5, 6, 1, 2, 3, 4. rotation must be at
// least 1, because 0 would make the first d 0.
void expand(gsearch_node* n, int rotation) {
  n->bits |= gnode_bits::kExpanded;
  const gtile_typ* a = gtile_grid.cell(n->cell);
  if (!a) return;
  for (int i = 0; i < 6; ++i) {
    const int d = (rotation - 1 + i) % 6 + 1;
    if (n->blocks(d)) continue;
    if ((d == 5 && (a->dir_word & gtile_dir::kNoViaUp)) || (d == 6 && (a->dir_word & gtile_dir::kNoViaDown)))
      if (!(n->flags & 1u)) continue;
    if (d <= 4) {
      const int dc = d == 3 ? 1 : d == 4 ? -1 : 0, dr = d == 1 ? 1 : d == 2 ? -1 : 0;
      const gtile_typ* b = gtile_grid.at(a->col + dc, a->row + dr, a->layer);
      if (!b || !in_search_window(b)) continue;
      // run counts the tiles left on this layer, with 0 for no limit and 1 for the last tile. A
      // limit of 3 goes 3, 2, 1, two steps over three tiles. A bend does not renew it, a via does.
      if (n->run == 1) continue;
      const int run = n->run == 0 ? 0 : n->run - 1;
      const bool bend = axis_of(n->arrival()) != 0 && axis_of(n->arrival()) != axis_of(d);
      const uint32_t pref = (a->dir_word & gtile_dir::kPreferMask) >> 8;
      const int wrong = n->wrong_way + (((pref == 1 && axis_of(d) == 1) || (pref == 2 && axis_of(d) == 2)) ? 1 : 0);
      const bool eco = grun.mode == 3;
      const int32_t width = axis_of(d) == 1 ? n->width_ns : n->width_ew;
      int64_t cost = static_cast<int64_t>(gcell_step_cost(a, d, n->arrival(), width, true, 0, eco, n->front)) +
                     gcell_step_cost(b, opposite_direction(d), 0, width, true, 0, eco, n->front) + n->cost +
                     (bend ? grun.bend_cost : 0);
      if (cost > kGImpassable - 1) continue;
      push_node(n, gtile_grid.cellIndex(b->col, b->row, b->layer), d, static_cast<int32_t>(cost), n->vias, wrong, run);
      continue;
    }
    // Through the layers in d's direction to the first one a via may reach.
    const int step = d == 5 ? 1 : -1;
    for (int z = a->layer + step; z >= 1 && z <= gtile_grid.layers; z += step) {
      if (!glayer.pair_via[glayer.idx(a->layer, z)]) continue;
      const gtile_typ* b = gtile_grid.at(a->col, a->row, z);
      if (!b) {
        // A missing tile ends the hunt for a landing layer, unless the span count is 3 or more,
        // when a layer further on may still do.
        if (glayer.pair_span_count[glayer.idx(a->layer, z)] >= 3) continue;
        break;
      }
      const int64_t cost = static_cast<int64_t>(gcell_step_cost(a, d, n->arrival(), 0, true, 0, grun.mode == 3, n->front)) +
                           gcell_step_cost(b, opposite_direction(d), 0, 0, true, 0, grun.mode == 3, n->front) + n->cost;
      if (cost < kGImpassable)
        push_node(n, gtile_grid.cellIndex(b->col, b->row, b->layer), d, static_cast<int32_t>(cost), n->vias + 1, 0,
                  std::max(glayer.info[z].max_segment_tiles, 0));
      break;
    }
  }
}

// Turns the target side's chain around so that the target seed leads
// through the meeting into the source side.
gsearch_node* join(gsearch_node* target_meet, gsearch_node* source_meet) {
  gsearch_node* prev = source_meet;
  gsearch_node* n = target_meet;
  const int vias = target_meet->vias + source_meet->vias;
  while (n) {
    gsearch_node* next = n->parent;
    n->parent = prev;
    // Vias are recounted from the source: with 1 at the source meeting and 2 at the target one the
    // total is 3, so the target meeting gets 1 and the target seed 3. Cost and arrival bits stay
    // as the target front left them.
    n->vias = vias - n->vias;
    prev = n;
    n = next;
  }
  return prev;
}

}  // namespace

// Returns the target seed at the head of the joined chain, or null when the fronts never met. If
// one front runs out, the best meeting so far is still used. The chain lives in the node pool and
// lasts until groute_reset_nodes.
gsearch_node* groute_search(int rotation, bool source_hint, bool target_hint) {
  gsearch_front& S = gsearch.fronts[0];
  gsearch_front& T = gsearch.fronts[1];
  meeting m;
  gsearch_node* s = pop(S);
  gsearch_node* t = pop(T);
  bool s_hint = source_hint, t_hint = target_hint;
  auto done = [&]() { return m.source && std::max(S.current, T.current) >= m.bound; };
  auto work = [&](gsearch_node* n) {
    for (gsearch_node* o = gcell_nodes(n->cell); o; o = o->next_in_cell)
      if (o != n) {
        meet(n, m);
        break;
      }
    expand(n, rotation);
  };
  while (s && t) {
    // Before a meeting the turn goes to the front with the smaller current bucket, after it to the
    // one further along. A hint forces one turn. The two tests complement each other, so each
    // round works at least one node.
    const bool source_turn =
        s_hint || (m.source ? S.current >= T.current : bucket_count(S) <= bucket_count(T));
    if (source_turn) {
      s_hint = false;
      work(s);
      s = pop(S);
      if (done()) break;
    }
    if (!s) break;
    const bool target_turn = t_hint || (m.source ? S.current < T.current : bucket_count(T) <= bucket_count(S));
    if (target_turn) {
      t_hint = false;
      work(t);
      t = pop(T);
      if (done()) break;
    }
  }
  if (!m.source) return nullptr;
  return join(m.target, m.source);
}
