#include "verify/rule_reorganise.h"

#include <algorithm>
#include <cstddef>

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

// Device merging over the device tasks of one segment (their places in the
// task list, in list order): each task absorbs every later one on the same
// recognition layer that joins it.  The absorbed tasks are marked in gone.
void merge_devices(rule_program& p, const std::vector<size_t>& devices, std::vector<bool>& gone) {
  for (size_t a = 0; a + 1 < devices.size(); ++a) {
    if (gone[devices[a]]) continue;
    task& r = p.tasks[devices[a]];
    for (size_t b = a + 1; b < devices.size(); ++b) {
      if (gone[devices[b]]) continue;
      task& s = p.tasks[devices[b]];
      if (r.first.empty() || s.first.empty() || r.first[0] < 0 || r.first[0] != s.first[0]) continue;
      const int names = std::max(r.terminal_names, s.terminal_names);
      if (!vcJoinDevices(r, s)) continue;
      r.terminal_names = names;
      gone[devices[b]] = true;
    }
  }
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

// Stand-in until duplicate removal, check merging, geometry grouping,
// measurement merging and text grouping join the pass: it merges device
// tasks only, and every other task runs as the rules wrote it.
int vcReorganize(rule_program& p) {
  std::vector<bool> gone(p.tasks.size(), false);
  const std::vector<size_t> starts = segment_starts(p);
  for (size_t seg = 0; seg < starts.size(); ++seg) {
    const size_t end = seg + 1 < starts.size() ? starts[seg + 1] : p.tasks.size();
    std::vector<size_t> devices;
    for (size_t i = starts[seg]; i < end; ++i)
      if (p.tasks[i].kind == task_kind::device) devices.push_back(i);
    if (devices.size() < 2) continue;
    // Two rounds: a task grown by one join may then share a terminal layer
    // with a task it passed over.
    for (int round = 0; round < 2; ++round) merge_devices(p, devices, gone);
  }
  std::vector<task> kept;
  kept.reserve(p.tasks.size());
  for (size_t i = 0; i < p.tasks.size(); ++i)
    if (!gone[i]) kept.push_back(std::move(p.tasks[i]));
  p.tasks = std::move(kept);
  return 1;
}

}  // namespace verify
