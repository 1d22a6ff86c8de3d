#include "verify/rule_program.h"

#include <optional>

#include "runtime/messages.h"

namespace verify {

int rule_program::layer_named(const std::string& name, bool technology) {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name && layers[i].technology == technology) return int(i);
  layers.push_back({name, technology});
  return int(layers.size()) - 1;
}

namespace {

struct run_state {
  const rule_program& program;
  rule_host& host;
  std::vector<std::optional<layer>> made;

  const layer& get(int index) {
    std::optional<layer>& slot = made[size_t(index)];
    if (!slot) {
      const program_layer& l = program.layers[size_t(index)];
      // A derived layer no task made yet is empty.
      slot = l.technology ? merge(host.layer_figures(l.name)) : layer{};
    }
    return *slot;
  }
  layer group(const std::vector<int>& indexes) {
    if (indexes.size() == 1) return get(indexes[0]);
    std::vector<sla_ring> all;
    for (int i : indexes) {
      const layer& l = get(i);
      all.insert(all.end(), l.figures.begin(), l.figures.end());
    }
    return merge(all);
  }
};

}  // namespace

int run_rule_program(const rule_program& program, rule_host& host) {
  if (program.severity > 2 || program.severity < 0) {
    emit_message("vcRulesCannotRun");
    return -1;
  }
  run_state s{program, host, std::vector<std::optional<layer>>(program.layers.size())};
  int markers = 0;
  for (const task& t : program.tasks) {
    switch (t.kind) {
      case task_kind::combine: {
        layer a = s.group(t.first), b = s.group(t.second);
        s.made[size_t(t.output)] = combine(a, b, t.op);
        break;
      }
      case task_kind::size:
        s.made[size_t(t.output)] = size(s.group(t.first), t.amount);
        break;
      case task_kind::unsupported_check:
        emit_message("vcCheckNotRun", t.function.c_str(), std::to_string(t.statement).c_str());
        break;
      case task_kind::check: {
        layer a = s.group(t.first);
        std::optional<layer> b;
        if (!t.second.empty()) b = s.group(t.second);
        std::vector<marker> found = run_check(t.check, t.limit, a, b ? &*b : nullptr);
        if (t.output >= 0) {
          // A check whose result is assigned makes a layer of its markers.
          std::vector<sla_ring> boxes;
          for (const marker& m : found)
            if (m.at.x1 < m.at.x2 && m.at.y1 < m.at.y2)
              boxes.push_back({{m.at.x1, m.at.y1}, {m.at.x2, m.at.y1}, {m.at.x2, m.at.y2}, {m.at.x1, m.at.y2}});
          s.made[size_t(t.output)] = merge(boxes);
          break;
        }
        for (const marker& m : found) host.add_marker(m.at, t.label);
        markers += int(found.size());
        break;
      }
    }
  }
  return markers;
}

}  // namespace verify
