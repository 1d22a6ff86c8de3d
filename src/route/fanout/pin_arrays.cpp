#include "route/fanout/pin_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/properties.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/controls.h"
#include "runtime/units.h"

namespace {

// At most this many columns and rows are kept; a component with more is
// no pad grid worth analysing.
constexpr size_t kGridLimit = 500;

void add_value(std::vector<int32_t>& values, std::vector<int>& counts, int32_t v) {
  auto it = std::lower_bound(values.begin(), values.end(), v);
  const size_t i = static_cast<size_t>(it - values.begin());
  if (it != values.end() && *it == v) {
    ++counts[i];
    return;
  }
  if (values.size() >= kGridLimit) {
    if (i >= values.size()) return;
    values.pop_back();
    counts.pop_back();
  }
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(i), v);
  counts.insert(counts.begin() + static_cast<std::ptrdiff_t>(i), 1);
}

int index_of(const std::vector<int32_t>& values, int32_t v) {
  auto it = std::lower_bound(values.begin(), values.end(), v);
  return it != values.end() && *it == v ? static_cast<int>(it - values.begin()) : -1;
}

// A grid whose sequence of counts hides a stagger or a missing ball.
bool irregular(const std::vector<int>& counts) {
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 2 || counts[i] == 3) return true;
    if (i > 0 && counts[i] == 1 && counts[i - 1] == 1) return true;
  }
  return false;
}

}  // namespace

int side_of_direction(int dir) {
  switch (dir) {
    case DIR_N: return side_exit::kTop;
    case DIR_S: return side_exit::kBottom;
    case DIR_E: return side_exit::kRight;
    case DIR_W: return side_exit::kLeft;
    default: return 0;
  }
}

int pad_grid::column_of(int32_t x) const { return index_of(columns, x); }
int pad_grid::row_of(int32_t y) const { return index_of(rows, y); }

bool is_simple_pad(const term_typ* pin) {
  if (!pin || !pin->shape || pin->zlo != pin->zhi) return false;
  if (pin->zlo != 1 && pin->zlo != design_layer_count) return false;
  for (const shape_typ* s = pin->shape; s; s = s->next) {
    if (s->shapeKind() == CIRCLE) continue;
    if (s->shapeKind() == RECTANGLE && s->xhi - s->xlo == s->yhi - s->ylo) continue;
    return false;
  }
  return true;
}

pad_grid build_pad_grid(const place_typ* component, bool simple_only) {
  pad_grid g;
  if (!component) return g;
  for (const term_typ* p = component->pins; p; p = p->next_in_list) {
    if (simple_only && !is_simple_pad(p)) continue;
    add_value(g.columns, g.column_count, p->x);
    add_value(g.rows, g.row_count, p->y);
  }
  return g;
}

int discrete_side_exits(int columns, int rows, int ix, int iy, bool two_pad_rule) {
  using namespace side_exit;
  const int x = columns, y = rows;
  if (x == 1 && y == 2) return two_pad_rule ? kVertical : kAll;
  if (x == 2 && y == 1) return two_pad_rule ? kHorizontal : kAll;
  if (x == 1 && y >= 3) return kHorizontal;
  if (y == 1 && x >= 3) return kVertical;
  if (x == 2 && y >= 3) return kHorizontal;
  if (x >= 3 && y == 2) return kVertical;
  if (x >= 3 && y >= 3) {
    if (ix == 0 || ix == x - 1) return kHorizontal;
    if (iy == 0 || iy == y - 1) return kVertical;
  }
  return kAll;
}

