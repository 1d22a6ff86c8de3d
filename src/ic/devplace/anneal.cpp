#include "ic/devplace/anneal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/term.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/move_mix.h"
#include "ic/devplace/place_random.h"
#include "ic/devplace/place_run.h"
#include "runtime/event_hooks.h"

namespace {

int64_t ann_length_along(const dlp_comp& c, int direction) {
  return direction == 0 ? int64_t{c.master.xhi} - c.master.xlo : int64_t{c.master.yhi} - c.master.ylo;
}

int64_t ann_gap(int a, int b, int direction) {
  const dlp_type_table& t = dlp_comp_types();
  if (a < 0 || b < 0 || a >= static_cast<int>(t.types.size()) || b >= static_cast<int>(t.types.size())) return 0;
  const dlp_spacing_entry& e = t.types[static_cast<size_t>(a)].spacing[static_cast<size_t>(b)];
  return std::max<int64_t>(0, direction == 0 ? e.x : e.y);
}

int64_t ann_low(const dlp_comp& c, int direction) { return direction == 0 ? c.placed().xlo : c.placed().ylo; }

// Whether the packed segment keeps every component inside it and apart
// from its neighbours at their spacing.
bool ann_segment_legal(const dlp_design& d, const dlp_segment& s, const std::vector<int>& comps) {
  const int dir = s.direction;
  const int64_t lo = dir == 0 ? s.box.xlo : s.box.ylo, hi = dir == 0 ? s.box.xhi : s.box.yhi;
  int64_t end = lo;
  int prev = -1;
  for (int ci : comps) {
    const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    const int64_t at = ann_low(c, dir);
    const int64_t need = prev < 0 ? lo : end + ann_gap(d.comps[static_cast<size_t>(prev)].type, c.type, dir);
    if (at < need) return false;
    end = at + ann_length_along(c, dir);
    prev = ci;
  }
  return end <= hi;
}

bool ann_segment_takes(const dlp_segment& s, const dlp_comp& c) {
  if (c.type < 0 || c.type >= 32 || !(s.allowed_types & (1u << c.type))) return false;
  return !s.allowed_orients || (s.allowed_orients & c.orient);
}

// A segment a trial touched: its list and whether it was packed before.
struct ann_saved_row {
  int seg;
  std::vector<int> list;
  char packed;
};

// A component in one orientation: its box about its origin and its pins'
// offsets, in the order of its pin list.
struct ann_shape {
  uint8_t code = 0;
  box_typ master;
  std::vector<std::pair<int32_t, int32_t>> offsets;
};

struct ann_turned {
  int comp;
  uint8_t code;
};

struct ann_state {
  dlp_design& d;
  std::vector<std::vector<int>>& rows;
  std::vector<int> movables;  // in component order: the fixed key of every draw
  std::vector<int> segment_of;
  // The segments that take a component, one list for each type and
  // orientation the movables start with, shared by all of them.
  std::vector<int> target_list;  // by component: its list, -1 for none
  std::vector<std::vector<int>> target_lists;
  // Each list's segments by the low edge of their boxes, with the tallest
  // box's height: the reach test looks only at those near in height.
  struct by_low_edge {
    std::vector<std::pair<double, int>> segments;
    double tallest = 0;
  };
  std::vector<by_low_edge> target_heights;
  const std::vector<int>& targets_of(int ci) const {
    static const std::vector<int> kNone;
    const int k = target_list[static_cast<size_t>(ci)];
    return k < 0 ? kNone : target_lists[static_cast<size_t>(k)];
  }
  void collect_targets() {
    target_list.assign(d.comps.size(), -1);
    target_lists.clear();
    std::vector<std::pair<int, uint8_t>> keys;
    for (int ci : movables) {
      const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
      const std::pair<int, uint8_t> key{c.type, c.orient};
      size_t k = static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
      if (k == keys.size()) {
        keys.push_back(key);
        target_lists.emplace_back();
        for (size_t si = 0; si < d.window.segments.size(); ++si)
          if (ann_segment_takes(d.window.segments[si], c)) target_lists.back().push_back(static_cast<int>(si));
      }
      target_list[static_cast<size_t>(ci)] = static_cast<int>(k);
    }
    target_heights.assign(target_lists.size(), {});
    for (size_t k = 0; k < target_lists.size(); ++k) {
      by_low_edge& h = target_heights[k];
      for (int si : target_lists[k]) {
        const box_typ& b = d.window.segments[static_cast<size_t>(si)].box;
        h.segments.emplace_back(double{1} * b.ylo, si);
        h.tallest = std::max(h.tallest, double{1} * b.yhi - b.ylo);
      }
      std::sort(h.segments.begin(), h.segments.end());
    }
  }
  // The segments changed since the best placement was saved, marked by
  // segment.
  std::vector<int> since_best;
  std::vector<char> since_best_mark;
  // The components moved or turned since then, marked by component: a
  // save copies their places, not those of whole segments.
  std::vector<int> since_best_comps;
  std::vector<char> since_best_comp_mark;
  // By segment: its components stand where packing them would put them,
  // so a trial repacks only the stretch its change pushes.
  std::vector<char> packed;
  std::vector<long long> net_len;
  long long cost = 0;
  // The trial's bookkeeping: the segments it touched with their lists, the
  // places before it of the components it moved (a component may come more
  // than once, its first entry the oldest), the components it moved or
  // turned itself, their segments before it, the nets it changed.
  // The first saved_count entries of saved_rows are the trial's; the
  // entries after them keep their lists' storage for the next trials.
  std::vector<ann_saved_row> saved_rows;
  size_t saved_count = 0;
  ann_saved_row* saved_begin() { return saved_rows.data(); }
  ann_saved_row* saved_end() { return saved_rows.data() + saved_count; }
  // The segments in reach of a move, kept for their storage.
  std::vector<int> near;
  std::vector<dlp_place_before> saved_pos;
  std::vector<int> touched;
  std::vector<std::pair<int, int>> saved_segment;
  std::vector<int> net_stamp;
  std::vector<std::pair<int, long long>> saved_nets;
  int stamp = 0;
  // By component: its pins as (net, index in the net), and its shapes in
  // the orientations its segments take (empty unless it may turn).
  std::vector<std::vector<std::pair<int, int>>> pins_of;
  std::vector<std::vector<ann_shape>> shapes_of;
  std::vector<ann_turned> saved_turn;
  // The kinds a trial may draw and their shares.
  uint32_t permits = 0;
  dlp_move_mix mix;
  // How far a move or a swap reaches at the current temperature.
  double radius_x = 0, radius_y = 0;
  // Statistics of the sampling runs.
  double sum = 0, sum_sq = 0;
  long long samples = 0;
  bool sampling = false;

