#include "verify/pin_tags.h"

#include <algorithm>
#include <string>

#include "verify/rule_diagnostics.h"

namespace verify {

namespace {

void add_once(std::vector<int>& list, int layer) {
  if (std::find(list.begin(), list.end(), layer) == list.end()) list.push_back(layer);
}

// The layers of the task (or of a task of its chain) that make the layer,
// as far as they carry its figures: a check's lists, both lists of a
// Boolean but the first only of a difference, the first of a derivation
// from one layer.  False when the task does not make the layer, or makes
// it in a way that carries no figure of an input along.
bool made_from(const task& t, int layer, std::vector<int>& out) {
  for (const task& joined : t.chain)
    if (made_from(joined, layer, out)) return true;
  if (t.output != layer) return false;
  switch (t.kind) {
    case task_kind::check:
      out.insert(out.end(), t.first.begin(), t.first.end());
      out.insert(out.end(), t.second.begin(), t.second.end());
      return true;
    case task_kind::combine:
      out.insert(out.end(), t.first.begin(), t.first.end());
      if (t.op != combine_op::and_not) out.insert(out.end(), t.second.begin(), t.second.end());
      return true;
    case task_kind::complement:
    case task_kind::size:
    case task_kind::relation:
    case task_kind::shape:
      out.insert(out.end(), t.first.begin(), t.first.end());
      return true;
    case task_kind::edges:
      if (t.measure != edge_measure::adjacent) return false;
      out.insert(out.end(), t.first.begin(), t.first.end());
      return true;
    default:
      return false;
  }
}

// The technology layers a derived layer is built from, searched from the
// task at the place given towards the start of the list.
void trace_sources(const rule_program& p, size_t from, int layer, std::vector<int>& sources, std::vector<bool>& seen) {
  if (layer < 0 || size_t(layer) >= seen.size() || seen[size_t(layer)]) return;
  seen[size_t(layer)] = true;
  for (size_t i = from + 1; i-- > 0;) {
    if (i >= p.tasks.size()) continue;
    std::vector<int> inputs;
    if (!made_from(p.tasks[i], layer, inputs)) continue;
    for (int input : inputs) {
      if (input < 0 || size_t(input) >= p.layers.size()) continue;
      if (p.layers[size_t(input)].technology) add_once(sources, input);
      else if (i > 0) trace_sources(p, i - 1, input, sources, seen);
    }
    return;
  }
}

}  // namespace

int vcMakePinTags(rule_program& p) {
  size_t connectivity = p.tasks.size();
  for (size_t i = 0; i < p.tasks.size() && connectivity == p.tasks.size(); ++i)
    if (p.tasks[i].kind == task_kind::connectivity) connectivity = i;
  if (connectivity == p.tasks.size()) return 1;
  p.pin_tags.clear();
  std::vector<int> connected;
  for (const std::vector<via_statement>* list : {&p.connections, &p.labels})
    for (const via_statement& v : *list)
      for (int l : v.layers) add_once(connected, l);
  bool refused = false;
  for (const via_statement& v : p.connections)
    if (v.cut >= 0 && std::find(connected.begin(), connected.end(), v.cut) != connected.end()) {
      const std::string name = p.layers[size_t(v.cut)].name;
      vcMessage(3, ("Layer '" + name + "' is used as a via and a connected layer").c_str(),
                " (in a 'via' or 'label' statement)");
      refused = true;
    }
  if (refused) return 0;
  // Each technology layer with the connected layers built from it, in the
  // order the connectivity names them.
  for (int l : connected) {
    std::vector<int> sources;
    if (p.layers[size_t(l)].technology) {
      sources.push_back(l);
    } else {
      std::vector<bool> seen(p.layers.size(), false);
      trace_sources(p, connectivity, l, sources, seen);
    }
    for (int source : sources) {
      auto tag = std::find_if(p.pin_tags.begin(), p.pin_tags.end(), [&](const auto& t) { return t.first == source; });
      if (tag == p.pin_tags.end()) {
        p.pin_tags.push_back({source, {}});
        tag = p.pin_tags.end() - 1;
      }
      add_once(tag->second, l);
    }
  }
  // The connected layer that bears the technology layer's name leads.
  for (auto& [technology, layers] : p.pin_tags) {
    auto named = std::find_if(layers.begin(), layers.end(), [&](int l) {
      return l != technology && p.layers[size_t(l)].name == p.layers[size_t(technology)].name;
    });
    if (named != layers.end()) std::rotate(layers.begin(), named, named + 1);
  }
  return 1;
}

}  // namespace verify
