#include "verify/rule_program.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "geometry/polygon_borders.h"
#include "runtime/kw.h"
#include "runtime/messages.h"
#include "verify/abstract_output.h"
#include "verify/antenna.h"
#include "verify/device_forming.h"
#include "verify/device_saving.h"

namespace verify {

int rule_program::layer_named(const std::string& name, bool technology) {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name && layers[i].technology == technology) return int(i);
  program_layer layer;
  layer.name = name;
  layer.technology = technology;
  layers.push_back(std::move(layer));
  return int(layers.size()) - 1;
}

namespace {

// Whether the point lies inside the figure or on its boundary: a ray to
// the right crosses the boundary an odd number of times, counted exactly.
bool ring_holds(const sla_ring& ring, sla_point p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const sla_point a = ring[j], b = ring[i];
    if (point_on_segment(p, a, b)) return true;
    if ((a.y > p.y) == (b.y > p.y)) continue;
    // The crossing's x lies right of p when (b - a) x (p - a) has the
    // sign of b.y - a.y.
    const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(p.x) - a.x);
    if ((cross > 0) == (b.y > a.y)) inside = !inside;
  }
  return inside;
}

struct run_state {
  run_state(const rule_program& p, rule_host& h)
      : program(p), host(h), order(vcRunOrder(p)), made(p.layers.size()) {}
  const rule_program& program;
  rule_host& host;
  const std::vector<const task*> order;
  std::vector<std::optional<layer>> made;
  // A fault stops the run: nothing it found is written.
  bool aborted = false;
  struct pending_marker {
    box at;
    std::string layer, label;
    int statement = 0;
  };
  std::vector<pending_marker> markers;
  int statement = 0;  // of the task under way
  void mark(const box& at, const std::string& on, const std::string& label) {
    markers.push_back({at, on, label, statement});
  }

  const layer& get(int index) {
    std::optional<layer>& slot = made[size_t(index)];
    if (!slot) {
      const program_layer& l = program.layers[size_t(index)];
      // A derived layer no task made yet is empty.
      slot = l.technology ? merge(host.layer_figures(l.name)) : layer{};
    }
    return *slot;
  }
  // A list of layers as one: figures merged, or edge layers' edges
  // together; a list that mixes the two cannot be measured.
  layer group(const std::vector<int>& indexes) {
    if (indexes.size() == 1) return get(indexes[0]);
    std::vector<sla_ring> all;
    layer edges;
    edges.edge_layer = true;
    bool any_edges = false, any_figures = false;
    for (int i : indexes) {
      const layer& l = get(i);
      if (l.empty()) continue;
      (l.edge_layer ? any_edges : any_figures) = true;
      all.insert(all.end(), l.figures.begin(), l.figures.end());
      edges.edges.insert(edges.edges.end(), l.edges.begin(), l.edges.end());
    }
    if (any_edges && any_figures) {
      kwWarn("Requested drc layers are not of the same type\n");
      aborted = true;
      return {};
    }
    return any_edges ? edges : merge(all);
  }
  // The figures of the layers as drawn: a technology layer's as the host
  // gives them, which may overlap and abut; a derived layer's are its own.
  std::vector<sla_ring> drawn(const std::vector<int>& indexes) {
    std::vector<sla_ring> all;
    for (int i : indexes) {
      const program_layer& l = program.layers[size_t(i)];
      const std::vector<sla_ring> figures = l.technology ? host.layer_figures(l.name) : get(i).figures;
      all.insert(all.end(), figures.begin(), figures.end());
    }
    return all;
  }

