// The sparse building blocks of quadratic device placement: the incomplete factor,
// the constraint reflections and the constrained conjugate-gradient solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ic/devplace/quadratic_solver.h"

namespace {

struct entry {
  int row, col;
  double value;
};

dlp_sparse_matrix matrix_of(int n, const std::vector<entry>& entries) {
  dlp_sparse_matrix a;
  a.resize(n);
  for (const entry& e : entries) a.add(e.row, e.col, e.value);
  return a;
}

// (L L^T)(i, j) from the factor's columns.
double product(const dlp_ic_factor& l, int i, int j) {
  double sum = 0.0;
  for (const auto& column : l.columns) {
    double li = 0.0, lj = 0.0;
    for (const auto& [row, value] : column) {
      if (row == i) li = value;
      if (row == j) lj = value;
    }
    sum += li * lj;
  }
  return sum;
}

struct factor_case {
  const char* name;
  int n;
  std::vector<entry> entries;  // both halves
};

TEST(QuadraticSolver, FactorReproducesMatricesThatNeedNoFillIn) {
  const factor_case cases[] = {
      {"diagonal", 3, {{0, 0, 4.0}, {1, 1, 9.0}, {2, 2, 2.25}}},
      {"tridiagonal", 4,
       {{0, 0, 2}, {0, 1, -1}, {1, 0, -1}, {1, 1, 2}, {1, 2, -1}, {2, 1, -1}, {2, 2, 2}, {2, 3, -1},
        {3, 2, -1}, {3, 3, 2}}},
  };
  for (const factor_case& c : cases) {
    SCOPED_TRACE(c.name);
    const dlp_sparse_matrix a = matrix_of(c.n, c.entries);
    dlp_ic_factor l;
    dlp_factor_ic(l, a);
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) EXPECT_NEAR(product(l, i, j), a.at(i, j), 1e-12) << i << "," << j;
    // The preconditioner undoes the matrix exactly when no fill-in was dropped.
    std::vector<double> r(static_cast<size_t>(c.n), 1.0), ar, z;
    a.multiply(r, ar);
    dlp_precondition(z, l, ar);
    for (double v : z) EXPECT_NEAR(v, 1.0, 1e-12);
  }
}

TEST(QuadraticSolver, ReflectionOfASingleCoefficientHoldsItsPivot) {
  dlp_reflections h;
  dlp_householder_rows(h, {{{2, 1.0}}}, {2});
  ASSERT_EQ(h.rows[0].size(), 1u);
  EXPECT_EQ(h.rows[0][0].first, 2);
  EXPECT_DOUBLE_EQ(h.rows[0][0].second, 1.0);
  EXPECT_DOUBLE_EQ(h.scale[0], -2.0);
  std::vector<double> out;
  dlp_project(out, &h, {1.0, 2.0, 3.0});
  EXPECT_EQ(out, (std::vector<double>{1.0, 2.0, 0.0}));
}

// Two movables tied to a fixed pin at 0, and the constraint that their
// centre of gravity stays at the fence's centre 10.
struct tied_pair {
  dlp_sparse_matrix a = matrix_of(2, {{0, 0, 1.0}, {1, 1, 1.0}});
  std::vector<double> b{0.0, 0.0};
  dlp_reflections h;
  tied_pair() { dlp_householder_rows(h, {{{0, 0.5}, {1, 0.5}}}, {0}); }
};

TEST(QuadraticSolver, ConstrainedSolveKeepsTheFenceCentre) {
  tied_pair p;
  dlp_ic_factor l;
  dlp_factor_ic(l, p.a);
  std::vector<double> x;
  // A target off the optimum: the solve moves both to the centre.
  ASSERT_EQ(dlp_cg_solve(x, p.a, &l, &p.h, {14.0, 6.0}, p.b, 1e-9), 0);
  EXPECT_NEAR(x[0], 10.0, 1e-9);
  EXPECT_NEAR(x[1], 10.0, 1e-9);
  // Without the constraint the pin pulls both to it.
  ASSERT_EQ(dlp_cg_solve(x, p.a, &l, nullptr, {14.0, 6.0}, p.b, 1e-9), 0);
  EXPECT_NEAR(x[0], 0.0, 1e-9);
  EXPECT_NEAR(x[1], 0.0, 1e-9);
}

TEST(QuadraticSolver, ChainBetweenFixedEndsIsEvenlySpaced) {
  // x0 .. x3 between pins at 0 and 50: A x = -b with b from the pins.
  const dlp_sparse_matrix a = matrix_of(4, {{0, 0, 2}, {0, 1, -1}, {1, 0, -1}, {1, 1, 2}, {1, 2, -1}, {2, 1, -1},
                                            {2, 2, 2}, {2, 3, -1}, {3, 2, -1}, {3, 3, 2}});
  const std::vector<double> b{0.0, 0.0, 0.0, -50.0};
  dlp_ic_factor l;
  dlp_factor_ic(l, a);
  dlp_reflections h;
  dlp_householder_rows(h, {{{0, 0.25}, {1, 0.25}, {2, 0.25}, {3, 0.25}}}, {0});
  std::vector<double> x;
  ASSERT_EQ(dlp_cg_solve(x, a, &l, &h, {25.0, 25.0, 25.0, 25.0}, b, 1e-9), 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(x[static_cast<size_t>(i)], 10.0 * (i + 1), 1e-6) << i;
}

}  // namespace
