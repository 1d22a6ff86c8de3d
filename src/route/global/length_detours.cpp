// Length rules of global routes: measuring a route against its limits and
// lengthening a route that is too short by detours over another layer.
#include "route/global/length_detours.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/layers.h"
#include "database/wire.h"
#include "route/control/length_limits.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "rules/constraint_methods.h"
#include "rules/rule_lookups.h"

namespace {

// Entry 0 holds the smallest time-length factor, entries from 1 each layer's factor relative to
// it. All are -1 when no layer has a factor, and weight_of then answers 1.0.
std::vector<double> weights;

using gdir::north_south;
using gdir::planar;

using cell_pos = gtile_cell_pos;
int32_t slot_of(const cell_pos& p) { return gtile_grid.cellIndex(p.c, p.r, p.z); }
gtile_typ* tile_at(const cell_pos& p) { return gtile_grid.at(p.c, p.r, p.z); }

// Planar steps as column and row offsets.
void step_of(int d, int* dc, int* dr) {
  *dc = d == gdir::kE ? 1 : d == gdir::kW ? -1 : 0;
  *dr = d == gdir::kN ? 1 : d == gdir::kS ? -1 : 0;
}

// Counts steps, not cells: from column 3 to column 7 is 4, although five cells are covered.
int32_t planar_cells(const gwire_shape_typ* s) {
  const cell_pos a = gtile_position_of(s->begin_cell), b = gtile_position_of(s->end_cell);
  return north_south(gwire_dir(s)) ? std::abs(b.r - a.r) : std::abs(b.c - a.c);
}

double weight_of(int z) { return z >= 1 && z < static_cast<int>(weights.size()) && weights[z] > 0 ? weights[z] : 1.0; }

bool via_room(const gtile_typ* t) { return t && t->via_cap > 0 && t->via_use < t->via_cap; }

// The cells a detour run keeps apart: 2 for the net's own corridor, 1 for
// the segment being examined (which a detour may leave from and return to).
class corridor_marks {
 public:
  // One byte for each cell of the grid on all layers, indexed like the grid itself. A later mark
  // overwrites an earlier one, so the order of marking matters.
  corridor_marks() : mark_(gtile_grid.cells.size(), 0) {}
  static constexpr int8_t kNet = 2, kExamined = 1;
  void mark(const gwire_shape_typ* s, int8_t value) {
    const int d = gwire_dir(s);
    if (!planar(d)) return;
    const cell_pos a = gtile_position_of(s->begin_cell), b = gtile_position_of(s->end_cell);
    int c0 = std::min(a.c, b.c), c1 = std::max(a.c, b.c), r0 = std::min(a.r, b.r), r1 = std::max(a.r, b.r);
    // The corridor is two cells wider on both sides of the segment but not longer at its ends. An
    // eastward run on row 5 marks rows 3 to 7, clipped to the grid.
    if (north_south(d)) c0 = std::max(c0 - 2, 1), c1 = std::min(c1 + 2, gtile_grid.cols);
    else r0 = std::max(r0 - 2, 1), r1 = std::min(r1 + 2, gtile_grid.rows);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (gtile_grid.at(c, r, a.z)) mark_[gtile_grid.cellIndex(c, r, a.z)] = value;
  }
  void mark_all(const gwire_typ* w, int8_t value) {
    for (const gwire_shape_typ* s = w->shapes; s; s = s->next) mark(s, value);
  }
  bool taken(const cell_pos& p) const { return mark_[slot_of(p)] == kNet; }

