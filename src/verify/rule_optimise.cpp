/*
 * Rewrites the task list of a rule_program in place, one pass after another, each building on the
 * list the last one left. Removal carries a flag per layer from the readers back to the makers;
 * the resistance and measurement passes then fill in the tasks that survived. vcOptimize fixes the
 * order, stops at the first failure and records it as -1 in the shared vcHighestSeverity, while
 * the program's optimised flag prevents a second run.
 */
#include "verify/rule_optimise.h"

#include <algorithm>

#include "runtime/kw.h"
#include "verify/pin_tags.h"
#include "verify/rule_diagnostics.h"
#include "verify/rule_release.h"
#include "verify/rule_reorganise.h"

namespace verify {

namespace {

// A negative index means no output layer and counts as needed, which keeps a check that writes
// markers; an index past the end does not.
bool is_needed(const std::vector<bool>& needed, int layer) {
  return layer < 0 || (size_t(layer) < needed.size() && needed[size_t(layer)]);
}

void mark(std::vector<bool>& needed, int layer) {
  if (layer >= 0 && size_t(layer) < needed.size()) needed[size_t(layer)] = true;
}

// Whether the task itself (not its chain) must stay.
bool keeps_itself(const rule_program& p, const task& t, const std::vector<bool>& needed) {
  switch (t.kind) {
    // What writes a view, a property or a setting, or runs the rules'
    // own code, stays wherever it stands.
    case task_kind::call:
    case task_kind::checkpoint:
    case task_kind::note:
    case task_kind::release:
    case task_kind::save:
    case task_kind::connectivity:
    case task_kind::device:
    case task_kind::off_grid:
    case task_kind::erase:
    case task_kind::parasitic:
    case task_kind::attach:
    case task_kind::recognition:
    case task_kind::parameter:
      return true;
    case task_kind::check:
      return !t.print_file.empty() || is_needed(needed, t.output);
    case task_kind::fringe:
      // The fringe layer's sign is tested first, since is_needed says yes to -1 and would keep
      // every fringe.
      return !t.print_file.empty() || is_needed(needed, t.output) ||
             (t.fringe_layer >= 0 && is_needed(needed, t.fringe_layer));
    case task_kind::stamp:
      // An abstract's route layer is its own result.
      return t.mark || is_needed(needed, t.output) || (t.output >= 0 && p.layers[size_t(t.output)].route);
    case task_kind::antenna:
    case task_kind::resistance:
      // Without an output layer the findings go to the cell or its
      // extracted view.
      return is_needed(needed, t.output);
    // Here the sign test reverses is_needed's answer for -1: without an output such a task has no
    // effect.
    default:
      // Geometry, selections, measurements and calculations: only for
      // the layer they make.
      return t.output >= 0 && is_needed(needed, t.output);
  }
}

// One needed member of the chain keeps the whole task, as removal erases tasks with their chains.
bool keeps(const rule_program& p, const task& t, const std::vector<bool>& needed) {
  if (keeps_itself(p, t, needed)) return true;
  return std::any_of(t.chain.begin(), t.chain.end(), [&](const task& c) { return keeps(p, c, needed); });
}

}  // namespace

void vcCheckLabels(rule_program& p) {
  p.check_labels.clear();
  auto label_of = [&](task& t) {
    // A check with an output layer makes no markers, so it gets no label from its text; one it
    // already has is still entered.
    if (t.label.empty() && t.output < 0) t.label = t.text;
    if (!t.label.empty()) p.check_labels.insert(t.label);
  };
  for (task& t : p.tasks) {
    if (t.kind != task_kind::check && t.kind != task_kind::fringe && t.kind != task_kind::off_grid &&
        t.kind != task_kind::save)
      continue;
    label_of(t);
    for (task& c : t.chain) label_of(c);
  }
}

bool vcTaskNeeded(const rule_program& p, const task& t, std::vector<bool>& needed) {
  // Decided before anything is marked, so a dropped task never makes its own inputs needed.
  if (!keeps(p, t, needed)) return false;
  // The connectivity reads every layer of its statements.
  if (t.kind == task_kind::connectivity)
    for (const std::vector<via_statement>* list : {&p.vias, &p.connections, &p.labels})
      for (const via_statement& v : *list) {
        mark(needed, v.cut);
        for (int l : v.layers) mark(needed, l);
      }
  vcTaskIO(p, t, needed);
  return true;
}

int vcRemoveUnusedTasks(rule_program& p) {
  std::vector<bool> needed(p.layers.size(), false);
  // The interconnect saves write their layers at the run's end.
  for (const interconnect_save& save : p.interconnect) mark(needed, save.layer);
  // Readers stand after makers, so one backward walk is enough. If task 0 makes A, task 1 makes B
  // from A and nothing reads B, task 1 goes without marking A, and then task 0 goes too.
  for (size_t i = p.tasks.size(); i-- > 0;) {
    if (vcTaskNeeded(p, p.tasks[i], needed)) continue;
    if (!p.tasks[i].text.empty()) kwPrint("removing unused task: %s\n", p.tasks[i].text.c_str());
    // Erasing shifts just the tasks already visited, so the lower indices still to come stay
    // right.
    p.tasks.erase(p.tasks.begin() + std::ptrdiff_t(i));
  }
  return 1;
}

bool vcResistanceTerminals(rule_program& p) {
  if (!p.has_connectivity) {
    vcMessageKey("vcNoConnectInRun");
    return false;
  }
  // Newest first, as the declarations are reported.
  for (auto it = p.tasks.rbegin(); it != p.tasks.rend(); ++it) {
    if (it->kind != task_kind::resistance) continue;
    resistance_model& r = it->resistance;
    r.terminals.clear();
    r.area_coefficients.clear();
    r.length_coefficients.clear();
    const int reference = it->first.empty() ? -1 : it->first[0];
    // Keeps the order of first finding, so a cut named by two via statements is one terminal.
    auto add_once = [&](int layer) {
      if (std::find(r.terminals.begin(), r.terminals.end(), layer) == r.terminals.end()) r.terminals.push_back(layer);
    };
    for (const via_statement& v : p.vias)
      if (std::find(v.layers.begin(), v.layers.end(), reference) != v.layers.end()) add_once(v.cut);
    // Tested before the devices are searched: a layer that only devices touch still counts as
    // unconnected.
    if (r.terminals.empty() && reference >= 0) {
      kwPrint("error:  Layer '%s' must be connected.\n", p.layers[size_t(reference)].name.c_str());
      return false;
    }
    const size_t cuts = r.terminals.size();
    for (const task& d : p.tasks) {
      if (d.kind != task_kind::device || d.first.empty()) continue;
      // The search starts past the recognition layer, at the device's terminals.
      if (std::find(d.first.begin() + 1, d.first.end(), reference) == d.first.end()) continue;
      // layer_named appends new layers, so a greater index means a layer first named later.
      if (d.first[0] > r.new_layer) {
        kwPrint("error:  Device recognition layer '%s' %s.\n", p.layers[size_t(d.first[0])].name.c_str(),
                "must be defined before the resistance definitions");
        kwPrint("Error exist in the rules file.\n");
        return false;
      }
      add_once(d.first[0]);
    }
    // The place of the first device terminal: two cuts and one recognition layer give 2, two cuts
    // alone give -1.
    r.split = r.terminals.size() == cuts ? -1 : int(cuts);
    if (r.contacts.empty()) continue;
    r.area_coefficients.assign(r.terminals.size(), 0.0);
    r.length_coefficients.assign(r.terminals.size(), 0.0);
    // Terminals without a contact keep 0.0, a contact on a layer that is no terminal is passed
    // over, and the last of several on one layer wins.
    for (const resistance_contact& c : r.contacts)
      for (size_t i = 0; i < r.terminals.size(); ++i)
        if (r.terminals[i] == c.layer) r.area_coefficients[i] = c.area, r.length_coefficients[i] = c.length;
    // Both lists end one entry longer than the terminals: three terminals give four coefficients,
    // the last -1.0.
    r.area_coefficients.push_back(-1.0);
    r.length_coefficients.push_back(-1.0);
  }
  return true;
}

int vcOptimize(rule_program& p) {
  if (p.optimised) return 1;
  if (vcHighestSeverity >= 0 && vcHighestSeverity <= 2) {
    kwPrint("Optimizing rules...\n");
    vcCheckLabels(p);
    bool ok = vcMakePinTags(p) != 0 && vcRemoveUnusedTasks(p) != 0 && vcReorganize(p) >= 0;
    // Asked after the removal, so a resistance that was dropped no longer demands connectivity.
    const bool has_resistance =
        std::any_of(p.tasks.begin(), p.tasks.end(), [](const task& t) { return t.kind == task_kind::resistance; });
    ok = ok && (!has_resistance || vcResistanceTerminals(p));
    // Follows the folding, because measurements chained into one task share a single input list.
    if (ok) vcMeasureIndices(p);
    // Comes last, since a layer's last reader is known once the list is final.
    ok = ok && vcRemoveTemporaries(p) >= 0;
    if (ok) p.optimised = true;
    else vcHighestSeverity = -1;
  }
  // Tested again because a failed pass has just set -1.
  if (vcHighestSeverity < 0 || vcHighestSeverity > 2) {
    // Said where the compilation ends, before what the caller says of it.
    kwWarn("Errors exist in rules file so this program cannot continue.\n");
    kwFlushWarning();
    return 0;
  }
  return 1;
}

}  // namespace verify