bool detect_pin_array(const place_typ* component, pin_array* out) {
  pad_grid g = build_pad_grid(component, true);
  if (g.columns.size() < 4 || g.rows.size() < 4) return false;
  if (irregular(g.column_count) || irregular(g.row_count)) return false;
  // Staggered balls: the lowest ball of the first full column has no ball
  // of the next column beside it.
  const term_typ* first = nullptr;
  for (const term_typ* p = component->pins; p && !first; p = p->next_in_list)
    if (is_simple_pad(p)) first = p;
  int32_t tenth = 1;
  if (first) {
    // The whole pad of the ball, not the first of its shapes.
    int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
    first->bbox(&pxlo, &pylo, &pxhi, &pyhi);
    tenth = std::max<int32_t>(1, static_cast<int32_t>((static_cast<int64_t>(pxhi) - pxlo) / 10));
  }
  size_t full = 0;
  while (full < g.columns.size() && g.column_count[full] <= 3) ++full;
  if (full + 1 < g.columns.size()) {
    int32_t lowest = INT32_MAX;
    for (const term_typ* p = component->pins; p; p = p->next_in_list)
      if (is_simple_pad(p) && p->x == g.columns[full]) lowest = std::min(lowest, p->y);
    size_t next = full + 1;
    while (next < g.columns.size() && g.columns[next] - g.columns[full] < tenth) ++next;
    bool beside = false;
    for (const term_typ* p = component->pins; next < g.columns.size() && p; p = p->next_in_list)
      if (is_simple_pad(p) && p->x == g.columns[next] && std::abs(p->y - lowest) < tenth) beside = true;
    if (next < g.columns.size() && !beside) return false;
  }
  if (out) {
    out->grid = g;
    out->centre_x = static_cast<int32_t>((static_cast<int64_t>(g.columns.front()) + g.columns.back()) / 2);
    out->centre_y = static_cast<int32_t>((static_cast<int64_t>(g.rows.front()) + g.rows.back()) / 2);
  }
  return true;
}

int array_ring(const pin_array& a, const term_typ* pin) {
  const int ix = a.grid.column_of(pin->x), iy = a.grid.row_of(pin->y);
  if (ix < 0 || iy < 0) return 0;
  const int x = static_cast<int>(a.grid.columns.size()), y = static_cast<int>(a.grid.rows.size());
  return 1 + std::min({ix, x - 1 - ix, iy, y - 1 - iy});
}

bool array_spacing_ok(const pin_array& a, const term_typ* pin, array_half_distances* out) {
  array_half_distances d;
  const auto& c = a.grid.columns;
  const auto& r = a.grid.rows;
  const int ix = a.grid.column_of(pin->x), iy = a.grid.row_of(pin->y);
  if (ix < 0 || iy < 0 || !pin->shape || pin->zlo != pin->zhi) return false;
  const size_t i = static_cast<size_t>(ix), j = static_cast<size_t>(iy);
  // The pin's pitch: the widest gap between its column or row and the
  // neighbouring ones.
  int32_t pitch = 0;
  if (i > 0) pitch = std::max(pitch, c[i] - c[i - 1]);
  if (i + 1 < c.size()) pitch = std::max(pitch, c[i + 1] - c[i]);
  if (j > 0) pitch = std::max(pitch, r[j] - r[j - 1]);
  if (j + 1 < r.size()) pitch = std::max(pitch, r[j + 1] - r[j]);
  if (pitch <= 0) return false;
  const int64_t none = 2 * static_cast<int64_t>(pitch);
  int64_t up = none, down = none, right = none, left = none;
  for (const term_typ* q = pin->component() ? pin->component()->pins : nullptr; q; q = q->next_in_list) {
    if (q == pin || q->zlo != q->zhi || q->zlo != pin->zlo) continue;
    const int64_t dx = static_cast<int64_t>(q->x) - pin->x, dy = static_cast<int64_t>(q->y) - pin->y;
    if (dx == 0 && dy > 0 && dy <= pitch) up = std::min(up, dy);
    if (dx == 0 && dy < 0 && -dy <= pitch) down = std::min(down, -dy);
    if (dy == 0 && dx > 0 && dx <= pitch) right = std::min(right, dx);
    if (dy == 0 && dx < 0 && -dx <= pitch) left = std::min(left, -dx);
  }
  const int64_t smallest = std::min({up, down, right, left});
  auto half = [&](int64_t v) { return static_cast<int32_t>((v == none ? smallest : v) / 2); };
  d.up = half(up), d.down = half(down), d.right = half(right), d.left = half(left);
  if (out) *out = d;
  // The pad over all its shapes: a rounded pad's first rectangle is a sliver.
  int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
  pin->bbox(&pxlo, &pylo, &pxhi, &pyhi);
  const int32_t tenth = std::max<int32_t>(1, static_cast<int32_t>((static_cast<int64_t>(pxhi) - pxlo) / 10));
  for (int32_t v : {d.down, d.up})
    for (int32_t h : {d.left, d.right})
      if (std::abs(v - h) >= tenth) return false;
  return true;
}