  // The nets of the connectivity: the figures of the via statements'
  // layers joined through the cut figures that overlap both; a net is the
  // least figure it holds, counted over the layers in order.
  std::vector<int> conductors, base, up;
  // Each conductor's figures by their boxes: the cuts, pins and figures
  // whose nets are asked find the conductor figures under them by it.
  std::vector<figure_index> conductor_index;
  bool nets_made = false;
  // The least figure of the conductor (by its place in the conductors)
  // that shares area with the figure, or -1.
  int first_under(size_t conductor, const sla_ring& figure) {
    const std::vector<sla_ring>& figures = get(conductors[conductor]).figures;
    int best = -1;
    conductor_index[conductor].near(bounds(figure), true, [&](int f) {
      if ((best < 0 || f < best) && figures_overlap(figure, figures[size_t(f)])) best = f;
    });
    return best;
  }
  size_t conductor_slot(int layer_index) const {
    return size_t(std::find(conductors.begin(), conductors.end(), layer_index) - conductors.begin());
  }
  int find(int x) {
    while (up[size_t(x)] != x) x = up[size_t(x)] = up[size_t(up[size_t(x)])];
    return x;
  }
  int conductor_base(int layer_index) {
    for (size_t i = 0; i < conductors.size(); ++i)
      if (conductors[i] == layer_index) return base[i];
    return -1;
  }
  void make_nets() {
    nets_made = true;
    int total = 0;
    for (const via_statement& v : program.vias)
      for (int l : v.layers)
        if (conductor_base(l) < 0) {
          conductors.push_back(l), base.push_back(total);
          total += int(get(l).figures.size());
        }
    up.resize(size_t(total));
    for (int i = 0; i < total; ++i) up[size_t(i)] = i;
    for (int c : conductors) conductor_index.emplace_back(get(c).figures);
    for (const via_statement& v : program.vias) {
      for (const sla_ring& cut : get(v.cut).figures) {
        int first = -1;
        for (int l : v.layers) {
          const size_t slot = conductor_slot(l);
          const std::vector<sla_ring>& figures = get(l).figures;
          conductor_index[slot].near(bounds(cut), true, [&](int f) {
            if (!figures_overlap(cut, figures[size_t(f)])) return;
            const int node = find(base[slot] + f);
            if (first < 0) {
              first = node;
            } else if (node != first) {
              up[size_t(std::max(node, first))] = std::min(node, first);
              first = std::min(node, first);
            }
          });
        }
      }
    }
  }
  bool in_connectivity(int layer_index) const {
    for (const via_statement& v : program.vias)
      if (v.cut == layer_index || std::find(v.layers.begin(), v.layers.end(), layer_index) != v.layers.end())
        return true;
    return false;
  }
  // The layer of the connectivity a layer is part of: a derived layer on
  // nets took them from its task's first input.
  int origin(int layer_index) {
    for (int guard = 0; guard < int(order.size()) + 1; ++guard) {
      if (in_connectivity(layer_index) || program.layers[size_t(layer_index)].technology) return layer_index;
      const task* maker = nullptr;
      for (const task* t : order)
        if (t->output == layer_index) maker = t;
      // A stamped layer lies on the nets of the layer it was stamped from.
      const std::vector<int>& from = maker && maker->kind == task_kind::stamp ? maker->second : maker ? maker->first : std::vector<int>{};
      if (from.empty()) return layer_index;
      layer_index = from[0];
    }
    return layer_index;
  }
  // The nets that carry one of the names: those of the conductor figures
  // that a pin of the net overlaps, on the connected layers that the pin
  // tags give its technology layer.
  std::vector<int> nets_named(const std::vector<std::string>& names) {
    if (!nets_made) make_nets();
    std::vector<int> out;
    for (const host_pin& pin : host.pins()) {
      if (std::find(names.begin(), names.end(), pin.net) == names.end()) continue;
      const std::vector<int>* tagged = nullptr;
      for (const auto& [technology, connected] : program.pin_tags)
        if (program.layers[size_t(technology)].name == pin.layer) tagged = &connected;
      if (!tagged) continue;
      for (size_t i = 0; i < conductors.size(); ++i) {
        if (std::find(tagged->begin(), tagged->end(), conductors[i]) == tagged->end()) continue;
        const std::vector<sla_ring>& figures = get(conductors[i]).figures;
        conductor_index[i].near(bounds(pin.figure), true, [&](int f) {
          if (figures_overlap(pin.figure, figures[size_t(f)])) out.push_back(find(base[i] + f));
        });
      }
    }
    return out;
  }
  // Each figure's net: that of the figure of its conductor that it lies on,
  // or for a cut of the figures it joins (-1 when it lies on none or the
  // layer is neither).
  std::vector<int> nets_of(const std::vector<int>& indexes, const layer& l) {
    if (!nets_made) make_nets();
    std::vector<int> out(l.figures.size(), -1);
    // A group's figures lie on its members'; a cut is on the net of the
    // figures it joins.
    std::vector<int> on;
    for (int index : indexes) {
      const int from = origin(index);
      if (conductor_base(from) >= 0) on.push_back(from);
      for (const via_statement& v : program.vias)
        if (v.cut == from) on.insert(on.end(), v.layers.begin(), v.layers.end());
    }
    for (int c : on) {
      const size_t slot = conductor_slot(c);
      for (size_t i = 0; i < l.figures.size(); ++i) {
        if (out[i] >= 0) continue;
        const int f = first_under(slot, l.figures[i]);
        if (f >= 0) out[i] = find(base[slot] + f);
      }
    }
    return out;
  }
};

