/*
 * Writes the nets' wiring as a parasitics netlist, in DSPF form in IC mode and as a transient
 * simulation netlist for a board. write_dspf opens the file and passes each net that its filters
 * let through to dspf_write_net, which builds a fresh irdrop_network, numbers its nodes and hands
 * it to the writer for the mode. The numbering must come before writing, because node names and
 * the choice of printed nodes rest on the index. In IC mode the resistor and capacitor counters
 * run on from net to net, so element names stay unique in the file.
 */
#include "reports/parasitics_file.h"

#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "checks/irdrop_analysis.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/global/groute_length.h"
#include "rules/irdrop_network.h"
#include "rules/pin_electrical.h"
#include "runtime/assertions.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/product.h"
#include "runtime/units.h"

namespace {

constexpr const char* kDefaultName = "$/design.dspf";
constexpr const char* kGeomPin = "GEOM_PIN";
constexpr int kLineWidth = 72;

// Open means live, not fixed and without a shape, so there is no routed copper for it yet.
bool open_connection(const wire_typ* w) { return w->state() != WIRE_DELETED && !w->fixed() && !w->shape; }

bool has_open_connection(const net_typ* net) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (open_connection(w) && !w->isNoLink()) return true;
  return false;
}

bool geom_pin(const term_typ* t) { return t && t->name() && std::strcmp(t->name(), kGeomPin) == 0; }
bool port(const term_typ* t) { return t && (t->flags2 & term_flags2::kPort); }

// Takes farads: 1.5e-12 becomes 1.50000e+00PF.
std::string picofarads(double farads) {
  char text[48];
  std::snprintf(text, sizeof text, "%10.5ePF", farads * 1e12);
  return text;
}

std::string user_coord(int32_t v) {
  char text[48];
  format_user_length(v, text);
  return text;
}

// The geometry pin is tested first because its node also has a terminal, yet must carry the bare
// net name. A node without a terminal gets the net and its index, so index 7 of CLK is CLK:7.
std::string node_name(const net_typ* net, const irdrop_node& n) {
  if (geom_pin(n.term)) return net->name;
  if (n.term) return terminal_netlist_name(n.term, ":");
  return std::string(net->name) + ":" + std::to_string(n.index);
}

