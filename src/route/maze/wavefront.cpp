// The order in which the growing probes meet the items of a strip, and the
// loops that hand each item to the obstacle or probe encounter.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KV_RANKED_PASSES 1
#endif

#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/control/router_debug.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool item_boxes_apart(const wave_item* a, const wave_item* b) {
  return a->xlo > b->xhi || a->xhi < b->xlo || a->ylo > b->yhi || a->yhi < b->ylo;
}

// The slanted comparison of diagonal mode; 0 when it does not decide.
long long slanted_compare(const wave_item* a, const wave_item* b) {
  if (item_boxes_apart(a, b)) return 0;
  if (a->slope != 0 && b->slope != 0 && a->slope != b->slope) return 0;
  long long acx = a->cx, acy = a->cy;
  const long long bcx = b->cx, bcy = b->cy;
  const int d = skyline.dir;
  if (d == DIR_N || d == DIR_S) {
    // A slanted A slides along its face to B's abscissa; a slanted B slides
    // to A's, which is the same as moving A by B's rise the other way.
    if (a->slope != 0) acy += (bcx - acx) * a->slope;
    else acy += (bcx - acx) * b->slope;
  } else {
    if (a->slope != 0) acx += (bcy - acy) * a->slope;
    else acx += (bcy - acy) * b->slope;
  }
  switch (d) {
    case DIR_N: return acy - bcy;
    case DIR_S: return bcy - acy;
    case DIR_E: return acx - bcx;
    default: return bcx - acx;
  }
}

bool overlaps_region(const wave_item* it) {
  const box_typ& r = skyline.region;
  return !(it->xlo > r.xhi || it->xhi < r.xlo || it->ylo > r.yhi || it->yhi < r.ylo);
}

// A jump, squeeze or jump-aside probe passes the object it jumped.
bool jumped_by(const probe_typ* parent, const wave_item* it) {
  if (!parent) return false;
  const bool jumper = (parent->sflags & (probe_side::kJump | probe_side::kSqueeze)) ||
                      (parent->pflags & probe_flags::kJumpAsideKind);
  return jumper && parent->jumped && parent->jumped == it->object;
}

void show_item(const wave_item* it) {
  if (!trace_output_on || log_level < 2 || !it->object) return;
  // Stand-in until the view can highlight an object (the connection debug
  // view prints its connection only): the item's box is printed before it.
  out_printf("## Current Wavefront (%d %d) (%d %d)\n", it->xlo, it->ylo, it->xhi, it->yhi);
  rtr_debug_connection(maze.from, maze.to, "Current Wavefront");
}

bool diag_obstacle(wave_item* it) { return rtrsk_diag_obstacle(it) > 0; }

bool meet_probe_item(wave_item* it, probe_typ* parent) {
  auto* item_probe = static_cast<probe_typ*>(it->object);
  if (item_probe == maze.old_probe || item_probe->dead()) return true;
  bool live = false;
  for (probe_typ* c = maze.child_head; c; c = c->nextProbe()) {
    if (c->cost >= route_costs.cost_limit) continue;
    live = true;
    if (!c->meets(*item_probe)) continue;
    if (!is_probe(maze.old_probe) && item_probe->psource == maze.old_probe) continue;
    probe_meets_probe(item_probe, c);
  }
  (void)parent;
  return live;
}

}  // namespace

int wave_compare(const wave_item* a, const wave_item* b) {
  if (route_control.diagonal_routing && (a->slope != 0 || b->slope != 0)) {
    const long long r = slanted_compare(a, b);
    if (r < 0) return -1;
    if (r > 0) return 1;
  }
  long long r;
  switch (skyline.dir) {
    case DIR_N: r = static_cast<long long>(a->ylo) - b->ylo; break;
    case DIR_S: r = static_cast<long long>(b->yhi) - a->yhi; break;
    case DIR_E: r = static_cast<long long>(a->xlo) - b->xlo; break;
    default: r = static_cast<long long>(b->xhi) - a->xhi; break;
  }
  if (r != 0) return r < 0 ? -1 : 1;
  const bool ga = (a->flags & wave_flags::kGoal) != 0, gb = (b->flags & wave_flags::kGoal) != 0;
  if (ga != gb) return ga ? -1 : 1;
  return 0;
}

