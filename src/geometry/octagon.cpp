// Clipping octagon bounds: tightening one bound narrows the four bounds that
// meet it, so that every bound stays as tight as its neighbours allow.
#include "geometry/octagon.h"

#include <algorithm>

#include "runtime/output.h"

namespace {

// This order has to match octagon_bounds_ext::bound_index, because the extended members pass those
// enumerators into the tables and helpers here. kOpposite, kShift and kMask are laid out in the
// same order, and max_extension relies on the four axis bounds coming first.
enum { XLO, YLO, XHI, YHI, ALO, BLO, AHI, BHI };

using values = int64_t[8];

bool is_low(int b) { return b == XLO || b == YLO || b == ALO || b == BLO; }
int opposite(int b) {
  static constexpr int kOpposite[8] = {XHI, YHI, XLO, YLO, AHI, BHI, ALO, BLO};
  return kOpposite[b];
}
// An axis field could hold 7 but is capped at 4, while 3 is all that a diagonal's two bits can
// hold. Axis bounds are doubled, so an extension of 4 there is 2 design units.
int max_extension(int b) { return b <= YHI ? 4 : 3; }

// Widening to 64 bits lets terms such as 2 * v[BHI] - p be formed from 32-bit bounds without
// overflow; store narrows the results again.
void load(const octagon_bounds& o, values v) {
  v[XLO] = o.xlo, v[YLO] = o.ylo, v[XHI] = o.xhi, v[YHI] = o.yhi;
  v[ALO] = o.alo, v[BLO] = o.blo, v[AHI] = o.ahi, v[BHI] = o.bhi;
}

void store(octagon_bounds& o, const values v) {
  o.xlo = static_cast<int32_t>(v[XLO]), o.ylo = static_cast<int32_t>(v[YLO]);
  o.xhi = static_cast<int32_t>(v[XHI]), o.yhi = static_cast<int32_t>(v[YHI]);
  o.alo = static_cast<int32_t>(v[ALO]), o.blo = static_cast<int32_t>(v[BLO]);
  o.ahi = static_cast<int32_t>(v[AHI]), o.bhi = static_cast<int32_t>(v[BHI]);
}

// One bound that meets the clipped one.  A plain neighbour is tightened to
// f(values, p); a conditional one takes f(values, p) when cond holds.  p is
// the clipped bound's value.
struct neighbour {
  int bound;
  bool conditional;
  // v is the working array, so f sees the results of the entries before it in the same rule.
  int64_t (*f)(const int64_t* v, int64_t p);
  // Null for a plain neighbour, so conditional has to be tested before this is called.
  bool (*cond)(const int64_t* v, int64_t p);
};

using rule = neighbour[4];

// The table of the four bounds that each clipping tightens, in order.
const rule kRaiseXlo = {
    {YLO, false, [](const int64_t* v, int64_t p) { return p + 2 * v[ALO]; }, nullptr},
    {YHI, false, [](const int64_t* v, int64_t p) { return 2 * v[BHI] - p; }, nullptr},
    {BLO, true, [](const int64_t* v, int64_t p) { return ((v[YLO] + 1) >> 1) + (p >> 1); },
     [](const int64_t* v, int64_t p) { return 2 * v[BLO] - p < v[YLO]; }},
    {AHI, true, [](const int64_t* v, int64_t p) { return ((1 - p) >> 1) + (v[YHI] >> 1); },
     [](const int64_t* v, int64_t p) { return v[YHI] < p + 2 * v[AHI]; }},
};
// The plain entries slide along a diagonal: with Y - X = 2a, Y >= p gives X >= p - 2 * ahi. The
// conditional ones fire when a diagonal passes outside the new corner, and move it to that corner.
// A corner may fall on halves, so the axis rules take b as ceil(Y/2) + floor(X/2) and a as
// floor(Y/2) - floor(X/2): Y = 5, X = 4 gives b = 5, a = 0. Shifts are used because division would
// round negative values toward zero.
const rule kRaiseYlo = {
    {XLO, false, [](const int64_t* v, int64_t p) { return p - 2 * v[AHI]; }, nullptr},
    {XHI, false, [](const int64_t* v, int64_t p) { return 2 * v[BHI] - p; }, nullptr},
    {BLO, true, [](const int64_t* v, int64_t p) { return ((p + 1) >> 1) + (v[XLO] >> 1); },
     [](const int64_t* v, int64_t p) { return 2 * v[BLO] - v[XLO] < p; }},
    {ALO, true, [](const int64_t* v, int64_t p) { return ((1 - v[XHI]) >> 1) + (p >> 1); },
     [](const int64_t* v, int64_t p) { return v[XHI] + 2 * v[ALO] < p; }},
};
// YLO and YHI come first because the conditions and values of the two diagonals read them after
// tightening. The term (1 - p) >> 1 is -floor(p/2): both p = 4 and p = 5 give -2.
const rule kLowerXhi = {
    {YLO, false, [](const int64_t* v, int64_t p) { return 2 * v[BLO] - p; }, nullptr},
    {YHI, false, [](const int64_t* v, int64_t p) { return p + 2 * v[AHI]; }, nullptr},
    {ALO, true, [](const int64_t* v, int64_t p) { return ((1 - p) >> 1) + (v[YLO] >> 1); },
     [](const int64_t* v, int64_t p) { return p + 2 * v[ALO] < v[YLO]; }},
    {BHI, true, [](const int64_t* v, int64_t p) { return ((v[YHI] + 1) >> 1) + (p >> 1); },
     [](const int64_t* v, int64_t p) { return v[YHI] < 2 * v[BHI] - p; }},
};
// On the doubled square 0..20 (alo -10, ahi 10, blo 0, bhi 20), lowering yhi to 10 leaves xlo and
// xhi alone, then pulls bhi to 5 + 10 = 15 and ahi to 0 + 5 = 5, the diagonals through the new
// corners (20, 10) and (0, 10).
const rule kLowerYhi = {
    {XLO, false, [](const int64_t* v, int64_t p) { return 2 * v[BLO] - p; }, nullptr},
    {XHI, false, [](const int64_t* v, int64_t p) { return p - 2 * v[ALO]; }, nullptr},
    {BHI, true, [](const int64_t* v, int64_t p) { return ((p + 1) >> 1) + (v[XHI] >> 1); },
     [](const int64_t* v, int64_t p) { return p < 2 * v[BHI] - v[XHI]; }},
    {AHI, true, [](const int64_t* v, int64_t p) { return ((1 - v[XLO]) >> 1) + (p >> 1); },
     [](const int64_t* v, int64_t p) { return p < v[XLO] + 2 * v[AHI]; }},
};
// The crossing diagonals must come before the axis bounds, which are read off the corners they
// make. On the doubled square 0..20, raising alo to 4 gives blo 4 and bhi 16, and from these ylo =
// 4 + 4 = 8 and xhi = 16 - 4 = 12. With the old blo of 0, ylo would stop at 4.
const rule kRaiseAlo = {
    {BLO, false, [](const int64_t* v, int64_t p) { return p + v[XLO]; }, nullptr},
    {BHI, false, [](const int64_t* v, int64_t p) { return v[YHI] - p; }, nullptr},
    {YLO, false, [](const int64_t* v, int64_t p) { return p + v[BLO]; }, nullptr},
    {XHI, false, [](const int64_t* v, int64_t p) { return v[BHI] - p; }, nullptr},
};
// Diagonal rules need neither conditions nor rounding: X = b - a and Y = a + b are whole, and
// tighten drops a candidate that is looser than the current bound.
const rule kRaiseBlo = {
    {ALO, false, [](const int64_t* v, int64_t p) { return p - v[XHI]; }, nullptr},
    {AHI, false, [](const int64_t* v, int64_t p) { return v[YHI] - p; }, nullptr},
    {YLO, false, [](const int64_t* v, int64_t p) { return p + v[ALO]; }, nullptr},
    {XLO, false, [](const int64_t* v, int64_t p) { return p - v[AHI]; }, nullptr},
};
const rule kLowerAhi = {
    {BLO, false, [](const int64_t* v, int64_t p) { return v[YLO] - p; }, nullptr},
    {BHI, false, [](const int64_t* v, int64_t p) { return p + v[XHI]; }, nullptr},
    {XLO, false, [](const int64_t* v, int64_t p) { return v[BLO] - p; }, nullptr},
    {YHI, false, [](const int64_t* v, int64_t p) { return p + v[BHI]; }, nullptr},
};
const rule kLowerBhi = {
    {ALO, false, [](const int64_t* v, int64_t p) { return v[YLO] - p; }, nullptr},
    {AHI, false, [](const int64_t* v, int64_t p) { return p - v[XLO]; }, nullptr},
    {XHI, false, [](const int64_t* v, int64_t p) { return p - v[ALO]; }, nullptr},
    {YHI, false, [](const int64_t* v, int64_t p) { return p + v[AHI]; }, nullptr},
};

int64_t tighten(int b, int64_t current, int64_t candidate) {
  return is_low(b) ? std::max(current, candidate) : std::min(current, candidate);
}

// A value that is not strictly tighter returns false with nothing written, so false means "not
// found empty" and does not tell whether the bound moved.
bool clip(octagon_bounds& o, int bound, int32_t value, const rule& r) {
  values v;
  load(o, v);
  bool low = is_low(bound);
  if (low ? v[bound] >= value : value >= v[bound]) return false;
  v[bound] = value;
  // Only the clipped bound and its opposite are compared. Equal bounds leave a region of zero
  // width, which does not count as empty.
  bool empty = low ? v[opposite(bound)] < value : value < v[opposite(bound)];
  // When the pair has crossed, the neighbours keep their old values, but the crossed pair is still
  // stored, so isEmpty sees it.
  if (!empty) {
    for (const neighbour& n : r) {
      if (!n.conditional) v[n.bound] = tighten(n.bound, v[n.bound], n.f(v, value));
      else if (n.cond(v, value)) v[n.bound] = n.f(v, value);
    }
  }
  store(o, v);
  return empty;
}

// The fields are packed without gaps into bits 0-19: four of three bits, then four of two.
constexpr int kShift[8] = {0, 3, 6, 9, 12, 14, 16, 18};
constexpr uint32_t kMask[8] = {7, 7, 7, 7, 3, 3, 3, 3};

// The extension is read from o at the time of the call, so a value computed before
// set_clamped_extension is out of date after it.
int64_t extended_value(const values v, const octagon_bounds_ext& o, int b) {
  return is_low(b) ? v[b] - o.extension(b) : v[b] + o.extension(b);
}

// How far the extended value reaches beyond the tight one.
int64_t reach(int b, int64_t tight, int64_t extended) { return is_low(b) ? tight - extended : extended - tight; }

// The clamp has to precede setExtension, which masks: 9 on an axis bound would be stored as 1. A
// negative amount, where the extended value lies inside the tight one, becomes 0.
void set_clamped_extension(octagon_bounds_ext& o, int b, int64_t amount) {
  o.setExtension(b, static_cast<int>(std::clamp<int64_t>(amount, 0, max_extension(b))));
}

// Clips the tight bound to value and the extended bound to value widened by tolerance, then
// carries both through the same rule. The tight bounds live in v; the extended ones exist only as
// v plus the packed extensions, so each change to either must be followed by a new extension.
bool clip_ext(octagon_bounds_ext& o, int bound, int32_t value, int32_t tolerance, const rule& r) {
  values v;
  load(o, v);
  bool low = is_low(bound);
  int64_t c = v[bound];
  int64_t d;
  if (low) {
    d = c - o.extension(bound);
    int64_t w = static_cast<int64_t>(value) - tolerance;
    // The extended bound can tighten while the tight one stays. With xlo 10 and extension 4, value
    // 8 and tolerance 0 keep xlo at 10 but move d from 6 to 8, leaving extension 2.
    if (c < value) v[bound] = value;
    else if (d >= w) return false;
    d = std::max(d, w);
    // With xlo 10 and extension 4, value 12 and tolerance 3 give d = max(6, 9) = 9, so xlo becomes
    // 12 with extension 3.
    set_clamped_extension(o, bound, v[bound] - d);
  } else {
    d = c + o.extension(bound);
    int64_t w = static_cast<int64_t>(value) + tolerance;
    if (value < c) v[bound] = value;
    else if (d <= w) return false;
    d = std::min(d, w);
    set_clamped_extension(o, bound, d - v[bound]);
  }
  // Stored before the emptiness test, so that a crossed pair is kept in the bounds when the
  // function returns early.
  store(o, v);
  int64_t op = v[opposite(bound)];
  if (low ? op < v[bound] : v[bound] < op) return true;

  // e holds the extended octagon, so the rule's functions can run on it unchanged.
  values e;
  for (int b = 0; b < 8; ++b) e[b] = extended_value(v, o, b);
  for (const neighbour& n : r) {
    int k = n.bound;
    int64_t old_extended = e[k];
    int64_t extended;
    if (!n.conditional) {
      // The tight value is settled first because the extension is measured from it below.
      v[k] = tighten(k, v[k], n.f(v, v[bound]));
      extended = tighten(k, old_extended, n.f(e, d));
    } else {
      // The condition is decided separately for the tight and the extended octagon, since a
      // diagonal may miss the corner in one and not in the other.
      if (n.cond(v, v[bound])) v[k] = n.f(v, v[bound]);
      extended = n.cond(e, e[bound]) ? n.f(e, e[bound]) : old_extended;
    }
    set_clamped_extension(o, k, reach(k, v[k], extended));
    // Reading the value back after clamping makes later entries work from what the packed field
    // really represents.
    e[k] = extended_value(v, o, k);
  }
  store(o, v);
  return false;
}

}  // namespace

