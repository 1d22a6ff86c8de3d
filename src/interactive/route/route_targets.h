// The route-target set of a route under way: the terminals of its net that
// a click may close the route on, and the segments of the net's wiring that
// the cursor may line up with.  The entries the route's own wiring already
// reaches stand at the head of each array.  Nets past the order-check limits
// route without order checks, and a net with many targets keeps its points
// in band indexes so that a motion looks only at what lies level with the
// cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct irt_edit_state;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Points kept sorted by x and by y, each naming the object it belongs to;
// the band lookups hand every object once.
class target_band_index {
 public:
  explicit target_band_index(const char* name) : name_(name) {}
  const char* name() const { return name_; }
  bool built() const { return built_; }
  void clear();
  void add(int32_t x, int32_t y, int object);
  void finish(int object_count);
  // Calls fn(object) once for every object with a point whose y lies within
  // tolerance of y, or whose x lies within tolerance of x.
  template <class Fn>
  void for_each_in_bands(int32_t x, int32_t y, int32_t tolerance, Fn fn) {
    ++stamp_;
    visit(by_y_, false, y, tolerance, fn);
    visit(by_x_, true, x, tolerance, fn);
  }
  // The same for one band: the row of y (across) or the column of x.
  template <class Fn>
  void for_each_in_band(bool across, int32_t v, int32_t tolerance, Fn fn) {
    ++stamp_;
    if (across) visit(by_y_, false, v, tolerance, fn);
    else visit(by_x_, true, v, tolerance, fn);
  }

 private:
  struct entry {
    int32_t x, y;
    int object;
  };
  template <class Fn>
  void visit(const std::vector<entry>& sorted, bool by_x, int32_t v, int32_t tolerance, Fn& fn) {
    auto key = [by_x](const entry& e) { return by_x ? e.x : e.y; };
    std::size_t lo = 0, hi = sorted.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (static_cast<int64_t>(key(sorted[mid])) < static_cast<int64_t>(v) - tolerance) lo = mid + 1;
      else hi = mid;
    }
    const int64_t top = static_cast<int64_t>(v) + tolerance;
    for (std::size_t i = lo; i < sorted.size() && key(sorted[i]) <= top; ++i) {
      const int o = sorted[i].object;
      if (seen_[o] == stamp_) continue;
      seen_[o] = stamp_;
      fn(o);
    }
  }
  const char* name_;
  bool built_ = false;
  std::vector<entry> by_x_, by_y_;
  std::vector<unsigned> seen_;
  unsigned stamp_ = 0;
};

// A segment of the net's wiring, its ends as they lay when the set was made.
struct target_segment {
  const shape_typ* shape = nullptr;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct route_target_set {
  std::vector<term_typ*> terms;
  int own_terms = 0;  // the head of `terms` the route's wiring reaches
  std::vector<target_segment> shapes;
  int own_shapes = 0;  // the head of `shapes` that is the route's wiring
  bool open_connections = false;  // the net has a connection still unrouted
  bool order_checks = true;
  target_band_index term_index{"IR Target"}, shape_index{"IR Target"};
  // What the set was made from: the net, and the terminal the route stands
  // on with the net's terminals and segments as they were.
  const net_typ* net = nullptr;
  std::vector<int64_t> made_from;
};

// The limits past which a net routes without order checks, and the target
// count from which the band indexes are kept.
constexpr double kOrderCheckComplexity = 40000.0;
constexpr int kOrderCheckTerminals = 200;

// The builders: the terminals of the net (none for no net) with the route's
// order-check switch, which they turn off for a net past the limits; the
// segments of the net's wires (the route's own only when asked for).  Both
// say whether the set could be built.
bool build_target_terminals(route_target_set& set, const net_typ* net, const term_typ* from, bool order_check);
bool build_target_shapes(route_target_set& set, const net_typ* net, const term_typ* from, bool with_own_wire,
                         bool with_order_check, bool keep_indexes);

// The set of the state's route, made again when the net's terminals or
// wiring changed since it was made; none without a route.
route_target_set* route_targets_of(const irt_edit_state* state);
// Forgets every set (a new design, a test).
void forget_route_targets();

// The target terminal nearest to the point for the current route, one the
// route's wiring does not reach yet; none without one.
term_typ* find_target_term(int32_t x, int32_t y);

// The connection a click would make from the route's current terminal to
// its target, held while the ghost guides are drawn: the net's unrouted
// connections between the same two terminals are the one the line to the
// target already stands for.  None is made for no target, for the
// terminal itself, or for a terminal of another net.
class temporary_connection_terminal_target {
 public:
  temporary_connection_terminal_target(const term_typ* from, const term_typ* target);
  bool made() const { return from_ != nullptr; }
  // Whether the connection joins the two terminals (either way round).
  bool holds(const wire_typ* connection) const;
  void release() { from_ = to_ = nullptr; }

 private:
  const term_typ* from_ = nullptr;
  const term_typ* to_ = nullptr;
};
