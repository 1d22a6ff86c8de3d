#include "verify/rule_reorganise.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "runtime/kw.h"

namespace verify {

namespace {

// A device task declares at most this many terminal layers.
constexpr size_t kMostTerminalLayers = 15;

// The terminal layers of a device task: its layers after the recognition
// layer.
std::vector<int> terminal_layers(const task& t) {
  if (t.first.empty()) return {};
  return {t.first.begin() + 1, t.first.end()};
}

// At most this many tasks join one task's chain.
constexpr size_t kMostPartners = 20;

bool same_range(const range& a, const range& b) {
  return a.has_lower == b.has_lower && a.lower_inclusive == b.lower_inclusive && a.has_upper == b.has_upper &&
         a.upper_inclusive == b.upper_inclusive && (!a.has_lower || a.lower == b.lower) &&
         (!a.has_upper || a.upper == b.upper);
}

// A layer list in a fixed order, so that two lists of the same layers
// compare equal; the task keeps its own order, in which a run reads it.
std::vector<int> sorted(std::vector<int> layers) {
  std::sort(layers.begin(), layers.end());
  return layers;
}

}  // namespace

// The operation code of a geometric task, which says what it may merge
// with, or 0 for a task that is not one.
int operation_code(const rule_program& p, const task& t) {
  switch (t.kind) {
    case task_kind::combine:
      switch (t.op) {
        case combine_op::and_: return 113;
        case combine_op::and_not: return 114;
        case combine_op::or_: return 115;
        case combine_op::xor_: return 116;
      }
      return 0;
    case task_kind::complement: return 117;
    case task_kind::size: return 131;
    case task_kind::relation: {
      static constexpr int codes[] = {118, 119, 129, 120, 121, 122, 123, 124, 125, 126, 127, 128};
      return codes[size_t(t.relate.rel)];
    }
    case task_kind::stretch: return 31;
    case task_kind::shape: {
      static constexpr int codes[] = {32, 33, 34, 35, 36, 41, 42};
      return codes[size_t(t.shape)];
    }
    case task_kind::vertex_count: return 37;
    case task_kind::edges:
      switch (t.measure) {
        case edge_measure::angle: return 38;
        case edge_measure::adjacent: return 39;
        case edge_measure::length: return 40;
        case edge_measure::non45: return 41;
        case edge_measure::non90: return 42;
        case edge_measure::related: return 0;
      }
      return 0;
    case task_kind::stamp:
      return t.output >= 0 && p.layers[size_t(t.output)].route ? 44 : 43;
    default: return 0;
  }
}

// The task kind an operation belongs to: the Booleans are one kind, as
// are sizing and the selections by relation.
int operation_kind(int code) {
  if (code >= 113 && code <= 116) return 28;
  if (code == 131) return 29;
  if (code >= 118 && code <= 129) return 30;
  return code;
}

namespace {

// Whether a task of the geometry class: the kinds whose duplicates go and
// whose like tasks group (32 to 34, 39 and 43 have their lists compared
// as sets, as every class here, but neither).
bool geometry_class(int code) {
  const int kind = operation_kind(code);
  return (kind >= 28 && kind <= 31) || (kind >= 35 && kind <= 38) || (kind >= 40 && kind <= 42) || kind == 44 ||
         kind == 117;
}

// The fields that say what a geometric task computes, besides its inputs.
bool same_operation(const rule_program& p, const task& a, const task& b) {
  return operation_code(p, a) == operation_code(p, b) && a.amount == b.amount && a.edges == b.edges &&
         a.raw == b.raw && a.contiguous == b.contiguous && a.fig == b.fig && a.mode == b.mode &&
         a.has_limit == b.has_limit && (!a.has_limit || same_range(a.limit, b.limit)) && a.keep == b.keep &&
         same_range(a.limit, b.limit) && a.relate.exclusive == b.relate.exclusive &&
         a.relate.has_limit == b.relate.has_limit && a.relate.keep == b.relate.keep &&
         same_range(a.relate.limit, b.relate.limit) && a.relate.nets == b.relate.nets && a.sides == b.sides &&
         a.halo == b.halo && a.mark == b.mark && a.spacing == b.spacing && a.marker_size == b.marker_size &&
         a.edge_rules == b.edge_rules;
}

// The fields that say what a check computes besides its inputs; its label
// is not one of them.
bool same_check(const task& a, const task& b) {
  return a.check == b.check && a.keyword == b.keyword && a.from == b.from && same_range(a.limit, b.limit) &&
         a.parallel == b.parallel && a.not_parallel == b.not_parallel && a.pair_net == b.pair_net &&
         a.marks == b.marks && a.edge_value == b.edge_value && a.length_word == b.length_word &&
         same_range(a.length_a, b.length_a) && a.has_length_b == b.has_length_b &&
         same_range(a.length_b, b.length_b) && a.opposite == b.opposite && a.with_perp == b.with_perp &&
         a.only_perp == b.only_perp && a.trap_edge == b.trap_edge && a.outside == b.outside &&
         a.inside == b.inside && a.shielded == b.shielded && a.global_overlap == b.global_overlap &&
         a.local_overlap == b.local_overlap && a.raw == b.raw && a.has_app == b.has_app &&
         same_range(a.app, b.app) && a.count_word == b.count_word && same_range(a.count, b.count) &&
         a.grow_mode == b.grow_mode && a.normal_grow == b.normal_grow && a.square_grow == b.square_grow &&
         a.calculation == b.calculation;
}

// The quantity a measurement measures besides its output.
bool same_measurement(const task& a, const task& b) {
  return a.function == b.function && a.first == b.first && a.measure_pairs == b.measure_pairs &&
         a.multiplier == b.multiplier && a.application == b.application && a.polarized == b.polarized &&
         a.has_limit == b.has_limit && (!a.has_limit || same_range(a.limit, b.limit)) &&
         a.count_word == b.count_word && a.node2 == b.node2 && a.node3 == b.node3;
}

// How two tasks' input lists compare: 0 the same, 1 swapped, -1 neither.
int lists_match(const task& r, const task& s) {
  const std::vector<int> r1 = sorted(r.first), r2 = sorted(r.second), s1 = sorted(s.first), s2 = sorted(s.second);
  if (r1 == s1 && r2 == s2) return 0;
  if (r1 == s2 && r2 == s1) return 1;
  return -1;
}

bool generated(const rule_program& p, int layer) { return layer >= 0 && p.layers[size_t(layer)].generated; }

void replace_in(std::vector<int>& layers, int from, int to) { std::replace(layers.begin(), layers.end(), from, to); }

// Every layer a task reads, its chain's too, changed from one to another.
void retarget_task(task& t, int from, int to) {
  replace_in(t.first, from, to);
  replace_in(t.second, from, to);
  replace_in(t.inputs, from, to);
  for (auto& rule : t.edge_rules) replace_in(rule.second, from, to);
  for (auto& pair : t.measure_pairs)
    if (pair.second == from) pair.second = to;
  for (auto& antenna : t.antennas)
    if (antenna.first == from) antenna.first = to;
  for (calc_node& node : t.calculation)
    if (node.kind == calc_kind::layer && node.layer == from) node.layer = to;
  for (task& joined : t.chain) retarget_task(joined, from, to);
}

// The state of the pass over one rules file: the tasks that left the list
// (absorbed or removed) are marked, so that places stay as they were.
struct pass {
  rule_program& p;
  std::vector<bool> gone;
  // The saveDerived tasks of the segment under way, by their places.
  std::vector<size_t> saves;