// In these wrappers the bound index and the rule must name the same bound, since the rule's
// formulas take p as the value of that bound.
bool octagon_bounds::raiseXlo(int32_t v) { return clip(*this, XLO, v, kRaiseXlo); }
bool octagon_bounds::raiseYlo(int32_t v) { return clip(*this, YLO, v, kRaiseYlo); }
bool octagon_bounds::lowerXhi(int32_t v) { return clip(*this, XHI, v, kLowerXhi); }
bool octagon_bounds::lowerYhi(int32_t v) { return clip(*this, YHI, v, kLowerYhi); }
bool octagon_bounds::raiseAlo(int32_t v) { return clip(*this, ALO, v, kRaiseAlo); }
bool octagon_bounds::raiseBlo(int32_t v) { return clip(*this, BLO, v, kRaiseBlo); }
bool octagon_bounds::lowerAhi(int32_t v) { return clip(*this, AHI, v, kLowerAhi); }
bool octagon_bounds::lowerBhi(int32_t v) { return clip(*this, BHI, v, kLowerBhi); }

int octagon_bounds_ext::extension(int bound) const {
  return static_cast<int>((ext >> kShift[bound]) & kMask[bound]);
}

// Only the bound's own field is replaced, so the bits that belong to the carrying record survive.
void octagon_bounds_ext::setExtension(int bound, int value) {
  ext = (ext & ~(kMask[bound] << kShift[bound])) | ((static_cast<uint32_t>(value) & kMask[bound]) << kShift[bound]);
}

