/*
 * Models a net as resistors between a source and its loads, solves it and compares the largest
 * drop with the net's rule. The builder adds the wires first, then the loads, drivers, vias and
 * pin joints, and in parasitics mode ties terminals to their nodes at the end. The analysis solves
 * that network and stores a drop for each terminal in a table that lives between calls, and the
 * check reads only the worst value. A build zeroes the stored drops of its net, so the table tells
 * of the latest build. The sizing mode also depends on the current factor, which has to be set
 * beforehand.
 */
#include "checks/irdrop_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "database/capacitance.h"
#include "database/design.h"
#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rule_holders.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/irdrop_network.h"
#include "rules/method_rules.h"
#include "rules/pin_electrical.h"
#include "database/rule_record.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

// Floor in ohms for wires, vias and pin joints. A resistor of zero would have an infinite
// conductance.
constexpr double kLeastResistance = 0.001;
// Outside the parasitic netlist all driver ends share this one node, so several drivers of a net
// feed it as one.
constexpr const char* kSourceNode = "voltage_source";
constexpr const char* kReturnNode = "0";

// Keyed by terminal address, so entries must be dropped once the terminals are gone. The map is
// allocated once and kept to the end of the program.
std::unordered_map<const term_typ*, double>& pin_drops() {
  static auto* drops = new std::unordered_map<const term_typ*, double>;
  return *drops;
}

// Ohms per database unit, read only in sizing mode. At zero every wire falls to the least
// resistance.
double current_factor = 0.0;

double ohms_per_count() { return unit_scale_factor(3); }

// A layer out of range or without a current width gets the default rule's width. The result can be
// 0, so callers test it before dividing.
int32_t layer_width(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  if (l && l->current_width > 0) return l->current_width;
  return std::max<int32_t>(design_default_rule().width, 0);
}

// Eight hex digits, with a counter added where one object yields several elements: id 26 is
// "0000001a", and with counter 3 "0000001a_3". Wires go without the counter, as each gives one
// element.
std::string hex_name(uint32_t id) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08x", id);
  return buffer;
}
std::string hex_name(uint32_t id, int counter) { return hex_name(id) + "_" + std::to_string(counter); }

bool irdrop_live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

struct wire_end {
  int32_t x, y;
  int layer;
};

wire_end start_of(const wire_typ* w) {
  const connection_point p = connection_start(w);
  return {p.x, p.y, p.layer};
}
wire_end end_of(const wire_typ* w) {
  const connection_point p = connection_end(w);
  return {p.x, p.y, p.layer};
}

// Sizing replaces the real widths by one resistance per unit length: 5000 units at a factor of
// 0.0002 give 1 ohm. An unrouted connection counts with its guide length there.
double wire_ohms(wire_typ* w, int mode) {
  if (mode == IRDROP_SIZING) {
    const double length = static_cast<double>(w->isUnrouted() ? wire_or_guide_length(w) : wire_length(w));
    return length * current_factor;
  }
  return wire_resistance_path(w, w->shape) * ohms_per_count();
}

// Metres in one database unit: the unit's size in the user unit, in metres.
double metres_per_unit() {
  static const struct {
    const char* unit;
    double metres;
  } kUnits[] = {{"INCH", 0.0254}, {"MIL", 0.0000254}, {"CM", 0.01}, {"MM", 0.001}, {"UM", 1e-6}, {"NM", 1e-9}};
  // With MIL as the user unit and 0.01 mil per database unit this gives 0.01 * 0.0000254 =
  // 2.54e-7. A name that is null or not in the table leaves the size unscaled.
  const double size = to_user_units(1);
  const char* name = current_unit_name();
  for (const auto& u : kUnits)
    if (name && strcasecmp(name, u.unit) == 0) return size * u.metres;
  return size;
}

double at_least_minimum(double r) { return r <= kLeastResistance ? kLeastResistance : r; }

// Counts of the voltage resolution in volts; a double, since a drop may lie
// beyond the integer counts.
double user_voltage(double counts) {
  // The resolution is the number of counts in one volt: 25 counts at 1000 are 0.025.
  const int resolution = electrical_resolution(1);
  return resolution > 0 ? counts / resolution : 0.0;
}

