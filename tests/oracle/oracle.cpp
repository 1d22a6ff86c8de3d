#include "oracle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace kv_oracle {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using point = bg::model::d2::point_xy<double>;
using segment = bg::model::segment<point>;
using polygon = bg::model::polygon<point>;
using multi_polygon = bg::model::multi_polygon<polygon>;
using box = bg::model::box<point>;

// ---------------------------------------------------------------------------
// The parenthesised text.

struct node {
  bool list = false;
  std::string text;  // an atom's text, quote characters removed
  std::vector<node> items;
  int line = 0;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_word(const node& n, const char* word) { return !n.list && lower(n.text) == word; }

// The keyword of a list: its first atom, in lower case.
std::string key(const node& n) {
  if (!n.list || n.items.empty() || n.items[0].list) return {};
  return lower(n.items[0].text);
}

class parser {
 public:
  explicit parser(const std::string& text) : s_(text) {}

  bool parse(node& root, std::string& error) {
    std::vector<node> stack;
    std::string tok;
    bool seen_open = false;
    while (next(tok)) {
      if (tok == "(") {
        node n;
        n.list = true;
        n.line = line_;
        stack.push_back(std::move(n));
        seen_open = true;
      } else if (tok == ")") {
        if (stack.empty()) {
          error = "unbalanced ')' at line " + std::to_string(line_);
          return false;
        }
        node done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) {
          root = std::move(done);
          return true;
        }
        stack.back().items.push_back(std::move(done));
      } else {
        if (stack.empty()) continue;
        node a;
        a.text = tok;
        a.line = line_;
        stack.back().items.push_back(std::move(a));
      }
    }
    error = seen_open ? "the file ends inside a list" : "no list in the file";
    return false;
  }

 private:
  static bool delimiter(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')'; }

  bool next(std::string& tok) {
    tok.clear();
    for (;;) {
      while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) {
        if (s_[i_] == '\n') ++line_;
        ++i_;
      }
      if (i_ >= s_.size()) return false;
      if (s_[i_] != '#') break;
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
    }
    // (string_quote Q) names the quote character of what follows; Q itself
    // is read bare, whatever it is.
    if (prev_ == "string_quote" && prev2_ == "(") {
      while (i_ < s_.size() && !delimiter(s_[i_])) tok += s_[i_++];
      if (!tok.empty()) quote_ = tok[0];
      shift(tok);
      return true;
    }
    const char c = s_[i_];
    if (c == '(' || c == ')') {
      tok = std::string(1, c);
      ++i_;
      shift(tok);
      return true;
    }
    while (i_ < s_.size() && !delimiter(s_[i_])) {
      if (s_[i_] == quote_) {
        ++i_;
        while (i_ < s_.size() && s_[i_] != quote_) {
          if (s_[i_] == '\n') ++line_;
          tok += s_[i_++];
        }
        if (i_ < s_.size()) ++i_;
      } else {
        tok += s_[i_++];
      }
    }
    shift(tok);
    return true;
  }

  void shift(const std::string& tok) {
    prev2_ = prev_;
    prev_ = lower(tok);
  }

  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
  char quote_ = '"';
  std::string prev_, prev2_;
};

bool number(const node& n, double& v) {
  if (n.list || n.text.empty()) return false;
  char* end = nullptr;
  v = std::strtod(n.text.c_str(), &end);
  return end && *end == 0;
}

// ---------------------------------------------------------------------------
// Units: everything is held in micrometres.

double unit_um(const std::string& unit) {
  const std::string u = lower(unit);
  if (u == "inch") return 25400;
  if (u == "mil") return 25.4;
  if (u == "cm") return 10000;
  if (u == "mm") return 1000;
  if (u == "um") return 1;
  if (u == "nm") return 0.001;
  return 0;
}

// The unit of a list's numbers: its own (unit U), else its (resolution U n),
// which inside a section makes the numbers counts of U/n; at the top of a
// design the resolution only names the unit the numbers are in.
double unit_of(const node& n, double inherited, bool top = false) {
  double unit = 0, resolution = 0;
  for (const node& c : n.items) {
    const std::string k = key(c);
    double count = 0;
    if (k == "unit" && c.items.size() >= 2) unit = unit_um(c.items[1].text);
    if (k == "resolution" && c.items.size() >= 3 && number(c.items[2], count) && count > 0)
      resolution = unit_um(c.items[1].text) / (top ? 1 : count);
  }
  if (unit > 0) return unit;
  return resolution > 0 ? resolution : inherited;
}

