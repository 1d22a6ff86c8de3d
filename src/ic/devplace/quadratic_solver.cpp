/*
 * Solves a sparse symmetric linear system by preconditioned conjugate gradients, optionally
 * holding linear constraints fixed. Coefficients are summed into the matrix first, then
 * dlp_factor_ic derives an approximate triangular factor from it, and dlp_householder_rows turns
 * constraint rows into reflections. dlp_cg_solve takes all three, copies matrix and factor into
 * flat arrays once, and iterates on those. The factor and the reflections are snapshots: after the
 * matrix or the constraints change, they have to be built again before the next solve.
 */
#include "ic/devplace/quadratic_solver.h"

#include <algorithm>
#include <cmath>

#include "runtime/event_hooks.h"
#include "runtime/output.h"

void dlp_sparse_matrix::resize(int n) {
  // Drops every entry as well as changing the size, whereas clear() keeps the row count; a
  // negative n counts as 0.
  rows_.assign(static_cast<size_t>(std::max(n, 0)), {});
}

void dlp_sparse_matrix::clear() {
  for (auto& r : rows_) r.clear();
}

bool dlp_sparse_matrix::add(int row, int col, double value) {
  const int n = size();
  if (row < 0 || col < 0 || row >= n || col >= n) {
    out_printf("The indeces are out of range. smxAddDataToMatrix()\n");
    return false;
  }
  // Repeated adds to one cell accumulate. Only this cell is written, so the caller adds (row, col)
  // and (col, row) both to keep the matrix symmetric, which the factor and the solver rely on.
  rows_[static_cast<size_t>(row)][col] += value;
  return true;
}

double dlp_sparse_matrix::at(int row, int col) const {
  const auto& r = rows_[static_cast<size_t>(row)];
  const auto it = r.find(col);
  return it == r.end() ? 0.0 : it->second;
}

// out is zeroed before v is read, so the two must be different vectors.
void dlp_sparse_matrix::multiply(const std::vector<double>& v, std::vector<double>& out) const {
  out.assign(rows_.size(), 0.0);
  for (size_t i = 0; i < rows_.size(); ++i) {
    double sum = 0.0;
    for (const auto& [c, value] : rows_[i]) sum += value * v[static_cast<size_t>(c)];
    out[i] = sum;
  }
}

namespace {

// The entry of row r in a column sorted by row, or none.
double* column_entry(std::vector<std::pair<int, double>>& column, int r) {
  auto it = std::lower_bound(column.begin(), column.end(), r,
                             [](const std::pair<int, double>& e, int row) { return e.first < row; });
  return it != column.end() && it->first == r ? &it->second : nullptr;
}

}  // namespace