  ann_state(dlp_design& dd, std::vector<std::vector<int>>& rr) : d(dd), rows(rr) {}

  // The nets of each component, end to end: comps ci's are
  // nets_of[nets_from[ci]] up to nets_of[nets_from[ci + 1]].
  std::vector<int> nets_from, nets_of;
  // The segments' boxes as the reach test reads them.
  struct seg_box {
    double xlo, ylo, xhi, yhi;
  };
  std::vector<seg_box> seg_boxes;

  void prepare() {
    seg_boxes.clear();
    for (const dlp_segment& sg : d.window.segments)
      seg_boxes.push_back({double{1} * sg.box.xlo, double{1} * sg.box.ylo, double{1} * sg.box.xhi, double{1} * sg.box.yhi});
    nets_from.assign(1, 0);
    nets_of.clear();
    for (const std::vector<int>& nets : d.comp_nets) {
      nets_of.insert(nets_of.end(), nets.begin(), nets.end());
      nets_from.push_back(static_cast<int>(nets_of.size()));
    }
    nets_from.resize(d.comps.size() + 1, nets_from.back());
    packed.assign(d.window.segments.size(), 0);
    for (size_t si = 0; si < rows.size() && si < packed.size(); ++si)
      packed[si] = dlp_segment_is_packed(d, d.window.segments[si], rows[si]) ? 1 : 0;
  }

  void remember_segment(int si) {
    for (const ann_saved_row* r = saved_begin(); r != saved_end(); ++r)
      if (r->seg == si) return;
    if (saved_count == saved_rows.size()) saved_rows.emplace_back();
    ann_saved_row& r = saved_rows[saved_count++];
    r.seg = si;
    r.list.assign(rows[static_cast<size_t>(si)].begin(), rows[static_cast<size_t>(si)].end());
    r.packed = packed[static_cast<size_t>(si)];
  }

  // The trial moves or turns the component itself.
  void touch(int ci) {
    const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    saved_pos.push_back({ci, c.x, c.y});
    touched.push_back(ci);
  }

  // Packs the touched segments; false when one of them no longer fits.
  bool legalise() {
    for (ann_saved_row* rp = saved_begin(); rp != saved_end(); ++rp) {
      ann_saved_row& r = *rp;
      const size_t si = static_cast<size_t>(r.seg);
      const dlp_segment& s = d.window.segments[si];
      std::vector<int>& list = rows[si];
      bool legal;
      if (r.packed) {
        // The entries that differ from the list before, and the places of
        // the components the trial moved or turned.
        const std::vector<int>& old = r.list;
        const size_t n = list.size(), m = old.size();
        size_t first = 0;
        while (first < n && first < m && list[first] == old[first]) ++first;
        size_t same_end = 0;
        while (same_end < n - std::min(first, n) && same_end < m - std::min(first, m) &&
               list[n - 1 - same_end] == old[m - 1 - same_end])
          ++same_end;
        size_t last = first < n ? std::max(first, n - 1 - same_end) : 0;
        if (first >= n) first = n;
        for (int ci : touched) {
          if (segment_of[static_cast<size_t>(ci)] != r.seg) continue;
          const size_t k = index_in(r.seg, ci);
          if (k >= n) continue;
          if (first >= n) first = last = k;
          else first = std::min(first, k), last = std::max(last, k);
        }
        // Nothing changed but entries taken off the end: the rest stands.
        legal = first >= n || dlp_repack_segment(d, s, list, first, last, saved_pos);
      } else {
        for (int ci : list) {
          const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
          saved_pos.push_back({ci, c.x, c.y});
        }
        dlp_pack_segment(d, s, list);
        legal = ann_segment_legal(d, s, list) && dlp_segment_is_packed(d, s, list);
      }
      packed[si] = legal ? 1 : 0;
      if (!legal) return false;
    }
    return true;
  }

  // The cost change of the nets of the components the trial moved or
  // turned: packing a long row shifts only the few next to the change, and
  // the nets of the rest keep their length.
  long long reprice() {
    ++stamp;
    long long delta = 0;
    auto price = [&](int ci) {
      for (int k = nets_from[static_cast<size_t>(ci)]; k < nets_from[static_cast<size_t>(ci) + 1]; ++k) {
        const int n = nets_of[static_cast<size_t>(k)];
        if (net_stamp[static_cast<size_t>(n)] == stamp) continue;
        net_stamp[static_cast<size_t>(n)] = stamp;
        const long long now = dlp_net_length(d, n);
        saved_nets.emplace_back(n, net_len[static_cast<size_t>(n)]);
        delta += now - net_len[static_cast<size_t>(n)];
        net_len[static_cast<size_t>(n)] = now;
      }
    };
    for (const dlp_place_before& p : saved_pos) price(p.comp);
    cost += delta;
    return delta;
  }

  // Takes the shape of the orientation; the origin stays.
  void apply_shape(int ci, uint8_t code) {
    dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    for (const ann_shape& sh : shapes_of[static_cast<size_t>(ci)]) {
      if (sh.code != code) continue;
      c.master = sh.master;
      c.orient = code;
      const auto& pins = pins_of[static_cast<size_t>(ci)];
      for (size_t k = 0; k < pins.size(); ++k) {
        dlp_pin& p = d.nets[static_cast<size_t>(pins[k].first)].pins[static_cast<size_t>(pins[k].second)];
        p.ox = sh.offsets[k].first;
        p.oy = sh.offsets[k].second;
      }
      return;
    }
  }