// A check whose result is assigned makes a layer of its markers' boxes
// (those with area: a marker of two flush edges has none).
layer layer_of_boxes(const std::vector<box>& boxes) {
  std::vector<sla_ring> rings;
  for (const box& b : boxes)
    if (b.x1 < b.x2 && b.y1 < b.y2) rings.push_back({{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}});
  return merge(rings);
}

// The conductors are every layer of the connectivity; the gates sit on the
// reference layer's figures.
std::vector<antenna_marker> run_antenna_task(run_state& s, const task& t) {
  antenna_rule rule;
  std::vector<int> conductors;
  auto conductor = [&](int layer_index) {
    for (size_t i = 0; i < conductors.size(); ++i)
      if (conductors[i] == layer_index) return int(i);
    conductors.push_back(layer_index);
    rule.conductors.push_back(&s.get(layer_index));
    return int(conductors.size()) - 1;
  };
  rule.reference = conductor(t.first.at(0));
  for (const via_statement& v : s.program.vias)
    for (size_t i = 0; i < v.layers.size(); ++i)
      for (size_t j = i + 1; j < v.layers.size(); ++j)
        rule.vias.push_back({&s.get(v.cut), conductor(v.layers[i]), conductor(v.layers[j])});
  for (int g : t.second) rule.gates.push_back(&s.get(g));
  for (const auto& [layer_index, factor] : t.antennas) rule.antennas.push_back({conductor(layer_index), factor});
  rule.gate_mode = t.gate_mode, rule.antenna_mode = t.antenna_mode;
  rule.has_limit = t.has_limit, rule.keep = t.keep, rule.limit = t.limit;
  return run_antenna(rule);
}

// The regions of a device's recognition layer formed into devices, with
// the count of each model's devices said after them; a region that fits no
// model is said and marked at its first point.  The markers made.
// Stand-in until an extraction run opens the extracted view and gives the
// models their masters, so that each device formed is saved there
// (extSaveDevice): here it is counted only, as no run on a cell's layout
// is an extraction.
int run_device_task(run_state& s, const task& t) {
  if (t.first.empty() || t.first[0] < 0) return 0;
  const program_layer& on = s.program.layers[size_t(t.first[0])];
  std::vector<terminal_figures> terminals;
  for (size_t i = 1; i < t.first.size(); ++i) {
    const layer& l = s.get(t.first[i]);
    terminals.push_back({&l, s.nets_of({t.first[i]}, l)});
  }
  const std::vector<formed_device> devices = form_devices(s.get(t.first[0]), terminals, t.models);
  // The models as the reports name them: " name " each, "or" between.
  std::string models;
  for (size_t m = 0; m < t.models.size(); ++m)
    models += std::string(m ? "or" : "") + (t.models[m].no_model ? " 'nil' " : " " + t.models[m].name + " ");
  const double scale = s.host.scale();
  std::vector<int> formed(t.models.size(), 0);
  int bad = 0;
  for (const formed_device& d : devices) {
    if (d.over_limit)
      kwWarn("Exceeded device terminal limits at x %-10.3f y %-10.3f\n", d.at.x / scale, d.at.y / scale);
    if (d.model >= 0) {
      ++formed[size_t(d.model)];
      continue;
    }
    ++bad;
    kwPrint("At x %-10.3f y %-10.3f cannot match terminal counts for%s\n", d.at.x / scale, d.at.y / scale,
            models.c_str());
    s.mark(extMarkBox(d.at, scale), on.technology ? on.name : std::string(),
           "Cannot match terminal counts for" + models);
  }
  if (devices.empty()) return 0;
  kwPrint("For layer %s :\n", on.name.c_str());
  kwPrint("    %d  shapes encountered.\n", int(devices.size()));
  for (size_t m = 0; m < t.models.size(); ++m) {
    if (formed[m] <= 0) continue;
    if (t.models[m].no_model) kwPrint("    %d  ignored (nil) devices well formed.\n", formed[m]);
    else kwPrint("    %d  %s devices well formed.\n", formed[m], t.models[m].name.c_str());
  }
  if (bad > 0) kwPrint("    %d  other devices badly formed.\n", bad);
  return bad;
}

box bounds_of(const std::vector<sla_ring>& figures) {
  box within{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const sla_ring& f : figures) {
    const box b = bounds(f);
    within = {std::min(within.x1, b.x1), std::min(within.y1, b.y1), std::max(within.x2, b.x2),
              std::max(within.y2, b.y2)};
  }
  return within;
}

