#pragma once

// The resistor network of an IR-drop fixture solved the plain way, so that
// the program's figures are judged by a solve that shares none of its code:
// conductances stamped between numbered nodes, currents drawn at loads, the
// drivers held at 0 V, then a dense elimination with partial pivoting (the
// fixtures have a few hundred nodes at most).

#include <cmath>
#include <utility>
#include <vector>

class nodal_network {
 public:
  explicit nodal_network(int nodes)
      : n_(nodes), a_(nodes, std::vector<double>(nodes + 1, 0.0)), held_(nodes, false) {}

  void conduct(int p, int q, double siemens) {
    a_[p][p] += siemens, a_[q][q] += siemens, a_[p][q] -= siemens, a_[q][p] -= siemens;
  }
  void draw(int node, double amps) { a_[node][n_] += amps; }
  void hold(int node) { held_[node] = true; }

  // The drop of every node below the held ones, in volts.
  std::vector<double> drops() const {
    std::vector<std::vector<double>> a = a_;
    for (int r = 0; r < n_; ++r)
      if (held_[r]) {
        std::fill(a[r].begin(), a[r].end(), 0.0);
        for (int k = 0; k < n_; ++k) a[k][r] = 0.0;
        a[r][r] = 1.0;
      }
    for (int c = 0; c < n_; ++c) {
      int pivot = c;
      for (int r = c + 1; r < n_; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
      std::swap(a[c], a[pivot]);
      for (int r = 0; r < n_; ++r) {
        if (r == c) continue;
        const double f = a[r][c] / a[c][c];
        for (int k = c; k <= n_; ++k) a[r][k] -= f * a[c][k];
      }
    }
    std::vector<double> v(n_);
    for (int r = 0; r < n_; ++r) v[r] = a[r][n_] / a[r][r];
    return v;
  }

 private:
  int n_;
  std::vector<std::vector<double>> a_;
  std::vector<bool> held_;
};