  void undo() {
    for (auto it = saved_turn.rbegin(); it != saved_turn.rend(); ++it) apply_shape(it->comp, it->code);
    for (auto it = saved_pos.rbegin(); it != saved_pos.rend(); ++it) {
      dlp_comp& c = d.comps[static_cast<size_t>(it->comp)];
      c.x = it->x, c.y = it->y;
    }
    for (ann_saved_row* r = saved_begin(); r != saved_end(); ++r) {
      rows[static_cast<size_t>(r->seg)].swap(r->list);
      packed[static_cast<size_t>(r->seg)] = r->packed;
    }
    for (const auto& s : saved_segment) segment_of[static_cast<size_t>(s.first)] = s.second;
    for (auto it = saved_nets.rbegin(); it != saved_nets.rend(); ++it) {
      cost -= net_len[static_cast<size_t>(it->first)] - it->second;
      net_len[static_cast<size_t>(it->first)] = it->second;
    }
    clear();
  }

  void clear() {
    saved_turn.clear();
    saved_count = 0;
    saved_pos.clear();
    touched.clear();
    saved_segment.clear();
    saved_nets.clear();
  }

  void set_low(dlp_comp& c, int dir, int64_t low) {
    const int64_t v = std::clamp<int64_t>(low - (dir == 0 ? c.master.xlo : c.master.ylo), INT32_MIN + 1, INT32_MAX);
    if (dir == 0) c.x = static_cast<int32_t>(v);
    else c.y = static_cast<int32_t>(v);
  }

  // Where the component stands in the segment's list; the walk over the
  // list's numbers is quicker than a search that reads the components.
  size_t index_in(int si, int ci) const {
    const std::vector<int>& list = rows[static_cast<size_t>(si)];
    return static_cast<size_t>(std::find(list.begin(), list.end(), ci) - list.begin());
  }

  void leave(int ci, int si) {
    std::vector<int>& list = rows[static_cast<size_t>(si)];
    list.erase(list.begin() + static_cast<long>(index_in(si, ci)));
  }

  // A random segment that takes the component within the reach of its
  // middle, or -1.
  int segment_in_reach(int ci) {
    const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    const box_typ p = c.placed();
    const double mx = (double{1} * p.xlo + p.xhi) / 2, my = (double{1} * p.ylo + p.yhi) / 2;
    near.clear();
    const int k = target_list[static_cast<size_t>(ci)];
    if (k < 0) return segment_of[static_cast<size_t>(ci)];
    // A unit of slack either way keeps every segment the test below takes.
    const by_low_edge& h = target_heights[static_cast<size_t>(k)];
    const double from = my - radius_y - h.tallest - 1, to = my + radius_y + 1;
    for (auto it = std::lower_bound(h.segments.begin(), h.segments.end(), std::make_pair(from, INT_MIN));
         it != h.segments.end() && it->first <= to; ++it) {
      const seg_box& b = seg_boxes[static_cast<size_t>(it->second)];
      const double gx = mx < b.xlo ? b.xlo - mx : mx > b.xhi ? mx - b.xhi : 0;
      const double gy = my < b.ylo ? b.ylo - my : my > b.yhi ? my - b.yhi : 0;
      if (gx <= radius_x && gy <= radius_y) near.push_back(it->second);
    }
    // In the order of the segments, as the draw below expects.
    std::sort(near.begin(), near.end());
    if (near.empty()) return segment_of[static_cast<size_t>(ci)];
    return near[static_cast<size_t>(dlpRandomBelow(static_cast<int32_t>(near.size())))];
  }

  // A place along the segment for the component's low end, drawn within
  // the reach of where it is; false when it does not fit the segment.
  bool place_in_reach(const dlp_comp& c, const dlp_segment& s, int64_t& at) {
    const int dir = s.direction;
    int64_t lo = dir == 0 ? s.box.xlo : s.box.ylo;
    int64_t hi = (dir == 0 ? s.box.xhi : s.box.yhi) - ann_length_along(c, dir);
    if (hi < lo) return false;
    const int64_t own = ann_low(c, dir);
    const int64_t reach = static_cast<int64_t>(dir == 0 ? radius_x : radius_y);
    lo = std::max(lo, own - reach);
    hi = std::min(hi, own + reach);
    if (hi < lo) {
      // Out of reach of its own place: anywhere along the segment.
      lo = dir == 0 ? s.box.xlo : s.box.ylo;
      hi = (dir == 0 ? s.box.xhi : s.box.yhi) - ann_length_along(c, dir);
    }
    // Drawn within the 31-bit range of the draw.
    const int64_t span = std::min<int64_t>(hi - lo, INT32_MAX - 1);
    at = lo + dlpRandomBetween(0, static_cast<int32_t>(span));
    return true;
  }

  // Moves a random movable to a random place within its reach, in a
  // segment that takes it.  false when no trial could be made.
  bool trial_move() {
    const int ci = movables[static_cast<size_t>(dlpRandomBelow(static_cast<int32_t>(movables.size())))];
    dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    const int to = segment_in_reach(ci);
    if (to < 0) return false;
    const dlp_segment& s = d.window.segments[static_cast<size_t>(to)];
    const int dir = s.direction;
    int64_t at = 0;
    if (!place_in_reach(c, s, at)) return false;
    const int from = segment_of[static_cast<size_t>(ci)];
    remember_segment(from);
    remember_segment(to);
    saved_segment.emplace_back(ci, from);
    leave(ci, from);
    // Put just before the component that starts at that place; a packed
    // segment is in order along it.
    std::vector<int>& list = rows[static_cast<size_t>(to)];
    const auto pos = std::partition_point(list.begin(), list.end(), [&](int k) {
      return ann_low(d.comps[static_cast<size_t>(k)], dir) < at;
    });
    list.insert(pos, ci);
    touch(ci);
    set_low(c, dir, at);
    segment_of[static_cast<size_t>(ci)] = to;
    return true;
  }

