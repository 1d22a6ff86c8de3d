#include "ic/devplace/place_run.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/term.h"
#include "geometry/grid_lines.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/context.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/density_analysis.h"
#include "ic/devplace/global_place.h"
#include "ic/devplace/result_reports.h"
#include "ic/devplace/rows.h"
#include "ic/devplace/run_history.h"
#include "ic/devplace/anneal.h"
#include "ic/devplace/place_random.h"
#include "ic/devplace/violations.h"
#include "place/commands/place_ops.h"
#include "place/model/fit_view.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/shell_commands.h"
#include "runtime/token_reader.h"

namespace {

int32_t run_clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); }

int64_t length_along(const dlp_comp& c, int direction) {
  return direction == 0 ? int64_t{c.master.xhi} - c.master.xlo : int64_t{c.master.yhi} - c.master.ylo;
}

// The distance from the component's middle to the segment.
int64_t distance_to(const dlp_comp& c, const dlp_segment& s) {
  const box_typ p = c.placed();
  const int64_t mx = (int64_t{p.xlo} + p.xhi) / 2, my = (int64_t{p.ylo} + p.yhi) / 2;
  const int64_t dx = mx < s.box.xlo ? s.box.xlo - mx : mx > s.box.xhi ? mx - s.box.xhi : 0;
  const int64_t dy = my < s.box.ylo ? s.box.ylo - my : my > s.box.yhi ? my - s.box.yhi : 0;
  return dx + dy;
}

// The gap two neighbours of these types keep along a row or column.
int64_t gap_between(int a, int b, int direction) {
  const dlp_type_table& t = dlp_comp_types();
  if (a < 0 || b < 0 || a >= static_cast<int>(t.types.size()) || b >= static_cast<int>(t.types.size())) return 0;
  const dlp_spacing_entry& e = t.types[static_cast<size_t>(a)].spacing[static_cast<size_t>(b)];
  return std::max<int64_t>(0, direction == 0 ? e.x : e.y);
}

// The coordinate across the segment that puts the component against its
// aligned edge, or in its middle.
int64_t across(const dlp_comp& c, const dlp_segment& s) {
  const box_typ& m = c.master;
  const box_typ& b = s.box;
  if (s.direction == 0) {
    if (s.alignment == 2) return int64_t{b.yhi} - m.yhi;
    if (s.alignment == 1) return int64_t{b.ylo} - m.ylo;
    return (int64_t{b.ylo} + b.yhi) / 2 - (int64_t{m.ylo} + m.yhi) / 2;
  }
  if (s.alignment == 4) return int64_t{b.xhi} - m.xhi;
  if (s.alignment == 3) return int64_t{b.xlo} - m.xlo;
  return (int64_t{b.xlo} + b.xhi) / 2 - (int64_t{m.xlo} + m.xhi) / 2;
}

}  // namespace

// The components of one segment in their order along it, pushed apart to
// their spacing from the low end and then back from the high end.
void dlp_pack_segment(dlp_design& d, const dlp_segment& s, std::vector<int>& comps) {
  const int dir = s.direction;
  auto low_of = [&](const dlp_comp& c) { return dir == 0 ? c.placed().xlo : c.placed().ylo; };
  const auto by_low = [&](int a, int b) {
    return low_of(d.comps[static_cast<size_t>(a)]) < low_of(d.comps[static_cast<size_t>(b)]);
  };
  // The annealing packs a row after every trial, and its trials leave the
  // row in order nearly always.
  if (!std::is_sorted(comps.begin(), comps.end(), by_low)) std::stable_sort(comps.begin(), comps.end(), by_low);
  const int64_t seg_lo = dir == 0 ? s.box.xlo : s.box.ylo, seg_hi = dir == 0 ? s.box.xhi : s.box.yhi;
  std::vector<int64_t> lo(comps.size());
  for (size_t i = 0; i < comps.size(); ++i) {
    const dlp_comp& c = d.comps[static_cast<size_t>(comps[i])];
    int64_t want = std::max<int64_t>(low_of(c), seg_lo);
    if (i > 0) {
      const dlp_comp& p = d.comps[static_cast<size_t>(comps[i - 1])];
      want = std::max(want, lo[i - 1] + length_along(p, dir) + gap_between(p.type, c.type, dir));
    }
    lo[i] = grid_line_at_or_above(want, s.pitch, seg_lo);
  }
  for (size_t k = comps.size(); k-- > 0;) {
    const dlp_comp& c = d.comps[static_cast<size_t>(comps[k])];
    int64_t limit = seg_hi - length_along(c, dir);
    if (k + 1 < comps.size())
      limit = std::min(limit, lo[k + 1] - length_along(c, dir) - gap_between(c.type, d.comps[static_cast<size_t>(comps[k + 1])].type, dir));
    if (lo[k] > limit) lo[k] = grid_line_at_or_below(limit, s.pitch, seg_lo);
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    dlp_comp& c = d.comps[static_cast<size_t>(comps[i])];
    if (dir == 0) {
      c.x = run_clamp32(lo[i] - c.master.xlo);
      c.y = run_clamp32(across(c, s));
    } else {
      c.y = run_clamp32(lo[i] - c.master.ylo);
      c.x = run_clamp32(across(c, s));
    }
  }
}