// The estimates stand for the net's wiring while a connection is open.
void add_estimated_wiring(const net_typ* net, irdrop_network& network) {
  int counter = 0;
  for (const connection_estimate& e : estimated_connection_loads()) {
    if (e.net != net->name) continue;
    // An estimate with both ends at one point would give both ends the same node name, so it is
    // reported and left out.
    if (e.from_x == e.to_x && e.from_y == e.to_y && e.from_layer == e.to_layer) {
      report_unexpected_condition("src/reports/parasitics_file", __LINE__, "fx == tx && fy == ty && fz == tz");
      continue;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%08x", ++counter);
    const std::string a = irdrop_position_name(e.from_x, e.from_y, e.from_layer);
    const std::string b = irdrop_position_name(e.to_x, e.to_y, e.to_layer);
    // Ends are named by position and layer, so estimates that meet at a point use the same name.
    // The references taken here are used up before the next segment is added, which could move the
    // vectors' contents.
    irdrop_element& el = network.add_wiring_segment(name, a, b, "", e.resistance);
    el.capacitance = e.capacitance;
    irdrop_node& na = network.nodes()[el.node1];
    na.x = e.from_x, na.y = e.from_y;
    irdrop_node& nb = network.nodes()[el.node2];
    nb.x = e.to_x, nb.y = e.to_y;
  }
}

// The network lists its elements and nodes newest first.
template <typename T, typename F>
void newest_first(const std::vector<T>& items, F&& f) {
  // Testing before the decrement lets the unsigned index reach 0 without wrapping, and for an
  // empty vector f is not called.
  for (size_t i = items.size(); i-- > 0;) f(items[i]);
}

// Changes the network: node capacitances are added up here, so it must run once per network. The
// order of the passes matters, since the port lines need the driver count from the pin lines.
void write_ic_net(FILE* f, net_typ* net, irdrop_network& network, int* resistors, int* capacitors) {
  std::vector<irdrop_node>& nodes = network.nodes();
  double total = 0.0;
  for (const irdrop_element& e : network.elements()) {
    // Each element's capacitance is split between its ends: 2 pF adds 1 pF to either node, and a
    // node where two such segments meet holds 2 pF.
    if (e.capacitance > 0) {
      nodes[e.node1].capacitance += e.capacitance / 2;
      nodes[e.node2].capacitance += e.capacitance / 2;
    }
    total += e.capacitance;
  }
  out_fprintf(f, "*\n*| NET %s %s\n", net->name, picofarads(total).c_str());
  int drivers = 0;
  newest_first(nodes, [&](const irdrop_node& n) {
    if (n.index < 0 || !n.term || !n.term->isPinOrSmd() || geom_pin(n.term)) return;
    const bool driver = is_output_pin(n.term);
    if (driver) ++drivers;
    const place_typ* c = n.term->component();
    out_fprintf(f, "*|I (%s %s %s %c 0.0 %s %s)\n", node_name(net, n).c_str(), c && c->name() ? c->name() : "",
                n.term->name() ? n.term->name() : "", driver ? 'O' : 'I', user_coord(n.x).c_str(),
                user_coord(n.y).c_str());
  });
  bool first = true;
  newest_first(nodes, [&](const irdrop_node& n) {
    // A port needs an index of 0 or more, but a geometry pin is listed whatever its index. Without
    // a driving pin the first one listed is marked O, so two ports then print as O and I.
    if (!((n.index >= 0 && port(n.term)) || geom_pin(n.term))) return;
    out_fprintf(f, "*|P (%s %c 0.0 %s %s)\n", node_name(net, n).c_str(), first && drivers == 0 ? 'O' : 'I',
                user_coord(n.term->x).c_str(), user_coord(n.term->y).c_str());
    first = false;
  });
  newest_first(nodes, [&](const irdrop_node& n) {
    if (n.index < 0 || (n.term && (n.term->isPinOrSmd() || port(n.term) || geom_pin(n.term)))) return;
    out_fprintf(f, "*|S (%s %s %s)\n", node_name(net, n).c_str(), user_coord(n.x).c_str(), user_coord(n.y).c_str());
  });
  newest_first(nodes, [&](const irdrop_node& n) {
    // Each capacitor runs from the node to VSS, the net write_header declares as ground, so the
    // two names must agree.
    if (n.index < 0 || n.capacitance <= 0) return;
    out_fprintf(f, "C%d %s %s %s\n", (*capacitors)++, node_name(net, n).c_str(), "VSS",
                picofarads(n.capacitance).c_str());
  });
  // The wiring first, then the modelled pins and polygons.
  for (const bool wiring : {true, false})
    newest_first(network.elements(), [&](const irdrop_element& e) {
      if (!(wiring ? e.wiring_segment() : e.resistive())) return;
      out_fprintf(f, "R%d %s %s %g\n", (*resistors)++, node_name(net, nodes[e.node1]).c_str(),
                  node_name(net, nodes[e.node2]).c_str(), e.resistance);
    });
}

// A wire's element is a transmission line: it alone carries the line's
// impedance (50 ohms for every wire) and its delay.  A via's layer hop, a
// wire end reaching a pin off its point or a global router's estimate has
// neither; written as a line, the value format's "1.0" for zero would make
// it a one-ohm line with a delay of one second, which no load of a 10 ns
// transient ever sees through.  Those are plain resistors.
bool transmission_line(const irdrop_element& e) { return e.wiring_segment() && e.z0 > 0; }
bool plain_resistor(const irdrop_element& e) { return e.resistance > 0 && !transmission_line(e); }

// A board's net as a transient netlist.  The numbered nodes print as 2, 3,
// ... and every other node as 0, the netlist's ground.
void write_board_net(FILE* f, const irdrop_network& network) {
  const std::vector<irdrop_node>& nodes = network.nodes();
  auto number = [&](int node) { return nodes[node].index > 0 ? nodes[node].index + 1 : 0; };
  const std::vector<irdrop_element>& elements = network.elements();
  out_fprintf(f, "\n.print tran\n");
  newest_first(elements, [&](const irdrop_element& e) {
    if (e.resistance <= 0) out_fprintf(f, "+ V(%d)\n", number(e.node1));
  });
  out_fprintf(f, "* Source Pins:\n");
  int counter = 0;
  newest_first(elements, [&](const irdrop_element& e) {
    // An element without resistance stands for a pin: a positive current makes it a load, anything
    // else a source.
    if (e.resistance > 0 || e.current > 0) return;
    out_fprintf(f, ".tran 100p 10n\n");
    // A pulse from 0 to 1 volt with 1 ns edges, 4 ns wide, repeating every 10 ns, which is as long
    // as the run.
    out_fprintf(f, "V%d %d %d PULSE(0 1 0n 1n 1n 4n 10n)\n", counter++, number(e.node1), number(e.node2));
  });
  out_fprintf(f, "* Load Pins:\n");
  // Numbering starts again in each section, because the leading letter keeps V0, C0, T0 and R0
  // apart.
  counter = 0;
  newest_first(elements, [&](const irdrop_element& e) {
    if (e.resistance <= 0 && e.current > 0) out_fprintf(f, "C%d %d %d 1p\n", counter++, number(e.node1), number(e.node2));
  });
  out_fprintf(f, "* wiring segments:\n");
  counter = 0;
  newest_first(elements, [&](const irdrop_element& e) {
    if (!transmission_line(e)) return;
    out_fprintf(f, "T%d %d %d 0 0 z0=%s td=%s\n", counter++, number(e.node1), number(e.node2),
                spice_value_text(e.z0).c_str(), spice_value_text(e.td).c_str());
  });
  out_fprintf(f, "* Other elements (modelled pins, or polygons):\n");
  counter = 0;
  newest_first(elements, [&](const irdrop_element& e) {
    if (!plain_resistor(e)) return;
    out_fprintf(f, "R%d %d %d %s\n", counter++, number(e.node1), number(e.node2),
                spice_value_text(e.resistance).c_str());
  });
}

void write_header(FILE* f) {
  const std::string design = startup.design_name;
  const std::time_t now = std::time(nullptr);
  char date[64];
  std::strftime(date, sizeof date, "%e %b %Y, %H:%M:%S", std::localtime(&now));
  out_fprintf(f, "*|DSPF 1.5\n*|DESIGN \"%s\"\n*|DATE \"%s\"\n", design.c_str(), date);
  out_fprintf(f, "*|VENDOR \"Malvory\"\n*|PROGRAM \"Malvory IC plevine router\"\n*|VERSION \"%s\"\n", product_version());
  out_fprintf(f, "*|DIVIDER /\n*|BUSBIT []\n*|DELIMITER %s\n*\n.SUBCKT %s OUT IN\n*\n", ":", design.c_str());
  out_fprintf(f, "*\n* Net Section\n*\n*|GROUND_NET %s\n", "VSS");
}

void write_instances(FILE* f) {
  out_fprintf(f, "*\n* Instance Section\n*\n");
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const char* name = c->name() ? c->name() : "";
    // The 13 is the length of the prefix, so components whose name starts with it are left out.
    if (std::strncmp(name, "PAD_GeomPin__", 13) == 0) continue;
    const int name_length = static_cast<int>(std::strlen(name));
    out_fprintf(f, "X%s", name);
    int width = name_length + 1;
    std::set<std::string> printed;
    for (const term_typ* p = c->pins; p; p = p->next_in_list) {
      const std::string pin = p->name() ? p->name() : "";
      if (!printed.insert(pin).second) continue;
      // The 2 covers the space and the colon: pin A1 on U1 takes 6 characters. At width 68 that
      // makes 74, past 72, so a new line starts with a plus and the width becomes 7.
      const int grows = static_cast<int>(pin.size()) + name_length + 2;
      if (width + grows > kLineWidth) {
        out_fprintf(f, "\n+");
        width = 1;
      }
      width += grows;
      out_fprintf(f, " %s%s%s", name, ":", pin.c_str());
    }
    const char* image = c->pimage && c->pimage->name ? c->pimage->name : "";
    if (static_cast<int>(std::strlen(image)) + width + 1 > kLineWidth) out_fprintf(f, "\n+");
    out_fprintf(f, " %s\n", image);
  }
}

}  // namespace