 private:
  std::vector<int8_t> mark_;
};

// The detour leaves the segment at r, returns to it at J and makes its lateral legs on layer. The
// cost starts at kGImpassable, so a candidate must be cheaper than that to be stored.
struct detour_choice {
  gwire_typ* wire = nullptr;
  gwire_shape_typ* seg = nullptr;
  cell_pos r, J;
  int via_dir = 0, layer = 0, side = 0, depth = 0;
  int32_t cost = kGImpassable;
};

// The lateral direction of a detour beside a segment of direction d.
int lateral_dir(int d, int side) {
  // Side 0 points to higher columns or rows and side 1 to lower ones; the side tests in
  // best_detour_on rely on this.
  if (north_south(d)) return side == 0 ? gdir::kE : gdir::kW;
  return side == 0 ? gdir::kN : gdir::kS;
}

cell_pos moved(cell_pos p, int d, int n) {
  int dc, dr;
  step_of(d, &dc, &dr);
  p.c += dc * n, p.r += dr * n;
  return p;
}
cell_pos on_layer(cell_pos p, int z) {
  p.z = z;
  return p;
}

// Prices a detour without changing the route: a via at r to layer k, a lateral leg there, a via
// back, a run parallel to the segment, and the mirror image down to J. Both ends of all four vias
// need room. shortfall is half of the missing length, as the lateral distance is covered twice.
int32_t detour_cost(const gwire_shape_typ* seg, const cell_pos& r, const cell_pos& J, int64_t shortfall, int k,
                    int side, const corridor_marks& marks, bool plain, int* depth_out) {
  const int d = gwire_dir(seg);
  const int64_t T = std::max(groute.tile_size, 1);
  // The depth wanted in tiles. A shortfall of 350 with tiles of 100 asks for 3; on a layer of
  // weight 1.5 a step counts 150, so 2 are enough.
  const int64_t a = plain ? shortfall / T : static_cast<int64_t>(shortfall / (T * weight_of(k)));
  const int e = lateral_dir(d, side);
  const int to_edge = e == gdir::kE ? gtile_grid.cols - r.c : e == gdir::kW ? r.c - 1 : e == gdir::kN ? gtile_grid.rows - r.r : r.r - 1;
  if (!via_room(tile_at(r)) || !via_room(tile_at(on_layer(r, k)))) return kGImpassable;
  const int32_t usage = seg->width;
  int64_t total = 0;
  // Lateral leg on the detour layer.
  int64_t i = 0;
  const int64_t reach = std::min<int64_t>(a, to_edge);
  cell_pos last = on_layer(r, k);
  // Goes out as far as the cells can be passed. Blocked cells merely end the leg and give a
  // shallower detour, while meeting the net's own corridor rejects the candidate. Step 0 is the
  // via cell, which is priced without the strict test.
  for (; i <= reach; ++i) {
    const cell_pos p = moved(on_layer(r, k), e, static_cast<int>(i));
    const gtile_typ* t = tile_at(p);
    if (!t) break;
    if (i > 0 && marks.taken(p)) return kGImpassable;
    const int32_t cost = gcell_side_cost(t->layer, t, usage, e, i > 0);
    if (cost >= kGImpassable) break;
    total += cost;
    last = p;
  }
  // The detour has to turn into direction d at the last cell; if that side has too little
  // capacity, the turn moves one cell back.
  if (i >= 1 && gtile_side_cap(tile_at(last), d) < 2) --i;
  // i is one past the last usable step here, whether the loop broke off or ran to its end.
  const int64_t depth = i - 1;
  if (depth < 1 || a - depth > 1500) return kGImpassable;
  const int dp = static_cast<int>(depth);
  const cell_pos turn = moved(r, e, dp);
  if (!via_room(tile_at(on_layer(turn, k))) || !via_room(tile_at(turn))) return kGImpassable;
  // Every missing step of depth costs 20, so deeper detours are favoured: 5 wanted and 3 reached
  // adds 40.
  total += (a - depth) * 20;
  // Parallel leg on the segment's layer, from the turn to beside J.
  const cell_pos end = moved(J, e, dp);
  for (cell_pos p = turn;; p = moved(p, d, 1)) {
    const gtile_typ* t = tile_at(p);
    if (!t || marks.taken(p)) return kGImpassable;
    total += gcell_side_cost(t->layer, t, usage, d, false);
    // Tested at each cell, as a single impassable cell already brings the total to the limit.
    if (total > kGImpassable - 1) return kGImpassable;
    if (p.c == end.c && p.r == end.r) break;
  }
  if (!via_room(tile_at(end)) || !via_room(tile_at(on_layer(end, k)))) return kGImpassable;
  // Return leg on the detour layer back to J.
  const int back = opposite_direction(e);
  // Stops one cell before J, whose via room is tested separately below.
  for (int n = 0; n < dp; ++n) {
    const cell_pos p = moved(on_layer(end, k), back, n);
    const gtile_typ* t = tile_at(p);
    if (!t || marks.taken(p)) return kGImpassable;
    total += gcell_side_cost(t->layer, t, usage, back, false);
  }
  if (!via_room(tile_at(J)) || !via_room(tile_at(on_layer(J, k)))) return kGImpassable;
  *depth_out = dp;
  return static_cast<int32_t>(std::min<int64_t>(total, kGImpassable));
}

// Cuts the segment at r and chains eight new ones behind it: via, lateral leg, via, parallel run,
// via, return leg, via and the rest of the old segment. The first or last piece has no length when
// r or J is an end of the segment, so remove_degenerate_segments must follow.
void insert_detour(const detour_choice& ch) {
  gwire_shape_typ* seg = ch.seg;
  const int d = gwire_dir(seg);
  const int v = ch.via_dir, nv = opposite_direction(v);
  const int e = lateral_dir(d, ch.side), ne = opposite_direction(e);
  // The old end cell, end code and wide bit are read before the segment is cut, since the last new
  // piece takes them over.
  const int32_t old_last = seg->end_cell;
  const int end_code = static_cast<int>((seg->dir_word >> 6) & 7u);
  const bool wide = (seg->dir_word & (1u << 9)) != 0;
  const int32_t demand = seg->width;
  const cell_pos r = ch.r, J = ch.J;
  const int k = ch.layer;
  const cell_pos points[] = {r,
                             on_layer(r, k),
                             moved(on_layer(r, k), e, ch.depth),
                             moved(r, e, ch.depth),
                             moved(J, e, ch.depth),
                             moved(on_layer(J, k), e, ch.depth),
                             on_layer(J, k),
                             J,
                             gtile_position_of(old_last)};
  // dirs[n] is the direction from points[n] to points[n + 1]; the two arrays must be changed
  // together.
  const int dirs[] = {v, e, nv, d, v, ne, nv, d};
  seg->end_cell = slot_of(r);
  seg->dir_word = (seg->dir_word & ~(7u << 6)) | (1u << 6);
  seg->length = planar_cells(seg);
  gwire_shape_typ* after = seg;
  for (int n = 0; n < 8; ++n) {
    const bool last = n == 7;
    after = gwire_add_segment(seg->gwire, after, slot_of(points[n]), slot_of(points[n + 1]), dirs[n], demand, 1,
                              last ? end_code : 1, wide);
  }
  after_gwire_change(seg->gwire);
}

// What the walk in length_rule_detours remembers for best_detour_on about the way into a segment:
// the last planar direction, and a single via just before the segment with the layer it came from.
// A second via in a row clears the via part.
struct walk_state {
  int state = 0;  // direction of the last short planar segment
  int pending_dir = 0, pending_layer = 0;
};

// The via after a segment, when the segment after that via is not a via.
struct look_ahead {
  int via_dir = 0, layer = 0, then_dir = 0;
};
// All fields stay 0 when no via follows or when two follow in a row. then_dir alone is 0 when the
// route ends after the via.
look_ahead look_after(const gwire_shape_typ* s) {
  look_ahead la;
  const gwire_shape_typ* v = s->next;
  if (!v || (gwire_dir(v) != gdir::kUp && gwire_dir(v) != gdir::kDown)) return la;
  const gwire_shape_typ* after = v->next;
  if (after && (gwire_dir(after) == gdir::kUp || gwire_dir(after) == gdir::kDown)) return la;
  la.via_dir = gwire_dir(v);
  la.layer = gtile_position_of(v->end_cell).z;
  la.then_dir = after ? gwire_dir(after) : 0;
  return la;
}

// The nearest layer above (up) or below z that a via joins to z; 0 when none.
int nearest_via_layer(int z, bool up) {
  if (glayer.pair_via.empty()) return 0;
  for (int o = up ? z + 1 : z - 1; o >= 1 && o <= glayer.n; o += up ? 1 : -1)
    if (glayer.pair_via[glayer.idx(z, o)]) return o;
  return 0;
}

// Tries every pair of leaving and returning cells at least three steps apart, with each reachable
// layer and both sides, and replaces best only for a strictly lower cost. The first candidate
// found therefore wins a tie, also across segments and routes.
void best_detour_on(gwire_typ* w, gwire_shape_typ* seg, const walk_state& ws, int64_t shortfall, bool plain,
                    corridor_marks& marks, detour_choice* best) {
  const int d = gwire_dir(seg);
  const cell_pos first = gtile_position_of(seg->begin_cell);
  const int n = planar_cells(seg) + 1;
  const look_ahead la = look_after(seg);
  const bool seg_vertical = north_south(d);
  // The segment's own corridor must not count as taken, or the parallel run beside it would be
  // refused at small depths. It is marked as the net's again at the end.
  marks.mark(seg, corridor_marks::kExamined);
  std::vector<bool> visited(glayer.n + 1);
  for (int i = 0; i < n; ++i) {
    const cell_pos r = moved(first, d, i);
    for (int j = i + 3; j < n; ++j) {
      const cell_pos J = moved(first, d, j);
      std::fill(visited.begin(), visited.end(), false);
      for (const int vdir : {gdir::kUp, gdir::kDown}) {
        const int o = nearest_via_layer(r.z, vdir == gdir::kUp);
        if (o == 0) continue;
        const int lo = std::min(r.z, o), hi = std::max(r.z, o);
        // When the nearest joined layer is two or more away, the layers that the via passes
        // through are tried as well, not just its far end.
        const bool long_path = hi - lo + 1 >= 3;
        for (int k = long_path ? lo : o; k <= (long_path ? hi : o); ++k) {
          if (k == r.z || visited[k]) continue;
          visited[k] = true;
          if (!tile_at(on_layer(r, k))) continue;
          const layer_typ* l = layer_record(k);
          if (!l || !l->routable) continue;
          if (long_path && !layer_on_via_path(r.z, o, k)) continue;
          if ((vdir == gdir::kUp) != (k > r.z)) continue;
          for (int side = 0; side < 2; ++side) {
            int bonus = 0;
            const bool state_vertical = north_south(ws.state);
            // The route came in from layer k at a right angle, close to r. That earlier segment
            // lies on the side it came from: after a southward run it lies to the north, so side 0
            // would lead the lateral leg back over it and is skipped.
            if (i < 3 && ws.pending_dir && ws.state && opposite_direction(ws.pending_dir) == vdir &&
                k == ws.pending_layer && seg_vertical != state_vertical) {
              const bool low_state = ws.state == gdir::kS || ws.state == gdir::kW;
              if ((side == 0 && low_state) || (side == 1 && !low_state)) continue;
            } else if (i == 0) {
              // A detour starting at the segment's first cell is preferred; each bonus point takes
              // 20 off the cost, as much as one step of missing depth.
              bonus = 1;
            }
            // The same test at the far end: the next segment runs on layer k, and the side it
            // heads for is skipped.
            if (n - 1 - j <= 3 && la.via_dir == vdir && la.layer == k && la.then_dir &&
                north_south(la.then_dir) != seg_vertical) {
              const bool high_then = la.then_dir == gdir::kN || la.then_dir == gdir::kE;
              if ((side == 0 && high_then) || (side == 1 && !high_then)) continue;
            } else if (j == n - 1) {
              ++bonus;
            }
            int depth = 0;
            // The bonus is also taken off an impassable result, which can thus come out up to 40
            // below kGImpassable and be stored as best. length_rule_detours allows for this when
            // it tests the cost.
            const int32_t cost = detour_cost(seg, r, J, shortfall, k, side, marks, plain, &depth) - 20 * bonus;
            if (cost < best->cost) *best = detour_choice{w, seg, r, J, vdir, k, side, depth, cost};
          }
        }
      }
    }
  }
  marks.mark(seg, corridor_marks::kNet);
}

}  // namespace