namespace {

// The four sides in the order of a quarter turn anticlockwise.
constexpr int kTurnOrder[4] = {side_exit::kRight, side_exit::kTop, side_exit::kLeft, side_exit::kBottom};

int turn_sides(int mask, int quarters) {
  int out = mask & (side_exit::kUp | side_exit::kDown);
  for (int i = 0; i < 4; ++i)
    if (mask & kTurnOrder[i]) out |= kTurnOrder[(i + quarters) % 4];
  return out;
}

int mirror_sides(int mask, int mirror) {
  auto swap = [&](int a, int b) {
    const bool has_a = mask & a, has_b = mask & b;
    mask &= ~(a | b);
    if (has_a) mask |= b;
    if (has_b) mask |= a;
  };
  if (mirror & 1) swap(side_exit::kLeft, side_exit::kRight);
  if (mirror & 2) swap(side_exit::kTop, side_exit::kBottom);
  return mask;
}

// The image's sides as the placed part shows them: a part turned a quarter
// leaves an image pin's "top" by its left.
int placed_sides(int mask, const place_typ* component) {
  const int mirror = placed_mirror(component->mirror, component->side) & 3;
  const int degrees = (component->rotation / 100) % 360;
  const int quarters = degrees <= 45 || degrees > 315 ? 0 : degrees <= 135 ? 1 : degrees <= 225 ? 2 : 3;
  if (rotate_first_switch) return mirror_sides(turn_sides(mask, quarters), mirror);
  return turn_sides(mirror_sides(mask, mirror), quarters);
}

}  // namespace

namespace {

int exit_mask_of_words(const std::string& text);

}  // namespace

int exit_direction_mask(const term_typ* pin) {
  int kind = PROP_COMPONENT_PIN, value_kind = 0;
  property_value_text value;
  if (!pin || find_object_property(const_cast<term_typ*>(pin), &kind, "exit_direction", &value, &value_kind, false) != 0)
    return side_exit::kAll;
  const int mask = exit_mask_of_words(value.text);
  if (mask == side_exit::kAll) return mask;
  // A value on the placed pin names the board's sides already.
  const place_typ* component = pin->component();
  return kind == PROP_IMAGE_PIN && component ? placed_sides(mask, component) : mask;
}

int image_pin_exit_direction_mask(const term_typ* image_pin) {
  int kind = PROP_IMAGE_PIN, value_kind = 0;
  property_value_text value;
  if (!image_pin ||
      find_object_property(const_cast<term_typ*>(image_pin), &kind, "exit_direction", &value, &value_kind, true) != 0)
    return side_exit::kAll;
  return exit_mask_of_words(value.text);
}

namespace {

int exit_mask_of_words(const std::string& text) {
  static const struct {
    const char* word;
    int bit;
  } words[] = {{"top", side_exit::kTop},   {"bottom", side_exit::kBottom}, {"right", side_exit::kRight},
               {"left", side_exit::kLeft}, {"up", side_exit::kUp},         {"down", side_exit::kDown}};
  int mask = 0;
  std::istringstream in(text);
  std::string w;
  while (in >> w)
    for (const auto& d : words)
      if (strcasecmp(w.c_str(), d.word) == 0) mask |= d.bit;
  return mask ? mask : side_exit::kAll;
}

}  // namespace

bool pin_exit_blocked(const term_typ* pin, int side) {
  static const int bits[5] = {0, side_exit::kTop, side_exit::kBottom, side_exit::kRight, side_exit::kLeft};
  return side >= 1 && side <= 4 && !(exit_direction_mask(pin) & bits[side]);
}