  // A random movable turns to another orientation its segment takes,
  // keeping the lower-left corner of its placed box; false when it has
  // none.
  bool trial_rotate() {
    const int ci = movables[static_cast<size_t>(dlpRandomBelow(static_cast<int32_t>(movables.size())))];
    const std::vector<uint8_t> codes = turns_of(ci, false);
    if (codes.empty()) return false;
    turn(ci, codes[static_cast<size_t>(dlpRandomBelow(static_cast<int32_t>(codes.size())))]);
    return true;
  }

  // The orientations the component's segment takes that it has a shape
  // for, its own first when asked, else without it.
  std::vector<uint8_t> turns_of(int ci, bool with_own) const {
    const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    const dlp_segment& s = d.window.segments[static_cast<size_t>(segment_of[static_cast<size_t>(ci)])];
    std::vector<uint8_t> codes;
    if (with_own) codes.push_back(c.orient);
    for (const ann_shape& sh : shapes_of[static_cast<size_t>(ci)])
      if (sh.code != c.orient && (!s.allowed_orients || (s.allowed_orients & sh.code))) codes.push_back(sh.code);
    return codes;
  }

  // Turns the component within the trial, the lower-left corner of its
  // placed box kept.
  void turn(int ci, uint8_t code) {
    dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    if (c.orient == code) return;
    remember_segment(segment_of[static_cast<size_t>(ci)]);
    touch(ci);
    saved_turn.push_back({ci, c.orient});
    const box_typ before = c.placed();
    apply_shape(ci, code);
    c.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{before.xlo} - c.master.xlo, INT32_MIN + 1, INT32_MAX));
    c.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{before.ylo} - c.master.ylo, INT32_MIN + 1, INT32_MAX));
  }

  // The orientation search of two neighbours: every pair of orientations
  // their segments take, each kept when the rows stay legal and the
  // wiring falls below the best; true when one was kept.
  bool orient_pair(int a, int b, long long& best_cost) {
    bool kept = false;
    const std::vector<uint8_t> codes_a = turns_of(a, true), codes_b = turns_of(b, true);
    if (codes_a.size() < 2 && codes_b.size() < 2) return false;
    for (uint8_t ca : codes_a)
      for (uint8_t cb : codes_b) {
        if (ca == codes_a.front() && cb == codes_b.front()) continue;
        turn(a, ca);
        turn(b, cb);
        if (greedy_keep(best_cost)) kept = true;
      }
    return kept;
  }

  // A random movable trades places with the component nearest to a place
  // within its reach, each into the other's segment.
  bool trial_swap() {
    const int32_t count = static_cast<int32_t>(movables.size());
    const int a = movables[static_cast<size_t>(dlpRandomBelow(count))];
    const int to = segment_in_reach(a);
    if (to < 0) return false;
    const std::vector<int>& list = rows[static_cast<size_t>(to)];
    if (list.empty()) return false;
    int64_t at = 0;
    if (!place_in_reach(d.comps[static_cast<size_t>(a)], d.window.segments[static_cast<size_t>(to)], at)) return false;
    // The segment's components are in their order along it.
    const int dir_to = d.window.segments[static_cast<size_t>(to)].direction;
    const auto after = std::partition_point(list.begin() + 1, list.end(), [&](int k) {
      return ann_low(d.comps[static_cast<size_t>(k)], dir_to) <= at;
    });
    const int b = *(after - 1);
    if (a == b) return false;
    const int sa = segment_of[static_cast<size_t>(a)], sb = segment_of[static_cast<size_t>(b)];
    dlp_comp& ca = d.comps[static_cast<size_t>(a)];
    dlp_comp& cb = d.comps[static_cast<size_t>(b)];
    if (!ann_segment_takes(d.window.segments[static_cast<size_t>(sb)], ca) ||
        !ann_segment_takes(d.window.segments[static_cast<size_t>(sa)], cb))
      return false;
    remember_segment(sa);
    remember_segment(sb);
    saved_segment.emplace_back(a, sa);
    saved_segment.emplace_back(b, sb);
    std::vector<int>& la = rows[static_cast<size_t>(sa)];
    std::vector<int>& lb = rows[static_cast<size_t>(sb)];
    const size_t ia = index_in(sa, a), ib = index_in(sb, b);
    la[ia] = b;
    lb[ib] = a;
    const int dir_a = d.window.segments[static_cast<size_t>(sa)].direction;
    const int dir_b = d.window.segments[static_cast<size_t>(sb)].direction;
    const int64_t low_a = ann_low(ca, dir_a), low_b = ann_low(cb, dir_b);
    touch(a);
    touch(b);
    set_low(ca, dir_b, low_b);
    set_low(cb, dir_a, low_a);
    segment_of[static_cast<size_t>(a)] = sb;
    segment_of[static_cast<size_t>(b)] = sa;
    return true;
  }

  // Puts comps[order[i]] into the place of comps[i] (its segment and its
  // low end there); false when a segment does not take what it gets.
  bool trial_permute(const std::vector<int>& comps, const std::vector<int>& order) {
    const size_t k = comps.size();
    std::vector<int> seg(k);
    std::vector<int64_t> low(k);
    for (size_t i = 0; i < k; ++i) {
      seg[i] = segment_of[static_cast<size_t>(comps[i])];
      const dlp_segment& sg = d.window.segments[static_cast<size_t>(seg[i])];
      if (!ann_segment_takes(sg, d.comps[static_cast<size_t>(comps[static_cast<size_t>(order[i])])])) return false;
      low[i] = ann_low(d.comps[static_cast<size_t>(comps[i])], sg.direction);
    }
    for (size_t i = 0; i < k; ++i) {
      remember_segment(seg[i]);
      saved_segment.emplace_back(comps[i], seg[i]);
    }
    std::vector<size_t> at(k);
    for (size_t i = 0; i < k; ++i) at[i] = index_in(seg[i], comps[i]);
    for (size_t i = 0; i < k; ++i) {
      const int ci = comps[static_cast<size_t>(order[i])];
      rows[static_cast<size_t>(seg[i])][at[i]] = ci;
      touch(ci);
      set_low(d.comps[static_cast<size_t>(ci)], d.window.segments[static_cast<size_t>(seg[i])].direction, low[i]);
      segment_of[static_cast<size_t>(ci)] = seg[i];
    }
    return true;
  }

  // The greedy judgement of a change: kept only when the rows stay legal
  // and the cost falls strictly below the best; true when kept.
  bool greedy_keep(long long& best_cost) {
    if (!legalise()) {
      undo();
      return false;
    }
    reprice();
    if (cost < best_cost) {
      best_cost = cost;
      clear();
      return true;
    }
    undo();
    return false;
  }

  // One trial: 0 accepted, 1 rejected, 2 none possible.  improved: the
  // cost fell below the best.
  int trial(double t) {
    ++d.anneal_trials;
    // A single permitted kind needs no draw.
    const int kind = dlpdpCountMoveKinds(permits) == 1
                         ? (permits & dlp_permit::kMove ? kDlpMove : permits & dlp_permit::kSwap ? kDlpSwap : kDlpRotate)
                         : dlpdpChooseMoveKind(mix, dlpRandomUnit(), false);
    const bool made = kind == kDlpSwap ? trial_swap() : kind == kDlpRotate ? trial_rotate() : trial_move();
    if (!made) {
      undo();
      return 2;
    }
    if (!legalise()) {
      undo();
      return 1;
    }
    const long long delta = reprice();
    if (sampling) {
      sum += static_cast<double>(delta);
      sum_sq += static_cast<double>(delta) * static_cast<double>(delta);
      ++samples;
    }
    if (dlpdpAcceptTest(delta, t)) {
      for (const ann_saved_row* r = saved_begin(); r != saved_end(); ++r)
        if (!since_best_mark[static_cast<size_t>(r->seg)]) {
          since_best_mark[static_cast<size_t>(r->seg)] = 1;
          since_best.push_back(r->seg);
        }
      for (const dlp_place_before& p : saved_pos)
        if (!since_best_comp_mark[static_cast<size_t>(p.comp)]) {
          since_best_comp_mark[static_cast<size_t>(p.comp)] = 1;
          since_best_comps.push_back(p.comp);
        }
      clear();
      return 0;
    }
    undo();
    return 1;
  }
};