// The cell's box: its boundary, or without one the bounds of every
// technology layer the rules read.
box cell_box(run_state& s) {
  box within = s.host.extent();
  if (within.x1 < within.x2 && within.y1 < within.y2) return within;
  std::vector<sla_ring> all;
  for (size_t i = 0; i < s.program.layers.size(); ++i)
    if (s.program.layers[i].technology) {
      const layer& l = s.get(int(i));
      all.insert(all.end(), l.figures.begin(), l.figures.end());
    }
  return bounds_of(all);
}

// A square of the task's marker size round every vertex that lies off its
// grid, each vertex once: of the figures as drawn when raw, else of the
// layers' union, where a corner that another figure covers is no vertex.
// A grid of 0 puts no vertex off it.
std::vector<box> off_grid_markers(run_state& s, const task& t) {
  const int64_t grid = std::abs(int64_t(t.amount));
  if (grid == 0) return {};
  std::vector<sla_point> points;
  if (t.raw) {
    for (const sla_ring& f : s.drawn(t.first)) points.insert(points.end(), f.begin(), f.end());
  } else {
    for (const edge& e : edges_of(s.group(t.first))) points.push_back(e.p);
  }
  auto off = [&](int32_t v) { return int64_t(v) % grid != 0; };
  std::vector<box> out;
  const int32_t low = t.marker_size / 2, high = t.marker_size - low;
  for (const sla_point& p : points)
    if (off(p.x) || off(p.y)) out.push_back({p.x - low, p.y - low, p.x + high, p.y + high});
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// A save into a view: each input layer in turn on the output layer and
// purpose, by its format; the marker layer's figures carry the label.
void save_into_view(run_state& s, const task& t, output_view& view) {
  const bool marker = t.output_layer.empty();
  const std::string on = marker ? engine_layer_name(kMarkerLayer) : t.output_layer;
  const std::string purpose =
      marker ? engine_purpose_name(kMarkerPurpose) : t.output_purpose.empty() ? kDrawnPurpose : t.output_purpose;
  const std::string text = marker ? t.label : std::string();
  for (int input : t.first) {
    const layer a = s.get(input);
    if (a.edge_layer || t.format == save_format::edges || t.format == save_format::all_edges) {
      extWriteEdges(a, view, on, purpose, text);
    } else if (t.format == save_format::tile) {
      extWriteTiles(a, view, on, purpose, text);
    } else {
      vcPutLayerFigures(a, view, on, purpose, text);
    }
  }
}

}  // namespace

namespace {
struct measure_function_code {
  const char* word;
  int code;
};
constexpr measure_function_code kMeasureFunctions[] = {
    {"area", 84},          {"perimeter", 155},    {"length", 89},        {"bends_all", 156},
    {"bends_full", 157},   {"bends_part", 158},   {"bends_rad", 165},    {"corners_all", 159},
    {"corners_full", 160}, {"corners_part", 161}, {"corners_rad", 166},  {"angles_all", 162},
    {"angles_full", 163},  {"angles_part", 164},  {"figCount", 171}};
}  // namespace

const char* vcMeasureFunctionWord(int code) {
  for (const measure_function_code& f : kMeasureFunctions)
    if (f.code == code) return f.word;
  return "???";
}

int vcMeasureFunctionCode(const char* word) {
  for (const measure_function_code& f : kMeasureFunctions)
    if (!std::strcmp(f.word, word)) return f.code;
  return 0;
}

std::vector<const task*> vcRunOrder(const rule_program& program) {
  std::vector<const task*> order;
  order.reserve(program.tasks.size());
  for (const task& t : program.tasks) {
    order.push_back(&t);
    for (const task& joined : t.chain) order.push_back(&joined);
  }
  return order;
}

std::vector<int> vcMeasuredLayers(const task& t) {
  std::vector<int> layers;
  if (!t.first.empty()) layers.push_back(t.first[0]);
  for (const auto& pair : t.measure_pairs)
    if (std::find(layers.begin(), layers.end(), pair.second) == layers.end()) layers.push_back(pair.second);
  return layers;
}

namespace {

// The measurement's nodes (places among its pairs) and measured figures
// as places among the inputs given, which become its own.
void place_nodes(task& t, const std::vector<int>& inputs) {
  t.inputs = inputs;
  auto place = [&](int layer) { return int(std::find(inputs.begin(), inputs.end(), layer) - inputs.begin()); };
  auto pair_place = [&](int pair) {
    return pair < 0 || size_t(pair) >= t.measure_pairs.size() ? -1 : place(t.measure_pairs[size_t(pair)].second);
  };
  if (t.application == 9 || t.application == 13) {
    t.reference = place(t.first[0]);
  } else if (t.application >= 10 && t.application <= 12) {
    t.node1 = place(t.first[0]);
    t.node2 = pair_place(t.node2);
    t.node3 = pair_place(t.node3);
  }
}

}  // namespace