bool dlp_segment_is_packed(const dlp_design& d, const dlp_segment& s, const std::vector<int>& comps) {
  const int dir = s.direction;
  const int64_t seg_lo = dir == 0 ? s.box.xlo : s.box.ylo, seg_hi = dir == 0 ? s.box.xhi : s.box.yhi;
  int64_t need = seg_lo;
  for (size_t i = 0; i < comps.size(); ++i) {
    const dlp_comp& c = d.comps[static_cast<size_t>(comps[i])];
    const int64_t low = dir == 0 ? c.placed().xlo : c.placed().ylo;
    if (low < need || grid_line_at_or_above(low, s.pitch, seg_lo) != low) return false;
    if ((dir == 0 ? c.y : c.x) != run_clamp32(across(c, s))) return false;
    if (i + 1 < comps.size())
      need = low + length_along(c, dir) + gap_between(c.type, d.comps[static_cast<size_t>(comps[i + 1])].type, dir);
    else if (low + length_along(c, dir) > seg_hi) return false;
  }
  return true;
}

bool dlp_repack_segment(dlp_design& d, const dlp_segment& s, const std::vector<int>& comps, size_t first,
                        size_t last, std::vector<dlp_place_before>& before) {
  const size_t n = comps.size();
  if (n == 0) return true;
  const int dir = s.direction;
  const int64_t seg_lo = dir == 0 ? s.box.xlo : s.box.ylo, seg_hi = dir == 0 ? s.box.xhi : s.box.yhi;
  auto comp = [&](size_t i) -> dlp_comp& { return d.comps[static_cast<size_t>(comps[i])]; };
  auto low_of = [&](const dlp_comp& c) -> int64_t { return dir == 0 ? c.placed().xlo : c.placed().ylo; };
  first = std::min(first, n - 1);
  // The forward push from the first change: past the last change it stops
  // at the first component that keeps its place, as every one after it
  // then does.
  static thread_local std::vector<int64_t> ahead;
  ahead.clear();
  size_t end = first;
  for (; end < n; ++end) {
    const dlp_comp& c = comp(end);
    int64_t want = std::max<int64_t>(low_of(c), seg_lo);
    if (end > 0) {
      const dlp_comp& p = comp(end - 1);
      const int64_t p_low = end - 1 >= first ? ahead[end - 1 - first] : low_of(p);
      want = std::max(want, p_low + length_along(p, dir) + gap_between(p.type, c.type, dir));
    }
    const int64_t v = grid_line_at_or_above(want, s.pitch, seg_lo);
    if (end > last && v == low_of(c)) break;
    ahead.push_back(v);
  }
  auto forward = [&](size_t k) { return k >= first && k < end ? ahead[k - first] : low_of(comp(k)); };
  // The push back from the high end reaches only as far as components
  // lie beyond their room; it can happen only when the forward push ran
  // to the end.
  static thread_local std::vector<int64_t> back;  // by index from the end
  back.clear();
  if (end == n)
    for (size_t k = n; k-- > 0;) {
      const dlp_comp& c = comp(k);
      int64_t limit = seg_hi - length_along(c, dir);
      if (k + 1 < n)
        limit = std::min(limit, back.back() - length_along(c, dir) - gap_between(c.type, comp(k + 1).type, dir));
      const int64_t v = forward(k);
      if (v <= limit) break;
      back.push_back(grid_line_at_or_below(limit, s.pitch, seg_lo));
    }
  const size_t back_from = n - back.size();
  const size_t from = std::min(first, back_from);
  auto final_low = [&](size_t k) { return k >= back_from ? back[n - 1 - k] : forward(k); };
  for (size_t k = from; k < end; ++k) {
    dlp_comp& c = comp(k);
    const int64_t v = final_low(k);
    int32_t x = c.x, y = c.y;
    if (dir == 0) x = run_clamp32(v - c.master.xlo), y = run_clamp32(across(c, s));
    else y = run_clamp32(v - c.master.ylo), x = run_clamp32(across(c, s));
    if (x == c.x && y == c.y) continue;
    before.push_back({comps[k], c.x, c.y});
    c.x = x, c.y = y;
  }
  // Only the pairs around what changed can break the spacing: the rest was
  // legal before and stands where it stood.
  const size_t to = std::min(n - 1, end);
  for (size_t k = from; k <= to; ++k) {
    const int64_t low = low_of(comp(k));
    if (k == 0) {
      if (low < seg_lo) return false;
      continue;
    }
    const dlp_comp& p = comp(k - 1);
    if (low < low_of(p) + length_along(p, dir) + gap_between(p.type, comp(k).type, dir)) return false;
  }
  return low_of(comp(n - 1)) + length_along(comp(n - 1), dir) <= seg_hi;
}