// The shapes of every movable in each orientation one of its segments
// takes, read from the design by turning the component there and back;
// true when some movable has more than one.
bool ann_record_shapes(ann_state& s) {
  dlp_design& d = s.d;
  s.pins_of.assign(d.comps.size(), {});
  s.shapes_of.assign(d.comps.size(), {});
  for (size_t n = 0; n < d.nets.size(); ++n)
    for (size_t k = 0; k < d.nets[n].pins.size(); ++k)
      if (d.nets[n].pins[k].comp >= 0)
        s.pins_of[static_cast<size_t>(d.nets[n].pins[k].comp)].emplace_back(static_cast<int>(n), static_cast<int>(k));
  bool any = false;
  for (int ci : s.movables) {
    dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    if (!c.design) continue;
    uint32_t codes = 0;
    for (int si : s.targets_of(ci)) {
      const uint8_t m = d.window.segments[static_cast<size_t>(si)].allowed_orients;
      codes |= m ? m : 255u;
    }
    codes &= ~uint32_t{c.orient};
    if (!codes) continue;
    const uint8_t own = c.orient;
    const auto& pins = s.pins_of[static_cast<size_t>(ci)];
    const auto take = [&] {
      ann_shape sh;
      sh.code = c.orient;
      sh.master = c.master;
      for (const auto& pk : pins) {
        const dlp_pin& p = d.nets[static_cast<size_t>(pk.first)].pins[static_cast<size_t>(pk.second)];
        sh.offsets.emplace_back(p.term ? p.term->x - c.design->x : p.ox, p.term ? p.term->y - c.design->y : p.oy);
      }
      s.shapes_of[static_cast<size_t>(ci)].push_back(std::move(sh));
    };
    take();
    for (uint8_t code = 1; code; code = static_cast<uint8_t>(code << 1)) {
      if (!(codes & code)) continue;
      dlp_turn_comp(c, code);
      // A design that cannot turn it leaves its orientation.
      if (c.orient == code) take();
    }
    dlp_turn_comp(c, own);
    if (s.shapes_of[static_cast<size_t>(ci)].size() > 1) any = true;
    // The design's turns moved nothing in the model but its box.
    s.apply_shape(ci, own);
  }
  return any;
}

struct ann_best {
  std::vector<std::pair<int32_t, int32_t>> pos;
  std::vector<uint8_t> orient;
  std::vector<std::vector<int>> rows;
  std::vector<int> segment_of;
  long long cost = 0;
};

void ann_forget_since_best(ann_state& s) {
  for (int si : s.since_best) s.since_best_mark[static_cast<size_t>(si)] = 0;
  s.since_best.clear();
  for (int ci : s.since_best_comps) s.since_best_comp_mark[static_cast<size_t>(ci)] = 0;
  s.since_best_comps.clear();
}

// Saving copies only the segments and components changed since the last
// save; the first save copies everything.
void ann_save_best(ann_state& s, ann_best& b) {
  if (b.pos.size() != s.d.comps.size()) {
    b.pos.resize(s.d.comps.size());
    b.orient.resize(s.d.comps.size());
    for (size_t i = 0; i < s.d.comps.size(); ++i) {
      b.pos[i] = {s.d.comps[i].x, s.d.comps[i].y};
      b.orient[i] = s.d.comps[i].orient;
    }
    b.rows = s.rows;
    b.segment_of = s.segment_of;
  } else {
    for (int si : s.since_best) b.rows[static_cast<size_t>(si)] = s.rows[static_cast<size_t>(si)];
    for (int ci : s.since_best_comps) {
      const dlp_comp& c = s.d.comps[static_cast<size_t>(ci)];
      b.pos[static_cast<size_t>(ci)] = {c.x, c.y};
      b.orient[static_cast<size_t>(ci)] = c.orient;
      b.segment_of[static_cast<size_t>(ci)] = s.segment_of[static_cast<size_t>(ci)];
    }
  }
  ann_forget_since_best(s);
  b.cost = s.cost;
}

