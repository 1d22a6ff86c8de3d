// The two search fronts of the global search: the node allocator, the
// generation stamp, the seeding of each side of a connection's gnet tree
// and the window the search may enter.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include "database/wire.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/gsearch_nodes.h"

// Sets up the state groute_search runs on, held in gsearch, search_window and the node pool.
// groute_prepare_search opens a new generation, resets the pool and walks each side of the
// connection twice: the first sweep measures the extents, the second links the seeds, whose
// priority depends on the other side's extent. Old cell lists and buckets are told by their stamp,
// so nothing is cleared between searches. The search calls back here to allocate, link and
// estimate its nodes.
gsearch_state gsearch;
gsearch_window search_window;

namespace {

constexpr int kChunk = 10000;

// Nodes come from chunks that do not move, so pointers to them stay good while the chunk list
// grows. The free list is threaded through next_in_bucket.
struct node_pool {
  std::vector<std::unique_ptr<gsearch_node[]>> chunks;
  size_t chunk = 0;
  int used = 0;
  gsearch_node* free_list = nullptr;
};
node_pool nodes;

}  // namespace

gsearch_node* gsearch_alloc_node() {
  gsearch_node* n = nodes.free_list;
  if (n) {
    nodes.free_list = n->next_in_bucket;
  } else {
    if (nodes.chunks.empty() || nodes.used == kChunk) {
      if (!nodes.chunks.empty()) ++nodes.chunk;
      if (nodes.chunk >= nodes.chunks.size()) nodes.chunks.emplace_back(new gsearch_node[kChunk]);
      nodes.used = 0;
    }
    n = &nodes.chunks[nodes.chunk][nodes.used++];
  }
  *n = gsearch_node{};
  return n;
}

// The node must be out of its bucket already, because the link it used there now holds the free
// list.
void gsearch_free_node(gsearch_node* n) {
  n->next_in_bucket = nodes.free_list;
  nodes.free_list = n;
}

// The chunks are kept and handed out again from the first, so a path returned by the last search
// is overwritten by the next one.
void groute_reset_nodes() {
  nodes.free_list = nullptr;
  nodes.chunk = 0;
  nodes.used = 0;
}

// One step of the generation makes the buckets and cell lists of the last search stale all at
// once.
int32_t stamp_next() { return ++gsearch.generation; }
int32_t stamp_current() { return gsearch.generation; }
void stamp_advance(int32_t n) { gsearch.generation += n; }

void gsearch_alloc_fronts() {
  gsearch.generation = 0;
  for (gsearch_front& f : gsearch.fronts) f.buckets.assign(kGBuckets, gsearch_bucket{});
  gsearch.cell_stamp.assign(gtile_grid.cells.size(), -1);
  gsearch.cell_nodes.assign(gtile_grid.cells.size(), nullptr);
}

void gsearch_free_fronts() {
  // Swapping with an empty vector gives the memory back, and the empty bucket list makes
  // groute_prepare_search allocate again.
  for (gsearch_front& f : gsearch.fronts) std::vector<gsearch_bucket>().swap(f.buckets);
  std::vector<int32_t>().swap(gsearch.cell_stamp);
  std::vector<gsearch_node*>().swap(gsearch.cell_nodes);
  nodes = node_pool{};
}

gsearch_node* gcell_nodes(int32_t cell) {
  if (cell < 0 || cell >= static_cast<int32_t>(gsearch.cell_stamp.size())) return nullptr;
  return gsearch.cell_stamp[cell] == gsearch.generation ? gsearch.cell_nodes[cell] : nullptr;
}

void gcell_restart_nodes(int32_t cell) {
  gsearch.cell_stamp[cell] = gsearch.generation;
  gsearch.cell_nodes[cell] = nullptr;
}

// Puts n at the head of its cell list and of the bucket for its priority, restarting either if its
// stamp is old. Equal priorities therefore come out last in, first out. The priority must lie
// within the bucket array, since it is not tested here.
void gsearch_link(gsearch_node* n) {
  if (gsearch.cell_stamp[n->cell] != gsearch.generation) gcell_restart_nodes(n->cell);
  n->next_in_cell = gsearch.cell_nodes[n->cell];
  gsearch.cell_nodes[n->cell] = n;
  gsearch_front& f = gsearch.fronts[n->front];
  gsearch_bucket& b = f.buckets[n->priority];
  if (b.stamp != gsearch.generation) b = gsearch_bucket{gsearch.generation, 0, nullptr};
  n->next_in_bucket = b.first;
  b.first = n;
  ++b.count;
  f.highest = std::max(f.highest, n->priority);
}