// The codes are the four turns, then the same turns mirrored.
void dlp_turn_comp(dlp_comp& c, uint8_t code) {
  struct turn {
    uint8_t code;
    double degrees;
    int mirror;
  };
  static constexpr turn kTurns[] = {{1, 0, 0},   {2, 90, 0},   {4, 180, 0},  {8, 270, 0},
                                    {16, 0, 2},  {32, 270, 2}, {64, 180, 2}, {128, 90, 2}};
  place_typ* p = c.design;
  if (!p) return;
  for (const turn& t : kTurns) {
    if (t.code != code) continue;
    plc_place(p, p->x, p->y, t.degrees, p->side, t.mirror, 0);
    box_typ b;
    if (component_box(p, b)) c.master = {b.xlo - p->x, b.ylo - p->y, b.xhi - p->x, b.yhi - p->y};
    c.orient = code;
    return;
  }
}

namespace {

// A saved switch (or weight) that the run's word sets, put back when the
// run ends.
struct switch_setting {
  const char* name;
  double value;
  bool real = false;
};

// The settings of the rest of the line, then the run of the kind with the
// word's switches, which are restored afterwards.
int run_with(const char* word, const std::vector<switch_setting>& settings, int kind = 0) {
  if (dlp_set_controls(dlp_read_args()) == 1) return 1;
  std::vector<switch_setting> saved;
  for (const switch_setting& s : settings) {
    saved.push_back({s.name, s.real ? dlp_control_real(s.name) : dlp_control_int(s.name), s.real});
    if (s.real) dlp_set_control_real(s.name, s.value);
    else dlp_set_control_int(s.name, static_cast<int32_t>(s.value));
  }
  dlp_run_placement(kind, word);
  for (const switch_setting& s : saved)
    if (s.real) dlp_set_control_real(s.name, s.value);
    else dlp_set_control_int(s.name, static_cast<int32_t>(s.value));
  return 0;
}

}  // namespace