namespace {

// The maze asks for a pad's exits at every seeding and every hit on it, and
// the pad grid costs a walk over the component's pins: the answers are kept
// while the pad stands where it stood, in the same component, under the
// same two-pad setting and turn, and no "exit_direction" value has changed since.
// The padstack and kind are held too: a pad of a design loaded later may
// take the freed record of an earlier one.
struct exit_mask_memo {
  const place_typ* component;
  const void* padstack;
  int node;
  int32_t x, y;
  bool two_pad_rule;
  uint16_t rotation;
  uint8_t mirror, side;
  unsigned generation;
  int property;  // the sides the property opens
  int mask;      // narrowed by the pad's place in the pad grid
};

const exit_mask_memo& exit_masks(const term_typ* pin) {
  static std::unordered_map<const term_typ*, exit_mask_memo> memo;
  const place_typ* component = pin->component();
  const bool two_pad_rule = get_ctrl_value("discrete_side_exit_cost") != 0;
  const unsigned generation = exit_direction_generation();
  auto it = memo.find(pin);
  if (it != memo.end()) {
    const exit_mask_memo& m = it->second;
    if (m.component == component && m.padstack == pin->p_pads && m.node == pin->node() && m.x == pin->x &&
        m.y == pin->y && m.two_pad_rule == two_pad_rule && m.generation == generation &&
        (!component || (m.rotation == component->rotation && m.mirror == component->mirror && m.side == component->side)))
      return m;
  }
  if (memo.size() > 200000) memo.clear();
  const int property = exit_direction_mask(pin);
  int mask = property;
  if (component && pin->node() == SMD && property == side_exit::kAll) {
    const pad_grid g = build_pad_grid(component, false);
    // A grid this large is no part whose rows tell how its pads leave.
    if (g.columns.size() < kGridLimit && g.rows.size() < kGridLimit)
      mask &= discrete_side_exits(static_cast<int>(g.columns.size()), static_cast<int>(g.rows.size()),
                                  g.column_of(pin->x), g.row_of(pin->y), two_pad_rule);
  }
  return memo[pin] =
             exit_mask_memo{component, pin->p_pads, pin->node(), pin->x, pin->y, two_pad_rule,
                            component ? component->rotation : uint16_t{0}, component ? component->mirror : uint8_t{0},
                            component ? component->side : uint8_t{0}, generation, property, mask};
}

}  // namespace

int pad_exit_mask(const term_typ* pin) { return pin ? exit_masks(pin).mask : side_exit::kAll; }

int designer_exit_mask(const term_typ* pin) { return pin ? exit_masks(pin).property : side_exit::kAll; }

int exits_towards_partner(int mask, int64_t dx, int64_t dy) {
  using namespace side_exit;
  if (dx < 0) mask &= ~kRight;
  if (dx > 0) mask &= ~kLeft;
  if (dy < 0) mask &= ~kTop;
  if (dy > 0) mask &= ~kBottom;
  return mask;
}

int exits_towards_neighbour(int mask, int64_t dx, int64_t dy) {
  using namespace side_exit;
  constexpr int kSides = kTop | kBottom | kRight | kLeft;
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  int narrowed = mask;
  auto keep_axis = [&](int axis, int towards) {
    narrowed &= axis;
    if (narrowed & towards) narrowed = towards | (narrowed & (kUp | kDown));
  };
  if (ay * 2 < ax) keep_axis(kHorizontal, dx > 0 ? kRight : kLeft);
  else if (ax * 2 < ay) keep_axis(kVertical, dy > 0 ? kTop : kBottom);
  // The neighbour only steers the escape: a narrowing that leaves the pad
  // no side at all (a row pad whose place lets it leave only across the
  // row) would leave it without an escape, so the pad keeps its own sides.
  narrowed = exits_towards_partner(narrowed, dx, dy);
  if (narrowed & kSides) return narrowed;
  const int away_only = exits_towards_partner(mask, dx, dy);
  return away_only & kSides ? away_only : mask;
}

bool turned_off_axis(const place_typ* component) { return component && component->rotation % 9000 != 0; }

