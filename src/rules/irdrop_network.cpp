/*
 * Builds a circuit out of named nodes and elements, then solves it for node drops and resistor
 * currents by dense elimination. The add methods turn names into node positions through one shared
 * lookup, so elements join wherever they give the same name. A solve first numbers the nodes that
 * take part, then checks that they are connected, fills the matrix and writes the results back
 * into the stored nodes and elements. Positions stay valid until the network is cleared, because
 * nodes are only appended. Two free functions format point names and scaled values as text.
 */
#include "rules/irdrop_network.h"

#include <cmath>
#include <cstdio>

#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {
constexpr size_t kElementNameLength = 31;
constexpr size_t kNodeNameLength = 127;
}  // namespace

// Cuts the name just as node() does before storing it, so a long name is found again. Two names
// that agree in their first 127 characters are therefore one node.
int irdrop_network::find(const std::string& name) const {
  const auto it = by_name_.find(name.substr(0, kNodeNameLength));
  return it == by_name_.end() ? -1 : it->second;
}

int irdrop_network::node(const std::string& name) {
  const int at = find(name);
  if (at >= 0) return at;
  irdrop_node n;
  n.name = name.substr(0, kNodeNameLength);
  nodes_.push_back(n);
  by_name_.emplace(n.name, static_cast<int>(nodes_.size() - 1));
  return static_cast<int>(nodes_.size() - 1);
}

// The returned reference points into the element vector, so a later add may invalidate it; fill in
// extra fields such as width and sheet before adding the next element.
irdrop_element& irdrop_network::add(const std::string& name, const std::string& a, const std::string& b) {
  irdrop_element e;
  e.name = name.substr(0, kElementNameLength);
  e.node1 = node(a);
  e.node2 = node(b);
  elements_.push_back(e);
  return elements_.back();
}

irdrop_element& irdrop_network::add_wiring_segment(const std::string& name, const std::string& a,
                                                   const std::string& b, const std::string& c, double ohms) {
  irdrop_element& e = add(name, a, b);
  // Making the third node can grow only the node vector, so e stays valid here.
  e.node3 = node(c);
  e.resistance = ohms;
  if (log_level > 1)
    out_printf("## added elem: X%s %s %s\n", e.name.c_str(), nodes_[e.node1].name.c_str(), nodes_[e.node2].name.c_str());
  return e;
}

// The element's kind follows from its values: with amps of 0 or less it counts as a source and
// adds nothing to the system.
irdrop_element& irdrop_network::add_current_source(const std::string& name, const std::string& a,
                                                   const std::string& b, double amps) {
  irdrop_element& e = add(name, a, b);
  e.current = amps;
  if (log_level > 1)
    out_printf("## added elem: I%s %s %s %lf\n", e.name.c_str(), nodes_[e.node1].name.c_str(),
               nodes_[e.node2].name.c_str(), amps);
  return e;
}

// The voltage is kept for output only; the solve measures drops from the reference node and
// doesn't read it.
irdrop_element& irdrop_network::add_voltage_source(const std::string& name, const std::string& a,
                                                   const std::string& b, double volts) {
  irdrop_element& e = add(name, a, b);
  e.voltage = volts;
  if (log_level > 1)
    out_printf("## added elem: V%s %s %s %lf\n", e.name.c_str(), nodes_[e.node1].name.c_str(),
               nodes_[e.node2].name.c_str(), volts);
  return e;
}

void irdrop_network::clear() {
  nodes_.clear();
  elements_.clear();
  by_name_.clear();
  solve_size_ = 0;
}

int irdrop_network::number_nodes(int left_out) {
  std::vector<bool> marked(nodes_.size(), false);
  for (const irdrop_element& e : elements_)
    if (e.resistance > 0) marked[e.node1] = marked[e.node2] = true;
  // Leaving the reference out fixes its drop at 0. With it in, each matrix row would sum to zero
  // and the system would have no unique solution.
  if (left_out >= 0) marked[left_out] = false;
  int n = 0;
  for (size_t i = nodes_.size(); i-- > 0;) nodes_[i].index = marked[i] ? ++n : -1;
  return n;
}