int dlp_legalise_in_rows(dlp_design& d, std::vector<std::vector<int>>* rows) {
  // Stand-in until the fence-by-fence row assignment with the capacities
  // of the fences' active areas exists: every movable, the longest first,
  // goes to the nearest segment that accepts its type and has room for it,
  // and each segment's components keep the order the global placement
  // gave them, apart at their types' spacing.
  std::vector<int64_t> used(d.window.segments.size(), 0);
  std::vector<std::vector<int>> members(d.window.segments.size());
  bool any = false;
  // The longest along its rows first, as the longest are the hardest to
  // fit; equal lengths in ascending x + y, then by index.
  std::vector<int> order;
  std::vector<int64_t> extent(d.comps.size(), 0);
  for (size_t ci = 0; ci < d.comps.size(); ++ci) {
    const dlp_comp& c = d.comps[ci];
    if (c.fixed || c.locked) continue;
    const std::vector<int> segs = dlp_type_segments(d.window, c.type);
    extent[ci] = length_along(c, segs.empty() ? 0 : d.window.segments[static_cast<size_t>(segs.front())].direction);
    order.push_back(static_cast<int>(ci));
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const dlp_comp& ca = d.comps[static_cast<size_t>(a)];
    const dlp_comp& cb = d.comps[static_cast<size_t>(b)];
    if (extent[static_cast<size_t>(a)] != extent[static_cast<size_t>(b)])
      return extent[static_cast<size_t>(a)] > extent[static_cast<size_t>(b)];
    const int64_t sa = int64_t{ca.x} + ca.y, sb = int64_t{cb.x} + cb.y;
    return sa != sb ? sa < sb : a < b;
  });
  for (int oi : order) {
    const size_t ci = static_cast<size_t>(oi);
    dlp_comp& c = d.comps[ci];
    std::vector<int> candidates = dlp_type_segments(d.window, c.type);
    // Rows that take its orientation first; a device that none takes is
    // turned to the orientation of the row it goes to.
    std::vector<int> turned_ok;
    for (int si : candidates)
      if (d.window.segments[static_cast<size_t>(si)].allowed_orients & c.orient) turned_ok.push_back(si);
    const bool must_turn = turned_ok.empty();
    if (!must_turn) candidates = std::move(turned_ok);
    int best = -1;
    int64_t best_distance = INT64_MAX;
    for (int pass = 0; pass < 2 && best < 0; ++pass)
      for (int si : candidates) {
        const dlp_segment& s = d.window.segments[static_cast<size_t>(si)];
        const int64_t length = s.direction == 0 ? int64_t{s.box.xhi} - s.box.xlo : int64_t{s.box.yhi} - s.box.ylo;
        if (pass == 0 && used[static_cast<size_t>(si)] + length_along(c, s.direction) > length) continue;
        const int64_t dist = distance_to(c, s);
        if (dist < best_distance) best_distance = dist, best = si;
      }
    if (best < 0) continue;
    const dlp_segment& s = d.window.segments[static_cast<size_t>(best)];
    if (must_turn && s.allowed_orients) {
      dlp_turn_comp(c, static_cast<uint8_t>(s.allowed_orients & -s.allowed_orients));
      // Its pins turned with it: the wiring is measured from where they
      // are now.
      for (int n : d.comp_nets[ci])
        for (dlp_pin& p : d.nets[static_cast<size_t>(n)].pins)
          if (p.comp == oi && p.term && c.design) p.ox = p.term->x - c.design->x, p.oy = p.term->y - c.design->y;
    }
    used[static_cast<size_t>(best)] += length_along(c, s.direction) + gap_between(c.type, c.type, s.direction);
    members[static_cast<size_t>(best)].push_back(static_cast<int>(ci));
    any = true;
  }
  for (size_t si = 0; si < members.size(); ++si)
    if (!members[si].empty()) dlp_pack_segment(d, d.window.segments[si], members[si]);
  if (rows) *rows = std::move(members);
  return any ? 0 : 1;
}

// Stand-in until porosity and the row-end alignment exist: a feed-through
// round inserts no feed-throughs and aligns no row ends.
int runFeedThrough(dlp_design&) { return 0; }

// The greedy quench, then the tune-up rounds the switches ask for.
int dlp_quench_phase(dlp_design& d, std::vector<std::vector<int>>& rows) {
  bool quenched = false;
  if (dlp_control_int("dp_run_simultaneous_swap")) {
    if (const int r = dlp_quench_rows(d, rows)) return r;
    quenched = true;
  }
  const int poro = dlp_control_int("gp_poro_iteration");
  const bool shift = dlp_control_int("dp_run_final_shift") != 0;
  auto round = [&](bool feed) {
    if (feed)
      if (const int r = runFeedThrough(d)) return r;
    return runFinalTuneUp(d, rows, false);
  };
  if (poro > 0 && shift) {
    for (int k = 0; k < poro; ++k)
      if (const int r = round(true)) return r;
    return round(false);
  }
  if (dlp_control_int("dp_run_place_compaction")) return round(true);
  if (quenched || shift) return round(false);
  return 0;
}