// Clamped before the cast, because converting a double beyond the integer range is undefined. The
// limits are symmetric, at plus and minus 2147483647.
int32_t saturated_count(double counts) {
  constexpr double kMost = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(counts, -kMost, kMost));
}

// A negative limit means unset and prints N/A in the same column width; zero is a real limit.
void print_limit(FILE* f, int32_t v) {
  if (v < 0) out_fprintf(f, " %9s", "N/A");
  else out_fprintf(f, " %9.3lf", user_voltage(v));
}

}  // namespace

double irdrop_current_factor() { return current_factor; }
void irdrop_set_current_factor(double ohms_per_unit) { current_factor = ohms_per_unit; }

// A terminal that was never analysed reads 0, the same as one without a drop.
double irdrop_pin_drop(const term_typ* term) {
  const auto it = pin_drops().find(term);
  return it == pin_drops().end() ? 0.0 : it->second;
}

void irdrop_clear_pin_drops() { pin_drops().clear(); }

// Manhattan distance to the terminal's point, times the mean over its shapes of sheet ohms by
// narrower side. With one 60 by 20 shape of 0.0005 ohms per square, an end 100 across and 50 up
// gives 150 * 0.0005 / 20 = 0.00375. The differences are taken in 64 bits so that distant points
// don't overflow.
double irdrop_pin_resistance(const term_typ* t, int32_t x, int32_t y, int layer) {
  if (x == t->x && y == t->y) return kLeastResistance;
  const double d = static_cast<double>(std::llabs(static_cast<int64_t>(x) - t->x) +
                                       std::llabs(static_cast<int64_t>(y) - t->y));
  double sum = 0.0;
  int count = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    const int32_t w = s->xhi - s->xlo, h = s->yhi - s->ylo;
    // A shape with an empty side would divide by zero, so it is left out of the mean as well.
    if (w <= 0 || h <= 0) continue;
    sum += layer_sheet_ohms(s->zlo ? s->zlo : layer) / std::min(w, h);
    ++count;
  }
  double r;
  if (count > 0) {
    r = d * sum / count;
  } else {
    // Without a usable shape the path is taken as a strip of the layer's width. A width of 0 gives
    // 0 ohms, which the floor below raises.
    const int32_t width = layer_width(layer);
    r = width > 0 ? layer_sheet_ohms(layer) * d / width : 0.0;
  }
  return r < kLeastResistance ? kLeastResistance : r;
}

bool irdrop_rule_of_net(const net_typ* net, int32_t* max, int32_t* min, bool* written) {
  method_limits limits;
  *max = *min = -1;
  if (written) *written = false;
  // The outputs already hold their unset values here, so this early return leaves nothing
  // undefined for the caller.
  if (!hs_rule_of_net(net, METHOD_IRDROP, SLOT_NET, &limits)) return false;
  if (written) *written = limits.max != kHsUnset || limits.min != kHsUnset;
  // The rule's values were read in the scale of the method's unit; the
  // drops are counted at the voltage resolution.
  const double rescale = static_cast<double>(electrical_resolution(1)) /
                         std::max(1, electrical_resolution(method_unit(METHOD_IRDROP)));
  // With 100 counts per unit in the rule and 1000 in the voltage resolution, 25 becomes 250. Unset
  // and negative values both end as -1, while 0 stays a limit.
  auto convert = [rescale](int32_t v) {
    return hs_value_unset(v) || v < 0 ? -1 : saturated_count(std::round(v * rescale));
  };
  *max = convert(limits.max);
  *min = convert(limits.min);
  return *max >= 0 || *min >= 0;
}