// Guesses the cost left from the cell to the box of the other front's seeds. Amounts are doubled
// because expand prices a step in both cells it joins. With a wire unit of 10, x = 3 and a box
// from 7 to 9, dx is 4 and adds 80.
int32_t gsearch_estimate(int32_t cell, int front) {
  int x, y, z;
  gtile_cell_position(cell, &x, &y, &z);
  const int* t = gsearch.fronts[front].target;
  const int dx = x < t[0] ? t[0] - x : x > t[2] ? x - t[2] : 0;
  const int dy = y < t[1] ? t[1] - y : y > t[3] ? y - t[3] : 0;
  const int32_t u = grun.wire_cost_unit;
  auto hops = [](int a, int b) {
    const int32_t h = glayer.pair_hops.empty() ? -1 : glayer.pair_hops[glayer.idx(a, b)];
    return h > 0 ? h : std::abs(a - b);
  };
  const int32_t w = z >= 1 && z <= glayer.n ? std::max(glayer.info[z].via_cost_up, 1) : 1;
  if (z < t[4]) return 2 * (u * (dx + dy) + hops(z, t[4]) * w);
  if (z > t[5]) return 2 * (u * (dx + dy) + hops(z, t[5]) * w);
  const gtile_typ* c = gtile_grid.cell(cell);
  const uint32_t pref = c ? (c->dir_word & gtile_dir::kPreferMask) >> 8 : 0;
  const int32_t ww = z >= 1 && z <= glayer.n ? glayer.info[z].wrong_way_cost : 1;
  if (pref == 1 || pref == 2) {
    const int32_t a = pref == 2 ? 2 * u * dy + 2 * dx * ww : 2 * u * dx + 2 * dy * ww;
    // The rest can be run the wrong way on this layer or by changing layers, and the cheaper
    // counts. For pref 2, u = 10, ww = 30, w = 20, dx = 5, dy = 2 and a single target layer, a is
    // 340 and the detour 160 + 140 = 300, so 300 is returned.
    return std::min(a, 2 * w * (t[4] == t[5] ? 4 : 2) + 2 * u * (dx + dy));
  }
  return 2 * u * (dx + dy);
}