int dlp_detail_place(dlp_design& d) {
  d.label = "Detailed placement";
  std::vector<std::vector<int>> rows;
  if (const int r = dlp_legalise_in_rows(d, &rows)) return r;
  dlp_net_trace(d, -1, "Before detailed placement");
  // One seed repeats the whole run.
  if (const int seed = dlp_control_int("dp_annealing_seed"); seed >= 0) dlpRandomSeed(seed);
  // The local annealing, then the annealing of the whole window.
  if (dlp_control_int("dp_run_overlap_removal")) dlp_anneal_rows(d, rows, true);
  if (dlp_control_int("dp_run_move_n_swap")) dlp_anneal_rows(d, rows, false);
  if (const int r = dlp_quench_phase(d, rows)) return r;
  msgComment(("Total swap times = " + std::to_string(d.anneal_trials) + "\n").c_str());
  dlp_net_trace(d, -1, "After detailed placement");
  return 0;
}

int dlp_output_placement(dlp_design& d) {
  time_level(1, nullptr, nullptr);
  msgComment("Output placement...\n");
  for (dlp_comp& c : d.comps) {
    if (c.fixed || !c.design) continue;
    place_typ* p = c.design;
    // Turned by the annealing in the model only.
    if (dlp_orient_of(p) != c.orient) dlp_turn_comp(c, c.orient);
    if (p->x != c.x || p->y != c.y) plc_place(p, c.x, c.y, p->rotation * 0.01, p->side, p->mirror, 0);
  }
  // The conflicts of the placement as written replace the last ones.
  dlp_publish_violations(d, dlp_evaluate_violations(d));
  for (dlp_row& row : dlp_rows().rows) {
    row.attached_components.clear();
    row.attached_ports.clear();
  }
  time_level(-1, nullptr, nullptr);
  return 0;
}

// Stand-in until channel compaction exists: the channel spacer and the
// automatic rows leave the rows and their devices where they stand.
int dlp_compact_channels(dlp_design&, int /*mode*/) { return 0; }

int dlp_run_placement(int kind, const char* word) {
  dlp_context& context = dlp_get_context();
  if (context.running) {
    emit_message("dlpIsRunning");
    return 0;
  }
  ++context.run_count;
  context.running = true;
  time_level(1, nullptr, nullptr);
  double start_cpu = 0;
  time_level(0, nullptr, &start_cpu);
  dlp_design d;
  struct job {
    const char* label;
    const char* start;
    const char* finish;
  };
  static constexpr job kJobs[] = {{"Quillbar placer", "dlpStart", "dlpFinished"},
                                  {"Quillbar channel spacer", "dlpCompactStart", "dlpCompactFinished"},
                                  {"Quillbar checker", "dlpCheckStart", "dlpCheckFinished"},
                                  {"Quillbar analyzer", "dlpDensityStart", "dlpDensityFinished"},
                                  {"Quillbar auto row", "dlpCompactStart", nullptr}};
  const job* j = kind >= 0 && kind <= 4 ? &kJobs[kind] : nullptr;
  if (j) {
    d.label = j->label;
    emit_message(j->start);
  }
  int status = dlp_build_design(d);
  switch (kind) {
    case 0:
      // Stand-in until automatic clustering exists: the model is placed
      // unclustered.
      if (status == 0) status = dlp_gp_global_place(d);
      if (status == 0 && dlp_control_int("do_detail_place")) status = dlp_detail_place(d);
      if (status == 0 && dlp_control_int("do_channel_compact")) status = dlp_compact_channels(d, 0);
      break;
    case 1: status = dlp_compact_channels(d, 1); break;
    case 3: status = dlp_analyze_density(d); break;
    case 4: status = dlp_compact_channels(d, 2); break;
    case 2: dlp_publish_violations(d, dlp_evaluate_violations(d)); break;
    default: break;
  }
  // The map the density report reads outlives the model; a run without
  // global cells leaves it empty.
  if (status == 0) dlp_density_cells() = d.window.global_cells;
  // An interrupted placer or spacer has written its placement out and
  // counts as done.
  if ((kind == 0 || kind == 1) && (status == 0 || status == 2)) status = dlp_output_placement(d);
  if (status == 0 && j && j->finish) emit_message(j->finish);
  else if (status == 2) emit_message("dlpInterrupted");
  time_level(-1, nullptr, nullptr);
  double end_cpu = 0;
  time_level(0, nullptr, &end_cpu);
  // Every run is one pass of its model.
  dlpAddHistory(d, 1, static_cast<int>(start_cpu), static_cast<int>(end_cpu), word);
  context.running = false;
  // The devices may have moved outside the window shown; the fit's zoom
  // is the run's one repaint.
  plc_fit_view();
  return 0;
}