// Incomplete Cholesky factorisation: L keeps only the positions that the lower triangle of A
// already has, so L times its transpose only approximates A. With rows (4, 2) and (2, 5), the
// first column becomes 2, 1 and the second pivot sqrt(5 - 1 * 1) = 2.
void dlp_factor_ic(dlp_ic_factor& l, const dlp_sparse_matrix& a) {
  const int n = a.size();
  l.columns.assign(static_cast<size_t>(n), {});
  for (int r = 0; r < n; ++r)
    for (const auto& [c, value] : a.row(r))
      if (r >= c) l.columns[static_cast<size_t>(c)].push_back({r, value});
  for (auto& column : l.columns)
    std::sort(column.begin(), column.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (int i = 0; i < n; ++i) {
    auto& column = l.columns[static_cast<size_t>(i)];
    if (column.empty() || column.front().first != i) {
      // A movable that no net holds has no diagonal: a unit pivot leaves
      // its row alone instead of dividing by nothing.
      column.insert(column.begin(), {i, 1.0});
    }
    double d = column.front().second;
    // Dropped fill-in can make a pivot vanish; the factor only
    // preconditions, so a unit pivot keeps the iteration sound.
    d = d > 1e-300 ? std::sqrt(d) : 1.0;
    column.front().second = d;
    for (size_t k = 1; k < column.size(); ++k) column[k].second /= d;
    for (size_t k = 1; k < column.size(); ++k) {
      const auto [r, lri] = column[k];
      // Rows ascend within a column, so m <= k gives b <= r and the update stays in the lower
      // triangle. A position absent from column b is skipped, which is where fill-in is dropped.
      for (size_t m = 1; m <= k; ++m) {
        const auto [b, lbi] = column[m];
        if (double* e = column_entry(l.columns[static_cast<size_t>(b)], r)) *e -= lbi * lri;
      }
    }
  }
}

namespace {

// A and L laid out flat for the iterations: the solve walks them once per
// step, and following map nodes or one vector per column costs it more than
// the arithmetic.  Entries keep their order, so every sum adds the same
// terms in the same order as the matrices they copy.
struct flat_rows {
  std::vector<size_t> start;  // n + 1 offsets
  // Column numbers when A is flattened, row numbers when L is.
  std::vector<int> index;
  std::vector<double> value;
};

void flatten(flat_rows& f, const dlp_sparse_matrix& a) {
  const int n = a.size();
  // Entries of line r lie from start[r] up to start[r + 1]; lines of 2 and 1 entries give 0, 2, 3.
  // An empty line repeats the offset.
  f.start.assign(1, 0);
  f.index.clear();
  f.value.clear();
  for (int r = 0; r < n; ++r) {
    for (const auto& [c, v] : a.row(r)) f.index.push_back(c), f.value.push_back(v);
    f.start.push_back(f.index.size());
  }
}

void flatten(flat_rows& f, const dlp_ic_factor& l) {
  f.start.assign(1, 0);
  f.index.clear();
  f.value.clear();
  for (const auto& column : l.columns) {
    for (const auto& [r, v] : column) f.index.push_back(r), f.value.push_back(v);
    f.start.push_back(f.index.size());
  }
}

void multiply(const flat_rows& a, const std::vector<double>& v, std::vector<double>& out) {
  const size_t n = a.start.size() - 1;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (size_t k = a.start[i]; k < a.start[i + 1]; ++k) sum += a.value[k] * v[static_cast<size_t>(a.index[k])];
    out[i] = sum;
  }
}

// The factor by columns, the diagonal first in each.
void precondition(std::vector<double>& z, const flat_rows& l, const std::vector<double>& r) {
  z = r;
  const size_t n = l.start.size() - 1;
  if (n == 0 || n != r.size()) return;
  for (size_t j = 0; j < n; ++j) {
    const size_t b = l.start[j], e = l.start[j + 1];
    const double zj = z[j] / l.value[b];
    z[j] = zj;
    for (size_t k = b + 1; k < e; ++k) z[static_cast<size_t>(l.index[k])] -= l.value[k] * zj;
  }
  for (size_t i = n; i-- > 0;) {
    const size_t b = l.start[i], e = l.start[i + 1];
    double v = z[i];
    for (size_t k = b + 1; k < e; ++k) v -= l.value[k] * z[static_cast<size_t>(l.index[k])];
    z[i] = v / l.value[b];
  }
}

}  // namespace

void dlp_precondition(std::vector<double>& z, const dlp_ic_factor& l, const std::vector<double>& r) {
  flat_rows f;
  flatten(f, l);
  precondition(z, f, r);
}

// Each reflection maps its row onto its pivot axis. For the row (3, 4) with pivot 0, e is 5 + 3 =
// 8, the stored vector (1, 0.5) and the scale -2 / 1.25 = -1.6; reflecting (3, 4) then gives (-5,
// 0). pivots needs an entry for each row of c.
void dlp_householder_rows(dlp_reflections& h, const std::vector<std::vector<std::pair<int, double>>>& c,
                          const std::vector<int>& pivots) {
  h.rows.assign(c.size(), {});
  h.scale.assign(c.size(), 0.0);
  h.pivot = pivots;
  for (size_t i = 0; i < c.size(); ++i) {
    const int p = pivots[i];
    double norm = 0.0, at_pivot = 0.0;
    for (const auto& [col, value] : c[i]) {
      norm += value * value;
      if (col == p) at_pivot = value;
    }
    const double e = std::sqrt(norm) + at_pivot;
    // A row of zero coefficients (every movable of the fence without
    // extent) constrains nothing: it reflects nothing, and only its pivot
    // is held.
    if (e <= 0.0) continue;
    double sum = 0.0;
    for (const auto& [col, value] : c[i]) {
      const double v = col == p ? 1.0 : value / e;
      h.rows[i].push_back({col, v});
      sum += v * v;
    }
    h.scale[i] = sum > 0.0 ? -2.0 / sum : 0.0;
  }
}