// Restoring puts back the segments changed since the save and reprices
// the nets of their components.
void ann_restore_best(ann_state& s, const ann_best& b) {
  std::vector<int> comps;
  for (int si : s.since_best) {
    for (int ci : s.rows[static_cast<size_t>(si)]) comps.push_back(ci);
    s.rows[static_cast<size_t>(si)] = b.rows[static_cast<size_t>(si)];
    for (int ci : s.rows[static_cast<size_t>(si)]) comps.push_back(ci);
  }
  for (int ci : comps) {
    if (s.d.comps[static_cast<size_t>(ci)].orient != b.orient[static_cast<size_t>(ci)])
      s.apply_shape(ci, b.orient[static_cast<size_t>(ci)]);
    s.d.comps[static_cast<size_t>(ci)].x = b.pos[static_cast<size_t>(ci)].first;
    s.d.comps[static_cast<size_t>(ci)].y = b.pos[static_cast<size_t>(ci)].second;
    s.segment_of[static_cast<size_t>(ci)] = b.segment_of[static_cast<size_t>(ci)];
  }
  ++s.stamp;
  for (int ci : comps)
    for (int n : s.d.comp_nets[static_cast<size_t>(ci)]) {
      if (s.net_stamp[static_cast<size_t>(n)] == s.stamp) continue;
      s.net_stamp[static_cast<size_t>(n)] = s.stamp;
      s.net_len[static_cast<size_t>(n)] = dlp_net_length(s.d, n);
    }
  for (int si : s.since_best)
    s.packed[static_cast<size_t>(si)] = dlp_segment_is_packed(s.d, s.d.window.segments[static_cast<size_t>(si)],
                                                              s.rows[static_cast<size_t>(si)]);
  ann_forget_since_best(s);
  s.cost = b.cost;
}

}  // namespace

double dlpdpCoolTemperature(double t, int mode) {
  if (mode != 1 && mode != 2) return t * 0.75;
  if (t < 0) return t;
  double f;
  if (mode == 2) f = t >= 5 ? 0.8 : t >= 1.5 ? 0.7 : 0.5;
  else if (t >= 40000) f = 0.8;
  else if (t >= 20000) f = 0.84;
  else if (t >= 10000) f = 0.88;
  else if (t >= 5000) f = 0.91;
  else if (t >= 200) f = 0.94;
  else if (t >= 100) f = 0.9;
  else if (t >= 50) f = 0.85;
  else if (t >= 5) f = 0.8;
  else if (t >= 1.5) f = 0.7;
  else f = 0.5;
  return t * f;
}

int dlpdpAcceptTest(long long delta, double t) {
  if (delta <= 0) return 1;
  if (t <= 0) return 0;
  const double p = std::exp(-static_cast<double>(delta) / t);
  return p > 0 && dlpRandomUnit() < p ? 1 : 0;
}