int rtr_frontier(bool report) {
  skyline_state& k = skyline;
  for (int i = 1; i < k.count; ++i) {
    if (wave_compare(k.items[static_cast<size_t>(i)].order, k.items[static_cast<size_t>(i + 1)].order) > 0) {
      if (report) out_printf("wavefront out of order %d\n", k.count);
      return 1;
    }
  }
  return 0;
}

namespace {

// The orthogonal order of an item as one number: the near edge turned so
// that the smaller comes first, a goal before a non-goal on the same edge.
// Two items compare exactly as wave_compare compares them when neither is
// slanted, so a sort by key moves the entries as the comparison would.
long long wave_key(const wave_item* it, int dir) {
  long long edge;
  switch (dir) {
    case DIR_N: edge = it->ylo; break;
    case DIR_S: edge = -static_cast<long long>(it->yhi); break;
    case DIR_E: edge = it->xlo; break;
    default: edge = -static_cast<long long>(it->xhi); break;
  }
  return edge * 2 + ((it->flags & wave_flags::kGoal) ? 0 : 1);
}

bool any_slanted(const skyline_state& k) {
  for (int i = 1; i <= k.count; ++i)
    if (k.items[static_cast<size_t>(i)].slope != 0) return true;
  return false;
}

// The gaps of the shell sorts: 1, 4, 13, 40, ..., the first the smallest
// above n / 9.
int first_gap(int n) {
  int gap = 1;
  if (n / 9 >= 1)
    while (gap <= n / 9) gap = 3 * gap + 1;
  return gap;
}

// Shell sort of positions 1 to n; an entry moves up only past one that is
// after it.
template <typename T, typename After>
void shell_sort(std::vector<T>& a, int n, After after) {
  for (int gap = first_gap(n); gap > 0; gap /= 3) {
    for (int i = gap + 1; i <= n; ++i) {
      const T v = a[static_cast<size_t>(i)];
      int j = i;
      while (j > gap && after(a[static_cast<size_t>(j - gap)], v)) {
        a[static_cast<size_t>(j)] = a[static_cast<size_t>(j - gap)];
        j -= gap;
      }
      a[static_cast<size_t>(j)] = v;
    }
  }
}

// The same sort over words whose bits above `low` are the key: one word
// goes after another when its key is larger. Most entries move by none or
// one or two places in a pass, in no pattern a branch could learn, so the
// first steps of each move are taken without jumps; the rest of a longer
// move goes on as above. Position 0 of the table is read but never moved.
void shell_sort_words(std::vector<uint64_t>& table, int n, uint64_t low) {
  constexpr int kSteps = 2;
  uint64_t* const a = table.data();
  for (int gap = first_gap(n); gap > 0; gap /= 3) {
    for (int i = gap + 1; i <= n; ++i) {
      const uint64_t v = a[i];
      const uint64_t v_top = v | low;
      int j = i;
      bool moving = true;
      for (int s = 0; s < kSteps; ++s) {
        const int p = j - gap;
        const uint64_t before = a[p > 0 ? p : 0];
        moving = moving & (p > 0) & (before > v_top);
        a[j] = moving ? before : a[j];
        j = moving ? p : j;
      }
      if (moving)
        while (j > gap && a[j - gap] > v_top) {
          a[j] = a[j - gap];
          j -= gap;
        }
      a[j] = v;
    }
  }
}

#if KV_RANKED_PASSES
bool ranked_passes_available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }();
  return available;
}