// The reference shows the weights of the latest layer_delay_weights call and changes with the next
// one.
const std::vector<double>& groute_delay_weights() { return weights; }

void layer_delay_weights(wire_typ* wire, bool* plain_max, bool* plain_min) {
  *plain_max = *plain_min = true;
  // -1 stands for no factor, also in entry 0 until the first factor is found. Factors 100 and 150
  // leave 100 in entry 0 and weights 1.0 and 1.5.
  weights.assign(glayer.n + 1, -1.0);
  for (int z = 1; z <= glayer.n; ++z) {
    int32_t i = 0;
    double v = 0;
    if (!wire_rule_kind_value(wire, z, RULE_VALUE_TIME_LENGTH_FACTOR, &i, &v) || v <= 0) continue;
    weights[z] = v;
    weights[0] = weights[0] <= 0 ? v : std::min(weights[0], v);
  }
  if (weights[0] <= 0) return;
  // A layer without a factor of its own weighs as the fastest one.
  for (int z = 1; z <= glayer.n; ++z) weights[z] = weights[z] > 0 ? weights[z] / weights[0] : 1.0;
  // Delay limits are what the weights measure; length limits stay plain.
  const length_limit_state& L = connection_lengths;
  // The flags follow whatever limits connection_lengths holds at the time of the call. Without any
  // factor the return above leaves both flags true.
  if (length_value_set(L.conn_max_room[METHOD_DELAY]) || length_value_set(L.net_max_room[METHOD_DELAY]))
    *plain_max = false;
  if (length_value_set(L.conn_min_short[METHOD_DELAY]) || length_value_set(L.net_min_short[METHOD_DELAY]))
    *plain_min = false;
}