// t is in the units of the bound it widens: doubled for x and y, plain for the diagonals.
bool octagon_bounds_ext::raiseXloExt(int32_t v, int32_t t) { return clip_ext(*this, XLO, v, t, kRaiseXlo); }
bool octagon_bounds_ext::raiseYloExt(int32_t v, int32_t t) { return clip_ext(*this, YLO, v, t, kRaiseYlo); }
bool octagon_bounds_ext::lowerXhiExt(int32_t v, int32_t t) { return clip_ext(*this, XHI, v, t, kLowerXhi); }
bool octagon_bounds_ext::lowerYhiExt(int32_t v, int32_t t) { return clip_ext(*this, YHI, v, t, kLowerYhi); }
bool octagon_bounds_ext::raiseAloExt(int32_t v, int32_t t) { return clip_ext(*this, ALO, v, t, kRaiseAlo); }
bool octagon_bounds_ext::raiseBloExt(int32_t v, int32_t t) { return clip_ext(*this, BLO, v, t, kRaiseBlo); }
bool octagon_bounds_ext::lowerAhiExt(int32_t v, int32_t t) { return clip_ext(*this, AHI, v, t, kLowerAhi); }
bool octagon_bounds_ext::lowerBhiExt(int32_t v, int32_t t) { return clip_ext(*this, BHI, v, t, kLowerBhi); }