namespace {

struct seed_walk {
  gwire_typ* routed;  // the connection being routed
  int front;
  int sweep;  // 0 extents only, 1 push seeds
  bool hint = false;
  std::unordered_set<const gterm_typ*> visited;
};

bool in_window(const gsearch_front& f, int x, int y, int z) {
  return x >= f.window[0] && x <= f.window[2] && y >= f.window[1] && y <= f.window[3] && z >= f.window[4] &&
         z <= f.window[5];
}

void widen(gsearch_front& f, int x, int y, int z) {
  f.ext[0] = std::min(f.ext[0], x), f.ext[1] = std::min(f.ext[1], y), f.ext[4] = std::min(f.ext[4], z);
  f.ext[2] = std::max(f.ext[2], x), f.ext[3] = std::max(f.ext[3], y), f.ext[5] = std::max(f.ext[5], z);
}

void push_seed(int front, int32_t cell, gpin_shape_typ* pin, gwire_shape_typ* seg, uint32_t blocked, uint8_t flags) {
  if (pin && blocked == 0) blocked = pin->flags & gpin_bits::kCodeMask;
  for (gsearch_node* m = gcell_nodes(cell); m; m = m->next_in_cell) {
    if (m->front != front) continue;
    // A wire seed gives way to a pin seed of the same front in its cell, while a further pin takes
    // over the directions earlier seeds block.
    if (seg && m->pin) return;
    if (pin) blocked |= m->blocked();
  }
  if (pin && blocked == 63u) return;
  const int32_t priority = gsearch_estimate(cell, front);
  if (priority >= kGImpassable) return;
  gsearch_node* n = gsearch_alloc_node();
  n->front = front;
  n->cell = cell;
  n->pin = pin;
  n->seg = seg;
  n->cost = 0;
  n->priority = priority;
  const gtile_typ* t = gtile_grid.cell(cell);
  n->run = t ? std::max(glayer.info[t->layer].max_segment_tiles, 0) : 0;
  n->width_ns = pin ? pin->width_a : 0;
  n->width_ew = pin ? pin->width_b : 0;
  n->bits = (blocked & 63u) << gnode_bits::kBlockedShift;
  n->flags = flags;
  gsearch_link(n);
}

void seed_cell(seed_walk& sw, int32_t cell, gpin_shape_typ* pin, gwire_shape_typ* seg, uint32_t blocked) {
  const gtile_typ* t = gtile_grid.cell(cell);
  if (!t) return;
  gsearch_front& f = gsearch.fronts[sw.front];
  if (!in_window(f, t->col, t->row, t->layer)) return;
  if (sw.sweep == 0) {
    // Pins without an exit must not stretch the extent that the other front aims at.
    if (pin && (pin->flags & gpin_bits::kCodeMask) == gpin_bits::kNoExit) return;
    widen(f, t->col, t->row, t->layer);
    return;
  }
  push_seed(sw.front, cell, pin, seg, blocked, 0);
}

void seed_pins(seed_walk& sw, gterm_typ* t) {
  for (gpin_typ* p = t->gpins; p; p = p->next)
    for (gpin_shape_typ* s = p->shapes; s; s = s->next) seed_cell(sw, s->cell, s, nullptr, 0);
}

// The cells of one gwire's path become seeds of the side.
void seed_path(seed_walk& sw, gwire_typ* w) {
  const gwire_shape_typ* last = gwire_last_segment(w);
  const bool wired = w->conn && w->conn->shape;
  // The hint ends up in groute_search, where it gives this side a turn in the first round whatever
  // the bucket sizes.
  if (wired) sw.hint = true;
  for (gwire_shape_typ* s = w->shapes; s; s = s->next) {
    const int d = gshape_direction(s);
    int c0, r0, z0, c1, r1, z1;
    gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
    gtile_cell_position(s->end_cell, &c1, &r1, &z1);
    // A bent diagonal leaves no cells to seed.
    if ((c0 != c1) + (r0 != r1) + (z0 != z1) > 1) continue;
    const bool planar = d >= 1 && d <= 4;
    auto turns = [&](const gwire_shape_typ* nb) {
      if (!nb) return false;
      const int e = gshape_direction(nb);
      int a, b, z;
      gtile_cell_position(nb->begin_cell, &a, &b, &z);
      return z == z0 && ((d <= 2 && (e == 3 || e == 4)) || (d >= 3 && d <= 4 && (e == 1 || e == 2)));
    };
    const gwire_shape_typ* prev = nullptr;
    for (gwire_shape_typ* q = w->shapes; q && q != s; q = q->next) prev = q;
    if (!planar) {
      if (s != w->shapes) seed_cell(sw, s->begin_cell, nullptr, s, 0);
      if (!(s == last && wired)) seed_cell(sw, s->end_cell, nullptr, s, 0);
      continue;
    }
    int32_t delta = 0;
    cell_step(d, true, &delta);
    // delta is the index distance of one cell in direction d. The loop reaches end_cell only
    // because the two ends differ on one axis at most.
    for (int32_t cell = s->begin_cell;; cell += delta) {
      const bool first = cell == s->begin_cell, end = cell == s->end_cell;
      if (!(first && s == w->shapes) && !(end && s == last && wired)) {
        uint32_t blocked;
        // Bit d - 1 closes direction d: 12 is bits 2 and 3, so directions 3 and 4, while 3 is bits
        // 0 and 1, so directions 1 and 2.
        if (!first && !end) blocked = d <= 2 ? 12u : 3u;
        else if (turns(first ? prev : s->next)) blocked = d <= 2 ? 15u : 3u;
        else blocked = 0;
        seed_cell(sw, cell, nullptr, s, blocked);
      }
      if (end) break;
    }
  }
}

// Walks the side of the gnet tree that holds t, without crossing the
// connection being routed; each gterm once.
void seed_side(seed_walk& sw, gterm_typ* start, bool with_paths) {
  std::vector<gterm_typ*> todo{start};
  while (!todo.empty()) {
    gterm_typ* t = todo.back();
    todo.pop_back();
    if (!t || !sw.visited.insert(t).second) continue;
    seed_pins(sw, t);
    for (gwire_typ* w = t->out_gwires; w; w = w->next_from) {
      // Skipping the routed connection keeps the two sides apart, and skipping a visited gterm
      // keeps the walk from seeding the gwire it came by again.
      if (w == sw.routed || sw.visited.count(gpin_gterm(w->to))) continue;
      if (with_paths) seed_path(sw, w);
      todo.push_back(gpin_gterm(w->to));
    }
    for (gwire_typ* w = t->in_gwires; w; w = w->next_to) {
      if (w == sw.routed || sw.visited.count(gpin_gterm(w->from))) continue;
      if (with_paths) seed_path(sw, w);
      todo.push_back(gpin_gterm(w->from));
    }
  }
}

// The extent starts inside out, low ends at the grid's size and high ends at 1, so the first widen
// sets both ends. Low above high is how an empty extent is told.
void reset_front(gsearch_front& f) {
  f.highest = f.current = 0;
  const int big[3] = {gtile_grid.cols, gtile_grid.rows, gtile_grid.layers};
  for (int k = 0; k < 3; ++k) {
    f.ext[k == 2 ? 4 : k] = big[k];
    f.ext[k == 2 ? 5 : k + 2] = 1;
    f.target[k == 2 ? 4 : k] = big[k];
    f.target[k == 2 ? 5 : k + 2] = 1;
  }
  f.window[0] = f.window[1] = f.window[4] = 1;
  f.window[2] = gtile_grid.cols, f.window[3] = gtile_grid.rows, f.window[5] = gtile_grid.layers;
}

}  // namespace

