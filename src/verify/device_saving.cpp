#include "verify/device_saving.h"

#include <algorithm>
#include <utility>

#include "runtime/kw.h"
#include "verify/abstract_output.h"

namespace verify {

int engineMessageCount = 0;

bool extMayWarn() { return engineMessageCount++ < engineMessageLimit; }

box extMarkBox(sla_point at, double scale) {
  const int32_t side = int32_t(2 * scale);
  return {at.x, at.y - side, at.x + side, at.y};
}

void extMarkPoint(device_output& out, sla_point at, const std::string& text) {
  const box b = extMarkBox(at, out.scale);
  // The extracted view takes the square alone; the cell's marker says why.
  if (out.extracted)
    vcPutLayerFigures(layer({{{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}}}), *out.extracted,
                      engine_layer_name(kMarkerLayer), engine_purpose_name(kMarkerPurpose), std::string());
  if (out.mark_cell) out.mark_cell(b, text);
}

std::string extUniqueInstName(const output_view& view, const char* name) {
  // Engine-wide: names made by an earlier run into the same view stay
  // free of clashes without searching from 1 again.
  static int counter = 1;
  std::string chosen = name ? name : "+" + std::to_string(counter++);
  while (view.find_instance(chosen) >= 0) chosen = "+" + std::to_string(counter++);
  return chosen;
}

int extSaveDevice(device_output& out, const std::vector<std::string>& names, const std::vector<int>& nets,
                  int orientation, sla_point origin, const std::string& model, const view_master* master, int kind,
                  const char* instance_name) {
  if (!out.extracted) return -1;
  const double x = origin.x / out.scale, y = origin.y / out.scale;
  const size_t count = std::min(names.size(), nets.size());
  for (size_t i = 0; i < count; ++i) {
    const int net = nets[i];
    if (net >= 0 && net <= out.highest_net) continue;
    if (net != kUnconnectedNet && extMayWarn())
      kwWarn("Net number (%d) out of range in saving device %s terminal %s at (%g,%g).\n", net, model.c_str(),
             names[i].c_str(), x, y);
    extMarkPoint(out, origin, "Terminal " + names[i] + " is unconnected for " + model);
    return -1;
  }
  // In the order entered, so that what is left over is said in that order.
  std::vector<std::pair<std::string, int>> table;
  for (size_t i = 0; i < count; ++i) {
    auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == names[i]; });
    if (it == table.end()) {
      table.push_back({names[i], nets[i]});
      continue;
    }
    if (it->second == nets[i]) continue;
    out.aborted = true;
    if (extMayWarn()) kwWarn("Duplicate terminal name %s, %s, %g %g\n", names[i].c_str(), model.c_str(), x, y);
    return -1;
  }
  const std::string name = extUniqueInstName(*out.extracted, instance_name);
  // No instance is made of no master.
  if (!master) {
    out.aborted = true;
    if (extMayWarn()) kwWarn("System allocation error.\n");
    return -1;
  }
  output_view& view = *out.extracted;
  // The engine's internal units are the database's: the origin stands.
  view.instances.push_back({name, master->name, origin, orientation, kind, {}});
  view.changed = true;
  const int made = int(view.instances.size()) - 1;
  for (const std::string& terminal : master->terminals) {
    auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == terminal; });
    if (it == table.end()) {
      // The instance made stays in the view; the run stops.
      out.aborted = true;
      if (extMayWarn())
        kwWarn("In model %s, terminal \"%s\" is missing. Found at (%g,%g).\n", model.c_str(), terminal.c_str(), x, y);
      return -1;
    }
    const int handle = size_t(it->second) < out.net_handles.size() ? out.net_handles[size_t(it->second)] : -1;
    view.instances[size_t(made)].connections.push_back({terminal, handle});
    table.erase(it);
  }
  if (table.empty()) return made;
  out.aborted = true;
  for (const auto& [terminal, net] : table)
    if (extMayWarn())
      kwWarn("Terminal \"%s\" in model %s is not found in extraction at (%g,%g).\n", terminal.c_str(), model.c_str(),
             x, y);
  return -1;
}

}  // namespace verify