// Each bound is widened on its own and the result is not tightened again, so some of its bounds
// may be loose.
octagon_bounds octagon_bounds_ext::extended() const {
  values v, e;
  load(*this, v);
  for (int b = 0; b < 8; ++b) e[b] = extended_value(v, *this, b);
  octagon_bounds o;
  store(o, e);
  return o;
}

// The ends are in doubled units for sides 1 to 4 and in plain diagonal units for 5 to 8, where the
// span runs along the other diagonal coordinate. Other codes leave lo and hi untouched, so callers
// have to initialise them or check the code.
void octagon_bounds::sideSpan(int side, int32_t& lo, int32_t& hi) const {
  switch (side) {
    case 1: lo = yhi - 2 * ahi, hi = 2 * bhi - yhi; break;
    case 2: lo = 2 * blo - ylo, hi = ylo - 2 * alo; break;
    case 3: lo = xhi + 2 * alo, hi = 2 * bhi - xhi; break;
    case 4: lo = 2 * blo - xlo, hi = xlo + 2 * ahi; break;
    case 5: lo = bhi - xhi, hi = yhi - bhi; break;
    case 6: lo = ylo - blo, hi = blo - xlo; break;
    case 7: lo = ylo - alo, hi = xhi + alo; break;
    case 8: lo = ahi + xlo, hi = yhi - ahi; break;
    default: break;
  }
}