// One resolution step of a list that carries (resolution U n), or 0.
double resolution_step(const node& n) {
  for (const node& c : n.items) {
    double count = 0;
    if (key(c) == "resolution" && c.items.size() >= 3 && number(c.items[2], count) && count > 0)
      return unit_um(c.items[1].text) / count;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Geometry: every shape of copper is a core (a point, a segment, a filled
// polygon or a circular arc) grown by a radius, so the gap between two shapes
// is the distance of their cores less both radii, exact for round, oval,
// rectangular and polygonal pads, for wires with round ends, for arcs and
// for vias.

// The centre line of an arc: the curve about its centre from its first end
// to its last, the shorter way round (a quarter arc sweeps a quarter turn).
struct curve {
  point centre{0, 0}, first{0, 0}, last{0, 0};
  double r = 0;
  double start = 0;  // the first end's angle
  double sweep = 0;  // counter-clockwise from the first end, at most a half turn
};

using core = std::variant<point, segment, polygon, curve>;

// The arc from one end to the other about the centre, its radius the mean
// of the two ends' distances (they are one for an arc drawn as it should be).
curve make_curve(const point& first, const point& last, const point& centre) {
  curve a;
  a.centre = centre, a.first = first, a.last = last;
  a.r = (bg::distance(first, centre) + bg::distance(last, centre)) / 2;
  a.start = std::atan2(first.y() - centre.y(), first.x() - centre.x());
  double sweep = std::atan2(last.y() - centre.y(), last.x() - centre.x()) - a.start;
  while (sweep <= -M_PI) sweep += 2 * M_PI;
  while (sweep > M_PI) sweep -= 2 * M_PI;
  if (sweep < 0) {
    // Drawn clockwise: the same curve from the last end.
    a.first = last, a.last = first;
    a.start += sweep;
    sweep = -sweep;
  }
  a.sweep = sweep;
  return a;
}

// Whether the direction from the centre to (x, y) lies within the sweep.
bool within_sweep(const curve& a, double x, double y) {
  double turn = std::atan2(y - a.centre.y(), x - a.centre.x()) - a.start;
  while (turn < 0) turn += 2 * M_PI;
  while (turn >= 2 * M_PI) turn -= 2 * M_PI;
  constexpr double kAngleSlack = 1e-12;
  return turn <= a.sweep + kAngleSlack || turn >= 2 * M_PI - kAngleSlack;
}

point on_curve(const curve& a, double angle) {
  return point(a.centre.x() + a.r * std::cos(angle), a.centre.y() + a.r * std::sin(angle));
}

// Off the sweep the nearest point of the curve is the nearer end: the
// distance to a point of the circle grows with the angle between them.
double distance_to_curve(const curve& a, const point& p) {
  if (within_sweep(a, p.x(), p.y())) return std::fabs(bg::distance(p, a.centre) - a.r);
  return std::min(bg::distance(p, a.first), bg::distance(p, a.last));
}

// The nearest pair is two ends, an end and the other's inside, a crossing,
// or the segment's point nearest the centre against the curve (where both
// lie inside, the line between them is square to the segment and runs
// through the centre).
double distance_to_curve(const curve& a, const segment& g) {
  const double ax = g.first.x() - a.centre.x(), ay = g.first.y() - a.centre.y();
  const double dx = g.second.x() - g.first.x(), dy = g.second.y() - g.first.y();
  const double qa = dx * dx + dy * dy;
  if (qa == 0) return distance_to_curve(a, g.first);
  const double qb = 2 * (ax * dx + ay * dy), qc = ax * ax + ay * ay - a.r * a.r;
  const double disc = qb * qb - 4 * qa * qc;
  if (disc >= 0)
    for (double u : {(-qb - std::sqrt(disc)) / (2 * qa), (-qb + std::sqrt(disc)) / (2 * qa)})
      if (u >= 0 && u <= 1 && within_sweep(a, g.first.x() + u * dx, g.first.y() + u * dy)) return 0;
  double d = std::min({distance_to_curve(a, g.first), distance_to_curve(a, g.second),
                       static_cast<double>(bg::distance(a.first, g)), static_cast<double>(bg::distance(a.last, g))});
  const double t = -(ax * dx + ay * dy) / qa;
  if (t > 0 && t < 1) d = std::min(d, distance_to_curve(a, point(g.first.x() + t * dx, g.first.y() + t * dy)));
  return d;
}

double distance_to_curve(const curve& a, const polygon& p) {
  if (bg::covered_by(a.first, p)) return 0;
  double d = 1e300;
  auto ring = [&](const auto& r) {
    for (size_t i = 0; i + 1 < r.size(); ++i) d = std::min(d, distance_to_curve(a, segment(r[i], r[i + 1])));
  };
  ring(p.outer());
  for (const auto& inner : p.inners()) ring(inner);
  return d;
}

// Two curves: an end against the other curve, a crossing of the circles
// inside both sweeps, or two points on the line through both centres.
double distance_to_curve(const curve& a, const curve& b) {
  double d = std::min({distance_to_curve(a, b.first), distance_to_curve(a, b.last), distance_to_curve(b, a.first),
                       distance_to_curve(b, a.last)});
  const double dx = b.centre.x() - a.centre.x(), dy = b.centre.y() - a.centre.y(), apart = std::hypot(dx, dy);
  if (apart < 1e-9) {
    // One centre: the curves face each other where their sweeps overlap.
    if (within_sweep(a, b.first.x(), b.first.y()) || within_sweep(a, b.last.x(), b.last.y()) ||
        within_sweep(b, a.first.x(), a.first.y()))
      d = std::min(d, std::fabs(a.r - b.r));
    return d;
  }
  if (apart <= a.r + b.r && apart >= std::fabs(a.r - b.r)) {
    const double along = (apart * apart + a.r * a.r - b.r * b.r) / (2 * apart);
    const double h = std::sqrt(std::max(0.0, a.r * a.r - along * along));
    const double mx = a.centre.x() + along * dx / apart, my = a.centre.y() + along * dy / apart;
    for (double side : {-1.0, 1.0}) {
      const double x = mx - side * h * dy / apart, y = my + side * h * dx / apart;
      if (within_sweep(a, x, y) && within_sweep(b, x, y)) return 0;
    }
  }
  const double ux = dx / apart, uy = dy / apart;
  for (double sa : {-1.0, 1.0})
    for (double sb : {-1.0, 1.0}) {
      const point pa(a.centre.x() + sa * a.r * ux, a.centre.y() + sa * a.r * uy);
      const point pb(b.centre.x() + sb * b.r * ux, b.centre.y() + sb * b.r * uy);
      if (within_sweep(a, pa.x(), pa.y()) && within_sweep(b, pb.x(), pb.y()))
        d = std::min(d, static_cast<double>(bg::distance(pa, pb)));
    }
  return d;
}

template <class X, class Y>
double cores_apart(const X& x, const Y& y) {
  if constexpr (std::is_same_v<X, curve>) return distance_to_curve(x, y);
  else if constexpr (std::is_same_v<Y, curve>) return distance_to_curve(y, x);
  else return bg::distance(x, y);
}

struct shape {
  core c;
  double radius = 0;
  int layer = -1;  // -1: every layer (a "signal" shape of a padstack)
  bool path = false;  // a piece of a path: square-ended on a chip design, slanting or not
  bool square = false;  // a piece of a path drawn with a square aperture
  // A level or upright square-ended piece as its box: sides half a width
  // off its points, so a width on the grid puts them on the half step.
  bool half_step = false;
  // A pad of a part turned off the axes, placed from its numbers as a
  // reader holding places on the grid holds them: its corners fall between
  // the grid's steps, and such a reader draws each on the nearest step.
  bool turned_held = false;
  // Such a box, polygon, round or round-ended oblong pad, or a box, round
  // or round-ended keepout: the program measures a wire or via against its
  // outline where its corners (centre, axis ends) are, between the steps,
  // as the user's editor does, so that pair is measured as drawn.
  bool held_exactly = false;
  // Given as a box ("rect"), not as a polygon.
  bool box = false;
};

double core_distance(const core& a, const core& b) {
  return std::visit([](const auto& x, const auto& y) -> double { return cores_apart(x, y); }, a, b);
}

box core_box(const core& c, double grow);

// A slanting piece of a path drawn with a square aperture: the rectangle its
// width sweeps from half a width before its first point to half a width past
// its last.
shape squared_slanting(const shape& s, const segment& g) {
  const double dx = g.second.x() - g.first.x(), dy = g.second.y() - g.first.y(), len = std::hypot(dx, dy);
  const double ux = dx / len * s.radius, uy = dy / len * s.radius;
  const point b(g.first.x() - ux, g.first.y() - uy), f(g.second.x() + ux, g.second.y() + uy);
  polygon p;
  p.outer() = {point(b.x() - uy, b.y() + ux), point(f.x() - uy, f.y() + ux), point(f.x() + uy, f.y() - ux),
               point(b.x() + uy, b.y() - ux), point(b.x() - uy, b.y() + ux)};
  bg::correct(p);
  return {p, 0, s.layer, false};
}

// A piece of a square-ended path (on a chip design, or drawn with a square
// aperture): a level or upright one as the box its width sweeps, a slanting
// one as the rectangle it sweeps.
shape squared(const shape& s) {
  if (!s.path || s.radius <= 0 || std::holds_alternative<polygon>(s.c)) return s;
  if (const segment* g = std::get_if<segment>(&s.c))
    // A turned part's pads land a rounding off the axes.
    if (std::abs(g->first.x() - g->second.x()) > 1e-6 && std::abs(g->first.y() - g->second.y()) > 1e-6)
      return squared_slanting(s, *g);
  const box r = core_box(s.c, s.radius);
  polygon p;
  p.outer() = {r.min_corner(), point(r.min_corner().x(), r.max_corner().y()), r.max_corner(),
               point(r.max_corner().x(), r.min_corner().y()), r.min_corner()};
  bg::correct(p);
  shape out{p, 0, s.layer, false};
  out.half_step = true;
  return out;
}

box core_box(const core& c, double grow) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto take = [&](const point& p) {
    x0 = std::min(x0, p.x());
    y0 = std::min(y0, p.y());
    x1 = std::max(x1, p.x());
    y1 = std::max(y1, p.y());
  };
  if (const point* p = std::get_if<point>(&c)) {
    take(*p);
  } else if (const segment* s = std::get_if<segment>(&c)) {
    take(s->first), take(s->second);
  } else if (const curve* a = std::get_if<curve>(&c)) {
    // Its ends and the compass points of its circle inside the sweep.
    take(a->first), take(a->last);
    for (int q = 0; q < 4; ++q) {
      const point p = on_curve(*a, q * M_PI / 2);
      if (within_sweep(*a, p.x(), p.y())) take(p);
    }
  } else {
    for (const point& p : std::get<polygon>(c).outer()) take(p);
  }
  return box(point(x0 - grow, y0 - grow), point(x1 + grow, y1 + grow));
}

// A placement: rotate about the origin, then move; a back-side part is
// mirrored in x before it turns.
struct transform {
  double dx = 0, dy = 0, degrees = 0;
  bool mirror = false;
  point apply(const point& p) const {
    const double x = mirror ? -p.x() : p.x();
    const double r = degrees * M_PI / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return point(x * c - p.y() * s + dx, x * s + p.y() * c + dy);
  }
};

core moved(const core& c, const transform& t) {
  if (const point* p = std::get_if<point>(&c)) return t.apply(*p);
  if (const segment* s = std::get_if<segment>(&c)) return segment(t.apply(s->first), t.apply(s->second));
  if (const curve* a = std::get_if<curve>(&c)) return make_curve(t.apply(a->first), t.apply(a->last), t.apply(a->centre));
  polygon out;
  for (const point& p : std::get<polygon>(c).outer()) out.outer().push_back(t.apply(p));
  bg::correct(out);
  return out;
}

// ---------------------------------------------------------------------------
// Rules: an 8 by 8 clearance matrix per rule; -1 says "not given".

enum kind_index { k_metal = 1, k_pin = 2, k_wire = 3, k_via = 4, k_smd = 5, k_area = 6, k_test = 7 };

struct rule {
  std::array<double, 64> cell;
  // The gaps a via keeps from its own net's SMD pads and from its own net's
  // vias, where the rule gives them (-1: not given).
  double smd_via_same_net = -1, via_via_same_net = -1;
  // The wire width the rule gives (-1: not given).
  double width = -1;
  // Whether vias may stand in SMD pads: -1 not said, else the bits below.
  int via_at_smd = -1;
  // The gap the wires of a differential pair keep between them, what it
  // may shrink by, and the least spacing it may shrink to (-1: not given).
  double pair_gap = -1, pair_gap_minus = -1, pair_least_spacing = -1;
  rule() { cell.fill(-1); }
  double at(int i, int j) const { return cell[i * 8 + j]; }
  bool any() const {
    return std::any_of(cell.begin(), cell.end(), [](double v) { return v >= 0; });
  }
};

int kind_of_word(const std::string& w) {
  if (w == "pin") return k_pin;
  if (w == "wire") return k_wire;
  if (w == "via") return k_via;
  if (w == "smd") return k_smd;
  if (w == "area") return k_area;
  if (w == "test" || w == "testpoint") return k_test;
  return 0;
}

// The via_at_smd bits: vias allowed in SMD pads, through vias too, only
// where they fit inside the pad, or wherever the pad covers the via's centre.
constexpr int kViaAtSmdOn = 1, kViaAtSmdFit = 2, kViaAtSmdCentre = 8, kViaAtSmdThru = 16;

// (via_at_smd on|off [(thru on|off)] [(fit on|off [(via_center_enclosed on|off)])] [(grid on|off)]):
// a fit turned off without a word on the centre leaves the via's centre
// enclosed by the pad.
int read_via_at_smd(const node& v) {
  if (v.items.size() < 2 || !is_word(v.items[1], "on")) return 0;
  int bits = kViaAtSmdOn;
  auto set = [&bits](int bit, bool on) { bits = on ? bits | bit : bits & ~bit; };
  for (size_t i = 2; i < v.items.size(); ++i) {
    const node& e = v.items[i];
    if (e.items.size() < 2) continue;
    const bool on = is_word(e.items[1], "on");
    if (key(e) == "thru") set(kViaAtSmdThru, on);
    if (key(e) != "fit") continue;
    set(kViaAtSmdFit, on);
    if (on) continue;
    set(kViaAtSmdCentre, true);
    if (e.items.size() >= 3 && key(e.items[2]) == "via_center_enclosed" && e.items[2].items.size() >= 2)
      set(kViaAtSmdCentre, is_word(e.items[2].items[1], "on"));
  }
  return bits;
}

// (rule (clearance v) (clearance v (type a_b ...)) ...): the clearance items,
// the same-net via gaps and whether vias may stand in SMD pads; the other
// items of a rule say nothing about gaps.
void read_rule(const node& r, double unit, rule& out) {
  for (const node& item : r.items) {
    if (!item.list || item.items.size() < 2) continue;
    const std::string k = key(item);
    if (k == "via_at_smd") out.via_at_smd = read_via_at_smd(item);
    double v = 0;
    if (k == "width" && number(item.items[1], v)) out.width = v * unit;
    if (k == "edge_primary_gap" && number(item.items[1], v)) out.pair_gap = v * unit;
    if (k == "edge_coupled_tolerance_minus" && number(item.items[1], v)) out.pair_gap_minus = v * unit;
    if (k == "min_line_spacing" && number(item.items[1], v)) out.pair_least_spacing = v * unit;
    if (k.rfind("clear", 0) != 0) continue;
    if (!number(item.items[1], v)) continue;
    v *= unit;
    bool typed = false;
    for (size_t i = 2; i < item.items.size(); ++i) {
      const node& t = item.items[i];
      if (key(t) != "type") continue;
      for (size_t j = 1; j < t.items.size(); ++j) {
        const std::string w = lower(t.items[j].text);
        if (w == "smd_via_same_net") out.smd_via_same_net = v;
        if (w == "via_via_same_net") out.via_via_same_net = v;
        const size_t bar = w.find('_');
        if (bar == std::string::npos) continue;
        const int a = kind_of_word(w.substr(0, bar)), b = kind_of_word(w.substr(bar + 1));
        typed = true;
        if (!a || !b) continue;  // same-net gaps and turn gaps: not between nets
        out.cell[a * 8 + b] = v;
        out.cell[b * 8 + a] = v;
      }
    }
    if (!typed) out.cell.fill(v);
  }
}

// ---------------------------------------------------------------------------
// The board as the oracle sees it.

// One cut of a via array template: its size and spacing, and how far the
// copper of each of its two layers reaches past the outer cuts.
struct array_cut {
  double size_x = 0, size_y = 0, clear_x = 0, clear_y = 0;
  int layer[2] = {-2, -2};
  double over_x[2] = {0, 0}, over_y[2] = {0, 0};
};

struct pad {
  std::vector<shape> shapes;  // in the padstack's own frame
  std::vector<array_cut> cuts;  // a via array template: its pads follow its rows and columns
};

struct pin_def {
  std::string name;
  std::string padstack;
  double x = 0, y = 0, degrees = 0;
};

// An area that wiring must keep out of: "keepout" bars wires and vias,
// "via_keepout" vias only, "wire_keepout" wires only.  Its clearance is the
// one between an area and the wire or via, from its own rule first.
enum keepout_kind { no_keepout = 0, ko_all = 6, ko_via = 8, ko_wire = 9 };

struct keepout_def {
  int kind = ko_all;
  std::string name;
  std::vector<shape> shapes;  // in the design's frame, or an image's
  int rule_id = -1;
};

struct image {
  std::vector<pin_def> pins;
  std::vector<keepout_def> keepouts;
};

struct component {
  std::string name, image;
  double x = 0, y = 0, degrees = 0;
  bool back = false;
  bool placed = false;
};

struct item {
  int net = -1;
  int kind = k_wire;  // clearance kind; k_metal for planes
  int component = -1;
  std::string label;
  int keepout = no_keepout;
  int rule_id = -1;  // a keepout's own rule
  // Copper the router may not move, by what the files say: a pad, a
  // keepout, a copper area of the wiring, a wire or via typed fix, route,
  // protect or soft.  The design check measures no pair of two such
  // objects (a designer's wiring against the pads it was drawn among is
  // the designer's, and pads meet pads only in a check asked for pins);
  // they are counted apart.
  bool fixed = false;
  // A pad's or via's place, and the layers its copper reaches.
  point centre{0, 0};
  int first_layer = -1, last_layer = -1;
};

struct layer_shape {
  int item = 0;
  shape s;
  box b;
};

// A poured area of a net on one layer, refilled around the other nets'
// copper before the board is judged.
struct pour {
  int net = -1;
  int layer = 0;
  polygon outline;
  std::vector<polygon> windows;
};

// An area of the structure with a rule of its own: copper whose place lies
// inside it keeps the area's gaps, where the area applies to its net (all
// nets, one net, or the nets of one class).  Where areas overlap the one
// given later holds.
struct region_def {
  std::vector<shape> shapes;
  rule r;
  int net = -1;
  std::string cls;
};

struct board {
  double design_unit = 1;
  double tolerance = 0;
  // The design's resolution step, the grid the program holds places on.
  double grid = 0;
  // A chip design ("ic" for its first word) draws paths with square ends:
  // each piece is the rectangle its width sweeps, a level or upright one
  // the box.
  bool square_paths = false;
  // A chip design: every pin is a surface pad, whatever layers it has, and
  // a via meeting a pad of its own net is a junction of the two.
  bool chip = false;
  // A chip design's yardstick while its library is read: a hundred master
  // units (a hundred times the resolution's count of steps), in micrometres.
  // A round pad that wide or wider is held as the rectangles that cover it.
  double chip_pseudo_inch = 0;
  std::vector<std::string> layers;
  std::map<std::string, int> layer_index;  // lower-case names
  std::map<std::string, pad> padstacks;
  std::map<std::string, image> images;
  std::vector<component> components;
  std::map<std::string, int> component_index;
  std::vector<std::string> nets;
  std::map<std::string, int> net_index;
  std::map<std::string, int> pin_net;  // "U1-3" -> net
  std::vector<int> net_pins;
  rule pcb;
  std::vector<rule> layer_rules;
  std::vector<rule> net_rules;
  std::vector<std::vector<int>> net_classes;
  // The differential pair a net is a member of (-1: none), and the gaps a
  // pair's declaration gives its members on one layer.
  std::vector<int> net_pair;
  std::map<std::pair<int, int>, double> net_layer_pair_gap;
  std::map<std::string, int> class_index;
  std::vector<rule> class_rules;
  std::map<std::pair<int, int>, rule> class_pairs;
  std::vector<rule> keepout_rules;
  std::vector<keepout_def> keepouts;  // the structure's
  std::vector<region_def> regions;
  std::vector<item> items;
  std::vector<layer_shape> shapes_on_layers;
  // The written wiring as its points, for the debris count.
  struct wire_path {
    int item = 0, layer = 0;
    double radius = 0;
    std::vector<point> points;
  };
  std::vector<wire_path> paths;
  // The length the written wiring's arcs add: along their curves, or along
  // the straight pieces of an arc that names no circle.
  double arc_length = 0;
  std::vector<std::pair<int, point>> via_places;  // item, centre
  std::vector<pour> pours;
  std::vector<int> pour_pieces;  // the items of the refilled copper, by shape index
  std::string error;

  int net(const std::string& name) {
    auto [it, fresh] = net_index.emplace(name, static_cast<int>(nets.size()));
    if (fresh) {
      nets.push_back(name);
      net_pins.push_back(0);
      net_rules.emplace_back();
      net_classes.emplace_back();
      net_pair.push_back(-1);
    }
    return it->second;
  }

  int layer(const std::string& name) const {
    auto it = layer_index.find(lower(name));
    return it == layer_index.end() ? -2 : it->second;
  }

  int add_item(int net_id, int kind, int comp, std::string label) {
    items.push_back({net_id, kind, comp, std::move(label)});
    return static_cast<int>(items.size()) - 1;
  }

  // A shape on its layers: one copy per layer it reaches.
  void add_shape(int item_id, const shape& given) {
    const shape s = square_paths || given.square ? squared(given) : given;
    item& it = items[static_cast<size_t>(item_id)];
    const int lo = s.layer >= 0 ? s.layer : 0, hi = s.layer >= 0 ? s.layer : static_cast<int>(layers.size()) - 1;
    it.first_layer = it.first_layer < 0 ? lo : std::min(it.first_layer, lo);
    it.last_layer = std::max(it.last_layer, hi);
    if (s.layer >= 0) {
      shapes_on_layers.push_back({item_id, s, core_box(s.c, s.radius)});
      return;
    }
    for (int l = 0; l < static_cast<int>(layers.size()); ++l) {
      shape on = s;
      on.layer = l;
      shapes_on_layers.push_back({item_id, on, core_box(s.c, s.radius)});
    }
  }
};

// The centre of an arc descriptor's two quarters: the corner that both
// pieces' boxes share, each piece turning in x and in y.  None where the
// three points are not two quarters of one circle; the program keeps such
// pieces straight.
bool arc_quarters_centre(const point& a, const point& b, const point& c, point& centre) {
  if (a.x() == b.x() || a.y() == b.y() || b.x() == c.x() || b.y() == c.y()) return false;
  for (const point& k : {point(a.x(), b.y()), point(b.x(), a.y())})
    if (bg::equals(k, point(b.x(), c.y())) || bg::equals(k, point(c.x(), b.y()))) {
      centre = k;
      return true;
    }
  return false;
}

// A shape descriptor: rect, circle, polygon, path, qarc (its curve about
// the centre it names) and arc (two quarters about the corner their boxes
// share, the second piece of the last width). Paths give one shape per
// segment.
bool read_shape(const node& d, double unit, const board& b, std::vector<shape>& out) {
  const std::string k = key(d);
  if (d.items.size() < 3) return false;
  int layer = -1;
  if (!is_word(d.items[1], "signal")) {
    layer = b.layer(d.items[1].text);
    if (layer == -2) return false;  // a layer that is not copper: no copper
  }
  std::vector<double> v;
  for (size_t i = 2; i < d.items.size(); ++i) {
    double x = 0;
    if (!number(d.items[i], x)) break;
    v.push_back(x * unit);
  }
  if (k.rfind("rect", 0) == 0 && v.size() >= 4) {
    polygon p;
    const double x0 = std::min(v[0], v[2]), x1 = std::max(v[0], v[2]);
    const double y0 = std::min(v[1], v[3]), y1 = std::max(v[1], v[3]);
    p.outer() = {point(x0, y0), point(x0, y1), point(x1, y1), point(x1, y0), point(x0, y0)};
    bg::correct(p);
    out.push_back({p, 0, layer});
    out.back().box = true;
    return true;
  }
  if (k.rfind("circ", 0) == 0 && !v.empty()) {
    const point c = v.size() >= 3 ? point(v[1], v[2]) : point(0, 0);
    out.push_back({c, v[0] / 2, layer});
    return true;
  }
  if (k.rfind("poly", 0) == 0 && v.size() >= 3) {
    polygon p;
    for (size_t i = 1; i + 1 < v.size(); i += 2) p.outer().push_back(point(v[i], v[i + 1]));
    if (p.outer().size() < 3) {
      for (size_t i = 0; i + 1 < p.outer().size(); ++i)
        out.push_back({segment(p.outer()[i], p.outer()[i + 1]), v[0] / 2, layer});
      return !p.outer().empty();
    }
    bg::correct(p);
    out.push_back({p, v[0] / 2, layer});
    return true;
  }
  if ((k.rfind("path", 0) == 0 || k == "qarc" || k == "arc") && v.size() >= 3) {
    size_t end = v.size();
    if (k == "qarc") end = std::min<size_t>(v.size(), 5);  // the centre is no copper
    if (k == "arc") end = std::min<size_t>(v.size(), 7);
    std::vector<point> pts;
    for (size_t i = 1; i + 1 < end; i += 2) pts.push_back(point(v[i], v[i + 1]));
    if (k == "qarc" && v.size() >= 7 && !bg::equals(pts[0], pts[1])) {
      out.push_back({make_curve(pts[0], pts[1], point(v[5], v[6])), v[0] / 2, layer});
      return true;
    }
    point centre;
    if (k == "arc" && pts.size() == 3) {
      const double second_half = (v.size() >= 8 ? v[7] : v[0]) / 2;
      if (arc_quarters_centre(pts[0], pts[1], pts[2], centre)) {
        out.push_back({make_curve(pts[0], pts[1], centre), v[0] / 2, layer});
        out.push_back({make_curve(pts[1], pts[2], centre), second_half, layer});
      } else {
        auto straight = [&](const point& from, const point& to, double half) {
          if (bg::equals(from, to)) out.push_back({from, half, layer, true});
          else out.push_back({segment(from, to), half, layer, true});
        };
        straight(pts[0], pts[1], v[0] / 2);
        straight(pts[1], pts[2], second_half);
      }
      return true;
    }
    const bool path = k.rfind("path", 0) == 0;
    // "(aperture_type square)": the program and the editor draw the path
    // with square ends on any design, not only on a chip design.
    bool square = false;
    for (const node& o : d.items)
      if (key(o) == "aperture_type" && o.items.size() >= 2 && is_word(o.items[1], "square")) square = path;
    if (pts.size() == 1) out.push_back({pts[0], v[0] / 2, layer, path, square});
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      if (bg::equals(pts[i], pts[i + 1]))
        out.push_back({pts[i], v[0] / 2, layer, path, square});
      else
        out.push_back({segment(pts[i], pts[i + 1]), v[0] / 2, layer, path, square});
    }
    return !pts.empty();
  }
  return false;
}

int keepout_kind_of(const std::string& k) {
  if (k == "keepout") return ko_all;
  if (k == "via_keepout") return ko_via;
  if (k == "wire_keepout") return ko_wire;
  return no_keepout;
}

// (keepout [name] shape {(rule ...) | (window shape) | ...}): a window is
// a hole in a filled area.  A keepout on a layer that is no copper bars
// nothing the check looks at.
bool read_keepout(const node& c, double unit, board& b, keepout_def& out) {
  out.kind = keepout_kind_of(key(c));
  if (c.items.size() >= 2 && !c.items[1].list) out.name = c.items[1].text;
  std::vector<polygon> holes;
  for (size_t i = 1; i < c.items.size(); ++i) {
    const node& e = c.items[i];
    if (!e.list) continue;
    const std::string k = key(e);
    if (k == "rule") {
      out.rule_id = static_cast<int>(b.keepout_rules.size());
      b.keepout_rules.emplace_back();
      read_rule(e, unit, b.keepout_rules.back());
    } else if (k == "window") {
      std::vector<shape> w;
      for (const node& d : e.items)
        if (d.list) read_shape(d, unit, b, w);
      for (const shape& ws : w)
        if (const polygon* wp = std::get_if<polygon>(&ws.c)) holes.push_back(*wp);
    } else if (out.shapes.empty()) {
      read_shape(e, unit, b, out.shapes);
    }
  }
  for (shape& s : out.shapes)
    if (polygon* p = std::get_if<polygon>(&s.c)) {
      for (const polygon& h : holes) p->inners().push_back(h.outer());
      bg::correct(*p);
    }
  return !out.shapes.empty();
}

// The step between the covering rectangles of a round pad on a layer: the
// layer's wire width and wire gap, else the design's, else the fallback.
double cover_step(const board& b, int layer, double fallback) {
  const auto step_of = [](const rule& r) { return r.width > 0 && r.at(k_wire, k_wire) > 0 ? r.width + r.at(k_wire, k_wire) : -1.0; };
  if (layer >= 0 && layer < static_cast<int>(b.layer_rules.size()) && step_of(b.layer_rules[layer]) > 0)
    return step_of(b.layer_rules[layer]);
  return step_of(b.pcb) > 0 ? step_of(b.pcb) : fallback;
}

// A round pad of a chip design at least the yardstick wide, as the program
// holds it: a stack of centred rectangles, the first the full width wide and
// about a step high, each next one higher and narrower, the last the full
// width high. Each rectangle's corner reaches past the circle, so copper
// clear of the circle may still be too near the pad. Worked in resolution
// steps with the program's truncations.
std::vector<shape> chip_circle_cover(const board& b, const shape& circle) {
  const double g = b.grid;
  const point* c = std::get_if<point>(&circle.c);
  if (!b.chip || g <= 0 || !c || b.chip_pseudo_inch <= 0) return {circle};
  const auto steps = [g](double v) { return static_cast<int64_t>(std::llround(v / g)); };
  const int64_t diameter = steps(2 * circle.radius);
  if (diameter < steps(b.chip_pseudo_inch)) return {circle};
  const int64_t x = steps(c->x()), y = steps(c->y());
  const double r = static_cast<double>(diameter >> 1);
  // A shape on every layer ("signal") has no first layer to take a rule from.
  const double fallback = b.chip_pseudo_inch / 20;
  int64_t step = steps(circle.layer >= 0 ? cover_step(b, circle.layer, fallback) : fallback);
  step = std::min(step, diameter / 2);
  if (r <= 0 || step <= 0) return {circle};
  const double s = static_cast<double>(step);
  const double a = std::min(std::asin(std::min(s / r, 1.0)), 0.39269908169872414);
  double t = std::asin(std::min(static_cast<double>(step / 2) / r, 1.0));
  double w = r;
  const double half_pi = std::acos(0.0);
  std::vector<shape> out;
  while (t < half_pi) {
    double sh, wn;
    if (t + a < half_pi) sh = r * std::sin(t), wn = r * std::cos(t);
    else sh = r, wn = w;
    const double x0 = static_cast<double>(static_cast<int64_t>(x - w)) * g, x1 = static_cast<double>(static_cast<int64_t>(x + w)) * g;
    const double y0 = static_cast<double>(static_cast<int64_t>(y - sh)) * g, y1 = static_cast<double>(static_cast<int64_t>(y + sh)) * g;
    polygon p;
    p.outer() = {point(x0, y0), point(x0, y1), point(x1, y1), point(x1, y0), point(x0, y0)};
    bg::correct(p);
    out.push_back({p, 0, circle.layer});
    w = wn;
    t += a;
    if (a <= 0) break;
  }
  return out;
}

void read_padstack(const node& p, double unit, board& b, std::map<std::string, pad>& into) {
  if (p.items.size() < 2) return;
  pad ps;
  const double u = unit_of(p, unit);
  for (const node& c : p.items)
    if (key(c) == "shape")
      for (const node& d : c.items)
        if (d.list) {
          std::vector<shape> read;
          read_shape(d, u, b, read);
          for (const shape& s : read)
            for (const shape& piece : chip_circle_cover(b, s)) ps.shapes.push_back(piece);
        }
  into[p.items[1].text] = std::move(ps);
}

void read_structure(const node& s, board& b) {
  const double u = unit_of(s, b.design_unit);
  for (const node& c : s.items)
    if (key(c) == "layer" && c.items.size() >= 2) {
      b.layer_index[lower(c.items[1].text)] = static_cast<int>(b.layers.size());
      b.layers.push_back(c.items[1].text);
    }
  b.layer_rules.assign(b.layers.size(), rule());
  for (const node& c : s.items) {
    const std::string k = key(c);
    if (k == "rule") {
      read_rule(c, u, b.pcb);
    } else if (k == "via_at_smd") {
      b.pcb.via_at_smd = read_via_at_smd(c);
    } else if (k == "control") {
      for (const node& e : c.items)
        if (key(e) == "via_at_smd") b.pcb.via_at_smd = read_via_at_smd(e);
    } else if (k == "layer" && c.items.size() >= 2) {
      for (const node& e : c.items)
        if (key(e) == "rule") read_rule(e, u, b.layer_rules[b.layer(c.items[1].text)]);
    } else if (k == "region") {
      // A region for pairs of classes rules between classes, not over an
      // area's copper: it is not read.
      region_def rg;
      bool pairs = false;
      for (size_t i = 1; i < c.items.size(); ++i) {
        const node& e = c.items[i];
        if (!e.list) continue;
        const std::string ek = key(e);
        if (ek == "rule") read_rule(e, u, rg.r);
        else if (ek == "region_net" && e.items.size() >= 2) rg.net = b.net(e.items[1].text);
        else if (ek == "region_class" && e.items.size() >= 2) rg.cls = e.items[1].text;
        else if (ek == "region_class_class") pairs = true;
        else read_shape(e, u, b, rg.shapes);
      }
      if (!pairs && !rg.shapes.empty() && rg.r.any()) b.regions.push_back(std::move(rg));
    } else if (keepout_kind_of(k) != no_keepout) {
      keepout_def ko;
      if (read_keepout(c, u, b, ko)) b.keepouts.push_back(std::move(ko));
    } else if (k == "plane" && c.items.size() >= 3) {
      // A plane is poured: its copper is what the refill leaves of its
      // outline less its windows.  An outline that is no polygon stays
      // copper as given.
      const int net_id = b.net(c.items[1].text);
      std::vector<shape> shapes, windows;
      if (c.items[2].list) read_shape(c.items[2], u, b, shapes);
      for (size_t i = 3; i < c.items.size(); ++i)
        if (key(c.items[i]) == "window")
          for (const node& w : c.items[i].items)
            if (w.list) read_shape(w, u, b, windows);
      for (const shape& sh : shapes) {
        const polygon* outline = std::get_if<polygon>(&sh.c);
        if (!outline || sh.radius > 0) {
          b.add_shape(b.add_item(net_id, k_metal, -1, "plane " + c.items[1].text), sh);
          continue;
        }
        for (int l = 0; l < static_cast<int>(b.layers.size()); ++l) {
          if (sh.layer >= 0 && sh.layer != l) continue;
          pour p{net_id, l, *outline, {}};
          for (const shape& w : windows)
            if (const polygon* wp = std::get_if<polygon>(&w.c); wp && (w.layer < 0 || w.layer == l))
              p.windows.push_back(*wp);
          b.pours.push_back(std::move(p));
        }
      }
    }
  }
}

// (via_array_template name (cut (cut_size w [h]) (clear x [y])
//   (overhang layer x [y]) ...) ...)
void read_via_array_template(const node& p, double unit, board& b) {
  if (p.items.size() < 2) return;
  pad ps;
  const double u = unit_of(p, unit);
  auto one_or_two = [&](const node& e, size_t from, double* x, double* y) {
    double a = 0, c = 0;
    if (e.items.size() <= from || !number(e.items[from], a)) return false;
    *x = a * u;
    *y = e.items.size() > from + 1 && number(e.items[from + 1], c) ? c * u : a * u;
    return true;
  };
  for (const node& c : p.items) {
    if (key(c) != "cut") continue;
    array_cut cut;
    int sides = 0;
    for (const node& e : c.items) {
      const std::string k = key(e);
      if (k == "cut_size" || k == "via_size") one_or_two(e, 1, &cut.size_x, &cut.size_y);
      else if (k == "clear") one_or_two(e, 1, &cut.clear_x, &cut.clear_y);
      else if ((k == "overhang" || k == "overlap") && e.items.size() >= 3 && sides < 2) {
        bool plain = true;
        for (const node& f : e.items) plain = plain && !f.list;
        if (!plain) continue;
        cut.layer[sides] = b.layer(e.items[1].text);
        one_or_two(e, 2, &cut.over_x[sides], &cut.over_y[sides]);
        ++sides;
      }
    }
    ps.cuts.push_back(cut);
  }
  b.padstacks[p.items[1].text] = std::move(ps);
}

// The copper of an array via of `rows` by `columns` cuts on each layer of
// each cut: a rectangle about the via's point.
std::vector<shape> via_array_shapes(const pad& ps, int rows, int columns, double cut_w, double cut_h) {
  std::vector<shape> out;
  for (const array_cut& c : ps.cuts) {
    const double sx = cut_w > 0 ? cut_w : c.size_x, sy = cut_h > 0 ? cut_h : c.size_y;
    for (int side = 0; side < 2; ++side) {
      if (c.layer[side] < 0) continue;
      const double wx = columns * (sx + c.clear_x) - c.clear_x + 2 * c.over_x[side];
      const double wy = rows * (sy + c.clear_y) - c.clear_y + 2 * c.over_y[side];
      polygon p;
      p.outer() = {point(-wx / 2, -wy / 2), point(-wx / 2, wy / 2), point(wx / 2, wy / 2), point(wx / 2, -wy / 2),
                   point(-wx / 2, -wy / 2)};
      bg::correct(p);
      out.push_back({p, 0, c.layer[side]});
    }
  }
  return out;
}

void read_library(const node& l, board& b) {
  const double u = unit_of(l, b.design_unit);
  for (const node& c : l.items) {
    const std::string k = key(c);
    if (k == "padstack") read_padstack(c, u, b, b.padstacks);
    if (k == "via_array_template") read_via_array_template(c, u, b);
    if (k != "image" || c.items.size() < 2) continue;
    image img;
    const double iu = unit_of(c, u);
    for (const node& p : c.items) {
      if (keepout_kind_of(key(p)) != no_keepout) {
        keepout_def ko;
        if (read_keepout(p, iu, b, ko)) img.keepouts.push_back(std::move(ko));
        continue;
      }
      if (key(p) != "pin") continue;
      // (pin padstack [(rotate r)] id x y)
      pin_def d;
      std::vector<const node*> atoms;
      for (size_t i = 1; i < p.items.size(); ++i) {
        const node& e = p.items[i];
        if (e.list) {
          double r = 0;
          if (key(e).rfind("rot", 0) == 0 && e.items.size() >= 2 && number(e.items[1], r)) d.degrees = r;
        } else {
          atoms.push_back(&e);
        }
      }
      if (atoms.size() < 4) continue;
      d.padstack = atoms[0]->text;
      d.name = atoms[1]->text;
      if (!number(*atoms[2], d.x) || !number(*atoms[3], d.y)) continue;
      d.x *= iu;
      d.y *= iu;
      img.pins.push_back(std::move(d));
    }
    b.images[c.items[1].text] = std::move(img);
  }
}

void read_placement(const node& pl, double unit, board& b) {
  const double u = unit_of(pl, unit);
  for (const node& c : pl.items) {
    const std::string k = key(c);
    if ((k != "component" && k != "model") || c.items.size() < 2) continue;
    for (const node& p : c.items) {
      if (key(p) != "place" || p.items.size() < 2) continue;
      component comp;
      comp.name = p.items[1].text;
      comp.image = c.items[1].text;
      double x = 0, y = 0, r = 0;
      if (p.items.size() >= 6 && number(p.items[2], x) && number(p.items[3], y)) {
        comp.placed = true;
        comp.x = x * u;
        comp.y = y * u;
        const std::string side = lower(p.items[4].text);
        double side_number = 0;
        comp.back = side == "back" || side == "bottom" || (number(p.items[4], side_number) && side_number > 1);
        if (number(p.items[5], r)) comp.degrees = r;
      }
      for (const node& e : p.items) {
        double v = 0;
        if (key(e) == "rotate" && e.items.size() >= 2 && number(e.items[1], v)) comp.degrees = v;
      }
      auto [it, fresh] = b.component_index.emplace(comp.name, static_cast<int>(b.components.size()));
      if (fresh)
        b.components.push_back(std::move(comp));
      else
        b.components[it->second] = std::move(comp);  // a session's placement moves the part
    }
  }
}

// (nets A B {(gap d [(layer L ...)])}) of a (pair ...): the two nets become
// a differential pair, a "?" in both names pairing every net that the
// first name matches with the net named alike by the second; a gap with
// no layer is the members' own, one with layers holds on those layers.
bool matches_with_wildcards(const std::string& pattern, const std::string& name) {
  if (pattern.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

void read_net_pair(const node& e, double unit, board& b, int& pairs) {
  if (e.items.size() < 3 || e.items[1].list || e.items[2].list) return;
  const std::string& first = e.items[1].text;
  const std::string& second = e.items[2].text;
  std::vector<std::pair<int, int>> members;
  if (first.find('?') == std::string::npos) {
    auto a = b.net_index.find(first), c = b.net_index.find(second);
    if (a != b.net_index.end() && c != b.net_index.end()) members.emplace_back(a->second, c->second);
  } else {
    for (size_t n = 0; n < b.nets.size(); ++n) {
      const std::string& name = b.nets[n];
      if (!matches_with_wildcards(first, name)) continue;
      std::string partner = second;
      size_t from = 0;
      for (size_t k = 0; k < first.size(); ++k) {
        if (first[k] != '?') continue;
        const size_t at = partner.find('?', from);
        if (at == std::string::npos) break;
        partner[at] = name[k];
        from = at + 1;
      }
      auto c = b.net_index.find(partner);
      if (c != b.net_index.end()) members.emplace_back(static_cast<int>(n), c->second);
    }
  }
  for (const auto& [one, other] : members) {
    const int id = pairs++;
    for (int net : {one, other}) {
      b.net_pair[static_cast<size_t>(net)] = id;
      for (size_t i = 3; i < e.items.size(); ++i) {
        const node& g = e.items[i];
        double v = 0;
        if (key(g) != "gap" || g.items.size() < 2 || !number(g.items[1], v) || v <= 0) continue;
        const node* on = g.items.size() >= 3 && key(g.items[2]) == "layer" ? &g.items[2] : nullptr;
        if (!on) {
          b.net_rules[static_cast<size_t>(net)].pair_gap = v * unit;
          continue;
        }
        for (size_t j = 1; j < on->items.size(); ++j)
          if (const int layer = b.layer(on->items[j].text); layer >= 0) b.net_layer_pair_gap[{net, layer}] = v * unit;
      }
    }
  }
}

void read_network(const node& n, board& b) {
  const double u = unit_of(n, b.design_unit);
  for (const node& c : n.items) {
    if (key(c) != "net" || c.items.size() < 2) continue;
    const int id = b.net(c.items[1].text);
    for (const node& e : c.items) {
      const std::string k = key(e);
      // A pin that a design lists in two nets is the first net's, as the
      // program reads it (with a warning): an editor's pad has one net.
      if (k == "pins")
        for (size_t i = 1; i < e.items.size(); ++i)
          if (!e.items[i].list) b.pin_net.emplace(e.items[i].text, id);
      if (k == "rule") read_rule(e, u, b.net_rules[id]);
    }
  }
  for (const node& c : n.items) {
    if (key(c) != "class" || c.items.size() < 2) continue;
    const int cls = static_cast<int>(b.class_rules.size());
    b.class_index[c.items[1].text] = cls;
    b.class_rules.emplace_back();
    for (size_t i = 2; i < c.items.size(); ++i) {
      const node& e = c.items[i];
      if (!e.list) {
        auto it = b.net_index.find(e.text);
        if (it != b.net_index.end()) b.net_classes[it->second].push_back(cls);
      } else if (key(e) == "rule") {
        read_rule(e, u, b.class_rules[cls]);
      }
    }
  }
  for (const node& c : n.items) {
    const std::string k = key(c);
    if (k != "class_class" && k != "class_pair") continue;
    std::vector<int> classes;
    rule r;
    for (const node& e : c.items) {
      if (key(e).rfind("class", 0) == 0 && key(e) != "class_class")
        for (size_t i = 1; i < e.items.size(); ++i) {
          auto it = b.class_index.find(e.items[i].text);
          if (it != b.class_index.end()) classes.push_back(it->second);
        }
      if (key(e) == "rule") read_rule(e, u, r);
    }
    for (size_t i = 0; i < classes.size(); ++i)
      for (size_t j = i + 1; j < classes.size(); ++j) {
        for (auto pair : {std::pair(classes[i], classes[j]), std::pair(classes[j], classes[i])}) {
          rule& cell = b.class_pairs[pair];
          for (int x = 0; x < 64; ++x) cell.cell[x] = std::max(cell.cell[x], r.cell[x]);
        }
      }
  }
  int pairs = 0;
  for (const node& c : n.items)
    if (key(c) == "pair")
      for (const node& e : c.items)
        if (key(e).rfind("net", 0) == 0) read_net_pair(e, u, b, pairs);
}

// A session's pin swaps, as the editor applies them to its netlist: each
// "(pins was is)" hands the net the pin "was" had to the pin "is", all from
// the nets before any swap, so that a pair listed both ways exchanges.
void read_was_is(const node& w, board& b) {
  const std::map<std::string, int> before = b.pin_net;
  for (const node& e : w.items) {
    if (key(e) != "pins" || e.items.size() != 3 || e.items[1].list || e.items[2].list) continue;
    auto was = before.find(e.items[1].text);
    if (was == before.end()) b.pin_net.erase(e.items[2].text);
    else b.pin_net[e.items[2].text] = was->second;
  }
}

// The pins of the placed components as copper.
bool right_angled(double degrees) {
  const double m = std::fmod(std::fabs(degrees), 90.0);
  return m < 1e-6 || 90.0 - m < 1e-6;
}

double on_step(double v, double grid) { return std::round(v / grid) * grid; }

// A padstack's shape with its numbers rounded to the grid: its points and
// its width.
shape held_on_grid(shape s, double grid) {
  const auto p = [grid](const point& q) { return point(on_step(q.x(), grid), on_step(q.y(), grid)); };
  s.radius = on_step(2 * s.radius, grid) / 2;
  if (point* q = std::get_if<point>(&s.c)) *q = p(*q);
  else if (segment* g = std::get_if<segment>(&s.c)) *g = segment(p(g->first), p(g->second));
  else if (curve* a = std::get_if<curve>(&s.c)) s.c = make_curve(p(a->first), p(a->last), p(a->centre));
  else
    for (point& q : std::get<polygon>(s.c).outer()) q = p(q);
  return s;
}

void place_pins(board& b) {
  const int last = static_cast<int>(b.layers.size()) - 1;
  for (int ci = 0; ci < static_cast<int>(b.components.size()); ++ci) {
    const component& comp = b.components[ci];
    auto img = b.images.find(comp.image);
    if (!comp.placed || img == b.images.end()) continue;
    for (const pin_def& pd : img->second.pins) {
      auto ps = b.padstacks.find(pd.padstack);
      if (ps == b.padstacks.end()) continue;
      const std::string ref = comp.name + "-" + pd.name;
      auto net = b.pin_net.find(ref);
      const int net_id = net == b.pin_net.end() ? -1 : net->second;
      // A pad on one layer is a surface-mount pad.
      std::set<int> on;
      for (const shape& s : ps->second.shapes) on.insert(s.layer);
      const bool smd = on.size() == 1 && *on.begin() >= 0;
      const int id = b.add_item(net_id, smd ? k_smd : k_pin, ci, "pin " + ref);
      b.items[id].fixed = true;
      if (net_id >= 0) ++b.net_pins[net_id];
      // A pad turned off the axes is copper whose corners no grid holds:
      // the gaps it keeps are those of the numbers the reader holds (the
      // part's place, the pin's place and the pad's shape each rounded to
      // the grid), turned, not numbers finer than the design's resolution.
      // A box, polygon, round or oblong (round-ended) pad is measured so
      // exactly, as the user's editor measures it: the program keeps such a
      // pad's corners, centre or axis ends between the steps.  An arc, a
      // square-ended oblong and a chip design's pads keep half a step.
      const bool turned = b.grid > 0 && !right_angled(comp.degrees + pd.degrees);
      const auto held = [&](double v) { return turned ? on_step(v, b.grid) : v; };
      const transform in_image{held(pd.x), held(pd.y), pd.degrees, false};
      const transform on_board{held(comp.x), held(comp.y), comp.degrees, comp.back};
      b.items[id].centre = on_board.apply(point(held(pd.x), held(pd.y)));
      for (shape s : ps->second.shapes) {
        if (turned) {
          s = held_on_grid(s, b.grid);
          s.turned_held = true;
          s.held_exactly = std::holds_alternative<polygon>(s.c) ||
                           (!b.chip && !s.square &&
                            (std::holds_alternative<point>(s.c) || std::holds_alternative<segment>(s.c)));
        }
        s.c = moved(moved(s.c, in_image), on_board);
        // A part on the back side has its layers turned over.
        if (comp.back && s.layer >= 0) s.layer = last - s.layer;
        b.add_shape(id, s);
      }
    }
  }
}

std::string net_label(const board& b, int net_id) { return net_id >= 0 ? b.nets[net_id] : "(no net)"; }

// Where a wire or via starts, in micrometres, so that a listed conflict can
// be found on the board.
std::string at(const core& c) {
  point p;
  if (const point* q = std::get_if<point>(&c)) p = *q;
  else if (const segment* s = std::get_if<segment>(&c)) p = s->first;
  else if (const curve* a = std::get_if<curve>(&c)) p = a->first;
  else p = std::get<polygon>(c).outer().front();
  char text[64];
  std::snprintf(text, sizeof text, " at (%.1f %.1f)", p.x(), p.y());
  return text;
}

// Whether the (type ...) elements of a wire or via, taken in order, leave
// it fixed: fix, route, protect and soft each fix it; normal takes back fix
// and route.
bool typed_fixed(const node& c) {
  bool fixed_or_routed = false, protected_or_soft = false;
  for (const node& e : c.items) {
    if (key(e) != "type" || e.items.size() < 2) continue;
    const std::string w = lower(e.items[1].text);
    if (w == "fix" || w == "route") fixed_or_routed = true;
    else if (w == "protect" || w == "soft") protected_or_soft = true;
    else if (w == "normal") fixed_or_routed = false;
  }
  return fixed_or_routed || protected_or_soft;
}

// A wire, a via or a wiring polygon of a wiring body or of a session's
// network_out.
void read_copper(const node& c, int net_id, double unit, board& b,
                 const std::map<std::string, pad>& vias) {
  const std::string k = key(c);
  if (k == "wire") {
    int wire_net = net_id;
    for (const node& e : c.items)
      if (key(e) == "net" && e.items.size() >= 2) wire_net = b.net(e.items[1].text);
    std::vector<shape> shapes;
    bool area = false;
    for (const node& e : c.items) {
      if (!e.list) continue;
      const std::string ek = key(e);
      if (ek.rfind("path", 0) == 0 || ek.rfind("poly", 0) == 0 || ek.rfind("rect", 0) == 0 ||
          ek.rfind("circ", 0) == 0 || ek == "qarc" || ek == "arc") {
        area = area || ek.rfind("poly", 0) == 0 || ek.rfind("rect", 0) == 0;
        const size_t before = shapes.size();
        read_shape(e, unit, b, shapes);
        for (size_t i = before; i < shapes.size() && (ek == "qarc" || ek == "arc"); ++i) {
          if (const curve* a = std::get_if<curve>(&shapes[i].c)) b.arc_length += a->r * a->sweep;
          if (const segment* g = std::get_if<segment>(&shapes[i].c)) b.arc_length += bg::distance(g->first, g->second);
        }
      }
    }
    if (shapes.empty()) return;
    const int id = b.add_item(wire_net, area ? k_area : k_wire, -1,
                              std::string(area ? "area" : "wire") + " of " + net_label(b, wire_net) + at(shapes[0].c));
    // A copper area is held as a pad is, fixed whatever its type.
    b.items[id].fixed = area || typed_fixed(c);
    for (const shape& s : shapes) b.add_shape(id, s);
    for (const node& e : c.items) {
      if (key(e).rfind("path", 0) != 0 || e.items.size() < 3 || is_word(e.items[1], "signal")) continue;
      board::wire_path wp;
      wp.item = id;
      wp.layer = b.layer(e.items[1].text);
      double width = 0;
      if (wp.layer < 0 || !number(e.items[2], width)) continue;
      wp.radius = width * unit / 2;
      for (size_t i = 3; i + 1 < e.items.size(); i += 2) {
        double x = 0, y = 0;
        if (!number(e.items[i], x) || !number(e.items[i + 1], y)) break;
        wp.points.push_back(point(x * unit, y * unit));
      }
      if (!wp.points.empty()) b.paths.push_back(std::move(wp));
    }
  } else if (k == "via" && c.items.size() >= 4) {
    int via_net = net_id;
    for (const node& e : c.items)
      if (key(e) == "net" && e.items.size() >= 2) via_net = b.net(e.items[1].text);
    // The session's own copy of a via's padstack first, else the design's.
    const pad* ps = nullptr;
    if (auto own = vias.find(c.items[1].text); own != vias.end()) ps = &own->second;
    else if (auto lib = b.padstacks.find(c.items[1].text); lib != b.padstacks.end()) ps = &lib->second;
    if (!ps) return;
    // An array via names its rows and columns (1 by 1 when it does not) and
    // may change its cuts' size; its copper follows them.
    size_t first = 2;
    std::vector<shape> array_copper;
    if (!ps->cuts.empty()) {
      int rows = 1, columns = 1;
      double cut_w = 0, cut_h = 0;
      if (c.items.size() > 2 && key(c.items[2]) == "va_config") {
        const node& v = c.items[2];
        double r = 1, k = 1;
        if (v.items.size() >= 3 && number(v.items[1], r) && number(v.items[2], k))
          rows = static_cast<int>(r), columns = static_cast<int>(k);
        for (const node& e : v.items)
          if (key(e) == "cut_size" && e.items.size() >= 3 && number(e.items[1], cut_w) && number(e.items[2], cut_h))
            cut_w *= unit, cut_h *= unit;
        first = 3;
      }
      array_copper = via_array_shapes(*ps, rows, columns, cut_w, cut_h);
    }
    const std::vector<shape>& copper = ps->cuts.empty() ? ps->shapes : array_copper;
    // A via turned to suit its wires (a long pad laid along them) names its
    // angle; its copper stands turned by it about the via's point.
    double degrees = 0;
    for (const node& e : c.items)
      if (key(e) == "rotate" && e.items.size() >= 2) number(e.items[1], degrees);
    for (size_t i = first; i + 1 < c.items.size(); i += 2) {
      double x = 0, y = 0;
      if (!number(c.items[i], x) || !number(c.items[i + 1], y)) break;
      const int id = b.add_item(via_net, k_via, -1, "via of " + net_label(b, via_net) + at(point(x * unit, y * unit)));
      b.items[id].fixed = typed_fixed(c);
      b.items[id].centre = point(x * unit, y * unit);
      b.via_places.emplace_back(id, point(x * unit, y * unit));
      const transform place{x * unit, y * unit, degrees, false};
      for (shape s : copper) {
        s.c = moved(s.c, place);
        b.add_shape(id, s);
      }
    }
  }
}

void read_wiring(const node& w, double unit, board& b) {
  const double u = unit_of(w, unit);
  for (const node& c : w.items) read_copper(c, -1, u, b, b.padstacks);
}

void read_routes(const node& r, board& b) {
  const double u = unit_of(r, b.design_unit);
  std::map<std::string, pad> vias;
  for (const node& c : r.items)
    if (key(c) == "library_out")
      for (const node& p : c.items)
        if (key(p) == "padstack" || key(p) == "via_image") read_padstack(p, u, b, vias);
  for (const node& c : r.items) {
    if (key(c) != "network_out") continue;
    for (const node& n : c.items) {
      if (key(n) != "net" || n.items.size() < 2) continue;
      const int id = b.net(n.items[1].text);
      for (const node& e : n.items)
        if (e.list) read_copper(e, id, u, b, vias);
    }
  }
}

// The structure's keepouts, and the image keepouts of the placed
// components carried with them like their pads.
void place_keepouts(board& b) {
  const int last = static_cast<int>(b.layers.size()) - 1;
  auto label_of = [](const keepout_def& k) {
    const char* word = k.kind == ko_via ? "via_keepout" : k.kind == ko_wire ? "wire_keepout" : "keepout";
    return std::string(word) + (k.name.empty() ? "" : " " + k.name);
  };
  for (const keepout_def& k : b.keepouts) {
    const int id = b.add_item(-1, k_area, -1, label_of(k));
    b.items[id].keepout = k.kind;
    b.items[id].fixed = true;
    b.items[id].rule_id = k.rule_id;
    for (const shape& s : k.shapes) b.add_shape(id, s);
  }
  for (int ci = 0; ci < static_cast<int>(b.components.size()); ++ci) {
    const component& comp = b.components[ci];
    auto img = b.images.find(comp.image);
    if (!comp.placed || img == b.images.end()) continue;
    // Held as a turned part's pads are (place_pins).
    const bool turned = b.grid > 0 && !right_angled(comp.degrees);
    const auto held = [&](double v) { return turned ? on_step(v, b.grid) : v; };
    const transform on_board{held(comp.x), held(comp.y), comp.degrees, comp.back};
    for (const keepout_def& k : img->second.keepouts) {
      const int id = b.add_item(-1, k_area, ci, label_of(k) + " of " + comp.name);
      b.items[id].keepout = k.kind;
      b.items[id].fixed = true;
      b.items[id].rule_id = k.rule_id;
      for (shape s : k.shapes) {
        if (turned) {
          s = held_on_grid(s, b.grid);
          s.turned_held = true;
          // A box, round or round-ended keepout the program measures where
          // it is, as the part's pads (place_pins); a polygon keepout it
          // draws with each corner on the nearest step, and measures so.
          s.held_exactly = !b.chip && (s.box || std::holds_alternative<polygon>(s.c) ||
                                       (!s.square && (std::holds_alternative<point>(s.c) ||
                                                      std::holds_alternative<segment>(s.c))));
        }
        s.c = moved(s.c, on_board);
        if (turned && !b.chip && !s.box)
          if (polygon* q = std::get_if<polygon>(&s.c))
            for (point& c : q->outer()) c = point(on_step(c.x(), b.grid), on_step(c.y(), b.grid));
        if (comp.back && s.layer >= 0) s.layer = last - s.layer;
        b.add_shape(id, s);
      }
    }
  }
}

// Whether the keepout bars the other object's shape: wiring only (pads are
// the footprint's business), a wire keepout no wire of no length.
bool keepout_bars(int keepout, const item& other, const layer_shape& other_shape) {
  const bool wiring = other.component < 0 && other.net >= 0 && (other.kind == k_wire || other.kind == k_area);
  const bool via = other.kind == k_via;
  if (keepout == ko_via) return via;
  if (keepout == ko_wire) return wiring && !std::holds_alternative<point>(other_shape.s.c);
  return wiring || via;
}

// ---------------------------------------------------------------------------
// Judging.

struct disjoint {
  std::vector<int> up;
  explicit disjoint(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  int find(int x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
  void join(int a, int b) { up[find(a)] = find(b); }
};

double gap(const layer_shape& a, const layer_shape& b) { return core_distance(a.s.c, b.s.c) - a.s.radius - b.s.radius; }

// The clearance two objects must keep on a layer: the PCB rule, replaced
// where the layer's rule gives the cell; each side then takes its class
// rules and its net rule over that; a class-pair rule of the two nets
// decides for both; the larger side wins.
// The rule of the last region over a place on a layer that applies to the
// net, or none.
const rule* region_rule_at(const board& b, int net, const point& at, int layer) {
  const rule* found = nullptr;
  for (const region_def& rg : b.regions) {
    if (rg.net >= 0 && rg.net != net) continue;
    if (!rg.cls.empty()) {
      auto it = b.class_index.find(rg.cls);
      if (net < 0 || it == b.class_index.end()) continue;
      const std::vector<int>& of = b.net_classes[static_cast<size_t>(net)];
      if (std::find(of.begin(), of.end(), it->second) == of.end()) continue;
    }
    for (const shape& s : rg.shapes)
      if ((s.layer < 0 || s.layer == layer) && core_distance(s.c, at) <= s.radius) {
        found = &rg.r;
        break;
      }
  }
  return found;
}

// The box a pair's region points are looked for within: a piece of wire's
// centreline, each end a step in (the point where two pieces meet belongs
// to neither), and any other shape's box.
box region_extent(const board& b, const item& it, const layer_shape& ls) {
  if (it.kind != k_wire) return ls.b;
  const box e = core_box(ls.s.c, 0);
  double xlo = e.min_corner().x(), ylo = e.min_corner().y(), xhi = e.max_corner().x(), yhi = e.max_corner().y();
  const double step = b.grid;
  auto inset = [step](double& lo, double& hi) {
    if (hi - lo >= 2 * step) lo += step, hi -= step;
  };
  inset(xlo, xhi);
  inset(ylo, yhi);
  return box(point(xlo, ylo), point(xhi, yhi));
}

// The rule of the region a piece of copper keeps toward another.  A piece
// of wire takes it at its middle (the router cuts its wires at a region's
// edge, so each piece lies wholly on one side).  A pad or via takes it on
// its side facing the other: at the corners of the two boxes' overlap, or
// of the facing sides where they are apart, the first of them on the pad's
// box that lies in a region; a pad straddling a region's edge keeps the
// rule of the side the other copper is on.
const rule* region_facing(const board& b, const item& it, const layer_shape& ls, const box& toward, int layer) {
  if (it.kind == k_wire) {
    point at(0, 0);
    if (const point* p = std::get_if<point>(&ls.s.c)) at = *p;
    else if (const segment* g = std::get_if<segment>(&ls.s.c))
      at = point((g->first.x() + g->second.x()) / 2, (g->first.y() + g->second.y()) / 2);
    else if (const curve* a = std::get_if<curve>(&ls.s.c)) at = on_curve(*a, a->start + a->sweep / 2);
    else bg::centroid(std::get<polygon>(ls.s.c), at);
    return region_rule_at(b, it.net, at, layer);
  }
  const box& own = ls.b;
  const double x1 = std::max(own.min_corner().x(), toward.min_corner().x());
  const double y1 = std::max(own.min_corner().y(), toward.min_corner().y());
  const double x2 = std::min(own.max_corner().x(), toward.max_corner().x());
  const double y2 = std::min(own.max_corner().y(), toward.max_corner().y());
  // The corners are the pad's box's: a round pad facing a wire that
  // passes beside it takes the region at its box's side.
  for (const point& c : {point(x1, y1), point(x1, y2), point(x2, y1), point(x2, y2)})
    if (bg::covered_by(c, own))
      if (const rule* r = region_rule_at(b, it.net, c, layer)) return r;
  return nullptr;
}

// A rule value for a net with the precedence of the rules: the PCB's, the
// layer's, the net's classes', the net's own; the last one given holds.
template <typename F>
auto net_rule_value(const board& b, int net, int layer, F value, decltype(value(rule())) unset) {
  auto v = unset;
  auto take = [&](const rule& r) {
    if (value(r) != unset) v = value(r);
  };
  take(b.pcb);
  if (layer >= 0) take(b.layer_rules[static_cast<size_t>(layer)]);
  if (net >= 0) {
    for (int cls : b.net_classes[static_cast<size_t>(net)]) take(b.class_rules[static_cast<size_t>(cls)]);
    take(b.net_rules[static_cast<size_t>(net)]);
  }
  return v;
}

// The gap two wires of the members of one differential pair keep instead
// of their clearance, where the rules give one: the larger of the two
// members' gaps, less what it may shrink by but not below the least
// spacing; -1 where the wires are not both the pair's or no gap is given.
// A wire the router may not move is no longer the pair's.
double pair_gap(const board& b, const item& x, const item& y, int layer) {
  if (x.kind != k_wire || y.kind != k_wire || x.fixed || y.fixed || x.net < 0 || y.net < 0) return -1;
  const int pair = b.net_pair[static_cast<size_t>(x.net)];
  if (pair < 0 || pair != b.net_pair[static_cast<size_t>(y.net)]) return -1;
  double gap = -1, minus = 0, least = -1;
  for (int net : {x.net, y.net}) {
    auto on_layer = b.net_layer_pair_gap.find({net, layer});
    const double g = on_layer != b.net_layer_pair_gap.end()
                         ? on_layer->second
                         : net_rule_value(b, net, layer, [](const rule& r) { return r.pair_gap; }, -1.0);
    gap = std::max(gap, g);
    minus = std::max(minus, net_rule_value(b, net, layer, [](const rule& r) { return r.pair_gap_minus; }, -1.0));
    least = std::max(least, net_rule_value(b, net, layer, [](const rule& r) { return r.pair_least_spacing; }, -1.0));
  }
  if (gap <= 0 && least <= 0) return -1;
  return std::max(gap > 0 ? gap - minus : -1.0, least);
}

double clearance(const board& b, const item& x, const item& y, int layer, const rule* x_region,
                 const rule* y_region) {
  const int i = x.kind, j = y.kind;
  double base = b.pcb.at(i, j);
  if (layer >= 0 && b.layer_rules[layer].at(i, j) >= 0) base = b.layer_rules[layer].at(i, j);
  auto side = [&](const item& it) {
    double v = base;
    if (it.rule_id >= 0 && b.keepout_rules[it.rule_id].at(i, j) >= 0) v = b.keepout_rules[it.rule_id].at(i, j);
    const int net = it.net;
    if (net < 0) return v;
    double from_class = -1;
    for (int cls : b.net_classes[net]) from_class = std::max(from_class, b.class_rules[cls].at(i, j));
    if (from_class >= 0) v = from_class;
    if (b.net_rules[net].at(i, j) >= 0) v = b.net_rules[net].at(i, j);
    return v;
  };
  double a = side(x), c = side(y);
  if (x.net >= 0 && y.net >= 0) {
    double pair = -1;
    for (int cx : b.net_classes[x.net])
      for (int cy : b.net_classes[y.net]) {
        auto it = b.class_pairs.find({cx, cy});
        if (it != b.class_pairs.end()) pair = std::max(pair, it->second.at(i, j));
      }
    if (pair >= 0) a = c = pair;
  }
  // A region's gap holds over every other rule for the copper inside it.
  if (layer >= 0 && !b.regions.empty()) {
    if (x_region && x_region->at(i, j) >= 0) a = x_region->at(i, j);
    if (y_region && y_region->at(i, j) >= 0) c = y_region->at(i, j);
  }
  if (const double g = pair_gap(b, x, y, layer); g >= 0) return g;
  return std::max(a, c);
}

double clearance(const board& b, const item& x, const item& y, int layer) {
  return clearance(b, x, y, layer, nullptr, nullptr);
}

// Whether a via may stand where it does on its own net's SMD pad, by the
// design's via_at_smd rule: at the pad's centre; touching it, unless it is
// a through via and through vias are not allowed; inside the pad where the
// via must fit; over the pad where its centre must be enclosed.
bool via_allowed_at_smd(const board& b, int bits, const item& via, const layer_shape& v, const item& smd,
                        const layer_shape& pad) {
  if (bg::distance(via.centre, smd.centre) <= b.tolerance) return true;
  const bool touch = gap(v, pad) <= b.tolerance;
  const bool through = via.first_layer == 0 && via.last_layer == static_cast<int>(b.layers.size()) - 1;
  if (!(bits & kViaAtSmdThru) && touch && through) return false;
  if (bits & kViaAtSmdFit) {
    if (const point* c = std::get_if<point>(&pad.s.c)) return bg::distance(via.centre, *c) + v.s.radius <= pad.s.radius + b.tolerance;
    return bg::covered_by(v.b, pad.b);
  }
  if (bits & kViaAtSmdCentre) return core_distance(via.centre, pad.s.c) <= pad.s.radius + b.tolerance;
  return touch;
}

// On which axes two boxes lie apart, neither overlapping nor touching.
struct apart_axes {
  bool x = false, y = false;
};
apart_axes boxes_apart(const box& a, const box& c, double tolerance) {
  apart_axes s;
  s.x = a.max_corner().x() + tolerance < c.min_corner().x() || c.max_corner().x() + tolerance < a.min_corner().x();
  s.y = a.max_corner().y() + tolerance < c.min_corner().y() || c.max_corner().y() + tolerance < a.min_corner().y();
  return s;
}

// The gap a via must keep from its own net's pad or via on a layer, though
// the editor joins the two: a via near a pad or another via of its net
// leaves too little copper between them for the board to be made as drawn
// (a via in an SMD pad only where the via_at_smd rule allows it).  -1: the
// pair may meet freely.  Two vias of one net at one place are one via to
// the program's reader.
double same_net_need(const board& b, const item& x, const layer_shape& p, const item& y, const layer_shape& q) {
  const bool x_via = x.kind == k_via;
  const item& via = x_via ? x : y;
  const item& other = x_via ? y : x;
  if (via.kind != k_via || (other.kind != k_via && other.kind != k_pin && other.kind != k_smd)) return -1;
  if (other.kind == k_via && bg::distance(via.centre, other.centre) <= b.tolerance) return -1;
  const int layer = p.s.layer;
  const bool pad = other.kind == k_smd || (b.chip && other.kind == k_pin);
  if (b.chip) {
    // On a chip a via meets its net's pads freely, and two of its net's vias
    // that do not touch stand freely side by side: the gap counts only
    // between boxes lying corner to corner. Touching vias are measured, as
    // their stacking is not in the files.
    const apart_axes s = boxes_apart(p.b, q.b, b.tolerance);
    if (pad && !(s.x && s.y)) return -1;
    if (other.kind == k_via && s.x != s.y) return -1;
  }
  if (pad) {
    const int bits = net_rule_value(b, other.net, layer, [](const rule& r) { return r.via_at_smd; }, -1);
    if (bits > 0 && (bits & kViaAtSmdOn) && via_allowed_at_smd(b, bits, via, x_via ? p : q, other, x_via ? q : p))
      return -1;
  }
  double need = clearance(b, x, y, layer);
  double same_net = -1;
  if (pad)
    same_net = net_rule_value(b, via.net, layer, [](const rule& r) { return r.smd_via_same_net; }, -1.0);
  if (other.kind == k_via)
    same_net = net_rule_value(b, via.net, layer, [](const rule& r) { return r.via_via_same_net; }, -1.0);
  if (same_net >= 0) need = same_net;
  return need;
}

using shape_tree = bgi::rtree<std::pair<box, int>, bgi::quadratic<16>>;

// Whether the keepout's shape lies within a pad of the net on its layer: a
// drilled slot of a pad the design marks as a keepout too.  The pad's own
// net's copper runs over it freely, as in any pad.
bool keepout_inside_pad_of(const board& b, const std::vector<shape_tree>& trees, int net, const layer_shape& keepout) {
  std::vector<point> rim;
  if (const polygon* p = std::get_if<polygon>(&keepout.s.c)) {
    rim.assign(p->outer().begin(), p->outer().end());
  } else if (const segment* sg = std::get_if<segment>(&keepout.s.c)) {
    rim = {sg->first, sg->second};
  } else if (const curve* a = std::get_if<curve>(&keepout.s.c)) {
    rim = {a->first, on_curve(*a, a->start + a->sweep / 2), a->last};
  } else {
    rim = {std::get<point>(keepout.s.c)};
  }
  // A round or oval keepout is within the pad when its compass points are.
  if (keepout.s.radius > 0) {
    std::vector<point> grown_rim;
    const double r = keepout.s.radius;
    for (const point& c : rim)
      for (const auto& [dx, dy] : {std::pair(r, 0.0), std::pair(-r, 0.0), std::pair(0.0, r), std::pair(0.0, -r)})
        grown_rim.push_back(point(c.x() + dx, c.y() + dy));
    rim = std::move(grown_rim);
  }
  std::vector<std::pair<box, int>> near;
  trees[keepout.s.layer].query(bgi::contains(keepout.b), std::back_inserter(near));
  for (const auto& [unused, index] : near) {
    const layer_shape& q = b.shapes_on_layers[index];
    const item& owner = b.items[q.item];
    if (owner.net != net || (owner.kind != k_pin && owner.kind != k_smd)) continue;
    // Pads are convex: the rim inside means the whole shape is.
    if (std::all_of(rim.begin(), rim.end(), [&](const point& p) { return core_distance(p, q.s.c) <= q.s.radius; }))
      return true;
  }
  return false;
}

std::string place_text(const board& b, int item_id, const point& p) {
  char text[96];
  std::snprintf(text, sizeof text, " of %s at (%.1f %.1f)", b.nets[b.items[item_id].net].c_str(), p.x(), p.y());
  return text;
}

// The copper of the item's net, other than the item itself, that the disc
// meets on the layer (within the writer's rounding).
bool meets_net_copper(const board& b, const std::vector<shape_tree>& trees, int item_id, const point& at,
                      double radius, int layer, bool pads_only = false) {
  const double reach = radius + b.tolerance;
  const box around(point(at.x() - reach, at.y() - reach), point(at.x() + reach, at.y() + reach));
  std::vector<std::pair<box, int>> near;
  trees[layer].query(bgi::intersects(around), std::back_inserter(near));
  const layer_shape disc{item_id, shape{at, radius, layer}, around};
  for (const auto& [unused, index] : near) {
    const layer_shape& q = b.shapes_on_layers[index];
    if (q.item == item_id || b.items[q.item].net != b.items[item_id].net) continue;
    if (pads_only && b.items[q.item].kind != k_pin && b.items[q.item].kind != k_smd) continue;
    if (gap(disc, q) <= b.tolerance) return true;
  }
  return false;
}

void count_debris(const board& b, const std::vector<shape_tree>& trees, debris& d) {
  // Where wires end, per net, for the vias.
  std::map<int, std::vector<point>> ends_of_net;
  for (const board::wire_path& w : b.paths) {
    const int net = b.items[w.item].net;
    if (net < 0) continue;
    const point& first = w.points.front();
    const point& last = w.points.back();
    bool one_point = true, repeated = false;
    std::vector<size_t> one_steps;
    // Half a step over the step itself: the points were read from decimal text.
    const double step = b.tolerance * 1.5;
    for (size_t i = 1; i < w.points.size(); ++i) {
      one_point = one_point && bg::equals(w.points[i], first);
      const bool same = bg::equals(w.points[i], w.points[i - 1]);
      repeated = repeated || same;
      if (!same && std::fabs(w.points[i].x() - w.points[i - 1].x()) < step &&
          std::fabs(w.points[i].y() - w.points[i - 1].y()) < step)
        one_steps.push_back(i);
    }
    if (one_point) {
      ++d.no_length;
      d.list.push_back("wire of no length" + place_text(b, w.item, first));
      continue;
    }
    if (repeated) {
      ++d.repeated_points;
      d.list.push_back("path with a repeated point" + place_text(b, w.item, first));
    }
    // Told apart by where they lie: a step that ends the path on a pad, or
    // one at a via, a tee or between two runs.
    for (size_t i : one_steps) {
      ++d.one_step_segments;
      const bool at_end = i == 1 || i + 1 == w.points.size();
      const point& end = i == 1 ? first : last;
      const bool onto_pad = at_end && meets_net_copper(b, trees, w.item, end, w.radius, w.layer, true);
      d.list.push_back(std::string("segment of one resolution step ") + (onto_pad ? "onto a pad" : "off any pad") +
                       place_text(b, w.item, w.points[i - 1]));
    }
    ends_of_net[net].push_back(first);
    ends_of_net[net].push_back(last);
    for (const point& end : {first, last})
      if (!meets_net_copper(b, trees, w.item, end, w.radius, w.layer)) {
        ++d.dangling_ends;
        d.list.push_back("dangling end" + place_text(b, w.item, end));
      }
  }
  std::map<int, std::vector<const layer_shape*>> via_shapes;
  for (const layer_shape& s : b.shapes_on_layers)
    if (b.items[s.item].kind == k_via) via_shapes[s.item].push_back(&s);
  // A refilled piece of a pour joins a via only to the rest of its net's
  // copper that the piece reaches: a piece that meets the via and nothing
  // else carries it nowhere.  Per piece, the items of its net it meets.
  std::map<int, std::set<int>> piece_meets;
  for (int index : b.pour_pieces) {
    const layer_shape& piece = b.shapes_on_layers[static_cast<size_t>(index)];
    const double reach = b.tolerance;
    const box around(point(piece.b.min_corner().x() - reach, piece.b.min_corner().y() - reach),
                     point(piece.b.max_corner().x() + reach, piece.b.max_corner().y() + reach));
    std::vector<std::pair<box, int>> near;
    trees[piece.s.layer].query(bgi::intersects(around), std::back_inserter(near));
    std::set<int>& met = piece_meets[index];
    for (const auto& [unused, other] : near) {
      const layer_shape& q = b.shapes_on_layers[static_cast<size_t>(other)];
      if (q.item != piece.item && b.items[q.item].net == b.items[piece.item].net && gap(piece, q) <= b.tolerance)
        met.insert(q.item);
    }
  }
  auto carries_on = [&](int shape_index, int via) {
    const auto it = piece_meets.find(shape_index);
    if (it == piece_meets.end()) return true;
    for (int m : it->second)
      if (m != via) return true;
    return false;
  };
  // A via that its net's copper meets on two layers joins something, with
  // wires ending at it or not (a via stitching two pours); one met on one
  // layer only joins nothing, and is told apart by whether wires end at it.
  for (const auto& [id, centre] : b.via_places) {
    if (b.items[id].net < 0) continue;
    std::set<int> joined;
    for (const layer_shape* s : via_shapes[id]) {
      if (joined.count(s->s.layer)) continue;
      std::vector<std::pair<box, int>> near;
      const double reach = b.tolerance;
      const box around(point(s->b.min_corner().x() - reach, s->b.min_corner().y() - reach),
                       point(s->b.max_corner().x() + reach, s->b.max_corner().y() + reach));
      trees[s->s.layer].query(bgi::intersects(around), std::back_inserter(near));
      for (const auto& [unused, index] : near) {
        const layer_shape& q = b.shapes_on_layers[index];
        if (q.item != id && b.items[q.item].net == b.items[id].net && gap(*s, q) <= b.tolerance &&
            carries_on(index, id)) {
          joined.insert(s->s.layer);
          break;
        }
      }
    }
    if (joined.size() >= 2) continue;
    bool wire_ends_here = false;
    for (const point& e : ends_of_net[b.items[id].net])
      wire_ends_here = wire_ends_here || bg::distance(e, centre) <= b.tolerance;
    if (wire_ends_here) {
      ++d.one_layer_vias;
      d.list.push_back("via joined on one layer only" + place_text(b, id, centre));
    } else {
      ++d.vias_off_ends;
      d.list.push_back("via off its wires' ends" + place_text(b, id, centre));
    }
  }
}

// ---------------------------------------------------------------------------
// Pours.  An editor pours a plane again around every other net's copper,
// keeping the gap the rules ask; the copper left may fall into pieces, and
// only a piece that reaches both ends joins them.

// Round growth is drawn with its corners outside the circle, so that no
// copper the refill keeps comes nearer than asked.
constexpr int kCirclePoints = 32;

multi_polygon grown(const core& c, double d) {
  multi_polygon out;
  if (d <= 0) {
    if (const polygon* p = std::get_if<polygon>(&c)) out.push_back(*p);
    return out;
  }
  const bg::strategy::buffer::distance_symmetric<double> distance(d / std::cos(M_PI / kCirclePoints));
  const bg::strategy::buffer::join_round join(kCirclePoints);
  const bg::strategy::buffer::end_round end(kCirclePoints);
  const bg::strategy::buffer::point_circle circle(kCirclePoints);
  const bg::strategy::buffer::side_straight side;
  if (const point* p = std::get_if<point>(&c)) {
    bg::buffer(*p, out, distance, side, join, end, circle);
  } else if (const segment* s = std::get_if<segment>(&c)) {
    const bg::model::linestring<point> line{s->first, s->second};
    bg::buffer(line, out, distance, side, join, end, circle);
  } else if (const curve* a = std::get_if<curve>(&c)) {
    // Chords of the curve, grown by their sagitta more, so that the growth
    // holds all of the curve's.
    const int n = std::max(8, static_cast<int>(std::ceil(a->sweep / (M_PI / 64))));
    bg::model::linestring<point> line;
    for (int i = 0; i <= n; ++i) line.push_back(on_curve(*a, a->start + a->sweep * i / n));
    const double sagitta = a->r * (1 - std::cos(a->sweep / (2 * n)));
    const bg::strategy::buffer::distance_symmetric<double> wider((d + sagitta) / std::cos(M_PI / kCirclePoints));
    bg::buffer(line, out, wider, side, join, end, circle);
  } else {
    bg::buffer(std::get<polygon>(c), out, distance, side, join, end, circle);
  }
  return out;
}

// The union of parts [lo, hi), halved each time so that no union grows
// from one large operand and many small ones.
multi_polygon union_of(const std::vector<multi_polygon>& parts, size_t lo, size_t hi) {
  if (hi - lo == 1) return parts[lo];
  const size_t mid = lo + (hi - lo) / 2;
  const multi_polygon a = union_of(parts, lo, mid), b = union_of(parts, mid, hi);
  multi_polygon out;
  bg::union_(a, b, out);
  return out;
}

// Each pour becomes the pieces of copper its refill leaves, each an object
// of its own.  Where pours of two nets overlap, the smaller lies over the
// larger and is cut out of it.
void refill_pours(board& b) {
  std::vector<double> areas;
  for (const pour& p : b.pours) areas.push_back(std::fabs(bg::area(p.outline)));
  std::vector<std::pair<int, multi_polygon>> filled;  // pour, its pieces
  for (size_t pi = 0; pi < b.pours.size(); ++pi) {
    const pour& p = b.pours[pi];
    const item as_item{p.net, k_metal, -1, ""};
    box reach_box;
    bg::envelope(p.outline, reach_box);
    std::vector<multi_polygon> cut;
    for (const polygon& w : p.windows) cut.push_back(multi_polygon{w});
    for (const layer_shape& ls : b.shapes_on_layers) {
      if (ls.s.layer != p.layer) continue;
      const item& other = b.items[ls.item];
      if (other.net >= 0 && other.net == p.net) continue;
      const double need = std::max(0.0, clearance(b, as_item, other, p.layer));
      const box around(point(ls.b.min_corner().x() - need, ls.b.min_corner().y() - need),
                       point(ls.b.max_corner().x() + need, ls.b.max_corner().y() + need));
      if (!bg::intersects(around, reach_box)) continue;
      multi_polygon g = grown(ls.s.c, ls.s.radius + need);
      if (!g.empty()) cut.push_back(std::move(g));
    }
    for (size_t qi = 0; qi < b.pours.size(); ++qi) {
      const pour& q = b.pours[qi];
      if (q.layer != p.layer || q.net == p.net || areas[qi] >= areas[pi]) continue;
      const item over{q.net, k_metal, -1, ""};
      cut.push_back(grown(q.outline, clearance(b, as_item, over, p.layer)));
    }
    multi_polygon pieces;
    try {
      if (cut.empty()) pieces.push_back(p.outline);
      else bg::difference(p.outline, union_of(cut, 0, cut.size()), pieces);
    } catch (const std::exception&) {
      // Geometry the overlay cannot take: the outline is judged as given.
      pieces.assign(1, p.outline);
    }
    filled.emplace_back(static_cast<int>(pi), std::move(pieces));
  }
  for (const auto& [pi, pieces] : filled) {
    const pour& p = b.pours[static_cast<size_t>(pi)];
    for (const polygon& piece : pieces) {
      const int id = b.add_item(p.net, k_metal, -1, "pour of " + b.nets[static_cast<size_t>(p.net)]);
      b.pour_pieces.push_back(static_cast<int>(b.shapes_on_layers.size()));
      b.shapes_on_layers.push_back({id, shape{piece, 0, p.layer}, core_box(piece, 0)});
    }
  }
}

// Which segment of a wire a conflict is with, so that it can be found on
// the board: " segment (x y)-(x y)", or nothing for other shapes.
std::string segment_text(const layer_shape& l) {
  const segment* sg = std::get_if<segment>(&l.s.c);
  if (!sg) return {};
  char text[128];
  std::snprintf(text, sizeof text, " segment (%.1f %.1f)-(%.1f %.1f)", sg->first.x(), sg->first.y(), sg->second.x(),
                sg->second.y());
  return text;
}

// Whether every number of a shape lies on the grid: its core's points and
// its radius.  Such a shape is held by the program exactly as written.  A
// disc is held by its diameter and a wire by its width, each measured to its
// true half, so an odd number of steps across is on the grid too.
bool drawn_on_grid(const layer_shape& l, double grid) {
  if (grid <= 0) return false;
  auto on = [grid](double v) { return std::fabs(v / grid - std::round(v / grid)) < 1e-6; };
  auto point_on = [&on](const point& p) { return on(p.x()) && on(p.y()); };
  if (!on(2 * l.s.radius)) return false;
  if (const point* p = std::get_if<point>(&l.s.c)) return point_on(*p);
  // A square end's box: its sides lie half its width (on the grid) off
  // points on the grid, held by the program as exactly.
  if (l.s.half_step) {
    for (const point& p : std::get<polygon>(l.s.c).outer())
      if (!on(2 * p.x()) || !on(2 * p.y())) return false;
    return true;
  }
  if (const segment* g = std::get_if<segment>(&l.s.c)) return point_on(g->first) && point_on(g->second);
  // An arc is held by its ends and its centre.
  if (const curve* a = std::get_if<curve>(&l.s.c))
    return point_on(a->first) && point_on(a->last) && point_on(a->centre);
  for (const point& p : std::get<polygon>(l.s.c).outer())
    if (!point_on(p)) return false;
  return true;
}

// The gap between two pieces of the members' wires of one pair, with each
// piece's ends that lie on a pad of its own net taken off: there the pad
// stands for the wire's copper and keeps only its own clearance from the
// partner's wire, while a pad too near the partner leaves the copper on it
// too near as well.  Pads are taken by their boxes, an end by its round cap.
double pair_gap_off_own_pads(const board& b, const std::vector<shape_tree>& trees, const layer_shape& p,
                             const layer_shape& q, double allowance) {
  auto trimmed = [&](const layer_shape& w, const layer_shape& other) -> std::optional<layer_shape> {
    const segment* sg = std::get_if<segment>(&w.s.c);
    if (!sg) return w;
    const item& wi = b.items[static_cast<size_t>(w.item)];
    const item& oi = b.items[static_cast<size_t>(other.item)];
    point from = sg->first, to = sg->second;
    std::vector<std::pair<box, int>> near;
    trees[static_cast<size_t>(w.s.layer)].query(bgi::intersects(w.b), std::back_inserter(near));
    const double r = w.s.radius;
    for (const auto& [pad_box, index] : near) {
      const layer_shape& pad = b.shapes_on_layers[static_cast<size_t>(index)];
      const item& pi = b.items[static_cast<size_t>(pad.item)];
      if (pi.net != wi.net || (pi.kind != k_pin && pi.kind != k_smd)) continue;
      if (gap(pad, other) < clearance(b, pi, oi, w.s.layer) - allowance) continue;
      const double x0 = pad_box.min_corner().x() + r, y0 = pad_box.min_corner().y() + r;
      const double x1 = pad_box.max_corner().x() - r, y1 = pad_box.max_corner().y() - r;
      auto held = [&](const point& c) { return c.x() >= x0 && c.x() <= x1 && c.y() >= y0 && c.y() <= y1; };
      const bool a = held(from), z = held(to);
      if (a && z) return std::nullopt;
      if (!a && !z) continue;
      // Walk from the held end to where its centre line leaves the pad's box.
      point& in = a ? from : to;
      const point& out = a ? to : from;
      const double dx = out.x() - in.x(), dy = out.y() - in.y();
      double t = 1;
      auto leave = [&](double start, double d, double lo, double hi) {
        if (d > 0) t = std::min(t, (hi + r - start) / d);
        else if (d < 0) t = std::min(t, (lo - r - start) / d);
      };
      leave(in.x(), dx, x0, x1);
      leave(in.y(), dy, y0, y1);
      in = point(in.x() + std::max(0.0, t) * dx, in.y() + std::max(0.0, t) * dy);
    }
    layer_shape cut = w;
    cut.s.c = segment(from, to);
    return cut;
  };
  const std::optional<layer_shape> a = trimmed(p, q), c = trimmed(q, p);
  if (!a || !c) return std::numeric_limits<double>::infinity();
  return gap(*a, *c);
}

findings judge(board& b) {
  findings f;
  f.tolerance_um = b.tolerance;
  using entry = std::pair<box, int>;
  std::vector<shape_tree> trees(b.layers.size());
  for (int i = 0; i < static_cast<int>(b.shapes_on_layers.size()); ++i) trees[b.shapes_on_layers[i].s.layer].insert({b.shapes_on_layers[i].b, i});

  double widest = 0;
  auto widen = [&widest](const rule& r) {
    for (double v : r.cell) widest = std::max(widest, v);
    widest = std::max({widest, r.smd_via_same_net, r.via_via_same_net, r.pair_gap, r.pair_least_spacing});
  };
  widen(b.pcb);
  for (const auto* set : {&b.layer_rules, &b.net_rules, &b.class_rules, &b.keepout_rules})
    for (const rule& r : *set) widen(r);
  for (const auto& [pair, r] : b.class_pairs)
    for (double v : r.cell) widest = std::max(widest, v);
  for (const region_def& rg : b.regions) widen(rg.r);
  for (const auto& [net_layer, g] : b.net_layer_pair_gap) widest = std::max(widest, g);

  // The rounding allowance is for shapes whose numbers fall between the
  // grid's steps; two shapes drawn on the grid are measured as drawn, so a
  // gap one step short of the rule is short (a wire 180.0 um from a via
  // where 180.1 is asked).
  std::vector<bool> on_grid(b.shapes_on_layers.size());
  for (size_t i = 0; i < on_grid.size(); ++i) on_grid[i] = drawn_on_grid(b.shapes_on_layers[i], b.grid);
  constexpr double kArithmeticSlack = 1e-6;

  disjoint joined(b.items.size());
  std::map<std::pair<int, int>, conflict> found, found_fixed;
  std::vector<entry> near;
  for (int i = 0; i < static_cast<int>(b.shapes_on_layers.size()); ++i) {
    const layer_shape& p = b.shapes_on_layers[i];
    const item& pi = b.items[p.item];
    const double reach = widest + b.tolerance;
    const box around(point(p.b.min_corner().x() - reach, p.b.min_corner().y() - reach),
                     point(p.b.max_corner().x() + reach, p.b.max_corner().y() + reach));
    near.clear();
    trees[p.s.layer].query(bgi::intersects(around), std::back_inserter(near));
    for (const entry& e : near) {
      if (e.second <= i) continue;
      const layer_shape& q = b.shapes_on_layers[e.second];
      if (q.item == p.item) continue;
      const item& qi = b.items[q.item];
      const bool same_net = pi.net >= 0 && pi.net == qi.net;
      double need = -1;
      const bool with_keepout = pi.keepout != no_keepout || qi.keepout != no_keepout;
      if (same_net) {
        if (joined.find(p.item) != joined.find(q.item) && bg::intersects(p.b, q.b) && gap(p, q) <= b.tolerance)
          joined.join(p.item, q.item);
        need = same_net_need(b, pi, p, qi, q);
        if (need <= 0) continue;
      } else if (with_keepout) {
        if (pi.keepout != no_keepout && qi.keepout != no_keepout) continue;
        if (pi.keepout != no_keepout ? !keepout_bars(pi.keepout, qi, q) : !keepout_bars(qi.keepout, pi, p)) continue;
      } else {
        if (pi.net < 0 && qi.net < 0) continue;
        // Planes are poured again around other nets' copper by the editor;
        // the pads of one part keep the gaps its footprint gives them.
        if (pi.kind == k_metal || qi.kind == k_metal) continue;
        if (pi.component >= 0 && pi.component == qi.component) continue;
      }
      if (!same_net) {
        // A pad, via or piece of wire inside a region keeps the region's
        // gaps from everything, also from wiring that passes outside it.
        auto placed = [](const item& it) { return it.keepout == no_keepout && it.kind != k_metal; };
        const rule* p_region = nullptr;
        const rule* q_region = nullptr;
        if (!b.regions.empty()) {
          const int layer = p.s.layer;
          if (placed(pi)) p_region = region_facing(b, pi, p, region_extent(b, qi, q), layer);
          if (placed(qi)) q_region = region_facing(b, qi, q, region_extent(b, pi, p), layer);
        }
        need = clearance(b, pi, qi, p.s.layer, p_region, q_region);
      }
      // Wiring inside a keepout is a conflict even where no gap is asked.
      if (with_keepout) need = std::max(0.0, need);
      else if (need <= 0) continue;
      if (with_keepout && (pi.kind == k_wire || qi.kind == k_wire) &&
          (pi.kind == k_wire ? keepout_inside_pad_of(b, trees, pi.net, q) : keepout_inside_pad_of(b, trees, qi.net, p)))
        continue;
      double g = gap(p, q);
      const bool half = (on_grid[i] && q.s.turned_held) || (p.s.turned_held && on_grid[e.second]);
      // The program measures a wire or via so against such a pad's outline.
      const auto wiring = [](const item& it) { return it.kind == k_wire || it.kind == k_via; };
      const bool exact = (on_grid[i] && on_grid[e.second]) || (on_grid[i] && wiring(pi) && q.s.held_exactly) ||
                         (p.s.held_exactly && on_grid[e.second] && wiring(qi));
      const double allowance = exact ? kArithmeticSlack : half ? b.grid / 2 : b.tolerance;
      if (g < need - allowance && !same_net && pair_gap(b, pi, qi, p.s.layer) >= 0)
        g = pair_gap_off_own_pads(b, trees, p, q, allowance);
      if (g >= need - allowance) continue;
      // An editor holds each segment of a wire as a track of its own and
      // reports it once against each object too close: a pad, a via or
      // another segment, however many layers they meet on.
      auto object_of = [&](int shape_index, const layer_shape& l) {
        return b.items[static_cast<size_t>(l.item)].kind == k_wire ? -1 - shape_index : l.item;
      };
      const int first_object = object_of(i, p), second_object = object_of(e.second, q);
      const std::pair<int, int> key_pair = std::minmax(first_object, second_object);
      auto& into = pi.fixed && qi.fixed ? found_fixed : found;
      auto it = into.find(key_pair);
      if (it != into.end() && it->second.distance_um <= g) continue;
      into[key_pair] = {pi.label + segment_text(p), qi.label + segment_text(q), net_label(b, pi.net),
                        net_label(b, qi.net), b.layers[p.s.layer], std::max(0.0, g), need};
    }
  }
  for (auto& [pair, c] : found) f.conflict_list.push_back(c);
  f.conflicts = static_cast<long>(found.size());
  for (auto& [pair, c] : found_fixed) f.fixed_conflict_list.push_back(c);
  f.fixed_conflicts = static_cast<long>(found_fixed.size());

  // Every piece of a net's copper is joined to the rest by the editor's
  // ratsnest, a wire or via that reaches no pin as much as a pin: each such
  // island is one connection more to make.  A poured plane's pieces that
  // reach nothing were dropped by the refill already.
  std::vector<std::map<int, std::string>> islands_of(b.nets.size());  // island -> its pins
  for (int i = 0; i < static_cast<int>(b.items.size()); ++i) {
    const item& it = b.items[i];
    if (it.net < 0 || (it.kind != k_pin && it.kind != k_smd && it.kind != k_wire && it.kind != k_via)) continue;
    std::string& pins = islands_of[it.net][joined.find(i)];
    if (it.kind == k_pin || it.kind == k_smd)
      pins += (pins.empty() ? "" : " ") + it.label.substr(4);  // the label less "pin "
  }
  for (auto& islands : islands_of)
    for (auto& [root, pins] : islands)
      if (pins.empty()) pins = "(no pin: " + b.items[static_cast<size_t>(root)].label + ")";
  for (int n = 0; n < static_cast<int>(b.nets.size()); ++n) {
    const int count = static_cast<int>(islands_of[n].size());
    if (count <= 1) continue;
    f.unrouted += count - 1;
    split_net s{b.nets[n], b.net_pins[n], count, {}};
    for (const auto& [root, pins] : islands_of[n]) s.island_pins.push_back(pins);
    std::sort(s.island_pins.begin(), s.island_pins.end());
    f.split.push_back(std::move(s));
  }
  std::sort(f.split.begin(), f.split.end(), [](const split_net& x, const split_net& y) { return x.name < y.name; });
  count_debris(b, trees, f.junk);
  for (const board::wire_path& w : b.paths)
    for (size_t i = 1; i < w.points.size(); ++i) f.wire_length_um += bg::distance(w.points[i - 1], w.points[i]);
  f.wire_length_um += b.arc_length;
  f.ok = true;
  return f;
}

bool parse_text(const std::string& text, node& root, std::string& error) {
  parser p(text);
  return p.parse(root, error);
}

std::string read_file(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

findings judge_texts(const std::string& design, const std::string& session) {
  findings fail;
  node d;
  if (!parse_text(design, d, fail.error)) {
    fail.error = "design: " + fail.error;
    return fail;
  }
  node s;
  if (!session.empty() && !parse_text(session, s, fail.error)) {
    fail.error = "session: " + fail.error;
    return fail;
  }
  board b;
  b.square_paths = key(d) == "ic";
  b.chip = b.square_paths;
  b.design_unit = unit_of(d, 1, true);
  // A whole step, not half: a design may write its numbers finer than its
  // resolution, and a reader holding places on the grid rounds each of them
  // (a part's place, a pin's place in its image, a pad's size) by up to
  // half a step, so the gaps it keeps may stand a step from the written ones.
  b.tolerance = resolution_step(d);
  b.grid = b.tolerance;
  for (const node& c : d.items) {
    double count = 0;
    if (key(c) == "resolution" && c.items.size() >= 3 && number(c.items[2], count) && count > 0)
      b.chip_pseudo_inch = b.chip ? 100 * count * b.grid : 0;
  }
  // The sections in the order they depend on each other.
  for (const char* section : {"structure", "library", "placement", "network"})
    for (const node& c : d.items) {
      if (key(c) != section) continue;
      const std::string k = key(c);
      if (k == "structure") read_structure(c, b);
      if (k == "library") read_library(c, b);
      if (k == "placement") read_placement(c, b.design_unit, b);
      if (k == "network") read_network(c, b);
    }
  if (b.layers.empty()) {
    fail.error = "design: no layers in the structure";
    return fail;
  }
  if (session.empty()) {
    for (const node& c : d.items)
      if (key(c) == "wiring") read_wiring(c, b.design_unit, b);
  } else {
    // A wires file carries no pours of its own, but the design's planes
    // are still on the board and are refilled around the file's copper.
    if (key(s) == "wiring") {
      b.tolerance = std::max(b.tolerance, resolution_step(s));
      read_wiring(s, b.design_unit, b);
    } else if (key(s) != "session") {
      fail.error = "session: the file is neither a session nor a wires file";
      return fail;
    }
    if (key(s) == "session")
      for (const node& c : s.items) {
        if (key(c) == "placement") read_placement(c, b.design_unit, b);
        if (key(c) == "was_is") read_was_is(c, b);
        if (key(c) == "routes") {
          b.tolerance = std::max(b.tolerance, resolution_step(c));
          read_routes(c, b);
        }
        if (key(c) == "wiring") read_wiring(c, b.design_unit, b);
      }
  }
  place_pins(b);
  // Pours are refilled around copper only; the keepouts come after.
  refill_pours(b);
  place_keepouts(b);
  return judge(b);
}

findings judge_files(const std::string& design_path, const std::string& session_path) {
  bool ok = false;
  const std::string design = read_file(design_path, ok);
  if (!ok) {
    findings f;
    f.error = "cannot read " + design_path;
    return f;
  }
  std::string session;
  if (!session_path.empty()) {
    session = read_file(session_path, ok);
    if (!ok || session.empty()) {
      findings f;
      f.error = "cannot read " + session_path;
      return f;
    }
  }
  return judge_texts(design, session);
}

std::string summary(const findings& f) {
  return "unrouted=" + std::to_string(f.unrouted) + " conflicts=" + std::to_string(f.conflicts);
}

std::string debris_summary(const debris& d) {
  return "no_length=" + std::to_string(d.no_length) + " repeated_points=" + std::to_string(d.repeated_points) +
         " dangling_ends=" + std::to_string(d.dangling_ends) + " vias_off_ends=" + std::to_string(d.vias_off_ends) +
         " one_layer_vias=" + std::to_string(d.one_layer_vias) +
         " one_step_segments=" + std::to_string(d.one_step_segments);
}

}  // namespace kv_oracle