// For each of the first m words, how many of the padded words lie below it
// (the words are distinct, the padding above them all): its place in their
// order. Four comparisons a step and no jump that depends on the data; four
// words are ranked together, so that each load serves four of them.
__attribute__((target("avx2"))) int32_t lanes_sum(__m256i v) {
  const __m128i sum = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<int32_t>(_mm_cvtsi128_si64(sum) + _mm_extract_epi64(sum, 1));
}
__attribute__((target("avx2"))) void rank_words(const int64_t* w, int m, int padded, int32_t* rank) {
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const __m256i v0 = _mm256_set1_epi64x(w[i]), v1 = _mm256_set1_epi64x(w[i + 1]);
    const __m256i v2 = _mm256_set1_epi64x(w[i + 2]), v3 = _mm256_set1_epi64x(w[i + 3]);
    __m256i b0 = _mm256_setzero_si256(), b1 = b0, b2 = b0, b3 = b0;
    for (int j = 0; j < padded; j += 4) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j));
      b0 = _mm256_sub_epi64(b0, _mm256_cmpgt_epi64(v0, x));
      b1 = _mm256_sub_epi64(b1, _mm256_cmpgt_epi64(v1, x));
      b2 = _mm256_sub_epi64(b2, _mm256_cmpgt_epi64(v2, x));
      b3 = _mm256_sub_epi64(b3, _mm256_cmpgt_epi64(v3, x));
    }
    rank[i] = lanes_sum(b0), rank[i + 1] = lanes_sum(b1), rank[i + 2] = lanes_sum(b2), rank[i + 3] = lanes_sum(b3);
  }
  for (; i < m; ++i) {
    const __m256i v = _mm256_set1_epi64x(w[i]);
    __m256i below = _mm256_setzero_si256();
    for (int j = 0; j < padded; j += 4)
      below = _mm256_sub_epi64(below, _mm256_cmpgt_epi64(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j))));
    rank[i] = lanes_sum(below);
  }
}

// The same passes as shell_sort_words, each worked out by ranks. A pass of
// gap g moves every entry only past entries of its own class (places equal
// modulo g) whose keys are larger, so within each class it is a stable sort
// by key: an entry's place after the pass is the count of its class's
// entries with a smaller key, or an equal key and an earlier place. The
// ranks come from comparisons whose outcome steers no jump, where the
// insertions' jumps follow the data and are seldom foreseen.
void shell_sort_words_by_rank(std::vector<uint64_t>& table, int n, uint64_t low) {
  static std::vector<uint64_t> now, next;
  static std::vector<int64_t> words;
  static std::vector<int32_t> rank;
  now.assign(table.begin(), table.begin() + n + 1);
  next.resize(static_cast<size_t>(n) + 1);
  words.resize(static_cast<size_t>(n) + 4);
  rank.resize(static_cast<size_t>(n) + 4);
  // The signed comparison orders the words as unsigned ones once their top
  // bits are turned over.
  constexpr uint64_t kTop = uint64_t{1} << 63;
  for (int gap = first_gap(n); gap > 0; gap /= 3) {
    for (int r = 1; r <= gap && r <= n; ++r) {
      int m = 0;
      for (int p = r; p <= n; p += gap, ++m)
        words[static_cast<size_t>(m)] = static_cast<int64_t>(((now[static_cast<size_t>(p)] & ~low) | static_cast<uint64_t>(m)) ^ kTop);
      const int padded = (m + 3) & ~3;
      for (int k = m; k < padded; ++k) words[static_cast<size_t>(k)] = INT64_MAX;
      rank_words(words.data(), m, padded, rank.data());
      for (int k = 0; k < m; ++k)
        next[static_cast<size_t>(r + rank[static_cast<size_t>(k)] * gap)] = now[static_cast<size_t>(r + k * gap)];
    }
    std::swap(now, next);
  }
  std::copy(now.begin() + 1, now.begin() + n + 1, table.begin() + 1);
}
#endif