int32_t octagon_bounds::sideBound(int side) const {
  switch (side) {
    case 1: return yhi;
    case 2: return ylo;
    case 3: return xhi;
    case 4: return xlo;
    case 5: return bhi;
    case 6: return blo;
    case 7: return alo;
    case 8: return ahi;
    default: return 0;
  }
}

// Side codes are not bound indices: side 1 is yhi, whose index is 3. The negated codes are those
// stored as low bounds.
int32_t octagon_bounds::outwardBound(int side) const {
  switch (side) {
    case 2: case 4: case 6: case 7: return -sideBound(side);
    default: return sideBound(side);
  }
}

bool octagon_bounds::sideIsPoint(int side) const {
  // An unknown side keeps this unequal pair and so reports false.
  int32_t lo = 0, hi = -1;
  sideSpan(side, lo, hi);
  return lo == hi;
}

// Each coordinate is the sum of the side's two end values in doubled units, so dividing by 4 both
// averages and undoubles.
void octagon_bounds::sideMidpoint(int side, double& x, double& y) const {
  const double X0 = xlo, X1 = xhi, Y0 = ylo, Y1 = yhi, A0 = alo, A1 = ahi, B0 = blo, B1 = bhi;
  switch (side) {
    case 1: x = ((Y1 - 2 * A1) + (2 * B1 - Y1)) / 4, y = Y1 / 2; break;
    case 2: x = ((Y0 - 2 * A0) + (2 * B0 - Y0)) / 4, y = Y0 / 2; break;
    case 3: x = X1 / 2, y = ((2 * B1 - X1) + (X1 + 2 * A0)) / 4; break;
    case 4: x = X0 / 2, y = ((2 * B0 - X0) + (X0 + 2 * A1)) / 4; break;
    case 5: x = (2 * B1 - Y1 + X1) / 4, y = (2 * B1 - X1 + Y1) / 4; break;
    case 6: x = (2 * B0 - Y0 + X0) / 4, y = (2 * B0 - X0 + Y0) / 4; break;
    case 7: x = (Y0 - 2 * A0 + X1) / 4, y = (Y0 + X1 + 2 * A0) / 4; break;
    case 8: x = (Y1 - 2 * A1 + X0) / 4, y = (Y1 + X0 + 2 * A1) / 4; break;
    default: break;
  }
}

