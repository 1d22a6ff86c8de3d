/*
 * Turns and mirrors offsets around a base point and derives extents, direction classes and layer
 * ranges from shape lists. The placing functions share one unrounded turn and differ in how they
 * bring it to whole units: one truncates or rounds by a global switch, one rounds to nearest with
 * a carried remainder, and another computes that remainder. Two global switches, for the order of
 * mirroring and for rounding, affect the callers at once, so points to be compared must be
 * computed under the same settings.
 */
#include "database/rotate.h"

#include <algorithm>
#include <cmath>

#include "database/design.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/placement/angles.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "runtime/output.h"

bool rotate_first_switch = false;
bool rotate_rounding = false;

namespace {

// Sine and cosine of 45 degrees.
constexpr double kC = 0.7071067811865476;

// Truncation goes toward zero: 2.7 gives 2 and -2.7 gives -2. The limits are checked before the
// cast, because casting a double outside the target's range is undefined.
int64_t convert(double v) {
  if (rotate_rounding) {
    int out = 0;
    round_to_int(v, &out);
    return out;
  }
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return static_cast<int64_t>(v);
}

int32_t clamp32(int64_t v) {
  // The lower limit is -2147483647, one above the smallest int32_t, so a result can be negated
  // without overflow.
  return static_cast<int32_t>(std::clamp<int64_t>(v, -2147483647LL, 2147483647LL));
}

}  // namespace

// The order of the steps matters. Offset (10, 0) with mirror 1 and 90 degrees becomes (-10, 0) and
// then (0, -10) when mirrored first, but (0, 10) when rotated first.
void turned_offset(double dx, double dy, double* out_x, double* out_y, double angle, int mirror) {
  if (!rotate_first_switch) {
    if (mirror & 1) dx = -dx;
    if (mirror & 2) dy = -dy;
  }
  const double a = normalize_angle(angle, 360.0);
  const double whole = std::floor(a);
  const int n = static_cast<int>(whole);
  double xr, yr;
  // Multiples of 45 degrees avoid the library sine and cosine, whose small errors would show after
  // truncation: a 10 that comes out as 9.999999 would become 9.
  if (a - whole < 1e-6 && n % 45 == 0) {
    switch (n) {
      case 0: xr = dx, yr = dy; break;
      case 45: xr = (dx - dy) * kC, yr = (dx + dy) * kC; break;
      case 90: xr = -dy, yr = dx; break;
      case 135: xr = -(dx + dy) * kC, yr = (dx - dy) * kC; break;
      case 180: xr = -dx, yr = -dy; break;
      case 225: xr = (dy - dx) * kC, yr = -(dx + dy) * kC; break;
      case 270: xr = dy, yr = -dx; break;
      default: xr = (dx + dy) * kC, yr = (dy - dx) * kC; break;  // 315
    }
  } else {
    const double t = a * 0.017453292519943295;
    xr = dx * std::cos(t) - dy * std::sin(t);
    yr = dx * std::sin(t) + dy * std::cos(t);
  }
  if (rotate_first_switch) {
    if (mirror & 1) xr = -xr;
    if (mirror & 2) yr = -yr;
  }
  *out_x = xr;
  *out_y = yr;
}

void rotate_offset(int32_t base_x, int32_t base_y, int32_t dx0, int32_t dy0, int32_t* out_x, int32_t* out_y,
                   double angle, int mirror) {
  double xr, yr;
  turned_offset(dx0, dy0, &xr, &yr, angle, mirror);
  *out_x = clamp32(base_x + convert(xr));
  *out_y = clamp32(base_y + convert(yr));
}

void rotate_offset_nearest(int32_t base_x, int32_t base_y, int32_t dx, int32_t dy, int32_t* out_x, int32_t* out_y,
                           double angle, int mirror, double rest_x, double rest_y) {
  double xr, yr;
  turned_offset(dx, dy, &xr, &yr, angle, mirror);
  int wx = 0, wy = 0;
  // The remainder is added before the only rounding. Offset (10, 0) at 45 degrees gives 7.07; from
  // base 100 with a remainder of 0.6 that is 7.67, rounded to 8, so x is 108.
  round_to_int(rest_x + xr, &wx);
  round_to_int(rest_y + yr, &wy);
  *out_x = clamp32(int64_t{base_x} + wx);
  *out_y = clamp32(int64_t{base_y} + wy);
}

void turned_offset_rest(int32_t base_x, int32_t base_y, int32_t dx, int32_t dy, double angle, int mirror,
                        int32_t at_x, int32_t at_y, double* rest_x, double* rest_y) {
  double tx, ty;
  turned_offset(dx, dy, &tx, &ty, angle, mirror);
  const double rx = base_x + tx - at_x, ry = base_y + ty - at_y;
  // Both axes must be within a unit, or both remainders are dropped. With base 100, a turn of 7.07
  // and the point at 107, the x remainder is 0.07.
  const bool whole = std::fabs(rx) < 1.0 && std::fabs(ry) < 1.0;
  *rest_x = whole ? rx : 0.0;
  *rest_y = whole ? ry : 0.0;
}

double placed_pin_rotation(double pin_degrees, double component_degrees, int mirror) {
  // A pad's own turn happens inside the image, before the part is mirrored:
  // one reflection after it reverses its sense, so on a mirrored part the
  // two turns no longer add up.  Turning before mirroring keeps the sense,
  // and mirroring in both axes is itself a half turn.
  const bool reversed = !rotate_first_switch && ((mirror & 3) == 1 || (mirror & 3) == 2);
  double r = std::fmod(reversed ? component_degrees - pin_degrees : component_degrees + pin_degrees, 360.0);
  // fmod keeps the sign of its first operand: a pad at 90 on an unturned part mirrored in x gives
  // -90, which becomes 270.
  if (r < 0) r += 360.0;
  return r;
}

