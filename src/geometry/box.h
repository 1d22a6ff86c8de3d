// The rectangle at the head of every shape and of many other records: low
// corner and high corner, both inclusive, in database units.
#pragma once

#include <algorithm>
#include <cstdint>

struct box_typ {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;

  constexpr box_typ() = default;
  constexpr box_typ(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : xlo(x1), ylo(y1), xhi(x2), yhi(y2) {}

  void set(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    xlo = x1;
    ylo = y1;
    xhi = x2;
    yhi = y2;
  }
  void setCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { set(x1, y1, x2, y2); }
  void setLo(int32_t x, int32_t y) { xlo = x, ylo = y; }
  void setHi(int32_t x, int32_t y) { xhi = x, yhi = y; }
  void setLoPoint(int32_t x, int32_t y) { setLo(x, y); }
  void setHiPoint(int32_t x, int32_t y) { setHi(x, y); }
  void setXlo(int32_t v) { xlo = v; }
  void setYlo(int32_t v) { ylo = v; }
  void setXhi(int32_t v) { xhi = v; }
  void setYhi(int32_t v) { yhi = v; }
  void setXRange(int32_t lo, int32_t hi) { xlo = lo, xhi = hi; }
  void setYRange(int32_t lo, int32_t hi) { ylo = lo, yhi = hi; }
  void setToPoint(int32_t x, int32_t y) { set(x, y, x, y); }

  void moveXlo(int32_t d) { xlo += d; }
  void moveYlo(int32_t d) { ylo += d; }
  void moveXhi(int32_t d) { xhi += d; }
  void moveYhi(int32_t d) { yhi += d; }

  // Lower a low edge, raise a high edge (to cover a value).
  void extendXlo(int32_t v) { xlo = std::min(xlo, v); }
  void extendYlo(int32_t v) { ylo = std::min(ylo, v); }
  void extendXhi(int32_t v) { xhi = std::max(xhi, v); }
  void extendYhi(int32_t v) { yhi = std::max(yhi, v); }
  void extendLo(int32_t x, int32_t y) { extendXlo(x), extendYlo(y); }
  void extendHi(int32_t x, int32_t y) { extendXhi(x), extendYhi(y); }

  // Raise a low edge, lower a high edge (to cut away).
  void clipXlo(int32_t v) { xlo = std::max(xlo, v); }
  void clipYlo(int32_t v) { ylo = std::max(ylo, v); }
  void clipXhi(int32_t v) { xhi = std::min(xhi, v); }
  void clipYhi(int32_t v) { yhi = std::min(yhi, v); }

  // Grow to cover.
  void unite(const box_typ& b) { unite(b.xlo, b.ylo, b.xhi, b.yhi); }
  void unite(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    extendLo(x1, y1);
    extendHi(x2, y2);
  }
  void unitePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    unite(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }
  void expandTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { unite(x1, y1, x2, y2); }

  // Shrink to the common part.
  void intersect(const box_typ& b) { intersect(b.xlo, b.ylo, b.xhi, b.yhi); }
  void intersect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    clipXlo(x1), clipYlo(y1), clipXhi(x2), clipYhi(y2);
  }
  void intersectPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    intersect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }

  box_typ& box() { return *this; }
  const box_typ& box() const { return *this; }
  bool sameBox(const box_typ& b) const { return xlo == b.xlo && ylo == b.ylo && xhi == b.xhi && yhi == b.yhi; }
  // Closed overlap: touching boxes meet.
  bool meets(const box_typ& b) const { return xlo <= b.xhi && b.xlo <= xhi && ylo <= b.yhi && b.ylo <= yhi; }
  bool contains(int32_t x, int32_t y) const { return x >= xlo && x <= xhi && y >= ylo && y <= yhi; }
};
