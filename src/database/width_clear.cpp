/*
 * Answers clearance queries against linked lists of width-dependent entries, and raises a rule's
 * clearance table to what its own list asks for. A pair of object kinds is first turned into one
 * flag bit, and an entry counts only when its flags hold that bit. Widths and, where a length
 * threshold is set, the parallel run then choose between an entry's two clearances. An answer of
 * -1 means that nothing applies, so answers can be combined with a plain maximum. Outside
 * adjacent-width mode the first matching entry decides, which makes the order of a list
 * significant.
 */
#include "database/width_clear.h"

#include <algorithm>
#include <new>

#include "geometry/shape.h"
#include "database/rules.h"
#include "runtime/pool.h"

namespace {

// The pool is made on first use and not deleted here, so it outlives other static objects that may
// still return records.
typed_pool& width_clear_pool() {
  static typed_pool* p = new typed_pool("width_clear_typ", sizeof(width_clear_typ), 512, true);
  return *p;
}

bool is_pin_kind(int k) { return k == 1 || k == 2 || k == 5; }

// The flag bit of a kind pair, 0 for pairs no entry can apply to.
uint32_t pair_bit(int a, int b) {
  // Puts the wire kind first so that one set of tests serves both orders: (4, 3) becomes (3, 4)
  // and gives kViaWire.
  if (a != 3 && b == 3) std::swap(a, b);
  if (a == 3) {
    if (b == 3) return width_clear_flags::kWireWire;
    if (is_pin_kind(b)) return width_clear_flags::kPinWire;
    if (b == 4) return width_clear_flags::kViaWire;
    if (b == 6) return width_clear_flags::kAreaWire;
    return 0;
  }
  // No wire is left in the pair at this point. The via is moved to the front in the same way, and
  // a pair with neither, such as two pins, falls through to 0.
  if (a != 4 && b == 4) std::swap(a, b);
  if (a == 4) {
    if (b == 4) return width_clear_flags::kViaVia;
    if (is_pin_kind(b)) return width_clear_flags::kViaPin;
    if (b == 6) return width_clear_flags::kViaArea;
  }
  return 0;
}

// Length shared by two intervals, 0 when they only touch or lie apart. The subtraction is done in
// 64 bits so that far apart coordinates cannot overflow: 0..100 and 60..200 share 40.
int64_t overlap(int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) {
  return std::max<int64_t>(0, static_cast<int64_t>(std::min(hi1, hi2)) - std::max(lo1, lo2));
}

}  // namespace

width_clear_typ* new_width_clear() { return new (width_clear_pool().alloc()) width_clear_typ; }

void free_width_clear(width_clear_typ* entry) {
  if (entry) width_clear_pool().free(entry);
}

bool width_clear_applies(const width_clear_typ* entry, int kind1, int kind2) {
  const uint32_t bit = pair_bit(kind1, kind2);
  return entry && bit && (entry->flags & bit);
}

int32_t width_clear_object_width(const shape_typ* shape) {
  if (!shape) return 0;
  if (shape->isPath()) return shape->diameter;
  return std::min(shape->xhi - shape->xlo, shape->yhi - shape->ylo);
}

// Adjacent-width entries are gathered over the whole list and the smallest value wins. A matching
// entry of the other mode returns at once, whatever was gathered before it.
int32_t width_clearance(const width_clear_typ* first, const box_typ* box1, const box_typ* box2, int kind1, int kind2,
                        int32_t width1, int32_t width2) {
  if (!first) return -1;
  const int32_t wmax = std::max(width1, width2), wmin = std::min(width1, width2);
  int32_t best_long = -1, best_plain = -1;
  // Negative values are ignored, and a negative best means that nothing was taken yet.
  auto take = [](int32_t& best, int32_t v) {
    if (v >= 0 && (best < 0 || v < best)) best = v;
  };
  for (const width_clear_typ* e = first; e; e = e->next) {
    if (!width_clear_applies(e, kind1, kind2)) continue;
    if (e->flags & width_clear_flags::kAdjacentWidth) {
      // The narrower object must reach the smaller threshold and the wider object the larger one.
      // With thresholds 10 and 20, widths 12 and 25 take the long clearance, while 8 and 25 can
      // only take the plain one.
      const int32_t lo = std::min(e->width_threshold, e->length_threshold);
      const int32_t hi = std::max(e->width_threshold, e->length_threshold);
      if (wmin >= lo && wmax >= hi)
        take(best_long, e->long_clearance);
      else if (wmax >= e->width_threshold)
        take(best_plain, e->clearance);
      continue;
    }
    // Only the wider of the two objects has to reach the threshold.
    if (e->width_threshold > wmax) continue;
    if (e->length_threshold <= 0) return e->clearance;
    // Stays 0 when no box is given, which is below the positive threshold and so selects the plain
    // clearance.
    int64_t parallel = 0;
    if (box1 && box2)
      parallel = std::max(overlap(box1->xlo, box1->xhi, box2->xlo, box2->xhi),
                          overlap(box1->ylo, box1->yhi, box2->ylo, box2->yhi));
    else if (box1 || box2) {
      // With a single box its longer side stands in for the overlap, the longest parallel run it
      // could have.
      const box_typ* b = box1 ? box1 : box2;
      parallel = std::max<int64_t>(static_cast<int64_t>(b->xhi) - b->xlo, static_cast<int64_t>(b->yhi) - b->ylo);
    }
    return parallel >= e->length_threshold ? e->long_clearance : e->clearance;
  }
  // A long clearance found in adjacent-width mode goes before a plain one, even when it is the
  // larger number.
  return best_long >= 0 ? best_long : best_plain;
}

