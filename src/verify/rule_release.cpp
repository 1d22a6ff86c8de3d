/*
 * Finds the last reader of each derived layer by walking the task list backwards, with one shared
 * set of marks. The first task met on that walk that reads an unmarked layer is its last reader,
 * so the release goes right behind it. Layers used by the connectivity are marked before the walk
 * starts and so get no release. A derived layer that no task reads gets none either.
 */
#include "verify/rule_release.h"

#include <algorithm>

namespace verify {

namespace {

void add(const rule_program& p, int layer, std::vector<bool>& seen, std::vector<int>& out) {
  // The index into seen is unchecked beyond this test, so seen must be as long as p.layers.
  if (layer < 0 || size_t(layer) >= p.layers.size() || p.layers[size_t(layer)].technology || seen[size_t(layer)])
    return;
  seen[size_t(layer)] = true;
  out.push_back(layer);
}

void add_reads(const rule_program& p, const task& t, std::vector<bool>& seen, std::vector<int>& out) {
  for (const std::vector<int>* list : {&t.first, &t.second, &t.inputs})
    for (int l : *list) add(p, l, seen, out);
  for (const auto& rule : t.edge_rules)
    for (int l : rule.second) add(p, l, seen, out);
  for (const auto& pair : t.measure_pairs) add(p, pair.second, seen, out);
  for (const auto& antenna : t.antennas) add(p, antenna.first, seen, out);
  for (const calc_node& node : t.calculation)
    if (node.kind == calc_kind::layer) add(p, node.layer, seen, out);
  for (const level_cap& cap : t.caps)
    for (const level_fringe& f : cap.fringes) {
      add(p, f.ml_layer, seen, out);
      for (const std::vector<calc_node>* calc : {&f.vertical, &f.lateral})
        for (const calc_node& node : *calc)
          if (node.kind == calc_kind::layer) add(p, node.layer, seen, out);
    }
  // Joined tasks run at their head's place, so their reads count as the head's.
  for (const task& joined : t.chain) add_reads(p, joined, seen, out);
}

}  // namespace

std::vector<int> vcTaskIO(const rule_program& p, const task& t, std::vector<bool>& seen) {
  std::vector<int> out;
  if (t.kind == task_kind::release) return out;
  add_reads(p, t, seen, out);
  return out;
}

void vcInsertReleases(rule_program& p, std::vector<int> layers, size_t after) {
  // A route layer dropped here stays marked in seen, so no earlier task offers it again.
  layers.erase(std::remove_if(layers.begin(), layers.end(), [&](int l) { return p.layers[size_t(l)].route; }),
               layers.end());
  if (layers.empty()) return;
  task release;
  release.kind = task_kind::release;
  release.statement = p.tasks[after].statement;
  release.first = std::move(layers);
  p.tasks.insert(p.tasks.begin() + std::ptrdiff_t(after) + 1, std::move(release));
}

int vcRemoveTemporaries(rule_program& p) {
  std::vector<bool> seen(p.layers.size(), false);
  // The run joins the connectivity's layers into nets when a task first
  // asks for nets, which may be after the layers' last reader: they stay.
  for (const std::vector<via_statement>* list : {&p.vias, &p.connections, &p.labels})
    for (const via_statement& v : *list) {
      if (v.cut >= 0 && size_t(v.cut) < seen.size()) seen[size_t(v.cut)] = true;
      for (int l : v.layers)
        if (l >= 0 && size_t(l) < seen.size()) seen[size_t(l)] = true;
    }
  for (const interconnect_save& save : p.interconnect)
    if (save.layer >= 0 && size_t(save.layer) < seen.size()) seen[size_t(save.layer)] = true;
  // Going down keeps the places still to visit valid, since each insertion lands at i + 1. With
  // layer 5 read by tasks 0 and 2, task 2 reports it and task 0 finds it marked.
  for (size_t i = p.tasks.size(); i-- > 0;) {
    std::vector<int> last = vcTaskIO(p, p.tasks[i], seen);
    if (!last.empty()) vcInsertReleases(p, std::move(last), i);
  }
  return 1;
}

}  // namespace verify