bool groute_prepare_search(gwire_typ* w, bool* source_hint, bool* target_hint, bool, int pass, int total) {
  *source_hint = *target_hint = false;
  if (gsearch.fronts[0].buckets.empty()) gsearch_alloc_fronts();
  // Stand-in until the rules answer the three junction settings the global
  // search reads (pin-to-pin only, the T-junction kind and the T-junction
  // terminal setting, net_tjunction_term_only) and design connections carry
  // the pin-to-pin flag: junctions are allowed everywhere.
  const bool with_paths = true;
  // The generation moves on before the pool is reset, so no current list can still point at nodes
  // about to be reused.
  stamp_next();
  groute_reset_nodes();
  for (gsearch_front& f : gsearch.fronts) reset_front(f);
  gterm_typ* ends[2] = {gpin_gterm(w->from), gpin_gterm(w->to)};
  // Both extents have to be complete before a seed is pushed, since push_seed ranks it by its
  // distance to the other side's.
  for (int side = 0; side < 2; ++side) {
    seed_walk sw{w, side, 0, false, {}};
    seed_side(sw, ends[side], with_paths);
  }
  gsearch_front& S = gsearch.fronts[0];
  gsearch_front& T = gsearch.fronts[1];
  if (pass != total && grun.wide_bundle_mode != 3 && !S.extent_empty() && !T.extent_empty()) {
    for (int k = 0; k < 2; ++k) {
      const int lo = k, hi = k + 2;
      if (T.ext[hi] < S.ext[lo]) {
        S.ext[lo] = S.ext[hi];
        T.ext[hi] = T.ext[lo];
      } else if (T.ext[lo] > S.ext[hi]) {
        S.ext[hi] = S.ext[lo];
        T.ext[lo] = T.ext[hi];
      }
    }
  }
  std::copy(T.ext, T.ext + 6, S.target);
  std::copy(S.ext, S.ext + 6, T.target);
  const int src[6] = {S.ext[0], S.ext[1], S.ext[2], S.ext[3], S.ext[4], S.ext[5]};
  const int tgt[6] = {T.ext[0], T.ext[1], T.ext[2], T.ext[3], T.ext[4], T.ext[5]};
  for (int side = 0; side < 2; ++side) {
    seed_walk sw{w, side, 1, false, {}};
    seed_side(sw, ends[side], with_paths);
    (side == 0 ? *source_hint : *target_hint) = sw.hint;
  }
  const bool whole = grun.second_try || grun.wide_bundle_mode == 3 || (pass == total && grun.mode != 0);
  if (whole) {
    search_window = gsearch_window{1, 1, gtile_grid.cols, gtile_grid.rows};
  } else {
    // The margin grows with the pass, 10 tiles in pass 1 and 20 in pass 3, but stays at 10 in mode
    // 0. The box is not clamped to the grid.
    const int M = 5 * (grun.mode == 0 ? 1 : pass) + 5;
    search_window = gsearch_window{std::min(src[0], tgt[0]) - M, std::min(src[1], tgt[1]) - M,
                                   std::max(src[2], tgt[2]) + M, std::max(src[3], tgt[3]) + M};
  }
  const bool lo_empty = src[0] > src[2] || src[4] > src[5];
  const bool hi_empty = tgt[0] > tgt[2] || tgt[4] > tgt[5];
  // False when a side gave no extent, as there is then nothing to search between.
  return !lo_empty && !hi_empty;
}