namespace {

// The kinds the switches permit.
uint32_t permits_from_controls() {
  uint32_t k = 0;
  if (dlp_control_int("dp_permit_move") != 0) k |= dlp_permit::kMove;
  if (dlp_control_int("dp_permit_group_move") != 0) k |= dlp_permit::kGroupMove;
  if (dlp_control_int("dp_permit_swap") != 0) k |= dlp_permit::kSwap;
  if (dlp_control_int("dp_permit_rotate") != 0) k |= dlp_permit::kRotate;
  return k;
}

int anneal_with(dlp_design& d, std::vector<std::vector<int>>& rows, bool local, uint32_t wanted) {
  ann_state s(d, rows);
  s.segment_of.assign(d.comps.size(), -1);
  for (size_t si = 0; si < rows.size(); ++si)
    for (int ci : rows[si]) s.segment_of[static_cast<size_t>(ci)] = static_cast<int>(si);
  for (size_t ci = 0; ci < d.comps.size(); ++ci)
    if (s.segment_of[ci] >= 0) s.movables.push_back(static_cast<int>(ci));
  s.collect_targets();
  s.since_best_mark.assign(d.window.segments.size(), 0);
  s.since_best_comp_mark.assign(d.comps.size(), 0);
  s.prepare();
  // Stand-in until group and folding moves are built: only moves, swaps
  // and rotations enter the mix, whatever the other permits say.
  if (wanted & dlp_permit::kMove) s.permits |= dlp_permit::kMove;
  if (wanted & dlp_permit::kSwap) s.permits |= dlp_permit::kSwap;
  if ((wanted & dlp_permit::kRotate) && dlp_control_int("fix_orient_flip") == 0 && ann_record_shapes(s))
    s.permits |= dlp_permit::kRotate;
  if (s.movables.size() < 2 || !s.permits) return 0;
  // The shares start equal at every temperature step.
  dlpdpUniformMoveMix(s.mix, s.permits);
  dlpdpCumulateMoveMix(s.mix);
  s.net_len.assign(d.nets.size(), 0);
  s.net_stamp.assign(d.nets.size(), 0);
  for (size_t n = 0; n < d.nets.size(); ++n) {
    s.net_len[n] = dlp_net_length(d, static_cast<int>(n));
    s.cost += s.net_len[n];
  }
  const double quit = dlp_control_real("dp_quit_temperature");
  const double factor = dlp_control_real("dp_quit_temperature_factor");
  const double initial_factor = dlp_control_real("dp_initial_temp_factor");
  const double inner = std::max(dlp_control_real("dp_internal_loop"), 0.0);
  const bool adaptive = dlp_control_int("dp_adaptive_temp") != 0;
  const int passes = dlp_control_int("dp_external_loop");
  const double n = static_cast<double>(s.movables.size());
  // Accept target and trial limit of one temperature step.
  const long long accept_target = static_cast<long long>(n * inner);
  const long long trial_limit = static_cast<long long>(n * std::max(std::log(n), 4.0) * inner);
  // The average size of the movables and the reach of a move: three of
  // them in the local annealing; else a share of the rows' area, from
  // four to eight of them; shrinking as it cools.
  double aw = 0, ah = 0;
  for (int ci : s.movables) {
    aw += static_cast<double>(ann_length_along(d.comps[static_cast<size_t>(ci)], 0));
    ah += static_cast<double>(ann_length_along(d.comps[static_cast<size_t>(ci)], 1));
  }
  aw /= n, ah /= n;
  const double area_w = static_cast<double>(int64_t{d.area.xhi} - d.area.xlo);
  const double area_h = static_cast<double>(int64_t{d.area.yhi} - d.area.ylo);
  double dx = 3 * aw, dy = 3 * ah;
  if (!local) {
    dx = std::clamp(std::trunc(area_w * dlp_control_real("dp_move_radius_x")), 4 * aw, 8 * aw);
    dy = std::clamp(std::trunc(area_h * dlp_control_real("dp_move_radius_y")), 4 * ah, 8 * ah);
  }
  auto set_reach = [&](double t, double t0) {
    double f = 1;
    if (local) f = t0 > 0 ? t / t0 : 1;
    else if (t > 0 && t0 > 0) {
      const double lt = std::log(t), l0 = std::log(t0);
      f = lt == 0 || l0 == 0 ? 0 : lt < 0 || l0 < 0 ? t / t0 : lt / l0;
    }
    s.radius_x = std::max(aw, f * std::min(dx, area_w));
    s.radius_y = std::max(ah, f * std::min(dy, area_h));
  };
  ann_best best;
  for (int pass = 0; pass < passes; ++pass) {
    ann_save_best(s, best);
    double g = quit * factor;
    if (g <= quit) g = quit + 0.01;
    // The start temperature from the spread of the cost changes of two
    // sampling runs.
    double t = g;
    set_reach(1, 1);
    for (int run = 0; run < 2; ++run) {
      s.sampling = true;
      s.sum = s.sum_sq = 0;
      s.samples = 0;
      for (long long k = 0; k < trial_limit; ++k) s.trial(t);
      s.sampling = false;
      if (s.samples > 0) {
        const double m = s.sum / static_cast<double>(s.samples);
        const double var = std::max(0.0, s.sum_sq / static_cast<double>(s.samples) - m * m);
        t = std::fabs(m) + std::sqrt(var);
      }
      if (s.cost <= best.cost) ann_save_best(s, best);
    }
    // The local annealing starts no hotter than g: it mends, it does not
    // rearrange.
    if (local && g < t)
      while (t > quit && t > g) t = dlpdpCoolTemperature(t, 1);
    t *= initial_factor;
    if (t <= quit) t = g;
    if (adaptive)
      while (t > 6553600) t = dlpdpCoolTemperature(t, 1);
    int no_improvement = 0, consecutive = 0;
    const double t0 = t;
    while (t > quit && accept_target > 0) {
      set_reach(t, t0);
      bool improved = false;
      long long accepted = 0, rejected = 0;
      while (rejected < trial_limit && accepted < accept_target) {
        const int r = s.trial(t);
        if (r != 0) {
          ++rejected;
          continue;
        }
        ++accepted;
        if (s.cost < best.cost) improved = true;
        if (s.cost <= best.cost) ann_save_best(s, best);
      }
      if (improved) no_improvement = consecutive = 0;
      else ++no_improvement, ++consecutive;
      if (consecutive >= 8 && t < 500) break;
      if (no_improvement >= 6) {
        if (t > 1000) ann_restore_best(s, best);
        no_improvement = 0;
        t = t < 1000 ? t * 5 / 6 : t * 2 / 3;
      }
      t = dlpdpCoolTemperature(t, 1);
    }
    ann_restore_best(s, best);
  }
  return 0;
}

}  // namespace

int dlp_anneal_rows(dlp_design& d, std::vector<std::vector<int>>& rows, bool local) {
  return anneal_with(d, rows, local, permits_from_controls());
}

int runFinalTuneUp(dlp_design& d, std::vector<std::vector<int>>& rows, bool no_rotation) {
  // A short, cool local annealing of single moves (and turns): it mends
  // the placement the quench left, it does not rearrange it.
  uint32_t wanted = dlp_permit::kMove | dlp_permit::kGroupMove;
  if (!no_rotation) wanted |= dlp_permit::kRotate;
  const int quick = dlp_control_int("dp_quick_reject");
  const double factor = dlp_control_real("dp_quit_temperature_factor");
  dlp_set_control_int("dp_quick_reject", 0);
  dlp_set_control_real("dp_quit_temperature_factor", factor * 0.0625);
  const int r = anneal_with(d, rows, true, wanted);
  dlp_set_control_real("dp_quit_temperature_factor", factor);
  dlp_set_control_int("dp_quick_reject", quick);
  return r;
}

namespace {

// Every ordering of k components but the one they are in.
std::vector<std::vector<int>> quench_orders(int k) {
  std::vector<int> o(static_cast<size_t>(k));
  for (int i = 0; i < k; ++i) o[static_cast<size_t>(i)] = i;
  std::vector<std::vector<int>> all;
  while (std::next_permutation(o.begin(), o.end())) all.push_back(o);
  return all;
}

// Tries every other order of the window of components and keeps what
// lowers the best cost; true when one was kept.
bool quench_window(ann_state& s, const std::vector<int>& window, long long& best_cost) {
  static const std::vector<std::vector<int>> orders3 = quench_orders(3), orders4 = quench_orders(4);
  const auto& orders = window.size() == 3 ? orders3 : orders4;
  bool kept = false;
  // The window's components in the places they are in now: a kept order
  // becomes the start of the next one.
  for (const std::vector<int>& order : orders) {
    if (!s.trial_permute(window, order)) {
      s.undo();
      continue;
    }
    if (s.greedy_keep(best_cost)) kept = true;
  }
  return kept;
}

// Windows of four consecutive components of the list (three when the list
// holds just three); 2 when the user stopped the pass.
int quench_list(ann_state& s, const std::vector<int>& list, long long& best_cost) {
  for (size_t c = 0; c < list.size(); ++c) {
    if (c >= 3) quench_window(s, {list[c - 3], list[c - 2], list[c - 1], list[c]}, best_cost);
    else if (list.size() == 3 && c == 2) quench_window(s, {list[0], list[1], list[2]}, best_cost);
    if (c % 25 == 0) {
      process_pending_events();
      if (stop_pass_requested()) return 2;
    }
  }
  return 0;
}

}  // namespace

