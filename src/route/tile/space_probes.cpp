// The space-tile router's costs, its probe heap and the making of probes:
// pricing, dominance against the probes already in a tile, and the bucket
// queues that pop them in ascending cost.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "database/layers.h"
#include "geometry/tiling/space_tile_holder.h"
#include "geometry/tiling/space_tile_internal.h"
#include "route/tile/space_router.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace space_tiling;

namespace {

// This mirrors the diagonal-to-straight length ratio; octilinear_distance and the diagonal
// coefficients of set_space_costs both rely on it.
constexpr double kProbeSqrt2 = 1.4142135623730951;
// add_probe compares the live count with this by "greater than", so a search can hold 200001 live
// probes before new ones are refused.
constexpr long long kProbeLimit = 200000;

// A layer with no record is treated as orthogonal, so neither axis is made dearer for it.
int layer_direction_of(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? static_cast<int>(l->direction) : static_cast<int>(LAYER_ORTHOGONAL);
}

}  // namespace

// -- directions -----------------------------------------------------------------------------

namespace space_dir {

// The table is positional and shares its order with the names in name(): entry 5, northeast, holds
// kSW. Reordering the direction codes means reordering both tables. A code outside 0..10 gives
// kNone.
int opposite(int d) {
  static constexpr int kOpposite[11] = {kNone, kS, kN, kW, kE, kSW, kNE, kNW, kSE, kDown, kUp};
  return d >= 0 && d <= 10 ? kOpposite[d] : kNone;
}

bool is_layer_change(int d) { return d == kUp || d == kDown; }

const char* name(int d) {
  static constexpr const char* kNames[11] = {"nowhere", "north",     "south",     "east",      "west", "northeast",
                                             "southwest", "southeast", "northwest", "up",        "down"};
  return d >= 0 && d <= 10 ? kNames[d] : "nowhere";
}

}  // namespace space_dir

// -- small kernels -----------------------------------------------------------------------------

int digits_for(double value) {
  // Counts how many times the value must be multiplied by ten to reach 1, so 0.03 gives 2 and
  // anything from 1 up gives 0. Zero and negatives return early because they would never reach 1;
  // the cap of 300 bounds the loop for tiny values.
  int n = 0;
  if (value <= 0) return 0;
  while (value < 1.0 && n < 300) {
    value *= 10.0;
    ++n;
  }
  return n;
}

// The shorter delta is covered diagonally and what is left of the longer one straight: for deltas
// 10 and 4 the result is 4 * 1.414 + 6, about 11.66. The subtraction is done in double, so
// far-apart coordinates can't overflow.
double octilinear_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dx = std::fabs(static_cast<double>(x1) - x2), dy = std::fabs(static_cast<double>(y1) - y2);
  return dy < dx ? dy * kProbeSqrt2 + (dx - dy) : dx * kProbeSqrt2 + (dy - dx);
}

// The a and b bounds are halves of y - x and x + y, so b - a is an x and b + a is a y. The result
// averages the middle of the box with the middle of the diagonals. For the square 0..8 with a in
// -4..4 and b in 0..8, xm is 2 and b - a is 4, which gives X = 2 + 2 = 4. Halving each bound
// before adding, in 64 bits, keeps the sums in range.
void region_centre(const octagon_bounds& r, int32_t& X, int32_t& Y) {
  const int64_t b = ((static_cast<int64_t>(r.bhi) + 1) >> 1) + (static_cast<int64_t>(r.blo) >> 1);
  const int64_t a = ((static_cast<int64_t>(r.ahi) + 1) >> 1) + (static_cast<int64_t>(r.alo) >> 1);
  const int64_t xm = (((static_cast<int64_t>(r.xhi) + 1) >> 1) + (static_cast<int64_t>(r.xlo) >> 1)) >> 1;
  const int64_t ym = (((static_cast<int64_t>(r.yhi) + 1) >> 1) + (static_cast<int64_t>(r.ylo) >> 1)) >> 1;
  X = static_cast<int32_t>(xm + ((b - a + 1) >> 1));
  Y = static_cast<int32_t>(ym + ((b + a + 1) >> 1));
  // A region narrower than its diagonals allow keeps its centre inside.
  X = std::clamp(X, r.xlo, r.xhi);
  Y = std::clamp(Y, r.ylo, r.yhi);
}

// True when the two neighbouring sides already meet exactly on this side's line, so the side has
// no length of its own. North is tested as ahi + bhi == yhi because y = a + b; east uses x = b -
// a, and the diagonals use x + y = 2b and y - x = 2a.
bool side_is_point(const octagon_bounds& r, int d) {
  using namespace space_dir;
  switch (d) {
    case kN: return static_cast<int64_t>(r.ahi) + r.bhi == r.yhi;
    case kS: return static_cast<int64_t>(r.alo) + r.blo == r.ylo;
    case kE: return static_cast<int64_t>(r.bhi) - r.alo == r.xhi;
    case kW: return static_cast<int64_t>(r.blo) - r.ahi == r.xlo;
    case kNE: return static_cast<int64_t>(r.xhi) + r.yhi == 2LL * r.bhi;
    case kSW: return static_cast<int64_t>(r.xlo) + r.ylo == 2LL * r.blo;
    case kSE: return static_cast<int64_t>(r.ylo) - r.xhi == 2LL * r.alo;
    case kNW: return static_cast<int64_t>(r.yhi) - r.xlo == 2LL * r.ahi;
    default: return false;
  }
}

