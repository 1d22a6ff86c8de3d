// A resistive network of one net: named nodes, resistors between them,
// current loads to the return node and voltage sources, and the direct
// solve that gives the DC drop of every node below the node named
// "voltage_source".
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct term_typ;

// What an element is follows from its values: a resistor with a third node
// is a wiring segment, one without is a resistive element (a modelled pin
// or a polygon); with no resistance it is a load when it draws current and
// a voltage source otherwise.
struct irdrop_element {
  std::string name;        // at most 31 characters
  int node1 = -1, node2 = -1;  // node positions in the network
  int node3 = -1;          // set for wiring segments only
  double resistance = 0;   // > 0 for a resistor
  double current = 0;      // > 0 for a load (resistance <= 0)
  double voltage = 0;      // a source's voltage (resistance <= 0, current <= 0)
  double width = 0;        // database units; 0 when not a wiring segment
  double sheet = 0;        // the layer's sheet resistance in ohms, for the gradient
  double flow = 0;         // the current through a resistor after a solve
  double gradient = 0;     // sheet x flow / width after a solve
  // What the parasitics file prints of a wiring element.
  double capacitance = 0;  // farads
  double length_m = 0, width_m = 0;
  double z0 = 0, td = 0;   // characteristic impedance and delay
  int layer = 0;
  bool wiring_segment() const { return resistance > 0 && node3 >= 0; }
  bool resistive() const { return resistance > 0 && node3 < 0; }
  bool load() const { return resistance <= 0 && current > 0; }
  bool source() const { return resistance <= 0 && current <= 0; }
};

struct irdrop_node {
  std::string name;  // at most 127 characters, unique
  int index = -1;    // 1..n while in a solve, -1 otherwise
  double voltage = 0;
  // The point and the terminal the node stands for, and the capacitance
  // the parasitics file lumps at it.
  int x = 0, y = 0;
  const term_typ* term = nullptr;
  double capacitance = 0;
};

class irdrop_network {
 public:
  // The node of that name, made when missing; its position.
  int node(const std::string& name);
  // The node's position, -1 when absent.
  int find(const std::string& name) const;
  // A piece of the wiring between a and b; c names its third node (an
  // empty name is one node shared by every segment that gives it).
  irdrop_element& add_wiring_segment(const std::string& name, const std::string& a, const std::string& b,
                                     const std::string& c, double ohms);
  irdrop_element& add_current_source(const std::string& name, const std::string& a, const std::string& b, double amps);
  irdrop_element& add_voltage_source(const std::string& name, const std::string& a, const std::string& b, double volts);
  // Solves by Gauss-Jordan elimination with "voltage_source" as reference;
  // every node touched by a resistor gets its drop.  False when singular;
  // the voltages are then left as they were.  Above log level 1 the system,
  // the solution and its residuals are traced to the log.  False too for
  // a network of more than kLargestSolve nodes, without building it.
  bool solve();
  // The system is dense: its memory grows with the square of the nodes and
  // the elimination with the cube, so a larger net would hold the run for
  // hours (and gigabytes) before it gave a drop.
  static constexpr int kLargestSolve = 2000;
  // The nodes the last solve numbered.
  int solve_size() const { return solve_size_; }
  // Numbers 1, 2, ... the nodes that a resistor touches, newest first; the
  // others get -1.  The count.
  int number_resistor_nodes() { return number_nodes(-1); }
  const std::vector<irdrop_node>& nodes() const { return nodes_; }
  std::vector<irdrop_node>& nodes() { return nodes_; }
  const std::vector<irdrop_element>& elements() const { return elements_; }
  void clear();

 private:
  irdrop_element& add(const std::string& name, const std::string& a, const std::string& b);
  // As number_resistor_nodes, leaving out the node at that position.
  int number_nodes(int left_out);
  // Whether every numbered node has a path of resistors to the reference.
  bool every_node_reaches(int reference) const;
  void trace_system(const std::vector<double>& matrix, int n) const;
  std::vector<irdrop_node> nodes_;
  std::vector<irdrop_element> elements_;
  std::unordered_map<std::string, int> by_name_;
  int solve_size_ = 0;
};

// "%012d_%012d_%03d" of a point and layer: the name of a point of the wiring.
std::string irdrop_position_name(int x, int y, int layer);
// A value with the circuit-simulator scale suffix ("1.500000k", "2.000000m").
std::string spice_value_text(double value);