int dlp_quench_rows(dlp_design& d, std::vector<std::vector<int>>& rows) {
  ann_state s(d, rows);
  s.segment_of.assign(d.comps.size(), -1);
  for (size_t si = 0; si < rows.size(); ++si)
    for (int ci : rows[si]) s.segment_of[static_cast<size_t>(ci)] = static_cast<int>(si);
  for (size_t ci = 0; ci < d.comps.size(); ++ci)
    if (s.segment_of[ci] >= 0) s.movables.push_back(static_cast<int>(ci));
  if (s.movables.size() < 3) return 0;
  s.since_best_mark.assign(d.window.segments.size(), 0);
  s.since_best_comp_mark.assign(d.comps.size(), 0);
  s.prepare();
  s.net_len.assign(d.nets.size(), 0);
  s.net_stamp.assign(d.nets.size(), 0);
  for (size_t n = 0; n < d.nets.size(); ++n) {
    s.net_len[n] = dlp_net_length(d, static_cast<int>(n));
    s.cost += s.net_len[n];
  }
  s.collect_targets();
  long long best_cost = s.cost;
  // A window of columns sweeps by x, then y; one of rows by y, then x.
  const bool columns = !d.window.segments.empty() && d.window.segments.front().direction == 1;
  auto by_yx = [&](int a, int b) {
    const dlp_comp& ca = d.comps[static_cast<size_t>(a)];
    const dlp_comp& cb = d.comps[static_cast<size_t>(b)];
    if (ca.y != cb.y) return ca.y < cb.y;
    return ca.x != cb.x ? ca.x < cb.x : a < b;
  };
  auto by_xy = [&](int a, int b) {
    const dlp_comp& ca = d.comps[static_cast<size_t>(a)];
    const dlp_comp& cb = d.comps[static_cast<size_t>(b)];
    if (ca.x != cb.x) return ca.x < cb.x;
    return ca.y != cb.y ? ca.y < cb.y : a < b;
  };
  std::vector<int> order = s.movables;
  if (columns) std::sort(order.begin(), order.end(), by_xy);
  else std::sort(order.begin(), order.end(), by_yx);
  // The search box grows by the smallest side of a movable each time.
  int64_t grow_x = dlp_control_int("gp_min_width"), grow_y = dlp_control_int("gp_min_height");
  if (grow_x <= 0) grow_x = d.window.min_width;
  if (grow_y <= 0) grow_y = d.window.min_height;
  const std::vector<int> sweep = order;
  std::vector<int> rank(d.comps.size(), 0);
  for (size_t k = 0; k < order.size(); ++k) rank[static_cast<size_t>(order[k])] = static_cast<int>(k);
  // A component stands against an edge of its segment or in its middle, so
  // it lies within its segment's band widened by the largest extent across;
  // only the segments whose widened band meets the search box can hold one
  // that meets it.  The sweep turns nothing, so the extents hold throughout.
  int64_t most_high = 0, most_wide = 0;
  for (int ci : order) {
    const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    most_high = std::max<int64_t>(most_high, int64_t{c.master.yhi} - c.master.ylo);
    most_wide = std::max<int64_t>(most_wide, int64_t{c.master.xhi} - c.master.xlo);
  }
  for (int ci : sweep) {
    const box_typ own = d.comps[static_cast<size_t>(ci)].placed();
    int64_t xhi = own.xhi, yhi = own.yhi;
    std::vector<int> kept;
    for (int j = 0; j < 4 && kept.size() <= 2; ++j) {
      xhi += grow_x, yhi += grow_y;
      kept.clear();
      // Placed components as they stand now, in the sweep's order.
      for (size_t si = 0; si < rows.size(); ++si) {
        const dlp_segment& sg = d.window.segments[si];
        const bool band_meets = sg.direction == 0
                                    ? sg.box.ylo - most_high < yhi && sg.box.yhi + most_high > own.ylo
                                    : sg.box.xlo - most_wide < xhi && sg.box.xhi + most_wide > own.xlo;
        if (!band_meets) continue;
        // The segment is in order along it: only the stretch that starts
        // less than the longest component before the box can reach into it.
        const std::vector<int>& list = rows[si];
        const int dir = sg.direction;
        const int64_t reach_from = dir == 0 ? own.xlo - most_wide : own.ylo - most_high;
        const int64_t reach_to = dir == 0 ? xhi : yhi;
        auto it = std::partition_point(list.begin(), list.end(), [&](int k) {
          return ann_low(d.comps[static_cast<size_t>(k)], dir) <= reach_from;
        });
        for (; it != list.end() && ann_low(d.comps[static_cast<size_t>(*it)], dir) < reach_to; ++it) {
          const box_typ b = d.comps[static_cast<size_t>(*it)].placed();
          if (b.xlo < xhi && b.xhi > own.xlo && b.ylo < yhi && b.yhi > own.ylo) kept.push_back(*it);
        }
      }
      std::sort(kept.begin(), kept.end(),
                [&](int a, int b) { return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)]; });
    }
    if (kept.size() < 3) continue;
    if (kept.size() > 5) std::sort(kept.begin(), kept.end(), by_yx);
    if (const int r = quench_list(s, kept, best_cost)) return r;
    if (kept.size() > 5) {
      std::sort(kept.begin(), kept.end(), by_xy);
      if (const int r = quench_list(s, kept, best_cost)) return r;
    }
  }
  // Neighbours along each segment try their orientations in pairs where
  // turning is permitted.
  if (dlp_control_int("dp_permit_rotate") != 0 && dlp_control_int("fix_orient_flip") == 0 && ann_record_shapes(s))
    for (size_t si = 0; si < rows.size(); ++si)
      for (size_t k = 1; k < rows[si].size(); ++k) {
        // The list is the segment's own and changes as turns are kept.
        const int a = rows[si][k - 1], b = rows[si][k];
        s.orient_pair(a, b, best_cost);
        if (k % 25 == 0) {
          process_pending_events();
          if (stop_pass_requested()) return 2;
        }
      }
  return 0;
}