// Orthogonal bounds are made even first (a doubled bound between two grid
// points would cut one off); a side of S that is only the meeting point of
// its neighbours is left to their clips.
bool octagon_intersect(octagon_bounds& r, const octagon_bounds& s) {
  // Both helpers round inward for the bound they serve, negatives included: even_up turns 5 into 6
  // and -3 into -2, even_down turns 5 into 4 and -3 into -4.
  auto even_up = [](int32_t v) { return v + (v & 1); };
  auto even_down = [](int32_t v) { return v - (v & 1); };
  const bool flat_y = s.ylo == s.yhi, flat_x = s.xlo == s.xhi;
  // A true return from a clip means nothing is left of r. By then r may have been partly narrowed,
  // so a caller that still needs the old bounds must pass a copy, as add_child does.
  if (!flat_y && !side_is_point(s, space_dir::kN) && r.lowerYhi(even_down(s.yhi))) return false;
  if (!flat_y && !side_is_point(s, space_dir::kS) && r.raiseYlo(even_up(s.ylo))) return false;
  if (!flat_x && !side_is_point(s, space_dir::kE) && r.lowerXhi(even_down(s.xhi))) return false;
  if (!flat_x && !side_is_point(s, space_dir::kW) && r.raiseXlo(even_up(s.xlo))) return false;
  // A box with no height or width is clipped without the point test. For a single point that test
  // can hold on each side, and r would then not be clipped on that axis at all.
  if (flat_y && (r.lowerYhi(even_down(s.yhi)) || r.raiseYlo(even_up(s.ylo)))) return false;
  if (flat_x && (r.lowerXhi(even_down(s.xhi)) || r.raiseXlo(even_up(s.xlo)))) return false;
  if (r.raiseAlo(s.alo) || r.raiseBlo(s.blo) || r.lowerAhi(s.ahi) || r.lowerBhi(s.bhi)) return false;
  return !r.isEmpty();
}

// -- costs ------------------------------------------------------------------------------------

double SpaceRouter::probe_cost_at(const SpaceCostRecord& p, int64_t X, int64_t Y) {
  // The price grows from the record's base point along four measures: x, y, y - x and x + y. The
  // diagonal deltas are full differences while the coefficients apply to halves, hence the 0.5.
  // With cost 10, cxh = cyh = 1 and no diagonal coefficients, a point 3 across and 4 up costs 17.
  // At the base point itself the result is exactly p.cost.
  const int64_t dx = X - p.baseX, dy = Y - p.baseY;
  const int64_t da = (Y - X) - (static_cast<int64_t>(p.baseY) - p.baseX);
  const int64_t db = (X + Y) - (static_cast<int64_t>(p.baseX) + p.baseY);
  return p.cost + p.cxh * std::llabs(dx) + p.cyh * std::llabs(dy) + 0.5 * p.ca * std::llabs(da) +
         0.5 * p.cb * std::llabs(db);
}

// Both end layers are counted, and the order of i and j doesn't matter: with a via cost of 30 and
// a layer cost of 6, layers 1 to 3 cost 30 + 3 * 6 = 48.
double SpaceRouter::via_span_cost(int i, int j) const {
  return costs._viaCost + costs._viaLayerCost * (std::abs(j - i) + 1);
}

// Derives every coefficient from one base value, the resolution spread over the wire width, so
// that changing the resolution scales wires, vias and violations together. It must run before the
// tile cost methods, which index layerCosts.
void SpaceRouter::set_space_costs(int violation_cost, int via_cost) {
  double resolution = 3.0, rw = 1.0, ww_ratio = 1.2, via_violation_mult = 10.0, initial_violation_cost = 10.0;
  const int n = layers_;
  // One entry more than there are layers, so that layer numbers starting at 1 index the vector
  // directly.
  costs.layerCosts.assign(static_cast<size_t>(n + 1), SpaceLayerCost{});
  costs.firstLayer = 1;
  costs.lastLayer = n;
  if (log_level >= 3) out_printf("## violation_cost %d, via_cost %d\n", violation_cost, via_cost);
  // These values are set before the cost file is consulted, so a line found there for the pass
  // overrides them.
  if (get_ctrl_value("topo_route") > 0 && modes.diag && !modes.diag4) {
    via_cost = 100;
    via_violation_mult = 2.0;
  }
  static int last_pass_printed = -1;
  bool from_file = false;
  // When the call returns false the arguments keep the values they had, and the defaults above
  // stay in force.
  if (view_engr)
    from_file = read_cost_dat(pass, last_pass_printed, resolution, rw, ww_ratio, violation_cost, via_cost,
                              via_violation_mult, initial_violation_cost);
  int64_t widths = 0;
  for (int i = 1; i <= n; ++i) widths += layer_route(i).wire_width;
  // Twice the mean wire width, with the mean cut to a whole number: widths 4 and 5 give 2 * 4 = 8.
  // The lower limit of 1 in the division below covers a width of zero.
  const int64_t width = n > 0 ? 2 * (widths / n) : 2;
  if (modes.diag && modes.diag4) rw *= 0.4142135623730951;
  const double base = resolution / static_cast<double>(std::max<int64_t>(width, 1)) * rw;
  double minx = 1e300, miny = 1e300, mina = 1e300, minb = 1e300;
  // Gives the first layer something to inherit if its direction matches no case below.
  SpaceLayerCost prev{base, base, base * kProbeSqrt2, base * kProbeSqrt2, 0, 0, 0, 0};
  const double V = violation_cost * base;
  for (int i = 1; i <= n; ++i) {
    SpaceLayerCost c = prev;
    switch (layer_direction_of(i)) {
      // The ratio goes on the coefficient of the axis that runs across the preferred direction. On
      // a vertical layer, x movement costs 1.2 times as much as y movement at the default ratio.
      case LAYER_VERTICAL: c = {base * ww_ratio, base, base * kProbeSqrt2, base * kProbeSqrt2, 0, 0, 0, 0}; break;
      case LAYER_HORIZONTAL: c = {base, base * ww_ratio, base * kProbeSqrt2, base * kProbeSqrt2, 0, 0, 0, 0}; break;
      case LAYER_ORTHOGONAL: c = {base, base, base * kProbeSqrt2, base * kProbeSqrt2, 0, 0, 0, 0}; break;
      // Here ca is raised because it weighs changes of y - x, which stay zero while moving along a
      // rising diagonal.
      case LAYER_POSITIVE_DIAGONAL: c = {base, base, base * kProbeSqrt2 * ww_ratio, base * kProbeSqrt2, 0, 0, 0, 0}; break;
      case LAYER_NEGATIVE_DIAGONAL: c = {base, base, base * kProbeSqrt2, base * kProbeSqrt2 * ww_ratio, 0, 0, 0, 0}; break;
      default: break;  // the coefficients of the layer before
    }
    // A violation is priced as a multiple of the cheaper axis, so the preferred direction gives no
    // discount inside one. With cxh 1.2, cyh 1.0 and violation_cost 3 both become 3. With
    // violation_cost 1 the max keeps vxh at 1.2, so violating is not cheaper than legal wiring
    // along x.
    if (!modes.diag4) {
      // Has to come before va and vb are computed, so that they become zero as well.
      if (!modes.diag) c.ca = c.cb = 0;
      const double m = std::min(c.cxh, c.cyh);
      c.vxh = std::max(violation_cost * m, c.cxh);
      c.vyh = std::max(violation_cost * m, c.cyh);
      c.va = violation_cost * c.ca;
      c.vb = violation_cost * c.cb;
    } else {
      c.vxh = std::max(V, c.cxh);
      c.vyh = std::max(V, c.cyh);
      c.va = std::max(V * kProbeSqrt2, c.ca);
      c.vb = std::max(V * kProbeSqrt2, c.cb);
      if (!modes.diag) c.ca = c.cb = c.va = c.vb = 0;
    }
    // Kept after the diagonal coefficients may have been cleared, so a layer that inherits takes
    // over the finished values and has its violation costs worked out anew.
    prev = c;
    costs.layerCosts[static_cast<size_t>(i)] = c;
    minx = std::min(minx, c.cxh), miny = std::min(miny, c.cyh);
    mina = std::min(mina, c.ca), minb = std::min(minb, c.cb);
  }
  // Without layers the minima would still hold their 1e300 start value and spoil the tolerance
  // derived from them.
  if (n < 1) minx = miny = mina = minb = 0;
  costs.minCxh = minx, costs.minCyh = miny, costs.minCa = mina, costs.minCb = minb;
  costs._viaCost = via_cost * resolution * 0.7142857142857143;
  costs._viaLayerCost = 0.2 * costs._viaCost;
  // Equals via_span_cost for two neighbouring layers, the shortest span that changes layer. For a
  // via_cost of 14 and resolution 3 the via cost is 30, the layer cost 6 and this minimum 42.
  costs.minViaCost = costs._viaCost + 2 * costs._viaLayerCost;
  costs.hotTileFactor = 2.0;
  costs._initialViolationCost = initial_violation_cost * resolution * 0.3333333333333333;
  costs._viaViolationCost = violation_cost * via_violation_mult * resolution;
  costs.offGridCost = resolution * 10000;
  // One hundredth of the cheapest x step. add_child treats two prices closer than this as equal in
  // diag4 mode, so it must be set after the minima.
  costTolerance = costs.minCxh * 0.01;
  costDigits = digits_for(costTolerance);
  // The pass is remembered here so the report appears once per pass. The same value goes into
  // read_cost_dat on the next call, which then answers from its stored values.
  if (view_engr && from_file && pass != last_pass_printed) {
    last_pass_printed = pass;
    out_printf("Costs for pass %d\n", pass);
    out_printf("resolution %f  rw %f ww_ratio %f  width %d\n", resolution, rw, ww_ratio, static_cast<int>(width));
    out_printf("violation_cost %d  via_cost %d  via_violation_mult %f\n", violation_cost, via_cost, via_violation_mult);
    out_printf("initial_violation_cost %f\n", initial_violation_cost);
    out_printf("_viaCost %f  _viaLayerCost %f\n", costs._viaCost, costs._viaLayerCost);
    out_printf("_viaViolationCost %f\n", costs._viaViolationCost);
    out_printf("_initialViolationCost %f\n", costs._initialViolationCost);
    out_printf("rw/ww coefficients - no width  %f %f\n", rw * resolution, rw * resolution * ww_ratio);
  }
}

