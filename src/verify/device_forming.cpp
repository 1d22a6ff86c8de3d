/*
 * Forms a device from each recognition region in three steps: gather the terminal figures that
 * touch it, pick the first model whose counts fit, then copy out the terminals that model counts.
 * Terminal layers are indexed once up front, so a region is tested only against figures near its
 * bounds. One gathered list serves both kinds of model, because each entry notes whether its layer
 * and net came before.
 */
#include "verify/device_forming.h"

#include <algorithm>
#include <tuple>

#include "verify/antenna.h"
#include "verify/relations.h"

namespace verify {

namespace {

// A device takes at most this many terminals.
constexpr size_t kTerminalLimit = 200;

sla_point first_point(const sla_ring& ring) {
  sla_point at = ring.front();
  for (const sla_point& p : ring)
    if (p.x < at.x || (p.x == at.x && p.y < at.y)) at = p;
  return at;
}

// Butting counts as touching; a shared corner alone does not.
bool touches(const sla_ring& region, const sla_ring& figure) {
  return figures_overlap(region, figure) || (shared_boundary(region, figure) & 1) != 0;
}

}  // namespace

std::vector<formed_device> form_devices(const layer& recognition, const std::vector<terminal_figures>& terminals,
                                        const std::vector<device_model>& models) {
  std::vector<figure_index> indexes;
  for (const terminal_figures& t : terminals) indexes.emplace_back(t.figures->figures);
  // One physical model is enough to keep repeats in the list, where they use up the terminal limit
  // whichever model is formed.
  const bool physical = std::any_of(models.begin(), models.end(), [](const device_model& m) { return m.physical; });

  std::vector<size_t> order(recognition.figures.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](size_t i) {
    const sla_point at = first_point(recognition.figures[i]);
    return std::make_tuple(bounds(recognition.figures[i]).x2, at.x, at.y);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });

  std::vector<formed_device> out;
  for (size_t r : order) {
    const sla_ring& region = recognition.figures[r];
    formed_device d;
    d.at = first_point(region);
    // Each entry: the layer's place from 1, the net, and whether that pair
    // was taken before (kept only for a physical model).
    struct taken {
      int place, net;
      bool repeated;
    };
    std::vector<taken> list;
    // With a physical model present, two figures of layer 1 on net 7 give every[1] = 2 and
    // distinct[1] = 1. Slot 0 stays unused, as places start at 1.
    std::vector<int> distinct(terminals.size() + 1, 0), every(terminals.size() + 1, 0);
    for (size_t i = 0; i < terminals.size() && !d.over_limit; ++i) {
      std::vector<int> near;
      indexes[i].near(bounds(region), false, [&](int f) { near.push_back(f); });
      // Sorting fixes the terminal order by figure number, whatever order the index reports.
      std::sort(near.begin(), near.end());
      const int place = int(i) + 1;
      for (int f : near) {
        if (!touches(region, terminals[i].figures->figures[size_t(f)])) continue;
        const int net = terminals[i].nets[size_t(f)];
        const bool repeated = std::any_of(list.begin(), list.end(),
                                          [&](const taken& e) { return e.place == place && e.net == net; });
        if (repeated && !physical) continue;
        if (list.size() == kTerminalLimit) {
          d.over_limit = true;
          break;
        }
        list.push_back({place, net, repeated});
        ++every[size_t(place)];
        if (!repeated) ++distinct[size_t(place)];
      }
    }
    for (size_t m = 0; m < models.size() && d.model < 0; ++m) {
      const device_model& model = models[m];
      bool fits = true;
      for (size_t k = 0; k < model.terminals.size() && fits; ++k) {
        const size_t wanted = model.terminals[k].size();
        // A model may list more layers than were given; those count as 0 and fit only if they hold
        // no names.
        const int found = k + 1 < every.size() ? (model.physical ? every : distinct)[k + 1] : 0;
        fits = wanted == 0 || int(wanted) == found;
      }
      if (fits) d.model = int(m);
    }
    // A region that fits no model is still returned, with its terminals left empty.
    if (d.model >= 0)
      for (const taken& e : list)
        if (models[size_t(d.model)].physical || !e.repeated) d.terminals.push_back({e.place, e.net});
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace verify
