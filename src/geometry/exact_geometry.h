// Exact predicates on integer points for the overlap tests: closed segment
// contact, point and segment distances compared with a limit, and convex
// rings.  "Within t" means the distance is below t, or the two touch.
// Coordinates stay within the design range (|v| < 2^30) so that the
// products fit 128 bits.
#pragma once

#include <cstdint>

namespace exact {

using wide = __int128;

struct ipt {
  int64_t x = 0, y = 0;
};

inline wide sq(int64_t v) { return static_cast<wide>(v) * v; }

inline int orient(const ipt& a, const ipt& b, const ipt& c) {
  wide v = static_cast<wide>(b.x - a.x) * (c.y - a.y) - static_cast<wide>(b.y - a.y) * (c.x - a.x);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Closed segments meet (touching counts).
bool segments_meet(const ipt& a, const ipt& b, const ipt& c, const ipt& d);
// Squared distance from p to the segment below t * t (t > 0), or p on it.
bool point_segment_within(const ipt& p, const ipt& a, const ipt& b, int64_t t);
bool segments_within(const ipt& a, const ipt& b, const ipt& c, const ipt& d, int64_t t);
// Closed containment in a convex ring of either orientation.
bool point_in_convex(const ipt* v, int n, const ipt& p);
bool point_convex_within(const ipt& p, const ipt* v, int n, int64_t t);
bool segment_convex_within(const ipt& a, const ipt& b, const ipt* v, int n, int64_t t);
bool convex_within(const ipt* a, int n, const ipt* b, int m, int64_t t);
// Removes repeated consecutive vertices (and a closing repeat); the count.
int dedupe(ipt* v, int n);

}  // namespace exact