// The same passes as shell_sort_words, each worked out from where it puts
// an entry rather than by moving entries. A pass of gap g is a stable sort
// by key within each class of places equal modulo g: walking every entry in
// key order, equal keys in place order, and giving each the next place of
// its class puts every entry where the insertions would. The key order is
// found once (a radix sort); each pass after the first walks in it by a
// counting sort of the places into the groups of equal keys. Every step is
// a fixed number of loads and stores an entry, where the insertions' jumps
// follow the data; `low` is a mask of the low bits, n at most its value.
void shell_sort_words_by_classes(std::vector<uint64_t>& table, int n, uint64_t low) {
  static std::vector<uint64_t> sorted, spare, at, next_at;
  static std::vector<uint32_t> group_start, group_end, offset, walk, class_of, count, top;
  const int low_bits = __builtin_popcountll(low);
  const size_t size = static_cast<size_t>(n) + 1;
  sorted.resize(size), spare.resize(size), group_start.resize(size), group_end.resize(size), offset.resize(size);
  at.resize(size), next_at.resize(size), walk.resize(size), class_of.resize(size);
  uint64_t kmin = UINT64_MAX, kmax = 0;
  for (int p = 1; p <= n; ++p) {
    const uint64_t k = table[static_cast<size_t>(p)] >> low_bits;
    kmin = std::min(kmin, k), kmax = std::max(kmax, k);
  }
  for (int p = 1; p <= n; ++p)
    sorted[static_cast<size_t>(p - 1)] =
        ((table[static_cast<size_t>(p)] >> low_bits) - kmin) << low_bits | static_cast<uint64_t>(p);
  const int key_bits = kmax == kmin ? 0 : 64 - __builtin_clzll(kmax - kmin);
  // The words by key, equal keys in their places: sorted least digit first,
  // a stable pass per byte of the key's span, all the bytes counted in one
  // read of the words.
  const int digits = (key_bits + 7) / 8;
  static uint32_t bucket[8][256];
  for (int d = 0; d < digits; ++d) std::fill(bucket[d], bucket[d] + 256, 0u);
  for (int i = 0; i < n; ++i) {
    const uint64_t k = sorted[static_cast<size_t>(i)] >> low_bits;
    for (int d = 0; d < digits; ++d) ++bucket[d][(k >> (8 * d)) & 255];
  }
  for (int d = 0; d < digits; ++d) {
    uint32_t* const b = bucket[d];
    // A digit all the words share moves nothing.
    if (b[(sorted[0] >> (low_bits + 8 * d)) & 255] == static_cast<uint32_t>(n)) continue;
    uint32_t sum = 0;
    for (int j = 0; j < 256; ++j) {
      const uint32_t c = b[j];
      b[j] = sum;
      sum += c;
    }
    const int s = low_bits + 8 * d;
    for (int i = 0; i < n; ++i) {
      const uint64_t w = sorted[static_cast<size_t>(i)];
      spare[b[(w >> s) & 255]++] = w;
    }
    std::swap(sorted, spare);
  }
  // Entries of one key form a group; the groups' starts in key order stay
  // the same through the passes. at[q]: the entry at place q now, as its
  // group above its place before the sort, so that a pass reads an entry's
  // group where it reads the entry.
  int groups = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t w = sorted[static_cast<size_t>(i)];
    if (i == 0 || (w >> low_bits) != (sorted[static_cast<size_t>(i - 1)] >> low_bits))
      group_start[static_cast<size_t>(groups++)] = static_cast<uint32_t>(i);
    at[w & low] = static_cast<uint64_t>(groups - 1) << 32 | (w & low);
    walk[static_cast<size_t>(i)] = static_cast<uint32_t>(w & low);
  }
  // A pass walks the places by key, equal keys in place order (a counting
  // sort into the groups; the first pass has that walk already), and gives
  // each its class's next place.
  bool first = true;
  for (int gap = first_gap(n); gap > 0; gap /= 3) {
    if (!first) {
      // Filled from both ends at once, the first half's places rising from
      // each group's start and the second half's falling from its end: two
      // counts in flight, where one waits on the count it stored last when
      // neighbouring places share a key.
      std::copy(group_start.begin(), group_start.begin() + groups, offset.begin());
      std::copy(group_start.begin() + 1, group_start.begin() + groups, group_end.begin());
      group_end[static_cast<size_t>(groups - 1)] = static_cast<uint32_t>(n);
      int lo = 1, hi = n;
      for (; lo < hi; ++lo, --hi) {
        walk[offset[at[static_cast<size_t>(lo)] >> 32]++] = static_cast<uint32_t>(lo);
        walk[--group_end[at[static_cast<size_t>(hi)] >> 32]] = static_cast<uint32_t>(hi);
      }
      if (lo == hi) walk[offset[at[static_cast<size_t>(lo)] >> 32]++] = static_cast<uint32_t>(lo);
    }
    first = false;
    if (gap == 1) {
      for (int i = 0; i < n; ++i) next_at[static_cast<size_t>(i + 1)] = at[walk[static_cast<size_t>(i)]];
    } else if (gap == 4 && n < (4 << 16)) {
      // Four classes: their counts as four fields of one register (each below
      // 2^16 here), where an array's counts would wait on the store of the
      // entry before.
      uint64_t counts = 0;
      for (int i = 0; i < n; ++i) {
        const uint32_t q = walk[static_cast<size_t>(i)];
        const uint32_t r = (q - 1) & 3;
        const uint32_t c = static_cast<uint32_t>(counts >> (16 * r)) & 0xFFFF;
        counts += uint64_t{1} << (16 * r);
        next_at[r + 1 + 4 * c] = at[q];
      }
    } else {
      count.assign(static_cast<size_t>(gap), 0);
      // Row by row, so that no jump depends on where a row ends.
      for (int row = 1; row <= n; row += gap)
        for (int r = 0, end = std::min(gap, n + 1 - row); r < end; ++r)
          class_of[static_cast<size_t>(row + r)] = static_cast<uint32_t>(r);
      // From both ends of the walk as above: the first half takes each
      // class's places rising from its first, the second half falling from
      // its last.
      const uint32_t g = static_cast<uint32_t>(gap);
      top.resize(static_cast<size_t>(gap));
      for (int r = 0; r < gap; ++r) top[static_cast<size_t>(r)] = static_cast<uint32_t>((n - r - 1) / gap + 1);
      int i = 0, j = n - 1;
      for (; i < j; ++i, --j) {
        const uint32_t q = walk[static_cast<size_t>(i)], q2 = walk[static_cast<size_t>(j)];
        const uint32_t r = class_of[q], r2 = class_of[q2];
        next_at[r + 1 + g * count[r]++] = at[q];
        next_at[r2 + 1 + g * --top[r2]] = at[q2];
      }
      if (i == j) {
        const uint32_t q = walk[static_cast<size_t>(i)];
        const uint32_t r = class_of[q];
        next_at[r + 1 + g * count[r]++] = at[q];
      }
    }
    std::swap(at, next_at);
  }
  for (int i = 1; i <= n; ++i) spare[static_cast<size_t>(i)] = table[at[static_cast<size_t>(i)] & 0xFFFFFFFFu];
  std::copy(spare.begin() + 1, spare.begin() + n + 1, table.begin() + 1);
}