// Vias add no length and a null route measures 0. When not plain, each run counts by its layer's
// weight: 4 steps of 100 at weight 1.5 give 600.
int64_t gwire_route_length(const gwire_typ* w, bool plain) {
  const int64_t T = groute.tile_size;
  int64_t total = 0;
  for (const gwire_shape_typ* s = w ? w->shapes : nullptr; s; s = s->next) {
    if (!planar(gwire_dir(s))) continue;
    const int64_t len = planar_cells(s) * T;
    total += plain ? len : static_cast<int64_t>(len * weight_of(gtile_position_of(s->end_cell).z));
  }
  return total;
}

// Prices extra demand on one side of a tile by how full that side would become. strict is for
// cells that are crossed: the opposite side must have capacity too.
int32_t gcell_side_cost(int layer, const gtile_typ* t, int32_t extra, int dir, bool strict) {
  if (!t || dir < gdir::kN || dir > gdir::kW || layer < 1 || layer >= static_cast<int>(glayer.info.size()))
    return kGImpassable;
  int side = dir;
  // A side without capacity is judged by the figures of the side opposite.
  if (gtile_side_cap(t, dir) == 0) side = opposite_direction(dir);
  if (strict && side == dir && gtile_side_cap(t, opposite_direction(dir)) < 2) return kGImpassable;
  const int32_t used = gtile_side_used(t, side), blk = gtile_side_blocked(t, side);
  const glayer_info& g = glayer.info[layer];
  const int64_t usage = int64_t{extra} + blk + used;
  const uint32_t pref = (t->dir_word & gtile_dir::kPreferMask) >> 8;
  const int32_t base = (pref == 1 && north_south(side)) || (pref == 2 && !north_south(side)) ? g.wrong_way_cost : 0;
  if (usage <= 0) return base;
  const int32_t cap = gtile_side_cap(t, side);
  // Also keeps a zero capacity out of the division below.
  if (cap < 2) return kGImpassable;
  int64_t p = usage * 100 / cap;
  if (groute.pin_opt_active) p /= 2;
  if (p <= grun.wire_threshold) return base;
  // The penalty is looked up by the percentage above the threshold, held at index 51. Capacity 200
  // with 20 blocked, 100 used and 60 extra is 90 percent; a threshold of 80 gives index 10.
  const int64_t k = std::min<int64_t>(p - grun.wire_threshold, 51);
  const int table = g.low_capacity < cap ? 0 : 1;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{base} + grun.penalty[table][0][k], kGImpassable));
}