void irdrop_network::trace_system(const std::vector<double>& m, int n) const {
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c <= n; ++c) out_printf(" %12.4lf", m[static_cast<size_t>(r) * (n + 1) + c]);
    out_printf("\n");
  }
  out_printf("\n");
  for (size_t i = nodes_.size(); i-- > 0;) out_printf("node[%d] = %s\n", nodes_[i].index, nodes_[i].name.c_str());
  out_printf("\n");
  auto name = [this](int node) { return node >= 0 ? nodes_[node].name.c_str() : ""; };
  for (size_t i = elements_.size(); i-- > 0;) {
    const irdrop_element& e = elements_[i];
    const char* id = e.name.c_str();
    if (e.wiring_segment())
      out_printf("X%-8s %-32s %-32s %-32s R=%lf\n", id, name(e.node1), name(e.node2), name(e.node3), e.resistance);
    else if (e.resistive())
      out_printf("R%-8s %-32s %-32s %lf\n", id, name(e.node1), name(e.node2), e.resistance);
    else if (e.load())
      out_printf("I%-8s %-32s %-32s %lf\n", id, name(e.node1), name(e.node2), e.current);
    else
      out_printf("V%-8s %-32s %-32s %lf\n", id, name(e.node1), name(e.node2), e.voltage);
  }
}

// Walks the resistors in both directions from the reference, with an explicit stack so that a long
// chain can't exhaust the call stack. It reads the node indexes, so number_nodes must run first.
bool irdrop_network::every_node_reaches(int reference) const {
  if (reference < 0) return false;
  std::vector<std::vector<int>> next(nodes_.size());
  for (const irdrop_element& e : elements_)
    if (e.resistance > 0) {
      next[e.node1].push_back(e.node2);
      next[e.node2].push_back(e.node1);
    }
  std::vector<bool> seen(nodes_.size(), false);
  std::vector<int> open{reference};
  seen[reference] = true;
  while (!open.empty()) {
    const int at = open.back();
    open.pop_back();
    for (const int to : next[at])
      if (!seen[to]) {
        seen[to] = true;
        open.push_back(to);
      }
  }
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].index > 0 && !seen[i]) return false;
  return true;
}

