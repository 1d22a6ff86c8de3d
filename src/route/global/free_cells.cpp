/*
 * Cuts a box into a grid whose lines are the box's edges and the edges of the obstacles clipped to
 * it, so that a cell is wholly blocked or wholly free. The constructor fills the sorted, distinct
 * coordinates and then the blocked flags, row by row. The area sum and the rectangle test
 * afterwards only read these, and neither needs to split a cell.
 */
#include "route/global/free_cells.h"

#include <algorithm>

free_cells::free_cells(const free_rect& box, const std::vector<free_rect>& obstacles) {
  xs_ = {box.xlo, box.xhi};
  ys_ = {box.ylo, box.yhi};
  std::vector<free_rect> clipped;
  for (const free_rect& o : obstacles) {
    const free_rect c{std::max(o.xlo, box.xlo), std::max(o.ylo, box.ylo), std::min(o.xhi, box.xhi),
                      std::min(o.yhi, box.yhi)};
    if (c.xlo >= c.xhi || c.ylo >= c.yhi) continue;
    clipped.push_back(c);
    xs_.push_back(c.xlo), xs_.push_back(c.xhi);
    ys_.push_back(c.ylo), ys_.push_back(c.yhi);
  }
  std::sort(xs_.begin(), xs_.end());
  xs_.erase(std::unique(xs_.begin(), xs_.end()), xs_.end());
  std::sort(ys_.begin(), ys_.end());
  ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());
  // A box of no width leaves one coordinate; doubling it keeps columns() at 1, with a cell of zero
  // area.
  if (xs_.size() < 2) xs_.push_back(xs_.back());
  if (ys_.size() < 2) ys_.push_back(ys_.back());
  blocked_.assign(static_cast<size_t>(columns()) * rows(), 0);
  for (const free_rect& c : clipped) {
    const int i0 = static_cast<int>(std::lower_bound(xs_.begin(), xs_.end(), c.xlo) - xs_.begin());
    const int i1 = static_cast<int>(std::lower_bound(xs_.begin(), xs_.end(), c.xhi) - xs_.begin());
    const int j0 = static_cast<int>(std::lower_bound(ys_.begin(), ys_.end(), c.ylo) - ys_.begin());
    const int j1 = static_cast<int>(std::lower_bound(ys_.begin(), ys_.end(), c.yhi) - ys_.begin());
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i) blocked_[static_cast<size_t>(j) * columns() + i] = 1;
  }
}

double free_cells::freeArea() const {
  double a = 0;
  for (int j = 0; j < rows(); ++j)
    for (int i = 0; i < columns(); ++i)
      if (!blocked(i, j)) a += static_cast<double>(xs_[i + 1] - xs_[i]) * (ys_[j + 1] - ys_[j]);
  return a;
}

bool free_cells::rectFree(const free_rect& r) const {
  for (int j = 0; j < rows(); ++j)
    for (int i = 0; i < columns(); ++i) {
      if (!blocked(i, j)) continue;
      const free_rect c = cell(i, j);
      // Strict comparisons let a rectangle touch an obstacle's edge. Obstacle parts outside the
      // box were clipped away and do not count here.
      if (c.xlo < r.xhi && r.xlo < c.xhi && c.ylo < r.yhi && r.ylo < c.yhi) return false;
    }
  return true;
}