void remove_degenerate_segments(gwire_typ* w) {
  if (!w) return;
  auto drop = [](gwire_shape_typ* s) {
    // Unlinked first, so that freeing the chain takes this segment alone.
    s->next = nullptr;
    gwire_shape_free_chain(s);
  };
  // Zero-length segments go first, because one lying between two vias would hide from the second
  // loop that the vias cancel out.
  for (gwire_shape_typ** p = &w->shapes; *p;) {
    gwire_shape_typ* s = *p;
    if (s->begin_cell == s->end_cell) {
      *p = s->next;
      drop(s);
    } else {
      p = &s->next;
    }
  }
  // A via followed at once by its reverse brings the route back to the same cell, so both go. This
  // happens when a detour starts or ends at a via of the route that leads to the detour layer.
  for (gwire_shape_typ** p = &w->shapes; *p;) {
    gwire_shape_typ* s = *p;
    gwire_shape_typ* t = s->next;
    const int d = gwire_dir(s);
    if (t && (d == gdir::kUp || d == gdir::kDown) && gwire_dir(t) == opposite_direction(d) &&
        t->end_cell == s->begin_cell) {
      *p = t->next;
      drop(s);
      drop(t);
    } else {
      p = &s->next;
    }
  }
  after_gwire_change(w);
}