namespace {

constexpr double kDegree = 0.017453292519943295;

// The board direction, in degrees, of the part's own x axis as it is
// placed: its turn, or under the rotate-first order the turn taken the
// other way for a mirrored part.  Which end of the axis that is does not
// matter: the rows lie along it or across it either way.
double frame_degrees(const place_typ* c) {
  double x = 0, y = 0;
  turned_offset(1, 0, &x, &y, c->rotation / 100.0, placed_mirror(c->mirror, c->side) & 3);
  return std::atan2(y, x) / kDegree;
}

// The place of a point in the part's own frame: its offset from the part's
// origin with the frame's turn taken back.
void part_frame_point(const place_typ* c, double frame, int32_t x, int32_t y, double* fx, double* fy) {
  const double a = -frame * kDegree;
  const double dx = static_cast<double>(x) - c->x, dy = static_cast<double>(y) - c->y;
  *fx = dx * std::cos(a) - dy * std::sin(a);
  *fy = dx * std::sin(a) + dy * std::cos(a);
}

// The index of v among the distinct values, those nearer than the
// tolerance counting as one (turning back rounds a row's pads apart).
struct frame_axis {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  int settle(double tolerance) {
    std::sort(values.begin(), values.end());
    std::vector<double> distinct;
    for (double v : values)
      if (distinct.empty() || v - distinct.back() > tolerance) distinct.push_back(v);
    values = distinct;
    return static_cast<int>(values.size());
  }
  int index_of(double v, double tolerance) const {
    for (size_t i = 0; i < values.size(); ++i)
      if (std::fabs(values[i] - v) <= tolerance) return static_cast<int>(i);
    return -1;
  }
};

// How far the pad reaches from its centre in the board direction of the
// angle: the corners of its drawn pad placed as the part places the pad,
// turned within the image and then with the part.
int32_t pad_reach(const term_typ* pin, const place_typ* c, double degrees) {
  const padstack_typ* p = pin->p_pads;
  const double ux = std::cos(degrees * kDegree), uy = std::sin(degrees * kDegree);
  if (!(p && p->shapes)) {
    // Without its drawn pad only the placed one's box is left.
    const shape_typ* s = pin->shape;
    if (!s) return 0;
    return static_cast<int32_t>(
        std::lround((std::fabs(ux) * (s->xhi - s->xlo) + std::fabs(uy) * (s->yhi - s->ylo)) / 2));
  }
  const int mirror = placed_mirror(c->mirror, c->side) & 3;
  const double part = c->rotation / 100.0;
  // The pad's own turn in the image, taken back out of its placed turn.
  const bool reversed = !rotate_first_switch && (mirror == 1 || mirror == 2);
  const double own = (reversed ? part - pin->rotation() : pin->rotation() - part) * kDegree;
  // A pad of slanted or rounded edges is drawn as a stack of rectangles:
  // the box of them all is the pad.
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  rect_list_bbox(p->shapes, &xlo, &ylo, &xhi, &yhi);
  double reach = 0;
  for (const double x : {static_cast<double>(xlo), static_cast<double>(xhi)})
    for (const double y : {static_cast<double>(ylo), static_cast<double>(yhi)}) {
      double bx = 0, by = 0;
      turned_offset(x * std::cos(own) - y * std::sin(own), x * std::sin(own) + y * std::cos(own), &bx, &by, part,
                    mirror);
      reach = std::max(reach, bx * ux + by * uy);
    }
  return static_cast<int32_t>(std::lround(reach));
}

}  // namespace

std::vector<turned_exit> turned_pad_exits(const term_typ* pin) {
  std::vector<turned_exit> out;
  const place_typ* c = pin ? pin->component() : nullptr;
  // The sides an "exit_direction" value names are the board's.
  if (!turned_off_axis(c) || exit_direction_mask(pin) != side_exit::kAll) return out;
  // Without plane layers the supplies share the signal layers with every
  // other net, and a ring of escape vias round the turned part takes the
  // room their wiring past it needs: on the boards measured such a board
  // lost connections and gained crossings, while a board with planes gained.
  if (plane_layer_count == 0) return out;
  const double frame = frame_degrees(c);
  // A micrometre, and no less than the few units that rounding the turned
  // pads moved them by, keeps a row's pads in one row after the turn is
  // taken back, and no two rows of a fine pitch in one.
  const double tolerance = std::max(3.0, pseudo_inch / 25400.0);
  frame_axis columns, rows;
  double cxlo = 0, cxhi = 0, cylo = 0, cyhi = 0;
  bool first = true;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    double fx = 0, fy = 0;
    part_frame_point(c, frame, p->x, p->y, &fx, &fy);
    columns.add(fx), rows.add(fy);
    cxlo = first ? fx : std::min(cxlo, fx), cxhi = first ? fx : std::max(cxhi, fx);
    cylo = first ? fy : std::min(cylo, fy), cyhi = first ? fy : std::max(cyhi, fy);
    first = false;
  }
  const int x = columns.settle(tolerance), y = rows.settle(tolerance);
  if (static_cast<size_t>(x) >= kGridLimit || static_cast<size_t>(y) >= kGridLimit) return out;
  // A part of fewer than three rows each way (two pads, a crystal) leaves
  // its pads by the board's sides: escapes along such a part's turned axis
  // crowd the small parts round it on the boards measured.
  if (x < 3 || y < 3) return out;
  double fx = 0, fy = 0;
  part_frame_point(c, frame, pin->x, pin->y, &fx, &fy);
  const int mask = discrete_side_exits(x, y, columns.index_of(fx, tolerance), rows.index_of(fy, tolerance),
                                       get_ctrl_value("discrete_side_exit_cost") != 0);
  const double cx = (cxlo + cxhi) / 2, cy = (cylo + cyhi) / 2;
  static const struct {
    int bit;
    double degrees;
  } sides[] = {{side_exit::kTop, 90}, {side_exit::kBottom, 270}, {side_exit::kRight, 0}, {side_exit::kLeft, 180}};
  for (const auto& s : sides) {
    if (!(mask & s.bit)) continue;
    const double degrees = frame + s.degrees;
    const double ux = std::cos(degrees * kDegree), uy = std::sin(degrees * kDegree);
    const bool outward = s.bit == side_exit::kTop ? fy >= cy : s.bit == side_exit::kBottom ? fy <= cy
                         : s.bit == side_exit::kRight ? fx >= cx : fx <= cx;
    out.push_back({s.bit, ux, uy, pad_reach(pin, c, degrees), outward});
  }
  return out;
}

