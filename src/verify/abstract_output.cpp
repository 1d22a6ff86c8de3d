/*
 * Fills an output view for an abstract: properties, nets, terminals, pins and shapes, kept in
 * vectors that refer to each other by index. A view is opened through the host with the cell's
 * properties copied in, then given a boundary and, on request, copies of the host's terminals and
 * pins, and at last saved. Other writers add a layer's figures as merged polygons, tiles or edges.
 * The save step relies on the changed flag, which the adding calls raise.
 */
#include "verify/abstract_output.h"

#include <ctime>
#include <utility>
#include <vector>

#include "runtime/kw.h"

namespace verify {

// The decimal text of the number is the name, so 12 becomes "12"; shapes are later matched by
// comparing this exact text.
std::string engine_layer_name(int number) { return std::to_string(number); }
std::string engine_purpose_name(int number) { return std::to_string(number); }

// Property names stay unique here: an existing entry gets the new type and value in its old place,
// and a new name goes to the end.
void output_view::set_property(const std::string& property, int type, const std::string& value) {
  changed = true;
  for (view_property& p : properties)
    if (p.name == property) {
      p.type = type, p.value = value;
      return;
    }
  properties.push_back({property, type, value});
}

void output_view::delete_property(const std::string& property) {
  std::erase_if(properties, [&](const view_property& p) { return p.name == property; });
}

int output_view::find_net(const std::string& net) const {
  for (size_t i = 0; i < nets.size(); ++i)
    if (nets[i].name == net) return int(i);
  return -1;
}

// An existing net is returned as it is and the parent argument is then ignored. Callers lean on
// this: asking for net "A" below "A" gives back the net itself instead of a loop in the parent
// chain.
int output_view::make_net(const std::string& net, int parent) {
  const int found = find_net(net);
  if (found >= 0) return found;
  changed = true;
  nets.push_back({net, parent, false});
  return int(nets.size()) - 1;
}

int output_view::find_terminal(const std::string& terminal) const {
  for (size_t i = 0; i < terminals.size(); ++i)
    if (terminals[i].name == terminal) return int(i);
  return -1;
}

int output_view::find_instance(const std::string& instance) const {
  for (size_t i = 0; i < instances.size(); ++i)
    if (instances[i].name == instance) return int(i);
  return -1;
}

// A pin counts for its owner and for the nets above it. With net 0 as parent of net 1, a pin owned
// by 1 counts once for either. The walk ends at parent -1, so the chains must be free of loops.
int output_view::pin_count(int net) const {
  int count = 0;
  for (const view_pin& p : pins)
    for (int n = p.owner; n >= 0; n = nets[size_t(n)].parent)
      if (n == net) {
        ++count;
        break;
      }
  return count;
}

int output_view::add_shape(view_shape s) {
  changed = true;
  shapes.push_back(std::move(s));
  return int(shapes.size()) - 1;
}

int output_view::shape_count(const std::string& on, const std::string& purpose) const {
  int count = 0;
  for (const view_shape& s : shapes) count += s.layer == on && s.purpose == purpose;
  return count;
}

// Shapes behind a removed one move down, so an index from add_shape, such as a pin holds, is good
// only until an earlier shape goes.
void output_view::remove_shapes(const std::string& on, const std::string& purpose) {
  std::erase_if(shapes, [&](const view_shape& s) { return s.layer == on && s.purpose == purpose; });
}

namespace {

void put_shape(output_view& view, const std::string& on, const std::string& purpose, sla_ring points, bool line,
               const std::string& marker_text) {
  view_shape s{on, purpose, std::move(points), line, {}};
  // A marker's text goes with it as the property an abstract run names.
  if (!marker_text.empty()) s.properties.push_back({"abgenWhy", 1, marker_text});
  view.add_shape(std::move(s));
}

}  // namespace

void vcPutLayerFigures(const layer& figures, output_view& view, const std::string& on, const std::string& purpose,
                       const std::string& marker_text) {
  // Merging first joins overlapping figures into one shape, which the boundary check in
  // abgInitBoundary counts on.
  for (const sla_ring& f : merge(figures.figures).figures) put_shape(view, on, purpose, f, false, marker_text);
}

void extWriteTiles(const layer& from, output_view& view, const std::string& on, const std::string& purpose,
                   const std::string& marker_text) {
  for (sla_ring& tile : extTileLayer(from)) {
    const box b = bounds(tile);
    // A tile with no width is dropped; the bounds are taken before the points are moved away.
    if (b.x2 - b.x1 < 1) continue;
    put_shape(view, on, purpose, std::move(tile), false, marker_text);
  }
}

void extWriteEdges(const layer& from, output_view& view, const std::string& on, const std::string& purpose,
                   const std::string& marker_text) {
  for (const edge& e : edges_of(from)) put_shape(view, on, purpose, {e.p, e.q}, true, marker_text);
}

output_view* vcOpenOutputView(rule_host& host, const std::string& name, const rule_program& program) {
  if (name == host.view_name()) {
    kwWarn("Can't overwrite analysis view \"%s\".\n", name.c_str());
    return nullptr;
  }
  output_view* view = host.open_view(name);
  if (!view) {
    kwWarn("Can't open cell \"%s\" view \"%s\".\n", host.cell_name().c_str(), name.c_str());
    return nullptr;
  }
  view->properties.clear();
  for (const view_property& p : host.cell_properties()) view->set_property(p.name, p.type, p.value);
  // Must follow the copy above, which may have brought this property over from the cell.
  view->delete_property("viewSubType");
  if (!program.connect_rules.empty()) view->set_property("feConnectRules", 1, program.connect_rules);
  if (!program.connect_errors.empty()) view->set_property("feConnectErrors", 1, program.connect_errors);
  return view;
}

// Returns 1 when saved or when there was nothing to save, 0 when the host fails. The time is set
// after the test because set_property raises the changed flag itself.
int vcSaveRep(rule_host& host, output_view& view) {
  if (!view.changed) return 1;
  view.set_property("lastSchematicExtraction", 5, std::to_string(int64_t(std::time(nullptr))));
  kwPrint("saving rep %s\n", host.view_path(view).c_str());
  return host.save_view(view) ? 1 : 0;
}

// Returns the net named by t.net. A terminal already in the view keeps its net and direction, and
// the properties are added behind those it has.
int abgCopyTerminal(const host_terminal& t, output_view& view) {
  int net = view.find_net(t.net);
  if (net < 0) net = view.make_net(t.net, -1);
  int at = view.find_terminal(t.name);
  if (at < 0) {
    view.terminals.push_back({t.name, net, t.direction, {}});
    view.changed = true;
    at = int(view.terminals.size()) - 1;
  }
  for (const view_property& p : t.properties) view.terminals[size_t(at)].properties.push_back(p);
  return net;
}

int abgCopyPins(rule_host& host, output_view& view) {
  // The owners of the pin keys met on global nets, in the order made.
  std::vector<std::pair<int64_t, int>> pairs;
  for (const host_terminal& t : host.terminals()) {
    const int net = abgCopyTerminal(t, view);
    const int terminal = view.find_terminal(t.name);
    // The host's nets are named once in a view: the terminal's own net is
    // the net of its name, and it owns the pins of an ordinary net.
    int owner = -1;
    if (!t.global) {
      // Terminal "A" on net "n1" gets a net "A" below "n1"; terminal "A" on net "A" gets that net
      // itself.
      owner = view.make_net(t.name, net);
      view.nets[size_t(owner)].flagged = true;
    }
    for (const host_pin& pin : t.pins) {
      if (pin.figure.empty()) continue;
      view_shape copied{pin.layer, kDrawnPurpose, pin.figure, false, {}};
      const int shape = view.add_shape(std::move(copied));
      int pin_owner = owner;
      if (t.global) {
        // The pairs outlive the terminal loop, so pins with one key share an owner even across
        // terminals.
        for (const auto& [key, made] : pairs)
          if (key == pin.key) pin_owner = made;
        if (pin_owner < 0) {
          // A key of its own: a net named for the pins already on the
          // terminal's net and the terminal of the last of them.
          const int count = view.pin_count(net);
          std::string last = t.name;
          for (const view_pin& p : view.pins)
            for (int n = p.owner; n >= 0; n = view.nets[size_t(n)].parent)
              if (n == net) {
                if (p.terminal >= 0) last = view.terminals[size_t(p.terminal)].name;
                break;
              }
          // The count is of pins, not keys. For terminal "VDD" on net "VDD", the first key takes
          // "VDD" itself; a second key after one pin gives "mc1_VDD", after two pins "mc2_VDD".
          const std::string name = count ? "mc" + std::to_string(count) + "_" + last : last;
          pin_owner = view.make_net(name, net);
          view.nets[size_t(pin_owner)].flagged = true;
          pairs.push_back({pin.key, pin_owner});
        }
      }
      view_pin made{pin.name, pin_owner, terminal, shape, pin.flags, pin.properties};
      view.pins.push_back(std::move(made));
      view.changed = true;
    }
  }
  return 1;
}

// Returns -1 when no abstract can be made, 0 when the boundary is set and no pins were asked for,
// 1 when pins were copied too.
int abgInitBoundary(rule_host& host, output_view& view, bool pin_copy) {
  const std::string on = engine_layer_name(kBoundaryLayer), purpose = engine_purpose_name(kBoundaryPurpose);
  const layer gathered(host.boundary_figures());
  if (gathered.figures.empty()) {
    kwWarn("No boundary present. Abstract not generated.\n");
    return -1;
  }
  vcPutLayerFigures(gathered, view, on, purpose, "");
  // The count covers the whole view, so boundary shapes there before this call count as well. Two
  // separate pieces fail, and the shapes written stay in the view.
  if (view.shape_count(on, purpose) > 1) {
    kwWarn("More than one resultant boundary. Abstract not generated.");
    return -1;
  }
  view.set_property("maskLayoutSubType", 1, "abstract");
  view.set_property("originalViewName", 1, host.view_name());
  if (!pin_copy) return 0;
  if (!abgCopyPins(host, view)) return -1;
  return 1;
}

}  // namespace verify