// The values of one pass read from the cost file; they are kept for later
// connections of the same pass, so that the file is read once per pass.
bool read_cost_dat(int pass, int last_pass, double& resolution, double& rw, double& ww_ratio, int& violation_cost,
                   int& via_cost, double& via_violation_mult, double& initial_violation_cost) {
  // These statics outlive the router object and belong to the process. The stored values count
  // only while stored is true and stored_pass matches the pass asked for.
  static bool stored = false;
  static int stored_pass = -1;
  static double values[7];
  auto hand_back = [&] {
    resolution = values[0], rw = values[1], ww_ratio = values[2];
    violation_cost = static_cast<int>(values[3]), via_cost = static_cast<int>(values[4]);
    via_violation_mult = values[5], initial_violation_cost = values[6];
    return true;
  };
  // A pass already reported or already stored is answered without touching the file. If it was
  // reported but nothing is stored for it, the answer is false and the arguments stay as they
  // were.
  if (pass == last_pass || (stored && stored_pass == pass)) return stored && stored_pass == pass && hand_back();
  if (get_ctrl_value("cost_dat") <= 0) return false;
  stored = false;
  FILE* f = std::fopen("cost.dat", "r");
  if (!f) return false;
  int p = 0;
  double v[7];
  // Each record is a pass number followed by seven values. Reading stops at the first match, at a
  // negative pass number, or at a record that doesn't yield all eight fields; records for other
  // passes are skipped.
  while (std::fscanf(f, "%d %lf %lf %lf %lf %lf %lf %lf", &p, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 8) {
    if (p < 0) break;
    if (p != pass) continue;
    out_printf("#### Costs read from cost.dat\n");
    for (int i = 0; i < 7; ++i) values[i] = v[i];
    // These two are handed back as integers, so fractions are dropped at once: 12.7 is stored as
    // 12.
    values[3] = std::trunc(values[3]), values[4] = std::trunc(values[4]);
    stored = true;
    stored_pass = pass;
    break;
  }
  std::fclose(f);
  return stored && hand_back();
}

void SpaceRouter::tile_cost_vector(const SpaceTile* t, double out[4]) const {
  // A missing tile or layer record is priced as layer 1. The clamp keeps the number inside the
  // vector filled by set_space_costs.
  const int layer = t && t->layer ? t->layer->first_layer : 1;
  const SpaceLayerCost& c = costs.layerCosts[static_cast<size_t>(std::clamp(layer, 0, layers_))];
  const uint8_t k = t ? t->kind : 0;
  if (k & 0x04) out[0] = c.vxh, out[1] = c.vyh, out[2] = c.va, out[3] = c.vb;
  else out[0] = c.cxh, out[1] = c.cyh, out[2] = c.ca, out[3] = c.cb;
  // These tests overwrite what was chosen above, and later ones overwrite earlier ones. A kind
  // with 0x04 and 0x10 keeps the violation cost in x and gets five times the violation cost in y.
  if (k & 0x20) out[0] = c.vxh * 5.0;
  if (k & 0x10) out[1] = c.vyh * 5.0;
  if (k & 0x08) out[0] = c.vxh * costs.hotTileFactor, out[1] = c.vyh * costs.hotTileFactor;
  // The diagonal terms count only when both modes are on. Elsewhere they are cleared, which makes
  // probe_cost_at a plain sum of x and y travel.
  if (!(modes.diag && modes.diag4)) out[2] = out[3] = 0;
}

// The first matching bit decides, so the order of the tests is the order of precedence: 0x20, then
// 0x08, then 0x04, then the legal cost. The layer is passed separately, so a null tile still gets
// a price.
double SpaceRouter::tile_x_cost(const SpaceTile* t, int layer) const {
  const SpaceLayerCost& c = costs.layerCosts[static_cast<size_t>(std::clamp(layer, 0, layers_))];
  const uint8_t k = t ? t->kind : 0;
  if (k & 0x20) return c.vxh * 5.0;
  if (k & 0x08) return c.vxh * costs.hotTileFactor;
  if (k & 0x04) return c.vxh;
  return c.cxh;
}

// Works like tile_x_cost, with 0x10 as the bit that multiplies by five.
double SpaceRouter::tile_y_cost(const SpaceTile* t, int layer) const {
  const SpaceLayerCost& c = costs.layerCosts[static_cast<size_t>(std::clamp(layer, 0, layers_))];
  const uint8_t k = t ? t->kind : 0;
  if (k & 0x10) return c.vyh * 5.0;
  if (k & 0x08) return c.vyh * costs.hotTileFactor;
  if (k & 0x04) return c.vyh;
  return c.cyh;
}

// -- the router object -----------------------------------------------------------------------------

SpaceRouter::SpaceRouter(int layers) : SpaceTilePlane(layers * (layers - 1) / 2 + layers + 1), layers_(layers) {
  // One slot for each pair of layers plus an unused slot 0, because a viaType of 0 means "no via"
  // throughout. For 4 layers that is 6 + 1 = 7 slots.
  viaTypes.resize(static_cast<size_t>(layers * (layers - 1) / 2 + 1));
  // The matrix is square with a spare row and column for layer numbers starting at 1, and each
  // entry starts out as unreachable.
  viaMatrix.assign(static_cast<size_t>((layers + 1) * (layers + 1)), kSpaceNoCost);
  space_tile_holder().setRouter(this);
}

// Pairs with the setRouter call of the constructor, so the holder learns that its router is going
// away.
SpaceRouter::~SpaceRouter() { space_tile_holder().routerGone(this); }

// An unknown record yields the span 0 to -1, which is empty for a loop from first to last.
// Whatever the caller had put in the two arguments is overwritten.
void SpaceRouter::recordSpan(int rec, int& first, int& last) const {
  const SpaceLayerRecord* r = record(rec);
  first = r ? r->first_layer : 0;
  last = r ? r->last_layer : -1;
}

SpaceProbe* SpaceRouter::newProbe() { return probes_.alloc(); }

// Lists are cleared lazily: a tile stamped with another generation gets both its lists emptied on
// first use, so no pass over the tiles is needed when a search starts. The one stamp covers both
// sides, so they must be reset together. The head is returned by reference so that callers can
// link and unlink through it.
SpaceProbe*& SpaceRouter::tileList(SpaceTile* t, bool fromSide) {
  if (t->generation != searchGeneration) {
    t->generation = searchGeneration;
    t->userData1 = t->userData2 = nullptr;
  }
  return reinterpret_cast<SpaceProbe*&>(fromSide ? t->userData1 : t->userData2);
}

// The reading counterpart of tileList. It leaves the stamp alone and reports a tile last used by
// another search as empty.
SpaceProbe* SpaceRouter::tileListOf(const SpaceTile* t, bool fromSide) const {
  if (!t || t->generation != searchGeneration) return nullptr;
  return static_cast<SpaceProbe*>(fromSide ? t->userData1 : t->userData2);
}

// -- the heap ------------------------------------------------------------------------------------------

void SpaceRouter::heap_insert(SpaceProbe* p, SpaceProbeHeap& heap, int32_t bucket) {
  // The caller must pass an index that lies within the buckets. As with tiles, a bucket left from
  // another search is emptied here on first use.
  SpaceBucket& b = heap.buckets[static_cast<size_t>(bucket)];
  if (b.generation != searchGeneration) {
    b.generation = searchGeneration;
    b.count = 0;
    b.head = nullptr;
  }
  // Keeps each bucket in ascending order of bends, which heap_pop needs for its tie-break. A new
  // probe goes ahead of those with equal bends, so the newest of them is popped first.
  SpaceProbe** link = &b.head;
  while (*link && (*link)->bends < p->bends) link = &(*link)->nextInBucket;
  p->nextInBucket = *link;
  *link = p;
  ++b.count;
  heap.maxBucket = std::max(heap.maxBucket, bucket);
  heap.minBucket = std::min(heap.minBucket, bucket);
}

// currentBucket only moves forward here, so the buckets come out in ascending cost. This holds
// only as long as nothing is filed behind it, which is why add_probe raises low buckets. Null
// means that nothing left can beat the best connection, or that the heap is exhausted.
SpaceProbe* SpaceRouter::heap_pop(SpaceProbeHeap& heap) {
  // bestCost is cut to a whole number just as bucket indexes are. With a best of 57.8, bucket 57
  // is still examined and bucket 58 is not.
  const int64_t best = bestCost >= kSpaceNoCost ? 2147483647LL : static_cast<int64_t>(bestCost);
  for (;;) {
    if (heap.currentBucket > heap.maxBucket) return nullptr;
    SpaceBucket* b = &heap.buckets[static_cast<size_t>(heap.currentBucket)];
    if (b->generation == searchGeneration && b->head) {
      // Stops without taking the probe out of its bucket.
      if (heap.currentBucket > best) return nullptr;
    } else {
      // Buckets stamped by another search count as empty even when their head is still set, so
      // they are passed over without being reset.
      for (;;) {
        ++heap.currentBucket;
        if (heap.currentBucket > best || heap.currentBucket > heap.maxBucket) return nullptr;
        b = &heap.buckets[static_cast<size_t>(heap.currentBucket)];
        if (b->generation == searchGeneration && b->head) break;
      }
    }
    SpaceProbe* p = b->head;
    b->head = p->nextInBucket;
    p->nextInBucket = nullptr;
    --b->count;
    heap.leftInBucket = b->count;
    // terminate_probe takes a probe out of its tile but not out of its bucket; such probes are
    // dropped here when their turn comes.
    if (p->terminated()) continue;
    // In the bucket of the best cost only fewer bends can improve the result. The bucket is
    // ordered by bends, so if this probe has too many, those behind it do too.
    if (heap.currentBucket == best && p->bends >= bestBends) return nullptr;
    return p;
  }
}

// Prices the waiting start regions and files them. It must run while currentBucket is not yet
// beyond their buckets, since heap_pop doesn't go back.
void SpaceRouter::queue_seeds(SpaceProbeHeap& heap) {
  while (SpaceProbe* s = heap.seeds) {
    // The seed chain uses the same link field as the buckets, so the next seed must be saved
    // before heap_insert rewrites it.
    heap.seeds = s->nextInBucket;
    s->nextInBucket = nullptr;
    const octagon_bounds& r = s->_location;
    if (modes.diag4) {
      region_centre(r, s->baseX, s->baseY);
    } else {
      const octagon_bounds& t = heap.target;
      // Picks the point of the region's range closest to the target's range on one axis. For a
      // region 0..10, a target 20..30 gives 10, a target -9..-4 gives 0, and an overlapping target
      // 4..6 gives 4.
      auto nearest = [](int32_t lo, int32_t hi, int32_t tlo, int32_t thi) {
        if (hi < tlo) return hi;
        if (lo > thi) return lo;
        return std::max(lo, tlo);
      };
      s->baseX = nearest(r.xlo, r.xhi, t.xlo, t.xhi);
      s->baseY = nearest(r.ylo, r.yhi, t.ylo, t.yhi);
    }
    const int layer = tileLayer(s->tile);
    int first = layer, last = layer;
    recordSpan(layer, first, last);
    s->estimate = estimate(*s, r, s->baseX, s->baseY, first, last, 0, heap);
    const double total = s->estimate + s->cost;
    int32_t bucket;
    // A seed too dear for the buckets is kept in the last one and popped late, not dropped. The
    // min in the message keeps the cast to int within range.
    if (total >= kSpaceHeapBuckets) {
      out_printf("MAX_HEAP_COST exceeded, cost is %d, basepoint cost is %g\n",
                 static_cast<int>(std::min(total, 2147483647.0)), s->cost);
      bucket = kSpaceHeapBuckets - 1;
    } else {
      bucket = static_cast<int32_t>(total);
    }
    s->heapCost = bucket;
    heap_insert(s, heap, bucket);
  }
}

// Applies the cheap rejections first, then creates the probe and links it into three structures:
// its parent's child list, its cost bucket and its tile's list. It returns null when the probe was
// refused, with nothing linked.
SpaceProbe* SpaceRouter::add_probe(SpaceProbe* parent, SpaceTile* tile, int travel, const SpaceCostRecord& rec,
                                   const octagon_bounds_ext& region, int beam, int32_t refX, int32_t refY,
                                   bool fromSide, int viaType, uint16_t bends, bool offGrid, bool viaCheck) {
  SpaceProbeHeap& heap = fromSide ? fromHeap : toHeap;
  // The message is printed once while the flag stays set, but each further probe is still refused.
  if (probes_.live() > kProbeLimit) {
    if (!probeLimitReported) out_printf("Exceeded Max probes!\n");
    probeLimitReported = true;
    return nullptr;
  }
  double price = rec.cost;
  // rec.cost holds at the base point, while the probe is to be judged at its reference point.
  // add_child passes the same point for both, so there the price stays rec.cost.
  if (modes.diag4) {
    SpaceCostRecord moved = rec;
    price = probe_cost_at(moved, refX, refY);
  }
  // The estimate can only matter if the price alone is below the limit, so this saves computing
  // it.
  if (heap.costLimit <= price) return nullptr;
  bool completion = false;
  double est;
  const int layer = tileLayer(tile);
  if (viaType != 0) {
    const SpaceViaType& vt = viaTypes[static_cast<size_t>(viaType)];
    // A via that reaches the net's plane ends the connection there, at once
    // or at a site the child was checked for.
    if (modes.viaRules && ((vt.flags & space_via_flag::kDirectCompletion) || viaCheck)) {
      if (heap.noViaCompletion) return nullptr;
      completion = true;
      est = 0;
    } else {
      est = estimate(rec, region, refX, refY, vt.first, vt.last, tileLayer(parent ? parent->tile : nullptr), heap);
    }
  } else if (viaCheck) {
    completion = true;
    est = 0;
  } else {
    int first = layer, last = layer;
    recordSpan(layer, first, last);
    est = estimate(rec, region, refX, refY, first, last, first, heap);
  }
  const double total = est + price;
  if (total >= heap.costLimit) return nullptr;
  int32_t bucket = static_cast<int32_t>(total);
  // The heap doesn't go back to lower buckets, so a probe filed there would be lost. With
  // currentBucket at 40, a total of 38.6 would give bucket 38 and is filed in 40.
  if (bucket < heap.currentBucket) bucket = heap.currentBucket;

  SpaceProbe* p = newProbe();
  // Copies only the cost record part of the probe; the remaining fields are set one by one below.
  static_cast<SpaceCostRecord&>(*p) = rec;
  p->estimate = est;
  p->heapCost = bucket;
  p->refX = refX, p->refY = refY;
  p->viaCount = static_cast<uint16_t>((parent ? parent->viaCount : 0) + (viaType != 0 ? 1 : 0));
  // The child goes to the front of the list that terminate_probe walks to reach descendants.
  if (parent) {
    p->nextSibling = parent->firstChild;
    parent->firstChild = p;
  }
  p->tile = tile;
  p->_location = region;
  p->flags = (completion ? space_probe_flag::kViaCompletion : 0u) | (fromSide ? space_probe_flag::kFromSide : 0u) |
             (offGrid ? space_probe_flag::kOffGrid : 0u) | ((tile->kind & 0x04) ? space_probe_flag::kViolation : 0u) |
             (static_cast<uint32_t>(beam) & space_probe_flag::kBeamMask);
  p->travel = travel;
  p->parent = parent;
  // With bends all zero in diag4 mode, the order inside a bucket becomes newest first.
  p->bends = modes.diag4 ? 0 : bends;
  p->viaType = viaType;
  // A layer change without a via type starts a new vertical run at this probe. Other probes
  // inherit the start of their parent's run, or none if they have no parent.
  p->viaStart = space_dir::is_layer_change(travel) && viaType == 0 ? p : parent ? parent->viaStart : nullptr;
  // Counts children not yet terminated; terminate_probe takes them off again.
  if (parent) ++parent->childCount;
  heap_insert(p, heap, bucket);
  // From here on the probe competes with later ones in add_child. tileList also stamps the tile as
  // belonging to this search.
  SpaceProbe*& list = tileList(tile, fromSide);
  p->nextInTile = list;
  list = p;
  if (fromSide) ++fromProbes;
  else ++toProbes;
  if (log_level >= 5) {
    print_space_probe_chain(p);
    out_printf("\n");
  }
  return p;
}

// Ends a probe together with its living descendants. Only the tile link is undone: the probe stays
// in its bucket until heap_pop drops it, and its memory is not released here.
void SpaceRouter::terminate_probe(SpaceProbe* p) {
  ++terminatedProbes;
  if (p->expanded())
    for (SpaceProbe* c = p->firstChild; c; c = c->nextSibling)
      if (!c->terminated()) terminate_probe(c);
  // On a tile with another stamp, tileList would reset both lists, so such a tile is left
  // untouched.
  if (p->tile && p->tile->generation == searchGeneration) {
    SpaceProbe** link = &tileList(p->tile, p->fromSide());
    while (*link && *link != p) link = &(*link)->nextInTile;
    if (*link) *link = p->nextInTile;
  }
  p->nextInTile = nullptr;
  p->flags |= space_probe_flag::kTerminated;
  // The parent itself stays active even when this was its last living child.
  if (p->parent && p->parent->childCount > 0) --p->parent->childCount;
}

// Returns the bends of a path that continues from p in direction d into r. Turning to the other
// axis adds one and reversing adds two; going straight on may still hide a sidestep, which the
// loop looks for.
uint16_t SpaceRouter::child_bends(const SpaceProbe* p, int d, const octagon_bounds& r) {
  using namespace space_dir;
  const bool vertical = d == kN || d == kS;
  const bool horizontal = d == kE || d == kW;
  // Diagonal steps and layer changes don't count as bends.
  if (!vertical && !horizontal) return p->bends;
  const int crossA = vertical ? kE : kN, crossB = vertical ? kW : kS;
  if (p->travel == crossA || p->travel == crossB) return static_cast<uint16_t>(p->bends + 1);
  if (p->travel == opposite(d)) return static_cast<uint16_t>(p->bends + 2);
  // Walks back over the ancestors of the same straight run, ignoring layer changes and stopping at
  // a turn. If one of them shares no cross range with r, no single straight line serves both, and
  // a sidestep of two bends is needed: going north, x ranges 0..10 and 20..30 give two more.
  for (const SpaceProbe* a = p->parent; a && a->bends >= p->bends; a = a->parent) {
    if (is_layer_change(a->travel)) continue;
    if (a->travel == crossA || a->travel == crossB) break;
    const octagon_bounds& l = a->_location;
    const bool overlap = vertical ? (r.xlo <= l.xhi && l.xlo <= r.xhi) : (r.ylo <= l.yhi && l.ylo <= r.yhi);
    if (!overlap) return static_cast<uint16_t>(p->bends + 2);
  }
  return p->bends;
}

// -- children ----------------------------------------------------------------------------------------

namespace {

// Tolerates crossed limits, for which std::clamp is undefined. With lo 8 and hi 5, a value of 6
// gives 8 and a value of 9 gives 5. add_child can produce such limits, because it combines corners
// of two regions.
int32_t clamp_to(int64_t v, int64_t lo, int64_t hi) {
  if (v <= lo) return static_cast<int32_t>(lo);
  return static_cast<int32_t>(std::min(v, hi));
}

// A quick rejection over all four pairs of bounds, where touching counts as overlap. Passing it
// doesn't prove a common area, so add_child follows it with octagon_intersect.
bool bounds_overlap(const octagon_bounds& h, const octagon_bounds& c) {
  return h.xhi >= c.xlo && h.yhi >= c.ylo && c.xhi >= h.xlo && c.yhi >= h.ylo && h.ahi >= c.alo && h.bhi >= c.blo &&
         c.ahi >= h.alo && c.bhi >= h.blo;
}

}  // namespace

// Prices a step from p into tile t, then lets it compete with the probes of the same side already
// there. Only a child that survives reaches add_probe, and the probes it beats on the way are
// ended.
void SpaceRouter::add_child(SpaceProbe* p, SpaceTile* t, int d1, int d2, SpaceCostRecord rec,
                            octagon_bounds_ext c, bool fromSide, int viaType, bool viaCheck, bool offGrid) {
  using namespace space_dir;
  const int topo = get_ctrl_value("topo_route");
  double extra = 0;
  if (viaType != 0) {
    extra = viaTypes[static_cast<size_t>(viaType)].viaCost;
    // Each further via on a path costs more in this mode: after two vias, the third costs three
    // times its price.
    if (topo > 0) extra *= p->viaCount + 1;
    // A via is not allowed to land in a tile with this bit, whatever the price.
    if (t->kind & 0x08) return;
    if (t->kind & 0x04) extra += costs._viaViolationCost;
  } else if (t->kind & 0x04) {
    // The entry charge is due when a violation begins, not for each tile of it. A parent with 0x04
    // covers an ordinary violating tile, but going from there into one that also has 0x08 is
    // charged again.
    const uint8_t pk = p->tile ? p->tile->kind : 0;
    if (((t->kind & 0x08) && (pk & 0x08)) || (!(t->kind & 0x08) && (pk & 0x04))) extra = 0;
    else extra = topo > 0 ? costs._initialViolationCost / 2 : costs._initialViolationCost;
  }
  const octagon_bounds& P = p->_location;
  const int64_t bx = p->baseX, by = p->baseY;
  int64_t X = bx, Y = by;
  switch (d1) {
    case kN:
      // X is held to the stretch shared by the top edge of P and the bottom edge of c. Their
      // corners follow from x = 2b - y and x = y - 2a: with P.yhi 10, P.ahi 4 and P.bhi 9, the top
      // edge runs from 2 to 8. The other directions do the same with their facing edges.
      X = clamp_to(bx, std::max<int64_t>(2LL * c.blo - c.ylo, P.yhi - 2LL * P.ahi),
                   std::min<int64_t>(2LL * P.bhi - P.yhi, c.ylo - 2LL * c.alo));
      // Along the direction of travel the base may stay up to two units outside c: with by = 0 and
      // c.ylo = 10, Y becomes 8.
      Y = clamp_to(by, c.ylo - 2LL, c.yhi + 2LL);
      break;
    case kS:
      X = clamp_to(bx, std::max<int64_t>(c.yhi - 2LL * c.ahi, 2LL * P.blo - P.ylo),
                   std::min<int64_t>(P.ylo - 2LL * P.alo, 2LL * c.bhi - c.yhi));
      Y = clamp_to(by, c.ylo - 2LL, c.yhi + 2LL);
      break;
    case kE:
      X = clamp_to(bx, c.xlo - 2LL, c.xhi + 2LL);
      Y = clamp_to(by, std::max<int64_t>(2LL * c.blo - c.xlo, P.xhi + 2LL * P.alo),
                   std::min<int64_t>(2LL * P.bhi - P.xhi, c.xlo + 2LL * c.ahi));
      break;
    case kW:
      X = clamp_to(bx, c.xlo - 2LL, c.xhi + 2LL);
      Y = clamp_to(by, std::max<int64_t>(c.xhi + 2LL * c.alo, 2LL * P.blo - P.xlo),
                   std::min<int64_t>(P.xlo + 2LL * P.ahi, 2LL * c.bhi - c.xhi));
      break;
    default:
      X = clamp_to(bx, c.xlo - 2LL, c.xhi + 2LL);
      Y = clamp_to(by, c.ylo - 2LL, c.yhi + 2LL);
      break;
  }
  rec.baseX = static_cast<int32_t>(X);
  rec.baseY = static_cast<int32_t>(Y);
  // The way to the new base is priced with the parent's coefficients; from there on the child's
  // own coefficients in rec apply.
  rec.cost = probe_cost_at(*p, X, Y) + extra + (offGrid ? costs.offGridCost : 0.0);
  const uint16_t bends = child_bends(p, d2, c);
  for (SpaceProbe* h = tileListOf(t, fromSide); h;) {
    // Saved first, because terminate_probe clears this link.
    SpaceProbe* next = h->nextInTile;
    if (!bounds_overlap(h->_location, c)) {
      h = next;
      continue;
    }
    // A copy, since octagon_intersect narrows its first argument and h must keep its region.
    octagon_bounds i = h->_location;
    if (!octagon_intersect(i, c)) {
      h = next;
      continue;
    }
    // An overlapping start probe, an earlier child of the same parent, or the parent itself rules
    // the new child out without comparing prices.
    if (!h->parent || h->parent == p || h == p) return;
    int32_t cx, cy;
    region_centre(i, cx, cy);
    // Both are priced at the centre of their overlap, and that one point decides for the whole of
    // it.
    const double k = probe_cost_at(rec, cx, cy), kh = probe_cost_at(*h, cx, cy);
    // Prices built from multiples of root two seldom agree to the last digit, so diag4 compares
    // with a tolerance.
    const bool equal = modes.diag4 ? std::fabs(k - kh) < costTolerance : k == kh;
    // The newcomer loses if it is dearer, or equally dear without saving bends. At equal price, 2
    // bends against 3 wins and 3 against 3 loses.
    if ((equal && bends >= h->bends) || k > kh) return;
    // A beaten probe that was already expanded is only flagged: its children live on, and it stays
    // in the tile's list to be compared with later arrivals. One not yet expanded is taken out of
    // the list.
    if (h->expanded()) h->flags |= space_probe_flag::kTerminated;
    else terminate_probe(h);
    h = next;
  }
  // Unless the via type completes directly, the claim that it completes must be backed by an
  // actual site inside c. If none is found the child is still added, as an ordinary via step.
  if (viaCheck && viaType != 0 && !(viaTypes[static_cast<size_t>(viaType)].flags & space_via_flag::kDirectCompletion)) {
    octagon_bounds_ext site;
    viaCheck = via_site_search(viaType, c, rec.baseX, rec.baseY, site);
  }
  add_probe(p, t, d2, rec, c, 0, rec.baseX, rec.baseY, fromSide, viaType, bends, offGrid, viaCheck);
}

// -- the cheapest point of a region -------------------------------------------------------------------

double cheapestPoint(const SpaceCostRecord& rec, const octagon_bounds_ext& region, int32_t& outX, int32_t& outY) {
  // The price is piecewise linear around the base point, so its minimum lies where a face meets
  // one of the lines through the base, or at a corner. For each face the base lies beyond, those
  // three crossings are tried; a crossing that misses the face marks the corner at that end
  // instead.
  const octagon_bounds o = region.extended();
  const int64_t XL = o.xlo, XH = o.xhi, YL = o.ylo, YH = o.yhi;
  const int64_t alo = o.alo, ahi = o.ahi, blo = o.blo, bhi = o.bhi;
  const int64_t X0 = rec.baseX, Y0 = rec.baseY;
  const int64_t D = Y0 - X0, S = X0 + Y0;
  // Halves of y - x and x + y, in the same units as the a and b bounds. They are doubles because
  // an odd sum gives a half.
  const double a0 = D / 2.0, b0 = S / 2.0;
  double best = kSpaceNoCost;
  int64_t bestX = X0, bestY = Y0;
  // The comparison is strict, so among equal prices the first point tried is kept.
  auto consider = [&](int64_t x, int64_t y) {
    const double c = SpaceRouter::probe_cost_at(rec, x, y);
    if (c < best) best = c, bestX = x, bestY = y;
  };
  // Corners in clockwise order from N/NE.
  enum { NNE, ENE, ESE, SSE, SSW, WSW, WNW, NNW };
  // Marks avoid pricing a corner repeatedly when several crossings fall off the same end.
  bool marked[8] = {};
  // v is the crossing's position along the face, measured in whichever coordinate suits it, and lo
  // and hi are the face's ends in that coordinate. below and above name the corners at those ends.
  auto candidate = [&](int64_t x, int64_t y, double v, double lo, double hi, int below, int above) {
    if (v < lo) marked[below] = true;
    else if (v > hi) marked[above] = true;
    else consider(x, y);
  };
  // Cut toward zero to give whole coordinates for the crossings on the diagonal faces: a base of
  // (0, 3) has a0 = 1.5 and ta = 1.
  const int64_t ta = static_cast<int64_t>(a0), tb = static_cast<int64_t>(b0);
  // x faces.
  if (X0 < XL) {
    // The three crossings keep the base's y, its y - x and its x + y in turn. For a base of (0, 4)
    // and XL = 10 they are (10, 4), (10, 14) and (10, -6).
    candidate(XL, Y0, static_cast<double>(Y0), 2.0 * blo - XL, XL + 2.0 * ahi, WSW, WNW);
    candidate(XL, XL + D, a0, static_cast<double>(blo - XL), static_cast<double>(ahi), WSW, WNW);
    candidate(XL, S - XL, b0, static_cast<double>(blo), static_cast<double>(ahi + XL), WSW, WNW);
  } else if (XH < X0) {
    candidate(XH, Y0, static_cast<double>(Y0), XH + 2.0 * alo, 2.0 * bhi - XH, ESE, ENE);
    candidate(XH, XH + D, a0, static_cast<double>(alo), static_cast<double>(bhi - XH), ESE, ENE);
    candidate(XH, S - XH, b0, static_cast<double>(alo + XH), static_cast<double>(bhi), ESE, ENE);
  }
  // y faces.
  if (Y0 < YL) {
    candidate(X0, YL, static_cast<double>(X0), 2.0 * blo - YL, YL - 2.0 * alo, SSW, SSE);
    // Along a horizontal face a falls as x grows, so the low end of a is the eastern corner and
    // the two corner arguments swap places.
    candidate(YL - D, YL, a0, static_cast<double>(alo), static_cast<double>(YL - blo), SSE, SSW);
    candidate(S - YL, YL, b0, static_cast<double>(blo), static_cast<double>(YL - alo), SSW, SSE);
  } else if (YH < Y0) {
    candidate(X0, YH, static_cast<double>(X0), YH - 2.0 * ahi, 2.0 * bhi - YH, NNW, NNE);
    candidate(YH - D, YH, a0, static_cast<double>(YH - bhi), static_cast<double>(ahi), NNE, NNW);
    candidate(S - YH, YH, b0, static_cast<double>(YH - ahi), static_cast<double>(bhi), NNW, NNE);
  }
  // a faces.
  if (a0 < alo) {
    candidate(X0, X0 + 2 * alo, static_cast<double>(X0), static_cast<double>(YL - 2 * alo), static_cast<double>(XH),
              SSE, ESE);
    candidate(Y0 - 2 * alo, Y0, static_cast<double>(Y0), static_cast<double>(YL), static_cast<double>(XH + 2 * alo),
              SSE, ESE);
    candidate(tb - alo, tb + alo, b0, static_cast<double>(YL - alo), static_cast<double>(XH + alo), SSE, ESE);
  } else if (ahi < a0) {
    candidate(X0, X0 + 2 * ahi, static_cast<double>(X0), static_cast<double>(XL), static_cast<double>(YH - 2 * ahi),
              WNW, NNW);
    candidate(Y0 - 2 * ahi, Y0, static_cast<double>(Y0), static_cast<double>(XL + 2 * ahi), static_cast<double>(YH),
              WNW, NNW);
    candidate(tb - ahi, tb + ahi, b0, static_cast<double>(XL + ahi), static_cast<double>(YH - ahi), WNW, NNW);
  }
  // b faces.
  if (b0 < blo) {
    candidate(X0, 2 * blo - X0, static_cast<double>(X0), static_cast<double>(XL), static_cast<double>(2 * blo - YL),
              WSW, SSW);
    // Along a b face y falls as x grows, so the corners are swapped compared with the crossing
    // above that is measured in x.
    candidate(2 * blo - Y0, Y0, static_cast<double>(Y0), static_cast<double>(YL), static_cast<double>(2 * blo - XL),
              SSW, WSW);
    candidate(blo - ta, blo + ta, a0, static_cast<double>(YL - blo), static_cast<double>(blo - XL), SSW, WSW);
  } else if (bhi < b0) {
    candidate(X0, 2 * bhi - X0, static_cast<double>(X0), static_cast<double>(2 * bhi - YH), static_cast<double>(XH),
              NNE, ENE);
    candidate(2 * bhi - Y0, Y0, static_cast<double>(Y0), static_cast<double>(2 * bhi - XH), static_cast<double>(YH),
              ENE, NNE);
    candidate(bhi - ta, bhi + ta, a0, static_cast<double>(bhi - XH), static_cast<double>(YH - bhi), ENE, NNE);
  }
  // The rows must stay in the order of the corner enum, because the marks index them.
  const int64_t corners[8][2] = {{2 * bhi - YH, YH}, {XH, 2 * bhi - XH}, {XH, XH + 2 * alo}, {YL - 2 * alo, YL},
                                 {2 * blo - YL, YL}, {XL, 2 * blo - XL}, {XL, XL + 2 * ahi}, {YH - 2 * ahi, YH}};
  for (int i = 0; i < 8; ++i)
    if (marked[i]) consider(corners[i][0], corners[i][1]);
  // No face lay between the base and the region, so the base itself is the cheapest point and its
  // cost stands unchanged.
  if (best >= kSpaceNoCost) {
    outX = rec.baseX, outY = rec.baseY;
    return rec.cost;
  }
  outX = static_cast<int32_t>(bestX), outY = static_cast<int32_t>(bestY);
  return best;
}
