// The sparse building blocks of quadratic placement: a symmetric system matrix summed
// in place, its incomplete Cholesky factor without fill-in, the reflections
// that carry the centre-of-gravity constraints, and the constrained
// conjugate-gradient solve over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// An n x n matrix kept as one sorted map per row; both halves of a
// symmetric matrix are stored.  Adding to an existing entry sums in place.
class dlp_sparse_matrix {
 public:
  void resize(int n);
  int size() const { return static_cast<int>(rows_.size()); }
  void clear();
  // false when an index is out of range (nothing is added).
  bool add(int row, int col, double value);
  double at(int row, int col) const;
  const std::map<int, double>& row(int r) const { return rows_[static_cast<size_t>(r)]; }
  // out := this * v
  void multiply(const std::vector<double>& v, std::vector<double>& out) const;

 private:
  std::vector<std::map<int, double>> rows_;
};

// The lower factor L with A ~ L L^T on the pattern of A's lower triangle,
// kept by columns: each column's entries by increasing row, the diagonal
// first.
struct dlp_ic_factor {
  std::vector<std::vector<std::pair<int, double>>> columns;
  int size() const { return static_cast<int>(columns.size()); }
};
void dlp_factor_ic(dlp_ic_factor& l, const dlp_sparse_matrix& a);
// z := (L L^T)^-1 r; a copy of r when the factor is empty.
void dlp_precondition(std::vector<double>& z, const dlp_ic_factor& l, const std::vector<double>& r);

// One reflection per constraint row: its vector (the pivot entry 1) and its
// scale, with the pivot column of every row.
struct dlp_reflections {
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<double> scale;
  std::vector<int> pivot;
  int count() const { return static_cast<int>(rows.size()); }
};
// Each constraint row is a sparse list of (column, coefficient) pairs in
// increasing column order; pivots[i] is the pivot column of row i.
void dlp_householder_rows(dlp_reflections& h, const std::vector<std::vector<std::pair<int, double>>>& c,
                          const std::vector<int>& pivots);
// out := the projection of in onto the free subspace of the constraints; a
// copy without constraints.
void dlp_project(std::vector<double>& out, const dlp_reflections* h, const std::vector<double>& in);

// Solves A x = -b from the target t, keeping every constraint at its value
// for t.  0, or 2 when the user stopped the pass.
int dlp_cg_solve(std::vector<double>& x, const dlp_sparse_matrix& a, const dlp_ic_factor* l,
                 const dlp_reflections* h, const std::vector<double>& t, const std::vector<double>& b,
                 double tolerance);