void octagon_bounds::sharedSideMidpoint(const octagon_bounds& n, int side, double& x, double& y) const {
  // This also guards the table lookup and keeps the spans below from being read uninitialised.
  if (side < 1 || side > 8) return;
  static constexpr int kOppositeSide[9] = {0, 2, 1, 4, 3, 6, 5, 8, 7};
  int32_t lo1, hi1, lo2, hi2;
  sideSpan(side, lo1, hi1);
  n.sideSpan(kOppositeSide[side], lo2, hi2);
  // For spans 6..20 and 10..30 the shared stretch is 10..20 and along is 15, which on an axis side
  // becomes 7.5 design units.
  double along = (static_cast<double>(std::max(lo1, lo2)) + std::min(hi1, hi2)) / 2;
  switch (side) {
    case 1: y = (static_cast<double>(yhi) + n.ylo) / 4, x = along / 2; return;
    case 2: y = (static_cast<double>(ylo) + n.yhi) / 4, x = along / 2; return;
    case 3: x = (static_cast<double>(xhi) + n.xlo) / 4, y = along / 2; return;
    case 4: x = (static_cast<double>(xlo) + n.xhi) / 4, y = along / 2; return;
    default: break;
  }
  // Diagonal sides: across is the side's own diagonal coordinate, along the
  // other one.
  double a, b;
  switch (side) {
    case 5: b = (static_cast<double>(bhi) + n.blo) / 2, a = along; break;
    case 6: b = (static_cast<double>(blo) + n.bhi) / 2, a = along; break;
    case 7: a = (static_cast<double>(alo) + n.ahi) / 2, b = along; break;
    default: a = (static_cast<double>(ahi) + n.alo) / 2, b = along; break;
  }
  // From here a and b are plain design units, so X = b - a and Y = a + b need only the one
  // halving.
  x = (b - a) / 2;
  y = (a + b) / 2;
}

// An axis bound is loose when it lies outside the corner of its two diagonals: blo 12 and ahi 4
// meet at X = 8, so an xlo of 6 is loose. Equality is normal.
bool octagon_bounds::boundNotNormal(int bound) const {
  const int64_t X0 = xlo, X1 = xhi, Y0 = ylo, Y1 = yhi, A0 = alo, A1 = ahi, B0 = blo, B1 = bhi;
  switch (bound) {
    case XLO: return !(X0 >= B0 - A1);
    case YLO: return !(Y0 >= A0 + B0);
    case XHI: return !(X1 <= B1 - A0);
    case YHI: return !(Y1 <= A1 + B1);
    // A diagonal bound is loose when its line passes outside the corner of
    // the two axis bounds at its ends.
    case ALO: return !(Y0 <= X1 + 2 * A0);
    case BLO: return !(Y0 <= 2 * B0 - X0);
    case AHI: return !(Y1 >= X0 + 2 * A1);
    case BHI: return !(Y1 >= 2 * B1 - X1);
    default: return false;
  }
}