void vcMeasureIndices(rule_program& program) {
  for (task& t : program.tasks) {
    if (t.kind != task_kind::measurement || !t.inputs.empty() || t.first.empty()) continue;
    if (t.chain.empty()) {
      place_nodes(t, vcMeasuredLayers(t));
      continue;
    }
    // Measurements merged into one task share the union of their layers,
    // sorted, which the run gathers once.
    std::vector<int> all = vcMeasuredLayers(t);
    for (const task& m : t.chain)
      for (int l : vcMeasuredLayers(m))
        if (std::find(all.begin(), all.end(), l) == all.end()) all.push_back(l);
    std::sort(all.begin(), all.end());
    place_nodes(t, all);
    for (task& m : t.chain) place_nodes(m, all);
  }
}

int run_rule_program(const rule_program& program, rule_host& host) {
  if (program.severity > 2 || program.severity < 0) {
    emit_message("vcRulesCannotRun");
    return -1;
  }
  run_state s(program, host);
  int markers = 0;
  engineMessageCount = 0;
  // An abstract run writes the abstract view; without it the engine stops.
  // Its boundary is checked first, so that a cell without one still has
  // its route layers checked but gets no abstract.
  output_view* abstract = nullptr;
  bool abstract_made = false;
  if (program.abstract) {
    abstract = vcOpenOutputView(host, "abstract", program);
    if (!abstract) {
      kwFlushWarning();
      return -1;
    }
    abstract_made = abgInitBoundary(host, *abstract, false) == 0;
  }
  // Sizings of one input run together, made by the first of them.
  const std::vector<const task*>& order = s.order;
  std::vector<bool> sized(order.size(), false);
  for (size_t index = 0; index < order.size(); ++index) {
    const task& t = *order[index];
    s.statement = t.statement;
    switch (t.kind) {
      case task_kind::combine: {
        layer a = s.group(t.first), b = s.group(t.second);
        if (a.edge_layer || b.edge_layer) {
          // Edges unite into one edge layer; no other Boolean takes them.
          if (t.op == combine_op::or_ && b.empty()) {
            s.made[size_t(t.output)] = std::move(a);
            break;
          }
          kwWarn("Requested drc layers are not of the same type\n");
          s.aborted = true;
          break;
        }
        s.made[size_t(t.output)] = combine(a, b, t.op);
        break;
      }
      case task_kind::size: {
        if (sized[index]) break;
        std::vector<size_t> together;
        for (size_t j = index; j < order.size(); ++j) {
          const task& u = *order[j];
          if (u.kind == task_kind::size && u.first == t.first) together.push_back(j);
          // A later task that makes one of the inputs again ends the run.
          if (std::find(t.first.begin(), t.first.end(), u.output) != t.first.end()) break;
        }
        std::vector<layer> outputs(together.size());
        std::vector<sizeOperation> request;
        bool raw = false;
        for (size_t k = 0; k < together.size(); ++k) {
          const task& u = *order[together[k]];
          request.push_back({u.amount, u.edges, u.raw, &outputs[k]});
          raw = raw || u.raw;
        }
        // An edge layer is sized edge by edge whatever the keywords: each
        // edge becomes the band it sweeps.
        bool edge_input = false;
        for (int i : t.first) edge_input = edge_input || s.get(i).edge_layer;
        if (edge_input) {
          const layer input = s.group(t.first);
          for (const sizeOperation& op : request) *op.output = size_edges(input, op.amount);
          for (size_t k = 0; k < together.size(); ++k) {
            sized[together[k]] = true;
            s.made[size_t(order[together[k]]->output)] = std::move(outputs[k]);
          }
          break;
        }
        // A raw sizing takes the figures as drawn; the others merge them
        // first, which the merged layer already is.
        laGrow(request, raw ? s.drawn(t.first) : s.group(t.first).figures);
        for (size_t k = 0; k < together.size(); ++k) {
          sized[together[k]] = true;
          // Figures sized one by one may overlap; a layer of the program
          // holds their union.
          const task& u = *order[together[k]];
          s.made[size_t(u.output)] = u.raw ? merge(outputs[k].figures) : std::move(outputs[k]);
        }
        break;
      }
      case task_kind::stretch:
        s.made[size_t(t.output)] = stretch(s.group(t.first), t.amount);
        break;
      case task_kind::tub:
        s.made[size_t(t.output)] = size_within(s.group(t.first), s.group(t.second), t.amount, t.sides);
        break;
      case task_kind::background:
        s.made[size_t(t.output)] = background(cell_box(s), t.amount, t.halo);
        break;
      case task_kind::empty:
        s.made[size_t(t.output)] = layer{};
        break;
      case task_kind::shape:
        s.made[size_t(t.output)] = shapes(s.group(t.first), t.shape);
        break;
      case task_kind::complement: {
        layer in = s.group(t.first);
        box within = host.extent();
        if (within.x1 >= within.x2 || within.y1 >= within.y2) within = bounds_of(in.figures);
        s.made[size_t(t.output)] = complement(in, within);
        break;
      }
      case task_kind::relation: {
        relation_rule rule = t.relate;
        layer a = s.group(t.first), b = s.group(t.second);
        if (rule.nets != net_condition::none) {
          rule.nets_a = s.nets_of(t.first, a);
          rule.nets_b = s.nets_of(t.second, b);
        }
        s.made[size_t(t.output)] = select_related(a, b, rule);
        break;
      }
      case task_kind::stamp: {
        layer a = s.group(t.first);
        if (t.mark && !t.second.empty()) {
          const layer b = s.group(t.second);
          const std::vector<int> nets = s.nets_of(t.second, b);
          const program_layer& on = program.layers[size_t(t.first.at(0))];
          for (const sla_ring& f : a.figures) {
            int net = -1;
            bool two = false;
            for (size_t i = 0; i < b.figures.size() && !two; ++i)
              if (nets[i] >= 0 && figures_overlap(f, b.figures[i])) {
                two = net >= 0 && nets[i] != net;
                net = nets[i];
              }
            if (!two) continue;
            s.mark(bounds(f), on.technology ? on.name : std::string(), t.label);
            ++markers;
          }
        }
        s.made[size_t(t.output)] = std::move(a);
        break;
      }
      case task_kind::obstruction:
        s.made[size_t(t.output)] = t.spacing ? grown_toward(s.group(t.first), s.group(t.second), t.amount)
                                             : size(s.group(t.first), t.amount);
        break;
      case task_kind::call:
        if (t.call) t.call();
        break;
      case task_kind::release:
        for (int l : t.first) s.made[size_t(l)].reset();
        break;
      case task_kind::checkpoint:
      case task_kind::connectivity:
      case task_kind::note:
      // The resistances, the parasitic devices, the devices' regions,
      // parameters and properties go only to an extracted view, which no
      // run on a cell's layout writes.
      case task_kind::resistance:
      case task_kind::parasitic:
      case task_kind::attach:
      case task_kind::recognition:
      case task_kind::parameter:
        break;
      case task_kind::device:
        markers += run_device_task(s, t);
        break;
      case task_kind::calculation:
      case task_kind::measurement:
      case task_kind::multi_level:
        s.made[size_t(t.output)] = layer{};
        break;
      case task_kind::fringe:
        // The fringe's values go only to an extracted view, which no run on
        // a cell's layout writes: its layers stay empty.
        s.made[size_t(t.output)] = layer{};
        if (t.fringe_layer >= 0) s.made[size_t(t.fringe_layer)] = layer{};
        break;
      case task_kind::net_select: {
        layer a = s.group(t.first), out;
        const std::vector<int> nets = s.nets_of(t.first, a), named = s.nets_named(t.net_names);
        for (size_t i = 0; i < a.figures.size(); ++i)
          if (nets[i] >= 0 && std::find(named.begin(), named.end(), nets[i]) != named.end())
            out.figures.push_back(std::move(a.figures[i]));
        s.made[size_t(t.output)] = std::move(out);
        break;
      }
      case task_kind::purpose_select: {
        std::vector<sla_ring> drawn;
        for (int l : t.first) {
          const program_layer& on = program.layers[size_t(l)];
          if (!on.technology) continue;
          for (const std::string& purpose : t.purposes) {
            const std::vector<sla_ring> found = t.macro ? host.macro_figures(on.name, purpose, t.pins_only)
                                                        : host.purpose_figures(on.name, purpose, t.top_level, t.bottom_level);
            drawn.insert(drawn.end(), found.begin(), found.end());
          }
        }
        s.made[size_t(t.output)] = merge(drawn);
        break;
      }
      case task_kind::erase:
        // Only a view that the run writes changes: the cell's layout
        // stays as the user drew it.
        if (abstract_made)
          for (int l : t.first)
            abstract->remove_shapes(program.layers[size_t(l)].name, t.purposes.empty() ? kDrawnPurpose : t.purposes[0]);
        break;
      case task_kind::by_layer: {
        // The figures as drawn: each is kept or dropped whole.
        std::vector<sla_ring> drawn;
        if (t.purposes.empty()) {
          drawn = s.drawn(t.first);
        } else {
          for (int l : t.first)
            for (const sla_ring& f : host.purpose_figures(program.layers[size_t(l)].name, t.purposes[0], 0, 20))
              drawn.push_back(f);
        }
        layer a;
        a.figures = std::move(drawn);
        const layer b = s.group(t.second);
        s.made[size_t(t.output)] = select_related(a, t.amount > 0 ? size(b, t.amount) : b, relation_rule{});
        break;
      }
      case task_kind::text_select: {
        layer a = s.group(t.first), out;
        std::vector<sla_point> at;
        const program_layer* on = t.second.empty() ? nullptr : &program.layers[size_t(t.second[0])];
        // Only the cell's layers hold texts.
        if (on && on->technology)
          for (const host_text& text : host.texts(on->name))
            if (std::find(t.texts.begin(), t.texts.end(), text.text) != t.texts.end()) at.push_back(text.at);
        for (sla_ring& f : a.figures) {
          bool carries = false;
          for (size_t i = 0; i < at.size() && !carries; ++i) carries = ring_holds(f, at[i]);
          if (carries == t.texted) out.figures.push_back(std::move(f));
        }
        s.made[size_t(t.output)] = std::move(out);
        break;
      }
      case task_kind::vertex_count:
        s.made[size_t(t.output)] = select_by_vertex_count(s.group(t.first), t.limit, t.keep);
        break;
      case task_kind::off_grid: {
        const program_layer* on = t.first.empty() ? nullptr : &program.layers[size_t(t.first[0])];
        const std::string layer_name = on && on->technology ? on->name : std::string();
        const std::vector<box> found = off_grid_markers(s, t);
        for (const box& at : found) s.mark(at, layer_name, t.label);
        markers += int(found.size());
        break;
      }
      case task_kind::save: {
        // A view the run does not write is no target: the extracted views
        // belong to extraction runs, which rules on the design never are,
        // and the abstract view to the abstract rules.
        if (t.representation == "ext_view" || t.representation == "cell_view") {
          kwWarn("Not in \"extract\" run mode; %s.\n", t.representation == "ext_view"
                                                             ? "saveDerived to extracted view ignored"
                                                             : "saveDerived to excell view ignored");
          break;
        }
        if (t.representation == "abs_view" && !program.abstract) {
          kwWarn("Not in \"abgen\" run mode; %s.\n", "saveDerived to abstract view ignored");
          break;
        }
        if (t.representation == "abs_view") {
          if (abstract_made) save_into_view(s, t, *abstract);
          break;
        }
        // Saved to the error layer: a marker per figure, or per edge.
        const layer a = s.group(t.first);
        const program_layer& on = program.layers[size_t(t.first.at(0))];
        const std::string layer_name = on.technology ? on.name : std::string();
        std::vector<box> found;
        if (a.edge_layer || t.format == save_format::edges || t.format == save_format::all_edges) {
          for (const edge& e : edges_of(a))
            found.push_back({std::min(e.p.x, e.q.x), std::min(e.p.y, e.q.y), std::max(e.p.x, e.q.x), std::max(e.p.y, e.q.y)});
        } else if (t.format == save_format::tile) {
          for (const sla_ring& f : extTileLayer(a)) found.push_back(bounds(f));
        } else {
          for (const sla_ring& f : a.figures) found.push_back(bounds(f));
        }
        for (const box& at : found) s.mark(at, layer_name, t.label);
        markers += int(found.size());
        break;
      }
      case task_kind::edges: {
        const layer a = s.group(t.first);
        std::vector<edge> chosen;
        switch (t.measure) {
          case edge_measure::length: chosen = edges_by_length(a, t.limit, t.contiguous); break;
          case edge_measure::angle: chosen = edges_by_angle(a, t.limit, t.mode); break;
          case edge_measure::non45: chosen = edges_off_angle(a, false); break;
          case edge_measure::non90: chosen = edges_off_angle(a, true); break;
          case edge_measure::adjacent: chosen = edges_adjacent(a, s.group(t.second)); break;
          case edge_measure::related: {
            std::vector<layer> others;
            others.reserve(t.edge_rules.size());
            for (const auto& rule : t.edge_rules) others.push_back(s.group(rule.second));
            std::vector<std::pair<edge_relation, const layer*>> rules;
            for (size_t k = 0; k < others.size(); ++k) rules.push_back({t.edge_rules[k].first, &others[k]});
            chosen = edges_related(a, rules);
            break;
          }
        }
        s.made[size_t(t.output)] = edge_selection(a, std::move(chosen), t.fig);
        break;
      }
      case task_kind::antenna:
      case task_kind::check: {
        std::vector<box> found;
        if (t.kind == task_kind::antenna) {
          for (const antenna_marker& m : run_antenna_task(s, t)) found.push_back(m.at);
        } else if (t.from == check_statement::test_route_overlap) {
          const layer a = s.group(t.first), b = s.group(t.second);
          const std::vector<int> nets_a = s.nets_of(t.first, a), nets_b = s.nets_of(t.second, b);
          for (size_t i = 0; i < a.figures.size(); ++i)
            for (size_t j = 0; j < b.figures.size(); ++j) {
              if (!figures_overlap(a.figures[i], b.figures[j])) continue;
              const bool known = nets_a[i] >= 0 && nets_b[j] >= 0;
              if (t.pair_net == pair_nets::same && !(known && nets_a[i] == nets_b[j])) continue;
              if (t.pair_net == pair_nets::different && !(known && nets_a[i] != nets_b[j])) continue;
              // One marker round each piece the two figures share.
              for (const sla_ring& piece : combine(layer({a.figures[i]}), layer({b.figures[j]}), combine_op::and_).figures)
                found.push_back(bounds(piece));
            }
        } else {
          // Raw measures the technology layers' figures as drawn, each on
          // its own, so that figures that overlap or abut are not joined
          // first; among derived layers it changes nothing.
          bool raw = t.raw;
          for (const std::vector<int>* list : {&t.first, &t.second})
            for (int l : *list) raw = raw && program.layers[size_t(l)].technology;
          auto input = [&](const std::vector<int>& indexes) {
            if (!raw) return s.group(indexes);
            layer each;
            for (const sla_ring& f : s.drawn(indexes)) {
              layer one = merge({f});
              each.figures.insert(each.figures.end(), one.figures.begin(), one.figures.end());
            }
            return each;
          };
          layer a = input(t.first);
          std::optional<layer> b;
          if (!t.second.empty()) b = input(t.second);
          check_options options;
          options.parallel = t.parallel, options.not_parallel = t.not_parallel;
          options.opposite = t.opposite, options.shielded = t.shielded, options.as_drawn = raw;
          options.nets = t.pair_net, options.shape = t.marks;
          options.has_length_a = !t.length_word.empty(), options.length_a = t.length_a;
          options.has_length_b = t.has_length_b, options.length_b = t.length_b;
          if (t.pair_net != pair_nets::any) {
            options.nets_a = s.nets_of(t.first, a);
            if (b) options.nets_b = s.nets_of(t.second, *b);
          }
          shaped_findings shaped =
              shape_markers(run_check(t.check, t.limit, a, b ? &*b : nullptr, options), options, t.check, a, b ? &*b : nullptr);
          found = std::move(shaped.boxes);
          if (t.output >= 0 && t.marks != marker_shape::strip && t.check != check_kind::area) {
            s.made[size_t(t.output)] = std::move(shaped.made);
            break;
          }
        }
        if (t.output >= 0) {
          s.made[size_t(t.output)] = layer_of_boxes(found);
          break;
        }
        const program_layer* on = t.first.empty() || t.first[0] < 0 || size_t(t.first[0]) >= program.layers.size()
                                      ? nullptr
                                      : &program.layers[size_t(t.first[0])];
        const std::string layer_name = on && on->technology ? on->name : std::string();
        for (const box& at : found) s.mark(at, layer_name, t.label);
        markers += int(found.size());
        break;
      }
    }
    if (s.aborted) {
      // The fault is said before whatever the caller prints next.
      kwFlushWarning();
      return -1;
    }
  }
  if (abstract_made) {
    // The pin-copy pass gathers the boundary again: the first pass's copy
    // gives way to it.
    abstract->remove_shapes(engine_layer_name(kBoundaryLayer), engine_purpose_name(kBoundaryPurpose));
    if (abgInitBoundary(host, *abstract, true) == 1) vcSaveRep(host, *abstract);
  }
  // The cell gets the findings in the order the rules wrote the checks,
  // though a task's chain runs the later statements early.
  if (order.size() > program.tasks.size())
    std::stable_sort(s.markers.begin(), s.markers.end(),
                     [](const run_state::pending_marker& a, const run_state::pending_marker& b) {
                       return a.statement < b.statement;
                     });
  for (const run_state::pending_marker& m : s.markers) host.add_marker(m.at, m.layer, m.label);
  // What the run warned of is said before the caller's count of markers.
  kwFlushWarning();
  return markers;
}

}  // namespace verify
