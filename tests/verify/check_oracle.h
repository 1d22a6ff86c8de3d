// Generated cell layouts and a brute-force reckoning of what the checks
// must find on them: every pair of boundary edges, or every pair of
// figures, in exact integer arithmetic.  The oracle reads only the merged
// figures; it finds their boundary and measures on its own.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "verify/antenna.h"
#include "verify/edge_checks.h"
#include "verify/layer_algebra.h"
#include "verify/rule_program.h"

namespace check_oracle {

inline sla_ring rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

struct layout {
  std::vector<sla_ring> m1, m2, cut, poly, diff;
};
// About `figures` figures over the layers, rectangles and 45-degree
// polygons on even coordinates, so that distances often meet even bounds.
layout generate(unsigned seed, int figures);

// With options, only the pairs they choose (parallel edges, corners, the
// figures' nets); each marker carries the facing parts of its edges.
std::vector<verify::marker> brute_check(verify::check_kind kind, const verify::range& r, const verify::layer& first,
                                        const verify::layer* second, const verify::check_options& options = {});
std::vector<verify::antenna_marker> brute_antenna(const verify::antenna_rule& rule);

// A cell of named layers for rules runs; markers are kept with their labels.
class fake_cell : public verify::rule_host {
 public:
  double units = 1;
  std::map<std::string, std::vector<sla_ring>> layers;
  std::vector<std::pair<verify::box, std::string>> markers;
  verify::box boundary;  // none while empty
  std::vector<verify::host_pin> cell_pins;
  std::vector<std::string> purpose_names;
  std::vector<verify::host_pin> pins() const override { return cell_pins; }
  std::vector<std::string> purposes() const override { return purpose_names; }
  // Figures on a purpose, by layer, purpose and hierarchy level, and the
  // texts of each layer.
  std::map<std::tuple<std::string, std::string, int>, std::vector<sla_ring>> purpose_layers;
  std::map<std::string, std::vector<verify::host_text>> layer_texts;
  std::vector<sla_ring> purpose_figures(const std::string& l, const std::string& purpose, int top,
                                        int bottom) const override {
    std::vector<sla_ring> out;
    for (const auto& [key, figures] : purpose_layers)
      if (std::get<0>(key) == l && std::get<1>(key) == purpose && std::get<2>(key) >= top && std::get<2>(key) <= bottom)
        out.insert(out.end(), figures.begin(), figures.end());
    return out;
  }
  // Figures inside macro cells by layer, purpose and whether a pin's.
  std::map<std::tuple<std::string, std::string, bool>, std::vector<sla_ring>> macro_layers;
  std::vector<sla_ring> macro_figures(const std::string& l, const std::string& purpose, bool pins_only) const override {
    std::vector<sla_ring> out;
    for (const auto& [key, figures] : macro_layers)
      if (std::get<0>(key) == l && std::get<1>(key) == purpose && (std::get<2>(key) || !pins_only))
        out.insert(out.end(), figures.begin(), figures.end());
    return out;
  }
  std::vector<verify::host_text> texts(const std::string& l) const override {
    auto it = layer_texts.find(l);
    return it == layer_texts.end() ? std::vector<verify::host_text>{} : it->second;
  }
  double scale() const override { return units; }
  verify::box extent() const override { return boundary; }
  bool has_layer(const std::string& name) const override { return layers.count(name) != 0; }
  std::vector<sla_ring> layer_figures(const std::string& name) const override { return layers.at(name); }
  void add_marker(const verify::box& at, const std::string&, const std::string& label) override {
    markers.push_back({at, label});
  }
  // The technology's properties: by layer (pair "a b") and property name.
  std::map<std::pair<std::string, std::string>, verify::technology_value> properties;
  std::vector<std::string> technology_layers() const override {
    std::vector<std::string> out;
    for (const auto& [name, figures] : layers) out.push_back(name);
    return out;
  }
  std::optional<verify::technology_value> layer_property(const std::string& l, const std::string& p) const override {
    auto it = properties.find({l, p});
    if (it == properties.end()) return {};
    return it->second;
  }
  std::optional<verify::technology_value> pair_property(const std::string& a, const std::string& b,
                                                        const std::string& p) const override {
    return layer_property(a + " " + b, p);
  }
  // The cell's own properties as the rules set them; a cell that refuses
  // them, and a host without a cell.
  bool cell_present = true;
  bool refuses_properties = false;
  mutable std::map<std::string, std::string> stored_properties;
  // The cell's boundary layer, terminals and the views a run writes; a
  // save is kept as the view was then, or refused.
  std::vector<sla_ring> boundary_layer;
  std::vector<verify::host_terminal> cell_terminals;
  std::string analysed_view = "layout";
  bool makes_views = true, refuses_saves = false;
  std::map<std::string, verify::output_view> views, saved;
  std::vector<sla_ring> boundary_figures() const override { return boundary_layer; }
  std::vector<verify::host_terminal> terminals() const override { return cell_terminals; }
  std::string cell_name() const override { return "cell"; }
  std::string view_name() const override { return analysed_view; }
  std::vector<verify::view_property> cell_properties() const override {
    std::vector<verify::view_property> out{{"viewSubType", 1, "maskLayout"}};
    for (const auto& [name, value] : stored_properties) out.push_back({name, 10, value});
    return out;
  }
  verify::output_view* open_view(const std::string& name) override {
    if (!makes_views) return nullptr;
    verify::output_view& v = views[name] = {};
    v.cell = "cell", v.name = name;
    return &v;
  }
  bool save_view(verify::output_view& v) override {
    if (refuses_saves) return false;
    saved[v.name] = v;
    return true;
  }
  bool has_cell() const override { return cell_present; }
  bool set_cell_property(const std::string& name, const std::string& value) const override {
    if (refuses_properties) return false;
    stored_properties[name] = value;
    return true;
  }
};

}  // namespace check_oracle