// Returns 1 when the plain length exceeds the maximum and 2 when the delay-weighted length does. 0
// covers everything else, including a minimum that is still not met after the detours.
int length_rule_detours(gwire_typ* first, bool no_detour, bool skip_max, bool single) {
  if (!first || !first->conn || !gtile_grid.exists() || groute.tile_size <= 0) return 0;
  wire_typ* conn = first->conn;
  int32_t M = kLengthUnset, m = kLengthUnset;
  // A connection is held to the limits of its own sets (from-tos, groups),
  // each leaving room for what the rest of the set takes; a net to its net
  // sets' limits, over all its routes at once.
  if (single) {
    if (get_wire_length_limits(conn, &M, &m, false, true) == length_limit_code::kNone) return 0;
    M = connection_lengths.conn_length_max, m = connection_lengths.conn_length_min;
  } else if (!connection_net_length_limits(conn, &M, &m)) {
    return 0;
  }
  if (!length_value_set(M)) M = 0;
  if (!length_value_set(m)) m = 0;
  if (M <= 0 && m <= 0) return 0;
  bool plain_max = true, plain_min = true;
  // Has to come before the own-maximum lookups below, which fill connection_lengths anew for each
  // connection.
  layer_delay_weights(conn, &plain_max, &plain_min);
  std::vector<gwire_typ*> considered;
  for (gwire_typ* w = first; w; w = single ? nullptr : w->next)
    if (w->conn && !w->conn->fixed()) considered.push_back(w);
  // Detours for the net's minimum go only on routes that no maximum of
  // their own holds short.
  std::vector<gwire_typ*> lengthened = considered;
  if (!single)
    std::erase_if(lengthened, [](gwire_typ* w) {
      int32_t own_max = kLengthUnset, own_min = kLengthUnset;
      get_wire_length_limits(w->conn, &own_max, &own_min, false, true);
      return length_value_set(connection_lengths.conn_length_max);
    });
  int64_t Lmax = 0, Lmin = 0;
  for (const gwire_typ* w : considered) {
    // With one route still missing the total length is unknown, so nothing is judged.
    if (!w->shapes) return 0;
    Lmax += gwire_route_length(w, plain_max);
    Lmin += gwire_route_length(w, plain_min);
  }
  const int64_t T = groute.tile_size;
  // The maximum may be exceeded by up to one tile before it is reported.
  if (!skip_max && M > 0 && M < Lmax - T) return plain_max ? 1 : 2;
  if (no_detour || m <= 0) return 0;
  // Half the shortfall, since a detour adds its depth once going out and once coming back. A
  // minimum of 5000 against 3800 gives 600, a depth of 3 with tiles of 200.
  int64_t S = (m - Lmin) / 2;
  if (S < T) return 0;
  corridor_marks marks;
  for (const gwire_typ* w : considered) marks.mark_all(w, corridor_marks::kNet);
  // Each round inserts the one best detour over all the routes and searches again, as the new
  // shape changes corridors, usage and the remaining shortfall. Every detour is at least one tile
  // deep, so S shrinks each time.
  while (S >= T) {
    // Fresh in every round: the clean-up after an insertion may free the segment that the previous
    // choice points to.
    detour_choice best;
    for (gwire_typ* w : lengthened) {
      walk_state ws;
      for (gwire_shape_typ* s = w->shapes; s; s = s->next) {
        const int d = gwire_dir(s);
        if (d == gdir::kNone || d == 7) continue;
        if (d == gdir::kUp || d == gdir::kDown) {
          if (ws.pending_dir) ws.pending_dir = ws.pending_layer = 0;
          else ws.pending_dir = d, ws.pending_layer = gtile_position_of(s->begin_cell).z;
          continue;
        }
        // Three steps are the least that best_detour_on can place a detour on.
        if (planar_cells(s) > 2) best_detour_on(w, s, ws, S, plain_min, marks, &best);
        ws.state = d;
        ws.pending_dir = ws.pending_layer = 0;
      }
    }
    // An impassable candidate with both bonus points costs kGImpassable - 40, so only costs below
    // that are real detours.
    if (best.cost > kGImpassable - 41 || !best.wire) break;
    gwire_typ* W = best.wire;
    // The marks and the charges of the old shape have to be withdrawn before the insertion, while
    // the segments still describe them; both are renewed from the new shape afterwards.
    marks.mark_all(W, corridor_marks::kExamined);
    groute_charge_gwire(W, false, false, false);
    insert_detour(best);
    remove_degenerate_segments(W);
    marks.mark_all(W, corridor_marks::kNet);
    groute_charge_gwire(W, true, false, false);
    S -= plain_min ? T * best.depth : static_cast<int64_t>(T * weight_of(best.layer) * best.depth);
  }
  return 0;
}