// The passes of shell_sort_words, by ranks or by classes where that is
// quicker: the ranks cost about n * n / 4 steps of four comparisons against
// the insertions' few steps an entry, the classes a few steps an entry a
// pass beside a radix sort's fixed cost, so strips of a dozen to a couple
// of hundred entries gain most by ranks and larger ones by classes
// (measured on random tables with and without shared keys).
void sort_keyed_words(std::vector<uint64_t>& table, int n, uint64_t low) {
  if (n > 200) return shell_sort_words_by_classes(table, n, low);
#if KV_RANKED_PASSES
  if (n >= 12 && ranked_passes_available()) return shell_sort_words_by_rank(table, n, low);
#endif
  shell_sort_words(table, n, low);
}

}  // namespace

// The strips of a large search are sorted hundreds of thousands of times,
// each over a few hundred items. Without slanted items the comparison reads
// only each item's key, which is worked out once per sort and packed above
// the item's place in the table: the sort then moves one word per entry, and
// one entry goes after another exactly when its key is larger, since the
// places below the key never decide.
void sort_wavefront() {
  skyline_state& k = skyline;
  const int n = k.count;
  constexpr int kPlaceBits = 30;
  constexpr uint64_t kPlaceMask = (uint64_t{1} << kPlaceBits) - 1;
  if ((route_control.diagonal_routing && any_slanted(k)) || static_cast<uint64_t>(n) > kPlaceMask) {
    static std::vector<wave_item*> order;
    order.resize(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) order[static_cast<size_t>(i)] = k.items[static_cast<size_t>(i)].order;
    shell_sort(order, n, [](const wave_item* a, const wave_item* b) { return wave_compare(a, b) > 0; });
    for (int i = 1; i <= n; ++i) k.items[static_cast<size_t>(i)].order = order[static_cast<size_t>(i)];
    return;
  }
  static std::vector<uint64_t> table;
  static std::vector<wave_item*> before;
  table.resize(static_cast<size_t>(n) + 1);
  before.resize(static_cast<size_t>(n) + 1);
  // Keys run from -2^32 to 2^32 + 1: shifted up by 2^32 they take 34 bits,
  // which leaves 30 for the place.
  // One loop per direction, so that the direction is not asked per item.
  auto fill = [&](auto dir) {
    for (int i = 1; i <= n; ++i) {
      wave_item* it = k.items[static_cast<size_t>(i)].order;
      before[static_cast<size_t>(i)] = it;
      const uint64_t key = static_cast<uint64_t>(wave_key(it, dir) + (int64_t{1} << 32));
      table[static_cast<size_t>(i)] = key << kPlaceBits | static_cast<uint64_t>(i);
    }
  };
  switch (k.dir) {
    case DIR_N: fill(std::integral_constant<int, DIR_N>{}); break;
    case DIR_S: fill(std::integral_constant<int, DIR_S>{}); break;
    case DIR_E: fill(std::integral_constant<int, DIR_E>{}); break;
    default: fill(std::integral_constant<int, DIR_W>{}); break;
  }
  sort_keyed_words(table, n, kPlaceMask);
  for (int i = 1; i <= n; ++i)
    k.items[static_cast<size_t>(i)].order = before[table[static_cast<size_t>(i)] & kPlaceMask];
}