// The node numbers and solve_size_ are already replaced when this returns false; only voltages,
// flows and gradients keep their earlier values.
bool irdrop_network::solve() {
  // Only the nodes that a resistor touches take part; the reference does not.
  const int reference = find("voltage_source");
  const int n = number_nodes(reference);
  solve_size_ = n;
  if (n == 0 || n > kLargestSolve) return false;
  // A group of nodes with no path to the reference makes the system
  // singular, but rounding seldom leaves its last pivot exactly 0: the
  // elimination would go on and hand the group's loads drops of any size.
  if (!every_node_reaches(reference)) return false;

  const int columns = n + 1;
  std::vector<double> m(static_cast<size_t>(n) * columns, 0.0);
  auto at = [&](int r, int c) -> double& { return m[static_cast<size_t>(r) * columns + c]; };
  for (const irdrop_element& e : elements_) {
    const int a = nodes_[e.node1].index - 1, b = nodes_[e.node2].index - 1;
    if (e.resistance > 0) {
      const double g = 1.0 / e.resistance;
      // Parallel resistors add up, and one with both ends on the same node cancels itself. An end
      // at the reference has index -1, hence -2 here, and leaves only the other end's diagonal
      // term.
      if (a >= 0) at(a, a) += g;
      if (b >= 0) at(b, b) += g;
      if (a >= 0 && b >= 0) {
        at(a, b) -= g;
        at(b, a) -= g;
      }
    } else if (e.current > 0 && a >= 0) {
      // A load counts at its first node only; the second is taken as the return. With 2 ohms from
      // the reference to a node drawing 3 A, the row reads 0.5 v = -3, so v = -6 and the stored
      // drop is +6.
      at(a, n) -= e.current;
    }
  }

  const bool tracing = log_level > 1;
  if (tracing) trace_system(m, n);
  // Elimination overwrites m, so the residual check needs this copy; it is made only when tracing.
  const std::vector<double> system = tracing ? m : std::vector<double>();

  for (int j = 0; j < n; ++j) {
    if (at(j, j) == 0.0) {
      int k = j + 1;
      while (k < n && at(k, j) == 0.0) ++k;
      if (k == n) {
        if (trace_output_on && tracing) {
          out_printf("## st3_solve: non-singular matrix i = %d\n", j);
          for (int r = 0; r < n; ++r) {
            for (int c = 0; c < columns; ++c) out_printf(" %8.4lf", at(r, c));
            out_printf("\n");
          }
        }
        return false;
      }
      if (trace_output_on && tracing) out_printf("swapping rows\n");
      for (int c = 0; c < columns; ++c) std::swap(at(j, c), at(k, c));
    }
    // Copied because the loop below changes the pivot's own cell to 1; f is copied for the same
    // reason.
    const double pivot = at(j, j);
    for (int c = 0; c < columns; ++c) at(j, c) /= pivot;
    for (int k = 0; k < n; ++k) {
      if (k == j) continue;
      const double f = at(k, j);
      if (f == 0.0) continue;
      for (int c = 0; c < columns; ++c) at(k, c) -= f * at(j, c);
    }
  }

  if (tracing) {
    for (int i = 0; i < n; ++i) out_printf("v[%d]=%12.8lf\n", i, at(i, n));
    // The residual of each equation of the system as assembled.
    for (int i = 0; i < n; ++i) {
      double sum = -system[static_cast<size_t>(i) * columns + n];
      for (int c = 0; c < n; ++c) sum += system[static_cast<size_t>(i) * columns + c] * at(c, n);
      if (trace_output_on && std::fabs(sum) > 1e-10) out_printf("## st3_check: failed for %d %10.8lf != 0\n", i, sum);
    }
  }
  // Nodes outside the system, the reference among them, are reset to 0, which also wipes drops
  // from an earlier solve.
  for (irdrop_node& node : nodes_) node.voltage = node.index > 0 ? -at(node.index - 1, n) : 0.0;
  for (irdrop_element& e : elements_) {
    if (e.resistance <= 0) continue;
    // Positive flow runs from node2 to node1, since the voltages are drops: the node with the
    // larger drop lies downstream.
    e.flow = (nodes_[e.node1].voltage - nodes_[e.node2].voltage) / e.resistance;
    if (e.width > 0) e.gradient = e.sheet * e.flow / e.width;
  }
  return true;
}

// The padding counts the sign, so coordinates always take 12 characters: 1500, -20, 3 gives
// "000000001500_-00000000020_003".
std::string irdrop_position_name(int x, int y, int layer) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%012d_%012d_%03d", x, y, layer);
  return buffer;
}

std::string spice_value_text(double x) {
  struct scale {
    double at_least, factor;
    const char* suffix;
  };
  char buffer[64];
  if (x == 0) return "1.0";
  if (x > 1e15) {
    std::snprintf(buffer, sizeof buffer, "%lft", x * 1e-12);
    return buffer;
  }
  // Rows must stay in falling order, as the first threshold reached wins: 2.5e-7 misses 1e-6,
  // meets 1e-9 and gives "250.000000n". Mega is written "meg" because circuit simulators read "m"
  // as milli.
  static const scale kScales[] = {{1e12, 1e-9, "g"}, {1e6, 1e-6, "meg"}, {1000, 0.001, "k"}, {1, 1, ""},
                                  {0.001, 1000, "m"}, {1e-6, 1e6, "u"},  {1e-9, 1e9, "n"},   {1e-12, 1e12, "p"}};
  for (const scale& s : kScales) {
    if (x >= s.at_least) {
      std::snprintf(buffer, sizeof buffer, "%lf%s", x * s.factor, s.suffix);
      return buffer;
    }
  }
  std::snprintf(buffer, sizeof buffer, "%lff", x * 1e15);
  return buffer;
}