void dspf_write_net(FILE* f, net_typ* net, int* resistor_counter, int* capacitor_counter) {
  irdrop_network network;
  net_network_options options;
  options.parasitics = true;
  // One open connection puts the whole net on estimates. Wires are then switched off for
  // build_net_network, so that the routed part is not counted on top of them.
  if (has_open_connection(net)) {
    add_estimated_wiring(net, network);
    options.wires = false;
  }
  build_net_network(net, network, options);
  network.number_resistor_nodes();
  if (is_ic_mode()) {
    write_ic_net(f, net, network, resistor_counter, capacitor_counter);
  } else {
    write_board_net(f, network);
  }
}

// Returns 1 on success and 0 when the file cannot be opened, the reverse of report functions such
// as report_netlen, which return 1 on failure.
int write_dspf(const char* name, bool selected_only, bool use_routed_wires_only) {
  // An empty name counts as none given, which leaves kDefaultName to apply.
  const char* given = name && *name ? name : nullptr;
  FILE* f = report_open_file(given, kDefaultName, "w");
  if (!f) return 0;
  if (is_ic_mode()) write_header(f);
  int resistors = 0, capacitors = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & (net_flags::kPowerSupply | net_flags::kGroundSupply)) continue;
    if (selected_only && !(n->flags & net_flags::kSelected)) continue;
    // With use_routed_wires_only set, nets with an open connection are dropped, so no estimates
    // reach the file.
    if (use_routed_wires_only && has_open_connection(n)) continue;
    dspf_write_net(f, n, &resistors, &capacitors);
  }
  if (is_ic_mode()) write_instances(f);
  out_fprintf(f, ".ENDS\n");
  report_info_file(given, kDefaultName, "DSPF", f);
  return 1;
}
