// Octagon bounds: a convex octilinear region given by eight bounds, low and
// high in x, in y and in the two diagonal coordinates a = y - x and b = x + y.
// x and y are kept doubled (X = 2x, Y = 2y) so that the corner where an a
// line meets a b line lies on whole numbers: X = b - a, Y = a + b.
#pragma once

#include <cstdint>

struct octagon_bounds {
  int32_t xlo = 0, xhi = 0, ylo = 0, yhi = 0;  // doubled design units
  int32_t alo = 0, ahi = 0;                    // y - x, design units
  int32_t blo = 0, bhi = 0;                    // x + y, design units

  // The plain clipping operations: tighten one bound to v (doubled for x and
  // y) and the four bounds that meet it; true when the region became empty.
  bool raiseXlo(int32_t v);
  bool raiseYlo(int32_t v);
  bool lowerXhi(int32_t v);
  bool lowerYhi(int32_t v);
  bool raiseAlo(int32_t v);
  bool raiseBlo(int32_t v);
  bool lowerAhi(int32_t v);
  bool lowerBhi(int32_t v);

  // The midpoint of a side (direction code 1 to 8), in design units; other
  // codes leave the outputs alone.
  void sideMidpoint(int side, double& x, double& y) const;
  // The midpoint of the stretch that this side shares with the neighbour's
  // opposite side.
  void sharedSideMidpoint(const octagon_bounds& neighbour, int side, double& x, double& y) const;
  // The two ends of a side's span in the coordinate along the side.
  void sideSpan(int side, int32_t& lo, int32_t& hi) const;
  // A side's bound (direction code 1 to 8) as stored, and counted so that a
  // larger value always lies further out (negated for S, W, SW and SE).
  int32_t sideBound(int side) const;
  int32_t outwardBound(int side) const;
  // Whether the side has zero length (its span is a single point).
  bool sideIsPoint(int side) const;

  // Whether a bound is looser than the diagonals at its ends allow, and
  // whether its side has zero length (bound index: 0 xlo, 1 ylo, 2 xhi,
  // 3 yhi, 4 alo, 5 blo, 6 ahi, 7 bhi).
  bool boundNotNormal(int bound) const;
  bool boundDegenerate(int bound) const;
  bool isEmpty() const { return xlo > xhi || ylo > yhi || alo > ahi || blo > bhi; }

  void print() const;
};

// The extended form: each bound also carries how far the region it stands
// for reaches beyond it (3 bits for x and y, 2 bits for the diagonals).
// Bits 20-31 of the word belong to the records that carry it.
struct octagon_bounds_ext : octagon_bounds {
  uint32_t ext = 0;

  enum bound_index { XLO, YLO, XHI, YHI, ALO, BLO, AHI, BHI };
  int extension(int bound) const;
  void setExtension(int bound, int value);

  bool raiseXloExt(int32_t v, int32_t t);
  bool raiseYloExt(int32_t v, int32_t t);
  bool lowerXhiExt(int32_t v, int32_t t);
  bool lowerYhiExt(int32_t v, int32_t t);
  bool raiseAloExt(int32_t v, int32_t t);
  bool raiseBloExt(int32_t v, int32_t t);
  bool lowerAhiExt(int32_t v, int32_t t);
  bool lowerBhiExt(int32_t v, int32_t t);

  // The extended bounds as an octagon (low bounds minus, high bounds plus
  // their extensions).
  octagon_bounds extended() const;
  void printExt() const;
};
