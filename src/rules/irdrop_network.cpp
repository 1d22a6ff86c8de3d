#include "rules/irdrop_network.h"

#include <cstdio>

namespace {
constexpr size_t kElementNameLength = 31;
constexpr size_t kNodeNameLength = 127;
}  // namespace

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

irdrop_element& irdrop_network::add(const std::string& name, const std::string& a, const std::string& b) {
  irdrop_element e;
  e.name = name.substr(0, kElementNameLength);
  e.node1 = node(a);
  e.node2 = node(b);
  elements_.push_back(e);
  return elements_.back();
}

irdrop_element& irdrop_network::add_resistor(const std::string& name, const std::string& a, const std::string& b,
                                             double ohms) {
  irdrop_element& e = add(name, a, b);
  e.resistance = ohms;
  return e;
}

irdrop_element& irdrop_network::add_current_source(const std::string& name, const std::string& a,
                                                   const std::string& b, double amps) {
  irdrop_element& e = add(name, a, b);
  e.current = amps;
  return e;
}

irdrop_element& irdrop_network::add_voltage_source(const std::string& name, const std::string& a,
                                                   const std::string& b, double volts) {
  irdrop_element& e = add(name, a, b);
  e.voltage = volts;
  return e;
}

void irdrop_network::clear() {
  nodes_.clear();
  elements_.clear();
  by_name_.clear();
}

int irdrop_network::number_resistor_nodes() {
  std::vector<bool> marked(nodes_.size(), false);
  for (const irdrop_element& e : elements_)
    if (e.resistance > 0) marked[e.node1] = marked[e.node2] = true;
  int n = 0;
  for (size_t i = nodes_.size(); i-- > 0;) nodes_[i].index = marked[i] ? ++n : -1;
  return n;
}

bool irdrop_network::solve() {
  // Only the nodes that a resistor touches take part; the reference does not.
  std::vector<bool> marked(nodes_.size(), false);
  for (const irdrop_element& e : elements_)
    if (e.resistance > 0) marked[e.node1] = marked[e.node2] = true;
  const int reference = find("voltage_source");
  if (reference >= 0) marked[reference] = false;
  int n = 0;
  for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i].index = marked[i] ? ++n : -1;
  if (n == 0) return false;

  const int columns = n + 1;
  std::vector<double> m(static_cast<size_t>(n) * columns, 0.0);
  auto at = [&](int r, int c) -> double& { return m[static_cast<size_t>(r) * columns + c]; };
  for (const irdrop_element& e : elements_) {
    const int a = nodes_[e.node1].index - 1, b = nodes_[e.node2].index - 1;
    if (e.resistance > 0) {
      const double g = 1.0 / e.resistance;
      if (a >= 0) at(a, a) += g;
      if (b >= 0) at(b, b) += g;
      if (a >= 0 && b >= 0) {
        at(a, b) -= g;
        at(b, a) -= g;
      }
    } else if (e.current > 0 && a >= 0) {
      at(a, n) -= e.current;
    }
  }

  for (int j = 0; j < n; ++j) {
    if (at(j, j) == 0.0) {
      int k = j + 1;
      while (k < n && at(k, j) == 0.0) ++k;
      if (k == n) return false;
      for (int c = 0; c < columns; ++c) std::swap(at(j, c), at(k, c));
    }
    const double pivot = at(j, j);
    for (int c = 0; c < columns; ++c) at(j, c) /= pivot;
    for (int k = 0; k < n; ++k) {
      if (k == j) continue;
      const double f = at(k, j);
      if (f == 0.0) continue;
      for (int c = 0; c < columns; ++c) at(k, c) -= f * at(j, c);
    }
  }

  for (irdrop_node& node : nodes_) node.voltage = node.index > 0 ? -at(node.index - 1, n) : 0.0;
  for (irdrop_element& e : elements_) {
    if (e.resistance <= 0) continue;
    e.flow = (nodes_[e.node1].voltage - nodes_[e.node2].voltage) / e.resistance;
    if (e.width > 0) e.gradient = e.sheet * e.flow / e.width;
  }
  return true;
}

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