int32_t pair_width_clearance(const width_clear_typ* list1, const width_clear_typ* list2, const shape_typ* shape1,
                             const shape_typ* shape2, int kind1, int kind2) {
  const int32_t w1 = width_clear_object_width(shape1), w2 = width_clear_object_width(shape2);
  const int32_t a = width_clearance(list1, shape1, shape2, kind1, kind2, w1, w2);
  if (list1 == list2) return a;
  return std::max(a, width_clearance(list2, shape1, shape2, kind1, kind2, w1, w2));
}

// There is no geometry here to measure a parallel run, so the larger of the entry's two clearances
// is taken. An unset one is -1 and loses.
int32_t max_width_clearance(const width_clear_typ* first, int32_t width, int kind1, int kind2) {
  if (width <= 0) return -1;
  for (const width_clear_typ* e = first; e; e = e->next)
    if (width_clear_applies(e, kind1, kind2) && e->width_threshold <= width)
      return std::max(e->clearance, e->long_clearance);
  return -1;
}

void set_clearance_pair(rule_typ* rule, int kind_a, int kind_b, int32_t value) {
  if (!rule || kind_a < 0 || kind_a > 7 || kind_b < 0 || kind_b > 7) return;
  rule->clearance[kind_a][kind_b] = value;
  rule->clearance[kind_b][kind_a] = value;
}

bool same_width_clear_key(const width_clear_typ* a, const width_clear_typ* b) {
  constexpr uint32_t key = width_clear_flags::kAdjacentWidth | width_clear_flags::kAllKinds;
  return a && b && (a->flags & key) == (b->flags & key);
}

void apply_width_clearances(rule_typ* rule, int32_t width) {
  if (!rule || !rule->width_based_clear) return;
  const double scale = clearance_scale_factor;
  // With scaled set, the stored value is multiplied by the scale factor before it is compared; a
  // factor of 0 leaves it as it is.
  auto current = [&](int a, int b, bool scaled) -> int64_t {
    const int32_t v = rule_clearance(rule, a, b);
    return scaled && scale != 0 ? static_cast<int64_t>(v * scale) : v;
  };
  auto wanted = [&](int a, int b) { return max_width_clearance(rule->width_based_clear, width, a, b); };
  // The value raises (a, b) and (b, a) when it is not negative and the
  // current value is lower; returns whether it did.
  auto raise_pair = [&](int a, int b, int32_t v, bool scaled) {
    if (v < 0 || current(a, b, scaled) >= v) return false;
    set_clearance_pair(rule, a, b, v);
    return true;
  };

  int32_t v = wanted(3, 3);
  if (v >= 0 && current(3, 3, true) < v) rule->clearance[3][3] = v;

  v = wanted(3, 2);
  if (v >= 0 && current(3, 2, true) < v) {
    rule->clearance[3][2] = v;
    rule->wire_pin_clearance = v;
  }
  // Kinds 2 and 5 share the pin bit, so the value found for (3, 2) holds for (3, 5) without a
  // second search.
  raise_pair(3, 5, v, true);

  for (int other : {6, 4, 7}) {
    rule_prepare_pair(rule, 3, other);
    raise_pair(3, other, wanted(3, other), true);
  }

  rule_prepare_pair(rule, 4, 4);
  v = wanted(4, 4);
  if (v >= 0 && current(4, 4, true) < v) rule->clearance[4][4] = v;

  rule_prepare_pair(rule, 4, 2);
  v = wanted(4, 2);
  if (v >= 0 && current(4, 2, true) < v) {
    rule->clearance[4][2] = v;
    rule->via_pin_clearance = v;
  }
  raise_pair(4, 5, v, false);

  raise_pair(4, 6, wanted(4, 6), true);
  raise_pair(4, 7, wanted(4, 7), true);

  v = wanted(7, 7);
  if (v >= 0 && current(7, 7, false) < v) rule->clearance[7][7] = v;
}