namespace {

void reflect(std::vector<double>& v, const std::vector<std::pair<int, double>>& row, double scale) {
  double dot = 0.0;
  for (const auto& [col, value] : row) dot += value * v[static_cast<size_t>(col)];
  const double a = dot * scale;
  if (a == 0.0) return;
  for (const auto& [col, value] : row) v[static_cast<size_t>(col)] += a * value;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

// Removes the part of the vector that would change a constraint: reflect, zero the pivots, then
// reflect back in reverse order, since each reflection is its own inverse. The reflections come
// from the rows as given, so this is exact when no two rows share a column. Without h it is a
// plain copy.
void dlp_project(std::vector<double>& out, const dlp_reflections* h, const std::vector<double>& in) {
  out = in;
  if (!h) return;
  const int k = h->count();
  for (int j = 0; j < k; ++j) reflect(out, h->rows[static_cast<size_t>(j)], h->scale[static_cast<size_t>(j)]);
  for (int j = 0; j < k; ++j) {
    const int p = h->pivot[static_cast<size_t>(j)];
    if (p >= 0 && p < static_cast<int>(out.size())) out[static_cast<size_t>(p)] = 0.0;
  }
  for (int j = k - 1; j >= 0; --j) reflect(out, h->rows[static_cast<size_t>(j)], h->scale[static_cast<size_t>(j)]);
}

// Finds x with A x + b = 0, within the constraints: t supplies the constraint values and the
// iteration adds only steps that keep them. The incoming x is ignored. Returns 2 when stopped by
// request, otherwise 0, even after the convergence warning; x holds the latest estimate in each
// case.
int dlp_cg_solve(std::vector<double>& x, const dlp_sparse_matrix& a, const dlp_ic_factor* l,
                 const dlp_reflections* h, const std::vector<double>& t, const std::vector<double>& b,
                 double tolerance) {
  const size_t n = t.size();
  std::vector<double> r(n), z(n), p(n), q(n), work(n);
  x.assign(n, 0.0);
  flat_rows fa, fl;
  flatten(fa, a);
  // A factor of another size is ignored and the iteration runs unpreconditioned.
  const bool preconditioned = l && l->size() == static_cast<int>(n);
  if (preconditioned) flatten(fl, *l);
  // r := -Proj(A t + b)
  multiply(fa, t, work);
  for (size_t i = 0; i < n; ++i) work[i] += b[i];
  dlp_project(r, h, work);
  for (double& v : r) v = -v;
  // The limit on the largest residual entry grows with the system: 200 unknowns at tolerance 0.01
  // stop at 2.
  const double threshold = static_cast<double>(n) * tolerance;
  bool stopped = false;
  if (max_abs(r) > threshold) {
    double best = 2147483647.0, rho_prev = 0.0;
    size_t i = 0;
    while (!(stopped = stop_pass_requested())) {
      if (preconditioned) {
        precondition(z, fl, r);
      } else {
        z = r;
      }
      const double rho = dot(r, z);
      if (i == 0) {
        p = z;
      } else {
        const double beta = rho_prev != 0.0 ? rho / rho_prev : 0.0;
        for (size_t j = 0; j < n; ++j) p[j] = beta * p[j] + z[j];
      }
      // Projecting on both sides of A keeps the operator symmetric, as conjugate gradients need. p
      // itself stays unprojected, because the preconditioner can lead it out of the constraints.
      dlp_project(work, h, p);
      multiply(fa, work, q);
      dlp_project(work, h, q);
      q.swap(work);
      const double pq = dot(p, q);
      const double alpha = pq != 0.0 ? rho / pq : 0.0;
      for (size_t j = 0; j < n; ++j) {
        x[j] += alpha * p[j];
        r[j] -= alpha * q[j];
      }
      const double e = max_abs(r);
      best = std::min(best, e);
      ++i;
      // In exact arithmetic n steps suffice, so n is the cap. The other test catches divergence: a
      // residual that was once below 1 and now exceeds 10.
      if (i == n || (e > 10.0 && best < 1.0)) {
        msgWarning("Numerical method is not converging properly, try to increase the value for max_valid_net_pins.\n");
        break;
      }
      process_pending_events();
      if (e <= threshold || alpha == 0.0) break;
      rho_prev = rho;
    }
  }
  // x was summed from unprojected directions, so it is projected once here before t is added. When
  // the start already met the threshold, x is still zero and the result is t.
  dlp_project(work, h, x);
  for (size_t i = 0; i < n; ++i) x[i] = work[i] + t[i];
  return stopped ? 2 : 0;
}