// The corner tests of boundNotNormal with equality, so a bound is never both loose and degenerate.
bool octagon_bounds::boundDegenerate(int bound) const {
  const int64_t X0 = xlo, X1 = xhi, Y0 = ylo, Y1 = yhi, A0 = alo, A1 = ahi, B0 = blo, B1 = bhi;
  switch (bound) {
    case XLO: return X0 == B0 - A1;
    case YLO: return Y0 == A0 + B0;
    case XHI: return X1 == B1 - A0;
    case YHI: return Y1 == A1 + B1;
    case ALO: return Y0 == X1 + 2 * A0;
    case BLO: return Y0 == 2 * B0 - X0;
    case AHI: return Y1 == X0 + 2 * A1;
    case BHI: return Y1 == 2 * B1 - X1;
    default: return false;
  }
}

namespace {
// The blank strings are as wide as the flags, which keeps the printed columns aligned.
const char* degen_flag(const octagon_bounds& o, int b) { return o.boundDegenerate(b) ? "DEGEN" : "     "; }
const char* normal_flag(const octagon_bounds& o, int b) { return o.boundNotNormal(b) ? "!NORMAL" : "       "; }
}  // namespace

void octagon_bounds::print() const {
  const octagon_bounds& o = *this;
  out_printf("%s %s xloh %10d (xlo %11.1f)\n", degen_flag(o, XLO), normal_flag(o, XLO), xlo, xlo / 2.0);
  out_printf("%s %s yloh %10d (ylo %11.1f)\n", degen_flag(o, YLO), normal_flag(o, YLO), ylo, ylo / 2.0);
  out_printf("%s %s xhih %10d (xhi %11.1f)\n", degen_flag(o, XHI), normal_flag(o, XHI), xhi, xhi / 2.0);
  out_printf("%s %s yhih %10d (yhi %11.1f)\n", degen_flag(o, YHI), normal_flag(o, YHI), yhi, yhi / 2.0);
  out_printf("%s %s alo %10d\n", degen_flag(o, ALO), normal_flag(o, ALO), alo);
  out_printf("%s %s blo %10d\n", degen_flag(o, BLO), normal_flag(o, BLO), blo);
  out_printf("%s %s ahi %10d\n", degen_flag(o, AHI), normal_flag(o, AHI), ahi);
  out_printf("%s %s bhi %10d\n", degen_flag(o, BHI), normal_flag(o, BHI), bhi);
}

// The second block judges its flags on the extended octagon, so they can differ from those of the
// tight one above.
void octagon_bounds_ext::printExt() const {
  print();
  const octagon_bounds e = extended();
  out_printf("%s %s %d xlohUT %10d (xlo %11.1f)\n", degen_flag(e, XLO), normal_flag(e, XLO), extension(XLO), e.xlo, e.xlo / 2.0);
  out_printf("%s %s %d ylohUT %10d (ylo %11.1f)\n", degen_flag(e, YLO), normal_flag(e, YLO), extension(YLO), e.ylo, e.ylo / 2.0);
  out_printf("%s %s %d xhihUT %10d (xhi %11.1f)\n", degen_flag(e, XHI), normal_flag(e, XHI), extension(XHI), e.xhi, e.xhi / 2.0);
  out_printf("%s %s %d yhihUT %10d (yhi %11.1f)\n", degen_flag(e, YHI), normal_flag(e, YHI), extension(YHI), e.yhi, e.yhi / 2.0);
  out_printf("%s %s %d aloUT %10d\n", degen_flag(e, ALO), normal_flag(e, ALO), extension(ALO), e.alo);
  out_printf("%s %s %d bloUT %10d\n", degen_flag(e, BLO), normal_flag(e, BLO), extension(BLO), e.blo);
  out_printf("%s %s %d ahiUT %10d\n", degen_flag(e, AHI), normal_flag(e, AHI), extension(AHI), e.ahi);
  out_printf("%s %s %d bhiUT %10d\n", degen_flag(e, BHI), normal_flag(e, BHI), extension(BHI), e.bhi);
}