namespace {

// The board sides a way of the board direction (ux, uy) leans to.
int leaning_sides(double ux, double uy) {
  constexpr double kLean = 1e-6;
  return (ux > kLean ? side_exit::kRight : 0) | (ux < -kLean ? side_exit::kLeft : 0) |
         (uy > kLean ? side_exit::kTop : 0) | (uy < -kLean ? side_exit::kBottom : 0);
}

}  // namespace

std::vector<turned_exit> turned_exits_within(const term_typ* pin, int mask) {
  std::vector<turned_exit> out;
  const std::vector<turned_exit> turned = turned_pad_exits(pin);
  if (turned.empty()) return out;
  for (const turned_exit& e : turned) {
    const int leans = leaning_sides(e.ux, e.uy);
    if ((mask & leans) == leans) out.push_back(e);
  }
  const int grid = pad_exit_mask(pin);
  if (!out.empty() || std::any_of(turned.begin(), turned.end(), [&](const turned_exit& e) {
        const int leans = leaning_sides(e.ux, e.uy);
        return (grid & leans) == leans;
      }))
    return out;
  // Every turned way half leaves the line of the board grid the pad ends:
  // only the straight way out along that line is left, and only the one
  // away from the part, since inwards it runs along the part's own pads.
  constexpr int kAcross = side_exit::kRight | side_exit::kLeft, kAlong = side_exit::kTop | side_exit::kBottom;
  const bool along_row = (grid & kAcross) && !(grid & kAlong);
  const bool along_column = (grid & kAlong) && !(grid & kAcross);
  if (!along_row && !along_column) return out;
  const place_typ* c = pin->component();
  int64_t xlo = pin->x, xhi = pin->x, ylo = pin->y, yhi = pin->y;
  for (const term_typ* p = c->pins; p; p = p->next_in_list)
    xlo = std::min<int64_t>(xlo, p->x), xhi = std::max<int64_t>(xhi, p->x), ylo = std::min<int64_t>(ylo, p->y),
    yhi = std::max<int64_t>(yhi, p->y);
  turned_exit e{};
  if (along_row)
    e = 2 * static_cast<int64_t>(pin->x) < xlo + xhi
            ? turned_exit{side_exit::kLeft, -1, 0, pad_reach(pin, c, 180), true}
            : turned_exit{side_exit::kRight, 1, 0, pad_reach(pin, c, 0), true};
  else
    e = 2 * static_cast<int64_t>(pin->y) < ylo + yhi
            ? turned_exit{side_exit::kBottom, 0, -1, pad_reach(pin, c, 270), true}
            : turned_exit{side_exit::kTop, 0, 1, pad_reach(pin, c, 90), true};
  if (mask & e.bit) out.push_back(e);
  return out;
}