int process_wavefront_item(wave_item* it) {
  const bool inner_keepout = (it->flags & wave_flags::kJoinable) && it->object &&
                             (it->object->objKind() == OBJ_KEEPOUT || it->object->objKind() == OBJ_WIRE_KEEPOUT);
  wave_item inner{};
  if (inner_keepout) {
    inner = *it;
    inner.xlo += it->halo, inner.ylo += it->halo, inner.xhi -= it->halo, inner.yhi -= it->halo;
    inner.clearance = inner.halo = 0;
    inner.order = &inner;
  }
  const bool strip_goal = !route_attempt.pair_routing;
  int live = 0;
  probe_typ* before = nullptr;
  for (probe_typ* c = maze.child_head; c; before = c, c = c->nextProbe()) {
    if (c->cost >= route_costs.cost_limit) continue;
    ++live;
    if (!c->meets(it->box())) continue;
    if (inner_keepout) {
      const bool vertical = c->dir() == DIR_N || c->dir() == DIR_S;
      const bool contained = vertical ? (c->xlo >= it->xlo && c->xhi <= it->xhi) : (c->ylo >= it->ylo && c->yhi <= it->yhi);
      if (contained) {
        probe_add_cost(c, route_costs.keepout_halo);
        if (c->cost < route_costs.cost_limit && c->meets(inner.box())) horizon(&inner, c, before, false, false, strip_goal);
        continue;
      }
    }
    horizon(it, c, before, false, false, strip_goal);
  }
  return live;
}

namespace {

// Visits the items of the strip in wavefront order: probes meet the new
// probes, obstacles go to the loop's own step, and goals met are processed
// after the strip (merging clips in diagonal mode).
bool visit_items(probe_typ* parent, bool (*obstacle)(wave_item*), int merge) {
  skyline_state& k = skyline;
  bool goal_met = false;
  bool alive = true;
  for (int i = 1; i <= k.count && alive; ++i) {
    wave_item* it = k.items[static_cast<size_t>(i)].order;
    if (log_level > 1) show_item(it);
    if (!overlaps_region(it)) continue;
    if (is_probe(it->object)) {
      alive = route_control.diagonal_routing ? rtrsk_diag_probe(it) > 0 : meet_probe_item(it, parent);
      continue;
    }
    if (jumped_by(parent, it)) continue;
    if (it->flags & wave_flags::kGoal) goal_met = true;
    alive = obstacle(it);
  }
  if (!route_attempt.pair_routing && goal_met) process_trg(merge);
  return alive;
}

bool orthogonal_obstacle(wave_item* it) { return process_wavefront_item(it) > 0; }

}  // namespace

bool visit_wavefront(probe_typ* parent) { return visit_items(parent, orthogonal_obstacle, 0); }

bool process_wavefront_diag(probe_typ* parent) { return visit_items(parent, diag_obstacle, 1); }