int dlp_device_place_word(const char* word) { return run_with(word, {}); }

int dlp_device_dplace_word(const char* word) {
  return run_with(word, {{"do_global_place", 0}, {"do_detail_place", 1}});
}

int dlp_device_gplace_word(const char* word) {
  return run_with(word, {{"do_global_place", 1}, {"do_detail_place", 0}, {"do_channel_compact", 0}});
}

int dlp_device_iplace_word(const char* word) {
  if (dlp_set_controls(dlp_read_args()) == 1) return 1;
  // These three stay after the run.
  dlp_set_controls({"dp_penalty_imbalance", "0"});
  dlp_set_controls({"dp_permit_rotate", "on"});
  if (dlp_control_text("auto_row_column") == "off") dlp_set_controls({"auto_row_column", "on"});
  std::vector<switch_setting> saved;
  for (const char* name : {"do_global_place", "do_detail_place", "do_channel_compact"})
    saved.push_back({name, static_cast<double>(dlp_control_int(name))});
  dlp_set_control_int("do_global_place", 1);
  dlp_set_control_int("do_detail_place", 1);
  dlp_set_control_int("do_channel_compact", 0);
  dlp_run_placement(0, word);
  for (const switch_setting& s : saved) dlp_set_control_int(s.name, static_cast<int32_t>(s.value));
  return 0;
}

int dlp_device_optimizer_word(const char* word) {
  return run_with(word, {{"do_global_place", 0}, {"do_detail_place", 1}, {"do_optimizer", 1}, {"do_dynamic_folding", 1}});
}

int dlp_device_eco_place_word(const char* word) {
  // An ECO placement weighs its moves, at least by 1.
  const double eco = dlp_control_real("dp_penalty_eco");
  return run_with(word, {{"do_global_place", 1},
                         {"do_detail_place", 0},
                         {"do_eco_place", 1},
                         {"dp_use_eco_weight", 1},
                         {"dp_penalty_eco", eco == 0 ? 1.0 : eco, true}});
}

int dlp_device_align_component_word(const char* word) {
  return run_with(word, {{"do_global_place", 0},
                         {"do_detail_place", 1},
                         {"do_channel_compact", 0},
                         {"dp_run_move_n_swap", 0},
                         {"dp_run_simultaneous_swap", 0},
                         {"dp_run_place_compaction", 0},
                         {"dp_run_overlap_removal", 0},
                         {"dp_check_pin_blockage", 1},
                         {"dp_run_final_shift", 0},
                         {"gp_poro_iteration", -1}});
}

int dlp_device_shift_component_word(const char* word) {
  return run_with(word, {{"do_global_place", 0},
                         {"do_detail_place", 1},
                         {"do_channel_compact", 0},
                         {"dp_run_move_n_swap", 0},
                         {"dp_run_simultaneous_swap", 0},
                         {"dp_run_place_compaction", 0},
                         {"dp_run_overlap_removal", 0},
                         {"dp_check_pin_blockage", 1},
                         {"dp_run_final_shift", 1}});
}

int dlp_device_compact_channel_word(const char* word) {
  return run_with(word, {{"do_global_place", 0}, {"do_detail_place", 0}, {"do_channel_compact", 1}});
}

int dlp_device_compact_design_word(const char* word) {
  return run_with(word, {{"do_global_place", 0}, {"do_detail_place", 0}, {"do_channel_compact", 0}}, 1);
}

int dlp_device_gen_row_word(const char* word) {
  return run_with(word, {{"do_global_place", 0}, {"do_detail_place", 0}, {"do_channel_compact", 0}}, 4);
}

int dlp_device_check_word(const char* word) {
  skip_rest_of_line();
  return dlp_run_placement(2, word);
}

int dlp_density_analysis(const char* word) {
  // Nothing to analyse: the line stays unread for the caller's own
  // analysis of the same command line.
  if (dlp_rows().rows.empty()) return 1;
  skip_rest_of_line();
  return dlp_run_placement(3, word);
}

int dlp_device_density_analysis_word(const char* word) {
  const int result = dlp_density_analysis(word);
  if (result == 1) skip_rest_of_line();
  return result;
}