// Adds to the network it is handed without emptying it, so a caller may have put in wiring before.
// Sources are counted at wire ends, not per driver: a driver with two wires counts twice, and
// without wires the count stays 0.
net_network_result build_net_network(net_typ* net, irdrop_network& network, const net_network_options& o) {
  net_network_result r;
  // Identifiers unique among the net's wires and terminals.
  std::unordered_map<const void*, uint32_t> ids;
  uint32_t next_id = 1;
  // The first sight of an object hands out the next number and later ones return the same, so
  // names follow the order of the walk.
  auto id_of = [&](const void* object) {
    auto [it, fresh] = ids.emplace(object, next_id);
    if (fresh) ++next_id;
    return it->second;
  };
  // Elements meet by node name: two ends at the same position and layer give the same name and are
  // thereby connected.
  auto point = [&](int32_t x, int32_t y, int layer) {
    const std::string name = irdrop_position_name(x, y, layer);
    irdrop_node& n = network.nodes()[network.node(name)];
    n.x = x, n.y = y;
    return name;
  };
  // The parasitics file names a pin's node by the pin, so that it reads as
  // the pin; the drops are looked up by point.
  auto named_by_terminal = [&](const term_typ* t) {
    return o.parasitics && o.wires && t && (is_output_pin(t) || is_input_pin(t) || t->node() == SMD);
  };
  auto terminal_node = [&](const term_typ* t) {
    if (!named_by_terminal(t)) return point(t->x, t->y, t->zlo);
    const std::string name = terminal_netlist_name(t, ":");
    irdrop_node& n = network.nodes()[network.node(name)];
    n.x = t->x, n.y = t->y;
    return name;
  };
  const double metres = o.parasitics ? metres_per_unit() : 0.0;

  for (wire_typ* w = o.wires ? net->first_wire : nullptr; w; w = w->next_in_net) {
    if (!irdrop_live(w)) continue;
    // The connection still enters the network as a resistor; the flag only makes the report show
    // its loads as incomplete.
    if (w->isUnrouted()) r.incomplete = true;
    // Every driver end is tied to the source.
    auto end_node = [&](const term_typ* t, const wire_end& e) {
      // Without parasitics, an end on a driver goes straight to the source wherever it lies in the
      // pin, so the way through the driver's pin adds no resistance.
      const bool driver = t && is_output_pin(t);
      if (named_by_terminal(t)) {
        r.sources += driver;
        return terminal_node(t);
      }
      if (driver) {
        ++r.sources;
        return std::string(kSourceNode);
      }
      return point(e.x, e.y, e.layer);
    };
    const std::string from = end_node(w->termFrom(), start_of(w));
    const std::string to = end_node(w->termTo(), end_of(w));
    // Such a connection would be an element from a node to itself. Its ends have already been
    // counted, and the net is still incomplete.
    if (o.parasitics && w->isUnrouted() && w->fixed() && from == to) continue;
    irdrop_element& e = network.add_wiring_segment(hex_name(id_of(w)), from, to, "", at_least_minimum(wire_ohms(w, o.mode)));
    // Width, sheet resistance and layer come from the first shape only, even when the wire changes
    // width further on.
    if (w->shape) {
      e.width = w->shape->diameter;
      e.sheet = layer_sheet_ohms(w->shape->zlo);
      e.layer = w->shape->zlo;
    }
    if (o.parasitics) {
      // The parasitic model counts in the capacitance unit's resolution.
      e.capacitance = capacitance_of_wire(w) * unit_scale_factor(5);
      e.length_m = static_cast<double>(w->isUnrouted() ? wire_or_guide_length(w) : wire_length(w)) * metres;
      e.width_m = e.width * metres;
      e.z0 = 50.0;
      // The delay is proportional to length: 0.05 m gives 5e-10.
      e.td = e.length_m * 1e-8;
    }
  }

  int counter = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    // Cleared before anything is solved, so a net that fails to solve shows no drops from an
    // earlier run. A parasitic build clears them too and does not fill them again.
    pin_drops()[t] = 0.0;
    const bool driver = is_output_pin(t);
    if (is_input_pin(t)) {
      double counts = 0.0;
      const bool given = pin_current(t, &counts);
      // The transient netlist of a board drives every load.
      const double amps = given ? counts * unit_scale_factor(2) : o.parasitics && !is_ic_mode() ? 1.0 : 0.0;
      // A given current of 0 still makes the pin a load. A pin without one counts only in the
      // parasitic netlist of a board, where it draws 1 A.
      if (given || amps > 0) {
        network.add_current_source(hex_name(id_of(t), counter++), terminal_node(t), kReturnNode, amps);
        ++r.loads;
      }
    } else if (driver) {
      // At zero volts the source sits at the level of the return node, so a solved node voltage
      // can be read directly as the drop.
      network.add_voltage_source(hex_name(id_of(t), counter++), o.parasitics ? terminal_node(t) : kSourceNode,
                                 kReturnNode, 0.0);
    } else if (is_multi_layer_via(t)) {
      // One resistor for each step between neighbouring layers, all of the same value: a via from
      // layer 1 to 4 gives three.
      const double ohms = at_least_minimum(via_resistance_in_units(t));
      for (int l = t->zlo; l < t->zhi; ++l)
        network.add_wiring_segment(hex_name(id_of(t), counter++), point(t->x, t->y, l), point(t->x, t->y, l + 1),
                                   "", ohms);
    }
    // A through-hole pin's barrel joins the wires that reach it on its
    // layers: without it a load wired on two layers would see the current
    // of one only.  A driver's ends are all on the source already; the
    // parasitic netlist keeps the elements it has always written.
    if (!o.parasitics && !driver && t->isPinOrSmd() && t->zlo != t->zhi)
      for (int l = t->zlo; l < t->zhi; ++l)
        network.add_wiring_segment(hex_name(id_of(t), counter++), point(t->x, t->y, l), point(t->x, t->y, l + 1),
                                   "", kLeastResistance);
    // Wire ends on these terminals were put on the source or on the pin's own node, so no joint is
    // needed.
    if (driver || named_by_terminal(t)) continue;
    for (wire_typ* w = o.wires ? net->first_wire : nullptr; w; w = w->next_in_net) {
      if (!irdrop_live(w)) continue;
      // Both sides are tested, since a wire may start and end on the same terminal and then needs
      // two joints.
      for (int side = 0; side < 2; ++side) {
        if ((side == 0 ? w->termFrom() : w->termTo()) != t) continue;
        const wire_end end = side == 0 ? start_of(w) : end_of(w);
        // An end exactly on the terminal's point and layers already has the terminal's node name.
        if (end.x == t->x && end.y == t->y && end.layer >= t->zlo && end.layer <= t->zhi) continue;
        // An end outside the terminal's layers joins at the nearest one: layer 6 against a pin on
        // 1 to 4 is tied to the node on 4.
        const int layer = std::clamp(end.layer, static_cast<int>(t->zlo), static_cast<int>(t->zhi));
        network.add_wiring_segment(hex_name(id_of(t), counter++), point(end.x, end.y, end.layer),
                                   point(t->x, t->y, layer), "", irdrop_pin_resistance(t, end.x, end.y, end.layer));
      }
    }
  }

  // Runs last because it looks up nodes that the loops above create. The pin's own name is tried
  // first, then its point from the lowest layer up; a terminal with no node stays unattached.
  if (o.parasitics) {
    // Pins and ports are printed as such: each is attached to its node.
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      const bool port = (t->flags2 & term_flags2::kPort) != 0;
      if (!t->isPinOrSmd() && !port) continue;
      int at = t->isPinOrSmd() ? network.find(terminal_netlist_name(t, ":")) : -1;
      for (int l = t->zlo; at < 0 && l <= t->zhi; ++l) at = network.find(irdrop_position_name(t->x, t->y, l));
      if (at >= 0) network.nodes()[at].term = t;
    }
  }
  return r;
}