rotate_point rotate_offset_args(rotate_args& a) {
  rotate_offset(a.base.x, a.base.y, a.offset.x, a.offset.y, &a.result.x, &a.result.y, a.angle, a.flags);
  return a.result;
}

void rect_list_bbox(const shape_typ* first, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  *xlo = *ylo = 2147483647;
  *xhi = *yhi = -2147483647;
  for (const shape_typ* s = first; s; s = s->next) {
    *xlo = std::min(*xlo, s->xlo);
    *ylo = std::min(*ylo, s->ylo);
    *xhi = std::max(*xhi, s->xhi);
    *yhi = std::max(*yhi, s->yhi);
  }
}

// The terminal's own point is always included, so a terminal without shapes gives a box of just
// that point instead of the inverted empty one.
void term_typ::bbox(int32_t* bxlo, int32_t* bylo, int32_t* bxhi, int32_t* byhi) const {
  rect_list_bbox(shape, bxlo, bylo, bxhi, byhi);
  *bxlo = std::min(*bxlo, x);
  *bylo = std::min(*bylo, y);
  *bxhi = std::max(*bxhi, x);
  *byhi = std::max(*byhi, y);
}

void term_layer_bbox(const term_typ* t, int low, int high, box_typ* out) {
  // Starts inverted and stays so if no shape meets the layer range; callers have to expect that.
  out->set(2147483647, 2147483647, -2147483647, -2147483647);
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= high && low <= s->zhi) out->unite(*s);
}

int merged_pad_direction(const term_typ* t, const shape_typ* s, int layer) {
  if (pad_direction_mode_word || !s || s->shapeKind() == CIRCLE) return 0;
  box_typ box = *s;
  for (const shape_typ* o = t ? t->shape : nullptr; o; o = o->next) {
    if (o == s || layer < o->zlo || layer > o->zhi) continue;
    // The box grows during the walk, so a pad can join through one merged before it without
    // touching s itself.
    if (box.meets(*o)) box.unite(*o);
  }
  const double w = static_cast<double>(box.xhi) - box.xlo, h = static_cast<double>(box.yhi) - box.ylo;
  if (w == h) return 0;
  // The longer side must exceed 1.732 times the shorter: 20 by 10 gives 2, as 20 > 17.32, while 15
  // by 10 gives 0.
  if (w > 1.732 * h) return 2;
  if (h > 1.732 * w) return 1;
  return 0;
}

int shape_direction_class(const term_typ* t, const shape_typ* s, int32_t wire_width) {
  if (pad_direction_mode_word || !s || s->shapeKind() == CIRCLE) return 0;
  const int64_t w = int64_t{s->xhi} - s->xlo, h = int64_t{s->yhi} - s->ylo;
  const int64_t q = wire_width >> 2;
  if (w == h) return 0;
  if (w < q) return h < q ? 0 : 2;
  if (h < q) return 1;
  // A long shape also has to be narrow against the wire. For wire width 100 the limit is 173.2:
  // 400 by 150 gives 2, but 400 by 200 gives 0 in spite of its proportions.
  const double limit = 1.732 * wire_width;
  if (w > 1.732 * static_cast<double>(h)) return static_cast<double>(h) <= limit ? 2 : 0;
  if (h > 1.732 * static_cast<double>(w)) return static_cast<double>(w) <= limit ? 1 : 0;
  return 0;
}

void term_layer_range(term_typ* t) {
  int lo = 256, hi = 0;
  for (shape_typ* s = t->shape; s; s = s->next) resolve_shape_layers(s, &lo, &hi, false);
  // hi still at 0 means that no shape yielded a layer; the starting value 256 in lo would not fit
  // the 8-bit field.
  if (!t->shape || hi == 0) {
    t->zlo = t->zhi = 0;
    return;
  }
  t->zlo = static_cast<uint8_t>(lo);
  t->zhi = static_cast<uint8_t>(hi);
}

void update_image_pin_layers() {
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    // A pin made before its padstack was defined takes the padstack's
    // layers now, and with them its kind: a pad on one layer is an SMD.
    for (term_typ* t = i->pins; t; t = t->next_in_list) {
      const padstack_typ* p = t->p_pads;
      int lo = 256, hi = 0;
      for (shape_typ* s = p ? p->shapes : nullptr; s; s = s->next)
        if (s->zlo > 0) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
      // A pin without a padstack, or whose shapes all have zlo 0, keeps its present layers and
      // kind. This also guards the use of p below, which may be null up to here.
      if (hi == 0) continue;
      t->zlo = static_cast<uint8_t>(lo);
      t->zhi = static_cast<uint8_t>(hi);
      // A padstack on layers 1 to 4 makes a PIN, one on layer 1 alone an SMD; in IC mode the kind
      // stays as it was.
      if (!is_ic_mode() && t->isPinOrSmd()) t->setNode(lo == hi ? SMD : PIN);
      // Set or cleared on each run, so a changed padstack leaves no stale flag. IC mode sets it
      // for any layer range unless the padstack forbids it.
      if ((lo == hi || is_ic_mode()) && !(p->flags & padstack_flags::kNoSingleLayerMark))
        t->flag_byte |= term_flag_byte::kSingleLayer;
      else
        t->flag_byte &= ~term_flag_byte::kSingleLayer;
    }
    for (term_typ* t = i->keepouts; t; t = t->next_in_list) term_layer_range(t);
    for (term_typ* t = i->conductors; t; t = t->next_in_list) term_layer_range(t);
  }
}