  // A saveDerived between the two places writes a technology layer that
  // the task at the first reads: the second may not join it, whose run
  // would then read the layer before the save.
  bool blocked(size_t r, size_t s) const {
    const task& t = p.tasks[r];
    for (size_t at : saves) {
      if (at <= r || at >= s || gone[at] || p.tasks[at].output_layer.empty()) continue;
      for (const std::vector<int>* list : {&t.first, &t.second})
        for (int l : *list)
          if (l >= 0 && p.layers[size_t(l)].technology && p.layers[size_t(l)].name == p.tasks[at].output_layer)
            return true;
    }
    return false;
  }
};

// What a step makes of a pair of tasks.
enum class pair_step { next, joined, end_search, fail };

// Each task r of a class (its places, in list order) with every later task
// s still present, as long as r is: the visit says what became of them;
// joined marks s gone, end_search ends r's search, fail stops the step.
// -1 when the step failed, else 1.
template <typename Visit>
int each_pair(pass& w, const std::vector<size_t>& tasks, Visit visit) {
  for (size_t a = 0; a + 1 < tasks.size(); ++a) {
    if (w.gone[tasks[a]]) continue;
    for (size_t b = a + 1; b < tasks.size(); ++b) {
      if (w.gone[tasks[b]]) continue;
      const pair_step step = visit(tasks[a], tasks[b], w.p.tasks[tasks[a]], w.p.tasks[tasks[b]]);
      if (step == pair_step::fail) return -1;
      if (step == pair_step::end_search) break;
      if (step == pair_step::joined) w.gone[tasks[b]] = true;
    }
  }
  return 1;
}

// Device merging: each task absorbs every later one on the same
// recognition layer that joins it.
void merge_devices(pass& w, const std::vector<size_t>& devices) {
  each_pair(w, devices, [](size_t, size_t, task& r, task& s) {
    if (r.first.empty() || s.first.empty() || r.first[0] < 0 || r.first[0] != s.first[0]) return pair_step::next;
    const int names = std::max(r.terminal_names, s.terminal_names);
    if (!vcJoinDevices(r, s)) return pair_step::next;
    r.terminal_names = names;
    return pair_step::joined;
  });
}

// Duplicate removal of the geometry class: -1 when a task has no output.
int remove_geometry_duplicates(pass& w, const std::vector<size_t>& tasks) {
  rule_program& p = w.p;
  for (size_t at : tasks)
    if (p.tasks[at].output < 0) return -1;
  return each_pair(w, tasks, [&](size_t at_r, size_t at_s, task& r, task& s) {
    if (!same_operation(p, r, s)) return pair_step::next;
    const int code = operation_code(p, r);
    const int match = lists_match(r, s);
    const bool symmetric = code == 113 || code == 115 || code == 116;
    if (match < 0 || (match == 1 && !symmetric) || w.blocked(at_r, at_s)) return pair_step::next;
    if (generated(p, s.output)) {
      vcRetarget(p, at_s, s.output, r.output, p.tasks.size());
    } else if (generated(p, r.output)) {
      // The named result stays: r makes it from now on, under its name.
      vcRetarget(p, at_r, r.output, s.output, p.tasks.size());
      r.output = s.output;
      r.text = s.text;
    } else {
      return pair_step::next;
    }
    return pair_step::joined;
  });
}

// Names as a set: sorted, each once.
std::vector<std::string> name_set(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Duplicate removal of a class of selections: of two tasks whose results
// are both unnamed and that select the same, the second's readers read
// the first's result; a save of an input between keeps them apart where
// the class asks it.
template <typename Same>
void remove_unnamed_duplicates(pass& w, const std::vector<size_t>& tasks, bool saves_block, Same same) {
  rule_program& p = w.p;
  each_pair(w, tasks, [&](size_t at_r, size_t at_s, task& r, task& s) {
    if (!generated(p, r.output) || !generated(p, s.output) || sorted(r.first) != sorted(s.first) || !same(r, s) ||
        (saves_block && w.blocked(at_r, at_s)))
      return pair_step::next;
    vcRetarget(p, at_s, s.output, r.output, p.tasks.size());
    return pair_step::joined;
  });
}

// Purpose selections: the same levels and purposes.
void remove_purpose_duplicates(pass& w, const std::vector<size_t>& tasks) {
  remove_unnamed_duplicates(w, tasks, true, [](const task& r, const task& s) {
    return r.top_level == s.top_level && r.bottom_level == s.bottom_level && r.levels_given == s.levels_given &&
           r.purposes == s.purposes;
  });
}

// Net selections: the same names as a set.
void remove_net_duplicates(pass& w, const std::vector<size_t>& tasks) {
  remove_unnamed_duplicates(w, tasks, false, [](const task& r, const task& s) {
    return r.net_names.size() == s.net_names.size() && name_set(r.net_names) == name_set(s.net_names);
  });
}

// Text selections: the same choice, text layer, and texts as a set.
void remove_text_duplicates(pass& w, const std::vector<size_t>& tasks) {
  remove_unnamed_duplicates(w, tasks, true, [](const task& r, const task& s) {
    return r.texted == s.texted && r.second == s.second && name_set(r.texts) == name_set(s.texts);
  });
}

// s joins r's chain: it runs right after r, from the inputs r gathered.
void chain_into(task& r, task& s) {
  std::string text = std::move(s.text);
  s.text.clear();
  r.chain.push_back(std::move(s));
  vcJoinTexts(r.text, text);
}

// Check merging: checks of one statement kind over the same layers become
// one task with a chain of checks; a check equal to one of the chain's
// computes nothing new and goes.
void merge_checks(pass& w, const std::vector<size_t>& tasks) {
  rule_program& p = w.p;
  each_pair(w, tasks, [&](size_t at_r, size_t at_s, task& r, task& s) {
    if (r.from != s.from || (r.output < 0) != (s.output < 0) || (r.output >= 0 && r.output == s.output) ||
        r.raw != s.raw || lists_match(r, s) < 0 || w.blocked(at_r, at_s))
      return pair_step::next;
    if (!s.chain.empty()) {
      kwPrint("%s%s\n", "Multiple drc checks are not ", "allowed here.  Please inform Malvory of this system error");
      return pair_step::next;
    }
    // A check of the chain computes what s does only over the lists as s
    // has them: swapped, the two sides' lengths and enclosure change
    // places.
    auto same_lists = [&](const task& c) {
      return sorted(c.first) == sorted(s.first) && sorted(c.second) == sorted(s.second);
    };
    const task* equal = same_lists(r) && same_check(r, s) ? &r : nullptr;
    for (const task& joined : r.chain)
      if (!equal && same_lists(joined) && same_check(joined, s)) equal = &joined;
    if (!equal) {
      chain_into(r, s);
      return pair_step::joined;
    }
    if (s.output >= 0) vcRetarget(p, at_s, s.output, equal->output, p.tasks.size());
    vcJoinTexts(r.text, s.text);
    return pair_step::joined;
  });
}

// Whether two geometric tasks are partners that may group.
bool partners(const rule_program& p, const task& r, const task& s) {
  const int rc = operation_code(p, r), sc = operation_code(p, s);
  const int rk = operation_kind(rc), sk = operation_kind(sc);
  if (rc == 44 || sc == 44) return false;
  if (rk == 30 || sk == 30) {
    const bool r_near = rc >= 118 && rc <= 121, s_near = sc >= 118 && sc <= 121;
    if (rk != sk || r_near != s_near) return false;
  } else if (rk == 35 || rk == 36) {
    if (sk != 35 && sk != 36) return false;
  } else if (rk == 38 || (rk >= 40 && rk <= 42)) {
    if (sk != 38 && !(sk >= 40 && sk <= 42)) return false;
  } else if (rk != sk) {
    return false;
  }
  // Different measures of edges do not share the joined runs' walk.
  if ((rk == 40 || sk == 40) && r.contiguous != s.contiguous) return false;
  // Two sizings join only when both take the figures merged, or both as
  // drawn: a run sizes a group from one gathering of its input.
  if (rk == 29 && r.raw != s.raw) return false;
  return true;
}

// Geometry grouping: like operations over the same layers become one task
// with a chain of results, at most twenty joined to one task.
int group_geometry(pass& w, const std::vector<size_t>& tasks) {
  rule_program& p = w.p;
  return each_pair(w, tasks, [&](size_t at_r, size_t at_s, task& r, task& s) {
    if (r.chain.size() >= kMostPartners) return pair_step::end_search;
    if (!partners(p, r, s) || r.output == s.output || lists_match(r, s) < 0 || w.blocked(at_r, at_s))
      return pair_step::next;
    if (!s.chain.empty()) {
      kwPrint("%s%s\n", "Multiple functions are not allowed here", ". Please inform Malvory of this system error");
      return pair_step::fail;
    }
    chain_into(r, s);
    return pair_step::joined;
  });
}

// Text grouping: selections of one layer by the texts of one text layer
// become one task with a chain of results, which a run takes from one
// gathering of the layer.
void group_texts(pass& w, const std::vector<size_t>& tasks) {
  each_pair(w, tasks, [&](size_t at_r, size_t at_s, task& r, task& s) {
    if (r.output == s.output || r.second != s.second || sorted(r.first) != sorted(s.first) || !s.chain.empty() ||
        w.blocked(at_r, at_s))
      return pair_step::next;
    chain_into(r, s);
    return pair_step::joined;
  });
}

// Whether every task strictly between the two places measures a device
// parameter.
bool parameters_between(const rule_program& p, const std::vector<bool>& gone, size_t r, size_t s) {
  for (size_t i = r + 1; i < s; ++i)
    if (!gone[i] && (p.tasks[i].kind != task_kind::measurement || p.tasks[i].application != 9)) return false;
  return true;
}

// The layers a measurement task reads, with those of its chain, sorted.
std::vector<int> measured_set(const task& t) {
  std::vector<int> all = vcMeasuredLayers(t);
  for (const task& m : t.chain) {
    const std::vector<int> more = vcMeasuredLayers(m);
    all.insert(all.end(), more.begin(), more.end());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// Measurement merging: a measurement equal to an earlier one of the
// segment is read where the earlier one's result is; one over mostly the
// same layers joins the earlier one's task, which then gathers the union
// of their layers once.
void merge_measurements(pass& w, const std::vector<size_t>& tasks) {
  // At most this many layers one measurement task gathers.
  constexpr size_t kMostMeasuredLayers = 16;
  // figCount counts figures of its own layer alone.
  constexpr int kFigureCount = 171;
  rule_program& p = w.p;
  each_pair(w, tasks, [&](size_t at_r, size_t at_s, task& r, task& s) {
    // A device parameter's search ends at the first task between that
    // measures something else.
    if (r.application == 9 && !parameters_between(p, w.gone, at_r, at_s)) return pair_step::end_search;
    if ((r.application == 9) != (s.application == 9) || r.output < 0 || s.output < 0 || r.output == s.output ||
        !s.chain.empty())
      return pair_step::next;
    if (same_measurement(r, s)) {
      vcRetarget(p, at_s, s.output, r.output, p.tasks.size());
      vcJoinTexts(r.text, s.text);
      return pair_step::joined;
    }
    bool counts = s.function == kFigureCount || r.function == kFigureCount;
    for (const task& m : r.chain) counts = counts || m.function == kFigureCount;
    if (counts) return pair_step::next;
    const std::vector<int> mine = measured_set(r), theirs = measured_set(s);
    std::vector<int> both, common;
    std::set_union(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(both));
    std::set_intersection(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(common));
    const size_t smaller = std::min(mine.size(), theirs.size());
    // Parasitics between nets are gathered only over the same layers.
    if (both.size() > kMostMeasuredLayers || 2 * common.size() <= smaller || (r.application != 9 && mine != theirs))
      return pair_step::next;
    chain_into(r, s);
    return pair_step::joined;
  });
}

// The segments of the task list: the place of each one's first task.
std::vector<size_t> segment_starts(const rule_program& p) {
  std::vector<size_t> starts{0};
  for (size_t i = 1; i < p.tasks.size(); ++i)
    if (p.tasks[i].kind == task_kind::connectivity) starts.push_back(i);
  return starts;
}

}  // namespace

void vcJoinTexts(std::string& into, const std::string& other) {
  if (other.empty()) return;
  if (into.empty()) {
    into = other;
    return;
  }
  if (into.size() + other.size() <= 8000) into += "\n           " + other;
}

void vcReorderTerminals(const std::vector<int>& old_layers, const std::vector<int>& new_layers, device_model& model) {
  if (old_layers == new_layers) return;
  std::vector<std::vector<std::string>> entries;
  entries.reserve(new_layers.size());
  for (int layer : new_layers) {
    const auto at = std::find(old_layers.begin(), old_layers.end(), layer);
    const size_t place = size_t(at - old_layers.begin());
    if (at != old_layers.end() && place < model.terminals.size()) entries.push_back(std::move(model.terminals[place]));
    else entries.emplace_back();
  }
  model.terminals = std::move(entries);
}

bool vcJoinDevices(task& r, task& s) {
  if (r.device == device_class::mos || s.device == device_class::mos) return false;
  const std::vector<int> r_layers = terminal_layers(r), s_layers = terminal_layers(s);
  std::vector<int> r_sorted = r_layers, s_sorted = s_layers;
  std::sort(r_sorted.begin(), r_sorted.end());
  std::sort(s_sorted.begin(), s_sorted.end());
  const bool r_longer = r_sorted.size() >= s_sorted.size();
  std::vector<int> both = r_longer ? r_sorted : s_sorted;
  for (int layer : r_longer ? s_sorted : r_sorted)
    if (std::find(both.begin(), both.end(), layer) == both.end()) both.push_back(layer);
  if (both.size() == r_layers.size() + s_layers.size() || both.size() > kMostTerminalLayers) return false;
  // Every model of both tasks, not only their first, follows the joined
  // layers: device formation reads each model's entries in that order.
  for (device_model& m : r.models) vcReorderTerminals(r_layers, both, m);
  for (device_model& m : s.models) {
    vcReorderTerminals(s_layers, both, m);
    r.models.push_back(std::move(m));
  }
  s.models.clear();
  const int recognition = r.first[0];
  r.first.assign(1, recognition);
  r.first.insert(r.first.end(), both.begin(), both.end());
  vcJoinTexts(r.text, s.text);
  return true;
}

void vcRetarget(rule_program& p, size_t after, int from, int to, size_t end) {
  if (from == to || from < 0) return;
  for (size_t i = after + 1; i < end && i < p.tasks.size(); ++i) {
    retarget_task(p.tasks[i], from, to);
    if (p.tasks[i].kind != task_kind::connectivity) continue;
    // The connectivity's statements are the program's own records.
    for (std::vector<via_statement>* list : {&p.vias, &p.connections, &p.labels})
      for (via_statement& v : *list) {
        if (v.cut == from) v.cut = to;
        replace_in(v.layers, from, to);
      }
    for (interconnect_save& save : p.interconnect)
      if (save.layer == from) save.layer = to;
    replace_in(p.sequence, from, to);
    for (auto& tag : p.pin_tags) replace_in(tag.second, from, to);
  }
}

int vcReorganize(rule_program& p) {
  pass w{p, std::vector<bool>(p.tasks.size(), false), {}};
  const std::vector<size_t> starts = segment_starts(p);
  for (size_t seg = 0; seg < starts.size(); ++seg) {
    const size_t end = seg + 1 < starts.size() ? starts[seg + 1] : p.tasks.size();
    std::vector<size_t> checks, geometry, purposes, nets, texts, devices, measurements;
    w.saves.clear();
    for (size_t i = starts[seg]; i < end; ++i) {
      const task& t = p.tasks[i];
      if (t.kind == task_kind::check && t.from != check_statement::test_route_overlap) checks.push_back(i);
      else if (t.kind == task_kind::save) w.saves.push_back(i);
      else if (t.kind == task_kind::purpose_select && !t.macro) purposes.push_back(i);
      else if (t.kind == task_kind::net_select) nets.push_back(i);
      else if (t.kind == task_kind::text_select) texts.push_back(i);
      else if (t.kind == task_kind::device) devices.push_back(i);
      else if (t.kind == task_kind::measurement) measurements.push_back(i);
      else if (geometry_class(operation_code(p, t))) geometry.push_back(i);
    }
    if (geometry.size() >= 2 && remove_geometry_duplicates(w, geometry) < 0) return -1;
    if (purposes.size() >= 2) remove_purpose_duplicates(w, purposes);
    if (nets.size() >= 2) remove_net_duplicates(w, nets);
    if (texts.size() >= 2) remove_text_duplicates(w, texts);
    if (checks.size() >= 2) merge_checks(w, checks);
    if (geometry.size() >= 2 && group_geometry(w, geometry) < 0) return -1;
    // Two rounds: a task grown by one join may then share a terminal layer
    // with a task it passed over.
    if (devices.size() >= 2)
      for (int round = 0; round < 2; ++round) merge_devices(w, devices);
    if (measurements.size() >= 2) merge_measurements(w, measurements);
    if (texts.size() >= 2) group_texts(w, texts);
  }
  std::vector<task> kept;
  kept.reserve(p.tasks.size());
  for (size_t i = 0; i < p.tasks.size(); ++i)
    if (!w.gone[i]) kept.push_back(std::move(p.tasks[i]));
  p.tasks = std::move(kept);
  return 1;
}

}  // namespace verify