// The worst drop is zeroed first, so each early return leaves it at 0. The report file is touched
// only in report mode and may be null otherwise.
int irdrop_analyze_net(FILE* report, net_typ* net, int32_t* worst, int32_t max, int32_t min, int mode) {
  *worst = 0;
  if (!net) return 0;
  irdrop_network network;
  net_network_options options;
  options.mode = mode;
  const net_network_result built = build_net_network(net, network, options);
  const bool incomplete = built.incomplete;
  const int sources = built.sources, loads = built.loads;

  // Nothing can flow without both ends, and such a net gets no line in the report.
  if (sources == 0 || loads == 0) return 0;
  if (!network.solve()) {
    if (mode == IRDROP_REPORT && network.solve_size() > irdrop_network::kLargestSolve)
      emit_message("irdropNetTooLarge", net->name, format_int(network.solve_size()),
                   format_int(irdrop_network::kLargestSolve));
    // A part of the net that no resistor joins to its source (or a net too
    // large to solve) has no drop to give; left out, the net would read as
    // one without a rule.  Its loads are listed as incomplete.
    if (mode == IRDROP_REPORT)
      for (term_typ* t = net->first_term; t; t = t->pterm) {
        // Drivers get a line per layer and loads a single one, as in the listing of a solved net.
        if (is_output_pin(t)) {
          for (int l = t->zlo; l <= t->zhi; ++l)
            out_fprintf(report, "%-20s %-20s                                          N/A\n", net->name,
                        terminal_label(t).c_str());
          continue;
        }
        if (!is_input_pin(t)) continue;
        double counts = 0.0;
        pin_current(t, &counts);
        out_fprintf(report, "%-20s %-20s %9.3lf", net->name, terminal_label(t).c_str(),
                    counts / std::max(1, electrical_resolution(2)));
        print_limit(report, max);
        print_limit(report, min);
        out_fprintf(report, " %9s %s\n", "N/A", " Incomp.");
      }
    return 0;
  }

  const double volts_per_count = unit_scale_factor(1);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    const bool driver = is_output_pin(t);
    const std::string label = terminal_label(t);
    // Each layer of a terminal has its own node, and the terminal keeps the largest drop among
    // them.
    for (int l = t->zlo; l <= t->zhi; ++l) {
      if (driver) {
        if (mode == IRDROP_REPORT)
          out_fprintf(report, "%-20s %-20s                                          N/A\n", net->name, label.c_str());
        continue;
      }
      const std::string name = irdrop_position_name(t->x, t->y, l);
      const int at = network.find(name);
      // No element reaches the terminal on this layer, so there is no voltage to read.
      if (at < 0) {
        if (mode == IRDROP_REPORT) out_fprintf(report, "missed node %s\n", name.c_str());
        continue;
      }
      // Rounded to whole counts below: 0.0127 V at 0.001 V per count is 12.7, plus 0.5 is 13.2,
      // cut to 13.
      const double volts = network.nodes()[at].voltage;
      // Kept in a double: a large current through a thin wire gives drops
      // beyond the range of the integer counts, which the report must still
      // print as they are and the limits still catch.
      const double drop = volts_per_count > 0 ? std::trunc(volts / volts_per_count + 0.5) : 0.0;
      double& kept = pin_drops()[t];
      // The build set this entry to 0, so the maximum covers only this analysis. Vias are included
      // here and in the worst drop, not just the loads.
      kept = std::max(kept, user_voltage(drop));
      *worst = std::max(*worst, saturated_count(drop));
      double counts = 0.0;
      if (mode == IRDROP_REPORT && l == t->zlo && is_input_pin(t)) {
        pin_current(t, &counts);
        // A drop equal to a limit passes: with a maximum of 50 counts, 50 is OK and 51 an error.
        // An incomplete net shows neither verdict.
        const bool fails = (max >= 0 && drop > max) || (min >= 0 && drop < min);
        out_fprintf(report, "%-20s %-20s %9.3lf", net->name, label.c_str(), counts / std::max(1, electrical_resolution(2)));
        print_limit(report, max);
        print_limit(report, min);
        out_fprintf(report, " %9.3lf %s\n", user_voltage(drop), incomplete ? " Incomp." : fails ? "*ERROR*" : " OK");
      }
    }
  }
  return 1;
}

// Wires without a shape keep the mark they have, whether it is being set or cleared.
void mark_net_wires_lenerr(net_typ* net, bool on) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (irdrop_live(w) && w->shape) set_wire_length_error(w, on ? 1 : 0);
}

bool irdrop_check_net(net_typ* net, bool mark) {
  int32_t max, min;
  // A net without a bounded limit returns before marking, so its wires keep their marks.
  if (!irdrop_rule_of_net(net, &max, &min)) return false;
  int32_t worst = 0;
  irdrop_analyze_net(nullptr, net, &worst, max, min, IRDROP_COMPUTE);
  const bool fails = (max >= 0 && worst > max) || (min >= 0 && worst < min);
  if (mark) mark_net_wires_lenerr(net, fails);
  return fails;
}

void irdrop_check_all_nets() {
  // Also refreshes the stored pin drops, but only for nets with a bounded limit; the others keep
  // those of their last analysis.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) irdrop_check_net(n, true);
}
